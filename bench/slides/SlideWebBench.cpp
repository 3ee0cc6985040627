// SPDX-License-Identifier: GPL-3.0-or-later
// The web renderer of slides beside the bare engine doing the same drawing: one hidden
// QWebEnginePage in an off-the-record profile with its scripts off, given the same document
// text by setHtml, printed by printToPdf to a 960 × 540 pt page and rasterised by
// QPdfDocument::render. What the renderer adds (its scheme, its network block, the measuring
// and zoom scripts, the worker thread) should cost little. Goals: one picture at scale 2
// within 1.5× of the bare page; fifty slides queued within 1.5× of the bare loop over them.
#include "domain/slides/SlideWebDocument.h"
#include "services/slides/SlidePageText.h"
#include "services/slides/WebSlideRenderer.h"

#include <benchmark/benchmark.h>

#include <QtCore/QBuffer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtPdf/QPdfDocument>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineCore/QWebEngineSettings>

#include <functional>
#include <memory>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace slide_web_bench {

using namespace wexly;

namespace {

constexpr int queuedSlides = 50;

// A slide of a title, a list and a table, different in each documentRound so nothing is cached.
QString fragment(int n)
{
    QString rows;
    for (int r = 0; r < 4; ++r)
        rows += QStringLiteral("<tr><td>項目 %1</td><td>%2</td><td>%3</td></tr>").arg(r).arg(n * 7 + r).arg(r * 13);
    return QStringLiteral("<section><h1>四半期の見通し %1</h1><ul><li>売上は前年より伸びた</li><li>新しい顧客が増えた</li>"
                          "<li>費用は横ばい</li></ul><table>%2</table></section>")
        .arg(n)
        .arg(rows);
}

bool spinUntil(const std::function<bool()>& done, int ms = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// The bare engine: one page, the document by setHtml, its PDF, its first page rasterised.
class BarePage {
public:
    BarePage()
    {
        m_profile = std::make_unique<QWebEngineProfile>();
        m_profile->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        m_page = std::make_unique<QWebEnginePage>(m_profile.get());
    }
    ~BarePage()
    {
        m_page.reset();
        m_profile.reset();
    }
    QImage picture(const QString& html, int scale)
    {
        bool loaded = false;
        const auto connection = QObject::connect(m_page.get(), &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });
        m_page->setHtml(SlidePageText::document(html, 960, 540, DeckStyle{}));
        spinUntil([&] { return loaded; });
        QObject::disconnect(connection);
        std::optional<QByteArray> pdf;
        m_page->printToPdf([&](const QByteArray& bytes) { pdf = bytes; },
                           QPageLayout(QPageSize(QSizeF(960, 540), QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
        spinUntil([&] { return pdf.has_value(); });
        QBuffer buffer;
        buffer.setData(*pdf);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        if (document.pageCount() < 1)
            return {};
        return document.render(0, QSize(960 * scale, 540 * scale));
    }

private:
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<QWebEnginePage> m_page;
};

SlideRenderKey keyOf(const QString& html, int scale)
{
    SlideRenderKey key;
    key.html = html;
    key.scale = scale;
    return key;
}

int documentRound = 0; // shared by both sides of each pair, so every document is new to both

void BM_SlideWebPictureAtScale2(benchmark::State& state)
{
    WebSlideRenderer renderer;
    renderer.setJobLimit(std::chrono::milliseconds(60000));
    bool drawn = false;
    renderer.render(keyOf(fragment(++documentRound), 2), [&](std::optional<SlideWebOutput>) { drawn = true; }); // the engine's start
    spinUntil([&] { return drawn; });
    for (auto _ : state) {
        std::optional<SlideWebOutput> out;
        bool answered = false;
        renderer.render(keyOf(fragment(++documentRound), 2), [&](std::optional<SlideWebOutput> o) {
            out = std::move(o);
            answered = true;
        });
        spinUntil([&] { return answered; });
        if (!out || out->image.width() != 1920)
            state.SkipWithError("the renderer drew no 1920-wide picture");
    }
}
BENCHMARK(BM_SlideWebPictureAtScale2)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_BareWebPagePictureAtScale2(benchmark::State& state)
{
    BarePage page;
    (void)page.picture(fragment(++documentRound), 2);
    for (auto _ : state) {
        const QImage image = page.picture(fragment(++documentRound), 2);
        if (image.width() != 1920)
            state.SkipWithError("the bare page drew no 1920-wide picture");
    }
}
BENCHMARK(BM_BareWebPagePictureAtScale2)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_SlideWebFiftyQueued(benchmark::State& state)
{
    WebSlideRenderer renderer;
    renderer.setJobLimit(std::chrono::milliseconds(60000));
    bool drawn = false;
    renderer.render(keyOf(fragment(++documentRound), 1), [&](std::optional<SlideWebOutput>) { drawn = true; });
    spinUntil([&] { return drawn; });
    for (auto _ : state) {
        QList<SlideRenderKey> keys;
        for (int i = 0; i < queuedSlides; ++i) {
            keys.append(keyOf(fragment(++documentRound), 1));
            renderer.request(keys.last(), false);
        }
        spinUntil([&] { return renderer.has(keys.last()); });
        for (const SlideRenderKey& key : keys)
            if (!renderer.has(key))
                state.SkipWithError("a queued slide was not drawn");
    }
}
BENCHMARK(BM_SlideWebFiftyQueued)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BareWebPageFiftyInALoop(benchmark::State& state)
{
    BarePage page;
    (void)page.picture(fragment(++documentRound), 1);
    for (auto _ : state)
        for (int i = 0; i < queuedSlides; ++i)
            if (page.picture(fragment(++documentRound), 1).isNull())
                state.SkipWithError("the bare page drew nothing");
}
BENCHMARK(BM_BareWebPageFiftyInALoop)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

} // namespace slide_web_bench
