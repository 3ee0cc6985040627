// SPDX-License-Identifier: GPL-3.0-or-later
// Snippet bodies of any text: the fields lie inside the parsed text, the cursor starts at the
// first of them (or the end), and the text never grows beyond the body.

#include "domain/completion/Snippet.h"

#include <QtCore/QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace snippet_body_fuzz {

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
    const QString body = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const Snippet::Parsed parsed = Snippet::parse(body);
    check(parsed.text.size() <= body.size());
    for (const CompletionRange& field : parsed.fields)
        check(field.location >= 0 && field.length >= 0 && field.end() <= parsed.text.size());
    check(parsed.cursorOffset == (parsed.fields.isEmpty() ? parsed.text.size() : parsed.fields.first().location));
    // UTF-16 offsets never split a surrogate pair.
    for (const CompletionRange& field : parsed.fields)
        check(field.location == 0 || field.location == parsed.text.size() || !parsed.text[field.location].isLowSurrogate());
    return 0;
}

} // namespace snippet_body_fuzz
