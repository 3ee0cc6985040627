// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/project/ProjectAssets.h"

#include "domain/core/Sha256.h"
#include "services/project/ProjectPaths.h"
#include "services/project/SafeFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <fcntl.h>
#include <memory>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace wexly::ProjectAssets {

namespace {

// Stores outside content in the project's asset folder under names taken from its SHA-256 digest,
// so content stored again under the same name meets the entry already there. Both stores take the
// same path: work out the digest, build the relative path, check it against the root, open or make
// the folders by descriptor, then have SafeFile place the content through a callback. storeAsset
// starts from bytes in memory, storeAttachment from a file it keeps open from hashing to copying.
// Failures come back as an AssetError, whose message() gives the text to show.
const QString assetsFolder = QStringLiteral(".tessary/assets");

using SafeFile::Descriptor;

// Opens a regular file for reading: without blocking on a FIFO, checked on the descriptor.
Descriptor openRegular(const QString& path, struct stat* info)
{
    if (SafeFile::holdsNul(path))
        return Descriptor();
    Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    // `info` is filled for the caller as well: storeAttachment takes the size from it.
    if (!fd.valid() || ::fstat(fd.get(), info) != 0 || !S_ISREG(info->st_mode))
        return Descriptor();
    return fd;
}

// Retries when a signal interrupts the read. It may return fewer bytes than asked for, so callers
// loop until 0 (the end) or a negative result (an error).
ssize_t readSome(int fd, char* buffer, size_t size)
{
    for (;;) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

// A single write may take only part of the data, so this goes on from where the last one stopped.
// A size of 0 succeeds without a write.
bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// The first 16 hex digits of a digest.
QString shortHex(const unsigned char* digest)
{
    // Eight bytes give the 16 digits; hashStream makes sure the digest has at least that many
    // before calling.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), 8).toHex());
}

// The digest together with the number of bytes it covers. storeAttachment copies exactly that
// many, so bytes appended after the hashing don't get into the copy.
struct Hashed {
    QString fingerprint;
    qint64 bytes = 0;
};

// Hashes from the start to the end; nothing on a read error or past `limit` bytes.
std::optional<Hashed> hashStream(int fd, qint64 limit)
{
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return std::nullopt;
    QByteArray buffer(fingerprintChunk, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const ssize_t got = readSome(fd, buffer.data(), size_t(buffer.size()));
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        total += got;
        // A negative limit means none. The running total is tested, not the size known at opening,
        // so a file that grows during the read is stopped too; exactly `limit` bytes still pass.
        if (limit >= 0 && total > limit)
            return std::nullopt;
        EVP_DigestUpdate(context.get(), buffer.constData(), size_t(got));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1 || length < 8)
        return std::nullopt;
    return Hashed{shortHex(digest), total};
}

// Writes the content with `fill` into a new file `name` in the folder, unless the name is
// taken: a regular file there holds the same content.
bool storeInFolder(int folder, const QString& name, const std::function<bool(int)>& fill)
{
    switch (SafeFile::placeAt(folder, name, fill)) {
    case SafeFile::Placed::placed:
        return true;
    case SafeFile::Placed::failed:
        return false;
    case SafeFile::Placed::taken:
        break;
    }
    struct stat info {};
    // The content there is not compared, since the stored path carries the digest. A link is
    // looked at itself, not followed, so a link or a folder holding the name makes the store fail.
    return ::fstatat(folder, QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(info.st_mode);
}

// Copies exactly `size` bytes from the start of `in`; false on a read error or an early end.
bool copyBytes(int in, int out, qint64 size)
{
    // Reading by explicit offset leaves the position of `in` out of play; hashStream has already
    // moved it to the end, and no rewind is needed.
    off_t offset = 0;
    bool kernelCopy = true;
    QByteArray buffer;
    while (offset < size) {
        if (kernelCopy) {
            // The call advances `offset` itself, while `out` moves by its own file position. Both
            // therefore stand at the same byte if the loop below has to take over after a partial
            // copy.
            const ssize_t copied = ::copy_file_range(in, &offset, out, nullptr, size_t(size - offset), 0);
            if (copied > 0)
                continue;
            if (copied == 0)
                return false;
            if (errno == EINTR)
                continue;
            // These errors are taken to mean that the kernel can't copy between these two files,
            // EXDEV for example when they lie on different file systems. The copy then goes on
            // with pread and write from the current offset; other errors end it.
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EPERM)
                return false;
            kernelCopy = false;
            buffer.resize(fingerprintChunk);
        }
        // The last piece is cut to what is left. With full reads, 2500000 bytes go as 1048576,
        // 1048576 and 402848.
        const ssize_t got = ::pread(in, buffer.data(), size_t(std::min<qint64>(buffer.size(), size - offset)), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || !writeAll(out, buffer.constData(), got))
            return false;
        offset += got;
    }
    return true;
}

// The folder chain below the root that `relative` names, checked before anything is made.
std::optional<QStringList> checkedComponents(const QString& relative, const QString& root)
{
    if (!ProjectPaths::contained(relative, root))
        return std::nullopt;
    // ".tessary/assets/x.png" gives ".tessary", "assets" and "x.png"; the callers drop the last
    // piece, the file name, before opening folders.
    return relative.split(u'/');
}

// The folder of an asset, made where missing. The data folder may be a link to a folder
// inside the project (judged by the folder opened); every folder below it is opened
// without following a link.
Expected<Descriptor, SafeFile::FolderError> assetFolder(const QString& root, const QStringList& folders)
{
    auto top = SafeFile::openFolder(root, {}, SafeFile::umaskMode);
    if (!top)
        return top;
    // The real path is asked of the opened root, so the data folder is judged against the folder
    // in use even when `root` was written through a link.
    const std::optional<QString> realRoot = SafeFile::openedPath(top->get());
    if (!realRoot || folders.isEmpty())
        return unexpected(SafeFile::FolderError{EINVAL, 0});
    auto data = SafeFile::openFolderWithin(top->get(), folders.first(), *realRoot, SafeFile::umaskMode);
    if (!data)
        return data;
    // What remains is "assets" for storeAsset, and "assets" and the digest folder for
    // storeAttachment.
    return SafeFile::openFolder(data->get(), folders.mid(1), SafeFile::umaskMode);
}

} // namespace

QString AssetError::message() const
{
    switch (kind) {
    case Kind::saveFailed:
        return QStringLiteral("画像を保存できませんでした");
    case Kind::tooLarge:
        return QStringLiteral("大きいファイルは左のファイルの一覧に落としてください");
    case Kind::unreadable:
        return QStringLiteral("ファイルを読めませんでした");
    case Kind::copyFailed:
        return QStringLiteral("ファイルをコピーできませんでした");
    }
    // Reached only for a value outside the enum. With no default label, a compiler can warn when a
    // new kind has no text.
    return {};
}

std::optional<QString> relativeInsideProject(const QString& path, const QString& root)
{
    const QString p = QDir::cleanPath(path);
    const QString r = QDir::cleanPath(root);
    // The closing slash keeps "/work/app2/x" from counting as inside "/work/app". The root "/"
    // already ends in one, and a second would match no cleaned path.
    const QString prefix = r == u"/" ? r : r + u'/';
    if (!p.startsWith(prefix) || p.size() == prefix.size())
        return std::nullopt;
    return p.mid(prefix.size());
}

std::optional<QString> fingerprint(const QString& path)
{
    struct stat info {};
    const Descriptor fd = openRegular(path, &info);
    if (!fd.valid())
        return std::nullopt;
    const std::optional<Hashed> hashed = hashStream(fd.get(), -1);
    return hashed ? std::optional<QString>(hashed->fingerprint) : std::nullopt;
}

Expected<QString, AssetError> storeAsset(const QByteArray& bytes, const QString& extension, const QString& root)
{
    const AssetError failed{AssetError::Kind::saveFailed};
    const QString name = sha256Hex(bytes).left(16) + u'.' + (extension.isEmpty() ? QStringLiteral("png") : extension);
    const QString relative = assetsFolder + u'/' + name;
    const std::optional<QStringList> components = checkedComponents(relative, root);
    // Both checks come before assetFolder, so a refused name leaves no new folders behind.
    if (!components || !SafeFile::isPlainName(name))
        return unexpected(failed);
    const auto folder = assetFolder(root, components->mid(0, components->size() - 1));
    if (!folder)
        return unexpected(failed);
    const bool stored = storeInFolder(folder->get(), name, [&](int out) {
        return writeAll(out, bytes.constData(), bytes.size());
    });
    if (!stored)
        return unexpected(failed);
    return relative;
}

Expected<QString, AssetError> storeAttachment(const QString& path, const QString& root)
{
    struct stat info {};
    const Descriptor in = openRegular(path, &info);
    if (!in.valid())
        return unexpected(AssetError{AssetError::Kind::unreadable});
    // Refusing by the size at opening spares reading a large file; hashStream applies the same cap
    // again to the bytes it really reads.
    if (info.st_size > attachmentCap)
        return unexpected(AssetError{AssetError::Kind::tooLarge});
    const std::optional<Hashed> hashed = hashStream(in.get(), attachmentCap);
    if (!hashed) {
        // A file that grew past the cap while it was read counts as too large.
        struct stat now {};
        const bool grew = ::fstat(in.get(), &now) == 0 && now.st_size > attachmentCap;
        return unexpected(AssetError{grew ? AssetError::Kind::tooLarge : AssetError::Kind::unreadable});
    }
    const AssetError failed{AssetError::Kind::copyFailed};
    // Cleaning first drops a trailing slash, which would leave the last section empty. The name is
    // the one in the path given: a link is stored under its own name with the content of its
    // target.
    const QString name = QDir::cleanPath(path).section(u'/', -1);
    if (!SafeFile::isPlainName(name))
        return unexpected(failed);
    const QString relative = assetsFolder + u'/' + hashed->fingerprint + u'/' + name;
    const std::optional<QStringList> components = checkedComponents(relative, root);
    if (!components)
        return unexpected(failed);
    const auto folder = assetFolder(root, components->mid(0, components->size() - 1));
    if (!folder)
        return unexpected(failed);
    const bool stored = storeInFolder(folder->get(), name, [&](int out) {
        // Reads from the descriptor that was hashed, not from the path again, so another file put
        // at that path meanwhile is not copied under this digest.
        return copyBytes(in.get(), out, hashed->bytes);
    });
    if (!stored)
        return unexpected(failed);
    return relative;
}

} // namespace wexly::ProjectAssets
