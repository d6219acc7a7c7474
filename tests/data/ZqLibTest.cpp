/*
 * Tests the shared helpers in ZqLib and ZqDate. It covers the texts and icons of prompts recorded
 * by a scripted prompter, a character scramble that undoes itself, character repetition, week and
 * month bounds, fixed-format date text and parsing, and cutting text to a character width. Each
 * test builds its inputs inline and checks exact results. The date test sets a non-C default
 * locale and then returns it to C, so later tests see the C locale again.
 */
#include "data/ZqLib.h"

#include "data/DateUtils.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ZqLib, MessagesCarryTheirMargins)
{
    // Records each shown message with its icon; the expected texts include the leading carriage
    // return and the trailing tabs that the helpers add as margins.
    ScriptedPrompter p;
    ShowInfo(u"保存成功"_s);
    EXPECT_EQ(p.LastText(), u"\r\n保存成功\t"_s);
    EXPECT_EQ(p.Entries().back().icon, Prompter::Icon::Information);

    // Queues the answer the next confirmation gets, so ConfirmDelete returns it; with no argument
    // the name shown is the default seen in the expected text.
    p.QueueOk(true);
    EXPECT_TRUE(ConfirmDelete());
    EXPECT_EQ(p.LastText(), u"\r您确定要删除 当前记录 吗?\t\t"_s);
    EXPECT_EQ(p.Entries().back().icon, Prompter::Icon::Warning);
    p.QueueOk(false);
    EXPECT_FALSE(ConfirmDelete(u"数控车床"_s));
    EXPECT_EQ(p.LastText(), u"\r您确定要删除 数控车床 吗?\t\t"_s);
}

TEST(ZqLib, ScrambleIsItsOwnInverseAndKeepsTheLength)
{
    // Covers empty, one- and two-character, long mixed and non-Latin text, so length and the round
    // trip are checked at the edges too.
    const QString texts[] = { u""_s, u"a"_s, u"sa"_s, u"P@ssw0rd!2024"_s, u"0123456789abcdefghij"_s, u"密码"_s };
    for (const QString &t : texts) {
        const QString s = Scramble(t);
        EXPECT_EQ(s.size(), t.size());
        EXPECT_EQ(Scramble(s), t);
    }
    EXPECT_NE(Scramble(u"password"_s), u"password"_s);
    // each character is changed by its position only
    EXPECT_EQ(Scramble(u"aaaaaaaaaaa"_s).at(0), Scramble(u"aaaaaaaaaaa"_s).at(10));
}

TEST(ZqLib, RepeatChar)
{
    EXPECT_EQ(RepeatChar(u'-', 3), u"---"_s);
    // Zero and negative counts both give an empty string rather than failing.
    EXPECT_EQ(RepeatChar(u'-', 0), QString());
    EXPECT_EQ(RepeatChar(u'-', -2), QString());
}

TEST(ZqLib, WeekRunsFromSundayToSaturdayKeepingTheTime)
{
    const QTime t(14, 30);
    struct Case
    {
        QDate day, start;
    } cases[] = {
        { QDate(2024, 5, 5), QDate(2024, 5, 5) }, // a Sunday
        { QDate(2024, 5, 11), QDate(2024, 5, 5) }, // a Saturday
        { QDate(2024, 5, 8), QDate(2024, 5, 5) }, // a Wednesday
        { QDate(2024, 1, 2), QDate(2023, 12, 31) },
    };
    // The cases cover the first and last day of a week, a mid-week day and a week that starts in
    // the previous year; the time of day must come through both bounds unchanged.
    for (const Case &c : cases) {
        EXPECT_EQ(WeekStart(QDateTime(c.day, t)), QDateTime(c.start, t)) << c.day.toString().toStdString();
        EXPECT_EQ(WeekEnd(QDateTime(c.day, t)), QDateTime(c.start.addDays(6), t));
    }
}

TEST(ZqLib, MonthBoundsAreMidnights)
{
    const QTime t(9, 0);
    // The month end is the last day at midnight, so the input's time is dropped; the two February
    // cases cover a leap year and a common year.
    EXPECT_EQ(MonthEnd(QDateTime(QDate(2024, 1, 31), t)), QDateTime(QDate(2024, 1, 31), QTime(0, 0)));
    EXPECT_EQ(MonthEnd(QDateTime(QDate(2024, 2, 10), t)), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    EXPECT_EQ(MonthEnd(QDateTime(QDate(2023, 2, 10), t)), QDateTime(QDate(2023, 2, 28), QTime(0, 0)));
    EXPECT_EQ(MonthStart(QDateTime(QDate(2024, 2, 10), t)), QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    // The temporary path is expected to end with a separator.
    EXPECT_TRUE(TempPath().endsWith(u'/'));
}

TEST(ZqDate, FixedFormatsWhateverTheLocale)
{
    // A non-C default locale shows that the formats do not follow the locale; it is set back to C
    // below.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const QDateTime dt(QDate(2024, 5, 1), QTime(8, 5, 9));
    EXPECT_EQ(ZqDate::DateTimeToStr(dt), u"2024-05-01 08:05:09"_s);
    EXPECT_EQ(ZqDate::DateToStr(dt), u"2024-05-01"_s);
    // A value exactly at midnight is written as the date alone.
    EXPECT_EQ(ZqDate::DateTimeToStr(QDateTime(QDate(2024, 5, 1), QTime(0, 0))), u"2024-05-01"_s);
    QLocale::setDefault(QLocale::c());

    struct Case
    {
        const char *text;
        bool ok;
        QDateTime value;
    } cases[] = {
        { "2024-05-01", true, QDateTime(QDate(2024, 5, 1), QTime(0, 0)) },
        { "2024-05-01 08:05:09", true, dt },
        { "2024-05-01T08:05:09.250", true, QDateTime(QDate(2024, 5, 1), QTime(8, 5, 9, 250)) },
        { "2024/05/01 08:05", true, QDateTime(QDate(2024, 5, 1), QTime(8, 5)) },
        { "2024-02-30", false, {} },
        { "01/05/2024", false, {} },
        { "2024-05-01 25:00:00", false, {} },
        { "", false, {} },
    };
    for (const Case &c : cases) {
        ZqDate::Packed p;
        // ParsePacked takes a pointer and a byte length, here from strlen; slashes and fractional
        // seconds are accepted, while an impossible day, day-first order, hour 25 and empty text
        // fail.
        EXPECT_EQ(ZqDate::ParsePacked(c.text, std::strlen(c.text), p), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(ZqDate::Unpack(p), c.value) << c.text;
        }
    }
}

TEST(ZqLib, CutToWidthCountsCharactersAsTheDatabaseDoes)
{
    // This character lies outside the Basic Multilingual Plane and takes two UTF-16 units, which
    // the width count must treat as one.
    const QString emoji = QString::fromUcs4(U"😀");
    const struct
    {
        QString text;
        int width;
        QString cut;
        bool changed;
    } cases[] = {
        { u"设备管理"_s, 2, u"设备"_s, true },
        { u"abc"_s, 3, u"abc"_s, false },
        { u"abc"_s, 5, u"abc"_s, false },
        { emoji + emoji + u"x"_s, 2, emoji + emoji, true }, // a pair is one character, never split
        { QString(), 0, QString(), false },
    };
    for (const auto &c : cases) {
        QString t = c.text;
        // CutToWidth shortens the string in place and returns whether it changed it; a width at or
        // above the length leaves it as it is.
        EXPECT_EQ(CutToWidth(t, c.width), c.changed) << c.text.toStdString();
        EXPECT_EQ(t, c.cut);
    }
}
