/*
 * Builds the SQLite sample ledger and times our ledger open against an engine's shell, each in a
 * process of its own. compareLedgerOpen starts this same executable with --measure through
 * runOurs. That child runs measureLedgerOpen and prints one line of rows, seconds and peak KiB,
 * which runOurs parses back. runTimed and bestTimed spawn any command with posix_spawnp and take
 * wall time and the child's peak memory from wait4. Samples and runs start at 1e30 seconds, so the
 * first real measurement always wins a best-of comparison.
 */
#include "BenchSupport.h"

#include "LedgerQuery.h"
#include "data/ConnectionString.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "ledger/AssetSet.h"
#include "proj/DemoData.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

// Handed to posix_spawnp so that the child inherits this process's environment.
extern char **environ;

namespace Bench {

void say(const QString &s)
{
    std::printf("%s\n", s.toUtf8().constData());
    std::fflush(stdout);
}

QString ledgerDatabasePath(const QString &out, int rows)
{
    return QDir(out).absoluteFilePath(u"ledger-%1.db"_s.arg(rows));
}

bool ensureDatabase(const QString &path, int rows)
{
    // An existing file counts as complete, since only a finished build is ever renamed onto path.
    if (QFile::exists(path))
        return true;
    say(u"building %1 with %2 pieces of equipment ..."_s.arg(path).arg(rows));
    const QString tmp = path + u".new"_s;
    // Clears what an interrupted earlier build left under the temporary name.
    QFile::remove(tmp);
    {
        // The inner scope destroys db before the rename below.
        TDatabase db;
        if (!db.Connect(TConnectionString::SQLiteFile(tmp), true))
            return false;
        TSchema::Create(db);
        TDemoOptions o;
        o.Equipment = rows;
        o.History = false;
        FillDemoData(db, o);
        // SQLite's analyze gathers planner statistics, so the timed queries run against a database
        // that has them.
        db.ExecCommand(u"analyze"_s);
    }
    // QFile::rename does not overwrite, so this fails if path appeared in the meantime.
    return QFile::rename(tmp, path);
}

double timeSqliteShell(const QString &path)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    // The measured time includes starting the shell process, as runOurs's time includes starting
    // ours.
    p.start(u"sqlite3"_s, { path, LedgerSelect() });
    p.waitForFinished(-1);
    return double(t.nsecsElapsed()) / 1e9;
}

int measureLedgerOpen(const QString &connection)
{
    TDatabase db;
    if (!db.Connect(connection))
        return 1;
    QElapsedTimer t;
    // Started after Connect, so connecting is not part of the measured open.
    t.start();
    // the ledger's own record set, as the main window opens it
    TAssetSet set(&db);
    set.Open();
    const int n = set.RecordCount();
    const double secs = double(t.nsecsElapsed()) / 1e9;
    rusage ru {};
    // ru_maxrss is reported in kilobytes; runOurs turns it into MiB.
    getrusage(RUSAGE_SELF, &ru);
    std::printf("%d %.6f %ld\n", n, secs, ru.ru_maxrss);
    return 0;
}

Sample runOurs(const QString &self, const QString &target)
{
    QProcess p;
    p.start(self, { u"--measure"_s, target });
    p.waitForFinished(-1);
    const QStringList parts = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u' ');
    Sample s;
    // Output that is not exactly three fields leaves the defaults, rows 0 and 1e30 seconds, which
    // compareLedgerOpen reports as a row mismatch.
    if (parts.size() == 3) {
        s.rows = parts[0].toInt();
        s.seconds = parts[1].toDouble();
        s.peakMiB = parts[2].toDouble() / 1024.0;
    }
    return s;
}

bool takeOpenOption(const QStringList &args, int &i, OpenOptions &options)
{
    // Each option reads args[++i], so the caller must ensure a value follows.
    if (args[i] == u"--out")
        options.out = args[++i];
    else if (args[i] == u"--sizes") {
        options.sizes.clear();
        // "--sizes 1000,50000" replaces the defaults with {1000, 50000}; a part that is not a
        // number becomes 0.
        for (const QString &s : args[++i].split(u','))
            options.sizes << s.toInt();
    } else if (args[i] == u"--repeats")
        options.repeats = std::max(1, args[++i].toInt());
    else
        return false;
    return true;
}

bool compareLedgerOpen(const QString &label, const QString &shellName, const QString &target, int rows, int repeats,
                       int &failures, const std::function<double()> &shell)
{
    Sample best;
    double shellBest = 1e30;
    for (int r = 0; r < repeats; ++r) {
        const Sample s = runOurs(QCoreApplication::applicationFilePath(), target);
        if (s.rows != rows) {
            say(u"our open returned %1 rows, expected %2"_s.arg(s.rows).arg(rows));
            return false;
        }
        if (s.seconds < best.seconds)
            best = s;
        // The shell is timed right after each of our runs, alternating, so drift in machine load
        // touches both.
        shellBest = std::min(shellBest, shell());
    }
    // Example: at 1,000,000 rows, ours 3.0 s and shell 2.0 s give ratio 1.5, under the budget of
    // 2.0, so the size fails only if peak memory exceeds 1024 MiB.
    const double ratio = best.seconds / shellBest;
    const double budget = rows > 100000 ? 2.0 : 1.5;
    if (ratio > budget || (rows >= 1000000 && best.peakMiB > 1024))
        ++failures;
    say(u"%1 %2 rows: ours %3 s, %4 %5 s, ratio %6, peak %7 MiB"_s.arg(label)
            .arg(rows)
            .arg(best.seconds, 0, 'f', 2)
            .arg(shellName)
            .arg(shellBest, 0, 'f', 2)
            .arg(ratio, 0, 'f', 2)
            .arg(qRound(best.peakMiB)));
    return true;
}

Run runTimed(const QStringList &command, const QString &stdoutFile)
{
    // args owns the bytes that argv points into and must outlive the spawn.
    std::vector<QByteArray> args;
    for (const QString &a : command)
        args.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray out = QFile::encodeName(stdoutFile);
    // File descriptor 1 of the child is opened onto stdoutFile, truncated, with mode 0644.
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    Run r;
    // A spawn that fails returns the default Run: ok false, seconds 1e30.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return r;
    }
    // wait4 reports the child's own peak memory
    int status = 0;
    rusage ru {};
    wait4(pid, &status, 0, &ru);
    r.seconds = double(t.nsecsElapsed()) / 1e9;
    r.peakMiB = double(ru.ru_maxrss) / 1024.0;
    // ok only for a normal exit with status 0; a signal or a nonzero exit both fail.
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return r;
}

Run bestTimed(const QStringList &command, const QString &stdoutFile, int repeats)
{
    Run b;
    for (int i = 0; i < repeats; ++i) {
        const Run r = runTimed(command, stdoutFile);
        // The failing run is returned as is, so its ok false reaches the caller.
        if (!r.ok)
            return r;
        if (r.seconds < b.seconds)
            b = r;
    }
    return b;
}

} // namespace Bench
