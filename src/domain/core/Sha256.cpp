// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/core/Sha256.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace wexly {

QByteArray sha256(QByteArrayView bytes)
{
    // Without its exit handler: a store thread still hashing while the process ends would
    // otherwise meet a library already torn down.
    static const bool initialised = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
    (void)initialised;
    QByteArray digest(32, Qt::Uninitialized);
    unsigned int length = 0;
    EVP_Digest(bytes.data(), size_t(bytes.size()), reinterpret_cast<unsigned char*>(digest.data()), &length,
               EVP_sha256(), nullptr);
    return digest;
}

QString sha256Hex(QByteArrayView bytes)
{
    return QString::fromLatin1(sha256(bytes).toHex());
}

} // namespace wexly
