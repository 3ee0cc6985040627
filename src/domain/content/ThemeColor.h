// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The palette entries that board text takes its colours from: a colour with a light and a
// dark value, followed by the appearance it is drawn in. The design system's palette holds
// the same entries.

#include <QtCore/QString>
#include <QtGui/QColor>

namespace wexly {

struct ThemeColor {
    QColor light;
    QColor dark;

    // One colour in both appearances.
    static ThemeColor fixed(const QColor& color) { return {color, color}; }

    QColor resolved(bool darkAppearance) const { return darkAppearance ? dark : light; }
    // Both values with their opacity multiplied by a factor.
    ThemeColor withOpacity(double factor) const;

    // The primary and the secondary text colour.
    static ThemeColor text();
    static ThemeColor text2();
    // The fixed colour of a sticky-note colour name: "green", "blue", "pink" and "gray" have
    // their own, every other name gives the yellow one.
    static ThemeColor noteColor(const QString& name);

    friend bool operator==(const ThemeColor&, const ThemeColor&) = default;
};

} // namespace wexly
