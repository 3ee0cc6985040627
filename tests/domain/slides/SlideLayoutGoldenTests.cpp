// SPDX-License-Identifier: GPL-3.0-or-later
// Slide fragments laid out with exact text metrics and compared with stored dumps.
// WEXLY_UPDATE_GOLDENS=1 rewrites the dumps instead (never under CI); review the changes by eye.
#include "SlideLayoutDump.h"

#include "domain/content/TextMeasurer.h"
#include "domain/slides/SlideLayout.h"
#include "support/BuildPaths.h"
#include "support/Goldens.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <optional>
#include <string>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace slide_layout_golden_tests {

using namespace wexly;

namespace {

QString fixtures() { return wexly::build::testData("/fixtures/slides"); }

// A file that cannot be opened reads as an empty string. A missing dump therefore shows up below
// as a mismatch with the layout's text, and the remaining fixtures are still compared.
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
    // Has to stay in scope for the whole loop: the dumps hold positions computed from these fixed
    // metrics, and a platform font would give other numbers.
    const ScopedTextMeasurer fixed(std::make_shared<FixedTextMeasurer>());
    const bool update = test::updatingGoldens();
    const QStringList names = QDir(fixtures()).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    // Without a lower bound, a wrong or empty directory would give no names, and the test would
    // pass having compared nothing.
    ASSERT_GE(names.size(), 15);
    // Both sizes share the width, so the two dumps of a fixture differ only through the height. A
    // fixture "a.html" is checked against "a.16x9.txt" and "a.4x3.txt".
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
                // A failed write ends the test at once, while the comparison below only records a
                // failure, so one run lists every dump that differs.
                ASSERT_TRUE(test::writeGolden(dumpPath, actual.toUtf8())) << dumpPath.toStdString();
                continue;
            }
            EXPECT_EQ(actual.toStdString(), readText(dumpPath).toStdString()) << dumpPath.toStdString();
        }
    }
}

// The rule every golden test follows: rewrite only when asked with 1, and never under CI.
TEST(GoldenFiles, AreRewrittenOnlyWhenAskedAndNeverUnderCI)
{
    // Only the exact text "1" turns rewriting on; "0" and "yes" do not. CI blocks it merely by
    // being set, even to an empty value.
    const struct {
        const char* update; // null: not set
        const char* ci;
        bool rewrites;
    } cases[] = {
        {nullptr, nullptr, false}, {"1", nullptr, true}, {"0", nullptr, false}, {"yes", nullptr, false},
        {"1", "true", false},      {"1", "", false},     {nullptr, "1", false},
    };
    const auto set = [](const char* name, const char* value) {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    };
    // Both variables belong to the whole process, and the fixture test reads them too, so their
    // values are saved here and put back after the loop. The optional keeps "not set" apart from
    // "set but empty".
    const std::optional<QByteArray> update = qEnvironmentVariableIsSet("WEXLY_UPDATE_GOLDENS")
                                                 ? std::optional(qgetenv("WEXLY_UPDATE_GOLDENS"))
                                                 : std::nullopt;
    const std::optional<QByteArray> ci =
        qEnvironmentVariableIsSet("CI") ? std::optional(qgetenv("CI")) : std::nullopt;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.update ? c.update : "unset") + " / " + (c.ci ? c.ci : "unset"));
        set("WEXLY_UPDATE_GOLDENS", c.update);
        set("CI", c.ci);
        // An EXPECT, since an ASSERT would leave the function before the variables are restored.
        EXPECT_EQ(test::updatingGoldens(), c.rewrites);
    }
    set("WEXLY_UPDATE_GOLDENS", update ? update->constData() : nullptr);
    set("CI", ci ? ci->constData() : nullptr);
}

} // namespace slide_layout_golden_tests
