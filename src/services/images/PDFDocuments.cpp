// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/images/PDFDocuments.h"

#include "services/images/BoardImageCache.h"
#include "services/images/ImageFiles.h"
#include "services/images/PDFPageTree.h"

#include <QtCore/QFile>
#include <QtGui/QPainter>
#include <QtPdf/QPdfDocument>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <limits>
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

std::shared_ptr<QPdfDocument> PDFDocuments::open(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    auto document = std::make_shared<QPdfDocument>();
    // The document reads from the file as long as it lives: the file is its child.
    auto* file = new QFile(document.get());
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    // The engine never returns from some damaged page trees: those files are refused first.
    if (info.st_size > 0) {
        uchar* mapped = file->map(0, info.st_size);
        const bool walkable = mapped ? PDFPageTree::walkable(QByteArrayView(mapped, qsizetype(info.st_size)))
                                     : PDFPageTree::walkable(file->readAll());
        if (mapped)
            file->unmap(mapped);
        if (!walkable || !file->seek(0))
            return nullptr;
    }
    document->load(file);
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
