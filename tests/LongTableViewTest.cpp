/*
 * Tests RowWindowModel, which exposes a window of at most a fixed number of rows out of a much
 * longer list and maps model rows to whole-list rows. It also tests LongTableView, which, given
 * such a model, shows a scroll bar spanning the whole list in place of the native one.
 * WholeRowNumbers fills each cell with its whole-list row number, so any shown cell tells where in
 * the list it is. NotificationLog records the model's signals as short texts to compare with
 * expected sequences. The view tests scroll by bar, keys and wheel across window edges and check
 * that the bar, current row and selection agree with what is drawn.
 */
#include "views/LongTableView.h"

#include "views/RowWindowModel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Far more rows than the window holds, yet fewer than an int can count, so the whole-list bar can
// still use one unit per row.
constexpr qint64 kTotalRows = 200'000'000;
constexpr int kCapacity = 1000;
constexpr int kRowHeight = 20;

// Each cell shows the number of its row in the whole list, computed on demand.
class WholeRowNumbers : public RowWindowModel
{
public:
    // resetRows is called without the begin and end reset pair that restart adds; no view or
    // tester is attached to the model yet at this point.
    WholeRowNumbers(qint64 total, int capacity)
    {
        setWindowCapacity(capacity);
        resetRows(total);
    }

    using RowWindowModel::setTotalRows;

    // The model is reset to the new total first, and the window is then moved as a separate step,
    // so the start applies to the new total and may be clamped. Each case begins from a known
    // window this way.
    void restart(qint64 total, qint64 windowStart = 0)
    {
        beginResetModel();
        resetRows(total);
        endResetModel();
        setWindowStart(windowStart);
    }

    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_columns;
    }

    // The rows stay.
    void setColumns(int columns)
    {
        beginResetModel();
        m_columns = columns;
        endResetModel();
    }

    // The display text is the whole-list row found from the model row by wholeRow. Invalid indexes
    // and other roles give an empty QVariant.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole)
            return {};
        return QString::number(wholeRow(index.row()));
    }

private:
    int m_columns = 2;
};

// The model's notifications, in order, as short texts.
class NotificationLog : public QObject
{
public:
    QStringList entries;

    // The connections belong to this object and end with it. Each case creates its log after
    // restart, so reset notifications are never recorded.
    explicit NotificationLog(RowWindowModel& model)
    {
        connect(&model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int last) { log("+%1..%2", first, last); });
        connect(&model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex&, int first, int last) { log("-%1..%2", first, last); });
        connect(&model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
            entries << QStringLiteral("data %1,%2..%3,%4").arg(from.row()).arg(from.column()).arg(to.row()).arg(to.column());
        });
        connect(&model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation orientation, int first, int last) {
            log(orientation == Qt::Vertical ? "vertical header %1..%2" : "horizontal header %1..%2", first, last);
        });
        connect(&model, &RowWindowModel::windowMoved, this,
                [this](qint64 start, qint64 delta) { log("moved to %1 by %2", start, delta); });
        connect(&model, &RowWindowModel::totalRowsChanged, this,
                [this](qint64 total) { entries << QStringLiteral("total %1").arg(total); });
    }

private:
    // The format holds two markers, filled in order with a and b.
    void log(const char* format, qint64 a, qint64 b) { entries << QString::fromLatin1(format).arg(a).arg(b); }
};

// The tester watches the model throughout every test and fails fatally on any inconsistent
// notification, such as a row count that disagrees with the inserts and removals announced.
class RowWindowModelTest : public testing::Test
{
protected:
    WholeRowNumbers model{0, kCapacity};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

}  // namespace

// Each case restarts the model, takes a persistent index on a row expected to stay, and changes
// the total. Take "ends in a window in the middle": total 5000 with the window at 2000. The new
// total 2600 leaves only 600 rows, so rows 600..999 are removed. The window then moves back to
// 1600 by inserting 400 rows at the top, and whole row 2100 ends up at model row 500.
TEST_F(RowWindowModelTest, ChangingTheTotalAnnouncesTheRowsThatEnterOrLeaveTheWindow)
{
    const struct {
        const char* name;
        qint64 total;
        qint64 start;
        qint64 newTotal;
        QStringList notifications;
        qint64 newStart;
        qint64 keptWholeRow;  // a row that stays in the window, -1 for none
    } cases[] = {
        {"grows a short window", 500, 0, 1500, {"+500..999", "total 1500"}, 0, 100},
        {"grows past a full window", 5000, 2000, 9000, {"total 9000"}, 2000, 2500},
        {"shrinks past the window", 5000, 0, 3000, {"total 3000"}, 0, 10},
        {"shrinks a short window", 800, 0, 300, {"-300..799", "total 300"}, 0, 299},
        {"ends in a window in the middle", 5000, 2000, 2600, {"-600..999", "+0..399", "total 2600"}, 1600, 2100},
        {"ends in the window at the end", 5000, 4000, 4500, {"-500..999", "+0..499", "total 4500"}, 3500, 4200},
        {"ends before the window", 5000, 4000, 700, {"-0..999", "+0..699", "total 700"}, 0, -1},
        {"empties", 5000, 4000, 0, {"-0..999", "total 0"}, 0, -1},
        {"stays the same", 5000, 4000, 5000, {}, 4000, 4500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model.restart(c.total, c.start);
        // modelRow gives -1 for a whole row outside the window, so in cases with -1 the persistent
        // index is invalid from the start and is left unchecked.
        const QPersistentModelIndex kept = model.index(model.modelRow(c.keptWholeRow), 0);
        NotificationLog log(model);

        model.setTotalRows(c.newTotal);

        EXPECT_EQ(log.entries, c.notifications);
        EXPECT_EQ(model.totalRows(), c.newTotal);
        EXPECT_EQ(model.windowStart(), c.newStart);
        // The row count is what remains after the start, capped at the capacity.
        EXPECT_EQ(model.rowCount(), std::min<qint64>(c.newTotal - c.newStart, kCapacity));
        if (c.keptWholeRow >= 0) {
            ASSERT_TRUE(kept.isValid());
            EXPECT_EQ(model.wholeRow(kept.row()), c.keptWholeRow);
            EXPECT_EQ(kept.data().toString(), QString::number(c.keptWholeRow));
        }
    }
}

// A move keeps the row count, so it is announced as a change of all data and vertical headers in
// the window, followed by windowMoved with the new start and the distance. The start is clamped so
// that a full window still fits. For example, with total 5000, a target of 99999 stops at 4000, a
// move of 3000 from 1000. A list shorter than the window cannot move, so nothing is emitted.
TEST_F(RowWindowModelTest, MovingTheWindowChangesEveryCellWithinTheList)
{
    const struct {
        const char* name;
        qint64 total;
        qint64 start;
        qint64 to;
        QStringList notifications;
        qint64 newStart;
    } cases[] = {
        {"down", 5000, 0, 2000, {"data 0,0..999,1", "vertical header 0..999", "moved to 2000 by 2000"}, 2000},
        {"past the end", 5000, 1000, 99999, {"data 0,0..999,1", "vertical header 0..999", "moved to 4000 by 3000"}, 4000},
        {"above the top", 5000, 2000, -5, {"data 0,0..999,1", "vertical header 0..999", "moved to 0 by -2000"}, 0},
        {"nowhere", 5000, 2000, 2000, {}, 2000},
        {"in a list shorter than the window", 500, 0, 100, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model.restart(c.total, c.start);
        NotificationLog log(model);

        model.setWindowStart(c.to);

        EXPECT_EQ(log.entries, c.notifications);
        EXPECT_EQ(model.windowStart(), c.newStart);
        EXPECT_EQ(model.index(0, 1).data().toString(), QString::number(c.newStart));
        // Vertical headers number rows from one, so model row 0 shows newStart + 1.
        EXPECT_EQ(model.headerData(0, Qt::Vertical).toLongLong(), c.newStart + 1);
        EXPECT_EQ(model.modelRow(c.newStart + 10), 10);
        EXPECT_EQ(model.modelRow(c.newStart - 1), -1);
        EXPECT_EQ(model.modelRow(c.newStart + model.rowCount()), -1);
    }
}

namespace {

// A shown view over 200 million numbered rows, of which the model holds a thousand at a time.
class LongTableViewTest : public testing::Test
{
protected:
    // Fixed 20-pixel rows with no minimum size make rowsThatFit exact. The view is exposed before
    // any geometry is measured, and a current index is set so that keyboard navigation starts at
    // row 0.
    void SetUp() override
    {
        view.verticalHeader()->setMinimumSectionSize(0);
        view.verticalHeader()->setDefaultSectionSize(kRowHeight);
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setSelectionMode(QAbstractItemView::SingleSelection);
        view.setModel(&model);
        view.resize(400, 300);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.setCurrentIndex(model.index(0, 0));
    }

    // The bar is found by its object name, so the result is null if the view has none.
    QScrollBar* wholeBar() const
    {
        return view.findChild<QScrollBar*>(QStringLiteral("wholeTableScrollBar"));
    }

    // The number in the row at the given height of the viewport; -1 for no row.
    qint64 rowShownAt(int y) const
    {
        const QModelIndex index = view.indexAt(QPoint(5, y));
        return index.isValid() ? index.data().toLongLong() : -1;
    }

    qint64 topRowShown() const { return rowShownAt(0); }
    qint64 currentRow() const { return model.wholeRow(view.currentIndex().row()); }
    // Integer division counts only the rows that fit fully in the viewport.
    int rowsThatFit() const { return view.viewport()->height() / kRowHeight; }

    // The bar value, the view's own top whole row and the row actually drawn at the top must all
    // agree.
    void expectBarAtTopRowShown() const
    {
        EXPECT_EQ(wholeBar()->value(), topRowShown());
        EXPECT_EQ(view.topWholeRow(), topRowShown());
    }

    // Sends one synthetic wheel event straight to the viewport. Each notch is 120 angle units, and
    // a negative y delta scrolls down, so positive notches move down the list.
    void wheel(int notches)
    {
        const QPoint at(50, 50);
        QWheelEvent event(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
    }

    // The view is declared last and so is destroyed first, before the tester and the model it
    // shows.
    WholeRowNumbers model{kTotalRows, kCapacity};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    LongTableView view;
};

}  // namespace

// A HoverTableView of the same size over a plain model shows where the native bar would sit. The
// whole-list bar must take exactly that place and leave the viewport with the same geometry, while
// the view's own native bar stays hidden. The range runs to the last full page, one unit per row.
TEST_F(LongTableViewTest, WholeListBarStandsWhereTheNativeBarWouldAndSpansTheWholeList)
{
    QStandardItemModel plainModel(1000, 2);
    HoverTableView plain;
    plain.verticalHeader()->setDefaultSectionSize(kRowHeight);
    plain.setModel(&plainModel);
    plain.resize(view.size());
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));

    ASSERT_NE(wholeBar(), nullptr);
    EXPECT_TRUE(wholeBar()->isVisible());
    EXPECT_FALSE(view.verticalScrollBar()->isVisible());
    const QScrollBar* native = plain.verticalScrollBar();
    EXPECT_EQ(wholeBar()->geometry(), QRect(native->mapTo(&plain, QPoint(0, 0)), native->size()));
    EXPECT_EQ(view.viewport()->geometry(), plain.viewport()->geometry());

    EXPECT_EQ(wholeBar()->maximum(), kTotalRows - rowsThatFit());
    EXPECT_EQ(wholeBar()->pageStep(), rowsThatFit());
    expectBarAtTopRowShown();
}

// Ctrl+End must reach the last whole row even though it lies far outside the first window. That
// row must be drawn at the bottom edge with the bar at its maximum.
TEST_F(LongTableViewTest, CtrlEndGoesToTheLastRowOfTheListAndCtrlHomeToTheFirst)
{
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(currentRow(), kTotalRows - 1);
    EXPECT_EQ(view.currentIndex().data().toLongLong(), kTotalRows - 1);
    EXPECT_TRUE(view.viewport()->rect().contains(view.visualRect(view.currentIndex())));
    EXPECT_EQ(rowShownAt(rowsThatFit() * kRowHeight - 1), kTotalRows - 1);
    EXPECT_EQ(wholeBar()->value(), wholeBar()->maximum());
    expectBarAtTopRowShown();

    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(currentRow(), 0);
    EXPECT_EQ(topRowShown(), 0);
    expectBarAtTopRowShown();
}

// The cases include a value inside the window just reached and one just past the first window, so
// moves both within and across windows are covered. The top row and the last fully visible row
// must follow the bar value.
TEST_F(LongTableViewTest, MovingTheWholeListBarShowsThoseRows)
{
    const struct {
        const char* name;
        qint64 value;
    } cases[] = {
        {"middle", (kTotalRows - rowsThatFit()) / 2},
        {"inside the window", (kTotalRows - rowsThatFit()) / 2 + 100},
        {"end", kTotalRows - rowsThatFit()},
        {"just past the first window", kCapacity + 3},
        {"top", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wholeBar()->setValue(static_cast<int>(c.value));
        EXPECT_EQ(topRowShown(), c.value);
        EXPECT_EQ(rowShownAt((rowsThatFit() - 1) * kRowHeight), c.value + rowsThatFit() - 1);
        expectBarAtTopRowShown();
    }
    wholeBar()->setValue(wholeBar()->maximum());
    EXPECT_EQ(rowShownAt(rowsThatFit() * kRowHeight - 1), kTotalRows - 1);
}

// Five billion rows exceed what an int bar can count, so each bar unit covers several rows, and
// rowsPerUnit is that ratio. The middle position may be off by two units' worth of rows, but the
// maximum must still reach the last full page exactly.
TEST_F(LongTableViewTest, ListLongerThanAnIntCountsCanScrollItsBarAllTheWay)
{
    const qint64 total = 5'000'000'000;
    model.restart(total);
    const qint64 lastTop = total - rowsThatFit();
    const qint64 rowsPerUnit = lastTop / wholeBar()->maximum();
    ASSERT_GT(rowsPerUnit, 1);

    wholeBar()->setValue(wholeBar()->maximum() / 2);
    EXPECT_NEAR(topRowShown(), lastTop / 2, 2 * rowsPerUnit);
    EXPECT_EQ(wholeBar()->value(), wholeBar()->maximum() / 2);

    wholeBar()->setValue(wholeBar()->maximum());
    EXPECT_EQ(topRowShown(), lastTop);
    EXPECT_EQ(rowShownAt(rowsThatFit() * kRowHeight - 1), total - 1);
    EXPECT_EQ(wholeBar()->value(), wholeBar()->maximum());
}

// Starting mid-list, each case repeats one kind of scroll until the model's window moves, at most
// 2000 times. At every step it asserts that the top row or the current row moved by exactly the
// expected amount, so no row is skipped or repeated when the window shifts. Wheel cases move the
// top row by the system's wheel lines per notch. Key cases also check that the current row stays
// visible and selected.
TEST_F(LongTableViewTest, ScrollingAcrossTheEdgeOfTheWindowKeepsTheRowsContinuous)
{
    const int wheelRows = QApplication::wheelScrollLines();
    const struct {
        const char* name;
        std::function<void()> scroll;
        qint64 topStep;      // how far the top row moves per scroll, 0 when checked on the current row
        qint64 currentStep;  // how far the current row moves, 0 when unchanged
    } cases[] = {
        {"wheel down", [this] { wheel(1); }, wheelRows, 0},
        {"wheel up", [this] { wheel(-1); }, -wheelRows, 0},
        {"page down", [this] { QTest::keyClick(&view, Qt::Key_PageDown); }, 0, rowsThatFit()},
        {"page up", [this] { QTest::keyClick(&view, Qt::Key_PageUp); }, 0, -rowsThatFit()},
        {"arrow down", [this] { QTest::keyClick(&view, Qt::Key_Down); }, 0, 1},
        {"arrow up", [this] { QTest::keyClick(&view, Qt::Key_Up); }, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.scrollToWholeRow(kTotalRows / 2);
        // The current row is placed on the top shown row so that page and arrow moves start from a
        // visible row.
        view.setCurrentIndex(view.indexAt(QPoint(5, 5)));
        const qint64 firstStart = model.windowStart();
        for (int step = 0; step < 2 * kCapacity && model.windowStart() == firstStart; ++step) {
            const qint64 top = topRowShown();
            const qint64 current = currentRow();
            c.scroll();
            QCoreApplication::processEvents();  // as between two events from the user
            if (c.topStep != 0) {
                ASSERT_EQ(topRowShown(), top + c.topStep) << "step " << step;
            }
            ASSERT_EQ(currentRow(), current + c.currentStep) << "step " << step;
            ASSERT_EQ(view.currentIndex().data().toLongLong(), current + c.currentStep);
            if (c.currentStep != 0) {
                ASSERT_TRUE(view.viewport()->rect().contains(view.visualRect(view.currentIndex())));
                ASSERT_EQ(view.selectionModel()->selectedRows().value(0), view.currentIndex());
            }
        }
        EXPECT_NE(model.windowStart(), firstStart) << "the window never moved";
        expectBarAtTopRowShown();
    }
}

// Two rows are selected, 600 and 100 into the window. Moving the window by 300 drops the row at
// 100 out of it, so only the row at 600 stays selected, now at model row 300, and the current
// index keeps its column 1. The top row drawn must not change, because only the window moved, not
// the view.
TEST_F(LongTableViewTest, SelectionStaysOnTheSameRowsOfTheListWhenTheWindowMoves)
{
    view.setSelectionMode(QAbstractItemView::MultiSelection);
    view.scrollToWholeRow(5000);
    const qint64 start = model.windowStart();
    const qint64 staying = start + 600;
    const qint64 leaving = start + 100;
    view.selectionModel()->setCurrentIndex(model.index(model.modelRow(staying), 1), QItemSelectionModel::NoUpdate);
    for (const qint64 row : {staying, leaving})
        view.selectionModel()->select(model.index(model.modelRow(row), 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const qint64 top = topRowShown();

    model.setWindowStart(start + 300);

    const QModelIndexList selected = view.selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().row(), 600 - 300);
    EXPECT_EQ(selected.first().data().toLongLong(), staying);
    EXPECT_EQ(view.currentIndex().data().toLongLong(), staying);
    EXPECT_EQ(view.currentIndex().column(), 1);
    EXPECT_EQ(topRowShown(), top);
    expectBarAtTopRowShown();
}

// With three rows nothing needs scrolling, so the bar is hidden and the viewport reaches the right
// edge of the contents. Growing the total afterwards must keep row 1200 at the top while the bar's
// maximum follows the new total.
TEST_F(LongTableViewTest, GrowingListExtendsTheBarWithoutMovingTheView)
{
    model.restart(3);
    EXPECT_FALSE(wholeBar()->isVisible());
    EXPECT_EQ(view.viewport()->geometry().right(), view.contentsRect().right());

    model.setTotalRows(5000);
    view.scrollToWholeRow(1200);
    EXPECT_TRUE(wholeBar()->isVisible());
    EXPECT_EQ(wholeBar()->maximum(), 5000 - rowsThatFit());

    model.setTotalRows(kTotalRows);
    EXPECT_EQ(wholeBar()->maximum(), kTotalRows - rowsThatFit());
    EXPECT_EQ(topRowShown(), 1200);
    expectBarAtTopRowShown();
}

// Each case builds a LongTableView over a plain model, once directly and once after it had a
// window model. The native bar, its policy and the per-pixel scroll mode must be kept, and the
// viewport must end where the native bar begins. The whole-list bar exists but stays hidden.
TEST_F(LongTableViewTest, OtherModelsKeepTheNativeScrolling)
{
    QStandardItemModel plainModel(1000, 2);
    const struct {
        const char* name;
        std::function<void(LongTableView&)> prepare;
    } cases[] = {
        {"plain from the start", [](LongTableView&) {}},
        {"after a window model", [this](LongTableView& v) { v.setModel(&model); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LongTableView plain;
        plain.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        c.prepare(plain);
        plain.setModel(&plainModel);
        plain.setCurrentIndex(plainModel.index(0, 0));
        plain.resize(view.size());
        plain.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));

        EXPECT_EQ(plain.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        EXPECT_EQ(plain.verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
        EXPECT_TRUE(plain.verticalScrollBar()->isVisible());
        EXPECT_FALSE(plain.findChild<QScrollBar*>(QStringLiteral("wholeTableScrollBar"))->isVisible());
        EXPECT_EQ(plain.viewport()->geometry().right() + 1, plain.verticalScrollBar()->mapTo(&plain, QPoint()).x());
        QTest::keyClick(&plain, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(plain.currentIndex().row(), 999);
        EXPECT_EQ(plain.verticalScrollBar()->value(), plain.verticalScrollBar()->maximum());
    }
}

// Removing all columns hides the whole-list bar even though the rows remain, and restoring them
// shows it again.
TEST_F(LongTableViewTest, RowsWithoutColumnsLeaveNothingToScroll)
{
    ASSERT_TRUE(wholeBar()->isVisible());
    model.setColumns(0);
    EXPECT_FALSE(wholeBar()->isVisible());
    model.setColumns(2);
    EXPECT_TRUE(wholeBar()->isVisible());
}
