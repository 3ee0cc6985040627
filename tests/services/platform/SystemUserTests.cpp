// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/SystemUser.h"
#include "services/platform/TestRun.h"

#include <gtest/gtest.h>

#include <QtCore/QProcess>

#include <unistd.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace system_user_tests {

using namespace wexly;

// Checks how a full name is cut out of a user entry and how a process is recognised as a test run.
// The table covers the text handling alone; the comparison after it needs the getent tool and an
// entry for the effective user.
TEST(SystemUserTest, FullNameIsTheNameFieldOfTheUserEntry)
{
    struct Case {
        QByteArray gecos;
        const char* expected;
    };
    const Case cases[] = {
        {"Ada Lovelace,Room 1,555-0100,,", "Ada Lovelace"},
        {"山田 花子", "山田 花子"},
        {",Room 1", ""},
        {"", ""},
        {"  Grace Hopper  ,", "Grace Hopper"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemUser::fullNameFromGecos(c.gecos), QString::fromUtf8(c.expected)) << c.gecos.constData();

    // The running account, as the user database tells it.
    QProcess getent;
    getent.start("getent", {"passwd", QString::number(::geteuid())});
    ASSERT_TRUE(getent.waitForFinished(10000));
    const QList<QByteArray> fields = getent.readAllStandardOutput().trimmed().split(':');
    // A passwd entry reads name:password:uid:gid:gecos:home:shell, so the field wanted is at index
    // 4 and at least five must be present.
    ASSERT_GE(fields.size(), 5);
    EXPECT_EQ(SystemUser::fullName(), SystemUser::fullNameFromGecos(fields[4]));
}

TEST(TestRunTest, TheTestMainMarksTheProcess)
{
    EXPECT_TRUE(TestRun::isRunning());
    const QByteArray saved = qgetenv("XCTestConfigurationFilePath");
    // With the variable gone the same process no longer counts as a test run; it is put back for
    // the tests that follow.
    qunsetenv("XCTestConfigurationFilePath");
    EXPECT_FALSE(TestRun::isRunning());
    qputenv("XCTestConfigurationFilePath", saved);
}

} // namespace system_user_tests
