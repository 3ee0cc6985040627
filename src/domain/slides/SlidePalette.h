// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The colours of a deck: its accent in either theme and the slide colour tokens as the web
// stylesheet writes them and as board content inside the deck is drawn.

#include "domain/slides/DeckStyle.h"
#include "domain/slides/SlideLayoutResult.h" // SlideColor

#include <QtCore/QString>
#include <QtGui/QColor>

namespace wexly {

struct SlideRGB {
    double red = 0;
    double green = 0;
    double blue = 0;
    friend bool operator==(const SlideRGB&, const SlideRGB&) = default;
};

struct SlideRGBA {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    friend bool operator==(const SlideRGBA&, const SlideRGBA&) = default;
};

SlideRGB rgb(DeckAccent accent, bool dark);
// The accent's name in the interface language.
QString label(DeckAccent accent);

class SlidePalette {
public:
    explicit SlidePalette(DeckStyle style) : m_style(style) {}

    bool dark() const { return m_style.theme == DeckTheme::dark; }
    SlideRGBA rgba(SlideColor token) const;
    // "rgba(R,G,B,A.AA)" with the components × 255 rounded half away from zero.
    QString css(SlideColor token) const;
    // An sRGB colour with the token's alpha as opacity.
    QColor color(SlideColor token) const;
    // The slide's paper, which is no token.
    QString paperCSS() const;

private:
    DeckStyle m_style;
};

} // namespace wexly
