#include "db/TableDesign.h"


#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// A table's definition read from the text SQLite keeps, written again, makes the same table:
// the same columns, constraints and options.
TEST(TableDesignTest, ADefinitionWrittenAgainSaysWhatTheFileSaid)
{
    struct Case
    {
        const char* what;
        const char* sql;
    };
    const Case cases[] = {
        {"plain columns", "CREATE TABLE t(a, b TEXT, c INTEGER)"},
        {"every column constraint",
         "CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE DEFAULT 'x''y' "
         "CHECK (length(name) > 0) COLLATE NOCASE, parent INT REFERENCES t(id) ON DELETE CASCADE ON UPDATE SET NULL "
         "DEFERRABLE INITIALLY DEFERRED, n REAL DEFAULT -1.5, d TEXT DEFAULT (datetime('now')))"},
        {"generated columns", "CREATE TABLE t(a INT, b INT GENERATED ALWAYS AS (a * 2) STORED, c AS (a + 1))"},
        {"a composite key and table constraints",
         "CREATE TABLE t(a INT, b TEXT, c, PRIMARY KEY (a, b), UNIQUE (b, c), CHECK (a > 0), "
         "FOREIGN KEY (c) REFERENCES p(x)) WITHOUT ROWID"},
        {"STRICT", "CREATE TABLE t(a INTEGER, b ANY) STRICT"},
        {"STRICT and WITHOUT ROWID", "CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT) STRICT, WITHOUT ROWID"},
        {"odd names", "CREATE TABLE \"my \"\"odd\"\" table\"([na\u00efve col] TEXT, \"select\" INT, `back`, 'single')"},
        {"a type with its size and conflict clauses",
         "CREATE TABLE t(a DECIMAL(10, 2) NOT NULL ON CONFLICT REPLACE, b VARCHAR(20) PRIMARY KEY DESC ON CONFLICT FAIL)"},
        {"a named constraint", "CREATE TABLE t(a INT CONSTRAINT positive CHECK (a > 0), b)"},
        {"comments", "CREATE TABLE t( -- the key\n a INTEGER PRIMARY KEY, /* b */ b TEXT)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<TableDesign> design = TableDesign::parse(QString::fromUtf8(c.sql));
        ASSERT_TRUE(design.has_value());
        const std::optional<TableDesign> again = TableDesign::parse(design->createStatement());
        ASSERT_TRUE(again.has_value()) << design->createStatement().toStdString();
        EXPECT_EQ(*again, *design) << design->createStatement().toStdString();

        // SQLite takes the statement written, and it has the same columns.
        QTemporaryDir folder;
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(folder.filePath(QStringLiteral("t.db"))).constData(), &handle), SQLITE_OK);
        sqlite3_exec(handle, "CREATE TABLE p(x PRIMARY KEY)", nullptr, nullptr, nullptr);
        const QByteArray written = design->createStatement().toUtf8();
        EXPECT_EQ(sqlite3_exec(handle, written.constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(handle) << "\n" << written.constData();
        QString message;
        const std::optional<TableDesign> read = TableDesign::read(handle, design->name, message);
        ASSERT_TRUE(read.has_value()) << message.toStdString();
        EXPECT_EQ(*read, *design);
        sqlite3_close(handle);
    }
}

TEST(TableDesignTest, ColumnsSayWhatTheyAre)
{
    const std::optional<TableDesign> design = TableDesign::parse(QStringLiteral(
        "CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL DEFAULT 'x' COLLATE NOCASE, "
        "owner INT REFERENCES p(id) ON DELETE CASCADE, twice INT AS (id * 2) STORED, CHECK (id > 0))"));
    ASSERT_TRUE(design.has_value());
    ASSERT_EQ(design->columns.size(), 4);
    const ColumnDesign& id = design->columns[0];
    EXPECT_EQ(id.primaryKey, 1);
    EXPECT_TRUE(id.autoincrement);
    EXPECT_EQ(design->rowidAlias(), 0);
    const ColumnDesign& name = design->columns[1];
    EXPECT_EQ(name.type, QStringLiteral("TEXT"));
    EXPECT_TRUE(name.notNull);
    EXPECT_EQ(name.defaultValue, QStringLiteral("'x'"));
    EXPECT_EQ(name.collate, QStringLiteral("NOCASE"));
    EXPECT_EQ(design->columns[2].foreignKey, QStringLiteral("p(id) ON DELETE CASCADE"));
    EXPECT_TRUE(design->columns[3].isStoredGenerated());
    EXPECT_EQ(design->constraints, QStringList{QStringLiteral("CHECK (id > 0)")});
}

TEST(TableDesignTest, OnlyAnIntegerPrimaryKeyOfARowidTableIsTheRowid)
{
    struct Case
    {
        const char* sql;
        int alias;
    };
    const Case cases[] = {
        {"CREATE TABLE t(a, id INTEGER PRIMARY KEY)", 1},
        {"CREATE TABLE t(id INT PRIMARY KEY)", -1},
        {"CREATE TABLE t(id INTEGER PRIMARY KEY DESC)", -1},
        {"CREATE TABLE t(id INTEGER, b, PRIMARY KEY (id, b))", -1},
        {"CREATE TABLE t(id INTEGER PRIMARY KEY) WITHOUT ROWID", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(TableDesign::parse(QString::fromLatin1(c.sql))->rowidAlias(), c.alias);
    }
}

}  // namespace
