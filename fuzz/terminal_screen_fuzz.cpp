// SPDX-License-Identifier: GPL-3.0-or-later
// Program output of any bytes into the emulated screen, cut into reads at the places the input
// names and mixed with resizes and keys: the screen keeps its bounds, the scroll-back its
// limit, and every notification string its 4 KiB.

#include "services/terminal/TerminalScreen.h"

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>

namespace terminal_screen_fuzz {

using namespace wexly;

namespace {

void checkAt(bool condition, int line)
{
    if (!condition) {
        std::fprintf(stderr, "check failed at line %d\n", line);
        std::abort();
    }
}
#define check(condition) checkAt((condition), __LINE__)

} // namespace

int testOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    TerminalScreen screen(1 + data[0] % 40, 1 + data[1] % 120);
    size_t sent = 0;
    screen.onOutput = [&](const char*, size_t n) { sent += n; };
    screen.onNotification = [](int code, const QByteArray& text) {
        check(code == 9 || code == 777);
        check(text.size() <= TerminalScreen::oscLimit);
    };
    size_t at = 2;
    while (at < size) {
        // A control byte: 0xf0..0xff resizes or types, anything else starts a read of that many bytes.
        const uint8_t op = data[at++];
        if (op >= 0xfc && at + 1 < size) {
            screen.resize(data[at] % 60, data[at + 1] % 200);
            at += 2;
            continue;
        }
        if (op >= 0xf8) {
            screen.key(TerminalScreen::Key(op % 26), op & 7);
            screen.paste(QStringLiteral("x\ny"));
            continue;
        }
        const size_t n = std::min<size_t>(size - at, size_t(op) + 1);
        screen.feed(reinterpret_cast<const char*>(data + at), qsizetype(n));
        at += n;
    }
    check(screen.rows() >= 1 && screen.rows() <= TerminalScreen::maxRows);
    check(screen.columns() >= TerminalScreen::minColumns && screen.columns() <= TerminalScreen::maxColumns);
    check(screen.scrollbackCount() <= TerminalScreen::scrollbackLimit);
    check(screen.cursorRow() >= 0 && screen.cursorRow() < screen.rows());
    for (int i = -screen.scrollbackCount(); i < screen.rows(); ++i) {
        check(screen.line(i).size() == screen.columns());
        (void)screen.text(i);
    }
    return 0;
}

} // namespace terminal_screen_fuzz
// The targets share compiles: the next file may use the name.
#undef check
