// SPDX-License-Identifier: GPL-3.0-or-later
#include "../project/ProjectTestSupport.h"
#include "ImageTestSupport.h"

#include "services/images/PDFDocuments.h"
#include "services/images/PDFPageTree.h"
#include "services/images/PDFPages.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtPdf/QPdfDocument>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace pdf_documents_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// Every file here has to open, and its sizes and titles are compared with what Poppler's tools
// report.
const char* const readable[] = {"a4-portrait.pdf", "letter-landscape.pdf", "rotated-90.pdf", "rotated-minus-90.pdf",
                                "pages-41.pdf",    "one-page.pdf",         "no-text.pdf",    "mixed-3.pdf",
                                "mixed-4.pdf"};
const char* const unreadable[] = {"broken.pdf", "no-pages.pdf", "password.pdf"};

// A PDF of `bodies` (object numbers from 1, catalog first). Objects named in `packed` go
// into one Flate object stream found through a cross-reference stream; without any, a plain
// cross-reference table.
QByteArray pdfOf(const QList<QByteArray>& bodies, const QList<int>& packed = {})
{
    QByteArray out = "%PDF-1.5\n";
    const int count = int(bodies.size());
    // Object numbers index this list directly. Slot 0 is unused, and the two slots past the bodies
    // are for the object stream and the cross-reference stream.
    QList<qsizetype> offsets(count + 3, 0);
    QByteArray packedHeader;
    QByteArray packedBodies;
    for (int number = 1; number <= count; ++number) {
        const QByteArray& body = bodies[number - 1];
        if (packed.contains(number)) {
            // The header pairs each object number with its body's place among the packed bodies,
            // so the size is read before the body is added.
            packedHeader += QByteArray::number(number) + ' ' + QByteArray::number(packedBodies.size()) + ' ';
            packedBodies += body + '\n';
            // A packed object has no offset of its own in the file; its slot stays 0 and the table
            // points to the stream instead.
            continue;
        }
        // The table must point at the first digit of the object's number, so the offset is taken
        // before anything is written.
        offsets[number] = out.size();
        out += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    if (packed.isEmpty()) {
        const qsizetype table = out.size();
        // Each entry in a plain table has to be exactly 20 bytes long, which is why the lines end
        // in a space and a newline and the offsets below are padded to ten digits.
        out += "xref\n0 " + QByteArray::number(count + 1) + "\n0000000000 65535 f \n";
        for (int number = 1; number <= count; ++number)
            out += QByteArray::number(offsets[number]).rightJustified(10, '0') + " 00000 n \n";
        return out + "trailer\n<< /Size " + QByteArray::number(count + 1) + " /Root 1 0 R >>\nstartxref\n"
               + QByteArray::number(table) + "\n%%EOF\n";
    }
    // The two extra objects are numbered after the bodies: with three bodies the object stream is
    // 4 and the cross-reference stream is 5.
    const int stream = count + 1;
    const int table = count + 2;
    const QByteArray data = qCompress(packedHeader + packedBodies).mid(4); // zlib without Qt's size
    offsets[stream] = out.size();
    out += QByteArray::number(stream) + " 0 obj\n<< /Type /ObjStm /N " + QByteArray::number(packed.size())
           + " /First " + QByteArray::number(packedHeader.size()) + " /Filter /FlateDecode /Length "
           + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n";
    // Taken before the entries are made, because the cross-reference stream lists itself too.
    offsets[table] = out.size();
    QByteArray entries;
    // Writes seven bytes, high byte first, to match the widths [1 4 2] declared below. An offset
    // of 300 becomes 0 0 1 44 in the middle field.
    const auto entry = [&](int type, qint64 field, int second) {
        entries += char(type);
        for (int shift = 24; shift >= 0; shift -= 8)
            entries += char((field >> shift) & 0xff);
        entries += char((second >> 8) & 0xff);
        entries += char(second & 0xff);
    };
    entry(0, 0, 0xffff);
    for (int number = 1; number <= table; ++number) {
        // Type 2 names the object stream and the place within it, type 1 a byte offset and
        // generation 0. With three bodies and objects 2 and 3 packed, object 3 becomes (2, 4, 1).
        if (const qsizetype index = packed.indexOf(number); index >= 0)
            entry(2, stream, int(index));
        else
            entry(1, offsets[number], 0);
    }
    out += QByteArray::number(table) + " 0 obj\n<< /Type /XRef /Size " + QByteArray::number(table + 1)
           + " /W [1 4 2] /Root 1 0 R /Length " + QByteArray::number(entries.size()) + " >>\nstream\n" + entries
           + "\nendstream\nendobj\n";
    return out + "startxref\n" + QByteArray::number(offsets[table]) + "\n%%EOF\n";
}

struct PdfinfoPage {
    Size shown;
};

// Page sizes as pdfinfo reports them: the crop box, sides swapped for a quarter turn.
QList<PdfinfoPage> pdfinfoPages(const QString& file, int* pageCount)
{
    int exit = 0;
    // Two runs are needed: the boxes are printed for a given range of pages, so the number of
    // pages has to be known first.
    const QString pages = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {file}, &exit));
    *pageCount = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(pages).captured(1).toInt();
    const QString boxes = QString::fromUtf8(runTool(
        QStringLiteral("pdfinfo"),
        {QStringLiteral("-box"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
         QString::number(*pageCount), file}));
    QList<PdfinfoPage> result;
    for (int page = 1; page <= *pageCount; ++page) {
        // The space after the number keeps page 1 from matching the line of page 10.
        const QString prefix = QStringLiteral("Page\\s+%1 ").arg(page);
        const QRegularExpressionMatch crop = QRegularExpression(
            prefix + QStringLiteral("CropBox:\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)")).match(boxes);
        const int rotation = QRegularExpression(prefix + QStringLiteral("rot:\\s+(\\d+)")).match(boxes).captured(1).toInt();
        // The box is given as two corners, left, bottom, right and top, so the width is the third
        // figure less the first.
        const double w = crop.captured(3).toDouble() - crop.captured(1).toDouble();
        const double h = crop.captured(4).toDouble() - crop.captured(2).toDouble();
        // 90 and 270 both leave 90 here and swap the sides: a box of 555 by 782 turned by 90 is
        // shown as 782 by 555. 0 and 180 keep them.
        result.append({rotation % 180 == 90 ? Size{h, w} : Size{w, h}});
    }
    return result;
}

// The title rule applied to pdftotext's text of one page.
std::optional<QString> pdftotextTitle(const QString& file, int page)
{
    // The same page as first and last limits the text to that page, and the final dash sends it to
    // standard output instead of a file.
    const QString text = QString::fromUtf8(runTool(
        QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                      QString::number(page), file, QStringLiteral("-")}));
    // pdftotext ends a page with a form feed, so that counts as a line break here as well.
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\\r\\n\\f]")), Qt::SkipEmptyParts)) {
        // SkipEmptyParts leaves lines made of spaces in the list; they become empty only once
        // trimmed.
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            return trimmed.left(40);
    }
    return std::nullopt;
}

TEST(PDFPages, pagesMeasureAndTitleAsPopplerReadsThem)
{
    for (const char* name : readable) {
        const QString file = pdf(name);
        const std::shared_ptr<QPdfDocument> document = PDFDocuments::open(file);
        ASSERT_TRUE(document) << name;
        int pageCount = 0;
        const QList<PdfinfoPage> pages = pdfinfoPages(file, &pageCount);
        EXPECT_EQ(PDFPages::pageCount(*document), pageCount) << name;
        for (int index = 0; index < pages.size(); ++index) {
            const std::optional<Size> size = PDFPages::pageSize(*document, index);
            ASSERT_TRUE(size) << name << " page " << index;
            // pdfinfo prints rounded decimals, so exact equality would fail on sizes that agree.
            EXPECT_NEAR(size->width, pages[index].shown.width, 0.01) << name << " page " << index;
            EXPECT_NEAR(size->height, pages[index].shown.height, 0.01) << name << " page " << index;
            // Titles are compared on the first three pages at most, so the 41-page file needs
            // three runs of pdftotext. Our pages count from 0 and the tool's from 1, hence the
            // index + 1.
            if (index < 3) {
                EXPECT_EQ(PDFPages::pageTitle(*document, index), pdftotextTitle(file, index + 1)) << name << " page " << index;
            }
        }
        // The number of pages is the first index past the end, so neither a size nor a title may
        // come back.
        EXPECT_FALSE(PDFPages::pageSize(*document, pageCount));
        EXPECT_FALSE(PDFPages::pageTitle(*document, pageCount));
        EXPECT_FALSE(PDFPages::pageTitle(*document, std::nullopt));
    }
    const std::shared_ptr<QPdfDocument> portrait = PDFDocuments::open(pdf("a4-portrait.pdf"));
    // Index 1 is the second page.
    EXPECT_EQ(PDFPages::pageTitle(*portrait, 1), QStringLiteral("An indented title that runs on well past"))
        << "the first non-blank line, trimmed, 40 characters";
    const std::shared_ptr<QPdfDocument> blank = PDFDocuments::open(pdf("no-text.pdf"));
    EXPECT_FALSE(PDFPages::pageTitle(*blank, 0));
}

TEST(PDFPages, aStrictMajorityOfLandscapeLeadingPagesLooksLikeSlides)
{
    struct Case {
        const char* file;
        bool slides;
    };
    // Turned pages are judged by the shape they are shown in: the crop box of rotated-90.pdf is
    // 555 by 782, upright, but it is shown 782 wide and so counts as landscape.
    const Case cases[] = {
        {"a4-portrait.pdf", false}, {"letter-landscape.pdf", true}, {"mixed-3.pdf", true}, // one page exactly 1.2 : 1
        {"mixed-4.pdf", false},     {"rotated-90.pdf", true},       {"rotated-minus-90.pdf", true},
        {"pages-41.pdf", false},
    };
    for (const Case& c : cases) {
        const std::shared_ptr<QPdfDocument> document = PDFDocuments::open(pdf(c.file));
        ASSERT_TRUE(document) << c.file;
        EXPECT_EQ(PDFPages::pdfLooksLikeSlides(*document), c.slides) << c.file;
    }
}

TEST(PDFDocuments, filesThatAreNotUsablePDFsOpenToNothing)
{
    TempTree tree;
    // An ordinary open of a named pipe waits until somebody writes to it. Nobody does here, so a
    // store that opened it that way would hang the test.
    tree.fifo(QStringLiteral("pipe.pdf"));
    tree.write(QStringLiteral("empty.pdf"), "");
    PDFDocuments documents;
    for (const char* name : unreadable) {
        EXPECT_FALSE(PDFDocuments::open(pdf(name))) << name;
        EXPECT_FALSE(documents.document(pdf(name))) << name;
        int exit = 0;
        runTool(QStringLiteral("pdfinfo"), {pdf(name)}, &exit);
        // Confirms that each fixture is unusable to another reader as well, not just to ours.
        EXPECT_NE(exit, 0) << "poppler refuses " << name << " too";
    }
    for (const char* name : {"pipe.pdf", "empty.pdf", "missing.pdf"})
        EXPECT_FALSE(documents.document(tree.path(QString::fromUtf8(name)))) << name;
    EXPECT_FALSE(documents.document(tree.root())) << "a folder";
}

TEST(PDFDocuments, drawnPagesHaveTheirShownProportionsOverOpaqueWhite)
{
    struct Case {
        const char* file;
        // Pages count from 1 here, unlike the indexes of PDFPages. 0 and negative numbers draw the
        // first page, while a page past the end draws nothing.
        qint64 page;
        // The length of the longer side in pixels; the other side follows from the page's shape
        // and is rounded. A4 is 595 by 842 points, so 1024 gives 1024 * 595 / 842 = 723.6, drawn
        // as 724.
        double size;
        QSize pixels; // null: no image
    };
    // Every comparison with NaN is false, so a plain check for size <= 0 would let it through; it
    // needs a case of its own.
    const double nan = std::nan("");
    const Case cases[] = {
        {"a4-portrait.pdf", 1, 1024, {724, 1024}},       {"letter-landscape.pdf", 1, 1024, {1024, 791}},
        {"rotated-90.pdf", 1, 2048, {2048, 1454}},        // crop 555 x 782 turned: 2048 x 1453.5
        {"rotated-minus-90.pdf", 1, 2048, {2048, 1447}}, // -90 is 270
        {"a4-portrait.pdf", 0, 100, {71, 100}},          {"a4-portrait.pdf", -3, 100, {71, 100}},
        {"a4-portrait.pdf", 2, 64, {45, 64}},             {"a4-portrait.pdf", 3, 64, {}},
        {"a4-portrait.pdf", 1, 0, {}},                    {"a4-portrait.pdf", 1, -5, {}},
        {"a4-portrait.pdf", 1, nan, {}},                  {"a4-portrait.pdf", 1, 1e12, {}},
    };
    for (const Case& c : cases) {
        const std::shared_ptr<QPdfDocument> document = PDFDocuments::open(pdf(c.file));
        ASSERT_TRUE(document);
        const QImage image = PDFDocuments::draw(*document, c.page, c.size);
        // A default QSize is -1 by -1 and so not valid, which is how the table marks the cases
        // without an image.
        if (!c.pixels.isValid()) {
            EXPECT_TRUE(image.isNull()) << c.file << " page " << c.page << " at " << c.size;
            continue;
        }
        EXPECT_EQ(image.size(), c.pixels) << c.file << " page " << c.page << " at " << c.size;
        // Opaque everywhere; white where the page has no ink (its top right corner).
        EXPECT_EQ(image.pixel(image.width() - 1, 0), 0xffffffffu) << c.file;
        EXPECT_EQ(qAlpha(image.pixel(0, image.height() - 1)), 255) << c.file;
    }
}

// Dark pixels of ours and of pdftoppm's drawing of the same page at the same size.
// pdftoppm truncates where we round: sizes may differ by a pixel.
double disagreement(const QImage& ours, QImage theirs)
{
    const QSize difference = ours.size() - theirs.size();
    // Shapes that differ by more than rounding count as complete disagreement, so that scaling
    // cannot hide a wrong size.
    if (std::abs(difference.width()) > 1 || std::abs(difference.height()) > 1)
        return 1;
    // Brings both to one size, so that the loops below can read the same coordinates in each.
    theirs = theirs.scaled(ours.size());
    qint64 differing = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x)
            differing += (qGray(ours.pixel(x, y)) < 128) != (qGray(theirs.pixel(x, y)) < 128);
    return double(differing) / (double(ours.width()) * ours.height());
}

TEST(PDFDocuments, drawingMatchesPopplerTurnedClockwiseAndClippedToTheCropBox)
{
    QTemporaryDir scratch;
    for (const char* name : {"a4-portrait.pdf", "rotated-90.pdf", "rotated-minus-90.pdf", "letter-landscape.pdf"}) {
        const std::shared_ptr<QPdfDocument> document = PDFDocuments::open(pdf(name));
        ASSERT_TRUE(document);
        const QImage ours = PDFDocuments::draw(*document, 1, 256);
        // pdftoppm adds the extension itself, and with -singlefile it adds no page number, so the
        // picture is found at the base name plus .ppm.
        const QString base = scratch.path() + u'/' + QString::fromUtf8(name);
        runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"),
                                             QStringLiteral("-scale-to"), QStringLiteral("256"), pdf(name), base});
        const QImage theirs(base + QStringLiteral(".ppm"));
        ASSERT_FALSE(theirs.isNull()) << name;
        // Under one pixel in a hundred may differ: an A4 page drawn 181 by 256 has 46336 pixels,
        // so at most 463 of them.
        EXPECT_LT(disagreement(ours, theirs), 0.01) << name;
    }
    // The mark in the crop box's lower-left corner: turned clockwise it lands top left.
    const std::shared_ptr<QPdfDocument> turned = PDFDocuments::open(pdf("rotated-90.pdf"));
    // 782 is the longer side of the crop box, so one pixel is one point and the image is 782 by
    // 555. The probes sit ten points inside each corner.
    const QImage image = PDFDocuments::draw(*turned, 1, 782);
    // A turn the other way would put the mark at the bottom right, so checking all four corners
    // settles the direction too.
    EXPECT_LT(qGray(image.pixel(10, 10)), 60);
    EXPECT_GT(qGray(image.pixel(image.width() - 10, 10)), 200);
    EXPECT_GT(qGray(image.pixel(10, image.height() - 10)), 200);
    EXPECT_GT(qGray(image.pixel(image.width() - 10, image.height() - 10)), 200) << "ink outside the crop box";
}

TEST(PDFDocuments, keepsTheFourLastUsedFilesOpenAndReopensChangedOnes)
{
    TempTree tree;
    QFile source(pdf("one-page.pdf"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    QStringList files;
    // The five files have the same bytes but different paths, so each takes a place of its own in
    // the store.
    for (int i = 1; i <= 5; ++i) {
        tree.write(QStringLiteral("f%1.pdf").arg(i), bytes);
        files.append(tree.path(QStringLiteral("f%1.pdf").arg(i)));
    }
    PDFDocuments documents;
    // Weak pointers, because a shared one held here would keep the document alive and hide whether
    // the store had let it go.
    std::vector<std::weak_ptr<QPdfDocument>> opened;
    for (int i = 0; i < 4; ++i)
        opened.push_back(documents.document(files[i]));
    // This makes the order of use 2, 3, 4, 1 by file name, so the fifth file pushes out f2.pdf and
    // not f1.pdf.
    EXPECT_EQ(documents.document(files[0]), opened[0].lock()) << "used again: now the most recent";
    documents.document(files[4]);
    EXPECT_TRUE(opened[1].expired()) << "the least recently used closed";
    EXPECT_FALSE(opened[0].expired());
    EXPECT_FALSE(opened[2].expired());

    // A rewritten file is opened anew and its older document leaves at once.
    const std::weak_ptr<QPdfDocument> before = documents.document(files[0]);
    QFile other(pdf("letter-landscape.pdf"));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    tree.write(QStringLiteral("f1.pdf"), other.readAll());
    // A fixed time in the past makes the file's key differ from the earlier one, even if both
    // writes fell within the same tick of the file system's clock.
    setModificationTime(files[0], 1000000000);
    const std::shared_ptr<QPdfDocument> after = documents.document(files[0]);
    ASSERT_TRUE(after);
    EXPECT_TRUE(before.expired());
    // The page count shows that the new content was read, as the first version had a single page.
    EXPECT_EQ(after->pageCount(), 3);
    // The key holds the path and the modification time in seconds, which is how a rewritten file
    // is told from its older self.
    EXPECT_TRUE(PDFDocuments::key(files[0]).startsWith(files[0] + QStringLiteral("#1000000000")));
}

TEST(PDFDocuments, threadsShareTheStoreAndDrawAtOnce)
{
    // Six files compete for four places, so documents are closed and opened again while other
    // threads are drawing.
    PDFDocuments documents;
    const QStringList files{pdf("a4-portrait.pdf"), pdf("letter-landscape.pdf"), pdf("rotated-90.pdf"),
                            pdf("pages-41.pdf"), pdf("mixed-3.pdf"), pdf("one-page.pdf")};
    // Each thread draws pages 1 to 3 of the files in turn; pages past a file's end give none.
    auto drawAll = [&](int t, std::atomic<int>& drawn) {
        for (int i = 0; i < 24; ++i) {
            // The local pointer keeps the document open through the drawing, even if another
            // thread's request pushes it out of the store meanwhile. The offset t starts each
            // thread on a different file.
            const std::shared_ptr<QPdfDocument> document = documents.document(files[(i + t) % files.size()]);
            if (document && !PDFDocuments::draw(*document, 1 + i % 3, 64).isNull())
                ++drawn;
        }
    };
    // The same rounds run on one thread first, which gives the number of images that the parallel
    // run has to reach.
    std::atomic<int> expected{0};
    for (int t = 0; t < 4; ++t)
        drawAll(t, expected);
    std::atomic<int> drawn{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] { drawAll(t, drawn); });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(drawn.load(), expected.load());
    // More than half of the 96 drawings must succeed; otherwise two runs that drew nothing would
    // count as equal.
    EXPECT_GT(expected.load(), 48);
}

// A PDF rewritten in place (a build writing it again) while it is opened and drawn: the file
// shrinks and grows under the reader over and over. Opening and drawing never touch the file
// after reading it, so the process lives through every round; a run that dies of the shrink
// shows as a child killed by a signal.
TEST(PDFDocuments, aFileTruncatedWhileItIsOpenedNeverBringsTheProcessDown)
{
    // In this style the child process starts the test program afresh instead of going on from a
    // fork, which suits a body that starts threads of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempTree tree;
    // One page whose content stream is long, so that reading the file takes a while.
    const QByteArray ink = "0 0 m 100 100 l S\n" + QByteArray(8 << 20, ' ');
    const QByteArray bytes = pdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R >>",
                                    "<< /Length " + QByteArray::number(ink.size()) + " >>\nstream\n" + ink + "\nendstream"});
    tree.write(QStringLiteral("built.pdf"), bytes);
    const QString path = tree.path(QStringLiteral("built.pdf"));
    // The file has to open while nobody disturbs it; otherwise the rounds below would be refused
    // early and prove nothing.
    ASSERT_TRUE(PDFDocuments::open(path));
    EXPECT_EXIT(
        {
            std::atomic<bool> stop{false};
            std::thread writer([&] {
                // Opened without replacing the file, so readers see the very same file shrink and
                // grow; a rename would leave them the old one intact.
                const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
                while (fd >= 0 && !stop) {
                    (void)!::ftruncate(fd, 0);
                    for (qsizetype at = 0; at < bytes.size();) {
                        // A write may take fewer bytes than offered, so the loop goes on from
                        // where it stopped. On an error it gives up, and the outer loop truncates
                        // again.
                        const ssize_t wrote = ::pwrite(fd, bytes.constData() + at, size_t(bytes.size() - at), off_t(at));
                        if (wrote <= 0)
                            break;
                        at += wrote;
                    }
                }
                if (fd >= 0)
                    ::close(fd);
            });
            for (int round = 0; round < 150; ++round) {
                // Either answer is fine here, since the file may be caught half written. What
                // counts is that the child reaches its exit with code 0.
                if (const std::shared_ptr<QPdfDocument> document = PDFDocuments::open(path))
                    (void)PDFDocuments::draw(*document, 1, 64);
            }
            stop = true;
            writer.join();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A file past the read limit is refused from its size, without reading it (a sparse file
// claims any size).
TEST(PDFDocuments, aFileLargerThanTheReadLimitIsNotOpened)
{
    TempTree tree;
    QFile source(pdf("one-page.pdf"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    tree.write(QStringLiteral("huge.pdf"), source.readAll());
    QFile huge(tree.path(QStringLiteral("huge.pdf")));
    // One byte past the limit. Growing a file this way adds a hole, so no data of that size has to
    // be written.
    ASSERT_TRUE(huge.resize(PDFDocuments::readLimit + 1));
    EXPECT_FALSE(PDFDocuments::open(huge.fileName()));
    // Cutting the file back to its first length leaves the original bytes, so this opening shows
    // that the size alone was the reason for the refusal.
    ASSERT_TRUE(huge.resize(source.size()));
    EXPECT_TRUE(PDFDocuments::open(huge.fileName()));
}

TEST(PDFDocuments, pageTreesThatLeadBackIntoThemselvesAreRefused)
{
    // The engine never returns from most of these; a loop anywhere in the file counts.
    const QByteArray catalog = "<< /Type /Catalog /Pages 2 0 R >>";
    const QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>";
    struct Case {
        const char* name;
        QList<QByteArray> bodies;
        // Numbers of the objects that pdfOf puts into the object stream, where a search of the raw
        // bytes would not find them.
        QList<int> packed;
        bool opens;
    };
    // A page listed twice is repetition, not a loop, so a check that refused every second visit
    // would be too strict. In the escaped key, #69 is the letter i, so the name reads as Kids and
    // its loop counts.
    const QList<Case> cases = {
        {"plain", {catalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page}, {}, true},
        {"packed", {catalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page}, {2, 3}, true},
        {"a page listed twice", {catalog, "<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>", page}, {}, true},
        {"itself", {catalog, "<< /Type /Pages /Kids [2 0 R] /Count 1 >>"}, {}, false},
        {"itself before a page", {catalog, "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 1 >>", page}, {}, false},
        {"through a child",
         {catalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Pages /Kids [2 0 R] /Count 1 >>"}, {}, false},
        {"kids through a reference", {catalog, "<< /Type /Pages /Kids 4 0 R /Count 1 >>", page, "[2 0 R 3 0 R]"}, {},
         false},
        {"escaped key", {catalog, "<< /Type /Pages /K#69ds [2 0 R 3 0 R] /Count 1 >>", page}, {}, false},
        {"packed", {catalog, "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 1 >>", page}, {2}, false},
        {"packed child",
         {catalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Pages /Kids [2 0 R 4 0 R] /Count 1 >>",
          "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 595 842] >>"},
         {3},
         false},
    };
    TempTree tree;
    for (const Case& c : cases) {
        const QString file = tree.path(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        // The tree takes names relative to its root, so the path is cut back to the file name. Two
        // cases are called "packed" and share one file, which is written anew for each.
        tree.write(QFileInfo(file).fileName(), pdfOf(c.bodies, c.packed));
        const std::shared_ptr<QPdfDocument> document = PDFDocuments::open(file);
        EXPECT_EQ(bool(document), c.opens) << c.name << (c.packed.isEmpty() ? "" : ", in an object stream");
        if (document) {
            EXPECT_GE(PDFPages::pageCount(*document), 1) << c.name;
        }
    }

    // A later version of an object that hides the loop does not make the file safe.
    QByteArray updated = pdfOf({catalog, "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 1 >>", page});
    // The new version of object 2 is added after the end marker and has no loop, but the first
    // version is still in the bytes and is enough to refuse them.
    updated += "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n";
    EXPECT_FALSE(PDFPageTree::walkable(updated));
    // Ordinary files have to pass as well, or a check that refused everything would satisfy the
    // lines above.
    for (const QByteArray& fixture : {QByteArray("one-page.pdf"), QByteArray("pages-41.pdf"), QByteArray("mixed-4.pdf")}) {
        QFile file(pdf(fixture.constData()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(PDFPageTree::walkable(file.readAll())) << fixture.constData();
    }
}

TEST(PDFPageTree, objectsThatNeverEndAreReadInBoundedWork)
{
    // Each header opens a string or an array that runs to the end of the file: reading every
    // object to its end would take hours; such a file is refused.
    for (const QByteArray& opener : {QByteArray("("), QByteArray("["), QByteArray("<<")}) {
        QByteArray file = "%PDF-1.4\n";
        // Makes about 1.4 MB. Read to the end from each of the 100000 headers, that would come to
        // some 70 billion bytes.
        for (int i = 1; i <= 100000; ++i)
            file += QByteArray::number(i) + " 0 obj " + opener + ' ';
        // No time is measured: a reader without a bound would show as a test that does not finish.
        EXPECT_FALSE(PDFPageTree::walkable(file)) << opener.constData();
    }
}

} // namespace

} // namespace pdf_documents_tests
