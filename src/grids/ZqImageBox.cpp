/*
 * Lays photo thumbnails out in one row on a strip widget inside the scroll area. AddPhoto makes
 * hidden photos wired back to the box, Arrange places and shows them and sizes the strip, and
 * Clear deletes them. Presses on a photo reach photoPressed, and presses on the strip's bare area
 * reach emptyPressed through the event filter; either may open a menu.
 */
#include "ZqImageBox.h"

#include "ZqPhoto.h"
#include "ZqPopupMenu.h"

#include <QColor>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QSize>
#include <QStyle>
#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

TzqImageBox::TzqImageBox(QWidget *parent)
    : QScrollArea(parent)
    , PhotoMenu(new TzqPopupMenu(this))
    , EmptyMenu(new TzqPopupMenu(this))
    , m_strip(new QWidget)
{
    PhotoMenu->setObjectName(u"PhotoMenu"_s);
    EmptyMenu->setObjectName(u"EmptyMenu"_s);
    // Resizable, the strip fills the viewport, and the minimum size Arrange sets is what makes the
    // box scroll.
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidget(m_strip);
    m_strip->installEventFilter(this);
}

TzqPhoto *TzqImageBox::AddPhoto(const QPixmap &picture, const QString &ext, int id, const QString &caption)
{
    // The fallbacks come in order: the given picture, the application's window icon, the style's
    // file icon, then a plain silver square, each 64 by 64.
    QPixmap shown = picture;
    if (shown.isNull())
        shown = QGuiApplication::windowIcon().pixmap(QSize(64, 64));
    if (shown.isNull())
        shown = style()->standardIcon(QStyle::SP_FileIcon).pixmap(QSize(64, 64));
    if (shown.isNull()) {
        shown = QPixmap(64, 64);
        shown.fill(QColor(0xC0, 0xC0, 0xC0));
    }

    auto *photo = new TzqPhoto(m_strip);
    photo->hide();
    photo->SetPicture(shown);
    photo->SetCaption(caption);
    photo->SetExt(ext);
    photo->SetTag(id);
    connect(photo, &TzqPhoto::mousePressed, this,
            [this, photo](Qt::MouseButton button, QPoint pos) { photoPressed(photo, button, pos); });
    connect(photo, &TzqPhoto::doubleClicked, this, [this, photo] { emit photoDoubleClicked(photo); });
    m_photos.append(photo);
    return photo;
}

void TzqImageBox::Arrange()
{
    int left = Margin;
    int right = 0;
    int bottom = 0;
    for (TzqPhoto *photo : std::as_const(m_photos)) {
        photo->move(left, Margin);
        photo->show();
        // Photos are 120 by 115. The first sits at x 10 and ends at 130, so the next starts at
        // 150, and two photos give a strip minimum of 280 by 135.
        right = photo->geometry().right() + 1;
        bottom = std::max(bottom, photo->geometry().bottom() + 1);
        left = right + Gap;
    }
    // The strip is as large as its photos plus the margin, so the box
    // scrolls when they do not fit.
    m_strip->setMinimumSize(m_photos.isEmpty() ? QSize(0, 0) : QSize(right + Margin, bottom + Margin));
}

void TzqImageBox::Clear()
{
    // Deleted later: the call may come from a handler of one of the photos.
    const QList<TzqPhoto *> photos = std::exchange(m_photos, {});
    for (TzqPhoto *photo : photos) {
        // Drops the photo's connections to the box, so nothing it signals before deletion reaches
        // photoPressed.
        photo->disconnect(this);
        photo->hide();
        photo->deleteLater();
    }
    m_strip->setMinimumSize(0, 0);
    emit selectionChanged();
}

TzqPhoto *TzqImageBox::SelectedPhoto() const
{
    for (TzqPhoto *photo : m_photos)
        if (photo->Selected())
            return photo;
    return nullptr;
}

void TzqImageBox::SelectAll(bool on)
{
    for (TzqPhoto *photo : std::as_const(m_photos))
        photo->SetSelected(on);
}

void TzqImageBox::photoPressed(TzqPhoto *photo, Qt::MouseButton button, QPoint pos)
{
    // Pressing an already selected photo keeps the selection and emits nothing; any button
    // selects, the middle one included.
    if (!photo->Selected()) {
        SelectAll(false);
        photo->SetSelected(true);
        emit selectionChanged();
    }
    if (button == Qt::RightButton && !PhotoMenu->isEmpty())
        PhotoMenu->popup(photo->mapToGlobal(pos + QPoint(10, 15)));
}

void TzqImageBox::emptyPressed(Qt::MouseButton button, QPoint globalPos)
{
    // selectionChanged is emitted for every button, even when nothing changed; the right button
    // leaves the selection as it is.
    if (button == Qt::LeftButton)
        SelectAll(false);
    emit selectionChanged();
    if (button == Qt::RightButton && !EmptyMenu->isEmpty())
        EmptyMenu->popup(globalPos);
}

bool TzqImageBox::eventFilter(QObject *watched, QEvent *event)
{
    // Photos accept their own presses, so only presses on the strip's bare area arrive here.
    // Double clicks count as presses too, and returning true keeps them from the strip.
    if (watched == m_strip
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        mouse->accept();
        emptyPressed(mouse->button(), mouse->globalPosition().toPoint());
        return true;
    }
    return QScrollArea::eventFilter(watched, event);
}
