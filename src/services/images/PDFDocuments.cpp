// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/images/PDFDocuments.h"

#include "services/images/BoardImageCache.h"
#include "services/images/ImageFiles.h"
#include "services/images/PDFPageTree.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtGui/QPainter>
#include <QtPdf/QPdfDocument>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace wexly {

PDFDocuments& PDFDocuments::shared()
{
    static PDFDocuments* documents = new PDFDocuments;
    return *documents;
}

QString PDFDocuments::key(const QString& path)
{
    return path + u'#' + BoardImageCache::modificationText(path);
}

namespace {

// The file's bytes, at most `limit`; nothing for a file that is not regular, cannot be read
// or holds more. The descriptor is opened without blocking and checked before reading, and
// the buffer grows with what arrives rather than with the size the file claims.
std::optional<QByteArray> readRegular(const QString& path, qint64 limit)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > limit) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes;
    qsizetype filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            if (filled > limit)
                break;
            const qint64 room = std::min<qint64>(limit + 1, std::max<qint64>(qint64(bytes.size()) * 2, 1 << 16));
            bytes.resize(qsizetype(room));
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        filled += got;
    }
    ::close(fd);
    if (filled > limit)
        return std::nullopt;
    bytes.truncate(filled);
    return bytes;
}

} // namespace

std::shared_ptr<QPdfDocument> PDFDocuments::open(const QString& path)
{
    // The document works on a copy of the bytes, never on the file: a file rewritten in place
    // (a build writing it again) cannot shrink under a reader of mapped pages.
    const std::optional<QByteArray> bytes = readRegular(path, readLimit);
    if (!bytes || bytes->isEmpty())
        return nullptr;
    // The engine never returns from some damaged page trees: those files are refused first.
    if (!PDFPageTree::walkable(*bytes))
        return nullptr;
    auto document = std::make_shared<QPdfDocument>();
    // The document reads from the buffer as long as it lives: the buffer is its child.
    auto* buffer = new QBuffer(document.get());
    buffer->setData(*bytes);
    if (!buffer->open(QIODevice::ReadOnly))
        return nullptr;
    document->load(buffer);
    if (document->status() != QPdfDocument::Status::Ready || document->pageCount() < 1)
        return nullptr;
    return document;
}

std::shared_ptr<QPdfDocument> PDFDocuments::document(const QString& path)
{
    const QString fileKey = key(path);
    const std::lock_guard lock(m_mutex);
    for (qsizetype i = 0; i < m_opened.size(); ++i) {
        if (m_opened[i].first == fileKey) {
            m_opened.move(i, m_opened.size() - 1);
            return m_opened.last().second;
        }
    }
    std::shared_ptr<QPdfDocument> opened = open(path);
    if (!opened)
        return nullptr;
    const QString prefix = path + u'#';
    m_opened.removeIf([&](const auto& pair) { return pair.first.startsWith(prefix); });
    m_opened.append({fileKey, opened});
    if (m_opened.size() > m_limit)
        m_opened.removeFirst();
    return opened;
}

QImage PDFDocuments::draw(QPdfDocument& document, qint64 page, double size)
{
    if (!std::isfinite(size) || size <= 0)
        return {};
    const qint64 index = std::max<qint64>(page, 1) - 1;
    if (index >= document.pageCount())
        return {};
    // The crop box as shown: the rotation is already applied.
    const QSizeF shown = document.pagePointSize(int(index));
    const double width = std::max(0.0, shown.width());
    const double height = std::max(0.0, shown.height());
    const double scale = size / std::max({width, height, 1.0});
    const double pixelWidth = std::max(1.0, std::round(width * scale));
    const double pixelHeight = std::max(1.0, std::round(height * scale));
    if (!std::isfinite(pixelWidth) || !std::isfinite(pixelHeight)
        || pixelWidth * pixelHeight * 4 > double(ImageFiles::decodeLimit))
        return {};
    const QSize pixels{int(pixelWidth), int(pixelHeight)};
    const QImage ink = document.render(int(index), pixels);
    if (ink.isNull())
        return {};
    QImage result(pixels, QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return {};
    result.fill(Qt::white);
    QPainter painter(&result);
    painter.drawImage(QPoint(0, 0), ink);
    painter.end();
    return result;
}

} // namespace wexly
