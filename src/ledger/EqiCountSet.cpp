/*
 * Builds the equipment statistics from a ledger data set by grouping its rows in view on one
 * column. SetSource or SetSourceSet records the source and whether values are hidden. CountBy then
 * walks those rows once, summing count, value and durable years per key, and loads the groups
 * straight into this set's columns. The layout from declareFields is rebuilt only when the hidden
 * mode differs from the one it was declared with, or the set is inactive, because Fnd is text in
 * one mode and float in the other.
 */
#include "EqiCountSet.h"

#include "AssetSet.h"
#include "ledger/CodeRight.h"
#include "proj/OptionLabels.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// One result row under construction; item is the key as text, and the three totals grow as rows
// with that key are met.
struct TGroup
{
    QString item;
    qint64 count = 0;
    double value = 0;
    double years = 0;
};

double numberAt(const TColumn *column, std::size_t row)
{
    if (!column || column->IsNull(row))
        return 0;
    if (column->Type() == TFieldType::Float)
        return column->Double(row);
    if (IsIntType(column->Type()))
        return double(column->Int(row));
    return column->Value(row).toDouble();
}

// Transparent, so the map can be searched with a string_view over a cell's bytes without first
// building a std::string.
struct THash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

} // namespace

TEqiCountSet::TEqiCountSet()
{
    declareFields(false);
}

// Closes and clears the set before redeclaring, so any earlier groups are dropped with the old
// layout.
void TEqiCountSet::declareFields(bool hideValues)
{
    using T = TFieldType;
    m_dataSet->Close();
    ClearFields();
    ItmFld = AddFieldDef(T::WideString, u"Itm"_s, 50, true, u"项目"_s);
    CntFld = AddField(T::Integer, u"Cnt"_s, true, u"数"_s);
    // An operator who may not see values sees a text in place of their total.
    FndFld = hideValues ? AddFieldDef(T::WideString, u"Fnd"_s, 50, true, u"金额"_s)
                        : AddField(T::Float, u"Fnd"_s, true, u"金额"_s);
    DurableYearsFld = AddField(T::Float, u"DurableYears"_s, true, u"耐用年限"_s);
    // The five named fields and the nine Float fields are declared but never filled; CountBy
    // appends null to every column after DurableYears.
    const struct
    {
        const char16_t *name, *label;
    } spare[] = { { u"Weight", u"重量(kg)" },
                  { u"Power", u"总功率(kw)" },
                  { u"Jcoefficient", u"机" },
                  { u"Dcoefficient", u"电" },
                  { u"Rcoefficient", u"热" } };
    for (const auto &s : spare)
        AddField(T::Float, QString::fromUtf16(s.name), true, QString::fromUtf16(s.label));
    for (int i = 1; i <= 9; ++i)
        AddField(T::Float, u"Float%1"_s.arg(i), true, LedgerFloatLabel(i));
    // Recorded after the data set exists, so CountBy can compare it with the mode asked for.
    CreateDataSet();
    m_declaredHidden = hideValues;
}

void TEqiCountSet::SetSourceSet(TAssetSet *set)
{
    // Values are hidden exactly when the ledger's code right does not make them visible.
    SetSource(set->DataSet(), !set->CodeRight().ValueVisible);
}

void TEqiCountSet::SetSource(TDataSet *dataSet, bool hideValues)
{
    m_source = dataSet;
    m_hideValues = hideValues;
}

void TEqiCountSet::CountBy(const QString &fieldName)
{
    if (!m_source)
        return;
    TField *field = m_source->FindField(fieldName);
    if (!field)
        return;
    // A change of hidden mode or a closed set forces a new layout, since Fnd's type differs
    // between the modes.
    if (m_declaredHidden != m_hideValues || !m_dataSet->Active())
        declareFields(m_hideValues);
    // Paired with EnableControls at the end, so bound views are not refreshed while the table is
    // reloaded.
    m_dataSet->DisableControls();
    ItmFld->SetDisplayLabel(field->DisplayLabel());

    // One pass over the rows in view; text keys are grouped on their bytes.
    std::vector<TGroup> groups;
    if (m_source->Active()) {
        // A calculated field has no stored column, so it is keyed on its row text below.
        const TColumn *column = field->Calculated() ? nullptr : &m_source->Column(field->Index());
        // Text columns are grouped on their raw bytes. A null cell leaves keyView empty, so nulls
        // and empty texts share one group with an empty item.
        const bool byBytes = column && IsTextType(column->Type());
        const TField *valueField = m_source->FindField(u"OriginalValue"_s);
        const TField *yearsField = m_source->FindField(u"DurableYears"_s);
        const TColumn *value = valueField ? &m_source->Column(valueField->Index()) : nullptr;
        const TColumn *years = yearsField ? &m_source->Column(yearsField->Index()) : nullptr;
        std::unordered_map<std::string, std::size_t, THash, std::equal_to<>> index;
        const int inView = m_source->RecordCount();
        for (int i = 0; i < inView; ++i) {
            // Rows are taken in view order and mapped to their physical row, so only the rows the
            // view shows are counted, in the order it shows them.
            const std::size_t row = std::size_t(m_source->PhysicalRow(i));
            std::string key;
            std::string_view keyView;
            if (byBytes) {
                if (!column->IsNull(row)) {
                    const QByteArrayView bytes = column->Bytes(row);
                    keyView = std::string_view(bytes.data(), std::size_t(bytes.size()));
                }
            } else {
                key = m_source->RowText(qint64(row), field->Index()).toStdString();
                keyView = key;
            }
            auto it = index.find(keyView);
            if (it == index.end()) {
                // The map stores the group's index in groups; groups are appended on first sight,
                // so they keep first-occurrence order. For keys "A","B","A" this gives A with
                // count 2, then B with count 1.
                it = index.emplace(std::string(keyView), groups.size()).first;
                groups.push_back({ QString::fromUtf8(keyView.data(), qsizetype(keyView.size())) });
            }
            TGroup &g = groups[it->second];
            ++g.count;
            g.value += numberAt(value, row);
            g.years += numberAt(years, row);
        }
    }
    // Straight into the columns, as a reader fills them: a column of unique
    // values makes as many groups as rows.
    m_dataSet->BeginLoad(groups.size());
    // Converted once; every group gets the same text when values are hidden.
    const QByteArray hidden = HiddenValueText().toUtf8();
    for (const TGroup &g : groups) {
        const QByteArray item = g.item.toUtf8();
        m_dataSet->Column(ItmFld->Index()).AppendText(item.constData(), std::size_t(item.size()));
        m_dataSet->Column(CntFld->Index()).AppendInt(g.count);
        if (m_hideValues)
            m_dataSet->Column(FndFld->Index()).AppendText(hidden.constData(), std::size_t(hidden.size()));
        else
            m_dataSet->Column(FndFld->Index()).AppendDouble(g.value);
        m_dataSet->Column(DurableYearsFld->Index()).AppendDouble(g.years);
        for (int c = DurableYearsFld->Index() + 1; c < m_dataSet->FieldCount(); ++c)
            m_dataSet->Column(c).AppendNull();
    }
    m_dataSet->EndLoad();
    m_dataSet->First();
    m_dataSet->EnableControls();
}
