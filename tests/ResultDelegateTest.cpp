#include "browser/ResultDelegate.h"

#include "ResultRows.h"
#include "TestHome.h"
#include "browser/ResultTableModel.h"
#include "db/DB.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTableView>

namespace {

using Rows = QList<QStringList>;

const QString kSelectT = QStringLiteral("SELECT * FROM t");
const QStringList kColumnsOfT = {QStringLiteral("a"), QStringLiteral("b")};
// The rows of t as the cells show them: percent escapes decoded, undecodable text raw, NULL empty.
const Rows kRowsOfT = {
    {QStringLiteral("1"), QStringLiteral("50% off")},
    {QStringLiteral("2"), QStringLiteral("a b")},
    {QStringLiteral("3"), QString()},
    {QStringLiteral("4"), QStringLiteral("Grüße")},
};

Rows plus(Rows rows, const QStringList& row)
{
    rows.append(row);
    return rows;
}

}  // namespace

class ResultDelegateTest : public MappingTest
{
protected:
    void SetUp() override
    {
        MappingTest::SetUp();
        run(QStringLiteral("CREATE TABLE t(a, b);"
                           "INSERT INTO t VALUES (1, '50% off'), (2, 'a%20b'), (3, NULL), (4, 'Gr%C3%BC%C3%9Fe')"));
        delegate.setTextView(&console);
        delegate.setTableView(&table);
        delegate.setTablesPopUpButton(&popUp);
        delegate.openFile(pathInHome(QStringLiteral("mapping.sqlite3")));
    }

    // Fills the pop-up with the database's tables and picks one, as a user would.
    void select(const QString& name)
    {
        popUp.clear();
        popUp.addItems(DB::getTables());
        popUp.setCurrentText(name);
        ASSERT_EQ(popUp.currentText(), name);
        delegate.changeTableAction();
        ASSERT_TRUE(waitUntilIdle(delegate));
    }

    void execute(const QString& text)
    {
        console.setPlainText(text);
        delegate.execAction();
        ASSERT_TRUE(waitUntilIdle(delegate));
    }

    QStringList headers() const
    {
        QStringList titles;
        for (int column = 0; column < model()->columnCount(); ++column)
            titles.append(model()->headerData(column, Qt::Horizontal).toString());
        return titles;
    }

    Rows cells() { return allCells(*delegate.model()); }

    const QAbstractItemModel* model() const { return table.model(); }

    QPlainTextEdit console;
    QTableView table;
    QComboBox popUp;
    ResultDelegate delegate;
    QAbstractItemModelTester tester{delegate.model(), QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(ResultDelegateTest, PickingATableShowsAllItsColumnsAndRows)
{
    select(QStringLiteral("t"));

    EXPECT_EQ(model(), delegate.model());
    EXPECT_EQ(console.toPlainText(), kSelectT);
    EXPECT_EQ(headers(), kColumnsOfT);
    EXPECT_EQ(cells(), kRowsOfT);
}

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

TEST_F(ResultDelegateTest, CellsAreReadOnlyAndUseOneFixedFont)
{
    select(QStringLiteral("t"));
    const QModelIndex first = model()->index(0, 0);
    const QModelIndex last = model()->index(3, 1);

    EXPECT_EQ(model()->flags(last), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    const QFont font = last.data(Qt::FontRole).value<QFont>();
    EXPECT_EQ(font.family(), QStringLiteral("Lucida Grande"));
    EXPECT_EQ(font.pointSize(), 12);
    EXPECT_EQ(font.styleHint(), QFont::SansSerif);
    EXPECT_EQ(first.data(Qt::FontRole).value<QFont>(), font);
}

TEST_F(ResultDelegateTest, QueriesFillTheRowsUnderTheColumnsOfTheSelectedTable)
{
    struct Case
    {
        QString query;
        Rows rows;
    };
    const Case cases[] = {
        {QStringLiteral("select * from t where a = 1"), {kRowsOfT[0]}},
        {QStringLiteral("SELECT b FROM t"),
         {{QStringLiteral("50% off"), QString()}, {QStringLiteral("a b"), QString()}, {QString(), QString()},
          {QStringLiteral("Grüße"), QString()}}},
        {QStringLiteral("SELECT * FROM t WHERE a = 1; DROP TABLE t"), {kRowsOfT[0]}},
        {QStringLiteral("SELECT * FROM nowhere"), {}},
    };
    LogCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.query));
        select(QStringLiteral("t"));
        execute(c.query);
        EXPECT_EQ(console.toPlainText(), c.query);
        EXPECT_EQ(headers(), kColumnsOfT);
        EXPECT_EQ(cells(), c.rows);
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM t")), QStringLiteral("4")) << "only the query ran";
}

TEST_F(ResultDelegateTest, AnythingElseRunsAsStatementsAndShowsTheTableAfresh)
{
    struct Case
    {
        QString statements;
        Rows rows;
    };
    const QStringList fifth = {QStringLiteral("5"), QStringLiteral("new")};
    const Case cases[] = {
        {QStringLiteral("Select * from t where a = 1"), kRowsOfT},
        {QStringLiteral(" SELECT * FROM t WHERE a = 1"), kRowsOfT},
        {QStringLiteral("\nselect * from t where a = 1"), kRowsOfT},
        {QStringLiteral("WITH one AS (SELECT 1) SELECT * FROM t WHERE a = 1"), kRowsOfT},
        {QStringLiteral("INSERT INTO t VALUES (5, 'new')"), plus(kRowsOfT, fifth)},
        {QStringLiteral("DELETE FROM t; INSERT INTO t VALUES (5, 'new')"), {fifth}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.statements));
        run(QStringLiteral("DELETE FROM t; INSERT INTO t VALUES (1, '50% off'), (2, 'a%20b'), (3, NULL), "
                           "(4, 'Gr%C3%BC%C3%9Fe')"));
        select(QStringLiteral("t"));
        execute(QStringLiteral("select * from t where a = 2"));
        execute(c.statements);
        EXPECT_EQ(console.toPlainText(), kSelectT);
        EXPECT_EQ(headers(), kColumnsOfT);
        EXPECT_EQ(cells(), c.rows);
    }
}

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

TEST_F(ResultDelegateTest, DroppingTheShownTableLeavesItInThePopUpWithNothingToShow)
{
    select(QStringLiteral("t"));
    LogCapture quiet;
    execute(QStringLiteral("DROP TABLE t"));

    EXPECT_EQ(console.toPlainText(), kSelectT);
    EXPECT_EQ(model()->columnCount(), 0);
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_EQ(popUp.count(), 1);
    EXPECT_EQ(popUp.currentText(), QStringLiteral("t"));
}

TEST_F(ResultDelegateTest, ClearingEmptiesTheConsoleAndClearAllAlsoThePopUpAndTheColumns)
{
    select(QStringLiteral("t"));
    delegate.clearAction();
    EXPECT_EQ(console.toPlainText(), QString());
    EXPECT_EQ(popUp.count(), 1);
    EXPECT_EQ(cells(), kRowsOfT);

    console.setPlainText(kSelectT);
    delegate.clearAll();
    EXPECT_EQ(console.toPlainText(), QString());
    EXPECT_EQ(popUp.count(), 0);
    EXPECT_EQ(model()->columnCount(), 0);
    EXPECT_EQ(model()->rowCount(), kRowsOfT.size()) << "the rows are kept";
}

TEST_F(ResultDelegateTest, WithoutASelectedTableNothingIsShown)
{
    select(QStringLiteral("t"));
    popUp.clear();
    console.setPlainText(QStringLiteral("keep me"));

    delegate.changeTableAction();
    EXPECT_EQ(console.toPlainText(), QStringLiteral("keep me"));
    EXPECT_EQ(model()->columnCount(), 0);
    EXPECT_EQ(model()->rowCount(), 0);

    execute(QStringLiteral("INSERT INTO t VALUES (5, 'x')"));
    EXPECT_EQ(model()->columnCount(), 0);
    EXPECT_EQ(model()->rowCount(), 0);

    execute(kSelectT);
    EXPECT_EQ(model()->columnCount(), 0) << "a query has no columns to show its rows under";
    table.resize(400, 300);
    table.grab();  // paints whatever the model holds
}

TEST(ResultDelegateWithoutWidgetsTest, EveryActionIsHarmless)
{
    ResultDelegate delegate;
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
