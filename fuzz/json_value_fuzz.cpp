// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes to the JSON reader; whatever parses must write and read back equal.
#include "domain/json/JSONValue.h"

#include <cstdlib>

namespace json_value_fuzz {

using namespace wexly;

int testOneInput(const uint8_t* data, size_t size)
{
    const auto value = JSONValue::parse(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!value)
        return 0;
    (void)qHash(*value, 0);
    for (bool pretty : {false, true}) {
        const auto text = value->encoded(pretty);
        if (!text)
            abort(); // everything parsed is finite, so it must be writable
        const auto back = JSONValue::parse(QByteArrayView(*text));
        if (!back || !(*back == *value) || back->encoded(pretty) != text)
            abort();
    }
    return 0;
}

} // namespace json_value_fuzz
