/*
 * Turns a line edit into a typed field. keyPressEvent screens typed and pasted characters through
 * AcceptsKey, whose rules FilterPasted reuses. The focus handlers swap in a highlight colour,
 * saving the original background and restoring it later. The As/SetAs accessors convert between
 * the text and numbers, dates or variants, throwing EZqError on text they cannot read.
 */
#include "ZqEdit.h"

#include "data/DateUtils.h"
#include "data/Errors.h"
#include "data/NumberText.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPalette>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// These are the three colour groups whose Base colour is saved on entry and given back on leaving;
// m_exitColor uses the same index order.
constexpr QPalette::ColorGroup Groups[] = { QPalette::Active, QPalette::Disabled, QPalette::Inactive };

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Pasted text can carry CR and LF. AcceptsKey lets these through, and FilterPasted drops them.
bool isEnterOrBackspace(QChar c)
{
    return c == u'\b' || c == u'\r' || c == u'\n';
}

bool isEnterKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

[[noreturn]] void throwNotNumber(const QString &text)
{
    throw EZqError(u"\"%1\" 不是有效的数字."_s.arg(text));
}

[[noreturn]] void throwNotInteger(const QString &text)
{
    throw EZqError(u"\"%1\" 不是有效的整数."_s.arg(text));
}

[[noreturn]] void throwNotDate(const QString &text)
{
    throw EZqError(u"\"%1\" 不是有效的日期."_s.arg(text));
}

// Throws rather than returning an invalid value, so the date getters never hand back an invalid
// date.
QDateTime readDateTime(const QString &text)
{
    const QDateTime dt = ZqDate::ParseDateTime(text);
    if (!dt.isValid())
        throwNotDate(text);
    return dt;
}

QDateTime dateTimeOf(const QVariant &value)
{
    const QDateTime dt = ZqDate::ToDateTime(value);
    if (!dt.isValid())
        throwNotDate(value.toString());
    return dt;
}

bool isNullValue(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

} // namespace

TzqEdit::TzqEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_colorOnEnter(0x00, 0xFF, 0xFF)
    , m_colorOnReadOnly(Qt::yellow)
{ }

void TzqEdit::SetColorOnEnter(const QColor &c)
{
    m_colorOnEnter = c;
    if (m_entered)
        applyEnterColor();
}

void TzqEdit::SetColorOnReadOnly(const QColor &c)
{
    m_colorOnReadOnly = c;
    if (m_entered)
        applyEnterColor();
}

void TzqEdit::SetEditType(TEditType type)
{
    m_editType = type;
    // An input method would commit whole words past the key filter.
    setAttribute(Qt::WA_InputMethodEnabled, type == etFree);
}

// --- keyboard ---------------------------------------------------------------

bool TzqEdit::AcceptsKey(TEditType type, const QString &currentText, QChar typed)
{
    switch (type) {
    case etFree:
        return true;
    case etInteger:
        return isDigit(typed) || isEnterOrBackspace(typed);
    case etNumber:
        if (isEnterOrBackspace(typed))
            return true;
        // A point needs a digit before it and may appear only once: "" refuses ".", "12" takes it,
        // and "1.2" refuses a second one.
        if (typed == u'.')
            return !currentText.isEmpty() && !currentText.contains(u'.');
        // A second leading zero is refused: "0" refuses "0", while "0.", "10" and "" take it.
        // Neither numeric type accepts a sign character.
        if (typed == u'0')
            return !(currentText.startsWith(u'0') && !currentText.contains(u'.'));
        return isDigit(typed);
    }
    return false;
}

QString TzqEdit::FilterPasted(TEditType type, const QString &currentText, const QString &pasted)
{
    QString kept;
    // Each character is judged against the text plus what was already kept, as if typed at the
    // end. For a number box holding "", the paste "1.2.3" keeps "1.23", because the second point
    // is refused.
    for (const QChar c : pasted) {
        if (isEnterOrBackspace(c))
            continue;
        if (AcceptsKey(type, currentText + kept, c))
            kept += c;
    }
    return kept;
}

void TzqEdit::keyPressEvent(QKeyEvent *event)
{
    // Shift+Enter moves back one control. Without a parent, Enter falls through to the normal
    // handling.
    if (isEnterKey(event) && m_tabOnEnter && parentWidget()) {
        focusNextPrevChild(!(event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    }
    if (m_editType != etFree) {
        // In a numeric box a paste is always consumed. The filtered text is inserted at the caret,
        // and nothing is inserted when the box is read-only or nothing passes the filter.
        if (event->matches(QKeySequence::Paste)) {
            if (!isReadOnly()) {
                const QString pasted = FilterPasted(m_editType, text(), QGuiApplication::clipboard()->text());
                if (!pasted.isEmpty())
                    insert(pasted);
            }
            event->accept();
            return;
        }
        // Only printable characters are judged; editing and navigation keys
        // (and shortcuts) keep their usual meaning.
        const QString typed = event->text();
        const bool shortcut = bool(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        // A refused key is accepted here so that it goes no further.
        if (!shortcut && typed.size() == 1 && typed.at(0).isPrint() && !AcceptsKey(m_editType, text(), typed.at(0))) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

// --- focus colours ----------------------------------------------------------

void TzqEdit::applyEnterColor()
{
    QPalette p = palette();
    // A read-only box gets its own colour while entered.
    p.setColor(QPalette::Base, isReadOnly() ? m_colorOnReadOnly : m_colorOnEnter);
    setPalette(p);
}

void TzqEdit::focusInEvent(QFocusEvent *event)
{
    // The original colours are saved only on the first entry since the last real leave. A focus
    // return from a popup therefore does not save the highlight as the colour to restore.
    if (!m_entered) {
        const QPalette p = palette();
        for (int i = 0; i < 3; ++i)
            m_exitColor[i] = p.color(Groups[i], QPalette::Base);
        m_entered = true;
    }
    applyEnterColor();
    QLineEdit::focusInEvent(event);
}

void TzqEdit::focusOutEvent(QFocusEvent *event)
{
    // A context menu or another window taking over does not leave the edit.
    const bool leaving = event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
    // All three groups are restored at once; the box is then marked as left, so the next entry
    // saves again.
    if (leaving && m_entered) {
        QPalette p = palette();
        for (int i = 0; i < 3; ++i)
            p.setColor(Groups[i], QPalette::Base, m_exitColor[i]);
        setPalette(p);
        m_entered = false;
    }
    QLineEdit::focusOutEvent(event);
}

// --- typed accessors --------------------------------------------------------

double TzqEdit::AsDouble() const
{
    const QString t = text().trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        throwNotNumber(text());
    return v;
}

void TzqEdit::SetAsDouble(double value)
{
    // 0 and empty map to each other, so SetAsDouble(0) followed by AsDouble gives 0 back.
    if (value == 0)
        clear();
    else
        setText(FloatToText(value));
}

int TzqEdit::AsInteger() const
{
    const QString t = text().trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    // Base 10 only; a number outside int's range also fails and throws.
    const int v = t.toInt(&ok, 10);
    if (!ok)
        throwNotInteger(text());
    return v;
}

void TzqEdit::SetAsInteger(int value)
{
    if (value == 0)
        clear();
    else
        setText(QString::number(value));
}

QVariant TzqEdit::AsDate() const
{
    if (text().trimmed().isEmpty())
        return QVariant();
    // The text is parsed as a date-time and cut to its date; unreadable text throws.
    return QVariant(readDateTime(text()).date());
}

void TzqEdit::SetAsDate(const QVariant &value)
{
    // A value that does not convert throws rather than emptying the box; the date is written in
    // the short date format.
    if (isNullValue(value))
        clear();
    else
        setText(dateTimeOf(value).date().toString(ZqDate::ShortDateFormat));
}

QVariant TzqEdit::AsDateTime() const
{
    if (text().trimmed().isEmpty())
        return QVariant();
    return QVariant(readDateTime(text()));
}

void TzqEdit::SetAsDateTime(const QVariant &value)
{
    // The same rule as SetAsDate, but the whole date-time is written in the long format.
    if (isNullValue(value))
        clear();
    else
        setText(dateTimeOf(value).toString(ZqDate::LongDateFormat));
}

QVariant TzqEdit::AsVariant() const
{
    switch (m_editType) {
    case etNumber:
        // Number and integer boxes ignore surrounding blanks when deciding on null. The free box
        // returns its text untrimmed, so "  " comes back as a two-blank string, not null.
        return text().trimmed().isEmpty() ? QVariant() : QVariant(AsDouble());
    case etInteger:
        return text().trimmed().isEmpty() ? QVariant() : QVariant(AsInteger());
    case etFree:
        break;
    }
    return text().isEmpty() ? QVariant() : QVariant(text());
}

void TzqEdit::SetAsVariant(const QVariant &value)
{
    if (isNullValue(value)) {
        clear();
        return;
    }
    // Unlike AsDouble and AsInteger, a variant 0 is written as "0": null is
    // how a variant says "nothing".
    bool ok = false;
    // For number and integer boxes, a variant that does not convert throws, and so does an
    // infinite or NaN number.
    switch (m_editType) {
    case etNumber: {
        const double v = value.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            throwNotNumber(value.toString());
        setText(FloatToText(v));
        return;
    }
    case etInteger: {
        const int v = value.toInt(&ok);
        if (!ok)
            throwNotInteger(value.toString());
        setText(QString::number(v));
        return;
    }
    case etFree:
        break;
    }
    // A free box takes the variant's text form.
    setText(value.toString());
}
