#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QObject>
#include <QPalette>
#include <QRectF>

#include <functional>

class QPainterPath;

class QPainter;

// A horizontal band over whatever it fills: transparent at both ends, the full target
// colour from 35 % to 65 % of the width. The ends are the target colour with alpha 0.
QLinearGradient gradientWithTargetColor(const QColor& target);

// Draws the faded 0.8 grey separator band into rect; the band is made once per process.
void DrawSeparatorInRect(QPainter& painter, const QRectF& rect);
// The same band in the separator colour carried over to the palette (PaletteTones): on a
// light palette the 0.8 grey band above. A band is made again only when the colour changes.
void DrawSeparatorInRect(QPainter& painter, const QRectF& rect, const QPalette& palette);

// The drawing and state of one table row: its background, the band while the pointer is
// over it, the rounded grey selection and the separator along its bottom edge. Its colours
// are those of a light palette; on a dark palette they are carried over (PaletteTones).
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
    // The palette of the table: whether it is dark, and its colour for keyboard focus.
    void setPalette(const QPalette& palette);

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
    // Where the rounded selection lies: the bounds inset on every side.
    QRectF selectionRect() const;
    // The selection without its rounded ends: what the cells show within it stays clear of
    // the selection's outline and of the focus outline.
    QRectF selectionInterior() const;
    // The keyboard focus on a cell of this row: an outline in the palette's highlight colour
    // around the cell, within the selection's top and bottom edges and rounded as the
    // selection is, so that it runs between the texts of the cells and never through them.
    // Spanning the whole row, it traces the selection's own outline.
    void drawFocusAroundCell(QPainter& painter, const QRectF& cell) const;
    // A cell selected on its own in a row not selected whole: the selection's band cut to
    // the cell's columns, filled and outlined as the selection is.
    void drawSelectionAroundCell(QPainter& painter, const QRectF& cell) const;

    // The cells of a row draw as on a light background, selected or not.
    static BackgroundStyle interiorBackgroundStyle();

private:
    void requestRepaint(const QRectF& rect) const;
    // The rounded band cut to a cell's columns, closed.
    QPainterPath bandAcross(const QRectF& cell) const;

    QRectF m_bounds;
    RepaintRequest m_repaintRequest;
    QColor m_backgroundColor = Qt::white;
    QPalette m_palette;
    bool m_selected = false;
    bool m_mouseInside = false;
    SelectionHighlightStyle m_selectionHighlightStyle = SelectionHighlightStyle::Regular;
};
