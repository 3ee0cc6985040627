// SPDX-License-Identifier: GPL-3.0-or-later
// A board file, then (after a NUL byte) a stream of presses, drags, releases, hovers, keys
// and Escapes played on its canvas interaction: nothing crashes or hangs, every release and
// every run of Escapes leaves the interaction idle, and a gesture records at most one
// activity after its press (two with Alt, whose copies are one of them).
#include "FuzzSupport.h"

#include "domain/board/BoardFile.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"

#include <cstdlib>
#include <cstring>

namespace canvas_gesture_fuzz {

using namespace wexly;

int initialize(int* argc, char*** argv)
{
    wexly::fuzz::startOffscreenWithFixedMetrics(argc, argv);
    return 0;
}

int testOneInput(const uint8_t* data, size_t size)
{
    const auto* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t fileSize = split ? size_t(split - data) : size;
    const auto board = readBoard(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(fileSize)));
    if (!board || board->nodes.size() > 300 || board->edges.size() > 600)
        return 0;
    BoardModel model(*board, Author::human(QStringLiteral("佐藤")), QStringLiteral("/nonexistent-project"), {});
    model.rebuildStates();
    model.setCanvasSize({800, 600});
    CanvasInteraction& i = *model.interaction();

    const uint8_t* p = split ? split + 1 : data + size;
    const uint8_t* end = data + size;
    static const CanvasTool tools[] = {CanvasTool::select, CanvasTool::connect, CanvasTool::note, CanvasTool::text,
                                       CanvasTool::shape, CanvasTool::frame, CanvasTool::table, CanvasTool::hand};
    bool pressed = false, option = false;
    qsizetype afterPress = 0;
    const auto point = [&](const uint8_t* at) {
        return Point{double(int16_t(at[0] | at[1] << 8)) / 4, double(int16_t(at[2] | at[3] << 8)) / 4};
    };
    for (int steps = 0; end - p >= 5 && steps < 200; p += 5, ++steps) {
        const uint8_t op = p[0] % 12;
        const Point at = point(p + 1);
        const Point screen = model.viewport().toScreen(at);
        switch (op) {
        case 0:
        case 1:
        case 2:
        case 3:
            if (pressed)
                i.mouseUp(screen, at, false);
            option = op == 2;
            i.mouseDown(screen, at, op == 3 ? 2 : 1, op == 1, option);
            i.mouseDragged(screen, at, op == 1);
            pressed = true;
            afterPress = model.activities().size();
            break;
        case 4:
            if (pressed)
                i.mouseDragged(screen, at, p[1] & 1);
            break;
        case 5:
            if (!pressed)
                break;
            i.mouseUp(screen, at, p[1] & 1);
            pressed = false;
            if (!i.isIdle())
                abort();
            if (model.activities().size() - afterPress > (option ? 2 : 1))
                abort();
            break;
        case 6: i.hover(at); break;
        case 7:
            // Each Escape closes one level; enough of them end any gesture.
            for (int n = 0; n < 20 && !i.isIdle(); ++n)
                i.escape();
            if (!i.isIdle())
                abort();
            pressed = false;
            break;
        case 8: i.keyDown(QString(QChar(u'a' + p[1] % 26))); break;
        case 9: i.enter(); break;
        case 10: i.tab(); break;
        case 11: i.setTool(tools[p[1] % 8], p[2] & 1); break;
        }
    }
    if (pressed)
        i.mouseUp({}, {}, false);
    if (!i.isIdle())
        abort();
    return 0;
}

} // namespace canvas_gesture_fuzz
