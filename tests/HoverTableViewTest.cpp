#include "views/HoverTableView.h"

#include "PixelCheck.h"

#include <QHeaderView>
#include <QImage>
#include <QPaintEvent>
#include <QStandardItemModel>
#include <QTest>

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

TEST_F(HoverTableViewTest, RowUnderThePointerShowsTheBandUntilThePointerLeaves)
{
    QTest::mouseMove(view.viewport(), QPoint(kWidth / 2, 30));
    EXPECT_EQ(view.hoveredRow(), 1);
    QImage image = render();
    EXPECT_TRUE(colorNear(image.pixelColor(kWidth / 2, 30), Qt::white));
    EXPECT_TRUE(colorNear(image.pixelColor(0, 30), kBackground));
    EXPECT_TRUE(colorNear(image.pixelColor(kWidth / 2, 10), kBackground));

    QTest::mouseMove(&view, QPoint(kWidth + 50, 30));
    EXPECT_EQ(view.hoveredRow(), -1);
    image = render();
    EXPECT_TRUE(colorNear(image.pixelColor(kWidth / 2, 30), kBackground));
}

TEST_F(HoverTableViewTest, HoverRepaintsOnlyTheRowsThePointerEntersAndLeaves)
{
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
