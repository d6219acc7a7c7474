/*
 * Stores one field's cells in typed vectors. Integers, Booleans and packed date-times go in
 * m_ints, floats in m_doubles, each with a flag in m_nulls; texts and blobs are offset/length
 * cells into one byte arena; variant columns hold QVariants. Each append adds one row. A typed
 * append whose value does not match the column type goes through AppendVariant, which appends a
 * null and lets Set and Coerce decide what is stored. Reads build a QString or QVariant on demand
 * from the raw storage. Text search scans the arena directly and relies on m_ordered to know
 * whether cells still lie in row order.
 */
#include "Column.h"

#include "NumberText.h"
#include "Utf8Text.h"

#include <QDateTime>
#include <algorithm>
#include <cstring>
#include <stdexcept>

TColumn::TColumn(TFieldType type)
    : m_type(type)
{ }

// Integer, LargeInt, Boolean and DateTime share m_ints: a Boolean is stored as 0 or 1, and a
// DateTime as its packed value.
bool TColumn::usesInts() const
{
    switch (m_type) {
    case TFieldType::Integer:
    case TFieldType::LargeInt:
    case TFieldType::Boolean:
    case TFieldType::DateTime:
        return true;
    default:
        return false;
    }
}

// Only the vectors this type uses are reserved; the arena is left alone because its size depends
// on the bytes, not on the row count.
void TColumn::Reserve(std::size_t rows)
{
    if (usesInts()) {
        m_ints.reserve(rows);
        m_nulls.reserve(rows);
    } else if (m_type == TFieldType::Float) {
        m_doubles.reserve(rows);
        m_nulls.reserve(rows);
    } else if (m_type == TFieldType::Variant) {
        m_variants.reserve(rows);
    } else {
        m_cells.reserve(rows);
    }
}

void TColumn::Clear()
{
    m_size = 0;
    m_ints = {};
    m_doubles = {};
    m_nulls = {};
    m_cells = {};
    m_arena = {};
    m_variants = {};
    // An empty arena is trivially in row order, so the fast search path is allowed again.
    m_ordered = true;
}

// A placeholder 0 keeps the value vectors aligned row by row with m_nulls; text and blob cells
// mark null with NullLength instead of a flag.
void TColumn::AppendNull()
{
    if (usesInts()) {
        m_ints.push_back(0);
        m_nulls.push_back(true);
    } else if (m_type == TFieldType::Float) {
        m_doubles.push_back(0);
        m_nulls.push_back(true);
    } else if (m_type == TFieldType::Variant) {
        m_variants.emplace_back();
    } else {
        m_cells.push_back({ 0, NullLength });
    }
    ++m_size;
}

// Integer and LargeInt store the value as it is. Boolean stores v != 0 (2 becomes 1), Float stores
// it as a double, and any other type goes through AppendVariant and Coerce.
void TColumn::AppendInt(std::int64_t v)
{
    switch (m_type) {
    case TFieldType::Integer:
    case TFieldType::LargeInt:
        m_ints.push_back(v);
        m_nulls.push_back(false);
        ++m_size;
        return;
    case TFieldType::Boolean:
        AppendBool(v != 0);
        return;
    case TFieldType::Float:
        AppendDouble(double(v));
        return;
    default:
        AppendVariant(QVariant(qlonglong(v)));
        return;
    }
}

void TColumn::AppendDouble(double v)
{
    if (m_type == TFieldType::Float) {
        m_doubles.push_back(v);
        m_nulls.push_back(false);
        ++m_size;
        return;
    }
    AppendVariant(QVariant(v));
}

void TColumn::AppendBool(bool v)
{
    if (m_type == TFieldType::Boolean) {
        m_ints.push_back(v ? 1 : 0);
        m_nulls.push_back(false);
        ++m_size;
        return;
    }
    AppendVariant(QVariant(v));
}

// A non-DateTime column receives the unpacked value and converts it through Coerce.
void TColumn::AppendPacked(ZqDate::Packed v)
{
    if (m_type == TFieldType::DateTime) {
        m_ints.push_back(v);
        m_nulls.push_back(false);
        ++m_size;
        return;
    }
    AppendVariant(ZqDate::Unpack(v));
}

// Bytes always go to the arena's end, so cells appended this way stay in row order. The limit
// keeps offset plus length inside 32 bits and below NullLength, so a real length can never read as
// null.
void TColumn::AppendBytes(const char *data, std::size_t len)
{
    const std::size_t off = m_arena.size();
    if (off + len > 0xFFFFFFF0u)
        throw std::length_error("column text storage exceeds 4 GB");
    m_arena.insert(m_arena.end(), data, data + len);
    m_cells.push_back({ std::uint32_t(off), std::uint32_t(len) });
    ++m_size;
}

// Text types take the UTF-8 bytes unchanged. DateTime parses them into a packed value and stores
// null when parsing fails. Other types wrap the text in a QString variant and coerce it.
void TColumn::AppendText(const char *utf8, std::size_t len)
{
    switch (m_type) {
    case TFieldType::WideString:
    case TFieldType::String:
    case TFieldType::Memo:
    case TFieldType::Blob:
        AppendBytes(utf8, len);
        return;
    case TFieldType::DateTime: {
        ZqDate::Packed p;
        if (ZqDate::ParsePacked(utf8, len, p))
            AppendPacked(p);
        else
            AppendNull();
        return;
    }
    default:
        AppendVariant(QVariant(Utf8Text(utf8, qsizetype(len))));
        return;
    }
}

// For a typed column the row is created as null first, so that Set has a slot to write into; a
// value Coerce cannot convert leaves that row null.
void TColumn::AppendVariant(const QVariant &v)
{
    if (m_type == TFieldType::Variant) {
        m_variants.push_back(v);
        ++m_size;
        return;
    }
    AppendNull();
    Set(m_size - 1, v);
}

// Nulls have three representations: an invalid QVariant, the m_nulls flag for numeric columns, and
// NullLength for text and blob cells.
bool TColumn::IsNull(std::size_t row) const
{
    if (m_type == TFieldType::Variant)
        return m_variants[row].isNull();
    if (usesInts() || m_type == TFieldType::Float)
        return m_nulls[row];
    return m_cells[row].length == NullLength;
}

// Null and empty cells both give an empty view, so only IsNull tells them apart.
QByteArrayView TColumn::Bytes(std::size_t row) const
{
    const Cell c = m_cells[row];
    if (c.length == NullLength || c.length == 0)
        return QByteArrayView();
    return QByteArrayView(m_arena.data() + c.offset, qsizetype(c.length));
}

QString TColumn::Text(std::size_t row) const
{
    if (IsNull(row))
        return QString();
    switch (m_type) {
    case TFieldType::WideString:
    case TFieldType::String:
    case TFieldType::Memo: {
        const QByteArrayView b = Bytes(row);
        return Utf8Text(b);
    }
    case TFieldType::Float:
        return FloatToText(m_doubles[row]);
    case TFieldType::DateTime:
        return ZqDate::PackedToStr(m_ints[row]);
    default:
        // Integer, LargeInt and Boolean cells come from QVariant::toString, so a Boolean reads
        // "true" or "false".
        return Value(row).toString();
    }
}

QVariant TColumn::Value(std::size_t row) const
{
    if (IsNull(row))
        return QVariant();
    switch (m_type) {
    case TFieldType::Integer:
        // Integer is narrowed to int on the way out; LargeInt keeps the full 64 bits.
        return QVariant(int(m_ints[row]));
    case TFieldType::LargeInt:
        return QVariant(qlonglong(m_ints[row]));
    case TFieldType::Boolean:
        return QVariant(m_ints[row] != 0);
    case TFieldType::DateTime:
        return QVariant(ZqDate::Unpack(m_ints[row]));
    case TFieldType::Float:
        return QVariant(m_doubles[row]);
    case TFieldType::WideString:
    case TFieldType::String:
    case TFieldType::Memo: {
        const QByteArrayView b = Bytes(row);
        return QVariant(Utf8Text(b));
    }
    case TFieldType::Blob: {
        const QByteArrayView b = Bytes(row);
        return QVariant(b.toByteArray());
    }
    case TFieldType::Variant:
        return m_variants[row];
    }
    return QVariant();
}

QVariant TColumn::Coerce(TFieldType type, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    bool ok = true;
    switch (type) {
    case TFieldType::Integer: {
        if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
            return QVariant();
        const qlonglong i = v.typeId() == QMetaType::Double ? qRound64(v.toDouble()) : v.toLongLong(&ok);
        if (!ok) {
            const double d = v.toDouble(&ok);
            if (!ok)
                return QVariant();
            return QVariant(int(qRound64(d)));
        }
        return QVariant(int(i));
    }
    case TFieldType::LargeInt: {
        if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
            return QVariant();
        const qlonglong i = v.typeId() == QMetaType::Double ? qRound64(v.toDouble()) : v.toLongLong(&ok);
        return ok ? QVariant(i) : QVariant();
    }
    case TFieldType::Float: {
        if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
            return QVariant();
        const double d = v.toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    case TFieldType::Boolean:
        // After trimming and lowering, a string is true only for the listed words; any other
        // non-empty text, such as "no" or "abc", gives false, not null.
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed().toLower();
            if (s.isEmpty())
                return QVariant();
            return QVariant(s == u"1" || s == u"true" || s == u"t" || s == u"yes" || s == u"y" || s == u"是");
        }
        return QVariant(v.toBool());
    case TFieldType::DateTime: {
        const QDateTime dt = ZqDate::ToDateTime(v);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case TFieldType::WideString:
    case TFieldType::String:
    case TFieldType::Memo:
        // Date-times and dates are formatted by ZqDate, Booleans become "True" or "False", and
        // floats go through FloatToText; everything else uses QVariant::toString.
        if (v.typeId() == QMetaType::QDateTime)
            return QVariant(ZqDate::DateTimeToStr(v.toDateTime()));
        if (v.typeId() == QMetaType::QDate)
            return QVariant(ZqDate::DateToStr(v.toDate()));
        if (v.typeId() == QMetaType::Bool)
            return QVariant(v.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return QVariant(FloatToText(v.toDouble()));
        return QVariant(v.toString());
    case TFieldType::Blob:
        return QVariant(v.toByteArray());
    case TFieldType::Variant:
        return v;
    }
    return v;
}

void TColumn::markNull(std::size_t row, bool isNull)
{
    m_nulls[row] = isNull;
}

// A value no longer than the current non-null cell overwrites its bytes in place and leaves the
// tail unused. A longer value, or one replacing a null, is appended at the arena's end, and the
// old bytes become dead space. Moving any row but the last breaks row order, so m_ordered turns
// false and MarkContaining falls back to a row-by-row search. Example: a 5-byte cell set to 3
// bytes stays put; set to 8 bytes, it moves.
void TColumn::storeBytes(std::size_t row, const char *data, std::size_t len)
{
    Cell &c = m_cells[row];
    if (c.length != NullLength && len <= c.length) {
        // shrinking or equal: reuse the cell's bytes
        if (len)
            std::memmove(m_arena.data() + c.offset, data, len);
        c.length = std::uint32_t(len);
        return;
    }
    const std::size_t off = m_arena.size();
    if (off + len > 0xFFFFFFF0u)
        throw std::length_error("column text storage exceeds 4 GB");
    m_arena.insert(m_arena.end(), data, data + len);
    c = { std::uint32_t(off), std::uint32_t(len) };
    if (row + 1 < m_size)
        m_ordered = false;
}

// A text cell reset to null keeps its old bytes in the arena as dead space.
void TColumn::SetNull(std::size_t row)
{
    if (m_type == TFieldType::Variant)
        m_variants[row] = QVariant();
    else if (usesInts() || m_type == TFieldType::Float)
        markNull(row, true);
    else
        m_cells[row] = { 0, NullLength };
}

void TColumn::Set(std::size_t row, const QVariant &value)
{
    // DateTime skips Coerce and converts straight to the packed form; any value ToPacked rejects
    // makes the cell null.
    if (m_type == TFieldType::DateTime) {
        // straight to the packed value: no local date-time per cell
        ZqDate::Packed p;
        if (ZqDate::ToPacked(value, p)) {
            m_ints[row] = p;
            markNull(row, false);
        } else {
            SetNull(row);
        }
        return;
    }
    const QVariant v = Coerce(m_type, value);
    if (v.isNull()) {
        SetNull(row);
        return;
    }
    switch (m_type) {
    case TFieldType::Integer:
    case TFieldType::LargeInt:
        m_ints[row] = v.toLongLong();
        markNull(row, false);
        break;
    case TFieldType::Boolean:
        m_ints[row] = v.toBool() ? 1 : 0;
        markNull(row, false);
        break;
    case TFieldType::DateTime: // handled above
        break;
    case TFieldType::Float:
        m_doubles[row] = v.toDouble();
        markNull(row, false);
        break;
    case TFieldType::WideString:
    case TFieldType::String:
    case TFieldType::Memo: {
        // Texts are stored as UTF-8, so Bytes, Compare and the searches all work on the same
        // encoding.
        const QByteArray b = v.toString().toUtf8();
        storeBytes(row, b.constData(), std::size_t(b.size()));
        break;
    }
    case TFieldType::Blob: {
        const QByteArray b = v.toByteArray();
        storeBytes(row, b.constData(), std::size_t(b.size()));
        break;
    }
    case TFieldType::Variant:
        m_variants[row] = v;
        break;
    }
}

// Nulls sort before any value and compare equal to each other. Texts and blobs compare byte by
// byte, which for UTF-8 orders by code point, not by locale; on a common prefix the shorter sorts
// first, so "ab" comes before "abc". For variants, an unordered result counts as equal.
int TColumn::Compare(std::size_t a, std::size_t b) const
{
    const bool na = IsNull(a), nb = IsNull(b);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    switch (m_type) {
    case TFieldType::Integer:
    case TFieldType::LargeInt:
    case TFieldType::Boolean:
    case TFieldType::DateTime: {
        const auto x = m_ints[a], y = m_ints[b];
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case TFieldType::Float: {
        const auto x = m_doubles[a], y = m_doubles[b];
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case TFieldType::WideString:
    case TFieldType::String:
    case TFieldType::Memo:
    case TFieldType::Blob: {
        const QByteArrayView x = Bytes(a), y = Bytes(b);
        const auto n = std::min(x.size(), y.size());
        const int c = n ? std::memcmp(x.data(), y.data(), std::size_t(n)) : 0;
        if (c)
            return c < 0 ? -1 : 1;
        return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
    }
    case TFieldType::Variant: {
        const QPartialOrdering o = QVariant::compare(m_variants[a], m_variants[b]);
        if (o == QPartialOrdering::Less)
            return -1;
        if (o == QPartialOrdering::Greater)
            return 1;
        return 0;
    }
    }
    return 0;
}

namespace {

// Only A–Z are lowered. UTF-8 multibyte sequences use bytes of 0x80 and above, so they pass
// through unchanged.
inline unsigned char foldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

} // namespace

// Only hay bytes are folded, so the needle must already be lowered: a needle holding 'A' never
// matches. A null cell, or one shorter than the needle, gives false; an empty needle matches any
// non-null cell, even an empty one.
bool TColumn::ContainsFolded(std::size_t row, const QByteArray &lowerNeedle) const
{
    const Cell c = m_cells[row];
    const std::size_t n = std::size_t(lowerNeedle.size());
    if (c.length == NullLength || c.length < n)
        return false;
    if (n == 0)
        return true;
    const auto *hay = reinterpret_cast<const unsigned char *>(m_arena.data() + c.offset);
    const auto *needle = reinterpret_cast<const unsigned char *>(lowerNeedle.constData());
    const unsigned char first = needle[0];
    const std::size_t last = c.length - n;
    for (std::size_t i = 0; i <= last; ++i) {
        if (foldAscii(hay[i]) != first)
            continue;
        std::size_t k = 1;
        while (k < n && foldAscii(hay[i + k]) == needle[k])
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

void TColumn::MarkContaining(const QByteArray &lowerNeedle, std::vector<std::uint8_t> &marks) const
{
    const std::size_t n = std::size_t(lowerNeedle.size());
    const std::size_t rows = std::min(m_size, marks.size());
    // Unlike ContainsFolded, an empty needle marks nothing here. Rows past the end of marks are
    // never looked at.
    if (m_cells.empty() || n == 0)
        return;
    if (!m_ordered) {
        for (std::size_t r = 0; r < rows; ++r)
            if (!marks[r] && ContainsFolded(r, lowerNeedle))
                marks[r] = 1;
        return;
    }
    // One pass over the stored bytes: jump from one occurrence of the
    // needle's first byte (either case for a letter) to the next, then find
    // the row that holds it by walking the cells forward.
    const auto *base = reinterpret_cast<const unsigned char *>(m_arena.data());
    const std::size_t end = m_arena.size();
    const auto *needle = reinterpret_cast<const unsigned char *>(lowerNeedle.constData());
    const unsigned char first = needle[0];
    const bool letter = first >= 'a' && first <= 'z';
    const unsigned char other = letter ? static_cast<unsigned char>(first - 32) : first;
    std::size_t pos = 0;
    std::size_t r = 0;
    // next occurrence of each case at or after pos (end: none)
    std::size_t nextA = 0, nextB = letter ? 0 : end;
    // A needle without ASCII letters (Chinese words, codes of digits) is
    // looked for whole; Chinese characters share few lead bytes, so stopping
    // at each of them would check almost every character.
    const bool caseless = std::none_of(needle, needle + n, [](unsigned char c) { return c >= 'a' && c <= 'z'; });
    // In caseless mode this finds the start of the whole needle with memmem; otherwise it finds
    // the next byte equal to ch. It returns end when there is none.
    const auto find = [&](unsigned char ch, std::size_t from) {
        const void *p = nullptr;
        if (from < end)
            p = caseless ? memmem(base + from, end - from, needle, n) : std::memchr(base + from, ch, end - from);
        return p ? std::size_t(static_cast<const unsigned char *>(p) - base) : end;
    };
    nextA = find(first, 0);
    if (letter)
        nextB = find(other, 0);
    // Example: cells "Abc" (0–3) and "xab" (3–6), needle "ab". The candidates are 'a' at 4 and 'A'
    // at 0, so at = 0 lands in row 0; byte 1 is 'b', so row 0 is marked, pos becomes 3 and r
    // becomes 1. 'A' is not found after 3, so at = 4 lands in row 1, where byte 5 is 'b', and row
    // 1 is marked.
    while (pos + n <= end && r < rows) {
        if (nextA < pos)
            nextA = find(first, pos);
        if (letter && nextB < pos)
            nextB = find(other, pos);
        const std::size_t at = std::min(nextA, nextB);
        if (at >= end)
            break;
        // the cell that holds the byte
        while (r < rows) {
            const Cell c = m_cells[r];
            if (c.length != NullLength && c.offset + c.length > at)
                break;
            ++r;
        }
        if (r >= rows)
            break;
        const Cell c = m_cells[r];
        // The byte lies in dead space before this cell, such as the unused tail of a shortened
        // cell, so the search resumes at the cell's start.
        if (at < c.offset) {
            pos = c.offset;
            continue;
        }
        const std::size_t cellEnd = std::size_t(c.offset) + c.length;
        bool found = false;
        // A match must end inside the same cell, so a needle spanning two adjacent cells is not
        // counted.
        if (!marks[r] && at + n <= cellEnd) {
            std::size_t k = 1;
            while (k < n && foldAscii(base[at + k]) == needle[k])
                ++k;
            found = k == n;
        }
        // A row that is found or already marked needs no further work; jumping to its end skips
        // its remaining occurrences. Otherwise the search resumes one byte later.
        if (found || marks[r]) {
            marks[r] = 1;
            pos = cellEnd; // nothing more to find in this cell
            ++r;
        } else {
            pos = at + 1;
        }
    }
}
