/*
 * Builds a cross table of counts and sums over the ledger rows currently in view, in one pass.
 * Compute declares the table's fields and indexes the row and column headings with THeadingIndex.
 * It adds each source row into m_own, the per-row cell matrix, then derives the "此外" and "合计"
 * totals and writes each matrix row into a table record through writeRow. m_own and m_rowCodes
 * outlive Compute, so IncludeDescendants can later rewrite the heading rows with or without the
 * figures of rows whose code extends theirs, without reading the source again.
 */
#include "AssetStatusCountSet.h"

#include "AssetSet.h"
#include "EquiCata.h"
#include "EquiStatus.h"
#include "data/Errors.h"
#include "data/NumberText.h"
#include "ledger/CodeRight.h"

#include <string>
#include <string_view>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace {

// Finds a heading by the key a ledger row holds, without building a QString
// per row: integer keys by number, text keys by their UTF-8 bytes.
class THeadingIndex
{
public:
    // Boolean columns are keyed like integers. In integer mode a heading whose code does not parse
    // as an integer gets no entry, so rows carrying that key fall to "此外". When two headings share
    // a code, emplace keeps the first heading's index.
    THeadingIndex(const RStats &headings, const TColumn &column)
        : m_column(column)
        , m_intKeys(IsIntType(column.Type()) || column.Type() == TFieldType::Boolean)
    {
        for (int i = 0; i < headings.size(); ++i) {
            if (m_intKeys) {
                bool ok = false;
                const qint64 key = headings[i].Code.toLongLong(&ok);
                if (ok)
                    m_ints.emplace(key, i);
            } else {
                m_texts.emplace(headings[i].Code.toStdString(), i);
            }
        }
    }

    // The heading of the row's key, or -1 when the key is empty or unknown.
    int Find(std::size_t row) const
    {
        // A null key goes to "此外" before any lookup, in both modes.
        if (m_column.IsNull(row))
            return -1;
        if (m_intKeys) {
            const auto it = m_ints.find(m_column.Int(row));
            return it == m_ints.end() ? -1 : it->second;
        }
        // Text lookup hashes the row's raw bytes as a string_view. The transparent Hash and
        // std::equal_to<> let find take that view without building a std::string per row.
        const QByteArrayView bytes = m_column.Bytes(row);
        const auto it = m_texts.find(std::string_view(bytes.data(), std::size_t(bytes.size())));
        return it == m_texts.end() ? -1 : it->second;
    }

private:
    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    // This is held by reference, so the index must not outlive the source data set whose column it
    // reads.
    const TColumn &m_column;
    bool m_intKeys;
    std::unordered_map<qint64, int> m_ints;
    std::unordered_map<std::string, int, Hash, std::equal_to<>> m_texts;
};

// Calculated fields are refused as well as missing ones, because Compute reads stored columns by
// index.
TField *sourceField(TDataSet *source, const QString &name)
{
    TField *f = source->FindField(name);
    if (!f || f->Calculated())
        throw EZqError(u"统计字段不存在: %1"_s.arg(name));
    return f;
}

} // namespace

TAssetStatusCountSet::TAssetStatusCountSet() = default;

// The status dimension takes its pairs from CodeNames' return value. The category and department
// dimensions are filled afterwards through CodeNames' output parameter into the Pairs of entries 1
// and 2, so their order in the list matters.
TStatDimensions TAssetStatusCountSet::LoadDimensions()
{
    TEquiStatusSet statuses;
    statuses.Open();
    TEquiCataSet catas;
    catas.Open();
    TDeptSet depts;
    depts.Open();
    TStatDimensions dimensions { { u"设备状态"_s, statuses.CodeNames(), u"StatusId"_s },
                                 { u"设备分类"_s, {}, u"CataCode"_s },
                                 { u"使用部门"_s, {}, u"UseDeptCode"_s } };
    catas.CodeNames(dimensions[1].Pairs);
    depts.CodeNames(dimensions[2].Pairs);
    return dimensions;
}

QList<TField *> TAssetStatusCountSet::ValueFields(const TDataSet *ledger)
{
    QList<TField *> fields;
    for (int i = 0; i < ledger->FieldCount(); ++i) {
        TField *f = ledger->Field(i);
        if (f->Visible() && (IsIntType(f->DataType()) || f->DataType() == TFieldType::Float))
            fields << f;
    }
    return fields;
}

void TAssetStatusCountSet::SetSourceSet(TAssetSet *set)
{
    // Values are hidden exactly when the ledger's code right does not make them visible.
    SetSource(set->DataSet(), !set->CodeRight().ValueVisible);
}

void TAssetStatusCountSet::SetSource(TDataSet *dataSet, bool hideValues)
{
    m_source = dataSet;
    m_hideValues = hideValues;
}

TField *TAssetStatusCountSet::CountField(int index) const
{
    // INDEX is the heading's position among the columns passed to Compute, not a field index:
    // heading 2 is the field "c2".
    return m_dataSet->FieldByName(u"c%1"_s.arg(index));
}

TField *TAssetStatusCountSet::SumField(int index) const
{
    return m_dataSet->FieldByName(u"s%1"_s.arg(index));
}

TField *TAssetStatusCountSet::TextField(int index) const
{
    return m_dataSet->FieldByName(u"f%1"_s.arg(index));
}

void TAssetStatusCountSet::Compute(const RStats &columns, const RStats &rows, const QString &valueField,
                                   const QString &rowKey, const QString &colKey)
{
    using T = TFieldType;
    // writeRow counts on the field order declared here: ItemCode, ItemName, then a count, sum and
    // text triple for "此外", one for "合计", and one for each heading in turn.
    m_dataSet->Close();
    ClearFields();
    ItemCodeFld = AddFieldDef(T::WideString, u"ItemCode"_s, 50, false, u"编码"_s);
    ItemNameFld = AddFieldDef(T::WideString, u"ItemName"_s, 50, true, u"名称"_s);
    AddField(T::Integer, u"cOthers"_s, false, u"此外"_s);
    AddField(T::Float, u"sOthers"_s, false, u"此外"_s);
    AddFieldDef(T::WideString, u"Others"_s, 50, true, u"此外"_s);
    AddField(T::Integer, u"cTotals"_s, false, u"合计"_s);
    AddField(T::Float, u"sTotals"_s, false, u"合计"_s);
    AddFieldDef(T::WideString, u"Totals"_s, 50, true, u"合计"_s);
    for (int j = 0; j < columns.size(); ++j) {
        AddField(T::Integer, u"c%1"_s.arg(j), false, columns[j].Code);
        AddField(T::Float, u"s%1"_s.arg(j), false, columns[j].Code);
        AddFieldDef(T::WideString, u"f%1"_s.arg(j), 50, true, columns[j].Name);
    }
    CreateDataSet();
    m_columnCount = int(columns.size());
    m_included = false;
    // codes of the category and department trees are path codes: a row takes
    // in the rows whose code begins with its own; keys (the statuses) have no
    // parent, so that status 1 never takes in statuses 10 to 19
    m_nestedRows = !rowKey.endsWith(u"Id"_s, Qt::CaseInsensitive);

    // Rows: the headings, "此外", "合计"; columns likewise.
    const int rowCount = int(rows.size());
    const int width = m_columnCount + 2;
    // m_own has rowCount+2 rows of width cells each. Heading columns are 0..m_columnCount-1, "此外"
    // is at m_columnCount and "合计" at m_columnCount+1. With 3 row headings and 2 column headings
    // it is 5 rows of 4 cells.
    m_own.assign(std::size_t(rowCount + 2), std::vector<Cell>(std::size_t(width)));
    m_rowCodes.clear();
    for (const RStat &r : rows)
        m_rowCodes << r.Code;
    m_rowCodes << OthersCode() << TotalsCode();

    // Without an active source the matrix stays zero, and the table lists every heading with empty
    // cells.
    if (m_source && m_source->Active()) {
        const TColumn &rowColumn = m_source->Column(sourceField(m_source, rowKey)->Index());
        const TColumn &colColumn = m_source->Column(sourceField(m_source, colKey)->Index());
        const TColumn &value = m_source->Column(sourceField(m_source, valueField)->Index());
        const bool intValue = IsIntType(value.Type()) || value.Type() == TFieldType::Boolean;
        const THeadingIndex rowIndex(rows, rowColumn);
        const THeadingIndex colIndex(columns, colColumn);
        const std::size_t othersRow = std::size_t(rowCount);
        const std::size_t othersCol = std::size_t(m_columnCount);
        const int inView = m_source->RecordCount();
        // RecordCount and PhysicalRow walk only the rows in view and map each to its storage row,
        // which is what the columns are indexed by.
        for (int i = 0; i < inView; ++i) {
            const std::size_t row = std::size_t(m_source->PhysicalRow(i));
            const int r = rowIndex.Find(row);
            const int c = colIndex.Find(row);
            double v = 0;
            // A null value still counts the row but adds 0 to the sum.
            if (!value.IsNull(row))
                v = intValue ? double(value.Int(row)) : value.Double(row);
            // An unknown key on either side lands in "此外" on that side, so no counted row is lost.
            Cell &cell = m_own[r < 0 ? othersRow : std::size_t(r)][c < 0 ? othersCol : std::size_t(c)];
            ++cell.count;
            cell.sum += v;
        }
    }
    // "合计" of every row, then the row "合计" of every column.
    for (auto &cells : m_own) {
        Cell total;
        for (int j = 0; j <= m_columnCount; ++j) {
            total.count += cells[std::size_t(j)].count;
            total.sum += cells[std::size_t(j)].sum;
        }
        cells[std::size_t(m_columnCount + 1)] = total;
    }
    std::vector<Cell> &totals = m_own[std::size_t(rowCount + 1)];
    for (int j = 0; j < width; ++j) {
        Cell total;
        // Rows 0..rowCount include the "此外" row and exclude the "合计" row being filled.
        for (int r = 0; r <= rowCount; ++r) {
            total.count += m_own[std::size_t(r)][std::size_t(j)].count;
            total.sum += m_own[std::size_t(r)][std::size_t(j)].sum;
        }
        totals[std::size_t(j)] = total;
    }

    m_dataSet->DisableControls();
    // The table is empty after CreateDataSet, so the record appended for row r is record r+1,
    // which is the record writeRow seeks.
    for (int r = 0; r < rowCount + 2; ++r) {
        m_dataSet->Append();
        ItemCodeFld->SetAsString(m_rowCodes[r]);
        ItemNameFld->SetAsString(r < rowCount ? rows[r].Name : r == rowCount ? u"此外"_s : u"合计"_s);
        m_dataSet->Post();
        writeRow(r, m_own[std::size_t(r)]);
    }
    m_dataSet->First();
    m_dataSet->EnableControls();
}

void TAssetStatusCountSet::writeRow(int r, const std::vector<Cell> &cells)
{
    m_dataSet->SetRecNo(r + 1);
    m_dataSet->Edit();
    const int base = ItemNameFld->Index() + 1;
    // Each heading owns three adjacent fields starting at countIndex. With base b, "此外" starts at
    // b, "合计" at b+3 and heading j at b+6+3j, so heading 1 starts at b+9.
    const auto put = [&](int countIndex, const Cell &cell) {
        TField *count = m_dataSet->Field(countIndex);
        TField *sum = m_dataSet->Field(countIndex + 1);
        TField *text = m_dataSet->Field(countIndex + 2);
        // Clearing rather than skipping matters when IncludeDescendants rewrites a row with its
        // own smaller figures, because cells filled earlier must empty again.
        if (cell.count == 0) {
            count->Clear();
            sum->Clear();
            text->Clear();
            return;
        }
        count->SetValue(QVariant(cell.count));
        sum->SetAsFloat(cell.sum);
        // With hidden values, a cell of 2 rows reads HiddenValueText() followed by (2).
        text->SetAsString(u"%1(%2)"_s.arg(m_hideValues ? HiddenValueText() : FloatToText(cell.sum)).arg(cell.count));
    };
    put(base, cells[std::size_t(m_columnCount)]); // 此外
    put(base + 3, cells[std::size_t(m_columnCount + 1)]); // 合计
    for (int j = 0; j < m_columnCount; ++j)
        put(base + 6 + 3 * j, cells[std::size_t(j)]);
    m_dataSet->Post();
}

void TAssetStatusCountSet::IncludeDescendants(bool flag)
{
    // This needs an active, non-empty table and a matrix built by Compute.
    if (!m_dataSet->Active() || m_dataSet->IsEmpty() || m_own.empty())
        throw EZqError(u"请先Open操作."_s);
    const int headings = int(m_own.size()) - 2; // "此外" and "合计" keep their own figures
    m_dataSet->DisableControls();
    for (int r = 0; r < headings; ++r) {
        // With the flag off, each row's own figures are written back from m_own.
        if (!flag) {
            writeRow(r, m_own[std::size_t(r)]);
            continue;
        }
        std::vector<Cell> cells = m_own[std::size_t(r)];
        const QString &code = m_rowCodes[r];
        for (int d = 0; d < headings; ++d) {
            // Matching is by prefix over every heading row, so code 01 takes in both 0101 and
            // 010101. Each descendant's own figures are added once, always from m_own and never
            // from rows already summed.
            if (!m_nestedRows || d == r || code.isEmpty() || !m_rowCodes[d].startsWith(code))
                continue;
            for (std::size_t j = 0; j < cells.size(); ++j) {
                cells[j].count += m_own[std::size_t(d)][j].count;
                cells[j].sum += m_own[std::size_t(d)][j].sum;
            }
        }
        writeRow(r, cells);
    }
    m_included = flag;
    m_dataSet->First();
    m_dataSet->EnableControls();
}
