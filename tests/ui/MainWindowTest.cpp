/*
 * Exercises the main window against demo data or hand-made data: the trees narrowing the equipment
 * ledger, the keyword filter, the detail pages, deletion, adding from the edit card, logging in
 * again, option labels and window titles. MainWindow fills 300 demo equipment rows and logs in as
 * sa with code rights. EmptyMainWindow starts with no categories, inserts four uncategorised rows
 * and two operators, and also creates MainFacade. Both build TmaintyFrm in SetUp and delete it in
 * TearDown, and most tests call AfterLogin first so the trees and the ledger are loaded. Expected
 * counts come from SQL against the same database the form reads.
 */
#include "ShellTestSupport.h"
#include "app/MainFrm.h"
#include "changes/MoveSet.h"
#include "fields/ui/OptionLabelsFrm.h"
#include "grids/DataSetModel.h"
#include "grids/ZqEdit.h"
#include "ledger/AssetSet.h"
#include "ledger/AssetWhere.h"
#include "ledger/CodeRight.h"
#include "ledger/ui/AssetEditFrm.h"
#include "ledger/ui/AssetFindFrm.h"
#include "ledger/ui/EquipmentGrid.h"
#include "proj/Company.h"
#include "proj/DemoData.h"
#include "proj/OptionLabels.h"
#include "proj/Options.h"
#include "proj/ZqProj.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

class MainWindow : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        TDemoOptions options;
        options.Equipment = 300;
        FillDemoData(*db, options);
        CurrentOperator->LoadOperator(u"sa"_s);
        SetupCurrentCodeRight(*CurrentOperator);
        form = new TmaintyFrm();
    }
    void TearDown() override
    {
        delete form;
        ShellTest::TearDown();
    }
    int Count(const QString &sql) { return Scalar(sql).toInt(); }
    TAssetSet *Set() { return form->Grid->EquipmentSet(); }
    // Returns the first item anywhere in the tree whose column-0 text matches exactly, or null if
    // there is none.
    QTreeWidgetItem *Find(QTreeWidget *tree, const QString &text)
    {
        const auto items = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.front();
    }
    TmaintyFrm *form = nullptr;
};

TEST_P(MainWindow, StartsOnTheFirstCategoryWithTheTitleAndVersion)
{
    EXPECT_EQ(form->windowTitle(), u"澄衡设备管理系统 - 通用版 3.5.131101"_s);
    // Before AfterLogin the detail area shows the empty page.
    EXPECT_EQ(form->DetailPages1->currentWidget(), form->pnlNull1);
    EXPECT_EQ(form->pnlNull1->text(), u"没有设备选中."_s);
    form->AfterLogin();
    ASSERT_GT(form->TreeView1->topLevelItemCount(), 0);
    EXPECT_EQ(form->TreeView1->currentItem(), form->TreeView1->topLevelItem(0));
    // the first top category and everything under it
    const QString code = Scalar(u"select Code from equicatas where SlfId=1"_s).toString();
    EXPECT_EQ(
        Set()->RecordCount(),
        Count(u"select count(*) from equipments e join equicatas k on e.CataId=k.Id where k.Code like '%1%'"_s.arg(
            code)));
    EXPECT_GT(Set()->RecordCount(), 0);
}

TEST_P(MainWindow, TreesNarrowTheLedgerAndTheKeywordStaysInForce)
{
    form->AfterLogin();
    // Tab 1 holds the department tree. Its top item selects every row that has a using department.
    form->TabControl1->setCurrentIndex(1);
    ASSERT_GT(form->TreeView2->topLevelItemCount(), 0);
    QTreeWidgetItem *company = form->TreeView2->topLevelItem(0);
    form->TreeView2->setCurrentItem(company);
    EXPECT_EQ(Set()->RecordCount(), Count(u"select count(*) from equipments where UseDeptId is not null"_s));

    const QString keyword = u"JX-"_s;
    form->edtKeyword1->setText(keyword);
    // The keyword is checked through Grid->RowCount, the rows the grid shows. It must fall
    // strictly between zero and the node's total.
    const int withKeyword = form->Grid->RowCount();
    EXPECT_EQ(withKeyword,
              Count(u"select count(*) from equipments where Code like 'JX-%' and UseDeptId is not null"_s));
    EXPECT_GT(withKeyword, 0);
    EXPECT_LT(withKeyword, Count(u"select count(*) from equipments where UseDeptId is not null"_s));
    // another node: the keyword still filters the new rows
    QTreeWidgetItem *production = Find(form->TreeView2, u"生产部"_s);
    ASSERT_NE(production, nullptr);
    form->TreeView2->setCurrentItem(production);
    const QString inProduction
        = u"select count(*) from equipments e join department d on e.UseDeptId=d.Id where d.Code like '%1%'"_s.arg(
            Scalar(u"select Code from department where Name='生产部'"_s).toString());
    // The expected rows are those in the production department (matched by department code
    // containment) whose code contains "JX-".
    const int productionWithKeyword = Count(inProduction + u" and e.Code like '%JX-%'"_s);
    EXPECT_GT(productionWithKeyword, 0);
    EXPECT_EQ(form->Grid->RowCount(), productionWithKeyword);
    for (int r = 0; r < form->Grid->RowCount(); ++r)
        EXPECT_TRUE(Set()->DataSet()->CellText(r, Set()->CodeFld->Index()).contains(keyword, Qt::CaseInsensitive));
    // cleared, the node shows all its rows again
    form->edtKeyword1->clear();
    EXPECT_EQ(form->Grid->RowCount(), Count(inProduction));
    EXPECT_LT(productionWithKeyword, form->Grid->RowCount());
    // Clearing the keyword leaves the data set unfiltered, not filtered by an empty keyword.
    EXPECT_FALSE(Set()->DataSet()->Filtered());
}

TEST_P(MainWindow, TheKeywordFindsNoModelOrMakerTheOperatorMayNotSee)
{
    // One row with a using department gets a unique part number and maker, so a keyword hit on
    // either value can come only from those columns.
    db->ExecSql(u"update equipments set PartNo='SECRET-PN-47', Manufactory='秘密机床厂' where Id="
                u"(select min(Id) from equipments where UseDeptId is not null)"_s);
    const int all = Count(u"select count(*) from equipments where UseDeptId is not null"_s);
    // Each case sets both visibility flags together. The third keyword finds nothing for an
    // operator who sees the columns but every row for one who does not, while the secret values
    // are found only when visible.
    const struct
    {
        const char *who;
        bool sees;
        QString keyword;
        int rows;
    } cases[] = {
        { "sees them", true, u"SECRET-PN-47"_s, 1 },
        { "sees them", true, u"秘密机床厂"_s, 1 },
        { "sees them", true, u"无权限"_s, 0 },
        { "may not see them", false, u"SECRET-PN-47"_s, 0 },
        { "may not see them", false, u"秘密机床厂"_s, 0 },
        { "may not see them", false, u"无权限"_s, all },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.who);
        SCOPED_TRACE(c.keyword.toStdString());
        CurrentCodeRight->PartnoVisible = CurrentCodeRight->FactoryVisible = c.sees;
        // The form is rebuilt for each case so that it reads the flags set just before.
        delete form;
        form = new TmaintyFrm();
        form->AfterLogin();
        form->TabControl1->setCurrentIndex(1);
        form->TreeView2->setCurrentItem(form->TreeView2->topLevelItem(0));
        // The top node shows all rows before the keyword is typed, so c.rows is measured against
        // all.
        ASSERT_EQ(form->Grid->RowCount(), all);
        form->edtKeyword1->setText(c.keyword);
        EXPECT_EQ(form->Grid->RowCount(), c.rows);
    }
}

TEST_P(MainWindow, PendingTreeCountsRequestsAndListsTheirEquipment)
{
    // two transfers of one piece of equipment and one of another wait for approval
    const int first = Count(u"select min(Id) from equipments"_s), last = Count(u"select max(Id) from equipments"_s);
    // first is used twice, but count(distinct AssetId) counts it once. The caption number
    // therefore counts equipment, not requests, and the ledger shows one row per piece.
    for (int asset : { first, first, last })
        db->ExecSql(u"insert into moves(Id, AssetId, MoveDate, BillTime)values(:Id, :AssetId, :MoveDate, :MoveDate)"_s,
                    { Param(u"Id"_s, db->NextId(u"moves"_s)), Param(u"AssetId"_s, asset),
                      Param(u"MoveDate"_s, QDateTime(QDate(2026, 12, 1), QTime(9, 0))) });
    form->AfterLogin();
    // Tab 2 holds the pending tree, whose captions carry a count in brackets.
    form->TabControl1->setCurrentIndex(2);
    const int pendingMoves = Count(u"select count(distinct AssetId) from moves where CheckTime is null"_s);
    QStringList captions;
    for (int i = 0; i < form->TreeView3->topLevelItemCount(); ++i)
        captions << form->TreeView3->topLevelItem(i)->text(0);
    // At least first and last are pending; the demo data may add more.
    ASSERT_GE(pendingMoves, 2);
    const QString caption = u"设备调拨等待审核(%1)"_s.arg(pendingMoves);
    ASSERT_TRUE(captions.contains(caption)) << Shown(captions);
    form->TreeView3->setCurrentItem(Find(form->TreeView3, caption));
    EXPECT_EQ(Set()->RecordCount(), pendingMoves);
    // No caption with a zero count is shown.
    for (const QString &c : captions)
        EXPECT_FALSE(c.endsWith(u"(0)"_s));
}

TEST_P(MainWindow, DetailsAreReadAgainOnlyForAnotherPieceOfEquipment)
{
    // The tree and the set's Where are cleared before Open, so the ledger is read without
    // restriction and the equipment with moves can be located whatever its category.
    form->TreeView1->clear();
    Set()->Where->Clear();
    const int withMoves = Scalar(u"select min(AssetId) from moves"_s).toInt();
    ASSERT_GT(withMoves, 0);
    Set()->Open();
    ASSERT_TRUE(Set()->DataSet()->Locate(u"Id"_s, withMoves));
    form->TabControl2->setCurrentIndex(0);
    form->ShowEquipmentDetails(true);
    // DetailSet(0) is the detail set of tab 0. Its Tag records which equipment it was read for.
    TQuerySet *moves = form->DetailSet(0);
    EXPECT_EQ(moves->Tag, withMoves);
    EXPECT_EQ(form->DetailPages1->currentWidget()->objectName(), u"pnlMove1"_s);
    EXPECT_EQ(moves->RecordCount(), Count(u"select count(*) from moves where AssetId=%1"_s.arg(withMoves)));
    // The moves are deleted in the database. If details for the same Tag were read again,
    // RecordCount would drop to zero.
    db->ExecSql(u"delete from moves where AssetId=:Id"_s, { Param(u"Id"_s, withMoves) });
    form->ShowEquipmentDetails(true); // the same equipment: not read again
    EXPECT_GT(moves->RecordCount(), 0);
    // false leaves the details and shows the empty page.
    form->ShowEquipmentDetails(false);
    EXPECT_EQ(form->DetailPages1->currentWidget(), form->pnlNull1);
}

TEST_P(MainWindow, DeleteAsksAndRemovesTheRowLocally)
{
    form->AfterLogin();
    ASSERT_GT(Set()->RecordCount(), 0);
    Set()->DataSet()->First();
    const int id = Set()->IdFld->AsInteger();
    const int rows = Set()->RecordCount();
    // The first confirmation is declined, so nothing is deleted; the second is accepted.
    prompter->QueueOk(false);
    form->DeleteAction1->trigger();
    EXPECT_EQ(Set()->RecordCount(), rows);
    prompter->QueueOk(true);
    form->DeleteAction1->trigger();
    EXPECT_EQ(prompter->LastText(), u"\r\n确定要删除记录吗?\t"_s);
    EXPECT_EQ(Set()->RecordCount(), rows - 1);
    // The row leaves both the set and the database.
    EXPECT_EQ(Count(u"select count(*) from equipments where Id=%1"_s.arg(id)), 0);

    // without the right: the message and nothing else
    CurrentOperator->LoginId = u"clerk"_s;
    CurrentOperator->Rights.clear();
    form->DeleteAction1->trigger();
    EXPECT_EQ(prompter->LastText(), u"\r\n对不起,您没有该功能的操作权限,请与管理员联系(120).\t"_s);
    EXPECT_EQ(Set()->RecordCount(), rows - 1);
}

ZQ_INSTANTIATE_ENGINES(MainWindow);

TEST_P(MainWindow, ClickingARowShowsItsDetails)
{
    form->AfterLogin();
    ASSERT_GT(form->Grid->RowCount(), 3);
    form->show();
    QTableView *view = form->Grid->View;
    // Model row 2 is the third row, and RecNo counts from 1, so the click must land on record 3.
    const QRect cell = view->visualRect(form->Grid->Model->index(2, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(Set()->DataSet()->RecNo(), 3);
    EXPECT_NE(form->DetailPages1->currentWidget(), form->pnlNull1);
    // The detail set of the current tab was read for the Id of the clicked row.
    EXPECT_EQ(form->DetailSet(form->TabControl2->currentIndex())->Tag, Set()->IdFld->AsInteger());
}

TEST(DesktopPrograms, AMissingProgramIsNamedInAMessage)
{
    // The message is expected on this local prompter, the only one this test creates.
    ScriptedPrompter prompter;
    EXPECT_FALSE(StartDesktopProgram(u"计算器"_s, { u"no-such-calculator-1"_s, u"no-such-calculator-2"_s }));
    // The message names the first candidate program.
    EXPECT_EQ(prompter.LastText(), u"\r\n没有找到计算器,请先安装一个(例如 no-such-calculator-1).\t"_s);
}

TEST_P(MainWindow, ANewRecordFromTheCardIsAppendedWithoutAQuery)
{
    form->AfterLogin();
    form->edtKeyword1->setText(u"JX"_s);
    const int rows = Set()->RecordCount();
    // a row another workstation writes meanwhile: a re-query would show it
    db->ExecSql(u"insert into equipments(Id, Code, EqiName) values (99999, 'JX-OTHER', '别处新增')"_s);
    form->AddAction1->trigger();
    auto *card = form->findChild<TAssetEditFrm *>();
    ASSERT_NE(card, nullptr);
    card->findChild<QLineEdit *>(u"edtCode1"_s)->setText(u"JX-NEW-001"_s);
    card->findChild<QLineEdit *>(u"edtEqiName1"_s)->setText(u"新数控车床"_s);
    card->findChild<QLineEdit *>(u"edtPartNo1"_s)->setText(u"CK6150"_s);
    // Save must succeed; if it fails, the prompts are printed.
    ASSERT_TRUE(card->Save()) << Shown(prompter->Texts());
    EXPECT_EQ(Set()->RecordCount(), rows + 1);
    EXPECT_TRUE(Set()->DataSet()->Locate(u"Code"_s, u"JX-NEW-001"_s));
    EXPECT_FALSE(Set()->DataSet()->Locate(u"Code"_s, u"JX-OTHER"_s));
    EXPECT_EQ(Count(u"select count(*) from equipments where Code='JX-NEW-001'"_s), 1);
    card->close();
}

// A new database: no categories, so nothing is queried at login; four
// pieces of equipment without a category and two more operators.
class EmptyMainWindow : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The fixture relies on a fresh database having no categories.
        ASSERT_EQ(Count(u"select count(*) from equicatas"_s), 0);
        const struct
        {
            int id;
            const char16_t *code, *name;
        } rows[] = { { 1, u"JX-001", u"数控车床" },
                     { 2, u"DQ-002", u"变压器" },
                     { 3, u"JX-003", u"立式加工中心" },
                     { 4, u"YQ-004", u"示波器" } };
        for (const auto &r : rows)
            db->ExecSql(u"insert into equipments(Id, Code, EqiName) values (:Id, :Code, :Name)"_s,
                        { Param(u"Id"_s, r.id), Param(u"Code"_s, QString::fromUtf16(r.code)),
                          Param(u"Name"_s, QString::fromUtf16(r.name)) });
        // wang gets rights and a display name; li gets neither, so the status bar names li by
        // login id alone.
        AddOperatorRow(u"wang"_s, u"pw"_s, u",118,"_s, u"王"_s);
        AddOperatorRow(u"li"_s, u"pw"_s);
        ASSERT_TRUE(CurrentOperator->LoadOperator(u"sa"_s));
        SetupCurrentCodeRight(*CurrentOperator);
        // MainFacade is created before the form, deleted after it in TearDown, and then reset to
        // null.
        MainFacade = new TMainty();
        form = new TmaintyFrm();
    }
    void TearDown() override
    {
        delete form;
        delete MainFacade;
        MainFacade = nullptr;
        ShellTest::TearDown();
    }
    int Count(const QString &sql) { return Scalar(sql).toInt(); }
    QString Status() const
    {
        // The first QLabel child of the status bar, or an empty text if there is none.
        const QLabel *label = form->statusBar()->findChild<QLabel *>();
        return label ? label->text() : QString();
    }
    QStringList ShownCodes()
    {
        TAssetSet *set = form->Grid->EquipmentSet();
        QStringList out;
        for (int r = 0; r < form->Grid->RowCount(); ++r)
            out << set->DataSet()->CellText(form->Grid->Model->DataSetRow(r), set->CodeFld->Index());
        return out;
    }
    TmaintyFrm *form = nullptr;
};

// The start-up loads the renamed labels; the file menu's "标签定义" renames
// them again for the windows opened afterwards.
TEST_P(EmptyMainWindow, StartUpLoadsTheLabelsAndTheFileMenuRenamesThem)
{
    // The option row with key 26 gets a label list, which Init must load as ledger string label 2.
    db->ExecSql(u"update options set List=:List where [Key]=26"_s, { Param(u"List"_s, u"出厂批号"_s) });
    TOptions *saved = GOptions;
    // GOptions is nulled so Init builds its own, and GCompany points at a local company only while
    // Init runs. The options Init made are deleted at the end and the saved pointer is put back.
    GOptions = nullptr;
    TCompany *savedCompany = GCompany;
    TCompany company;
    GCompany = &company;
    MainFacade->Init();
    GCompany = savedCompany;
    EXPECT_EQ(LedgerStrLabel(2), u"出厂批号"_s);

    modal.On([](QDialog *d, int) -> int {
        auto *f = As<TOptionLabelsFrm>(d);
        // LedgerStr1 + 2 selects the slot that LedgerStrLabel(3) reads afterwards.
        f->TreeView1->setCurrentItem(f->LabelNode(LabelSlot::LedgerStr1 + 2));
        f->Edit1->selectAll();
        // A single key event carrying the whole text replaces the selected label.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, u"批次"_s);
        QApplication::sendEvent(f->Edit1, &key);
        return PressOk(f);
    });
    form->findChild<QAction *>(u"LabelsAction1"_s)->trigger();
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(LedgerStrLabel(3), u"批次"_s);
    TAssetWhere where;
    // A TAssetWhere built afterwards picks up the new label.
    EXPECT_EQ(where.Str3Fld->DisplayLabel(), u"批次"_s);

    delete GOptions;
    GOptions = saved;
    // The labels are reset so that the renaming does not carry into later tests.
    ResetOptionLabels();
}

// The keyword typed before the first query filters the rows that query reads.
TEST_P(EmptyMainWindow, AKeywordTypedBeforeTheFirstQueryFiltersIt)
{
    form->AfterLogin();
    // With no categories, AfterLogin queries nothing and the set stays inactive.
    ASSERT_EQ(form->TreeView1->topLevelItemCount(), 0);
    EXPECT_FALSE(form->Grid->EquipmentSet()->Active());
    QTest::keyClicks(form->edtKeyword1, u"jx"_s);
    // The find dialog is accepted as it is. The query it runs must still apply the keyword typed
    // before.
    modal.On([](QDialog *d, int) -> int { return PressOk(As<TAssetFindFrm>(d)); });
    form->FindAction1->trigger();
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(form->edtKeyword1->text(), u"jx"_s);
    // Only the two JX codes match "jx", ignoring case.
    EXPECT_EQ(ShownCodes(), (QStringList { u"JX-001"_s, u"JX-003"_s }));
    // the same keyword holds for the next reading, and clearing it shows all
    form->RefreshAction1->trigger();
    EXPECT_EQ(ShownCodes(), (QStringList { u"JX-001"_s, u"JX-003"_s }));
    form->edtKeyword1->clear();
    // With the keyword cleared, all four rows are shown.
    EXPECT_EQ(ShownCodes().size(), 4);
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

TEST_P(EmptyMainWindow, EveryLoginNamesItsOperatorInTheStatusBar)
{
    form->AfterLogin();
    EXPECT_EQ(form->TreeView1->topLevelItemCount(), 0);
    // sa is named by display name, then login id in brackets, followed by four spaces.
    EXPECT_TRUE(Status().startsWith(u"操作员: 系统管理员 (sa)    "_s)) << Status().toStdString();
    // login name, password, what the status bar names
    const QList<std::tuple<QString, QString, QString>> logins {
        { u"wang"_s, u"pw"_s, u"王 (wang)"_s },
        { u"li"_s, u"pw"_s, u"li"_s },
        { u"sa"_s, QString(), u"系统管理员 (sa)"_s },
    };
    // modal.On is registered again in each round and calls is expected to be 1 each time, so each
    // registration starts its own count.
    for (const auto &[loginId, password, named] : logins) {
        SCOPED_TRACE(loginId.toStdString());
        modal.On([&](QDialog *d, int) -> int {
            auto *f = As<TLoginFrm>(d);
            Find<QComboBox>(f, u"edtLoginId1"_s)->setCurrentText(loginId);
            Edit(f, u"edtPassword1"_s)->setText(password);
            return PressOk(f);
        });
        form->ReloginAction1->trigger();
        EXPECT_EQ(modal.calls, 1);
        EXPECT_EQ(CurrentOperator->LoginId, loginId);
        EXPECT_TRUE(Status().startsWith(u"操作员: "_s + named + u"    "_s)) << Status().toStdString();
    }
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

namespace {

// A window with an edit that is not given up unless allowed.
class EditingWindow : public QWidget
{
public:
    using QWidget::QWidget;
    // While refuse is true, every close request is ignored.
    bool refuse = true;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (refuse)
            event->ignore();
        else
            event->accept();
    }
};

} // namespace

TEST_P(EmptyMainWindow, LoggingInAgainClosesEveryWindowOfThePreviousOperatorFirst)
{
    form->AfterLogin();
    // owned is a separate top-level window with the form as parent; plain has no close handler of
    // its own.
    auto *owned = new EditingWindow(form);
    owned->setWindowFlag(Qt::Window);
    owned->show();
    auto *plain = new QWidget(form, Qt::Window);
    plain->show();
    const auto loginAs = [this](const QString &loginId, const QString &password) {
        modal.On([loginId, password](QDialog *d, int) -> int {
            auto *f = As<TLoginFrm>(d);
            Find<QComboBox>(f, u"edtLoginId1"_s)->setCurrentText(loginId);
            Edit(f, u"edtPassword1"_s)->setText(password);
            return PressOk(f);
        });
    };
    // a window that keeps its edit: no login, the operator stays
    loginAs(u"wang"_s, u"pw"_s);
    // The refused close stops the new login before the dialog is shown: no modal call, and sa
    // stays the operator.
    form->ReloginAction1->trigger();
    EXPECT_EQ(modal.calls, 0);
    EXPECT_EQ(CurrentOperator->LoginId, u"sa"_s);
    EXPECT_TRUE(owned->isVisible());

    owned->refuse = false;
    // Once owned accepts the close, both windows close and the login dialog runs once.
    form->ReloginAction1->trigger();
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(CurrentOperator->LoginId, u"wang"_s);
    EXPECT_FALSE(owned->isVisible());
    EXPECT_FALSE(plain->isVisible());
}

TEST_P(EmptyMainWindow, TitlesAreTheWindowsOwnWithNothingAppended)
{
    // The application name and version are saved here and put back after the probe.
    const QString name = QCoreApplication::applicationName();
    const QString version = QCoreApplication::applicationVersion();
    NameApplication();
    EXPECT_EQ(QCoreApplication::applicationName(), u"chengheng"_s);
    // a display name that was set stays when the application name changes;
    // the platform appends a set one to every window title
    QCoreApplication::setApplicationName(u"probe"_s);
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), u"probe"_s);
    QCoreApplication::setApplicationName(name);
    QCoreApplication::setApplicationVersion(version);

    // The main window's title is exactly its own text.
    EXPECT_EQ(form->windowTitle(), u"澄衡设备管理系统 - 通用版 3.5.131101"_s);
    TLoginFrm login;
    EXPECT_EQ(login.windowTitle(), u"登陆"_s);
}

ZQ_INSTANTIATE_ENGINES(EmptyMainWindow);
