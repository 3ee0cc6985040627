// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The platform's system symbols ("plus", "xmark", "doc.text" ...) drawn from the bundled
// outline icon set: a table maps each symbol name to an icon of the set; a name outside the
// table draws a fallback glyph. Symbols take their size from a font size, like text.

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtCore/QList>
#include <QtGui/QIcon>

#include <optional>

class QPainter;

namespace wexly::SymbolIcon {

// One row of the table: a system symbol's name and the icon of the set drawn for it.
struct Mapping {
    const char16_t* symbol;
    const char16_t* icon;
};

// Every row of the table, sorted by symbol name.
QList<Mapping> mappings();

// The icon of the set that stands for a symbol name; none outside the table.
std::optional<QString> iconName(const QString& symbolName);

// Whether the symbol draws its icon filled (names ending in ".fill").
bool isFilled(const QString& symbolName);

// The glyph drawn for a name outside the table; painting one reports the name once.
QString fallbackGlyph();

// Paints the symbol as text of font size `size` would be, centred in `box`.
void paint(QPainter& painter, const QRectF& box, const QString& symbolName, const QColor& color, double size,
           QFont::Weight weight = QFont::Normal);

// The symbol as an icon for menus and actions.
QIcon icon(const QString& symbolName, const QColor& color, double size);

} // namespace wexly::SymbolIcon
