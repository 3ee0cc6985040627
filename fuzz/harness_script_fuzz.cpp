// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary text as a --script value, a step's argument and the numbers of --window-frame,
// --perf, --home-size and presentAfter. Every step has a name; frames stay in the coordinate range; the
// readers never end the process.
#include "app/harness/HarnessOptions.h"
#include "ui/home/HomeSize.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace harness_script_fuzz {

using namespace wexly;

namespace {

void requireAt(bool condition, int line)
{
    if (!condition) {
        fprintf(stderr, "requirement failed at line %d\n", line);
        abort();
    }
}
#define require(condition) requireAt((condition), __LINE__)

} // namespace

int testOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    for (const QStringList& parts : readScript(text)) {
        require(parts.size() == 1 || parts.size() == 2);
        require(!parts[0].isEmpty() && !parts[0].contains(u':') && !parts[0].contains(u','));
        require(parts.size() == 1 || !parts[1].isEmpty());
    }

    for (const QRect& screen : {QRect(0, 0, 1600, 1000), QRect(-1920, -300, 1920, 1080)}) {
        if (const std::optional<QRect> frame = windowFrame(text, screen)) {
            require(frame->width() >= 1 && frame->height() >= 1);
            require(frame->right() < 32767 && frame->bottom() < 32767);
        }
    }

    if (const std::optional<QSize> size = HomeSize::parse(text))
        require(size->width() >= 0 && size->height() >= 0 && size->width() <= QWIDGETSIZE_MAX
                && size->height() <= QWIDGETSIZE_MAX);

    const PresentAfter numbers = presentAfterNumbers(text);
    require(std::isfinite(numbers.seconds) && std::isfinite(numbers.e));
    require(std::abs(numbers.b) <= 2147483648LL && std::abs(numbers.c) <= 2147483648LL);

    // The text as an argument list, split at line feeds.
    const HarnessOptions options = HarnessOptions::read(text.split(u'\n'));
    (void)options.perfCount();
    return 0;
}

} // namespace harness_script_fuzz
// The targets share compiles: the next file may use the name.
#undef require
