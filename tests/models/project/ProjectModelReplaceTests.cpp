// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/ProjectModelReplace.h"

#include "models/navigator/ProjectSearchModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"
#include "models/project/WindowLayout.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace wexly::project_model_replace_tests {

using ProjectSearch::Match;
using ProjectSearch::Options;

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
        // Past the end of a line or of the text, and overlapping: left out.
        {"ab\ncd", {{0, 1, 0, 9, "x"}, {5, 0, 5, 1, "x"}}, "ab\ncd", 0},
        {"abcd", {{0, 0, 0, 3, "x"}, {0, 2, 0, 4, "y"}}, "aby", 1},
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

class ProjectModelReplaceTest : public project_test::ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        write("a.txt", "size=1\nsize=2\nsize=3\n");
        handle = &make();
    }
    void write(const QString& relative, const QByteArray& bytes) const
    {
        QFile file(root + u'/' + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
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
    replaceMatches(model, matches);
    // Opened as a tab, edited, not saved.
    EXPECT_EQ(model.tabs().buffers().value(QStringLiteral("a.txt")), QStringLiteral("size is 1\nsize=2\nsize is 3\n"));
    EXPECT_TRUE(model.tabs().isTabDirty(QStringLiteral("a.txt")));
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
    replaceMatches(model, {match("a.txt", 2, "size=2", 0, 4)});
    EXPECT_EQ(model.tabs().buffers().value(QStringLiteral("a.txt")), QStringLiteral("size is 1\n$1=2\nsize is 3\n"));
    model.tabs().showEditorNotice(QStringLiteral("before"));
    replaceMatches(model, {});
    EXPECT_EQ(model.tabs().editorNotice(), QStringLiteral("before"));
}

TEST_F(ProjectModelReplaceTest, ShowReplaceOpensTheSearchPageWithItsReplaceRow)
{
    ProjectModel& model = handle->root();
    model.layout().setLeftOpen(false);
    showReplace(model);
    EXPECT_TRUE(model.search().showsReplace());
    EXPECT_EQ(model.layout().navigatorMode(), NavigatorMode::search);
    EXPECT_TRUE(model.layout().leftOpen());
}

} // namespace wexly::project_model_replace_tests
