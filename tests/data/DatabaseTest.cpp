/*
 * Tests a database layer through TDatabase, the query and record sets, and the transaction guard.
 * The fixture runs once per engine given to ZQ_INSTANTIATE_ENGINES and creates an empty probe
 * table before each case. Values go in through named parameters and come back through a query set
 * or Scalar. The prompter collects each message that would be shown to the user, so tests can
 * check that a failure produces exactly one. Tests without the fixture cover SQLite's reading of
 * integer columns, connection string parsing and connection failures, each with its own prompter.
 */
#include "data/Errors.h"
#include "data/RecordSet.h"
#include "support/TestDb.h"

#include <QBuffer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

class DatabaseTest : public DbTest
{
protected:
    // The table is written once in generic types. For PostgreSQL, double becomes double precision,
    // datetime becomes timestamp(0) and blob becomes bytea.
    void SetUp() override
    {
        DbTest::SetUp();
        db->ExecCommand(u"create table probe (Id integer not null primary key, Name varchar(50), Note text, "
                        u"Amount double, Flag boolean, Stamp datetime, Data blob)"_s
                            .replace(u"double"_s, IsPg() ? u"double precision"_s : u"double"_s)
                            .replace(u"datetime"_s, IsPg() ? u"timestamp(0)"_s : u"datetime"_s)
                            .replace(u"blob"_s, IsPg() ? u"bytea"_s : u"blob"_s));
    }
};

// The name holds both kinds of quote, which binding passes through as data. The Note parameter
// binds a null, and the blob holds every byte value from 0 to 255. FieldByName is found in any
// letter case ("name"), and the null Note reads as empty text and as 0.
TEST_P(DatabaseTest, BindsChineseTextNullsDatesAndBlobsByName)
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    const QDateTime stamp(QDate(2024, 5, 1), QTime(13, 45, 7));
    const int rows = db->ExecSql(
        u"insert into probe (Id, Name, Note, Amount, Flag, Stamp, Data) values (:Id, :Name, :Note, :Amount, :Flag, "
        u":Stamp, :Data)"_s,
        { Param(u"Id"_s, 1), Param(u"Name"_s, u"数控车床 'CK6150' \"精密\""_s), Param(u"Note"_s, QVariant()),
          Param(u"Amount"_s, 1234567.89), Param(u"Flag"_s, true), Param(u"Stamp"_s, stamp) },
        { BlobParam(u"Data"_s, bytes) });
    EXPECT_EQ(rows, 1);

    TQuerySet set(db);
    ASSERT_EQ(
        set.OpenSql(u"select * from probe where Name=:Name"_s, { Param(u"Name"_s, u"数控车床 'CK6150' \"精密\""_s) }),
        1);
    TDataSet *ds = set.DataSet();
    EXPECT_EQ(ds->FieldByName(u"name"_s)->AsString(), u"数控车床 'CK6150' \"精密\""_s);
    EXPECT_TRUE(ds->FieldByName(u"Note"_s)->IsNull());
    EXPECT_EQ(ds->FieldByName(u"Note"_s)->AsString(), QString());
    EXPECT_EQ(ds->FieldByName(u"Note"_s)->AsInteger(), 0);
    EXPECT_DOUBLE_EQ(ds->FieldByName(u"Amount"_s)->AsFloat(), 1234567.89);
    EXPECT_TRUE(ds->FieldByName(u"Flag"_s)->AsBoolean());
    EXPECT_EQ(ds->FieldByName(u"Stamp"_s)->AsDateTime(), stamp);
    EXPECT_EQ(ds->FieldByName(u"Data"_s)->AsBytes(), bytes);
}

// The blob is read from the start of the device even though it is positioned at 10, includes the
// NUL byte near the end, and leaves the device back at 10.
TEST_P(DatabaseTest, BlobParamReadsTheWholeStream)
{
    QByteArray payload = QByteArray(100000, 'x') + QByteArray("\0end", 4);
    QBuffer buffer(&payload);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(10); // the position of the caller's stream does not matter
    db->ExecSql(u"insert into probe (Id, Data) values (1, :Data)"_s, {}, { BlobParam(u"Data"_s, &buffer) });
    EXPECT_EQ(Scalar(u"select Data from probe"_s).toByteArray(), payload);
    EXPECT_EQ(buffer.pos(), 10);
}

// The counts are the rows the condition matched: 2 of 3 for Id >= 2, 0 for a missing Id, and 3 for
// the delete.
TEST_P(DatabaseTest, RowsAffectedCountsMatchesOnly)
{
    for (int i = 1; i <= 3; ++i)
        db->ExecSql(u"insert into probe (Id, Name) values (:Id, :Name)"_s,
                    { Param(u"Id"_s, i), Param(u"Name"_s, u"甲"_s) });
    EXPECT_EQ(
        db->ExecSql(u"update probe set Name=:Name where Id>=:Id"_s, { Param(u"Name"_s, u"乙"_s), Param(u"Id"_s, 2) }),
        2);
    EXPECT_EQ(
        db->ExecSql(u"update probe set Name=:Name where Id=:Id"_s, { Param(u"Name"_s, u"丙"_s), Param(u"Id"_s, 99) }),
        0);
    EXPECT_EQ(db->ExecSql(u"delete from probe"_s), 3);
}

// One parameter fills both :Id placeholders, and :Name inside quotes stays literal text.
TEST_P(DatabaseTest, ARepeatedParameterAndAParameterInsideALiteral)
{
    db->ExecSql(u"insert into probe (Id, Name, Note) values (:Id, :Name, ':Name stays text')"_s,
                { Param(u"Id"_s, 7), Param(u"Name"_s, u"x"_s) });
    EXPECT_EQ(Scalar(u"select Note from probe where Id=:Id or Id=:Id"_s, { Param(u"Id"_s, 7) }).toString(),
              u":Name stays text"_s);
}

// The message holds the engine's text followed by a CRLF and the statement, so it is longer than
// the statement plus 2.
TEST_P(DatabaseTest, StatementErrorsCarryTheEngineMessageAndTheStatement)
{
    const QString bad = u"update probe set Nosuch=1 where Id=:Id"_s;
    try {
        db->ExecSql(bad, { Param(u"Id"_s, 1) });
        FAIL() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().endsWith(u"\r\n"_s + bad)) << e.what();
        EXPECT_GT(e.Message().size(), bad.size() + 2);
    }
    // a value that no placeholder uses, and a placeholder without a value
    EXPECT_THROW(db->ExecSql(u"delete from probe where Id=:Id"_s, { Param(u"Id"_s, 1), Param(u"Other"_s, 2) }),
                 EDatabaseError);
    EXPECT_THROW(db->ExecSql(u"delete from probe where Id=:Id"_s), EDatabaseError);
}

// A failed open shows one message: a fixed heading with the statement, then the error heading,
// ending in a tab. The set stays inactive, so navigating it throws.
TEST_P(DatabaseTest, OpenSqlWithAMisspeltColumnShowsTheStatementOnceThenFails)
{
    TQuerySet set(db);
    const QString sql = u"select Idd from probe"_s;
    EXPECT_THROW(set.OpenSql(sql), EDatabaseError);
    ASSERT_EQ(prompter->Entries().size(), 1);
    const QString text = prompter->Entries().front().text;
    EXPECT_TRUE(text.startsWith(u"\r\nSQL语句错误,原文如下:\r\n"_s + sql + u"\r\n\r\n错误提示:\r\n"_s))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(u"\t"_s));
    EXPECT_FALSE(set.Active());
    EXPECT_THROW(set.DataSet()->First(), EZqError);
}

// Every declared field must appear in the result; one that is missing fails the open with a single
// message.
TEST_P(DatabaseTest, ADeclaredFieldMissingFromTheResultFailsTheOpen)
{
    TQuerySet set(db);
    set.DeclareField(TFieldType::Integer, u"Id"_s, -1, false);
    set.DeclareField(TFieldType::WideString, u"Missing"_s, 50, true, u"缺"_s);
    EXPECT_THROW(set.OpenSql(u"select Id from probe"_s), EDatabaseError);
    EXPECT_EQ(prompter->Entries().size(), 1);
}

// An inner guard that is destroyed without Commit undoes only its own level. Ids 1 and 3 remain,
// so the count is 2 and the sum is 4.
TEST_P(DatabaseTest, NestedTransactionGuardsRollBackTheirOwnLevelOnly)
{
    {
        TTransaction outer(db);
        db->ExecSql(u"insert into probe (Id) values (1)"_s);
        {
            TTransaction inner(db);
            EXPECT_EQ(db->TransLevel(), 2);
            db->ExecSql(u"insert into probe (Id) values (2)"_s);
            // inner leaves without Commit: its insert is undone
        }
        EXPECT_EQ(db->TransLevel(), 1);
        {
            TTransaction inner(db);
            db->ExecSql(u"insert into probe (Id) values (3)"_s);
            inner.Commit();
        }
        outer.Commit();
    }
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(Scalar(u"select count(*) from probe"_s).toInt(), 2);
    EXPECT_EQ(Scalar(u"select sum(Id) from probe"_s).toInt(), 4);
}

// The duplicate key throws inside save. The guard's destructor rolls back during unwinding, so no
// transaction stays open and the first insert is gone too.
TEST_P(DatabaseTest, AnErrorInsideATransactionLeavesNothingBehind)
{
    auto save = [this] {
        TTransaction t(db);
        db->ExecSql(u"insert into probe (Id) values (1)"_s);
        db->ExecSql(u"insert into probe (Id) values (1)"_s); // duplicate key
        t.Commit();
    };
    EXPECT_THROW(save(), EDatabaseError);
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(Scalar(u"select count(*) from probe"_s).toInt(), 0);
    // the connection is usable afterwards
    EXPECT_EQ(db->ExecSql(u"insert into probe (Id) values (1)"_s), 1);
}

// BeginTrans returns the new level. CommitTrans at level 2 only closes the inner level, so the
// outer RollbackTrans still undoes the insert.
TEST_P(DatabaseTest, BeginTransAnswersTheNestingLevel)
{
    EXPECT_EQ(db->BeginTrans(), 1);
    EXPECT_EQ(db->BeginTrans(), 2);
    db->ExecSql(u"insert into probe (Id) values (5)"_s);
    db->CommitTrans();
    db->RollbackTrans();
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(Scalar(u"select count(*) from probe"_s).toInt(), 0);
}

// Edits, appends and deletes change only the set's local rows; the table keeps its single row with
// the original name.
TEST_P(DatabaseTest, LocalEditsNeverReachTheDatabase)
{
    db->ExecSql(u"insert into probe (Id, Name) values (1, '原名')"_s);
    TQuerySet set(db);
    set.DeclareField(TFieldType::Integer, u"Id"_s, -1, false);
    set.DeclareField(TFieldType::WideString, u"Name"_s, 50, true, u"名称"_s);
    set.OpenSql(u"select Id, Name from probe"_s);
    TDataSet *ds = set.DataSet();
    ds->Edit();
    ds->FieldByName(u"Name"_s)->SetAsString(u"新名"_s);
    ds->Post();
    ds->Append();
    ds->FieldByName(u"Id"_s)->SetAsInteger(2);
    ds->Post();
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(Scalar(u"select Name from probe where Id=1"_s).toString(), u"原名"_s);
    EXPECT_EQ(Scalar(u"select count(*) from probe"_s).toInt(), 1);
    set.DataSet()->First();
    set.DataSet()->Delete();
    EXPECT_EQ(Scalar(u"select count(*) from probe"_s).toInt(), 1);
}

// RefreshAt reopens the query and returns to the key field's previous value. The insert of Id 0
// moves Id 4 to a later row, yet the cursor finds it again. Once Id 4 is deleted, the cursor goes
// to the first row.
TEST_P(DatabaseTest, RefreshAtReturnsToTheSameKey)
{
    for (int i = 1; i <= 5; ++i)
        db->ExecSql(u"insert into probe (Id, Name) values (:Id, :Name)"_s,
                    { Param(u"Id"_s, i), Param(u"Name"_s, QString::number(i)) });
    TQuerySet set(db);
    TField *id = set.DeclareField(TFieldType::Integer, u"Id"_s, -1, false);
    set.DeclareField(TFieldType::WideString, u"Name"_s, 50, true);
    set.OpenSql(u"select Id, Name from probe order by Id"_s);
    EXPECT_EQ(id->DisplayWidth(), 75);
    set.DataSet()->Locate(u"Id"_s, 4);
    db->ExecSql(u"insert into probe (Id, Name) values (0, 'zero')"_s);
    set.RefreshAt(id);
    EXPECT_EQ(set.RecordCount(), 6);
    EXPECT_EQ(id->AsInteger(), 4);
    db->ExecSql(u"delete from probe where Id=4"_s);
    set.RefreshAt(id);
    EXPECT_EQ(set.DataSet()->RecNo(), 1);
}

TEST_P(DatabaseTest, JoinValuesAndTheSharedScalarSet)
{
    // Without a field, JoinValues returns empty text.
    EXPECT_EQ(TRecordSet(db).JoinValues(nullptr, u","_s), QString());
    for (int i = 1; i <= 3; ++i)
        db->ExecSql(u"insert into probe (Id, Name) values (:Id, :Name)"_s,
                    { Param(u"Id"_s, i), Param(u"Name"_s, u"名%1"_s.arg(i)) });
    TRecordSet set(db);
    set.OpenSql(u"select Name from probe order by Id"_s);
    // Every row's value is joined with the separator, leaving the cursor at Eof.
    EXPECT_EQ(set.JoinValues(set.DataSet()->Field(0), u"、"_s), u"名1、名2、名3"_s);
    EXPECT_TRUE(set.DataSet()->Eof());

    // GRecordSet is one shared set reopened for each query, and its field count follows the latest
    // statement.
    GRecordSet->OpenSql(u"select max(Id) from probe"_s);
    EXPECT_EQ(GRecordSet->DataSet()->Field(0)->AsInteger(), 3);
    GRecordSet->OpenSql(u"select min(Id), count(*) from probe where Id>:Id"_s, { Param(u"Id"_s, 1) });
    EXPECT_EQ(GRecordSet->DataSet()->FieldCount(), 2);
    EXPECT_EQ(GRecordSet->DataSet()->Field(1)->AsInteger(), 2);
    // With Ids 1 to 3 the next id is 4; on the empty table it is 1.
    EXPECT_EQ(db->NextId(u"probe"_s), 4);
    db->ExecSql(u"delete from probe"_s);
    EXPECT_EQ(db->NextId(u"probe"_s), 1);
}

TEST_P(DatabaseTest, ServerNowIsTheEnginesClockAndDateLiteralDropsTheTime)
{
    const QDateTime now = db->ServerNow();
    ASSERT_TRUE(now.isValid());
    // The server clock is allowed to be up to 120 seconds away from the local clock.
    EXPECT_LT(std::abs(now.secsTo(QDateTime::currentDateTime())), 120);
    // The literal quotes only the date, and 23:59 is dropped.
    EXPECT_EQ(db->DateLiteral(QDateTime(QDate(2024, 5, 1), QTime(23, 59))), u"'2024-05-01'"_s);
}

TEST_P(DatabaseTest, BracketQuotingTopAndLikeAreAdaptedToTheEngine)
{
    db->ExecSql(u"insert into probe (Id, Name) values (1, 'Alpha')"_s);
    db->ExecSql(u"insert into probe (Id, Name) values (2, 'alphabet')"_s);
    db->ExecSql(u"insert into probe (Id, Name) values (3, 'beta')"_s);
    // LIKE ignores letter case on every engine, so ALPHA% finds Alpha and alphabet.
    EXPECT_EQ(Scalar(u"select count(*) from probe where Name like :P"_s, { Param(u"P"_s, u"ALPHA%"_s) }).toInt(), 2);
    TRecordSet set(db);
    // "top 2" returns two rows, and order by Id desc starts at 3.
    EXPECT_EQ(set.OpenSql(u"select top 2 Id from probe order by Id desc"_s), 2);
    EXPECT_EQ(set.DataSet()->Field(0)->AsInteger(), 3);
    EXPECT_EQ(Scalar(u"select [Key] from options where [Key]=:K"_s, { Param(u"K"_s, 30) }).toInt(), 30);
}

// Runs each DatabaseTest case once per engine.
ZQ_INSTANTIATE_ENGINES(DatabaseTest);

// SQLite lets an integer column hold a REAL, a TEXT or a BLOB (type affinity
// keeps what it cannot convert without loss). The reader stores the number
// the engine makes of such a cell, rounded to the closest integer; a text of
// blanks only is no number. What Qt's own driver reads for the same cell is
// checked alongside, to show the value that is there.
TEST(SqliteReader, IntegerColumnsReadEveryStorageClassAsTheClosestInteger)
{
    ScriptedPrompter prompter;
    // Uses SQLite only, since the cases rely on its type affinity.
    TestDatabase test(Engine::SQLite, false);
    TDatabase *db = &test.Db();
    db->ExecCommand(u"create table affinity (Id integer primary key, N integer, B bigint, T varchar(30))"_s);
    // The qint64 limits are the expected clamped values for the 1e300 and -1e300 cases.
    constexpr qint64 max = std::numeric_limits<qint64>::max(), min = std::numeric_limits<qint64>::min();
    const struct
    {
        const char16_t *literal;
        const char16_t *storage; // of N and B
        QVariant stored; // as Qt's driver reads N
        std::optional<qint64> read;
    } cases[] = {
        { u"7", u"integer", qlonglong(7), 7 },
        { u"2.5", u"real", 2.5, 3 },
        { u"-2.5", u"real", -2.5, -3 },
        { u"2.4", u"real", 2.4, 2 },
        { u"'12'", u"integer", qlonglong(12), 12 },
        { u"' 12 '", u"integer", qlonglong(12), 12 },
        { u"'1e3'", u"integer", qlonglong(1000), 1000 },
        { u"'12.5'", u"real", 12.5, 13 },
        { u"'abc'", u"text", u"abc"_s, 0 },
        { u"'12abc'", u"text", u"12abc"_s, 12 },
        { u"'0x10'", u"text", u"0x10"_s, 0 },
        { u"''", u"text", u""_s, std::nullopt },
        { u"x'3132'", u"blob", QByteArray("12"), 12 },
        { u"9223372036854775807", u"integer", qlonglong(max), max },
        { u"1e300", u"real", 1e300, max },
        { u"-1e300", u"real", -1e300, min },
        { u"null", u"null", QVariant(), std::nullopt },
    };
    int id = 0;
    for (const auto &c : cases) {
        const QString v = QString::fromUtf16(c.literal);
        // The same literal goes into N, B and T, since %2 appears three times.
        db->ExecCommand(u"insert into affinity (Id, N, B, T) values (%1, %2, %2, %2)"_s.arg(++id).arg(v));
    }

    // A plain query on the same connection reports each cell's storage class through typeof, to
    // compare with what the reader stores.
    QSqlQuery raw(db->Connection());
    ASSERT_TRUE(raw.exec(u"select N, typeof(N), typeof(B) from affinity order by Id"_s));
    TRecordSet set(db);
    set.OpenSql(u"select Id, N, B from affinity order by Id"_s);
    TDataSet *ds = set.DataSet();
    TField *n = ds->FieldByName(u"N"_s), *b = ds->FieldByName(u"B"_s);
    // Integer maps to Integer and bigint to LargeInt, so N is read at 32 bits and B at 64.
    ASSERT_EQ(n->DataType(), TFieldType::Integer);
    ASSERT_EQ(b->DataType(), TFieldType::LargeInt);
    // the same values as text, read into a field the set declares
    TQuerySet texts(db);
    // T holds the literal as text, but declaring it LargeInt sends the text through the same
    // conversion as B.
    TField *t = texts.DeclareField(TFieldType::LargeInt, u"T"_s, -1, true);
    texts.OpenSql(u"select T from affinity order by Id"_s);
    ASSERT_EQ(ds->RecordCount(), int(std::size(cases)));
    ASSERT_EQ(texts.RecordCount(), int(std::size(cases)));

    ds->First();
    texts.DataSet()->First();
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.literal).toStdString());
        ASSERT_TRUE(raw.next());
        EXPECT_EQ(raw.value(1).toString(), QString::fromUtf16(c.storage));
        EXPECT_EQ(raw.value(2).toString(), QString::fromUtf16(c.storage));
        if (c.stored.isValid()) {
            EXPECT_EQ(raw.value(0), c.stored) << raw.value(0).toString().toStdString();
        } else {
            EXPECT_TRUE(raw.value(0).isNull());
        }
        // B and T must agree: null exactly when no value is expected, and otherwise the rounded or
        // clamped number; for example 2.5 gives 3, -2.5 gives -3 and '12abc' gives 12.
        for (const TField *f : { b, t }) {
            EXPECT_EQ(f->IsNull(), !c.read.has_value()) << f->FieldName().toStdString();
            EXPECT_EQ(f->Value().toLongLong(), c.read.value_or(0)) << f->FieldName().toStdString();
        }
        EXPECT_EQ(n->IsNull(), !c.read.has_value());
        // N is 32-bit, so only expectations within int range are compared; the max and min cases
        // are skipped.
        if (c.read && *c.read >= std::numeric_limits<int>::min() && *c.read <= std::numeric_limits<int>::max()) {
            EXPECT_EQ(n->AsInteger(), *c.read);
        }
        ds->Next();
        texts.DataSet()->Next();
    }
}

// ---------------------------------------------------------------------------

TEST(ConnectionString, ValuesAreReadUpToTheNextSemicolon)
{
    // Keys match in any letter case, and a value runs to the next semicolon or the end of the
    // text. An absent key and an empty value both give empty text.
    struct Case
    {
        const char16_t *conn;
        const char16_t *key;
        const char16_t *value;
    } cases[] = {
        { u"Provider=SQLite;Data Source=/tmp/a.db;", u"Provider", u"SQLite" },
        { u"Provider=SQLite;Data Source=/tmp/a.db;", u"Data Source", u"/tmp/a.db" },
        { u"Provider=PostgreSQL", u"Provider", u"PostgreSQL" }, // the last pair needs no semicolon
        { u"Provider=PostgreSQL;Data Source=db1;Port=5433;Initial Catalog=zq;User ID=u;Password=p;", u"Port", u"5433" },
        { u"Provider=PostgreSQL;Data Source=db1;", u"Password", u"" }, // absent
        { u"provider=SQLite;", u"Provider", u"SQLite" }, // keys in any letter case
        { u"Provider=;Data Source=x;", u"Provider", u"" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(TDatabase::ConnectionValueOf(QString::fromUtf16(c.conn), QString::fromUtf16(c.key)),
                  QString::fromUtf16(c.value))
            << QString::fromUtf16(c.conn).toStdString();
}

// Only the exact text SQLite selects the embedded engine; "sqlite" in lower case counts as a
// server. The result of Connect is ignored, and the prompter takes any failure message.
TEST(ConnectionString, OnlyTheExactSqliteProviderIsTheEmbeddedEngine)
{
    ScriptedPrompter prompter;
    struct Case
    {
        const char16_t *conn;
        bool server;
    } cases[] = {
        { u"Provider=SQLite;Data Source=/nonexistent/x.db;", false },
        { u"Provider=sqlite;Data Source=/nonexistent/x.db;", true },
        { u"Provider=PostgreSQL;Data Source=127.0.0.1;", true },
        { u"Provider=Microsoft.Jet.OLEDB.4.0;", true },
        { u"Provider=SQLite", false }, // the last pair needs no semicolon
    };
    for (const Case &c : cases) {
        TDatabase db;
        db.Connect(QString::fromUtf16(c.conn));
        EXPECT_EQ(db.IsSqlServer(), c.server) << QString::fromUtf16(c.conn).toStdString();
    }
}

// Covers an unsupported provider, a file that is not a database, a missing file, a directory, a
// closed port and a non-numeric port. Each one must return false, stay unconnected and show one
// message that starts with the fixed connect-failure heading.
TEST(Connect, FailuresShowOneMessageAndAnswerFalse)
{
    QTemporaryDir dir;
    const QString notDb = dir.filePath(u"notes.db"_s);
    {
        QFile f(notDb);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'z'));
    }
    const QString missing = dir.filePath(u"missing.db"_s);
    const QString cases[] = {
        u"Provider=Oracle;Data Source=x;"_s,
        u"Provider=SQLite;Data Source=%1;"_s.arg(notDb),
        u"Provider=SQLite;Data Source=%1;"_s.arg(missing),
        u"Provider=SQLite;Data Source=%1;"_s.arg(dir.path()),
        // nothing listens on port 1 of the loopback
        u"Provider=PostgreSQL;Data Source=127.0.0.1;Port=1;Initial Catalog=x;User ID=u;Password=p;"_s,
        u"Provider=PostgreSQL;Data Source=127.0.0.1;Port=abc;Initial Catalog=x;User ID=u;Password=p;"_s,
    };
    for (const QString &conn : cases) {
        ScriptedPrompter prompter;
        TDatabase db;
        EXPECT_FALSE(db.Connect(conn)) << conn.toStdString();
        EXPECT_FALSE(db.Connected());
        ASSERT_EQ(prompter.Entries().size(), 1) << conn.toStdString();
        EXPECT_TRUE(prompter.LastText().startsWith(u"\r\n连接时失败,提示如下:\r\n"_s)) << conn.toStdString();
    }
    // the file that is not a database is left as it was, the missing one not created
    QFile f(notDb);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(4096, 'z'));
    EXPECT_FALSE(QFile::exists(missing));
}
