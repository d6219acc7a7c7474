#include "data/Errors.h"
#include "data/PgReader.h"
#include "data/RecordSet.h"
#include "support/TestDb.h"

#include <QSqlQuery>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

// The readers that fill record sets straight from the engine: SQLite's own
// interface and libpq. Both must give the same fields and values.
class SqlReaderTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db->ExecCommand(u"create table probe (Id integer not null primary key, Big bigint, Name varchar(50), "
                        u"Note text, Amount double, Flag boolean, Stamp datetime, Data blob)"_s
                            .replace(u"double"_s, IsPg() ? u"double precision"_s : u"double"_s)
                            .replace(u"datetime"_s, IsPg() ? u"timestamp(0)"_s : u"datetime"_s)
                            .replace(u"blob"_s, IsPg() ? u"bytea"_s : u"blob"_s));
    }

    void insertRows(int count)
    {
        TTransaction t(db);
        auto cmd = db->CreateCommand(u"insert into probe (Id, Name) values (:Id, :Name)"_s);
        for (int i = 1; i <= count; ++i) {
            cmd->SetParam(u"Id"_s, i);
            cmd->SetParam(u"Name"_s, u"设备%1"_s.arg(i));
            cmd->Execute();
        }
        t.Commit();
    }
};

TEST_P(SqlReaderTest, RecordSetsAreFilledByTheEnginesOwnInterface)
{
    if (IsPg())
        EXPECT_NE(PostgresHandle(*db), nullptr);
    else
        EXPECT_NE(db->SqliteHandle(), nullptr);
    EXPECT_EQ(PostgresHandle(*db) != nullptr, IsPg());
}

TEST_P(SqlReaderTest, ResultColumnsBecomeFieldsOfTheirTypeWithNullsKept)
{
    QByteArray bytes("\0\x01\xff\\x", 5);
    db->ExecSql(u"insert into probe (Id, Big, Name, Note, Amount, Flag, Stamp, Data) values (1, :Big, :Name, "
                u":Note, :Amount, :Flag, :Stamp, :Data)"_s,
                { Param(u"Big"_s, qlonglong(1) << 40), Param(u"Name"_s, u"车床 \"甲\", 'CK'"_s),
                  Param(u"Note"_s, u"第一行\r\n第二行"_s), Param(u"Amount"_s, -0.125), Param(u"Flag"_s, false),
                  Param(u"Stamp"_s, QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58))) },
                { BlobParam(u"Data"_s, bytes) });
    db->ExecSql(u"insert into probe (Id) values (2)"_s);

    TRecordSet set(db);
    ASSERT_EQ(set.OpenSql(u"select Id, Big, Name, Note, Amount, Flag, Stamp, Data from probe order by Id"_s), 2);
    TDataSet *ds = set.DataSet();
    const struct
    {
        const char16_t *name;
        TFieldType type;
        QVariant first;
    } columns[] = {
        { u"Id", TFieldType::Integer, 1 },
        { u"Big", TFieldType::LargeInt, qlonglong(1) << 40 },
        { u"Name", TFieldType::WideString, u"车床 \"甲\", 'CK'"_s },
        { u"Note", TFieldType::Memo, u"第一行\r\n第二行"_s },
        { u"Amount", TFieldType::Float, -0.125 },
        { u"Flag", TFieldType::Boolean, false },
        { u"Stamp", TFieldType::DateTime, QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58)) },
        { u"Data", TFieldType::Blob, bytes },
    };
    for (const auto &c : columns) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        const TField *f = ds->FieldByName(name);
        EXPECT_EQ(f->DataType(), c.type);
        ds->First();
        EXPECT_FALSE(f->IsNull());
        EXPECT_EQ(f->Value(), c.first);
        ds->Next();
        // the second row holds its key alone
        EXPECT_EQ(f->IsNull(), name != u"Id"_s) << f->Value().toString().toStdString();
    }
}

// A column of PostgreSQL's own types as Qt SQL gave them to a set without
// declared fields; texts with a length keep it as the field's size.
TEST_P(SqlReaderTest, ServerExpressionsBecomeFieldsAsQtSqlTypedThem)
{
    if (!IsPg())
        GTEST_SKIP() << "PostgreSQL's types";
    TRecordSet set(db);
    set.OpenSql(u"select count(*) as N, avg(2)::numeric(5,2) as A, 1::smallint as S, true as B, "
                u"'2024-02-29'::date as D, '2024-02-29 08:30:00.25'::timestamp as T, '08:30:00'::time as H, "
                u"'abc'::varchar(7) as V, 'xy'::char(3) as C, 'long'::text as M"_s);
    TDataSet *ds = set.DataSet();
    const struct
    {
        const char16_t *name;
        TFieldType type;
        QVariant value;
        int size;
    } cases[] = {
        { u"N", TFieldType::LargeInt, qlonglong(1), 0 },
        { u"A", TFieldType::Float, 2.0, 0 },
        { u"S", TFieldType::Integer, 1, 0 },
        { u"B", TFieldType::Boolean, true, 0 },
        { u"D", TFieldType::DateTime, QDateTime(QDate(2024, 2, 29), QTime(0, 0)), 0 },
        { u"T", TFieldType::DateTime, QDateTime(QDate(2024, 2, 29), QTime(8, 30, 0, 250)), 0 },
        { u"H", TFieldType::Variant, QTime(8, 30), 0 },
        { u"V", TFieldType::WideString, u"abc"_s, 7 },
        { u"C", TFieldType::WideString, u"xy "_s, 3 },
        { u"M", TFieldType::Memo, u"long"_s, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        const TField *f = ds->FieldByName(QString::fromUtf16(c.name));
        EXPECT_EQ(f->DataType(), c.type);
        EXPECT_EQ(f->Value(), c.value);
        if (c.size > 0) {
            EXPECT_EQ(f->Size(), c.size);
        }
    }
}

// A field the set declares with another type than the column's: a text or a
// real read into an integer field counts as the SQLite reader counts it (the
// closest integer of its leading number, blanks only as Null), the same on
// both engines.
TEST_P(SqlReaderTest, UnexpectedTypesConvertAsTheSqliteReaderConvertsThem)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max(), min = std::numeric_limits<qint64>::min();
    const struct
    {
        QVariant text; // stored in Name
        std::optional<qint64> fromText;
        std::optional<double> floatFromText;
    } texts[] = {
        { u"7"_s, 7, 7.0 },
        { u" 12 "_s, 12, 12.0 },
        { u"-3"_s, -3, -3.0 },
        { u"1e3"_s, 1000, 1000.0 },
        { u"12.5"_s, 13, 12.5 },
        { u"-2.5"_s, -3, -2.5 },
        { u"12abc"_s, 12, 12.0 },
        { u"abc"_s, 0, 0.0 },
        { u"0x10"_s, 0, 0.0 },
        { u".5e1x"_s, 5, 5.0 },
        { u"9223372036854775807"_s, max, 9223372036854775807.0 },
        { u"1e400"_s, max, std::numeric_limits<double>::infinity() },
        { u"-1e400"_s, min, -std::numeric_limits<double>::infinity() },
        { u"   "_s, std::nullopt, 0.0 },
        { u""_s, std::nullopt, 0.0 },
        { QVariant(), std::nullopt, std::nullopt },
    };
    const struct
    {
        QVariant real; // stored in Amount
        std::optional<qint64> read;
    } reals[] = {
        { 2.5, 3 }, { -2.5, -3 }, { 2.4, 2 }, { 1e300, max }, { -1e300, min }, { QVariant(), std::nullopt },
    };
    const int count = int(std::max(std::size(texts), std::size(reals)));
    for (int i = 0; i < count; ++i) {
        const QVariant text = i < int(std::size(texts)) ? texts[i].text : QVariant();
        const QVariant real = i < int(std::size(reals)) ? reals[i].real : QVariant();
        db->ExecSql(u"insert into probe (Id, Name, Amount) values (:Id, :Name, :Amount)"_s,
                    { Param(u"Id"_s, i + 1), Param(u"Name"_s, text), Param(u"Amount"_s, real) });
    }
    TQuerySet set(db);
    TField *big = set.DeclareField(TFieldType::LargeInt, u"Name"_s, -1, true);
    TField *number = set.DeclareField(TFieldType::Float, u"NameAgain"_s, -1, true);
    TField *rounded = set.DeclareField(TFieldType::LargeInt, u"Amount"_s, -1, true);
    TField *small = set.DeclareField(TFieldType::Integer, u"AmountAgain"_s, -1, true);
    ASSERT_EQ(set.OpenSql(u"select Name, Name as NameAgain, Amount, Amount as AmountAgain from probe order by Id"_s),
              count);
    TDataSet *ds = set.DataSet();
    ds->First();
    for (int i = 0; i < count; ++i, ds->Next()) {
        if (i < int(std::size(texts))) {
            const auto &c = texts[i];
            SCOPED_TRACE("text '" + c.text.toString().toStdString() + "'");
            EXPECT_EQ(big->IsNull(), !c.fromText.has_value());
            EXPECT_EQ(big->Value().toLongLong(), c.fromText.value_or(0));
            EXPECT_EQ(number->IsNull(), !c.floatFromText.has_value());
            EXPECT_EQ(number->AsFloat(), c.floatFromText.value_or(0));
        }
        if (i < int(std::size(reals))) {
            const auto &c = reals[i];
            SCOPED_TRACE("real " + c.real.toString().toStdString());
            EXPECT_EQ(rounded->IsNull(), !c.read.has_value());
            EXPECT_EQ(rounded->Value().toLongLong(), c.read.value_or(0));
            if (c.read && *c.read >= std::numeric_limits<int>::min() && *c.read <= std::numeric_limits<int>::max()) {
                EXPECT_EQ(small->AsInteger(), *c.read);
            }
        }
    }
}

TEST_P(SqlReaderTest, ParametersOfEveryKindAreBoundNeverSpliced)
{
    const QByteArray bytes("\0'?\\", 4);
    const QString name = u"O'Brien ? $1 :Name"_s;
    const QDateTime stamp(QDate(2024, 5, 1), QTime(13, 45, 7));
    db->ExecSql(u"insert into probe (Id, Big, Name, Amount, Flag, Stamp, Data) values (1, :Big, :Name, :Amount, "
                u":Flag, :Stamp, :Data)"_s,
                { Param(u"Big"_s, qlonglong(-5000000000)), Param(u"Name"_s, name), Param(u"Amount"_s, 0.1),
                  Param(u"Flag"_s, true), Param(u"Stamp"_s, stamp) },
                { BlobParam(u"Data"_s, bytes) });
    db->ExecSql(u"insert into probe (Id, Name) values (2, 'other')"_s);

    const struct
    {
        const char16_t *where;
        QVariant value;
    } cases[] = {
        { u"Id=:P", 1 },
        { u"Big=:P", qlonglong(-5000000000) },
        { u"Name=:P", name },
        { u"Amount=:P", 0.1 },
        { u"Flag=:P", true },
        { u"Stamp=:P", stamp },
        { u"Stamp>=:P", QDate(2024, 5, 1) },
        { u"Name like :P", u"O'B%"_s },
        { u"(Note=:P or Note is null) and Id<2", QVariant() },
    };
    for (const auto &c : cases) {
        const QString where = QString::fromUtf16(c.where);
        SCOPED_TRACE(where.toStdString());
        TRecordSet set(db);
        // a question mark inside a literal is no placeholder
        ASSERT_EQ(set.OpenSql(u"select Id, '?' as Q from probe where "_s + where, { Param(u"P"_s, c.value) }), 1);
        EXPECT_EQ(set.DataSet()->FieldByName(u"Id"_s)->AsInteger(), 1);
        EXPECT_EQ(set.DataSet()->FieldByName(u"Q"_s)->AsString(), u"?"_s);
    }
    TRecordSet blob(db);
    EXPECT_EQ(blob.OpenSql(u"select Id from probe where Data=:D"_s, { Param(u"D"_s, bytes) }), 1);
}

// The reader shares the connection with Qt SQL and the transactions of the
// database object: whatever a read did, the next statement finds the
// connection ready, and a transaction around reads keeps or drops its writes.
TEST_P(SqlReaderTest, AReadLeavesTheConnectionReadyForWhatFollows)
{
    insertRows(3000);
    {
        // a statement of Qt SQL not read to its end
        QSqlQuery pending(db->Connection());
        pending.setForwardOnly(true);
        ASSERT_TRUE(pending.exec(u"select Id from probe order by Id"_s));
        ASSERT_TRUE(pending.next());
        TRecordSet set(db);
        EXPECT_EQ(set.OpenSql(u"select Id, Name from probe"_s), 3000);
    }
    TRecordSet set(db);
    EXPECT_THROW(set.OpenSql(u"select Nosuch from probe"_s), EDatabaseError);
    EXPECT_EQ(set.OpenSql(u"select Id from probe where Id>:Id"_s, { Param(u"Id"_s, 2990) }), 10);
    {
        TTransaction t(db);
        EXPECT_EQ(set.OpenSql(u"select Id, Name from probe"_s), 3000);
        db->ExecSql(u"insert into probe (Id, Name) values (5000, 'kept')"_s);
        EXPECT_EQ(set.OpenSql(u"select Id from probe where Id>=:Id"_s, { Param(u"Id"_s, 3000) }), 2);
        t.Commit();
    }
    {
        TTransaction t(db);
        db->ExecSql(u"insert into probe (Id, Name) values (5001, 'dropped')"_s);
        EXPECT_EQ(set.OpenSql(u"select Id from probe where Id>=5000"_s), 2);
    }
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(Scalar(u"select count(*) from probe"_s).toInt(), 3001);
    EXPECT_EQ(db->ExecSql(u"update probe set Note='x' where Id>=:Id"_s, { Param(u"Id"_s, 2999) }), 3);
}

// A connection that breaks while the rows arrive fails the read with the
// usual database error; the set is closed, never left with part of the rows.
TEST_P(SqlReaderTest, AConnectionLostInTheMiddleOfAReadFailsItAndLeavesTheSetClosed)
{
    if (!IsPg())
        GTEST_SKIP() << "a server connection";
    const QString sql = u"select g as Id, 'row ' || g as Name, case when g = 150000 then "
                        u"pg_terminate_backend(pg_backend_pid()) end as Cut from generate_series(1, 200000) g"_s;
    TDataSet rows;
    try {
        db->Query(sql, {}, rows);
        FAIL() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().endsWith(u"\r\n"_s + sql)) << e.what();
        EXPECT_TRUE(e.Message().contains(u"terminating connection"_s)) << e.what();
    }
    EXPECT_FALSE(rows.Active());
    EXPECT_EQ(rows.RecordCount(), 0);

    // the record set of a window: one box, then an error, and nothing open
    db->Connect(test->ConnectionString());
    TQuerySet set(db);
    set.DeclareField(TFieldType::Integer, u"Id"_s, -1, true);
    set.DeclareField(TFieldType::WideString, u"Name"_s, 20, true);
    EXPECT_THROW(set.OpenSql(sql), EDatabaseError);
    ASSERT_EQ(prompter->Entries().size(), 1);
    EXPECT_TRUE(prompter->Entries().front().text.startsWith(u"\r\nSQL语句错误,原文如下:\r\n"_s + sql));
    EXPECT_FALSE(set.Active());
    EXPECT_EQ(set.RecordCount(), 0);
    EXPECT_THROW(set.DataSet()->First(), EZqError);
    // the next statement on the dead connection fails the same way
    EXPECT_THROW(db->Query(u"select 1"_s, {}, rows), EDatabaseError);
}

// A text that begins with a byte order mark (U+FEFF) is a text like any
// other: stored and read back it is the same, the mark included, whether it
// comes as a text column, a memo, or an expression of no declared type.
TEST_P(SqlReaderTest, ATextBeginningWithAByteOrderMarkComesBackWithIt)
{
    const QString texts[] = { u"\uFEFF设备"_s, u"\uFEFF\uFEFF双"_s, u"\uFEFF"_s, u"中\uFEFF间"_s, u"plain"_s };
    int id = 0;
    for (const QString &text : texts)
        db->ExecSql(u"insert into probe (Id, Name, Note) values (:Id, :Name, :Note)"_s,
                    { Param(u"Id"_s, ++id), Param(u"Name"_s, text), Param(u"Note"_s, text) });

    TRecordSet set(db);
    set.OpenSql(u"select Id, Name, Note, Name || '' as Copy, length(Name) as Len from probe order by Id"_s);
    TDataSet *ds = set.DataSet();
    ASSERT_EQ(ds->RecordCount(), int(std::size(texts)));
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        // the engine holds every character
        EXPECT_EQ(ds->FieldByName(u"Len"_s)->AsInteger(), text.size());
        for (const QString &name : { u"Name"_s, u"Note"_s, u"Copy"_s }) {
            const TField *f = ds->FieldByName(name);
            EXPECT_EQ(f->AsString(), text) << name.toStdString();
            EXPECT_EQ(f->Value().toString(), text) << name.toStdString();
            EXPECT_EQ(ds->RowText(ds->PhysicalRow(ds->RecNo() - 1), f->Index()), text) << name.toStdString();
        }
        ds->Next();
    }

    // a bound parameter finds the row by its exact text
    TRecordSet found(db);
    found.OpenSql(u"select Id from probe where Name=:Name"_s, { Param(u"Name"_s, texts[0]) });
    ASSERT_EQ(found.DataSet()->RecordCount(), 1);
    EXPECT_EQ(found.DataSet()->Field(0)->AsInteger(), 1);
}

ZQ_INSTANTIATE_ENGINES(SqlReaderTest);
