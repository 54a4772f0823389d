#include "ResultRows.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "app/MainInterface.h"
#include "browser/HoverTableAppDelegate.h"
#include "browser/ImportController.h"
#include "browser/ImportDialog.h"
#include "browser/NaviItem.h"
#include "browser/NaviListModel.h"
#include "browser/ResultDelegate.h"
#include "browser/ResultTableModel.h"
#include "ui_MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The import as the window offers it: File › Import, files dropped on the window, and the
// dialog that asks how to read a file and shows its first rows with their types.
class ImportWindowTest : public TestHome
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

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = pathInHome(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    const Ui::MainWindow& form() const { return interface->mainForm(); }
    ResultDelegate& results() const { return *interface->resultDelegate(); }
    bool idle() { return waitUntilIdle(results()); }
    QAction* action(const char* name) const { return interface->mainWindow()->findChild<QAction*>(QString::fromLatin1(name)); }

    // The import dialog shown now, found by its name.
    ImportDialog* shownDialog() const
    {
        auto* dialog = interface->mainWindow()->findChild<ImportDialog*>(QStringLiteral("importDialog"));
        EXPECT_TRUE(!dialog || dialog->isVisible());
        return dialog;
    }

    // Accepts the dialog and waits until the rows are in and the table is shown.
    bool acceptAndWait(ImportDialog* dialog, const QString& table)
    {
        dialog->accept();
        return QTest::qWaitFor([&] { return !results().importer()->isImporting() && idle() &&
                                            form().tablesPopUpButton->currentText() == table; },
                               20000);
    }

    ScriptedPrompter prompter;
    std::unique_ptr<MainInterface> interface;
};

TEST_F(ImportWindowTest, TheDialogGuessesHowTheFileIsWritten)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        int separatorIndex;  // comma, semicolon, tab, pipe
        bool header;
        const char* table;
        int encodingIndex = 0;  // UTF-8, UTF-16, Latin-1
    };
    const Case cases[] = {
        {"people.csv", "id,name\n1,\"a;b\"\n2,c\n", 0, true, "people"},
        {"semi.csv", "id;name;x\n1;a,b;2\n2;c;3\n", 1, true, "semi"},
        {"tabs.tsv", "1\t2\t3\n4\t5\t6\n", 2, false, "tabs"},
        {"pipes.txt", "a|b\n\"x|y\"|1\n", 3, true, "pipes"},
        {"existing.csv", "a,b\n1,2\n", 0, true, "existing_2"},
        {"latin.csv", "name;city\nJos\xE9;M\xE1laga\n", 1, true, "latin", 2},
        {"utf16.csv", QByteArray("\xFF\xFEn\0,\0m\0\n\0x\0,\0y\0\n\0", 20), 0, true, "utf16", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportDialog dialog(write(QString::fromLatin1(c.name), c.bytes), ImportOptions::Format::Csv, {QStringLiteral("existing")});
        EXPECT_EQ(dialog.objectName(), QStringLiteral("importDialog"));
        EXPECT_EQ(dialog.findChild<QComboBox*>(QStringLiteral("separatorBox"))->currentIndex(), c.separatorIndex);
        EXPECT_EQ(dialog.findChild<QCheckBox*>(QStringLiteral("headerCheckBox"))->isChecked(), c.header);
        EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("tableNameField"))->text(), QString::fromLatin1(c.table));
        EXPECT_EQ(dialog.findChild<QComboBox*>(QStringLiteral("encodingBox"))->currentIndex(), c.encodingIndex);
    }
}

TEST_F(ImportWindowTest, ThePreviewShowsTheFirstRowsWithTheTypesOfTheWholeFile)
{
    // The first column turns REAL after the rows the preview shows.
    QByteArray csv = "n,code\n";
    for (int row = 1; row <= 150; ++row)
        csv += QByteArray::number(row) + ",0" + QByteArray::number(row) + "\n";
    csv += "2.5,9\n";
    ImportDialog dialog(write(QStringLiteral("numbers.csv"), csv), ImportOptions::Format::Csv, {});
    auto* preview = dialog.findChild<QTableWidget*>(QStringLiteral("importPreview"));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->rowCount(), 1 + ImportDialog::kPreviewRows) << "a row of types, then the first rows";
    EXPECT_EQ(preview->horizontalHeaderItem(0)->text(), QStringLiteral("n"));
    EXPECT_EQ(preview->item(3, 1)->text(), QStringLiteral("03"));
    auto* firstType = qobject_cast<QComboBox*>(preview->cellWidget(0, 0));
    ASSERT_TRUE(firstType);

    QSignalSpy read(&dialog, &ImportDialog::wholeFileRead);
    ASSERT_TRUE(dialog.typesFromWholeFile() || read.wait(10000));
    EXPECT_EQ(firstType->currentText(), QStringLiteral("REAL"));
    EXPECT_EQ(qobject_cast<QComboBox*>(preview->cellWidget(0, 1))->currentText(), QStringLiteral("TEXT"));

    // The user's choice wins, and the import need not read the file for types again.
    auto* codeType = qobject_cast<QComboBox*>(preview->cellWidget(0, 1));
    codeType->setCurrentIndex(0);
    emit codeType->activated(0);
    const ImportOptions options = dialog.options();
    EXPECT_EQ(options.columns, QStringList({"n", "code"}));
    EXPECT_EQ(options.types, QList<ImportOptions::ColumnType>({ImportOptions::ColumnType::Real, ImportOptions::ColumnType::Integer}));
    EXPECT_EQ(options.table, QStringLiteral("numbers"));
}

TEST_F(ImportWindowTest, WhatTheFieldsSayIsWhatTheImportIsTold)
{
    ImportDialog dialog(write(QStringLiteral("hash.txt"), "a#b\n1#NA\n"), ImportOptions::Format::Csv, {QStringLiteral("t1"), QStringLiteral("t2")});
    dialog.findChild<QComboBox*>(QStringLiteral("separatorBox"))->setCurrentIndex(4);
    dialog.findChild<QLineEdit*>(QStringLiteral("otherSeparatorField"))->setText(QStringLiteral("#"));
    dialog.findChild<QComboBox*>(QStringLiteral("quoteBox"))->setCurrentIndex(2);
    dialog.findChild<QComboBox*>(QStringLiteral("encodingBox"))->setCurrentIndex(2);
    dialog.findChild<QCheckBox*>(QStringLiteral("nullCheckBox"))->setChecked(true);
    dialog.findChild<QLineEdit*>(QStringLiteral("nullTextField"))->setText(QStringLiteral("NA"));
    dialog.findChild<QComboBox*>(QStringLiteral("badRowsBox"))->setCurrentIndex(1);
    dialog.findChild<QComboBox*>(QStringLiteral("targetBox"))->setCurrentIndex(2);
    dialog.findChild<QComboBox*>(QStringLiteral("existingTableBox"))->setCurrentIndex(1);
    const ImportOptions options = dialog.options();
    EXPECT_EQ(options.separator, '#');
    EXPECT_EQ(options.quote, 0);
    EXPECT_EQ(options.encoding, Utf8Stream::Encoding::Latin1);
    EXPECT_EQ(options.nullText, QByteArray("NA"));
    EXPECT_EQ(options.badRows, ImportOptions::BadRows::Skip);
    EXPECT_EQ(options.target, ImportOptions::Target::ExistingByPosition);
    EXPECT_EQ(options.table, QStringLiteral("t2"));
    auto* preview = dialog.findChild<QTableWidget*>(QStringLiteral("importPreview"));
    EXPECT_EQ(preview->columnCount(), 2) << "the preview follows the separator";
    EXPECT_EQ(preview->item(1, 1)->text(), QStringLiteral("NULL")) << "and the text that means NULL";
}

TEST_F(ImportWindowTest, ImportFromTheMenuShowsTheNewTable)
{
    const QString database = makeDatabase(pathInHome(QStringLiteral("shop.db")), QStringLiteral("CREATE TABLE item(x)"));
    interface->openFiles({database});
    ASSERT_TRUE(idle());
    prompter.importFiles = {write(QStringLiteral("orders.csv"), "id,code\n1,007\n2,008\n3,009\n")};
    ASSERT_TRUE(action("actionImportCsv"));
    action("actionImportCsv")->trigger();
    ImportDialog* dialog = shownDialog();
    ASSERT_TRUE(dialog);
    dialog->findChild<QLineEdit*>(QStringLiteral("tableNameField"))->setText(QStringLiteral("new orders"));
    ASSERT_TRUE(acceptAndWait(dialog, QStringLiteral("new orders")));
    EXPECT_TRUE(form().messageLabel->text().startsWith(QStringLiteral("Imported 3 rows into new orders in ")))
        << form().messageLabel->text().toStdString();
    EXPECT_EQ(results().model()->rowCount(), 3);
    EXPECT_EQ(results().model()->index(0, 1).data().toString(), QStringLiteral("007"));
}

TEST_F(ImportWindowTest, ADroppedTextFileIsImportedAndADroppedDatabaseOpened)
{
    const QString database = makeDatabase(pathInHome(QStringLiteral("farm.db")), QStringLiteral("CREATE TABLE cow(x)"));
    const QString json = write(QStringLiteral("animals.jsonl"), "{\"name\": \"cow\", \"legs\": 4}\n{\"name\": \"hen\", \"legs\": 2}\n");
    const QString second = write(QStringLiteral("more.csv"), "a\n1\n");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(json), QUrl::fromLocalFile(database), QUrl::fromLocalFile(second)});
    QWidget* target = form().resultTableView->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    ImportDialog* dialog = shownDialog();
    ASSERT_TRUE(dialog) << "the JSON file is imported, not opened as a database";
    ASSERT_TRUE(idle());
    EXPECT_EQ(results().filePath(), database);
    QStringList listed;
    for (const NaviItem& item : interface->naviDelegate()->model()->items())
        listed.append(item.name);
    EXPECT_FALSE(listed.contains(QStringLiteral("more.csv"))) << "a second text file is not taken for a database";
    ASSERT_TRUE(acceptAndWait(dialog, QStringLiteral("animals")));
    EXPECT_EQ(results().model()->rowCount(), 2);
    EXPECT_EQ(results().model()->index(1, 0).data().toString(), QStringLiteral("hen"));
}

TEST_F(ImportWindowTest, WithoutADatabaseTheRowsGoIntoANewOne)
{
    ASSERT_TRUE(results().filePath().isEmpty());
    const QString made = pathInHome(QStringLiteral("made.sqlite3"));
    prompter.newDatabaseFiles = {made};
    results().importer()->importFile(write(QStringLiteral("list.csv"), "a\n1\n"));
    ImportDialog* dialog = shownDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(prompter.asked, QStringList({"<new database dialog>"}));
    ASSERT_TRUE(acceptAndWait(dialog, QStringLiteral("list")));
    EXPECT_EQ(results().filePath(), made);
}

TEST_F(ImportWindowTest, StopRollsBackAndTheWindowSaysSo)
{
    const QString database = makeDatabase(pathInHome(QStringLiteral("big.db")), QStringLiteral("CREATE TABLE t(x)"));
    interface->openFiles({database});
    ASSERT_TRUE(idle());
    QByteArray csv = "id,text\n";
    // Long enough that the rows cannot all be in before the window asks for the stop.
    for (int row = 0; row < 300000; ++row)
        csv += QByteArray::number(row) + ",\"some text, quoted\"\n";
    results().importer()->importFile(write(QStringLiteral("big.csv"), csv));
    ImportDialog* dialog = shownDialog();
    ASSERT_TRUE(dialog);
    dialog->accept();
    ASSERT_TRUE(results().isRunning());
    EXPECT_TRUE(form().stopButton->isEnabled());
    action("actionStop")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !results().importer()->isImporting(); }, 20000));
    ASSERT_TRUE(idle());
    // Before the worker came to it, or while it ran: the same.
    EXPECT_EQ(form().messageLabel->text(), QStringLiteral("Import stopped; nothing was imported"));
    EXPECT_EQ(form().tablesPopUpButton->findText(QStringLiteral("big")), -1);
    EXPECT_FALSE(form().stopButton->isEnabled());
}

}  // namespace
