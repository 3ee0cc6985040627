// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/completion/CompletionSession.h"
#include "services/completion/DocumentWords.h"

#include <benchmark/benchmark.h>

namespace completion_bench {

using namespace wexly;

namespace {

QList<Suggestion> serverItems(int count)
{
    QList<Suggestion> items;
    items.reserve(count);
    const char* stems[] = {"get", "set", "document", "element", "handle", "create", "update", "render"};
    for (int i = 0; i < count; ++i) {
        Suggestion s;
        s.id = i;
        s.label = QString::fromLatin1(stems[i % 8]) + QStringLiteral("Item") + QString::number(i);
        s.filterText = s.label;
        items.append(s);
    }
    return items;
}

// One keystroke's scoring, filtering, ordering and cut to the 300 best.
void rankingForOneKeystroke(benchmark::State& state)
{
    const QList<Suggestion> items = serverItems(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(CompletionSession::filtered(items, QStringLiteral("doi")));
}
BENCHMARK(rankingForOneKeystroke)->Arg(100)->Arg(10'000)->Unit(benchmark::kMillisecond);

// The word index of a text of a million units.
void wordIndexOfAMillionUnits(benchmark::State& state)
{
    QString text;
    int i = 0;
    while (text.size() < 1'000'000) {
        text += QStringLiteral("word%1 other_%2 ").arg(i % 30'000).arg(i % 7);
        ++i;
    }
    text.truncate(1'000'000);
    for (auto _ : state)
        benchmark::DoNotOptimize(DocumentWords::build(text));
}
BENCHMARK(wordIndexOfAMillionUnits)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace completion_bench
