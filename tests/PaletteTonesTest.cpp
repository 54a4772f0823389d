#include "views/PaletteTones.h"

#include "PixelCheck.h"

#include <QPalette>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

QPalette paletteOf(const QColor& base, const QColor& text)
{
    QPalette palette;
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    return palette;
}

const QPalette kLight = paletteOf(Qt::white, Qt::black);
const QPalette kTintedLight = paletteOf(QColor(0xE6, 0xEA, 0xF0), QColor(0x20, 0x20, 0x20));
const QPalette kDark = paletteOf(QColor(0x2A, 0x2A, 0x2A), QColor(0xEE, 0xEE, 0xEE));

// The tables' colours on a light palette, from the lightest to the darkest.
const QColor kColorsOnLight[] = {
    QColor(0xE6, 0xEA, 0xF0),  // the navigation list's tint
    QColor(209, 209, 209),     // selection fill, 0.82 grey
    QColor(204, 204, 204),     // separator, 0.8 grey
    QColor(184, 184, 184),     // selection stroke, 0.72 grey
    QColor(0xA0, 0xA4, 0xAA),  // placeholder text
    QColor(0x8A, 0x8F, 0x98),  // NULL and BLOB text
    QColor(0xC0, 0x39, 0x2B),  // error text
};

}  // namespace

TEST(PaletteTonesTest, LightPalettesKeepTheColoursAsGiven)
{
    for (const QPalette& palette : {kLight, kTintedLight}) {
        EXPECT_FALSE(PaletteTones::isDark(palette));
        for (const QColor& color : kColorsOnLight)
            EXPECT_EQ(PaletteTones::adapted(color, palette), color) << describeColor(color).toStdString();
    }
    EXPECT_EQ(PaletteTones::errorText(kLight), QColor(0xC0, 0x39, 0x2B));
}

TEST(PaletteTonesTest, ADarkPaletteGetsEachColourBetweenItsBaseAndTextInTheSameOrderAndHue)
{
    ASSERT_TRUE(PaletteTones::isDark(kDark));
    const int base = kDark.color(QPalette::Base).lightness();
    const int text = kDark.color(QPalette::Text).lightness();
    int previous = base;
    for (const QColor& color : kColorsOnLight) {
        SCOPED_TRACE(describeColor(color).toStdString());
        const QColor dark = PaletteTones::adapted(color, kDark);
        EXPECT_GT(dark.lightness(), previous) << "further from white, further from the base";
        EXPECT_LT(dark.lightness(), text);
        EXPECT_NEAR(dark.hslHue(), color.hslHue(), 2);
        previous = dark.lightness();
    }
}

TEST(PaletteTonesTest, TextOnADarkPaletteStandsOutFromItsBaseAsMuchAsFromWhiteOnALightOne)
{
    const QColor base = kDark.color(QPalette::Base);
    const QColor texts[] = {QColor(0xA0, 0xA4, 0xAA), QColor(0x8A, 0x8F, 0x98), QColor(0xC0, 0x39, 0x2B)};
    for (const QColor& onLight : texts) {
        SCOPED_TRACE(describeColor(onLight).toStdString());
        const QColor onDark = PaletteTones::adaptedText(onLight, kDark);
        EXPECT_NEAR(PaletteTones::contrast(onDark, base), PaletteTones::contrast(onLight, Qt::white), 0.1);
        EXPECT_NEAR(onDark.hslHue(), onLight.hslHue(), 2);
        EXPECT_EQ(PaletteTones::adaptedText(onLight, kLight), onLight);
    }
    EXPECT_EQ(PaletteTones::errorText(kDark), PaletteTones::adaptedText(QColor(0xC0, 0x39, 0x2B), kDark));
}

TEST(PaletteTonesTest, TheHoverBandStandsOutFromEveryRowBackground)
{
    const struct {
        const char* name;
        QColor row;
        QPalette palette;
        QColor band;  // invalid: any colour a visible step away
    } cases[] = {
        {"tinted row: white, as on a light desktop", QColor(0xE6, 0xEA, 0xF0), kLight, Qt::white},
        {"mid grey row: white", QColor(90, 120, 90), kLight, Qt::white},
        {"near-white row", QColor(0xF5, 0xF6, 0xF8), kLight, {}},
        {"white row", Qt::white, kLight, {}},
        {"dark row", QColor(0x2A, 0x2A, 0x2A), kDark, {}},
        {"black row", Qt::black, kDark, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor band = PaletteTones::hoverBand(c.row, c.palette);
        if (c.band.isValid()) {
            EXPECT_EQ(band, c.band);
        }
        EXPECT_GE(std::abs(band.lightness() - c.row.lightness()), 15) << describeColor(band).toStdString();
        EXPECT_EQ(band.lightness() > c.row.lightness(), PaletteTones::isDark(c.palette) || c.band == Qt::white);
    }
}
