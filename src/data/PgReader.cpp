/*
 * Reads a PostgreSQL result straight through libpq into a data set's columns. FillFromPostgres
 * binds the parameters, sends the statement, switches to single-row mode and, on the first result,
 * builds one Target per field, either mapping declared fields onto result columns or creating
 * fields from the column types with addFieldFor. Each cell then goes through appendCell, which
 * converts the server's text form according to the field's type and the column's Source. The libpq
 * connection is shared with Qt SQL, so pending results are read off before sending, and Drain
 * reads the rest on return or on an exception.
 */
#include "PgReader.h"

#include "DataSet.h"
#include "Errors.h"
#include "NumberText.h"
#include "SqlReader.h"
#include "Utf8Text.h"

#include <QSqlDriver>
#include <QTime>
#include <charconv>
#include <cmath>
#include <libpq-fe.h>

using namespace Qt::StringLiterals;

PGconn *PostgresHandle(TDatabase &db)
{
    if (!db.Connected() || !db.Dialect().IsPostgres())
        return nullptr;
    const QVariant h = db.Connection().driver()->handle();
    // the driver registers the pointer under libpq's struct name
    if (h.isValid() && (qstrcmp(h.typeName(), "PGconn*") == 0 || qstrcmp(h.typeName(), "pg_conn*") == 0))
        return *static_cast<PGconn *const *>(h.data());
    return nullptr;
}

namespace {

// Type numbers of the built-in types the readers tell apart (the server's
// catalogue headers are not part of the client library).
enum : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    RegprocOid = 24,
    OidOid = 26,
    XidOid = 28,
    CidOid = 29,
    Float4Oid = 700,
    Float8Oid = 701,
    DateOid = 1082,
    TimeOid = 1083,
    TimestampOid = 1114,
    TimestampTzOid = 1184,
    TimeTzOid = 1266,
    NumericOid = 1700,
};

// What a result column holds, as far as converting its text goes.
enum class Source { Integer, Float, Boolean, Date, Time, Bytea, Text };

// Numeric lands in Float, so numeric values with more digits than a double holds are rounded when
// read; timestamps count as Date, and every type not listed is read as Text.
Source sourceOf(Oid type)
{
    switch (type) {
    case Int8Oid:
    case Int2Oid:
    case Int4Oid:
    case RegprocOid:
    case OidOid:
    case XidOid:
    case CidOid:
        return Source::Integer;
    case Float4Oid:
    case Float8Oid:
    case NumericOid:
        return Source::Float;
    case BoolOid:
        return Source::Boolean;
    case DateOid:
    case TimestampOid:
    case TimestampTzOid:
        return Source::Date;
    case TimeOid:
    case TimeTzOid:
        return Source::Time;
    case ByteaOid:
        return Source::Bytea;
    default:
        return Source::Text;
    }
}

// The field made for a result column when the set declares none: the types
// Qt SQL gives these columns, a text with a declared length as WideString of
// that size, any other text as Memo.
TField *addFieldFor(TDataSet &ds, const PGresult *r, int c, const QString &name)
{
    const Oid type = PQftype(r, c);
    TFieldType t = TFieldType::Variant;
    switch (sourceOf(type)) {
    case Source::Integer:
        // Only int8 becomes LargeInt; int2, int4 and the other integer kinds become Integer.
        t = type == Int8Oid ? TFieldType::LargeInt : TFieldType::Integer;
        break;
    case Source::Float:
        t = TFieldType::Float;
        break;
    case Source::Boolean:
        t = TFieldType::Boolean;
        break;
    case Source::Date:
        t = TFieldType::DateTime;
        break;
    case Source::Time:
        // Time values have no field type of their own here; they are kept as a QTime inside a
        // Variant by variantOf.
        t = TFieldType::Variant;
        break;
    case Source::Bytea:
        t = TFieldType::Blob;
        break;
    case Source::Text: {
        // PQfsize is -1 for variable-length types. For varchar(20) the modifier is 24, giving
        // length 20 and a WideString of size 20; text has modifier -1 and becomes Memo.
        int length = PQfsize(r, c);
        const int modifier = PQfmod(r, c);
        if (length == -1 && modifier >= 4) // varchar(n) and char(n) carry n + 4
            length = modifier - 4;
        TField *f = ds.AddField(length > 0 ? TFieldType::WideString : TFieldType::Memo, name);
        if (length > 0)
            f->SetSize(length);
        return f;
    }
    }
    return ds.AddField(t, name);
}

std::int64_t parseInt(const char *v, int len)
{
    // from_chars leaves out untouched when the text does not parse, so such a cell reads as 0.
    std::int64_t out = 0;
    std::from_chars(v, v + len, out);
    return out;
}

double parseDouble(const char *v, int len)
{
    double out = 0;
    std::from_chars(v, v + len, out);
    return out;
}

QByteArray unescapeBytea(const char *v)
{
    std::size_t len = 0;
    unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(v), &len);
    if (!bytes)
        throw std::bad_alloc();
    QByteArray out(reinterpret_cast<const char *>(bytes), qsizetype(len));
    PQfreemem(bytes);
    return out;
}

void appendUtf8(TColumn &col, const QString &text)
{
    const QByteArray b = text.toUtf8();
    col.AppendBytes(b.constData(), std::size_t(b.size()));
}

void appendIntFromText(TColumn &col, const char *v, std::size_t len)
{
    std::int64_t i = 0;
    if (SqlReading::TextToInt(v, len, i))
        col.AppendInt(i);
    else
        col.AppendNull();
}

// The date of a date-time text alone when its time of day is midnight, as a
// date-time is shown.
void appendDateText(TColumn &col, const char *v, int len)
{
    ZqDate::Packed p = 0;
    if (!ZqDate::ParsePacked(v, std::size_t(len), p)) {
        col.AppendBytes(v, std::size_t(len));
        return;
    }
    // A timestamp at midnight keeps its first 10 characters, the date; any other keeps 19, date
    // and time to the second, which drops fractions and a time-zone offset. A date column's text
    // is 10 characters and is kept whole.
    const bool midnight = p % ZqDate::MsecsPerDay == 0;
    col.AppendBytes(v, std::size_t(std::min(len, midnight ? 10 : 19)));
}

QVariant variantOf(Oid type, Source src, const char *v, int len)
{
    switch (src) {
    case Source::Integer:
        if (type == Int8Oid)
            return QVariant(qlonglong(parseInt(v, len)));
        return QVariant(int(parseInt(v, len)));
    case Source::Float:
        return QVariant(parseDouble(v, len));
    case Source::Boolean:
        // The server's text for a boolean is "t" or "f", so its first character decides.
        return QVariant(v[0] == 't');
    case Source::Date: {
        ZqDate::Packed p = 0;
        if (!ZqDate::ParsePacked(v, std::size_t(len), p))
            return QVariant(Utf8Text(v, len));
        // The whole days of the packed value are taken as the Julian day number, giving a QDate
        // for date columns and a date-time for timestamps.
        if (type == DateOid)
            return QVariant(QDate::fromJulianDay(p / ZqDate::MsecsPerDay));
        return QVariant(ZqDate::Unpack(p));
    }
    case Source::Time:
        // Only the first 8 characters are parsed, so fractions of a second and any time-zone
        // offset are dropped.
        return QVariant(QTime::fromString(QString::fromLatin1(v, std::min(len, 8)), ZqDate::TimeFormat));
    case Source::Bytea:
        return QVariant(unescapeBytea(v));
    case Source::Text:
        break;
    }
    return QVariant(Utf8Text(v, len));
}

// One cell's text, as the server sends it, into the column. A column of the
// type the result has takes the text straight; any other converts it as the
// SQLite reader converts a cell of an unexpected storage class.
void appendCell(TColumn &col, Oid type, Source src, const char *v, int len)
{
    // The field's type picks the conversion first; the column's Source then says how to read the
    // server's text.
    switch (col.Type()) {
    case TFieldType::Integer:
    case TFieldType::LargeInt:
        switch (src) {
        case Source::Integer:
            col.AppendInt(parseInt(v, len));
            return;
        case Source::Float:
            col.AppendInt(SqlReading::ClosestInt(parseDouble(v, len)));
            return;
        case Source::Boolean:
            col.AppendInt(v[0] == 't' ? 1 : 0);
            return;
        case Source::Bytea: {
            const QByteArray b = unescapeBytea(v);
            // Bytea into an integer field: the unescaped bytes are read as integer text, and
            // anything else becomes Null.
            appendIntFromText(col, b.constData(), std::size_t(b.size()));
            return;
        }
        default:
            // Text, date and time cells that are not integer text become Null rather than 0.
            appendIntFromText(col, v, std::size_t(len));
            return;
        }
    case TFieldType::Float:
        switch (src) {
        case Source::Integer:
        case Source::Float:
            col.AppendDouble(parseDouble(v, len));
            return;
        case Source::Boolean:
            col.AppendDouble(v[0] == 't' ? 1 : 0);
            return;
        case Source::Bytea: {
            const QByteArray b = unescapeBytea(v);
            col.AppendDouble(SqlReading::LeadingNumber(b.constData(), std::size_t(b.size())));
            return;
        }
        default:
            col.AppendDouble(SqlReading::LeadingNumber(v, std::size_t(len)));
            return;
        }
    case TFieldType::Boolean:
        switch (src) {
        case Source::Boolean:
            col.AppendBool(v[0] == 't');
            return;
        case Source::Integer:
        case Source::Float:
            // The value is truncated before the test: 0.7 and -0.2 give false, 1.5 gives true.
            col.AppendBool(std::trunc(parseDouble(v, len)) != 0);
            return;
        default:
            // Dates, times, texts and bytea cannot be a boolean; they are stored as their text
            // inside a variant.
            col.AppendVariant(QVariant(Utf8Text(v, len)));
            return;
        }
    case TFieldType::DateTime:
        switch (src) {
        case Source::Date:
        case Source::Text:
        case Source::Time:
            // Date, time and text cells pass their text on; integer, float, boolean and bytea
            // cells become Null.
            col.AppendText(v, std::size_t(len));
            return;
        default:
            col.AppendNull();
            return;
        }
    case TFieldType::WideString:
    case TFieldType::String:
    case TFieldType::Memo:
        switch (src) {
        case Source::Boolean:
            appendUtf8(col, v[0] == 't' ? u"True"_s : u"False"_s);
            return;
        case Source::Float:
            // Floats are rewritten by FloatToText instead of keeping the server's own text.
            appendUtf8(col, FloatToText(parseDouble(v, len)));
            return;
        case Source::Date:
            appendDateText(col, v, len);
            return;
        case Source::Bytea: {
            const QByteArray b = unescapeBytea(v);
            col.AppendBytes(b.constData(), std::size_t(b.size()));
            return;
        }
        default:
            col.AppendBytes(v, std::size_t(len));
            return;
        }
    case TFieldType::Blob:
        if (src == Source::Bytea) {
            const QByteArray b = unescapeBytea(v);
            col.AppendBytes(b.constData(), std::size_t(b.size()));
        } else {
            // Any other source stores the server's text bytes unchanged.
            col.AppendBytes(v, std::size_t(len));
        }
        return;
    case TFieldType::Variant:
        col.AppendVariant(variantOf(type, src, v, len));
        return;
    }
}

// "?" placeholders to libpq's "$1", "$2", ...; literals, quoted names and
// comments are copied as they are.
QByteArray numberPlaceholders(const QString &sql)
{
    // For example "select ? where a = '?'" becomes "select $1 where a = '?'": only question marks
    // outside quotes and line comments are numbered, from 1.
    QString out;
    out.reserve(sql.size() + 16);
    const qsizetype n = sql.size();
    int number = 0;
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            // An unclosed quote copies through to the end; a doubled quote inside a literal ends
            // one run and starts the next, so it is copied unchanged either way.
            while (j < n && sql[j] != c)
                ++j;
            out += QStringView(sql).mid(i, std::min(j + 1, n) - i);
            i = j + 1;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // The comment runs to the newline, which is copied by the next pass of the loop.
            const qsizetype e = sql.indexOf(u'\n', i);
            const qsizetype end = e < 0 ? n : e;
            out += QStringView(sql).mid(i, end - i);
            i = end;
        } else if (c == u'?') {
            out += u'$' + QString::number(++number);
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out.toUtf8();
}

// The values of the placeholders as libpq takes them: texts the server reads
// by the type the statement gives the placeholder, binary data as bytea.
struct BoundValues
{
    // data owns the bytes; values, lengths, formats and types are parallel arrays with one entry
    // per placeholder, in the order libpq numbers them.
    std::vector<QByteArray> data;
    std::vector<const char *> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    std::vector<Oid> types;

    explicit BoundValues(const QVariantList &list)
    {
        data.reserve(std::size_t(list.size()));
        for (const QVariant &v : list) {
            // Type 0 lets the server take the placeholder's type from the statement; format 0 is
            // text, and only byte arrays are sent as binary bytea.
            Oid type = 0;
            int format = 0;
            if (SqlDialect::IsNullValue(v)) {
                // A Null still gets an empty entry so the indexes of all five arrays stay aligned.
                data.emplace_back();
            } else {
                switch (v.typeId()) {
                case QMetaType::Bool:
                    data.push_back(v.toBool() ? QByteArray("true") : QByteArray("false"));
                    break;
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::Short:
                    data.push_back(QByteArray::number(v.toLongLong()));
                    break;
                case QMetaType::UInt:
                case QMetaType::ULongLong:
                case QMetaType::UShort:
                    data.push_back(QByteArray::number(v.toULongLong()));
                    break;
                case QMetaType::Double:
                case QMetaType::Float: {
                    char buf[64];
                    // to_chars writes the shortest text that reads back as the same double, so 0.1
                    // is sent as "0.1".
                    const auto res = std::to_chars(buf, buf + sizeof buf, v.toDouble());
                    data.emplace_back(buf, qsizetype(res.ptr - buf));
                    break;
                }
                case QMetaType::QByteArray:
                    data.push_back(v.toByteArray());
                    type = ByteaOid;
                    format = 1;
                    break;
                default:
                    data.push_back(v.toString().toUtf8());
                    break;
                }
            }
            types.push_back(type);
            formats.push_back(format);
        }
        for (std::size_t i = 0; i < data.size(); ++i) {
            const bool null = SqlDialect::IsNullValue(list[qsizetype(i)]);
            // libpq takes a null value pointer as SQL NULL; lengths matter for the binary bytea
            // values.
            values.push_back(null ? nullptr : data[i].constData());
            lengths.push_back(null ? 0 : int(data[i].size()));
        }
    }
};

// The server's message of a failed statement (or the connection's when there
// is no result), with its error code as Qt SQL reports it.
QString errorText(PGconn *conn, const PGresult *r)
{
    // Without a result, or when the result carries no message, the connection's message is used.
    QString text = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(conn)).trimmed();
    if (text.isEmpty())
        text = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    if (r) {
        // The SQLSTATE code is appended in parentheses right after the message text.
        if (const char *code = PQresultErrorField(r, PG_DIAG_SQLSTATE); code && *code)
            text += u"(%1)"_s.arg(QString::fromLatin1(code));
    }
    return text;
}

struct ResultGuard
{
    // Frees each result at the end of its loop pass, also when a conversion throws.
    PGresult *r;
    ~ResultGuard() { PQclear(r); }
};

// Reads whatever the server still sends for the statement, so that the
// connection Qt shares with us is idle again, also after an error.
struct Drain
{
    // Declared only once the send has succeeded, so it runs on return and on an exception alike,
    // reading results until PQgetResult gives null.
    PGconn *conn;
    ~Drain()
    {
        while (PGresult *r = PQgetResult(conn))
            PQclear(r);
    }
};

// Ties a data set column to its result column and the type it was sent as; fixed once, from the
// first result.
struct Target
{
    TColumn *col;
    int column; // in the result, -1 for a calculated field
    Oid type = 0;
    Source source = Source::Text;
};

} // namespace

void FillFromPostgres(PGconn *conn, const SqlDialect &dialect, const QString &sql, const TDBParameters &params,
                      TDataSet &ds)
{
    const SqlDialect::Prepared prep = dialect.Prepare(sql);
    const QVariantList values = BindParameters(dialect, sql, prep.names, params);

    // A statement Qt SQL has not read to its end would refuse the new one.
    while (PGresult *r = PQgetResult(conn))
        PQclear(r);

    int sent = 0;
    // Without values PQsendQuery is used, which also takes several statements separated by
    // semicolons; with values the question marks are renumbered for PQsendQueryParams.
    if (values.isEmpty()) {
        sent = PQsendQuery(conn, prep.sql.toUtf8().constData());
    } else {
        const BoundValues bound(values);
        sent
            = PQsendQueryParams(conn, numberPlaceholders(prep.sql).constData(), int(bound.values.size()),
                                bound.types.data(), bound.values.data(), bound.lengths.data(), bound.formats.data(), 0);
    }
    if (!sent)
        throw EDatabaseError(errorText(conn, nullptr) + u"\r\n"_s + sql);
    Drain drain { conn };
    // Rows one at a time: the whole result is never held twice in memory.
    PQsetSingleRowMode(conn);

    std::vector<Target> targets;
    bool loading = false; // the set is being filled from the first result
    bool done = false; // the first result is complete
    QString error;
    try {
        // Every result is read until null, even after an error, so the connection ends idle; only
        // the first error message is kept.
        while (PGresult *r = PQgetResult(conn)) {
            const ResultGuard guard { r };
            const ExecStatusType status = PQresultStatus(r);
            if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK
                && status != PGRES_EMPTY_QUERY) {
                if (error.isEmpty())
                    error = errorText(conn, r);
                continue;
            }
            // After the first statement's rows, or after an error, results are read only to be
            // thrown away.
            if (done || !error.isEmpty())
                continue;
            if (!loading) {
                const int ncol = PQnfields(r);
                QStringList columns;
                for (int c = 0; c < ncol; ++c)
                    columns << QString::fromUtf8(PQfname(r, c));
                std::vector<int> map;
                if (ds.FieldCount() > 0) {
                    // With declared fields, each field gets its result column's index, or -1 for a
                    // calculated field.
                    map = SqlReading::MapFields(ds, columns, sql);
                } else {
                    for (int c = 0; c < ncol; ++c) {
                        QString name = columns[c];
                        // An empty or repeated name becomes "Column" plus its 1-based position: a
                        // second column "id" becomes "Column2".
                        if (name.isEmpty() || ds.FindField(name))
                            name = u"Column%1"_s.arg(c + 1);
                        addFieldFor(ds, r, c, name);
                        map.push_back(c);
                    }
                }
                for (int f = 0; f < ds.FieldCount(); ++f) {
                    const int c = map[std::size_t(f)];
                    Target t { &ds.Column(f), c };
                    if (c >= 0) {
                        t.type = PQftype(r, c);
                        t.source = sourceOf(t.type);
                    }
                    targets.push_back(t);
                }
                // BeginLoad runs once, before the first row is appended; the field layout cannot
                // change after it.
                ds.BeginLoad();
                loading = true;
            }
            const int rows = PQntuples(r);
            for (int row = 0; row < rows; ++row) {
                for (const Target &t : targets) {
                    if (t.column < 0 || PQgetisnull(r, row, t.column))
                        t.col->AppendNull();
                    else
                        appendCell(*t.col, t.type, t.source, PQgetvalue(r, row, t.column),
                                   PQgetlength(r, row, t.column));
                }
            }
            // In single-row mode the rows arrive one per result and the statement ends with a
            // final result of zero rows, which marks the first result complete.
            if (status != PGRES_SINGLE_TUPLE)
                done = true;
        }
        if (!error.isEmpty())
            throw EDatabaseError(error + u"\r\n"_s + sql);
        // A statement that sent back no rows still opens the set, empty, with whatever fields it
        // has.
        if (!loading)
            ds.BeginLoad();
        ds.EndLoad();
    } catch (...) {
        // Drain is outside the try, so it still empties the connection after the set is closed and
        // the exception rethrown.
        ds.Close();
        throw;
    }
}
