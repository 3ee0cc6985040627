// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/slides/SlidePalette.h"

#include "domain/core/EnumNames.h"

#include <cmath>

namespace wexly {

// Turns accents and colour tokens into concrete colours for a light or dark deck. rgb() holds the
// accent table, and SlidePalette::rgba() builds on it to resolve any token for the deck's style.
// css() and color() both start from rgba(), so the stylesheet and the drawn board content share
// one set of values. A changed colour therefore belongs in the tables, not in the two converters.
SlideRGB rgb(DeckAccent accent, bool dark)
{
    switch (accent) {
    case DeckAccent::indigo: return dark ? SlideRGB{0.616, 0.71, 0.902} : SlideRGB{0.184, 0.294, 0.486};
    case DeckAccent::green: return dark ? SlideRGB{0.561, 0.82, 0.62} : SlideRGB{0.18, 0.42, 0.227};
    case DeckAccent::red: return dark ? SlideRGB{0.941, 0.6, 0.561} : SlideRGB{0.639, 0.227, 0.184};
    case DeckAccent::orange: return dark ? SlideRGB{0.949, 0.702, 0.42} : SlideRGB{0.659, 0.353, 0.071};
    case DeckAccent::teal: return dark ? SlideRGB{0.51, 0.812, 0.796} : SlideRGB{0.122, 0.42, 0.42};
    case DeckAccent::ink: return dark ? SlideRGB{0.929, 0.929, 0.922} : SlideRGB{0.106, 0.11, 0.098};
    }
    // The switch has no default, so a compiler can warn when an enumerator lacks a case. Only a
    // value outside the enumerators gets here, and it reads as black.
    return {};
}

QString label(DeckAccent accent)
{
    switch (accent) {
    case DeckAccent::indigo: return localizedText("藍");
    case DeckAccent::green: return localizedText("緑");
    case DeckAccent::red: return localizedText("赤");
    case DeckAccent::orange: return localizedText("橙");
    case DeckAccent::teal: return localizedText("青緑");
    case DeckAccent::ink: return localizedText("墨");
    }
    return {};
}

SlideRGBA SlidePalette::rgba(SlideColor token) const
{
    const bool night = dark();
    // Looked up for every token, though only the three accent ones use it.
    const SlideRGB a = rgb(m_style.accent, night);
    switch (token) {
    case SlideColor::ink: return night ? SlideRGBA{0.929, 0.929, 0.922, 1} : SlideRGBA{0.106, 0.11, 0.098, 1};
    case SlideColor::ink2: return night ? SlideRGBA{0.651, 0.659, 0.635, 1} : SlideRGBA{0.361, 0.376, 0.345, 1};
    case SlideColor::ink3: return night ? SlideRGBA{0.478, 0.486, 0.463, 1} : SlideRGBA{0.545, 0.557, 0.525, 1};
    case SlideColor::accent: return {a.red, a.green, a.blue, 1};
    // The soft and mid tokens are the accent itself made translucent, so they blend with whatever
    // lies beneath them. The dark theme uses the higher alpha for both.
    case SlideColor::accentSoft: return {a.red, a.green, a.blue, night ? 0.14 : 0.08};
    case SlideColor::accentMid: return {a.red, a.green, a.blue, night ? 0.42 : 0.36};
    // Lines are translucent as well: white over a dark deck, the ink colour over a light one.
    case SlideColor::rule: return night ? SlideRGBA{1, 1, 1, 0.14} : SlideRGBA{0.106, 0.11, 0.098, 0.12};
    case SlideColor::card: return night ? SlideRGBA{0.157, 0.161, 0.173, 1} : SlideRGBA{1, 1, 1, 1};
    case SlideColor::cardLine: return night ? SlideRGBA{1, 1, 1, 0.16} : SlideRGBA{0.106, 0.11, 0.098, 0.16};
    }
    // Opaque black, because alpha defaults to 1 in SlideRGBA.
    return {};
}

QString SlidePalette::css(SlideColor token) const
{
    const SlideRGBA c = rgba(token);
    // std::round rounds halves away from zero.
    const auto byte = [](double v) { return QString::number(qint64(std::round(v * 255))); };
    return QStringLiteral("rgba(") + byte(c.red) + u',' + byte(c.green) + u',' + byte(c.blue) + u',' +
           QString::asprintf("%.2f", c.alpha) + u')';
}

QColor SlidePalette::color(SlideColor token) const
{
    const SlideRGBA c = rgba(token);
    // The components go in as fractions, without the rounding to whole bytes that css() does.
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

QString SlidePalette::paperCSS() const
{
    return dark() ? QStringLiteral("rgb(27,28,30)") : QStringLiteral("rgb(250,250,249)");
}

} // namespace wexly
