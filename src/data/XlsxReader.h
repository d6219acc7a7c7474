#pragma once

#include "CellFormats.h"
#include "SheetBuilder.h"
#include "WorkbookReader.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QIODevice;
class QXmlStreamReader;
class TXmlScanner;

// Reads an Office Open XML workbook (.xlsx) straight from its zip container.
// Each part is parsed as a stream while it is unpacked, so a sheet's XML is
// never held whole; every part is refused once it unpacks to more than a
// fixed ceiling of its kind (a zip bomb), and the shared texts and single
// texts are bounded too (see TLimits). The shared texts and the styles are
// read with the first sheet.
class TXlsxReader final : public TWorkbookReader
{
public:
    // Opens the zip container and reads the workbook's sheet list; throws
    // EZqError when the file is no readable workbook.
    explicit TXlsxReader(const QString &path);
    ~TXlsxReader() override;
    TXlsxReader(const TXlsxReader &) = delete;
    TXlsxReader &operator=(const TXlsxReader &) = delete;

    QStringList SheetNames() const override;
    TSheetData ReadSheet(int index, const std::function<bool(int done, int total)> &progress = {}) override;

    // Fixed ceilings on what a workbook may hold, whatever its size or its
    // own counts claim. A sheet is read as a stream, so its part may be
    // large; the shared texts are held whole, so they are bounded by count
    // and by characters; the other parts are small in any real workbook.
    struct TLimits
    {
        qint64 SheetPart; // bytes a sheet part may unpack to
        qint64 SharedStringsPart; // bytes the shared texts part may unpack to
        qint64 OtherPart; // bytes any other part may unpack to
        qint64 SharedCount; // shared texts
        qint64 SharedChars; // characters of all shared texts together
        qint64 TextChars; // characters of one text, shared or in a cell
        qint64 TokenBytes; // bytes of one piece of a sheet's XML (a text, a tag)
    };
    static constexpr TLimits Limits { qint64(512) << 20, qint64(256) << 20, qint64(32) << 20, 2000000,
                                      qint64(100) << 20, 1 << 20,           qint64(16) << 20 };
    // Replaces the limits for a test; the defaults when none given.
    static void SetLimitsForTest(const std::optional<TLimits> &limits);

private:
    struct TEntry
    {
        quint64 posInDir = 0;
        quint64 numFile = 0;
        quint64 size = 0;
        unsigned long method = 0;
        unsigned long flag = 0;
    };
    struct TRelation
    {
        QString type; // the last segment of the relationship type
        QString target; // resolved to a part name
    };
    struct TSheet
    {
        QString name;
        QString part;
    };

    // How a cell's value is written, by its "t" attribute.
    enum class TCellType { Number, Shared, Text, Inline, Bool, Date, Error };
    static TCellType typeOf(QStringView type);

    [[noreturn]] void fail(const QString &reason) const;
    void indexEntries();
    const TEntry *find(const QString &part) const;
    bool has(const QString &part) const { return find(part) != nullptr; }
    // Unpacks one part as a device for a parser; what names the part in a
    // message (the sheet's name for a sheet). The parser's errors come as
    // TXmlScanner::EBadXml.
    void withPart(const QString &part, const QString &what, qint64 ceiling,
                  const std::function<void(QIODevice &)> &body);
    // The same through QXmlStreamReader, for the small parts.
    void parse(const QString &part, const QString &what, qint64 ceiling,
               const std::function<void(QXmlStreamReader &)> &body);
    void addSharedString(QString text);
    void checkText(const QString &text, const QString &where) const;
    QHash<QString, TRelation> readRelations(const QString &part);
    void readWorkbook();
    void readStyles(const QString &part);
    void readSharedStrings(const QString &part);
    void readSheetXml(QXmlStreamReader &xml, const TSheet &sheet, std::optional<TSheetBuilder> &builder,
                      const std::function<bool(int, int)> &progress);
    void readCell(QXmlStreamReader &xml, const TSheet &sheet, TSheetBuilder &builder, int row, int &column);
    void readSheetFast(TXmlScanner &xml, const TSheet &sheet, std::optional<TSheetBuilder> &builder,
                       const std::function<bool(int, int)> &progress);
    void readCellFast(TXmlScanner &xml, const TSheet &sheet, TSheetBuilder &builder, int row, int &column);
    void storeCell(const TSheet &sheet, TSheetBuilder &builder, int row, int at, TCellType type, int style,
                   QString value);

    QString m_path;
    void *m_zip = nullptr;
    TLimits m_limits;
    qint64 m_sharedChars = 0;
    QHash<QString, TEntry> m_entries; // by lower-case part name
    std::vector<TSheet> m_sheets;
    QString m_stylesPart;
    QString m_stringsPart;
    bool m_date1904 = false;
    bool m_sharedRead = false;
    std::vector<QString> m_strings;
    std::vector<ZqCellFormat::Kind> m_styleKinds; // by cell style index
};
