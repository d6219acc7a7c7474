/*
 * Checks two option stores against the database. TKeyValue2 keeps one row per key, with int,
 * float, text and bool columns, behind a cache. TOptions is a cached list of rows saved to the key
 * of their position. A value written by one instance reaches another only through the table, and
 * an instance that already cached it sees it only after Refresh.
 */
#include "proj/Options.h"

#include "proj/KeyValue.h"
#include "support/TestDb.h"

using namespace Qt::StringLiterals;

class OptionsTest : public DbTest
{
};

TEST_P(OptionsTest, ReadingANewKeyInsertsItsRow)
{
    db->ExecSql(u"delete from keyvalue"_s);
    TKeyValue2 kv(db);
    // Reading a key that has no row inserts one, so the reads that follow and the row count all
    // see a single row holding zero values.
    EXPECT_EQ(kv.GetStr(114), QString());
    EXPECT_EQ(Scalar(u"select count(*) from keyvalue where KeyId=114"_s).toInt(), 1);
    EXPECT_EQ(kv.GetInt(114), 0);
    EXPECT_FALSE(kv.GetBool(114));
    EXPECT_EQ(Scalar(u"select count(*) from keyvalue"_s).toInt(), 1);
}

TEST_P(OptionsTest, EverySetterOverwritesAllFourValues)
{
    TKeyValue2 kv(db);
    ASSERT_TRUE(kv.SetStr(0, u"文字"_s));
    // Each setter writes all four columns, so setting the bool afterwards clears the text just
    // stored.
    ASSERT_TRUE(kv.SetBool(0, false));
    EXPECT_EQ(Scalar(u"select Vint from keyvalue where KeyId=0"_s).toInt(), 0);
    EXPECT_EQ(Scalar(u"select Vfloat from keyvalue where KeyId=0"_s).toDouble(), 0.0);
    EXPECT_EQ(Scalar(u"select Vstr from keyvalue where KeyId=0"_s).toString(), QString());
    EXPECT_FALSE(kv.FeedbackPrompt());

    // SetInt(119, 3) also stores true in Vbool, and SetStr(114, ...) afterwards leaves that key's
    // int at 0.
    ASSERT_TRUE(kv.SetInt(119, 3));
    EXPECT_EQ(kv.GetInt(119), 3);
    EXPECT_TRUE(Scalar(u"select Vbool from keyvalue where KeyId=119"_s).toBool());
    ASSERT_TRUE(kv.SetStr(114, u"张三\r\n李四"_s));
    EXPECT_EQ(kv.GetInt(114), 0);

    // another instance (another workstation) sees the stored values
    TKeyValue2 other(db);
    EXPECT_EQ(other.GetStr(114), u"张三\r\n李四"_s);
    EXPECT_EQ(other.GetInt(119), 3);
    other.SetDailyTipPrompt(true);
    EXPECT_TRUE(other.DailyTipPrompt());
    // kv keeps its cached value until Refresh rereads the table.
    kv.Refresh();
    EXPECT_TRUE(kv.DailyTipPrompt());
}

TEST_P(OptionsTest, SaveAllWritesEachRowToTheKeyOfItsPosition)
{
    TOptions options(db);
    ASSERT_GE(options.RecordCount(), 69);
    const QString before = options.GetText(31);
    options.SetText(30, u"出厂编号二"_s);
    EXPECT_EQ(options.GetText(30), u"出厂编号二"_s);
    // SetText changes the cache only; the table keeps the old text until SaveAll runs.
    EXPECT_NE(Scalar(u"select List from options where [Key]=30"_s).toString(), u"出厂编号二"_s);
    options.SaveAll();
    EXPECT_EQ(Scalar(u"select List from options where [Key]=30"_s).toString(), u"出厂编号二"_s);
    EXPECT_EQ(Scalar(u"select List from options where [Key]=31"_s).toString(), before);
    // beyond the last row: nothing to read, nothing changed
    EXPECT_EQ(options.GetText(5000), QString());
    options.SetText(5000, u"x"_s);
    // A negative position reads empty too.
    EXPECT_EQ(options.GetText(-1), QString());
}

TEST_P(OptionsTest, SaveRowsWritesOnlyThePositionsNamed)
{
    TOptions options(db);
    options.SetText(26, u"出厂批号"_s);
    options.SetText(27, u"不写"_s);
    // another workstation changes a row this cache holds too
    db->ExecSql(u"update options set List=:List where [Key]=10"_s, { Param(u"List"_s, u"别处改的"_s) });
    // Positions 5000 and -1 are skipped. Row 27 is not named, so its seeded text stays. Row 10
    // keeps the other workstation's text, because only the named rows are written.
    options.SaveRows({ 26, 5000, -1 });
    EXPECT_EQ(Scalar(u"select List from options where [Key]=26"_s).toString(), u"出厂批号"_s);
    EXPECT_EQ(Scalar(u"select List from options where [Key]=27"_s).toString(), u"字符型3"_s);
    EXPECT_EQ(Scalar(u"select List from options where [Key]=10"_s).toString(), u"别处改的"_s);
}

ZQ_INSTANTIATE_ENGINES(OptionsTest);
