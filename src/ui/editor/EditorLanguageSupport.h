// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One open document's hub: it owns the editor's Scintilla document (so a rebuilt view keeps
// text, undo history, selection and scroll), its highlighting and indentation, binds itself to
// the view that shows it, reports changes (to the shell at once, to the language servers
// 0.15 s after the last one), routes keys to the language features first, and places the
// cursor and the focus. Main thread only.
#include "domain/completion/EmmetEngine.h"
#include "domain/editor/IndentStyle.h"
#include "models/project/EditorHandle.h"
#include "models/project/EditorKeyRouting.h"
#include "services/lsp/DocumentLanguage.h"
#include "services/lsp/TextChangeSpan.h"
#include "services/lsp/TextPositions.h"
#include "ui/editor/DefinitionLinks.h"
#include "ui/editor/DiagnosticUnderlineLayer.h"
#include "ui/editor/GitGutterMarks.h"
#include "services/completion/DocumentWords.h"
#include "ui/editor/CompletionEngine.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;
class QsciDocument;

namespace wexly {

class AppSettings;
class CodeActionMenuController;
class HoverController;
class LinkedEditingController;
class OccurrenceHighlighter;
class SignatureHelpController;
class DocumentHighlighting;
class RenameFieldController;
class SourceEditorView;
class Timer;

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

// The abbreviation before a cursor: its document range and its line's indentation.
struct EmmetAbbreviation {
    QString abbreviation;
    TextRange range;
    QString lineIndent;
    friend bool operator==(const EmmetAbbreviation&, const EmmetAbbreviation&) = default;
};

struct IdentifierRange {
    TextRange range;
    QString text;
    friend bool operator==(const IdentifierRange&, const IdentifierRange&) = default;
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
    // Every change at once: where it was, with the whole text to take only when needed.
    std::function<void(const EditorTextChange& change)> onTextChange;
    // For the language servers: the last text of a burst, 0.15 s after its last change.
    // With it, what changed since the last report, when the editor knows (servers then skip
    // comparing the whole text).
    std::function<void(const QString& url, const QString& text, const DocumentLanguage& language,
                       const std::optional<TextChangeSpan>& span)>
        reportChange;
    // Opens a file at a position (definitions in other files).
    std::function<void(const QString& path, const EditorPosition& position)> openFile;
    // The language features' handlers of the key routing; none answer until they arrive.
    EditorKeyHandlers keyHandlers;
    // The document's text at HEAD, or none (no repository, a file HEAD does not have).
    std::function<void(std::function<void(std::optional<QString>)> done)> gitBaseText;

    // ---- definition links: Ctrl+click on a word opens its definition, or a list of several
    // The server's definitions at a position of the document; none until it is set.
    std::function<void(LSPPosition position, std::function<void(QList<LSPLocation>)> done)> definitions;
    void queryLinks(const TextRange& range, std::function<void(QList<DefinitionLink>)> done);
    void openLink(const DefinitionLink& link);
    // The identifier around a UTF-16 offset; empty when there is none.
    TextRange wordAt(qsizetype offset) const;
    static constexpr int linkIndicator = 12;

    // ---- diagnostic underlines
    // The document's diagnostics as the language servers hold them; none until it is set.
    std::function<QList<LSPDiagnostic>()> diagnostics;
    void refreshUnderlines();

    // ---- git marks: at once when attached or when git changes, 0.7 s after an edit
    void refreshGitMarks(bool debounce);
    const GitGutterMarks& gitMarks() const { return m_gitMarks; }
    static constexpr int gitMarksDelayMs = 700;

    static constexpr int reportDelayMs = 150;

    // ---- binding
    void attach(SourceEditorView* view);
    void detach();
    SourceEditorView* controller() const;

    // ---- text
    void textDidChange();
    // The same for the replacement of `removed` units at `start` by `inserted` units.
    void textDidChange(int start, qsizetype removed, qsizetype inserted);
    // Whether the text at a UTF-16 offset reads as `expected`, compared in the document.
    bool textMatches(qsizetype start, QStringView expected) const;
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
    IndentStyle indentStyle() const override { return indent; }

    // ---- insertion (EditorInsertion.cpp)
    // An accepted completion: replaces `range` (UTF-16) with `text` in one undo step. `fields`
    // are UTF-16 ranges relative to the start of `text`; without fields the cursor goes to
    // the range start plus `cursorOffset`. `additionalEdits` are the item's protocol edits.
    void applyCompletion(const QString& text, const TextRange& range, const QList<TextRange>& fields,
                         qsizetype cursorOffset, const QList<TextEdit>& additionalEdits);

    // The snippet fields Tab visits after an insertion with fields.
    struct FieldSession {
        QList<TextRange> fields;
        int current = 0;
        qsizetype length = 0;
        qsizetype anchor = 0;
        friend bool operator==(const FieldSession&, const FieldSession&) = default;
    };
    std::optional<FieldSession> fieldSession;
    // Set once from the document's language.
    std::optional<EmmetEngine::Syntax> emmetSyntax;

    bool jumpToNextField(bool backwards);
    bool endFieldSession();
    bool expandEmmetAtCursor();
    std::optional<EmmetAbbreviation> emmetAbbreviation(qsizetype offset, const QString& text) const;
    void apply(const EmmetEngine::Expansion& expansion, const TextRange& replacing);
    std::optional<IdentifierRange> identifierRangeAtCursor() const;
    static bool isIdentifierCharacter(QChar c);
    static TextRange wordRange(qsizetype before, const QString& text);
    bool showRenameField(const QString& initial, std::function<void(const QString& name)> onSubmit) override;
    bool showFixMenu(const QList<LanguageServers::FixAction>& actions, int offset,
                     std::function<void(const LanguageServers::FixAction& action)> onPick) override;
    CodeActionMenuController& codeActionMenu() const { return *m_codeActionMenu; }
    RenameFieldController& renameField() const { return *m_renameField; }

    // ---- tags (EditorTags.cpp)
    static bool handlesTags(const DocumentLanguage& language);
    static const QSet<QString>& voidTags();
    // The name of the opening tag the text ends with.
    static std::optional<QString> openTagName(const QString& endingAt);
    // After a typed ">": the closing tag, from the server when it answers auto-insert, else by
    // the local rule.
    bool autoCloseTagAtCursor();
    // Return between an opening tag and its closing tag.
    bool splitTagPairAtCursor();

    // What the language features ask of the document's server: the shell fills them from the
    // window's servers (useServers), tests with fakes.
    struct ServerHooks {
        // The server is ready and answers the auto-insert request.
        std::function<bool()> autoInsertReady;
        std::function<void(const QString& text, std::function<void()> done)> syncNow;
        std::function<void(LSPPosition position, const QString& kind, std::function<void(std::optional<QString>)> done)>
            autoInsert;
        // Hover: the document's diagnostics, whether fixes can be asked for, the server's text.
        std::function<QList<LSPDiagnostic>()> diagnostics;
        std::function<bool()> supportsCodeActions;
        std::function<void(LSPPosition position, std::function<void(std::optional<QString>)> done)> hover;
        // Signature help.
        std::function<bool()> supportsSignatureHelp;
        std::function<QSet<QString>()> signatureTriggers;
        std::function<void(LSPPosition position, std::function<void(std::optional<JSONValue>)> done)> signatureHelp;
        // Occurrences and linked ranges; unset while the document has no server.
        std::function<void(LSPPosition position, std::function<void(QList<LSPRange>)> done)> documentHighlights;
        std::function<void(LSPPosition position, std::function<void(QList<LSPRange>)> done)> linkedEditingRanges;
    };
    ServerHooks serverHooks;
    void useServers(LanguageServers* servers);
    // Brings the server's copy up to `text`, the document's current text, before a request;
    // the change since the last report goes with its span and then counts as reported.
    void syncServer(LanguageServers& servers, const QString& text, std::function<void()> done);

    // ---- hover and signatures (Hover.cpp, SignatureHelp.cpp)
    // The popup text of a UTF-16 offset: diagnostics there, the fix hint, the server's text.
    void hoverText(int offset, std::function<void(std::optional<QString>)> done);
    HoverController& hover() const { return *m_hover; }
    SignatureHelpController& signatureHelp();
    OccurrenceHighlighter& occurrences();
    LinkedEditingController& linkedEditing();

    // ---- cursor and focus
    int lineCount() const;
    std::optional<CursorLocation> cursorLocation() const;
    // On the next turn; retried every 0.1 s up to ten times while the view has no window.
    void focus(bool onlyIfEditorHadFocus, int attempt = 0);
    // At once when the view is shown, so that keys already typed (an open from the tree that
    // took a while) reach the editor and not the control that had the focus; else as focus().
    void focusNow();
    void resignFocus();
    bool hasMarkedText() const;
    // The key routing of the view's key-down hook.
    bool routeKey(QKeyEvent* event);
    static EditorKeyPress keyPress(const QKeyEvent& event, bool composing);
    // The focus attempts made so far (tests).
    int focusAttempts() const { return m_focusAttempts; }

private:
    // UTF-16 edits and carets of the bound view; a replacement is one undo step unless grouped.
    void replaceText(const TextRange& range, const QString& text);
    void setCaret(qsizetype offset);
    void selectRange(const TextRange& range);
    bool isFirstResponder() const;
    void startFieldSession(const QList<TextRange>& fields, qsizetype shift);
    bool autoCloseTagLocally(qsizetype location);
    void installKeyHandlers();

    void keepViewState();
    void restoreViewState();
    void placeCursor(const EditorPosition& position);
    void installLinkGesture(SourceEditorView& view);

    DiagnosticUnderlineLayer m_underlines;
    GitGutterMarks m_gitMarks;
    std::unique_ptr<Timer> m_gitMarksWait;
    quint64 m_gitMarksGeneration = 0;
    QString m_url;
    DocumentLanguage m_document;
    const AppSettings& m_settings;
    std::unique_ptr<DocumentHighlighting> m_highlighting;
    std::unique_ptr<QsciDocument> m_scintillaDocument;
    QByteArray m_initialText;
    bool m_loaded = false;
    QPointer<SourceEditorView> m_controller;
    QMetaObject::Connection m_replacedConnection;
    QMetaObject::Connection m_selectionConnection;
    QMetaObject::Connection m_cursorConnection;
    bool m_active = true;
    qsizetype length() const;
    // The replacement of `removed` units at a start by `inserted` units, or none: not known.
    void changed(const std::optional<std::array<qsizetype, 3>>& replacement);
    // text(), shared until the next change.
    QString currentText() const;
    QTimer m_report;
    // The UTF-16 length of the text after the last change the span counted.
    qsizetype m_reportLength = 0;
    std::optional<TextChangeSpan> m_reportSpan; // from the last reported text to the current one
    // Replacements told to the model together (the changes of one event, linked names'
    // repeats): the units the text before them shares at its start and at its end, and that
    // text's length.
    std::optional<std::pair<qsizetype, qsizetype>> m_untold;
    qsizetype m_untoldBase = 0;
    void foldUntold(qsizetype start, qsizetype removed, qsizetype inserted, qsizetype now);
    std::array<qsizetype, 3> takeUntold(qsizetype now);
    // The current text once taken, until the next change: every reader shares it.
    mutable std::optional<QString> m_textCache;
    std::optional<std::pair<std::pair<int, int>, QString>> m_pendingEdit;
    std::optional<std::pair<std::pair<int, int>, QString>> m_lastReaction;
    bool m_reactionScheduled = false;
    int m_reactions = 0;
    int m_focusAttempts = 0;
    std::unique_ptr<CodeActionMenuController> m_codeActionMenu;
    std::unique_ptr<RenameFieldController> m_renameField;
    std::unique_ptr<HoverController> m_hover;
    std::unique_ptr<SignatureHelpController> m_signatureHelp;
    std::unique_ptr<OccurrenceHighlighter> m_occurrences;
    std::unique_ptr<LinkedEditingController> m_linkedEditing;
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
    // Fills completionServer from the window's servers: the current text is sent before each
    // request, and a cancelled request is cancelled at the server too.
    void useCompletionServer(LanguageServers* servers);
    // The Emmet engine's candidate for the abbreviation before the cursor; unset, there is no
    // Emmet row.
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
