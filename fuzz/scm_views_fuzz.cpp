// SPDX-License-Identifier: GPL-3.0-or-later
// The source-control views over outside input, offscreen, in a folder that is no repository
// (so no git runs): the bytes as a status, a history and a stash list drawn as the page's
// rows with its texts; as a pair of patches in the diff view, one column and side by side,
// every row and button clicked; and as a conflicted file in the conflict view, every block's
// sides and buttons clicked and the resolution asked for. Nothing crashes or hangs.
#include "domain/diff/GitPatch.h"
#include "domain/diff/MergeConflict.h"
#include "models/git/SourceControlModel.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "ui/scm/ChangeListView.h"
#include "ui/scm/ConflictView.h"
#include "ui/scm/GitDiffView.h"
#include "ui/scm/ScmTexts.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAccessible>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <cstdlib>
#include <memory>

namespace scm_views_fuzz {

using namespace wexly;

namespace {

struct Stage {
    QTemporaryDir folder;
    MemoryPreferences preferences;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<ProjectModel> model;
    QString store; // the project's local store, a scratch folder of its own
};
Stage* stage = nullptr;

// Enough rows to reach every kind; more only slows each input down.
constexpr qsizetype maximumRows = 400;

void paint(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    widget.render(&image);
}

void click(QWidget* target, QPointF at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

void closeDialogs(QWidget& owner)
{
    for (QMessageBox* box : owner.findChildren<QMessageBox*>())
        box->reject();
}

// Every painted row read by a reader and clicked at its middle and near its right edge, where
// the buttons stand.
template <typename List>
void clickRows(List& list, QWidget& owner)
{
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(&list);
    const int count = tree ? std::min(tree->childCount(), 60) : 0;
    for (int i = 0; i < count; ++i) {
        QAccessibleInterface* row = tree->child(i);
        if (!row)
            continue;
        (void)row->text(QAccessible::Name);
        const QRect rect = list.accessibleRowRect(i);
        if (!list.rect().intersects(rect))
            continue;
        const QPoint offset = list.viewport()->pos();
        for (const QPoint at : {rect.center(), QPoint(rect.right() - 20, rect.center().y()), QPoint(rect.right() - 90, rect.center().y()),
                                QPoint(rect.left() + 30, rect.bottom() - 4)}) {
            click(list.viewport(), at - offset);
            closeDialogs(owner);
        }
    }
}

void pageRows(const QByteArray& statusBytes, const QByteArray& historyBytes)
{
    using Row = ChangeListView::Row;
    const GitRepository::Status status = GitRepository::parseStatus(statusBytes);
    QVector<Row> rows;
    const QList<SourceControlModel::Item> items = SourceControlModel::items(status);
    Row header;
    header.kind = Row::Kind::section;
    header.title = QStringLiteral("changes");
    header.inclusion = ScmTexts::overall(items);
    header.buttons = {ChangeListView::Button::discardAll};
    rows.append(header);
    for (const SourceControlModel::Item& item : items.mid(0, maximumRows)) {
        Row row;
        row.change = item.change;
        row.inclusion = item.inclusion;
        row.buttons = {ChangeListView::Button::discard};
        row.name = QStringLiteral("scm.item.") + item.change.path;
        rows.append(row);
    }
    for (const GitRepository::Stash& stash : GitRepository::parseStashes(historyBytes).mid(0, 20)) {
        Row row;
        row.kind = Row::Kind::stash;
        row.title = ScmTexts::plain(stash.message);
        row.buttons = {ChangeListView::Button::popStash, ChangeListView::Button::dropStash};
        row.key = QString::number(stash.index);
        rows.append(row);
    }
    for (const GitRepository::Commit& commit : GitRepository::parseLog(historyBytes).mid(0, 40)) {
        Row row;
        row.kind = Row::Kind::commit;
        row.title = ScmTexts::plain(commit.subject);
        row.detail = ScmTexts::plain(commit.author);
        row.trailing = ScmTexts::plain(commit.shortHash);
        row.key = commit.hash;
        rows.append(row);
    }
    for (const GitRepository::Change& change : GitRepository::parseNameStatus(historyBytes).mid(0, 40)) {
        Row row;
        row.kind = Row::Kind::commitFile;
        row.change = change;
        rows.append(row);
    }
    ChangeListView list;
    list.resize(300, 600);
    list.onClick = [](const Row&, std::optional<ChangeListView::Button>) {};
    // Change rows as runs made when drawn, as the page gives them; the others one by one.
    ChangeListView::Rows listRows;
    for (qsizetype i = 0; i < rows.size();) {
        if (rows[i].kind != Row::Kind::change) {
            listRows.append(rows[i++]);
            continue;
        }
        qsizetype end = i;
        while (end < rows.size() && rows[end].kind == Row::Kind::change)
            ++end;
        listRows.append(end - i, [rows, i](qsizetype k) { return rows[i + k]; });
        i = end;
    }
    list.setRows(std::move(listRows));
    paint(list);
    clickRows(list, list);

    const ScmTexts::CommitState state{status, items, QStringLiteral("m"), false, std::nullopt,
                                      SourceControlModel::canCommit(status, std::nullopt, QStringLiteral("m"), false),
                                      SCMListStyle::checkboxes};
    (void)ScmTexts::commitTitle(state);
    (void)ScmTexts::commitHint(state);
    (void)ScmTexts::syncTexts(status);
    (void)ScmTexts::pushMessage(status);
    (void)ScmTexts::discardMessage(status.unstaged);
}

void diffView(const QByteArray& staged, const QByteArray& unstaged, bool untracked)
{
    GitDiffView view(*stage->model, QStringLiteral("dir/f.txt"));
    view.goToLine = [](int) {};
    view.setPatches(GitPatch::parse(staged), GitPatch::parse(unstaged), untracked);
    for (const int width : {900, 500}) {
        view.resize(width, 500);
        paint(view);
        clickRows(*view.list(), view);
    }
}

void conflictView(const QByteArray& text)
{
    {
        QFile file(stage->folder.filePath(QStringLiteral("c.txt")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        file.write(text);
    }
    ConflictView view(*stage->model, QStringLiteral("c.txt"));
    view.resize(800, 600);
    paint(view);
    clickRows(*view.list(), view);
    view.chooseAll(MergeConflict::Choice::both);
    view.apply();
    paint(view);
}

} // namespace

int initialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    stage = new Stage;
    Preferences::setStandard(&stage->preferences);
    stage->store = ProjectLocalStore::useFreshRootOverride().value_or(QString());
    // The scratch folders go with the process. The stage itself is never destroyed: its model
    // would outlive the application object.
    std::atexit([] {
        if (!stage->store.isEmpty())
            QDir(stage->store).removeRecursively();
        QDir(stage->folder.path()).removeRecursively();
    });
    stage->settings = std::make_unique<AppSettings>(stage->preferences);
    Project project;
    project.rootURL = stage->folder.path();
    stage->model = std::make_unique<ProjectModel>(project, *stage->settings);
    return 0;
}

int testOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Four pieces, split at the first three form feeds: status, staged patch, unstaged patch
    // (also read as a history), conflicted text.
    const QList<QByteArray> parts = bytes.split('\f');
    const QByteArray status = parts.value(0);
    const QByteArray staged = parts.value(1);
    const QByteArray unstaged = parts.value(2);
    const QByteArray conflicted = parts.size() > 3 ? bytes.mid(status.size() + staged.size() + unstaged.size() + 3) : bytes;
    const bool untracked = size > 0 && (data[0] & 1);
    stage->settings->setDiffSideBySide(size > 1 && (data[1] & 1));
    stage->settings->setScmListStyle(size > 1 && (data[1] & 2) ? SCMListStyle::stagedSections : SCMListStyle::checkboxes);
    pageRows(status, unstaged);
    diffView(staged, unstaged, untracked);
    conflictView(conflicted);
    stage->model->setDiffTarget(std::nullopt);
    return 0;
}

} // namespace scm_views_fuzz
