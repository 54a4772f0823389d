#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "app/MainInterface.h"
#include "db/SchemaChange.h"
#include "db/SqlWorkerHost.h"
#include "db/SqliteConnection.h"
#include "db/SqliteStatement.h"
#include "db/WorkerEvents.h"
#include "schema/IndexDialog.h"
#include "schema/SchemaEditController.h"
#include "schema/TableDesignDialog.h"
#include "ui_MainWindow.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QVariant>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

// Set for the child process of the test that kills the program during a change: the file to change.
constexpr const char* kChildVariable = "HERONDESK_SCHEMA_CHANGE_CHILD";

// A file for the worker: a big table with indexes and triggers, whose copy takes long enough
// to be stopped, and a small one with a view that uses one of its columns.
class SchemaEditTest : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        m_path = pathInHome(QStringLiteral("schema.db"));
        SqliteConnection connection;
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        ASSERT_EQ(connection.open(m_path), SQLITE_OK);
        const char* sql = R"sql(
            CREATE TABLE big(id INTEGER PRIMARY KEY, a INTEGER, b TEXT, c REAL);
            WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000)
                INSERT INTO big SELECT i, i % 1000, printf('row %d of a long text to copy', i), i / 7.0 FROM n;
            CREATE INDEX big_a ON big(a);
            CREATE INDEX big_b ON big(b);
            CREATE INDEX big_c ON big(c, a);
            CREATE TABLE audit(what);
            CREATE TRIGGER big_insert AFTER INSERT ON big BEGIN INSERT INTO audit VALUES ('insert'); END;
            CREATE TRIGGER big_delete AFTER DELETE ON big BEGIN INSERT INTO audit VALUES ('delete'); END;
            CREATE TABLE small(id INTEGER PRIMARY KEY, name TEXT, extra TEXT);
            INSERT INTO small VALUES (1, 'one', 'x'), (2, 'two', NULL);
            CREATE VIEW small_extra AS SELECT name, extra FROM small;
        )sql";
        ASSERT_EQ(sqlite3_exec(connection.handle(), sql, nullptr, nullptr, nullptr), SQLITE_OK);
    }

    QByteArray fileHash() const
    {
        QFile file(m_path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

    QString scalar(const QString& sql) const
    {
        SqliteConnection connection;
        EXPECT_EQ(connection.open(m_path), SQLITE_OK);
        SqliteStatement statement = prepareStatement(connection.handle(), sql);
        return statement && sqlite3_step(statement.get()) == SQLITE_ROW ? columnValue(statement.get(), 0).toString() : QString();
    }

    // Opens the file on the worker and waits until it is open.
    void openOnWorker()
    {
        QSignalSpy opened(host.events(), &WorkerEvents::fileOpened);
        host.openFile(m_path);
        ASSERT_TRUE(opened.wait(10000));
        ASSERT_EQ(opened.first().at(1).toInt(), SQLITE_OK);
    }

    SchemaChange::Context contextOnWorker(const QString& table)
    {
        QSignalSpy read(host.events(), &WorkerEvents::schemaContextRead);
        host.readSchemaContext(table);
        EXPECT_TRUE(read.wait(10000));
        return read.isEmpty() ? SchemaChange::Context() : read.first().at(3).value<SchemaChange::Context>();
    }

    QString m_path;
    SqlWorkerHost host;
};

TEST_F(SchemaEditTest, StopDuringTheCopyLeavesTheFileAsItWas)
{
    openOnWorker();
    const QByteArray hash = fileHash();
    const SchemaChange::Context context = contextOnWorker(QStringLiteral("big"));
    ASSERT_TRUE(context.design.has_value());
    TableDesign target = *context.design;
    target.columns[1].type = QStringLiteral("TEXT");
    const SchemaChange::Plan plan = SchemaChange::modifyTable(context, target);
    ASSERT_TRUE(plan.ok() && plan.rebuild);
    const QStringList statements = plan.script.statements();
    int copy = -1;
    for (int place = 0; place < statements.size() && copy < 0; ++place) {
        if (statements[place].startsWith(QStringLiteral("INSERT INTO big_new")))
            copy = place;
    }
    ASSERT_GE(copy, 0);

    QSignalSpy progress(host.events(), &WorkerEvents::schemaProgress);
    QSignalSpy changed(host.events(), &WorkerEvents::schemaChanged);
    QSignalSpy listed(host.events(), &WorkerEvents::namesListed);
    const ExecutionId id = host.changeSchema(plan.script);
    // Stopped as soon as the copy begins.
    auto copyBegun = [&] {
        return std::any_of(progress.begin(), progress.end(), [copy](const QList<QVariant>& report) { return report.at(1).toInt() == copy; });
    };
    while (!copyBegun() && changed.isEmpty())
        ASSERT_TRUE(progress.wait(10000));
    host.stop();
    if (changed.isEmpty()) {
        ASSERT_TRUE(changed.wait(20000));
    }
    ASSERT_EQ(changed.first().at(0).value<ExecutionId>(), id);
    const SchemaRun::Outcome outcome = changed.first().at(1).value<SchemaRun::Outcome>();
    EXPECT_EQ(outcome.code, SQLITE_INTERRUPT);
    EXPECT_TRUE(outcome.statement.startsWith(QStringLiteral("INSERT INTO big_new")));
    EXPECT_EQ(listed.size(), 1) << "the window hears of the names after the change, so it can follow it";
    host.closeFile();
    host.finish();
    EXPECT_EQ(fileHash(), hash);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = 'big_new'")), QStringLiteral("0"));
}

// Run as a child process by the test below: changes the big table's column type, says so on
// its output when the copy begins, and waits to be killed.
TEST(SchemaChangeChild, ChangesATableAndWaitsToBeKilled)
{
    if (qEnvironmentVariableIsEmpty(kChildVariable))
        GTEST_SKIP() << "run by TheProgramKilledDuringTheCopyLeavesTheFileAsItWas";
    SqlWorkerHost host;
    QSignalSpy opened(host.events(), &WorkerEvents::fileOpened);
    host.openFile(qEnvironmentVariable(kChildVariable));
    ASSERT_TRUE(opened.wait(10000));
    QSignalSpy read(host.events(), &WorkerEvents::schemaContextRead);
    host.readSchemaContext(QStringLiteral("big"));
    ASSERT_TRUE(read.wait(10000));
    const SchemaChange::Context context = read.first().at(3).value<SchemaChange::Context>();
    ASSERT_TRUE(context.design.has_value());
    TableDesign target = *context.design;
    target.columns[2].type = QStringLiteral("BLOB");
    // Each row's check takes a moment, so that the copy outlasts the time the kill takes to come.
    target.columns[2].check = QStringLiteral("length(printf('%.2000c', 'x')) = 2000");
    const SchemaChange::Plan plan = SchemaChange::modifyTable(context, target);
    const QStringList statements = plan.script.statements();
    QObject::connect(host.events(), &WorkerEvents::schemaProgress, &host, [&statements](ExecutionId, int done, int) {
        if (statements.value(done).startsWith(QStringLiteral("INSERT INTO big_new"))) {
            std::fputs("copying\n", stdout);
            std::fflush(stdout);
        }
    });
    QObject::connect(host.events(), &WorkerEvents::schemaChanged, &host, [] {
        std::fputs("ended\n", stdout);
        std::fflush(stdout);
    });
    host.changeSchema(plan.script);
    QEventLoop().exec();  // until killed
}

TEST_F(SchemaEditTest, TheProgramKilledDuringTheCopyLeavesTheFileAsItWas)
{
    const QByteArray hash = fileHash();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), m_path);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SchemaChangeChild.*")});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray said;
    while (!said.contains("copying\n") && !said.contains("ended\n") && child.state() == QProcess::Running) {
        if (child.waitForReadyRead(30000))
            said += child.readAllStandardOutput();
    }
    child.kill();  // SIGKILL: the transaction is never committed
    child.waitForFinished();
    said += child.readAllStandardOutput();
    ASSERT_TRUE(said.contains("copying\n")) << said.right(2000).toStdString();
    ASSERT_FALSE(said.contains("ended\n")) << "the copy ended before the kill came";
    // The next connection finds the journal the killed one left and takes the change back.
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = 'big_new'")), QStringLiteral("0"));
    EXPECT_EQ(fileHash(), hash);
}

TEST_F(SchemaEditTest, TheDialogShowsWhatWillRunAndWaitsForConsentToDropDependents)
{
    openOnWorker();
    const SchemaChange::Context context = contextOnWorker(QStringLiteral("small"));
    TableDesignDialog dialog(context);
    auto* columns = dialog.findChild<QTableView*>(QStringLiteral("columnsTable"));
    auto* preview = dialog.findChild<QPlainTextEdit*>(QStringLiteral("sqlPreview"));
    auto* consent = dialog.findChild<QCheckBox*>(QStringLiteral("dropDependentsBox"));
    ASSERT_TRUE(columns && preview && consent && dialog.findChild<QLineEdit*>(QStringLiteral("tableNameField")));
    QAbstractItemModel* model = columns->model();
    QStringList titles;
    for (int column = 0; column < model->columnCount(); ++column)
        titles.append(model->headerData(column, Qt::Horizontal).toString());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Not Null"),
                                   QStringLiteral("Primary Key"), QStringLiteral("Autoincrement"), QStringLiteral("Unique"),
                                   QStringLiteral("Default"), QStringLiteral("Check"), QStringLiteral("Collate"),
                                   QStringLiteral("Foreign Key")}));
    EXPECT_TRUE(preview->toPlainText().isEmpty()) << "nothing changed yet";

    // A STRICT table offers the types it allows.
    auto* strict = dialog.findChild<QCheckBox*>(QStringLiteral("strictBox"));
    ASSERT_NE(strict, nullptr);
    strict->setChecked(true);
    {
        const QModelIndex type = model->index(1, TableDesignDialog::Type);
        std::unique_ptr<QWidget> editor(columns->itemDelegateForIndex(type)->createEditor(columns, {}, type));
        auto* box = qobject_cast<QComboBox*>(editor.get());
        ASSERT_NE(box, nullptr);
        QStringList offered;
        for (int item = 0; item < box->count(); ++item)
            offered.append(box->itemText(item));
        EXPECT_EQ(offered, TableDesign::strictTypes());
    }
    strict->setChecked(false);

    // A type changed: the preview follows at once.
    ASSERT_TRUE(model->setData(model->index(1, TableDesignDialog::Type), QStringLiteral("VARCHAR(20)")));
    EXPECT_TRUE(preview->toPlainText().contains(QStringLiteral("name VARCHAR(20)")));
    EXPECT_EQ(preview->toPlainText(), dialog.plan().script.text());

    // The column the view uses is removed: the view is named and OK waits for consent.
    auto* remove = dialog.findChild<QPushButton*>(QStringLiteral("removeColumnButton"));
    columns->setCurrentIndex(model->index(2, 0));
    remove->click();
    EXPECT_EQ(model->rowCount(), 2);
    ASSERT_EQ(dialog.plan().dependents.size(), 1);
    EXPECT_EQ(dialog.plan().dependents.first().name, QStringLiteral("small_extra"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected) << "not without consent";
    consent->setChecked(true);
    EXPECT_TRUE(preview->toPlainText().contains(QStringLiteral("DROP VIEW small_extra")));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(SchemaEditTest, TheControllerRunsTheChangeAndTheDropNamesWhatGoesWithIt)
{
    openOnWorker();
    ScriptedPrompter prompter;
    QWidget window;
    SchemaEditController controller(&host, prompter, &window);
    QSignalSpy changed(&controller, &SchemaEditController::schemaChanged);

    // The definition is read on the worker first; the controller hears of it before the spy.
    QSignalSpy read(host.events(), &WorkerEvents::schemaContextRead);
    controller.modifyTable(QStringLiteral("small"));
    ASSERT_TRUE(read.wait(10000));
    auto* dialog = window.findChild<TableDesignDialog*>(QStringLiteral("tableEditor"));
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>(QStringLiteral("tableNameField"))->setText(QStringLiteral("little"));
    QAbstractItemModel* model = dialog->findChild<QTableView*>(QStringLiteral("columnsTable"))->model();
    model->setData(model->index(1, TableDesignDialog::Name), QStringLiteral("label"));
    dialog->accept();
    ASSERT_TRUE(changed.wait(10000));
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(name) FROM pragma_table_info('little')")), QStringLiteral("id,label,extra"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = 'small_extra'")),
              QStringLiteral("CREATE VIEW small_extra AS SELECT label, extra FROM \"little\""));

    prompter.confirmations = {true};
    controller.dropObject(QString(), QStringLiteral("big"));
    ASSERT_TRUE(changed.wait(10000));
    ASSERT_EQ(prompter.asked.size(), 1);
    for (const char* named : {"index big_a", "index big_b", "index big_c", "trigger big_insert", "trigger big_delete"})
        EXPECT_TRUE(prompter.asked.first().contains(QString::fromLatin1(named))) << named;
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE tbl_name = 'big'")), QStringLiteral("0"));
}

TEST_F(SchemaEditTest, TheIndexDialogBuildsTheIndexChecked)
{
    openOnWorker();
    IndexDialog dialog(contextOnWorker(QStringLiteral("small")));
    auto* columns = dialog.findChild<QTableView*>(QStringLiteral("indexColumnsTable"));
    auto* preview = dialog.findChild<QPlainTextEdit*>(QStringLiteral("sqlPreview"));
    ASSERT_TRUE(columns && preview);
    auto* model = qobject_cast<QStandardItemModel*>(columns->model());
    ASSERT_EQ(model->rowCount(), 3);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected) << "an index needs a column";
    model->item(1, IndexDialog::Name)->setCheckState(Qt::Checked);
    model->item(1, IndexDialog::Descending)->setCheckState(Qt::Checked);
    model->item(1, IndexDialog::Collate)->setText(QStringLiteral("NOCASE"));
    model->item(0, IndexDialog::Name)->setCheckState(Qt::Checked);
    dialog.findChild<QCheckBox*>(QStringLiteral("uniqueBox"))->setChecked(true);
    dialog.findChild<QLineEdit*>(QStringLiteral("whereField"))->setText(QStringLiteral("extra IS NOT NULL"));
    EXPECT_EQ(preview->toPlainText(),
              QStringLiteral("CREATE UNIQUE INDEX small_index ON small (id, name COLLATE NOCASE DESC) WHERE extra IS NOT NULL;\n"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(SchemaEditTest, AViewIsMadeFromTheQueryUnderTheNameGiven)
{
    openOnWorker();
    ScriptedPrompter prompter;
    QWidget window;
    SchemaEditController controller(&host, prompter, &window);
    QSignalSpy changed(&controller, &SchemaEditController::schemaChanged);
    prompter.texts = {QStringLiteral("named ones")};
    controller.createViewFromQuery(QStringLiteral("SELECT name FROM small WHERE name LIKE 't%';"));
    ASSERT_TRUE(changed.wait(10000));
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(name) FROM \"named ones\"")), QStringLiteral("two"));

    // A name taken is refused with its reason; nothing runs.
    QSignalSpy said(&controller, &SchemaEditController::said);
    prompter.texts = {QStringLiteral("small")};
    QSignalSpy read(host.events(), &WorkerEvents::schemaContextRead);
    controller.createViewFromQuery(QStringLiteral("SELECT 1"));
    ASSERT_TRUE(read.wait(10000));
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(said.last().at(1).toBool());
    EXPECT_EQ(changed.size(), 1);
}

TEST_F(SchemaEditTest, TheDatabaseMenuComesBeforeTheViewMenu)
{
    ScriptedPrompter prompter;
    MainInterface interface(prompter);
    const QList<QAction*> menus = interface.mainForm().menuBar->actions();
    qsizetype database = -1;
    qsizetype view = -1;
    for (qsizetype place = 0; place < menus.size(); ++place) {
        if (QMenu* menu = menus[place]->menu()) {
            if (menu->objectName() == QStringLiteral("menuDatabase"))
                database = place;
            if (menu->objectName() == QStringLiteral("menuView"))
                view = place;
        }
    }
    ASSERT_GE(database, 0);
    EXPECT_EQ(database + 1, view);
    const QMenu* menu = menus[database]->menu();
    for (const char* name : {"actionCreateTable", "actionModifyTable", "actionCreateIndex", "actionCreateView"})
        EXPECT_NE(menu->findChild<QAction*>(QString::fromLatin1(name)), nullptr) << name;
}

}  // namespace
