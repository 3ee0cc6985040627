// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/UiTestSupport.h"
#include "ui/design/Appearance.h"
#include "ui/design/FileIcon.h"
#include "ui/design/FileIconView.h"
#include "ui/design/Theme.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtGui/QPainter>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace file_icon_tests {

using namespace wexly;

namespace {

// Checks how a file name leads to an icon name, a fallback symbol and a drawn picture, from the
// lookup tables up to the widget. The lookups run over tables of names; the bundled icons are
// painted on a clear canvas and their pixels counted. The cache is given a reader of its own that
// records each request, which shows when it reads and when it answers from memory. The view is
// grabbed in a window to tell a tinted symbol from an icon in its own colours.
TEST(FileIcon, IconNamesByWholeNamePrefixThenExtension)
{
    // The rows show which rule wins. "CMakeLists.txt" is cmake by its whole name although .txt
    // alone gives document, while "tsconfig.txt" does fall through to document, since the tsconfig
    // prefix needs .json after it. Only the last extension counts, so "index.d.ts" is typescript.
    // Folders in the path and letter case are ignored, and "dir/" leaves no name to look up.
    const struct {
        const char* name;
        const char* icon; // nullptr: none
    } cases[] = {
        {"/Users/a/project/Package.json", "nodejs"},
        {"package-lock.json", "lock"},
        {"Cargo.lock", "lock"},
        {"deps.lock", "lock"},
        {"Dockerfile", "docker"},
        {"Dockerfile.dev", nullptr},
        {".gitignore", "git"},
        {".env.local", "tune"},
        {".env.staging", nullptr},
        {"GNUmakefile", "makefile"},
        {"rules.mk", "makefile"},
        {"CMakeLists.txt", "cmake"},
        {"eslint.config.mjs", "eslint"},
        {".prettierrc", "prettier"},
        {"tsconfig.json", "tsconfig"},
        {"tsconfig.build.json", "tsconfig"},
        {"tsconfig.txt", "document"},
        {"next.config.mjs", "next"},
        {"vite.config.ts", "vite"},
        {"tailwind.config.js", "tailwindcss"},
        {"README", "readme"},
        {"readme.md", "readme"},
        {"Readme.txt", "readme"},
        {"index.d.ts", "typescript"},
        {"App.tsx", "react_ts"},
        {"main.m", "c"},
        {"view.mm", "cpp"},
        {"header.h", "h"},
        {"archive.tar.gz", "zip"},
        {"Photo.JPG", "image"},
        {"logo.svg", "svg"},
        {"Info.plist", "xml"},
        {"schema.graphql", "graphql"},
        {"analysis.R", "r"},
        {"data.sqlite", "database"},
        {"budget.numbers", "table"},
        {"app.log", "log"},
        {"song.flac", "audio"},
        {"notes.rtf", "document"},
        {"project.pbxproj", "settings"},
        {"dir/", nullptr},
        {"Makefile.am", nullptr},
        {".bashrc", nullptr},
        {"noextension", nullptr},
        {"trailingdot.", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto icon = FileIcon::iconName(QString::fromUtf8(c.name));
        // The optional itself is compared, so a missing icon fails the check instead of being
        // dereferenced.
        if (c.icon)
            EXPECT_EQ(icon, QString::fromUtf8(c.icon));
        else
            EXPECT_FALSE(icon);
    }
}

TEST(FileIcon, FallbackSymbolsByExtension)
{
    // The symbol is looked up separately from the icon: a .plist file is xml there and curlybraces
    // here. Names without a listed extension end at "doc", so a symbol always comes back for these
    // rows.
    const struct {
        const char* name;
        const char* symbol;
    } cases[] = {
        {"main.swift", "chevron.left.forwardslash.chevron.right"},
        {"lib.KT", "chevron.left.forwardslash.chevron.right"},
        {"notes.txt", "doc.text"},
        {"config.plist", "curlybraces"},
        {"photo.webp", "photo"},
        {"sheet.numbers", "tablecells"},
        {"paper.pdf", "doc.richtext"},
        {"Dockerfile.dev", "doc"},
        {"Makefile", "doc"},
        {"app.cpp", "doc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileIcon::symbol(QString::fromUtf8(c.name)), QString::fromUtf8(c.symbol)) << c.name;
}

TEST(FileIcon, EveryIconOfTheTableIsBundledAndLoads)
{
    const QStringList names = FileIcon::allIconNames();
    // Pins the size of the table, so adding or removing an icon means changing this number too.
    EXPECT_EQ(names.size(), 69);
    for (const QString& icon : names) {
        SCOPED_TRACE(icon.toStdString());
        ASSERT_TRUE(QFile::exists(FileIcon::resourcePath(icon)));
        // A file name that leads to the icon.
        QString fileName;
        // Tries the icon's name as an extension, as a whole name and as the stem of a .json file:
        // "h" is found through "x.h", "tsconfig" at the latest through "tsconfig.json".
        for (const QString& probe : {QStringLiteral("x.") + icon, icon, icon + QStringLiteral(".json")}) {
            // A probe may lead to another icon or to none, so it counts only if it comes back to
            // this one.
            if (FileIcon::iconName(probe) == icon) {
                fileName = probe;
                break;
            }
        }
        if (fileName.isEmpty())
            continue; // reached only by whole names, tried below
        const auto image = FileIcon::image(fileName);
        ASSERT_TRUE(image);
        QImage canvas(32, 32, QImage::Format_ARGB32_Premultiplied);
        // On a clear canvas every pixel with some alpha was drawn by the icon.
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        image->paint(painter, QRectF(0, 0, 32, 32));
        // Ends the painting before the pixels are read.
        painter.end();
        int drawn = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                drawn += qAlpha(canvas.pixel(x, y)) > 0;
        // More than 20 of the 1024 pixels, enough to tell a drawing from an SVG that loads but
        // paints nothing.
        EXPECT_GT(drawn, 20);
    }
    for (const char* whole : {"package.json", "yarn.lock", "Dockerfile", ".gitignore", ".env", ".editorconfig",
                              "Makefile", "CMakeLists.txt", ".eslintrc", ".prettierrc", "tsconfig.json",
                              "next.config.js", "vite.config.js", "tailwind.config.js", "README"})
        EXPECT_TRUE(FileIcon::image(QString::fromUtf8(whole))) << whole;
}

TEST(FileIcon, LoadsEachIconOnceAndNeverRetriesAFailedOne)
{
    // Declared before the cache, whose reader holds a reference to it.
    QStringList reads;
    // The reader gives three outcomes: no data for swift, data that does not parse for go, and the
    // real file for the rest.
    FileIconCache cache([&reads](const QString& icon) -> std::optional<QByteArray> {
        reads.append(icon);
        if (icon == u"swift")
            return std::nullopt;
        if (icon == u"go")
            return QByteArray("<svg broken");
        QFile file(FileIcon::resourcePath(icon));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    });
    EXPECT_TRUE(cache.image(QStringLiteral("a.py")));
    EXPECT_TRUE(cache.image(QStringLiteral("b.py")));
    // Two different names with the same icon: the failure is remembered for the icon, not for the
    // file name.
    EXPECT_FALSE(cache.image(QStringLiteral("a.swift")));
    EXPECT_FALSE(cache.image(QStringLiteral("b.swift")));
    EXPECT_FALSE(cache.image(QStringLiteral("main.go")));
    EXPECT_FALSE(cache.image(QStringLiteral("main.go")));
    // No icon belongs to this name, so the reader is not even asked.
    EXPECT_FALSE(cache.image(QStringLiteral("unknown.xyz")));
    // Seven calls come down to three reads, in the order of first use.
    EXPECT_EQ(reads, (QStringList{"python", "swift", "go"}));
}

// Counts the pixels within the tolerance of a colour; a tolerance of 0 counts exact matches only.
int countNear(const QImage& image, const QColor& colour, int tolerance)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += test::distance(test::pixel(image, x, y), colour) <= tolerance;
    return count;
}

TEST(FileIconView, FallbackSymbolInTheTintAndSetImagesInTheirOwnColours)
{
    const QColor background(Qt::white);
    const QColor tint(200, 30, 30);
    for (const auto& [name, tinted] : {std::pair{"Dockerfile.dev", true}, {"app.py", false}}) {
        SCOPED_TRACE(name);
        test::Host host(background, {40, 40});
        auto* view = new FileIconView(QString::fromUtf8(name), 32, &host);
        // Both views get the tint, so the second one shows that an icon from the set ignores it.
        view->setTint(ThemeColor::fixed(tint));
        view->move(4, 4);
        view->adjustSize();
        EXPECT_EQ(view->size(), QSize(32, 32));
        host.show();
        const QImage image = test::grabImage(&host);
        if (tinted) {
            EXPECT_GT(countNear(image, tint, 20), 10);
            // The symbol keeps to 78 % of the box.
            int left = 40, right = -1;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x)
                    if (image.pixel(x, y) != background.rgb())
                        left = std::min(left, x), right = std::max(right, x);
            EXPECT_LE(right - left + 1, 26);
        } else {
            EXPECT_EQ(countNear(image, tint, 20), 0);
            // Some of the window stays white, yet at least 51 of its 1600 pixels must have
            // changed.
            EXPECT_GT(countNear(image, background, 0), 0);
            EXPECT_LT(countNear(image, background, 0), 40 * 40 - 50);
        }
    }
}

} // namespace

} // namespace file_icon_tests
