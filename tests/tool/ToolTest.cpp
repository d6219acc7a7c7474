/*
 * Tests the tool's general commands, each run as a child process: init-db, demo-data, operator
 * management, export of the ledger and of tables, upgrade, and config. It also covers how the tool
 * picks its database and data folder and how it reports wrong use. runTool can set CHENGHENG_HOME
 * and feed stdin, which carries passwords given with --password-stdin. readCsv parses exported CSV
 * so quoted fields compare whole, and hostileTexts supplies texts to try as table names. The
 * ToolTest suite runs against each engine from TestEngines, while the plain Tool tests need no
 * test database. Exit codes follow one rule: 0 success, 1 refused by data or surroundings, 2 wrong
 * use.
 */
#include "data/ConnectionString.h"
#include "data/Paths.h"
#include "data/RecordSet.h"
#include "data/Schema.h"
#include "proj/Configer.h"
#include "proj/Password.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

struct Result
{
    int code;
    QString out, err;
};

// Without a home the child gets the environment unchanged. The input is written before stdin is
// closed, so a command that reads a password sees it followed by end of input.
Result runTool(const QStringList &args, const QString &home = QString(), const QByteArray &input = QByteArray())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!home.isEmpty())
        env.insert(u"CHENGHENG_HOME"_s, home);
    p.setProcessEnvironment(env);
    p.start(QString::fromUtf8(CHENGHENG_TOOL), args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(600000);
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
             QString::fromUtf8(p.readAllStandardError()) };
}

// The records of a CSV file (RFC 4180: quoted fields may hold commas, quotes
// and line breaks), the byte order mark dropped.
QList<QStringList> readCsv(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // QString::remove drops every U+FEFF character in the text, not only one at the start.
    const QString text = QString::fromUtf8(f.readAll()).remove(QChar(0xFEFF));
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    // Inside quotes, a doubled quote adds one quote character, and anything else, commas and CR LF
    // included, goes into the field. Outside quotes, a comma ends a field and CR LF ends a record.
    // A lone LF stays in the field, and a last record without CR LF is not returned. Example:
    // "x""y",1 then CR LF gives one record, x"y and 1.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                field += text[++i];
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            // std::exchange moves the finished field into the record and leaves an empty field for
            // the next one.
            record << std::exchange(field, QString());
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            ++i;
            record << std::exchange(field, QString());
            records << std::exchange(record, QStringList());
        } else {
            field += c;
        }
    }
    return records;
}

QByteArray FileBytesOf(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives empty bytes, so FileBytesContain then finds no non-empty
    // text in it.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool FileBytesContain(const QString &path, const QByteArray &text)
{
    return FileBytesOf(path).contains(text);
}

// The hostile texts of the test data, one a line, comments left out.
QStringList hostileTexts()
{
    // CHENGHENG_TESTDATA must be a string literal, since it is joined at compile time to the file
    // name inside QStringLiteral.
    QFile f(QStringLiteral(CHENGHENG_TESTDATA "/hostile-texts.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList texts;
    // Splitting on LF only means a CR at a line's end stays part of that text.
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n'))
        if (!line.isEmpty() && !line.startsWith(u'#'))
            texts << line;
    return texts;
}

} // namespace

class ToolTest : public testing::TestWithParam<Engine>
{
};

TEST_P(ToolTest, InitDbCreatesOnceThenRefusesWithNothingChanged)
{
    ScriptedPrompter prompter;
    TestDatabase t(GetParam(), false);
    const QString conn = t.ConnectionString();
    Result r = runTool({ u"--connection"_s, conn, u"init-db"_s });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(u"已在"_s)) << r.out.toStdString();

    // The changed option survives the refused second init-db, which shows the refusal rewrote
    // nothing.
    t.Db().ExecSql(u"update options set List='kept' where [Key]=25"_s);
    r = runTool({ u"--connection"_s, conn, u"init-db"_s });
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(u"已经有数据表"_s)) << r.err.toStdString();
    TRecordSet set(&t.Db());
    set.OpenSql(u"select List from options where [Key]=25"_s);
    EXPECT_EQ(set.DataSet()->Field(0)->AsString(), u"kept"_s);

    // 120 rows with 120 distinct codes and Ids 1 to 120 show demo-data filled an empty equipments
    // table and gave each item its own code.
    r = runTool({ u"--connection"_s, conn, u"demo-data"_s, u"--equipment"_s, u"120"_s });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    set.OpenSql(u"select count(*), count(distinct Code), min(Id), max(Id) from equipments"_s);
    EXPECT_EQ(set.DataSet()->Field(0)->AsInteger(), 120);
    EXPECT_EQ(set.DataSet()->Field(1)->AsInteger(), 120);
    EXPECT_EQ(set.DataSet()->Field(2)->AsInteger(), 1);
    EXPECT_EQ(set.DataSet()->Field(3)->AsInteger(), 120);
    // a second fill would mix two sample sets: refused
    EXPECT_EQ(runTool({ u"--connection"_s, conn, u"demo-data"_s }).code, 1);
}

TEST_P(ToolTest, OperatorsAreManagedWithTheProgramsRules)
{
    ScriptedPrompter prompter;
    TestDatabase t(GetParam());
    const QStringList db { u"--connection"_s, t.ConnectionString() };
    // The rights list 199,118 is stored with each right wrapped in commas, as ,199,,118,. Verify
    // checks the stored password against pw-1.
    Result r = runTool(db
                           + QStringList { u"operator"_s, u"add"_s, u"wang"_s, u"--password-stdin"_s, u"--name"_s,
                                           u"王五"_s, u"--rights"_s, u"199,118"_s },
                       QString(), "pw-1\n");
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    TRecordSet set(&t.Db());
    set.OpenSql(u"select [Password], Name, Rights from operator where LoginId='wang'"_s);
    ASSERT_EQ(set.RecordCount(), 1);
    EXPECT_TRUE(ZqPassword::Verify(set.DataSet()->Field(0)->AsString(), u"pw-1"_s));
    EXPECT_EQ(set.DataSet()->Field(1)->AsString(), u"王五"_s);
    EXPECT_EQ(set.DataSet()->Field(2)->AsString(), u",199,,118,"_s);

    // an existing login name is refused by the database
    r = runTool(db + QStringList { u"operator"_s, u"add"_s, u"wang"_s, u"--password-stdin"_s }, QString(), "other\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(r.err.isEmpty());

    // passwd finds sa when given SA, so login names match in any letter case.
    EXPECT_EQ(
        runTool(db + QStringList { u"operator"_s, u"passwd"_s, u"SA"_s, u"--password-stdin"_s }, QString(), "new-sa\n")
            .code,
        0);
    set.OpenSql(u"select [Password] from operator where LoginId='sa'"_s);
    EXPECT_TRUE(ZqPassword::Verify(set.DataSet()->Field(0)->AsString(), u"new-sa"_s));

    EXPECT_EQ(runTool(db + QStringList { u"operator"_s, u"rights"_s, u"wang"_s, u"1,100001"_s }).code, 0);
    set.OpenSql(u"select Rights from operator where LoginId='wang'"_s);
    EXPECT_EQ(set.DataSet()->Field(0)->AsString(), u",1,,100001,"_s);

    // A right that is not a number is wrong use (2), an unknown login is refused by the data (1),
    // and remove takes no extra argument (2).
    EXPECT_EQ(runTool(db + QStringList { u"operator"_s, u"rights"_s, u"wang"_s, u"1,x"_s }).code, 2);
    EXPECT_EQ(
        runTool(db + QStringList { u"operator"_s, u"passwd"_s, u"nobody"_s, u"--password-stdin"_s }, QString(), "x\n")
            .code,
        1);
    EXPECT_EQ(runTool(db + QStringList { u"operator"_s, u"remove"_s, u"wang"_s, u"x"_s }).code, 2);
}

TEST_P(ToolTest, ExportsTheLedgerAsTheOperatorSeesIt)
{
    ScriptedPrompter prompter;
    TestDatabase t(GetParam(), false);
    const QStringList db { u"--connection"_s, t.ConnectionString() };
    // li is added with right 10004 only, the right the rights test shows export needs.
    ASSERT_EQ(runTool(db + QStringList { u"demo-data"_s, u"--equipment"_s, u"40"_s, u"--no-history"_s }).code, 0);
    ASSERT_EQ(
        runTool(db + QStringList { u"operator"_s, u"add"_s, u"li"_s, u"--password-stdin"_s, u"--rights"_s, u"10004"_s },
                QString(), "x\n")
            .code,
        0);
    // li may export, and see only the JX codes and no model
    t.Db().ExecSql(u"insert into coderight(LoginId, IsFree, Prefix, ValueVisible, PartnoVisible, FactoryVisible, "
                   u"DayEdit, ChangeHint) values ('li', :F, 'JX', :T, :F, :T, :F, :F)"_s,
                   { Param(u"F"_s, false), Param(u"T"_s, true) });
    QTemporaryDir dir;
    // Each call removes the previous file, so a failed run cannot be judged by an old export.
    const auto exportFor = [&](const QStringList &extra) {
        const QString file = dir.filePath(u"ledger.csv"_s);
        QFile::remove(file);
        const Result r = runTool(
            db + QStringList { u"export"_s, u"--ledger"_s, u"--format"_s, u"csv"_s, u"--out"_s, file } + extra);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        QStringList lines = QString::fromUtf8(f.readAll()).remove(QChar(0xFEFF)).split(u"\r\n"_s, Qt::SkipEmptyParts);
        return lines;
    };
    const QStringList all = exportFor({});
    // One header and 40 rows. SkipEmptyParts drops the empty piece after the last CR LF.
    ASSERT_EQ(all.size(), 41);
    EXPECT_TRUE(all.front().contains(u"设备编号"_s));
    EXPECT_TRUE(all.front().contains(u"型号规格"_s));
    TRecordSet set(&t.Db());
    set.OpenSql(u"select count(*) from equipments where Code like 'JX%'"_s);
    const int jx = set.DataSet()->Field(0)->AsInteger();
    const QStringList li = exportFor({ u"--operator"_s, u"li"_s });
    // li gets only as many data lines as there are JX codes. Each line holds ,JX- and 无权限 where
    // his hidden column would be.
    EXPECT_EQ(li.size(), jx + 1);
    for (qsizetype i = 1; i < li.size(); ++i) {
        EXPECT_TRUE(li[i].contains(u",JX-"_s)) << li[i].toStdString();
        EXPECT_TRUE(li[i].contains(u"无权限"_s)) << li[i].toStdString();
    }
    // The lowercase keyword jx- matches as many rows as there are JX codes, so the keyword ignores
    // letter case here.
    const QStringList keyword = exportFor({ u"--keyword"_s, u"jx-"_s });
    EXPECT_EQ(keyword.size(), jx + 1);

    // pdf is not an export format (2), and an unknown operator is refused by the data (1).
    EXPECT_EQ(
        runTool(db
                + QStringList { u"export"_s, u"--ledger"_s, u"--format"_s, u"pdf"_s, u"--out"_s, dir.filePath(u"x"_s) })
            .code,
        2);
    EXPECT_EQ(runTool(db
                      + QStringList { u"export"_s, u"--ledger"_s, u"--format"_s, u"csv"_s, u"--out"_s,
                                      dir.filePath(u"x"_s), u"--operator"_s, u"nobody"_s })
                  .code,
              1);
}

TEST_P(ToolTest, TheLedgerKeywordFindsOnlyWhatTheOperatorSees)
{
    ScriptedPrompter prompter;
    TestDatabase t(GetParam(), false);
    const QStringList db { u"--connection"_s, t.ConnectionString() };
    ASSERT_EQ(runTool(db + QStringList { u"demo-data"_s, u"--equipment"_s, u"40"_s, u"--no-history"_s }).code, 0);
    t.Db().ExecSql(u"insert into [operator](LoginId, Name, Rights) values('li', 'li', ',10004,')"_s);
    // li may export, but see neither model nor maker; one piece of equipment carries a
    // model and a maker nobody else has
    t.Db().ExecSql(u"insert into coderight(LoginId, IsFree, Prefix, ValueVisible, PartnoVisible, FactoryVisible, "
                   u"DayEdit, ChangeHint) values ('li', :F, '', :F, :F, :F, :F, :F)"_s,
                   { Param(u"F"_s, false) });
    // One row gets a part number and a maker that no other row has, so a keyword search for either
    // can find at most that row.
    t.Db().ExecSql(u"update equipments set PartNo='SECRET-PN-47', Manufactory='秘密机床厂' where Id="
                   u"(select min(Id) from equipments)"_s);
    QTemporaryDir dir;
    // Returns the number of data lines, which is the line count less one for the header.
    const auto rows = [&](const QStringList &extra) {
        const QString file = dir.filePath(u"ledger.csv"_s);
        QFile::remove(file);
        const Result r = runTool(
            db + QStringList { u"export"_s, u"--ledger"_s, u"--format"_s, u"csv"_s, u"--out"_s, file } + extra);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts).size() - 1;
    };
    TRecordSet set(&t.Db());
    set.OpenSql(u"select count(*) from equipments"_s);
    const int all = set.DataSet()->Field(0)->AsInteger();
    const QStringList li { u"--operator"_s, u"li"_s };
    // sa finds the one marked row by model or by maker. li, who may see neither, finds nothing by
    // them, not even by part of the model in another letter case. He finds every row by 无权限, the
    // text he sees in their place, so the keyword is matched against what the operator sees.
    const struct
    {
        const char *what;
        QStringList args;
        int rows;
    } cases[] = {
        { "sa, the model", { u"--keyword"_s, u"SECRET-PN-47"_s }, 1 },
        { "sa, the maker", { u"--keyword"_s, u"秘密机床厂"_s }, 1 },
        { "li, the hidden model", li + QStringList { u"--keyword"_s, u"SECRET-PN-47"_s }, 0 },
        { "li, part of it", li + QStringList { u"--keyword"_s, u"secret"_s }, 0 },
        { "li, the hidden maker", li + QStringList { u"--keyword"_s, u"秘密机床厂"_s }, 0 },
        { "li, what he sees instead", li + QStringList { u"--keyword"_s, u"无权限"_s }, all },
    };
    for (const auto &c : cases)
        EXPECT_EQ(rows(c.args), c.rows) << c.what;

    // limited to one department that is then removed, li sees nothing
    set.OpenSql(u"select max(UseDeptId) from equipments"_s);
    const int dept = set.DataSet()->Field(0)->AsInteger();
    // A deptrights row limits li to one department. Once its equipment is moved out and the
    // department deleted, he sees no rows at all, not every row.
    t.Db().ExecSql(u"insert into deptrights(Id, OperatorId, DeptId) values(1, 'li', :D)"_s, { Param(u"D"_s, dept) });
    EXPECT_GT(rows(li), 0);
    t.Db().ExecSql(u"update equipments set UseDeptId=null where UseDeptId=:D"_s, { Param(u"D"_s, dept) });
    t.Db().ExecSql(u"delete from department where Id=:D"_s, { Param(u"D"_s, dept) });
    EXPECT_EQ(rows(li), 0);
}

TEST_P(ToolTest, ExportsEveryRowAndColumnOfOneOfTheSystemsTables)
{
    ScriptedPrompter prompter;
    TestDatabase t(GetParam());
    const QStringList db { u"--connection"_s, t.ConnectionString() };
    // a text that needs quoting, and a row with empty values
    const QString awkward = u"a,b \"c\"\r\nd"_s;
    // Row 900 holds a comma, quotes and a CR LF in one value. Row 901 has nulls, which must come
    // out as empty fields.
    t.Db().ExecSql(u"insert into options([Key], List, Label) values (900, :List, 'x'), (901, null, null)"_s,
                   { Param(u"List"_s, awkward) });
    QTemporaryDir dir;
    const QString file = dir.filePath(u"options.csv"_s);
    // any letter case names the table; the schema's spelling is used
    const Result r = runTool(
        db + QStringList { u"export"_s, u"--table"_s, u"OPTIONS"_s, u"--format"_s, u"csv"_s, u"--out"_s, file });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // stdout names the table in the schema's spelling, options, though OPTIONS was asked for.
    EXPECT_TRUE(r.out.contains(u"options"_s)) << r.out.toStdString();

    const QList<QStringList> records = readCsv(file);
    TRecordSet set(&t.Db());
    set.OpenSql(u"select count(*) from options"_s);
    // One record per row plus the header. This holds only if the CR LF inside the quoted value
    // stays in its field.
    ASSERT_EQ(records.size(), set.DataSet()->Field(0)->AsInteger() + 1);
    // the version of each row, its last writer and time close every table
    EXPECT_EQ(records.front(),
              (QStringList { u"Key"_s, u"List"_s, u"Label"_s, u"RowVer"_s, u"RowMan"_s, u"RowTime"_s }));
    for (const QStringList &record : records)
        EXPECT_EQ(record.size(), 6) << record.join(u'|').toStdString();
    // The rows with keys 900 and 901 must be the last two records. Their RowVer is 0 and their
    // RowMan and RowTime are empty.
    EXPECT_EQ(records[records.size() - 2], (QStringList { u"900"_s, awkward, u"x"_s, u"0"_s, QString(), QString() }));
    EXPECT_EQ(records.back(), (QStringList { u"901"_s, QString(), QString(), u"0"_s, QString(), QString() }));

    // the other formats write the same table
    for (const QString &format : { u"txt"_s, u"html"_s, u"xlsx"_s }) {
        const QString out = dir.filePath(u"company."_s + format);
        // --table=Company is the joined form. For txt, html and xlsx only a non-empty file is
        // checked, not its content.
        const Result other
            = runTool(db + QStringList { u"export"_s, u"--table=Company"_s, u"--format"_s, format, u"--out"_s, out });
        EXPECT_EQ(other.code, 0) << format.toStdString() << ": " << other.err.toStdString();
        EXPECT_GT(QFile(out).size(), 0) << format.toStdString();
    }
}

TEST_P(ToolTest, RefusesATableNameThatIsNotOneOfTheSystemsTables)
{
    ScriptedPrompter prompter;
    TestDatabase t(GetParam());
    const QStringList db { u"--connection"_s, t.ConnectionString() };
    // a table of the database that the system does not know is refused too
    t.Db().ExecSql(u"create table x (Id integer)"_s);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"out.csv"_s);
    // The names cover a statement appended after a real name, an unknown name, a table the
    // database has but the system does not, a real name with a trailing blank, and an empty name.
    // Each must be wrong use with no file written, and afterwards both x and equipments still
    // exist.
    QStringList names { u"equipments; drop table x"_s, u"nosuchtable"_s, u"x"_s, u"equipments "_s, QString() };
    names += hostileTexts();
    // At least 36 texts must come from the test data, so the loop covers more than the five fixed
    // names.
    ASSERT_GT(names.size(), 40);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const Result r
            = runTool(db + QStringList { u"export"_s, u"--table"_s, name, u"--format"_s, u"csv"_s, u"--out"_s, file });
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.err.contains(u"没有名为"_s)) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(file));
    }
    EXPECT_TRUE(t.Db().TableExists(u"x"_s));
    EXPECT_TRUE(t.Db().TableExists(u"equipments"_s));
    // the ledger and a table at once, or a table with the ledger's options: wrong use
    for (const QStringList &extra : { QStringList { u"--ledger"_s }, QStringList { u"--keyword"_s, u"a"_s },
                                      QStringList { u"--operator"_s, u"sa"_s } })
        EXPECT_EQ(
            runTool(db
                    + QStringList { u"export"_s, u"--table"_s, u"options"_s, u"--format"_s, u"csv"_s, u"--out"_s, file }
                    + extra)
                .code,
            2)
            << extra.join(u' ').toStdString();
    // --ledger, --keyword and --operator, even --operator sa, each make a table export wrong use,
    // and none of those runs may leave the file.
    EXPECT_FALSE(QFile::exists(file));
}

TEST_P(ToolTest, ADatabaseOfAnotherApplicationIsNamedInOneLine)
{
    ScriptedPrompter prompter;
    TestDatabase t(GetParam(), false);
    // The database holds only another program's table. Every command must see it is not the tool's
    // own before writing, so Tables() still lists invoices alone at the end.
    t.Db().ExecCommand(u"create table invoices (Id integer)"_s);
    const QStringList db { u"--connection"_s, t.ConnectionString() };
    QTemporaryDir dir;
    const QString file = dir.filePath(u"out.csv"_s);
    const QList<QStringList> commands {
        { u"export"_s, u"--ledger"_s, u"--format"_s, u"csv"_s, u"--out"_s, file },
        { u"export"_s, u"--table"_s, u"options"_s, u"--format"_s, u"csv"_s, u"--out"_s, file },
        { u"demo-data"_s, u"--equipment"_s, u"5"_s },
    };
    for (const QStringList &command : commands) {
        SCOPED_TRACE(command.join(u' ').toStdString());
        // The data folder is the temporary one, so nothing is written into the user's own folder.
        const Result r = runTool(db + command, dir.path());
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.startsWith(u"不是本系统的数据库: "_s)) << r.err.toStdString();
        // The message must be one line: its newline is the only one on stderr.
        EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(file));
    }
    // nothing was created beside the other application's table
    EXPECT_EQ(t.Db().Tables(), QStringList { u"invoices"_s });
}

TEST_P(ToolTest, AnOlderDatabaseIsBroughtUpToDateAndANewerOneRefused)
{
    ScriptedPrompter prompter;
    TestDatabase t(GetParam());
    TDatabase &db = t.Db();
    const QStringList conn { u"--connection"_s, t.ConnectionString() };
    QTemporaryDir dir;
    const QString file = dir.filePath(u"out.csv"_s);
    const auto reports = [&db] {
        TRecordSet set(&db);
        set.OpenSql(u"select count(*) from report"_s);
        return set.DataSet()->Field(0)->AsInteger();
    };
    const int shipped = reports();
    ASSERT_GT(shipped, 0);
    const QStringList commands[] = {
        { u"export"_s, u"--table"_s, u"options"_s, u"--format"_s, u"csv"_s, u"--out"_s, file },
        { u"demo-data"_s, u"--equipment"_s, u"5"_s },
    };
    for (const QStringList &command : commands) {
        SCOPED_TRACE(command.join(u' ').toStdString());
        // as an older program left it
        db.ExecSql(u"delete from report"_s);
        // Removing the reports and every schema_version row above 1 leaves a version-1 database
        // without its shipped reports. Any command must then upgrade it, restore the same number
        // of reports, and say so on stderr.
        db.ExecSql(u"delete from schema_version where Version>1"_s);
        Result r = runTool(conn + command, dir.path());
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(u"升级到版本 %1"_s.arg(TSchema::CurrentVersion))) << r.err.toStdString();
        EXPECT_EQ(TSchema::Version(db), TSchema::CurrentVersion);
        EXPECT_EQ(reports(), shipped);

        // a database of a newer program is left as it is
        db.ExecSql(u"insert into schema_version (Version) values (:Version)"_s,
                   { Param(u"Version"_s, TSchema::CurrentVersion + 1) });
        // With a version one past CurrentVersion the command exits 1 and writes no file. The row
        // is then deleted, so the next command starts at the current version.
        QFile::remove(file);
        r = runTool(conn + command, dir.path());
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(u"新,请使用新版本的程序"_s)) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(file));
        db.ExecSql(u"delete from schema_version where Version>:Version"_s,
                   { Param(u"Version"_s, TSchema::CurrentVersion) });
    }
}

TEST_P(ToolTest, UpgradeBringsAnOlderDatabaseUpToDateAndChangesNothingElse)
{
    ScriptedPrompter prompter;
    TestDatabase t(GetParam());
    TDatabase &db = t.Db();
    const QStringList conn { u"--connection"_s, t.ConnectionString() };
    QTemporaryDir dir;
    const auto reports = [&db] {
        TRecordSet set(&db);
        set.OpenSql(u"select count(*) from report"_s);
        return set.DataSet()->Field(0)->AsInteger();
    };
    const int shipped = reports();
    const auto makeOlder = [&db] {
        db.ExecSql(u"delete from report"_s);
        db.ExecSql(u"delete from schema_version where Version>1"_s);
    };

    // wrong use changes nothing
    makeOlder();
    // An extra word and an empty --backup value are both wrong use and leave the database at
    // version 1.
    const QStringList wrongUses[] = { { u"upgrade"_s, u"now"_s }, { u"upgrade"_s, u"--backup="_s } };
    for (const QStringList &args : wrongUses) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const Result r = runTool(conn + args, dir.path());
        EXPECT_EQ(r.code, 2) << r.err.toStdString();
        EXPECT_EQ(TSchema::Version(db), 1);
    }
    // a backup that fails: refused before any step
    Result r = runTool(conn + QStringList { u"upgrade"_s, u"--backup"_s, dir.filePath(u"missing/before.bak"_s) },
                       dir.path());
    // The backup's folder does not exist, so the backup fails and the upgrade stops before its
    // first step: still version 1 with no reports.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(u"没有升级"_s)) << r.err.toStdString();
    EXPECT_EQ(TSchema::Version(db), 1);
    EXPECT_EQ(reports(), 0);

    // the backup first, then the steps
    const QString backup = dir.filePath(u"before.bak"_s);
    // With a working backup the file is written and non-empty, and the upgrade ends at
    // CurrentVersion with the shipped reports restored.
    r = runTool(conn + QStringList { u"upgrade"_s, u"--backup"_s, backup }, dir.path());
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(backup).size() > 0);
    EXPECT_EQ(TSchema::Version(db), TSchema::CurrentVersion);
    EXPECT_EQ(reports(), shipped);

    makeOlder();
    r = runTool(conn + QStringList { u"upgrade"_s }, dir.path());
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(u"从版本 1 升级到版本 %1"_s.arg(TSchema::CurrentVersion))) << r.out.toStdString();
    EXPECT_EQ(TSchema::Version(db), TSchema::CurrentVersion);
    EXPECT_EQ(reports(), shipped);

    // Upgrading a database that is already current is no error and says it is up to date.
    r = runTool(conn + QStringList { u"upgrade"_s }, dir.path());
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(u"已是最新版本"_s)) << r.out.toStdString();

    // a newer database is refused with a non-zero exit, as it is
    db.ExecSql(u"insert into schema_version (Version) values (:Version)"_s,
               { Param(u"Version"_s, TSchema::CurrentVersion + 1) });
    // A newer database exits 1, and its version row is left as it was.
    r = runTool(conn + QStringList { u"upgrade"_s }, dir.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(u"新,请使用新版本的程序"_s)) << r.err.toStdString();
    EXPECT_EQ(TSchema::Version(db), TSchema::CurrentVersion + 1);
}

TEST_P(ToolTest, DemoDataGoesOnlyIntoANewDatabase)
{
    ScriptedPrompter prompter;
    QTemporaryDir home;
    const QStringList tables { u"department"_s, u"equicatas"_s, u"equikinds"_s, u"equipments"_s };
    for (const QString &table : tables) {
        SCOPED_TRACE(table.toStdString());
        TestDatabase t(GetParam());
        // A single row with Id 7 in any one of the four tables is enough for the database not to
        // count as new. After the refusal that row must be the only one across all four tables.
        t.Db().ExecSql(u"insert into %1(Id) values (7)"_s.arg(table));
        const Result r = runTool({ u"--connection"_s, t.ConnectionString(), u"demo-data"_s, u"--equipment"_s, u"5"_s },
                                 home.path());
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(u"示例数据只写入新建的数据库"_s)) << r.err.toStdString();
        TRecordSet set(&t.Db());
        for (const QString &other : tables) {
            set.OpenSql(u"select count(*) from %1"_s.arg(other));
            EXPECT_EQ(set.DataSet()->Field(0)->AsInteger(), other == table ? 1 : 0) << other.toStdString();
        }
    }
}

TEST_P(ToolTest, ConnectionStringsHoldAnyValueQuoted)
{
    ScriptedPrompter prompter;
    QTemporaryDir home;
    TestDatabase t(GetParam());
    // the test's string in another spelling: keys in other letter cases, the
    // values quoted, the database named last
    const TConnectionString given(t.ConnectionString());
    QString conn;
    // Each key is upper-cased and each value single-quoted with inner quotes doubled, so it's
    // becomes 'it''s'. Pairs are joined with " ; " and a trailing separator.
    for (const auto &[key, value] : given.Pairs())
        conn += key.toUpper() + u" = '"_s + QString(value).replace(u"'"_s, u"''"_s) + u"' ; "_s;
    QTemporaryDir dir;
    const QString file = dir.filePath(u"company.csv"_s);
    const Result r = runTool(
        { u"--connection"_s, conn, u"export"_s, u"--table"_s, u"company"_s, u"--format"_s, u"csv"_s, u"--out"_s, file },
        home.path());
    EXPECT_EQ(r.code, 0) << conn.toStdString() << "\n" << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(file));
}

INSTANTIATE_TEST_SUITE_P(Engines, ToolTest, testing::ValuesIn(TestEngines()), EngineName);

TEST(Tool, ChoosesTheDatabaseAndReportsFailures)
{
    QTemporaryDir home;
    // the default database of the data folder
    Result r = runTool({ u"--home"_s, home.path(), u"init-db"_s });
    // --home alone makes init-db create zqbase.db in that folder.
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(home.filePath(u"zqbase.db"_s)));

    const QString file = home.filePath(u"other.db"_s);
    // init-db on a new SQLite file succeeds, and a second init-db on the same file is refused with
    // 1.
    EXPECT_EQ(runTool({ u"--sqlite"_s, file, u"init-db"_s }).code, 0);
    EXPECT_EQ(runTool({ u"--sqlite"_s, file, u"init-db"_s }).code, 1);

    // A connection that cannot be made exits 1 with the connection failure message. An unknown
    // command, an equipment count that is not a number, and no arguments at all are wrong use.
    r = runTool({ u"--connection"_s, u"Provider=Nothing;"_s, u"init-db"_s });
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(u"连接时失败"_s)) << r.err.toStdString();
    EXPECT_EQ(runTool({ u"no-such-command"_s }).code, 2);
    EXPECT_EQ(runTool({ u"--sqlite"_s, file, u"demo-data"_s, u"--equipment"_s, u"many"_s }).code, 2);
    EXPECT_EQ(runTool({}).code, 2);
}

TEST(Tool, WrongUseNamesWhatIsWrongAndCreatesNothing)
{
    QTemporaryDir home; // the data folder of the environment
    QTemporaryDir dir;
    const QString typo = dir.filePath(u"typo/x"_s);
    const QString out = dir.filePath(u"out.csv"_s);
    struct Case
    {
        QStringList args;
        QString says; // in the one line on the error output, or empty for the usage
    };
    const QList<Case> cases {
        // an empty value would quietly mean the default database or folder
        { { u"--sqlite"_s, QString(), u"init-db"_s }, u"--sqlite 的值是空的"_s },
        { { u"--sqlite="_s, u"init-db"_s }, u"--sqlite 的值是空的"_s },
        { { u"--sqlite"_s, u" "_s, u"demo-data"_s }, u"--sqlite 的值是空的"_s },
        { { u"--connection"_s, QString(), u"init-db"_s }, u"--connection 的值是空的"_s },
        { { u"--home"_s, QString(), u"init-db"_s }, u"--home 的值是空的"_s },
        { { u"init-db"_s, u"--sqlite"_s }, u"--sqlite 后面缺少"_s },
        { { u"--home"_s, typo, u"--sqlite"_s, out, u"--connection"_s, u"Provider=SQLite"_s, u"init-db"_s },
          u"只能选一个"_s },
        // help, unknown commands and a command's wrong use
        { { u"--home"_s, typo, u"help"_s }, QString() },
        { { u"--home"_s, typo }, QString() },
        { { u"--home"_s, typo, u"no-such-command"_s }, QString() },
        { { u"--home"_s, typo, u"init-db"_s, u"extra"_s }, QString() },
        { { u"--home"_s, typo, u"demo-data"_s, u"--equipment"_s, u"many"_s }, u"设备数量无效"_s },
        { { u"--home"_s, typo, u"config"_s, u"--provider"_s, u"oracle"_s }, QString() },
        { { u"--home"_s, typo, u"config"_s, u"--provider"_s, u"sqlite"_s, u"--file"_s, QString() },
          u"--file 的值是空的"_s },
        { { u"--home"_s, typo, u"export"_s, u"--ledger"_s, u"--format"_s, u"pdf"_s, u"--out"_s, out },
          u"不支持的格式: pdf"_s },
        { { u"--home"_s, typo, u"export"_s, u"--ledger"_s, u"--out"_s, out }, u"--format"_s },
        { { u"--home"_s, typo, u"export"_s, u"--format"_s, u"csv"_s, u"--out"_s, out }, u"--ledger"_s },
        { { u"--home"_s, typo, u"export"_s, u"--ledger"_s, u"--table"_s, u"options"_s, u"--format"_s, u"csv"_s,
            u"--out"_s, out },
          u"只能选一个"_s },
        { { u"--home"_s, typo, u"export"_s, u"--format"_s, u"csv"_s, u"--out"_s, out, u"--table"_s },
          u"--table 后面缺少"_s },
        { { u"--home"_s, typo, u"export"_s, u"--ledger"_s, u"--format"_s, u"csv"_s }, u"--out"_s },
        { { u"--home"_s, typo, u"export"_s, u"--ledger"_s, u"--format"_s, u"csv"_s, u"--out"_s, out, u"x"_s },
          u"无法识别的参数: x"_s },
    };
    // Most cases pass --home with a path under the missing folder typo, so any side effect would
    // create it. After each run, typo and out must not exist and the environment's home folder
    // must still be empty. Cases with no message must print the usage on either stream.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const Result r = runTool(c.args, home.path());
        EXPECT_EQ(r.code, 2);
        if (c.says.isEmpty()) {
            EXPECT_TRUE(r.out.contains(u"用法"_s) || r.err.contains(u"用法"_s));
        } else {
            EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
            // A named error is exactly one line on stderr.
            EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"typo"_s)));
        EXPECT_FALSE(QFileInfo::exists(out));
        EXPECT_TRUE(QDir(home.path()).isEmpty());
    }
    // a command that uses the data folder creates it
    const Result r = runTool({ u"--home"_s, typo, u"init-db"_s }, home.path());
    // init-db is the one command here that creates the data folder, parents included. It creates
    // it only at the --home path, leaving the environment's folder empty.
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(typo + u"/zqbase.db"_s).isFile());
    EXPECT_TRUE(QDir(home.path()).isEmpty());
}

TEST(Tool, ASqliteFileNameIsTakenWhole)
{
    QTemporaryDir home;
    QTemporaryDir dir;
    // Each name holds characters a connection string treats as separators or key syntax, or
    // quotes. The file must be created under its whole name, stdout must name it, and an export
    // from it must find the sa operator.
    for (const QString &name : { u"a;b.db"_s, u"x=1;Provider=Nothing.db"_s, u"it's \"q\".db"_s }) {
        SCOPED_TRACE(name.toStdString());
        const QString file = dir.filePath(name);
        Result r = runTool({ u"--sqlite"_s, file, u"init-db"_s }, home.path());
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(file)) << r.out.toStdString();
        EXPECT_TRUE(QFileInfo(file).isFile());
        const QString csv = dir.filePath(u"out.csv"_s);
        r = runTool(
            { u"--sqlite"_s, file, u"export"_s, u"--table"_s, u"operator"_s, u"--format"_s, u"csv"_s, u"--out"_s, csv },
            home.path());
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(FileBytesContain(csv, "sa"));
        QFile::remove(csv);
    }
    // nothing beside the three files, none cut at a semicolon
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

TEST(Tool, KeepsItsDataFolderPrivateAndRefusesAnOpenOne)
{
    // lstat reads a symbolic link's own mode rather than its target's. The mask 07777 keeps the
    // permission and special bits, and -1 means the path could not be examined.
    const auto modeOf = [](const QString &path) {
        struct stat st = {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    QTemporaryDir root;
    // made whatever the umask: folders 0700, files 0600
    const QString fresh = root.filePath(u"fresh/home"_s);
    // With umask 0, new files would keep every bit the tool asks for, so the modes checked below
    // must come from the tool's own choice. The old mask is restored before any ASSERT could
    // return early.
    const mode_t old = ::umask(0);
    const Result made = runTool({ u"--home"_s, fresh, u"init-db"_s });
    const Result configured = runTool({ u"--home"_s, fresh, u"config"_s, u"--provider"_s, u"sqlite"_s });
    ::umask(old);
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
    ASSERT_EQ(configured.code, 0) << configured.err.toStdString();
    EXPECT_EQ(modeOf(root.filePath(u"fresh"_s)), 0700);
    EXPECT_EQ(modeOf(fresh), 0700);
    EXPECT_EQ(modeOf(fresh + u"/zqbase.db"_s), 0600);
    EXPECT_EQ(modeOf(fresh + u"/cfg.ini"_s), 0600);

    // a folder others may write to: one line, and nothing is written in it
    const QString open = root.filePath(u"open"_s);
    ASSERT_TRUE(QDir().mkdir(open));
    // Mode 0777 lets other users write to the folder. Both commands must stop with exit 1 and one
    // line, and leave the folder empty.
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    for (const QStringList &command :
         { QStringList { u"init-db"_s }, QStringList { u"config"_s, u"--provider"_s, u"sqlite"_s } }) {
        const Result r = runTool(QStringList { u"--home"_s, open } + command);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.startsWith(u"数据文件夹无法使用: 文件夹 %1 允许其他用户写入"_s.arg(open)))
            << r.err.toStdString();
        EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(QDir(open).isEmpty());
    }
}

TEST(Tool, WritesTheConnectionSettingsAsTheDialogDoes)
{
    QTemporaryDir home;
    // The test process writes the last login Id into the same cfg.ini through TConfiger and then
    // widens its permissions. The tool's rewrite must keep that value and narrow the mode again.
    ZqPaths::SetDataFolder(home.path());
    const QString cfg = TConfiger::ConfigPath();
    TConfiger::WriteLastLoginId(u"wang"_s);
    QFile::setPermissions(cfg, QFile::permissions(cfg) | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QStringList config { u"--home"_s, home.path(), u"config"_s };
    const QString password = u"s3cret-密码"_s;

    // The password comes on stdin. It must appear neither on stdout nor as plain bytes in cfg.ini,
    // yet a TConfiger reading the file gets it back.
    Result r = runTool(config
                           + QStringList { u"--provider"_s, u"postgresql"_s, u"--server"_s, u"pg.example"_s,
                                           u"--port"_s, u"6543"_s, u"--database"_s, u"zq"_s, u"--user"_s, u"u1"_s,
                                           u"--password-stdin"_s },
                       QString(), (password + u"\n"_s).toUtf8());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(password));
    {
        TConfiger c;
        // For postgresql the provider index is ProviderServer, and the server values are held in
        // the Mssql-named fields.
        EXPECT_EQ(c.ProviderIdx, TConfiger::ProviderServer);
        const QStringList values { c.MssqlServer, c.MssqlDb, c.MssqlUser, c.MssqlPw };
        EXPECT_EQ(values, (QStringList { u"pg.example"_s, u"zq"_s, u"u1"_s, password }));
        EXPECT_EQ(c.MssqlPort, 6543);
        const QString conn = c.GetConnectionString();
        EXPECT_EQ(TDatabase::ConnectionValueOf(conn, u"Provider"_s), TDatabase::PostgresProvider);
        EXPECT_EQ(TDatabase::ConnectionValueOf(conn, u"Password"_s), password);
        EXPECT_EQ(TConfiger::ResolveAlias(u"pg.example"_s), std::make_pair(u"pg.example"_s, 6543));
        EXPECT_EQ(TConfiger::ReadLastLoginId(), u"wang"_s);
    }
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther | QFileDevice::ExeOwner;
    // Masking with the group, other and owner-execute bits plus owner read and write must leave
    // only owner read and write, so the file ends as 0600.
    EXPECT_EQ(QFile::permissions(cfg) & (others | QFileDevice::ReadOwner | QFileDevice::WriteOwner),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_FALSE(FileBytesContain(cfg, password.toUtf8()));
    EXPECT_FALSE(FileBytesContain(cfg, "s3cret"));

    // the single-user file; the server's settings stay for a later switch back
    r = runTool(config + QStringList { u"--provider"_s, u"sqlite"_s, u"--file"_s, u"shared/zq.db"_s });
    // A relative --file is stored as an absolute path ending in that file, and DefaultCon is off
    // because a file was named.
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    {
        TConfiger c;
        EXPECT_EQ(c.ProviderIdx, TConfiger::ProviderFile);
        EXPECT_FALSE(c.DefaultCon);
        EXPECT_TRUE(QFileInfo(c.JetFile).isAbsolute()) << c.JetFile.toStdString();
        EXPECT_TRUE(c.JetFile.endsWith(u"/shared/zq.db"_s)) << c.JetFile.toStdString();
        EXPECT_EQ(c.MssqlPw, password);
    }
    // sqlite without --file brings back the default connection string.
    ASSERT_EQ(runTool(config + QStringList { u"--provider"_s, u"SQLite"_s }).code, 0);
    EXPECT_EQ(TConfiger().GetConnectionString(), TConfiger::DefaultConnectionString());

    // wrong use changes nothing; a password is never taken from the command line
    const QByteArray before = FileBytesOf(cfg);
    // The cases are a password on the command line in both forms, an unknown provider, no options,
    // a port that is not a number or above 65535, the other provider's options, and an extra word.
    // Each exits 2 with a message, and cfg.ini must stay byte for byte as before even with a
    // password waiting on stdin.
    const QList<QStringList> wrong {
        { u"--provider"_s, u"postgresql"_s, u"--server"_s, u"h"_s, u"--database"_s, u"d"_s, u"--password"_s,
          u"pw-on-line"_s },
        { u"--provider"_s, u"postgresql"_s, u"--server"_s, u"h"_s, u"--database"_s, u"d"_s,
          u"--password=pw-on-line"_s },
        { u"--provider"_s, u"oracle"_s },
        {},
        { u"--provider"_s, u"postgresql"_s, u"--server"_s, u"h"_s, u"--database"_s, u"d"_s, u"--port"_s, u"54x"_s },
        { u"--provider"_s, u"postgresql"_s, u"--server"_s, u"h"_s, u"--database"_s, u"d"_s, u"--port"_s, u"70000"_s },
        { u"--provider"_s, u"postgresql"_s, u"--file"_s, u"x.db"_s },
        { u"--provider"_s, u"sqlite"_s, u"--server"_s, u"h"_s },
        { u"--provider"_s, u"sqlite"_s, u"--password-stdin"_s },
        { u"--provider"_s, u"sqlite"_s, u"extra"_s },
    };
    for (const QStringList &extra : wrong) {
        SCOPED_TRACE(extra.join(u' ').toStdString());
        r = runTool(config + extra, QString(), "pw-on-stdin\n");
        EXPECT_EQ(r.code, 2);
        EXPECT_FALSE(r.err.isEmpty());
        EXPECT_EQ(FileBytesOf(cfg), before);
    }
    // a new workstation: no cfg.ini yet, and a server without a database
    QTemporaryDir fresh;
    // A server setting without --database is wrong use, and in a fresh folder no cfg.ini may be
    // created.
    r = runTool({ u"--home"_s, fresh.path(), u"config"_s, u"--provider"_s, u"postgresql"_s, u"--server"_s, u"h"_s });
    EXPECT_EQ(r.code, 2);
    EXPECT_FALSE(QFile::exists(fresh.filePath(u"cfg.ini"_s)));
}
