/*
 * Combines an optional check box with a date-time box into one picker. Its null state is a shown
 * check box left unticked. Programmatic writes go through setValue or SetChecked, which raise
 * m_setting so that the signal handlers stay quiet; only the user's own changes emit changed. An
 * application-wide focus listener colours the box while it holds the focus.
 */
#include "ZqDateTimePicker.h"

#include "data/DateUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QDate>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QPalette>
#include <QTime>

namespace {

// Now to the second: the boxes show no milliseconds.
QDateTime now()
{
    const QDateTime n = QDateTime::currentDateTime();
    const QTime t = n.time();
    // Rebuilt from hour, minute and second so that milliseconds drop: 10:15:30.250 becomes
    // 10:15:30.
    return QDateTime(n.date(), QTime(t.hour(), t.minute(), t.second()));
}

bool isNullVariant(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// A QTime is used as it is. A text is first tried in the time format. Anything else goes through
// the date-time conversion, whose time part is returned even when invalid.
QTime timeOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QTime)
        return value.toTime();
    if (value.typeId() == QMetaType::QString) {
        const QTime t = QTime::fromString(value.toString().trimmed(), ZqDate::TimeFormat);
        if (t.isValid())
            return t;
    }
    return ZqDate::ToDateTime(value).time();
}

} // namespace

TzqDateTimePicker::TzqDateTimePicker(QWidget *parent)
    : QWidget(parent)
    , m_check(new QCheckBox(this))
    , m_edit(new QDateTimeEdit(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_check);
    layout->addWidget(m_edit, 1);
    m_check->setVisible(false);
    m_check->setChecked(false);
    m_edit->setCalendarPopup(true);
    // Earlier dates cannot be chosen in the box.
    m_edit->setMinimumDate(QDate(1601, 1, 1));
    m_edit->setDisplayFormat(ZqDate::ShortDateFormat);
    // The picker starts at now and unticked. The focus proxy passes focus given to the picker on
    // to the box.
    setValue(now());
    setFocusProxy(m_edit);

    // Ticking by hand emits changed; SetChecked raises m_setting so that its toggle does not.
    connect(m_check, &QCheckBox::toggled, this, [this] {
        if (!m_setting)
            emit changed();
    });
    // Choosing a date means there is one.
    connect(m_edit, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (m_setting)
            return;
        // Picking a date while the box is unticked ticks it quietly, so the user's one change
        // emits changed once rather than twice.
        if (m_showCheckBox && !m_check->isChecked()) {
            m_setting = true;
            m_check->setChecked(true);
            m_setting = false;
        }
        emit changed();
    });
    // Focus changes anywhere in the application arrive here, the calendar popup included.
    connect(qApp, &QApplication::focusChanged, this, &TzqDateTimePicker::onFocusChanged);
    setBackground(false);
}

void TzqDateTimePicker::onFocusChanged(QWidget *, QWidget *now)
{
    // Another window or a popup (the calendar) taking over does not leave
    // the picker; only a new focus widget in the picker's own window counts.
    if (!now || now->window() != m_edit->window())
        return;
    // The box or any child of it holding the focus counts as focused. The background is repainted
    // only when that state changes.
    const bool focused = now == m_edit || m_edit->isAncestorOf(now);
    if (focused != m_focused)
        setBackground(focused);
}

void TzqDateTimePicker::setBackground(bool focused)
{
    m_focused = focused;
    QPalette p = m_edit->palette();
    p.setColor(QPalette::Base, focused ? QColor(0x00, 0xFF, 0xFF) : QColor(Qt::white));
    m_edit->setPalette(p);
}

void TzqDateTimePicker::SetShowCheckBox(bool show)
{
    m_showCheckBox = show;
    m_check->setVisible(show);
}

bool TzqDateTimePicker::Checked() const
{
    return m_check->isChecked();
}

void TzqDateTimePicker::SetChecked(bool on)
{
    m_setting = true;
    m_check->setChecked(on);
    m_setting = false;
}

void TzqDateTimePicker::SetKind(TDateTimeKind kind)
{
    m_kind = kind;
    // dtkTime shows the long format, a date with its time; dtkDate shows the short one.
    m_edit->setDisplayFormat(kind == dtkTime ? ZqDate::LongDateFormat : ZqDate::ShortDateFormat);
}

QDateTime TzqDateTimePicker::DateTime() const
{
    return m_edit->dateTime();
}

void TzqDateTimePicker::SetDateTime(const QDateTime &value)
{
    setValue(value);
}

void TzqDateTimePicker::setValue(const QDateTime &value)
{
    m_setting = true;
    m_edit->setDateTime(value);
    m_setting = false;
}

bool TzqDateTimePicker::isNullValue() const
{
    // With the check box hidden the picker never reads as null.
    return m_showCheckBox && !m_check->isChecked();
}

QVariant TzqDateTimePicker::AsDateTime() const
{
    return isNullValue() ? QVariant() : QVariant(m_edit->dateTime());
}

QVariant TzqDateTimePicker::AsDate() const
{
    return isNullValue() ? QVariant() : QVariant(m_edit->date());
}

QVariant TzqDateTimePicker::AsTime() const
{
    return isNullValue() ? QVariant() : QVariant(m_edit->time());
}

void TzqDateTimePicker::SetAsDateTime(const QVariant &value)
{
    // Null writes now and unticks. A value that does not convert also writes now, and unticks even
    // when the check box is hidden, where the picker then still reads as that now.
    if (isNullVariant(value)) {
        setValue(now());
        if (m_showCheckBox)
            SetChecked(false);
        return;
    }
    const QDateTime dt = ZqDate::ToDateTime(value);
    setValue(dt.isValid() ? dt : now());
    SetChecked(dt.isValid());
}

void TzqDateTimePicker::SetAsDate(const QVariant &value)
{
    if (isNullVariant(value)) {
        SetAsDateTime(QVariant());
        return;
    }
    const QDateTime dt = ZqDate::ToDateTime(value);
    // The time is cut to midnight. A value that does not convert leaves the shown value as it was
    // and unticks.
    if (dt.isValid())
        setValue(QDateTime(dt.date(), QTime(0, 0)));
    SetChecked(dt.isValid());
}

void TzqDateTimePicker::SetAsTime(const QVariant &value)
{
    if (isNullVariant(value)) {
        if (m_showCheckBox)
            SetChecked(false);
        else
            setValue(now());
        return;
    }
    // Only the time is replaced; the date shown stays. An invalid time leaves the value unchanged
    // and unticks.
    const QTime t = timeOf(value);
    if (t.isValid())
        setValue(QDateTime(m_edit->date(), t));
    SetChecked(t.isValid());
}

void TzqDateTimePicker::Reset()
{
    // SetAsDate with null takes the SetAsDateTime path, so the picker ends at now and, when the
    // check box is shown, unticked.
    setValue(now());
    SetAsDate(QVariant());
}
