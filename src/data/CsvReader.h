#pragma once

#include "WorkbookReader.h"

#include <QString>

// Reads a comma-separated text file as one sheet named after the file. The
// text is UTF-8 (with or without a byte order mark) when the whole file is
// valid UTF-8, else GB18030. Fields follow RFC 4180: a quoted field may hold
// commas, line breaks and doubled quotes. Every cell is a text.
class TCsvReader final : public TWorkbookReader
{
public:
    // Reads and decodes the whole file; throws EZqError when it is no text.
    explicit TCsvReader(const QString &path);

    QStringList SheetNames() const override;
    TSheetData ReadSheet(int index, const std::function<bool(int done, int total)> &progress = {}) override;

    // The largest file read, since the whole text is held while it is read.
    static constexpr qint64 MaxBytes = qint64(512) << 20;

    // Decodes a file's bytes as the reader does; false when they are valid
    // in neither encoding.
    static bool Decode(const QByteArray &bytes, QString &text);

private:
    [[noreturn]] void fail(const QString &reason) const;

    QString m_path;
    QString m_name;
    QString m_text;
};
