#pragma once

#include <QString>
#include <QStringList>

// What a reader of a PDF finds in it, through poppler's command-line tools.
namespace PdfText {

// The standard output of one of the tools (pdfinfo, pdftotext, pdfimages);
// empty when it fails.
QString Run(const QString &program, const QStringList &args);
// The page count pdfinfo reports; 0 when the file cannot be read.
int Pages(const QString &file);
// The text of every page, without white space (the extraction puts blanks
// between Chinese and other letters as it likes).
QStringList PageTexts(const QString &file);

} // namespace PdfText
