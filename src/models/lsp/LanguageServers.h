// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Expected.h"
#include "domain/json/JSONValue.h"
#include "services/lsp/DocumentLanguage.h"
#include "services/lsp/LanguageServerConnection.h"
#include "services/lsp/LanguageServerProtocol.h"
#include "services/lsp/LanguageServerSpec.h"
#include "services/lsp/LanguageServerSymbols.h"
#include "services/lsp/TextChangeSpan.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace wexly {

class Timer;

// The language-server client of one project window: one process per server spec, started
// when a document of its language opens or a request needs it, stopped 300 s after its last
// document closed. Main thread only; every answer comes by callback on the main thread.
//
// Documents are named by path (an absolute file path); towards servers by its file URI.
class LanguageServers : public QObject {
    Q_OBJECT
public:
    struct State {
        enum class Kind { ready, unavailable, failed, idle, starting };
        Kind kind = Kind::idle;
        // The label of a ready server, the hint of an unavailable one, the failure's text.
        QString text;
        static State ready(QString label) { return {Kind::ready, std::move(label)}; }
        static State unavailable(QString hint) { return {Kind::unavailable, std::move(hint)}; }
        static State failed(QString message) { return {Kind::failed, std::move(message)}; }
        static State idle() { return {Kind::idle, {}}; }
        static State starting() { return {Kind::starting, {}}; }
        bool isReady() const { return kind == Kind::ready; }
        friend bool operator==(const State&, const State&) = default;
    };

    enum class Feature {
        completion,
        hover,
        definition,
        references,
        rename,
        formatting,
        documentSymbol,
        codeAction,
        executeCommand,
        signatureHelp,
        documentHighlight,
        linkedEditingRange,
        workspaceSymbol,
    };
    static QString method(Feature feature);
    static QString label(Feature feature);
    static bool isUserInitiated(Feature feature);

    struct Registration {
        QString id;
        QString method;
        std::optional<JSONValue> registerOptions;
        friend bool operator==(const Registration&, const Registration&) = default;
    };

    // What a server announced: its initialize answer and its dynamic registrations.
    struct ServerAbilities {
        std::optional<JSONObject> capabilities;
        QList<Registration> registrations;
        bool supports(Feature feature) const;
        bool supportsIncrementalSync() const;
        QSet<QString> completionTriggerCharacters() const;
        QSet<QString> signatureTriggerCharacters() const;
        bool resolvesCompletionItems() const;
    };

    struct QueryError {
        enum class Kind { notSupported, server, noServer, timedOut, cancelled };
        Kind kind = Kind::noServer;
        QString payload;
        QString message() const;
        static QueryError notSupported(const QString& label) { return {Kind::notSupported, label}; }
        static QueryError server(const QString& text) { return {Kind::server, text}; }
        friend bool operator==(const QueryError&, const QueryError&) = default;
    };
    template <class T>
    using Result = Expected<T, QueryError>;
    template <class T>
    using Done = std::function<void(Result<T>)>;

    // One change of a document: the replaced range of the old text, its UTF-16 length and
    // the new text. Never splits a surrogate pair.
    struct MinimalEdit {
        LSPRange range;
        qsizetype length = 0;
        QString text;
        friend bool operator==(const MinimalEdit&, const MinimalEdit&) = default;
    };
    static MinimalEdit minimalEdit(const QString& from, const QString& to);
    // The same when the first `sameStart` and the last `sameEnd` units are known to be equal.
    static MinimalEdit minimalEdit(const QString& from, const QString& to, qsizetype sameStart, qsizetype sameEnd);

    struct CompletionList {
        QList<LSPCompletionItem> items;
        bool isIncomplete = false;
    };
    struct FixAction {
        QString title;
        std::optional<QString> kind;
        std::optional<bool> isPreferred;
        std::optional<QString> disabledReason;
        std::optional<JSONValue> edit; // a WorkspaceEdit as sent
        std::optional<LSPCommand> command;
        std::optional<JSONValue> data;
        std::optional<JSONValue> raw;
    };
    using WorkspaceEdits = QMap<QString, QList<TextEdit>>;

    explicit LanguageServers(QString root, QObject* parent = nullptr);
    ~LanguageServers() override;

    const QString& root() const { return m_root; }

    // Set by the project: apply a WorkspaceEdit (true when applied), open a file URL at an
    // optional range, show a server's message.
    std::function<bool(const JSONValue& edit)> onApplyEdit;
    std::function<bool(const QString& url, const std::optional<LSPRange>& selection)> onShowDocument;
    std::function<void(const QString& label, const QString& message)> onMessage;

    // --- Documents. The editor's panes call these: open when a live editor is made (with the
    // text it shows), change with the current whole text (debounced by the caller), save
    // after the file was written, close when the editor goes. None blocks.
    void didOpen(const QString& path, const QString& text, const DocumentLanguage& language);
    // `span`, when the editor has one, spares comparing the whole text.
    void didChange(const QString& path, const QString& text, const DocumentLanguage& language,
                   const std::optional<TextChangeSpan>& span = std::nullopt);
    // Sends the change now; `done` runs once the server has it (or nothing could be sent).
    // `span` as for didChange.
    void syncNow(const QString& path, const QString& text, const DocumentLanguage& language,
                 std::function<void()> done = {}, const std::optional<TextChangeSpan>& span = std::nullopt);
    void didSave(const QString& path, const QString& text, const DocumentLanguage& language);
    void didClose(const QString& path, const DocumentLanguage& language);

    // --- Servers.
    std::optional<State> state(const DocumentLanguage& language) const;
    bool isReady(const DocumentLanguage& language) const;
    std::optional<QString> lastError(const DocumentLanguage& language) const;
    std::optional<QString> progressTitle(const DocumentLanguage& language) const;
    const QHash<QString, State>& states() const { return m_states; }
    // The ids of the servers that run.
    QStringList runningServers() const;
    void stop(const QString& id);
    void forget(const QStringList& ids);
    // Stops every server (the window closes).
    void stopAll();

    // --- Capabilities.
    bool supports(Feature feature, const DocumentLanguage& language) const;
    QSet<QString> completionTriggerCharacters(const DocumentLanguage& language) const;
    QSet<QString> signatureTriggerCharacters(const DocumentLanguage& language) const;
    void awaitSupport(Feature feature, const DocumentLanguage& language, std::function<void(bool)> done);

    // --- Diagnostics, by document path.
    const QHash<QString, QList<LSPDiagnostic>>& diagnostics() const { return m_diagnostics; }
    qint64 diagnosticsVersion() const { return m_diagnosticsVersion; }
    // (errors, warnings).
    std::pair<int, int> counts(const QString& path) const;

    // --- Requests. Each returns a ticket that cancel() takes; `done` runs exactly once.
    using Ticket = quint64;
    Ticket ask(Feature feature, const DocumentLanguage& language, const std::optional<QString>& path, int timeoutMs,
               const QString& method, const std::optional<JSONValue>& params, Done<JSONValue> done);
    // Ends the request with `cancelled` at once; a late answer is dropped.
    void cancel(Ticket ticket);

    Ticket completionList(const QString& path, const DocumentLanguage& language, LSPPosition position,
                          const std::optional<QString>& trigger, std::function<void(CompletionList)> done);
    void resolve(const LSPCompletionItem& item, const DocumentLanguage& language,
                 std::function<void(std::optional<LSPCompletionItem>)> done);
    Ticket hover(const QString& path, const DocumentLanguage& language, LSPPosition position,
                 std::function<void(std::optional<QString>)> done);
    Ticket definition(const QString& path, const DocumentLanguage& language, LSPPosition position,
                      std::function<void(QList<LSPLocation>)> done);
    Ticket references(const QString& path, const DocumentLanguage& language, LSPPosition position,
                      std::function<void(QList<LSPLocation>)> done);
    Ticket rename(const QString& path, const DocumentLanguage& language, LSPPosition position, const QString& newName,
                  Done<WorkspaceEdits> done);
    Ticket formatting(const QString& path, const DocumentLanguage& language, int tabSize, bool insertSpaces,
                      Done<QList<TextEdit>> done);
    Ticket signatureHelp(const QString& path, const DocumentLanguage& language, LSPPosition position,
                         std::function<void(std::optional<JSONValue>)> done);
    Ticket documentHighlights(const QString& path, const DocumentLanguage& language, LSPPosition position,
                              std::function<void(QList<LSPRange>)> done);
    Ticket linkedEditingRanges(const QString& path, const DocumentLanguage& language, LSPPosition position,
                               std::function<void(QList<LSPRange>)> done);
    void autoInsert(const QString& path, const DocumentLanguage& language, LSPPosition position, const QString& kind,
                    std::function<void(std::optional<QString>)> done);
    Ticket codeActions(const QString& path, const DocumentLanguage& language, const LSPRange& range,
                       const QList<LSPDiagnostic>& diagnostics, Done<QList<FixAction>> done);
    // Applies the row's edit with `apply` (which answers the places changed), resolving the
    // row first when it has neither edit nor command, then runs its command.
    void performCodeAction(const FixAction& action, const DocumentLanguage& language,
                           std::function<int(const JSONValue& edit)> apply, Done<std::optional<int>> done);
    Ticket documentSymbols(const QString& path, const DocumentLanguage& language,
                           std::function<void(QList<FlatSymbol>)> done);
    void workspaceSymbols(const QString& query, std::function<void(QList<ProjectSymbol>)> done);

    static WorkspaceEdits flatten(const JSONValue& workspaceEdit);
    static Expected<FixAction, QString> decodeFixAction(const JSONValue& value);
    static QList<FlatSymbol> flattenSymbols(const JSONValue& answer);
    static QString progressKey(const JSONValue& token);
    static QString uri(const QString& path);
    // The path of a document URI: percent-decoded; the text itself when it is no file URL.
    static QString pathOf(const QString& uri);

    // The time a server gets to answer "initialize".
    int initializeTimeoutMs = 60000;
    int idleStopDelayMs = 300000;

signals:
    void statesChanged();
    void diagnosticsChanged();

private:
    struct Handle;
    struct PendingAsk;
    // A result as its JSON text, and where its list's elements sit when the connection found them.
    struct AnswerText {
        QByteArray text;
        std::optional<JSONSlices::ListSpans> list;
    };
    using HandlePtr = std::shared_ptr<Handle>;

    static std::optional<LanguageServerSpec> spec(const DocumentLanguage& language);
    HandlePtr running(const DocumentLanguage& language) const;
    void handle(const LanguageServerSpec& spec, std::function<void(HandlePtr)> done);
    void start(const LanguageServerSpec& spec);
    void finishStart(const QString& id, HandlePtr handle);
    void setState(const QString& id, std::optional<State> state);
    void serverTerminated(const QString& id, LanguageServerConnection* connection);
    void scheduleIdleStop(const QString& id);
    void awaitOpen(const QString& uri, std::function<void()> done);
    std::optional<JSONValue> change(const QString& uri, const QString& text, Handle& handle,
                                    const std::optional<TextChangeSpan>& span);
    void record(const QString& message, Handle& handle);
    void storeDiagnostics(const QString& documentURI, QList<LSPDiagnostic> diagnostics);
    void receive(Handle& handle, const QString& method, const JSONValue& params);
    void answer(Handle& handle, const JSONValue& id, const QString& method, const JSONValue& params);
    Ticket ask(Feature feature, const DocumentLanguage& language, const std::optional<QString>& path, int timeoutMs,
               const QString& method, const std::optional<JSONValue>& params, std::shared_ptr<PendingAsk> pending);
    // The same with the answer as JSON text, for answers read straight into records.
    Ticket askText(Feature feature, const DocumentLanguage& language, const std::optional<QString>& path,
                   int timeoutMs, const QString& method, const std::optional<JSONValue>& params,
                   Done<AnswerText> done);
    void finishAsk(Ticket ticket, Result<JSONValue> result, AnswerText text = {});
    Ticket askDecoded(Feature feature, const DocumentLanguage& language, const std::optional<QString>& path,
                      int timeoutMs, const QString& method, const JSONValue& params,
                      std::function<void(Result<JSONValue>)> done);
    void runCommand(const LSPCommand& command, const DocumentLanguage& language, std::optional<int> count,
                    Done<std::optional<int>> done);

    QString m_root;
    QHash<QString, State> m_states;
    QHash<QString, QList<LSPDiagnostic>> m_diagnostics;
    qint64 m_diagnosticsVersion = 0;
    QHash<QString, HandlePtr> m_handles;
    // Starts under way: the handle being initialised and who waits for it.
    QHash<QString, HandlePtr> m_startingHandles;
    QHash<QString, QList<std::function<void(HandlePtr)>>> m_startWaiters;
    // Opens waiting for their server: uri → who waits for the open to end.
    QHash<QString, QList<std::function<void()>>> m_pendingOpens;
    QHash<QString, std::shared_ptr<Timer>> m_idleStops;
    QHash<Ticket, std::shared_ptr<PendingAsk>> m_asks;
    Ticket m_nextTicket = 1;
};

} // namespace wexly
