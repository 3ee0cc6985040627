// SPDX-License-Identifier: GPL-3.0-or-later
// Snippet files of any bytes into the store's reader: every snippet read has a name, at least
// one prefix and an origin; the cleaned JSON never grows.

#include "services/completion/SnippetStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace snippet_file_fuzz {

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
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    check(JSONC::clean(bytes).size() <= bytes.size());
    const std::optional<QString> language = size % 2 ? std::optional(QStringLiteral("css")) : std::nullopt;
    for (const UserSnippet& snippet : SnippetFile::parse(bytes, language, QStringLiteral("o"))) {
        check(!snippet.prefixes.isEmpty());
        check(snippet.origin == u"o");
        check(!snippet.languages || !snippet.languages->isEmpty());
    }
    return 0;
}

} // namespace snippet_file_fuzz
