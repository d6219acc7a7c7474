#pragma once

// Classes of the fields a record set declares. Text classes differ only in
// their default size and in how editors treat them.
enum class TFieldType {
    Integer, // 32-bit integer
    LargeInt, // 64-bit integer
    WideString, // text, default size 20
    String, // single-byte text, default size 20
    Memo, // long text
    Boolean,
    Float,
    DateTime,
    Blob,
    Variant, // anything; used for columns of undeclared sets whose type is unknown
};

inline bool IsTextType(TFieldType t)
{
    return t == TFieldType::WideString || t == TFieldType::String || t == TFieldType::Memo;
}

inline bool IsIntType(TFieldType t)
{
    return t == TFieldType::Integer || t == TFieldType::LargeInt;
}
