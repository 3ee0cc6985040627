// SPDX-License-Identifier: GPL-3.0-or-later
// A dropped file of 20,000 rows of 12 columns (about 1.5 MB, quoted cells and Japanese text)
// through the drop path, and a chart computed over the table an import makes.
#include "domain/chart/ChartData.h"
#include "domain/csv/CSVImport.h"

#include <benchmark/benchmark.h>

#include <random>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace csv_import_bench {

using namespace wexly;

namespace {

QByteArray largeFile()
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> kind(0, 9), number(0, 999999);
    QString text = QStringLiteral("地域,品目,\"金額, 円\",数量,a,b,c,d,e,f,g,h\r\n");
    for (int r = 0; r < 20000; ++r) {
        for (int c = 0; c < 12; ++c) {
            const int k = kind(rng);
            if (c == 0)
                text += QStringLiteral("支店%1").arg(r % 17);
            else if (k < 6)
                text += QString::number(number(rng));
            else if (k < 9)
                text += QStringLiteral("\"品目 \"\"%1\"\"\"").arg(r);
            else
                text += QStringLiteral("\"二行の\r\nセル\"");
            text += c == 11 ? QStringLiteral("\r\n") : QStringLiteral(",");
        }
    }
    return text.toUtf8();
}

void BM_CSVImportDrop(benchmark::State& state)
{
    const QByteArray bytes = largeFile();
    for (auto _ : state) {
        const auto text = CSVImport::decode(bytes);
        const auto result = CSVImport::read(*text, CSVImport::delimiter(*text, QStringLiteral("csv")));
        benchmark::DoNotOptimize(CSVImport::tableProps(*result));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_CSVImportDrop)->Unit(benchmark::kMillisecond);

void BM_ChartFromImportedTable(benchmark::State& state)
{
    const QByteArray bytes = largeFile();
    const auto text = CSVImport::decode(bytes);
    const JSONObject props = CSVImport::tableProps(*CSVImport::read(*text, CSVImport::Delimiter::comma));
    for (auto _ : state) {
        const ChartData::Defaults defaults = ChartData::defaults(props);
        benchmark::DoNotOptimize(
            ChartData::compute(props, ChartData::Kind::bar, defaults.label, defaults.values, ChartData::Aggregate::sum));
    }
}
BENCHMARK(BM_ChartFromImportedTable)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace csv_import_bench
