#pragma once

#include "WorkbookReader.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <utility>
#include <vector>

// Reads an Excel 97-2003 workbook (.xls) through FreeXL, which parses the
// whole file when it is opened. Dates, date-times and times are told by the
// cells' formats; a time of day alone is the fraction of a day, as in a
// .xlsx workbook.
class TXlsReader final : public TWorkbookReader
{
public:
    // Throws EZqError when FreeXL cannot read the file (corrupt, protected
    // by a password, or no workbook).
    explicit TXlsReader(const QString &path);
    ~TXlsReader() override;
    TXlsReader(const TXlsReader &) = delete;
    TXlsReader &operator=(const TXlsReader &) = delete;

    // The error cells of the sheets in workbook order: the sheet's name and
    // the cells' errors by (row, column), 0-based.
    using TSheetErrors = std::vector<std::pair<QString, QHash<QPair<int, int>, QString>>>;

    QStringList SheetNames() const override;
    TSheetData ReadSheet(int index, const std::function<bool(int done, int total)> &progress = {}) override;

private:
    [[noreturn]] void fail(const QString &reason) const;

    QString m_path;
    const void *m_handle = nullptr;
    QStringList m_names;
    // the error cells of each sheet, read at the first ReadSheet
    TSheetErrors m_errors;
    bool m_errorsScanned = false;
};
