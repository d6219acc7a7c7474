/*
 * Tests the accident report editor, its open dialog and the accident list. SetUp seeds departments
 * 1, 2 and 11 (11 under 1), the categories with the same ids and codes, and two equipment rows,
 * then logs in "sa" with its code right. Reports reach the database either straight through Insert
 * or through the editor in SavedReport. Tests then drive the editor's actions, answer modal
 * dialogs through modal.On and prompts through prompter, and check Mode, the button State and rows
 * read by SQL. TearDown deletes every editor and list still open, requires that no errors were
 * collected, and restores the code right saved in SetUp.
 */
#include "ShellTestSupport.h"
#include "data/RowVersion.h"
#include "forms/Command.h"
#include "grids/Gridcx.h"
#include "grids/ZqComboBox.h"
#include "grids/ZqDateTimePicker.h"
#include "grids/ZqEdit.h"
#include "grids/ZqMemo.h"
#include "ledger/AssetSet.h"
#include "ledger/CodeRight.h"
#include "ledger/ui/AssetEditFrm.h"
#include "ledger/ui/AssetPickFrm.h"
#include "maintenance/AccidentSet.h"
#include "maintenance/ui/AccidentFrms.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QToolBar>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Compared verbatim, including the leading line break and the trailing tab.
const QString SaveQuestion = u"\r\n数据已经修改,是否需要保存?\t"_s;

} // namespace

// Two items: JX-001 in department 1 (category 01, status 在用 of the initial rows) and JX-002 in
// department 2 (category 02); the departments 1 and 2, department 11 below
// 1; "sa" logged in.
class AccidentWindows : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The code right is saved only if one exists; TearDown restores the saved copy, or an
        // unrestricted one when nothing was saved.
        if (CurrentCodeRight)
            savedRight = *CurrentCodeRight;
        SetExceptionHandler([this](const QString &message, const QString &) { errors << message; });
        // Each tuple fills both department and equicatas, so department 11 (code 0101) sits under
        // 1 in both tables and SlfId equals the Id.
        for (const auto &[id, code, parent] :
             { std::tuple { 1, u"01"_s, 0 }, std::tuple { 2, u"02"_s, 0 }, std::tuple { 11, u"0101"_s, 1 } }) {
            const TDBParameters p { Param(u"Id"_s, id), Param(u"Code"_s, code),
                                    Param(u"Name"_s, QString(u"部门"_s + code)), Param(u"PrtId"_s, parent) };
            db->ExecSql(
                u"insert into department(Id, Code, Name, SlfId, PrtId) values (:Id, :Code, :Name, :Id, :PrtId)"_s, p);
            db->ExecSql(
                u"insert into equicatas(Id, Code, Name, SlfId, PrtId) values (:Id, :Code, :Name, :Id, :PrtId)"_s, p);
        }
        // Equipment n has category n, department n and status 1, so JX-001 is in department 1 and
        // JX-002 in department 2.
        for (int id = 1; id <= 2; ++id)
            db->ExecSql(
                u"insert into equipments(Id, Code, EqiName, PartNo, Manufactory, CataId, UseDeptId, Fixplace, "
                u"Functionary, StatusId) values (:Id, :Code, :EqiName, 'C6140', '沈阳机床', :Id, :Id, :Fixplace, "
                u":Functionary, 1)"_s,
                { Param(u"Id"_s, id), Param(u"Code"_s, u"JX-00%1"_s.arg(id)), Param(u"EqiName"_s, u"车床%1"_s.arg(id)),
                  Param(u"Fixplace"_s, u"厂房%1"_s.arg(id)), Param(u"Functionary"_s, u"操作员%1"_s.arg(id)) });
        CurrentOperator->LoadOperator(u"sa"_s);
        SetupCurrentCodeRight(*CurrentOperator);
    }
    void TearDown() override
    {
        // The windows are gathered into QPointers first, so one that was already deleted through
        // another becomes null, and deleting null does nothing.
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TAccidentEditorFrm *>(w) || qobject_cast<TAccidentListFrm *>(w))
                windows << w;
        // as_const keeps the loop from detaching the list.
        for (const QPointer<QWidget> &w : std::as_const(windows))
            delete w.data();
        // Checked after the windows are gone, so messages raised while they close are counted too.
        EXPECT_TRUE(errors.isEmpty()) << Shown(errors);
        SetExceptionHandler({});
        if (CurrentCodeRight)
            *CurrentCodeRight = savedRight ? *savedRight : UnrestrictedCodeRight();
        ShellTest::TearDown();
    }

    TAssetData Asset(int id)
    {
        TAssetData d;
        EXPECT_TRUE(TAssetSet::LoadData(id, d)) << id;
        return d;
    }
    int Count(const QString &sql) { return Scalar(sql).toInt(); }

    // A report written straight into the table.
    struct Report
    {
        int Id = 0;
        // By default a report belongs to item 1, is dated 2026-03-01 00:00 and is in department 1;
        // Id has to be set by the caller.
        int AssetId = 1;
        QDateTime AccDate = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
        QVariant AccMoney = {};
        QString AccClass = {};
        QString AccBrief = {};
        int AccDeptId = 1;
    };
    void Insert(const Report &r)
    {
        // The code is built from the id, e.g. Id 3 gives SGBG3, unlike the editor's numbered
        // codes.
        db->ExecSql(u"insert into accidents(Id, Code, AssetId, AccDate, AccDeptId, AccMoney, AccClass, AccBrief) "
                    u"values (:Id, :Code, :AssetId, :AccDate, :AccDeptId, :AccMoney, :AccClass, :AccBrief)"_s,
                    { Param(u"Id"_s, r.Id), Param(u"Code"_s, u"SGBG%1"_s.arg(r.Id)), Param(u"AssetId"_s, r.AssetId),
                      Param(u"AccDate"_s, r.AccDate), Param(u"AccDeptId"_s, r.AccDeptId),
                      Param(u"AccMoney"_s, r.AccMoney), Param(u"AccClass"_s, r.AccClass),
                      Param(u"AccBrief"_s, r.AccBrief) });
    }

    // A new report for the item with a reporter typed, saved; answers its key.
    int SavedReport(int item)
    {
        // The reporter is filled in before saving, and the stored value 报告人 is what later cases
        // expect to find restored.
        TAccidentEditorFrm *e = NewAccidentEditor(Asset(item));
        e->Edit8->setText(u"报告人"_s);
        EXPECT_TRUE(e->OkAction());
        // The key is read before the editor is deleted.
        const int id = e->Shown().Id;
        delete e;
        return id;
    }

    struct Buttons
    {
        // Fields stands for whether the place box Edit2 is enabled.
        bool New, Open, Delete, Prior, Ok, Cancel, Fields;
        // The defaulted comparison lets a whole button state be checked in one EXPECT_EQ.
        bool operator==(const Buttons &) const = default;
    };
    static Buttons State(const TAccidentEditorFrm *e)
    {
        return { e->actNew1->isEnabled(),   e->actOpen1->isEnabled(), e->actDelete1->isEnabled(),
                 e->actPrior1->isEnabled(), e->btnOk1->isEnabled(),   e->btnCancel1->isEnabled(),
                 e->Edit2->isEnabled() };
    }

    // Empty when no code right existed at SetUp.
    std::optional<TCodeRightData> savedRight;
    QStringList errors;
};

TEST_P(AccidentWindows, AReportIsFilledFromItsItemAndNumberedAtItsFirstSave)
{
    auto *e = new TAccidentEditorFrm();
    EXPECT_EQ(e->windowTitle(), u"事故报告"_s);
    EXPECT_EQ(e->lblTitle1->text(), u"事故报告单"_s);
    EXPECT_EQ(e->Mode(), TAccidentEditorFrm::mdBlank);
    // A blank editor offers only 新建 and 打开; everything else is disabled.
    EXPECT_EQ(State(e), (Buttons { true, true, false, false, false, false, false }));
    delete e;

    e = NewAccidentEditor(Asset(1));
    EXPECT_EQ(e->Mode(), TAccidentEditorFrm::mdEditing);
    // Editing disables navigation and deletion and enables OK, Cancel and the fields.
    EXPECT_EQ(State(e), (Buttons { false, false, false, false, true, true, true }));
    // Order: item code, name, model, maker, department, place, operator, status, all taken from
    // item 1 and its department.
    const QStringList shown { e->Edit4->text(),    e->Edit5->text(), e->Edit6->text(), e->Edit7->text(),
                              e->edtDept1->text(), e->Edit2->text(), e->Edit1->text(), e->Edit3->text() };
    EXPECT_EQ(shown,
              (QStringList { u"JX-001"_s, u"车床1"_s, u"C6140"_s, u"沈阳机床"_s, u"部门01"_s, u"厂房1"_s, u"操作员1"_s,
                             u"在用"_s }));
    EXPECT_EQ(e->dtpAccDate1->AsDate().toDate(), QDate::currentDate());
    EXPECT_TRUE(e->edtAccMoney1->text().isEmpty());
    // Before the first save the number label shows only the prefix.
    EXPECT_EQ(e->lblCode1->text(), u"NO."_s);
    EXPECT_FALSE(e->actRepair1->isEnabled()) << "no repair order of an accident can be saved yet";
    EXPECT_FALSE(e->actPrint1->isEnabled()) << "nothing saved to print yet";

    e->edtAccMoney1->setText(u"1250.5"_s);
    e->Memo2->setPlainText(u"调查"_s);
    ASSERT_TRUE(e->OkAction());
    EXPECT_EQ(e->Mode(), TAccidentEditorFrm::mdSaved);
    EXPECT_EQ(State(e), (Buttons { true, true, true, true, false, false, true }));
    EXPECT_EQ(e->Shown().Id, 1);
    const QString code = Scalar(u"select Code from accidents where Id=1"_s).toString();
    // The first save assigns a code of SGBG followed by 14 digits and shows it after the prefix.
    EXPECT_TRUE(QRegularExpression(u"^SGBG\\d{14}$"_s).match(code).hasMatch()) << code.toStdString();
    EXPECT_EQ(e->lblCode1->text(), u"NO."_s + code);
    EXPECT_EQ(Scalar(u"select AccDeptId from accidents where Id=1"_s).toInt(), 1);
    EXPECT_DOUBLE_EQ(Scalar(u"select AccMoney from accidents where Id=1"_s).toDouble(), 1250.5);
    EXPECT_EQ(Scalar(u"select Invests from accidents where Id=1"_s).toString(), u"调查"_s);

    // saving again keeps the number
    e->Edit8->setText(u"张三"_s);
    ASSERT_TRUE(e->OkAction());
    // A later save keeps the code and updates the same row.
    EXPECT_EQ(Scalar(u"select Code from accidents where Id=1"_s).toString(), code);
    EXPECT_EQ(Count(u"select count(*) from accidents"_s), 1);

    prompter->QueueOk(true);
    // An accepted delete removes the row and empties the editor.
    ASSERT_TRUE(e->DeleteAction());
    EXPECT_EQ(e->Mode(), TAccidentEditorFrm::mdBlank);
    EXPECT_EQ(Count(u"select count(*) from accidents"_s), 0);
    EXPECT_TRUE(e->Edit4->text().isEmpty());
}

// Which boxes move a saved report to editing: every one the user types the
// circumstances into, none of the item's.
TEST_P(AccidentWindows, WatchedBoxesStartEditingAndCancelShowsTheStoredReport)
{
    const int id = SavedReport(1);
    TAccidentEditorFrm *e = OpenAccidentEditor(id);
    ASSERT_NE(e, nullptr);
    struct Case
    {
        const char *Name;
        std::function<void()> Change;
        bool Watched;
    };
    TDeptData other;
    other.Id = 2;
    other.Name = u"部门02"_s;
    const Case cases[] = {
        { "date", [&] { e->dtpAccDate1->Editor()->setDate(QDate(2020, 1, 2)); }, true },
        { "department", [&] { e->edtDept1->SetDept(other); }, true },
        { "place", [&] { e->Edit2->setText(u"x"_s); }, true },
        { "operator", [&] { e->Edit1->setText(u"x"_s); }, true },
        { "status", [&] { e->Edit3->setText(u"x"_s); }, true },
        { "reporter", [&] { e->Edit8->setText(u"x"_s); }, true },
        { "level", [&] { e->cmbAccClass1->setEditText(u"重大"_s); }, true },
        { "nature", [&] { e->cmbAccProp1->setEditText(u"责任"_s); }, true },
        { "loss", [&] { e->edtAccMoney1->setText(u"3"_s); }, true },
        { "description", [&] { e->Memo1->setPlainText(u"x"_s); }, true },
        { "investigation", [&] { e->Memo2->setPlainText(u"x"_s); }, true },
        { "summary", [&] { e->Memo3->setPlainText(u"x"_s); }, true },
        { "item code", [&] { e->Edit4->setText(u"x"_s); }, false },
        { "item name", [&] { e->Edit5->setText(u"x"_s); }, false },
        { "item model", [&] { e->Edit6->setText(u"x"_s); }, false },
        { "item maker", [&] { e->Edit7->setText(u"x"_s); }, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from the stored report, so only its one change is tested.
        ASSERT_TRUE(e->LoadAccident(id));
        c.Change();
        // Watched boxes switch a saved report to editing; the item's own boxes do not.
        EXPECT_EQ(e->Mode(), c.Watched ? TAccidentEditorFrm::mdEditing : TAccidentEditorFrm::mdSaved);
        e->CancelAction();
        EXPECT_EQ(e->Mode(), TAccidentEditorFrm::mdSaved);
        // Cancel shows the stored values again, both the report's and the item's.
        EXPECT_EQ(e->Edit8->text(), u"报告人"_s);
        EXPECT_EQ(e->Edit4->text(), u"JX-001"_s);
    }
    // 取消 of a report never saved empties the editor
    e->NewAccident(Asset(2));
    e->CancelAction();
    EXPECT_EQ(e->Mode(), TAccidentEditorFrm::mdBlank);
    EXPECT_TRUE(e->Edit4->text().isEmpty());
}

// The close question while a report is being edited: what each answer does
// to the window and to the database.
TEST_P(AccidentWindows, TheCloseQuestionSavesOnlyWhenAskedAndKeepsAFailedSave)
{
    struct Case
    {
        const char *Name;
        Prompter::Answer Answer;
        bool RowGone; // the stored report vanished: the save is refused and says so
        bool Closed;
        QString Stored; // the reporter in the table afterwards
    };
    const Case cases[] = {
        { "yes saves and closes", Prompter::Answer::Yes, false, true, u"新报告人"_s },
        { "yes with a failing save stays", Prompter::Answer::Yes, true, false, QString() },
        { "no closes without saving", Prompter::Answer::No, false, true, u"报告人"_s },
        { "cancel stays", Prompter::Answer::Cancel, false, false, u"报告人"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from an empty table, so the final query sees at most the one report.
        db->ExecSql(u"delete from accidents"_s);
        const int id = SavedReport(1);
        QPointer<TAccidentEditorFrm> e = OpenAccidentEditor(id);
        e->Edit8->setText(u"新报告人"_s);
        if (c.RowGone)
            db->ExecSql(u"delete from accidents"_s);
        prompter->ClearEntries();
        prompter->QueueAnswer(c.Answer);
        e->actExit1->trigger();
        // Deferred deletions are flushed, so a window that closed is really gone before e.isNull()
        // is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(prompter->Texts().value(0), SaveQuestion);
        if (c.RowGone) {
            // A failed save is reported with the row-gone text right after the question.
            EXPECT_EQ(prompter->Texts().value(1), RowVersion::GoneText());
        }
        EXPECT_EQ(e.isNull(), c.Closed);
        // With the row deleted the query finds nothing, and an empty string is expected.
        EXPECT_EQ(Scalar(u"select Reportman from accidents"_s).toString(), c.Stored);
        if (e) {
            EXPECT_EQ(e->Edit8->text(), u"新报告人"_s) << "the edits stay";
            EXPECT_EQ(e->Mode(), TAccidentEditorFrm::mdEditing);
            delete e.data();
        }
    }
    // nothing edited: no question
    QPointer<TAccidentEditorFrm> e = OpenAccidentEditor(SavedReport(2));
    prompter->ClearEntries();
    e->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(prompter->Texts().isEmpty());
    EXPECT_TRUE(e.isNull());
}

TEST_P(AccidentWindows, TheOpenDialogShowsTheTenNewestUntilADateRangeIsAsked)
{
    // one report a day from 1 March, the last one late in its day
    for (int id = 1; id <= 12; ++id)
        Insert({ .Id = id, .AccDate = QDateTime(QDate(2026, 3, id), QTime(id == 12 ? 23 : 0, 30)) });
    auto *e = new TAccidentEditorFrm();
    int picked = 0;
    modal.On([&](QDialog *d, int) -> int {
        auto *o = As<TAccidentOpenFrm>(d);
        EXPECT_EQ(o->windowTitle(), u"打开..."_s);
        EXPECT_EQ(o->size(), QSize(630, 500));
        // With no dates the dialog lists the 10 newest, ids 12 down to 3, with 12 first.
        EXPECT_EQ(o->Set()->RecordCount(), 10);
        EXPECT_EQ(o->Set()->IdFld->AsInteger(), 12) << "newest first";
        EXPECT_TRUE(o->edtAccdate1->AsDate().isNull());
        EXPECT_TRUE(o->edtAccdate2->AsDate().isNull());
        o->edtAccdate1->SetAsDate(QDate(2026, 3, 2));
        o->edtAccdate2->SetAsDate(QDate(2026, 3, 12));
        o->btnFind1->click();
        // March 2 to 12 gives ids 2 to 12, i.e. 11 rows: report 12 at 23:30 counts, and no 10-row
        // limit applies.
        EXPECT_EQ(o->Set()->RecordCount(), 11) << "the end day whole, no limit";
        o->edtAccdate1->SetAsDate(QVariant());
        o->edtAccdate2->SetAsDate(QVariant());
        o->btnFind1->click();
        // With both dates cleared, all 12 reports are listed.
        EXPECT_EQ(o->Set()->RecordCount(), 12);
        EXPECT_TRUE(o->Set()->DataSet()->Locate(u"Id"_s, 5));
        picked = o->Set()->IdFld->AsInteger();
        // The double click picks the current row and ends the dialog, whose result is returned.
        emit o->Grid1->dblClicked();
        return o->result();
    });
    e->actOpen1->trigger();
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(picked, 5);
    EXPECT_EQ(e->Shown().Id, 5);
    EXPECT_EQ(e->Mode(), TAccidentEditorFrm::mdSaved);
    delete e;
}

// The list's filter boxes, each on its own, against a fixed set of reports.
TEST_P(AccidentWindows, TheListFiltersLiterallyAndResetEmptiesTheBoxes)
{
    // Report 1: item 1, department 1, loss 100, level 一般, and a brief containing a percent sign.
    Insert({ .Id = 1,
             .AccDate = QDateTime(QDate(2026, 3, 1), QTime(8, 0)),
             .AccMoney = 100.0,
             .AccClass = u"一般"_s,
             .AccBrief = u"100% 损坏"_s });
    // Report 2 is in department 11 at 17:45 on March 5, and the repair row below makes it the only
    // repaired one.
    Insert({ .Id = 2,
             .AccDate = QDateTime(QDate(2026, 3, 5), QTime(17, 45)),
             .AccMoney = 500.0,
             .AccClass = u"一般事故"_s,
             .AccBrief = u"漏油"_s,
             .AccDeptId = 11 });
    // Report 3 is item 2 (category 2), department 2, loss 900, with no level and no brief.
    Insert({ .Id = 3,
             .AssetId = 2,
             .AccDate = QDateTime(QDate(2026, 3, 6), QTime(0, 0)),
             .AccMoney = 900.0,
             .AccDeptId = 2 });
    db->ExecSql(u"insert into repairs(Id, Code, AccId) values (1, 'WX1', 2)"_s);
    TAccidentListFrm *list = ShowAccidentList();
    EXPECT_EQ(list->windowTitle(), u"设备事故"_s);
    // A second call returns the same list window.
    EXPECT_EQ(ShowAccidentList(), list) << "one list";
    EXPECT_EQ(list->Set()->RecordCount(), 3) << "every report at first";

    TDeptData dept;
    dept.Id = 1;
    dept.Code = u"01"_s;
    TEquiCataData cata;
    cata.Id = 2;
    cata.Code = u"02"_s;
    struct Case
    {
        const char *Name;
        std::function<void()> Type;
        QList<int> Ids;
    };
    const Case cases[] = {
        { "up to a day, its whole", [&] { list->edtAccDate2->SetAsDate(QDate(2026, 3, 5)); }, { 1, 2 } },
        { "from a day", [&] { list->edtAccDate1->SetAsDate(QDate(2026, 3, 5)); }, { 2, 3 } },
        { "loss from", [&] { list->edtAccMoney1->setText(u"500"_s); }, { 2, 3 } },
        { "loss range",
          [&] {
              list->edtAccMoney1->setText(u"100"_s);
              list->edtAccMoney2->setText(u"500"_s);
          },
          { 1, 2 } },
        { "level equal, not contained", [&] { list->edtAccClass1->setEditText(u"一般"_s); }, { 1 } },
        { "repaired", [&] { list->edtIsRepaired1->setCurrentIndex(1); }, { 2 } },
        { "not repaired", [&] { list->edtIsRepaired1->setCurrentIndex(2); }, { 1, 3 } },
        { "a percent sign is a character", [&] { list->edtKeyword1->setText(u"0%"_s); }, { 1 } },
        { "a lone percent sign too", [&] { list->edtKeyword1->setText(u"%"_s); }, { 1 } },
        { "a quote is a character", [&] { list->edtAssetCode1->setText(u"JX'"_s); }, {} },
        { "asset code contains", [&] { list->edtAssetCode1->setText(u"002"_s); }, { 3 } },
        { "department with those below", [&] { list->edtUseDept1->SetDept(dept); }, { 1, 2 } },
        { "category", [&] { list->edtEquiCata1->SetCata(cata); }, { 3 } },
    };
    // Ids are sorted, so the checks do not depend on the list's row order.
    const auto ids = [&] {
        QList<int> found;
        TDataSet *ds = list->Set()->DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            found << list->Set()->IdFld->AsInteger();
        std::sort(found.begin(), found.end());
        return found;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Reset before each case, so only that case's box is filled.
        list->ResetAction();
        c.Type();
        list->btnFind1->click();
        EXPECT_EQ(ids(), c.Ids);
    }
    list->ResetAction();
    EXPECT_TRUE(list->edtAccMoney2->text().isEmpty());
    EXPECT_TRUE(list->edtAccDate2->AsDate().isNull());
    // A cleared department box has tag 0.
    EXPECT_EQ(list->edtUseDept1->Tag(), 0);
    EXPECT_EQ(list->edtIsRepaired1->currentText(), u"不限"_s);
    EXPECT_TRUE(list->PrintAction1->isEnabled());
    EXPECT_TRUE(list->StatAction1->isEnabled());
}

TEST_P(AccidentWindows, EnterFindsAndEscapeResetsInTheFilterPanelAndTheCheckItemsHide)
{
    Insert({ .Id = 1, .AccBrief = u"漏油"_s });
    Insert({ .Id = 2, .AccBrief = u"断裂"_s });
    TAccidentListFrm *list = ShowAccidentList();
    list->edtKeyword1->setText(u"漏油"_s);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return in a filter box runs the search, leaving the one report with 漏油.
    QCoreApplication::sendEvent(list->edtKeyword1, &enter);
    EXPECT_EQ(list->Set()->RecordCount(), 1);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape clears the box instead of closing the list.
    QCoreApplication::sendEvent(list->edtKeyword1, &escape);
    EXPECT_TRUE(list->edtKeyword1->text().isEmpty());
    EXPECT_TRUE(list->isVisible()) << "Escape in the panel does not close the list";

    // The checkable actions show and hide the toolbar and the filter panel.
    list->ToolBarAction1->setChecked(false);
    list->FindPanelAction1->setChecked(false);
    EXPECT_FALSE(list->ToolBar1->isVisible());
    EXPECT_FALSE(list->FindPanel1->isVisible());
    list->FindPanelAction1->setChecked(true);
    EXPECT_TRUE(list->FindPanel1->isVisible());
}

TEST_P(AccidentWindows, TheListFollowsEverySaveAndDeleteAndStepsThroughItsRows)
{
    const int a = SavedReport(1), b = SavedReport(2), c = SavedReport(1);
    TAccidentListFrm *list = ShowAccidentList();
    ASSERT_EQ(list->Set()->RecordCount(), 3);
    ASSERT_TRUE(list->Set()->DataSet()->Locate(u"Id"_s, b));
    list->EditAction1->trigger();
    TAccidentEditorFrm *e = nullptr;
    // The editor opened by the list is found as the visible top-level editor.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TAccidentEditorFrm *>(w); f && f->isVisible())
            e = f;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Shown().Id, b);

    // a save shows at once, and the list stays on its row
    e->Edit2->setText(u"新地点"_s);
    ASSERT_TRUE(e->OkAction());
    // The list stays on report b and shows its new place at once.
    EXPECT_EQ(list->Set()->IdFld->AsInteger(), b);
    EXPECT_EQ(list->Set()->AccFixplaceFld->AsString(), u"新地点"_s);

    // stepping follows the list's rows
    list->Set()->DataSet()->First();
    const int first = list->Set()->IdFld->AsInteger();
    // Next moves to the row after the list's first one and shows that report.
    e->NextAction();
    EXPECT_EQ(e->Shown().Id, list->Set()->IdFld->AsInteger());
    EXPECT_NE(e->Shown().Id, first);
    e->PriorAction();
    // Two steps back from the second row stop at the first.
    e->PriorAction();
    EXPECT_EQ(e->Shown().Id, first) << "the first row stays";

    // a report saved elsewhere appears; a delete takes its row away
    const int d = SavedReport(2);
    EXPECT_EQ(list->Set()->RecordCount(), 4);
    EXPECT_TRUE(list->Set()->DataSet()->Locate(u"Id"_s, d));
    ASSERT_TRUE(e->LoadAccident(a));
    prompter->QueueOk(true);
    ASSERT_TRUE(e->DeleteAction());
    // Deleting report a takes away its row and leaves c in place.
    EXPECT_EQ(list->Set()->RecordCount(), 3);
    EXPECT_FALSE(list->Set()->DataSet()->Locate(u"Id"_s, a));
    EXPECT_TRUE(list->Set()->DataSet()->Locate(u"Id"_s, c));
}

TEST_P(AccidentWindows, RegisteringPicksTheItemAndTheNewReportJoinsTheList)
{
    SavedReport(1);
    TAccidentListFrm *list = ShowAccidentList();
    modal.On([](QDialog *d, int) -> int {
        auto *picker = As<TAssetPickFrm>(d);
        // The picker stands in for choosing the item; item 2 is picked and confirmed.
        EXPECT_TRUE(picker->SelectId(2));
        return PressOk(picker);
    });
    list->NewAction1->trigger();
    EXPECT_EQ(modal.calls, 1);
    TAccidentEditorFrm *e = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TAccidentEditorFrm *>(w); f && f->isVisible())
            e = f;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Mode(), TAccidentEditorFrm::mdEditing);
    EXPECT_EQ(e->Edit4->text(), u"JX-002"_s);
    ASSERT_TRUE(e->OkAction());
    // The new report joins the list next to the one saved earlier, with the list on its row.
    EXPECT_EQ(list->Set()->RecordCount(), 2);
    EXPECT_TRUE(list->Set()->DataSet()->Locate(u"Id"_s, e->Shown().Id));
    EXPECT_EQ(list->Set()->AssetCodeFld->AsString(), u"JX-002"_s);

    // 添加 in the editor starts the picker on the item shown
    int startedAt = 0;
    modal.On([&](QDialog *d, int) -> int {
        // The picker opens on the item shown, 2, and is then rejected.
        startedAt = As<TAssetPickFrm>(d)->Current().Id;
        return QDialog::Rejected;
    });
    e->actNew1->trigger();
    EXPECT_EQ(startedAt, 2);
    EXPECT_EQ(e->Mode(), TAccidentEditorFrm::mdSaved) << "nothing picked, nothing changed";

    // each window has its help page; the open dialog shows the editor's
    EXPECT_EQ(THelpViewer::PageOf(HelpTopicOf(e)), u":/help/AccidentEditor.html"_s);
    EXPECT_EQ(THelpViewer::PageOf(HelpTopicOf(list)), u":/help/AccidentList.html"_s);
}

TEST_P(AccidentWindows, TheListNeedsItsRight)
{
    // Opening the list is expected to be refused for right 135.
    ExpectRightRefused([] { ShowAccidentList(); }, 135);
    // When refused, OpenAccidentList returns no window.
    EXPECT_EQ(OpenAccidentList(), nullptr);
}

// Instantiates the TEST_P cases above.
ZQ_INSTANTIATE_ENGINES(AccidentWindows);
