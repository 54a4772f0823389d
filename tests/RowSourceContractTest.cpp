// What every row source promises, checked on one thread over an in-memory database: the
// rows come in the order of the table's key (or of the query), each once, whatever the key
// looks like, and rows deleted or added between two pages never show twice.

#include "db/CursorSource.h"
#include "db/DB.h"
#include "db/KeysetSource.h"
#include "db/StoredSource.h"
#include "db/TableInfo.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QSet>

#include <sqlite3.h>

#include <functional>
#include <memory>

namespace {

constexpr int kPage = RowSource::kPageRows;

struct Case
{
    const char* name;
    const char* setUp;  // makes table t; its first column tells the rows apart
    const char* order;  // the rows' order, as an ORDER BY clause of t
};

// Rows numbered 0 .. n-1 in key order; the first column holds the number as text.
const Case kCases[] = {
    {"RowidGaps",
     "CREATE TABLE t(n TEXT);"
     "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < 999)"
     " INSERT INTO t(rowid, n) SELECT i * 7 + (i % 3) * 1000000, i FROM s;",
     "rowid"},
    {"NegativeAndExtremeRowids",
     "CREATE TABLE t(n TEXT);"
     "INSERT INTO t(rowid, n) VALUES (-9223372036854775808, 'min'), (9223372036854775807, 'max'), (0, 'zero');"
     "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 700)"
     " INSERT INTO t(rowid, n) SELECT -i * 1000003, i FROM s;",
     "rowid"},
    {"CompositeDescendingNocaseKey",
     "CREATE TABLE t(n TEXT, a INTEGER, b TEXT COLLATE NOCASE, PRIMARY KEY(a DESC, b)) WITHOUT ROWID;"
     "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < 899)"
     " INSERT INTO t SELECT i, i % 5, char(65 + i % 26) || (i / 26) || char(97 + i % 7) FROM s;",
     "a DESC, b COLLATE NOCASE"},
    {"HiddenRowid",
     "CREATE TABLE t(n TEXT, rowid TEXT, oid TEXT);"
     "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < 599)"
     " INSERT INTO t(_rowid_, n, rowid, oid) SELECT 600 - i, i, 'r' || i, 'o' || i FROM s;",
     "_rowid_"},
};

void PrintTo(const Case& tableCase, std::ostream* out)
{
    *out << tableCase.name;
}

class RowSourceContractTest : public testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        sqlite3* connection = nullptr;
        ASSERT_EQ(sqlite3_open(":memory:", &connection), SQLITE_OK);
        m_connection.reset(connection);
        ASSERT_EQ(exec(GetParam().setUp), SQLITE_OK) << sqlite3_errmsg(connection);
    }

    int exec(const QString& sql) const
    {
        return sqlite3_exec(m_connection.get(), sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    }

    QStringList columns() const { return TableInfo::columns(m_connection.get(), QStringLiteral("t")).value(); }

    std::unique_ptr<RowSource> keysetSource() const
    {
        const QStringList names = columns();
        return std::make_unique<KeysetSource>(m_connection.get(), QStringLiteral("t"), names,
                                              TableInfo::rowKey(m_connection.get(), QStringLiteral("t"), names));
    }

    std::unique_ptr<RowSource> cursorSource() const
    {
        return CursorSource::ofTable(m_connection.get(), QStringLiteral("t"), columns());
    }

    // The first column of every row, as SQLite orders them.
    QStringList expected() const
    {
        QStringList rows;
        const QString sql = QStringLiteral("SELECT n FROM t ORDER BY ") + QString::fromLatin1(GetParam().order);
        sqlite3_exec(
            m_connection.get(), sql.toUtf8().constData(),
            [](void* out, int, char** values, char**) {
                static_cast<QStringList*>(out)->append(QString::fromUtf8(values[0]));
                return 0;
            },
            &rows, nullptr);
        return rows;
    }

    std::unique_ptr<sqlite3, int (*)(sqlite3*)> m_connection{nullptr, &sqlite3_close};
};

// Counts the rows, and goes on until the keys for jumps are noted; returns the count.
qint64 countAll(RowSource& source)
{
    RowSource::CountProgress progress;
    qint64 total = -1;
    do {
        progress = source.countMore(100);
        EXPECT_TRUE(progress.outcome.ok()) << progress.outcome.message.toStdString();
        if (progress.complete && total < 0)
            total = progress.counted;
        EXPECT_EQ(progress.counted, total < 0 ? progress.counted : total) << "a told count never changes";
    } while ((!progress.complete || progress.notingKeys) && progress.outcome.ok());
    return total;
}

// The first column of the rows of the pages, read in the given order, shown in page order.
QStringList readPages(RowSource& source, const QList<qint64>& pages)
{
    QMap<qint64, RowPage> read;
    for (const qint64 page : pages) {
        RowPage rows;
        const RowSource::Outcome outcome = source.readPage(page, rows);
        EXPECT_TRUE(outcome.ok()) << outcome.message.toStdString();
        EXPECT_EQ(rows.first, page * kPage);
        read.insert(page, rows);
    }
    QStringList cells;
    for (const RowPage& rows : read) {
        for (qsizetype row = 0; row < rows.rowCount(); ++row)
            cells.append(rows.cell(row, 0));
    }
    return cells;
}

QList<qint64> pagesOf(qint64 rows)
{
    QList<qint64> pages;
    for (qint64 page = 0; page * kPage < rows; ++page)
        pages.append(page);
    return pages;
}

QStringList duplicatesIn(const QStringList& cells)
{
    QSet<QString> seen;
    QStringList twice;
    for (const QString& cell : cells) {
        if (seen.contains(cell))
            twice.append(cell);
        seen.insert(cell);
    }
    return twice;
}

TEST_P(RowSourceContractTest, EveryRowComesOnceInKeyOrderFromEverySource)
{
    const QStringList all = expected();
    ASSERT_GT(all.size(), kPage * 2);
    for (const auto& [label, source] : {std::pair{"keyset", keysetSource()}, std::pair{"cursor", cursorSource()}}) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(source);
        // Pages read before the count, then after it, backwards: a seek from a noted key.
        EXPECT_EQ(readPages(*source, {0, 1}), all.mid(0, 2 * kPage));
        EXPECT_EQ(countAll(*source), all.size());
        QList<qint64> backwards = pagesOf(all.size());
        std::reverse(backwards.begin(), backwards.end());
        EXPECT_EQ(readPages(*source, backwards), all);
    }
}

TEST_P(RowSourceContractTest, PagesReadBeforeTheKeysAreNotedAreTheSameRows)
{
    // Just after count(*), before any key is noted: the end is read backwards, the middle
    // by stepping from the start.
    const std::unique_ptr<RowSource> source = keysetSource();
    const QStringList all = expected();
    const RowSource::CountProgress counted = source->countMore(100);
    ASSERT_TRUE(counted.complete);
    ASSERT_EQ(counted.counted, all.size());
    const QList<qint64> pages = pagesOf(all.size());
    EXPECT_EQ(readPages(*source, {pages.last()}), all.mid(pages.last() * kPage));
    EXPECT_EQ(readPages(*source, {pages.last() - 1}), all.mid((pages.last() - 1) * kPage, kPage));
    EXPECT_EQ(readPages(*source, {1}), all.mid(kPage, kPage));
}

TEST_P(RowSourceContractTest, WholeRowsAreTheRowsOfThePages)
{
    const std::unique_ptr<RowSource> source = keysetSource();
    const QStringList all = expected();
    countAll(*source);
    for (const qint64 first : {qint64(0), qint64(kPage - 3), qint64(all.size() - 5)}) {
        QStringList whole;
        const RowSource::Outcome outcome = source->readWholeRows(first, 5, [&](sqlite3_stmt* statement) {
            whole.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
        });
        EXPECT_TRUE(outcome.ok());
        EXPECT_EQ(whole, all.mid(first, 5)) << "from row " << first;
    }
}

TEST_P(RowSourceContractTest, RowsDeletedAfterTheCountNeverShowTwice)
{
    const std::unique_ptr<RowSource> source = keysetSource();
    countAll(*source);
    const QStringList before = expected();
    // Rows of the second page go, so that a page read from its noted first key would reach
    // into the third page.
    const QString order = QString::fromLatin1(GetParam().order);
    ASSERT_EQ(exec(QStringLiteral("DELETE FROM t WHERE n IN (SELECT n FROM t ORDER BY %1 LIMIT 40 OFFSET %2)").arg(order).arg(kPage + 10)),
              SQLITE_OK);
    const QStringList shown = readPages(*source, pagesOf(before.size()));
    EXPECT_EQ(duplicatesIn(shown), QStringList());
    const QStringList after = expected();
    for (const QString& cell : shown)
        EXPECT_TRUE(after.contains(cell)) << cell.toStdString() << " was deleted";
    // What shows keeps SQLite's order.
    QStringList inOrder = after;
    inOrder.removeIf([&](const QString& cell) { return !shown.contains(cell); });
    EXPECT_EQ(shown, inOrder);
    // A fresh source counts and shows every row left.
    const std::unique_ptr<RowSource> fresh = keysetSource();
    EXPECT_EQ(countAll(*fresh), after.size());
    EXPECT_EQ(readPages(*fresh, pagesOf(after.size())), after);
}

INSTANTIATE_TEST_SUITE_P(Keys, RowSourceContractTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(StoredSourceContract, PagesAreTheRowsKeptAndTheCountIsAtOnceComplete)
{
    QList<RowPage> pages;
    for (int page = 0; page < 3; ++page) {
        RowPage rows;
        rows.first = page * kPage;
        rows.columnCount = 1;
        for (int row = 0; row < (page < 2 ? kPage : 7); ++row) {
            rows.cells.append(QString::number(page * kPage + row));
            rows.types.append(char(SQLITE_INTEGER));
        }
        pages.append(rows);
    }
    StoredSource source({QStringLiteral("n")}, pages);
    EXPECT_EQ(countAll(source), 2 * kPage + 7);
    const QStringList shown = readPages(source, {2, 1, 0});
    ASSERT_EQ(shown.size(), 2 * kPage + 7);
    EXPECT_EQ(shown.first(), QStringLiteral("0"));
    EXPECT_EQ(shown.last(), QString::number(2 * kPage + 6));
}

}  // namespace
