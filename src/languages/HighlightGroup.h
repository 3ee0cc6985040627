// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QStringView>

#include <cstdint>
#include <optional>

namespace wexly {

// The syntax entries of the editor's theme; text is the plain colour.
enum class HighlightGroup : std::uint8_t {
    text, keywords, commands, types, attributes, variables, values, numbers, strings, characters, comments,
};

struct HighlightGroups {
    // The group of a capture name by its longest dotted prefix that has one ("function.method"
    // takes "function.method", then "function"); none when no prefix is a highlight name.
    static std::optional<HighlightGroup> forCapture(QStringView name);
};

} // namespace wexly
