// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QList>
#include <QtCore/QStringView>

namespace wexly {

// The line table of one text snapshot, in UTF-16 code units. A line break is a CR, an LF,
// or a CR followed by an LF (one break); no other character ends a line.
struct TextPositions {
    // The text's lines without their breaks, as views into the text. The piece after the
    // last break always counts: the empty text is one empty line.
    static QList<QStringView> lineContents(QStringView text);
};

} // namespace wexly
