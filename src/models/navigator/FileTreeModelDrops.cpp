// SPDX-License-Identifier: GPL-3.0-or-later
// What drops and pastes bring into the tree, the copy of outside files, and the drop highlight.
#include "models/navigator/FileTreeModel.h"
#include "services/localization/UIText.h"
#include "models/navigator/TreeFiles.h"

#include "services/platform/BlockingWork.h"
#include "services/platform/Clock.h"
#include "services/platform/Trash.h"
#include "services/project/ProjectPaths.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>

namespace wexly {

namespace {

// Links resolved, so a link to the root or to a folder above it is seen for what it is.
QString resolvedOrClean(const QString& path)
{
    // A path that cannot be resolved is only tidied as text: "a/../b" becomes "b", while links in
    // it stay as they are.
    if (const std::optional<QString> resolved = ProjectPaths::resolved(path))
        return *resolved;
    return QDir::cleanPath(path);
}

// A copy that ends sooner than this shows no copying flag, because its end clears the token the
// timer checks.
constexpr int copyFlagDelayMs = 400;
// How long a drag rests on a closed folder before the folder opens.
constexpr int springLoadDelayMs = 700;

} // namespace

// The first kind that yields an item wins and the rest is ignored; the list is empty when nothing
// in the data is usable.
QList<DroppedItem> FileTreeModel::droppedItems(const QMimeData& data)
{
    // In order of preference: files by reference, a picture handed over as bytes (kept in the
    // drop folder), text, web addresses.
    QList<DroppedItem> items;
    const QList<QUrl> urls = data.urls();
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            items.append(DroppedItem::fromFile(url.toLocalFile()));
    }
    // One local file is enough to end here, so web addresses dropped along with it are left out.
    if (!items.isEmpty())
        return items;
    for (const char* type : {"image/png", "image/jpeg", "image/gif", "image/webp"}) {
        const QString format = QString::fromLatin1(type);
        if (!data.hasFormat(format))
            continue;
        // Cutting the six characters of "image/" leaves the extension: "image/jpeg" gives
        // "dropped.jpeg".
        const QString name = QStringLiteral("dropped.") + format.mid(6);
        // A picture that could not be kept does not end the search; the next format is tried, then
        // text and addresses.
        if (const auto kept = DroppedItem::keep(data.data(format), name))
            return {*kept};
    }
    // Text that comes with addresses is passed over, so a dragged link arrives as its address.
    if (data.hasText() && !data.hasUrls())
        return {DroppedItem::fromText(data.text())};
    for (const QUrl& url : urls) {
        if (url.isValid())
            items.append(DroppedItem::fromWeb(url));
    }
    return items;
}

// Items already under the root are moved and the others copied. Database rows and items without a
// file address are left out, and false means nothing was left or every copy was refused.
bool FileTreeModel::receiveDropped(const QList<DroppedItem>& items, const QString& folder)
{
    // The drop ends the hovering over every folder at once. A leave notice that arrives afterwards
    // finds no entry, which setDropTarget accepts.
    m_targetStack.clear();
    refreshDropTarget();
    QStringList urls;
    for (const DroppedItem& item : items) {
        if (item.isDatabaseRow())
            continue;
        if (const std::optional<QString> url = item.fileURL(m_root))
            urls.append(*url);
    }
    if (urls.isEmpty())
        return false;
    // With the slash, root "/a/app" does not claim "/a/app2/x". The root itself does not match
    // either and goes to copyOrAsk, which refuses to copy it below itself.
    const QString inside = QDir::cleanPath(m_root) + u'/';
    QStringList outside;
    for (const QString& url : urls) {
        if (QDir::cleanPath(url).startsWith(inside))
            move(QDir::cleanPath(url), folder);
        else
            outside.append(url);
    }
    // When everything was moved the list is empty, and copyOrAsk answers true for that.
    return copyOrAsk(outside, folder);
}

bool FileTreeModel::pasteFiles(const QMimeData& data)
{
    QStringList urls;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile())
            urls.append(QDir::cleanPath(url.toLocalFile()));
    }
    if (urls.isEmpty())
        return false;
    // With "/p/src" both copied and selected, the paste would aim at the folder's own inside;
    // stepping up to "/p" puts the copy beside it.
    QString destination = QDir::cleanPath(pasteDirectory());
    if (urls.contains(destination))
        destination = QFileInfo(destination).path();
    // Files pasted into the folder they come from are sure to meet their own name, so they get a
    // numbered one without a question. The others go through the conflict check.
    QStringList sameFolder;
    QStringList rest;
    for (const QString& url : urls)
        (QFileInfo(url).path() == destination ? sameFolder : rest).append(url);
    if (!sameFolder.isEmpty())
        copyIn(sameFolder, destination, false);
    if (!rest.isEmpty())
        return copyOrAsk(rest, destination);
    return true;
}

// True means that a copy was started, a question was put up or there was nothing to do; false
// means that every item was refused.
bool FileTreeModel::copyOrAsk(const QStringList& urls, const QString& folder)
{
    // Slashes on both sides make whole folder names count: "/p/a" may not go into "/p/a/b" or into
    // itself, but may go into "/p/ab".
    const QString target = resolvedOrClean(folder) + u'/';
    QStringList allowed;
    for (const QString& url : urls) {
        if (!target.startsWith(resolvedOrClean(url) + u'/'))
            allowed.append(url);
    }
    // Only the refused items are dropped; the allowed ones still go on below.
    if (allowed.size() != urls.size())
        setErrorMessage(UIText::l(QStringLiteral("フォルダを自分の中へはコピーできません")));
    if (allowed.isEmpty())
        return urls.isEmpty();
    QStringList conflicts;
    for (const QString& url : allowed) {
        const QString name = DroppedItem::readableName(url);
        if (TreeFiles::exists(folder + u'/' + name))
            conflicts.append(name);
    }
    // The question keeps all allowed files, not just the conflicting ones, since resolveIncoming
    // copies the whole batch with one answer. Until then nothing is copied.
    if (!conflicts.isEmpty()) {
        setPendingIncoming(IncomingFiles{allowed, folder, conflicts});
        return true;
    }
    // A name that gets taken after the check above is met again in copyIn, which numbers the new
    // file instead of replacing the old one.
    copyIn(allowed, folder, false);
    return true;
}

// Answers the question put up by copyOrAsk; no choice means the person cancelled.
void FileTreeModel::resolveIncoming(std::optional<ConflictChoice> choice)
{
    if (!m_pendingIncoming)
        return;
    // The copy is needed because the next line empties the member, while the files are still to be
    // handled.
    const IncomingFiles incoming = *m_pendingIncoming;
    setPendingIncoming(std::nullopt);
    if (!choice) {
        // Cancelling passes the files to discard too, as the copy loop does with each file it has
        // tried.
        for (const QString& url : incoming.urls)
            DroppedItem::discard(url);
        return;
    }
    copyIn(incoming.urls, incoming.directory, *choice == ConflictChoice::replace);
}

void FileTreeModel::setCopiedBytes(qint64 value)
{
    // The progress timer comes through here on each tick, so a count that stands still sends no
    // signal.
    if (m_copiedBytes == value)
        return;
    m_copiedBytes = value;
    emit copiedBytesChanged();
}

// Starts on the main thread, copies on a worker and returns through a queued call. The token names
// the newest copy: a second copyIn may begin while one runs, and then only the newer one owns the
// flag and the progress.
void FileTreeModel::copyIn(const QStringList& urls, const QString& folder, bool replacing)
{
    expand(folder);
    const QUuid token = QUuid::createUuid();
    m_copyToken = token;
    m_copyFlag = Clock::shared().startSingleShot(copyFlagDelayMs, [this, token] {
        if (m_copyToken == token)
            setCopyingIn(true);
    });
    // Dropping the token and the timer keeps the copying flag from rising for a copy that does not
    // start.
    if (!ProjectPaths::isInside(folder, m_root)) {
        m_copyToken.reset();
        m_copyFlag.reset();
        setErrorMessage(UIText::l(QStringLiteral("コピーできませんでした: %@"), {UIText::l(QStringLiteral("プロジェクトの外です"))}));
        return;
    }
    // The worker only carries self along; it is tested back on the main thread. The closed flag
    // and the counter are shared, so they stay valid for the worker even when the model goes
    // first.
    const QPointer<FileTreeModel> self(this);
    std::shared_ptr<std::atomic_bool> closed = m_closed;
    Trash* trash = &m_trash;
    auto counter = std::make_shared<std::atomic<qint64>>(0);
    m_copyCounter = counter;
    setCopiedBytes(0);
    // Reads the worker's count four times a second. A tick left from an older copy finds another
    // counter in place and changes nothing. Relaxed order is enough, as the number guards no other
    // data.
    m_copyProgress = Clock::shared().makeTimer(250, Clock::TimerKind::repeating, [this, counter] {
        if (m_copyCounter == counter)
            setCopiedBytes(counter->load(std::memory_order_relaxed));
    });
    m_copyProgress->start();
    BlockingWork::start([self, closed, trash, urls, folder, replacing, token, counter] {
        std::optional<QString> first;
        std::optional<QString> failure;
        for (const QString& url : urls) {
            // Looked at between files; copyItem gets the same flag for use within one.
            if (closed->load())
                break;
            const QString name = DroppedItem::readableName(url);
            QString destination = folder + u'/' + name;
            bool skip = false;
            // The person's choice decides here: replacing sends the old item to the trash first,
            // otherwise "a.txt" arrives as "a 2.txt".
            if (TreeFiles::exists(destination)) {
                if (replacing) {
                    // The trash is the main thread's in tests; the system one is safe anywhere.
                    const Expected<void, QString> moved = trash->moveToTrash(destination);
                    // If the old item cannot be trashed it stays where it is, and only this file
                    // is passed over.
                    if (!moved) {
                        failure = UIText::l(QStringLiteral("コピーできませんでした: %@"), {UIText::l(moved.error())});
                        skip = true;
                    }
                } else {
                    destination = uniqueDestination(name, folder);
                }
            }
            // One failed file does not stop the rest. The first file copied is selected at the
            // end, and the last problem is the one reported. A copy that left parts out counts as
            // copied and still reports them.
            if (!skip) {
                TreeFiles::CopyReport report;
                report.copiedBytes = counter.get();
                const Expected<void, QString> copied = TreeFiles::copyItem(url, destination, report, closed.get());
                if (!copied)
                    failure = UIText::l(QStringLiteral("コピーできませんでした: %@"), {UIText::l(copied.error())});
                else if (!first)
                    first = destination;
                if (!report.skipped.isEmpty())
                    failure = UIText::l(QStringLiteral("コピーできませんでした: %@"), {report.skipped.join(QStringLiteral(", "))});
            }
            DroppedItem::discard(url);
        }
        // The call is posted to the application, not to the model, because the model may be gone
        // by then. Testing self inside it, on the main thread, settles that.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, folder, token, first, failure] {
                if (!self)
                    return;
                // A newer copy took the token over: its flag stays until it ends.
                if (self->m_copyToken == token) {
                    self->m_copyToken.reset();
                    self->m_copyFlag.reset();
                    self->m_copyProgress.reset();
                    self->m_copyCounter.reset();
                    self->setCopyingIn(false);
                }
                // Done even when a newer copy owns the token, since this one's files are in the
                // folder all the same. A failure of nothing clears an older message.
                self->invalidate({folder});
                if (first)
                    self->setSelectedPath(*first);
                self->setErrorMessage(failure);
            },
            Qt::QueuedConnection);
    });
}

// ---- drop targets

void FileTreeModel::setDropTarget(const QString& folder, bool on)
{
    // Entering a folder may be told before leaving the last one. From a to b the stack is [a], [a,
    // b], then [b], so the highlight does not blink off. Removing the last match pairs each leave
    // with one enter.
    if (on) {
        m_targetStack.append(folder);
    } else {
        const qsizetype at = m_targetStack.lastIndexOf(folder);
        if (at >= 0)
            m_targetStack.removeAt(at);
    }
    refreshDropTarget();
}

void FileTreeModel::setBoardDragTarget(const std::optional<QString>& folder)
{
    if (m_boardDragTarget == folder)
        return;
    m_boardDragTarget = folder;
    emit boardDragTargetChanged();
    refreshDropTarget();
}

void FileTreeModel::refreshDropTarget()
{
    // A board drag outranks the stack; without one, the folder entered last wins.
    std::optional<QString> wanted = m_boardDragTarget;
    if (!wanted && !m_targetStack.isEmpty())
        wanted = m_targetStack.last();
    // Returning before the reset below lets a spring timer already running for this folder go on.
    if (wanted == m_dropTargetPath)
        return;
    m_springLoad.reset();
    // The highlight of the root starts at the file section, measured from the top of the list:
    // list at 100 and header at 140 give 40, a header scrolled above the list gives 0. It is set
    // before the target changes, so observers of the target find it ready.
    if (wanted == m_root && listAnchor) {
        if (const std::optional<Rect> list = listAnchor()) {
            const std::optional<Rect> header = filesHeaderAnchor ? filesHeaderAnchor() : std::nullopt;
            const double top = header ? std::max(0.0, header->minY() - list->minY()) : 0.0;
            if (top != m_rootHighlightTop) {
                m_rootHighlightTop = top;
                emit rootHighlightTopChanged();
            }
        }
    }
    setDropTargetPath(wanted);
    // The root and open folders have nothing to spring open. The timer checks the target again, as
    // the drag may have moved on.
    if (wanted && *wanted != m_root && !isExpanded(*wanted)) {
        const QString folder = *wanted;
        m_springLoad = Clock::shared().startSingleShot(springLoadDelayMs, [this, folder] {
            if (m_dropTargetPath == folder)
                expand(folder);
        });
    }
}

// Tells a row which edges of the highlighted block it draws. With target "a" open over "a/x" and
// "a/y", "a" has the top and "a/y" the bottom; a closed folder has both. Rows outside get nothing,
// nor does any row while the root is the target.
std::optional<FileTreeModel::DropBlock> FileTreeModel::dropBlock(const QString& row) const
{
    if (!m_dropTargetPath || *m_dropTargetPath == m_root)
        return std::nullopt;
    const QString& target = *m_dropTargetPath;
    DropBlock block;
    if (row == target)
        block.top = true;
    else if (!row.startsWith(target + u'/'))
        return std::nullopt;
    block.bottom = row == lastVisiblePath(target);
    return block;
}

// Follows the last child downwards as long as folders are open, and ends at a file, a closed
// folder or an open folder with no children.
QString FileTreeModel::lastVisiblePath(const QString& folder) const
{
    QString current = folder;
    while (isExpanded(current)) {
        const QList<FileNode> listed = children(current);
        if (listed.isEmpty())
            break;
        const FileNode last = listed.last();
        if (!last.isDirectory)
            return last.url;
        current = last.url;
    }
    return current;
}

// Measures the anchors at the moment of the call, skips rows that have no rectangle now, and
// leaves the decision to the overload below, which needs only plain values.
std::optional<QString> FileTreeModel::folder(Point windowPoint) const
{
    QList<QPair<Rect, QString>> rows;
    for (auto it = rowAnchors.cbegin(); it != rowAnchors.cend(); ++it) {
        if (!it->rect)
            continue;
        if (const std::optional<Rect> rect = it->rect())
            rows.append({*rect, it->folder});
    }
    return folder(windowPoint, listAnchor ? listAnchor() : std::nullopt,
                  filesHeaderAnchor ? filesHeaderAnchor() : std::nullopt, rows, m_root);
}

// With a list from 100 to 500 and a header from 140 to 164, a point at 120 hits nothing, 150 means
// the root, a row gives its own folder, and the blank space below the rows means the root again.
std::optional<QString> FileTreeModel::folder(Point point, std::optional<Rect> list, std::optional<Rect> header,
                                             const QList<QPair<Rect, QString>>& rows, const QString& root)
{
    if (!list || !list->contains(point))
        return std::nullopt;
    if (header) {
        if (header->contains(point))
            return root;
        // Above the file section, among the sections over it (top-left origin: smaller y).
        if (point.y < header->minY())
            return std::nullopt;
    }
    for (const auto& row : rows) {
        if (row.first.contains(point))
            return row.second;
    }
    return root;
}

// For files written by other means: the folder is read again and opened, then the first path is
// selected. An empty list leaves the selection alone.
void FileTreeModel::didWrite(const QStringList& paths, const QString& folder)
{
    invalidate({folder});
    expand(folder);
    if (!paths.isEmpty())
        setSelectedPath(paths.first());
}

} // namespace wexly
