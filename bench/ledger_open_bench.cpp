// Opening the ledger: our record set against the sqlite3 shell running the
// same SELECT on the same file, output to /dev/null. For each size the last
// line reads
//   ledger-open N rows: ours X s, sqlite3 Y s, ratio R, peak P MiB
// where X is the query-and-cache time inside a fresh process and P that
// process's peak memory.

#include "LedgerQuery.h"
#include "data/ConnectionString.h"
#include "data/Database.h"
#include "data/RecordSet.h"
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
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

void say(const QString &s)
{
    std::printf("%s\n", s.toUtf8().constData());
    std::fflush(stdout);
}

bool ensureDatabase(const QString &path, int rows)
{
    if (QFile::exists(path))
        return true;
    say(u"building %1 with %2 pieces of equipment ..."_s.arg(path).arg(rows));
    const QString tmp = path + u".new"_s;
    QFile::remove(tmp);
    {
        TDatabase db;
        if (!db.Connect(TConnectionString::SQLiteFile(tmp), true))
            return false;
        TSchema::Create(db);
        TDemoOptions o;
        o.Equipment = rows;
        o.History = false;
        FillDemoData(db, o);
        db.ExecCommand(u"analyze"_s);
    }
    return QFile::rename(tmp, path);
}

// Runs inside the child process: connect, open, report seconds and peak.
int measure(const QString &path)
{
    TDatabase db;
    if (!db.Connect(TConnectionString::SQLiteFile(path)))
        return 1;
    QElapsedTimer t;
    t.start();
    // the ledger's own record set, as the main window opens it
    TAssetSet set(&db);
    set.Open();
    const int n = set.RecordCount();
    const double secs = double(t.nsecsElapsed()) / 1e9;
    rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("%d %.6f %ld\n", n, secs, ru.ru_maxrss);
    return 0;
}

struct Sample
{
    double seconds = 1e30;
    double peakMiB = 0;
    int rows = 0;
};

Sample runOurs(const QString &self, const QString &path)
{
    QProcess p;
    p.start(self, { u"--measure"_s, path });
    p.waitForFinished(-1);
    const QStringList parts = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u' ');
    Sample s;
    if (parts.size() == 3) {
        s.rows = parts[0].toInt();
        s.seconds = parts[1].toDouble();
        s.peakMiB = parts[2].toDouble() / 1024.0;
    }
    return s;
}

double runShell(const QString &path)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(u"sqlite3"_s, { path, LedgerSelect() });
    p.waitForFinished(-1);
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == u"--measure")
        return measure(args[2]);

    QString out = u"bench/out"_s;
    QList<int> sizes { 100000, 1000000 };
    int repeats = 3;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == u"--out")
            out = args[++i];
        else if (args[i] == u"--sizes") {
            sizes.clear();
            for (const QString &s : args[++i].split(u','))
                sizes << s.toInt();
        } else if (args[i] == u"--repeats")
            repeats = std::max(1, args[++i].toInt());
    }
    QDir().mkpath(out);
    InitDataUnit();
    int failures = 0;
    for (int n : sizes) {
        const QString path = QDir(out).absoluteFilePath(u"ledger-%1.db"_s.arg(n));
        if (!ensureDatabase(path, n)) {
            say(u"cannot build %1"_s.arg(path));
            return 1;
        }
        runShell(path); // warm the page cache for both
        Sample best;
        double shell = 1e30;
        for (int r = 0; r < repeats; ++r) {
            const Sample s = runOurs(QCoreApplication::applicationFilePath(), path);
            if (s.rows != n) {
                say(u"our open returned %1 rows, expected %2"_s.arg(s.rows).arg(n));
                return 1;
            }
            if (s.seconds < best.seconds)
                best = s;
            shell = std::min(shell, runShell(path));
        }
        const double ratio = best.seconds / shell;
        const double budget = n > 100000 ? 2.0 : 1.5;
        if (ratio > budget || (n >= 1000000 && best.peakMiB > 1024))
            ++failures;
        say(u"ledger-open %1 rows: ours %2 s, sqlite3 %3 s, ratio %4, peak %5 MiB"_s.arg(n)
                .arg(best.seconds, 0, 'f', 2)
                .arg(shell, 0, 'f', 2)
                .arg(ratio, 0, 'f', 2)
                .arg(qRound(best.peakMiB)));
    }
    DoneDataUnit();
    return failures ? 3 : 0;
}
