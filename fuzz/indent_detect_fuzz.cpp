// SPDX-License-Identifier: GPL-3.0-or-later
// Any text: the detected indentation is tabs of width 4 or spaces of width 1 to 8, and resolving
// with detection off gives the settings back.

#include "domain/editor/IndentStyle.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace indent_detect_fuzz {

using namespace wexly;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

int testOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte is the number of lines to read; the rest is the text.
    const int limit = data[0];
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const std::optional<IndentStyle> found = IndentStyle::detected(text, limit);
    if (found) {
        check(found->usesTabs ? found->width == 4 : found->width >= 1 && found->width <= 8);
        check(found->tabSize() == found->width);
    }
    if (limit == IndentStyle::detectionLimit % 256) {
        const IndentSettings settings{true, 3, false};
        check(IndentStyle::resolve(text, settings) == (IndentStyle{true, 3}));
    }
    const IndentStyle resolved = IndentStyle::resolve(text, IndentSettings{false, 0, true});
    check(resolved.tabSize() >= 1 && !resolved.unit().isEmpty());
    return 0;
}

} // namespace indent_detect_fuzz
