#include "views/HoverTableRowView.h"

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <utility>

namespace {

const QColor kHoverColor = Qt::white;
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
        painter.fillRect(m_bounds, gradientWithTargetColor(kHoverColor));
}

void HoverTableRowView::drawSelectionInRect(QPainter& painter, const QRectF&) const
{
    if (m_selectionHighlightStyle == SelectionHighlightStyle::None)
        return;
    QPainterPath path;
    path.addRoundedRect(m_bounds.adjusted(kSelectionInset, kSelectionInset, -kSelectionInset, -kSelectionInset),
                        kSelectionCornerRadius, kSelectionCornerRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kSelectionStrokeColor, 1.0));
    painter.setBrush(kSelectionFillColor);
    painter.drawPath(path);
    painter.restore();
}

void HoverTableRowView::drawSeparatorInRect(QPainter& painter, const QRectF&) const
{
    DrawSeparatorInRect(painter, separatorRect());
}

QRectF HoverTableRowView::separatorRect() const
{
    return QRectF(m_bounds.x(), m_bounds.bottom() - separatorThickness, m_bounds.width(),
                  separatorThickness);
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
