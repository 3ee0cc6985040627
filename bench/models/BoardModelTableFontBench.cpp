// SPDX-License-Identifier: GPL-3.0-or-later
// A font-size edit of a table of 25 000 and 100 000 rows of 10 cells through the board model,
// the table measured when the board was opened: the edit lands at once and the table is
// measured aside. Reported: the longest the main thread went without turning its event loop
// from the edit until the measured size landed ("stall_ms", the goal is under 100 ms), the edit
// itself ("act_ms"), the time until the measured size landed ("landed_ms"), and beside them
// the anchor, the same edit applied to the board directly, which measures it on the spot
// ("direct_ms").
#include "domain/board/Board.h"
#include "domain/board/BoardCommand.h"
#include "domain/table/TableSizing.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelTableMeasures.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace board_model_table_font_bench {

using namespace wexly;

namespace {

QUuid numbered(quint32 n) { return QUuid(n, 0x3000, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0); }

const Author person = Author::human(QStringLiteral("佐藤"));

Board tableBoard(int rows)
{
    JSONArray cells;
    cells.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        JSONArray row;
        for (int c = 0; c < 10; ++c)
            row.append(QStringLiteral("r%1c%2").arg(r).arg(c));
        cells.append(JSONValue(std::move(row)));
    }
    BoardNode table;
    table.id = numbered(1);
    table.kind = NodeKind::table;
    table.props = JSONObject{{"cells", JSONValue(cells)}};
    table.frame = Rect(Point{0, 0}, TableMetrics::size(table.props)); // measured on opening
    table.author = person;
    Board board;
    board.id = numbered(0xB0A4D);
    board.nodes.append(table);
    return board;
}

void BM_TableFontSizeThroughModel(benchmark::State& state)
{
    const Board board = tableBoard(int(state.range(0)));
    const BoardCommand edit = BoardCommand::update(numbered(1), JSONObject{{"fontSize", 20}});
    double stall = 0, act = 0, landed = 0, direct = 0;
    for (auto _ : state) {
        BoardModel model(board, person, QString(), {});
        const Size before = model.board().node(numbered(1))->frame.size;
        QElapsedTimer clock;
        clock.start();
        (void)model.act({edit}, QStringLiteral("文字の大きさ"));
        act = double(clock.nsecsElapsed()) / 1e6;
        stall = act;
        // Frames every 16 ms; each turn's lateness past its tick is a stall.
        QTimer frames;
        frames.setInterval(16);
        qint64 last = clock.nsecsElapsed();
        QObject::connect(&frames, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            stall = std::max(stall, double(now - last) / 1e6 - 16);
            last = now;
        });
        frames.start();
        while (tablesMeasuringAside(model) > 0 && clock.elapsed() < 600000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        landed = double(clock.nsecsElapsed()) / 1e6;
        if (model.board().node(numbered(1))->frame.size == before)
            state.SkipWithError("the measured size did not land");

        // The anchor: the same edit at another size, measured on the spot.
        Board plain = board;
        clock.restart();
        (void)plain.apply({BoardCommand::update(numbered(1), JSONObject{{"fontSize", 22}})}, person);
        direct = double(clock.nsecsElapsed()) / 1e6;
    }
    state.counters["stall_ms"] = stall;
    state.counters["act_ms"] = act;
    state.counters["landed_ms"] = landed;
    state.counters["direct_ms"] = direct;
}
BENCHMARK(BM_TableFontSizeThroughModel)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

} // namespace board_model_table_font_bench
