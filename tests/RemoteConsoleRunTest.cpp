// The console's text run on a dqlite cluster: each statement as SQLite ends it, queries
// told from changes by the server, rows kept up to a bound, parameters bound by SQLite's
// numbering, and the run stopping at the first failure.
#include "DqliteCluster.h"
#include "TestHome.h"

#include "cluster/ClusterAddress.h"
#include "db/RemoteConsoleRun.h"

#include <gtest/gtest.h>

namespace {
class RemoteConsoleTest : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        QString whyNot = DqliteCluster::unavailableReason();
        if (!whyNot.isEmpty())
            GTEST_SKIP() << whyNot.toStdString();
        ASSERT_TRUE(m_cluster.start(whyNot)) << whyNot.toStdString();
        m_database = RemoteDatabase::open(ClusterAddress{m_cluster.addresses(), QStringLiteral("console")}.url(), whyNot);
        ASSERT_TRUE(m_database) << whyNot.toStdString();
        ASSERT_TRUE(m_database->connect().ok());
    }

    QList<qint64> integers(const QString& sql)
    {
        const RemoteConsoleRun::Result result = RemoteConsoleRun::run(*m_database, sql);
        EXPECT_TRUE(result.outcome.ok()) << result.outcome.message.toStdString();
        QList<qint64> values;
        if (!result.statements.isEmpty())
            for (const StoredRow& row : result.statements.last().rows)
                values.append(row.value(0).integer);
        return values;
    }

    DqliteCluster m_cluster;
    std::unique_ptr<RemoteDatabase> m_database;
};
}  // namespace

TEST_F(RemoteConsoleTest, RunsEachStatementAsWhatItIs)
{
    const RemoteConsoleRun::Result result = RemoteConsoleRun::run(
        *m_database,
        QStringLiteral("CREATE TABLE x(a);\n-- a comment; with a semicolon\nINSERT INTO x VALUES (1), (2);"
                       "  select a FROM x ORDER BY a; PRAGMA table_info(x); UPDATE x SET a = a + 10;"
                       "CREATE TRIGGER t AFTER INSERT ON x BEGIN UPDATE x SET a = a + 1 WHERE a = 0; END;"
                       "EXPLAIN SELECT 1;"));
    ASSERT_TRUE(result.outcome.ok()) << result.outcome.message.toStdString();
    struct Expected {
        bool returnsRows;
        int rows;
        qint64 changed;
    };
    const Expected expected[] = {{false, 0, 0}, {false, 0, 2}, {true, 2, 0}, {true, 1, 0},
                                 {false, 0, 2}, {false, 0, 0}, {true, -1, 0}};
    ASSERT_EQ(result.statements.size(), std::size(expected));
    for (qsizetype i = 0; i < result.statements.size(); ++i) {
        SCOPED_TRACE(result.statements[i].sql.toStdString());
        EXPECT_EQ(result.statements[i].returnsRows, expected[i].returnsRows);
        if (expected[i].rows >= 0) {
            EXPECT_EQ(result.statements[i].rows.size(), expected[i].rows);
        }
        EXPECT_EQ(result.statements[i].rowsChanged, expected[i].changed);
    }
    EXPECT_EQ(result.statements[2].columns, QStringList{"a"});
    EXPECT_EQ(integers(QStringLiteral("SELECT a FROM x ORDER BY a")), (QList<qint64>{11, 12}));

    // Parameters go where SQLite numbers them: ?5 as written, a new name after the highest.
    const RemoteConsoleRun::Result bound = RemoteConsoleRun::run(
        *m_database, QStringLiteral("SELECT :b, ?5, :a, :b"),
        {{QStringLiteral(":a"), 1}, {QStringLiteral(":b"), QStringLiteral("two")}, {QStringLiteral("?5"), 2.5}});
    ASSERT_TRUE(bound.outcome.ok()) << bound.outcome.message.toStdString();
    ASSERT_EQ(bound.statements.last().rows.size(), 1);
    const StoredRow row = bound.statements.last().rows.first();
    EXPECT_EQ(row[0].bytes, QByteArray("two"));
    EXPECT_EQ(row[1].real, 2.5);
    EXPECT_EQ(row[2].integer, 1);
    EXPECT_EQ(row[3].bytes, QByteArray("two"));
}

TEST_F(RemoteConsoleTest, StopsAtTheFirstFailureAndBoundsWhatItKeeps)
{
    const RemoteConsoleRun::Result failed = RemoteConsoleRun::run(
        *m_database, QStringLiteral("CREATE TABLE y(a); INSERT INTO y VALUES (3); INSERT INTO nowhere VALUES (1); "
                                    "INSERT INTO y VALUES (4)"));
    EXPECT_EQ(failed.outcome.kind, RemoteDatabase::Outcome::Kind::Failed);
    EXPECT_TRUE(failed.outcome.message.contains(QStringLiteral("no such table: nowhere")))
        << failed.outcome.message.toStdString();
    EXPECT_EQ(failed.statements.size(), 3);
    EXPECT_EQ(integers(QStringLiteral("SELECT a FROM y")), QList<qint64>{3}) << "what ran before stays; nothing after";

    const RemoteConsoleRun::Result many = RemoteConsoleRun::run(
        *m_database, QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                                    "SELECT x FROM n; SELECT count(*) FROM y")
                         .arg(RemoteConsoleRun::kKeptRows + 10));
    ASSERT_TRUE(many.outcome.ok()) << many.outcome.message.toStdString();
    ASSERT_EQ(many.statements.size(), 2);
    EXPECT_EQ(many.statements[0].rows.size(), RemoteConsoleRun::kKeptRows);
    EXPECT_TRUE(many.statements[0].rowsCut);
    EXPECT_EQ(many.statements[1].rows.value(0).value(0).integer, 1) << "the statement after a cut one still runs";
}
