// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>

#include <algorithm>

namespace wexly {

// What an editor knows of its changes since the text it last reported: that text, and how many
// units at its start and at its end are still as they were. A server's copy of that very text
// is then brought up to date from the changed middle alone, without comparing long documents.
struct TextChangeSpan {
    QString base;
    qsizetype unchangedStart = 0;
    qsizetype unchangedEnd = 0;

    // Nothing changed yet.
    static TextChangeSpan from(const QString& text) { return {text, text.size(), text.size()}; }
    // Takes in the replacement of [start, start + removed) by `inserted` units, which left the
    // text `lengthAfter` units long.
    void add(qsizetype start, qsizetype inserted, qsizetype lengthAfter)
    {
        unchangedStart = std::clamp<qsizetype>(std::min(unchangedStart, start), 0, lengthAfter);
        unchangedEnd = std::clamp<qsizetype>(std::min(unchangedEnd, lengthAfter - start - inserted), 0, lengthAfter);
    }
};

} // namespace wexly
