#include "ZqComboBox.h"

#include <QApplication>
#include <QColor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>

TzqComboBox::TzqComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setBackground(false);
}

// An editable combo box gets a completer from Qt when it becomes editable;
// it is taken away before the first key reaches the edit.
void TzqComboBox::dropCompleter()
{
    if (lineEdit() && lineEdit()->completer())
        setCompleter(nullptr);
}

void TzqComboBox::setBackground(bool focused)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, focused ? QColor(0x00, 0xFF, 0xFF) : QColor(Qt::white));
    // A drop-down list is drawn like a button; it shows the focus colour too.
    const QColor button = QApplication::palette(this).color(QPalette::Button);
    p.setColor(QPalette::Button, focused && !isEditable() ? QColor(0x00, 0xFF, 0xFF) : button);
    setPalette(p);
}

void TzqComboBox::focusInEvent(QFocusEvent *event)
{
    dropCompleter();
    setBackground(true);
    QComboBox::focusInEvent(event);
}

void TzqComboBox::focusOutEvent(QFocusEvent *event)
{
    // The open list or another window taking over does not leave the box.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        setBackground(false);
    QComboBox::focusOutEvent(event);
}

void TzqComboBox::keyPressEvent(QKeyEvent *event)
{
    dropCompleter();
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && parentWidget()) {
        focusNextPrevChild(!(event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    }
    if (key == Qt::Key_Delete && !isEditable()) {
        // currentIndexChanged(-1) tells the form the choice is gone
        setCurrentIndex(-1);
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}
