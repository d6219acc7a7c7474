/*
 * Tests discard requests through the change windows: the editor, the list and the open dialog. The
 * fixture fills a demo ledger of 12 items without history and logs in as sa. It collects the
 * exception handler's messages in errors, which TearDown requires to be empty. The code right is
 * saved in SetUp and restored in TearDown. Helpers write discards directly through TDiscardSet and
 * SQL, read results back with Scalar and Dump, and drive dialogs through the modal hook and
 * prompts through the scripted prompter. Equal Dump snapshots taken before and after a command
 * show that it wrote nothing.
 */
#include "ShellTestSupport.h"
#include "changes/DiscardSet.h"
#include "changes/ui/ChangeWindows.h"
#include "changes/ui/DiscardFrms.h"
#include "data/RowVersion.h"
#include "forms/Command.h"
#include "grids/Gridcx.h"
#include "grids/ZqComboBox.h"
#include "grids/ZqDateTimePicker.h"
#include "grids/ZqEdit.h"
#include "grids/ZqMemo.h"
#include "ledger/AssetSet.h"
#include "ledger/CodeRight.h"
#include "ledger/ui/AssetPickFrm.h"
#include "proj/DemoData.h"

#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The prompts are compared whole, so the CR LF pairs and the tab are part of each text.
const QString AlreadyDiscarded = u"\r\n该设备已经报废,是否查看相关信息?\t"_s;
const QString NotApprover = u"\r\n您不是审核人不能进行反审核\t"_s;
const QString ReloadQuestion = u"\r\n\r\n是否重新读取该记录?"_s;
const QString SaveQuestion = u"\r\n数据已经修改,是否需要保存?\t"_s;

} // namespace

// The discard editor and the discard list over a small ledger, logged in as
// "sa".
class DiscardWindows : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // CurrentCodeRight may be null; a copy is kept only when it is set.
        if (CurrentCodeRight)
            savedRight = *CurrentCodeRight;
        // Messages are collected rather than shown, so any exception raised during a test fails it
        // in TearDown.
        SetExceptionHandler([this](const QString &message, const QString &) { errors << message; });
        TDemoOptions options;
        options.Equipment = 12;
        options.History = false;
        // Twelve items; the tests use Item(0) to Item(6).
        FillDemoData(*db, options);
        CurrentOperator->LoadOperator(u"sa"_s);
        SetupCurrentCodeRight(*CurrentOperator);
    }
    void TearDown() override
    {
        EXPECT_TRUE(errors.isEmpty()) << Shown(errors);
        // deleting one window may take others with it
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TChangeEditFrm *>(w) || qobject_cast<TChangeListFrm *>(w))
                windows << w;
        for (const QPointer<QWidget> &w : windows)
            delete w.data();
        SetExceptionHandler({});
        // Without a saved copy, the unrestricted right is put in place instead.
        if (CurrentCodeRight)
            *CurrentCodeRight = savedRight ? *savedRight : UnrestrictedCodeRight();
        ShellTest::TearDown();
    }

    // The n-th item of the ledger (from 0).
    TAssetData Item(int n)
    {
        // n is a zero-based offset in Id order, so Item(2) is the item with the third-smallest Id;
        // the ledger needs at least n+1 rows.
        const int id = Scalar(u"select Id from equipments order by Id limit 1 offset %1"_s.arg(n)).toInt();
        TAssetData d;
        EXPECT_TRUE(TAssetSet::LoadData(id, d)) << id;
        return d;
    }
    // A discard of the item written before, pending or approved by "sa".
    int AddDiscard(int assetId, const QDate &date, const QString &kind = QString(), const QString &reason = QString(),
                   bool approved = false)
    {
        // SaveData fills d.Id, which is returned. The discard date is midnight of date, the bill
        // time 9:00, and an approval 10:00.
        TDiscardData d;
        d.AssetId = assetId;
        d.DisDate = QDateTime(date, QTime(0, 0));
        d.DisKind = kind;
        d.DisReason = reason;
        d.Billman = u"系统管理员"_s;
        d.BillTime = QDateTime(date, QTime(9, 0));
        EXPECT_TRUE(TDiscardSet::SaveData(d));
        // Approval is written directly in SQL, so a test can start from an approved row without
        // running the approve command.
        if (approved)
            db->ExecSql(u"update discards set Checkman=:Checkman, CheckTime=:CheckTime where Id=:Id"_s,
                        { Param(u"Checkman"_s, u"系统管理员"_s), Param(u"CheckTime"_s, QDateTime(date, QTime(10, 0))),
                          Param(u"Id"_s, d.Id) });
        return d.Id;
    }
    int Count(const QString &sql, const TDBParameters &params = {}) { return Scalar(sql, params).toInt(); }
    int Discards() { return Count(u"select count(*) from discards"_s); }
    // Each row becomes its cells joined by '|', with null shown as <null>, in Id order. Two dumps
    // are therefore equal only when no cell in the table changed.
    QString Dump(const QString &table)
    {
        TRecordSet set;
        set.OpenSql(u"select * from %1 order by Id"_s.arg(table));
        const TDataSet *ds = set.DataSet();
        QStringList rows;
        for (int r = 0; r < ds->RecordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < ds->FieldCount(); ++c) {
                const QVariant v = ds->CellValue(r, c);
                cells << (v.isNull() ? u"<null>"_s : v.toString());
            }
            rows << cells.join(u'|');
        }
        return rows.join(u'\n');
    }

    // qobject_cast gives null when the window is not a discard editor. EXPECT_NE records that but
    // still returns null, so callers ASSERT before using the result.
    TDiscardEditFrm *NewEditor(const TAssetData &asset)
    {
        auto *e = qobject_cast<TDiscardEditFrm *>(NewChange(TChangeKind::Discard, asset));
        EXPECT_NE(e, nullptr);
        return e;
    }
    TDiscardEditFrm *OpenEditor(int id)
    {
        auto *e = qobject_cast<TDiscardEditFrm *>(OpenChange(TChangeKind::Discard, id));
        EXPECT_NE(e, nullptr);
        return e;
    }
    TDiscardListFrm *ShowList()
    {
        auto *l = qobject_cast<TDiscardListFrm *>(ShowChangeList(TChangeKind::Discard));
        EXPECT_NE(l, nullptr);
        return l;
    }
    // Every discard editor open now.
    QList<TDiscardEditFrm *> Editors()
    {
        QList<TDiscardEditFrm *> out;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *e = qobject_cast<TDiscardEditFrm *>(w))
                out << e;
        return out;
    }
    // The equipment picker answers with the item.
    void PickItem(int assetId)
    {
        // The picker is accepted whatever SelectId returns; that result is only checked.
        modal.On([assetId](QDialog *d, int) -> int {
            auto *picker = As<TAssetPickFrm>(d);
            EXPECT_TRUE(picker->SelectId(assetId));
            return QDialog::Accepted;
        });
    }
    // The keys of the list's rows, in row order.
    QList<int> Rows(TChangeListFrm *list)
    {
        QList<int> ids;
        TDataSet *ds = list->Set()->DataSet();
        for (int r = 0; r < ds->RecordCount(); ++r)
            ids << ds->CellValue(r, list->Set()->IdFld->Index()).toInt();
        // The ids are sorted ascending, so the result is in key order whatever order the grid
        // shows, and it compares directly with the Id lists in the tests.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Fills the request's own boxes as the user types them.
    static void TypeRequest(TDiscardEditFrm *e)
    {
        e->edtDisKind1->setEditText(u"变卖"_s);
        e->edtDisCost1->setText(u"120.5"_s);
        e->edtDisReason1->setText(u"老化"_s);
        e->edtHandman1->setEditText(u"李四"_s);
        e->edtRemarks1->setPlainText(u"第一行\n第二行"_s);
    }

    // Empty when no code right was set at SetUp.
    std::optional<TCodeRightData> savedRight;
    QStringList errors;
};

TEST_P(DiscardWindows, TheEditorRunsThroughItsModes)
{
    const TAssetData item = Item(0);
    // A snapshot of the items; approving, revoking and deleting a discard must leave it equal.
    const QString items = Dump(u"equipments"_s);
    TDiscardEditFrm *e = NewEditor(item);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->objectName(), u"DiscardEditFrm"_s);
    EXPECT_EQ(e->windowTitle(), u"设备报废"_s);
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdEditing);
    EXPECT_EQ(e->txtAssetCode1->text(), item.Code);
    EXPECT_EQ(e->txtAssetName1->text(), item.EqiName);
    EXPECT_EQ(e->edtDisDate1->AsDate(), QVariant(QDate::currentDate()));
    EXPECT_EQ(e->txtBillman1->text(), u"系统管理员"_s);
    EXPECT_TRUE(e->txtCheckman1->text().isEmpty());
    EXPECT_TRUE(e->edtDisCost1->text().isEmpty());
    EXPECT_EQ(e->edtDisCost1->EditType(), etNumber);
    EXPECT_TRUE(e->edtDisKind1->isEditable());
    EXPECT_EQ(e->edtDisKind1->count(), 0);
    EXPECT_TRUE(e->edtHandman1->isEditable());
    EXPECT_EQ(e->edtHandman1->count(), 0);
    EXPECT_TRUE(e->txtBillman1->isReadOnly());
    // 新增 stays off while the new request is unsaved.
    EXPECT_FALSE(e->actNew1->isEnabled());

    // 确定: the row is written and the editor shows it saved
    TypeRequest(e);
    e->btnOk1->click();
    ASSERT_EQ(e->Mode(), TChangeEditFrm::mdSaved);
    const int id = e->Shown().Id;
    // The fixture writes no discards before this, so the first one saved gets Id 1.
    ASSERT_EQ(id, 1);
    TDiscardData stored;
    ASSERT_TRUE(TDiscardSet::LoadData(id, stored));
    EXPECT_EQ(stored.AssetId, item.Id);
    // The date is stored at midnight.
    EXPECT_EQ(stored.DisDate.toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    EXPECT_EQ(stored.DisKind, u"变卖"_s);
    EXPECT_DOUBLE_EQ(stored.DisCost.toDouble(), 120.5);
    EXPECT_EQ(stored.DisReason, u"老化"_s);
    EXPECT_EQ(stored.Handman, u"李四"_s);
    EXPECT_EQ(stored.Remarks, u"第一行\n第二行"_s);
    EXPECT_EQ(stored.Billman, u"系统管理员"_s);
    EXPECT_TRUE(stored.CheckTime.isNull());
    EXPECT_TRUE(e->actDelete1->isEnabled());
    EXPECT_EQ(e->btnCheck1->text(), u"审核"_s);
    EXPECT_TRUE(e->btnCheck1->isEnabled());
    EXPECT_FALSE(e->btnOk1->isEnabled());

    // the watched boxes start editing ("取消" reads the row again); the cost
    // and the person in charge do not
    struct Edit
    {
        const char *Name;
        std::function<void(TDiscardEditFrm *)> Change;
        bool Edits;
    };
    // Four watched boxes put the editor into editing and enable 确定; cost and person leave it
    // saved.
    const Edit edits[] = {
        { "date", [](TDiscardEditFrm *f) { f->edtDisDate1->Editor()->setDate(QDate(2025, 3, 4)); }, true },
        { "kind", [](TDiscardEditFrm *f) { f->edtDisKind1->setEditText(u"拆解"_s); }, true },
        { "reason", [](TDiscardEditFrm *f) { f->edtDisReason1->setText(u"损坏"_s); }, true },
        { "remarks", [](TDiscardEditFrm *f) { f->edtRemarks1->setPlainText(u"另"_s); }, true },
        { "cost", [](TDiscardEditFrm *f) { f->edtDisCost1->setText(u"99"_s); }, false },
        { "person", [](TDiscardEditFrm *f) { f->edtHandman1->setEditText(u"王五"_s); }, false },
    };
    for (const Edit &c : edits) {
        SCOPED_TRACE(c.Name);
        // Each case starts from the stored row, reloaded by CancelAction. After the loop, the
        // stored reason and cost "120.5" come back, so the edit of the cost to "99" was never
        // saved.
        e->CancelAction();
        ASSERT_EQ(e->Mode(), TChangeEditFrm::mdSaved);
        c.Change(e);
        EXPECT_EQ(e->Mode(), c.Edits ? TChangeEditFrm::mdEditing : TChangeEditFrm::mdSaved);
        EXPECT_EQ(e->btnOk1->isEnabled(), c.Edits);
    }
    e->CancelAction();
    EXPECT_EQ(e->edtDisReason1->text(), u"老化"_s);
    EXPECT_EQ(e->edtDisCost1->text(), u"120.5"_s);

    // 审核 stamps the request only; 反审核 by its approver clears the stamp
    e->btnCheck1->click();
    ASSERT_EQ(e->Mode(), TChangeEditFrm::mdApproved);
    EXPECT_EQ(Scalar(u"select Checkman from discards where Id=1"_s).toString(), u"系统管理员"_s);
    EXPECT_FALSE(Scalar(u"select CheckTime from discards where Id=1"_s).isNull());
    EXPECT_EQ(e->txtCheckman1->text(), u"系统管理员"_s);
    EXPECT_FALSE(e->txtCheckTime1->text().isEmpty());
    EXPECT_EQ(e->btnCheck1->text(), u"反审核"_s);
    // An approved request can be neither deleted nor edited.
    EXPECT_FALSE(e->actDelete1->isEnabled());
    EXPECT_FALSE(e->edtDisReason1->isEnabled());
    EXPECT_EQ(Dump(u"equipments"_s), items);

    e->btnCheck1->click();
    ASSERT_EQ(e->Mode(), TChangeEditFrm::mdSaved);
    EXPECT_TRUE(Scalar(u"select CheckTime from discards where Id=1"_s).isNull());
    EXPECT_TRUE(Scalar(u"select Checkman from discards where Id=1"_s).toString().isEmpty());
    EXPECT_TRUE(e->txtCheckman1->text().isEmpty());
    EXPECT_EQ(Dump(u"equipments"_s), items);

    // 删除 asks, then the row is gone and the editor blank
    prompter->ClearEntries();
    // Answers the delete confirmation.
    prompter->QueueOk(true);
    e->actDelete1->trigger();
    EXPECT_EQ(prompter->Texts(), QStringList { u"\r\n确定要删除记录吗?\t"_s });
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdBlank);
    EXPECT_EQ(Discards(), 0);
    EXPECT_TRUE(e->txtAssetCode1->text().isEmpty());
    EXPECT_EQ(Dump(u"equipments"_s), items);
}

TEST_P(DiscardWindows, ApprovalRulesFollowTheStoredRowAndItsApprover)
{
    const QString items = Dump(u"equipments"_s);
    const int id = AddDiscard(Item(1).Id, QDate::currentDate(), u"变卖"_s, u"老化"_s);
    QPointer<TDiscardEditFrm> e = OpenEditor(id);
    ASSERT_TRUE(e);
    ASSERT_EQ(e->Mode(), TChangeEditFrm::mdSaved);

    // approved at another workstation meanwhile: the approval is refused,
    // says who changed the row when, and on 否 the editor stays as it was
    db->ExecSql(u"update discards set Checkman='别人', CheckTime=:Now where Id=:Id"_s,
                { Param(u"Now"_s, QDateTime::currentDateTime()), Param(u"Id"_s, id) });
    // Computed after the outside update, so it describes that change; the prompt is this text
    // followed by ReloadQuestion.
    const QString stale = RowVersion::StaleText(db, u"discards"_s, u"Id"_s, id);
    prompter->ClearEntries();
    prompter->QueueYes(false);
    e->btnCheck1->click();
    EXPECT_EQ(prompter->Texts(), QStringList { stale + ReloadQuestion });
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdSaved);
    EXPECT_TRUE(e->txtCheckman1->text().isEmpty());
    EXPECT_EQ(Scalar(u"select Checkman from discards where Id=:Id"_s, { Param(u"Id"_s, id) }).toString(), u"别人"_s);
    // on 是 it shows the row as stored: approved, and frozen
    prompter->QueueYes(true);
    e->btnCheck1->click();
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdApproved);
    EXPECT_EQ(e->txtCheckman1->text(), u"别人"_s);
    EXPECT_TRUE(e->lblApproved1->isVisibleTo(e));

    // approved by "sa"; another operator with every discard right may not revoke
    db->ExecSql(u"update discards set Checkman=null, CheckTime=null where Id=:Id"_s, { Param(u"Id"_s, id) });
    // The row has just been cleared in SQL; reloading lets sa approve it again.
    e->CancelAction();
    e->btnCheck1->click();
    ASSERT_EQ(e->Mode(), TChangeEditFrm::mdApproved);
    const QString approved = Dump(u"discards"_s);
    // The operator changes in place and holds all three discard rights, so the refusal comes from
    // the approver check, not from missing rights.
    CurrentOperator->LoginId = u"wang"_s;
    CurrentOperator->Name = u"王审核"_s;
    CurrentOperator->Rights = RightsText({ Rights::DiscardView, Rights::DiscardEdit, Rights::DiscardCheck });
    prompter->ClearEntries();
    e->btnCheck1->click();
    EXPECT_EQ(prompter->Texts(), QStringList { NotApprover });
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdApproved);
    EXPECT_EQ(e->txtCheckman1->text(), u"系统管理员"_s);
    EXPECT_EQ(Dump(u"discards"_s), approved);
    EXPECT_EQ(Dump(u"equipments"_s), items);
}

// 新增 in the editor and 申请 in the list for an item with one discard ask
// to show it; neither ever starts a second. Two discards written before get
// a new request without the question.
TEST_P(DiscardWindows, AnItemWithItsOneDiscardIsShownNotDiscardedTwice)
{
    // once has one pending discard and twice has two; otherId is an approved discard that the
    // editor cases start from.
    const TAssetData once = Item(2), twice = Item(3), other = Item(4);
    const int onceId = AddDiscard(once.Id, QDate(2025, 1, 10), u"变卖"_s, u"老化"_s);
    AddDiscard(twice.Id, QDate(2025, 2, 10));
    AddDiscard(twice.Id, QDate(2025, 2, 11));
    const int otherId = AddDiscard(other.Id, QDate(2025, 3, 10), QString(), QString(), true);

    struct Case
    {
        const char *Name;
        bool FromList; // else 新增 in an editor showing another discard
        int AssetId;
        std::optional<bool> Ok; // the answer to the question; none: no question
        int ShownId; // what the editor shows afterwards (0: a new request)
        int Mode;
    };
    // "editor, Cancel leaves it" keeps the editor on otherId, approved. "list, Cancel opens no
    // editor" closes the window. Neither adds a row.
    const Case cases[] = {
        { "editor, OK shows it", false, once.Id, true, onceId, TChangeEditFrm::mdSaved },
        { "editor, Cancel leaves it", false, once.Id, false, otherId, TChangeEditFrm::mdApproved },
        { "editor, two discards", false, twice.Id, std::nullopt, 0, TChangeEditFrm::mdEditing },
        { "list, OK shows it", true, once.Id, true, onceId, TChangeEditFrm::mdSaved },
        { "list, Cancel opens no editor", true, once.Id, false, 0, TChangeEditFrm::mdBlank },
        { "list, two discards", true, twice.Id, std::nullopt, 0, TChangeEditFrm::mdEditing },
    };
    TDiscardListFrm *list = ShowList();
    ASSERT_NE(list, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const int before = Discards();
        QPointer<TDiscardEditFrm> e;
        PickItem(c.AssetId);
        prompter->ClearEntries();
        // A std::optional tests here whether it holds an answer, not the answer itself, so the
        // Cancel cases also queue their false and expect the question.
        if (c.Ok)
            prompter->QueueOk(*c.Ok);
        if (c.FromList) {
            // The editor the list opens is found by comparing with the editors open before; e
            // stays null if none is left.
            const QList<TDiscardEditFrm *> old = Editors();
            list->actNew1->trigger();
            for (TDiscardEditFrm *f : Editors())
                if (!old.contains(f))
                    e = f;
        } else {
            e = OpenEditor(otherId);
            ASSERT_TRUE(e);
            e->actNew1->trigger();
        }
        EXPECT_EQ(modal.calls, 1);
        // The window opened from the list is gone, so e reads null.
        if (c.FromList && c.Mode == TChangeEditFrm::mdBlank) {
            // the window opened for the request goes when none was started
            EXPECT_FALSE(e);
            EXPECT_EQ(prompter->Texts(), QStringList { AlreadyDiscarded });
            EXPECT_EQ(Discards(), before);
            continue;
        }
        ASSERT_TRUE(e);
        if (c.Ok) {
            ASSERT_EQ(prompter->Entries().size(), 1);
            EXPECT_EQ(prompter->Entries().front().kind, ScriptedPrompter::Kind::OkCancel);
            EXPECT_EQ(prompter->Entries().front().icon, Prompter::Icon::Question);
            EXPECT_EQ(prompter->Entries().front().text, AlreadyDiscarded);
        } else
            EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
        EXPECT_EQ(e->Shown().Id, c.ShownId);
        EXPECT_EQ(e->Mode(), c.Mode);
        // Saving a new request adds exactly one row.
        if (c.Mode == TChangeEditFrm::mdEditing) {
            EXPECT_EQ(e->Shown().AssetId, c.AssetId);
            e->btnOk1->click();
            EXPECT_EQ(e->Mode(), TChangeEditFrm::mdSaved);
            EXPECT_EQ(Discards(), before + 1);
        } else
            EXPECT_EQ(Discards(), before);
        // Deleting through a null QPointer does nothing.
        delete e.data();
    }
    // After all six cases, the item with one discard still has only one.
    EXPECT_EQ(Count(u"select count(*) from discards where AssetId=:Id"_s, { Param(u"Id"_s, once.Id) }), 1);
}

// "是" saves and closes, or keeps the window and the edits when the save
// fails; "否" closes without saving; "取消" keeps the window.
TEST_P(DiscardWindows, TheCloseQuestionClosesOnlyWhenItMay)
{
    struct Case
    {
        const char *Name;
        Prompter::Answer Answer;
        bool RowGone; // the request was deleted elsewhere: saving is refused
        bool Closes;
        QString Stored; // the reason in the table afterwards
    };
    const Case cases[] = {
        { "yes", Prompter::Answer::Yes, false, true, u"损坏"_s },
        { "yes, failing", Prompter::Answer::Yes, true, false, QString() },
        { "no", Prompter::Answer::No, false, true, u"老化"_s },
        { "cancel", Prompter::Answer::Cancel, false, false, u"老化"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case writes its own request for the same item; the table is emptied at the end of
        // every case.
        const int id = AddDiscard(Item(5).Id, QDate::currentDate(), u"变卖"_s, u"老化"_s);
        QPointer<TDiscardEditFrm> e = OpenEditor(id);
        ASSERT_TRUE(e);
        ASSERT_TRUE(e->isVisible());
        e->edtDisReason1->setText(u"损坏"_s);
        ASSERT_EQ(e->Mode(), TChangeEditFrm::mdEditing);
        if (c.RowGone)
            db->ExecSql(u"delete from discards where Id=:Id"_s, { Param(u"Id"_s, id) });
        prompter->ClearEntries();
        prompter->QueueAnswer(c.Answer);
        e->actExit1->trigger();
        // Pending deferred deletions are processed, so a window closed through deleteLater is
        // destroyed and its QPointer reads null before the checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // a refused save says why
        QStringList shown { SaveQuestion };
        if (c.RowGone)
            shown << RowVersion::GoneText();
        ASSERT_EQ(prompter->Texts(), shown);
        EXPECT_EQ(prompter->Entries().front().icon, Prompter::Icon::Information);
        EXPECT_EQ(e.isNull(), c.Closes);
        if (e) {
            EXPECT_EQ(e->Mode(), TChangeEditFrm::mdEditing);
            EXPECT_EQ(e->edtDisReason1->text(), u"损坏"_s);
        }
        // In "yes, failing" the row is gone, so Scalar gives null and its text is empty, matching
        // the empty QString.
        EXPECT_EQ(Scalar(u"select DisReason from discards where Id=:Id"_s, { Param(u"Id"_s, id) }).toString(),
                  c.Stored);
        delete e.data();
        db->ExecSql(u"delete from discards"_s);
    }
}

TEST_P(DiscardWindows, TheListOpensOnThePendingAndCountsItsLabels)
{
    const QDate today = QDate::currentDate();
    // The day before the month's first day as MonthFirstDay gives it, so it falls in the previous
    // month.
    const QDate lastMonth = MonthFirstDay(today).addDays(-1);
    const int a = Item(0).Id, b = Item(1).Id;
    // Two requests are this month (one pending, one approved) and two are last month (one pending,
    // one approved). That gives 本月申请(2) and 待审核(2), and the list opens on the two pending.
    const int pendingNow = AddDiscard(a, today, u"变卖"_s, u"老化"_s);
    const int approvedNow = AddDiscard(b, MonthFirstDay(today), u"拆解"_s, u"损坏"_s, true);
    const int pendingBefore = AddDiscard(b, lastMonth, u"变卖"_s, u"事故"_s);
    AddDiscard(a, lastMonth, u"捐赠"_s, u"老化"_s, true);

    TDiscardListFrm *list = ShowList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->objectName(), u"DiscardListFrm"_s);
    EXPECT_EQ(list->windowTitle(), u"设备报废中心"_s);
    EXPECT_EQ(list->Grid1->Tag, 206);
    EXPECT_EQ(list->actNew1->text(), u"申请"_s);
    EXPECT_EQ(list->actOpen1->text(), u"查看"_s);
    // A second call returns the same window rather than opening another.
    EXPECT_EQ(ShowChangeList(TChangeKind::Discard), list);
    EXPECT_EQ(Rows(list), (QList<int> { pendingNow, pendingBefore }));
    EXPECT_EQ(list->QuickLabelText(u"lblThisMonth1"_s), u"本月申请(2)"_s);
    EXPECT_EQ(list->QuickLabelText(u"lblUnchecks1"_s), u"待审核(2)"_s);

    list->ClickQuickLabel(u"lblThisMonth1"_s);
    EXPECT_EQ(Rows(list), (QList<int> { pendingNow, approvedNow }));
    list->ClickQuickLabel(u"lblUnchecks1"_s);
    EXPECT_EQ(Rows(list), (QList<int> { pendingNow, pendingBefore }));

    // 查看 opens the current row's request; the list follows its approval
    list->Set()->DataSet()->First();
    const int current = list->Set()->IdFld->AsInteger();
    list->actOpen1->trigger();
    ASSERT_EQ(Editors().size(), 1);
    TDiscardEditFrm *e = Editors().front();
    EXPECT_EQ(e->Shown().Id, current);
    e->btnCheck1->click();
    ASSERT_EQ(e->Mode(), TChangeEditFrm::mdApproved);
    // The approved row leaves the pending view at once, and the count drops from 2 to 1.
    EXPECT_FALSE(Rows(list).contains(current));
    EXPECT_EQ(list->QuickLabelText(u"lblUnchecks1"_s), u"待审核(1)"_s);
}

// The filter boxes narrow the list ("查找" ignores the first filter); the way
// of disposal and the reason match where they stand, taken literally;
// "重置" empties every box.
TEST_P(DiscardWindows, TheFilterBoxesNarrowTheListLiterally)
{
    const TAssetData a = Item(0), b = Item(1);
    // The kinds and reasons hold % and _ so literal matching can be checked: "%" matches only
    // "100%回收", "拆_" matches "拆_解" but not "拆解", and a quote matches nothing without raising an
    // error.
    const int sold = AddDiscard(a.Id, QDate(2025, 4, 1), u"变卖"_s, u"老化严重"_s);
    const int percent = AddDiscard(b.Id, QDate(2025, 5, 1), u"100%回收"_s, u"损坏"_s, true);
    const int underscore = AddDiscard(b.Id, QDate(2025, 6, 1), u"拆_解"_s, u"事故_1"_s);
    const int plain = AddDiscard(a.Id, QDate(2025, 7, 1), u"拆解"_s, u"事故"_s);

    TDiscardListFrm *list = ShowList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->edtDisKind1->isEditable());
    EXPECT_EQ(list->edtDisKind1->count(), 0);
    EXPECT_TRUE(list->edtDisReason1->isEditable());
    EXPECT_EQ(list->edtDisReason1->count(), 0);
    EXPECT_TRUE(list->edtDisDate1->AsDate().isNull());

    struct Case
    {
        const char *Name;
        std::function<void(TDiscardListFrm *)> Fill;
        QList<int> Rows;
    };
    const Case cases[] = {
        { "nothing", [](TDiscardListFrm *) {}, { sold, percent, underscore, plain } },
        { "code", [&](TDiscardListFrm *l) { l->edtAssetCode1->setText(a.Code); }, { sold, plain } },
        { "dates",
          [](TDiscardListFrm *l) {
              l->edtDisDate1->SetAsDate(QDate(2025, 5, 1));
              l->edtDisDate2->SetAsDate(QDate(2025, 6, 1));
          },
          { percent, underscore } },
        { "kind contains", [](TDiscardListFrm *l) { l->edtDisKind1->setEditText(u"回收"_s); }, { percent } },
        { "kind percent", [](TDiscardListFrm *l) { l->edtDisKind1->setEditText(u"%"_s); }, { percent } },
        { "kind underscore", [](TDiscardListFrm *l) { l->edtDisKind1->setEditText(u"拆_"_s); }, { underscore } },
        { "kind quote", [](TDiscardListFrm *l) { l->edtDisKind1->setEditText(u"变'"_s); }, {} },
        { "reason contains", [](TDiscardListFrm *l) { l->edtDisReason1->setEditText(u"老化"_s); }, { sold } },
        { "reason underscore", [](TDiscardListFrm *l) { l->edtDisReason1->setEditText(u"_"_s); }, { underscore } },
        { "kind and reason",
          [](TDiscardListFrm *l) {
              l->edtDisKind1->setEditText(u"拆"_s);
              l->edtDisReason1->setEditText(u"事故"_s);
          },
          { underscore, plain } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case starts from emptied boxes, checked one by one.
        list->btnReset1->click();
        EXPECT_TRUE(list->edtAssetCode1->text().isEmpty());
        EXPECT_TRUE(list->edtDisDate1->AsDate().isNull());
        EXPECT_TRUE(list->edtDisDate2->AsDate().isNull());
        EXPECT_TRUE(list->edtDisKind1->currentText().isEmpty());
        EXPECT_TRUE(list->edtDisReason1->currentText().isEmpty());
        c.Fill(list);
        list->btnFind1->click();
        EXPECT_EQ(Rows(list), c.Rows);
    }
}

// A request saved in an editor of its own shows in the open list at once,
// with the counts; deleting it takes it away again.
TEST_P(DiscardWindows, TheListFollowsAnEditorsSave)
{
    TDiscardListFrm *list = ShowList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(Rows(list).isEmpty());
    EXPECT_EQ(list->QuickLabelText(u"lblUnchecks1"_s), u"待审核(0)"_s);

    TDiscardEditFrm *e = NewEditor(Item(6));
    ASSERT_NE(e, nullptr);
    TypeRequest(e);
    e->btnOk1->click();
    ASSERT_EQ(e->Mode(), TChangeEditFrm::mdSaved);
    const int id = e->Shown().Id;
    // The list shows the saved request without being refreshed by the test.
    EXPECT_EQ(Rows(list), QList<int> { id });
    EXPECT_EQ(list->QuickLabelText(u"lblUnchecks1"_s), u"待审核(1)"_s);
    EXPECT_EQ(list->QuickLabelText(u"lblThisMonth1"_s), u"本月申请(1)"_s);
    EXPECT_EQ(list->Set()->DataSet()->FieldByName(u"DisReason"_s)->AsString(), u"老化"_s);

    e->edtDisReason1->setText(u"损坏"_s);
    e->btnOk1->click();
    EXPECT_EQ(list->Set()->DataSet()->FieldByName(u"DisReason"_s)->AsString(), u"损坏"_s);

    // Answers the delete confirmation.
    prompter->QueueOk(true);
    e->actDelete1->trigger();
    EXPECT_TRUE(Rows(list).isEmpty());
    EXPECT_EQ(list->QuickLabelText(u"lblUnchecks1"_s), u"待审核(0)"_s);
}

// The open dialog lists every discard and narrows them by date.
TEST_P(DiscardWindows, TheOpenDialogFindsByDateAndShowsThePick)
{
    const int early = AddDiscard(Item(0).Id, QDate(2025, 1, 5));
    const int late = AddDiscard(Item(1).Id, QDate(2025, 8, 5), QString(), QString(), true);
    TDiscardEditFrm *e = OpenEditor(early);
    ASSERT_NE(e, nullptr);
    // The dialog starts with both discards; a date of 8-1 leaves only the 8-5 row, and OK picks
    // it. The editor then shows it approved, since it was written approved.
    modal.On([&](QDialog *d, int) -> int {
        auto *open = As<TChangeOpenFrm>(d);
        EXPECT_EQ(open->objectName(), u"DiscardOpenFrm"_s);
        EXPECT_EQ(open->Grid1->Tag, 257);
        EXPECT_EQ(open->lkpDate1->objectName(), u"lkpDisDate1"_s);
        EXPECT_EQ(open->Set()->RecordCount(), 2);
        open->lkpDate1->SetAsDate(QDate(2025, 8, 1));
        open->btnFind1->click();
        EXPECT_EQ(open->Set()->RecordCount(), 1);
        open->btnOk1->click();
        return open->result();
    });
    e->actOpen1->trigger();
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(e->Shown().Id, late);
    EXPECT_EQ(e->Mode(), TChangeEditFrm::mdApproved);
}

// Opening needs 211; saving and deleting 212, approving 214: a refusal names
// its number and writes nothing.
TEST_P(DiscardWindows, EachCommandChecksTheRightOfTheKind)
{
    const int id = AddDiscard(Item(0).Id, QDate::currentDate(), u"变卖"_s, u"老化"_s);
    const QString stored = Dump(u"discards"_s);
    ExpectRightRefused([] { MakeChangeEditor(TChangeKind::Discard); }, Rights::DiscardView);

    // The view right alone lets the editor open; every command below needs a right it lacks.
    CurrentOperator->Rights = RightsText({ Rights::DiscardView });
    QPointer<TDiscardEditFrm> e = OpenEditor(id);
    ASSERT_TRUE(e);
    struct Case
    {
        const char *Name;
        std::function<void(TDiscardEditFrm *)> Command;
        int Right;
        // A refused save leaves the edit in place, so the mode stays editing; a refused delete or
        // approve stays saved.
        int Mode; // afterwards
    };
    const Case cases[] = {
        { "save",
          [](TDiscardEditFrm *f) {
              f->edtDisReason1->setText(u"损坏"_s);
              f->btnOk1->click();
          },
          Rights::DiscardEdit, TChangeEditFrm::mdEditing },
        { "delete", [](TDiscardEditFrm *f) { f->actDelete1->trigger(); }, Rights::DiscardEdit,
          TChangeEditFrm::mdSaved },
        { "approve", [](TDiscardEditFrm *f) { f->btnCheck1->click(); }, Rights::DiscardCheck, TChangeEditFrm::mdSaved },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Reloads the stored row, so each command starts from saved.
        e->CancelAction();
        ASSERT_EQ(e->Mode(), TChangeEditFrm::mdSaved);
        prompter->ClearEntries();
        c.Command(e);
        EXPECT_EQ(prompter->Texts(),
                  QStringList { Info(u"对不起,您没有该功能的操作权限,请与管理员联系(%1)."_s.arg(c.Right)) });
        EXPECT_EQ(e->Mode(), c.Mode);
        EXPECT_EQ(Dump(u"discards"_s), stored);
    }
}

ZQ_INSTANTIATE_ENGINES(DiscardWindows);
