// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/Trash.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace wexly::trash_tests {

// The desktop's trash of a home of the test's own.
class SystemTrashTest : public ::testing::Test {
protected:
    QTemporaryDir home;
    QByteArray savedData = qgetenv("XDG_DATA_HOME");
    QByteArray savedHome = qgetenv("HOME");
    // The home on the project's volume, so the home trash is the one used.
    void SetUp() override
    {
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data"));
    }
    void TearDown() override
    {
        qputenv("HOME", savedHome);
        if (savedData.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", savedData);
    }
};

TEST_F(SystemTrashTest, ItemsGoToTheHomeTrashWithTheirOriginalPlace)
{
    const QString file = home.path() + "/project/notes.md";
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("kept");
    out.close();
    ASSERT_TRUE(Trash::standard().moveToTrash(file));
    EXPECT_FALSE(QFileInfo::exists(file));
    // The home trash of the data folder (the test home's, as the tests run Qt in test mode).
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
    ASSERT_TRUE(trash.startsWith(home.path())) << trash.toStdString();
    QFile back(trash + "/files/notes.md");
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), "kept");
    QFile info(trash + "/info/notes.md.trashinfo");
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    EXPECT_TRUE(info.readAll().contains("Path=" + QFile::encodeName(file)));

    const auto missing = Trash::standard().moveToTrash(home.path() + "/project/none.md");
    ASSERT_FALSE(missing);
    EXPECT_FALSE(missing.error().isEmpty());
}

TEST(FakeTrash, KeepsWhatItTookAndFailsWhenToldTo)
{
    QTemporaryDir place;
    FakeTrash bin(place.path() + "/bin");
    QFile out(place.path() + "/a.txt");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.close();
    bin.failWith = "no trash on this volume";
    const auto refused = bin.moveToTrash(out.fileName());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "no trash on this volume");
    EXPECT_TRUE(QFileInfo::exists(out.fileName()));
    bin.failWith.clear();
    ASSERT_TRUE(bin.moveToTrash(out.fileName()));
    EXPECT_EQ(bin.trashed(), QStringList{out.fileName()});
    EXPECT_TRUE(QFileInfo::exists(bin.placeOf(0)));
}

} // namespace wexly::trash_tests
