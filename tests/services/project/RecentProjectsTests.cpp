// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectTestSupport.h"

#include "services/platform/Preferences.h"
#include "services/project/FileTree.h"
#include "services/project/RecentProjects.h"

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace recent_projects_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// Keeps the order of the loaded list, so the order checks below compare paths by position.
QStringList pathsOf(const QList<RecentProject>& list)
{
    QStringList paths;
    for (const RecentProject& entry : list)
        paths.append(entry.path);
    return paths;
}

TEST(RecentProjects, newestFirstExistingBeforeVanishedAndBounded)
{
    TempTree tree;
    MemoryPreferences preferences;
    EXPECT_TRUE(RecentProjects::load(preferences).isEmpty());

    QStringList existing;
    // Thirteen folders are made but the loop below records only twelve; the last, p12, is held
    // back to push the list over its bound.
    for (int i = 0; i < 13; ++i) {
        existing.append(tree.path(QStringLiteral("p%1").arg(i)));
        tree.mkdir(QStringLiteral("p%1").arg(i));
    }
    // Four vanished folders first (oldest), then twelve existing ones.
    for (int i = 0; i < 4; ++i)
        RecentProjects::record(preferences, Project{tree.path(QStringLiteral("gone%1").arg(i))}, std::nullopt, Date{double(i)});
    // Dates run from 10 to 21, so each existing folder is newer than the vanished ones, dated 0 to
    // 3.
    for (int i = 0; i < 12; ++i)
        RecentProjects::record(preferences, Project{existing[i]}, QStringLiteral("b"), Date{10.0 + i});
    EXPECT_EQ(RecentProjects::load(preferences).size(), 16);
    // A seventeenth entry: twelve existing and four vanished already fill the list.
    RecentProjects::record(preferences, Project{existing[12]}, std::nullopt, Date{50});
    const QStringList paths = pathsOf(RecentProjects::load(preferences));
    // An assertion, so that a short list ends the test before first() and the later positions are
    // read.
    ASSERT_EQ(paths.size(), 16);
    EXPECT_EQ(paths.first(), existing[12]);
    // p0 is dated 10 and gone0 is dated 0, yet p0 is dropped: a new existing folder displaces the
    // oldest existing one, not an older vanished one.
    EXPECT_FALSE(paths.contains(existing[0])) << "the oldest existing entry went";
    // Positions 0 to 11 hold p12 and then p11 down to p1, so the vanished block starts at 12,
    // newest first within itself.
    EXPECT_EQ(paths.mid(12), (QStringList{tree.path(QStringLiteral("gone3")), tree.path(QStringLiteral("gone2")),
                                          tree.path(QStringLiteral("gone1")), tree.path(QStringLiteral("gone0"))}));

    // A vanished project's own touch puts it among the vanished entries; no name, no key.
    RecentProjects::record(preferences, Project{tree.path(QStringLiteral("gone9"))}, std::nullopt, Date{60});
    // Date 60 is the newest of all, but existence sorts before date, so gone9 comes after the
    // twelve existing folders and leads only the vanished ones.
    EXPECT_EQ(pathsOf(RecentProjects::load(preferences)).at(12), tree.path(QStringLiteral("gone9")));
    EXPECT_FALSE(preferences.object(QStringLiteral("recentProjects"))->string().contains(QStringLiteral("gone9\",\"lastBoardName")));
}

TEST(RecentProjects, samefolderThroughALinkIsOneEntryAndRemovable)
{
    TempTree tree;
    tree.mkdir(QStringLiteral("real"));
    tree.link(QStringLiteral("alias"), QStringLiteral("real"));
    MemoryPreferences preferences;
    // Both paths lead to one folder, and the alias has the later date, 5 against 4.
    const QString stored = QStringLiteral(R"([{"path":"%1","lastOpened":5},{"path":"%2","lastOpened":4,"lastBoardName":"b"}])")
                               .arg(tree.path(QStringLiteral("alias")), tree.path(QStringLiteral("real")));
    preferences.setObject(QStringLiteral("recentProjects"), JSONValue(stored));
    const QList<RecentProject> loaded = RecentProjects::load(preferences);
    ASSERT_EQ(loaded.size(), 1);
    // Loading keeps the newer entry with its path as stored; the link is not resolved here.
    EXPECT_EQ(loaded.first().path, tree.path(QStringLiteral("alias")));

    RecentProjects::record(preferences, Project{tree.path(QStringLiteral("alias"))}, QStringLiteral("最後"), Date{9});
    ASSERT_EQ(RecentProjects::load(preferences).size(), 1);
    // Recording, unlike loading, stores the resolved path even when the project was given through
    // the link.
    EXPECT_EQ(RecentProjects::load(preferences).first().path, FileTree::canonicalPath(tree.path(QStringLiteral("real"))));
    EXPECT_EQ(RecentProjects::load(preferences).first().lastBoardName, QStringLiteral("最後"));
    // The entry is now stored under the real path, so removal by the alias has to match the folder
    // rather than the spelling.
    RecentProjects::remove(preferences, tree.path(QStringLiteral("alias")));
    EXPECT_TRUE(RecentProjects::load(preferences).isEmpty());

    // Valid JSON whose path is a number: the entry is skipped and loading yields an empty list.
    preferences.setObject(QStringLiteral("recentProjects"), JSONValue(QStringLiteral("[{\"path\":1}]")));
    EXPECT_TRUE(RecentProjects::load(preferences).isEmpty());
}

TEST(RecentProjects, theTestRunnerRecordsNothingButRemovesStillRewrite)
{
    MemoryPreferences preferences;
    EXPECT_FALSE(RecentProjects::isRecording());
    // Unlike record(), which the tests above use to store entries with explicit dates, touch()
    // obeys isRecording().
    RecentProjects::touch(preferences, Project{QStringLiteral("/tmp")}, std::nullopt);
    EXPECT_FALSE(preferences.object(QStringLiteral("recentProjects")).has_value());
    RecentProjects::remove(preferences, QStringLiteral("/tmp"));
    // Removal writes the list back even when nothing was stored before, so the key now exists and
    // holds an empty array.
    EXPECT_EQ(preferences.object(QStringLiteral("recentProjects")), JSONValue(QStringLiteral("[]")));
}

} // namespace

} // namespace recent_projects_tests
