/*
 * Checks MiscTool's date and clock helpers: the text forms of dates and times without zero
 * padding, a weekday numbering, the live clock readings, and the fixed default start values.
 */
#include "util/MiscTool.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <gtest/gtest.h>

TEST(MiscToolDate, TextsOfFixedInstantsHaveNoLeadingZeros)
{
    struct Case
    {
        QDateTime instant;
        QString date;
        QString time;
    };
    // Single-digit month, day, hour, minute and second are written bare, so five minutes past
    // becomes 5 rather than 05, and midnight gives 0:0:0.
    const Case cases[] = {
        {{QDate(2026, 12, 5), QTime(9, 5, 3)}, "2026-12-5", "9:5:3"},
        {{QDate(2027, 3, 9), QTime(23, 59, 59)}, "2027-3-9", "23:59:59"},
        {{QDate(2027, 1, 1), QTime(0, 0, 0)}, "2027-1-1", "0:0:0"},
        {{QDate(1970, 10, 31), QTime(12, 30, 10)}, "1970-10-31", "12:30:10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instant.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(MiscTool::dateText(c.instant.date()), c.date);
        EXPECT_EQ(MiscTool::timeText(c.instant.time()), c.time);
    }
}

TEST(MiscToolDate, WeekdayNumberStartsOnSunday)
{
    struct Case
    {
        QDate date;
        quint64 expected;
    };
    // Sunday is 1 and Saturday is 7. An invalid date gives 0, which lies outside that range.
    const Case cases[] = {
        {QDate(2024, 1, 7), 1},  // Sunday
        {QDate(2024, 1, 8), 2},  // Monday
        {QDate(2024, 1, 10), 4}, // Wednesday
        {QDate(2024, 1, 13), 7}, // Saturday
        {QDate(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(MiscTool::weekdayNumber(c.date), c.expected);
    }
}

TEST(MiscToolDate, ClockReadingsAgreeWithTheClock)
{
    // A midnight between the readings may change the date, so either side is accepted.
    const QDate before = QDate::currentDate();
    const QString now = MiscTool::getNow();
    const quint64 weekday = MiscTool::getDate();
    const QDate fields(int(MiscTool::getYear()), int(MiscTool::getMonth()), int(MiscTool::getDay()));
    const QDate after = QDate::currentDate();

    // Expects a year of four or more digits, other fields of one or two digits, and one space
    // between date and time. This matches the unpadded forms that dateText and timeText produce.
    const QRegularExpression shape(R"(^(\d{4,}-\d{1,2}-\d{1,2}) \d{1,2}:\d{1,2}:\d{1,2}$)");
    const QRegularExpressionMatch match = shape.match(now);
    ASSERT_TRUE(match.hasMatch()) << now.toStdString();
    const QString nowDate = match.captured(1);
    EXPECT_TRUE(nowDate == MiscTool::dateText(before) || nowDate == MiscTool::dateText(after)) << now.toStdString();

    EXPECT_GE(weekday, 1u);
    EXPECT_LE(weekday, 7u);
    EXPECT_TRUE(weekday == MiscTool::weekdayNumber(before) || weekday == MiscTool::weekdayNumber(after));
    // Year, month and day, read separately, must together make one of the two dates.
    EXPECT_TRUE(fields == before || fields == after);

    EXPECT_LE(MiscTool::getHour(), 23u);
    EXPECT_LE(MiscTool::getMinute(), 59u);
    // Allowing 60 rather than 59 leaves room for a leap second.
    EXPECT_LE(MiscTool::getSecond(), 60u);
}

TEST(MiscToolDate, DefaultStart)
{
    // Unlike dateText, these defaults are zero-padded fixed strings.
    EXPECT_EQ(MiscTool::getDefaultStartDate(), "1970-01-01");
    EXPECT_EQ(MiscTool::getDefaultStartTime(), "1970-01-01 00:00:00");
}
