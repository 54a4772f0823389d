#include "ResultFixture.h"
#include "ResultRows.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "browser/ConsoleHistory.h"
#include "browser/ResultDelegate.h"
#include "browser/ResultTableModel.h"
#include "db/DB.h"
#include "views/FilterHeader.h"
#include "views/SqlConsole.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTextCursor>
#include <QTableView>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>

// The console against statements that change data, runs that overlap other reads, stops
// and open transactions.
class ConsoleRunTest : public MappingTest, protected ResultFixture
{
protected:
    void SetUp() override
    {
        MappingTest::SetUp();
        run(QStringLiteral("CREATE TABLE t(a, b); INSERT INTO t VALUES (1, 'x'), (2, 'y');"
                           "CREATE TABLE src(x); WITH RECURSIVE c(n) AS (VALUES (1) UNION ALL SELECT n + 1 FROM c "
                           "WHERE n < 600) INSERT INTO src SELECT n FROM c;"
                           "CREATE TABLE dst(x);"
                           "CREATE VIEW endless AS WITH RECURSIVE c(n) AS (VALUES (1) UNION ALL SELECT n + 1 FROM c) "
                           "SELECT n FROM c;"
                           // An update of t writes, then never ends.
                           "CREATE TRIGGER endlessly AFTER UPDATE ON t BEGIN SELECT count(*) FROM endless; END"));
        openFile(pathInHome(QStringLiteral("mapping.sqlite3")));  // its first table shown
    }

    // Runs the text and waits until the connection is busy with it: until another
    // connection cannot take the file for itself (`probe`: BEGIN EXCLUSIVE against a reader,
    // BEGIN IMMEDIATE against a writer).
    void startEndless(const QString& text, const char* probeSql = "BEGIN EXCLUSIVE")
    {
        console.setPlainText(text);
        delegate.execAction();
        sqlite3* probe = nullptr;
        sqlite3_open(QFile::encodeName(pathInHome(QStringLiteral("mapping.sqlite3"))).constData(), &probe);
        const DB::Connection connection(probe);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const bool refused = sqlite3_exec(probe, probeSql, nullptr, nullptr, nullptr) == SQLITE_BUSY;
            sqlite3_exec(probe, "ROLLBACK", nullptr, nullptr, nullptr);
            return refused;
        }, 20000));
    }

    ResultTableModel& model() { return *delegate.model(); }
};

TEST_F(ConsoleRunTest, AQueryIsNeverRunAgainWhenThatWouldChangeWhatItShows)
{
    struct Case
    {
        QString text;
        QString countOfDst;
        qint64 rowsShown;
    };
    const Case cases[] = {
        // RETURNING changes data: reading its rows again would insert them again.
        {QStringLiteral("INSERT INTO dst SELECT x FROM src RETURNING x"), QStringLiteral("600"), 600},
        // A statement after the query changes what reading it again would return.
        {QStringLiteral("SELECT x FROM src; DELETE FROM src"), QStringLiteral("0"), 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.text));
        run(QStringLiteral("DELETE FROM dst"));
        execute(c.text);
        ASSERT_TRUE(countDone());
        EXPECT_EQ(model().totalRows(), c.rowsShown);
        EXPECT_EQ(allCells(model()).size(), c.rowsShown);
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM dst")), c.countOfDst);
        run(QStringLiteral("DELETE FROM src; WITH RECURSIVE c(n) AS (VALUES (1) UNION ALL SELECT n + 1 FROM c "
                           "WHERE n < 600) INSERT INTO src SELECT n FROM c"));
    }
}

// A pasted line too long to lay out quickly shows folded in the console; it runs whole,
// copies whole, and the history keeps a short note of it. Undo takes the paste back.
TEST_F(ConsoleRunTest, ALongPastedLineShowsFoldedRunsWholeAndIsNotedInTheHistory)
{
    SqlConsole folding;
    delegate.setTextView(&folding);
    const QString longLine = QStringLiteral("SELECT length('%1') AS n").arg(QString(200'000, u'x'));
    const QString text = QStringLiteral("-- before\n") + longLine + QStringLiteral("\n-- after");
    QGuiApplication::clipboard()->setText(text);
    folding.paste();
    EXPECT_LT(folding.document()->characterCount(), 100);  // the long line is one mark
    EXPECT_EQ(SqlConsole::textOf(folding), text);

    delegate.execAction();
    ASSERT_TRUE(waitUntilIdle(delegate));
    ASSERT_TRUE(countDone());
    EXPECT_EQ(allCells(model()), QList<QStringList>{{QStringLiteral("200000")}});
    EXPECT_EQ(delegate.history()->entries().constLast(), ConsoleHistory::keptForm(text));
    EXPECT_LT(delegate.history()->entries().constLast().size(), 300);

    // The selection from the middle of the first line into the last runs and copies whole.
    QTextCursor cursor(folding.document());
    cursor.setPosition(3);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 3);
    folding.setTextCursor(cursor);
    EXPECT_EQ(SqlConsole::textOf(folding, cursor), text.mid(3, text.size() - 6));
    folding.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text.mid(3, text.size() - 6));

    folding.undo();
    EXPECT_EQ(SqlConsole::textOf(folding), QString());
    folding.redo();
    EXPECT_EQ(SqlConsole::textOf(folding), text);
}

TEST_F(ConsoleRunTest, RunsAndReadsThatOverlapEachEndWithTheRightRowsCounted)
{
    // A query run while a view is still being counted is counted too.
    select(QStringLiteral("endless"));
    ASSERT_TRUE(delegate.isCounting());
    execute(QStringLiteral("SELECT x FROM src"));
    ASSERT_TRUE(countDone());
    EXPECT_EQ(model().totalRows(), 600);

    // A table picked while a run is on its way is what shows.
    console.setPlainText(QStringLiteral("SELECT x FROM src"));
    delegate.execAction();
    popUp.setCurrentText(QStringLiteral("t"));
    delegate.updateTableView();
    ASSERT_TRUE(waitUntilIdle(delegate));
    ASSERT_TRUE(countDone());
    EXPECT_EQ(model().columns(), (QStringList{"a", "b"}));
    EXPECT_EQ(model().totalRows(), 2);
}

TEST_F(ConsoleRunTest, StopsKeepTrackOfTheOpenTransaction)
{
    LogCapture quiet;
    execute(QStringLiteral("BEGIN; INSERT INTO t VALUES (10, 'mine')"));
    ASSERT_TRUE(delegate.hasOpenTransaction());

    // Stopped before it began: the transaction is still open, and known to be.
    startEndless(QStringLiteral("SELECT count(*) FROM endless"));
    console.setPlainText(QStringLiteral("SELECT 1"));
    delegate.execAction();
    delegate.stopAction();
    ASSERT_TRUE(waitUntilIdle(delegate));
    EXPECT_TRUE(delegate.hasOpenTransaction());

    // A write stopped inside it: SQLite takes back the whole transaction, and the window says
    // so. The update writes first (the journal shows it has begun), then its trigger never ends.
    execute(QStringLiteral("ROLLBACK; BEGIN"));
    ASSERT_TRUE(delegate.hasOpenTransaction());
    console.setPlainText(QStringLiteral("UPDATE t SET b = 'z' WHERE a = 1"));
    delegate.execAction();
    const QString journal = pathInHome(QStringLiteral("mapping.sqlite3-journal"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(journal); }, 20000));
    delegate.stopAction();
    ASSERT_TRUE(waitUntilIdle(delegate));
    EXPECT_FALSE(delegate.hasOpenTransaction());
    EXPECT_TRUE(message.text().contains(QStringLiteral("rolled back the open transaction"))) << qPrintable(message.text());
}

TEST_F(ConsoleRunTest, OneStatementWithACommentOrASemicolonInALiteralIsNotAList)
{
    LogCapture quiet;
    for (const QString text : {"SELECT * FROM nowhere; -- a note", "SELECT * FROM nowhere WHERE b = 'x;y'",
                               "SELECT * FROM nowhere /* ; */"}) {
        SCOPED_TRACE(qPrintable(text));
        execute(text);
        EXPECT_EQ(message.text(), QStringLiteral("no such table: nowhere"));
    }
    execute(QStringLiteral("SELECT * FROM nowhere; SELECT 1"));
    EXPECT_EQ(message.text(), QStringLiteral("Statement 1: no such table: nowhere"));
}

TEST_F(ConsoleRunTest, ClickingAHeaderSortsUpThenDownThenBackAndSqliteSorts)
{
    run(QStringLiteral("CREATE TABLE mixed(v); INSERT INTO mixed VALUES ('b'), (2), (NULL), (x'01'), ('a'), (1.5), (NULL)"));
    delegate.setTableView(&view);
    const auto column = [&] {
        QStringList values;
        for (const QStringList& row : allCells(model()))
            values.append(row.first());
        return values;
    };
    const auto click = [&](int section) {
        delegate.sortByColumn(section);
        ASSERT_TRUE(waitUntilIdle(delegate));
    };
    // SQLite's order: NULLs, then numbers, texts, BLOBs; equal values in the table's order.
    select(QStringLiteral("mixed"));
    const QStringList own = {"b", "2", "NULL", "BLOB, 1 byte", "a", "1.5", "NULL"};
    EXPECT_EQ(column(), own);
    click(0);
    EXPECT_EQ(column(), (QStringList{"NULL", "NULL", "1.5", "2", "a", "b", "BLOB, 1 byte"}));
    EXPECT_TRUE(view.horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(view.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    click(0);
    EXPECT_EQ(column(), (QStringList{"BLOB, 1 byte", "b", "a", "2", "1.5", "NULL", "NULL"}));
    EXPECT_EQ(view.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    click(0);
    EXPECT_EQ(column(), own);
    EXPECT_FALSE(view.horizontalHeader()->isSortIndicatorShown());

    // A query's result is sorted by wrapping it; a count of the sorted rows follows.
    execute(QStringLiteral("SELECT x, -x AS negative FROM src WHERE x <= 300 -- a comment"));
    click(1);
    ASSERT_TRUE(countDone());
    EXPECT_EQ(model().totalRows(), 300);
    EXPECT_EQ(allCells(model()).first(), (QStringList{"300", "-300"}));
    EXPECT_TRUE(message.text().startsWith(QStringLiteral("Sorted by negative in"))) << qPrintable(message.text());

    // What was read once and kept, and what SQLite cannot take as a subquery, is not sorted.
    for (const QString text : {"INSERT INTO dst VALUES (1) RETURNING x", "PRAGMA table_info(t)"}) {
        SCOPED_TRACE(qPrintable(text));
        execute(text);
        const QList<QStringList> before = allCells(model());
        click(0);
        EXPECT_EQ(allCells(model()), before);
        EXPECT_EQ(delegate.sortColumn(), -1);
        EXPECT_TRUE(message.text().contains(QStringLiteral("cannot be sorted")));
    }
}

TEST_F(ConsoleRunTest, CopyPutsTheSelectedCellsWholeOnTheClipboardAndAsksBeforeManyRows)
{
    const QString longText = QString(5000, u'w');
    run(QStringLiteral("CREATE TABLE c(n, t); INSERT INTO c VALUES (1, 'plain'), (2, NULL), (3, 'tab\there'), "
                       "(4, 'say \"hi\"' || char(10) || 'twice'), (5, '%1')").arg(longText));
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    delegate.setTableView(&view);
    select(QStringLiteral("c"));
    const auto copied = [&](bool headers) {
        QGuiApplication::clipboard()->clear();
        delegate.copyAction(headers);
        [&] { ASSERT_TRUE(QTest::qWaitFor([] { return !QGuiApplication::clipboard()->text().isEmpty(); }, 20000)); }();
        return QGuiApplication::clipboard()->text();
    };

    // Through the selection model: QTableView::selectRow heeds whatever modifier keys
    // the application last saw.
    const auto selectRows = [&](int first, int second) {
        view.selectionModel()->select(model().index(first, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view.selectionModel()->select(model().index(second, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    selectRows(1, 2);
    EXPECT_EQ(copied(false), QStringLiteral("2\t\n3\t\"tab\there\"\n")) << "NULL copies as empty";
    EXPECT_EQ(copied(true), QStringLiteral("n\tt\n2\t\n3\t\"tab\there\"\n"));
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->html().contains(QStringLiteral("<td>tab\there</td>")));

    selectRows(3, 4);
    EXPECT_EQ(copied(false), QStringLiteral("4\t\"say \"\"hi\"\"\ntwice\"\n5\t") + longText + QLatin1Char('\n'))
        << "quotes doubled, and the whole of a long value";

    // Every row of a long table, once confirmed.
    execute(QStringLiteral("SELECT x FROM src UNION ALL SELECT x FROM src UNION ALL SELECT x FROM src"));
    execute(QStringLiteral("WITH RECURSIVE c(n) AS (VALUES (1) UNION ALL SELECT n + 1 FROM c WHERE n < 12000) SELECT n FROM c"));
    ASSERT_TRUE(countDone());
    delegate.selectAllAction();
    prompter.confirmations = {false};
    QGuiApplication::clipboard()->clear();
    delegate.copyAction(false);
    EXPECT_EQ(prompter.asked.size(), 1) << "12,000 rows are many";
    QCoreApplication::processEvents();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty()) << "declined";
    prompter.confirmations = {true};
    const QStringList lines = copied(false).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 12000);
    EXPECT_EQ(lines.first(), QStringLiteral("1"));
    EXPECT_EQ(lines.last(), QStringLiteral("12000"));

    // Few rows of many long values are many bytes: asked about too.
    execute(QStringLiteral("WITH RECURSIVE c(n) AS (VALUES (1) UNION ALL SELECT n + 1 FROM c WHERE n < 5000) "
                           "SELECT printf('%.4000c', 'v') AS wide FROM c"));
    ASSERT_TRUE(countDone());
    delegate.selectAllAction();
    prompter.asked.clear();
    prompter.confirmations = {false};
    delegate.copyAction(false);
    ASSERT_EQ(prompter.asked.size(), 1) << "5,000 rows of 4,000 characters";
    EXPECT_TRUE(prompter.asked.first().contains(QStringLiteral("about"))) << qPrintable(prompter.asked.first());
    EXPECT_FALSE(delegate.isRunning()) << "declined: nothing is read";
}

TEST_F(ConsoleRunTest, ExportWritesEveryRowQuotedAndTheShellReadsItBack)
{
    run(QStringLiteral("CREATE TABLE e(a, b); INSERT INTO e VALUES (1, 'plain'), (2, 'with, comma'), "
                       "(3, 'say \"hi\"'), (4, 'two' || char(10) || 'lines'), (5, NULL), (6, x'00ff'), (7, 'Grüße'), (8, 2.5)"));
    select(QStringLiteral("e"));
    const auto exportTo = [&](const QString& name, bool sql, char separator) {
        const QString path = pathInHome(name);
        prompter.exportTargets = {Prompter::ExportTarget{path, separator}};
        delegate.exportAction(sql);
        [&] { ASSERT_TRUE(waitUntilIdle(delegate)); }();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    EXPECT_EQ(exportTo(QStringLiteral("e.csv"), false, ','),
              QByteArray("a,b\r\n1,plain\r\n2,\"with, comma\"\r\n3,\"say \"\"hi\"\"\"\r\n4,\"two\nlines\"\r\n5,\r\n"
                         "6,X'00FF'\r\n7,Grüße\r\n8,2.5\r\n"));
    EXPECT_EQ(exportTo(QStringLiteral("e.tsv"), false, '\t').split('\n').at(2), QByteArray("2\twith, comma\r"));
    EXPECT_TRUE(message.text().contains(QStringLiteral("8 rows exported")));

    // The sqlite3 shell reads both back as they were (CSV gives texts; SQL gives the values).
    const QByteArray sql = exportTo(QStringLiteral("e.sql"), true, ',');
    ASSERT_TRUE(sql.startsWith("BEGIN TRANSACTION;\nCREATE TABLE e(a, b);\nINSERT INTO \"e\" VALUES(1,'plain');"));
    const auto shell = [&](const QString& database, const QString& input) {
        QProcess process;
        process.start(QStringLiteral("sqlite3"), {pathInHome(database)});
        process.write(input.toUtf8());
        process.closeWriteChannel();
        process.waitForFinished();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    };
    EXPECT_EQ(shell(QStringLiteral("from-csv.db"), QStringLiteral(".import --csv %1 e\nSELECT b FROM e WHERE a = '4';\n"
                                                                "SELECT count(*) FROM e;").arg(pathInHome(QStringLiteral("e.csv")))),
              QStringLiteral("two\nlines\n8"));
    EXPECT_EQ(shell(QStringLiteral("from-sql.db"), QStringLiteral(".read %1\nSELECT typeof(b), quote(b) FROM e WHERE a = 6;\n"
                                                                "SELECT b FROM e WHERE a = 7;").arg(pathInHome(QStringLiteral("e.sql")))),
              QStringLiteral("blob|X'00FF'\nGrüße"));

    // Stopped half-way (the rows never end): nothing under the chosen name.
    select(QStringLiteral("endless"));
    const QString path = pathInHome(QStringLiteral("never.csv"));
    prompter.exportTargets = {Prompter::ExportTarget{path, ','}};
    delegate.exportAction(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return message.text().contains(QStringLiteral("rows written")) &&
                                             !message.text().contains(QStringLiteral("… 0 rows")); }, 20000));
    delegate.stopAction();
    ASSERT_TRUE(waitUntilIdle(delegate));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QDir(homePath()).entryList({QStringLiteral("never.csv*")}).isEmpty()) << "nor a temporary file";
    EXPECT_TRUE(message.text().contains(QStringLiteral("no file was written")));
}

TEST_F(ConsoleRunTest, FilterTextsNarrowTheRowsAndTheCountFollows)
{
    run(QStringLiteral("CREATE TABLE f(name, n, note); INSERT INTO f VALUES "
                       "('Alpha', 1, '50% off'), ('beta', 2, 'it''s'), ('Gamma', 3, NULL), ('alphabet', 10, 'a_b'), "
                       "('delta', 20, 'plain')"));
    select(QStringLiteral("f"));
    struct Case
    {
        QStringList texts;
        QStringList names;  // the rows left, by name
    };
    const Case cases[] = {
        {{"alpha"}, {"Alpha", "alphabet"}},  // contains, whatever the case
        {{"", ">2"}, {"Gamma", "alphabet", "delta"}},  // a number compares as a number
        {{"", "<=2"}, {"Alpha", "beta"}},
        {{"", "<>3"}, {"Alpha", "beta", "alphabet", "delta"}},
        {{"", "=10"}, {"alphabet"}},
        {{"", "", "NULL"}, {"Gamma"}},
        {{"", "", "!NULL"}, {"Alpha", "beta", "alphabet", "delta"}},
        {{"", "", "%"}, {"Alpha"}},   // a percent sign matches itself only
        {{"", "", "_"}, {"alphabet"}},  // and so does an underscore
        {{"", "", "'"}, {"beta"}},    // a quote is a value, never SQL
        {{"a", ">1", "!NULL"}, {"beta", "alphabet", "delta"}},  // columns combine with AND
        {{"zzz"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.texts.join(QLatin1Char('|'))));
        delegate.filterAction(c.texts);
        ASSERT_TRUE(waitUntilIdle(delegate));
        ASSERT_TRUE(countDone());
        QStringList names;
        for (const QStringList& row : allCells(model()))
            names.append(row.first());
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(model().totalRows(), c.names.size()) << "the count follows the filter";
    }

    // Typing pauses before the table is queried: one query for the whole word.
    delegate.setTableView(&view);
    select(QStringLiteral("f"));
    auto* header = qobject_cast<FilterHeader*>(view.horizontalHeader());
    ASSERT_NE(header, nullptr);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return header->findChildren<QLineEdit*>().size() == 3; }));
    QSignalSpy changes(header, &FilterHeader::filtersChanged);
    QTest::keyClicks(header->findChildren<QLineEdit*>().first(), QStringLiteral("alp"));
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.first().first().toStringList().first(), QStringLiteral("alp"));

    // Scrolled sideways, each field stays under its column's title.
    view.resize(180, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.horizontalScrollBar()->maximum() > 0; }));
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
    const QList<QLineEdit*> fields = header->findChildren<QLineEdit*>();
    for (int column = 0; column < fields.size(); ++column)
        EXPECT_EQ(fields[column]->x(), header->sectionViewportPosition(column) + header->viewport()->x()) << column;
}

TEST_F(ConsoleRunTest, FiltersCompareAsTheColumnKeepsValuesAndFindLettersInAnyCase)
{
    run(QStringLiteral("CREATE TABLE codes(t TEXT, i INTEGER, name); INSERT INTO codes VALUES "
                       "('007', 7, 'ÄBC'), ('7', 8, 'äbc'), ('1.50', 1.5, 'Straße'), ('1.5', 150, 'abc'), ('x', 7, NULL)"));
    select(QStringLiteral("codes"));
    struct Case
    {
        QStringList texts;
        QStringList rows;  // the rows left, by t
    };
    const Case cases[] = {
        // A TEXT column holds what was typed as text: it compares as text.
        {{"=007"}, {"007"}},
        {{"=7"}, {"7"}},
        {{"=1.50"}, {"1.50"}},
        {{"= 1.5"}, {"1.5"}},
        {{"<>007"}, {"7", "1.50", "1.5", "x"}},
        // An INTEGER column holds numbers: the same texts compare as numbers.
        {{"", "=007"}, {"007", "x"}},
        {{"", "=7"}, {"007", "x"}},
        {{"", "=1.50"}, {"1.50"}},
        {{"", ">=8"}, {"7", "1.5"}},
        // Letters beyond ASCII are found in any case, as ASCII ones are.
        {{"", "", "äbc"}, {"007", "7"}},
        {{"", "", "ÄB"}, {"007", "7"}},
        {{"", "", "ABC"}, {"1.5"}},
        {{"", "", "STRASSE"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.texts.join(QLatin1Char('|'))));
        delegate.filterAction(c.texts);
        ASSERT_TRUE(waitUntilIdle(delegate));
        ASSERT_TRUE(countDone());
        QStringList rows;
        for (const QStringList& row : allCells(model()))
            rows.append(row.first());
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(ConsoleRunTest, AQueryResultIsFilteredByColumnPositionAndKeepsItsSort)
{
    run(QStringLiteral("CREATE TABLE owner(id, name); INSERT INTO owner VALUES (1, 'ann'), (2, 'bob'), (3, 'cy');"
                       "CREATE TABLE pet(id, owner_id, kind); INSERT INTO pet VALUES "
                       "(1, 3, 'cat'), (2, 1, 'dog'), (3, 1, 'eel'), (4, 2, 'Cat'), (5, 3, 'cow')"));
    // Two columns named id: each filter narrows by its own column.
    execute(QStringLiteral("SELECT owner.id, pet.id, name, kind FROM owner JOIN pet ON pet.owner_id = owner.id "
                           "ORDER BY pet.id; -- a comment"));
    ASSERT_EQ(model().totalRows(), 5);
    struct Case
    {
        QStringList texts;
        QStringList kinds;  // the rows left, by kind
    };
    const Case cases[] = {
        {{"=1"}, {"dog", "eel"}},
        {{"", "=1"}, {"cat"}},
        {{"3", ">1"}, {"cow"}},
        {{"", "", "", "cat"}, {"cat", "Cat"}},
        {{"", "", "", "'"}, {}},  // a quote is a value, never SQL
        {{"", "<=3", "", "!NULL"}, {"cat", "dog", "eel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.texts.join(QLatin1Char('|'))));
        delegate.filterAction(c.texts);
        ASSERT_TRUE(waitUntilIdle(delegate));
        ASSERT_TRUE(countDone());
        QStringList kinds;
        for (const QStringList& row : allCells(model()))
            kinds.append(row.last());
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(model().totalRows(), c.kinds.size()) << "the count follows the filter";
    }

    // Sorted and filtered together, in either order of asking; neither drops the other.
    delegate.filterAction({QStringLiteral(">1")});
    ASSERT_TRUE(waitUntilIdle(delegate));
    delegate.sortByColumn(3);
    delegate.sortByColumn(3);
    ASSERT_TRUE(waitUntilIdle(delegate));
    ASSERT_TRUE(countDone());
    EXPECT_EQ(allCells(model()), (QList<QStringList>{{"3", "5", "cy", "cow"}, {"3", "1", "cy", "cat"}, {"2", "4", "bob", "Cat"}}));
    EXPECT_EQ(model().totalRows(), 3);
    delegate.filterAction({QStringLiteral(">1"), QStringLiteral("<5")});
    ASSERT_TRUE(waitUntilIdle(delegate));
    ASSERT_TRUE(countDone());
    EXPECT_EQ(delegate.sortColumn(), 3);
    EXPECT_EQ(allCells(model()), (QList<QStringList>{{"3", "1", "cy", "cat"}, {"2", "4", "bob", "Cat"}}));

    // A query that reads a table of the name the filtering gives the query's rows.
    run(QStringLiteral("CREATE TABLE \"query rows\"(v); INSERT INTO \"query rows\" VALUES (1), (2), (3)"));
    execute(QStringLiteral("SELECT v FROM \"query rows\""));
    delegate.filterAction({QStringLiteral(">=2")});
    ASSERT_TRUE(waitUntilIdle(delegate));
    EXPECT_EQ(allCells(model()), (QList<QStringList>{{"2"}, {"3"}}));
}

TEST_F(ConsoleRunTest, AResultThatCannotBeRunAgainShowsNoFiltersToTypeInto)
{
    delegate.setTableView(&view);
    view.show();
    auto* header = qobject_cast<FilterHeader*>(view.horizontalHeader());
    ASSERT_NE(header, nullptr);
    const auto fieldsEnabled = [&] {
        const QList<QLineEdit*> fields = header->findChildren<QLineEdit*>();
        return !fields.isEmpty() && std::all_of(fields.cbegin(), fields.cend(), [](QLineEdit* field) { return field->isEnabled(); });
    };
    execute(QStringLiteral("SELECT a, b FROM t"));
    EXPECT_TRUE(QTest::qWaitFor(fieldsEnabled)) << "a query that runs again filters";

    // Read once and kept, or not to be taken as a subquery: no field to type into, and a
    // filter asked for all the same leaves the rows as they are.
    for (const QString text : {"INSERT INTO dst VALUES (1), (2) RETURNING x", "PRAGMA table_info(t)"}) {
        SCOPED_TRACE(qPrintable(text));
        execute(text);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !header->findChildren<QLineEdit*>().isEmpty(); }));
        const QList<QLineEdit*> fields = header->findChildren<QLineEdit*>();
        EXPECT_TRUE(std::none_of(fields.cbegin(), fields.cend(), [](QLineEdit* field) { return field->isEnabled(); }));
        const QList<QStringList> before = allCells(model());
        delegate.filterAction({QStringLiteral("=1")});
        EXPECT_FALSE(delegate.isRunning());
        ASSERT_TRUE(waitUntilIdle(delegate));
        EXPECT_EQ(allCells(model()), before);
    }

    // A table shown afterwards filters again.
    select(QStringLiteral("t"));
    EXPECT_TRUE(QTest::qWaitFor(fieldsEnabled));
}

TEST_F(ConsoleRunTest, AStatementKeepsTheTextTypedAndTheSortAndFiltersOfTheRowsShown)
{
    run(QStringLiteral("CREATE TABLE scores(name, points); INSERT INTO scores VALUES ('ann', 3), ('bob', 1), ('cy', 2), ('dee', 9)"));
    select(QStringLiteral("scores"));
    delegate.filterAction({QString(), QStringLiteral("<5")});
    ASSERT_TRUE(waitUntilIdle(delegate));
    delegate.sortByColumn(1);
    ASSERT_TRUE(waitUntilIdle(delegate));
    ASSERT_EQ(allCells(model()), (QList<QStringList>{{"bob", "1"}, {"cy", "2"}, {"ann", "3"}}));

    const QString update = QStringLiteral("UPDATE scores SET points = 0 WHERE name = 'ann'");
    execute(update);
    EXPECT_EQ(console.toPlainText(), update);
    EXPECT_EQ(delegate.sortColumn(), 1);
    EXPECT_EQ(allCells(model()), (QList<QStringList>{{"ann", "0"}, {"bob", "1"}, {"cy", "2"}})) << "read again, sorted and filtered";
}
