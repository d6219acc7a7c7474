/*
 * Draws one thumbnail from fixed geometry and turns mouse events into its signals. SetPicture
 * keeps the original and a copy scaled once to the rectangle FitPicture computes, so painting only
 * blits. Every press is accepted here, so none reaches the parent strip.
 */
#include "ZqPhoto.h"

#include <QColor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <qdrawutil.h>

namespace {

const QColor Silver(0xC0, 0xC0, 0xC0);
const QColor Cream(0xFF, 0xFB, 0xF0);

// Halves go to the even neighbour, as the thumbnails have always been sized.
int roundEven(double v)
{
    return int(std::nearbyint(v));
}

} // namespace

TzqPhoto::TzqPhoto(QWidget *parent)
    : QFrame(parent)
    , m_imageRect(BevelRect().adjusted(5, 5, -5, -5))
{
    setFrameStyle(QFrame::NoFrame);
    // The caption strip starts on the frame's last line.
    setFixedSize(BevelWidth, FrameRect().bottom() + CaptionHeight);
}

QRect TzqPhoto::CaptionRect() const
{
    const QRect frame = FrameRect();
    // Spans x 1 to 119 and rows 98 to 114, overlapping the bevel's bottom two rows.
    return QRect(frame.left(), frame.top() + frame.height() - 1, frame.width() + 1, CaptionHeight);
}

QRect TzqPhoto::FitPicture(QSize picture, QSize bevel)
{
    const int roomWidth = bevel.width() - 16;
    const int roomHeight = bevel.height() - 16;
    if (picture.width() <= 0 || picture.height() <= 0 || roomWidth <= 0 || roomHeight <= 0)
        return QRect();
    // Ratios are compared after rounding, so a tie fits the height. 640x480 in a 120x100 bevel
    // gives room 104x84, ratios 6 and 6, height 84, width 112, placed at (4, 8). Small pictures
    // grow: 50x40 gives ratios 0 and 0, then 105x84.
    const int widthRatio = roundEven(double(picture.width()) / roomWidth);
    const int heightRatio = roundEven(double(picture.height()) / roomHeight);
    int width;
    int height;
    if (widthRatio > heightRatio) {
        width = roomWidth;
        height = roundEven(double(picture.height()) * roomWidth / picture.width());
    } else {
        height = roomHeight;
        width = roundEven(double(picture.width()) * roomHeight / picture.height());
    }
    const int left = std::max(2, (bevel.width() - width) / 2);
    const int top = std::max(2, (bevel.height() - height) / 2);
    return QRect(left, top, width, height);
}

void TzqPhoto::SetPicture(const QPixmap &picture)
{
    m_picture = picture;
    // Without a fit the scaled copy stays empty and nothing is drawn inside the frame.
    m_scaled = QPixmap();
    m_imageRect = BevelRect().adjusted(5, 5, -5, -5);
    if (!picture.isNull()) {
        const QRect fitted = FitPicture(picture.size(), BevelRect().size());
        if (!fitted.isEmpty()) {
            m_imageRect = fitted;
            m_scaled = picture.scaled(fitted.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    }
    update();
}

void TzqPhoto::SetCaption(const QString &caption)
{
    m_caption = caption;
    setToolTip(caption);
    update();
}

void TzqPhoto::SetSelected(bool on)
{
    if (m_selected == on)
        return;
    m_selected = on;
    update();
}

void TzqPhoto::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    qDrawShadePanel(&p, BevelRect(), palette(), false, 1);

    p.setPen(Silver);
    if (m_selected)
        p.setBrush(palette().color(QPalette::Highlight));
    else
        p.setBrush(Qt::NoBrush);
    // A one-pixel pen outlines one pixel past a rect's right and bottom, so the shrink makes the
    // outline cover FrameRect exactly.
    p.drawRect(FrameRect().adjusted(0, 0, -1, -1));

    if (!m_scaled.isNull())
        p.drawPixmap(m_imageRect.topLeft(), m_scaled);

    const QRect caption = CaptionRect();
    p.fillRect(caption, Cream);
    qDrawShadePanel(&p, caption, palette(), true, 1);
    p.setPen(palette().color(QPalette::WindowText));
    const QRect text = caption.adjusted(2, 0, -2, 0);
    // The caption is cut with an ellipsis to the strip less 2 pixels each side; the full text
    // stays in the tool tip.
    p.drawText(text, Qt::AlignCenter, fontMetrics().elidedText(m_caption, Qt::ElideRight, text.width()));
}

void TzqPhoto::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    m_leftPressed = event->button() == Qt::LeftButton;
    event->accept();
    emit mousePressed(event->button(), pos);
    if (event->button() == Qt::RightButton)
        emit rightClicked(pos);
}

void TzqPhoto::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click
        = m_leftPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_leftPressed = false;
    event->accept();
    if (click)
        emit clicked();
}

void TzqPhoto::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // Clearing the press means the release that ends a double click emits no clicked.
    m_leftPressed = false;
    event->accept();
    emit mousePressed(event->button(), pos);
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}
