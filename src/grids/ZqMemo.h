#pragma once

#include <QPlainTextEdit>

class QFocusEvent;

// The system's memo: yellow while focused and read-only, aqua while focused
// otherwise, white without the focus. Enter stays a line break; Tab moves on
// to the next control as in every other box of a form.
class TzqMemo : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TzqMemo(QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void setBackground(const QColor &color);
};
