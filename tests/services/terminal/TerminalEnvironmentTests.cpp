// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/terminal/TerminalEnvironment.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace terminal_environment_tests {

using namespace wexly;
using Map = QMap<QString, QString>;

// Checks how the environment of a terminal is put together from the application's own variables,
// the project path, the board's entries, an optional token and two further maps. The first test
// compares a whole list, including its order, and the second looks at the choice of locale and at
// a missing token. Both work on maps passed in, so the variables of the test process play no part.
TEST(TerminalEnvironment, TheListInItsOrderWithTheLaterValueOfARepeatedName)
{
    // SECRET is here to be left out: application variables are picked by name, not copied
    // wholesale.
    const Map app{{QStringLiteral("LANG"), QStringLiteral("ja_JP.UTF-8")},
                  {QStringLiteral("HOME"), QStringLiteral("/home/a")},
                  {QStringLiteral("USER"), QStringLiteral("a")},
                  {QStringLiteral("LC_CTYPE"), QStringLiteral("ja_JP.UTF-8")},
                  {QStringLiteral("PATH"), QStringLiteral("/usr/bin")},
                  {QStringLiteral("SECRET"), QStringLiteral("x")},
                  {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/run/b")}};
    const QStringList list = TerminalEnvironment::list(
        app, QStringLiteral("/p/q r"), {{QStringLiteral("TSRY_BOARD_URL"), QStringLiteral("http://127.0.0.1:1/mcp")}},
        QStringLiteral("tok"), {{QStringLiteral("TSRY_CONNECT_CLI"), QStringLiteral("1")}},
        {{QStringLiteral("TSRY_BOARD_URL"), QStringLiteral("http://127.0.0.1:2/mcp")},
         {QStringLiteral("A=B"), QStringLiteral("bad")}});
    // TSRY_BOARD_URL is given twice and keeps its first position with the later value, port 2. The
    // name A=B is dropped, since "A=B=bad" would read as A with the value "B=bad".
    EXPECT_EQ(list, (QStringList{
                        QStringLiteral("TERM=xterm-256color"),
                        QStringLiteral("COLORTERM=truecolor"),
                        QStringLiteral("LANG=ja_JP.UTF-8"),
                        QStringLiteral("USER=a"),
                        QStringLiteral("LC_CTYPE=ja_JP.UTF-8"),
                        QStringLiteral("HOME=/home/a"),
                        QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=/run/b"),
                        QStringLiteral("TSRY_PROJECT=/p/q r"),
                        QStringLiteral("TSRY_BOARD_URL=http://127.0.0.1:2/mcp"),
                        QStringLiteral("TSRY_BOARD_TOKEN=tok"),
                        QStringLiteral("TSRY_CONNECT_CLI=1"),
                    }));
}

TEST(TerminalEnvironment, TheLocaleIsTheAppsWhenItIsUTF8)
{
    struct Case {
        std::optional<QString> lang;
        QString shown;
    } cases[] = {
        {QStringLiteral("en_GB.utf8"), QStringLiteral("en_GB.utf8")},
        {QStringLiteral("ja_JP.eucJP"), QStringLiteral("C.UTF-8")},
        {QStringLiteral("C"), QStringLiteral("C.UTF-8")},
        {std::nullopt, QStringLiteral("C.UTF-8")},
    };
    for (const Case& c : cases) {
        Map app;
        // Without a value the name stays absent from the map, which isn't the same as an empty
        // LANG.
        if (c.lang)
            app.insert(QStringLiteral("LANG"), *c.lang);
        const auto entries = TerminalEnvironment::defaults(app);
        // Stops before entries[2] is read if the list is shorter; TERM and COLORTERM come before
        // LANG.
        ASSERT_EQ(entries.size(), 3);
        EXPECT_EQ(entries[2], (QPair<QString, QString>{QStringLiteral("LANG"), c.shown}));
    }
    // Without a token there is no token entry.
    const QStringList list = TerminalEnvironment::list({}, QStringLiteral("/p"), {}, std::nullopt, {}, {});
    // Joining the entries lets one search cover the whole list, names and values alike.
    EXPECT_FALSE(list.join(QLatin1Char('\n')).contains(QLatin1String("TSRY_BOARD_TOKEN")));
}

} // namespace terminal_environment_tests
