#pragma once

#include "DateUtils.h"
#include "FieldType.h"

#include <QByteArrayView>
#include <QVariant>
#include <cstdint>
#include <vector>

// Typed, columnar storage of one field of a data set. Numbers, Booleans and
// date-times live in plain vectors, texts and blobs as UTF-8 bytes in one arena
// with an offset and length per cell. A cell becomes a QString or QVariant only
// when somebody asks for it, which keeps a million cached rows small and fast.
class TColumn
{
public:
    explicit TColumn(TFieldType type);

    TFieldType Type() const { return m_type; }
    std::size_t Size() const { return m_size; }
    void Reserve(std::size_t rows);
    void Clear();

    // Appending, used by the readers and by appended rows.
    void AppendNull();
    void AppendInt(std::int64_t v);
    void AppendDouble(double v);
    void AppendBool(bool v);
    void AppendPacked(ZqDate::Packed v);
    void AppendBytes(const char *data, std::size_t len);
    // Appends a text that may have to be converted to the column's type.
    void AppendText(const char *utf8, std::size_t len);
    void AppendVariant(const QVariant &v);

    bool IsNull(std::size_t row) const;
    std::int64_t Int(std::size_t row) const { return m_ints[row]; }
    double Double(std::size_t row) const { return m_doubles[row]; }
    ZqDate::Packed Packed(std::size_t row) const { return m_ints[row]; }
    QByteArrayView Bytes(std::size_t row) const;
    QString Text(std::size_t row) const;
    QVariant Value(std::size_t row) const;

    void Set(std::size_t row, const QVariant &v);
    void SetNull(std::size_t row);

    // Whether a text cell contains the needle, ASCII letters compared without
    // regard to case (the needle given in UTF-8 with ASCII letters lowered).
    bool ContainsFolded(std::size_t row, const QByteArray &lowerNeedle) const;
    // Marks (sets to 1) every row whose text contains the needle, searching
    // the column's storage in one pass; rows already marked stay marked.
    void MarkContaining(const QByteArray &lowerNeedle, std::vector<std::uint8_t> &marks) const;

    // Three-way comparison of two cells; nulls sort first.
    int Compare(std::size_t a, std::size_t b) const;

    // Converts a variant to what a column of the given type stores (Null
    // stays Null); the value a field hands out.
    static QVariant Coerce(TFieldType type, const QVariant &v);

private:
    struct Cell
    {
        std::uint32_t offset;
        std::uint32_t length; // NullLength for Null
    };
    static constexpr std::uint32_t NullLength = 0xFFFFFFFFu;

    bool usesInts() const;
    void markNull(std::size_t row, bool isNull);
    void storeBytes(std::size_t row, const char *data, std::size_t len);

    TFieldType m_type;
    std::size_t m_size = 0;
    std::vector<std::int64_t> m_ints;
    std::vector<double> m_doubles;
    std::vector<bool> m_nulls; // numeric columns only
    std::vector<Cell> m_cells; // text and blob columns
    std::vector<char> m_arena;
    // Whether the cells' bytes lie in row order in the arena (true until a
    // cell is moved to the end by a longer value).
    bool m_ordered = true;
    std::vector<QVariant> m_variants;
};
