#pragma once

#include <QString>

class QUrl;

// The help menu's ways to reach the program's makers: the web site and the
// mail address kept in the key-value store (GKeyValue), opened with the
// desktop. A missing address is a message, nothing opens.

// "浏览官方网站"; answers whether the desktop took the address.
bool BrowseWebSite();
// "发送电子邮件...": a new mail message to the address, with the subject and
// the text given; answers whether the desktop took it.
bool SendMailMessage(const QString &subject = QString(), const QString &body = QString());
// The mailto: address of such a message.
QUrl MailUrl(const QString &address, const QString &subject, const QString &body);
