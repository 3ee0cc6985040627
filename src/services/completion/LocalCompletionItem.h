// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "services/lsp/TextPositions.h"

#include <QtCore/QString>

#include <optional>

namespace wexly::LocalCompletions {

// A candidate of the HTML and CSS data or of the document's words.
struct Item {
    enum class Kind { tag, attribute, value, property, word, pseudo, directive };
    QString label;
    std::optional<QString> detail;
    std::optional<QString> documentation;
    QString insert;
    TextRange range;
    // From the start of the inserted text.
    qsizetype cursor = 0;
    Kind kind = Kind::word;
    friend bool operator==(const Item&, const Item&) = default;
};

} // namespace wexly::LocalCompletions
