// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SnippetsSettingsSection.h"

#include "services/completion/SnippetStore.h"
#include "services/platform/AppSupport.h"
#include "support/BuildPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace snippets_settings_section_tests {

using namespace wexly;

namespace {

// Clicks the section's open button, or calls its static folder action, against a temporary home
// and checks both the disk and the paths passed to the reveal hook. Each test first points
// AppSupport at its own QTemporaryDir, then creates a Revealed, which records paths instead of
// opening anything. The override and the hook are static state shared by the tests, so both are
// put back once a test has run through.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Revealed {
    QStringList paths;
    Revealed()
    {
        // The hook comes back by reference, so assigning to it redirects every later reveal. The
        // lambda holds this, which is why the destructor empties the hook before the list goes
        // away.
        SnippetsSettingsSection::reveal() = [this](const QString& path) { paths.append(path); };
    }
    ~Revealed() { SnippetsSettingsSection::reveal() = {}; }
};

TEST(SnippetsSettingsSection, firstClickMakesTheFolderWithTheExampleAndLaterClicksOnlyReveal)
{
    QTemporaryDir home;
    AppSupport::setOverride(home.path());
    Revealed revealed;
    SnippetsSettingsSection section;
    section.openButton()->click();
    const QString folder = home.path() + QStringLiteral("/Snippets");
    const QByteArray example = contents(folder + QStringLiteral("/example.code-snippets"));
    EXPECT_EQ(example.size(), 278);
    EXPECT_FALSE(example.endsWith('\n'));
    EXPECT_EQ(example, contents(build::testData("/fixtures/snippets/example.code-snippets")));
    EXPECT_EQ(revealed.paths, QStringList{folder});
    // The example is a working snippet file for Markdown.
    const QList<UserSnippet> parsed = SnippetFile::parse(example, std::nullopt, QStringLiteral("me"));
    ASSERT_EQ(parsed.size(), 1);
    EXPECT_EQ(parsed[0].body, u"- [ ] $1\n$0");
    EXPECT_EQ(parsed[0].languages, QSet<QString>{QStringLiteral("markdown")});

    // With the example gone but its folder still there, a second click that wrote the file again
    // would be noticed.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/example.code-snippets")));
    section.openButton()->click();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/example.code-snippets")));
    EXPECT_EQ(revealed.paths.size(), 2);
    AppSupport::setOverride(std::nullopt);
}

TEST(SnippetsSettingsSection, aFileNamedSnippetsIsRevealedAndNothingMade)
{
    QTemporaryDir home;
    AppSupport::setOverride(home.path());
    Revealed revealed;
    const QString path = home.path() + QStringLiteral("/Snippets");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    SnippetsSettingsSection::revealUserFolder();
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(revealed.paths, QStringList{path});
    AppSupport::setOverride(std::nullopt);
}

} // namespace

} // namespace snippets_settings_section_tests
