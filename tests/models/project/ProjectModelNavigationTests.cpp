// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/ProjectModelNavigation.h"

#include "models/lsp/LanguageServers.h"
#include "models/project/EditorTabs.h"
#include "models/project/FakeEditor.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"
#include "models/project/ScriptedServer.h"
#include "models/project/WindowLayout.h"

#include <QtCore/QFile>

namespace wexly::ProjectModelNavigationTests {

using project_test::FakeEditor;

// Drives go-to, back and forward, definition and reference search over a project model with fake
// editors and, in the later tests, a scripted language server. A jump leaves its target as
// pendingLine and pendingColumn on the tab and does not move the fake caret, so tests read the
// target there and place the caret by hand. Carets and server ranges count from 0, while history
// entries, tabs and matches count from 1. The jump history is shared by the steps of a test, so
// their order matters.
class ProjectModelNavigationTest : public project_test::EditorCommandFixture {
protected:
    static QString lines(int count)
    {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QStringLiteral("line %1\n").arg(i + 1);
        return text;
    }
    // Returns a copy, so it must be called again after a jump to see the new pending place.
    // Without such a tab the result is a default one.
    static EditorTab tabOf(ProjectModel& model, const QString& path)
    {
        for (const EditorTab& tab : model.tabs().list())
            if (tab.path == path)
                return tab;
        return {};
    }
};

TEST_F(ProjectModelNavigationTest, GoToRaisesLineAndColumnToOneAndFocusesTheEditor)
{
    ProjectModel& model = make().root();
    goTo(model, 3, 1, 0); // no tab: nothing
    EXPECT_TRUE(model.tabs().list().isEmpty());
    open(model, QStringLiteral("a.c"), lines(5));
    // The request is a counter that grows with each wish for focus, so it is compared with its
    // earlier value and not with a fixed number.
    const int focus = model.layout().editorFocusRequest();
    goTo(model, 0, -3, 2);
    const EditorTab tab = tabOf(model, QStringLiteral("a.c"));
    EXPECT_EQ(tab.pendingLine, 1);
    EXPECT_EQ(tab.pendingColumn, 1);
    EXPECT_EQ(tab.pendingLength, 2);
    EXPECT_GT(model.layout().editorFocusRequest(), focus);
    EXPECT_TRUE(canUseEditorCommands(model));
    // The tab is still open, but with the board in front the editor commands must not apply to it.
    model.layout().setSurface(Surface::board);
    EXPECT_FALSE(canUseEditorCommands(model));
}

TEST_F(ProjectModelNavigationTest, PositionedJumpsRecordTheirOriginsAndBackAndForwardReplayThem)
{
    ProjectModel& model = make().root();
    JumpHistory& history = model.jumpHistory();
    const std::shared_ptr<FakeEditor> editor = open(model, QStringLiteral("a.c"), lines(100));

    // 51 jumps from 51 places keep the 50 newest.
    for (int i = 0; i < 51; ++i) {
        editor->placeCaret(i, 2);
        goTo(model, 90, 1, 0);
    }
    ASSERT_EQ(history.backStack.size(), 50);
    EXPECT_EQ(history.backStack.first(), (EditorLocation{QStringLiteral("a.c"), 2, 3}));
    EXPECT_EQ(history.backStack.last(), (EditorLocation{QStringLiteral("a.c"), 51, 3}));

    // Twice from one place: one entry, and each jump still clears the forward list.
    history.backStack.clear();
    editor->placeCaret(4, 0);
    goTo(model, 10, 1, 0);
    // Put in by hand, since the next jump adds no origin of its own and the cleared forward list
    // would otherwise not be noticed.
    history.forwardStack.append(EditorLocation{QStringLiteral("a.c"), 70, 1});
    goTo(model, 20, 1, 0);
    EXPECT_EQ(history.backStack, (QList<EditorLocation>{{QStringLiteral("a.c"), 5, 1}}));
    EXPECT_TRUE(history.forwardStack.isEmpty());

    // Back from line 21: the origin line 5 is opened, line 21 goes forward; forward returns.
    editor->placeCaret(20, 0);
    goBack(model);
    EXPECT_TRUE(history.backStack.isEmpty());
    EXPECT_EQ(history.forwardStack, (QList<EditorLocation>{{QStringLiteral("a.c"), 21, 1}}));
    EXPECT_EQ(tabOf(model, QStringLiteral("a.c")).pendingLine, 5);
    editor->placeCaret(4, 0);
    goForward(model);
    EXPECT_EQ(tabOf(model, QStringLiteral("a.c")).pendingLine, 21);
    EXPECT_EQ(history.backStack, (QList<EditorLocation>{{QStringLiteral("a.c"), 5, 1}}));
    EXPECT_TRUE(history.forwardStack.isEmpty());

    // Nothing to go to: nothing changes.
    goForward(model);
    EXPECT_EQ(history.backStack.size(), 1);

    // Without a live editor, back opens its target and pushes nothing forward.
    model.editors().clear();
    goBack(model);
    EXPECT_TRUE(history.backStack.isEmpty());
    EXPECT_TRUE(history.forwardStack.isEmpty());
    EXPECT_EQ(tabOf(model, QStringLiteral("a.c")).pendingLine, 5);
    // And a jump without an editor records nothing.
    goTo(model, 7, 1, 0);
    EXPECT_TRUE(history.backStack.isEmpty());
}

TEST_F(ProjectModelNavigationTest, ReferencesAreGroupedByFileOncePerPlaceWithTheirLineTexts)
{
    ProjectModel& model = make().root();
    write(QStringLiteral("src/a.c"), "int size;\nsize = 2;\nreturn size + size;\n");
    write(QStringLiteral("b.c"), "extern int size;\n");
    // Gives the same file a second path, to see that places are compared by the file they lead to.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/src/a.c"), root + QStringLiteral("/alias.c")));
    // A tab's unsaved text is read before the disk's.
    model.tabs().appendTab(QStringLiteral("b.c"), root + QStringLiteral("/b.c"));
    model.tabs().editorTextChanged(QStringLiteral("b.c"), root + QStringLiteral("/b.c"), QStringLiteral("extern long size;\n"));
    // Builds a location as a server sends it: lines and characters from 0, with the end just
    // behind the last character.
    const auto at = [](const QString& uri, qint64 line, qint64 from, qint64 toLine, qint64 to) {
        return LSPLocation{uri, LSPRange{{line, from}, {toLine, to}}};
    };
    const QString a = LanguageServers::uri(root + QStringLiteral("/src/a.c"));
    const QString b = LanguageServers::uri(root + QStringLiteral("/b.c"));
    const QList<LSPLocation> locations{
        at(b, 0, 12, 0, 16),
        at(a, 2, 14, 2, 18),
        at(a, 1, 0, 1, 4),
        // The same place through a link: listed once.
        at(LanguageServers::uri(root + QStringLiteral("/alias.c")), 1, 0, 1, 4),
        // A range over two lines: no highlight. A start past the line's end: clamped.
        at(a, 0, 4, 1, 2),
        at(a, 2, 7, 2, 11),
        at(a, 1, 40, 1, 44),
        // Not files of this machine, or leading out of the project: dropped.
        at(QStringLiteral("untitled:Untitled-1"), 0, 0, 0, 1),
        at(QStringLiteral("https://example.org/a.c"), 0, 0, 0, 1),
        at(QStringLiteral("file:../../etc/passwd"), 0, 0, 0, 1),
        // Lines that are not there, and numbers far out of range.
        at(a, 1000000000, 0, 1000000000, 4),
        at(a, -5, -3, -5, -1),
    };
    const QList<ProjectSearch::FileMatches> files = groupedMatches(model, locations);
    // The three addresses outside the project leave no group behind, not even an empty one.
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].path, QStringLiteral("b.c"));
    ASSERT_EQ(files[0].matches.size(), 1);
    EXPECT_EQ(files[0].matches[0].text, QStringLiteral("extern long size;"));
    // In the unsaved text "size" starts at 12, after "extern long ". On disk it would start at 11.
    EXPECT_EQ(files[0].matches[0].range, (ProjectSearch::TextRange{12, 4}));

    EXPECT_EQ(files[1].path, QStringLiteral("src/a.c"));
    // Line and column count from 1, while location and length mark the highlight inside the text
    // and count from 0.
    struct Row {
        int line, column;
        const char* text;
        qsizetype location, length;
    };
    const Row rows[] = {
        {1, 1, "", 0, 0},
        {1, 5, "int size;", 4, 0},
        {2, 1, "size = 2;", 0, 4},
        {2, 41, "size = 2;", 9, 0},
        {3, 8, "return size + size;", 7, 4},
        {3, 15, "return size + size;", 14, 4},
        {1000000001, 1, "", 0, 0},
    };
    // Fatal, since the loop indexes the matches by row.
    ASSERT_EQ(files[1].matches.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        const ProjectSearch::Match& match = files[1].matches[qsizetype(i)];
        EXPECT_EQ(match.line, rows[i].line);
        EXPECT_EQ(match.column, rows[i].column);
        EXPECT_EQ(match.text, QString::fromUtf8(rows[i].text));
        EXPECT_EQ(match.range, (ProjectSearch::TextRange{rows[i].location, rows[i].length}));
    }
}

// Adds nothing to its base; it gathers the tests that need a scripted server under a name of their
// own.
class ProjectModelNavigationServerTest : public ProjectModelNavigationTest {};

TEST_F(ProjectModelNavigationServerTest, DefinitionOpensTheFirstPlaceAndReferencesFillTheReferencesPage)
{
    // The address fills all the %1 places in the answers below.
    const QString b = LanguageServers::uri(root + QStringLiteral("/lib/b.scr"));
    project_test::ScriptedServer server(QStringLiteral(R"({"capabilities": {"definitionProvider": true, "referencesProvider": true},
        "answers": {"textDocument/definition": [
            {"uri": "%1", "range": {"start": {"line": 41, "character": 7}, "end": {"line": 41, "character": 10}}},
            {"uri": "%1", "range": {"start": {"line": 1, "character": 0}, "end": {"line": 1, "character": 1}}},
            {"uri": "file:///usr/include/stdio.h", "range": {"start": {"line": 0, "character": 0}, "end": {"line": 0, "character": 1}}}],
          "textDocument/references": [
            {"uri": "%1", "range": {"start": {"line": 1, "character": 4}, "end": {"line": 1, "character": 7}}},
            {"uri": "%1", "range": {"start": {"line": 0, "character": 0}, "end": {"line": 0, "character": 3}}}]}})")
                                          .arg(b));
    ProjectModel& model = make().root();
    write(QStringLiteral("lib/b.scr"), "foo\nbar foo\n");
    const std::shared_ptr<FakeEditor> editor = open(model, QStringLiteral("a.scr"), QStringLiteral("call foo\n"));
    editor->placeCaret(0, 6);
    editor->identifier = QStringLiteral("foo");

    run([&](auto done) { goToDefinition(model, done); });
    // Of the three places the server names, the first is opened and the others are ignored.
    EXPECT_EQ(model.tabs().activeTabPath(), QStringLiteral("lib/b.scr"));
    const EditorTab opened = tabOf(model, QStringLiteral("lib/b.scr"));
    EXPECT_EQ(opened.pendingLine, 42);
    EXPECT_EQ(opened.pendingColumn, 8);
    EXPECT_EQ(model.jumpHistory().backStack, (QList<EditorLocation>{{QStringLiteral("a.scr"), 1, 7}}));

    // The definition has moved to lib/b.scr, so the file with the symbol must be made active again
    // before its references are asked for.
    model.tabs().setActiveTabPath(QStringLiteral("a.scr"));
    // Puts the layout into the opposite state, so that the search has to switch the page and open
    // the panel itself.
    model.layout().setNavigatorMode(NavigatorMode::tree);
    if (model.layout().leftOpen())
        model.layout().togglePanel(PanelSide::left);
    run([&](auto done) { findReferences(model, done); });
    ASSERT_TRUE(model.referenceResults());
    EXPECT_EQ(model.referenceResults()->symbol, QStringLiteral("foo"));
    EXPECT_EQ(model.referenceResults()->total(), 2);
    ASSERT_EQ(model.referenceResults()->files.size(), 1);
    EXPECT_EQ(model.referenceResults()->files[0].matches[0].text, QStringLiteral("foo"));
    EXPECT_EQ(model.layout().navigatorMode(), NavigatorMode::references);
    EXPECT_TRUE(model.layout().leftOpen());
}

TEST_F(ProjectModelNavigationServerTest, EmptyAnswersTellWhatWasNotFound)
{
    // An empty list and an error from the server must both end as "nothing found", and not as a
    // wait without end.
    project_test::ScriptedServer server(QStringLiteral(R"({"capabilities": {"definitionProvider": true, "referencesProvider": true},
        "answers": {"textDocument/definition": [], "textDocument/references": {"error": {"code": -32603, "message": "boom"}}}})"));
    ProjectModel& model = make().root();
    const std::shared_ptr<FakeEditor> editor = open(model, QStringLiteral("a.scr"), QStringLiteral("call foo\n"));
    editor->identifier = QStringLiteral("foo");
    run([&](auto done) { goToDefinition(model, done); });
    EXPECT_EQ(model.tabs().editorNotice(), QStringLiteral("定義が見つかりません"));

    if (model.layout().leftOpen())
        model.layout().togglePanel(PanelSide::left);
    run([&](auto done) { findReferences(model, done); });
    // An empty result is still stored and its page still opened, so results of an earlier search
    // can't stay in view.
    ASSERT_TRUE(model.referenceResults());
    EXPECT_EQ(model.referenceResults()->total(), 0);
    EXPECT_EQ(model.layout().navigatorMode(), NavigatorMode::references);
    EXPECT_TRUE(model.layout().leftOpen());
    EXPECT_EQ(model.tabs().editorNotice(),
              QStringLiteral("「foo」の参照が見つかりません（Swift はパッケージの中のファイルでないと索引がなく、参照が出ません）"));

    // A language without any server.
    open(model, QStringLiteral("notes.txt"), QStringLiteral("plain\n"));
    // The callback must come here too, although no server is asked; otherwise this would wait in
    // vain.
    run([&](auto done) { goToDefinition(model, done); });
    EXPECT_EQ(model.tabs().editorNotice(), QStringLiteral("この言語では定義へ移動できません（言語サーバーがありません）"));
    // Called without a callback, and the notice is read on the next line, so it has to be set
    // before the call returns.
    findReferences(model);
    EXPECT_EQ(model.tabs().editorNotice(), QStringLiteral("この言語では参照を探せません（言語サーバーがありません）"));
}

} // namespace wexly::ProjectModelNavigationTests
