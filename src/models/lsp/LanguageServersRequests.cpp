// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/lsp/LanguageServers.h"

#include "models/lsp/LanguageServersHandle.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"
#include "services/platform/TraceLog.h"

#include <QtCore/QPointer>

namespace wexly {

// Sends requests to the language servers and turns their replies into typed results. A feature
// method builds the parameters and calls ask() or askText(), which file a pending entry in m_asks
// under a new ticket, obtain the server's handle, check its abilities, wait for the document to be
// open and then send. A reply, a timeout, a cancel or an early failure all go through finishAsk(),
// which removes the entry before it calls back, so whichever comes first settles the ticket.
// autoInsert() and workspaceSymbols() write to the connection directly and have no ticket.
struct LanguageServers::PendingAsk {
    // Empty until the request is about to go out. It is weak so that a waiting ask does not keep
    // the server's handle alive.
    std::weak_ptr<Handle> handle;
    Feature feature = Feature::hover;
    // The connection's own number for the request, needed to cancel it on the wire; the ticket is
    // a separate number known only on this side.
    qint64 requestID = 0;
    // True from just before the request is written until its reply arrives. finishAsk() sends a
    // cancel only while this holds.
    bool sent = false;
    bool endedUnder = false; // the connection ended before an answer
    // Monotonic time of sending, used for the elapsed time in the trace.
    qint64 startedMs = 0;
    // Null until the request is sent, so an ask that is still waiting for its server or document
    // has no time limit of its own here.
    std::unique_ptr<Timer> timer;
    // An ask carries either this or doneText. finishAsk() tests doneText to decide which to call,
    // so filling both would leave this one uncalled.
    Done<JSONValue> done;
    Done<AnswerText> doneText; // in place of `done` for an answer read from its text
};

namespace {

JSONValue position(const LSPPosition& p)
{
    return JSONObject{{QStringLiteral("line"), JSONValue(p.line)}, {QStringLiteral("character"), JSONValue(p.character)}};
}

JSONValue rangeValue(const LSPRange& r)
{
    return JSONObject{{QStringLiteral("start"), position(r.start)}, {QStringLiteral("end"), position(r.end)}};
}

// Parameters shared by the requests made at a cursor position. Callers such as rename() and
// references() insert their extra keys into the returned object.
JSONObject documentPosition(const QString& path, const LSPPosition& p)
{
    return JSONObject{{QStringLiteral("textDocument"), JSONObject{{QStringLiteral("uri"), LanguageServers::uri(path)}}},
                      {QStringLiteral("position"), position(p)}};
}

// Reads the shapes a definition or references answer may take: one location, a list of locations,
// or a list of links. Null or any other type gives an empty list, and an item that cannot be read
// is dropped while the rest are kept.
QList<LSPLocation> locations(const JSONValue& answer)
{
    QList<LSPLocation> out;
    const auto readOne = [&out](const JSONValue& item) {
        // A new decoder for each item, because a failure stays in the decoder and would otherwise
        // reject the items after it.
        LSPDecoder decoder;
        // "targetUri" marks a location link rather than a plain location. Its selection range
        // covers the symbol's name, where the cursor should land, not the whole body of the
        // definition.
        if (item.isObject() && item.object().contains(u"targetUri")) {
            LSPLocation location{decoder.string(item, "targetUri"), decoder.range(item, "targetSelectionRange")};
            if (!decoder.failure())
                out.append(location);
            return;
        }
        const LSPLocation location = decoder.location(item);
        if (!decoder.failure())
            out.append(location);
    };
    if (answer.isArray()) {
        for (const JSONValue& item : answer.array())
            readOne(item);
    } else if (answer.isObject()) {
        readOne(answer);
    }
    return out;
}

// Accepts items that wrap their range in a "range" key, as document highlights do, and items that
// are ranges themselves, as in linked editing. A null pointer or a value that is not an array
// gives an empty list, so callers can pass the result of find() unchecked.
QList<LSPRange> ranges(const JSONValue* list)
{
    QList<LSPRange> out;
    if (!list || !list->isArray())
        return out;
    for (const JSONValue& item : list->array()) {
        LSPDecoder decoder;
        const LSPRange range = item.isObject() && item.object().contains(u"range") ? decoder.range(item, "range")
                                                                                     : decoder.range(item);
        if (!decoder.failure())
            out.append(range);
    }
    return out;
}

} // namespace

// Wraps a callback that wants parsed JSON and hands over to the shared ask() below.
LanguageServers::Ticket LanguageServers::ask(Feature feature, const DocumentLanguage& language,
                                             const std::optional<QString>& path, int timeoutMs, const QString& method,
                                             const std::optional<JSONValue>& params, Done<JSONValue> done)
{
    auto pending = std::make_shared<PendingAsk>();
    pending->done = std::move(done);
    return ask(feature, language, path, timeoutMs, method, params, std::move(pending));
}

// Same as ask(), except that filling doneText makes the connection deliver the result as text,
// which the caller then reads itself.
LanguageServers::Ticket LanguageServers::askText(Feature feature, const DocumentLanguage& language,
                                                 const std::optional<QString>& path, int timeoutMs,
                                                 const QString& method, const std::optional<JSONValue>& params,
                                                 Done<AnswerText> done)
{
    auto pending = std::make_shared<PendingAsk>();
    pending->doneText = std::move(done);
    return ask(feature, language, path, timeoutMs, method, params, std::move(pending));
}

// The common path for both kinds of ask. Each way out ends in finishAsk(), so the callback also
// hears about failures that happen before anything is sent. It may run before this method returns
// the ticket.
LanguageServers::Ticket LanguageServers::ask(Feature feature, const DocumentLanguage& language,
                                             const std::optional<QString>& path, int timeoutMs, const QString& method,
                                             const std::optional<JSONValue>& params,
                                             std::shared_ptr<PendingAsk> pending)
{
    const Ticket ticket = m_nextTicket++;
    pending->feature = feature;
    // Taken now because the sending step needs it later to tell the connection which form of
    // answer to deliver.
    const bool asText = bool(pending->doneText);
    // Must come before the first finishAsk() or handle() call: finishAsk() finds the callback
    // through this entry and does nothing without it.
    m_asks.insert(ticket, pending);
    const std::optional<LanguageServerSpec> found = spec(language);
    if (!found) {
        // No server is configured for this language. The callback runs here, before the caller has
        // received the ticket.
        finishAsk(ticket, unexpected(QueryError{}));
        return ticket;
    }
    // The callbacks below can run after this object is destroyed, so each one tests this pointer
    // before touching a member.
    QPointer<LanguageServers> self(this);
    const std::optional<QString> documentURI = path ? std::optional<QString>(uri(*path)) : std::nullopt;
    handle(*found, [self, ticket, feature, documentURI, timeoutMs, method, params, asText](HandlePtr handle) {
        // A cancel while the server was being obtained has already removed the ticket and called
        // back, so the request is not sent at all.
        if (!self || !self->m_asks.contains(ticket))
            return;
        if (!handle) {
            self->finishAsk(ticket, unexpected(QueryError{}));
            return;
        }
        // What a server supports is known only from its handle, so this test cannot be made before
        // handle() has answered.
        if (!handle->abilities.supports(feature)) {
            self->finishAsk(ticket, unexpected(QueryError::notSupported(label(feature))));
            return;
        }
        // Holds the handle weakly, since this step may sit waiting for the document to open and
        // the server may go away meanwhile.
        const auto send = [self, ticket, timeoutMs, method, params, asText, weak = std::weak_ptr<Handle>(handle)] {
            const HandlePtr handle = weak.lock();
            // Checked a second time because the ask may have been cancelled during the wait for
            // the document.
            if (!self || !self->m_asks.contains(ticket))
                return;
            if (!handle) {
                self->finishAsk(ticket, unexpected(QueryError{}));
                return;
            }
            const std::shared_ptr<PendingAsk> pending = self->m_asks.value(ticket);
            // From here on finishAsk() can trace and record against this server. An ask that fails
            // earlier has no handle, so its error reaches the caller but not the server's
            // lastError.
            pending->handle = handle;
            pending->startedMs = Clock::shared().monotonicMs();
            // The limit counts from the moment the request goes out.
            pending->timer = Clock::shared().makeTimer(timeoutMs, Clock::TimerKind::singleShot, [self, ticket] {
                if (self)
                    self->finishAsk(ticket, unexpected(QueryError{QueryError::Kind::timedOut, {}}));
            });
            pending->timer->start();
            // Set before request() is called, so that if the reply were delivered inside that
            // call, its reset of the flag would be the last write.
            pending->sent = true;
            pending->requestID = handle->connection->request(method, params, [self, ticket](const RPCReply& reply) {
                if (!self)
                    return;
                // A reply that comes after a timeout or a cancel finds no entry and is dropped.
                const std::shared_ptr<PendingAsk> pending = self->m_asks.value(ticket);
                if (!pending)
                    return;
                pending->sent = false; // answered: nothing to cancel on the wire
                // Exactly one branch settles the ask: parsed result, result as text, an error sent
                // by the server, or, when none of these is set, a connection that ended.
                if (reply.result) {
                    self->finishAsk(ticket, *reply.result);
                } else if (reply.resultText) {
                    // The empty JSON value only marks success; the real answer travels in the
                    // third argument and goes to doneText.
                    self->finishAsk(ticket, JSONValue(), AnswerText{*reply.resultText, reply.resultList});
                } else if (reply.error) {
                    const QString text = UIText::l(QStringLiteral("サーバの応答 %lld：%@"),
                                                   {reply.error->code, reply.error->message});
                    // The server's message is cut to 500 characters, since servers can put very
                    // long text in an error.
                    self->finishAsk(ticket, unexpected(QueryError{QueryError::Kind::server, text.left(500)}));
                } else {
                    // Makes finishAsk() record the failure even for a feature the user did not
                    // start.
                    pending->endedUnder = true;
                    self->finishAsk(ticket, unexpected(QueryError::server(reply.failure.value_or(QString()))));
                }
            }, asText);
        };
        // A request about a document waits until the server has that document open, as it could
        // not answer for one it does not know. Requests without a path, such as commands and
        // resolves, go out at once.
        if (documentURI)
            self->awaitOpen(*documentURI, send);
        else
            send();
    });
    return ticket;
}

// The single exit of each ask: it stops the timer, cancels on the wire if needed, notes the
// outcome on the server and calls back.
void LanguageServers::finishAsk(Ticket ticket, Result<JSONValue> result, AnswerText text)
{
    // The entry is removed first, so if the callback cancels the same ticket or a late event
    // arrives, the second call finds nothing and the callback is not run twice.
    const std::shared_ptr<PendingAsk> pending = m_asks.take(ticket);
    if (!pending)
        return;
    if (pending->timer)
        pending->timer->stop();
    const HandlePtr handle = pending->handle.lock();
    // The reply handler clears the flag, so it is still set here only when the ask ends without an
    // answer, by timeout or cancel. The server is then told to stop working on it.
    if (handle && pending->sent)
        handle->connection->cancel(pending->requestID);
    const QString featureMethod = method(pending->feature);
    if (result) {
        // The trace shows the time since sending: started at 1000 and finished at 1250 gives
        // "250ms".
        if (handle) {
            TraceLog::trace(u"lsp", [&] {
                return handle->spec.id + QStringLiteral(" → ") + featureMethod + u' '
                    + QString::number(Clock::shared().monotonicMs() - pending->startedMs) + QStringLiteral("ms");
            });
            // An answer that arrives clears the server's last error. Callers that then fail to
            // decode it record their own error afterwards, from the callback, so that one stays.
            handle->lastError.reset();
        }
    } else if (handle) {
        const QueryError& error = result.error();
        const bool ended = pending->endedUnder;
        // Decides which failures are kept on the server. Timeouts are recorded, and server errors
        // are recorded when the user started the request or the connection ended; other server
        // errors are only traced, so that background requests do not fill the server's status with
        // noise.
        switch (error.kind) {
        case QueryError::Kind::timedOut:
            record(featureMethod + QStringLiteral("：") + error.message(), *handle);
            break;
        case QueryError::Kind::server:
            if (ended || isUserInitiated(pending->feature)) {
                record(featureMethod + QStringLiteral("：") + error.payload, *handle);
            } else {
                TraceLog::trace(u"lsp", [&] { return handle->spec.id + u' ' + featureMethod + QStringLiteral("：") + error.payload; });
            }
            break;
        // Cancelled, unsupported and other kinds are passed to the caller without being recorded.
        default: break;
        }
    }
    // The result is moved or read only here, after the code above has finished with the error it
    // refers to.
    if (!pending->doneText)
        pending->done(std::move(result));
    else if (result)
        pending->doneText(std::move(text));
    else
        pending->doneText(unexpected(result.error()));
}

// The callback still runs, with a cancelled error and before this method returns. A ticket that is
// unknown or already settled is ignored.
void LanguageServers::cancel(Ticket ticket)
{
    if (m_asks.contains(ticket))
        finishAsk(ticket, unexpected(QueryError{QueryError::Kind::cancelled, {}}));
}

LanguageServers::Ticket LanguageServers::askDecoded(Feature feature, const DocumentLanguage& language,
                                                    const std::optional<QString>& path, int timeoutMs,
                                                    const QString& method, const JSONValue& params,
                                                    std::function<void(Result<JSONValue>)> done)
{
    return ask(feature, language, path, timeoutMs, method, params, std::move(done));
}

LanguageServers::Ticket LanguageServers::completionList(const QString& path, const DocumentLanguage& language,
                                                        LSPPosition at, const std::optional<QString>& trigger,
                                                        std::function<void(CompletionList)> done)
{
    JSONObject params = documentPosition(path, at);
    // The protocol's kinds are 1 for an explicit request and 2 for a typed trigger character.
    // Typing "." therefore sends kind 2 together with triggerCharacter ".", and without a trigger
    // that key is left out.
    JSONObject context{{QStringLiteral("triggerKind"), trigger ? 2 : 1}};
    if (trigger)
        context.insert(QStringLiteral("triggerCharacter"), *trigger);
    params.insert(QStringLiteral("context"), context);
    QPointer<LanguageServers> self(this);
    // Asks for the answer as text, which readCompletionAnswer() turns into items directly.
    return askText(Feature::completion, language, path, 15000, method(Feature::completion), JSONValue(params),
                   [self, done, language](Result<AnswerText> answer) {
                       // A failed ask gives an empty list, which the caller cannot tell apart from
                       // a server with nothing to offer.
                       if (!answer) {
                           done({});
                           return;
                       }
                       Expected<LSPCompletionList, QString> read = readCompletionAnswer(answer->text, answer->list);
                       if (!read) {
                           // Only the recording depends on this object still existing; the
                           // callback is run either way.
                           if (self) {
                               if (const HandlePtr handle = self->running(language))
                                   self->record(method(Feature::completion) + QStringLiteral("：") + read.error(), *handle);
                           }
                           done({});
                           return;
                       }
                       done(CompletionList{std::move(read->items), read->isIncomplete});
                   });
}

// Asks the server to fill in the details of one completion item. It works only with a server that
// is already running and never starts one; an unsupported, unreadable or failed resolve gives
// nullopt.
void LanguageServers::resolve(const LSPCompletionItem& item, const DocumentLanguage& language,
                              std::function<void(std::optional<LSPCompletionItem>)> done)
{
    const HandlePtr handle = running(language);
    if (!handle || !handle->abilities.resolvesCompletionItems()) {
        done(std::nullopt);
        return;
    }
    // The item goes back in the server's own form, because it may hold fields the decoded item
    // lacks but the server needs to recognise it.
    const std::optional<JSONValue> sent = JSONValue::parse(item.raw.view());
    if (!sent) {
        done(std::nullopt);
        return;
    }
    // No path is given, so it does not wait for a document. The ticket is not returned, which
    // leaves the 5000 ms limit as the bound on a sent request.
    ask(Feature::completion, language, std::nullopt, 5000, QStringLiteral("completionItem/resolve"), *sent,
        [done](Result<JSONValue> answer) {
            if (!answer) {
                done(std::nullopt);
                return;
            }
            LSPDecoder decoder;
            const LSPCompletionItem resolved = decoder.completionItem(*answer);
            done(decoder.failure() ? std::nullopt : std::optional<LSPCompletionItem>(resolved));
        });
}

LanguageServers::Ticket LanguageServers::hover(const QString& path, const DocumentLanguage& language, LSPPosition at,
                                               std::function<void(std::optional<QString>)> done)
{
    QPointer<LanguageServers> self(this);
    return ask(Feature::hover, language, path, 5000, method(Feature::hover), JSONValue(documentPosition(path, at)),
               [self, done, language](Result<JSONValue> answer) {
                   // Null is a normal answer meaning there is nothing to show here, so it is not
                   // recorded as an error, unlike the unreadable answer below.
                   if (!answer || answer->isNull()) {
                       done(std::nullopt);
                       return;
                   }
                   LSPDecoder decoder;
                   const JSONValue* contents = decoder.require(*answer, "contents", "MarkupContent");
                   QString text;
                   if (contents) {
                       LSPDecoder::Step step(decoder, "contents");
                       text = decoder.markup(*contents);
                   }
                   if (decoder.failure()) {
                       if (self) {
                           if (const HandlePtr handle = self->running(language))
                               self->record(method(Feature::hover) + QStringLiteral("：") + *decoder.failure(), *handle);
                       }
                       done(std::nullopt);
                       return;
                   }
                   done(text);
               });
}

// Errors and unreadable answers both come back as an empty list. The reason for a failure is left
// with finishAsk().
LanguageServers::Ticket LanguageServers::definition(const QString& path, const DocumentLanguage& language,
                                                    LSPPosition at, std::function<void(QList<LSPLocation>)> done)
{
    return ask(Feature::definition, language, path, 15000, method(Feature::definition),
               JSONValue(documentPosition(path, at)),
               [done](Result<JSONValue> answer) { done(answer ? locations(*answer) : QList<LSPLocation>{}); });
}

LanguageServers::Ticket LanguageServers::references(const QString& path, const DocumentLanguage& language,
                                                    LSPPosition at, std::function<void(QList<LSPLocation>)> done)
{
    JSONObject params = documentPosition(path, at);
    // The protocol requires this choice; true lists the declaration along with the uses.
    params.insert(QStringLiteral("context"), JSONObject{{QStringLiteral("includeDeclaration"), true}});
    return ask(Feature::references, language, path, 30000, method(Feature::references), JSONValue(params),
               [done](Result<JSONValue> answer) { done(answer ? locations(*answer) : QList<LSPLocation>{}); });
}

// Passes errors on instead of an empty result, so the caller can tell a refused rename from one
// that changes nothing. A null answer counts as success with no edits.
LanguageServers::Ticket LanguageServers::rename(const QString& path, const DocumentLanguage& language, LSPPosition at,
                                                const QString& newName, Done<WorkspaceEdits> done)
{
    JSONObject params = documentPosition(path, at);
    params.insert(QStringLiteral("newName"), newName);
    return ask(Feature::rename, language, path, 30000, method(Feature::rename), JSONValue(params),
               [done](Result<JSONValue> answer) {
                   if (!answer)
                       done(unexpected(answer.error()));
                   else
                       done(flatten(*answer));
               });
}

LanguageServers::Ticket LanguageServers::formatting(const QString& path, const DocumentLanguage& language, int tabSize,
                                                    bool insertSpaces, Done<QList<TextEdit>> done)
{
    // The tab size is raised to at least 1: 0 is sent as 1, and 4 stays 4.
    const JSONObject params{
        {QStringLiteral("textDocument"), JSONObject{{QStringLiteral("uri"), uri(path)}}},
        {QStringLiteral("options"),
         JSONObject{{QStringLiteral("tabSize"), std::max(tabSize, 1)}, {QStringLiteral("insertSpaces"), insertSpaces}}}};
    QPointer<LanguageServers> self(this);
    return ask(Feature::formatting, language, path, 15000, method(Feature::formatting), JSONValue(params),
               [self, done, language](Result<JSONValue> answer) {
                   if (!answer) {
                       done(unexpected(answer.error()));
                       return;
                   }
                   // Null means the document needs no formatting, so it is a success with no
                   // edits.
                   if (answer->isNull()) {
                       done(QList<TextEdit>{});
                       return;
                   }
                   LSPDecoder decoder;
                   const QList<TextEdit> edits = decoder.textEdits(*answer);
                   // A single unreadable edit rejects the whole answer. Applying only part of a
                   // formatting result could leave the text broken.
                   if (decoder.failure()) {
                       if (self) {
                           if (const HandlePtr handle = self->running(language))
                               self->record(method(Feature::formatting) + QStringLiteral("：") + *decoder.failure(), *handle);
                       }
                       done(unexpected(QueryError::server(*decoder.failure())));
                       return;
                   }
                   done(edits);
               });
}

// Hands over the answer as undecoded JSON; the caller has to read it. Null and errors both become
// nullopt.
LanguageServers::Ticket LanguageServers::signatureHelp(const QString& path, const DocumentLanguage& language,
                                                       LSPPosition at, std::function<void(std::optional<JSONValue>)> done)
{
    return ask(Feature::signatureHelp, language, path, 5000, method(Feature::signatureHelp),
               JSONValue(documentPosition(path, at)), [done](Result<JSONValue> answer) {
                   done(answer && !answer->isNull() ? std::optional<JSONValue>(*answer) : std::nullopt);
               });
}

LanguageServers::Ticket LanguageServers::documentHighlights(const QString& path, const DocumentLanguage& language,
                                                            LSPPosition at, std::function<void(QList<LSPRange>)> done)
{
    // The pointer given to ranges() is used only during that call, while the answer is still
    // alive.
    return ask(Feature::documentHighlight, language, path, 5000, method(Feature::documentHighlight),
               JSONValue(documentPosition(path, at)),
               [done](Result<JSONValue> answer) { done(answer ? ranges(&*answer) : QList<LSPRange>{}); });
}

LanguageServers::Ticket LanguageServers::linkedEditingRanges(const QString& path, const DocumentLanguage& language,
                                                             LSPPosition at, std::function<void(QList<LSPRange>)> done)
{
    return ask(Feature::linkedEditingRange, language, path, 5000, method(Feature::linkedEditingRange),
               JSONValue(documentPosition(path, at)), [done](Result<JSONValue> answer) {
                   // Here the list sits inside an object under "ranges". A missing key gives a
                   // null pointer, which ranges() turns into an empty list.
                   done(answer && answer->isObject() ? ranges(answer->object().find(u"ranges")) : QList<LSPRange>{});
               });
}

// A request outside the standard protocol, so it is limited to the one server id tested here. If
// that server has no handle yet, it is not started and the callback gets nullopt.
void LanguageServers::autoInsert(const QString& path, const DocumentLanguage& language, LSPPosition at,
                                 const QString& kind, std::function<void(std::optional<QString>)> done)
{
    const std::optional<LanguageServerSpec> found = spec(language);
    const HandlePtr handle = found && found->id == u"vscode-html" ? m_handles.value(found->id) : nullptr;
    if (!handle) {
        done(std::nullopt);
        return;
    }
    JSONObject params = documentPosition(path, at);
    params.insert(QStringLiteral("kind"), kind);
    // Sent without going through ask(), so there is no ticket, no entry in m_asks and no time
    // limit. Any reply other than a string gives nullopt.
    handle->connection->request(QStringLiteral("html/autoInsert"), JSONValue(params), [done](const RPCReply& reply) {
        done(reply.result && reply.result->isString() ? std::optional<QString>(reply.result->string()) : std::nullopt);
    });
}

// --- Code actions and workspace edits.

LanguageServers::WorkspaceEdits LanguageServers::flatten(const JSONValue& edit)
{
    // Edits are gathered by document URI. An answer that is not an object, including null, gives
    // an empty result, and a document whose edits cannot be decoded is left out while the others
    // remain.
    WorkspaceEdits out;
    if (!edit.isObject())
        return out;
    if (const JSONValue* changes = edit.object().find(u"changes"); changes && changes->isObject()) {
        for (const QString& documentURI : changes->object().keys()) {
            LSPDecoder decoder;
            const QList<TextEdit> edits = decoder.textEdits(*changes->object().find(documentURI));
            if (!decoder.failure())
                out[documentURI].append(edits);
        }
    }
    if (const JSONValue* documentChanges = edit.object().find(u"documentChanges");
        documentChanges && documentChanges->isArray()) {
        for (const JSONValue& change : documentChanges->array()) {
            // Create, rename and delete operations carry "kind"; they are left out.
            if (!change.isObject() || change.object().contains(u"kind"))
                continue;
            const JSONValue* document = change.object().find(u"textDocument");
            const JSONValue* edits = change.object().find(u"edits");
            const QString* documentURI = document && document->isObject() ? document->object().findString(u"uri") : nullptr;
            // Without a URI there is no document to file the edits under, so the entry is passed
            // over.
            if (!documentURI || !edits)
                continue;
            LSPDecoder decoder;
            const QList<TextEdit> decoded = decoder.textEdits(*edits);
            if (!decoder.failure())
                out[*documentURI].append(decoded);
        }
    }
    return out;
}

// Reads one item of a code action answer, which may be a full action or a bare command. The raw
// field is not filled here; codeActions() adds it afterwards.
Expected<LanguageServers::FixAction, QString> LanguageServers::decodeFixAction(const JSONValue& value)
{
    // One decoder serves the whole item, so a failure in any field rejects the action at the end.
    LSPDecoder decoder;
    FixAction action;
    action.title = decoder.string(value, "title");
    action.kind = decoder.optionalString(value, "kind");
    action.isPreferred = decoder.optionalBool(value, "isPreferred");
    if (const JSONValue* disabled = decoder.optional(value, "disabled")) {
        LSPDecoder::Step step(decoder, "disabled");
        action.disabledReason = decoder.string(*disabled, "reason");
    }
    if (const JSONValue* edit = decoder.optional(value, "edit")) {
        // The edit is checked only for being an object and kept as JSON. Its contents are not
        // decoded at this point.
        if (edit->isObject())
            action.edit = *edit;
        else
            decoder.typeMismatch("WorkspaceEdit", *edit);
    }
    if (const JSONValue* command = decoder.optional(value, "command")) {
        // A string here means the item itself is a bare command, with title and arguments at its
        // top level. For example, title "Sort", command "x.sort" and arguments [1] become a
        // command with those three values. In a full action "command" is an object and is decoded
        // as one.
        if (command->isString()) {
            LSPCommand bare{action.title, command->string(), std::nullopt};
            if (const JSONValue* arguments = decoder.optional(value, "arguments")) {
                if (decoder.isArray(*arguments))
                    bare.arguments = arguments->array();
            }
            action.command = bare;
        } else {
            LSPDecoder::Step step(decoder, "command");
            action.command = decoder.command(*command);
        }
    }
    if (const JSONValue* data = decoder.optional(value, "data"))
        action.data = *data;
    if (decoder.failure())
        return unexpected(*decoder.failure());
    return action;
}

// Asks which fixes apply to a range, given the diagnostics found there.
LanguageServers::Ticket LanguageServers::codeActions(const QString& path, const DocumentLanguage& language,
                                                     const LSPRange& range, const QList<LSPDiagnostic>& diagnostics,
                                                     Done<QList<FixAction>> done)
{
    JSONArray sent;
    for (const LSPDiagnostic& diagnostic : diagnostics) {
        // A diagnostic is handed back as the server sent it; one whose text is not an object
        // leaves nothing to send.
        std::optional<JSONValue> value = JSONValue::parse(diagnostic.raw.view());
        if (!value || !value->isObject()) {
            done(unexpected(QueryError::server(UIText::l(QStringLiteral("要求を作れません")))));
            // The callback has already run. This ticket was never entered in m_asks, so cancelling
            // it does nothing.
            return m_nextTicket++;
        }
        sent.append(std::move(*value));
    }
    // Trigger kind 1 tells the server that the user asked for the actions, not that they were
    // requested automatically.
    const JSONObject params{
        {QStringLiteral("textDocument"), JSONObject{{QStringLiteral("uri"), uri(path)}}},
        {QStringLiteral("range"), rangeValue(range)},
        {QStringLiteral("context"), JSONObject{{QStringLiteral("diagnostics"), sent}, {QStringLiteral("triggerKind"), 1}}}};
    return ask(Feature::codeAction, language, path, 10000, method(Feature::codeAction), JSONValue(params),
               [done](Result<JSONValue> answer) {
                   if (!answer) {
                       done(unexpected(answer.error()));
                       return;
                   }
                   QList<FixAction> rows;
                   // Null, or anything else that is not a list, counts as no actions available.
                   if (!answer->isArray()) {
                       done(rows);
                       return;
                   }
                   for (const JSONValue& item : answer->array()) {
                       Expected<FixAction, QString> row = decodeFixAction(item);
                       // One unreadable action fails the whole answer, and the return keeps the
                       // callback from running again for the rows already read.
                       if (!row) {
                           done(unexpected(QueryError::server(UIText::l(QStringLiteral("直し方の応答が読めません：")) + row.error())));
                           return;
                       }
                       // Kept so that performCodeAction() can send the action back unchanged if
                       // the server has to complete it.
                       row->raw = item;
                       rows.append(*row);
                   }
                   done(rows);
               });
}

// The count does not come from the command: it is the number the caller already has from applying
// an edit, and it is passed through on success. If the command fails, the error takes its place.
void LanguageServers::runCommand(const LSPCommand& command, const DocumentLanguage& language, std::optional<int> count,
                                 Done<std::optional<int>> done)
{
    JSONObject params{{QStringLiteral("command"), command.command}};
    if (command.arguments)
        params.insert(QStringLiteral("arguments"), *command.arguments);
    ask(Feature::executeCommand, language, std::nullopt, 15000, method(Feature::executeCommand), JSONValue(params),
        [done, count](Result<JSONValue> answer) {
            if (!answer)
                done(unexpected(answer.error()));
            else
                done(count);
        });
}

// Carries out an action in the order the protocol sets: the edit first, then the command. An
// action with neither is sent back to the server to be completed. The count given to the callback
// is whatever apply() returned, or empty if no edit was applied.
void LanguageServers::performCodeAction(const FixAction& action, const DocumentLanguage& language,
                                        std::function<int(const JSONValue&)> apply, Done<std::optional<int>> done)
{
    std::optional<int> count;
    if (action.edit)
        count = apply(*action.edit);
    if (action.command) {
        runCommand(*action.command, language, count, std::move(done));
        return;
    }
    // Reached only without a command. With an edit the work is finished; without the raw item
    // there is nothing to send for completion.
    if (action.edit || !action.raw) {
        done(count);
        return;
    }
    QPointer<LanguageServers> self(this);
    ask(Feature::codeAction, language, std::nullopt, 10000, QStringLiteral("codeAction/resolve"), *action.raw,
        [self, language, apply, done](Result<JSONValue> answer) {
            // A failed completion is reported as an empty count, not as an error.
            if (!answer) {
                done(std::optional<int>());
                return;
            }
            const Expected<FixAction, QString> resolved = decodeFixAction(*answer);
            if (!resolved || !self) {
                done(std::optional<int>());
                return;
            }
            std::optional<int> count;
            if (resolved->edit)
                count = apply(*resolved->edit);
            // Tested again because apply() runs the caller's code, which could have destroyed this
            // object in the meantime.
            if (resolved->command && self)
                self->runCommand(*resolved->command, language, count, done);
            else
                done(count);
        });
}

// --- Symbols.

QList<FlatSymbol> LanguageServers::flattenSymbols(const JSONValue& answer)
{
    // Flattens either form of symbol answer into rows, each parent directly before its children. A
    // class A holding a method b gives A at depth 0 with no container, then b at depth 1 with
    // container "A".
    QList<FlatSymbol> rows;
    if (!answer.isArray())
        return rows;
    const auto kindOf = [](LSPDecoder& decoder, const JSONValue& item) {
        // Clamped while still 64 bits wide, so a huge number cannot wrap when narrowed to int:
        // 5000 becomes 1000.
        return SymbolKind(int(std::clamp<qint64>(decoder.integer(item, "kind"), -1, 1000)));
    };
    // A std::function, because the lambda has to call itself by name for the children.
    const std::function<void(const JSONArray&, const std::optional<QString>&, int)> walk =
        [&](const JSONArray& list, const std::optional<QString>& container, int depth) {
            for (const JSONValue& item : list) {
                LSPDecoder decoder;
                // A "location" key marks the flat form of symbol. It has no children, so its depth
                // is 0 and its container is the name the server supplies.
                if (item.isObject() && item.object().contains(u"location")) {
                    FlatSymbol row{decoder.string(item, "name"), std::nullopt, kindOf(decoder, item),
                                   decoder.optionalString(item, "containerName"), {}, 0};
                    if (const JSONValue* location = decoder.require(item, "location", "Location")) {
                        LSPDecoder::Step step(decoder, "location");
                        row.range = decoder.range(*location, "range");
                    }
                    if (!decoder.failure())
                        rows.append(row);
                    continue;
                }
                // The nested form: the container is the parent's name, handed down by the walk,
                // and the range is that of the symbol's name.
                FlatSymbol row{decoder.string(item, "name"), decoder.optionalString(item, "detail"), kindOf(decoder, item),
                               container, decoder.range(item, "selectionRange"), depth};
                // Skipping an unreadable symbol skips its children as well.
                if (decoder.failure())
                    continue;
                rows.append(row);
                // Nesting past a sane depth is a server fault; its deeper rows are left out.
                if (const JSONValue* children = item.object().find(u"children");
                    children && children->isArray() && depth < 256)
                    walk(children->array(), row.name, depth + 1);
            }
        };
    walk(answer.array(), std::nullopt, 0);
    return rows;
}

LanguageServers::Ticket LanguageServers::documentSymbols(const QString& path, const DocumentLanguage& language,
                                                         std::function<void(QList<FlatSymbol>)> done)
{
    const JSONObject params{{QStringLiteral("textDocument"), JSONObject{{QStringLiteral("uri"), uri(path)}}}};
    return ask(Feature::documentSymbol, language, path, 15000, method(Feature::documentSymbol), JSONValue(params),
               [done](Result<JSONValue> answer) { done(answer ? flattenSymbols(*answer) : QList<FlatSymbol>{}); });
}

// Asks the servers one after another and calls back once with the rows of all of them. With no
// server to ask, the callback runs before this method returns.
void LanguageServers::workspaceSymbols(const QString& query, std::function<void(QList<ProjectSymbol>)> done)
{
    // State of one search. The step and the request callbacks share it, so it outlives this call.
    struct Walk {
        QList<HandlePtr> servers;
        qsizetype next = 0;
        QList<ProjectSymbol> rows;
        QString query;
        std::function<void(QList<ProjectSymbol>)> done;
    };
    auto walk = std::make_shared<Walk>();
    walk->query = query;
    walk->done = std::move(done);
    // The list is copied up front, so a server added while the search is under way is not asked.
    for (const HandlePtr& handle : m_handles)
        walk->servers.append(handle);
    auto step = std::make_shared<std::function<void()>>();
    // The step's closure holds itself only weakly. A strong pointer stored inside the function it
    // points to would form a cycle, and neither it nor the walk would ever be freed.
    std::weak_ptr<std::function<void()>> weakStep = step;
    *step = [walk, weakStep] {
        while (walk->next < walk->servers.size()) {
            // The index moves on before the request is sent, so the reply's callback continues
            // with the following server.
            const HandlePtr handle = walk->servers[walk->next++];
            if (!handle->abilities.supports(Feature::workspaceSymbol))
                continue;
            const std::optional<LanguageServerSpec> found = LanguageSupportRegistry::server(handle->spec.id);
            if (!found)
                continue;
            const QString serverLabel = found->label;
            const QString serverID = handle->spec.id;
            // The request's callback takes this strong pointer, which keeps the step alive after
            // workspaceSymbols() has returned.
            const std::shared_ptr<std::function<void()>> again = weakStep.lock();
            const JSONValue params = JSONObject{{QStringLiteral("query"), walk->query}};
            handle->connection->request(
                method(Feature::workspaceSymbol), params,
                [walk, again, serverLabel, serverID](const RPCReply& reply) {
                    // A server that fails is only traced; the search goes on with the rows from
                    // the others.
                    if (!reply.result) {
                        TraceLog::trace(u"lsp", [&] {
                            return serverID + QStringLiteral(" workspace/symbol：")
                                + (reply.error ? reply.error->message : reply.failure.value_or(QString()));
                        });
                    } else if (reply.result->isArray()) {
                        for (const JSONValue& item : reply.result->array()) {
                            LSPDecoder decoder;
                            const JSONValue* location = decoder.require(item, "location", "Location");
                            // The protocol lets a server give a location with a URI alone. Such a
                            // row has no position to jump to, so it is left out.
                            if (!location || !location->isObject() || !location->object().contains(u"range"))
                                continue;
                            ProjectSymbol row{decoder.string(item, "name"),
                                              SymbolKind(int(std::clamp<qint64>(decoder.integer(item, "kind"), -1, 1000))),
                                              decoder.optionalString(item, "containerName"), decoder.string(*location, "uri"),
                                              decoder.range(*location, "range"), serverLabel};
                            if (!decoder.failure())
                                walk->rows.append(row);
                        }
                    }
                    // Runs after success and failure alike, since this is what moves the walk to
                    // the next server or to its end.
                    if (again)
                        (*again)();
                });
            // Leaves the loop with one request outstanding; its callback enters the step again and
            // the loop resumes at the next server.
            return;
        }
        // The callback is moved out before it is called, so it runs once even if the step is
        // entered again.
        if (walk->done) {
            auto done = std::exchange(walk->done, {});
            done(walk->rows);
        }
    };
    // The walk keeps itself alive through the requests' callbacks.
    (*step)();
}

} // namespace wexly
