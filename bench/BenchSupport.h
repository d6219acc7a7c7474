#pragma once

// What the benchmark programs share: printing a result line, building the
// SQLite sample ledger, and timing whole processes (ours and the engines'
// shells) with their peak memory.

#include <QString>
#include <QStringList>
#include <functional>

namespace Bench {

// One line on standard output, flushed at once so that a long run shows
// its progress.
void say(const QString &s);

// The sample ledger with ROWS pieces of equipment in OUT.
QString ledgerDatabasePath(const QString &out, int rows);

// Builds the SQLite sample ledger at PATH unless it is there already. It is
// filled under a temporary name and renamed when complete, so that an
// interrupted run leaves nothing that looks ready.
bool ensureDatabase(const QString &path, int rows);

// Seconds the sqlite3 shell takes to run the ledger's SELECT on PATH, its
// output thrown away.
double timeSqliteShell(const QString &path);

// Runs inside the child process that a benchmark program starts of itself:
// connects with CONNECTION, opens the ledger's record set as the main window
// does and prints "rows seconds peak-KiB".
int measureLedgerOpen(const QString &connection);

// What one child run of measureLedgerOpen reported.
struct Sample
{
    double seconds = 1e30;
    double peakMiB = 0;
    int rows = 0;
};

// Starts SELF --measure TARGET and reads back what it reported.
Sample runOurs(const QString &self, const QString &target);

// The options of the ledger-open comparisons, with their defaults.
struct OpenOptions
{
    QString out = QStringLiteral("bench/out");
    QList<int> sizes { 100000, 1000000 };
    int repeats = 3;
};

// Takes --out DIR, --sizes N,N,... or --repeats N at ARGS[I] (which has a
// value after it) into OPTIONS, I moved onto the value; false when ARGS[I]
// is none of them.
bool takeOpenOption(const QStringList &args, int &i, OpenOptions &options);

// One size of a ledger-open comparison: ours in a fresh process (this program
// started with --measure TARGET) against the engine's shell (SHELL returns its
// seconds), alternating, best of REPEATS each. Prints
//   LABEL N rows: ours X s, SHELLNAME Y s, ratio R, peak P MiB
// Budgets: 1.5 times the shell up to 100,000 rows, twice above, and 1 GiB of
// memory from 1,000,000 rows on; a size over them adds one to FAILURES. False
// (said) when ours returns other than ROWS rows.
bool compareLedgerOpen(const QString &label, const QString &shellName, const QString &target, int rows, int repeats,
                       int &failures, const std::function<double()> &shell);

// A whole process run to its end.
struct Run
{
    double seconds = 1e30;
    double peakMiB = 0;
    bool ok = false;
};

// Runs COMMAND to its end, its standard output into STDOUTFILE; the wall time
// and the child's own peak memory.
Run runTimed(const QStringList &command, const QString &stdoutFile);

// The fastest of REPEATS runs, or the first one that fails.
Run bestTimed(const QStringList &command, const QString &stdoutFile, int repeats);

} // namespace Bench
