// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The completion popup of one open document: when a session starts, refreshes and ends; the
// local candidates gathered at once and the server's as they come; the ranked list shown;
// the accepted row handed to the editor. No debounce: each keystroke re-filters in its turn.
// Main thread.
#include "domain/completion/CompletionPlace.h"
#include "services/completion/CompletionProviders.h"
#include "services/completion/CompletionSession.h"

#include <QtCore/QPointer>
#include <QtCore/QRect>

#include <functional>
#include <memory>
#include <optional>

namespace wexly {

class DocumentWords;
class SnippetStore;

// The language server of the document, as completion uses it. Unset functions mean no server.
struct CompletionServer {
    std::function<bool()> supports;
    std::function<QSet<QString>()> triggerCharacters;
    // Sends the text, then asks at the position; `done` runs once with the items and the
    // incomplete flag (a failure is an empty, complete list) unless the returned function
    // cancels the request first.
    using Reply = std::function<void(QList<LSPCompletionItem> items, bool isIncomplete)>;
    std::function<std::function<void()>(const QString& text, LSPPosition position, const std::optional<QString>& trigger,
                                        Reply done)>
        complete;
    std::function<void(const LSPCompletionItem& item, std::function<void(std::optional<LSPCompletionItem>)> done)> resolve;
};

// What shows the list: the completion window, or a stand-in in tests.
class CompletionPresenter {
public:
    virtual ~CompletionPresenter();
    virtual void show(const QList<Suggestion>& items, const QString& query, qsizetype selection, const QRect& caret) = 0;
    virtual void select(qsizetype row) = 0;
    virtual void close() = 0;
    virtual bool isVisible() const = 0;
    virtual void updateDocumentation(qint64 id, const Suggestion::Documentation& documentation) = 0;
    std::function<void(qsizetype)> onSelect;
    std::function<void(qsizetype)> onApply;
};

// The document and the editor as the engine reads and changes them.
struct CompletionHost {
    std::function<QString()> text;
    // The locations of the text selections, first the main one.
    std::function<QList<qsizetype>()> cursors;
    std::function<QString()> selectedText;
    std::function<bool()> hasMarkedText;
    std::function<bool()> isUndoingOrRedoing;
    // The caret rectangle at an offset on the screen; none when the view has no window.
    std::function<std::optional<QRect>(qsizetype offset)> caretRect;
    std::function<void(const QString& text, const TextRange& range, const QList<TextRange>& fields, qsizetype cursorOffset,
                       const QList<TextEdit>& additionalEdits)>
        applyCompletion;
    std::function<QString()> clipboard;
    // The highlighting language's grammar name ("css", "html", "jsx", "tsx", ...) and the
    // language servers' language id.
    QString highlighting;
    QString languageID;
    std::optional<QString> fileURL;
    std::optional<QString> lineComment;
    std::optional<std::pair<QString, QString>> blockComment;
    bool suggestsWords = true;
    SnippetStore* snippets = nullptr;
    DocumentWords* words = nullptr;
    // The Emmet engine's expansion of the abbreviation before the cursor, when the document
    // has an Emmet syntax; unset, no Emmet row.
    std::function<std::optional<CompletionProviders::EmmetCandidate>(const QString& text, qsizetype cursor)> emmetCandidate;
    CompletionServer server;
};

class CompletionEngine {
public:
    static constexpr qsizetype maximumDrift = 80;

    CompletionEngine(CompletionHost host, std::unique_ptr<CompletionPresenter> presenter);
    ~CompletionEngine();
    CompletionEngine(const CompletionEngine&) = delete;
    CompletionEngine& operator=(const CompletionEngine&) = delete;

    CompletionHost& host() { return m_host; }
    CompletionPresenter& presenter() const { return *m_presenter; }
    const std::optional<CompletionSession>& session() const { return m_session; }
    qint64 generation() const { return m_generation; }

    // `cursor` where the editor has not placed its caret yet (it reports before it moves).
    void textReplaced(const TextRange& range, const QString& inserted, std::optional<qsizetype> cursor = std::nullopt);
    void selectionChanged(const QList<qsizetype>& locations);
    void requestManually();
    // A key while the window shows (Qt key codes); true when the key is used.
    bool handleKey(int key);
    bool commitIfCommitCharacter(const QString& characters);
    void close();
    bool isVisible() const { return m_presenter->isVisible(); }
    // The id of the row whose resolved item is held, if any.
    std::optional<qint64> resolvedRow() const { return m_resolved ? std::optional(m_resolved->first) : std::nullopt; }

    static bool isWordCharacter(QStringView character);
    QSet<QString> triggerCharacters() const;

private:
    void start(qsizetype cursor, const std::optional<QString>& trigger);
    void refresh(qsizetype cursor);
    void fillLocal(const CompletionPlace& place, qsizetype cursor, const QString& text);
    void askServer(qsizetype cursor, const std::optional<QString>& trigger);
    void present();
    void move(qsizetype delta);
    void applySelected();
    void resolveDocumentation();
    CompletionPlace::Rules rules() const;
    bool serverSupports() const;

    CompletionHost m_host;
    std::unique_ptr<CompletionPresenter> m_presenter;
    std::optional<CompletionSession> m_session;
    qint64 m_generation = 0;
    std::function<void()> m_cancelRequest;
    // The selected server row as the server resolved it: its documentation, and the additional
    // edits (an auto-import's line) that some servers give only there.
    std::optional<std::pair<qint64, LSPCompletionItem>> m_resolved;
    qint64 m_resolving = -1;
    // Dropped with the engine, so late replies find nothing to touch.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace wexly
