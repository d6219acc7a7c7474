/*
 * Drives the ledger, operator and company windows against a second database connection that
 * changes or deletes the rows they show, and checks what each window says and what it stores. Each
 * test opens a window through the fixture's db, makes the change through other, then acts in the
 * window. The ScriptedPrompter queues answers to the window's questions and records what was
 * shown, and modal hooks type into dialogs. The fixture swaps GKeyValue for one built on db, and
 * it collects every message given to the exception handler so that any unexpected error fails the
 * test in TearDown.
 */
#include "ShellTestSupport.h"
#include "data/RowVersion.h"
#include "forms/Command.h"
#include "grids/FileOpener.h"
#include "grids/Gridcx.h"
#include "grids/ZqComboBox.h"
#include "grids/ZqGridcx.h"
#include "grids/ZqImageBox.h"
#include "grids/ZqMemo.h"
#include "grids/ZqPhoto.h"
#include "ledger/AssetAttach.h"
#include "ledger/AssetSet.h"
#include "ledger/CodeRight.h"
#include "ledger/EqiImageSet.h"
#include "ledger/ui/AccessoriesFrm.h"
#include "ledger/ui/AssetDocFrm.h"
#include "ledger/ui/AssetPhotoFrm.h"
#include "ledger/ui/EqiEventFrm.h"
#include "proj/KeyValue.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QStackedWidget>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The question a window asks after a refused save of a row changed elsewhere.
const QString ReadAgain = u"\r\n\r\n是否重新读取该记录?"_s;

// Encodes a small 12 by 8 solid-colour image as PNG bytes. The result serves both as a file to
// attach and as stored photo data.
QByteArray Png()
{
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// The windows of a workstation while another one (other) changes or deletes
// what they show: equipment 7, "sa" logged in.
class StaleWindows : public ShellTest
{
protected:
    // Order matters here. The base setup runs first so that db and the connection string exist.
    // Equipment 7 is inserted before any window opens on it, and the operator is loaded before its
    // code rights are set up.
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(other.Connect(test->ConnectionString()));
        // Every reported error is kept rather than shown, and TearDown fails the test if any were
        // collected.
        SetExceptionHandler([this](const QString &message, const QString &) { errors << message; });
        db->ExecSql(u"insert into equipments(Id, Code, EqiName, PartNo) values (7, 'A-7', '车床', 'C6140')"_s);
        CurrentOperator->LoadOperator(u"sa"_s);
        SetupCurrentCodeRight(*CurrentOperator);
        // The global store is saved here and put back in TearDown, before keyValue is reset, so
        // the global never keeps pointing at a destroyed object.
        m_savedKeyValue = GKeyValue;
        keyValue = std::make_unique<TKeyValue2>(db);
        GKeyValue = keyValue.get();
    }
    void TearDown() override
    {
        EXPECT_TRUE(errors.isEmpty()) << Shown(errors);
        SetExceptionHandler({});
        GKeyValue = m_savedKeyValue;
        keyValue.reset();
        other.Close();
        ShellTest::TearDown();
    }
    // The table name is concatenated into the SQL, so only fixed table names are passed.
    int Count(const QString &table) { return Scalar(u"select count(*) from "_s + table).toInt(); }
    // Writes the bytes to a file in the test home folder and returns its path. A failed open is
    // only a non-fatal failure, and the path is returned anyway.
    QString WriteFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = home.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // Second connection standing for the other workstation; its changes bypass every window.
    TDatabase other;
    std::unique_ptr<TKeyValue2> keyValue;
    QStringList errors;

private:
    TKeyValue2 *m_savedKeyValue = nullptr;
};

// Each entry reinserts equipment 9 through db, opens its window, deletes 9 through other, then
// tries to attach. Every window must end with a plain message carrying AssetAttach::GoneText and
// leave its table empty.
TEST_P(StaleWindows, EveryWindowOfTheCardRefusesToAttachToEquipmentDeletedElsewhere)
{
    const QString png = WriteFile(u"正面.png"_s, Png());
    const QString manual = WriteFile(u"手册.txt"_s, QByteArray("manual"));
    const auto deleteElsewhere = [this] { other.ExecSql(u"delete from equipments where Id=9"_s); };
    TAssetData item;
    item.Id = 9;
    const struct
    {
        const char *what;
        QString table;
        std::function<void()> attach; // opens the window on item 9, which is deleted meanwhile
    } windows[] = {
        { "accessories", u"accessories"_s,
          [&] {
              // A QPointer turns null if the window is destroyed, so the later delete of w.data()
              // does nothing in that case.
              QPointer<TAccessoriesFrm> w = ShowAccessories(nullptr, item);
              deleteElsewhere();
              w->AddAction();
              w->cbxProductName1->setEditText(u"卡盘"_s);
              // The save is refused because the equipment is gone. The window stays in edit mode
              // with the typed name, and no row reaches the grid.
              EXPECT_FALSE(w->OkAction());
              EXPECT_TRUE(w->Editing()) << "what was typed stays";
              EXPECT_EQ(w->Grid1->RowCount(), 0);
              delete w.data();
          } },
        { "notes", u"eqievents"_s,
          [&] {
              QPointer<TEqiEventFrm> w = ShowEqiEvents(nullptr, 9);
              deleteElsewhere();
              w->AddAction();
              w->memDetails1->setPlainText(u"巡检"_s);
              EXPECT_FALSE(w->OkAction());
              EXPECT_TRUE(w->Editing());
              delete w.data();
          } },
        { "photos", u"eqimages"_s,
          [&] {
              TAssetPhotoFrm w;
              w.ShowEquipment(9);
              deleteElsewhere();
              // The prompter answers the file choice with png and the subject prompt with the
              // queued text, in that order.
              prompter->QueueFile(png);
              prompter->QueueInput(u"正面"_s);
              w.AddPhotoAction();
              EXPECT_TRUE(w.ImageBox1->Photos().isEmpty());
          } },
        { "files", u"eqifile"_s,
          [&] {
              TAssetDocFrm w;
              w.ShowEquipment(9);
              deleteElsewhere();
              prompter->QueueFile(manual);
              w.AddDocumentAction();
              EXPECT_EQ(w.Grid1->RowCount(), 0);
          } },
    };
    // SCOPED_TRACE labels any failure with the window's name.
    for (const auto &w : windows) {
        SCOPED_TRACE(w.what);
        // Equipment 9 is inserted afresh for each entry because the previous entry deleted it.
        db->ExecSql(u"insert into equipments(Id, Code) values (9, 'A-9')"_s);
        prompter->ClearEntries();
        w.attach();
        // The last prompt must be a message, not a question.
        ASSERT_FALSE(prompter->Entries().isEmpty());
        EXPECT_EQ(prompter->Entries().back().kind, ScriptedPrompter::Kind::Message);
        EXPECT_EQ(prompter->LastText(), AssetAttach::GoneText());
        EXPECT_EQ(Count(w.table), 0);
    }
}

// A save over a row changed elsewhere is refused with a question. Answering No keeps both the
// typed text and the other workstation's value in the database. Answering Yes reloads the page,
// and only the next OK writes over the row.
TEST_P(StaleWindows, AnAccessoryChangedElsewhereIsNotSavedOverAndIsReadAgainOnRequest)
{
    db->ExecSql(u"insert into accessories(Id, EqiId, ProductName) values (1, 7, '卡盘')"_s);
    const auto stored = [this] { return Scalar(u"select ProductName from accessories where Id=1"_s).toString(); };
    TAssetData item;
    item.Id = 7;
    QPointer<TAccessoriesFrm> w = ShowAccessories(nullptr, item);
    w->EditAction();
    ASSERT_TRUE(w->Editing());
    other.ExecSql(u"update accessories set ProductName='他的' where Id=1"_s);

    // not read again: the page keeps what was typed
    w->cbxProductName1->setEditText(u"我的"_s);
    prompter->QueueYes(false);
    EXPECT_FALSE(w->OkAction());
    ASSERT_EQ(prompter->Entries().size(), 1);
    EXPECT_EQ(prompter->Entries()[0].kind, ScriptedPrompter::Kind::YesNo);
    // Only the two ends of the question are checked: its opening and the ReadAgain suffix.
    EXPECT_TRUE(prompter->LastText().startsWith(u"该记录已于 "_s)) << prompter->LastText().toStdString();
    EXPECT_TRUE(prompter->LastText().endsWith(ReadAgain));
    EXPECT_EQ(stored(), u"他的"_s);
    EXPECT_TRUE(w->Editing());
    EXPECT_EQ(w->cbxProductName1->currentText(), u"我的"_s);

    // read again: the page shows the accessory as it is now, and saves over it
    prompter->QueueYes(true);
    // Even with Yes, OkAction returns false, because the page is reloaded and stays in edit mode
    // instead of saving.
    EXPECT_FALSE(w->OkAction());
    EXPECT_TRUE(w->Editing());
    EXPECT_EQ(w->cbxProductName1->currentText(), u"他的"_s);
    w->cbxProductName1->setEditText(u"我的"_s);
    EXPECT_TRUE(w->OkAction());
    EXPECT_FALSE(w->Editing());
    EXPECT_EQ(stored(), u"我的"_s);
    // The list's set must hold the saved value as well as the database.
    EXPECT_EQ(w->List()->Set()->AsData().ProductName, u"我的"_s);
    delete w.data();
}

// Deleting a note and renaming a photo that changed elsewhere are both refused and reloaded on
// Yes, so the other workstation's change survives.
TEST_P(StaleWindows, ANoteOrPhotoChangedElsewhereIsKept)
{
    db->ExecSql(u"insert into eqievents(Id, EqiId, Details) values (1, 7, '安装')"_s);
    QPointer<TEqiEventFrm> notes = ShowEqiEvents(nullptr, 7);
    other.ExecSql(u"update eqievents set Details='他的' where Id=1"_s);
    // Two answers are queued: the OK is taken before the delete is tried, and the Yes goes to the
    // read-again question.
    prompter->QueueOk(true);
    prompter->QueueYes(true);
    notes->DeleteAction();
    EXPECT_TRUE(prompter->LastText().endsWith(ReadAgain));
    // The row is still there, and the window now shows the other workstation's details.
    EXPECT_EQ(Count(u"eqievents"_s), 1);
    EXPECT_EQ(notes->List()->Set()->AsData().Details, u"他的"_s) << "read again";
    delete notes.data();

    // image.Id is read after AddPhoto to target the stored row in the update below.
    TEqiImage image { 0, 7, u".png"_s, u"正面"_s, Png() };
    ASSERT_TRUE(TEqiImageSet::AddPhoto(image));
    TAssetPhotoFrm photos;
    photos.ShowEquipment(7);
    ASSERT_EQ(photos.ImageBox1->Photos().size(), 1);
    // A left click on the only thumbnail selects it for RenamePhotoAction.
    emit photos.ImageBox1->Photos()[0]->mousePressed(Qt::LeftButton, QPoint(5, 5));
    other.ExecSql(u"update eqimages set Subject='他的' where Id=:Id"_s, { Param(u"Id"_s, image.Id) });
    // Cleared so that LastText comes from the rename.
    prompter->ClearEntries();
    prompter->QueueInput(u"我的"_s);
    prompter->QueueYes(true);
    photos.RenamePhotoAction();
    EXPECT_TRUE(prompter->LastText().endsWith(ReadAgain));
    EXPECT_EQ(Scalar(u"select Subject from eqimages"_s).toString(), u"他的"_s);
    ASSERT_EQ(photos.ImageBox1->Photos().size(), 1);
    EXPECT_EQ(photos.ImageBox1->Photos()[0]->Caption(), u"他的"_s) << "read again";

    // as read now, the name is changed
    prompter->QueueInput(u"我的"_s);
    // After the reload the same rename succeeds, since the window now holds the row as it is.
    photos.RenamePhotoAction();
    EXPECT_EQ(Scalar(u"select Subject from eqimages"_s).toString(), u"我的"_s);
}

// A change to the operator's other columns does not stop the password change. A deletion of the
// operator yields only RowVersion::GoneText and no success message.
TEST_P(StaleWindows, APasswordChangeOfAnOperatorDeletedElsewhereSaysSoAndNotThatItSucceeded)
{
    AddOperatorRow(u"li"_s, ZqPassword::Hash(u"old"_s), QString(), u"李"_s);
    ASSERT_TRUE(CurrentOperator->LoadOperator(u"li"_s));
    const TextValues typed { { u"edtPassword1"_s, u"old"_s },
                             { u"edtNewPassword1"_s, u"new"_s },
                             { u"edtNewPassword2"_s, u"new"_s } };

    // a change of his other values meanwhile does not stand in the way
    modal.On([&](QDialog *d, int) -> int {
        // The other workstation changes Rights between the typing and the press of OK.
        Type(d, typed);
        other.ExecSql(u"update operator set Rights=',1,' where LoginId='li'"_s);
        return PressOk(As<TPasswordChangerFrm>(d));
    });
    ChangeMyPassword();
    EXPECT_EQ(prompter->Texts(), QStringList { Info(u"密码更改成功! 下次登陆时请使用新密码."_s) });
    // Both the stored hash and the in-memory operator must accept the new password.
    EXPECT_TRUE(ZqPassword::Verify(OperatorValue(u"[Password]"_s, u"li"_s), u"new"_s));
    EXPECT_TRUE(CurrentOperator->CheckPassword(u"new"_s));

    prompter->ClearEntries();
    modal.On([&](QDialog *d, int) -> int {
        Type(d,
             { { u"edtPassword1"_s, u"new"_s },
               { u"edtNewPassword1"_s, u"newer"_s },
               { u"edtNewPassword2"_s, u"newer"_s } });
        // The row is deleted while the dialog is still open, before OK is pressed.
        other.ExecSql(u"delete from operator where LoginId='li'"_s);
        return PressOk(As<TPasswordChangerFrm>(d));
    });
    ChangeMyPassword();
    // The dialog is shown only once, because a deleted row is not offered for reading again.
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(prompter->Texts(), QStringList { RowVersion::GoneText() }) << Shown(prompter->Texts());
    EXPECT_EQ(Scalar(u"select count(*) from operator"_s).toInt(), 1) << "only sa";
}

// The properties dialog is shown twice. The first time it shows the name as loaded. After Yes to
// the read-again question, it shows the other workstation's name.
TEST_P(StaleWindows, OperatorPropertiesChangedElsewhereAreReadAgainOnRequest)
{
    AddOperatorRow(u"li"_s, u"pw"_s, u",118,"_s, u"李"_s);
    AddOperatorRow(u"wang"_s, u"pw"_s, QString(), u"王"_s);
    TOperatorsFrm form;
    const auto select = [&form](const QString &login) {
        Find<QListWidget>(&form, u"ListView1"_s)->findItems(login, Qt::MatchExactly).front()->setSelected(true);
    };
    select(u"li"_s);
    other.ExecSql(u"update operator set Name='他的' where LoginId='li'"_s);
    modal.On([&](QDialog *d, int call) -> int {
        auto *ed = As<TOperatorEditorFrm>(d);
        // call counts dialogs from 1. Yes is queued inside the first call, before OK is pressed.
        if (call == 1) {
            EXPECT_EQ(Text(ed, u"edtName1"_s), u"李"_s);
            Type(ed, { { u"edtName1"_s, u"我的"_s } });
            prompter->QueueYes(true);
        } else {
            EXPECT_EQ(Text(ed, u"edtName1"_s), u"他的"_s) << "read again";
            Type(ed, { { u"edtName1"_s, u"我的二"_s } });
        }
        return PressOk(ed);
    });
    Find<QPushButton>(&form, u"btnProp1"_s)->click();
    EXPECT_EQ(modal.calls, 2);
    ASSERT_EQ(prompter->Entries().size(), 1);
    EXPECT_TRUE(prompter->LastText().endsWith(ReadAgain));
    EXPECT_EQ(OperatorValue(u"Name"_s, u"li"_s), u"我的二"_s);

    // deleted elsewhere: said so, and he leaves the list
    select(u"wang"_s);
    other.ExecSql(u"delete from operator where LoginId='wang'"_s);
    prompter->ClearEntries();
    modal.On([](QDialog *d, int) -> int { return PressOk(As<TOperatorEditorFrm>(d)); });
    Find<QPushButton>(&form, u"btnProp1"_s)->click();
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(prompter->Texts(), QStringList { RowVersion::GoneText() });
    // The deleted operator leaves the list, which keeps one entry. The database still holds sa and
    // li.
    EXPECT_EQ(Find<QListWidget>(&form, u"ListView1"_s)->count(), 1);
    EXPECT_EQ(Scalar(u"select count(*) from operator"_s).toInt(), 2);
}

TEST_P(StaleWindows, TheCompanyChangedElsewhereIsReadAgainOnRequest)
{
    // Company is emptied first so that row 0 is the only row read back.
    db->ExecSql(u"delete from Company"_s);
    db->ExecSql(u"insert into Company(Id, CompanyName) values (0, '澄衡')"_s);
    TCompany company;
    LoadCompany(company);
    other.ExecSql(u"update Company set CompanyName='他的' where Id=0"_s);
    modal.On([&](QDialog *d, int call) -> int {
        auto *f = As<TCompanyInfoFrm>(d);
        if (call == 1) {
            EXPECT_EQ(Text(f, u"EdtCompany1"_s), u"澄衡"_s);
            Type(f, { { u"EdtCompany1"_s, u"我的"_s } });
            prompter->QueueYes(true);
        } else {
            EXPECT_EQ(Text(f, u"EdtCompany1"_s), u"他的"_s) << "read again";
            Type(f, { { u"EdtCompany1"_s, u"我的二"_s } });
        }
        return PressOk(f);
    });
    EditCompany(company, false);
    EXPECT_EQ(modal.calls, 2);
    EXPECT_TRUE(prompter->LastText().endsWith(ReadAgain));
    EXPECT_EQ(Scalar(u"select CompanyName from Company"_s).toString(), u"我的二"_s);
    // The caller's TCompany must carry the saved name too.
    EXPECT_EQ(company.CompanyName, u"我的二"_s);
}

ZQ_INSTANTIATE_ENGINES(StaleWindows);
