#pragma once

// What a workstation of the load benchmark writes down while it works, one
// line per event in a log file of its own, and what the benchmark reads back
// to measure and to check the database against. Fields are separated by tabs;
// texts are percent-encoded so that a value holding a tab or a line break
// stays one field.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>

namespace Workstations {

// The operations a workstation times, each call on its own.
enum class Op {
    LedgerOpen, // the ledger of one department
    CardLoad, // one card read for editing
    CardSave, // the card saved with one field changed
    TransferApply, // a transfer written
    TransferApprove, // and approved at once
    RepairNew, // a new repair order of an item
    RepairLoad, // a repair order read for editing
    RepairSave, // and saved with its remarks changed
    Import50, // fifty rows of a sheet registered as new equipment
};
constexpr int OpCount = 9;
const std::array<const char *, OpCount> OpNames { "ledger-open",    "card-load",        "card-save",
                                                  "transfer-apply", "transfer-approve", "repair-new",
                                                  "repair-load",    "repair-save",      "import-50" };

// How a call ended. Stale: refused because the row changed since it was
// read (EStaleRow, or an approval that found its item moved on); Busy: the
// database stayed locked past the wait (EDatabaseBusy); Error: anything else.
enum class Outcome { Ok, Stale, Busy, Error };

// One timed call.
struct Call
{
    Op op = Op::LedgerOpen;
    qint64 micros = 0;
    Outcome outcome = Outcome::Ok;
};

// One save of a row read earlier (a card or a repair order). The save writes
// value, unique to the workstation and the round, into one column that no
// other operation of the benchmark writes. Times are microseconds of the
// system's monotonic clock, which all processes share.
struct RowSave
{
    QString table; // equipments or repairs
    int key = 0;
    int readVersion = -1; // RowVer as read; -1 when the record carries none
    int newVersion = -1; // RowVer after a successful save
    QString value;
    Outcome outcome = Outcome::Ok;
    qint64 readEnd = 0; // the read had ended by then
    qint64 writeStart = 0, writeEnd = 0; // the save's call
    // After a refusal: the row's version and column read at once afterwards.
    bool seen = false;
    int seenVersion = -1;
    QString seenValue;
};

// One transfer that was written: approved (Ok), its approval refused
// because the item no longer held the values it moves from (Stale), or its
// approval failed (Busy, Error).
struct Transfer
{
    int id = 0;
    int item = 0;
    QString place; // the place it moves to, unique to this transfer
    Outcome outcome = Outcome::Ok;
};

// A key a save handed out for a new row, with the workstation's tag stored
// in the row (repair orders add their number).
struct NewKey
{
    QString table;
    int key = 0;
    QString tag;
    QString code;
};

// Everything one workstation wrote down.
struct Log
{
    QList<Call> calls;
    QList<RowSave> saves;
    QList<Transfer> transfers;
    QList<NewKey> keys;
    QStringList errors; // "operation: message", the first few of each kind
    double seconds = 0; // from the start signal to the end of the last call
};

inline QString encodeField(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

inline QString decodeField(const QString &field)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(field.toLatin1()));
}

inline QString line(const QStringList &fields)
{
    return fields.join(u'\t') + u'\n';
}

inline QString callLine(const Call &c)
{
    return line({ QStringLiteral("call"), QString::number(int(c.op)), QString::number(c.micros),
                  QString::number(int(c.outcome)) });
}

inline QString saveLine(const RowSave &s)
{
    return line({ QStringLiteral("save"), s.table, QString::number(s.key), QString::number(s.readVersion),
                  QString::number(s.newVersion), encodeField(s.value), QString::number(int(s.outcome)),
                  QString::number(s.readEnd), QString::number(s.writeStart), QString::number(s.writeEnd),
                  QString::number(s.seen ? 1 : 0), QString::number(s.seenVersion), encodeField(s.seenValue) });
}

inline QString transferLine(const Transfer &t)
{
    return line({ QStringLiteral("transfer"), QString::number(t.id), QString::number(t.item), encodeField(t.place),
                  QString::number(int(t.outcome)) });
}

inline QString keyLine(const NewKey &k)
{
    return line({ QStringLiteral("key"), k.table, QString::number(k.key), encodeField(k.tag), encodeField(k.code) });
}

inline QString errorLine(Op op, const QString &message)
{
    return line({ QStringLiteral("error"), QString::number(int(op)), encodeField(message) });
}

inline QString secondsLine(double seconds)
{
    return line({ QStringLiteral("seconds"), QString::number(seconds, 'f', 6) });
}

// Adds one line of a log to log; false for a line that is not one.
inline bool readLine(const QString &text, Log &log)
{
    const QStringList f = text.split(u'\t');
    const auto op = [](const QString &s, bool &ok) {
        const int n = s.toInt(&ok);
        ok = ok && n >= 0 && n < OpCount;
        return Op(n);
    };
    const auto outcome = [](const QString &s, bool &ok) {
        const int n = s.toInt(&ok);
        ok = ok && n >= 0 && n <= int(Outcome::Error);
        return Outcome(n);
    };
    bool a = true, b = true;
    if (f[0] == u"call" && f.size() == 4) {
        const Call c { op(f[1], a), f[2].toLongLong(), outcome(f[3], b) };
        log.calls.append(c);
        return a && b;
    }
    if (f[0] == u"save" && f.size() == 13) {
        RowSave s;
        s.table = f[1];
        s.key = f[2].toInt();
        s.readVersion = f[3].toInt();
        s.newVersion = f[4].toInt();
        s.value = decodeField(f[5]);
        s.outcome = outcome(f[6], a);
        s.readEnd = f[7].toLongLong();
        s.writeStart = f[8].toLongLong();
        s.writeEnd = f[9].toLongLong();
        s.seen = f[10] == u"1";
        s.seenVersion = f[11].toInt();
        s.seenValue = decodeField(f[12]);
        log.saves.append(s);
        return a;
    }
    if (f[0] == u"transfer" && f.size() == 5) {
        log.transfers.append({ f[1].toInt(), f[2].toInt(), decodeField(f[3]), outcome(f[4], a) });
        return a;
    }
    if (f[0] == u"key" && f.size() == 5) {
        log.keys.append({ f[1], f[2].toInt(), decodeField(f[3]), decodeField(f[4]) });
        return true;
    }
    if (f[0] == u"error" && f.size() == 3) {
        const Op o = op(f[1], a);
        if (a)
            log.errors.append(QString::fromLatin1(OpNames[std::size_t(o)]) + QStringLiteral(": ") + decodeField(f[2]));
        return a;
    }
    if (f[0] == u"seconds" && f.size() == 2) {
        log.seconds = f[1].toDouble();
        return true;
    }
    return false;
}

} // namespace Workstations
