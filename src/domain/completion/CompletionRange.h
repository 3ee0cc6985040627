// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QtCore/QtGlobal>

namespace wexly {

// A stretch of text in UTF-16 units, the editor's unit.
struct CompletionRange {
    qsizetype location = 0;
    qsizetype length = 0;
    qsizetype end() const { return location + length; }
    friend bool operator==(const CompletionRange&, const CompletionRange&) = default;
};

} // namespace wexly
