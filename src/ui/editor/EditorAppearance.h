// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The source editor's look: its configuration and colour theme from the settings, the
// document's language and indentation and the appearance. Pure functions.
#include "domain/editor/IndentStyle.h"
#include "languages/CodeLanguage.h"
#include "languages/HighlightGroup.h"

#include <QtGui/QColor>
#include <QtGui/QFont>

#include <array>

namespace wexly {

class AppSettings;

struct EditorSyntaxStyle {
    QColor colour;
    bool italic = false;
    bool bold = false;
    friend bool operator==(const EditorSyntaxStyle&, const EditorSyntaxStyle&) = default;
};

struct EditorTheme {
    QColor text;
    QColor insertionPoint;
    QColor invisibles;
    QColor background;
    QColor lineHighlight;
    QColor selection;
    // By HighlightGroup; text is the plain colour.
    std::array<EditorSyntaxStyle, 11> syntax;
    const EditorSyntaxStyle& style(HighlightGroup group) const { return syntax[std::size_t(group)]; }
    friend bool operator==(const EditorTheme&, const EditorTheme&) = default;
};

struct EditorConfiguration {
    EditorTheme theme;
    QFont font;
    double lineHeightMultiple = 1.3;
    bool wrapLines = false;
    int tabWidth = 4;
    bool usesTabs = false;
    // How many spaces (or one tab) make one level.
    QString indentUnit;
    QColor bracketEmphasis;
    int reformatColumn = 120;
    bool showsGutter = true;
    bool showsMinimap = false;
    bool showsFolding = true;
    int topInset = 8;
    int bottomInset = 8;
    friend bool operator==(const EditorConfiguration&, const EditorConfiguration&) = default;
};

namespace EditorAppearance {

EditorConfiguration configuration(const CodeLanguage& language, const AppSettings& settings, const IndentStyle& indent,
                                  bool dark);
EditorConfiguration configuration(bool wrapLines, double fontSize, bool minimap, const IndentStyle& indent, bool dark);
EditorTheme theme(bool dark);
// Markdown and plain text wrap by default and get no word completions.
bool wrapsLines(const CodeLanguage& language);
bool suggestsWords(const CodeLanguage& language);
// The monospaced font of the editor at a size.
QFont font(double size);

} // namespace EditorAppearance

} // namespace wexly
