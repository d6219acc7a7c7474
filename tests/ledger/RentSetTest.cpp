/*
 * Exercises rentals against each database engine through TRentSet, TRentData and TRent. RentTest
 * seeds three departments and three equipment rows and clears the process-wide code right,
 * restoring it in TearDown; Insert writes rental rows straight into the table with keys chosen by
 * the test, while SaveData, LoadData and DeleteData go through the ledger code. The tests cover
 * round trips of awkward text, key seeking, filter fields, the week and overdue options, day and
 * rent arithmetic, code-right restrictions, concurrent key allocation and the right checks with
 * their prompts.
 */
#include "changes/RentSet.h"

#include "data/Errors.h"
#include "data/NewKeys.h"
#include "data/RecordSet.h"
#include "data/RowVersion.h"
#include "ledger/CodeRight.h"
#include "proj/Operator.h"
#include "support/KeyRace.h"
#include "support/TestDb.h"

#include <QDateTime>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Returns a QVariant so the same call fills TRentRow fields, TRentData fields and filter criteria;
// the time defaults to midnight.
QVariant At(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QVariant(QDateTime(QDate(year, month, day), QTime(hour, minute)));
}

// A rental of an item with the values the filters look at.
struct TRentRow
{
    int Id;
    int AssetId;
    QVariant RentDate;
    QString Lessee;
    QString Linkman;
    QString Linktel;
    QVariant EndDate;
    QVariant ReturnDate;
};

// The keys a list shows, sorted.
QList<int> Ids(TRentSet &set)
{
    QList<int> ids;
    TDataSet *ds = set.DataSet();
    // Walks the opened data set from its first record to Eof, then sorts so only which keys appear
    // is compared, not their order.
    for (ds->First(); !ds->Eof(); ds->Next())
        ids << set.IdFld->AsInteger();
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

// Two departments (01 with its sub-department 0101) and a third (0201);
// three items, one in each.
class RentTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Saved and cleared so each test starts with no code right set; TearDown writes the saved
        // pointer back.
        m_savedRight = CurrentCodeRight;
        CurrentCodeRight = nullptr;
        const struct
        {
            int id;
            const char16_t *code;
        } depts[] = { { 1, u"01" }, { 2, u"0101" }, { 3, u"0201" } };
        for (const auto &d : depts)
            db->ExecSql(u"insert into department(Id, Code, Name, SlfId, PrtId) values (:Id, :Code, :Code, :Id, 0)"_s,
                        { Param(u"Id"_s, d.id), Param(u"Code"_s, QString::fromUtf16(d.code)) });
        const struct
        {
            int id;
            const char16_t *code;
            const char16_t *name;
            const char16_t *partNo;
            int dept;
        } items[] = { { 1, u"JX-001", u"车床", u"C6140", 1 },
                      { 2, u"JX-002", u"铣床", u"X5032", 2 },
                      { 3, u"DQ-010", u"变压器", u"S11-500", 3 } };
        // No item has key 99, so rentals pointing at 99 stand for rentals whose equipment was
        // deleted.
        for (const auto &e : items)
            db->ExecSql(u"insert into equipments(Id, Code, EqiName, PartNo, UseDeptId, StatusId) "
                        u"values (:Id, :Code, :EqiName, :PartNo, :UseDeptId, 1)"_s,
                        { Param(u"Id"_s, e.id), Param(u"Code"_s, QString::fromUtf16(e.code)),
                          Param(u"EqiName"_s, QString::fromUtf16(e.name)),
                          Param(u"PartNo"_s, QString::fromUtf16(e.partNo)), Param(u"UseDeptId"_s, e.dept) });
    }
    void TearDown() override
    {
        CurrentCodeRight = m_savedRight;
        DbTest::TearDown();
    }

    void Insert(const TRentRow &r)
    {
        // Every inserted rental gets DayPrice 10, and BeginDate is not written.
        db->ExecSql(u"insert into rents(Id, AssetId, RentDate, Lessee, Linkman, Linktel, EndDate, ReturnDate, "
                    u"DayPrice) values (:Id, :AssetId, :RentDate, :Lessee, :Linkman, :Linktel, :EndDate, "
                    u":ReturnDate, 10)"_s,
                    { Param(u"Id"_s, r.Id), Param(u"AssetId"_s, r.AssetId), Param(u"RentDate"_s, r.RentDate),
                      Param(u"Lessee"_s, r.Lessee), Param(u"Linkman"_s, r.Linkman), Param(u"Linktel"_s, r.Linktel),
                      Param(u"EndDate"_s, r.EndDate), Param(u"ReturnDate"_s, r.ReturnDate) });
    }

private:
    TCodeRightData *m_savedRight = nullptr;
};

TEST_P(RentTest, SavesLoadsAndDeletesFromAnEmptyTable)
{
    TRentData d;
    d.AssetId = 2;
    d.RentDate = At(2026, 12, 1);
    // Quotes, a semicolon, percent, underscore, backslash and CRLF must come back unchanged
    // through save, load and list.
    d.Lessee = u"O'Brien & \"Sons\"; drop table rents; --"_s;
    d.Linkman = u"50% _off_ \\x"_s;
    d.Linktel = u"电话:'0'"_s;
    d.BeginDate = At(2026, 12, 2);
    d.EndDate = At(2026, 12, 9);
    d.ContractCode = u"HT-'1'"_s;
    d.DayPrice = 12.5;
    d.TotalFund = 100;
    d.Handman = u"张三"_s;
    d.Contents = u"第一条\r\n第二条 '%' [x]"_s;
    d.Notes = u"备注'"_s;

    ASSERT_TRUE(TRentSet::SaveData(d));
    // On an empty table the first new key is 1.
    EXPECT_EQ(d.Id, 1);

    TRentData loaded;
    ASSERT_TRUE(TRentSet::LoadData(1, loaded));
    EXPECT_EQ(loaded.Id, 1);
    EXPECT_EQ(loaded.AssetId, 2);
    // Code, name and model were never set on d; they come from equipment row 2, named by AssetId.
    EXPECT_EQ(loaded.AssetCode, u"JX-002"_s);
    EXPECT_EQ(loaded.AssetName, u"铣床"_s);
    EXPECT_EQ(loaded.AssetPartno, u"X5032"_s);
    EXPECT_EQ(loaded.RentDate.toDateTime(), At(2026, 12, 1).toDateTime());
    EXPECT_EQ(loaded.Lessee, d.Lessee);
    EXPECT_EQ(loaded.Linkman, d.Linkman);
    EXPECT_EQ(loaded.Linktel, d.Linktel);
    EXPECT_EQ(loaded.BeginDate.toDateTime(), At(2026, 12, 2).toDateTime());
    EXPECT_EQ(loaded.EndDate.toDateTime(), At(2026, 12, 9).toDateTime());
    EXPECT_EQ(loaded.ContractCode, d.ContractCode);
    EXPECT_DOUBLE_EQ(loaded.DayPrice, 12.5);
    EXPECT_DOUBLE_EQ(loaded.TotalFund, 100);
    EXPECT_EQ(loaded.Handman, d.Handman);
    EXPECT_EQ(loaded.Contents, d.Contents);
    EXPECT_EQ(loaded.Notes, d.Notes);
    EXPECT_TRUE(loaded.ReturnDate.isNull());
    // Eight days counts both ends of BeginDate 2 December to EndDate 9 December: 9 - 2 + 1 = 8;
    // RentDate plays no part.
    EXPECT_EQ(loaded.RentDays(), 8);

    // The list reads the same record.
    TRentSet set;
    // Open answers the number of records read.
    ASSERT_EQ(set.Open(), 1);
    const TRentData listed = set.AsData();
    EXPECT_EQ(listed.Lessee, d.Lessee);
    EXPECT_EQ(listed.Contents, d.Contents);
    EXPECT_EQ(listed.AssetPartno, u"X5032"_s);

    // Updating keeps the key; returning the item fills the date.
    loaded.ReturnDate = At(2026, 12, 8);
    loaded.Lessee = u"'"_s;
    ASSERT_TRUE(TRentSet::SaveData(loaded));
    EXPECT_EQ(loaded.Id, 1);
    TRentData again;
    ASSERT_TRUE(TRentSet::LoadData(1, again));
    EXPECT_EQ(again.Lessee, u"'"_s);
    EXPECT_EQ(again.ReturnDate.toDateTime(), At(2026, 12, 8).toDateTime());
    // Returned, it leaves the list of rentals still out.
    TRentSet out;
    // IsReturn false keeps only rentals without a ReturnDate, so rental 1, now returned, drops
    // out.
    out.Where->IsReturnFld->SetAsBoolean(false);
    EXPECT_EQ(out.Open(), 0);

    TRentData second;
    second.AssetId = 3;
    ASSERT_TRUE(TRentSet::SaveData(second));
    // The next key follows the largest present, 1.
    EXPECT_EQ(second.Id, 2);
    TRentData empty;
    ASSERT_TRUE(TRentSet::LoadData(2, empty));
    EXPECT_TRUE(empty.RentDate.isNull());
    EXPECT_TRUE(empty.EndDate.isNull());
    EXPECT_EQ(empty.RentDays(), 0);

    // Deleting takes the row version from the latest load; the second attempt, with version 0,
    // finds no row and answers false.
    EXPECT_TRUE(TRentSet::DeleteData(1, again.RowVer));
    EXPECT_FALSE(TRentSet::LoadData(1, again));
    EXPECT_FALSE(TRentSet::DeleteData(1, 0));
    // a rental that is not there is not written and says it is gone
    TRentData missing;
    // Key 7 was never saved, so SaveData treats it as an update of a missing row and throws
    // EStaleRow instead of inserting.
    missing.Id = 7;
    try {
        TRentSet::SaveData(missing);
        ADD_FAILURE() << "a missing rental was saved";
    } catch (const EStaleRow &e) {
        EXPECT_TRUE(e.Gone());
    }
    // Only rental 2 remains: rental 1 was deleted and 7 was never written.
    EXPECT_EQ(Scalar(u"select count(*) from rents"_s).toInt(), 1);
}

TEST_P(RentTest, SeeksNeighbouringKeys)
{
    int id = 0;
    // On an empty table the seek still answers true and leaves 0 as no key.
    EXPECT_TRUE(TRentSet::SeekId(id, TRentSet::SeekFirst));
    EXPECT_EQ(id, 0); // empty table: no key
    for (int key : { 2, 5, 9 })
        Insert({ key, 1, {}, {}, {}, {}, {}, {} });
    // Seeking starts from the given value, not from an existing row: from 6, which is no key, the
    // prior key is 5; running off either end, as prior from 2 or next from 9, gives 0.
    const struct
    {
        int from, direction, expected;
    } cases[] = {
        { 0, TRentSet::SeekFirst, 2 }, { 5, TRentSet::SeekPrior, 2 }, { 2, TRentSet::SeekPrior, 0 },
        { 5, TRentSet::SeekNext, 9 },  { 9, TRentSet::SeekNext, 0 },  { 0, TRentSet::SeekLast, 9 },
        { 6, TRentSet::SeekPrior, 5 },
    };
    for (const auto &c : cases) {
        id = c.from;
        EXPECT_TRUE(TRentSet::SeekId(id, c.direction));
        EXPECT_EQ(id, c.expected) << "from " << c.from << " direction " << c.direction;
    }
}

TEST_P(RentTest, FiltersTakeTextsLiterallyAndDatesWholeDays)
{
    // Row 4's item 99 does not exist; row 1 ends at 18:00 and row 3 begins at 10:00 so the
    // whole-day bounds can be seen.
    const TRentRow rows[] = {
        { 1, 1, At(2026, 11, 30), u"甲公司"_s, u"王五"_s, u"010-1234"_s, At(2026, 12, 10, 18), {} },
        { 2, 2, At(2026, 12, 1), u"O'Brien"_s, u"李四"_s, u"50%"_s, At(2026, 12, 11), At(2026, 12, 11) },
        { 3, 3, At(2026, 12, 2, 10), u"乙_公司"_s, u"赵六"_s, u"a\\b"_s, {}, {} },
        { 4, 99, At(2026, 12, 3), u"丙公司"_s, u"O'Brien"_s, u"5000"_s, At(2026, 12, 12), {} },
    };
    for (const TRentRow &r : rows)
        Insert(r);

    // Dates are whole days as the date boxes store them: a lower bound takes
    // its whole day, an upper bound what was stored at midnight of its day.
    const struct
    {
        // Were underscore a wildcard, _公司 would also match rows 1 and 4; taken literally it finds
        // only 乙_公司 in row 3.
        const char *name;
        // Field names of the Where data set with the values typed into them; the Lessee text is
        // searched in lessee, contact person and contact details, so 1234 finds row 1 by its
        // telephone and O'Brien finds rows 2 and 4.
        QList<std::pair<QString, QVariant>> criteria;
        // Contract from 2 December 15:00 still takes row 3 at 10:00 that day; up to 30 November
        // takes row 1 but not row 2 on 1 December; the end range 10 to 11 December takes row 1 at
        // 18:00 and row 2 at midnight of the 11th, not row 4 on the 12th.
        QList<int> expected;
    } cases[] = {
        { "nothing", {}, { 1, 2, 3, 4 } },
        { "key", { { u"Id"_s, 3 } }, { 3 } },
        { "lessee", { { u"Lessee"_s, u"公司"_s } }, { 1, 3, 4 } },
        { "contact person", { { u"Lessee"_s, u"李四"_s } }, { 2 } },
        { "contact details only", { { u"Lessee"_s, u"1234"_s } }, { 1 } },
        { "quote in two columns", { { u"Lessee"_s, u"O'Brien"_s } }, { 2, 4 } },
        { "percent literal", { { u"Lessee"_s, u"50%"_s } }, { 2 } },
        { "underscore literal", { { u"Lessee"_s, u"乙_"_s } }, { 3 } },
        { "underscore matches no other character", { { u"Lessee"_s, u"_公司"_s } }, { 3 } },
        { "backslash literal", { { u"Lessee"_s, u"a\\b"_s } }, { 3 } },
        { "item", { { u"AssetId"_s, 2 } }, { 2 } },
        { "item code contains", { { u"AssetCode"_s, u"X-0"_s } }, { 1, 2 } },
        { "item code percent", { { u"AssetCode"_s, u"%"_s } }, {} },
        { "contract from the day", { { u"RentDate1"_s, At(2026, 12, 2, 15) } }, { 3, 4 } },
        { "contract up to the day", { { u"RentDate2"_s, At(2026, 11, 30) } }, { 1 } },
        { "end range", { { u"EndDate1"_s, At(2026, 12, 10) }, { u"EndDate2"_s, At(2026, 12, 11) } }, { 1, 2 } },
        { "return range", { { u"ReturnDate1"_s, At(2026, 12, 11) }, { u"ReturnDate2"_s, At(2026, 12, 11) } }, { 2 } },
        { "returned", { { u"IsReturn"_s, true } }, { 2 } },
        { "out", { { u"IsReturn"_s, false } }, { 1, 3, 4 } },
    };
    for (const auto &c : cases) {
        TRentSet set;
        // Criteria are set by field name on the Where data set before Open builds the query.
        for (const auto &[name, value] : c.criteria)
            set.Where->DataSet()->FieldByName(name)->SetValue(value);
        set.Open();
        EXPECT_EQ(Ids(set), c.expected) << c.name;
        // With no criteria the query carries no where clause at all.
        if (c.criteria.isEmpty()) {
            EXPECT_FALSE(set.SqlText().contains(u" where "_s)) << c.name;
        }
    }

    // The rental whose item was deleted lists with empty equipment columns.
    TRentSet set;
    // Rental 4 points at item 99, which has no equipment row, yet it still lists, with its
    // equipment code empty.
    set.Where->IdFld->SetAsInteger(4);
    ASSERT_EQ(set.Open(), 1);
    const TRentData gone = set.AsData();
    EXPECT_EQ(gone.AssetId, 99);
    EXPECT_TRUE(gone.AssetCode.isEmpty());
}

// Today is Wednesday 16 December 2026: the week runs from Sunday the 13th to
// Saturday the 19th.
TEST_P(RentTest, DueThisWeekAndOverdueFollowTheWeekOfToday)
{
    // ApplyOption and LabelCount take the day as an argument, so results do not depend on the
    // clock.
    const QDate today(2026, 12, 16);
    const TRentRow rows[] = {
        { 1, 1, At(2026, 12, 1), {}, {}, {}, At(2026, 12, 12, 23, 59), {} }, // Saturday before
        { 2, 1, At(2026, 12, 1), {}, {}, {}, At(2026, 12, 13), {} }, // Sunday
        { 3, 2, At(2026, 11, 30), {}, {}, {}, At(2026, 12, 19), {} }, // Saturday
        { 4, 2, At(2026, 12, 31), {}, {}, {}, At(2026, 12, 20), {} }, // Sunday after
        { 5, 3, At(2026, 12, 2), {}, {}, {}, At(2026, 12, 15), At(2026, 12, 15) }, // returned
        { 6, 3, At(2026, 12, 2), {}, {}, {}, {}, {} }, // no end date
        { 7, 3, At(2026, 12, 2), {}, {}, {}, At(2026, 12, 16), {} }, // today
    };
    for (const TRentRow &r : rows)
        Insert(r);

    const struct
    {
        const char *name;
        TRentOption option;
        QVariant typedEnd1, typedEnd2;
        // Due this week means unreturned with an end date from Sunday the 13th to Saturday the
        // 19th: rows 2, 3 and 7; row 1 at 23:59 on the 12th misses and row 5 is returned. Overdue
        // takes unreturned rentals ending on or before today: rows 1, 2 and 7.
        QList<int> expected;
    } cases[] = {
        { "due this week", TRentOption::DueThisWeek, {}, {}, { 2, 3, 7 } },
        { "due this week ignores typed end dates",
          TRentOption::DueThisWeek,
          At(2026, 12, 19),
          At(2026, 12, 30),
          { 2, 3, 7 } },
        { "overdue", TRentOption::Overdue, {}, {}, { 1, 2, 7 } },
        { "overdue keeps a typed first end date", TRentOption::Overdue, At(2026, 12, 13), {}, { 2, 7 } },
        { "overdue replaces a typed last end date", TRentOption::Overdue, {}, At(2026, 12, 31), { 1, 2, 7 } },
        { "returned", TRentOption::Returned, {}, {}, { 5 } },
        { "out", TRentOption::Out, {}, {}, { 1, 2, 3, 4, 6, 7 } },
        { "any", TRentOption::Any, {}, {}, { 1, 2, 3, 4, 5, 6, 7 } },
    };
    for (const auto &c : cases) {
        TRentSet set;
        // The typed end dates are set before ApplyOption so each case shows whether the option
        // keeps them (a first end date of the 13th drops row 1) or replaces them (a last end date
        // of the 31st).
        set.Where->EndDate1Fld->SetValue(c.typedEnd1);
        set.Where->EndDate2Fld->SetValue(c.typedEnd2);
        set.Where->ApplyOption(c.option, today);
        set.Open();
        EXPECT_EQ(Ids(set), c.expected) << c.name;
    }

    // Each end of the week is itself in its week.
    for (const QDate &day : { QDate(2026, 12, 13), QDate(2026, 12, 19) }) {
        TRentSet set;
        set.Where->ApplyOption(TRentOption::DueThisWeek, day);
        set.Open();
        EXPECT_EQ(Ids(set), (QList<int> { 2, 3, 7 })) << day.toString(Qt::ISODate).toStdString();
    }

    // Signed this month counts RentDate within the month of the given day: in December rows 1, 2,
    // 4, 5, 6 and 7, row 4 on the 31st included; in November only row 3.
    EXPECT_EQ(TRentSet::LabelCount(TRentLabel::DueThisWeek, today), 3);
    EXPECT_EQ(TRentSet::LabelCount(TRentLabel::Out, today), 6);
    EXPECT_EQ(TRentSet::LabelCount(TRentLabel::SignedThisMonth, today), 6);
    EXPECT_EQ(TRentSet::LabelCount(TRentLabel::SignedThisMonth, QDate(2026, 11, 1)), 1);
}

// Days count calendar days with both ends included, ignoring the hour, and rent is days times
// DayPrice: 31 December to 2 January is 3 days, times 2 gives 6; a missing end or an end before
// the beginning gives 0 days and no rent.
TEST(RentData, DaysAndRentAreComputedFromBothEnds)
{
    const struct
    {
        const char *name;
        QVariant begin, end;
        double price;
        int days;
        double rent;
    } cases[] = {
        { "same day", At(2026, 12, 13), At(2026, 12, 13), 8.5, 1, 8.5 },
        { "same day, end earlier in the day", At(2026, 12, 13, 18), At(2026, 12, 13, 8), 10, 1, 10 },
        { "a week", At(2026, 12, 13, 9), At(2026, 12, 19, 8), 10, 7, 70 },
        { "over the year's end", At(2026, 12, 31), At(2027, 1, 2), 2, 3, 6 },
        { "no end", At(2026, 12, 13), QVariant(), 10, 0, 0 },
        { "no beginning", QVariant(), At(2026, 12, 13), 10, 0, 0 },
        { "end before beginning", At(2026, 12, 13), At(2026, 12, 11), 10, 0, 0 },
    };
    for (const auto &c : cases) {
        TRentData d;
        d.BeginDate = c.begin;
        d.EndDate = c.end;
        d.DayPrice = c.price;
        EXPECT_EQ(d.RentDays(), c.days) << c.name;
        EXPECT_DOUBLE_EQ(d.Rent(), c.rent) << c.name;
    }
}

TEST_P(RentTest, ListShowsOnlyWhatTheOperatorMaySee)
{
    // Each rental's key equals its item's key, and all share lessee 甲 so the Lessee filter in the
    // loop keeps every one.
    for (int item : { 1, 2, 3, 99 })
        Insert({ item, item, At(2026, 12, 1), u"甲"_s, {}, {}, {}, {} });

    TCodeRightData open = UnrestrictedCodeRight(u"op"_s);
    TCodeRightData prefix = open;
    prefix.Prefix = u"JX"_s;
    TCodeRightData wildPrefix = open;
    wildPrefix.Prefix = u"_X"_s;
    TCodeRightData dept = open;
    TDeptData dept01;
    dept01.Id = 1;
    dept01.Code = u"01"_s;
    dept.Depts = { dept01 };
    TCodeRightData removedDept = open;
    removedDept.Depts = { TDeptData() }; // Id 0, no code
    TCodeRightData both = dept;
    both.Prefix = u"DQ"_s;

    const struct
    {
        const char *name;
        TCodeRightData right;
        // A JX prefix passes items 1 and 2 and also rental 99, whose item has no code; _X is taken
        // literally so no code matches; department 01 takes item 1 there and item 2 in 0101 but
        // not item 3 in 0201 or the item-less 99; adding prefix DQ leaves nothing, as DQ-010 sits
        // in 0201.
        QList<int> expected;
    } cases[] = {
        { "unrestricted", open, { 1, 2, 3, 99 } },
        { "code prefix (an item without a code passes)", prefix, { 1, 2, 99 } },
        { "prefix taken literally", wildPrefix, { 99 } },
        { "department with its sub-departments", dept, { 1, 2 } },
        { "removed department allows nothing", removedDept, {} },
        { "prefix and department together", both, {} },
    };
    for (const auto &c : cases) {
        TRentSet set;
        // The right is given to this set alone; CurrentCodeRight stays null for these cases.
        set.SetCodeRight(c.right);
        set.Where->LesseeFld->SetAsString(u"甲"_s);
        set.Open();
        EXPECT_EQ(Ids(set), c.expected) << c.name;
    }

    // The model reads masked in the list and in a loaded record.
    TCodeRightData hidden = open;
    hidden.PartnoVisible = false;
    // Without SetCodeRight, both the new set and LoadData follow the process-wide
    // CurrentCodeRight, which TearDown puts back.
    CurrentCodeRight = &hidden;
    TRentSet set;
    set.Where->IdFld->SetAsInteger(1);
    ASSERT_EQ(set.Open(), 1);
    EXPECT_EQ(set.AssetPartnoFld->AsString(), HiddenValueText());
    EXPECT_TRUE(set.AssetPartnoFld->Concealed());
    TRentData loaded;
    ASSERT_TRUE(TRentSet::LoadData(1, loaded));
    EXPECT_EQ(loaded.AssetPartno, HiddenValueText());

    CurrentCodeRight = &open;
    TRentSet shown;
    shown.Where->IdFld->SetAsInteger(1);
    ASSERT_EQ(shown.Open(), 1);
    EXPECT_EQ(shown.AssetPartnoFld->AsString(), u"C6140"_s);
    EXPECT_FALSE(shown.AssetPartnoFld->Concealed());
    ASSERT_TRUE(TRentSet::LoadData(1, loaded));
    EXPECT_EQ(loaded.AssetPartno, u"C6140"_s);
}

// Another workstation adds a rental at the moment this one has read the
// largest key: it waits, and both rentals get keys of their own.
TEST_P(RentTest, ANewRentalAndAnotherWorkstationAddingAtOnceBothGetTheirKeys)
{
    KeyRace race(
        *db, test->ConnectionString(), u"rents"_s,
        [](TDatabase &other) {
            // The other workstation takes its key through TNewKeys, the same path SaveData uses,
            // and commits it after inserting.
            TNewKeys keys(&other, u"rents"_s);
            other.ExecSql(u"insert into rents(Id, AssetId)values(:Id, 3)"_s, { Param(u"Id"_s, keys.Next()) });
            keys.Commit();
        },
        500ms);
    TRentData mine;
    mine.AssetId = 1;
    EXPECT_TRUE(TRentSet::SaveData(mine));
    const QString theirError = race.Finish();
    EXPECT_TRUE(theirError.isEmpty()) << theirError.toStdString();
    EXPECT_TRUE(race.Started());
    // OtherFirst false means this save committed first, so it holds key 1 and the other rental,
    // with AssetId 3, lands on key 2.
    EXPECT_FALSE(race.OtherFirst());
    EXPECT_EQ(mine.Id, 1);
    EXPECT_EQ(Scalar(u"select AssetId from rents where Id=2"_s).toInt(), 3);
    EXPECT_EQ(Scalar(u"select count(*) from rents"_s).toInt(), 2);
}

// Saving and deleting need right 157, printing 158 and the list 156; "sa"
// passes them all. A missing right shows its message and abandons the command.
TEST_P(RentTest, RightsGuardSavingDeletingPrintingAndTheList)
{
    TOperator *savedOperator = CurrentOperator;
    TOperator op;
    CurrentOperator = &op;
    // The destructor restores the operator even when an ASSERT returns early from the test.
    struct Restore
    {
        TOperator *op;
        ~Restore() { CurrentOperator = op; }
    } restore { savedOperator };

    TRentData d;
    d.AssetId = 1;
    op.LoginId = u"clerk"_s;
    // Rights to list and print but not to edit: Save aborts with message 157 and writes nothing.
    op.Rights = RightsText({ Rights::Rentals, Rights::RentPrint });
    EXPECT_THROW(TRent::Save(d), EAbort);
    EXPECT_EQ(prompter->LastText(), u"\r\n对不起,您没有该功能的操作权限,请与管理员联系(157).\t"_s);
    EXPECT_EQ(Scalar(u"select count(*) from rents"_s).toInt(), 0);
    EXPECT_TRUE(TRent::CanOpenList());
    EXPECT_TRUE(TRent::CanPrint());

    // Only the edit right: saving works, while opening the list (156) and printing (158) abort.
    op.Rights = RightsText({ Rights::RentEdit });
    ASSERT_TRUE(TRent::Save(d));
    EXPECT_EQ(d.Id, 1);
    EXPECT_THROW(TRent::CanOpenList(), EAbort);
    EXPECT_TRUE(prompter->LastText().contains(u"(156)"_s));
    EXPECT_THROW(TRent::CanPrint(), EAbort);
    EXPECT_TRUE(prompter->LastText().contains(u"(158)"_s));

    // Cancel keeps the rental, OK deletes it.
    prompter->ClearEntries();
    // Entries were cleared so they hold only the delete question; answering false is Cancel and
    // the rental stays.
    prompter->QueueOk(false);
    EXPECT_FALSE(TRent::Delete(d));
    ASSERT_EQ(prompter->Entries().size(), 1);
    EXPECT_EQ(prompter->Entries()[0].kind, ScriptedPrompter::Kind::OkCancel);
    EXPECT_EQ(prompter->Entries()[0].icon, Prompter::Icon::Warning);
    EXPECT_EQ(prompter->Entries()[0].text, u"\r\n确定要删除记录吗?\t"_s);
    EXPECT_EQ(Scalar(u"select count(*) from rents"_s).toInt(), 1);
    prompter->QueueOk(true);
    EXPECT_TRUE(TRent::Delete(d));
    EXPECT_EQ(Scalar(u"select count(*) from rents"_s).toInt(), 0);

    op.Rights.clear();
    // With no rights Delete aborts before asking, so the missing queued answer is never needed.
    EXPECT_THROW(TRent::Delete(d), EAbort); // no question is queued: none may be asked

    // sa passes every check although its rights text is empty.
    op.LoginId = u"sa"_s;
    TRentData bySa;
    EXPECT_TRUE(TRent::Save(bySa));
    EXPECT_TRUE(TRent::CanOpenList());
    EXPECT_TRUE(TRent::CanPrint());
}

ZQ_INSTANTIATE_ENGINES(RentTest);
