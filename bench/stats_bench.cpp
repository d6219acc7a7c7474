// The statistics over cached rows: the departments x statuses cross table
// over the 1,000,000-row ledger (budget 1 s) and the repair statistics per
// item and per department over 100,000 orders (budget 2 s each), the latter
// from reading the orders to the filled table. For comparison each line
// gives the sqlite3 shell's time for a GROUP BY of the same figures. Lines read
//   stats-cross 1000000 rows: ours 0.21 s, sqlite3 group by 0.80 s
//   stats-repair-asset 100000 orders: ours 0.40 s, sqlite3 group by 0.10 s

#include "BenchSupport.h"
#include "LedgerQuery.h"
#include "data/ConnectionString.h"
#include "data/Database.h"
#include "data/RecordSet.h"
#include "ledger/AssetStatusCountSet.h"
#include "maintenance/RepairStat.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>

using namespace Qt::StringLiterals;

using namespace Bench;

namespace {

// The pairs of a dimension from a SELECT of code and name.
RStats pairs(const QString &sql)
{
    TRecordSet set;
    set.OpenSql(sql);
    RStats stats;
    const TDataSet *ds = set.DataSet();
    for (int r = 0; r < ds->RecordCount(); ++r)
        stats.append({ ds->CellText(r, 0), ds->CellText(r, 1) });
    return stats;
}

// Seconds of the sqlite3 shell running SQL on PATH, best of three.
double shell(const QString &path, const QString &sql)
{
    return bestTimed({ u"sqlite3"_s, path, sql }, u"/dev/null"_s, 3).seconds;
}

// A copy of the 100,000-row ledger with ORDERS repair orders of the items
// themselves, spread over six years, a tenth of them without a cost.
bool ensureRepairs(const QString &ledger, const QString &path, int orders)
{
    if (QFile::exists(path))
        return true;
    const QString partial = path + u".part"_s;
    QFile::remove(partial);
    if (!QFile::copy(ledger, partial))
        return false;
    const QString sql = u"with recursive n(i) as (select 1 union all select i+1 from n where i<"_s
        + QString::number(orders)
        + u") "
          u"insert into repairs(Id, Code, EqiId, RepairDate, RepairCost) select i, 'WX'||i, 1+(i*7919)%100000, "
          u"datetime('2019-01-01', '+'||((i*37)%2190)||' days', '+'||(i%86400)||' seconds'), "
          u"case when i%10=0 then null else ((i*131)%100000)/100.0 end from n;"_s;
    const Run r = runTimed({ u"sqlite3"_s, partial, sql }, u"/dev/null"_s);
    return r.ok && QFile::rename(partial, path);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString out = u"bench/out"_s;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == u"--out")
            out = args[i + 1];
    QDir().mkpath(out);
    InitDataUnit();
    int failures = 0;
    {
        const int rows = 1000000;
        const QString path = ledgerDatabasePath(out, rows);
        if (!ensureDatabase(path, rows)) {
            say(u"cannot build %1"_s.arg(path));
            return 1;
        }
        GDatabase->Connect(TConnectionString::SQLiteFile(path));
        LedgerBenchSet set(GDatabase);
        set.OpenSql(LedgerSelect());
        const RStats depts = pairs(u"select Code, Name from department order by SlfId"_s);
        const RStats statuses = pairs(u"select Id, Name from equistatus order by Id"_s);
        double ours = 1e30;
        for (int r = 0; r < 3; ++r) {
            TAssetStatusCountSet table;
            table.SetSource(set.DataSet(), false);
            QElapsedTimer t;
            t.start();
            table.Compute(statuses, depts, u"OriginalValue1"_s, u"UseDeptCode"_s, u"StatusId"_s);
            table.IncludeDescendants(true);
            ours = std::min(ours, double(t.nsecsElapsed()) / 1e9);
        }
        GDatabase->Close();
        const double sqlite = shell(path,
                                    u"select d.Code, e.StatusId, count(*), sum(e.OriginalValue) from "
                                    u"equipments e left join department d on e.UseDeptId=d.Id "
                                    u"group by d.Code, e.StatusId"_s);
        if (ours > 1.0)
            ++failures;
        say(u"stats-cross %1 rows: ours %2 s, sqlite3 group by %3 s"_s.arg(set.RecordCount())
                .arg(ours, 0, 'f', 2)
                .arg(sqlite, 0, 'f', 2));
    }
    {
        const int orders = 100000;
        const QString ledger = ledgerDatabasePath(out, 100000);
        const QString path = QDir(out).filePath(u"repairs-%1.db"_s.arg(orders));
        if (!ensureDatabase(ledger, 100000) || !ensureRepairs(ledger, path, orders)) {
            say(u"cannot build %1"_s.arg(path));
            return 1;
        }
        GDatabase->Connect(TConnectionString::SQLiteFile(path));
        const double sqlite = shell(path,
                                    u"select r.EqiId, strftime('%m', r.RepairDate), count(*), "
                                    u"sum(r.RepairCost) from repairs r left join equipments e on "
                                    u"r.EqiId=e.Id group by 1, 2"_s);
        for (bool byDept : { false, true }) {
            double ours = 1e30;
            int keys = 0;
            for (int r = 0; r < 3; ++r) {
                std::unique_ptr<TRepairStat> stat;
                if (byDept)
                    stat = std::make_unique<TRepairDeptStat>();
                else
                    stat = std::make_unique<TRepairAssetStat>();
                QElapsedTimer t;
                t.start();
                stat->Calculate();
                ours = std::min(ours, double(t.nsecsElapsed()) / 1e9);
                keys = stat->DataSet()->RecordCount();
            }
            if (ours > 2.0)
                ++failures;
            say(u"stats-repair-%1 %2 orders: ours %3 s (%4 rows), sqlite3 group by %5 s"_s
                    .arg(byDept ? u"dept"_s : u"asset"_s)
                    .arg(orders)
                    .arg(ours, 0, 'f', 2)
                    .arg(keys)
                    .arg(sqlite, 0, 'f', 2));
        }
        GDatabase->Close();
    }
    DoneDataUnit();
    return failures ? 3 : 0;
}
