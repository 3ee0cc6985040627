// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <atomic>
#include <memory>

namespace wexly {

// Text that grows at its end, as a streamed reply does. Copies share the characters written
// so far: a copy that still ends where the shared buffer ends appends in place, past every
// other copy's end, so a reply copied after each of n pieces costs O(n) instead of O(n²).
// Any other copy takes a buffer of its own first. Copies may be read on other threads while
// the owner appends: nothing is ever written below a copy's end.
class GrowingText {
public:
    GrowingText() = default;
    GrowingText(QStringView text); // NOLINT: implicit, like the text it holds
    GrowingText(const QString& text) : GrowingText(QStringView(text)) {} // NOLINT
    GrowingText(const char16_t* text) : GrowingText(QStringView(text)) {} // NOLINT

    QStringView view() const { return m_buffer ? QStringView(m_buffer->chars.get(), m_size) : QStringView(u""); }
    QString toString() const { return view().toString(); }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    void append(QStringView text);

    friend bool operator==(const GrowingText& a, const GrowingText& b) { return a.view() == b.view(); }
    friend bool operator==(const GrowingText& a, QStringView b) { return a.view() == b; }

private:
    struct Buffer {
        explicit Buffer(qsizetype capacity) : chars(new char16_t[size_t(capacity)]), capacity(capacity) {}
        std::unique_ptr<char16_t[]> chars;
        const qsizetype capacity;
        std::atomic<qsizetype> used{0}; // the end of the longest copy
    };

    std::shared_ptr<Buffer> m_buffer;
    qsizetype m_size = 0;
};

size_t qHash(const GrowingText& text, size_t seed = 0) noexcept;

} // namespace wexly
