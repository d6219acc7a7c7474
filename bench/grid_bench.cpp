// The grid over the cached ledger: the keyword quick filter over 100,000 and
// 1,000,000 rows (each keystroke of a typed keyword filters the rows again)
// and building the grid, ready to paint, on 1,000,000 rows. Lines read
//   quick-filter 100000 rows: mean 12.3 ms, worst 20.1 ms per keystroke
//   grid-build 1000000 rows: 0.05 s

#include "BenchSupport.h"
#include "LedgerQuery.h"
#include "data/ConnectionString.h"
#include "data/Database.h"
#include "data/RecordSet.h"
#include "grids/DataSetModel.h"
#include "grids/Gridcx.h"
#include "ledger/AssetSet.h"
#include "ledger/ui/EquipmentGrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTableView>
#include <algorithm>

using namespace Qt::StringLiterals;

using namespace Bench;

// Exits 1 when a ledger database cannot be built, 3 when any timed result misses its budget,
// otherwise 0. Only the quick filter's worst keystroke and the ledger window's ratio to the shell
// count against budgets; the grid-build line is reported without one.
int main(int argc, char **argv)
{
    // Set before the QApplication is constructed, so the widgets are created and painted without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString out = u"bench/out"_s;
    QString shot; // a picture of the grid on the 100,000-row ledger, for a look
    const QStringList args = app.arguments();
    // An option is only seen when a value follows it, since the loop stops one short of the end.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == u"--out")
            out = args[i + 1];
        if (args[i] == u"--shot")
            shot = args[i + 1];
    }
    QDir().mkpath(out);
    InitDataUnit();
    // Both databases are built, if missing, before any timing starts, so their building is never
    // counted.
    for (int rows : { 100000, 1000000 }) {
        const QString path = ledgerDatabasePath(out, rows);
        if (!ensureDatabase(path, rows)) {
            say(u"cannot build %1"_s.arg(path));
            return 1;
        }
    }
    int failures = 0;

    // budgets per keystroke: 50 ms at 100,000 rows, 300 ms at 1,000,000
    for (const auto &[rows, budget] : { std::pair { 100000, 50.0 }, std::pair { 1000000, 300.0 } }) {
        const QString path = ledgerDatabasePath(out, rows);
        GDatabase->Connect(TConnectionString::SQLiteFile(path));
        LedgerBenchSet set(GDatabase);
        set.OpenSql(LedgerSelect());
        TGridcx grid;
        // A fixed size keeps the number of visible rows, and so the painting work per keystroke,
        // the same between runs.
        grid.resize(1200, 700);
        grid.SetDataSet(set.DataSet());
        grid.show();
        // Lets the first layout and paint finish before the keystrokes are timed.
        QApplication::processEvents();
        if (!shot.isEmpty() && rows == 100000) {
            grid.AddFooterSum(set.FieldByName(u"OriginalValue1"_s));
            grid.View->setCurrentIndex(grid.Model->index(2, 3));
            QApplication::processEvents();
            grid.grab().save(shot);
        }
        // keystrokes of keywords as users type them, each followed by clearing
        const QStringList words { u"数控车床"_s, u"JX-2019"_s, u"sie"_s, u"一号厂房A区"_s, u"zzzz"_s };
        std::vector<double> times;
        for (const QString &word : words) {
            // One timed keystroke per prefix: "sie" gives "s", "si" and "sie", three samples. Each
            // Chinese character here is one UTF-16 unit and so one keystroke.
            for (int n = 1; n <= word.size(); ++n) {
                QElapsedTimer t;
                t.start();
                grid.QuickFilter(word.left(n));
                // This is the filter alone. The value pushed below also includes the repaint run
                // by processEvents, and that total is what the budget judges.
                const double filterMs = double(t.nsecsElapsed()) / 1e6;
                QApplication::processEvents();
                times.push_back(double(t.nsecsElapsed()) / 1e6);
                if (qEnvironmentVariableIsSet("GRID_BENCH_DETAIL"))
                    say(u"  %1: filter %2 ms, total %3 ms, rows %4"_s.arg(word.left(n))
                            .arg(filterMs, 0, 'f', 1)
                            .arg(times.back(), 0, 'f', 1)
                            .arg(set.RecordCount()));
            }
            // Clearing the filter after each word is not timed, so every word starts from the full
            // ledger.
            grid.QuickFilter(QString());
        }
        double sum = 0;
        for (double t : times)
            sum += t;
        // The list of times is never empty here, since every word has at least one character.
        const double worst = *std::max_element(times.begin(), times.end());
        if (worst > budget)
            ++failures;
        say(u"quick-filter %1 rows: mean %2 ms, worst %3 ms per keystroke"_s.arg(rows)
                .arg(sum / double(times.size()), 0, 'f', 1)
                .arg(worst, 0, 'f', 1));
        GDatabase->Close();
    }
    {
        // the main window's ledger: query, cache and grid ready, against the
        // sqlite3 shell running the same statement
        const QString path = ledgerDatabasePath(out, 100000);
        GDatabase->Connect(TConnectionString::SQLiteFile(path));
        // Starting high lets the first of the three runs set both minima.
        double ours = 1e30, shell = 1e30;
        for (int r = 0; r < 3; ++r) {
            QElapsedTimer t;
            t.start();
            // The grid is constructed inside the timed span, so creating it, opening its set and
            // the first paint all count.
            TEquipmentGrid grid;
            grid.resize(1200, 700);
            grid.EquipmentSet()->Open();
            grid.show();
            QApplication::processEvents();
            ours = std::min(ours, double(t.nsecsElapsed()) / 1e9);
            // The shell run alternates with ours, and each side keeps its best of three.
            shell = std::min(shell, timeSqliteShell(path));
        }
        if (ours / shell > 1.5)
            ++failures;
        say(u"ledger-window 100000 rows: ours %1 s, sqlite3 %2 s, ratio %3"_s.arg(ours, 0, 'f', 2)
                .arg(shell, 0, 'f', 2)
                .arg(ours / shell, 0, 'f', 2));
        GDatabase->Close();
    }
    {
        const QString path = ledgerDatabasePath(out, 1000000);
        GDatabase->Connect(TConnectionString::SQLiteFile(path));
        LedgerBenchSet set(GDatabase);
        set.OpenSql(LedgerSelect());
        QElapsedTimer t;
        t.start();
        TGridcx grid;
        grid.resize(1200, 700);
        grid.SetDataSet(set.DataSet());
        grid.show();
        QApplication::processEvents();
        // Scrolling to the end makes the view lay out and paint the last rows as well, inside the
        // timed span.
        grid.View->scrollToBottom();
        QApplication::processEvents();
        say(u"grid-build 1000000 rows: %1 s"_s.arg(double(t.nsecsElapsed()) / 1e9, 0, 'f', 2));
        GDatabase->Close();
    }
    DoneDataUnit();
    return failures ? 3 : 0;
}
