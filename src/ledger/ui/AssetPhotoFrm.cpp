/*
 * Shows the stored photos of one piece of equipment as a strip of thumbnails and lets the user
 * add, open or replace, rename and delete them. Reload rebuilds the strip from TEqiImageSet for
 * m_eqiId. For each photo it records the row version in m_versions and, in m_unreadable, whether
 * the bytes decode. Each write passes Version(id) to the TEqiImageSet call, keeps the version it
 * returns, and runs inside SaveOrReload, with a callback that reads the strip again where one is
 * given. updateActions enables the photo commands only while a thumbnail is selected.
 */
#include "AssetPhotoFrm.h"

#include "data/ColumnWidth.h"
#include "data/Prompter.h"
#include "data/RowVersion.h"
#include "data/ZqLib.h"
#include "forms/Command.h"
#include "forms/ExecModal.h"
#include "forms/StaleSave.h"
#include "grids/ImageDlgFrm.h"
#include "grids/ZqImageBox.h"
#include "grids/ZqPhoto.h"
#include "grids/ZqPopupMenu.h"
#include "ledger/EqiImageSet.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QImage DecodePhoto(const QByteArray &bytes)
{
    // Empty bytes give a null image without building a reader, which callers treat as "cannot be
    // shown".
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // no format given: the reader tells it from the bytes
    QImageReader reader(&buffer);
    // The format comes from the bytes, so a photo stored under a wrong extension still decodes.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true); // photos stand the way the camera held them
    return reader.read();
}

namespace {

// The picture of a thumbnail whose photo cannot be shown.
QPixmap unreadablePicture()
{
    // The placeholder is 16 pixels smaller than the thumbnail bevel in each direction: light grey,
    // outlined, with UnreadableText() centred.
    QPixmap pixmap(TzqPhoto::BevelWidth - 16, TzqPhoto::BevelHeight - 16);
    pixmap.fill(QColor(0xE8, 0xE8, 0xE8));
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    // Shrinking the rectangle by one pixel keeps the outline's right and bottom edges inside the
    // pixmap.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, TAssetPhotoFrm::UnreadableText());
    return pixmap;
}

// The picture's bytes in the format of the extension when Qt can write it,
// else as PNG (the extension then becomes ".png").
QByteArray encodePicture(const QImage &picture, QString &ext)
{
    // mid(1) drops the leading dot. If NormalExt gives ".jpg", the format becomes "jpg" and then
    // "jpeg", the name Qt's writer uses.
    QByteArray format = TEqiImageSet::NormalExt(ext).mid(1).toLatin1();
    if (format == "jpg")
        format = "jpeg";
    // ext is an out parameter, so when PNG is used instead the caller stores ".png" to match the
    // bytes.
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format)) {
        format = "png";
        ext = u".png"_s;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (format == "jpeg")
        writer.setQuality(90);
    // A failed write raises EZqError. OpenPhotoAction catches it and shows the dialog again.
    if (!writer.write(picture))
        throw EZqError(u"不能保存图片:\r\n%1"_s.arg(writer.errorString()));
    return bytes;
}

} // namespace

TAssetPhotoFrm::TAssetPhotoFrm(QWidget *parent)
    : TWinFrm(parent)
{
    setObjectName(u"AssetPhotoFrm"_s);
    setWindowTitle(u"图片"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = NewToolBar(this);
    AddAction1 = NewToolAction(ToolBar1, u"AddAction1"_s, u"添加"_s, QStyle::SP_FileDialogNewFolder);
    OpenAction1 = NewToolAction(ToolBar1, u"OpenAction1"_s, u"打开"_s, QStyle::SP_DialogOpenButton);
    DeleteAction1 = NewToolAction(ToolBar1, u"DeleteAction1"_s, u"删除"_s, QStyle::SP_TrashIcon);
    ToolBar1->addSeparator();
    CloseAction1 = NewToolAction(ToolBar1, u"CloseAction1"_s, u"退出"_s, QStyle::SP_DialogCloseButton);
    // Rename has no toolbar button. It appears only in the menu of a photo thumbnail, while the
    // empty-area menu offers only adding.
    RenameAction1 = new QAction(u"重命名"_s, this);
    RenameAction1->setObjectName(u"RenameAction1"_s);
    layout->addWidget(ToolBar1);

    ImageBox1 = new TzqImageBox(this);
    ImageBox1->setObjectName(u"ImageBox1"_s);
    layout->addWidget(ImageBox1, 1);
    ImageBox1->PhotoMenu->AddAction(OpenAction1);
    ImageBox1->PhotoMenu->AddSeparator();
    ImageBox1->PhotoMenu->AddAction(AddAction1);
    ImageBox1->PhotoMenu->AddAction(RenameAction1);
    ImageBox1->PhotoMenu->AddSeparator();
    ImageBox1->PhotoMenu->AddAction(DeleteAction1);
    ImageBox1->EmptyMenu->AddAction(AddAction1);

    ConnectCommand(AddAction1, &QAction::triggered, this, &TAssetPhotoFrm::AddPhotoAction);
    ConnectCommand(OpenAction1, &QAction::triggered, this, &TAssetPhotoFrm::OpenPhotoAction);
    ConnectCommand(RenameAction1, &QAction::triggered, this, &TAssetPhotoFrm::RenamePhotoAction);
    ConnectCommand(DeleteAction1, &QAction::triggered, this, &TAssetPhotoFrm::DeletePhotoAction);
    // A double click on a thumbnail runs the same command as "打开".
    ConnectCommand(ImageBox1, &TzqImageBox::photoDoubleClicked, this, &TAssetPhotoFrm::OpenPhotoAction);
    connect(CloseAction1, &QAction::triggered, this, &QWidget::close);
    connect(ImageBox1, &TzqImageBox::selectionChanged, this, &TAssetPhotoFrm::updateActions);

    resize(700, 220);
    // Called last so the photo commands start disabled while nothing is selected.
    updateActions();
}

void TAssetPhotoFrm::updateActions()
{
    const bool selected = ImageBox1->SelectedPhoto() != nullptr;
    OpenAction1->setEnabled(selected);
    RenameAction1->setEnabled(selected);
    DeleteAction1->setEnabled(selected);
}

void TAssetPhotoFrm::ShowRecord(const TAssetData &data)
{
    ShowEquipment(data.Id);
}

void TAssetPhotoFrm::ShowEquipment(int eqiId)
{
    m_eqiId = eqiId;
    Reload();
}

TzqPhoto *TAssetPhotoFrm::addThumbnail(const QByteArray &bytes, const QString &ext, int id, const QString &caption,
                                       int version)
{
    // The version is stored by id for the later write commands. m_unreadable is updated both ways
    // because the same id is added again after every reload.
    m_versions.insert(id, version);
    const QImage image = DecodePhoto(bytes);
    if (image.isNull())
        m_unreadable.insert(id);
    else
        m_unreadable.remove(id);
    // An unreadable photo still gets a thumbnail with its id, extension and caption, so it can be
    // selected, renamed, opened or deleted.
    return ImageBox1->AddPhoto(image.isNull() ? unreadablePicture() : QPixmap::fromImage(image), ext, id, caption);
}

void TAssetPhotoFrm::Reload()
{
    // All per-photo state is dropped with the thumbnails. With m_eqiId zero or negative, the strip
    // simply stays empty.
    ImageBox1->Clear();
    m_unreadable.clear();
    m_versions.clear();
    if (m_eqiId > 0) {
        TEqiImageSet set;
        set.Open(m_eqiId);
        TDataSet *ds = set.DataSet();
        // a photo that cannot be shown keeps its place, the others follow it
        for (ds->First(); !ds->Eof(); ds->Next())
            addThumbnail(set.Photo(), set.ExtFld->AsString(), set.IdFld->AsInteger(), set.SubjectFld->AsString(),
                         set.RowVerFld->AsInteger());
    }
    // Arrange runs once after all thumbnails are added, not once per photo.
    ImageBox1->Arrange();
    updateActions();
}

void TAssetPhotoFrm::selectPhoto(int id)
{
    // Selects exactly the thumbnail with the id and deselects the rest. An id not on the strip
    // leaves nothing selected.
    for (TzqPhoto *photo : ImageBox1->Photos())
        photo->SetSelected(photo->Id() == id);
    updateActions();
}

std::optional<QString> TAssetPhotoFrm::askName(const QString &initial)
{
    QString text = initial;
    // Repeats until the name fits SubjectSize as counted by ColumnWidth::Length. Cancelling
    // returns no value, and a refused name is offered again for editing.
    for (;;) {
        std::optional<QString> name = GPrompter().Input(u"提示"_s, u"请输入图片名称"_s, text);
        if (!name || ColumnWidth::Length(*name) <= TEqiImageSet::SubjectSize)
            return name;
        ShowInfo(u"图片名称最多%1个字."_s.arg(TEqiImageSet::SubjectSize));
        text = *name;
    }
}

void TAssetPhotoFrm::AddPhotoAction()
{
    TAsset::CanAdd();
    // No equipment is shown, so there is nothing to attach a photo to.
    if (m_eqiId <= 0)
        return;
    const QString path = GPrompter().OpenFile(u"添加图片"_s, QString(), TImageDlgFrm::FileFilter());
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowInfo(u"不能读取文件:\r\n%1\r\n%2"_s.arg(path, file.errorString()));
        return;
    }
    const QByteArray bytes = file.readAll();
    // refused before anything is stored: the list could never show it
    if (DecodePhoto(bytes).isNull()) {
        ShowInfo(u"这个文件不是可以显示的图片, 没有添加:\r\n%1"_s.arg(path));
        return;
    }
    const QFileInfo info(path);
    // The file name without its suffix, cut to SubjectSize characters, is the suggested name.
    const std::optional<QString> name = askName(info.completeBaseName().left(TEqiImageSet::SubjectSize));
    if (!name)
        return;
    TEqiImage image;
    image.EqiId = m_eqiId;
    // The stored extension comes from the file's suffix, while readability was judged from the
    // bytes above.
    image.Ext = TEqiImageSet::NormalExt(info.suffix());
    image.Subject = *name;
    image.Stream = bytes;
    // There is no re-read callback for an add. When the save does not go through, the strip is
    // left as it was.
    if (!SaveOrReload([&image] { return TEqiImageSet::AddPhoto(image); }, {}))
        return;
    // The thumbnail is built from image after the save, taking its Id and RowVer from it, and is
    // then selected.
    addThumbnail(image.Stream, image.Ext, image.Id, image.Subject, image.RowVer);
    ImageBox1->Arrange();
    selectPhoto(image.Id);
}

void TAssetPhotoFrm::RenamePhotoAction()
{
    TAsset::CanEdit(true);
    TzqPhoto *photo = ImageBox1->SelectedPhoto();
    if (!photo)
        return;
    const std::optional<QString> name = askName(photo->Caption());
    if (!name)
        return;
    const int id = photo->Id();
    if (SaveOrReload(
            [&] {
                // The version returned by the rename replaces the held one, so a second rename
                // passes the current version.
                m_versions.insert(id, TEqiImageSet::RenamePhoto(id, Version(id), *name));
                return true;
            },
            [this, id] {
                Reload();
                selectPhoto(id);
            }))
        photo->SetCaption(*name);
}

void TAssetPhotoFrm::DeletePhotoAction()
{
    TAsset::CanDelete();
    TzqPhoto *photo = ImageBox1->SelectedPhoto();
    if (!photo)
        return;
    if (!ConfirmDelete(u"该图片"_s))
        return;
    const int id = photo->Id();
    // a photo deleted elsewhere meanwhile is only said so; either way the
    // strip shows what is stored now
    SaveOrReload(
        [this, id] {
            // A false result leads only to a warning. The lambda still returns true, and the strip
            // is read again either way.
            if (!TEqiImageSet::DeletePhoto(id, Version(id)))
                GPrompter().Message(Prompter::Icon::Warning, RowVersion::GoneText());
            Reload();
            return true;
        },
        [this] { Reload(); });
}

void TAssetPhotoFrm::replacePhoto(int id, const QImage &picture, const QString &ext)
{
    // A cleared picture is stored as empty bytes under the given extension, without encoding.
    if (picture.isNull()) {
        m_versions.insert(id, TEqiImageSet::ReplacePhoto(id, Version(id), ext, QByteArray()));
        return;
    }
    QString stored = ext;
    // stored may change to ".png" inside encodePicture, and that extension is what gets written.
    const QByteArray bytes = encodePicture(picture, stored);
    m_versions.insert(id, TEqiImageSet::ReplacePhoto(id, Version(id), stored, bytes));
}

void TAssetPhotoFrm::OpenPhotoAction()
{
    TzqPhoto *photo = ImageBox1->SelectedPhoto();
    if (!photo)
        return;
    const int id = photo->Id();
    // An unreadable photo opens as an empty pixmap, so the placeholder is never taken for the
    // photo itself.
    const QPixmap original = Unreadable(id) ? QPixmap() : photo->Picture();
    const QString ext = photo->Ext();
    // asked without a message: without the right the window only shows
    const bool canEdit = TAsset::CanEdit(false);

    TImageDlgFrm dialog(this);
    dialog.SetPicture(original, TEqiImageSet::NormalExt(ext).mid(1));
    // Without the edit right, Load and Clear are hidden. Closing with OK then still returns
    // without writing, through the check below.
    if (!canEdit) {
        for (QAction *a : dialog.ToolBar1->actions()) {
            QWidget *w = dialog.ToolBar1->widgetForAction(a);
            if (w == dialog.LoadBtn1 || w == dialog.ClearBtn1)
                a->setVisible(false);
        }
    }
    for (;;) {
        if (ExecModal(&dialog) != QDialog::Accepted || !canEdit)
            return;
        const QPixmap picture = dialog.Picture();
        // A pixmap with the same cache key is the one handed in, meaning the user neither loaded
        // nor cleared a picture.
        if (picture.cacheKey() == original.cacheKey())
            return; // nothing changed
        try {
            // An empty extension from the dialog keeps the photo's stored one.
            const QString newExt = dialog.Ext().isEmpty() ? ext : dialog.Ext();
            // a photo changed or deleted elsewhere is not replaced; the
            // picture is not asked for again then
            const auto reload = [this, id] {
                Reload();
                selectPhoto(id);
            };
            // The strip is read again and the photo reselected whether or not the save went
            // through, so the thumbnail shows the new picture.
            if (SaveOrReload(
                    [&] {
                        replacePhoto(id, picture.toImage(), newExt);
                        return true;
                    },
                    reload))
                reload();
            return;
        } catch (const EAbort &) {
            // Abort passes through untouched. It is not shown as a message, and the dialog does
            // not reopen.
            throw;
        } catch (const EZqError &e) {
            // the message, then the window again with the picture chosen
            ShowInfo(e.Message());
        }
    }
}
