/*
 * Exercises the asset statistics window, the chart window it opens and the main window's counting
 * commands against a fixed six-item ledger. The AssetStatWindow fixture writes four departments
 * and six items with known values, so every figure expected in the cross table and the group table
 * can be summed by hand. The helpers find cells by the text in the row's first shown column and by
 * the column's title. Modal scripts and the report dialog hook intercept dialogs and printing, and
 * the ChartWindow tests feed the chart three fixed items without a database.
 */
#include "ShellTestSupport.h"
#include "app/MainFrm.h"
#include "forms/Command.h"
#include "grids/DataSetModel.h"
#include "grids/Gridcx.h"
#include "grids/ZqEdit.h"
#include "grids/ZqPopupMenu.h"
#include "ledger/AssetSet.h"
#include "ledger/CodeRight.h"
#include "ledger/EqiCountSet.h"
#include "ledger/ui/AssetStatFrm.h"
#include "ledger/ui/ChartFrm.h"
#include "ledger/ui/EquipmentGrid.h"
#include "proj/ui/ProjRep.h"

#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLabel>
#include <QListWidget>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintDialog>
#include <QPrinter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {

// The model row whose cell in COLUMN reads TEXT, -1 when none does.
int RowWith(const TGridcx *grid, int column, const QString &text)
{
    // Scans model rows in order and returns the first exact match.
    for (int r = 0; r < grid->RowCount(); ++r)
        if (grid->Model->index(r, column).data().toString() == text)
            return r;
    return -1;
}

// The column whose title reads TITLE, -1 when none does.
int ColumnTitled(const TGridcx *grid, const QString &title)
{
    for (int c = 0; c < grid->ColumnCount(); ++c)
        if (grid->Model->headerData(c, Qt::Horizontal).toString() == title)
            return c;
    return -1;
}

// The text of the cell in the row whose first shown column reads ROW and in
// the column titled COLUMN.
QString Cell(const TGridcx *grid, const QString &row, const QString &column)
{
    const int c = ColumnTitled(grid, column);
    // The row key is read from the first column in view order, which the cross-table test expects
    // to hold the names, so rows are found by name.
    const int r = RowWith(grid, grid->ColumnsInViewOrder().value(0), row);
    if (r < 0 || c < 0)
        return u"<no cell %1/%2>"_s.arg(row, column);
    return grid->Model->index(r, c).data().toString();
}

void Choose(QComboBox *box, const QString &text)
{
    const int i = box->findText(text);
    // ASSERT only leaves this helper; the caller goes on with the box unchanged.
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
}

void Click(QListWidget *list, const QString &text)
{
    // The text must match exactly one item, so a duplicate entry fails instead of clicking the
    // wrong one.
    const QList<QListWidgetItem *> items = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << text.toStdString();
    list->scrollToItem(items.front());
    // A real mouse click on the item's centre, after scrolling it into view, runs the list's click
    // handling as a user's click would.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.front()).center());
}

} // namespace

// Departments 01 (with 0101) and 02 (with 0201); six items: JX-001 and JX-004
// in 01, JX-002 in 0101, DQ-010 in 0201 (在用), JX-005 without a department
// (备用), DQ-011 in 02 with a status that is not listed; values 100, 30, 20,
// 50, 7 and 9. "sa" is logged in.
class AssetStatWindow : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetExceptionHandler([this](const QString &message, const QString &) { errors << message; });
        const struct
        {
            int id;
            const char16_t *code, *name;
        } depts[] = {
            { 1, u"01", u"一车间" }, { 2, u"0101", u"机加班" }, { 3, u"0201", u"二车间设备组" }, { 4, u"02", u"二车间" }
        };
        // Every department gets PrtId 0 and SlfId equal to its own Id; the descendants test still
        // expects 0101 folded into 01 and 0201 into 02.
        for (const auto &d : depts)
            db->ExecSql(u"insert into department(Id, Code, Name, SlfId, PrtId) values (:Id, :Code, :Name, :Id, 0)"_s,
                        { Param(u"Id"_s, d.id), Param(u"Code"_s, QString::fromUtf16(d.code)),
                          Param(u"Name"_s, QString::fromUtf16(d.name)) });
        // Status 1 is listed as 在用 and 2 as 备用; 99 is not listed, so DQ-011 falls under the 此外
        // column. JX-005 has no department and falls under the 此外 row.
        db->ExecSql(u"insert into equipments(Id, Code, EqiName, UseDeptId, StatusId, FundSource) values "
                    u"(1, 'JX-001', '车床', 1, 1, '自筹'), (2, 'JX-002', '铣床', 2, 1, '拨款'), "
                    u"(3, 'DQ-010', '变压器', 3, 1, '自筹'), (4, 'JX-004', '钻床', 1, 1, '自筹'), "
                    u"(5, 'JX-005', '磨床', null, 2, ''), (6, 'DQ-011', '电机', 4, 99, '自筹')"_s);
        // DurableYears equals the Id, so 二车间, holding only Id 6, sums to 6 years in the group
        // table.
        db->ExecSql(u"update equipments set OriginalValue=case Id when 1 then 100 when 2 then 30 when 3 then 20 "
                    u"when 4 then 50 when 5 then 7 else 9 end, DurableYears=Id"_s);
        CurrentOperator->LoadOperator(u"sa"_s);
        SetupCurrentCodeRight(*CurrentOperator);
        ledger = std::make_unique<TAssetSet>();
        ledger->Open();
    }
    void TearDown() override
    {
        // The form is built on the ledger, so it is destroyed first; the print hook is cleared so
        // no later test inherits it.
        form.reset();
        ledger.reset();
        TProjRep::DialogHook = {};
        EXPECT_TRUE(errors.isEmpty()) << Shown(errors);
        SetExceptionHandler({});
        ShellTest::TearDown();
    }

    TAssetStatFrm *Open()
    {
        form = std::make_unique<TAssetStatFrm>(ledger.get());
        // The form is shown so list clicks land on visible items.
        form->show();
        return form.get();
    }

    // "统计" with departments as rows, statuses as columns, summing 设备原值.
    static void CountDeptsByStatus(TAssetStatFrm *f)
    {
        Choose(f->cbRow1, u"使用部门"_s);
        Choose(f->cbCol1, u"设备状态"_s);
        Choose(f->cbField1, u"设备原值"_s);
        f->btnCount1->click();
    }

    std::unique_ptr<TAssetSet> ledger;
    std::unique_ptr<TAssetStatFrm> form;
    QStringList errors;
};

TEST_P(AssetStatWindow, TheCrossTableShowsSumAndCountInTheChosenCells)
{
    TAssetStatFrm *f = Open();
    EXPECT_EQ(f->windowTitle(), u"设备统计"_s);
    EXPECT_EQ(f->PageControl1->tabText(0), u"状态统计"_s);
    EXPECT_EQ(f->PageControl1->tabText(1), u"其他统计"_s);
    // the dimensions and the ledger's number fields are offered, none chosen
    QStringList offered;
    for (int i = 0; i < f->cbField1->count(); ++i)
        offered << f->cbField1->itemText(i);
    // Only the ledger's number fields are offered for summing, and the row box starts with nothing
    // chosen.
    EXPECT_EQ(offered, (QStringList { u"ID"_s, u"耐用年限"_s, u"设备原值"_s }));
    EXPECT_EQ(f->cbRow1->count(), 3);
    EXPECT_EQ(f->cbRow1->currentIndex(), -1);

    // nothing happens while one of the three is not chosen
    Choose(f->cbRow1, u"使用部门"_s);
    Choose(f->cbCol1, u"设备状态"_s);
    f->btnCount1->click();
    // Without a summed field the count does nothing, so the grid stays empty.
    EXPECT_EQ(f->Grid1->RowCount(), 0);

    Choose(f->cbField1, u"设备原值"_s);
    f->btnCount1->click();
    const struct
    {
        QString row, column, text;
    } cells[] = {
        { u"一车间"_s, u"在用"_s, u"150(2)"_s }, { u"一车间"_s, u"备用"_s, QString() },
        { u"机加班"_s, u"在用"_s, u"30(1)"_s },  { u"二车间"_s, u"此外"_s, u"9(1)"_s },
        { u"此外"_s, u"备用"_s, u"7(1)"_s },     { u"此外"_s, u"合计"_s, u"7(1)"_s },
        { u"合计"_s, u"在用"_s, u"200(4)"_s },   { u"合计"_s, u"合计"_s, u"216(6)"_s },
    };
    for (const auto &c : cells)
        EXPECT_EQ(Cell(f->Grid1, c.row, c.column), c.text) << c.row.toStdString() << "/" << c.column.toStdString();
    // the codes and the hidden figures stay out of sight; the names come first
    EXPECT_EQ(f->Grid1->Model->headerData(f->Grid1->ColumnsInViewOrder().value(0), Qt::Horizontal).toString(),
              u"名称"_s);
    EXPECT_EQ(ColumnTitled(f->Grid1, u"编码"_s), -1);
    // Six rows: the four departments, 此外 and 合计.
    EXPECT_EQ(f->Grid1->RowCount(), 6);
    // the ledger keeps its rows and its place
    EXPECT_EQ(ledger->RecordCount(), 6);
    // Counting works on the ledger's rows without filtering or shrinking them.
    EXPECT_FALSE(ledger->DataSet()->Filtered());
}

TEST_P(AssetStatWindow, TheBoxAddsTheSubTreesToTheParentsAtOnceAndBack)
{
    TAssetStatFrm *f = Open();
    // before a table the box changes nothing and raises nothing
    f->chkDescendants1->setChecked(true);
    f->chkDescendants1->setChecked(false);
    CountDeptsByStatus(f);
    const auto figures = [f] {
        return QStringList { Cell(f->Grid1, u"一车间"_s, u"在用"_s), Cell(f->Grid1, u"二车间"_s, u"合计"_s),
                             Cell(f->Grid1, u"机加班"_s, u"在用"_s), Cell(f->Grid1, u"合计"_s, u"合计"_s) };
    };
    const QStringList own { u"150(2)"_s, u"9(1)"_s, u"30(1)"_s, u"216(6)"_s };
    EXPECT_EQ(figures(), own);
    f->chkDescendants1->setChecked(true);
    // With sub-trees, 一车间 adds 机加班: 150 + 30 = 180(3); 二车间 adds 二车间设备组: 9 + 20 = 29(2). 机加班 has
    // none and keeps 30(1), and the grand total stays 216(6), so nothing is counted twice.
    EXPECT_EQ(figures(), (QStringList { u"180(3)"_s, u"29(2)"_s, u"30(1)"_s, u"216(6)"_s }));
    // The count field in the data set's first row reads 3, so the data set holds the folded
    // figures, not just the grid's text.
    EXPECT_EQ(f->CrossTable()->DataSet()->CellValue(0, f->CrossTable()->CountField(0)->Index()).toInt(), 3);
    f->chkDescendants1->setChecked(false);
    // Unticking restores the own figures at once, without a new count.
    EXPECT_EQ(figures(), own);
    // a new count follows the box as it stands
    f->chkDescendants1->setChecked(true);
    f->btnCount1->click();
    EXPECT_EQ(Cell(f->Grid1, u"一车间"_s, u"在用"_s), u"180(3)"_s);
}

TEST_P(AssetStatWindow, AClickOnAFieldCountsItsValuesAndOpensTheChart)
{
    TAssetStatFrm *f = Open();
    f->PageControl1->setCurrentIndex(1);
    QStringList offered;
    for (int i = 0; i < f->lstFields1->count(); ++i)
        offered << f->lstFields1->item(i)->text();
    EXPECT_EQ(
        offered,
        (QStringList { u"设备分类"_s, u"ABC分类"_s, u"使用部门"_s, u"设备状况"_s, u"资金来源"_s, u"财务类别"_s }));
    EXPECT_FALSE(f->btnDraw1->isEnabled());
    EXPECT_TRUE(f->lblField1->text().isEmpty());

    Click(f->lstFields1, u"使用部门"_s);
    EXPECT_EQ(f->lblField1->text(), u"使用部门"_s);
    EXPECT_TRUE(f->btnDraw1->isEnabled());
    // Five groups: the four departments plus one for the item without a department.
    ASSERT_EQ(f->Grid2->RowCount(), 5);
    EXPECT_EQ(Cell(f->Grid2, u"一车间"_s, u"数"_s), u"2"_s);
    EXPECT_EQ(Cell(f->Grid2, u"一车间"_s, u"金额"_s), u"150"_s);
    EXPECT_EQ(Cell(f->Grid2, u"二车间"_s, u"耐用年限"_s), u"6"_s);
    EXPECT_EQ(f->Grid2->Model->headerData(0, Qt::Horizontal).toString(), u"使用部门"_s);

    // another field: the table, the title and the label follow
    Click(f->lstFields1, u"资金来源"_s);
    EXPECT_EQ(f->lblField1->text(), u"资金来源"_s);
    // 自筹 covers Ids 1, 3, 4 and 6; 拨款 and the empty source make the other two groups.
    EXPECT_EQ(f->Grid2->RowCount(), 3);
    EXPECT_EQ(Cell(f->Grid2, u"自筹"_s, u"数"_s), u"4"_s);

    QString title;
    QStringList slices;
    modal.On([&](QDialog *d, int) -> int {
        auto *chart = As<TChartFrm>(d);
        title = chart->Chart()->title();
        const auto *pie = qobject_cast<QPieSeries *>(chart->Chart()->series().value(0));
        if (pie)
            for (const QPieSlice *s : pie->slices())
                slices << u"%1=%2"_s.arg(s->label()).arg(s->value());
        return QDialog::Rejected;
    });
    f->btnDraw1->click();
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(title, u"资金来源"_s);
    // The empty fund source still gets a slice, with an empty label.
    EXPECT_EQ(slices, (QStringList { u"自筹=4"_s, u"拨款=1"_s, u"=1"_s }));
}

TEST_P(AssetStatWindow, AnOperatorBarredFromValuesSeesNoValueTotals)
{
    TCodeRightData barred;
    barred.LoginId = u"wang"_s;
    // A default access record with only a login set is given to the ledger and the ledger
    // reopened, so the counts run under that record.
    ledger->SetCodeRight(barred);
    ledger->Open();
    TAssetStatFrm *f = Open();
    f->PageControl1->setCurrentIndex(1);
    Click(f->lstFields1, u"资金来源"_s);
    // The amount column reads 无权限 while the item count stays visible.
    EXPECT_EQ(Cell(f->Grid2, u"自筹"_s, u"金额"_s), u"无权限"_s);
    EXPECT_EQ(Cell(f->Grid2, u"自筹"_s, u"数"_s), u"4"_s);
}

TEST_P(AssetStatWindow, PrintingHandsEachTableToItsReportGroup)
{
    TAssetStatFrm *f = Open();
    struct Printed
    {
        int group = 0;
        QList<std::pair<QString, const TDataSet *>> sets;
    };
    QList<Printed> printed;
    // Records each report's group and data sets instead of showing the report dialog.
    TProjRep::DialogHook = [&](TProjRep &rep, int group) {
        printed.append({ group, rep.DataSets() });
        return false;
    };
    // the menus: a separator and 打印... first on the cross table, 打印... and
    // a separator first on the groups, then each grid's own items
    const QList<QAction *> cross = f->Grid1->PopupMenuZq->actions();
    // The cross table's menu puts a separator before 打印..., while the group table's puts 打印...
    // before its separator; each grid's sort action follows.
    ASSERT_GE(cross.size(), 3);
    EXPECT_TRUE(cross[0]->isSeparator());
    EXPECT_EQ(cross[1], f->PrintAction1);
    EXPECT_EQ(cross[2], f->Grid1->ActionSort);
    const QList<QAction *> groups = f->Grid2->PopupMenuZq->actions();
    ASSERT_GE(groups.size(), 3);
    EXPECT_EQ(groups[0], f->PrintAction2);
    EXPECT_TRUE(groups[1]->isSeparator());
    EXPECT_EQ(groups[2], f->Grid2->ActionSort);
    EXPECT_EQ(f->PrintAction1->text(), u"打印..."_s);

    // nothing to print before the first count
    f->PrintAction1->trigger();
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(prompter->Texts(), QStringList { Info(u"系统提示: 请先打开数据再操作!"_s) }) << Shown(prompter->Texts());

    CountDeptsByStatus(f);
    f->PrintAction1->trigger();
    f->PageControl1->setCurrentIndex(1);
    Click(f->lstFields1, u"设备状况"_s);
    f->PrintAction2->trigger();
    ASSERT_EQ(printed.size(), 2);
    const struct
    {
        int group;
        const TDataSet *set;
    } expected[] = { { 132, f->CrossTable()->DataSet() }, { 105, f->Groups()->DataSet() } };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(printed[i].group, expected[i].group);
        ASSERT_EQ(printed[i].sets.size(), 1);
        EXPECT_EQ(printed[i].sets[0].first, u"d0"_s);
        EXPECT_EQ(printed[i].sets[0].second, expected[i].set);
    }
}

TEST_P(AssetStatWindow, TheWindowNeedsTheStatisticsRight)
{
    ExpectRightRefused([this] { ShowAssetStatistics(ledger.get()); }, 109);
}

TEST_P(AssetStatWindow, TheMainWindowCountsTheRowsItShowsAndKeepsItsPlace)
{
    // the buttons stand enabled in the find bar and the edit menu
    for (const char *command : { "Button2", "CountAction1" }) {
        SCOPED_TRACE(command);
        // A fresh main window for each command, so the first pass cannot leave a filter or cursor
        // behind for the second.
        TmaintyFrm main;
        main.RunEquipmentQuery();
        main.edtKeyword1->setText(u"JX-"_s);
        TDataSet *rows = main.Grid->EquipmentSet()->DataSet();
        // The JX- keyword keeps four items: Ids 1, 2, 4 and 5.
        ASSERT_EQ(main.Grid->RowCount(), 4);
        // Record 3 of the filtered rows is the grid's row 2, counting from 0.
        rows->SetRecNo(3);
        QString total, cell;
        int gridRow = -1;
        modal.On([&](QDialog *d, int) -> int {
            auto *f = As<TAssetStatFrm>(d);
            CountDeptsByStatus(f);
            total = Cell(f->Grid1, u"合计"_s, u"合计"_s);
            cell = Cell(f->Grid1, u"一车间"_s, u"在用"_s);
            // the ledger's grid stands still while the window is open
            rows->First();
            gridRow = main.Grid->View->currentIndex().row();
            return QDialog::Rejected;
        });
        if (QByteArrayView(command) == "Button2") {
            ASSERT_TRUE(main.Button2->isEnabled());
            main.Button2->click();
        } else {
            ASSERT_TRUE(main.CountAction1->isEnabled());
            EXPECT_EQ(main.CountAction1->toolTip(), u"统计当前设备记录信息"_s);
            main.CountAction1->trigger();
        }
        EXPECT_EQ(modal.calls, 1);
        // Only the four shown items are counted: 100 + 30 + 50 + 7 = 187(4).
        EXPECT_EQ(total, u"187(4)"_s);
        EXPECT_EQ(cell, u"150(2)"_s);
        EXPECT_EQ(gridRow, 2);
        // After the window closes, the set is back on record 3, still filtered to the same four
        // rows.
        EXPECT_EQ(rows->RecNo(), 3);
        EXPECT_EQ(main.Grid->View->currentIndex().row(), 2);
        EXPECT_TRUE(rows->Filtered());
        EXPECT_EQ(main.Grid->RowCount(), 4);
    }
}

ZQ_INSTANTIATE_ENGINES(AssetStatWindow);

// The chart window on three items, without a database.
class ChartWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        // Three items and a title: the same list later drawn as pie or bars.
        chart.SetItems({ { u"一车间"_s, 2 }, { u"二车间"_s, 1 }, { u"此外"_s, 3 } }, u"使用部门"_s);
    }

    // The drawn items as "label=value", whichever kind of chart is shown.
    QStringList Drawn() const
    {
        QStringList drawn;
        const QList<QAbstractSeries *> series = chart.Chart()->series();
        // Anything other than exactly one series gives a marker line, so the comparison fails with
        // the series count.
        if (series.size() != 1)
            return { u"<%1 series>"_s.arg(series.size()) };
        if (const auto *pie = qobject_cast<QPieSeries *>(series[0]))
            for (const QPieSlice *s : pie->slices())
                drawn << u"pie %1=%2"_s.arg(s->label()).arg(s->value());
        if (const auto *bars = qobject_cast<QBarSeries *>(series[0]))
            for (const QBarSet *s : bars->barSets())
                drawn << u"bar %1=%2"_s.arg(s->label()).arg(s->at(0));
        return drawn;
    }
    QList<bool> Ticks() const
    {
        QList<bool> ticks;
        for (int i = 0; i < chart.lstItems1->count(); ++i)
            ticks << (chart.lstItems1->item(i)->checkState() == Qt::Checked);
        return ticks;
    }

    TChartFrm chart;
};

TEST_F(ChartWindow, TheDropDownSwitchesBetweenPieAndBars)
{
    EXPECT_EQ(chart.windowTitle(), u"图形分析"_s);
    EXPECT_EQ(chart.Chart()->title(), u"使用部门"_s);
    EXPECT_EQ(chart.cbKind1->itemText(0), u"饼形图"_s);
    EXPECT_EQ(chart.cbKind1->itemText(1), u"柱形图"_s);
    EXPECT_EQ(Drawn(), (QStringList { u"pie 一车间=2"_s, u"pie 二车间=1"_s, u"pie 此外=3"_s }));
    chart.cbKind1->setCurrentIndex(TChartFrm::Bar);
    EXPECT_EQ(Drawn(), (QStringList { u"bar 一车间=2"_s, u"bar 二车间=1"_s, u"bar 此外=3"_s }));
    chart.cbKind1->setCurrentIndex(TChartFrm::Pie);
    EXPECT_EQ(Drawn(), (QStringList { u"pie 一车间=2"_s, u"pie 二车间=1"_s, u"pie 此外=3"_s }));
    // every slice in a colour of its own
    const auto *pie = qobject_cast<QPieSeries *>(chart.Chart()->series().value(0));
    ASSERT_NE(pie, nullptr);
    // Only the first two slices are compared.
    EXPECT_NE(pie->slices()[0]->color(), pie->slices()[1]->color());
}

TEST_F(ChartWindow, TheItemPageChoosesWhatIsDrawn)
{
    // 重绘 opens the item page with every item ticked.
    chart.btnRedraw1->click();
    EXPECT_EQ(chart.Pages1->currentWidget(), chart.ItemPage1);
    EXPECT_EQ(Ticks(), (QList<bool> { true, true, true }));
    chart.btnInvert1->click();
    EXPECT_EQ(Ticks(), (QList<bool> { false, false, false }));
    chart.lstItems1->item(1)->setCheckState(Qt::Checked);
    chart.btnInvert1->click();
    // Invert flips every tick: all off, then ticking item 1 and inverting leaves items 0 and 2.
    EXPECT_EQ(Ticks(), (QList<bool> { true, false, true }));
    chart.btnDraw1->click();
    EXPECT_EQ(chart.Pages1->currentWidget(), chart.ChartPage1);
    // Only ticked items are drawn, and switching to bars keeps that choice.
    EXPECT_EQ(Drawn(), (QStringList { u"pie 一车间=2"_s, u"pie 此外=3"_s }));
    chart.cbKind1->setCurrentIndex(TChartFrm::Bar);
    EXPECT_EQ(Drawn(), (QStringList { u"bar 一车间=2"_s, u"bar 此外=3"_s }));

    // the list shows the ticks as drawn; 全选 ticks them all again
    chart.btnRedraw1->click();
    // Back on the item page, the ticks show what was last drawn rather than all items.
    EXPECT_EQ(Ticks(), (QList<bool> { true, false, true }));
    chart.btnAll1->click();
    EXPECT_EQ(Ticks(), (QList<bool> { true, true, true }));
    chart.btnDraw1->click();
    EXPECT_EQ(Drawn(), (QStringList { u"bar 一车间=2"_s, u"bar 二车间=1"_s, u"bar 此外=3"_s }));
}

TEST_F(ChartWindow, PrintingWritesTheChartThroughThePrintDialog)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"chart.pdf"_s);
    // A local ModalScript separate from the fixture's, because ChartWindow is a plain test without
    // the shell fixture.
    ModalScript modal;
    // The rejected round comes first, so the missing file proves a rejected dialog writes nothing
    // before the accepted round writes the PDF.
    for (const bool accept : { false, true }) {
        SCOPED_TRACE(accept);
        modal.On([&](QDialog *d, int) -> int {
            auto *dialog = qobject_cast<QPrintDialog *>(d);
            EXPECT_NE(dialog, nullptr);
            if (!dialog || !accept)
                return QDialog::Rejected;
            // Accepting points the printer at a PDF file in the temporary folder, so printing can
            // be checked through the file.
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(pdf);
            return QDialog::Accepted;
        });
        chart.show();
        chart.btnPrint1->click();
        EXPECT_EQ(modal.calls, 1);
        EXPECT_EQ(QFile::exists(pdf), accept);
    }
    // The file starts with the PDF header and is over 1000 bytes, so something was drawn into it.
    EXPECT_TRUE(FileBytes(pdf).startsWith("%PDF"));
    EXPECT_GT(FileBytes(pdf).size(), 1000);
}
