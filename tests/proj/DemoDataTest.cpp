/*
 * Tests that filling a database with demo data writes a sample whose rentals, accidents, repair
 * orders and inspections agree with each other, that a fill with the same options gives the same
 * rows every time, and that it keeps a company row the user already entered. The fixture fills its
 * own database before every test. Count reads one number from a query, and Rows turns a query's
 * records into text lines that whole lists can be compared by.
 */
#include "proj/DemoData.h"

#include "data/DataSet.h"
#include "data/Database.h"
#include "data/RecordSet.h"
#include "support/TestDb.h"

using namespace Qt::StringLiterals;

// The sample with its history: rentals, accidents with their repair orders,
// and special equipment with its inspections, all hanging together.
class DemoDataTest : public DbTest
{
protected:
    void SetUp() override
    {
        // The base set-up must run first, because it provides db, which the fill then writes into.
        DbTest::SetUp();
        TDemoOptions options;
        // TheSampleIsTheSameEveryTime fills a second database with 600 items too; the two fills
        // can only be compared while these numbers match.
        options.Equipment = 600;
        FillDemoData(*db, options);
    }
    int Count(const QString &sql) { return Scalar(sql).toInt(); }
    static QStringList Rows(TDatabase &database, const QString &sql)
    {
        // Each record becomes one string with its cells joined by '|', so a record with Id 7 and
        // one name reads as "7|name". Comparing the lists checks every value and the order of the
        // records.
        TRecordSet set(&database);
        set.OpenSql(sql);
        const TDataSet *ds = set.DataSet();
        QStringList rows;
        for (int r = 0; r < ds->RecordCount(); ++r) {
            QStringList cells;
            for (int f = 0; f < ds->FieldCount(); ++f)
                cells << ds->CellText(r, f);
            rows << cells.join(u'|');
        }
        return rows;
    }
};

TEST_P(DemoDataTest, RentalsAccidentsAndInspectionsAreWrittenAndConsistent)
{
    // Each entry is a lower bound and not an exact count, so the sample may grow without breaking
    // the test.
    const struct
    {
        const char *what;
        QString sql;
        int atLeast;
    } present[] = {
        { "rentals", u"select count(*) from rents"_s, 8 },
        { "returned rentals", u"select count(*) from rents where ReturnDate is not null"_s, 1 },
        { "rentals still out", u"select count(*) from rents where ReturnDate is null"_s, 4 },
        { "accidents", u"select count(*) from accidents"_s, 6 },
        { "repair orders of accidents", u"select count(*) from repairs where AccId is not null"_s, 3 },
        { "special equipment", u"select count(*) from tezhongs"_s, 1 },
        { "inspections", u"select count(*) from checkups"_s, 1 },
    };
    for (const auto &p : present)
        EXPECT_GE(Count(p.sql), p.atLeast) << p.what;

    // Each query counts rows that break a rule the sample must keep, so every count must be zero;
    // the text is printed when one is not.
    const struct
    {
        const char *what;
        QString sql;
    } faults[] = {
        { "an accident order that names no accident or also the equipment",
          u"select count(*) from repairs r where r.AccId is not null and (r.EqiId is not null or r.AppId is not null "
          u"or not exists (select 1 from accidents a where a.Id=r.AccId))"_s },
        { "a latest inspection that is missing or of another item",
          u"select count(*) from tezhongs t where t.LastChkId is null or not exists "
          u"(select 1 from checkups c where c.Id=t.LastChkId and c.AssetId=t.AssetId)"_s },
        { "a latest inspection with a later one of the same item",
          u"select count(*) from tezhongs t join checkups l on l.Id=t.LastChkId "
          u"where exists (select 1 from checkups c where c.AssetId=t.AssetId and c.ChkDate>l.ChkDate)"_s },
        { "an inspection of an item that is not special equipment",
          u"select count(*) from checkups c where not exists (select 1 from tezhongs t where t.AssetId=c.AssetId)"_s },
        { "a rental that ends before it begins or is returned before it begins",
          u"select count(*) from rents where EndDate is null or EndDate<BeginDate or ReturnDate<BeginDate"_s },
        { "a rental or accident of missing equipment",
          u"select (select count(*) from rents r where not exists (select 1 from equipments e where e.Id=r.AssetId))"
          u" + (select count(*) from accidents a where not exists (select 1 from equipments e where e.Id=a.AssetId))"_s },
        { "an accident outside the department of its equipment",
          u"select count(*) from accidents a join equipments e on e.Id=a.AssetId where a.AccDeptId<>e.UseDeptId"_s },
        { "an accident numbered otherwise than SGBG and 14 digits",
          u"select count(*) from accidents where Code not like 'SGBG______________' or Code like 'SGBG%_______________'"_s },
        { "an inspection period in a unit that does not exist",
          u"select count(*) from tezhongs t where not exists (select 1 from careunits u where u.Id=t.DaysUnitId)"_s },
    };
    for (const auto &f : faults)
        EXPECT_EQ(Count(f.sql), 0) << f.what;
    // The count of distinct codes equals the count of all rows only when no accident code occurs
    // twice.
    EXPECT_EQ(Count(u"select count(distinct Code) from accidents"_s), Count(u"select count(*) from accidents"_s));
}

TEST_P(DemoDataTest, TheSampleIsTheSameEveryTime)
{
    // A second database built from the same test parameter and filled with the same options must
    // give rows equal to db's. Every query orders by a key, so the comparison does not depend on
    // the order of storage.
    TestDatabase other(GetParam());
    TDemoOptions options;
    options.Equipment = 600;
    FillDemoData(other.Db(), options);
    for (const QString &sql :
         { u"select AssetId, Lessee, Linktel, BeginDate, EndDate, ReturnDate, ContractCode, TotalFund "
           u"from rents order by Id"_s,
           u"select Code, AssetId, AccClass, AccProp, AccMoney from accidents order by Id"_s,
           u"select Code, AccId, RepairCost from repairs where AccId is not null order by Id"_s,
           u"select AssetId, UseCode, Checkdays, DaysUnitId, LastChkId from tezhongs order by AssetId"_s,
           u"select AssetId, ChkCode, ChkDate from checkups order by Id"_s })
        EXPECT_EQ(Rows(other.Db(), sql), Rows(*db, sql)) << sql.toStdString();
}

TEST_P(DemoDataTest, NamesTheSampleCompanyButKeepsOneTheUserEntered)
{
    // With no company row present, the fill writes the sample company as the only row.
    EXPECT_EQ(Rows(*db, u"select CompanyName from Company"_s), QStringList { u"杭州澄衡精密机械有限公司"_s });

    TestDatabase other(GetParam());
    // A company row that already exists, here with Id 7, must survive the fill unchanged, and no
    // sample row may be added beside it.
    other.Db().CreateCommand(u"insert into Company(Id,CompanyName)values(7,'澄衡重工')"_s)->Execute();
    TDemoOptions options;
    options.Equipment = 50;
    options.History = false;
    FillDemoData(other.Db(), options);
    EXPECT_EQ(Rows(other.Db(), u"select Id, CompanyName from Company"_s), QStringList { u"7|澄衡重工"_s });
}

// Instantiates the parameterized tests; GetParam hands each parameter to TestDatabase when a test
// needs a second database.
ZQ_INSTANTIATE_ENGINES(DemoDataTest);
