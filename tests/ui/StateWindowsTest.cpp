/*
 * Drives the status-change editor and list windows offscreen on a demo database and checks, after
 * each button, the editor's mode, the rows in states and the item's StatusId. SetUp fills the
 * data, logs in, and forces the two lowest equipment Ids to status 1. It also routes exceptions
 * into errors. Windows opened through New, List and Editors are recorded by Keep, so TearDown can
 * delete them before it fails the test on any captured error and restores the code right saved in
 * SetUp. Write inserts change rows directly, so list and dialog tests start from known data, while
 * New and List open windows the way the application does.
 */
#include "ShellTestSupport.h"
#include "changes/StateSet.h"
#include "changes/ui/ChangeWindows.h"
#include "changes/ui/StateFrms.h"
#include "forms/Command.h"
#include "grids/Gridcx.h"
#include "grids/ZqDateTimePicker.h"
#include "grids/ZqEdit.h"
#include "grids/ZqMemo.h"
#include "ledger/AssetSet.h"
#include "ledger/CodeRight.h"
#include "ledger/ui/AssetEditFrm.h"
#include "ledger/ui/AssetPickFrm.h"
#include "proj/DemoData.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPointer>
#include <algorithm>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The prompt texts are compared exactly with what the prompter recorded, so the leading carriage
// return and line feed and the trailing tab are part of each expected text.
const QString OutOfStep = u"\r\n审核失败,无法更新,台账信息与调拨记录不同步\t"_s;
const QString NoNewStatus = u"\r\n请选择现状态.\t"_s;
const QString SaveQuestion = u"\r\n数据已经修改,是否需要保存?\t"_s;
const QString DeleteQuestion = u"\r\n确定要删除记录吗?\t"_s;

// The statuses of a fresh database.
constexpr int InUse = 1; // 在用
constexpr int Spare = 2; // 备用
constexpr int Repair = 5; // 维修

} // namespace

// The status-change editor and list driven offscreen on sample equipment:
// the first two items are "在用".
class StateWindows : public ShellTest
{
protected:
    // The code right is copied before SetupCurrentCodeRight replaces it, so TearDown can put the
    // earlier one back.
    void SetUp() override
    {
        ShellTest::SetUp();
        // When no code right exists, savedRight stays empty, and TearDown then installs an
        // unrestricted right instead.
        if (CurrentCodeRight)
            savedRight = *CurrentCodeRight;
        // Exceptions are collected rather than shown, so a test does not stop at a message box,
        // and TearDown fails it afterwards.
        SetExceptionHandler([this](const QString &message, const QString &) { errors << message; });
        TDemoOptions options;
        // Ten items without history give two distinct Ids, and the states table starts empty,
        // which the row counts in OwnRules and CloseQuestion rely on.
        options.Equipment = 10;
        options.History = false;
        FillDemoData(*db, options);
        CurrentOperator->LoadOperator(u"sa"_s);
        SetupCurrentCodeRight(*CurrentOperator);
        first = Count(u"select min(Id) from equipments"_s);
        // The next Id above first, found with the same Count helper binding :Id.
        second = Count(u"select min(Id) from equipments where Id>:Id"_s, first);
        db->ExecSql(u"update equipments set StatusId=1 where Id in (:A, :B)"_s,
                    { Param(u"A"_s, first), Param(u"B"_s, second) });
    }
    void TearDown() override
    {
        // Once a window has been destroyed elsewhere, its QPointer reads null and delete does
        // nothing, so no window is freed twice; windows go before the error check, so errors
        // raised while closing still count.
        for (const QPointer<QWidget> &w : std::as_const(windows))
            delete w.data();
        EXPECT_TRUE(errors.isEmpty()) << Shown(errors);
        SetExceptionHandler({});
        if (CurrentCodeRight)
            *CurrentCodeRight = savedRight ? *savedRight : UnrestrictedCodeRight();
        ShellTest::TearDown();
    }

    int Count(const QString &sql, int id = 0)
    {
        // :Id is bound only for a nonzero id, so an id of 0 runs the query without parameters; the
        // first column is returned as an int, and null reads as 0.
        return Scalar(sql, id ? TDBParameters { Param(u"Id"_s, id) } : TDBParameters {}).toInt();
    }
    int StatusOf(int asset) { return Count(u"select StatusId from equipments where Id=:Id"_s, asset); }
    TAssetData Asset(int id)
    {
        TAssetData d;
        EXPECT_TRUE(TAssetSet::LoadData(id, d)) << id;
        return d;
    }
    // Records the window for deletion in TearDown and returns it, so window creation can be
    // wrapped in one call.
    template<class W> W *Keep(W *w)
    {
        windows << QPointer<QWidget>(w);
        return w;
    }
    TStateEditFrm *New(int asset)
    {
        // NewChange returns the shared editor type, which is cast to the state editor for
        // TChangeKind::State.
        return Keep(static_cast<TStateEditFrm *>(NewChange(TChangeKind::State, Asset(asset))));
    }
    TStateListFrm *List() { return Keep(static_cast<TStateListFrm *>(ShowChangeList(TChangeKind::State))); }
    static void Choose(TzqRecComboBox *box, const QString &name)
    {
        const int i = box->findText(name);
        // ASSERT_GE inside a void helper returns only from this helper, so a missing entry records
        // a failure while the calling test carries on.
        ASSERT_GE(i, 0) << name.toStdString();
        box->setCurrentIndex(i);
    }
    // A status change written straight into the table.
    int Write(int asset, int from, int to, const QDate &date, bool approved = false)
    {
        // The from and to statuses are stored as given rather than read from the item, so tests
        // can build histories the item never went through.
        TStateData d;
        d.AssetId = asset;
        d.ChgDate = QDateTime(date, QTime(0, 0));
        d.StateId1 = from;
        d.StateId2 = to;
        d.Billman = u"张三"_s;
        d.BillTime = QDateTime::currentDateTime();
        EXPECT_TRUE(TStateSet::SaveData(d));
        // Approval is written straight into states, so the item's StatusId is left as it was;
        // SaveData has already filled d.Id.
        if (approved)
            db->ExecSql(u"update states set Checkman='李四', CheckTime=:T where Id=:Id"_s,
                        { Param(u"T"_s, QDateTime::currentDateTime()), Param(u"Id"_s, d.Id) });
        return d.Id;
    }
    // The keys of the list's rows, in order.
    static QList<int> Ids(TChangeListFrm *list)
    {
        QList<int> ids;
        TDataSet *ds = list->Set()->DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            ids << list->Set()->IdFld->AsInteger();
        // Sorted, so comparisons ignore the list's own order; the cursor is left past the last
        // row.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // The keys of the list's rows in row order, the cursor left on the first.
    static QList<int> RowIds(TChangeListFrm *list)
    {
        QList<int> ids;
        TDataSet *ds = list->Set()->DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            ids << list->Set()->IdFld->AsInteger();
        // The cursor goes back to the first row because 查看 opens the current row.
        ds->First();
        return ids;
    }
    // The shown status-change editors.
    QList<TStateEditFrm *> Editors()
    {
        QList<TStateEditFrm *> out;
        // Editors opened from the list are not returned to the test, so they are found among the
        // top-level widgets, and each one found is passed to Keep for TearDown.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *e = qobject_cast<TStateEditFrm *>(w); e && e->isVisible()) {
                out << Keep(e);
            }
        return out;
    }

    QStringList errors;
    std::optional<TCodeRightData> savedRight;
    QList<QPointer<QWidget>> windows;
    int first = 0, second = 0;
};

// A new change from an item through 确定, edits, 审核, 反审核 and 删除: the
// mode after each step, the row in states and the item's status.
TEST_P(StateWindows, EditorThroughModes)
{
    TStateEditFrm *e = New(first);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->objectName(), u"StateEditFrm"_s);
    EXPECT_EQ(e->windowTitle(), u"设备状态"_s);
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdEditing);
    // SetUp gave the item status 1, so 原状态 shows 在用 and is read-only, while 现状态 starts unselected
    // among seven statuses.
    EXPECT_EQ(e->txtAssetCode1->text(), Asset(first).Code);
    EXPECT_EQ(e->edtChgDate1->AsDate().toDate(), QDate::currentDate());
    EXPECT_EQ(e->edtState1->text(), u"在用"_s);
    EXPECT_TRUE(e->edtState1->isReadOnly());
    EXPECT_EQ(e->edtState2->currentIndex(), -1);
    EXPECT_EQ(e->edtState2->count(), 7);
    EXPECT_EQ(e->txtBillman1->text(), CurrentOperator->Name);
    EXPECT_TRUE(e->txtCheckman1->text().isEmpty());

    Choose(e->edtState2, u"维修"_s);
    e->edtRemarks1->setPlainText(u"主轴异响"_s);
    // 确定 saves the change; the mode becomes mdSaved, and Shown() carries the Id of the new row.
    e->btnOk1->click();
    ASSERT_EQ(e->Mode(), TChangeEditFrm::mdSaved);
    const int id = e->Shown().Id;
    ASSERT_GT(id, 0);
    TStateData stored;
    ASSERT_TRUE(TStateSet::LoadData(id, stored));
    EXPECT_EQ(stored.AssetId, first);
    EXPECT_EQ(stored.StateId1, InUse);
    EXPECT_EQ(stored.StateId2, Repair);
    EXPECT_EQ(stored.Remarks, u"主轴异响"_s);
    EXPECT_EQ(stored.ChgDate.toDateTime().date(), QDate::currentDate());
    // Saving does not approve, so CheckTime stays null.
    EXPECT_TRUE(stored.CheckTime.isNull());

    // the watched fields start editing, the others do not
    const struct
    {
        const char *name;
        std::function<void()> change;
        int mode;
    } edits[] = {
        { "变动日期", [&] { e->edtChgDate1->Editor()->setDate(QDate::currentDate().addDays(-3)); }, 2 },
        { "原状态", [&] { e->edtState1->setText(u"封存"_s); }, 2 },
        { "现状态", [&] { Choose(e->edtState2, u"闲置"_s); }, 2 },
        { "备注", [&] { e->edtRemarks1->setPlainText(u"另议"_s); }, 2 },
        { "设备名称", [&] { e->txtAssetName1->setText(u"别的"_s); }, 1 },
        { "制单人", [&] { e->txtBillman1->setText(u"别人"_s); }, 1 },
    };
    // Each case reloads the stored row, so the mode starts at mdSaved; 2 is expected after a
    // watched field changes and 1 after another field changes.
    for (const auto &edit : edits) {
        SCOPED_TRACE(edit.name);
        ASSERT_TRUE(e->LoadRequest(id));
        ASSERT_EQ(e->Mode(), TChangeEditFrm::mdSaved);
        edit.change();
        EXPECT_EQ(e->Mode(), edit.mode);
        // 取消 discards the edit before the next case; the reload after the loop shows that no
        // change reached the row, because 现状态 is still 维修.
        e->btnCancel1->click();
    }
    ASSERT_TRUE(e->LoadRequest(id));
    EXPECT_EQ(e->edtState2->currentText(), u"维修"_s);

    // 审核 approves: the mode becomes mdApproved, the button turns into 反审核, delete is disabled, and
    // the item's status becomes 5.
    e->btnCheck1->click();
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdApproved);
    EXPECT_EQ(e->btnCheck1->text(), u"反审核"_s);
    EXPECT_FALSE(e->actDelete1->isEnabled());
    EXPECT_EQ(StatusOf(first), Repair);
    EXPECT_EQ(e->txtCheckman1->text(), CurrentOperator->Name);
    EXPECT_EQ(Count(u"select count(*) from states where CheckTime is not null and Id=:Id"_s, id), 1);

    // The same button now revokes: CheckTime is cleared, and the item returns to its original
    // status 1.
    e->btnCheck1->click();
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdSaved);
    EXPECT_EQ(StatusOf(first), InUse);
    EXPECT_EQ(Count(u"select count(*) from states where CheckTime is null and Id=:Id"_s, id), 1);

    // The confirmation is answered OK in advance; after the delete, the editor is blank, the row
    // is gone, and the item keeps status 1 because the change was no longer approved.
    prompter->QueueOk(true);
    e->actDelete1->trigger();
    EXPECT_EQ(prompter->LastText(), DeleteQuestion);
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdBlank);
    EXPECT_EQ(Count(u"select count(*) from states where Id=:Id"_s, id), 0);
    EXPECT_EQ(StatusOf(first), InUse);
}

// Closing while editing asks whether to save: 是 closes only after a
// successful save, 否 closes without one, 取消 keeps the window.
TEST_P(StateWindows, CloseQuestion)
{
    const struct
    {
        const char *name;
        Prompter::Answer answer;
        bool chooseStatus; // without 现状态 the save fails
        bool closed;
        int rows;
    } cases[] = {
        { "是, save fails", Prompter::Answer::Yes, false, false, 0 },
        { "是, saved", Prompter::Answer::Yes, true, true, 1 },
        { "否", Prompter::Answer::No, true, true, 0 },
        { "取消", Prompter::Answer::Cancel, true, false, 0 },
    };
    // Each case starts with an empty states table and an empty prompter log, so the counted rows
    // and the prompt texts belong to that case alone.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db->ExecSql(u"delete from states"_s);
        prompter->ClearEntries();
        // Held in a QPointer, so the pointer turns null if closing destroys the window.
        QPointer<TStateEditFrm> e = New(first);
        if (c.chooseStatus)
            Choose(e->edtState2, u"备用"_s);
        // The answer is queued before close(), and the save question must be the first prompt;
        // when the save fails for want of 现状态, the NoNewStatus message follows and the window
        // stays in editing.
        prompter->QueueAnswer(c.answer);
        EXPECT_EQ(e->close(), c.closed);
        ASSERT_FALSE(prompter->Texts().isEmpty());
        EXPECT_EQ(prompter->Texts().front(), SaveQuestion);
        EXPECT_EQ(Count(u"select count(*) from states"_s), c.rows);
        if (!c.closed) {
            ASSERT_TRUE(e);
            EXPECT_TRUE(e->isVisible());
            EXPECT_EQ(e->Mode(), TChangeEditFrm::mdEditing);
            EXPECT_EQ(e->edtState2->currentText(), c.chooseStatus ? u"备用"_s : QString());
            if (!c.chooseStatus) {
                EXPECT_EQ(prompter->LastText(), NoNewStatus);
            }
            // A window left open is deleted here, because the next case opens a new editor.
            delete e.data();
        }
    }
}

// 确定 refuses a change without 现状态; approving fails, with the message and
// nothing written, when the item's status changed meanwhile.
TEST_P(StateWindows, OwnRules)
{
    TStateEditFrm *e = New(first);
    // 确定 without 现状态 shows NoNewStatus, stays in editing and writes no row.
    e->btnOk1->click();
    EXPECT_EQ(prompter->LastText(), NoNewStatus);
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdEditing);
    EXPECT_EQ(Count(u"select count(*) from states"_s), 0);

    Choose(e->edtState2, u"备用"_s);
    e->btnOk1->click();
    ASSERT_EQ(e->Mode(), TChangeEditFrm::mdSaved);
    const int id = e->Shown().Id;

    // another change of the same item approved in the meantime
    TStateEditFrm *other = New(first);
    // This second change of the same item moves it to 维修 (status 5) and is approved before e.
    Choose(other->edtState2, u"维修"_s);
    other->btnOk1->click();
    other->btnCheck1->click();
    ASSERT_EQ(other->Mode(), TChangeEditFrm::mdApproved);
    ASSERT_EQ(StatusOf(first), Repair);

    prompter->ClearEntries();
    // e recorded 在用 as 原状态, but the item is now 维修, so approving is refused with only the
    // OutOfStep message; the row stays unchecked, and the status is unchanged.
    e->btnCheck1->click();
    EXPECT_EQ(prompter->Texts(), QStringList { OutOfStep }) << Shown(prompter->Texts());
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdSaved);
    EXPECT_EQ(StatusOf(first), Repair);
    EXPECT_EQ(Count(u"select count(*) from states where CheckTime is null and Checkman is null and Id=:Id"_s, id), 1);

    // revoking the later change first makes it possible
    other->btnCheck1->click();
    // Revoking the other change restores 在用, which matches e's 原状态 again.
    ASSERT_EQ(StatusOf(first), InUse);
    e->btnCheck1->click();
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdApproved);
    EXPECT_EQ(StatusOf(first), Spare);

    // an item without a status is changed, and revoking gives it none again
    db->ExecSql(u"update equipments set StatusId=null where Id=:Id"_s, { Param(u"Id"_s, second) });
    TStateEditFrm *bare = New(second);
    // With StatusId null, 原状态 shows empty.
    EXPECT_TRUE(bare->edtState1->text().isEmpty());
    Choose(bare->edtState2, u"在用"_s);
    bare->btnOk1->click();
    bare->btnCheck1->click();
    EXPECT_EQ(bare->Mode(), TChangeEditFrm::mdApproved);
    EXPECT_EQ(StatusOf(second), InUse);
    bare->btnCheck1->click();
    EXPECT_EQ(bare->Mode(), TChangeEditFrm::mdSaved);
    // Scalar with isNull is used instead of Count, because Count would read a null StatusId as 0;
    // revoking must write back null and not 0.
    EXPECT_TRUE(Scalar(u"select StatusId from equipments where Id=:Id"_s, { Param(u"Id"_s, second) }).isNull());
}

// The open dialog lists the changes between two optional dates and shows
// the one picked.
TEST_P(StateWindows, OpenDialog)
{
    const QDate today = QDate::currentDate();
    // The rows are dated 40 and 2 days ago, so a from-date 7 days back keeps only recent, and a
    // to-date 30 days back keeps only old.
    const int old = Write(first, InUse, Spare, today.addDays(-40));
    const int recent = Write(second, InUse, Repair, today.addDays(-2));
    TStateEditFrm *e = New(first);
    // 取消 makes the editor blank first, so the mdSaved mode afterwards proves that the open dialog
    // loaded a row.
    e->btnCancel1->click();
    ASSERT_EQ(e->Mode(), TChangeEditFrm::mdBlank);
    // The hook runs in place of the modal loop: it filters with 查找, leaves old as the current row,
    // presses 确定, and returns the dialog's own result.
    modal.On([&](QDialog *d, int) -> int {
        EXPECT_EQ(d->objectName(), u"StateOpenFrm"_s);
        auto *open = As<TChangeOpenFrm>(d);
        EXPECT_EQ(open->Grid1->Tag, 256);
        EXPECT_EQ(open->lkpDate1->objectName(), u"lkpBizdate1"_s);
        EXPECT_EQ(open->lkpDate2->objectName(), u"lkpBizdate2"_s);
        QStringList labels;
        for (const QLabel *l : d->findChildren<QLabel *>())
            labels << l->text();
        EXPECT_TRUE(labels.contains(u"日期"_s) && labels.contains(u"截止"_s)) << Shown(labels);
        EXPECT_EQ(open->Set()->RecordCount(), 2);
        open->lkpDate1->SetAsDate(today.addDays(-7));
        open->btnFind1->click();
        EXPECT_EQ(open->Set()->RecordCount(), 1);
        EXPECT_EQ(open->Set()->IdFld->AsInteger(), recent);
        // An empty QVariant clears the from-date, which leaves the range open at its start.
        open->lkpDate1->SetAsDate(QVariant());
        open->lkpDate2->SetAsDate(today.addDays(-30));
        open->btnFind1->click();
        EXPECT_EQ(open->Set()->RecordCount(), 1);
        EXPECT_EQ(open->Set()->IdFld->AsInteger(), old);
        open->btnOk1->click();
        return d->result();
    });
    e->actOpen1->trigger();
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdSaved);
    // The editor shows the row that was current when 确定 was pressed, with its stored statuses.
    EXPECT_EQ(e->Shown().Id, old);
    EXPECT_EQ(e->edtState1->text(), u"在用"_s);
    EXPECT_EQ(e->edtState2->currentText(), u"备用"_s);
}

// The list: pending changes first, the quick labels' counts and clicks, the
// filter boxes with 查找 and 重置, and the list following an editor.
TEST_P(StateWindows, List)
{
    const QDate today = QDate::currentDate();
    const QDate lastYear = today.addYears(-1);
    // a and b are pending on the first item, with b dated a year back; c and d are approved on the
    // second item, with d dated a year back.
    const int a = Write(first, InUse, Spare, today);
    const int b = Write(first, InUse, Repair, lastYear); // the same item pending twice
    const int c = Write(second, Spare, InUse, today, true);
    const int d = Write(second, InUse, Repair, lastYear, true);

    TStateListFrm *list = List();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->objectName(), u"StateListFrm"_s);
    EXPECT_EQ(list->windowTitle(), u"设备状态变更"_s);
    EXPECT_EQ(list->Grid1->Tag, 205);
    EXPECT_EQ(list->actNew1->text(), u"申请"_s);
    EXPECT_EQ(list->actOpen1->text(), u"查看"_s);
    // The list opens on pending changes, a and b. 待审核 counts those two, and 本月申请 counts the two
    // rows dated this month, a and c, whether approved or not.
    EXPECT_EQ(Ids(list), (QList<int> { a, b }));
    EXPECT_EQ(list->QuickLabelText(u"lblUnchecks1"_s), u"待审核(2)"_s);
    EXPECT_EQ(list->QuickLabelText(u"lblThisMonth1"_s), u"本月申请(2)"_s);
    // The quick labels replace the shown rows without touching the status boxes, which stay
    // unselected.
    list->ClickQuickLabel(u"lblThisMonth1"_s);
    EXPECT_EQ(Ids(list), (QList<int> { a, c }));
    list->ClickQuickLabel(u"lblUnchecks1"_s);
    EXPECT_EQ(Ids(list), (QList<int> { a, b }));
    EXPECT_EQ(list->edtState1->currentIndex(), -1);
    EXPECT_EQ(list->edtState2->currentIndex(), -1);

    const struct
    {
        const char *name;
        std::function<void()> fill;
        QList<int> ids;
    } filters[] = {
        { "nothing", [] {}, { a, b, c, d } },
        { "设备编号", [&] { list->edtAssetCode1->setText(Asset(second).Code); }, { c, d } },
        { "变更日期 from", [&] { list->edtChgDate1->SetAsDate(today.addDays(-1)); }, { a, c } },
        { "变更日期 to", [&] { list->edtChgDate2->SetAsDate(lastYear); }, { b, d } },
        { "原状态", [&] { Choose(list->edtState1, u"备用"_s); }, { c } },
        { "现状态", [&] { Choose(list->edtState2, u"维修"_s); }, { b, d } },
        { "原状态 and 现状态",
          [&] {
              Choose(list->edtState1, u"在用"_s);
              Choose(list->edtState2, u"备用"_s);
          },
          { a } },
    };
    for (const auto &f : filters) {
        SCOPED_TRACE(f.name);
        // 重置 must clear every box before each case. With nothing filled, 查找 lists all four rows,
        // approved ones included, and a to-date of last year keeps only b and d.
        list->btnReset1->click();
        EXPECT_TRUE(list->edtAssetCode1->text().isEmpty());
        EXPECT_TRUE(list->edtChgDate1->AsDate().isNull());
        EXPECT_TRUE(list->edtChgDate2->AsDate().isNull());
        EXPECT_EQ(list->edtState1->currentIndex(), -1);
        EXPECT_EQ(list->edtState2->currentIndex(), -1);
        f.fill();
        list->btnFind1->click();
        EXPECT_EQ(Ids(list), f.ids);
    }

    // a change saved in an editor shows at once, counted among the pending
    list->btnReset1->click();
    list->btnFind1->click();
    // The list already shows every row after 重置 and 查找, and the change saved here joins it without
    // another 查找.
    TStateEditFrm *e = New(second);
    Choose(e->edtState2, u"封存"_s);
    e->btnOk1->click();
    ASSERT_EQ(e->Mode(), TChangeEditFrm::mdSaved);
    const int added = e->Shown().Id;
    EXPECT_EQ(Ids(list), (QList<int> { a, b, c, d, added }));
    EXPECT_EQ(list->QuickLabelText(u"lblUnchecks1"_s), u"待审核(3)"_s);
    EXPECT_EQ(list->QuickLabelText(u"lblThisMonth1"_s), u"本月申请(3)"_s);
    // Approving the new change takes the pending count back to 2.
    e->btnCheck1->click();
    EXPECT_EQ(list->QuickLabelText(u"lblUnchecks1"_s), u"待审核(2)"_s);
    // One entry per pending row, so the first item appears twice, for a and b.
    EXPECT_EQ(TStateSet::UncheckedAssetIds(), (TAssetIdArray { first, first }));
}

// 申请 through the equipment picker and 查看 of the current row open
// editors bound to the list: stepping follows its rows, a delete drops the
// row at once.
TEST_P(StateWindows, ListOpensEditors)
{
    const QDate today = QDate::currentDate();
    // Three pending rows, with the first item used twice; their order in the list is read with
    // RowIds rather than assumed.
    for (int asset : { first, second, first })
        Write(asset, InUse, Spare, today);
    TStateListFrm *list = List();
    const QList<int> rows = RowIds(list);
    ASSERT_EQ(rows.size(), 3);

    // 查看 opens the current row, which RowIds left on the first.
    list->actOpen1->trigger();
    QList<TStateEditFrm *> editors = Editors();
    ASSERT_EQ(editors.size(), 1);
    TStateEditFrm *e = editors.front();
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdSaved);
    EXPECT_EQ(e->Shown().Id, rows[0]);
    // Stepping stops at the ends: Prior on the first row, and the extra Next on the last, leave
    // the shown row unchanged.
    e->actPrior1->trigger();
    EXPECT_EQ(e->Shown().Id, rows[0]);
    e->actNext1->trigger();
    EXPECT_EQ(e->Shown().Id, rows[1]);
    e->actNext1->trigger();
    e->actNext1->trigger();
    EXPECT_EQ(e->Shown().Id, rows[2]);
    e->actPrior1->trigger();
    EXPECT_EQ(e->Shown().Id, rows[1]);

    prompter->QueueOk(true);
    // Deleting the middle row removes it from the list at once, and the pending count drops from 3
    // to 2.
    e->actDelete1->trigger();
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdBlank);
    EXPECT_EQ(RowIds(list), (QList<int> { rows[0], rows[2] }));
    EXPECT_EQ(list->QuickLabelText(u"lblUnchecks1"_s), u"待审核(2)"_s);
    e->close();

    // Status 5 on the second item shows that a new change takes its 原状态 from the item when the
    // editor opens.
    db->ExecSql(u"update equipments set StatusId=5 where Id=:Id"_s, { Param(u"Id"_s, second) });
    // The picker hook selects the second item and accepts, as a user would.
    modal.On([&](QDialog *d, int) -> int {
        EXPECT_EQ(d->objectName(), u"AssetPickFrm"_s);
        EXPECT_TRUE(As<TAssetPickFrm>(d)->SelectId(second));
        return QDialog::Accepted;
    });
    list->actNew1->trigger();
    EXPECT_EQ(modal.calls, 1);
    editors = Editors();
    ASSERT_EQ(editors.size(), 1);
    e = editors.front();
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdEditing);
    EXPECT_EQ(e->txtAssetCode1->text(), Asset(second).Code);
    EXPECT_EQ(e->edtState1->text(), u"维修"_s);
    EXPECT_EQ(e->edtState2->currentIndex(), -1);
    Choose(e->edtState2, u"在用"_s);
    e->btnOk1->click();
    ASSERT_EQ(e->Mode(), TChangeEditFrm::mdSaved);
    // The new row joins the list: two rows left after the delete, plus this one.
    EXPECT_EQ(RowIds(list).size(), 3);
    // The stored StateId1 is 5, the item's status when the editor opened.
    EXPECT_EQ(Count(u"select StateId1 from states where Id=:Id"_s, e->Shown().Id), Repair);
}

// Without right 207 no editor opens.
TEST_P(StateWindows, EditorNeedsItsRight)
{
    // MakeChangeEditor must be refused with right 207, and Editors must then find no shown editor.
    ExpectRightRefused([] { MakeChangeEditor(TChangeKind::State); }, 207);
    EXPECT_TRUE(Editors().isEmpty());
}

ZQ_INSTANTIATE_ENGINES(StateWindows);
