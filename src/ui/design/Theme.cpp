// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/Theme.h"

#include "domain/content/BoardFont.h"
#include "ui/design/Appearance.h"

#include <QtWidgets/QWidget>

namespace wexly {

namespace {

// Holds the colour pairs, fonts and widget palette that views draw with. Each accessor returns a
// light/dark pair, and resolve() picks one half and gives a plain colour. The lookups by note
// name, shape name, git state and session state return pairs too, except noteColor(), whose colour
// is fixed. palette() resolves the pairs for one appearance and flattens the translucent ones, so
// its result has to be built again when the appearance changes.
QColor srgb(double red, double green, double blue, double alpha = 1)
{
    return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}

// Set when the program starts. ink(), onAI() and selection() copy them on their first call, which
// has to come after that.
const QColor black = srgb(0, 0, 0);
const QColor white = srgb(1, 1, 1);

// Stores both halves as given. The colours built by srgb() are RGB already, so only pair(), which
// takes colours from outside, converts first.
ThemeColor makePair(const QColor& light, const QColor& dark) { return ThemeColor{light, dark}; }

// Built once, on first use; function-local statics make the first use thread-safe.
#define WEXLY_THEME_PAIR(name, light, dark)                                                                           \
    const ThemeColor& name()                                                                                           \
    {                                                                                                                  \
        static const ThemeColor color = makePair(light, dark);                                                         \
        return color;                                                                                                  \
    }

} // namespace

// QColor's == also compares the colour model, so without toRgb() an HSV colour would differ from
// the same colour given as RGB.
ThemeColor Theme::pair(const QColor& light, const QColor& dark)
{
    return makePair(light.toRgb(), dark.toRgb());
}

QColor Theme::resolve(const ThemeColor& color, bool dark) { return color.resolved(dark).toRgb(); }

// The appearance is asked for on each call. A caller that stores the returned QColor keeps the old
// look after a switch, so resolve while painting and store the pair instead.
QColor Theme::resolve(const ThemeColor& color, const QWidget* widget)
{
    return resolve(color, Appearance::isDark(widget));
}

namespace Theme {

// Each line defines one accessor: its name, the light half, the dark half. The returned reference
// stays valid for the rest of the program. A fourth number is opacity: dot is black at 0.11 in
// light and white at 0.075 in dark, so how it looks depends on what lies under it. text and text2
// take their halves from ThemeColor and are changed there, not here.
WEXLY_THEME_PAIR(ink, black, white)
WEXLY_THEME_PAIR(canvas, srgb(0.953, 0.957, 0.941), srgb(0.075, 0.078, 0.086))
WEXLY_THEME_PAIR(dot, srgb(0, 0, 0, 0.11), srgb(1, 1, 1, 0.075))
WEXLY_THEME_PAIR(panel, srgb(0.98, 0.98, 0.972), srgb(0.094, 0.098, 0.11))
WEXLY_THEME_PAIR(panelSolid, srgb(0.969, 0.969, 0.957), srgb(0.09, 0.094, 0.106))
WEXLY_THEME_PAIR(editorBackground, srgb(1, 1, 1), srgb(0.09, 0.094, 0.106))
WEXLY_THEME_PAIR(line, srgb(0, 0, 0, 0.08), srgb(1, 1, 1, 0.09))
WEXLY_THEME_PAIR(text, ThemeColor::text().light, ThemeColor::text().dark)
WEXLY_THEME_PAIR(text2, ThemeColor::text2().light, ThemeColor::text2().dark)
WEXLY_THEME_PAIR(toolIcon, srgb(0.361, 0.376, 0.345), srgb(0.863, 0.863, 0.878))
WEXLY_THEME_PAIR(text3, srgb(0.58, 0.592, 0.561), srgb(0.337, 0.337, 0.365))
WEXLY_THEME_PAIR(ai, srgb(0.227, 0.478, 0.047), srgb(0.788, 0.949, 0.29))
WEXLY_THEME_PAIR(aiFill, srgb(0.765, 0.925, 0.235), srgb(0.788, 0.949, 0.29))
WEXLY_THEME_PAIR(onAI, srgb(0.075, 0.078, 0.063), black)
WEXLY_THEME_PAIR(aiBackground, srgb(0.227, 0.478, 0.047, 0.1), srgb(0.788, 0.949, 0.29, 0.1))
WEXLY_THEME_PAIR(aiLine, srgb(0.227, 0.478, 0.047, 0.55), srgb(0.788, 0.949, 0.29, 0.65))
WEXLY_THEME_PAIR(selection, srgb(0.106, 0.11, 0.098), white)
WEXLY_THEME_PAIR(card, srgb(1, 1, 1), srgb(0.106, 0.11, 0.122))
WEXLY_THEME_PAIR(cardLine, srgb(0, 0, 0, 0.1), srgb(1, 1, 1, 0.1))
WEXLY_THEME_PAIR(pill, srgb(1, 1, 1), srgb(1, 1, 1, 0.05))
WEXLY_THEME_PAIR(pillLine, srgb(0, 0, 0, 0.1), srgb(1, 1, 1, 0.12))
WEXLY_THEME_PAIR(raised, srgb(1, 1, 1), srgb(1, 1, 1, 0.04))
WEXLY_THEME_PAIR(surface, srgb(1, 1, 1), srgb(0.13, 0.135, 0.15))
WEXLY_THEME_PAIR(tableSurface, srgb(1, 1, 1), srgb(0.12, 0.125, 0.14))
WEXLY_THEME_PAIR(shapeFill, srgb(1, 1, 1), srgb(1, 1, 1, 0.06))
WEXLY_THEME_PAIR(shadow, srgb(0.1, 0.11, 0.08, 0.13), srgb(0, 0, 0, 0.38))
WEXLY_THEME_PAIR(shadowLifted, srgb(0.1, 0.11, 0.08, 0.22), srgb(0, 0, 0, 0.55))
WEXLY_THEME_PAIR(shadowPanel, srgb(0.1, 0.11, 0.08, 0.07), srgb(0, 0, 0, 0.45))
WEXLY_THEME_PAIR(shadowSmall, srgb(0.1, 0.11, 0.08, 0.1), srgb(0, 0, 0, 0.3))
WEXLY_THEME_PAIR(well, srgb(0, 0, 0, 0.045), srgb(0, 0, 0, 0.25))
WEXLY_THEME_PAIR(inputWell, srgb(1, 1, 1), srgb(0, 0, 0, 0.35))
WEXLY_THEME_PAIR(userBubble, srgb(0, 0, 0, 0.05), srgb(1, 1, 1, 0.05))
WEXLY_THEME_PAIR(running, srgb(0.12, 0.6, 0.25), srgb(0.204, 0.78, 0.349))
WEXLY_THEME_PAIR(waiting, srgb(0.8, 0.45, 0), srgb(1, 0.624, 0.039))
WEXLY_THEME_PAIR(error, srgb(0.82, 0.16, 0.13), srgb(1, 0.231, 0.188))
WEXLY_THEME_PAIR(done, srgb(0.47, 0.47, 0.49), srgb(0.557, 0.557, 0.576))
WEXLY_THEME_PAIR(gitAddedColor, srgb(0.23, 0.52, 0.18), srgb(0.702, 0.827, 0.667))
WEXLY_THEME_PAIR(gitModifiedColor, srgb(0.16, 0.38, 0.7), srgb(0.678, 0.769, 0.902))
WEXLY_THEME_PAIR(gitDeletedColor, srgb(0.76, 0.22, 0.22), srgb(0.9, 0.48, 0.48))
WEXLY_THEME_PAIR(glassText, srgb(0, 0, 0, 0.85), srgb(1, 1, 1, 0.85))
WEXLY_THEME_PAIR(glassText2, srgb(0, 0, 0, 0.5), srgb(1, 1, 1, 0.55))
WEXLY_THEME_PAIR(glassText3, srgb(0, 0, 0, 0.26), srgb(1, 1, 1, 0.25))
WEXLY_THEME_PAIR(systemRed, srgb(1, 0.231, 0.188), srgb(1, 0.271, 0.227))

} // namespace Theme

// Plain colours, not pairs: these three look the same in both appearances.
QColor Theme::noteText() { return srgb(0.08, 0.08, 0.08); }
QColor Theme::paper() { return srgb(0.98, 0.98, 0.976); }
QColor Theme::paperDark() { return srgb(0.106, 0.11, 0.118); }

// No widget is passed in, so these three go by the appearance of the whole application. A view
// that can differ from it should resolve gitColor() for its own widget.
QColor Theme::gitAdded() { return resolve(gitAddedColor(), Appearance::applicationIsDark()); }
QColor Theme::gitModified() { return resolve(gitModifiedColor(), Appearance::applicationIsDark()); }
QColor Theme::gitDeleted() { return resolve(gitDeletedColor(), Appearance::applicationIsDark()); }

// The fills are light in both appearances, the dark half only a little dimmer, which suits the one
// dark noteText().
ThemeColor Theme::noteFill(const QString& name)
{
    if (name == u"green")
        return makePair(srgb(0.765, 0.898, 0.706), srgb(0.702, 0.827, 0.667));
    if (name == u"blue")
        return makePair(srgb(0.741, 0.835, 0.965), srgb(0.678, 0.769, 0.902));
    if (name == u"pink")
        return makePair(srgb(0.953, 0.776, 0.839), srgb(0.878, 0.706, 0.765));
    if (name == u"gray")
        return makePair(srgb(0.871, 0.871, 0.851), srgb(0.8, 0.8, 0.8));
    // Yellow has no test of its own: "yellow" comes here along with names that match nothing
    // above, so a misspelt name shows as yellow.
    return makePair(srgb(0.973, 0.898, 0.557), srgb(0.886, 0.839, 0.541));
}

// Takes the dark half whatever the appearance, and from ThemeColor's own table: a change to
// noteFill() does not reach it.
QColor Theme::noteColor(const QString& name) { return ThemeColor::noteColor(name).dark; }

// The first pair is the fill, the second the stroke. In light the fill is pale with a darker
// stroke; in dark the fill is deep with a brighter stroke. Unlike noteFill(), yellow is tested for
// here, so a caller can tell an unknown name from yellow.
std::optional<Theme::ShapeTint> Theme::shapeTint(const QString& name)
{
    if (name == u"yellow")
        return ShapeTint{makePair(srgb(0.984, 0.945, 0.737), srgb(0.29, 0.255, 0.122)),
                         makePair(srgb(0.784, 0.659, 0.192), srgb(0.851, 0.761, 0.353))};
    if (name == u"green")
        return ShapeTint{makePair(srgb(0.835, 0.929, 0.8), srgb(0.137, 0.263, 0.169)),
                         makePair(srgb(0.353, 0.627, 0.29), srgb(0.475, 0.773, 0.502))};
    if (name == u"blue")
        return ShapeTint{makePair(srgb(0.827, 0.886, 0.98), srgb(0.122, 0.2, 0.329)),
                         makePair(srgb(0.29, 0.502, 0.82), srgb(0.471, 0.651, 0.929))};
    if (name == u"pink")
        return ShapeTint{makePair(srgb(0.973, 0.851, 0.894), srgb(0.29, 0.141, 0.22)),
                         makePair(srgb(0.8, 0.408, 0.565), srgb(0.902, 0.553, 0.698))};
    if (name == u"gray")
        return ShapeTint{makePair(srgb(0.91, 0.91, 0.894), srgb(0.188, 0.192, 0.208)),
                         makePair(srgb(0.58, 0.584, 0.553), srgb(0.561, 0.565, 0.6))};
    return std::nullopt;
}

// Returns the unresolved pair, so the colour still follows the widget it is drawn in, unlike
// gitAdded() and its siblings. Six states share three colours.
std::optional<ThemeColor> Theme::gitColor(std::optional<GitFileState> state)
{
    if (!state)
        return std::nullopt;
    // With no default case, a compiler can warn when a new state is added without a colour.
    switch (*state) {
    case GitFileState::modified:
    case GitFileState::renamed:
        return gitModifiedColor();
    case GitFileState::added:
    case GitFileState::untracked:
        return gitAddedColor();
    case GitFileState::deleted:
    case GitFileState::conflicted:
        return gitDeletedColor();
    }
    // Reached only by a value outside the cases above; it then gets no colour.
    return std::nullopt;
}

ThemeColor Theme::stateColor(SessionState state)
{
    switch (state) {
    case SessionState::running:
        return running();
    case SessionState::waiting:
        return waiting();
    case SessionState::error:
        return error();
    case SessionState::idle:
    case SessionState::done:
        return done();
    }
    // A value outside the cases above gets the neutral colour of a finished session.
    return done();
}

// The point size is set after the face is chosen, so it replaces whatever size the system font
// came with. A size of 11 becomes 8.25 points, which at 96 dots per inch is 11 pixels again. The
// size must be above zero, as Qt refuses others.
QFont Theme::font(double size, QFont::Weight weight, FontDesign design)
{
    // Rounded key caps use the plain system face: the rounded family lacks the key glyphs.
    QFont font = design == FontDesign::monospaced ? monospacedSystemFont(size, weight) : systemFont(size, weight);
    // Our geometry is in layout pixels, where a platform point is one pixel: at Qt's 96 dots
    // per inch a pixel is three quarters of a point.
    font.setPointSizeF(size * 0.75);
    return font;
}

// These sizes are layout pixels as well: label() asks for 10 and gets 7.5 points.
QFont Theme::mono() { return font(11, QFont::Normal, FontDesign::monospaced); }
QFont Theme::label() { return font(10, QFont::Medium, FontDesign::monospaced); }
QFont Theme::sectionLabel() { return font(11, QFont::DemiBold); }

QPalette Theme::palette(bool dark)
{
    // Every role goes through this one appearance, so light and dark halves never mix in a
    // palette.
    auto c = [dark](const ThemeColor& color) { return resolve(color, dark); };
    // Colours with opacity are laid over the window colour: plain widgets paint them opaque.
    const QColor window = c(panel());
    // Blends by opacity: the colour times a, plus the window times 1 - a. In dark, raised() is
    // white at 0.04 over a window red of 0.094, giving 0.04 + 0.094 * 0.96 = 0.13. An opaque
    // colour comes out unchanged. The window's own opacity is ignored, so panel() has to stay
    // opaque in both halves.
    auto over = [&window](QColor color) {
        const float a = color.alphaF();
        return QColor::fromRgbF(color.redF() * a + window.redF() * (1 - a), color.greenF() * a + window.greenF() * (1 - a),
                                color.blueF() * a + window.blueF() * (1 - a));
    };
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, c(text()));
    p.setColor(QPalette::Base, c(editorBackground()));
    p.setColor(QPalette::AlternateBase, c(panelSolid()));
    p.setColor(QPalette::Text, c(text()));
    p.setColor(QPalette::PlaceholderText, c(text3()));
    p.setColor(QPalette::Button, over(c(raised())));
    p.setColor(QPalette::ButtonText, c(text()));
    p.setColor(QPalette::BrightText, c(onAI()));
    p.setColor(QPalette::ToolTipBase, c(card()));
    p.setColor(QPalette::ToolTipText, c(text()));
    // aiLine() is translucent, and unblended it would be painted at full strength behind selected
    // text.
    p.setColor(QPalette::Highlight, over(c(aiLine())));
    p.setColor(QPalette::HighlightedText, c(text()));
    p.setColor(QPalette::Link, c(ai()));
    p.setColor(QPalette::LinkVisited, c(ai()));
    p.setColor(QPalette::Light, over(c(pill())));
    p.setColor(QPalette::Midlight, over(c(cardLine())));
    p.setColor(QPalette::Mid, over(c(pillLine())));
    p.setColor(QPalette::Dark, over(c(text3())));
    p.setColor(QPalette::Shadow, over(c(shadow())));
    // Has to follow the calls above: setColor() without a group sets every group, so an earlier
    // disabled colour would be overwritten.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c(text3()));
    return p;
}

// The light half equals that of canvas(), while the dark half is darker (red 0.063 against 0.075).
// A change to the light canvas has to be made here too if the two are to match.
const ThemeColor& Shell::base()
{
    static const ThemeColor color = makePair(srgb(0.953, 0.957, 0.941), srgb(0.063, 0.067, 0.075));
    return color;
}

QString Shell::space() { return QStringLiteral("shell"); }

// Out of full screen the toggle sits 72 further right.
double Shell::leftToggleX(bool fullScreen) { return fullScreen ? 14 : 86; }

} // namespace wexly
