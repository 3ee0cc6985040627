// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

// Counting and cutting texts in user-perceived characters (grapheme clusters), so that a
// cut never splits a character, an emoji sequence or a letter from its marks.
namespace wexly::TextCharacters {

qsizetype count(QStringView text);

// The first `limit` characters, or nothing when the text has no more than `limit`.
std::optional<QString> cut(QStringView text, qsizetype limit);

} // namespace wexly::TextCharacters
