// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/lsp/LanguageServerConnection.h"

#include "services/localization/UIText.h"
#include "services/lsp/JSONSlices.h"
#include "services/platform/TraceLog.h"

#include <QtCore/QPointer>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QStringDecoder>
#include <QtCore/QTimer>

#include <algorithm>
#include <cmath>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace wexly {

namespace {

// Runs one language server as a child process and exchanges JSON-RPC messages with it over its
// standard streams. request() files a handler under a fresh id; output passes through
// receiveBytes(), which cuts it into bodies, and dispatch(), which matches replies to handlers and
// emits the rest as signals. Replies and notifications registered as text skip the full parse when
// their members can be sliced out. Once the stream is broken or the process ends, the waiting
// handlers are failed. Handlers and slots may delete the connection, so code after a callback
// checks a QPointer before touching members.
constexpr qsizetype wireTraceBytes = 1500;

QString chunkText(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The cut may fall inside a multi-byte character; that costs a character in the trace and
    // nothing else.
    return decoder(bytes.first(std::min(bytes.size(), wireTraceBytes)));
}

// Runs in the child between fork and exec: it dies with the application, and inherits no
// descriptor but its three streams.
void prepareChild()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#ifdef SYS_close_range
    // Marks descriptors from 3 upwards instead of closing them, so they stay usable until exec
    // succeeds.
    if (::syscall(SYS_close_range, 3U, ~0U, 4U /* CLOSE_RANGE_CLOEXEC */) == 0)
        return;
#endif
    // For systems where the call above fails or is not known. A limit of 1024 visits 3 to 1023; an
    // unknown, unlimited or huge limit is capped at 65536 to keep the loop bounded.
    const long limit = ::sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < (limit > 0 && limit < 65536 ? int(limit) : 65536); ++fd) {
        // Fails for numbers that are not open, which are then skipped.
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0)
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

// The parser's padding (simdjson reads this far past a text's end).
constexpr qsizetype resultTextPadding = 64;

std::optional<qint64> integerID(const JSONValue& id)
{
    if (!id.isNumber())
        return std::nullopt;
    const double value = id.number();
    // 7 and 7.0 both give 7, while 7.5 is refused. The bound stays below 2^53 (about 9.007e15),
    // beyond which a double no longer tells neighbouring integers apart.
    if (std::trunc(value) != value || std::abs(value) > 9.0e15)
        return std::nullopt;
    return qint64(value);
}

} // namespace

LanguageServerConnection::LanguageServerConnection(QString label, QObject* parent)
    : QObject(parent), m_label(std::move(label))
{
}

LanguageServerConnection::~LanguageServerConnection()
{
    if (m_process) {
        // Before the kill, because waitForFinished() can deliver the finished signal, and
        // onFinished() would then run handlers on an object being destroyed. Handlers still
        // pending at this point are dropped uncalled.
        m_process->disconnect(this);
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(1000);
        }
    }
}

std::optional<QString> LanguageServerConnection::start(const Launch& launch)
{
    m_process = new QProcess(this);
    m_process->setProgram(launch.program);
    m_process->setArguments(launch.arguments);
    m_process->setWorkingDirectory(launch.workingFolder);
    // Starts empty and not from the application's environment, so whatever the server needs, PATH
    // included, has to be in launch.environment.
    QProcessEnvironment environment;
    for (auto it = launch.environment.begin(); it != launch.environment.end(); ++it)
        environment.insert(it.key(), it.value());
    m_process->setProcessEnvironment(environment);
    m_process->setChildProcessModifier(prepareChild);
    // Connected before the start so that early output and a quick exit are not missed.
    connect(m_process, &QProcess::readyReadStandardOutput, this, &LanguageServerConnection::onStandardOutput);
    connect(m_process, &QProcess::readyReadStandardError, this, &LanguageServerConnection::onStandardError);
    connect(m_process, &QProcess::finished, this, &LanguageServerConnection::onFinished);
    m_process->start();
    // Blocks the calling thread for up to ten seconds. The error text is read before the process
    // is let go, and m_finished is set so that a failed start is reported by the return value
    // alone, without finished().
    if (!m_process->waitForStarted(10000)) {
        const QString message = m_process->errorString();
        m_process->disconnect(this);
        m_process->deleteLater();
        m_process = nullptr;
        m_finished = true;
        return message;
    }
    return std::nullopt;
}

bool LanguageServerConnection::isRunning() const { return m_process && m_process->state() == QProcess::Running; }

qint64 LanguageServerConnection::processId() const { return m_process ? m_process->processId() : 0; }

void LanguageServerConnection::send(const JSONValue& message)
{
    // Dropped silently: after a stream error or the end of the process nobody can read it. Callers
    // that need to know use request(), which fails its handler.
    if (!isRunning() || m_broken)
        return;
    const std::optional<QByteArray> body = message.encoded();
    if (!body)
        return;
    const QByteArray framed = LanguageServerFraming::frame(*body);
    TraceLog::trace(u"wire", [&] { return m_label + QStringLiteral(" → ") + chunkText(framed); });
    m_process->write(framed);
}

qint64 LanguageServerConnection::request(const QString& method, const std::optional<JSONValue>& params,
                                         ReplyHandler handler, bool resultAsText)
{
    // An id is used up even when the request fails at once, so no two calls share one.
    const qint64 id = m_nextID++;
    if (!isRunning() || m_broken) {
        const QString reason = UIText::l(QStringLiteral("サーバが終了しました"));
        // Deferred to the event loop so that the caller has the returned id before its handler
        // runs. With this object as context, the call is dropped if the connection is destroyed
        // first.
        QTimer::singleShot(0, this, [handler, reason] { handler(RPCReply{std::nullopt, std::nullopt, reason}); });
        return id;
    }
    m_pending.insert(id, std::move(handler));
    // Remembered by id because a reply does not name its method; dispatch() has just the id to go
    // by.
    if (resultAsText)
        m_textReplies.insert(id);
    JSONObject message{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                       {QStringLiteral("id"), JSONValue(id)},
                       {QStringLiteral("method"), method}};
    if (params)
        message.insert(QStringLiteral("params"), *params);
    send(message);
    return id;
}

void LanguageServerConnection::notify(const QString& method, const std::optional<JSONValue>& params)
{
    JSONObject message{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("method"), method}};
    if (params)
        message.insert(QStringLiteral("params"), *params);
    send(message);
}

void LanguageServerConnection::receiveAsText(const QString& method, const QByteArray& listKey)
{
    // The key keeps its JSON quotes, so dispatchTextNotification() can compare it with the raw
    // bytes of the body.
    m_textNotifications.insert('"' + method.toUtf8() + '"', listKey);
}

void LanguageServerConnection::cancel(qint64 id)
{
    // The handler is forgotten without being called, and a reply that still arrives finds no entry
    // and is dropped. The server is told only if the request was still waiting, so a second cancel
    // sends nothing.
    m_textReplies.remove(id);
    if (m_pending.remove(id))
        notify(QStringLiteral("$/cancelRequest"), JSONObject{{QStringLiteral("id"), JSONValue(id)}});
}

void LanguageServerConnection::reply(const JSONValue& id, const JSONValue& result)
{
    send(JSONObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                    {QStringLiteral("id"), id},
                    {QStringLiteral("result"), result}});
}

void LanguageServerConnection::replyError(const JSONValue& id, qint64 code, const QString& message)
{
    send(JSONObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                    {QStringLiteral("id"), id},
                    {QStringLiteral("error"),
                     JSONObject{{QStringLiteral("code"), JSONValue(code)}, {QStringLiteral("message"), message}}}});
}

void LanguageServerConnection::shutdown()
{
    if (!isRunning())
        return;
    // The answer is not waited for; an empty handler takes it, or the failure when the process
    // ends.
    request(QStringLiteral("shutdown"), std::nullopt, [](const RPCReply&) {});
    notify(QStringLiteral("exit"), std::nullopt);
    // Qt closes the channel once the data already written has gone out, so the two messages above
    // are not cut off.
    m_process->closeWriteChannel();
    m_process->terminate();
    // The process may be gone when the timer fires, hence the guarded pointer. A server that
    // ignores both the exit message and the terminate signal is killed after two seconds; nothing
    // blocks meanwhile.
    QPointer<QProcess> process = m_process;
    QTimer::singleShot(2000, this, [process] {
        if (process && process->state() != QProcess::NotRunning)
            process->kill();
    });
}

void LanguageServerConnection::terminate()
{
    // No farewell messages: the process is killed, and its end arrives through onFinished(), which
    // fails the waiting handlers.
    if (isRunning())
        m_process->kill();
}

void LanguageServerConnection::failAll(const QString& reason)
{
    // Taken out first, so a handler that makes or cancels requests does not change the table being
    // walked, and a nested call finds nothing to fail twice.
    const QHash<qint64, ReplyHandler> pending = std::exchange(m_pending, {});
    m_textReplies.clear();
    QPointer<LanguageServerConnection> self(this);
    for (const ReplyHandler& handler : pending) {
        handler(RPCReply{std::nullopt, std::nullopt, reason});
        // The handler may have deleted the connection; the loop then stops and the remaining
        // handlers are not called.
        if (!self)
            return;
    }
}

// A reply whose result goes on as text is taken from where its members sit, without a parse:
// an answer of thousands of completion items is then parsed once, by its reader. Anything
// else (an error, an id written otherwise, members not found) takes the parsed way.
bool LanguageServerConnection::dispatchTextReply(QByteArray& body)
{
    // Every refusal below comes before the body or the tables are changed, so dispatch() can still
    // parse the same bytes. After a true return the body may have been moved from and must not be
    // read.
    std::optional<JSONSlices::ListSpans> list;
    const std::optional<QList<JSONSlices::Member>> members = JSONSlices::members(body, 0, "result", list);
    if (!members)
        return false;
    std::optional<qint64> id;
    std::optional<JSONSlices::Span> result;
    for (const JSONSlices::Member& member : *members) {
        if (member.key == "method" || member.key == "error")
            return false;
        if (member.key == "id") {
            const QByteArrayView digits = QByteArrayView(body).sliced(member.value.start, member.value.end - member.value.start);
            // Plain digits and no more than 15 of them, so toLongLong() cannot overflow. A
            // repeated, negative, quoted or fractional id is left to the parsed way.
            if (id || digits.isEmpty() || digits.size() > 15
                || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return false;
            id = digits.toLongLong();
        } else if (member.key == "result") {
            if (result)
                return false;
            result = member.value;
        }
    }
    if (!id || !result || !m_textReplies.contains(*id))
        return false;
    const auto found = m_pending.find(*id);
    if (found == m_pending.end())
        return false;
    // Copied out and erased before the call, so the handler can send new requests or delete this
    // object without pulling the entry from under itself.
    const ReplyHandler handler = found.value();
    m_pending.erase(found);
    m_textReplies.remove(*id);
    RPCReply reply;
    if (list) {
        // Spans count from the body's start, but the reader gets the result alone: with a result
        // starting at 33, an element at 40 moves to 7.
        for (JSONSlices::Span& span : list->elements) {
            span.start -= result->start;
            span.end -= result->start;
        }
        reply.resultList = std::move(list);
    }
    // With room for the parser to read it in place: the body's own block when the framing
    // left that room after it (the rest of the body after the result adds to it), else a copy.
    if (!body.isDetached() || body.data_ptr().freeSpaceAtEnd() + (body.size() - result->end) < resultTextPadding) {
        QByteArray text;
        text.reserve(result->end - result->start + resultTextPadding);
        text.append(QByteArrayView(body).sliced(result->start, result->end - result->start));
        reply.resultText = std::move(text);
    } else {
        QByteArray text = std::move(body);
        // The tail goes first because result->end counts from the body's start. With a result from
        // 33 to 38, the cut leaves 38 bytes and removing 33 in front leaves the 5 wanted.
        text.truncate(result->end);
        // Taken off the front of a block held once, which moves no byte.
        text.remove(0, result->start);
        reply.resultText = std::move(text);
    }
    handler(reply);
    return true;
}

// A notification whose params go on as text, found as the reply's result is. Anything else
// (an id, a method written otherwise, members not found) takes the parsed way.
bool LanguageServerConnection::dispatchTextNotification(const QByteArray& body)
{
    // The params' list is looked for in the same pass, under the key of the first method
    // taken as text (the only one, as a rule).
    const QByteArray firstKey = m_textNotifications.cbegin().value();
    std::optional<JSONSlices::ListSpans> list;
    const std::optional<QList<JSONSlices::Member>> found = JSONSlices::members(body, 0, "params", list, firstKey);
    if (!found)
        return false;
    std::optional<JSONSlices::Span> method, params;
    for (const JSONSlices::Member& member : *found) {
        // An id makes it a request or a reply, and a repeated member is ambiguous, so both are
        // left to the parsed way.
        if (member.key == "id" || (member.key == "method" && method) || (member.key == "params" && params))
            return false;
        if (member.key == "method")
            method = member.value;
        else if (member.key == "params")
            params = member.value;
    }
    if (!method || !params)
        return false;
    const QByteArrayView name = QByteArrayView(body).sliced(method->start, method->end - method->start);
    // The slice still has its quotes, as do the table's keys. A name written with escapes is
    // refused, since raw bytes would not compare reliably.
    const auto wanted = m_textNotifications.constFind(name.toByteArray());
    if (wanted == m_textNotifications.cend() || name.contains('\\'))
        return false;
    // With room for the parser to read it in place.
    QByteArray paramsText;
    paramsText.reserve(params->end - params->start + resultTextPadding);
    paramsText.append(QByteArrayView(body).sliced(params->start, params->end - params->start));
    // The first pass looked under another method's key, so the list is looked up again inside the
    // copied params. Otherwise the spans already found are moved from the body's start to that of
    // the params.
    if (wanted.value() != firstKey) {
        JSONSlices::listValue(paramsText, 0, list, wanted.value());
    } else if (list) {
        for (JSONSlices::Span& span : list->elements) {
            span.start -= params->start;
            span.end -= params->start;
        }
    }
    // The name matched a key built with quotes on both ends, so cutting one byte off each side is
    // within range.
    emit notificationTextReceived(QString::fromUtf8(name.sliced(1, name.size() - 2)), paramsText, list);
    return true;
}

void LanguageServerConnection::dispatch(QByteArray& body)
{
    // A notification names its method near the start; a reply has none.
    const bool notification = QByteArrayView(body).first(std::min<qsizetype>(body.size(), 200)).contains("\"method\"");
    // The look at the first 200 bytes is a hint: a method named later merely costs the full parse,
    // and a reply that happens to contain the word is refused by its id.
    if (notification && !m_textNotifications.isEmpty() && dispatchTextNotification(body))
        return;
    if (!m_textReplies.isEmpty() && dispatchTextReply(body))
        return;
    const std::optional<JSONValue> parsed = JSONValue::parse(QByteArrayView(body));
    if (!parsed) {
        // Set before the signal, so a slot that sends a message in response finds the stream
        // already closed. receiveBytes() then stops, fails the waiting handlers and kills the
        // process.
        m_broken = true;
        emit streamError(QStringLiteral("the server sent a body that is not JSON"));
        return;
    }
    if (!parsed->isObject())
        return;
    const JSONObject& message = parsed->object();
    const JSONValue* id = message.find(u"id");
    const QString* method = message.findString(u"method");
    const JSONValue* paramsValue = message.find(u"params");
    const JSONValue params = paramsValue ? *paramsValue : JSONValue();
    if (method) {
        // A method with an id is a request the server expects an answer to; a missing or null id
        // makes it a notification.
        if (id && !id->isNull())
            emit requestReceived(*id, *method, params);
        else
            emit notificationReceived(*method, params);
        return;
    }
    if (!id)
        return;
    // Ids sent from here are integers, so a reply with a string id such as "7" matches nothing and
    // is dropped.
    const std::optional<qint64> number = integerID(*id);
    if (!number)
        return;
    // An id never sent, or answered before: dropped.
    const auto found = m_pending.find(*number);
    if (found == m_pending.end())
        return;
    const ReplyHandler handler = found.value();
    m_pending.erase(found);
    // Removed on errors as well, so no mark outlives its request.
    const bool asText = m_textReplies.remove(*number);
    RPCReply reply;
    // An error member that is not an object, such as null, does not count as an error, and the
    // result is taken instead.
    if (const JSONValue* error = message.find(u"error"); error && error->isObject()) {
        RPCError rpc;
        const JSONObject& e = error->object();
        if (const JSONValue* code = e.find(u"code"); code && code->isNumber())
            rpc.code = qint64(code->number());
        if (const QString* text = e.findString(u"message"))
            rpc.message = *text;
        if (const JSONValue* data = e.find(u"data"))
            rpc.data = *data;
        reply.error = rpc;
    } else {
        const JSONValue* result = message.find(u"result");
        // The fast way refused this reply, so the parsed result is written out again. The handler
        // gets its text as promised but no resultList, which it must be able to do without.
        if (asText)
            reply.resultText = (result ? *result : JSONValue()).encoded().value_or(QByteArrayLiteral("null"));
        else
            reply.result = result ? *result : JSONValue();
    }
    handler(reply);
}

void LanguageServerConnection::receiveBytes(QByteArrayView bytes)
{
    if (m_broken)
        return;
    TraceLog::trace(u"wire", [&] { return m_label + QStringLiteral(" ← ") + chunkText(bytes); });
    // One read may complete no body, one or several, so reads and messages do not line up.
    QList<QByteArray> bodies = m_framing.feed(bytes);
    QPointer<LanguageServerConnection> self(this);
    for (QByteArray& body : bodies) {
        dispatch(body);
        // Once the stream is broken the bodies left in this read are dropped, as their content can
        // no longer be relied on.
        if (!self || m_broken)
            break;
    }
    if (!self)
        return;
    // Reported after the bodies that were complete before the fault, and not a second time if
    // dispatch() has already broken the stream.
    if (m_framing.error() && !m_broken) {
        m_broken = true;
        emit streamError(*m_framing.error());
    }
    if (!self)
        return;
    if (m_broken) {
        failAll(UIText::l(QStringLiteral("サーバが終了しました")));
        // onFinished() also comes through here with the last output, when there is no process left
        // to kill.
        if (self && m_process && m_process->state() != QProcess::NotRunning)
            m_process->kill();
    }
}

void LanguageServerConnection::onStandardOutput()
{
    if (!m_process)
        return;
    const QByteArray bytes = m_process->readAllStandardOutput();
    receiveBytes(bytes);
}

void LanguageServerConnection::onStandardError()
{
    if (!m_process)
        return;
    // Keeps the newest bytes within the limit: the last lines before an exit usually say why it
    // happened.
    m_stderrTail.append(m_process->readAllStandardError());
    if (m_stderrTail.size() > stderrTailLimit)
        m_stderrTail.remove(0, m_stderrTail.size() - stderrTailLimit);
}

void LanguageServerConnection::onFinished()
{
    if (m_finished)
        return;
    // Set before anything is delivered, so a repeated signal does not report the end twice.
    m_finished = true;
    QPointer<LanguageServerConnection> self(this);
    // What is still in the pipe came before the end.
    if (m_process)
        receiveBytes(m_process->readAllStandardOutput());
    if (!self)
        return;
    TraceLog::trace(u"wire", [&] {
        const QByteArrayView tail(m_stderrTail);
        return m_label + QStringLiteral(" stderr ") + chunkText(tail.last(std::min(tail.size(), wireTraceBytes)));
    });
    // After the last output has been read, so a reply that arrived just before the exit still
    // reaches its handler and only the unanswered requests fail.
    failAll(UIText::l(QStringLiteral("サーバが終了しました")));
    if (self)
        emit finished();
}

} // namespace wexly
