/*
 * Tests the equipment-transfer windows against a seeded database: the transfer editor, the
 * transfer list, the main window's detail pane and menus, and the close questions. Each test
 * builds editors through NewChange or OpenChange and drives them with OkAction, CheckAction and
 * DeleteAction. It then checks the editor's mode, its button state and the moves and equipments
 * tables. Message boxes go to the scripted prompter, so an answer must be queued before any action
 * that asks a question. Errors reported through the exception handler are collected, and any that
 * arrive fail the test in TearDown.
 */
#include "ShellTestSupport.h"
#include "app/MainFrm.h"
#include "changes/MoveSet.h"
#include "changes/ui/ChangeWindows.h"
#include "changes/ui/MoveFrms.h"
#include "data/RowVersion.h"
#include "forms/Command.h"
#include "grids/Gridcx.h"
#include "grids/ZqComboBox.h"
#include "grids/ZqDateTimePicker.h"
#include "grids/ZqEdit.h"
#include "grids/ZqMemo.h"
#include "grids/ZqPopupMenu.h"
#include "ledger/AssetSet.h"
#include "ledger/CodeRight.h"
#include "ledger/ui/AssetEditFrm.h"
#include "ledger/ui/AssetPickFrm.h"
#include "ledger/ui/DeptEditFrm.h"
#include "ledger/ui/EquipmentGrid.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The exact text the approval test expects when a second transfer of an item is approved after
// another one already moved it; it is compared whole, so the leading CR/LF and trailing tab are
// part of it.
const QString OutOfStep = u"\r\n审核失败,无法更新,台账信息与调拨记录不同步\t"_s;
// The question every close of an editor with unsaved edits is expected to ask, both from the
// editor's own exit and from closing the main window.
const QString SaveQuestion = u"\r\n数据已经修改,是否需要保存?\t"_s;

// Department n as the fixture stores it.
TDeptData Dept(int n)
{
    TDeptData d;
    d.Id = n;
    // The code is the number with a "0" in front, so Dept(3) has code "03"; this matches the rows
    // SetUp inserts, so a TDeptData built here names a stored department.
    d.Code = u"0%1"_s.arg(n);
    d.Name = u"部门%1"_s.arg(n);
    return d;
}

} // namespace

// Two items in departments 1 and 2 and a third without a department; the
// departments 1 to 4; "sa" logged in under the name 系统管理员.
class MoveWindows : public ShellTest
{
protected:
    // The base fixture must set up first, since everything below uses its database and operator.
    void SetUp() override
    {
        ShellTest::SetUp();
        // The current code right is saved only if one exists; TearDown puts it back, or an
        // unrestricted one if nothing was saved.
        if (CurrentCodeRight)
            savedRight = *CurrentCodeRight;
        // Each reported exception message is kept instead of shown, so a test fails in TearDown
        // rather than stopping on a dialog.
        SetExceptionHandler([this](const QString &message, const QString &) { errors << message; });
        // Departments 1 to 4, each with SlfId equal to its Id and PrtId 0; Dept(n) mirrors these
        // rows.
        for (int id = 1; id <= 4; ++id)
            db->ExecSql(
                u"insert into department(Id, Code, Name, SlfId, PrtId) values (:Id, :Code, :Name, :Id, 0)"_s,
                { Param(u"Id"_s, id), Param(u"Code"_s, u"0%1"_s.arg(id)), Param(u"Name"_s, u"部门%1"_s.arg(id)) });
        // Items 1 and 2 start in the department with their own number, at 厂房n with 操作员n, so item 1
        // is in 部门1 until a transfer of it is approved.
        for (int id = 1; id <= 2; ++id)
            db->ExecSql(u"insert into equipments(Id, Code, EqiName, PartNo, UseDeptId, Fixplace, Functionary) "
                        u"values (:Id, :Code, :EqiName, 'C6140', :Dept, :Fixplace, :Functionary)"_s,
                        { Param(u"Id"_s, id), Param(u"Code"_s, u"JX-00%1"_s.arg(id)),
                          Param(u"EqiName"_s, u"车床%1"_s.arg(id)), Param(u"Dept"_s, id),
                          Param(u"Fixplace"_s, u"厂房%1"_s.arg(id)), Param(u"Functionary"_s, u"操作员%1"_s.arg(id)) });
        // A second operator whose rights text lists 203, 204 and 206; OnlyTheApproverRevokes logs
        // in as wang to act as someone other than the approver.
        AddOperatorRow(u"wang"_s, u"pw"_s, u",203,,204,,206,"_s, u"王工"_s);
        // sa logs in last, after the operator rows exist; the code right is built from that login.
        LogIn(u"sa"_s);
    }
    void TearDown() override
    {
        // Editors and lists are gathered first and held by QPointer, so a window destroyed while
        // an earlier one is deleted becomes null, and deleting null does nothing.
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TChangeEditFrm *>(w) || qobject_cast<TChangeListFrm *>(w))
                windows << w;
        for (const QPointer<QWidget> &w : std::as_const(windows))
            delete w.data();
        // form stays null in tests that never open the main window, and deleting a null QPointer's
        // target is a no-op.
        delete form;
        // The errors are checked only after the windows are gone, so errors raised while they
        // close still fail the test.
        EXPECT_TRUE(errors.isEmpty()) << Shown(errors);
        SetExceptionHandler({});
        if (CurrentCodeRight)
            *CurrentCodeRight = savedRight ? *savedRight : UnrestrictedCodeRight();
        ShellTest::TearDown();
    }

    // The code right is rebuilt from the operator just loaded, so it must follow LoadOperator;
    // switching users without it would keep the previous user's rights.
    void LogIn(const QString &loginId)
    {
        CurrentOperator->LoadOperator(loginId);
        SetupCurrentCodeRight(*CurrentOperator);
    }
    // A failed load is recorded as a nonfatal failure and still returns a default TAssetData, so
    // the test goes on and reports the key.
    TAssetData Asset(int id)
    {
        TAssetData d;
        EXPECT_TRUE(TAssetSet::LoadData(id, d)) << id;
        return d;
    }
    // This is returned as a QVariant so callers can test for null as well as read the number.
    QVariant ItemDept(int id) { return Scalar(u"select UseDeptId from equipments where Id=%1"_s.arg(id)); }
    int Count(const QString &sql) { return Scalar(sql).toInt(); }

    // A new transfer of the item to department 3, typed but not saved.
    TMoveEditFrm *NewTransfer(int item)
    {
        // The cast relies on a Move change producing a TMoveEditFrm. Filling the target
        // department, place and receiver leaves the editor in mdEditing with nothing stored.
        auto *e = static_cast<TMoveEditFrm *>(NewChange(TChangeKind::Move, Asset(item)));
        e->edtUseDept2->SetDept(Dept(3));
        e->edtFixplace2->setText(u"新厂房"_s);
        e->edtFunctionary2->setText(u"接收人"_s);
        return e;
    }
    // A saved pending transfer of the item to department 3; answers its key.
    int SavedTransfer(int item)
    {
        // Each call adds a pending row to moves; on an empty table the first key is 1, as
        // TheEditorRunsThroughItsModes checks. The editor is deleted before the key is returned.
        TMoveEditFrm *e = NewTransfer(item);
        EXPECT_TRUE(e->OkAction());
        const int id = e->Shown().Id;
        delete e;
        return id;
    }

    // A snapshot of the editor's buttons, plus the check button's caption, which changes when a
    // transfer is approved. The defaulted == lets one EXPECT_EQ compare the whole state.
    struct Buttons
    {
        bool New, Delete, Ok, Check, Fields;
        QString CheckText;
        bool operator==(const Buttons &) const = default;
    };
    // The order of the fields is New, Delete, Ok, Check, then whether the target place box is
    // enabled, then the caption; the brace lists in the tests follow this order.
    static Buttons State(const TMoveEditFrm *e)
    {
        return { e->actNew1->isEnabled(),   e->actDelete1->isEnabled(),   e->btnOk1->isEnabled(),
                 e->btnCheck1->isEnabled(), e->edtFixplace2->isEnabled(), e->btnCheck1->text() };
    }

    // Only the main-window tests create it; the QPointer stays safe if that window deletes itself.
    QPointer<TmaintyFrm> form;
    // This is empty when no code right existed at SetUp, so TearDown can tell that case apart from
    // a saved one.
    std::optional<TCodeRightData> savedRight;
    QStringList errors;
};

TEST_P(MoveWindows, TheEditorRunsThroughItsModes)
{
    TMoveEditFrm *e = NewTransfer(1);
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdEditing);
    EXPECT_EQ(e->txtAssetCode1->text(), u"JX-001"_s);
    EXPECT_EQ(e->edtUseDept1->text(), u"部门1"_s);
    EXPECT_EQ(e->edtFixplace1->text(), u"厂房1"_s);
    EXPECT_EQ(e->txtBillman1->text(), CurrentOperator->Name);
    // An unsaved new transfer offers only OK and the typed fields; New, Delete and Check stay off
    // until a row exists.
    EXPECT_EQ(State(e), (Buttons { false, false, true, false, true, u"审核"_s }));
    // the stamps are shown, never typed
    for (TzqEdit *box : { e->txtBillman1, e->txtBillTime1, e->txtCheckman1, e->txtCheckTime1, e->txtAssetCode1 })
        EXPECT_TRUE(box->isReadOnly()) << box->objectName().toStdString();

    // On an empty moves table the first save gets key 1. Saving records only the request; the item
    // stays in department 1 until approval.
    ASSERT_TRUE(e->OkAction());
    const int id = e->Shown().Id;
    EXPECT_EQ(id, 1);
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdSaved);
    // Once saved, OK is off until something watched changes, while New, Delete and Check are on.
    EXPECT_EQ(State(e), (Buttons { true, true, false, true, true, u"审核"_s }));
    EXPECT_EQ(Scalar(u"select UseDeptId2 from moves where Id=1"_s).toInt(), 3);
    EXPECT_EQ(ItemDept(1).toInt(), 1) << "saving leaves the item where it is";

    // the person who handles it is not watched; the place is
    e->edtHandman1->setEditText(u"经办"_s);
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdSaved);
    e->edtFixplace2->setText(u"另一厂房"_s);
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdEditing);
    // The second save updates the same row, so the count stays 1.
    ASSERT_TRUE(e->OkAction());
    EXPECT_EQ(Scalar(u"select Fixplace2 from moves where Id=1"_s).toString(), u"另一厂房"_s);
    EXPECT_EQ(Count(u"select count(*) from moves"_s), 1);

    // Approval writes the target department and place into the equipments row, freezes the fields
    // and turns the check button into the revoke button.
    ASSERT_TRUE(e->CheckAction());
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdApproved);
    EXPECT_EQ(State(e), (Buttons { true, false, false, true, false, u"反审核"_s }));
    EXPECT_EQ(e->txtCheckman1->text(), CurrentOperator->Name);
    EXPECT_FALSE(e->txtCheckTime1->text().isEmpty());
    EXPECT_EQ(ItemDept(1).toInt(), 3);
    EXPECT_EQ(Scalar(u"select Fixplace from equipments where Id=1"_s).toString(), u"另一厂房"_s);

    // CheckAction on an approved transfer revokes it: the item goes back to department 1 and
    // CheckTime is cleared.
    ASSERT_TRUE(e->CheckAction());
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdSaved);
    EXPECT_EQ(ItemDept(1).toInt(), 1);
    EXPECT_TRUE(Scalar(u"select CheckTime from moves where Id=1"_s).isNull());

    // The delete confirmation takes the queued OK. After the delete, the editor is blank and only
    // New stays on.
    prompter->QueueOk(true);
    ASSERT_TRUE(e->DeleteAction());
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdBlank);
    EXPECT_EQ(State(e), (Buttons { true, false, false, false, false, u"审核"_s }));
    EXPECT_EQ(Count(u"select count(*) from moves"_s), 0);
    EXPECT_TRUE(e->txtAssetCode1->text().isEmpty());
    delete e;
}

TEST_P(MoveWindows, ATransferWithoutATargetDepartmentIsRefused)
{
    // No target department is set: OK is refused with a message, nothing is stored and the editor
    // stays in editing.
    auto *e = static_cast<TMoveEditFrm *>(NewChange(TChangeKind::Move, Asset(1)));
    EXPECT_FALSE(e->OkAction());
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdEditing);
    EXPECT_EQ(Count(u"select count(*) from moves"_s), 0);
    EXPECT_FALSE(prompter->Texts().isEmpty());
    delete e;
}

TEST_P(MoveWindows, AnApprovalAgainstAnItemMovedMeanwhileChangesNothing)
{
    // Both pending transfers move item 1 from department 1 to department 3. Approving the first
    // one moves the item, so the second no longer matches the ledger.
    const int first = SavedTransfer(1);
    const int second = SavedTransfer(1);
    ASSERT_TRUE(OpenChange(TChangeKind::Move, first)->CheckAction());
    TChangeEditFrm *e = OpenChange(TChangeKind::Move, second);
    // The prompter is cleared so that only the refusal of the second approval is compared.
    prompter->ClearEntries();
    EXPECT_FALSE(e->CheckAction());
    EXPECT_EQ(prompter->Texts(), QStringList { OutOfStep });
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdSaved);
    EXPECT_TRUE(Scalar(u"select CheckTime from moves where Id=%1"_s.arg(second)).isNull());
    // The item stays where the first approval put it; the refused approval sets no CheckTime.
    EXPECT_EQ(ItemDept(1).toInt(), 3);
}

TEST_P(MoveWindows, OnlyTheApproverRevokes)
{
    // Approved by sa; wang is then logged in and opens a second editor on the same row.
    const int id = SavedTransfer(2);
    ASSERT_TRUE(OpenChange(TChangeKind::Move, id)->CheckAction());
    LogIn(u"wang"_s);
    TChangeEditFrm *e = OpenChange(TChangeKind::Move, id);
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdApproved);
    prompter->ClearEntries();
    // A revoke by anyone but the approver is refused with a message; the mode stays approved and
    // the item stays in department 3.
    EXPECT_FALSE(e->CheckAction());
    EXPECT_EQ(prompter->Texts(), QStringList { u"\r\n您不是审核人不能进行反审核\t"_s });
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdApproved);
    EXPECT_EQ(ItemDept(2).toInt(), 3);
}

// An approved transfer is frozen: its boxes, 确定 and 删除 stay disabled,
// typing into a box starts no edit, and the window says why. Revoked, it is
// a pending transfer again.
TEST_P(MoveWindows, AnApprovedTransferIsShownFrozenAndSaysWhy)
{
    const int id = SavedTransfer(1);
    auto *e = static_cast<TMoveEditFrm *>(OpenChange(TChangeKind::Move, id));
    // The explanatory label is hidden while the transfer is pending.
    EXPECT_FALSE(e->lblApproved1->isVisibleTo(e));
    ASSERT_TRUE(e->CheckAction());
    ASSERT_EQ(e->Mode(), TChangeEditFrm::mdApproved);
    // The checks are kept in a lambda so they run on both this editor and a fresh one opened on
    // the same row.
    const auto frozen = [](TMoveEditFrm *f) {
        EXPECT_TRUE(f->lblApproved1->isVisibleTo(f));
        EXPECT_EQ(f->lblApproved1->text(), u"该记录已审核,不能修改,请先反审核"_s);
        EXPECT_FALSE(f->btnOk1->isEnabled());
        EXPECT_FALSE(f->actDelete1->isEnabled());
        for (QWidget *box : std::initializer_list<QWidget *> {
                 f->edtMoveDate1, f->edtUseDept1, f->edtFixplace1, f->edtFunctionary1, f->edtUseDept2, f->btnUseDept2,
                 f->edtFixplace2, f->edtFunctionary2, f->edtHandman1, f->edtMoveReason1, f->edtNotes1 })
            EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    };
    frozen(e);
    // Typing into a disabled box starts no edit; OK is still refused, and the stored place stays
    // the one NewTransfer typed.
    e->edtFixplace2->setText(u"改过的厂房"_s);
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdApproved);
    EXPECT_FALSE(e->OkAction());
    EXPECT_EQ(Scalar(u"select Fixplace2 from moves where Id=%1"_s.arg(id)).toString(), u"新厂房"_s);
    // as any editor opened on it shows it
    frozen(static_cast<TMoveEditFrm *>(OpenChange(TChangeKind::Move, id)));

    // After a revoke, the label hides again and the boxes can be edited.
    ASSERT_TRUE(e->CheckAction());
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdSaved);
    EXPECT_FALSE(e->lblApproved1->isVisibleTo(e));
    EXPECT_TRUE(e->edtFixplace2->isEnabled());
    // the operator after the transfer fits the item's column it goes to
    EXPECT_EQ(e->edtFunctionary2->maxLength(), 20);
}

// Changed at another workstation after the editor showed it: 确定 saves
// nothing, says who changed the row and when, and asks whether to read it
// again. 否 keeps what was typed; 是 shows the row as stored, which then
// saves.
TEST_P(MoveWindows, AStaleSaveSaysWhoChangedTheRowAndOffersToReadItAgain)
{
    const int id = SavedTransfer(1);
    auto *e = static_cast<TMoveEditFrm *>(OpenChange(TChangeKind::Move, id));
    e->edtFixplace2->setText(u"我的厂房"_s);
    ASSERT_EQ(e->Mode(), TChangeEditFrm::mdEditing);
    {
        // A second connection stands in for another workstation. GDatabase and the writer name are
        // swapped for the save and put back afterwards, so later statements run as before.
        TDatabase other;
        ASSERT_TRUE(other.Connect(test->ConnectionString()));
        TDatabase *here = GDatabase;
        const QString writer = RowVersion::Writer();
        GDatabase = &other;
        RowVersion::SetWriter(u"王工"_s);
        TMoveData theirs;
        EXPECT_TRUE(TMoveSet::LoadData(id, theirs));
        theirs.Fixplace2 = u"别处的厂房"_s;
        EXPECT_TRUE(TMoveSet::SaveData(theirs));
        RowVersion::SetWriter(writer);
        GDatabase = here;
    }
    // The expected text is computed from the stored row, and it must name the other writer.
    const QString words = RowVersion::StaleText(db, u"moves"_s, u"Id"_s, id);
    EXPECT_TRUE(words.contains(u"王工"_s)) << words.toStdString();
    const QString stored = u"select Fixplace2 from moves where Id=%1"_s.arg(id);

    prompter->ClearEntries();
    // The answer No keeps the typed place and the editing mode, and the stored row is left
    // unchanged.
    prompter->QueueYes(false);
    EXPECT_FALSE(e->OkAction());
    EXPECT_EQ(prompter->Texts(), QStringList { words + u"\r\n\r\n是否重新读取该记录?"_s });
    EXPECT_EQ(prompter->Entries().front().kind, ScriptedPrompter::Kind::YesNo);
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdEditing);
    EXPECT_EQ(e->edtFixplace2->text(), u"我的厂房"_s);
    EXPECT_EQ(Scalar(stored).toString(), u"别处的厂房"_s);

    // The answer Yes rereads the row. OkAction still returns false, but the editor is now in
    // mdSaved and shows the stored place.
    prompter->QueueYes(true);
    EXPECT_FALSE(e->OkAction());
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdSaved);
    EXPECT_EQ(e->edtFixplace2->text(), u"别处的厂房"_s);
    EXPECT_EQ(Scalar(stored).toString(), u"别处的厂房"_s);

    // After the reread the editor holds the current row version, so this save goes through.
    e->edtFixplace2->setText(u"我的厂房"_s);
    ASSERT_TRUE(e->OkAction());
    EXPECT_EQ(Scalar(stored).toString(), u"我的厂房"_s);
}

// The close question while a request is being edited: what each answer does
// to the window and to the database.
TEST_P(MoveWindows, TheCloseQuestionSavesOnlyWhenAskedAndKeepsAFailedSave)
{
    // Each case pairs the answer to the close question with whether the window closes and how many
    // rows end up in moves.
    struct Case
    {
        const char *Name;
        Prompter::Answer Answer;
        bool WithTarget; // false: the save is refused
        bool Closed;
        int Saved;
    };
    const Case cases[] = {
        { "yes saves and closes", Prompter::Answer::Yes, true, true, 1 },
        { "yes with a failing save stays", Prompter::Answer::Yes, false, false, 0 },
        { "no closes without saving", Prompter::Answer::No, true, true, 0 },
        { "cancel stays", Prompter::Answer::Cancel, true, false, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The table is emptied for each case, so Saved counts only this case's row.
        db->ExecSql(u"delete from moves"_s);
        TMoveEditFrm *e
            = c.WithTarget ? NewTransfer(1) : static_cast<TMoveEditFrm *>(NewChange(TChangeKind::Move, Asset(1)));
        e->edtFixplace2->setText(u"新厂房"_s);
        // The guard becomes null once the window is destroyed, which is how Closed is read.
        QPointer<TMoveEditFrm> guard(e);
        prompter->ClearEntries();
        prompter->QueueAnswer(c.Answer);
        e->actExit1->trigger();
        // Deferred deletions are flushed so that a window closed with deleteLater is really gone
        // before the guard is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(prompter->Texts().value(0), SaveQuestion);
        EXPECT_EQ(guard.isNull(), c.Closed);
        EXPECT_EQ(Count(u"select count(*) from moves"_s), c.Saved);
        // A window that stays open keeps what was typed and is still in editing mode.
        if (guard) {
            EXPECT_EQ(guard->edtFixplace2->text(), u"新厂房"_s) << "the edits stay";
            EXPECT_EQ(guard->Mode(), TChangeEditFrm::mdEditing);
            delete guard.data();
        }
    }
    // nothing edited: no question
    const int id = SavedTransfer(1);
    QPointer<TChangeEditFrm> e = OpenChange(TChangeKind::Move, id);
    prompter->ClearEntries();
    e->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(prompter->Texts().isEmpty());
    EXPECT_TRUE(e.isNull());
}

TEST_P(MoveWindows, SteppingFollowsTheListOrTheTable)
{
    // The keys come out in order, a < b < c; item 2's transfer sits between the two transfers of
    // item 1.
    const int a = SavedTransfer(1), b = SavedTransfer(2), c = SavedTransfer(1);
    // without a list: through the table by key
    TChangeEditFrm *e = OpenChange(TChangeKind::Move, b);
    e->NextAction();
    EXPECT_EQ(static_cast<TMoveEditFrm *>(e)->Shown().Id, c);
    e->NextAction();
    EXPECT_EQ(static_cast<TMoveEditFrm *>(e)->Shown().Id, c) << "the last stays";
    e->PriorAction();
    e->PriorAction();
    EXPECT_EQ(static_cast<TMoveEditFrm *>(e)->Shown().Id, a);
    // with a list: its rows, whatever the keys
    TChangeListFrm *list = ShowChangeList(TChangeKind::Move);
    // With a list, OpenAction opens the row under the list's cursor. The new visible editor is
    // then found among the top-level widgets, skipping e.
    list->Set()->DataSet()->First();
    list->OpenAction();
    TMoveEditFrm *fromList = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<TMoveEditFrm *>(w); m && m != e && m->isVisible())
            fromList = m;
    ASSERT_NE(fromList, nullptr);
    const int firstRow = list->Set()->IdFld->AsInteger();
    EXPECT_EQ(fromList->Shown().Id, firstRow);
    // After NextAction, the list's cursor is moved to record 2 so that its Id can be read and
    // compared with what the editor shows.
    fromList->NextAction();
    list->Set()->DataSet()->SetRecNo(2);
    EXPECT_EQ(fromList->Shown().Id, list->Set()->IdFld->AsInteger());
}

TEST_P(MoveWindows, TheListShowsPendingTransfersCountsAndFollowsEveryChange)
{
    // Two pending transfers of item 1 and one of item 2, which is then approved: two are pending
    // and three fall in this month.
    SavedTransfer(1);
    SavedTransfer(1);
    const int approved = SavedTransfer(2);
    ASSERT_TRUE(OpenChange(TChangeKind::Move, approved)->CheckAction());
    auto *list = static_cast<TMoveListFrm *>(ShowChangeList(TChangeKind::Move));
    EXPECT_EQ(list->windowTitle(), u"设备调拨"_s);
    // Asking again returns the window already open, not a second list.
    EXPECT_EQ(ShowChangeList(TChangeKind::Move), list) << "one list of a kind";
    EXPECT_EQ(list->Set()->RecordCount(), 2) << "pending ones first";
    EXPECT_EQ(list->QuickLabelText(u"lblUnchecks1"_s), u"待审核(2)"_s);
    EXPECT_EQ(list->QuickLabelText(u"lblThisMonth1"_s), u"本月(3)"_s);
    list->ClickQuickLabel(u"lblThisMonth1"_s);
    EXPECT_EQ(list->Set()->RecordCount(), 3);

    // an approval elsewhere: the list and its labels follow at once
    list->ClickQuickLabel(u"lblUnchecks1"_s);
    const int pending = list->Set()->IdFld->AsInteger();
    ASSERT_TRUE(OpenChange(TChangeKind::Move, pending)->CheckAction());
    EXPECT_EQ(list->Set()->RecordCount(), 1);
    EXPECT_EQ(list->QuickLabelText(u"lblUnchecks1"_s), u"待审核(1)"_s);
    // a new request appears as soon as it is saved
    SavedTransfer(2);
    EXPECT_EQ(list->Set()->RecordCount(), 2);
}

TEST_P(MoveWindows, FilterBoxesNarrowTheListLiterallyAndResetEmptiesThem)
{
    // The two pending transfers are of items JX-001 (from department 1) and JX-002 (from
    // department 2), and both go to department 3.
    SavedTransfer(1);
    SavedTransfer(2);
    auto *list = static_cast<TMoveListFrm *>(ShowChangeList(TChangeKind::Move));
    struct Case
    {
        const char *Name;
        std::function<void()> Type;
        int Rows;
    };
    // Each case starts from ResetAction, so one filter applies at a time. "%" and "'" are matched
    // as plain characters, and no code contains "JX%1" or "JX'-".
    const Case cases[] = {
        { "code contains", [&] { list->edtAssetCode1->setText(u"002"_s); }, 1 },
        { "a wildcard is a character", [&] { list->edtAssetCode1->setText(u"JX%1"_s); }, 0 },
        { "a quote is a character", [&] { list->edtAssetCode1->setText(u"JX'-"_s); }, 0 },
        { "from department", [&] { list->edtUseDept11->SetDept(Dept(2)); }, 1 },
        { "to department", [&] { list->edtUseDept21->SetDept(Dept(3)); }, 2 },
        { "dates after", [&] { list->edtMoveDate1->SetAsDate(QDate::currentDate().addDays(1)); }, 0 },
        { "dates up to today", [&] { list->edtMoveDate2->SetAsDate(QDate::currentDate()); }, 2 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        list->ResetAction();
        c.Type();
        list->FindAction();
        EXPECT_EQ(list->Set()->RecordCount(), c.Rows);
    }
    // After a reset the boxes are empty and the department's Tag is 0, and FindAction lists every
    // transfer, not just the pending ones.
    list->ResetAction();
    EXPECT_TRUE(list->edtAssetCode1->text().isEmpty());
    EXPECT_EQ(list->edtUseDept11->Tag(), 0);
    EXPECT_TRUE(list->edtMoveDate2->AsDate().isNull());
    list->FindAction();
    EXPECT_EQ(list->Set()->RecordCount(), 2) << "approved ones too once the filter is empty";
    EXPECT_TRUE(list->actPrint1->isEnabled());
}

// The main window: the details pane's buttons, double click and menu, the
// list commands, and what an approval changes in the ledger and the pending
// approvals.
TEST_P(MoveWindows, TheMainWindowOpensRequestsAndShowsWhatTheyChanged)
{
    form = new TmaintyFrm();
    form->AfterLogin();
    // The second tab and its first tree node make the grid load the ledger; item 1 is then located
    // so the details pane shows its transfers.
    form->TabControl1->setCurrentIndex(1);
    form->TreeView2->setCurrentItem(form->TreeView2->topLevelItem(0));
    ASSERT_TRUE(form->Grid->EquipmentSet()->DataSet()->Locate(u"Id"_s, 1));
    form->ShowEquipmentDetails(true);
    form->TabControl2->setCurrentIndex(0);
    TQuerySet *details = form->DetailSet(0);
    TGridcx *grid = form->DetailGrid(0);
    // The popup must start with the add entry, then the open entry, then a separator.
    const QList<QAction *> menu = grid->PopupMenuZq->actions();
    ASSERT_GE(menu.size(), 3);
    EXPECT_EQ(menu[0]->text(), u"添加"_s);
    EXPECT_EQ(menu[1]->text(), u"打开"_s);
    EXPECT_TRUE(menu[2]->isSeparator());

    // 添加: a new transfer of the item in focus
    menu[0]->trigger();
    TMoveEditFrm *e = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<TMoveEditFrm *>(w))
            e = m;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->txtAssetCode1->text(), u"JX-001"_s);
    e->edtUseDept2->SetDept(Dept(3));
    ASSERT_TRUE(e->OkAction());
    // The details grid picks up the saved row with no refresh called here.
    EXPECT_EQ(details->RecordCount(), 1) << "the details follow the save";

    // the pending approvals, once shown, follow every change
    form->TabControl1->setCurrentIndex(2);
    ASSERT_EQ(form->TreeView3->topLevelItemCount(), 1);
    EXPECT_EQ(form->TreeView3->topLevelItem(0)->text(0), u"设备调拨等待审核(1)"_s);
    ASSERT_TRUE(e->CheckAction());
    EXPECT_EQ(form->TreeView3->topLevelItemCount(), 0);
    // the ledger row shows the item's new department
    TAssetSet *set = form->Grid->EquipmentSet();
    ASSERT_TRUE(set->DataSet()->Locate(u"Id"_s, 1));
    EXPECT_EQ(set->AsData().UseDeptName, u"部门3"_s);
    delete e;

    // a double click opens the request in focus
    form->ShowEquipmentDetails(true);
    form->TabControl2->setCurrentIndex(0);
    ASSERT_EQ(details->RecordCount(), 1);
    emit grid->dblClicked();
    TMoveEditFrm *opened = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<TMoveEditFrm *>(w))
            opened = m;
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->Mode(), TChangeEditFrm::mdApproved);

    // the lists: the three of the reports and then the rentals
    QStringList lists;
    for (QAction *a : form->ViewMenu->actions())
        if (a->text().endsWith(u"台账"_s))
            lists << a->text();
    EXPECT_EQ(lists.mid(0, 4),
              (QStringList { u"设备调拨台账"_s, u"设备状态变更台账"_s, u"设备报废台账"_s, u"设备租赁台账"_s }));
    form->MoveListAction1->trigger();
    ASSERT_NE(OpenChangeList(TChangeKind::Move), nullptr);
    EXPECT_TRUE(OpenChangeList(TChangeKind::Move)->isVisible());
}

TEST_P(MoveWindows, ClosingTheMainWindowAsksEveryEditorFirst)
{
    form = new TmaintyFrm();
    form->show();
    TMoveEditFrm *e = NewTransfer(1);
    // The editor's parent is the main window, so closing the main window reaches the editor's
    // close question.
    ASSERT_EQ(e->parent(), form.data());
    // Cancel keeps both windows open; Yes then saves the transfer and lets the main window close.
    prompter->QueueAnswer(Prompter::Answer::Cancel);
    EXPECT_FALSE(form->close());
    EXPECT_EQ(prompter->Texts(), QStringList { SaveQuestion });
    EXPECT_TRUE(e->isVisible());
    prompter->QueueAnswer(Prompter::Answer::Yes);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(Count(u"select count(*) from moves"_s), 1);
}

TEST_P(MoveWindows, TheEditorNeedsItsRight)
{
    // The editor factory and right number 203 are passed to ExpectRightRefused.
    ExpectRightRefused([] { MakeChangeEditor(TChangeKind::Move); }, 203);
}

// A TEST_P suite runs only once it is instantiated.
ZQ_INSTANTIATE_ENGINES(MoveWindows);
