#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QObject>
#include <QRectF>

#include <functional>

class QPainter;

// A horizontal band over whatever it fills: transparent at both ends, the full target
// colour from 35 % to 65 % of the width. The ends are the target colour with alpha 0.
QLinearGradient gradientWithTargetColor(const QColor& target);

// Draws the faded 0.8 grey separator band into rect; the band is made once per process.
void DrawSeparatorInRect(QPainter& painter, const QRectF& rect);

// The drawing and state of one table row: its background, the white band while the
// pointer is over it, the rounded grey selection and the separator along its bottom edge.
// A lightweight value: the table makes one for each row it paints or repaints, in the
// viewport's coordinates, and attaches a callback that schedules a repaint of a rectangle.
class HoverTableRowView
{
    Q_GADGET

public:
    enum class SelectionHighlightStyle { None = -1, Regular = 0, SourceList = 1 };
    Q_ENUM(SelectionHighlightStyle)

    enum class BackgroundStyle { Light = 0, Dark = 1 };

    using RepaintRequest = std::function<void(const QRectF&)>;

    static constexpr qreal separatorThickness = 1.0;

    explicit HoverTableRowView(const QRectF& bounds);

    void setRepaintRequest(RepaintRequest request);

    QRectF bounds() const;
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor& color);
    bool isSelected() const;
    void setSelected(bool selected);
    SelectionHighlightStyle selectionHighlightStyle() const;
    void setSelectionHighlightStyle(SelectionHighlightStyle style);

    bool mouseInside() const;
    // Repaints the whole row when the value changes, nothing otherwise.
    void setMouseInside(bool inside);

    // After a change of the row's width: a plain row repaints only its separator (its
    // fill is uniform), a selected or hovered row repaints whole.
    void repaintAfterResize() const;

    // The dirty rectangles are not used: each part is drawn whole and the painter clips.
    void drawBackgroundInRect(QPainter& painter, const QRectF& dirtyRect) const;
    void drawSelectionInRect(QPainter& painter, const QRectF& dirtyRect) const;
    void drawSeparatorInRect(QPainter& painter, const QRectF& dirtyRect) const;
    QRectF separatorRect() const;

    // The cells of a row draw as on a light background, selected or not.
    static BackgroundStyle interiorBackgroundStyle();

private:
    void requestRepaint(const QRectF& rect) const;

    QRectF m_bounds;
    RepaintRequest m_repaintRequest;
    QColor m_backgroundColor = Qt::white;
    bool m_selected = false;
    bool m_mouseInside = false;
    SelectionHighlightStyle m_selectionHighlightStyle = SelectionHighlightStyle::Regular;
};
