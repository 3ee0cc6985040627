// SPDX-License-Identifier: GPL-3.0-or-later
// Texts of many megabytes through the board model, each at three sizes beside a plain case:
// - a paste of 12.5, 25 and 50 MB of words in one paragraph, and of as much in short lines,
//   beside the paste of one sentence;
// - a table read from CSV text of 12.5, 25 and 50 MB whose one field holds nearly all of it,
//   beside CSV text of as many megabytes in short fields.
#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelClipboard.h"
#include "models/board/BoardModelTables.h"

#include <benchmark/benchmark.h>

#include <QtCore/QMimeData>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace board_model_huge_text_bench {

using namespace wexly;

namespace {

const Author person = Author::human(QStringLiteral("佐藤"));

std::unique_ptr<BoardModel> emptyModel()
{
    Board board;
    board.id = QUuid::createUuid();
    return std::make_unique<BoardModel>(board, person, QStringLiteral("/tmp/project"), QStringList{});
}

// Megabytes from the benchmark's argument in tenths.
qsizetype characters(const benchmark::State& state) { return qsizetype(state.range(0)) * (1 << 20) / 10; }

QString repeated(const QString& piece, qsizetype length)
{
    QString out;
    out.reserve(length + piece.size());
    while (out.size() < length)
        out += piece;
    out.truncate(length);
    return out;
}

void pasteText(benchmark::State& state, const QString& text)
{
    QMimeData data;
    data.setText(text);
    for (auto _ : state) {
        state.PauseTiming();
        auto model = emptyModel();
        state.ResumeTiming();
        paste(*model, data, Point{0, 0});
        state.PauseTiming();
        if (model->board().nodes.size() != 1)
            state.SkipWithError("the text was not placed");
        model.reset();
        state.ResumeTiming();
    }
}

void BM_PasteHugeParagraph(benchmark::State& state)
{
    pasteText(state, repeated(QStringLiteral("pasted words of a long text です。 "), characters(state)));
}
void BM_PasteHugeLines(benchmark::State& state)
{
    pasteText(state, repeated(QStringLiteral("a short line of words\n"), characters(state)));
}
void BM_PasteSentence(benchmark::State& state) { pasteText(state, QStringLiteral("pasted words of a short text です。")); }
BENCHMARK(BM_PasteHugeParagraph)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PasteHugeLines)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PasteSentence)->Unit(benchmark::kMillisecond);

void importCSV(benchmark::State& state, const QString& text)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto model = emptyModel();
        state.ResumeTiming();
        const auto placed = importTable(*model, text, CSVImport::Delimiter::comma, std::nullopt, Point{0, 0});
        state.PauseTiming();
        if (!placed)
            state.SkipWithError("the table was not placed");
        model.reset();
        state.ResumeTiming();
    }
}

void BM_ImportCSVHugeField(benchmark::State& state)
{
    importCSV(state, QStringLiteral("name,note\nfirst,") + repeated(QStringLiteral("words in one field "), characters(state)) +
                         QStringLiteral("\nsecond,short\n"));
}
void BM_ImportCSVShortFields(benchmark::State& state)
{
    importCSV(state, QStringLiteral("name,note\n") + repeated(QStringLiteral("row,a short field\n"), characters(state)));
}
BENCHMARK(BM_ImportCSVHugeField)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ImportCSVShortFields)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

} // namespace board_model_huge_text_bench
