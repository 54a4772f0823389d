/*
 * Tests ResultDelegate, which ties the fixture's table pop-up, SQL console, message line and table
 * view to a ResultTableModel. Each ResultDelegateTest starts from a database with tables t, u and
 * strict and the view big, then picks tables, runs console text or clears through the delegate. It
 * then checks what the console, headers, cells, pop-up and message line show. Run outcomes are
 * compared against regular-expression patterns or Localizer templates, so timings and wording can
 * vary. A separate fixture without widgets checks that every action on a bare delegate leaves an
 * empty, consistent model.
 */
#include "browser/ResultDelegate.h"

#include "ResultFixture.h"
#include "ResultRows.h"
#include "TestHome.h"
#include "browser/ResultTableModel.h"
#include "db/DB.h"
#include "util/Localizer.h"
#include "views/CellToolTipDelegate.h"
#include "views/PaletteTones.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTextCursor>
#include <QPlainTextEdit>
#include <QTableView>

namespace {

using Rows = QList<QStringList>;

// The statement the console is expected to hold right after t is picked from the pop-up.
const QString kSelectT = QStringLiteral("SELECT * FROM t");
// Column names of t in the order CREATE TABLE gives them, which is the order the header is
// expected to show.
const QStringList kColumnsOfT = {QStringLiteral("a"), QStringLiteral("b")};
// The rows of t as the cells show them: every text as stored, percent signs and all.
const Rows kRowsOfT = {
    {QStringLiteral("1"), QStringLiteral("50% off")},
    {QStringLiteral("2"), QStringLiteral("a%20b")},
    {QStringLiteral("3"), QStringLiteral("NULL")},
    {QStringLiteral("4"), QStringLiteral("Gr%C3%BC%C3%9Fe")},
};

}  // namespace

// Joins the database setup of MappingTest with the widgets and helpers of ResultFixture, so each
// test has one delegate wired to popUp, console, message and view.
class ResultDelegateTest : public MappingTest, protected ResultFixture
{
protected:
    void SetUp() override
    {
        // The base setup has to run before run() below writes the schema, so it comes first.
        MappingTest::SetUp();
        // Row 3 of t holds a real NULL that is shown as the text NULL. u shares only the keys 2
        // and 4 with t, so a join yields two rows. strict exists to provoke a NOT NULL failure.
        // big holds the three rows of t with a above 1.
        run(QStringLiteral("CREATE TABLE t(a, b);"
                           "INSERT INTO t VALUES (1, '50% off'), (2, 'a%20b'), (3, NULL), (4, 'Gr%C3%BC%C3%9Fe');"
                           "CREATE TABLE u(a, c); INSERT INTO u VALUES (2, 'two'), (4, 'four');"
                           "CREATE TABLE strict(x NOT NULL);"
                           "CREATE VIEW big AS SELECT a FROM t WHERE a > 1"));
        // The view is attached before the file is opened, so the first table's rows land in this
        // view and model() and delegate.model() are the same object.
        delegate.setTableView(&view);
        openFile(pathInHome(QStringLiteral("mapping.sqlite3")));  // its first table shown
    }

    // Reads the horizontal header of whatever model the view holds at the moment, one title per
    // column; with no columns the list is empty.
    QStringList headers() const
    {
        QStringList titles;
        for (int column = 0; column < model()->columnCount(); ++column)
            titles.append(model()->headerData(column, Qt::Horizontal).toString());
        return titles;
    }

    // Reads from the delegate's model rather than the view's; the first test checks that both are
    // one model.
    Rows cells() { return allCells(*delegate.model()); }

    const QAbstractItemModel* model() const { return view.model(); }

    QStringList popUpItems() const { return itemsOf(popUp); }
};

TEST_F(ResultDelegateTest, PickingATableShowsAllItsColumnsAndRows)
{
    select(QStringLiteral("t"));

    EXPECT_EQ(model(), delegate.model());
    EXPECT_EQ(console.toPlainText(), kSelectT);
    EXPECT_EQ(headers(), kColumnsOfT);
    EXPECT_EQ(cells(), kRowsOfT);
}

// A reserved word and a name with a space both need double quotes. Re-running the console text
// afterwards proves the generated statement is valid SQL and returns the same rows.
TEST_F(ResultDelegateTest, TableNamesAreQuotedInTheConsoleWhenTheyNeedIt)
{
    run(QStringLiteral("CREATE TABLE \"order\"(id, \"due date\"); INSERT INTO \"order\" VALUES (7, 'today');"
                       "CREATE TABLE \"my t\"(x); INSERT INTO \"my t\" VALUES ('y')"));
    struct Case
    {
        QString table;
        QString console;
        QStringList columns;
        Rows rows;
    };
    const Case cases[] = {
        {QStringLiteral("order"), QStringLiteral("SELECT * FROM \"order\""),
         {QStringLiteral("id"), QStringLiteral("due date")}, {{QStringLiteral("7"), QStringLiteral("today")}}},
        {QStringLiteral("my t"), QStringLiteral("SELECT * FROM \"my t\""), {QStringLiteral("x")}, {{QStringLiteral("y")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.table));
        select(c.table);
        EXPECT_EQ(console.toPlainText(), c.console);
        EXPECT_EQ(headers(), c.columns);
        EXPECT_EQ(cells(), c.rows);

        execute(console.toPlainText());
        EXPECT_EQ(cells(), c.rows) << "the console's statement runs as it stands";
    }
}

TEST_F(ResultDelegateTest, CellsOfATableAreEditableAndWriteInTheViewsFont)
{
    // A non-default family and size make it visible whether the cells take their font from the
    // view or from somewhere else.
    view.setFont(QFont(QStringLiteral("DejaVu Serif"), 17));
    select(QStringLiteral("t"));
    const QModelIndex last = model()->index(3, 1);
    // The bottom-right cell of t's four rows and two columns; table cells are expected to be
    // editable.
    EXPECT_EQ(model()->flags(last), Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);

    // As a delegate takes a cell's font: what the cell sets, the rest from the view.
    const auto shownFont = [&](const QModelIndex& cell) {
        const QVariant font = cell.data(Qt::FontRole);
        // Resolving fills every attribute the cell's font leaves unset from the view's font, so
        // only what the model sets, here italics, can differ.
        return font.isValid() ? font.value<QFont>().resolve(view.font()) : view.font();
    };
    const struct {
        const char* name;
        QModelIndex cell;
        bool italic;
    } cases[] = {
        {"number", model()->index(0, 0), false},
        {"text", last, false},
        {"NULL", model()->index(2, 1), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QFont font = shownFont(c.cell);
        EXPECT_EQ(font.family(), view.font().family());
        EXPECT_EQ(font.pointSize(), 17);
        EXPECT_EQ(font.italic(), c.italic);
    }
}

TEST_F(ResultDelegateTest, SqliteDecidesWhatIsAQueryAndItsRowsShowUnderItsOwnColumns)
{
    struct Case
    {
        QString text;
        QStringList columns;
        Rows rows;
        QString message;  // a pattern
    };
    const Case cases[] = {
        {QStringLiteral("Select * from t where a = 2"), kColumnsOfT, {kRowsOfT[1]}, QStringLiteral("^1 row in \\d+ ms$")},
        {QStringLiteral("  -- the second row\n/* b only */ select b from t where a = 1"), {QStringLiteral("b")},
         {{QStringLiteral("50% off")}}, QStringLiteral("^1 row in")},
        {QStringLiteral("WITH two(n) AS (SELECT 2) SELECT a, n FROM t, two WHERE a = n"), {QStringLiteral("a"), QStringLiteral("n")},
         {{QStringLiteral("2"), QStringLiteral("2")}}, QStringLiteral("^1 row in")},
        {QStringLiteral("PRAGMA table_info(t)"),
         {QStringLiteral("cid"), QStringLiteral("name"), QStringLiteral("type"), QStringLiteral("notnull"),
          QStringLiteral("dflt_value"), QStringLiteral("pk")},
         {{"0", "a", "", "0", "NULL", "0"}, {"1", "b", "", "0", "NULL", "0"}}, QStringLiteral("^2 rows in")},
        {QStringLiteral("VALUES (1, 'x'), (2, NULL)"), {QStringLiteral("column1"), QStringLiteral("column2")},
         {{"1", "x"}, {"2", "NULL"}}, QStringLiteral("^2 rows in")},
        {QStringLiteral("SELECT t.a, u.a, c FROM t JOIN u ON u.a = t.a"), {"a", "a", "c"},
         {{"2", "2", "two"}, {"4", "4", "four"}}, QStringLiteral("^2 rows in")},
        {QStringLiteral("SELECT count(*) FROM t; SELECT a FROM u"), {QStringLiteral("a")}, {{"2"}, {"4"}},
         QStringLiteral("^2 rows in")},
        {QStringLiteral("SELECT a FROM u; SELECT * FROM nowhere"), {QStringLiteral("a")}, {{"2"}, {"4"}},
         QStringLiteral("^Statement 2: no such table: nowhere$")},
        {QStringLiteral("SELECT a, abs(iif(a = 3, -9223372036854775807 - 1, a)) AS v FROM t"), {QStringLiteral("a"), QStringLiteral("v")},
         {{"1", "1"}, {"2", "2"}}, QStringLiteral("^Reading stopped after 2 rows: integer overflow$")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.text));
        select(QStringLiteral("t"));
        execute(c.text);
        EXPECT_EQ(console.toPlainText(), c.text) << "the console keeps what was typed";
        EXPECT_EQ(headers(), c.columns);
        EXPECT_EQ(cells(), c.rows);
        EXPECT_TRUE(QRegularExpression(c.message).match(message.text()).hasMatch()) << qPrintable(message.text());
    }
    // None of the cases writes to t, so it still has its four rows.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM t")), QStringLiteral("4"));
}

// A failure must leave the rows of earlier statements in place, stop the list and put an error,
// shown by a colour in the style sheet, on the message line.
TEST_F(ResultDelegateTest, StatementsRunInOrderAndAFailureStopsTheListAndSaysWhich)
{
    struct Case
    {
        QString text;
        QString message;  // a pattern
        bool isError;
        QString countOfT;  // after the run
    };
    const Case cases[] = {
        {QStringLiteral("INSERT INTO t VALUES (5, 'new')"), QStringLiteral("^1 row changed in \\d+ ms$"), false, "5"},
        {QStringLiteral("DELETE FROM t WHERE a > 2; INSERT INTO t VALUES (9, 'x')"), QStringLiteral("^Statement 1: 2 rows changed — Statement 2: 1 row changed — Done in"), false, "3"},
        {QStringLiteral("UPDTE t SET a = 1"), QStringLiteral("^near \"UPDTE\": syntax error$"), true, "4"},
        {QStringLiteral("INSERT INTO strict VALUES (NULL)"), QStringLiteral("^NOT NULL constraint failed: strict.x$"), true, "4"},
        {QStringLiteral("SELECT * FROM nowhere; INSERT INTO t VALUES (5, 'x')"), QStringLiteral("^Statement 1: no such table: nowhere$"), true, "4"},
        {QStringLiteral("INSERT INTO t VALUES (5, 'x'); INSERT INTO strict VALUES (NULL); INSERT INTO t VALUES (6, 'y')"),
         QStringLiteral("^Statement 2: NOT NULL constraint failed: strict.x$"), true, "5"},
    };
    LogCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.text));
        // Every case starts from the same four rows, so the expected counts do not depend on
        // earlier cases.
        run(QStringLiteral("DELETE FROM t; INSERT INTO t VALUES (1, '50% off'), (2, 'a%20b'), (3, NULL), (4, 'Gr%C3%BC%C3%9Fe')"));
        select(QStringLiteral("t"));
        // A one-row result shown before the run lets the row-count check below tell a failure,
        // which keeps that 1, from a success, which shows t afresh.
        execute(QStringLiteral("select * from t where a = 2"));
        execute(c.text);
        EXPECT_TRUE(QRegularExpression(c.message).match(message.text()).hasMatch()) << qPrintable(message.text());
        EXPECT_EQ(message.styleSheet().contains(QStringLiteral("color")), c.isError);
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM t")), c.countOfT);
        // Statements alone show the table afresh and keep the text typed; a failure leaves
        // the window as it was.
        EXPECT_EQ(console.toPlainText(), c.text);
        // On success the table is reloaded, so its row count equals t's count; on failure the
        // one-row query result is still shown.
        EXPECT_EQ(model()->rowCount(), c.isError ? 1 : c.countOfT.toInt());
    }
}

// The selection runs from "SELECT c" to the end, so the first statement never runs and only column
// c of u's row with a = 4 is shown.
TEST_F(ResultDelegateTest, WithTextSelectedOnlyTheSelectionRuns)
{
    select(QStringLiteral("t"));
    console.setPlainText(QStringLiteral("SELECT a FROM u;\nSELECT c FROM u WHERE a = 4"));
    QTextCursor cursor = console.textCursor();
    cursor.setPosition(console.toPlainText().indexOf(QStringLiteral("SELECT c")));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    console.setTextCursor(cursor);
    delegate.execAction();
    ASSERT_TRUE(waitUntilIdle(delegate));
    EXPECT_EQ(headers(), QStringList{QStringLiteral("c")});
    EXPECT_EQ(cells(), Rows{{QStringLiteral("four")}});
}

TEST_F(ResultDelegateTest, ThePopUpFollowsTablesCreatedDroppedAndRenamedAndListsViewsAfterThem)
{
    // An empty string stands for the separator row that the pop-up puts between tables and views.
    const QString separator;  // a separator's text
    select(QStringLiteral("t"));
    ASSERT_TRUE(delegate.showTableNames(DB::getTables(), DB::getViews()) == false);
    // Tables come in creation order, then the separator, then views.
    EXPECT_EQ(popUpItems(), (QStringList{"t", "u", "strict", separator, "big"}));

    execute(QStringLiteral("CREATE TABLE notes(n)"));
    // A new table is listed after the others but before the separator, and the current choice
    // stays on t.
    EXPECT_EQ(popUpItems(), (QStringList{"t", "u", "strict", "notes", separator, "big"}));
    EXPECT_EQ(popUp.currentText(), QStringLiteral("t")) << "the selected table stays selected";

    execute(QStringLiteral("ALTER TABLE t RENAME TO t2"));
    // A renamed table keeps its place in the list, and the current choice follows it to the new
    // name.
    EXPECT_EQ(popUpItems(), (QStringList{"t2", "u", "strict", "notes", separator, "big"}));
    EXPECT_EQ(popUp.currentText(), QStringLiteral("t2"));
    EXPECT_EQ(console.toPlainText(), QStringLiteral("ALTER TABLE t RENAME TO t2")) << "what the user typed stays";

    popUp.setCurrentText(QStringLiteral("big"));
    // Changing the pop-up's text alone shows nothing; the table action has to be triggered and its
    // work awaited.
    delegate.changeTableAction();
    ASSERT_TRUE(waitUntilIdle(delegate));
    EXPECT_EQ(headers(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(cells(), (Rows{{"2"}, {"3"}, {"4"}})) << "a view can be browsed";
}

// The first INSERT of the failing text may well have been applied, but the screen must still show
// the one row shown before and the failing text in the console.
TEST_F(ResultDelegateTest, AFailingStatementChangesNothingOnScreen)
{
    select(QStringLiteral("t"));
    execute(QStringLiteral("select * from t where a = 1"));
    const QString failing = QStringLiteral("INSERT INTO t VALUES (5, 'x'); INSERT INTO nowhere VALUES (1)");

    LogCapture quiet;
    execute(failing);

    EXPECT_EQ(console.toPlainText(), failing);
    EXPECT_EQ(headers(), kColumnsOfT);
    EXPECT_EQ(cells(), Rows({kRowsOfT[0]}));
}

TEST_F(ResultDelegateTest, DroppingTheShownTableTakesItOutOfThePopUpAndShowsTheNext)
{
    select(QStringLiteral("t"));
    execute(QStringLiteral("DROP TABLE t"));

    EXPECT_FALSE(popUpItems().contains(QStringLiteral("t")));
    // u follows t in the pop-up, so it becomes the table shown next.
    EXPECT_EQ(popUp.currentText(), QStringLiteral("u"));
    EXPECT_EQ(console.toPlainText(), QStringLiteral("DROP TABLE t")) << "what the user typed stays";
    EXPECT_EQ(headers(), (QStringList{"a", "c"}));
}

TEST_F(ResultDelegateTest, WhatTheLineSaidOfTheTableShownGoesWhenAnotherIsPickedButARunsOutcomeStays)
{
    select(QStringLiteral("t"));
    execute(QStringLiteral("UPDATE t SET b = b WHERE a = 1"));
    ASSERT_TRUE(message.text().startsWith(QStringLiteral("1 row changed"))) << qPrintable(message.text());
    select(QStringLiteral("u"));
    // The message about the update concerned t, so picking u empties the line.
    EXPECT_EQ(message.text(), QString()) << "it spoke of t";

    // A run that takes the shown table away shows the next one, and its outcome stays.
    select(QStringLiteral("t"));
    execute(QStringLiteral("DROP TABLE t"));
    ASSERT_EQ(popUp.currentText(), QStringLiteral("u"));
    // Only the part of the RunDone template before its first placeholder is compared, since the
    // rest depends on the run.
    EXPECT_TRUE(message.text().startsWith(Localizer::text("RunDone").section(QLatin1Char('%'), 0, 0)))
        << qPrintable(message.text());

    // Two things said of one run stand apart.
    execute(QStringLiteral("BEGIN; UPDATE u SET c = c"));
    // The message line must end with the separator followed by the open-transaction notice, after
    // the run's own outcome.
    EXPECT_TRUE(message.text().endsWith(Localizer::text("MessageSeparator") + Localizer::text("TransactionOpen")))
        << qPrintable(message.text());
    // Closes the transaction opened above so that it does not reach past this test.
    execute(QStringLiteral("ROLLBACK"));
}

TEST_F(ResultDelegateTest, ARunOfSeveralStatementsSaysWhatEachChanged)
{
    select(QStringLiteral("t"));
    execute(QStringLiteral("INSERT INTO t VALUES (9, 'z'); CREATE TABLE w(q); UPDATE t SET b = b"));
    const QString separator = Localizer::text("MessageSeparator");
    // CREATE TABLE changes no rows, so no part is expected for statement 2. The UPDATE touches t's
    // four rows plus the one just inserted, which makes five.
    EXPECT_TRUE(message.text().startsWith(Localizer::text("StatementChanged").arg(1).arg(Localizer::text("RowChanged")) + separator +
                                          Localizer::text("StatementChanged").arg(3).arg(Localizer::text("RowsChanged").arg(5))))
        << qPrintable(message.text());
}

TEST_F(ResultDelegateTest, ClearingEmptiesTheConsoleAndClearAllAlsoThePopUpAndTheColumns)
{
    select(QStringLiteral("t"));
    const QStringList listed = popUpItems();
    // clearAction empties the console only; the pop-up and the shown rows are left as they were.
    delegate.clearAction();
    EXPECT_EQ(console.toPlainText(), QString());
    EXPECT_EQ(popUpItems(), listed);
    EXPECT_EQ(cells(), kRowsOfT);

    console.setPlainText(kSelectT);
    // clearAll also empties the pop-up and drops the columns, yet the model still reports t's four
    // rows.
    delegate.clearAll();
    EXPECT_EQ(console.toPlainText(), QString());
    EXPECT_EQ(popUp.count(), 0);
    EXPECT_EQ(model()->columnCount(), 0);
    EXPECT_EQ(model()->rowCount(), kRowsOfT.size()) << "the rows are kept";
}

TEST_F(ResultDelegateTest, WithoutASelectedTableNothingIsShownUntilARunListsTheTables)
{
    select(QStringLiteral("t"));
    // An empty pop-up means no table is selected, so the table action below must leave both the
    // console and the model alone.
    popUp.clear();
    console.setPlainText(QStringLiteral("keep me"));

    delegate.changeTableAction();
    EXPECT_EQ(console.toPlainText(), QStringLiteral("keep me"));
    EXPECT_EQ(model()->columnCount(), 0);
    EXPECT_EQ(model()->rowCount(), 0);
    view.resize(400, 300);
    view.grab();  // paints whatever the model holds

    execute(QStringLiteral("CREATE TABLE first(x); INSERT INTO first VALUES (1)"));
    // The refilled pop-up starts with t because tables are listed in creation order; first was
    // created last.
    EXPECT_EQ(popUpItems().first(), QStringLiteral("t"));
    EXPECT_EQ(popUp.currentText(), QStringLiteral("t")) << "with nothing selected before, the first table";
    EXPECT_EQ(console.toPlainText(), QStringLiteral("CREATE TABLE first(x); INSERT INTO first VALUES (1)"))
        << "what the user typed stays";
    // With no earlier choice to keep, the first table, t, is shown after the run.
    EXPECT_EQ(cells(), kRowsOfT);
}

// In a home of its own: the controller's console history reads its file as it is made.
class ResultDelegateWithoutWidgetsTest : public TestHome
{
};

TEST_F(ResultDelegateWithoutWidgetsTest, EveryActionIsHarmless)
{
    // A delegate with no view, console, pop-up or database must let every action run without
    // failing.
    ResultDelegate delegate;
    // In fatal mode the tester aborts the test as soon as the model breaks an item-model rule
    // during the calls below.
    QAbstractItemModelTester tester(delegate.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    LogCapture quiet;
    delegate.changeTableAction();
    delegate.updateTableView();
    delegate.execAction();
    delegate.clearAction();
    delegate.clearAll();
    EXPECT_EQ(delegate.model()->rowCount(), 0);
    EXPECT_EQ(delegate.model()->columnCount(), 0);
}

TEST_F(ResultDelegateTest, NullEmptyTextBlobsAndNumbersEachLookTheirOwn)
{
    // zeroblob(1200) yields 1200 bytes, shown as 1.2 kB. printf('%.300c', 'w') repeats w 300
    // times, which cannot fit a narrow column. lines holds two lines joined by a newline.
    execute(QStringLiteral("SELECT NULL AS n, '' AS e, x'0102' AS small, zeroblob(1200) AS big, 42 AS i, 2.5 AS r, "
                           "'one' || char(10) || 'two' AS lines, printf('%.300c', 'w') AS wide"));
    struct Case
    {
        int column;
        QString shown;
        bool italic;
        bool dim;
        bool right;
    };
    const Case cases[] = {
        {0, QStringLiteral("NULL"), true, true, false},       {1, QString(), false, false, false},
        {2, QStringLiteral("BLOB, 2 bytes"), false, true, false}, {3, QStringLiteral("BLOB, 1.2 kB"), false, true, false},
        {4, QStringLiteral("42"), false, false, true},        {5, QStringLiteral("2.5"), false, false, true},
        {6, QStringLiteral("one"), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const QModelIndex cell = model()->index(0, c.column);
        EXPECT_EQ(cell.data().toString(), c.shown);
        EXPECT_EQ(cell.data(Qt::FontRole).value<QFont>().italic(), c.italic);
        // Any valid foreground colour counts as dim, since on-screen cells otherwise take the
        // palette's text colour.
        EXPECT_EQ(cell.data(Qt::ForegroundRole).isValid(), c.dim);
        EXPECT_EQ(bool(cell.data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight), c.right);
    }

    // Only a cell that shows less than its text offers the rest as a tooltip.
    view.resize(500, 200);
    view.show();
    // At 60 pixels the 300-character text of column 7 cannot fit, so it has to be cut.
    view.horizontalHeader()->resizeSection(7, 60);
    const auto* cells = qobject_cast<CellToolTipDelegate*>(view.itemDelegate());
    ASSERT_NE(cells, nullptr);
    const auto offers = [&](int column) {
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.rect = view.visualRect(model()->index(0, column));
        // Builds the same style option the view would pass for the cell, so the delegate judges
        // fit against the cell's real rectangle.
        return cells->showsLessThanItsToolTip(option, model()->index(0, column));
    };
    EXPECT_EQ(model()->index(0, 6).data(Qt::ToolTipRole).toString(), QStringLiteral("one\ntwo"));
    EXPECT_TRUE(offers(6)) << "more lines than the first";
    EXPECT_TRUE(offers(7)) << "cut to fit";
    // 42 fits its cell and has no second line, so no tooltip is offered.
    EXPECT_FALSE(offers(4)) << "a number that fits";
}

TEST_F(ResultDelegateTest, DimAndUnreadCellsAreAsReadableOnADarkDesktopAsOnALightOne)
{
    execute(QStringLiteral("SELECT NULL AS n, x'0102' AS b"));
    ResultTableModel* const rows = delegate.model();
    // The model is told there are three rows; the last flag's meaning is not checked here.
    rows->setCountedRows(rows->ticket(), 3, true);
    rows->markPageFailed(rows->ticket(), 0);  // rows 1 and 2 could not be read
    // A NULL cell, a blob cell and a cell in a row that could not be read: the three kinds of cell
    // with a dim colour.
    const QModelIndex cells[] = {rows->index(0, 0), rows->index(0, 1), rows->index(2, 0)};
    const auto coloursOfCells = [&] {
        QList<QColor> colours;
        for (const QModelIndex& cell : cells)
            colours.append(cell.data(Qt::ForegroundRole).value<QColor>());
        return colours;
    };
    const QList<QColor> onLight = coloursOfCells();

    const QPalette light = QApplication::palette();
    // A dark window colour with a darker base and near-white text, so the dim colours must be
    // derived from the palette and not fixed.
    QPalette dark(QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
    dark.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    QApplication::setPalette(dark);
    // The guard puts the light palette back even when an assertion ends the test early, so later
    // tests keep the light palette.
    const auto restore = qScopeGuard([&] { QApplication::setPalette(light); });
    const QList<QColor> onDark = coloursOfCells();

    for (int cell = 0; cell < onLight.size(); ++cell) {
        SCOPED_TRACE(cell);
        ASSERT_TRUE(onLight[cell].isValid());
        // On the dark base each colour must contrast at least as much as on white in the light
        // palette, with 0.05 of slack.
        EXPECT_GE(PaletteTones::contrast(onDark[cell], dark.color(QPalette::Base)),
                  PaletteTones::contrast(onLight[cell], Qt::white) - 0.05);
    }
}

TEST_F(ResultDelegateTest, TheSchemaTabShowsTheStatementsThatMadeTheTableItsIndexesAndTriggers)
{
    run(QStringLiteral("CREATE TRIGGER t_kept AFTER DELETE ON t BEGIN SELECT 1; END;"
                       "CREATE INDEX t_by_b ON t(b); CREATE TABLE other(z); CREATE INDEX other_z ON other(z)"));
    QPlainTextEdit schema;
    delegate.setSchemaTextView(&schema);
    select(QStringLiteral("t"));
    // The schema text arrives after select() returns, so the test polls until it is filled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !schema.toPlainText().isEmpty(); }));
    // The table's own statement comes first, then its index, then its trigger, each separated by a
    // blank line; other and its index are not included.
    EXPECT_EQ(schema.toPlainText(), QStringLiteral("CREATE TABLE t(a, b);\n\nCREATE INDEX t_by_b ON t(b);\n\n"
                                                   "CREATE TRIGGER t_kept AFTER DELETE ON t BEGIN SELECT 1; END;"));
    EXPECT_TRUE(schema.isReadOnly());

    popUp.addItem(QStringLiteral("big"));  // a view
    popUp.setCurrentText(QStringLiteral("big"));
    delegate.changeTableAction();
    // For a view, the schema tab must show the view's CREATE VIEW statement.
    ASSERT_TRUE(QTest::qWaitFor([&] { return schema.toPlainText().startsWith(QStringLiteral("CREATE VIEW")); }));
}
