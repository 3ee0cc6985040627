// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/terminal/TerminalScreen.h"
#include "ui/UiTestSupport.h"
#include "ui/terminal/TerminalRuns.h"
#include "ui/terminal/TerminalSurface.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace terminal_runs_tests {

using namespace wexly;
using Cell = TerminalScreen::Cell;

namespace {

// Checks how a terminal line is cut into runs for drawing, first as data and then as pixels. The
// first test feeds hand-made cells to terminalRuns and compares short descriptions of the result,
// in which these two default colours are left out. When swapped they show up as #0a0a0a for ink
// and #fafafa for paper. The second test draws real output on a TerminalSurface and compares the
// last character of a run with the same character drawn alone.
const QColor ink(10, 10, 10);
const QColor paper(250, 250, 250);
const QColor red(0xff, 0, 0);
// Red in the low three bytes, with a non-zero top byte. A cell colour of 0 means none was set, and
// the default is used in its place.
const quint32 redCell = 0x01ff0000;

// A character of 0 is an empty cell, and also the second column of a wide character, whose first
// cell has width 2.
Cell cell(char32_t ch, quint8 attrs = 0, quint32 fg = 0, quint32 bg = 0, quint8 width = 1)
{
    return Cell{ch, fg, bg, attrs, width};
}

// Each run as column+cells:text with its colours and attributes when they are not plain.
QStringList described(const QList<TerminalRun>& runs)
{
    QStringList out;
    for (const TerminalRun& run : runs) {
        // A suffix is added only for what differs from a plain run. Two blanks therefore read
        // "0+2:" with two spaces of text and then " blank", which makes three spaces in a row.
        QString line = QStringLiteral("%1+%2:%3").arg(run.column).arg(run.cells).arg(run.text);
        if (run.width != 1)
            line += QStringLiteral(" w%1").arg(run.width);
        if (run.attrs)
            line += QStringLiteral(" a%1").arg(run.attrs);
        if (run.foreground != ink)
            line += QStringLiteral(" fg") + run.foreground.name();
        if (run.background != paper)
            line += QStringLiteral(" bg") + run.background.name();
        if (run.blank)
            line += QStringLiteral(" blank");
        out.append(line);
    }
    return out;
}

} // namespace

TEST(TerminalRuns, neighbouringLikeCellsShareOneRun)
{
    using S = TerminalScreen;
    const struct {
        const char* name;
        TerminalScreen::Line cells;
        // The selection runs from the first column up to but not including the second: 1 and 3
        // select columns 1 and 2. Equal values select nothing, and an end past the line, such as 9
        // for two cells, is accepted.
        int selectedFrom = 0;
        int selectedTo = 0;
        QStringList runs;
    } cases[] = {
        {"plain text and blanks", {cell(U'a'), cell(U'b'), cell(0), cell(U' '), cell(U'c')}, 0, 0, {"0+5:ab  c"}},
        {"blanks alone", {cell(0), cell(0)}, 0, 0, {"0+2:   blank"}},
        {"a colour change", {cell(U'a'), cell(U'b', 0, redCell), cell(U'c', 0, redCell), cell(U'd')}, 0, 0,
         {"0+1:a", "1+2:bc fg#ff0000", "3+1:d"}},
        {"drawn attributes split, reverse swaps the colours",
         {cell(U'a', S::bold), cell(U'b', S::bold | S::faint), cell(U'c', S::reverse), cell(U'd', S::underline)}, 0, 0,
         {"0+2:ab a1", "2+1:c fg#fafafa bg#0a0a0a", "3+1:d a4"}},
        {"wide characters keep their own run and cover two columns",
         {cell(U'a'), cell(U'漢', 0, 0, 0, 2), cell(0), cell(U'字', 0, 0, 0, 2), cell(0), cell(U'b')}, 0, 0,
         {"0+1:a", "1+4:漢字 w2", "5+1:b"}},
        {"a character outside the basic plane",
         {cell(U'😀', 0, 0, 0, 2), cell(0), cell(U'x')}, 0, 0, {"0+2:😀 w2", "2+1:x"}},
        {"the selection swaps its cells' colours", {cell(U'a'), cell(U'b'), cell(U'c'), cell(U'd')}, 1, 3,
         {"0+1:a", "1+2:bc fg#fafafa bg#0a0a0a", "3+1:d"}},
        {"a reversed cell in the selection is back to plain", {cell(U'a', S::reverse), cell(U'b')}, 0, 9,
         {"0+1:a", "1+1:b fg#fafafa bg#0a0a0a"}},
        {"a background run of blanks", {cell(U' ', 0, 0, redCell), cell(0, 0, 0, redCell), cell(U'x')}, 0, 0,
         {"0+2:   bg#ff0000 blank", "2+1:x"}},
    };
    // Bold and bold with faint share a run, so faint does not split one. Reverse and selection
    // each swap the colours, so a cell with both is plain again.
    for (const auto& c : cases)
        EXPECT_EQ(described(terminalRuns(c.cells, c.selectedFrom, c.selectedTo, ink, paper)), c.runs) << c.name;
    EXPECT_TRUE(terminalRuns({}, 0, 0, ink, paper).isEmpty());
    EXPECT_EQ(terminalColour(redCell, ink), red);
    EXPECT_EQ(terminalColour(0, ink), ink);
}

// A character drawn at the end of a run lands on the same pixels as the same character drawn
// alone in that cell, for narrow and wide characters.
TEST(TerminalRuns, charactersOfARunStayOnTheirCells)
{
    // Every picture comes from a new surface of the same size and colours, so two pictures differ
    // only through the bytes fed.
    const auto shot = [](const QByteArray& bytes) {
        TerminalSurface surface;
        surface.resize(400, 60);
        surface.setColors(Qt::white, Qt::black);
        surface.feedScreen(bytes);
        return test::grabImage(&surface);
    };
    TerminalSurface measure;
    const QSize cell = measure.cellSize();
    const struct {
        const char* name;
        QByteArray run;
        QByteArray alone;
        // The column of the last character: 9 after nine narrow ones, 8 after four wide ones. An
        // error in the advance adds up along the run, so it is largest there.
        int column;
        int width;
    } cases[] = {
        {"narrow", "abcdefghij", "         j", 9, 1},
        {"wide", "漢字漢字漢", "        漢", 8, 2},
        {"coloured and bold", "\x1b[1;31mabcdefghij", "\x1b[1;31m         j", 9, 1},
        // A fallback font's glyphs, wider than two cells of the terminal's font.
        {"emoji", "😀😀😀😀😀", "        😀", 8, 2},
    };
    for (const auto& c : cases) {
        const QImage run = shot(c.run);
        const QImage alone = shot(c.alone);
        // One pixel is left out on each side, so that a neighbour's glyph reaching slightly over
        // the cell edge does not count as a difference.
        const QRect area(c.column * cell.width() + 1, 0, c.width * cell.width() - 2, cell.height());
        EXPECT_EQ(run.copy(area), alone.copy(area)) << c.name;
        // The character is drawn at all.
        EXPECT_NE(alone.copy(area), shot(QByteArray()).copy(area)) << c.name;
    }
}

} // namespace terminal_runs_tests
