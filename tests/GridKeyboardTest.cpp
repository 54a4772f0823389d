#include "views/FilterHeader.h"
#include "views/LongTableView.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A grid between two fields in a shown window, with filters under its titles and an action
// on a key of its own, as the result grid has.
class GridKeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column)
                model.setItem(row, column, new QStandardItem(QStringLiteral("%1,%2").arg(row).arg(column)));
        }
        auto* layout = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        grid = new LongTableView(&window);
        filters = new FilterHeader(grid);
        grid->setHorizontalHeader(filters);
        grid->setModel(&model);
        after = new QLineEdit(&window);
        layout->addWidget(before);
        layout->addWidget(grid);
        layout->addWidget(after);
        gridAction = new QAction(grid);
        gridAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
        gridAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        grid->addAction(gridAction);
        window.resize(500, 400);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The filter fields are made once the header has its sections.
        ASSERT_TRUE(QTest::qWaitFor([&] { return filterField(2) != nullptr; }));
        grid->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->hasFocus(); }));
    }

    QLineEdit* filterField(int column) const
    {
        const QList<QLineEdit*> fields = filters->findChildren<QLineEdit*>();
        return column < fields.size() ? fields[column] : nullptr;
    }

    void makeCurrent(int row, int column)
    {
        grid->setCurrentIndex(model.index(row, column));
    }

    QStandardItemModel model;
    QWidget window;
    QLineEdit* before = nullptr;
    LongTableView* grid = nullptr;
    FilterHeader* filters = nullptr;
    QLineEdit* after = nullptr;
    QAction* gridAction = nullptr;
};

TEST_F(GridKeyboardTest, TabLeavesTheGridAndCtrlTabMovesBetweenCells)
{
    makeCurrent(1, 1);
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_FALSE(grid->hasFocus());
    EXPECT_EQ(grid->currentIndex(), model.index(1, 1));

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(before->hasFocus());
    EXPECT_EQ(grid->currentIndex(), model.index(1, 1));

    grid->setFocus();
    // Past the last column Ctrl+Tab goes on to the next row, and Ctrl+Shift+Tab back.
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QModelIndex expected;
    } moves[] = {
        {Qt::Key_Tab, Qt::ControlModifier, model.index(1, 2)},
        {Qt::Key_Tab, Qt::ControlModifier, model.index(2, 0)},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, model.index(1, 2)},
        {Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, model.index(1, 1)},
    };
    for (const auto& move : moves) {
        QTest::keyClick(grid, move.key, move.modifiers);
        EXPECT_TRUE(grid->hasFocus());
        EXPECT_EQ(grid->currentIndex(), move.expected);
        EXPECT_TRUE(grid->selectionModel()->isSelected(move.expected)) << "selected as Tab selects";
    }
}

TEST_F(GridKeyboardTest, CtrlFPutsTheCursorInTheCurrentColumnsFilterAndEscapeGivesItBack)
{
    filterField(2)->setText(QStringLiteral("old"));
    makeCurrent(1, 2);
    QTest::keySequence(grid, QKeySequence::Find);
    ASSERT_TRUE(filterField(2)->hasFocus());
    EXPECT_EQ(filterField(2)->selectedText(), QStringLiteral("old"));  // typing replaces it

    QTest::keyClick(filterField(2), Qt::Key_Escape);
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(filterField(2)->text(), QStringLiteral("old"));
    EXPECT_EQ(grid->currentIndex(), model.index(1, 2));

    // Without a current cell, the first column's.
    grid->selectionModel()->clearCurrentIndex();
    QTest::keySequence(grid, QKeySequence::Find);
    EXPECT_TRUE(filterField(0)->hasFocus());
}

TEST_F(GridKeyboardTest, AFilterKeepsTheGridsKeysForItsText)
{
    int triggered = 0;
    QObject::connect(gridAction, &QAction::triggered, gridAction, [&] { ++triggered; });
    QTest::keyClick(grid, Qt::Key_I, Qt::ControlModifier);
    ASSERT_EQ(triggered, 1);

    filterField(0)->setFocus();
    QTest::keyClick(filterField(0), Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(triggered, 1);
}

TEST_F(GridKeyboardTest, ShiftF10AndTheMenuKeyOpenTheContextMenuAtTheCurrentCell)
{
    struct Request
    {
        QContextMenuEvent::Reason reason;
        QPoint pos;
        QPoint globalPos;
    };
    struct MenuRequests : QObject
    {
        QList<Request> events;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() != QEvent::ContextMenu)
                return false;
            const auto* menu = static_cast<QContextMenuEvent*>(event);
            events.append({menu->reason(), menu->pos(), menu->globalPos()});
            return true;  // no menu is opened
        }
    } requests;
    grid->installEventFilter(&requests);
    makeCurrent(2, 1);
    QTest::keyClick(grid, Qt::Key_F10, Qt::ShiftModifier);
    QTest::keyClick(grid, Qt::Key_Menu);
    ASSERT_EQ(requests.events.size(), 2);
    const QRect cell = grid->visualRect(model.index(2, 1)).translated(grid->viewport()->pos());
    for (const Request& event : std::as_const(requests.events)) {
        EXPECT_EQ(event.reason, QContextMenuEvent::Keyboard);
        EXPECT_TRUE(cell.contains(event.pos)) << event.pos.x() << "," << event.pos.y();
        EXPECT_EQ(event.globalPos, grid->mapToGlobal(event.pos));
    }
}

}  // namespace
