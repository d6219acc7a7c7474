#pragma once

#include <QComboBox>

class QFocusEvent;
class QKeyEvent;

// The system's combo box: no completion while typing, Enter moves on to the
// next control, Delete clears the choice of a drop-down list, and an aqua
// background while it has the focus (white otherwise).
class TzqComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TzqComboBox(QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void dropCompleter();
    void setBackground(bool focused);
};
