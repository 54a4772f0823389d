#include "ResultFixture.h"
#include "ResultRows.h"
#include "TestHome.h"

#include "browser/NewRowLine.h"
#include "browser/NewRowModel.h"
#include "browser/ResultDelegate.h"
#include "browser/RowEditController.h"
#include "browser/TableEditor.h"
#include "db/CopyText.h"
#include "util/Localizer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QTest>

#include <gtest/gtest.h>

// Tab-separated rows from the clipboard pasted into a table's rows, as the window does it.
class PasteTest : public MappingTest, protected ResultFixture
{
protected:
    void SetUp() override
    {
        MappingTest::SetUp();
        run(QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY, a, b TEXT NOT NULL, twice AS (id * 2), c DEFAULT 'dflt');"
                           "INSERT INTO t(id, a, b) VALUES (1, 'a1', 'b1'), (2, 'a2', 'b2'), (3, 'a3', 'b3');"));
        view.resize(600, 400);
        delegate.setTableView(&view);
        openFile(pathInHome(QStringLiteral("mapping.sqlite3")));
        select(QStringLiteral("t"));
        ASSERT_TRUE(settled());
    }

    // Every row, each value quoted so that its type shows.
    static std::string rows()
    {
        return scalar(QStringLiteral("SELECT group_concat(quote(id) || ',' || quote(a) || ',' || quote(b) || ',' || quote(c), ' | ')"
                                     " FROM (SELECT * FROM t ORDER BY id)")).toStdString();
    }

    void selectCells(const QList<std::pair<int, int>>& cells)
    {
        view.clearSelection();
        for (const auto& [row, column] : cells)
            view.selectionModel()->select(delegate.model()->index(row, column), QItemSelectionModel::Select);
        if (!cells.isEmpty())
            view.selectionModel()->setCurrentIndex(delegate.model()->index(cells.first().first, cells.first().second),
                                                   QItemSelectionModel::NoUpdate);
    }

    void paste(const QString& text)
    {
        QGuiApplication::clipboard()->setText(text);
        delegate.rowEditor()->pasteAction();
        ASSERT_TRUE(settled());
    }

    void undo()
    {
        delegate.undoAction();
        ASSERT_TRUE(settled());
    }

    static constexpr const char* kOriginal = "1,'a1','b1','dflt' | 2,'a2','b2','dflt' | 3,'a3','b3','dflt'";
};

TEST(CopyTextParse, TabSeparatedTextReadsBackAsTheCellsCopied)
{
    struct Case
    {
        QString text;
        QList<QStringList> cells;
    };
    const Case cases[] = {
        {QStringLiteral("a\tb\nc\td\n"), {{"a", "b"}, {"c", "d"}}},
        {QStringLiteral("a\tb\r\nc\td"), {{"a", "b"}, {"c", "d"}}},
        {QStringLiteral("one"), {{"one"}}},
        {QStringLiteral("\t\n"), {{"", ""}}},
        {QStringLiteral("a\t\tc\n\n"), {{"a", "", "c"}, {""}}},
        // Quoted as CopyText writes a cell holding a tab, a line break or a quote.
        {QStringLiteral("\"x\ty\"\t\"1\n2\"\t\"say \"\"hi\"\"\"\n"), {{"x\ty", "1\n2", "say \"hi\""}}},
        // A quote inside a cell is text.
        {QStringLiteral("5\" disk\tz"), {{"5\" disk", "z"}}},
        {QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(CopyText::parseTabSeparated(c.text), c.cells);
    }
    // What a copy writes, a paste reads.
    CopyText copied;
    const QStringList awkward = {"tab\there", "line\r\nbreak", "\"quoted\"", "", "plain"};
    copied.addRow(awkward);
    copied.addRow({"second", "row"});
    EXPECT_EQ(CopyText::parseTabSeparated(copied.tabSeparated()), (QList<QStringList>{awkward, {"second", "row"}}));
}

TEST_F(PasteTest, RowsPasteIntoTheSelectedCellsAndOneUndoTakesThemBack)
{
    struct Case
    {
        const char* name;
        QList<std::pair<int, int>> selected;
        QString clipboard;
        std::string expected;
        QString message;
    };
    const Case cases[] = {
        // From the selected cell down and to the right; numbers typed are stored as numbers
        // where the column takes them (TEXT keeps its text).
        // An empty cell, as a copy writes NULL, pastes NULL.
        {"block", {{0, 1}}, QStringLiteral("7\tx\"y\n\t2.5\n"),
         "1,7,'x\"y','dflt' | 2,NULL,'2.5','dflt' | 3,'a3','b3','dflt'", Localizer::text("PastedCells").arg(4)},
        // Cells quoted as a copy quotes them keep their tabs and line breaks.
        {"quoted", {{2, 1}}, QStringLiteral("\"tab\there\"\t\"two\nlines\""),
         "1,'a1','b1','dflt' | 2,'a2','b2','dflt' | 3,'tab\there','two\nlines','dflt'", Localizer::text("PastedCells").arg(2)},
        // One value fills every cell selected.
        {"fill", {{0, 1}, {2, 1}, {1, 4}}, QStringLiteral("same\n"),
         "1,'same','b1','dflt' | 2,'a2','b2','same' | 3,'same','b3','dflt'", Localizer::text("PastedCells").arg(3)},
        // The top left of the selection is where the rows go.
        {"from top left", {{1, 2}, {2, 1}}, QStringLiteral("p\tq"),
         "1,'a1','b1','dflt' | 2,'p','q','dflt' | 3,'a3','b3','dflt'", Localizer::text("PastedCells").arg(2)},
        // The key itself: the row's other cells follow it to its new key, and so does Undo.
        {"key", {{0, 0}}, QStringLiteral("10\tmoved"),
         "2,'a2','b2','dflt' | 3,'a3','b3','dflt' | 10,'moved','b1','dflt'", Localizer::text("PastedCells").arg(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selectCells(c.selected);
        paste(c.clipboard);
        EXPECT_EQ(message.text().toStdString(), c.message.toStdString());
        EXPECT_EQ(rows(), c.expected);
        undo();
        EXPECT_EQ(rows(), kOriginal);
        EXPECT_FALSE(delegate.editor()->canUndo()) << "one paste, one undo";
        ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.model()->totalRows() == 3; }, 20000));
    }
}

TEST_F(PasteTest, APasteThatCannotBeMadeWholeChangesNothing)
{
    struct Case
    {
        const char* name;
        QList<std::pair<int, int>> selected;
        QString clipboard;
        QString message;
    };
    const Case cases[] = {
        {"past the last row", {{2, 1}}, QStringLiteral("x\ny"), Localizer::text("PastePastEnd")},
        {"wider than the columns", {{0, 3}}, QStringLiteral("x\ty\tz"), Localizer::text("PasteTooWide").arg(3).arg(2)},
        // The second cell of each row is a generated column's, which takes no value: the cells
        // before it are not kept either.
        {"a refused cell", {{0, 2}}, QStringLiteral("ok\tx\nok\ty"),
         Localizer::text("ChangeFailed").arg(QStringLiteral("cannot UPDATE generated column \"twice\""))},
        {"a duplicate key", {{0, 0}}, QStringLiteral("5\n5"), Localizer::text("ChangeFailed").arg(QStringLiteral("UNIQUE constraint failed: t.id"))},
        {"an empty clipboard", {{0, 0}}, QString(), Localizer::text("NothingToPaste")},
        // Select All means every row of the table, not the rows the view holds.
        {"one value into all rows", {}, QStringLiteral("x"), Localizer::text("PasteIntoAllRows")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selectCells(c.selected);
        if (c.selected.isEmpty())
            delegate.selectAllAction();
        paste(c.clipboard);
        EXPECT_EQ(message.text().toStdString(), c.message.toStdString());
        EXPECT_EQ(rows(), kOriginal);
        EXPECT_FALSE(delegate.editor()->canUndo());
    }
}

TEST_F(PasteTest, OnTheNewRowsLineRowsAreAddedAtTheEndAndOneUndoTakesThemOut)
{
    view.show();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    const auto openLine = [&] {
        ASSERT_TRUE(openNewRow());
        // Escape leaves the cell's editor: the keyboard is on the line itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(delegate.rowEditor()->newRowLine()));
    };
    openLine();
    // Whole rows as the grid copies them: the generated column's cell is left to the table,
    // and so is an empty one (its default).
    paste(QStringLiteral("7\t8\tb7\t14\t\n8\t\tb8\t16\tc8\n"));
    EXPECT_EQ(message.text(), Localizer::text("PastedRows").arg(2));
    EXPECT_EQ(rows(), std::string(kOriginal) + " | 7,8,'b7','dflt' | 8,NULL,'b8','c8'");
    EXPECT_TRUE(QTest::qWaitFor([&] { return delegate.model()->totalRows() == 5; }, 20000));
    undo();
    EXPECT_EQ(rows(), kOriginal);
    EXPECT_FALSE(delegate.editor()->canUndo());

    // A row the table refuses (b is NOT NULL) takes the others with it.
    if (!delegate.rowEditor()->newRow()->isOpen())
        openLine();
    else
        delegate.rowEditor()->newRowLine()->setFocus();
    paste(QStringLiteral("20\tx\tb20\n21\ty\n"));
    EXPECT_EQ(message.text(), Localizer::text("ChangeFailed").arg(QStringLiteral("NOT NULL constraint failed: t.b")));
    EXPECT_EQ(rows(), kOriginal);
    EXPECT_FALSE(delegate.editor()->canUndo());
}

TEST_F(PasteTest, CtrlVPastesInTheGridAloneAndIsInItsMenu)
{
    const auto* action = view.findChild<QAction*>(QStringLiteral("actionPaste"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcut(), QKeySequence(QKeySequence::Paste));
    EXPECT_TRUE(view.actions().contains(action));
    view.show();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.setFocus();
    selectCells({{1, 1}});
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(settled());
    EXPECT_EQ(scalar(QStringLiteral("SELECT a FROM t WHERE id = 2")), QStringLiteral("pasted"));

    // A view's rows take no paste.
    execute(QStringLiteral("SELECT * FROM t"));
    selectCells({{0, 1}});
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(settled());
    EXPECT_EQ(scalar(QStringLiteral("SELECT a FROM t WHERE id = 1")), QStringLiteral("a1"));
}
