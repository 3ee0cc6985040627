// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/ai/AnthropicProvider.h"

#include "services/account/WexlyAccount.h"
#include "services/ai/AnthropicStreamReader.h"
#include "services/ai/UsageLedger.h"
#include "services/platform/BlockingWork.h"
#include "services/platform/Clock.h"
#include "services/localization/UIText.h"
#include "services/platform/Keychain.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace wexly {

namespace {

// Sends model requests to a Messages API endpoint and turns each streamed reply into signals.
// stream() makes one call object per request, and that call copies the credential source, the
// endpoint and the request, so it does not need the provider afterwards. Control runs from a
// queued begin() through the secret callback to send(); from there the reply's signals drive
// readSome() and done(), while a timer watches for silence. Every way of closing a call goes
// through end(), which reports at most once. The static functions build the JSON body and the
// headers and touch no network.
JSONValue wireObject(std::initializer_list<JSONObject::Member> members)
{
    return JSONValue(JSONObject(members));
}

// Adds the cache mark to the last block of a wire turn that is no reasoning block.
JSONValue withCacheMark(const JSONValue& turn)
{
    const JSONValue* content = turn.find(u"content");
    // A turn without a content array has no block to mark and goes back as it came.
    if (!turn.isObject() || !content || !content->isArray())
        return turn;
    JSONArray blocks = content->array();
    // Walks back from the end and marks the first block that qualifies. For the blocks text,
    // tool_result, thinking it passes over index 2 and marks index 1.
    for (qsizetype i = blocks.size() - 1; i >= 0; --i) {
        if (!blocks[i].isObject())
            continue;
        const QString* type = blocks[i].object().findString(u"type");
        if (type && (*type == u"thinking" || *type == u"redacted_thinking"))
            continue;
        JSONObject marked = blocks[i].object();
        marked.insert(QStringLiteral("cache_control"), AnthropicProvider::cacheControl());
        blocks[i] = JSONValue(std::move(marked));
        JSONObject out = turn.object();
        out.insert(QStringLiteral("content"), JSONValue(std::move(blocks)));
        return JSONValue(std::move(out));
    }
    // Reached when the turn is empty or holds nothing but reasoning blocks; it then carries no
    // mark.
    return turn;
}

// Plain HTTP only to this machine: nothing else may see the credential go by.
bool mayPost(const QUrl& url)
{
    if (url.scheme() == u"https")
        return true;
    if (url.scheme() != u"http")
        return false;
    const QString host = url.host();
    return host == u"localhost" || QHostAddress(host).isLoopback();
}

// Qt's codes for replies that carry an HTTP status of their own, as opposed to failures of the
// transfer.
bool isStatusError(QNetworkReply::NetworkError error)
{
    // These are Qt's own numbers, not HTTP statuses. 201 to 299 are content errors (404 becomes
    // 203) and 401 to 499 are server errors (503 becomes 403). HTTP 400 becomes
    // ProtocolInvalidOperationError, which lies outside both ranges and is therefore named by
    // itself.
    const int code = int(error);
    return error == QNetworkReply::NoError || (code >= 201 && code <= 299) || error == QNetworkReply::ProtocolInvalidOperationError ||
           (code >= 401 && code <= 499);
}

// A failed transfer in the person's words: Qt's own descriptions are English.
QString transferFailureText(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::HostNotFoundError:
        return UIText::l(QStringLiteral("AI のサーバーが見つかりませんでした。ネットワークの接続を確かめてください。"));
    case QNetworkReply::ConnectionRefusedError:
        return UIText::l(QStringLiteral("AI のサーバーにつながりませんでした。少し待ってから試してください。"));
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return UIText::l(QStringLiteral("通信が途中で切れました。ネットワークの接続を確かめて、もう一度試してください。"));
    case QNetworkReply::TimeoutError:
        return UIText::l(QStringLiteral("AI のサーバーが応答しませんでした。少し待ってから試してください。"));
    case QNetworkReply::SslHandshakeFailedError:
        return UIText::l(QStringLiteral("安全な接続を確かめられませんでした。"));
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return UIText::l(QStringLiteral("プロキシにつながりませんでした。プロキシの設定を確かめてください。"));
    // NoError and a cancelled operation land here too, since done() asks for this text before it
    // knows whether it will be used.
    default:
        return UIText::l(QStringLiteral("AI と通信できませんでした。ネットワークの接続を確かめて、もう一度試してください。"));
    }
}

// One call: the credential, the request, and the reply read as it comes.
class AnthropicCall final : public ModelStream {
public:
    // m_reader is built from m_request, not from the parameter, which has been moved from by then.
    // This relies on m_request being declared before m_reader, as members are initialized in the
    // order of declaration.
    AnthropicCall(const AnthropicProvider& provider, ModelRequest request, UsageLedger* ledger)
        : m_auth(provider.auth()), m_endpoint(provider.endpoint()), m_request(std::move(request)), m_ledger(ledger),
          m_reader(m_request.model)
    {
        // Nothing is sent or reported until the event loop runs again, which gives the caller time
        // to connect to arrived and ended after stream() returns.
        QTimer::singleShot(0, this, [this] { begin(); });
    }

    ~AnthropicCall() override
    {
        if (m_reply) {
            // abort() emits finished() at once, so the connections are cut first; otherwise done()
            // would run and emit signals from an object under destruction.
            m_reply->disconnect(this);
            if (m_reply->isRunning())
                m_reply->abort();
        }
        // A call cancelled while its events came in still counts.
        if (m_streaming && !m_ended)
            recordUsage();
    }

private:
    void begin()
    {
        // Checked before the secret is asked for, so a refused endpoint causes no keychain read
        // and no token request.
        if (!mayPost(m_endpoint)) {
            end(StreamEnd::failedWith(UIText::l(QStringLiteral("暗号化されない接続なので送りませんでした: ")) + m_endpoint.host()));
            return;
        }
        // The secret may arrive long after it was asked for, and the consumer may have destroyed
        // the call by then. The guarded pointer turns such a late answer into a no-op.
        const QPointer<AnthropicCall> self(this);
        m_auth.secret([self](Expected<QString, StreamEnd> secret) {
            if (!self)
                return;
            if (!secret)
                self->end(secret.error());
            else
                self->send(secret.value());
        });
    }

    void send(const QString& secret)
    {
        // Refused while no network object exists yet. The text depends on the kind of credential,
        // because a stored key has to be saved again while a token calls for a new sign-in.
        if (!AnthropicProvider::isHeaderSafe(secret)) {
            end(StreamEnd::failedWith(m_auth.kind == AnthropicProvider::Auth::Kind::apiKey
                                          ? AnthropicProvider::unusableKeyText()
                                          : UIText::l(QStringLiteral("サインインの情報に使えない文字が含まれています。もう一度サインインしてください。"))));
            return;
        }
        const std::optional<QByteArray> body = AnthropicProvider::body(m_request).encoded(false);
        if (!body) {
            end(StreamEnd::failedWith(UIText::l(QStringLiteral("依頼を JSON に書けませんでした"))));
            return;
        }
        QNetworkRequest request(m_endpoint);
        // With manual redirects Qt never repeats the request, and with it the credential header,
        // at another address. A 3xx reply arrives as an ordinary status other than 200 and ends in
        // finishError().
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // This attribute and the next keep the exchange out of any network cache, for reading as
        // well as for writing.
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        for (const auto& [name, value] : AnthropicProvider::headers(m_request, m_auth.kind, secret))
            request.setRawHeader(name, value);
        // The manager is a child of the call and the reply a child of the manager, so destroying
        // the call frees both even if end() never ran.
        m_network = new QNetworkAccessManager(this);
        m_reply = m_network->post(request, *body);
        connect(m_reply, &QIODevice::readyRead, this, [this] { readSome(); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { done(); });
        // Started right after the post, so the limit also covers the wait for the first byte. Each
        // readSome() that still finds the timer starts it afresh.
        m_idle = Clock::shared().makeTimer(AnthropicProvider::idleLimitMs, Clock::TimerKind::singleShot, [this] { idle(); });
        m_idle->start();
    }

    // The status, once the reply's head is in.
    void readStatus()
    {
        if (m_status)
            return;
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // The attribute stays invalid until the head has arrived; m_status then remains empty and
        // the next read tries again.
        if (!status.isValid())
            return;
        m_status = status.toInt();
        // Only a plain 200 is read as events. Any other status, another 2xx included, has its body
        // collected as error text.
        m_streaming = *m_status == 200;
    }

    void readSome()
    {
        // done() drops the timer before it calls this function for the last bytes, hence the null
        // check.
        if (m_idle)
            m_idle->start(); // idle time counts from the last read

        readStatus();
        // Without a status there is no telling events from an error body, so the bytes stay in the
        // reply until a later call.
        if (!m_status || m_ended)
            return;
        if (!m_streaming) {
            // Asks only for the room that is left: with 1,048,000 bytes held, at most 576 more are
            // read, since the limit is 1,048,576.
            const QByteArray more = m_reply->read(AnthropicProvider::maximumErrorBodyBytes - m_errorBody.size());
            m_errorBody += more;
            if (m_errorBody.size() >= AnthropicProvider::maximumErrorBodyBytes) {
                m_errorBodyCut = true;
                // At the limit the call ends with what it has instead of waiting for the rest of
                // the body.
                finishError();
            }
            return;
        }
        QList<ModelEvent> events;
        const Expected<void, ProviderError> fed = m_reader.feed(m_reply->readAll(), events);
        // Events read ahead of a failure are delivered before the failure is reported. When
        // delivery returns false this object may be gone, so the function leaves without touching
        // a member.
        if (!deliver(events))
            return;
        if (!fed) {
            // The tokens counted so far are recorded even though the reply turned out to be
            // broken.
            recordUsage();
            end(StreamEnd::provider(fed.error()));
        }
    }

    void idle()
    {
        // Set before abort(), because abort() emits finished() synchronously and done() reads this
        // flag to choose its text.
        m_timedOut = true;
        if (m_reply)
            m_reply->abort(); // finished() follows
    }

    // Decides how a finished transfer ends. The order of the tests matters: first whether a status
    // came at all, then whether the body was an error, then whether an event stream was timed out,
    // broken off or complete.
    void done()
    {
        if (m_ended)
            return;
        m_idle.reset();
        readStatus();
        // Read while the reply is still held, since end() lets go of it.
        const QNetworkReply::NetworkError error = m_reply->error();
        // The time-out goes first because Qt reports an aborted reply as a cancelled operation,
        // which would otherwise yield only the general text.
        const QString failure =
            m_timedOut ? UIText::l(QStringLiteral("応答が 600 秒途絶えたので打ち切りました")) : transferFailureText(error);
        if (!m_status) {
            end(StreamEnd::failedWith(failure));
            return;
        }
        if (!m_streaming) {
            // If the transfer itself failed, the error body may be incomplete, so the person is
            // told about the connection and not shown a fragment.
            if (m_timedOut || !isStatusError(error)) {
                end(StreamEnd::failedWith(failure));
                return;
            }
            m_errorBody += m_reply->read(AnthropicProvider::maximumErrorBodyBytes - m_errorBody.size());
            finishError();
            return;
        }
        // finished() can come with bytes still waiting in the reply; they are read before the
        // outcome is judged.
        readSome();
        if (m_ended)
            return;
        if (m_timedOut) {
            recordUsage();
            end(StreamEnd::failedWith(failure));
            return;
        }
        // A transfer broken off in the middle of the events (a reset, a chunked body that never
        // ends) is a cut reply like one closed early: what came stays, and "続けて" goes on.
        if (!isStatusError(error)) {
            recordUsage();
            end(StreamEnd::provider(ProviderError::stream(AnthropicStreamReader::cutType(), QString())));
            return;
        }
        QList<ModelEvent> events;
        // finish() may append the completed turn and may also report a failure such as a refusal.
        // Its events are delivered first and the result decides the end below.
        const Expected<void, ProviderError> finished = m_reader.finish(events);
        // Recorded before the turn is delivered, so the caller's cost check sees this call.
        recordUsage();
        if (!deliver(events))
            return;
        end(finished ? StreamEnd::finished() : StreamEnd::provider(finished.error()));
    }

    // Turns the collected body into one provider error. A JSON body whose error.type starts with
    // wexly_ becomes an account error; everything else, including text that is not JSON, becomes
    // an HTTP error with the status and the body.
    void finishError()
    {
        QByteArray text = m_errorBody;
        // Removing raw line breaks puts the body on one line for display. Breaks inside JSON
        // strings are written as escapes, so the parse below still sees the same values.
        text.replace('\r', QByteArray()).replace('\n', QByteArray());
        const QString body = QString::fromUtf8(text);
        if (const std::optional<JSONValue> json = JSONValue::parse(QByteArrayView(text))) {
            const JSONValue* error = json->find(u"error");
            const JSONValue* type = error ? error->find(u"type") : nullptr;
            if (type && type->isString() && type->string().startsWith(u"wexly_")) {
                // Cuts the six characters of the prefix: wexly_abc is passed on as abc.
                end(StreamEnd::provider(ProviderError::account(type->string().mid(6))));
                return;
            }
        }
        end(StreamEnd::provider(ProviderError::http(*m_status, body)));
    }

    // False when the consumer went away meanwhile.
    bool deliver(const QList<ModelEvent>& events)
    {
        // A slot connected to arrived may destroy this call, and the guard notices it.
        const QPointer<AnthropicCall> alive(this);
        for (const ModelEvent& e : events) {
            emit arrived(e);
            // The guard is tested first, so m_ended is not read from a destroyed object. Events
            // left in the list are dropped once the call is gone or has ended.
            if (!alive || m_ended)
                return false;
        }
        return true;
    }

    // Adds the reader's counts to the ledger at most once per call. Several paths lead here, the
    // destructor among them, and each requires a 200 reply, so error replies add no entry.
    void recordUsage()
    {
        if (m_usageRecorded)
            return;
        m_usageRecorded = true;
        UsageLedger& ledger = m_ledger ? *m_ledger : UsageLedger::shared();
        // The model comes from the reader, which takes over the name given in the reply, so the
        // entry can differ from the model requested.
        ledger.add(m_reader.model(), m_reader.usage(), m_request.purpose, Clock::shared().now());
    }

    // The single exit of a call; later calls do nothing.
    void end(const StreamEnd& how)
    {
        if (m_ended)
            return;
        // Set before anything is torn down or emitted, so code reached from here already sees the
        // call as closed.
        m_ended = true;
        m_idle.reset();
        // There is no reply when the call ends before send() has posted. Otherwise the signals are
        // cut before abort(), or its finished() would come back into done().
        if (m_reply) {
            m_reply->disconnect(this);
            if (m_reply->isRunning())
                m_reply->abort();
            // This often runs inside one of the reply's own signals, so the deletion waits for the
            // event loop.
            m_reply->deleteLater();
            m_reply = nullptr;
        }
        // Comes last because the consumer may destroy the call in response.
        emit ended(how);
    }

    AnthropicProvider::Auth m_auth;
    QUrl m_endpoint;
    ModelRequest m_request;
    // Not owned. Null stands for the shared ledger, which is looked up only when usage is
    // recorded.
    UsageLedger* m_ledger;
    AnthropicStreamReader m_reader;
    QNetworkAccessManager* m_network = nullptr;
    // Null before send() and again after end().
    QNetworkReply* m_reply = nullptr;
    std::unique_ptr<Timer> m_idle;
    // Empty until the reply's head has been seen, which also separates a failed connection from an
    // HTTP error.
    std::optional<int> m_status;
    bool m_streaming = false;
    bool m_timedOut = false;
    // Goes from false to true once and is never reset.
    bool m_ended = false;
    bool m_usageRecorded = false;
    // Filled only for statuses other than 200 and held to maximumErrorBodyBytes.
    QByteArray m_errorBody;
    bool m_errorBodyCut = false;
};

} // namespace

AnthropicProvider::Auth AnthropicProvider::Auth::apiKey(QString key)
{
    return {Kind::apiKey, [key = std::move(key)](std::function<void(Expected<QString, StreamEnd>)> done) {
                // Queued although the key is at hand, so done runs later from the application's
                // event loop and not inside the call that asked for it.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [done = std::move(done), key] { done(key); }, Qt::QueuedConnection);
            }};
}

AnthropicProvider::Auth AnthropicProvider::Auth::storedAPIKey(QString account)
{
    // The account name is captured, not the key, so a key changed in the settings applies from the
    // next request on.
    return {Kind::apiKey, [account = std::move(account)](std::function<void(Expected<QString, StreamEnd>)> done) {
                // The secret store may wait on an unlock prompt: the event loop does not.
                BlockingWork::start([account, done = std::move(done)]() mutable {
                    std::optional<QString> key = Keychain::read(account);
                    // The result is posted to the application object, so done runs on that
                    // object's thread and not on the worker that read the keychain.
                    QMetaObject::invokeMethod(
                        QCoreApplication::instance(),
                        [done = std::move(done), key = std::move(key)] {
                            if (key)
                                done(*key);
                            else
                                done(unexpected(StreamEnd::provider(ProviderError::missingAPIKey())));
                        },
                        Qt::QueuedConnection);
                });
            }};
}

AnthropicProvider::Auth AnthropicProvider::Auth::wexly(SecretSource token)
{
    return {Kind::wexly, std::move(token)};
}

QUrl AnthropicProvider::defaultEndpoint()
{
    return QUrl(QStringLiteral("https://api.anthropic.com/v1/messages"));
}

AnthropicProvider::AnthropicProvider(Auth auth, QUrl endpoint, UsageLedger* ledger)
    : m_auth(std::move(auth)), m_endpoint(std::move(endpoint)), m_ledger(ledger)
{
}

// The server is looked up once, here, and its endpoint stays fixed for the life of the provider.
// The token, in contrast, is asked for again at every request.
std::shared_ptr<AnthropicProvider> AnthropicProvider::wexly(WexlyAccount& account, UsageLedger* ledger)
{
    const std::optional<WexlyServer> server = account.server();
    if (!server || !account.isSignedIn())
        return nullptr;
    // The lambda keeps this bare pointer, and every call copies the lambda. The account must
    // therefore outlive the provider and the calls it started.
    WexlyAccount* from = &account;
    return std::make_shared<AnthropicProvider>(
        Auth::wexly([from](std::function<void(Expected<QString, StreamEnd>)> done) {
            from->currentIDToken([done = std::move(done)](Expected<QString, AccountError> token) {
                if (token)
                    done(token.value());
                else
                    done(unexpected(StreamEnd::failedWith(token.error().message)));
            });
        }),
        server->function(QStringLiteral("aiProxy")), ledger);
}

std::unique_ptr<ModelStream> AnthropicProvider::stream(const ModelRequest& request)
{
    return std::make_unique<AnthropicCall>(*this, request, m_ledger);
}

// Built on first use and shared from then on; callers insert copies of it.
const JSONValue& AnthropicProvider::cacheControl()
{
    static const JSONValue mark = wireObject({{QStringLiteral("type"), JSONValue("ephemeral")}});
    return mark;
}

// Tries the known block kinds in turn and builds the matching wire object. A new kind needs a
// branch of its own ahead of the raw case at the end.
JSONValue AnthropicProvider::encode(const ContentBlock& block)
{
    if (const auto* text = block.as<ContentBlock::Text>())
        return wireObject({{QStringLiteral("type"), JSONValue("text")}, {QStringLiteral("text"), JSONValue(text->text)}});
    if (const auto* use = block.as<ContentBlock::ToolUse>())
        return wireObject({{QStringLiteral("type"), JSONValue("tool_use")},
                       {QStringLiteral("id"), JSONValue(use->id)},
                       {QStringLiteral("name"), JSONValue(use->name)},
                       {QStringLiteral("input"), use->input}});
    if (const auto* result = block.as<ContentBlock::ToolResult>())
        return wireObject({{QStringLiteral("type"), JSONValue("tool_result")},
                       {QStringLiteral("tool_use_id"), JSONValue(result->toolUseID)},
                       {QStringLiteral("content"), JSONValue(result->content)},
                       {QStringLiteral("is_error"), JSONValue(result->isError)}});
    // A result with images needs an array as its content: the text first, then one PNG block per
    // image. Two images give three entries, hence the reserve of size plus one.
    if (const auto* images = block.as<ContentBlock::ToolResultImages>()) {
        JSONArray content;
        content.reserve(images->images.size() + 1);
        content.append(wireObject({{QStringLiteral("type"), JSONValue("text")}, {QStringLiteral("text"), JSONValue(images->content)}}));
        for (const QString& image : images->images) {
            content.append(wireObject({{QStringLiteral("type"), JSONValue("image")},
                                   {QStringLiteral("source"), wireObject({{QStringLiteral("type"), JSONValue("base64")},
                                                                      {QStringLiteral("media_type"), JSONValue("image/png")},
                                                                      {QStringLiteral("data"), JSONValue(image)}})}}));
        }
        return wireObject({{QStringLiteral("type"), JSONValue("tool_result")},
                       {QStringLiteral("tool_use_id"), JSONValue(images->toolUseID)},
                       {QStringLiteral("is_error"), JSONValue(images->isError)},
                       {QStringLiteral("content"), JSONValue(std::move(content))}});
    }
    // Raw blocks go back exactly as they are held, which is how reasoning blocks with their
    // signatures return to the API. std::get throws if the block is of some other unhandled kind.
    return std::get<ContentBlock::Raw>(block.value).value;
}

JSONValue AnthropicProvider::encode(const ChatTurn& turn)
{
    JSONArray content;
    content.reserve(turn.content.size());
    for (const ContentBlock& block : turn.content)
        content.append(encode(block));
    return wireObject({{QStringLiteral("role"), JSONValue(toString(turn.role))}, {QStringLiteral("content"), JSONValue(std::move(content))}});
}

JSONArray AnthropicProvider::cachedMessages(const QList<ChatTurn>& turns)
{
    JSONArray messages;
    messages.reserve(turns.size());
    QList<qsizetype> users;
    for (qsizetype i = 0; i < turns.size(); ++i) {
        // One message is appended per turn, so an index into turns is also an index into messages;
        // the marking below depends on that.
        messages.append(encode(turns[i]));
        if (turns[i].role == ChatRole::user)
            users.append(i);
    }
    // Takes the user turns from the back and stops early if there are fewer than two. With user
    // turns at 0, 2 and 4 it marks 4 and then 2.
    for (qsizetype n = 0; n < 2 && n < users.size(); ++n) {
        const qsizetype target = users[users.size() - 1 - n];
        messages[target] = withCacheMark(messages[target]);
    }
    return messages;
}

// Builds the whole request. When the request is cacheable this adds at most four cache marks, on
// the system text, the last tool and two user turns, which is as many as the Messages API accepts.
JSONValue AnthropicProvider::body(const ModelRequest& request)
{
    JSONObject system{{QStringLiteral("type"), JSONValue("text")}, {QStringLiteral("text"), JSONValue(request.system)}};
    if (request.cacheable)
        system.insert(QStringLiteral("cache_control"), cacheControl());
    JSONArray messages;
    if (request.cacheable) {
        messages = cachedMessages(request.turns);
    } else {
        messages.reserve(request.turns.size());
        for (const ChatTurn& turn : request.turns)
            messages.append(encode(turn));
    }
    QList<JSONObject::Member> members{
        {QStringLiteral("model"), JSONValue(request.model)},
        {QStringLiteral("max_tokens"), JSONValue(request.maxTokens)},
        {QStringLiteral("stream"), JSONValue(true)},
        {QStringLiteral("system"), JSONValue(JSONArray{JSONValue(std::move(system))})},
        {QStringLiteral("fallbacks"), JSONValue("default")},
        {QStringLiteral("messages"), JSONValue(std::move(messages))},
    };
    // Optional members are left out altogether when unset, not sent as null or as an empty list.
    if (request.effort)
        members.append({QStringLiteral("output_config"), wireObject({{QStringLiteral("effort"), JSONValue(*request.effort)}})});
    if (!request.tools.isEmpty()) {
        JSONArray tools;
        tools.reserve(request.tools.size());
        for (qsizetype i = 0; i < request.tools.size(); ++i) {
            const ToolDefinition& tool = request.tools[i];
            JSONObject definition{{QStringLiteral("name"), JSONValue(tool.name)},
                                  {QStringLiteral("description"), JSONValue(tool.description)},
                                  {QStringLiteral("input_schema"), tool.inputSchema}};
            // One mark on the last tool is enough, because a mark covers everything before it in
            // the prompt, the earlier tools included.
            if (request.cacheable && i + 1 == request.tools.size())
                definition.insert(QStringLiteral("cache_control"), cacheControl());
            tools.append(JSONValue(std::move(definition)));
        }
        members.append({QStringLiteral("tools"), JSONValue(std::move(tools))});
    }
    return JSONValue(JSONObject::fromMembers(std::move(members)));
}

bool AnthropicProvider::isHeaderSafe(QStringView secret)
{
    if (secret.isEmpty())
        return false;
    // Works on UTF-16 units. A space (0x20) passes, while a line feed (0x0A), DEL (0x7F) and
    // anything beyond ASCII do not, so the UTF-8 form written by headers() has one byte per
    // character.
    for (const QChar c : secret)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

QString AnthropicProvider::unusableKeyText()
{
    return UIText::l(QStringLiteral("保存されている API キーに使えない文字が含まれています。設定で保存し直してください。"));
}

QList<std::pair<QByteArray, QByteArray>> AnthropicProvider::headers(const ModelRequest& request, Auth::Kind kind,
                                                                     const QString& secret)
{
    using Header = std::pair<QByteArray, QByteArray>;
    QList<Header> out{Header("Content-Type", "application/json")};
    // The kind decides the header: a key goes into x-api-key, a token into a bearer Authorization.
    // The purpose is sent only with the token, so a direct API call does not carry it.
    if (kind == Auth::Kind::apiKey) {
        out.append(Header("x-api-key", secret.toUtf8()));
    } else {
        out.append(Header("Authorization", "Bearer " + secret.toUtf8()));
        out.append(Header("x-wexly-purpose", request.purpose.toUtf8()));
    }
    out.append(Header("anthropic-version", "2023-06-01"));
    out.append(Header("anthropic-beta", "server-side-fallback-2026-07-01"));
    return out;
}

} // namespace wexly
