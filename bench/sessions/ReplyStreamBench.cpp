// SPDX-License-Identifier: GPL-3.0-or-later
// A reply of 3,000 short sections (a heading, a paragraph, a two-item list; code in every
// seventh) streamed into the reply view held in a column at 360 points, the column asking its
// height at two widths, placing it and handling what it posted after every piece, as a message
// in the transcript does. A piece at the end of the 3,000th section beside one in the first
// (within 2×); the whole reply streamed in three pieces a section beside the view built once
// from the whole text (within 3×); parsing its blocks once for scale. A reply of 3,200 sections
// streamed in 40-character deltas, parsed on at each delta as the reply view parses it, beside
// parsing the whole reply once (processor time within 3×).
#include "domain/session/ReplyMarkdown.h"
#include "ui/sessions/ReplyText.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QWidget>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace reply_stream_bench {

using namespace wexly;

namespace {

constexpr int sectionCount = 3000;

// The pieces of the reply, in order.
QStringList pieces(int sections = sectionCount)
{
    QStringList out;
    for (int i = 0; i < sections; ++i) {
        out.append(QStringLiteral("## 節 %1\n").arg(i));
        out.append(QStringLiteral("認証の流れは **%1** 段目で、`login()` を呼びます。\n\n").arg(i));
        QString list = QStringLiteral("- 一つ目\n- 二つ目\n\n");
        if (i % 7 == 3)
            list += QStringLiteral("```\nlet x = %1;\n```\n").arg(i);
        out.append(list);
    }
    return out;
}

// A reply view in a column, as a message holds it, inside a window of a screen's height.
struct Held {
    QWidget window;
    QWidget holder{&window};
    ReplyText* view;

    explicit Held(const QString& text)
    {
        window.resize(360, 800);
        auto* column = new QVBoxLayout(&holder);
        column->setContentsMargins(0, 0, 0, 0);
        view = new ReplyText(text, &holder);
        column->addWidget(view);
        holder.resize(360, 800);
        window.show();
        settle();
    }
    void settle()
    {
        QLayout* column = holder.layout();
        column->invalidate();
        const int height = column->totalHeightForWidth(360);
        benchmark::DoNotOptimize(column->totalHeightForWidth(352));
        holder.resize(360, height);
        column->activate();
        // What the event loop would do next: layout requests, polish, painting.
        QCoreApplication::sendPostedEvents();
    }
    void show(const QString& text)
    {
        view->setText(text);
        settle();
    }
};

const QStringList& replyPieces()
{
    static const QStringList all = pieces();
    return all;
}

QString joined(qsizetype count)
{
    QString text;
    for (qsizetype i = 0; i < count; ++i)
        text += replyPieces()[i];
    return text;
}

// Pieces of two characters added to the paragraph of the last section of a reply of
// `sections` sections, each shown as it comes.
void piecesAt(benchmark::State& state, qsizetype sections)
{
    QString text = joined(3 * sections - 1);
    text.chop(2); // into the paragraph
    Held held(text);
    for (auto _ : state) {
        text += QStringLiteral("語。");
        held.show(text);
    }
}

void BM_ReplyStreamFirstPiece(benchmark::State& state) { piecesAt(state, 1); }
BENCHMARK(BM_ReplyStreamFirstPiece)->Unit(benchmark::kMicrosecond)->Iterations(400);

void BM_ReplyStreamLastPiece(benchmark::State& state) { piecesAt(state, sectionCount); }
BENCHMARK(BM_ReplyStreamLastPiece)->Unit(benchmark::kMicrosecond)->Iterations(400);

void BM_ReplyStreamWhole(benchmark::State& state)
{
    for (auto _ : state) {
        Held held{QString()};
        QString text;
        for (const QString& piece : replyPieces()) {
            text += piece;
            held.show(text);
        }
        benchmark::DoNotOptimize(held.view->height());
    }
}
BENCHMARK(BM_ReplyStreamWhole)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ReplyBuiltOnce(benchmark::State& state)
{
    const QString text = joined(replyPieces().size());
    for (auto _ : state) {
        Held held(text);
        benchmark::DoNotOptimize(held.view->height());
    }
}
BENCHMARK(BM_ReplyBuiltOnce)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ReplyParsedOnce(benchmark::State& state)
{
    const QString text = joined(replyPieces().size());
    for (auto _ : state)
        benchmark::DoNotOptimize(ReplyMarkdown::blocks(text).size());
}
BENCHMARK(BM_ReplyParsedOnce)->Unit(benchmark::kMillisecond);

// The reply of 3,200 sections whole, and cut into deltas of 40 characters.
const QString& longReply()
{
    static const QString text = pieces(3200).join(QString());
    return text;
}

constexpr qsizetype deltaSize = 40;

void BM_ReplyParsedInDeltas(benchmark::State& state)
{
    const QString& whole = longReply();
    for (auto _ : state) {
        QList<ReplyMarkdown::Block> blocks;
        ReplyMarkdown::Resume resume;
        QString text;
        for (qsizetype at = 0; at < whole.size(); at += deltaSize) {
            text += QStringView(whole).sliced(at, std::min(deltaSize, whole.size() - at));
            ReplyMarkdown::Resume next;
            ReplyMarkdown::parseOn(blocks, resume, QStringView(text), next);
            resume = next;
        }
        benchmark::DoNotOptimize(blocks.size());
    }
    state.counters["deltas"] = double((whole.size() + deltaSize - 1) / deltaSize);
}
BENCHMARK(BM_ReplyParsedInDeltas)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LongReplyParsedOnce(benchmark::State& state)
{
    const QString& whole = longReply();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReplyMarkdown::blocks(whole).size());
}
BENCHMARK(BM_LongReplyParsedOnce)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace reply_stream_bench
