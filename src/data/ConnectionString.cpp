/*
 * Parses connection strings into an ordered list of key/value pairs and writes them back. The
 * constructor reads each key up to '=' and then the value, either quoted through readQuoted or raw
 * up to the next semicolon, and stores it through Set. A repeated key therefore keeps its first
 * position but takes the last value. Lookup is a linear, case-insensitive search on trimmed keys,
 * and ToString quotes a value only when QuoteValue finds it needs it.
 */
#include "ConnectionString.h"

using namespace Qt::StringLiterals;

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Reads a quoted value starting at the opening quote at. On success answers
// true, the value and the position after the semicolon that ends the pair.
bool readQuoted(const QString &text, qsizetype at, QString &value, qsizetype &next)
{
    // A doubled quote stands for one, so 'it''s' reads as it's. The read fails when the text ends
    // without a closing quote, or when anything other than blanks comes between the closing quote
    // and the semicolon; the caller then reads the raw text instead.
    const QChar quote = text[at];
    QString v;
    for (qsizetype i = at + 1; i < text.size(); ++i) {
        if (text[i] != quote) {
            v += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == quote) {
            v += quote;
            ++i;
            continue;
        }
        // the closing quote: only blanks may follow before the semicolon
        qsizetype j = i + 1;
        while (j < text.size() && isBlank(text[j]))
            ++j;
        if (j < text.size() && text[j] != u';')
            return false;
        value = v;
        // With no semicolon after the closing quote, next is the text's size plus one, which still
        // ends the caller's loop.
        next = j + 1;
        return true;
    }
    return false;
}

} // namespace

TConnectionString::TConnectionString(const QString &text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype eq = i;
        while (eq < n && text[eq] != u'=' && text[eq] != u';')
            ++eq;
        // A part with no '=' before its semicolon is skipped, so "abc;Key=1" yields only Key.
        if (eq == n || text[eq] == u';') {
            i = eq + 1; // a part without "=" names nothing
            continue;
        }
        const QString key = text.mid(i, eq - i).trimmed();
        const qsizetype start = eq + 1;
        qsizetype first = start;
        while (first < n && isBlank(text[first]))
            ++first;
        QString value;
        qsizetype next = 0;
        if (first < n && (text[first] == u'"' || text[first] == u'\'') && readQuoted(text, first, value, next)) {
            i = next;
        } else {
            // unquoted, or a quote never closed: the text up to the next semicolon
            qsizetype end = text.indexOf(u';', start);
            if (end < 0)
                end = n;
            // An unquoted value is not trimmed: "Data Source= x " keeps its blanks.
            value = text.mid(start, end - start);
            i = end + 1;
        }
        if (!key.isEmpty())
            Set(key, value);
    }
}

qsizetype TConnectionString::indexOf(const QString &key) const
{
    const QString k = key.trimmed();
    for (qsizetype i = 0; i < m_pairs.size(); ++i)
        if (m_pairs[i].first.compare(k, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TConnectionString::Value(const QString &key) const
{
    const qsizetype i = indexOf(key);
    return i < 0 ? QString() : m_pairs[i].second;
}

bool TConnectionString::Contains(const QString &key) const
{
    return indexOf(key) >= 0;
}

TConnectionString &TConnectionString::Set(const QString &key, const QString &value)
{
    const qsizetype i = indexOf(key);
    if (i < 0)
        m_pairs.append({ key.trimmed(), value });
    else
        m_pairs[i].second = value;
    return *this;
}

QString TConnectionString::QuoteValue(const QString &value)
{
    const bool needed = value.contains(u';') || value.contains(u'=') || value.contains(u'"') || value.contains(u'\'')
        || (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
    if (!needed)
        return value;
    // the quote the value does not hold, where there is one
    const QChar quote = value.contains(u'"') && !value.contains(u'\'') ? u'\'' : u'"';
    QString quoted = value;
    quoted.replace(quote, QString(2, quote));
    return quote + quoted + quote;
}

QString TConnectionString::ToString() const
{
    QString text;
    for (const Pair &p : m_pairs)
        text += p.first + u'=' + QuoteValue(p.second) + u';';
    return text;
}

QString TConnectionString::SQLiteFile(const QString &path)
{
    return TConnectionString().Set(u"Provider"_s, u"SQLite"_s).Set(u"Data Source"_s, path).ToString();
}
