#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QLineEdit>
#include <QVariant>

class QFocusEvent;
class QKeyEvent;

// What an edit box accepts from the keyboard and how AsVariant reads it.
enum TEditType { etFree, etNumber, etInteger };

// The system's edit box: a highlighted background while it has the focus,
// Enter moving on to the next control, typed input limited to numbers where a
// number is wanted, and typed accessors between the text and a value.
// The accessors throw EZqError when the text is not what they read.
class TzqEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TzqEdit(QWidget *parent = nullptr);

    Qt::Alignment Alignment() const { return alignment(); }
    void SetAlignment(Qt::Alignment a) { setAlignment(a); }
    QColor ColorOnEnter() const { return m_colorOnEnter; }
    void SetColorOnEnter(const QColor &c);
    QColor ColorOnReadOnly() const { return m_colorOnReadOnly; }
    void SetColorOnReadOnly(const QColor &c);
    bool TabOnEnter() const { return m_tabOnEnter; }
    void SetTabOnEnter(bool on) { m_tabOnEnter = on; }
    TEditType EditType() const { return m_editType; }
    void SetEditType(TEditType type);

    // Empty reads as 0; writing 0 empties the box.
    double AsDouble() const;
    void SetAsDouble(double value);
    int AsInteger() const;
    void SetAsInteger(int value);
    // Empty reads as null (a QDate, a QDateTime otherwise); writing null
    // empties the box. Texts are in the system's fixed date formats.
    QVariant AsDate() const;
    void SetAsDate(const QVariant &value);
    QVariant AsDateTime() const;
    void SetAsDateTime(const QVariant &value);
    // Empty reads as null; otherwise a double, an int or the text by EditType.
    QVariant AsVariant() const;
    void SetAsVariant(const QVariant &value);

    // Whether a key typed into a box of that type holding that text gets in.
    // Only the whole text counts, not where the caret stands.
    static bool AcceptsKey(TEditType type, const QString &currentText, QChar typed);
    // The part of a pasted text that typing it at the end would let in.
    static QString FilterPasted(TEditType type, const QString &currentText, const QString &pasted);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyEnterColor();

    QColor m_colorOnEnter;
    QColor m_colorOnReadOnly;
    bool m_tabOnEnter = true;
    TEditType m_editType = etFree;
    // The background to give back when the focus leaves.
    QColor m_exitColor[3];
    bool m_entered = false;
};
