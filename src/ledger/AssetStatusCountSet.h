#pragma once

#include "Dept.h"
#include "data/ClientDataSet.h"

#include <QString>
#include <vector>

class TAssetSet;

// A row or column dimension of the cross table: its name, its headings and
// the ledger field that holds a heading's code.
struct TStatDimension
{
    QString Name;
    RStats Pairs;
    QString KeyField;
};
using TStatDimensions = QList<TStatDimension>;

// The cross table of the equipment statistics: one row per row heading (a
// department, category or status), one count, sum and text column per column
// heading, with the columns "此外" and "合计", a row "此外" and a row "合计".
// Equipment whose key is empty or not in the headings is counted under "此外",
// so every total adds up to the rows counted. Nothing is read from the
// database: the rows are the ledger's rows in view.
class TAssetStatusCountSet : public TZqClientDataSet
{
public:
    TAssetStatusCountSet();

    TField *ItemCodeFld = nullptr;
    TField *ItemNameFld = nullptr;

    // The ledger counted; the operator's value right comes with it.
    void SetSourceSet(TAssetSet *set);
    // A data set with the ledger's fields; HIDEVALUES says the operator may
    // not see the values, whose sums then read HiddenValueText().
    void SetSource(TDataSet *dataSet, bool hideValues);

    // Rebuilds the table over the source's rows in view in one pass: COLUMNS
    // and ROWS are the headings, VALUEFIELD the field summed, ROWKEY and
    // COLKEY the source fields that hold the headings' codes. Each cell reads
    // the sum, then the count in brackets ("150(2)"); empty cells stay empty.
    void Compute(const RStats &columns, const RStats &rows, const QString &valueField, const QString &rowKey,
                 const QString &colKey);
    // With FLAG every row also counts the rows whose code begins with its own
    // (a department or category with its whole sub-tree; rows keyed by an Id,
    // the statuses, have no rows below them); without it every row shows its
    // own figures again. Throws when nothing was computed.
    void IncludeDescendants(bool flag);
    bool DescendantsIncluded() const { return m_included; }

    // Columns of the heading at INDEX.
    TField *CountField(int index) const;
    TField *SumField(int index) const;
    TField *TextField(int index) const;

    // "设备状态" (every status by Id, in table order), "设备分类" and "使用部门"
    // (every category and department by code, in tree order), read now.
    static TStatDimensions LoadDimensions();
    // The fields that can be summed: the ledger's visible integer and float
    // fields, in field order.
    static QList<TField *> ValueFields(const TDataSet *ledger);

    // The code that marks the rows "此外" and "合计".
    static QString OthersCode() { return QStringLiteral("null"); }
    static QString TotalsCode() { return QStringLiteral("合计"); }

private:
    struct Cell
    {
        qint64 count = 0;
        double sum = 0;
    };
    // Puts the figures of row R into the table's row R, cell by cell.
    void writeRow(int r, const std::vector<Cell> &cells);

    TDataSet *m_source = nullptr;
    bool m_hideValues = false;
    int m_columnCount = 0;
    bool m_included = false;
    bool m_nestedRows = true; // whether rows take in the rows below them
    // The own figures of every row: the headings' columns, then "此外" and "合计".
    std::vector<std::vector<Cell>> m_own;
    QStringList m_rowCodes;
};
