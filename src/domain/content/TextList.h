// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Node text shown as a list: every line is an item, and the tabs at its start give its
// nesting level. The text stays plain text either way.

#include "domain/json/JSONValue.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <utility>

namespace wexly {

enum class TextListStyle { bullet, number };

QString toString(TextListStyle style);
bool fromString(QStringView text, TextListStyle& out);
// The menu label ("箇条書き", "番号付き"), a localisation key.
QString label(TextListStyle style);
// The name of the symbol shown for the style.
QString symbol(TextListStyle style);
const QList<TextListStyle>& allTextListStyles();

namespace TextList {

inline constexpr int deepestLevel = 6;

struct Line {
    int level = 0; // 0 ... 6
    QString text;  // without the leading tabs
    friend bool operator==(const Line&, const Line&) = default;
};

// The "list" prop when it is exactly "bullet" or "number".
std::optional<TextListStyle> style(const JSONObject& props);
// One item per line; n line feeds give n + 1 items.
QList<Line> lines(const QString& text);
// Levels as leading tabs (clamped to 0 ... 6), joined with line feeds.
QString text(const QList<Line>& lines);
// One marker per line: bullets by level, or numbers counted per level.
QStringList markers(const QList<Line>& lines, TextListStyle style);
// A list start typed at the beginning of a text ("- ", "* ", "・", "• ", or a number and
// ". "): the style and the text after the start.
std::optional<std::pair<TextListStyle, QString>> shortcut(const QString& text);
// From the list's left edge to the start of an item's text.
double leading(int level);
// 1 "a", 26 "z", 27 "aa"; nothing below 1 is written.
QString letter(qint64 n);
// Greedy numerals up to ten: 4 "iv", 40 "xxxx".
QString roman(qint64 n);

} // namespace TextList

} // namespace wexly
