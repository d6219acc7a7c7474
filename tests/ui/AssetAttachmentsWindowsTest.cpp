/*
 * Exercises the asset photo window, the asset document window and the asset card buttons that open
 * them, against a test database holding equipment 7 and 8. The fixture logs in "sa", points the
 * global key-value store at the test database and replaces the document opener with a hook that
 * records each path and its bytes. TearDown restores both and fails the test if any exception
 * message was collected. Each test stores rows through the ledger sets, drives a window through
 * its actions with queued prompter answers and modal-dialog callbacks, then checks the database
 * and what the window shows.
 */
#include "ShellTestSupport.h"
#include "data/SafeFiles.h"
#include "forms/Command.h"
#include "grids/FileOpener.h"
#include "grids/ImageDlgFrm.h"
#include "grids/ZqGridcx.h"
#include "grids/ZqImageBox.h"
#include "grids/ZqPhoto.h"
#include "grids/ZqPopupMenu.h"
#include "ledger/AssetSet.h"
#include "ledger/CodeRight.h"
#include "ledger/DocumentSet.h"
#include "ledger/EqiImageSet.h"
#include "ledger/ui/AssetDocFrm.h"
#include "ledger/ui/AssetEditFrm.h"
#include "ledger/ui/AssetPhotoFrm.h"
#include "proj/KeyValue.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Produces real encoded picture bytes in memory; the save result is not checked, so callers pass
// only formats Qt writes, here PNG and JPEG.
QByteArray Encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Solid 32-bit RGB image whose size the tests compare after decoding, e.g. Picture(40, 30) must
// come back as QSize(40, 30).
QImage Picture(int width, int height, QColor colour = Qt::darkCyan)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A transparent 1 by 1 GIF (Qt reads GIF but does not write it).
QByteArray OnePixelGif()
{
    static const char bytes[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff\x21\xf9\x04\x01\x00\x00"
                                "\x00\x00\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b";
    // sizeof also counts the literal's terminating NUL, so one is subtracted; the explicit length
    // keeps the embedded zero bytes that a plain C-string constructor would stop at.
    return QByteArray(bytes, sizeof(bytes) - 1);
}

// The menu's items; "-" for a separator.
QStringList MenuTexts(const QMenu *menu)
{
    QStringList texts;
    // Actions are read in menu order, so a separator's position is part of the comparison.
    for (const QAction *a : menu->actions())
        texts << (a->isSeparator() ? u"-"_s : a->text());
    return texts;
}

} // namespace

// Equipment 7 and 8; "sa" logged in; documents open through a recording hook.
class AssetAttachmentsWindows : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Messages are collected rather than shown; TearDown turns any collected message into a
        // test failure.
        SetExceptionHandler([this](const QString &message, const QString &) { errors << message; });
        // Photos and documents attach to Id 7; Id 8 checks that another item's rows stay out of a
        // window and that windows follow the card.
        db->ExecSql(u"insert into equipments(Id, Code, EqiName, PartNo) values (7, 'A-7', '车床', 'C6140'), "
                    u"(8, 'A-8', '铣床', 'X62W')"_s);
        CurrentOperator->LoadOperator(u"sa"_s);
        SetupCurrentCodeRight(*CurrentOperator);
        // The previous global is kept so TearDown can put it back; the unique_ptr keeps the
        // replacement alive while the global points at it.
        m_savedKeyValue = GKeyValue;
        keyValue = std::make_unique<TKeyValue2>(db);
        GKeyValue = keyValue.get();
        // Opening only records the path and the file's contents at that moment and reports
        // success, so copies can be inspected without launching an application.
        m_savedOpener = SetDocumentOpener([this](const QString &path) {
            opened << path;
            openedBytes << FileBytes(path);
            return true;
        });
    }
    void TearDown() override
    {
        // Checked before the handler is removed, so every message raised during the test counts.
        EXPECT_TRUE(errors.isEmpty()) << Shown(errors);
        SetExceptionHandler({});
        SetDocumentOpener(m_savedOpener);
        // The global is restored before the store it pointed to is destroyed, so it never refers
        // to a freed object.
        GKeyValue = m_savedKeyValue;
        keyValue.reset();
        ShellTest::TearDown();
    }

    // Inserts with Id 0 and returns the Id field as AddPhoto left it in the record, which the
    // tests use as the row's key.
    int StorePhoto(int eqiId, const QString &subject, const QString &ext, const QByteArray &bytes)
    {
        TEqiImage image { 0, eqiId, ext, subject, bytes };
        EXPECT_TRUE(TEqiImageSet::AddPhoto(image));
        return image.Id;
    }
    // The file lives in the fixture's temporary directory; QFile's destructor closes it on return,
    // before a window reads it.
    QString WriteFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Linear search over the strip; nullptr when no photo has that Id.
    TzqPhoto *PhotoById(TAssetPhotoFrm *f, int id)
    {
        for (TzqPhoto *p : f->ImageBox1->Photos())
            if (p->Id() == id)
                return p;
        return nullptr;
    }
    void Select(TAssetPhotoFrm *f, int id)
    {
        TzqPhoto *p = PhotoById(f, id);
        // An ASSERT in a void helper returns from the helper only; the calling test goes on after
        // the failure is recorded.
        ASSERT_NE(p, nullptr) << id;
        // a press selects it as the user does
        emit p->mousePressed(Qt::LeftButton, QPoint(5, 5));
    }
    // Captions in strip order, compared with the order the rows were stored.
    QStringList Captions(TAssetPhotoFrm *f)
    {
        QStringList captions;
        for (TzqPhoto *p : f->ImageBox1->Photos())
            captions << p->Caption();
        return captions;
    }
    // The raw Photo column, so stored bytes are compared exactly rather than as decoded pictures.
    QByteArray StoredPhoto(int id)
    {
        return Scalar(u"select Photo from eqimages where Id=:Id"_s, { Param(u"Id"_s, id) }).toByteArray();
    }
    // A fresh window for one item's photos, deleted by the unique_ptr when the test ends.
    std::unique_ptr<TAssetPhotoFrm> Photos(int eqiId)
    {
        auto f = std::make_unique<TAssetPhotoFrm>();
        f->ShowEquipment(eqiId);
        return f;
    }
    // Loads one item's record for the card's ShowRecord; a failed load is reported and the default
    // record returned.
    TAssetData Item(int id)
    {
        TAssetData d;
        EXPECT_TRUE(TAssetSet::LoadData(id, d));
        return d;
    }

    QStringList errors;
    // Paths handed to the opener in call order; openedBytes holds the file contents read at the
    // same call, at the same index.
    QStringList opened;
    QList<QByteArray> openedBytes;
    std::unique_ptr<TKeyValue2> keyValue;
    // Holds the files tests write; removed with the fixture.
    QTemporaryDir files;

private:
    TKeyValue2 *m_savedKeyValue = nullptr;
    DocumentOpener m_savedOpener;
};

TEST_P(AssetAttachmentsWindows, PhotosAreShownByTheirContentWhateverTheirExtension)
{
    // In several rows the extension disagrees with the content, so the expected results hold only
    // if the window decodes by the bytes.
    const struct
    {
        const char *what;
        QString subject, ext;
        QByteArray bytes;
        bool shown;
        QSize size;
    } rows[] = {
        { "a PNG stored as .jpg", u"正面"_s, u".jpg"_s, Encoded(Picture(40, 30), "PNG"), true, QSize(40, 30) },
        { "a text stored as .png", u"说明"_s, u".png"_s, QByteArray("this is not a picture\n"), false, QSize() },
        { "a GIF", u"动图"_s, u".gif"_s, OnePixelGif(), true, QSize(1, 1) },
        { "a JPEG without extension", u"侧面"_s, QString(), Encoded(Picture(24, 16), "JPEG"), true, QSize(24, 16) },
        { "an empty photo", u"空"_s, u".bmp"_s, QByteArray(), false, QSize() },
    };
    QList<int> ids;
    for (const auto &r : rows)
        ids << StorePhoto(7, r.subject, r.ext, r.bytes);
    // A photo of equipment 8 that must not appear in the window for 7.
    StorePhoto(8, u"别的"_s, u".png"_s, Encoded(Picture(8, 8), "PNG"));

    auto f = Photos(7);
    EXPECT_EQ(f->windowTitle(), u"图片"_s);
    EXPECT_EQ(Captions(f.get()), QStringList({ u"正面"_s, u"说明"_s, u"动图"_s, u"侧面"_s, u"空"_s }))
        << "every row keeps its place, the unreadable ones too";
    for (int i = 0; i < int(std::size(rows)); ++i) {
        SCOPED_TRACE(rows[i].what);
        TzqPhoto *photo = PhotoById(f.get(), ids[i]);
        ASSERT_NE(photo, nullptr);
        // Unreadable is expected for exactly the text row and the empty row.
        EXPECT_EQ(f->Unreadable(ids[i]), !rows[i].shown);
        if (rows[i].shown) {
            EXPECT_EQ(photo->Picture().size(), rows[i].size);
        }
    }
    // every photo is placed in the strip, one after the other
    EXPECT_EQ(f->ImageBox1->Photos().size(), 5);
    // The first photo lying left of the second shows the strip places them in a row rather than on
    // top of each other.
    EXPECT_LT(f->ImageBox1->Photos()[0]->x(), f->ImageBox1->Photos()[1]->x());
}

TEST_P(AssetAttachmentsWindows, AddingRefusesAFileThatIsNotAPictureBeforeItIsStored)
{
    auto f = Photos(7);
    // The .jpg name makes the file look like a picture, so the refusal can only come from its
    // content.
    const QString text = WriteFile(u"notes.jpg"_s, QByteArray("plain text, not an image"));
    prompter->QueueFile(text);
    f->AddPhotoAction();
    // No row exists, so the content check runs before anything is inserted.
    EXPECT_EQ(Scalar(u"select count(*) from eqimages"_s).toInt(), 0);
    // Two entries: the queued file dialog and one message naming the refused path; no name is
    // asked for.
    ASSERT_EQ(prompter->Entries().size(), 2) << Shown(prompter->Texts()); // the file dialog, the refusal
    EXPECT_EQ(prompter->Entries()[1].kind, ScriptedPrompter::Kind::Message);
    EXPECT_TRUE(prompter->LastText().contains(text));
    EXPECT_TRUE(f->ImageBox1->Photos().isEmpty());

    // a picture under an upper-case extension is stored with its bytes
    const QByteArray png = Encoded(Picture(32, 20), "PNG");
    // Cleared so the entry indexes below count only this second add.
    prompter->ClearEntries();
    prompter->QueueFile(WriteFile(u"Nameplate.PNG"_s, png));
    prompter->QueueInput(u"铭牌"_s);
    f->AddPhotoAction();
    ASSERT_EQ(prompter->Entries().size(), 2);
    EXPECT_EQ(prompter->Entries()[1].kind, ScriptedPrompter::Kind::Input);
    EXPECT_EQ(prompter->Entries()[1].caption, u"提示"_s);
    EXPECT_EQ(prompter->Entries()[1].text, u"请输入图片名称"_s);
    // max(Id) picks the row just inserted, the only one in the table.
    const int id = Scalar(u"select max(Id) from eqimages"_s).toInt();
    EXPECT_EQ(Scalar(u"select Subject from eqimages"_s).toString(), u"铭牌"_s);
    // Lower case although the file was named .PNG.
    EXPECT_EQ(Scalar(u"select Ext from eqimages"_s).toString(), u".png"_s);
    EXPECT_EQ(Scalar(u"select EqiId from eqimages"_s).toInt(), 7);
    EXPECT_EQ(StoredPhoto(id), png);
    ASSERT_EQ(f->ImageBox1->Photos().size(), 1);
    EXPECT_EQ(f->ImageBox1->SelectedPhoto()->Caption(), u"铭牌"_s);
    // The new photo becomes the selection, so Open is enabled without a click.
    EXPECT_TRUE(f->OpenAction1->isEnabled());

    // cancelling the name stores nothing
    prompter->QueueFile(WriteFile(u"b.png"_s, png));
    // nullopt answers the name prompt as a cancel, leaving the count at 1.
    prompter->QueueInput(std::nullopt);
    f->AddPhotoAction();
    EXPECT_EQ(Scalar(u"select count(*) from eqimages"_s).toInt(), 1);
}

TEST_P(AssetAttachmentsWindows, TheMenusAndCommandsFollowTheSelection)
{
    const int id = StorePhoto(7, u"正面"_s, u".png"_s, Encoded(Picture(10, 10), "PNG"));
    auto f = Photos(7);
    EXPECT_EQ(MenuTexts(f->ImageBox1->PhotoMenu),
              QStringList({ u"打开"_s, u"-"_s, u"添加"_s, u"重命名"_s, u"-"_s, u"删除"_s }));
    EXPECT_EQ(MenuTexts(f->ImageBox1->EmptyMenu), QStringList { u"添加"_s });
    // Nothing is selected after loading, so open and delete are off while add stays on.
    EXPECT_FALSE(f->OpenAction1->isEnabled());
    EXPECT_FALSE(f->DeleteAction1->isEnabled());
    EXPECT_TRUE(f->AddAction1->isEnabled());
    Select(f.get(), id);
    EXPECT_TRUE(f->OpenAction1->isEnabled());
    EXPECT_TRUE(f->DeleteAction1->isEnabled());

    // a double click opens the image window
    modal.On([](QDialog *d, int) -> int {
        // The hook runs in place of the dialog's event loop and returns its result; Rejected
        // closes the window without a change.
        EXPECT_EQ(d->windowTitle(), u"图像"_s);
        return QDialog::Rejected;
    });
    // Emitting the strip's double-click signal with the selected photo is expected to open exactly
    // one image window.
    emit f->ImageBox1->photoDoubleClicked(f->ImageBox1->SelectedPhoto());
    EXPECT_EQ(modal.calls, 1);
}

TEST_P(AssetAttachmentsWindows, AnUnreadablePhotoCanBeRenamedAndDeleted)
{
    const int good = StorePhoto(7, u"正面"_s, u".png"_s, Encoded(Picture(10, 10), "PNG"));
    const int bad = StorePhoto(7, u"坏的"_s, u".jpg"_s, QByteArray("garbage"));
    auto f = Photos(7);
    // Guards the premise: the "garbage" bytes must not decode, or the test would rename an
    // ordinary photo.
    ASSERT_TRUE(f->Unreadable(bad));
    Select(f.get(), bad);
    prompter->QueueInput(u"无法显示的图"_s);
    f->RenamePhotoAction();
    // Renaming asks with the same prompt text as adding.
    EXPECT_EQ(prompter->Entries().back().text, u"请输入图片名称"_s);
    EXPECT_EQ(Scalar(u"select Subject from eqimages where Id=:Id"_s, { Param(u"Id"_s, bad) }).toString(),
              u"无法显示的图"_s);
    EXPECT_EQ(PhotoById(f.get(), bad)->Caption(), u"无法显示的图"_s);

    // a name longer than the column is asked again
    prompter->ClearEntries();
    // 31 characters is expected to be too long for the Subject column; the second answer cancels
    // the repeated prompt.
    prompter->QueueInput(QString(31, u'名'));
    prompter->QueueInput(std::nullopt);
    f->RenamePhotoAction();
    // Three entries ending in an input show the name was asked for a second time after the
    // overlong one.
    EXPECT_EQ(prompter->Entries().size(), 3) << Shown(prompter->Texts());
    EXPECT_EQ(prompter->Entries()[2].kind, ScriptedPrompter::Kind::Input);

    prompter->ClearEntries();
    prompter->QueueOk(true);
    f->DeletePhotoAction();
    // The confirmation text is compared exactly, control characters included.
    EXPECT_EQ(prompter->Texts(), QStringList { u"\r您确定要删除 该图片 吗?\t\t"_s });
    // Only the unreadable row is deleted; the good one stays in the table and the strip.
    EXPECT_EQ(Scalar(u"select count(*) from eqimages"_s).toInt(), 1);
    ASSERT_EQ(f->ImageBox1->Photos().size(), 1);
    EXPECT_EQ(f->ImageBox1->Photos()[0]->Id(), good);
}

TEST_P(AssetAttachmentsWindows, TheImageWindowReplacesOrClearsThePhotoWithTheRightToEdit)
{
    const int id = StorePhoto(7, u"正面"_s, u".jpg"_s, Encoded(Picture(10, 10), "JPEG"));
    auto f = Photos(7);
    Select(f.get(), id);

    // The callback sees the stored 10x10 picture, swaps in a 20x12 PNG and accepts; the row's
    // extension, its bytes and the strip must all follow.
    modal.On([](QDialog *d, int) -> int {
        auto *image = As<TImageDlgFrm>(d);
        EXPECT_EQ(image->Picture().size(), QSize(10, 10)) << "the stored photo is shown";
        image->SetPicture(QPixmap::fromImage(Picture(20, 12, Qt::red)), u"png"_s);
        return QDialog::Accepted;
    });
    f->OpenPhotoAction();
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(Scalar(u"select Ext from eqimages"_s).toString(), u".png"_s);
    // Compares the decoded size rather than bytes, since the encoder's output is not fixed here.
    EXPECT_EQ(DecodePhoto(StoredPhoto(id)).size(), QSize(20, 12));
    EXPECT_EQ(PhotoById(f.get(), id)->Picture().size(), QSize(20, 12)) << "the new picture is shown";

    // OK without a change writes nothing
    const QByteArray stored = StoredPhoto(id);
    Select(f.get(), id);
    modal.On([](QDialog *, int) -> int { return QDialog::Accepted; });
    f->OpenPhotoAction();
    EXPECT_EQ(StoredPhoto(id), stored);

    // 清除 clears it: the row stays and shows as unreadable
    Select(f.get(), id);
    // Clear is clicked inside the dialog before accepting; the Photo column becomes NULL while the
    // row and its caption stay.
    modal.On([](QDialog *d, int) -> int {
        As<TImageDlgFrm>(d)->ClearBtn1->click();
        return QDialog::Accepted;
    });
    f->OpenPhotoAction();
    EXPECT_TRUE(Scalar(u"select Photo from eqimages"_s).isNull());
    EXPECT_TRUE(f->Unreadable(id));
    EXPECT_EQ(Captions(f.get()), QStringList { u"正面"_s });
    // Neither the replace nor the clear raises a prompt or message.
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

TEST_P(AssetAttachmentsWindows, AFailedReplaceShowsItsMessageAndOpensTheImageWindowAgain)
{
    const int id = StorePhoto(7, u"正面"_s, u".png"_s, Encoded(Picture(10, 10), "PNG"));
    auto f = Photos(7);
    Select(f.get(), id);
    // Dropping the table after the window has loaded makes the save fail in the database.
    db->ExecSql(u"drop table eqimages"_s);
    // Call 1 sets a 30x30 picture and accepts; the failed save reopens the dialog, and call 2
    // checks the chosen picture survived, then rejects to end the loop.
    modal.On([](QDialog *d, int call) -> int {
        auto *image = As<TImageDlgFrm>(d);
        if (call == 2) {
            EXPECT_EQ(image->Picture().size(), QSize(30, 30)) << "the picture chosen is kept";
            return QDialog::Rejected;
        }
        image->SetPicture(QPixmap::fromImage(Picture(30, 30)), u"png"_s);
        return QDialog::Accepted;
    });
    f->OpenPhotoAction();
    EXPECT_EQ(modal.calls, 2);
    // One message, carrying the database error that names the table.
    ASSERT_EQ(prompter->Entries().size(), 1);
    EXPECT_TRUE(prompter->LastText().contains(u"eqimages"_s)) << Shown(prompter->Texts());
}

TEST_P(AssetAttachmentsWindows, WithoutTheRightToEditTheImageWindowOnlyShowsAndCloses)
{
    const int id = StorePhoto(7, u"正面"_s, u".png"_s, Encoded(Picture(10, 10), "PNG"));
    const QByteArray stored = StoredPhoto(id);
    auto f = Photos(7);
    Select(f.get(), id);
    // The operator now holds only AssetAdd; the image window opened next is expected to be
    // read-only.
    CurrentOperator->LoginId = u"viewer"_s;
    CurrentOperator->Rights = RightsText({ Rights::AssetAdd });
    modal.On([](QDialog *d, int) -> int {
        auto *image = As<TImageDlgFrm>(d);
        // Counts load and clear toolbar actions that are hidden; both must be, making 2.
        int hidden = 0;
        for (QAction *a : image->ToolBar1->actions()) {
            QWidget *w = image->ToolBar1->widgetForAction(a);
            if ((w == image->LoadBtn1 || w == image->ClearBtn1) && !a->isVisible())
                ++hidden;
        }
        EXPECT_EQ(hidden, 2) << "read-only: no 载入, no 清除";
        // Even a picture set and accepted is neither written nor followed by a second showing of
        // the dialog.
        image->SetPicture(QPixmap::fromImage(Picture(30, 30)), u"png"_s);
        return QDialog::Accepted;
    });
    f->OpenPhotoAction();
    EXPECT_EQ(modal.calls, 1) << "closed, not shown again";
    EXPECT_EQ(StoredPhoto(id), stored);
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

TEST_P(AssetAttachmentsWindows, ThePhotoCommandsNeedTheirRights)
{
    const int id = StorePhoto(7, u"正面"_s, u".png"_s, Encoded(Picture(10, 10), "PNG"));
    auto f = Photos(7);
    Select(f.get(), id);
    // Each command is refused while the operator lacks its right.
    ExpectRightRefused([&] { f->RenamePhotoAction(); }, Rights::AssetEdit);
    ExpectRightRefused([&] { f->DeletePhotoAction(); }, Rights::AssetDelete);
    // With edit and delete granted but not add, adding throws EAbort after one refusal message and
    // the stored row is unchanged.
    CurrentOperator->Rights = RightsText({ Rights::AssetEdit, Rights::AssetDelete });
    prompter->ClearEntries();
    EXPECT_THROW(f->AddPhotoAction(), EAbort);
    EXPECT_EQ(prompter->Texts(), QStringList { Info(u"对不起,您没有该功能的操作权限,请与管理员联系(118)."_s) });
    EXPECT_EQ(Scalar(u"select count(*) from eqimages"_s).toInt(), 1);
    EXPECT_EQ(Scalar(u"select Subject from eqimages"_s).toString(), u"正面"_s);
}

TEST_P(AssetAttachmentsWindows, DocumentsAreAddedAndOpenedThroughPrivateCopiesRemovedAtClose)
{
    // Non-text bytes make the copy comparison byte-exact; the length is given explicitly rather
    // than taken from a NUL.
    const QByteArray bytes("%PDF-1.4 \x01\x02\xff and more", 22);
    const QString path = WriteFile(u"手册.pdf"_s, bytes);
    // QPointer makes the final delete harmless whether or not close already destroyed the window.
    QPointer<TAssetDocFrm> f = new TAssetDocFrm();
    f->ShowEquipment(7);
    EXPECT_EQ(f->windowTitle(), u"文档"_s);
    EXPECT_EQ(f->Grid1->Tag, TAssetDocFrm::GridKey);
    EXPECT_EQ(TAssetDocFrm::GridKey, 109);
    const QStringList menu = MenuTexts(f->Grid1->PopupMenuZq);
    ASSERT_GE(menu.size(), 5);
    // Only the ends of the menu are fixed: open and a separator first, a separator and delete
    // last.
    EXPECT_EQ(menu.mid(0, 2), QStringList({ u"打开"_s, u"-"_s }));
    EXPECT_EQ(menu.mid(menu.size() - 2), QStringList({ u"-"_s, u"删除"_s }));
    EXPECT_FALSE(f->OpenAction1->isEnabled()) << "nothing to open yet";

    prompter->QueueFile(path);
    f->AddDocumentAction();
    ASSERT_EQ(f->Grid1->RowCount(), 1);
    // AsData reads the set's current row; the added document is expected to be current.
    TDocumentData d = f->List()->Set()->AsData();
    EXPECT_EQ(d.Subject, u"手册.pdf"_s);
    EXPECT_EQ(d.FileName, path);
    EXPECT_EQ(d.Handman, u"sa"_s);
    // Allows five seconds between the stamp and now.
    EXPECT_LE(qAbs(d.GetDate.secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_TRUE(f->OpenAction1->isEnabled());

    // stored names that would lead elsewhere stay in the private folder
    for (const QString &stored : { u"../../x"_s, u"a/b"_s })
        db->ExecSql(u"insert into eqifile(Id, EqiId, Subject, FileData) values (:Id, 7, :Subject, :Data)"_s,
                    { Param(u"Id"_s, stored.size() + 10), Param(u"Subject"_s, stored) },
                    { BlobParam(u"Data"_s, QByteArray("payload")) });
    // The inserted rows took Ids 7+10=17 and 3+10=13 from their subjects' lengths; reloading must
    // list them beside the first, 3 rows.
    f->ShowEquipment(7);
    ASSERT_EQ(f->Grid1->RowCount(), 3);

    // Canonical, because the copies' canonical paths are compared and the temp folder may be
    // reached through a symlink.
    const QString folder = QDir(SafeFiles::TempFolder()).canonicalPath();
    TDataSet *ds = f->List()->DataSet();
    // Each row is made current and opened in turn, giving three copies; the double click on the
    // first row adds a fourth, so opened[0] and opened[3] both hold the PDF.
    for (ds->First(); !ds->Eof(); ds->Next())
        f->OpenDocumentAction();
    ds->First();
    emit f->Grid1->dblClicked(); // a double click opens too
    ASSERT_EQ(opened.size(), 4);
    EXPECT_EQ(openedBytes[0], bytes) << "the copy holds the stored bytes";
    EXPECT_EQ(openedBytes[3], bytes);
    EXPECT_NE(opened[0], opened[3]) << "each opening writes a copy of its own";
    // The copy keeps the document's Subject as its file name.
    EXPECT_EQ(QFileInfo(opened[0]).fileName(), u"手册.pdf"_s);
    for (const QString &copy : std::as_const(opened)) {
        SCOPED_TRACE(copy.toStdString());
        const QFileInfo info(copy);
        // Canonical paths expose any escape through ".." or a subfolder; the trailing '/' stops a
        // sibling folder sharing the prefix from passing.
        EXPECT_TRUE(info.canonicalFilePath().startsWith(folder + u'/')) << "inside the private folder";
        // No copy is executable, and none is readable by group or others.
        EXPECT_FALSE(info.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
        EXPECT_FALSE(info.permissions() & (QFile::ReadOther | QFile::ReadGroup));
    }
    // The window lists every copy it wrote, in the order written.
    EXPECT_EQ(f->Copies(), opened);

    // Closing is expected to delete every copy it wrote.
    f->close();
    for (const QString &copy : std::as_const(opened))
        EXPECT_FALSE(QFileInfo::exists(copy)) << copy.toStdString();
    delete f.data();
}

TEST_P(AssetAttachmentsWindows, TheDocumentCommandsNeedTheirRightsAndTheLimitRefusesLargeFiles)
{
    auto f = std::make_unique<TAssetDocFrm>();
    f->ShowEquipment(7);
    // A 1 MB limit against 1024*1024+1 = 1048577 bytes, one byte over the 1048576 allowed.
    keyValue->SetDocumentLimitMB(1);
    const QString big = WriteFile(u"big.iso"_s, QByteArray(1024 * 1024 + 1, 'z'));
    prompter->QueueFile(big);
    f->AddDocumentAction();
    EXPECT_EQ(Scalar(u"select count(*) from eqifile"_s).toInt(), 0);
    EXPECT_EQ(f->Grid1->RowCount(), 0);
    // The refusal names the file with its size and the limit, both in bytes.
    EXPECT_EQ(prompter->LastText(), Info(TDocumentSet::TooLargeText(big, 1024 * 1024 + 1, 1024 * 1024)));

    prompter->QueueFile(WriteFile(u"small.txt"_s, QByteArray("small")));
    f->AddDocumentAction();
    ASSERT_EQ(f->Grid1->RowCount(), 1);
    // Delete is refused without AssetDelete and the row stays.
    ExpectRightRefused([&] { f->DeleteDocumentAction(); }, Rights::AssetDelete);
    EXPECT_EQ(f->Grid1->RowCount(), 1);
    CurrentOperator->Rights = RightsText({ Rights::AssetDelete });
    prompter->ClearEntries();
    // Holding only AssetDelete, adding is refused with EAbort and one message.
    EXPECT_THROW(f->AddDocumentAction(), EAbort);
    EXPECT_EQ(prompter->Texts(), QStringList { Info(u"对不起,您没有该功能的操作权限,请与管理员联系(118)."_s) });
    // The confirmation is answered yes, so the row leaves both the grid and the table.
    prompter->QueueOk(true);
    f->DeleteDocumentAction();
    EXPECT_EQ(f->Grid1->RowCount(), 0);
    EXPECT_EQ(Scalar(u"select count(*) from eqifile"_s).toInt(), 0);
}

TEST_P(AssetAttachmentsWindows, TheCardOpensBothWindowsAndThePhotosFollowIt)
{
    StorePhoto(7, u"七号"_s, u".png"_s, Encoded(Picture(10, 10), "PNG"));
    StorePhoto(8, u"八号"_s, u".png"_s, Encoded(Picture(10, 10), "PNG"));
    QPointer<TAssetEditFrm> card = new TAssetEditFrm();
    // Both buttons stay off until a stored record is shown.
    EXPECT_FALSE(card->btnPhoto1->isEnabled());
    EXPECT_FALSE(card->btnDoc1->isEnabled());
    card->ShowRecord(Item(7));
    ASSERT_TRUE(card->btnPhoto1->isEnabled());
    ASSERT_TRUE(card->btnDoc1->isEnabled());

    card->btnPhoto1->click();
    // The photo window is created as a child of the card.
    QList<TAssetPhotoFrm *> photos = card->findChildren<TAssetPhotoFrm *>();
    ASSERT_EQ(photos.size(), 1);
    QPointer<TAssetPhotoFrm> photo = photos[0];
    EXPECT_EQ(photo->EqiId(), 7);
    EXPECT_TRUE(photo->isVisible());
    EXPECT_EQ(Captions(photo), QStringList { u"七号"_s });
    card->btnPhoto1->click();
    // A second click brings back the same window instead of making another.
    EXPECT_EQ(card->findChildren<TAssetPhotoFrm *>().size(), 1) << "the open window is reused";

    card->ShowRecord(Item(8));
    // Showing another record reloads the open photo window for that item.
    EXPECT_EQ(photo->EqiId(), 8) << "the photos follow the card";
    EXPECT_EQ(Captions(photo), QStringList { u"八号"_s });

    card->btnDoc1->click();
    card->btnDoc1->click();
    const QList<TAssetDocFrm *> documents = card->findChildren<TAssetDocFrm *>();
    // Each documents click makes a new child window.
    ASSERT_EQ(documents.size(), 2) << "a new documents window each time";
    // The documents window is for the record shown, 8.
    EXPECT_EQ(documents[0]->EqiId(), 8);

    card->NewRecord();
    EXPECT_FALSE(card->btnPhoto1->isEnabled());
    EXPECT_FALSE(card->btnDoc1->isEnabled());
    // a new record has no photos yet: the window shows none, for no item
    EXPECT_EQ(photo->EqiId(), 0);
    EXPECT_TRUE(Captions(photo).isEmpty());
    card->ShowRecord(Item(8));
    ASSERT_EQ(photo->EqiId(), 8);
    card->ShowEmpty();
    EXPECT_EQ(photo->EqiId(), 0) << "nor for an empty card";
    EXPECT_TRUE(Captions(photo).isEmpty());
    // Deleting the card deletes its child windows, which leaves the QPointer null.
    delete card.data();
    EXPECT_TRUE(photo.isNull()) << "owned by the card";
}

// Instantiates every TEST_P above through the suite's macro, once for each parameter it supplies.
ZQ_INSTANTIATE_ENGINES(AssetAttachmentsWindows);
