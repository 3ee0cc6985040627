// SPDX-License-Identifier: GPL-3.0-or-later
// A 64 KB tour reply arriving in 20-byte pieces, its objects cut out after every piece as the
// caller does, beside one cut of the whole text; and the slide notes of a 200-slide deck,
// beside the near-duplicate check done pair by pair from the texts.
#include "domain/core/IdHash.h"
#include "domain/slides/BoardSlides.h"
#include "domain/slides/SlideChecks.h"
#include "domain/tours/TourPlan.h"

#include <benchmark/benchmark.h>

#include <QtCore/QRandomGenerator>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace tour_plan_bench {

using namespace wexly;

namespace {

QString reply()
{
    QString text = QStringLiteral("はい、ツアーです。\n```json\n[\n");
    // size() counts UTF-16 units, hence the halved limit: the Japanese characters take three bytes
    // each in UTF-8 and the ASCII ones one. The title's braces and the body's escaped quotes lie
    // inside JSON strings, so a cut that counted braces without following strings would end
    // objects in the wrong place.
    for (int i = 0; text.size() < 64 * 1024 / 2; ++i) // about 64 KB of UTF-8
        text += QStringLiteral(R"({"title": "停留所 %1 {要点}", "body": "ここが入口です。\"注文\"はここから始まります！次へ。",)"
                               R"( "targets": ["1a2b3c4d", "2B3C4D5E"], "points": ["一つ目", "二つ目"],)"
                               R"( "beats": [{"phrase": "注文", "gesture": "count", "targets": ["1a2b3c4d", "2b3c4d5e"]}]},)"
                               "\n")
                    .arg(i);
    return text + QStringLiteral("]\n```\n以上です。");
}

void BM_CompleteObjectsWhole(benchmark::State& state)
{
    const QString text = reply();
    for (auto _ : state)
        benchmark::DoNotOptimize(TourPlan::completeObjects(text));
    state.counters["objects"] = double(TourPlan::completeObjects(text).size());
}
BENCHMARK(BM_CompleteObjectsWhole)->Unit(benchmark::kMillisecond);

void BM_CompleteObjectsStreamed(benchmark::State& state)
{
    const QByteArray utf8 = reply().toUtf8();
    // The result the streamed run must reach, cut once from the whole text outside the timed loop.
    const QStringList whole = TourPlan::completeObjects(QString::fromUtf8(utf8));
    for (auto _ : state) {
        // A new scanner for each run, since it is fed the same growing text again and again and
        // must not start with an earlier run's progress.
        TourPlan::ObjectScanner scanner;
        QByteArray received;
        QString accumulated;
        QStringList objects;
        for (qsizetype at = 0; at < utf8.size(); at += 20) {
            received += utf8.mid(at, 20);
            // Only complete characters are decoded; the rest waits for the next piece.
            qsizetype complete = received.size();
            // Steps back over the continuation bytes (10xxxxxx) at the end, then over their lead
            // byte. If a piece ends in E3 81, both bytes wait. A finished character of several
            // bytes at the end waits as well, until more bytes follow it; an ASCII byte at the end
            // holds nothing back.
            while (complete > 0 && (uchar(received[complete - 1]) & 0xC0) == 0x80)
                --complete;
            if (complete > 0 && uchar(received[complete - 1]) >= 0xC0)
                --complete;
            accumulated += QString::fromUtf8(received.left(complete));
            received.remove(0, complete);
            // The scanner gets all the text so far, not just the new piece, and its answer
            // replaces the list. The last answer must therefore hold every object to equal the
            // whole cut.
            objects = scanner.feed(accumulated);
        }
        if (objects != whole)
            state.SkipWithError("the streamed objects differ");
    }
}
BENCHMARK(BM_CompleteObjectsStreamed)->Unit(benchmark::kMillisecond);

// Answers every lookup with nothing, so the notes are made without any rendered slide.
class NoOutputs : public SlideRenderOutputs {
public:
    std::optional<SlideRenderOutput> output(const SlideRenderKey&) const override { return std::nullopt; }
    std::optional<SlideRenderOutput> anyOutput(const QString&, int, int, DeckTheme, DeckAccent) const override
    {
        return std::nullopt;
    }
};

// The number becomes the first eight hex digits, padded with zeros: 100 gives
// 00000064-0000-4000-8000-000000000000. The deck takes 1 and the slides 100 to 299, so they never
// collide.
QUuid uid(unsigned n)
{
    return QUuid::fromString(QStringLiteral("%1-0000-4000-8000-000000000000").arg(n, 8, 16, QLatin1Char('0')));
}

Board deckOf200()
{
    Board board;
    BoardNode deck;
    deck.id = uid(1);
    deck.kind = NodeKind::frame;
    deck.frame = Rect(0, 0, 200 * 1000, 600);
    deck.props.insert(QStringLiteral("deck"), true);
    board.nodes.append(deck);
    const QString words = QStringLiteral("売上利益顧客市場製品開発計画戦略品質費用期間目標結果課題改善成長地域店舗社員");
    // A fixed seed, so both benchmarks, and every run, check the same texts.
    QRandomGenerator random(200);
    for (unsigned i = 0; i < 200; ++i) {
        QString text;
        while (text.size() < 1000)
            text += words.mid(int(random.bounded(int(words.size() - 1))), 2) + (random.bounded(5) == 0 ? QStringLiteral(" ") : QString());
        BoardNode slide;
        slide.id = uid(100 + i);
        slide.kind = NodeKind::frame;
        slide.parent = deck.id;
        slide.frame = Rect(i * 1000.0, 0, 960, 540);
        slide.props.insert(QStringLiteral("slide"), "16:9");
        slide.props.insert(QStringLiteral("title"), QString::number(i));
        slide.props.insert(QStringLiteral("html"), QStringLiteral("<style>h1{}</style><h1>%1</h1><p>%2</p>").arg(i).arg(text));
        board.nodes.append(slide);
    }
    return board;
}

void BM_SlideNotes200(benchmark::State& state)
{
    const Board board = deckOf200();
    IdSet ids;
    // The deck is the first node; skipping it leaves just the slides.
    for (const BoardNode& node : board.nodes.mid(1))
        ids.insert(node.id);
    for (auto _ : state)
        benchmark::DoNotOptimize(SlideChecks::notes(board, ids, NoOutputs()));
}
BENCHMARK(BM_SlideNotes200)->Unit(benchmark::kMillisecond);

// The same checks with the similarity of every pair computed from the two texts.
void BM_SlideNotes200Pairwise(benchmark::State& state)
{
    const Board board = deckOf200();
    for (auto _ : state) {
        const QList<BoardNode> deckSlides = slides(board, uid(1));
        QStringList texts;
        for (const BoardNode& slide : deckSlides)
            texts.append(SlideChecks::visibleText(board, slide));
        int near = 0;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (texts[i].isEmpty())
                continue;
            // Starting after i compares each pair once and no slide with itself: at most 200 × 199
            // / 2 = 19,900 similarities.
            for (qsizetype j = i + 1; j < texts.size(); ++j)
                near += SlideChecks::similarity(texts[i], texts[j]) > 0.8;
        }
        benchmark::DoNotOptimize(near);
    }
}
BENCHMARK(BM_SlideNotes200Pairwise)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace tour_plan_bench
