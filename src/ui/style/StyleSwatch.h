// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The colour tables of the style controls and the swatch fill of a paint: the theme tokens
// with their names, and a fixed palette of four rows of eight codes.

#include "domain/content/NodeStyle.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QBrush>

#include <optional>

namespace wexly::StyleSwatch {

struct ThemeColor {
    QString token;
    QString name; // looked up when the table is first built
};

// The tokens offered as chips, in order.
const QList<ThemeColor>& themeColors();
// The palette's rows, white to black, strong hues, light tints and dark shades.
const QList<QStringList>& palette();
// The name of a token; the token itself when it has no row.
QString tokenName(const QString& token);
// A paint as a swatch's fill; the surface colour for no paint.
QBrush fill(const std::optional<NodeStyle::Paint>& paint, bool dark);

} // namespace wexly::StyleSwatch
