// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/harness/DebugSnapshot.h"
#include "ui/project/ProjectWindow.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace debug_snapshot_tests {

using namespace wexly;

// The value is whatever follows the first exact, case-sensitive match, even if it looks like
// another option: "--project --snapshot" yields "--snapshot". The list's first entry is searched
// too, and a match with nothing after it yields nullopt.
TEST(DebugSnapshot, ArgumentTakesTheFirstOccurrence)
{
    struct Case {
        QStringList arguments;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {{"wexly", "--project", "/a", "--project", "/b"}, "/a"},
        {{"wexly", "--project", "--snapshot"}, "--snapshot"},
        {{"wexly", "--project"}, std::nullopt},
        {{"wexly", "--Project", "/a"}, std::nullopt},
        {{"wexly"}, std::nullopt},
        {{"--project", "/first"}, "/first"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DebugSnapshot::argument("--project", c.arguments), c.expected) << c.arguments.join(' ').toStdString();
}

TEST(DebugSnapshot, SnapshotDelay)
{
    struct Case {
        QStringList arguments;
        double expected;
    };
    const Case cases[] = {
        {{"wexly"}, 2.5},
        {{"wexly", "--snapshot-delay", "0.5"}, 0.5},
        {{"wexly", "--snapshot-delay", "soon"}, 2.5},
        {{"wexly", "--snapshot-delay"}, 2.5},
        {{"wexly", "--snapshot-delay", "inf"}, 2.5},
        {{"wexly", "--snapshot-delay", "nan"}, 2.5},
        {{"wexly", "--snapshot-delay", "-3"}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DebugSnapshot::snapshotDelay(2.5, c.arguments), c.expected) << c.arguments.join(' ').toStdString();
}

TEST(ProjectWindow, TitleIsTheFolderName)
{
    EXPECT_EQ(ProjectWindow::projectName("/tmp/demo/"), QStringLiteral("demo"));
    EXPECT_EQ(ProjectWindow::projectName("/tmp/demo"), QStringLiteral("demo"));
    // This folder does not exist, so the name has to come from the path's text and not from the
    // disk.
    EXPECT_EQ(ProjectWindow::projectName("/no/such/folder/デモ/"), QStringLiteral("デモ"));
}

TEST(DebugSnapshot, CaptureDrawsTheWidestWindowWithTheTitle)
{
    QTemporaryDir dir;
    QWidget narrow, wide, other;
    narrow.setWindowTitle("demo");
    narrow.resize(300, 200);
    wide.setWindowTitle("demo");
    // Width decides, not area: 500 x 100 is smaller than narrow's 300 x 200, yet this window must
    // win. The 900 wide one loses because its title differs.
    wide.resize(500, 100);
    other.setWindowTitle("other");
    other.resize(900, 100);
    // capture gets just a path and a title, so it must find these windows itself.
    for (QWidget* w : {&narrow, &wide, &other})
        w->show();

    // Without a suffix the name gives no image format, so the picture is read back explicitly as
    // PNG.
    const QString path = dir.filePath("shot");
    DebugSnapshot::capture(path, QStringLiteral("demo"));
    const QImage image(path, "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width() / image.devicePixelRatio(), 500);

    // An existing file is replaced; a missing folder gives no file and no failure.
    DebugSnapshot::capture(path, QStringLiteral("other"));
    EXPECT_EQ(QImage(path, "PNG").width() / QImage(path, "PNG").devicePixelRatio(), 900);
    DebugSnapshot::capture(dir.filePath("missing/shot.png"), QStringLiteral("demo"));
    EXPECT_FALSE(QFile::exists(dir.filePath("missing/shot.png")));
    // A title that matches no window leaves no file behind.
    DebugSnapshot::capture(dir.filePath("none.png"), QStringLiteral("nobody"));
    EXPECT_FALSE(QFile::exists(dir.filePath("none.png")));
}

// The text is cut at each "-", parts that are not numbers are dropped, and exactly two numbers
// must remain. So "3-x-7" gives 3 and 7, while "x-7" leaves one number and "3-7-1" three, and both
// give nullopt. A missing argument gives the default 6, 16 instead.
TEST(DebugSnapshot, HoverAtReadsExactlyTwoNumbers)
{
    const std::vector<std::pair<std::optional<QString>, std::optional<std::pair<int, int>>>> cases = {
        {std::nullopt, std::pair{6, 16}},
        {QStringLiteral("3-7"), std::pair{3, 7}},
        {QStringLiteral("3--7-"), std::pair{3, 7}},
        {QStringLiteral("3-7-1"), std::nullopt},
        {QStringLiteral("x-7"), std::nullopt},
        {QStringLiteral("3-x-7"), std::pair{3, 7}},
    };
    for (const auto& [argument, position] : cases)
        EXPECT_EQ(DebugSnapshot::hoverPosition(argument), position) << argument.value_or("none").toStdString();
}

} // namespace debug_snapshot_tests
