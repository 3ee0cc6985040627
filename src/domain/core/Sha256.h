// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

struct evp_md_ctx_st;

namespace wexly {

// The 32-byte SHA-256 of the bytes.
QByteArray sha256(QByteArrayView bytes);
// The same as 64 lower-case hexadecimal digits.
QString sha256Hex(QByteArrayView bytes);

// The same over bytes given a piece at a time.
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;

    void add(QByteArrayView bytes);
    // The 32-byte digest of everything added; the stream starts again empty.
    QByteArray finish();
    QString finishHex() { return QString::fromLatin1(finish().toHex()); }

private:
    ::evp_md_ctx_st* m_context = nullptr;
};

} // namespace wexly
