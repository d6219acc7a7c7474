/*
 * Tests an in-memory client data set: fields are declared before CreateDataSet, rows are appended
 * and posted through field objects that act on the current record, and the visible order comes
 * from a sort text, a row predicate or both. Most tests build a Ledger with four rows and read the
 * visible Id order back through Ids, so the expected lists show what sorting and filtering
 * produced. Later tests cover view notifications while controls are disabled, the controls guard,
 * the shared row ordering, bulk loading straight into columns, and the byte-level contains search.
 * Each test builds its own set, so no state carries over between tests.
 */
#include "data/ClientDataSet.h"
#include "data/ControlsGuard.h"
#include "data/Errors.h"
#include "data/NumberText.h"
#include "data/RowOrder.h"

#include <QSignalSpy>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A small ledger-like table in memory.
class Ledger : public TZqClientDataSet
{
public:
    // Fields must all exist before CreateDataSet. Each row is appended, filled through the field
    // handles and posted. Rows 1 and 3 share a date and row 4 has no date, so the sort tests can
    // check ties and nulls. First leaves the cursor on Id 1.
    Ledger()
    {
        Id = AddField(TFieldType::Integer, u"Id"_s, false);
        Code = AddFieldDef(TFieldType::WideString, u"Code"_s, 30, true, u"设备编号"_s);
        Value = AddField(TFieldType::Float, u"Value"_s, true, u"原值"_s);
        BuyDate = AddField(TFieldType::DateTime, u"BuyDate"_s, true, u"购置日期"_s);
        CreateDataSet();
        const struct
        {
            int id;
            const char16_t *code;
            double value;
            QDate date;
        } rows[] = {
            { 1, u"B-02", 300.5, QDate(2020, 1, 5) },
            { 2, u"A-01", 100, QDate(2021, 3, 1) },
            { 3, u"C-07", 250, QDate(2020, 1, 5) },
            { 4, u"A-03", 50.25, QDate() },
        };
        for (const auto &r : rows) {
            DataSet()->Append();
            Id->SetAsInteger(r.id);
            Code->SetAsString(QString::fromUtf16(r.code));
            Value->SetAsFloat(r.value);
            // An invalid date skips the setter, so row 4's BuyDate stays null instead of holding
            // an empty date-time.
            if (r.date.isValid())
                BuyDate->SetAsDateTime(QDateTime(r.date, QTime(0, 0)));
            DataSet()->Post();
        }
        DataSet()->First();
    }
    // Reads cells by visible index instead of navigating, so the list follows the current sort and
    // filter; tests check the cursor row right after calling it.
    QList<int> Ids()
    {
        QList<int> out;
        for (int i = 0; i < DataSet()->RecordCount(); ++i)
            out << DataSet()->CellValue(i, Id->Index()).toInt();
        return out;
    }
    // Handles to the current record's values, kept from construction so tests can read and write
    // through them.
    TField *Id, *Code, *Value, *BuyDate;
};

} // namespace

// Wide-string sizes are clamped to the range 20 to 140: 250 becomes 140, 21 is kept and 10 or 0
// become 20. The counter gives each field a distinct name, F0 to F6. The last check shows that a
// non-string field reports size 0 whatever size it is given.
TEST(ClientDataSet, AddFieldDefKeepsSizesUpTo140)
{
    TZqClientDataSet set;
    struct Case
    {
        int size;
        int expected;
    } cases[] = { { 250, 140 }, { 140, 140 }, { 50, 50 }, { 21, 21 }, { 20, 20 }, { 10, 20 }, { 0, 20 } };
    int n = 0;
    for (const Case &c : cases) {
        TField *f = set.AddFieldDef(TFieldType::WideString, u"F%1"_s.arg(n++), c.size, true);
        EXPECT_EQ(f->Size(), c.expected) << c.size;
    }
    EXPECT_EQ(set.AddFieldDef(TFieldType::Integer, u"I"_s, 10, true)->Size(), 0);
}

// Code ASC gives A-01, A-03, B-02, C-07, which is Ids 2, 4, 1, 3. Sorting by BuyDate DESC puts
// 2021 first; rows 1 and 3 tie on 2020-01-05 and are split by Code, and the null date of row 4
// comes last. The lower-case text shows that names match in any case and that ascending is the
// default: the null comes first, then the tie is broken by Value desc (300.5 before 250). An empty
// text restores insertion order, and an unknown field throws.
TEST(ClientDataSet, SortTextOrdersByFieldsAndDirection)
{
    Ledger l;
    l.DataSet()->SetSortText(u"Code ASC"_s);
    EXPECT_EQ(l.Ids(), (QList<int> { 2, 4, 1, 3 }));
    l.DataSet()->SetSortText(u"BuyDate DESC,Code ASC"_s);
    EXPECT_EQ(l.Ids(), (QList<int> { 2, 1, 3, 4 })); // nulls last when descending
    l.DataSet()->SetSortText(u"buydate,value desc"_s);
    EXPECT_EQ(l.Ids(), (QList<int> { 4, 1, 3, 2 }));
    l.DataSet()->SetSortText(QString());
    EXPECT_EQ(l.Ids(), (QList<int> { 1, 2, 3, 4 }));
    EXPECT_THROW(l.DataSet()->SetSortText(u"Nosuch DESC"_s), EZqError);
}

// A posted new row is placed by the sort (B-01 falls between B-02 and A-03), and RecNo is 1-based,
// so 3 is the third visible row.
TEST(ClientDataSet, SortTextHoldsForNewRowsAndReloads)
{
    Ledger l;
    TDataSet *ds = l.DataSet();
    ds->SetSortText(u"Code DESC"_s);
    // a new row takes its place when posted; the cursor stays on it
    ds->Append();
    l.Id->SetAsInteger(5);
    l.Code->SetAsString(u"B-01"_s);
    ds->Post();
    EXPECT_EQ(l.Ids(), (QList<int> { 3, 1, 5, 4, 2 }));
    EXPECT_EQ(l.Id->AsInteger(), 5);
    // RecNo counts visible rows from 1, so the new row in third place reports 3.
    EXPECT_EQ(ds->RecNo(), 3);
    // an edited row keeps its place
    ds->First();
    ds->Edit();
    l.Code->SetAsString(u"A-00"_s);
    ds->Post();
    EXPECT_EQ(l.Ids(), (QList<int> { 3, 1, 5, 4, 2 }));

    // fields made anew, in another order, as a query without declared
    // fields does at every reading: the sort text names the same field
    ds->ClearFields();
    // Code is now added before Id, so its index differs from before; the sort is kept by name and
    // is applied to the new rows C, A, B.
    TField *code = ds->AddField(TFieldType::WideString, u"Code"_s, 30);
    ds->AddField(TFieldType::Integer, u"Id"_s);
    ds->CreateDataSet();
    for (const QString &c : { u"A"_s, u"C"_s, u"B"_s }) {
        ds->Append();
        code->SetAsString(c);
        ds->Post();
    }
    QStringList codes;
    for (int r = 0; r < ds->RecordCount(); ++r)
        codes << ds->CellText(r, code->Index());
    EXPECT_EQ(codes, (QStringList { u"C"_s, u"B"_s, u"A"_s }));
    EXPECT_EQ(ds->SortText(), u"Code DESC"_s);
}

// Locating Id 3 first puts the cursor on a row that passes the filter, so it stays there. The
// predicate receives a stored row number and reads it through RowValue. Values of 100 or more keep
// Ids 1, 2 and 3; Id 4 (50.25) is hidden and cannot be located.
TEST(ClientDataSet, FilterIsAPredicateAndKeepsTheCursorRow)
{
    Ledger l;
    TDataSet *ds = l.DataSet();
    ds->Locate(u"Id"_s, 3);
    const int value = l.Value->Index();
    ds->SetFilter([ds, value](qint64 row) { return ds->RowValue(row, value).toDouble() >= 100; });
    ds->SetFiltered(true);
    EXPECT_EQ(l.Ids(), (QList<int> { 1, 2, 3 }));
    EXPECT_EQ(l.Id->AsInteger(), 3);
    EXPECT_FALSE(ds->Locate(u"Id"_s, 4));
    ds->SetFiltered(false);
    EXPECT_EQ(ds->RecordCount(), 4);
}

// Locate compares case-sensitively unless loCaseInsensitive is given, and loPartialKey matches a
// prefix ("C-" finds C-07).
TEST(ClientDataSet, LocateOptionsAndBookmarks)
{
    Ledger l;
    TDataSet *ds = l.DataSet();
    EXPECT_FALSE(ds->Locate(u"Code"_s, u"a-01"_s));
    EXPECT_TRUE(ds->Locate(u"Code"_s, u"a-01"_s, TDataSet::loCaseInsensitive));
    EXPECT_EQ(l.Id->AsInteger(), 2);
    EXPECT_TRUE(ds->Locate(u"Code"_s, u"C-"_s, TDataSet::loPartialKey));
    EXPECT_EQ(l.Id->AsInteger(), 3);
    // Several fields are joined with a semicolon and take a list with one value per field.
    EXPECT_TRUE(ds->Locate(u"Code;Id"_s, { u"A-03"_s, 4 }));
    // A null key matches a null cell: only Id 4 has no BuyDate.
    EXPECT_TRUE(ds->Locate(u"BuyDate"_s, QVariant()));
    EXPECT_EQ(l.Id->AsInteger(), 4);
    // an empty key finds a row without one, never just the first row
    EXPECT_FALSE(ds->Locate(u"Id"_s, QVariant()));
    EXPECT_EQ(l.Id->AsInteger(), 4);

    // The bookmark survives a re-sort. Sorted by Code, the order is A-01, A-03, B-02, C-07, so Id
    // 1 (B-02) comes back as the third row.
    ds->Locate(u"Id"_s, 1);
    const auto mark = ds->GetBookmark();
    ds->SetSortText(u"Code"_s);
    ds->First();
    ds->GotoBookmark(mark);
    EXPECT_EQ(l.Code->AsString(), u"B-02"_s);
    EXPECT_EQ(ds->RecNo(), 3);
}

// Cancel on an edit restores the stored value, and Cancel on an append discards the row, so the
// count stays 4.
TEST(ClientDataSet, EditPostCancelDeleteAndNavigation)
{
    Ledger l;
    TDataSet *ds = l.DataSet();
    ds->First();
    EXPECT_TRUE(ds->Bof());
    ds->Edit();
    l.Code->SetAsString(u"X-99"_s);
    EXPECT_EQ(l.Code->AsString(), u"X-99"_s);
    ds->Cancel();
    EXPECT_EQ(l.Code->AsString(), u"B-02"_s);

    ds->Append();
    l.Id->SetAsInteger(5);
    ds->Cancel();
    EXPECT_EQ(ds->RecordCount(), 4);

    // Next from the last row sets Eof rather than wrapping.
    ds->Last();
    ds->Next();
    EXPECT_TRUE(ds->Eof());
    ds->Locate(u"Id"_s, 2);
    // Deleting Id 2 leaves the cursor on the row that followed it, Id 3.
    ds->Delete();
    EXPECT_EQ(l.Ids(), (QList<int> { 1, 3, 4 }));
    EXPECT_EQ(l.Id->AsInteger(), 3); // the cursor moves to the next row

    // moving away posts a pending edit
    ds->Edit();
    l.Value->SetAsFloat(1);
    ds->First();
    EXPECT_EQ(ds->State(), TDataSet::dsBrowse);
    ds->Locate(u"Id"_s, 3);
    EXPECT_DOUBLE_EQ(l.Value->AsFloat(), 1);

    // The set is back in browse state, so writing a field without Edit or Append throws.
    EXPECT_THROW(l.Code->SetAsString(u"not editing"_s), EZqError);
}

// Each way of giving up a new row is checked against later filter, sort and append rebuilds; a
// leftover row would show up as a null Id or Code, or as an extra Id.
TEST(ClientDataSet, ACancelledNewRowStaysGoneThroughFiltersSortsAndLaterAdds)
{
    // every way a new row is given up, and every later rebuild of the view
    const struct
    {
        const char *name;
        std::function<void(Ledger &)> giveUp;
    } ways[] = {
        { "append, cancel",
          [](Ledger &l) {
              l.DataSet()->Append();
              l.Code->SetAsString(u"A-new"_s);
              l.DataSet()->Cancel();
          } },
        { "insert, cancel",
          [](Ledger &l) {
              l.DataSet()->Locate(u"Id"_s, 2);
              l.DataSet()->Insert();
              l.DataSet()->Cancel();
          } },
        { "append, delete",
          [](Ledger &l) {
              l.DataSet()->Append();
              l.Id->SetAsInteger(9);
              l.DataSet()->Delete();
          } },
        { "append while filtered, cancel",
          [](Ledger &l) {
              TDataSet *ds = l.DataSet();
              // Only B-02 contains "B-", so the new row is given up while three rows are hidden.
              ds->SetFilter(ds->MakeContainsFilter({ l.Code->Index() }, u"B-"_s));
              ds->SetFiltered(true);
              ds->Append();
              ds->Cancel();
              ds->SetFiltered(false);
          } },
        { "append with controls disabled, cancel",
          [](Ledger &l) {
              l.DataSet()->DisableControls();
              l.DataSet()->Append();
              l.DataSet()->Cancel();
              l.DataSet()->EnableControls();
          } },
    };
    // Any row with a null Id or Code can only be a leftover of the new row, since every Ledger row
    // fills both.
    const auto noBlankRow = [](Ledger &l) {
        for (int i = 0; i < l.DataSet()->RecordCount(); ++i)
            if (l.DataSet()->CellIsNull(i, l.Id->Index()) || l.DataSet()->CellIsNull(i, l.Code->Index()))
                return false;
        return true;
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        Ledger l;
        TDataSet *ds = l.DataSet();
        way.giveUp(l);
        EXPECT_EQ(ds->State(), TDataSet::dsBrowse);
        EXPECT_EQ(l.Ids(), (QList<int> { 1, 2, 3, 4 }));

        // The contains filter ignores letter case: "a-" finds A-01 and A-03, which are Ids 2 and
        // 4.
        ds->SetFilter(ds->MakeContainsFilter({ l.Code->Index() }, u"a-"_s));
        ds->SetFiltered(true);
        EXPECT_EQ(l.Ids(), (QList<int> { 2, 4 }));
        ds->SetFiltered(false);
        EXPECT_EQ(l.Ids(), (QList<int> { 1, 2, 3, 4 }));
        EXPECT_TRUE(noBlankRow(l));
        // A predicate that accepts every row counts all stored rows, so an invisible leftover
        // would raise the count above 4.
        ds->SetFilter([](qint64) { return true; });
        ds->SetFiltered(true);
        EXPECT_EQ(ds->RecordCount(), 4);
        ds->SetFiltered(false);
        ds->SetSortText(u"Code"_s);
        EXPECT_EQ(l.Ids(), (QList<int> { 2, 4, 1, 3 }));
        EXPECT_TRUE(noBlankRow(l));
        ds->SetSortText(QString());

        // a row added afterwards is the only new one
        ds->Append();
        l.Id->SetAsInteger(5);
        l.Code->SetAsString(u"D-05"_s);
        ds->Post();
        ds->SetFiltered(true); // the always-true filter again
        EXPECT_EQ(l.Ids(), (QList<int> { 1, 2, 3, 4, 5 }));
        EXPECT_TRUE(noBlankRow(l));
    }
}

// Reading a null field gives empty text, 0 and an invalid date-time without throwing.
TEST(ClientDataSet, NullsConvertSilentlyAndTextsConvert)
{
    Ledger l;
    TDataSet *ds = l.DataSet();
    ds->Locate(u"Id"_s, 4);
    EXPECT_TRUE(l.BuyDate->IsNull());
    EXPECT_EQ(l.BuyDate->AsString(), QString());
    EXPECT_EQ(l.BuyDate->AsInteger(), 0);
    EXPECT_FALSE(l.BuyDate->AsDateTime().isValid());
    ds->Edit();
    // Text setters parse a date-time and a decimal number.
    l.BuyDate->SetAsString(u"2023-07-08 09:10:11"_s);
    l.Value->SetAsString(u"12.5"_s);
    ds->Post();
    EXPECT_EQ(l.BuyDate->AsString(), u"2023-07-08 09:10:11"_s);
    EXPECT_EQ(l.BuyDate->DisplayText(), u"2023-07-08 09:10:11"_s);
    ds->Locate(u"Id"_s, 1);
    // Row 1 was stored at midnight and shows only its date, while a time other than midnight is
    // shown in full.
    EXPECT_EQ(l.BuyDate->DisplayText(), u"2020-01-05"_s);
    EXPECT_DOUBLE_EQ(l.Value->AsFloat(), 300.5);
}

// FloatToText rounds to 15 significant digits and drops trailing zeros. 123456789012345.6 has 16
// digits and becomes 123456789012346, 9.9999999999999982 rounds up to 10, and -0.0 shows as 0. The
// output uses fixed notation down to 1.25e-9 and exponent form from 1e-10 and from 1e15.
TEST(ClientDataSet, FloatsShowAtFifteenSignificantDigitsWithoutNoise)
{
    const struct
    {
        double value;
        const char16_t *text;
    } cases[] = {
        { 0.1 + 0.2, u"0.3" },
        { 0.1 * 3, u"0.3" },
        { 100, u"100" },
        { -0.5, u"-0.5" },
        { 0, u"0" },
        { -0.0, u"0" },
        { 1234567.891, u"1234567.891" },
        { -1234.5678, u"-1234.5678" },
        { 1.005, u"1.005" },
        { 12345678901.5, u"12345678901.5" },
        { 123456789012345.6, u"123456789012346" }, // 15 digits, no more
        { 9.9999999999999982, u"10" }, // rounding carries into the next digit
        { 1e-7, u"0.0000001" },
        { 1.25e-9, u"0.00000000125" },
        { 1e-10, u"1e-10" },
        { 1e15, u"1e+15" },
        { 1.5e20, u"1.5e+20" },
    };
    TZqClientDataSet set;
    TField *value = set.AddField(TFieldType::Float, u"Value"_s, true);
    TField *text = set.AddFieldDef(TFieldType::WideString, u"Text"_s, 40, true);
    set.CreateDataSet();
    TDataSet *ds = set.DataSet();
    for (const auto &c : cases) {
        const QString expected = QString::fromUtf16(c.text);
        SCOPED_TRACE(expected.toStdString());
        EXPECT_EQ(FloatToText(c.value), expected);
        // the same text wherever a double becomes text: the cell a grid or an
        // export shows, the field's text and a double stored in a text field
        ds->Append();
        value->SetAsFloat(c.value);
        text->SetValue(QVariant(c.value));
        ds->Post();
        // CellText takes a 0-based row while RecNo is 1-based, hence the minus one for the row
        // just posted.
        EXPECT_EQ(ds->CellText(ds->RecNo() - 1, value->Index()), expected);
        EXPECT_EQ(value->AsString(), expected);
        EXPECT_EQ(value->DisplayText(), expected);
        EXPECT_EQ(text->AsString(), expected);
        // the text reads back as the value at 15 digits
        EXPECT_EQ(expected.toDouble(), QString::number(c.value, 'g', 15).toDouble());
    }
}

// SumOf adds every row (300.5 + 100 + 250 + 50.25 = 700.75) and leaves the cursor where it was; an
// empty set sums to 0.
TEST(ClientDataSet, SumOfRestoresThePosition)
{
    Ledger l;
    l.DataSet()->Locate(u"Id"_s, 3);
    EXPECT_DOUBLE_EQ(l.SumOf(l.Value), 700.75);
    EXPECT_EQ(l.Id->AsInteger(), 3);
    TZqClientDataSet empty;
    TField *f = empty.AddField(TFieldType::Float, u"F"_s, true);
    empty.CreateDataSet();
    EXPECT_EQ(empty.SumOf(f), 0);
}

// The calculation gets a stored row number and reads Id through RowValue. The set of chosen Ids is
// captured by reference, so a later change to it changes the result.
TEST(ClientDataSet, CalculatedFieldsFollowTheRow)
{
    Ledger l;
    TDataSet *ds = l.DataSet();
    QSet<int> chosen { 2, 4 };
    const int id = l.Id->Index();
    TField *check = ds->AddCalcField(
        TFieldType::Boolean, u"CheckBox"_s,
        [&](std::size_t row) { return QVariant(chosen.contains(ds->RowValue(qint64(row), id).toInt())); }, true,
        u"选择"_s);
    // Before the semicolon is the text shown for true; after it is the text for false, here empty.
    check->SetDisplayValues(u"√;"_s);
    // adding a field closed the set: fill it again
    ds->CreateDataSet();
    for (int i = 1; i <= 4; ++i) {
        ds->Append();
        l.Id->SetAsInteger(i);
        ds->Post();
    }
    ds->Locate(u"Id"_s, 2);
    EXPECT_TRUE(check->AsBoolean());
    EXPECT_EQ(check->DisplayText(), u"√"_s);
    ds->Locate(u"Id"_s, 3);
    EXPECT_EQ(check->DisplayText(), QString());
    // A calculated field is read-only, so writing it throws.
    EXPECT_THROW(check->SetValue(true), EZqError);
}

// Outside a disabled block, a posted edit emits recordChanged. DisableControls nests: the first
// EnableControls emits nothing, and the second emits one dataSetChanged, one cursorMoved and one
// AfterScroll. None of the per-row recordChanged signals from the loop are sent.
TEST(ClientDataSet, ViewsAreToldOnceWhileControlsAreDisabled)
{
    Ledger l;
    TDataSet *ds = l.DataSet();
    QSignalSpy reset(ds, &TDataSet::dataSetChanged);
    QSignalSpy changed(ds, &TDataSet::recordChanged);
    QSignalSpy moved(ds, &TDataSet::cursorMoved);
    int scrolls = 0;
    ds->AfterScroll = [&](TDataSet &) { ++scrolls; };

    ds->Edit();
    l.Code->SetAsString(u"Z"_s);
    ds->Post();
    EXPECT_GE(changed.count(), 1);

    changed.clear();
    moved.clear();
    scrolls = 0;
    ds->DisableControls();
    ds->DisableControls();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        ds->Edit();
        l.Value->SetAsFloat(0);
        ds->Post();
    }
    ds->EnableControls();
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(moved.count(), 0);
    ds->EnableControls();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(scrolls, 1);
}

// When the exception leaves the scope, the guard enables controls again and RestoreCursor returns
// the cursor to Id 3. Only one cursorMoved is emitted and no dataSetChanged.
TEST(ClientDataSet, TheControlsGuardEnablesAgainAlsoWhenAnExceptionPasses)
{
    Ledger l;
    TDataSet *ds = l.DataSet();
    ds->Locate(u"Id"_s, 3);
    QSignalSpy reset(ds, &TDataSet::dataSetChanged);
    QSignalSpy moved(ds, &TDataSet::cursorMoved);
    try {
        TControlsGuard quiet(*ds, TControlsGuard::RestoreCursor);
        EXPECT_TRUE(ds->ControlsDisabled());
        for (ds->First(); !ds->Eof(); ds->Next())
            if (l.Id->AsInteger() == 4)
                throw EZqError(u"stop"_s);
        FAIL();
    } catch (const EZqError &) { }
    EXPECT_FALSE(ds->ControlsDisabled());
    EXPECT_EQ(l.Id->AsInteger(), 3); // back on the row it was on
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(moved.count(), 1); // the views are told once, at the end

    // nested guards: only the outer one wakes the views; without
    // RestoreCursor the cursor stays where the work left it
    moved.clear();
    {
        TControlsGuard outer(*ds);
        ds->Last();
        {
            // The inner guard returns the cursor to Id 4, where Last left it, but controls stay
            // disabled because the outer guard is still alive. Prior then moves to Id 3, where the
            // outer guard leaves it.
            TControlsGuard inner(*ds, TControlsGuard::RestoreCursor);
            ds->First();
        }
        EXPECT_EQ(l.Id->AsInteger(), 4);
        EXPECT_TRUE(ds->ControlsDisabled());
        ds->Prior();
    }
    EXPECT_EQ(l.Id->AsInteger(), 3);
    EXPECT_EQ(moved.count(), 1);

    // a row that is gone cannot be returned to: the cursor stays
    ds->Locate(u"Id"_s, 2);
    {
        // Id 2 is deleted inside the guard, so RestoreCursor has no row to return to and the
        // cursor stays on a remaining row.
        TControlsGuard quiet(*ds, TControlsGuard::RestoreCursor);
        ds->Delete();
    }
    EXPECT_FALSE(ds->ControlsDisabled());
    EXPECT_EQ(ds->RecordCount(), 3);
    EXPECT_NE(l.Id->AsInteger(), 2);
}

// TRowOrder takes pairs of a field index and a descending flag, and sorts a vector through a
// function that maps each element to a stored row (the identity here). Nulls sort first and ties
// keep insertion order, in both directions. Band is 1 for a value of at least 200 (Ids 1 and 3),
// so "Band" gives 2, 4, 5 then 1, 3. "Value" puts 100 for Id 2 before 100 for Id 5. Each case is
// also run through SetSortText to show that the set sorts the same way.
TEST(ClientDataSet, OneRowOrderSortsStoredAndCalculatedFields)
{
    TZqClientDataSet set;
    TField *id = set.AddField(TFieldType::Integer, u"Id"_s, true);
    TField *code = set.AddFieldDef(TFieldType::WideString, u"Code"_s, 30, true);
    TField *value = set.AddField(TFieldType::Float, u"Value"_s, true);
    TDataSet *ds = set.DataSet();
    const int valueIndex = value->Index();
    TField *band = ds->AddCalcField(TFieldType::Integer, u"Band"_s, [ds, valueIndex](std::size_t row) {
        return QVariant(ds->RowValue(qint64(row), valueIndex).toDouble() >= 200 ? 1 : 0);
    });
    set.CreateDataSet();
    const struct
    {
        int id;
        const char16_t *code; // nullptr: Null
        double value;
    } rows[] = { { 1, u"B", 300 }, { 2, nullptr, 100 }, { 3, u"A", 250 }, { 4, u"B", 50 }, { 5, u"A", 100 } };
    for (const auto &r : rows) {
        ds->Append();
        id->SetAsInteger(r.id);
        // A null code pointer leaves the cell unset, so row 2 has a null Code.
        if (r.code)
            code->SetAsString(QString::fromUtf16(r.code));
        value->SetAsFloat(r.value);
        ds->Post();
    }
    const int c = code->Index(), v = valueIndex, b = band->Index();
    const struct
    {
        TRowOrder::TKeys keys;
        const char16_t *sortText;
        QList<int> ids;
    } cases[] = {
        { { { c, false } }, u"Code", { 2, 3, 5, 1, 4 } }, // nulls first, ties keep their order
        { { { c, true } }, u"Code DESC", { 1, 4, 3, 5, 2 } },
        { { { b, false } }, u"Band", { 2, 4, 5, 1, 3 } },
        { { { b, true }, { c, false } }, u"Band DESC,Code", { 3, 1, 2, 5, 4 } },
        { { { v, false } }, u"Value", { 4, 2, 5, 3, 1 } },
        { {}, u"", { 1, 2, 3, 4, 5 } },
    };
    for (const auto &k : cases) {
        std::vector<qint64> order { 0, 1, 2, 3, 4 };
        TRowOrder(*ds, k.keys).Sort(order, [](qint64 row) { return row; });
        QList<int> sorted;
        for (qint64 row : order)
            sorted << ds->RowValue(row, id->Index()).toInt();
        EXPECT_EQ(sorted, k.ids) << QString::fromUtf16(k.sortText).toStdString();
        // the data set's own sort is the same order
        ds->SetSortText(QString::fromUtf16(k.sortText));
        QList<int> viewed;
        for (int i = 0; i < ds->RecordCount(); ++i)
            viewed << ds->CellValue(i, id->Index()).toInt();
        EXPECT_EQ(viewed, k.ids) << QString::fromUtf16(k.sortText).toStdString();
    }
}

// Post emits updateRecordRequested before storing, so a connected control can write its pending
// input into the record.
TEST(ClientDataSet, ControlsAreAskedForPendingInputBeforePost)
{
    Ledger l;
    TDataSet *ds = l.DataSet();
    QObject::connect(ds, &TDataSet::updateRecordRequested, [&] { l.Code->SetAsString(u"from the control"_s); });
    ds->Edit();
    ds->Post();
    EXPECT_EQ(l.Code->AsString(), u"from the control"_s);
}

// BeginLoad takes the expected row count, values are appended straight to the columns by index
// without Append or Post, and EndLoad makes the rows visible. The name holds i mod 1000, so the
// last row (999999) reads 999. Locate of 500000 is the 500001st row, since RecNo is 1-based.
TEST(ClientDataSet, AMillionRowsStayCompact)
{
    TZqClientDataSet set;
    TField *id = set.AddField(TFieldType::Integer, u"Id"_s, true);
    TField *name = set.AddFieldDef(TFieldType::WideString, u"Name"_s, 50, true);
    set.CreateDataSet();
    TDataSet *ds = set.DataSet();
    ds->BeginLoad(1000000);
    for (int i = 0; i < 1000000; ++i) {
        ds->Column(id->Index()).AppendInt(i);
        const QByteArray n = "设备" + QByteArray::number(i % 1000);
        ds->Column(name->Index()).AppendBytes(n.constData(), std::size_t(n.size()));
    }
    ds->EndLoad();
    EXPECT_EQ(ds->RecordCount(), 1000000);
    ds->Last();
    EXPECT_EQ(id->AsInteger(), 999999);
    EXPECT_EQ(name->AsString(), u"设备999"_s);
    EXPECT_TRUE(ds->Locate(u"Id"_s, 500000));
    EXPECT_EQ(ds->RecNo(), 500001);
}

TEST(ClientDataSet, ContainsFilterFindsTextsInsideOneCellOnly)
{
    TZqClientDataSet set;
    TField *a = set.AddFieldDef(TFieldType::WideString, u"A"_s, 50, true);
    TField *b = set.AddFieldDef(TFieldType::WideString, u"B"_s, 50, true);
    set.CreateDataSet();
    TDataSet *ds = set.DataSet();
    const QList<std::pair<QVariant, QVariant>> rows { { u"ab"_s, u"Xy"_s },
                                                      { QVariant(), u"cd"_s },
                                                      { u"数控车床"_s, QVariant() },
                                                      { u"AB-01"_s, u"zz"_s },
                                                      { u""_s, u"车"_s } };
    for (const auto &[va, vb] : rows) {
        ds->Append();
        a->SetValue(va);
        b->SetValue(vb);
        ds->Post();
    }
    const auto ids = [&](const QString &text) {
        // Searches columns 0 and 1 together; PhysicalRow maps each visible index back to the
        // stored row.
        ds->SetFilter(ds->MakeContainsFilter({ 0, 1 }, text));
        ds->SetFiltered(true);
        QList<int> out;
        for (int i = 0; i < ds->RecordCount(); ++i)
            out << int(ds->PhysicalRow(i));
        return out;
    };
    const struct
    {
        const char16_t *text;
        QList<int> rows;
    } cases[] = {
        { u"ab", { 0, 3 } }, { u"AB", { 0, 3 } }, { u"bX", {} }, // never across two cells
        { u"yc", {} },       { u"车", { 2, 4 } }, { u"控车", { 2 } }, { u"-0", { 3 } }, { u"Z", { 3 } }, { u"xyz", {} },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ids(QString::fromUtf16(c.text)), c.rows) << QString::fromUtf16(c.text).toStdString();
    // a longer value moves the cell's bytes to the end; the search still finds it
    ds->SetFiltered(false);
    ds->First();
    ds->Edit();
    a->SetAsString(u"a much longer text with 车"_s);
    ds->Post();
    // After the edit, row 0 holds 车, and it no longer holds "ab" in either cell, so only row 3
    // matches "ab".
    EXPECT_EQ(ids(u"车"_s), (QList<int> { 0, 2, 4 }));
    EXPECT_EQ(ids(u"ab"_s), (QList<int> { 3 }));
    EXPECT_EQ(ids(u"É"_s), QList<int> {}); // a cased letter outside ASCII takes the full comparison
}

// MarkContaining flags every row in one pass over the stored bytes, and each flag must equal
// ContainsFolded for that row. For example, "数" is in rows 0, 1, 7, 8 and 9, so 5 rows. "jx-20"
// matches JX-2019 and jx-20 after case folding. "床车" appears only where row 0 ends and row 1
// begins, so it matches 0 rows.
TEST(Column, MarkContainingFindsWhatEachCellHoldsAndNothingAcrossCells)
{
    // the one-pass search over the stored bytes against the cell by cell one
    TColumn col(TFieldType::WideString);
    const char *cells[] = { "数控车床", "车床数", "控车",     nullptr, "",          "JX-2019",
                            "jx-20",    "19数控", "数数控控", "a数",   "控车床 JX", "2019-01-01" };
    for (const char *c : cells) {
        if (c)
            col.AppendBytes(c, std::strlen(c));
        else
            col.AppendNull();
    }
    const struct
    {
        const char *needle;
        int rows; // rows that hold it
    } cases[] = { { "数控", 3 },
                  { "控车", 3 },
                  { "车床数", 1 },
                  { "数", 5 },
                  { "jx-20", 2 },
                  { "19数", 1 },
                  { "数控车床 ", 0 },
                  { "201", 2 },
                  { "-", 3 },
                  { "x", 3 },
                  // only across two cells
                  { "床车", 0 },
                  { "控a", 0 },
                  { "数控控a", 0 } };
    for (const auto &c : cases) {
        const QByteArray needle(c.needle);
        // One flag per row, cleared first, for MarkContaining to set.
        std::vector<std::uint8_t> marks(col.Size(), 0);
        col.MarkContaining(needle, marks);
        int found = 0;
        for (std::size_t r = 0; r < col.Size(); ++r) {
            EXPECT_EQ(bool(marks[r]), col.ContainsFolded(r, needle)) << c.needle << " in row " << r;
            found += marks[r];
        }
        EXPECT_EQ(found, c.rows) << c.needle;
    }
}
