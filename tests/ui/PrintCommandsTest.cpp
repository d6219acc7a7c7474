/*
 * Checks that each print command hands the print code the right template group or template, the
 * right named data sets and rows, and that refusals come in the expected order of rights. SetUp
 * replaces TProjRep's dialog and direct-print hooks with lambdas that only record a TPrinted
 * snapshot through seen() into printed. afterDialog and afterDirect let a test act while the print
 * is "open". TearDown clears the hooks, deletes the windows the tests opened, fails on any
 * collected error message and restores the code right it saved. MainPrintMenu adds templates
 * before building the main window, so its print menus have items to list.
 */
#include "ShellTestSupport.h"
#include "app/MainFrm.h"
#include "changes/DiscardSet.h"
#include "changes/MoveSet.h"
#include "changes/RentSet.h"
#include "changes/StateSet.h"
#include "changes/ui/ChangeListFrm.h"
#include "changes/ui/ChangeWindows.h"
#include "changes/ui/MoveFrms.h"
#include "forms/Command.h"
#include "grids/Gridcx.h"
#include "grids/ZqEdit.h"
#include "ledger/AssetSet.h"
#include "ledger/AssetWhere.h"
#include "ledger/CodeRight.h"
#include "ledger/ui/AssetEditFrm.h"
#include "ledger/ui/EquipmentGrid.h"
#include "maintenance/AccidentSet.h"
#include "maintenance/RepairSet.h"
#include "maintenance/ui/AccidentFrms.h"
#include "maintenance/ui/RepairEditFrm.h"
#include "maintenance/ui/RepairListFrm.h"
#include "proj/ReportStore.h"
#include "proj/ui/ProjRep.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// What a print command handed over, seen when the print dialog (or the
// direct print) would have opened.
struct TPrinted
{
    int Target = 0; // the template group, or the template for a direct print
    // Names and the pointers in Sets are parallel lists, in the order rep.DataSets() gives them;
    // tests compare the pointers by identity to show that a command handed over its own data sets.
    QStringList Names;
    QList<const TDataSet *> Sets;
    int Rows = -1; // rows of d0
    int FirstId = 0; // the Id of d0's first row
    bool Quiet = false; // whether d0's views were kept quiet
};

// Takes the snapshot while the hook runs, so it sees d0 as the print code sees it. With no data
// set Rows stays -1, and FirstId stays 0 unless d0 has an Id field and at least one row.
TPrinted seen(const TProjRep &rep, int target)
{
    TPrinted p;
    p.Target = target;
    for (const auto &[name, set] : rep.DataSets()) {
        p.Names << name;
        p.Sets << set;
    }
    if (!p.Sets.isEmpty()) {
        const TDataSet *d0 = p.Sets.front();
        p.Rows = d0->RecordCount();
        p.Quiet = d0->ControlsDisabled();
        // The first row is read by index through PhysicalRow(0) and RowValue rather than by moving
        // d0's cursor, so the snapshot leaves the current record where the command put it.
        if (const TField *id = d0->FindField(u"Id"_s); id && p.Rows > 0)
            p.FirstId = d0->RowValue(d0->PhysicalRow(0), id->Index()).toInt();
    }
    return p;
}

} // namespace

// Two items, each with one record of every kind; "sa" logged in. The print
// entry points only record what they were handed.
class PrintCommands : public ShellTest
{
protected:
    // Items 1 and 2 each get a department with the same Id and an equipment row used by that
    // department, so records saved for item N refer to existing rows.
    void SetUp() override
    {
        ShellTest::SetUp();
        // The current code right is saved before anything changes it, so TearDown can put it back;
        // when none was saved, TearDown falls back to UnrestrictedCodeRight.
        if (CurrentCodeRight)
            savedRight = *CurrentCodeRight;
        // Errors reported through the exception handler are collected instead of shown, and
        // TearDown fails the test if any arrived.
        SetExceptionHandler([this](const QString &message, const QString &) { errors << message; });
        for (int id = 1; id <= 2; ++id) {
            db->ExecSql(
                u"insert into department(Id, Code, Name, SlfId, PrtId) values (:Id, :Code, :Name, :Id, 0)"_s,
                { Param(u"Id"_s, id), Param(u"Code"_s, u"0%1"_s.arg(id)), Param(u"Name"_s, u"部门%1"_s.arg(id)) });
            db->ExecSql(u"insert into equipments(Id, Code, EqiName, PartNo, UseDeptId) "
                        u"values (:Id, :Code, :EqiName, 'C6140', :Id)"_s,
                        { Param(u"Id"_s, id), Param(u"Code"_s, u"JX-00%1"_s.arg(id)),
                          Param(u"EqiName"_s, u"车床%1"_s.arg(id)) });
        }
        CurrentOperator->LoadOperator(u"sa"_s);
        SetupCurrentCodeRight(*CurrentOperator);
        // The dialog hook records what it was handed and answers with afterDialog's result, which
        // is false when no test set one; that answer goes back to the command as the dialog's
        // outcome.
        TProjRep::DialogHook = [this](TProjRep &rep, int group) {
            printed << seen(rep, group);
            return afterDialog ? afterDialog() : false;
        };
        // The direct hook records the template id in place of a group, then gives afterDirect the
        // live report so a test can move its data sets mid-print.
        TProjRep::DirectHook = [this](TProjRep &rep, int reportId) {
            printed << seen(rep, reportId);
            if (afterDirect)
                afterDirect(rep);
        };
    }
    void TearDown() override
    {
        // The hooks are cleared first, so nothing done while closing the windows below reaches the
        // recording lambdas, which capture this.
        TProjRep::DialogHook = nullptr;
        TProjRep::DirectHook = nullptr;
        // Windows are gathered as QPointers before any delete: if deleting one window takes
        // another with it, that pointer turns null and deleting null does nothing.
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TChangeEditFrm *>(w) || qobject_cast<TChangeListFrm *>(w)
                || qobject_cast<TRepairListFrm *>(w) || qobject_cast<TAccidentEditorFrm *>(w)
                || qobject_cast<TAccidentListFrm *>(w) || qobject_cast<TAssetEditFrm *>(w)
                || qobject_cast<TmaintyFrm *>(w))
                windows << w;
        for (const QPointer<QWidget> &w : std::as_const(windows))
            delete w.data();
        // Checked after the windows are gone, so messages raised while closing them also fail the
        // test.
        EXPECT_TRUE(errors.isEmpty()) << Shown(errors);
        SetExceptionHandler({});
        if (CurrentCodeRight)
            *CurrentCodeRight = savedRight ? *savedRight : UnrestrictedCodeRight();
        ShellTest::TearDown();
    }

    // A saved record of the kind for the item; answers its key.
    static int SavedRecord(TChangeKind kind, int item)
    {
        // Each kind fills the item and, for some kinds, one more field (target department 2, state
        // 2, a lessee, a repair date); SaveData fills in d.Id, which is returned.
        switch (kind) {
        case TChangeKind::Move: {
            TMoveData d;
            d.AssetId = item;
            d.UseDeptId2 = 2;
            EXPECT_TRUE(TMoveSet::SaveData(d));
            return d.Id;
        }
        case TChangeKind::State: {
            TStateData d;
            d.AssetId = item;
            d.StateId2 = 2;
            EXPECT_TRUE(TStateSet::SaveData(d));
            return d.Id;
        }
        case TChangeKind::Discard: {
            TDiscardData d;
            d.AssetId = item;
            EXPECT_TRUE(TDiscardSet::SaveData(d));
            return d.Id;
        }
        case TChangeKind::Rent: {
            TRentData d;
            d.AssetId = item;
            d.Lessee = u"租户"_s;
            EXPECT_TRUE(TRentSet::SaveData(d));
            return d.Id;
        }
        case TChangeKind::Repair: {
            TRepairData d;
            d.AssetId = item;
            d.RepairDate = QDateTime::currentDateTime();
            EXPECT_TRUE(TRepairSet::SaveData(d));
            return d.Id;
        }
        }
        // Answers 0 for a kind outside the five cases.
        return 0;
    }
    static int SavedAccident(int item)
    {
        TAccidentData d;
        d.AssetId = item;
        d.AccDate = QDateTime::currentDateTime();
        EXPECT_TRUE(TAccidentSet::SaveData(d));
        return d.Id;
    }
    static TChangeEditFrm *Editor(TChangeKind kind, int id)
    {
        // Repair editors come from TRepairEditFrm::Create and every other kind from
        // MakeChangeEditor; the editor is created without a parent and the caller deletes it.
        TChangeEditFrm *e = kind == TChangeKind::Repair ? TRepairEditFrm::Create(nullptr) : MakeChangeEditor(kind);
        EXPECT_TRUE(e->LoadRequest(id));
        return e;
    }
    // Only the operator's print rights change: he may open everything.
    void ClerkWith(const QString &rights)
    {
        // The login id changes so the operator is no longer sa; Rights is a list of right numbers,
        // each wrapped in commas, as in ",205,".
        CurrentOperator->LoginId = u"clerk"_s;
        CurrentOperator->Rights = rights;
    }
    // The refusal prompt for that right number, in the form the prompter records it.
    QString Refusal(int right) const { return Info(u"对不起,您没有该功能的操作权限,请与管理员联系(%1)."_s.arg(right)); }

    QList<TPrinted> printed;
    std::function<bool()> afterDialog;
    std::function<void(TProjRep &)> afterDirect;
    QStringList errors;
    std::optional<TCodeRightData> savedRight;
};

// Every editor prints the record it shows, read again in a set of its own,
// under the kind's group; the kind's right comes first.
TEST_P(PrintCommands, EditorsPrintTheirRecordUnderTheKindsGroupAndRight)
{
    // Right is the kind's own print right, and Group is the template group its editor prints
    // under.
    const struct
    {
        TChangeKind Kind;
        int Right;
        int Group;
    } kinds[] = {
        { TChangeKind::Move, 205, 159 }, { TChangeKind::State, 209, 160 },  { TChangeKind::Discard, 213, 162 },
        { TChangeKind::Rent, 158, 136 }, { TChangeKind::Repair, 189, 102 },
    };
    for (const auto &k : kinds) {
        SCOPED_TRACE(int(k.Kind));
        // A record for item 1 is saved first, so the table has two rows and the editor must print
        // only its own: Rows must be 1 and FirstId must be the key it shows.
        SavedRecord(k.Kind, 1);
        const int id = SavedRecord(k.Kind, 2);
        TChangeEditFrm *e = Editor(k.Kind, id);
        ASSERT_TRUE(e->actPrint1->isEnabled());
        printed.clear();
        e->actPrint1->trigger();
        ASSERT_EQ(printed.size(), 1);
        EXPECT_EQ(printed[0].Target, k.Group);
        EXPECT_EQ(printed[0].Names, QStringList { u"d0"_s });
        EXPECT_EQ(printed[0].Rows, 1);
        EXPECT_EQ(printed[0].FirstId, id);

        // the kind's right, then the general one
        printed.clear();
        // None of the five kinds' rights appear here, so every kind is refused with its own right
        // before the general print right is looked at.
        ClerkWith(u",203,,207,,211,,132,,10002,"_s);
        prompter->ClearEntries();
        e->actPrint1->trigger();
        EXPECT_EQ(prompter->Texts(), QStringList { Refusal(k.Right) });
        // With only the kind's right, the refusal moves on to Rights::Print, which shows the order
        // of the checks; neither attempt reaches the hook.
        ClerkWith(u",%1,"_s.arg(k.Right));
        prompter->ClearEntries();
        e->actPrint1->trigger();
        EXPECT_EQ(prompter->Texts(), QStringList { Refusal(Rights::Print) });
        EXPECT_TRUE(printed.isEmpty());
        // Back to sa, so the next kind starts with every right.
        CurrentOperator->LoadOperator(u"sa"_s);
        delete e;
    }
}

// A list prints the rows it shows and the criteria they were read with,
// under the kind's list group, whatever the kind's print right.
TEST_P(PrintCommands, ListsPrintTheirRowsAndFilterUnderTheListGroup)
{
    const struct
    {
        TChangeKind Kind;
        int Group;
    } kinds[] = {
        { TChangeKind::Move, 100 },
        { TChangeKind::State, 161 },
        { TChangeKind::Discard, 163 },
        { TChangeKind::Rent, 137 },
    };
    for (const auto &k : kinds) {
        SCOPED_TRACE(int(k.Kind));
        SavedRecord(k.Kind, 1);
        SavedRecord(k.Kind, 2);
        // Records for both items are saved so the list has rows; Rows is compared with the list's
        // own count rather than a fixed number.
        TChangeListFrm *list = ShowChangeList(k.Kind);
        ASSERT_TRUE(list->actPrint1->isEnabled());
        printed.clear();
        // The clerk holds none of the kinds' print rights, yet the list prints, so lists do not
        // ask for them.
        ClerkWith(u",10002,"_s);
        list->actPrint1->trigger();
        ASSERT_EQ(printed.size(), 1);
        EXPECT_EQ(printed[0].Target, k.Group);
        // d0 is the list's row set and d1 is the data set of its filter, which holds the criteria
        // the rows were read with.
        EXPECT_EQ(printed[0].Names, (QStringList { u"d0"_s, u"d1"_s }));
        EXPECT_EQ(printed[0].Sets,
                  (QList<const TDataSet *> { list->Set()->DataSet(), list->Set()->Filter()->DataSet() }));
        EXPECT_EQ(printed[0].Rows, list->Set()->RecordCount());
        CurrentOperator->LoadOperator(u"sa"_s);
        delete list;
    }

    // the criteria of the last search reach the template
    auto *moves = static_cast<TMoveListFrm *>(ShowChangeList(TChangeKind::Move));
    // Searching by JX-002 leaves one row; the check runs inside the dialog hook, while the filter
    // holds the criteria a template would read.
    moves->edtAssetCode1->setText(u"JX-002"_s);
    moves->FindAction();
    afterDialog = [moves] {
        const TDataSet *filter = moves->Set()->Filter()->DataSet();
        EXPECT_EQ(filter->RecordCount(), 1);
        EXPECT_EQ(filter->FieldByName(u"AssetCode"_s)->AsString(), u"JX-002"_s);
        return false;
    };
    printed.clear();
    moves->actPrint1->trigger();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].Rows, 1);

    // without the general right nothing is printed
    ExpectRightRefused([moves] { moves->PrintAction(); }, Rights::Print);
    EXPECT_EQ(printed.size(), 1);
}

// The repair list and the accident list hand over their rows and filter;
// without an open list the grid says so and nothing is printed. The accident
// list and editor ask for right 155.
TEST_P(PrintCommands, RepairAndAccidentWindowsPrintTheirListsAndReports)
{
    SavedRecord(TChangeKind::Repair, 1);
    SavedRecord(TChangeKind::Repair, 2);
    SavedAccident(1);
    const int accident = SavedAccident(2);
    auto *repairs = new TRepairListFrm();
    auto *accidents = new TAccidentListFrm();
    const struct
    {
        const char *Name;
        QAction *Print;
        TQuerySet *Set;
        TCustomWhere *Filter;
        TGridcx *Grid;
        int Group;
        std::function<void()> PrintNow; // the command itself, also while 打印 is disabled
        bool EnabledClosed; // 打印 while the list is closed
    } lists[] = {
        { "repairs", repairs->PrintAction1, repairs->Set(), repairs->Set()->Where, repairs->Grid1, 101,
          [repairs] { repairs->PrintAction(); }, false },
        { "accidents", accidents->PrintAction1, accidents->Set(), accidents->Set()->Where, accidents->Grid1, 116,
          [accidents] { accidents->PrintAction(); }, true },
    };
    // Each list shows the two saved records, so each print must hand over two rows, with d0 being
    // the list's set and d1 its Where.
    for (const auto &l : lists) {
        SCOPED_TRACE(l.Name);
        ASSERT_TRUE(l.Print->isEnabled());
        printed.clear();
        l.Print->trigger();
        ASSERT_EQ(printed.size(), 1);
        EXPECT_EQ(printed[0].Target, l.Group);
        EXPECT_EQ(printed[0].Sets, (QList<const TDataSet *> { l.Set->DataSet(), l.Filter->DataSet() }));
        EXPECT_EQ(printed[0].Rows, 2);

        // Closing the set disables 打印 on the repair list only; PrintNow runs the command anyway,
        // and both lists answer with the "open the data first" prompt without reaching the hook.
        l.Set->Close();
        EXPECT_EQ(l.Print->isEnabled(), l.EnabledClosed);
        prompter->ClearEntries();
        l.PrintNow();
        EXPECT_EQ(prompter->Texts(), QStringList { Info(u"系统提示: 请先打开数据再操作!"_s) });
        EXPECT_EQ(printed.size(), 1);
    }
    ExpectRightRefused([accidents] { accidents->PrintAction(); }, 155);
    // Loaded as sa again after the refusal, so the editor below has every right.
    CurrentOperator->LoadOperator(u"sa"_s);

    auto *editor = new TAccidentEditorFrm();
    // A new editor that shows no accident has 打印 disabled; loading one enables it, and the print
    // covers that record alone.
    EXPECT_FALSE(editor->actPrint1->isEnabled()) << "nothing shown";
    ASSERT_TRUE(editor->LoadAccident(accident));
    ASSERT_TRUE(editor->actPrint1->isEnabled());
    printed.clear();
    editor->actPrint1->trigger();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].Target, 135);
    EXPECT_EQ(printed[0].Names, QStringList { u"d0"_s });
    EXPECT_EQ(printed[0].Rows, 1);
    EXPECT_EQ(printed[0].FirstId, accident);
    ExpectRightRefused([editor] { editor->PrintAction(); }, 155);
    EXPECT_EQ(printed.size(), 1);
}

// The card prints the item it shows under group 141 with right 159; a card
// showing nothing cannot print.
TEST_P(PrintCommands, TheEquipmentCardPrintsItsItem)
{
    // The card's print button stays disabled until a record is loaded; item 2 is loaded so that
    // FirstId proves the right row was handed over.
    auto *card = new TAssetEditFrm();
    EXPECT_FALSE(card->btnPrint1->isEnabled());
    ASSERT_TRUE(card->LoadRecord(2));
    ASSERT_TRUE(card->btnPrint1->isEnabled());
    card->btnPrint1->click();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].Target, 141);
    EXPECT_EQ(printed[0].Names, QStringList { u"d0"_s });
    EXPECT_EQ(printed[0].Rows, 1);
    EXPECT_EQ(printed[0].FirstId, 2);
    ExpectRightRefused([card] { card->Print(); }, 159);
    EXPECT_EQ(printed.size(), 1);
}

// The main window's print menu: "打印设计...", the ledger's templates by title
// and the grid's exports, and "输出(&U)" holding copies of the same items.
class MainPrintMenu : public PrintCommands
{
protected:
    void SetUp() override
    {
        // Two ledger templates are added, 乙 before 甲, each with a stored body; one more goes into
        // group 100, and the menu must leave it out.
        PrintCommands::SetUp();
        for (const QString &title : { u"乙台账"_s, u"甲台账"_s }) {
            TReportRow row { TReportStore::AddReport(title, TmaintyFrm::LedgerPrintGroup), TmaintyFrm::LedgerPrintGroup,
                             title, QString() };
            TReportStore::SaveTemplate(row, u"<p>{{d0.count}}</p>"_s);
        }
        TReportStore::AddReport(u"调拨清单"_s, 100);
        form = new TmaintyFrm();
        // The equipment query's criteria are cleared before it runs, so the ledger shows both
        // items; the test below asserts two rows.
        form->Grid->EquipmentSet()->Where->Clear();
        form->RunEquipmentQuery();
    }

    // The group's templates as the template set lists them.
    static QList<std::pair<QString, int>> Templates()
    {
        QList<std::pair<QString, int>> templates;
        TRepSet set;
        set.Open(TmaintyFrm::LedgerPrintGroup);
        for (set.DataSet()->First(); !set.DataSet()->Eof(); set.DataSet()->Next())
            templates.append({ set.TitleField->AsString(), set.IdField->AsInteger() });
        return templates;
    }
    // Caption, data and hint of every item; "-" for a separator.
    static QStringList Items(const QMenu *menu)
    {
        // The data and status tip are joined to the caption, so comparing two menus checks the
        // template ids and hints as well as the texts.
        QStringList items;
        for (const QAction *a : menu->actions())
            items << (a->isSeparator() ? u"-"_s : a->text() + u'|' + a->data().toString() + u'|' + a->statusTip());
        return items;
    }
    QStringList Expected() const
    {
        // The expected menu is the design item, a separator, one item per template, a separator,
        // then the grid's two export actions.
        QStringList captions { u"打印设计..."_s, u"-"_s };
        for (const auto &[title, id] : Templates())
            captions << title;
        captions << u"-"_s << form->Grid->ActionExport2Excel->text() << form->Grid->ActionExport2Html->text();
        return captions;
    }
    static QStringList Captions(const QMenu *menu)
    {
        QStringList captions;
        for (const QAction *a : menu->actions())
            captions << (a->isSeparator() ? u"-"_s : a->text());
        return captions;
    }
    QAction *Item(const QMenu *menu, const QString &text)
    {
        // Answers the first item with that caption, and records a failure when no item has it.
        for (QAction *a : menu->actions())
            if (a->text() == text)
                return a;
        ADD_FAILURE() << "no item " << text.toStdString();
        return nullptr;
    }

    TmaintyFrm *form = nullptr;
};

TEST_P(MainPrintMenu, ListsTheLedgersTemplatesAndCopiesThemIntoTheOutputMenu)
{
    // The 打印 button opens PrintMenu1, and OutputMenu holds items equal to it in caption, data and
    // tip.
    EXPECT_EQ(form->PrintButton1->text(), u"打印"_s);
    EXPECT_EQ(form->PrintButton1->menu(), form->PrintMenu1);
    EXPECT_EQ(Captions(form->PrintMenu1), Expected());
    EXPECT_FALSE(Captions(form->PrintMenu1).contains(u"调拨清单"_s)) << "another group's template";
    // Each template item carries its template id as data, and that id becomes the direct print's
    // target.
    const QList<std::pair<QString, int>> templates = Templates();
    for (const auto &[title, id] : templates)
        EXPECT_EQ(Item(form->PrintMenu1, title)->data().toInt(), id);
    EXPECT_EQ(Items(form->OutputMenu), Items(form->PrintMenu1));

    // a template runs at once on the ledger's rows, which stay on the row in
    // focus, their views quiet meanwhile
    TDataSet *ledger = form->Grid->EquipmentSet()->DataSet();
    ASSERT_EQ(ledger->RecordCount(), 2);
    // The ledger sits on its last row and afterDirect moves it to the first mid-print; afterwards
    // RecNo is 2 again and the views are live, while Quiet shows they were disabled during the
    // print.
    ledger->Last();
    // DataSets() gives const pointers, so the cast is needed for the hook to move the cursor.
    afterDirect = [](TProjRep &rep) { const_cast<TDataSet *>(rep.DataSets().front().second)->First(); };
    const auto &[title, id] = templates.front();
    // Both menus run the same template with the same result, so the output menu's copies are
    // working items and not only captions.
    for (QMenu *menu : { form->PrintMenu1, form->OutputMenu }) {
        SCOPED_TRACE(menu->objectName().toStdString());
        printed.clear();
        Item(menu, title)->trigger();
        ASSERT_EQ(printed.size(), 1);
        EXPECT_EQ(printed[0].Target, id);
        EXPECT_EQ(printed[0].Sets, QList<const TDataSet *> { ledger });
        EXPECT_TRUE(printed[0].Quiet);
        EXPECT_EQ(ledger->RecNo(), 2);
        EXPECT_FALSE(ledger->ControlsDisabled());
    }
}

TEST_P(MainPrintMenu, PrintDesignOpensTheDialogOfTheLedgerAndRebuildsTheMenus)
{
    // a template added in the dialog is listed afterwards, in both menus
    afterDialog = [] {
        TReportStore::AddReport(u"丙台账"_s, TmaintyFrm::LedgerPrintGroup);
        return true;
    };
    // The output menu's design item opens the dialog for the ledger group, with the ledger's rows
    // as the only data set.
    Item(form->OutputMenu, u"打印设计..."_s)->trigger();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].Target, TmaintyFrm::LedgerPrintGroup);
    EXPECT_EQ(printed[0].Sets, QList<const TDataSet *> { form->Grid->EquipmentSet()->DataSet() });
    EXPECT_TRUE(Captions(form->PrintMenu1).contains(u"丙台账"_s));
    EXPECT_EQ(Captions(form->PrintMenu1), Expected());
    EXPECT_EQ(Items(form->OutputMenu), Items(form->PrintMenu1));

    // refused without the right to print
    ClerkWith(u",10003,"_s);
    prompter->ClearEntries();
    form->PrintDesignAction1->trigger();
    Item(form->PrintMenu1, u"丙台账"_s)->trigger();
    EXPECT_EQ(prompter->Texts(), (QStringList { Refusal(Rights::Print), Refusal(Rights::Print) }));
    EXPECT_EQ(printed.size(), 1);
}

// The TEST_P cases of each fixture are instantiated through ZQ_INSTANTIATE_ENGINES, which supplies
// their parameter values.
ZQ_INSTANTIATE_ENGINES(PrintCommands);
ZQ_INSTANTIATE_ENGINES(MainPrintMenu);
