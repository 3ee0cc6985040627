// SPDX-License-Identifier: GPL-3.0-or-later
// The editor tabs' unsaved texts: dirty marks, saving, reverting and reloading tabs, the
// unsaved-text backups and live previews, and the language servers' requests to show
// documents and messages.
#include "models/project/EditorTabs.h"

#include "domain/core/NativePath.h"
#include "domain/project/Project.h"
#include "models/project/FileReferences.h"
#include "models/project/ProjectSeams.h"
#include "models/project/UnsavedBackups.h"
#include "models/project/WindowLayout.h"
#include "services/localization/SystemReason.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"
#include "services/platform/ParallelWork.h"
#include "services/project/FileTree.h"
#include "services/project/ProjectFiles.h"
#include "services/project/SafeFile.h"

#include <QtCore/QSet>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <atomic>
#include <vector>

#include <sys/stat.h>

namespace wexly {

// A missing or non-regular file and bytes that are not valid UTF-8 both give nothing, while an
// empty file gives an empty text. Callers rely on that difference between "cannot be shown" and
// "has no text".
std::optional<QString> EditorTabs::readUTF8(const QString& path)
{
    const std::optional<QByteArray> bytes = SafeFile::readRegular(path);
    if (!bytes)
        return std::nullopt;
    // Stateless makes a multi-byte character cut off at the end of the bytes an error instead of a
    // state kept for a next call. The decoding itself runs when the result is turned into the
    // QString, so hasError() means something only after that line.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Returns a copy, so the result stays usable after a prompt or a formatter has replaced the tab
// list. It is a snapshot all the same: look the tab up again to learn whether it is still open.
std::optional<EditorTab> EditorTabs::tab(const QString& path) const
{
    for (const EditorTab& t : m_tabs)
        if (t.path == path)
            return t;
    return std::nullopt;
}

// Keeps the buffers and the dirty set together: a buffer makes the tab dirty, none clean.
void EditorTabs::setDirty(const QString& path, const std::optional<QString>& buffer)
{
    // A text given whole is the editor's no more; a clean tab's editor holds the recorded text.
    m_editorTexts.erase(path);
    bool changed = false;
    if (buffer) {
        m_buffers.insert(path, *buffer);
        if (!m_dirtyTabs.contains(path)) {
            m_dirtyTabs.insert(path);
            changed = true;
        }
    } else {
        m_buffers.remove(path);
        changed = m_dirtyTabs.remove(path);
    }
    // Signals only when the path entered or left the set, and after both containers agree. A new
    // text for a tab that is already dirty replaces its buffer without a signal.
    if (changed)
        emit dirtyTabsChanged();
}

bool EditorTabs::markDirty(const QString& path)
{
    const std::optional<EditorTab> open = tab(path);
    if (!open)
        return false;
    if (m_dirtyTabs.contains(path))
        return true;
    // A clean tab's editor shows the recorded text; a tab without an editor yet, its file's.
    std::optional<QString> text;
    if (const auto recorded = m_editorContents.constFind(open->url); recorded != m_editorContents.cend()) {
        // An empty record of a file with bytes is the stand-in of one that cannot be shown:
        // saving it would empty the file.
        if (!recorded->isEmpty() || QFileInfo(open->url).size() == 0)
            text = *recorded;
    } else {
        text = readUTF8(open->url);
    }
    if (!text)
        return false;
    // Goes straight to setDirty, since editorTextChanged would compare this text with the record,
    // find them equal and mark the tab clean.
    setDirty(path, *text);
    return true;
}

// Reserves the buffer's key with an empty text, because the key alone tells that a tab is dirty.
// The caller then has to store either the whole text or an entry in m_editorTexts from which
// takeEditorText can fill it.
void EditorTabs::markDirtyInEditor(const QString& path)
{
    // The text before this change goes now, not when someone next asks.
    m_buffers.insert(path, QString());
    if (!m_dirtyTabs.contains(path)) {
        m_dirtyTabs.insert(path);
        emit dirtyTabsChanged();
    }
}

// Fills in the reserved buffer at most once per change: `taken` stays true until the next editor
// change stores a fresh entry. An entry without a buffer is skipped, so reading never makes a
// clean tab look dirty. It is const because only the mutable caches change.
void EditorTabs::takeEditorText(const QString& path) const
{
    const auto found = m_editorTexts.find(path);
    if (found == m_editorTexts.end() || found->second.taken || !m_buffers.contains(path))
        return;
    m_buffers.insert(path, found->second.text ? found->second.text() : QString());
    found->second.taken = true;
}

// The loop may call takeEditorText because that changes m_buffers and a flag but neither adds nor
// removes entries of the map being walked. Inside the class m_buffers.contains() is enough to test
// for unsaved text, but reading a value has to go through here or bufferText().
const QHash<QString, QString>& EditorTabs::buffers() const
{
    for (const auto& [path, entry] : m_editorTexts)
        if (!entry.taken)
            takeEditorText(path);
    return m_buffers;
}

QString EditorTabs::bufferText(const QString& path) const
{
    takeEditorText(path);
    return m_buffers.value(path);
}

void EditorTabs::editorClosing(const void* editor)
{
    for (auto& [path, entry] : m_editorTexts) {
        if (entry.editor != editor)
            continue;
        // Has to come before the callbacks are cleared: with `text` gone, takeEditorText would
        // store an empty text as the tab's unsaved one.
        takeEditorText(path);
        // What is shared with the recorded text stays known for the next editor of the tab,
        // which starts from this very text.
        entry.editor = nullptr;
        entry.text = {};
        entry.matches = {};
    }
}

void EditorTabs::bumpRevision(const QString& path)
{
    reloadTabs([&path](const EditorTab& tab) { return tab.path == path; });
}

// Works on a copy and hands it to setTabs in one go, so `rebuild` sees the old list throughout and
// many rebuilt tabs make one update. Buffers, dirty marks and records are left alone; a caller
// that wants the unsaved text gone clears it first.
void EditorTabs::reloadTabs(const std::function<bool(const EditorTab&)>& rebuild)
{
    QList<EditorTab> tabs = m_tabs;
    for (EditorTab& t : tabs)
        if (rebuild(t)) {
            t.pendingLine.reset();
            ++t.revision;
        }
    setTabs(tabs);
}

void EditorTabs::recordEditorContent(const QString& absolutePath, const QString& text)
{
    // The shared start and end were counted against the old record and say nothing about the new
    // one. Forgetting them makes the next editor change compare the whole text once and count
    // afresh. Entries are keyed by tab path and records by absolute path, hence tabURL.
    for (auto& [path, entry] : m_editorTexts)
        if (tabURL(path) == absolutePath)
            entry.unchanged.reset();
    m_editorContents.insert(absolutePath, text);
}

void EditorTabs::restoreEditorContent(const QString& absolutePath, const std::optional<QString>& text)
{
    for (auto& [path, entry] : m_editorTexts)
        if (tabURL(path) == absolutePath)
            entry.unchanged.reset();
    if (text)
        m_editorContents.insert(absolutePath, *text);
    else
        m_editorContents.remove(absolutePath);
}

void EditorTabs::editorTextChanged(const QString& path, const QString& url, const QString& text)
{
    if (!hasTab(path))
        return;
    // Without a record there is nothing to be equal to, so the text counts as unsaved. With one,
    // typing back to the recorded text makes the tab clean again.
    const auto recorded = m_editorContents.constFind(url);
    if (recorded != m_editorContents.cend() && *recorded == text)
        setDirty(path, std::nullopt);
    else
        setDirty(path, text);
    // Scheduled for a clean result too: when the timer fires and finds no buffer, it removes the
    // backup an earlier change may have written.
    scheduleBackup(path, url);
    scheduleLivePreview(path);
}

void EditorTabs::editedTextsChanged(const QList<EditedText>& texts)
{
    QList<EditorTab> tabs = m_tabs;
    QSet<QString> open;
    for (const EditorTab& tab : std::as_const(tabs))
        open.insert(tab.path);
    // The set of open paths grows along with the list, so a path named twice in `texts` still gets
    // one tab.
    for (const EditedText& edited : texts) {
        if (!open.contains(edited.path)) {
            open.insert(edited.path);
            tabs.append(newTab(edited.path, edited.url));
        }
    }
    setTabs(tabs);
    bool dirtyChanged = false;
    for (const EditedText& edited : texts) {
        // An existing record is kept, since it is what the dirty mark is measured against.
        // Replacing it with the baseline of a later edit would change what counts as unsaved.
        if (!m_editorContents.contains(edited.url))
            recordEditorContent(edited.url, edited.baseline);
        m_editorTexts.erase(edited.path);
        // The step goes back to the text before the first of these edits while no editor took it.
        const auto step = m_undoSteps.constFind(edited.path);
        // Example: an edit from "a" to "b" stores the step {a, b}. A next edit from "b" to "c"
        // finds its `before` equal to the stored `after` and makes it {a, c}, so one undo returns
        // to "a". If the text was changed in between, the two differ and the step starts at the
        // new `before`.
        const QString base = step != m_undoSteps.constEnd() && step->after == edited.before ? step->before : edited.before;
        m_undoSteps.insert(edited.path, UndoStep{base, edited.text});
        if (m_editorContents.value(edited.url) == edited.text) {
            m_buffers.remove(edited.path);
            dirtyChanged |= m_dirtyTabs.remove(edited.path);
        } else {
            m_buffers.insert(edited.path, edited.text);
            if (!m_dirtyTabs.contains(edited.path)) {
                m_dirtyTabs.insert(edited.path);
                dirtyChanged = true;
            }
        }
        scheduleBackup(edited.path, edited.url);
        scheduleLivePreview(edited.path);
    }
    if (dirtyChanged)
        emit dirtyTabsChanged();
}

std::optional<EditorTabs::UndoStep> EditorTabs::takeUndoStep(const QString& path)
{
    const auto found = m_undoSteps.find(path);
    if (found == m_undoSteps.end())
        return std::nullopt;
    UndoStep step = std::move(*found);
    m_undoSteps.erase(found);
    return step;
}

// Decides whether the tab is dirty without fetching the whole text where it can. The entry keeps
// how many units at each end still equal the record, and each change can only shrink these counts.
// Example with the record "abcdef": typing X at 3 gives length 7, start 3 and end 3, so dirty;
// deleting it gives length 6 with 3 + 3 units shared, so clean without a comparison.
void EditorTabs::editorTextChanged(const QString& path, const QString& url, const EditorTextChange& change)
{
    if (!hasTab(path))
        return;
    const auto recorded = m_editorContents.constFind(url);
    // The text's length before this change. It has to match the length the counts were made on; if
    // it does not, a change was missed and the counts are dropped.
    const qsizetype before = change.length - change.inserted + change.removed;
    EditorText entry;
    if (!m_buffers.contains(path)) {
        // A clean tab's editor held the recorded text until this change.
        if (recorded != m_editorContents.cend() && before == recorded->size())
            entry.unchanged = std::pair{before, before};
    } else if (const auto found = m_editorTexts.find(path); found != m_editorTexts.end()) {
        entry = found->second;
        // Counted on another text than the one this change was made to.
        if (entry.length != before)
            entry.unchanged.reset();
    }
    if (!change.placed)
        entry.unchanged.reset();
    entry.editor = change.editor;
    entry.text = change.text;
    entry.matches = change.matches;
    entry.length = change.length;
    entry.taken = false;

    bool same = false;
    std::optional<QString> whole;
    if (recorded == m_editorContents.cend()) {
        same = false;
    } else if (entry.unchanged) {
        auto& [start, end] = *entry.unchanged;
        // Nothing before the change's position moved, so the shared start reaches at most that
        // far, and the shared end at most over the units after the inserted ones. A later change
        // elsewhere cannot widen them again, hence the minimum with the old counts.
        start = std::clamp<qsizetype>(std::min(start, change.start), 0, change.length);
        end = std::clamp<qsizetype>(std::min(end, change.length - change.start - change.inserted), 0, change.length);
        // Texts of different length cannot be equal, so only equal lengths need a look at the
        // middle. Example with the record "abcdef": deleting "cd" leaves 2 shared units at each
        // end, and typing "c" and "d" again brings the length back to 6, so just the 2 middle
        // units are compared in the editor.
        if (change.length == recorded->size()) {
            const qsizetype middle = change.length - start - end;
            same = middle <= 0 || (entry.matches && entry.matches(start, QStringView(*recorded).mid(start, middle)));
        }
    } else {
        // Not known: compared whole once, and what both share at the start and the end kept.
        whole = change.text ? change.text() : QString();
        const QStringView a(*whole), b(*recorded);
        same = a == b;
        // Both counts stay within the shorter text, and the end count stops where the start count
        // begins, so the indexes from the back never run below zero. For the text "aa" and the
        // record "aaa" this gives start 2 and end 0.
        const qsizetype shorter = std::min(a.size(), b.size());
        qsizetype start = std::mismatch(a.begin(), a.begin() + shorter, b.begin()).first - a.begin();
        qsizetype end = 0;
        while (end < shorter - start && a[a.size() - 1 - end] == b[b.size() - 1 - end])
            ++end;
        entry.unchanged = std::pair{start, end};
    }
    if (same) {
        setDirty(path, std::nullopt);
    } else {
        markDirtyInEditor(path);
        // The comparison already fetched the whole text, so it is kept and marked as taken, which
        // spares a second fetch. This follows markDirtyInEditor, which would otherwise overwrite
        // it with the empty text.
        if (whole) {
            m_buffers.insert(path, *whole);
            entry.taken = true;
        }
        m_editorTexts[path] = std::move(entry);
    }
    scheduleBackup(path, url);
    scheduleLivePreview(path);
}

// `nothing` means there is no unsaved text left to write and counts as success for saveFile;
// `stop` means the person cancelled or reloaded and counts as failure. Formatting and the prompt
// run other code, so the tab and its buffer are looked up again after each.
EditorTabs::SaveCheck EditorTabs::checkBeforeSave(const QString& path)
{
    if (!hasTab(path) || !m_buffers.contains(path))
        return SaveCheck::nothing;
    m_seams.formatBeforeSave(path);
    const std::optional<EditorTab> open = tab(path);
    if (!open || !m_buffers.contains(path))
        return SaveCheck::nothing;
    const QString url = open->url;
    if (const auto recorded = m_editorContents.constFind(url); recorded != m_editorContents.cend()) {
        // A file that is gone or cannot be read as UTF-8 gives no text to compare, so no question
        // is asked and the save goes on. The same holds for a tab without a record.
        const std::optional<QString> disk = readUTF8(url);
        if (disk && *disk != *recorded) {
            const ChangedOnDiskAnswer answer =
                changedOnDiskPrompt ? changedOnDiskPrompt(QFileInfo(url).fileName()) : ChangedOnDiskAnswer::cancel;
            if (answer == ChangedOnDiskAnswer::reload) {
                revertFile(path);
                return SaveCheck::stop;
            }
            if (answer == ChangedOnDiskAnswer::cancel)
                return SaveCheck::stop;
        }
        // The prompt may have let the person close the tab or type on.
        if (!hasTab(path) || !m_buffers.contains(path))
            return SaveCheck::nothing;
    }
    return SaveCheck::write;
}

EditorTabs::PendingSave EditorTabs::pendingSave(const QString& path) const
{
    PendingSave save;
    save.path = path;
    const std::optional<EditorTab> open = tab(path);
    save.url = open ? open->url : tabURL(path);
    save.text = bufferText(path);
    // A linked file is written where the link leads, so the link stays a link; the file keeps
    // its permissions, a missing file gets what the umask leaves. Inside the project no folder
    // swapped for a link meanwhile is written through.
    save.target = save.url;
    // A link that leads nowhere has an empty canonical path, so the target stays the link's own
    // path.
    if (const QFileInfo info(save.url); info.isSymLink() && !info.canonicalFilePath().isEmpty())
        save.target = info.canonicalFilePath();
    struct stat status {};
    // The mask keeps the permission bits together with set-user-ID, set-group-ID and sticky, and
    // drops the file type: a regular file's 0100644 becomes 0644. If stat fails, the mode stays
    // -1.
    if (::stat(NativePath::encode(save.target).constData(), &status) == 0)
        save.mode = int(status.st_mode & 07777);
    return save;
}

// Run only after the file is in place. Clearing the buffer comes first, so whatever the later
// calls set off already finds the tab clean; the server is given the text that was written, which
// no longer sits in m_buffers.
void EditorTabs::saved(const PendingSave& save)
{
    setDirty(save.path, std::nullopt);
    dropBackup(save.path);
    m_references.invalidate({save.url});
    m_seams.scheduleGitRefresh(150);
    m_seams.languageServerDidSave(save.url, save.text);
}

void EditorTabs::saveFailed(const PendingSave& save, int error)
{
    // The system's reason; a folder that is gone (the project's own too) is named.
    QString reason;
    const QString folder = QFileInfo(save.target).path();
    struct stat status {};
    // ENOENT alone does not tell what is missing, so the folder is checked before it is blamed.
    // When the folder exists, the system's reason is used, and with an error of 0 the alert goes
    // out with an empty reason.
    if (error == ENOENT && ::stat(NativePath::encode(folder).constData(), &status) != 0)
        reason = UIText::l(QStringLiteral("保存先のフォルダ「%@」がありません"), {NativePath::shown(QFileInfo(folder).fileName())});
    else if (error != 0)
        reason = SystemReason::described(error);
    emit saveFailureAlert(
        UIText::l(QStringLiteral("「%@」を保存できませんでした"), {NativePath::shown(QFileInfo(save.url).fileName())}),
        reason);
}

bool EditorTabs::saveFile(const QString& path)
{
    const SaveCheck check = checkBeforeSave(path);
    if (check != SaveCheck::write)
        return check == SaveCheck::nothing;
    const PendingSave save = pendingSave(path);
    m_editorContents.insert(save.url, save.text);
    // Cleared first, so a failure that sets no errno is not reported with a reason left over from
    // an earlier call.
    errno = 0;
    if (!ProjectFiles::writeFile(m_project.rootURL, save.target, save.text.toUtf8(), save.mode)) {
        saveFailed(save, errno);
        return false;
    }
    saved(save);
    return true;
}
void EditorTabs::requestCloseTab(const QString& path)
{
    const std::optional<EditorTab> open = tab(path);
    if (!open)
        return;
    if (m_dirtyTabs.contains(path)) {
        const CloseAnswer answer = closeQuestion ? closeQuestion(QFileInfo(open->url).fileName()) : CloseAnswer::cancel;
        // A save that fails or is stopped keeps the tab open with its text. Discard skips the save
        // and goes straight to closing.
        if (answer == CloseAnswer::cancel || (answer == CloseAnswer::save && !saveFile(path)))
            return;
    }
    closeTab(path);
}

void EditorTabs::closeActiveTabOrWindow()
{
    if (m_layout.surface() == Surface::editor && m_activeTabPath) {
        // Runs after the command returns, as the question may take its time.
        const QPointer<EditorTabs> self(this);
        // The path is copied now, since another tab may be active by the time the queued call
        // runs; the tab meant is the one active when the command was given.
        const QString path = *m_activeTabPath;
        QMetaObject::invokeMethod(
            this, [self, path] {
                if (self)
                    self->requestCloseTab(path);
            },
            Qt::QueuedConnection);
        return;
    }
    QWindow* target = m_layout.window ? m_layout.window.data() : QGuiApplication::focusWindow();
    if (target)
        target->close();
}

void EditorTabs::saveActiveFile()
{
    if (m_layout.surface() == Surface::editor && m_activeTabPath)
        (void)saveFile(*m_activeTabPath);
}

// The questions come first, file by file in tab order; then the texts of those that may be
// written are filled and synced together and put in place in tab order, up to the first that
// fails, so no file after a failed one is written.
bool EditorTabs::saveAll()
{
    // A copy, because formatting and the questions can change m_tabs while the loop runs.
    const QList<EditorTab> tabs = m_tabs;
    QStringList ready;
    bool stopped = false;
    for (const EditorTab& t : tabs) {
        if (!m_dirtyTabs.contains(t.path))
            continue;
        const SaveCheck check = checkBeforeSave(t.path);
        if (check == SaveCheck::stop) {
            // Ends the questions but not the saving: tabs already in `ready` are still written
            // below, and the result is false because not everything was saved.
            stopped = true;
            break;
        }
        if (check == SaveCheck::write)
            ready.append(t.path);
    }
    // The texts as they are now: a question may have let the person type on.
    std::vector<PendingSave> saves;
    for (const QString& path : std::as_const(ready))
        if (hasTab(path) && m_buffers.contains(path))
            saves.push_back(pendingSave(path));
    // Sized before the threads start, so each thread writes only the slots of the indexes it drew
    // and the vectors never reallocate under it.
    std::vector<std::optional<SafeFile::PreparedWrite>> prepared(saves.size());
    std::vector<int> failures(saves.size(), 0);
    {
        // The texts are encoded and the root is copied on the main thread, so the workers never
        // touch the model, which belongs to that thread.
        std::vector<QByteArray> bytes;
        bytes.reserve(saves.size());
        for (const PendingSave& save : saves)
            bytes.push_back(save.text.toUtf8());
        const QString root = m_project.rootURL;
        std::atomic<size_t> next{0};
        const auto work = [&] {
            // The atomic counter hands each index to exactly one thread, and a thread ends once it
            // draws one past the last.
            for (size_t i = next++; i < saves.size(); i = next++) {
                errno = 0;
                prepared[i] = ProjectFiles::prepareFile(root, saves[i].target, bytes[i], saves[i].mode);
                // errno belongs to the thread, so the reason is stored here for the main thread,
                // which puts it back before reporting.
                failures[i] = prepared[i] ? 0 : errno;
            }
        };
        // The threads mostly wait for the disk, so their number follows the files, not the cores.
        runOnThreads(int(std::min<size_t>(saveThreads, saves.size())), work);
    }
    for (size_t i = 0; i < saves.size(); ++i) {
        m_editorContents.insert(saves[i].url, saves[i].text);
        errno = failures[i];
        // Example: if the second of three files could not be prepared, the first is already
        // committed and marked saved, the second is reported with its stored errno, and the third
        // is never put in place and stays dirty. When the commit itself fails, errno holds the
        // commit's reason instead.
        if (!prepared[i] || !prepared[i]->commit()) {
            saveFailed(saves[i], errno);
            return false; // the later temporary files go with `prepared`
        }
        prepared[i].reset();
        saved(saves[i]);
    }
    return !stopped;
}

// Throws the unsaved text away without asking. The record goes too, so that the text it held is no
// longer what later edits are measured against, and the new revision makes the tab's editor be
// built again. A preview timer still running does no harm to this: it finds no buffer and passes
// no live text.
void EditorTabs::revertFile(const QString& path)
{
    const std::optional<EditorTab> open = tab(path);
    if (!open)
        return;
    setDirty(path, std::nullopt);
    dropBackup(path);
    m_references.setLive(path, std::nullopt);
    m_editorContents.remove(open->url);
    bumpRevision(path);
}

// Unlike revertFile, this keeps the record in m_editorContents, so a caller whose write changed
// the file has to bring the record up to date first, as reloadFromDisk does.
void EditorTabs::reloadTabAfterAIWrite(const QString& path)
{
    if (!hasTab(path))
        return;
    setDirty(path, std::nullopt);
    dropBackup(path);
    bumpRevision(path);
}

void EditorTabs::reloadFromDisk(const QString& path)
{
    const QString url = tabURL(path);
    // Done whether or not the path has a tab. If the file cannot be read, the old record is
    // removed rather than kept, as it no longer describes what is on disk.
    if (const std::optional<QString> text = readUTF8(url))
        m_editorContents.insert(url, *text);
    else
        m_editorContents.remove(url);
    reloadTabAfterAIWrite(path);
    m_references.invalidate({url});
}

std::optional<QString> EditorTabs::currentText(const QString& path) const
{
    if (m_buffers.contains(path))
        return bufferText(path);
    return readUTF8(m_project.rootURL + QLatin1Char('/') + path);
}

QStringList EditorTabs::unsavedFileNames() const
{
    QStringList names;
    for (const EditorTab& t : m_tabs)
        if (m_dirtyTabs.contains(t.path))
            names.append(QFileInfo(t.url).fileName());
    return names;
}

QHash<QString, QString> EditorTabs::unsavedTextsByAbsolutePath() const
{
    QHash<QString, QString> texts;
    for (const EditorTab& t : m_tabs)
        if (m_buffers.contains(t.path))
            texts.insert(FileTree::canonicalPath(t.url), bufferText(t.path));
    return texts;
}

// ---- backups and live previews

void EditorTabs::scheduleBackup(const QString& path, const QString& url)
{
    const QPointer<EditorTabs> self(this);
    // Storing the new timer replaces the path's earlier one, so the delay starts again with each
    // change: changes at 0 and 600 ms lead to one write at 1600 ms. What to write is decided when
    // the timer fires, not when it is set.
    m_backupTasks[path] = Clock::shared().startSingleShot(backupDelayMs, [self, path, url] {
        if (!self)
            return;
        if (self->m_buffers.contains(path)) {
            const auto base = self->m_editorContents.constFind(url);
            self->m_backups.write({path, self->bufferText(path),
                                   base != self->m_editorContents.cend() ? std::optional<QString>(*base) : std::nullopt,
                                   Clock::shared().now()});
        } else {
            self->m_backups.remove(path);
        }
        // Leaves this timer's own call before it goes.
        QMetaObject::invokeMethod(self, [self, path] {
            if (self)
                if (auto task = self->m_backupTasks.find(path);
                    task != self->m_backupTasks.end() && task->second && !task->second->isActive())
                    self->m_backupTasks.erase(task);
        }, Qt::QueuedConnection);
    });
}

void EditorTabs::dropBackup(const QString& path)
{
    m_backupTasks.erase(path);
    m_backups.remove(path);
}

void EditorTabs::discardAllBackups()
{
    // The tabs may still be dirty here, so a timer left running would write its backup again after
    // the removal.
    m_backupTasks.clear();
    m_backups.removeAll();
}

void EditorTabs::restoreBackups()
{
    int restored = 0;
    QList<EditorTab> tabs = m_tabs;
    for (const UnsavedBackups::Entry& entry : m_backups.load()) {
        // Looks at the growing list, so a tab already open wins over its backup, and of two
        // entries for one path the first is used.
        if (std::any_of(tabs.cbegin(), tabs.cend(), [&](const EditorTab& t) { return t.path == entry.path; }))
            continue;
        const QString url = tabURL(entry.path);
        const std::optional<QString> disk = readUTF8(url);
        if (disk && *disk == entry.text) {
            m_backups.remove(entry.path);
            continue;
        }
        tabs.append(newTab(entry.path, url));
        m_buffers.insert(entry.path, entry.text);
        m_dirtyTabs.insert(entry.path);
        // The record is the text the edits were based on, not today's file. If the base was "A"
        // and the file now holds "B", checkBeforeSave sees the difference and asks before
        // overwriting. Without a base the current file serves, and an unreadable one counts as
        // empty.
        m_editorContents.insert(url, entry.base.value_or(disk.value_or(QString())));
        ++restored;
    }
    if (restored == 0)
        return;
    // The buffers and marks were filled in directly, so the tabs already have their unsaved texts
    // when listeners hear of them, and the dirty set is signalled once for all files.
    setTabs(tabs);
    emit dirtyTabsChanged();
    if (!m_activeTabPath)
        setActiveTabPath(m_tabs.first().path);
    setRestoredNotice(UIText::l(QStringLiteral("前回保存していなかった変更を %lld 件のファイルに戻しました"),
                                {restored}));
}

void EditorTabs::setRestoredNotice(const std::optional<QString>& value)
{
    if (m_restoredNotice == value)
        return;
    m_restoredNotice = value;
    emit restoredNoticeChanged();
}

void EditorTabs::scheduleLivePreview(const QString& path)
{
    const QPointer<EditorTabs> self(this);
    m_livePreviewTasks[path] = Clock::shared().startSingleShot(livePreviewDelayMs, [self, path] {
        // Only a file with a card shows it; no other needs the text taken from its editor.
        if (!self || !self->m_references.presence().contains(path))
            return;
        self->m_references.setLive(path, self->m_buffers.contains(path) ? std::optional(self->bufferText(path))
                                                                         : std::nullopt);
    });
}

void EditorTabs::cancelLivePreview(const QString& path)
{
    m_livePreviewTasks.erase(path);
}

// ---- language server requests

bool EditorTabs::showDocument(const QUrl& url, std::optional<std::pair<int, int>> rangeStart)
{
    if (!url.isLocalFile())
        return false;
    const QString absolute = url.toLocalFile();
    const QString path = FileTree::relativeIfInside(absolute, m_project).value_or(absolute);
    if (rangeStart)
        openFile(path, rangeStart->first + 1, rangeStart->second + 1);
    else
        openFile(path);
    return true;
}

void EditorTabs::languageServerMessage(const QString& label, const QString& text)
{
    showEditorNotice(UIText::l(QStringLiteral("%@：%@"), {label, text}));
}

void EditorTabs::showEditorNotice(const QString& text)
{
    if (m_editorNotice != text) {
        m_editorNotice = text;
        emit editorNoticeChanged();
    }
    const QPointer<EditorTabs> self(this);
    // Finished timers are cleared out when the next notice is shown rather than in their own
    // callback, where a timer would destroy itself during its call.
    std::erase_if(m_editorNoticeTimers, [](const std::unique_ptr<Timer>& timer) { return !timer->isActive(); });
    m_editorNoticeTimers.push_back(Clock::shared().startSingleShot(5000, [self, text] {
        // Example: "A" shown at 0 s and "B" at 2 s. At 5 s the first timer finds "B" and leaves
        // it; at 7 s the second clears it.
        if (self && self->m_editorNotice == text) {
            self->m_editorNotice.reset();
            emit self->editorNoticeChanged();
        }
    }));
}

void EditorTabs::clearEditorNotice()
{
    // Timers still running are left alone: with no notice, or a different one, they find nothing
    // of theirs to clear.
    if (m_editorNotice) {
        m_editorNotice.reset();
        emit editorNoticeChanged();
    }
}

} // namespace wexly
