// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/images/ImageFiles.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLibrary>
#include <QtGui/QImageIOHandler>
#include <QtGui/QImageReader>

#include <libheif/heif.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <type_traits>
#include <sys/stat.h>
#include <unistd.h>

namespace wexly::ImageFiles {

namespace {

// Reads the size or the pixels of a picture given as a path or as bytes. Both forms end in
// readerSize() or readerDecode(), which look at the first bytes and send HEIF to libheif and
// everything else to QImageReader. Paths pass through openRegular() first. `decodeLimit` bounds
// the work: sizes known from the header are checked before pixels are decoded, and Qt's result is
// measured once more. Failures come back as a null image or an empty optional. This constant is
// the same limit in MiB, the unit QImageReader takes.
constexpr int limitMiB = int(decodeLimit >> 20);

// Opens a regular file only: without blocking, checked on the descriptor.
std::unique_ptr<QFile> openRegular(const QString& path)
{
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang the thread. O_NOCTTY keeps
    // a terminal device from becoming the controlling one, and O_CLOEXEC keeps the descriptor out
    // of programs started meanwhile.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    // Asking the descriptor and not the path means the file checked is the file read, even if the
    // path is replaced in between.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    // From a successful open on, the QFile closes the descriptor; until then every way out has to
    // close it by hand.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

// libheif and its decoders are loaded when the first HEIF file comes, not with the program: a
// start that shows none would load them for nothing.
struct HEIFLibrary {
    // decltype takes each pointer's type from libheif's header without using the function, so the
    // types follow the header and the program needs no link to the library.
    decltype(&heif_check_filetype) checkFiletype = nullptr;
    decltype(&heif_context_alloc) contextAlloc = nullptr;
    decltype(&heif_context_free) contextFree = nullptr;
    decltype(&heif_context_read_from_memory_without_copy) readFromMemory = nullptr;
    decltype(&heif_context_get_primary_image_handle) primaryImageHandle = nullptr;
    decltype(&heif_image_handle_release) imageHandleRelease = nullptr;
    decltype(&heif_image_handle_get_width) imageHandleWidth = nullptr;
    decltype(&heif_image_handle_get_height) imageHandleHeight = nullptr;
    decltype(&heif_decode_image) decodeImage = nullptr;
    decltype(&heif_image_get_plane_readonly) planeReadonly = nullptr;
    decltype(&heif_image_get_width) imageWidth = nullptr;
    decltype(&heif_image_get_height) imageHeight = nullptr;
    decltype(&heif_image_release) imageRelease = nullptr;

    // Every function found, or none.
    static const HEIFLibrary* shared()
    {
        // Loaded once, by the first caller; others arriving meanwhile wait for it. A failure is
        // kept too, so a missing library is neither searched for nor warned about again.
        static const std::optional<HEIFLibrary> loaded = load();
        return loaded ? &*loaded : nullptr;
    }

private:
    static std::optional<HEIFLibrary> load()
    {
        // Its object going at exit leaves the library loaded: decoders may still run in it.
        static QLibrary library(QStringLiteral("heif"), 1);
        HEIFLibrary out;
        bool found = library.load();
        // Once `found` is false it stays false: the remaining pointers become null without a
        // lookup, and one missing function makes the whole table unusable.
        const auto resolve = [&](auto& function, const char* name) {
            // `function` is a reference to a pointer, so the reference has to be taken off its
            // type before the cast.
            function = found ? reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name))
                             : nullptr;
            found = found && function;
        };
        resolve(out.checkFiletype, "heif_check_filetype");
        resolve(out.contextAlloc, "heif_context_alloc");
        resolve(out.contextFree, "heif_context_free");
        resolve(out.readFromMemory, "heif_context_read_from_memory_without_copy");
        resolve(out.primaryImageHandle, "heif_context_get_primary_image_handle");
        resolve(out.imageHandleRelease, "heif_image_handle_release");
        resolve(out.imageHandleWidth, "heif_image_handle_get_width");
        resolve(out.imageHandleHeight, "heif_image_handle_get_height");
        resolve(out.decodeImage, "heif_decode_image");
        resolve(out.planeReadonly, "heif_image_get_plane_readonly");
        resolve(out.imageWidth, "heif_image_get_width");
        resolve(out.imageHeight, "heif_image_get_height");
        resolve(out.imageRelease, "heif_image_release");
        if (!found) {
            qWarning("HEIF pictures cannot be read: %s", qPrintable(library.errorString()));
            return std::nullopt;
        }
        return out;
    }
};

bool looksLikeHEIF(QIODevice& device)
{
    // Peeking leaves the position at the start, so whichever reader is chosen still sees the whole
    // picture. The twelve bytes needed are the box size, "ftyp" and the major brand, four each.
    const QByteArray head = device.peek(32);
    // A HEIF file opens with its "ftyp" box; any other file is not one and loads no library.
    if (head.size() < 12 || head.mid(4, 4) != "ftyp")
        return false;
    const HEIFLibrary* heif = HEIFLibrary::shared();
    // Only a clear yes goes to libheif. A file it does not support, or a missing library, leaves
    // the picture to Qt's reader.
    return heif
        && heif->checkFiletype(reinterpret_cast<const uint8_t*>(head.constData()), int(head.size()))
               == heif_filetype_yes_supported;
}

// ---- HEIF, through libheif (Qt has no reader for it here)

// Made only once looksLikeHEIF() has loaded the library.
struct HEIFContext {
    // Must stay declared before `context`: members are initialised in this order, and allocating
    // the context already uses the table.
    const HEIFLibrary& heif = *HEIFLibrary::shared();
    heif_context* context = heif.contextAlloc();
    heif_image_handle* handle = nullptr;
    QByteArray bytes; // read from memory without copy: must outlive the context
    // The handle goes before the context it came from. `bytes` is destroyed only after this body,
    // so the context never outlives the memory it reads.
    ~HEIFContext()
    {
        if (handle)
            heif.imageHandleRelease(handle);
        heif.contextFree(context);
    }
};

// Returns a context with its primary image handle set, or null. On each failure the struct's
// destructor releases what was made so far.
std::unique_ptr<HEIFContext> openHEIF(QIODevice& device)
{
    auto heif = std::make_unique<HEIFContext>();
    // A compressed file larger than the decode limit would not decode within it either.
    heif->bytes = device.read(decodeLimit + 1);
    if (heif->bytes.size() > decodeLimit || !heif->context)
        return nullptr;
    if (heif->heif.readFromMemory(heif->context, heif->bytes.constData(), size_t(heif->bytes.size()),
                                                   nullptr)
            .code
        != heif_error_Ok)
        return nullptr;
    if (heif->heif.primaryImageHandle(heif->context, &heif->handle).code != heif_error_Ok)
        return nullptr;
    return heif;
}

// Width and height as shown (libheif applies rotation and mirroring).
QSize heifSize(const HEIFContext& heif)
{
    return {heif.heif.imageHandleWidth(heif.handle), heif.heif.imageHandleHeight(heif.handle)};
}

QImage decodeHEIF(QIODevice& device, std::optional<int> maxPixels)
{
    const std::unique_ptr<HEIFContext> heif = openHEIF(device);
    if (!heif)
        return {};
    const QSize size = heifSize(*heif);
    // Checked before decoding, at 4 bytes per RGBA pixel: 4000 × 3000 needs 48,000,000 bytes. The
    // 64-bit cast comes first so the product can't overflow an int.
    if (size.isEmpty() || qint64(size.width()) * size.height() * 4 > decodeLimit)
        return {};
    heif_image* decoded = nullptr;
    const HEIFLibrary& library = heif->heif;
    if (library.decodeImage(heif->handle, &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
        != heif_error_Ok)
        return {};
    int stride = 0;
    const uint8_t* plane = library.planeReadonly(decoded, heif_channel_interleaved, &stride);
    const int width = library.imageWidth(decoded, heif_channel_interleaved);
    const int height = library.imageHeight(decoded, heif_channel_interleaved);
    QImage image;
    // The QImage made here only borrows libheif's plane, so copy() must run before the release
    // below. The stride is passed on because rows may be longer than width × 4.
    if (plane && width > 0 && height > 0)
        image = QImage(plane, width, height, stride, QImage::Format_RGBA8888).copy();
    library.imageRelease(decoded);
    if (image.isNull())
        return {};
    // The reduction comes after a full decode, so it does not help a picture past the limit above.
    // 6000 × 4000 with a limit of 3000 becomes 3000 × 2000.
    if (maxPixels && std::max(width, height) > *maxPixels)
        image = image.scaled(QSize(*maxPixels, *maxPixels), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

// ---- everything Qt reads

std::optional<QSize> readerSize(QIODevice& device)
{
    if (looksLikeHEIF(device)) {
        const std::unique_ptr<HEIFContext> heif = openHEIF(device);
        if (!heif)
            return std::nullopt;
        const QSize size = heifSize(*heif);
        return size.isValid() ? std::optional<QSize>(size) : std::nullopt;
    }
    // The content decides, not the name: a misnamed picture still reads.
    QImageReader reader(&device);
    const QSize stored = reader.size();
    if (!stored.isValid())
        return std::nullopt;
    // The bit is set in every orientation that includes a quarter turn, 270 degrees among them.
    // Such a picture stored as 4000 × 3000 is shown as 3000 × 4000.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        return stored.transposed();
    return stored;
}

qint64 bytesPerPixel(QImage::Format format)
{
    // The reader could not name its format before decoding, so the usual 32 bits are assumed.
    if (format == QImage::Format_Invalid)
        return 4;
    // Rounded up to whole bytes: 1 bit counts as 1 byte, 24 bits as 3, 64 bits as 8.
    return std::max<qint64>(1, (QImage::toPixelFormat(format).bitsPerPixel() + 7) / 8);
}

QImage readerDecode(QIODevice& device, std::optional<int> maxPixels)
{
    if (looksLikeHEIF(device))
        return decodeHEIF(device, maxPixels);
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(limitMiB);
    const QSize stored = reader.size();
    // Some formats give no size before they are read. For them only the allocation limit and the
    // check after reading apply.
    if (stored.isValid()) {
        if (stored.isEmpty())
            return {};
        const qint64 perPixel = bytesPerPixel(reader.imageFormat());
        const auto bytes = [&](QSize size) { return qint64(size.width()) * size.height() * perPixel; };
        QSize target = stored;
        const int longer = std::max(stored.width(), stored.height());
        // Sizes here are as stored, before rotation, which leaves the longer side the same. 6000 ×
        // 4000 limited to 3000 becomes 3000 × 2000; 20000 × 1 would round to a height of 0 and is
        // kept at 1.
        if (maxPixels && *maxPixels > 0 && longer > *maxPixels) {
            const double scale = double(*maxPixels) / longer;
            target = QSize(std::max(1, int(std::lround(stored.width() * scale))),
                           std::max(1, int(std::lround(stored.height() * scale))));
        }
        if (bytes(target) > decodeLimit) {
            // Readers that decode scaled (JPEG) do it in halvings; asking for exactly such a
            // size keeps them from decoding whole first. Others would allocate it whole.
            if (!reader.supportsOption(QImageIOHandler::ScaledSize))
                return {};
            target = QSize();
            // Tries a half, a quarter and an eighth, each rounded up (4001 halves to 2001), and
            // takes the largest that fits. If even an eighth is too large, the result is null.
            for (int divisor : {2, 4, 8}) {
                const QSize halved((stored.width() + divisor - 1) / divisor, (stored.height() + divisor - 1) / divisor);
                if (bytes(halved) <= decodeLimit) {
                    target = halved;
                    break;
                }
            }
            if (!target.isValid())
                return {};
        }
        if (target != stored)
            reader.setScaledSize(target);
    }
    QImage image = reader.read();
    // Measured again on the real image, whose format, row padding or size may differ from what the
    // header promised.
    if (image.isNull() || byteCount(image) > decodeLimit)
        return {};
    return image;
}

QString extensionOf(const QString& path)
{
    // Only the last suffix counts, in lower case: "a.b.PNG" gives "png".
    return QFileInfo(path).suffix().toLower();
}

} // namespace

const QStringList& imageExtensions()
{
    static const QStringList extensions{QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                        QStringLiteral("gif"),  QStringLiteral("heic"), QStringLiteral("webp"),
                                        QStringLiteral("tiff"), QStringLiteral("tif"),  QStringLiteral("bmp")};
    return extensions;
}

bool isImageFile(const QString& path)
{
    // Judged by name alone, without opening the file; decode() goes by content, so the two can
    // disagree.
    return imageExtensions().contains(extensionOf(path));
}

bool isPDF(const QString& path)
{
    return extensionOf(path) == u"pdf";
}

std::optional<QSize> headerSize(const QString& path)
{
    const std::unique_ptr<QFile> file = openRegular(path);
    // No pixels are decoded for this, but a HEIF file is read whole into memory to get at its
    // size.
    return file ? readerSize(*file) : std::nullopt;
}

std::optional<QSize> headerSize(const QByteArray& bytes)
{
    QBuffer buffer;
    // The data has to be set before opening, since QBuffer ignores setData() while it is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readerSize(buffer);
}

QImage decode(const QString& path, std::optional<int> maxPixels)
{
    const std::unique_ptr<QFile> file = openRegular(path);
    return file ? readerDecode(*file, maxPixels) : QImage();
}

QImage decode(const QByteArray& bytes, std::optional<int> maxPixels)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readerDecode(buffer, maxPixels);
}

Size placedSize(Size picture)
{
    const double w = picture.width;
    const double h = picture.height;
    // Written as !(w > 0) so that NaN is caught along with zero and negative sizes.
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h))
        return {320, 240};
    // The cap of 1 keeps small pictures from being enlarged. 1920 × 1080 scales by 0.25 to 480 ×
    // 270, while 4800 × 100 gives 480 × 10 and its height is raised to 24, giving up the
    // proportions.
    const double scale = std::min(480.0 / std::max(w, h), 1.0);
    return {std::max(24.0, std::round(w * scale)), std::max(24.0, std::round(h * scale))};
}

qint64 byteCount(const QImage& image)
{
    // Counts whole rows with their padding: three 24-bit pixels are 9 bytes, but QImage's own rows
    // are aligned to 12.
    return image.isNull() ? 0 : qint64(image.bytesPerLine()) * image.height();
}

} // namespace wexly::ImageFiles
