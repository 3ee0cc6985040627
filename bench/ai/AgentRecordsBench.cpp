// SPDX-License-Identifier: GPL-3.0-or-later
// The agent's records and model calls, each beside its anchor in the same run:
// - the reply reader over a 20 MB stream beside splitting it into lines and parsing each data
//   line with simdjson (within 1.3×);
// - the size estimate plus the request body of 150 rounds with three 300 KB pictures beside one
//   compact write of that body (within 1.5×);
// - 10,000 text pieces into a reply copied after each beside 1,000 (within 15×: no quadratic
//   growth);
// - one ledger record added at 20,000 records beside one atomic write of its bytes (within 1.5×);
// - the line diff at 4,000 edits on 20,000 lines beside GNU diff (within 3×), with peak memory.
#include "domain/diff/LineDiff.h"
#include "domain/session/Session.h"
#include "services/agent/AgentRunner.h"
#include "services/ai/AnthropicProvider.h"
#include "services/ai/AnthropicStreamReader.h"
#include "services/ai/UsageLedger.h"
#include "services/project/SafeFile.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include "support/BuildPaths.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>

#include <cstring>

#include <algorithm>
#include <fcntl.h>
#include <random>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawnp below, so diff runs with this process's environment.
extern char** environ;

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace agent_records_bench {

using namespace wexly;

namespace {

// ---------------------------------------------------------------- the reply reader

QByteArray sseEvent(const char* name, const QByteArray& data)
{
    // The blank line at the end closes the event: "ping" with {} gives "event: ping", "data: {}"
    // and an empty line. The data must hold no raw line break, or it would spill out of its data
    // line.
    return QByteArray("event: ") + name + "\ndata: " + data + "\n\n";
}

// A long reply as the service streams it: text in small pieces, now and then a tool call whose
// input comes in fragments.
const QByteArray& longStream()
{
    // Built on the first call and kept, so both stream benchmarks read the same bytes and neither
    // times the building if it asks before its loop.
    static const QByteArray bytes = [] {
        QByteArray out = sseEvent("message_start",
                                  R"({"type":"message_start","message":{"id":"msg_1","type":"message","role":"assistant",)"
                                  R"("model":"claude-sonnet-5","content":[],"usage":{"input_tokens":1200,)"
                                  R"("cache_creation_input_tokens":10,"cache_read_input_tokens":5000,"output_tokens":1}}})");
        // The doubled backslash puts a JSON escape, not a real line break, into the stream, so the
        // event stays on one line and the reader has something to unescape.
        const QList<QByteArray> pieces{"ボードの", "付箋を", " three ", "並べ替えました。", "\\n次に", "線を", "引きます", "。"};
        int index = 0;
        // The size is checked once per round, so the stream ends up to one round (roughly 50 KB)
        // past 20 MB. A round uses two block indexes, one for text and one for the tool call: 0
        // and 1, then 2 and 3.
        while (out.size() < 20 * 1000 * 1000) {
            out += sseEvent("content_block_start", R"({"type":"content_block_start","index":)" + QByteArray::number(index) +
                                                       R"(,"content_block":{"type":"text","text":""}})");
            for (int i = 0; i < 400; ++i)
                out += sseEvent("content_block_delta", R"({"type":"content_block_delta","index":)" + QByteArray::number(index) +
                                                           R"(,"delta":{"type":"text_delta","text":")" + pieces[i % pieces.size()] + "\"}}");
            out += sseEvent("content_block_stop", R"({"type":"content_block_stop","index":)" + QByteArray::number(index) + "}");
            ++index;
            out += sseEvent("content_block_start", R"({"type":"content_block_start","index":)" + QByteArray::number(index) +
                                                       R"(,"content_block":{"type":"tool_use","id":"toolu_)" + QByteArray::number(index) +
                                                       R"(","name":"create_nodes","input":{}}})");
            // The cuts fall inside a key ("ite" and "ms") and inside a string, so no fragment
            // parses alone. Unescaped and joined they give one object whose items list holds one
            // note.
            for (const char* fragment : {R"({\"ite)", R"(ms\": [{\"kind\": \"note\", )", R"(\"text\": \"日本語)", R"(の付箋\"}]})"})
                out += sseEvent("content_block_delta", R"({"type":"content_block_delta","index":)" + QByteArray::number(index) +
                                                           R"(,"delta":{"type":"input_json_delta","partial_json":")" + fragment + "\"}}");
            out += sseEvent("content_block_stop", R"({"type":"content_block_stop","index":)" + QByteArray::number(index) + "}");
            out += sseEvent("ping", R"({"type": "ping"})");
            ++index;
        }
        out += sseEvent("message_delta", R"({"type":"message_delta","delta":{"stop_reason":"tool_use"},"usage":{"output_tokens":90000}})");
        out += sseEvent("message_stop", R"({"type":"message_stop"})");
        return out;
    }();
    return bytes;
}

constexpr qsizetype readSlice = 16 * 1024; // what a network read hands over

void BM_StreamLinesThroughSimdjson(benchmark::State& state)
{
    const QByteArray& stream = longStream();
    // The parser outlives the iterations, so its buffers are allocated once and the anchor shows
    // parsing rather than allocation.
    simdjson::dom::parser parser;
    for (auto _ : state) {
        size_t parsed = 0;
        qsizetype start = 0;
        while (start < stream.size()) {
            // A last line without a line break runs to the end of the stream; `start` then lands
            // past the end and the loop stops.
            qsizetype end = stream.indexOf('\n', start);
            if (end < 0)
                end = stream.size();
            const QByteArrayView line = QByteArrayView(stream).sliced(start, end - start);
            if (line.startsWith("data: ")) {
                simdjson::dom::element root;
                // Six is the length of "data: ". The event and blank lines are split off but not
                // parsed.
                if (parser.parse(line.data() + 6, size_t(line.size() - 6)).get(root) == simdjson::SUCCESS)
                    ++parsed;
                benchmark::DoNotOptimize(root);
            }
            start = end + 1;
        }
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
    state.counters["MB"] = double(stream.size()) / 1e6;
}
BENCHMARK(BM_StreamLinesThroughSimdjson)->Unit(benchmark::kMillisecond);

void BM_StreamReader(benchmark::State& state)
{
    const QByteArray& stream = longStream();
    for (auto _ : state) {
        // A new reader for each pass, since one reader takes a single reply from its first slice
        // to finish().
        AnthropicStreamReader reader(QStringLiteral("claude-sonnet-5"));
        QList<ModelEvent> events;
        qsizetype delivered = 0;
        // 20 MB in slices of 16,384 bytes makes about 1,220 feeds. The cuts ignore lines and
        // characters, so the reader has to carry a partial line, even a partial UTF-8 character,
        // into the next feed. The last slice is what remains.
        for (qsizetype at = 0; at < stream.size(); at += readSlice) {
            (void)reader.feed(QByteArrayView(stream).sliced(at, std::min(readSlice, stream.size() - at)), events);
            delivered += events.size(); // handed on as they come
            events.clear();
        }
        // finish() must run before the emptiness test, as it may add events. The list was cleared
        // after the last feed, so anything in it now came from finish() itself.
        if (!reader.finish(events) || events.isEmpty())
            state.SkipWithError("the stream did not finish");
        benchmark::DoNotOptimize(delivered);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
    state.counters["MB"] = double(stream.size()) / 1e6;
}
BENCHMARK(BM_StreamReader)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- size estimate and body

QString picture(int bytes, int width, int height)
{
    // The length is given because the literal holds null bytes: 8 of signature, 4 of chunk length
    // and 4 of chunk name make 16.
    QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // Width and height follow as big-endian 32-bit numbers, at offsets 16 and 20: 1596 becomes 00
    // 00 06 3C and 996 becomes 00 00 03 E4. A reader of the header finds real dimensions there,
    // though the bytes after them are no image.
    for (const int side : {width, height})
        for (int shift : {24, 16, 8, 0})
            png += char((side >> shift) & 0xff);
    // The fixed seed gives the same filler on each run. Random bytes pad the picture to `bytes`;
    // 307,200 bytes become 409,600 characters of base64.
    QRandomGenerator random(3);
    while (png.size() < bytes)
        png += char(random.bounded(256));
    return QString::fromLatin1(png.toBase64());
}

const ModelRequest& longConversation()
{
    static const ModelRequest request = [] {
        ModelRequest r;
        r.model = QStringLiteral("claude-sonnet-5");
        r.system = QString(6000, u'指');
        r.turns.append(ChatTurn{ChatRole::user, {ContentBlock::text(QStringLiteral("［今の状態］ボード「設計」要素 40 件\n図を直して"))}});
        const JSONValue input = *JSONValue::parse(QByteArrayView(R"({"items":[{"kind":"note","text":"付箋","x":10,"y":20}],"plan":true})"));
        // One opening turn and two per round make 301 turns. The id ties each tool call to the
        // result in the turn after it.
        for (int round = 0; round < 150; ++round) {
            const QString id = QStringLiteral("toolu_%1").arg(round);
            r.turns.append(ChatTurn{ChatRole::assistant,
                                    {ContentBlock::text(QStringLiteral("次は配置を試します。") + QString::number(round)),
                                     ContentBlock::toolUse(id, QStringLiteral("create_nodes"), input)}});
            // True for rounds 25, 75 and 125, which gives the three pictures; the other 147 rounds
            // answer with 1,500 characters of text.
            if (round % 50 == 25)
                r.turns.append(ChatTurn{ChatRole::user, {ContentBlock::toolResultImages(id, QStringLiteral("描いた"),
                                                                                       {picture(300 * 1024, 1596, 996)}, false)}});
            else
                r.turns.append(ChatTurn{ChatRole::user, {ContentBlock::toolResult(id, QString(1500, u'結'), false)}});
        }
        return r;
    }();
    return request;
}

void BM_RequestBodyWrite(benchmark::State& state)
{
    // The body is built before the loop, so the anchor times the write alone.
    const JSONValue body = AnthropicProvider::body(longConversation());
    qsizetype size = 0;
    for (auto _ : state) {
        const std::optional<QByteArray> text = body.encoded(false);
        size = text->size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["MB"] = double(size) / 1e6;
}
BENCHMARK(BM_RequestBodyWrite)->Unit(benchmark::kMillisecond);

void BM_EstimateAndBody(benchmark::State& state)
{
    const ModelRequest& request = longConversation();
    for (auto _ : state) {
        const qint64 tokens = AgentRunner::estimatedTokens(request.turns);
        // The body is built as a JSON value and not written out here; that write is what
        // BM_RequestBodyWrite times.
        const JSONValue body = AnthropicProvider::body(request);
        benchmark::DoNotOptimize(tokens);
        benchmark::DoNotOptimize(body);
    }
    state.counters["tokens"] = double(AgentRunner::estimatedTokens(request.turns));
}
BENCHMARK(BM_EstimateAndBody)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- a streamed reply

void BM_TextPiecesCopiedAfterEach(benchmark::State& state)
{
    const int pieces = int(state.range(0));
    for (auto _ : state) {
        ChatMessage message(ChatMessage::Role::assistant, {}, {}, std::nullopt, std::nullopt, true);
        ChatMessage reported;
        for (int i = 0; i < pieces; ++i) {
            message.appendText(u"ボードの付箋を並べ替え");
            // Copying after each piece shows whether a change costs in proportion to the text so
            // far. Ten times the pieces would then take about 100 times as long, against about 10
            // times at a steady cost per piece; the limit of 15 tells the two apart.
            reported = message; // the copy each change hands to the sessions model
        }
        benchmark::DoNotOptimize(reported);
    }
}
BENCHMARK(BM_TextPiecesCopiedAfterEach)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the usage ledger

struct LedgerFiles {
    // Members are initialized in this order, so the folder exists before the path is built from
    // it, and it is removed with the struct.
    QTemporaryDir folder;
    QString file = folder.path() + QStringLiteral("/usage.json");
    QByteArray bytes;

    LedgerFiles()
    {
        QList<UsageRecord> records;
        // Records lie a minute apart and their token counts differ, from 1,200 to 21,199, so the
        // lines of the file are not all alike.
        for (int i = 0; i < 20000; ++i)
            records.append({QUuid::createUuid(), Date{800000000.0 + i * 60}, QStringLiteral("claude-sonnet-5"),
                            {1200 + i, 300, 10, 5000}, 0.0123, QStringLiteral("chat")});
        bytes = usageFileText(records);
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
    }
};

void BM_LedgerBytesAtomicWrite(benchmark::State& state)
{
    LedgerFiles files;
    // Writes the whole file again in each pass, with the bytes the ledger file started from.
    for (auto _ : state)
        benchmark::DoNotOptimize(SafeFile::writeAtomically(files.file, files.bytes, 0600));
    state.counters["MB"] = double(files.bytes.size()) / 1e6;
}
BENCHMARK(BM_LedgerBytesAtomicWrite)->Unit(benchmark::kMillisecond);

void BM_LedgerAdd(benchmark::State& state)
{
    LedgerFiles files;
    UsageLedger ledger(files.file);
    // One minute after the last stored record, whose index is 19,999, so the new one belongs at
    // the end.
    const Date at{800000000.0 + 20000 * 60};
    // The ledger is kept across iterations, so records pile up as the loop runs; the counter tells
    // how many it held at the end.
    for (auto _ : state)
        ledger.add(QStringLiteral("claude-sonnet-5"), {1200, 300, 10, 5000}, QStringLiteral("chat"), at);
    state.counters["records"] = double(ledger.records().size());
}
BENCHMARK(BM_LedgerAdd)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the line diff

struct DiffTexts {
    QStringList old;
    QStringList new_;
    QTemporaryDir folder;
    // Encoded names, because posix_spawnp takes plain C strings. They are built from the folder,
    // so they have to stay below it.
    QByteArray oldFile = QFile::encodeName(folder.path() + QStringLiteral("/old.txt"));
    QByteArray newFile = QFile::encodeName(folder.path() + QStringLiteral("/new.txt"));

    // 20,000 lines; 2,000 of them replaced, spread out: 4,000 edits.
    DiffTexts()
    {
        QRandomGenerator random(11);
        for (int i = 0; i < 20000; ++i)
            old.append(QStringLiteral("    let value%1 = compute(%2, \"行 %1\");").arg(i).arg(i % 97));
        new_ = old;
        QList<int> positions;
        for (int i = 0; i < 20000; ++i)
            positions.append(i);
        // Taking the first 2,000 of the shuffled positions replaces 2,000 different lines, none
        // twice. Each counts as one removal and one insertion, hence 4,000 edits. The fixed seed
        // keeps the positions the same for each DiffTexts.
        std::shuffle(positions.begin(), positions.end(), std::mt19937(5));
        for (int i = 0; i < 2000; ++i)
            new_[positions[i]] = QStringLiteral("    changed %1;").arg(i);
        const auto write = [](const QByteArray& path, const QStringList& lines) {
            QFile out(QFile::decodeName(path));
            out.open(QIODevice::WriteOnly);
            out.write(lines.join(u'\n').toUtf8() + '\n');
        };
        write(oldFile, old);
        write(newFile, new_);
    }

    // The views point into the strings of `lines`, so that list must outlive them and stay
    // unchanged.
    QList<QStringView> views(const QStringList& lines) const
    {
        QList<QStringView> out;
        for (const QString& line : lines)
            out.append(line);
        return out;
    }
};

// A figure of /proc/self/status in kB ("VmRSS", "VmHWM").
double statusKB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // For "VmRSS:" and a line such as "VmRSS:", a tab and "123456 kB", the cut drops the name
        // and the tab, and the first word left is 123456. The caller's name includes the colon. A
        // field that is not found gives 0.
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field)) + 1).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

// How far `work` raises this process's resident memory, in MB: the heap's free pages are handed
// back first and the peak mark is set to what is resident now.
double peakMB(const std::function<void()>& work)
{
    ::malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return -1;
    // QFile buffers the write, so the 5 reaches the kernel on closing. This has to come before the
    // starting figure is read and the work begins.
    clear.close();
    const double before = statusKB("VmRSS:");
    work();
    // The peak is the whole process's, so memory resident beforehand is subtracted: 102,400 kB
    // before and a peak of 153,600 kB give 50 MB. A result of -1 means the mark could not be
    // reset.
    return (statusKB("VmHWM:") - before) / 1024.0;
}

void BM_LineDiffOps(benchmark::State& state)
{
    // The framework may call this function several times while it settles the iteration count;
    // static keeps the texts and the peak figure from the first call.
    static const DiffTexts texts;
    const QList<QStringView> old = texts.views(texts.old), new_ = texts.views(texts.new_);
    // Measured in a run of its own before the timed loop, so trimming the heap and reading /proc
    // do not count as diff time.
    static const double peak = peakMB([&] { benchmark::DoNotOptimize(LineDiff::ops(old, new_, 4000)); });
    qsizetype edits = 0;
    for (auto _ : state) {
        // The limit equals the edits the texts were made with, so the search goes the full
        // distance. More replaced lines in DiffTexts would need a higher limit here and in the
        // peak run.
        const auto script = LineDiff::ops(old, new_, 4000);
        if (!script)
            state.SkipWithError("no script within 4000 edits");
        else
            edits = std::count_if(script->begin(), script->end(), [](const LineDiff::Op& op) { return op.kind != LineDiff::Op::Kind::equal; });
        benchmark::DoNotOptimize(script);
    }
    state.counters["edits"] = double(edits);
    state.counters["peakMB"] = peak;
}
BENCHMARK(BM_LineDiffOps)->Unit(benchmark::kMillisecond);

void BM_GNUDiff(benchmark::State& state)
{
    // A separate object from the one in BM_LineDiffOps, but the same texts, since their making is
    // fixed.
    static const DiffTexts texts;
    for (auto _ : state) {
        pid_t child = 0;
        char program[] = "diff";
        char* arguments[] = {program, const_cast<char*>(texts.oldFile.constData()), const_cast<char*>(texts.newFile.constData()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptor 1 is the child's standard output: diff still formats its whole result, but
        // nobody has to read it.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&child, program, &actions, nullptr, arguments, environ) != 0)
            state.SkipWithError("GNU diff could not be started");
        posix_spawn_file_actions_destroy(&actions);
        // Waiting inside the loop makes an iteration last until diff has ended, and collects the
        // child. Its exit status is not looked at; diff returns 1 for files that differ, as these
        // do.
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    // Peak memory is taken once, after the timed loop, through the small helper program, which
    // prints diff's peak in kilobytes; dividing by 1024 gives the MB that BM_LineDiffOps reports.
    // Output that is no number counts as 0.
    QProcess measure;
    measure.start(wexly::build::program("bench_peak_memory"),
                  {QStringLiteral("diff"), QFile::decodeName(texts.oldFile), QFile::decodeName(texts.newFile)});
    measure.waitForFinished();
    state.counters["peakMB"] = measure.readAllStandardOutput().trimmed().toDouble() / 1024.0;
}
BENCHMARK(BM_GNUDiff)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace agent_records_bench
