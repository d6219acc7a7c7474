/*
 * Exercises TWorkbookReader end to end by building .xlsx, .csv and .xls inputs on disk and
 * comparing what it reads back. Workbooks come from libxlsxwriter through TLxw, from zip parts put
 * together by handMade and writeZip, or from prepared files in the test data directory. Each sheet
 * read is flattened by dump, which writes the titles and every row through describe, so a whole
 * sheet is compared as one string and a mismatch shows which cell differs. Failures are caught
 * through problemOf, which reads every sheet and returns the EZqError message. Two tests lower
 * global ceilings through test hooks and must set them back afterwards.
 */
#include "data/WorkbookReader.h"

#include "data/CellFormats.h"
#include "data/CsvReader.h"
#include "data/Errors.h"
#include "data/SheetBuilder.h"
#include "data/XlsxReader.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <xlsxwriter.h>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

using TParts = std::vector<std::pair<QByteArray, QByteArray>>;

// Namespace of SpreadsheetML elements, put on the root of every part that handMade and sheetXml
// build so the reader finds its elements.
const QByteArray MainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Prefix of relationship types; the types the tests give (worksheet, chartsheet, sharedStrings,
// styles, officeDocument) are built by appending to it.
const QByteArray RelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A value as one short text, its kind first: "t:" text, "n:" number, "b:"
// boolean, "d:" date, "dt:" date-time, "e:" error, "-" empty.
QString describe(const QVariant &v)
{
    // Dispatches on the stored type id; a QVariant with no type stands for an empty cell and
    // prints as "-".
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return u"-"_s;
    case QMetaType::QString:
        // Line breaks are escaped so each row of dump stays on one line; a text holding CR LF
        // shows as \r\n.
        return u"t:"_s + v.toString().replace(u"\r"_s, u"\\r"_s).replace(u"\n"_s, u"\\n"_s);
    case QMetaType::Double:
        // Seventeen significant digits print a double closely enough that no two different values
        // look alike, while whole values still print short, as 1.5E3 prints 1500.
        return u"n:"_s + QString::number(v.toDouble(), 'g', 17);
    case QMetaType::Bool:
        return v.toBool() ? u"b:1"_s : u"b:0"_s;
    case QMetaType::QDate:
        return u"d:"_s + v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        // Milliseconds are printed so fractions of a second, such as 05.250, are compared too.
        return u"dt:"_s + v.toDateTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
    default:
        // Error cells carry a type the switch has no case for and are recognised through
        // Workbook::IsErrorCell; any other type prints as "?" plus its type name, so the
        // comparison fails visibly.
        if (Workbook::IsErrorCell(v))
            return u"e:"_s + Workbook::ErrorCode(v);
        return u"?"_s + QString::fromLatin1(v.typeName());
    }
}

// A sheet as lines of text: the titles, then each row after its number.
std::string dump(const TSheetData &sheet)
{
    // A sheet without titles prints as "titles: " with nothing after it, which is what the
    // empty-sheet checks expect.
    QString out = u"titles: "_s + sheet.Titles.join(u" | "_s) + u'\n';
    // Rows and RowNumbers are parallel vectors: entry i of RowNumbers is the sheet row of Rows[i].
    EXPECT_EQ(sheet.Rows.size(), sheet.RowNumbers.size());
    for (std::size_t i = 0; i < sheet.Rows.size(); ++i) {
        QStringList cells;
        for (const QVariant &v : sheet.Rows[i])
            cells << describe(v);
        // A row may be shorter than the titles, with trailing empty cells left off, but must not
        // be longer: cells past the last title have to be dropped by the reader.
        EXPECT_LE(cells.size(), sheet.Titles.size());
        // Row numbers are the sheet's own, counted from 1 with the title row as 1, so gaps in the
        // source stay visible, as in 2, 4, 5.
        out += QString::number(sheet.RowNumbers[i]) + u": "_s + cells.join(u" | "_s) + u'\n';
    }
    // Returned as std::string so EXPECT_EQ shows both sides as text on failure.
    return out.toStdString();
}

// ASSERT_TRUE in a void helper only returns from the helper; the calling test goes on after a
// failed open.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened gives an empty array rather than failing the test.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Stores each (name, data) part deflated at level 6, in the order given; a name may be given
// twice, which one case needs to produce a duplicate part.
void writeZip(const QString &path, const TParts &parts)
{
    // APPEND_STATUS_CREATE starts a new archive at the path.
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto &[name, data] : parts) {
        zip_fileinfo info {};
        ASSERT_EQ(
            zipOpenNewFileInZip64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0),
            ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// Reads every entry back as (name, unpacked bytes) in archive order, so a test can edit one part
// and write them all again through writeZip.
TParts readZip(const QString &path)
{
    TParts parts;
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    EXPECT_NE(zip, nullptr);
    if (!zip)
        return parts;
    for (int s = unzGoToFirstFile(zip); s == UNZ_OK; s = unzGoToNextFile(zip)) {
        char name[512];
        unz_file_info64 info {};
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        // The buffer is sized from the size the entry declares, and the read is expected to fill
        // it exactly.
        QByteArray data(qsizetype(info.uncompressed_size), '\0');
        unzOpenCurrentFile(zip);
        EXPECT_EQ(unzReadCurrentFile(zip, data.data(), unsigned(data.size())), int(data.size()));
        unzCloseCurrentFile(zip);
        parts.emplace_back(QByteArray(name), data);
    }
    unzClose(zip);
    return parts;
}

// A workbook written by hand, part by part: the sheets as (name, XML of
// the sheet's element), with the shared texts and styles when given.
TParts handMade(const std::vector<std::pair<QByteArray, QByteArray>> &sheets, const QByteArray &sharedStrings = {},
                const QByteArray &styles = {}, const QByteArray &workbookPr = {})
{
    // Sheet i gets sheetId i+1, relationship rId(i+1) and part xl/worksheets/sheet(i+1).xml; for
    // the second sheet that is sheetId="2", r:id="rId2" and worksheets/sheet2.xml.
    QByteArray sheetList, rels;
    TParts parts;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(qsizetype(i) + 1);
        sheetList += "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + RelNs + "/worksheet\" Target=\"worksheets/sheet" + n
            + ".xml\"/>";
        parts.emplace_back("xl/worksheets/sheet" + n + ".xml", sheets[i].second);
    }
    // Shared texts and styles, with their relationships, are added only when given, so a workbook
    // without either part must also read.
    if (!sharedStrings.isEmpty()) {
        rels += "<Relationship Id=\"rS\" Type=\"" + RelNs + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        parts.emplace_back("xl/sharedStrings.xml", "<sst xmlns=\"" + MainNs + "\">" + sharedStrings + "</sst>");
    }
    if (!styles.isEmpty()) {
        rels += "<Relationship Id=\"rT\" Type=\"" + RelNs + "/styles\" Target=\"styles.xml\"/>";
        parts.emplace_back("xl/styles.xml", "<styleSheet xmlns=\"" + MainNs + "\">" + styles + "</styleSheet>");
    }
    // The package relationships name xl/workbook.xml as the office document, the part the reader
    // starts from.
    parts.emplace_back("_rels/.rels",
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" Type=\""
                           + RelNs + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    // workbookPr is inserted as raw XML just before <sheets>, so a caller can pass a whole
    // element.
    parts.emplace_back("xl/workbook.xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + MainNs + "\" xmlns:r=\"" + RelNs
                           + "\">" + workbookPr + "<sheets>" + sheetList + "</sheets></workbook>");
    parts.emplace_back("xl/_rels/workbook.xml.rels",
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + rels
                           + "</Relationships>");
    return parts;
}

// Wraps rows in a worksheet root with the main namespace and no XML declaration, so by the XML
// rules the part is UTF-8.
QByteArray sheetXml(const QByteArray &rows)
{
    return "<worksheet xmlns=\"" + MainNs + "\"><sheetData>" + rows + "</sheetData></worksheet>";
}

// Reads every sheet of a file; answers the error's message, or "" when it
// read.
QString problemOf(const QString &path)
{
    // Every sheet is read and not only opened, since many errors surface only while a sheet's rows
    // are parsed.
    try {
        auto reader = TWorkbookReader::Open(path);
        for (int i = 0; i < reader->SheetNames().size(); ++i)
            reader->ReadSheet(i);
    } catch (const EZqError &e) {
        return e.Message();
    }
    // A null QString means nothing was thrown.
    return QString();
}

// Thin holder of a libxlsxwriter workbook; the file is written to disk only when close() is
// called.
struct TLxw
{
    // constant_memory makes the writer stream its rows and write texts inline instead of into the
    // shared strings table.
    explicit TLxw(const QString &path, bool constantMemory = false)
    {
        lxw_workbook_options options {};
        options.constant_memory = constantMemory;
        wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    }
    // Each call adds a new format carrying a custom number format code, which the writer stores
    // under an id of its own.
    lxw_format *format(const char *code)
    {
        lxw_format *f = workbook_add_format(wb);
        format_set_num_format(f, code);
        return f;
    }
    // Points the format at a built-in number format id such as 14 or 22, which the workbook refers
    // to by id alone, with no format code written.
    lxw_format *builtIn(uint8_t id)
    {
        lxw_format *f = workbook_add_format(wb);
        format_set_num_format_index(f, id);
        return f;
    }
    // workbook_close writes the file and frees the workbook, so wb must not be used afterwards.
    void close() { EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR); }
    lxw_workbook *wb;
};

} // namespace

TEST(WorkbookReader, ReadsBackAWorkbookOfAnotherWriter)
{
    // shared texts, and inline texts as the writer's streaming mode writes them
    for (const bool constantMemory : { false, true }) {
        SCOPED_TRACE(constantMemory ? "inline texts" : "shared texts");
        QTemporaryDir dir;
        const QString path = dir.filePath(u"ledger.xlsx"_s);
        TLxw w(path, constantMemory);
        // The sheet name and most texts are Chinese, so non-ASCII must survive both shared and
        // inline storage.
        lxw_worksheet *ws = workbook_add_worksheet(w.wb, "设备");
        lxw_format *date = w.format("yyyy-mm-dd");
        lxw_format *stamp = w.format("yyyy-mm-dd hh:mm:ss");
        lxw_format *clock = w.format("hh:mm");
        lxw_format *days = w.format("0\" days\"");
        lxw_format *red = w.format("[Red]0.00");
        lxw_format *chinese = w.format("[$-804]yyyy\"年\"m\"月\"d\"日\"");
        lxw_format *bold = workbook_add_format(w.wb);
        format_set_bold(bold);
        // The first title has spaces round it; the expected dump shows titles are trimmed while
        // the text in column 8 keeps its spaces.
        const char *titles[] = { " 编号 ", "名称", "原值", "在用", "购置日期", "登记时间", "出厂日期", "班次", "备注" };
        for (int c = 0; c < 9; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), titles[c], nullptr);
        worksheet_write_number(ws, 0, 9, 2024, nullptr); // a number as a title

        worksheet_write_string(ws, 1, 0, "A-001", nullptr);
        worksheet_write_string(ws, 1, 1, "数控车床", nullptr);
        worksheet_write_number(ws, 1, 2, 125000.5, nullptr);
        worksheet_write_boolean(ws, 1, 3, 1, nullptr);
        // Fields are year, month, day, hour, minute, second; a date alone under a date format
        // reads as d:.
        lxw_datetime bought = { 2024, 3, 15, 0, 0, 0 };
        worksheet_write_datetime(ws, 1, 4, &bought, date);
        // 5.25 seconds checks that a fraction of a second survives, shown as .250 in the dump.
        lxw_datetime added = { 2024, 3, 15, 14, 30, 5.25 };
        worksheet_write_datetime(ws, 1, 5, &added, stamp);
        // Serial 45366 under built-in format 14 is 2024-03-15, the same day as column 4 written as
        // a date.
        worksheet_write_number(ws, 1, 6, 45366, w.builtIn(14));
        worksheet_write_number(ws, 1, 7, 0.5, clock); // a time of day alone stays a number
        worksheet_write_string(ws, 1, 8, "  留空格  ", nullptr);
        // row 3 left out, row 4 with gaps and a cell past the titles
        worksheet_write_string(ws, 3, 0, "A-002", nullptr);
        worksheet_write_number(ws, 3, 2, -3.5, red);
        worksheet_write_boolean(ws, 3, 3, 0, nullptr);
        worksheet_write_number(ws, 3, 4, 0.25, date); // below 1: no date
        lxw_datetime first = { 1900, 1, 1, 0, 0, 0 };
        // 1900-01-01 at midnight under a date-time format reads as a date-time although its serial
        // is 1.
        worksheet_write_datetime(ws, 3, 5, &first, stamp);
        // Serial 61 is 1900-03-01 because serial 60 is the invented leap day; the locale prefix
        // and the quoted Chinese letters still leave this a date format.
        worksheet_write_number(ws, 3, 6, 61, chinese);
        // A quoted literal in the code does not make it a date format, so 7 stays n:7.
        worksheet_write_number(ws, 3, 7, 7, days);
        worksheet_write_number(ws, 3, 8, 1.75, clock); // more than a day: a date-time
        // Titles end at column 9, so this cell in column 12 is dropped and row 4 of the dump ends
        // at column 8.
        worksheet_write_string(ws, 3, 12, "past the titles", nullptr);
        // A text made of quotes and an equals sign is kept exactly as written.
        worksheet_write_string(ws, 4, 1, "' or '1'='1", nullptr);
        // The cached result "ab" of the formula is what is read, shown as t:ab.
        worksheet_write_formula_str(ws, 4, 2, "=\"a\"&\"b\"", nullptr, "ab");
        // A blank cell with only a format reads as empty and, being last in its row, does not show
        // in the dump.
        worksheet_write_blank(ws, 4, 3, bold);
        // Rich text in two runs, one of them bold, reads back as the runs joined: 普通加粗.
        lxw_rich_string_tuple plain = { nullptr, const_cast<char *>("普通") };
        lxw_rich_string_tuple strong = { bold, const_cast<char *>("加粗") };
        lxw_rich_string_tuple *rich[] = { &plain, &strong, nullptr };
        worksheet_write_rich_string(ws, 5, 1, rich, nullptr);
        // 61 under built-in format 22 is a date-time, 1900-03-01 at midnight.
        worksheet_write_number(ws, 5, 2, 61, w.builtIn(22));
        worksheet_write_number(ws, 5, 3, 60, date); // the day Excel invents, 1900-02-29

        lxw_worksheet *second = workbook_add_worksheet(w.wb, "第二页");
        worksheet_write_string(second, 0, 0, "名称", nullptr);
        worksheet_write_string(second, 1, 0, "铣床", nullptr);
        workbook_add_worksheet(w.wb, "空表");
        w.close();

        // SheetNames keeps the workbook's order and includes the sheet with no cells.
        auto reader = TWorkbookReader::Open(path);
        EXPECT_EQ(reader->SheetNames(), QStringList({ u"设备"_s, u"第二页"_s, u"空表"_s }));
        EXPECT_EQ(dump(reader->ReadSheet(0)),
                  "titles: 编号 | 名称 | 原值 | 在用 | 购置日期 | 登记时间 | 出厂日期 | 班次 | 备注 | 2024\n"
                  "2: t:A-001 | t:数控车床 | n:125000.5 | b:1 | d:2024-03-15 | dt:2024-03-15T14:30:05.250 | "
                  "d:2024-03-15 | n:0.5 | t:  留空格  \n"
                  "4: t:A-002 | - | n:-3.5 | b:0 | n:0.25 | dt:1900-01-01T00:00:00.000 | d:1900-03-01 | n:7 | "
                  "dt:1900-01-01T18:00:00.000\n"
                  "5: - | t:' or '1'='1 | t:ab\n"
                  "6: - | t:普通加粗 | dt:1900-03-01T00:00:00.000 | n:60\n");
        EXPECT_EQ(dump(reader->ReadSheet(1)), "titles: 名称\n2: t:铣床\n");
        // A sheet with no cells has no titles and no rows.
        EXPECT_EQ(dump(reader->ReadSheet(2)), "titles: \n");
        // a sheet may be read again, and in any order
        EXPECT_EQ(dump(reader->ReadSheet(1)), "titles: 名称\n2: t:铣床\n");
    }
}

TEST(WorkbookReader, Reads1904DateSystem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"dates.xlsx"_s);
    TLxw w(path);
    lxw_worksheet *ws = workbook_add_worksheet(w.wb, "Sheet1");
    worksheet_write_string(ws, 0, 0, "日期", nullptr);
    worksheet_write_string(ws, 0, 1, "时间", nullptr);
    // Under the 1900 system serial 1 is 1900-01-01.
    worksheet_write_number(ws, 1, 0, 1, w.format("yyyy-mm-dd"));
    // 1.5 under built-in format 22 is noon of that day.
    worksheet_write_number(ws, 1, 1, 1.5, w.builtIn(22));
    w.close();
    EXPECT_EQ(dump(TWorkbookReader::Open(path)->ReadSheet(0)),
              "titles: 日期 | 时间\n2: d:1900-01-01 | dt:1900-01-01T12:00:00.000\n");

    // the same workbook told to count from 1904
    TParts parts = readZip(path);
    for (auto &[name, data] : parts)
        if (name == "xl/workbook.xml") {
            // The replacement below relies on the writer emitting a workbookPr element; without it
            // the edit would change nothing, so the test stops here.
            ASSERT_TRUE(data.contains("<workbookPr "));
            // Only the flag changes, so the same serials now count from 1904-01-01 as day 0:
            // serial 1 becomes 1904-01-02 and 1.5 its noon.
            data.replace("<workbookPr ", "<workbookPr date1904=\"1\" ");
        }
    const QString path1904 = dir.filePath(u"dates1904.xlsx"_s);
    writeZip(path1904, parts);
    EXPECT_EQ(dump(TWorkbookReader::Open(path1904)->ReadSheet(0)),
              "titles: 日期 | 时间\n2: d:1904-01-02 | dt:1904-01-02T12:00:00.000\n");
}

TEST(WorkbookReader, ReadsWorkbooksLaidOutByOtherTools)
{
    // The workbook part elsewhere, reached through absolute and relative
    // targets; sheets listed in another order than their parts; a chart sheet;
    // prefixed elements; cells and rows without positions; every cell type.
    const QByteArray pkgRels = "http://schemas.openxmlformats.org/package/2006/relationships";
    // Zeta uses an x: prefix on every element, a title row and a second row without positions,
    // shared texts by index, and a row 5 whose cells come out of column order, B5 last.
    const QByteArray zeta = "<x:worksheet xmlns:x=\"" + MainNs
        + "\"><x:dimension ref=\"A1:E5\"/><x:sheetData>"
          "<x:row><x:c t=\"inlineStr\"><x:is><x:t>编号</x:t></x:is></x:c><x:c t=\"s\"><x:v>0</x:v></x:c>"
          "<x:c t=\"inlineStr\"><x:is><x:t>值</x:t></x:is></x:c><x:c t=\"inlineStr\"><x:is><x:t>日期</x:t></x:is>"
          "</x:c><x:c t=\"inlineStr\"><x:is><x:t>备注</x:t></x:is></x:c></x:row>"
          "<x:row><x:c t=\"e\"><x:v>#N/A</x:v></x:c><x:c t=\"s\"><x:v>1</x:v></x:c><x:c><x:v>1.5E3</x:v></x:c>"
          "<x:c t=\"d\"><x:v>2024-03-15T08:00:00</x:v></x:c><x:c t=\"inlineStr\"><x:is><x:r><x:t>第一行_x000D_</x:t>"
          "</x:r><x:r><x:rPr><x:b/></x:rPr><x:t xml:space=\"preserve\">\n第二行</x:t></x:r></x:is></x:c></x:row>"
          "<x:row r=\"5\"><x:c r=\"C5\" t=\"str\"><x:f>A1</x:f><x:v>公式</x:v></x:c><x:c r=\"D5\" t=\"d\">"
          "<x:v>2024-03-15</x:v></x:c><x:c r=\"E5\" s=\"99\"><x:v>45366</x:v></x:c><x:c r=\"B5\" t=\"b\"><x:v>1</x:v>"
          "</x:c></x:row></x:sheetData></x:worksheet>";
    // Alpha's A2 uses style 1, which maps through cellXfs to custom format 170, yyyy/m/d.
    const QByteArray alpha = sheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>A</t></is></c></row>"
                                      "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>2</v></c></row>");
    // The workbook sits at book/wb.xml, reached by an absolute target; sheet targets resolve
    // against book/, so ../sheets/a.xml is sheets/a.xml and parts/b.xml is book/parts/b.xml, while
    // the shared texts use an absolute target.
    const TParts parts = {
        { "_rels/.rels",
          "<Relationships xmlns=\"" + pkgRels + "\"><Relationship Id=\"r\" Type=\"" + RelNs
              + "/officeDocument\" Target=\"/book/wb.xml\"/></Relationships>" },
        { "book/wb.xml",
          "<workbook xmlns=\"" + MainNs + "\" xmlns:r=\"" + RelNs
              + "\"><workbookPr date1904=\"true\"/><sheets><sheet name=\"Zeta\" sheetId=\"1\" r:id=\"rId2\"/>"
                "<sheet name=\"图表\" sheetId=\"3\" r:id=\"rId3\"/><sheet name=\"Alpha\" sheetId=\"2\" r:id=\"rId1\"/>"
                "</sheets></workbook>" },
        { "book/_rels/wb.xml.rels",
          "<Relationships xmlns=\"" + pkgRels + "\"><Relationship Id=\"rId1\" Type=\"" + RelNs
              + "/worksheet\" Target=\"../sheets/a.xml\"/><Relationship Id=\"rId2\" Type=\"" + RelNs
              + "/worksheet\" Target=\"parts/b.xml\"/><Relationship Id=\"rId3\" Type=\"" + RelNs
              + "/chartsheet\" Target=\"parts/c.xml\"/><Relationship Id=\"rId4\" Type=\"" + RelNs
              + "/sharedStrings\" Target=\"/book/strings.xml\"/><Relationship Id=\"rId5\" Type=\"" + RelNs
              + "/styles\" Target=\"Styles.xml\"/></Relationships>" },
        { "book/parts/b.xml", zeta },
        { "sheets/a.xml", alpha },
        { "book/parts/c.xml", "<chartsheet/>" },
        { "book/strings.xml",
          "<sst xmlns=\"" + MainNs
              + "\" count=\"2\" uniqueCount=\"4000000000\"><si><r><t>名</t></r><r><t>称</t></r>"
                "<rPh sb=\"0\" eb=\"1\"><t>ミョウ</t></rPh></si><si><t>_x005F_x0041_ 字面</t></si></sst>" },
        { "book/styles.xml",
          "<styleSheet xmlns=\"" + MainNs
              + "\"><numFmts count=\"1\"><numFmt numFmtId=\"170\" formatCode=\"yyyy/m/d\"/></numFmts>"
                "<cellStyleXfs><xf numFmtId=\"0\"/></cellStyleXfs><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"170\"/>"
                "</cellXfs></styleSheet>" },
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(u"other.xlsx"_s);
    writeZip(path, parts);
    // The styles relationship targets Styles.xml while the part is styles.xml; Alpha's A2 reading
    // as a date shows the name is matched regardless of case, and serial 2 counted from 1904 gives
    // 1904-01-03.
    auto reader = TWorkbookReader::Open(path);
    // The chart sheet is left out, and the order is that of <sheets>, Zeta before Alpha, not that
    // of the relationship ids.
    ASSERT_EQ(reader->SheetNames(), QStringList({ u"Zeta"_s, u"Alpha"_s }));
    // Shared text 0 is its runs 名 and 称 joined, the phonetic rPh run left out; _x005F_ escapes an
    // underscore so _x0041_ stays literal; _x000D_ becomes CR and joins the next run's LF; 1.5E3
    // is 1500; E5's unknown style 99 leaves a number; t="d" values are ISO dates, d: alone and dt:
    // with a time.
    EXPECT_EQ(dump(reader->ReadSheet(0)),
              "titles: 编号 | 名称 | 值 | 日期 | 备注\n"
              "2: e:#N/A | t:_x0041_ 字面 | n:1500 | dt:2024-03-15T08:00:00.000 | t:第一行\\r\\n第二行\n"
              "5: - | b:1 | t:公式 | d:2024-03-15 | n:45366\n");
    // a custom date format by its style, counted from 1904
    EXPECT_EQ(dump(reader->ReadSheet(1)), "titles: A\n2: d:1904-01-03\n");
}

// The sheet XML in the forms XML allows, read once as UTF-8 and once as
// UTF-16 (which goes through the general parser): both give the same.
TEST(WorkbookReader, ReadsSheetXmlInAllItsForms)
{
    // The declaration is rewritten to name UTF-16 so it agrees with the bytes, and FF FE is the
    // little-endian byte order mark in front of them.
    const auto asUtf16 = [](const QByteArray &xml) -> QByteArray {
        QString text = QString::fromUtf8(xml);
        text.replace(u"encoding=\"UTF-8\""_s, u"encoding=\"UTF-16\""_s);
        QStringEncoder utf16(QStringConverter::Utf16LE);
        return QByteArray("\xFF\xFE") + QByteArray(utf16.encode(text));
    };
    struct Case
    {
        const char *name;
        QByteArray xml;
        std::string expected;
    };
    // Every case opens with title T in A1, so each expected dump begins "titles: T".
    const QByteArray head = "<worksheet xmlns=\"" + MainNs
        + "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\">"
          "<is><t>T</t></is></c></row>";
    const QByteArray tail = "</sheetData></worksheet>";
    // Expected results: character references in hex and decimal give 中 and 文; comments and
    // instructions inside and around the root are skipped; attributes may use either quote, spaces
    // round = and a > inside a value; CR LF and a lone CR in text both become LF; cells closed at
    // once or with an empty <v/> are empty, so rows 2 and 3 do not appear.
    const Case cases[] = {
        { "entities and character references",
          head
              + "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>&lt;a&gt; &amp; &quot;b&quot; &apos;&#x4E2D;&#25991;"
                "</t></is></c></row>"
              + tail,
          "titles: T\n2: t:<a> & \"b\" '中文\n" },
        { "declaration, byte order mark, comments, instructions, CDATA",
          "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<!-- made by hand -->" + head
              + "<?pi data?><row r=\"2\"><!-- <c> --><c r=\"A2\" t=\"inlineStr\"><is><t><![CDATA[<x> & y]]></t>"
                "</is></c></row>"
              + tail + "\r\n<!-- end -->\n",
          "titles: T\n2: t:<x> & y\n" },
        { "quotes of both kinds, '>' in a value, spaces around '='",
          head + "<row r = '2' spans=\"1:1\"><c r='A2' t = \"str\" x=\"a>b\"><v>v</v></c></row>" + tail,
          "titles: T\n2: t:v\n" },
        { "line ends of a text",
          head + "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>a\r\nb\rc</t></is></c></row>" + tail,
          "titles: T\n2: t:a\\nb\\nc\n" },
        { "closed at once",
          head
              + "<row r=\"2\"><c r=\"A2\"/><c r=\"B2\" t=\"s\"/><c r=\"C2\"><v/></c></row><row r=\"3\"/>"
                "<row r=\"4\"><c r=\"A4\" t=\"b\"><v>0</v></c></row>"
              + tail,
          "titles: T\n4: b:0\n" },
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        for (const bool utf16 : { false, true }) {
            SCOPED_TRACE(std::string(c.name) + (utf16 ? " (UTF-16)" : " (UTF-8)"));
            // One file name serves every case; the old file is removed first so each case starts
            // from a new archive.
            const QString path = dir.filePath(u"forms.xlsx"_s);
            QFile::remove(path);
            // Each case is a one-sheet workbook whose sheet is named S.
            writeZip(path, handMade({ { "S", utf16 ? asUtf16(c.xml) : c.xml } }));
            EXPECT_EQ(dump(TWorkbookReader::Open(path)->ReadSheet(0)), c.expected);
        }
    }

    // and what is no XML, in either encoding
    const Case bad[] = {
        { "a tag left open at the end", head + "<row r=\"2\"><c r=\"A2\"><v>1</v></c>", "不完整" },
        { "a tag cut short", head + "<row r=\"2\"><c r=\"A2\"", "不完整" },
        { "tags that do not match", head + "<row r=\"2\"><c r=\"A2\"><v>1</c></row>" + tail, "的内容有误 (XML 第" },
        { "an unknown entity", head + "<row r=\"2\"><c r=\"A2\" t=\"str\"><v>&nbsp;</v></c></row>" + tail,
          "的内容有误 (XML 第" },
        { "an unquoted attribute", head + "<row r=2></row>" + tail, "的内容有误 (XML 第" },
        { "a second root element", head + tail + "<worksheet/>", "的内容有误 (XML 第" },
        { "text after the root element", head + tail + "text", "的内容有误 (XML 第" },
        { "an element inside a value", head + "<row r=\"2\"><c r=\"A2\"><v><b>1</b></v></c></row>" + tail,
          "的内容有误 (XML 第" },
        { "a document type", "<!DOCTYPE worksheet>" + head + tail, "的内容有误 (XML 第" },
    };
    // Each bad case must fail with a message naming the sheet 坏表 and holding the expected
    // fragment; XML cut off early gets a different fragment from XML that is wrong.
    for (const Case &c : bad) {
        for (const bool utf16 : { false, true }) {
            SCOPED_TRACE(std::string(c.name) + (utf16 ? " (UTF-16)" : " (UTF-8)"));
            const QString path = dir.filePath(u"bad.xlsx"_s);
            QFile::remove(path);
            writeZip(path, handMade({ { "坏表", utf16 ? asUtf16(c.xml) : c.xml } }));
            const QString problem = problemOf(path);
            EXPECT_TRUE(problem.contains(u"工作表 \"坏表\""_s)) << problem.toStdString();
            EXPECT_TRUE(problem.contains(QString::fromStdString(c.expected))) << problem.toStdString();
        }
    }
}

TEST(WorkbookReader, ReadsExcel97Workbooks)
{
    // written by xlwt (tests/testdata/make-workbooks.py), once counting
    // dates from 1900 and once from 1904
    for (const char *name : { "workbook-1900.xls", "workbook-1904.xls" }) {
        SCOPED_TRACE(name);
        // A prepared file from the test data directory.
        const QString path = QStringLiteral(CHENGHENG_TESTDATA "/") + QString::fromLatin1(name);
        auto reader = TWorkbookReader::Open(path);
        EXPECT_EQ(reader->SheetNames(), QStringList({ u"设备"_s, u"第二页"_s }));
        // Unlike .xlsx, the booleans read as numbers 1 and 0 and the seconds carry no fraction;
        // both date systems must give the same dates.
        EXPECT_EQ(dump(reader->ReadSheet(0)),
                  "titles: 编号 | 名称 | 原值 | 在用 | 购置日期 | 登记时间 | 班次\n"
                  "2: t:A-001 | t:数控车床 | n:125000.5 | n:1 | d:2024-03-15 | dt:2024-03-15T14:30:05.000 | n:0.5\n"
                  "4: t:A-002 | - | n:42 | n:0\n"
                  "5: - | t:' or '1'='1\n");
        EXPECT_EQ(dump(reader->ReadSheet(1)), "titles: 名称\n2: t:铣床\n");
    }
}

// A cell whose formula failed, or an error typed in, is an error: not its
// text (.xlsx) and not an empty cell (.xls); in a .csv file it is a text.
TEST(WorkbookReader, ReadsErrorCellsAsErrors)
{
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(u"errors.xlsx"_s);
    // A3 is a formula whose string result happens to be "#N/A" (t="str"), which stays text; only
    // t="e" makes an error, with a formula or without one.
    writeZip(xlsx,
             handMade({ { "S",
                          sheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>名称</t></is></c>"
                                   "<c r=\"B1\" t=\"inlineStr\"><is><t>原值</t></is></c></row>"
                                   "<row r=\"2\"><c r=\"A2\" t=\"e\"><f>NA()</f><v>#N/A</v></c>"
                                   "<c r=\"B2\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c></row>"
                                   "<row r=\"3\"><c r=\"A3\" t=\"str\"><f>\"#N/A\"</f><v>#N/A</v></c>"
                                   "<c r=\"B3\" t=\"e\"><v>#REF!</v></c></row>") } }));
    EXPECT_EQ(dump(TWorkbookReader::Open(xlsx)->ReadSheet(0)),
              "titles: 名称 | 原值\n2: e:#N/A | e:#DIV/0!\n3: t:#N/A | e:#REF!\n");

    // written by tests/testdata/make-error-workbook.py: the second sheet of
    // workbook-1900.xls with =NA(), =1/0 and #REF! below its rows
    auto xls = TWorkbookReader::Open(QStringLiteral(CHENGHENG_TESTDATA "/workbook-errors.xls"));
    // The three error cells follow 铣床 as rows 3 to 5.
    EXPECT_EQ(dump(xls->ReadSheet(1)), "titles: 名称\n2: t:铣床\n3: e:#N/A\n4: e:#DIV/0!\n5: e:#REF!\n");
    // the other sheet is read as before
    EXPECT_EQ(dump(xls->ReadSheet(0)),
              dump(TWorkbookReader::Open(QStringLiteral(CHENGHENG_TESTDATA "/workbook-1900.xls"))->ReadSheet(0)));

    const QString csv = dir.filePath(u"errors.csv"_s);
    // CSV has no cell types, so fields that look like errors stay texts.
    writeFile(csv, "名称,原值\n#N/A,#DIV/0!\n");
    EXPECT_EQ(dump(TWorkbookReader::Open(csv)->ReadSheet(0)), "titles: 名称 | 原值\n2: t:#N/A | t:#DIV/0!\n");

    // shown, an error is its text
    EXPECT_EQ(Workbook::ErrorCell(u"#N/A"_s).toString(), u"#N/A"_s);
}

TEST(WorkbookReader, ReadsCsvTexts)
{
    // Encodes into GB18030; the isValid check fails the test if Qt offers no such codec.
    const auto gb18030 = [](const QString &text) {
        QStringEncoder encoder("GB18030");
        EXPECT_TRUE(encoder.isValid());
        return QByteArray(encoder.encode(text));
    };
    // 300 ASCII lines come before the first GB18030 bytes, so the encoding cannot be told from the
    // start of the file alone.
    QByteArray asciiFirst = "Code,Name\n";
    for (int i = 0; i < 300; ++i)
        asciiFirst += "C" + QByteArray::number(i) + ",plain\n";
    asciiFirst += gb18030(u"C300,数控车床\n"_s);
    struct Case
    {
        const char *name;
        QByteArray bytes;
        std::string expected;
    };
    // Expected results: the UTF-8 byte order mark is dropped; a last line without a line end still
    // counts; within quotes a doubled quote gives one and line breaks are kept as written; blank
    // lines are skipped but counted, so x lands on row 5; a row of empty fields gives no row;
    // fields past the titles are dropped; titles are trimmed, values keep their spaces.
    const Case cases[] = {
        { "utf-8 with a byte order mark", "\xEF\xBB\xBF编号,名称\r\nA1,车床\r\n",
          "titles: 编号 | 名称\n2: t:A1 | t:车床\n" },
        { "utf-8 without one", "编号,名称\nA1,车床", "titles: 编号 | 名称\n2: t:A1 | t:车床\n" },
        { "gb18030", gb18030(u"编号,名称\r\nA1,车床\r\n"_s), "titles: 编号 | 名称\n2: t:A1 | t:车床\n" },
        { "gb18030 after 300 ascii lines", asciiFirst, "" },
        { "quoted separators, quotes and line breaks",
          "T1,T2,T3,T4\n\"a,b\",\"say \"\"hi\"\"\",\"line1\nline2\",plain\n\"x\r\ny\",z\n",
          "titles: T1 | T2 | T3 | T4\n2: t:a,b | t:say \"hi\" | t:line1\\nline2 | t:plain\n3: t:x\\r\\ny | t:z\n" },
        { "empty fields, blank lines", "A,B,C\na,,c,\n\n,\n\"\",x\n",
          "titles: A | B | C\n2: t:a | - | t:c\n5: - | t:x\n" },
        { "old line ends", "A\rx\ry", "titles: A\n2: t:x\n3: t:y\n" },
        { "spaces kept, titles trimmed", " A , B \n a , b \n", "titles: A | B\n2: t: a  | t: b \n" },
        { "numbers and dates stay texts", "A,B,C\n1.5,2024-03-15,TRUE\n",
          "titles: A | B | C\n2: t:1.5 | t:2024-03-15 | t:TRUE\n" },
        { "text after a closing quote", "A\n\"ab\"c\n", "titles: A\n2: t:abc\n" },
        { "an unclosed quote takes the rest", "A\n\"ab,\ncd", "titles: A\n2: t:ab,\\ncd\n" },
        { "more cells than titles", "A\n1,2,3\n", "titles: A\n2: t:1\n" },
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A CSV file's one sheet is named after the file without its extension, 表格.
        const QString path = dir.filePath(u"表格.csv"_s);
        writeFile(path, c.bytes);
        auto reader = TWorkbookReader::Open(path);
        EXPECT_EQ(reader->SheetNames(), QStringList(u"表格"_s));
        const TSheetData sheet = reader->ReadSheet(0);
        if (c.expected.empty()) { // the long one: its last row only
            ASSERT_EQ(sheet.Rows.size(), 301u);
            EXPECT_EQ(sheet.Rows.back()[1].toString(), u"数控车床"_s);
            EXPECT_EQ(sheet.RowNumbers.back(), 302);
        } else {
            EXPECT_EQ(dump(sheet), c.expected);
        }
    }
}

TEST(WorkbookReader, TellsTheKindByContent)
{
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(u"a.xlsx"_s);
    // A real workbook named .xlsx, copied below under a .csv name.
    writeZip(xlsx, handMade({ { "S", sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>") } }));
    const QString csvNamedXlsx = dir.filePath(u"b.xlsx"_s);
    writeFile(csvNamedXlsx, "Name\nx\n");
    const QString xlsxNamedCsv = dir.filePath(u"c.csv"_s);
    QFile::copy(xlsx, xlsxNamedCsv);
    const QString xlsNamedCsv = dir.filePath(u"d.csv"_s);
    QFile::copy(QStringLiteral(CHENGHENG_TESTDATA "/workbook-1900.xls"), xlsNamedCsv);

    // The .xlsx name does not make it a workbook: the text inside gives one sheet named after the
    // file, b.
    EXPECT_EQ(TWorkbookReader::Open(csvNamedXlsx)->SheetNames(), QStringList(u"b"_s));
    // Content wins over the .csv name for both the zip workbook and the Excel 97 one.
    EXPECT_EQ(TWorkbookReader::Open(xlsxNamedCsv)->SheetNames(), QStringList(u"S"_s));
    EXPECT_EQ(TWorkbookReader::Open(xlsNamedCsv)->SheetNames(), QStringList({ u"设备"_s, u"第二页"_s }));
}

TEST(WorkbookReader, KeepsHostileTextsAsTheyStand)
{
    // Each non-empty line not starting with # in the data file is one text.
    QFile f(QStringLiteral(CHENGHENG_TESTDATA "/hostile-texts.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList texts;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n'))
        if (!line.isEmpty() && !line.startsWith(u'#'))
            texts << line;
    // Added here: a tab, control characters, a bare line break, a Unicode line separator and a
    // text of 100000 characters.
    texts << u"a\tb"_s << u"\x01\x1f控制"_s << u"\r\n"_s << u"x\u2028y"_s << QString(100000, u'长');
    // Guards against the data file being read short.
    ASSERT_GT(texts.size(), 50);

    QTemporaryDir dir;
    const QString xlsx = dir.filePath(u"hostile.xlsx"_s);
    TLxw w(xlsx);
    lxw_worksheet *ws = workbook_add_worksheet(w.wb, "Sheet1");
    worksheet_write_string(ws, 0, 0, "文本", nullptr);
    QByteArray csv = "文本\r\n";
    for (int i = 0; i < texts.size(); ++i) {
        // Texts over 32767 characters are left out of the .xlsx only; their rows stay empty there.
        if (texts[i].size() <= 32767) // the writer keeps to Excel's limit
            worksheet_write_string(ws, lxw_row_t(i + 1), 0, texts[i].toUtf8().constData(), nullptr);
        // Every text goes into the CSV quoted with inner quotes doubled, so commas, quotes and
        // line breaks inside survive.
        csv += '"' + texts[i].toUtf8().replace('"', "\"\"") + "\"\r\n";
    }
    w.close();
    const QString csvPath = dir.filePath(u"hostile.csv"_s);
    writeFile(csvPath, csv);

    for (const QString &path : { xlsx, csvPath }) {
        SCOPED_TRACE(path.toStdString());
        const TSheetData sheet = TWorkbookReader::Open(path)->ReadSheet(0);
        int row = 0;
        for (int i = 0; i < texts.size(); ++i) {
            // A text left out of the .xlsx is skipped without moving to the next sheet row.
            if (path == xlsx && texts[i].size() > 32767)
                continue;
            ASSERT_LT(std::size_t(row), sheet.Rows.size());
            EXPECT_EQ(sheet.Rows[row][0].toString(), texts[i]) << texts[i].left(80).toStdString();
            // Text i is on sheet row i+2, after the title row, so a text split into two rows or
            // two texts merged would show here.
            EXPECT_EQ(sheet.RowNumbers[row], i + 2);
            ++row;
        }
        EXPECT_EQ(std::size_t(row), sheet.Rows.size());
    }
}

TEST(WorkbookReader, KeepsCellsOfAHundredThousandCharacters)
{
    QString longText;
    // Every third character is 设, three bytes in UTF-8, so the text is much longer in bytes than
    // in characters.
    for (int i = 0; i < 100000; ++i)
        longText += QChar(i % 3 == 0 ? u'设' : char16_t(u'a' + i % 26));
    const QByteArray utf8 = longText.toUtf8();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"long.xlsx"_s);
    // The same text is a shared text (index 0) and an inline text, in both the title row and row
    // 2, so both paths are checked at full length for titles and for values.
    writeZip(
        path,
        handMade({ { "S",
                     sheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>" + utf8
                              + "</t></is></c></row><row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c>"
                                "<c r=\"B2\" t=\"inlineStr\"><is><t>"
                              + utf8 + "</t></is></c></row>") } },
                 "<si><t>" + utf8 + "</t></si>"));
    const TSheetData sheet = TWorkbookReader::Open(path)->ReadSheet(0);
    // Row 1 holds the titles, leaving one row.
    ASSERT_EQ(sheet.Rows.size(), 1u);
    ASSERT_EQ(sheet.Rows[0].size(), 2u);
    EXPECT_EQ(sheet.Titles, QStringList({ longText, longText }));
    EXPECT_EQ(sheet.Rows[0][0].toString(), longText);
    EXPECT_EQ(sheet.Rows[0][1].toString(), longText);
}

TEST(WorkbookReader, RefusesHostileFilesWithAClearMessage)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(u"good.xlsx"_s);
    {
        TLxw w(good);
        lxw_worksheet *ws = workbook_add_worksheet(w.wb, "Sheet1");
        // 2000 rows of distinct numbers make the sheet part long enough that damaging bytes inside
        // it, or cutting the file, both fall inside its data.
        for (int r = 0; r < 2000; ++r)
            worksheet_write_string(ws, lxw_row_t(r), 0, QByteArray::number(r * 7919).constData(), nullptr);
        w.close();
    }
    const QByteArray goodBytes = readFile(good);
    const QByteArray goodXls = readFile(QStringLiteral(CHENGHENG_TESTDATA "/workbook-1900.xls"));

    // A zip of one sheet that declares its size as given and, when bomb is
    // set, unpacks to about two gigabytes of blanks.
    const auto bomb = [&](const QString &path, quint64 declared, bool expand) {
        const TParts parts = handMade({ { "S", "<worksheet/>" } });
        zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
        for (const auto &[name, data] : parts) {
            zip_fileinfo info {};
            const bool sheet = name == "xl/worksheets/sheet1.xml";
            // The sheet entry is opened raw, so the test writes deflate bytes itself and sets any
            // uncompressed size on close; zip64 is on for the large sizes.
            zipOpenNewFileInZip2_64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6,
                                    sheet ? 1 : 0, 1);
            if (!sheet) {
                zipWriteInFileInZip(zip, data.constData(), unsigned(data.size()));
                zipCloseFileInZip(zip);
                continue;
            }
            // raw deflate: the start, then one block of a megabyte of blanks
            // flushed so that its bytes repeat, then the end
            z_stream z {};
            // Window bits of -15 give raw deflate without a zlib header, as a zip entry holds.
            deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
            // Each piece is compressed in one call into this buffer, so it must hold the largest
            // compressed piece; a megabyte of blanks packs to far less.
            QByteArray out(4 << 20, '\0');
            const auto pump = [&](const QByteArray &in, int flush) {
                z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
                z.avail_in = uInt(in.size());
                z.next_out = reinterpret_cast<Bytef *>(out.data());
                z.avail_out = uInt(out.size());
                deflate(&z, flush);
                // Only the bytes deflate produced are kept, the buffer size minus what is left
                // unused.
                return out.left(out.size() - qsizetype(z.avail_out));
            };
            const QByteArray head = pump("<worksheet><sheetData>", Z_FULL_FLUSH);
            // The full flush ends the block on a byte boundary and clears the match history, so
            // the same compressed block can be written many times in a row and still decode.
            const QByteArray block = pump(QByteArray(1 << 20, ' '), Z_FULL_FLUSH);
            const QByteArray tail = pump("</sheetData></worksheet>", Z_FINISH);
            deflateEnd(&z);
            zipWriteInFileInZip(zip, head.constData(), unsigned(head.size()));
            // 2048 copies of a megabyte unpack to about two gigabytes; with expand off only head
            // and tail are written.
            for (int i = 0; expand && i < 2048; ++i)
                zipWriteInFileInZip(zip, block.constData(), unsigned(block.size()));
            zipWriteInFileInZip(zip, tail.constData(), unsigned(tail.size()));
            // Closes the raw entry with the chosen uncompressed size and a CRC of 0, so the
            // declared size is whatever the case wants.
            zipCloseFileInZipRaw64(zip, declared, 0);
        }
        zipClose(zip, nullptr);
    };
    const auto sheetOf = [](const QByteArray &rows) { return handMade({ { "坏表", sheetXml(rows) } }); };

    struct Case
    {
        const char *name;
        std::function<void(const QString &)> make;
        QString expected;
    };
    const Case cases[] = {
        { "a picture", [](const QString &p) { writeFile(p, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)); },
          u"不是 Excel 工作簿, 也不是 CSV"_s },
        { "an empty file", [](const QString &p) { writeFile(p, {}); }, u"文件是空的"_s },
        { "text in no known encoding", [](const QString &p) { writeFile(p, "A\n\xFF\xFE\x80\n"); },
          u"不是 Excel 工作簿, 也不是 CSV"_s },
        { "a zip header and garbage", [](const QString &p) { writeFile(p, "PK\x03\x04garbage"); },
          u"已损坏或不完整"_s },
        { "a truncated workbook", [&](const QString &p) { writeFile(p, goodBytes.left(goodBytes.size() * 2 / 3)); },
          u"已损坏或不完整"_s },
        { "a workbook with a damaged sheet",
          [&](const QString &p) {
              QByteArray bytes = goodBytes;
              // The 200 changed bytes start 80 bytes after the first place the sheet's name
              // appears in the archive; the expected message names Sheet1, so they must fall in
              // that sheet's data.
              const qsizetype at = bytes.indexOf("xl/worksheets/sheet1.xml") + 80;
              for (qsizetype i = at; i < at + 200; ++i)
                  bytes[i] = char(bytes[i] ^ 0x5A);
              writeFile(p, bytes);
          },
          u"工作表 \"Sheet1\""_s },
        { "a zip without a workbook",
          [](const QString &p) {
              // A valid zip whose only part is not a workbook.
              writeZip(p, { { "word/document.xml", "<document/>" } });
          },
          u"不是 Excel 工作簿"_s },
        { "a part twice",
          [&](const QString &p) {
              TParts parts = sheetOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
              // The same name again, after handMade's own sheet1 part.
              parts.emplace_back("xl/worksheets/sheet1.xml", sheetXml("<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>"));
              writeZip(p, parts);
          },
          u"工作簿中有两个名为 xl/worksheets/sheet1.xml 的部件"_s },
        { "a part twice, in other case",
          [&](const QString &p) {
              TParts parts = sheetOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
              // XL/Workbook.xml differs from xl/workbook.xml only in case and still counts as a
              // second part of that name.
              parts.emplace_back("XL/Workbook.xml", "<workbook/>");
              writeZip(p, parts);
          },
          u"工作簿中有两个名为 XL/Workbook.xml 的部件"_s },
        { "a workbook without sheets", [](const QString &p) { writeZip(p, handMade({})); }, u"没有工作表"_s },
        { "a part declaring four gigabytes", [&](const QString &p) { bomb(p, quint64(4) << 30, false); },
          u"工作表 \"S\" 解压后超过"_s },
        // unpacked no further than it declares
        { "a part declaring a kilobyte and unpacking to two gigabytes", [&](const QString &p) { bomb(p, 1000, true); },
          u"工作表 \"S\" 不完整"_s },
        { "malformed sheet XML",
          [&](const QString &p) { writeZip(p, sheetOf("<row r=\"1\"><c r=\"A1\"><v>1</v></row>")); },
          u"工作表 \"坏表\" 的内容有误 (XML 第 1 行第"_s },
        { "nested entities",
          [&](const QString &p) {
              // Ten entities each ten references to the one before: &k; would expand to 20 × 10^10
              // characters, and the case expects a content error rather than the text.
              QByteArray dtd = "<!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaa\">";
              for (char e = 'b'; e <= 'k'; ++e) {
                  const QByteArray previous = QByteArray("&") + QByteArray(1, char(e - 1)) + QByteArray(";");
                  dtd += "<!ENTITY " + QByteArray(1, e) + " \"" + previous.repeated(10) + "\">";
              }
              dtd += "]>";
              writeZip(p,
                       handMade({ { "坏表",
                                    dtd
                                        + "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>&k;</t>"
                                          "</is></c></row></sheetData></worksheet>" } }));
          },
          u"工作表 \"坏表\" 的内容有误"_s },
        { "a shared text that is not there",
          [&](const QString &p) { writeZip(p, sheetOf("<row r=\"1\"><c r=\"B1\" t=\"s\"><v>7</v></c></row>")); },
          u"单元格 B1 引用的共享文本 7 不存在"_s },
        { "a cell past the last column",
          [&](const QString &p) { writeZip(p, sheetOf("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>")); },
          u"单元格位置 XFE1 无效"_s },
        { "a row past the last row",
          [&](const QString &p) { writeZip(p, sheetOf("<row r=\"1048577\"><c><v>1</v></c></row>")); },
          u"行号 1048577 无效"_s },
        { "an OLE header and garbage",
          [](const QString &p) { writeFile(p, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") + QByteArray(600, 'x')); },
          u"已损坏或不完整"_s },
        { "a truncated Excel 97 workbook", [&](const QString &p) { writeFile(p, goodXls.left(goodXls.size() / 2)); },
          u"无法读取文件"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case file ends in .xlsx whatever its content, so the reader cannot go by the
        // extension.
        const QString path = dir.filePath(QString::fromUtf8(c.name) + u".xlsx"_s);
        c.make(path);
        const QString problem = problemOf(path);
        // Every message starts with the path in native separators, then CR LF and the reason.
        EXPECT_TRUE(problem.startsWith(u"无法读取文件 "_s + QDir::toNativeSeparators(path) + u":\r\n"_s))
            << problem.toStdString();
        EXPECT_TRUE(problem.contains(c.expected)) << problem.toStdString();
    }
}

TEST(WorkbookReader, ReportsProgressAndCanBeCancelled)
{
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(u"rows.xlsx"_s);
    TLxw w(xlsx);
    lxw_worksheet *ws = workbook_add_worksheet(w.wb, "Sheet1");
    QByteArray csv;
    // Row 0 is the title, leaving 2499 rows of data in each file.
    for (int r = 0; r < 2500; ++r) {
        worksheet_write_number(ws, lxw_row_t(r), 0, r, nullptr);
        csv += QByteArray::number(r) + '\n';
    }
    w.close();
    const QString csvPath = dir.filePath(u"rows.csv"_s);
    writeFile(csvPath, csv);

    for (const QString &path : { xlsx, csvPath, QStringLiteral(CHENGHENG_TESTDATA "/workbook-1900.xls") }) {
        SCOPED_TRACE(path.toStdString());
        std::vector<std::pair<int, int>> calls;
        // The callback gets (done, total) and returns true to go on.
        const TSheetData sheet = TWorkbookReader::Open(path)->ReadSheet(0, [&](int done, int total) {
            calls.emplace_back(done, total);
            return true;
        });
        // At least two calls are expected, the first with nothing done, and done must not go down
        // between calls.
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls.front().first, 0);
        for (std::size_t i = 1; i < calls.size(); ++i)
            EXPECT_GE(calls[i].first, calls[i - 1].first);
        if (path != csvPath) { // the sheet's size is known before its rows
            EXPECT_EQ(calls.back().first, calls.back().second);
        }

        // The second read answers false on the call matching the first read's last one, so the
        // read is cancelled even when that is its final progress report.
        std::size_t asked = 0;
        QString problem;
        try {
            TWorkbookReader::Open(path)->ReadSheet(0, [&](int, int) { return ++asked < calls.size(); });
        } catch (const EZqError &e) {
            problem = e.Message();
        }
        EXPECT_EQ(problem, u"已取消"_s);
    }
}

TEST(WorkbookReader, TellsDatesByTheirFormats)
{
    using ZqCellFormat::Kind;
    // Quoted literals, escaped letters (\d), padding (_d), colours and locale prefixes are not
    // date letters; only the first section decides, so 0.00;yyyy is a number; any time letter
    // makes a date-time, upper case too.
    const std::pair<const char16_t *, Kind> codes[] = {
        { u"General", Kind::Number },
        { u"0.00", Kind::Number },
        { u"#,##0.00;[Red]-#,##0.00", Kind::Number },
        { u"0\" days\"", Kind::Number },
        { u"[Red]0.00", Kind::Number },
        { u"\\d0", Kind::Number },
        { u"0.00_d", Kind::Number },
        { u"@", Kind::Number },
        { u"yyyy-mm-dd", Kind::Date },
        { u"d-mmm-yy", Kind::Date },
        { u"[$-804]yyyy\"年\"m\"月\"d\"日\"", Kind::Date },
        { u"yyyy/m/d;@", Kind::Date },
        { u"YYYY-MM-DD HH:MM:SS", Kind::DateTime },
        { u"h:mm AM/PM", Kind::DateTime },
        { u"[h]:mm:ss", Kind::DateTime },
        { u"0.00;yyyy", Kind::Number },
    };
    for (const auto &[code, kind] : codes)
        EXPECT_EQ(ZqCellFormat::OfCode(QStringView(code)), kind) << QString::fromUtf16(code).toStdString();

    // Of the ids checked, 14, 17, 31 and 58 are dates and 18, 22, 32 and 45 date-times; 164 is a
    // custom id with no code here, so it is a number.
    const std::pair<int, Kind> ids[]
        = { { 0, Kind::Number },    { 2, Kind::Number },    { 13, Kind::Number },   { 14, Kind::Date },
            { 17, Kind::Date },     { 18, Kind::DateTime }, { 22, Kind::DateTime }, { 31, Kind::Date },
            { 32, Kind::DateTime }, { 45, Kind::DateTime }, { 49, Kind::Number },   { 58, Kind::Date },
            { 164, Kind::Number } };
    for (const auto &[id, kind] : ids)
        EXPECT_EQ(ZqCellFormat::OfBuiltIn(id), kind) << id;

    struct Serial
    {
        double serial;
        Kind kind;
        bool date1904;
        const char16_t *expected;
    };
    // Serial 60, the invented 1900-02-29, stays a number; 45366.75 as a date drops the time;
    // 45366.9999999999 rounds up to the next midnight; 0.5 alone, or anything below 1, stays a
    // number; 2958465 is the last day, 9999-12-31; in the 1904 system 43904 is 2024-03-15, 1462
    // less than 45366.
    const Serial serials[] = {
        { 1, Kind::Date, false, u"d:1900-01-01" },
        { 59, Kind::Date, false, u"d:1900-02-28" },
        { 60, Kind::Date, false, u"n:60" },
        { 61, Kind::Date, false, u"d:1900-03-01" },
        { 45366.75, Kind::Date, false, u"d:2024-03-15" },
        { 45366.75, Kind::DateTime, false, u"dt:2024-03-15T18:00:00.000" },
        { 45366.9999999999, Kind::DateTime, false, u"dt:2024-03-16T00:00:00.000" },
        { 0.5, Kind::DateTime, false, u"n:0.5" },
        { -1, Kind::Date, false, u"n:-1" },
        { 2958465, Kind::Date, false, u"d:9999-12-31" },
        { 2958466, Kind::Date, false, u"n:2958466" },
        { 45366, Kind::Number, false, u"n:45366" },
        { 0, Kind::Date, true, u"n:0" },
        { 1, Kind::Date, true, u"d:1904-01-02" },
        { 43904, Kind::Date, true, u"d:2024-03-15" },
    };
    for (const Serial &s : serials)
        EXPECT_EQ(describe(ZqCellFormat::FromSerial(s.serial, s.kind, s.date1904)), QString::fromUtf16(s.expected))
            << s.serial;
}

TEST(WorkbookReader, MemoryFollowsTheCellsPresentNotTheirAddresses)
{
    // a title in the last column and values far apart: only the columns that
    // hold something are kept
    QByteArray farRows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>编号</t></is></c><c r=\"C1\" "
                         "t=\"inlineStr\"><is><t>名称</t></is></c><c r=\"XFD1\" t=\"inlineStr\"><is><t>末列</t></is>"
                         "</c></row>";
    // The CSV twin: 编号, an empty field, 名称, then 16381 more commas put 末列 in column 16384, where
    // XFD is.
    QByteArray farCsv = "编号,," + QByteArray("名称") + QByteArray(16381, ',') + "末列\n";
    for (int r = 2; r <= 400; ++r) {
        const QByteArray n = QByteArray::number(r);
        farRows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"XFD" + n + "\"><v>" + n
            + "</v></c></row>";
        // The number, 16383 commas and the number again put the second value in column 16384.
        farCsv += n + QByteArray(16383, ',') + n + "\n";
    }
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(u"far.xlsx"_s);
    const QString csv = dir.filePath(u"far.csv"_s);
    writeZip(xlsx, handMade({ { "S", sheetXml(farRows) } }));
    writeFile(csv, farCsv);
    for (const QString &path : { xlsx, csv }) {
        SCOPED_TRACE(path.toStdString());
        const bool isCsv = path == csv;
        const TSheetData sheet = TWorkbookReader::Open(path)->ReadSheet(0);
        // Title columns that hold nothing are dropped and the rest close up, so the XFD column
        // lands at index 2 with C, empty in this row, between.
        EXPECT_EQ(sheet.Titles, QStringList({ u"编号"_s, u"名称"_s, u"末列"_s }));
        ASSERT_EQ(sheet.Rows.size(), 399u);
        const std::vector<QVariant> &last = sheet.Rows.back();
        ASSERT_EQ(last.size(), 3u);
        EXPECT_EQ(last[0].toString(), u"400"_s);
        EXPECT_FALSE(last[1].isValid());
        EXPECT_EQ(last[2].toString(), u"400"_s);
        // CSV fields stay texts while the .xlsx values are numbers.
        EXPECT_EQ(last[2].typeId(), isCsv ? QMetaType::QString : QMetaType::Double);
    }

    // past a fixed ceiling, cells present or slots laid out, a sheet is refused
    struct Case
    {
        const char *name;
        QByteArray csv;
    };
    // many holds 50 values below its titles, past the ceiling of 40.
    QByteArray many = "A,B,C,D,E\n", diagonal = "A,B,C,D,E,F,G,H,I,J\n";
    for (int r = 0; r < 10; ++r) {
        many += "1,2,3,4,5\n";
        diagonal += QByteArray(r, ',') + "x\n"; // 10 cells present, 55 slots once laid out
    }
    const Case cases[] = { { "more cells than the ceiling", many }, { "cells far apart", diagonal } };
    // The ceiling is global; setting 0 at the end puts the default back, which the last check
    // shows by reading the same file.
    TSheetBuilder::SetCellCeilingForTest(40);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(u"big.csv"_s);
        writeFile(path, c.csv);
        const QString problem = problemOf(path);
        EXPECT_TRUE(problem.startsWith(u"无法读取文件 "_s + QDir::toNativeSeparators(path) + u":\r\n工作表"_s))
            << problem.toStdString();
        EXPECT_TRUE(problem.contains(u"超过 40 个单元格, 过大"_s)) << problem.toStdString();
    }
    TSheetBuilder::SetCellCeilingForTest(0);
    EXPECT_EQ(problemOf(dir.filePath(u"big.csv"_s)), QString());
}

TEST(WorkbookReader, KeepsSharedTextsAndLongTextsWithinFixedCeilings)
{
    // ceilings made small: every one is passed by a few bytes of file
    TXlsxReader::TLimits limits = TXlsxReader::Limits;
    limits.SharedStringsPart = 4096;
    limits.SharedCount = 10;
    limits.SharedChars = 100;
    limits.TextChars = 200;
    limits.TokenBytes = 1024;
    TXlsxReader::SetLimitsForTest(limits);
    // Puts the default limits back when the test ends, even when an ASSERT returns early, so later
    // tests are not affected.
    struct TReset
    {
        ~TReset() { TXlsxReader::SetLimitsForTest(std::nullopt); }
    } reset;

    const QByteArray titles = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
    const auto si
        = [](const QByteArray &text, int times) { return QByteArray("<si><t>" + text + "</t></si>").repeated(times); };
    const auto inlineCell = [](const QByteArray &text) -> QByteArray {
        return "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>" + text + "</t></is></c></row>";
    };
    struct Case
    {
        const char *name;
        QByteArray shared;
        QByteArray rows;
        QString expected; // "" when it reads
    };
    // At every ceiling: 10 shared texts of 100 characters in all and a 200-character inline text,
    // each exactly at its limit, read. Then 11 texts pass 10; 4 × 30 = 120 passes 100 at the
    // fourth text; one text of 201, or of 150 + 150 runs, hits the 200 per-text limit first;
    // 300000 bytes in one text pass the 1024-byte token limit; 5000 blanks push the part past 4096
    // bytes.
    const Case cases[] = {
        { "at every ceiling", "<si><t>" + QByteArray(10, 'a') + "</t></si>" + si(QByteArray(10, 'b'), 9),
          titles + inlineCell(QByteArray(200, 'c')), QString() },
        { "a count that lies", si("x", 3), titles, QString() },
        { "too many shared texts", si("x", 11), titles, u"共享文本表中的文本超过 10 条"_s },
        { "shared texts too long together", si(QByteArray(30, 'x'), 4), titles,
          u"共享文本表的文本合计超过 100 个字符 (到第 4 条)"_s },
        { "one shared text too long", si(QByteArray(201, 'x'), 1), titles,
          u"共享文本表第 1 条 的文本超过 200 个字符"_s },
        { "one shared text too long in runs",
          "<si><r><t>" + QByteArray(150, 'x') + "</t></r><r><t>" + QByteArray(150, 'y') + "</t></r></si>", titles,
          u"共享文本表第 1 条 的文本超过 200 个字符"_s },
        { "one cell's text too long", si("T", 1), titles + inlineCell(QByteArray(201, 'x')),
          u"工作表 \"S\" 的单元格 A2 的文本超过 200 个字符"_s },
        { "one piece of XML past a chunk", si("T", 1), titles + inlineCell(QByteArray(300000, 'x')),
          u"一段文本或标记超过 1024 字节"_s },
        { "a shared texts part too large", si("T", 1) + QByteArray(5000, ' '), titles,
          u"共享文本表 解压后超过 4096 字节"_s },
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // every shared texts part claims far more texts than it holds
        const QString path = dir.filePath(u"shared.xlsx"_s);
        QFile::remove(path);
        TParts parts = handMade({ { "S", sheetXml(c.rows) } }, c.shared);
        for (auto &[name, data] : parts)
            if (name == "xl/sharedStrings.xml")
                data.replace("<sst ", "<sst uniqueCount=\"999999999999\" ");
        writeZip(path, parts);
        const QString problem = problemOf(path);
        // An empty expectation means the file must read with no error.
        if (c.expected.isEmpty()) {
            EXPECT_EQ(problem, QString());
            continue;
        }
        EXPECT_TRUE(problem.startsWith(u"无法读取文件 "_s + QDir::toNativeSeparators(path) + u":\r\n"_s))
            << problem.toStdString();
        EXPECT_TRUE(problem.contains(c.expected)) << problem.toStdString();
    }
}

TEST(WorkbookReader, SaysInChineseWhatIsWrongAndWhere)
{
    // No declaration is rewritten here; the byte order mark alone tells the encoding.
    const auto asUtf16 = [](const QByteArray &xml) -> QByteArray {
        QStringEncoder utf16(QStringConverter::Utf16LE);
        return QByteArray("\xFF\xFE") + QByteArray(utf16.encode(QString::fromUtf8(xml)));
    };
    // head leaves its row open, so each case closes it through tail.
    const QByteArray head = "<worksheet xmlns=\"" + MainNs + "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c>";
    const QByteArray tail = "</row></sheetData></worksheet>";
    struct Case
    {
        const char *name;
        std::function<void(const QString &)> make;
        QString expected;
    };
    const Case cases[] = {
        { "a byte no UTF-8 in a sheet",
          [&](const QString &p) {
              writeZip(p,
                       handMade({ { "S", head + "<c r=\"B1\" t=\"inlineStr\"><is><t>a\xFFz</t></is></c>" + tail } }));
          },
          u"工作表 \"S\" 的内容有误 (XML 第 1 行第 156 列: 含有编码不正确的字符 (不是 UTF-8)"_s },
        { "a byte no UTF-8 in the workbook's list",
          [&](const QString &p) {
              TParts parts = handMade({ { "S", head + tail } });
              for (auto &[name, data] : parts)
                  if (name == "xl/workbook.xml")
                      data.replace("<sheets>", "<sheets>\n<!-- \xFF -->");
              writeZip(p, parts);
          },
          u"工作簿目录 的内容有误 (XML 第 1 行第 38 列: 含有编码不正确的字符)"_s },
        { "tags that do not match",
          [&](const QString &p) {
              // A </c> arriving while <row> is the open element.
              writeZip(p, handMade({ { "S", head + "</c>" + tail } }));
          },
          u"工作表 \"S\" 的内容有误 (XML 第 1 行第 126 列: 开始标签 <row> 与结束标签 </c> 不匹配)"_s },
        { "tags that do not match, in UTF-16",
          [&](const QString &p) {
              // Only the phrase without tag names or position is expected for the UTF-16 parser.
              writeZip(p, handMade({ { "S", asUtf16(head + "</c>" + tail) } }));
          },
          u"开始标签与结束标签不匹配"_s },
        { "a document type, in UTF-16",
          [&](const QString &p) {
              writeZip(p, handMade({ { "S", asUtf16("<!DOCTYPE worksheet>" + head + tail) } }));
          },
          u"不允许文档类型声明 (DTD)"_s },
        { "a text file with a stray byte", [](const QString &p) { writeFile(p, "编号,名称\n1,车\xFF\n"); },
          u"不是 Excel 工作簿, 也不是 CSV 文本文件: 第 2 行第 6 字节 (文件第 20 字节) 起的内容既不是 UTF-8 也不是 GB18030"_s },
        { "a text file with a null", [](const QString &p) { writeFile(p, QByteArray("A\nbc\0d\n", 7)); },
          u"第 2 行第 3 字节 (文件第 5 字节) 是空字符"_s },
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The files have no extension, so their kind comes from content alone.
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        c.make(path);
        const QString problem = problemOf(path);
        EXPECT_TRUE(problem.contains(c.expected)) << problem.toStdString();
        // no reason in another language
        const QString reason = problem.mid(problem.indexOf(u"\r\n"_s));
        // Flags two Latin words of three or more letters separated by a space; tag names, cell
        // positions and single Latin terms do not match it.
        EXPECT_FALSE(reason.contains(QRegularExpression(u"[A-Za-z]{3,} [a-z]{3,}"_s))) << problem.toStdString();
    }
}
