#include "views/PaletteTones.h"

#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

const QColor kErrorText(0xC0, 0x39, 0x2B);

QColor withLightness(const QColor& color, qreal lightness)
{
    const QColor hsl = color.toHsl();
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), std::clamp(lightness, 0.0, 1.0), hsl.alphaF());
}

// The share of a colour's light that the eye takes in, from 0 (black) to 1 (white).
qreal relativeLuminance(const QColor& color)
{
    const auto linear = [](qreal channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

}  // namespace

bool PaletteTones::isDark(const QPalette& palette)
{
    return palette.color(QPalette::Text).lightnessF() > palette.color(QPalette::Base).lightnessF();
}

QColor PaletteTones::adapted(const QColor& colorOnLight, const QPalette& palette)
{
    if (!isDark(palette))
        return colorOnLight;
    // How far the colour stands from white towards black, measured from base towards text.
    const qreal towardsText = 1.0 - colorOnLight.lightnessF();
    const qreal base = palette.color(QPalette::Base).lightnessF();
    const qreal text = palette.color(QPalette::Text).lightnessF();
    return withLightness(colorOnLight, base + towardsText * (text - base));
}

QColor PaletteTones::adaptedText(const QColor& colorOnLight, const QPalette& palette)
{
    if (!isDark(palette))
        return colorOnLight;
    // Lighter is more contrast on a dark base: the least lightness that gives the contrast.
    const QColor base = palette.color(QPalette::Base);
    const qreal wanted = contrast(colorOnLight, Qt::white);
    qreal dimEnough = base.lightnessF();
    qreal brightEnough = 1.0;
    for (int step = 0; step < 16; ++step) {
        const qreal middle = (dimEnough + brightEnough) / 2;
        if (contrast(withLightness(colorOnLight, middle), base) < wanted)
            dimEnough = middle;
        else
            brightEnough = middle;
    }
    return withLightness(colorOnLight, brightEnough);
}

qreal PaletteTones::contrast(const QColor& one, const QColor& other)
{
    const qreal first = relativeLuminance(one);
    const qreal second = relativeLuminance(other);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor PaletteTones::hoverBand(const QColor& rowBackground, const QPalette& palette)
{
    const qreal lightness = rowBackground.lightnessF();
    if (isDark(palette))
        return withLightness(rowBackground, lightness + kHoverStep);
    if (lightness <= 1.0 - kHoverStep)
        return Qt::white;
    return withLightness(rowBackground, lightness - kHoverStep);
}

QColor PaletteTones::errorText(const QPalette& palette)
{
    return adaptedText(kErrorText, palette);
}
