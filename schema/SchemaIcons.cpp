#include "schema/SchemaIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Drawn on a 16-unit square, at twice the pixels for sharp edges on scaled displays.
constexpr int kSide = 16;
constexpr int kPixelScale = 2;

const QColor kTableColour(0x3a, 0x7b, 0xd5);
const QColor kViewColour(0x8e, 0x5c, 0xc9);
const QColor kIndexColour(0x2e, 0xa0, 0x6a);
const QColor kTriggerColour(0xe0, 0x8a, 0x1e);
const QColor kColumnColour(0x8c, 0x93, 0x9c);
const QColor kKeyColour(0xd9, 0xa4, 0x06);
const QColor kForeignColour(0x1f, 0x9e, 0xb8);

void drawGrid(QPainter& painter, const QColor& colour, bool dashed)
{
    // A light sheet under the lines: the picture stays apart from a selection of its colour.
    painter.setPen(QPen(colour, 1.2, dashed ? Qt::DashLine : Qt::SolidLine));
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 1.5, 1.5);
    painter.fillRect(QRectF(1.5, 2.5, 13, 3), colour);
    painter.setPen(QPen(colour, 1));
    painter.drawLine(QPointF(1.5, 9.5), QPointF(14.5, 9.5));
    painter.drawLine(QPointF(6, 5.5), QPointF(6, 13.5));
    painter.drawLine(QPointF(10.5, 5.5), QPointF(10.5, 13.5));
}

void drawIndex(QPainter& painter)
{
    // Bars growing in order: what an index keeps.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kIndexColour);
    for (int bar = 0; bar < 4; ++bar) {
        const qreal height = 4 + bar * 3;
        painter.drawRoundedRect(QRectF(1.5 + bar * 3.5, 14.5 - height, 2.6, height), 0.8, 0.8);
    }
}

void drawTrigger(QPainter& painter)
{
    QPainterPath bolt;
    bolt.moveTo(9.5, 1);
    bolt.lineTo(3.5, 9);
    bolt.lineTo(7.5, 9);
    bolt.lineTo(6, 15);
    bolt.lineTo(12.5, 6.5);
    bolt.lineTo(8.5, 6.5);
    bolt.closeSubpath();
    painter.setPen(QPen(kTriggerColour.darker(130), 0.8));
    painter.setBrush(kTriggerColour);
    painter.drawPath(bolt);
}

void drawColumn(QPainter& painter, const QColor& colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(4.5, 2, 7, 12), 1.5, 1.5);
    painter.setBrush(colour.lighter(160));
    painter.drawRect(QRectF(5.5, 5, 5, 1));
    painter.drawRect(QRectF(5.5, 8, 5, 1));
    painter.drawRect(QRectF(5.5, 11, 5, 1));
}

void drawKey(QPainter& painter)
{
    painter.setPen(QPen(kKeyColour.darker(125), 1));
    painter.setBrush(kKeyColour);
    painter.drawEllipse(QRectF(1, 4, 7.5, 7.5));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kKeyColour, 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(8, 7.75), QPointF(14.5, 7.75));
    painter.drawLine(QPointF(12.5, 7.75), QPointF(12.5, 11));
    painter.drawLine(QPointF(14.5, 7.75), QPointF(14.5, 10));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0xf4, 0xd0));
    painter.drawEllipse(QRectF(3, 6.5, 2.5, 2.5));
}

void drawForeignKey(QPainter& painter)
{
    // A column with an arrow out of it: it points at another table.
    drawColumn(painter, kColumnColour);
    painter.setPen(QPen(kForeignColour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(7, 8), QPointF(14, 8));
    painter.drawPolyline(QList<QPointF>{QPointF(11, 5), QPointF(14.2, 8), QPointF(11, 11)});
}

void drawGenerated(QPainter& painter)
{
    drawColumn(painter, kColumnColour);
    QFont font = painter.font();
    font.setPixelSize(9);
    font.setBold(true);
    font.setItalic(true);
    painter.setFont(font);
    painter.setPen(kViewColour);
    painter.drawText(QRectF(7, 6, 9, 10), Qt::AlignCenter, QStringLiteral("f"));
}

QIcon draw(SchemaIcons::Kind kind)
{
    QPixmap pixmap(kSide * kPixelScale, kSide * kPixelScale);
    pixmap.setDevicePixelRatio(kPixelScale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case SchemaIcons::Kind::Table: drawGrid(painter, kTableColour, false); break;
    case SchemaIcons::Kind::View: drawGrid(painter, kViewColour, true); break;
    case SchemaIcons::Kind::Index: drawIndex(painter); break;
    case SchemaIcons::Kind::Trigger: drawTrigger(painter); break;
    case SchemaIcons::Kind::Column: drawColumn(painter, kColumnColour); break;
    case SchemaIcons::Kind::PrimaryKey: drawKey(painter); break;
    case SchemaIcons::Kind::ForeignKey: drawForeignKey(painter); break;
    case SchemaIcons::Kind::Generated: drawGenerated(painter); break;
    }
    painter.end();
    return QIcon(pixmap);
}

}  // namespace

QIcon SchemaIcons::icon(Kind kind)
{
    // Drawn once each, on the window's thread, and shared by every row that shows one.
    static QHash<Kind, QIcon> drawn;
    auto found = drawn.find(kind);
    if (found == drawn.end())
        found = drawn.insert(kind, draw(kind));
    return *found;
}
