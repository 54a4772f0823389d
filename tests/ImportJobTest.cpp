#include "TestHome.h"

#include "db/SqlWorkerHost.h"
#include "db/SqliteConnection.h"
#include "db/SqliteStatement.h"
#include "db/WorkerEvents.h"
#include "transfer/ImportJob.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

using Type = ImportOptions::ColumnType;

class ImportJobTest : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        database = makeDatabase(pathInHome(QStringLiteral("target.sqlite3")),
                                QStringLiteral("CREATE TABLE existing (id INTEGER, name TEXT, note TEXT);"));
        QSignalSpy opened(host.events(), &WorkerEvents::fileOpened);
        host.openFile(database);
        ASSERT_TRUE(opened.wait(20000));
        ASSERT_EQ(opened.first().at(1).toInt(), SQLITE_OK);
    }

    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("data.csv"))
    {
        const QString path = pathInHome(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    ImportOptions options(const QByteArray& bytes, const QString& table = QStringLiteral("imported"))
    {
        ImportOptions chosen;
        chosen.path = write(bytes);
        chosen.table = table;
        return chosen;
    }

    WorkerTask::Outcome runTask(const WorkerTask::Run& task)
    {
        QSignalSpy ended(host.events(), &WorkerEvents::taskEnded);
        const ExecutionId id = host.runTask(task);
        EXPECT_TRUE(ended.wait(60000));
        EXPECT_EQ(ended.first().at(0).value<ExecutionId>(), id);
        return ended.first().at(1).value<WorkerTask::Outcome>();
    }

    WorkerTask::Outcome import(const ImportOptions& chosen)
    {
        return runTask([chosen](sqlite3* connection, const WorkerTask::Report& report) {
            return ImportJob(chosen).run(connection, report);
        });
    }

    // The rows of a query on a connection of the test's own, values joined by '|'.
    QStringList rows(const QString& sql)
    {
        SqliteConnection connection;
        EXPECT_EQ(connection.open(database), SQLITE_OK);
        QStringList out;
        SqliteStatement query = prepareStatement(connection.handle(), sql);
        EXPECT_TRUE(query) << sql.toStdString();
        if (!query)
            return out;
        while (sqlite3_step(query.get()) == SQLITE_ROW) {
            QStringList row;
            for (int column = 0; column < sqlite3_column_count(query.get()); ++column) {
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(query.get(), column));
                row.append(text ? QString::fromUtf8(text) : QStringLiteral("NULL"));
            }
            out.append(row.join(QLatin1Char('|')));
        }
        return out;
    }

    QByteArray fileHash() const
    {
        QFile file(database);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

    QString database;
    SqlWorkerHost host;
};

TEST_F(ImportJobTest, ValuesAreStoredAsTheirColumnsType)
{
    ImportOptions chosen = options("id,code,price,name,empty\n"
                                   "1,007,2.5,\"a, \"\"b\"\"\",\n"
                                   "2,+44 20,3,NA,\n"
                                   "3,12,1e3,\"two\nlines\",x\n");
    ASSERT_TRUE(import(chosen).ok());
    EXPECT_EQ(rows(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = 'imported'")),
              QStringList({"CREATE TABLE \"imported\" (\"id\" INTEGER, \"code\" TEXT, \"price\" REAL, \"name\" TEXT, \"empty\" TEXT)"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT typeof(id) || ' ' || id, typeof(code) || ' ' || code, typeof(price) || ' ' || price, "
                                  "name, typeof(empty) || ' ' || quote(empty) FROM imported")),
              QStringList({"integer 1|text 007|real 2.5|a, \"b\"|text ''", "integer 2|text +44 20|real 3.0|NA|text ''",
                           "integer 3|text 12|real 1000.0|two\nlines|text 'x'"}));

    // The text the user says means NULL is NULL; the user's types win over the file's.
    chosen.table = QStringLiteral("again");
    chosen.nullText = QByteArray("NA");
    chosen.types = {Type::Detect, Type::Integer};
    ASSERT_TRUE(import(chosen).ok());
    EXPECT_EQ(rows(QStringLiteral("SELECT typeof(code) || ' ' || code, quote(name) FROM again")),
              QStringList({"integer 7|'a, \"b\"'", "text +44 20|NULL", "integer 12|'two\nlines'"}));
}

TEST_F(ImportJobTest, IntegersPast64BitsAreKeptExactly)
{
    // 2^63 and 2^64 are doubles exactly; 2^64 + 1 is not, and stays the text it was.
    ImportOptions chosen = options("exact,inexact\n9223372036854775808,18446744073709551617\n18446744073709551616,1\n");
    ASSERT_TRUE(import(chosen).ok());
    EXPECT_EQ(rows(QStringLiteral("SELECT typeof(exact), exact = 9223372036854775808.0 OR exact = 18446744073709551616.0, "
                                  "typeof(inexact) || ' ' || inexact FROM imported")),
              QStringList({"real|1|text 18446744073709551617", "real|1|text 1"}));
}

TEST_F(ImportJobTest, JsonMissingKeysAreNullAndNestedValuesAreJsonText)
{
    ImportOptions chosen = options("[{\"id\": 1, \"ok\": true, \"tags\": [\"a\", 2]},\n"
                                   " {\"ok\": false, \"id\": 2.5, \"extra\": {\"k\": null}},\n"
                                   " {\"id\": 3, \"name\": \"x\"}]");
    chosen.format = ImportOptions::Format::Json;
    ASSERT_TRUE(import(chosen).ok());
    EXPECT_EQ(rows(QStringLiteral("SELECT typeof(id) || ' ' || id, quote(ok), quote(tags), quote(extra), quote(name) FROM imported")),
              QStringList({"real 1.0|1|'[\"a\", 2]'|NULL|NULL", "real 2.5|0|NULL|'{\"k\": null}'|NULL",
                           "real 3.0|NULL|NULL|NULL|'x'"}));
}

TEST_F(ImportJobTest, RowsOfTheWrongLengthStopAreSkippedOrFitted)
{
    const QByteArray csv = "a,b,c\n1,2,3\n4,5\n6,7,8,9\n\n10,11,12\n";
    struct Case
    {
        ImportOptions::BadRows badRows;
        bool ok;
        const char* message;
        QStringList rows;
        QStringList notes;
    };
    const Case cases[] = {
        {ImportOptions::BadRows::Stop, false, "Line 3: 2 fields where 3 were expected", {}, {}},
        {ImportOptions::BadRows::Skip, true, "", {"1|2|3", "10|11|12"}, {"2 rows of the wrong length were skipped (lines 3, 4)"}},
        {ImportOptions::BadRows::Fit, true, "", {"1|2|3", "4|5|NULL", "6|7|8", "10|11|12"}, {}},
    };
    int table = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.badRows));
        ImportOptions chosen = options(csv, QStringLiteral("t%1").arg(++table));
        chosen.badRows = c.badRows;
        const WorkerTask::Outcome outcome = import(chosen);
        EXPECT_EQ(outcome.ok(), c.ok);
        EXPECT_EQ(outcome.message.toStdString(), c.message);
        EXPECT_EQ(outcome.notes, c.notes);
        EXPECT_EQ(outcome.count, c.rows.size());
        if (c.ok) {
            EXPECT_EQ(rows(QStringLiteral("SELECT * FROM t%1").arg(table)), c.rows);
        } else {
            EXPECT_TRUE(rows(QStringLiteral("SELECT name FROM sqlite_schema WHERE name = 't%1'").arg(table)).isEmpty());
        }
    }
}

TEST_F(ImportJobTest, AFaultAnywhereLeavesNoTableAndNoRow)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
        ImportOptions::Target target;
        const char* message;
    };
    const Case cases[] = {
        {"a quote that never closes", "id,name\n1,a\n2,\"b\n3,c\n", ImportOptions::Target::NewTable,
         "Line 3: a quoted field never closes"},
        {"a row SQLite refuses", "id\n1\n2\n", ImportOptions::Target::NewTable, ""},
        {"a column the table lacks", "id,name,other\n1,a,b\n", ImportOptions::Target::ExistingByName,
         "Column other of the file is not in table existing"},
        {"more columns than the table", "1,2,3,4\n", ImportOptions::Target::ExistingByPosition,
         "The file has 4 columns; table existing has only 3"},
    };
    const QByteArray before = fileHash();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImportOptions chosen = options(c.bytes, c.target == ImportOptions::Target::NewTable ? QStringLiteral("new") : QStringLiteral("existing"));
        chosen.target = c.target;
        chosen.header = c.target != ImportOptions::Target::ExistingByPosition;
        if (QByteArray(c.message).isEmpty()) {
            // A table of that name is there already: its CREATE fails inside the transaction.
            chosen.table = QStringLiteral("existing");
        }
        const WorkerTask::Outcome outcome = import(chosen);
        EXPECT_FALSE(outcome.ok());
        if (!QByteArray(c.message).isEmpty()) {
            EXPECT_EQ(outcome.message.toStdString(), c.message);
        }
        EXPECT_EQ(fileHash(), before) << "the file is as it was";
    }
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM existing")).isEmpty());
}

TEST_F(ImportJobTest, IntoAnExistingTableByNameOrByPosition)
{
    ImportOptions byName = options("NOTE,id\nn1,1\nn2,2\n", QStringLiteral("existing"));
    byName.target = ImportOptions::Target::ExistingByName;
    ASSERT_TRUE(import(byName).ok());
    ImportOptions byPosition = options("3,c\n", QStringLiteral("existing"));
    byPosition.target = ImportOptions::Target::ExistingByPosition;
    byPosition.header = false;
    ASSERT_TRUE(import(byPosition).ok());
    EXPECT_EQ(rows(QStringLiteral("SELECT id, name, note FROM existing ORDER BY id")),
              QStringList({"1|NULL|n1", "2|NULL|n2", "3|c|NULL"}));
}

TEST_F(ImportJobTest, AnOpenTransactionIsLeftAlone)
{
    QSignalSpy ran(host.events(), &WorkerEvents::consoleRan);
    host.runConsole(QStringLiteral("BEGIN; INSERT INTO existing VALUES (1, 'kept', NULL)"));
    ASSERT_TRUE(ran.wait(20000));
    const WorkerTask::Outcome outcome = import(options("a\n1\n"));
    EXPECT_EQ(outcome.code, SQLITE_MISUSE);
    EXPECT_EQ(outcome.message.toStdString(), "A transaction is open: commit it or roll it back before importing.");
}

TEST_F(ImportJobTest, AStopLeavesNoTableNoRowAndTheFileAsItWas)
{
    QByteArray csv = "id,name\n";
    for (int row = 0; row < 20000; ++row)
        csv += QByteArray::number(row) + ",\"name " + QByteArray::number(row) + "\"\n";
    const QByteArray before = fileHash();
    struct Case
    {
        const char* what;
        ImportJob::Phase phase;
    };
    for (const Case& c : {Case{"while the types are found", ImportJob::Scanning}, Case{"while rows go in", ImportJob::Inserting}}) {
        SCOPED_TRACE(c.what);
        const ImportOptions chosen = options(csv);
        // The job waits, at its first report of the phase, until the stop has been asked for.
        QSemaphore reached;
        QSemaphore stopped;
        QSignalSpy ended(host.events(), &WorkerEvents::taskEnded);
        host.runTask([&, chosen](sqlite3* connection, const WorkerTask::Report& report) {
            bool waited = false;
            return ImportJob(chosen).run(connection, [&](const WorkerTask::Progress& progress) {
                if (progress.phase == c.phase && !waited) {
                    waited = true;
                    reached.release();
                    stopped.acquire();
                }
                return report(progress);
            });
        });
        reached.acquire();
        host.stop();
        stopped.release();
        ASSERT_TRUE(ended.wait(60000));
        const auto outcome = ended.first().at(1).value<WorkerTask::Outcome>();
        EXPECT_EQ(outcome.code, SQLITE_INTERRUPT);
        EXPECT_EQ(outcome.count, 0);
        EXPECT_TRUE(rows(QStringLiteral("SELECT name FROM sqlite_schema WHERE name = 'imported'")).isEmpty());
        EXPECT_EQ(fileHash(), before);
    }
    // The connection works on afterwards.
    EXPECT_TRUE(import(options(csv)).ok());
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM imported")), QStringList({"20000"}));
}

}  // namespace
