// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor tabs of one project window, the model's side of them (the editor views come
// later): the open tabs and the active one, the unsaved text of each tab and its dirty mark,
// saving with the changed-on-disk question and closing with the unsaved-changes question,
// the unsaved-text backups and live previews on file cards, the editor notice and the
// language servers' requests, and the follow-up of files moved, deleted or changed outside.
// Observed fields signal ...Changed only on a real change. Main thread only.
#include "models/project/EditorHandle.h"
#include "models/project/ProjectServices.h"
#include "models/project/WindowState.h"
#include "services/project/DroppedItem.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace wexly {

class ProjectSeams;
class Timer;
class WindowLayout;

class EditorTabs final : public QObject {
    Q_OBJECT
public:
    EditorTabs(const ProjectServices& services, WindowLayout& layout, ProjectSeams& seams, QObject* parent = nullptr);
    ~EditorTabs() override;

    // ---- tabs (observed: list, activeTabPath)
    // The open tabs in tab order.
    const QList<EditorTab>& list() const { return m_tabs; }
    const std::optional<QString>& activeTabPath() const { return m_activeTabPath; }
    void setActiveTabPath(const std::optional<QString>& value);
    const QStringList& recentTabs() const { return m_recentTabs; }
    const QStringList& recentlyClosed() const { return m_recentlyClosed; }
    // The first tab of the active path.
    std::optional<EditorTab> activeTab() const;
    // The tabs that keep a live editor: the most recently activated ones and the active tab.
    QList<EditorTab> liveTabs() const;
    QList<LivePane> livePanes() const;
    static constexpr int liveTabLimit = 12;
    // Opens the path in a tab, or activates its tab, and shows the editor. Given a line, it
    // first calls `beforePositionedOpen` (the jump history records where the cursor was).
    std::function<void()> beforePositionedOpen;
    void openFile(const QString& path, std::optional<int> line = std::nullopt,
                  std::optional<int> column = std::nullopt, std::optional<int> length = std::nullopt);
    // Adds a tab at the end without activating it; nothing when the path has one.
    void appendTab(const QString& path, const QString& url);
    void closeTab(const QString& path);
    // The answer to the question asked before a file with unsaved changes is closed.
    enum class CloseAnswer { save, discard, cancel };
    // Installed by the window; without it a dirty tab stays open.
    std::function<CloseAnswer(const QString& fileName)> closeQuestion;
    // Closes the tab, first asking about unsaved changes.
    void requestCloseTab(const QString& path);
    // The close command: the active tab on the editor surface, else the window.
    void closeActiveTabOrWindow();
    // Reopens the most recently closed file that still exists and has no tab.
    void reopenClosedTab();
    // Moves an open tab, or opens an existing file as a new tab, before the target's tab or at
    // the end, and activates it.
    void moveTab(const QString& path, const std::optional<QString>& before);
    // Files dropped on the tab strip or the editor. Without `reorderingBefore` each is opened;
    // with it each is moved before the tab it names, or to the end when it names none.
    bool openDropped(const QList<DroppedItem>& items,
                     const std::optional<std::optional<QString>>& reorderingBefore = std::nullopt);

    // ---- unsaved texts (observed: dirtyTabs)
    // Tab paths whose text differs from their file; exactly the paths `buffers` holds.
    const QSet<QString>& dirtyTabs() const { return m_dirtyTabs; }
    bool isTabDirty(const QString& path) const { return m_dirtyTabs.contains(path); }
    bool hasDirtyTab() const { return !m_dirtyTabs.isEmpty(); }
    // Marks an open tab unsaved with the text it shows, so saving writes that text again;
    // nothing for a path without a tab or whose editor holds a stand-in for an unreadable file.
    // Whether the tab is dirty now.
    bool markDirty(const QString& path);
    // Tab path to unsaved editor text. A live editor's text is taken from it here, once after
    // each change, not on every keystroke.
    const QHash<QString, QString>& buffers() const;
    // Absolute file path to the text the tab's editor was loaded from or the model last wrote.
    const QHash<QString, QString>& editorContents() const { return m_editorContents; }
    // The editor host records the file text it built a tab's editor from.
    void recordEditorContent(const QString& absolutePath, const QString& text);
    // Puts back what was recorded before (nothing: no record), after a write that failed.
    void restoreEditorContent(const QString& absolutePath, const std::optional<QString>& text);
    void editorTextChanged(const QString& path, const QString& url, const QString& text);
    // Texts edited without an editor (a replace, a server's edit), in one step: tabs added at
    // the end without activating them, each file's baseline recorded when it has none, and the
    // texts taken as unsaved, with one notice of the tabs and one of the dirty set.
    struct EditedText {
        QString path;
        QString url;
        QString baseline;
        QString text;
        // The text the edits were made over (unsaved or on disk).
        QString before;
    };
    void editedTextsChanged(const QList<EditedText>& texts);
    // Edits made to a tab without an editor are one undo step of the editor made for it later:
    // the text they were made over and the text they made, taken once.
    struct UndoStep {
        QString before;
        QString after;
    };
    std::optional<UndoStep> takeUndoStep(const QString& path);
    // The same from a live editor, which keeps its text until something asks for it. Whether
    // the tab is dirty is told from the change alone: how much of the recorded text's start and
    // end the editor still shares, then the changed middle compared in place.
    void editorTextChanged(const QString& path, const QString& url, const EditorTextChange& change);
    // Before an editor goes: the unsaved text it still holds for the model is taken from it.
    void editorClosing(const void* editor);
    // The answer to the question asked when a saved file was changed on disk meanwhile.
    enum class ChangedOnDiskAnswer { overwrite, reload, cancel };
    // Installed by the window; without it such a save is cancelled, so nothing is replaced unseen.
    std::function<ChangedOnDiskAnswer(const QString& fileName)> changedOnDiskPrompt;
    // True when the tab is saved, clean or not open.
    bool saveFile(const QString& path);
    void saveActiveFile();
    // Saves the dirty tabs in tab order; stops at the first failure.
    bool saveAll();
    void revertFile(const QString& path);
    // Reloads the tab of a project-relative path written outside the editor.
    void reloadFromDisk(const QString& path);
    void reloadTabAfterAIWrite(const QString& path);
    std::optional<QString> currentText(const QString& path) const;
    // The file names of the dirty tabs, in tab order.
    QStringList unsavedFileNames() const;
    // Unsaved texts of the open tabs by canonical absolute path.
    QHash<QString, QString> unsavedTextsByAbsolutePath() const;

    // ---- unsaved-text backups (written 1.0 s after a tab's last change) and live previews on
    // file cards (0.3 s after it)
    void restoreBackups();
    void scheduleBackup(const QString& path, const QString& url);
    void dropBackup(const QString& path);
    // Quitting without saving: every pending and written backup of the project goes.
    void discardAllBackups();
    void scheduleLivePreview(const QString& path);
    void cancelLivePreview(const QString& path);
    static constexpr int backupDelayMs = 1000;
    static constexpr int livePreviewDelayMs = 300;
    // How many files the load brought back from backups; the window clears it.
    const std::optional<QString>& restoredNotice() const { return m_restoredNotice; }
    void setRestoredNotice(const std::optional<QString>& value);

    // ---- language server requests and the editor notice
    // Opens a document a server asks to show; a range starts at 0-based line and character.
    bool showDocument(const QUrl& url, std::optional<std::pair<int, int>> rangeStart);
    // A server's message shown over the editor: its label, "：" and the text.
    void languageServerMessage(const QString& label, const QString& text);
    const std::optional<QString>& editorNotice() const { return m_editorNotice; }
    void showEditorNotice(const QString& text);
    void clearEditorNotice();

    // ---- files moved, deleted or changed outside
    // Tabs follow a moved path with their unsaved texts, dirty marks and backups.
    void pathMoved(const QString& from, const QString& to);
    // Closes the clean tabs of a deleted path.
    void pathDeleted(const QString& path);
    void filesChangedExternally(const QStringList& paths);
    // Every tab whose file `rebuild` names gets a new revision, so its editor is made again
    // (with the language and server the file has now); unsaved texts stay.
    void reloadTabs(const std::function<bool(const EditorTab&)>& rebuild);

signals:
    void tabsChanged();
    void activeTabPathChanged();
    void dirtyTabsChanged();
    void editorNoticeChanged();
    void restoredNoticeChanged();
    // For the window: a warning with its message and informative text, one button.
    void saveFailureAlert(const QString& message, const QString& informative);

private:
    void setTabs(const QList<EditorTab>& value);
    QString tabURL(const QString& path) const;
    EditorTab newTab(const QString& path, const QString& url);
    bool hasTab(const QString& path) const;
    std::optional<EditorTab> tab(const QString& path) const;
    void setDirty(const QString& path, const std::optional<QString>& buffer);
    // The unsaved text of a dirty tab, taken from its editor when not taken yet.
    QString bufferText(const QString& path) const;
    // The tab's text is still the editor's: m_buffers holds an empty stand-in for it.
    void markDirtyInEditor(const QString& path);
    void takeEditorText(const QString& path) const;
    void bumpRevision(const QString& path);
    // Before a tab is written: its formatting, and the question when its file changed on disk.
    enum class SaveCheck { write, nothing, stop };
    SaveCheck checkBeforeSave(const QString& path);
    struct PendingSave {
        QString path;
        QString url;
        QString text;
        QString target; // where a link leads
        int mode = -1;  // the file's own, or what the umask leaves
    };
    PendingSave pendingSave(const QString& path) const;
    void saved(const PendingSave& save);
    void saveFailed(const PendingSave& save, int error);
    static constexpr size_t saveThreads = 16;
    // A regular file's text when it is valid UTF-8; FIFOs and devices are not opened blocking.
    static std::optional<QString> readUTF8(const QString& path);

    const Project& m_project;
    FileReferences& m_references;
    UnsavedBackups& m_backups;
    WindowLayout& m_layout;
    ProjectSeams& m_seams;

    QList<EditorTab> m_tabs;
    std::optional<QString> m_activeTabPath;
    QStringList m_recentTabs;
    QStringList m_recentlyClosed;
    int m_tabGeneration = 0;
    QSet<QString> m_dirtyTabs;
    mutable QHash<QString, QString> m_buffers;
    QHash<QString, UndoStep> m_undoSteps;
    // A dirty tab's live editor, by tab path, while its text stays there.
    struct EditorText {
        const void* editor = nullptr;
        std::function<QString()> text;
        std::function<bool(qsizetype, QStringView)> matches;
        qsizetype length = 0;
        // How many units at the start and at the end the text shares with the recorded one;
        // none when that is not known.
        std::optional<std::pair<qsizetype, qsizetype>> unchanged;
        // m_buffers holds the editor's current text.
        bool taken = false;
    };
    mutable std::map<QString, EditorText> m_editorTexts;
    QHash<QString, QString> m_editorContents;
    std::optional<QString> m_editorNotice;
    // One per notice shown: each clears only its own text, and none cancels another.
    std::vector<std::unique_ptr<Timer>> m_editorNoticeTimers;
    std::map<QString, std::unique_ptr<Timer>> m_backupTasks;
    std::map<QString, std::unique_ptr<Timer>> m_livePreviewTasks;
    std::optional<QString> m_restoredNotice;
};

} // namespace wexly
