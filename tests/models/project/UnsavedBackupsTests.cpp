// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/UnsavedBackups.h"
#include "support/LinkSwap.h"

#include "services/project/ProjectLocalStore.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace unsaved_backups_tests {

using namespace wexly;

namespace {

// Lists the full paths of the files at any depth below the folder, or an empty list when there are
// none. Hidden and System let dotfiles and, on Unix, dangling links count too, so a stray write
// under an odd name still shows. Linked subfolders are not entered, because FollowSymlinks is not
// set.
QStringList filesBelow(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

// Gives a test three separate temporary folders: the store that backups go to, the project they
// belong to, and a place outside both. The tests judge the backups by what load() returns and by
// what filesBelow finds on disk.
class UnsavedBackupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here makes gtest skip the test body, so no test runs without its
        // folders.
        ASSERT_TRUE(storeRoot.isValid() && project.isValid() && outside.isValid());
        ProjectLocalStore::setRootOverride(storeRoot.path());
        // Canonical, because the temporary folder may itself be reached through a link, and the
        // same root must be spelled one way in later comparisons.
        root = QDir(project.path()).canonicalPath();
    }
    // The override is static state that outlives the fixture, so it is taken back before the next
    // test. The temporary folders delete themselves after this.
    void TearDown() override { ProjectLocalStore::setRootOverride(std::nullopt); }

    QTemporaryDir storeRoot;
    QTemporaryDir project;
    QTemporaryDir outside;
    QString root;
};

TEST_F(UnsavedBackupsTest, ABackupFolderThatIsALinkIsNeverWrittenThrough)
{
    const UnsavedBackups backups(root);
    // An ordinary write comes first, so that the backup folder is real and known to work before it
    // is swapped.
    backups.write({QStringLiteral("a.txt"), QStringLiteral("typed\n"), std::nullopt, Date{1}});
    ASSERT_EQ(backups.load().size(), 1);
    {
        // Swapped back and forth while backups are written.
        test::LinkSwap swap(backups.directory(), outside.path());
        ASSERT_TRUE(swap.ready());
        for (int i = 0; i < 1000; ++i)
            backups.write({QStringLiteral("a.txt"), QString::number(i), std::nullopt, Date{double(i)}});
        // Without a swap during the loop, the empty list below would prove nothing.
        EXPECT_GT(swap.swaps(), 0);
    }
    EXPECT_EQ(filesBelow(outside.path()), QStringList());
    // And a folder that stays a link.
    QDir(backups.directory()).removeRecursively();
    // QFile::link does not replace an existing entry, so the folder had to be removed first.
    ASSERT_TRUE(QFile::link(outside.path(), backups.directory()));
    backups.write({QStringLiteral("b.txt"), QStringLiteral("typed\n"), std::nullopt, Date{2}});
    EXPECT_EQ(filesBelow(outside.path()), QStringList());
    EXPECT_TRUE(backups.load().isEmpty());
    // Discarding everything removes the link, not what it names.
    QFile keep(outside.path() + QStringLiteral("/keep.txt"));
    // The outside folder needs a file of its own: a removal that followed the link would take it
    // along.
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    backups.removeAll();
    EXPECT_TRUE(QFileInfo::exists(outside.path() + QStringLiteral("/keep.txt")));
    EXPECT_FALSE(QFileInfo(backups.directory()).isSymLink());
}

TEST_F(UnsavedBackupsTest, OnlyPathsInsideTheProjectOrOpenedFromOutsideComeBack)
{
    const UnsavedBackups backups(root);
    const QString far = QDir(outside.path()).canonicalPath() + QStringLiteral("/o.txt");
    struct Case {
        QString path;
        bool restored;
    };
    // Refusal is judged on the whole path, not on a leading "..": "dir/../../x" starts inside the
    // project but resolves to "../x". The absolute path is accepted as it stands.
    const QList<Case> cases{
        {QStringLiteral("a.txt"), true},
        {QStringLiteral("dir/b.txt"), true},
        {far, true}, // a file the person opened from outside
        {QStringLiteral("../../etc/cron.d/x"), false},
        {QStringLiteral("dir/../../x"), false},
        {QStringLiteral("~/x"), false},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), false},
    };
    // The index serves as the date. load() lists by date, so the restored paths come back in the
    // order of the cases and can be compared as a list.
    for (qsizetype i = 0; i < cases.size(); ++i)
        backups.write({cases[i].path, QStringLiteral("typed\n"), std::nullopt, Date{double(i)}});
    QStringList loaded;
    for (const UnsavedBackups::Entry& entry : backups.load())
        loaded.append(entry.path);
    QStringList expected;
    for (const Case& c : cases) {
        if (c.restored)
            expected.append(c.path);
    }
    EXPECT_EQ(loaded, expected);
}

TEST_F(UnsavedBackupsTest, EachProjectHasItsFolderAndEachPathItsFileListedByDate)
{
    const QString other = QDir(outside.path()).canonicalPath();
    const UnsavedBackups backups(root);
    const UnsavedBackups elsewhere(other);
    EXPECT_NE(backups.directory(), elsewhere.directory());
    // The root as given is standardised first.
    for (const QString& given : {root + u'/', root + QStringLiteral("/sub/.."), root + QStringLiteral("/./")})
        EXPECT_EQ(UnsavedBackups(given).directory(), backups.directory()) << given.toStdString();

    // The dates 10, 5 and 7 are written out of order, so a list in writing order would fail:
    // load() must give b, c, a. The other project's "a.txt" must not replace this one's.
    backups.write({QStringLiteral("a.txt"), QStringLiteral("here\n"), std::nullopt, Date{10}});
    backups.write({QStringLiteral("b.txt"), QStringLiteral("b\n"), QStringLiteral("base\n"), Date{5}});
    backups.write({QStringLiteral("c.txt"), QStringLiteral("c\n"), std::nullopt, Date{7}});
    elsewhere.write({QStringLiteral("a.txt"), QStringLiteral("there\n"), std::nullopt, Date{1}});
    EXPECT_EQ(filesBelow(backups.directory()).size(), 3);
    // Only names ending exactly in ".json" are backups.
    for (const char* name : {"/X.JSON", "/y.json.bak", "/z.Json"}) {
        // The content has a path, a text and a date, so the name is what has to keep the file out.
        // Closing the file at the end of each round flushes it before load() runs.
        QFile stray(backups.directory() + QLatin1String(name));
        ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
        stray.write(R"({"path": "stray.txt", "text": "s", "date": 0})");
    }
    const QList<UnsavedBackups::Entry> loaded = backups.load();
    ASSERT_EQ(loaded.size(), 3);
    EXPECT_EQ(loaded[0], (UnsavedBackups::Entry{QStringLiteral("b.txt"), QStringLiteral("b\n"), QStringLiteral("base\n"), Date{5}}));
    EXPECT_EQ(loaded[1].path, QStringLiteral("c.txt"));
    EXPECT_EQ(loaded[2], (UnsavedBackups::Entry{QStringLiteral("a.txt"), QStringLiteral("here\n"), std::nullopt, Date{10}}));
    ASSERT_EQ(elsewhere.load().size(), 1);
    EXPECT_EQ(elsewhere.load()[0].text, QStringLiteral("there\n"));
}

TEST_F(UnsavedBackupsTest, AFreshStoreNeitherReadsNorChangesTheNormalOne)
{
    const UnsavedBackups normal(root);
    normal.write({QStringLiteral("a.txt"), QStringLiteral("typed\n"), std::nullopt, Date{1}});
    const std::optional<QString> fresh = ProjectLocalStore::useFreshRootOverride();
    ASSERT_TRUE(fresh);
    // Made after the override changed, so it works in the fresh store although the project root is
    // the same as for the first object.
    const UnsavedBackups started(root);
    EXPECT_FALSE(started.directory().startsWith(storeRoot.path()));
    EXPECT_TRUE(started.load().isEmpty());
    started.write({QStringLiteral("b.txt"), QStringLiteral("other\n"), std::nullopt, Date{2}});
    started.removeAll();
    // The normal store has to be in force again before it is read, to show that removeAll() on the
    // fresh one left it alone.
    ProjectLocalStore::setRootOverride(storeRoot.path());
    ASSERT_EQ(normal.load().size(), 1);
    EXPECT_EQ(normal.load()[0].path, QStringLiteral("a.txt"));
    // The fresh folder is not one of the fixture's temporary folders, so the test removes it
    // itself.
    QDir(*fresh).removeRecursively();
}

} // namespace

} // namespace unsaved_backups_tests
