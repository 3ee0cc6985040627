// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/EditorPanesHost.h"
#include "services/localization/UIText.h"

#include "domain/core/NativePath.h"
#include "domain/project/Project.h"
#include "models/project/EditorTabs.h"
#include "models/settings/AppSettings.h"
#include "services/platform/BlockingWork.h"
#include "services/project/FileTree.h"
#include "ui/editor/EditorLanguageSupport.h"
#include "ui/editor/SourceEditorView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>

#include <QtCore/QSet>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>

#include <algorithm>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wexly {

// A file as read for an editor: its text, or why it cannot be shown; the text with its long
// lines cut when it has any.
struct EditorPanesHost::DiskRead {
    // Empty both for an empty file and when the file is missing or cannot be shown; only
    // unreadable tells the last case apart.
    QString text;
    // The file is there but cannot be shown: why, in one line.
    std::optional<QString> unreadable;
    std::optional<QString> cut;
};

namespace {

using DiskRead = EditorPanesHost::DiskRead;

// The text with every line longer than the limit cut there and marked; none when no line is.
std::optional<QString> cutLongLines(const QString& text, qsizetype limit)
{
    // Stays none until the first long line, so a text without one is never copied. With a limit of
    // 3, "ab\nabcdef\nx" starts the copy as "ab\n" at the second line and ends as "ab\nabc…\nx".
    std::optional<QString> cut;
    qsizetype start = 0;
    // The equality lets the empty line after a final line break, or an empty text, have its turn.
    // The last round sets start to one past the size, which ends the loop.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const qsizetype length = end - start;
        if (length > limit && !cut) {
            cut = text.left(start);
        }
        if (cut) {
            *cut += length > limit ? text.mid(start, limit) + QStringLiteral("…") : text.mid(start, length);
            if (end < text.size())
                *cut += u'\n';
        }
        start = end + 1;
    }
    return cut;
}

// Runs on a thread of the blocking pool: touches nothing but the file.
DiskRead readDisk(const QString& path)
{
    const QByteArray native = NativePath::encode(path);
    struct stat info {};
    // A path that cannot be looked up for another reason than a link loop gives an empty result
    // without a notice, so the editor opens empty and editable.
    if (::stat(native.constData(), &info) != 0) {
        // A link that leads back to itself is there, but never reaches a file.
        if (errno == ELOOP)
            return {{}, FileTree::cannotOpenMessage(path, errno), {}};
        return {};
    }
    // Asked before opening, because opening a named pipe for reading would block this thread until
    // a writer came.
    if (!S_ISREG(info.st_mode))
        return {};
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {{}, FileTree::cannotOpenMessage(path, errno), {}};
    QFile file;
    // The file object closes the descriptor only once it has taken it over, so a failed open has
    // to close it by hand; the returns further down need no close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {{}, QString::fromUtf8(EditorPanesHost::unreadableNotice), {}};
    }
    if (qint64(info.st_size) > EditorPanesHost::largestFile)
        return {{}, QString::fromUtf8(EditorPanesHost::tooLargeNotice), {}};
    // Decided from the first bytes, before reading the rest: a file of bytes is told at once
    // however big it is.
    const QByteArray head = file.read(EditorPanesHost::textProbeBytes);
    if (head.contains('\0'))
        return {{}, QString::fromUtf8(EditorPanesHost::notTextNotice), {}};
    // A sequence cut at the prefix's end is no error yet: the decoder keeps it for more bytes.
    QStringDecoder probe(QStringDecoder::Utf8);
    // (The decoder works when its answer is taken as a text.)
    const QString probed = probe.decode(head);
    Q_UNUSED(probed);
    if (probe.hasError())
        return {{}, QString::fromUtf8(EditorPanesHost::unreadableNotice), {}};
    const QByteArray bytes = head + file.readAll();
    // Stateless makes a sequence cut off at the very end an error, unlike in the probe: here no
    // more bytes will follow.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {{}, QString::fromUtf8(EditorPanesHost::unreadableNotice), {}};
    // Done here, on the pool's thread, so that the main thread need not scan the text from disk.
    std::optional<QString> cut = cutLongLines(text, EditorPanesHost::longLineLimit);
    return {std::move(text), std::nullopt, std::move(cut)};
}

// The one edit that turns `before` into `after`, its places counted as the editor counts them
// (any line break, whole characters).
EditorTextEdit undoableEdit(const QString& before, const QString& after)
{
    // Only the part that differs is replaced, so undoing the step touches just that part and not
    // the whole document.
    const LanguageServers::MinimalEdit edit = LanguageServers::minimalEdit(before, after);
    return {int(edit.range.start.line), int(edit.range.start.character), int(edit.range.end.line),
            int(edit.range.end.character), edit.text};
}

IndentSettings indentSettingsOf(const AppSettings& settings)
{
    return {settings.editorIndentUsesTabs(), settings.editorTabWidth(), settings.editorDetectIndentation()};
}

} // namespace

EditorPanesHost::EditorPanesHost(EditorTabs& tabs, const AppSettings& settings, Registry& editors,
                                 const Project& project, QWidget* parent)
    : QWidget(parent), m_tabs(tabs), m_tabsAlive(&tabs), m_settings(settings), m_editors(editors), m_project(project)
{
    setObjectName(QStringLiteral("editor.panes"));
    // Takes the keys (and the input method's text) while the active file is still read.
    setAttribute(Qt::WA_InputMethodEnabled);
}

EditorPanesHost::~EditorPanesHost()
{
    // Released with the area; nobody is told of a close, but the unsaved texts the editors
    // still hold are taken from them first.
    for (auto& [key, live] : m_live) {
        // The order matters: the support leaves its view while the pane still exists, then the
        // tabs take what they need from it, and the pane goes last. The tabs are asked for only
        // while they live, as they may be gone before this widget.
        if (live.support) {
            live.support->detach();
            if (m_tabsAlive)
                m_tabsAlive->editorClosing(live.support.get());
        }
        delete live.pane;
        live.pane = nullptr;
    }
}

// A tab without a pending line asks for nothing. The navigation value takes part in comparing
// requests, so a second jump to the same place counts as new once that value has changed.
std::optional<CursorRequest> EditorPanesHost::cursorRequest(const EditorTab& tab)
{
    if (!tab.pendingLine)
        return std::nullopt;
    return CursorRequest{tab.navigation, *tab.pendingLine, tab.pendingColumn.value_or(1), tab.pendingLength.value_or(0)};
}

// A tab whose diff is being shown is not active even when its path is, so its editor is hidden and
// gives up the focus.
bool EditorPanesHost::isActive(const EditorTab& tab, const std::optional<QString>& activePath, bool editorShown,
                               const std::optional<QString>& diffTarget)
{
    return activePath && *activePath == tab.path && editorShown && (!diffTarget || *diffTarget != tab.path);
}

void EditorPanesHost::apply(const QList<LivePane>& panes, const std::optional<QString>& activePath, bool editorShown,
                            const std::optional<QString>& diffTarget, int indentVersion)
{
    // Making an editor tells the model things (a notice, a baseline) whose observers may ask
    // again: such a call waits for this one and then runs with the latest inputs.
    m_latest = Inputs{panes, activePath, editorShown, diffTarget, indentVersion};
    if (m_applying) {
        // Only the newest waiting call is kept: of three that arrive during one run, the last
        // alone is applied.
        m_pending = m_latest;
        return;
    }
    m_applying = true;
    applyNow(panes, activePath, editorShown, diffTarget, indentVersion);
    // The waiting inputs are taken out before they run, so a call made during that run can leave
    // new ones and the loop goes round again.
    while (std::optional<Inputs> next = std::exchange(m_pending, std::nullopt))
        applyNow(next->panes, next->activePath, next->editorShown, next->diffTarget, next->indentVersion);
    m_applying = false;
    // Compared once after the last run, so passing states are not announced. The flag is already
    // down, so a listener that calls apply from the signal is served at once.
    if (std::optional<QString> reason = activeReason(); reason != m_shownReason) {
        m_shownReason = std::move(reason);
        emit activeReasonChanged();
    }
}

void EditorPanesHost::applyNow(const QList<LivePane>& panes, const std::optional<QString>& activePath, bool editorShown,
                               const std::optional<QString>& diffTarget, int indentVersion)
{
    bool reindented = false;
    if (indentVersion != m_lastIndent) {
        const int old = std::exchange(m_lastIndent, indentVersion);
        // A negative value marks the first call, which only records the version. Later changes
        // resolve the indentation of the open editors again from their current text.
        if (old >= 0) {
            for (auto& [key, live] : m_live)
                live.support->indent = IndentStyle::resolve(live.support->text(), indentSettingsOf(m_settings));
            reindented = true;
        }
    }
    QSet<QString> wanted;
    for (const LivePane& pane : panes)
        wanted.insert(pane.key());
    QStringList gone;
    for (const auto& [key, live] : m_live)
        if (!wanted.contains(key))
            gone.append(key);
    // The keys were collected first because tearDown erases from m_live, which would upset a loop
    // over it.
    for (const QString& key : gone)
        tearDown(key);
    // A tab closed (or made again) while its file was read: its keys go with it.
    std::erase_if(m_opening, [&](const Opening& opening) { return !wanted.contains(opening.key); });
    // Set again below for the active tab even while its file is still read; activeOpening uses it
    // to find out whose keys to hold.
    m_activeKey.reset();

    for (const LivePane& pane : panes) {
        const EditorTab& tab = pane.tab;
        const QString key = pane.key();
        const bool active = isActive(tab, activePath, editorShown, diffTarget);
        const std::optional<CursorRequest> request = cursorRequest(tab);
        if (active)
            m_activeKey = key;
        auto found = m_live.find(key);
        if (found != m_live.end()) {
            Live& live = found->second;
            const bool replaced = reindented || live.active != active || live.request != request;
            if (reindented) {
                live.pane->reconfigure();
                ++m_reconfigurations;
            }
            // The cursor moves only for a request not seen before. Without the comparison, any
            // later apply with the same pending line would pull the cursor back from where the
            // user has since put it.
            if (replaced && request && request != live.request)
                live.support->moveCursor(request->position());
            live.request = request;
            const bool wasActive = std::exchange(live.active, active);
            live.support->setActive(active);
            // The registry goes by path, so the editor on show takes the entry over if another one
            // for the same path holds it.
            if (active)
                m_editors[tab.path] = live.support;
            live.pane->setVisible(active);
            // The focus changes hands only when the active state does; repeating this at each
            // apply could take it from another control.
            if (active != wasActive) {
                if (active)
                    live.support->focus(true, 0);
                else
                    live.support->resignFocus();
            }
            continue;
        }
        // A file already being read is not read again, however often apply runs until it arrives.
        if (std::none_of(m_opening.begin(), m_opening.end(), [&](const Opening& opening) { return opening.key == key; }))
            startReading(key, tab.url);
    }
    // Editors come in the order their files were asked for.
    while (!m_opening.empty() && m_opening.front().read) {
        // Only the front is taken: if the second file is read before the first, it waits and both
        // editors are made once the first arrives. The entry leaves the queue before its editor is
        // made, so activeOpening no longer finds it and nothing is added to its typed events while
        // they are replayed.
        Opening opening = std::move(m_opening.front());
        m_opening.pop_front();
        const auto pane = std::find_if(panes.begin(), panes.end(), [&](const LivePane& p) { return p.key() == opening.key; });
        if (pane == panes.end())
            continue;
        const EditorTab& tab = pane->tab;
        const bool active = isActive(tab, activePath, editorShown, diffTarget);
        Live& live = m_live.emplace(opening.key, makeLive(tab, cursorRequest(tab), active, *opening.read)).first->second;
        // The flag is used up only by the active editor, so an inactive file that arrives earlier
        // leaves it set. If this widget has the focus itself, it was holding keys, and the editor
        // takes over from it. The focus moves before the typed events are sent.
        if (active && (std::exchange(m_focusOnOpen, false) || hasFocus()))
            live.support->focusNow();
        // What was typed while the file was read, in order, as if typed now.
        if (SourceEditorView* view = live.support->controller())
            for (const std::shared_ptr<QEvent>& typed : opening.typed)
                QCoreApplication::sendEvent(view, typed.get());
    }
}

// The ticket tells two readings of one key apart. When a tab is closed and opened again during
// reading 4, reading 5 starts, and the late answer of 4 finds no entry and is dropped.
void EditorPanesHost::startReading(const QString& key, const QString& url)
{
    const quint64 ticket = ++m_lastTicket;
    m_opening.push_back(Opening{key, ticket, nullptr, {}});
    QPointer<EditorPanesHost> self(this);
    BlockingWork::start([self, ticket, url] {
        auto read = std::make_shared<const DiskRead>(readDisk(url));
        // Handed to the main thread; the pointer is read only there.
        auto* app = QCoreApplication::instance();
        // During shutdown the application object can be gone before the read ends; then there is
        // no main thread to hand the result to.
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [self, ticket, read] {
                if (self)
                    self->finishReading(ticket, read);
            },
            Qt::QueuedConnection);
    });
}

void EditorPanesHost::finishReading(quint64 ticket, std::shared_ptr<const DiskRead> read)
{
    const auto found =
        std::find_if(m_opening.begin(), m_opening.end(), [&](const Opening& opening) { return opening.ticket == ticket; });
    if (found == m_opening.end())
        return;
    found->read = std::move(read);
    if (m_latest) {
        // The copy is needed: apply replaces m_latest, and a nested call can replace it again
        // while the outer run still goes through the panes it was given by reference.
        const Inputs latest = *m_latest;
        apply(latest.panes, latest.activePath, latest.editorShown, latest.diffTarget, latest.indentVersion);
    }
}

// Null when nothing is active or the active file already has its editor. The pointer goes into the
// queue, so it is for use at once and not for keeping.
EditorPanesHost::Opening* EditorPanesHost::activeOpening()
{
    if (!m_activeKey)
        return nullptr;
    for (Opening& opening : m_opening)
        if (opening.key == *m_activeKey)
            return &opening;
    return nullptr;
}

bool EditorPanesHost::holdsKeys() { return activeOpening() != nullptr; }

bool EditorPanesHost::event(QEvent* event)
{
    // Typing keys wait for the editor; chords still reach the menus.
    if (event->type() == QEvent::ShortcutOverride && holdsKeys()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // An accepted override comes back as an ordinary key press instead of triggering a
        // shortcut. Shift is left out of the test, so capitals are held like other letters.
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            key->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void EditorPanesHost::keyPressEvent(QKeyEvent* event)
{
    if (Opening* opening = activeOpening()) {
        // A copy, because the event belongs to its sender and is gone after this handler, while
        // the typed list lives until the editor is made.
        opening->typed.append(std::make_shared<QKeyEvent>(event->type(), event->key(), event->modifiers(),
                                                          event->nativeScanCode(), event->nativeVirtualKey(),
                                                          event->nativeModifiers(), event->text(),
                                                          event->isAutoRepeat(), event->count()));
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void EditorPanesHost::inputMethodEvent(QInputMethodEvent* event)
{
    if (Opening* opening = activeOpening()) {
        // Only what was committed: a composition still open goes on in the editor.
        if (!event->commitString().isEmpty()) {
            // The new event carries the committed text alone, without the preedit of a composition
            // that is still going on.
            auto committed = std::make_shared<QInputMethodEvent>();
            committed->setCommitString(event->commitString());
            opening->typed.append(std::move(committed));
        }
        event->accept();
        return;
    }
    QWidget::inputMethodEvent(event);
}

QVariant EditorPanesHost::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // A plain widget does not report itself as taking text, and the input method would then send
    // nothing while a file is read.
    if (query == Qt::ImEnabled)
        return true;
    return QWidget::inputMethodQuery(query);
}

// Chooses the text, builds the support and its hooks, tells the model and the servers of the
// document, and only then makes the pane. The text is the tab's unsaved buffer if it has one, else
// the disk's; a file that cannot be shown gives an empty text even if a buffer exists.
EditorPanesHost::Live EditorPanesHost::makeLive(const EditorTab& tab, const std::optional<CursorRequest>& request,
                                                bool active, const DiskRead& disk)
{
    const std::optional<QString> buffer =
        m_tabs.buffers().contains(tab.path) ? std::optional(m_tabs.buffers().value(tab.path)) : std::nullopt;
    const DocumentLanguage language = DocumentLanguage::detect(tab.url);
    QString text = disk.unreadable ? QString() : buffer.value_or(disk.text);
    // The editor lays out a whole line at a time: lines past the limit are shown cut, read-only.
    const std::optional<QString> cut = disk.unreadable ? std::nullopt
                                       : buffer        ? cutLongLines(*buffer, longLineLimit)
                                                       : disk.cut;
    if (cut)
        text = *cut;
    const bool readOnly = disk.unreadable.has_value() || cut;
    // Edits made while the tab had no editor come as one undo step over the text they changed.
    std::optional<EditorTabs::UndoStep> step = m_tabs.takeUndoStep(tab.path);
    // The step is used only if it still ends in the very text of the buffer and changes something;
    // otherwise replaying it would show a text the tab does not have.
    if (step && (readOnly || !buffer || *buffer != step->after || step->before == step->after))
        step.reset();
    // The editor starts with the older text and the edit is replayed once the pane exists. From
    // "ab" to "abc" it opens with "ab", then "c" is inserted, and one undo leads back to "ab".
    if (step)
        text = step->before;
    auto support = std::make_shared<EditorLanguageSupport>(tab.url, language, text, m_settings);
    support->readOnly = readOnly;
    support->useServers(languageServers);
    if (prepareCompletion)
        prepareCompletion(*support);
    if (request)
        support->initialCursor = request->position();
    const QString path = tab.path, url = tab.url;
    // The support is shared and its hooks may run after this widget is gone, so they hold a
    // guarded pointer and test it before use.
    QPointer<EditorPanesHost> self(this);
    support->openFile = [self](const QString& target, const EditorPosition& position) {
        if (!self)
            return;
        const QString relative = FileTree::relativeIfInside(target, self->m_project).value_or(target);
        self->m_tabs.openFile(relative, position.line, position.column);
    };
    // A read-only document reports no edits to the tabs, so a cut or empty text cannot replace the
    // real one in their buffers by this way.
    if (!readOnly) {
        support->onTextChange = [self, path, url](const EditorTextChange& changed) {
            if (self)
                self->m_tabs.editorTextChanged(path, url, changed);
        };
    }
    support->reportChange = [self](const QString& document, const QString& changed, const DocumentLanguage& lang,
                                   const std::optional<TextChangeSpan>& span) {
        if (self && self->didChange)
            self->didChange(document, changed, lang, span);
    };
    // The callback is answered in both branches, so a caller that waits for it is not left hanging
    // when no definitions hook is set.
    support->definitions = [self, url, language](LSPPosition position, std::function<void(QList<LSPLocation>)> done) {
        if (self && self->definitions)
            self->definitions(url, language, position, std::move(done));
        else
            done({});
    };
    support->diagnostics = [self, url] {
        return self && self->diagnosticsOf ? self->diagnosticsOf(url) : QList<LSPDiagnostic>();
    };
    support->gitBaseText = [self, path](std::function<void(std::optional<QString>)> done) {
        if (self && self->headText)
            self->headText(path, std::move(done));
        else
            done(std::nullopt);
    };
    // A buffer whose content is already recorded keeps that record. Otherwise the disk's whole
    // text is recorded, neither the cut one nor the buffer's.
    if (!(buffer && m_tabs.editorContents().contains(tab.url)))
        m_tabs.recordEditorContent(tab.url, disk.unreadable ? QString() : disk.text);
    m_editors[tab.path] = support;
    // Told of the same text the support was made with, the one before the undo step if there is
    // one, so that the step's edit counts as a change to it.
    if (didOpen)
        didOpen(tab.url, text, language);
    std::optional<QString> reason;
    if (disk.unreadable)
        reason = UIText::l(*disk.unreadable);
    else if (cut)
        reason = UIText::l(QString::fromUtf8(longLinesNotice));

    support->setActive(active);
    // This may come before the pane is made, since the attempt waits for the next turn of the
    // event loop and is repeated while there is no window.
    if (active)
        support->focus(true, 0);
    auto* pane = new SourceEditorPane(m_settings, *support, this);
    // Readers hear which file the text is.
    pane->view().setAccessibleName(QFileInfo(tab.path).fileName());
    if (step)
        support->applyEdits({undoableEdit(step->before, step->after)});
    // No layout manages the panes: they lie on top of each other, each filling the widget, and
    // visibility decides which one is seen.
    pane->setGeometry(rect());
    pane->setVisible(active);
    pane->raise();
    return Live{std::move(support), pane, request, active, std::move(reason)};
}

void EditorPanesHost::refreshUnderlines()
{
    for (auto& entry : m_live)
        if (entry.second.support)
            entry.second.support->refreshUnderlines();
}

void EditorPanesHost::refreshGitMarks()
{
    for (auto& entry : m_live)
        if (entry.second.support)
            entry.second.support->refreshGitMarks(false);
}

// The entry leaves the map first, so that whatever the close hooks call no longer finds this key.
// The local copy keeps the support alive until the end, past the deletion of the pane.
void EditorPanesHost::tearDown(const QString& key)
{
    auto found = m_live.find(key);
    if (found == m_live.end())
        return;
    Live live = std::move(found->second);
    m_live.erase(found);
    if (live.support) {
        if (didClose)
            didClose(live.support->url(), live.support->document());
        for (auto entry = m_editors.begin(); entry != m_editors.end(); ++entry) {
            // Matched by the object and not by path: the path's entry may by now belong to another
            // editor, which must stay registered.
            if (entry->second.lock().get() == live.support.get()) {
                m_editors.erase(entry);
                break;
            }
        }
        live.support->detach();
        m_tabs.editorClosing(live.support.get());
    }
    delete live.pane;
}

// Serves a focus request once, told by its number. The first number is only recorded, so an area
// just made does not take the focus. False means that there was neither an active editor nor an
// active file being read to give it to.
bool EditorPanesHost::distribute(int focusRequest)
{
    if (focusRequest == m_lastFocus)
        return true;
    const int old = std::exchange(m_lastFocus, focusRequest);
    if (old < 0)
        return true;
    if (EditorLanguageSupport* support = activeSupport()) {
        support->focusNow();
    } else if (holdsKeys()) {
        // The keys typed until the file is read wait here for its editor.
        m_focusOnOpen = true;
        setFocus(Qt::OtherFocusReason);
    } else {
        return false;
    }
    return true;
}

void EditorPanesHost::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Hidden panes are resized too, so one that is shown later already has the right size.
    for (auto& [key, live] : m_live)
        live.pane->setGeometry(rect());
}

QStringList EditorPanesHost::keys() const
{
    QStringList list;
    for (const auto& [key, live] : m_live)
        list.append(key);
    return list;
}

EditorLanguageSupport* EditorPanesHost::support(const QString& key) const
{
    const auto found = m_live.find(key);
    return found == m_live.end() ? nullptr : found->second.support.get();
}

SourceEditorPane* EditorPanesHost::pane(const QString& key) const
{
    const auto found = m_live.find(key);
    return found == m_live.end() ? nullptr : found->second.pane;
}

// Null while the active file is still being read, as only finished editors are in m_live;
// distribute then turns to holdsKeys.
EditorLanguageSupport* EditorPanesHost::activeSupport() const
{
    for (const auto& [key, live] : m_live)
        if (live.active)
            return live.support.get();
    return nullptr;
}

// None both when no editor is active and when the active one can be edited; apply compares it with
// the last reason shown to decide whether to signal.
std::optional<QString> EditorPanesHost::activeReason() const
{
    for (const auto& [key, live] : m_live)
        if (live.active)
            return live.reason;
    return std::nullopt;
}

SourceEditorPane* EditorPanesHost::activePane() const
{
    for (const auto& [key, live] : m_live)
        if (live.active)
            return live.pane;
    return nullptr;
}

} // namespace wexly
