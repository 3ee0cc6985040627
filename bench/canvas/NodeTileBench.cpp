// SPDX-License-Identifier: GPL-3.0-or-later
// One tile of the nodes layer at full detail: the generated board of 100 000 nodes, the nodes
// that meet a tile of a quarter of a 1440 × 900 canvas (360 × 225 pixels) over its middle at
// render scale 0.2 ("/20", about 2 000 nodes, just past the flat bodies) and at 1 ("/100"),
// drawn by their views in the drawing order as the layer draws a tile. "first_ms" is the first
// drawing (nothing laid out or pictured yet), "again_ms" the median of drawing it again, as the
// next turns and the next zoom steps do; "nodes" how many are drawn; "per_node_us" the
// drawing again per node; "kept_kb" the heap the first drawing left in use (what the bodies
// keep for the next: pictures, layouts). Times are the drawing thread's processor time, so
// that other work on a shared machine does not count.
#include "domain/board/BoardFile.h"
#include "models/board/BoardModel.h"
#include "models/board/NodeState.h"
#include "support/BoardJSONGenerator.h"
#include "support/ThreadTime.h"
#include "ui/nodes/NodeView.h"

#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <malloc.h>
#include <memory>
#include <vector>

namespace node_tile_bench {

using namespace wexly;

namespace {

BoardModel& hundredThousand()
{
    static std::unique_ptr<BoardModel> model = [] {
        auto read = readBoard(bench::generateBoardFile(100000));
        return std::make_unique<BoardModel>(read ? std::move(*read) : Board{}, Author::human(QStringLiteral("計測")),
                                            QString(), QStringList{});
    }();
    return *model;
}

void BM_NodeTileFullDetail(benchmark::State& state)
{
    BoardModel& board = hundredThousand();
    const double r = double(state.range(0)) / 100;
    const QSize pixels(360, 225);
    const QRectF tile(-pixels.width() / r / 2, 2500 - pixels.height() / r / 2, pixels.width() / r,
                      pixels.height() / r);
    const Rect area(tile.left(), tile.top(), tile.width(), tile.height());
    std::vector<const NodeState*> drawn;
    for (const QUuid& id : board.orderedIDs())
        if (const NodeState* node = board.state(id))
            if (node->displayFrame().insetBy(-16, -16).intersects(area))
                drawn.push_back(node);
    RenderContext context;
    context.boardPixelScale = r;
    context.visible = area;
    context.board = &board;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    const auto draw = [&] {
        image.fill(Qt::transparent);
        const double start = bench::threadSeconds();
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(r, r);
            painter.translate(-tile.topLeft());
            for (const NodeState* node : drawn)
                NodeView::paint(painter, *node, context);
        }
        return (bench::threadSeconds() - start) * 1e3;
    };
    const auto inUse = [] {
        const struct mallinfo2 m = mallinfo2();
        return double(m.uordblks) + double(m.hblkhd);
    };
    const double before = inUse();
    const double first = draw();
    const double kept = inUse() - before;
    std::vector<double> again;
    for (auto _ : state) {
        const double ms = draw();
        again.push_back(ms);
        state.SetIterationTime(ms / 1e3);
    }
    std::sort(again.begin(), again.end());
    const double median = again.empty() ? 0 : again[again.size() / 2];
    state.counters["first_ms"] = first;
    state.counters["again_ms"] = median;
    state.counters["nodes"] = double(drawn.size());
    state.counters["kept_kb"] = kept / 1024;
    state.counters["per_node_us"] = drawn.empty() ? 0 : median * 1e3 / double(drawn.size());
}
BENCHMARK(BM_NodeTileFullDetail)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

} // namespace

} // namespace node_tile_bench
