// SPDX-License-Identifier: GPL-3.0-or-later
// The sessions file of the local store: whatever reads writes text that reads back equal, and
// that text writes itself again unchanged.

#include "domain/project/LocalRecords.h"

#include <QtCore/QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace sessions_file_fuzz {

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
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto file = readSessionsFile(input);
    if (!file)
        return 0;
    const std::optional<QByteArray> text = sessionsFileText(*file);
    check(text.has_value());
    const auto again = readSessionsFile(*text);
    check(again.hasValue());
    check(*again == *file);
    check(sessionsFileText(*again) == text);
    return 0;
}

} // namespace sessions_file_fuzz
