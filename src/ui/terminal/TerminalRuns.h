// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A screen line cut into the runs that are drawn with one text each: neighbouring cells of
// the same colours, the same drawn attributes and the same width, with reverse video and the
// selection already applied to the colours.

#include "services/terminal/TerminalScreen.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>

namespace wexly {

struct TerminalRun {
    int column = 0;
    int cells = 0;  // columns covered; a wide character covers two
    int width = 1;  // columns of each character: 1 or 2
    QString text;   // blanks as spaces
    QColor foreground;
    QColor background;
    quint8 attrs = 0; // bold, italic, underline and strike only
    bool blank = true; // only spaces: nothing to write
    friend bool operator==(const TerminalRun&, const TerminalRun&) = default;
};

// `selectedFrom` to `selectedTo` (end excluded) are the line's selected columns.
QList<TerminalRun> terminalRuns(const TerminalScreen::Line& cells, int selectedFrom, int selectedTo,
                                const QColor& foreground, const QColor& background);

// A cell colour as the screen keeps it (0 for the default).
QColor terminalColour(quint32 value, const QColor& fallback);

} // namespace wexly
