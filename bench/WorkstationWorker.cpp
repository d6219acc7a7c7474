/*
 * One workstation process of the load benchmark. It connects, reads the keys it will work on,
 * prints "ready", waits for a line on standard input, then runs a weighted random mix of ledger
 * opens, card edits, transfers, repair orders and imports until its deadline. Every operation goes
 * through timed, which turns library errors into an Outcome, rolls back any open transaction and
 * logs a call line; saves, transfers and new keys add lines of their own. Lines collect in memory
 * and reach the log file once the buffer passes 64 KiB and at the end. Random choices come from an
 * mt19937 seeded from the seed and the workstation index, so each workstation draws its own
 * sequence.
 */
#include "WorkstationWorker.h"

#include "WorkstationLog.h"
#include "changes/MoveSet.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/ImportTarget.h"
#include "data/RecordSet.h"
#include "data/RowVersion.h"
#include "data/WorkbookReader.h"
#include "ledger/AssetImporter.h"
#include "ledger/AssetSet.h"
#include "maintenance/RepairSet.h"
#include "proj/Approval.h"
#include "proj/Operator.h"
#include "proj/ZqProj.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

using namespace Qt::StringLiterals;

namespace Workstations {

namespace {

// Microseconds of steady_clock, so these times can be set against those that other workstations
// log.
qint64 now()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The version a record carries as read, or -1 for a record that carries none.
template<class TData> int versionOf(const TData &d)
{
    // Decided at compile time, so record types without RowVer still compile.
    if constexpr (requires { d.RowVer; })
        return d.RowVer;
    else
        return -1;
}

struct Dept
{
    int id = 0;
    QString code;
    QString name;
};

class Worker
{
public:
    // Example: seed 1 and index 2 give 7919 + 2 = 7921. The log file is only named here; run opens
    // it.
    explicit Worker(const WorkerOptions &options)
        : m_o(options)
        , m_rand(options.seed * 7919u + unsigned(options.index))
        , m_log(options.logPath)
    { }

    int run();

private:
    bool prepare();
    void ledgerOpen();
    void card();
    void transfer();
    void repairNew();
    void repairEdit();
    void import50();

    // Runs one call of op and writes it down: its latency and how it ended.
    // call answers Ok, or Stale for a refusal it does not throw; a thrown
    // EStaleRow is Stale, EDatabaseBusy Busy, any other error Error.
    template<class F> Outcome timed(Op op, F &&call, qint64 *start = nullptr, qint64 *end = nullptr);
    // After a refused save: the row's version and column as they are now.
    void readBack(RowSave &s, const QString &column);

    // n must be positive.
    int pick(int n) { return int(m_rand() % unsigned(n)); }
    int pickItem()
    {
        // Half the time the key comes from the first hotItems keys, so those rows see most of the
        // contention; with hotItems 20, half of all picks fall on 20 items.
        return m_items[pick(m_rand() % 2 ? std::min<int>(m_o.hotItems, int(m_items.size())) : int(m_items.size()))];
    }
    void think(int ms)
    {
        // Sleeps a random 0 to ms milliseconds in microsecond steps; with ms 0 it neither sleeps
        // nor draws a number.
        if (ms > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(pick(ms * 1000 + 1)));
    }
    // A value unique to this workstation and this write.
    QString tag() { return u"w%1-%2"_s.arg(m_o.index).arg(++m_serial); }
    void write(const QString &line);
    void flush();

    WorkerOptions m_o;
    std::mt19937 m_rand;
    QFile m_log;
    QByteArray m_buffer;
    TOperator m_op;
    QList<int> m_items; // the ledger as it was at the start, by key
    QList<Dept> m_depts;
    QStringList m_importDepts; // department names that name one department
    QList<int> m_repairs; // pending orders at the start
    int m_serial = 0;
    // How many error lines each operation has written, indexed by Op.
    int m_errorsWritten[OpCount] = {};
};

template<class F> Outcome Worker::timed(Op op, F &&call, qint64 *start, qint64 *end)
{
    Outcome outcome = Outcome::Ok;
    QString message;
    // t1 is taken before the rollback below, so rollback time is not part of the latency.
    const qint64 t0 = now();
    try {
        outcome = call();
    } catch (const EStaleRow &) {
        outcome = Outcome::Stale;
    } catch (const EDatabaseBusy &e) {
        outcome = Outcome::Busy;
        message = e.Message() + u" / "_s + e.Detail();
    } catch (const EZqError &e) {
        outcome = Outcome::Error;
        message = e.Message();
    } catch (const std::exception &e) {
        outcome = Outcome::Error;
        message = QString::fromUtf8(e.what());
    }
    const qint64 t1 = now();
    // a failure inside a save leaves no transaction open behind it
    while (GDatabase->InTransaction())
        GDatabase->RollbackTrans();
    if (start)
        *start = t0;
    if (end)
        *end = t1;
    write(callLine({ op, t1 - t0, outcome }));
    // At most three error lines per operation (counts 0, 1 and 2); simplified collapses line
    // breaks so the message stays on one line.
    if (!message.isEmpty() && m_errorsWritten[int(op)]++ < 3)
        write(errorLine(op, message.simplified()));
    return outcome;
}

void Worker::write(const QString &line)
{
    m_buffer += line.toUtf8();
    // Flushes once more than 65,536 bytes are buffered.
    if (m_buffer.size() > 1 << 16)
        flush();
}

void Worker::flush()
{
    m_log.write(m_buffer);
    m_log.flush();
    m_buffer.clear();
}

bool Worker::prepare()
{
    TRecordSet set;
    set.OpenSql(u"select Id from equipments order by Id"_s);
    for (int r = 0; r < set.RecordCount(); ++r)
        m_items << set.DataSet()->CellValue(r, 0).toInt();
    set.OpenSql(u"select Id, Code, Name from department order by Id"_s);
    QHash<QString, int> names;
    for (int r = 0; r < set.RecordCount(); ++r) {
        const TDataSet *ds = set.DataSet();
        m_depts.append({ ds->CellValue(r, 0).toInt(), ds->CellText(r, 1), ds->CellText(r, 2) });
        // Counts how many departments carry each name.
        ++names[ds->CellText(r, 2)];
    }
    // Only names held by a single department go to the import list, so a name in an imported row
    // matches at most one department.
    for (const Dept &d : std::as_const(m_depts))
        if (names.value(d.name) == 1)
            m_importDepts << d.name;
    // Pending orders are those with no CheckTime.
    set.OpenSql(u"select Id from repairs where CheckTime is null order by Id"_s);
    for (int r = 0; r < set.RecordCount(); ++r)
        m_repairs << set.DataSet()->CellValue(r, 0).toInt();
    // Without equipment or departments, pick would be called with zero.
    return !m_items.isEmpty() && !m_depts.isEmpty();
}

void Worker::readBack(RowSave &s, const QString &column)
{
    try {
        TRecordSet set;
        // The column and table are formatted into the SQL; they come only from this file's
        // callers.
        set.OpenSql(u"select RowVer, %1 from %2 where Id=:Id"_s.arg(column, s.table), { Param(u"Id"_s, s.key) });
        // Anything but exactly one row leaves seen false.
        if (set.RecordCount() == 1) {
            s.seen = true;
            s.seenVersion = set.DataSet()->CellValue(0, 0).toInt();
            s.seenValue = set.DataSet()->CellText(0, 1);
        }
    } catch (const EZqError &) {
        // not seen: the check leaves this refusal out
    }
}

void Worker::ledgerOpen()
{
    const Dept &dept = m_depts[pick(int(m_depts.size()))];
    // Only the open is timed; the set is discarded afterwards.
    timed(Op::LedgerOpen, [&] {
        TAssetSet set;
        set.Where->DeptCodeFld->SetAsString(dept.code);
        set.Open();
        return Outcome::Ok;
    });
}

void Worker::card()
{
    RowSave s;
    s.table = u"equipments"_s;
    s.key = pickItem();
    TAssetData a;
    const Outcome read = timed(Op::CardLoad, [&] {
        if (!TAssetSet::LoadData(s.key, a))
            throw EZqError(u"the card was not found"_s);
        return Outcome::Ok;
    });
    if (read != Outcome::Ok)
        return;
    // Taken after the load's call returned.
    s.readEnd = now();
    s.readVersion = versionOf(a);
    // The pause between read and save gives other workstations time to change the row, so
    // staleness is exercised.
    think(m_o.thinkMs);
    s.value = tag();
    a.Remark = s.value;
    s.outcome = timed(
        Op::CardSave,
        [&] {
            if (!TAssetSet::SaveData(a))
                throw EZqError(u"the card was not written"_s);
            return Outcome::Ok;
        },
        &s.writeStart, &s.writeEnd);
    if (s.outcome == Outcome::Ok)
        s.newVersion = versionOf(a);
    else if (s.outcome == Outcome::Stale)
        readBack(s, u"Remark"_s);
    // A save line is written for every outcome once the read succeeded.
    write(saveLine(s));
}

void Worker::transfer()
{
    const int item = pickItem();
    TAssetData a;
    TMoveData m;
    // Loading the item is inside the timed call, so it counts toward TransferApply's latency.
    const Outcome applied = timed(Op::TransferApply, [&] {
        // the transfer is written from the item as the clerk sees it
        if (!TAssetSet::LoadData(item, a))
            throw EZqError(u"the item was not found"_s);
        m.AssetId = item;
        m.MoveDate = QDateTime(QDate::currentDate(), QTime());
        m.MoveReason = u"调整布局"_s;
        m.UseDeptId1 = a.UseDeptId;
        m.Fixplace1 = a.FixPlace;
        m.Functionary1 = a.Functionary;
        // The destination department is drawn at random and may be the current one.
        m.UseDeptId2 = m_depts[pick(int(m_depts.size()))].id;
        m.Fixplace2 = u"调入"_s + tag();
        m.Functionary2 = m_op.Name;
        m.Handman = m_op.Name;
        m.Billman = m_op.Name;
        m.BillTime = GDatabase->ServerNow();
        if (!TMoveSet::SaveData(m))
            throw EZqError(u"the transfer was not written"_s);
        return Outcome::Ok;
    });
    if (applied != Outcome::Ok)
        return;
    // Logged before the approval, so the new move key is recorded even if the approval fails.
    write(keyLine({ u"moves"_s, m.Id, m.Fixplace2, QString() }));
    think(m_o.thinkMs / 2);
    Transfer t { m.Id, item, m.Fixplace2, Outcome::Ok };
    t.outcome = timed(Op::TransferApprove, [&] {
        // the logged-in operator's stamp with the server's time
        Approval::TStamp next = m.Stamp();
        if (!Approval::Stamp(next))
            throw EZqError(u"the transfer could not be stamped"_s);
        // CheckData returning false is a refusal without an exception, logged as Stale.
        return TMoveSet::CheckData(m, next) ? Outcome::Ok : Outcome::Stale;
    });
    // The transfer line is written whatever the approval's outcome.
    write(transferLine(t));
}

void Worker::repairNew()
{
    TRepairData d;
    d.AssetId = pickItem();
    QDateTime at = QDateTime::currentDateTime();
    // Drops the milliseconds; the same whole-second time serves as RepairDate and BillTime.
    at.setTime(QTime(at.time().hour(), at.time().minute(), at.time().second()));
    d.RepairDate = at;
    d.Trouble = u"故障"_s + tag();
    d.Handman = m_op.Name;
    d.Billman = m_op.Name;
    d.BillTime = at;
    const Outcome saved = timed(Op::RepairNew, [&] {
        if (!TRepairSet::SaveData(d))
            throw EZqError(u"the order was not written"_s);
        return Outcome::Ok;
    });
    if (saved == Outcome::Ok)
        write(keyLine({ u"repairs"_s, d.Id, d.Trouble, d.Code }));
}

void Worker::repairEdit()
{
    // With no pending orders, a new order is created instead.
    if (m_repairs.isEmpty())
        return repairNew();
    RowSave s;
    s.table = u"repairs"_s;
    // the first orders are edited most, as the items are
    const int n = int(m_repairs.size());
    // The same half-hot rule as pickItem.
    s.key = m_repairs[pick(m_rand() % 2 ? std::min(n, m_o.hotItems) : n)];
    TRepairData d;
    const Outcome read = timed(Op::RepairLoad, [&] {
        if (!TRepairSet::LoadData(s.key, d))
            throw EZqError(u"the order was not found"_s);
        return Outcome::Ok;
    });
    if (read != Outcome::Ok)
        return;
    s.readEnd = now();
    s.readVersion = versionOf(d);
    think(m_o.thinkMs);
    s.value = u"备注"_s + tag();
    d.Remark = s.value;
    s.outcome = timed(
        Op::RepairSave,
        [&] {
            if (!TRepairSet::SaveData(d))
                throw EZqError(u"the order was not written"_s);
            return Outcome::Ok;
        },
        &s.writeStart, &s.writeEnd);
    if (s.outcome == Outcome::Ok)
        s.newVersion = versionOf(d);
    else if (s.outcome == Outcome::Stale)
        readBack(s, u"Remark"_s);
    write(saveLine(s));
}

void Worker::import50()
{
    TSheetData sheet;
    sheet.Titles = { u"设备编号"_s, u"设备名称"_s, u"使用部门"_s, u"安装地点"_s, u"设备原值"_s };
    const QString batch = tag();
    // Row numbers run 2 to 51, as if the titles stood on row 1.
    for (int i = 1; i <= 50; ++i) {
        // Rows get an empty department when no name is unique.
        const QString dept = m_importDepts.isEmpty() ? QString() : m_importDepts[pick(int(m_importDepts.size()))];
        // Codes look like "IMw3-7-12": batch tag, then the row.
        sheet.Rows.push_back({ QVariant(u"IM%1-%2"_s.arg(batch).arg(i)), QVariant(u"导入设备"_s), QVariant(dept),
                               QVariant(u"仓库"_s), QVariant(1000.0 + i) });
        sheet.RowNumbers.push_back(i + 1);
    }
    QList<int> ids;
    const Outcome saved = timed(Op::Import50, [&] {
        TAssetImporter importer;
        Import::BuildRows(importer, sheet, Import::DefaultMapping(importer.TargetLabels(), sheet.Titles));
        // Any rejected row fails the whole call, with the reason for the first reported row.
        if (importer.RejectedCount() > 0)
            throw EZqError(importer.RejectReason(importer.Report().first().Row));
        if (importer.Save(false) != 50)
            throw EZqError(u"not every row was stored"_s);
        ids = importer.SavedIds();
        return Outcome::Ok;
    });
    if (saved != Outcome::Ok)
        return;
    // Each key line pairs ids[i] with the code built for row i+1.
    for (int i = 0; i < ids.size(); ++i)
        write(keyLine({ u"equipments"_s, ids[i], u"IM%1-%2"_s.arg(batch).arg(i + 1), QString() }));
}

int Worker::run()
{
    auto say = [](const QString &s) {
        std::printf("%s\n", s.toUtf8().constData());
        std::fflush(stdout);
    };
    if (!m_log.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        say(u"failed: cannot write %1"_s.arg(m_o.logPath));
        return 1;
    }
    // Set up before connecting and shut down in reverse order at the end.
    InitDataUnit();
    ZqProj::InitProjUnit();
    if (!GDatabase->Connect(m_o.connection)) {
        say(u"failed: cannot connect"_s);
        return 1;
    }
    m_op.LoginId = u"ws%1"_s.arg(m_o.index);
    m_op.Name = u"工作站%1"_s.arg(m_o.index);
    SetCurrentOperator(m_op);
    try {
        if (!prepare()) {
            say(u"failed: the database holds no ledger"_s);
            return 1;
        }
    } catch (const EZqError &e) {
        say(u"failed: "_s + e.Message().simplified());
        return 1;
    }
    say(u"ready"_s);
    char go[16];
    // Any line on standard input is the start signal; end of input ends the worker with 1.
    if (!std::fgets(go, sizeof go, stdin))
        return 1;

    // the share of each operation in the mix, in hundredths
    const struct
    {
        int weight;
        void (Worker::*run)();
    } mix[] = {
        { 20, &Worker::ledgerOpen }, { 40, &Worker::card },       { 20, &Worker::transfer },
        { 8, &Worker::repairNew },   { 10, &Worker::repairEdit }, { 2, &Worker::import50 },
    };
    const qint64 start = now();
    const qint64 deadline = start + qint64(m_o.seconds) * 1000000;
    // An operation running at the deadline finishes, so the logged seconds may exceed m_o.seconds.
    while (now() < deadline) {
        // Example: p = 65 passes ledgerOpen (45 left) and card (5 left), then 5 < 20 picks
        // transfer.
        int p = pick(100);
        for (const auto &m : mix) {
            if (p < m.weight) {
                (this->*m.run)();
                break;
            }
            p -= m.weight;
        }
    }
    write(secondsLine(double(now() - start) / 1e6));
    flush();
    GDatabase->Close();
    ZqProj::DoneProjUnit();
    DoneDataUnit();
    return 0;
}

} // namespace

int runWorker(const WorkerOptions &options)
{
    // The exit code of the workstation: 0 after a full run, 1 when it could not start.
    return Worker(options).run();
}

} // namespace Workstations
