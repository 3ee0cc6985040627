// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Snippet bodies in their tab-stop syntax ($1, ${1:text}, ${1|a,b|}, $0, backslash escapes),
// without nesting, transforms or variables: anything else is copied as text. Any thread.
#include "domain/completion/CompletionRange.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace wexly::Snippet {

struct Parsed {
    QString text;
    // Where the cursor goes first: the first field, or the end of the text.
    qsizetype cursorOffset = 0;
    // In visiting order; the final stop ($0) last.
    QList<CompletionRange> fields;
    friend bool operator==(const Parsed&, const Parsed&) = default;
};

Parsed parse(QStringView body);

} // namespace wexly::Snippet
