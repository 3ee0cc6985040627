// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The look of a deck: its theme and its accent colour. Slides and everything on them are
// drawn in their deck's style.

#include "domain/slides/SlideSize.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace wexly {

enum class DeckAccent { indigo, green, red, orange, teal, ink };

QString toString(DeckAccent accent);
std::optional<DeckAccent> deckAccentFromString(QStringView text);
const QList<DeckAccent>& allDeckAccents();

struct DeckStyle {
    DeckTheme theme = DeckTheme::light;
    DeckAccent accent = DeckAccent::indigo;

    friend bool operator==(const DeckStyle&, const DeckStyle&) = default;
};

} // namespace wexly
