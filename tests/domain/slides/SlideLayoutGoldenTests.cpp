// SPDX-License-Identifier: GPL-3.0-or-later
// Slide fragments laid out with exact text metrics and compared with stored dumps.
// WEXLY_UPDATE_GOLDENS=1 rewrites the dumps instead; review the changes by eye.
#include "SlideLayoutDump.h"

#include "content/TextMeasurer.h"
#include "slides/SlideLayout.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

using namespace wexly;

namespace {

QString fixtures() { return QStringLiteral(WEXLY_TEST_DATA "/fixtures/slides"); }

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

TEST(SlideLayoutGoldenTests, FixturesMatchTheirDumps)
{
    const ScopedTextMeasurer fixed(std::make_shared<FixedTextMeasurer>());
    const bool update = qEnvironmentVariableIntValue("WEXLY_UPDATE_GOLDENS") == 1;
    const QStringList names = QDir(fixtures()).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    ASSERT_GE(names.size(), 15);
    const struct {
        const char* suffix;
        double width, height;
    } sizes[] = {{"16x9", 960, 540}, {"4x3", 960, 720}};
    for (const QString& name : names) {
        const QString html = readText(fixtures() + u'/' + name);
        for (const auto& size : sizes) {
            const QString dumpPath = fixtures() + u'/' + QString(name).replace(QStringLiteral(".html"), QString()) +
                                     u'.' + QLatin1StringView(size.suffix) + QStringLiteral(".txt");
            const QString actual = test::dump(SlideLayout::layout(html, size.width, size.height));
            if (update) {
                QFile file(dumpPath);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << dumpPath.toStdString();
                file.write(actual.toUtf8());
                continue;
            }
            EXPECT_EQ(actual.toStdString(), readText(dumpPath).toStdString()) << dumpPath.toStdString();
        }
    }
}
