// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Slide sizes and deck themes: the values of a slide frame's "slide" prop and of a deck's
// "theme" prop.

#include "domain/core/Geometry.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace wexly {

enum class SlideSize { wide, standard, a4Landscape, a4Portrait, a3Landscape, square };

// The stored raw value ("16:9", "a4-landscape" ...), which is also the size's id.
QString toString(SlideSize size);
std::optional<SlideSize> slideSizeFromString(QStringView text);
QString label(SlideSize size);
// In points.
Size pointSize(SlideSize size);
// Width over height.
double aspect(SlideSize size);
const QList<SlideSize>& allSlideSizes();

enum class DeckTheme { light, dark };

QString toString(DeckTheme theme);
std::optional<DeckTheme> deckThemeFromString(QStringView text);
QString label(DeckTheme theme);
const QList<DeckTheme>& allDeckThemes();

} // namespace wexly
