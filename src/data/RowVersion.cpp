/*
 * Implements row versioning. Install gives each table RowVer, RowMan and RowTime plus a trigger
 * that moves the version of updates made outside the program. Update, Delete and Touch put the
 * version read into their where clause and count only exactly one affected row as success. After a
 * miss, Current and StaleText read the row as it is now, to tell a gone row from a changed one and
 * to word EStaleRow. The writer name is process-wide state behind a mutex, read afresh for each
 * stamp.
 */
#include "RowVersion.h"

#include "RecordSet.h"
#include "Schema.h"

#include <QRegularExpression>
#include <QSqlRecord>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// Name that StampParams writes into RowMan; empty stores null.
QString g_writer;
// Serialises SetWriter and Writer on g_writer.
std::mutex g_writerLock;

// PostgreSQL: one function moves the version of a row that an update left
// as it was. SQLite has no BEFORE trigger that may change the new row, so
// its trigger updates the row once more, only when the version stood still.
const QString PgFunction = u"create or replace function zq_row_version() returns trigger language plpgsql as $f$ "
                           u"begin "
                           u"if new.rowver is not distinct from old.rowver then "
                           u"new.rowver := coalesce(old.rowver, 0) + 1; "
                           u"new.rowman := null; "
                           u"new.rowtime := localtimestamp(0); "
                           u"end if; "
                           u"return new; "
                           u"end $f$"_s;

// One fixed name per table, e.g. table Orders gives zqv_orders, so a repeated Install drops and
// recreates the same trigger.
QString triggerName(const QString &table)
{
    return u"zqv_"_s + table.toLower();
}

// Update appends these to the caller's parameters, and keyWhere names them.
TDBParameters keyParams(const QVariant &key, int version)
{
    return { Param(u"RowKey_"_s, key), Param(u"RowVer_"_s, version) };
}

// Matches the row only while it still holds the version read, so the affected count tells whether
// the statement took effect.
QString keyWhere(const QString &keyColumn)
{
    return u" where %1=:RowKey_ and RowVer=:RowVer_"_s.arg(keyColumn);
}

} // namespace

void RowVersion::SetWriter(const QString &name)
{
    std::lock_guard lock(g_writerLock);
    g_writer = name;
}

QString RowVersion::Writer()
{
    std::lock_guard lock(g_writerLock);
    return g_writer;
}

QStringList RowVersion::Tables()
{
    QStringList tables = TSchema::TableNames();
    tables.removeAll(u"schema_version"_s);
    return tables;
}

void RowVersion::Install(TDatabase &db)
{
    const bool pg = db.Dialect().IsPostgres();
    if (pg)
        db.ExecCommand(PgFunction);
    const struct
    {
        QString Name;
        QString Type;
    } columns[] = {
        { Column, u"integer not null default 0"_s },
        { u"RowMan"_s, u"varchar(50)"_s },
        { u"RowTime"_s, u"datetime"_s },
    };
    for (const QString &table : Tables()) {
        // The PostgreSQL lookup uses the lower-cased table name.
        const QSqlRecord record = db.Connection().record(pg ? table.toLower() : table);
        // Adds only the columns a table lacks, so Install can run again over tables that already
        // have some or all of them.
        for (const auto &c : columns)
            if (record.indexOf(c.Name) < 0)
                db.ExecCommand(db.Dialect().RenderSchema(u"alter table %1 add %2 %3"_s.arg(table, c.Name, c.Type)));
        const QString trigger = triggerName(table);
        // Drops first, so a repeated Install replaces the trigger instead of failing on an
        // existing one.
        if (pg) {
            db.ExecCommand(u"drop trigger if exists %1 on %2"_s.arg(trigger, table));
            db.ExecCommand(
                u"create trigger %1 before update on %2 for each row execute function zq_row_version()"_s.arg(trigger,
                                                                                                              table));
        } else {
            db.ExecCommand(u"drop trigger if exists %1"_s.arg(trigger));
            // The when clause fires only if the update left RowVer as it was; the program's own
            // stamped updates raise RowVer themselves and are skipped, as is the trigger's own
            // update, which changes RowVer.
            db.ExecCommand(u"create trigger %1 after update on %2 for each row when new.RowVer is old.RowVer "
                           u"begin update %2 set RowVer=coalesce(old.RowVer,0)+1, RowMan=null, "
                           u"RowTime=datetime('now','localtime') where rowid=new.rowid; end"_s.arg(trigger, table));
        }
    }
}

QString RowVersion::StampSql(const TDatabase &db)
{
    const QString now = db.Dialect().NowSql().mid(7); // the expression of "select <now>"
    // Because the stamp raises RowVer, the PostgreSQL function and the SQLite trigger leave these
    // updates alone.
    return u"RowVer=RowVer+1, RowMan=:RowMan_, RowTime="_s + now;
}

TDBParameters RowVersion::StampParams()
{
    const QString writer = Writer();
    // Long names are cut to 50 characters, the width Install gives RowMan.
    return { Param(u"RowMan_"_s, writer.isEmpty() ? QVariant() : QVariant(writer.left(50))) };
}

int RowVersion::Update(TDatabase *db, const QString &table, const QString &sets, const TDBParameters &params,
                       const QString &keyColumn, const QVariant &key, int version, const TxDBParameters &blobs)
{
    // every "Column=:Name" ("[Column]=:Name") of the set list: the value of Name goes to Column
    static const QRegularExpression assignment(u"\\[?(\\w+)\\]?\\s*=\\s*:(\\w+)"_s);
    // Pairs each assigned column with its parameter's value for the width check, e.g. "Name=:N"
    // with N="abc" gives (Name, "abc"); a name matching no parameter adds nothing.
    QList<std::pair<QString, QVariant>> values;
    for (auto it = assignment.globalMatch(sets); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        for (const TDBParameter &p : params)
            if (p.Name.compare(m.captured(2), Qt::CaseInsensitive) == 0)
                values.append({ m.captured(1), p.Value });
    }
    // Checked before anything is written.
    TSchema::CheckTextWidths(table, values);
    // E.g. sets "A=:A", key column Id gives: update T set A=:A, RowVer=RowVer+1, RowMan=:RowMan_,
    // RowTime=<now> where Id=:RowKey_ and RowVer=:RowVer_; empty sets leaves only the stamp.
    const QString sql = u"update %1 set %2%3%4"_s.arg(table, sets.isEmpty() ? QString() : sets + u", "_s, StampSql(*db),
                                                      keyWhere(keyColumn));
    // One row means the version still matched; the stamp moved it by one, so version 4 answers 5.
    if (db->ExecSql(sql, params + StampParams() + keyParams(key, version), blobs) == 1)
        return version + 1;
    // Any other count means the row was changed or removed; Gone is set when the row as read now
    // is missing.
    const QString text = StaleText(db, table, keyColumn, key);
    throw EStaleRow(text, text == GoneText());
}

bool RowVersion::Delete(TDatabase *db, const QString &table, const QString &keyColumn, const QVariant &key, int version)
{
    // Same where clause as Update, so a newer version leaves the row in place.
    if (db->ExecSql(u"delete from %1%2"_s.arg(table, keyWhere(keyColumn)), keyParams(key, version)) == 1)
        return true;
    // With no row left the delete's outcome holds anyway, so false is answered instead of a throw.
    if (Current(db, table, keyColumn, key) < 0)
        return false;
    throw EStaleRow(StaleText(db, table, keyColumn, key), false);
}

void RowVersion::CheckWidths(const QString &table, const TDBParameters &params)
{
    // Here parameter names stand for column names, so each value is paired with its own
    // parameter's name.
    QList<std::pair<QString, QVariant>> values;
    for (const TDBParameter &p : params)
        values.append({ p.Name, p.Value });
    TSchema::CheckTextWidths(table, values);
}

int RowVersion::Touch(TDatabase *db, const QString &table, const QString &keyColumn, const QVariant &key, int version)
{
    // An empty set list with no parameters moves only the version, writer and time.
    return Update(db, table, QString(), {}, keyColumn, key, version);
}

int RowVersion::Current(TDatabase *db, const QString &table, const QString &keyColumn, const QVariant &key)
{
    TRecordSet set(db);
    set.OpenSql(u"select RowVer from %1 where %2=:RowKey_"_s.arg(table, keyColumn), { Param(u"RowKey_"_s, key) });
    if (set.DataSet()->RecordCount() == 0)
        return -1;
    // The only selected column, RowVer.
    return set.DataSet()->Field(0)->AsInteger();
}

QString RowVersion::StaleText(TDatabase *db, const QString &table, const QString &keyColumn, const QVariant &key)
{
    TRecordSet set(db);
    set.OpenSql(u"select RowMan, RowTime from %1 where %2=:RowKey_"_s.arg(table, keyColumn),
                { Param(u"RowKey_"_s, key) });
    // The row vanished since the failed statement.
    if (set.DataSet()->RecordCount() == 0)
        return GoneText();
    return ChangedText(set.DataSet()->Field(0)->AsString(), set.DataSet()->Field(1)->AsDateTime());
}

QString RowVersion::ChangedText(const QString &writer, const QDateTime &time)
{
    // Three wordings: writer and time, time only (a trigger's change, which leaves RowMan null),
    // or neither known.
    const QString when = time.isValid() ? time.toString(u"yyyy-MM-dd hh:mm:ss"_s) : QString();
    if (!writer.isEmpty() && !when.isEmpty())
        return u"该记录已被 %1 于 %2 修改,您的改动没有保存。请重新打开后再修改。"_s.arg(writer, when);
    if (!when.isEmpty())
        return u"该记录已于 %1 被其他程序或语句修改,您的改动没有保存。请重新打开后再修改。"_s.arg(when);
    return u"该记录已被其他工作站修改,您的改动没有保存。请重新打开后再修改。"_s;
}

QString RowVersion::GoneText()
{
    return u"该记录已被删除(可能是在其他工作站上),您的改动没有保存。"_s;
}
