// Exports that are safe to open: CSV and text files a spreadsheet program
// cannot turn into commands, workbooks that hold every row even when a text
// is longer than a cell.

#include "data/ClientDataSet.h"
#include "data/DataSet.h"
#include "data/ExportWriters.h"
#include "data/Field.h"
#include "data/WorkbookReader.h"
#include "data/XlsxWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A one-column data set holding the texts, captioned "名称".
std::unique_ptr<TZqClientDataSet> Names(const QStringList &texts)
{
    auto set = std::make_unique<TZqClientDataSet>();
    set->AddField(TFieldType::Memo, u"Name"_s, true, u"名称"_s);
    set->CreateDataSet();
    for (const QString &text : texts) {
        set->DataSet()->Append();
        set->DataSet()->Field(0)->SetAsString(text);
        set->DataSet()->Post();
    }
    return set;
}

// The lines of a delimited file, the byte order mark and line ends dropped.
QStringList Lines(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll()).remove(QChar(0xFEFF)).split(u"\r\n"_s, Qt::SkipEmptyParts);
}

} // namespace

TEST(ExportSafety, CellsASpreadsheetWouldEvaluateAreWrittenAsTextUnlessRaw)
{
    // the cell, and how the CSV and the text file write it by default
    const struct
    {
        QString cell, csv, text;
    } cases[] = {
        { u"=cmd|' /C calc'!A0"_s, u"'=cmd|' /C calc'!A0"_s, u"'=cmd|' /C calc'!A0"_s },
        { u"+1+2"_s, u"'+1+2"_s, u"'+1+2"_s },
        { u"-2+3+cmd|' /C calc'!A0"_s, u"'-2+3+cmd|' /C calc'!A0"_s, u"'-2+3+cmd|' /C calc'!A0"_s },
        { u"@SUM(A1)"_s, u"'@SUM(A1)"_s, u"'@SUM(A1)"_s },
        { u"\t=1+1"_s, u"'\t=1+1"_s, u"\"'\t=1+1\""_s },
        { u"\r=1+1"_s, u"\"'\r=1+1\""_s, u"\"'\r=1+1\""_s },
        { u"-"_s, u"'-"_s, u"'-"_s },
        { u"-5"_s, u"-5"_s, u"-5"_s }, // plain numbers keep their sign
        { u"+2.5"_s, u"+2.5"_s, u"+2.5"_s },
        { u"-1."_s, u"'-1."_s, u"'-1."_s },
        { u"a=b"_s, u"a=b"_s, u"a=b"_s },
        { u"JX-01"_s, u"JX-01"_s, u"JX-01"_s },
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cell.toStdString());
        auto set = Names({ c.cell });
        const QList<Export::TColumn> columns { { u"名称"_s, 0 } };
        for (const auto &[format, expected] :
             { std::pair { Export::TFormat::Csv, c.csv }, std::pair { Export::TFormat::Text, c.text } }) {
            const QString path = dir.filePath(u"out.txt"_s);
            Export::WriteDataSet(*set->DataSet(), columns, format, path);
            EXPECT_EQ(Lines(path).value(1), expected);
            // raw: as it is, quoted only where the format asks it
            Export::TOptions raw;
            raw.Raw = true;
            Export::WriteDataSet(*set->DataSet(), columns, format, path, true, {}, raw);
            const QString line = Lines(path).value(1);
            EXPECT_TRUE(line == c.cell || line == u'"' + c.cell + u'"') << line.toStdString();
        }
    }
    // the caption is guarded too
    auto set = Names({});
    const QString path = dir.filePath(u"caption.csv"_s);
    Export::WriteDataSet(*set->DataSet(), { { u"=HYPERLINK(\"x\")"_s, 0 } }, Export::TFormat::Csv, path);
    EXPECT_EQ(Lines(path).value(0), u"\"'=HYPERLINK(\"\"x\"\")\""_s);
}

TEST(ExportSafety, AWorkbookCutsTooLongTextsAndNamesTheirRows)
{
    const int limit = TXlsxWriter::MaxCellChars;
    const QString longMemo = QString(limit + 100, u'备');
    // at the limit stays whole; one more is cut; a character beyond the
    // first plane is never split
    const QString exact = QString(limit, u'x');
    const qsizetype keep = limit - QStringView(Export::CutMarker).size();
    QString wide = QString(keep - 1, QChar(u'a'));
    for (int i = 0; i < 10; ++i)
        wide += u"\U0001F600"_s;
    auto set = Names({ u"短"_s, longMemo, exact, u"=1+1"_s, wide });
    QTemporaryDir dir;
    const QString path = dir.filePath(u"book.xlsx"_s);
    const Export::TResult result
        = Export::WriteDataSet(*set->DataSet(), { { u"名称"_s, 0 } }, Export::TFormat::Excel, path);
    EXPECT_EQ(result.Rows, 5);
    EXPECT_EQ(result.CutRows, (QList<int> { 3, 6 })); // the captions are row 1
    const QString message = Export::CutRowsMessage(result);
    EXPECT_TRUE(message.contains(u"3、6"_s)) << message.toStdString();
    EXPECT_TRUE(Export::CutRowsMessage({}).isEmpty());

    const TSheetData sheet = TWorkbookReader::Open(path)->ReadSheet(0);
    ASSERT_EQ(sheet.Rows.size(), 5u);
    const QString marker = QStringView(Export::CutMarker).toString();
    const QString cut = sheet.Rows[1][0].toString();
    EXPECT_TRUE(cut.endsWith(marker));
    EXPECT_EQ(cut.toUcs4().size(), limit);
    EXPECT_EQ(cut.chopped(marker.size()), longMemo.left(limit - marker.size()));
    EXPECT_EQ(sheet.Rows[2][0].toString(), exact);
    EXPECT_EQ(sheet.Rows[3][0].toString(), u"=1+1"_s); // a workbook cell is a text, never a formula
    const QString wideCut = sheet.Rows[4][0].toString();
    EXPECT_TRUE(wideCut.endsWith(marker));
    EXPECT_EQ(wideCut.chopped(marker.size()), QString(keep - 1, QChar(u'a')) + u"\U0001F600"_s);
}
