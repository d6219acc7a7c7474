/*
 * Tests the export writers and the grid dialogs for sorting, choosing columns, filtering, batch
 * updates and exporting. All of them run against in-memory TZqClientDataSet tables. TSample builds
 * a nine-field set whose five rows hold texts that each format finds hard to carry. Columns and
 * Expected turn a field list into the table an export should contain, with cell texts taken from
 * Export::CellText. ReadBack parses a written file back into rows: tab- or comma-separated text
 * under strict CR LF rules, an HTML page read as XML, or the first sheet of an xlsx workbook
 * opened with minizip. ExpectSameTable then compares the tables cell by cell. The dialog tests
 * drive widgets directly and use ScriptedPrompter to answer message boxes and record their texts.
 */
#include "data/ClientDataSet.h"
#include "data/Errors.h"
#include "data/ExportWriters.h"
#include "forms/HelpViewer.h"
#include "grids/BatchUpdateFrm.h"
#include "grids/DataExporterFrm.h"
#include "grids/FileOpener.h"
#include "grids/FltrDlgFrm.h"
#include "grids/Gridcx.h"
#include "grids/SortFrm.h"
#include "grids/xVisibleFrm.h"
#include "support/ScriptedPrompter.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <iterator>
#include <minizip/unzip.h>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Every awkward text an export has to carry through: separators, quotes, line breaks, markup, a
// formula, edge spaces, Chinese, empty texts and nulls. Field 6 is hidden, 7 a memo, 8 calculated.
class TSample
{
public:
    explicit TSample(bool withRows = true)
    {
        m_set.AddField(TFieldType::WideString, u"Code"_s, true, u"编号"_s);
        m_set.AddField(TFieldType::WideString, u"Name"_s, true, u"名称"_s);
        m_set.AddField(TFieldType::Integer, u"Qty"_s, true, u"数量"_s);
        m_set.AddField(TFieldType::Float, u"Price"_s, true, u"单价"_s);
        m_set.AddField(TFieldType::DateTime, u"BuyDate"_s, true, u"购置日期"_s);
        m_set.AddField(TFieldType::Boolean, u"InUse"_s, true, u"在用"_s);
        m_set.AddField(TFieldType::WideString, u"Secret"_s, false, u"内部编号"_s);
        m_set.AddField(TFieldType::Memo, u"Remark"_s, true, u"备注"_s);
        // The calculated Tag field is built from the row index, so row 0 shows "T0". It has a
        // value even on rows whose stored fields are all null.
        m_set.DataSet()->AddCalcField(
            TFieldType::WideString, u"Tag"_s, [](std::size_t row) { return QVariant(u"T%1"_s.arg(qulonglong(row))); },
            true, u"标记"_s);
        // The table is created only after every field, the calculated one included, has been
        // added.
        m_set.CreateDataSet();
        if (!withRows)
            return;
        addRow({ u"A,1"_s, u"say \"hi\""_s, 1, 2.5, QDateTime(QDate(2023, 1, 2), QTime(0, 0)), true, u"s-1"_s,
                 u"line1\r\nline2"_s });
        addRow({ u"JX-01"_s, u"tab\there"_s, 2, 0.125, QDateTime(QDate(2023, 5, 6), QTime(8, 30)), false, u""_s,
                 u"<b>&amp;</b>"_s });
        // Apart from Code, Name and Remark, the values here are null. addRow leaves those fields
        // unset, so they read back as empty texts.
        addRow(
            { u"jx-02"_s, u"=SUM(A1)"_s, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), u"  padded  "_s });
        addRow({ u"中文编号"_s, u""_s, -3, 1234.5, QVariant(), true, u"隐藏"_s, u"设备\"甲\",乙"_s });
        // Eight nulls: a row with no stored value at all.
        addRow(QVariantList(8));
        // Leaves the cursor on the first record.
        ds().First();
    }
    TDataSet &ds() const { return *m_set.DataSet(); }

private:
    void addRow(const QVariantList &values)
    {
        ds().Append();
        // Null values are skipped, so their fields stay null instead of receiving a null variant.
        // Only the first values.size() fields are set, which leaves the calculated field alone.
        for (int i = 0; i < int(values.size()); ++i)
            if (!values[i].isNull())
                ds().Field(i)->SetValue(values[i]);
        ds().Post();
    }
    TZqClientDataSet m_set;
};

QList<Export::TColumn> Columns(const TDataSet &ds, const QList<int> &fields)
{
    QList<Export::TColumn> out;
    for (int f : fields)
        out.append({ ds.Field(f)->DisplayLabel(), f });
    return out;
}

QList<QStringList> Expected(const TDataSet &ds, const QList<Export::TColumn> &columns, bool rows = true)
{
    QList<QStringList> out;
    QStringList header;
    for (const Export::TColumn &c : columns)
        header << c.Caption;
    out.append(header);
    // The first entry is always the header. With `rows` false only the header is returned, which
    // is what a header-only export must read back as.
    for (int r = 0; rows && r < ds.RecordCount(); ++r) {
        QStringList line;
        for (const Export::TColumn &c : columns)
            line << Export::CellText(ds, r, c.FieldIndex);
        out.append(line);
    }
    return out;
}

void ExpectSameTable(const QList<QStringList> &got, const QList<QStringList> &expected)
{
    // Sizes are asserted before indexing, so a missing row or cell stops the comparison instead of
    // reading out of range. The texts go through toStdString so that gtest prints them readably.
    ASSERT_EQ(got.size(), expected.size());
    for (qsizetype r = 0; r < got.size(); ++r) {
        ASSERT_EQ(got[r].size(), expected[r].size()) << "row " << r;
        for (qsizetype c = 0; c < got[r].size(); ++c)
            EXPECT_EQ(got[r][c].toStdString(), expected[r][c].toStdString()) << "row " << r << ", column " << c;
    }
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    // Returns an empty array when the file cannot be opened, so a missing file compares unequal to
    // any expected contents.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// RFC 4180 with any separator; every row must end in CR LF, no bare CR or LF outside quotes.
QList<QStringList> ParseDelimited(const QString &text, QChar sep)
{
    // Rows start with one open row that receives fields, and each CR LF opens another. A correctly
    // ended text therefore leaves an empty last row, which is removed at the end. For example,
    // "a,b\r\n" yields [[a,b],[]] and then [[a,b]].
    QList<QStringList> rows { QStringList() };
    QString field;
    bool inQuotes = false, wasQuoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside quotes, a doubled quote adds one quote and skips the second. So "say ""hi"""
        // reads as say "hi".
        if (c == u'"' && inQuotes && text.mid(i, 2) == u"\"\"") {
            field += text[++i];
        } else if (c == u'"') {
            // A quote may only open a field that is still empty and not yet quoted, or close the
            // quoted part.
            EXPECT_TRUE(inQuotes || (field.isEmpty() && !wasQuoted)) << "stray quote at " << i;
            inQuotes = !inQuotes;
            wasQuoted = true;
        } else if (!inQuotes && (c == sep || text.mid(i, 2) == u"\r\n")) {
            rows.last() << std::exchange(field, QString());
            wasQuoted = false;
            if (c != sep) {
                ++i; // past the LF
                rows.append(QStringList());
            }
        } else {
            // Outside quotes, a lone CR or LF fails, and so does any text following a closing
            // quote.
            EXPECT_TRUE(inQuotes || (c != u'\r' && c != u'\n' && !wasQuoted))
                << "bare line break or stray text at " << i;
            field += c;
        }
    }
    EXPECT_TRUE(!inQuotes && rows.last().isEmpty() && field.isEmpty()) << "last row not ended by CR LF";
    rows.removeLast();
    return rows;
}

// The rows of the page's table; <br/> stands for CR LF, the closing non-breaking space is dropped.
QList<QStringList> ReadHtmlTable(const QByteArray &data)
{
    // The first entry gathers cells found outside any tr. It must stay empty and is dropped by
    // mid(1).
    QList<QStringList> rows { QStringList() };
    QXmlStreamReader xml(data);
    bool inCell = false;
    QString cell;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement && xml.name() == u"tr") {
            rows.append(QStringList());
        } else if (token == QXmlStreamReader::StartElement && xml.name() == u"td") {
            // Every cell of the table must carry the nowrap attribute.
            EXPECT_TRUE(xml.attributes().hasAttribute(u"nowrap"_s));
            inCell = true;
            cell.clear();
        } else if (token == QXmlStreamReader::StartElement && xml.name() == u"br" && inCell) {
            cell += u"\r\n"_s;
        } else if (token == QXmlStreamReader::Characters && inCell) {
            // The reader has already resolved entities, so `&amp;lt;` in the file compares as the
            // text `&lt;`.
            cell += xml.text();
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"td") {
            inCell = false;
            EXPECT_TRUE(cell.endsWith(QChar(u'\u00A0'))) << "cell without its closing non-breaking space";
            // The closing space is removed only after it was checked to be there, so the compared
            // text is the cell's own.
            cell.chop(1);
            rows.last() << cell;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(rows.front().isEmpty()) << "cells outside a row";
    return rows.mid(1);
}

bool HasEntry(const QString &zipPath, const char *entry)
{
    unzFile zip = unzOpen64(QFile::encodeName(zipPath).constData());
    // The zip is closed whether or not the entry was found.
    const bool found = zip && unzLocateFile(zip, entry, 0) == UNZ_OK;
    if (zip)
        unzClose(zip);
    return found;
}

QByteArray UnzipEntry(const QString &zipPath, const char *entry)
{
    QByteArray out;
    unzFile zip = unzOpen64(QFile::encodeName(zipPath).constData());
    // A missing or unreadable entry is recorded as a test failure. The function still returns
    // whatever bytes it read, possibly none.
    EXPECT_TRUE(zip && unzLocateFile(zip, entry, 0) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) << entry;
    char buffer[8192];
    // Reads in 8 KiB pieces until unzReadCurrentFile returns 0 at the end of the entry, or a
    // negative value on an error.
    for (int n; zip && (n = unzReadCurrentFile(zip, buffer, unsigned(sizeof buffer))) > 0;)
        out.append(buffer, n);
    if (zip)
        unzClose(zip);
    return out;
}

// Workbooks write control characters such as CR as _xHHHH_.
QString DecodeXlsxEscapes(const QString &s)
{
    static const QRegularExpression escape(u"_x([0-9A-Fa-f]{4})_"_s);
    QString out;
    qsizetype last = 0;
    // Text between matches is copied unchanged, and each _xHHHH_ becomes the single UTF-16 unit
    // with that hex value. For example, "a_x000D_b" becomes "a", CR, "b".
    for (auto it = escape.globalMatch(s); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += s.mid(last, m.capturedStart() - last);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    return out + s.mid(last);
}

// The first sheet as rowCount x columnCount texts; every cell must be text, never formula or number.
QList<QStringList> ReadSheet(const QString &path, int rowCount, int columnCount)
{
    // a workbook written with inline texts has no table of shared strings
    QStringList shared;
    // Each si element starts a shared string, and every t inside it is appended to that string. A
    // string split into several runs is therefore rebuilt whole.
    if (HasEntry(path, "xl/sharedStrings.xml")) {
        QXmlStreamReader strings(UnzipEntry(path, "xl/sharedStrings.xml"));
        while (!strings.atEnd()) {
            strings.readNext();
            if (strings.isStartElement() && strings.name() == u"si")
                shared << QString();
            else if (strings.isStartElement() && strings.name() == u"t" && !shared.isEmpty())
                shared.last() += strings.readElementText();
        }
        EXPECT_FALSE(strings.hasError()) << strings.errorString().toStdString();
    }

    // The grid is sized up front. Cells the sheet leaves out stay empty, which is how null values
    // are expected to read back.
    QList<QStringList> rows(rowCount, QStringList(columnCount, QString()));
    QXmlStreamReader xml(UnzipEntry(path, "xl/worksheets/sheet1.xml"));
    static const QRegularExpression cellRef(u"^([A-Z]+)([0-9]+)$"_s);
    int row = -1, col = -1;
    QString type;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"c") {
            const QRegularExpressionMatch m = cellRef.match(xml.attributes().value(u"r"_s).toString());
            EXPECT_TRUE(m.hasMatch());
            col = -1;
            // Converts column letters to a 0-based index. For "A": (-1+1)*26+0 = 0. For "AB": A
            // gives 0, then (0+1)*26+1 = 27.
            for (QChar ch : m.captured(1))
                col = (col + 1) * 26 + (ch.unicode() - u'A');
            // Row numbers in a cell reference start at 1.
            row = m.captured(2).toInt() - 1;
            type = xml.attributes().value(u"t"_s).toString();
            // Each cell must be stored as a shared or inline string, never as a number or boolean,
            // so cell texts survive unchanged.
            EXPECT_TRUE(type == u"s" || type == u"inlineStr") << "cell of type '" << type.toStdString() << "'";
            EXPECT_TRUE(row >= 0 && row < rowCount && col >= 0 && col < columnCount) << row << ", " << col;
        } else if (xml.name() == u"f") {
            ADD_FAILURE() << "a formula in row " << row << ", column " << col;
        } else if (row >= 0 && row < rowCount && col >= 0 && col < columnCount) {
            if (xml.name() == u"v" && type == u"s")
                rows[row][col] = DecodeXlsxEscapes(shared.value(xml.readElementText().toInt()));
            else if (xml.name() == u"t" && type == u"inlineStr")
                rows[row][col] = DecodeXlsxEscapes(xml.readElementText());
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return rows;
}

// The four formats and their file extensions, in the order the writer tests loop over them.
const std::pair<Export::TFormat, const char *> Formats[] = {
    { Export::TFormat::Text, "txt" },
    { Export::TFormat::Csv, "csv" },
    { Export::TFormat::Html, "html" },
    { Export::TFormat::Excel, "xlsx" },
};

QList<QStringList> ReadBack(Export::TFormat format, const QString &path, int rowCount, int columnCount)
{
    const QByteArray data = ReadAll(path);
    const QByteArray bom("\xEF\xBB\xBF");
    // A text file must not start with a UTF-8 byte order mark, while a CSV must start with one,
    // and it is cut off before parsing. Only the workbook reader needs the table's size, because
    // it sizes its grid in advance.
    switch (format) {
    case Export::TFormat::Text:
        EXPECT_FALSE(data.startsWith(bom));
        return ParseDelimited(QString::fromUtf8(data), u'\t');
    case Export::TFormat::Csv:
        EXPECT_TRUE(data.startsWith(bom)) << "CSV without its byte order mark";
        return ParseDelimited(QString::fromUtf8(data.mid(bom.size())), u',');
    case Export::TFormat::Html:
        return ReadHtmlTable(data);
    case Export::TFormat::Excel:
        return ReadSheet(path, rowCount, columnCount);
    }
    // Returned for any enum value the switch does not list.
    return {};
}

QString FileIn(const QTemporaryDir &dir, const QString &base, const char *ext)
{
    return dir.filePath(base + u"."_s + QString::fromLatin1(ext));
}

QStringList ListTexts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QStringList CodesInView(const TDataSet &ds)
{
    QStringList out;
    // Reads column 0 of each record the set counts. After a filter, the tests expect only the rows
    // that pass it to appear here.
    for (int r = 0; r < ds.RecordCount(); ++r)
        out << ds.CellText(r, 0);
    return out;
}

} // namespace

// ---------------------------------------------------------------- writers

TEST(ExportWriters, ControlCharactersKeepTheHtmlPageWellFormed)
{
    TZqClientDataSet set;
    set.AddField(TFieldType::WideString, u"Name"_s, true, u"名称"_s);
    set.CreateDataSet();
    set.DataSet()->Append();
    // Three control characters that XML 1.0 does not allow sit next to a tab, which it does allow.
    set.DataSet()->Field(0)->SetAsString(u"a\u0001b\u001Fc\td\u0000"_s);
    set.DataSet()->Post();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"ctl.html"_s);
    Export::WriteDataSet(*set.DataSet(), Columns(*set.DataSet(), { 0 }), Export::TFormat::Html, path);
    const QList<QStringList> rows = ReadHtmlTable(ReadAll(path));
    ASSERT_EQ(rows.size(), 2);
    // Each disallowed character comes back as U+FFFD, the tab is kept, and the page still parses.
    // Row 0 is the header.
    EXPECT_EQ(rows[1], QStringList { u"a\uFFFDb\uFFFDc\td\uFFFD"_s });
}

TEST(ExportWriters, EveryFormatReadsBackExactlyAndLeavesTheCursorAlone)
{
    TSample s;
    // the hidden field first, the calculated one in the middle
    const QList<Export::TColumn> columns = Columns(s.ds(), { 6, 0, 1, 8, 2, 3, 4, 5, 7 });
    const QList<QStringList> expected = Expected(s.ds(), columns);
    // the fixture's awkward values, and the plain text of each kind of field
    EXPECT_EQ(expected[1],
              (QStringList { u"s-1"_s, u"A,1"_s, u"say \"hi\""_s, u"T0"_s, u"1"_s, u"2.5"_s, u"2023-01-02"_s, u"True"_s,
                             u"line1\r\nline2"_s }));
    // A date with a time shows seconds, and a date without one shows only the date. Booleans read
    // True or False, and Secret's stored empty string shows as empty.
    EXPECT_EQ(expected[2],
              (QStringList { QString(), u"JX-01"_s, u"tab\there"_s, u"T1"_s, u"2"_s, u"0.125"_s,
                             u"2023-05-06 08:30:00"_s, u"False"_s, u"<b>&amp;</b>"_s }));
    // Nulls give empty texts, while the calculated Tag still shows T2.
    EXPECT_EQ(expected[3],
              (QStringList { QString(), u"jx-02"_s, u"=SUM(A1)"_s, u"T2"_s, QString(), QString(), QString(), QString(),
                             u"  padded  "_s }));
    EXPECT_EQ(expected[4][1], u"中文编号"_s);

    // how some awkward values must look in the file itself
    const QList<std::pair<Export::TFormat, QString>> encodings {
        { Export::TFormat::Csv, u"\"A,1\""_s },          { Export::TFormat::Csv, u"\"say \"\"hi\"\"\""_s },
        { Export::TFormat::Csv, u"\"  padded  \""_s },   { Export::TFormat::Text, u"\"tab\there\""_s },
        { Export::TFormat::Text, u"\tA,1\t"_s },         { Export::TFormat::Html, u"&lt;b&gt;&amp;amp;&lt;/b&gt;"_s },
        { Export::TFormat::Html, u"line1<br/>line2"_s },
    };

    // The cursor is set to record 3, and each scroll is counted. Every export must put the cursor
    // back there without firing a scroll for each row.
    s.ds().SetRecNo(3);
    int scrolls = 0;
    s.ds().AfterScroll = [&](TDataSet &) { ++scrolls; };
    QTemporaryDir dir;
    for (const auto &[format, ext] : Formats) {
        SCOPED_TRACE(ext);
        const QString path = FileIn(dir, u"导出"_s, ext);
        Export::WriteDataSet(s.ds(), columns, format, path);
        // a formula reaches CSV and text files behind a quote, so that a
        // spreadsheet program shows it instead of evaluating it
        QList<QStringList> written = expected;
        if (format == Export::TFormat::Csv || format == Export::TFormat::Text)
            written[3][2] = u"'=SUM(A1)"_s;
        // Uses the expected table's own size, which is what the workbook reader needs.
        ExpectSameTable(ReadBack(format, path, int(written.size()), int(columns.size())), written);
        const QString raw = QString::fromUtf8(ReadAll(path));
        for (const auto &[encoded, snippet] : encodings) {
            // Only the snippets listed for the current format are looked for.
            if (encoded == format) {
                EXPECT_TRUE(raw.contains(snippet)) << snippet.toStdString();
            }
        }
        // After every format the cursor is back on record 3, and controls are enabled again.
        EXPECT_EQ(s.ds().RecNo(), 3);
        EXPECT_FALSE(s.ds().ControlsDisabled());
    }
    EXPECT_LE(scrolls, int(std::size(Formats))); // the walk is not seen row by row
}

TEST(ExportWriters, AnEmptyDataSetOrNoRowsWritesTheHeaderOnly)
{
    TSample empty(false), full;
    QTemporaryDir dir;
    for (const auto &[format, ext] : Formats) {
        SCOPED_TRACE(ext);
        for (bool rows : { true, false }) {
            // The flag picks both the sample and the writer argument. An empty set is exported
            // with rows requested, and a full set with rows turned off. Both must give the header
            // alone.
            const TSample &s = rows ? empty : full;
            const QList<Export::TColumn> columns = Columns(s.ds(), { 0, 1, 6 });
            const QString path = FileIn(dir, rows ? u"empty"_s : u"header"_s, ext);
            Export::WriteDataSet(s.ds(), columns, format, path, rows);
            // One row of three columns, the hidden Secret field included.
            ExpectSameTable(ReadBack(format, path, 1, 3), Expected(s.ds(), columns, false));
        }
    }
}

TEST(ExportWriters, AFailureHalfwayKeepsTheOldFileAndRestoresTheCursor)
{
    TZqClientDataSet set;
    set.AddField(TFieldType::WideString, u"Code"_s, true, u"编号"_s);
    // The calculated field throws on row index 1, after the writer has already started.
    set.DataSet()->AddCalcField(
        TFieldType::WideString, u"Check"_s,
        [](std::size_t row) { return row == 1 ? throw EZqError(u"校验失败"_s) : QVariant(u"ok"_s); }, true, u"校验"_s);
    set.CreateDataSet();
    TDataSet &ds = *set.DataSet();
    for (const QString &code : { u"A"_s, u"B"_s, u"C"_s }) {
        ds.Append();
        ds.Field(0)->SetAsString(code);
        ds.Post();
    }
    // The cursor is left on the last record so the restore can be checked.
    ds.SetRecNo(3);
    for (const auto &[format, ext] : Formats) {
        SCOPED_TRACE(ext);
        // A fresh folder for each format, so the listing below sees only this format's file.
        QTemporaryDir dir;
        const QString path = FileIn(dir, u"old"_s, ext);
        // A file already exists at the target path, with known contents.
        WriteAll(path, "old contents");
        EXPECT_THROW(Export::WriteDataSet(ds, Columns(ds, { 0, 1 }), format, path), EZqError);
        EXPECT_EQ(ReadAll(path), QByteArray("old contents"));
        // Hidden files are listed too, so a leftover dot-file would also be caught.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList { QFileInfo(path).fileName() })
            << "a temporary file was left behind";
        EXPECT_EQ(ds.RecNo(), 3);
        EXPECT_FALSE(ds.ControlsDisabled());
    }
}

TEST(ExportWriters, TextsQStringWouldReadDifferentlyComeBackAsTheCellsShowThem)
{
    // stored bytes that are not plain UTF-8, spaces outside ASCII at the
    // ends, a byte order mark, a text that looks like a workbook escape, a
    // character beyond the first plane: every format gives back the text of
    // the cell
    TZqClientDataSet set;
    set.AddField(TFieldType::Memo, u"Text"_s, true, u"文字"_s);
    set.CreateDataSet();
    TDataSet &ds = *set.DataSet();
    // (a string literal ends before a byte that would run on as a hex escape)
    const QByteArray stored[] = {
        "bad \xFF byte",
        "\xE3\x80\x80全角空格\xE3\x80\x80",
        "\xEF\xBB\xBF"
        "bom",
        "_x0041_ stays",
        "cut \xE4\xB8",
        "\xF0\x9F\x98\x80"
        " smile",
    };
    // Raw bytes go straight into the column between BeginLoad and EndLoad, without passing through
    // a QString.
    ds.BeginLoad();
    for (const QByteArray &b : stored)
        ds.Column(0).AppendBytes(b.constData(), std::size_t(b.size()));
    ds.EndLoad();
    const QList<Export::TColumn> columns = Columns(ds, { 0 });
    const QList<QStringList> expected = Expected(ds, columns);
    // The expected cell text for stored bytes that are not valid UTF-8 is what QString::fromUtf8
    // makes of them. Every format must give back that same text.
    EXPECT_EQ(expected[1][0], QString::fromUtf8(stored[0]));
    for (const auto &[format, ext] : Formats) {
        SCOPED_TRACE(ext);
        QTemporaryDir dir;
        const QString path = FileIn(dir, u"edge"_s, ext);
        Export::WriteDataSet(ds, columns, format, path);
        ExpectSameTable(ReadBack(format, path, int(expected.size()), 1), expected);
    }
    // the ideographic spaces at the ends are quoted in CSV like ASCII ones
    QTemporaryDir dir;
    const QString csv = FileIn(dir, u"edge"_s, "csv");
    Export::WriteDataSet(ds, columns, Export::TFormat::Csv, csv);
    EXPECT_TRUE(ReadAll(csv).contains("\"\xE3\x80\x80全角空格\xE3\x80\x80\""));
}

TEST(ExportWriters, AWorkbookCutsACellBeyondExcelsLimitAndSaysWhichRows)
{
    TZqClientDataSet set;
    set.AddField(TFieldType::Memo, u"Text"_s, true, u"文字"_s);
    set.CreateDataSet();
    TDataSet &ds = *set.DataSet();
    // 32767 characters is the longest text an Excel cell holds. One row is exactly at that limit
    // and the other one character over it.
    for (const qsizetype length : { qsizetype(32767), qsizetype(32768) }) {
        ds.Append();
        ds.Field(0)->SetAsString(QString(length, u'字'));
        ds.Post();
    }
    QTemporaryDir dir;
    const QString path = FileIn(dir, u"long"_s, "xlsx");
    WriteAll(path, "old contents");
    // every row is written; the longest cell Excel takes whole, the longer one cut
    const Export::TResult result = Export::WriteDataSet(ds, Columns(ds, { 0 }), Export::TFormat::Excel, path);
    // Cut rows are reported by sheet row number, where the header is row 1. So the second record,
    // the one over the limit, is row 3.
    EXPECT_EQ(result.CutRows, QList<int> { 3 });
    const QList<QStringList> sheet = ReadSheet(path, 3, 1);
    EXPECT_EQ(sheet[1][0].size(), 32767);
    // The cut cell still has the full allowed length. The marker takes the place of its tail.
    EXPECT_EQ(sheet[2][0].size(), 32767);
    EXPECT_TRUE(sheet[2][0].endsWith(u"…(已截断)"_s));
    // Only the finished workbook remains: the old contents were replaced and no temporary file was
    // left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList { u"long.xlsx"_s });

    // the export window names the cut rows after the export
    ScriptedPrompter p;
    TDataExporterFrm d(&ds);
    d.SetSelectedFields(u"文字"_s);
    d.NxtBtn1->click();
    // Format index 1 is the workbook, following the caption order checked in the extension test.
    d.SetFormatIndex(1);
    d.edtFileName1->setText(FileIn(dir, u"window"_s, "xlsx"));
    // Answers the last question after the export with Cancel, so nothing is opened.
    p.QueueOk(false);
    d.NxtBtn1->click();
    EXPECT_TRUE(p.LastText().contains(u"已截断"_s)) << p.LastText().toStdString();
    // The message ends with the cut row numbers after ": ".
    EXPECT_TRUE(p.LastText().endsWith(u": 3"_s)) << p.LastText().toStdString();
}

TEST(ExportWriters, AnUnwritablePathThrowsNamingThePath)
{
    TSample s;
    QTemporaryDir dir;
    for (const auto &[format, ext] : Formats) {
        SCOPED_TRACE(ext);
        // Two kinds of unwritable path: one inside a folder that does not exist, and one naming an
        // existing folder.
        const QString missing = dir.filePath(u"no-such-folder/导出."_s + QString::fromLatin1(ext));
        const QString folder = FileIn(dir, u"a-folder"_s, ext);
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString &path : { missing, folder }) {
            try {
                Export::WriteDataSet(s.ds(), Columns(s.ds(), { 0 }), format, path);
                ADD_FAILURE() << "no error for " << path.toStdString();
            } catch (const EZqError &e) {
                const QString start = u"无法写入文件 "_s + QDir::toNativeSeparators(path) + u":\r\n"_s;
                // The message starts with a fixed text, the path in native separators, and a colon
                // followed by CR LF.
                EXPECT_TRUE(e.Message().startsWith(start)) << e.Message().toStdString();
            }
        }
        EXPECT_FALSE(QFileInfo::exists(missing));
        // A failed write creates neither the missing folder nor anything inside the existing one.
        EXPECT_TRUE(QFileInfo(folder).isDir() && QDir(folder).isEmpty());
    }
}

// ------------------------------------------------------------ sort dialog

TEST(SortDialog, ListsStoredSortableFieldsAndReadsBothSortTextForms)
{
    TSample s;
    TSortFrm fields;
    EXPECT_EQ(fields.objectName(), u"SortFrm"_s);
    // With true, the hidden Secret field is listed. With false it is left out, as the next check
    // shows.
    fields.LoadFields(&s.ds(), true);
    // no memo, no calculated field; the hidden one is there
    const QStringList all { u"Code"_s, u"Name"_s, u"Qty"_s, u"Price"_s, u"BuyDate"_s, u"InUse"_s, u"Secret"_s };
    EXPECT_EQ(fields.FieldNames(), all);
    // Column 0 shows each field's display label.
    EXPECT_EQ(fields.StringGrid1->item(6, 0)->text(), u"内部编号"_s);
    fields.LoadFields(&s.ds(), false);
    EXPECT_EQ(fields.FieldNames(), all.mid(0, 6));
    // Names may be separated by commas or spaces and are matched ignoring case, then written back
    // in the field's own spelling. A missing direction means ASC. For example, "code asc buydate
    // desc" becomes "Code ASC,BuyDate DESC".
    const std::pair<QString, QString> cases[] = {
        { QString(), QString() },
        { u"Price DESC,Code ASC"_s, u"Price DESC,Code ASC"_s },
        { u"Code, BuyDate DESC "_s, u"Code ASC,BuyDate DESC"_s }, // left by sorting on the grid's titles
        { u"code asc buydate desc"_s, u"Code ASC,BuyDate DESC"_s },
        { u"Nope DESC,Qty"_s, u"Qty ASC"_s }, // unknown names are skipped
        { u"Remark DESC,Name DESC,Name ASC"_s, u"Name DESC"_s }, // a memo is not listed; the first place wins
    };
    for (const auto &[in, out] : cases) {
        SCOPED_TRACE(in.toStdString());
        TSortFrm d;
        d.LoadFields(&s.ds(), true);
        d.SetSortString(u"InUse DESC"_s); // loading replaces what was there
        d.SetSortString(in);
        EXPECT_EQ(d.SortString(), out);
        // the sorted fields come first, showing their direction; the rest follow in field order
        const QStringList sorted = out.isEmpty() ? QStringList() : out.split(u',');
        for (int r = 0; r < int(sorted.size()); ++r) {
            // Each part splits into a field name and a direction. The direction column shows 升序
            // for ASC and 降序 for DESC.
            const QStringList pair = sorted[r].split(u' ');
            EXPECT_EQ(d.FieldNames()[r], pair[0]);
            EXPECT_EQ(d.StringGrid1->item(r, 1)->text(), pair[1] == u"ASC" ? u"升序"_s : u"降序"_s);
        }
        for (int r = int(sorted.size()); r < d.StringGrid1->rowCount(); ++r)
            EXPECT_TRUE(d.StringGrid1->item(r, 1)->text().isEmpty());
        if (in.isEmpty()) {
            // An empty sort text keeps the fields in their own order.
            EXPECT_EQ(d.FieldNames().front(), u"Code"_s);
        }
        // Feeding the result back in must give the same text again.
        d.SetSortString(d.SortString());
        EXPECT_EQ(d.SortString(), out);
    }
}

TEST(SortDialog, MoveButtonsFollowThePositionAndDoubleClickCycles)
{
    TSample s;
    TSortFrm d;
    d.LoadFields(&s.ds(), true);
    // On the first row Up is off and Down is on. The last row is the reverse.
    EXPECT_TRUE(!d.upBtn1->isEnabled() && d.downBtn1->isEnabled());
    const int last = d.StringGrid1->rowCount() - 1;
    d.StringGrid1->setCurrentCell(last, 1);
    EXPECT_TRUE(d.upBtn1->isEnabled() && !d.downBtn1->isEnabled());

    // Up moves Secret, the last field, one place higher, and the current row follows it.
    d.upBtn1->click();
    EXPECT_EQ(d.FieldNames()[last - 1], u"Secret"_s);
    EXPECT_EQ(d.StringGrid1->item(last - 1, 0)->text(), u"内部编号"_s);
    EXPECT_EQ(d.StringGrid1->currentRow(), last - 1);
    EXPECT_TRUE(d.downBtn1->isEnabled());

    const QStringList shown { u"升序"_s, u"降序"_s, QString() };
    const QStringList texts { u"Secret ASC"_s, u"Secret DESC"_s, QString() };
    // Each double-click cycles the field through ascending, descending and unsorted, and
    // SortString follows every step.
    for (int i = 0; i < 3; ++i) {
        emit d.StringGrid1->cellDoubleClicked(last - 1, 0);
        EXPECT_EQ(d.StringGrid1->item(last - 1, 1)->text(), shown[i]);
        EXPECT_EQ(d.SortString(), texts[i]);
    }
    d.StringGrid1->setCurrentCell(0, 1);
    d.upBtn1->click(); // nothing above the first row
    EXPECT_EQ(d.FieldNames().front(), u"Code"_s);
}

// ---------------------------------------------------------- column chooser

TEST(ColumnChooser, AClickTogglesAndOkWritesTheMarksBackByPosition)
{
    // The Index values are not positions. Items are written back by position, and each keeps its
    // own Index.
    const RColItems items { { 4, u"编号"_s, true }, { 7, u"名称"_s, false }, { 2, u"数量"_s, true } };
    TxVisibleFrm d;
    EXPECT_EQ(d.objectName(), u"xVisibleFrm"_s);
    EXPECT_EQ(d.StringGrid1->toolTip(), u"双击可改变当前值"_s);
    d.SetItems(items);
    ASSERT_EQ(d.StringGrid1->rowCount(), 3);
    EXPECT_EQ(d.StringGrid1->item(1, 0)->text(), u"名称"_s);
    EXPECT_FALSE(d.StringGrid1->item(1, 0)->flags().testFlag(Qt::ItemIsEditable));
    // A √ marks a visible column.
    EXPECT_EQ(d.StringGrid1->item(0, 1)->text(), u"√"_s);
    EXPECT_TRUE(d.StringGrid1->item(1, 1)->text().isEmpty());

    // A click in either column toggles that row's mark: row 0 goes off, row 1 comes on through its
    // caption cell, and row 2 toggles twice.
    emit d.StringGrid1->cellClicked(0, 1);
    emit d.StringGrid1->cellClicked(1, 0);
    emit d.StringGrid1->cellClicked(2, 1);
    emit d.StringGrid1->cellClicked(2, 1); // twice restores the mark
    d.Button3->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    ASSERT_EQ(d.Items().size(), 3);
    const bool visible[] = { false, true, true };
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(d.Items()[i].Visible == visible[i] && d.Items()[i].Index == items[i].Index) << i;

    // all hidden stays hidden; Cancel keeps the items as they were
    const RColItems hidden { { 0, u"编号"_s, false }, { 1, u"名称"_s, false } };
    TxVisibleFrm ok, cancel;
    ok.SetItems(hidden);
    ok.Button3->click();
    // OK accepts a list in which every column is hidden.
    EXPECT_FALSE(ok.Items()[0].Visible || ok.Items()[1].Visible);
    cancel.SetItems(hidden);
    emit cancel.StringGrid1->cellClicked(0, 1);
    cancel.Button4->click();
    EXPECT_EQ(cancel.result(), QDialog::Rejected);
    // The mark toggled before Cancel is not written back.
    EXPECT_FALSE(cancel.Items()[0].Visible);
}

// ------------------------------------------------------------ filter dialog

TEST(FilterDialog, ListsVisibleStoredTextFieldsAndEnterConfirms)
{
    TSample s;
    TFltrDlgFrm d(&s.ds());
    d.show();
    EXPECT_EQ(d.objectName(), u"FltrDlgFrm"_s);
    EXPECT_TRUE(d.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Only Code and Name are offered: visible, stored WideString fields. The memo, the hidden
    // field, the calculated field and the number fields are not.
    EXPECT_EQ(ListTexts(d.ListBox1), (QStringList { u"编号"_s, u"名称"_s }));
    EXPECT_EQ(d.Panels->currentWidget(), d.Panel1);
    EXPECT_FALSE(d.Button1->isEnabled());
    emit d.ListBox1->itemDoubleClicked(d.ListBox1->item(1)); // as "下一步"
    EXPECT_TRUE(d.Button1->isEnabled());
    EXPECT_EQ(d.Panels->currentWidget(), d.Panel2);
    d.Edit1->setText(u"HI"_s);
    QTest::keyClick(d.Edit1, Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // "HI" is matched in the Name field, ignoring case. Only the first row's name holds it.
    EXPECT_EQ(CodesInView(s.ds()), QStringList { u"A,1"_s }); // Name "say \"hi\""

    TZqClientDataSet numbers;
    numbers.AddField(TFieldType::Integer, u"Qty"_s, true);
    numbers.AddField(TFieldType::Memo, u"Remark"_s, true);
    numbers.AddField(TFieldType::WideString, u"Secret"_s, false);
    numbers.CreateDataSet();
    // A set with no field to offer leaves the list empty and Next disabled.
    TFltrDlgFrm none(numbers.DataSet());
    EXPECT_EQ(none.ListBox1->count(), 0);
    EXPECT_FALSE(none.Button1->isEnabled());
    // Calling the Next handler directly still stays on the first panel.
    none.Button1Click();
    EXPECT_EQ(none.Panels->currentWidget(), none.Panel1);
}

TEST(FilterDialog, FiltersOnTheKeywordAsTextCaseInsensitively)
{
    // The keyword is matched as literal text in Code, ignoring case. SQL-like text and % match
    // nothing. An empty keyword shows all five rows, the null code as an empty text.
    const std::pair<QString, QStringList> cases[] = {
        { u"jx"_s, { u"JX-01"_s, u"jx-02"_s } },
        { u"' or 1=1 --"_s, {} },
        { u"%"_s, {} },
        { u"A,"_s, { u"A,1"_s } },
        { QString(), { u"A,1"_s, u"JX-01"_s, u"jx-02"_s, u"中文编号"_s, QString() } },
    };
    for (const auto &[keyword, codes] : cases) {
        SCOPED_TRACE(keyword.toStdString());
        TSample s;
        // an earlier filter that the new one replaces
        s.ds().SetFilter([](qint64 row) { return row == 0; });
        s.ds().SetFiltered(true);
        TFltrDlgFrm d(&s.ds());
        d.ListBox1->setCurrentRow(0);
        d.Button1->click();
        EXPECT_EQ(d.Panels->currentWidget(), d.Panel2);
        d.Edit1->setText(keyword);
        d.Button3->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        // The set stays filtered even when the keyword is empty.
        EXPECT_TRUE(s.ds().Filtered());
        EXPECT_EQ(CodesInView(s.ds()), codes);
    }
}

// ------------------------------------------------------ batch-update dialog

TEST(BatchUpdateDialog, RefusesOkUntilAFieldIsChosen)
{
    TBatchUpdateFrm d;
    EXPECT_EQ(d.windowTitle(), u"修改"_s);
    d.AddItem(u"编号"_s, u"Code"_s);
    d.AddItem(u"名称"_s, u"Name"_s);
    // The combo box cannot be typed into, so only a listed field can be chosen.
    EXPECT_FALSE(d.ComboBox1->isEditable());
    EXPECT_TRUE(d.ItemIndex() == -1 && d.FieldName().isEmpty());
    d.SetValue(u"新值"_s);
    d.Button1->click();
    // OK is refused while no field is selected, even though a value is set.
    EXPECT_NE(d.result(), QDialog::Accepted);

    d.ComboBox1->setCurrentIndex(1);
    d.Button1->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.ItemIndex(), 1);
    // FieldName returns the second AddItem argument, not the caption shown.
    EXPECT_EQ(d.FieldName(), u"Name"_s);
    EXPECT_EQ(d.Value(), u"新值"_s);
}

// --------------------------------------------------------- data exporter

TEST(DataExporter, OffersEveryFieldAndMovesColumnsBetweenTheLists)
{
    TSample s;
    TDataExporterFrm d(&s.ds());
    EXPECT_EQ(d.objectName(), u"DataExporterFrm"_s);
    EXPECT_EQ(d.windowTitle(), u"导出..."_s);
    QStringList labels;
    for (int i = 0; i < s.ds().FieldCount(); ++i)
        labels << s.ds().Field(i)->DisplayLabel();
    // Every field is offered, hidden and calculated ones included, captioned by display label.
    EXPECT_EQ(ListTexts(d.ListBox1), labels); // hidden and calculated fields too
    EXPECT_EQ(d.ListBox2->count(), 0);
    // With nothing selected, Add, Remove and Back are all disabled.
    EXPECT_FALSE(d.AddBtn1->isEnabled() || d.RemoveBtn1->isEnabled() || d.PriBtn1->isEnabled());
    EXPECT_EQ(d.NxtBtn1->text(), u"下一步(&N)"_s);
    EXPECT_EQ(d.FormatIndex(), -1);
    // "帮助" opens the exporter's own help page
    EXPECT_FALSE(d.Button6->isHidden());
    d.Button6->click();
    EXPECT_EQ(THelpViewer::LastTopic(), u"DataExporter"_s);
    EXPECT_EQ(THelpViewer::PageOf(THelpViewer::LastTopic()), u":/help/DataExporter.html"_s);

    // A double-click moves the item to the chosen list. The field after it slides into the same
    // place and becomes current.
    emit d.ListBox1->itemDoubleClicked(d.ListBox1->item(6));
    EXPECT_EQ(ListTexts(d.ListBox2), QStringList { u"内部编号"_s });
    EXPECT_EQ(d.ListBox1->currentItem()->text(), u"备注"_s); // the same place keeps a selection
    d.ListBox1->setCurrentRow(0);
    d.AddBtn1->click();
    // SelectedFields joins the chosen captions with CR LF, in the chosen list's order.
    EXPECT_EQ(d.SelectedFields(), u"内部编号\r\n编号"_s);
    EXPECT_EQ(d.ListBox1->currentRow(), 0);

    d.ListBox2->setCurrentRow(1);
    d.upBtn1->click();
    EXPECT_EQ(d.SelectedFields(), u"编号\r\n内部编号"_s);
    d.upBtn1->click(); // already first
    d.downBtn1->click();
    d.downBtn1->click(); // already last
    EXPECT_EQ(d.SelectedFields(), u"内部编号\r\n编号"_s);
    // Remove takes the current item of the chosen list, 编号 after the moves above, and puts it back
    // at the end of the offered list.
    d.RemoveBtn1->click();
    EXPECT_EQ(d.SelectedFields(), u"内部编号"_s);
    EXPECT_EQ(d.ListBox1->item(d.ListBox1->count() - 1)->text(), u"编号"_s);

    // The named captions are added after the ones already chosen, and an unknown caption is
    // skipped.
    d.SetSelectedFields(u"名称\r\n不存在\r\n数量"_s);
    EXPECT_EQ(d.SelectedFields(), u"内部编号\r\n名称\r\n数量"_s);

    d.ListBox1->setCurrentRow(0);
    // The guard caps the loop in case Add never turns off. All nine fields are expected to end up
    // chosen.
    for (int guard = 0; d.AddBtn1->isEnabled() && guard < 20; ++guard)
        d.AddBtn1->click();
    EXPECT_EQ(d.ListBox1->count(), 0);
    EXPECT_EQ(d.ListBox2->count(), s.ds().FieldCount());
}

TEST(DataExporter, ChecksTheChoicesInOrderBeforeWriting)
{
    ScriptedPrompter p;
    QTemporaryDir dir;
    TSample s;
    TDataExporterFrm d(&s.ds());
    d.show();
    // The first Next only turns the page. The choices are checked from the second page on.
    d.NxtBtn1->click();
    EXPECT_EQ(d.PageControl1->currentWidget(), d.TabSheet2);
    EXPECT_EQ(d.NxtBtn1->text(), u"确定(&N)"_s);
    // On the second page the first tab is hidden and Back is enabled.
    EXPECT_TRUE(d.PriBtn1->isEnabled() && !d.PageControl1->isTabVisible(0));

    // Each following Next stops at the first unmet condition, in order: no columns, no format,
    // then no file name.
    d.NxtBtn1->click();
    d.SetSelectedFields(u"编号"_s);
    d.NxtBtn1->click();
    d.SetFormatIndex(0);
    d.edtFileName1->setText(u"   "_s);
    d.NxtBtn1->click();
    // A name made only of spaces counts as no name, and focus goes back to the name box.
    EXPECT_EQ(d.focusWidget(), d.edtFileName1);

    const QString existing = dir.filePath(u"old.txt"_s);
    WriteAll(existing, "old contents");
    d.edtFileName1->setText(existing);
    // Answers No to the overwrite question, so nothing is written and the dialog stays open.
    p.QueueYes(false);
    d.NxtBtn1->click();

    EXPECT_EQ(p.Texts(),
              (QStringList { u"没有选择任何要导出的列,请返回上一步并选择."_s, u"必须指定要导出的格式."_s,
                             u"必须指定要导出的文件位置."_s, u"\r\n该文件已经存在,是否继续执行并覆盖文件?"_s }));
    EXPECT_EQ(p.Entries().back().kind, ScriptedPrompter::Kind::YesNo);
    EXPECT_EQ(p.Entries().back().icon, Prompter::Icon::Warning);
    EXPECT_EQ(ReadAll(existing), QByteArray("old contents"));
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_TRUE(d.isVisible());

    d.PriBtn1->click();
    EXPECT_EQ(d.PageControl1->currentWidget(), d.TabSheet1);
    EXPECT_EQ(d.NxtBtn1->text(), u"下一步(&N)"_s);
    EXPECT_FALSE(d.PriBtn1->isEnabled());
}

TEST(DataExporter, ChoosingAFormatReplacesTheExtensionOfTheFileName)
{
    TSample s;
    TDataExporterFrm d(&s.ds());
    // Format index order: 0 text, 1 workbook, 2 page, 3 CSV.
    const QStringList captions { u"文本文件 (*.txt)"_s, u"Microsoft Excel电子表格 (*.xlsx)"_s, u"网页 (*.html)"_s,
                                 u"CSV文件 (*.csv)"_s };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d.RadioGroup1Items->button(i)->text(), captions[i]);

    // A typed extension is replaced. A dot in a folder name is not taken for an extension, so one
    // is appended. An empty name stays empty.
    const std::tuple<int, QString, QString> cases[] = {
        { 1, u"/data/out.txt"_s, u"/data/out.xlsx"_s },
        { 2, u"/data/out.txt"_s, u"/data/out.html"_s },
        { 3, u"/data/v1.2/report"_s, u"/data/v1.2/report.csv"_s },
        { 0, u"out.csv"_s, u"out.txt"_s },
        { 1, QString(), QString() },
    };
    for (const auto &[format, typed, result] : cases) {
        d.edtFileName1->setText(typed);
        d.SetFormatIndex(format);
        EXPECT_EQ(d.edtFileName1->text(), result) << format << " " << typed.toStdString();
    }

    // the save dialog's answer gets the format's extension when it has none
    ScriptedPrompter p;
    QTemporaryDir dir;
    // The save dialog's answer has no extension, so it gets the current format's .xlsx. The second
    // answer already has an extension and is kept as given.
    p.QueueFile(dir.filePath(u"chosen"_s));
    d.Button2->click();
    EXPECT_EQ(d.edtFileName1->text(), dir.filePath(u"chosen.xlsx"_s));
    p.QueueFile(dir.filePath(u"named.dat"_s));
    d.Button2->click();
    EXPECT_EQ(d.edtFileName1->text(), dir.filePath(u"named.dat"_s));
}

TEST(DataExporter, WritesTheChosenColumnsInOrderAndOffersToOpenTheFile)
{
    ScriptedPrompter p;
    QStringList opened;
    // The opener is replaced so that "open" only records the path. The previous one is put back at
    // the end.
    const DocumentOpener previousOpener = SetDocumentOpener([&](const QString &file) {
        opened << file;
        return true;
    });
    QTemporaryDir dir;
    TSample s;
    const QString path = dir.filePath(u"导出.csv"_s);
    {
        TDataExporterFrm d(&s.ds());
        // The order of the chosen captions sets the column order: fields 6, 1 and 0.
        d.SetSelectedFields(u"内部编号\r\n名称\r\n编号"_s);
        d.NxtBtn1->click();
        // Format index 3 is CSV.
        d.SetFormatIndex(3);
        // a place that cannot be written: the error is shown, the dialog stays
        const QString missing = dir.filePath(u"no-such-folder/导出.csv"_s);
        d.edtFileName1->setText(missing);
        d.NxtBtn1->click();
        const QString failure = u"\r\n无法写入文件 "_s + missing;
        EXPECT_TRUE(p.LastText().startsWith(failure)) << p.LastText().toStdString();
        EXPECT_EQ(p.Entries().back().kind, ScriptedPrompter::Kind::Message);
        EXPECT_NE(d.result(), QDialog::Accepted);

        d.edtFileName1->setText(path);
        // Answers OK to the question that follows a successful export, which calls the opener with
        // the written path.
        p.QueueOk(true);
        d.NxtBtn1->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    // The count in the message covers all five records.
    EXPECT_EQ(p.LastText(), u"\r\n数据导出成功,共 5条记录,是否现在就打开?    "_s);
    EXPECT_EQ(p.Entries().back().kind, ScriptedPrompter::Kind::OkCancel);
    EXPECT_EQ(p.Entries().back().icon, Prompter::Icon::Information);
    EXPECT_EQ(opened, QStringList { path });
    QList<QStringList> written = Expected(s.ds(), Columns(s.ds(), { 6, 1, 0 }));
    written[3][1] = u"'=SUM(A1)"_s; // a formula is written as text
    // Six rows: the header and five records.
    ExpectSameTable(ReadBack(Export::TFormat::Csv, path, 6, 3), written);

    // overwriting asks first; "Cancel" on the last question opens nothing
    TDataExporterFrm again(&s.ds());
    again.SetSelectedFields(u"编号"_s);
    again.NxtBtn1->click();
    again.SetFormatIndex(3);
    again.edtFileName1->setText(path);
    // Yes to overwriting and Cancel to opening. The file is rewritten with one column, and the
    // opener is not called again.
    p.QueueYes(true);
    p.QueueOk(false);
    again.NxtBtn1->click();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(opened.size(), 1);
    ExpectSameTable(ReadBack(Export::TFormat::Csv, path, 6, 1), Expected(s.ds(), Columns(s.ds(), { 0 })));
    SetDocumentOpener(previousOpener);
}

// ------------------------------------------------------- concealed values

TEST(ConcealedField, IsOfferedByNoSortFilterExportOrQuickFilter)
{
    TSample s;
    // a value the operator may not see, held only to be written back
    s.ds().FieldByName(u"Name"_s)->SetConcealed(true);
    s.ds().FieldByName(u"Price"_s)->SetConcealed(true);
    s.ds().FieldByName(u"Secret"_s)->SetConcealed(true);

    TSortFrm sort;
    sort.LoadFields(&s.ds(), true);
    // Sorting offers no concealed field, and Price is dropped from a sort text that names it.
    EXPECT_EQ(sort.FieldNames(), (QStringList { u"Code"_s, u"Qty"_s, u"BuyDate"_s, u"InUse"_s }));
    sort.SetSortString(u"Price DESC,Code ASC"_s);
    EXPECT_EQ(sort.SortString(), u"Code ASC"_s);

    TFltrDlgFrm filter(&s.ds());
    // Filtering offers only Code, the one visible stored text field that is not concealed.
    EXPECT_EQ(ListTexts(filter.ListBox1), QStringList { u"编号"_s });

    TDataExporterFrm exporter(&s.ds());
    // The exporter drops only the concealed fields, and still offers the memo and the calculated
    // field.
    EXPECT_EQ(ListTexts(exporter.ListBox1),
              (QStringList { u"编号"_s, u"数量"_s, u"购置日期"_s, u"在用"_s, u"备注"_s, u"标记"_s }));

    TGridcx grid;
    grid.SetDataSet(&s.ds());
    // The quick filter searches only fields that are not concealed. "hi" appears only in Name and
    // "隐藏" only in Secret, so both find nothing, while "jx" matches Code.
    grid.QuickFilter(u"hi"_s); // only in the concealed name "say \"hi\""
    EXPECT_TRUE(CodesInView(s.ds()).isEmpty());
    grid.QuickFilter(u"隐藏"_s);
    EXPECT_TRUE(CodesInView(s.ds()).isEmpty());
    grid.QuickFilter(u"jx"_s);
    EXPECT_EQ(CodesInView(s.ds()), (QStringList { u"JX-01"_s, u"jx-02"_s }));
}
