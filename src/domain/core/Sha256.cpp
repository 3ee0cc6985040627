// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/core/Sha256.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace wexly {

namespace {

// Without its exit handler: a store thread still hashing while the process ends would
// otherwise meet a library already torn down.
void initialise()
{
    // A static local is initialised once, on the first call; threads arriving meanwhile wait until
    // it is done.
    static const bool initialised = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
    (void)initialised;
}

} // namespace

Sha256Stream::Sha256Stream()
{
    // Comes before any other OpenSSL call: the library would otherwise set itself up on first use,
    // exit handler included, and the option would come too late.
    initialise();
    m_context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr);
}

Sha256Stream::~Sha256Stream() { EVP_MD_CTX_free(m_context); }

void Sha256Stream::add(QByteArrayView bytes)
{
    EVP_DigestUpdate(m_context, bytes.data(), size_t(bytes.size()));
}

QByteArray Sha256Stream::finish()
{
    QByteArray digest(32, Qt::Uninitialized);
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context, reinterpret_cast<unsigned char*>(digest.data()), &length);
    // A finalised context takes no more data until it is initialised again; this makes the next
    // add() begin a new digest.
    EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr);
    return digest;
}

QByteArray sha256(QByteArrayView bytes)
{
    // Needed here too, as a caller may hash in one go without ever having built a stream.
    initialise();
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
