#include "SchemaFixture.h"
#include "TestHome.h"

#include "db/SchemaRead.h"
#include "db/SqliteConnection.h"
#include "db/SqliteStatement.h"
#include "db/SqlWorkerHost.h"
#include "db/WorkerEvents.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

using Column = SchemaSnapshot::Column;
using Hidden = Column::Hidden;

QStringList namesOf(const auto& list)
{
    QStringList names;
    for (const auto& object : list)
        names.append(object.name);
    return names;
}

const SchemaSnapshot::Relation* relationNamed(const SchemaSnapshot& snapshot, const QString& name)
{
    for (const QList<SchemaSnapshot::Relation>* list : {&snapshot.tables, &snapshot.views}) {
        for (const SchemaSnapshot::Relation& relation : *list) {
            if (relation.name == name)
                return &relation;
        }
    }
    return nullptr;
}

const Column* columnNamed(const SchemaSnapshot& snapshot, const QString& table, const QString& name)
{
    const SchemaSnapshot::Relation* relation = relationNamed(snapshot, table);
    if (!relation)
        return nullptr;
    for (const Column& column : relation->columns) {
        if (column.name == name)
            return &column;
    }
    return nullptr;
}

// The statements as the file keeps them, by name.
QHash<QString, QString> storedStatements(const QString& path)
{
    SqliteConnection connection;
    connection.open(path);
    const SqliteStatement statement = prepareStatement(connection.handle(), QStringLiteral("SELECT name, sql FROM sqlite_schema"));
    QHash<QString, QString> statements;
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        statements.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0))),
                          QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 1))));
    }
    return statements;
}

}  // namespace

class SchemaReadTest : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        path = makeSchemaFixture(pathInHome(QStringLiteral("schema.sqlite3")));
    }

    QString path;
};

TEST_F(SchemaReadTest, ListsTheUsersObjectsByNameLeavingOutWhatSQLiteKeepsForItself)
{
    const SchemaSnapshot snapshot = readSchemaOf(path);
    // No FTS shadow tables, no sqlite_sequence, no index SQLite made for a UNIQUE or a key.
    EXPECT_EQ(namesOf(snapshot.tables),
              QStringList({QStringLiteral("album \"best\" of"), QStringLiteral("artist"), QStringLiteral("docs"),
                           QStringLiteral("seq"), QStringLiteral("ünïcødé 表")}));
    EXPECT_EQ(namesOf(snapshot.views), QStringList{QStringLiteral("select")});
    EXPECT_EQ(namesOf(snapshot.indexes), QStringList({QStringLiteral("by name"), QStringLiteral("lower title")}));
    EXPECT_EQ(namesOf(snapshot.triggers), QStringList{QStringLiteral("artist_gone")});
}

TEST_F(SchemaReadTest, DescribesEveryColumnOfTablesAndViews)
{
    const SchemaSnapshot snapshot = readSchemaOf(path);
    struct Case
    {
        const char* table;
        const char* column;
        const char* type;
        int primaryKey;
        bool notNull;
        const char* foreignTable;
        const char* foreignColumn;
        Hidden hidden;
    };
    const Case cases[] = {
        {"artist", "id", "INTEGER", 1, false, "", "", Hidden::No},
        {"artist", "name", "TEXT", 0, true, "", "", Hidden::No},
        {"album \"best\" of", "album_id", "INTEGER", 1, true, "", "", Hidden::No},
        {"album \"best\" of", "artist", "INTEGER", 0, false, "artist", "", Hidden::No},
        {"album \"best\" of", "select", "TEXT", 2, false, "", "", Hidden::No},
        {"ünïcødé 表", "k", "TEXT", 1, true, "", "", Hidden::No},
        {"ünïcødé 表", "owner", "INTEGER", 0, false, "artist", "id", Hidden::No},
        {"ünïcødé 表", "doubled", "INTEGER", 0, false, "", "", Hidden::GeneratedVirtual},
        {"ünïcødé 表", "plain", "", 0, false, "", "", Hidden::No},
        {"docs", "body", "", 0, false, "", "", Hidden::No},
        {"docs", "rank", "", 0, false, "", "", Hidden::VirtualTableHidden},
        {"select", "artist_name", "TEXT", 0, false, "", "", Hidden::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        const Column* column = columnNamed(snapshot, QString::fromUtf8(c.table), QString::fromUtf8(c.column));
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->type, QString::fromUtf8(c.type));
        EXPECT_EQ(column->primaryKey, c.primaryKey);
        EXPECT_EQ(column->notNull, c.notNull);
        EXPECT_EQ(column->foreignTable, QString::fromUtf8(c.foreignTable));
        EXPECT_EQ(column->foreignColumn, QString::fromUtf8(c.foreignColumn));
        EXPECT_EQ(column->hidden, c.hidden);
    }
    // In the table's own order.
    EXPECT_EQ(namesOf(relationNamed(snapshot, QStringLiteral("album \"best\" of"))->columns),
              QStringList({QStringLiteral("album_id"), QStringLiteral("artist"), QStringLiteral("select"), QStringLiteral("title")}));
}

TEST_F(SchemaReadTest, KeepsEachStatementAsStoredAndLinksIndexesAndTriggersToTheirTable)
{
    const SchemaSnapshot snapshot = readSchemaOf(path);
    const QHash<QString, QString> stored = storedStatements(path);
    for (const QList<SchemaSnapshot::Relation>* list : {&snapshot.tables, &snapshot.views}) {
        for (const SchemaSnapshot::Relation& relation : *list) {
            EXPECT_EQ(relation.sql, stored.value(relation.name)) << qPrintable(relation.name);
            EXPECT_EQ(relation.table, relation.name);
        }
    }
    for (const QList<SchemaSnapshot::Object>* list : {&snapshot.indexes, &snapshot.triggers}) {
        for (const SchemaSnapshot::Object& object : *list) {
            EXPECT_EQ(object.sql, stored.value(object.name)) << qPrintable(object.name);
        }
    }
    EXPECT_EQ(snapshot.indexes.at(0).table, QStringLiteral("artist"));
    EXPECT_EQ(snapshot.indexes.at(1).table, QStringLiteral("album \"best\" of"));
    EXPECT_EQ(snapshot.triggers.at(0).table, QStringLiteral("artist"));
    // An expression has no name.
    EXPECT_EQ(snapshot.indexes.at(0).indexedColumns, QStringList{QStringLiteral("name")});
    EXPECT_EQ(snapshot.indexes.at(1).indexedColumns, QStringList({QString(), QStringLiteral("album_id")}));
    const SchemaSnapshot::Relation* artist = relationNamed(snapshot, QStringLiteral("artist"));
    ASSERT_NE(artist, nullptr);
    EXPECT_EQ(artist->indexes, QList<qsizetype>{0});
    EXPECT_EQ(artist->triggers, QList<qsizetype>{0});
    EXPECT_TRUE(relationNamed(snapshot, QStringLiteral("seq"))->indexes.isEmpty());
}

TEST_F(SchemaReadTest, AViewSQLiteCannotReadIsListedWithoutColumnsAndTheOthersKeepTheirs)
{
    // A view over a table dropped since fails the one statement that reads every table's
    // columns at once.
    makeDatabase(path, QStringLiteral("CREATE TABLE gone(a); CREATE VIEW \"a broken view\" AS SELECT a FROM gone; "
                                      "DROP TABLE gone;"));
    const SchemaSnapshot snapshot = readSchemaOf(path);
    const SchemaSnapshot::Relation* broken = relationNamed(snapshot, QStringLiteral("a broken view"));
    ASSERT_NE(broken, nullptr);
    EXPECT_FALSE(broken->columnsRead);
    EXPECT_TRUE(broken->columns.isEmpty());
    const SchemaSnapshot::Relation* album = relationNamed(snapshot, QStringLiteral("album \"best\" of"));
    ASSERT_NE(album, nullptr);
    EXPECT_TRUE(album->columnsRead);
    EXPECT_EQ(album->columns.size(), 4);
    const Column* owner = columnNamed(snapshot, QStringLiteral("ünïcødé 表"), QStringLiteral("owner"));
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->foreignTable, QStringLiteral("artist"));
    EXPECT_EQ(relationNamed(snapshot, QStringLiteral("select"))->columns.size(), 2);
}

TEST_F(SchemaReadTest, ATemporaryTableOfTheSameNameDoesNotStandInForTheFilesTable)
{
    SqliteConnection connection;
    ASSERT_EQ(connection.open(path), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(connection.handle(), "CREATE TEMP TABLE artist(other)", nullptr, nullptr, nullptr), SQLITE_OK);
    SchemaSnapshot snapshot;
    QString message;
    ASSERT_EQ(SchemaRead::read(connection.handle(), snapshot, message), SQLITE_OK) << qPrintable(message);
    EXPECT_EQ(namesOf(relationNamed(snapshot, QStringLiteral("artist"))->columns),
              QStringList({QStringLiteral("id"), QStringLiteral("name")}));
}

// An attached file's objects come after the file's own, named as the pop-up names them
// ("o'neil.sales"), each index and trigger under its own table.
TEST_F(SchemaReadTest, AnAttachedFilesObjectsAreListedUnderItsNameWithTheirColumns)
{
    const QString other = makeDatabase(pathInHome(QStringLiteral("other.db")),
                                       QStringLiteral("CREATE TABLE sales(id INTEGER PRIMARY KEY, amount REAL NOT NULL);"
                                                      "CREATE INDEX by_amount ON sales(amount);"
                                                      "CREATE VIEW big AS SELECT * FROM sales WHERE amount > 100;"));
    SqliteConnection connection;
    ASSERT_EQ(connection.open(path), SQLITE_OK);
    const QString attach = QStringLiteral("ATTACH '%1' AS \"o'neil\"").arg(other);
    ASSERT_EQ(sqlite3_exec(connection.handle(), attach.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    SchemaSnapshot snapshot;
    QString message;
    ASSERT_EQ(SchemaRead::read(connection.handle(), snapshot, message), SQLITE_OK) << qPrintable(message);

    EXPECT_EQ(snapshot.tables.constLast().name, QStringLiteral("o'neil.sales"));
    EXPECT_EQ(namesOf(snapshot.views).constLast(), QStringLiteral("o'neil.big"));
    const Column* amount = columnNamed(snapshot, QStringLiteral("o'neil.sales"), QStringLiteral("amount"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->type, QStringLiteral("REAL"));
    EXPECT_TRUE(amount->notNull);
    const SchemaSnapshot::Relation* sales = relationNamed(snapshot, QStringLiteral("o'neil.sales"));
    ASSERT_EQ(sales->indexes.size(), 1);
    const SchemaSnapshot::Object& index = snapshot.indexes.at(sales->indexes.first());
    EXPECT_EQ(index.name, QStringLiteral("o'neil.by_amount"));
    EXPECT_EQ(index.indexedColumns, QStringList{QStringLiteral("amount")});
    EXPECT_NE(relationNamed(snapshot, QStringLiteral("artist")), nullptr) << "the file's own objects stay";
}

TEST_F(SchemaReadTest, AFileAnotherProgramHoldsIsAFailureNotAnEmptySchema)
{
    SqliteConnection holder;
    ASSERT_EQ(holder.open(path), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder.handle(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    SqliteConnection reader;
    ASSERT_EQ(reader.open(path), SQLITE_OK);
    sqlite3_busy_timeout(reader.handle(), 0);

    SchemaSnapshot snapshot;
    snapshot.tables.append(SchemaSnapshot::Relation());  // what was there before goes
    QString message;
    EXPECT_EQ(SchemaRead::read(reader.handle(), snapshot, message) & 0xff, SQLITE_BUSY);
    EXPECT_FALSE(message.isEmpty());
    EXPECT_TRUE(snapshot.isEmpty());
}

TEST_F(SchemaReadTest, TheWorkerReadsTheOpenFilesSchemaAndSaysWhenNoFileIsOpen)
{
    SqlWorkerHost host;
    QSignalSpy read(host.events(), &WorkerEvents::structureRead);

    const ExecutionId unopened = host.readStructure();
    ASSERT_TRUE(read.wait());
    EXPECT_EQ(read.at(0).at(0).value<ExecutionId>(), unopened);
    EXPECT_NE(read.at(0).at(1).toInt(), SQLITE_OK);

    QSignalSpy opened(host.events(), &WorkerEvents::fileOpened);
    host.openFile(path);
    ASSERT_TRUE(opened.wait());
    const ExecutionId id = host.readStructure();
    ASSERT_TRUE(read.wait());
    EXPECT_EQ(read.at(1).at(0).value<ExecutionId>(), id);
    ASSERT_EQ(read.at(1).at(1).toInt(), SQLITE_OK) << qPrintable(read.at(1).at(2).toString());
    EXPECT_EQ(read.at(1).at(3).value<SchemaSnapshot>().tables.size(), 5);
}
