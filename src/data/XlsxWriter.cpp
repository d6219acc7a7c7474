/*
 * Writes a one-sheet .xlsx workbook whose cells are all inline text, streaming the sheet into a
 * zip container through minizip. Open writes every fixed part whole, then opens the sheet part and
 * leaves it open, so the rows go straight into it. The calls must come as Open, then BeginRow,
 * AddText and EndRow for each row, then Close. Rows are gathered in m_buffer and written out in
 * batches of about Chunk bytes. Every failure goes through fail, which keeps only the first reason
 * and returns false, and the destructor closes a container that Close never reached.
 */
#include "XlsxWriter.h"

#include <QDateTime>
#include <QFile>
#include <charconv>
#include <minizip/zip.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// EndRow writes the buffer out once it holds at least this many bytes, so the zip gets few large
// writes rather than one per row.
constexpr qsizetype Chunk = 256 * 1024;

const char XmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Has an override for each part Open writes. It has none for shared strings because AddText writes
// every cell as an inline string.
const char ContentTypes[]
    = "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/docProps/app.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
      "<Override PartName=\"/docProps/core.xml\" "
      "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
      "<Override PartName=\"/xl/styles.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>";

const char RootRels[]
    = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
      "Target=\"xl/workbook.xml\"/>"
      "<Relationship Id=\"rId2\" "
      "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
      "Target=\"docProps/core.xml\"/>"
      "<Relationship Id=\"rId3\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" "
      "Target=\"docProps/app.xml\"/></Relationships>";

const char App[] = "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
                   "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
                   "<Application>Microsoft Excel</Application><DocSecurity>0</DocSecurity>"
                   "<ScaleCrop>false</ScaleCrop><HeadingPairs><vt:vector size=\"2\" baseType=\"variant\">"
                   "<vt:variant><vt:lpstr>Worksheets</vt:lpstr></vt:variant><vt:variant><vt:i4>1</vt:i4>"
                   "</vt:variant></vt:vector></HeadingPairs><TitlesOfParts><vt:vector size=\"1\" "
                   "baseType=\"lpstr\"><vt:lpstr>Sheet1</vt:lpstr></vt:vector></TitlesOfParts><Company></Company>"
                   "<LinksUpToDate>false</LinksUpToDate><SharedDoc>false</SharedDoc>"
                   "<HyperlinksChanged>false</HyperlinksChanged><AppVersion>12.0000</AppVersion></Properties>";

// Declares one sheet, Sheet1, under rId1. WorkbookRels resolves rId1 to worksheets/sheet1.xml, the
// part Open leaves open for the rows.
const char Workbook[]
    = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
      "<fileVersion appName=\"xl\" lastEdited=\"4\" lowestEdited=\"4\" rupBuild=\"4505\"/>"
      "<workbookPr defaultThemeVersion=\"124226\"/><bookViews><workbookView xWindow=\"240\" yWindow=\"15\" "
      "windowWidth=\"16095\" windowHeight=\"9660\"/></bookViews><sheets><sheet name=\"Sheet1\" sheetId=\"1\" "
      "r:id=\"rId1\"/></sheets><calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/></workbook>";

const char WorkbookRels[]
    = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
      "Target=\"worksheets/sheet1.xml\"/>"
      "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
      "Target=\"styles.xml\"/></Relationships>";

// Has a single cellXfs entry, and no cell written here names a style, so every cell uses it.
const char Styles[]
    = "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><fonts count=\"1\"><font>"
      "<sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts><fills count=\"2\"><fill>"
      "<patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
      "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
      "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
      "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
      "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
      "<dxfs count=\"0\"/><tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium9\" "
      "defaultPivotStyle=\"PivotStyleLight16\"/></styleSheet>";

const char SheetHead[] = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
// Closes the <sheetData> that Open starts; Close appends it just before the last flush.
const char SheetTail[] = "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
                         "header=\"0.3\" footer=\"0.3\"/></worksheet>";

// Turns a zero-based column into letters, in bijective base 26. Column 0 gives c = 1, which is
// "A". Column 25 gives 'A' + 25, "Z", and then c = 0. Column 26 gives c = 27: first (26 % 26)
// yields 'A', then c = 26 / 26 = 1 prepends another 'A', making "AA".
QByteArray columnName(int column)
{
    QByteArray name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(char('A' + (c - 1) % 26));
    return name;
}

void appendNumber(QByteArray &out, int n)
{
    // Sixteen bytes hold any int in decimal with its sign, so to_chars cannot run out of room
    // here.
    char digits[16];
    const auto r = std::to_chars(digits, digits + sizeof digits, n);
    out.append(digits, r.ptr - digits);
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The text as the content of <t>: markup characters as entities, control
// characters XML cannot carry as Excel's _xHHHH_, and an "_x" that would
// read as such an escape escaped itself.
void appendEscaped(QByteArray &out, QByteArrayView text)
{
    static const char hex[] = "0123456789ABCDEF";
    const char *p = text.data();
    const qsizetype n = text.size();
    qsizetype plain = 0;
    // plain marks the start of the run not yet copied. Ordinary bytes, including UTF-8 bytes of
    // 0x80 and above, are copied in one append when the next special byte or the end is reached.
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        // Tab and newline pass through as they are, while carriage return and every other byte
        // below 0x20 become _x00HH_; for example, 0x01 becomes _x0001_.
        const bool control = c < 0x20 && c != '\t' && c != '\n';
        // Needs all seven bytes of _xHHHH_ within the text, hence i + 6 < n. Only the leading
        // underscore is replaced, so "_x0041_" is written as "_x005F_x0041_" and reads back as
        // itself rather than as "A".
        const bool escapeLike = c == '_' && i + 6 < n && p[i + 1] == 'x' && isHex(p[i + 2]) && isHex(p[i + 3])
            && isHex(p[i + 4]) && isHex(p[i + 5]) && p[i + 6] == '_';
        if (!control && !escapeLike && c != '&' && c != '<' && c != '>')
            continue;
        out.append(p + plain, i - plain);
        plain = i + 1;
        if (c == '&')
            out.append("&amp;");
        else if (c == '<')
            out.append("&lt;");
        else if (c == '>')
            out.append("&gt;");
        else if (escapeLike)
            out.append("_x005F_");
        else {
            // c is below 0x20 here, so the high digit is 0 or 1.
            const char code[] = { '_', 'x', '0', '0', hex[c >> 4], hex[c & 15], '_' };
            out.append(code, sizeof code);
        }
    }
    out.append(p + plain, n - plain);
}

} // namespace

// Counts code points by skipping UTF-8 continuation bytes (10xxxxxx). For example, "中a" is four
// bytes but gives 2.
qsizetype TXlsxWriter::Characters(QByteArrayView utf8)
{
    qsizetype n = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

// Reached with m_zip set only when Close never finished; the container is closed then and no error
// is recorded.
TXlsxWriter::~TXlsxWriter()
{
    if (m_zip)
        zipClose(static_cast<zipFile>(m_zip), nullptr);
}

// Keeps the first reason, since later failures usually follow from it. Returning false lets
// callers write "return fail(...)".
bool TXlsxWriter::fail(const QString &reason)
{
    if (m_error.isEmpty())
        m_error = reason;
    return false;
}

bool TXlsxWriter::openPart(const char *name)
{
    // The stamp is fixed rather than taken from the clock, so every part carries the same time.
    zip_fileinfo info {};
    info.tmz_date.tm_mday = 1;
    info.tmz_date.tm_year = 1980;
    if (zipOpenNewFileInZip64(static_cast<zipFile>(m_zip), name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_BEST_SPEED, 0)
        != ZIP_OK)
        return fail(u"无法写入工作簿的 %1 部分"_s.arg(QLatin1StringView(name)));
    return true;
}

// Writes a part whole and closes it. Used for each part except the sheet.
bool TXlsxWriter::writePart(const char *name, const QByteArray &content)
{
    zipFile zip = static_cast<zipFile>(m_zip);
    if (!openPart(name))
        return false;
    if (zipWriteInFileInZip(zip, content.constData(), unsigned(content.size())) != ZIP_OK
        || zipCloseFileInZip(zip) != ZIP_OK)
        return fail(u"无法写入工作簿的 %1 部分"_s.arg(QLatin1StringView(name)));
    return true;
}

// Writes into whatever part is open, which after Open is the sheet. The buffer is cleared only
// after a successful write.
bool TXlsxWriter::flush()
{
    if (m_buffer.isEmpty())
        return true;
    if (zipWriteInFileInZip(static_cast<zipFile>(m_zip), m_buffer.constData(), unsigned(m_buffer.size())) != ZIP_OK)
        return fail(u"写入工作表时出错(磁盘已满?)"_s);
    m_buffer.clear();
    return true;
}

bool TXlsxWriter::Open(const QString &path, int rows, int columns)
{
    // Both limits are checked before the file is created, so a refused size leaves nothing on
    // disk.
    if (rows > MaxRows)
        return fail(u"行数 %1 超过 Excel 工作表的上限 %2 行"_s.arg(rows).arg(MaxRows));
    if (columns > MaxColumns)
        return fail(u"列数 %1 超过 Excel 工作表的上限 %2 列"_s.arg(columns).arg(MaxColumns));
    m_zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!m_zip)
        return fail(u"无法创建文件"_s);
    // Each column's letters are built once, so AddText only appends them. Their count also sets
    // the range AddText accepts.
    for (int c = 0; c < columns; ++c)
        m_columnNames.push_back(columnName(c));
    const QByteArray head(XmlHead);
    const QByteArray now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toLatin1();
    const QByteArray core = head
        + "<cp:coreProperties "
          "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
          "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
          "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
          "<dc:creator></dc:creator><cp:lastModifiedBy></cp:lastModifiedBy>"
          "<dcterms:created xsi:type=\"dcterms:W3CDTF\">"
        + now + "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + now
        + "</dcterms:modified></cp:coreProperties>";
    // The sheet part must be opened last: minizip writes into the part most recently opened, and
    // flush relies on that.
    if (!writePart("[Content_Types].xml", head + ContentTypes) || !writePart("_rels/.rels", head + RootRels)
        || !writePart("docProps/app.xml", head + App) || !writePart("docProps/core.xml", core)
        || !writePart("xl/workbook.xml", head + Workbook)
        || !writePart("xl/_rels/workbook.xml.rels", head + WorkbookRels) || !writePart("xl/styles.xml", head + Styles)
        || !openPart("xl/worksheets/sheet1.xml"))
        return false;
    m_inSheet = true;
    m_buffer.reserve(Chunk + 4096);
    m_buffer.append(XmlHead);
    m_buffer.append(SheetHead);
    m_buffer.append("<dimension ref=\"A1");
    // For example, rows 3 and columns 2 give "A1:B3". A single cell or an empty sheet keeps just
    // "A1".
    if (rows > 0 && columns > 0 && (rows > 1 || columns > 1)) {
        m_buffer.append(':');
        m_buffer.append(m_columnNames.back());
        appendNumber(m_buffer, rows);
    }
    m_buffer.append("\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
                    "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData>");
    return true;
}

bool TXlsxWriter::BeginRow()
{
    if (!m_inSheet)
        return fail(u"工作簿没有打开"_s);
    // m_row counts from 1 after the increment and is the row number written in r and in every cell
    // reference of the row.
    if (m_row >= MaxRows)
        return fail(u"行数超过 Excel 工作表的上限 %1 行"_s.arg(MaxRows));
    ++m_row;
    m_buffer.append("<row r=\"");
    appendNumber(m_buffer, m_row);
    m_buffer.append("\">");
    return true;
}

bool TXlsxWriter::AddText(int column, QByteArrayView utf8)
{
    // Only columns below the count passed to Open are accepted.
    if (column < 0 || column >= int(m_columnNames.size()))
        return fail(u"列 %1 超出工作表的范围"_s.arg(column + 1));
    if (Characters(utf8) > MaxCellChars)
        return fail(
            u"第 %1 行第 %2 列的文字超过 Excel 单元格的上限 %3 个字符"_s.arg(m_row).arg(column + 1).arg(MaxCellChars));
    // For example, column 1 in row 3 gives r="B3". Each cell carries its text inline.
    m_buffer.append("<c r=\"");
    m_buffer.append(m_columnNames[std::size_t(column)]);
    appendNumber(m_buffer, m_row);
    // spaces at either end are kept only when the reader is told to
    const bool preserve = !utf8.isEmpty() && (isXmlSpace(utf8.front()) || isXmlSpace(utf8.back()));
    m_buffer.append(preserve ? "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" : "\" t=\"inlineStr\"><is><t>");
    appendEscaped(m_buffer, utf8);
    m_buffer.append("</t></is></c>");
    return true;
}

bool TXlsxWriter::EndRow()
{
    m_buffer.append("</row>");
    // Flushes only once the buffer reaches Chunk. A short row leaves everything buffered until a
    // later row or Close.
    return m_buffer.size() < Chunk || flush();
}

bool TXlsxWriter::Close()
{
    if (!m_inSheet)
        return fail(u"工作簿没有打开"_s);
    // The tail is added before the final flush so it reaches the sheet part.
    m_buffer.append(SheetTail);
    if (!flush())
        return false;
    m_inSheet = false;
    // m_zip is cleared first so the destructor will not close the container a second time,
    // whatever happens below.
    zipFile zip = static_cast<zipFile>(std::exchange(m_zip, nullptr));
    // The part is closed before the container, and zipClose is still called when closing the part
    // fails. Either failure gives the same message.
    const bool closed = zipCloseFileInZip(zip) == ZIP_OK;
    if (zipClose(zip, nullptr) != ZIP_OK || !closed)
        return fail(u"写入工作簿时出错(磁盘已满?)"_s);
    return true;
}
