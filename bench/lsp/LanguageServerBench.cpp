// SPDX-License-Identifier: GPL-3.0-or-later
// A stream of large completion answers read into typed records, beside simdjson parsing the
// same bodies with no framing or decoding (the reading should stay within 3× of it); and one
// keystroke's change of a 100,000-line document computed, beside comparing the two texts for
// equality (the change should stay within 2× of it).
#include "models/lsp/LanguageServers.h"
#include "services/lsp/LanguageServerFraming.h"
#include "services/lsp/LanguageServerProtocol.h"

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
        bodies.append(R"({"jsonrpc":"2.0","id":)" + QByteArray::number(message) + R"(,"result":{"isIncomplete":false,"items":[)" + items + "]}}");
    }
    return bodies;
}

void BM_ReadCompletionStreamIntoRecords(benchmark::State& state)
{
    QByteArray stream;
    for (const QByteArray& body : completionBodies())
        stream += LanguageServerFraming::frame(body);
    qsizetype items = 0;
    for (auto _ : state) {
        LanguageServerFraming framing;
        for (qsizetype at = 0; at < stream.size(); at += 65536) {
            for (const QByteArray& body : framing.feed(QByteArrayView(stream).sliced(at, std::min<qsizetype>(65536, stream.size() - at)))) {
                const std::optional<JSONValue> message = JSONValue::parse(QByteArrayView(body));
                const JSONValue* list = message->find(u"result")->find(u"items");
                LSPDecoder decoder;
                for (const JSONValue& item : list->array()) {
                    benchmark::DoNotOptimize(decoder.completionItem(item));
                    ++items;
                }
            }
        }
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

void BM_ComparingTheTwoTexts(benchmark::State& state)
{
    const QString before = document();
    QString after = before;
    after[after.size() / 2] = u'x'; // same length, so the comparison reads to the change
    for (auto _ : state)
        benchmark::DoNotOptimize(before == after);
}
BENCHMARK(BM_ComparingTheTwoTexts)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace language_server_bench
