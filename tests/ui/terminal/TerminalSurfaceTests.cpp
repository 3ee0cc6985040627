// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/terminal/TerminalScreen.h"
#include "ui/terminal/TerminalSurface.h"
#include "support/EventWait.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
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

// A shown flood is fed in batches: when it stops the last batch is drawn without anything
// asking for the screen, and the screen and scroll-back are those of the bytes fed a read at a
// time.
TEST(TerminalSurfaceFrames, AFloodShowsItsLastOutputAndKeepsTheScrollBackOfSmallReads)
{
    QByteArray bytes;
    for (int i = 0; bytes.size() < 3 * 1000 * 1000; ++i)
        bytes += "\x1b[3" + QByteArray::number(i % 8) + "mline " + QByteArray::number(i) + " 日本語\x1b[0m\r\n";
    bytes += "the end";
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("flood.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    TerminalSurface surface;
    sized(surface, 40, 8);
    surface.show();
    bool ended = false;
    surface.onProcessEnded = [&](std::optional<int>) { ended = true; };
    // The program stays after its output, so only the quiet frame can bring the last batch in.
    ASSERT_TRUE(surface.startProcess(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("cat \"$0\"; sleep 30"), file.fileName()},
                                     {QStringLiteral("LANG=C.UTF-8"), QStringLiteral("PATH=/usr/bin:/bin")},
                                     QStringLiteral("/")));
    // Until the picture has not changed for a second: the output is all drawn by then.
    QElapsedTimer clock, still;
    clock.start();
    still.start();
    QImage drawn = picture(surface);
    while (still.elapsed() < 1000 && clock.elapsed() < 60000) {
        wexly::test::awaitEvents(50);
        const QImage now = picture(surface);
        if (now != drawn) {
            drawn = now;
            still.start();
        }
    }
    // Asking for the screen feeds whatever was held back; nothing may have been.
    surface.screen();
    EXPECT_TRUE(picture(surface) == drawn) << "the last output was drawn";
    EXPECT_FALSE(ended);

    // Reads of whole lines: libvterm loses a character cut across two writes.
    TerminalScreen reads(8, 40);
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype end = bytes.lastIndexOf('\n', std::min(at + 4096, bytes.size() - 1));
        const qsizetype next = end >= at ? end + 1 : bytes.size();
        reads.feed(bytes.mid(at, next - at));
        at = next;
    }
    const TerminalScreen& screen = surface.screen();
    ASSERT_EQ(screen.scrollbackCount(), reads.scrollbackCount());
    for (int index = -reads.scrollbackCount(); index < reads.rows(); ++index)
        ASSERT_EQ(screen.line(index), reads.line(index)) << "line " << index << ": " << screen.text(index).toStdString() << " | " << reads.text(index).toStdString();
    surface.terminate();
}

} // namespace terminal_surface_tests
