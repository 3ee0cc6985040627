// SPDX-License-Identifier: GPL-3.0-or-later
// Native slide layout with the platform's text measuring: one slide of 30 blocks laid out
// cold (empty result cache) and warm (from the cache), and a board of 400 different slides
// laid out one after the other, past the 300 entries the result cache keeps. Each reports
// how many times the text measurer was asked, per slide.
#include "domain/content/TextMeasurer.h"
#include "domain/slides/SlideLayout.h"

#include <benchmark/benchmark.h>

#include <atomic>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace slide_layout_bench {

using namespace wexly;

namespace {

class CountingMeasurer final : public TextMeasurer {
public:
    mutable std::atomic<long> calls{0};
    QtTextMeasurer inner;
    double lineWidth(const QString& t, const QFont& f, double k) const override
    {
        ++calls;
        return inner.lineWidth(t, f, k);
    }
    double wrappedHeight(const QString& t, const QFont& f, double k, double w) const override
    {
        ++calls;
        return inner.wrappedHeight(t, f, k, w);
    }
    double defaultLineHeight(const QFont& f) const override
    {
        ++calls;
        return inner.defaultLineHeight(f);
    }
};

// Thirty blocks of every kind, in a mix of Japanese and Latin text; `variant` makes the
// texts of one slide differ from another's.
QString slide(int variant)
{
    const QString n = QString::number(variant);
    QString html = QStringLiteral("<p class=\"kicker\">第%1章 Chapter %1</p>").arg(n);
    html += QStringLiteral("<h1>新しいサービスの提案 %1: growth and retention</h1>").arg(n);
    html += QStringLiteral("<p class=\"lead\">チームの生産性を上げるための施策と、その効果の見込み。"
                           "Measured over %1 weeks across every region.</p>")
                .arg(n);
    html += QStringLiteral("<div class=\"cols\"><div class=\"panel\"><h3>Build</h3>自社で作る、fast to start</div>"
                           "<div class=\"panel hi\"><h3>Buy</h3>買う、licence fees every year</div>"
                           "<div class=\"stat hi\"><b>%1%</b>of users return weekly</div></div>")
                .arg(variant % 97);
    html += QStringLiteral("<ul><li>朝会を十五分に短縮する</li><li class=\"hi\">レビューは<strong>二十四時間以内</strong>"
                           "</li><li>Focus time on Friday afternoons, meeting free<ul><li>nested %1</li></ul></li></ul>")
                .arg(n);
    html += QStringLiteral("<table><tr><th>Plan</th><th class=\"num\">Price</th><th>Notes</th></tr>"
                           "<tr><td>Free</td><td class=\"num\">$0</td><td>小さなプロジェクト向け</td></tr>"
                           "<tr class=\"hi\"><td>Team</td><td class=\"num\">$%1</td><td>Most popular</td></tr></table>")
                .arg(n);
    html += QStringLiteral("<ul class=\"bars\"><li data-value=\"%1\" data-label=\"検索\">%1%</li>"
                           "<li data-value=\"30\" data-label=\"Direct\">30%</li>"
                           "<li data-value=\"12\" data-label=\"Social\" class=\"hi\">12%</li></ul>")
                .arg(variant % 50 + 5);
    html += QStringLiteral("<div class=\"hbars\"><span data-value=\"35\" data-label=\"Europe\">35 ms</span>"
                           "<span data-value=\"%1\" data-label=\"アジア太平洋\">%1 ms</span></div>")
                .arg(variant % 120);
    html += QStringLiteral("<ol class=\"flow row\"><li>申請</li><li class=\"hi\">確認と承認</li><li>経理 %1</li></ol>")
                .arg(n);
    html += QStringLiteral("<div class=\"split\"><div><h2>左側</h2><p>Short text beside a placeholder.</p></div>"
                           "<wexly-frame ref=\"diagram\"></wexly-frame></div>");
    html += QStringLiteral("<p class=\"ask\">金曜に出すか、次のスプリントまで待つか？</p>");
    html += QStringLiteral("<blockquote>Simple things should be simple.</blockquote><hr>");
    html += QStringLiteral("<figure><wexly-frame ref=\"chart\" data-h=\"80\"></wexly-frame>"
                           "<figcaption>図 %1. Monthly active users</figcaption></figure>")
                .arg(n);
    html += QStringLiteral("<div class=\"grid\"><div class=\"stat\">42%<span>継続率</span></div>"
                           "<div class=\"stat small\"><b>1,200</b>customers</div></div>");
    html += QStringLiteral("<p>本文の段落 %1。Body paragraph that wraps onto a second line at the width of the slide "
                           "when it runs long enough.</p>")
                .arg(n);
    html += QStringLiteral("<p class=\"source\">出典: internal reporting %1</p>").arg(n);
    return html;
}

void SlideLayoutCold(benchmark::State& state)
{
    auto counting = std::make_shared<CountingMeasurer>();
    const ScopedTextMeasurer scope(counting);
    const QString html = slide(1);
    long layouts = 0;
    for (auto _ : state) {
        SlideLayout::clearCache();
        benchmark::DoNotOptimize(SlideLayout::layout(html, 960, 540));
        ++layouts;
    }
    state.counters["measure_calls_per_slide"] = double(counting->calls) / double(layouts);
}
BENCHMARK(SlideLayoutCold)->Unit(benchmark::kMicrosecond);

void SlideLayoutWarm(benchmark::State& state)
{
    auto counting = std::make_shared<CountingMeasurer>();
    const ScopedTextMeasurer scope(counting);
    const QString html = slide(1);
    SlideLayout::layout(html, 960, 540);
    const long before = counting->calls;
    long layouts = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SlideLayout::layout(html, 960, 540));
        ++layouts;
    }
    state.counters["measure_calls_per_slide"] = double(counting->calls - before) / double(layouts);
}
BENCHMARK(SlideLayoutWarm)->Unit(benchmark::kMicrosecond);

// A board's relayout asks for the slots of each of its slides; with 400 different slides the
// cache starts over past 300 entries, so a second round finds only some of them.
void SlideLayoutBoardOf400(benchmark::State& state)
{
    auto counting = std::make_shared<CountingMeasurer>();
    const ScopedTextMeasurer scope(counting);
    QList<QString> slides;
    for (int i = 0; i < 400; ++i)
        slides.append(slide(i));
    SlideLayout::clearCache();
    long layouts = 0;
    for (auto _ : state) {
        for (const QString& html : slides)
            benchmark::DoNotOptimize(SlideLayout::layout(html, 960, 540).slotRects);
        layouts += slides.size();
    }
    state.counters["measure_calls_per_slide"] = double(counting->calls) / double(layouts);
    state.counters["slides"] = double(slides.size());
}
BENCHMARK(SlideLayoutBoardOf400)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

} // namespace slide_layout_bench
