#include "PixelCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>

bool colorNear(const QColor& actual, const QColor& expected, int tolerance)
{
    return std::abs(actual.red() - expected.red()) <= tolerance
           && std::abs(actual.green() - expected.green()) <= tolerance
           && std::abs(actual.blue() - expected.blue()) <= tolerance
           && std::abs(actual.alpha() - expected.alpha()) <= tolerance;
}

QString describeColor(const QColor& color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

void expectPixel(const QImage& image, QPoint point, const QColor& expected)
{
    const QColor actual = image.pixelColor(point);
    EXPECT_TRUE(colorNear(actual, expected)) << "at (" << point.x() << ", " << point.y() << "): "
                                             << describeColor(actual).toStdString() << ", expected "
                                             << describeColor(expected).toStdString();
}
