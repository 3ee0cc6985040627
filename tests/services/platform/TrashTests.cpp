// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/Trash.h"

#include "domain/core/NativePath.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace wexly::trash_tests {

// The desktop's trash of a home of the test's own.
class SystemTrashTest : public ::testing::Test {
protected:
    QTemporaryDir home;
    // Both values are read while the fixture is constructed, before SetUp changes them. GoogleTest
    // builds a new fixture for each test.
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
        // An unset variable reads as empty, so it is unset again and not left behind as an empty
        // string.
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
    // Stops here if the data folder is not the test's own, before anything is read from another
    // trash.
    ASSERT_TRUE(trash.startsWith(home.path())) << trash.toStdString();
    QFile back(trash + "/files/notes.md");
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), "kept");
    // The trash keeps a second file for each item, named after it with ".trashinfo" added, which
    // records where the item came from.
    QFile info(trash + "/info/notes.md.trashinfo");
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    EXPECT_TRUE(info.readAll().contains("Path=" + QFile::encodeName(file)));

    // A path with nothing at it fails with a message for the caller, not silently.
    const auto missing = Trash::standard().moveToTrash(home.path() + "/project/none.md");
    ASSERT_FALSE(missing);
    EXPECT_FALSE(missing.error().isEmpty());
}

TEST_F(SystemTrashTest, ANameThatIsNoUTF8GoesInByItsBytesAndTwiceUnderFreeNames)
{
    QDir().mkpath(home.path() + "/project");
    // The byte 0xff never occurs in valid UTF-8, so the name survives only if decode and encode
    // give back the same bytes.
    const QByteArray raw = NativePath::encode(home.path()) + "/project/bad\xff.md";
    const QString path = NativePath::decode(raw);
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
    const QByteArray files = NativePath::encode(trash) + "/files/";
    // Both rounds trash the same path, and the leaf is the name expected in the trash: the second
    // finds the first one taken and gets ".1" after the extension. The leaf is also the content,
    // which shows which round a kept file came from.
    for (const char* leaf : {"bad\xff.md", "bad\xff.md.1"}) {
        // Plain POSIX calls take the name byte for byte. O_EXCL makes the second round fail if the
        // first left the file in place.
        const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, leaf, std::strlen(leaf)), qsizetype(std::strlen(leaf)));
        ::close(fd);
        ASSERT_TRUE(Trash::standard().moveToTrash(path));
        EXPECT_NE(::access(raw.constData(), F_OK), 0);
        const QByteArray landed = files + leaf;
        const int back = ::open(landed.constData(), O_RDONLY);
        ASSERT_GE(back, 0) << leaf;
        QFile kept;
        // AutoCloseHandle hands the descriptor to the QFile, which closes it.
        ASSERT_TRUE(kept.open(back, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
        EXPECT_EQ(kept.readAll(), QByteArray(leaf));
        const QByteArray infoPath = NativePath::encode(trash) + "/info/" + leaf + ".trashinfo";
        QFile info;
        ASSERT_TRUE(info.open(::open(infoPath.constData(), O_RDONLY), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            << leaf;
        // The recorded path is percent-encoded from the raw bytes with slashes left alone, so the
        // name appears as "/project/bad%FF.md".
        EXPECT_TRUE(info.readAll().contains("Path=" + raw.toPercentEncoding("/") + "\n"));
    }
    EXPECT_FALSE(Trash::standard().moveToTrash(path)) << "nothing left there";
}

TEST(FakeTrash, KeepsWhatItTookAndFailsWhenToldTo)
{
    QTemporaryDir place;
    FakeTrash bin(place.path() + "/bin");
    QFile out(place.path() + "/a.txt");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.close();
    // While this text is not empty, a move is refused with it as the error and the file stays put;
    // clearing it lets moves through again.
    bin.failWith = "no trash on this volume";
    const auto refused = bin.moveToTrash(out.fileName());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "no trash on this volume");
    EXPECT_TRUE(QFileInfo::exists(out.fileName()));
    bin.failWith.clear();
    ASSERT_TRUE(bin.moveToTrash(out.fileName()));
    // The refused attempt leaves no trace in the list, so the accepted file is at index 0, the
    // index placeOf takes below.
    EXPECT_EQ(bin.trashed(), QStringList{out.fileName()});
    EXPECT_TRUE(QFileInfo::exists(bin.placeOf(0)));
}

} // namespace wexly::trash_tests
