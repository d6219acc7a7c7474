/*
 * Small shared helpers: prompts through the global GPrompter, a reversible per-character scramble,
 * date ranges for week and month shortcuts, cutting text by code points, and the temporary folder
 * path.
 */
#include "ZqLib.h"

#include "Prompter.h"
#include "SafeFiles.h"

using namespace Qt::StringLiterals;

namespace {
// The key of the scrambler; changing it makes stored texts unreadable.
constexpr char16_t ScrambleKey[] = u"kqmzhtvrdy";
} // namespace

void ShowInfo(const QString &text)
{
    GPrompter().Message(Prompter::Icon::Information, u"\r\n"_s + text + u"\t"_s);
}

bool ConfirmDelete(const QString &name)
{
    const QString what = name.isEmpty() ? u"当前记录"_s : name;
    return GPrompter().OkCancel(Prompter::Icon::Warning, u"\r您确定要删除 %1 吗?\t\t"_s.arg(what));
}

QString Scramble(const QString &text)
{
    // Each UTF-16 unit is XORed with a value 0 to 9 picked by its position, so a second pass with
    // the same positions restores it. The key entry cycles every 10 characters, and the first
    // character uses index 1.
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const qsizetype n = i + 1; // 1-based position
        const char16_t k = ScrambleKey[n % 10]; // key position (n mod 10) + 1, 1-based
        out[i] = QChar(char16_t(out[i].unicode() ^ (k % 10)));
    }
    return out;
}

QString RepeatChar(QChar c, int count)
{
    return count > 0 ? QString(count, c) : QString();
}

QDateTime WeekStart(const QDateTime &now)
{
    // day of week counting Sunday as 1 and Saturday as 7
    const int dow = now.date().dayOfWeek() % 7 + 1;
    return now.addDays(1 - dow);
}

QDateTime WeekEnd(const QDateTime &now)
{
    return WeekStart(now).addDays(6);
}

QDateTime MonthStart(const QDateTime &now)
{
    const QDate d = now.date();
    return QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0));
}

QDateTime MonthEnd(const QDateTime &now)
{
    const QDate d = now.date();
    // Unlike the week end, this is midnight at the start of the last day, not the time of "now".
    return QDateTime(QDate(d.year(), d.month(), d.daysInMonth()), QTime(0, 0));
}

bool CutToWidth(QString &text, int width)
{
    qsizetype units = 0;
    int chars = 0;
    while (units < text.size()) {
        if (chars == width) {
            text.truncate(units);
            return true;
        }
        // A surrogate pair counts as one character. Example: width 2 on "a😀b" stops after 3 units
        // and answers true.
        const bool pair
            = text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
        ++chars;
    }
    return false;
}

QString TempPath()
{
    return SafeFiles::TempFolder() + u'/';
}
