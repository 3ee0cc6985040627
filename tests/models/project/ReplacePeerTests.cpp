// SPDX-License-Identifier: GPL-3.0-or-later
// Replace-all and save against ripgrep's and sed's replacements of the same files.
#include "models/navigator/ProjectSearchModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelReplace.h"
#include "models/project/ProjectModelSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace wexly::replace_peer_tests {

using ProjectSearch::Options;

// Gives the program's standard output. On failure it returns nullopt and fills failure with a
// message that includes the standard error text.
std::optional<QByteArray> outputOf(const QString& program, const QStringList& arguments, QString* failure)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished takes milliseconds and also returns false when the program could not be
    // started, so a missing program ends here too. Exit code 1 passes because ripgrep uses it for
    // "no line matched", as with notes.md; its real errors exit with 2.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() > 1) {
        *failure = program + " did not run: " + QString::fromUtf8(process.readAllStandardError());
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

// A file that can't be opened reads as empty. Every original here has content, so that still shows
// up as a mismatch. Without the Text flag, the CRLF endings come back unchanged.
QByteArray peerFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ReplacePeerTest : public project_test::ProjectFixture {
protected:
    void SetUp() override
    {
        // A fatal failure here returns before the fixture is set up, and gtest then skips the test
        // body.
        ASSERT_FALSE(QStandardPaths::findExecutable("rg").isEmpty()) << "ripgrep is missing: scripts/setup installs it";
        ProjectFixture::SetUp();
        // The contents cover upper and lower case, CRLF endings, multibyte text before a match,
        // and a file that no case matches.
        const QList<std::pair<const char*, QByteArray>> files{
            {"src/calc.py", "def total(xs):\n    return compute(xs) + Compute(1)\nsize=12 width=3\n"},
            {"src/名前.txt", "名前=値 compute は　全角\r\ncount=7\r\n"},
            {"lib/util.js", "const compute = (a) => a; // compute\nlimit=2000\n"},
            {"notes.md", "nothing here\n"},
        };
        // paths and originals grow together, so one index names the same file in both.
        for (const auto& [relative, bytes] : files) {
            QDir().mkpath(QFileInfo(root + '/' + relative).path());
            QFile file(root + '/' + relative);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            paths.append(QString::fromUtf8(relative));
            originals.append(bytes);
        }
        handle = &make();
    }

    // Every file after replacing all of the routine's matches and saving everything.
    QList<QByteArray> replacedAndSaved(const QString& query, const Options& options, const QString& replacement)
    {
        ProjectModel& model = handle->root();
        // Each case starts from the files as written.
        for (qsizetype i = 0; i < paths.size(); ++i) {
            QFile file(root + '/' + paths[i]);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(originals[i]);
        }
        model.search().setQuery(query);
        model.search().setOptions(options);
        model.search().setReplacement(replacement);
        // The matches come from a search of the files just rewritten on disk, not from the model's
        // own results.
        QList<ProjectSearch::Match> all;
        for (const ProjectSearch::FileMatches& file : ProjectSearch::search(query, options, root, {}).files)
            all += file.matches;
        EXPECT_TRUE(project_test::replaceAndWait(model, all));
        // Replacing must leave the disk untouched until saveAll, so this check has to sit between
        // the two.
        for (const QString& path : paths)
            EXPECT_EQ(peerFileBytes(root + '/' + path), originals[paths.indexOf(path)]) << "saved before Ctrl+Alt+S";
        EXPECT_TRUE(model.tabs().saveAll());
        QList<QByteArray> out;
        for (const QString& path : paths)
            out.append(peerFileBytes(root + '/' + path));
        // The next case's tabs start clean.
        for (const QString& path : paths)
            model.tabs().closeTab(path);
        return out;
    }

    QStringList paths;
    QList<QByteArray> originals;
    project_test::ProjectHandle* handle = nullptr;
};

TEST_F(ReplacePeerTest, EveryFileEqualsWhatRipgrepsPassthroughAndSedGiveIt)
{
    // The options read case sensitive, whole word, regex. On calc.py the first case leaves
    // Compute(1) alone and the second makes it sum(1); the third turns size=12 into "12 is size",
    // the fourth into "size: 12".
    const struct {
        const char* query;
        Options options;
        const char* replacement;
        const char* sed; // the same as a sed -E script, for the plain cases
    } cases[] = {
        {"compute", {true, false, false}, "sum", "s/compute/sum/g"},
        {"compute", {}, "sum", "s/compute/sum/gI"},
        {"(\\w+)=(\\d+)", {false, false, true}, "$2 is $1", nullptr},
        {"(?P<key>[a-z]+)=", {true, false, true}, "${key}: ", nullptr},
        // ripgrep's -w widens what -r replaces: the word boundaries are written out instead.
        {"\\bcompute\\b", {false, false, true}, "[$0]", nullptr},
    };
    // The peers read the files as they were before the replace.
    QTemporaryDir before;
    // Copies are needed because replacedAndSaved has already overwritten the project's files when
    // the peers run. They are named by index.
    for (qsizetype i = 0; i < paths.size(); ++i) {
        QFile copy(before.path() + '/' + QString::number(i));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(originals[i]);
    }
    int changed = 0;
    for (const auto& c : cases) {
        const QList<QByteArray> ours = replacedAndSaved(QString::fromUtf8(c.query), c.options, QString::fromUtf8(c.replacement));
        ASSERT_EQ(ours.size(), paths.size());
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const QString original = before.path() + '/' + QString::number(i);
            QString failure;
            // With --passthru unmatched lines are printed too, so the output is the whole file
            // after replacement. --no-config keeps a user's own settings from altering it.
            QStringList rg{"--passthru", "--no-config", "--no-filename", "--no-line-number", "--color", "never",
                           c.options.caseSensitive ? "-s" : "-i", "-r", QString::fromUtf8(c.replacement)};
            if (c.options.wholeWord)
                rg << "-w";
            if (!c.options.regex)
                rg << "-F";
            // -e and -- keep a query or path that starts with a dash from being read as an option.
            rg << "-e" << QString::fromUtf8(c.query) << "--" << original;
            const std::optional<QByteArray> peer = outputOf(QStringLiteral("rg"), rg, &failure);
            ASSERT_TRUE(peer) << failure.toStdString();
            EXPECT_EQ(ours[i], *peer) << c.query << " in " << paths[i].toStdString();
            changed += ours[i] != originals[i];
            if (!c.sed)
                continue;
            const std::optional<QByteArray> sed =
                outputOf(QStringLiteral("sed"), {"-E", QString::fromUtf8(c.sed), original}, &failure);
            ASSERT_TRUE(sed) << failure.toStdString();
            EXPECT_EQ(ours[i], *sed) << c.sed << " in " << paths[i].toStdString();
        }
    }
    // Guards against agreement reached by replacing nothing: five cases each change three of the
    // four files, which makes 15.
    EXPECT_GE(changed, 12) << "the cases change most files";
}

} // namespace wexly::replace_peer_tests
