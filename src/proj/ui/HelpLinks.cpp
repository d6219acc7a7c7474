/*
 * Opens the configured web site, or a mailto link that MailUrl builds, through OpenLink after
 * checking the configured address.
 */
#include "HelpLinks.h"

#include "data/ZqLib.h"
#include "grids/FileOpener.h"
#include "proj/KeyValue.h"
#include "proj/ZqProj.h"

#include <QStringList>
#include <QUrl>

using namespace Qt::StringLiterals;

bool BrowseWebSite()
{
    const QString address = GKeyValue->WebAddress().trimmed();
    if (address.isEmpty()) {
        ShowInfo(u"没有设置官方网站地址。"_s);
        return false;
    }
    // fromUserInput turns a bare host such as example.com into an http URL, so only an explicit
    // other scheme, e.g. ftp, is refused below.
    const QUrl url = QUrl::fromUserInput(address);
    if (!url.isValid() || (url.scheme() != u"http"_s && url.scheme() != u"https"_s)) {
        ShowInfo(u"官方网站地址不正确:\r\n%1"_s.arg(address));
        return false;
    }
    return OpenLink(url);
}

QUrl MailUrl(const QString &address, const QString &subject, const QString &body)
{
    QUrl url;
    url.setScheme(u"mailto"_s);
    url.setPath(address);
    // each value encoded on its own, so "&" or "=" in a text stays text
    QStringList query;
    if (!subject.isEmpty())
        query << u"subject="_s + QString::fromLatin1(QUrl::toPercentEncoding(subject));
    if (!body.isEmpty())
        query << u"body="_s
                + QString::fromLatin1(
                     QUrl::toPercentEncoding(QString(body).replace(u"\r\n"_s, u"\n"_s).replace(u'\n', u"\r\n"_s)));
    if (!query.isEmpty())
        url.setQuery(query.join(u'&'), QUrl::StrictMode);
    return url;
}

bool SendMailMessage(const QString &subject, const QString &body)
{
    const QString address = GKeyValue->MailAddress().trimmed();
    if (address.isEmpty()) {
        ShowInfo(u"没有设置电子邮件地址。"_s);
        return false;
    }
    // A '?' would start a query inside the address and a space cannot stand in it, so both are
    // refused, as is a missing '@'.
    if (!address.contains(u'@') || address.contains(u'?') || address.contains(u' ')) {
        ShowInfo(u"电子邮件地址不正确:\r\n%1"_s.arg(address));
        return false;
    }
    // An empty subject becomes the program's title.
    return OpenLink(MailUrl(address, subject.isEmpty() ? ZqProj::AppTitle : subject, body));
}
