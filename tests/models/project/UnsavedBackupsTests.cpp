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

QStringList filesBelow(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

class UnsavedBackupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(storeRoot.isValid() && project.isValid() && outside.isValid());
        ProjectLocalStore::setRootOverride(storeRoot.path());
        root = QDir(project.path()).canonicalPath();
    }
    void TearDown() override { ProjectLocalStore::setRootOverride(std::nullopt); }

    QTemporaryDir storeRoot;
    QTemporaryDir project;
    QTemporaryDir outside;
    QString root;
};

TEST_F(UnsavedBackupsTest, ABackupFolderThatIsALinkIsNeverWrittenThrough)
{
    const UnsavedBackups backups(root);
    backups.write({QStringLiteral("a.txt"), QStringLiteral("typed\n"), std::nullopt, Date{1}});
    ASSERT_EQ(backups.load().size(), 1);
    {
        // Swapped back and forth while backups are written.
        test::LinkSwap swap(backups.directory(), outside.path());
        ASSERT_TRUE(swap.ready());
        for (int i = 0; i < 1000; ++i)
            backups.write({QStringLiteral("a.txt"), QString::number(i), std::nullopt, Date{double(i)}});
        EXPECT_GT(swap.swaps(), 0);
    }
    EXPECT_EQ(filesBelow(outside.path()), QStringList());
    // And a folder that stays a link.
    QDir(backups.directory()).removeRecursively();
    ASSERT_TRUE(QFile::link(outside.path(), backups.directory()));
    backups.write({QStringLiteral("b.txt"), QStringLiteral("typed\n"), std::nullopt, Date{2}});
    EXPECT_EQ(filesBelow(outside.path()), QStringList());
    EXPECT_TRUE(backups.load().isEmpty());
    // Discarding everything removes the link, not what it names.
    QFile keep(outside.path() + QStringLiteral("/keep.txt"));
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
    const QList<Case> cases{
        {QStringLiteral("a.txt"), true},
        {QStringLiteral("dir/b.txt"), true},
        {far, true}, // a file the person opened from outside
        {QStringLiteral("../../etc/cron.d/x"), false},
        {QStringLiteral("dir/../../x"), false},
        {QStringLiteral("~/x"), false},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), false},
    };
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

} // namespace

} // namespace unsaved_backups_tests
