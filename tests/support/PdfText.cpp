/*
 * Runs pdfinfo and pdftotext as child processes and parses what they print: the page count from
 * pdfinfo's report, and one string per page from pdftotext split on its form feeds.
 */
#include "PdfText.h"

#include <QProcess>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace PdfText {

QString Run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // Waits at most 60 seconds, and a timeout or a nonzero exit gives an empty string.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

int Pages(const QString &file)
{
    static const QRegularExpression pages(u"Pages:\\s+(\\d+)"_s);
    return pages.match(Run(u"pdfinfo"_s, { file })).captured(1).toInt();
}

QStringList PageTexts(const QString &file)
{
    static const QRegularExpression space(u"\\s+"_s);
    QStringList pages = Run(u"pdftotext"_s, { u"-layout"_s, file, u"-"_s }).split(u'\f');
    // pdftotext ends the last page with a form feed, so the split leaves a blank last piece; empty
    // output becomes an empty list this way.
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.pop_back();
    for (QString &page : pages)
        page.remove(space);
    return pages;
}

} // namespace PdfText
