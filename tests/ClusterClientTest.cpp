// The cluster client against a real three-node dqlite cluster on loopback ports: tables
// listed, rows paged by key, a statement stopped, a change seen through dqlite's own shell,
// and the leader killed while rows are being read.
#include "DqliteCluster.h"
#include "TestHome.h"

#include "cluster/ClusterClient.h"
#include "util/Localizer.h"

#include <QRegularExpression>

#include <condition_variable>
#include <future>
#include <mutex>

#include <gtest/gtest.h>

namespace {
using Kind = ClusterFailure::Kind;
constexpr int kRows = 1000;
constexpr int kPage = 256;

StoredValue integerValue(qint64 number)
{
    StoredValue value;
    value.type = StoredValue::Type::Integer;
    value.integer = number;
    return value;
}

StoredValue bytesValue(StoredValue::Type type, const QByteArray& bytes)
{
    StoredValue value;
    value.type = type;
    value.bytes = bytes;
    return value;
}

class ClusterTest : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        QString whyNot = DqliteCluster::unavailableReason();
        if (!whyNot.isEmpty())
            GTEST_SKIP() << whyNot.toStdString();
        ASSERT_TRUE(m_cluster.start(whyNot)) << whyNot.toStdString();
        // Only the first node is named: the client learns the others from the cluster.
        m_client = std::make_unique<ClusterClient>(options({m_cluster.address(0)}));
        ASSERT_TRUE(m_client->connect().ok());
        exec(QStringLiteral("CREATE TABLE item(id INTEGER PRIMARY KEY, name TEXT, price REAL, data BLOB)"));
        exec(QStringLiteral("INSERT INTO item(name, price) WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL "
                            "SELECT x + 1 FROM n WHERE x < %1) SELECT 'item ' || x, x / 4.0 FROM n").arg(kRows));
        exec(QStringLiteral("CREATE VIEW cheap AS SELECT * FROM item WHERE price < 10"));
    }

    ClusterClient::Options options(const QStringList& servers) const
    {
        ClusterClient::Options options;
        options.servers = servers;
        options.database = QStringLiteral("shop");
        return options;
    }

    void exec(const QString& sql, const StoredRow& params = {})
    {
        ClusterNode::ExecResult result;
        const ClusterFailure outcome = m_client->exec(sql, params, result);
        ASSERT_TRUE(outcome.ok()) << sql.toStdString() << ": " << outcome.message.toStdString();
    }

    // The page of rows after `afterId`, read by key as the grid reads a table.
    ClusterFailure page(qint64 afterId, QList<StoredRow>& rows)
    {
        rows.clear();
        QStringList columns;
        return m_client->query(QStringLiteral("SELECT id, name, price FROM item WHERE id > ? ORDER BY id LIMIT %1")
                                   .arg(kPage),
                               {integerValue(afterId)}, columns, [&](const StoredRow& row) {
                                   rows.append(row);
                                   return true;
                               });
    }

    DqliteCluster m_cluster;
    std::unique_ptr<ClusterClient> m_client;
};
}  // namespace

TEST_F(ClusterTest, ListsTablesAndViewsAndPagesRowsByKey)
{
    QStringList columns;
    QStringList names;
    ASSERT_TRUE(m_client->query(QStringLiteral("SELECT type, name FROM sqlite_master ORDER BY type, name"), {},
                                columns, [&](const StoredRow& row) {
                                    names.append(QString::fromUtf8(row[0].bytes + ' ' + row[1].bytes));
                                    return true;
                                }).ok());
    EXPECT_EQ(columns, (QStringList{"type", "name"}));
    EXPECT_EQ(names, (QStringList{"table item", "view cheap"}));

    qint64 lastId = 0;
    int read = 0;
    for (;;) {
        QList<StoredRow> rows;
        const ClusterFailure outcome = page(lastId, rows);
        ASSERT_TRUE(outcome.ok()) << outcome.message.toStdString();
        if (rows.isEmpty())
            break;
        EXPECT_LE(rows.size(), kPage);
        for (const StoredRow& row : rows) {
            ++read;
            ASSERT_EQ(row[0].integer, read) << "rows in key order, none missed or repeated";
            EXPECT_EQ(row[1].bytes, QStringLiteral("item %1").arg(read).toUtf8());
            EXPECT_EQ(row[2].type, StoredValue::Type::Real);
            EXPECT_EQ(row[2].real, read / 4.0);
        }
        lastId = rows.last()[0].integer;
    }
    EXPECT_EQ(read, kRows);
}

TEST_F(ClusterTest, BoundValuesGoAndComeBackAsStored)
{
    const QByteArray blob("\x00\x01\xff\x00zz", 6);
    const StoredRow values{bytesValue(StoredValue::Type::Text, QByteArray("x'); DROP TABLE item; --\xc3\xa4")),
                           bytesValue(StoredValue::Type::Blob, blob), StoredValue{}};
    exec(QStringLiteral("INSERT INTO item(id, name, data, price) VALUES (5000, ?, ?, ?)"), values);
    QStringList columns;
    StoredRow back;
    ASSERT_TRUE(m_client->query(QStringLiteral("SELECT name, data, price, typeof(price) FROM item WHERE id = 5000"),
                                {}, columns, [&](const StoredRow& row) {
                                    back = row;
                                    return true;
                                }).ok());
    ASSERT_EQ(back.size(), 4);
    EXPECT_EQ(back[0].bytes, values[0].bytes);
    EXPECT_EQ(back[1].type, StoredValue::Type::Blob);
    EXPECT_EQ(back[1].bytes, blob);
    EXPECT_EQ(back[2].type, StoredValue::Type::Null);
    EXPECT_EQ(back[3].bytes, QByteArray("null"));

    // SQLite's own error comes back as SQLite says it.
    ClusterNode::ExecResult result;
    const ClusterFailure refused = m_client->exec(QStringLiteral("INSERT INTO nowhere VALUES (1)"), {}, result);
    EXPECT_EQ(refused.kind, Kind::Sql);
    EXPECT_TRUE(refused.message.contains(QStringLiteral("no such table: nowhere"))) << refused.message.toStdString();
}

TEST_F(ClusterTest, StopEndsAStatementAndTheClientGoesOn)
{
    std::mutex mutex;
    std::condition_variable changed;
    qint64 handed = 0;
    auto running = std::async(std::launch::async, [&] {
        QStringList columns;
        return m_client->query(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) "
                                              "SELECT x, 'a longer text to fill the parts' FROM n"),
                               {}, columns, [&](const StoredRow&) {
                                   std::lock_guard lock(mutex);
                                   ++handed;
                                   changed.notify_all();
                                   return true;
                               });
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return handed > 1000; });
    }
    m_client->stop();
    const ClusterFailure outcome = running.get();
    EXPECT_EQ(outcome.kind, Kind::Stopped) << outcome.message.toStdString();

    QList<StoredRow> rows;
    const ClusterFailure next = page(0, rows);
    ASSERT_TRUE(next.ok()) << next.message.toStdString();
    EXPECT_EQ(rows.size(), kPage);

    // A reader that wants no more rows ends the query on the server too.
    QStringList columns;
    int taken = 0;
    ASSERT_TRUE(m_client->query(QStringLiteral("SELECT id FROM item"), {}, columns, [&](const StoredRow&) {
        return ++taken < 10;
    }).ok());
    EXPECT_EQ(taken, 10);
    ASSERT_TRUE(page(kPage, rows).ok());
    ASSERT_EQ(rows.size(), kPage);
    EXPECT_EQ(rows.first()[0].integer, kPage + 1);
}

TEST_F(ClusterTest, AChangeIsSeenThroughTheDqliteShell)
{
    exec(QStringLiteral("UPDATE item SET name = ? WHERE id = ?"),
         {bytesValue(StoredValue::Type::Text, "changed by the client"), integerValue(42)});
    const QString shown = m_cluster.shell(QStringLiteral("shop"), QStringLiteral("SELECT name FROM item WHERE id = 42\n"));
    EXPECT_TRUE(shown.contains(QStringLiteral("changed by the client"))) << shown.toStdString();
}

TEST_F(ClusterTest, TheNextPageComesFromTheNewLeaderWhenTheLeaderIsKilled)
{
    QList<StoredRow> first;
    ASSERT_TRUE(page(0, first).ok());
    const QString oldLeader = m_client->leaderAddress();
    const int leaderNode = m_cluster.nodeAt(oldLeader);
    ASSERT_GE(leaderNode, 0) << oldLeader.toStdString();
    m_cluster.kill(leaderNode);

    QList<StoredRow> second;
    const ClusterFailure outcome = page(first.last()[0].integer, second);
    ASSERT_TRUE(outcome.ok()) << outcome.message.toStdString();
    ASSERT_EQ(second.size(), kPage);
    EXPECT_EQ(second.first()[0].integer, kPage + 1);
    EXPECT_NE(m_client->leaderAddress(), oldLeader);
    EXPECT_EQ(m_client->takeNotice(), Localizer::text("ClusterLeaderChanged").arg(m_client->leaderAddress()));

    // A change on the new leader is committed and read back.
    exec(QStringLiteral("UPDATE item SET name = 'after the election' WHERE id = 1"));
    QList<StoredRow> again;
    ASSERT_TRUE(page(0, again).ok());
    EXPECT_EQ(again.first()[1].bytes, QByteArray("after the election"));
}

TEST_F(ClusterTest, ATransactionOnAKilledLeaderIsSaidToBeLost)
{
    exec(QStringLiteral("BEGIN"));
    exec(QStringLiteral("DELETE FROM item WHERE id <= 10"));
    m_cluster.kill(m_cluster.nodeAt(m_client->leaderAddress()));

    ClusterNode::ExecResult result;
    const ClusterFailure lost = m_client->exec(QStringLiteral("DELETE FROM item WHERE id <= 20"), {}, result);
    EXPECT_EQ(lost.kind, Kind::TransactionLost) << lost.message.toStdString();
    QStringList columns;
    qint64 count = 0;
    const ClusterFailure counted = m_client->query(QStringLiteral("SELECT count(*) FROM item"), {}, columns,
                                                   [&](const StoredRow& row) {
                                                       count = row[0].integer;
                                                       return true;
                                                   });
    ASSERT_TRUE(counted.ok()) << counted.message.toStdString();
    EXPECT_EQ(count, kRows) << "nothing of the lost transaction was committed";
}

TEST_F(ClusterTest, AChangeWithNoClusterLeftIsAFailure)
{
    for (int node = 0; node < DqliteCluster::kNodes; ++node)
        m_cluster.kill(node);
    ClusterClient::Options quick = options(m_cluster.addresses());
    quick.leaderSearchMs = 1000;
    ClusterClient client(quick);
    ClusterNode::ExecResult result;
    const ClusterFailure outcome = client.exec(QStringLiteral("DELETE FROM item"), {}, result);
    EXPECT_EQ(outcome.kind, Kind::Unreachable) << outcome.message.toStdString();

    // The client that was connected says the change was not confirmed, never that it was done.
    const ClusterFailure connected = m_client->exec(QStringLiteral("DELETE FROM item"), {}, result);
    EXPECT_FALSE(connected.ok());
    EXPECT_FALSE(connected.message.isEmpty());
}
