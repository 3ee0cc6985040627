// SPDX-License-Identifier: GPL-3.0-or-later
// Reading, writing and fingerprinting generated board files of 10k and 100k nodes, beside
// anchors measured in the same run on the same bytes: simdjson's raw DOM parse (the floor
// any reader built on it can reach), QJsonDocument::fromJson and
// QJsonDocument::toJson(Indented); and beside the value-tree path that the direct reader and
// writer replaced, which stays as their reference. Counters give each fastest time as a
// multiple of its anchor's ("x_simdjson", "x_fromJson", "x_toJson", and "x_write" for the
// fingerprint against the write), and the peak resident memory of one read beside the file
// size. Times are the processor time of the thread, with freeing the result, for anchors and
// readers alike.
#include "domain/board/BoardFile.h"
#include "domain/core/Sha256.h"
#include "domain/project/BoardFingerprint.h"
#include "support/BoardJSONGenerator.h"
#include "support/ProcessMemory.h"
#include "support/SimdjsonBaseline.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <thread>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace board_file_bench {

using namespace wexly;

namespace {

const QByteArray& document(int nodes)
{
    static std::map<int, QByteArray> documents;
    auto it = documents.find(nodes);
    if (it == documents.end()) {
        QByteArray bytes = bench::generateBoardFile(nodes);
        bytes.reserve(bytes.size() + 64); // as the store reads files: room for the parser's padding
        it = documents.emplace(nodes, std::move(bytes)).first;
    }
    return it->second;
}

const Board& board(int nodes)
{
    static std::map<int, Board> boards;
    auto it = boards.find(nodes);
    if (it == boards.end())
        it = boards.emplace(nodes, *readBoard(document(nodes))).first;
    return it->second;
}

// The calling thread's processor time: unlike the wall clock, it leaves out the time other
// work on a busy machine takes the processor away.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The time of one run of `body`, freeing what it made included, as a caller pays for both.
template <typename Body, typename... Args>
double timed(Body& body, const Args&... args)
{
    const double start = threadSeconds();
    {
        auto result = body(args...);
        benchmark::DoNotOptimize(result);
    }
    return threadSeconds() - start;
}

template <typename Body>
double bestSeconds(int runs, Body body)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, timed(body));
    return best;
}

// Runs `body` per iteration and returns its fastest time in seconds: like the anchors' best
// of a few runs, it leaves out most of what other work on the machine adds.
template <typename Body>
double fastestSeconds(benchmark::State& state, Body body)
{
    double best = 1e9;
    for (auto _ : state)
        best = std::min(best, timed(body));
    return best;
}

std::optional<QByteArray> fingerprintThroughValueTree(const Board& board)
{
    const std::optional<QByteArray> text = canonicalBoardTextThroughValueTree(board);
    return text ? std::optional(sha256(*text)) : std::nullopt;
}

// The anchors of one document, each the best of a few runs.
struct Anchors {
    double simdjson = 0;
    double fromJson = 0;
    double toJson = 0;
    double write = 0;
};

const Anchors& anchors(int nodes)
{
    static std::map<int, Anchors> all;
    auto it = all.find(nodes);
    if (it != all.end())
        return it->second;
    const QByteArray& bytes = document(nodes);
    const int runs = nodes > 20000 ? 3 : 10;
    Anchors a;
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(bytes.constData(), size_t(bytes.size()));
    a.simdjson = bestSeconds(runs * 5, [&] {
        simdjson::dom::element root;
        return parser.parse(padded).get(root) == simdjson::SUCCESS;
    });
    a.fromJson = bestSeconds(runs, [&] { return QJsonDocument::fromJson(bytes); });
    const QJsonDocument qt = QJsonDocument::fromJson(bytes);
    a.toJson = bestSeconds(runs, [&] { return qt.toJson(QJsonDocument::Indented); });
    const Board& b = board(nodes);
    a.write = bestSeconds(runs, [&] { return boardFileText(b); });
    return all.emplace(nodes, a).first->second;
}

void BM_BoardFileSimdjsonDOMParse(benchmark::State& state)
{
    bench::runSimdjsonDOMParse(state, document(int(state.range(0))));
}
BENCHMARK(BM_BoardFileSimdjsonDOMParse)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BoardFileQJsonFromJson(benchmark::State& state)
{
    const QByteArray& bytes = document(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes));
    bench::setBytes(state, bytes);
}
BENCHMARK(BM_BoardFileQJsonFromJson)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Bytes to a board: JSON parse, typed decode and the database checks. Each iteration also
// times the two anchors on the same bytes, so that all three see the same machine: on a shared
// machine, anchors measured once at another moment make the ratios drift by a tenth.
template <typename Read>
void readAgainstAnchors(benchmark::State& state, Read read)
{
    const int nodes = int(state.range(0));
    const QByteArray& bytes = document(nodes);
    if (!read(bytes)) {
        state.SkipWithError("the board file did not read");
        return;
    }
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(bytes.constData(), size_t(bytes.size()));
    const auto parse = [&] {
        simdjson::dom::element root;
        return parser.parse(padded).get(root) == simdjson::SUCCESS;
    };
    const auto fromJson = [&] { return QJsonDocument::fromJson(bytes); };
    double seconds = 1e9, simdjsonSeconds = 1e9, fromJsonSeconds = 1e9;
    for (auto _ : state) {
        const double once = timed(read, bytes);
        state.SetIterationTime(once); // the time column shows the read alone
        seconds = std::min(seconds, once);
        simdjsonSeconds = std::min(simdjsonSeconds, timed(parse));
        fromJsonSeconds = std::min(fromJsonSeconds, timed(fromJson));
    }
    state.counters["fastest_ms"] = seconds * 1000;
    state.counters["x_simdjson"] = seconds / simdjsonSeconds;
    state.counters["x_fromJson"] = seconds / fromJsonSeconds;
    bench::setBytes(state, bytes);
}

void BM_BoardFileRead(benchmark::State& state)
{
    readAgainstAnchors(state, [](const QByteArray& bytes) { return readBoard(bytes); });
}
BENCHMARK(BM_BoardFileRead)->Arg(10000)->Arg(100000)->UseManualTime()->MinTime(1)->Unit(benchmark::kMillisecond);

void BM_BoardFileReadThroughValueTree(benchmark::State& state)
{
    readAgainstAnchors(state, [](const QByteArray& bytes) { return readBoardThroughValueTree(QByteArrayView(bytes)); });
}
BENCHMARK(BM_BoardFileReadThroughValueTree)->Arg(10000)->Arg(100000)->UseManualTime()->MinTime(1)->Unit(benchmark::kMillisecond);

// The two halves of reading through the value tree: the tree, then the typed board from it.
void BM_BoardFileReadJSONValue(benchmark::State& state)
{
    const int nodes = int(state.range(0));
    const QByteArray& bytes = document(nodes);
    const double seconds = fastestSeconds(state, [&] { return JSONValue::parse(QByteArrayView(bytes)); });
    state.counters["x_simdjson"] = seconds / anchors(nodes).simdjson;
    bench::setBytes(state, bytes);
}
BENCHMARK(BM_BoardFileReadJSONValue)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_BoardFileReadTyped(benchmark::State& state)
{
    const int nodes = int(state.range(0));
    const JSONValue json = *JSONValue::parse(QByteArrayView(document(nodes)));
    const double seconds = fastestSeconds(state, [&] { return readBoard(json); });
    state.counters["x_simdjson"] = seconds / anchors(nodes).simdjson;
    bench::setBytes(state, document(nodes));
}
BENCHMARK(BM_BoardFileReadTyped)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_BoardFileQJsonToJsonIndented(benchmark::State& state)
{
    const QByteArray& bytes = document(int(state.range(0)));
    const QJsonDocument qt = QJsonDocument::fromJson(bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(qt.toJson(QJsonDocument::Indented));
    bench::setBytes(state, bytes);
}
BENCHMARK(BM_BoardFileQJsonToJsonIndented)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

template <typename Write>
void writeAgainstAnchors(benchmark::State& state, Write write)
{
    const int nodes = int(state.range(0));
    const Board& b = board(nodes);
    const Anchors& a = anchors(nodes);
    const double seconds = fastestSeconds(state, [&] { return write(b); });
    state.counters["fastest_ms"] = seconds * 1000;
    state.counters["x_toJson"] = seconds / a.toJson;
    bench::setBytes(state, document(nodes));
}

void BM_BoardFileWrite(benchmark::State& state) { writeAgainstAnchors(state, boardFileText); }
BENCHMARK(BM_BoardFileWrite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BoardFileWriteThroughValueTree(benchmark::State& state)
{
    writeAgainstAnchors(state, boardFileTextThroughValueTree);
}
BENCHMARK(BM_BoardFileWriteThroughValueTree)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The canonical text and its SHA-256, against the board file write.
template <typename Fingerprint>
void fingerprintAgainstWrite(benchmark::State& state, Fingerprint fingerprint)
{
    const int nodes = int(state.range(0));
    const Board& b = board(nodes);
    const Anchors& a = anchors(nodes);
    const double seconds = fastestSeconds(state, [&] { return fingerprint(b); });
    state.counters["fastest_ms"] = seconds * 1000;
    state.counters["x_write"] = seconds / a.write;
    bench::setBytes(state, document(nodes));
}

void BM_BoardFileFingerprint(benchmark::State& state)
{
    fingerprintAgainstWrite(state, [](const Board& b) { return BoardFingerprint(b); });
}
BENCHMARK(BM_BoardFileFingerprint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BoardFileFingerprintThroughValueTree(benchmark::State& state)
{
    fingerprintAgainstWrite(state, fingerprintThroughValueTree);
}
BENCHMARK(BM_BoardFileFingerprintThroughValueTree)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// How far one read raises the resident memory above what was resident before it (the file's
// bytes already are), on a thread of its own so that no parser buffers from earlier runs
// are reused; through the value tree when the second argument is 1.
void BM_BoardFileReadPeakMemory(benchmark::State& state)
{
    const QByteArray& bytes = document(int(state.range(0)));
    const bool throughValueTree = state.range(1) != 0;
    double peakMB = 0;
    for (auto _ : state) {
        if (!bench::resetPeak()) {
            state.SkipWithError("the peak resident size cannot be reset here");
            return;
        }
        const long before = bench::residentKB("VmRSS:");
        std::thread([&] {
            auto read = throughValueTree ? readBoardThroughValueTree(QByteArrayView(bytes)) : readBoard(bytes);
            benchmark::DoNotOptimize(read);
        }).join();
        peakMB = double(bench::residentKB("VmHWM:") - before) / 1024;
    }
    state.counters["peak_MB"] = peakMB;
    state.counters["file_MB"] = double(bytes.size()) / (1024 * 1024);
}
BENCHMARK(BM_BoardFileReadPeakMemory)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

} // namespace board_file_bench
