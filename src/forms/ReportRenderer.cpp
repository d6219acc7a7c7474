#include "ReportRenderer.h"

#include "data/Errors.h"
#include "data/SafeFiles.h"
#include "proj/ReportTemplate.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <memory>
#include <vector>
#include <zint.h>

using namespace Qt::StringLiterals;

namespace {

int rowsPerPiece = 300;
// Table cells of laid-out pieces held between counting the pages and painting
// them; somewhat under a kilobyte each.
qint64 cellsKept = 400000;

QString metaContent(const QString &html, const QString &name)
{
    const QRegularExpression re(u"<meta\\s+name\\s*=\\s*\"%1\"\\s+content\\s*=\\s*\"([^\"]*)\""_s.arg(name),
                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(html);
    return m.hasMatch() ? TReportTemplate::UnescapeHtml(m.captured(1)).trimmed() : QString();
}

QPageLayout pageLayoutOf(const QString &html)
{
    const QString size = metaContent(html, u"page-size"_s).toUpper();
    QPageSize::PageSizeId id = QPageSize::A4;
    if (size == u"A3"_s)
        id = QPageSize::A3;
    else if (size == u"A5"_s)
        id = QPageSize::A5;
    else if (size == u"B5"_s)
        id = QPageSize::B5;
    else if (size == u"LETTER"_s)
        id = QPageSize::Letter;
    const auto orientation = metaContent(html, u"orientation"_s).compare(u"landscape"_s, Qt::CaseInsensitive) == 0
        ? QPageLayout::Landscape
        : QPageLayout::Portrait;
    QMarginsF margins(15, 15, 15, 15);
    const QStringList parts = metaContent(html, u"margins"_s).split(u',', Qt::SkipEmptyParts);
    std::vector<double> mm;
    for (const QString &p : parts) {
        bool ok = false;
        const double v = p.trimmed().toDouble(&ok);
        if (ok && v >= 0 && v <= 100)
            mm.push_back(v);
    }
    if (mm.size() == 1)
        margins = QMarginsF(mm[0], mm[0], mm[0], mm[0]);
    else if (mm.size() == 4)
        margins = QMarginsF(mm[3], mm[0], mm[1], mm[2]);
    return QPageLayout(QPageSize(id), orientation, margins, QPageLayout::Millimeter);
}

// The report cut around its largest table: the HTML before the table's rows,
// the header rows, the body rows and the HTML after them.
struct TSplitReport
{
    QString before; // up to and including <table ...>
    QString headerRows;
    QStringList rows;
    QString after; // from </table>
    bool split = false;
};

// The next "<tr" tag from a position, or -1. A plain search: a regular
// expression checks the whole text again at every call.
qsizetype rowStart(const QString &text, qsizetype from)
{
    while (true) {
        from = text.indexOf(u"<tr"_s, from, Qt::CaseInsensitive);
        if (from < 0 || from + 3 >= text.size())
            return -1;
        const QChar next = text.at(from + 3);
        if (next == u'>' || next.isSpace())
            return from;
        from += 3;
    }
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// The next "<table" tag from a position and the end of its opening tag, or
// -1. Plain searches: a regular expression running over a whole ledger's
// text gives up on its size.
qsizetype tableStart(const QString &text, qsizetype from, qsizetype *openEnd)
{
    while (true) {
        from = text.indexOf(u"<table"_s, from, Qt::CaseInsensitive);
        if (from < 0 || from + 6 >= text.size())
            return -1;
        if (!isWordChar(text.at(from + 6))) {
            const qsizetype close = text.indexOf(u'>', from + 6);
            if (close < 0)
                return -1;
            *openEnd = close + 1;
            return from;
        }
        from += 6;
    }
}

// The next "</table>" from a position and the end of the tag, or -1.
qsizetype tableEnd(const QString &text, qsizetype from, qsizetype *closeEnd)
{
    while (true) {
        from = text.indexOf(u"</table"_s, from, Qt::CaseInsensitive);
        if (from < 0)
            return -1;
        qsizetype at = from + 7;
        while (at < text.size() && text.at(at).isSpace())
            ++at;
        if (at < text.size() && text.at(at) == u'>') {
            *closeEnd = at + 1;
            return from;
        }
        from += 7;
    }
}

TSplitReport splitLargestTable(const QString &html)
{
    TSplitReport out;
    static const QRegularExpression sectionTag(u"</?(thead|tbody|tfoot)\\b[^>]*>"_s,
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression headCell(u"<th\\b"_s, QRegularExpression::CaseInsensitiveOption);

    // Each table from its opening tag to the first closing tag after it;
    // one with another table inside is laid out whole.
    qsizetype bestRows = 0;
    qsizetype bestInner = -1;
    qsizetype bestClose = -1;
    qsizetype pos = 0;
    while (true) {
        qsizetype innerStart = 0;
        if (tableStart(html, pos, &innerStart) < 0)
            break;
        qsizetype closeEnd = 0;
        const qsizetype close = tableEnd(html, innerStart, &closeEnd);
        if (close < 0)
            break;
        const QStringView inner = QStringView(html).mid(innerStart, close - innerStart);
        pos = closeEnd;
        if (inner.contains(u"<table"_s, Qt::CaseInsensitive))
            continue;
        const qsizetype n = inner.count(u"<tr"_s, Qt::CaseInsensitive);
        if (n > bestRows) {
            bestRows = n;
            bestInner = innerStart;
            bestClose = close;
        }
    }
    if (bestRows <= rowsPerPiece) {
        out.before = html;
        return out;
    }

    const QString inner = html.mid(bestInner, bestClose - bestInner);
    // Rows of a <thead> are header rows; without one, the leading rows of <th>.
    const qsizetype headEnd = inner.indexOf(u"</thead"_s, 0, Qt::CaseInsensitive);
    QString lead;
    QStringList rows;
    pos = rowStart(inner, 0);
    lead = inner.left(pos < 0 ? inner.size() : pos);
    lead.remove(sectionTag);
    int headerCount = 0;
    while (pos >= 0) {
        const qsizetype next = rowStart(inner, pos + 3);
        QString row = inner.mid(pos, next < 0 ? -1 : next - pos);
        if (headEnd >= 0 && pos < headEnd)
            ++headerCount;
        row.remove(sectionTag);
        rows << row;
        pos = next;
    }
    if (headEnd < 0)
        while (headerCount < rows.size() && rows[headerCount].contains(headCell))
            ++headerCount;

    out.before = html.left(bestInner) + lead;
    out.headerRows = rows.mid(0, headerCount).join(QString());
    out.rows = rows.mid(headerCount);
    out.after = html.mid(bestClose);
    out.split = true;
    return out;
}

QTextTable *largestTable(QTextFrame *frame, QTextTable *best = nullptr)
{
    for (QTextFrame *child : frame->childFrames()) {
        if (auto *t = qobject_cast<QTextTable *>(child))
            if (!best || t->rows() > best->rows())
                best = t;
        best = largestTable(child, best);
    }
    return best;
}

// One piece of the report: the rows [start, end) of its largest table (the
// first piece with what comes before the table, the last with what comes
// after it), how many of its pages are printed, and its laid-out document
// while it is held.
struct TPiece
{
    std::unique_ptr<QTextDocument> doc;
    qsizetype start = 0;
    qsizetype end = 0;
    bool first = true;
    int pages = 0;
};

} // namespace

TReportRenderer::TReportRenderer(const QString &html)
    : m_html(html)
    , m_pageLayout(pageLayoutOf(html))
    , m_header(metaContent(html, u"header"_s))
{ }

void TReportRenderer::SetRowsPerPiece(int rows)
{
    rowsPerPiece = qMax(2, rows);
}

void TReportRenderer::SetCellsKept(qint64 cells)
{
    cellsKept = qMax<qint64>(0, cells);
}

int TReportRenderer::Paint(QPagedPaintDevice *device)
{
    device->setPageLayout(m_pageLayout);
    QPainter painter(device);
    if (!painter.isActive())
        throw EZqError(u"无法输出报表：打印机或文件不可用。"_s);

    const int dpi = device->logicalDpiY();
    const QRectF area(QPointF(0, 0), QSizeF(m_pageLayout.paintRectPixels(dpi).size()));
    QFont font = painter.font();
    font.setPointSizeF(9);
    const QFontMetricsF fm(font, device);
    const double lineHeight = fm.height() * 1.6;
    const double headerHeight = m_header.isEmpty() ? 0 : lineHeight;
    const QSizeF body(area.width(), area.height() - headerHeight - lineHeight);

    const auto makeDoc = [&](const QString &html) {
        auto doc = std::make_unique<TReportDocument>();
        doc->documentLayout()->setPaintDevice(device);
        QFont base = doc->defaultFont();
        base.setPointSizeF(10);
        doc->setDefaultFont(base);
        doc->setDocumentMargin(0);
        doc->setPageSize(body);
        doc->setHtml(html);
        return doc;
    };

    // Counting the pages lays out every piece; the pieces are kept for
    // painting as long as they hold few cells, the others are laid out again
    // then, one at a time, so that a long list does not hold every page.
    std::vector<TPiece> pieces;
    qint64 keptCells = 0;
    const auto keepOrDrop = [&](TPiece &p) {
        const QTextTable *table = largestTable(p.doc->rootFrame());
        const qint64 cells = table ? qint64(table->rows()) * table->columns() : 0;
        if (keptCells + cells > cellsKept)
            p.doc.reset();
        else
            keptCells += cells;
    };
    const TSplitReport split = splitLargestTable(m_html);
    const auto pieceHtml = [&split](const TPiece &p) {
        const qsizetype n = split.rows.size();
        QString html = split.before;
        if (!p.first) {
            // later pieces repeat the head and the table's opening, not what came before it
            static const QRegularExpression bodyOpen(u"<body\\b[^>]*>"_s, QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch m = bodyOpen.match(split.before);
            html = split.before.left(m.hasMatch() ? m.capturedEnd() : 0)
                + split.before.mid(split.before.lastIndexOf(u"<table"_s, -1, Qt::CaseInsensitive));
        }
        html += u"<thead>"_s + split.headerRows + u"</thead><tbody>"_s;
        for (qsizetype i = p.start; i < p.end; ++i)
            html += split.rows[i];
        html += u"</tbody>"_s;
        html += p.end == n ? split.after : u"</table>"_s;
        return html;
    };
    if (!split.split) {
        TPiece p;
        p.doc = makeDoc(m_html);
        p.pages = p.doc->pageCount();
        pieces.push_back(std::move(p));
    } else {
        const qsizetype n = split.rows.size();
        qsizetype start = 0;
        qsizetype size = rowsPerPiece;
        bool first = true;
        while (true) {
            TPiece p;
            p.start = start;
            p.end = qMin(n, start + size);
            p.first = first;
            p.doc = makeDoc(pieceHtml(p));
            p.pages = p.doc->pageCount();
            if (p.end < n) {
                // The rows that begin on the last page start the next piece, so
                // that page is filled there. A piece that does not reach a
                // second page is laid out again with more rows.
                qsizetype carried = -1;
                QTextTable *table = p.pages > 1 ? largestTable(p.doc->rootFrame()) : nullptr;
                if (table) {
                    const int headerRows = table->format().headerRowCount();
                    const double lastTop = (p.pages - 1) * body.height();
                    for (int r = headerRows; r < table->rows(); ++r) {
                        const QTextBlock block = table->cellAt(r, 0).firstCursorPosition().block();
                        if (p.doc->documentLayout()->blockBoundingRect(block).top() >= lastTop) {
                            carried = r - headerRows;
                            break;
                        }
                    }
                }
                if (carried < 0 || (carried == 0 && !first)) {
                    size *= 2;
                    continue;
                }
                // the piece is laid out with all its rows when it is painted,
                // and the rows of its last page are not painted from it
                p.pages -= 1;
                start += carried;
            } else {
                start = p.end;
            }
            first = false;
            keepOrDrop(p);
            pieces.push_back(std::move(p));
            if (start >= n)
                break;
        }
    }

    int total = 0;
    for (const TPiece &p : pieces)
        total += p.pages;

    int number = 0;
    for (TPiece &p : pieces) {
        if (!p.doc)
            p.doc = makeDoc(pieceHtml(p));
        for (int page = 0; page < p.pages; ++page) {
            if (number > 0)
                device->newPage();
            ++number;
            painter.setFont(font);
            painter.setPen(Qt::black);
            if (!m_header.isEmpty())
                painter.drawText(QRectF(0, 0, area.width(), headerHeight), Qt::AlignHCenter | Qt::AlignTop, m_header);
            painter.drawText(QRectF(0, area.height() - lineHeight, area.width(), lineHeight),
                             Qt::AlignHCenter | Qt::AlignBottom, u"第 %1 页 共 %2 页"_s.arg(number).arg(total));

            painter.save();
            const double top = page * body.height();
            painter.translate(0, headerHeight - top);
            QAbstractTextDocumentLayout::PaintContext ctx;
            ctx.clip = QRectF(0, top, body.width(), body.height());
            ctx.palette.setColor(QPalette::Text, Qt::black);
            painter.setClipRect(ctx.clip);
            p.doc->documentLayout()->draw(&painter, ctx);
            painter.restore();
        }
        p.doc.reset();
    }
    m_pageCount = total;
    return total;
}

void TReportRenderer::PrintToPdf(const QString &fileName)
{
    // written beside the name and renamed over it when complete: a link in
    // the file's place is replaced, never followed, and a failed export
    // leaves no half-written file under the name
    const QString unavailable = u"无法输出报表：打印机或文件不可用。"_s;
    std::unique_ptr<SafeFiles::TReplacement> out;
    try {
        out = std::make_unique<SafeFiles::TReplacement>(fileName, SafeFiles::TReplacement::TAccess::AsUmask);
    } catch (const EZqError &) {
        throw EZqError(unavailable);
    }
    QFile file;
    if (!file.open(out->Handle(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        throw EZqError(unavailable);
    {
        QPdfWriter writer(&file);
        writer.setCreator(u"澄衡设备管理系统"_s);
        writer.setResolution(300);
        Paint(&writer);
    }
    const bool written = file.flush() && file.error() == QFileDevice::NoError;
    file.close();
    try {
        if (!written || !out->Commit())
            throw EZqError(unavailable);
    } catch (const EZqError &) {
        throw EZqError(unavailable);
    }
}

void TReportRenderer::Print(QPrinter *printer)
{
    Paint(printer);
}

QVariant TReportDocument::loadResource(int type, const QUrl &name)
{
    if (type == QTextDocument::ImageResource) {
        const QImage image = TReportRenderer::CodeImage(name);
        if (!image.isNull())
            return image;
    }
    return QVariant();
}

QImage TReportRenderer::CodeImage(const QUrl &reference)
{
    const QString scheme = reference.scheme().toLower();
    int symbology = 0;
    if (scheme == u"code128"_s)
        symbology = BARCODE_CODE128;
    else if (scheme == u"qr"_s)
        symbology = BARCODE_QRCODE;
    else
        return QImage();
    const QByteArray text = QUrl::fromPercentEncoding(reference.path(QUrl::FullyEncoded).toLatin1()).toUtf8();
    if (text.isEmpty())
        return QImage();

    zint_symbol *symbol = ZBarcode_Create();
    if (!symbol)
        return QImage();
    symbol->symbology = symbology;
    symbol->input_mode = UNICODE_MODE;
    symbol->scale = symbology == BARCODE_QRCODE ? 2.0f : 1.0f;
    symbol->show_hrt = symbology == BARCODE_QRCODE ? 0 : 1;
    QImage image;
    const int rc = ZBarcode_Encode_and_Buffer(symbol, reinterpret_cast<const unsigned char *>(text.constData()),
                                              int(text.size()), 0);
    if (rc < ZINT_ERROR && symbol->bitmap && symbol->bitmap_width > 0 && symbol->bitmap_height > 0) {
        image = QImage(symbol->bitmap, symbol->bitmap_width, symbol->bitmap_height, symbol->bitmap_width * 3,
                       QImage::Format_RGB888)
                    .copy();
    }
    ZBarcode_Delete(symbol);
    return image;
}
