/*
 * Reads the result of a SELECT into a TDataSet's typed columns and orders named parameter values
 * for a statement's placeholders. FillDataSet chooses the route: a raw SQLite handle, a PostgreSQL
 * connection, or Qt SQL for anything else. The SQLite and Qt routes both prepare the statement
 * with the dialect and bind the values from BindParameters. They then either create fields from
 * the result's columns when the set has none or map the declared fields onto those columns with
 * MapFields, and append each row between BeginLoad and EndLoad. The SqlReading helpers copy
 * SQLite's own number conversions for cells whose stored type differs from the field's.
 */
#include "SqlReader.h"

#include "DataSet.h"
#include "Errors.h"
#include "PgReader.h"
#include "Utf8Text.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

// Each placeholder name is looked up without regard to case, first among the plain parameters and
// then among the blobs, and the first match wins. One value may fill several placeholders: names
// [A, B, A] with A=1 and B=2 give [1, 2, 1].
QVariantList BindParameters(const SqlDialect &dialect, const QString &sql, const QStringList &names,
                            const TDBParameters &params, const TxDBParameters &blobs)
{
    QVariantList values;
    values.reserve(names.size());
    // These record which supplied values some placeholder took, so leftovers can be reported after
    // the walk.
    std::vector<bool> usedParams(std::size_t(params.size()), false);
    std::vector<bool> usedBlobs(std::size_t(blobs.size()), false);
    for (const QString &name : names) {
        bool found = false;
        for (qsizetype i = 0; i < params.size() && !found; ++i)
            if (params[i].Name.compare(name, Qt::CaseInsensitive) == 0) {
                values << dialect.BindValue(params[i].Value);
                usedParams[std::size_t(i)] = true;
                found = true;
            }
        for (qsizetype i = 0; i < blobs.size() && !found; ++i)
            if (blobs[i].Name.compare(name, Qt::CaseInsensitive) == 0) {
                // A blob with a null stream is bound as a non-null empty byte array, that is, as
                // zero bytes.
                values << QVariant(blobs[i].Stream.isNull() ? QByteArray("") : blobs[i].Stream);
                usedBlobs[std::size_t(i)] = true;
                found = true;
            }
        // A placeholder with no value stops the call before anything reaches the database; the
        // message carries the name and the statement.
        if (!found)
            throw EDatabaseError(u"参数 %1 没有赋值\r\n"_s.arg(name) + sql);
    }
    // A supplied value that no placeholder uses is also an error, which catches a misspelt
    // parameter name.
    for (qsizetype i = 0; i < params.size(); ++i)
        if (!usedParams[std::size_t(i)])
            throw EDatabaseError(u"参数 %1 不存在\r\n"_s.arg(params[i].Name) + sql);
    for (qsizetype i = 0; i < blobs.size(); ++i)
        if (!usedBlobs[std::size_t(i)])
            throw EDatabaseError(u"参数 %1 不存在\r\n"_s.arg(blobs[i].Name) + sql);
    return values;
}

namespace SqlReading {

// Calculated fields keep -1 and later get a Null in every row. Every other field must find a
// column by name, ignoring case, and the first equal name wins. Fields ID, a calculated Total and
// Name against columns [name, id] map to [1, -1, 0].
std::vector<int> MapFields(const TDataSet &ds, const QStringList &columns, const QString &sql)
{
    std::vector<int> map(std::size_t(ds.FieldCount()), -1);
    for (int f = 0; f < ds.FieldCount(); ++f) {
        const TField *field = ds.Field(f);
        if (field->Calculated())
            continue;
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].compare(field->FieldName(), Qt::CaseInsensitive) == 0) {
                map[std::size_t(f)] = c;
                break;
            }
        if (map[std::size_t(f)] < 0)
            throw EDatabaseError(u"查询结果中没有字段 '%1'\r\n"_s.arg(field->FieldName()) + sql);
    }
    return map;
}

// NaN reads as 0, and values at or beyond ±2^63 (both exact in a double) saturate to the int64
// limits. llround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
std::int64_t ClosestInt(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= 9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::max();
    if (d <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return std::llround(d);
}

// Scans by hand for the longest leading decimal: an optional sign, digits, an optional fraction
// and an exponent. Only the unsigned part goes to from_chars. "  -12.5e2xyz" gives -1250, ".5"
// gives 0.5 and "abc" gives 0.
double LeadingNumber(const char *text, std::size_t len)
{
    const auto isBlank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    while (i < len && isBlank(text[i]))
        ++i;
    bool negative = false;
    // The sign is taken off here and applied at the end, since from_chars does not accept a
    // leading '+'.
    if (i < len && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const std::size_t start = i;
    std::size_t digits = 0;
    while (i < len && isDigit(text[i]))
        ++i, ++digits;
    const std::size_t intDigits = digits;
    if (i < len && text[i] == '.') {
        ++i;
        while (i < len && isDigit(text[i]))
            ++i, ++digits;
    }
    // A sign or a dot with no digit, such as "-" or ".", is no number and gives 0.
    if (digits == 0)
        return 0;
    bool negativeExponent = false;
    if (i < len && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < len && (text[j] == '+' || text[j] == '-'))
            negativeExponent = text[j++] == '-';
        // An e with no digits after it is not part of the number: "3e+" reads as 3, and the
        // exponent's sign is forgotten.
        if (j < len && isDigit(text[j])) {
            while (j < len && isDigit(text[j]))
                ++j;
            i = j;
        } else {
            negativeExponent = false;
        }
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(text + start, text + i, value);
    Q_UNUSED(end);
    // from_chars leaves value untouched when out of range. A negative exponent or an integer part
    // of zeros counts as underflow and gives 0; anything else overflows to infinity. So 1e999
    // gives infinity and 1e-999 gives 0.
    if (ec == std::errc::result_out_of_range) {
        // beyond what a double holds: infinity, or zero for tiny values
        bool zeroInteger = true;
        for (std::size_t k = start; k < start + intDigits; ++k)
            zeroInteger = zeroInteger && text[k] == '0';
        value = negativeExponent || zeroInteger ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

// A whole number is parsed directly, which keeps precision a double would lose beyond 2^53. Blanks
// only give false, so the caller stores Null. Other text goes through LeadingNumber and is
// rounded: " 12 " gives 12 and "7.6kg" gives 8.
bool TextToInt(const char *text, std::size_t len, std::int64_t &out)
{
    const QByteArray trimmed = QByteArray(text, qsizetype(len)).trimmed();
    bool ok = false;
    const qlonglong v = trimmed.toLongLong(&ok);
    if (ok) {
        out = v;
        return true;
    }
    if (trimmed.isEmpty())
        return false;
    out = ClosestInt(LeadingNumber(text, len));
    return true;
}

} // namespace SqlReading

namespace {

// The first match in this order decides. "BIGINT" is caught before the int test, "VARCHAR(20)"
// gives WideString, "TEXT" Memo and "DATETIME" DateTime. A column with no declared type, such as
// an expression, gives Variant.
TFieldType typeFromDeclared(const char *decl)
{
    if (!decl)
        return TFieldType::Variant;
    const QByteArray d = QByteArray(decl).toLower();
    if (d.contains("bigint"))
        return TFieldType::LargeInt;
    if (d.contains("int"))
        return TFieldType::Integer;
    if (d.contains("bool"))
        return TFieldType::Boolean;
    if (d.contains("date") || d.contains("time"))
        return TFieldType::DateTime;
    if (d.contains("char") || d.contains("clob"))
        return TFieldType::WideString;
    if (d.contains("text"))
        return TFieldType::Memo;
    if (d.contains("real") || d.contains("floa") || d.contains("doub") || d.contains("num") || d.contains("dec"))
        return TFieldType::Float;
    if (d.contains("blob"))
        return TFieldType::Blob;
    return TFieldType::Variant;
}

// Maps the type Qt SQL reports for a column to a field type; any type not listed becomes Variant.
TFieldType typeFromMeta(int id)
{
    switch (id) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
        return TFieldType::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return TFieldType::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return TFieldType::Float;
    case QMetaType::Bool:
        return TFieldType::Boolean;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return TFieldType::DateTime;
    case QMetaType::QByteArray:
        return TFieldType::Blob;
    case QMetaType::QString:
        return TFieldType::WideString;
    default:
        return TFieldType::Variant;
    }
}

void bindSqlite(sqlite3_stmt *st, const QVariantList &values)
{
    // SQLite parameter indexes start at 1 and follow the order of the values from BindParameters.
    int i = 1;
    for (const QVariant &v : values) {
        if (SqlDialect::IsNullValue(v)) {
            sqlite3_bind_null(st, i);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
                sqlite3_bind_int(st, i, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
                sqlite3_bind_int64(st, i, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                sqlite3_bind_double(st, i, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because b is
                // destroyed at the end of this case.
                sqlite3_bind_blob64(st, i, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
                break;
            }
            // Every other type is bound as UTF-8 text, including dates that BindValue has already
            // turned into text.
            default: {
                const QByteArray b = v.toString().toUtf8();
                sqlite3_bind_text64(st, i, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            }
        }
        ++i;
    }
}

// SQLite's type affinity lets an integer column hold a REAL, a TEXT or a
// BLOB. Such a cell reads as the number the engine itself makes of it (as
// `x + 0` does: a text counts by its leading number, 0 when it has none)
// rounded to the closest integer. A text of blanks only is no number and reads
// as NULL, as it is stored when typed into the field.
void appendSqliteCell(TColumn &col, sqlite3_stmt *st, int c)
{
    const int t = sqlite3_column_type(st, c);
    if (t == SQLITE_NULL) {
        col.AppendNull();
        return;
    }
    // The switch is on the field's type, not on the cell's storage class; each case converts
    // whatever SQLite stored.
    switch (col.Type()) {
    case TFieldType::Integer:
    case TFieldType::LargeInt:
        if (t == SQLITE_INTEGER) {
            col.AppendInt(sqlite3_column_int64(st, c));
        } else if (t == SQLITE_FLOAT) {
            col.AppendInt(SqlReading::ClosestInt(sqlite3_column_double(st, c)));
        } else {
            const char *p = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
            // The trimmed text is first tried as an exact whole number. Blanks only give Null.
            // Other text falls back to the engine's own conversion through sqlite3_column_double
            // and is then rounded, so "7.6" reads as 8.
            const QByteArray text = QByteArray(p, sqlite3_column_bytes(st, c)).trimmed();
            bool ok = false;
            const qlonglong v = text.toLongLong(&ok);
            if (ok)
                col.AppendInt(v);
            else if (text.isEmpty())
                col.AppendNull();
            else
                col.AppendInt(SqlReading::ClosestInt(sqlite3_column_double(st, c)));
        }
        return;
    case TFieldType::Float:
        col.AppendDouble(sqlite3_column_double(st, c));
        return;
    case TFieldType::Boolean:
        // A stored number reads as true unless it is 0. Any other cell is kept as its text in a
        // variant instead of being guessed.
        if (t == SQLITE_INTEGER || t == SQLITE_FLOAT)
            col.AppendBool(sqlite3_column_int64(st, c) != 0);
        else {
            const char *p = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
            col.AppendVariant(QVariant(Utf8Text(p, qsizetype(std::strlen(p)))));
        }
        return;
    case TFieldType::DateTime:
        // Only a stored text is kept, as its raw bytes; a number in a date column reads as Null.
        if (t == SQLITE_TEXT) {
            const char *p = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
            col.AppendText(p, std::size_t(sqlite3_column_bytes(st, c)));
        } else {
            col.AppendNull();
        }
        return;
    case TFieldType::WideString:
    case TFieldType::String:
    case TFieldType::Memo: {
        const char *p = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
        // Text columns take the raw UTF-8 bytes; nothing is decoded at this point.
        col.AppendBytes(p, std::size_t(sqlite3_column_bytes(st, c)));
        return;
    }
    case TFieldType::Blob: {
        const char *p = static_cast<const char *>(sqlite3_column_blob(st, c));
        col.AppendBytes(p, std::size_t(sqlite3_column_bytes(st, c)));
        return;
    }
    case TFieldType::Variant:
        // A Variant field keeps the cell's own storage class: a 64-bit integer, a double, bytes,
        // or else text decoded with Utf8Text so that a leading byte order mark survives.
        switch (t) {
        case SQLITE_INTEGER:
            col.AppendVariant(QVariant(qlonglong(sqlite3_column_int64(st, c))));
            return;
        case SQLITE_FLOAT:
            col.AppendVariant(QVariant(sqlite3_column_double(st, c)));
            return;
        case SQLITE_BLOB: {
            const char *p = static_cast<const char *>(sqlite3_column_blob(st, c));
            col.AppendVariant(QVariant(QByteArray(p, sqlite3_column_bytes(st, c))));
            return;
        }
        default: {
            const char *p = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
            col.AppendVariant(QVariant(Utf8Text(p, sqlite3_column_bytes(st, c))));
            return;
        }
        }
    }
}

// Finalizes the statement on every exit path, including the throws from failSqlite; finalizing a
// null statement does nothing.
struct StmtGuard
{
    sqlite3_stmt *st = nullptr;
    ~StmtGuard() { sqlite3_finalize(st); }
};

// The error of a statement the fast reader ran: a lock another workstation
// held past the wait (busy or locked), or the engine's text and the statement.
[[noreturn]] void failSqlite(sqlite3 *h, const QString &sql)
{
    const QString detail = QString::fromUtf8(sqlite3_errmsg(h)) + u"\r\n"_s + sql;
    // The mask keeps the primary result code, so an extended busy or locked code counts as a lock
    // too.
    const int primary = sqlite3_errcode(h) & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw TDatabase::BusyError(false, detail);
    throw EDatabaseError(detail);
}

void fillFromSqlite(sqlite3 *h, const SqlDialect &dialect, const QString &sql, const TDBParameters &params,
                    TDataSet &ds)
{
    // Parameters are resolved before the statement is prepared, so a missing or unused parameter
    // is reported without touching the database.
    const SqlDialect::Prepared prep = dialect.Prepare(sql);
    const QVariantList values = BindParameters(dialect, sql, prep.names, params);
    StmtGuard g;
    const QByteArray text = prep.sql.toUtf8();
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &g.st, nullptr) != SQLITE_OK)
        failSqlite(h, sql);
    // Text holding only blanks or comments prepares without error but yields no statement.
    if (!g.st)
        throw EDatabaseError(u"空的SQL语句\r\n"_s + sql);
    bindSqlite(g.st, values);
    const int ncol = sqlite3_column_count(g.st);
    QStringList columns;
    for (int c = 0; c < ncol; ++c)
        columns << QString::fromUtf8(sqlite3_column_name(g.st, c));

    // A set that already has fields keeps them and is matched by name; an empty set gets one field
    // per result column.
    const bool declared = ds.FieldCount() > 0;
    if (!declared) {
        for (int c = 0; c < ncol; ++c) {
            QString name = columns[c];
            // A missing or repeated name becomes ColumnN, with N the 1-based position: two columns
            // both named id give id and Column2.
            if (name.isEmpty() || ds.FindField(name))
                name = u"Column%1"_s.arg(c + 1);
            TField *f = ds.AddField(typeFromDeclared(sqlite3_column_decltype(g.st, c)), name);
            // Character columns get a size of 255, whatever length their declaration gives.
            if (f->DataType() == TFieldType::WideString)
                f->SetSize(255);
        }
    }
    // Without declared fields the map is the identity: column c fills field c.
    const std::vector<int> map = declared ? SqlReading::MapFields(ds, columns, sql) : [&] {
        std::vector<int> m(static_cast<std::size_t>(ncol));
        for (int c = 0; c < ncol; ++c)
            m[std::size_t(c)] = c;
        return m;
    }();

    ds.BeginLoad();
    // Each column and its result index are gathered once, so the row loop does no lookups.
    std::vector<std::pair<TColumn *, int>> targets;
    for (int f = 0; f < ds.FieldCount(); ++f)
        targets.emplace_back(&ds.Column(f), map[std::size_t(f)]);
    for (;;) {
        const int rc = sqlite3_step(g.st);
        if (rc == SQLITE_DONE)
            break;
        // The set is closed before the error is thrown, so a failed read never reaches EndLoad.
        if (rc != SQLITE_ROW) {
            ds.Close();
            failSqlite(h, sql);
        }
        for (auto &[col, c] : targets) {
            if (c < 0)
                col->AppendNull(); // calculated field
            else
                appendSqliteCell(*col, g.st, c);
        }
    }
    ds.EndLoad();
}

void fillFromQt(TDatabase &db, const QString &sql, const TDBParameters &params, TDataSet &ds)
{
    const SqlDialect::Prepared prep = db.Dialect().Prepare(sql);
    const QVariantList values = BindParameters(db.Dialect(), sql, prep.names, params);
    QSqlQuery q(db.Connection());
    // Forward-only because the rows are read once, in order, and never revisited.
    q.setForwardOnly(true);
    // Without values the statement runs directly; with them it is prepared and the values are
    // added by position, in placeholder order.
    if (values.isEmpty()) {
        if (!q.exec(prep.sql))
            db.Fail(q, sql, false);
    } else {
        if (!q.prepare(prep.sql))
            db.Fail(q, sql, false);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            db.Fail(q, sql, false);
    }
    const QSqlRecord rec = q.record();
    QStringList columns;
    for (int c = 0; c < rec.count(); ++c)
        columns << rec.fieldName(c);
    const bool declared = ds.FieldCount() > 0;
    if (!declared) {
        for (int c = 0; c < rec.count(); ++c) {
            QString name = columns[c];
            if (name.isEmpty() || ds.FindField(name))
                name = u"Column%1"_s.arg(c + 1);
            TFieldType t = typeFromMeta(rec.field(c).metaType().id());
            // A string column with no reported length becomes a Memo. One with a length becomes a
            // WideString of that size, so a reported length of 40 gives size 40.
            if (t == TFieldType::WideString && rec.field(c).length() <= 0)
                t = TFieldType::Memo;
            TField *f = ds.AddField(t, name);
            if (t == TFieldType::WideString)
                f->SetSize(rec.field(c).length() > 0 ? rec.field(c).length() : 255);
        }
    }
    const std::vector<int> map = declared ? SqlReading::MapFields(ds, columns, sql) : [&] {
        std::vector<int> m(static_cast<std::size_t>(rec.count()));
        for (int c = 0; c < rec.count(); ++c)
            m[std::size_t(c)] = c;
        return m;
    }();
    // size() is -1 when the driver cannot tell the row count, so only a positive count is passed
    // on.
    ds.BeginLoad(q.size() > 0 ? std::size_t(q.size()) : 0);
    std::vector<std::pair<TColumn *, int>> targets;
    for (int f = 0; f < ds.FieldCount(); ++f)
        targets.emplace_back(&ds.Column(f), map[std::size_t(f)]);
    while (q.next()) {
        for (auto &[col, c] : targets) {
            if (c < 0) {
                col->AppendNull();
                continue;
            }
            const QVariant v = q.value(c);
            if (v.isNull()) {
                col->AppendNull();
                continue;
            }
            switch (col->Type()) {
            case TFieldType::Integer:
            case TFieldType::LargeInt:
                // A text that comes back for an integer column is kept as a variant rather than
                // forced into a number; any other value converts through toLongLong.
                if (v.typeId() == QMetaType::QString)
                    col->AppendVariant(v);
                else
                    col->AppendInt(v.toLongLong());
                break;
            case TFieldType::Float:
                col->AppendDouble(v.toDouble());
                break;
            case TFieldType::WideString:
            case TFieldType::String:
            case TFieldType::Memo:
                // Strings are stored as UTF-8 bytes, as on the SQLite route; anything else a
                // driver returns is kept as a variant.
                if (v.typeId() == QMetaType::QString) {
                    const QByteArray b = v.toString().toUtf8();
                    col->AppendBytes(b.constData(), std::size_t(b.size()));
                } else {
                    col->AppendVariant(v);
                }
                break;
            default:
                col->AppendVariant(v);
                break;
            }
        }
    }
    // next() also returns false when fetching fails, so the last error tells the end of the rows
    // apart from a failure.
    if (q.lastError().isValid()) {
        ds.Close();
        db.Fail(q, sql, false);
    }
    ds.EndLoad();
}

} // namespace

void FillDataSet(TDatabase &db, const QString &sql, const TDBParameters &params, TDataSet &into)
{
    // SQLite is tried first, then PostgreSQL; a null handle moves on to the next choice, and Qt
    // SQL is the last.
    if (auto *h = static_cast<sqlite3 *>(db.SqliteHandle()))
        fillFromSqlite(h, db.Dialect(), sql, params, into);
    else if (PGconn *pg = PostgresHandle(db))
        FillFromPostgres(pg, db.Dialect(), sql, params, into);
    else
        fillFromQt(db, sql, params, into);
}
