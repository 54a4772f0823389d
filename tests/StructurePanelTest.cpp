#include "ResultFixture.h"
#include "ResultRows.h"
#include "SchemaFixture.h"
#include "TestHome.h"

#include "app/MainInterface.h"
#include "db/SqlWorkerHost.h"
#include "db/SqliteConnection.h"
#include "db/WorkerEvents.h"
#include "schema/SchemaTreeModel.h"
#include "schema/StructurePanel.h"
#include "ui_MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QTableView>
#include <QClipboard>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>

#include <sqlite3.h>

namespace {

using NodeKind = SchemaTreeModel::NodeKind;

constexpr int kTimeoutMs = 20000;

QStringList path(std::initializer_list<const char*> parts)
{
    QStringList list;
    for (const char* part : parts)
        list.append(QString::fromUtf8(part));
    return list;
}

void doubleClick(QTreeView* tree, const QModelIndex& index)
{
    tree->scrollTo(index);
    const QPoint centre = tree->visualRect(index).center();
    // The first click of a double-click comes as a press and release of its own.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, centre);
}

}  // namespace

class StructurePanelTest : public TestHome, protected ResultFixture
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        file = makeSchemaFixture(pathInHome(QStringLiteral("schema.sqlite3")));
        openFile(file);
        ASSERT_TRUE(shows({"table", "artist"}));
    }

    SchemaTreeModel* model() const { return panel.model(); }
    QTreeView* tree() const { return panel.tree(); }
    QModelIndex at(std::initializer_list<const char*> parts) const { return model()->indexOfPath(path(parts)); }
    // Until the tree has the node.
    bool shows(std::initializer_list<const char*> parts)
    {
        return QTest::qWaitFor([&] { return at(parts).isValid(); }, kTimeoutMs);
    }
    bool showsNo(std::initializer_list<const char*> parts)
    {
        return QTest::qWaitFor([&] { return model()->isLoaded() && !at(parts).isValid(); }, kTimeoutMs);
    }
    QAction* action(const char* name) const
    {
        return panel.contextMenu()->findChild<QAction*>(QLatin1StringView(name), Qt::FindDirectChildrenOnly)
                   ?: tree()->findChild<QAction*>(QLatin1StringView(name));
    }
    // Every read the worker was asked for, the panel's included, has come back.
    // The worker serves its requests in order: once a read asked for now is reported, every
    // read asked for before it has been reported too.
    void waitForWorker(QSignalSpy& reads)
    {
        const ExecutionId marker = delegate.worker()->readStructure();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return std::any_of(reads.cbegin(), reads.cend(),
                               [&](const QList<QVariant>& read) { return read.at(0).value<ExecutionId>() == marker; });
        }, kTimeoutMs));
        QCoreApplication::processEvents();
    }

    QString file;
    QMainWindow window;
    StructurePanel panel{delegate.worker(), &window};
};

TEST_F(StructurePanelTest, FollowsTablesAndViewsCreatedAndDroppedInTheConsole)
{
    execute(QStringLiteral("CREATE TABLE \"new \"\"one\"\"\"(x INTEGER NOT NULL)"));
    ASSERT_TRUE(shows({"table", "new \"one\"", "column", "x"}));
    EXPECT_EQ(model()->index(0, 0).data().toString(), QStringLiteral("Tables (6)"));

    execute(QStringLiteral("DROP VIEW \"select\"; DROP TABLE artist"));
    ASSERT_TRUE(showsNo({"table", "artist"}));
    EXPECT_FALSE(at({"view", "select"}).isValid());
    // Its index and trigger went with it.
    EXPECT_FALSE(at({"index", "by name"}).isValid());
    EXPECT_FALSE(at({"trigger", "artist_gone"}).isValid());

    execute(QStringLiteral("ALTER TABLE seq RENAME TO \"sequence of 数\""));
    ASSERT_TRUE(shows({"table", "sequence of 数"}));
    EXPECT_FALSE(at({"table", "seq"}).isValid());

    // A file attached or detached in the console changes the names as well.
    const QString other = makeDatabase(pathInHome(QStringLiteral("other.db")), QStringLiteral("CREATE TABLE sales(x)"));
    execute(QStringLiteral("ATTACH '%1' AS other").arg(other));
    ASSERT_TRUE(shows({"table", "other.sales", "column", "x"}));
    // It is browsed from here; the schema's changes act on the file's own tables only.
    tree()->setCurrentIndex(at({"table", "other.sales"}));
    QStringList enabled;
    for (const QAction* action : panel.contextActions()) {
        if (action->isEnabled())
            enabled.append(action->objectName());
    }
    EXPECT_EQ(enabled, (QStringList{QStringLiteral("structureBrowseAction"), QStringLiteral("structureCreateTableAction"),
                                    QStringLiteral("structureCopyCreateAction")}));
    execute(QStringLiteral("DETACH other"));
    ASSERT_TRUE(showsNo({"table", "other.sales"}));
}

TEST_F(StructurePanelTest, KeepsTheOpenNodesAndTheSelectionAcrossARefresh)
{
    tree()->expand(at({"table", "artist"}));
    tree()->expand(at({"table", "ünïcødé 表"}));
    tree()->collapse(at({"table", "ünïcødé 表"}));
    tree()->expand(at({"indexes"}));
    tree()->setCurrentIndex(at({"table", "artist", "column", "name"}));

    execute(QStringLiteral("CREATE TABLE later(a)"));
    ASSERT_TRUE(shows({"table", "later"}));
    EXPECT_TRUE(tree()->isExpanded(at({"tables"})));
    EXPECT_TRUE(tree()->isExpanded(at({"table", "artist"})));
    EXPECT_TRUE(tree()->isExpanded(at({"indexes"})));
    EXPECT_FALSE(tree()->isExpanded(at({"table", "ünïcødé 表"})));
    EXPECT_FALSE(tree()->isExpanded(at({"views"})));
    EXPECT_EQ(model()->pathOf(tree()->currentIndex()), path({"table", "artist", "column", "name"}));

    // A selected column that goes leaves its table selected.
    execute(QStringLiteral("DROP INDEX \"by name\"; DROP VIEW \"select\"; ALTER TABLE artist DROP COLUMN name"));
    ASSERT_TRUE(showsNo({"table", "artist", "column", "name"}));
    EXPECT_EQ(model()->pathOf(tree()->currentIndex()), path({"table", "artist"}));
}

TEST_F(StructurePanelTest, DoubleClickingATableOrViewBrowsesItAndOtherNodesOpen)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    tree()->expandAll();
    QSignalSpy browsed(&panel, &StructurePanel::browseRequested);

    doubleClick(tree(), at({"table", "ünïcødé 表"}));
    doubleClick(tree(), at({"view", "select"}));
    doubleClick(tree(), at({"table", "artist", "column", "name"}));
    doubleClick(tree(), at({"index", "by name"}));
    ASSERT_EQ(browsed.size(), 2);
    EXPECT_EQ(browsed.at(0).at(0).toString(), QStringLiteral("ünïcødé 表"));
    EXPECT_EQ(browsed.at(1).at(0).toString(), QStringLiteral("select"));

    doubleClick(tree(), at({"views"}));
    EXPECT_FALSE(tree()->isExpanded(at({"views"})));
    EXPECT_EQ(browsed.size(), 2);

    // Return browses what the current node is or belongs to.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    tree()->setFocus();
    tree()->setCurrentIndex(at({"table", "artist", "column", "name"}));
    QTest::keyClick(tree(), Qt::Key_Return);
    ASSERT_EQ(browsed.size(), 3);
    EXPECT_EQ(browsed.at(2).at(0).toString(), QStringLiteral("artist"));
}

TEST_F(StructurePanelTest, CopyCreateStatementPutsTheObjectsOwnStatementOnTheClipboard)
{
    const SchemaSnapshot& snapshot = model()->snapshot();
    struct Case
    {
        QStringList node;
        QString statement;
    };
    const Case cases[] = {
        {path({"table", "album \"best\" of"}), snapshot.tables.at(0).sql},
        {path({"view", "select"}), snapshot.views.at(0).sql},
        {path({"index", "by name"}), snapshot.indexes.at(0).sql},
        {path({"table", "artist", "trigger", "artist_gone"}), snapshot.triggers.at(0).sql},
        {path({"table", "ünïcødé 表", "column", "owner"}), snapshot.tables.at(4).sql},  // a column: its table's
    };
    ASSERT_TRUE(cases[4].statement.contains(QStringLiteral("WITHOUT ROWID")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node.join(QLatin1Char('/')).toStdString());
        QGuiApplication::clipboard()->clear();
        tree()->setCurrentIndex(model()->indexOfPath(c.node));
        ASSERT_TRUE(action("structureCopyCreateAction")->isEnabled());
        action("structureCopyCreateAction")->trigger();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.statement);
    }

    // Ctrl+C in the tree copies the same, not the node's name.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    tree()->setFocus();
    tree()->setCurrentIndex(at({"view", "select"}));
    QGuiApplication::clipboard()->clear();
    QTest::keySequence(tree(), QKeySequence::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), snapshot.views.at(0).sql);
}

TEST_F(StructurePanelTest, TheContextMenuOffersWhatTheNodeAllowsAndNamesIt)
{
    QSignalSpy browsed(&panel, &StructurePanel::browseRequested);
    QSignalSpy created(&panel, &StructurePanel::createTableRequested);
    QSignalSpy modified(&panel, &StructurePanel::modifyTableRequested);
    QSignalSpy indexed(&panel, &StructurePanel::createIndexRequested);
    QSignalSpy renamed(&panel, &StructurePanel::renameRequested);
    QSignalSpy dropped(&panel, &StructurePanel::dropRequested);

    struct Case
    {
        QStringList node;
        // Browse, Create Table, Modify Table, Create Index, Rename, Drop, Copy Create Statement.
        QList<bool> enabled;
        QStringList said;  // what each enabled command names, in order, "" for none
    };
    const QString artist = QStringLiteral("artist");
    const Case cases[] = {
        {path({"tables"}), {false, true, false, false, false, false, false}, {QString()}},
        {path({"table", "artist"}),
         {true, true, true, true, true, true, true},
         {artist, QString(), artist, artist, QStringLiteral("table artist"), QStringLiteral("table artist"), QString()}},
        {path({"view", "select"}),
         {true, true, false, false, false, true, true},
         {QStringLiteral("select"), QString(), QStringLiteral("view select"), QString()}},
        {path({"index", "by name"}),
         {true, true, true, true, false, true, true},
         {artist, QString(), artist, artist, QStringLiteral("index by name"), QString()}},
        {path({"table", "artist", "trigger", "artist_gone"}),
         {true, true, true, true, false, true, true},
         {artist, QString(), artist, artist, QStringLiteral("trigger artist_gone"), QString()}},
        {path({"table", "artist", "column", "name"}),
         {true, true, true, true, false, false, true},
         {artist, QString(), artist, artist, QString()}},
    };
    const QList<QAction*> actions = panel.contextActions();
    ASSERT_EQ(actions.size(), 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node.join(QLatin1Char('/')).toStdString());
        tree()->setCurrentIndex(model()->indexOfPath(c.node));
        QStringList said;
        for (int position = 0; position < actions.size(); ++position) {
            EXPECT_EQ(actions[position]->isEnabled(), c.enabled[position]) << qPrintable(actions[position]->text());
            if (!actions[position]->isEnabled())
                continue;
            for (QSignalSpy* spy : {&browsed, &created, &modified, &indexed, &renamed, &dropped})
                spy->clear();
            actions[position]->trigger();
            QStringList arguments;
            for (QSignalSpy* spy : {&browsed, &created, &modified, &indexed, &renamed, &dropped}) {
                for (const QList<QVariant>& signal : *spy) {
                    for (const QVariant& argument : signal)
                        arguments.append(argument.toString());
                }
            }
            said.append(arguments.join(QLatin1Char(' ')));
        }
        EXPECT_EQ(said, c.said);
    }
}

TEST_F(StructurePanelTest, WhatIsReadForAFileLetGoIsNotShown)
{
    QSignalSpy reads(delegate.worker()->events(), &WorkerEvents::structureRead);
    panel.refresh();
    panel.clear();
    waitForWorker(reads);
    EXPECT_FALSE(model()->isLoaded());
    EXPECT_EQ(model()->rowCount(), 0);

    // Let go as soon as it was being opened: its schema is not even asked for.
    reads.clear();
    panel.fileOpening();
    panel.clear();
    waitForWorker(reads);
    EXPECT_EQ(reads.size(), 1);  // the one asked for here
    EXPECT_FALSE(model()->isLoaded());
}

TEST_F(StructurePanelTest, AnotherFileOpenedShowsItsOwnSchema)
{
    const QString other = makeDatabase(pathInHome(QStringLiteral("other.sqlite3")), QStringLiteral("CREATE TABLE other_only(a)"));
    panel.fileOpening();
    openFile(other);
    ASSERT_TRUE(shows({"table", "other_only"}));
    EXPECT_FALSE(at({"table", "artist"}).isValid());
    EXPECT_EQ(model()->snapshot().tables.size(), 1);
}

TEST_F(StructurePanelTest, AHiddenPanelReadsNothingAndCatchesUpWhenShown)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy reads(delegate.worker()->events(), &WorkerEvents::structureRead);
    panel.toggleAction()->trigger();
    ASSERT_TRUE(panel.dock()->isHidden());

    execute(QStringLiteral("CREATE TABLE while_hidden(a)"));
    waitForWorker(reads);
    EXPECT_EQ(reads.size(), 1);  // the one asked for here
    EXPECT_FALSE(at({"table", "while_hidden"}).isValid());

    panel.toggleAction()->trigger();
    EXPECT_TRUE(shows({"table", "while_hidden"}));
}

TEST_F(StructurePanelTest, AStopThatReachesTheReadDoesNotLeaveTheTreeBehind)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    panel.toggleAction()->trigger();
    ASSERT_TRUE(panel.dock()->isHidden());
    execute(QStringLiteral("CREATE TABLE made_while_hidden(a)"));
    // The worker is busy with a statement that runs until stopped; the read waits behind it.
    console.setPlainText(QStringLiteral("WITH RECURSIVE c(x) AS (VALUES (1) UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c"));
    delegate.execAction();
    ASSERT_TRUE(delegate.isRunning());
    QSignalSpy reads(delegate.worker()->events(), &WorkerEvents::structureRead);
    panel.toggleAction()->trigger();
    delegate.stopAction();
    ASSERT_TRUE(waitUntilIdle(delegate));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reads.isEmpty(); }, kTimeoutMs));
    EXPECT_EQ(reads.first().at(1).toInt() & 0xff, SQLITE_INTERRUPT);
    EXPECT_TRUE(shows({"table", "made_while_hidden"}));
}

TEST_F(StructurePanelTest, ASchemaThatCannotBeReadLeavesTheTreeAsItWas)
{
    tree()->expand(at({"table", "artist"}));
    SqliteConnection holder;
    ASSERT_EQ(holder.open(file), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder.handle(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    delegate.setBusyTimeout(0);
    QSignalSpy reads(delegate.worker()->events(), &WorkerEvents::structureRead);
    panel.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reads.isEmpty(); }, kTimeoutMs));
    ASSERT_EQ(reads.first().at(1).toInt() & 0xff, SQLITE_BUSY);
    QCoreApplication::processEvents();
    EXPECT_TRUE(tree()->isExpanded(at({"table", "artist"})));
    EXPECT_EQ(model()->snapshot().tables.size(), 5);
}

class StructurePanelWindowTest : public TestHome
{
protected:
    void TearDown() override
    {
        interface.reset();
        TestHome::TearDown();
    }

    void start()
    {
        interface.reset();
        interface = std::make_unique<MainInterface>(prompter);
        interface->launch();
    }

    const Ui::MainWindow& form() const { return interface->mainForm(); }
    StructurePanel* panel() const { return interface->structurePanel(); }

    ScriptedPrompter prompter;
    std::unique_ptr<MainInterface> interface;
};

TEST_F(StructurePanelWindowTest, BrowsingFromThePanelShowsTheTableAsPickingItInThePopUpDoes)
{
    const QString file = makeSchemaFixture(pathInHome(QStringLiteral("schema.sqlite3")));
    start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(interface->mainWindow()));
    interface->openFiles({file});
    ASSERT_TRUE(waitUntilIdle(*interface->resultDelegate()));
    auto* tree = interface->mainWindow()->findChild<QTreeView*>(QStringLiteral("schemaTree"));
    ASSERT_NE(tree, nullptr);
    const auto found = [&] { return panel()->model()->indexOfPath(path({"table", "ünïcødé 表"})); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return found().isValid(); }, kTimeoutMs));
    form().tabView->setCurrentIndex(1);  // the Schema tab: browsing shows the rows

    doubleClick(tree, found());
    ASSERT_TRUE(waitUntilIdle(*interface->resultDelegate()));
    EXPECT_EQ(form().tablesPopUpButton->currentText(), QStringLiteral("ünïcødé 表"));
    EXPECT_EQ(form().tabView->currentWidget(), form().sqlTab);
    QStringList columns;
    for (int column = 0; column < form().resultTableView->model()->columnCount(); ++column)
        columns.append(form().resultTableView->model()->headerData(column, Qt::Horizontal).toString());
    EXPECT_EQ(columns, QStringList({QStringLiteral("k"), QStringLiteral("owner"), QStringLiteral("doubled"), QStringLiteral("plain")}));
    EXPECT_TRUE(form().textView->toPlainText().contains(QStringLiteral("ünïcødé 表")));
}

TEST_F(StructurePanelWindowTest, ThePanelIsInTheViewMenuAndStaysAsLeftAtTheNextStart)
{
    start();
    QAction* toggle = interface->mainWindow()->findChild<QAction*>(QStringLiteral("actionStructurePanel"));
    ASSERT_NE(toggle, nullptr);
    const auto* viewMenu = interface->mainWindow()->menuBar()->findChild<QMenu*>(QStringLiteral("menuView"));
    ASSERT_NE(viewMenu, nullptr);
    EXPECT_TRUE(viewMenu->actions().contains(toggle));
    EXPECT_EQ(interface->mainWindow()->findChild<QDockWidget*>(QStringLiteral("structureDock")), panel()->dock());
    EXPECT_EQ(interface->mainWindow()->dockWidgetArea(panel()->dock()), Qt::RightDockWidgetArea);
    EXPECT_TRUE(panel()->dock()->isVisible());

    panel()->dock()->close();  // its own close button
    EXPECT_FALSE(toggle->isChecked());
    start();
    EXPECT_FALSE(panel()->dock()->isVisible());
    EXPECT_FALSE(interface->mainWindow()->findChild<QAction*>(QStringLiteral("actionStructurePanel"))->isChecked());

    interface->mainWindow()->findChild<QAction*>(QStringLiteral("actionStructurePanel"))->trigger();
    start();
    EXPECT_TRUE(panel()->dock()->isVisible());
}

TEST_F(StructurePanelWindowTest, TabReachesTheTreeBetweenTheGridAndTheValuePanel)
{
    const QString file = makeSchemaFixture(pathInHome(QStringLiteral("schema.sqlite3")));
    start();
    interface->openFiles({file});
    ASSERT_TRUE(waitUntilIdle(*interface->resultDelegate()));
    QApplication::setActiveWindow(interface->mainWindow());
    ASSERT_TRUE(QTest::qWaitForWindowActive(interface->mainWindow()));
    QTableView* grid = form().resultTableView;
    grid->setFocus();

    QList<QWidget*> reached;
    for (int step = 0; step < 40 && !reached.contains(form().valueCopyButton); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.append(QApplication::focusWidget());
    }
    QStringList names;
    for (QWidget* widget : reached)
        names.append(widget ? widget->objectName() : QStringLiteral("none"));
    const qsizetype tree = reached.indexOf(panel()->tree());
    ASSERT_GE(tree, 0) << qPrintable(names.join(QLatin1Char(' ')));
    EXPECT_LT(tree, reached.indexOf(form().valueTextView)) << qPrintable(names.join(QLatin1Char(' ')));
}
