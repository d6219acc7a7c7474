#pragma once

#include "FieldType.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

class TDataSet;

// One field of a data set: its name, class, size and how it is shown, and the
// value of the data set's current row. Reading follows the current row (or the
// row being edited); writing needs the data set in edit or insert state.
class TField
{
public:
    using CalcFunc = std::function<QVariant(std::size_t physicalRow)>;

    TField(TDataSet *dataSet, int index, TFieldType type, const QString &name);

    TDataSet *DataSet() const { return m_dataSet; }
    int Index() const { return m_index; }
    TFieldType DataType() const { return m_type; }
    const QString &FieldName() const { return m_name; }

    int Size() const { return m_size; }
    void SetSize(int size) { m_size = size; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool v);
    // The label shown in grid headers; the field name when none was set.
    QString DisplayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    const QString &RawDisplayLabel() const { return m_label; }
    void SetDisplayLabel(const QString &label);
    int DisplayWidth() const { return m_displayWidth; }
    void SetDisplayWidth(int w) { m_displayWidth = w; }
    // For Boolean fields: "true text;false text", e.g. "√;" or "是; ".
    const QString &DisplayValues() const { return m_displayValues; }
    void SetDisplayValues(const QString &v) { m_displayValues = v; }
    // Format of numbers: a count of decimals, -1 for as many as needed.
    int Decimals() const { return m_decimals; }
    void SetDecimals(int d) { m_decimals = d; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool r) { m_readOnly = r; }
    // A value held only to be written back unchanged, which the operator may
    // not see: searches, filters, sorts and exports pass the field by.
    bool Concealed() const { return m_concealed; }
    void SetConcealed(bool c) { m_concealed = c; }

    bool Calculated() const { return bool(m_calc); }
    void SetCalc(CalcFunc f) { m_calc = std::move(f); }
    const CalcFunc &Calc() const { return m_calc; }

    // Values of the current row.
    bool IsNull() const;
    QVariant Value() const;
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const;
    QString DisplayText() const;

    void SetValue(const QVariant &v);
    void SetAsString(const QString &s) { SetValue(QVariant(s)); }
    void SetAsInteger(int i) { SetValue(QVariant(i)); }
    void SetAsFloat(double d) { SetValue(QVariant(d)); }
    void SetAsBoolean(bool b) { SetValue(QVariant(b)); }
    void SetAsDateTime(const QDateTime &dt) { SetValue(QVariant(dt)); }
    void Clear() { SetValue(QVariant()); }

    // The text a value of this field shows as (also used by grids for any row).
    QString FormatValue(const QVariant &v) const;

private:
    TDataSet *m_dataSet;
    int m_index;
    TFieldType m_type;
    QString m_name;
    int m_size = 0;
    bool m_visible = true;
    QString m_label;
    int m_displayWidth = 0;
    QString m_displayValues;
    int m_decimals = -1;
    bool m_readOnly = false;
    bool m_concealed = false;
    CalcFunc m_calc;
};
