// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/ProjectModelEditorNotices.h"
#include "services/localization/UIText.h"

#include "models/git/GitStatus.h"
#include "models/project/EditorCommandText.h"
#include "models/project/EditorHandle.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelNavigation.h"
#include "models/project/WindowLayout.h"
#include "services/git/GitRepository.h"
#include "services/project/FileTree.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>

#include <algorithm>
#include <limits>

namespace wexly {

namespace {

// Answers editor commands either with a notice or with a change of what the window shows. Blame
// turns the cursor into a path relative to the repository and a line counted from 1, asks Git
// asynchronously and words the answer, with its date written by a replaceable hook. That hook is
// one static shared by all models, made on first use and read without a lock. The diff commands
// give no notice; they work through the tabs, the layout and the model's diff target.
std::function<QString(double)>& blameDateTextHook()
{
    static std::function<QString(double)> hook;
    return hook;
}

// Without a hook the seconds become milliseconds and are shown as a date in local time: 86400
// gives 86400000 ms, which is 1970/01/02 in UTC.
QString blameDate(double seconds)
{
    if (const std::function<QString(double)>& hook = blameDateTextHook())
        return hook(seconds);
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000)).toString(QStringLiteral("yyyy/MM/dd"));
}

QString notInRepository() { return UIText::l(QStringLiteral("Git のリポジトリの中のファイルではありません")); }

} // namespace

// Replaces the hook for all windows from the next notice on; an empty function brings the calendar
// date back.
void setBlameDateText(std::function<QString(double secondsSince1970)> text) { blameDateTextHook() = std::move(text); }

void showBlameOfCurrentLine(ProjectModel& model, std::function<void()> done)
{
    // For the early returns only: it refers to the parameter `done`, which ends with this call.
    // The blame callback therefore carries its own copy.
    const auto finish = [&done] {
        if (done)
            done();
    };
    const std::optional<EditorTab> tab = model.tabs().activeTab();
    const std::shared_ptr<EditorHandle> editor = activeEditor(model);
    const std::optional<LSPPosition> cursor = editor ? EditorCommandText::cursorPosition(*editor) : std::nullopt;
    if (!tab || !cursor) {
        finish();
        return;
    }
    const std::optional<GitRepository> repository = model.gitStatus().repository();
    // Root and file go through the same canonicalPath, so that the prefix test compares like with
    // like. The added slash keeps a sibling out: with root /home/u/app, /home/u/app2/x.cpp does
    // not match.
    const QString root = repository ? FileTree::canonicalPath(repository->root) : QString();
    const QString file = FileTree::canonicalPath(tab->url);
    if (!repository || root.isEmpty() || !file.startsWith(root + u'/')) {
        model.tabs().showEditorNotice(notInRepository());
        finish();
        return;
    }
    // Skips the root and its slash: /home/u/app is 11 characters long, so /home/u/app/src/a.cpp is
    // cut from 12 on and leaves src/a.cpp.
    const QString path = file.mid(root.size() + 1);
    const QPointer<ProjectModel> self(&model);
    const QString tabPath = tab->path;
    const int line = int(std::min<qint64>(cursor->line, std::numeric_limits<int>::max() - 1)) + 1;
    repository->blame(path, line, &model, [self, tabPath, done](std::optional<GitRepository::BlameLine> blame) {
        if (self) {
            QString notice;
            if (!blame)
                notice = UIText::l(QStringLiteral("この行の記録がありません（まだコミットしていないファイルです）"));
            else if (std::all_of(blame->commit.cbegin(), blame->commit.cend(), [](QChar c) { return c == u'0'; }))
                notice = UIText::l(QStringLiteral("この行はまだコミットしていません"));
            else {
                notice = UIText::l(QStringLiteral("%@（%@）"),
                                   {EditorCommandText::plainNotice(blame->author + QStringLiteral(" · ") + blameDate(blame->date) +
                                                                   QStringLiteral(" · ") + blame->summary),
                                    EditorCommandText::plainNotice(blame->commit.left(7))});
                if (self->tabs().isTabDirty(tabPath))
                    notice += UIText::l(QStringLiteral("（保存前の本文とは行がずれることがあります）"));
            }
            self->tabs().showEditorNotice(notice);
        }
        if (done)
            done();
    });
}

// An open tab is only activated, and the surface is switched explicitly in case something else
// covers the editor. The diff target is set last, once the file's tab has been asked for.
void showDiff(ProjectModel& model, const QString& path)
{
    const bool open = std::any_of(model.tabs().list().cbegin(), model.tabs().list().cend(),
                                  [&](const EditorTab& tab) { return tab.path == path; });
    if (open) {
        model.tabs().setActiveTabPath(path);
        model.layout().setSurface(Surface::editor);
    } else {
        model.tabs().openFile(path);
    }
    model.setDiffTarget(path);
}

void toggleDiffOfActiveFile(ProjectModel& model)
{
    const std::optional<QString> path = model.tabs().activeTabPath();
    if (!path)
        return;
    // Switches off only the active file's own diff. With a.cpp active and b.cpp's diff set, the
    // first call moves to a.cpp's diff and the second clears it.
    if (model.diffTarget() == path)
        model.setDiffTarget(std::nullopt);
    else
        showDiff(model, *path);
}

void toggleProblems(ProjectModel& model) { model.layout().toggleNavigator(NavigatorMode::problems); }

} // namespace wexly
