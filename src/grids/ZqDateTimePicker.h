#pragma once

#include <QDateTime>
#include <QVariant>
#include <QWidget>

class QCheckBox;
class QDateTimeEdit;

// Which part of the value the picker shows: the date, or date and time.
enum TDateTimeKind { dtkDate, dtkTime };

// The system's date picker: an optional check box that says whether there is
// a date at all, and a date (or date-time) box with a calendar. Created
// unticked and set to now. Read through AsDate/AsTime/AsDateTime, which are
// null while the check box is shown and not ticked.
class TzqDateTimePicker : public QWidget
{
    Q_OBJECT

public:
    explicit TzqDateTimePicker(QWidget *parent = nullptr);

    bool ShowCheckBox() const { return m_showCheckBox; }
    void SetShowCheckBox(bool show);
    bool Checked() const;
    void SetChecked(bool on);
    TDateTimeKind Kind() const { return m_kind; }
    void SetKind(TDateTimeKind kind);

    // The value shown, whatever the check box says.
    QDateTime DateTime() const;
    void SetDateTime(const QDateTime &value);

    // A QDateTime, a QDate and a QTime, or null. Writing a value sets the
    // picker to it and ticks the check box; writing null is described at
    // each setter.
    QVariant AsDateTime() const;
    QVariant AsDate() const;
    QVariant AsTime() const;
    // Null: now, and the check box (when shown) unticked.
    void SetAsDateTime(const QVariant &value);
    void SetAsDate(const QVariant &value);
    // Null: unticks the check box when it is shown, otherwise sets now.
    void SetAsTime(const QVariant &value);
    // Now, then no date.
    void Reset();

    QCheckBox *CheckBox() const { return m_check; }
    QDateTimeEdit *Editor() const { return m_edit; }

signals:
    // The value or the check box changed by the user's hand.
    void changed();

private:
    void setValue(const QDateTime &value);
    void onFocusChanged(QWidget *old, QWidget *now);
    void setBackground(bool focused);
    bool isNullValue() const;

    QCheckBox *m_check;
    QDateTimeEdit *m_edit;
    bool m_showCheckBox = false;
    TDateTimeKind m_kind = dtkDate;
    bool m_setting = false;
    bool m_focused = false;
};
