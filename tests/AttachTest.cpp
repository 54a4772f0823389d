#include "ResultRows.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "app/MainInterface.h"
#include "browser/DatabaseToolsController.h"
#include "browser/ResultDelegate.h"
#include "browser/ResultTableModel.h"
#include "db/AttachedFiles.h"
#include "db/DB.h"
#include "util/Localizer.h"
#include "ui_MainWindow.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

#include <sqlite3.h>

namespace {

constexpr int kWaitMs = 10000;

// The first column of the first row of a query on a connection of its own.
QString scalar(const QString& path, const char* sql)
{
    sqlite3* opened = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &opened, SQLITE_OPEN_READONLY, nullptr);
    const DB::Connection connection(opened);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(opened, sql, -1, &statement, nullptr);
    QString value;
    if (sqlite3_step(statement) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return value;
}

}  // namespace

// Another file attached to the open one: its tables listed as schema.table, browsed and
// edited as the file's own, queried together with them, detached, and back after a restart.
class AttachTest : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        mainPath = makeDatabase(pathInHome(QStringLiteral("shop.db")),
                                QStringLiteral("CREATE TABLE customers(id INTEGER PRIMARY KEY, name TEXT);"
                                               "INSERT INTO customers VALUES (1, 'Ann'), (2, 'Bob');"));
        otherPath = makeDatabase(pathInHome(QStringLiteral("sales 2024.db")),
                                 QStringLiteral("CREATE TABLE orders(id INTEGER PRIMARY KEY, customer INTEGER, amount INTEGER);"
                                                "INSERT INTO orders VALUES (10, 2, 5), (11, 1, 7);"
                                                "CREATE VIEW big AS SELECT * FROM orders WHERE amount > 6;"));
        interface = std::make_unique<MainInterface>(prompter);
    }

    void TearDown() override
    {
        interface.reset();
        AttachedFiles::set(mainPath, {});
        TestHome::TearDown();
    }

    const Ui::MainWindow& form() const { return interface->mainForm(); }
    ResultDelegate& results() const { return *interface->resultDelegate(); }
    DatabaseToolsController& tools() const { return *interface->databaseTools(); }
    std::string message() const { return form().messageLabel->text().toStdString(); }
    bool idle()
    {
        return QTest::qWaitFor([&] { return !results().isRunning() && !results().isCounting(); }, kWaitMs);
    }

    void runConsole(const QString& text)
    {
        form().textView->setPlainText(text);
        results().execAction();
        ASSERT_TRUE(idle());
    }

    void attachAs(const std::optional<QString>& schema)
    {
        prompter.files.append(otherPath);
        prompter.texts.append(schema);
        tools().attachItem()->trigger();
        ASSERT_TRUE(idle());
        ASSERT_TRUE(QTest::qWaitFor([&] { return itemsOf(*form().tablesPopUpButton).contains(QStringLiteral("sales.orders")); }, kWaitMs))
            << message();
    }

    bool pick(const QString& table)
    {
        QComboBox& popUp = *form().tablesPopUpButton;
        const int index = popUp.findText(table);
        if (index < 0)
            return false;
        popUp.setCurrentIndex(index);
        results().changeTableAction();
        return idle();
    }

    QString mainPath;
    QString otherPath;
    ScriptedPrompter prompter;
    std::unique_ptr<MainInterface> interface;
};

TEST_F(AttachTest, AnAttachedFileIsListedQueriedBrowsedAndEditedLikeTheFilesOwn)
{
    interface->openFiles({mainPath});
    ASSERT_TRUE(idle());
    // The name offered comes from the file's name; the user may change it.
    attachAs(QStringLiteral("sales"));
    const QStringList listed = itemsOf(*form().tablesPopUpButton);
    EXPECT_TRUE(listed.contains(QStringLiteral("customers")));
    EXPECT_TRUE(listed.contains(QStringLiteral("sales.big")));
    EXPECT_LT(listed.indexOf(QStringLiteral("customers")), listed.indexOf(QStringLiteral("sales.orders")));

    // A query across both files.
    runConsole(QStringLiteral("SELECT c.name, o.amount FROM customers c JOIN sales.orders o ON o.customer = c.id ORDER BY o.id"));
    EXPECT_EQ(allCells(*results().model()), (QList<QStringList>{{"Bob", "5"}, {"Ann", "7"}})) << message();

    // Browsed: its rows, and the console's offer names the schema.
    form().textView->clear();
    ASSERT_TRUE(pick(QStringLiteral("sales.orders")));
    EXPECT_EQ(form().textView->toPlainText().toStdString(), "SELECT * FROM \"sales\".\"orders\"");
    EXPECT_EQ(allCells(*results().model()), (QList<QStringList>{{"10", "2", "5"}, {"11", "1", "7"}})) << message();
    results().sortByColumn(2);
    ASSERT_TRUE(idle());
    EXPECT_EQ(allCells(*results().model()).value(0).value(0), QStringLiteral("10"));
    results().filterAction({QString(), QString(), QStringLiteral(">6")});
    ASSERT_TRUE(idle());
    EXPECT_EQ(allCells(*results().model()), (QList<QStringList>{{"11", "1", "7"}})) << message();
    results().filterAction({});
    ASSERT_TRUE(idle());
    results().sortByColumn(-1);
    ASSERT_TRUE(idle());

    // Edited in the attached file itself, and taken back by Undo.
    const QModelIndex amount = results().model()->index(0, 2);
    ASSERT_TRUE(amount.flags() & Qt::ItemIsEditable);
    results().model()->setData(amount, QStringLiteral("42"), Qt::EditRole);
    ASSERT_TRUE(idle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return scalar(otherPath, "SELECT amount FROM orders WHERE id = 10") == QStringLiteral("42"); }, kWaitMs))
        << message();
    results().undoAction();
    ASSERT_TRUE(idle());
    EXPECT_TRUE(QTest::qWaitFor([&] { return scalar(otherPath, "SELECT amount FROM orders WHERE id = 10") == QStringLiteral("5"); }, kWaitMs))
        << message();
    // Exported as SQL, the attached table is written under its own name and reads back whole.
    const QString exported = pathInHome(QStringLiteral("orders.sql"));
    prompter.exportTargets = {Prompter::ExportTarget{exported, ','}};
    results().exportAction(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !results().isExporting(); }, kWaitMs));
    QFile script(exported);
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QString copy = makeDatabase(pathInHome(QStringLiteral("copy.db")), QString::fromUtf8(script.readAll()));
    EXPECT_EQ(scalar(copy, "SELECT group_concat(id || ':' || customer || ':' || amount) FROM orders"),
              QStringLiteral("10:2:5,11:1:7"));

    // The main file has no such table: nothing was written there.
    EXPECT_EQ(scalar(mainPath, "SELECT count(*) FROM sqlite_master WHERE name = 'orders'"), QStringLiteral("0"));

    // Detached from the entry's context menu: its tables go from the pop-up.
    QAction* detach = nullptr;
    for (QAction* action : form().naviTableView->actions()) {
        if (action->objectName() == QLatin1StringView("actionDetach") && action->data().toString() == QLatin1StringView("sales"))
            detach = action;
    }
    ASSERT_NE(detach, nullptr);
    // (while its table is shown: its rows go with it)
    detach->trigger();
    ASSERT_TRUE(idle());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !itemsOf(*form().tablesPopUpButton).contains(QStringLiteral("sales.orders")); }, kWaitMs))
        << message();
    EXPECT_TRUE(AttachedFiles::of(mainPath).isEmpty());
    EXPECT_TRUE(tools().detachActions().isEmpty());
}

TEST_F(AttachTest, AttachmentsComeBackAfterARestartAndCancelAttachesNothing)
{
    interface->openFiles({mainPath});
    ASSERT_TRUE(idle());
    // Cancelled at the name: nothing is attached.
    prompter.files.append(otherPath);
    prompter.texts.append(std::nullopt);
    tools().attachItem()->trigger();
    ASSERT_TRUE(idle());
    EXPECT_TRUE(AttachedFiles::of(mainPath).isEmpty());
    EXPECT_TRUE(tools().detachActions().isEmpty());

    attachAs(QStringLiteral("sales"));
    ASSERT_EQ(tools().detachActions().size(), 1);

    // A new process knows nothing but what the session kept.
    interface.reset();
    AttachedFiles::set(mainPath, {});
    interface = std::make_unique<MainInterface>(prompter);
    interface->openFiles({});
    ASSERT_TRUE(idle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemsOf(*form().tablesPopUpButton).contains(QStringLiteral("sales.orders")); }, kWaitMs))
        << message();
    EXPECT_EQ(tools().detachActions().size(), 1);
    runConsole(QStringLiteral("SELECT sum(amount) FROM sales.orders"));
    EXPECT_EQ(allCells(*results().model()), (QList<QStringList>{{"12"}})) << message();
}

TEST_F(AttachTest, AFileAttachedToOneOpenReadOnlyIsOnlyReadToo)
{
    interface->openFiles({mainPath}, true);
    ASSERT_TRUE(idle());
    attachAs(QStringLiteral("sales"));
    const auto listing = [] { return QDir(QDir::homePath()).entryList(QDir::Files); };
    const QStringList before = listing();
    const QString stored = scalar(otherPath, "SELECT group_concat(amount) FROM orders");

    runConsole(QStringLiteral("UPDATE sales.orders SET amount = 0"));
    EXPECT_EQ(message(), Localizer::text("FileOpenReadOnly").toStdString());
    form().textView->clear();
    ASSERT_TRUE(pick(QStringLiteral("sales.orders")));
    EXPECT_FALSE(results().model()->index(0, 2).flags() & Qt::ItemIsEditable);
    EXPECT_EQ(scalar(otherPath, "SELECT group_concat(amount) FROM orders"), stored);
    EXPECT_EQ(listing(), before);
}

TEST(AttachedFilesTest, TheSchemaNameComesFromTheFileNameAndIsFree)
{
    const struct
    {
        const char* path;
        QStringList taken;
        const char* name;
    } cases[] = {
        {"/data/sales 2024.db", {}, "sales_2024"},
        {"/data/2024.sqlite", {}, "_2024"},
        {"/data/main.db", {}, "main_2"},
        {"/data/Temp.db", {}, "Temp_2"},
        {"/data/x.db", {"x", "X_2"}, "x_3"},
        {"/data/straße.db", {}, "stra_e"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.path);
        EXPECT_EQ(AttachedFiles::schemaNameFor(QString::fromUtf8(test.path), test.taken), QString::fromUtf8(test.name));
    }
}
