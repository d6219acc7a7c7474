// Exporting the ledger: chengheng-tool against the sqlite3 shell writing the
// same SELECT as CSV from the same file, both whole processes started with
// TZ unset (as a desktop starts the program), best of three. Lines read
//   export-csv N rows: ours X s, sqlite3 Y s, ratio R
//   export-txt N rows: ours X s, sqlite3 Y s, ratio R, peak P MiB
//   export-html N rows: ours X s, csv Y s, ratio R, peak P MiB
//   export-xlsx N rows: ours X s, peak P MiB
// where P is the peak memory of the exporting process. Budgets: CSV and text
// within 1.5 times the shell, HTML within twice our CSV, the workbook within
// 3 s and 150 MiB.

#include "BenchSupport.h"
#include "LedgerQuery.h"
#include "data/Database.h"
#include "data/RecordSet.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace Qt::StringLiterals;

using namespace Bench;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString out = u"bench/out"_s;
    QString tool = QStringLiteral(CHENGHENG_TOOL);
    int rows = 100000;
    int repeats = 3;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == u"--out")
            out = args[++i];
        else if (args[i] == u"--rows")
            rows = args[++i].toInt();
        else if (args[i] == u"--repeats")
            repeats = std::max(1, args[++i].toInt());
        else if (args[i] == u"--tool")
            tool = args[++i];
    }
    QDir().mkpath(out);
    // the time zone as a desktop session leaves it: not set
    unsetenv("TZ");
    InitDataUnit();
    const QString path = ledgerDatabasePath(out, rows);
    if (!ensureDatabase(path, rows)) {
        say(u"cannot build %1"_s.arg(path));
        return 1;
    }
    DoneDataUnit();

    const QString log = QDir(out).absoluteFilePath(u"export-bench.log"_s);
    const QString shellFile = QDir(out).absoluteFilePath(u"ledger-sqlite3.csv"_s);
    const QStringList shell { u"sqlite3"_s, u"-csv"_s, path, LedgerSelect() };
    runTimed(shell, shellFile); // warm the page cache for both
    const auto ours = [&](const char *format) {
        const QString file = QDir(out).absoluteFilePath(u"ledger-export.%1"_s.arg(QLatin1StringView(format)));
        return bestTimed({ tool, u"--sqlite"_s, path, u"export"_s, u"--ledger"_s, u"--format"_s,
                           QString::fromLatin1(format), u"--out"_s, file },
                         log, repeats);
    };

    int failures = 0;
    Run shellBest;
    std::vector<std::pair<const char *, Run>> results;
    for (const char *format : { "csv", "txt", "html", "xlsx" }) {
        const Run r = ours(format);
        if (!r.ok) {
            say(u"export --format %1 failed, see %2"_s.arg(QLatin1StringView(format), log));
            return 1;
        }
        results.emplace_back(format, r);
        const Run s = bestTimed(shell, shellFile, 1);
        if (s.seconds < shellBest.seconds)
            shellBest = s;
    }
    const double sh = shellBest.seconds;
    const Run &csv = results[0].second;
    for (const auto &[format, r] : results) {
        const QString name = QString::fromLatin1(format);
        if (name == u"csv" || name == u"txt") {
            const double ratio = r.seconds / sh;
            if (ratio > 1.5)
                ++failures;
            QString line = u"export-%1 %2 rows: ours %3 s, sqlite3 %4 s, ratio %5"_s.arg(name)
                               .arg(rows)
                               .arg(r.seconds, 0, 'f', 2)
                               .arg(sh, 0, 'f', 2)
                               .arg(ratio, 0, 'f', 2);
            if (name == u"txt")
                line += u", peak %1 MiB"_s.arg(qRound(r.peakMiB));
            say(line);
        } else if (name == u"html") {
            const double ratio = r.seconds / csv.seconds;
            if (ratio > 2)
                ++failures;
            say(u"export-html %1 rows: ours %2 s, csv %3 s, ratio %4, peak %5 MiB"_s.arg(rows)
                    .arg(r.seconds, 0, 'f', 2)
                    .arg(csv.seconds, 0, 'f', 2)
                    .arg(ratio, 0, 'f', 2)
                    .arg(qRound(r.peakMiB)));
        } else {
            if (r.seconds > 3 || r.peakMiB > 150)
                ++failures;
            say(u"export-xlsx %1 rows: ours %2 s, peak %3 MiB"_s.arg(rows)
                    .arg(r.seconds, 0, 'f', 2)
                    .arg(qRound(r.peakMiB)));
        }
    }
    return failures ? 3 : 0;
}
