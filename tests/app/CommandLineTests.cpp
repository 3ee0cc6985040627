// SPDX-License-Identifier: GPL-3.0-or-later
// The program's options as a command-line program answers them: "--help" lists them and ends
// well, a mistyped option is named on one line and ends with 2, and nothing else is refused.
#include "app/CommandLine.h"
#include "support/BuildPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace command_line_tests {

using namespace wexly;
using Kind = CommandLine::Verdict::Kind;

TEST(CommandLine, ChecksOnlyWhatNoReaderTakes)
{
    const struct {
        QStringList arguments;
        Kind kind;
        const char* option;
    } rows[] = {
        {{"wexly"}, Kind::run, ""},
        {{"wexly", "--help"}, Kind::help, ""},
        {{"wexly", "-h"}, Kind::help, ""},
        {{"wexly", "--project", "/p", "--trace", "url,lsp", "--fresh-layout", "--demo-seed"}, Kind::run, ""},
        // A value is the option's, whatever it looks like.
        {{"wexly", "--project", "/p", "--script", "--help"}, Kind::run, ""},
        {{"wexly", "--ask", "--bogus"}, Kind::run, ""},
        {{"wexly", "--projcet", "/p"}, Kind::unknownOption, "--projcet"},
        {{"wexly", "--demo-seed", "--bogus", "x"}, Kind::unknownOption, "--bogus"},
        // A value goes after its option: no reader takes the joined form, so it is refused
        // rather than ignored, and a flag given a value likewise.
        {{"wexly", "--project=/p"}, Kind::unknownOption, "--project=/p"},
        {{"wexly", "--ask=--fresh-layout"}, Kind::unknownOption, "--ask=--fresh-layout"},
        {{"wexly", "--demo-seed=1"}, Kind::unknownOption, "--demo-seed=1"},
        {{"wexly", "--fresh-layout=1"}, Kind::unknownOption, "--fresh-layout=1"},
        // An empty project path would open the working folder. The readers take the first
        // "--project", even as another option's value, and ignore the later ones.
        {{"wexly", "--project", ""}, Kind::emptyProject, "--project"},
        {{"wexly", "--project", "/p", "--project", ""}, Kind::run, ""},
        {{"wexly", "--project", "", "--project", "/p"}, Kind::emptyProject, "--project"},
        {{"wexly", "--ask", "--project", ""}, Kind::emptyProject, "--project"},
        {{"wexly", "--", "--project", ""}, Kind::emptyProject, "--project"},
        {{"wexly", "--project", "", "--bogus"}, Kind::emptyProject, "--project"},
        {{"wexly", "--ask", ""}, Kind::run, ""},
        // The tests' hooks are taken, with their values.
        {{"wexly", "--slow-exit", "--help", "--agent-script", "a.json", "--messages-endpoint", "http://127.0.0.1:9",
          "--addon-catalog", "/c"},
         Kind::run, ""},
        {{"wexly", "--HELP"}, Kind::unknownOption, "--HELP"},
        // The toolkit's options, either spelling, links and folders pass.
        {{"wexly", "-platform", "offscreen", "-style=fusion"}, Kind::run, ""},
        {{"wexly", "--platform", "offscreen", "--reverse", "--style=fusion"}, Kind::run, ""},
        {{"wexly", "--reverse=1"}, Kind::unknownOption, "--reverse=1"},
        {{"wexly", "wexly://auth?code=1", "somewhere"}, Kind::run, ""},
        // What follows these is not ours to check.
        {{"wexly", "--webEngineArgs", "--remote-debugging-port=9000"}, Kind::run, ""},
        {{"wexly", "--", "--anything"}, Kind::run, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.arguments.join(u' ').toStdString());
        const CommandLine::Verdict verdict = CommandLine::check(row.arguments);
        EXPECT_EQ(verdict.kind, row.kind);
        EXPECT_EQ(verdict.option, QString::fromUtf8(row.option));
    }
}

class ProgramOptionsTest : public ::testing::Test {
protected:
    // Runs the real program without a display: what answers the options needs none.
    int run(const QStringList& arguments, const QString& workingFolder = {})
    {
        QProcess process;
        if (!workingFolder.isEmpty())
            process.setWorkingDirectory(workingFolder);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            environment.insert(QString::fromLatin1(name), folder.path());
        process.setProcessEnvironment(environment);
        process.start(build::program("wexly"), arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
        out = QString::fromLocal8Bit(process.readAllStandardOutput());
        err = QString::fromLocal8Bit(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    QTemporaryDir folder;
    QString out;
    QString err;
};

TEST_F(ProgramOptionsTest, HelpListsTheOptionsAndEndsWell)
{
    ASSERT_TRUE(folder.isValid());
    EXPECT_EQ(run({QStringLiteral("--help")}), 0) << err.toStdString();
    for (const char* option : {"--project", "--window-frame", "--demo-seed", "--ask", "--perf", "--perf-zoom", "--script",
                               "--snapshot", "--snapshot-delay", "--trace", "--checks", "--shot-file", "--showcase",
                               "--home-size", "--fresh-layout", "--appearance", "--off", "--count"})
        EXPECT_TRUE(out.contains(QStringLiteral("  ") + QLatin1StringView(option) + u' ')) << option << "\n" << out.toStdString();
    // The hooks only the tests use are not a person's to read about.
    for (const char* hook : {"--slow-exit", "--agent-script", "--messages-endpoint", "--addon-catalog"})
        EXPECT_FALSE(out.contains(QLatin1StringView(hook))) << hook << "\n" << out.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("Usage: wexly "))) << out.toStdString();
}

TEST_F(ProgramOptionsTest, AnUnknownOptionIsNamedOnOneLine)
{
    ASSERT_TRUE(folder.isValid());
    EXPECT_EQ(run({QStringLiteral("--project"), folder.path(), QStringLiteral("--scirpt"), QStringLiteral("board")}), 2);
    EXPECT_EQ(err, QStringLiteral("wexly: unknown option --scirpt (see --help)\n"));
    EXPECT_TRUE(out.isEmpty()) << out.toStdString();
    // A value joined to its option is not the option's.
    EXPECT_EQ(run({QStringLiteral("--project=") + folder.path(), QStringLiteral("--snapshot-delay"), QStringLiteral("0")}), 2);
    EXPECT_EQ(err, QStringLiteral("wexly: unknown option --project=%1 (see --help)\n").arg(folder.path()));
}

// Only the whole argument asks for fresh stores; one that contains it is refused and the
// stores stay. An empty project path is refused too, before anything is written.
TEST_F(ProgramOptionsTest, ArgumentsThatMerelyContainFreshLayoutOrGiveAnEmptyProjectChangeNothing)
{
    ASSERT_TRUE(folder.isValid());
    const QDir runtime(folder.path());
    for (const char* store : {"tsry-dev-backups", "tsry-dev-local"}) {
        ASSERT_TRUE(runtime.mkpath(QLatin1String(store)));
        QFile keep(runtime.filePath(QLatin1String(store) + QStringLiteral("/keep")));
        ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
        keep.write("kept\n");
    }
    const QStringList rows[] = {{QStringLiteral("--ask=--fresh-layout")},
                                {QStringLiteral("--project=--fresh-layout")},
                                {QStringLiteral("--fresh-layout=yes")}};
    for (const QStringList& arguments : rows) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        EXPECT_EQ(run(arguments), 2);
        EXPECT_EQ(err, QStringLiteral("wexly: unknown option %1 (see --help)\n").arg(arguments.first()));
        for (const char* store : {"tsry-dev-backups", "tsry-dev-local"})
            EXPECT_TRUE(QFile::exists(runtime.filePath(QLatin1String(store) + QStringLiteral("/keep")))) << store;
    }

    // The first "--project" is the one the program would open, even as another option's value.
    QTemporaryDir working;
    ASSERT_TRUE(working.isValid());
    const QStringList empties[] = {{QStringLiteral("--project"), QString()},
                                   {QStringLiteral("--ask"), QStringLiteral("--project"), QString()},
                                   {QStringLiteral("--project"), QString(), QStringLiteral("--project"), working.path()}};
    for (const QStringList& arguments : empties) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        EXPECT_EQ(run(arguments, working.path()), 2);
        EXPECT_EQ(err, QStringLiteral("wexly: --project needs a folder, and the path given is empty (see --help)\n"));
        EXPECT_TRUE(out.isEmpty()) << out.toStdString();
        EXPECT_TRUE(QDir(working.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            << "the working folder was written";
    }
}

} // namespace command_line_tests
