// A table of a remote database read a page at a time, through the face the worker uses,
// against a real dqlite cluster; and the cells it makes, as a file's rows show them.
#include "DqliteCluster.h"
#include "TestHome.h"

#include "cluster/ClusterAddress.h"
#include "db/RemoteCatalog.h"
#include "db/RemoteDatabase.h"
#include "db/RemoteRowSource.h"
#include "db/RemoteRowWriter.h"
#include "db/RemoteTableSource.h"

#include <cmath>
#include <limits>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {
constexpr qint64 kRows = 5000;
constexpr int kPage = RemoteTableSource::kPageRows;

QString sqliteText(double value)
{
    sqlite3* connection = nullptr;
    sqlite3_open(":memory:", &connection);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(connection, "SELECT CAST(?1 AS TEXT)", -1, &statement, nullptr);
    sqlite3_bind_double(statement, 1, value);
    sqlite3_step(statement);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(connection);
    return text;
}

class RemoteTableTest : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        QString whyNot = DqliteCluster::unavailableReason();
        if (!whyNot.isEmpty())
            GTEST_SKIP() << whyNot.toStdString();
        ASSERT_TRUE(m_cluster.start(whyNot)) << whyNot.toStdString();
        const QString address = ClusterAddress{m_cluster.addresses(), QStringLiteral("big")}.url();
        ASSERT_TRUE(RemoteDatabase::isRemoteAddress(address));
        m_database = RemoteDatabase::open(address, whyNot);
        ASSERT_TRUE(m_database) << whyNot.toStdString();
        ASSERT_TRUE(m_database->connect().ok());
        exec(QStringLiteral("CREATE TABLE t(a INTEGER, b TEXT, c REAL, d BLOB)"));
        // Rowids with gaps, so that a page found by position is not found by arithmetic.
        exec(QStringLiteral("INSERT INTO t(rowid, a, b, c, d) WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL "
                            "SELECT x + 1 FROM n WHERE x < %1) SELECT x * 3, x, 'row ' || x, x / 2.0, "
                            "CASE WHEN x % 2 THEN zeroblob(x % 50) END FROM n").arg(kRows));
    }

    void exec(const QString& sql)
    {
        qint64 changed = 0;
        const RemoteDatabase::Outcome outcome = m_database->exec(sql, {}, changed);
        ASSERT_TRUE(outcome.ok()) << outcome.message.toStdString();
    }

    static void expectRowAt(const RowPage& rows, qsizetype row, qint64 position)
    {
        SCOPED_TRACE(position);
        const qint64 x = position + 1;
        EXPECT_EQ(rows.cell(row, 0), QString::number(x));
        EXPECT_EQ(rows.cell(row, 1), QStringLiteral("row %1").arg(x));
        EXPECT_EQ(rows.cell(row, 2), sqliteText(x / 2.0));
        if (x % 2) {
            EXPECT_EQ(rows.type(row, 3), SQLITE_BLOB);
            EXPECT_EQ(rows.cell(row, 3), QString::number(x % 50));
        } else {
            EXPECT_EQ(rows.type(row, 3), SQLITE_NULL);
        }
        EXPECT_EQ(rows.keyOf(row), QVariantList{QVariant(x * 3)});
    }

    DqliteCluster m_cluster;
    std::unique_ptr<RemoteDatabase> m_database;
};
}  // namespace

TEST(RemoteTableCells, RealsReadAsSQLiteWritesThem)
{
    const double cases[] = {0.5, 100.0, -3.25, 1e20, 1.5e-7, 0.1, 123456789012345.0, 1e15, 3.141592653589793,
                            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (const double value : cases)
        EXPECT_EQ(RemoteTableSource::realText(value), sqliteText(value)) << value;
}

TEST_F(RemoteTableTest, PagesComeByKeyFromTheStartTheEndAndAnywhere)
{
    RemoteTableSource source(*m_database, QStringLiteral("t"), {"a", "b", "c", "d"});
    RowPage rows;
    ASSERT_TRUE(source.readPage(0, rows).ok());
    ASSERT_EQ(rows.rowCount(), kPage);
    expectRowAt(rows, 0, 0);
    expectRowAt(rows, kPage - 1, kPage - 1);

    // Before the count: a page further on is stepped to on the server.
    ASSERT_TRUE(source.readPage(3, rows).ok());
    ASSERT_EQ(rows.rowCount(), kPage);
    expectRowAt(rows, 0, 3 * kPage);

    qint64 total = 0;
    ASSERT_TRUE(source.count(total).ok());
    EXPECT_EQ(total, kRows);

    // After the count, the last page is found from the end.
    const qint64 lastPage = (kRows - 1) / kPage;
    ASSERT_TRUE(source.readPage(lastPage, rows).ok());
    EXPECT_EQ(rows.first, lastPage * kPage);
    ASSERT_EQ(rows.rowCount(), kRows - lastPage * kPage);
    expectRowAt(rows, rows.rowCount() - 1, kRows - 1);

    // With every page's first key noted, any page is one seek.
    // A stretch of rows at a time, the last stretch shorter.
    bool complete = false;
    int stretches = 0;
    while (!complete && stretches < 100) {
        ASSERT_TRUE(source.notePageStarts(4 * kPage, complete).ok());
        ++stretches;
    }
    EXPECT_EQ(stretches, (kRows + 4 * kPage - 1) / (4 * kPage));
    for (const qint64 page : {qint64(1), qint64(7), lastPage - 1, lastPage}) {
        ASSERT_TRUE(source.readPage(page, rows).ok());
        ASSERT_GT(rows.rowCount(), 0);
        expectRowAt(rows, 0, page * kPage);
    }
}

TEST_F(RemoteTableTest, AFailedPageSaysWhy)
{
    RemoteTableSource source(*m_database, QStringLiteral("missing"), {"a"});
    RowPage rows;
    const RemoteDatabase::Outcome outcome = source.readPage(0, rows);
    EXPECT_EQ(outcome.kind, RemoteDatabase::Outcome::Kind::Failed);
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("no such table: missing"))) << outcome.message.toStdString();
    EXPECT_EQ(rows.rowCount(), 0);
}

TEST_F(RemoteTableTest, TheCatalogListsWhatAFileWouldList)
{
    exec(QStringLiteral("CREATE VIEW odd AS SELECT * FROM t WHERE a % 2"));
    exec(QStringLiteral("CREATE TABLE counted(id INTEGER PRIMARY KEY AUTOINCREMENT, rowid TEXT, _rowid_ TEXT, oid TEXT)"));
    exec(QStringLiteral("CREATE TABLE pairs(k TEXT PRIMARY KEY, v, w AS (v * 2)) WITHOUT ROWID"));
    exec(QStringLiteral("CREATE INDEX t_b ON t(b)"));
    exec(QStringLiteral("CREATE VIRTUAL TABLE docs USING fts5(body)"));

    QStringList tables;
    QStringList views;
    ASSERT_TRUE(RemoteCatalog::names(*m_database, QStringLiteral("table"), tables).ok());
    ASSERT_TRUE(RemoteCatalog::names(*m_database, QStringLiteral("view"), views).ok());
    EXPECT_EQ(tables, (QStringList{"t", "counted", "pairs", "docs"})) << "no sqlite_sequence, no FTS shadow tables";
    EXPECT_EQ(views, QStringList{"odd"});

    struct Case {
        const char* table;
        TableInfo::Kind kind;
        QStringList columns;
    };
    const Case cases[] = {
        {"t", TableInfo::Kind::Table, {"a", "b", "c", "d"}},
        {"pairs", TableInfo::Kind::WithoutRowidTable, {"k", "v", "w"}},
        {"odd", TableInfo::Kind::View, {"a", "b", "c", "d"}},
        {"docs", TableInfo::Kind::VirtualTable, {"body"}},
        {"nowhere", TableInfo::Kind::Missing, {}},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.table);
        TableInfo::Kind kind = TableInfo::Kind::Missing;
        QStringList columns;
        ASSERT_TRUE(RemoteCatalog::kind(*m_database, QString::fromUtf8(one.table), kind).ok());
        ASSERT_TRUE(RemoteCatalog::columns(*m_database, QString::fromUtf8(one.table), columns).ok());
        EXPECT_EQ(kind, one.kind);
        EXPECT_EQ(columns, one.columns);
    }

    QStringList schema;
    ASSERT_TRUE(RemoteCatalog::schema(*m_database, QStringLiteral("t"), schema).ok());
    EXPECT_EQ(schema, (QStringList{"CREATE TABLE t(a INTEGER, b TEXT, c REAL, d BLOB);",
                                   "CREATE INDEX t_b ON t(b);"}));

    // A table whose columns take every name of the rowid says so rather than reading wrong rows.
    QStringList hiding;
    ASSERT_TRUE(RemoteCatalog::columns(*m_database, QStringLiteral("counted"), hiding).ok());
    RemoteTableSource source(*m_database, QStringLiteral("counted"), hiding);
    RowPage rows;
    const RemoteDatabase::Outcome refused = source.readPage(0, rows);
    EXPECT_EQ(refused.kind, RemoteDatabase::Outcome::Kind::Failed);
    EXPECT_FALSE(refused.message.isEmpty());
}

TEST_F(RemoteTableTest, EditsAreCommittedByRowidAndSeenByTheShell)
{
    struct Case {
        qint64 rowid;
        const char* column;
        StoredValue value;
        const char* shellShows;
    };
    StoredValue quoted;
    quoted.type = StoredValue::Type::Text;
    quoted.bytes = "it's; DROP TABLE t; --";
    StoredValue blob;
    blob.type = StoredValue::Type::Blob;
    blob.bytes = QByteArray("\x00\xff", 2);
    const Case cases[] = {
        {30, "b", quoted, "it's; DROP TABLE t; --"},
        {33, "d", blob, ""},
        {36, "a", StoredValue{}, ""},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.column);
        const RemoteDatabase::Outcome outcome = RemoteRowWriter::setValue(
            *m_database, QStringLiteral("t"), QStringLiteral("rowid"), one.rowid, QString::fromUtf8(one.column), one.value);
        ASSERT_TRUE(outcome.ok()) << outcome.message.toStdString();
    }
    const QString shown = m_cluster.shell(QStringLiteral("big"),
                                          QStringLiteral("SELECT b, hex(d), typeof(a) FROM t WHERE rowid IN (30, 33, 36) "
                                                         "ORDER BY rowid\n"));
    EXPECT_TRUE(shown.contains(QStringLiteral("it's; DROP TABLE t; --"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("00FF"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("null"))) << shown.toStdString();

    const RemoteDatabase::Outcome gone = RemoteRowWriter::setValue(*m_database, QStringLiteral("t"), QStringLiteral("rowid"),
                                                                   31, QStringLiteral("a"), StoredValue{});
    EXPECT_EQ(gone.kind, RemoteDatabase::Outcome::Kind::Failed) << "rowid 31 is not there";
    EXPECT_FALSE(gone.message.isEmpty());

    // More rows than a statement takes parameters, in one statement.
    QList<qint64> rowids;
    for (qint64 x = 1; x <= 400; ++x)
        rowids.append(x * 3);
    qint64 deleted = 0;
    ASSERT_TRUE(RemoteRowWriter::deleteRows(*m_database, QStringLiteral("t"), QStringLiteral("rowid"), rowids, deleted).ok());
    EXPECT_EQ(deleted, 400);
    qint64 total = 0;
    RemoteTableSource source(*m_database, QStringLiteral("t"), {"a"});
    ASSERT_TRUE(source.count(total).ok());
    EXPECT_EQ(total, kRows - 400);
}

// A count that is no table's plain count goes a bounded stretch of rows at a time, so that
// no step holds the leader long: by rowid for a table's sorted or filtered rows, by position
// for a query's. Each comes to the number the rows hold.
TEST_F(RemoteTableTest, CountsOtherThanATablesComeAStretchAtATime)
{
    const QStringList columns{"a", "b", "c", "d"};
    struct Case
    {
        const char* what;
        std::unique_ptr<RowSource> source;
        qint64 rows;
    };
    Case cases[] = {
        {"a table's rows sorted and filtered", std::make_unique<RemoteRowSource>(*m_database, QStringLiteral("t"), columns,
                                                                                TableInfo::Kind::Table, 1, true,
                                                                                QStringList{"", "row 1"}),
         1111},
        {"a table's rows sorted", std::make_unique<RemoteRowSource>(*m_database, QStringLiteral("t"), columns,
                                                                    TableInfo::Kind::Table, 2),
         kRows},
        {"a query's rows", RemoteRowSource::ofQuery(*m_database, QStringLiteral("SELECT a FROM t WHERE a % 2 = 0"), {"a"}),
         kRows / 2},
    };
    constexpr int kStretch = 1000;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        RowSource::CountProgress progress;
        int steps = 0;
        while (!progress.complete && progress.outcome.ok() && steps < 100) {
            progress = c.source->countMore(kStretch);
            ++steps;
        }
        ASSERT_TRUE(progress.outcome.ok()) << progress.outcome.message.toStdString();
        EXPECT_EQ(progress.counted, c.rows);
        EXPECT_EQ(steps, c.rows / kStretch + 1);
    }
}
