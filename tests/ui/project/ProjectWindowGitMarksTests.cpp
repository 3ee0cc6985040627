// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/ProjectWindowParts.h"

#include "models/git/GitStatus.h"
#include "models/navigator/FileTreeModel.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"
#include "models/project/WindowLayout.h"
#include "services/git/GitTestSupport.h"
#include "models/project/EditorTabs.h"
#include "ui/design/Theme.h"
#include "ui/editor/EditorTabStrip.h"
#include "ui/editor/EditorView.h"
#include "ui/navigator/FileListView.h"
#include "ui/navigator/NavigatorView.h"
#include "ui/scm/SourceControlView.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

namespace wexly::project_window_git_marks_tests {

// Checks how git state reaches the navigator and the editor of the project window, with a real
// repository under the fixture's root. Both tests commit two files, make the model, attach it to a
// ProjectWindowParts and take one piece from it as a plain widget, which they cast to its real
// type. They then change a.txt, refresh the git status and compare that file with same.txt, which
// stays as committed. The refresh answers later through a callback, so what depends on it is read
// after the await.
class ProjectWindowGitMarksTest : public project_test::ProjectFixture {
protected:
    // A member rather than a local, so it is in place before a test body runs its first git
    // command and goes after the body's locals.
    gittest::GitHome home;
};

// Builds the context menu of the node row whose url is the given path and returns its action
// texts. A path without a row gives the single text "no row", which tells a missing row apart from
// a menu with no actions.
QStringList menuTexts(FileListView& list, const QString& path)
{
    for (const FileListView::Row& row : list.rows()) {
        if (row.kind != FileListView::Row::Kind::node || row.node.url != path)
            continue;
        // The menu gets no parent, so the unique_ptr alone owns it; the texts are copied out
        // before it goes.
        std::unique_ptr<QMenu> menu(list.menuFor(row.node, nullptr));
        QStringList texts;
        for (const QAction* action : menu->actions())
            texts << action->text();
        return texts;
    }
    return {QStringLiteral("no row")};
}

TEST_F(ProjectWindowGitMarksTest, TheTreeAnswersFromGitAndTheSourceControlModeShowsThePage)
{
    // Both files are committed first, so the later write to a.txt is a difference from HEAD and
    // not an untracked file.
    gittest::git(root, {"init", "-q"});
    gittest::write(root + "/a.txt", "a\n");
    gittest::write(root + "/same.txt", "s\n");
    gittest::git(root, {"add", "-A"});
    gittest::git(root, {"commit", "-q", "-m", "first"});
    project_test::ProjectHandle& handle = make();
    ProjectModel& model = handle;
    ProjectWindowParts parts;
    parts.attach(model);
    // Made without a parent and therefore owned here. It is declared after parts, so it is
    // destroyed before them.
    std::unique_ptr<QWidget> made(parts.make(ProjectWindowParts::Piece::navigator, nullptr));
    auto* navigator = qobject_cast<NavigatorView*>(made.get());
    ASSERT_TRUE(navigator);
    made->resize(280, 600);
    made->show();
    // Polls until the list has a row for a.txt. Before that the helper answers "no row", and the
    // menu checks below would say nothing about git.
    ASSERT_TRUE(project_test::waitFor([&] { return menuTexts(*navigator->fileList(), root + "/a.txt") != QStringList{"no row"}; }));

    const QString diff = QStringLiteral("変更を見る（HEAD との差分）");
    gittest::write(root + "/a.txt", "a changed\n");
    // The write alone gives the model no new answer. The await returns when the refresh calls
    // back, so the menus are built from the state after the change.
    gittest::await<bool>([&](auto done) { model.gitStatus().refresh([done] { done(true); }); });
    EXPECT_TRUE(menuTexts(*navigator->fileList(), root + "/a.txt").contains(diff));
    EXPECT_FALSE(menuTexts(*navigator->fileList(), root + "/same.txt").contains(diff));

    // Each entry into the mode makes the page afresh.
    model.layout().setNavigatorMode(NavigatorMode::sourceControl);
    QCoreApplication::processEvents();
    SourceControlView* page = navigator->findChild<SourceControlView*>();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isVisible());
    model.layout().setNavigatorMode(NavigatorMode::tree);
    model.layout().setNavigatorMode(NavigatorMode::sourceControl);
    // A page dropped with deleteLater stays a child until its deferred delete is delivered.
    // Delivering it here makes the count of one mean the new page alone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(navigator->findChildren<SourceControlView*>().size(), 1);
    EXPECT_NE(navigator->findChild<SourceControlView*>(), nullptr);
}

// The editor's tab names take git's colour of their files, dimmed on a tab not active, and
// follow git's next answer.
TEST_F(ProjectWindowGitMarksTest, TabNamesTakeTheirFilesGitColours)
{
    gittest::git(root, {"init", "-q"});
    gittest::write(root + "/a.txt", "a\n");
    gittest::write(root + "/same.txt", "s\n");
    gittest::git(root, {"add", "-A"});
    gittest::git(root, {"commit", "-q", "-m", "first"});
    project_test::ProjectHandle& handle = make();
    ProjectModel& model = handle;
    ProjectWindowParts parts;
    parts.attach(model);
    model.layout().setSurface(Surface::editor);
    std::unique_ptr<QWidget> made(parts.make(ProjectWindowParts::Piece::editor, nullptr));
    auto* editor = qobject_cast<EditorView*>(made.get());
    ASSERT_TRUE(editor);
    made->resize(900, 600);
    made->show();
    model.tabs().openFile(QStringLiteral("a.txt"));
    model.tabs().openFile(QStringLiteral("same.txt"));
    QCoreApplication::processEvents();
    // Looks the tab up anew on each call and takes the colour of the label that contains the path.
    // With no tab or no such label it returns an invalid colour, which fails the comparison with a
    // theme colour.
    const auto nameColour = [&](const QString& path) {
        EditorTabView* tab = editor->strip().tab(path);
        for (QLabel* label : tab ? tab->findChildren<QLabel*>() : QList<QLabel*>())
            if (label->text().contains(path))
                return label->palette().color(QPalette::WindowText);
        return QColor();
    };
    EditorTabView* a = editor->strip().tab(QStringLiteral("a.txt"));
    ASSERT_TRUE(a);
    // same.txt was opened last and is the active tab, so a.txt has the plain colour of an inactive
    // one. The theme colour is resolved against the tab widget to be comparable.
    EXPECT_EQ(nameColour(QStringLiteral("a.txt")), Theme::resolve(Theme::text2(), a)) << "clean and not active";

    gittest::write(root + "/a.txt", "a changed\n");
    gittest::await<bool>([&](auto done) { model.gitStatus().refresh([done] { done(true); }); });
    QCoreApplication::processEvents();
    // The colour is optional, so it is asserted before it is dereferenced below.
    const std::optional<ThemeColor> modified = Theme::gitColor(model.gitStatus().state(QStringLiteral("a.txt")));
    ASSERT_TRUE(modified);
    QColor dimmed = Theme::resolve(*modified, a);
    // Scales the alpha the colour already has: 1.0 becomes 0.8, and 0.5 would become 0.4.
    dimmed.setAlphaF(dimmed.alphaF() * 0.8f);
    EXPECT_EQ(nameColour(QStringLiteral("a.txt")), dimmed);
    // Activating a.txt lifts its dimming and makes same.txt the inactive tab. That file is clean,
    // so it shows the ordinary inactive colour.
    model.tabs().setActiveTabPath(QStringLiteral("a.txt"));
    QCoreApplication::processEvents();
    EXPECT_EQ(nameColour(QStringLiteral("a.txt")), Theme::resolve(*modified, a));
    EXPECT_EQ(nameColour(QStringLiteral("same.txt")), Theme::resolve(Theme::text2(), a));
}

} // namespace wexly::project_window_git_marks_tests
