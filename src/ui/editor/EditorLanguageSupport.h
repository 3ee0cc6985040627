// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One open document's hub: it owns the editor's Scintilla document (so a rebuilt view keeps
// text, undo history, selection and scroll), its highlighting and indentation, binds itself to
// the view that shows it, reports changes (to the shell at once, to the language servers
// 0.15 s after the last one), routes keys to the language features first, and places the
// cursor and the focus. Main thread only.
#include "domain/editor/IndentStyle.h"
#include "models/project/EditorHandle.h"
#include "models/project/EditorKeyRouting.h"
#include "services/lsp/DocumentLanguage.h"
#include "services/lsp/TextPositions.h"
#include "services/completion/DocumentWords.h"
#include "ui/editor/CompletionEngine.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;
class QsciDocument;

namespace wexly {

class AppSettings;
class DocumentHighlighting;
class SourceEditorView;

// What the view shows besides the text, kept while views come and go.
struct EditorState {
    std::optional<EditorSelection> selection;
    int firstVisibleLine = 0;
    int horizontalOffset = 0;
    QString findText;
    QString replaceText;
    bool findShown = false;
    bool replaceShown = false;
    friend bool operator==(const EditorState&, const EditorState&) = default;
};

struct CursorLocation {
    int line = 0;
    int character = 0;
    int offset = 0;
};

class EditorLanguageSupport final : public QObject, public EditorHandle {
    Q_OBJECT
public:
    EditorLanguageSupport(const QString& url, const DocumentLanguage& document, const QString& text,
                          const AppSettings& settings, QObject* parent = nullptr);
    ~EditorLanguageSupport() override;

    const QString& url() const { return m_url; }
    const DocumentLanguage& document() const { return m_document; }
    // The highlighting language.
    const CodeLanguage& language() const;
    const AppSettings& settings() const { return m_settings; }
    DocumentHighlighting& highlighting() const { return *m_highlighting; }
    QsciDocument& scintillaDocument() const { return *m_scintillaDocument; }

    IndentStyle indent;
    EditorState editorState;
    std::optional<EditorPosition> initialCursor;
    // Text that cannot be edited (a file that is not UTF-8 text).
    bool readOnly = false;

    bool isActive() const { return m_active; }
    void setActive(bool active);

    // ---- hooks the shell sets
    // The whole new text after every change, at once.
    std::function<void(const QString& text)> onTextChange;
    // Seam(language servers): the last text of a burst, 0.15 s after its last change.
    std::function<void(const QString& url, const QString& text, const DocumentLanguage& language)> reportChange;
    // Opens a file at a position (definitions in other files).
    std::function<void(const QString& path, const EditorPosition& position)> openFile;
    // The language features' handlers of the key routing; none answer until they arrive.
    EditorKeyHandlers keyHandlers;

    static constexpr int reportDelayMs = 150;

    // ---- binding
    void attach(SourceEditorView* view);
    void detach();
    SourceEditorView* controller() const { return m_controller; }

    // ---- text
    void textDidChange();
    // One reaction per turn of the event loop to the replacements of that turn.
    void textReplaced(int start, int removed, const QString& text);
    int reactions() const { return m_reactions; }
    std::optional<std::pair<std::pair<int, int>, QString>> lastReaction() const { return m_lastReaction; }

    // ---- EditorHandle
    QString text() const override;
    QList<EditorSelection> selections() const override;
    int applyEdits(const QList<EditorTextEdit>& edits) override;
    void moveCursor(const EditorPosition& position) override;
    std::optional<QString> identifierAtCursor() const override;

    // ---- insertion (EditorInsertion.cpp)
    // An accepted completion: replaces `range` (UTF-16) with `text` in one undo step. `fields`
    // are UTF-16 ranges relative to the start of `text`; without fields the cursor goes to
    // the range start plus `cursorOffset`. `additionalEdits` are the item's protocol edits.
    void applyCompletion(const QString& text, const TextRange& range, const QList<TextRange>& fields,
                         qsizetype cursorOffset, const QList<TextEdit>& additionalEdits);

    // ---- cursor and focus
    int lineCount() const;
    std::optional<CursorLocation> cursorLocation() const;
    // On the next turn; retried every 0.1 s up to ten times while the view has no window.
    void focus(bool onlyIfEditorHadFocus, int attempt = 0);
    void resignFocus();
    bool hasMarkedText() const;
    // The key routing of the view's key-down hook.
    bool routeKey(QKeyEvent* event);
    static EditorKeyPress keyPress(const QKeyEvent& event, bool composing);
    // The focus attempts made so far (tests).
    int focusAttempts() const { return m_focusAttempts; }

private:
    void keepViewState();
    void restoreViewState();
    void placeCursor(const EditorPosition& position);

    QString m_url;
    DocumentLanguage m_document;
    const AppSettings& m_settings;
    std::unique_ptr<DocumentHighlighting> m_highlighting;
    std::unique_ptr<QsciDocument> m_scintillaDocument;
    QByteArray m_initialText;
    bool m_loaded = false;
    QPointer<SourceEditorView> m_controller;
    QMetaObject::Connection m_replacedConnection;
    bool m_active = true;
    QTimer m_report;
    QString m_reportText;
    std::optional<std::pair<std::pair<int, int>, QString>> m_pendingEdit;
    std::optional<std::pair<std::pair<int, int>, QString>> m_lastReaction;
    bool m_reactionScheduled = false;
    int m_reactions = 0;
    int m_focusAttempts = 0;
    // The text while no view holds the document.
    mutable std::optional<QString> m_detachedText;

    // ---- completion (EditorCompletion.cpp)
public:
    // The engine of the completion popup, made on first use.
    CompletionEngine& completion();
    bool hasCompletion() const { return m_completion != nullptr; }
    DocumentWords& documentWords();
    // Set by the shell: the document's language server as completion asks it, and the
    // project's snippets (none: no snippet rows).
    CompletionServer completionServer;
    SnippetStore* snippets = nullptr;
    // Seam(Emmet): the Emmet engine's candidate for the abbreviation before the cursor; unset
    // until the Emmet engine is joined, so there is no Emmet row.
    std::function<std::optional<CompletionProviders::EmmetCandidate>(const QString& text, qsizetype cursor)> emmetCandidate;

private:
    void joinCompletionKeys();
    void attachCompletion(SourceEditorView* view);
    void detachCompletion();
    std::unique_ptr<CompletionEngine> m_completion;
    std::unique_ptr<DocumentWords> m_documentWords;
    std::unique_ptr<QObject> m_completionFilter;
    QList<QMetaObject::Connection> m_completionConnections;
    bool m_undoing = false;
    bool m_applyingCompletion = false;
};

} // namespace wexly
