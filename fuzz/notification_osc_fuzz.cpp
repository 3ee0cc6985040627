// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal's notification escapes of any bytes: a result only for the two codes, texts
// within their limits and free of controls.

#include "services/platform/AppNotifier.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace notification_osc_fuzz {

using namespace wexly;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool clean(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f))
            return false;
    }
    return true;
}

} // namespace

int testOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int code = data[0] < 128 ? 777 : (data[0] < 250 ? 9 : data[0]);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const auto parsed = AppNotifier::parseOSC(code, bytes);
    if (!parsed)
        return 0;
    check(code == 9 || code == 777);
    check(parsed->body.size() <= AppNotifier::bodyLimit && clean(parsed->body));
    if (parsed->title)
        check(!parsed->title->isEmpty() && parsed->title->size() <= AppNotifier::titleLimit && clean(*parsed->title));
    return 0;
}

} // namespace notification_osc_fuzz
