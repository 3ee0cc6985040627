// SPDX-License-Identifier: GPL-3.0-or-later
// The completion place of any text, location and language rules: the typed range lies inside
// the text and ends at the (clamped) cursor, and its text is what the range holds.

#include "domain/completion/CompletionPlace.h"

#include <QtCore/QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace completion_place_fuzz {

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
    if (size < 3)
        return 0;
    const auto rules = CompletionPlace::Rules(data[0] % 3);
    const int raw = int(int8_t(data[1])) * 4;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    const qsizetype location = raw < 0 ? raw : std::min<qsizetype>(raw, text.size() + 8);
    const CompletionPlace place = CompletionPlace::at(location, text, rules);
    const qsizetype cursor = std::clamp<qsizetype>(location, 0, text.size());
    check(place.typed.location >= 0 && place.typed.length >= 0);
    check(place.typed.end() <= text.size());
    check(place.text == text.mid(place.typed.location, place.typed.length));
    check(place.typed.end() == cursor || place.kind == CompletionPlace::Kind::cssProperty);
    const CompletionRange word = CompletionPlace::wordRange(location, text);
    check(word.location >= 0 && word.end() == cursor);
    return 0;
}

} // namespace completion_place_fuzz
