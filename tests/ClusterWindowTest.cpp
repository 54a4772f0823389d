// A dqlite cluster's database in the window: File › Connect to dqlite Cluster... and the
// command line list it in the navigation list, where it stays across restarts; nothing takes
// its address for a file, and what it cannot do is off while it is open.
#include "DqliteCluster.h"
#include "FakeDqliteServer.h"
#include "ResultRows.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "app/MainInterface.h"
#include "browser/ClusterDialog.h"
#include "browser/HoverTableAppDelegate.h"
#include "browser/MessageLine.h"
#include "browser/NaviItem.h"
#include "browser/NaviListModel.h"
#include "browser/ResultDelegate.h"
#include "browser/ResultTableModel.h"
#include "cluster/WireProtocol.h"
#include "cluster/WireWriter.h"
#include "db/RemoteDatabase.h"
#include "db/SqlWorkerHost.h"
#include "db/WorkerEvents.h"
#include "schema/StructurePanel.h"
#include "ui_MainWindow.h"
#include "util/Localizer.h"
#include "util/ResourceBundle.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTableView>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// A stand-in node that leads its cluster of one and fails every statement as SQLite would:
// whatever is opened there fails at once, saying why.
std::optional<QByteArray> failEveryStatement(const FakeDqliteServer& server, quint8 type)
{
    if (type != WireProtocol::RequestQuerySql && type != WireProtocol::RequestExecSql)
        return server.handshakeReply(type);
    WireWriter writer;
    writer.putUint64(1);
    writer.putText("no such table: sqlite_schema");
    return FakeDqliteServer::message(WireProtocol::ResponseFailure, writer.message(0).mid(WireProtocol::kWordBytes));
}

class ClusterWindowTest : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        start();
    }

    void TearDown() override
    {
        if (interface)
            idle();
        interface.reset();
        TestHome::TearDown();
    }

    void start() { interface = std::make_unique<MainInterface>(prompter); }

    // host:port of the stand-in node, and its database's address.
    QString node() const { return standIn.address(); }
    QString standInAddress() const { return QStringLiteral("dqlite://%1/app").arg(node()); }

    const Ui::MainWindow& form() const { return interface->mainForm(); }
    ResultDelegate& results() const { return *interface->resultDelegate(); }
    NaviListModel& navigation() const { return *interface->naviDelegate()->model(); }
    bool idle() { return waitUntilIdle(results()); }
    QAction* action(const char* name) const
    {
        return interface->mainWindow()->findChild<QAction*>(QString::fromLatin1(name));
    }
    QString message() const { return form().messageLabel->text(); }

    int selectedRow() const
    {
        const QModelIndexList rows = form().naviTableView->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }

    // Fills the dialog File › Connect to dqlite Cluster... shows and accepts it; the dialog
    // when it stays open (the address was refused), else null.
    ClusterDialog* connectThroughDialog(const QString& servers, const QString& database)
    {
        action("actionConnectCluster")->trigger();
        auto* dialog = interface->mainWindow()->findChild<ClusterDialog*>(QStringLiteral("clusterDialog"));
        EXPECT_TRUE(dialog && dialog->isVisible());
        if (!dialog)
            return nullptr;
        dialog->findChild<QLineEdit*>(QStringLiteral("clusterServersField"))->setText(servers);
        dialog->findChild<QLineEdit*>(QStringLiteral("clusterDatabaseField"))->setText(database);
        dialog->accept();
        if (dialog->isVisible())
            return dialog;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !interface->mainWindow()->findChild<ClusterDialog*>(); }, 5000));
        return nullptr;
    }

    int rowOf(const QString& address) const { return navigation().rowOfPath(address); }

    FakeDqliteServer standIn{[this](quint8 type) { return failEveryStatement(standIn, type); }};
    ScriptedPrompter prompter;
    std::unique_ptr<MainInterface> interface;
};

QImage imageOf(const QVariant& icon)
{
    return icon.value<QIcon>().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST_F(ClusterWindowTest, TheDialogListsTheClusterOnceUnderItsNameWithItsOwnIcon)
{
    const int before = navigation().rowCount();
    EXPECT_EQ(connectThroughDialog(QStringLiteral(" %1 , 127.0.0.2:1").arg(node()), QStringLiteral("app")), nullptr);
    const QString address = QStringLiteral("dqlite://%1,127.0.0.2:1/app").arg(node());
    ASSERT_EQ(navigation().rowCount(), before + 1);
    const int row = rowOf(address);
    ASSERT_EQ(row, before) << "listed at the end, its path the address";
    EXPECT_EQ(selectedRow(), row) << "and selected, as an opened file is";
    const QModelIndex entry = navigation().index(row, 0);
    EXPECT_EQ(entry.data().toString(), RemoteDatabase::displayNameOf(address));
    EXPECT_EQ(entry.data().toString(), QStringLiteral("app @ ") + node());
    EXPECT_EQ(entry.data(NaviListModel::ItemRole).toMap().value(kFilePath).toString(), address);
    const QString toolTip = entry.data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(toolTip.contains(node() + QStringLiteral(", 127.0.0.2:1"))) << toolTip.toStdString();
    const QImage clusterIcon(ResourceBundle::pathForResource(QStringLiteral("cluster"), QStringLiteral("png")));
    ASSERT_FALSE(clusterIcon.isNull());
    EXPECT_EQ(imageOf(entry.data(Qt::DecorationRole)), imageOf(QIcon(QPixmap::fromImage(clusterIcon))))
        << "its own icon, with no badge of a missing or read-only file";
    EXPECT_NE(imageOf(entry.data(Qt::DecorationRole)), imageOf(navigation().index(0, 0).data(Qt::DecorationRole)));
    ASSERT_TRUE(idle());

    // The same address again selects the entry listed; another database is another entry.
    form().naviTableView->selectRow(0);
    ASSERT_TRUE(idle());
    EXPECT_EQ(connectThroughDialog(node() + QStringLiteral(",127.0.0.2:1"), QStringLiteral("app")), nullptr);
    EXPECT_EQ(navigation().rowCount(), before + 1);
    EXPECT_EQ(selectedRow(), row);
    ASSERT_TRUE(idle());
    form().naviTableView->selectRow(0);
    ASSERT_TRUE(idle());
    EXPECT_EQ(connectThroughDialog(node(), QStringLiteral("app")), nullptr);
    EXPECT_EQ(navigation().rowCount(), before + 1) << "the same first node and name: the same database";
    EXPECT_EQ(selectedRow(), row);
    ASSERT_TRUE(idle());
    EXPECT_EQ(connectThroughDialog(node(), QStringLiteral("other")), nullptr);
    EXPECT_EQ(navigation().rowCount(), before + 2);
    EXPECT_EQ(selectedRow(), rowOf(QStringLiteral("dqlite://%1/other").arg(node())));
    ASSERT_TRUE(idle());
    EXPECT_TRUE(prompter.informedDetails.isEmpty());
}

TEST_F(ClusterWindowTest, AnAddressThatCannotBeReadAddsNothing)
{
    struct Case {
        const char* servers;
        const char* database;
        QString problem;
    };
    const Case cases[] = {
        {"127.0.0.1", "app", Localizer::text("ClusterServerInvalid").arg(QStringLiteral("127.0.0.1"))},
        {"127.0.0.1:0", "app", Localizer::text("ClusterServerInvalid").arg(QStringLiteral("127.0.0.1:0"))},
        {"127.0.0.1:9001", "", Localizer::text("ClusterNoDatabase")},
        {"", "app", Localizer::text("ClusterNoServer")},
    };
    const int before = navigation().rowCount();
    for (const Case& one : cases) {
        SCOPED_TRACE(one.servers);
        ClusterDialog* dialog = connectThroughDialog(QString::fromUtf8(one.servers), QString::fromUtf8(one.database));
        ASSERT_NE(dialog, nullptr) << "the dialog stays open";
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("clusterDialogProblem"))->text(), one.problem);
        dialog->reject();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !interface->mainWindow()->findChild<ClusterDialog*>(); }, 5000));
        EXPECT_EQ(navigation().rowCount(), before);
    }
}

TEST_F(ClusterWindowTest, TheCommandLineListsAnAddressAndSaysWhyOneCannotBeRead)
{
    const int before = navigation().rowCount();
    interface->openFiles({standInAddress()});
    ASSERT_EQ(navigation().rowCount(), before + 1);
    EXPECT_EQ(selectedRow(), rowOf(standInAddress()));
    EXPECT_EQ(navigation().index(selectedRow(), 0).data().toString(), QStringLiteral("app @ ") + node());
    ASSERT_TRUE(idle());
    interface->openFiles({standInAddress()});
    EXPECT_EQ(navigation().rowCount(), before + 1) << "listed already: selected again";
    ASSERT_TRUE(idle());

    for (const QString& bad : {QStringLiteral("dqlite://127.0.0.1/app"), QStringLiteral("dqlite://127.0.0.1:9001/"),
                               QStringLiteral("dqlite:///app")}) {
        SCOPED_TRACE(bad.toStdString());
        QString expected;
        ASSERT_EQ(RemoteDatabase::open(bad, expected), nullptr);
        interface->openFiles({bad});
        EXPECT_EQ(message(), expected) << "the connect dialog's words, on the message line";
        EXPECT_EQ(navigation().rowCount(), before + 1);
    }
    EXPECT_TRUE(prompter.informedDetails.isEmpty()) << "no dialog for an address";
}

TEST_F(ClusterWindowTest, TheEntryComesBackAfterARestartAndIsSelectedAgain)
{
    interface->openFiles({standInAddress()});
    ASSERT_TRUE(idle());
    const QString name = navigation().index(rowOf(standInAddress()), 0).data().toString();
    // Looked at as a file would be, the entry would be dropped or badged here.
    results().checkFileAction();
    interface.reset();

    start();
    const int row = rowOf(standInAddress());
    ASSERT_GE(row, 0) << "remembered with the list";
    EXPECT_EQ(navigation().index(row, 0).data().toString(), name);
    EXPECT_EQ(navigation().stateOf(row), DatabaseFile::State::Database) << "no file looked for";
    EXPECT_FALSE(navigation().isReadOnly(row));
    const QString toolTip = navigation().index(row, 0).data(Qt::ToolTipRole).toString();
    EXPECT_EQ(toolTip, standInAddress() + QLatin1Char('\n') + Localizer::text("ClusterEntryServers").arg(node()));
    interface->openFiles({});  // the session's selection comes back
    EXPECT_EQ(selectedRow(), row);
    EXPECT_EQ(interface->mainWindow()->windowTitle(), Localizer::text("AppTitleWithFile").arg(name));
    ASSERT_TRUE(idle());
}

// What needs a file, and the schema's tools, are off while a cluster is open, each with its reason;
// they come back as they were once a file is open again.
TEST_F(ClusterWindowTest, WhatAClusterCannotDoIsOffWhileItIsOpen)
{
    struct Limited {
        const char* action;
        const char* reasonKey;
    };
    const Limited limited[] = {
        {"actionAttach", "ClusterNeedsFile"},          {"actionImportCsv", "ClusterNeedsFile"},
        {"actionImportJson", "ClusterNeedsFile"},      {"actionExportDatabaseSql", "ClusterNeedsFile"},
        {"actionVacuumInto", "ClusterNeedsFile"},      {"actionWalCheckpoint", "ClusterNeedsFile"},
        {"actionReopenForWriting", "ClusterNeedsFile"}, {"actionCreateTable", "ClusterNoSchemaTools"},
        {"actionModifyTable", "ClusterNoSchemaTools"}, {"actionCreateIndex", "ClusterNoSchemaTools"},
        {"actionCreateView", "ClusterNoSchemaTools"},  {"actionRenameObject", "ClusterNoSchemaTools"},
        {"actionDropObject", "ClusterNoSchemaTools"},
    };
    const char* const kept[] = {"actionExportCsv", "actionConnectCluster", "actionOpen", "actionClose", "actionReload"};

    form().naviTableView->selectRow(0);  // the sample
    ASSERT_TRUE(idle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return action("actionAttach")->isEnabled(); }, 10000));
    QDockWidget* structure = interface->structurePanel()->dock();
    QWidget* tree = interface->structurePanel()->tree();
    EXPECT_EQ(structure->widget(), tree);

    interface->openFiles({standInAddress()});
    ASSERT_TRUE(idle());
    for (const Limited& one : limited) {
        SCOPED_TRACE(one.action);
        QAction* limitedAction = action(one.action);
        ASSERT_NE(limitedAction, nullptr);
        EXPECT_FALSE(limitedAction->isEnabled());
        EXPECT_EQ(limitedAction->toolTip(), Localizer::text(one.reasonKey));
    }
    for (const char* name : kept) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(action(name)->isEnabled());
    }
    auto* notice = qobject_cast<QLabel*>(structure->widget());
    ASSERT_NE(notice, nullptr) << "the structure panel says why it shows nothing";
    EXPECT_EQ(notice->text(), Localizer::text("ClusterNoStructure"));
    // A text file dropped on the window is not imported into it.
    const QString csv = pathInHome(QStringLiteral("rows.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a,b\n1,2\n");
    file.close();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(csv)});
    QWidget* target = form().resultTableView->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_EQ(message(), Localizer::text("ClusterNoImport"));
    EXPECT_EQ(interface->mainWindow()->findChild<QDialog*>(QStringLiteral("importDialog")), nullptr);
    // Their controllers enable them as the activity changes: they stay off.
    form().execButton->click();
    ASSERT_TRUE(idle());
    EXPECT_FALSE(action("actionAttach")->isEnabled());

    form().naviTableView->selectRow(0);
    ASSERT_TRUE(idle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return action("actionAttach")->isEnabled(); }, 10000));
    EXPECT_TRUE(action("actionImportCsv")->isEnabled());
    EXPECT_FALSE(action("actionReopenForWriting")->isEnabled()) << "as its own controller says: the sample is writable";
    EXPECT_NE(action("actionAttach")->toolTip(), Localizer::text("ClusterNeedsFile"));
    EXPECT_EQ(structure->widget(), tree);
}

TEST_F(ClusterWindowTest, WhatTheClusterSaysOnTheWayShowsOnTheMessageLine)
{
    interface->openFiles({standInAddress()});
    ASSERT_TRUE(idle());
    const QString notice = QStringLiteral("The cluster's leader changed: now 127.0.0.1:2.");
    emit results().worker()->events()->remoteNotice(notice);
    EXPECT_EQ(message(), notice);
    // The worker says it just before the result of what it was on the way to: both stand,
    // once.
    form().textView->setPlainText(QStringLiteral("SELECT 1"));
    form().execButton->click();
    ASSERT_TRUE(idle());
    const QString result = message();
    EXPECT_TRUE(result.endsWith(Localizer::text("MessageSeparator") + notice)) << result.toStdString();
    form().execButton->click();
    ASSERT_TRUE(idle());
    EXPECT_FALSE(message().contains(notice)) << message().toStdString();
}

TEST_F(ClusterWindowTest, NothingLooksForTheAddressOnDisk)
{
    interface->openFiles({standInAddress()});
    ASSERT_TRUE(idle());
    const QString said = message();
    results().checkFileAction();  // as when the window is activated
    EXPECT_EQ(message(), said) << "no file to be missing or replaced";
    EXPECT_FALSE(results().openFileController()->isReadOnly());
    EXPECT_FALSE(QDir::current().exists(QStringLiteral("dqlite:"))) << "nothing made on disk for the address";
}

// Against three dqlite nodes: connected through the dialog, the pop-up lists the database's
// tables and views, and picking one shows its rows.
TEST_F(ClusterWindowTest, AConnectedClusterShowsItsTablesAndRows)
{
    QString whyNot = DqliteCluster::unavailableReason();
    if (!whyNot.isEmpty())
        GTEST_SKIP() << whyNot.toStdString();
    DqliteCluster cluster;
    ASSERT_TRUE(cluster.start(whyNot)) << whyNot.toStdString();
    cluster.shell(QStringLiteral("shop"), QStringLiteral("CREATE TABLE item(id INTEGER PRIMARY KEY, name TEXT)\n"
                                                         "INSERT INTO item(name) VALUES ('tea'), ('rice')\n"
                                                         "CREATE TABLE note(text TEXT)\n"
                                                         "CREATE VIEW named AS SELECT name FROM item\n"));

    // Only one node named: the client finds the leader itself.
    ASSERT_EQ(connectThroughDialog(cluster.address(2), QStringLiteral("shop")), nullptr);
    QComboBox* popUp = form().tablesPopUpButton;
    ASSERT_TRUE(QTest::qWaitFor([&] { return popUp->count() > 0 && idle(); }, 30000)) << message().toStdString();
    EXPECT_EQ(itemsOf(*popUp), (QStringList{QStringLiteral("item"), QStringLiteral("note"), QString(), QStringLiteral("named")}));

    // The first table shows by itself; a view is picked as in the window.
    ResultTableModel& model = *results().model();
    EXPECT_EQ(popUp->currentText(), QStringLiteral("item"));
    EXPECT_EQ(allCells(model), (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("tea")},
                                                   {QStringLiteral("2"), QStringLiteral("rice")}}));
    const int view = popUp->findText(QStringLiteral("named"));
    popUp->setCurrentIndex(view);
    emit popUp->activated(view);
    ASSERT_TRUE(idle());
    EXPECT_EQ(allCells(model), (QList<QStringList>{{QStringLiteral("tea")}, {QStringLiteral("rice")}}));
    EXPECT_EQ(form().resultTableView->model()->rowCount(), 2);

    // A cell edited in the grid is committed by the cluster; Undo is not promised.
    const int table = popUp->findText(QStringLiteral("item"));
    popUp->setCurrentIndex(table);
    emit popUp->activated(table);
    ASSERT_TRUE(idle());
    model.setData(model.index(1, 1), QStringLiteral("brown rice"));  // what the cell's editor does on Enter
    const QString committed = MessageLine::countText(1, "RowsChangedNoUndoOne", "RowsChangedNoUndoMany");
    ASSERT_TRUE(QTest::qWaitFor([&] { return message() == committed; }, 30000)) << message().toStdString();
    EXPECT_TRUE(cluster.shell(QStringLiteral("shop"), QStringLiteral("SELECT name FROM item WHERE id = 2\n"))
                    .contains(QStringLiteral("brown rice")));

    // The leader goes: the next statement finds the new one, and the message line says so
    // beside the statement's result.
    const QRegularExpression nodeAddress(QStringLiteral("\\d+\\.\\d+\\.\\d+\\.\\d+:\\d+"));
    const QString leader = nodeAddress.match(cluster.shell(QStringLiteral("shop"), QStringLiteral(".leader\n"))).captured();
    ASSERT_GE(cluster.nodeAt(leader), 0) << leader.toStdString();
    cluster.kill(cluster.nodeAt(leader));
    form().textView->setPlainText(QStringLiteral("SELECT count(*) FROM item"));
    form().execButton->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle() && !results().isRunning(); }, 30000));
    const QString changed = Localizer::text("ClusterLeaderChanged").section(QStringLiteral("%1"), 0, 0);
    EXPECT_TRUE(message().contains(changed)) << message().toStdString();
    EXPECT_FALSE(message().contains(leader)) << "the new leader is named: " << message().toStdString();
}

}  // namespace
