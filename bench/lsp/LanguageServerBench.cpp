// SPDX-License-Identifier: GPL-3.0-or-later
// A stream of large completion answers read into typed records, beside simdjson parsing the
// same bodies with no framing or decoding (the reading should stay within 3× of it) and beside
// vscode-jsonrpc's reader with JSON.parse in node (the reading should be faster); one
// keystroke's change of a 100,000-line document computed, beside comparing the two texts for
// equality (the change, with the editor's span of it, should stay within 2× of it); and clangd's first diagnostics after
// didOpen, beside the least node client on vscode-jsonrpc (within 1.1× of it).
#include "models/lsp/LanguageServers.h"
#include "services/lsp/DocumentLanguage.h"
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

// As the app reads them: framed bytes into the connection, each reply handed on as text and
// read into records.
void BM_ReadCompletionStreamIntoRecords(benchmark::State& state)
{
    QByteArray stream;
    for (const QByteArray& body : completionBodies())
        stream += LanguageServerFraming::frame(body);
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    qsizetype items = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LanguageServerConnection connection(QStringLiteral("bench"));
        if (sleep.isEmpty() || connection.start({sleep, {QStringLiteral("600")}, {}, QDir::tempPath()})) {
            state.SkipWithError("sleep could not be started");
            break;
        }
        for (int message = 0; message < 8; ++message)
            connection.request(QStringLiteral("textDocument/completion"), JSONObject{}, [&items](const RPCReply& reply) {
                if (!reply.resultText)
                    return;
                const Expected<LSPCompletionList, QString> list = readCompletionAnswer(*reply.resultText, reply.resultList);
                if (list)
                    items += list->items.size();
                benchmark::DoNotOptimize(list);
            }, true);
        state.ResumeTiming();
        for (qsizetype at = 0; at < stream.size(); at += 65536)
            connection.receiveBytes(QByteArrayView(stream).sliced(at, std::min<qsizetype>(65536, stream.size() - at)));
        state.PauseTiming();
        connection.terminate();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
    state.counters["items"] = double(items) / double(state.iterations());
}
BENCHMARK(BM_ReadCompletionStreamIntoRecords)->Unit(benchmark::kMillisecond);

void BM_SimdjsonParseOfTheSameBodies(benchmark::State& state)
{
    const QList<QByteArray> bodies = completionBodies();
    qint64 bytes = 0;
    for (const QByteArray& body : bodies)
        bytes += body.size();
    simdjson::dom::parser parser;
    for (auto _ : state) {
        for (const QByteArray& body : bodies) {
            simdjson::dom::element element;
            benchmark::DoNotOptimize(parser.parse(body.constData(), size_t(body.size())).get(element));
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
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
void BM_NodeJsonrpcReaderOfTheSameStream(benchmark::State& state)
{
    const QList<QByteArray> bodies = completionBodies();
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("stream")));
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no stream file");
        return;
    }
    qint64 bytes = 0;
    for (const QByteArray& body : bodies)
        bytes += file.write(LanguageServerFraming::frame(body));
    file.close();
    const QList<double> passes = nodeFigures(state, {build::benchData("/lsp/jsonrpc-reader.js"), nodeModules(), file.fileName(),
                                                     QString::number(bodies.size()), QString::number(state.max_iterations)});
    qsizetype pass = 0;
    for (auto _ : state)
        state.SetIterationTime(passes.value(pass++) / 1000);
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_NodeJsonrpcReaderOfTheSameStream)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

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
