// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/ProjectModelEditorNotices.h"

#include "models/git/GitStatus.h"
#include "models/project/EditorTabs.h"
#include "models/project/FakeEditor.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelNavigation.h"
#include "models/project/ProjectModelSupport.h"
#include "models/project/WindowLayout.h"
#include "services/git/GitTestSupport.h"
#include "services/platform/FakeClock.h"

namespace wexly::ProjectModelEditorNoticesTests {

using project_test::FakeEditor;

// The helpers put a file into a live editor at a given line and return the notice that blame
// leaves, so a test can compare the whole sentence.
class ProjectModelEditorNoticesTest : public project_test::EditorCommandFixture {
protected:
    // The file in a live editor on its unsaved or disk text, the caret at a line's start.
    std::shared_ptr<FakeEditor> openAt(ProjectModel& model, const QString& path, int caretLine)
    {
        // Read before open(), which is handed the text on disk. The unsaved text, if there is any,
        // is put back into the new editor afterwards.
        const QString text = model.tabs().currentText(path).value_or(QString::fromUtf8(disk(path)));
        std::shared_ptr<FakeEditor> editor = open(model, path, QString::fromUtf8(disk(path)));
        editor->content = text;
        editor->placeCaret(caretLine, 0);
        return editor;
    }
    QString blame(ProjectModel& model)
    {
        run([&](auto done) { showBlameOfCurrentLine(model, done); });
        // A missing notice becomes an empty string, so a comparison with an expected sentence
        // fails instead of reading an empty optional.
        return model.tabs().editorNotice().value_or(QString());
    }
};

TEST_F(ProjectModelEditorNoticesTest, EachNoticeClearsOnlyItselfFiveSecondsAfterItWasShown)
{
    FakeClock clock;
    // Notice timers run on the shared clock, so advance() lets them expire without real waiting.
    // The clock is in place before the model is made.
    SharedClockScope scope(clock);
    ProjectModel& model = make().root();
    EditorTabs& tabs = model.tabs();
    tabs.showEditorNotice(QStringLiteral("一"));
    clock.advance(2000);
    tabs.showEditorNotice(QStringLiteral("二"));
    // The first notice was shown at 0 ms, the second at 2000. At 5000 the first timer expires,
    // finds another text and leaves it. The second notice goes at 7000.
    clock.advance(3000);
    EXPECT_EQ(tabs.editorNotice(), QStringLiteral("二"));
    clock.advance(2000);
    EXPECT_FALSE(tabs.editorNotice());

    // The same text again within five seconds goes with the first showing's timer.
    tabs.showEditorNotice(QStringLiteral("同じ"));
    clock.advance(2000);
    tabs.showEditorNotice(QStringLiteral("同じ"));
    // 5000 ms after the first showing, but only 3000 after the second. The timer recognises its
    // notice by the text, so it clears the repeated one as well.
    clock.advance(3000);
    EXPECT_FALSE(tabs.editorNotice());
}

TEST_F(ProjectModelEditorNoticesTest, BlameTellsTheLastChangeOfTheCursorLine)
{
    gittest::GitHome home;
    // The repository's root lies above the project's.
    const QString top = root;
    // The project becomes a subfolder of the repository before the model is made. Its src/a.c is
    // app/src/a.c to git, so blame has to cope with the two different roots.
    root = top + QStringLiteral("/app");
    project.rootURL = root;
    QDir().mkpath(root + QStringLiteral("/src"));
    gittest::git(top, {"init", "-q"});
    gittest::write(root + QStringLiteral("/src/a.c"), "one\ntwo\n");
    gittest::git(top, {"add", "-A"});
    gittest::git(top, {"commit", "-q", "-m", "First\nbody"});
    gittest::write(root + QStringLiteral("/src/a.c"), "one\nchanged\n");
    gittest::write(root + QStringLiteral("/new.c"), "fresh\n");
    // A fixed date wording keeps the expected notice independent of the time of the run. The
    // setting is not tied to the model, so it is reset with an empty function further down.
    setBlameDateText([](double) { return QStringLiteral("3 日前"); });

    ProjectModel& model = make().root();
    bool refreshed = false;
    // The refresh is asynchronous, and the blame checks below rely on the repository it finds.
    model.gitStatus().refresh([&] { refreshed = true; });
    ASSERT_TRUE(project_test::waitFor([&] { return refreshed; }, 10000));
    ASSERT_TRUE(model.gitStatus().repository());
    const QString hash = QString::fromUtf8(gittest::git(top, {"rev-parse", "HEAD"})).trimmed().left(7);

    openAt(model, QStringLiteral("src/a.c"), 0);
    EXPECT_EQ(blame(model), QStringLiteral("Tester · 3 日前 · First（%1）").arg(hash));
    openAt(model, QStringLiteral("src/a.c"), 1);
    EXPECT_EQ(blame(model), QStringLiteral("この行はまだコミットしていません"));
    openAt(model, QStringLiteral("new.c"), 0);
    EXPECT_EQ(blame(model), QStringLiteral("この行の記録がありません（まだコミットしていないファイルです）"));
    // Unsaved lines may not be git's lines.
    model.tabs().editorTextChanged(QStringLiteral("src/a.c"), root + QStringLiteral("/src/a.c"), QStringLiteral("zero\none\n"));
    openAt(model, QStringLiteral("src/a.c"), 0);
    EXPECT_EQ(blame(model), QStringLiteral("Tester · 3 日前 · First（%1）（保存前の本文とは行がずれることがあります）").arg(hash));
    setBlameDateText({});

    // A file outside the repository's folder.
    model.tabs().openFile(QStringLiteral("/etc/hostname"));
    // The editor is registered by hand under the absolute path, as openAt() builds on files of the
    // project. The list keeps a shared pointer to it.
    live.push_back(std::make_shared<FakeEditor>(QStringLiteral("x")));
    model.editors()[QStringLiteral("/etc/hostname")] = live.back();
    EXPECT_EQ(blame(model), QStringLiteral("Git のリポジトリの中のファイルではありません"));
}

TEST_F(ProjectModelEditorNoticesTest, BlameOutsideARepositoryTellsSo)
{
    ProjectModel& model = make().root();
    gittest::write(root + QStringLiteral("/a.c"), "x\n");
    openAt(model, QStringLiteral("a.c"), 0);
    EXPECT_EQ(blame(model), QStringLiteral("Git のリポジトリの中のファイルではありません"));
}

TEST_F(ProjectModelEditorNoticesTest, TheDiffToggleAndTheProblemsToggle)
{
    ProjectModel& model = make().root();
    gittest::write(root + QStringLiteral("/a.c"), "x\n");
    gittest::write(root + QStringLiteral("/b.c"), "y\n");
    toggleDiffOfActiveFile(model); // no tab: nothing
    EXPECT_FALSE(model.diffTarget());

    // A file without a tab gets one, with no jump recorded.
    model.layout().setSurface(Surface::board);
    showDiff(model, QStringLiteral("a.c"));
    EXPECT_EQ(model.tabs().activeTabPath(), QStringLiteral("a.c"));
    EXPECT_EQ(model.layout().surface(), Surface::editor);
    EXPECT_EQ(model.diffTarget(), QStringLiteral("a.c"));
    EXPECT_TRUE(model.jumpHistory().backStack.isEmpty());
    toggleDiffOfActiveFile(model);
    EXPECT_FALSE(model.diffTarget());
    toggleDiffOfActiveFile(model);
    EXPECT_EQ(model.diffTarget(), QStringLiteral("a.c"));

    model.tabs().openFile(QStringLiteral("b.c"));
    model.layout().setSurface(Surface::board);
    // a.c already has a tab behind b.c. It is activated again instead of opened twice, so the list
    // still holds 2 tabs.
    showDiff(model, QStringLiteral("a.c"));
    EXPECT_EQ(model.tabs().activeTabPath(), QStringLiteral("a.c"));
    EXPECT_EQ(model.layout().surface(), Surface::editor);
    EXPECT_EQ(model.tabs().list().size(), 2);

    // Closes the left panel if it is open, so that toggleProblems has to open it itself.
    if (model.layout().leftOpen())
        model.layout().togglePanel(PanelSide::left);
    toggleProblems(model);
    EXPECT_EQ(model.layout().navigatorMode(), NavigatorMode::problems);
    EXPECT_TRUE(model.layout().leftOpen());
    // The second toggle goes back to the file tree and leaves the panel open; it does not undo the
    // opening.
    toggleProblems(model);
    EXPECT_EQ(model.layout().navigatorMode(), NavigatorMode::tree);
    EXPECT_TRUE(model.layout().leftOpen());
}

} // namespace wexly::ProjectModelEditorNoticesTests
