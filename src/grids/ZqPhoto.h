#pragma once

#include <QFrame>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QMouseEvent;
class QPaintEvent;

// One thumbnail of a photo strip: a raised bevel with a silver frame inside,
// the picture fitted into it and a caption strip below. Selecting it fills
// the frame with the highlight colour.
class TzqPhoto : public QFrame
{
    Q_OBJECT

public:
    static constexpr int BevelWidth = 120;
    static constexpr int BevelHeight = 100;
    static constexpr int CaptionHeight = 17;

    explicit TzqPhoto(QWidget *parent = nullptr);

    QPixmap Picture() const { return m_picture; }
    void SetPicture(const QPixmap &picture);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    // The picture's file extension ("jpg").
    QString Ext() const { return m_ext; }
    void SetExt(const QString &ext) { m_ext = ext; }
    bool Selected() const { return m_selected; }
    void SetSelected(bool on);
    // The id of the stored photo the thumbnail stands for.
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    int Id() const { return m_tag; }
    void SetId(int id) { m_tag = id; }

    // The parts, in the thumbnail's own coordinates.
    QRect BevelRect() const { return QRect(0, 0, BevelWidth, BevelHeight); }
    QRect FrameRect() const { return BevelRect().adjusted(1, 1, -1, -1); }
    QRect CaptionRect() const;
    QRect ImageRect() const { return m_imageRect; }

    // Where a picture of that size is drawn inside a bevel of that size:
    // scaled to the bevel less 16 pixels along the side that overflows most,
    // centred, at least 2 pixels from the left and top. Empty for an empty
    // picture or a bevel too small to hold one.
    static QRect FitPicture(QSize picture, QSize bevel);

signals:
    void clicked();
    void doubleClicked();
    void rightClicked(QPoint pos);
    // Every press, the second press of a double click included; the point
    // is in the thumbnail's coordinates.
    void mousePressed(Qt::MouseButton button, QPoint pos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QPixmap m_picture;
    QPixmap m_scaled;
    QRect m_imageRect;
    QString m_caption;
    QString m_ext;
    bool m_selected = false;
    bool m_leftPressed = false;
    int m_tag = 0;
};
