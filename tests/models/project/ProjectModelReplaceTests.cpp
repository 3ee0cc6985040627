// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/ProjectModelReplace.h"

#include "models/navigator/ProjectSearchModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"
#include "models/project/WindowLayout.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

namespace wexly::project_model_replace_tests {

using ProjectSearch::Match;
using ProjectSearch::Options;

// Tests replacing in two layers: the plain function that applies a list of edits to a text, and
// the path from search matches to edited tabs in the project model. The model opens the files as
// tabs and changes the text there, leaving the disk untouched until a save. A match carries the
// line as the search saw it, and a line that reads differently now is skipped. The query, options
// and replacement are set on the search model first, since the replace takes them from there.
TEST(TextWithEdits, EditsFromTheEndWithTheSearchesLineBreaks)
{
    struct Case {
        const char* text;
        QList<EditorTextEdit> edits;
        const char* expected;
        int applied;
    };
    const QList<Case> cases{
        {"size=1\nsize=2\n", {{0, 0, 0, 4, "width"}, {1, 0, 1, 4, "w"}}, "width=1\nw=2\n", 2},
        {"a\r\nb\rc", {{2, 0, 2, 1, "C"}, {1, 0, 1, 1, "B"}}, "a\r\nB\rC", 2},
        // Past the end of a line or of the text: left out.
        {"ab\ncd", {{0, 1, 0, 9, "x"}, {5, 0, 5, 1, "x"}}, "ab\ncd", 0},
        // Overlapping: refused whole.
        {"abcd", {{0, 0, 0, 3, "x"}, {0, 2, 0, 4, "y"}}, "abcd", EditorHandle::refusedOverlapping},
        // Inserts at one place keep their order.
        {"ab", {{0, 1, 0, 1, "X"}, {0, 1, 0, 1, "Y"}, {0, 1, 0, 1, "Z"}}, "aXYZb", 3},
        // Lines and characters far out of range.
        {"ab", {{-1, 0, 0, 1, "x"}, {0, -1, 0, 1, "x"}, {1000000000, 0, 1000000000, 1, "x"}}, "ab", 0},
    };
    for (const Case& c : cases) {
        int applied = -1;
        EXPECT_EQ(textWithEdits(QString::fromUtf8(c.text), c.edits, &applied), QString::fromUtf8(c.expected))
            << c.text;
        EXPECT_EQ(applied, c.applied) << c.text;
    }
}

// Starts each test with a.txt on disk and a model over it; the file is written before the model is
// made.
class ProjectModelReplaceTest : public project_test::ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        write("a.txt", "size=1\nsize=2\nsize=3\n");
        handle = &make();
    }
    // Replaces the whole file. The bytes are on disk when this returns, because the file's
    // destructor closes it.
    void write(const QString& relative, const QByteArray& bytes) const
    {
        QFile file(root + u'/' + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // Takes the position from 0 as the range needs it and derives the column from it: at 0 gives
    // column 1. The line counts from 1.
    Match match(const QString& path, int line, const QString& text, qsizetype at, qsizetype length) const
    {
        return Match{path, line, int(at) + 1, text, {at, length}};
    }
    project_test::ProjectHandle* handle = nullptr;
};

TEST_F(ProjectModelReplaceTest, ReplacesOnlyLinesThatStillReadAsFoundAndSkipsOutsideFiles)
{
    ProjectModel& model = handle->root();
    model.search().setQuery(QStringLiteral("(\\w+)="));
    // With the third option on, the query is a pattern and $1 in the replacement stands for its
    // group. "size=" becomes "size is ", so "size=1" turns into "size is 1".
    model.search().setOptions(Options{false, false, true});
    model.search().setReplacement(QStringLiteral("$1 is "));
    const QList<Match> matches{
        match("a.txt", 1, "size=1", 0, 5),
        // The line changed since the search: skipped.
        match("a.txt", 2, "sizes=2", 0, 6),
        match("a.txt", 3, "size=3", 0, 5),
        // A line past the end.
        match("a.txt", 40, "size=3", 0, 5),
        match("/etc/outside.txt", 1, "size=1", 0, 5),
    };
    ASSERT_TRUE(project_test::replaceAndWait(model, matches));
    // Opened as a tab, edited, not saved.
    EXPECT_EQ(model.tabs().buffers().value(QStringLiteral("a.txt")), QStringLiteral("size is 1\nsize=2\nsize is 3\n"));
    EXPECT_TRUE(model.tabs().isTabDirty(QStringLiteral("a.txt")));
    // The file is read back from disk to show that the replacement lives in the tab alone.
    QFile file(root + "/a.txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "size=1\nsize=2\nsize=3\n");
    EXPECT_EQ(model.tabs().editorNotice(),
              QStringLiteral("2 か所を置き換えました（1 ファイル、未保存。Ctrl+Alt+S ですべて保存、開いている本文は Ctrl+Z で戻せます）"));
    // The search runs again.
    EXPECT_TRUE(model.search().isSearching());

    // A literal replacement keeps its dollar signs; an empty list does nothing at all.
    model.search().setOptions(Options{});
    model.search().setQuery(QStringLiteral("size"));
    model.search().setReplacement(QStringLiteral("$1"));
    ASSERT_TRUE(project_test::replaceAndWait(model, {match("a.txt", 2, "size=2", 0, 4)}));
    EXPECT_EQ(model.tabs().buffers().value(QStringLiteral("a.txt")), QStringLiteral("size is 1\n$1=2\nsize is 3\n"));
    // Planted so that a notice from the empty run would be seen to replace it.
    model.tabs().showEditorNotice(QStringLiteral("before"));
    ASSERT_TRUE(project_test::replaceAndWait(model, {}));
    EXPECT_EQ(model.tabs().editorNotice(), QStringLiteral("before"));
}

TEST_F(ProjectModelReplaceTest, FilesThatChangedUnderTheSearchAreLeftAsTheyAreNow)
{
    ProjectModel& model = handle->root();
    write("gone.txt", "size=1\n");
    write("folder.txt", "size=1\n");
    write("bytes.txt", "size=1\n");
    write("kept.txt", "x size=1\n");
    // A one-line file of 5 MB, edited in its tab: the search reads the tab's text, past the size of
    // files it reads from disk.
    const QString big = QStringLiteral("size=1 ").repeated(700000);
    write("big.txt", big.toUtf8() + "end");
    const QString bigPath = root + QStringLiteral("/big.txt");
    model.tabs().appendTab(QStringLiteral("big.txt"), bigPath);
    // Records the text on disk, with "end", as the tab's saved content. The next line sets a text
    // without it, which makes the tab dirty and hands its text to the search.
    model.tabs().recordEditorContent(bigPath, big + QStringLiteral("end"));
    model.tabs().editorTextChanged(QStringLiteral("big.txt"), bigPath, big);
    model.search().setQuery(QStringLiteral("size"));
    model.search().setOptions(Options{true, false, false});
    model.search().setReplacement(QStringLiteral("w"));
    // The search is run directly with the same query and options as the model's, so the test holds
    // the matches while it changes the files.
    const ProjectSearch::Result found = ProjectSearch::search(QStringLiteral("size"), Options{true, false, false}, root,
                                                              model.tabs().unsavedTextsByAbsolutePath());
    QList<Match> matches;
    QHash<QString, int> perFile;
    for (const ProjectSearch::FileMatches& file : found.files) {
        matches += file.matches;
        perFile.insert(QFileInfo(file.matches.value(0).path).fileName(), int(file.matches.size()));
    }
    // The scan of one file stops at its limit: the rest of the line is left for the next search.
    const int bigMatches = perFile.value("big.txt");
    // The limit must be reached, but not the whole line, or the partial replace below would prove
    // nothing.
    ASSERT_GE(bigMatches, ProjectSearch::fileMatchLimit);
    ASSERT_LT(bigMatches, 700000);
    ASSERT_EQ(perFile.value("gone.txt"), 1);
    ASSERT_EQ(perFile.value("bytes.txt"), 1);

    // Between the search and the replace: one file goes, one becomes a folder, one is no UTF-8 any more.
    ASSERT_TRUE(QFile::remove(root + "/gone.txt"));
    ASSERT_TRUE(QFile::remove(root + "/folder.txt"));
    ASSERT_TRUE(QDir(root).mkdir("folder.txt"));
    // The byte 0xff can't occur in UTF-8, so the file no longer decodes although "size=1" still
    // stands in it.
    write("bytes.txt", "size=1\xff\n");
    ASSERT_TRUE(project_test::replaceAndWait(model, matches));

    EXPECT_FALSE(QFileInfo::exists(root + "/gone.txt"));
    EXPECT_TRUE(QFileInfo(root + "/folder.txt").isDir());
    QFile bytes(root + "/bytes.txt");
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    EXPECT_EQ(bytes.readAll(), QByteArray("size=1\xff\n"));
    const QHash<QString, QString> buffers = model.tabs().buffers();
    // Files that can't be replaced must not be left open as tabs either.
    for (const char* untouched : {"gone.txt", "folder.txt", "bytes.txt"})
        EXPECT_FALSE(buffers.contains(QString::fromUtf8(untouched))) << untouched;
    EXPECT_EQ(buffers.value("kept.txt"), QStringLiteral("x w=1\n"));
    EXPECT_EQ(buffers.value("a.txt"), QStringLiteral("w=1\nw=2\nw=3\n"));
    const QString edited = buffers.value("big.txt");
    // Each replacement puts one character in place of four, so the text loses three for each
    // match.
    EXPECT_EQ(edited.size(), big.size() - 3 * bigMatches);
    EXPECT_TRUE(edited.startsWith(QStringLiteral("w=1 w=1 ")));
    EXPECT_EQ(edited.count(QStringLiteral("w=1")), bigMatches);
    EXPECT_EQ(model.tabs().editorNotice(),
              QStringLiteral("%1 か所を置き換えました（3 ファイル、未保存。Ctrl+Alt+S ですべて保存、開いている本文は Ctrl+Z で戻せます）")
                  .arg(bigMatches + 4));
}

TEST_F(ProjectModelReplaceTest, ShowReplaceOpensTheSearchPageWithItsReplaceRow)
{
    ProjectModel& model = handle->root();
    // Closed first, so that the open panel below is the work of showReplace.
    model.layout().setLeftOpen(false);
    showReplace(model);
    EXPECT_TRUE(model.search().showsReplace());
    EXPECT_EQ(model.layout().navigatorMode(), NavigatorMode::search);
    EXPECT_TRUE(model.layout().leftOpen());
}

} // namespace wexly::project_model_replace_tests
