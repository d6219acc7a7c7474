// Opening the ledger: our record set against the sqlite3 shell running the
// same SELECT on the same file, output to /dev/null. For each size the last
// line reads
//   ledger-open N rows: ours X s, sqlite3 Y s, ratio R, peak P MiB
// where X is the query-and-cache time inside a fresh process and P that
// process's peak memory.

#include "BenchSupport.h"
#include "data/ConnectionString.h"
#include "data/Database.h"
#include "data/RecordSet.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>

using namespace Qt::StringLiterals;

using namespace Bench;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == u"--measure")
        return measureLedgerOpen(TConnectionString::SQLiteFile(args[2]));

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
        const QString path = ledgerDatabasePath(out, n);
        if (!ensureDatabase(path, n)) {
            say(u"cannot build %1"_s.arg(path));
            return 1;
        }
        timeSqliteShell(path); // warm the page cache for both
        const Outcome o = compareLedgerOpen(u"ledger-open"_s, u"sqlite3"_s, path, n, repeats,
                                            [&] { return timeSqliteShell(path); });
        if (o == Outcome::Failed)
            return 1;
        if (o == Outcome::OverBudget)
            ++failures;
    }
    DoneDataUnit();
    return failures ? 3 : 0;
}
