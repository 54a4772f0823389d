#include "views/HoverTableRowView.h"

#include "views/PaletteTones.h"

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <utility>

namespace {

const QColor kSeparatorColor = QColor::fromRgbF(0.8f, 0.8f, 0.8f);
const QColor kSelectionFillColor = QColor::fromRgbF(0.82f, 0.82f, 0.82f);
const QColor kSelectionStrokeColor = QColor::fromRgbF(0.72f, 0.72f, 0.72f);
constexpr qreal kSelectionInset = 5.5;
constexpr qreal kSelectionCornerRadius = 10.0;

QColor transparent(QColor color)
{
    color.setAlphaF(0.0f);
    return color;
}

QPainterPath roundedBand(const QRectF& rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, kSelectionCornerRadius, kSelectionCornerRadius);
    return path;
}

void drawSmoothPath(QPainter& painter, const QPainterPath& path, const QPen& pen, const QBrush& brush)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(brush);
    painter.drawPath(path);
    painter.restore();
}

}  // namespace

QLinearGradient gradientWithTargetColor(const QColor& target)
{
    // Object mode stretches the band from the left to the right edge of whatever it fills.
    QLinearGradient gradient(0.0, 0.0, 1.0, 0.0);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    const QColor rgb = target.toRgb();
    gradient.setStops({{0.0, transparent(rgb)}, {0.35, rgb}, {0.65, rgb}, {1.0, transparent(rgb)}});
    return gradient;
}

void DrawSeparatorInRect(QPainter& painter, const QRectF& rect)
{
    static const QBrush separatorBand(gradientWithTargetColor(kSeparatorColor));
    painter.fillRect(rect, separatorBand);
}

void DrawSeparatorInRect(QPainter& painter, const QRectF& rect, const QPalette& palette)
{
    const QColor color = PaletteTones::adapted(kSeparatorColor, palette);
    if (color == kSeparatorColor) {
        DrawSeparatorInRect(painter, rect);
        return;
    }
    // A dark palette's band, kept while its colour stays: a paint draws many separators.
    static QColor bandColor;
    static QBrush band;
    if (color != bandColor) {
        bandColor = color;
        band = QBrush(gradientWithTargetColor(color));
    }
    painter.fillRect(rect, band);
}

HoverTableRowView::HoverTableRowView(const QRectF& bounds) : m_bounds(bounds)
{
}

void HoverTableRowView::setRepaintRequest(RepaintRequest request)
{
    m_repaintRequest = std::move(request);
}

QRectF HoverTableRowView::bounds() const
{
    return m_bounds;
}

QColor HoverTableRowView::backgroundColor() const
{
    return m_backgroundColor;
}

void HoverTableRowView::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
}

bool HoverTableRowView::isSelected() const
{
    return m_selected;
}

void HoverTableRowView::setSelected(bool selected)
{
    m_selected = selected;
}

HoverTableRowView::SelectionHighlightStyle HoverTableRowView::selectionHighlightStyle() const
{
    return m_selectionHighlightStyle;
}

void HoverTableRowView::setSelectionHighlightStyle(SelectionHighlightStyle style)
{
    m_selectionHighlightStyle = style;
}

void HoverTableRowView::setPalette(const QPalette& palette)
{
    m_palette = palette;
}

bool HoverTableRowView::mouseInside() const
{
    return m_mouseInside;
}

void HoverTableRowView::setMouseInside(bool inside)
{
    if (inside == m_mouseInside)
        return;
    m_mouseInside = inside;
    requestRepaint(m_bounds);
}

void HoverTableRowView::repaintAfterResize() const
{
    requestRepaint(m_selected || m_mouseInside ? m_bounds : separatorRect());
}

void HoverTableRowView::drawBackgroundInRect(QPainter& painter, const QRectF&) const
{
    painter.fillRect(m_bounds, m_backgroundColor);
    if (m_mouseInside)
        painter.fillRect(m_bounds, gradientWithTargetColor(PaletteTones::hoverBand(m_backgroundColor, m_palette)));
}

void HoverTableRowView::drawSelectionInRect(QPainter& painter, const QRectF&) const
{
    if (m_selectionHighlightStyle == SelectionHighlightStyle::None)
        return;
    drawSmoothPath(painter, roundedBand(selectionRect()),
                   QPen(PaletteTones::adapted(kSelectionStrokeColor, m_palette), 1.0),
                   PaletteTones::adapted(kSelectionFillColor, m_palette));
}

void HoverTableRowView::drawFocusAroundCell(QPainter& painter, const QRectF& cell) const
{
    drawSmoothPath(painter, bandAcross(cell), QPen(m_palette.color(QPalette::Active, QPalette::Highlight), 1.0), Qt::NoBrush);
}

void HoverTableRowView::drawSelectionAroundCell(QPainter& painter, const QRectF& cell) const
{
    if (m_selectionHighlightStyle == SelectionHighlightStyle::None)
        return;
    drawSmoothPath(painter, bandAcross(cell), QPen(PaletteTones::adapted(kSelectionStrokeColor, m_palette), 1.0),
                   PaletteTones::adapted(kSelectionFillColor, m_palette));
}

QPainterPath HoverTableRowView::bandAcross(const QRectF& cell) const
{
    // The rounded band cut to the cell's columns: its ends keep the band's round, its sides
    // run straight along the cell's edge pixels, clear of the text within the cell margins.
    QPainterPath columns;
    columns.addRect(QRectF(cell.left() + 0.5, m_bounds.top(), cell.width() - 1.0, m_bounds.height()));
    // The intersection leaves its outline open where it started: closed, it is stroked whole.
    QPainterPath outline = roundedBand(selectionRect()).intersected(columns);
    outline.closeSubpath();
    return outline;
}

void HoverTableRowView::drawSeparatorInRect(QPainter& painter, const QRectF&) const
{
    DrawSeparatorInRect(painter, separatorRect(), m_palette);
}

QRectF HoverTableRowView::separatorRect() const
{
    return QRectF(m_bounds.x(), m_bounds.bottom() - separatorThickness, m_bounds.width(),
                  separatorThickness);
}

QRectF HoverTableRowView::selectionRect() const
{
    return m_bounds.adjusted(kSelectionInset, kSelectionInset, -kSelectionInset, -kSelectionInset);
}

QRectF HoverTableRowView::selectionInterior() const
{
    // A radius beyond half the height or width is drawn as that half.
    const QRectF band = selectionRect();
    const qreal round = std::min({kSelectionCornerRadius, band.height() / 2, band.width() / 2});
    return band.adjusted(round, 0, -round, 0);
}

HoverTableRowView::BackgroundStyle HoverTableRowView::interiorBackgroundStyle()
{
    return BackgroundStyle::Light;
}

void HoverTableRowView::requestRepaint(const QRectF& rect) const
{
    if (m_repaintRequest)
        m_repaintRequest(rect);
}
