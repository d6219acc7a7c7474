// Several workstations on one database at once: 4 and 16 processes (this
// program started again with --worker) on one PostgreSQL database (a private
// server in OUT/pg, scripts/pg) and on one SQLite file, each working for a
// fixed time through a random mix of what a clerk does all day: open the
// ledger of a department, edit a card, apply for a transfer and approve it,
// write or edit a repair order, import fifty rows of a sheet. Every run
// starts from a fresh copy of a sample database of a few thousand items.
//
// For each engine and number of processes it prints the calls per second,
// the median and 99th-percentile latency of each operation and how many calls
// were refused because the row had changed, because the database stayed busy,
// or failed otherwise; then it checks the database against what the
// workstations believe they wrote:
//
// - lost updates (cards, and repair orders edited): every save writes a value
//   unique to the workstation and the round into a column nothing else of
//   the mix writes (equipments.Remark, repairs.Remark). For each row:
//   no two successful saves started from the same version, where the record
//   carries one; no two successful saves each read the row before the other
//   began to write (by the clock all processes share), since then one of
//   them overwrote the other without having seen it; and the column now
//   holds the value of the last successful save (the highest version, or
//   the save that no other successful save began after), or its starting
//   value when none succeeded.
// - refused saves: right after a refusal the workstation reads the row
//   again; the version read then is above the one the refused save had
//   read, and the column holds what the other writers left in it: the value
//   of the last successful save at or below that version (or the starting
//   value), never the refused one.
// - keys: no key of a new transfer, repair order or imported item is handed
//   out twice or at or below the largest key of its table before the run;
//   each such row is in the database with the tag of the workstation that
//   was told its key; no row above that largest key exists that no
//   workstation was told of; the repair
//   numbers are unique; the mark of keys given out covers every key.
// - transfers: each one a workstation saw approved is approved in the
//   database with that workstation as approver, each one it saw refused or
//   failed is still pending; per item the transfers approved during the run
//   form one chain from the item's department, place and operator at the
//   start (each starts from the values the previous one moved the item to;
//   none forks), and the item now holds the values the last one moved it to.
//
// Lines read
//   workstations pg 16 processes, 20.1 s: 16232 calls, 809.5 per second
//     card-save         calls  3815   190.2/s  p50     3.3 ms  p99    60.7 ms  refused  286  busy   0  errors   0
//     ...
//     check lost updates: 0 (card saves 3529 saved / 286 refused, ...)
//   workstations-budget pg 16 processes: card save p99 60.7 ms (at most 100 ms), lost updates 0 (none allowed):
//   within budget
// The exit code is 3 when the budget is missed, 4 when a check fails or a
// workstation did not finish its run, 1 when the run could not be set up.
//
//   workstations [--out DIR] [--seconds 20] [--workers 4,16] [--engines sqlite,pg]
//                [--items 3000] [--hot 16] [--think 20] [--pg scripts/pg]
// --hot: half of the edits go to the first items of the ledger (and half of
// the repair edits to as many orders), so that workstations meet on the same
// rows; --think: milliseconds, at most, between reading a record and saving it.

#include "BenchSupport.h"
#include "WorkstationLog.h"
#include "WorkstationWorker.h"
#include "data/ConnectionString.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/RecordSet.h"
#include "data/Schema.h"
#include "proj/DemoData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;
using namespace Bench;
using namespace Workstations;

namespace {

// The workers take the connection from their environment, not from their
// command line, where other users of the machine could read its password.
const char ConnectionVariable[] = "CHENGHENG_WORKSTATION_CONNECTION";

struct Options
{
    QString out = u"bench/out"_s;
    int seconds = 20;
    QList<int> workers { 4, 16 };
    QStringList engines { u"sqlite"_s, u"pg"_s };
    int items = 3000;
    int thinkMs = 20;
    int hotItems = 16;
    QString pgScript = u"scripts/pg"_s;
};

// Budget of the run of 16 processes on PostgreSQL.
constexpr int BudgetWorkers = 16;
constexpr double BudgetCardSaveP99Ms = 100;

// Runs a program to its end; false (and its output shown) when it fails.
bool runProgram(const QString &program, const QStringList &args, QString *lastLine = nullptr)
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

QString withDatabase(const QString &connection, const QString &database)
{
    return TConnectionString(connection).Set(u"Initial Catalog"_s, database).ToString();
}

// A new database at connection (an empty SQLite file or an empty server
// database) made into the sample: the schema and initial rows, the items
// with their history of transfers, repair orders and the rest.
bool fillSample(const QString &connection, int items)
{
    TDatabase db;
    if (!db.Connect(connection, true))
        return false;
    TSchema::Create(db);
    TDemoOptions o;
    o.Equipment = items;
    FillDemoData(db, o);
    db.ExecCommand(db.Dialect().IsPostgres() ? u"vacuum analyze"_s : u"analyze"_s);
    return true;
}

// ---------------------------------------------------------------------------
// The database before and after a run.

// Where an item is: the values a transfer moves. No department and a
// department of 0 are the same, as are an empty and a missing text.
struct Position
{
    int dept = 0;
    QString place;
    QString functionary;
    bool operator==(const Position &) const = default;
    QString text() const { return u"%1/%2/%3"_s.arg(dept).arg(place, functionary); }
};

struct Item
{
    Position at;
    QString remark;
    QString code;
};

struct MoveRow
{
    int item = 0;
    Position from, to;
    bool approved = false;
    QString checkman;
};

struct RepairRow
{
    QString code, trouble, remark;
};

struct DbState
{
    QHash<int, Item> items;
    QHash<int, MoveRow> moves;
    QHash<int, RepairRow> repairs;
    QHash<QString, int> largest; // the largest key of each table
    QHash<QString, int> marks; // the mark of keys given out, where kept
    int repeatedRepairCodes = 0;
};

const QStringList KeyedTables { u"equipments"_s, u"moves"_s, u"repairs"_s };

DbState readState(TDatabase &db)
{
    DbState s;
    TRecordSet set(&db);
    set.OpenSql(u"select Id, UseDeptId, Fixplace, Functionary, Remark, Code from equipments"_s);
    const TDataSet *ds = set.DataSet();
    for (int r = 0; r < ds->RecordCount(); ++r)
        s.items.insert(ds->CellValue(r, 0).toInt(),
                       { { ds->CellValue(r, 1).toInt(), ds->CellText(r, 2), ds->CellText(r, 3) },
                         ds->CellText(r, 4),
                         ds->CellText(r, 5) });
    set.OpenSql(u"select Id, AssetId, UseDeptId1, Fixplace1, Functionary1, UseDeptId2, Fixplace2, Functionary2, "
                u"CheckTime, Checkman from moves"_s);
    ds = set.DataSet();
    for (int r = 0; r < ds->RecordCount(); ++r)
        s.moves.insert(ds->CellValue(r, 0).toInt(),
                       { ds->CellValue(r, 1).toInt(),
                         { ds->CellValue(r, 2).toInt(), ds->CellText(r, 3), ds->CellText(r, 4) },
                         { ds->CellValue(r, 5).toInt(), ds->CellText(r, 6), ds->CellText(r, 7) },
                         !ds->CellIsNull(r, 8),
                         ds->CellText(r, 9) });
    set.OpenSql(u"select Id, Code, Trouble, Remark from repairs"_s);
    ds = set.DataSet();
    for (int r = 0; r < ds->RecordCount(); ++r)
        s.repairs.insert(ds->CellValue(r, 0).toInt(), { ds->CellText(r, 1), ds->CellText(r, 2), ds->CellText(r, 3) });
    for (const QString &table : KeyedTables) {
        set.OpenSql(u"select max(Id) from %1"_s.arg(table));
        s.largest.insert(table, set.DataSet()->CellValue(0, 0).toInt());
    }
    set.OpenSql(u"select count(*) - count(distinct Code) from repairs where Code is not null"_s);
    s.repeatedRepairCodes = set.DataSet()->CellValue(0, 0).toInt();
    if (db.TableExists(u"keyseq"_s)) {
        set.OpenSql(u"select TableName, LastKey from keyseq"_s);
        ds = set.DataSet();
        for (int r = 0; r < ds->RecordCount(); ++r)
            s.marks.insert(ds->CellText(r, 0).toLower(), ds->CellValue(r, 1).toInt());
    }
    return s;
}

// ---------------------------------------------------------------------------
// The checks.

// The failures of one check, with the first few described.
struct Check
{
    int failures = 0;
    QStringList examples;
    void fail(const QString &what)
    {
        if (failures++ < 4)
            examples << what;
    }
};

struct SaveChecks
{
    Check lost, refusals;
    int saved = 0, refused = 0, seen = 0;
    bool versions = true; // every save knew the version it read
};

// The saves of one table's rows; start and end give the checked column of
// each row before and after the run.
void checkSaves(const QList<RowSave> &saves, const std::function<QString(int)> &start,
                const std::function<std::optional<QString>(int)> &end, SaveChecks &c)
{
    std::map<int, QList<const RowSave *>> byRow;
    for (const RowSave &s : saves)
        byRow[s.key].append(&s);
    for (const auto &[key, all] : byRow) {
        QList<const RowSave *> ok;
        for (const RowSave *s : all) {
            if (s->outcome == Outcome::Ok)
                ok << s;
            if (s->readVersion < 0)
                c.versions = false;
        }
        const bool versions = std::all_of(all.begin(), all.end(), [](const RowSave *s) { return s->readVersion >= 0; });
        const QString table = all.first()->table;
        c.saved += int(ok.size());
        // two successes from the same version: the second wrote over the first
        if (versions) {
            QHash<int, const RowSave *> byVersion;
            for (const RowSave *s : ok) {
                if (const RowSave *other = byVersion.value(s->readVersion))
                    c.lost.fail(u"%1 %2: \"%3\" and \"%4\" both saved from version %5"_s.arg(table)
                                    .arg(key)
                                    .arg(other->value, s->value)
                                    .arg(s->readVersion));
                byVersion.insert(s->readVersion, s);
                if (s->newVersion != s->readVersion + 1)
                    c.lost.fail(u"%1 %2: \"%3\" read version %4 and answered %5"_s.arg(table)
                                    .arg(key)
                                    .arg(s->value)
                                    .arg(s->readVersion)
                                    .arg(s->newVersion));
            }
        }
        // two successes that each read the row before the other wrote
        for (qsizetype i = 0; i < ok.size(); ++i)
            for (qsizetype j = i + 1; j < ok.size(); ++j)
                if (ok[i]->readEnd < ok[j]->writeStart && ok[j]->readEnd < ok[i]->writeStart)
                    c.lost.fail(
                        u"%1 %2: \"%3\" and \"%4\" were both saved over what the other had not seen"_s.arg(table)
                            .arg(key)
                            .arg(ok[i]->value, ok[j]->value));
        // the last success is what the row holds now
        const std::optional<QString> now = end(key);
        if (!now) {
            c.lost.fail(u"%1 %2 is gone"_s.arg(table).arg(key));
        } else if (ok.isEmpty()) {
            if (*now != start(key))
                c.lost.fail(u"%1 %2 holds \"%3\" though no save of it succeeded"_s.arg(table).arg(key).arg(*now));
        } else if (versions) {
            const RowSave *last = *std::max_element(
                ok.begin(), ok.end(), [](const RowSave *a, const RowSave *b) { return a->newVersion < b->newVersion; });
            if (*now != last->value)
                c.lost.fail(
                    u"%1 %2 holds \"%3\", its last save wrote \"%4\""_s.arg(table).arg(key).arg(*now, last->value));
        } else {
            const auto held = std::find_if(ok.begin(), ok.end(), [&](const RowSave *s) { return s->value == *now; });
            if (held == ok.end())
                c.lost.fail(u"%1 %2 holds \"%3\", which no successful save wrote"_s.arg(table).arg(key).arg(*now));
            else if (std::any_of(ok.begin(), ok.end(),
                                 [&](const RowSave *s) { return s->writeStart > (*held)->writeEnd; }))
                c.lost.fail(u"%1 %2 holds \"%3\", though a later save succeeded"_s.arg(table).arg(key).arg(*now));
        }
        // a refused save left the row as the other writers made it
        for (const RowSave *s : all) {
            if (s->outcome != Outcome::Stale)
                continue;
            ++c.refused;
            if (!s->seen)
                continue;
            ++c.seen;
            bool good = s->seenValue != s->value;
            if (versions) {
                good = good && s->seenVersion > s->readVersion;
                const RowSave *before = nullptr;
                for (const RowSave *o : ok)
                    if (o->newVersion <= s->seenVersion && (!before || o->newVersion > before->newVersion))
                        before = o;
                good = good && s->seenValue == (before ? before->value : start(key));
            } else {
                good = good && (s->seenValue == start(key) || std::any_of(ok.begin(), ok.end(), [&](const RowSave *o) {
                                    return o->value == s->seenValue;
                                }));
            }
            if (!good)
                c.refusals.fail(u"%1 %2: refused \"%3\" (version %4) and then found \"%5\" (version %6)"_s.arg(table)
                                    .arg(key)
                                    .arg(s->value)
                                    .arg(s->readVersion)
                                    .arg(s->seenValue)
                                    .arg(s->seenVersion));
        }
    }
}

struct KeyChecks
{
    Check keys;
    QHash<QString, int> handedOut;
};

void checkKeys(const QList<Log> &logs, const DbState &before, const DbState &after, KeyChecks &c)
{
    for (const QString &table : KeyedTables) {
        const int first = before.largest.value(table);
        QHash<int, const NewKey *> given;
        int largest = 0;
        for (const Log &log : logs)
            for (const NewKey &k : log.keys) {
                if (k.table != table)
                    continue;
                ++c.handedOut[table];
                largest = std::max(largest, k.key);
                if (given.contains(k.key))
                    c.keys.fail(u"%1 key %2 handed out twice (\"%3\", \"%4\")"_s.arg(table).arg(k.key).arg(
                        given.value(k.key)->tag, k.tag));
                given.insert(k.key, &k);
                if (k.key <= first)
                    c.keys.fail(u"%1 key %2 was given out before the run"_s.arg(table).arg(k.key));
                bool there = false;
                if (table == u"equipments")
                    there = after.items.contains(k.key) && after.items.value(k.key).code == k.tag;
                else if (table == u"moves")
                    there = after.moves.contains(k.key) && after.moves.value(k.key).to.place == k.tag;
                else
                    there = after.repairs.contains(k.key) && after.repairs.value(k.key).trouble == k.tag
                        && after.repairs.value(k.key).code == k.code;
                if (!there)
                    c.keys.fail(
                        u"%1 key %2 (\"%3\") is not in the database as written"_s.arg(table).arg(k.key).arg(k.tag));
            }
        QList<int> rows;
        if (table == u"equipments")
            rows = after.items.keys();
        else if (table == u"moves")
            rows = after.moves.keys();
        else
            rows = after.repairs.keys();
        for (int id : std::as_const(rows))
            if (id > first && !given.contains(id))
                c.keys.fail(u"%1 row %2 was written under a key nobody was told"_s.arg(table).arg(id));
        if (after.marks.contains(table) && after.marks.value(table) < largest)
            c.keys.fail(u"%1: the mark of keys given out is %2, below key %3"_s.arg(table)
                            .arg(after.marks.value(table))
                            .arg(largest));
    }
    if (after.repeatedRepairCodes > 0)
        c.keys.fail(u"%1 repair numbers are held by more than one order"_s.arg(after.repeatedRepairCodes));
}

struct TransferChecks
{
    Check reported, chains;
    int approved = 0, items = 0;
};

void checkTransfers(const QList<Log> &logs, const DbState &before, const DbState &after, TransferChecks &c)
{
    for (qsizetype w = 0; w < logs.size(); ++w) {
        const QString name = u"工作站%1"_s.arg(w + 1);
        for (const Transfer &t : logs[w].transfers) {
            const auto row = after.moves.constFind(t.id);
            if (row == after.moves.cend()) {
                c.reported.fail(u"transfer %1 is not in the database"_s.arg(t.id));
                continue;
            }
            const bool approved = t.outcome == Outcome::Ok;
            if (row->approved != approved || (approved && row->checkman != name))
                c.reported.fail(u"transfer %1 of item %2: %3 saw it %4, the database holds it %5 by \"%6\""_s.arg(t.id)
                                    .arg(t.item)
                                    .arg(name, approved ? u"approved"_s : u"not approved"_s,
                                         row->approved ? u"approved"_s : u"pending"_s, row->checkman));
        }
    }
    // the approved transfers of the run, per item
    const int first = before.largest.value(u"moves"_s);
    std::map<int, QList<int>> byItem;
    for (auto it = after.moves.cbegin(); it != after.moves.cend(); ++it)
        if (it.key() > first && it->approved)
            byItem[it->item] << it.key();
    for (auto &[item, ids] : byItem) {
        ++c.items;
        c.approved += int(ids.size());
        Position at = before.items.value(item).at;
        QList<int> left = ids;
        while (!left.isEmpty()) {
            QList<int> next;
            for (int id : std::as_const(left))
                if (after.moves.value(id).from == at)
                    next << id;
            if (next.size() > 1)
                c.chains.fail(u"item %1: transfers %2 and %3 were both approved from %4"_s.arg(item)
                                  .arg(next[0])
                                  .arg(next[1])
                                  .arg(at.text()));
            if (next.isEmpty())
                break;
            at = after.moves.value(next.first()).to;
            left.removeOne(next.first());
        }
        if (!left.isEmpty())
            c.chains.fail(
                u"item %1: transfer %2 was approved from %3, not where the approved transfers had left the item"_s
                    .arg(item)
                    .arg(left.first())
                    .arg(after.moves.value(left.first()).from.text()));
        const Position now = after.items.value(item).at;
        if (now != at)
            c.chains.fail(
                u"item %1 is at %2, its last approved transfer moved it to %3"_s.arg(item).arg(now.text(), at.text()));
    }
}

// ---------------------------------------------------------------------------
// One run: N workstations on one database.

struct RunResult
{
    bool complete = true; // every workstation ran to its end
    double cardSaveP99Ms = 0;
    int lostUpdates = 0;
    int checkFailures = 0;
};

double percentile(std::vector<qint64> &v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // the smallest value with at least the share p of all values at or below it
    const std::size_t rank = std::size_t(std::ceil(p * double(v.size())));
    return double(v[std::min(v.size() - 1, rank > 0 ? rank - 1 : 0)]) / 1000.0;
}

void sayCheck(const QString &label, const Check &c, const QString &detail)
{
    say(u"  check %1: %2%3"_s.arg(label).arg(c.failures).arg(detail.isEmpty() ? QString() : u" ("_s + detail + u')'));
    for (const QString &e : c.examples)
        say(u"    "_s + e);
}

// Starts the workers, lets them go at once, waits for their end and reads
// their logs; false when one did not get ready or did not finish.
bool runWorkers(const QString &connection, const QString &dir, const QString &label, int n, const Options &o,
                QList<Log> &logs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ConnectionVariable), connection);
    std::vector<std::unique_ptr<QProcess>> workers;
    QStringList logPaths;
    bool good = true;
    for (int i = 1; i <= n; ++i) {
        const QString log = QDir(dir).filePath(u"%1-%2.log"_s.arg(label).arg(i));
        logPaths << log;
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setStandardErrorFile(QDir(dir).filePath(u"%1-%2.err"_s.arg(label).arg(i)));
        p->start(QCoreApplication::applicationFilePath(),
                 { u"--worker"_s, QString::number(i), u"--seconds"_s, QString::number(o.seconds), u"--think"_s,
                   QString::number(o.thinkMs), u"--hot"_s, QString::number(o.hotItems), u"--log"_s, log });
        workers.push_back(std::move(p));
    }
    for (int i = 0; i < n && good; ++i) {
        QProcess &p = *workers[std::size_t(i)];
        while (!p.canReadLine() && p.waitForReadyRead(120000)) { }
        const QString line = QString::fromUtf8(p.readLine()).trimmed();
        if (line != u"ready") {
            say(u"  workstation %1 did not get ready: %2"_s.arg(i + 1).arg(line.isEmpty() ? p.errorString() : line));
            good = false;
        }
    }
    // all at once: each line is written out before the next process is told
    for (auto &p : workers) {
        if (good) {
            p->write("go\n");
            p->waitForBytesWritten();
        }
        p->closeWriteChannel();
    }
    for (int i = 0; i < n; ++i) {
        QProcess &p = *workers[std::size_t(i)];
        if (!p.waitForFinished((o.seconds + 300) * 1000)) {
            say(u"  workstation %1 did not finish; stopped"_s.arg(i + 1));
            p.kill();
            p.waitForFinished();
            good = false;
        } else if (good && (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)) {
            say(u"  workstation %1 ended with code %2"_s.arg(i + 1).arg(p.exitCode()));
            good = false;
        }
    }
    if (!good)
        return false;
    for (const QString &path : std::as_const(logPaths)) {
        QFile f(path);
        Log log;
        if (!f.open(QIODevice::ReadOnly)) {
            say(u"  cannot read %1"_s.arg(path));
            return false;
        }
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine()).chopped(1);
            if (!readLine(line, log)) {
                say(u"  %1: unreadable line %2"_s.arg(path, line.left(80)));
                return false;
            }
        }
        logs << log;
    }
    return true;
}

RunResult runOnce(const QString &engine, const QString &connection, int n, const Options &o)
{
    RunResult result;
    const QString dir = QDir(o.out).absoluteFilePath(u"workstations"_s);
    const QString label = u"%1-%2"_s.arg(engine).arg(n);
    DbState before;
    {
        TDatabase db;
        if (!db.Connect(connection)) {
            result.complete = false;
            return result;
        }
        before = readState(db);
    }
    QList<Log> logs;
    if (!runWorkers(connection, dir, label, n, o, logs)) {
        say(u"workstations %1 %2 processes: the run did not complete (see %3/%4-*.err)"_s.arg(engine).arg(n).arg(
            dir, label));
        result.complete = false;
        return result;
    }

    // calls, rates and latencies
    double seconds = 0;
    for (const Log &log : logs)
        seconds += log.seconds / double(logs.size());
    std::vector<qint64> micros[OpCount];
    int counts[OpCount][4] = {};
    int total = 0;
    for (const Log &log : logs)
        for (const Call &c : log.calls) {
            micros[int(c.op)].push_back(c.micros);
            ++counts[int(c.op)][int(c.outcome)];
            ++total;
        }
    say(u"workstations %1 %2 processes, %3 s: %4 calls, %5 per second"_s.arg(engine)
            .arg(n)
            .arg(seconds, 0, 'f', 1)
            .arg(total)
            .arg(double(total) / seconds, 0, 'f', 1));
    for (int op = 0; op < OpCount; ++op) {
        const int calls = int(micros[op].size());
        const double p50 = percentile(micros[op], 0.5), p99 = percentile(micros[op], 0.99);
        if (Op(op) == Op::CardSave)
            result.cardSaveP99Ms = p99;
        say(u"  %1 calls %2  %3/s  p50 %4 ms  p99 %5 ms  refused %6  busy %7  errors %8"_s
                .arg(QString::fromLatin1(OpNames[std::size_t(op)]).leftJustified(17))
                .arg(calls, 5)
                .arg(double(calls) / seconds, 6, 'f', 1)
                .arg(p50, 7, 'f', 1)
                .arg(p99, 7, 'f', 1)
                .arg(counts[op][int(Outcome::Stale)], 4)
                .arg(counts[op][int(Outcome::Busy)], 3)
                .arg(counts[op][int(Outcome::Error)], 3));
    }
    QStringList errors;
    for (const Log &log : logs)
        for (const QString &e : log.errors)
            if (!errors.contains(e))
                errors << e;
    for (const QString &e : errors.mid(0, 6))
        say(u"  error: "_s + e.left(300));

    // the database against what the workstations wrote
    DbState after;
    {
        TDatabase db;
        if (!db.Connect(connection)) {
            result.complete = false;
            return result;
        }
        after = readState(db);
    }
    SaveChecks cards, repairs;
    QList<RowSave> cardSaves, repairSaves;
    for (const Log &log : logs)
        for (const RowSave &s : log.saves)
            (s.table == u"equipments" ? cardSaves : repairSaves) << s;
    checkSaves(
        cardSaves, [&](int id) { return before.items.value(id).remark; },
        [&](int id) -> std::optional<QString> {
            if (!after.items.contains(id))
                return std::nullopt;
            return after.items.value(id).remark;
        },
        cards);
    checkSaves(
        repairSaves, [&](int id) { return before.repairs.value(id).remark; },
        [&](int id) -> std::optional<QString> {
            if (!after.repairs.contains(id))
                return std::nullopt;
            return after.repairs.value(id).remark;
        },
        repairs);
    KeyChecks keys;
    checkKeys(logs, before, after, keys);
    TransferChecks transfers;
    checkTransfers(logs, before, after, transfers);

    Check lost;
    lost.failures = cards.lost.failures + repairs.lost.failures;
    lost.examples = cards.lost.examples + repairs.lost.examples;
    Check refusals;
    refusals.failures = cards.refusals.failures + repairs.refusals.failures;
    refusals.examples = cards.refusals.examples + repairs.refusals.examples;
    const auto how = [](const SaveChecks &c) {
        return c.versions ? u"by version and by time"_s : u"by time, the record carries no version"_s;
    };
    sayCheck(u"lost updates"_s, lost,
             u"card saves %1 saved / %2 refused, %3; repair saves %4 / %5, %6"_s.arg(cards.saved)
                 .arg(cards.refused)
                 .arg(how(cards))
                 .arg(repairs.saved)
                 .arg(repairs.refused)
                 .arg(how(repairs)));
    sayCheck(u"refused saves not as the other writer left the row"_s, refusals,
             u"%1 of %2 refusals read back"_s.arg(cards.seen + repairs.seen).arg(cards.refused + repairs.refused));
    sayCheck(u"keys duplicate, reused, missing or unaccounted"_s, keys.keys,
             u"transfers %1, repair orders %2, imported items %3"_s.arg(keys.handedOut.value(u"moves"_s))
                 .arg(keys.handedOut.value(u"repairs"_s))
                 .arg(keys.handedOut.value(u"equipments"_s)));
    sayCheck(u"approvals not as the workstation saw them"_s, transfers.reported, QString());
    sayCheck(u"items out of step with their approved transfers"_s, transfers.chains,
             u"%1 approved on %2 items"_s.arg(transfers.approved).arg(transfers.items));
    result.lostUpdates = lost.failures;
    result.checkFailures = lost.failures + refusals.failures + keys.keys.failures + transfers.reported.failures
        + transfers.chains.failures;
    return result;
}

// ---------------------------------------------------------------------------
// The engines.

QList<int> intList(const QString &text)
{
    QList<int> values;
    for (const QString &s : text.split(u','))
        values << s.toInt();
    return values;
}

int runSqlite(const Options &o, std::map<std::pair<QString, int>, RunResult> &results)
{
    const QString dir = QDir(o.out).absoluteFilePath(u"workstations"_s);
    const QString sample = QDir(dir).filePath(u"sample.db"_s);
    QFile::remove(sample);
    say(u"building %1 with %2 pieces of equipment ..."_s.arg(sample).arg(o.items));
    if (!fillSample(TConnectionString::SQLiteFile(sample), o.items)) {
        say(u"cannot build %1"_s.arg(sample));
        return 1;
    }
    for (int n : o.workers) {
        const QString path = QDir(dir).filePath(u"sqlite-%1.db"_s.arg(n));
        QFile::remove(path);
        QFile::remove(path + u"-journal"_s);
        if (!QFile::copy(sample, path)) {
            say(u"cannot copy %1"_s.arg(sample));
            return 1;
        }
        results[{ u"sqlite"_s, n }] = runOnce(u"sqlite"_s, TConnectionString::SQLiteFile(path), n, o);
    }
    return 0;
}

int runPostgres(const Options &o, std::map<std::pair<QString, int>, RunResult> &results)
{
    const QString cluster = QDir(o.out).absoluteFilePath(u"pg"_s);
    QString server;
    if (!runProgram(o.pgScript, { u"start"_s, cluster }, &server) || !server.startsWith(u"Provider=PostgreSQL;"_s)) {
        say(u"cannot start the PostgreSQL server in %1"_s.arg(cluster));
        return 1;
    }
    // the server is stopped, its databases kept, however the run ends
    struct Halt
    {
        QString script, cluster;
        ~Halt() { runProgram(script, { u"halt"_s, cluster }); }
    } halt { o.pgScript, cluster };

    TDatabase admin;
    if (!admin.Connect(server))
        return 1;
    const QString sample = u"workstations_sample"_s;
    say(u"building database %1 with %2 pieces of equipment ..."_s.arg(sample).arg(o.items));
    admin.ExecCommand(u"drop database if exists %1"_s.arg(sample));
    admin.ExecCommand(u"create database %1"_s.arg(sample));
    if (!fillSample(withDatabase(server, sample), o.items)) {
        say(u"cannot build database %1"_s.arg(sample));
        return 1;
    }
    for (int n : o.workers) {
        const QString name = u"workstations_%1"_s.arg(n);
        admin.ExecCommand(u"drop database if exists %1"_s.arg(name));
        // the server's own workers may still be in the sample for a moment
        for (int attempt = 1;; ++attempt) {
            try {
                admin.ExecCommand(u"create database %1 template %2"_s.arg(name, sample));
                break;
            } catch (const EDatabaseError &) {
                if (attempt == 5)
                    throw;
                QThread::sleep(1);
            }
        }
        results[{ u"pg"_s, n }] = runOnce(u"pg"_s, withDatabase(server, name), n, o);
    }
    return 0;
}

int runWorkerProcess(const QStringList &args)
{
    WorkerOptions w;
    w.connection = qEnvironmentVariable(ConnectionVariable);
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == u"--worker")
            w.index = args[++i].toInt();
        else if (args[i] == u"--seconds")
            w.seconds = args[++i].toInt();
        else if (args[i] == u"--think")
            w.thinkMs = args[++i].toInt();
        else if (args[i] == u"--hot")
            w.hotItems = std::max(1, args[++i].toInt());
        else if (args[i] == u"--log")
            w.logPath = args[++i];
    }
    return runWorker(w);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1 && args[1] == u"--worker")
        return runWorkerProcess(args);

    Options o;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == u"--out")
            o.out = args[++i];
        else if (args[i] == u"--seconds")
            o.seconds = std::max(1, args[++i].toInt());
        else if (args[i] == u"--workers")
            o.workers = intList(args[++i]);
        else if (args[i] == u"--engines")
            o.engines = args[++i].split(u',');
        else if (args[i] == u"--items")
            o.items = std::max(100, args[++i].toInt());
        else if (args[i] == u"--think")
            o.thinkMs = std::max(0, args[++i].toInt());
        else if (args[i] == u"--hot")
            o.hotItems = std::max(1, args[++i].toInt());
        else if (args[i] == u"--pg")
            o.pgScript = args[++i];
    }
    QDir().mkpath(QDir(o.out).absoluteFilePath(u"workstations"_s));
    InitDataUnit();
    std::map<std::pair<QString, int>, RunResult> results;
    int status = 0;
    try {
        if (o.engines.contains(u"sqlite"_s))
            status = runSqlite(o, results);
        if (status == 0 && o.engines.contains(u"pg"_s))
            status = runPostgres(o, results);
    } catch (const EZqError &e) {
        say(u"the run could not be set up: "_s + e.Message().simplified());
        status = 1;
    }
    DoneDataUnit();
    if (status != 0)
        return status;

    bool checksFailed = false;
    for (const auto &[run, r] : results)
        checksFailed = checksFailed || !r.complete || r.checkFailures > 0;
    bool overBudget = false;
    const auto budget = results.find({ u"pg"_s, BudgetWorkers });
    if (budget == results.end()) {
        say(u"workstations-budget pg %1 processes: not measured"_s.arg(BudgetWorkers));
    } else {
        const RunResult &r = budget->second;
        overBudget = !r.complete || r.cardSaveP99Ms > BudgetCardSaveP99Ms || r.lostUpdates > 0;
        say(u"workstations-budget pg %1 processes: card save p99 %2 ms (at most %3 ms), lost updates %4 (none "
            u"allowed): %5"_s.arg(BudgetWorkers)
                .arg(r.cardSaveP99Ms, 0, 'f', 1)
                .arg(BudgetCardSaveP99Ms, 0, 'f', 0)
                .arg(r.lostUpdates)
                .arg(!r.complete      ? u"not completed"_s
                         : overBudget ? u"over budget"_s
                                      : u"within budget"_s));
    }
    return checksFailed ? 4 : overBudget ? 3 : 0;
}
