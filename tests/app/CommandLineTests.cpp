// SPDX-License-Identifier: GPL-3.0-or-later
// The program's options as a command-line program answers them: "--help" lists them and ends
// well, a mistyped option is named on one line and ends with 2, and nothing else is refused.
#include "app/CommandLine.h"
#include "support/BuildPaths.h"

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
        // A flag given a value is refused rather than ignored.
        {{"wexly", "--demo-seed=1"}, Kind::unknownOption, "--demo-seed=1"},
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

// Our options that take a value take it joined too; every reader then finds it apart.
TEST(CommandLine, AValueJoinedToItsOptionIsSpeltApart)
{
    const struct {
        QByteArrayList given;
        QByteArrayList spelled;
    } rows[] = {
        {{"wexly", "--project=/p"}, {"wexly", "--project", "/p"}},
        {{"wexly", "--project=/a=b", "--trace=url,lsp", "--snapshot-delay=0"},
         {"wexly", "--project", "/a=b", "--trace", "url,lsp", "--snapshot-delay", "0"}},
        {{"wexly", "--project=", "--demo-seed"}, {"wexly", "--project", "", "--demo-seed"}},
        {{"wexly", "--project=/caf\xe9"}, {"wexly", "--project", "/caf\xe9"}}, // the bytes as given
        // A value stays whole, whatever it looks like.
        {{"wexly", "--script", "--project=x"}, {"wexly", "--script", "--project=x"}},
        // Flags, the toolkit's own, unknown ones and what follows "--" stay as they are.
        {{"wexly", "--demo-seed=1", "--style=fusion", "--bogus=1", "-project=x"},
         {"wexly", "--demo-seed=1", "--style=fusion", "--bogus=1", "-project=x"}},
        {{"wexly", "--", "--project=x"}, {"wexly", "--", "--project=x"}},
        {{"wexly", "--webEngineArgs", "--ask=x"}, {"wexly", "--webEngineArgs", "--ask=x"}},
        {{"--project=program"}, {"--project=program"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.given.join(' ').toStdString());
        const QByteArrayList spelled = CommandLine::spelledApart(row.given);
        EXPECT_EQ(spelled, row.spelled);
        QStringList arguments;
        for (const QByteArray& argument : spelled)
            arguments.append(QString::fromLocal8Bit(argument));
        if (!row.given.join(' ').contains("--bogus")) {
            EXPECT_EQ(CommandLine::check(arguments).kind, Kind::run);
        }
    }
}

class ProgramOptionsTest : public ::testing::Test {
protected:
    // Runs the real program without a display: what answers the options needs none.
    int run(const QStringList& arguments)
    {
        QProcess process;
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
    EXPECT_TRUE(out.startsWith(QStringLiteral("Usage: wexly "))) << out.toStdString();
}

TEST_F(ProgramOptionsTest, AnUnknownOptionIsNamedOnOneLine)
{
    ASSERT_TRUE(folder.isValid());
    EXPECT_EQ(run({QStringLiteral("--project"), folder.path(), QStringLiteral("--scirpt"), QStringLiteral("board")}), 2);
    EXPECT_EQ(err, QStringLiteral("wexly: unknown option --scirpt (see --help)\n"));
    EXPECT_TRUE(out.isEmpty()) << out.toStdString();
    // The joined form is the option's, so the next one is the first refused.
    EXPECT_EQ(run({QStringLiteral("--project=") + folder.path(), QStringLiteral("--snapshot-delay=0"), QStringLiteral("--scirpt=board")}), 2);
    EXPECT_EQ(err, QStringLiteral("wexly: unknown option --scirpt=board (see --help)\n"));
}

} // namespace command_line_tests
