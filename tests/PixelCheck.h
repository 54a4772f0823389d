#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>

// Colour comparisons for tests that look at rendered pixels.
bool colorNear(const QColor& actual, const QColor& expected, int tolerance = 2);
QString describeColor(const QColor& color);
// A gtest expectation on one pixel that names both colours when it fails.
void expectPixel(const QImage& image, QPoint point, const QColor& expected);
