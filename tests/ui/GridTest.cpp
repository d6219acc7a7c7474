/*
 * Drives the grid widgets TGridcx, TzqDBGrid, TEditGrid and TGrid against small in-memory client
 * data sets and database query sets, and checks both what the grid model shows and what the data
 * set holds. Each test attaches a data set with SetDataSet, then acts through header
 * sectionClicked signals, key clicks, direct model calls and hooked modal dialogs. Process-wide
 * hooks are swapped in and put back by the tests that use them: the modal exec hook, the document
 * opener, the data folder and the rights check. The DbTest fixtures run once per engine through
 * ZQ_INSTANTIATE_ENGINES and reach the database and the scripted prompter through DbTest.
 */
#include "data/ClientDataSet.h"
#include "data/LayoutStore.h"
#include "data/Paths.h"
#include "data/RecordSet.h"
#include "data/SafeFiles.h"
#include "forms/ExecModal.h"
#include "grids/BatchUpdateFrm.h"
#include "grids/Colors.h"
#include "grids/DataSetModel.h"
#include "grids/FileOpener.h"
#include "grids/GridTypes.h"
#include "grids/Gridcx.h"
#include "grids/SortFrm.h"
#include "grids/ZqDBGrid.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDb.h"
#include "support/ZoneLookups.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A small ledger in memory: code, name, value, a hidden id and a memo.
class Ledger : public TZqClientDataSet
{
public:
    // Fields are added before CreateDataSet, then four rows are appended and posted one at a time.
    // Id is added with false, and the first grid test shows that this keeps it out of the visible
    // columns, so the grid shows five of the six fields.
    Ledger()
    {
        Id = AddField(TFieldType::Integer, u"Id"_s, false);
        // AddFieldDef also takes a size (30 here) before the flag and title; the title becomes the
        // header text, as the first grid test checks for column 0.
        Code = AddFieldDef(TFieldType::WideString, u"Code"_s, 30, true, u"设备编号"_s);
        Name = AddFieldDef(TFieldType::WideString, u"EqiName"_s, 50, true, u"设备名称"_s);
        Value = AddField(TFieldType::Float, u"Value"_s, true, u"原值"_s);
        Count = AddField(TFieldType::Integer, u"Count"_s, true, u"数量"_s);
        Remark = AddField(TFieldType::Memo, u"Remark"_s, true, u"备注"_s);
        CreateDataSet();
        // The footer test relies on these numbers: the values add up to 120000.5 + 80000.25 +
        // 560000 + 12000 = 772000.75, and the counts to 2 + 1 + 1 + 3 = 7.
        const struct
        {
            int id;
            const char16_t *code, *name;
            double value;
            int count;
            const char16_t *remark;
        } rows[] = {
            { 1, u"JX-001", u"数控车床", 120000.5, 2, u"一号厂房" },
            { 2, u"DQ-002", u"变压器", 80000.25, 1, u"Siemens" },
            { 3, u"JX-003", u"立式加工中心", 560000, 1, u"数控" },
            { 4, u"YQ-004", u"示波器 Tektronix", 12000, 3, u"" },
        };
        // Each row is built in one Append/Post pair; the field setters write into the appended
        // record until Post stores it.
        for (const auto &r : rows) {
            DataSet()->Append();
            Id->SetAsInteger(r.id);
            Code->SetAsString(QString::fromUtf16(r.code));
            Name->SetAsString(QString::fromUtf16(r.name));
            Value->SetAsFloat(r.value);
            Count->SetAsInteger(r.count);
            Remark->SetAsString(QString::fromUtf16(r.remark));
            DataSet()->Post();
        }
        // Returns the cursor to record 1, so tests that read l.Id or l.Code start from the first
        // row and not from the last appended one.
        DataSet()->First();
    }
    TField *Id, *Code, *Name, *Value, *Count, *Remark;
};

// A thousand rows of codes and dates; the widest code is far down the list,
// where no first screen reaches.
class LongLedger : public TZqClientDataSet
{
public:
    // A thousand posted rows give the column-fit test more rows than one screen holds, so it can
    // tell measured rows from unmeasured ones.
    LongLedger()
    {
        Code = AddFieldDef(TFieldType::WideString, u"Code"_s, 80, true, u"设备编号"_s);
        BuyDate = AddField(TFieldType::DateTime, u"BuyDate"_s, true, u"购置日期"_s);
        Remark = AddField(TFieldType::Memo, u"Remark"_s, true, u"备注"_s);
        // This title is much wider than any 0, 1 or 2 count, so the Count column's fitted width
        // has to come from the header text.
        Count = AddField(TFieldType::Integer, u"Count"_s, true, u"本年度累计维修保养次数合计"_s);
        CreateDataSet();
        for (int i = 1; i <= 1000; ++i) {
            DataSet()->Append();
            Code->SetAsString(CodeOf(i));
            // Row i is dated i days after 2005-01-01, so row 1 holds 2005-01-02, the date text the
            // fit test measures against.
            BuyDate->SetAsDateTime(QDateTime(QDate(2005, 1, 1).addDays(i), QTime(0, 0)));
            // Row 3's 200-character remark is too wide for a fitted column, so the fit test
            // expects the Remark width to stop at MaxFittedWidth.
            Remark->SetAsString(i == 3 ? QString(200, u'备') : u"良好"_s);
            Count->SetAsInteger(i % 3);
            DataSet()->Post();
        }
        DataSet()->First();
    }
    // This is static so the fit test can measure the very strings the rows hold.
    static QString CodeOf(int row)
    {
        if (row == 10)
            return u"JX-2005-0010-数控车床"_s; // the widest of the first screen
        if (row == 700)
            return u"JX-2005-0700-"_s + QString(40, u'W');
        // Other rows get a four-digit, zero-padded number: row 7 becomes "JX-2005-0007". Each of
        // these is narrower than rows 10 and 700.
        return u"JX-2005-%1"_s.arg(row, 4, 10, QChar(u'0'));
    }
    TField *Code, *BuyDate, *Remark, *Count;
};

// Reads the Code column for each model row in model order, so the result shows the grid's own
// sorting and filtering, not the data set's order.
QStringList shownCodes(TzqGridcx &grid)
{
    QStringList out;
    const int column = grid.ColumnOf(grid.DataSet()->FieldByName(u"Code"_s));
    for (int r = 0; r < grid.Model->rowCount(); ++r)
        out << grid.Model->index(r, column).data().toString();
    return out;
}

// Walks the columns in view order, which follows header moves and layouts, and keeps only the
// visible ones. Tests can compare the result with the order a layout gives.
QStringList visibleNames(TzqGridcx &grid)
{
    QStringList out;
    for (int c : grid.ColumnsInViewOrder())
        if (grid.ColumnVisible(c))
            out << grid.Model->Field(c)->FieldName();
    return out;
}

} // namespace

// ColorFromText accepts colour names in any case, "$" hex with the bytes ordered blue, green, red,
// decimal numbers in the same byte order, and "#" HTML hex, and trims surrounding blanks. For
// example, 65280 is 0xFF00, so the middle byte is green.
TEST(Colors, TextsConvertAsStatusColoursAreWritten)
{
    const struct
    {
        const char16_t *text;
        QColor colour;
    } cases[] = {
        { u"clRed", QColor(255, 0, 0) },
        { u"clred", QColor(255, 0, 0) },
        { u"clMoneyGreen", QColor(0xC0, 0xDC, 0xC0) },
        { u"clSkyBlue", QColor(0xA6, 0xCA, 0xF0) },
        { u"clCream", QColor(0xFF, 0xFB, 0xF0) },
        { u"clMedGray", QColor(0xA0, 0xA0, 0xA4) },
        { u"$000000FF", QColor(255, 0, 0) }, // bytes blue, green, red
        { u"$00FF0000", QColor(0, 0, 255) },
        { u"$000080FF", QColor(255, 128, 0) },
        { u"255", QColor(255, 0, 0) },
        { u"65280", QColor(0, 255, 0) },
        { u"#00FF00", QColor(0, 255, 0) },
        { u" clBlue ", QColor(0, 0, 255) },
    };
    // The input text is streamed after each failed expectation so the failing case can be named.
    for (const auto &c : cases)
        EXPECT_EQ(ColorFromText(QString::fromUtf16(c.text)), c.colour) << QString::fromUtf16(c.text).toStdString();
    // Each of these texts must give an invalid QColor rather than a default colour.
    for (const char16_t *bad : { u"", u"red", u"clNothing", u"$", u"$XYZ", u"#12345", u"-5", u"12abc", u"$FF000000" })
        EXPECT_FALSE(ColorFromText(QString::fromUtf16(bad)).isValid()) << QString::fromUtf16(bad).toStdString();
}

// The grid numbers its rows by the shown position, but shades alternate records by their place in
// the data set. Sorting keeps the shading with the records.
TEST(Grid, ShowsVisibleFieldsNumbersRowsAndShadesEveryOtherRecord)
{
    Ledger l;
    TGridcx grid;
    grid.SetDataSet(l.DataSet());
    // Id is missing here because it was added with the false flag in Ledger.
    EXPECT_EQ(visibleNames(grid), (QStringList { u"Code"_s, u"EqiName"_s, u"Value"_s, u"Count"_s, u"Remark"_s }));
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.Model->headerData(0, Qt::Horizontal).toString(), u"设备编号"_s);
    // Vertical header data is the 1-based row number: row index 2 is labelled 3.
    EXPECT_EQ(grid.Model->headerData(2, Qt::Vertical).toInt(), 3);
    const QColor cream(0xFF, 0xFB, 0xF0);
    // Records 1 and 3 (rows 0 and 2) get the cream background and record 2 gets none, so the
    // shading is per odd and even record.
    EXPECT_EQ(grid.Model->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), cream);
    EXPECT_FALSE(grid.Model->index(1, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(grid.Model->index(2, 0).data(Qt::BackgroundRole).value<QColor>(), cream);

    // sorting by a title click: numbers count the shown rows, the shading
    // stays with the records
    grid.View->horizontalHeader()->sectionClicked(0);
    grid.View->horizontalHeader()->sectionClicked(0); // second click: descending
    EXPECT_EQ(shownCodes(grid), (QStringList { u"YQ-004"_s, u"JX-003"_s, u"JX-001"_s, u"DQ-002"_s }));
    // After sorting, the top row is still numbered 1 even though it shows the fourth record.
    EXPECT_EQ(grid.Model->headerData(0, Qt::Vertical).toInt(), 1);
    EXPECT_FALSE(grid.Model->index(0, 0).data(Qt::BackgroundRole).isValid()); // YQ-004 is the 4th record
    EXPECT_EQ(grid.Model->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), cream); // JX-003, the 3rd

    // the cursor follows the focused row and back
    grid.View->setCurrentIndex(grid.Model->index(1, 0));
    EXPECT_EQ(l.Code->AsString(), u"JX-003"_s);
    // In the other direction, a Locate on the data set moves the view's current row: DQ-002 sorts
    // last in descending order, so the row is 3. That row's number is shown in bold.
    l.DataSet()->Locate(u"Code"_s, u"DQ-002"_s);
    EXPECT_EQ(grid.View->currentIndex().row(), 3);
    EXPECT_TRUE(grid.Model->headerData(3, Qt::Vertical, Qt::FontRole).value<QFont>().bold());
}

// QuickFilter matches its text against text fields, ignoring case, and an empty text clears the
// filter and brings back the original order.
TEST(Grid, QuickFilterSearchesTextFieldsAndAnEmptyTextClearsIt)
{
    Ledger l;
    TGridcx grid;
    grid.SetDataSet(l.DataSet());
    const struct
    {
        const char16_t *text;
        QStringList codes;
    } cases[] = {
        { u"jx", { u"JX-001"_s, u"JX-003"_s } },
        { u"数控", { u"JX-001"_s } }, // the memo is not searched
        { u"tektro", { u"YQ-004"_s } },
        { u"' or 1=1 --", {} },
        { u"%", {} },
        { u"", { u"JX-001"_s, u"DQ-002"_s, u"JX-003"_s, u"YQ-004"_s } },
    };
    for (const auto &c : cases) {
        grid.QuickFilter(QString::fromUtf16(c.text));
        EXPECT_EQ(shownCodes(grid), c.codes) << QString::fromUtf16(c.text).toStdString();
    }
    // After the empty text the data set is no longer filtered, and any non-empty text filters it
    // again.
    EXPECT_FALSE(l.DataSet()->Filtered());
    grid.QuickFilter(u"jx"_s);
    EXPECT_TRUE(l.DataSet()->Filtered());

    // This data set has only an integer field, so there is no text field to search and QuickFilter
    // leaves it unfiltered.
    TZqClientDataSet numbers;
    numbers.AddField(TFieldType::Integer, u"N"_s, true);
    numbers.CreateDataSet();
    TGridcx other;
    other.SetDataSet(numbers.DataSet());
    other.QuickFilter(u"1"_s);
    EXPECT_FALSE(numbers.DataSet()->Filtered());
}

// A new row is shown while it is being appended (five rows). After Cancel, later filter changes
// must not bring it back.
TEST(Grid, AGivenUpNewRowNeverComesBackUnderTheQuickFilter)
{
    Ledger l;
    TGridcx grid;
    grid.SetDataSet(l.DataSet());
    const QStringList all { u"JX-001"_s, u"DQ-002"_s, u"JX-003"_s, u"YQ-004"_s };
    l.DataSet()->Append();
    l.Code->SetAsString(u"JX-new"_s);
    EXPECT_EQ(grid.Model->rowCount(), 5);
    l.DataSet()->Cancel();
    EXPECT_EQ(shownCodes(grid), all);
    grid.QuickFilter(u"jx"_s);
    EXPECT_EQ(shownCodes(grid), (QStringList { u"JX-001"_s, u"JX-003"_s }));
    grid.QuickFilter(QString());
    EXPECT_EQ(shownCodes(grid), all);
    // RowCount counts only the four stored records once the filter is cleared.
    EXPECT_EQ(grid.RowCount(), 4);
}

// Integer sums print without decimals and float sums with them, and a column with no footer sum
// gives an empty text.
TEST(Grid, FooterSumsFollowTheFieldType)
{
    Ledger l;
    TGridcx grid;
    grid.SetDataSet(l.DataSet());
    grid.AddFooterSum(l.Value);
    grid.AddFooterSum(l.Count);
    EXPECT_EQ(grid.FooterText(grid.ColumnOf(l.Value)), u"772000.75"_s);
    EXPECT_EQ(grid.FooterText(grid.ColumnOf(l.Count)), u"7"_s);
    EXPECT_EQ(grid.FooterText(grid.ColumnOf(l.Code)), QString());
    // Editing the last record from 12000 to 12000.1 raises the float sum by 0.1, from 772000.75 to
    // 772000.85, so the footer follows posted edits.
    l.DataSet()->Last();
    l.DataSet()->Edit();
    l.Value->SetAsFloat(12000.1);
    l.DataSet()->Post();
    EXPECT_EQ(grid.FooterText(grid.ColumnOf(l.Value)), u"772000.85"_s);
}

// The ScriptedPrompter records each message box text. A grid with no data set and a grid with a
// data set that was never created each fail the check with their own message.
TEST(Grid, CheckDataSetNamesWhatIsMissing)
{
    ScriptedPrompter prompter;
    TGridcx grid;
    EXPECT_FALSE(grid.CheckDataSet());
    EXPECT_EQ(prompter.LastText(), u"\r\n系统错误: 没有为TzqGridcx.DataSource指定DataSet对象,请与作者联系!\t"_s);
    TZqClientDataSet closed;
    closed.AddField(TFieldType::Integer, u"N"_s, true);
    grid.SetDataSet(closed.DataSet());
    EXPECT_FALSE(grid.CheckDataSet());
    EXPECT_EQ(prompter.LastText(), u"\r\n系统提示: 请先打开数据再操作!\t"_s);
    // On the unopened data set, the batch command adds one more prompt, which makes three entries
    // in all.
    grid.BatchUpdateClick();
    EXPECT_EQ(prompter.Entries().size(), 3);
}

// Each test gets a fresh Ledger alongside the database fixture that DbTest sets up for the engine.
class GridLayoutTest : public DbTest
{
protected:
    Ledger l;
};

TEST_P(GridLayoutTest, LayoutTextRoundTripsThroughSyscols)
{
    // The id 77 given to the constructor is the layout id. With nothing saved yet, the layout
    // lists each visible field as "Name=True" plus the default width 75, one CRLF-ended line per
    // field, in view order.
    TGridcx grid(nullptr, 77, l.DataSet());
    EXPECT_EQ(grid.Layout(), u"Code=True75\r\nEqiName=True75\r\nValue=True75\r\nCount=True75\r\nRemark=True75\r\n"_s);
    grid.SetColumnVisible(grid.ColumnOf(l.Remark), false);
    grid.SetColumnWidth(grid.ColumnOf(l.Name), 140);
    // Moving view section 1 to 0 puts EqiName first, and the saved text lists it first.
    grid.View->horizontalHeader()->moveSection(1, 0);
    const QString saved = grid.Layout();
    EXPECT_EQ(saved, u"EqiName=True140\r\nCode=True75\r\nValue=True75\r\nCount=True75\r\nRemark=False75\r\n"_s);
    ASSERT_TRUE(grid.SaveLayout(77));
    // Saving under the same id twice leaves one syscols row, with F02 holding the id.
    ASSERT_TRUE(grid.SaveLayout(77)); // the second save updates the row
    EXPECT_EQ(Scalar(u"select count(*) from syscols where F02=77"_s).toInt(), 1);

    // A second grid built with id 77 loads the saved text and reproduces the same layout.
    TGridcx other(nullptr, 77, l.DataSet());
    EXPECT_EQ(other.Layout(), saved);
    // LoadLayout reports false for an id with nothing saved.
    EXPECT_FALSE(TGridcx().LoadLayout(78));
}

// One grid takes each layout in turn. A TGridcx hides the fields a layout leaves out and follows
// the line order for the fields it names.
TEST_P(GridLayoutTest, LayoutsAreAppliedAsFarAsTheyGo)
{
    TGridcx grid(nullptr, 0, l.DataSet());
    const struct
    {
        const char16_t *layout;
        const char16_t *expected; // visible fields in view order
    } cases[] = {
        // only some fields named: the others are hidden
        { u"EqiName=False120\r\nCode=True80\r\n", u"Code" },
        // order follows the lines; unknown names are skipped
        { u"Nosuch=True50\r\nValue=True60\r\nCode=True70\r\n", u"Value,Code" },
        // a width that is no number stops there: later columns stay as built (hidden)
        { u"Code=True70\r\nEqiName=Trueabc\r\nValue=True60\r\n", u"Code,EqiName" },
        // lower-case flags are no "True"
        { u"Code=true70\r\n", u"" },
        // garbage lines
        { u"garbage\r\n=\r\nCode\r\n", u"" },
    };
    for (const auto &c : cases) {
        grid.SetLayout(QString::fromUtf16(c.layout));
        const QString expected = QString::fromUtf16(c.expected);
        EXPECT_EQ(visibleNames(grid), expected.isEmpty() ? QStringList() : expected.split(u','))
            << QString::fromUtf16(c.layout).toStdString();
    }
    // A hidden column still takes its width from the line, so EqiName gets 120 while it is hidden.
    grid.SetLayout(u"EqiName=False120\r\n"_s);
    EXPECT_EQ(grid.ColumnWidth(grid.ColumnOf(l.Name)), 120);
    // An empty layout shows all five fields again.
    grid.SetLayout(QString());
    EXPECT_EQ(visibleNames(grid).size(), 5);
}

// Layout id 81 has no saved layout, so column widths are fitted to the text of the rows on the
// first screen and to the titles.
TEST_P(GridLayoutTest, ColumnsFitTheFirstScreenUnlessALayoutGivesTheirWidths)
{
    LongLedger longer;
    TGridcx grid(nullptr, 81, longer.DataSet()); // no layout saved under 81
    const int code = grid.ColumnOf(longer.Code), date = grid.ColumnOf(longer.BuyDate),
              remark = grid.ColumnOf(longer.Remark), count = grid.ColumnOf(longer.Count);
    // The 900 by 400 size sets how many rows count as the first screen. The grid is shown before
    // any width is measured.
    grid.resize(900, 400);
    grid.show();
    const QFontMetrics cells = grid.View->fontMetrics();
    const QFontMetrics titles = grid.View->horizontalHeader()->fontMetrics();
    // Row 10's code is measured, but row 700's much wider code is not, because that row is far
    // below the first screen.
    EXPECT_GE(grid.ColumnWidth(code), cells.horizontalAdvance(LongLedger::CodeOf(10)));
    EXPECT_LT(grid.ColumnWidth(code), cells.horizontalAdvance(LongLedger::CodeOf(700)))
        << "only the first screen is measured";
    EXPECT_GE(grid.ColumnWidth(date), cells.horizontalAdvance(u"2005-01-02"_s));
    EXPECT_GE(grid.ColumnWidth(count), titles.horizontalAdvance(u"本年度累计维修保养次数合计"_s));
    // Row 3's 200-character remark would be wider than the cap, so the width stops at
    // MaxFittedWidth.
    EXPECT_EQ(grid.ColumnWidth(remark), TzqGridcx::MaxFittedWidth);
    // The width the grid reports must match the width the view actually applies.
    for (int c : { code, date, remark, count })
        EXPECT_EQ(grid.View->columnWidth(c), grid.ColumnWidth(c)) << c;

    // a width the user dragged stays over a reload; the others only grow
    const int fitted = grid.ColumnWidth(code);
    // resizeSection stands in for the user dragging the date column to 50.
    grid.View->horizontalHeader()->resizeSection(date, 50);
    // The filter keeps rows from index 689 on, so row 700 reaches the first screen and the reload
    // fits the widths again.
    longer.DataSet()->SetFilter([](qint64 row) { return row >= 689; }); // from the 690th row on
    longer.DataSet()->SetFiltered(true);
    // The dragged width of 50 survives the reload, both in the grid's record and in the view.
    EXPECT_EQ(grid.ColumnWidth(date), 50);
    EXPECT_EQ(grid.View->columnWidth(date), 50);
    EXPECT_GE(grid.ColumnWidth(code), fitted);
    // The code column grows to row 700's width, capped at MaxFittedWidth. The earlier fitted width
    // is only a lower bound.
    EXPECT_GE(grid.ColumnWidth(code),
              std::min(cells.horizontalAdvance(LongLedger::CodeOf(700)), int(TzqGridcx::MaxFittedWidth)))
        << "the rows now on the first screen";

    // a saved layout's widths win
    ASSERT_TRUE(TLayoutStore().Save(82, u"Code=True60\r\nBuyDate=True40\r\n"_s));
    TGridcx saved(nullptr, 82, longer.DataSet());
    saved.show();
    EXPECT_EQ(saved.ColumnWidth(code), 60);
    EXPECT_EQ(saved.View->columnWidth(code), 60);
    EXPECT_EQ(saved.ColumnWidth(date), 40);
    // Fields missing from the saved text come back hidden with the default width 75.
    EXPECT_EQ(saved.Layout(), u"Code=True60\r\nBuyDate=True40\r\nRemark=False75\r\nCount=False75\r\n"_s);
}

// A successful save shows the confirmation, and syscols column F06 then holds the grid's layout
// text for id 5.
TEST_P(GridLayoutTest, SaveLayoutCommandConfirmsOnlyASave)
{
    TGridcx grid(nullptr, 5, l.DataSet());
    grid.SaveLayoutClick();
    EXPECT_EQ(prompter->LastText(), u"\r\n列样式保存成功.\t"_s);
    EXPECT_EQ(Scalar(u"select F06 from syscols where F02=5"_s).toString(), grid.Layout());

    // the rights check of the program aborts the command after its message
    GridRights::SetCheck([](int right) { throw std::runtime_error(std::to_string(right)); });
    try {
        grid.SaveLayoutClick();
        FAIL();
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "10006");
    }
    // Clearing the check stops it from affecting later tests in the same process.
    GridRights::SetCheck({});
}

// In a TzqDBGrid, a layout that names only Value hides Value and leaves the unnamed columns
// visible.
TEST_P(GridLayoutTest, TheSecondGridKeepsUnnamedColumnsAndSortsByTitles)
{
    TzqDBGrid grid;
    grid.SetDataSet(l.DataSet());
    grid.SetLayout(u"Value=False60\r\n"_s);
    EXPECT_EQ(visibleNames(grid), (QStringList { u"Code"_s, u"EqiName"_s, u"Count"_s, u"Remark"_s }));

    // Each column cycles through ascending, descending and off. The sort text keeps columns in the
    // order they were clicked: Code, then Code DESC, then EqiName is appended; a third Code click
    // drops Code; two EqiName clicks end with an empty sort.
    const int code = grid.ColumnOf(l.Code), name = grid.ColumnOf(l.Name);
    const struct
    {
        int column;
        const char16_t *sort;
    } clicks[] = { { code, u"Code" },    { code, u"Code DESC " },    { name, u"Code DESC , EqiName" },
                   { code, u"EqiName" }, { name, u"EqiName DESC " }, { name, u"" } };
    for (const auto &c : clicks) {
        grid.View->horizontalHeader()->sectionClicked(c.column);
        EXPECT_EQ(l.DataSet()->SortText(), QString::fromUtf16(c.sort));
    }
    // Starting from an empty sort, two Code clicks give a descending order, and the ▲ mark goes
    // into the Code title text.
    grid.View->horizontalHeader()->sectionClicked(code);
    grid.View->horizontalHeader()->sectionClicked(code);
    EXPECT_EQ(shownCodes(grid), (QStringList { u"YQ-004"_s, u"JX-003"_s, u"JX-001"_s, u"DQ-002"_s }));
    EXPECT_TRUE(grid.Model->headerData(code, Qt::Horizontal).toString().endsWith(u"▲"_s));

    // With layout id 0 the save command still shows the confirmation.
    grid.SetLayoutId(0);
    grid.SaveLayoutClick();
    EXPECT_EQ(prompter->LastText(), u"\r\n列样式保存成功.\t"_s);
}

// The left arrow on the first column stays put. The right arrow skips the hidden column and stops
// at the last one. Up and down move the data set cursor and stop at the first record.
TEST_P(GridLayoutTest, ArrowKeysSkipHiddenColumnsAndStopAtTheEnds)
{
    TzqDBGrid grid;
    grid.SetDataSet(l.DataSet());
    grid.SetColumnVisible(grid.ColumnOf(l.Name), false);
    grid.View->setCurrentIndex(grid.Model->index(0, grid.ColumnOf(l.Code)));
    QTest::keyClick(grid.View, Qt::Key_Left);
    EXPECT_EQ(grid.View->currentIndex().column(), grid.ColumnOf(l.Code));
    QTest::keyClick(grid.View, Qt::Key_Right);
    EXPECT_EQ(grid.View->currentIndex().column(), grid.ColumnOf(l.Value)); // EqiName is hidden
    // Five right presses from Value are more than enough to reach Remark, and the extra presses
    // leave it there.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(grid.View, Qt::Key_Right);
    EXPECT_EQ(grid.View->currentIndex().column(), grid.ColumnOf(l.Remark));
    QTest::keyClick(grid.View, Qt::Key_Down);
    EXPECT_EQ(l.Id->AsInteger(), 2);
    QTest::keyClick(grid.View, Qt::Key_Up);
    QTest::keyClick(grid.View, Qt::Key_Up);
    EXPECT_EQ(l.Id->AsInteger(), 1);
}

// The keyDown signal reports each key after the grid has handled it; Ctrl+A arrives as Control and
// then A.
TEST_P(GridLayoutTest, TheSecondGridHandsEveryKeyOnAndNeverSelectsEverything)
{
    TzqDBGrid grid;
    grid.SetDataSet(l.DataSet());
    QList<int> keys;
    QObject::connect(&grid, &TzqDBGrid::keyDown, &grid, [&](int key, Qt::KeyboardModifiers) { keys << key; });
    grid.View->setCurrentIndex(grid.Model->index(0, grid.ColumnOf(l.Code)));
    // The Down press has already moved the cursor by the time the key is reported.
    QTest::keyClick(grid.View, Qt::Key_Down);
    EXPECT_EQ(l.Id->AsInteger(), 2) << "the grid moves first";
    QTest::keyClick(grid.View, Qt::Key_Right);
    QTest::keyClick(grid.View, Qt::Key_F2);
    const qsizetype selected = grid.View->selectionModel()->selectedIndexes().size();
    QTest::keyClick(grid.View, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(keys, (QList<int> { Qt::Key_Down, Qt::Key_Right, Qt::Key_F2, Qt::Key_Control, Qt::Key_A }));
    // select-all is not one of its selections
    EXPECT_EQ(grid.View->selectionModel()->selectedIndexes().size(), selected);
    // The corner button, which selects everything, is turned off.
    EXPECT_FALSE(grid.View->isCornerButtonEnabled());
}

// Without a BatchProc the command stops with a message. With one, the value chosen in the dialog
// is written to each selected row and the callback runs once per row.
TEST_P(GridLayoutTest, BatchUpdateWritesTheSelectedRowsOnly)
{
    TzqDBGrid grid;
    grid.SetDataSet(l.DataSet());
    grid.BatchUpdateClick();
    EXPECT_EQ(prompter->LastText(), u"\r\n没有指定更新过程BatchProc, 操作被取消.\t"_s);
    int calls = 0;
    grid.BatchProc = [&] { ++calls; };
    // The hook replaces the dialog's modal exec: it picks the EqiName field, types the value,
    // accepts, and returns the result. The old hook is saved and put back below.
    const auto old = SetExecModalHook([](QDialog *d) {
        auto *dialog = qobject_cast<TBatchUpdateFrm *>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        auto *combo = dialog->findChild<QComboBox *>(u"ComboBox1"_s);
        combo->setCurrentIndex(combo->findData(u"EqiName"_s));
        dialog->SetValue(u"已更新"_s);
        dialog->accept();
        return dialog->result();
    });
    // nothing selected: nothing changes
    grid.View->clearSelection();
    grid.BatchUpdateClick();
    EXPECT_EQ(calls, 0);
    auto *sel = grid.View->selectionModel();
    sel->select(grid.Model->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sel->select(grid.Model->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The cursor sits on record 1 before the update. It must return there after rows 2 and 4 are
    // written.
    l.DataSet()->First();
    grid.BatchUpdateClick();
    SetExecModalHook(old);
    EXPECT_EQ(calls, 2);
    QStringList names;
    for (int r = 0; r < 4; ++r)
        names << l.DataSet()->CellText(r, l.Name->Index());
    EXPECT_EQ(names, (QStringList { u"数控车床"_s, u"已更新"_s, u"立式加工中心"_s, u"已更新"_s }));
    EXPECT_EQ(l.Id->AsInteger(), 1); // the row in focus before
}

// A value the field cannot take stops the batch update before any row: one
// message naming value and field, no row written, no callback run. An empty
// value empties the field.
TEST(Grid, BatchUpdateRefusesAValueTheFieldCannotTake)
{
    ScriptedPrompter prompter;
    TZqClientDataSet set;
    TField *years = set.AddField(TFieldType::Integer, u"Years"_s, true, u"耐用年限"_s);
    TField *bought = set.AddField(TFieldType::DateTime, u"BuyDate"_s, true, u"购置日期"_s);
    TField *value = set.AddField(TFieldType::Float, u"Value"_s, true, u"原值"_s);
    set.CreateDataSet();
    TDataSet *ds = set.DataSet();
    TGridcx plain;
    TzqDBGrid second;
    int calls = 0;
    // TGridcx takes its callback in BatchUpdate and TzqDBGrid in BatchProc. Both count into calls,
    // which proves no row was reached when a value is refused.
    plain.BatchUpdate = [&] { ++calls; };
    second.BatchProc = [&] { ++calls; };
    // the stored values, not as shown
    const auto rows = [&] {
        QStringList out;
        for (int r = 0; r < ds->RecordCount(); ++r) {
            const QVariant y = ds->CellValue(r, years->Index()), b = ds->CellValue(r, bought->Index());
            out << (y.isNull() ? u"null"_s : QString::number(y.toInt()))
                << (b.isNull() ? u"null"_s : b.toDate().toString(Qt::ISODate))
                << QString::number(ds->CellValue(r, value->Index()).toDouble());
        }
        return out.join(u',');
    };
    const struct
    {
        const char16_t *field, *value;
        const char16_t *message; // nullptr: written
        const char16_t *rows; // the three rows after the update
    } cases[] = {
        { u"Years", u"abc", u"\"abc\" 不是字段 \"耐用年限\" 的有效值, 操作被取消.", nullptr },
        { u"BuyDate", u"2024-13-45", u"\"2024-13-45\" 不是字段 \"购置日期\" 的有效值, 操作被取消.", nullptr },
        { u"Value", u"12x", u"\"12x\" 不是字段 \"原值\" 的有效值, 操作被取消.", nullptr },
        { u"Years", u"8", nullptr, u"8,2020-01-01,1.5,5,2020-01-01,1.5,8,2020-01-01,1.5" },
        { u"Years", u"", nullptr, u"null,2020-01-01,1.5,5,2020-01-01,1.5,null,2020-01-01,1.5" },
        { u"BuyDate", u"2024-05-01", nullptr, u"5,2024-05-01,1.5,5,2020-01-01,1.5,5,2024-05-01,1.5" },
    };
    // Every case runs on both grid kinds, through their common TzqGridcx base.
    for (TzqGridcx *grid : std::initializer_list<TzqGridcx *> { &plain, &second }) {
        grid->SetDataSet(ds);
        grid->View->setSelectionMode(QAbstractItemView::ExtendedSelection);
        for (const auto &c : cases) {
            SCOPED_TRACE(QString(QString::fromLatin1(grid->metaObject()->className()) + u' '
                                 + QString::fromUtf16(c.field) + u'=' + QString::fromUtf16(c.value))
                             .toStdString());
            // Closing and recreating gives each case three fresh rows (5, 2020-01-01, 1.5), so
            // earlier writes cannot leak into later cases.
            ds->Close();
            ds->CreateDataSet();
            for (int r = 0; r < 3; ++r) {
                ds->Append();
                years->SetAsInteger(5);
                bought->SetAsString(u"2020-01-01"_s);
                value->SetAsFloat(1.5);
                ds->Post();
            }
            const QString before = rows();
            auto *sel = grid->View->selectionModel();
            sel->clearSelection();
            // Rows 0 and 2 are selected, so in written cases only the first and third groups of
            // the expected text change.
            sel->select(grid->Model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            sel->select(grid->Model->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            // The hook chooses the case's field by its data in ComboBox1 and types the case's
            // value, which may be empty.
            const auto old = SetExecModalHook([&c](QDialog *d) {
                auto *dialog = qobject_cast<TBatchUpdateFrm *>(d);
                if (!dialog)
                    return int(QDialog::Rejected);
                dialog->SetItemIndex(dialog->ComboBox1->findData(QString::fromUtf16(c.field)));
                dialog->SetValue(QString::fromUtf16(c.value));
                dialog->accept();
                return dialog->result();
            });
            // The counter and the prompt log are reset so each case is judged on its own calls and
            // messages.
            calls = 0;
            prompter.ClearEntries();
            grid->BatchUpdateClick();
            SetExecModalHook(old);
            // A refused value gives exactly one message, the rows as they were, and no callback.
            // An accepted value gives no message and two callbacks, one per selected row.
            if (c.message) {
                EXPECT_EQ(prompter.Texts(), QStringList { u"\r\n"_s + QString::fromUtf16(c.message) + u"\t"_s });
                EXPECT_EQ(rows(), before);
                EXPECT_EQ(calls, 0);
            } else {
                EXPECT_TRUE(prompter.Entries().isEmpty()) << prompter.Texts().join(u" | "_s).toStdString();
                EXPECT_EQ(rows(), QString::fromUtf16(c.rows));
                EXPECT_EQ(calls, 2);
            }
        }
        // Detaching before the next grid kind attaches the same data set.
        grid->SetDataSet(nullptr);
    }
}

// Both exports leave out the hidden Remark column. The Excel file is opened through the hooked
// opener, and the HTML file goes to the name the prompter supplies.
TEST_P(GridLayoutTest, ExcelAndHtmlExportsWriteTheVisibleColumns)
{
    QTemporaryDir home;
    const QString before = ZqPaths::DataFolder();
    // The data folder points at a temporary directory, so the workbook lands there. The old folder
    // is put back at the end.
    ZqPaths::SetDataFolder(home.path());
    TGridcx grid;
    grid.SetDataSet(l.DataSet());
    grid.SetColumnVisible(grid.ColumnOf(l.Remark), false);
    QString opened;
    const auto old = SetDocumentOpener([&](const QString &path) {
        opened = path;
        return true;
    });
    grid.SaveToExcelClick();
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_TRUE(opened.endsWith(u".xlsx"_s));
    QFile xlsx(opened);
    ASSERT_TRUE(xlsx.open(QIODevice::ReadOnly));
    // An xlsx workbook is a zip container, so its first two bytes are "PK".
    EXPECT_TRUE(xlsx.read(2) == "PK");
    xlsx.close();

    QTemporaryDir dir;
    const QString html = dir.filePath(u"list"_s);
    // The queued file name has no extension, so the exporter adds ".html". The queued false
    // answers no to the open-now question, which leaves the opener unused.
    prompter->QueueFile(html);
    prompter->QueueOk(false);
    opened.clear();
    grid.SaveToHtmlClick();
    EXPECT_EQ(prompter->LastText(), u"\r\n导出成功, 共 4 条记录,是否现在就打开?    "_s);
    EXPECT_TRUE(opened.isEmpty());
    QFile f(html + u".html"_s);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(u"示波器 Tektronix"_s));
    // The memo text of record 1 would appear only if the hidden column were written.
    EXPECT_FALSE(text.contains(u"一号厂房"_s)); // hidden column
    SetDocumentOpener(old);
    ZqPaths::SetDataFolder(before);
}

// The HTML export writes rows in the grid's descending title-click order, while the data set's own
// sort text stays empty.
TEST_P(GridLayoutTest, ExportsFollowTheOrderTheGridWasSortedInByATitleClick)
{
    TGridcx grid;
    grid.SetDataSet(l.DataSet());
    const int code = grid.ColumnOf(l.Code);
    grid.View->horizontalHeader()->sectionClicked(code);
    grid.View->horizontalHeader()->sectionClicked(code); // descending
    ASSERT_EQ(shownCodes(grid), (QStringList { u"YQ-004"_s, u"JX-003"_s, u"JX-001"_s, u"DQ-002"_s }));
    QTemporaryDir dir;
    // This name already ends in ".html", and the file is read from exactly this path.
    const QString html = dir.filePath(u"list.html"_s);
    prompter->QueueFile(html);
    prompter->QueueOk(false);
    grid.SaveToHtmlClick();
    QFile f(html);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QList<qsizetype> at;
    for (const QString &c : { u"YQ-004"_s, u"JX-003"_s, u"JX-001"_s, u"DQ-002"_s })
        at << text.indexOf(c);
    EXPECT_GE(at[0], 0);
    // The codes' positions in the file must rise in the shown order YQ-004, JX-003, JX-001,
    // DQ-002.
    EXPECT_TRUE(std::is_sorted(at.cbegin(), at.cend())) << text.toStdString();
    // the data set keeps its own order
    EXPECT_TRUE(l.DataSet()->SortText().isEmpty());
}

// The workbook "导出到Excel文档" opens is the user's to keep: the user may edit
// and save it in the spreadsheet program. It goes to the owner-only export
// folder of the data folder, under a name of its own, stays when the
// program's temporary files go, and a folder somebody else prepared is refused.
TEST_P(GridLayoutTest, TheExcelExportIsKeptInTheExportFolderOfTheDataFolder)
{
    QTemporaryDir home;
    const QString before = ZqPaths::DataFolder();
    // The expected folder is the "导出" subfolder of this temporary data folder.
    ZqPaths::SetDataFolder(home.path());
    const QString folder = home.path() + u"/导出"_s;
    TGridcx grid;
    grid.SetDataSet(l.DataSet());
    QStringList opened;
    const auto old = SetDocumentOpener([&](const QString &path) {
        opened << path;
        return true;
    });
    // With the umask at 0, the 0700 mode checked below must come from the export code itself, not
    // from the process mask.
    const mode_t oldMask = ::umask(0);
    grid.SaveToExcelClick();
    grid.SaveToExcelClick();
    ::umask(oldMask);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_NE(opened[0], opened[1]) << "every export has a name of its own";
    EXPECT_EQ(QFileInfo(opened[0]).path(), folder);
    // The status line names the file most recently exported.
    EXPECT_EQ(grid.LastStatus(), u"已导出到 %1"_s.arg(opened[1]));
    struct stat st = {};
    // lstat reads the folder entry itself and does not follow a symbolic link.
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    // kept when the program ends
    SafeFiles::RemoveTempFiles();
    EXPECT_TRUE(QFileInfo(opened[0]).isFile());
    EXPECT_TRUE(QFileInfo(opened[1]).isFile());

    // made first by somebody else, open to all: nothing is written there
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    prompter->ClearEntries();
    grid.SaveToExcelClick();
    EXPECT_EQ(opened.size(), 2);
    EXPECT_TRUE(QDir(folder).isEmpty());
    EXPECT_TRUE(prompter->LastText().contains(u"文件夹 %1 允许其他用户访问,为了安全,程序不能使用它。"_s.arg(folder)))
        << prompter->LastText().toStdString();
    SetDocumentOpener(old);
    ZqPaths::SetDataFolder(before);
}

// Runs every GridLayoutTest once for each database engine the macro lists.
ZQ_INSTANTIATE_ENGINES(GridLayoutTest);

// A text longer than a workbook cell holds is cut, and the user told which rows.
TEST(GridExport, TheExcelExportSaysWhichRowsItCut)
{
    // A 10-character memo and a 40000-character memo. Only the second is longer than a workbook
    // cell holds.
    ScriptedPrompter p;
    QTemporaryDir home;
    const QString before = ZqPaths::DataFolder();
    ZqPaths::SetDataFolder(home.path());
    TZqClientDataSet set;
    set.AddField(TFieldType::Memo, u"Memo"_s, true, u"备注"_s);
    set.CreateDataSet();
    for (const qsizetype length : { qsizetype(10), qsizetype(40000) }) {
        set.DataSet()->Append();
        set.DataSet()->Field(0)->SetAsString(QString(length, u'字'));
        set.DataSet()->Post();
    }
    TGridcx grid;
    grid.SetDataSet(set.DataSet());
    QStringList opened;
    const auto old = SetDocumentOpener([&](const QString &path) {
        opened << path;
        return true;
    });
    grid.SaveToExcelClick();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(p.LastText().contains(u"已截断"_s)) << p.LastText().toStdString();
    // The cut record is the second one, and the message ends with ": 3".
    EXPECT_TRUE(p.LastText().trimmed().endsWith(u": 3"_s)) << p.LastText().toStdString();
    // Detaching the grid before the set goes out of scope.
    grid.SetDataSet(nullptr);
    SetDocumentOpener(old);
    ZqPaths::SetDataFolder(before);
}

class GridOrderTest : public DbTest
{
protected:
    // Inserts an equipments row whose name is derived from the code, for example "设备 JX-B".
    void Insert(int id, const QString &code)
    {
        db->ExecSql(u"insert into equipments(Id, Code, EqiName) values (:Id, :Code, :Name)"_s,
                    { Param(u"Id"_s, id), Param(u"Code"_s, code), Param(u"Name"_s, QString(u"设备 "_s + code)) });
    }
};

// A title click orders the rows until the user changes the order or the sort
// command replaces it: reloads, the quick filter, new and deleted rows keep
// it, and the title keeps its mark.
TEST_P(GridOrderTest, TheTitleOrderHoldsOverEveryResetUntilTheSortCommand)
{
    // Both grid kinds share one query set. Each pass empties the table, inserts four rows in a
    // mixed code order, and opens them ordered by Id, so any code order seen comes from the title
    // click.
    TQuerySet set(db);
    TDataSet *ds = set.DataSet();
    TGridcx plain;
    TzqDBGrid marked;
    for (TzqGridcx *grid : std::initializer_list<TzqGridcx *> { &plain, &marked }) {
        SCOPED_TRACE(grid->metaObject()->className());
        db->ExecSql(u"delete from equipments"_s);
        Insert(1, u"JX-B"_s);
        Insert(2, u"DQ-A"_s);
        Insert(3, u"JX-D"_s);
        Insert(4, u"JX-C"_s);
        set.OpenSql(u"select Id, Code, EqiName from equipments order by Id"_s);
        grid->SetDataSet(ds);
        const int code = grid->ColumnOf(ds->FieldByName(u"Code"_s));
        // TzqDBGrid shows the ascending mark as " ▼" at the end of the title text, while TGridcx
        // uses the header's sort indicator.
        const auto shownMark = [&] {
            if (grid == &marked)
                return grid->Model->headerData(code, Qt::Horizontal).toString().endsWith(u" ▼"_s);
            const QHeaderView *h = grid->View->horizontalHeader();
            return h->isSortIndicatorShown() && h->sortIndicatorSection() == code
                && h->sortIndicatorOrder() == Qt::AscendingOrder;
        };
        // Compares the code in the focused row with the data set cursor's code, so each step can
        // check that focus and cursor still agree.
        const auto focusedCode
            = [&] { return grid->Model->index(grid->View->currentIndex().row(), code).data().toString(); };
        grid->View->horizontalHeader()->sectionClicked(code);
        EXPECT_EQ(shownCodes(*grid), (QStringList { u"DQ-A"_s, u"JX-B"_s, u"JX-C"_s, u"JX-D"_s }));

        const struct
        {
            const char *what;
            std::function<void()> act;
            QStringList codes;
        } steps[] = {
            { "typed filter", [&] { grid->QuickFilter(u"jx"_s); }, { u"JX-B"_s, u"JX-C"_s, u"JX-D"_s } },
            { "refresh",
              [&] {
                  // The new JX-A row is read in by RefreshAt and lands first in code order, even
                  // though it has the highest Id.
                  Insert(5, u"JX-A"_s);
                  set.RefreshAt();
              },
              { u"JX-A"_s, u"JX-B"_s, u"JX-C"_s, u"JX-D"_s } },
            { "new row",
              [&] {
                  ds->Append();
                  ds->FieldByName(u"Id"_s)->SetAsInteger(6);
                  ds->FieldByName(u"Code"_s)->SetAsString(u"JX-BB"_s);
                  ds->Post();
              },
              { u"JX-A"_s, u"JX-B"_s, u"JX-BB"_s, u"JX-C"_s, u"JX-D"_s } },
            { "deleted row",
              [&] {
                  // A fatal assertion here returns only from this lambda. The code check that
                  // follows still runs.
                  ASSERT_TRUE(ds->Locate(u"Code"_s, u"JX-C"_s));
                  ds->Delete();
              },
              { u"JX-A"_s, u"JX-B"_s, u"JX-BB"_s, u"JX-D"_s } },
            { "filter cleared",
              [&] { grid->QuickFilter(QString()); },
              { u"DQ-A"_s, u"JX-A"_s, u"JX-B"_s, u"JX-BB"_s, u"JX-D"_s } },
        };
        for (const auto &step : steps) {
            SCOPED_TRACE(step.what);
            step.act();
            EXPECT_EQ(shownCodes(*grid), step.codes);
            EXPECT_TRUE(shownMark());
            EXPECT_EQ(focusedCode(), ds->FieldByName(u"Code"_s)->AsString());
        }

        // the sort command with nothing sorted: the rows as read, no mark
        const auto old = SetExecModalHook([](QDialog *d) {
            auto *dialog = qobject_cast<TSortFrm *>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->SetSortString(QString());
            dialog->accept();
            return dialog->result();
        });
        grid->ActionSort->trigger();
        SetExecModalHook(old);
        EXPECT_FALSE(shownMark());
        set.RefreshAt();
        // After the refresh the rows come back in the query's Id order, and no mark is shown.
        EXPECT_EQ(shownCodes(*grid), (QStringList { u"JX-B"_s, u"DQ-A"_s, u"JX-D"_s, u"JX-C"_s, u"JX-A"_s }));
        EXPECT_FALSE(shownMark());
        // None of these steps may show a message.
        EXPECT_TRUE(prompter->Entries().isEmpty()) << prompter->Texts().join(u" | "_s).toStdString();
        grid->SetDataSet(nullptr);
    }
}

ZQ_INSTANTIATE_ENGINES(GridOrderTest);

// SetPlainTextColumn with false makes the name column read-only. A model setData posts the value
// straight away, leaving the data set in browse state, and emits editValueChanged once.
TEST(EditGrid, EditsInPlaceAndMovesOnWithEnterSkippingPlainColumns)
{
    Ledger l;
    TEditGrid grid;
    grid.SetDataSet(l.DataSet());
    grid.SetPlainTextColumn(l.Name, false);
    grid.show();
    int edits = 0;
    QObject::connect(&grid, &TzqGridcx::editValueChanged, [&] { ++edits; });
    const int code = grid.ColumnOf(l.Code), name = grid.ColumnOf(l.Name), value = grid.ColumnOf(l.Value);
    EXPECT_TRUE(grid.Model->flags(grid.Model->index(0, code)) & Qt::ItemIsEditable);
    EXPECT_FALSE(grid.Model->flags(grid.Model->index(0, name)) & Qt::ItemIsEditable);

    ASSERT_TRUE(grid.Model->setData(grid.Model->index(1, value), u"99.5"_s));
    EXPECT_EQ(edits, 1);
    EXPECT_DOUBLE_EQ(l.DataSet()->CellValue(1, l.Value->Index()).toDouble(), 99.5);
    EXPECT_EQ(l.DataSet()->State(), TDataSet::dsBrowse);

    grid.View->setCurrentIndex(grid.Model->index(0, code));
    // FocusNextCell moves right, skipping read-only columns. From the last column it wraps to the
    // first column of the next row. It returns false only at the last cell of the last row.
    EXPECT_TRUE(grid.FocusNextCell());
    EXPECT_EQ(grid.View->currentIndex().column(), value); // the plain name column is skipped
    const int last = grid.ColumnsInViewOrder().back();
    grid.View->setCurrentIndex(grid.Model->index(0, last));
    EXPECT_TRUE(grid.FocusNextCell());
    EXPECT_EQ(grid.View->currentIndex().row(), 1);
    EXPECT_EQ(grid.View->currentIndex().column(), code);
    grid.View->setCurrentIndex(grid.Model->index(3, last));
    EXPECT_FALSE(grid.FocusNextCell()); // the last cell of the last row
}

// A read-only TGridcx shows booleans as text, with nothing for false or null. An edit grid shows
// them as check boxes that take a tick but no typed text.
TEST(EditGrid, YesNoValuesAreCheckBoxesAndReadOnlyGridsShowYesOrNothing)
{
    TZqClientDataSet set;
    TField *name = set.AddFieldDef(TFieldType::WideString, u"Name"_s, 20, true, u"名称"_s);
    TField *good = set.AddField(TFieldType::Boolean, u"Good"_s, true, u"完好"_s);
    TField *chosen = set.AddField(TFieldType::Boolean, u"Chosen"_s, true, u"选择"_s);
    // The text before the semicolon is shown for true and the empty text after it for false, so
    // true shows √ and false shows nothing.
    chosen->SetDisplayValues(u"√;"_s);
    TDataSet *ds = set.DataSet();
    // The calculated value is true only when both stored values are true. A null reads false
    // through toBool, so row 3 gives false.
    TField *sum = ds->AddCalcField(
        TFieldType::Boolean, u"Both"_s,
        [ds, good, chosen](std::size_t row) {
            return QVariant(ds->RowValue(qint64(row), good->Index()).toBool()
                            && ds->RowValue(qint64(row), chosen->Index()).toBool());
        },
        true, u"都是"_s);
    set.CreateDataSet();
    const struct
    {
        const char16_t *name;
        QVariant good, chosen;
    } rows[] = { { u"甲", true, true }, { u"乙", false, true }, { u"丙", QVariant(), false } };
    for (const auto &r : rows) {
        ds->Append();
        name->SetAsString(QString::fromUtf16(r.name));
        good->SetValue(r.good);
        chosen->SetValue(r.chosen);
        ds->Post();
    }

    TGridcx list;
    list.SetDataSet(ds);
    const auto shown = [](TzqGridcx &grid, const TField *field) {
        QStringList out;
        for (int r = 0; r < grid.Model->rowCount(); ++r)
            out << grid.Model->index(r, grid.ColumnOf(field)).data().toString();
        return out;
    };
    // Good has no display values of its own, so true shows the default text and false or null show
    // nothing. Row 3's null therefore shows empty.
    EXPECT_EQ(shown(list, good), (QStringList { u"是"_s, QString(), QString() }));
    EXPECT_EQ(shown(list, chosen), (QStringList { u"√"_s, u"√"_s, QString() }));
    EXPECT_EQ(shown(list, sum), (QStringList { u"是"_s, QString(), QString() }));
    EXPECT_FALSE(list.Model->index(0, list.ColumnOf(good)).data(Qt::CheckStateRole).isValid());
    EXPECT_FALSE(list.Model->index(0, list.ColumnOf(good)).flags().testFlag(Qt::ItemIsUserCheckable));

    TEditGrid grid;
    grid.SetDataSet(ds);
    grid.show();
    const auto checks = [&grid](const TField *field) {
        QList<int> out;
        for (int r = 0; r < grid.Model->rowCount(); ++r)
            out << grid.Model->index(r, grid.ColumnOf(field)).data(Qt::CheckStateRole).toInt();
        return out;
    };
    // In the edit grid a null value shows as unchecked, like false.
    EXPECT_EQ(checks(good), (QList<int> { Qt::Checked, Qt::Unchecked, Qt::Unchecked }));
    EXPECT_EQ(checks(chosen), (QList<int> { Qt::Checked, Qt::Checked, Qt::Unchecked }));
    for (const TField *field : { good, chosen }) {
        const Qt::ItemFlags flags = grid.Model->index(0, grid.ColumnOf(field)).flags();
        EXPECT_TRUE(flags.testFlag(Qt::ItemIsUserCheckable));
        EXPECT_FALSE(flags.testFlag(Qt::ItemIsEditable));
    }
    // a calculated value is shown, never ticked
    EXPECT_FALSE(grid.Model->index(0, grid.ColumnOf(sum)).flags().testFlag(Qt::ItemIsUserCheckable));
    EXPECT_FALSE(grid.Model->index(0, grid.ColumnOf(sum)).data(Qt::CheckStateRole).isValid());

    // a tick is a value, typed text is not
    const QModelIndex second = grid.Model->index(1, grid.ColumnOf(good));
    // Typed text such as "True" is refused. A CheckStateRole tick writes true and posts it
    // straight away.
    EXPECT_FALSE(grid.Model->setData(second, u"True"_s));
    ASSERT_TRUE(grid.Model->setData(second, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(ds->CellValue(1, good->Index()), QVariant(true));
    EXPECT_EQ(ds->State(), TDataSet::dsBrowse);

    // a click on the box ticks it, also while another row's cell editor is open
    const QModelIndex third = grid.Model->index(2, grid.ColumnOf(good));
    // The check box rectangle is computed the same way the style lays out an item with a check
    // indicator, and the click lands on its centre.
    QStyleOptionViewItem option;
    option.initFrom(grid.View->viewport());
    option.rect = grid.View->visualRect(third);
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    option.checkState = Qt::Unchecked;
    const QRect box = grid.View->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, grid.View);
    QTest::mouseClick(grid.View->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_EQ(ds->CellValue(2, good->Index()), QVariant(true));
    EXPECT_EQ(checks(good), (QList<int> { Qt::Checked, Qt::Checked, Qt::Checked }));
}

// With a finish field set, rows without a finish date are drawn blue and rows with one are drawn
// black, and the alternating background shading is off.
TEST(RepairGrid, OpenOrdersAreBlueFinishedOnesBlackWithoutShading)
{
    TZqClientDataSet set;
    set.AddField(TFieldType::Integer, u"Id"_s, true);
    TField *finish = set.AddField(TFieldType::DateTime, u"FinishDate"_s, true);
    set.CreateDataSet();
    for (int i = 0; i < 3; ++i) {
        set.DataSet()->Append();
        set.DataSet()->Field(0)->SetAsInteger(i);
        if (i == 1)
            finish->SetAsDateTime(QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
        set.DataSet()->Post();
    }
    TGrid grid;
    grid.SetDataSet(set.DataSet());
    grid.SetFinishField(finish);
    EXPECT_EQ(grid.Model->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    EXPECT_EQ(grid.Model->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    EXPECT_FALSE(grid.Model->index(0, 0).data(Qt::BackgroundRole).isValid());
}

// TLayoutStore::VisibleFields must return the same field indices, in the same order, as the grid
// shows for each layout text, including the empty one.
TEST(Grid, ShowsTheColumnsTheLayoutStoreReads)
{
    Ledger l;
    TGridcx grid;
    grid.SetDataSet(l.DataSet());
    const char16_t *layouts[] = {
        u"",
        u"EqiName=False120\r\nCode=True80\r\n",
        u"Nosuch=True50\r\nValue=True60\r\nCode=True70\r\n",
        u"Code=True70\r\nEqiName=Trueabc\r\nValue=True60\r\n",
        u"Remark=True10\r\nCount=True10\r\nEqiName=True5\r\nCode=False9\r\nValue=True1\r\n",
    };
    for (const char16_t *layout : layouts) {
        grid.SetLayout(QString::fromUtf16(layout));
        QList<int> shown;
        for (int c : grid.ColumnsInViewOrder())
            if (grid.ColumnVisible(c))
                shown << grid.Model->FieldIndex(c);
        EXPECT_EQ(TLayoutStore::VisibleFields(*l.DataSet(), QString::fromUtf16(layout)), shown)
            << QString::fromUtf16(layout).toStdString();
    }
}

// For each column, two title clicks must order the rows exactly as SetSortText with and without
// DESC. The rows include a null code, tied keys and a calculated field.
TEST(Grid, TitleClicksOrderRowsAsTheDataSetSorts)
{
    TZqClientDataSet set;
    TField *code = set.AddFieldDef(TFieldType::WideString, u"Code"_s, 30, true);
    TField *count = set.AddField(TFieldType::Integer, u"Count"_s, true);
    TDataSet *ds = set.DataSet();
    const int countIndex = count->Index();
    // Odd is computed as Count modulo 2, so rows with equal Odd values can still be told apart by
    // their physical order.
    ds->AddCalcField(TFieldType::Integer, u"Odd"_s, [ds, countIndex](std::size_t row) {
        return QVariant(ds->RowValue(qint64(row), countIndex).toInt() % 2);
    });
    set.CreateDataSet();
    const struct
    {
        const char16_t *code; // nullptr: Null
        int count;
    } rows[] = { { u"B", 3 }, { nullptr, 2 }, { u"A", 2 }, { u"B", 5 }, { u"A", 4 } };
    for (const auto &r : rows) {
        ds->Append();
        if (r.code)
            code->SetAsString(QString::fromUtf16(r.code));
        count->SetAsInteger(r.count);
        ds->Post();
    }
    TGridcx grid;
    grid.SetDataSet(ds);
    // the rows as physical rows, in the grid's order and in the data set's
    const auto gridRows = [&] {
        QList<qint64> out;
        for (int r = 0; r < grid.Model->rowCount(); ++r)
            out << ds->PhysicalRow(grid.Model->DataSetRow(r));
        return out;
    };
    const auto dataSetRows = [&] {
        QList<qint64> out;
        for (int r = 0; r < ds->RecordCount(); ++r)
            out << ds->PhysicalRow(r);
        return out;
    };
    for (int column = 0; column < grid.ColumnCount(); ++column) {
        const QString name = grid.Model->Field(column)->FieldName();
        grid.View->horizontalHeader()->sectionClicked(column);
        const QList<qint64> ascending = gridRows();
        grid.View->horizontalHeader()->sectionClicked(column);
        const QList<qint64> descending = gridRows();
        // The data set's sort is set only after the grid's orders are recorded, and it is cleared
        // before the next column.
        ds->SetSortText(name);
        EXPECT_EQ(ascending, dataSetRows()) << name.toStdString();
        ds->SetSortText(name + u" DESC"_s);
        EXPECT_EQ(descending, dataSetRows()) << name.toStdString();
        ds->SetSortText(QString());
    }
}

// Ten thousand packed dates are loaded in bulk. After sorting and reading every display text, at
// most five more local time-zone lookups may have happened.
TEST(Grid, PaintsAndSortsDateColumnsWithoutATimeZoneLookupPerRow)
{
    // the texts a grid paints and the order of a title click, for 10,000
    // dates: a handful of calls for the local time in all, not one per date
    constexpr int Rows = 10000;
    TZqClientDataSet set;
    TField *day = set.AddField(TFieldType::DateTime, u"Day"_s, true, u"日期"_s);
    TDataSet *ds = set.DataSet();
    ds->BeginLoad(Rows);
    for (int i = 0; i < Rows; ++i)
        ds->Column(day->Index()).AppendPacked(ZqDate::Pack(QDate(2020, 1, 1).addDays((i * 7919) % Rows)));
    ds->EndLoad();
    TGridcx grid;
    grid.SetDataSet(ds);
    const int before = ZoneLookups();
    grid.View->horizontalHeader()->sectionClicked(0);
    for (int r = 0; r < Rows; ++r) {
        const QModelIndex cell = grid.Model->index(r, 0);
        // After the ascending click, row r must show the date r days after 2020-01-01, in
        // yyyy-MM-dd form.
        ASSERT_EQ(cell.data(Qt::DisplayRole).toString(), QDate(2020, 1, 1).addDays(r).toString(u"yyyy-MM-dd"_s));
        // Date cells carry no tooltip, so reading one cannot trigger a lookup either.
        EXPECT_FALSE(cell.data(Qt::ToolTipRole).isValid());
    }
    EXPECT_LE(ZoneLookups() - before, 5);
}
