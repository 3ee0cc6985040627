// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace wexly {

// The reading half of the base protocol: header lines, a blank line, then Content-Length
// bytes of body. Bytes come in any slicing. Server output is outside input: a header line
// over 8 KiB, a length that is missing, not decimal or over 256 MiB ends the stream with an
// error, after which nothing more is read.
class LanguageServerFraming {
public:
    static constexpr qsizetype maxHeaderLine = 8 * 1024;
    static constexpr qsizetype maxHeaderBlock = 64 * 1024;
    static constexpr qint64 maxContentLength = 256LL * 1024 * 1024;

    // Spare room after each body of up to `exactBodyLimit` bytes, so that a parser that reads
    // past a text's end can read it where it is.
    static constexpr qsizetype bodyPadding = 64;
    static constexpr qsizetype exactBodyLimit = 16 * 1024 * 1024;

    // Appends the bytes and takes out every complete body; stops at the first fault.
    QList<QByteArray> feed(QByteArrayView bytes);
    const std::optional<QString>& error() const { return m_error; }
    // Bytes held for a message not yet complete.
    qsizetype buffered() const { return m_buffer.size() + m_body.size(); }

    // The framed form of one body.
    static QByteArray frame(QByteArrayView body);

private:
    bool readHeader();
    void fail(const QString& message);

    QByteArray m_buffer;
    qsizetype m_offset = 0; // bytes of m_buffer already consumed
    QByteArray m_body;      // the body being read, once its header is
    std::optional<qint64> m_contentLength;
    std::optional<qint64> m_pendingLength; // from the header block being read
    std::optional<QString> m_error;
};

} // namespace wexly
