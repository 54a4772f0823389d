#include "mapping/SchemaReflect.h"

#include "TestHome.h"
#include "db/DB.h"
#include "util/ResourceBundle.h"

#include <QDir>

class TableDefinitionTest : public MappingTest
{
};

TEST_F(TableDefinitionTest, StatementsJoinTheDefinitionEntriesUnchanged)
{
    struct Case
    {
        const char* table;
        QString createTable;
        QString createIndex;
    };
    const Case cases[] = {
        {"Pair", "CREATE TABLE IF NOT EXISTS Pair(ID INTEGER PRIMARY KEY,Name TEXT)",
         "CREATE INDEX IF NOT EXISTS PairIndex ON Pair(Name)"},
        {"Sorted", "CREATE TABLE IF NOT EXISTS Sorted(ID INTEGER PRIMARY KEY,A TEXT,B REAL)",
         "CREATE INDEX IF NOT EXISTS SortedIndex ON Sorted(A,B DESC)"},
        {"NoIndexes", "CREATE TABLE IF NOT EXISTS NoIndexes(ID INTEGER PRIMARY KEY,Name TEXT)",
         "CREATE INDEX IF NOT EXISTS NoIndexesIndex ON NoIndexes()"},
        {"Mixed", "CREATE TABLE IF NOT EXISTS Mixed()", "CREATE INDEX IF NOT EXISTS MixedIndex ON Mixed(Name)"},
        {"Broken", "CREATE TABLE IF NOT EXISTS Broken()", "CREATE INDEX IF NOT EXISTS BrokenIndex ON Broken()"},
        {"Nowhere", "CREATE TABLE IF NOT EXISTS Nowhere()", "CREATE INDEX IF NOT EXISTS NowhereIndex ON Nowhere()"},
    };
    for (const Case& c : cases) {
        const QString table = QString::fromUtf8(c.table);
        SCOPED_TRACE(c.table);
        EXPECT_EQ(SchemaReflect::getCreateTableSQL(table), c.createTable);
        EXPECT_EQ(SchemaReflect::getCreateIndexSQL(table), c.createIndex);
    }
}

TEST_F(TableDefinitionTest, TheCompiledInAccountDefinitionComesAfterTheFixtures)
{
    EXPECT_EQ(ResourceBundle::pathForResource(QStringLiteral("Pair"), QStringLiteral("plist")),
              QDir(QStringLiteral(HERONDESK_FIXTURE_DIR)).filePath(QStringLiteral("Pair.plist")));
    EXPECT_EQ(SchemaReflect::getCreateTableSQL(QStringLiteral("Account")),
              QStringLiteral("CREATE TABLE IF NOT EXISTS Account(ID INTEGER PRIMARY KEY,CompanyID INTEGER,"
                             "ParentID INTEGER,AccountGroupID INTEGER,IsEnabled INTEGER,Account TEXT,Pwd TEXT,"
                             "SurName TEXT,GivenName TEXT,Gender INTEGER,Tel TEXT,Mobile TEXT,Email TEXT,MSN TEXT,"
                             "QQ TEXT,Memo TEXT,CreateTime TEXT,CreateAccountID INTEGER,UpdateTime TEXT,"
                             "UpdateAccountID INTEGER,LastLoginTime TEXT)"));
    EXPECT_EQ(SchemaReflect::getCreateIndexSQL(QStringLiteral("Account")),
              QStringLiteral("CREATE INDEX IF NOT EXISTS AccountIndex ON Account(Account)"));
    EXPECT_EQ(QDir::searchPaths(QStringLiteral("bundle")).first(), QStringLiteral(HERONDESK_FIXTURE_DIR));
}

TEST_F(TableDefinitionTest, InitTableCreatesTheTableAndIndexOnceAndChangesNothingLater)
{
    LogCapture log;
    ASSERT_TRUE(SchemaReflect::initTable(QStringLiteral("Sorted")));
    run(QStringLiteral("INSERT INTO Sorted(A, B) VALUES ('kept', 1)"));
    EXPECT_TRUE(SchemaReflect::initTable(QStringLiteral("Sorted")));

    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(type || ':' || name) FROM sqlite_master")),
              QStringLiteral("table:Sorted,index:SortedIndex"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT A FROM Sorted")), QStringLiteral("kept"));
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(TableDefinitionTest, InitTableReportsWhichStatementFailed)
{
    struct Case
    {
        const char* table;
        const char* expectedLine;
        const char* tablesAfterwards;
    };
    const Case cases[] = {
        {"Nowhere", "[SchemaReflect]->(initTable):Create table:near \")\": syntax error", "<null>"},
        {"Broken", "[SchemaReflect]->(initTable):Create table:near \")\": syntax error", "<null>"},
        {"Mixed", "[SchemaReflect]->(initTable):Create table:near \")\": syntax error", "<null>"},
        {"NoIndexes", "[SchemaReflect]->(initTable):Create index:near \")\": syntax error", "NoIndexes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        run(QStringLiteral("DROP TABLE IF EXISTS NoIndexes"));
        LogCapture log;
        EXPECT_FALSE(SchemaReflect::initTable(QString::fromUtf8(c.table)));
        EXPECT_EQ(log.lines(), QStringList{QString::fromUtf8(c.expectedLine)});
        EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(name) FROM sqlite_master")),
                  QString::fromUtf8(c.tablesAfterwards));
    }
}

TEST_F(TableDefinitionTest, InitTableWithoutAConnectionFails)
{
    ASSERT_EQ(DB::closeDB(), 0);
    LogCapture log;
    EXPECT_FALSE(SchemaReflect::initTable(QStringLiteral("Pair")));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("[SchemaReflect]->(initTable):Create table:no database is open")});
}
