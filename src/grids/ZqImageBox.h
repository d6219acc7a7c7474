#pragma once

#include "ZqPhoto.h"

#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QScrollArea>
#include <QString>

class QEvent;
class TzqPopupMenu;

// A horizontal strip of photo thumbnails that scrolls. Pressing a photo
// selects it alone; the right button then opens PhotoMenu beside the
// pointer. Pressing the empty area deselects (left button) and opens
// EmptyMenu (right button).
class TzqImageBox : public QScrollArea
{
    Q_OBJECT

public:
    static constexpr int Margin = 10;
    static constexpr int Gap = 20;

    explicit TzqImageBox(QWidget *parent = nullptr);

    // A hidden thumbnail owned by the box; Arrange shows it. A picture that
    // cannot be shown is replaced by the program's icon.
    TzqPhoto *AddPhoto(const QPixmap &picture, const QString &ext, int id, const QString &caption);
    // Places the photos in the order they were added, left to right, and
    // shows them.
    void Arrange();
    // Deletes every photo.
    void Clear();
    TzqPhoto *SelectedPhoto() const;
    void SelectAll(bool on);
    QList<TzqPhoto *> Photos() const { return m_photos; }

    TzqPopupMenu *PhotoMenu;
    TzqPopupMenu *EmptyMenu;

signals:
    void selectionChanged();
    void photoDoubleClicked(TzqPhoto *photo);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void photoPressed(TzqPhoto *photo, Qt::MouseButton button, QPoint pos);
    void emptyPressed(Qt::MouseButton button, QPoint globalPos);

    QWidget *m_strip;
    QList<TzqPhoto *> m_photos;
};
