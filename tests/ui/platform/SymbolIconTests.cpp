// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/icons/IconLibrary.h"
#include "ui/platform/SymbolIcon.h"

#include "support/BuildPaths.h"
#include "support/PeerProcess.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtGui/QImage>
#include <QtGui/QPainter>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace symbol_icon_tests {

using namespace wexly;

namespace {

// The symbol painted in red on white at 20 points in a 32-point box.
QImage paint(const QString& symbol)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the ground is laid before painting; comparing two of
    // these images would mean nothing otherwise.
    image.fill(Qt::white);
    QPainter painter(&image);
    SymbolIcon::paint(painter, QRectF(0, 0, 32, 32), symbol, QColor(220, 0, 0), 20);
    return image;
}

int reddish(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = test::pixel(image, x, y);
            // Ink of (220, 0, 0) counts and white does not, its green being 255. An edge pixel
            // half covered has green near 127 and is left out too, so this counts solid ink.
            count += c.red() > 150 && c.green() < 100;
        }
    return count;
}

TEST(SymbolIcon, SymbolsOfTheTableDrawTheirBundledIcon)
{
    for (const char* symbol : {"plus", "xmark", "info.circle", "exclamationmark.triangle", "xmark.octagon",
                               "checkmark.circle", "doc", "doc.text", "doc.richtext", "curlybraces", "photo",
                               "tablecells", "chevron.left.forwardslash.chevron.right", "folder", "questionmark.folder",
                               "globe", "book", "gearshape"}) {
        SCOPED_TRACE(symbol);
        const auto icon = SymbolIcon::iconName(QString::fromUtf8(symbol));
        ASSERT_TRUE(icon);
        EXPECT_TRUE(IconLibrary::exists(*icon));
        // Some solid ink shows that a drawing was made, but not which one; the checks of the
        // icon's name above tell it from the fallback.
        EXPECT_GT(reddish(paint(QString::fromUtf8(symbol))), 15);
    }
    // Different symbols, different drawings.
    EXPECT_NE(paint(QStringLiteral("plus")), paint(QStringLiteral("xmark")));
}

// The pixels of a drawing that ink covers.
QSet<int> inked(const QImage& image)
{
    // Both drawings are brought to one format, so that their alpha is read alike whatever format
    // the PNG decoder chose.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QSet<int> pixels;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            // An alpha of 96 in 255 is a little over a third covered; the faint edges, which two
            // renderers smooth differently, drop out. The index y * width + x is unique within an
            // image, so sets compare only between images of equal width.
            if (qAlpha(argb.pixel(x, y)) >= 96)
                pixels.insert(y * argb.width() + x);
        }
    return pixels;
}

// Every name of the table draws its icon as the icon's own SVG renders (by librsvg): at 48
// pixels at least nine in ten inked pixels are shared. Filled names cover the outline.
TEST(SymbolIcon, EveryTableNameDrawsItsIconAsTheSetRendersIt)
{
    const QList<SymbolIcon::Mapping> rows = SymbolIcon::mappings();
    // Keeps a table that lost its rows from passing with little or nothing checked.
    ASSERT_GT(rows.size(), 140);
    QSet<QString> symbols;
    for (const SymbolIcon::Mapping& row : rows) {
        const QString symbol = QString::fromUtf16(row.symbol);
        const QString icon = QString::fromUtf16(row.icon);
        SCOPED_TRACE(symbol.toStdString());
        EXPECT_FALSE(symbols.contains(symbol)) << "listed twice";
        symbols.insert(symbol);
        ASSERT_EQ(SymbolIcon::iconName(symbol), icon);
        ASSERT_TRUE(IconLibrary::exists(icon)) << icon.toStdString();

        // The reference is read from the icon package's own SVG file and not through IconLibrary,
        // so the two drawings come by separate ways.
        QFile svg(build::testData("/../third_party/icons/node_modules/lucide-static/icons/") + icon + QStringLiteral(".svg"));
        ASSERT_TRUE(svg.open(QIODevice::ReadOnly)) << svg.fileName().toStdString();
        const test::PeerOutput rendered =
            test::runPeer(QStringLiteral("rsvg-convert"), {"-w", "48", "-h", "48", "-f", "png"}, svg.readAll());
        ASSERT_TRUE(rendered.ok) << rendered.failure.toStdString();
        const QSet<int> theirs = inked(QImage::fromData(rendered.out, "PNG"));
        // An almost blank reference would make the shares below meaningless, and an empty one
        // would divide by zero.
        ASSERT_GT(theirs.size(), 20);

        QImage image(48, 48, QImage::Format_ARGB32);
        // The ground must be transparent, since inked goes by alpha and would count each pixel of
        // an opaque one.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        SymbolIcon::paint(painter, QRectF(0, 0, 48, 48), symbol, Qt::black, 48);
        painter.end();
        const QSet<int> ours = inked(image);
        // intersect and unite change the set they are called on, hence the copies of ours.
        const double shared = double(QSet<int>(ours).intersect(theirs).size());
        // A filled drawing has ink inside the outline, so only the covered part of the reference
        // is measured. Others are held to shared over united, where surplus ink counts against
        // them: 200 pixels each with 190 shared gives 190 / 210, about 0.905, and passes.
        if (SymbolIcon::isFilled(symbol)) {
            EXPECT_GE(shared / double(theirs.size()), 0.9) << "the filled drawing covers the outline";
        } else {
            EXPECT_GE(shared / double(QSet<int>(ours).unite(theirs).size()), 0.9);
        }
    }
}

// At namespace scope because Qt's message handler is a plain function, which cannot carry a list
// of its own.
QStringList symbolMessages;

void keepSymbolMessages(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (context.category && QByteArrayView(context.category) == "io.wexly.symbols")
        symbolMessages.append(message);
}

TEST(SymbolIcon, UnknownSymbolsDrawTheFallbackGlyphAndAreReportedOnce)
{
    symbolMessages.clear();
    // The old handler is put back before the first assertion, so a failure cannot leave this one
    // installed for other tests.
    const QtMessageHandler previous = qInstallMessageHandler(keepSymbolMessages);
    for (int i = 0; i < 3; ++i)
        paint(QStringLiteral("never.mapped.symbol"));
    paint(QStringLiteral("plus"));
    qInstallMessageHandler(previous);
    ASSERT_EQ(symbolMessages.size(), 1);
    EXPECT_TRUE(symbolMessages[0].contains(QStringLiteral("never.mapped.symbol")));

    EXPECT_FALSE(SymbolIcon::iconName(QStringLiteral("sparkles.rectangle.stack")));
    const QImage unknown = paint(QStringLiteral("sparkles.rectangle.stack"));
    EXPECT_GT(reddish(unknown), 5);
    // Two different unknown names give equal pictures, so the fallback does not depend on the
    // name.
    EXPECT_EQ(unknown, paint(QStringLiteral("another.unknown")));
    EXPECT_NE(unknown, paint(QStringLiteral("plus")));
}

} // namespace

} // namespace symbol_icon_tests
