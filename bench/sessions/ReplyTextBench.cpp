// SPDX-License-Identifier: GPL-3.0-or-later
// A 20 KB reply (10,240 UTF-16 characters) streamed in 10-character pieces, the reply drawn
// again at every 20th piece: our blocks and styled runs (parse and documents) beside
// QTextDocument::setMarkdown of the same text at the same pieces (within 1×).
#include "domain/session/ReplyMarkdown.h"
#include "ui/sessions/ReplyText.h"

#include <benchmark/benchmark.h>

#include <QtGui/QTextDocument>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace reply_text_bench {

using namespace wexly;

namespace {

QString reply()
{
    const QString paragraph = QStringLiteral(
        "## 見出し\n認証の流れは **三つ** の段階に分かれます。`login()` が *入口* で、[設計](https://example.com) に"
        "まとめました。\n- 一つ目の段階\n- 二つ目の段階\n1. 手順\n2. 次の手順\n```\ncode line\n```\n\n");
    QString text;
    while (text.size() < 20 * 1024 / 2)
        text += paragraph;
    return text.left(20 * 1024 / 2);
}

constexpr qsizetype piece = 10;

void BM_ReplyStreamedOwn(benchmark::State& state)
{
    const QString text = reply();
    ReplyText view{QString()};
    view.resize(360, 800);
    for (auto _ : state) {
        for (qsizetype end = piece; end <= text.size(); end += piece * 20)
            view.setText(text.left(end));
        benchmark::DoNotOptimize(view.text().size());
    }
}
BENCHMARK(BM_ReplyStreamedOwn)->Unit(benchmark::kMillisecond);

void BM_ReplyStreamedSetMarkdown(benchmark::State& state)
{
    const QString text = reply();
    QTextDocument document;
    document.setTextWidth(360);
    for (auto _ : state) {
        for (qsizetype end = piece; end <= text.size(); end += piece * 20)
            document.setMarkdown(text.left(end), QTextDocument::MarkdownNoHTML);
        benchmark::DoNotOptimize(document.characterCount());
    }
}
BENCHMARK(BM_ReplyStreamedSetMarkdown)->Unit(benchmark::kMillisecond);

void BM_ReplyInlineRuns(benchmark::State& state)
{
    const QString text = reply();
    for (auto _ : state) {
        qsizetype runs = 0;
        for (const ReplyMarkdown::Block& block : ReplyMarkdown::blocks(text))
            runs += ReplyMarkdown::inlineRuns(block.text).size();
        benchmark::DoNotOptimize(runs);
    }
}
BENCHMARK(BM_ReplyInlineRuns)->Unit(benchmark::kMicrosecond);

// Openings left open before as many links, at two sizes: four times the text takes about four
// times as long.
void BM_ReplyInlineOpenBrackets(benchmark::State& state)
{
    const qsizetype count = state.range(0);
    const QString text = QStringLiteral("[").repeated(count) + QStringLiteral("[a](b)").repeated(count);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReplyMarkdown::inlineRuns(text).size());
}
BENCHMARK(BM_ReplyInlineOpenBrackets)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// Openings before as many destinations that never close, each opening another parenthesis.
void BM_ReplyInlineFailingDestinations(benchmark::State& state)
{
    const qsizetype count = state.range(0);
    const QString text = QStringLiteral("[").repeated(count) + QStringLiteral("](aaaaaaaaaa").repeated(count);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReplyMarkdown::inlineRuns(text).size());
}
BENCHMARK(BM_ReplyInlineFailingDestinations)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace reply_text_bench
