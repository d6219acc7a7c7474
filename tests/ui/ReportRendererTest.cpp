/*
 * Checks TReportRenderer end to end. A fixture builds a three-field equipment dataset and expands
 * a list template over it through TReportTemplate. It renders the HTML to a PDF in a temporary
 * folder and reads the file back through PdfText, as a page count and one text per page. Every
 * render through pdf() also checks that the PDF's page count equals the renderer's PageCount().
 * Some tests change the static piece size and kept-cell limit of TReportRenderer, and TearDown
 * puts both back. Expected texts drop the template's spaces, e.g. 合计70台 for 合计 {{d0.count}} 台.
 */
#include "forms/ReportRenderer.h"

#include "data/DataSet.h"
#include "data/Errors.h"
#include "proj/Company.h"
#include "proj/ReportTemplate.h"
#include "support/PdfText.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Page count of a written PDF; pdf() compares it with the renderer's own count.
int pdfPages(const QString &file)
{
    return PdfText::Pages(file);
}

// One string per page, in page order. Tests search these for the header row, the running header
// and page numbers, and compare whole lists between renderings that must give the same pages.
QStringList pdfText(const QString &file)
{
    return PdfText::PageTexts(file);
}

// Renders a list template over a list of equipment to a PDF.
class ReportRendererTest : public ::testing::Test
{
protected:
    // Fields are added before CreateDataSet builds the set, and their pointers are kept so fill()
    // can write rows. An invalid temporary folder stops the test before any file is written.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        code = list.AddField(TFieldType::WideString, u"Code"_s, 30, true, u"设备编号"_s);
        name = list.AddField(TFieldType::WideString, u"EqiName"_s, 30, true, u"设备名称"_s);
        value = list.AddField(TFieldType::Float, u"Value"_s, 0, true, u"原值"_s);
        list.CreateDataSet();
        company.CompanyName = u"澄衡重工"_s;
    }
    // Both settings are static, so a test that lowers them would otherwise change how every later
    // test lays out its pages.
    void TearDown() override
    {
        TReportRenderer::SetRowsPerPiece(300);
        TReportRenderer::SetCellsKept(400000);
    }

    // Row i gets a Code zero-padded to six digits (7 gives EQ-000007) and a name with angle
    // brackets that must print as text, not become a tag. Its Value is i, so 70 rows total 70·71/2
    // = 2485.
    void fill(int rows)
    {
        for (int i = 1; i <= rows; ++i) {
            list.Append();
            code->SetAsString(u"EQ-%1"_s.arg(i, 6, 10, QChar(u'0')));
            name->SetAsString(u"车床 <%1>"_s.arg(i));
            value->SetAsFloat(i);
            list.Post();
        }
    }

    // The operator and timestamp are fixed so the expanded HTML does not depend on the clock. The
    // dataset is registered as d0, the name the template's sections and totals use.
    QString expand(const QString &templateText)
    {
        TReportTemplate rep;
        rep.AddStandardVariables(company, u"张三"_s, u"zhangsan"_s, QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
        rep.AddDataSet(u"d0"_s, &list);
        return rep.Expand(templateText);
    }

    // Returns the path so callers can read the PDF back; the page-count check runs on every render
    // that goes through this helper.
    QString pdf(const QString &html, const QString &fileName = u"out.pdf"_s)
    {
        const QString file = dir.filePath(fileName);
        TReportRenderer r(html);
        r.PrintToPdf(file);
        EXPECT_EQ(pdfPages(file), r.PageCount());
        return file;
    }

    // The header meta gives the running line looked for on every page. The thead row is the header
    // expected once per page, and the closing paragraph gives the count and the Value total.
    const QString listTemplate
        = u"<html><head><meta name=\"header\" content=\"{{u_Company}} 设备清单\"></head><body>"
          "<h2>{{u_Company}}</h2><table border=\"1\" width=\"100%\"><thead><tr><th>设备编号</th><th>设备名称</th>"
          "<th>原值</th></tr></thead><tbody>{{#d0.rows}}<tr><td>{{Code}}</td><td>{{EqiName}}</td><td>{{Value}}</td>"
          "</tr>{{/d0.rows}}</tbody></table><p>合计 {{d0.count}} 台 原值 {{d0.sum_Value}}</p></body></html>"_s;

    QTemporaryDir dir;
    TDataSet list;
    TField *code = nullptr;
    TField *name = nullptr;
    TField *value = nullptr;
    TCompany company;
};

// 70 rows fill two pages. With 300 rows per piece the list is one piece; with 30 it is split into
// 30, 30 and 10 rows. Both must give the same two pages.
TEST_F(ReportRendererTest, AListOverTwoPagesHasItsHeaderRowAndPageNumbersOnEachPage)
{
    fill(70);
    const QString html = expand(listTemplate);
    // laid out whole, and a few rows at a time: the same pages
    for (const int rowsPerPiece : { 300, 30 }) {
        SCOPED_TRACE(rowsPerPiece);
        TReportRenderer::SetRowsPerPiece(rowsPerPiece);
        const QStringList pages = pdfText(pdf(html));
        ASSERT_EQ(pages.size(), 2);
        QString all;
        for (int i = 0; i < 2; ++i) {
            // Exactly one header row per page: the thead is repeated after the page break and not
            // doubled where one piece ends and the next begins.
            EXPECT_EQ(pages[i].count(u"设备编号"_s), 1) << pages[i].toStdString();
            EXPECT_TRUE(pages[i].contains(u"澄衡重工设备清单"_s));
            EXPECT_TRUE(pages[i].contains(u"第%1页共2页"_s.arg(i + 1)));
            all += pages[i];
        }
        EXPECT_TRUE(pages[0].contains(u"EQ-000001"_s));
        EXPECT_TRUE(pages[1].contains(u"EQ-000070"_s));
        EXPECT_TRUE(pages[1].contains(u"合计70台原值2485"_s));
        // every row once, in order, its text as written
        qsizetype at = 0;
        for (int i = 1; i <= 70; ++i) {
            // Searching from just past the previous row proves order. ASSERT_GT(next, at - 1)
            // means next >= at, so a missing row (-1) fails with its number.
            const qsizetype next = all.indexOf(u"EQ-%1"_s.arg(i, 6, 10, QChar(u'0')), at);
            ASSERT_GT(next, at - 1) << i;
            at = next + 1;
            EXPECT_TRUE(all.contains(u"车床<%1>"_s.arg(i)));
        }
        // Counting EQ-0 catches a row printed twice, e.g. repeated across a page or piece break,
        // which the ordered search alone would let pass.
        EXPECT_EQ(all.count(u"EQ-0"_s), 70);
    }
}

TEST_F(ReportRendererTest, PiecesFillTheirPagesAsTheWholeListDoes)
{
    // 1000 rows must give more than ten pages. 5000 rows per piece keeps them in one piece, and 50
    // splits them into twenty; every page text must match.
    fill(1000);
    const QString html = expand(listTemplate);
    TReportRenderer::SetRowsPerPiece(5000);
    const QStringList whole = pdfText(pdf(html, u"whole.pdf"_s));
    TReportRenderer::SetRowsPerPiece(50);
    const QStringList pieces = pdfText(pdf(html, u"pieces.pdf"_s));
    ASSERT_GT(whole.size(), 10);
    EXPECT_EQ(pieces, whole);
    // pieces laid out a second time for painting give the same pages
    TReportRenderer::SetCellsKept(400);
    EXPECT_EQ(pdfText(pdf(html, u"again.pdf"_s)), whole);
    // A limit of 0 keeps no cells at all, the far end of the same case.
    TReportRenderer::SetCellsKept(0);
    EXPECT_EQ(pdfText(pdf(html, u"all-again.pdf"_s)), whole);
}

TEST_F(ReportRendererTest, APrinterGetsThePagesOfThePdfAndAnUnwritableFileIsRefused)
{
    fill(70);
    const QString html = expand(listTemplate);
    // The PDF written by PrintToPdf is the reference: printing through a QPrinter set to PDF
    // output must give the same page texts.
    const QStringList expected = pdfText(pdf(html));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(u"printer.pdf"_s));
    TReportRenderer r(html);
    r.Print(&printer);
    EXPECT_EQ(r.PageCount(), 2);
    EXPECT_EQ(pdfText(dir.filePath(u"printer.pdf"_s)), expected);

    try {
        // A path under a folder that does not exist must raise EZqError with the user-facing
        // message; reaching ADD_FAILURE means the renderer returned without an error.
        TReportRenderer(html).PrintToPdf(dir.filePath(u"no/such/folder/out.pdf"_s));
        ADD_FAILURE() << "wrote to a missing folder";
    } catch (const EZqError &e) {
        EXPECT_EQ(e.Message(), u"无法输出报表：打印机或文件不可用。"_s);
    }
}

TEST_F(ReportRendererTest, APdfReplacesALinkAtItsNameAndNeverWritesThroughIt)
{
    fill(3);
    const QString target = dir.filePath(u"elsewhere.txt"_s);
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    const QString file = dir.filePath(u"linked.pdf"_s);
    // linked.pdf is a symbolic link to a text file. After rendering it must be a regular PDF, and
    // the link target must still hold its bytes.
    ASSERT_TRUE(QFile::link(target, file));
    TReportRenderer(expand(listTemplate)).PrintToPdf(file);
    EXPECT_FALSE(QFileInfo(file).isSymLink());
    EXPECT_EQ(pdfPages(file), 1);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
    // nothing of the work is left beside it
    EXPECT_EQ(QDir(dir.path()).entryList({ u".*.tmp"_s }, QDir::Files | QDir::Hidden).size(), 0);
}

TEST_F(ReportRendererTest, HostileValuesArePrintedAsWritten)
{
    QFile file(QStringLiteral(CHENGHENG_TESTDATA "/hostile-texts.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList texts;
    // the lines of printable ASCII: the text extraction of the check does
    // not give invisible, combining and rare characters back as written
    for (const QByteArray &line : file.readAll().split('\n')) {
        // Bytes outside 0x20..0x7e fail this check, so lines with tabs or any non-ASCII character
        // are left out.
        const bool ascii = std::all_of(line.begin(), line.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
        if (!line.startsWith('#') && !line.trimmed().isEmpty() && ascii)
            texts << QString::fromLatin1(line);
    }
    // At least 20 usable lines guard against a data file that was emptied or lost its ASCII lines.
    ASSERT_GT(texts.size(), 20);
    // Three HTML pieces are written into the name column: a table break with a heading, an image
    // from a code URL, and entities. Each must print as its literal text.
    texts << u"</td></tr></table><h1>标题</h1>"_s << u"<img src=\"qr:x\">"_s << u"&amp;&lt;"_s;
    for (const QString &t : texts) {
        list.Append();
        code->SetAsString(u"EQ-%1"_s.arg(list.RecordCount() + 1));
        name->SetAsString(t);
        list.Post();
    }
    const QString all = pdfText(pdf(expand(listTemplate))).join(QString());
    static const QRegularExpression space(u"\\s+"_s);
    qsizetype at = 0;
    for (const QString &t : texts) {
        // Whitespace is removed from each expected text because the extracted page text does not
        // keep it as written.
        const qsizetype next = all.indexOf(QString(t).remove(space), at);
        EXPECT_GE(next, at) << t.toStdString();
        // The search position moves only when a value is found, so one missing value is reported
        // once without making the later ones fail too.
        if (next >= at)
            at = next + 1;
    }
    // The count after the table must still print, with every appended row counted.
    EXPECT_TRUE(all.contains(u"合计%1台"_s.arg(texts.size())));
}

TEST_F(ReportRendererTest, AListWithoutRowsRendersOnePage)
{
    // An empty dataset still gives one page, with the zero count and its page number.
    const QStringList pages = pdfText(pdf(expand(listTemplate)));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(u"合计0台"_s));
    EXPECT_TRUE(pages[0].contains(u"第1页共1页"_s));
}

TEST_F(ReportRendererTest, PageSetupComesFromTheTemplate)
{
    // Each case is the head of a template and the page size, orientation and margins the renderer
    // must read from it.
    const struct
    {
        QString head;
        QPageSize::PageSizeId size;
        QPageLayout::Orientation orientation;
        QMarginsF margins;
    } cases[] = {
        { QString(), QPageSize::A4, QPageLayout::Portrait, { 15, 15, 15, 15 } },
        { u"<meta name=\"page-size\" content=\"a5\"><meta name=\"orientation\" content=\"landscape\">"_s,
          QPageSize::A5,
          QPageLayout::Landscape,
          { 15, 15, 15, 15 } },
        { u"<meta name=\"margins\" content=\"10, 20, 30, 40\">"_s,
          QPageSize::A4,
          QPageLayout::Portrait,
          { 40, 10, 20, 30 } },
        { u"<meta name=\"page-size\" content=\"huge\"><meta name=\"margins\" content=\"8\">"_s,
          QPageSize::A4,
          QPageLayout::Portrait,
          { 8, 8, 8, 8 } },
    };
    // Margins written as 10, 20, 30, 40 arrive as QMarginsF(40, 10, 20, 30), which is left, top,
    // right, bottom; so the meta lists top, right, bottom, left. An unknown size (huge) falls back
    // to A4, and a single margin value applies to all four sides. With no meta the page is A4
    // portrait with 15 all round.
    for (const auto &c : cases) {
        const TReportRenderer r(u"<html><head>"_s + c.head + u"</head><body>x</body></html>"_s);
        EXPECT_EQ(r.PageLayout().pageSize().id(), c.size) << c.head.toStdString();
        EXPECT_EQ(r.PageLayout().orientation(), c.orientation) << c.head.toStdString();
        EXPECT_EQ(r.PageLayout().margins(), c.margins) << c.head.toStdString();
    }
}

TEST_F(ReportRendererTest, ACodeSectionMakesAnImageAndNothingElseIsLoaded)
{
    fill(1);
    // a real local picture, which the report must not read
    const QString local = dir.filePath(u"local.png"_s);
    // A 40×40 red picture on disk, the size the PDF image list is checked against at the end.
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(local));

    // The code sections become img tags, qr:EQ-000001 for the QR code. Beside them are images by
    // file URL, relative path and HTTP, and a stylesheet by file URL, none of which may be
    // fetched.
    const QString html = expand(u"<p>{{#qrcode}}{{d0.Code}}{{/qrcode}}</p><p>{{#barcode}}{{d0.Code}}{{/barcode}}</p>"
                                "<img src=\"file://"_s
                                + local + u"\"><img src=\"local.png\"><img src=\"http://127.0.0.1:9/x.png\">"_s
                                + u"<link rel=\"stylesheet\" href=\"file://"_s + local + u"\">"_s);
    EXPECT_TRUE(html.contains(u"<img src=\"qr:EQ-000001\">"_s));

    // CodeImage makes a square image from a qr: URL and an image from code128:, also for
    // percent-encoded text. It gives a null image for a file URL and for a qr: URL with no text.
    const QImage qr = TReportRenderer::CodeImage(QUrl(u"qr:EQ-000001"_s));
    ASSERT_FALSE(qr.isNull());
    EXPECT_EQ(qr.width(), qr.height());
    EXPECT_FALSE(TReportRenderer::CodeImage(QUrl(u"code128:EQ-000001"_s)).isNull());
    EXPECT_FALSE(TReportRenderer::CodeImage(QUrl(u"qr:%E4%B8%AD%20%22x%22"_s)).isNull());
    EXPECT_TRUE(TReportRenderer::CodeImage(QUrl::fromLocalFile(local)).isNull());
    EXPECT_TRUE(TReportRenderer::CodeImage(QUrl(u"qr:"_s)).isNull());

    const QString file = pdf(html);
    // one line per image after a title and a rule: the QR code and the bar
    // code, and perhaps the small marks of images that were refused, never
    // the local picture
    const QStringList lines = PdfText::Run(u"pdfimages"_s, { u"-list"_s, file }).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 2);
    QStringList images;
    // Columns used: 2 is the type, 3 the width, 4 the height. Anything 16 pixels wide or less is
    // taken as the mark of a refused image and skipped.
    for (const QString &line : lines.mid(2)) {
        const QStringList cols = line.split(u' ', Qt::SkipEmptyParts);
        ASSERT_GT(cols.size(), 5);
        if (cols[2] == u"image"_s && cols[3].toInt() > 16)
            images << cols[3] + u'x' + cols[4];
    }
    ASSERT_EQ(images.size(), 2) << lines.join(u'\n').toStdString();
    // The first image is the QR code at the size CodeImage gives it, and no image has the local
    // picture's 40x40 size.
    EXPECT_EQ(images[0], u"%1x%1"_s.arg(qr.width()));
    EXPECT_FALSE(images.contains(u"40x40"_s));
}

TEST_F(ReportRendererTest, TenThousandRowsDoNotStall)
{
    // 10,000 rows, with each timed step printed so a slow run shows where the time went. Expansion
    // and rendering together must finish within 60 seconds and give more than 150 pages.
    fill(10000);
    QElapsedTimer timer;
    timer.start();
    const QString html = expand(listTemplate);
    const qint64 expanded = timer.elapsed();
    const QString file = dir.filePath(u"big.pdf"_s);
    TReportRenderer r(html);
    r.PrintToPdf(file);
    std::cout << "10000 rows: expand " << expanded << " ms, total " << timer.elapsed() << " ms, " << r.PageCount()
              << " pages\n";
    EXPECT_GT(r.PageCount(), 150);
    EXPECT_EQ(pdfPages(file), r.PageCount());
    EXPECT_LT(timer.elapsed(), 60000);
}

} // namespace
