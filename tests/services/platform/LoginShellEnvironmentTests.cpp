// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/LoginShellEnvironment.h"
#include "support/ShellScope.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace LoginShellEnvironmentTests {

namespace env = wexly::LoginShellEnvironment;

TEST(LoginShellEnvironment, SkipsWhatStartUpFilesPrintAndReadsNulSeparatedPairs)
{
    const QByteArray output = QByteArray("motd\n") + QByteArray("\0WEXLY-ENVIRONMENT\0", 19)
        + QByteArray("A=1\0B=x=y\nz\0noequals\0", 22);
    const std::optional<env::Environment> parsed = env::parse(output);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, (env::Environment{{"A", "1"}, {"B", "x=y\nz"}}));
    EXPECT_FALSE(env::parse("A=1\n"));
}

TEST(LoginShellEnvironment, AsksTheLoginShellAndFallsBackToTheOwnEnvironment)
{
    wexly::test::ShellScope scope("/bin/bash");
    QFile profile(qEnvironmentVariable("HOME") + QStringLiteral("/.bash_profile"));
    ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
    profile.write("echo hello from the profile\nexport FROM_LOGIN=yes\n");
    profile.close();
    const env::Environment found = env::ask(QStringLiteral("/bin/bash"), 5000);
    EXPECT_EQ(found.value(QStringLiteral("FROM_LOGIN")), QStringLiteral("yes"));

    // A shell that hangs gives the application's own environment within the limit.
    ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
    profile.write("sleep 30\n");
    profile.close();
    const env::Environment fallback = env::ask(QStringLiteral("/bin/bash"), 500);
    EXPECT_EQ(fallback, env::processEnvironment());
    EXPECT_EQ(env::ask(QStringLiteral("/nonexistent/shell"), 500), env::processEnvironment());

    env::Environment withSecrets{{"TSRY_BOARD_TOKEN", "t"}, {"PATH", "/bin"}};
    env::removeApplicationSecrets(withSecrets);
    EXPECT_EQ(withSecrets, (env::Environment{{"PATH", "/bin"}}));
}

} // namespace LoginShellEnvironmentTests
