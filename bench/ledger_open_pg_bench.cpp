// Opening the ledger on PostgreSQL: our record set against psql running the
// same SELECT on the same database, output to /dev/null. The benchmark starts
// a private server in OUT/pg (scripts/pg), fills one database per size with
// chengheng-tool (kept there between runs) and stops the server at the end.
// For each size the last line reads
//   ledger-open-pg N rows: ours X s, psql Y s, ratio R, peak P MiB
// where X is the query-and-cache time inside a fresh process and P that
// process's peak memory.

#include "BenchSupport.h"
#include "LedgerQuery.h"
#include "data/Database.h"
#include "data/RecordSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

using namespace Qt::StringLiterals;

using namespace Bench;

namespace {

// Runs a program to its end; false (and its output shown) when it fails.
bool run(const QString &program, const QStringList &args, QString *lastLine = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(lastLine ? QProcess::SeparateChannels : QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(-1);
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        say(u"%1 %2 failed:\n%3%4"_s.arg(program, args.join(u' '), out, QString::fromUtf8(p.readAllStandardError())));
        return false;
    }
    if (lastLine)
        *lastLine = out.section(u'\n', -1);
    return true;
}

QString withDatabase(QString connection, const QString &database)
{
    const QString current = TDatabase::ConnectionValueOf(connection, u"Initial Catalog"_s);
    return connection.replace(u"Initial Catalog="_s + current + u';', u"Initial Catalog="_s + database + u';');
}

bool databaseExists(TDatabase &admin, const QString &name)
{
    TRecordSet set(&admin);
    set.OpenSql(u"select count(*) from pg_database where datname=:Name"_s, { Param(u"Name"_s, name) });
    return set.DataSet()->Field(0)->AsInteger() > 0;
}

// One database per size, filled under a temporary name and renamed when
// complete, so that an interrupted run leaves nothing that looks ready.
bool ensureDatabase(const QString &server, const QString &name, int rows)
{
    TDatabase admin;
    if (!admin.Connect(server))
        return false;
    if (databaseExists(admin, name))
        return true;
    say(u"building database %1 with %2 pieces of equipment ..."_s.arg(name).arg(rows));
    const QString tmp = name + u"_new"_s;
    admin.ExecCommand(u"drop database if exists %1"_s.arg(tmp));
    admin.ExecCommand(u"create database %1"_s.arg(tmp));
    const QString tool = QStringLiteral(ZQ_TOOL_PATH);
    const QString connection = withDatabase(server, tmp);
    if (!run(tool, { u"--connection"_s, connection, u"init-db"_s })
        || !run(tool,
                { u"--connection"_s, connection, u"demo-data"_s, u"--equipment"_s, QString::number(rows),
                  u"--no-history"_s }))
        return false;
    {
        TDatabase db;
        if (!db.Connect(connection))
            return false;
        db.ExecCommand(u"vacuum analyze"_s);
    }
    admin.ExecCommand(u"alter database %1 rename to %2"_s.arg(tmp, name));
    return true;
}

// psql over the same TCP connection as ours, the statement from a file.
double runPsql(const QString &psql, const QString &connection, const QString &sqlFile)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PGPASSWORD"_s, TDatabase::ConnectionValueOf(connection, u"Password"_s));
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    const QString conninfo = u"host=%1 port=%2 dbname=%3 user=%4"_s.arg(
        TDatabase::ConnectionValueOf(connection, u"Data Source"_s), TDatabase::ConnectionValueOf(connection, u"Port"_s),
        TDatabase::ConnectionValueOf(connection, u"Initial Catalog"_s),
        TDatabase::ConnectionValueOf(connection, u"User ID"_s));
    QElapsedTimer t;
    t.start();
    p.start(psql, { u"-X"_s, u"-q"_s, u"-A"_s, u"-F,"_s, u"-f"_s, sqlFile, u"-o"_s, u"/dev/null"_s, conninfo });
    p.waitForFinished(-1);
    const double secs = double(t.nsecsElapsed()) / 1e9;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    return secs;
}

QString findPsql()
{
    const QString bundled = u"/usr/lib/postgresql/15/bin/psql"_s;
    return QFileInfo::exists(bundled) ? bundled : u"psql"_s;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == u"--measure")
        return measureLedgerOpen(args[2]);

    OpenOptions opt;
    QString pgScript = u"scripts/pg"_s;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == u"--pg")
            pgScript = args[++i];
        else
            takeOpenOption(args, i, opt);
    }
    QDir().mkpath(opt.out);
    const QString cluster = QDir(opt.out).absoluteFilePath(u"pg"_s);
    QString server;
    if (!run(pgScript, { u"start"_s, cluster }, &server) || !server.startsWith(u"Provider=PostgreSQL;"_s)) {
        say(u"cannot start the PostgreSQL server in %1"_s.arg(cluster));
        return 1;
    }
    // the server is stopped, its databases kept, however the run ends
    struct Halt
    {
        QString script, cluster;
        ~Halt() { run(script, { u"halt"_s, cluster }); }
    } halt { pgScript, cluster };

    InitDataUnit();
    const QString sqlFile = QDir(opt.out).absoluteFilePath(u"ledger-pg.sql"_s);
    {
        QFile f(sqlFile);
        const std::unique_ptr<SqlDialect> pg = SqlDialect::Create(SqlDialect::Engine::PostgreSQL);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || f.write(pg->Prepare(LedgerSelect()).sql.toUtf8() + ";\n") < 0) {
            say(u"cannot write %1"_s.arg(sqlFile));
            return 1;
        }
    }
    const QString psql = findPsql();
    int failures = 0;
    for (int n : opt.sizes) {
        const QString name = u"ledger_%1"_s.arg(n);
        if (!ensureDatabase(server, name, n)) {
            say(u"cannot build database %1"_s.arg(name));
            return 1;
        }
        const QString connection = withDatabase(server, name);
        if (runPsql(psql, connection, sqlFile) < 0) { // warms the server's cache for both
            say(u"psql failed on %1"_s.arg(name));
            return 1;
        }
        if (!compareLedgerOpen(u"ledger-open-pg"_s, u"psql"_s, connection, n, opt.repeats, failures,
                               [&] { return runPsql(psql, connection, sqlFile); }))
            return 1;
    }
    DoneDataUnit();
    return failures ? 3 : 0;
}
