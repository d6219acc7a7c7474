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

using namespace Qt::StringLiterals;

using namespace Bench;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == u"--measure")
        return measureLedgerOpen(TConnectionString::SQLiteFile(args[2]));

    OpenOptions opt;
    for (int i = 1; i + 1 < args.size(); ++i)
        takeOpenOption(args, i, opt);
    QDir().mkpath(opt.out);
    InitDataUnit();
    int failures = 0;
    for (int n : opt.sizes) {
        const QString path = ledgerDatabasePath(opt.out, n);
        if (!ensureDatabase(path, n)) {
            say(u"cannot build %1"_s.arg(path));
            return 1;
        }
        timeSqliteShell(path); // warm the page cache for both
        if (!compareLedgerOpen(u"ledger-open"_s, u"sqlite3"_s, path, n, opt.repeats, failures,
                               [&] { return timeSqliteShell(path); }))
            return 1;
    }
    DoneDataUnit();
    return failures ? 3 : 0;
}
