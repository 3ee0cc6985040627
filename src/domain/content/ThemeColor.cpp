// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/content/ThemeColor.h"

namespace wexly {

namespace {

// Builds light and dark colour pairs from sRGB components given as fractions of 1. The text
// colours differ by appearance, while note colours go through fixed() and look the same in both.
QColor srgb(double red, double green, double blue) { return QColor::fromRgbF(float(red), float(green), float(blue)); }

QColor scaledAlpha(QColor color, double factor)
{
    // Scales the alpha the colour already has, so factors compound: 0.5 applied twice to an opaque
    // colour leaves 0.25.
    color.setAlphaF(float(color.alphaF() * factor));
    return color;
}

} // namespace

ThemeColor ThemeColor::withOpacity(double factor) const
{
    return {scaledAlpha(light, factor), scaledAlpha(dark, factor)};
}

ThemeColor ThemeColor::text() { return {srgb(0.106, 0.11, 0.098), srgb(0.95, 0.95, 0.95)}; }

ThemeColor ThemeColor::text2() { return {srgb(0.361, 0.376, 0.345), srgb(0.616, 0.616, 0.639)}; }

ThemeColor ThemeColor::noteColor(const QString& name)
{
    if (name == u"green")
        return fixed(srgb(0.702, 0.827, 0.667));
    if (name == u"blue")
        return fixed(srgb(0.678, 0.769, 0.902));
    if (name == u"pink")
        return fixed(srgb(0.878, 0.706, 0.765));
    if (name == u"gray")
        return fixed(srgb(0.8, 0.8, 0.8));
    // Names match exactly, case included, so "Green" also ends here.
    return fixed(srgb(0.886, 0.839, 0.541));
}

} // namespace wexly
