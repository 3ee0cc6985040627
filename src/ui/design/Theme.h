// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one palette of the application: views take their colours and shared fonts from here.
// Most colours are light/dark pairs (ThemeColor); which half shows is decided when a view
// draws, by the appearance in force for that view (Appearance.h).

#include "domain/content/ThemeColor.h"
#include "domain/session/SessionState.h"
#include "models/git/GitFileState.h"

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPalette>

#include <optional>

class QWidget;

namespace wexly {

namespace Theme {

// A colour with a value for each appearance.
ThemeColor pair(const QColor& light, const QColor& dark);
// The colour as it looks in one appearance, in sRGB; it no longer follows the appearance.
QColor resolve(const ThemeColor& color, bool dark);
// The colour in the appearance that the widget is drawn in.
QColor resolve(const ThemeColor& color, const QWidget* widget);

const ThemeColor& ink();
const ThemeColor& canvas();
const ThemeColor& dot();
const ThemeColor& panel();
const ThemeColor& panelSolid();
const ThemeColor& editorBackground();
const ThemeColor& line();
const ThemeColor& text();
const ThemeColor& text2();
const ThemeColor& toolIcon();
const ThemeColor& text3();
const ThemeColor& ai();
const ThemeColor& aiFill();
const ThemeColor& onAI();
const ThemeColor& aiBackground();
const ThemeColor& aiLine();
const ThemeColor& selection();
const ThemeColor& card();
const ThemeColor& cardLine();
const ThemeColor& pill();
const ThemeColor& pillLine();
const ThemeColor& raised();
const ThemeColor& surface();
const ThemeColor& tableSurface();
const ThemeColor& shapeFill();
const ThemeColor& shadow();
const ThemeColor& shadowLifted();
const ThemeColor& shadowPanel();
const ThemeColor& shadowSmall();
const ThemeColor& well();
const ThemeColor& inputWell();
const ThemeColor& userBubble();
const ThemeColor& running();
const ThemeColor& waiting();
const ThemeColor& error();
const ThemeColor& done();
const ThemeColor& gitAddedColor();
const ThemeColor& gitModifiedColor();
const ThemeColor& gitDeletedColor();

// Text on glass, in three levels of emphasis: the platform's label colours, which let the
// surface show through.
const ThemeColor& glassText();
const ThemeColor& glassText2();
const ThemeColor& glassText3();

// The red of the platform: destructive menu items.
const ThemeColor& systemRed();

// Fixed colours.
QColor noteText();
QColor paper();
QColor paperDark();

// The git pairs resolved for the editor's gutter marks, in the appearance in force.
QColor gitAdded();
QColor gitModified();
QColor gitDeleted();

// The fill of a sticky note by colour name; unknown names (letter case counts) give yellow.
ThemeColor noteFill(const QString& name);
// The fixed colour of a sticky-note colour name.
QColor noteColor(const QString& name);

struct ShapeTint {
    ThemeColor fill;
    ThemeColor stroke;
    friend bool operator==(const ShapeTint&, const ShapeTint&) = default;
};
// The tints of a shape colour; none for any name outside the five.
std::optional<ShapeTint> shapeTint(const QString& name);

std::optional<ThemeColor> gitColor(std::optional<GitFileState> state);
// The colour of an agent session's state; idle and done share one.
ThemeColor stateColor(SessionState state);

// Font designs of the system font.
enum class FontDesign { standard, monospaced, rounded };
// The system font at a size in layout pixels (the unit of all our view geometry).
QFont font(double size, QFont::Weight weight = QFont::Normal, FontDesign design = FontDesign::standard);

QFont mono();
QFont label();
QFont sectionLabel();

// The widget palette of an appearance, so that plain Qt widgets draw with the theme.
QPalette palette(bool dark);

} // namespace Theme

// The window shell's colours and constants.
namespace Shell {

const ThemeColor& base();
// The name of the coordinate space of the project window's shell.
QString space();
// Where the shell's left toggle sits.
double leftToggleX(bool fullScreen);

} // namespace Shell

} // namespace wexly
