// SPDX-License-Identifier: GPL-3.0-or-later
// The first picture of a table cell holding one long unbroken text (a pasted minified line, an
// agent's edit_table): laying it out costs the same whatever its length past the cell's cut.
#include "domain/json/JSONValue.h"
#include "ui/nodes/TableCellsLayer.h"

#include <benchmark/benchmark.h>

#include <QtCore/QUuid>
#include <QtGui/QImage>
#include <QtGui/QPainter>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace table_cells_bench {

using namespace wexly;

namespace {

void BM_TableCellOfOneUnbrokenRun(benchmark::State& state)
{
    const qsizetype length = qsizetype(state.range(0));
    TableCellsLayer::Key key;
    key.props.insert(QStringLiteral("cells"), JSONArray{JSONValue(JSONArray{QString(length, u'x')})});
    key.props.insert(QStringLiteral("header"), QStringLiteral("none"));
    key.widths = {160};
    key.heights = {40};
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        TableCellsLayer layer;
        QPainter painter(&image);
        layer.paint(painter, QUuid::createUuid(), key, QRectF(0, 0, 400, 300));
        painter.end();
        benchmark::DoNotOptimize(layer.bytes());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TableCellOfOneUnbrokenRun)->Arg(1000)->Arg(30000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace table_cells_bench
