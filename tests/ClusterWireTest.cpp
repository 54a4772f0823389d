// The cluster client's reading of what servers send, its addresses, and its behaviour
// against a stand-in server that answers wrongly: every fault is a clear failure, never a
// crash, a hang or a success.
#include "FakeDqliteServer.h"

#include "cluster/ClusterAddress.h"
#include "cluster/ClusterClient.h"
#include "cluster/TransactionTracker.h"
#include "cluster/WireProtocol.h"
#include "cluster/WireReader.h"
#include "cluster/WireSocket.h"
#include "cluster/WireWriter.h"
#include "util/Localizer.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

#include <gtest/gtest.h>

namespace {
using Kind = ClusterFailure::Kind;

// Encodes each value as one word with WireWriter, then drops the message's first kWordBytes, which
// hold its header, so only the body words are left to splice into a hand-built reply.
QByteArray words(std::initializer_list<quint64> values)
{
    WireWriter writer;
    for (const quint64 value : values)
        writer.putUint64(value);
    return writer.message(0).mid(WireProtocol::kWordBytes);
}

// Same trimming as words(), for one text field together with whatever padding putText adds after
// it.
QByteArray text(const QByteArray& utf8)
{
    WireWriter writer;
    writer.putText(utf8);
    return writer.message(0).mid(WireProtocol::kWordBytes);
}

// A row header of four-bit types, padded to the word.
QByteArray rowHeader(std::initializer_list<quint8> types)
{
    // Every 16 columns take one 8-byte word: 7 columns give (7+15)/16 = 1 word, 17 give 2. Column
    // c goes into byte c/2, in the low four bits when c is even and the high four when odd, so
    // column 3's type lands in the top half of byte 1.
    QByteArray header(((qsizetype(types.size()) + 15) / 16) * 8, '\0');
    int column = 0;
    for (const quint8 type : types) {
        header[column / 2] = char(quint8(header[column / 2]) | (column % 2 ? type << 4 : type));
        ++column;
    }
    return header;
}

QByteArray rowsReply(const QByteArray& body)
{
    // Puts the body under a header of the rows reply type.
    return FakeDqliteServer::message(WireProtocol::ResponseRows, body);
}

StoredValue integerValue(qint64 number)
{
    StoredValue value;
    value.type = StoredValue::Type::Integer;
    value.integer = number;
    return value;
}

// A single server, database "test", and both timeouts and the leader search cut to a second or
// less, so the cases below that end in TimedOut finish quickly.
ClusterClient::Options fastOptions(const QString& server)
{
    ClusterClient::Options options;
    options.servers = {server};
    options.database = QStringLiteral("test");
    options.timeouts = {1000, 1000};
    options.leaderSearchMs = 500;
    return options;
}
}  // namespace

TEST(ClusterAddress, FieldsAndUrlsAreReadOrRefused)
{
    struct Case {
        const char* servers;
        const char* database;
        QStringList expected;  // empty: refused
    };
    // An empty expected list means fromFields must give no value. The second case shows spaces
    // trimmed, the empty item dropped and the repeated a:1 dropped with the order kept. The
    // refused cases lack a port, give port 0 or 65536, give a port that is not all digits, lack a
    // host, have a blank database or name no server.
    const Case cases[] = {
        {"127.0.0.1:9001", "app", {"127.0.0.1:9001"}},
        {" a:1 , b:2,,a:1 ", "app", {"a:1", "b:2"}},
        {"[::1]:9001", "app", {"[::1]:9001"}},
        {"host", "app", {}},
        {"host:0", "app", {}},
        {"host:65536", "app", {}},
        {"host:12x", "app", {}},
        {":9001", "app", {}},
        {"a:1", "  ", {}},
        {"", "app", {}},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.servers);
        const auto address = ClusterAddress::fromFields(QString::fromUtf8(one.servers), QString::fromUtf8(one.database));
        ASSERT_EQ(address.has_value(), !one.expected.isEmpty());
        if (address) {
            EXPECT_EQ(address->servers, one.expected);
        }
    }

    // The servers stand comma-separated before the path and the path names the database.
    // displayName joins the database with the first server, and url() reads back to the same
    // server list.
    const auto fromUrl = ClusterAddress::fromUrl(QStringLiteral("dqlite://10.0.0.1:9001,10.0.0.2:9001/orders"));
    ASSERT_TRUE(fromUrl.has_value());
    EXPECT_EQ(fromUrl->servers, (QStringList{"10.0.0.1:9001", "10.0.0.2:9001"}));
    EXPECT_EQ(fromUrl->database, QStringLiteral("orders"));
    EXPECT_EQ(fromUrl->displayName(), QStringLiteral("orders @ 10.0.0.1:9001"));
    EXPECT_EQ(ClusterAddress::fromUrl(fromUrl->url())->servers, fromUrl->servers);
    // Refused in turn: no database, no server, another scheme, and a host without a port.
    for (const char* bad : {"dqlite://10.0.0.1:9001", "dqlite:///orders", "file:///x.db", "dqlite://h/orders"})
        EXPECT_FALSE(ClusterAddress::fromUrl(QString::fromUtf8(bad)).has_value()) << bad;
}

TEST(ClusterWireReader, ReadsRowsOfEveryType)
{
    const double real = 2.5;
    // A float travels as the raw bits of the double in one word, so they are copied bytewise into
    // an integer for words().
    quint64 realBits = 0;
    std::memcpy(&realBits, &real, sizeof realBits);
    // Count 7, seven names, then one row: the header with one type per column, -5 as its two's
    // complement word, the float's bits, the UTF-8 text, the BLOB as length 3 and its bytes padded
    // to a full word, one zero word for the NULL, an empty text for the date, then the boolean 1
    // and the kRowsDone marker that ends the rows.
    const QByteArray body = words({7}) + text("i") + text("r") + text("t") + text("b") + text("n") + text("d")
                            + text("flag")
                            + rowHeader({WireProtocol::TypeInteger, WireProtocol::TypeFloat, WireProtocol::TypeText,
                                         WireProtocol::TypeBlob, WireProtocol::TypeNull, WireProtocol::TypeIso8601,
                                         WireProtocol::TypeBoolean})
                            + words({quint64(-5), realBits}) + text("\xc3\xa4x") + words({3})
                            + QByteArray("\x00\x01\x02\x00\x00\x00\x00\x00", 8) + words({0}) + text("")
                            + words({1, WireProtocol::kRowsDone});
    WireReader reader(body);
    const auto columns = reader.columnNames();
    ASSERT_TRUE(columns.has_value());
    EXPECT_EQ(columns->size(), 7);
    StoredRow row;
    // row() is given the column count and fills the row; the call after it meets kRowsDone and
    // answers Done.
    ASSERT_EQ(reader.row(7, row), WireReader::RowStatus::Row);
    EXPECT_EQ(row[0].integer, -5);
    EXPECT_EQ(row[1].real, 2.5);
    EXPECT_EQ(row[2].bytes, QByteArray("\xc3\xa4x"));
    EXPECT_EQ(row[3].type, StoredValue::Type::Blob);
    EXPECT_EQ(row[3].bytes, QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(row[4].type, StoredValue::Type::Null);
    EXPECT_EQ(row[5].type, StoredValue::Type::Null) << "a date column's NULL comes as an empty text";
    EXPECT_EQ(row[6].integer, 1);
    EXPECT_EQ(reader.row(7, row), WireReader::RowStatus::Done);
}

TEST(ClusterWireReader, RefusesBodiesThatDoNotHoldWhatTheyAnnounce)
{
    struct Case {
        const char* name;
        QByteArray body;
    };
    // Each body is inconsistent: a zero column count, a count far beyond the bytes present, a name
    // that runs off the end, a type code with no meaning, a row with fewer values than columns, a
    // BLOB length of all ones, a BLOB missing its padding, rows with no end marker, and no bytes
    // at all.
    const Case cases[] = {
        {"no columns", words({0, WireProtocol::kRowsDone})},
        {"more columns than the body holds", words({1ULL << 40}) + text("a")},
        {"a name without its end", words({1}) + QByteArray("abcdefgh", 8)},
        {"an unknown type", words({1}) + text("a") + rowHeader({7}) + words({0, WireProtocol::kRowsDone})},
        {"a value cut short", words({2}) + text("a") + text("b") + rowHeader({1, 1}) + words({1})},
        {"a BLOB longer than the body", words({1}) + text("a") + rowHeader({4}) + words({~0ULL})},
        {"a BLOB's padding missing", words({1}) + text("a") + rowHeader({4}) + words({3}) + QByteArray("abc")},
        {"no end of rows", words({1}) + text("a") + rowHeader({1}) + words({9})},
        {"an empty body", QByteArray()},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        WireReader reader(one.body);
        const auto columns = reader.columnNames();
        StoredRow row;
        // Starts at Bad so that a body whose names are already refused passes the check below.
        WireReader::RowStatus status = WireReader::RowStatus::Bad;
        if (columns)
            while ((status = reader.row(int(columns->size()), row)) == WireReader::RowStatus::Row) {
            }
        // Either the names were refused or reading stopped with Bad; in both cases the reader must
        // no longer report ok.
        EXPECT_TRUE(!columns || status == WireReader::RowStatus::Bad);
        EXPECT_FALSE(reader.ok());
    }
    // A node list whose count exceeds what the body holds.
    WireReader nodes(words({1ULL << 50, 1}) + text("a:1") + words({0}));
    EXPECT_FALSE(nodes.nodes().has_value());
}

TEST(ClusterWireReader, SurvivesRandomBodies)
{
    // A fixed seed makes a failing round repeat. The test passes simply by finishing: whatever the
    // bytes, every parser must return.
    QRandomGenerator random(20261213);
    for (int round = 0; round < 20000; ++round) {
        QByteArray body(qsizetype(random.bounded(0, 96)), '\0');
        for (char& byte : body)
            byte = char(random.bounded(0, 256));
        // Small counts now and then, so that the reading goes past the first field.
        if (body.size() >= 8 && round % 2 == 0)
            qToLittleEndian<quint64>(quint64(random.bounded(1, 4)), body.data());
        WireReader rows(body);
        if (const auto columns = rows.columnNames()) {
            StoredRow row;
            // At most 16 rows per body, so a reader that keeps answering Row cannot hold the test
            // forever.
            for (int i = 0; i < 16 && rows.row(int(columns->size()), row) == WireReader::RowStatus::Row; ++i) {
            }
        }
        // A new reader for each parser, so that each one starts at the first byte.
        WireReader(body).nodes();
        WireReader(body).failure();
        WireReader(body).node();
    }
    SUCCEED();
}

// The stand-in answers the leader search correctly and the SQL request as each case says.
TEST(ClusterGarbageServer, EveryFaultIsAClearFailure)
{
    struct Case {
        const char* name;
        std::function<std::optional<QByteArray>()> answer;
        Kind expected;
    };
    // Cases: a header announcing a huge body, a valid reply of the wrong type, inconsistent rows
    // bodies, a real SQL failure, a failure reply missing its text, a header followed by fewer
    // bytes than it announces, a closed connection, and silence. Only the SQL error counts as Sql;
    // each malformed reply must count as Protocol.
    const Case cases[] = {
        {"a body of four gigabytes announced",
         [] { return QByteArray("\xff\xff\xff\xff\x07\x00\x00\x00", 8); }, Kind::Protocol},
        {"a reply of another type",
         [] { return FakeDqliteServer::message(WireProtocol::ResponseWelcome, words({1})); }, Kind::Protocol},
        {"a column count beyond reason", [] { return rowsReply(words({1ULL << 40}) + text("a")); }, Kind::Protocol},
        {"a name without its end", [] { return rowsReply(words({1}) + QByteArray("abcdefgh", 8)); }, Kind::Protocol},
        {"an unknown value type",
         [] { return rowsReply(words({1}) + text("a") + rowHeader({12}) + words({0, WireProtocol::kRowsDone})); },
         Kind::Protocol},
        {"SQLite's error", [] {
             return FakeDqliteServer::message(WireProtocol::ResponseFailure, words({1}) + text("no such table: x"));
         }, Kind::Sql},
        {"a failure without its message",
         [] { return FakeDqliteServer::message(WireProtocol::ResponseFailure, words({1})); }, Kind::Protocol},
        {"a reply cut short, then silence",
         [] { return QByteArray("\x0a\x00\x00\x00\x07\x00\x00\x00" "abc", 11); }, Kind::TimedOut},
        {"the connection closed", [] { return std::optional<QByteArray>(); }, Kind::ConnectionLost},
        {"no answer", [] { return QByteArray(); }, Kind::TimedOut},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        // The handler is built before the server exists, so it reaches handshakeReply through a
        // pointer set right after construction. An empty reply to the query makes the client wait
        // until it times out, while nullopt closes the connection.
        FakeDqliteServer* self = nullptr;
        FakeDqliteServer server([&](quint8 type) -> std::optional<QByteArray> {
            if (type == WireProtocol::RequestQuerySql)
                return one.answer();
            // An interrupt gets an empty reply, so a client that sends one on giving up is not
            // kept waiting for that reply too.
            if (type == WireProtocol::RequestInterrupt)
                return FakeDqliteServer::message(WireProtocol::ResponseEmpty, words({0}));
            return self->handshakeReply(type);
        });
        self = &server;
        ClusterClient client(fastOptions(server.address()));
        QStringList columns;
        const ClusterFailure outcome = client.query(QStringLiteral("SELECT * FROM x"), {}, columns,
                                                    [](const StoredRow&) { return true; });
        EXPECT_EQ(outcome.kind, one.expected) << outcome.message.toStdString();
        EXPECT_FALSE(outcome.message.isEmpty());
        // A protocol failure must name the address of the server that sent the bad bytes.
        if (one.expected == Kind::Protocol) {
            EXPECT_TRUE(outcome.message.contains(server.address())) << outcome.message.toStdString();
        }
    }
}

TEST(ClusterGarbageServer, RandomRepliesNeverPassForRows)
{
    // 40 rounds of 8 to 199 random bytes. Odd rounds go out raw; even rounds get a header that
    // fits the bytes, so the parsing reaches the body.
    QRandomGenerator random(1213);
    for (int round = 0; round < 40; ++round) {
        QByteArray garbage(qsizetype(random.bounded(8, 200)), '\0');
        for (char& byte : garbage)
            byte = char(random.bounded(0, 256));
        // A header that announces the bytes that follow, of the rows' type, half the time.
        if (round % 2 == 0) {
            // With 37 bytes the count is (37 - 8) / 8 = 3 words, the type byte at offset 4 marks
            // rows, and the truncation to 8 + 3 * 8 = 32 bytes makes the announced body exactly
            // the bytes sent.
            qToLittleEndian(quint32((garbage.size() - 8) / 8), garbage.data());
            garbage[4] = char(WireProtocol::ResponseRows);
            garbage.truncate(8 + (garbage.size() - 8) / 8 * 8);
        }
        // The reply in hex goes into the trace, so a failing round can be rebuilt by hand.
        SCOPED_TRACE(garbage.toHex().toStdString());
        FakeDqliteServer* self = nullptr;
        FakeDqliteServer server([&](quint8 type) -> std::optional<QByteArray> {
            if (type == WireProtocol::RequestQuerySql)
                return garbage;
            if (type == WireProtocol::RequestInterrupt)
                return FakeDqliteServer::message(WireProtocol::ResponseEmpty, words({0}));
            return self->handshakeReply(type);
        });
        self = &server;
        ClusterClient client(fastOptions(server.address()));
        QStringList columns;
        const ClusterFailure outcome = client.query(QStringLiteral("SELECT 1"), {}, columns,
                                                    [](const StoredRow&) { return true; });
        // Any outcome except success passes, as long as it carries a message.
        EXPECT_FALSE(outcome.ok());
        EXPECT_FALSE(outcome.message.isEmpty());
    }
}

TEST(ClusterGarbageServer, GarbageInTheLeaderSearchIsSaid)
{
    FakeDqliteServer server([](quint8) -> std::optional<QByteArray> {
        // Every request, the handshake included, gets a node reply whose 16-byte body holds a text
        // with no end inside it, so the leader search itself meets malformed data.
        return FakeDqliteServer::message(WireProtocol::ResponseNode, QByteArray("\x01\0\0\0\0\0\0\0no end..", 16));
    });
    ClusterClient client(fastOptions(server.address()));
    const ClusterFailure outcome = client.connect();
    EXPECT_EQ(outcome.kind, Kind::Protocol) << outcome.message.toStdString();
    EXPECT_FALSE(client.isConnected());

    // Nothing listens on a port just let go.
    const QString deadAddress = server.address();
    ClusterClient nowhere(fastOptions(QStringLiteral("127.0.0.1:1")));
    const ClusterFailure unreachable = nowhere.connect();
    // The failure names the address that was tried.
    EXPECT_EQ(unreachable.kind, Kind::Unreachable);
    EXPECT_TRUE(unreachable.message.contains(QStringLiteral("127.0.0.1:1"))) << unreachable.message.toStdString();
}

// A change runs again only when the cluster said it did not run it.
TEST(ClusterGarbageServer, ChangesAreRetriedOnlyWhenNotRun)
{
    struct Case {
        const char* name;
        std::function<std::optional<QByteArray>(int attempt)> answer;
        Kind expected;
        int attempts;
    };
    // A failure reply with the given code and a text; result() is a result reply of two words.
    const auto failureReply = [](quint64 code) {
        return FakeDqliteServer::message(WireProtocol::ResponseFailure, words({code}) + text("leader"));
    };
    const auto result = [] { return FakeDqliteServer::message(WireProtocol::ResponseResult, words({7, 1})); };
    const Case cases[] = {
        {"not leader, then done", [&](int attempt) -> std::optional<QByteArray> {
             return attempt == 1 ? failureReply(WireProtocol::kNotLeader) : result();
         }, Kind::None, 2},
        {"leadership lost", [&](int) -> std::optional<QByteArray> {
             return failureReply(WireProtocol::kLeadershipLost);
         }, Kind::WriteUncertain, 1},
        {"connection closed after the change was sent", [](int) { return std::optional<QByteArray>(); },
         Kind::WriteUncertain, 1},
        {"no answer", [](int) { return QByteArray(); }, Kind::WriteUncertain, 1},
        {"a reply of another type", [](int) -> std::optional<QByteArray> {
             return FakeDqliteServer::message(WireProtocol::ResponseEmpty, words({0}));
         }, Kind::WriteUncertain, 1},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        // Counts the change requests from 1 and passes the count to the case, so a case can answer
        // each attempt differently.
        std::atomic<int> attempts = 0;
        FakeDqliteServer* self = nullptr;
        FakeDqliteServer server([&](quint8 type) -> std::optional<QByteArray> {
            // kNotLeader on the first attempt is followed by a second attempt that succeeds.
            // Leadership lost, a closed connection, silence or a reply of the wrong type after the
            // change went out give WriteUncertain after exactly one attempt, because the change
            // may already have run.
            if (type == WireProtocol::RequestExecSql)
                return one.answer(++attempts);
            return self->handshakeReply(type);
        });
        self = &server;
        ClusterClient client(fastOptions(server.address()));
        ClusterNode::ExecResult done;
        const ClusterFailure outcome = client.exec(QStringLiteral("UPDATE t SET v = ?"),
                                                   {integerValue(1)}, done);
        EXPECT_EQ(outcome.kind, one.expected) << outcome.message.toStdString();
        EXPECT_EQ(attempts.load(), one.attempts);
        if (one.expected == Kind::None) {
            EXPECT_EQ(done.rowsAffected, 1);
        }
        if (one.expected == Kind::WriteUncertain) {
            // Fills the message's placeholder with nothing and trims it, so only the wording
            // before the detail is compared.
            EXPECT_TRUE(outcome.message.startsWith(Localizer::text("ClusterWriteUncertain").arg(QString()).trimmed()));
        }
    }
}

TEST(ClusterGarbageServer, StopInterruptsAQueryTheServerIsStillRunning)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool queryArrived = false;
    std::atomic<bool> interrupted = false;
    FakeDqliteServer* self = nullptr;
    FakeDqliteServer server([&](quint8 type) -> std::optional<QByteArray> {
        // The query's arrival is flagged under the mutex and then no reply is sent, so the client
        // stays waiting for a result.
        if (type == WireProtocol::RequestQuerySql) {
            std::lock_guard lock(mutex);
            queryArrived = true;
            changed.notify_all();
            return QByteArray();  // still running
        }
        if (type == WireProtocol::RequestInterrupt) {
            interrupted = true;
            return FakeDqliteServer::message(WireProtocol::ResponseEmpty, words({0}));
        }
        return self->handshakeReply(type);
    });
    self = &server;
    ClusterClient::Options options = fastOptions(server.address());
    options.timeouts.requestMs = 600000;  // only the stop ends the wait
    ClusterClient client(options);
    ASSERT_TRUE(client.connect().ok());
    // The query blocks until it is stopped, so it runs on a thread of its own.
    auto running = std::async(std::launch::async, [&] {
        QStringList columns;
        return client.query(QStringLiteral("SELECT 1"), {}, columns, [](const StoredRow&) { return true; });
    });
    {
        // Waiting for queryArrived makes sure stop() comes only after the request reached the
        // server.
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return queryArrived; });
    }
    client.stop();
    const ClusterFailure outcome = running.get();
    EXPECT_EQ(outcome.kind, Kind::Stopped);
    // The stop must send an interrupt and end with Stopped, and the connection must stay usable.
    EXPECT_TRUE(interrupted.load());
    EXPECT_TRUE(client.isConnected()) << "the interrupted query leaves the connection in step";
}

// A read that lost its connection before any row came runs again on a new connection; one
// whose rows had begun to come is not run again (the rows would come twice).
TEST(ClusterGarbageServer, AReadRunsAgainOnlyWhenNoRowCameYet)
{
    // The first reply ends with kRowsPart, so the client waits for more rows; the second ends with
    // kRowsDone.
    const QByteArray oneRowThenMore = rowsReply(words({1}) + text("a") + rowHeader({1}) + words({7, WireProtocol::kRowsPart}));
    const QByteArray oneRowDone = rowsReply(words({1}) + text("a") + rowHeader({1}) + words({7, WireProtocol::kRowsDone}));
    struct Case {
        const char* name;
        QList<std::optional<QByteArray>> answers;  // to each query, in turn; then the connection closes
        bool closeAfterAnswer;
        Kind expected;
        int rows;
        int queries;
    };
    // First case: the first query is answered by closing the connection, and a second query on a
    // new connection returns one row, so 2 queries and 1 row. Second case: the connection closes
    // after the partial reply, so the row already handed on ends the read with ConnectionLost and
    // no new query.
    const Case cases[] = {
        {"closed before any row", {std::nullopt, oneRowDone}, false, Kind::None, 1, 2},
        {"closed after a row", {oneRowThenMore, oneRowDone}, true, Kind::ConnectionLost, 1, 1},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        std::atomic<int> queries = 0;
        FakeDqliteServer* self = nullptr;
        FakeDqliteServer server([&](quint8 type) -> std::optional<QByteArray> {
            if (type == WireProtocol::RequestQuerySql) {
                // Counts queries across all connections; once the list runs out, nullopt closes
                // the connection.
                const int index = queries++;
                return index < one.answers.size() ? one.answers[index] : std::nullopt;
            }
            return self->handshakeReply(type);
        });
        self = &server;
        if (one.closeAfterAnswer)
            server.closeAfterSqlAnswers();
        ClusterClient client(fastOptions(server.address()));
        QStringList columns;
        int rows = 0;
        const ClusterFailure outcome = client.query(QStringLiteral("SELECT a FROM t"), {}, columns, [&](const StoredRow&) {
            ++rows;
            return true;
        });
        EXPECT_EQ(outcome.kind, one.expected) << outcome.message.toStdString();
        EXPECT_EQ(rows, one.rows);
        EXPECT_EQ(queries.load(), one.queries);
    }
}

// What the protocol cannot carry as it is never leaves the client.
TEST(ClusterGarbageServer, WhatCannotBeSentIsRefusedBeforeSending)
{
    struct Case {
        const char* name;
        QString sql;
        int parameters;
        bool query;
        // Every case except the NUL one sends copies of the integer 1.
        StoredValue value = integerValue(1);
    };
    StoredValue withNul;
    withNul.type = StoredValue::Type::Text;
    // The explicit length of 12 keeps the bytes after the embedded NUL.
    withNul.bytes = QByteArray("before\0after", 12);
    const Case cases[] = {
        {"two queries in one text", QStringLiteral("SELECT 1; DELETE FROM t"), 0, true},
        {"too many parameters for a query", QStringLiteral("SELECT ?"), WireProtocol::kMaxParameters + 1, true},
        {"too many parameters for a change", QStringLiteral("UPDATE t SET a = ?"), WireProtocol::kMaxParameters + 1,
         false},
        {"a text holding a NUL, which would arrive cut", QStringLiteral("UPDATE t SET a = ?"), 1, false, withNul},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        std::atomic<int> sqlRequests = 0;
        FakeDqliteServer* self = nullptr;
        // Any SQL request that does reach the server is counted and answered with a result, so a
        // missed refusal would show up as a count above zero.
        FakeDqliteServer server([&](quint8 type) -> std::optional<QByteArray> {
            if (type == WireProtocol::RequestQuerySql || type == WireProtocol::RequestExecSql) {
                ++sqlRequests;
                return FakeDqliteServer::message(WireProtocol::ResponseResult, words({0, 0}));
            }
            return self->handshakeReply(type);
        });
        self = &server;
        ClusterClient client(fastOptions(server.address()));
        // A row of n copies of the case's value serves as the parameters.
        const StoredRow params(one.parameters, one.value);
        ClusterFailure outcome;
        if (one.query) {
            QStringList columns;
            outcome = client.query(one.sql, params, columns, [](const StoredRow&) { return true; });
        } else {
            ClusterNode::ExecResult result;
            outcome = client.exec(one.sql, params, result);
        }
        // The refusal happens in the client, so the server sees no SQL request.
        EXPECT_EQ(outcome.kind, Kind::Refused);
        EXPECT_FALSE(outcome.message.isEmpty());
        EXPECT_EQ(sqlRequests.load(), 0);
    }
}

TEST(ClusterTransactionTracker, FollowsTheStatementsSent)
{
    struct Case {
        const char* statements;  // sent one after the other, separated by '|'
        bool open;
    };
    // Statements are split on '|' and passed to note() one at a time. Keywords count in any case
    // and several statements can share one text. ROLLBACK TO only rewinds to a savepoint. A
    // SAVEPOINT outside a transaction opens one, which closes when the outermost savepoint is
    // released. A savepoint released inside BEGIN leaves the transaction open. BEGIN or COMMIT
    // inside a comment, a string literal or a trigger body does not count.
    const Case cases[] = {
        {"BEGIN", true},
        {"begin immediate; INSERT INTO t VALUES (1)", true},
        {"BEGIN|COMMIT", false},
        {"BEGIN|END TRANSACTION", false},
        {"BEGIN|ROLLBACK", false},
        {"BEGIN|ROLLBACK TO s", true},
        {"BEGIN|ROLLBACK TRANSACTION TO SAVEPOINT s", true},
        {"SAVEPOINT a|SAVEPOINT b|RELEASE b", true},
        {"SAVEPOINT a|SAVEPOINT b|RELEASE b|RELEASE a", false},
        {"BEGIN|SAVEPOINT a|RELEASE a", true},
        {"-- a comment\nBEGIN; SELECT 'COMMIT'", true},
        {"CREATE TRIGGER x AFTER INSERT ON t BEGIN DELETE FROM t; END", false},
        {"INSERT INTO t VALUES ('BEGIN')", false},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.statements);
        TransactionTracker tracker;
        for (const QString& sent : QString::fromUtf8(one.statements).split(u'|'))
            tracker.note(sent);
        EXPECT_EQ(tracker.isOpen(), one.open);
    }
}

// A transaction ends with its connection: what would run on a new one is refused instead.
TEST(ClusterGarbageServer, ATransactionLostWithItsConnectionIsSaid)
{
    std::atomic<int> changes = 0;
    FakeDqliteServer* self = nullptr;
    // Each change is counted and answered with a result; the connection then closes because of
    // closeAfterSqlAnswers below.
    FakeDqliteServer server([&](quint8 type) -> std::optional<QByteArray> {
        if (type == WireProtocol::RequestExecSql) {
            ++changes;
            return FakeDqliteServer::message(WireProtocol::ResponseResult, words({0, 1}));
        }
        return self->handshakeReply(type);
    });
    self = &server;
    server.closeAfterSqlAnswers();
    ClusterClient client(fastOptions(server.address()));
    ClusterNode::ExecResult result;
    // BEGIN succeeds, then the connection closes and takes the open transaction with it.
    ASSERT_TRUE(client.exec(QStringLiteral("BEGIN"), {}, result).ok());
    // On a new connection this INSERT would run outside the transaction, so it is refused without
    // being sent.
    const ClusterFailure lost = client.exec(QStringLiteral("INSERT INTO t VALUES (1)"), {}, result);
    EXPECT_EQ(lost.kind, Kind::TransactionLost);
    EXPECT_EQ(lost.message, Localizer::text("ClusterTransactionLost"));
    EXPECT_EQ(changes.load(), 1) << "the change was not sent outside its transaction";
    // The refusal ends the tracked transaction, so the next statement reconnects and runs.
    EXPECT_TRUE(client.exec(QStringLiteral("INSERT INTO t VALUES (1)"), {}, result).ok()) << "the next one runs";
    EXPECT_EQ(changes.load(), 2);
}

// A node that does not lead names the one that does, and the client goes there.
TEST(ClusterGarbageServer, TheLeaderNamedByAnotherNodeIsFound)
{
    std::atomic<int> leaderQueries = 0;
    FakeDqliteServer* leaderSelf = nullptr;
    // The leader answers a query with one row holding 7.
    FakeDqliteServer leader([&](quint8 type) -> std::optional<QByteArray> {
        if (type == WireProtocol::RequestQuerySql) {
            ++leaderQueries;
            return rowsReply(words({1}) + text("a") + rowHeader({1}) + words({7, WireProtocol::kRowsDone}));
        }
        return leaderSelf->handshakeReply(type);
    });
    leaderSelf = &leader;
    // The follower answers the leader request with a node reply naming the leader's address, and
    // closes the connection on any other request.
    FakeDqliteServer follower([&](quint8 type) -> std::optional<QByteArray> {
        if (type == WireProtocol::RequestLeader)
            return FakeDqliteServer::message(WireProtocol::ResponseNode, words({2}) + text(leader.address().toUtf8()));
        return std::nullopt;  // it takes nothing else
    });
    ClusterClient client(fastOptions(follower.address()));
    QStringList columns;
    qint64 value = 0;
    const ClusterFailure outcome = client.query(QStringLiteral("SELECT a FROM t"), {}, columns, [&](const StoredRow& row) {
        value = row[0].integer;
        return true;
    });
    ASSERT_TRUE(outcome.ok()) << outcome.message.toStdString();
    // The client was given only the follower, so it can know the leader only from the follower's
    // reply.
    EXPECT_EQ(client.leaderAddress(), leader.address());
    EXPECT_EQ(value, 7);
    EXPECT_EQ(leaderQueries.load(), 1);
}

// Stopped inside a reply, the connection cannot be kept in step: it is closed, and the next
// request makes a new one.
TEST(ClusterGarbageServer, StopInsideAReplyClosesTheConnection)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool partSent = false;
    std::atomic<int> queries = 0;
    FakeDqliteServer* self = nullptr;
    FakeDqliteServer server([&](quint8 type) -> std::optional<QByteArray> {
        // Only the first query gets the broken reply: a header followed by fewer bytes than it
        // announces, flagged to the test thread once it is ready. Later queries get a complete
        // row.
        if (type == WireProtocol::RequestQuerySql && queries++ == 0) {
            {
                std::lock_guard lock(mutex);
                partSent = true;
            }
            changed.notify_all();
            return QByteArray("\x04\x00\x00\x00\x07\x00\x00\x00" "\x01\x00\x00", 11);  // a body cut short
        }
        if (type == WireProtocol::RequestQuerySql)
            return rowsReply(words({1}) + text("a") + rowHeader({1}) + words({7, WireProtocol::kRowsDone}));
        if (type == WireProtocol::RequestInterrupt)
            return FakeDqliteServer::message(WireProtocol::ResponseEmpty, words({0}));
        return self->handshakeReply(type);
    });
    self = &server;
    ClusterClient::Options options = fastOptions(server.address());
    options.timeouts.requestMs = 600000;  // only the stop ends the wait
    ClusterClient client(options);
    auto running = std::async(std::launch::async, [&] {
        QStringList columns;
        return client.query(QStringLiteral("SELECT 1"), {}, columns, [](const StoredRow&) { return true; });
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return partSent; });
    }
    // The stop comes while the client is waiting for the rest of the first reply.
    client.stop();
    EXPECT_EQ(running.get().kind, Kind::Stopped);
    EXPECT_FALSE(client.isConnected());

    QStringList columns;
    qint64 value = 0;
    // This query must make a new connection and read the complete reply.
    const ClusterFailure next = client.query(QStringLiteral("SELECT a FROM t"), {}, columns, [&](const StoredRow& row) {
        value = row[0].integer;
        return true;
    });
    ASSERT_TRUE(next.ok()) << next.message.toStdString();
    EXPECT_EQ(value, 7);
}

// A host name is looked up on the side: a name that resolves connects, one that cannot
// exist is a failure that says so, and a stop given first ends the connecting at once.
TEST(ClusterWireSocket, HostNamesAreLookedUpWithADeadline)
{
    // Every request gets no reply at all; only the TCP connection and the name lookup matter here.
    FakeDqliteServer server([](quint8) { return std::optional<QByteArray>(QByteArray()); });
    // The port is the part after the last colon of the server's address.
    const QString port = server.address().section(u':', -1);
    struct Case
    {
        QString address;
        WireSocket::Status expected;
    };
    // localhost resolves to the host the server listens on; a name under .invalid never resolves.
    const Case cases[] = {
        {QStringLiteral("localhost:") + port, WireSocket::Status::Ok},
        {QStringLiteral("no-such-host.invalid:") + port, WireSocket::Status::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        WireSocket socket;
        const WireSocket::Status status = socket.connectTo(c.address, QDeadlineTimer(20000));
        EXPECT_EQ(status, c.expected) << socket.lastError().toStdString();
        if (status != WireSocket::Status::Ok) {
            EXPECT_FALSE(socket.lastError().isEmpty());
        }
    }
    WireSocket stopped;
    stopped.stop();
    EXPECT_EQ(stopped.connectTo(QStringLiteral("example.invalid:9"), QDeadlineTimer(20000)), WireSocket::Status::Stopped);
}

// A server that sends its parts of rows faster than they are taken leaves data waiting at
// every read: a stop asked for while the rows are handed on still ends the query there.
TEST(ClusterGarbageServer, StopEndsAQueryWhoseRowsNeverKeepItWaiting)
{
    // 200 parts of 10 rows each make 2000 rows. Each part is a separate rows reply that repeats
    // the column name, and every part except the last ends with kRowsPart.
    constexpr int kParts = 200;
    constexpr int kRowsPerPart = 10;  // all of it fits the socket's buffers: it waits there at once
    QByteArray part;
    for (int row = 0; row < kRowsPerPart; ++row)
        part += rowHeader({1}) + words({quint64(row)});
    QByteArray reply;
    for (int index = 0; index < kParts; ++index) {
        const quint64 end = index + 1 == kParts ? WireProtocol::kRowsDone : WireProtocol::kRowsPart;
        reply += rowsReply(words({1}) + text("a") + part + words({end}));
    }
    FakeDqliteServer* self = nullptr;
    FakeDqliteServer server([&](quint8 type) -> std::optional<QByteArray> {
        if (type == WireProtocol::RequestQuerySql)
            return reply;
        if (type == WireProtocol::RequestInterrupt)
            return FakeDqliteServer::message(WireProtocol::ResponseEmpty, words({0}));
        return self->handshakeReply(type);
    });
    self = &server;
    ClusterClient client(fastOptions(server.address()));
    QStringList columns;
    qint64 handed = 0;
    const ClusterFailure outcome = client.query(QStringLiteral("SELECT a FROM t"), {}, columns, [&](const StoredRow&) {
        // The stop comes at row 3 * 10 / 2 = 15, halfway through the second part. All the bytes
        // are already buffered, so no read ever waits, and the stop can only be noticed between
        // rows.
        if (++handed == 3 * kRowsPerPart / 2)
            client.stop();  // as the window's Stop would, between two rows
        return true;
    });
    EXPECT_EQ(outcome.kind, Kind::Stopped) << outcome.message.toStdString();
    // Fewer than all 2000 rows shows that the query ended at the stop.
    EXPECT_LT(handed, qint64(kParts) * kRowsPerPart);
}
