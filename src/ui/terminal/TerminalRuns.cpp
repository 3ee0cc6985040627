// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/terminal/TerminalRuns.h"

namespace wexly {

// Cuts a screen line into runs that can each be drawn with one text. terminalRuns() gets each
// cell's colours from terminalColour(), which unpacks red, green and blue bytes, then swaps them
// for reverse video and for the selection. A new run starts when look or width changes or the
// columns don't follow on. Neither function keeps state.
QColor terminalColour(quint32 value, const QColor& fallback)
{
    if (value == 0)
        return fallback;
    return QColor(int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff));
}

QList<TerminalRun> terminalRuns(const TerminalScreen::Line& cells, int selectedFrom, int selectedTo,
                                const QColor& foreground, const QColor& background)
{
    constexpr quint8 drawn = TerminalScreen::bold | TerminalScreen::italic | TerminalScreen::underline |
                             TerminalScreen::strike;
    QList<TerminalRun> runs;
    const int count = int(cells.size());
    for (int c = 0; c < count; ++c) {
        const TerminalScreen::Cell& cell = cells[c];
        // The right half of a wide character was covered by its left half.
        if (cell.ch == 0 && c > 0 && cells[c - 1].width == 2)
            continue;
        QColor fg = terminalColour(cell.fg, foreground);
        QColor bg = terminalColour(cell.bg, background);
        if (cell.attrs & TerminalScreen::reverse)
            std::swap(fg, bg);
        // A second swap, so a selected cell in reverse video shows its plain colours again and
        // stands out from its neighbours.
        if (c >= selectedFrom && c < selectedTo)
            std::swap(fg, bg);
        const int width = std::clamp(int(cell.width), 1, 2);
        const bool space = cell.ch == 0 || cell.ch == U' ';
        const quint8 attrs = cell.attrs & drawn;
        TerminalRun* last = runs.isEmpty() ? nullptr : &runs.last();
        // A run must end where this cell starts: a wide character at column 0 makes `cells` 2, so
        // the next cell continues it at column 2.
        if (!last || last->width != width || last->attrs != attrs || last->foreground != fg || last->background != bg ||
            last->column + last->cells != c) {
            runs.append(TerminalRun{c, 0, width, QString(), fg, bg, attrs, true});
            last = &runs.last();
        }
        last->cells += width;
        if (space) {
            last->text += QLatin1Char(' ');
        } else {
            const char32_t ch = cell.ch;
            last->text += QString::fromUcs4(&ch, 1);
            last->blank = false;
        }
    }
    return runs;
}

} // namespace wexly
