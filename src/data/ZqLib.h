#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// Small helpers every part of the system uses.

// The information box: "\r\n", the text and "\t".
void ShowInfo(const QString &text);
// "\r您确定要删除 %s 吗?\t\t" with OK and Cancel; an empty name reads
// "当前记录". True only for OK.
bool ConfirmDelete(const QString &name = QString());
// Reversible scrambling of short texts (passwords in the configuration file):
// applying it twice gives the text back.
QString Scramble(const QString &text);
QString RepeatChar(QChar c, int count);

// Date ranges of the "this week" and "this month" shortcuts. The week runs
// from Sunday to Saturday and keeps the time of day of "now".
QDateTime WeekStart(const QDateTime &now = QDateTime::currentDateTime());
QDateTime WeekEnd(const QDateTime &now = QDateTime::currentDateTime());
QDateTime MonthStart(const QDateTime &now = QDateTime::currentDateTime());
QDateTime MonthEnd(const QDateTime &now = QDateTime::currentDateTime());

// Cuts a text to at most width characters (code points, as the database
// counts a column's width); answers whether anything was cut.
bool CutToWidth(QString &text, int width);

// The user's private folder for temporary files, ending with a "/" (see
// SafeFiles::TempFolder).
QString TempPath();

// List and tree items carry an integer id in their data (Qt::UserRole) as a
// variant; these two make and read it.
inline QVariant IntRef(int id)
{
    return QVariant(id);
}
inline int IntOf(const QVariant &ref)
{
    return ref.isValid() ? ref.toInt() : 0;
}
