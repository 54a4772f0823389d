/*
 * Tests the line under the result grid where a new row is typed and then inserted, through the
 * fixture's delegate and its row editor, down to keyboard focus and the line's place in the view,
 * together with setting a BLOB cell from a file and saving a cell to one. A second fixture goes
 * straight to the process-wide connection: it checks what TableInfo reports of each column and
 * what RowWriter::apply does with an insert and with a file it cannot read. Results are checked in
 * the database with quote and typeof, so the stored types show.
 */
#include "ResultFixture.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "browser/NewRowLine.h"
#include "browser/NewRowModel.h"
#include "browser/ResultDelegate.h"
#include "browser/ResultTableModel.h"
#include "browser/RowEditController.h"
#include "browser/TableEditor.h"
#include "db/DB.h"
#include "db/RowWriter.h"
#include "db/TableInfo.h"
#include "util/Localizer.h"
#include "views/LongTableView.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <sqlite3.h>

namespace {

// items has a rowid alias, a required name, a CHECK on qty, a default on made and a generated
// twice, and starts with one row; pairs has a two-column key and no rowid; blobs holds a BLOB in
// row 1 and a text in row 2; empty has no rows and one required column.
const char* const kSchema =
    "CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT NOT NULL, qty INTEGER NOT NULL DEFAULT 0 CHECK (qty >= 0), "
    "note TEXT, made TEXT DEFAULT 'today', price REAL, twice AS (qty * 2));"
    "INSERT INTO items(name, qty) VALUES ('first', 1);"
    "CREATE TABLE pairs(a TEXT, b INT, PRIMARY KEY (a, b)) WITHOUT ROWID;"
    "CREATE TABLE blobs(id INTEGER PRIMARY KEY, data BLOB);"
    "INSERT INTO blobs VALUES (1, x'01'), (2, 'déjà');"
    "CREATE TABLE empty(v TEXT NOT NULL);";

constexpr int kTimeoutMs = 20000;

}  // namespace

// Adding a row to a table: its values typed into the line under the grid first, then inserted.
class RowInsertTest : public MappingTest, protected ResultFixture
{
protected:
    void SetUp() override
    {
        MappingTest::SetUp();
        run(QString::fromUtf8(kSchema));
        view.resize(700, 400);
        // The view is given before the file is opened, so the first table is shown in it.
        delegate.setTableView(&view);
        openFile(pathInHome(QStringLiteral("mapping.sqlite3")));
    }

    // Hides the fixture's select: a table shown may still be counted or read, and the tests look
    // at it only once that has all ended.
    void select(const QString& name)
    {
        ResultFixture::select(name);
        ASSERT_TRUE(settled());
    }

    RowEditController& rows() { return *delegate.rowEditor(); }
    NewRowModel& line() { return *rows().newRow(); }
    // -1 when the line has no column of that name; the cast is from the list's index type.
    int column(const QString& name) { return int(line().columnNames().indexOf(name)); }

    // What the editor of a cell of the line does when its text is taken.
    void type(const QString& columnName, const QString& text)
    {
        // Checked first, as index(0, -1) would give an invalid index and setData would fail with
        // no column named.
        ASSERT_GE(column(columnName), 0) << qPrintable(columnName);
        ASSERT_TRUE(line().setData(line().index(0, column(columnName)), text)) << qPrintable(columnName);
    }

    // Every value of the rows of `items` after the first, quoted, so that their types show.
    static QString added()
    {
        // quote writes texts in single quotes and numbers bare, so '007' and 2.5 show whether they
        // were stored as text or number; coalesce gives an empty string when no row was added.
        return scalar(QStringLiteral("SELECT coalesce(group_concat(quote(id) || ',' || quote(name) || ',' || quote(qty) || ',' || "
                                     "quote(note) || ',' || quote(made) || ',' || quote(price) || ',' || quote(twice), ' | '), '') "
                                     "FROM items WHERE id > 1"));
    }

    bool showWindow()
    {
        view.show();
        QApplication::setActiveWindow(&view);
        // Keyboard tests need the view's window active, so that focus changes and shortcuts reach
        // it.
        return QTest::qWaitForWindowActive(&view);
    }

    // A cell of the line has an editor, and the keyboard.
    bool editingTheLine()
    {
        const QWidget* focus = QApplication::focusWidget();
        // Focus on the line itself means no cell editor is open, so only a widget inside it
        // counts.
        return focus && focus != rows().newRowLine() && rows().newRowLine()->isAncestorOf(focus);
    }

    void pressOnFocus(Qt::Key key)
    {
        // Keys go to whichever widget has focus, which is the cell editor while one is open.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key);
    }
};

TEST_F(RowInsertTest, EachEmptyCellOfTheLineSaysWhatTheTableWillPutThere)
{
    select(QStringLiteral("items"));
    ASSERT_TRUE(openNewRow());
    ASSERT_EQ(line().columnNames(), delegate.model()->columns());
    // shown is the text of the empty cell, missing whether an insert needs a value there, editable
    // whether it may be typed into; of these columns only the generated one may not.
    const struct
    {
        const char* column;
        QString shown;
        bool missing;
        bool editable;
    } cases[] = {
        {"id", Localizer::text("NewRowNextKey"), false, true},
        {"name", Localizer::text("NewRowRequired"), true, true},
        {"qty", QStringLiteral("DEFAULT 0"), false, true},
        {"note", QStringLiteral("NULL"), false, true},
        {"made", QStringLiteral("DEFAULT 'today'"), false, true},
        {"twice", Localizer::text("NewRowGenerated"), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        const QModelIndex cell = line().index(0, column(QString::fromLatin1(c.column)));
        EXPECT_EQ(cell.data().toString(), c.shown);
        EXPECT_EQ(cell.data(NewRowModel::MissingRole).toBool(), c.missing);
        EXPECT_EQ(bool(cell.flags() & Qt::ItemIsEditable), c.editable);
    }
    // The required column is marked apart from the dim defaults.
    EXPECT_NE(line().index(0, column("name")).data(Qt::ForegroundRole), line().index(0, column("qty")).data(Qt::ForegroundRole));
    EXPECT_EQ(line().headerData(0, Qt::Vertical).toString(), QStringLiteral("*"));
    // The first column needing a value is name, after id, which takes the next key.
    EXPECT_EQ(line().firstColumnToFill(), column("name"));
    // The line shows under the grid, which makes room for it.
    ASSERT_NE(rows().newRowLine(), nullptr);
    EXPECT_EQ(view.footer(), rows().newRowLine());
    EXPECT_FALSE(rows().newRowLine()->isHidden());

    // The key of a WITHOUT ROWID table cannot be left out.
    select(QStringLiteral("pairs"));
    EXPECT_FALSE(line().isOpen()) << "the line belongs to the table it was opened for";
    ASSERT_TRUE(openNewRow());
    // Both key columns of the WITHOUT ROWID table are missing, as neither stands for a rowid.
    EXPECT_EQ(line().missingColumns(), QStringList({"a", "b"}));
}

TEST_F(RowInsertTest, TypedValuesAreInsertedWithTheDefaultsForTheRestAndOneUndoTakesThemOut)
{
    select(QStringLiteral("items"));
    ASSERT_TRUE(openNewRow());
    type("name", QStringLiteral("widget"));
    type("note", QStringLiteral("007"));     // a text that is no number as SQLite writes one
    type("price", QStringLiteral("2.5"));
    // submitNewRow only starts the insert, so settled waits for the editor to be done with it.
    ASSERT_TRUE(rows().submitNewRow());
    ASSERT_TRUE(settled());
    // id 2 is the next rowid, qty and made take their defaults and twice is qty * 2, here 0.
    EXPECT_EQ(added(), QStringLiteral("2,'widget',0,'007','today',2.5,0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT typeof(id) || typeof(qty) || typeof(price) FROM items WHERE id = 2")),
              QStringLiteral("integerintegerreal"));
    EXPECT_FALSE(line().isOpen());
    EXPECT_EQ(message.text(), Localizer::text("RowInserted"));
    // The row count is read again after the insert, so it is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return delegate.model()->totalRows() == 2; }, kTimeoutMs));

    // A key typed is the row's key; a number typed into a TEXT column is stored as its affinity says.
    ASSERT_TRUE(openNewRow());
    type("id", QStringLiteral("40"));
    // name has TEXT affinity, so the typed 12 is stored as the text '12'; twice becomes 3 * 2 = 6.
    type("name", QStringLiteral("12"));
    type("qty", QStringLiteral("3"));
    ASSERT_TRUE(rows().submitNewRow());
    ASSERT_TRUE(settled());
    EXPECT_EQ(added(), QStringLiteral("2,'widget',0,'007','today',2.5,0 | 40,'12',3,NULL,'today',NULL,6"));

    // One insert, one Undo: the latest row goes, and only it.
    delegate.undoAction();
    // The first Undo takes out the row with id 40, the second the one with id 2, each insert being
    // one step.
    ASSERT_TRUE(settled());
    EXPECT_EQ(added(), QStringLiteral("2,'widget',0,'007','today',2.5,0"));
    delegate.undoAction();
    ASSERT_TRUE(settled());
    EXPECT_EQ(added(), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT quote(name) || quote(qty) FROM items")), QStringLiteral("'first'1"));
}

TEST_F(RowInsertTest, ARowIsAddedToAnEmptyTableAndToOneShownSortedOrFiltered)
{
    select(QStringLiteral("empty"));
    ASSERT_EQ(delegate.model()->totalRows(), 0);
    ASSERT_TRUE(openNewRow());
    type("v", QStringLiteral("only"));
    ASSERT_TRUE(rows().submitNewRow());
    ASSERT_TRUE(settled());
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(v) FROM empty")), QStringLiteral("only"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return delegate.model()->totalRows() == 1; }, kTimeoutMs));

    // Sorted, then filtered to rows the new one does not match: the line works all the same,
    // and the rows shown are read again.
    select(QStringLiteral("items"));
    delegate.sortByColumn(column("name"));
    ASSERT_TRUE(settled());
    // With 'fir' as the filter, only 'first' of the rows is shown.
    delegate.filterAction({QString(), QStringLiteral("fir")});
    ASSERT_TRUE(settled());
    ASSERT_TRUE(openNewRow());
    type("name", QStringLiteral("zebra"));
    ASSERT_TRUE(rows().submitNewRow());
    ASSERT_TRUE(settled());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM items WHERE name = 'zebra'")), QStringLiteral("1"));
    // zebra does not match 'fir', so the grid still shows one row though the table now has two.
    EXPECT_EQ(delegate.model()->totalRows(), 1) << "still filtered";
    delegate.filterAction({QString(), QStringLiteral("zeb")});
    ASSERT_TRUE(settled());
    // With 'zeb' the one row shown is the new one.
    EXPECT_EQ(delegate.model()->totalRows(), 1);
}

TEST_F(RowInsertTest, ARowLackingARequiredValueOrRefusedStaysInTheLineAsTyped)
{
    LogCapture quiet;
    select(QStringLiteral("items"));
    ASSERT_TRUE(openNewRow());
    type("note", QStringLiteral("kept"));
    // name has no value and no default, so the submit is refused before anything is sent, and the
    // message names it.
    EXPECT_FALSE(rows().submitNewRow());
    EXPECT_EQ(message.text(), Localizer::text("NewRowMissingOne").arg("name"));
    EXPECT_TRUE(message.styleSheet().contains(QStringLiteral("color")));
    EXPECT_TRUE(line().isOpen());
    EXPECT_FALSE(delegate.editor()->isBusy()) << "nothing was sent";

    // SQLite refuses it (a CHECK): the message says why, and what was typed stays to be put right.
    type("name", QStringLiteral("gadget"));
    type("qty", QStringLiteral("-1"));
    // qty -1 breaks only the CHECK (qty >= 0), which SQLite alone applies, so this submit goes
    // out.
    ASSERT_TRUE(rows().submitNewRow());
    // On its way, the row takes no more typing, which would be lost once it is in.
    EXPECT_FALSE(line().setData(line().index(0, column("note")), QStringLiteral("late")));
    EXPECT_FALSE(line().flags(line().index(0, column("note"))) & Qt::ItemIsEditable);
    ASSERT_TRUE(settled());
    // ChangeFailed with an empty argument gives the part of the message before SQLite's own text.
    EXPECT_TRUE(message.text().startsWith(Localizer::text("ChangeFailed").arg(QString()))) << qPrintable(message.text());
    EXPECT_TRUE(message.text().contains(QStringLiteral("CHECK constraint failed"))) << qPrintable(message.text());
    ASSERT_TRUE(line().isOpen());
    for (const auto& [name, text] : {std::pair{"note", "kept"}, {"name", "gadget"}, {"qty", "-1"}})
        EXPECT_EQ(line().index(0, column(QString::fromLatin1(name))).data(Qt::EditRole).toString(), QString::fromLatin1(text));
    EXPECT_EQ(added(), QString());
    // A refused insert leaves nothing to undo.
    EXPECT_FALSE(delegate.editor()->canUndo());

    type("qty", QStringLiteral("3"));
    ASSERT_TRUE(rows().submitNewRow());
    ASSERT_TRUE(settled());
    // id is still 2, the next after the one row; twice is 3 * 2 = 6.
    EXPECT_EQ(added(), QStringLiteral("2,'gadget',3,'kept','today',NULL,6"));

    // Several columns missing are named together.
    select(QStringLiteral("pairs"));
    ASSERT_TRUE(openNewRow());
    EXPECT_FALSE(rows().submitNewRow());
    // NewRowMissingMany names the columns in table order, joined with a comma and a space.
    EXPECT_EQ(message.text(), Localizer::text("NewRowMissingMany").arg("a, b"));
}

TEST_F(RowInsertTest, TheKeyboardTypesTheRowEnterAddsItEscapeOrLeavingItUntouchedDropsIt)
{
    ASSERT_TRUE(showWindow());
    select(QStringLiteral("items"));
    // Height of the rows' area before the line opens, to measure the room it takes.
    const int rowsHeight = view.viewport()->height();
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_I, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return line().isOpen(); }, kTimeoutMs));
    // The line sits under the rows, which make room for it, as wide as the row headers and rows.
    const QRect lineArea = rows().newRowLine()->geometry();
    const QRect rowsArea = view.viewport()->geometry();
    // The line's top is the pixel row under the viewport's bottom, and the viewport is shorter by
    // exactly the line's height.
    EXPECT_EQ(lineArea.top(), rowsArea.bottom() + 1);
    EXPECT_EQ(rowsArea.height(), rowsHeight - lineArea.height());
    // On the left it starts under the row headers, not under the first column.
    EXPECT_EQ(lineArea.left(), view.verticalHeader()->geometry().left());
    EXPECT_EQ(lineArea.right(), rowsArea.right());
    // The keyboard is in the first column that needs a value; Tab moves on, as in the grid.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editingTheLine(); }, kTimeoutMs));
    // name is the first column without a value to fall back on, so its editor opens first.
    EXPECT_EQ(rows().newRowLine()->currentIndex().column(), column("name"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
    pressOnFocus(Qt::Key_Tab);
    EXPECT_EQ(rows().newRowLine()->currentIndex().column(), column("qty"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
    pressOnFocus(Qt::Key_Return);  // the editor hands its text over once the events are served
    ASSERT_TRUE(QTest::qWaitFor([&] { return !line().isOpen(); }, kTimeoutMs));
    ASSERT_TRUE(settled());
    // The keys typed make 'typed' and 5; twice is 5 * 2 = 10 and made takes its default.
    EXPECT_EQ(added(), QStringLiteral("2,'typed',5,NULL,'today',NULL,10"));
    EXPECT_FALSE(line().isOpen());
    EXPECT_TRUE(view.hasFocus()) << "the keyboard goes back to the rows";

    // Escape drops the text being typed, a second Escape the row: the line has the key before
    // the window's own Escape (which stops a statement).
    QAction stop(&view);
    // A window-wide Escape, like the window's stop action, counts any Escape the line lets
    // through.
    stop.setShortcut(Qt::Key_Escape);
    stop.setShortcutContext(Qt::WindowShortcut);
    view.addAction(&stop);
    const QSignalSpy stopped(&stop, &QAction::triggered);
    QTest::keyClick(&view, Qt::Key_I, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editingTheLine(); }, kTimeoutMs));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("dropped"));
    // The first Escape closes the cell editor and drops 'dropped', the line staying open.
    pressOnFocus(Qt::Key_Escape);
    EXPECT_TRUE(line().isOpen());
    pressOnFocus(Qt::Key_Escape);
    EXPECT_FALSE(line().isOpen());
    EXPECT_EQ(stopped.count(), 0);
    view.removeAction(&stop);

    // Leaving the line untouched drops it; leaving it with values typed adds the row.
    QTest::keyClick(&view, Qt::Key_I, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editingTheLine(); }, kTimeoutMs));
    // Focus going back to the rows with nothing typed closes the line without an insert.
    view.setFocus();
    EXPECT_FALSE(line().isOpen());
    QTest::keyClick(&view, Qt::Key_I, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editingTheLine(); }, kTimeoutMs));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("left"));
    // Leaving the editor hands over 'left', and leaving the line with a value in it inserts the
    // row.
    view.setFocus();
    ASSERT_TRUE(settled());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM items WHERE name = 'left'")), QStringLiteral("1"));
    // first, typed and left: the row dropped by Escape and the untouched one were never inserted.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM items")), QStringLiteral("3"));
}

TEST_F(RowInsertTest, EnterOnARowThatLacksAValueTakesTheKeyboardToIt)
{
    ASSERT_TRUE(showWindow());
    select(QStringLiteral("items"));
    ASSERT_TRUE(openNewRow());
    ASSERT_TRUE(QTest::qWaitFor([&] { return editingTheLine(); }, kTimeoutMs));
    // Tab leaves name empty and moves the editor to qty.
    pressOnFocus(Qt::Key_Tab);  // past the name, left empty
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4"));
    pressOnFocus(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return message.text() == Localizer::text("NewRowMissingOne").arg("name"); }, kTimeoutMs))
        << qPrintable(message.text());
    // The refused submit takes the current cell back to the column that lacks a value.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows().newRowLine()->currentIndex().column() == column("name"); }, kTimeoutMs));
    EXPECT_TRUE(line().isOpen());
    EXPECT_EQ(line().index(0, column("qty")).data(Qt::EditRole).toString(), QStringLiteral("4"));
    EXPECT_EQ(added(), QString());
}

TEST_F(RowInsertTest, ARowIsAddedToChinooksAlbumWithItsRequiredValues)
{
    // Needs the shared Chinook sample database; the test is skipped without it.
    SKIP_WITHOUT_SHARED_TEST_DATA();
    const QString path = copyTestData(QStringLiteral("Chinook_Sqlite.sqlite"), homePath());
    // The process-wide connection is closed and opened on the copy before the delegate opens it
    // too.
    DB::closeDB();
    ASSERT_EQ(DB::openDB(path), SQLITE_OK);
    openFile(path);
    select(QStringLiteral("Album"));
    const QString before = scalar(QStringLiteral("SELECT count(*) FROM Album"));
    ASSERT_TRUE(openNewRow());
    // AlbumId stands for the rowid and may be left out; Title and ArtistId have no default to fall
    // back on.
    EXPECT_EQ(line().missingColumns(), QStringList({"Title", "ArtistId"}));
    type("Title", QStringLiteral("Herons at Dusk"));
    // ArtistId 1 is typed as text but stored as an integer, as the typeof check below expects.
    type("ArtistId", QStringLiteral("1"));
    ASSERT_TRUE(rows().submitNewRow());
    ASSERT_TRUE(settled());
    EXPECT_EQ(message.text(), Localizer::text("RowInserted"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT typeof(AlbumId) || ',' || typeof(ArtistId) || ',' || Title FROM Album "
                                    "WHERE AlbumId = (SELECT max(AlbumId) FROM Album)")),
              QStringLiteral("integer,integer,Herons at Dusk"));
    delegate.undoAction();
    ASSERT_TRUE(settled());
    // One Undo takes the album out again, leaving the count as it was.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Album")), before);
}

TEST_F(RowInsertTest, ABlobCellIsSetFromAFileAndSavedToOneByteForByte)
{
    // Bytes with NULs and 0xff in them, then 70000 more of n * 7 cut to a byte: 8 + 4 + 70000 =
    // 70012 bytes in all, so any conversion to text on the way would show.
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    bytes += QByteArray("\x00\xff\x00\xfe", 4);
    for (int n = 0; n < 70000; ++n)
        bytes += char(n * 7);
    const QString source = pathInHome(QStringLiteral("source.bin"));
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    select(QStringLiteral("blobs"));
    // Column 1 of row 0 is the data cell of the row with id 1.
    view.setCurrentIndex(delegate.model()->index(0, 1));
    // The scripted prompter gives this path where a file to read is asked for.
    prompter.valueSourceFiles = {source};
    rows().setFromFileAction();
    ASSERT_TRUE(settled());
    EXPECT_EQ(scalar(QStringLiteral("SELECT typeof(data) || length(data) FROM blobs WHERE id = 1")),
              QStringLiteral("blob%1").arg(bytes.size()));
    // SQLite's hex writes upper-case digits, so QByteArray::toHex is upper-cased to match.
    EXPECT_EQ(scalar(QStringLiteral("SELECT hex(data) FROM blobs WHERE id = 1")), QString::fromLatin1(bytes.toHex().toUpper()));

    // Saved, the cell's whole value: a BLOB's bytes, a text's UTF-8.
    const struct
    {
        int row;
        QByteArray expected;
    } saves[] = {{0, bytes}, {1, QStringLiteral("déjà").toUtf8()}};
    for (const auto& save : saves) {
        SCOPED_TRACE(save.row);
        const QString target = pathInHome(QStringLiteral("saved%1.bin").arg(save.row));
        // Waits until the row's key, its one id column, has been read.
        ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.model()->keyOf(save.row).size() == 1; }, kTimeoutMs));
        view.setCurrentIndex(delegate.model()->index(save.row, 1));
        prompter.valueFiles = {target};
        rows().saveToFileAction();
        // The file is written later, so its existence is waited for.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(target); }, kTimeoutMs));
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), save.expected);
    }

    // One Undo puts the value it replaced back.
    delegate.undoAction();
    ASSERT_TRUE(settled());
    // Saving writes no change, so the one Undo undoes setting the value from the file.
    EXPECT_EQ(scalar(QStringLiteral("SELECT quote(data) FROM blobs WHERE id = 1")), QStringLiteral("X'01'"));
}

TEST_F(RowInsertTest, AFileTooLargeForACellIsRefusedBeforeItIsRead)
{
    // A sparse file: its length costs no disk.
    const QString huge = pathInHome(QStringLiteral("huge.bin"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte over the most a cell may take from a file.
        ASSERT_TRUE(file.resize(RowEditController::kMostFileBytes + 1));
    }
    select(QStringLiteral("blobs"));
    view.setCurrentIndex(delegate.model()->index(0, 1));
    prompter.valueSourceFiles = {huge};
    rows().setFromFileAction();
    // Refused at once: the editor was never given a change.
    EXPECT_FALSE(delegate.editor()->isBusy());
    EXPECT_TRUE(message.text().startsWith(QStringLiteral("The file is"))) << qPrintable(message.text());
    EXPECT_TRUE(message.styleSheet().contains(QStringLiteral("color")));
    ASSERT_TRUE(settled());
    // The cell still holds its first BLOB.
    EXPECT_EQ(scalar(QStringLiteral("SELECT quote(data) FROM blobs WHERE id = 1")), QStringLiteral("X'01'"));
}

// What a new row needs to know of each column, and the insert itself, straight on a connection.
class NewRowWriterTest : public MappingTest
{
protected:
    static sqlite3* connection() { return DB::getDatabase(); }

    // Each column as "name:flags", the flags r(equired), k (rowid alias), g(enerated), n(ot null),
    // then "=default" when there is one.
    static QString described(const QString& table)
    {
        // A table TableInfo cannot describe gives no columns, and so an empty string.
        QStringList columns;
        for (const TableInfo::ColumnDefinition& column : TableInfo::columnDefinitions(connection(), table).value_or(QList<TableInfo::ColumnDefinition>())) {
            QString flags;
            flags += column.required() ? QStringLiteral("r") : QString();
            flags += column.rowidAlias ? QStringLiteral("k") : QString();
            flags += column.generated ? QStringLiteral("g") : QString();
            flags += column.notNull ? QStringLiteral("n") : QString();
            // defaultSql is null when the column has no default, and then no '=' part is written.
            columns.append(column.name + QLatin1Char(':') + flags + (column.defaultSql.isNull() ? QString() : QLatin1Char('=') + column.defaultSql));
        }
        return columns.join(QLatin1Char(' '));
    }
};

TEST_F(NewRowWriterTest, ColumnsSayWhetherAnInsertMayLeaveThemOut)
{
    const struct
    {
        // create is the statement run, expected the description of t it gives: in these cases a
        // rowid alias, a NOT NULL column with a default and a generated column are not required,
        // while a WITHOUT ROWID table's INTEGER key is required and not null.
        const char* create;
        const char* expected;
    } cases[] = {
        {"CREATE TABLE t(id INTEGER PRIMARY KEY NOT NULL, a TEXT NOT NULL, b INT NOT NULL DEFAULT 3, c)",
         "id:kn a:rn b:n=3 c:"},
        // Only INTEGER, alone in the key of a rowid table, stands for the rowid.
        {"CREATE TABLE t(id INT PRIMARY KEY, a)", "id: a:"},
        {"CREATE TABLE t(x INTEGER, y INTEGER, PRIMARY KEY (x, y))", "x: y:"},
        {"CREATE TABLE t(k INTEGER PRIMARY KEY, v) WITHOUT ROWID", "k:rn v:"},
        {"CREATE TABLE t(a NOT NULL DEFAULT (1 + 1), g AS (a * 2) NOT NULL, s AS (a) STORED)", "a:n=1 + 1 g:gn s:g"},
        {"CREATE VIRTUAL TABLE t USING fts5(body)", "body:"},
    };
    // Each case creates t and drops it again, so the next one can create its own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.create);
        run(QString::fromLatin1(c.create));
        EXPECT_EQ(described(QStringLiteral("t")), QString::fromLatin1(c.expected));
        run(QStringLiteral("DROP TABLE t"));
    }
}

TEST_F(NewRowWriterTest, AnInsertBindsTheValuesGivenAndAFileThatCannotBeReadChangesNothing)
{
    // Row 1 holds a BLOB in a, which the file case below must leave as it is.
    run(QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY, a NOT NULL, b DEFAULT 'b');"
                       "INSERT INTO t VALUES (1, x'01', 'one')"));
    RowChange insert;
    insert.kind = RowChange::Kind::InsertRow;
    insert.table = QStringLiteral("t");
    insert.columns = {QStringLiteral("a")};
    // The value is bound, not pasted into the SQL, so it is stored as written and t is still
    // there.
    insert.values = {QStringLiteral("x'); DROP TABLE t; --")};
    const ChangeOutcome inserted = RowWriter::apply(connection(), insert);
    ASSERT_TRUE(inserted.ok()) << qPrintable(inserted.message);
    // newKey is the rowid of the new row, the next after 1.
    EXPECT_EQ(inserted.newKey, QVariantList({qint64(2)}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT a || '|' || b FROM t WHERE id = 2")), QStringLiteral("x'); DROP TABLE t; --|b"));

    insert.values.clear();  // a value short
    EXPECT_EQ(RowWriter::apply(connection(), insert).code, SQLITE_MISUSE);

    // kind is left as it is, so this change sets a value: a of the row with key 1, read from a
    // file.
    RowChange fromFile;
    fromFile.table = QStringLiteral("t");
    fromFile.keys = {{qint64(1)}};
    fromFile.columns = {QStringLiteral("a")};
    fromFile.valueFile = pathInHome(QStringLiteral("not there.bin"));
    const ChangeOutcome unread = RowWriter::apply(connection(), fromFile);
    EXPECT_EQ(unread.code, SQLITE_CANTOPEN);
    EXPECT_FALSE(unread.message.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT quote(a) FROM t WHERE id = 1")), QStringLiteral("X'01'"));
    // Autocommit on means the failed read left no transaction open.
    EXPECT_EQ(sqlite3_get_autocommit(connection()), 1);

    // An empty file is an empty BLOB, not NULL.
    fromFile.valueFile = pathInHome(QStringLiteral("empty.bin"));
    QFile empty(fromFile.valueFile);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    ASSERT_TRUE(RowWriter::apply(connection(), fromFile).ok());
    EXPECT_EQ(scalar(QStringLiteral("SELECT typeof(a) || length(a) FROM t WHERE id = 1")), QStringLiteral("blob0"));
}
