// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a dropped picture and as a dropped PDF: the header's size, a bounded
// decode and the placed size; opening, measuring, titles and a small drawing of the first
// pages. Nothing may crash, hang or decode past the limit, and sizes must make sense.
#include "services/images/ImageFiles.h"
#include "services/images/PDFDocuments.h"
#include "services/images/PDFPages.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtPdf/QPdfDocument>

#include <cmath>
#include <cstdlib>

namespace picture_pdf_fuzz {

using namespace wexly;

namespace {

void picture(const QString& file, const QByteArray& bytes)
{
    const std::optional<QSize> header = ImageFiles::headerSize(file);
    if (header != ImageFiles::headerSize(bytes))
        abort();
    const Size placed = ImageFiles::placedSize(header ? Size{double(header->width()), double(header->height())} : Size{});
    if (!(placed.width >= 24 && placed.width <= 480 && placed.height >= 24 && placed.height <= 480))
        abort();
    // Small pictures whole; larger ones the way background loads decode them.
    const bool small = header && qint64(header->width()) * header->height() <= 1024 * 1024;
    const QImage decoded = small ? ImageFiles::decode(bytes) : ImageFiles::decode(file, 256);
    if (ImageFiles::byteCount(decoded) > ImageFiles::decodeLimit)
        abort();
    if (!small && !decoded.isNull() && std::max(decoded.width(), decoded.height()) > 256)
        abort();
}

void pdf(const QString& file)
{
    const std::shared_ptr<QPdfDocument> document = PDFDocuments::open(file);
    if (!document)
        return;
    const int pages = PDFPages::pageCount(*document);
    if (pages < 1)
        abort();
    (void)PDFPages::pdfLooksLikeSlides(*document);
    for (int index = 0; index < std::min(pages, 3); ++index) {
        const std::optional<Size> size = PDFPages::pageSize(*document, index);
        if (!size)
            abort();
        const std::optional<QString> title = PDFPages::pageTitle(*document, index);
        if (title && (title->isEmpty() || title->size() > 40 * 8))
            abort();
        const QImage drawn = PDFDocuments::draw(*document, index + 1, 64);
        if (!drawn.isNull() && std::max(drawn.width(), drawn.height()) != 64
            && std::max(size->width, size->height) >= 1)
            abort();
    }
    if (!PDFDocuments::draw(*document, pages + 1, 64).isNull())
        abort();
}

} // namespace

int initialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

int testOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString file = folder.path() + QStringLiteral("/dropped");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        abort();
    out.close();
    picture(file, bytes);
    pdf(file);
    return 0;
}

} // namespace picture_pdf_fuzz
