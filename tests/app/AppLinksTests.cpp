// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppLinks.h"
#include "services/localization/UIText.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace app_links_tests {

using namespace wexly;

TEST(AppLinks, PagesInTheInterfaceLanguageAndNothingElseOpens)
{
    // The installed language outlives the call and decides the path: "ja" gives /docs/ with no
    // prefix, "en" gives /en/docs/.
    UIText::install(QStringLiteral("ja"));
    EXPECT_EQ(AppLinks::docs(), QUrl(AppLinks::origin() + "/docs/"));
    EXPECT_EQ(AppLinks::changelog(), QUrl(AppLinks::origin() + "/docs/changelog/"));
    EXPECT_EQ(AppLinks::releaseNotes(), QUrl(AppLinks::origin() + "/release-notes/"));
    EXPECT_EQ(AppLinks::download(), QUrl(AppLinks::origin() + "/download/"));
    // Both sides of the comparisons above are built from origin(), so they would hold for http
    // too; this check alone pins the scheme.
    EXPECT_EQ(AppLinks::docs().scheme(), QStringLiteral("https"));
    UIText::install(QStringLiteral("en"));
    EXPECT_EQ(AppLinks::docs(), QUrl(AppLinks::origin() + "/en/docs/"));
    EXPECT_EQ(AppLinks::releaseNotes(), QUrl(AppLinks::origin() + "/en/release-notes/"));
    EXPECT_EQ(AppLinks::download(), QUrl(AppLinks::origin() + "/en/download/"));
    // Puts "ja" back, as the language would otherwise stay "en" for the checks below and later
    // tests in this process.
    UIText::install(QStringLiteral("ja"));

    // Near misses matter most here: the right path on another host, http in place of https, and a
    // path that starts with /docs/ but resolves to /x.
    for (const char* url : {"file:///etc/passwd", "https://example.com/docs/", "http://wexly.io/docs/",
                            "wexly://auth", "https://wexly.io/docs/../../x", "mailto:a@b"})
        EXPECT_FALSE(AppLinks::open(QUrl(QString::fromUtf8(url)))) << url;
}

} // namespace app_links_tests
