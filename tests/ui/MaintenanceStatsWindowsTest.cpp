/*
 * Drives the repair statistics window, the accident analysis and the commands that open them
 * through their widgets, against a small fixed database that SetUp builds. Each test creates its
 * windows and sets the same combo boxes, date boxes and buttons a user would. It then reads the
 * results back as text: grid model cells, footers, the visible column layout, and the state of
 * hooked chart and print dialogs. TearDown deletes every such window still open and fails the test
 * if any exception message was collected. It also restores the code right and the print hook the
 * tests change, so no test leaks state into the next.
 */
#include "ShellTestSupport.h"
#include "app/MainFrm.h"
#include "data/LayoutStore.h"
#include "forms/Command.h"
#include "grids/DataSetModel.h"
#include "grids/Gridcx.h"
#include "grids/ZqDateTimePicker.h"
#include "grids/ZqPopupMenu.h"
#include "ledger/CodeRight.h"
#include "ledger/ui/ChartFrm.h"
#include "maintenance/RepairStat.h"
#include "maintenance/ui/AccidentCountFrm.h"
#include "maintenance/ui/AccidentFrms.h"
#include "maintenance/ui/RepairListFrm.h"
#include "maintenance/ui/RepairStatFrm.h"
#include "proj/ui/ProjRep.h"

#include <QAbstractSeries>
#include <QAction>
#include <QChart>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QStackedWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Two departments; 车床 (一车间) repaired twice in January 2024 at 5 and
// 7.5 and once without a repair date, 铣床 (二车间) in April 2023 at 1.004,
// 钻床 without a department on 31 December 2024 without a cost. Accidents:
// two this year, one on the last day of last year.
class MaintenanceStatsWindows : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Exceptions raised inside the windows are collected instead of shown, so that TearDown
        // can fail the test with their messages rather than block on a dialog.
        SetExceptionHandler([this](const QString &message, const QString &) { errors << message; });
        // Department Ids 1 and 2 get codes 01 and 02 and linkmen 张1 and 张2; the department test
        // reads the linkman column back from these rows.
        for (int id = 1; id <= 2; ++id)
            db->ExecSql(u"insert into department(Id, Code, Name, SlfId, PrtId, Linkman) "
                        u"values (:Id, :Code, :Name, :Id, 0, :Linkman)"_s,
                        { Param(u"Id"_s, id), Param(u"Code"_s, u"0%1"_s.arg(id)),
                          Param(u"Name"_s, id == 1 ? u"一车间"_s : u"二车间"_s),
                          Param(u"Linkman"_s, u"张%1"_s.arg(id)) });
        // The third item has a null department, which the department count later shows under 未知0.
        const struct
        {
            int id;
            const char16_t *code, *name;
            QVariant dept;
        } items[]
            = { { 1, u"JX-001", u"车床", 1 }, { 2, u"JX-002", u"铣床", 2 }, { 3, u"JX-003", u"钻床", QVariant() } };
        for (const auto &i : items)
            db->ExecSql(u"insert into equipments(Id, Code, EqiName, UseDeptId, StatusId) "
                        u"values (:Id, :Code, :EqiName, :UseDeptId, 1)"_s,
                        { Param(u"Id"_s, i.id), Param(u"Code"_s, QString::fromUtf16(i.code)),
                          Param(u"EqiName"_s, QString::fromUtf16(i.name)), Param(u"UseDeptId"_s, i.dept) });
        // Order 3 has no date, so it is skipped by every count and by the progress bar. Order 4's
        // cost of 1.004 checks rounding to cents. Order 5's null cost counts as 0.00 with one
        // repair.
        const struct
        {
            int id, item;
            QVariant date, cost;
        } orders[] = {
            { 1, 1, QDateTime(QDate(2024, 1, 10), QTime(9, 0)), 5.0 },
            { 2, 1, QDateTime(QDate(2024, 1, 20), QTime(0, 0)), 7.5 },
            { 3, 1, QVariant(), 100.0 },
            { 4, 2, QDateTime(QDate(2023, 4, 3), QTime(0, 0)), 1.004 },
            { 5, 3, QDateTime(QDate(2024, 12, 31), QTime(0, 0)), QVariant() },
        };
        for (const auto &o : orders)
            db->ExecSql(u"insert into repairs(Id, Code, EqiId, RepairDate, RepairCost) values (:Id, :Code, :EqiId, "
                        u":RepairDate, :RepairCost)"_s,
                        { Param(u"Id"_s, o.id), Param(u"Code"_s, u"WX-%1"_s.arg(o.id)), Param(u"EqiId"_s, o.item),
                          Param(u"RepairDate"_s, o.date), Param(u"RepairCost"_s, o.cost) });
        // Accident dates are built from the current year, so the analysis window's default range
        // starting on 1 January of this year always holds accidents 1 and 2, whatever day the
        // tests run.
        const int year = QDate::currentDate().year();
        // Accident 3 sits on the day before that default range, which lets the range tests cross
        // the year boundary; all three accidents are on asset 1, the 车床.
        const struct
        {
            int id;
            QDateTime date;
            int dept;
            QVariant money;
        } accidents[] = {
            { 1, QDateTime(QDate(year, 1, 1), QTime(8, 0)), 1, 300.0 },
            { 2, QDateTime(QDate(year, 1, 2), QTime(23, 30)), 2, 100.0 },
            { 3, QDateTime(QDate(year - 1, 12, 31), QTime(12, 0)), 1, 50.0 },
        };
        for (const auto &a : accidents)
            db->ExecSql(u"insert into accidents(Id, Code, AssetId, AccDate, AccDeptId, AccClass, AccProp, AccMoney) "
                        u"values (:Id, :Code, 1, :AccDate, :Dept, '一般', '责任事故', :Money)"_s,
                        { Param(u"Id"_s, a.id), Param(u"Code"_s, u"SG-%1"_s.arg(a.id)), Param(u"AccDate"_s, a.date),
                          Param(u"Dept"_s, a.dept), Param(u"Money"_s, a.money) });
        AddOperatorRow(u"clerk"_s, u"pw"_s);
        // The fixture runs as sa, and the code right is built from that operator. A copy is kept
        // because OnlyTheEquipmentTheOperatorMaySeeIsCounted narrows CurrentCodeRight in place.
        CurrentOperator->LoadOperator(u"sa"_s);
        SetupCurrentCodeRight(*CurrentOperator);
        savedRight = *CurrentCodeRight;
    }
    void TearDown() override
    {
        TProjRep::DialogHook = {};
        // Guarded pointers are used because deleting one window can destroy another one in the
        // list that it owns. The later entry then reads null, and deleting null does nothing.
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TRepairStatFrm *>(w) || qobject_cast<TAccidentCountFrm *>(w)
                || qobject_cast<TRepairListFrm *>(w) || qobject_cast<TAccidentListFrm *>(w)
                || qobject_cast<TmaintyFrm *>(w))
                windows << w;
        for (const QPointer<QWidget> &w : std::as_const(windows))
            delete w.data();
        // Checked after the windows are deleted, so messages raised while they close also fail the
        // test.
        EXPECT_TRUE(errors.isEmpty()) << Shown(errors);
        SetExceptionHandler({});
        *CurrentCodeRight = savedRight;
        ShellTest::TearDown();
    }

    // The window's count for an object, run as the user runs it.
    static TRepairStatFrm *Counted(int object, int period = 0, int content = 0)
    {
        // The window is shown before the boxes are set so that the click runs on a visible window,
        // as it would for a user. With the defaults, period 0 and content 0 give the monthly
        // count, as in the first case of the column test.
        auto *w = new TRepairStatFrm();
        w->show();
        w->edtObject1->setCurrentIndex(object);
        w->edtPeriod1->setCurrentIndex(period);
        w->edtContent1->setCurrentIndex(content);
        w->Button1->click();
        return w;
    }
    // The field names of the columns that show, in view order.
    static QStringList ShownColumns(const TGridcx *grid)
    {
        QStringList names;
        // Hidden columns are dropped, so a stored layout that hides a column shows up as a shorter
        // list.
        for (int c : grid->ColumnsInViewOrder())
            if (grid->ColumnVisible(c))
                names << grid->Model->Field(c)->FieldName();
        return names;
    }
    // The texts of the named columns in the grid's row whose first column
    // shows the text, "|" between them.
    static QString GridRow(const TGridcx *grid, const QString &first, const QStringList &columns)
    {
        const TDataSetModel *m = grid->Model;
        for (int r = 0; r < m->rowCount(); ++r) {
            // The row is matched on model column 0, which holds the equipment code in the asset
            // grid and the department name in the department grid.
            if (m->index(r, 0).data().toString() != first)
                continue;
            QStringList cells;
            for (const QString &name : columns) {
                int column = -1;
                // If two fields shared a name, the last one would win, because the loop keeps the
                // final match.
                for (int c = 0; c < m->columnCount(); ++c)
                    if (m->Field(c)->FieldName() == name)
                        column = c;
                // The sentinel texts for a missing column or row make a failed comparison show
                // what was missing, instead of failing on an empty string.
                cells << (column < 0 ? u"<no column>"_s : m->index(r, column).data().toString());
            }
            return cells.join(u'|');
        }
        return u"<no row>"_s;
    }
    static QString Footer(const TGridcx *grid, const QString &name)
    {
        // Returns the footer of the first column whose field matches; a missing field gives the
        // same sentinel as GridRow.
        for (int c = 0; c < grid->ColumnCount(); ++c)
            if (grid->Model->Field(c)->FieldName() == name)
                return grid->FooterText(c);
        return u"<no column>"_s;
    }

    QStringList errors;
    TCodeRightData savedRight;
};

// A window that has not counted yet shows the hint page, has no grid, and has its chart and menu
// buttons disabled; each box starts on its first item.
TEST_P(MaintenanceStatsWindows, TheRepairStatisticsOfferTheirChoicesAndWaitForACount)
{
    TRepairStatFrm w;
    EXPECT_EQ(w.windowTitle(), u"维修统计"_s);
    EXPECT_EQ(THelpViewer::PageOf(HelpTopicOf(&w)), u":/help/RepairStat.html"_s);
    const struct
    {
        QComboBox *box;
        QStringList items;
    } boxes[] = {
        { w.edtObject1, { u"设备"_s, u"部门"_s } },
        { w.edtPeriod1, { u"月度环比"_s, u"季度环比"_s, u"年度环比"_s, u"周环比"_s } },
        { w.edtContent1, { u"维修频率(次)"_s, u"维修资金(元)"_s, u"资金和频率(元次)"_s } },
    };
    for (const auto &b : boxes) {
        QStringList items;
        for (int i = 0; i < b.box->count(); ++i)
            items << b.box->itemText(i);
        EXPECT_EQ(items, b.items);
        EXPECT_EQ(b.box->currentIndex(), 0) << b.box->objectName().toStdString();
    }
    // The stacked widget shows the hint label until 统计 is clicked, which is why ShownGrid is null
    // here.
    EXPECT_EQ(w.Pages1->currentWidget(), w.lblHint1);
    EXPECT_EQ(w.lblHint1->text(), u"请选择条件统计"_s);
    EXPECT_FALSE(w.btnChart1->isEnabled()) << "nothing to draw before a count";
    EXPECT_FALSE(w.btnMenu1->isEnabled());
    EXPECT_EQ(w.btnMenu1->text(), u"功能▼"_s);
    EXPECT_EQ(w.ShownGrid(), nullptr);
}

TEST_P(MaintenanceStatsWindows, ACountFillsTheGridAndTheProgressBarRunsToItsEnd)
{
    auto *w = new TRepairStatFrm();
    w->show();
    QList<std::tuple<int, int, bool>> steps; // value, maximum, bar shown
    // The bar is given as the connection's context object, so the lambda is disconnected if the
    // bar is deleted. Each change records the bar's visibility as well as its value, so the test
    // can tell the bar was shown while the count ran.
    QObject::connect(w->ProgressBar1, &QProgressBar::valueChanged, w->ProgressBar1, [&steps, w](int value) {
        steps.append({ value, w->ProgressBar1->maximum(), w->ProgressBar1->isVisible() });
    });
    w->edtContent1->setCurrentIndex(TRepairStatFrm::ctBoth);
    w->Button1->click();
    // the order without a repair date is left out
    ASSERT_FALSE(steps.isEmpty());
    // Four of the five orders have a repair date (1, 2, 4 and 5), so the bar ends at value 4 of
    // maximum 4, still visible on that last step.
    EXPECT_EQ(steps.back(), std::make_tuple(4, 4, true));
    EXPECT_FALSE(w->ProgressBar1->isVisible()) << "hidden once the last order is counted";

    TGridcx *grid = w->AssetGrid1;
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(w->ShownGrid(), grid);
    EXPECT_TRUE(w->btnChart1->isEnabled());
    // The grid's Tag is the layout key for asset × month × both; the next test checks how period
    // and content change it.
    EXPECT_EQ(grid->Tag, 219);
    const QStringList columns { u"AssetName"_s, u"JanX"_s, u"AprX"_s, u"DecX"_s, u"TotalX"_s };
    const struct
    {
        QString code, expected;
    } rows[] = {
        { u"JX-001"_s, u"车床|12.50(2)|||12.50(2)"_s },
        // each cost rounded to cents before it is added
        { u"JX-002"_s, u"铣床||1.00(1)||1.00(1)"_s },
        { u"JX-003"_s, u"钻床|||0.00(1)|0.00(1)"_s },
    };
    for (const auto &r : rows)
        EXPECT_EQ(GridRow(grid, r.code, columns), r.expected) << r.code.toStdString();
    EXPECT_EQ(grid->RowCount(), 3);
}

// The figure columns and the layout key follow the period and content boxes right away, without
// another click. The counted figures stay as they were.
TEST_P(MaintenanceStatsWindows, PeriodAndContentChooseTheColumnsTheFooterAndTheLayoutKey)
{
    TRepairStatFrm *w = Counted(TRepairStatFrm::obAsset);
    TGridcx *grid = w->AssetGrid1;
    ASSERT_NE(grid, nullptr);
    const QStringList leading { u"AssetCode"_s,    u"AssetName"_s,     u"AssetPartno"_s,     u"AssetManufactory"_s,
                                u"AssetUseDept"_s, u"AssetFixplace"_s, u"AssetFunctionary"_s };
    const struct
    {
        int period, content, key;
        QStringList figures;
        QString footerColumn, footer;
    } cases[] = {
        { 0,
          0,
          217,
          { u"JanA"_s, u"FebA"_s, u"MarA"_s, u"AprA"_s, u"MayA"_s, u"JunA"_s, u"JulA"_s, u"AugA"_s, u"SepA"_s,
            u"OctA"_s, u"NovA"_s, u"DecA"_s, u"TotalA"_s },
          u"JanA"_s,
          u"2"_s },
        { 1, 1, 221, { u"SpringB"_s, u"SummerB"_s, u"AutumnB"_s, u"WinterB"_s, u"TotalB"_s }, u"SpringB"_s, u"12.5"_s },
        { 1, 0, 220, { u"SpringA"_s, u"SummerA"_s, u"AutumnA"_s, u"WinterA"_s, u"TotalA"_s }, u"TotalA"_s, u"4"_s },
        { 2, 2, 228, { u"TotalX"_s, u"YearX2023"_s, u"YearX2024"_s }, u"YearX2024"_s, u""_s },
        { 2, 0, 226, { u"TotalA"_s, u"YearA2023"_s, u"YearA2024"_s }, u"YearA2024"_s, u"3"_s },
        { 3,
          1,
          224,
          { u"MondayB"_s, u"TuesdayB"_s, u"WednesdayB"_s, u"ThursdayB"_s, u"FridayB"_s, u"SaturdayB"_s, u"SundayB"_s,
            u"TotalB"_s },
          u"WednesdayB"_s,
          u"5"_s },
    };
    // the years follow the total, as the columns are declared
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        // the figures stay; only the columns change
        w->edtPeriod1->setCurrentIndex(c.period);
        w->edtContent1->setCurrentIndex(c.content);
        EXPECT_EQ(grid->Tag, c.key);
        EXPECT_EQ(ShownColumns(grid), leading + c.figures);
        EXPECT_EQ(Footer(grid, c.footerColumn), c.footer);
    }
    // JX-001 has no Monday repair, so the row reads empty, 5 and 7.5.
    EXPECT_EQ(GridRow(grid, u"JX-001"_s, { u"MondayB"_s, u"WednesdayB"_s, u"SaturdayB"_s }), u"|5|7.5"_s);

    // a layout stored for the key places and hides the descriptive columns
    TLayoutStore().Save(
        218,
        TLayoutStore::Write(
            { { u"AssetName"_s, true, 90 }, { u"AssetCode"_s, true, 80 }, { u"AssetPartno"_s, false, 75 } }));
    w->edtPeriod1->setCurrentIndex(TRepairStatFrm::pdMonth);
    w->edtContent1->setCurrentIndex(TRepairStatFrm::ctCost);
    EXPECT_EQ(grid->Tag, 218);
    const QStringList shown = ShownColumns(grid);
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown.mid(0, 2), (QStringList { u"AssetName"_s, u"AssetCode"_s }));
    // 2 + 13 is the two listed descriptive columns plus twelve months and the total. None of the
    // other descriptive columns shows under this layout.
    EXPECT_EQ(shown.size(), 2 + 13);
    EXPECT_TRUE(shown.contains(u"DecB"_s) && shown.contains(u"TotalB"_s));
    EXPECT_FALSE(shown.contains(u"AssetPartno"_s));
    // LayoutKey can be asked for any combination, including the department object, without
    // switching the boxes.
    EXPECT_EQ(w->LayoutKey(TRepairStatFrm::obDept, TRepairStatFrm::pdYear, TRepairStatFrm::ctBoth), 238);
    EXPECT_EQ(w->LayoutKey(TRepairStatFrm::obDept, TRepairStatFrm::pdWeek, TRepairStatFrm::ctCount), 239);
}

// Changing the object drops the shown figures until the next count. A department count uses its
// own grid and never enables the chart button.
TEST_P(MaintenanceStatsWindows, DepartmentsNeedACountOfTheirOwnAndAreNotDrawn)
{
    TRepairStatFrm *w = Counted(TRepairStatFrm::obAsset, TRepairStatFrm::pdMonth, TRepairStatFrm::ctBoth);
    ASSERT_TRUE(w->btnChart1->isEnabled());
    w->edtObject1->setCurrentIndex(TRepairStatFrm::obDept);
    EXPECT_EQ(w->Pages1->currentWidget(), w->lblHint1) << "another object needs 统计 first";
    EXPECT_FALSE(w->btnChart1->isEnabled());
    w->Button1->click();
    TGridcx *grid = w->DeptGrid1;
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(w->ShownGrid(), grid);
    EXPECT_EQ(grid->Tag, 232);
    EXPECT_FALSE(w->btnChart1->isEnabled());
    EXPECT_TRUE(w->btnMenu1->isEnabled());
    const QStringList columns { u"Linkman"_s, u"JanX"_s, u"TotalX"_s };
    // 功能▼ offers the shown grid's own menu
    w->btnMenu1->click();
    EXPECT_TRUE(grid->PopupMenuZq->isVisible());
    EXPECT_FALSE(w->AssetGrid1->PopupMenuZq->isVisible());
    grid->PopupMenuZq->hide();
    // 一车间 owns only JX-001, so it repeats 12.50(2). The equipment without a department is grouped
    // under 未知0, with its one repair at 0.00.
    EXPECT_EQ(GridRow(grid, u"一车间"_s, columns), u"张1|12.50(2)|12.50(2)"_s);
    EXPECT_EQ(GridRow(grid, u"二车间"_s, columns), u"张2||1.00(1)"_s);
    EXPECT_EQ(GridRow(grid, u"未知0"_s, columns), u"||0.00(1)"_s);
}

TEST_P(MaintenanceStatsWindows, TheChartDrawsTheTwelveMonthsOfTheCurrentRow)
{
    TRepairStatFrm *w = Counted(TRepairStatFrm::obAsset);
    // The chart takes the data set's current record, so it is moved to AssetId 1, the 车床.
    ASSERT_TRUE(w->AssetStat()->DataSet()->Locate(u"AssetId"_s, 1));
    QString title;
    QStringList items; // "label=value" of each item drawn
    int series = -1;
    // The hook stands in for the chart dialog's exec. It records the chart's title, items and
    // series type, then rejects, so no dialog stays open.
    modal.On([&](QDialog *d, int) -> int {
        auto *chart = As<TChartFrm>(d);
        EXPECT_EQ(chart->windowTitle(), u"图形分析"_s);
        EXPECT_EQ(chart->cbKind1->currentIndex(), TChartFrm::Bar);
        title = chart->Chart()->title();
        items.clear();
        for (const TChartData &item : chart->Items())
            items << u"%1=%2"_s.arg(item.Label).arg(item.Value);
        const QList<QAbstractSeries *> drawn = chart->Chart()->series();
        series = drawn.size() == 1 ? int(drawn.front()->type()) : -1;
        return QDialog::Rejected;
    });
    w->btnChart1->click();
    ASSERT_EQ(modal.calls, 1);
    EXPECT_EQ(title, u"JX-001 车床 维修频率(次)"_s);
    EXPECT_EQ(series, int(QAbstractSeries::SeriesTypeBar));
    // Only January has repairs for JX-001, two of them; the other eleven months draw 0.
    EXPECT_EQ(items,
              (QStringList { u"1月=2"_s, u"2月=0"_s, u"3月=0"_s, u"4月=0"_s, u"5月=0"_s, u"6月=0"_s, u"7月=0"_s,
                             u"8月=0"_s, u"9月=0"_s, u"10月=0"_s, u"11月=0"_s, u"12月=0"_s }));

    // the costs on a double click, nothing for the third content
    w->edtContent1->setCurrentIndex(TRepairStatFrm::ctCost);
    // The grid's double-click signal opens the chart for the current content, here cost, so
    // January reads 5 + 7.5 = 12.5.
    emit w->AssetGrid1->dblClicked();
    ASSERT_EQ(modal.calls, 2);
    ASSERT_EQ(items.size(), 12);
    EXPECT_EQ(items[0], u"1月=12.5"_s);
    w->edtContent1->setCurrentIndex(TRepairStatFrm::ctBoth);
    w->btnChart1->click();
    // The combined content has no chart, so the button opens no dialog and the call count stays at
    // 2.
    EXPECT_EQ(modal.calls, 2);
}

TEST_P(MaintenanceStatsWindows, TheAccidentAnalysisOpensOnThisYearWithTheDepartmentsByName)
{
    // The window counts when it is built, covering this year from 1 January with no end date.
    TAccidentCountFrm w;
    EXPECT_EQ(w.windowTitle(), u"事故分析"_s);
    EXPECT_EQ(THelpViewer::PageOf(HelpTopicOf(&w)), u":/help/AccidentCount.html"_s);
    EXPECT_EQ(w.Grid1->Tag, TAccidentCountFrm::GridKey);
    const int year = QDate::currentDate().year();
    // the boxes say what the figures cover
    EXPECT_EQ(w.dtpAccDate1->AsDate().toDate(), QDate(year, 1, 1));
    EXPECT_TRUE(w.dtpAccDate2->AsDate().isNull());
    const auto rows = [&w] {
        QStringList out;
        const TDataSetModel *m = w.Grid1->Model;
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->index(r, c).data().toString();
            out << cells.join(u'|');
        }
        return out;
    };
    // This year holds accidents 1 and 2 only, 300 + 100 = 400. The total row leaves its percentage
    // cells empty.
    const QString thisYear = u"合计||2||400|"_s;
    EXPECT_EQ(rows().mid(0, 3),
              (QStringList { u"事故部门|||||"_s, u"|一车间|1|50|300|75"_s, u"|二车间|1|50|100|25"_s }));
    EXPECT_EQ(rows().back(), thisYear);

    const struct
    {
        QVariant from, to;
        QString total;
    } cases[] = {
        // the end day counts whole: the accident late on 2 January is in
        { QDate(year, 1, 2), QDate(year, 1, 2), u"合计||1||100|"_s },
        { QDate(year - 1, 12, 31), QDate(year, 1, 1), u"合计||2||350|"_s },
        { QVariant(), QVariant(), u"合计||3||450|"_s },
        { QDate(year - 1, 1, 1), QDate(year - 1, 1, 1), u"合计||0|||"_s },
    };
    for (const auto &c : cases) {
        w.dtpAccDate1->SetAsDate(c.from);
        w.dtpAccDate2->SetAsDate(c.to);
        w.btnFind1->click();
        EXPECT_EQ(rows().back(), c.total) << c.from.toString().toStdString() << " " << c.to.toString().toStdString();
    }
    // 重置 brings the boxes back without counting again
    w.btnReset1->click();
    EXPECT_EQ(w.dtpAccDate1->AsDate().toDate(), QDate(year, 1, 1));
    EXPECT_TRUE(w.dtpAccDate2->AsDate().isNull());
    // The grid still holds the last case's empty result, which shows that the reset did not count
    // again.
    EXPECT_EQ(rows().back(), u"合计||0|||"_s);
}

TEST_P(MaintenanceStatsWindows, PrintingHandsTheFiguresAndTheFilterToTheDialog)
{
    TAccidentCountFrm w;
    int group = 0;
    QList<const TDataSet *> sets;
    // The hook stands in for the print dialog. It records the group and every data set handed to
    // the report, and returns false.
    TProjRep::DialogHook = [&](TProjRep &rep, int groupId) {
        group = groupId;
        for (const auto &[name, set] : rep.DataSets())
            sets << set;
        return false;
    };
    w.PrintAction1->trigger();
    EXPECT_EQ(group, 122);
    // The figures go first and the filter's data set second, with the filter's start date still on
    // 1 January of this year.
    EXPECT_EQ(sets, (QList<const TDataSet *> { w.Set()->DataSet(), w.Set()->Where->DataSet() }));
    EXPECT_EQ(w.Set()->Where->AccDate1Fld->AsDateTime().date(), QDate(QDate::currentDate().year(), 1, 1));

    group = 0;
    prompter->ClearEntries();
    // With the data set closed, printing stops before the hook is reached and leaves exactly one
    // prompt.
    w.Set()->DataSet()->Close();
    w.PrintAction1->trigger();
    EXPECT_EQ(group, 0);
    EXPECT_EQ(prompter->Texts(), QStringList { Info(u"系统提示: 请先打开数据再操作!"_s) });
}

TEST_P(MaintenanceStatsWindows, TheCommandsOpenTheWindows)
{
    auto *form = new TmaintyFrm();
    form->AfterLogin();
    // Throwing when an action is missing stops the test at once, instead of dereferencing null.
    const auto action = [form](const QString &name) {
        auto *a = form->findChild<QAction *>(name);
        if (!a)
            throw std::logic_error("no action " + name.toStdString());
        return a;
    };
    const auto open = [](auto *window) { return window && window->isVisible(); };
    QAction *repairStat = action(u"RepairStatAction1"_s);
    EXPECT_TRUE(repairStat->isEnabled());
    EXPECT_TRUE(form->ViewMenu->actions().contains(repairStat));
    auto *reports = form->findChild<QMenu *>(u"ReportMenu1"_s);
    ASSERT_NE(reports, nullptr);
    EXPECT_TRUE(reports->actions().contains(repairStat));
    // The repair statistics command sits both in the view menu and in the report menu, and it
    // opens its window as a child of the main form.
    repairStat->trigger();
    EXPECT_TRUE(open(form->findChild<TRepairStatFrm *>()));

    QAction *accidents = action(u"AccidentCountAction1"_s);
    EXPECT_TRUE(form->ViewMenu->actions().contains(accidents));
    accidents->trigger();
    EXPECT_TRUE(open(form->findChild<TAccidentCountFrm *>()));
    // Deleted so that the checks after the refused right can tell no new analysis window was made.
    delete form->findChild<TAccidentCountFrm *>();

    TRepairListFrm *repairs = ShowRepairList();
    ASSERT_TRUE(repairs->StatAction1->isEnabled());
    // The old statistics window is removed first, so that the one found under the main form must
    // come from the repair list's command.
    delete form->findChild<TRepairStatFrm *>();
    repairs->StatAction1->trigger();
    EXPECT_TRUE(open(form->findChild<TRepairStatFrm *>()));

    TAccidentListFrm *list = ShowAccidentList();
    ASSERT_TRUE(list->StatAction1->isEnabled());
    list->StatAction1->trigger();
    // Unlike the repair list's statistics, the accident list's analysis is looked up under the
    // list, not under the main form.
    EXPECT_TRUE(open(list->findChild<TAccidentCountFrm *>())) << "the list's analysis belongs to the list";
    delete list->findChild<TAccidentCountFrm *>();

    // the accidents' right is asked first
    ExpectRightRefused([] { ShowAccidentCount(); }, 135);
    EXPECT_EQ(form->findChild<TAccidentCountFrm *>(), nullptr);
    prompter->ClearEntries();
    // After that check, the main command also opens nothing and leaves exactly one prompt.
    accidents->trigger();
    EXPECT_EQ(form->findChild<TAccidentCountFrm *>(), nullptr);
    EXPECT_EQ(prompter->Texts().size(), 1);
}

TEST_P(MaintenanceStatsWindows, OnlyTheEquipmentTheOperatorMaySeeIsCounted)
{
    TRepairStatFrm *w = Counted(TRepairStatFrm::obAsset);
    TAccidentCountFrm accidents;
    ASSERT_EQ(w->AssetGrid1->RowCount(), 3);
    // limits set after the windows opened hold at the next count
    CurrentCodeRight->Prefix = u"JX-002"_s;
    w->Button1->click();
    EXPECT_EQ(w->AssetGrid1->RowCount(), 1);
    EXPECT_EQ(GridRow(w->AssetGrid1, u"JX-002"_s, { u"TotalA"_s }), u"1"_s);
    accidents.btnFind1->click();
    // Column 2 of the last row is the total count. All three accidents are on asset 1, JX-001, so
    // the JX-002 limit leaves 0.
    EXPECT_EQ(accidents.Grid1->Model->index(accidents.Grid1->RowCount() - 1, 2).data().toString(), u"0"_s)
        << "every accident is of 车床";
}

// Instantiates the parameterized suite; every TEST_P above needs this to run.
ZQ_INSTANTIATE_ENGINES(MaintenanceStatsWindows);
