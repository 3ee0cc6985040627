// SPDX-License-Identifier: GPL-3.0-or-later
// The completion popup joined to the document's editor: the engine hears the view's changes,
// cursor moves and keys, and hands accepted rows back to the editor.
#include "ui/editor/EditorLanguageSupport.h"

#include "languages/TreeSitterLanguage.h"
#include "models/lsp/LanguageServers.h"
#include "services/completion/DocumentWords.h"
#include "ui/editor/CompletionWindow.h"
#include "ui/editor/EditorAppearance.h"
#include "ui/editor/EditorOffsets.h"
#include "ui/editor/LinkedEditing.h"
#include "ui/editor/SourceEditorView.h"

#include <Qsci/qsciscintillabase.h>

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>

namespace wexly {

namespace {

// The keys the popup takes while it shows, before the editor and the window's shortcuts.
class CompletionKeys final : public QObject {
public:
    // The support owns this filter through m_completionFilter, so the reference holds as long as
    // the filter does.
    explicit CompletionKeys(EditorLanguageSupport& support) : m_support(support) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The popup belongs to the view that has the keyboard: it goes when the view is hidden
        // (another tab shows) or loses the focus to another widget.
        if (event->type() == QEvent::Hide
            || (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)) {
            // hasCompletion() is asked first because completion() would build the engine just to
            // close it.
            if (m_support.hasCompletion())
                m_support.completion().close();
            return QObject::eventFilter(watched, event);
        }
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is ignored so that the keypad's Enter counts, while Shift+Tab or
        // Ctrl+Up go on to the editor. With marked text the keys belong to the input method.
        if (!m_support.hasCompletion() || !m_support.completion().isVisible() || m_support.hasMarkedText()
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Escape:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // Qt asks with ShortcutOverride before it runs a shortcut. Accepting it makes the key
            // come back as a KeyPress, and only that second event acts on the popup, so one press
            // counts once.
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            // The engine's answer decides whether the editor still sees the key.
            return m_support.completion().handleKey(key->key());
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Left:
        case Qt::Key_Right:
            // The engine hears of the key but the event is passed on, since the editor has to move
            // the caret itself. The KeyPress test keeps the engine from hearing it twice.
            if (event->type() == QEvent::KeyPress)
                m_support.completion().handleKey(key->key());
            return false;
        default:
            return false;
        }
    }

private:
    EditorLanguageSupport& m_support;
};

// Other keys become 0, which matches none of the keys named here.
int qtKey(EditorKeyPress::Key key)
{
    switch (key) {
    case EditorKeyPress::Key::returnKey: return Qt::Key_Return;
    case EditorKeyPress::Key::tab: return Qt::Key_Tab;
    case EditorKeyPress::Key::escape: return Qt::Key_Escape;
    case EditorKeyPress::Key::space: return Qt::Key_Space;
    case EditorKeyPress::Key::other: break;
    }
    return 0;
}

} // namespace

DocumentWords& EditorLanguageSupport::documentWords()
{
    // Made on first use and then kept. The engine's host holds its address, so it must not be
    // replaced while the engine lives.
    if (!m_documentWords)
        m_documentWords = std::make_unique<DocumentWords>();
    return *m_documentWords;
}

CompletionEngine& EditorLanguageSupport::completion()
{
    // The engine is built once. The callbacks below read the support's state at each call, but
    // plain values such as the language, the URL and the snippets are taken now and stay as they
    // are.
    if (m_completion)
        return *m_completion;
    // The callbacks may outlive this object; the guarded pointer lets them give an empty answer
    // then.
    const QPointer<EditorLanguageSupport> self(this);
    CompletionHost host;
    // Shared with the tab and the servers' report until the next change.
    host.text = [self] { return self ? self->currentText() : QString(); };
    host.cursors = [self] {
        QList<qsizetype> out;
        if (self)
            for (const EditorSelection& selection : self->selections())
                out.append(selection.caret);
        return out;
    };
    host.selectedText = [self] {
        if (!self || self->selections().isEmpty())
            return QString();
        // The caret may stand before the anchor: anchor 9 and caret 4 take 5 characters from 4.
        const EditorSelection first = self->selections().first();
        return self->text().mid(std::min(first.anchor, first.caret), std::abs(first.caret - first.anchor));
    };
    host.hasMarkedText = [self] { return self && self->hasMarkedText(); };
    host.isUndoingOrRedoing = [self] { return self && self->m_undoing; };
    host.caretRect = [self](qsizetype offset) -> std::optional<QRect> {
        SourceEditorView* view = self ? self->controller() : nullptr;
        // Without a visible view in a window there is no place on the screen to put the popup.
        if (!view || !view->window() || !view->isVisible())
            return std::nullopt;
        // The engine counts in text offsets, Scintilla in bytes, and the two part after the first
        // character beyond ASCII.
        const long position = EditorOffsets::toBytes(*view, int(offset));
        const int x = int(view->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, position));
        const int y = int(view->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, position));
        const long line = view->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
        const int height = int(view->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, static_cast<unsigned long>(line)));
        // Scintilla's point is relative to the viewport, and the popup needs global coordinates.
        // The rectangle is as high as the caret's line and 2 pixels wide.
        return QRect(view->viewport()->mapToGlobal(QPoint(x, y)), QSize(2, height));
    };
    host.applyCompletion = [self](const QString& text, const TextRange& range, const QList<TextRange>& fields,
                                  qsizetype cursorOffset, const QList<TextEdit>& additionalEdits) {
        if (!self)
            return;
        // The editor's own change must not open the popup again.
        self->m_applyingCompletion = true;
        // While the flag is set, the replaced and cursorPositionChanged handlers of
        // attachCompletion() return early. It has to cover the whole call, as the signals arrive
        // during it.
        self->applyCompletion(text, range, fields, cursorOffset, additionalEdits);
        self->m_applyingCompletion = false;
    };
    host.clipboard = [] {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        return clipboard ? clipboard->text() : QString();
    };
    // The grammar's name ("html", "css", "tsx"), not the name shown ("HTML").
    host.highlighting = TreeSitterLanguages::rawValue(language().id);
    host.languageID = m_document.id;
    host.fileURL = m_url;
    // Empty delimiters are not passed on, so the host's field keeps its default for a language
    // without such comments.
    if (!language().lineCommentString.isEmpty())
        host.lineComment = language().lineCommentString;
    if (!language().rangeCommentStrings.first.isEmpty())
        host.blockComment = language().rangeCommentStrings;
    host.suggestsWords = EditorAppearance::suggestsWords(language());
    host.snippets = snippets;
    host.words = &documentWords();
    host.emmetCandidate = [self](const QString& text, qsizetype cursor) -> std::optional<CompletionProviders::EmmetCandidate> {
        if (!self || !self->emmetCandidate)
            return std::nullopt;
        return self->emmetCandidate(text, cursor);
    };
    CompletionServer& server = completionServer;
    // The member is looked up again at each call, so a function replaced or cleared later is
    // respected.
    host.server.supports = [self] { return self && self->completionServer.supports && self->completionServer.supports(); };
    host.server.triggerCharacters = [self] {
        return self && self->completionServer.triggerCharacters ? self->completionServer.triggerCharacters() : QSet<QString>();
    };
    // complete and resolve are joined only if they are set by now, so useCompletionServer() has to
    // come before the first call of completion().
    if (server.complete)
        host.server.complete = [self](const QString& text, LSPPosition position, const std::optional<QString>& trigger,
                                      CompletionServer::Reply done) -> std::function<void()> {
            if (!self || !self->completionServer.complete)
                return [] {};
            return self->completionServer.complete(text, position, trigger, std::move(done));
        };
    if (server.resolve)
        host.server.resolve = [self](const LSPCompletionItem& item, std::function<void(std::optional<LSPCompletionItem>)> done) {
            if (self && self->completionServer.resolve)
                self->completionServer.resolve(item, std::move(done));
        };
    m_completion = std::make_unique<CompletionEngine>(std::move(host), std::make_unique<CompletionWindow>());
    return *m_completion;
}

void EditorLanguageSupport::useCompletionServer(LanguageServers* servers)
{
    // The servers may go away before this object, so each callback tests the guarded pointer. URL
    // and language are copies from this moment; a document that changes either needs another call.
    const QPointer<LanguageServers> client(servers);
    const QString url = m_url;
    const DocumentLanguage language = m_document;
    completionServer.supports = [client, language] {
        return client && client->supports(LanguageServers::Feature::completion, language);
    };
    completionServer.triggerCharacters = [client, language] {
        return client ? client->completionTriggerCharacters(language) : QSet<QString>();
    };
    // Called only through this object's own member, so `this` outlives every call.
    completionServer.complete = [this, client, url, language](const QString& text, LSPPosition position,
                                                              const std::optional<QString>& trigger,
                                                              CompletionServer::Reply done) -> std::function<void()> {
        // Shared by the sync callback, the reply and the returned cancel function. The ticket
        // stays empty until the list has really been asked for.
        struct Request {
            bool cancelled = false;
            std::optional<LanguageServers::Ticket> ticket;
        };
        auto request = std::make_shared<Request>();
        if (!client)
            return [] {};
        // The server must have this text before it is asked, or the position would refer to an
        // older one. The request therefore waits in the callback.
        syncServer(*client, text, [client, url, language, position, trigger, request, done] {
            // Cancelled during the sync: nothing is sent.
            if (!client || request->cancelled)
                return;
            request->ticket = client->completionList(url, language, position, trigger,
                                                     [request, done](LanguageServers::CompletionList list) {
                                                         // A reply can still arrive after the cancel and must
                                                         // not reach the engine.
                                                         if (!request->cancelled)
                                                             done(list.items, list.isIncomplete);
                                                     });
        });
        return [client, request] {
            // The flag covers a request that is not sent yet and a late reply; the ticket, once
            // there is one, also ends the work at the client.
            request->cancelled = true;
            if (client && request->ticket)
                client->cancel(*request->ticket);
        };
    };
    completionServer.resolve = [client, language](const LSPCompletionItem& item,
                                                  std::function<void(std::optional<LSPCompletionItem>)> done) {
        if (client)
            client->resolve(item, language, std::move(done));
    };
}

void EditorLanguageSupport::joinCompletionKeys()
{
    // These handlers test m_completion itself, so an ordinary key does not build the engine. Only
    // requestCompletion goes through completion(), which makes it if needed.
    keyHandlers.completionVisible = [this] { return m_completion && m_completion->isVisible(); };
    keyHandlers.completionKey = [this](EditorKeyPress::Key key) { return m_completion && m_completion->handleKey(qtKey(key)); };
    keyHandlers.commitCharacter = [this](const QString& text) {
        return m_completion && m_completion->commitIfCommitCharacter(text);
    };
    keyHandlers.closeCompletion = [this] {
        if (m_completion)
            m_completion->close();
    };
    keyHandlers.requestCompletion = [this] { completion().requestManually(); };
    // The Emmet row: the abbreviation before the cursor expanded as Tab would expand it.
    emmetCandidate = [this](const QString& text, qsizetype cursor) -> std::optional<CompletionProviders::EmmetCandidate> {
        if (!emmetSyntax)
            return std::nullopt;
        const std::optional<EmmetAbbreviation> found = emmetAbbreviation(cursor, text);
        if (!found)
            return std::nullopt;
        // The document's indent unit and the indentation of the line go in, so that an expansion
        // over several lines fits where it is inserted.
        const std::optional<EmmetEngine::Expansion> expansion =
            EmmetEngine::shared().expand(found->abbreviation, *emmetSyntax, indent.unit(), found->lineIndent);
        if (!expansion)
            return std::nullopt;
        // A stylesheet word the library only turns into an empty property is no suggestion.
        if (emmetSyntax->type == QLatin1String("stylesheet") && expansion->text == found->abbreviation + QStringLiteral(": ;"))
            return std::nullopt;
        QList<TextRange> fields;
        for (const EmmetEngine::Range& field : expansion->fields)
            fields.append(TextRange{field.location, field.length});
        return CompletionProviders::EmmetCandidate{found->abbreviation, EmmetEngine::preview(*expansion), expansion->text,
                                                   expansion->cursor, fields, found->range};
    };
}

void EditorLanguageSupport::attachCompletion(SourceEditorView* view)
{
    // The view does not own the filter; it stays in m_completionFilter until detachCompletion().
    m_completionFilter = std::make_unique<CompletionKeys>(*this);
    view->installEventFilter(m_completionFilter.get());
    // Undo and redo announce themselves before they change the text.
    m_completionConnections.append(connect(view, &QsciScintillaBase::SCN_MODIFIED, this,
                                           [this](int, int type, const char*, int, int, int, int, int, int, int) {
                                               // Set anew by every modification, so the first
                                               // ordinary change after an undo clears it. The
                                               // engine reads it through host.isUndoingOrRedoing.
                                               m_undoing = type & (QsciScintillaBase::SC_PERFORMED_UNDO
                                                                   | QsciScintillaBase::SC_PERFORMED_REDO);
                                           }));
    m_completionConnections.append(connect(view, &SourceEditorView::replaced, this, [this](int start, int removed, const QString& text) {
        // A repeat in a linked tag name is not typing at the caret: the list follows the key.
        if (m_applyingCompletion || readOnly || (m_linkedEditing && m_linkedEditing->isMirroring()))
            return;
        // The caret is taken to be behind the new text: "ab" put in at 10 gives 12. The first
        // change that gets here also builds the engine.
        completion().textReplaced({start, removed}, text, start + text.size());
    }));
    m_completionConnections.append(connect(view, &QsciScintilla::cursorPositionChanged, this, [this] {
        // Moving the caret never builds the engine, and the moves an accepted row causes are not
        // reported to it.
        if (!m_completion || m_applyingCompletion)
            return;
        QList<qsizetype> carets;
        for (const EditorSelection& selection : selections())
            carets.append(selection.caret);
        m_completion->selectionChanged(carets);
    }));
    m_completionConnections.append(connect(view, &QsciScintilla::selectionChanged, this, [this] {
        // With more than one selection the popup closes.
        if (m_completion && selections().size() > 1)
            m_completion->close();
    }));
}

void EditorLanguageSupport::detachCompletion()
{
    if (m_completion)
        m_completion->close();
    // The list is emptied as it is walked, so a second detach finds nothing to disconnect.
    for (const QMetaObject::Connection& connection : std::exchange(m_completionConnections, {}))
        disconnect(connection);
    // The filter comes off the view before it is destroyed. The engine and the document's words
    // are kept, ready for the next view that is attached.
    if (m_controller && m_completionFilter)
        m_controller->removeEventFilter(m_completionFilter.get());
    m_completionFilter.reset();
}

} // namespace wexly
