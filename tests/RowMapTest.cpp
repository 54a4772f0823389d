/*
 * Tests RowMap, which RowMap::Builder makes from a list of column names and one byte view per
 * column. The tests check that values are found by exact name and that keys come back in column
 * order. They check that a null, badly encoded or missing value gives no entry and leaves the
 * other entries alone, that a later column with the same name wins, that a leading byte order mark
 * is kept, and that rows built by one builder do not affect each other.
 */
#include "db/RowMap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A fresh Builder for each row; the last test instead builds two rows from one builder.
RowMap buildRow(const QStringList& columns, const std::vector<QByteArrayView>& values)
{
    RowMap::Builder builder(columns);
    return builder.build(values);
}

// A row that has all three values is expected to give exactly this list from keys(), in this
// order.
const QStringList abc = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};

}  // namespace

TEST(RowMapTest, AnEmptyRowHasNoEntries)
{
    // value() of a missing name gives a null QString, the same as an empty value, so only
    // contains() tells the two apart (see "b" below).
    const RowMap row;
    EXPECT_EQ(row.size(), 0);
    EXPECT_FALSE(row.contains(QStringLiteral("a")));
    EXPECT_EQ(row.value(QStringLiteral("a")), QString());
    EXPECT_TRUE(row.keys().isEmpty());
}

TEST(RowMapTest, ValuesAreFoundByNameAndKeepTheirText)
{
    // An empty but non-null view still makes an entry, holding empty text.
    const RowMap row = buildRow(abc, {"1", "", "Grüße 数据 😀"});
    EXPECT_EQ(row.size(), 3);
    EXPECT_EQ(row.keys(), abc);
    EXPECT_EQ(row.value(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_TRUE(row.contains(QStringLiteral("b")));
    EXPECT_EQ(row.value(QStringLiteral("b")), QString());
    EXPECT_EQ(row.value(QStringLiteral("c")), QStringLiteral("Grüße 数据 😀"));
    EXPECT_FALSE(row.contains(QStringLiteral("A"))) << "names are matched exactly";
}

TEST(RowMapTest, MissingAndInvalidValuesGiveNoEntryAndDoNotDisturbTheOthers)
{
    // A default-constructed view is null, and the cases treat it as NULL.
    const QByteArrayView null;
    struct Case
    {
        const char* what;
        std::vector<QByteArrayView> values;
        QStringList keys;
        QString valueOfC;
    };
    // Each bad value drops only its own entry. With "truncated sequence", for example, a and c
    // stay and c is "ok". Columns past the end of the values get no entry either.
    const Case cases[] = {
        {"NULL in the middle", {"1", null, "3"}, {QStringLiteral("a"), QStringLiteral("c")}, QStringLiteral("3")},
        {"bad UTF-8 first", {"\xff\xfe", "2", "3"}, {QStringLiteral("b"), QStringLiteral("c")}, QStringLiteral("3")},
        {"truncated sequence", {"1", "\xc3", "ok"}, {QStringLiteral("a"), QStringLiteral("c")}, QStringLiteral("ok")},
        {"fewer values than columns", {"1"}, {QStringLiteral("a")}, QString()},
        {"all NULL", {null, null, null}, {}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RowMap row = buildRow(abc, c.values);
        EXPECT_EQ(row.keys(), c.keys);
        EXPECT_EQ(row.size(), c.keys.size());
        EXPECT_EQ(row.value(QStringLiteral("c")), c.valueOfC);
    }
}

TEST(RowMapTest, ALaterPositionWithTheSameNameReplacesTheEarlierOne)
{
    // "a" appears at positions 0 and 2.
    const QStringList names = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")};
    // The key keeps the place of the first "a", ahead of b, but takes the value of the later one.
    const RowMap replaced = buildRow(names, {"first", "2", "last"});
    EXPECT_EQ(replaced.size(), 2);
    EXPECT_EQ(replaced.keys(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(replaced.value(QStringLiteral("a")), QStringLiteral("last"));

    // A null value at the later position also removes the entry that the earlier "a" made.
    const RowMap removed = buildRow(names, {"first", "2", QByteArrayView()});
    EXPECT_FALSE(removed.contains(QStringLiteral("a")));
    EXPECT_EQ(removed.keys(), QStringList{QStringLiteral("b")});
}

TEST(RowMapTest, ALeadingByteOrderMarkIsPartOfTheValue)
{
    // Each value keeps its byte order mark as U+FEFF, not only the first value.
    const RowMap row = buildRow({QStringLiteral("a"), QStringLiteral("b")}, {"\xef\xbb\xbfx", "\xef\xbb\xbfy"});
    EXPECT_EQ(row.value(QStringLiteral("a")), QStringLiteral("\ufeffx"));
    EXPECT_EQ(row.value(QStringLiteral("b")), QStringLiteral("\ufeffy"));
}

TEST(RowMapTest, RowsOfOneBuilderStayIndependent)
{
    RowMap::Builder builder(abc);
    const std::vector<QByteArrayView> first = {"1", "2", "3"};
    const std::vector<QByteArrayView> second = {"x", QByteArrayView(), "z"};
    // The copy must survive removing rows[0], and rows[0] is then the second row, whose null b has
    // no entry.
    RowList rows = {builder.build(first), builder.build(second)};
    const RowMap copy = rows[0];
    rows.removeFirst();

    EXPECT_EQ(copy.value(QStringLiteral("b")), QStringLiteral("2"));
    EXPECT_EQ(rows[0].keys(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
}
