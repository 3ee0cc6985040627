// SPDX-License-Identifier: GPL-3.0-or-later
// A stream of large completion answers read into typed records, and a 50 MB stream repeating
// what clangd and typescript-language-server sent in a recorded session (completions, resolved
// items and diagnostics), each beside simdjson parsing the same bodies with no framing or
// decoding (the reading should stay within 3× of it) and beside vscode-jsonrpc's reader with
// JSON.parse in node (the reading should be faster); one
// keystroke's change of a 100,000-line document computed, beside comparing the two texts for
// equality (the change, with the editor's span of it, should stay within 2× of it); and clangd's first diagnostics after
// didOpen, beside the least node client on vscode-jsonrpc (within 1.1× of it).
#include "models/lsp/LanguageServers.h"
#include "services/lsp/DocumentLanguage.h"
#include "services/lsp/JSONSlices.h"
#include "services/lsp/LanguageAddonCatalog.h"
#include "services/lsp/LanguageAddonRegistry.h"
#include "services/lsp/LanguageServerConnection.h"
#include "services/lsp/LanguageServerFraming.h"
#include "services/lsp/LanguageServerProtocol.h"
#include "support/BuildPaths.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <benchmark/benchmark.h>
#include <simdjson.h>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace language_server_bench {

using namespace wexly;

namespace {

QList<QByteArray> completionBodies()
{
    QList<QByteArray> bodies;
    for (int message = 0; message < 8; ++message) {
        QByteArray items;
        for (int i = 0; i < 4000; ++i) {
            if (i)
                items += ',';
            items += R"({"label":"candidate)" + QByteArray::number(i) + R"J(","kind":6,"detail":"int candidate(char *, unsigned long)","sortText":"0000)J"
                + QByteArray::number(i)
                + R"(","insertTextFormat":2,"textEdit":{"range":{"start":{"line":12,"character":4},"end":{"line":12,"character":7}},"newText":"candidate${1:x}"},"documentation":{"kind":"markdown","value":"Returns the candidate."}})";
        }
        bodies.append(R"({"jsonrpc":"2.0","id":)" + QByteArray::number(message + 1) + R"(,"result":{"isIncomplete":false,"items":[)" + items + "]}}");
    }
    return bodies;
}

// One message from a server, and what the app reads it as.
struct Message {
    enum class Kind { completion, resolve, diagnostics } kind;
    QByteArray body;
};

QList<Message> completionMessages()
{
    QList<Message> messages;
    for (const QByteArray& body : completionBodies())
        messages.append({Message::Kind::completion, body});
    return messages;
}

// As the app reads them: framed bytes into the connection in the pipe's pieces, each answer
// handed to its request's reader, each diagnostics notification to the diagnostics reader.
// The answers are to requests made in their order, their ids counted from 1.
void readIntoRecords(benchmark::State& state, const QList<Message>& messages)
{
    QByteArray stream;
    for (const Message& message : messages)
        stream += LanguageServerFraming::frame(message.body);
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    qsizetype items = 0, diagnostics = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LanguageServerConnection connection(QStringLiteral("bench"));
        if (sleep.isEmpty() || connection.start({sleep, {QStringLiteral("600")}, {}, QDir::tempPath()})) {
            state.SkipWithError("sleep could not be started");
            break;
        }
        connection.receiveAsText(QStringLiteral("textDocument/publishDiagnostics"), "diagnostics");
        QObject::connect(&connection, &LanguageServerConnection::notificationTextReceived,
                         [&diagnostics](const QString&, const QByteArray& params, const std::optional<JSONSlices::ListSpans>& list) {
                             const std::optional<LSPPublishedDiagnostics> published = readPublishedDiagnostics(params, list);
                             if (published)
                                 diagnostics += published->diagnostics.size();
                             benchmark::DoNotOptimize(published);
                         });
        for (const Message& message : messages) {
            if (message.kind == Message::Kind::completion) {
                connection.request(QStringLiteral("textDocument/completion"), JSONObject{}, [&items](const RPCReply& reply) {
                    if (!reply.resultText)
                        return;
                    const Expected<LSPCompletionList, QString> list = readCompletionAnswer(*reply.resultText, reply.resultList);
                    if (list)
                        items += list->items.size();
                    benchmark::DoNotOptimize(list);
                }, true);
            } else if (message.kind == Message::Kind::resolve) {
                connection.request(QStringLiteral("completionItem/resolve"), JSONObject{}, [&items](const RPCReply& reply) {
                    if (!reply.result)
                        return;
                    LSPDecoder decoder;
                    const LSPCompletionItem item = decoder.completionItem(*reply.result);
                    items += decoder.failure() ? 0 : 1;
                    benchmark::DoNotOptimize(item);
                });
            }
        }
        state.ResumeTiming();
        for (qsizetype at = 0; at < stream.size(); at += 65536)
            connection.receiveBytes(QByteArrayView(stream).sliced(at, std::min<qsizetype>(65536, stream.size() - at)));
        state.PauseTiming();
        if (connection.pendingRequests() != 0)
            state.SkipWithError("an answer was not read");
        connection.terminate();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
    state.counters["MB"] = double(stream.size()) / 1e6;
    state.counters["items"] = double(items) / double(state.iterations());
    state.counters["diagnostics"] = double(diagnostics) / double(state.iterations());
}

void simdjsonParse(benchmark::State& state, const QList<Message>& messages)
{
    qint64 bytes = 0;
    for (const Message& message : messages)
        bytes += message.body.size();
    simdjson::dom::parser parser;
    for (auto _ : state) {
        for (const Message& message : messages) {
            simdjson::dom::element element;
            benchmark::DoNotOptimize(parser.parse(message.body.constData(), size_t(message.body.size())).get(element));
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_ReadCompletionStreamIntoRecords(benchmark::State& state) { readIntoRecords(state, completionMessages()); }
BENCHMARK(BM_ReadCompletionStreamIntoRecords)->Unit(benchmark::kMillisecond);

void BM_SimdjsonParseOfTheSameBodies(benchmark::State& state) { simdjsonParse(state, completionMessages()); }
BENCHMARK(BM_SimdjsonParseOfTheSameBodies)->Unit(benchmark::kMillisecond);

void BM_ValueTreeOfTheSameBodies(benchmark::State& state)
{
    const QList<QByteArray> bodies = completionBodies();
    for (auto _ : state) {
        for (const QByteArray& body : bodies)
            benchmark::DoNotOptimize(JSONValue::parse(QByteArrayView(body)));
    }
}
BENCHMARK(BM_ValueTreeOfTheSameBodies)->Unit(benchmark::kMillisecond);

QString document()
{
    QString text;
    for (int line = 0; line < 100000; ++line)
        text += QStringLiteral("    value_%1 = compute(value_%1, %1);\n").arg(line);
    return text;
}

void BM_KeystrokeChangeOfALargeDocument(benchmark::State& state)
{
    const QString before = document();
    QString after = before;
    after[after.size() / 2] = u'x';
    for (auto _ : state)
        benchmark::DoNotOptimize(LanguageServers::minimalEdit(before, after));
}
BENCHMARK(BM_KeystrokeChangeOfALargeDocument)->Unit(benchmark::kMillisecond);

// The same keystroke as the app sends it: the editor's span of the change is handed along, so
// only the text before it is read, for its line breaks.
void BM_KeystrokeChangeFromTheEditorsSpan(benchmark::State& state)
{
    const QString before = document();
    QString after = before;
    after[after.size() / 2] = u'x';
    TextChangeSpan span = TextChangeSpan::from(before);
    span.add(after.size() / 2, 1, after.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(LanguageServers::minimalEdit(before, after, span.unchangedStart, span.unchangedEnd));
}
BENCHMARK(BM_KeystrokeChangeFromTheEditorsSpan)->Unit(benchmark::kMillisecond);

void BM_ComparingTheTwoTexts(benchmark::State& state)
{
    const QString before = document();
    QString after = before;
    after[after.size() / 2] = u'x'; // same length, so the comparison reads to the change
    for (auto _ : state)
        benchmark::DoNotOptimize(before == after);
}
BENCHMARK(BM_ComparingTheTwoTexts)->Unit(benchmark::kMillisecond);

// The bundled Node and the node_modules whose vscode-jsonrpc the node side loads.
QString nodeProgram() { return build::benchData("/../../third_party/node-runtime/runtime/node"); }
QString nodeModules() { return build::benchData("/../../third_party/node-runtime/node_modules"); }

// One number per output line of a node script; nothing (and the reason in the state) on failure.
QList<double> nodeFigures(benchmark::State& state, const QStringList& arguments)
{
    QProcess node;
    node.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    node.start(nodeProgram(), arguments);
    QList<double> figures;
    if (!node.waitForFinished(300000) || node.exitCode() != 0) {
        state.SkipWithError("the node script failed");
        return figures;
    }
    for (const QByteArray& line : node.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            figures.append(line.split(' ').first().toDouble());
    return figures;
}

// The same stream through vscode-jsonrpc's StreamMessageReader with JSON.parse. Each
// iteration is one pass of the one node process, timed inside it after a warming pass.
void nodeReader(benchmark::State& state, const QList<Message>& messages)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("stream")));
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no stream file");
        return;
    }
    qint64 bytes = 0;
    for (const Message& message : messages)
        bytes += file.write(LanguageServerFraming::frame(message.body));
    file.close();
    const QList<double> passes = nodeFigures(state, {build::benchData("/lsp/jsonrpc-reader.js"), nodeModules(), file.fileName(),
                                                     QString::number(messages.size()), QString::number(state.max_iterations)});
    qsizetype pass = 0;
    for (auto _ : state)
        state.SetIterationTime(passes.value(pass++) / 1000);
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_NodeJsonrpcReaderOfTheSameStream(benchmark::State& state) { nodeReader(state, completionMessages()); }
BENCHMARK(BM_NodeJsonrpcReaderOfTheSameStream)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// What clangd and typescript-language-server sent in one recorded session (made once per run,
// by a node client on fixtures of its own), in their order; nothing when it could not be made.
const QList<Message>& recordedSession()
{
    static const QList<Message> session = [] {
        QList<Message> messages;
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("recording"));
        QProcess node;
        node.setProcessChannelMode(QProcess::ForwardedChannels);
        node.start(nodeProgram(), {build::benchData("/lsp/record-exchanges.js"), QStringLiteral("/usr/bin/clangd"),
                                   build::benchData("/../../third_party/node-runtime/runtime/servers/node_modules/"
                                                    "typescript-language-server/lib/cli.mjs"),
                                   dir.filePath(QStringLiteral("fixtures")), out});
        QFile file(out);
        if (!node.waitForFinished(300000) || node.exitCode() != 0 || !file.open(QIODevice::ReadOnly))
            return messages;
        // Each message is a line naming its kind, then the message as the server framed it.
        const QByteArray recorded = file.readAll();
        qsizetype at = 0;
        while (at < recorded.size()) {
            const qsizetype line = recorded.indexOf('\n', at);
            if (line < 0)
                return QList<Message>();
            const QByteArray kind = recorded.sliced(at, line - at);
            at = line + 1;
            const qsizetype header = recorded.indexOf("\r\n\r\n", at);
            const qsizetype length = header < 0 ? -1 : recorded.sliced(at, header - at).split(':').value(1).trimmed().toLongLong();
            if (length <= 0 || header + 4 + length > recorded.size())
                return QList<Message>();
            const QByteArray body = recorded.sliced(header + 4, length);
            at = header + 4 + length;
            messages.append({kind == "completion" ? Message::Kind::completion
                                 : kind == "resolve" ? Message::Kind::resolve
                                                     : Message::Kind::diagnostics,
                             body});
        }
        return messages;
    }();
    return session;
}

// The recorded session repeated to 50 MB, each answer's id renumbered in its order from 1.
const QList<Message>& recordedStream()
{
    static const QList<Message> stream = [] {
        QList<Message> messages;
        const QList<Message>& session = recordedSession();
        qint64 bytes = 0;
        qint64 id = 0;
        while (!session.isEmpty() && bytes < 50'000'000) {
            for (Message message : session) {
                if (message.kind != Message::Kind::diagnostics) {
                    const std::optional<QList<JSONSlices::Member>> members = JSONSlices::members(message.body);
                    const auto member = members ? std::find_if(members->begin(), members->end(),
                                                               [](const JSONSlices::Member& m) { return m.key == "id"; })
                                                : QList<JSONSlices::Member>::const_iterator();
                    if (!members || member == members->end())
                        return QList<Message>();
                    message.body.replace(member->value.start, member->value.end - member->value.start, QByteArray::number(++id));
                }
                bytes += message.body.size();
                messages.append(std::move(message));
            }
        }
        return messages;
    }();
    return stream;
}

void BM_ReadRecordedStreamIntoRecords(benchmark::State& state)
{
    if (recordedStream().isEmpty()) {
        state.SkipWithError("the session with clangd and typescript-language-server could not be recorded");
        return;
    }
    readIntoRecords(state, recordedStream());
}
BENCHMARK(BM_ReadRecordedStreamIntoRecords)->Unit(benchmark::kMillisecond);

void BM_SimdjsonParseOfTheRecordedBodies(benchmark::State& state)
{
    if (recordedStream().isEmpty()) {
        state.SkipWithError("the session with clangd and typescript-language-server could not be recorded");
        return;
    }
    simdjsonParse(state, recordedStream());
}
BENCHMARK(BM_SimdjsonParseOfTheRecordedBodies)->Unit(benchmark::kMillisecond);

void BM_NodeJsonrpcReaderOfTheRecordedStream(benchmark::State& state)
{
    if (recordedStream().isEmpty()) {
        state.SkipWithError("the session with clangd and typescript-language-server could not be recorded");
        return;
    }
    nodeReader(state, recordedStream());
}
BENCHMARK(BM_NodeJsonrpcReaderOfTheRecordedStream)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// A small C project whose files each have one error, so each open ends in diagnostics.
QStringList cProject(const QString& root, int files)
{
    QFile flags(root + QStringLiteral("/compile_flags.txt"));
    if (flags.open(QIODevice::WriteOnly))
        flags.write("-std=c11\n");
    QStringList paths;
    for (int i = 0; i < files; ++i) {
        const QString path = root + QStringLiteral("/file%1.c").arg(i);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QStringLiteral("#include <stdio.h>\nstatic int add%1(int a, int b) { return a + b; }\n"
                                      "int main(void) {\n    printf(\"%d\\n\", add%1(1, 2));\n    return missing%1;\n}\n")
                           .arg(i)
                           .toUtf8());
        paths.append(path);
    }
    return paths;
}

constexpr int clangdOpens = 20;

// The client of the app: the server's start and a first file untimed, as the node client's
// initialize and first file are; then each iteration opens one more file.
void BM_DidOpenToFirstDiagnosticsOfClangd(benchmark::State& state)
{
    QTemporaryDir dir;
    const QStringList files = cProject(dir.path(), clangdOpens + 1);
    QFile catalog(build::benchData("/../../src/services/lsp/addons/catalog.json"));
    if (!catalog.open(QIODevice::ReadOnly) || !QFileInfo(QStringLiteral("/usr/bin/clangd")).isExecutable()) {
        state.SkipWithError("no catalogue or no clangd");
        return;
    }
    LanguageAddonRegistry::update(LanguageAddonCatalog::decode(catalog.readAll())->addons);
    {
        LanguageServers servers(dir.path());
        const auto open = [&](const QString& path) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            // Waits in the event loop, idle as the node client is, until the file's diagnostics.
            QEventLoop loop;
            const QMetaObject::Connection arrived = QObject::connect(&servers, &LanguageServers::diagnosticsChanged, &loop, [&] {
                if (!servers.diagnostics().value(path).isEmpty())
                    loop.quit();
            });
            QTimer::singleShot(60000, &loop, &QEventLoop::quit);
            QElapsedTimer timer;
            timer.start();
            servers.didOpen(path, QString::fromUtf8(file.readAll()), DocumentLanguage::detect(path));
            if (servers.diagnostics().value(path).isEmpty())
                loop.exec();
            const qint64 elapsed = timer.nsecsElapsed();
            QObject::disconnect(arrived);
            return elapsed;
        };
        open(files.first());
        qsizetype next = 1;
        for (auto _ : state)
            state.SetIterationTime(double(open(files.value(next++))) / 1e9);
        servers.stopAll();
    }
    LanguageAddonRegistry::replace({});
}
BENCHMARK(BM_DidOpenToFirstDiagnosticsOfClangd)->UseManualTime()->Iterations(clangdOpens)->Unit(benchmark::kMillisecond);

// The same opens by the least node client on vscode-jsonrpc; each iteration is one of its
// files, the first left out.
void BM_NodeClientDidOpenToFirstDiagnosticsOfClangd(benchmark::State& state)
{
    QTemporaryDir dir;
    const QStringList files = cProject(dir.path(), clangdOpens + 1);
    const QList<double> opens = nodeFigures(
        state, QStringList{build::benchData("/lsp/clangd-client.js"), nodeModules(), QStringLiteral("/usr/bin/clangd"), dir.path()} + files);
    qsizetype next = 1;
    for (auto _ : state)
        state.SetIterationTime(opens.value(next++) / 1000);
}
BENCHMARK(BM_NodeClientDidOpenToFirstDiagnosticsOfClangd)->UseManualTime()->Iterations(clangdOpens)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace language_server_bench
