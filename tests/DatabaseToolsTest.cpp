#include "ResultRows.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "app/MainInterface.h"
#include "browser/DatabaseToolsController.h"
#include "browser/ResultDelegate.h"
#include "browser/ResultTableModel.h"
#include "db/DatabaseTools.h"
#include "ui_MainWindow.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <sqlite3.h>

namespace {

constexpr int kWaitMs = 10000;

using Tool = DatabaseTools::Tool;

}  // namespace

// The Database menu's checks and upkeep, run on the file shown, their rows in the grid.
class DatabaseToolsTest : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        interface = std::make_unique<MainInterface>(prompter);
    }

    void TearDown() override
    {
        interface.reset();
        TestHome::TearDown();
    }

    ResultDelegate& results() const { return *interface->resultDelegate(); }
    DatabaseToolsController& tools() const { return *interface->databaseTools(); }
    std::string message() const { return interface->mainForm().messageLabel->text().toStdString(); }
    bool idle()
    {
        return QTest::qWaitFor([&] { return !results().isRunning() && !results().isCounting(); }, kWaitMs);
    }

    void open(const QString& path, bool readOnly = false)
    {
        interface->openFiles({path}, readOnly);
        ASSERT_TRUE(idle());
    }

    // The tool's rows as the grid shows them.
    QList<QStringList> run(Tool tool)
    {
        tools().runTool(tool);
        EXPECT_TRUE(idle());
        return allCells(*results().model());
    }

    ScriptedPrompter prompter;
    std::unique_ptr<MainInterface> interface;
};

TEST_F(DatabaseToolsTest, ChecksSayOkOrListEachProblem)
{
    const QString sound = makeDatabase(pathInHome(QStringLiteral("sound.db")),
                                       QStringLiteral("CREATE TABLE p(id INTEGER PRIMARY KEY);"
                                                      "CREATE TABLE c(id INTEGER PRIMARY KEY, pid REFERENCES p(id));"
                                                      "INSERT INTO p VALUES (1); INSERT INTO c VALUES (10, 1);"));
    // An index whose definition no longer matches its entries: every row is missing from it.
    const QString damaged = makeDatabase(pathInHome(QStringLiteral("damaged.db")),
                                         QStringLiteral("CREATE TABLE t(a, b); CREATE INDEX i ON t(a);"
                                                        "INSERT INTO t VALUES (1, 'x'), (2, 'y');"
                                                        "PRAGMA writable_schema = ON;"
                                                        "UPDATE sqlite_schema SET sql = 'CREATE INDEX i ON t(b)' WHERE name = 'i';"));
    // Rows that point at no parent, written while keys were not enforced.
    const QString orphans = makeDatabase(pathInHome(QStringLiteral("orphans.db")),
                                         QStringLiteral("CREATE TABLE p(id INTEGER PRIMARY KEY);"
                                                        "CREATE TABLE c(id INTEGER PRIMARY KEY, pid REFERENCES p(id));"
                                                        "INSERT INTO p VALUES (1); INSERT INTO c VALUES (10, 1), (11, 99), (12, 98);"));
    const QList<QStringList> ok{{QStringLiteral("ok")}};
    struct Case
    {
        const char* name;
        QString path;
        Tool tool;
        QList<QStringList> rows;
    } const cases[] = {
        {"sound, integrity", sound, Tool::IntegrityCheck, ok},
        {"sound, quick", sound, Tool::QuickCheck, ok},
        {"sound, foreign keys", sound, Tool::ForeignKeyCheck, {{QStringLiteral("ok"), QString(), QString(), QString()}}},
        {"damaged, integrity",
         damaged,
         Tool::IntegrityCheck,
         {{QStringLiteral("row 1 missing from index i")}, {QStringLiteral("row 2 missing from index i")}}},
        {"orphans, foreign keys",
         orphans,
         Tool::ForeignKeyCheck,
         {{QStringLiteral("c"), QStringLiteral("11"), QStringLiteral("p"), QStringLiteral("0")},
          {QStringLiteral("c"), QStringLiteral("12"), QStringLiteral("p"), QStringLiteral("0")}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        open(test.path);
        QList<QStringList> rows = run(test.tool);
        // NULL shows as a word of its own: an empty cell here.
        for (QStringList& row : rows) {
            for (QString& cell : row) {
                if (cell == QStringLiteral("NULL"))
                    cell.clear();
            }
        }
        EXPECT_EQ(rows, test.rows);
        if (test.tool == Tool::ForeignKeyCheck) {
            EXPECT_EQ(results().model()->columns(), (QStringList{"table", "rowid", "parent", "fkid"}));
        }
    }
}

TEST_F(DatabaseToolsTest, InfoVacuumAndCheckpointTellAndDoWhatTheySay)
{
    const QString path = makeDatabase(pathInHome(QStringLiteral("info.db")),
                                      QStringLiteral("PRAGMA page_size = 1024; PRAGMA journal_mode = WAL;"
                                                     "PRAGMA user_version = 7; PRAGMA application_id = 42;"
                                                     "CREATE TABLE t(a);"
                                                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                                                     " INSERT INTO t SELECT randomblob(200) FROM n;"
                                                     "DELETE FROM t WHERE rowid > 10;"));
    open(path);
    const auto info = [&] {
        QMap<QString, QString> properties;
        for (const QStringList& row : run(Tool::Info))
            properties.insert(row.value(0), row.value(1));
        return properties;
    };
    QMap<QString, QString> before = info();
    EXPECT_EQ(before.value(QStringLiteral("page size")), QStringLiteral("1024"));
    EXPECT_EQ(before.value(QStringLiteral("journal mode")), QStringLiteral("wal"));
    EXPECT_EQ(before.value(QStringLiteral("user_version")), QStringLiteral("7"));
    EXPECT_EQ(before.value(QStringLiteral("application_id")), QStringLiteral("42"));
    EXPECT_EQ(before.value(QStringLiteral("encoding")), QStringLiteral("UTF-8"));
    EXPECT_EQ(before.value(QStringLiteral("foreign_keys")), QStringLiteral("on"));
    EXPECT_EQ(before.value(QStringLiteral("last written by SQLite")), QString::fromLatin1(sqlite3_libversion()));
    EXPECT_GT(before.value(QStringLiteral("free pages")).toInt(), 100);

    run(Tool::Vacuum);
    EXPECT_EQ(info().value(QStringLiteral("free pages")), QStringLiteral("0"));

    // The checkpoint empties the log: busy 0, and nothing left in it.
    const QList<QStringList> checkpoint = run(Tool::WalCheckpoint);
    EXPECT_EQ(checkpoint, (QList<QStringList>{{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}}));
    EXPECT_EQ(QFileInfo(path + QStringLiteral("-wal")).size(), 0);

    // A compacted copy where the user chooses; Cancel makes none.
    const QString copy = pathInHome(QStringLiteral("copy.db"));
    prompter.newDatabaseFiles = {std::nullopt, copy};
    tools().runTool(Tool::VacuumInto);
    EXPECT_FALSE(QFileInfo::exists(copy));
    run(Tool::VacuumInto);
    ASSERT_TRUE(QFileInfo::exists(copy));
    sqlite3* opened = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(copy).constData(), &opened, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(opened, "SELECT count(*) FROM t", -1, &count, nullptr);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 10);
    sqlite3_finalize(count);
    sqlite3_close(opened);
}

TEST_F(DatabaseToolsTest, TheMenuOffersTheToolsAndThoseThatWriteAreOffWhileReadOnly)
{
    const auto* menu = interface->mainWindow()->menuBar()->findChild<QMenu*>(QStringLiteral("menuDatabase"));
    ASSERT_NE(menu, nullptr);
    const auto* panelMenu = interface->mainWindow()->findChild<QMenu*>(QStringLiteral("structureToolsMenu"));
    ASSERT_NE(panelMenu, nullptr) << "the structure panel's context menu offers them too";
    for (QAction* action : tools().actions()) {
        if (action) {
            EXPECT_TRUE(menu->actions().contains(action)) << action->objectName().toStdString();
            EXPECT_TRUE(panelMenu->actions().contains(action)) << action->objectName().toStdString();
            EXPECT_FALSE(action->isEnabled()) << "no file is open";
        }
    }
    const QString path = makeDatabase(pathInHome(QStringLiteral("kept/ro.db")), QStringLiteral("CREATE TABLE t(a);"));
    open(path, true);
    for (const Tool tool : {Tool::IntegrityCheck, Tool::QuickCheck, Tool::ForeignKeyCheck, Tool::Optimize, Tool::Vacuum,
                            Tool::VacuumInto, Tool::WalCheckpoint, Tool::Info}) {
        SCOPED_TRACE(tools().action(tool)->objectName().toStdString());
        EXPECT_EQ(tools().action(tool)->isEnabled(), !DatabaseTools::writesToFile(tool));
    }
    // The copy is made from a file that is only read.
    const QString copy = pathInHome(QStringLiteral("copy.db"));
    prompter.newDatabaseFiles = {copy};
    run(Tool::VacuumInto);
    EXPECT_TRUE(QFileInfo::exists(copy)) << message();
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList{QStringLiteral("ro.db")});

    // A WAL file read as a snapshot is still said to be one.
    const QString wal = makeDatabase(pathInHome(QStringLiteral("kept/wal.db")), QStringLiteral("PRAGMA journal_mode = WAL; CREATE TABLE t(a);"));
    open(wal, true);
    QString mode;
    for (const QStringList& row : run(Tool::Info)) {
        if (row.value(0) == QLatin1StringView("journal mode"))
            mode = row.value(1);
    }
    EXPECT_EQ(mode, QStringLiteral("wal"));
}
