// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The text-formatting controls that floating bars are built from: the font-family and
// text-colour menus, the on/off toggle, the separator, the round colour swatch and the shown
// names of colour names. They hold no state: the caller passes the current value and the
// action, and rebuilds them to show a change. Each is 28 points high with its name in a
// hover card above it, so a bar needs no text labels.

#include "domain/content/BoardFont.h"
#include "domain/content/ThemeColor.h"
#include "ui/design/PopUpMenu.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QIcon>

#include <functional>
#include <optional>

class QWidget;

namespace wexly {

class Button;

namespace FormatControls {

// The text colour names, in menu order ("default" first).
const QStringList& colorNames();
// The shown name of a colour name ("purple" gives "紫", looked up); any other text unchanged.
QString colorName(const QString& name);

// The font-family menu: a face with the current family's label in its own font; the menu
// marks the current family and gives the chosen one to `pick`.
QWidget* fontFamilyMenu(std::optional<BoardFont> current, std::function<void(BoardFont)> pick);
// Its entries, as the menu shows them when it opens.
QList<PopUpItem> fontFamilyItems(std::optional<BoardFont> current, std::function<void(BoardFont)> pick);
// The face's font: the family's own at 12 points, upright and regular (sans when none).
QFont fontFamilyFaceFont(std::optional<BoardFont> current);

// The text-colour menu: an "A" over a bar in the current colour; the menu gives a colour name,
// or each "#RRGGBB" picked in the colour panel it opens, to `pick`.
QWidget* textColorMenu(const std::optional<QString>& current, const QString& name, std::function<void(const QString&)> pick);
// Its entries: the nine names, a divider and the one that opens the colour panel.
QList<PopUpItem> textColorItems(const std::optional<QString>& current, std::function<void(const QString&)> pick);
// The colour of the face's bar.
ThemeColor textColorBar(const std::optional<QString>& current);
// The colour the panel opens on: the current colour when it is one, else the label colour.
QColor panelInitial(const std::optional<QString>& current, bool dark);

// A 26 × 28 symbol toggle in its on or off look; a click runs `action` and leaves the look as
// given (the caller rebuilds with the new state). A shortcut ending the name shows as a key cap.
Button* toggle(const QString& symbol, bool on, const QString& name, std::function<void()> action);
// The vertical separator between groups, 2 points clear each side.
QWidget* divider();

// The colour a swatch of a colour name or "#RRGGBB" is filled with.
ThemeColor swatchColor(const QString& name);
// A 12-point disc of that colour, drawn when shown so it follows the appearance.
QIcon swatchImage(const QString& name);

} // namespace FormatControls

} // namespace wexly
