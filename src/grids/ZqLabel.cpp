/*
 * Makes a label act as a link while SetLink is on: it recolours itself through its own palette and
 * font on enter and leave. A left press followed by a left release inside it becomes clicked().
 */
#include "ZqLabel.h"

#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QEnterEvent>
#include <QEvent>
#include <QFont>
#include <QMouseEvent>
#include <QPalette>

TzqLabel::TzqLabel(QWidget *parent)
    : QLabel(parent)
{ }

TzqLabel::TzqLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{ }

void TzqLabel::SetLink(bool on)
{
    m_link = on;
    if (on) {
        setLook(QColor(Qt::blue), false);
        setCursor(Qt::PointingHandCursor);
    } else {
        // Returns to the application palette's text colour for this widget, undoing the blue.
        setLook(QApplication::palette(this).color(QPalette::WindowText), false);
        unsetCursor();
    }
}

void TzqLabel::setLook(const QColor &color, bool underline)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
    QFont f = font();
    f.setUnderline(underline);
    setFont(f);
}

void TzqLabel::enterEvent(QEnterEvent *event)
{
    if (m_link)
        setLook(QColor(Qt::red), true);
    QLabel::enterEvent(event);
}

void TzqLabel::leaveEvent(QEvent *event)
{
    if (m_link)
        setLook(QColor(Qt::blue), false);
    QLabel::leaveEvent(event);
}

void TzqLabel::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
    if (m_pressed)
        event->accept(); // so the release comes back here
}

void TzqLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // The press must have been a left one on this label, and the release must land inside its
    // rect; dragging out and releasing cancels the click.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}
