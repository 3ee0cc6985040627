// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile shapes beside plain anchors of the same size, each pair in one run:
// - one edit inside 5 000 nested frames and inside a loop of 10 000 frames, beside the same
//   edit on a board of as many frames side by side;
// - measuring a megabyte without a break opportunity, beside a megabyte of words;
// - the layout report over 3 000 notes on one spot, beside 3 000 spread ones;
// - the band grid of 10 000 lanes and steps derived from the cards, beside stored sizes;
// - the load-time repairs of 10 000, 20 000 and 100 000-node boards, alone and with the read,
//   beside the plain read;
// - an edit beside a table of 100 000 rows, which must not measure the table, and an edit of
//   one of its cells, which measures only that row; a font-size edit of a table of up to
//   100 000 rows beside measuring it once;
// - balanced columns of 8 000 blocks in 4 000 columns;
// - an edit in a frame of 2 500 to 20 000 notes balanced into many columns, beside the same
//   edit with the frame laid out as one column.
#include "domain/board/Activity.h"
#include "domain/board/Board.h"
#include "domain/board/BoardCommand.h"
#include "domain/board/BoardError.h"
#include "domain/board/BoardFile.h"
#include "domain/content/TextMeasurer.h"
#include "domain/core/Expected.h"
#include "domain/core/IdHash.h"
#include "domain/edit/BoardMigrations.h"
#include "domain/geometry/LayoutCore.h"
#include "domain/geometry/ShapeReport.h"
#include "domain/layout/BoardBand.h"
#include "domain/layout/LayoutEngine.h"
#include "domain/table/TableEditing.h"
#include "domain/table/TableSizing.h"
#include "support/BoardJSONGenerator.h"

#include <QtGui/QFont>

#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace hostile_board_bench {

using namespace wexly;

namespace {

QUuid numbered(quint32 n) { return QUuid(n, 0x2000, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0); }

const Author person = Author::human(QStringLiteral("佐藤"));

BoardNode makeNode(quint32 n, NodeKind kind, Rect frame, std::optional<quint32> parent, JSONObject props)
{
    BoardNode node;
    node.id = numbered(n);
    node.kind = kind;
    node.frame = frame;
    if (parent)
        node.parent = numbered(*parent);
    node.props = std::move(props);
    node.author = person;
    return node;
}

enum class Shape { nested, looped, flat };

// Free frames 1..count and a note (0) in frame 1: each frame inside the next, the last
// inside the first, or all side by side.
Board frames(quint32 count, Shape shape)
{
    Board board;
    board.id = numbered(0xB0A4D);
    for (quint32 k = 1; k <= count; ++k) {
        std::optional<quint32> parent;
        if (shape != Shape::flat && k < count)
            parent = k + 1;
        else if (shape == Shape::looped)
            parent = 1;
        const double x = shape == Shape::flat ? 500.0 * k : 0;
        board.nodes.append(makeNode(k, NodeKind::frame, {x, 0, 400, 300}, parent, JSONObject{}));
    }
    board.nodes.append(makeNode(0, NodeKind::note, {500, 20, 120, 96}, 1, JSONObject{{"text", "付箋"}}));
    return board;
}

void editInFrames(benchmark::State& state, Shape shape)
{
    Board board = frames(quint32(state.range(0)), shape);
    double height = 96;
    for (auto _ : state) {
        height = height == 96 ? 200 : 96;
        auto result = board.apply({BoardCommand::update(numbered(0), {}, Rect(500, 20, 120, height))}, person);
        if (!result)
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(result);
    }
}

void BM_EditFlatFrames(benchmark::State& state) { editInFrames(state, Shape::flat); }
void BM_EditNestedFrames(benchmark::State& state) { editInFrames(state, Shape::nested); }
void BM_EditLoopedFrames(benchmark::State& state) { editInFrames(state, Shape::looped); }
BENCHMARK(BM_EditFlatFrames)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditNestedFrames)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditLoopedFrames)->Arg(10000)->Unit(benchmark::kMillisecond);

QString megabyte(bool words)
{
    static const QString alphabet = QStringLiteral("AbCdEfGhIjKlMnOpQrStUvWxYz0123456789");
    QString text;
    text.reserve(1 << 20);
    for (qsizetype i = 0; i < (1 << 20); ++i)
        text.append(words && i % 8 == 7 ? QChar(u' ') : alphabet[i % alphabet.size()]);
    return text;
}

void measure(benchmark::State& state, bool words)
{
    const QString text = megabyte(words);
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPointSizeF(15);
    const QtTextMeasurer measurer;
    for (auto _ : state)
        benchmark::DoNotOptimize(measurer.wrappedHeight(text, font, 0, 240));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

void BM_MeasureMegabyteOfWords(benchmark::State& state) { measure(state, true); }
void BM_MeasureMegabyteUnbroken(benchmark::State& state) { measure(state, false); }
BENCHMARK(BM_MeasureMegabyteOfWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasureMegabyteUnbroken)->Unit(benchmark::kMillisecond);

void report(benchmark::State& state, bool stacked)
{
    Board board;
    IdSet touched;
    for (quint32 i = 0; i < quint32(state.range(0)); ++i) {
        const double x = stacked ? 0 : 200.0 * (i % 100), y = stacked ? 0 : 200.0 * (i / 100);
        board.nodes.append(makeNode(i + 1, NodeKind::note, {x, y, 120, 96}, {}, JSONObject{{"text", "付箋"}}));
        touched.insert(numbered(i + 1));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ShapeReport::make(board, touched));
}

void BM_ReportSpreadNotes(benchmark::State& state) { report(state, false); }
void BM_ReportStackedNotes(benchmark::State& state) { report(state, true); }
BENCHMARK(BM_ReportSpreadNotes)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportStackedNotes)->Arg(3000)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The band grid of a frame with 10 000 lanes and steps and a card in a few cells: derived
// from the cards (no stored sizes), beside the same frame with its sizes stored.
BoardNode bandFrame(bool storedSizes)
{
    QStringList lanes, steps;
    JSONArray laneSizes, stepSizes;
    for (int i = 0; i < 10000; ++i) {
        lanes.append(QStringLiteral("L%1").arg(i));
        steps.append(QStringLiteral("S%1").arg(i));
        laneSizes.append(160);
        stepSizes.append(200);
    }
    JSONObject props{{"mode", "swimlane"}, {"lanes", lanes.join(u'|')}, {"steps", steps.join(u'|')}};
    if (storedSizes) {
        props.insert(QStringLiteral("laneSizes"), JSONValue(laneSizes));
        props.insert(QStringLiteral("stepSizes"), JSONValue(stepSizes));
    }
    return makeNode(1, NodeKind::frame, {0, 0, 4000, 3000}, {}, props);
}

QList<BoardNode> bandCards()
{
    QList<BoardNode> cards;
    for (quint32 i = 0; i < 100; ++i) {
        const QString lane = QStringLiteral("L%1").arg(i * 97), step = QStringLiteral("S%1").arg(i * 89);
        cards.append(makeNode(10 + i, NodeKind::note, {0, 0, 120, 96}, 1, JSONObject{{"lane", lane}, {"step", step}}));
    }
    return cards;
}

void BM_BandGridStoredSizes(benchmark::State& state)
{
    const BoardNode frame = bandFrame(true);
    const QList<BoardNode> cards = bandCards();
    for (auto _ : state)
        benchmark::DoNotOptimize(LayoutEngine::lanesGrid(frame, cards));
}
void BM_BandGridDerived(benchmark::State& state)
{
    const BoardNode frame = bandFrame(false);
    const QList<BoardNode> cards = bandCards();
    for (auto _ : state)
        benchmark::DoNotOptimize(LayoutEngine::lanesGrid(frame, cards));
}
BENCHMARK(BM_BandGridStoredSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BandGridDerived)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// Reading a generated board file, beside reading it and running the load-time repairs.
const QByteArray& boardFile(int nodes)
{
    static QHash<int, QByteArray> files;
    if (!files.contains(nodes))
        files.insert(nodes, bench::generateBoardFile(nodes));
    return files[nodes];
}

void BM_LoadPlainRead(benchmark::State& state)
{
    const QByteArray& file = boardFile(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(readBoard(QByteArrayView(file)));
}
void BM_LoadReadAndRepair(benchmark::State& state)
{
    const QByteArray& file = boardFile(int(state.range(0)));
    for (auto _ : state) {
        auto board = readBoard(QByteArrayView(file));
        if (!board) {
            state.SkipWithError("the board file did not read");
            return;
        }
        benchmark::DoNotOptimize(repairAfterReading(*board));
    }
}
double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The repairs alone on a freshly read board, as the store runs them, with the plain read of
// the same file timed in the same round as the anchor: both see the same machine.
void BM_LoadRepairsBesideRead(benchmark::State& state)
{
    const QByteArray& file = boardFile(int(state.range(0)));
    // Once untimed first, so that every size is timed with its texts measured already, as a
    // board read again after an outside change is; the largest runs only a few rounds.
    if (auto warm = readBoard(QByteArrayView(file)))
        repairAfterReading(*warm);
    double fastestRead = 1e9, fastestRepairs = 1e9, reads = 0, repairs = 0;
    std::vector<double> ratios; // of each round, whose two halves ran back to back
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        {
            auto plain = readBoard(QByteArrayView(file));
            benchmark::DoNotOptimize(plain);
        }
        const double read = secondsSince(start);
        auto board = readBoard(QByteArrayView(file));
        if (!board) {
            state.SkipWithError("the board file did not read");
            return;
        }
        start = std::chrono::steady_clock::now();
        // What the repairs hand back (the board before the conversion) is kept by the store as
        // a version of the board, not freed as part of opening it.
        LoadRepairs repaired = repairAfterReading(*board);
        const double repair = secondsSince(start);
        benchmark::DoNotOptimize(repaired);
        state.SetIterationTime(repair); // the time column shows the repairs alone
        fastestRead = std::min(fastestRead, read);
        fastestRepairs = std::min(fastestRepairs, repair);
        reads += read;
        repairs += repair;
        ratios.push_back(repair / read);
    }
    std::sort(ratios.begin(), ratios.end());
    if (!ratios.empty())
        state.counters["x_read_median"] = ratios[ratios.size() / 2];
    state.counters["read_ms"] = fastestRead * 1000;
    state.counters["x_read_fastest"] = fastestRepairs / fastestRead;
    state.counters["x_read_total"] = repairs / reads;
}
BENCHMARK(BM_LoadPlainRead)->Arg(10000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadReadAndRepair)->Arg(10000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRepairsBesideRead)->Arg(10000)->Arg(20000)->Arg(100000)->UseManualTime()->MinTime(2)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// An edit beside a table of 100 000 rows of 10 cells, and an edit of one cell of it.
Board largeTableBoard()
{
    JSONArray rows;
    rows.reserve(100000);
    for (int r = 0; r < 100000; ++r) {
        JSONArray row;
        for (int c = 0; c < 10; ++c)
            row.append(QStringLiteral("r%1c%2").arg(r).arg(c));
        rows.append(JSONValue(std::move(row)));
    }
    Board board;
    board.id = numbered(0xB0A4D);
    board.nodes.append(makeNode(1, NodeKind::table, {0, 0, 800, 600}, {}, JSONObject{{"cells", JSONValue(rows)}}));
    board.nodes.append(makeNode(2, NodeKind::note, {1000, 0, 120, 96}, {}, JSONObject{{"text", "付箋"}}));
    return board;
}

void BM_EditBesideLargeTable(benchmark::State& state)
{
    Board board = largeTableBoard();
    double x = 1000;
    for (auto _ : state) {
        x = x == 1000 ? 1008 : 1000;
        auto result = board.apply({BoardCommand::update(numbered(2), {}, Rect(x, 0, 120, 96))}, person);
        if (!result)
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(result);
    }
}
// An edit of one cell of that table, the texts differing on every round, beside the edit
// next to it: only the changed row is measured again.
void BM_EditLargeTableCell(benchmark::State& state)
{
    Board board = largeTableBoard();
    benchmark::DoNotOptimize(TableMetrics::size(board.node(numbered(1))->props)); // measured once, as on opening
    int round = 0;
    for (auto _ : state) {
        const QString text = QStringLiteral("edit %1").arg(++round);
        const JSONObject props = TableMetrics::writing(board.node(numbered(1))->props, 50000, 3, {{text}});
        auto result = board.apply({BoardCommand::update(numbered(1), props)}, person);
        if (!result)
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(result);
    }
}
// Measuring the whole table afresh, as every edit of it did while the measures were kept
// under the whole props.
void BM_MeasureLargeTable(benchmark::State& state)
{
    const Board board = largeTableBoard();
    for (auto _ : state) {
        // Another measurer each round, so that nothing measured before is used.
        const ScopedTextMeasurer fresh(std::make_shared<QtTextMeasurer>());
        benchmark::DoNotOptimize(TableMetrics::size(board.node(numbered(1))->props));
    }
}
// A font-size edit of a table of 25 000, 50 000 and 100 000 rows of 10 cells: every cell is
// measured again at the new size. Beside it, the plain anchor: measuring the same table once
// with nothing measured before.
Board tableOfRows(int rows)
{
    JSONArray cells;
    cells.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        JSONArray row;
        for (int c = 0; c < 10; ++c)
            row.append(QStringLiteral("r%1c%2").arg(r).arg(c));
        cells.append(JSONValue(std::move(row)));
    }
    Board board;
    board.id = numbered(0xB0A4D);
    board.nodes.append(makeNode(1, NodeKind::table, {0, 0, 800, 600}, {}, JSONObject{{"cells", JSONValue(cells)}}));
    return board;
}
void BM_EditTableFontSize(benchmark::State& state)
{
    Board board = tableOfRows(int(state.range(0)));
    benchmark::DoNotOptimize(TableMetrics::size(board.node(numbered(1))->props)); // measured once, as on opening
    int size = 15;
    for (auto _ : state) {
        size = size == 15 ? 20 : 15;
        auto result = board.apply({BoardCommand::update(numbered(1), JSONObject{{"fontSize", size}})}, person);
        if (!result)
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(result);
    }
}
void BM_MeasureTableOnce(benchmark::State& state)
{
    const Board board = tableOfRows(int(state.range(0)));
    for (auto _ : state) {
        const ScopedTextMeasurer fresh(std::make_shared<QtTextMeasurer>());
        benchmark::DoNotOptimize(TableMetrics::size(board.node(numbered(1))->props));
    }
}
BENCHMARK(BM_EditTableFontSize)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MeasureTableOnce)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK(BM_EditBesideLargeTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditLargeTableCell)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasureLargeTable)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

namespace {

// Balancing 8 000 blocks into 4 000 columns: 16 million splits, of which only some columns'
// costs are kept.
void BM_BalancedColumnsManyColumns(benchmark::State& state)
{
    std::vector<double> heights(8000);
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i] = 40.0 + double((i * 37) % 90);
    for (auto _ : state)
        benchmark::DoNotOptimize(LayoutCore::balancedColumns(heights, 16, 4000));
}
BENCHMARK(BM_BalancedColumnsManyColumns)->Unit(benchmark::kMillisecond);

// An edit of one child of a frame of 2 500, 5 000 and 10 000 notes balanced into columns no
// taller than 600 (one column per six notes or so), beside the same edit of the same frame
// laid out as one plain column.
Board columnsFrame(int children, bool balanced, bool irregular = false)
{
    Board board;
    board.id = numbered(0xB0A4D);
    JSONObject props{{"layout", balanced ? "columns" : "column"}};
    if (balanced)
        props.insert(QStringLiteral("maxHeight"), 600);
    board.nodes.append(makeNode(1, NodeKind::frame, {0, 0, 4000, 3000}, {}, props));
    for (int i = 0; i < children; ++i) {
        // Irregular: heights from 40 to 400 in no short pattern.
        const double height = irregular ? 40.0 + double((quint64(i) * 2654435761u) % 361) : 40.0 + double((i * 37) % 90);
        board.nodes.append(makeNode(quint32(10 + i), NodeKind::note, {0, 0, 120, height}, 1, JSONObject{{"text", "付箋"}}));
    }
    (void)board.apply({BoardCommand::update(numbered(1), std::nullopt)}, person);
    return board;
}

void editColumns(benchmark::State& state, bool balanced)
{
    Board board = columnsFrame(int(state.range(0)), balanced);
    double height = 96;
    for (auto _ : state) {
        height = height == 96 ? 130 : 96;
        auto result = board.apply({BoardCommand::update(numbered(15), {}, Rect(0, 0, 120, height))}, person);
        if (!result)
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(result);
    }
}
void BM_EditBalancedColumns(benchmark::State& state) { editColumns(state, true); }
void BM_EditPlainColumn(benchmark::State& state) { editColumns(state, false); }
BENCHMARK(BM_EditBalancedColumns)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditPlainColumn)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The same edit of a balanced frame of 2 500 to 20 000 notes beside the plain column in one
// run: "x_plain" is the balanced edit's best of five over the plain one's; with irregular
// heights (second argument 1) the search that follows only the states a best split can pass
// through keeps too many of them.
void BM_EditBalancedBesidePlain(benchmark::State& state)
{
    const int children = int(state.range(0));
    const bool irregular = state.range(1) != 0;
    const auto best = [&](bool balanced) {
        Board board = columnsFrame(children, balanced, irregular);
        double height = 96, least = 1e9;
        for (int run = 0; run < 5; ++run) {
            height = height == 96 ? 130 : 96;
            const auto start = std::chrono::steady_clock::now();
            auto result = board.apply({BoardCommand::update(numbered(15), {}, Rect(0, 0, 120, height))}, person);
            least = std::min(least, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            if (!result)
                state.SkipWithError("refused");
        }
        return least;
    };
    double balanced = 0, plain = 0;
    for (auto _ : state) {
        balanced = best(true);
        plain = best(false);
    }
    state.counters["balanced_ms"] = balanced * 1000;
    state.counters["plain_ms"] = plain * 1000;
    state.counters["x_plain"] = balanced / plain;
}
BENCHMARK(BM_EditBalancedBesidePlain)
    ->ArgsProduct({{2500, 12000, 20000}, {0, 1}})
    ->ArgNames({"children", "irregular"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

} // namespace hostile_board_bench
