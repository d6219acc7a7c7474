/*
 * Gives the plain-text edit a background that follows focus, set through its palette on focus in
 * and out.
 */
#include "ZqMemo.h"

#include <QColor>
#include <QFocusEvent>
#include <QPalette>

TzqMemo::TzqMemo(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    setBackground(QColor(Qt::white));
}

void TzqMemo::setBackground(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
}

void TzqMemo::focusInEvent(QFocusEvent *event)
{
    // Read-only is checked only when focus arrives; changing it while focused leaves the old
    // colour.
    setBackground(isReadOnly() ? QColor(Qt::yellow) : QColor(0x00, 0xFF, 0xFF));
    QPlainTextEdit::focusInEvent(event);
}

void TzqMemo::focusOutEvent(QFocusEvent *event)
{
    // A context menu or another window taking over does not leave the memo.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        setBackground(QColor(Qt::white));
    QPlainTextEdit::focusOutEvent(event);
}
