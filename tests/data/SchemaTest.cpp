#include "data/Schema.h"

#include "data/Errors.h"
#include "data/RecordSet.h"
#include "support/TestDb.h"

using namespace Qt::StringLiterals;

TEST(Schema, StatementsSplitOutsideLiteralsAndComments)
{
    const QStringList s = TSchema::Statements(
        u"-- a comment; with a semicolon\ncreate table a (x integer);\ninsert into a values ('x;y'); "
        u"insert into a values ('it''s');\n\n"_s);
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[0], u"create table a (x integer)"_s);
    EXPECT_EQ(s[1], u"insert into a values ('x;y')"_s);
    EXPECT_EQ(s[2], u"insert into a values ('it''s')"_s);
}

class SchemaTest : public testing::TestWithParam<Engine>
{
};

TEST_P(SchemaTest, CreatesEveryTableOnceAndRefusesATakenDatabase)
{
    ScriptedPrompter prompter;
    TestDatabase t(GetParam(), false);
    TDatabase &db = t.Db();
    ASSERT_TRUE(TSchema::IsEmpty(db));
    TSchema::Create(db);
    EXPECT_EQ(TSchema::Version(db), TSchema::CurrentVersion);
    const QStringList tables = db.Tables();
    for (const char16_t *name : { u"equipments", u"department", u"equicatas", u"options", u"keyvalue", u"operator",
                                  u"moves", u"repairs", u"syscols", u"equipmentsx", u"company" })
        EXPECT_TRUE(db.TableExists(QString::fromUtf16(name))) << QString::fromUtf16(name).toStdString();

    TRecordSet set(&db);
    set.OpenSql(u"select count(*) from options"_s);
    EXPECT_GE(set.DataSet()->Field(0)->AsInteger(), 69);
    set.OpenSql(u"select LoginId from operator"_s);
    EXPECT_EQ(set.DataSet()->Field(0)->AsString(), u"sa"_s);

    // a second creation changes nothing
    db.ExecSql(u"update options set List='mine' where [Key]=30"_s);
    EXPECT_THROW(TSchema::Create(db), EZqError);
    EXPECT_EQ(db.Tables().size(), tables.size());
    set.OpenSql(u"select List from options where [Key]=30"_s);
    EXPECT_EQ(set.DataSet()->Field(0)->AsString(), u"mine"_s);
}

TEST_P(SchemaTest, KnowsItsTablesAndColumnsAsTheDatabaseHoldsThem)
{
    ScriptedPrompter prompter;
    TestDatabase t(GetParam());
    TDatabase &db = t.Db();
    const QStringList names = TSchema::TableNames();
    EXPECT_EQ(names.size(), db.Tables().size());
    TRecordSet set(&db);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(db.TableExists(name));
        EXPECT_EQ(TSchema::TableName(name.toUpper()), name);
        set.OpenSql(u"select * from %1 where 1=0"_s.arg(db.Dialect().QuoteIdentifier(name)));
        QStringList fields;
        for (int f = 0; f < set.DataSet()->FieldCount(); ++f)
            fields << set.DataSet()->Field(f)->FieldName().toLower();
        QStringList declared = TSchema::Columns(name);
        for (QString &c : declared)
            c = c.toLower();
        EXPECT_EQ(fields, declared);
    }
    EXPECT_EQ(TSchema::TableName(u"company"_s), u"Company"_s);
    EXPECT_EQ(TSchema::Columns(u"OPTIONS"_s), (QStringList { u"Key"_s, u"List"_s, u"Label"_s }));
    for (const QString &unknown : { u"equipments; drop table x"_s, u"equipments "_s, u"[equipments]"_s, QString() })
        EXPECT_TRUE(TSchema::TableName(unknown).isEmpty()) << unknown.toStdString();
    EXPECT_TRUE(TSchema::Columns(u"nosuchtable"_s).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, SchemaTest, testing::ValuesIn(TestEngines()), EngineName);
