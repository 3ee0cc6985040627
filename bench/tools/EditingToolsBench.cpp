// SPDX-License-Identifier: GPL-3.0-or-later
// The agents' board editing tools beside applying the commands each call applied, on the same
// board ("x_apply"): create_nodes of 200 and 1,000 items (loose, in a free frame, slides into
// a deck, cards into a swimlane; at 1,000 also the multiple of the 200 figure, "x_200"),
// update_nodes of 500 moves, connect_nodes of 500 lines and edit_table of 100 operations on a
// 200 × 20 table.
#include "domain/board/Board.h"
#include "domain/content/BoardText.h"
#include "domain/core/Uuid.h"
#include "services/tools/BoardTools.h"
#include "services/tools/FakeToolHost.h"
#include "support/ThreadTime.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#include <time.h>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace editing_tools_bench {

using namespace wexly;

namespace {

using bench::bestSeconds;
using bench::threadSeconds;

// Written into each node on the starting board and passed to both the tool call and the replay, so
// the two sides run under one author.
const Author agent = Author::agent(QUuid::fromString(QStringLiteral("{5e551011-0000-4000-8000-000000000000}")),
                                   QStringLiteral("AI"));

// Predictable ids: n fills the first field, so nth(100) is 00000064-0000-4000-8000-000000000000.
// Nodes 1 to 3 are the frames, 4 is the table and the notes count up from 100, so no two nodes
// share an id and the input builders can name a node without looking at the board.
QUuid nth(unsigned n) { return QUuid(n, 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0); }

// Fills what every node here needs and leaves the props to the caller. Without a parent the node
// stands at the top level, as all nodes of the starting board do.
BoardNode made(QUuid id, NodeKind kind, Rect frame, std::optional<QUuid> parent = {})
{
    BoardNode node;
    node.id = id;
    node.kind = kind;
    node.frame = frame;
    node.parent = parent;
    node.author = agent;
    return node;
}

// A board with a free frame, a deck and a swimlane, and `notes` loose notes far to the right.
Board startBoard(int notes)
{
    Board board;
    board.id = nth(0xB0);
    board.name = QStringLiteral("計測");
    BoardNode free = made(nth(1), NodeKind::frame, {0, 0, 800, 600});
    free.props.insert(QStringLiteral("title"), JSONValue("自由"));
    BoardNode deck = made(nth(2), NodeKind::frame, {0, 1000, 1100, 650});
    deck.props.insert(QStringLiteral("title"), JSONValue("資料"));
    deck.props.insert(QStringLiteral("deck"), JSONValue(true));
    deck.props.insert(QStringLiteral("layout"), JSONValue("flow"));
    BoardNode band = made(nth(3), NodeKind::frame, {0, 2000, 1200, 600});
    band.props.insert(QStringLiteral("title"), JSONValue("帯"));
    band.props.insert(QStringLiteral("mode"), JSONValue("swimlane"));
    band.props.insert(QStringLiteral("layout"), JSONValue("lanes"));
    // The lanes and steps are lists split by "|". The swimlane cards made in items() name their
    // lane and step with these same words, so change both together.
    band.props.insert(QStringLiteral("lanes"), JSONValue("A|B|C"));
    band.props.insert(QStringLiteral("steps"), JSONValue("1|2|3|4"));
    board.nodes = {free, deck, band};
    // Notes stand 40 to a row, 140 apart and 120 × 96 in size, so they never overlap. Note 85 is
    // in column 5 of row 2, at x 3700 and y 280. The frames end at x 1200, well left of the first
    // note at 3000.
    for (int i = 0; i < notes; ++i) {
        BoardNode note = made(nth(100 + unsigned(i)), NodeKind::note, {3000 + 140.0 * (i % 40), 140.0 * (i / 40), 120, 96});
        note.props.insert(QStringLiteral("text"), JSONValue(QStringLiteral("付箋 %1").arg(i)));
        board.nodes.append(note);
    }
    return board;
}

// Writes the create_nodes input as JSON text. The parent ids must be those startBoard gives the
// free frame, the deck and the swimlane; placement 0 names no parent.
QString items(int count, int placement)
{
    QStringList out;
    const QString free = uuidString(nth(1)), deck = uuidString(nth(2)), band = uuidString(nth(3));
    for (int i = 0; i < count; ++i) {
        switch (placement) {
        case 0:
            out.append(QStringLiteral(R"({"kind":"note","props":{"text":"項目 %1"}})").arg(i));
            break;
        case 1:
            out.append(QStringLiteral(R"({"kind":"note","parent":"%1","props":{"text":"項目 %2"}})").arg(free).arg(i));
            break;
        case 2:
            out.append(QStringLiteral(R"({"kind":"frame","parent":"%1","props":{"title":"%2 枚目","slide":"16:9"}})")
                           .arg(deck)
                           .arg(i));
            break;
        default:
            // Lane and step cycle with periods 3 and 4, so twelve items in a row reach all twelve
            // cells once. Item 5 goes to lane C, step 2.
            out.append(QStringLiteral(R"({"kind":"note","parent":"%1","props":{"text":"項目 %2","lane":"%3","step":"%4"}})")
                           .arg(band)
                           .arg(i)
                           .arg(QChar(u'A' + i % 3))
                           .arg(1 + i % 4));
        }
    }
    return QStringLiteral(R"({"items":[%1]})").arg(out.join(u','));
}

// The call's time and that of applying what it applied, on copies of the same board.
struct Timed {
    // Both fields are the fastest run in seconds; apply is 1e9 when the tool applied nothing.
    double tool = 0;
    double apply = 0;
};

// Runs the tool first, then replays the commands it left in the host. With unmeasured set, the
// text caches are emptied before every run on both sides, so neither gains from texts measured
// earlier.
Timed timed(const Board& board, const QString& name, const JSONValue& input, int runs, bool unmeasured = false)
{
    test::FakeToolHost host;
    const double tool = bestSeconds(
        runs,
        [&] {
            // Each run gets the starting board again; otherwise a second run would meet nodes
            // already created, moved or deleted by the first.
            host.value = board;
            if (unmeasured)
                BoardText::clearCaches();
        },
        [&] {
            BoardTools::Outcome outcome = BoardTools::execute(name, input, host, agent);
            benchmark::DoNotOptimize(outcome);
        });
    // The huge divisor pushes x_apply close to zero: a tool time of 5 ms gives 5e-12. It also
    // avoids timing a replay with no commands in it.
    if (host.applied.isEmpty())
        return {tool, 1e9}; // a refusal: the anchor is missing, and the figure shows it
    // The commands come from the tool's last run. They fit the replay because that run began from
    // the same board the copy is reset to.
    const QList<BoardCommand> commands = host.lastCommands;
    Board copy;
    const double apply = bestSeconds(
        runs,
        [&] {
            copy = board;
            if (unmeasured)
                BoardText::clearCaches();
        },
        [&] {
            auto result = copy.apply(commands, agent, QStringLiteral("s"), std::nullopt);
            benchmark::DoNotOptimize(result);
        });
    return {tool, apply};
}

void BM_CreateNodesBeside(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int placement = int(state.range(1));
    const Board board = startBoard(200);
    // Parsed once, ahead of the loop, so reading the JSON text counts in neither figure. The
    // result is dereferenced unchecked: items() has to produce valid JSON.
    const JSONValue input = *JSONValue::parse(items(count, placement));
    Timed figure;
    for (auto _ : state)
        figure = timed(board, QStringLiteral("create_nodes"), input, 3);
    state.counters["x_apply"] = figure.tool / figure.apply;
    state.counters["tool_ms"] = figure.tool * 1000;
    // The 200 case is its own reference and gets no x_200. At 1,000 items linear growth would show
    // as 5.
    if (count > 200) {
        const Timed small = timed(board, QStringLiteral("create_nodes"), *JSONValue::parse(items(200, placement)), 3);
        state.counters["x_200"] = figure.tool / small.tool;
    }
}
// One iteration is enough because timed() repeats the work itself. The time the benchmark prints
// spans both sides and their resets; the counters hold the figures to compare.
BENCHMARK(BM_CreateNodesBeside)
    ->ArgsProduct({{200, 1000}, {0, 1, 2, 3}})
    ->ArgNames({"items", "placement"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// create_nodes at scale: loose notes, the tool beside applying its commands, and the growth
// from 2,000 items ("x_2000", linear would be 10 at 20,000 and 50 at 100,000). Both sides
// start with no text measured, as when an agent sends new texts: each measures every text.
void BM_CreateNodesScaling(benchmark::State& state)
{
    const int count = int(state.range(0));
    const Board board = startBoard(200);
    const JSONValue input = *JSONValue::parse(items(count, 0));
    // Only the 100,000 case runs once; 2,000 and 20,000 take the best of three.
    const int runs = count > 20000 ? 1 : 3;
    Timed figure;
    for (auto _ : state)
        figure = timed(board, QStringLiteral("create_nodes"), input, runs, true);
    state.counters["x_apply"] = figure.tool / figure.apply;
    state.counters["tool_ms"] = figure.tool * 1000;
    state.counters["apply_ms"] = figure.apply * 1000;
    // The reference also clears the text caches and starts from the same 200 notes, so the number
    // of items is the only difference.
    if (count > 2000) {
        const Timed small = timed(board, QStringLiteral("create_nodes"), *JSONValue::parse(items(2000, 0)), 3, true);
        state.counters["x_2000"] = figure.tool / small.tool;
    }
}
BENCHMARK(BM_CreateNodesScaling)->Arg(2000)->Arg(20000)->Arg(100000)->ArgName("items")->Unit(benchmark::kMillisecond)->Iterations(1);

// update_nodes (moves), connect_nodes and delete_nodes of 2,000 to 100,000 items on a board of as many
// notes, the tool beside applying its commands; at 20,000 also the multiple of the 2,000
// figure ("x_2000", linear would be 10).
QString scalingInput(int tool, int count)
{
    // Item i names note i of startBoard, so the board must hold at least count notes.
    QStringList parts;
    for (int i = 0; i < count; ++i) {
        const QString id = uuidString(nth(100 + unsigned(i)));
        // Moves lay the notes out 100 to a row, 150 apart: note 250 goes to x 10500, y 90300.
        // Lines form a ring through the modulo, so of 2,000 notes the last joins the first and
        // each note has one line in and one out.
        if (tool == 0)
            parts.append(QStringLiteral(R"({"id":"%1","x":%2,"y":%3})").arg(id).arg(3000 + 150 * (i % 100)).arg(90000 + 150 * (i / 100)));
        else if (tool == 1)
            parts.append(QStringLiteral(R"({"from":"%1","to":"%2","kind":"flow"})").arg(id, uuidString(nth(100 + unsigned((i + 1) % count)))));
        else
            parts.append(QStringLiteral(R"("%1")").arg(id));
    }
    // Each tool expects its list under its own key, and deleting takes bare id strings where the
    // others take objects.
    return tool == 0   ? QStringLiteral(R"({"items":[%1]})").arg(parts.join(u','))
           : tool == 1 ? QStringLiteral(R"({"edges":[%1]})").arg(parts.join(u','))
                       : QStringLiteral(R"({"ids":[%1]})").arg(parts.join(u','));
}

void BM_EditingScaling(benchmark::State& state)
{
    const int tool = int(state.range(0)), count = int(state.range(1));
    const QString name = tool == 0 ? QStringLiteral("update_nodes") : tool == 1 ? QStringLiteral("connect_nodes") : QStringLiteral("delete_nodes");
    // As many notes as items, so the call names every note once; deleting leaves just the three
    // frames.
    const Board board = startBoard(count);
    const JSONValue input = *JSONValue::parse(scalingInput(tool, count));
    Timed figure;
    for (auto _ : state)
        figure = timed(board, name, input, count > 2000 ? 2 : 3);
    state.counters["x_apply"] = figure.tool / figure.apply;
    state.counters["tool_ms"] = figure.tool * 1000;
    state.counters["apply_ms"] = figure.apply * 1000;
    // The reference uses a board of 2,000 notes, not this one. It is taken at 100,000 as well,
    // where linear would be 50.
    if (count > 2000) {
        const Timed small = timed(startBoard(2000), name, *JSONValue::parse(scalingInput(tool, 2000)), 3);
        state.counters["x_2000"] = figure.tool / small.tool;
        // The growth of applying the same commands: the board grows with the items here.
        state.counters["x_2000_apply"] = figure.apply / small.apply;
    }
}
BENCHMARK(BM_EditingScaling)
    ->ArgsProduct({{0, 1, 2}, {2000, 20000, 100000}})
    ->ArgNames({"tool", "items"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_EditingBeside(benchmark::State& state)
{
    const int tool = int(state.range(0)); // 0 update_nodes, 1 connect_nodes, 2 edit_table
    // The 500 notes match the 500 ids used by the moves and the lines below; a smaller board would
    // leave some ids without a node.
    Board board = startBoard(500);
    QString name, text;
    QStringList parts;
    if (tool == 0) {
        name = QStringLiteral("update_nodes");
        // The new grid is 30 wide and starts at y 9000, below the old one, which ends at 1776, so
        // all 500 notes change place.
        for (int i = 0; i < 500; ++i)
            parts.append(QStringLiteral(R"({"id":"%1","x":%2,"y":%3})")
                             .arg(uuidString(nth(100 + unsigned(i))))
                             .arg(3000 + 150 * (i % 30))
                             .arg(9000 + 150 * (i / 30)));
        text = QStringLiteral(R"({"items":[%1]})").arg(parts.join(u','));
    } else if (tool == 1) {
        name = QStringLiteral("connect_nodes");
        // A ring again: note 499 connects back to note 0.
        for (int i = 0; i < 500; ++i)
            parts.append(QStringLiteral(R"({"from":"%1","to":"%2","kind":"flow"})")
                             .arg(uuidString(nth(100 + unsigned(i))), uuidString(nth(100 + unsigned((i + 1) % 500)))));
        text = QStringLiteral(R"({"edges":[%1]})").arg(parts.join(u','));
    } else {
        name = QStringLiteral("edit_table");
        // Added for edit_table alone, so the other two tools work on a board without the table.
        // Its id is the one the input names below.
        BoardNode table = made(nth(4), NodeKind::table, {0, 4000, 2000, 6000});
        JSONArray rows;
        for (int r = 0; r < 200; ++r) {
            JSONArray row;
            for (int c = 0; c < 20; ++c)
                row.append(JSONValue(QStringLiteral("r%1c%2").arg(r).arg(c)));
            rows.append(JSONValue(std::move(row)));
        }
        table.props.insert(QStringLiteral("cells"), JSONValue(std::move(rows)));
        board.nodes.append(table);
        // Each template has a single place for a number, so the loop can fill any of them the same
        // way.
        const QStringList kinds{
            R"({"op":"write","row":%1,"column":2,"values":[["a","b","c"]]})",
            R"({"op":"fill","row":%1,"column":0,"columns":4,"color":"blue"})",
            R"({"op":"format","row":%1,"column":5,"bold":true})",
            R"({"op":"move_row","from":%1,"to":0})",
            R"({"op":"insert_rows","at":%1})",
        };
        // The five operations take turns, 20 of each, on rows 1 to 100. Step 7 formats row 8. The
        // table starts with 200 rows and no operation removes one, so the row numbers stay in
        // range.
        for (int i = 0; i < 100; ++i)
            parts.append(kinds[i % kinds.size()].arg(1 + i));
        // Both values go in with one arg call, which does not search the inserted text for further
        // place markers.
        text = QStringLiteral(R"({"id":"%1","ops":[%2]})").arg(uuidString(nth(4)), parts.join(u','));
    }
    const JSONValue input = *JSONValue::parse(text);
    Timed figure;
    for (auto _ : state)
        figure = timed(board, name, input, 3);
    state.counters["x_apply"] = figure.tool / figure.apply;
    state.counters["tool_ms"] = figure.tool * 1000;
}
BENCHMARK(BM_EditingBeside)->Arg(0)->Arg(1)->Arg(2)->ArgName("tool")->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

} // namespace editing_tools_bench
