/*
 * Tests TSchema on each engine in TestEngines: splitting a script into statements, creating a
 * database's tables and rows, and upgrading an older database step by step to CurrentVersion. The
 * rows of schema_version drive an upgrade, one row per version taken. The helpers make a version-1
 * database by deleting the shipped templates, the later version rows and keyseq, and they list the
 * report rows under group/title keys. Made-up steps passed to Upgrade show the order of steps, the
 * single transaction and the undo on failure. A KeyRace shows that a second workstation upgrading
 * at the same moment adds nothing twice.
 */
#include "data/Schema.h"

#include "data/Errors.h"
#include "data/RecordSet.h"
#include "support/KeyRace.h"
#include "support/TestDb.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlRecord>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

TEST(Schema, StatementsSplitOutsideLiteralsAndComments)
{
    // Semicolons split only outside quotes and -- comments. The comment line is dropped, 'x;y'
    // keeps its semicolon, the doubled quote in 'it''s' does not end the literal, and the trailing
    // blank lines give no empty statement. Each statement comes back trimmed and without its
    // semicolon.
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
    // With false the database starts without tables, as IsEmpty confirms; the one-argument form
    // used by the other tests gives a database already at CurrentVersion.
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
    // Create refuses a database that already has tables: the table count and the user's changed
    // option stay as they were.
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
    // and the marks of the keys given out, which the key policy keeps
    EXPECT_EQ(names.size() + 1, db.Tables().size());
    EXPECT_TRUE(db.TableExists(u"keyseq"_s));
    TRecordSet set(&db);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(db.TableExists(name));
        // TableName maps a name in any case to its declared spelling, as company becomes Company
        // below.
        EXPECT_EQ(TSchema::TableName(name.toUpper()), name);
        // The false condition returns no rows, only the columns, so the field list is what the
        // database holds.
        set.OpenSql(u"select * from %1 where 1=0"_s.arg(db.Dialect().QuoteIdentifier(name)));
        QStringList fields;
        for (int f = 0; f < set.DataSet()->FieldCount(); ++f)
            fields << set.DataSet()->Field(f)->FieldName().toLower();
        QStringList declared = TSchema::Columns(name);
        for (QString &c : declared)
            c = c.toLower();
        // Compared in lower case, so that only the column order and the names count.
        EXPECT_EQ(fields, declared);
    }
    EXPECT_EQ(TSchema::TableName(u"company"_s), u"Company"_s);
    EXPECT_EQ(TSchema::Columns(u"OPTIONS"_s),
              (QStringList { u"Key"_s, u"List"_s, u"Label"_s, u"RowVer"_s, u"RowMan"_s, u"RowTime"_s }));
    // A statement appended to a name, a trailing space, brackets or an empty name all give an
    // empty result: only exact known names, in any case, are accepted.
    for (const QString &unknown : { u"equipments; drop table x"_s, u"equipments "_s, u"[equipments]"_s, QString() })
        EXPECT_TRUE(TSchema::TableName(unknown).isEmpty()) << unknown.toStdString();
    EXPECT_TRUE(TSchema::Columns(u"nosuchtable"_s).isEmpty());
}

namespace {

// Every print command's group with the titles of the templates a new database
// has for it.
struct GroupTemplates
{
    int group;
    QStringList titles;
};

// Groups 1 and 141 both ship a template titled 设备标签, so a title alone does not identify a
// template; reportRows keys by group and title.
const QList<GroupTemplates> &shippedGroups()
{
    static const QList<GroupTemplates> groups {
        { 1, { u"设备台账"_s, u"设备标签"_s } },
        { 100, { u"设备调拨清单"_s } },
        { 101, { u"设备维修清单"_s } },
        { 102, { u"设备维修单"_s } },
        { 105, { u"设备统计表"_s } },
        { 116, { u"设备事故清单"_s } },
        { 122, { u"事故统计表"_s } },
        { 132, { u"设备状况统计表"_s } },
        { 135, { u"设备事故报告"_s } },
        { 136, { u"设备租赁单"_s } },
        { 137, { u"设备租赁清单"_s } },
        { 141, { u"设备卡片"_s, u"设备标签"_s } },
        { 159, { u"设备调拨单"_s } },
        { 160, { u"设备状态变更单"_s } },
        { 161, { u"设备状态变更清单"_s } },
        { 162, { u"设备报废单"_s } },
        { 163, { u"设备报废清单"_s } },
    };
    return groups;
}

// The templates of a database as "group/title" with their text.
QMap<QString, QByteArray> reportRows(TDatabase &db)
{
    TRecordSet set(&db);
    // The Fr3File column is read as bytes, so it can be compared exactly with the shipped text.
    set.OpenSql(u"select GrpId, Title, Fr3File from report order by Id"_s);
    QMap<QString, QByteArray> rows;
    TDataSet *ds = set.DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const QString key = u"%1/%2"_s.arg(ds->Field(0)->AsInteger()).arg(ds->Field(1)->AsString());
        EXPECT_FALSE(rows.contains(key)) << "twice: " << key.toStdString();
        rows.insert(key, ds->Field(2)->Value().toByteArray());
    }
    return rows;
}

int scalar(TDatabase &db, const QString &sql)
{
    TRecordSet set(&db);
    set.OpenSql(sql);
    // The first column of the first row, as an integer.
    return set.DataSet()->Field(0)->AsInteger();
}

// A database as an older program left it: version 1, no templates but the
// users' own.
void makeVersionOne(TDatabase &db)
{
    // Leaves the version 1 row and an empty report table, which the refusal test below expects to
    // stay empty.
    db.ExecSql(u"delete from report"_s);
    db.ExecSql(u"delete from schema_version where Version>1"_s);
    // the marks of keys given out came later
    if (db.TableExists(u"keyseq"_s))
        db.ExecSql(u"drop table keyseq"_s);
}

bool hasColumn(TDatabase &db, const QString &table, const QString &column)
{
    // record lists the table's columns, and indexOf gives -1 for a name it does not hold.
    return db.Connection().record(table).indexOf(column) >= 0;
}

} // namespace

TEST_P(SchemaTest, ANewDatabaseHasTheTemplatesOfEveryGroup)
{
    ScriptedPrompter prompter;
    TestDatabase t(GetParam());
    TDatabase &db = t.Db();
    EXPECT_EQ(TSchema::Version(db), TSchema::CurrentVersion);

    const QMap<QString, QByteArray> rows = reportRows(db);
    qsizetype expected = 0;
    for (const GroupTemplates &g : shippedGroups()) {
        for (const QString &title : g.titles) {
            const QString key = u"%1/%2"_s.arg(g.group).arg(title);
            SCOPED_TRACE(key.toStdString());
            ASSERT_TRUE(rows.contains(key));
            const QString text = QString::fromUtf8(rows.value(key));
            EXPECT_TRUE(text.contains(u"{{u_Company}}"_s));
            EXPECT_TRUE(text.contains(u"<meta name=\"page-size\" content=\"A4\">"_s));
            ++expected;
        }
    }
    // Equal to the count of listed titles, so a new database holds no template beyond those
    // listed.
    EXPECT_EQ(rows.size(), expected);
    // the rows hold the shipped text as it is, under the keys 1 to n
    const QList<TSchema::TShippedReport> shipped = TSchema::ShippedReports();
    EXPECT_EQ(shipped.size(), expected);
    for (const TSchema::TShippedReport &r : shipped)
        EXPECT_EQ(rows.value(u"%1/%2"_s.arg(r.Group).arg(r.Title)), r.Text) << r.Title.toStdString();
    // Together with the count above, keys 1 to expected leave no gap.
    EXPECT_EQ(scalar(db, u"select min(Id) from report"_s), 1);
    EXPECT_EQ(scalar(db, u"select max(Id) from report"_s), expected);
}

TEST_P(SchemaTest, UpgradeAddsTheTemplatesOnceAndLeavesTheUsersOwn)
{
    ScriptedPrompter prompter;
    TestDatabase t(GetParam());
    TDatabase &db = t.Db();
    makeVersionOne(db);
    // a template of the user's under a shipped title, and one of another title
    db.ExecSql(u"insert into report (Id, GrpId, Title, Fr3File) values (7, 1, '设备台账', :Text)"_s, {},
               { BlobParam(u"Text"_s, QByteArray("mine")) });
    db.ExecSql(u"insert into report (Id, GrpId, Title) values (9, 141, '我的卡片')"_s);
    ASSERT_EQ(TSchema::Version(db), 1);

    EXPECT_TRUE(TSchema::Upgrade(db));
    EXPECT_EQ(TSchema::Version(db), TSchema::CurrentVersion);
    const QMap<QString, QByteArray> rows = reportRows(db);
    // One more than shipped: the user's row under the shipped title replaced the shipped one
    // rather than being added to it, and 我的卡片 is the extra row.
    EXPECT_EQ(rows.size(), TSchema::ShippedReports().size() + 1);
    EXPECT_EQ(rows.value(u"1/设备台账"_s), QByteArray("mine"));
    EXPECT_TRUE(rows.contains(u"141/我的卡片"_s));
    EXPECT_TRUE(rows.contains(u"141/设备卡片"_s));
    // new keys follow the largest one
    EXPECT_EQ(scalar(db, u"select min(Id) from report where Id<>7 and Id<>9"_s), 10);

    // a second run finds nothing to do
    EXPECT_FALSE(TSchema::Upgrade(db));
    EXPECT_EQ(reportRows(db), rows);
    // One version row for each version from 1 to CurrentVersion, none doubled by the second run.
    EXPECT_EQ(scalar(db, u"select count(*) from schema_version"_s), TSchema::CurrentVersion);
}

TEST_P(SchemaTest, UpgradeRefusesADatabaseItCannotKnowAndChangesNothing)
{
    ScriptedPrompter prompter;
    TestDatabase t(GetParam());
    TDatabase &db = t.Db();
    const struct
    {
        const char *what;
        QString change;
        QString message;
    } cases[] = {
        { "newer", u"insert into schema_version (Version) values (%1)"_s.arg(TSchema::CurrentVersion + 1),
          u"比本程序 (版本 %1) 新"_s.arg(TSchema::CurrentVersion) },
        { "no version", u"delete from schema_version"_s, u"没有版本记录"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again from version one and then makes its change to schema_version.
        makeVersionOne(db);
        db.ExecSql(c.change);
        const int versions = scalar(db, u"select count(*) from schema_version"_s);
        try {
            TSchema::Upgrade(db);
            ADD_FAILURE() << "no error";
        } catch (const EZqError &e) {
            EXPECT_TRUE(e.Message().contains(c.message)) << e.Message().toStdString();
        }
        // Report rows stay at zero, so the refused upgrade added no template.
        EXPECT_EQ(scalar(db, u"select count(*) from report"_s), 0);
        EXPECT_EQ(scalar(db, u"select count(*) from schema_version"_s), versions);
        // The no-version case deleted every version row; putting version 1 back restores the state
        // the next case expects.
        db.ExecSql(u"delete from schema_version"_s);
        db.ExecSql(u"insert into schema_version (Version) values (1)"_s);
    }
}

TEST_P(SchemaTest, TwoWorkstationsUpgradingAtOnceAddTheTemplatesOnce)
{
    ScriptedPrompter prompter;
    TestDatabase t(GetParam());
    TDatabase &db = t.Db();
    makeVersionOne(db);
    // the other workstation starts its upgrade while this one is adding the
    // templates (it has read the largest key) and has not committed yet
    bool theirs = true;
    // The other workstation runs the whole Upgrade on its own connection and records whether it
    // did anything.
    KeyRace race(
        db, t.ConnectionString(), u"report"_s, [&theirs](TDatabase &other) { theirs = TSchema::Upgrade(other); },
        500ms);
    const bool mine = TSchema::Upgrade(db);
    const QString theirError = race.Finish();
    EXPECT_TRUE(race.Started());
    // Neither workstation finished first, and only this one upgraded; the other then found the
    // database current and returned false.
    EXPECT_FALSE(race.OtherFirst());
    EXPECT_TRUE(theirError.isEmpty()) << theirError.toStdString();
    EXPECT_TRUE(mine);
    EXPECT_FALSE(theirs);
    EXPECT_EQ(reportRows(db).size(), TSchema::ShippedReports().size());
    EXPECT_EQ(scalar(db, u"select count(*) from schema_version"_s), TSchema::CurrentVersion);
}

TEST_P(SchemaTest, StepThreeGivesFieldsTheirEditorColumnsOnce)
{
    ScriptedPrompter prompter;
    TestDatabase t(GetParam());
    TDatabase &db = t.Db();
    const QStringList columns { u"Decimals"_s, u"PickOnly"_s };
    // a new database has the columns from its script, and the step recorded
    for (const QString &c : columns)
        EXPECT_TRUE(hasColumn(db, u"fields"_s, c)) << c.toStdString();
    // A new database records step 3 as taken even though its script made the columns.
    EXPECT_EQ(scalar(db, u"select count(*) from schema_version where Version=3"_s), 1);

    // a database as a program of version 2 left it, with a user field
    db.ExecSql(u"delete from schema_version where Version>2"_s);
    for (const QString &c : columns)
        db.ExecSql(u"alter table fields drop column %1"_s.arg(c));
    db.ExecSql(u"insert into fields (Id, TabId, FldName, FldType, FldLabel, FldIndex, IsSystem, IsPhysic, "
               u"IsVisible) values (4, 1, 'fld4', 0, '功率', 4, :No, :Yes, :Yes)"_s,
               { Param(u"No"_s, false), Param(u"Yes"_s, true) });
    ASSERT_EQ(TSchema::Version(db), 2);
    ASSERT_FALSE(hasColumn(db, u"fields"_s, u"Decimals"_s));
    // Kept to show that step 2, which adds templates, does not run again.
    const int reports = scalar(db, u"select count(*) from report"_s);

    EXPECT_TRUE(TSchema::Upgrade(db));
    EXPECT_EQ(TSchema::Version(db), TSchema::CurrentVersion);
    for (const QString &c : columns)
        EXPECT_TRUE(hasColumn(db, u"fields"_s, c)) << c.toStdString();
    // the field is still there, and the new columns take values
    db.ExecSql(u"update fields set Decimals=2, PickOnly=:Yes where Id=4"_s, { Param(u"Yes"_s, true) });
    EXPECT_EQ(scalar(db, u"select Decimals from fields where FldName='fld4'"_s), 2);
    // step 2 did not run again
    EXPECT_EQ(scalar(db, u"select count(*) from report"_s), reports);
    EXPECT_EQ(scalar(db, u"select count(*) from schema_version"_s), TSchema::CurrentVersion);

    // Nothing is left to take, so Upgrade returns false and adds no version row.
    EXPECT_FALSE(TSchema::Upgrade(db));
    EXPECT_EQ(scalar(db, u"select count(*) from schema_version"_s), TSchema::CurrentVersion);
}

namespace {

// Steps of a made-up program of version 4 over a database stamped version 1:
// each leaves its number in a table of its own, the first one creating it;
// the step numbered failAt runs a statement that fails.
QList<TSchema::TStep> madeUpSteps(int failAt = 0)
{
    QList<TSchema::TStep> steps;
    for (int v = 2; v <= 4; ++v) {
        // v and failAt are captured by value, so each step keeps its own number after the loop
        // moves on.
        steps << TSchema::TStep { v, [v, failAt](TDatabase &db) {
                                     if (v == 2)
                                         db.ExecSql(u"create table upgrade_log (Step integer)"_s);
                                     db.ExecSql(u"insert into upgrade_log (Step) values (:Step)"_s,
                                                { Param(u"Step"_s, v) });
                                     // The failing statement comes after the step's insert, so the
                                     // undo must remove that insert and, when step 2 fails, the
                                     // table it created.
                                     if (v == failAt)
                                         db.ExecSql(u"insert into no_such_table (Id) values (1)"_s);
                                 } };
    }
    return steps;
}

QList<int> versionRows(TDatabase &db)
{
    TRecordSet set(&db);
    set.OpenSql(u"select Version from schema_version order by Version"_s);
    QList<int> versions;
    // Ordered by version, so a list such as {1, 2, 3, 4} compares directly.
    for (set.DataSet()->First(); !set.DataSet()->Eof(); set.DataSet()->Next())
        versions << set.DataSet()->Field(0)->AsInteger();
    return versions;
}

} // namespace

// Boxes of styles and categories made before the extension kept its system
// fields in every box lack them; step five defines what is missing and places
// it in every such box once, leaving a box that has them as it is.
TEST_P(SchemaTest, StepFivePlacesTheExtensionsSystemFieldsInEveryBox)
{
    ScriptedPrompter prompter;
    TestDatabase t(GetParam());
    TDatabase &db = t.Db();
    // a style's box with one user field only, a category's box with the
    // system fields already, and an old database without the BoxId definition
    db.ExecSql(u"delete from schema_version where Version>4"_s);
    db.ExecSql(u"delete from fields where TabId=1 and FldName='BoxId'"_s);
    db.ExecSql(u"insert into fields (Id, TabId, FldName, FldType, FldLabel, FldIndex, IsSystem, IsPhysic, "
               u"IsVisible) values (7, 1, 'fld7', 0, '功率', 4, :No, :Yes, :Yes)"_s,
               { Param(u"No"_s, false), Param(u"Yes"_s, true) });
    // Box 101 belongs to a style and box 102 to a category; box 103 belongs to neither.
    for (int box : { 101, 102, 103 })
        db.ExecSql(u"insert into editbox (Id) values (:Id)"_s, { Param(u"Id"_s, box) });
    db.ExecSql(u"insert into equistyles (Id, Name, BoxId) values (1, '旧样式', 101)"_s);
    db.ExecSql(u"insert into equicatas (Id, Code, Name, SlfId, PrtId, BoxId) values (1, '01', '机床', 1, 0, 102)"_s);
    // Box 101 holds only user field 7, placed at 40/90; box 102 holds fields 1 and 2, listed below
    // as StyleId and StyleName, so only the BoxId whose definition was deleted above is new to it.
    db.ExecSql(u"insert into boxfields (Id, BoxId, FldId, PosTop, PosLeft, LabelTop, LabelLeft) values "
               u"(1, 101, 7, 40, 90, 40, 10), (2, 102, 1, 10, 10, 10, 10), (3, 102, 2, 10, 10, 10, 10)"_s);
    ASSERT_EQ(TSchema::Version(db), 4);

    EXPECT_TRUE(TSchema::Upgrade(db));
    EXPECT_EQ(TSchema::Version(db), TSchema::CurrentVersion);
    const auto placed = [&db](int box) {
        TRecordSet set(&db);
        set.OpenSql(u"select f.FldName from boxfields b join fields f on f.Id=b.FldId where b.BoxId=:Box "
                    u"order by f.FldName"_s,
                    { Param(u"Box"_s, box) });
        QStringList names;
        for (int i = 0; i < set.RecordCount(); ++i)
            names << set.DataSet()->CellValue(i, 0).toString();
        return names;
    };
    EXPECT_EQ(placed(101), (QStringList { u"BoxId"_s, u"StyleId"_s, u"StyleName"_s, u"fld7"_s }));
    EXPECT_EQ(placed(102), (QStringList { u"BoxId"_s, u"StyleId"_s, u"StyleName"_s }));
    EXPECT_TRUE(placed(103).isEmpty()) << "a box of no style or category";
    // BoxId is defined again once, as a system field that is not physical.
    EXPECT_EQ(scalar(db,
                     u"select count(*) from fields where TabId=1 and IsSystem=true and FldName='BoxId' "
                     u"and IsPhysic=false"_s),
              1);
    // The user field keeps the position it had.
    EXPECT_EQ(scalar(db, u"select count(*) from boxfields b where b.FldId=7 and b.PosTop=40"_s), 1);

    // a second run finds nothing to do
    db.ExecSql(u"delete from schema_version where Version=5"_s);
    const int rows = scalar(db, u"select count(*) from boxfields"_s);
    EXPECT_TRUE(TSchema::Upgrade(db));
    EXPECT_EQ(scalar(db, u"select count(*) from boxfields"_s), rows);
    EXPECT_EQ(scalar(db, u"select count(*) from fields where TabId=1 and IsSystem=true"_s), 3);
}

TEST(Schema, TheProgramsStepsEndAtTheCurrentVersion)
{
    const QList<TSchema::TStep> steps = TSchema::Steps();
    ASSERT_FALSE(steps.isEmpty());
    // Version 1 is the created base, so the first step must be 2 and each following one one
    // higher, with the last equal to CurrentVersion.
    int previous = 1;
    for (const TSchema::TStep &step : steps) {
        EXPECT_EQ(step.Version, previous + 1);
        EXPECT_TRUE(step.Run);
        previous = step.Version;
    }
    EXPECT_EQ(steps.back().Version, TSchema::CurrentVersion);
}

TEST_P(SchemaTest, StepsRunInOrderInOneTransactionAndAFailureUndoesThemAll)
{
    ScriptedPrompter prompter;
    TestDatabase t(GetParam());
    TDatabase &db = t.Db();
    makeVersionOne(db);
    // Counted so the later check shows the steps touch nothing outside their own table.
    const int operators = scalar(db, u"select count(*) from operator"_s);

    // the last step fails, or the first: the table the first one made, the
    // rows the steps wrote and every version row they recorded are gone again
    for (int failAt : { 4, 2 }) {
        SCOPED_TRACE(failAt);
        // The insert into a table that does not exist throws the EDatabaseError.
        EXPECT_THROW(TSchema::Upgrade(db, madeUpSteps(failAt)), EDatabaseError);
        EXPECT_FALSE(db.TableExists(u"upgrade_log"_s));
        EXPECT_EQ(versionRows(db), QList<int> { 1 });
        EXPECT_FALSE(db.InTransaction());
    }

    EXPECT_TRUE(TSchema::Upgrade(db, madeUpSteps()));
    EXPECT_EQ(versionRows(db), (QList<int> { 1, 2, 3, 4 }));
    TRecordSet log(&db);
    log.OpenSql(u"select Step from upgrade_log"_s);
    QList<int> order;
    for (log.DataSet()->First(); !log.DataSet()->Eof(); log.DataSet()->Next())
        order << log.DataSet()->Field(0)->AsInteger();
    EXPECT_EQ(order, (QList<int> { 2, 3, 4 }));
    EXPECT_EQ(scalar(db, u"select count(*) from operator"_s), operators);

    // taken once: a second run finds the database current
    EXPECT_FALSE(TSchema::Upgrade(db, madeUpSteps()));
    EXPECT_EQ(scalar(db, u"select count(*) from upgrade_log"_s), 3);

    // a database that took only some of the steps takes the rest
    db.ExecSql(u"delete from schema_version where Version=4"_s);
    db.ExecSql(u"delete from upgrade_log"_s);
    QList<TSchema::TStep> rest = madeUpSteps();
    // Version rows 1 to 3 remain, so only step 4 may run; step 2 is replaced to fail the test if
    // it runs.
    rest[0].Run = [](TDatabase &) { ADD_FAILURE() << "step 2 ran again"; };
    EXPECT_TRUE(TSchema::Upgrade(db, rest));
    EXPECT_EQ(scalar(db, u"select Step from upgrade_log"_s), 4);
    EXPECT_EQ(versionRows(db), (QList<int> { 1, 2, 3, 4 }));
}

TEST_P(SchemaTest, ANewerDatabaseIsRefusedBeforeAnyStepRuns)
{
    ScriptedPrompter prompter;
    TestDatabase t(GetParam());
    TDatabase &db = t.Db();
    makeVersionOne(db);
    // Version 5 is above the made-up steps, which end at 4.
    db.ExecSql(u"insert into schema_version (Version) values (5)"_s);
    QList<TSchema::TStep> steps = madeUpSteps();
    for (TSchema::TStep &step : steps)
        step.Run = [](TDatabase &) { ADD_FAILURE() << "a step ran"; };
    try {
        TSchema::Upgrade(db, steps);
        ADD_FAILURE() << "no error";
    } catch (const EZqError &e) {
        EXPECT_EQ(e.Message(), u"数据库的版本 (5) 比本程序 (版本 4) 新,请使用新版本的程序打开它。"_s);
    }
    // The refusal added and removed no version rows.
    EXPECT_EQ(versionRows(db), (QList<int> { 1, 5 }));
    // VersionProblem takes the database's version and then the program's: 0 means no version
    // record, a higher database version is refused, and the same version or an older one gives an
    // empty text.
    EXPECT_EQ(TSchema::VersionProblem(5, 4), u"数据库的版本 (5) 比本程序 (版本 4) 新,请使用新版本的程序打开它。"_s);
    EXPECT_EQ(TSchema::VersionProblem(0, 4), u"数据库中没有版本记录,无法升级。"_s);
    EXPECT_TRUE(TSchema::VersionProblem(1, 4).isEmpty());
    EXPECT_TRUE(TSchema::VersionProblem(4, 4).isEmpty());
}

// Every test above runs once per engine from TestEngines, and EngineName names each instance.
INSTANTIATE_TEST_SUITE_P(Engines, SchemaTest, testing::ValuesIn(TestEngines()), EngineName);
