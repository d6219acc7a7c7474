#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class TDataSet;

// What an import fills from the rows of a sheet, as the import wizard sees
// it: a list of target fields, rows built one value at a time, rows that may
// be rejected with a reason, and a save. The wizard knows neither the table
// behind it nor how the rows are checked and stored.
class TImportTarget
{
public:
    virtual ~TImportTarget() = default;

    // The target fields' labels, in the order the mapping lists them.
    virtual QStringList TargetLabels() const = 0;

    // Forgets every row built so far.
    virtual void ClearRows() = 0;
    // Builds one row: BeginRow, PutValue for each mapped target, EndRow.
    // sheetRow is the row's number as the spreadsheet shows it.
    virtual void BeginRow(int sheetRow) = 0;
    // A value that does not suit its target marks the row rejected; it never
    // throws for that.
    virtual void PutValue(int target, const QVariant &value) = 0;
    virtual void EndRow() = 0;

    // The rows built, one per data set row, for a grid.
    virtual TDataSet *Rows() const = 0;
    // Why a row (a physical row of Rows()) is rejected; empty when it is not.
    virtual QString RejectReason(qint64 row) const = 0;
    virtual int RejectedCount() const = 0;
    // The rows that would be saved (rejected ones included).
    virtual int RowCount() const = 0;
    // The target a field of Rows() shows, -1 when it shows none.
    virtual int TargetOfField(int fieldIndex) const = 0;
    // Gives a built row a new value for a target and checks the row again.
    virtual void SetRowValue(qint64 row, int target, const QVariant &value) = 0;
    // Leaves a row out of the import.
    virtual void RemoveRow(qint64 row) = 0;

    // Stores the rows in one transaction: every row, or with skipRejected
    // every row that is not rejected. Answers the rows stored; 0 with
    // nothing stored when rejected rows remain and are not to be skipped.
    // A failure rolls everything back and is raised. The progress is told
    // the rows stored so far and the total.
    virtual int Save(bool skipRejected, const std::function<void(int done, int total)> &progress = {}) = 0;
};

struct TSheetData;

namespace Import {

// The mapping preselected for a sheet: for each target label the column
// whose title is exactly that label, else "".
QStringList DefaultMapping(const QStringList &targetLabels, const QStringList &titles);

// Whether a cell holds nothing: empty, or a text of blanks.
bool BlankCell(const QVariant &cell);

// Builds the target's rows from the sheet (after ClearRows): every row that
// is not blank in every cell, each mapped target given the value of its
// column (the first column of that title; a target mapped to "" or to a
// title the sheet lacks is left empty). The progress is told the sheet rows
// done and their count. Answers the rows built.
int BuildRows(TImportTarget &target, const TSheetData &sheet, const QStringList &mapping,
              const std::function<void(int done, int total)> &progress = {});

} // namespace Import
