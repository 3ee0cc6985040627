// SPDX-License-Identifier: GPL-3.0-or-later
// The tree's file operations: creating and renaming inline, moving, duplicating, the trash,
// free names and the clipboard.
#include "models/navigator/FileTreeModel.h"
#include "services/localization/UIText.h"
#include "models/navigator/TreeFiles.h"

#include "services/platform/FileReveal.h"
#include "services/platform/Trash.h"
#include "services/project/ProjectPaths.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace wexly {

namespace {

// Works on the text alone: "/p/a/b.txt" gives "/p/a". A path ending in a slash would give itself
// and an empty last component, so paths are expected without one.
QString parentOf(const QString& path) { return QFileInfo(path).path(); }
QString lastComponent(const QString& path) { return QFileInfo(path).fileName(); }

// Spaces (Zs, the ideographic space too) and tabs at both ends; line breaks stay.
QString trimmedName(const QString& name)
{
    // A name made only of blanks moves start up to end and comes out empty, which validate then
    // refuses. Blanks inside the name stay.
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype start = 0;
    qsizetype end = name.size();
    while (start < end && blank(name[start]))
        ++start;
    while (end > start && blank(name[end - 1]))
        --end;
    return name.mid(start, end - start);
}

} // namespace

// Returns the message to show, or nothing when the name may be used. The name is trimmed here, so
// callers must build their path from the trimmed name too.
std::optional<QString> FileTreeModel::validate(const QString& name, const QString& folder,
                                               const std::optional<QString>& excluding) const
{
    const QString trimmed = trimmedName(name);
    if (trimmed.isEmpty())
        return UIText::l(QStringLiteral("名前を入力してください"));
    if (trimmed.contains(u'/') || trimmed.contains(u':'))
        return UIText::l(QStringLiteral("「/」「:」は使えません"));
    // The two dot names stand for the folder itself and its parent, and a null character would end
    // the name early in the system's file calls.
    if (trimmed == u"." || trimmed == u".." || trimmed.contains(QChar(0)))
        return UIText::l(QStringLiteral("この名前は使えません"));
    const QString candidate = folder + u'/' + trimmed;
    // An item does not collide with itself, although its own path exists.
    if (excluding && candidate == *excluding)
        return std::nullopt;
    // An early answer only: the name can still be taken before the file operation runs, so callers
    // handle that error as well.
    if (TreeFiles::exists(candidate))
        return UIText::l(QStringLiteral("同じ名前があります"));
    return std::nullopt;
}

// ---- inline creation and renaming

void FileTreeModel::beginCreating(Creation kind, const QString& folder)
{
    // Creating and renaming exclude each other: each one's start ends the other and clears the old
    // message.
    expand(folder);
    setErrorMessage(std::nullopt);
    setRenamingPath(std::nullopt);
    setCreating(Creating{folder, kind});
}

// Returns the new path, or nothing on refusal. A refused name leaves the creating state in place,
// so the person can correct it.
std::optional<QString> FileTreeModel::commitCreate(const QString& name)
{
    if (!m_creating)
        return std::nullopt;
    // A copy, because the parent is still needed after the state is cleared below.
    const Creating creating = *m_creating;
    if (const std::optional<QString> message = validate(name, creating.parent, std::nullopt)) {
        setErrorMessage(message);
        return std::nullopt;
    }
    const QString path = creating.parent + u'/' + trimmedName(name);
    // The result starts out as a refusal and is replaced only when the folder lies inside the
    // project. Moving, duplicating and trashing are built the same way, so a failed check needs no
    // branch of its own.
    Expected<void, QString> made = unexpected(QStringLiteral("プロジェクトの外には作れません"));
    if (ProjectPaths::isInside(creating.parent, m_root))
        made = creating.kind == Creation::folder ? TreeFiles::makeFolder(path) : TreeFiles::makeEmptyFile(path);
    if (!made) {
        // The untranslated text serves as the key for this error and must match the one TreeFiles
        // returns. It is shown as it is; other errors are wrapped in a general sentence.
        const bool taken = made.error() == QStringLiteral("同じ名前があります");
        setErrorMessage(taken ? UIText::l(made.error())
                            : UIText::l(QStringLiteral("作成できませんでした: %@"), {UIText::l(made.error())}));
        return std::nullopt;
    }
    setCreating(std::nullopt);
    setErrorMessage(std::nullopt);
    invalidate({creating.parent});
    setSelectedPath(path);
    return path;
}

void FileTreeModel::beginRenaming(const QString& path)
{
    setCreating(std::nullopt);
    setErrorMessage(std::nullopt);
    setSelectedPath(path);
    setRenamingPath(path);
}

void FileTreeModel::commitRename(const QString& path, const QString& name)
{
    const QString trimmed = trimmedName(name);
    // An unchanged name just closes the entry, without touching the disk.
    if (trimmed == lastComponent(path)) {
        setRenamingPath(std::nullopt);
        return;
    }
    const QString parent = parentOf(path);
    // On refusal the renaming path stays set, which keeps the entry open.
    if (const std::optional<QString> message = validate(trimmed, parent, path)) {
        setErrorMessage(message);
        return;
    }
    // A press that ended the entry may have selected another item first: that one stays.
    const std::optional<QString> pressed = m_selectedPath != path ? m_selectedPath : std::nullopt;
    // moveItem selects the new path itself, so the other selection has to be put back afterwards.
    if (moveItem(path, parent + u'/' + trimmed) && pressed)
        setSelectedPath(pressed);
    // Reached after a failed move too: the entry closes and the message from moveItem remains.
    setRenamingPath(std::nullopt);
}

// ---- moving

bool FileTreeModel::moveItem(const QString& from, const QString& to)
{
    Expected<void, QString> moved = unexpected(QStringLiteral("プロジェクトの外です"));
    // The parents are checked because the new path need not exist yet. The root is refused
    // outright.
    if (from != m_root && ProjectPaths::isInside(parentOf(from), m_root) && ProjectPaths::isInside(parentOf(to), m_root))
        moved = TreeFiles::moveNoReplace(from, to);
    if (!moved) {
        const bool taken = moved.error() == QStringLiteral("同じ名前があります");
        setErrorMessage(taken ? UIText::l(moved.error())
                            : UIText::l(QStringLiteral("移動できませんでした: %@"), {UIText::l(moved.error())}));
        return false;
    }
    setErrorMessage(std::nullopt);
    invalidate({parentOf(from), parentOf(to)});
    // A folder that was open stays open under its new path.
    if (m_expanded.remove(from)) {
        m_expanded.insert(to);
        emit expandedChanged();
    }
    setSelectedPath(to);
    // Told last, once the tree has its new state, with both paths relative to the root.
    if (onMove)
        onMove(relative(from), relative(to));
    return true;
}

void FileTreeModel::move(const QString& path, const QString& folder)
{
    // These moves change nothing or are impossible, and end without a message: into the same
    // folder, below itself, or into itself. The slash lets "/p/a" still go into "/p/ab".
    if (folder == parentOf(path) || folder.startsWith(path + u'/') || folder == path)
        return;
    const QString name = lastComponent(path);
    if (const std::optional<QString> message = validate(name, folder, std::nullopt)) {
        setErrorMessage(message);
        return;
    }
    moveItem(path, folder + u'/' + name);
    expand(folder);
}

// Does not try the plain name, as callers come here when it is taken. Nothing is reserved, so the
// answer holds only for the moment of the check. The copy worker calls this as well, so it must
// not come to depend on main thread state.
QString FileTreeModel::uniqueDestination(const QString& name, const QString& folder)
{
    // The extension is what follows the last dot, unless the dot leads the name.
    const qsizetype dot = name.lastIndexOf(u'.');
    // "a.txt" gives "a 2.txt" and "a.tar.gz" gives "a.tar 2.gz". ".env" and "a." count as having
    // no extension, so the number goes at the end: ".env 2".
    const bool hasExtension = dot > 0 && dot < name.size() - 1;
    const QString base = hasExtension ? name.left(dot) : name;
    const QString extension = hasExtension ? name.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = folder + u'/' + base + u' ' + QString::number(n) + extension;
        if (!TreeFiles::exists(candidate))
            return candidate;
    }
}

// Copies before it returns, unlike copyIn, and shows no progress.
void FileTreeModel::duplicate(const QString& path)
{
    const QString parent = parentOf(path);
    const QString destination = uniqueDestination(lastComponent(path), parent);
    TreeFiles::CopyReport report;
    Expected<void, QString> copied = unexpected(QStringLiteral("プロジェクトの外です"));
    if (ProjectPaths::isInside(parent, m_root))
        copied = TreeFiles::copyItem(path, destination, report);
    if (!copied) {
        setErrorMessage(UIText::l(QStringLiteral("複製できませんでした: %@"), {UIText::l(copied.error())}));
        return;
    }
    invalidate({parent});
    setSelectedPath(destination);
    // Parts left out do not undo the duplicate: it is listed and selected, and the message names
    // what is missing.
    if (!report.skipped.isEmpty())
        setErrorMessage(UIText::l(QStringLiteral("コピーできませんでした: %@"), {report.skipped.join(QStringLiteral(", "))}));
}

// ---- the trash

void FileTreeModel::confirmTrash(const QString& path) { setPendingTrash(path); }

// The second step after confirmTrash. The question is closed first, so it is gone whether or not
// the trash accepts the item.
void FileTreeModel::trash()
{
    if (!m_pendingTrash)
        return;
    const QString path = *m_pendingTrash;
    setPendingTrash(std::nullopt);
    Expected<void, QString> trashed = unexpected(QStringLiteral("プロジェクトの外です"));
    // The root cannot be trashed, nor can an item whose folder is outside the project.
    if (path != m_root && ProjectPaths::isInside(parentOf(path), m_root))
        trashed = m_trash.moveToTrash(path);
    if (!trashed) {
        setErrorMessage(UIText::l(QStringLiteral("ゴミ箱に入れられませんでした: %@"), {UIText::l(trashed.error())}));
        return;
    }
    invalidate({parentOf(path)});
    if (m_selectedPath == path)
        setSelectedPath(std::nullopt);
    if (onDelete)
        onDelete(relative(path));
}

// ---- clipboard

void FileTreeModel::rowWasPressed(QObject* focus)
{
    // A press made with no focus is noted apart, because an empty focus pointer alone would not
    // tell it from a focus object that has gone.
    m_rowPressed = true;
    m_pressedFocus = focus;
    m_pressedWithoutFocus = focus == nullptr;
}

void FileTreeModel::pressedElsewhere() { m_rowPressed = false; }

bool FileTreeModel::receivesClipboardCommands(QObject* focusNow) const
{
    // While a name is being typed, copy and paste belong to the entry.
    if (!m_rowPressed || m_renamingPath || m_creating)
        return false;
    if (m_pressedWithoutFocus)
        return focusNow == nullptr;
    // The tree answers only as long as the focus is where it was at the press.
    return m_pressedFocus && m_pressedFocus.data() == focusNow;
}

// Carries the file twice: as an address for programs that take files, and as its path for those
// that take text. Null without a selection.
std::unique_ptr<QMimeData> FileTreeModel::selectedFileData() const
{
    if (!m_selectedPath)
        return nullptr;
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl::fromLocalFile(*m_selectedPath)});
    data->setText(*m_selectedPath);
    return data;
}

bool FileTreeModel::copySelectedFile() const
{
    std::unique_ptr<QMimeData> data = selectedFileData();
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // The clipboard needs a GUI application; the cast gives null when there is none.
    if (!data || !app)
        return false;
    // The clipboard takes ownership of the data, hence the release.
    QGuiApplication::clipboard()->setMimeData(data.release());
    return true;
}

// A selected folder is the target itself, a selected file stands for its folder, and no selection
// means the root.
QString FileTreeModel::pasteDirectory() const
{
    if (!m_selectedPath)
        return m_root;
    if (TreeFiles::isFolder(*m_selectedPath))
        return *m_selectedPath;
    return parentOf(*m_selectedPath);
}

void FileTreeModel::copyPath(const QString& path, bool relativePath) const
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QGuiApplication::clipboard()->clear();
    QGuiApplication::clipboard()->setText(relativePath ? relative(path) : path);
}

void FileTreeModel::revealInFinder(const QString& path) const { FileReveal::reveal(path); }

} // namespace wexly
