// SPDX-License-Identifier: GPL-3.0-or-later
// Key presses with any modifiers and texts played on a slide show while its board changes under
// it (slides deleted, shrunk to nothing, stretched, the canvas resized, the clock moved):
// nothing crashes or hangs, while the show runs its position stays inside its slides and the
// typed number stays short, and Escape ends it.
#include "FuzzSupport.h"

#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "models/project/Presentation.h"
#include "services/platform/Clock.h"
#include "services/platform/FakeClock.h"

#include <QtGui/QKeyEvent>

#include <cstdlib>
#include <iterator>

namespace presentation_keys_fuzz {

using namespace wexly;

namespace {

constexpr Qt::Key keys[] = {Qt::Key_Space, Qt::Key_PageDown, Qt::Key_Right,  Qt::Key_Down, Qt::Key_PageUp,
                            Qt::Key_Left,  Qt::Key_Up,       Qt::Key_Home,   Qt::Key_End,  Qt::Key_Return,
                            Qt::Key_Enter, Qt::Key_Escape,   Qt::Key_N,      Qt::Key_0,    Qt::Key_1,
                            Qt::Key_9,     Qt::Key_W,        Qt::Key_Comma,  Qt::Key_Tab,  Qt::Key_unknown};
// Texts a press may carry: none, letters, digits of several scripts, more than one character.
const char* const texts[] = {"", "n", "N", "1", "7", "\u0663", "\u096B", "\U0001D7D9", "x", "12"};

BoardNode slide(int i)
{
    BoardNode node;
    node.id = QUuid::createUuid();
    node.kind = NodeKind::frame;
    node.frame = Rect{double(i) * 1100, 0, 960, 540};
    node.props.insert(QStringLiteral("slide"), QStringLiteral("16:9"));
    node.props.insert(QStringLiteral("notes"), QStringLiteral("カンペ %1").arg(i));
    return node;
}

} // namespace

int initialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the key events' keyboard belongs to it and would go at exit after what
    // it unregisters from.
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    (void)app;
    setTextMeasurer(std::make_shared<FixedTextMeasurer>());
    return 0;
}

int testOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    FakeClock clock;
    SharedClockScope scope(clock);
    Board board;
    const int count = 1 + data[0] % 40;
    for (int i = 0; i < count; ++i)
        board.nodes.append(slide(i));
    BoardModel model(board, Author::human(QStringLiteral("佐藤")), QStringLiteral("/nonexistent-project"), {});
    model.rebuildStates();
    model.setCanvasSize({800, 450});
    const Presentation::Style style = data[0] & 0x80 ? Presentation::Style::windowed : Presentation::Style::fullScreen;
    {
        Presentation show;
        show.attach(Presentation::Project{[&model] { return &model; }, {}, QStringLiteral("/nonexistent-project")});
        show.start(std::nullopt, style);

        const uint8_t* p = data + 1;
        const uint8_t* end = data + size;
        for (int steps = 0; end - p >= 3 && steps < 300; p += 3, ++steps) {
            switch (p[0] % 8) {
            case 4: {
                // A slide deleted under the show.
                Board changed = model.board();
                if (!changed.nodes.isEmpty())
                    changed.nodes.removeAt(p[1] % changed.nodes.size());
                model.setBoard(changed);
                break;
            }
            case 5: {
                // A slide shrunk to nothing, or stretched far.
                Board changed = model.board();
                if (!changed.nodes.isEmpty()) {
                    BoardNode& node = changed.nodes[p[1] % changed.nodes.size()];
                    node.frame.size = p[2] & 1 ? Size{0, double(p[2])} : Size{double(p[2]) * 1000, 1e-3};
                }
                model.setBoard(changed);
                break;
            }
            case 6: model.setCanvasSize({double(p[1]) * 8, double(p[2]) * 8}); break;
            case 7:
                clock.advance(qint64(p[1]) * 10);
                if (!show.isActive() && (p[2] & 1))
                    show.start(std::nullopt, style);
                break;
            default: {
                const Qt::Key key = keys[p[1] % std::size(keys)];
                Qt::KeyboardModifiers modifiers;
                if (p[2] & 1)
                    modifiers |= Qt::ShiftModifier;
                if (p[2] & 2)
                    modifiers |= Qt::ControlModifier;
                if (p[2] & 4)
                    modifiers |= Qt::AltModifier;
                if (p[2] & 8)
                    modifiers |= Qt::MetaModifier;
                if (p[2] & 16)
                    modifiers |= Qt::KeypadModifier;
                const QKeyEvent press(QEvent::KeyPress, key, modifiers,
                                      QString::fromUtf8(texts[(p[2] >> 5) % std::size(texts)]), p[0] & 8);
                const bool active = show.isActive();
                show.handle(press);
                if (active && key == Qt::Key_Escape && show.isActive())
                    abort();
                break;
            }
            }
            if (show.isActive() && (show.index() < 0 || show.index() >= show.slides().size() ||
                                    show.typedNumber().size() > 64 || !show.currentID()))
                abort();
        }
        show.end();
        clock.advance(5000);
    }
    return 0;
}

} // namespace presentation_keys_fuzz
