/*
 * A field's reads and writes all pass through its data set: Value asks it for the current row's
 * value and SetValue hands the new value back. The typed readers convert that one variant and map
 * null to zero, false or empty text. FormatValue turns any value into display text by the field's
 * class and its Decimals and DisplayValues settings, so DisplayText and grids showing other rows
 * format alike.
 */
#include "Field.h"

#include "DataSet.h"
#include "DateUtils.h"
#include "NumberText.h"

#include <QLocale>

TField::TField(TDataSet *dataSet, int index, TFieldType type, const QString &name)
    : m_dataSet(dataSet)
    , m_index(index)
    , m_type(type)
    , m_name(name)
{
    // Text fields start at size 20; every other class keeps size 0 until SetSize.
    if (type == TFieldType::WideString || type == TFieldType::String)
        m_size = 20;
}

void TField::SetVisible(bool v)
{
    m_visible = v;
}

void TField::SetDisplayLabel(const QString &label)
{
    m_label = label;
}

bool TField::IsNull() const
{
    return Value().isNull();
}

QVariant TField::Value() const
{
    return m_dataSet->CurrentValue(this);
}

QString TField::AsString() const
{
    if (m_type == TFieldType::DateTime && !Calculated()) {
        // from the stored packed value, without a date-time on the way
        m_dataSet->CheckActive();
        // A negative current row gives empty text rather than reading a row.
        const qint64 row = m_dataSet->CurrentRow();
        return row < 0 ? QString() : m_dataSet->RowText(row, m_index);
    }
    const QVariant v = Value();
    if (v.isNull())
        return QString();
    switch (m_type) {
    case TFieldType::DateTime:
        // Reached only by calculated date-time fields, whose value comes through Value.
        return ZqDate::DateTimeToStr(v.toDateTime());
    case TFieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldType::Float:
        return FloatToText(v.toDouble());
    default:
        return v.toString();
    }
}

int TField::AsInteger() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    // Doubles round to the nearest integer, e.g. 7.6 gives 8.
    if (v.typeId() == QMetaType::Double)
        return int(qRound64(v.toDouble()));
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        // Text is tried as an integer first; when that fails it is read as a number and rounded,
        // so "12.6" gives 13 and text that is no number gives 0.
        const int i = v.toString().trimmed().toInt(&ok);
        if (!ok)
            return int(qRound64(v.toString().trimmed().toDouble()));
        return i;
    }
    return v.toInt();
}

qint64 TField::AsLargeInt() const
{
    const QVariant v = Value();
    return v.isNull() ? 0 : v.toLongLong();
}

double TField::AsFloat() const
{
    const QVariant v = Value();
    return v.isNull() ? 0.0 : v.toDouble();
}

bool TField::AsBoolean() const
{
    const QVariant v = Value();
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString)
        return TColumn::Coerce(TFieldType::Boolean, v).toBool();
    return v.toBool();
}

QDateTime TField::AsDateTime() const
{
    return ZqDate::ToDateTime(Value());
}

QByteArray TField::AsBytes() const
{
    const QVariant v = Value();
    // Text comes back as its UTF-8 bytes; other values use QVariant's own byte conversion.
    if (v.typeId() == QMetaType::QString)
        return v.toString().toUtf8();
    return v.toByteArray();
}

QString TField::FormatValue(const QVariant &v) const
{
    if (v.isNull() || !v.isValid())
        return QString();
    switch (m_type) {
    case TFieldType::Boolean: {
        const bool b = v.typeId() == QMetaType::QString ? TColumn::Coerce(TFieldType::Boolean, v).toBool() : v.toBool();
        if (!m_displayValues.isEmpty()) {
            // Only the first semicolon splits: "Yes;No" shows "Yes" for true and "No" for false,
            // while "Yes" alone shows empty text for false.
            const qsizetype sep = m_displayValues.indexOf(u';');
            if (sep < 0)
                return b ? m_displayValues : QString();
            return b ? m_displayValues.left(sep) : m_displayValues.mid(sep + 1);
        }
        return b ? QStringLiteral("True") : QStringLiteral("False");
    }
    case TFieldType::Float:
        // A count of decimals fixes the digits, e.g. 2 turns 3.14159 into "3.14"; -1 leaves the
        // text to FloatToText.
        if (m_decimals >= 0)
            return QString::number(v.toDouble(), 'f', m_decimals);
        return FloatToText(v.toDouble());
    case TFieldType::DateTime:
        return ZqDate::DateTimeToStr(ZqDate::ToDateTime(v));
    case TFieldType::Blob:
        return QStringLiteral("(BLOB)");
    default:
        // Other classes, Variant among them, choose the format by what the value holds.
        if (v.typeId() == QMetaType::QDateTime)
            return ZqDate::DateTimeToStr(v.toDateTime());
        if (v.typeId() == QMetaType::Double)
            return FloatToText(v.toDouble());
        return v.toString();
    }
}

QString TField::DisplayText() const
{
    return FormatValue(Value());
}

void TField::SetValue(const QVariant &v)
{
    m_dataSet->SetCurrentValue(this, v);
}
