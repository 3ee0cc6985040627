// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/EditorLanguageSupport.h"

#include "models/settings/AppSettings.h"
#include "services/platform/Clock.h"
#include "services/lsp/TextPositions.h"
#include "services/platform/TraceLog.h"
#include "ui/editor/CodeActionMenu.h"
#include "ui/editor/Hover.h"
#include "ui/editor/LinkedEditing.h"
#include "ui/editor/SignatureHelp.h"
#include "ui/editor/RenameField.h"
#include "ui/editor/DocumentHighlighting.h"
#include "ui/editor/EditorOffsets.h"
#include "ui/editor/SourceEditorView.h"

#include <Qsci/qscidocument.h>
#include <Qsci/qsciscintillabase.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QScopedValueRollback>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThreadPool>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace wexly {

namespace {

// Keeps one document's text, highlighting, undo history and view state while the view showing it
// comes and goes. Attaching hands the document to a view and connects its signals and hooks;
// detaching saves the text and view state and undoes the connections that lead back here. Each
// text change drops the cached text, is told to the model with its place where that is known, and
// restarts the timer that reports to the servers. Answers that arrive later are guarded by weak
// pointers, and for git marks also by a generation number.
IndentSettings indentSettings(const AppSettings& settings)
{
    return {settings.editorIndentUsesTabs(), settings.editorTabWidth(), settings.editorDetectIndentation()};
}

// With attempts counted from 0, a view that stays hidden is tried again after attempts 0 to 9: ten
// retries at 100 ms, about one second in all.
constexpr int focusRetries = 9;
constexpr int focusRetryMs = 100;

} // namespace

EditorLanguageSupport::EditorLanguageSupport(const QString& url, const DocumentLanguage& document, const QString& text,
                                             const AppSettings& settings, QObject* parent)
    : QObject(parent),
      indent(IndentStyle::resolve(text, indentSettings(settings))),
      m_url(url),
      m_document(document),
      m_settings(settings),
      m_highlighting(std::make_unique<DocumentHighlighting>(CodeLanguage::of(document.grammar.id))),
      m_scintillaDocument(std::make_unique<QsciDocument>()),
      m_initialText(text.toUtf8()),
      m_codeActionMenu(std::make_unique<CodeActionMenuController>()),
      m_renameField(std::make_unique<RenameFieldController>()),
      m_hover(std::make_unique<HoverController>())
{
    // The highlighting knows the text before any view exists; the document itself is filled at the
    // first attach.
    m_highlighting->setText(m_initialText);
    emmetSyntax = EmmetEngine::syntax(document.id);
    if (emmetSyntax)
        EmmetEngine::shared().prepare();
    installKeyHandlers();
    joinCompletionKeys();
    // The servers are opened with this very text, so the first report's span holds for it.
    m_reportSpan = TextChangeSpan::from(text);
    m_reportLength = text.size();
    // Every change starts this timer again, so a report goes out only once changes have paused for
    // the whole delay.
    m_report.setSingleShot(true);
    m_report.setInterval(reportDelayMs);
    connect(&m_report, &QTimer::timeout, this, [this] {
        // The one copy of the text a burst of changes costs, shared with whoever takes it next.
        const QString current = currentText();
        if (reportChange)
            reportChange(m_url, current, m_document, m_reportSpan);
        // The next span is measured from the text just reported.
        m_reportSpan = TextChangeSpan::from(current);
    });
}

EditorLanguageSupport::~EditorLanguageSupport()
{
    // Must come first: the view still holds a plain pointer to the highlighting, which is
    // destroyed with this object.
    detach();
    // The component releases a document's last reference through any live view of its own and
    // reads past the end of its empty list of views when there is none: one answers for it here.
    // While the application itself goes, no widget may be made: the document goes with the process.
    if (!QCoreApplication::instance() || QCoreApplication::closingDown()) {
        (void)m_scintillaDocument.release();
        return;
    }
    // Must live until the document is released on the next line.
    const QsciScintillaBase keeper;
    m_scintillaDocument.reset();
}

const CodeLanguage& EditorLanguageSupport::language() const { return m_highlighting->language(); }

void EditorLanguageSupport::setActive(bool active)
{
    // Deferred focus requests read this when they run, so one made for an editor that has since
    // become inactive does nothing.
    m_active = active;
    m_hover->setEnabled(active);
}

// Made at first use, as are the two controllers below. Code that only has to clear or hide them,
// as in detach, tests the pointer instead, so that it does not create one for that.
OccurrenceHighlighter& EditorLanguageSupport::occurrences()
{
    if (!m_occurrences)
        m_occurrences = std::make_unique<OccurrenceHighlighter>(*this);
    return *m_occurrences;
}

LinkedEditingController& EditorLanguageSupport::linkedEditing()
{
    if (!m_linkedEditing)
        m_linkedEditing = std::make_unique<LinkedEditingController>(*this);
    return *m_linkedEditing;
}

SignatureHelpController& EditorLanguageSupport::signatureHelp()
{
    if (!m_signatureHelp)
        m_signatureHelp = std::make_unique<SignatureHelpController>(*this);
    return *m_signatureHelp;
}

SourceEditorView* EditorLanguageSupport::controller() const { return m_controller; }

// Passing null only detaches. A view already attached is left alone, so its connections are not
// made twice.
void EditorLanguageSupport::attach(SourceEditorView* view)
{
    if (m_controller == view)
        return;
    detach();
    m_controller = view;
    if (!view)
        return;
    view->setDocument(*m_scintillaDocument);
    EditorOffsets::allocateIndex(*view);
    view->setHighlighting(m_highlighting.get());
    // The text is loaded once; at later attaches the document already holds it, edits and undo
    // history included. The initial bytes are then dropped.
    if (!m_loaded) {
        view->loadText(m_initialText);
        m_loaded = true;
        m_initialText.clear();
    }
    // From here text() reads the view; a kept copy would only grow stale.
    m_detachedText.reset();
    view->setReadOnly(readOnly);
    // Connected after the text is loaded, so the loading is not reported as a change.
    m_replacedConnection = connect(view, &SourceEditorView::replaced, this, &EditorLanguageSupport::textReplaced);
    GitGutterMarks::install(*view);
    refreshGitMarks(false);
    installLinkGesture(*view);
    DiagnosticUnderlineLayer::install(*view);
    view->paintOver = [view](QPainter& painter) { DiagnosticUnderlineLayer::paint(*view, painter); };
    refreshUnderlines();
    attachCompletion(view);
    restoreViewState();
    // Taken out so that it is used once. It is placed from the event loop, after the view state
    // has been restored, and so wins over the old selection. The view may have been swapped by
    // then, hence the test inside.
    if (const std::optional<EditorPosition> cursor = std::exchange(initialCursor, std::nullopt)) {
        QTimer::singleShot(0, view, [this, view, position = *cursor] {
            if (m_controller != view)
                return;
            placeCursor(position);
            if (view->isVisible())
                view->setFocus(Qt::OtherFocusReason);
        });
    }
    // The hooks below are stored in the view and in the hover controller, so they hold a weak
    // pointer and test it at each call.
    QPointer<EditorLanguageSupport> self(this);
    view->keyDownHook = [self](QKeyEvent* event) { return self && self->routeKey(event); };
    // Signature help is told only if it already exists, while the other two controllers are
    // created by the first move.
    const auto moved = [self] {
        if (!self)
            return;
        if (self->m_signatureHelp)
            self->m_signatureHelp->selectionChanged();
        self->occurrences().cursorMoved();
        self->linkedEditing().cursorMoved();
    };
    // One action can raise both signals, so the controllers may hear of the same move twice.
    m_selectionConnection = connect(view, &QsciScintilla::selectionChanged, this, moved);
    m_cursorConnection = connect(view, &QsciScintilla::cursorPositionChanged, this, [moved](int, int) { moved(); });
    // Only documents with a language server get the hover popup.
    if (serverHooks.hover) {
        m_hover->provider = [self](int offset, std::function<void(std::optional<QString>)> done) {
            if (!self) {
                // The caller is answered even when the editor is gone, so it does not wait for
                // ever.
                done(std::nullopt);
                return;
            }
            self->hoverText(offset, std::move(done));
        };
        m_hover->setEnabled(m_active);
        m_hover->attach(*view);
    }
}

// Everything that needs the view runs while m_controller is still set: keepViewState reads the
// selection and scroll position through it, and the last text is copied from it. The pointer is
// cleared at the very end.
void EditorLanguageSupport::detach()
{
    SourceEditorView* view = m_controller;
    if (!view) {
        m_controller = nullptr;
        return;
    }
    detachCompletion();
    keepViewState();
    m_codeActionMenu->close();
    m_hover->detach();
    if (m_signatureHelp)
        m_signatureHelp->hide();
    disconnect(m_selectionConnection);
    disconnect(m_cursorConnection);
    if (m_occurrences)
        m_occurrences->clear();
    if (m_linkedEditing)
        m_linkedEditing->clear();
    // Lets text() and length() go on answering without a view.
    m_detachedText = QString::fromUtf8(view->utf8View());
    view->keyDownHook = {};
    disconnect(m_replacedConnection);
    // The view must not keep a pointer to the highlighting, which this object owns.
    view->setHighlighting(nullptr);
    m_controller = nullptr;
}

void EditorLanguageSupport::keepViewState()
{
    SourceEditorView* view = m_controller;
    if (!view)
        return;
    const QList<EditorSelection> all = selections();
    // Only the main selection is kept, since selections() puts it first. It is stored in UTF-16
    // units and converted again on return.
    editorState.selection = all.isEmpty() ? std::nullopt : std::optional(all.first());
    editorState.firstVisibleLine = int(view->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE));
    editorState.horizontalOffset = int(view->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET));
}

void EditorLanguageSupport::restoreViewState()
{
    SourceEditorView* view = m_controller;
    if (!view)
        return;
    if (editorState.selection) {
        const int anchor = EditorOffsets::toBytes(*view, editorState.selection->anchor);
        const int caret = EditorOffsets::toBytes(*view, editorState.selection->caret);
        view->SendScintilla(QsciScintillaBase::SCI_SETSELECTION, static_cast<unsigned long>(caret), long(anchor));
    }
    // Set after the selection, so the stored scroll position is the one the view ends with.
    view->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(editorState.firstVisibleLine));
    view->SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, static_cast<unsigned long>(editorState.horizontalOffset));
}

void EditorLanguageSupport::textDidChange()
{
    // The next report is compared whole.
    m_reportSpan.reset();
    m_textCache.reset();
    // The repeats are told as one replacement; where else the text changed is not known.
    changed(m_untold ? std::optional(takeUntold(length())) : std::nullopt);
}

// Gathers several changes into one by keeping how much of the head and of the tail no change has
// touched. From a length of 100, replacing 2 characters by 5 at 10 leaves a head of 10 and a tail
// of 88. Doing the same at 50 leaves the head at 10 and cuts the tail to 51. The argument now must
// be the length right after this change.
void EditorLanguageSupport::foldUntold(qsizetype start, qsizetype removed, qsizetype inserted, qsizetype now)
{
    if (!m_untold) {
        // Undoes this first change's effect on the length: 103 - 5 + 2 gives the 100 from before
        // it.
        m_untoldBase = now - inserted + removed;
        m_untold = std::pair{m_untoldBase, m_untoldBase};
    }
    auto& [shared, sharedEnd] = *m_untold;
    shared = std::clamp<qsizetype>(std::min(shared, start), 0, now);
    sharedEnd = std::clamp<qsizetype>(std::min(sharedEnd, now - start - inserted), 0, now);
}

// May be called only while changes are gathered, and leaves none behind. In the example of
// foldUntold, with a length of 106 now, the answer is {10, 39, 45}: 39 old characters at 10 became
// 45 new ones.
std::array<qsizetype, 3> EditorLanguageSupport::takeUntold(qsizetype now)
{
    // The middle that the text before them does not share, replaced.
    const std::pair<qsizetype, qsizetype> shared = *std::exchange(m_untold, std::nullopt);
    const qsizetype start = shared.first;
    // Head and tail may not overlap in the shorter of the two texts, so the tail is cut to what
    // the head leaves.
    const qsizetype end = std::max<qsizetype>(0, std::min(shared.second, std::min(m_untoldBase, now) - start));
    return {start, m_untoldBase - start - end, now - start - end};
}

void EditorLanguageSupport::textDidChange(int start, qsizetype removed, qsizetype inserted)
{
    changed(std::array<qsizetype, 3>{start, removed, inserted});
}

// The replacement holds start, removed and inserted, in UTF-16 units; none means that the place of
// the change is unknown.
void EditorLanguageSupport::changed(const std::optional<std::array<qsizetype, 3>>& replacement)
{
    m_textCache.reset();
    refreshGitMarks(true);
    // With nobody listening the changes are not followed, so the span would no longer describe
    // them.
    if (!onTextChange && !reportChange) {
        m_reportSpan.reset();
        return;
    }
    const qsizetype now = length();
    // Added even when the model is told later: the span follows each change, the model only the
    // gathered one.
    if (m_reportSpan && replacement)
        m_reportSpan->add((*replacement)[0], (*replacement)[2], now);
    // The changes of one event reach the model together, once the document is as they left it:
    // until then neither its text nor its bytes tell the text after each of them.
    std::optional<std::array<qsizetype, 3>> told = replacement;
    // While the view still has changes to tell, this one is only gathered. The last of them finds
    // none waiting and takes the whole as a single replacement.
    if (replacement && onTextChange && (m_untold || (m_controller && m_controller->hasUntoldChanges()))) {
        foldUntold((*replacement)[0], (*replacement)[1], (*replacement)[2], now);
        if (m_controller && m_controller->hasUntoldChanges())
            told.reset();
        else
            told = takeUntold(now);
    }
    // Told when there is a place to give or when no place was ever known. A change that is only
    // being gathered is passed over.
    if (onTextChange && (told || !replacement)) {
        const QPointer<EditorLanguageSupport> self(this);
        EditorTextChange change;
        change.editor = this;
        change.placed = told.has_value();
        if (told) {
            change.start = (*told)[0];
            change.removed = (*told)[1];
            change.inserted = (*told)[2];
        }
        change.length = now;
        // The text is handed over as a function, so a listener that does not ask for it costs no
        // copy. After the editor is gone it gives an empty string.
        change.text = [self] { return self ? self->currentText() : QString(); };
        change.matches = [self](qsizetype at, QStringView expected) { return self && self->textMatches(at, expected); };
        onTextChange(change);
    }
    m_reportLength = now;
    // Started for changes still being gathered too, since the report waits for quiet in any case.
    m_report.start();
}

QString EditorLanguageSupport::currentText() const
{
    // A change the document holds and has not told yet would leave the kept text behind.
    if (m_controller && m_controller->hasUntoldChanges())
        return text();
    // Filled at the first request after a change; each change drops it. The strings handed out
    // share their data with it.
    if (!m_textCache)
        m_textCache = text();
    return *m_textCache;
}

qsizetype EditorLanguageSupport::length() const
{
    return m_controller ? m_controller->lengthAfterTold() : text().size();
}

bool EditorLanguageSupport::textMatches(qsizetype start, QStringView expected) const
{
    SourceEditorView* view = m_controller;
    // Without a view the kept text is compared directly.
    if (!view)
        return QStringView(text()).mid(start, expected.size()) == expected;
    // The document holds changes not told yet: its bytes are not the text asked about.
    if (view->hasUntoldChanges())
        return false;
    // Both ends are checked in UTF-16 units before the conversion to bytes, so a range reaching
    // past the text is a mismatch and not a shorter comparison.
    if (start < 0 || start + expected.size() > EditorOffsets::utf16Length(*view))
        return false;
    // The bytes in place: the component closes its gap there, copying nothing out.
    const int from = EditorOffsets::toBytes(*view, int(start));
    const int to = EditorOffsets::toBytes(*view, int(start + expected.size()));
    // The pointer leads into the document's own memory and holds only until the document is next
    // changed, so it is compared at once and not kept. UTF-8 is compared with UTF-16 without
    // building a string.
    const auto* bytes = reinterpret_cast<const char*>(
        view->SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), long(to - from)));
    return bytes && QAnyStringView::equal(QUtf8StringView(bytes, to - from), expected);
}

void EditorLanguageSupport::refreshUnderlines()
{
    SourceEditorView* view = m_controller;
    if (!view)
        return;
    // Without a provider the list counts as empty, which removes the marks drawn before.
    const QList<LSPDiagnostic> current = diagnostics ? diagnostics() : QList<LSPDiagnostic>();
    if (current.isEmpty()) {
        m_underlines.clear(view);
        return;
    }
    m_underlines.update(DiagnosticUnderlineLayer::marks(current, text()), *view);
}

// Looks both ways from the offset. The characters differ from isIdentifierCharacter: "$" counts
// and combining marks do not. In "a.$el" an offset of 3 gives {2, 3}. Between two other characters
// the length is 0.
TextRange EditorLanguageSupport::wordAt(qsizetype offset) const
{
    const QString current = text();
    const auto identifier = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    qsizetype start = std::clamp<qsizetype>(offset, 0, current.size());
    qsizetype end = start;
    while (start > 0 && identifier(current[start - 1]))
        --start;
    while (end < current.size() && identifier(current[end]))
        ++end;
    return TextRange{start, end - start};
}

// Where no links can be had, done still runs, with an empty list.
void EditorLanguageSupport::queryLinks(const TextRange& range, std::function<void(QList<DefinitionLink>)> done)
{
    if (!m_controller || !definitions) {
        done({});
        return;
    }
    const QString current = text();
    const LSPPosition position = TextPositions(current).position(std::clamp<qsizetype>(range.location, 0, current.size()));
    const QPointer<EditorLanguageSupport> self(this);
    definitions(position, [self, range, done](const QList<LSPLocation>& locations) {
        if (!self || !self->m_controller || locations.isEmpty()) {
            done({});
            return;
        }
        // The links are built against the text as it is when the answer comes, which may be newer
        // than the text the position was taken from.
        done(DefinitionLinks::links(locations, self->m_url, self->text(), range.end()));
    });
}

void EditorLanguageSupport::openLink(const DefinitionLink& link)
{
    const EditorPosition position{link.line, link.column, 0};
    // No target file means the target lies in this document. The position has a length of 0, so a
    // caret is placed and nothing is selected.
    if (!link.targetFile) {
        if (m_controller)
            moveCursor(position);
        return;
    }
    if (openFile)
        openFile(*link.targetFile, position);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
// Once enough of the file is inlined, GCC takes the guard copied into a hook for one read
// after the temporary's release.
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
void EditorLanguageSupport::installLinkGesture(SourceEditorView& view)
{
    using S = QsciScintillaBase;
    view.SendScintilla(S::SCI_INDICSETSTYLE, static_cast<unsigned long>(linkIndicator), long(S::INDIC_PLAIN));
    const QPointer<EditorLanguageSupport> self(this);
    const QPointer<SourceEditorView> shown(&view);
    const auto offsetAt = [shown](QPoint point) -> std::optional<qsizetype> {
        const long bytes = shown->SendScintilla(S::SCI_POSITIONFROMPOINTCLOSE, static_cast<unsigned long>(point.x()), long(point.y()));
        // Scintilla answers -1 when the point is not close to any character, so blank space beside
        // the text gives no word.
        if (bytes < 0)
            return std::nullopt;
        return EditorOffsets::toUtf16(*shown, int(bytes));
    };
    const auto underline = [shown](const TextRange& range) {
        // Clearing and filling act on the current indicator, so it is chosen first each time;
        // otherwise another layer's marks could be changed.
        shown->SendScintilla(S::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(linkIndicator));
        shown->SendScintilla(S::SCI_INDICATORCLEARRANGE, 0UL, shown->SendScintilla(S::SCI_GETLENGTH));
        // An empty range therefore only removes the underline.
        if (range.length <= 0)
            return;
        const int from = EditorOffsets::toBytes(*shown, int(range.location));
        const int to = EditorOffsets::toBytes(*shown, int(range.end()));
        shown->SendScintilla(S::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(from), long(to - from));
    };
    view.mouseMoveHook = [self, shown, offsetAt, underline](QMouseEvent* event) {
        if (!self || !shown)
            return;
        // Control must be the only modifier. With any other combination, or none, the next mouse
        // move takes the underline away.
        const std::optional<qsizetype> at =
            event->modifiers() == Qt::ControlModifier ? offsetAt(event->position().toPoint()) : std::nullopt;
        underline(at ? self->wordAt(*at) : TextRange{});
    };
    view.mousePressHook = [self, shown, offsetAt, underline](QMouseEvent* event) {
        if (!self || !shown || event->button() != Qt::LeftButton || event->modifiers() != Qt::ControlModifier)
            return false;
        const std::optional<qsizetype> at = offsetAt(event->position().toPoint());
        const TextRange word = at ? self->wordAt(*at) : TextRange{};
        if (word.length <= 0)
            return false;
        underline(TextRange{});
        const QPoint global = event->globalPosition().toPoint();
        // The answer may come much later, so the click's global point is taken now and not from
        // the event, which is gone by then.
        self->queryLinks(word, [self, shown, global](const QList<DefinitionLink>& links) {
            if (!self || links.isEmpty())
                return;
            if (links.size() == 1) {
                self->openLink(links.first());
                return;
            }
            // Several: a small list, each with where it lies and its line. The editor may
            // close while it is open, so it is nobody's child and runs no nested loop.
            auto* menu = new QMenu;
            menu->setAttribute(Qt::WA_DeleteOnClose);
            for (const DefinitionLink& link : links) {
                QString title = link.label;
                if (link.documentation)
                    title += QStringLiteral("  ") + *link.documentation;
                if (!link.preview.isEmpty())
                    title += QStringLiteral("  ") + link.preview.left(80);
                QAction* action = menu->addAction(title);
                // The link is copied into the action, since the list it came from no longer exists
                // when an entry is chosen.
                QObject::connect(action, &QAction::triggered, self, [self, link] {
                    if (self)
                        self->openLink(link);
                });
            }
            QObject::connect(self.data(), &QObject::destroyed, menu, &QWidget::close);
            menu->popup(global);
        });
        // Returned before it is known whether there are any links; a word under the pointer is
        // enough.
        return true;
    };
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

void EditorLanguageSupport::refreshGitMarks(bool debounce)
{
    if (!gitBaseText)
        return;
    const QPointer<EditorLanguageSupport> self(this);
    if (debounce) {
        // One timer is made and started again at each change, so a burst of typing leads to one
        // comparison.
        if (!m_gitMarksWait)
            m_gitMarksWait = Clock::shared().makeTimer(gitMarksDelayMs, Clock::TimerKind::singleShot, [self] {
                if (self)
                    self->refreshGitMarks(false);
            });
        m_gitMarksWait->start();
        return;
    }
    // An immediate refresh covers the one still waiting, which would repeat the same work.
    if (m_gitMarksWait)
        m_gitMarksWait->stop();
    // Every request takes a new number. If request 6 starts while 5 is under way, the answer to 5
    // finds 6 here and is dropped, so an older comparison cannot overwrite a newer one.
    const quint64 generation = ++m_gitMarksGeneration;
    gitBaseText([self, generation](std::optional<QString> base) {
        if (!self || self->m_gitMarksGeneration != generation)
            return;
        if (!base) {
            self->m_gitMarks.clear(self->m_controller);
            return;
        }
        // The line diff runs on the pool; only the newest request's answer is drawn.
        QThreadPool::globalInstance()->start([self, generation, base = std::move(*base), current = self->currentText()] {
            std::optional<QList<LineDiff::Change>> changes = LineDiff::changes(base, current);
            // Sent to the application object, since the editor may be gone by now. Its pointer and
            // the generation are looked at only back on the application's thread.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, generation, changes = std::move(changes)] {
                    if (!self || self->m_gitMarksGeneration != generation)
                        return;
                    // Old marks are removed when the comparison gave no result.
                    if (!changes || !self->m_controller)
                        self->m_gitMarks.clear(self->m_controller);
                    else
                        self->m_gitMarks.update(*changes, *self->m_controller);
                },
                Qt::QueuedConnection);
        });
    });
}

// Reports the change first, then lets linked editing react, and leaves signature help to one
// delayed call for all the changes of the same event.
void EditorLanguageSupport::textReplaced(int start, int removed, const QString& inserted)
{
    m_textCache.reset();
    // Repeats in linked names report the text once, after the last of them; that report
    // compares the whole text, since the repeats' places are not taken into the span.
    if (!m_linkedEditing || !m_linkedEditing->isMirroring()) {
        textDidChange(start, removed, inserted.size());
    } else {
        m_reportSpan.reset();
        foldUntold(start, removed, inserted.size(), length());
    }
    if (m_linkedEditing)
        m_linkedEditing->textReplaced({start, removed}, inserted);
    // Keeps the first change's range and the last change's text: "a" inserted at 10 and then "b"
    // at 11 leave the range {10, 0} with "b".
    const std::pair<int, int> range = m_pendingEdit ? m_pendingEdit->first : std::pair{start, removed};
    m_pendingEdit = std::pair{range, inserted};
    // A reaction already waiting will take up the edit just stored.
    if (m_reactionScheduled)
        return;
    m_reactionScheduled = true;
    QPointer<EditorLanguageSupport> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        QElapsedTimer clock;
        clock.start();
        // Cleared before the reaction runs, so a change the reaction itself makes schedules a new
        // one.
        self->m_reactionScheduled = false;
        self->m_lastReaction = std::exchange(self->m_pendingEdit, std::nullopt);
        ++self->m_reactions;
        if (self->m_lastReaction)
            self->signatureHelp().textReplaced(self->m_lastReaction->second);
        TraceLog::trace(u"perf", [&] { return QStringLiteral("本文の変化への反応 %1ms").arg(clock.elapsed()); });
    });
}

QString EditorLanguageSupport::text() const
{
    if (m_controller)
        // Straight from the document's bytes: no second copy of a long text on every change.
        return QString::fromUtf8(m_controller->utf8View());
    // The copy made at the last detach. Before the first attach there is none, and the initial
    // bytes are the text.
    if (m_detachedText)
        return *m_detachedText;
    return QString::fromUtf8(m_initialText);
}

// Offsets are in UTF-16 units, and the main selection comes first whatever its number: with three
// selections and number 1 as the main one, the order is 1, 0, 2. Callers rely on first() being the
// main one.
QList<EditorSelection> EditorLanguageSupport::selections() const
{
    QList<EditorSelection> list;
    SourceEditorView* view = m_controller;
    if (!view)
        return list;
    const long count = view->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONS);
    const long main = view->SendScintilla(QsciScintillaBase::SCI_GETMAINSELECTION);
    for (long i = 0; i < count; ++i) {
        const int anchor = int(view->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONNANCHOR, static_cast<unsigned long>(i)));
        const int caret = int(view->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONNCARET, static_cast<unsigned long>(i)));
        const EditorSelection selection{EditorOffsets::toUtf16(*view, anchor), EditorOffsets::toUtf16(*view, caret)};
        if (i == main)
            list.prepend(selection);
        else
            list.append(selection);
    }
    return list;
}

// Gives the number of edits made, 0 when there is no view, no edit or the document is read-only,
// and refusedOverlapping when nothing was changed because ranges overlap.
int EditorLanguageSupport::applyEdits(const QList<EditorTextEdit>& edits)
{
    SourceEditorView* view = m_controller;
    if (!view || edits.isEmpty() || readOnly)
        return 0;
    QList<TextRange> ranges;
    ranges.reserve(edits.size());
    // All places are turned into bytes before the first replacement, since lines and columns refer
    // to the text as it was. An edit whose end lies before its start is turned round.
    for (const EditorTextEdit& edit : edits) {
        const int start = EditorOffsets::bytesAt(*view, edit.startLine, edit.startCharacter);
        const int end = EditorOffsets::bytesAt(*view, edit.endLine, edit.endCharacter);
        ranges.append(TextRange{std::min(start, end), std::abs(end - start)});
    }
    // From the end backwards, so the earlier positions still hold; overlapping edits are
    // refused whole.
    const std::optional<QList<qsizetype>> order = TextEdits::order(ranges);
    if (!order)
        return refusedOverlapping;
    // A rename's, a fix's or a server's edits are no typing: they open no completion.
    const QScopedValueRollback<bool> notTyped(m_applyingCompletion, true);
    view->beginUndoAction();
    // With edits at bytes 10 and 50, the one at 50 goes first, so the 10 still points to the same
    // text.
    for (const qsizetype i : *order) {
        const QByteArray text = edits[i].newText.toUtf8();
        view->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(ranges[i].location),
                            long(ranges[i].end()));
        view->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(text.size()),
                            text.constData());
    }
    view->endUndoAction();
    return int(order->size());
}

void EditorLanguageSupport::placeCursor(const EditorPosition& position)
{
    SourceEditorView* view = m_controller;
    if (!view)
        return;
    const int line = std::max(0, position.line - 1);
    const int column = std::max(0, position.column - 1);
    const int start = EditorOffsets::bytesAt(*view, line, column);
    const int end = position.length > 0 ? EditorOffsets::bytesAt(*view, line, column + position.length) : start;
    view->SendScintilla(QsciScintillaBase::SCI_SETSELECTION, static_cast<unsigned long>(end), long(start));
    view->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
}

void EditorLanguageSupport::moveCursor(const EditorPosition& position)
{
    SourceEditorView* view = m_controller;
    if (!view) {
        // Kept until a view is attached, which then places it; a second call before that replaces
        // the first.
        initialCursor = position;
        return;
    }
    placeCursor(position);
    // A hidden view gets the caret but not the focus.
    if (view->isVisible())
        view->setFocus(Qt::OtherFocusReason);
}

int EditorLanguageSupport::lineCount() const { return m_controller ? m_controller->lines() : 0; }

// Line and column count from 0, and the column is in UTF-16 units: with the line starting at 20,
// an offset of 25 is column 5. For a selection the place is its earlier end, whichever way it was
// made.
std::optional<CursorLocation> EditorLanguageSupport::cursorLocation() const
{
    SourceEditorView* view = m_controller;
    const QList<EditorSelection> all = selections();
    if (!view || all.isEmpty())
        return std::nullopt;
    const int offset = std::clamp(std::min(all.first().anchor, all.first().caret), 0, EditorOffsets::utf16Length(*view));
    const int bytes = EditorOffsets::toBytes(*view, offset);
    const int line = int(view->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(bytes)));
    const int lineStart = EditorOffsets::toUtf16(
        *view, int(view->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line))));
    return CursorLocation{line, offset - lineStart, offset};
}

// Always works from the event loop, so the focus has not moved yet when this returns. The active
// flag and the view are read only when the call runs, and may have changed since the request.
void EditorLanguageSupport::focus(bool onlyIfEditorHadFocus, int attempt)
{
    QPointer<EditorLanguageSupport> self(this);
    QTimer::singleShot(0, this, [self, onlyIfEditorHadFocus, attempt] {
        if (!self || !self->m_active)
            return;
        ++self->m_focusAttempts;
        SourceEditorView* view = self->m_controller;
        if (!view || !view->isVisible()) {
            // The view may not be shown yet, so the request is repeated with a higher count until
            // the limit ends it.
            if (attempt <= focusRetries)
                QTimer::singleShot(focusRetryMs, self, [self, onlyIfEditorHadFocus, attempt] {
                    if (self)
                        self->focus(onlyIfEditorHadFocus, attempt + 1);
                });
            return;
        }
        if (!onlyIfEditorHadFocus) {
            view->setFocus(Qt::OtherFocusReason);
            return;
        }
        // When the focus is only wanted back, it is taken from nobody else: the window must have
        // no focus widget, be its own, or have another editor. A text field the user is typing in
        // keeps it.
        QWidget* current = view->window()->focusWidget();
        if (current == view)
            return;
        if (!current || current == view->window() || qobject_cast<SourceEditorView*>(current))
            view->setFocus(Qt::OtherFocusReason);
    });
}

// Sets the focus before returning when the view can take it now, and otherwise falls back on the
// deferred request with its retries.
void EditorLanguageSupport::focusNow()
{
    SourceEditorView* view = m_controller;
    if (m_active && view && view->isVisible()) {
        ++m_focusAttempts;
        view->setFocus(Qt::OtherFocusReason);
        return;
    }
    focus(false, 0);
}

void EditorLanguageSupport::resignFocus()
{
    // Only a view that holds the focus gives it up, so other widgets are not disturbed.
    if (SourceEditorView* view = m_controller; view && view->hasFocus())
        view->clearFocus();
}

bool EditorLanguageSupport::hasMarkedText() const { return m_controller && m_controller->hasMarkedText(); }

// Turns a Qt key event into the form the routing works on. Keys other than the named ones leave
// press.key at its default and are known by their text.
EditorKeyPress EditorLanguageSupport::keyPress(const QKeyEvent& event, bool composing)
{
    EditorKeyPress press;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: press.key = EditorKeyPress::Key::returnKey; break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: press.key = EditorKeyPress::Key::tab; break;
    case Qt::Key_Space: press.key = EditorKeyPress::Key::space; break;
    case Qt::Key_Escape: press.key = EditorKeyPress::Key::escape; break;
    default: break;
    }
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // Qt reports Shift+Tab as a key of its own, Key_Backtab; here it becomes a tab with shift, so
    // handlers need to know one key only.
    press.shift = modifiers & Qt::ShiftModifier || event.key() == Qt::Key_Backtab;
    press.control = modifiers & Qt::ControlModifier;
    press.alt = modifiers & Qt::AltModifier;
    press.super = modifiers & Qt::MetaModifier;
    press.text = event.text();
    press.composing = composing;
    return press;
}

bool EditorLanguageSupport::routeKey(QKeyEvent* event)
{
    if (!m_controller)
        return false;
    // Linked editing hears of the key before any handler can change the text. If its controller
    // was never made, there is nothing to tell.
    if (m_linkedEditing)
        m_linkedEditing->keyComing();
    // Text still being composed by an input method is marked in the press, so the routing can tell
    // its keys from ordinary ones.
    const EditorKeyPress press = keyPress(*event, hasMarkedText());
    TraceLog::trace(u"editor", [&] {
        return QStringLiteral("key %1 %2").arg(event->key(), 0, 16).arg(press.composing ? u"composing" : u"routed");
    });
    return EditorKeyRouting::route(press, keyHandlers);
}

} // namespace wexly
