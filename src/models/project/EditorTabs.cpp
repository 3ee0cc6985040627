// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/EditorTabs.h"

#include "domain/project/Project.h"
#include "models/project/FileReferences.h"
#include "models/project/MovedPath.h"
#include "models/project/WindowLayout.h"
#include "services/platform/Clock.h"
#include "services/project/FileTree.h"

#include <QtCore/QFileInfo>

#include <algorithm>

namespace wexly {

namespace {

// Whether a file of `size` bytes may hold `text` in UTF-8 (with a byte-order mark or without):
// when it cannot, the file is not read to know that it changed.
bool sizeMayHold(qint64 size, const QString& text)
{
    // Counts the UTF-8 length without encoding: "aé" gives 1 + 2 = 3 bytes, so only sizes 3 and 6
    // can match.
    qint64 bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80)
            bytes += 1;
        else if (c < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // A surrogate pair is one character of 4 bytes, so its second half is skipped. A lone
            // half counts 3, the length of the replacement character.
            bytes += 4;
            ++i;
        } else
            bytes += 3;
        // Stops as soon as the text is too long, so a long text against a small file is not walked
        // to its end.
        if (bytes > size)
            return false;
    }
    // An equal size proves nothing about the content; the caller still has to compare the texts.
    return size == bytes || size == bytes + 3;
}

} // namespace

EditorTabs::EditorTabs(const ProjectServices& services, WindowLayout& layout, ProjectSeams& seams, QObject* parent)
    : QObject(parent),
      m_project(services.project),
      m_references(services.references),
      m_backups(services.backups),
      m_layout(layout),
      m_seams(seams)
{
}

EditorTabs::~EditorTabs() = default;

// ---- tabs

QString EditorTabs::tabURL(const QString& path) const
{
    // A tab path is absolute for a file outside the project and relative to the root otherwise:
    // with root "/work/app", "src/a.c" becomes "/work/app/src/a.c".
    if (path.startsWith(QLatin1Char('/')))
        return path;
    return m_project.rootURL + QLatin1Char('/') + path;
}

void EditorTabs::setTabs(const QList<EditorTab>& value)
{
    if (m_tabs == value)
        return;
    m_tabs = value;
    emit tabsChanged();
}

void EditorTabs::setActiveTabPath(const std::optional<QString>& value)
{
    if (m_activeTabPath != value) {
        m_activeTabPath = value;
        emit activeTabPathChanged();
    }
    // The recent list runs from newest to oldest and holds a path once, hence the removal before
    // the prepend. Clearing the active tab leaves the list as it is.
    if (value && (m_recentTabs.isEmpty() || m_recentTabs.first() != *value)) {
        m_recentTabs.removeAll(*value);
        m_recentTabs.prepend(*value);
    }
}

void EditorTabs::openFile(const QString& path, std::optional<int> line, std::optional<int> column,
                          std::optional<int> length)
{
    // Runs before any tab changes, so the hook still sees the state that the jump leaves.
    if (line && beforePositionedOpen)
        beforePositionedOpen();
    QList<EditorTab> tabs = m_tabs;
    const auto at = std::find_if(tabs.begin(), tabs.end(), [&](const EditorTab& tab) { return tab.path == path; });
    if (at == tabs.end()) {
        EditorTab tab = newTab(path, tabURL(path));
        tab.pendingLine = line;
        tab.pendingColumn = column;
        tab.pendingLength = length;
        tabs.append(tab);
    } else if (line) {
        at->pendingLine = line;
        at->pendingColumn = column;
        at->pendingLength = length;
        // A second jump to the same line and column would leave the tab's values equal; the
        // counter makes it differ.
        ++at->navigation;
    }
    // The tab enters the list before it becomes active, so whoever reacts to the active path finds
    // its tab through activeTab().
    setTabs(tabs);
    setActiveTabPath(path);
    m_layout.setSurface(Surface::editor);
}

EditorTab EditorTabs::newTab(const QString& path, const QString& url)
{
    EditorTab tab;
    tab.path = path;
    tab.url = url;
    // Every tab gets a new number, so one closed and reopened under the same path can be told from
    // its predecessor.
    tab.generation = ++m_tabGeneration;
    return tab;
}

bool EditorTabs::hasTab(const QString& path) const
{
    return std::any_of(m_tabs.cbegin(), m_tabs.cend(), [&](const EditorTab& tab) { return tab.path == path; });
}

std::optional<EditorTab> EditorTabs::activeTab() const
{
    if (!m_activeTabPath)
        return std::nullopt;
    for (const EditorTab& tab : m_tabs)
        if (tab.path == *m_activeTabPath)
            return tab;
    return std::nullopt;
}

QList<EditorTab> EditorTabs::liveTabs() const
{
    // The most recently used paths, up to the limit; the min keeps the end iterator inside a
    // shorter list. The result follows the order of the tabs, not of their use, and includes the
    // active tab in any case.
    const QSet<QString> recent(m_recentTabs.cbegin(), m_recentTabs.cbegin() + std::min<qsizetype>(m_recentTabs.size(), liveTabLimit));
    QList<EditorTab> live;
    for (const EditorTab& tab : m_tabs)
        if (recent.contains(tab.path) || m_activeTabPath == tab.path)
            live.append(tab);
    return live;
}

QList<LivePane> EditorTabs::livePanes() const
{
    QList<LivePane> panes;
    for (const EditorTab& tab : liveTabs())
        panes.append(LivePane{tab});
    return panes;
}

void EditorTabs::appendTab(const QString& path, const QString& url)
{
    // An open path is left alone, so a path has one tab at most. Unlike openFile, this neither
    // activates the tab nor marks it as recent.
    if (hasTab(path))
        return;
    setTabs(m_tabs + QList{newTab(path, url)});
}

void EditorTabs::reopenClosedTab()
{
    while (!m_recentlyClosed.isEmpty()) {
        const QString path = m_recentlyClosed.takeFirst();
        // Paths whose file is gone or that are open again are dropped for good, and the search
        // goes on to the next older one.
        if (!QFileInfo::exists(tabURL(path)) || hasTab(path))
            continue;
        // Opening enters the editor through setSurface, which also asks for the focus.
        openFile(path);
        return;
    }
}

void EditorTabs::moveTab(const QString& path, const std::optional<QString>& before)
{
    if (before == path)
        return;
    QList<EditorTab> tabs = m_tabs;
    const auto at = std::find_if(tabs.cbegin(), tabs.cend(), [&](const EditorTab& tab) { return tab.path == path; });
    EditorTab tab;
    if (at != tabs.cend()) {
        tab = *at;
        // The tab is taken out before the target is looked up, so the index fits the shortened
        // list: in [a, b, c], moving a before c leaves [b, c], finds index 1 and gives [b, a, c].
        tabs.erase(at);
    } else {
        const QString url = tabURL(path);
        // A path without a tab gets one here, but only for an existing file.
        if (!QFileInfo(url).isFile())
            return;
        tab = newTab(path, url);
    }
    // No `before`, or one that has no tab, means the end of the list.
    const auto target = before ? std::find_if(tabs.cbegin(), tabs.cend(), [&](const EditorTab& t) { return t.path == *before; })
                               : tabs.cend();
    tabs.insert(target - tabs.cbegin(), tab);
    setTabs(tabs);
    setActiveTabPath(path);
    m_layout.setSurface(Surface::editor);
}

bool EditorTabs::openDropped(const QList<DroppedItem>& items,
                             const std::optional<std::optional<QString>>& reorderingBefore)
{
    const QString root = FileTree::canonicalPath(m_project.rootURL);
    // The trailing slash keeps "/work/app2/x" from passing as a file of "/work/app"; the root "/"
    // already ends in one. Both sides are canonical, so a drop through a link still matches.
    const QString prefix = root == u"/" ? root : root + QLatin1Char('/');
    bool handled = false;
    for (const DroppedItem& item : items) {
        if (item.isDatabaseRow())
            continue;
        const std::optional<QString> url = item.fileURL(m_project.rootURL);
        if (!url || QFileInfo(*url).isDir())
            continue;
        const QString canonical = FileTree::canonicalPath(*url);
        const QString path =
            canonical.startsWith(prefix) ? canonical.mid(prefix.size()) : QFileInfo(*url).absoluteFilePath();
        handled = true;
        // The outer optional tells a drop among the tabs from a plain open, the inner one gives
        // the place, with none for the end. Several items keep their order, since each goes
        // directly before the same tab: a and b dropped before x give [a, b, x].
        if (reorderingBefore)
            moveTab(path, *reorderingBefore);
        else
            openFile(path);
    }
    return handled;
}

void EditorTabs::closeTab(const QString& path)
{
    QList<EditorTab> tabs = m_tabs;
    const qsizetype at = std::find_if(tabs.cbegin(), tabs.cend(), [&](const EditorTab& t) { return t.path == path; }) -
                         tabs.cbegin();
    if (at == tabs.size())
        return;
    // The recorded content is keyed by URL, so it goes while the tab can still be read. What is
    // kept under the path is cleared below, so that a reopened file does not meet the state of its
    // closed tab.
    m_editorContents.remove(tabs[at].url);
    tabs.removeAt(at);
    setTabs(tabs);
    setDirty(path, std::nullopt);
    m_undoSteps.remove(path);
    dropBackup(path);
    cancelLivePreview(path);
    m_references.setLive(path, std::nullopt);
    m_recentTabs.removeAll(path);
    // Closing the same path again moves it to the front instead of listing it twice.
    m_recentlyClosed.removeAll(path);
    m_recentlyClosed.prepend(path);
    if (m_activeTabPath == path) {
        std::optional<QString> next;
        // The next active tab is the one used last that is still open, failing that the last in
        // the list, and none when the list is empty. The closed path has already left the recent
        // list, so it cannot be picked.
        for (const QString& recent : std::as_const(m_recentTabs))
            if (std::any_of(tabs.cbegin(), tabs.cend(), [&](const EditorTab& t) { return t.path == recent; })) {
                next = recent;
                break;
            }
        if (!next && !tabs.isEmpty())
            next = tabs.last().path;
        setActiveTabPath(next);
    }
    if (tabs.isEmpty())
        m_layout.showBoardWithoutMorph();
}

// ---- files moved, deleted or changed outside

void EditorTabs::pathMoved(const QString& from, const QString& to)
{
    // Tabs: unsaved texts, dirty marks and backups follow them once the editor keeps them.
    QList<EditorTab> tabs = m_tabs;
    for (EditorTab& tab : tabs) {
        if (!MovedPath::affectedBy(tab.path, from))
            continue;
        const QString moved = MovedPath::movedForm(tab.path, from, to);
        const QString movedURL = tabURL(moved);
        if (m_activeTabPath == tab.path)
            setActiveTabPath(moved);
        if (m_buffers.contains(tab.path)) {
            m_buffers.insert(moved, m_buffers.take(tab.path));
            // Extracting the node lets its key change while the stored text stays where it is,
            // neither copied nor moved.
            if (auto entry = m_editorTexts.extract(tab.path)) {
                entry.key() = moved;
                m_editorTexts.insert(std::move(entry));
            }
            // The backup belongs to the old path, so it is dropped there and a new one is
            // scheduled for the new place.
            dropBackup(tab.path);
            scheduleBackup(moved, movedURL);
        }
        for (QString& recent : m_recentTabs)
            if (recent == tab.path)
                recent = moved;
        // The list holds each path once, also when the setter brought the new one forward.
        m_recentTabs.removeDuplicates();
        if (m_dirtyTabs.remove(tab.path)) {
            m_dirtyTabs.insert(moved);
            emit dirtyTabsChanged();
        }
        // Looked up by the tab's old URL, which is why the path and URL of the tab change only
        // after all the tables have been moved.
        if (m_editorContents.contains(tab.url))
            m_editorContents.insert(movedURL, m_editorContents.take(tab.url));
        tab.path = moved;
        tab.url = movedURL;
    }
    setTabs(tabs);
}

void EditorTabs::pathDeleted(const QString& path)
{
    // A dirty tab keeps its unsaved text; saving it writes the file again.
    const QList<EditorTab> tabs = m_tabs;
    // Walks a copy, because closeTab replaces the list while the loop runs.
    for (const EditorTab& tab : tabs)
        if (MovedPath::affectedBy(tab.path, path) && !isTabDirty(tab.path))
            closeTab(tab.path);
}

void EditorTabs::filesChangedExternally(const QStringList& paths)
{
    m_references.invalidate(paths);
    QSet<QString> changed;
    // Canonical forms on both sides let a change reported through a link find its tab.
    for (const QString& path : paths)
        changed.insert(FileTree::canonicalPath(path));
    // Without a recorded editor text every really changed clean tab reloads.
    QList<EditorTab> tabs = m_tabs;
    bool any = false;
    for (EditorTab& tab : tabs) {
        // A dirty tab is passed over, since reloading it would replace the unsaved text.
        if (!changed.contains(FileTree::canonicalPath(tab.url)) || isTabDirty(tab.path))
            continue;
        const QFileInfo file(tab.url);
        // A vanished file has nothing to load, so the tab keeps what it shows.
        if (!file.exists())
            continue;
        // Unchanged against what the editor shows, as after the model's own write. A file whose
        // size cannot hold that text has changed: it is not read, which would hold this thread.
        if (const auto recorded = m_editorContents.constFind(tab.url); recorded != m_editorContents.cend()) {
            // Reading happens only when the size fits. An equal text skips the reload; a different
            // or unreadable one goes on to it.
            if (sizeMayHold(file.size(), *recorded))
                if (const std::optional<QString> text = readUTF8(tab.url); text && *text == *recorded)
                    continue;
            // The tab has been shown already, so the line it was once opened at is cleared and the
            // reload does not jump back there.
            tab.pendingLine.reset();
        }
        // Without a record no editor has shown the tab yet (its file may still be read): the
        // place it was asked to open at still stands.
        ++tab.revision;
        any = true;
    }
    // All reloads go out in one change of the list, and none is made when no tab was affected.
    if (any)
        setTabs(tabs);
}

} // namespace wexly
