/*
 * Tests row editing at two levels: RowWriter::apply called straight on a SQLite connection, and
 * the result grid driven through the delegate, its ResultTableModel, its editor and the view, as
 * the window uses them. RowWriterTest builds a RowChange with setValue, insertRow or deleteRows
 * and checks the ChangeOutcome it returns: ok, rows touched, code, message, undoable, newKey and
 * an undo change. It then applies that undo change with the same call and compares a quoted dump
 * of the table. The grid tests select a table, change cells with setData or the delegate's
 * actions, and wait with settled() and shows(), because writes and reads of pages finish later.
 * They then check the file with scalar(), the status label and the editor's undo stack.
 * CellSelectionTest works on a copy of shared sample data and checks which cells a selection
 * covers.
 */
#include "ResultFixture.h"
#include "ResultRows.h"
#include "RowChanges.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "browser/NewRowModel.h"
#include "browser/ResultDelegate.h"
#include "browser/RowEditController.h"
#include "browser/ResultTableModel.h"
#include "browser/TableEditor.h"
#include "db/DB.h"
#include "db/RowWriter.h"
#include "db/SqliteStatement.h"
#include "db/TypedValue.h"
#include "util/Localizer.h"
#include "views/LongTableView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

namespace {

// Three tables, one per kind of key. people has an INTEGER PRIMARY KEY, a UNIQUE NOT NULL name, an
// untyped note and a generated column. tags is WITHOUT ROWID and keyed by text. plain has only its
// hidden rowid as key. Row 2's note is NULL and row 3's is a BLOB, so each storage class has a
// case. Both fixtures run this in SetUp.
const char* const kSchema =
    "CREATE TABLE people(id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL, note, twice AS (id * 2));"
    "INSERT INTO people(id, name, note) VALUES (1, 'ann', 'first'), (2, 'bob', NULL), (3, 'cy', x'00ff');"
    "CREATE TABLE tags(tag TEXT PRIMARY KEY, n INT NOT NULL) WITHOUT ROWID;"
    "INSERT INTO tags VALUES ('red', 1), ('blue', 2);"
    // No column names the rowid: the rowid is the key, and must come back as it was.
    "CREATE TABLE plain(x);"
    "INSERT INTO plain(rowid, x) VALUES (10, 'ten'), (20, 'twenty');";

}  // namespace

// Changes to rows as the worker makes them, straight on a connection.
class RowWriterTest : public MappingTest
{
protected:
    // The base setup comes first, then kSchema is run, so each test starts from the same rows.
    void SetUp() override
    {
        MappingTest::SetUp();
        run(QString::fromLatin1(kSchema));
    }

    // RowWriter is handed the connection returned by DB::getDatabase, with no model or editor in
    // between.
    static sqlite3* connection() { return DB::getDatabase(); }

    // Every row of a table, each value quoted (so its type shows), the rowid first.
    static QString dump(const QString& table)
    {
        // rowid must be named because it is hidden from a plain column list. tags is WITHOUT ROWID
        // and has no rowid, so selecting it there would fail.
        const QString columns = table == QLatin1StringView("people") ? QStringLiteral("rowid, id, name, note, twice")
                                : table == QLatin1StringView("tags") ? QStringLiteral("tag, n")
                                                                      : QStringLiteral("rowid, x");
        // Each column is wrapped in quote() so that 1, '1' and a BLOB print differently, and a
        // type change shows in the dump. For example, people's first row prints as
        // 1,1,'ann','first',2, since twice is id * 2.
        QStringList quoted;
        for (const QString& column : columns.split(QStringLiteral(", ")))
            quoted.append(QStringLiteral("quote(%1)").arg(column));
        return scalar(QStringLiteral("SELECT group_concat(%1, ' | ') FROM %2")
                          .arg(quoted.join(QStringLiteral(" || ',' || ")), table));
    }
};

TEST_F(RowWriterTest, AChangeIsUndoneToTheWholeValueItReplaced)
{
    // The first case replaces this value, so its undo has to write back all 20004 characters,
    // non-ASCII letters and line break included.
    const QString longText = QString(20000, u'é') + QStringLiteral("\nend");
    run(QStringLiteral("UPDATE people SET note = '%1' WHERE id = 1").arg(longText));
    struct Case
    {
        QString table;
        QVariantList key;
        QString column;
        QVariant value;
    };
    // Each case pairs a key kind with a stored type: text replaced by text, a BLOB replaced by
    // NULL, an integer in the text-keyed WITHOUT ROWID table, and text replaced by a real in the
    // rowid-only table.
    const Case cases[] = {
        {QStringLiteral("people"), {qint64(1)}, QStringLiteral("note"), QStringLiteral("short")},
        {QStringLiteral("people"), {qint64(3)}, QStringLiteral("note"), QVariant()},  // a BLOB set to NULL
        {QStringLiteral("tags"), {QStringLiteral("blue")}, QStringLiteral("n"), qint64(7)},
        {QStringLiteral("plain"), {qint64(20)}, QStringLiteral("x"), 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.table + QLatin1Char('.') + c.column));
        const QString before = dump(c.table);
        // The change is applied directly and synchronously; its outcome carries the rows touched
        // and an undo change that is applied the same way.
        const ChangeOutcome outcome = RowWriter::apply(connection(), setValue(c.table, c.key, c.column, c.value));
        ASSERT_TRUE(outcome.ok()) << qPrintable(outcome.message);
        EXPECT_EQ(outcome.rows, 1);
        // The dump must differ first, which proves the change was written before its undo is
        // tested.
        EXPECT_NE(dump(c.table), before);
        ASSERT_TRUE(outcome.undoable);
        // Dumps compare quoted values with their rowids, so the undo must restore both the value's
        // type and its row.
        ASSERT_TRUE(RowWriter::apply(connection(), outcome.undo).ok());
        EXPECT_EQ(dump(c.table), before);
    }
    // A number typed goes in as a number, not as its text.
    EXPECT_EQ(scalar(QStringLiteral("SELECT typeof(x) FROM plain WHERE rowid = 20")), QStringLiteral("text"));
    // TypedValue::fromText turns "20" into an integer, as the next test shows, so the row that
    // held the text 'twenty' now stores an integer.
    ASSERT_TRUE(RowWriter::apply(connection(), setValue("plain", {qint64(20)}, "x", TypedValue::fromText("20"))).ok());
    EXPECT_EQ(scalar(QStringLiteral("SELECT typeof(x) FROM plain WHERE rowid = 20")), QStringLiteral("integer"));
}

// The rule checked here is that typed text becomes a number only when SQLite would write that
// number back as the same text. "1.50" would come back as 1.5, "007" as 7, "+5" as 5 and "1e3" as
// 1000.0, so each stays text. "100.0" round-trips and is stored as a real. The 20-digit value does
// not fit a 64-bit integer, so it stays text too.
TEST_F(RowWriterTest, TypedTextKeepsItsFormUnlessItIsExactlyANumber)
{
    // Stored into a column without affinity, so that the value goes in as it is given.
    const struct
    {
        // The text as a user would type it in a cell.
        const char* text;
        QVariant value;
        const char* storedType;
    } cases[] = {
        {"42", qint64(42), "integer"}, {"-7", qint64(-7), "integer"}, {"2.5", 2.5, "real"}, {"100.0", 100.0, "real"},
        {"007", QStringLiteral("007"), "text"}, {"1.50", QStringLiteral("1.50"), "text"}, {"+5", QStringLiteral("+5"), "text"},
        {"-0", QStringLiteral("-0"), "text"}, {"1e3", QStringLiteral("1e3"), "text"}, {"100", qint64(100), "integer"},
        // Not numbers SQLite can store and write back as typed: NaN would be NULL, an infinity "Inf".
        {"nan", QStringLiteral("nan"), "text"}, {"NaN", QStringLiteral("NaN"), "text"}, {"inf", QStringLiteral("inf"), "text"},
        {"-inf", QStringLiteral("-inf"), "text"}, {"Inf", QStringLiteral("Inf"), "text"},
        {"infinity", QStringLiteral("infinity"), "text"}, {"1e999", QStringLiteral("1e999"), "text"},
        {" 42", QStringLiteral(" 42"), "text"}, {"42 ", QStringLiteral("42 "), "text"}, {"0x10", QStringLiteral("0x10"), "text"},
        {"", QStringLiteral(""), "text"}, {"abc", QStringLiteral("abc"), "text"},
        {"99999999999999999999", QStringLiteral("99999999999999999999"), "text"},
    };
    // Every case is written into row 20 of plain. Column x has no declared type, so SQLite applies
    // no affinity and stores exactly the type fromText chose.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString typed = QString::fromUtf8(c.text);
        const QVariant value = TypedValue::fromText(typed);
        EXPECT_EQ(value, c.value);
        // Equality alone is not relied on to tell the type apart; the type ids must also match, so
        // a number and its text cannot pass for one another.
        EXPECT_EQ(value.typeId(), c.value.typeId());
        ASSERT_TRUE(RowWriter::apply(connection(), setValue("plain", {qint64(20)}, "x", value)).ok());
        EXPECT_EQ(scalar(QStringLiteral("SELECT typeof(x) FROM plain WHERE rowid = 20")), QString::fromLatin1(c.storedType));
        // Reading back as text must give the typed characters. This is why "100.0" as a real reads
        // back as 100.0 while "1.50" had to stay text.
        EXPECT_EQ(scalar(QStringLiteral("SELECT x FROM plain WHERE rowid = 20")), typed) << "what is typed is what is stored";
    }
}

// Each failing change must report SQLite's code and message, must not be undoable, and must leave
// both tables and the transaction state as they were.
TEST_F(RowWriterTest, AFailedChangeLeavesTheRowsAsStoredAndSaysWhy)
{
    struct Case
    {
        const char* name;
        RowChange change;
        int code;
        QString message;
    };
    // An insert with no values into tags fails because tag has no default, and a WITHOUT ROWID
    // primary key cannot be NULL.
    const RowChange insertIntoTags = insertRow(QStringLiteral("tags"));
    // An UPDATE that matches no row is no error to SQLite. RowWriter reports that case itself,
    // with SQLITE_NOTFOUND and its own message.
    const Case cases[] = {
        {"unique", setValue("people", {qint64(2)}, "name", QStringLiteral("ann")), SQLITE_CONSTRAINT,
         QStringLiteral("UNIQUE constraint failed: people.name")},
        {"not null", setValue("people", {qint64(2)}, "name", QVariant()), SQLITE_CONSTRAINT,
         QStringLiteral("NOT NULL constraint failed: people.name")},
        {"generated", setValue("people", {qint64(2)}, "twice", qint64(5)), SQLITE_ERROR,
         QStringLiteral("cannot UPDATE generated column \"twice\"")},
        {"row gone", setValue("people", {qint64(99)}, "note", qint64(5)), SQLITE_NOTFOUND,
         QStringLiteral("the row is no longer in the table")},
        {"no default", insertIntoTags, SQLITE_CONSTRAINT, QStringLiteral("NOT NULL constraint failed: tags.tag")},
    };
    // The dumps are taken once, before the loop. Every case must leave the tables at these same
    // dumps, so no case can build on another.
    const QString people = dump(QStringLiteral("people"));
    const QString tags = dump(QStringLiteral("tags"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChangeOutcome outcome = RowWriter::apply(connection(), c.change);
        // Extended result codes keep the primary code in their low byte; a UNIQUE failure, for
        // example, masks down to SQLITE_CONSTRAINT.
        EXPECT_EQ(outcome.code & 0xff, c.code);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_FALSE(outcome.undoable);
        EXPECT_EQ(dump(QStringLiteral("people")), people);
        EXPECT_EQ(dump(QStringLiteral("tags")), tags);
        // An autocommit value of 1 means no transaction is open on the connection.
        EXPECT_EQ(sqlite3_get_autocommit(connection()), 1) << "no transaction is left open";
    }

    // Inside a transaction the console left open, a failure takes back only itself.
    run(QStringLiteral("BEGIN; UPDATE people SET note = 'mine' WHERE id = 1"));
    // The UNIQUE case fails again here. Autocommit 0 shows the console's transaction is still
    // open, and 'mine' is still in place, so the failure rolled back only its own statement. The
    // ROLLBACK that follows restores the rows the later dump is compared with.
    EXPECT_FALSE(RowWriter::apply(connection(), cases[0].change).ok());
    EXPECT_EQ(sqlite3_get_autocommit(connection()), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT note FROM people WHERE id = 1")), QStringLiteral("mine"));
    run(QStringLiteral("ROLLBACK"));

    // A file opened read-only says so.
    sqlite3* readOnly = nullptr;
    // A second connection to the same file, opened read-only and held by a DB::Connection for the
    // rest of the test.
    sqlite3_open_v2(QFile::encodeName(pathInHome(QStringLiteral("mapping.sqlite3"))).constData(), &readOnly,
                    SQLITE_OPEN_READONLY, nullptr);
    const DB::Connection owner(readOnly);
    const ChangeOutcome refused = RowWriter::apply(readOnly, setValue("people", {qint64(1)}, "note", qint64(1)));
    // Compared whole, with no mask: the refusal must report the read-only code itself, and people,
    // read through the main connection, stays unchanged.
    EXPECT_EQ(refused.code, SQLITE_READONLY);
    EXPECT_EQ(dump(QStringLiteral("people")), people);
}

// Two present keys are deleted from each table; plain's list also has 30, which no row holds. The
// undo must bring the rows back with the same rowids and values, which the dump including rowid
// checks.
TEST_F(RowWriterTest, DeletedRowsComeBackAsTheyWereAndAChangedKeyIsFollowed)
{
    for (const QString& table : {QStringLiteral("people"), QStringLiteral("tags"), QStringLiteral("plain")}) {
        SCOPED_TRACE(qPrintable(table));
        const QString before = dump(table);
        const QList<QVariantList> keys =
            table == QLatin1StringView("tags")    ? QList<QVariantList>{{QStringLiteral("red")}, {QStringLiteral("blue")}}
            : table == QLatin1StringView("plain") ? QList<QVariantList>{{qint64(10)}, {qint64(20)}, {qint64(30)}}
                                                   : QList<QVariantList>{{qint64(1)}, {qint64(3)}};
        // For people this deletes ids 1 and 3, so the BLOB row must come back too, with its
        // generated column recomputed.
        const ChangeOutcome deleted = RowWriter::apply(connection(), deleteRows(table, keys));
        ASSERT_TRUE(deleted.ok()) << qPrintable(deleted.message);
        EXPECT_EQ(deleted.rows, 2);  // a key no longer there is passed over
        ASSERT_TRUE(RowWriter::apply(connection(), deleted.undo).ok());
        EXPECT_EQ(dump(table), before);
    }

    // The key itself changed: the change is taken back on the row where it now is.
    const ChangeOutcome moved = RowWriter::apply(connection(), setValue("people", {qint64(1)}, "id", qint64(50)));
    // id is the INTEGER PRIMARY KEY, so setting it to 50 moves the row. newKey reports {50}, and
    // the undo must address row 50: at key 1 it would find no row.
    ASSERT_TRUE(moved.ok());
    EXPECT_EQ(moved.newKey, QVariantList{qint64(50)});
    ASSERT_TRUE(RowWriter::apply(connection(), moved.undo).ok());
    EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM people WHERE id = 1")), QStringLiteral("ann"));

    // A row inserted is taken out again.
    const ChangeOutcome inserted = RowWriter::apply(connection(), insertRow(QStringLiteral("plain")));
    // Inserted with the table's defaults: x is NULL, and the rowid given, 21, is one above the
    // largest rowid, 20. The undo deletes by that key, taking the count from 3 back to 2.
    ASSERT_TRUE(inserted.ok());
    EXPECT_EQ(inserted.newKey, QVariantList{qint64(21)});
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM plain")), QStringLiteral("3"));
    ASSERT_TRUE(RowWriter::apply(connection(), inserted.undo).ok());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM plain")), QStringLiteral("2"));
}

// Editing in the result table, as the window does it.
class TableEditTest : public MappingTest, protected ResultFixture
{
protected:
    // Adds a 3000-row table, with n and v both running from 1 to 3000, for far-down and sorted
    // edits, and a view, named, to test read-only results. The delegate is given the view before
    // the file is opened, so the first table shows in it.
    void SetUp() override
    {
        MappingTest::SetUp();
        run(QString::fromLatin1(kSchema));
        run(QStringLiteral("CREATE TABLE long(n INTEGER PRIMARY KEY, v);"
                           "WITH RECURSIVE c(n) AS (VALUES (1) UNION ALL SELECT n + 1 FROM c WHERE n < 3000) "
                           "INSERT INTO long SELECT n, n FROM c;"
                           "CREATE VIEW named AS SELECT name FROM people"));
        view.resize(600, 400);
        delegate.setTableView(&view);
        openFile(pathInHome(QStringLiteral("mapping.sqlite3")));  // its first table shown
    }

    // A fatal ASSERT in this helper ends only the helper, not the test that called it.
    void select(const QString& name)
    {
        ResultFixture::select(name);
        ASSERT_TRUE(settled());
    }

    // Waits until the cell shows the text (its page may be read afresh first).
    bool shows(qint64 row, int column, const QString& text)
    {
        // Polls for up to 20 seconds, because the model may read the row's page later. It returns
        // false on timeout rather than failing the test itself.
        return QTest::qWaitFor([&] { return cell(row, column) == text; }, 20000);
    }

    // row is the row's number in the whole result, which modelRow maps to a row of the loaded
    // model; a negative result gives an empty string.
    QString cell(qint64 row, int column)
    {
        ResultTableModel& model = *delegate.model();
        const int modelRow = model.modelRow(row);
        return modelRow < 0 ? QString() : model.data(model.index(modelRow, column)).toString();
    }

    // Changes a cell as the grid's editor would, then waits until the write has settled.
    void edit(qint64 row, int column, const QString& text)
    {
        ResultTableModel& model = *delegate.model();
        ASSERT_TRUE(shows(row, column, cell(row, column)));  // its page is here
        const QModelIndex index = model.index(model.modelRow(row), column);
        // The cell's flags are polled because they only allow editing once the row is loaded and
        // its column is known to be writable.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(model.flags(index) & Qt::ItemIsEditable); }, 20000));
        model.setData(index, text);  // what the cell's editor does on Enter
        ASSERT_TRUE(settled());
    }

    // Another program's connection to the file. Pages of the rows shown may be read at any
    // time, under a shared lock: it waits for that as programs do.
    DB::Connection anotherProgram() const
    {
        // sqlite3_busy_timeout makes this connection wait up to 20 seconds on a lock instead of
        // returning SQLITE_BUSY at once.
        sqlite3* connection = nullptr;
        sqlite3_open(QFile::encodeName(pathInHome(QStringLiteral("mapping.sqlite3"))).constData(), &connection);
        sqlite3_busy_timeout(connection, 20000);
        return DB::Connection(connection);
    }

    // Selects whole model rows, each from its first column, after clearing any earlier selection.
    void selectRows(const QList<int>& rows)
    {
        view.clearSelection();
        for (const int row : rows)
            view.selectionModel()->select(delegate.model()->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

// Table row 1 is bob, id 2, and column 2 is note; row 0 is ann. Three changes are pushed: bob's
// note, ann's name and ann's note set to NULL. Each undo then pops one of them.
TEST_F(TableEditTest, EditsAreWrittenShownAndUndoneOneByOne)
{
    select(QStringLiteral("people"));
    edit(1, 2, QStringLiteral("new note"));
    EXPECT_TRUE(shows(1, 2, QStringLiteral("new note")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT note FROM people WHERE id = 2")), QStringLiteral("new note"));
    // A successful write leaves the localized ValueChanged text in the status label.
    EXPECT_EQ(message.text(), Localizer::text("ValueChanged"));

    edit(0, 1, QStringLiteral("anne"));
    // setNullAction acts on the selected cells, so the selection is narrowed to ann's note alone.
    view.selectionModel()->select(delegate.model()->index(0, 2), QItemSelectionModel::ClearAndSelect);
    delegate.setNullAction();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(shows(0, 2, QStringLiteral("NULL")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT typeof(note) FROM people WHERE id = 1")), QStringLiteral("null"));

    // Each Undo takes back one change, the latest first.
    const QStringList expected[] = {
        {"anne", "first"}, {"ann", "first"}};
    // The first undo restores ann's note ("anne", "first"), the second her name ("ann", "first").
    for (const QStringList& row : expected) {
        delegate.undoAction();
        ASSERT_TRUE(settled());
        EXPECT_TRUE(shows(0, 1, row[0]));
        EXPECT_TRUE(shows(0, 2, row[1]));
    }
    // The third undo restores bob's note to the NULL it held in kSchema.
    delegate.undoAction();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(shows(1, 2, QStringLiteral("NULL")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT typeof(note) FROM people WHERE id = 2")), QStringLiteral("null"));
    // With the stack empty, the message is checked straight away, with no wait.
    delegate.undoAction();
    EXPECT_EQ(message.text(), Localizer::text("NothingToUndo"));
}

TEST_F(TableEditTest, AFailedEditSaysWhyAndTheCellStaysAsStored)
{
    LogCapture quiet;
    select(QStringLiteral("people"));
    // Renaming bob to "ann" breaks the UNIQUE constraint. The cell keeps bob, the message carries
    // SQLite's text in an error colour, and nothing is pushed to undo.
    edit(1, 1, QStringLiteral("ann"));
    EXPECT_EQ(message.text(), Localizer::text("ChangeFailed").arg("UNIQUE constraint failed: people.name"));
    EXPECT_TRUE(message.styleSheet().contains(QStringLiteral("color")));
    EXPECT_EQ(cell(1, 1), QStringLiteral("bob"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM people WHERE id = 2")), QStringLiteral("bob"));
    EXPECT_FALSE(delegate.editor()->canUndo());

    // A BLOB cannot be edited in its cell, nor a generated column written.
    const QModelIndex blob = delegate.model()->index(2, 2);
    // Row 2 is cy, whose note is a BLOB, so the model refuses editing there.
    EXPECT_FALSE(delegate.model()->flags(blob) & Qt::ItemIsEditable);
    // Column 3 is the generated column twice. edit() waits for it to be editable, so the model
    // lets it be edited and the refusal comes from SQLite.
    edit(0, 3, QStringLiteral("9"));
    EXPECT_EQ(message.text(), Localizer::text("ChangeFailed").arg("cannot UPDATE generated column \"twice\""));
}

// Each text in notes tests how the cell shows, copies or edits it: a percent sign, bytes stored as
// TEXT that are not UTF-8, a BLOB, and an empty text.
TEST_F(TableEditTest, ACellShowsCopiesAndEditsTheTextAsStored)
{
    // A file in UTF-8, as most are: a text's bytes stay there as they were written.
    const QString path = makeDatabase(pathInHome(QStringLiteral("utf8.sqlite3")),
                                      QStringLiteral("CREATE TABLE notes(id INTEGER PRIMARY KEY, note);"
                                                     "INSERT INTO notes VALUES (1, 'x%41y'), (2, CAST(x'FF41FE' AS TEXT)), "
                                                     "(3, x'00ff'), (4, '')"));
    // The fixture's file is closed and this new file opened in its place, both for the DB layer
    // and for the delegate.
    DB::closeDB();
    ASSERT_EQ(DB::openDB(path), SQLITE_OK);
    delegate.openFile(path);
    ASSERT_TRUE(waitUntilIdle(delegate));
    select(QStringLiteral("notes"));
    ResultTableModel& model = *delegate.model();
    // Copies one cell to an emptied clipboard and waits for text to arrive. The ASSERT sits in an
    // inner void lambda because this lambda returns a QString. The copied text ends in a newline.
    const auto copied = [&](int row) {
        view.selectionModel()->select(model.index(row, 1), QItemSelectionModel::ClearAndSelect);
        QGuiApplication::clipboard()->clear();
        delegate.copyAction(false);
        [&] { ASSERT_TRUE(QTest::qWaitFor([] { return !QGuiApplication::clipboard()->text().isEmpty(); }, 20000)); }();
        return QGuiApplication::clipboard()->text();
    };

    // Percent signs are text like any other: shown, copied and edited as they are.
    EXPECT_TRUE(shows(0, 1, QStringLiteral("x%41y")));
    EXPECT_EQ(model.data(model.index(0, 1), Qt::EditRole).toString(), QStringLiteral("x%41y"));
    EXPECT_EQ(copied(0), QStringLiteral("x%41y\n"));
    // The edit starts from the EditRole text plus 'z', so any rewriting of '%' would show in the
    // stored value.
    edit(0, 1, model.data(model.index(0, 1), Qt::EditRole).toString() + QLatin1Char('z'));
    EXPECT_EQ(scalar(QStringLiteral("SELECT note FROM notes WHERE id = 1")), QStringLiteral("x%41yz"));
    EXPECT_TRUE(shows(0, 1, QStringLiteral("x%41yz")));

    // Bytes that are not UTF-8 are said to be so, dim as a BLOB, never as an empty text; they
    // are not edited in the cell, where no text typed could be what they hold.
    const QString notUtf8 = QStringLiteral("TEXT, 3 bytes, not UTF-8");
    // The cell shows a description rather than the bytes. TypeRole still reports SQLITE_TEXT,
    // while the foreground colour matches the BLOB in row 2.
    EXPECT_TRUE(shows(1, 1, notUtf8));
    const QModelIndex bytes = model.index(1, 1);
    EXPECT_EQ(model.data(bytes, ResultTableModel::TypeRole).toInt(), SQLITE_TEXT);
    EXPECT_EQ(model.data(bytes, Qt::ForegroundRole), model.data(model.index(2, 1), Qt::ForegroundRole));
    EXPECT_FALSE(model.flags(bytes) & Qt::ItemIsEditable);
    // Copying gives the same description, and the stored bytes are untouched, as the hex check
    // shows.
    EXPECT_EQ(copied(1), notUtf8 + QLatin1Char('\n'));
    EXPECT_EQ(scalar(QStringLiteral("SELECT hex(note) FROM notes WHERE id = 2")), QStringLiteral("FF41FE"));

    // An empty text is an empty cell that can be edited.
    EXPECT_TRUE(shows(3, 1, QString()));
    // An empty text, unlike the bytes above, remains editable.
    EXPECT_TRUE(model.flags(model.index(3, 1)) & Qt::ItemIsEditable);
}

// Table row numbers start at 0 while n starts at 1, so row 2600 holds n = 2601. Edits are made by
// key, whatever the sort, filter or scroll position.
TEST_F(TableEditTest, SortedFilteredAndFarRowsAreChangedByTheirKeyInPlace)
{
    select(QStringLiteral("long"));
    // Far down a long table the view stays where it is while the rows are read afresh.
    view.scrollToWholeRow(2500);
    // The top row is noted so the test can check that reading the rows afresh after the edit does
    // not scroll the view.
    const qint64 top = view.topWholeRow();
    edit(2600, 1, QStringLiteral("changed"));
    EXPECT_TRUE(shows(2600, 1, QStringLiteral("changed")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT v FROM long WHERE n = 2601")), QStringLiteral("changed"));
    EXPECT_EQ(view.topWholeRow(), top);
    EXPECT_EQ(delegate.model()->totalRows(), 3000);

    // Sorted by a column, descending: the row on top is the last one.
    delegate.sortByColumn(0);
    // Two sorts on column 0 make it descending, so row 0 is n = 3000; the edit must land on that
    // key, not on position 0 of the unsorted table.
    delegate.sortByColumn(0);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(shows(0, 0, QStringLiteral("3000")));
    edit(0, 1, QStringLiteral("top"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT v FROM long WHERE n = 3000")), QStringLiteral("top"));

    // Filtered: a row that no longer matches leaves the rows shown.
    delegate.filterAction({QString(), QStringLiteral("top")});
    // With "top" as the second entry, only the row just edited matches, so one row is left.
    ASSERT_TRUE(settled());
    ASSERT_EQ(delegate.model()->totalRows(), 1);
    // The edit makes that row stop matching, so after the rows are read afresh none are shown.
    edit(0, 1, QStringLiteral("bottom"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return delegate.model()->totalRows() == 0; }, 20000));
}

TEST_F(TableEditTest, RowsAreInsertedAndDeletedOnceConfirmedAndPutBackByUndo)
{
    select(QStringLiteral("plain"));
    // The new row is submitted untouched, so the table's defaults apply: x is NULL and the rowid
    // is 21.
    ASSERT_TRUE(openNewRow());
    ASSERT_TRUE(delegate.rowEditor()->submitNewRow());  // untouched: the table's defaults
    ASSERT_TRUE(settled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return delegate.model()->totalRows() == 3; }, 20000));
    // The view moves to the new row, which sorts last as row 2.
    EXPECT_EQ(view.currentIndex().row(), 2);  // the new row is shown
    EXPECT_TRUE(shows(2, 0, QStringLiteral("NULL")));

    // Rows 0 and 2 are rowids 10 and 21.
    selectRows({0, 2});
    prompter.confirmations = {false};
    // The prompter answers no: nothing is deleted, and the question it was asked names the count,
    // 2, and the table.
    delegate.deleteRowsAction();
    ASSERT_TRUE(settled());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM plain")), QStringLiteral("3"));
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0], Localizer::text("DeleteRowsQuestion").arg("2", "plain"));

    prompter.confirmations = {true};
    // This time the answer is yes, and only rowid 20 remains.
    delegate.deleteRowsAction();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return delegate.model()->totalRows() == 1; }, 20000));
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(rowid) FROM plain")), QStringLiteral("20"));

    // The undos come back in reverse order: the deletion first, then the insert.
    delegate.undoAction();  // the two rows come back under their rowids
    ASSERT_TRUE(settled());
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(rowid || ':' || quote(x)) FROM plain")),
              QStringLiteral("10:'ten',20:'twenty',21:NULL"));
    delegate.undoAction();  // and the row inserted goes
    ASSERT_TRUE(settled());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM plain")), QStringLiteral("2"));
}

// Each row action must carry its shortcut, show it in the context menu, and be one of the view's
// actions; the key presses then check that they work from the grid.
TEST_F(TableEditTest, RowChangesHaveKeysOnTheGridAloneShownInItsMenu)
{
    const struct
    {
        const char* action;
        QKeySequence keys;
    } keyed[] = {
        {"actionSetNull", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)},
        {"actionInsertRow", QKeySequence(Qt::CTRL | Qt::Key_I)},
        {"actionDeleteRows", QKeySequence(Qt::Key_Delete)},
    };
    for (const auto& entry : keyed) {
        // Actions are found by object name among the view's children.
        const auto* action = view.findChild<QAction*>(QString::fromLatin1(entry.action));
        ASSERT_NE(action, nullptr) << entry.action;
        EXPECT_EQ(action->shortcut(), entry.keys) << entry.action;
        EXPECT_TRUE(action->isShortcutVisibleInContextMenu()) << entry.action;
        EXPECT_TRUE(view.actions().contains(action)) << entry.action << " is in the context menu";
    }

    // The view is shown and made the active window, because shortcuts only fire in an active
    // window.
    view.show();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    select(QStringLiteral("plain"));
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_I, Qt::ControlModifier);
    // The new row's line takes the keyboard; Enter adds the row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.rowEditor()->newRow()->isOpen(); }, 20000));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return delegate.model()->totalRows() == 3; }, 20000));

    view.selectionModel()->select(delegate.model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    // Ctrl+Shift+N sets the selected cell of rowid 10 to NULL.
    QTest::keyClick(&view, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(settled());
    EXPECT_EQ(scalar(QStringLiteral("SELECT typeof(x) FROM plain WHERE rowid = 10")), QStringLiteral("null"));

    // Delete in a filter (a child of the grid) deletes text, and asks nothing.
    QLineEdit* filter = view.horizontalHeader()->findChild<QLineEdit*>();
    // The header's filter line is a child of the grid. Delete there must edit its text and must
    // not reach the delete-rows shortcut.
    ASSERT_NE(filter, nullptr);
    filter->setText(QStringLiteral("ab"));
    filter->setFocus();
    filter->setCursorPosition(0);
    // With the cursor at 0, Delete removes the "a" of "ab".
    QTest::keyClick(filter, Qt::Key_Delete);
    EXPECT_EQ(filter->text(), QStringLiteral("b"));
    EXPECT_TRUE(prompter.asked.isEmpty());
    filter->clear();

    // In the grid it deletes the rows selected, once the question is answered.
    view.setFocus();
    selectRows({0, 2});
    prompter.confirmations = {false, true};
    QTest::keyClick(&view, Qt::Key_Delete);
    ASSERT_TRUE(settled());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM plain")), QStringLiteral("3"));
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0], Localizer::text("DeleteRowsQuestion").arg("2", "plain"));
    // The second answer is yes, and only rowid 20 remains.
    QTest::keyClick(&view, Qt::Key_Delete);
    ASSERT_TRUE(settled());
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(rowid) FROM plain")), QStringLiteral("20"));
}

// A console query and a view have no key to write by, so editing flags are off and both row
// actions are refused with a message, without the editor starting any write.
TEST_F(TableEditTest, QueryResultsAndViewsAreReadOnly)
{
    for (const QString& shown : {QStringLiteral("query"), QStringLiteral("named")}) {
        SCOPED_TRACE(qPrintable(shown));
        // The query is run while people is shown, so its results replace that table's rows.
        if (shown == QLatin1StringView("query")) {
            select(QStringLiteral("people"));
            execute(QStringLiteral("SELECT id, name FROM people"));
        } else {
            select(shown);
        }
        ASSERT_TRUE(shows(0, 0, shown == QLatin1StringView("query") ? QStringLiteral("1") : QStringLiteral("ann")));
        EXPECT_FALSE(delegate.model()->flags(delegate.model()->index(0, 0)) & Qt::ItemIsEditable);
        view.selectionModel()->select(delegate.model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        // Both actions are tried; the message checked afterwards is the one left by the last of
        // them.
        delegate.setNullAction();
        delegate.insertRowAction();
        EXPECT_EQ(message.text(), Localizer::text("ReadOnlyRows"));
        EXPECT_FALSE(delegate.editor()->isBusy());
    }
    // No NULL name and no new row in people shows that neither action wrote anything.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM people WHERE name IS NULL OR id > 3")), QStringLiteral("0"));
}

// An undo must not overwrite a value that another program wrote after the change: the undo is
// refused and the entry stays on the stack.
TEST_F(TableEditTest, UndoLeavesWhatAnotherProgramWroteSince)
{
    select(QStringLiteral("people"));
    edit(1, 2, QStringLiteral("mine"));
    // This is a separate connection, so its UPDATE commits at once, outside the application's own
    // connection.
    const DB::Connection other = anotherProgram();
    ASSERT_EQ(sqlite3_exec(other.get(), "UPDATE people SET note = 'theirs' WHERE id = 2", nullptr, nullptr, nullptr), SQLITE_OK);

    delegate.undoAction();
    ASSERT_TRUE(settled());
    EXPECT_EQ(message.text(), Localizer::text("UndoRowChangedSince"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT note FROM people WHERE id = 2")), QStringLiteral("theirs"));
    EXPECT_TRUE(delegate.editor()->canUndo()) << "the entry stays";
}

// Undo must be emptied when the console rolls back the changes or writes the table they changed,
// and must be kept when the console commits or writes another table.
TEST_F(TableEditTest, TheConsoleEmptiesUndoWhenItRollsBackTheChangesOrWritesTheirTable)
{
    // Runs SQL in the console and waits; the ASSERT ends only this lambda.
    const auto runInConsole = [&](const QString& sql) {
        execute(sql);
        ASSERT_TRUE(settled());
    };
    // A row inserted inside the console's transaction, which it then rolls back: another row
    // takes the same rowid, and Undo has nothing left to take out.
    select(QStringLiteral("plain"));
    // The new row is inserted inside the console's open transaction.
    runInConsole(QStringLiteral("BEGIN"));
    ASSERT_TRUE(openNewRow());
    ASSERT_TRUE(delegate.rowEditor()->submitNewRow());
    ASSERT_TRUE(settled());
    ASSERT_TRUE(delegate.editor()->canUndo());
    // ROLLBACK removes rowid 21, so the undo entry, which would delete row 21, is dropped.
    runInConsole(QStringLiteral("ROLLBACK"));
    EXPECT_TRUE(message.text().endsWith(Localizer::text("UndoEmptied"))) << qPrintable(message.text());
    EXPECT_FALSE(delegate.editor()->canUndo());
    // A new row takes rowid 21. An undo still on the stack would have deleted it, so the row must
    // survive.
    run(QStringLiteral("INSERT INTO plain(rowid, x) VALUES (21, NULL)"));
    delegate.undoAction();
    ASSERT_TRUE(settled());
    EXPECT_EQ(message.text(), Localizer::text("NothingToUndo"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM plain WHERE rowid = 21")), QStringLiteral("1"));

    // Committed, the changes stay undoable; a write to another table leaves them too.
    select(QStringLiteral("people"));
    // The edit is made inside the console's transaction; COMMIT keeps it, and the undo stays.
    runInConsole(QStringLiteral("BEGIN"));
    edit(0, 2, QStringLiteral("in a transaction"));
    runInConsole(QStringLiteral("COMMIT"));
    EXPECT_TRUE(delegate.editor()->canUndo());
    // Writing tags alone does not touch people, so the undo stays.
    runInConsole(QStringLiteral("UPDATE tags SET n = 5 WHERE tag = 'red'"));
    EXPECT_TRUE(delegate.editor()->canUndo());
    EXPECT_FALSE(message.text().contains(Localizer::text("UndoEmptied")));
    // A statement that writes to the table changed (here through a trigger) empties it.
    runInConsole(QStringLiteral("CREATE TRIGGER touch AFTER UPDATE ON tags BEGIN UPDATE People SET note = 'x' WHERE id = 3; END"));
    // Creating the trigger writes no rows, so the undo is still kept.
    EXPECT_TRUE(delegate.editor()->canUndo());
    // The trigger writes "People"; SQLite table names ignore case, so this still counts as writing
    // the people table, and undo is emptied.
    runInConsole(QStringLiteral("UPDATE tags SET n = 6 WHERE tag = 'red'"));
    EXPECT_FALSE(delegate.editor()->canUndo());
    EXPECT_TRUE(message.text().endsWith(Localizer::text("UndoEmptied")));
}

// Another connection holds a write lock, taken by BEGIN IMMEDIATE or BEGIN EXCLUSIVE. The edit
// must wait while busy and then succeed once the lock is released.
TEST_F(TableEditTest, AnEditWaitsForAnotherProgramsWriteLockAsTheConsoleDoes)
{
    select(QStringLiteral("people"));
    for (const char* begin : {"BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"}) {
        SCOPED_TRACE(begin);
        const DB::Connection owner = anotherProgram();
        sqlite3* holder = owner.get();
        // The other connection holds its lock until the timer commits.
        ASSERT_EQ(sqlite3_exec(holder, begin, nullptr, nullptr, nullptr), SQLITE_OK);
        const QString value = QString::fromLatin1(begin);
        // The value written is the BEGIN text, so each pass stores something different and the
        // check cannot pass on the earlier value.
        delegate.editor()->setValue(QStringLiteral("people"), {qint64(1)}, QStringLiteral("note"), value);
        // The lock goes well within the busy wait; the edit is still waiting for it then.
        bool released = false;
        bool waitedForTheLock = false;
        // After 300 ms the edit must still be busy, waiting for the lock. The commit then releases
        // it within the busy wait.
        QTimer::singleShot(300, [&] {
            waitedForTheLock = delegate.editor()->isBusy();
            sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
            released = true;
        });
        // The wait ends only once the lock is released and the editor has finished.
        ASSERT_TRUE(QTest::qWaitFor([&] { return released && !delegate.editor()->isBusy(); }, 20000));
        ASSERT_TRUE(settled());
        EXPECT_TRUE(waitedForTheLock);
        EXPECT_EQ(message.text(), Localizer::text("ValueChanged")) << qPrintable(message.text());
        EXPECT_EQ(scalar(QStringLiteral("SELECT note FROM people WHERE id = 1")), value);
    }
}

// An edit whose conflict clause deletes another row must report that this side effect is not
// undone, and must reload the rows and their count.
TEST_F(TableEditTest, AnEditThatReplacesAnotherRowShowsTheRowsAndTheirCountAfreshAndSaysSo)
{
    // UNIQUE ON CONFLICT REPLACE makes a duplicate code delete the row that held it rather than
    // fail.
    run(QStringLiteral("CREATE TABLE codes(id INTEGER PRIMARY KEY, code UNIQUE ON CONFLICT REPLACE);"
                       "INSERT INTO codes VALUES (1, 'a'), (2, 'b'), (3, 'c');"));
    select(QStringLiteral("codes"));
    ASSERT_EQ(delegate.model()->totalRows(), 3);
    // Row 2 is id 3. Giving it code 'a' deletes id 1, so two rows remain: ids 2 and 3.
    edit(2, 1, QStringLiteral("a"));  // row 1 goes: its code is taken
    EXPECT_EQ(message.text(), Localizer::text("ValueChanged") + Localizer::text("MessageSeparator") +
                                  Localizer::text("SideEffectsNotUndone"));
    // The count falls from 3 to 2 once the rows are read afresh.
    EXPECT_TRUE(QTest::qWaitFor([&] { return delegate.model()->totalRows() == 2; }, 20000));
    EXPECT_TRUE(shows(0, 0, QStringLiteral("2")));
    EXPECT_TRUE(shows(1, 0, QStringLiteral("3")));
    EXPECT_TRUE(shows(1, 1, QStringLiteral("a")));
}

// The result table as the main window has it: rows selected whole until the controller
// takes the view over.
class CellSelectionTest : public TestHome, protected ResultFixture
{
protected:
    // The view starts with whole-row selection and a hidden row header. The later tests show that
    // single cells can be clicked and that the header appears once the file is open.
    void SetUp() override
    {
        TestHome::SetUp();
        // The test is skipped when the shared sample file is not there; otherwise a copy is worked
        // on.
        SKIP_WITHOUT_SHARED_TEST_DATA();
        path = copyTestData(QStringLiteral("Chinook_Sqlite.sqlite"), homePath());
        ASSERT_EQ(DB::openDB(path), SQLITE_OK);  // lists the tables for the pop-up
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.verticalHeader()->hide();
        view.resize(900, 500);
        delegate.setTableView(&view);
        view.show();
        openFile(path);
    }

    void TearDown() override
    {
        DB::closeDB();
        TestHome::TearDown();
    }

    void select(const QString& name)
    {
        ResultFixture::select(name);
        ASSERT_TRUE(settled());
    }

    // Opens a fresh read-only connection for each query, so it reads what the file holds. It
    // returns "<no row>" when the statement cannot be prepared or yields no row, and "<null>" for
    // NULL.
    QString valueInFile(const QString& sql) const
    {
        sqlite3* reader = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &reader, SQLITE_OPEN_READONLY, nullptr);
        const DB::Connection owner(reader);
        const SqliteStatement statement = prepareStatement(reader, sql);
        if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW)
            return QStringLiteral("<no row>");
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
        return text ? QString::fromUtf8(text) : QStringLiteral("<null>");
    }

    // Clicks the centre of the cell's rectangle in the view's viewport.
    void click(int row, int column)
    {
        const QModelIndex index = delegate.model()->index(row, column);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(index).center());
    }

    QString path;
};

// setNullAction acts only on the selected cells, and all of them form one undo entry.
TEST_F(CellSelectionTest, SetToNullActsOnTheSelectedCellsAndOneUndoTakesItBack)
{
    select(QStringLiteral("Album"));
    const QString album = QStringLiteral("SELECT quote(Title) || quote(ArtistId) FROM Album WHERE AlbumId = 1");
    const QString before = valueInFile(album);
    // Row 0, column 1 is the Title column of the first album; one cell is selected despite the
    // view's whole-row behaviour.
    click(0, 1);
    ASSERT_EQ(view.selectionModel()->selectedIndexes().size(), 1);
    delegate.setNullAction();
    ASSERT_TRUE(settled());
    // Title cannot be NULL; no other column is touched.
    EXPECT_EQ(message.text(), Localizer::text("ChangeFailed").arg(QStringLiteral("NOT NULL constraint failed: Album.Title")));
    EXPECT_EQ(valueInFile(album), before);

    select(QStringLiteral("Track"));
    const QString tracks = QStringLiteral("SELECT group_concat(quote(Name) || quote(Composer) || quote(Bytes)) FROM Track WHERE TrackId <= 3");
    const QString tracksBefore = valueInFile(tracks);
    // Composer of two rows, and Bytes of one (ctrl-click adds a cell).
    click(0, 5);
    // Ctrl-clicks add cells to the selection: Composer in row 2 and Bytes in row 2, beside
    // Composer in row 0.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, view.visualRect(delegate.model()->index(2, 5)).center());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, view.visualRect(delegate.model()->index(2, 7)).center());
    ASSERT_EQ(view.selectionModel()->selectedIndexes().size(), 3);
    // The three cells are set in one action, and the message gives their count, 3.
    delegate.setNullAction();
    ASSERT_TRUE(settled());
    EXPECT_EQ(message.text(), Localizer::text("ValuesSetNull").arg(3));
    // Reads the three columns of one track; the comparisons check that only the selected cells
    // were set, and Name never.
    const auto cellsOf = [&](int track) {
        return valueInFile(QStringLiteral("SELECT quote(Name) || ',' || quote(Composer) || ',' || quote(Bytes) FROM Track WHERE TrackId = %1").arg(track));
    };
    const auto quoted = [&](const char* column, int track) {
        return valueInFile(QStringLiteral("SELECT quote(%1) FROM Track WHERE TrackId = %2").arg(QString::fromLatin1(column)).arg(track));
    };
    // Track 1 loses only its Composer, while track 3 loses both Composer and Bytes.
    EXPECT_EQ(cellsOf(1), quoted("Name", 1) + QStringLiteral(",NULL,") + quoted("Bytes", 1));
    EXPECT_EQ(cellsOf(3), quoted("Name", 3) + QStringLiteral(",NULL,NULL"));
    EXPECT_EQ(valueInFile(QStringLiteral("SELECT count(*) FROM Track WHERE TrackId <= 3 AND Name IS NULL")), QStringLiteral("0"));
    // One undo restores all three cells, and then nothing is left to undo.
    delegate.undoAction();
    ASSERT_TRUE(settled());
    EXPECT_EQ(valueInFile(tracks), tracksBefore);
    EXPECT_FALSE(delegate.editor()->canUndo()) << "one action, one undo";
}

// Plain clicks select single cells, while Shift+Space and clicks on the row header select the
// whole row.
TEST_F(CellSelectionTest, TheRowHeaderAndShiftSpaceSelectWholeRows)
{
    select(QStringLiteral("Album"));
    click(1, 1);
    // The click selects a single cell despite the SelectRows behaviour set in SetUp.
    ASSERT_EQ(view.selectionModel()->selectedIndexes().size(), 1);
    QTest::keyClick(&view, Qt::Key_Space, Qt::ShiftModifier);
    // After Shift+Space every column of row 1 is selected.
    EXPECT_TRUE(view.selectionModel()->isRowSelected(1, {}));
    EXPECT_EQ(view.selectionModel()->selectedIndexes().size(), delegate.model()->columnCount());

    ASSERT_TRUE(view.verticalHeader()->isVisible());
    // The y coordinate is the middle of row 3's header section, in viewport coordinates; the click
    // there selects that row alone.
    const int y = view.verticalHeader()->sectionViewportPosition(3) + view.verticalHeader()->sectionSize(3) / 2;
    QTest::mouseClick(view.verticalHeader()->viewport(), Qt::LeftButton, {}, QPoint(view.verticalHeader()->width() / 2, y));
    EXPECT_TRUE(view.selectionModel()->isRowSelected(3, {}));
    EXPECT_EQ(view.selectionModel()->selectedRows().size(), 1);
}
