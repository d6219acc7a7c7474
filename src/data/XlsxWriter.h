#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

// A workbook of one sheet of texts, written row by row straight into its zip
// container: every cell an inline text (never a number or a formula), the
// sheet compressed at the fast level while it is written. Memory stays the
// same whatever the number of rows, and a ledger of 100,000 rows takes about
// a second. The file is complete only after Close answered true; the caller
// writes to a temporary name and renames it.
class TXlsxWriter
{
public:
    // Excel's limits: rows and columns of a sheet, characters of a cell.
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;
    static constexpr int MaxCellChars = 32767;
    // The characters of a UTF-8 text, as a cell's limit counts them.
    static qsizetype Characters(QByteArrayView utf8);

    TXlsxWriter() = default;
    ~TXlsxWriter();
    TXlsxWriter(const TXlsxWriter &) = delete;
    TXlsxWriter &operator=(const TXlsxWriter &) = delete;

    // Creates the file with the workbook's parts and starts the sheet,
    // whose used range is rows by columns.
    bool Open(const QString &path, int rows, int columns);
    // Rows are written in order, each one's cells left to right; empty texts
    // are left out by the caller.
    bool BeginRow();
    bool AddText(int column, QByteArrayView utf8);
    bool EndRow();
    bool Close();
    QString ErrorString() const { return m_error; }

private:
    bool fail(const QString &reason);
    bool openPart(const char *name);
    bool writePart(const char *name, const QByteArray &content);
    bool flush();

    void *m_zip = nullptr;
    bool m_inSheet = false;
    int m_row = 0; // rows begun so far
    std::vector<QByteArray> m_columnNames;
    QByteArray m_buffer;
    QString m_error;
};
