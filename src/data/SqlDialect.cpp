/*
 * Implements the SQLite and PostgreSQL dialects and the statement translation they share. Create
 * returns the PostgreSQL dialect for that engine and the SQLite one for any other value. Prepare
 * walks a statement once, copying literals and comments as they are, turning bracketed names into
 * the dialect's quoting and named parameters into "?", and, where the dialect asks, LIKE into
 * ILIKE. It then moves a leading "top N" to a trailing limit. The PostgreSQL schema renderer swaps
 * type names first and then runs Prepare itself.
 */
#include "SqlDialect.h"

#include "DateUtils.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

class SqliteDialect final : public SqlDialect
{
public:
    Engine Kind() const override { return Engine::SQLite; }
    QString NowSql() const override { return u"select datetime('now','localtime')"_s; }
    // SQLite accepts bracket quoting, so the name is written back unchanged: Key gives [Key].
    QString QuoteIdentifier(const QString &name) const override { return u'[' + name + u']'; }
    QString RenderSchema(const QString &sql) const override { return sql; }
};

class PostgresDialect final : public SqlDialect
{
public:
    Engine Kind() const override { return Engine::PostgreSQL; }
    QString NowSql() const override { return u"select localtimestamp(0)"_s; }
    // The name is lowered because a quoted PostgreSQL identifier is case-sensitive while unquoted
    // names fold to lower case, so [Key] becomes "key" and still matches a column created
    // unquoted.
    QString QuoteIdentifier(const QString &name) const override { return u'"' + name.toLower() + u'"'; }
    QString RenderSchema(const QString &sql) const override
    {
        QString s = sql;
        // Whole words only, in any case: "Amount double" becomes "Amount double precision", while
        // a name such as doubled is left alone.
        s.replace(QRegularExpression(u"\\bdouble\\b"_s, QRegularExpression::CaseInsensitiveOption),
                  u"double precision"_s);
        s.replace(QRegularExpression(u"\\bdatetime\\b"_s, QRegularExpression::CaseInsensitiveOption),
                  u"timestamp(0)"_s);
        s.replace(QRegularExpression(u"\\bblob\\b"_s, QRegularExpression::CaseInsensitiveOption), u"bytea"_s);
        // bracketed identifiers are translated by Prepare
        return Prepare(s).sql;
    }

protected:
    bool CaseInsensitiveLike() const override { return true; }
};

} // namespace

QString SqlDialect::SameValue(const QString &left, const QString &right) const
{
    // SQLite's "is" already treats two Nulls as equal; PostgreSQL needs "is not distinct from".
    // SameValue("a", "b") gives "a is b" on SQLite.
    return left + (IsPostgres() ? u" is not distinct from "_s : u" is "_s) + right;
}

std::unique_ptr<SqlDialect> SqlDialect::Create(Engine e)
{
    if (e == Engine::PostgreSQL)
        return std::make_unique<PostgresDialect>();
    return std::make_unique<SqliteDialect>();
}

SqlDialect::Prepared SqlDialect::Prepare(const QString &sql) const
{
    Prepared out;
    QString &r = out.sql;
    r.reserve(sql.size() + 16);
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // A doubled quote inside stays part of the token, so 'it''s' is copied whole. An
        // unterminated quote runs to the end, and the min keeps mid inside the string.
        if (c == u'\'' || c == u'"') {
            // a literal or a quoted identifier, copied as it is ('' doubles)
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            r += QStringView(sql).mid(i, std::min(j + 1, n) - i);
            i = j + 1;
            continue;
        }
        // A -- comment is copied up to its line end, so a ':' or '[' inside it is neither a
        // parameter nor a name.
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype e = sql.indexOf(u'\n', i);
            const qsizetype end = e < 0 ? n : e;
            r += QStringView(sql).mid(i, end - i);
            i = end;
            continue;
        }
        // A '[' with no closing ']' after it falls through and is copied as a plain character.
        if (c == u'[') {
            const qsizetype e = sql.indexOf(u']', i + 1);
            if (e > i) {
                const QString name = sql.mid(i + 1, e - i - 1);
                r += QuoteIdentifier(name);
                i = e + 1;
                continue;
            }
        }
        // The check on the previous character keeps a cast such as x::int from being read as the
        // parameter :int. Each occurrence adds its name, so a name used twice gives two
        // placeholders.
        if (c == u':' && i + 1 < n && isIdentStart(sql[i + 1]) && (i == 0 || sql[i - 1] != u':')) {
            qsizetype j = i + 1;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            out.names << sql.mid(i + 1, j - i - 1);
            r += u'?';
            i = j;
            continue;
        }
        // Whole words are copied at once, so a like inside a longer word such as liked is never
        // touched. Only the exact word like, in any case, becomes ilike.
        if (isIdentStart(c) && (i == 0 || !isIdentChar(sql[i - 1]))) {
            qsizetype j = i + 1;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            const QStringView word = QStringView(sql).mid(i, j - i);
            if (CaseInsensitiveLike() && word.compare(u"like", Qt::CaseInsensitive) == 0)
                r += u"ilike"_s;
            else
                r += word;
            i = j;
            continue;
        }
        r += c;
        ++i;
    }
    // "select top N ..." becomes "select ... limit N" on both engines
    static const QRegularExpression top(u"^(\\s*select\\s+(?:distinct\\s+)?)top\\s+(\\d+)\\s+"_s,
                                        QRegularExpression::CaseInsensitiveOption);
    // The rewrite runs on the translated text and only at its very start: "select top 5 * from t;"
    // becomes "select * from t limit 5". Trailing semicolons and blanks are dropped first so that
    // the limit ends the statement.
    const QRegularExpressionMatch m = top.match(r);
    if (m.hasMatch()) {
        const QString count = m.captured(2);
        r = m.captured(1) + r.mid(m.capturedEnd(0));
        while (!r.isEmpty() && (r.back() == u';' || r.back().isSpace()))
            r.chop(1);
        r += u" limit "_s + count;
    }
    return out;
}

QVariant SqlDialect::BindValue(const QVariant &v) const
{
    if (IsNullValue(v))
        return QVariant(QMetaType::fromType<QString>()); // a typed null keeps drivers from guessing
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return QVariant(v.toDateTime().toString(ZqDate::LongDateFormat));
    case QMetaType::QDate:
        // A date alone gets a midnight time part appended, so every date is bound as date-and-time
        // text.
        return QVariant(v.toDate().toString(ZqDate::ShortDateFormat) + u" 00:00:00"_s);
    default:
        return v;
    }
}

bool SqlDialect::IsNullValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return true;
    // An empty but non-null QString is a value; only a null one counts as Null.
    if (v.typeId() == QMetaType::QString)
        return v.toString().isNull();
    return false;
}

QString SqlDialect::DateLiteral(const QDate &d) const
{
    return u'\'' + d.toString(ZqDate::ShortDateFormat) + u'\'';
}
