// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/ProjectModelEditing.h"

#include "models/project/EditorTabs.h"
#include "models/project/FakeEditor.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelReplace.h"
#include "models/project/ProjectModelSupport.h"
#include "models/project/ProjectSeams.h"
#include "models/project/ScriptedServer.h"

#include <QtCore/QFile>

namespace wexly::ProjectModelEditingTests {

using project_test::FakeEditor;

// Tests call the editing functions directly with ranges they build themselves, on files under the
// temporary project root. The server tests below derive from this class for the same two helpers.
class ProjectModelEditingTest : public project_test::EditorCommandFixture {
protected:
    QString uri(const QString& relative) const { return LanguageServers::uri(root + u'/' + relative); }
    // Builds an edit within one line. The end column is exclusive, so edit(0, 4, 8, "width") turns
    // "int size;" into "int width;", and equal columns insert without removing anything.
    static TextEdit edit(qint64 line, qint64 from, qint64 to, const QString& text)
    {
        return TextEdit{LSPRange{{line, from}, {line, to}}, text};
    }
};

TEST_F(ProjectModelEditingTest, AChangeSetEditsEditorsAndBackgroundTabsAndNeverTheDisk)
{
    ProjectModel& model = make().root();
    const std::shared_ptr<FakeEditor> live = open(model, QStringLiteral("a.c"), QStringLiteral("int size;\n"));
    write(QStringLiteral("b.c"), "size\n");
    write(QStringLiteral("buffered.c"), "size\n");
    model.tabs().appendTab(QStringLiteral("buffered.c"), root + QStringLiteral("/buffered.c"));
    model.tabs().editorTextChanged(QStringLiteral("buffered.c"), root + QStringLiteral("/buffered.c"),
                                   QStringLiteral("// unsaved\nsize\n"));
    write(QStringLiteral("sjis.c"), QByteArray("\x83\x54\x83\x43\x83\x59\n"));
    write(QStringLiteral("real.c"), "size\n");
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/real.c"), root + QStringLiteral("/link.c")));
    QTemporaryDir outside;
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(outside.path() + QStringLiteral("/o.c")).open(QIODevice::WriteOnly);
    QFile(outside.path() + QStringLiteral("/linked.c")).open(QIODevice::WriteOnly);
    // The link's own path lies inside the project and only its target lies outside, so comparing
    // path prefixes without resolving links would let this one through.
    ASSERT_TRUE(QFile::link(outside.path() + QStringLiteral("/linked.c"), root + QStringLiteral("/out.c")));

    const LanguageServers::WorkspaceEdits changes{
        {uri("a.c"), {edit(0, 4, 8, "width")}},
        {uri("b.c"), {edit(0, 0, 4, "width")}},
        {uri("buffered.c"), {edit(1, 0, 4, "width")}},
        // Two URIs of one file, the same edit in both: made once.
        {uri("real.c"), {edit(0, 0, 4, "width")}},
        {uri("link.c"), {edit(0, 0, 4, "width")}},
        // A file that does not exist is edited as the empty text.
        {uri("new.c"), {edit(0, 0, 0, "width")}},
        // Not UTF-8: left alone, counted as skipped.
        {uri("sjis.c"), {edit(0, 0, 1, "width")}},
        // Outside the project, through "..", through a link, or not a file: skipped.
        {LanguageServers::uri(outside.path() + QStringLiteral("/o.c")), {edit(0, 0, 0, "width")}},
        {QStringLiteral("file:../../o.c"), {edit(0, 0, 0, "width")}},
        {uri("out.c"), {edit(0, 0, 0, "width")}},
        {QStringLiteral("https://example.org/a.c"), {edit(0, 0, 0, "width")}},
        // An empty list counts nowhere.
        {uri("empty.c"), {}},
    };
    const WorkspaceEditResult result = applyWorkspaceEdits(model, changes);
    // All three counts happen to be 5. Changed, with one edit each: a.c, b.c, buffered.c, new.c
    // and the file shared by real.c and link.c. Skipped: sjis.c, o.c, the ".." URI, out.c and the
    // https URI.
    EXPECT_EQ(result, (WorkspaceEditResult{5, 5, 5}));

    EXPECT_EQ(live->content, QStringLiteral("int width;\n"));
    EXPECT_EQ(live->appliedEdits.size(), 1);
    // b.c had no tab before. The change set gave it one, holding the edited text as unsaved
    // content.
    EXPECT_EQ(model.tabs().buffers().value(QStringLiteral("b.c")), QStringLiteral("width\n"));
    EXPECT_EQ(model.tabs().buffers().value(QStringLiteral("buffered.c")), QStringLiteral("// unsaved\nwidth\n"));
    EXPECT_EQ(model.tabs().buffers().value(QStringLiteral("real.c")), QStringLiteral("width\n"));
    EXPECT_EQ(model.tabs().buffers().value(QStringLiteral("new.c")), QStringLiteral("width"));
    EXPECT_FALSE(model.tabs().buffers().contains(QStringLiteral("sjis.c")));
    // The shared file is kept under its real path. A second buffer under the link's name would let
    // two tabs overwrite each other's saves.
    EXPECT_FALSE(model.tabs().buffers().contains(QStringLiteral("link.c")));
    for (const char* path : {"a.c", "b.c", "real.c", "new.c", "buffered.c"})
        EXPECT_TRUE(model.tabs().isTabDirty(QString::fromUtf8(path))) << path;
    // Background tabs: added at the end, the active tab unchanged.
    EXPECT_EQ(model.tabs().activeTabPath(), QStringLiteral("a.c"));
    EXPECT_EQ(disk("b.c"), "size\n");
    EXPECT_EQ(disk("real.c"), "size\n");
    EXPECT_EQ(disk("sjis.c"), QByteArray("\x83\x54\x83\x43\x83\x59\n"));
    // disk() gives "(missing)" for a file that does not exist, so the new file lives only in its
    // buffer until it is saved.
    EXPECT_EQ(disk("new.c"), "(missing)");
    // This reads through the link, so the empty result shows that the file outside the project was
    // not written either.
    EXPECT_EQ(disk("out.c"), "");
    // Saving the background tab writes the edited text over its baseline.
    EXPECT_TRUE(model.tabs().saveFile(QStringLiteral("b.c")));
    EXPECT_EQ(disk("b.c"), "width\n");
}

TEST_F(ProjectModelEditingTest, MergingByRealPathKeepsTheFirstURIAndEachEditOnce)
{
    write(QStringLiteral("real.c"), "x\n");
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/real.c"), root + QStringLiteral("/alias.c")));
    // The first edit replaces column 0, the second inserts at column 1 without removing anything.
    // They differ in range and text, so neither counts as a repeat of the other.
    const TextEdit one = edit(0, 0, 1, "y"), two = edit(0, 1, 1, "z");
    const LanguageServers::WorkspaceEdits merged = mergedByRealPath({
        {uri("real.c"), {one, two, one}},
        {uri("alias.c"), {two, edit(0, 0, 0, "w")}},
        {QStringLiteral("not a uri"), {one}},
    });
    // The alias entry comes first although real.c is listed first above, so the map's key order
    // decides, not the order of writing. Its edits "z" and "w" stay in place. From real.c only "y"
    // is added, once: its second "y" and its "z" are already there. A key that is no file URI
    // keeps its own entry.
    EXPECT_EQ(merged, (LanguageServers::WorkspaceEdits{
                          {uri("alias.c"), {two, edit(0, 0, 0, "w"), one}},
                          {QStringLiteral("not a uri"), {one}},
                      }));
}

// Adds nothing to its base; the tests that talk to a scripted server get a suite name of their
// own. Each of them sets up its server before it makes the model.
class ProjectModelEditingServerTest : public ProjectModelEditingTest {};

TEST_F(ProjectModelEditingServerTest, TheRenameFieldRenamesOnlyWithANewName)
{
    project_test::ScriptedServer server(QStringLiteral(R"({"capabilities": {"renameProvider": true}})"));
    ProjectModel& model = make().root();
    const std::shared_ptr<FakeEditor> editor = open(model, QStringLiteral("a.scr"), QStringLiteral("int size;\n"));
    // The editor reports no identifier yet, so no rename field opens and the notice asks for the
    // cursor to be put on one.
    beginRename(model);
    EXPECT_EQ(model.tabs().editorNotice(), QStringLiteral("名前を変える識別子にカーソルを置いてください"));
    editor->identifier = QStringLiteral("size");
    beginRename(model);
    // The field starts with the identifier under the cursor. That same text is what a submitted
    // name is compared with to tell whether anything changed.
    ASSERT_EQ(editor->renameInitial, QStringLiteral("size"));
    // A marker text: if it is still there after both submits, neither of them led to a notice of
    // its own.
    model.tabs().showEditorNotice(QStringLiteral("前"));
    // Unchanged or emptied: no request, so nothing is told.
    editor->submitRename(QStringLiteral("size"));
    editor->submitRename(QString());
    EXPECT_EQ(model.tabs().editorNotice(), QStringLiteral("前"));

    // The identifier is set here too, so the notice comes from the missing language server and not
    // from the earlier check for an identifier.
    open(model, QStringLiteral("notes.txt"), QStringLiteral("size\n"))->identifier = QStringLiteral("size");
    beginRename(model);
    EXPECT_EQ(model.tabs().editorNotice(), QStringLiteral("この言語では名前を変更できません（言語サーバーがありません）"));
}

TEST_F(ProjectModelEditingServerTest, ARenameReachesUnopenedFilesAndTellsWhatItChanged)
{
    QTemporaryDir outside;
    // Columns 4 to 8 are "size" in "int size;", and 11 to 15 are "size" in "extern int size;". The
    // third URI lies outside the project. One arg() call with three arguments replaces all markers
    // in a single pass, so a percent sign inside a URI is not taken for a marker.
    const QString changes = QStringLiteral(R"({"changes": {
        "%1": [{"range": {"start": {"line": 0, "character": 4}, "end": {"line": 0, "character": 8}}, "newText": "width"}],
        "%2": [{"range": {"start": {"line": 0, "character": 11}, "end": {"line": 0, "character": 15}}, "newText": "width"},
               {"range": {"start": {"line": 1, "character": 0}, "end": {"line": 1, "character": 4}}, "newText": "width"}],
        "%3": [{"range": {"start": {"line": 0, "character": 0}, "end": {"line": 0, "character": 0}}, "newText": "width"}]}})")
                                .arg(uri("a.scr"), uri("b.scr"), LanguageServers::uri(outside.path() + QStringLiteral("/c.scr")));
    project_test::ScriptedServer server(
        QStringLiteral(R"({"capabilities": {"renameProvider": true}, "answers": {"textDocument/rename": %1}})").arg(changes));
    ProjectModel& model = make().root();
    // b.scr exists only on disk, without a tab or an editor, so the rename has to read it from
    // there and open it in the background.
    write(QStringLiteral("b.scr"), "extern int size;\nsize = 1;\n");
    const std::shared_ptr<FakeEditor> editor = open(model, QStringLiteral("a.scr"), QStringLiteral("int size;\n"));
    editor->identifier = QStringLiteral("size");
    editor->placeCaret(0, 5);
    // The answer arrives asynchronously. The checks below hold only once performRename has called
    // its completion callback.
    run([&](auto done) { performRename(model, QStringLiteral("width"), done); });
    // The notice counts 2 files and 3 places: one place in a.scr and two in b.scr. The file
    // outside the project is not part of these numbers and is told separately as 1 file left
    // unchanged.
    EXPECT_EQ(model.tabs().editorNotice(),
              QStringLiteral("「width」に変更：2 ファイル 3 か所（未保存。Ctrl+Alt+S ですべて保存）。プロジェクトの外の 1 ファイルは変えていません"));
    EXPECT_EQ(editor->content, QStringLiteral("int width;\n"));
    EXPECT_EQ(model.tabs().buffers().value(QStringLiteral("b.scr")), QStringLiteral("extern int width;\nwidth = 1;\n"));
    EXPECT_TRUE(model.tabs().isTabDirty(QStringLiteral("b.scr")));
    // The rename leaves the disk as it was; b.scr has the new name only in its unsaved buffer.
    EXPECT_EQ(disk("b.scr"), "extern int size;\nsize = 1;\n");
}

TEST_F(ProjectModelEditingServerTest, RenameAnswersWithoutEditsOrWithErrorsAreTold)
{
    struct Row {
        const char* answer;
        const char* notice;
    };
    // An empty change map and a null result both mean that nothing was found to change, and share
    // one notice. In the error row \n sits in a raw string, so it is a JSON escape that becomes a
    // line break only when the answer is parsed; the notice shows a space in its place.
    const Row rows[] = {
        {R"({"changes": {}})", "変える所が見つかりません"},
        {"null", "変える所が見つかりません"},
        // The server's message on one line.
        {R"({"error": {"code": -32603, "message": "cannot rename\nhere"}})", "名前を変更できません：サーバの応答 -32603：cannot rename here"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        project_test::ScriptedServer server(
            QStringLiteral(R"({"capabilities": {"renameProvider": true}, "answers": {"textDocument/rename": %1}})")
                .arg(QString::fromUtf8(row.answer)));
        // Drops the model of the previous row, so that this row's model is a new one that meets
        // this row's server and answer.
        models.clear();
        ProjectModel& model = make().root();
        open(model, QStringLiteral("a.scr"), QStringLiteral("int size;\n"));
        // No identifier is set on this editor. performRename takes the new name directly and still
        // asks the server; the check for an identifier belongs to beginRename.
        run([&](auto done) { performRename(model, QStringLiteral("width"), done); });
        EXPECT_EQ(model.tabs().editorNotice(), QString::fromUtf8(row.notice));
    }
}

TEST_F(ProjectModelEditingServerTest, FixesAreOfferedInTheMenuAndAPickedOneIsApplied)
{
    // One action of each kind: disabled, carrying an edit, and carrying only a command. The edit
    // replaces columns 1 to 2, the dot in "p.x".
    const QString fix = QStringLiteral(R"([
        {"title": "disabled one", "disabled": {"reason": "no"}},
        {"title": "Use ->", "edit": {"changes": {"%1": [{"range": {"start": {"line": 0, "character": 1}, "end": {"line": 0, "character": 2}}, "newText": "->"}]}}},
        {"title": "Only a command", "command": {"title": "run", "command": "x.run"}}])")
                            .arg(uri("a.scr"));
    project_test::ScriptedServer server(QStringLiteral(R"({"capabilities": {"codeActionProvider": true, "executeCommandProvider": {"commands": ["x.run"]}, "textDocumentSync": 1},
        "answers": {"textDocument/codeAction": %1}})")
                                            .arg(fix));
    ProjectModel& model = make().root();
    const std::shared_ptr<FakeEditor> editor = open(model, QStringLiteral("a.scr"), QStringLiteral("p.x = 1;\n"));
    editor->placeCaret(0, 1);
    // Code actions need a server that is ready. Asked too early, showCodeActions gives a notice
    // that the language is not supported, as the next test shows.
    awaitServer(model, LanguageServers::Feature::codeAction, QStringLiteral("a.scr"));
    run([&](auto done) { showCodeActions(model, done); });
    // Two of the three answers reach the menu, since the disabled one is left out. The remaining
    // ones keep the server's order, which the indexes below rely on.
    ASSERT_EQ(editor->menuActions.size(), 2);
    EXPECT_EQ(editor->menuActions[0].title, QStringLiteral("Use ->"));
    EXPECT_EQ(editor->menuOffset, 1);

    run([&](auto done) {
        performCodeAction(model, editor->menuActions[0], *model.tabs().activeTab(),
                          DocumentLanguage::detect(root + QStringLiteral("/a.scr")), done);
    });
    EXPECT_EQ(editor->content, QStringLiteral("p->x = 1;\n"));
    // The fix touched one place in the active file, so the notice offers Ctrl+Z; the rename over
    // several files points to saving all instead.
    EXPECT_EQ(model.tabs().editorNotice(), QStringLiteral("「Use ->」：1 か所（未保存。Ctrl+Z で戻せます）"));

    // A fix that only runs a command tells nothing.
    model.tabs().showEditorNotice(QStringLiteral("前"));
    run([&](auto done) {
        performCodeAction(model, editor->menuActions[1], *model.tabs().activeTab(),
                          DocumentLanguage::detect(root + QStringLiteral("/a.scr")), done);
    });
    EXPECT_EQ(model.tabs().editorNotice(), QStringLiteral("前"));
}

TEST_F(ProjectModelEditingServerTest, OnlyDisabledFixesAreNoFixes)
{
    project_test::ScriptedServer server(QStringLiteral(R"({"capabilities": {"codeActionProvider": true},
        "answers": {"textDocument/codeAction": [{"title": "x", "disabled": {"reason": "no"}}]}})"));
    ProjectModel& model = make().root();
    const std::shared_ptr<FakeEditor> editor = open(model, QStringLiteral("a.scr"), QStringLiteral("p.x\n"));
    // Called before the server is ready, and without waiting: the notice is already there when the
    // call returns.
    showCodeActions(model);
    EXPECT_EQ(model.tabs().editorNotice(), QStringLiteral("この言語では直し方を出せません（言語サーバーが対応していません）"));
    awaitServer(model, LanguageServers::Feature::codeAction, QStringLiteral("a.scr"));
    // Now the server answers, but its one action is disabled. The notice changes to say that there
    // is no fix at this place, and no menu opens.
    run([&](auto done) { showCodeActions(model, done); });
    EXPECT_EQ(model.tabs().editorNotice(), QStringLiteral("ここで取れる直し方はありません"));
    EXPECT_TRUE(editor->menuActions.isEmpty());
}

TEST_F(ProjectModelEditingServerTest, FormattingFollowsTheIndentationAndRunsBeforeASave)
{
    // With echoFormattingOptions the server answers with an edit that inserts the options it
    // received at the start of the text, which makes them visible in the content.
    project_test::ScriptedServer server(
        QStringLiteral(R"({"capabilities": {"documentFormattingProvider": true}, "echoFormattingOptions": true})"));
    ProjectModel& model = make().root();
    const std::shared_ptr<FakeEditor> editor = open(model, QStringLiteral("a.scr"), QStringLiteral("x\n"));
    // The first value means tabs, the second is the width. A width of 0 is sent as tabSize 1, so
    // the server does not get a zero.
    editor->indent = IndentStyle{true, 0};
    // 0 is a valid number of edits, so -1 stands for a callback that has not run yet.
    int count = -1;
    formatActiveDocument(model, [&](int n) { count = n; });
    ASSERT_TRUE(test::spinUntil([&] { return count >= 0; }));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(editor->content, QStringLiteral("tabSize=1 insertSpaces=falsex\n"));
    EXPECT_EQ(model.tabs().editorNotice(), QStringLiteral("整形しました（1 か所、Ctrl+Z で戻せます）"));

    // Format on save: off formats nothing; on, the save writes the formatted text.
    editor->indent = IndentStyle{false, 2};
    editor->applyEdits({{0, 0, 0, 0, "y"}});
    // With the setting off, the save writes the typed "y" in front of the earlier text and adds no
    // new options.
    EXPECT_TRUE(model.tabs().saveFile(QStringLiteral("a.scr")));
    EXPECT_EQ(disk("a.scr"), "ytabSize=1 insertSpaces=falsex\n");
    model.settings().setEditorFormatOnSave(true);
    editor->applyEdits({{0, 0, 0, 0, "z"}});
    // The disk is checked right after the call, so saveFile returns only when formatting is done
    // and written. The text before it is "z" plus the old content; the new options, tabSize 2 with
    // spaces, land in front of the "z".
    EXPECT_TRUE(model.tabs().saveFile(QStringLiteral("a.scr")));
    EXPECT_EQ(disk("a.scr"), "tabSize=2 insertSpaces=truezytabSize=1 insertSpaces=falsex\n");

    // No live editor: nothing formatted.
    count = -1;
    // The count is checked without waiting: with no editor for the path, the callback runs before
    // the call returns.
    formatBeforeSave(model, QStringLiteral("other.scr"), [&](int n) { count = n; });
    EXPECT_EQ(count, 0);
}

TEST_F(ProjectModelEditingServerTest, AFormattingErrorIsToldEvenBeforeASave)
{
    project_test::ScriptedServer server(QStringLiteral(R"({"capabilities": {"documentFormattingProvider": true},
        "answers": {"textDocument/formatting": {"error": {"code": -32603, "message": "bad config"}}}})"));
    ProjectModel& model = make().root();
    const std::shared_ptr<FakeEditor> editor = open(model, QStringLiteral("a.scr"), QStringLiteral("x\n"));
    awaitServer(model, LanguageServers::Feature::formatting, QStringLiteral("a.scr"));
    model.settings().setEditorFormatOnSave(true);
    editor->applyEdits({{0, 0, 0, 0, "y"}});
    // A failed formatting does not hold back the save. It succeeds and writes the unformatted
    // "yx", and the error is told as a notice.
    EXPECT_TRUE(model.tabs().saveFile(QStringLiteral("a.scr")));
    EXPECT_EQ(disk("a.scr"), "yx\n");
    EXPECT_TRUE(model.tabs().editorNotice()->startsWith(QStringLiteral("整形できません：")));
}

} // namespace wexly::ProjectModelEditingTests
