// SPDX-License-Identifier: GPL-3.0-or-later
// Placing a large outside photo beside decoding it whole; drawing a PDF page beside
// poppler's pdftoppm; storing a 200 MiB attachment beside sha256sum and cp. The generated
// files live in a temporary folder for the run.
#include "services/images/BoardImageCache.h"
#include "services/images/ImageFiles.h"
#include "services/images/PDFDocuments.h"
#include "services/images/PicturePlacement.h"
#include "services/project/ProjectAssets.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPageSize>
#include <QtGui/QPdfWriter>
#include <QtGui/QPen>

#include <cstdlib>
#include <random>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace picture_bench {

using namespace wexly;

namespace {

// The folder is created on first use and removed with its contents when the process exits, so
// paths under it hold for all benchmarks of a run.
QTemporaryDir& scratch()
{
    static QTemporaryDir folder;
    return folder;
}

// Can be called repeatedly, as mkpath succeeds on an existing folder. The source files are made
// beside this root, not under it, so they count as outside the project.
QString project()
{
    const QString root = scratch().path() + QStringLiteral("/project");
    QDir().mkpath(root);
    return root;
}

// A 12000 x 9000 photo-like JPEG: smooth colour fields with fine noise.
const QString& largeJPEG()
{
    // Drawn and encoded once per process. The image takes 12000 x 9000 x 4 bytes in memory, about
    // 412 MiB, before it is written as JPEG.
    static const QString path = [] {
        const QString file = scratch().path() + QStringLiteral("/outside/photo.jpg");
        QDir().mkpath(QFileInfo(file).path());
        QImage image(12000, 9000, QImage::Format_RGB32);
        quint32 noise = 12345;
        for (int y = 0; y < image.height(); ++y) {
            // RGB32 holds one 32-bit QRgb per pixel, which is what makes this cast valid; another
            // format would need other access.
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // Unsigned arithmetic wraps, so the sequence is well defined and the same on every
                // run. The shift below keeps the top four bits, a value from 0 to 15, as the low
                // bits of such a generator repeat quickly.
                noise = noise * 1664525u + 1013904223u;
                const int n = int(noise >> 28);
                // The mask wraps each channel into a byte: at x = 11990, x / 47 is 255, and with n
                // = 3 the sum 258 becomes 2.
                line[x] = qRgb((x / 47 + n) & 0xff, (y / 35 + n) & 0xff, ((x + y) / 80 + n) & 0xff);
            }
        }
        QImageWriter writer(file, "jpeg");
        writer.setQuality(85);
        // Stops the whole run, since the benchmarks that use the photo would have nothing valid to
        // measure.
        if (!writer.write(image))
            std::abort();
        return file;
    }();
    return path;
}

// One A4 page of dense vector drawing and text.
const QString& densePDF()
{
    static const QString path = [] {
        const QString file = scratch().path() + QStringLiteral("/dense.pdf");
        QPdfWriter writer(file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // At 72 dots per inch one painter unit is one point, so the 595 x 842 ranges below match
        // an A4 page. Page size and resolution have to be set before the painter starts.
        writer.setResolution(72);
        QPainter painter(&writer);
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> x(0, 595), y(0, 842);
        for (int i = 0; i < 3000; ++i) {
            QPainterPath curve(QPointF(x(rng), y(rng)));
            curve.cubicTo(x(rng), y(rng), x(rng), y(rng), x(rng), y(rng));
            painter.setPen(QPen(QColor::fromHsv(i % 360, 200, 180), 0.5 + (i % 5) * 0.3));
            painter.drawPath(curve);
        }
        painter.setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 9));
        // The last baseline is at 20 + 69 * 11.5 = 813.5, still within the page height of 842.
        for (int line = 0; line < 70; ++line)
            painter.drawText(QPointF(30, 20 + line * 11.5),
                             QStringLiteral("Line %1: the quick brown fox jumps over the lazy dog — 図表と本文").arg(line));
        // Ending the painter completes the PDF, so the path is returned only for a finished
        // document.
        painter.end();
        return file;
    }();
    return path;
}

// 200 MiB of incompressible bytes.
const QString& attachment()
{
    static const QString path = [] {
        const QString file = scratch().path() + QStringLiteral("/outside/archive.bin");
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            std::abort();
        std::mt19937_64 rng(9);
        // Left uninitialized because the loop below overwrites all of it: 1 MiB is exactly 131 072
        // words of 8 bytes.
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (int i = 0; i < 200; ++i) {
            auto* words = reinterpret_cast<quint64*>(chunk.data());
            for (qsizetype w = 0; w < chunk.size() / 8; ++w)
                words[w] = rng();
            out.write(chunk);
        }
        return file;
    }();
    return path;
}

// Aborts when the program can't be started, runs longer than two minutes or exits with an error,
// so a missing tool ends the run instead of giving a very short time.
void run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        std::abort();
}

void BM_PlaceOutsideJPEG(benchmark::State& state)
{
    const QString file = largeJPEG();
    const QString root = project();
    qint64 decoded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(root + QStringLiteral("/.tessary")).removeRecursively(); // stored anew each time
        state.ResumeTiming();
        const auto picture = PicturePlacement::fromFile(file, root);
        if (!picture)
            std::abort();
        // The cache lookup below only feeds the counter, so it stays outside the measured time.
        state.PauseTiming();
        const QString stored = root + u'/' + picture->path;
        decoded = ImageFiles::byteCount(BoardImageCache::cachedNearest(
            stored, std::nullopt, BoardImageCache::modificationDate(stored), std::nullopt));
        // The timer has to run again before the iteration ends, because the library stops it
        // itself after the last one.
        state.ResumeTiming();
    }
    state.counters["decoded_MiB"] = double(decoded) / (1 << 20);
}
BENCHMARK(BM_PlaceOutsideJPEG)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlaceOutsideJPEG_FullDecodeAnchor(benchmark::State& state)
{
    const QString file = largeJPEG();
    qint64 decoded = 0;
    for (auto _ : state) {
        QImageReader reader(file);
        // Zero removes Qt's limit on image memory, whose default is below the 412 MiB this photo
        // needs. The setting is static, so it stays in force for the rest of the process.
        reader.setAllocationLimit(0);
        const QImage image = reader.read();
        decoded = ImageFiles::byteCount(image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["decoded_MiB"] = double(decoded) / (1 << 20);
}
BENCHMARK(BM_PlaceOutsideJPEG_FullDecodeAnchor)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole-size decode the cache does on the main thread, within the limit.
void BM_DecodeJPEGWithinLimit(benchmark::State& state)
{
    const QString file = largeJPEG();
    qint64 decoded = 0;
    for (auto _ : state) {
        const QImage image = ImageFiles::decode(file);
        // Compared with the full decode's figure of about 412 MiB, this shows how far the limit
        // reduces the image.
        decoded = ImageFiles::byteCount(image);
    }
    state.counters["decoded_MiB"] = double(decoded) / (1 << 20);
}
BENCHMARK(BM_DecodeJPEGWithinLimit)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawPDFPage(benchmark::State& state)
{
    const QString file = densePDF();
    for (auto _ : state) {
        // Opened anew in each iteration, because pdftoppm also has to open the document on every
        // run.
        const auto document = PDFDocuments::open(file);
        const QImage page = PDFDocuments::draw(*document, 1, double(state.range(0)));
        if (page.isNull())
            std::abort();
    }
}
BENCHMARK(BM_DrawPDFPage)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawPDFPage_PdftoppmAnchor(benchmark::State& state)
{
    const QString file = densePDF();
    const QString out = scratch().path() + QStringLiteral("/page");
    // With -singlefile the output name gets no page number, so each run overwrites the same
    // picture. The time includes starting the process and writing that file.
    for (auto _ : state)
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"),
                                         QStringLiteral("-scale-to"), QString::number(state.range(0)), file, out});
}
// Wall time is needed here: the work happens in a child process, which the CPU time of this
// process leaves out.
BENCHMARK(BM_DrawPDFPage_PdftoppmAnchor)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StoreAttachment200MiB(benchmark::State& state)
{
    const QString file = attachment();
    const QString root = project();
    for (auto _ : state) {
        state.PauseTiming();
        // Clears the previous iteration's result while the timer is paused, so each pass stores
        // the file from the start.
        QDir(root + QStringLiteral("/.tessary")).removeRecursively();
        state.ResumeTiming();
        if (!ProjectAssets::storeAttachment(file, root))
            std::abort();
    }
    state.SetBytesProcessed(state.iterations() * (qint64(200) << 20));
}
BENCHMARK(BM_StoreAttachment200MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StoreAttachment200MiB_Sha256sumCpAnchor(benchmark::State& state)
{
    const QString file = attachment();
    const QString copy = scratch().path() + QStringLiteral("/copy.bin");
    for (auto _ : state) {
        state.PauseTiming();
        // Makes cp create a new file each time instead of overwriting the last copy.
        QFile::remove(copy);
        state.ResumeTiming();
        // The two tools run one after the other, so the file is read twice, once for the hash and
        // once for the copy.
        run(QStringLiteral("sha256sum"), {file});
        run(QStringLiteral("cp"), {file, copy});
    }
    state.SetBytesProcessed(state.iterations() * (qint64(200) << 20));
}
BENCHMARK(BM_StoreAttachment200MiB_Sha256sumCpAnchor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

} // namespace picture_bench
