/*
 * Checks that the tool takes its database from a data folder's settings. The fixture writes
 * connection settings for the test database into a temporary home with the tool's config command.
 * The tests then run export, init-db, backup and restore with only --home. Further cases cover the
 * folder's default database file, a remote configuration service that answers nothing, and backup
 * refusals that must be a single line even when pg_dump writes several.
 */
#include "data/Database.h"
#include "data/Paths.h"
#include "data/RecordSet.h"
#include "proj/Configer.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

struct ToolRun
{
    int code;
    QString out, err;
};

// The input is written and standard input closed at once, so a --password-stdin read ends at the
// given text.
ToolRun runTool(const QStringList &args, const QByteArray &input = QByteArray(),
                const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QString::fromUtf8(CHENGHENG_TOOL), args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(600000);
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
             QString::fromUtf8(p.readAllStandardError()) };
}

QString fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// A data folder whose connection settings name the test's database: the
// tool works on that database, as the program started on the folder would.
class ToolConnection : public testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid() && dir.isValid());
        test = std::make_unique<TestDatabase>(GetParam());
        // Company is emptied and given one known row, so export and restore below can tell this
        // database from any other.
        test->Db().ExecSql(u"delete from Company"_s);
        test->Db().ExecSql(u"insert into Company(Id, CompanyName) values(1, '配置中的数据库')"_s);
        const QString conn = test->ConnectionString();
        // Every setting comes from the test database's own connection string, so the folder's
        // settings name exactly that database.
        const auto value = [&conn](const QString &key) { return TDatabase::ConnectionValueOf(conn, key); };
        password = value(u"Password"_s);
        QStringList config { u"--home"_s, home.path(), u"config"_s };
        if (GetParam() == Engine::PostgreSQL)
            config << u"--provider"_s << u"postgresql"_s << u"--server"_s << value(u"Data Source"_s) << u"--port"_s
                   << value(u"Port"_s) << u"--database"_s << value(u"Initial Catalog"_s) << u"--user"_s
                   << value(u"User ID"_s) << u"--password-stdin"_s;
        else
            config << u"--provider"_s << u"sqlite"_s << u"--file"_s << value(u"Data Source"_s);
        // The password goes on standard input with a newline, not on the command line; SQLite is
        // sent the same input without asking for it.
        const ToolRun r = runTool(config, (password + u"\n"_s).toUtf8());
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
    }

    QString Home(const QString &name) const { return QDir(home.path()).filePath(name); }

    ScriptedPrompter prompter;
    QTemporaryDir home, dir;
    std::unique_ptr<TestDatabase> test;
    QString password;
};

TEST_P(ToolConnection, TheDataFolderMeansTheDatabaseItsSettingsName)
{
    const QString csv = dir.filePath(u"company.csv"_s);
    ToolRun r = runTool({ u"--home"_s, home.path(), u"export"_s, u"--table"_s, u"Company"_s, u"--format"_s, u"csv"_s,
                          u"--out"_s, csv });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(fileText(csv).contains(u"配置中的数据库"_s));
    // the first line says which database, never with its password
    const QString first = r.out.section(u'\n', 0, 0);
    EXPECT_TRUE(first.startsWith(u"数据库: "_s)) << r.out.toStdString();
    EXPECT_TRUE(first.contains(GetParam() == Engine::PostgreSQL ? u"PostgreSQL 服务器"_s : u"SQLite 数据库文件"_s))
        << first.toStdString();
    // Skipped when empty, because contains with an empty string is always true.
    if (!password.isEmpty()) {
        EXPECT_FALSE(r.out.contains(password) || r.err.contains(password));
    }

    // the configured database is not empty: nothing is created beside it
    r = runTool({ u"--home"_s, home.path(), u"init-db"_s });
    // init-db refuses (exit 1) on a database that already has tables.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(u"已经有数据表"_s)) << r.err.toStdString();

    // a backup of the configured database, taken back into it
    const QString backup = dir.filePath(u"整库.bak"_s);
    r = runTool({ u"--home"_s, home.path(), u"backup"_s, backup });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    test->Db().ExecSql(u"update Company set CompanyName='之后'"_s);
    // Closed so the restore meets no open connection of this test, as in the backup test; reopened
    // below.
    test->Db().Close();
    r = runTool({ u"--home"_s, home.path(), u"restore"_s, backup });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_TRUE(test->Db().Connect(test->ConnectionString()));
    TRecordSet set(&test->Db());
    set.OpenSql(u"select CompanyName from Company"_s);
    EXPECT_EQ(set.DataSet()->Field(0)->AsString(), u"配置中的数据库"_s);
    // zqbase.db is the file the folder gets when no settings name another database (see the next
    // test); none must appear here.
    EXPECT_FALSE(QFile::exists(Home(u"zqbase.db"_s)));

    // --sqlite still names a database of its own
    const QString other = dir.filePath(u"other.db"_s);
    // --sqlite wins over the folder's settings, and the line naming the configured database is
    // then not printed.
    r = runTool({ u"--home"_s, home.path(), u"--sqlite"_s, other, u"init-db"_s });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(u"数据库: "_s)) << r.out.toStdString();
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_FALSE(QFile::exists(Home(u"zqbase.db"_s)));
}

ZQ_INSTANTIATE_ENGINES(ToolConnection);

// The folder's own database when cfg.ini chooses it (or there is none yet);
// the remote configuration service when it does, refused in one line when it
// answers nothing.
TEST(ToolConnectionSettings, TheDefaultDatabaseOrTheRemoteService)
{
    QTemporaryDir home;
    // A fresh home with no settings: init-db creates the folder's default database file.
    ToolRun r = runTool({ u"--home"_s, home.path(), u"init-db"_s });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(u"数据库: 数据文件夹中的默认数据库 "_s)) << r.out.toStdString();
    EXPECT_TRUE(QFile::exists(home.filePath(u"zqbase.db"_s)));

    // Points the program's paths at the test home, so TConfiger::Save writes that folder's
    // settings.
    ZqPaths::SetDataFolder(home.path());
    TConfiger c;
    c.ProviderIdx = TConfiger::ProviderDip;
    // A local address where no service is expected to answer, so the tool must refuse.
    c.DipUrl = u"http://127.0.0.1:1/zq"_s;
    c.Save();
    QTemporaryDir dir;
    r = runTool({ u"--home"_s, home.path(), u"backup"_s, dir.filePath(u"x.bak"_s) });
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(u"远程配置服务 http://127.0.0.1:1/zq"_s)) << r.err.toStdString();
    EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(u"x.bak"_s)));
}

// Every refusal is one line, also one whose reason arrives in several lines
// (here what pg_dump says on a server's database).
TEST_P(ToolConnection, ABackupRefusalIsOneLine)
{
    QTemporaryDir bin;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // On SQLite the target's folder does not exist and its path holds a newline, so the reason
    // could span lines unless the tool joins it.
    QString target = dir.filePath(u"no\nfolder/x.bak"_s);
    if (GetParam() == Engine::PostgreSQL) {
        const QString fake = bin.filePath(u"pg_dump"_s);
        QFile f(fake);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Two lines on standard error and a failing exit, which the tool's refusal must fold into
        // one line.
        f.write("#!/bin/sh\necho 'pg_dump: error: first line' >&2\necho 'pg_dump: detail: second line' >&2\nexit 1\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        // First on PATH, so the tool runs the fake and not a real pg_dump.
        env.insert(u"PATH"_s, bin.path() + u':' + env.value(u"PATH"_s));
        target = dir.filePath(u"x.bak"_s);
    }
    const ToolRun r = runTool({ u"--connection"_s, test->ConnectionString(), u"backup"_s, target }, QByteArray(), env);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.startsWith(u"备份失败: "_s)) << r.err.toStdString();
    EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
    if (GetParam() == Engine::PostgreSQL) {
        EXPECT_TRUE(r.err.contains(u"first line"_s) && r.err.contains(u"second line"_s)) << r.err.toStdString();
    }
}
