#include "TestHome.h"

#include "db/DB.h"
#include "db/SqliteStatement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

class DBConnectionTest : public TestHome
{
};

TEST_F(DBConnectionTest, CloseWithoutConnectionSucceedsAndDoesNothing)
{
    EXPECT_EQ(DB::closeDB(), SQLITE_OK);
    ASSERT_EQ(DB::openDB(pathInHome("a.sqlite3")), SQLITE_OK);
    EXPECT_EQ(DB::closeDB(), SQLITE_OK);
    EXPECT_EQ(DB::getDatabase(), nullptr);
    EXPECT_EQ(DB::closeDB(), SQLITE_OK);
}

TEST_F(DBConnectionTest, OpeningAMissingFileCreatesIt)
{
    const QString path = pathInHome("fresh.sqlite3");
    ASSERT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(DB::openDB(path), SQLITE_OK);
    EXPECT_NE(DB::getDatabase(), nullptr);
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(DBConnectionTest, NonAsciiPathOpensThatVeryFile)
{
    const QString path = pathInHome(QStringLiteral("Données ü 数据 🗂.sqlite3"));
    ASSERT_EQ(DB::openDB(path), SQLITE_OK);
    ASSERT_EQ(DB::exec(QStringLiteral("CREATE TABLE marker(x)")), SQLITE_OK);
    ASSERT_EQ(DB::closeDB(), SQLITE_OK);

    EXPECT_EQ(QDir(homePath()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
    ASSERT_EQ(DB::openDB(path), SQLITE_OK);
    EXPECT_EQ(DB::getTables(), QStringList{QStringLiteral("marker")});
}

TEST_F(DBConnectionTest, AbsentPathOpensAPrivateTemporaryDatabase)
{
    for (const QString& path : {QString(), QStringLiteral("")}) {
        SCOPED_TRACE(path.isNull() ? "null path" : "empty path");
        ASSERT_EQ(DB::openDB(path), SQLITE_OK);
        EXPECT_TRUE(DB::getTables().isEmpty());
        EXPECT_EQ(DB::exec(QStringLiteral("CREATE TABLE t(a)")), SQLITE_OK);
        EXPECT_EQ(DB::getTables(), QStringList{QStringLiteral("t")});
        EXPECT_EQ(DB::closeDB(), SQLITE_OK);
    }
    EXPECT_TRUE(QDir(homePath()).entryList(QDir::Files).isEmpty());
}

TEST_F(DBConnectionTest, AccountDatabaseLivesInTheDocumentsFolder)
{
    EXPECT_EQ(DB::dbFilePath(), pathInHome(QStringLiteral("Documents/Herondesk.sqlite3")));
    ASSERT_EQ(DB::openDB(), SQLITE_OK);
    ASSERT_EQ(DB::exec(QStringLiteral("CREATE TABLE t(a)")), SQLITE_OK);
    EXPECT_TRUE(QFileInfo(DB::dbFilePath()).isFile());
}

TEST_F(DBConnectionTest, FailedOpenLeavesAHandleThatCloseReleases)
{
    const QString folder = pathInHome(QStringLiteral("a folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& path : {folder, pathInHome(QStringLiteral("missing/x.sqlite3"))}) {
        SCOPED_TRACE(qPrintable(path));
        EXPECT_EQ(DB::openDB(path), SQLITE_CANTOPEN);
        EXPECT_EQ(DB::closeDB(), SQLITE_OK);
        EXPECT_EQ(DB::getDatabase(), nullptr);
    }
}

TEST_F(DBConnectionTest, OpeningAnotherFileReplacesTheConnection)
{
    ASSERT_EQ(DB::openDB(pathInHome("first.sqlite3")), SQLITE_OK);
    ASSERT_EQ(DB::exec(QStringLiteral("CREATE TABLE first(a)")), SQLITE_OK);
    ASSERT_EQ(DB::openDB(pathInHome("second.sqlite3")), SQLITE_OK);
    EXPECT_TRUE(DB::getTables().isEmpty());
    EXPECT_EQ(DB::closeDB(), SQLITE_OK);
    EXPECT_EQ(DB::getDatabase(), nullptr);
}

TEST_F(DBConnectionTest, AReplacedConnectionIsClosedAndReleasesItsLocks)
{
    const QString first = pathInHome("first.sqlite3");
    ASSERT_EQ(DB::openDB(first), SQLITE_OK);
    ASSERT_EQ(DB::exec(QStringLiteral("CREATE TABLE t(a); BEGIN EXCLUSIVE; INSERT INTO t VALUES (1)")), SQLITE_OK);
    ASSERT_EQ(DB::openDB(pathInHome("second.sqlite3")), SQLITE_OK);

    // Were the first connection still open, its exclusive lock would block this write.
    ASSERT_EQ(DB::openDB(first), SQLITE_OK);
    EXPECT_EQ(DB::exec(QStringLiteral("INSERT INTO t VALUES (2)")), SQLITE_OK);
    EXPECT_EQ(DB::getRecords(QStringLiteral("t")).size(), 1) << "the unfinished transaction was rolled back";
}

TEST_F(DBConnectionTest, AConnectionSetAsideComesBackUnchanged)
{
    ASSERT_EQ(DB::openDB(pathInHome("browser.sqlite3")), SQLITE_OK);
    ASSERT_EQ(DB::exec(QStringLiteral("CREATE TEMP TABLE scratch(a)")), SQLITE_OK);
    DB::Connection browser = DB::takeConnection();
    EXPECT_EQ(DB::getDatabase(), nullptr);

    ASSERT_EQ(DB::openDB(pathInHome("accounts.sqlite3")), SQLITE_OK);
    ASSERT_EQ(DB::exec(QStringLiteral("CREATE TABLE accounts(a)")), SQLITE_OK);
    DB::restoreConnection(std::move(browser));

    EXPECT_TRUE(DB::getTables().isEmpty()) << "the browser's file has no tables of its own";
    EXPECT_EQ(DB::exec(QStringLiteral("INSERT INTO scratch VALUES (1)")), SQLITE_OK) << "even its temporary table is back";
}

TEST_F(DBConnectionTest, CloseIsRefusedWhileAStatementIsUnfinished)
{
    ASSERT_EQ(DB::openDB(pathInHome("busy.sqlite3")), SQLITE_OK);
    SqliteStatement pending = prepareStatement(DB::getDatabase(), QStringLiteral("SELECT 1"));
    ASSERT_TRUE(pending);

    EXPECT_EQ(DB::closeDB(), SQLITE_BUSY);
    EXPECT_NE(DB::getDatabase(), nullptr);
    pending.reset();
    EXPECT_EQ(DB::closeDB(), SQLITE_OK);
}

struct ExecCase
{
    const char* sql;
    bool succeeds;
};

TEST_F(DBConnectionTest, ExecLogsOneLineOnlyWhenAStatementFails)
{
    ASSERT_EQ(DB::openDB(pathInHome("exec.sqlite3")), SQLITE_OK);
    const ExecCase cases[] = {
        {"", true},
        {"SELECT 1; SELECT 2", true},
        {"CREATE TABLE t(a); INSERT INTO t VALUES (1)", true},
        {"INSERT INTO missing VALUES (1)", false},
        {"SELEKT 1", false},
    };
    for (const ExecCase& c : cases) {
        SCOPED_TRACE(c.sql);
        LogCapture log;
        const int result = DB::exec(QString::fromUtf8(c.sql));
        EXPECT_EQ(result == SQLITE_OK, c.succeeds);
        if (c.succeeds) {
            EXPECT_TRUE(log.lines().isEmpty());
        } else {
            ASSERT_EQ(log.lines().size(), 1);
            EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("[DB]->(exec):"))) << qPrintable(log.lines().first());
        }
    }
}

TEST_F(DBConnectionTest, ExecStopsAtTheFailingStatementAndKeepsTheEarlierOnes)
{
    ASSERT_EQ(DB::openDB(pathInHome("exec.sqlite3")), SQLITE_OK);
    LogCapture log;
    const int result = DB::exec(QStringLiteral("CREATE TABLE kept(a); INSERT INTO kept VALUES (1) oops; CREATE TABLE never(b)"));

    EXPECT_NE(result, SQLITE_OK);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("[DB]->(exec):near \"oops\": syntax error")});
    EXPECT_EQ(DB::getTables(), QStringList{QStringLiteral("kept")});
}

TEST_F(DBConnectionTest, ExecWithoutConnectionFailsWithOneLine)
{
    LogCapture log;
    EXPECT_EQ(DB::exec(QStringLiteral("CREATE TABLE t(a)")), SQLITE_MISUSE);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("[DB]->(exec):")));
}
