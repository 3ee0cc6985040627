// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/lsp/LanguageServerFraming.h"

#include <algorithm>
#include <utility>

namespace wexly {

namespace {

bool equalsIgnoringCase(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

void LanguageServerFraming::fail(const QString& message)
{
    m_error = message;
    m_buffer.clear();
    m_body.clear();
    m_offset = 0;
}

bool LanguageServerFraming::readHeader()
{
    // Reads header lines until the blank one; false when more bytes are needed or on a fault.
    while (true) {
        const qsizetype newline = m_buffer.indexOf('\n', m_offset);
        if (newline < 0) {
            if (m_buffer.size() - m_offset > maxHeaderLine)
                fail(QStringLiteral("header line over 8 KiB"));
            return false;
        }
        QByteArrayView line(m_buffer.constData() + m_offset, newline - m_offset);
        if (line.size() > maxHeaderLine) {
            fail(QStringLiteral("header line over 8 KiB"));
            return false;
        }
        m_offset = newline + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty()) {
            if (!m_pendingLength) {
                fail(QStringLiteral("Content-Length missing"));
                return false;
            }
            m_contentLength = m_pendingLength;
            m_pendingLength.reset();
            return true;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon < 0) {
            fail(QStringLiteral("malformed header line"));
            return false;
        }
        if (!equalsIgnoringCase(line.first(colon).trimmed(), "Content-Length"))
            continue;
        const QByteArrayView value = line.sliced(colon + 1).trimmed();
        qint64 length = 0;
        // At most ten digits are read, so the number never overflows.
        bool digits = !value.isEmpty() && value.size() <= 10;
        for (qsizetype i = 0; digits && i < value.size(); ++i) {
            const char c = value[i];
            digits = c >= '0' && c <= '9';
            length = length * 10 + (c - '0');
        }
        if (!digits || length > maxContentLength) {
            fail(QStringLiteral("bad Content-Length"));
            return false;
        }
        m_pendingLength = length;
    }
}

QList<QByteArray> LanguageServerFraming::feed(QByteArrayView bytes)
{
    QList<QByteArray> bodies;
    if (m_error)
        return bodies;
    // A body is copied once, into a block of its own size: the bytes it still lacks come
    // straight from the input.
    if (m_contentLength) {
        const qsizetype taken = std::min<qsizetype>(*m_contentLength - m_body.size(), bytes.size());
        m_body.append(bytes.first(taken));
        bytes = bytes.sliced(taken);
        if (m_body.size() < *m_contentLength)
            return bodies;
        bodies.append(std::exchange(m_body, QByteArray()));
        m_contentLength.reset();
    }
    m_buffer.append(bytes);
    while (!m_error) {
        const qsizetype headerStart = m_offset;
        if (!readHeader()) {
            if (!m_error && m_offset - headerStart + (m_buffer.size() - m_offset) > maxHeaderBlock)
                fail(QStringLiteral("header block too long"));
            break;
        }
        const qsizetype length = *m_contentLength;
        const qsizetype available = std::min(length, m_buffer.size() - m_offset);
        QByteArray body;
        // A length claimed before its bytes come is not taken on trust beyond the limit.
        body.reserve((length <= exactBodyLimit ? length : std::max(available, exactBodyLimit)) + bodyPadding);
        body.append(QByteArrayView(m_buffer).sliced(m_offset, available));
        m_offset += available;
        if (available < length) {
            // The rest of the buffer was all this body's.
            m_body = std::move(body);
            break;
        }
        bodies.append(std::move(body));
        m_contentLength.reset();
    }
    // Drop what was consumed, so a long stream holds at most one message.
    if (m_offset > 0 && !m_error) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
    return bodies;
}

QByteArray LanguageServerFraming::frame(QByteArrayView body)
{
    QByteArray out = "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    out.append(body);
    return out;
}

} // namespace wexly
