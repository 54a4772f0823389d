#include "views/HoverTableRowView.h"

#include "PixelCheck.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Style = HoverTableRowView::SelectionHighlightStyle;

const QColor kBackground(90, 120, 90);
const QColor kWhite = Qt::white;
const QColor kSelectionFill(209, 209, 209);    // 0.82 grey
const QColor kSelectionStroke(184, 184, 184);  // 0.72 grey
const QColor kSeparator(204, 204, 204);        // 0.8 grey

// Paints the row as the table does: background, selection of a selected row, separator.
QImage paint(const HoverTableRowView& row, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QRectF dirty(QPointF(), size);
    row.drawBackgroundInRect(painter, dirty);
    if (row.isSelected())
        row.drawSelectionInRect(painter, dirty);
    row.drawSeparatorInRect(painter, dirty);
    return image;
}

// Records the rectangles that a row asks to be repainted.
struct RepaintRecorder
{
    QList<QRectF> requests;

    void attachTo(HoverTableRowView& row)
    {
        row.setRepaintRequest([this](const QRectF& rect) { requests.append(rect); });
    }
};

}  // namespace

TEST(HoverTableRowViewTest, SeparatorRectIsTheBottomPointOfTheBounds)
{
    const struct {
        QRectF bounds;
        QRectF separator;
    } cases[] = {
        {{0, 0, 200, 24}, {0, 23, 200, 1}},
        {{10, 40, 150, 20}, {10, 59, 150, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "bounds y " << c.bounds.y());
        EXPECT_EQ(HoverTableRowView(c.bounds).separatorRect(), c.separator);
    }
}

TEST(HoverTableRowViewTest, OnlyAChangeOfMouseInsideRepaintsTheRow)
{
    const QRectF bounds(0, 40, 200, 20);
    HoverTableRowView row(bounds);
    RepaintRecorder recorder;
    recorder.attachTo(row);

    const struct {
        bool inside;
        qsizetype requestsAfter;
    } steps[] = {{false, 0}, {true, 1}, {true, 1}, {false, 2}, {false, 2}};
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "set to " << step.inside << ", expect " << step.requestsAfter);
        row.setMouseInside(step.inside);
        EXPECT_EQ(row.mouseInside(), step.inside);
        EXPECT_EQ(recorder.requests.size(), step.requestsAfter);
    }
    for (const QRectF& request : recorder.requests)
        EXPECT_EQ(request, bounds);
}

TEST(HoverTableRowViewTest, AResizeRepaintsThePlainRowsSeparatorAndOtherRowsWhole)
{
    const QRectF bounds(0, 40, 200, 20);
    const struct {
        bool selected;
        bool mouseInside;
        QRectF repainted;
    } cases[] = {
        {false, false, {0, 59, 200, 1}},
        {true, false, bounds},
        {false, true, bounds},
        {true, true, bounds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "selected " << c.selected << ", inside " << c.mouseInside);
        HoverTableRowView row(bounds);
        row.setSelected(c.selected);
        row.setMouseInside(c.mouseInside);
        RepaintRecorder recorder;
        recorder.attachTo(row);
        row.repaintAfterResize();
        EXPECT_EQ(recorder.requests, QList<QRectF>{c.repainted});
    }
}

TEST(HoverTableRowViewTest, GradientFadesTheTargetColourAtBothEnds)
{
    const QColor target(10, 200, 30);
    QColor clear = target;
    clear.setAlpha(0);
    const QGradientStops expected = {{0.0, clear}, {0.35, target}, {0.65, target}, {1.0, clear}};
    EXPECT_EQ(gradientWithTargetColor(target).stops(), expected);
}

TEST(HoverTableRowViewTest, SeparatorBandIsGreyInTheMiddleAndFadesTowardsTheEnds)
{
    QImage image(200, 1, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    DrawSeparatorInRect(painter, {0, 0, 200, 1});
    painter.end();

    for (const int x : {70, 100, 129})
        expectPixel(image, {x, 0}, kSeparator);
    QColor halfway = image.pixelColor(35, 0);
    EXPECT_NEAR(halfway.alpha(), 128, 8);
    halfway.setAlpha(255);
    EXPECT_TRUE(colorNear(halfway, kSeparator, 3)) << describeColor(halfway).toStdString();  // fades, never darkens
    int previousAlpha = -1;
    for (int x = 0; x <= 70; x += 10) {
        SCOPED_TRACE(testing::Message() << "x " << x);
        const int alpha = image.pixelColor(x, 0).alpha();
        EXPECT_GT(alpha, previousAlpha);
        EXPECT_NEAR(image.pixelColor(199 - x, 0).alpha(), alpha, 4);
        previousAlpha = alpha;
    }
    EXPECT_LE(image.pixelColor(0, 0).alpha(), 4);
}

TEST(HoverTableRowViewTest, DrawsTheBandUnderTheSelectionAsTheStateAsks)
{
    struct Probe
    {
        QPoint point;
        QColor color;
    };
    const QList<Probe> plainMiddle = {{{100, 10}, kBackground}, {{3, 20}, kBackground},
                                      {{100, 38}, kBackground}, {{100, 39}, kSeparator}};
    const QList<Probe> band = {{{100, 3}, kWhite}, {{0, 3}, kBackground}, {{199, 3}, kBackground}};
    const QList<Probe> pill = {{{100, 20}, kSelectionFill}, {{5, 20}, kSelectionStroke},
                               {{100, 5}, kSelectionStroke}, {{3, 20}, kBackground},
                               {{6, 6}, kBackground}};  // outside the rounded corner
    const struct {
        const char* name;
        bool selected;
        bool mouseInside;
        Style style;
        QList<Probe> probes;
    } cases[] = {
        {"plain", false, false, Style::Regular, plainMiddle},
        {"hovered", false, true, Style::Regular, band + QList<Probe>{{{100, 20}, kWhite}}},
        {"selected", true, false, Style::Regular, pill},
        {"selected source list", true, false, Style::SourceList, pill},
        {"selected, style none", true, false, Style::None, plainMiddle},
        {"selected and hovered", true, true, Style::Regular,
         band + QList<Probe>{{{100, 20}, kSelectionFill}, {{5, 20}, kSelectionStroke}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HoverTableRowView row({0, 0, 200, 40});
        row.setBackgroundColor(kBackground);
        row.setSelected(c.selected);
        row.setMouseInside(c.mouseInside);
        row.setSelectionHighlightStyle(c.style);
        const QImage image = paint(row, {200, 40});
        for (const Probe& probe : c.probes)
            expectPixel(image, probe.point, probe.color);
    }
}
