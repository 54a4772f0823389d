/*
 * Checks MessageLine, the status text holder: how counts of rows are phrased, how several messages
 * share one line, and how shown, withdrawn and noted texts interact. A MessageLine writes into the
 * QLabel given to setLabel, and the tests read either that label or text().
 */
#include "browser/MessageLine.h"

#include "util/Localizer.h"

#include <QLabel>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Pairs the localizer key used when the count is 1 with the key used for any other count.
struct CountedText
{
    const char* oneKey;
    const char* manyKey;
};

// Every text that counts rows, where the count can be 1.
const CountedText kCountedTexts[] = {
    {"RowCountSoFarOne", "RowCountSoFar"}, {"RowCountStoppedOne", "RowCountStopped"},
    {"RowCountFailedOne", "RowCountFailed"}, {"ReadFailedOne", "ReadFailed"},
    {"CopyingOne", "Copying"}, {"ExportingOne", "Exporting"}, {"ExportedOne", "Exported"},
};

}  // namespace

TEST(MessageLineTest, OneRowIsSaidInTheSingularAndMoreInThePlural)
{
    for (const CountedText& counted : kCountedTexts) {
        // Each text keeps one placeholder after the count is filled in. arg fills it with x, so
        // the last check can demand that no % marker is left.
        const QString one = MessageLine::countText(1, counted.oneKey, counted.manyKey).arg(QStringLiteral("x"));
        const QString two = MessageLine::countText(2, counted.oneKey, counted.manyKey).arg(QStringLiteral("x"));
        const QString many = MessageLine::countText(1234, counted.oneKey, counted.manyKey).arg(QStringLiteral("x"));
        EXPECT_TRUE(one.contains(QStringLiteral("1 row")) && !one.contains(QStringLiteral("rows"))) << qPrintable(one);
        EXPECT_TRUE(two.contains(QStringLiteral("2 rows"))) << qPrintable(two);
        // The count is formatted by the current locale, so 1234 may carry a group separator.
        // Building the expected text the same way keeps the check independent of locale.
        EXPECT_TRUE(many.contains(QLocale().toString(1234) + QStringLiteral(" rows"))) << qPrintable(many);
        EXPECT_FALSE(one.contains(QLatin1Char('%')) || many.contains(QLatin1Char('%'))) << counted.manyKey;
    }
    EXPECT_EQ(MessageLine::rowCountText(1), QStringLiteral("1 row"));
    // Zero takes the plural.
    EXPECT_EQ(MessageLine::rowCountText(0), QStringLiteral("0 rows"));
}

TEST(MessageLineTest, TwoMessagesOnOneLineAreSeparated)
{
    // Empty parts are skipped and the rest are joined with a spaced dash, so a trailing empty part
    // adds no separator.
    EXPECT_EQ(MessageLine::joined({QStringLiteral("Done in 2 ms"), QString(), QStringLiteral("A transaction is open.")}),
              QStringLiteral("Done in 2 ms — A transaction is open."));
    EXPECT_EQ(MessageLine::joined({QStringLiteral("Value changed"), QString()}), QStringLiteral("Value changed"));
}

TEST(MessageLineTest, AMessageWithdrawnGoesOnlyWhileItIsShown)
{
    QLabel label;
    MessageLine line;
    line.setLabel(&label);
    // The second argument marks the text as an error. withdraw clears the line only when its
    // argument matches the text being shown, and then drops the red style as well.
    line.show(QStringLiteral("locked"), true);
    line.withdraw(QStringLiteral("other"));
    EXPECT_EQ(label.text(), QStringLiteral("locked"));
    line.withdraw(QStringLiteral("locked"));
    EXPECT_EQ(label.text(), QString());
    EXPECT_EQ(label.styleSheet(), QString()) << "no longer red";

    line.show(QStringLiteral("3 rows copied"));
    // An empty withdraw matches nothing, so a plain message stays until clear.
    line.withdraw(QString());
    EXPECT_EQ(line.text(), QStringLiteral("3 rows copied"));
    line.clear();
    EXPECT_EQ(line.text(), QString());
}

// Something said on the way to a result (a cluster's new leader) stands beside that result,
// however often the line is emptied before it comes, and goes with it.
TEST(MessageLineTest, ANoteStaysBesideTheNextTextOnly)
{
    QLabel label;
    MessageLine line;
    line.setLabel(&label);
    const QString note = QStringLiteral("The leader changed.");
    // A note shows at once and survives clear and an empty show. The next non-empty show carries
    // it alongside and uses it up, and an empty note cancels a pending one.
    line.note(note);
    EXPECT_EQ(label.text(), note);
    line.clear();
    line.show(QString());
    EXPECT_EQ(line.text(), note) << "an emptied line keeps it";
    line.show(QStringLiteral("2 rows in 3 ms"), true);
    EXPECT_EQ(label.text(), MessageLine::joined({QStringLiteral("2 rows in 3 ms"), note}));
    EXPECT_TRUE(line.isError());
    line.show(QStringLiteral("1 row changed"));
    EXPECT_EQ(label.text(), QStringLiteral("1 row changed"));
    line.note(note);
    line.note(QString());
    line.show(QStringLiteral("Done"));
    EXPECT_EQ(label.text(), QStringLiteral("Done")) << "a note forgotten is not said again";
}
