/*
 * Drives the repair-order windows through their workflows: the editor's modes from new through
 * saved, approved and blank, revoking an approval, read-only orders from other sources, the close
 * question, stepping through records, the list window, the open dialog, the main window's repair
 * tab and raising an order from an accident. The RepairWindows fixture seeds two departments and
 * two items, an accident and a repair application, then logs in "sa". It collects every exception
 * message so that TearDown can fail a test that otherwise passed. Helpers build unsaved or saved
 * orders, find the last visible editor and snapshot the editor's buttons and boxes as one
 * comparable Buttons value. Modal dialogs and prompts are answered through the modal hook and the
 * prompter queue.
 */
#include "ShellTestSupport.h"
#include "app/MainFrm.h"
#include "changes/ui/ChangeEditFrm.h"
#include "forms/Command.h"
#include "grids/Gridcx.h"
#include "grids/ZqComboBox.h"
#include "grids/ZqDateTimePicker.h"
#include "grids/ZqEdit.h"
#include "grids/ZqMemo.h"
#include "grids/ZqPopupMenu.h"
#include "ledger/AssetSet.h"
#include "ledger/ui/AssetPickFrm.h"
#include "ledger/ui/EquipmentGrid.h"
#include "maintenance/RepairSet.h"
#include "maintenance/ui/AccidentFrms.h"
#include "maintenance/ui/RepairEditFrm.h"
#include "maintenance/ui/RepairListFrm.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The exact text the prompter records when an editor with unsaved changes is closed; it is
// compared verbatim, so the CR/LF prefix and trailing tab must match.
const QString SaveQuestion = u"\r\n数据已经修改,是否需要保存?\t"_s;

} // namespace

// Two items in departments 1 and 2; an accident of item 2; "sa" logged in,
// and "wang" (王工) who may open, write and approve repair orders.
class RepairWindows : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // TearDown expects this list to be empty, so any error reported by a window fails the test
        // even when all of the test's own checks pass.
        SetExceptionHandler([this](const QString &message, const QString &) { errors << message; });
        // For ids 1 and 2, each item's UseDeptId equals its department id, so item 1 is in
        // department 1 and item 2 in department 2. The codes come out as JX-001 and JX-002, which
        // the tests read back from txtAssetCode1.
        for (int id = 1; id <= 2; ++id) {
            db->ExecSql(
                u"insert into department(Id, Code, Name, SlfId, PrtId) values (:Id, :Code, :Name, :Id, 0)"_s,
                { Param(u"Id"_s, id), Param(u"Code"_s, u"0%1"_s.arg(id)), Param(u"Name"_s, u"部门%1"_s.arg(id)) });
            db->ExecSql(u"insert into equipments(Id, Code, EqiName, PartNo, UseDeptId) "
                        u"values (:Id, :Code, :EqiName, 'C6140', :Id)"_s,
                        { Param(u"Id"_s, id), Param(u"Code"_s, u"JX-00%1"_s.arg(id)),
                          Param(u"EqiName"_s, u"车床%1"_s.arg(id)) });
        }
        // Both the accident and the repair application point at item 2, so orders raised from them
        // show JX-002. Their codes SGBG-1 and LX-1 are what the editor shows as source codes.
        db->ExecSql(u"insert into accidents(Id, Code, AssetId) values (1, 'SGBG-1', 2)"_s);
        db->ExecSql(u"insert into repairapps(Id, Code, AssetId) values (1, 'LX-1', 2)"_s);
        AddOperatorRow(u"wang"_s, u"pw"_s, u",132,,103,,141,"_s, u"王工"_s);
        // sa logs in after wang's row is added, so sa is the operator who saves and approves
        // unless a test switches with LogIn.
        LogIn(u"sa"_s);
    }
    void TearDown() override
    {
        // Windows are gathered first and deleted afterwards, so topLevelWidgets is not changed
        // while it is being iterated. A window already destroyed along with an earlier one reads
        // as null through its QPointer, and deleting null does nothing.
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TRepairEditFrm *>(w) || qobject_cast<TRepairListFrm *>(w))
                windows << w;
        for (const QPointer<QWidget> &w : std::as_const(windows))
            delete w.data();
        EXPECT_TRUE(errors.isEmpty()) << Shown(errors);
        // The handler captures this, so it is cleared before the fixture goes away and later code
        // cannot append to a destroyed list.
        SetExceptionHandler({});
        ShellTest::TearDown();
    }

    void LogIn(const QString &loginId)
    {
        // Rights are set up from the operator that was just loaded, so the load has to come first.
        CurrentOperator->LoadOperator(loginId);
        SetupCurrentCodeRight(*CurrentOperator);
    }
    TAssetData Asset(int id)
    {
        TAssetData d;
        // A failed load is recorded as a failure that names the id, but a default-constructed
        // TAssetData is still returned.
        EXPECT_TRUE(TAssetSet::LoadData(id, d)) << id;
        return d;
    }
    // A NULL or non-numeric result converts to 0.
    int Count(const QString &sql) { return Scalar(sql).toInt(); }

    // A new order of the item with its fault typed, not saved.
    TRepairEditFrm *NewOrder(int item)
    {
        // The editor comes up in editing mode; the first test checks this right after calling this
        // helper.
        TRepairEditFrm *e = NewRepair(Asset(item));
        e->edtTrouble1->setPlainText(u"主轴异响"_s);
        return e;
    }
    // A saved order of the item; answers its key.
    int SavedOrder(int item)
    {
        TRepairEditFrm *e = NewOrder(item);
        EXPECT_TRUE(e->OkAction());
        // The key is read before the editor is deleted, because it is read from the editor's shown
        // record.
        const int id = e->Shown().Id;
        delete e;
        return id;
    }
    // The editor the list (or another window) opened last.
    static TRepairEditFrm *LastEditor()
    {
        // found is overwritten on each match, so the result is the last visible editor in
        // topLevelWidgets order. Hidden editors are skipped, and the result is null when no editor
        // is visible.
        TRepairEditFrm *found = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *e = qobject_cast<TRepairEditFrm *>(w); e && e->isVisible())
                found = e;
        return found;
    }
    // These are the thirteen boxes of an order that the user can edit; State reports Fields only
    // when every one of them is enabled.
    static QList<QWidget *> OrderBoxes(const TRepairEditFrm *e)
    {
        return { e->edtRepairDate1,    e->edtTrouble1,    e->edtHandman1,  e->edtRepairFactory1, e->edtRepairmans1,
                 e->edtRepairDetails1, e->edtRepairCost1, e->edtPartcost1, e->edtRepairHours1,   e->edtFinishDate1,
                 e->edtAcpman1,        e->edtAcpDate1,    e->edtRemark1 };
    }

    // The defaulted == lets one EXPECT_EQ compare the whole state. The field order New, Delete,
    // Ok, Check, Fields, CheckText is the order of the brace lists in the tests.
    struct Buttons
    {
        bool New, Delete, Ok, Check, Fields;
        QString CheckText;
        bool operator==(const Buttons &) const = default;
    };
    static Buttons State(const TRepairEditFrm *e)
    {
        bool fields = true;
        // A single disabled box makes Fields false.
        for (const QWidget *w : OrderBoxes(e))
            fields = fields && w->isEnabled();
        return { e->actNew1->isEnabled(),
                 e->actDelete1->isEnabled(),
                 e->btnOk1->isEnabled(),
                 e->btnCheck1->isEnabled(),
                 fields,
                 e->btnCheck1->text() };
    }

    QStringList errors;
};

TEST_P(RepairWindows, TheEditorRunsThroughItsModes)
{
    TRepairEditFrm *e = NewOrder(1);
    EXPECT_EQ(e->windowTitle(), u"维修工单"_s);
    EXPECT_EQ(e->objectName(), u"RepairEditFrm"_s);
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdEditing);
    EXPECT_EQ(e->txtAssetCode1->text(), u"JX-001"_s);
    EXPECT_EQ(e->txtSourceName1->text(), u"其他维修"_s);
    EXPECT_TRUE(e->txtCode1->text().isEmpty()) << "numbered at the first save";
    EXPECT_EQ(e->edtRepairDate1->AsDate().toDate(), QDate::currentDate());
    EXPECT_TRUE(e->edtFinishDate1->AsDate().isNull()) << "unfinished";
    EXPECT_EQ(e->txtBillman1->text(), CurrentOperator->Name);
    EXPECT_FALSE(e->txtBillTime1->text().isEmpty());
    // A new, unsaved order has only Ok enabled and its boxes open; New, Delete and Check stay off
    // until the first save.
    EXPECT_EQ(State(e), (Buttons { false, false, true, false, true, u"审核"_s }));
    for (TzqEdit *box : { e->txtSourceName1, e->txtSourceCode1, e->txtCode1, e->txtBillman1, e->txtCheckman1 })
        EXPECT_TRUE(box->isReadOnly()) << box->objectName().toStdString();
    EXPECT_FALSE(e->actPrint1->isEnabled());

    e->edtHandman1->setEditText(u"张三"_s);
    e->edtRepairFactory1->setEditText(u"联合机电"_s);
    e->edtRepairCost1->setText(u"120.5"_s);
    e->edtRepairHours1->setText(u"3"_s);
    ASSERT_TRUE(e->OkAction());
    const int id = e->Shown().Id;
    // The id is 1 because the fixture leaves the repairs table empty.
    EXPECT_EQ(id, 1);
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdSaved);
    EXPECT_EQ(State(e), (Buttons { true, true, false, true, true, u"审核"_s }));
    // The number assigned at the first save is WX followed by exactly fourteen digits.
    EXPECT_TRUE(QRegularExpression(u"^WX\\d{14}$"_s).match(e->txtCode1->text()).hasMatch())
        << e->txtCode1->text().toStdString();
    EXPECT_EQ(Scalar(u"select Code from repairs where Id=1"_s).toString(), e->txtCode1->text());
    EXPECT_EQ(Scalar(u"select EqiId from repairs where Id=1"_s).toInt(), 1);
    EXPECT_EQ(Scalar(u"select Trouble from repairs where Id=1"_s).toString(), u"主轴异响"_s);
    EXPECT_EQ(Scalar(u"select RepairFactory from repairs where Id=1"_s).toString(), u"联合机电"_s);
    EXPECT_DOUBLE_EQ(Scalar(u"select RepairCost from repairs where Id=1"_s).toDouble(), 120.5);
    // Partcost was left empty, so the column stays NULL rather than 0.
    EXPECT_TRUE(Scalar(u"select Partcost from repairs where Id=1"_s).isNull()) << "an empty box stores nothing";
    EXPECT_TRUE(Scalar(u"select FinishDate from repairs where Id=1"_s).isNull());

    // every box of the order is watched: finishing it starts editing
    e->edtFinishDate1->SetAsDate(QDate::currentDate());
    // The editor reacts to the box's changed() signal, which the test emits itself after setting
    // the date; that emission moves the saved order back to editing.
    emit e->edtFinishDate1->changed();
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdEditing);
    e->edtRepairmans1->setText(u"李四"_s);
    ASSERT_TRUE(e->OkAction());
    EXPECT_FALSE(Scalar(u"select FinishDate from repairs where Id=1"_s).isNull());
    EXPECT_EQ(Scalar(u"select Repairmans from repairs where Id=1"_s).toString(), u"李四"_s);
    // The second save updates the same row instead of inserting a new one.
    EXPECT_EQ(Count(u"select count(*) from repairs"_s), 1);

    ASSERT_TRUE(e->CheckAction());
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdApproved);
    // Once approved, Delete, Ok and every box are off. Check stays on with its text switched to
    // 反审核 so it can revoke.
    EXPECT_EQ(State(e), (Buttons { true, false, false, true, false, u"反审核"_s }));
    EXPECT_EQ(e->txtCheckman1->text(), CurrentOperator->Name);
    EXPECT_FALSE(e->txtCheckTime1->text().isEmpty());
    EXPECT_EQ(Scalar(u"select Checkman from repairs where Id=1"_s).toString(), CurrentOperator->Name);
    EXPECT_FALSE(Scalar(u"select CheckTime from repairs where Id=1"_s).isNull());

    // A second CheckAction on an approved order revokes it: the mode returns to saved, and the
    // checker and the check time are cleared on screen and in the table.
    ASSERT_TRUE(e->CheckAction());
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdSaved);
    EXPECT_TRUE(e->txtCheckman1->text().isEmpty());
    EXPECT_TRUE(Scalar(u"select CheckTime from repairs where Id=1"_s).isNull());

    // The queued true answers the delete confirmation, and its text becomes the prompter's first
    // entry.
    prompter->QueueOk(true);
    ASSERT_TRUE(e->DeleteAction());
    EXPECT_EQ(prompter->Texts().value(0), u"\r\n确定要删除记录吗?\t"_s);
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdBlank);
    // After a delete the editor is blank: only New is enabled, every box is off and the item is
    // cleared.
    EXPECT_EQ(State(e), (Buttons { true, false, false, false, false, u"审核"_s }));
    EXPECT_EQ(Count(u"select count(*) from repairs"_s), 0);
    EXPECT_TRUE(e->txtAssetCode1->text().isEmpty());
    delete e;
}

TEST_P(RepairWindows, OnlyTheApproverRevokes)
{
    const int id = SavedOrder(2);
    // sa saves and approves the order; this editor is left open for TearDown to delete.
    ASSERT_TRUE(OpenRepair(id)->CheckAction());
    LogIn(u"wang"_s);
    TRepairEditFrm *e = OpenRepair(id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdApproved);
    // Entries are cleared here so the comparison below sees only the refusal.
    prompter->ClearEntries();
    EXPECT_FALSE(e->CheckAction());
    EXPECT_EQ(prompter->Texts(), QStringList { u"\r\n您不是审核人不能进行反审核\t"_s });
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdApproved);
    // The refused revoke leaves the approval in the table.
    EXPECT_FALSE(Scalar(u"select CheckTime from repairs where Id=:Id"_s, { Param(u"Id"_s, id) }).isNull());
}

// An order raised from a source this program does not keep (here a repair
// application) is shown with the source's number and stays read-only; it
// can still be approved.
TEST_P(RepairWindows, AnOrderOfAnotherKindIsReadOnly)
{
    // Order 7 has AppId 1 and no EqiId; its item JX-002 is reached through repair application 1,
    // whose AssetId is 2.
    db->ExecSql(u"insert into repairs(Id, Code, AppId, Trouble) values (7, 'WX-7', 1, '旧故障')"_s);
    TRepairEditFrm *e = OpenRepair(7);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdSaved);
    EXPECT_EQ(e->txtSourceName1->text(), u"临修申请"_s);
    EXPECT_EQ(e->txtSourceCode1->text(), u"LX-1"_s);
    EXPECT_EQ(e->txtCode1->text(), u"WX-7"_s);
    EXPECT_EQ(e->txtAssetCode1->text(), u"JX-002"_s);
    EXPECT_EQ(e->edtTrouble1->toPlainText(), u"旧故障"_s);
    // The order is read-only: its boxes, Ok and Delete are off, but New and Check stay on.
    EXPECT_EQ(State(e), (Buttons { true, false, false, true, false, u"审核"_s }));
    // nothing reaches the order's boxes, not even a programmatic edit
    e->edtTrouble1->setPlainText(u"改写"_s);
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdSaved);
    // Deleting this order is refused.
    EXPECT_FALSE(e->DeleteAction());

    ASSERT_TRUE(e->CheckAction());
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdApproved);
    EXPECT_EQ(State(e), (Buttons { true, false, false, true, false, u"反审核"_s }));
    EXPECT_EQ(Scalar(u"select Checkman from repairs where Id=7"_s).toString(), CurrentOperator->Name);
    // Approving writes the checker but leaves the order's own columns as stored.
    EXPECT_EQ(Scalar(u"select Trouble from repairs where Id=7"_s).toString(), u"旧故障"_s);
    ASSERT_TRUE(e->CheckAction());
    EXPECT_EQ(State(e), (Buttons { true, false, false, true, false, u"审核"_s }));
    EXPECT_EQ(Count(u"select count(*) from repairs"_s), 1);

    // 新增 picks an item and starts an order of the item itself, editable
    modal.On([](QDialog *d, int) -> int {
        auto *picker = As<TAssetPickFrm>(d);
        EXPECT_TRUE(picker->SelectId(1));
        return PressOk(picker);
    });
    // New replaces the read-only order with a fresh one of the picked item: source 其他维修, no source
    // code, boxes open.
    e->actNew1->trigger();
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(State(e), (Buttons { false, false, true, false, true, u"审核"_s }));
    EXPECT_EQ(e->txtAssetCode1->text(), u"JX-001"_s);
    EXPECT_EQ(e->txtSourceName1->text(), u"其他维修"_s);
    EXPECT_TRUE(e->txtSourceCode1->text().isEmpty());
    ASSERT_TRUE(e->OkAction());
    EXPECT_EQ(Scalar(u"select EqiId from repairs where Id=:Id"_s, { Param(u"Id"_s, e->Shown().Id) }).toInt(), 1);
}

// The close question while an order is being edited: what each answer does
// to the window and to the database.
TEST_P(RepairWindows, TheCloseQuestionSavesOnlyWhenAskedAndKeepsAFailedSave)
{
    // Gone deletes the row behind the editor so that a Yes save fails. Closed is whether the
    // window must be destroyed. Stored is the expected Remark column, an empty string when the row
    // is gone.
    struct Case
    {
        const char *Name;
        Prompter::Answer Answer;
        bool Gone; // the order was deleted elsewhere: the save fails
        bool Closed;
        QString Stored;
    };
    const Case cases[] = {
        { "yes saves and closes", Prompter::Answer::Yes, false, true, u"改过"_s },
        { "yes with a failing save stays", Prompter::Answer::Yes, true, false, QString() },
        { "no closes without saving", Prompter::Answer::No, false, true, u"原来"_s },
        { "cancel stays", Prompter::Answer::Cancel, false, false, u"原来"_s },
    };
    // Each case starts from an empty table, saves an order with remark 原来, reopens it and changes
    // the remark to 改过, so the editor is in editing mode when it is closed.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        db->ExecSql(u"delete from repairs"_s);
        TRepairEditFrm *n = NewOrder(1);
        n->edtRemark1->setText(u"原来"_s);
        ASSERT_TRUE(n->OkAction());
        const int id = n->Shown().Id;
        delete n;
        QPointer<TRepairEditFrm> e = OpenRepair(id);
        e->edtRemark1->setText(u"改过"_s);
        ASSERT_EQ(e->Mode(), TChangeEditFrm::mdEditing);
        if (c.Gone)
            db->ExecSql(u"delete from repairs"_s);
        prompter->ClearEntries();
        prompter->QueueAnswer(c.Answer);
        e->actExit1->trigger();
        // Pending deferred deletions are run here so that a window that closed is destroyed before
        // e is checked; otherwise a closed window would still read as alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(prompter->Texts().value(0), SaveQuestion);
        EXPECT_EQ(e.isNull(), c.Closed);
        EXPECT_EQ(Scalar(u"select Remark from repairs where Id=:Id"_s, { Param(u"Id"_s, id) }).toString(), c.Stored);
        // A window that stays open keeps the edits and stays in editing mode; the test deletes it
        // itself.
        if (e) {
            EXPECT_EQ(e->edtRemark1->text(), u"改过"_s) << "the edits stay";
            EXPECT_EQ(e->Mode(), TChangeEditFrm::mdEditing);
            delete e.data();
        }
    }
}

TEST_P(RepairWindows, SteppingWithoutASetGoesThroughTheTable)
{
    // Three orders are saved in turn; c is of the same item as a, so stepping is not grouped by
    // item.
    const int a = SavedOrder(1), b = SavedOrder(2), c = SavedOrder(1);
    TRepairEditFrm *e = OpenRepair(b);
    // An editor opened by id with no list steps through the table's orders: from b, Next reaches
    // c, and Next on the last order stays on c.
    e->NextAction();
    EXPECT_EQ(e->Shown().Id, c);
    e->NextAction();
    EXPECT_EQ(e->Shown().Id, c) << "the last stays";
    e->PriorAction();
    e->PriorAction();
    EXPECT_EQ(e->Shown().Id, a);
    // A key with no row gives no editor, and the prompter records that the record no longer
    // exists.
    EXPECT_EQ(OpenRepair(99), nullptr);
    EXPECT_EQ(prompter->Texts().value(0), u"\r\n该记录已不存在.\t"_s);
}

// The list's 打开 (and double click) opens the current row's order; the
// editor steps through the list's rows, a delete drops the row, and the list
// follows every save keeping its current row.
TEST_P(RepairWindows, TheListOpensOrdersStepsThroughThemAndFollowsEverySave)
{
    // Order 5 is inserted with AccId 1 and no EqiId, so the list holds three rows: this one and
    // the two saved below.
    db->ExecSql(u"insert into repairs(Id, Code, AccId) values (5, 'WX-5', 1)"_s);
    const int a = SavedOrder(1), b = SavedOrder(2);
    TRepairListFrm *list = ShowRepairList();
    TRepairSet *set = list->Set();
    ASSERT_EQ(set->RecordCount(), 3);
    EXPECT_TRUE(list->EditAction1->isEnabled());

    // The edit action opens the list's current row, so row 2 is made current and its Id is
    // captured first.
    set->DataSet()->SetRecNo(2);
    const int second = set->IdFld->AsInteger();
    list->EditAction1->trigger();
    TRepairEditFrm *e = LastEditor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Shown().Id, second);
    e->NextAction();
    // Stepping in the editor moves the list's cursor, and the shown order follows that row.
    EXPECT_EQ(set->DataSet()->RecNo(), 3);
    EXPECT_EQ(e->Shown().Id, set->IdFld->AsInteger());
    e->NextAction();
    EXPECT_EQ(set->DataSet()->RecNo(), 3) << "the last row stays";
    e->PriorAction();
    e->PriorAction();
    EXPECT_EQ(set->DataSet()->RecNo(), 1);
    EXPECT_EQ(e->Shown().Id, set->IdFld->AsInteger());
    delete e;

    // a double click opens too; a save elsewhere reaches the list, which
    // stays on its row
    set->DataSet()->Locate(u"Id"_s, b);
    emit list->Grid1->dblClicked();
    e = LastEditor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Shown().Id, b);
    e->edtRepairFactory1->setEditText(u"新厂商"_s);
    ASSERT_TRUE(e->OkAction());
    // After the save the list has read the order again and is still on row b, now with the new
    // factory.
    EXPECT_EQ(set->IdFld->AsInteger(), b);
    EXPECT_EQ(set->RepairFactoryFld->AsString(), u"新厂商"_s);
    // A save in another editor adds a fourth row without moving the current row away from b.
    const int c = SavedOrder(2);
    EXPECT_EQ(set->RecordCount(), 4);
    EXPECT_EQ(set->IdFld->AsInteger(), b);

    // a delete in the editor drops the row
    prompter->QueueOk(true);
    // Deleting b in the editor drops its row from the list's data, while a and c remain.
    ASSERT_TRUE(e->DeleteAction());
    EXPECT_EQ(set->RecordCount(), 3);
    EXPECT_FALSE(set->DataSet()->Locate(u"Id"_s, b));
    EXPECT_TRUE(set->DataSet()->Locate(u"Id"_s, a));
    EXPECT_TRUE(set->DataSet()->Locate(u"Id"_s, c));

    // once the list is closed the editor keeps what it shows
    ASSERT_TRUE(e->LoadRequest(a));
    // The list is destroyed while its editor is open; Next followed by Prior must bring the editor
    // back to a.
    delete list;
    e->NextAction();
    e->PriorAction();
    EXPECT_EQ(e->Shown().Id, a);
}

// 隐藏 takes a row out of the list until the next 查询, however often a save
// elsewhere reads the list again; 打印 is there only while the list is open.
TEST_P(RepairWindows, HiddenRowsStayHiddenUntilTheNextQueryAndPrintNeedsAnOpenList)
{
    const int a = SavedOrder(1), b = SavedOrder(2), c = SavedOrder(1);
    TRepairListFrm *list = ShowRepairList();
    TRepairSet *set = list->Set();
    // Walks every record by number and returns the ids sorted, so comparisons ignore the list's
    // row order. It moves the cursor as a side effect.
    const auto listed = [set] {
        QList<int> ids;
        TDataSet *ds = set->DataSet();
        for (int r = 1; r <= ds->RecordCount(); ++r) {
            ds->SetRecNo(r);
            ids << set->IdFld->AsInteger();
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    ASSERT_EQ(listed(), (QList<int> { a, b, c }));
    EXPECT_TRUE(list->PrintAction1->isEnabled());

    ASSERT_TRUE(set->DataSet()->Locate(u"Id"_s, b));
    // The hide action takes the current row, b, out of the list.
    list->RowHideAction1->trigger();
    EXPECT_EQ(listed(), (QList<int> { a, c }));
    // a save of another order and a new order read the list again
    ASSERT_TRUE(set->DataSet()->Locate(u"Id"_s, c));
    TRepairEditFrm *e = OpenRepair(a);
    ASSERT_NE(e, nullptr);
    e->edtRepairFactory1->setEditText(u"新厂商"_s);
    ASSERT_TRUE(e->OkAction());
    delete e;
    const int d = SavedOrder(2);
    // Both reloads keep b hidden, and the new order d is listed.
    EXPECT_EQ(listed(), (QList<int> { a, c, d }));
    // the next query shows every order again
    list->btnFind1->click();
    EXPECT_EQ(listed(), (QList<int> { a, b, c, d }));

    // Print follows whether the set is open: closing it disables Print, and a query reopens the
    // set and enables Print again.
    set->Close();
    EXPECT_FALSE(list->PrintAction1->isEnabled());
    list->btnFind1->click();
    EXPECT_TRUE(list->PrintAction1->isEnabled());
}

// The open dialog lists the orders between two optional repair dates and
// shows the one picked.
TEST_P(RepairWindows, OpenDialog)
{
    const QDate today = QDate::currentDate();
    const int old = SavedOrder(1), recent = SavedOrder(2);
    // The older order's repair date is moved to midnight forty days back, so the two date filters
    // below can each pick out a single order.
    db->ExecSql(u"update repairs set RepairDate=:D where Id=:Id"_s,
                { Param(u"D"_s, QDateTime(today.addDays(-40), QTime(0, 0))), Param(u"Id"_s, old) });
    TRepairEditFrm *e = NewOrder(1);
    // Cancelling the unsaved order leaves the editor blank before the open dialog is used.
    e->btnCancel1->click();
    ASSERT_EQ(e->Mode(), TChangeEditFrm::mdBlank);
    // The dialog opened from the editor has no set behind it and starts with both orders. A
    // from-date seven days back keeps only the recent order. Clearing it and setting the to-date
    // forty days back keeps only the old one, whose date is at midnight of that day. OK then
    // closes the dialog.
    modal.On([&](QDialog *d, int) -> int {
        EXPECT_EQ(d->objectName(), u"RepairOpenFrm"_s);
        auto *open = As<TChangeOpenFrm>(d);
        EXPECT_EQ(open->Grid1->Tag, 258);
        EXPECT_EQ(open->Set(), nullptr);
        EXPECT_EQ(open->lkpDate1->objectName(), u"lkpRepairDate1"_s);
        QStringList labels;
        for (const QLabel *l : d->findChildren<QLabel *>())
            labels << l->text();
        EXPECT_TRUE(labels.contains(u"维修日期"_s) && labels.contains(u"截止"_s)) << Shown(labels);
        TQuerySet *set = open->QuerySet();
        EXPECT_EQ(set->RecordCount(), 2);
        open->lkpDate1->SetAsDate(today.addDays(-7));
        open->btnFind1->click();
        EXPECT_EQ(set->RecordCount(), 1);
        EXPECT_EQ(set->FieldByName(u"Id"_s)->AsInteger(), recent);
        open->lkpDate1->SetAsDate(QVariant());
        open->lkpDate2->SetAsDate(today.addDays(-40));
        open->btnFind1->click();
        EXPECT_EQ(set->RecordCount(), 1);
        EXPECT_EQ(set->FieldByName(u"Id"_s)->AsInteger(), old);
        open->btnOk1->click();
        // Returning the dialog's own result passes on what btnOk1 set.
        return d->result();
    });
    e->actOpen1->trigger();
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdSaved);
    EXPECT_EQ(e->Shown().Id, old);
    // an unchanged day keeps the stored time
    db->ExecSql(u"update repairs set RepairDate=:D where Id=:Id"_s,
                { Param(u"D"_s, QDateTime(today.addDays(-40), QTime(9, 30))), Param(u"Id"_s, old) });
    ASSERT_TRUE(e->LoadRequest(old));
    e->edtRemark1->setText(u"备注"_s);
    ASSERT_TRUE(e->OkAction());
    EXPECT_EQ(e->Shown().RepairDate, QDateTime(today.addDays(-40), QTime(9, 30)));
}

TEST_P(RepairWindows, TheEditorNeedsItsRight)
{
    // Creating the editor with no parent must be refused for right 132.
    ExpectRightRefused([] { TRepairEditFrm::Create(nullptr); }, 132);
}

ZQ_INSTANTIATE_ENGINES(RepairWindows);

// The main window's repair tab: 添加 raises an order of the item in focus, the
// tab shows it at once, and a double click opens it.
TEST_P(RepairWindows, TheMainWindowsRepairTabRaisesAndOpensOrders)
{
    // The main window is built directly, and AfterLogin fills it. Its second tab and first tree
    // item bring up the equipment grid, where item 1 is made current so the detail tabs show that
    // item.
    QPointer<TmaintyFrm> form = new TmaintyFrm();
    form->AfterLogin();
    form->TabControl1->setCurrentIndex(1);
    form->TreeView2->setCurrentItem(form->TreeView2->topLevelItem(0));
    ASSERT_TRUE(form->Grid->EquipmentSet()->DataSet()->Locate(u"Id"_s, 1));
    form->ShowEquipmentDetails(true);
    form->TabControl2->setCurrentIndex(1);
    // Detail set and grid index 1 belong to the second detail tab selected just above.
    TQuerySet *orders = form->DetailSet(1);
    TGridcx *grid = form->DetailGrid(1);
    // The grid's popup menu must start with 添加 and 打开 followed by a separator; the test triggers
    // 添加 by position.
    const QList<QAction *> menu = grid->PopupMenuZq->actions();
    ASSERT_GE(menu.size(), 3);
    EXPECT_EQ(menu[0]->text(), u"添加"_s);
    EXPECT_EQ(menu[1]->text(), u"打开"_s);
    EXPECT_TRUE(menu[2]->isSeparator());

    menu[0]->trigger();
    // The editor is created under the form, so it is found with findChild rather than among
    // top-level windows.
    TRepairEditFrm *e = form->findChild<TRepairEditFrm *>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->txtAssetCode1->text(), u"JX-001"_s);
    e->edtTrouble1->setPlainText(u"主轴异响"_s);
    ASSERT_TRUE(e->OkAction());
    // The detail set reads the tab again after the save, so the new order appears without a query.
    EXPECT_EQ(orders->RecordCount(), 1) << "the tab follows the save";
    delete e;

    // The earlier editor was deleted, so findChild finds the one this double click opens on the
    // tab's current row.
    emit grid->dblClicked();
    TRepairEditFrm *opened = form->findChild<TRepairEditFrm *>();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->Mode(), TChangeEditFrm::mdSaved);
    EXPECT_EQ(opened->edtTrouble1->toPlainText(), u"主轴异响"_s);
    // Deleting the form also deletes the editor it holds as a child.
    delete form.data();
}

// "维修" in an accident report raises an order of the accident, which stays
// editable like the orders of an item.
TEST_P(RepairWindows, AnAccidentRaisesAnEditableOrderOfItsOwn)
{
    // The accident's brief becomes the new order's fault text.
    db->ExecSql(u"update accidents set AccBrief='吊钩脱落' where Id=1"_s);
    QPointer<TAccidentEditorFrm> accident = OpenAccidentEditor(1);
    ASSERT_TRUE(accident);
    ASSERT_TRUE(accident->actRepair1->isEnabled());
    // The repair action opens an editor in editing mode with source 事故维修, source code SGBG-1 and
    // the accident's item, JX-002.
    accident->actRepair1->trigger();
    TRepairEditFrm *e = LastEditor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdEditing);
    EXPECT_EQ(e->txtSourceName1->text(), u"事故维修"_s);
    EXPECT_EQ(e->txtSourceCode1->text(), u"SGBG-1"_s);
    EXPECT_EQ(e->txtAssetCode1->text(), u"JX-002"_s);
    EXPECT_EQ(e->edtTrouble1->toPlainText(), u"吊钩脱落"_s);
    ASSERT_TRUE(e->OkAction());
    const int id = e->Shown().Id;
    EXPECT_EQ(Scalar(u"select AccId from repairs where Id=:Id"_s, { Param(u"Id"_s, id) }).toInt(), 1);
    // The saved order refers to the accident through AccId and leaves EqiId NULL; its item is
    // reached through the accident.
    EXPECT_TRUE(Scalar(u"select EqiId from repairs where Id=:Id"_s, { Param(u"Id"_s, id) }).isNull());
    EXPECT_EQ(e->txtSourceCode1->text(), u"SGBG-1"_s) << "the source as stored";
    // still editable
    e->edtTrouble1->setPlainText(u"吊钩脱落,已更换"_s);
    // Unlike the application's order 7, edits here reach the editor and put it back into editing
    // mode.
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdEditing);
    ASSERT_TRUE(e->OkAction());
    EXPECT_EQ(Scalar(u"select Trouble from repairs where Id=:Id"_s, { Param(u"Id"_s, id) }).toString(),
              u"吊钩脱落,已更换"_s);
    // Only the accident editor is deleted here; the repair editor is left for TearDown.
    delete accident.data();
}
