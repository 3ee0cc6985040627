// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/lsp/LanguageServers.h"

#include "models/lsp/LanguageServersHandle.h"
#include "services/localization/UIText.h"
#include "services/lsp/LanguageRuntime.h"
#include "services/platform/AppInfo.h"
#include "services/platform/Clock.h"
#include "services/platform/LoginShellEnvironment.h"
#include "services/platform/TraceLog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <unistd.h>

namespace wexly {

namespace {

// Starts language servers for one project root, keeps their copies of the open documents in step
// and answers what they ask. handle() is the way in for work that needs a server: it hands over a
// running one or queues the caller while start() runs the initialize exchange, after which
// finishStart() releases the queue. Each Handle carries the server's abilities and, per document,
// the version and text last sent, from which change() works out the next edit. Messages from a
// server arrive through its connection's signals in receive() and answer(). Callbacks can outlive
// or destroy the object, so delayed work holds it through QPointer and handles often through
// weak_ptr.
JSONValue dyn() { return JSONObject{{QStringLiteral("dynamicRegistration"), true}}; }

// Takes the members by value, so the caller's object stays as it was. The flag tells the server
// that it may register the feature later through client/registerCapability, which answer() stores.
JSONObject withDyn(JSONObject members)
{
    members.insert(QStringLiteral("dynamicRegistration"), true);
    return members;
}

JSONArray texts(std::initializer_list<const char*> items)
{
    JSONArray out;
    for (const char* item : items)
        out.append(QString::fromUtf8(item));
    return out;
}

// Builds what initialize tells the server about this client. What is promised here has to be
// matched elsewhere: applyEdit, configuration, workspaceFolders, showDocument and workDoneProgress
// each lead to requests that answer() must handle. No position encodings are offered, so positions
// count UTF-16 units, which is the protocol's default and also QString's unit.
JSONObject clientCapabilities()
{
    const JSONArray formats = texts({"markdown", "plaintext"});
    JSONObject workspace{
        {QStringLiteral("applyEdit"), true},
        {QStringLiteral("workspaceEdit"), JSONObject{{QStringLiteral("documentChanges"), true}}},
        {QStringLiteral("didChangeConfiguration"), dyn()},
        // "symbol": the project-wide search's method without its "workspace/".
        {LanguageServers::method(LanguageServers::Feature::workspaceSymbol).section(u'/', 1), dyn()},
        {QStringLiteral("executeCommand"), dyn()},
        {QStringLiteral("workspaceFolders"), true},
        {QStringLiteral("configuration"), true},
    };
    // These flags decide the shape of completion answers. With snippetSupport an insert text may
    // hold placeholders, and with insertReplaceSupport an edit may carry two ranges, so a reader
    // of the items has to cope with both. The properties under resolveSupport may be missing from
    // the list and come with a later resolve.
    JSONObject completionItem{
        {QStringLiteral("snippetSupport"), true},
        {QStringLiteral("commitCharactersSupport"), false},
        {QStringLiteral("documentationFormat"), formats},
        {QStringLiteral("deprecatedSupport"), true},
        {QStringLiteral("preselectSupport"), true},
        {QStringLiteral("insertReplaceSupport"), true},
        {QStringLiteral("resolveSupport"),
         JSONObject{{QStringLiteral("properties"), texts({"documentation", "detail", "additionalTextEdits"})}}},
        {QStringLiteral("labelDetailsSupport"), true},
    };
    // linkSupport and hierarchicalDocumentSymbolSupport let a server answer with the richer of two
    // shapes, though it may still send the plain one. The willSave messages are declined, while
    // didSave is accepted and sent by didSave().
    JSONObject textDocument{
        {QStringLiteral("synchronization"), withDyn({{QStringLiteral("willSave"), false},
                                                     {QStringLiteral("willSaveWaitUntil"), false},
                                                     {QStringLiteral("didSave"), true}})},
        {QStringLiteral("completion"),
         withDyn({{QStringLiteral("contextSupport"), true}, {QStringLiteral("completionItem"), completionItem}})},
        {QStringLiteral("hover"), withDyn({{QStringLiteral("contentFormat"), formats}})},
        {QStringLiteral("signatureHelp"),
         withDyn({{QStringLiteral("contextSupport"), false},
                  {QStringLiteral("signatureInformation"),
                   JSONObject{{QStringLiteral("documentationFormat"), formats},
                              {QStringLiteral("parameterInformation"),
                               JSONObject{{QStringLiteral("labelOffsetSupport"), true}}},
                              {QStringLiteral("activeParameterSupport"), true}}}})},
        {QStringLiteral("definition"), withDyn({{QStringLiteral("linkSupport"), true}})},
        {QStringLiteral("references"), dyn()},
        {QStringLiteral("documentHighlight"), dyn()},
        {QStringLiteral("documentSymbol"), withDyn({{QStringLiteral("hierarchicalDocumentSymbolSupport"), true}})},
        {QStringLiteral("codeAction"),
         withDyn({{QStringLiteral("codeActionLiteralSupport"),
                   JSONObject{{QStringLiteral("codeActionKind"),
                               JSONObject{{QStringLiteral("valueSet"),
                                           texts({"quickfix", "refactor", "refactor.extract", "refactor.inline",
                                                  "refactor.rewrite", "source", "source.organizeImports",
                                                  "source.fixAll"})}}}}},
                  {QStringLiteral("isPreferredSupport"), true},
                  {QStringLiteral("disabledSupport"), true},
                  {QStringLiteral("dataSupport"), true},
                  {QStringLiteral("resolveSupport"), JSONObject{{QStringLiteral("properties"), texts({"edit"})}}},
                  {QStringLiteral("honorsChangeAnnotations"), false}})},
        {QStringLiteral("formatting"), dyn()},
        {QStringLiteral("rename"),
         withDyn({{QStringLiteral("prepareSupport"), false}, {QStringLiteral("honorsChangeAnnotations"), false}})},
        {QStringLiteral("publishDiagnostics"), JSONObject{{QStringLiteral("relatedInformation"), true},
                                                          {QStringLiteral("versionSupport"), false},
                                                          {QStringLiteral("codeDescriptionSupport"), false},
                                                          {QStringLiteral("dataSupport"), false}}},
        {QStringLiteral("linkedEditingRange"), dyn()},
    };
    JSONObject window{
        {QStringLiteral("workDoneProgress"), true},
        {QStringLiteral("showMessage"), JSONObject{}},
        {QStringLiteral("showDocument"), JSONObject{{QStringLiteral("support"), true}}},
    };
    return JSONObject{{QStringLiteral("workspace"), workspace},
                      {QStringLiteral("textDocument"), textDocument},
                      {QStringLiteral("window"), window}};
}

// The protocol lets many providers be either a boolean or an options object. True and any object,
// even an empty one, count as offered; false, null and a missing member do not.
bool enabled(const JSONObject& capabilities, QStringView key)
{
    const JSONValue* value = capabilities.find(key);
    return value && (value->isObject() || (value->isBool() && value->boolean()));
}

// Accepts null, so callers can pass the result of find() directly. Anything but an array gives an
// empty set, and entries that are not strings are skipped.
QSet<QString> stringSet(const JSONValue* value)
{
    QSet<QString> out;
    if (!value || !value->isArray())
        return out;
    for (const JSONValue& item : value->array()) {
        if (item.isString())
            out.insert(item.string());
    }
    return out;
}

// Registrations are appended as they arrive, so the search runs from the back and the latest one
// for a method wins. The pointer refers into the list and holds only until the list is changed.
const LanguageServers::Registration* newest(const QList<LanguageServers::Registration>& registrations, QStringView method)
{
    for (qsizetype i = registrations.size() - 1; i >= 0; --i) {
        if (registrations[i].method == method)
            return &registrations[i];
    }
    return nullptr;
}

// Gives null both when the object is absent and when the key is. The result points into the
// caller's object, so it must not outlive it.
const JSONValue* member(const std::optional<JSONObject>& object, QStringView key)
{
    return object ? object->find(key) : nullptr;
}

// Texts from servers are shown as plain text and kept short.
QString shown(const QString& text) { return text.left(500); }

QString messageTypeWord(const JSONValue* type)
{
    // A missing or non-numeric type becomes 0 and so falls to "log", as does any number without a
    // case of its own.
    const int value = type && type->isNumber() ? int(type->number()) : 0;
    switch (value) {
    case 1: return QStringLiteral("error");
    case 2: return QStringLiteral("warning");
    case 3: return QStringLiteral("info");
    default: return QStringLiteral("log");
    }
}

} // namespace

// --- Features and abilities.

QString LanguageServers::method(Feature feature)
{
    switch (feature) {
    case Feature::completion: return QStringLiteral("textDocument/completion");
    case Feature::hover: return QStringLiteral("textDocument/hover");
    case Feature::definition: return QStringLiteral("textDocument/definition");
    case Feature::references: return QStringLiteral("textDocument/references");
    case Feature::rename: return QStringLiteral("textDocument/rename");
    case Feature::formatting: return QStringLiteral("textDocument/formatting");
    case Feature::documentSymbol: return QStringLiteral("textDocument/documentSymbol");
    case Feature::codeAction: return QStringLiteral("textDocument/codeAction");
    case Feature::executeCommand: return QStringLiteral("workspace/executeCommand");
    case Feature::signatureHelp: return QStringLiteral("textDocument/signatureHelp");
    case Feature::documentHighlight: return QStringLiteral("textDocument/documentHighlight");
    case Feature::linkedEditingRange: return QStringLiteral("textDocument/linkedEditingRange");
    case Feature::workspaceSymbol: return QStringLiteral("workspace/symbol");
    }
    return {};
}

QString LanguageServers::label(Feature feature)
{
    switch (feature) {
    case Feature::completion: return UIText::l(QStringLiteral("補完"));
    case Feature::hover: return UIText::l(QStringLiteral("説明"));
    case Feature::definition: return UIText::l(QStringLiteral("定義へ"));
    case Feature::references: return UIText::l(QStringLiteral("参照"));
    case Feature::rename: return UIText::l(QStringLiteral("名前の変更"));
    case Feature::formatting: return UIText::l(QStringLiteral("整形"));
    case Feature::documentSymbol: return UIText::l(QStringLiteral("記号"));
    case Feature::codeAction: return UIText::l(QStringLiteral("クイックフィックス"));
    case Feature::executeCommand: return UIText::l(QStringLiteral("コマンドの実行"));
    case Feature::signatureHelp: return UIText::l(QStringLiteral("パラメータ情報"));
    case Feature::documentHighlight: return UIText::l(QStringLiteral("同じ語の強調"));
    case Feature::linkedEditingRange: return UIText::l(QStringLiteral("タグの同時改名"));
    case Feature::workspaceSymbol: return UIText::l(QStringLiteral("プロジェクトの記号"));
    }
    return {};
}

// A feature not listed here counts as started by the user, so a new one that runs by itself while
// typing has to be added to the list.
bool LanguageServers::isUserInitiated(Feature feature)
{
    switch (feature) {
    case Feature::completion:
    case Feature::hover:
    case Feature::signatureHelp:
    case Feature::documentHighlight:
    case Feature::linkedEditingRange: return false;
    default: return true;
    }
}

bool LanguageServers::ServerAbilities::supports(Feature feature) const
{
    // A registration made while running is enough by itself, whatever the initialize answer said.
    // The answer's capabilities are consulted only when no registration names the method.
    const QString wanted = method(feature);
    for (const Registration& registration : registrations) {
        if (registration.method == wanted)
            return true;
    }
    // The optional stays empty until initialize has been answered, so before that nothing is
    // offered.
    if (!capabilities)
        return false;
    switch (feature) {
    // In the protocol this provider is an options object with no boolean form, so its presence is
    // what counts. The same goes for executeCommand and signatureHelp below.
    case Feature::completion: return capabilities->contains(u"completionProvider");
    case Feature::hover: return enabled(*capabilities, u"hoverProvider");
    case Feature::definition: return enabled(*capabilities, u"definitionProvider");
    case Feature::references: return enabled(*capabilities, u"referencesProvider");
    case Feature::rename: return enabled(*capabilities, u"renameProvider");
    case Feature::formatting: return enabled(*capabilities, u"documentFormattingProvider");
    case Feature::documentSymbol: return enabled(*capabilities, u"documentSymbolProvider");
    case Feature::codeAction: return enabled(*capabilities, u"codeActionProvider");
    case Feature::executeCommand: return capabilities->contains(u"executeCommandProvider");
    case Feature::signatureHelp: return capabilities->contains(u"signatureHelpProvider");
    case Feature::documentHighlight: return enabled(*capabilities, u"documentHighlightProvider");
    case Feature::linkedEditingRange: return enabled(*capabilities, u"linkedEditingRangeProvider");
    case Feature::workspaceSymbol: return enabled(*capabilities, u"workspaceSymbolProvider");
    }
    return false;
}

bool LanguageServers::ServerAbilities::supportsIncrementalSync() const
{
    // The protocol allows textDocumentSync to be a bare number or an object whose `change` member
    // holds that number; 2 stands for incremental. Anything else, or no member at all, gives
    // false, and change() then sends whole texts.
    const JSONValue* sync = member(capabilities, u"textDocumentSync");
    if (!sync)
        return false;
    if (sync->isNumber())
        return sync->number() == 2;
    if (sync->isObject()) {
        const JSONValue* change = sync->object().find(u"change");
        return change && change->isNumber() && change->number() == 2;
    }
    return false;
}

QSet<QString> LanguageServers::ServerAbilities::completionTriggerCharacters() const
{
    // Options of the newest registration win when they carry an array, even an empty one. If that
    // registration has no such array, the search falls through to the initialize answer rather
    // than giving an empty set.
    if (const Registration* registration = newest(registrations, u"textDocument/completion")) {
        if (registration->registerOptions && registration->registerOptions->isObject()) {
            const JSONValue* characters = registration->registerOptions->object().find(u"triggerCharacters");
            if (characters && characters->isArray())
                return stringSet(characters);
        }
    }
    const JSONValue* provider = member(capabilities, u"completionProvider");
    return provider && provider->isObject() ? stringSet(provider->object().find(u"triggerCharacters")) : QSet<QString>{};
}

QSet<QString> LanguageServers::ServerAbilities::signatureTriggerCharacters() const
{
    if (const Registration* registration = newest(registrations, u"textDocument/signatureHelp")) {
        if (registration->registerOptions && registration->registerOptions->isObject()) {
            const JSONValue* characters = registration->registerOptions->object().find(u"triggerCharacters");
            if (characters && characters->isArray())
                return stringSet(characters);
        }
    }
    const JSONValue* provider = member(capabilities, u"signatureHelpProvider");
    if (!provider || !provider->isObject())
        return {};
    // Characters that open the help and those that refresh it are merged into one set, so a caller
    // cannot tell from the result which kind a character was.
    return stringSet(provider->object().find(u"triggerCharacters"))
        | stringSet(provider->object().find(u"retriggerCharacters"));
}

bool LanguageServers::ServerAbilities::resolvesCompletionItems() const
{
    // A boolean in the newest registration decides, and false there overrides a true in the
    // initialize answer. A registration without a boolean leaves the decision to that answer.
    if (const Registration* registration = newest(registrations, u"textDocument/completion")) {
        if (registration->registerOptions && registration->registerOptions->isObject()) {
            const JSONValue* resolve = registration->registerOptions->object().find(u"resolveProvider");
            if (resolve && resolve->isBool())
                return resolve->boolean();
        }
    }
    const JSONValue* provider = member(capabilities, u"completionProvider");
    if (!provider || !provider->isObject())
        return false;
    const JSONValue* resolve = provider->object().find(u"resolveProvider");
    return resolve && resolve->isBool() && resolve->boolean();
}

// The payload plays two parts: for notSupported it fills the %@ in the sentence, and for server it
// is itself the text shown.
QString LanguageServers::QueryError::message() const
{
    switch (kind) {
    case Kind::notSupported: return UIText::l(QStringLiteral("この言語サーバーは%@に対応していません"), {payload});
    case Kind::server: return payload;
    case Kind::noServer: return UIText::l(QStringLiteral("この言語の言語サーバーがありません"));
    case Kind::timedOut: return UIText::l(QStringLiteral("言語サーバーが時間内に答えませんでした"));
    case Kind::cancelled: return UIText::l(QStringLiteral("取り消しました"));
    }
    return {};
}

// --- The object and its servers.

LanguageServers::LanguageServers(QString root, QObject* parent) : QObject(parent), m_root(std::move(root))
{
    // The first server start needs the login shell's environment; ask for it early.
    LoginShellEnvironment::prefetch();
}

LanguageServers::~LanguageServers()
{
    // The pending asks are moved out first and destroyed at the end of this body, while the other
    // members still exist. Code that runs during their destruction then finds m_asks already
    // empty.
    const QHash<Ticket, std::shared_ptr<PendingAsk>> asks = std::exchange(m_asks, {});
    Q_UNUSED(asks);
}

QString LanguageServers::uri(const QString& path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); }

// Diagnostics are keyed by path, so servers that percent-encode the same file differently still
// reach one entry. A URI that is invalid or names no local file is returned unchanged and serves
// as its own key.
QString LanguageServers::pathOf(const QString& uri)
{
    const QUrl url(uri, QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile())
        return uri;
    return url.toLocalFile();
}

std::optional<LanguageServerSpec> LanguageServers::spec(const DocumentLanguage& language)
{
    return LanguageSupportRegistry::server(language);
}

// Finds only servers that have finished initialize; one that is still starting gives null here.
// Callers that want to wait for it use handle().
LanguageServers::HandlePtr LanguageServers::running(const DocumentLanguage& language) const
{
    const std::optional<LanguageServerSpec> found = spec(language);
    return found ? m_handles.value(found->id) : nullptr;
}

void LanguageServers::setState(const QString& id, std::optional<State> state)
{
    // The old value is read before the map changes, so the signal goes out only on a real
    // difference. Passing none removes the entry, which state() then reports as idle.
    const std::optional<State> before = m_states.contains(id) ? std::optional<State>(m_states.value(id)) : std::nullopt;
    if (state)
        m_states.insert(id, *state);
    else
        m_states.remove(id);
    if (before != state)
        emit statesChanged();
}

std::optional<LanguageServers::State> LanguageServers::state(const DocumentLanguage& language) const
{
    const std::optional<LanguageServerSpec> found = spec(language);
    if (!found)
        return std::nullopt;
    // Two kinds of nothing are kept apart: none means that the language has no server, and idle
    // means that it has one with no recorded state.
    return m_states.value(found->id, State::idle());
}

bool LanguageServers::isReady(const DocumentLanguage& language) const
{
    const std::optional<State> found = state(language);
    return found && found->isReady();
}

std::optional<QString> LanguageServers::lastError(const DocumentLanguage& language) const
{
    const HandlePtr handle = running(language);
    return handle ? handle->lastError : std::nullopt;
}

std::optional<QString> LanguageServers::progressTitle(const DocumentLanguage& language) const
{
    const HandlePtr handle = running(language);
    if (!handle)
        return std::nullopt;
    // An empty title marks a task that was announced but has not begun, so it is passed over.
    for (const QString& title : handle->progress) {
        if (!title.isEmpty())
            return shown(title);
    }
    return std::nullopt;
}

QStringList LanguageServers::runningServers() const { return m_handles.keys(); }

// Calls `done` with a ready server, or with null when none can be had. The call can happen before
// this function returns, so callers must not rely on it coming later. Otherwise it is queued until
// the start under way has ended.
void LanguageServers::handle(const LanguageServerSpec& spec, std::function<void(HandlePtr)> done)
{
    if (const HandlePtr found = m_handles.value(spec.id)) {
        done(found);
        return;
    }
    // The waiter list is tested too, because during the first part of start() the handle is not
    // yet in m_startingHandles. Joining the list keeps a second call from launching a second
    // server.
    if (m_startingHandles.contains(spec.id) || m_startWaiters.contains(spec.id)) {
        m_startWaiters[spec.id].append(std::move(done));
        return;
    }
    // An earlier failure is not retried on each request: the answer is null until forget() clears
    // the recorded state.
    if (m_states.contains(spec.id)) {
        const State::Kind kind = m_states.value(spec.id).kind;
        if (kind == State::Kind::unavailable || kind == State::Kind::failed || kind == State::Kind::starting) {
            done(nullptr);
            return;
        }
    }
    // Queued before start() is called, since start() can fail at once and release the waiters
    // before it returns.
    m_startWaiters[spec.id].append(std::move(done));
    start(spec);
}

void LanguageServers::finishStart(const QString& id, HandlePtr handle)
{
    // Both records are cleared before any waiter runs, so a waiter that calls handle() again meets
    // the settled state and does not join a list that has already been released.
    m_startingHandles.remove(id);
    const QList<std::function<void(HandlePtr)>> waiters = m_startWaiters.take(id);
    QPointer<LanguageServers> self(this);
    for (const std::function<void(HandlePtr)>& waiter : waiters) {
        waiter(handle);
        // A waiter may destroy this object. The list being walked is a local copy, so leaving here
        // touches no member.
        if (!self)
            return;
    }
}

void LanguageServers::start(const LanguageServerSpec& spec)
{
    setState(spec.id, State::starting());
    const std::optional<LanguageRuntime::Resolved> resolved = LanguageRuntime::resolve(spec.launch);
    if (!resolved) {
        // The state carries the install hint as its text, for a server whose program could not be
        // found.
        setState(spec.id, State::unavailable(spec.installHint));
        finishStart(spec.id, nullptr);
        return;
    }
    LoginShellEnvironment::Environment environment = LoginShellEnvironment::environment();
    // The runtime's own search paths come first, so a program found there is preferred over one of
    // the same name on the login shell's PATH.
    environment.insert(QStringLiteral("PATH"), LanguageRuntime::searchPaths().join(u':') + u':'
                                                   + environment.value(QStringLiteral("PATH")));

    auto handle = std::make_shared<Handle>();
    handle->spec = spec;
    handle->connection = new LanguageServerConnection(spec.id, this);
    LanguageServerConnection* connection = handle->connection;
    // The connection's handlers hold the handle weakly, so they do not prolong its life, and a
    // message that arrives after its last owner has let go is dropped.
    std::weak_ptr<Handle> weak = handle;
    connect(connection, &LanguageServerConnection::notificationReceived, this,
            [this, weak](const QString& method, const JSONValue& params) {
                if (const HandlePtr h = weak.lock())
                    receive(*h, method, params);
            });
    // Diagnostics run to thousands of entries: they are read from their text into records.
    connection->receiveAsText(QStringLiteral("textDocument/publishDiagnostics"), "diagnostics");
    connect(connection, &LanguageServerConnection::notificationTextReceived, this,
            [this, weak](const QString&, const QByteArray& params, const std::optional<JSONSlices::ListSpans>& list) {
                if (!weak.lock())
                    return;
                if (std::optional<LSPPublishedDiagnostics> published = readPublishedDiagnostics(params, list))
                    storeDiagnostics(published->uri, std::move(published->diagnostics));
            });
    connect(connection, &LanguageServerConnection::requestReceived, this,
            [this, weak](const JSONValue& id, const QString& method, const JSONValue& params) {
                if (const HandlePtr h = weak.lock())
                    answer(*h, id, method, params);
            });
    connect(connection, &LanguageServerConnection::streamError, this, [this, weak](const QString& message) {
        if (const HandlePtr h = weak.lock())
            record(message, *h);
    });
    // Copied because the handlers outlive the `spec` reference. The connection pointer goes along
    // so that serverTerminated() can tell this run from a later one with the same id.
    const QString id = spec.id;
    connect(connection, &LanguageServerConnection::finished, this,
            [this, id, connection] { serverTerminated(id, connection); });

    // start() returns a message on failure and nothing on success. On failure the handle has not
    // been entered anywhere yet, so only the connection, the state and the waiters need settling.
    if (const std::optional<QString> failure =
            connection->start({resolved->path, resolved->arguments, environment, m_root})) {
        connection->deleteLater();
        setState(spec.id, State::failed(*failure));
        finishStart(spec.id, nullptr);
        return;
    }
    // This entry marks the start as current. The reply and the time-out both compare against it,
    // so whichever comes second finds it gone and does nothing.
    m_startingHandles.insert(spec.id, handle);

    const QString rootURI = uri(m_root);
    // The process id lets a server notice that its client has died and exit by itself. The root is
    // given both as rootUri and as a workspace folder, which serves servers that read just one of
    // them.
    JSONObject params{
        {QStringLiteral("processId"), JSONValue(qint64(::getpid()))},
        {QStringLiteral("clientInfo"),
         JSONObject{{QStringLiteral("name"), QStringLiteral("Wexly")}, {QStringLiteral("version"), AppInfo::version()}}},
        {QStringLiteral("rootUri"), rootURI},
        {QStringLiteral("capabilities"), clientCapabilities()},
        {QStringLiteral("workspaceFolders"),
         JSONArray{JSONObject{{QStringLiteral("uri"), rootURI}, {QStringLiteral("name"), QStringLiteral("project")}}}},
    };
    if (const std::optional<JSONValue> options = LanguageRuntime::expand(spec.initializationOptions))
        params.insert(QStringLiteral("initializationOptions"), *options);

    // Without a limit a server that never answers keeps the chip starting and every waiter
    // waiting for ever.
    QPointer<LanguageServers> self(this);
    const qint64 requestID = connection->request(
        QStringLiteral("initialize"), JSONValue(params), [self, handle, id](const RPCReply& reply) {
            // Stopped before anything else, so that the time limit cannot fire once an answer of
            // any kind has come.
            if (handle->initializeExpiry)
                handle->initializeExpiry->stop();
            if (!self || self->m_startingHandles.value(id) != handle)
                return;
            // Without a result object the start has failed. The message is taken from the
            // connection's failure if there is one, then from the server's error reply, and last
            // from a fixed text for a result of the wrong shape.
            if (!reply.result || !reply.result->isObject()) {
                const QString message = reply.failure ? *reply.failure
                    : reply.error ? UIText::l(QStringLiteral("サーバの応答 %lld：%@"), {reply.error->code, reply.error->message})
                                  : UIText::l(QStringLiteral("応答に .capabilities がない"));
                handle->connection->terminate();
                self->setState(id, State::failed(shown(message)));
                self->finishStart(id, nullptr);
                return;
            }
            const JSONObject& result = reply.result->object();
            const JSONValue* capabilities = result.find(u"capabilities");
            // Set even when the member is missing: the empty object records that initialize was
            // answered, and registrations can still add features.
            handle->abilities.capabilities =
                capabilities && capabilities->isObject() ? capabilities->object() : JSONObject{};
            QString name = handle->spec.label;
            if (const JSONValue* info = result.find(u"serverInfo"); info && info->isObject()) {
                const QString* serverName = info->object().findString(u"name");
                const QString* version = info->object().findString(u"version");
                // The space is added even without a version, so a bare name ends in a blank; the
                // trimming below removes it.
                if (serverName)
                    name = *serverName + u' ' + (version ? *version : QString());
            }
            // The protocol wants initialized before other notifications, and the waiters released
            // below may send didOpen at once. The handle is entered in m_handles before the state
            // turns ready, so listeners to the state signal already find the server.
            handle->connection->notify(QStringLiteral("initialized"), JSONObject{});
            self->m_handles.insert(id, handle);
            self->setState(id, State::ready(shown(name.trimmed())));
            self->finishStart(id, handle);
        });
    // The callback holds the handle weakly because the handle owns this timer; a strong reference
    // would make a ring that is never freed.
    auto expiry = std::shared_ptr<Timer>(Clock::shared().makeTimer(
        initializeTimeoutMs, Clock::TimerKind::singleShot, [self, weak, id, requestID] {
            const HandlePtr handle = weak.lock();
            // Nothing is done if the start has been settled already or if another start has taken
            // the same id.
            if (!self || !handle || self->m_startingHandles.value(id) != handle)
                return;
            handle->connection->cancel(requestID);
            handle->connection->terminate();
            self->setState(id, State::failed(QueryError{QueryError::Kind::timedOut, {}}.message()));
            self->finishStart(id, nullptr);
        }));
    handle->initializeExpiry = expiry;
    expiry->start();
}

void LanguageServers::serverTerminated(const QString& id, LanguageServerConnection* connection)
{
    const HandlePtr handle = m_handles.value(id);
    // The connection may belong to a server that never became ready, was stopped on purpose or has
    // been replaced. Its end then says nothing about the current state, and only the connection is
    // cleaned up.
    if (!handle || handle->connection != connection) {
        connection->deleteLater();
        return;
    }
    m_handles.remove(id);
    // Only a ready server turns to failed here, so a state that already tells something else is
    // not overwritten. The recorded failure also keeps handle() from restarting it at once.
    if (m_states.value(id).isReady())
        setState(id, State::failed(UIText::l(QStringLiteral("サーバが終了しました"))));
    connection->deleteLater();
}

// Stops a server some time after its last document was closed, so closing one file and opening the
// next does not cost a restart. didOpen() drops the timer.
void LanguageServers::scheduleIdleStop(const QString& id)
{
    QPointer<LanguageServers> self(this);
    auto timer = std::shared_ptr<Timer>(Clock::shared().makeTimer(idleStopDelayMs, Clock::TimerKind::singleShot, [self, id] {
        if (!self)
            return;
        const HandlePtr handle = self->m_handles.value(id);
        // Checked again when the timer fires: the server may have ended during the wait, or a
        // document may be open once more.
        if (!handle || !handle->versions.isEmpty())
            return;
        // The timer is running this callback: keep it alive until it returns.
        const std::shared_ptr<Timer> keep = self->m_idleStops.take(id);
        self->stop(id);
    }));
    // Inserting replaces an earlier timer for the same server, so the wait counts from the latest
    // close.
    m_idleStops.insert(id, timer);
    timer->start();
}

void LanguageServers::stop(const QString& id)
{
    // The handle leaves the map before shutdown is asked for. When the process then ends,
    // serverTerminated() finds no match and does not report the stop as a failure.
    const HandlePtr handle = m_handles.take(id);
    if (!handle)
        return;
    handle->connection->shutdown();
    // Removing the state makes the server idle, so the next handle() call can start it again.
    setState(id, std::nullopt);
}

void LanguageServers::stopAll()
{
    // keys() gives a copy, which is needed because stop() removes entries from the map during the
    // walk.
    for (const QString& id : m_handles.keys())
        stop(id);
}

void LanguageServers::forget(const QStringList& ids)
{
    for (const QString& id : ids) {
        // Servers that run or are starting keep their state. For the rest, clearing a failed or
        // unavailable one is what allows handle() to try again, for instance after an
        // installation.
        if (!m_handles.contains(id) && !m_startingHandles.contains(id))
            setState(id, std::nullopt);
    }
}

// --- Capabilities of running servers.

bool LanguageServers::supports(Feature feature, const DocumentLanguage& language) const
{
    const HandlePtr handle = running(language);
    return handle && handle->abilities.supports(feature);
}

QSet<QString> LanguageServers::completionTriggerCharacters(const DocumentLanguage& language) const
{
    const HandlePtr handle = running(language);
    return handle ? handle->abilities.completionTriggerCharacters() : QSet<QString>{};
}

QSet<QString> LanguageServers::signatureTriggerCharacters(const DocumentLanguage& language) const
{
    const HandlePtr handle = running(language);
    return handle ? handle->abilities.signatureTriggerCharacters() : QSet<QString>{};
}

// Unlike supports(), this starts the server if needed and answers once its abilities are known. A
// language without a server, or a start that fails, answers false.
void LanguageServers::awaitSupport(Feature feature, const DocumentLanguage& language, std::function<void(bool)> done)
{
    const std::optional<LanguageServerSpec> found = spec(language);
    if (!found) {
        done(false);
        return;
    }
    handle(*found, [feature, done](HandlePtr handle) { done(handle && handle->abilities.supports(feature)); });
}

// --- Documents.

namespace {

// Units compared per memcmp; small enough that a block just compared is still in the first
// cache level when its line breaks are counted.
constexpr qsizetype compareBlock = 2048;
// The suffix needs no counting: larger blocks, fewer calls.
constexpr qsizetype suffixBlock = 16384;

// A running total: countBreaks() adds to what is already there, so a count can be carried on over
// adjoining stretches of the text.
struct Breaks {
    qsizetype lineFeeds = 0;
    bool carriageReturn = false;
};

// Line feeds in [from, to), and whether a carriage return is among them, in one pass of
// eight units at a time.
void countBreaks(const char16_t* data, qsizetype from, qsizetype to, Breaks& out)
{
    qsizetype k = from;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi16(short(u'\n'));
    const __m128i cr = _mm_set1_epi16(short(u'\r'));
    __m128i anyCR = _mm_setzero_si128();
    while (k + 8 <= to) {
        // Each lane counts to at most 4096 before it is added up.
        __m128i lanes = _mm_setzero_si128();
        // The limit keeps the 16-bit lanes from overflowing. A stretch of 32768 units that are all
        // line feeds brings each of the eight lanes to 4096, well below 65535.
        const qsizetype stop = std::min(to, k + 8 * 4096);
        for (; k + 8 <= stop; k += 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + k));
            // A matching lane compares to all ones, which is -1, so subtracting the result adds
            // one to that lane's count.
            lanes = _mm_sub_epi16(lanes, _mm_cmpeq_epi16(units, lf));
            anyCR = _mm_or_si128(anyCR, _mm_cmpeq_epi16(units, cr));
        }
        alignas(16) quint16 counts[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(counts), lanes);
        for (const quint16 count : counts)
            out.lineFeeds += count;
    }
    out.carriageReturn = out.carriageReturn || _mm_movemask_epi8(anyCR) != 0;
#endif
    // Takes the up to seven units left over by the vector loop, or the whole range where SSE2 is
    // not available.
    for (; k < to; ++k) {
        out.lineFeeds += data[k] == u'\n';
        out.carriageReturn = out.carriageReturn || data[k] == u'\r';
    }
}

// The position of `offset` from the line feeds before it, for a text with none but LF breaks.
LSPPosition positionAfterLineFeeds(QStringView text, qsizetype offset, qsizetype lineFeeds)
{
    // Offset 0 is handled apart because lastIndexOf() takes -1 to mean the last unit and would
    // search the whole text. For "ab\ncd", offset 4 and one line feed, the line starts at 3 and
    // the position is {1, 1}.
    const qsizetype start = offset > 0 ? text.lastIndexOf(u'\n', offset - 1) + 1 : 0;
    return {lineFeeds, offset - start};
}

} // namespace

LanguageServers::MinimalEdit LanguageServers::minimalEdit(const QString& from, const QString& to)
{
    return minimalEdit(from, to, 0, 0);
}

// Finds the longest common start and end of the two texts and returns what lies between as one
// replacement. For "ab\ncd" to "ab\ncXd" the start is 4 units and the end 1, so the edit inserts
// "X" at {1, 1} with length 0. `sameStart` and `sameEnd` are taken on trust and not compared, so a
// caller must pass only lengths it knows to be equal.
LanguageServers::MinimalEdit LanguageServers::minimalEdit(const QString& from, const QString& to,
                                                          qsizetype sameStart, qsizetype sameEnd)
{
    const qsizetype oldLength = from.size();
    const qsizetype newLength = to.size();
    const char16_t* a = reinterpret_cast<const char16_t*>(from.utf16());
    const char16_t* b = reinterpret_cast<const char16_t*>(to.utf16());
    const qsizetype shorter = std::min(oldLength, newLength);
    sameStart = std::clamp<qsizetype>(sameStart, 0, shorter);
    // The end is limited to what the start has left of the shorter text. With 5 units and a start
    // of 4, a claimed end of 3 is cut to 1, so no unit is counted on both sides.
    sameEnd = std::clamp<qsizetype>(sameEnd, 0, shorter - sameStart);
    // A start known to be the same is only counted; whole blocks after it are compared with
    // memcmp, each equal block's line breaks counted while it is fresh in the cache: a
    // keystroke in a long document costs about two passes over it, or one known to the editor.
    Breaks prefix;
    countBreaks(a, 0, sameStart, prefix);
    qsizetype i = sameStart;
    // The prefix stops where the known end starts, so that the two never overlap.
    const qsizetype limit = shorter - sameEnd;
    // Advances only by whole equal blocks. The first block that differs, or that does not fit
    // before the limit, is left to the unit-by-unit loop below.
    while (i + compareBlock <= limit && std::memcmp(a + i, b + i, compareBlock * sizeof(char16_t)) == 0) {
        countBreaks(a, i, i + compareBlock, prefix);
        i += compareBlock;
    }
    // Line breaks have been counted up to here and no further; the units matched one by one are
    // counted once the prefix has its final length.
    const qsizetype counted = i;
    while (i < limit && a[i] == b[i])
        ++i;
    // `j` and `k` are the ends of the changed part in the old and the new text. They move down in
    // step, so the suffix keeps equal length in both.
    qsizetype j = oldLength - sameEnd;
    qsizetype k = newLength - sameEnd;
    // Coarse blocks first, then blocks of 64, then single units. Both ends must stay at or above
    // `i`, or repeated text would be matched twice: from "aa" to "aaa" the prefix takes 2 units
    // and the suffix none, which leaves one "a" to insert.
    for (const qsizetype block : {suffixBlock, qsizetype(64)})
        while (j - block >= i && k - block >= i && std::memcmp(a + j - block, b + k - block, block * sizeof(char16_t)) == 0) {
            j -= block;
            k -= block;
        }
    while (j > i && k > i && a[j - 1] == b[k - 1]) {
        --j;
        --k;
    }
    // Whole characters only: a prefix ending on a high surrogate, or a suffix starting on a
    // low one, takes the rest of its pair into the edit.
    if (i > 0 && QChar::isHighSurrogate(a[i - 1]))
        --i;
    // Both ends move together because the unit is part of the equal suffix. If two characters
    // differ only in their high surrogate, the shared low one joins the edit and the pair is
    // replaced whole.
    if (j < oldLength && QChar::isLowSurrogate(a[j]) && k < newLength) {
        ++j;
        ++k;
    }
    MinimalEdit edit;
    // Counts the remainder of the prefix. Stepping back over a high surrogate can leave `i` one
    // below `counted`; the minimum then makes the range empty, and the total still holds because
    // that unit is no line break.
    countBreaks(a, std::min(counted, i), i, prefix);
    if (!prefix.carriageReturn) {
        // Goes on from the prefix's total, so `inside` ends up holding the line feeds from the
        // start of the text up to `j`, which is what the end position needs.
        Breaks inside = prefix;
        countBreaks(a, i, j, inside);
        // A CR at the edit's end may pair with an LF after it; the general scan decides that.
        if (!inside.carriageReturn && (j >= oldLength || a[j] != u'\r')) {
            edit.range = {positionAfterLineFeeds(from, i, prefix.lineFeeds), positionAfterLineFeeds(from, j, inside.lineFeeds)};
            // The length is that of the replaced old text in UTF-16 units, while `text` comes from
            // the new one. Zero is a pure insertion, and an empty text a pure deletion.
            edit.length = j - i;
            edit.text = to.mid(i, k - i);
            return edit;
        }
    }
    // One scan up to the edit's end, with no line table of the whole text.
    const QList<LSPPosition> ends = TextPositions::positionsOf(from, {std::min(i, oldLength), std::min(std::max<qsizetype>(j, 0), oldLength)});
    edit.range = {ends[0], ends[1]};
    edit.length = j - i;
    edit.text = to.mid(i, k - i);
    return edit;
}

void LanguageServers::didOpen(const QString& path, const QString& text, const DocumentLanguage& language)
{
    const std::optional<LanguageServerSpec> found = spec(language);
    if (!found)
        return;
    const QString documentURI = uri(path);
    // Dropping the timer cancels an idle stop that a recent close may have scheduled, so the
    // server stays for this document.
    m_idleStops.remove(found->id);
    // Each open is its own: a later open of the same document waits with the earlier ones.
    m_pendingOpens[documentURI];
    QPointer<LanguageServers> self(this);
    const QString languageID = language.id;
    // Runs at once for a running server and after initialize for one being started. The text sent
    // is that of the time of the call; a later syncNow() brings the server up to date, since
    // change() compares with what was recorded here.
    handle(*found, [self, documentURI, text, languageID](HandlePtr handle) {
        if (!self)
            return;
        if (handle) {
            // Version and text are the baseline for change(), which sends nothing for a document
            // that lacks either of them.
            handle->versions.insert(documentURI, 1);
            handle->lastText.insert(documentURI, text);
            handle->connection->notify(
                QStringLiteral("textDocument/didOpen"),
                JSONObject{{QStringLiteral("textDocument"), JSONObject{{QStringLiteral("uri"), documentURI},
                                                                       {QStringLiteral("languageId"), languageID},
                                                                       {QStringLiteral("version"), 1},
                                                                       {QStringLiteral("text"), text}}}});
        }
        // Released even when no server could be had, or the callers queued by awaitOpen() would
        // wait for ever. The list is taken out first, so that a waiter asking again is run
        // directly.
        const QList<std::function<void()>> waiters = self->m_pendingOpens.take(documentURI);
        for (const std::function<void()>& waiter : waiters)
            waiter();
    });
}

// Runs `done` immediately when no open is under way, which includes a document that was never
// opened; otherwise `done` waits for the open to be settled.
void LanguageServers::awaitOpen(const QString& documentURI, std::function<void()> done)
{
    const auto found = m_pendingOpens.find(documentURI);
    if (found == m_pendingOpens.end()) {
        done();
        return;
    }
    found->append(std::move(done));
}

// Builds the didChange parameters and records the text as sent in the same step. A returned value
// therefore has to be sent, or the server's copy and lastText drift apart and later ranges point
// to the wrong places. None means that the document is not open there or has not changed.
std::optional<JSONValue> LanguageServers::change(const QString& documentURI, const QString& text, Handle& handle,
                                                 const std::optional<TextChangeSpan>& span)
{
    const auto last = handle.lastText.find(documentURI);
    const auto version = handle.versions.find(documentURI);
    if (last == handle.lastText.end() || version == handle.versions.end())
        return std::nullopt;
    // The editor's span holds only for the very text it started from, which the server's copy
    // is when it shares its buffer; any other copy is compared whole.
    const bool spanHolds = span && last->size() == span->base.size() && last->constData() == span->base.constData();
    // With a valid span, equality is decided without reading the text: 10 units with 6 unchanged
    // in front and 4 behind leave no room for a change. The sizes must match too, because deleting
    // one of those 10 units leaves 9 that are all covered by the unchanged parts.
    if (spanHolds ? text.size() == last->size() && span->unchangedStart + span->unchangedEnd >= text.size()
                  : *last == text)
        return std::nullopt;
    // Kept before the stored text is overwritten, since the edit's range has to be expressed in
    // the old text. QString shares its buffer, so this copies no characters.
    const QString old = *last;
    *version += 1;
    *last = text;
    JSONObject event;
    if (handle.abilities.supportsIncrementalSync()) {
        const MinimalEdit edit = spanHolds ? minimalEdit(old, text, span->unchangedStart, span->unchangedEnd)
                                           : minimalEdit(old, text);
        event = JSONObject{{QStringLiteral("range"),
                            JSONObject{{QStringLiteral("start"), JSONObject{{QStringLiteral("line"), JSONValue(edit.range.start.line)},
                                                                            {QStringLiteral("character"), JSONValue(edit.range.start.character)}}},
                                       {QStringLiteral("end"), JSONObject{{QStringLiteral("line"), JSONValue(edit.range.end.line)},
                                                                          {QStringLiteral("character"), JSONValue(edit.range.end.character)}}}}},
                           {QStringLiteral("rangeLength"), JSONValue(qint64(edit.length))},
                           {QStringLiteral("text"), edit.text}};
    } else {
        // An event without a range replaces the whole document, which is the form for servers that
        // did not announce incremental sync.
        event = JSONObject{{QStringLiteral("text"), text}};
    }
    return JSONValue(JSONObject{
        {QStringLiteral("textDocument"),
         JSONObject{{QStringLiteral("uri"), documentURI}, {QStringLiteral("version"), JSONValue(qint64(*version))}}},
        {QStringLiteral("contentChanges"), JSONArray{event}}});
}

void LanguageServers::didChange(const QString& path, const QString& text, const DocumentLanguage& language,
                                const std::optional<TextChangeSpan>& span)
{
    // While the server is still starting nothing is sent or recorded, so the difference remains
    // for a later call to find.
    const HandlePtr handle = running(language);
    if (!handle)
        return;
    if (const std::optional<JSONValue> params = change(uri(path), text, *handle, span))
        handle->connection->notify(QStringLiteral("textDocument/didChange"), *params);
}

// Waits for a pending open, sends the outstanding change and then runs `done`, so a request made
// from `done` is asked about the current text. `done` may be empty, and it runs even when this
// object is gone or there was nothing to send.
void LanguageServers::syncNow(const QString& path, const QString& text, const DocumentLanguage& language,
                              std::function<void()> done, const std::optional<TextChangeSpan>& span)
{
    QPointer<LanguageServers> self(this);
    awaitOpen(uri(path), [self, path, text, language, done, span] {
        // Writes reach the server's pipe in the order made, so once written it has them.
        if (self)
            self->didChange(path, text, language, span);
        if (done)
            done();
    });
}

void LanguageServers::didSave(const QString& path, const QString& text, const DocumentLanguage& language)
{
    const HandlePtr handle = running(language);
    const QString documentURI = uri(path);
    // A save is reported only for a document that this server has been told is open.
    if (!handle || !handle->versions.contains(documentURI))
        return;
    std::weak_ptr<Handle> weak = handle;
    // The change goes first, so the server already holds the saved text when the save notice
    // arrives.
    syncNow(path, text, language, [weak, documentURI, text] {
        if (const HandlePtr h = weak.lock()) {
            h->connection->notify(QStringLiteral("textDocument/didSave"),
                                  JSONObject{{QStringLiteral("textDocument"), JSONObject{{QStringLiteral("uri"), documentURI}}},
                                             {QStringLiteral("text"), text}});
        }
    });
}

void LanguageServers::didClose(const QString& path, const DocumentLanguage& language)
{
    const HandlePtr handle = running(language);
    if (!handle)
        return;
    const QString documentURI = uri(path);
    handle->versions.remove(documentURI);
    handle->lastText.remove(documentURI);
    // Diagnostics are keyed by path and not by URI, unlike the two maps above. The version number
    // rises before the signal, so listeners that compare it see a new value.
    m_diagnostics.remove(path);
    ++m_diagnosticsVersion;
    emit diagnosticsChanged();
    handle->connection->notify(QStringLiteral("textDocument/didClose"),
                               JSONObject{{QStringLiteral("textDocument"), JSONObject{{QStringLiteral("uri"), documentURI}}}});
    // With its last document closed the server is not stopped at once; scheduleIdleStop() gives it
    // a delay first.
    if (handle->versions.isEmpty())
        scheduleIdleStop(handle->spec.id);
}

void LanguageServers::record(const QString& message, Handle& handle)
{
    // The kept message is cut to 500 units for display, while the trace gets the full text.
    handle.lastError = shown(message);
    TraceLog::trace(u"lsp", [&] { return handle.spec.id + QStringLiteral(" 失敗：") + message; });
}

// --- What servers send.

std::pair<int, int> LanguageServers::counts(const QString& path) const
{
    int errors = 0;
    int warnings = 0;
    for (const LSPDiagnostic& diagnostic : m_diagnostics.value(path)) {
        // In the protocol severity 1 is an error and 2 a warning. Anything else is left out of
        // both numbers, and a path without diagnostics gives {0, 0}.
        if (diagnostic.severity == 1)
            ++errors;
        else if (diagnostic.severity == 2)
            ++warnings;
    }
    return {errors, warnings};
}

// Makes one text key from a token that may be a string or a number, so that create, begin and end
// of a task meet in the same entry. The number 7 and the string "7" give the same key.
QString LanguageServers::progressKey(const JSONValue& token)
{
    if (token.isString())
        return token.string();
    if (token.isNumber()) {
        // A token past qint64 or with a fraction keeps its JSON spelling: the cast is undefined there.
        const double n = token.number();
        // qint64 ends at about 9.22e18, so the bound keeps the cast within its range.
        if (std::isfinite(n) && n == std::floor(n) && std::abs(n) < 9.2e18)
            return QString::number(qint64(n));
    }
    return token.encodedString();
}

void LanguageServers::storeDiagnostics(const QString& documentURI, QList<LSPDiagnostic> diagnostics)
{
    // A publication replaces the file's earlier list as a whole. An empty one thus clears the
    // problems shown, although the key stays in the map.
    m_diagnostics.insert(pathOf(documentURI), std::move(diagnostics));
    ++m_diagnosticsVersion;
    emit diagnosticsChanged();
}

void LanguageServers::receive(Handle& handle, const QString& method, const JSONValue& params)
{
    const QString& id = handle.spec.id;
    if (method == u"window/logMessage") {
        TraceLog::trace(u"lsp", [&] {
            const JSONValue* message = params.find(u"message");
            return id + QStringLiteral(" log ") + messageTypeWord(params.find(u"type")) + QStringLiteral("：")
                + (message && message->isString() ? message->string().left(300) : QString());
        });
        return;
    }
    if (method == u"window/showMessage") {
        const JSONValue* message = params.find(u"message");
        const QString text = message && message->isString() ? message->string() : QString();
        const QString type = messageTypeWord(params.find(u"type"));
        TraceLog::trace(u"lsp", [&] { return id + QStringLiteral(" showMessage ") + type + QStringLiteral("：") + text; });
        // Messages of lower types are only traced; errors and warnings also go to the window,
        // under the server's label and cut short.
        if ((type == u"error" || type == u"warning") && onMessage)
            onMessage(handle.spec.label, shown(text));
        return;
    }
    if (method == u"textDocument/publishDiagnostics") {
        const JSONValue* documentURI = params.find(u"uri");
        const JSONValue* list = params.find(u"diagnostics");
        if (!documentURI || !documentURI->isString() || !list || !list->isArray())
            return;
        QList<LSPDiagnostic> decoded;
        decoded.reserve(list->array().size());
        for (const JSONValue& item : list->array()) {
            // A fresh decoder for each entry keeps the failure of one from being taken for a
            // failure of the next.
            LSPDecoder decoder;
            LSPDiagnostic diagnostic = decoder.diagnostic(item);
            // One unreadable entry is left out; the others still show.
            if (!decoder.failure())
                decoded.append(std::move(diagnostic));
        }
        storeDiagnostics(documentURI->string(), std::move(decoded));
        return;
    }
    if (method == u"$/progress") {
        const JSONValue* token = params.find(u"token");
        const JSONValue* value = params.find(u"value");
        if (!token || !value || !value->isObject())
            return;
        const QString* kind = value->object().findString(u"kind");
        if (!kind)
            return;
        const QString key = progressKey(*token);
        // A begin without a title leaves the entry as it was. Kinds other than begin and end
        // change nothing in the map but are still traced and signalled.
        if (*kind == u"begin") {
            if (const QString* title = value->object().findString(u"title"))
                handle.progress.insert(key, *title);
        } else if (*kind == u"end") {
            handle.progress.remove(key);
        }
        TraceLog::trace(u"lsp", [&] {
            return id + QStringLiteral(" progress ") + *kind + u' ' + handle.progress.value(key);
        });
        // The chip shows the title; it redraws with the states.
        emit statesChanged();
        return;
    }
    TraceLog::trace(u"lsp", [&] { return id + u' ' + method; });
}

// Handles requests, which unlike notifications need a reply under the same id, or the server may
// wait for it. Branches that call out to the editor reply only if this object has survived the
// call.
void LanguageServers::answer(Handle& handle, const JSONValue& requestID, const QString& method, const JSONValue& params)
{
    static const QSet<QString> known{
        QStringLiteral("workspace/configuration"),      QStringLiteral("workspace/workspaceFolders"),
        QStringLiteral("workspace/applyEdit"),          QStringLiteral("client/registerCapability"),
        QStringLiteral("client/unregisterCapability"),  QStringLiteral("workspace/codeLens/refresh"),
        QStringLiteral("workspace/semanticTokens/refresh"), QStringLiteral("window/showMessageRequest"),
        QStringLiteral("window/showDocument"),          QStringLiteral("window/workDoneProgress/create"),
    };
    const QString& id = handle.spec.id;
    LanguageServerConnection* connection = handle.connection;
    // A method outside the set is traced as "custom" here, and its name follows in the last
    // branch.
    TraceLog::trace(u"lsp", [&] { return id + QStringLiteral(" ← ") + (known.contains(method) ? method : QStringLiteral("custom")); });
    if (method == u"workspace/configuration") {
        JSONArray items;
        const JSONValue* asked = params.find(u"items");
        // The protocol expects one result per asked item, in the same order. Three items get three
        // empty objects, which leaves the server with its defaults; a missing list gets an empty
        // array.
        const qsizetype count = asked && asked->isArray() ? asked->array().size() : 0;
        for (qsizetype i = 0; i < count; ++i)
            items.append(JSONObject{});
        connection->reply(requestID, items);
    } else if (method == u"workspace/workspaceFolders") {
        connection->reply(requestID, JSONArray{JSONObject{{QStringLiteral("uri"), uri(m_root)},
                                                          {QStringLiteral("name"), QFileInfo(m_root).fileName()}}});
    } else if (method == u"workspace/applyEdit") {
        const JSONValue* edit = params.find(u"edit");
        QPointer<LanguageServers> self(this);
        const bool applied = edit && onApplyEdit && onApplyEdit(*edit);
        // The editor's callback may have destroyed this object and with it the connection, which
        // is its child, so no reply is attempted then.
        if (!self)
            return;
        JSONObject result{{QStringLiteral("applied"), applied}};
        if (!applied)
            result.insert(QStringLiteral("failureReason"), UIText::l(QStringLiteral("このエディタでは当てられませんでした")));
        connection->reply(requestID, result);
    } else if (method == u"client/registerCapability") {
        QStringList methods;
        const JSONValue* list = params.find(u"registrations");
        if (list && list->isArray()) {
            for (const JSONValue& item : list->array()) {
                const QString* registrationID = item.isObject() ? item.object().findString(u"id") : nullptr;
                const QString* registrationMethod = item.isObject() ? item.object().findString(u"method") : nullptr;
                // An entry without an id or a method is skipped: it could be neither withdrawn nor
                // matched to a feature. The others in the same request are still taken.
                if (!registrationID || !registrationMethod)
                    continue;
                const JSONValue* options = item.object().find(u"registerOptions");
                handle.abilities.registrations.append(
                    {*registrationID, *registrationMethod, options ? std::optional<JSONValue>(*options) : std::nullopt});
                methods.append(u'"' + *registrationMethod + u'"');
            }
        }
        TraceLog::trace(u"lsp", [&] { return id + QStringLiteral(" 登録：[") + methods.join(QStringLiteral(", ")) + u']'; });
        connection->reply(requestID, JSONValue());
    } else if (method == u"client/unregisterCapability") {
        // Ids are gathered from both spellings before anything is removed, so a server that uses
        // either one is understood. Unknown ids have no effect.
        QSet<QString> ids;
        // The protocol spells the member "unregisterations".
        for (const char* key : {"unregisterations", "unregistrations"}) {
            const JSONValue* list = params.find(QString::fromLatin1(key));
            if (!list || !list->isArray())
                continue;
            for (const JSONValue& item : list->array()) {
                if (const QString* unregistered = item.isObject() ? item.object().findString(u"id") : nullptr)
                    ids.insert(*unregistered);
            }
        }
        handle.abilities.registrations.removeIf([&](const Registration& r) { return ids.contains(r.id); });
        connection->reply(requestID, JSONValue());
    } else if (method == u"workspace/codeLens/refresh" || method == u"workspace/semanticTokens/refresh") {
        // The request is acknowledged with null and nothing is refreshed.
        connection->reply(requestID, JSONValue());
    } else if (method == u"window/showMessageRequest") {
        const JSONValue* message = params.find(u"message");
        QPointer<LanguageServers> self(this);
        if (onMessage && message && message->isString())
            onMessage(handle.spec.label, shown(message->string()));
        if (!self)
            return;
        // The message is shown without its buttons, and null tells the server that no action was
        // chosen.
        connection->reply(requestID, JSONValue());
    } else if (method == u"window/showDocument") {
        const JSONValue* target = params.find(u"uri");
        bool success = false;
        if (target && target->isString() && QUrl(target->string(), QUrl::StrictMode).isValid()
            && !target->string().isEmpty()) {
            std::optional<LSPRange> selection;
            if (const JSONValue* range = params.find(u"selection"); range && range->isObject()) {
                LSPDecoder decoder;
                const LSPRange decoded = decoder.range(*range);
                // An unreadable selection does not stop the document from being shown; it is
                // passed on without one.
                if (!decoder.failure())
                    selection = decoded;
            }
            QPointer<LanguageServers> self(this);
            success = onShowDocument && onShowDocument(target->string(), selection);
            if (!self)
                return;
        }
        connection->reply(requestID, JSONObject{{QStringLiteral("success"), success}});
    } else if (method == u"window/workDoneProgress/create") {
        // The empty title reserves the entry until a begin message fills it in, and
        // progressTitle() skips it for that long.
        if (const JSONValue* token = params.find(u"token"))
            handle.progress.insert(progressKey(*token), QString());
        connection->reply(requestID, JSONValue());
    } else {
        TraceLog::trace(u"lsp", [&] { return id + QStringLiteral(" 知らない要求：") + method; });
        // An unknown request gets an error rather than silence, so the server can go on without
        // waiting for a result.
        connection->replyError(requestID, -32603, QStringLiteral("unsupported"));
    }
}

} // namespace wexly
