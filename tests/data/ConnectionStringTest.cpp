/*
 * Tests how connection strings are read and written: finding a key's value in "key=value;" text
 * (whole keys in any letter case, quoted values, the last of a repeated key, strings saved before
 * quoting), writing every value so that it reads back unchanged, hostile texts included, and how
 * SQLiteFile and Set choose between plain and quoted values. Every reading case is checked against
 * both TConnectionString::Value and TDatabase::ConnectionValueOf, so the two readers must agree on
 * each text.
 */
#include "data/ConnectionString.h"

#include "data/Database.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The hostile texts of the test data, one a line, comments left out.
QStringList hostileTexts()
{
    // The directory macro and the file name are joined at compile time into one literal, so the
    // path is fixed when the test is built.
    QFile f(QStringLiteral(CHENGHENG_TESTDATA "/hostile-texts.txt"));
    // EXPECT, not ASSERT: a file that cannot be opened gives an empty list and the tests go on;
    // the round-trip test then fails its size check, since its own 17 values are fewer than 50.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList texts;
    // Split on '\n' only: a line of a file with CRLF endings keeps its '\r', which then becomes
    // part of the hostile text.
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n'))
        if (!line.isEmpty() && !line.startsWith(u'#'))
            texts << line;
    return texts;
}

} // namespace

// Each case names a string, a key and the value expected; an empty expected value stands for a
// missing key as well as for one given empty.
TEST(ConnectionString, KeysAreWholeAndValuesMayBeQuoted)
{
    struct Case
    {
        const char16_t *conn;
        const char16_t *key;
        const char16_t *value;
    } cases[] = {
        // a key is found whole, never inside another key or a value
        { u"Provider=PostgreSQL;Data Source=PortServer;Port=5432;Initial Catalog=zq;", u"Port", u"5432" },
        { u"Provider=PostgreSQL;Data Source=PortServer;Port=5432;Initial Catalog=zq;", u"Data Source", u"PortServer" },
        { u"Provider=PostgreSQL;Data Source=h;Initial Catalog=zq;User ID=u;Password=Portland1;", u"Port", u"" },
        { u"Provider=PostgreSQL;Data Source=h;Initial Catalog=zq;User ID=u;Password=Portland1;", u"Password",
          u"Portland1" },
        { u"User ID=Port;Password=x;", u"Port", u"" },
        { u"Password=x;", u"Pass", u"" },
        // quoted values hold semicolons, equal signs, blanks and their quote doubled
        { u"Provider=PostgreSQL;Password=\"a;b\";User ID=u;", u"Password", u"a;b" },
        { u"Provider=PostgreSQL;Password=\"a;b\";User ID=u;", u"User ID", u"u" },
        { u"Provider=SQLite;Data Source=\"/tmp/d/a;b.db\";", u"Data Source", u"/tmp/d/a;b.db" },
        { u"Password='it''s';", u"Password", u"it's" },
        { u"Password=\"say \"\"hi\"\"\";", u"Password", u"say \"hi\"" },
        { u"Password='x=1;y=2';Port=7", u"Password", u"x=1;y=2" },
        { u"Password = \" two words \" ;Port=7", u"Password", u" two words " },
        { u"Password = \" two words \" ;Port=7", u"Port", u"7" },
        { u"Password=\"\";Port=7", u"Password", u"" },
        // keys in any letter case, blanks around them do not count
        { u"provider=SQLite;DATA SOURCE=/tmp/a.db;", u"Provider", u"SQLite" },
        { u"provider=SQLite;DATA SOURCE=/tmp/a.db;", u"data source", u"/tmp/a.db" },
        { u"Provider=SQLite; Data Source =/tmp/a.db;", u"Data Source", u"/tmp/a.db" },
        // pairs are separated by semicolons: the last needs none
        { u"Provider=PostgreSQL", u"Provider", u"PostgreSQL" },
        { u";;Provider=SQLite;;junk;Data Source=x", u"Data Source", u"x" },
        { u"Provider=;Data Source=x;", u"Provider", u"" },
        // of a key given twice the last counts
        { u"Port=1;Port=2;", u"Port", u"2" },
        // strings saved before values were quoted still read as they did
        { u"Password=a=b;Port=3;", u"Password", u"a=b" },
        { u"Password=\"abc;Port=3;", u"Password", u"\"abc" },
        { u"Password=\"abc;Port=3;", u"Port", u"3" },
        { u"Password=\"a\"b;Port=3;", u"Password", u"\"a\"b" },
        { u"Password= p ;Port=3;", u"Password", u" p " },
    };
    for (const Case &c : cases) {
        const QString conn = QString::fromUtf16(c.conn), key = QString::fromUtf16(c.key);
        // Names the string and key in any failure, since the loop runs many cases under one test.
        SCOPED_TRACE(conn.toStdString() + " / " + key.toStdString());
        EXPECT_EQ(TConnectionString(conn).Value(key), QString::fromUtf16(c.value));
        EXPECT_EQ(TDatabase::ConnectionValueOf(conn, key), QString::fromUtf16(c.value));
    }
}

TEST(ConnectionString, EveryValueReadsBackAsWritten)
{
    QStringList values { u"a;b"_s,
                         u"/tmp/d/a;b.db"_s,
                         u"Portland1"_s,
                         u"x=y"_s,
                         u"\""_s,
                         u"'"_s,
                         u"\"\""_s,
                         u"''"_s,
                         u"'\"mixed\"'"_s,
                         u" lead"_s,
                         u"trail "_s,
                         u"\t"_s,
                         QString(),
                         u"密码;口令"_s,
                         u"\";Provider=SQLite;"_s,
                         u"Port=1"_s,
                         u"a\"b;c'd"_s };
    values += hostileTexts();
    ASSERT_GT(values.size(), 50);
    // Both a secret-like key and a path key are written, each between two plain pairs, so a value
    // that escapes its quotes would show up as a changed neighbour.
    for (const QString &key : { u"Password"_s, u"Data Source"_s }) {
        for (const QString &value : values) {
            SCOPED_TRACE(key.toStdString() + " = " + value.toStdString());
            const QString text = TConnectionString()
                                     .Set(u"Provider"_s, u"PostgreSQL"_s)
                                     .Set(key, value)
                                     .Set(u"Port"_s, u"5432"_s)
                                     .ToString();
            const TConnectionString read(text);
            // Exactly three pairs: a value such as "\";Provider=SQLite;" must not split into extra
            // pairs.
            EXPECT_EQ(read.Pairs().size(), 3) << text.toStdString();
            EXPECT_EQ(read.Value(key), value) << text.toStdString();
            EXPECT_EQ(read.Value(u"Provider"_s), u"PostgreSQL"_s) << text.toStdString();
            EXPECT_EQ(read.Value(u"Port"_s), u"5432"_s) << text.toStdString();
            // Parsing and writing again gives the same text, so a saved string stays unchanged
            // however often it is loaded and saved.
            EXPECT_EQ(TConnectionString(text).ToString(), text);
        }
    }
}

TEST(ConnectionString, PlainValuesAreWrittenAsBeforeAndOthersQuoted)
{
    struct Case
    {
        const char16_t *value;
        const char16_t *written;
    } cases[] = {
        { u"/tmp/a.db", u"Provider=SQLite;Data Source=/tmp/a.db;" },
        { u"/home/张三/设备 台账.db", u"Provider=SQLite;Data Source=/home/张三/设备 台账.db;" },
        { u"/tmp/d/a;b.db", u"Provider=SQLite;Data Source=\"/tmp/d/a;b.db\";" },
        { u"/tmp/x=1.db", u"Provider=SQLite;Data Source=\"/tmp/x=1.db\";" },
        { u"/tmp/say \"hi\".db", u"Provider=SQLite;Data Source='/tmp/say \"hi\".db';" },
        { u"/tmp/it's \"x\".db", u"Provider=SQLite;Data Source=\"/tmp/it's \"\"x\"\".db\";" },
        { u" /tmp/lead.db", u"Provider=SQLite;Data Source=\" /tmp/lead.db\";" },
    };
    // The quote is chosen by content: "/tmp/say \"hi\".db" has only double quotes and gets single
    // ones; "/tmp/it's \"x\".db" has both, so it gets double quotes with its own doubled, giving
    // "\"/tmp/it's \"\"x\"\".db\"". A leading blank is quoted too, so that it is kept.
    for (const Case &c : cases)
        EXPECT_EQ(TConnectionString::SQLiteFile(QString::fromUtf16(c.value)), QString::fromUtf16(c.written));

    // strings of plain values come out byte for byte as they went in
    for (const QString &plain :
         { u"Provider=PostgreSQL;Data Source=db1;Port=5433;Initial Catalog=zq;User ID=u;Password=p;"_s,
           u"Provider=PostgreSQL;Data Source=pg.example;Initial Catalog=设备;User ID=u1;Password=s3cret-密码;"_s,
           qEnvironmentVariable("CHENGHENG_PG") })
        if (!plain.isEmpty()) {
            // Also checked with a real string from CHENGHENG_PG when that variable is set; when it
            // is unset the empty text is skipped.
            EXPECT_EQ(TConnectionString(plain).ToString(), plain);
        }

    // a value replaced where it stands; a new key at the end
    TConnectionString c(u"Provider=PostgreSQL;Initial Catalog=a;Password=p;"_s);
    // The key is matched in any letter case, but the pair keeps its place and its old spelling
    // "Initial Catalog"; "Port" is new and goes at the end.
    c.Set(u"initial catalog"_s, u"b;c"_s).Set(u"Port"_s, u"1"_s);
    EXPECT_EQ(c.ToString(), u"Provider=PostgreSQL;Initial Catalog=\"b;c\";Password=p;Port=1;"_s);
}
