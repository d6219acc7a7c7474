/*
 * Reads an .xls workbook with FreeXL, taking its sheet names at construction and, on each
 * ReadSheet, feeding every cell of one sheet into a TSheetBuilder. FreeXL shows formula errors as
 * empty cells and typed errors as numbers. So on the first ReadSheet, TXlsErrorScan reopens the
 * file, follows the compound file's own tables to the workbook stream, and collects each sheet's
 * error cells by (row, column); these then replace FreeXL's values. Date, date-time and time text
 * becomes date values or day fractions, falling back to the text. Every failure throws through
 * fail, which names the file.
 */
#include "XlsReader.h"

#include "DateUtils.h"
#include "Errors.h"
#include "SheetBuilder.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPair>
#include <QTime>
#include <algorithm>
#include <cstring>
#include <freexl.h>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Gives the reason shown for a FreeXL status; the two charset statuses share a text, and any other
// status lands in the default with its number kept so it can still be told apart.
QString reasonOf(int status)
{
    switch (status) {
    case FREEXL_INSUFFICIENT_MEMORY:
        return u"内存不足."_s;
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return u"文件中没有 Excel 工作簿."_s;
    case FREEXL_CRAFTED_FILE:
        return u"文件已严重损坏, 可能是恶意构造的."_s;
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        return u"文件中的文字编码无法识别."_s;
    default:
        return u"文件已损坏或不完整, 不是可以读取的 Excel 工作簿 (错误 %1)."_s.arg(status);
    }
}

// FreeXL gives dates as "YYYY-MM-DD", date-times as "YYYY-MM-DD HH:MM:SS"
// and times as "HH:MM:SS".
QVariant dateValue(const char *text)
{
    ZqDate::Packed packed;
    // Text that does not parse keeps the cell as FreeXL's text rather than dropping it; strlen
    // needs the text to end in a NUL.
    if (!ZqDate::ParsePacked(text, std::strlen(text), packed))
        return QString::fromUtf8(text);
    return ZqDate::PackedDate(packed);
}

QVariant dateTimeValue(const char *text)
{
    ZqDate::Packed packed;
    if (!ZqDate::ParsePacked(text, std::strlen(text), packed))
        return QString::fromUtf8(text);
    return ZqDate::Unpack(packed);
}

QVariant timeValue(const char *text)
{
    // The time becomes the fraction of a day the header promises: "06:00:00" is 21,600,000 ms of a
    // day's 86,400,000, so 0.25.
    const QTime t = QTime::fromString(QString::fromLatin1(text), u"HH:mm:ss"_s);
    if (!t.isValid())
        return QString::fromUtf8(text);
    return t.msecsSinceStartOfDay() / double(ZqDate::MsecsPerDay);
}

// FreeXL gives a cell whose formula ended in an error (=NA(), =1/0) as an
// empty cell and an error typed in as its code number, so the errors are
// found here, in the workbook stream itself: the compound file's "Workbook"
// (or "Book") stream, its sheets' FORMULA records with an error as their
// result and BOOLERR records holding an error. Whatever the file holds, this
// only reads within it and gives up quietly (FreeXL has read the file).
class TXlsErrorScan
{
public:
    // The errors of every sheet, in the workbook's order of sheets: its name
    // and its errors by (row, column).
    using TErrors = TXlsReader::TSheetErrors;

    // A file that cannot be opened gives an empty list, which ReadSheet treats as a workbook with
    // no error cells.
    static TErrors Scan(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        TXlsErrorScan scan(file.readAll());
        return scan.workbookErrors();
    }

private:
    // u32 returns EndOfChain for any read outside the data, and since it is above LastSector every
    // chain walk stops there.
    static constexpr quint32 EndOfChain = 0xFFFFFFFE;
    static constexpr quint32 LastSector = 0xFFFFFFFA; // larger numbers are markers

    explicit TXlsErrorScan(QByteArray bytes)
        : m_file(std::move(bytes))
    { }

    // Reads four bytes little-endian; a read past either end gives EndOfChain, so a truncated
    // table ends the chain that uses it.
    quint32 u32(const QByteArray &b, qsizetype at) const
    {
        if (at < 0 || at + 4 > b.size())
            return EndOfChain;
        const auto *p = reinterpret_cast<const unsigned char *>(b.constData() + at);
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    }
    static quint16 u16(const QByteArray &b, qsizetype at)
    {
        if (at < 0 || at + 2 > b.size())
            return 0;
        const auto *p = reinterpret_cast<const unsigned char *>(b.constData() + at);
        return quint16(p[0] | p[1] << 8);
    }

    QByteArray sector(quint32 n) const
    {
        // The header takes the first sector-sized slot, so with 512-byte sectors sector 0 is at
        // 512 and sector 3 at 2048; 64-bit arithmetic keeps a large n shifted by 12 from wrapping.
        const qint64 at = (qint64(n) + 1) << m_shift;
        // A marker, or a sector not wholly inside the file, gives an empty array, which callers
        // treat as a broken chain.
        if (n > LastSector || at + m_sectorSize > m_file.size())
            return {};
        return m_file.mid(at, m_sectorSize);
    }

    // A chain of sectors through the table, at most the sectors the file
    // has (a chain that loops ends there).
    QByteArray chain(quint32 first, const std::vector<quint32> &table, const std::function<QByteArray(quint32)> &get,
                     qint64 limit) const
    {
        // Whole sectors are joined, so a limit of 1000 with 512-byte sectors stops after 1024
        // bytes and callers cut to size; a missing sector or a link outside the table gives an
        // empty result, never a partial one.
        QByteArray out;
        quint32 n = first;
        for (std::size_t steps = 0; n <= LastSector && steps <= table.size() && out.size() < limit; ++steps) {
            const QByteArray part = get(n);
            if (part.isEmpty())
                return {};
            out += part;
            if (n >= table.size())
                return {};
            n = table[n];
        }
        return out;
    }

    // Loads, in order, the allocation table, the directory, the small-sector table, the root's
    // small-stream container and the cutoff; any false return makes workbookErrors give up with no
    // errors.
    bool readHeader()
    {
        if (m_file.size() < 512 || !m_file.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
            return false;
        m_shift = u16(m_file, 0x1E);
        m_miniShift = u16(m_file, 0x20);
        // Only 512- or 4096-byte sectors (shift 9 or 12) with 64-byte small sectors (shift 6) are
        // accepted.
        if ((m_shift != 9 && m_shift != 12) || m_miniShift != 6)
            return false;
        m_sectorSize = qsizetype(1) << m_shift;
        // The file's count of whole sectors bounds the walk through the extra table sectors, so a
        // looping chain still ends.
        const qint64 sectors = m_file.size() / m_sectorSize;
        // the sectors of the allocation table: 109 in the header, the rest in a chain
        std::vector<quint32> fatSectors;
        for (int i = 0; i < 109; ++i)
            fatSectors.push_back(u32(m_file, 0x4C + 4 * i));
        quint32 difat = u32(m_file, 0x44);
        for (qint64 steps = 0; difat <= LastSector && steps < sectors; ++steps) {
            const QByteArray s = sector(difat);
            if (s.isEmpty())
                return false;
            // All words of an extra sector but the last are table sector numbers, 127 in a
            // 512-byte sector; the last links to the next one.
            for (qsizetype i = 0; i + 4 < s.size(); i += 4)
                fatSectors.push_back(u32(s, i));
            difat = u32(s, s.size() - 4);
        }
        for (const quint32 f : fatSectors) {
            if (f > LastSector)
                continue;
            const QByteArray s = sector(f);
            if (s.isEmpty())
                return false;
            for (qsizetype i = 0; i < s.size(); i += 4)
                m_fat.push_back(u32(s, i));
            // Loading stops once the table exceeds the file's sectors plus one sector's bytes,
            // bounding memory for a long list.
            if (qint64(m_fat.size()) > sectors + m_sectorSize)
                break;
        }
        const auto regular = [this](quint32 n) { return sector(n); };
        m_directory = chain(u32(m_file, 0x30), m_fat, regular, m_file.size());
        const QByteArray miniFat = chain(u32(m_file, 0x3C), m_fat, regular, m_file.size());
        for (qsizetype i = 0; i + 4 <= miniFat.size(); i += 4)
            m_miniFat.push_back(u32(miniFat, i));
        if (m_directory.size() < 128)
            return false;
        // the root entry holds the small streams
        m_miniStream = chain(u32(m_directory, 0x74), m_fat, regular, qint64(u32(m_directory, 0x78)));
        m_cutoff = u32(m_file, 0x38);
        return true;
    }

    QByteArray stream(const QString &name) const
    {
        for (qsizetype at = 0; at + 128 <= m_directory.size(); at += 128) {
            const int length = u16(m_directory, at + 0x40);
            // The name length counts bytes including the closing NUL and must fit in the 64 name
            // bytes; "Workbook" gives 18, read as (18 - 2) / 2 = 8 characters.
            if (m_directory.at(at + 0x42) != 2 || length < 2 || length > 64)
                continue;
            const QString entry = QString::fromUtf16(reinterpret_cast<const char16_t *>(m_directory.constData() + at),
                                                     (length - 2) / 2);
            if (entry.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const quint32 first = u32(m_directory, at + 0x74);
            const qint64 size = u32(m_directory, at + 0x78);
            QByteArray data;
            // Streams below the cutoff are chained through the small-sector table inside the
            // root's container; the rest through file sectors.
            if (size < m_cutoff) {
                const qsizetype miniSize = qsizetype(1) << m_miniShift;
                data = chain(
                    first, m_miniFat,
                    [&](quint32 n) {
                        // Small sector n sits at n * 64 in the container; one running past its end
                        // breaks the chain.
                        const qint64 from = qint64(n) * miniSize;
                        return from + miniSize <= m_miniStream.size() ? m_miniStream.mid(from, miniSize) : QByteArray();
                    },
                    size);
            } else {
                data = chain(
                    first, m_fat, [this](quint32 n) { return sector(n); }, size);
            }
            return data.left(size);
        }
        return {};
    }

    static QString errorText(int code)
    {
        switch (code) {
        case 0x00:
            return u"#NULL!"_s;
        case 0x07:
            return u"#DIV/0!"_s;
        case 0x0F:
            return u"#VALUE!"_s;
        case 0x17:
            return u"#REF!"_s;
        case 0x1D:
            return u"#NAME?"_s;
        case 0x24:
            return u"#NUM!"_s;
        case 0x2A:
            return u"#N/A"_s;
        default:
            return u"#错误%1"_s.arg(code);
        }
    }

    // The sheet name of a BOUNDSHEET record: a byte count, then Latin-1 or
    // UTF-16 by a flag (BIFF8), or bytes in the workbook's code page (BIFF5).
    static QString sheetName(const QByteArray &record, bool biff8)
    {
        // After the four-byte stream position and two more bytes, byte 6 holds the character
        // count; BIFF8 adds a flag byte whose bit 0 means two bytes per character from byte 8.
        const int count = record.size() > 6 ? static_cast<unsigned char>(record.at(6)) : 0;
        if (!biff8)
            return QString::fromLatin1(record.mid(7, count));
        const bool wide = record.size() > 7 && (record.at(7) & 1);
        if (wide) {
            const QByteArray chars = record.mid(8, qsizetype(count) * 2);
            return QString::fromUtf16(reinterpret_cast<const char16_t *>(chars.constData()), chars.size() / 2);
        }
        return QString::fromLatin1(record.mid(8, count));
    }

    // Each record is a two-byte type, a two-byte length and its body. BOUNDSHEET records, before
    // the sheets, give each sheet's name and its BOF position; a BOF at such a position makes that
    // sheet current until EOF, and only then are errors recorded.
    TErrors workbookErrors()
    {
        if (!readHeader())
            return {};
        QByteArray book = stream(u"Workbook"_s);
        // A "Workbook" stream is read as BIFF8, else "Book" as BIFF5; with neither, book is empty
        // and nothing is found.
        const bool biff8 = !book.isEmpty();
        if (!biff8)
            book = stream(u"Book"_s);
        // the sheets by the position of their first record
        QHash<qint64, int> sheets;
        TErrors errors;
        int current = -1;
        for (qsizetype at = 0; at + 4 <= book.size();) {
            const int type = u16(book, at);
            const int length = u16(book, at + 2);
            const qsizetype start = at;
            at += 4 + length;
            // A record running past the stream's end stops the walk; errors found so far are kept.
            if (at > book.size())
                break;
            if (type == 0x0085) { // BOUNDSHEET
                const QByteArray record = book.mid(start + 4, length);
                sheets.insert(u32(record, 0), int(errors.size()));
                errors.push_back({ sheetName(record, biff8), {} });
            } else if (type == 0x0809 || type == 0x0409 || type == 0x0209 || type == 0x0009) { // BOF
                // A BOF at any other position, such as the globals' at the start, leaves no sheet
                // current, so its records are passed over.
                current = sheets.value(start, -1);
            } else if (type == 0x000A) { // EOF
                current = -1;
            } else if (current >= 0 && (type == 0x0006 || type == 0x0406) && length >= 14) { // FORMULA
                // The body holds row, column and format, then an eight-byte result at v; 0xFFFF in
                // its last two bytes marks no number, first byte 2 an error whose code is byte 2,
                // so 02 00 07 … FF FF gives "#DIV/0!".
                const qsizetype v = start + 4 + 6;
                if (u16(book, v + 6) == 0xFFFF && book.at(v) == 2)
                    errors[std::size_t(current)].second.insert({ u16(book, start + 4), u16(book, start + 6) },
                                                               errorText(static_cast<unsigned char>(book.at(v + 2))));
            } else if (current >= 0 && type == 0x0205 && length >= 8) { // BOOLERR
                // BOOLERR holds the value at body byte 6 and a flag at 7; flag 1 makes the value
                // an error code instead of a boolean.
                if (book.at(start + 4 + 7) == 1)
                    errors[std::size_t(current)].second.insert(
                        { u16(book, start + 4), u16(book, start + 6) },
                        errorText(static_cast<unsigned char>(book.at(start + 4 + 6))));
            }
        }
        return errors;
    }

    QByteArray m_file;
    int m_shift = 9;
    int m_miniShift = 6;
    qsizetype m_sectorSize = 512;
    qint64 m_cutoff = 4096;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    QByteArray m_directory;
    QByteArray m_miniStream;
};

} // namespace

TXlsReader::TXlsReader(const QString &path)
    : m_path(path)
{
    const int status = freexl_open(QFile::encodeName(path).constData(), &m_handle);
    if (status != FREEXL_OK) {
        // freexl_open may leave a handle even when it fails; it is closed before fail throws out
        // of the constructor, where the destructor does not run.
        if (m_handle)
            freexl_close(m_handle);
        m_handle = nullptr;
        fail(reasonOf(status));
    }
    unsigned int password = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED)
        fail(u"工作簿受密码保护, 请先在 Excel 中取消密码再导入."_s);
    unsigned int count = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0)
        fail(u"工作簿中没有工作表."_s);
    // Names are taken by FreeXL's index in order, so a position in m_names is the index ReadSheet
    // selects.
    for (unsigned short i = 0; i < count; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(m_handle, i, &name) != FREEXL_OK || !name)
            fail(reasonOf(FREEXL_BIFF_ILLEGAL_SHEET_INDEX));
        m_names.append(QString::fromUtf8(name));
    }
}

TXlsReader::~TXlsReader()
{
    if (m_handle)
        freexl_close(m_handle);
}

void TXlsReader::fail(const QString &reason) const
{
    throw EZqError(u"无法读取文件 %1:\r\n%2"_s.arg(QDir::toNativeSeparators(m_path), reason));
}

QStringList TXlsReader::SheetNames() const
{
    return m_names;
}

TSheetData TXlsReader::ReadSheet(int index, const std::function<bool(int, int)> &progress)
{
    if (index < 0 || index >= m_names.size())
        fail(u"工作表 %1 不存在."_s.arg(index + 1));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(m_handle, unsigned(index)) != FREEXL_OK
        || freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK)
        fail(reasonOf(FREEXL_BIFF_ILLEGAL_SHEET_INDEX));
    if (rows > unsigned(TSheetBuilder::MaxRows))
        rows = TSheetBuilder::MaxRows;
    // The scan runs once per reader and is cached, even when it found nothing.
    if (!m_errorsScanned) {
        m_errors = TXlsErrorScan::Scan(m_path);
        m_errorsScanned = true;
    }
    // the sheet of that name, else of that place
    QHash<QPair<int, int>, QString> errors;
    // The scanner's names come straight from the records and can differ from FreeXL's; position is
    // used only when both count the same sheets, so with three on each side index 1 takes the
    // scan's second, and with neither match the sheet has no error overrides.
    const auto named = std::find_if(m_errors.cbegin(), m_errors.cend(),
                                    [&](const auto &sheet) { return sheet.first == m_names[index]; });
    if (named != m_errors.cend())
        errors = named->second;
    else if (m_errors.size() == std::size_t(m_names.size()))
        errors = m_errors[std::size_t(index)].second;
    TSheetBuilder builder(progress, int(rows), [this](const QString &reason) { fail(reason); });
    for (unsigned int r = 0; r < rows; ++r) {
        // Builder rows start at 1, while the error keys keep FreeXL's 0-based row and column.
        builder.BeginRow(int(r) + 1);
        for (unsigned short c = 0; c < columns && !builder.Ignores(c); ++c) {
            FreeXL_CellValue cell;
            const int status = freexl_get_cell_value(m_handle, r, c, &cell);
            if (status != FREEXL_OK)
                fail(u"工作表 \"%1\" 的第 %2 行无法读取: %3"_s.arg(m_names[index]).arg(r + 1).arg(reasonOf(status)));
            // A scanned error replaces whatever FreeXL gave, an empty cell or a code number.
            if (!errors.isEmpty()) {
                const auto error = errors.constFind({ int(r), int(c) });
                if (error != errors.cend()) {
                    builder.SetCell(c, Workbook::ErrorCell(*error));
                    continue;
                }
            }
            // Integers are stored as doubles; other types, such as FREEXL_CELL_NULL, leave the
            // cell unset.
            switch (cell.type) {
            case FREEXL_CELL_INT:
                builder.SetCell(c, double(cell.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE:
                builder.SetCell(c, cell.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                builder.SetCell(c, QString::fromUtf8(cell.value.text_value));
                break;
            case FREEXL_CELL_DATE:
                builder.SetCell(c, dateValue(cell.value.text_value));
                break;
            case FREEXL_CELL_DATETIME:
                builder.SetCell(c, dateTimeValue(cell.value.text_value));
                break;
            case FREEXL_CELL_TIME:
                builder.SetCell(c, timeValue(cell.value.text_value));
                break;
            default:
                break;
            }
        }
        builder.EndRow();
    }
    return builder.Finish();
}
