// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/core/Sha256.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace sha256_tests {

using namespace wexly;

namespace {

QByteArray librarySha256(const QByteArray& bytes)
{
    QByteArray digest(32, Qt::Uninitialized);
    unsigned int length = 0;
    EVP_Digest(bytes.constData(), size_t(bytes.size()), reinterpret_cast<unsigned char*>(digest.data()), &length,
               EVP_sha256(), nullptr);
    return digest;
}

} // namespace

TEST(Sha256Digest, KnownTextsGiveTheirPublishedDigests)
{
    struct Case {
        QByteArray text;
        const char* hex;
    };
    const Case cases[] = {
        {QByteArray(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {QByteArray(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sha256Hex(c.text), QString::fromLatin1(c.hex)) << c.text.size();
}

// Short texts are hashed without the library: every length around a block's padding edges and
// up to where the library takes over gives the library's digest.
TEST(Sha256Digest, EveryShortLengthMatchesTheLibrary)
{
    QByteArray text;
    for (int length = 0; length <= 4100; ++length) {
        if (length > 300 && length < 4030)
            continue;
        text.resize(length);
        for (int i = 0; i < length; ++i)
            text[i] = char((i * 131 + length) & 0xff);
        ASSERT_EQ(sha256(text), librarySha256(text)) << length;
    }
}

} // namespace sha256_tests
