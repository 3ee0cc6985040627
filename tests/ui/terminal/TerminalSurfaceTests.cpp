// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/terminal/TerminalScreen.h"
#include "ui/terminal/TerminalSurface.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPixmap>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace terminal_surface_tests {

using namespace wexly;

namespace {

QImage picture(TerminalSurface& surface) { return surface.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// A surface of `columns` × `rows` cells, its screen at that size and drawn once.
void sized(TerminalSurface& surface, int columns, int rows)
{
    surface.resize(surface.cellSize().width() * columns, surface.cellSize().height() * rows);
    picture(surface);
}

} // namespace

TEST(TerminalSurfaceFrames, AFrameDrawsOnlyChangedRowsAndLooksLikeAWholeDrawing)
{
    TerminalSurface surface;
    sized(surface, 30, 6);
    QByteArray fed = "\x1b[31mred\x1b[0m line\r\n\x1b[44m 日本 \x1b[0m\r\nthird";
    surface.feedScreen(fed);
    picture(surface);
    EXPECT_EQ(surface.rowsDrawnLastPaint(), 3);

    struct Step {
        const char* label;
        QByteArray bytes;
        int drawn;
    } steps[] = {
        {"nothing new", "", 0},
        {"one row", "\x1b[1m more\x1b[0m", 1},
        {"a new row", "\r\nfourth", 1},
        {"a line scrolls the screen", "\r\n5\r\n6\r\n7", 3},
        {"only the new line after a scroll", "\r\n\x1b[32m8\x1b[0m", 1},
        {"more lines than rows", "\r\n9\r\n10\r\n11\r\n12\r\n13\r\n14\r\n15", 6},
        {"a scroll region", "\x1b[2;4r\x1b[4;1H\nin\x1b[r", 1},
        {"a wide character written over", "\x1b[3;2H本", 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        fed += step.bytes;
        surface.feedScreen(step.bytes);
        const QImage shown = picture(surface);
        EXPECT_EQ(surface.rowsDrawnLastPaint(), step.drawn);
        // The same bytes drawn at once on a new surface give the same picture.
        TerminalSurface whole;
        sized(whole, 30, 6);
        whole.feedScreen(fed);
        EXPECT_TRUE(shown == picture(whole));
    }
}

TEST(TerminalSurfaceFrames, ScrollBackSelectionAndNewSizesAreDrawnWhole)
{
    TerminalSurface surface;
    sized(surface, 20, 4);
    for (int i = 0; i < 10; ++i)
        surface.feedScreen("line " + QByteArray::number(i) + "\r\n");
    picture(surface);
    surface.selectAll();
    picture(surface);
    EXPECT_EQ(surface.rowsDrawnLastPaint(), 4);
    surface.feedScreen("x");
    picture(surface);
    EXPECT_EQ(surface.rowsDrawnLastPaint(), 4); // the selection is drawn with every row
    sized(surface, 24, 5);
    picture(surface);
    EXPECT_EQ(surface.rowsDrawnLastPaint(), 5);
    surface.setColors(Qt::black, Qt::white);
    picture(surface);
    EXPECT_EQ(surface.rowsDrawnLastPaint(), 5);
}

} // namespace terminal_surface_tests
