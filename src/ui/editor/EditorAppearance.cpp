// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/EditorAppearance.h"

#include "models/settings/AppSettings.h"
#include "ui/design/Theme.h"

#include <QtGui/QFontInfo>

namespace wexly::EditorAppearance {

namespace {

// Turns the theme, the settings, the language and the indentation into one EditorConfiguration.
// The overload that takes a language and settings settles the wrapping and passes plain values to
// the other, which fills in the result with theme() and font(). Nothing is kept between calls, so
// a change of appearance or settings needs a new configuration.
QColor srgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); }

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

EditorSyntaxStyle plain(const QColor& colour) { return {colour, false, false}; }

} // namespace

QFont font(double size)
{
    QFont font(QStringLiteral("Noto Sans Mono CJK JP"));
    // Qt would quietly substitute another family for one that is not installed, so the match is
    // checked and the theme's monospaced font used instead.
    if (!QFontInfo(font).exactMatch())
        font = Theme::font(size, QFont::Normal, Theme::FontDesign::monospaced);
    // Rounds to the nearest pixel: 12.4 gives 12 and 12.5 gives 13. The floor of 1 is needed
    // because Qt takes no pixel size of zero or less.
    font.setPixelSize(std::max(1, int(size + 0.5)));
    font.setWeight(QFont::Normal);
    return font;
}

EditorTheme theme(bool dark)
{
    const auto pick = [dark](const QColor& light, const QColor& darkColour) { return dark ? darkColour : light; };
    const QColor ink = Theme::resolve(Theme::ink(), dark);
    EditorTheme theme;
    theme.text = Theme::resolve(Theme::text(), dark);
    theme.insertionPoint = Theme::resolve(Theme::ai(), dark);
    theme.invisibles = Theme::resolve(Theme::text3(), dark);
    theme.background = Theme::resolve(Theme::editorBackground(), dark);
    // Tints of the ink already resolved for this appearance, so they follow light and dark; the
    // low alpha lets the background show through.
    theme.lineHighlight = withAlpha(ink, 0.035);
    theme.selection = withAlpha(ink, 0.16);
    const QColor values = pick(srgb(0.55, 0.42, 0.00), srgb(0.886, 0.839, 0.541));
    const QColor strings = pick(srgb(0.24, 0.48, 0.15), srgb(0.702, 0.827, 0.667));
    // Indexed by HighlightGroup. A group without a line here would keep a default style, whose
    // colour is invalid, and a new group also needs a larger array.
    auto& s = theme.syntax;
    s[std::size_t(HighlightGroup::text)] = plain(theme.text);
    s[std::size_t(HighlightGroup::keywords)] = plain(pick(srgb(0.47, 0.25, 0.70), srgb(0.80, 0.73, 0.95)));
    s[std::size_t(HighlightGroup::commands)] = plain(pick(srgb(0.18, 0.37, 0.66), srgb(0.678, 0.769, 0.902)));
    s[std::size_t(HighlightGroup::types)] = plain(pick(srgb(0.10, 0.47, 0.54), srgb(0.60, 0.84, 0.90)));
    s[std::size_t(HighlightGroup::attributes)] = plain(Theme::resolve(Theme::text2(), dark));
    s[std::size_t(HighlightGroup::variables)] = plain(theme.text);
    s[std::size_t(HighlightGroup::values)] = plain(values);
    s[std::size_t(HighlightGroup::numbers)] = plain(values);
    s[std::size_t(HighlightGroup::strings)] = plain(strings);
    s[std::size_t(HighlightGroup::characters)] = plain(strings);
    s[std::size_t(HighlightGroup::comments)] = {Theme::resolve(Theme::text3(), dark), true, false};
    return theme;
}

bool wrapsLines(const CodeLanguage& language)
{
    return language.id == TreeSitterLanguage::markdown || language.id == TreeSitterLanguage::plainText;
}

bool suggestsWords(const CodeLanguage& language) { return !wrapsLines(language); }

EditorConfiguration configuration(bool wrapLines, double fontSize, bool minimap, const IndentStyle& indent, bool dark)
{
    EditorConfiguration c;
    c.theme = theme(dark);
    c.font = font(fontSize);
    c.wrapLines = wrapLines;
    c.tabWidth = indent.tabSize();
    c.usesTabs = indent.usesTabs;
    // One level of indentation: a single tab whatever its width, or as many spaces as the tab
    // size, four for a size of 4.
    c.indentUnit = indent.usesTabs ? QStringLiteral("\t") : QString(indent.tabSize(), u' ');
    c.bracketEmphasis = withAlpha(Theme::resolve(Theme::ink(), dark), 0.6);
    c.showsMinimap = minimap;
    return c;
}

EditorConfiguration configuration(const CodeLanguage& language, const AppSettings& settings, const IndentStyle& indent,
                                  bool dark)
{
    // A wrap setting that is present wins even when it is false; only an unset one falls back to
    // the language.
    const bool wrap = settings.editorWrap().value_or(wrapsLines(language));
    return configuration(wrap, settings.editorFontSize(), settings.editorShowsMinimap(), indent, dark);
}

} // namespace wexly::EditorAppearance
