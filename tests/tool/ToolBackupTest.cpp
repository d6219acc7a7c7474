/*
 * Runs the tool binary named by CHENGHENG_TOOL as a child process against a fresh test database
 * per engine. It checks exit codes, output and database contents. One test backs up, refuses a
 * file that is not a backup, restores, and checks wrong use. The other runs only on PostgreSQL. It
 * puts a fake pg_dump first on PATH and kills the tool in mid-backup. Then it checks that the dump
 * process ends with the tool and that the next start removes the leftover password file.
 */
#include "data/RecordSet.h"
#include "support/TestDb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct TToolRun
{
    int code;
    QString out, err;
};

TToolRun runBackupTool(const QStringList &args)
{
    QProcess p;
    p.start(QString::fromUtf8(CHENGHENG_TOOL), args);
    // With standard input closed at once, any read of it by the tool sees end of file instead of
    // waiting.
    p.closeWriteChannel();
    p.waitForFinished(600000);
    // A crash or kill gives -1, since the exit code means nothing then.
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
             QString::fromUtf8(p.readAllStandardError()) };
}

// Whether a process of that id still runs (a zombie does not).
bool running(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The state letter follows the ") " that closes the command name; lastIndexOf is used because
    // the name may itself contain ')'. "1234 (sleep) S ..." gives "S".
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}

// Waits up to ten seconds for the condition.
template<typename TCondition> bool waitFor(TCondition condition)
{
    QElapsedTimer timer;
    timer.start();
    // Polls every 50 ms; the check after the loop still reports success when the condition turns
    // true just at the deadline.
    while (!condition() && timer.elapsed() < 10000)
        QThread::msleep(50);
    return condition();
}

} // namespace

class ToolBackupTest : public testing::TestWithParam<Engine>
{
};

TEST_P(ToolBackupTest, BackupAndRestoreTheWholeDatabase)
{
    ScriptedPrompter prompter;
    TestDatabase t(GetParam());
    QTemporaryDir dir;
    const QStringList db { u"--connection"_s, t.ConnectionString() };
    const QString file = dir.filePath(u"整库.bak"_s);
    const auto title = [&t] {
        TRecordSet set(&t.Db());
        set.OpenSql(u"select Title from link where Id=1"_s);
        return set.DataSet()->IsEmpty() ? QString() : set.DataSet()->Field(0)->AsString();
    };
    // Row 1 gets a known title before the backup, so after the update below the restore can be
    // seen to bring it back.
    t.Db().ExecSql(u"insert into link (Id, GroupId, Title) values (1, 0, '备份时')"_s);

    TToolRun r = runBackupTool(db + QStringList { u"backup"_s, file });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, u"已备份到 %1。\n"_s.arg(file));
    t.Db().ExecSql(u"update link set Title='之后' where Id=1"_s);

    // not a backup: refused, nothing changed
    const QString text = dir.filePath(u"text.bak"_s);
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no backup\n");
    f.close();
    r = runBackupTool(db + QStringList { u"restore"_s, text });
    // 1 is a refused command; wrong use, checked at the end, gives 2.
    EXPECT_EQ(r.code, 1);
    // one line, the archive reader's own words after it on the server
    EXPECT_TRUE(r.err.startsWith(u"恢复失败: 不是本系统的备份文件: %1"_s.arg(text))) << r.err.toStdString();
    EXPECT_EQ(r.err.count(u'\n'), 1);
    EXPECT_EQ(title(), u"之后"_s);

    // the database connection of this test is idle: the restore goes through
    t.Db().Close();
    r = runBackupTool(db + QStringList { u"restore"_s, file });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, u"已从 %1 恢复数据库。\n"_s.arg(file));
    // The restore ran without this connection, so it is opened again before reading.
    ASSERT_TRUE(t.Db().Connect(t.ConnectionString()));
    EXPECT_EQ(title(), u"备份时"_s);

    // wrong use
    for (const QStringList &args : { QStringList { u"backup"_s }, QStringList { u"restore"_s, file, file } })
        EXPECT_EQ(runBackupTool(db + args).code, 2);
}

TEST_P(ToolBackupTest, AKilledBackupEndsItsProgramAndItsPasswordFileGoesAtTheNextStart)
{
    if (GetParam() != Engine::PostgreSQL)
        GTEST_SKIP() << "only the server's backup runs a program";
    ScriptedPrompter prompter;
    TestDatabase t(GetParam());
    QTemporaryDir tools, tmp, dir;
    // a pg_dump that writes down its process and password file, then takes long
    const QString script = uR"(#!/bin/sh
echo "$PGPASSFILE" > %1/passfile
echo $$ > %1/pid.tmp && mv %1/pid.tmp %1/pid
exec sleep 60
)"_s.arg(dir.path());
    // The script writes the pid to a temporary name and renames it, so the wait below never reads
    // a half-written pid.
    QFile f(tools.filePath(u"pg_dump"_s));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(script.toUtf8());
    f.close();
    // Must be executable for the tool's PATH lookup to run it.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PATH"_s, tools.path() + u':' + env.value(u"PATH"_s));
    // TMPDIR points at a folder of the test's own, removed with it when the test ends.
    env.insert(u"TMPDIR"_s, tmp.path());

    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.start(QString::fromUtf8(CHENGHENG_TOOL),
               { u"--connection"_s, t.ConnectionString(), u"backup"_s, dir.filePath(u"x.bak"_s) });
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(dir.filePath(u"pid"_s)); }));
    QFile pidFile(dir.filePath(u"pid"_s)), passName(dir.filePath(u"passfile"_s));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly) && passName.open(QIODevice::ReadOnly));
    const qint64 dump = pidFile.readAll().trimmed().toLongLong();
    const QString passFile = QString::fromUtf8(passName.readAll().trimmed());
    ASSERT_TRUE(running(dump));
    ASSERT_TRUE(QFileInfo::exists(passFile)) << passFile.toStdString();

    ::kill(pid_t(tool.processId()), SIGKILL);
    tool.waitForFinished();
    // the program goes with the tool; the killed tool could not remove its file
    EXPECT_TRUE(waitFor([&] { return !running(dump); })) << "pg_dump runs on after the tool was killed";
    EXPECT_TRUE(QFileInfo::exists(passFile));
    // Stops the fake dump if it outlived the tool, so no stray sleep is left running.
    if (running(dump))
        ::kill(pid_t(dump), SIGKILL);

    // the next start of the tool, whatever the command, removes it
    QProcess next;
    next.setProcessEnvironment(env);
    // backup without a file is wrong use (exit 2), yet the start-up cleanup is expected to run
    // first.
    next.start(QString::fromUtf8(CHENGHENG_TOOL), { u"backup"_s });
    next.waitForFinished();
    EXPECT_EQ(next.exitCode(), 2);
    EXPECT_FALSE(QFileInfo::exists(passFile)) << passFile.toStdString();
}

ZQ_INSTANTIATE_ENGINES(ToolBackupTest);
