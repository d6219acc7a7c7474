#pragma once

#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QString>
#include <QTextDocument>
#include <QUrl>

class QPagedPaintDevice;
class QPrinter;

// Lays out an expanded report template (see proj/ReportTemplate.h) on pages
// and paints them to a PDF file or a printer.
//
// Page setup comes from <meta> elements of the template, each optional:
//   <meta name="page-size" content="A4">         A3, A4, A5, B5, Letter; A4 by default
//   <meta name="orientation" content="landscape"> portrait by default
//   <meta name="margins" content="15">           millimetres: one value, or top,right,bottom,left
//   <meta name="header" content="text">          a line at the top of every page
// Every page ends with "第 N 页 共 M 页". Rows of a table's <thead> repeat at
// the top of every page the table runs over (for the long list that is cut
// into pieces, leading rows of <th> cells count as its header too).
//
// A long list is laid out a few hundred rows at a time: one text document
// holding a whole ledger lays out far too slowly. The largest table of the
// report is cut into pieces; the rows that begin on a piece's last page move
// to the next piece, so pages stay full. The pages are counted first (every
// page shows the total); only a bounded number of laid-out pieces is held
// until they are painted, the others are laid out again when their turn comes.
//
// Images are only the codes of the template's code sections ("code128:…",
// "qr:…"), made here with Zint; no file and no network resource is read.
class TReportRenderer
{
public:
    explicit TReportRenderer(const QString &html);

    const QPageLayout &PageLayout() const { return m_pageLayout; }
    const QString &HeaderText() const { return m_header; }

    // Pages painted by the last Paint.
    int PageCount() const { return m_pageCount; }

    // Paints every page on the device, whose page layout is set first.
    // Returns the number of pages.
    int Paint(QPagedPaintDevice *device);
    void PrintToPdf(const QString &fileName);
    void Print(QPrinter *printer);

    // The image of a code reference, null for another scheme or a text the
    // code cannot carry.
    static QImage CodeImage(const QUrl &reference);

    // Rows of the largest table per laid-out piece; tests make it small.
    static void SetRowsPerPiece(int rows);
    // Table cells of laid-out pieces held from counting the pages to painting
    // them; the other pieces are laid out a second time. Tests make it small.
    static void SetCellsKept(qint64 cells);

private:
    QString m_html;
    QPageLayout m_pageLayout;
    QString m_header;
    int m_pageCount = 0;
};

// A text document of a report: it makes the code images of the template's
// code sections itself and loads nothing else, no file and no network
// resource a template names.
class TReportDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};
