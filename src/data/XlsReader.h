#pragma once

#include "WorkbookReader.h"

#include <QString>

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

    QStringList SheetNames() const override;
    TSheetData ReadSheet(int index, const std::function<bool(int done, int total)> &progress = {}) override;

private:
    [[noreturn]] void fail(const QString &reason) const;

    QString m_path;
    const void *m_handle = nullptr;
    QStringList m_names;
};
