/*
 * Prepares an import: picks the default column for each target by exact title, and feeds each
 * non-blank sheet row to a target through BeginRow, PutValue and EndRow.
 */
#include "ImportTarget.h"

#include "WorkbookReader.h"

namespace Import {

QStringList DefaultMapping(const QStringList &targetLabels, const QStringList &titles)
{
    QStringList mapping;
    mapping.reserve(targetLabels.size());
    for (const QString &label : targetLabels)
        mapping << (titles.contains(label) ? label : QString());
    return mapping;
}

bool BlankCell(const QVariant &cell)
{
    if (!cell.isValid() || cell.isNull())
        return true;
    return cell.typeId() == QMetaType::QString && cell.toString().trimmed().isEmpty();
}

int BuildRows(TImportTarget &target, const TSheetData &sheet, const QStringList &mapping,
              const std::function<void(int done, int total)> &progress)
{
    // the sheet column of each target, -1 for none
    std::vector<int> columns;
    for (qsizetype t = 0; t < mapping.size(); ++t)
        columns.push_back(mapping[t].isEmpty() ? -1 : int(sheet.Titles.indexOf(mapping[t])));

    target.ClearRows();
    const int total = int(sheet.Rows.size());
    int built = 0;
    for (int r = 0; r < total; ++r) {
        // Progress is reported at rows 0, 500, 1000 and so on, and once more with total, total at
        // the end.
        if (progress && (r % 500 == 0))
            progress(r, total);
        const std::vector<QVariant> &cells = sheet.Rows[std::size_t(r)];
        bool blank = true;
        for (const QVariant &cell : cells)
            if (!BlankCell(cell)) {
                blank = false;
                break;
            }
        if (blank)
            continue;
        // Without a recorded number the row is numbered r + 2, so the first sheet row becomes row
        // 2.
        const int sheetRow = std::size_t(r) < sheet.RowNumbers.size() ? sheet.RowNumbers[std::size_t(r)] : r + 2;
        target.BeginRow(sheetRow);
        for (std::size_t t = 0; t < columns.size(); ++t) {
            const int c = columns[t];
            // Blank cells and columns past the row's end are not put, leaving the target empty.
            if (c >= 0 && std::size_t(c) < cells.size() && !BlankCell(cells[std::size_t(c)]))
                target.PutValue(int(t), cells[std::size_t(c)]);
        }
        target.EndRow();
        ++built;
    }
    if (progress)
        progress(total, total);
    // Only non-blank rows count, so the answer can be below the sheet's row count.
    return built;
}

} // namespace Import
