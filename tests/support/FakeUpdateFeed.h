// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// An update feed on 127.0.0.1 with its package: a gzip'd tar of the files given, signed with a
// key pair made for the test. Modes serve a newer, an equal, an older or a critical item, a
// 500, a stall, a wrong digest and a bad signature.

#include "FakeCloud.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <openssl/evp.h>

namespace wexly::test {

// Serves a feed item and its package through two overrides on a FakeCloud, which also does the
// recording of requests. `setPackage` or `setRawPackage` supplies the bytes, and `feed` works out
// digest, signature and build anew at each request. Mode and package can therefore change between
// requests, but a change between the feed and the download leaves the client with a digest of the
// former bytes. The client under test needs `feedURL` and `publicKey` of the same object, as each
// one makes its own key.
class FakeUpdateFeed {
public:
    // `stall` holds back only the package and `status500` fails only the feed. `critical` is also
    // a newer build, with its flag set.
    enum class Mode { newer, equal, older, critical, status500, stall, wrongDigest, badSignature };

    Mode mode = Mode::newer;
    QString version = QStringLiteral("0.3.0");
    // The build the client is taken to run: with 41 the feed offers 41 for `equal`, 40 for `older`
    // and 42 in the other modes that send an item.
    qint64 currentBuild = 41;

    FakeUpdateFeed()
    {
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(context);
        // `m_key` is null here, so the call allocates the key; the destructor frees it.
        EVP_PKEY_keygen(context, &m_key);
        EVP_PKEY_CTX_free(context);
        m_server.overrides[QStringLiteral("/updates/feed.json")] = [this](const FakeCloud::Request&) { return feed(); };
        m_server.overrides[QStringLiteral("/updates/package.tar.gz")] = [this](const FakeCloud::Request&) {
            FakeCloud::Reply reply{200, m_package, "application/gzip"};
            reply.never = mode == Mode::stall;
            return reply;
        };
    }
    ~FakeUpdateFeed() { EVP_PKEY_free(m_key); }

    QUrl feedURL() const { return QUrl(m_server.base() + QStringLiteral("/updates/feed.json")); }
    QByteArray publicKey() const
    {
        QByteArray raw(32, '\0');
        // Holds the buffer's size going in and the number of bytes written coming out.
        size_t length = 32;
        EVP_PKEY_get_raw_public_key(m_key, reinterpret_cast<unsigned char*>(raw.data()), &length);
        return raw;
    }
    // The package: these files (relative path → bytes) and links (path → target).
    // `transform` is a tar name transformation ("s,^evil,../x,") for packages that must not unpack.
    bool setPackage(const QMap<QString, QByteArray>& files, const QMap<QString, QString>& links = {}, const QString& transform = {})
    {
        QTemporaryDir tree;
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            const QString path = tree.filePath(it.key());
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            // A short write counts as a failure, so a package is not made from a cut-off file.
            if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size())
                return false;
            file.close();
            // A script is packed as a program.
            if (it.value().startsWith("#!"))
                file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        }
        QStringList names = files.keys();
        for (auto it = links.cbegin(); it != links.cend(); ++it) {
            const QString path = tree.filePath(it.key());
            QDir().mkpath(QFileInfo(path).absolutePath());
            // The target is not checked, so a link may point outside the tree or at nothing.
            if (!QFile::link(it.value(), path))
                return false;
            names.append(it.key());
        }
        // The archive lies beside the tree, so tar does not write into the folder it packs. The
        // temporary folder's cleanup does not reach it there, hence the `remove` below.
        const QString archive = tree.filePath(QStringLiteral("../") + QFileInfo(tree.path()).fileName() + QStringLiteral(".tar.gz"));
        QProcess tar;
        tar.setWorkingDirectory(tree.path());
        // -P keeps tar from stripping a leading "/" or "../" from the names, which packages that
        // must not unpack rely on.
        QStringList arguments{QStringLiteral("-czf"), archive, QStringLiteral("-P")};
        if (!transform.isEmpty())
            arguments << QStringLiteral("--transform") << transform;
        tar.start(QStringLiteral("tar"), arguments + names);
        if (!tar.waitForFinished(30000) || tar.exitCode() != 0)
            return false;
        QFile made(archive);
        if (!made.open(QIODevice::ReadOnly))
            return false;
        // Set only at the end, so a failure on the way leaves the former package being served.
        m_package = made.readAll();
        made.remove();
        return true;
    }
    // The bytes need not be an archive: they are digested and signed like any others, so the
    // client gets past those checks and fails at unpacking.
    void setRawPackage(QByteArray bytes) { m_package = std::move(bytes); }
    QList<FakeCloud::Request> packageRequests() const { return m_server.requestsTo(QStringLiteral("/updates/package.tar.gz")); }
    QList<FakeCloud::Request> feedRequests() const { return m_server.requestsTo(QStringLiteral("/updates/feed.json")); }

private:
    FakeCloud::Reply feed()
    {
        if (mode == Mode::status500)
            return {500, "oops", "text/plain"};
        QString digest = QString::fromLatin1(QCryptographicHash::hash(m_package, QCryptographicHash::Sha256).toHex());
        // The signature covers the digest's 64 hex characters as text, not the package or the raw
        // hash. It is made before `wrongDigest` swaps the digest, so in that mode it belongs to
        // the real one.
        QByteArray signature = sign(digest.toUtf8());
        if (mode == Mode::wrongDigest)
            digest = QString(64, u'0');
        if (mode == Mode::badSignature)
            signature[0] = char(signature[0] ^ 0x55);
        const qint64 build = mode == Mode::equal ? currentBuild : mode == Mode::older ? currentBuild - 1 : currentBuild + 1;
        // The url is relative: resolved against the feed's address it gives
        // "/updates/package.tar.gz", the path the constructor set up.
        const QJsonObject item{{"version", version},
                               {"build", build},
                               {"url", "package.tar.gz"},
                               {"sha256", digest},
                               {"signature", QString::fromLatin1(signature.toBase64())},
                               {"critical", mode == Mode::critical}};
        return {200, QJsonDocument(item).toJson(QJsonDocument::Compact)};
    }
    QByteArray sign(const QByteArray& message) const
    {
        QByteArray out(64, '\0');
        size_t length = 64;
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        // Ed25519 does its own hashing, so no digest is named, and the message must be signed in
        // one call.
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key);
        EVP_DigestSign(context, reinterpret_cast<unsigned char*>(out.data()), &length,
                       reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()));
        EVP_MD_CTX_free(context);
        return out;
    }

    FakeCloud m_server;
    EVP_PKEY* m_key = nullptr;
    QByteArray m_package;
};

} // namespace wexly::test
