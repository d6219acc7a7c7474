/*
 * Routes file and link opening through one installed hook when present, otherwise through the
 * desktop services, with an information message when nothing opens it. SetDocumentOpener swaps the
 * single global hook for both functions and returns the old one for restoring.
 */
#include "FileOpener.h"

#include "data/ZqLib.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
DocumentOpener g_opener;
}

DocumentOpener SetDocumentOpener(DocumentOpener opener)
{
    DocumentOpener old = std::move(g_opener);
    g_opener = std::move(opener);
    return old;
}

bool OpenDocument(const QString &path)
{
    if (g_opener)
        return g_opener(path);
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())))
        return true;
    ShowInfo(u"没有找到可以打开文件的程序:\r\n%1\r\n请安装相应的程序(例如 LibreOffice)后再打开."_s.arg(path));
    return false;
}

bool OpenLink(const QUrl &url)
{
    // The hook gets the fully encoded address as text, so files and links share one string
    // signature.
    if (g_opener)
        return g_opener(url.toString(QUrl::FullyEncoded));
    if (QDesktopServices::openUrl(url))
        return true;
    ShowInfo(u"没有找到可以打开这个地址的程序:\r\n%1"_s.arg(url.toDisplayString()));
    return false;
}
