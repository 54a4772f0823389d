#pragma once

#include <QColor>

class QPalette;

// The tables' own colours are chosen for a light palette: greys for separators and the
// selection, dim greys and a red for cell text. On a dark palette they are carried over
// rather than kept, so that a dark desktop gets a dark, readable window: each colour keeps
// its hue and saturation and takes a lightness of the dark palette's own (see adapted and
// adaptedText).
class PaletteTones final
{
public:
    // Light text on a darker base.
    static bool isDark(const QPalette& palette);

    // The colour as given on a light palette. On a dark one its lightness stands between the
    // palette's base and text where it stood between white and black.
    static QColor adapted(const QColor& colorOnLight, const QPalette& palette);

    // A text colour as given on a light palette. On a dark one it keeps its hue and
    // saturation and takes the lightness at which it stands out from the palette's base
    // as much as it does from white: as readable on a dark desktop as on a light one.
    static QColor adaptedText(const QColor& colorOnLight, const QPalette& palette);

    // The contrast ratio of two colours as the web's accessibility guidelines define it,
    // from 1 (the same luminance) to 21 (black on white).
    static qreal contrast(const QColor& one, const QColor& other);

    // The band that lights up a row under the pointer: white where white stands out from
    // the row's background, otherwise the background a visible step lighter (dark palettes)
    // or darker (a near-white row).
    static QColor hoverBand(const QColor& rowBackground, const QPalette& palette);

    // Text that reports a failure: a red, carried over as adaptedText.
    static QColor errorText(const QPalette& palette);

    // How far the hover band's lightness stands from the row's background at least.
    static constexpr qreal kHoverStep = 0.07;

private:
    PaletteTones() = delete;
};
