// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

namespace wexly {

// Horizontal alignment of text (node prop "align" of a text node).
enum class TextAlign { left, center, right };

// How a text node sizes itself (node prop "sizing").
enum class TextSizing {
    auto_, // stored as "auto": width and height follow the text
    fixed,     // the width stays as set, the height follows the text
    box,       // width and height stay as set; the height still grows when the text needs it
};

// Emphasis of a text (node prop "emphasis"); it has no list of all cases.
enum class TextEmphasis { strong, muted };

QString toString(TextAlign value);
bool fromString(QStringView text, TextAlign& out);
QString label(TextAlign value);

QString toString(TextSizing value);
bool fromString(QStringView text, TextSizing& out);
QString label(TextSizing value);

QString toString(TextEmphasis value);
bool fromString(QStringView text, TextEmphasis& out);
QString label(TextEmphasis value);

template <typename E>
QList<E> allCases();
template <>
QList<TextAlign> allCases<TextAlign>();
template <>
QList<TextSizing> allCases<TextSizing>();

} // namespace wexly
