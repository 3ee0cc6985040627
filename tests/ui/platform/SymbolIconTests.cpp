// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/icons/IconLibrary.h"
#include "ui/UiTestSupport.h"
#include "ui/platform/SymbolIcon.h"

#include <gtest/gtest.h>

#include <QtGui/QPainter>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace symbol_icon_tests {

using namespace wexly;

namespace {

// The symbol painted in red on white at 20 points in a 32-point box.
QImage paint(const QString& symbol)
{
    QImage image(32, 32, QImage::Format_ARGB32);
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
        EXPECT_GT(reddish(paint(QString::fromUtf8(symbol))), 15);
    }
    // Different symbols, different drawings.
    EXPECT_NE(paint(QStringLiteral("plus")), paint(QStringLiteral("xmark")));
}

TEST(SymbolIcon, UnknownSymbolsDrawTheFallbackGlyph)
{
    EXPECT_FALSE(SymbolIcon::iconName(QStringLiteral("sparkles.rectangle.stack")));
    const QImage unknown = paint(QStringLiteral("sparkles.rectangle.stack"));
    EXPECT_GT(reddish(unknown), 5);
    EXPECT_EQ(unknown, paint(QStringLiteral("another.unknown")));
    EXPECT_NE(unknown, paint(QStringLiteral("plus")));
}

} // namespace

} // namespace symbol_icon_tests
