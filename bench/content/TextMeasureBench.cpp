// SPDX-License-Identifier: GPL-3.0-or-later
// Measuring the text of 1000 nodes, Japanese and Latin mixed, with the real fonts: cold (the
// caches emptied before each round, so every text is laid out) and warm (every text a cache
// hit, as when a board is redrawn). Widths are one-line widths; heights wrap at 240 points.
#include "domain/content/BoardText.h"

#include <benchmark/benchmark.h>

#include <random>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace text_measure_bench {

using namespace wexly;

namespace {

QStringList mixedTexts(int count)
{
    static const QStringList words{
        QStringLiteral("議事録"), QStringLiteral("設計"),   QStringLiteral("レビュー"), QStringLiteral("確認する"),
        QStringLiteral("API"),    QStringLiteral("deploy"), QStringLiteral("schema"),   QStringLiteral("の"),
        QStringLiteral("と"),     QStringLiteral("タスク"), QStringLiteral("release"),  QStringLiteral("2024年"),
        QStringLiteral("v1.2"),   QStringLiteral("担当"),   QStringLiteral("backlog"),  QStringLiteral("。"),
    };
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> length(2, 24), pick(0, int(words.size()) - 1);
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        QString text = QString::number(i) + u' ';
        for (int w = length(rng); w > 0; --w) {
            text += words[pick(rng)];
            if (pick(rng) % 3 == 0)
                text += u' ';
        }
        texts.append(text);
    }
    return texts;
}

const QStringList& texts()
{
    static const QStringList list = mixedTexts(1000);
    return list;
}

void measureAll(bool heights)
{
    for (const QString& text : texts()) {
        if (heights)
            benchmark::DoNotOptimize(BoardText::measuredHeight(text, 15, QFont::Normal, 240, BoardFont::sans));
        else
            benchmark::DoNotOptimize(BoardText::measuredWidth(text, 15, QFont::Normal, BoardFont::sans));
    }
}

void BM_MeasureCold(benchmark::State& state)
{
    const bool heights = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        BoardText::clearCaches();
        state.ResumeTiming();
        measureAll(heights);
    }
    state.SetItemsProcessed(state.iterations() * texts().size());
    state.SetLabel(heights ? "wrapped heights" : "one-line widths");
}
BENCHMARK(BM_MeasureCold)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MeasureWarm(benchmark::State& state)
{
    const bool heights = state.range(0) != 0;
    BoardText::clearCaches();
    measureAll(heights);
    for (auto _ : state)
        measureAll(heights);
    state.SetItemsProcessed(state.iterations() * texts().size());
    state.SetLabel(heights ? "wrapped heights" : "one-line widths");
}
BENCHMARK(BM_MeasureWarm)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace text_measure_bench
