/*
 * Checks the single-row company record against each database engine: loading from an empty table
 * resets the struct and reports no record, the first save inserts one row with Id 0, later saves
 * update that same row, and the Updated flag read from the table is written back unchanged.
 */
#include "proj/Company.h"

#include "support/TestDb.h"

using namespace Qt::StringLiterals;

class CompanyTest : public DbTest
{
};

TEST_P(CompanyTest, AnEmptyTableLoadsEmptyAndSavingInsertsRowZero)
{
    // With the table emptied, LoadCompany must clear the stale name set just before rather than
    // keep it.
    db->ExecSql(u"delete from Company"_s);
    TCompany c;
    c.CompanyName = u"old"_s;
    LoadCompany(c);
    EXPECT_EQ(c.Id, 0);
    EXPECT_TRUE(c.CompanyName.isEmpty());
    EXPECT_FALSE(CompanyExists(c));

    c.CompanyName = u"澄衡重工有限公司"_s;
    c.Manager = u"张三"_s;
    // A line break and single quotes in the profile must come back unaltered after the round trip.
    c.Profile = u"第一行\r\n第二行 'quoted'"_s;
    SaveCompany(c);
    EXPECT_EQ(Scalar(u"select count(*) from Company"_s).toInt(), 1);
    EXPECT_EQ(Scalar(u"select Id from Company"_s).toInt(), 0);

    c.Tel = u"0571-88888888"_s;
    SaveCompany(c);
    EXPECT_EQ(Scalar(u"select count(*) from Company"_s).toInt(), 1);
    TCompany loaded;
    LoadCompany(loaded);
    EXPECT_EQ(loaded.CompanyName, c.CompanyName);
    EXPECT_EQ(loaded.Manager, c.Manager);
    EXPECT_EQ(loaded.Tel, c.Tel);
    EXPECT_EQ(loaded.Profile, c.Profile);
    EXPECT_FALSE(loaded.Updated);
}

TEST_P(CompanyTest, UpdatedIsCarriedAlongUnchanged)
{
    db->ExecSql(u"delete from Company"_s);
    db->ExecSql(u"insert into Company(Id, CompanyName, Updated) values (7, 'A', :U)"_s, { Param(u"U"_s, true) });
    TCompany c;
    LoadCompany(c);
    EXPECT_EQ(c.Id, 7);
    EXPECT_TRUE(c.Updated);
    c.CompanyName = u"B"_s;
    SaveCompany(c);
    EXPECT_TRUE(Scalar(u"select Updated from Company where Id=7"_s).toBool());
    EXPECT_EQ(Scalar(u"select CompanyName from Company where Id=7"_s).toString(), u"B"_s);
}

ZQ_INSTANTIATE_ENGINES(CompanyTest);
