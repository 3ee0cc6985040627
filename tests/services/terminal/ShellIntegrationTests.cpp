// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/AppSupport.h"
#include "services/terminal/ShellIntegration.h"
#include "support/BuildPaths.h"
#include "support/Goldens.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>

#include <sys/stat.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace shell_integration_tests {

using namespace wexly;

namespace {

// Checks the private start-up files that ShellIntegration writes and the arguments and environment
// it gives for starting a shell. A Fixture points AppSupport at a temporary folder, so install()
// and launch() write there and the helpers read bytes, modes and inodes back. The tests go from
// the written files to repeated installs, then to a table of shells and to folders with planted
// links or loose modes. The last test passes what launch() returns to runShell() and compares the
// output of real bash and zsh processes. This list names the files that the loops visit, relative
// to the shell folder.
const QStringList fileNames{QStringLiteral("zsh/.zshenv"), QStringLiteral("zsh/.zprofile"), QStringLiteral("zsh/.zshrc"),
                            QStringLiteral("bashrc")};

// A file that can't be opened gives an empty array, just as an empty file does, so equality alone
// doesn't prove that a file exists. The first test also asks for a final line feed, which an empty
// result fails.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncates an existing file in place, so its inode and mode stay unless permissions are given.
// The default, empty permissions, means the mode is left alone; it can't be used to ask for mode
// 0.
bool writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return permissions == QFile::Permissions{} || file.setPermissions(permissions);
}

// Uses lstat, so a link reports on itself and not on its target. The mask drops the file type and
// keeps the permission bits: 0100600 becomes 0600. A failed call gives -1, which no real mode
// equals.
int modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// The application's folder in a temporary place for one test.
struct Fixture {
    // Must stay declared before base, whose initialiser reads dir.path(). On destruction the
    // override is cleared first, in the destructor body, and the folder is removed after that.
    QTemporaryDir dir;
    // Only a path is built here. Neither data nor the folder inside it exists until the tested
    // code creates them.
    QString base = dir.path() + QStringLiteral("/data/Tessary");
    // The override is held by AppSupport and not by this object, so two fixtures must not be alive
    // at once: the first one destroyed would clear the override for the other. Loops that need a
    // fresh folder build the fixture inside the loop body.
    Fixture() { AppSupport::setOverride(base); }
    ~Fixture() { AppSupport::setOverride(std::nullopt); }
    QString shellDir() const { return base + QStringLiteral("/shell"); }
    QString file(const QString& name) const { return shellDir() + QLatin1Char('/') + name; }
};

// Runs a shell as a tab would, without a terminal, in a home of its own.
QString runShell(const QString& program, const QStringList& args, const QMap<QString, QString>& extra,
                 const QString& home)
{
    QProcess process;
    // Starts empty and not as a copy of the test's own environment, so variables of whoever runs
    // the tests, such as a ZDOTDIR, can't change the result.
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    // Inserted last, so an entry in extra replaces the HOME or PATH set above.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    // Reading gives end of file at once, so a shell or tool that asks for input can't wait for it.
    process.setStandardInputFile(QProcess::nullDevice());
    // Keeps standard error out of the compared text; an interactive shell without a terminal may
    // complain there about job control.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setWorkingDirectory(home);
    process.start(program, args);
    // Also false when the program can't be started, so a missing shell shows up as this same
    // marker.
    if (!process.waitForFinished(30'000))
        return QStringLiteral("<timed out>");
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

TEST(ShellIntegration, FirstStartWritesTheFilesByteForByteWithPrivateModes)
{
    Fixture f;
    // No install() comes before this call: launch() has to write the files by itself. HOME is
    // taken from the map passed in, which is why /home/p needn't exist.
    const auto launch = ShellIntegration::launch(QStringLiteral("/usr/bin/zsh"), std::nullopt, true,
                                                 {{QStringLiteral("HOME"), QStringLiteral("/home/p")}});
    EXPECT_EQ(launch.args, (QStringList{QStringLiteral("-l"), QStringLiteral("-i")}));
    EXPECT_EQ(launch.environment, (QMap<QString, QString>{{QStringLiteral("TSRY_CONNECT_CLI"), QStringLiteral("1")},
                                                          {QStringLiteral("TSRY_USER_ZDOTDIR"), QStringLiteral("/home/p")},
                                                          {QStringLiteral("ZDOTDIR"), f.file(QStringLiteral("zsh"))}}));
    for (const QString& name : fileNames) {
        SCOPED_TRACE(name.toStdString());
        const QString golden = build::testData("/fixtures/shell/") + name;
        const QByteArray written = readAll(f.file(name));
        // In update mode a differing golden is rewritten first, so the comparison below then
        // passes. Otherwise the golden is only read.
        if (test::updatingGoldens() && written != readAll(golden)) {
            ASSERT_TRUE(test::writeGolden(golden, written));
        }
        EXPECT_EQ(written, readAll(golden));
        EXPECT_TRUE(written.endsWith("\n") && !written.endsWith("\n\n"));
        EXPECT_EQ(modeOf(f.file(name)), 0600);
    }
    EXPECT_EQ(modeOf(f.shellDir()), 0700);
    EXPECT_EQ(modeOf(f.file(QStringLiteral("zsh"))), 0700);
    // A login zsh looks for .zlogin after .zshrc, in the folder ZDOTDIR names by then. The last
    // real-shell case shows that this is the person's folder again.
    EXPECT_FALSE(QFileInfo::exists(f.file(QStringLiteral("zsh/.zlogin"))));
    // The constants hold the texts without their final line feed.
    EXPECT_EQ((ShellIntegration::bashRC() + QLatin1Char('\n')).toUtf8(), readAll(f.file(QStringLiteral("bashrc"))));
    // The expected names are in sorted order, unlike fileNames, which follows the order in which
    // zsh reads them.
    EXPECT_EQ(ShellIntegration::zshFiles().keys(),
              (QStringList{QStringLiteral(".zprofile"), QStringLiteral(".zshenv"), QStringLiteral(".zshrc")}));
}

TEST(ShellIntegration, LaterStartsWriteNothingAndAHandEditIsPutBack)
{
    Fixture f;
    ASSERT_TRUE(ShellIntegration::install());
    QFileInfo before(f.file(QStringLiteral("zsh/.zshrc")));
    // The inode number stands for the file's identity: a new file renamed over the old name would
    // carry another number.
    const auto inode = [&](const QString& name) {
        struct stat info {};
        ::lstat(QFile::encodeName(f.file(name)).constData(), &info);
        return info.st_ino;
    };
    QHash<QString, ino_t> inodes;
    for (const QString& name : fileNames)
        inodes.insert(name, inode(name));
    ASSERT_TRUE(ShellIntegration::install());
    for (const QString& name : fileNames)
        EXPECT_EQ(inode(name), inodes.value(name)) << name.toStdString(); // not replaced

    // Overwritten in place, so the mode stays as installed and the bytes are the only thing wrong
    // with this file.
    ASSERT_TRUE(writeFile(f.file(QStringLiteral("bashrc")), "echo mine\n"));
    // The opposite case: the same bytes with mode 0606 (0600 plus read and write for others). The
    // content is read before writeFile truncates the file, as arguments are evaluated before the
    // call. A check of the bytes alone would leave this mode standing.
    ASSERT_TRUE(writeFile(f.file(QStringLiteral("zsh/.zshenv")), readAll(f.file(QStringLiteral("zsh/.zshenv"))),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::WriteOther | QFile::ReadOther));
    ASSERT_TRUE(ShellIntegration::install());
    EXPECT_EQ(readAll(f.file(QStringLiteral("bashrc"))), (ShellIntegration::bashRC() + QLatin1Char('\n')).toUtf8());
    EXPECT_EQ(modeOf(f.file(QStringLiteral("zsh/.zshenv"))), 0600);
}

TEST(ShellIntegration, ArgumentsAndEnvironmentPerShell)
{
    Fixture f;
    const QString rc = f.file(QStringLiteral("bashrc"));
    const QString zdot = f.file(QStringLiteral("zsh"));
    const QMap<QString, QString> home{{QStringLiteral("HOME"), QStringLiteral("/home/p")}};
    const QMap<QString, QString> both{{QStringLiteral("HOME"), QStringLiteral("/home/p")},
                                      {QStringLiteral("ZDOTDIR"), QStringLiteral("/home/p/.config/zsh")}};
    // Here current is the environment launch() looks at, while environment holds just the entries
    // it adds. The maps are compared whole, so an unexpected extra entry fails too. For example
    // /bin/zsh5 must get neither ZDOTDIR nor TSRY_USER_ZDOTDIR, because it isn't exactly zsh.
    struct Case {
        const char* label;
        QString shell;
        std::optional<QString> command;
        bool connect;
        QMap<QString, QString> current;
        QStringList args;
        QMap<QString, QString> environment;
    } cases[] = {
        {"zsh with a command", QStringLiteral("/bin/zsh"), QStringLiteral("echo hi"), false, home,
         {QStringLiteral("-l"), QStringLiteral("-i"), QStringLiteral("-c"), QStringLiteral("echo hi")},
         {{QStringLiteral("TSRY_CONNECT_CLI"), QStringLiteral("0")},
          {QStringLiteral("TSRY_USER_ZDOTDIR"), QStringLiteral("/home/p")},
          {QStringLiteral("ZDOTDIR"), zdot}}},
        {"zsh keeps the person's ZDOTDIR", QStringLiteral("/usr/local/bin/zsh"), std::nullopt, true, both,
         {QStringLiteral("-l"), QStringLiteral("-i")},
         {{QStringLiteral("TSRY_CONNECT_CLI"), QStringLiteral("1")},
          {QStringLiteral("TSRY_USER_ZDOTDIR"), QStringLiteral("/home/p/.config/zsh")},
          {QStringLiteral("ZDOTDIR"), zdot}}},
        {"zsh without HOME takes the account's home", QStringLiteral("zsh"), std::nullopt, true, {},
         {QStringLiteral("-l"), QStringLiteral("-i")},
         {{QStringLiteral("TSRY_CONNECT_CLI"), QStringLiteral("1")},
          {QStringLiteral("TSRY_USER_ZDOTDIR"), QDir::homePath()},
          {QStringLiteral("ZDOTDIR"), zdot}}},
        {"bash", QStringLiteral("/bin/bash"), std::nullopt, true, home,
         {QStringLiteral("--rcfile"), rc, QStringLiteral("-i")},
         {{QStringLiteral("TSRY_CONNECT_CLI"), QStringLiteral("1")}}},
        {"bash with a command", QStringLiteral("/bin/bash"), QStringLiteral("ls"), true, home,
         {QStringLiteral("--rcfile"), rc, QStringLiteral("-i"), QStringLiteral("-c"), QStringLiteral("ls")},
         {{QStringLiteral("TSRY_CONNECT_CLI"), QStringLiteral("1")}}},
        {"fish", QStringLiteral("/usr/bin/fish"), std::nullopt, true, home, {QStringLiteral("-l"), QStringLiteral("-i")},
         {{QStringLiteral("TSRY_CONNECT_CLI"), QStringLiteral("1")}}},
        {"names compare exactly", QStringLiteral("/bin/zsh5"), std::nullopt, false, home,
         {QStringLiteral("-l"), QStringLiteral("-i")}, {{QStringLiteral("TSRY_CONNECT_CLI"), QStringLiteral("0")}}},
        {"and by case", QStringLiteral("/bin/Bash"), std::nullopt, false, home,
         {QStringLiteral("-l"), QStringLiteral("-i")}, {{QStringLiteral("TSRY_CONNECT_CLI"), QStringLiteral("0")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto launch = ShellIntegration::launch(c.shell, c.command, c.connect, c.current);
        EXPECT_EQ(launch.args, c.args);
        EXPECT_EQ(launch.environment, c.environment);
    }
}

TEST(ShellIntegration, APlantedLinkOrLooseModesAreNeverUsedOrWrittenThrough)
{
    // What a refused launch falls back to: the same plain arguments an unknown shell gets, and no
    // variable that points into the shell folder.
    const QStringList plainArgs{QStringLiteral("-l"), QStringLiteral("-i")};
    const QMap<QString, QString> plainEnv{{QStringLiteral("TSRY_CONNECT_CLI"), QStringLiteral("1")}};
    struct Case {
        const char* label;
        std::function<void(Fixture&, const QString& victim)> plant;
        const char* refused; // the place the launch names, inside the shell folder
    } cases[] = {
        {"a file is a link",
         [](Fixture& f, const QString& victim) {
             QFile::link(victim, f.file(QStringLiteral("zsh/.zshrc")));
         },
         "zsh/.zshrc"},
        {"the bash file is a link",
         [](Fixture& f, const QString& victim) { QFile::link(victim, f.file(QStringLiteral("bashrc"))); }, "bashrc"},
        {"the zsh folder is a link",
         [](Fixture& f, const QString& victim) {
             // A link can't be made over an existing name, so the real folder goes first. The new
             // link leads to the victim's folder, where a file called .zshrc already lies in the
             // way of a write.
             QDir(f.file(QStringLiteral("zsh"))).removeRecursively();
             QFile::link(QFileInfo(victim).path(), f.file(QStringLiteral("zsh")));
         },
         "zsh"},
        {"the shell folder is open to others",
         [](Fixture& f, const QString&) { ::chmod(QFile::encodeName(f.shellDir()).constData(), 0777); }, ""},
        {"the zsh folder is open to the group",
         [](Fixture& f, const QString&) { ::chmod(QFile::encodeName(f.file(QStringLiteral("zsh"))).constData(), 0770); },
         "zsh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Fixture f;
        ASSERT_TRUE(ShellIntegration::install());
        // Leaves the folders with their proper modes but without files. The link cases need the
        // names free, and install() has something to write in each case.
        for (const QString& name : fileNames)
            QFile::remove(f.file(name));
        const QString victim = f.dir.filePath(QStringLiteral("victim/.zshrc"));
        QDir().mkpath(QFileInfo(victim).path());
        ASSERT_TRUE(writeFile(victim, "keep me\n"));
        c.plant(f, victim);
        EXPECT_FALSE(ShellIntegration::install());
        const auto launch = ShellIntegration::launch(QStringLiteral("/bin/zsh"), std::nullopt, true, {});
        EXPECT_EQ(launch.args, plainArgs);
        EXPECT_EQ(launch.environment, plainEnv);
        // With no characters in refused, the shell folder itself is meant; file() would leave a
        // slash at the end and the paths would differ.
        const QString place = *c.refused ? f.file(QString::fromUtf8(c.refused)) : f.shellDir();
        EXPECT_EQ(launch.refused, std::optional(place));
        // Bash is refused for the same place even when the fault lies in the zsh folder, so the
        // check covers the whole set of files. Fish, below, uses none of them and has nothing to
        // refuse.
        EXPECT_EQ(ShellIntegration::launch(QStringLiteral("/bin/bash"), std::nullopt, true, {}).refused, std::optional(place));
        EXPECT_EQ(ShellIntegration::launch(QStringLiteral("/bin/fish"), std::nullopt, true, {}).refused, std::nullopt);
        EXPECT_EQ(readAll(victim), QByteArray("keep me\n"));
        // Catches files newly created beside the victim, such as a .zshenv written through the
        // folder link. Hidden is needed because these names start with a dot.
        EXPECT_EQ(QDir(QFileInfo(victim).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral(".zshrc")});
    }
}

TEST(ShellIntegration, RealShellsLoadThePersonsFilesAndConnectTypedTools)
{
    Fixture f;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // A stand-in for each tool that prints the arguments it got, found through the person's
    // own start-up files (a login shell builds its own search path).
    QDir(home.path()).mkpath(QStringLiteral("bin"));
    for (const char* tool : {"claude", "codex"}) {
        // The shell's printf repeats its format for each argument, so the brackets show where
        // arguments begin and end: claude mcp list prints "claude [mcp] [list]".
        ASSERT_TRUE(writeFile(home.filePath(QStringLiteral("bin/") + QLatin1String(tool)),
                              QByteArray("#!/bin/sh\nprintf '") + tool + "'; printf ' [%s]' \"$@\"; echo\n",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // $HOME stays unexpanded here and is resolved by the shell that reads the line. Putting bin
    // first makes these scripts win over installed tools of the same name.
    const QByteArray path = "PATH=\"$HOME/bin:$PATH\"; export PATH\n";
    // Bash is started without -l and so wouldn't read .profile by itself; the rc file given by
    // --rcfile has to load it.
    ASSERT_TRUE(writeFile(home.filePath(QStringLiteral(".profile")), path));
    ASSERT_TRUE(writeFile(home.filePath(QStringLiteral(".zshenv")), path));

    const QMap<QString, QString> connected{{QStringLiteral("TSRY_MCP_CONFIG"), QStringLiteral("{\"mcpServers\":{}}")},
                                           {QStringLiteral("TSRY_CLAUDE_SETTINGS"), QStringLiteral("{\"s\":1}")},
                                           {QStringLiteral("TSRY_BOARD_URL"), QStringLiteral("http://127.0.0.1:9/mcp")}};
    // Three -c pairs come before the typed words exec and task. The token is passed as the name of
    // its variable, not as a value.
    const QString codexLine = QStringLiteral(
        "codex [-c] [mcp_servers.wexly.url=\"http://127.0.0.1:9/mcp\"] [-c] "
        "[mcp_servers.wexly.bearer_token_env_var=\"TSRY_BOARD_TOKEN\"] [-c] "
        "[mcp_servers.wexly.default_tools_approval_mode=\"approve\"] [exec] [task]\n");
    struct Case {
        const char* label;
        QString shell;
        bool connect;
        QString command;
        QString output;
    } cases[] = {
        {"bash claude", QStringLiteral("/bin/bash"), true, QStringLiteral("claude -p hello"),
         QStringLiteral("claude [--mcp-config] [{\"mcpServers\":{}}] [--settings] [{\"s\":1}] [-p] [hello]\n")},
        {"zsh claude", QStringLiteral("/usr/bin/zsh"), true, QStringLiteral("claude -p hello"),
         QStringLiteral("claude [--mcp-config] [{\"mcpServers\":{}}] [--settings] [{\"s\":1}] [-p] [hello]\n")},
        {"subcommands pass through", QStringLiteral("/bin/bash"), true, QStringLiteral("claude mcp list"),
         QStringLiteral("claude [mcp] [list]\n")},
        {"an own configuration passes through", QStringLiteral("/usr/bin/zsh"), true,
         QStringLiteral("claude --mcp-config x.json"), QStringLiteral("claude [--mcp-config] [x.json]\n")},
        {"bash codex", QStringLiteral("/bin/bash"), true, QStringLiteral("codex exec task"), codexLine},
        {"zsh codex", QStringLiteral("/usr/bin/zsh"), true, QStringLiteral("codex exec task"), codexLine},
        {"no connection, no function", QStringLiteral("/bin/bash"), false,
         QStringLiteral("type claude | head -n 1"), QStringLiteral("claude is ") + home.filePath(QStringLiteral("bin/claude")) + QLatin1Char('\n')},
        {"zsh hands its folder back", QStringLiteral("/usr/bin/zsh"), true, QStringLiteral("echo $ZDOTDIR"),
         home.path() + QLatin1Char('\n')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto launch = ShellIntegration::launch(c.shell, c.command, c.connect, {{QStringLiteral("HOME"), home.path()}});
        QMap<QString, QString> env = connected;
        // Entries from launch() win over equal names in connected. The connection values are
        // present in every case, so with connect false it is TSRY_CONNECT_CLI=0 that keeps the
        // function away.
        env.insert(launch.environment);
        // The home must be the one given to launch(), as TSRY_USER_ZDOTDIR was derived from it and
        // the last case expects that path back.
        EXPECT_EQ(runShell(c.shell, launch.args, env, home.path()), c.output);
    }
}

} // namespace shell_integration_tests
