#pragma once

#include "forms/BaseForms.h"
#include "ledger/AssetSet.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>
#include <optional>

class QAction;
class QToolBar;
class TzqImageBox;
class TzqPhoto;

// A stored photo's bytes as a picture, whatever format they hold (told by
// their content, not by the stored extension); a null image when they are
// not a picture Qt can read.
QImage DecodePhoto(const QByteArray &bytes);

// "图片": the photos of one piece of equipment as a strip of thumbnails.
// A stored photo that cannot be shown stands as a "无法显示" thumbnail that
// can still be renamed, opened (to load a new picture) or deleted.
class TAssetPhotoFrm : public TWinFrm
{
    Q_OBJECT

public:
    explicit TAssetPhotoFrm(QWidget *parent = nullptr);

    // The caption of a thumbnail whose photo cannot be shown.
    static QString UnreadableText() { return QStringLiteral("无法显示"); }

    QToolBar *ToolBar1;
    QAction *AddAction1;
    QAction *OpenAction1;
    QAction *RenameAction1;
    QAction *DeleteAction1;
    QAction *CloseAction1;
    TzqImageBox *ImageBox1;

    // Shows the photos of the record's equipment.
    void ShowRecord(const TAssetData &data);
    void ShowEquipment(int eqiId);
    int EqiId() const { return m_eqiId; }
    // Lists the photos again.
    void Reload();
    // Whether the thumbnail of that photo stands for one that cannot be shown.
    bool Unreadable(int id) const { return m_unreadable.contains(id); }
    // The version of the photo's row as the window read or last wrote it.
    int Version(int id) const { return m_versions.value(id); }

    // The commands. A change or delete of a photo that was changed elsewhere
    // since the window read it is not written: the user is told and may read
    // the photos again; one deleted elsewhere, or a photo for equipment
    // deleted elsewhere, only the message.
    void AddPhotoAction();
    void OpenPhotoAction();
    void RenamePhotoAction();
    void DeletePhotoAction();

private:
    void updateActions();
    TzqPhoto *addThumbnail(const QByteArray &bytes, const QString &ext, int id, const QString &caption, int version);
    void selectPhoto(int id);
    // Asks for a photo name; no value when cancelled.
    std::optional<QString> askName(const QString &initial);
    // Stores the picture of the image window in place of the photo.
    void replacePhoto(int id, const QImage &picture, const QString &ext);

    int m_eqiId = 0;
    QSet<int> m_unreadable;
    QHash<int, int> m_versions; // by photo id
};
