#include "views/HoverTableView.h"

#include "PixelCheck.h"
#include "views/CellToolTipDelegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

using Style = HoverTableView::SelectionHighlightStyle;

const QColor kBackground(90, 120, 90);
constexpr int kWidth = 200;
constexpr int kRowHeight = 20;

// Collects the regions that the viewport paints.
class PaintRecorder : public QObject
{
public:
    QRegion painted;

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// A borderless window without headers or scroll bars, so that the viewport is the whole
// widget, over a model of empty cells on a background unlike any colour drawn on it.
class HoverTableViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        view.setFrameShape(QFrame::NoFrame);
        view.horizontalHeader()->hide();
        view.verticalHeader()->hide();
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        QPalette palette = view.palette();
        palette.setColor(QPalette::Base, kBackground);
        view.setPalette(palette);
        view.setModel(&model);
        view.show();  // lays out the viewport at each resize
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        layOut(3, kRowHeight, 200);
    }

    void layOut(int rows, int rowHeight, int height)
    {
        view.verticalHeader()->setMinimumSectionSize(0);
        view.verticalHeader()->setDefaultSectionSize(rowHeight);
        model.setRowCount(rows);
        view.resize(kWidth, height);
        ASSERT_EQ(view.viewport()->size(), QSize(kWidth, height));
    }

    QImage render()
    {
        return view.viewport()->grab().toImage();
    }

    void selectRow(int row)
    {
        // Without making it the current row, which would draw the style's focus frame.
        view.selectionModel()->select(model.index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Starts recording once what the set-up asked for has been painted.
    void recordPaints()
    {
        view.viewport()->installEventFilter(&recorder);
        paintedAfter([] {});
    }

    // What the viewport paints for the requests that action leaves behind. A marker
    // request at the bottom right tells when they have all been painted.
    QRegion paintedAfter(const std::function<void()>& action)
    {
        const QRect marker(kWidth - 1, view.viewport()->height() - 1, 1, 1);
        recorder.painted = QRegion();
        action();
        view.viewport()->update(marker);
        if (!QTest::qWaitFor([&] { return recorder.painted.contains(marker); }))
            ADD_FAILURE() << "the viewport was not repainted";
        return recorder.painted - marker;
    }

    QRegion rows(std::initializer_list<int> numbers) const
    {
        QRegion region;
        for (const int row : numbers)
            region += QRect(0, row * kRowHeight, kWidth, kRowHeight);
        return region;
    }

    QStandardItemModel model{0, 2};
    HoverTableView view;
    PaintRecorder recorder;
};

}  // namespace

TEST_F(HoverTableViewTest, GridLinesFollowOneRowHeightApartBelowTheLastRow)
{
    const struct {
        const char* name;
        int rows;
        int rowHeight;
        int height;
        qreal pastLastRow;
        QList<qreal> lines;
    } cases[] = {
        {"three rows", 3, 20, 200, 60, {80, 100, 120, 140, 160, 180}},
        {"last line just above the bottom", 3, 20, 181, 60, {80, 100, 120, 140, 160, 180}},
        {"line on the bottom edge", 3, 20, 180, 60, {80, 100, 120, 140, 160}},
        {"no rows", 0, 20, 100, 0, {20, 40, 60, 80}},
        {"rows fill the view", 10, 20, 200, 200, {}},
        {"rows overflow the view", 50, 20, 200, 1000, {}},
        {"zero row height", 3, 0, 200, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        layOut(c.rows, c.rowHeight, c.height);
        EXPECT_EQ(view.yPositionPastLastRow(), c.pastLastRow);
        EXPECT_EQ(view.gridLinePositions(), c.lines);
    }
}

TEST_F(HoverTableViewTest, RulesEachRowAndTheSpaceBelowWithSeparatorsInsteadOfQtsGrid)
{
    const QImage image = render();

    QList<int> ruled;
    for (int y = 0; y < image.height(); ++y) {
        if (!colorNear(image.pixelColor(kWidth / 2, y), kBackground))
            ruled.append(y);
    }
    EXPECT_EQ(ruled, (QList<int>{19, 39, 59, 80, 100, 120, 140, 160, 180}));
    EXPECT_TRUE(colorNear(image.pixelColor(kWidth / 2, 19), QColor(204, 204, 204)));
    EXPECT_TRUE(colorNear(image.pixelColor(0, 19), kBackground));  // the band fades out at the ends

    for (int x = 0; x < kWidth; ++x) {
        if (!colorNear(image.pixelColor(x, 10), kBackground))
            ADD_FAILURE() << "a vertical line at x " << x;
    }
}

TEST_F(HoverTableViewTest, SelectedRowShowsTheRoundedSelectionUnlessTheStyleIsNone)
{
    model.setItem(1, 0, new QStandardItem(QStringLiteral("WWWWWW")));
    selectRow(1);
    const struct {
        Style style;
        QColor middle;
    } cases[] = {
        {Style::Regular, QColor(209, 209, 209)},
        {Style::SourceList, QColor(209, 209, 209)},
        {Style::None, kBackground},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << static_cast<int>(c.style));
        view.setSelectionHighlightStyle(c.style);
        const QImage image = render();
        EXPECT_TRUE(colorNear(image.pixelColor(150, 30), c.middle));
        EXPECT_TRUE(colorNear(image.pixelColor(150, 10), kBackground));

        // The cells draw as on a light background: dark text, no highlight fill.
        int darkest = 255;
        int bluish = 0;
        for (int y = 20; y < 40; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const QColor color = image.pixelColor(x, y);
                darkest = std::min(darkest, color.value());
                bluish += color.blue() > color.red() + 40 ? 1 : 0;
            }
        }
        EXPECT_LT(darkest, 90);
        EXPECT_EQ(bluish, 0);
    }
}

TEST_F(HoverTableViewTest, CellsSelectedOneByOneShowTheSelectionOnThoseCellsOnly)
{
    view.setSelectionBehavior(QAbstractItemView::SelectItems);
    view.horizontalHeader()->resizeSection(0, 100);
    view.horizontalHeader()->resizeSection(1, 100);
    const QColor selected(209, 209, 209);
    view.selectionModel()->select(model.index(1, 1), QItemSelectionModel::Select);
    QImage image = render();
    EXPECT_TRUE(colorNear(image.pixelColor(150, 30), selected));
    EXPECT_TRUE(colorNear(image.pixelColor(50, 30), kBackground)) << "the row's other cell is not selected";
    EXPECT_TRUE(colorNear(image.pixelColor(150, 10), kBackground));

    // Every cell of the row selected: the row's band, as when rows are selected whole.
    view.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select);
    image = render();
    for (const int x : {50, 100, 150})
        EXPECT_TRUE(colorNear(image.pixelColor(x, 30), selected)) << x;
}

TEST_F(HoverTableViewTest, RowUnderThePointerShowsTheBandUntilThePointerLeaves)
{
    QTest::mouseMove(view.viewport(), QPoint(kWidth / 2, 30));
    EXPECT_EQ(view.hoveredRow(), 1);
    QImage image = render();
    EXPECT_TRUE(colorNear(image.pixelColor(kWidth / 2, 30), Qt::white));
    EXPECT_TRUE(colorNear(image.pixelColor(0, 30), kBackground));
    EXPECT_TRUE(colorNear(image.pixelColor(kWidth / 2, 10), kBackground));

    // The pointer leaves, as Qt tells the viewport; a synthetic move outside the view gives
    // that only when no earlier test left Qt's idea of the pointer elsewhere.
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(kWidth / 2, 30));
    QCoreApplication::sendEvent(view.viewport(), &leave);
    EXPECT_EQ(view.hoveredRow(), -1);
    image = render();
    EXPECT_TRUE(colorNear(image.pixelColor(kWidth / 2, 30), kBackground));
}

TEST_F(HoverTableViewTest, HoverRepaintsOnlyTheRowsThePointerEntersAndLeaves)
{
    // The pointer starts below the rows, wherever an earlier test left it.
    QTest::mouseMove(view.viewport(), QPoint(100, 150));
    ASSERT_EQ(view.hoveredRow(), -1);
    recordPaints();
    const struct {
        const char* name;
        QPoint to;
        QRegion repainted;
    } steps[] = {
        {"onto row 1", {100, 30}, rows({1})},
        {"within row 1", {150, 35}, {}},
        {"onto row 2", {100, 50}, rows({1, 2})},
        {"below the rows", {100, 150}, rows({2})},
        {"out of the view", {kWidth + 50, 150}, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(paintedAfter([&] { QTest::mouseMove(view.viewport(), step.to); }), step.repainted);
    }
}

TEST_F(HoverTableViewTest, SelectingARowRepaintsItAcrossTheWholeWidth)
{
    view.horizontalHeader()->resizeSection(0, 30);
    view.horizontalHeader()->resizeSection(1, 30);
    recordPaints();
    EXPECT_EQ(paintedAfter([&] { selectRow(2); }) & rows({2}), rows({2}));
}

namespace {

// Pixels of the palette's highlight colour: the focus outline, or a style's focus frame.
int bluishPixelsIn(const QImage& image, const QRect& area)
{
    int bluish = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor color = image.pixelColor(x, y);
            bluish += color.blue() > color.red() + 40 && color.blue() > color.green() ? 1 : 0;
        }
    }
    return bluish;
}

}  // namespace

class HoverTableViewFocusTest : public HoverTableViewTest
{
protected:
    static constexpr int kFocusRowHeight = 28;

    void SetUp() override
    {
        HoverTableViewTest::SetUp();
        // Rows as high as the result table's, so that the band holds the text.
        layOut(3, kFocusRowHeight, 200);
        for (int column = 0; column < 2; ++column)
            model.setItem(1, column, new QStandardItem(QStringLiteral("WW")));
        // The styles draw their focus frame only once the keyboard has moved the focus.
        view.setAttribute(Qt::WA_KeyboardFocusChange);
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    }

    void focus()
    {
        view.setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.hasFocus(); }));
    }

    // The box around the dark pixels of the cell's text.
    QRect textInkOf(const QImage& image, int row, int column) const
    {
        const QRect cell = view.visualRect(model.index(row, column));
        QRect ink;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                if (image.pixelColor(x, y).value() < 60)
                    ink |= QRect(x, y, 1, 1);
            }
        }
        return ink;
    }
};

TEST_F(HoverTableViewFocusTest, TheFocusIsAnOutlineAroundTheCurrentCellThatNeverCrossesItsText)
{
    focus();
    const struct {
        const char* name;
        int column;
        int outlineX;  // a pixel of the outline's straight side, at the row's middle
    } cases[] = {
        {"first column", 0, 99},
        {"second column", 1, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.selectionModel()->setCurrentIndex(model.index(1, c.column),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        const QImage image = render();
        for (int column = 0; column < 2; ++column) {
            const QRect ink = textInkOf(image, 1, column);
            ASSERT_FALSE(ink.isEmpty()) << "column " << column;
            EXPECT_EQ(bluishPixelsIn(image, ink.adjusted(-1, -1, 1, 1)), 0) << "column " << column;
        }
        const int middle = kFocusRowHeight + kFocusRowHeight / 2;
        EXPECT_GT(bluishPixelsIn(image, QRect(c.outlineX, middle - 1, 1, 2)), 0);
        EXPECT_TRUE(colorNear(image.pixelColor(150 - 100 * c.column, middle), QColor(209, 209, 209)))
            << "the rest of the row shows the selection";
    }

    view.clearFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.hasFocus(); }));
    EXPECT_EQ(bluishPixelsIn(render(), view.viewport()->rect()), 0) << "no focus, no outline";
}

TEST_F(HoverTableViewFocusTest, TakingFocusWithoutACurrentCellShowsNothingSelectedAndTheFirstKeyGoesToTheFirstRow)
{
    focus();
    EXPECT_FALSE(view.currentIndex().isValid());
    const QImage image = render();
    for (int y = 0; y < 3 * kFocusRowHeight; ++y) {
        SCOPED_TRACE(testing::Message() << "y " << y);
        const QColor color = image.pixelColor(150, y);
        EXPECT_TRUE(colorNear(color, kBackground) || y % kFocusRowHeight == kFocusRowHeight - 1)
            << describeColor(color).toStdString();
    }

    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.currentIndex(), model.index(0, 0));
    EXPECT_TRUE(view.selectionModel()->isRowSelected(0, {}));
}

TEST_F(HoverTableViewTest, ADarkPaletteGetsDarkRowsWithAVisibleHoverBandSelectionAndSeparators)
{
    view.horizontalHeader()->resizeSection(0, kWidth);
    selectRow(0);
    // From another row, so that the pointer moves whatever test left it where.
    QTest::mouseMove(view.viewport(), QPoint(kWidth / 2, 10));
    QTest::mouseMove(view.viewport(), QPoint(kWidth / 2, 50));
    ASSERT_EQ(view.hoveredRow(), 2);
    const auto lightness = [](const QColor& color) { return color.lightness(); };
    const struct {
        const char* name;
        QColor base;
        QColor text;
        bool dark;
    } cases[] = {
        {"white", Qt::white, Qt::black, false},
        {"near white", QColor(0xF5, 0xF6, 0xF8), Qt::black, false},
        {"tinted", QColor(0xE6, 0xEA, 0xF0), Qt::black, false},
        {"dark", QColor(0x2A, 0x2A, 0x2A), QColor(0xEE, 0xEE, 0xEE), true},
        {"dark blue", QColor(0x1B, 0x22, 0x30), Qt::white, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPalette palette = view.palette();
        palette.setColor(QPalette::Base, c.base);
        palette.setColor(QPalette::Text, c.text);
        view.setPalette(palette);  // after the view is shown: it must follow
        const QImage image = render();

        const QColor row = image.pixelColor(kWidth / 2, 30);
        const QColor hovered = image.pixelColor(kWidth / 2, 50);
        const QColor selected = image.pixelColor(kWidth / 2, 10);
        const QColor separator = image.pixelColor(kWidth / 2, 39);
        EXPECT_TRUE(colorNear(row, c.base)) << describeColor(row).toStdString();
        EXPECT_GE(std::abs(lightness(hovered) - lightness(row)), 15) << describeColor(hovered).toStdString();
        EXPECT_GE(std::abs(lightness(separator) - lightness(row)), 15) << describeColor(separator).toStdString();
        EXPECT_GE(std::abs(lightness(selected) - lightness(row)), 15) << describeColor(selected).toStdString();
        EXPECT_EQ(lightness(selected) < 128, c.dark) << describeColor(selected).toStdString();
        if (!c.dark) {
            EXPECT_TRUE(colorNear(selected, QColor(209, 209, 209)));
            EXPECT_TRUE(colorNear(separator, QColor(204, 204, 204)));
        }
    }
}

TEST(HoverTableViewTintTest, TheTintedBaseFollowsTheInheritedPaletteToDarkAndBack)
{
    const QColor tint(0xF5, 0xF6, 0xF8);
    QWidget parent;
    parent.setPalette(QPalette(Qt::white));
    auto* const view = new HoverTableView(&parent);
    view->setBaseTint(tint);
    EXPECT_EQ(view->palette().color(QPalette::Base), tint);

    QPalette dark(QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
    dark.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    parent.setPalette(dark);
    const QColor darkBase = view->palette().color(QPalette::Base);
    EXPECT_LT(darkBase.lightness(), 80) << describeColor(darkBase).toStdString();
    EXPECT_NE(darkBase, dark.color(QPalette::Base)) << "still a tint of its own";

    parent.setPalette(QPalette(Qt::white));
    EXPECT_EQ(view->palette().color(QPalette::Base), tint);
}

TEST_F(HoverTableViewTest, AModelWithoutColumnsShowsAnEmptyGridWithNothingToScroll)
{
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layOut(50, kRowHeight, 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.verticalScrollBar()->isVisible(); }));

    model.setColumnCount(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.verticalScrollBar()->isVisible(); }));
    EXPECT_EQ(view.yPositionPastLastRow(), 0);
    const QImage image = render();
    EXPECT_TRUE(colorNear(image.pixelColor(kWidth / 2, 19), kBackground)) << "the grid starts one row down";
    EXPECT_TRUE(colorNear(image.pixelColor(kWidth / 2, 20), QColor(204, 204, 204)));
}

TEST_F(HoverTableViewTest, ACellCutShortByTheRoundedEndOffersItsTextAsATooltip)
{
    CellToolTipDelegate cells;
    view.setItemDelegate(&cells);
    const QString text = QStringLiteral("WWWW");
    auto* const item = new QStandardItem(text);
    item->setToolTip(text);
    model.setItem(0, 0, item);
    const int textWidth = view.fontMetrics().horizontalAdvance(text);
    const struct {
        const char* name;
        int columnWidth;
        QString toolTip;
    } cases[] = {
        {"room beside the rounded end", textWidth + 40, QString()},
        {"room in the cell, not beside the rounded end", textWidth + 12, text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.horizontalHeader()->resizeSection(0, c.columnWidth);
        const QPoint inCell = view.visualRect(model.index(0, 0)).center();
        QHelpEvent event(QEvent::ToolTip, inCell, view.viewport()->mapToGlobal(inCell));
        QApplication::sendEvent(view.viewport(), &event);
        EXPECT_EQ(QToolTip::text(), c.toolTip);
        QToolTip::hideText();
    }
}
