// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/session/GrowingText.h"

#include <QtCore/QHashFunctions>

#include <algorithm>
#include <cstring>

namespace wexly {

// Appends to a buffer shared between copies, in place when this copy can claim the free room,
// otherwise in a new buffer of its own.
GrowingText::GrowingText(QStringView text)
{
    if (!text.isEmpty())
        append(text);
}

void GrowingText::append(QStringView text)
{
    const qsizetype extra = text.size();
    if (extra == 0)
        return;
    if (m_buffer && m_size + extra <= m_buffer->capacity) {
        // Only the copy whose end is the buffer's end may claim the room after it.
        qsizetype expected = m_size;
        // If two copies both end at 5, the first append moves the mark on; the second finds it
        // changed and falls through to a new buffer.
        if (m_buffer->used.compare_exchange_strong(expected, m_size + extra, std::memory_order_acq_rel)) {
            std::memcpy(m_buffer->chars.get() + m_size, text.utf16(), size_t(extra) * sizeof(char16_t));
            m_size += extra;
            return;
        }
    }
    // Doubling keeps repeated appends cheap: 10 characters plus 3 reserve 26.
    const qsizetype capacity = std::max<qsizetype>(16, (m_size + extra) * 2);
    auto buffer = std::make_shared<Buffer>(capacity);
    if (m_size > 0)
        std::memcpy(buffer->chars.get(), m_buffer->chars.get(), size_t(m_size) * sizeof(char16_t));
    std::memcpy(buffer->chars.get() + m_size, text.utf16(), size_t(extra) * sizeof(char16_t));
    m_size += extra;
    buffer->used.store(m_size, std::memory_order_release);
    // Replaced last, because the old buffer is the source of the copy above and text may itself
    // view it.
    m_buffer = std::move(buffer);
}

size_t qHash(const GrowingText& text, size_t seed) noexcept
{
    return qHash(text.view(), seed);
}

} // namespace wexly
