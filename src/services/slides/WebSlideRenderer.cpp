// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/slides/WebSlideRenderer.h"

#include "services/slides/SlideDocumentServer.h"
#include "services/slides/SlidePageText.h"
#include "services/slides/SlideWebProfile.h"
#include "services/slides/WebEngineEnvironment.h"
#include "domain/slides/SlideMeasure.h"
#include "domain/slides/SlideSlotCache.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFutureWatcher>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtPdf/QPdfDocument>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineCore/QWebEngineSettings>
#include <QtWebEngineCore/QWebEngineUrlRequestInterceptor>
#include <QtWebEngineCore/QWebEngineUrlScheme>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineDownloadRequest>
#include <QtWebEngineCore/QWebEngineScript>

#include <cmath>

namespace wexly {

namespace {

// Script results larger than this are not read.
constexpr qsizetype maxResultBytes = 4 * 1024 * 1024;

} // namespace

// What the measuring script reported for the running job, held from measured() until printed()
// builds the output, because the picture comes later out of the PDF. Lengths are in the slide's
// unzoomed design pixels. A report that cannot be decoded leaves the zeros and empty lists.
struct WebSlideRenderer::Measured {
    double bottom = 0;
    double right = 0;
    QHash<QString, Rect> slotRects;
    QList<SlideTextBlock> texts;
    QList<SlideBlock> blocks;
};

// Gives readers the overflow figures alone, without the picture. It refers back to the renderer
// that owns it and holds no state of its own.
class WebSlideRenderer::OutputsView final : public SlideRenderOutputs {
public:
    explicit OutputsView(const WebSlideRenderer& renderer) : m_renderer(renderer) {}
    std::optional<SlideRenderOutput> output(const SlideRenderKey& key) const override
    {
        const auto found = m_renderer.m_outputs.constFind(key);
        if (found == m_renderer.m_outputs.constEnd()) {
            // A miss also queues the key, so a const read has the effect of starting a drawing;
            // the caller sees nothing now and can ask again after outputsChanged. The cast is
            // there because the interface declares the read const.
            const_cast<WebSlideRenderer&>(m_renderer).request(key, false);
            return std::nullopt;
        }
        return SlideRenderOutput{found->overflowY, found->overflowX};
    }
    std::optional<SlideRenderOutput> anyOutput(const QString& html, int width, int height, DeckTheme theme,
                                               DeckAccent accent) const override
    {
        const auto found = m_renderer.anyOutput(html, width, height, theme, accent);
        if (!found)
            return std::nullopt;
        return SlideRenderOutput{found->overflowY, found->overflowX};
    }

private:
    const WebSlideRenderer& m_renderer;
};

void WebSlideRenderer::prepareProcess()
{
    prepareWebEngineEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    SlideDocumentServer::registerScheme();
}

WebSlideRenderer::WebSlideRenderer(QObject* parent)
    : QObject(parent), m_outputsView(std::make_unique<OutputsView>(*this))
{
    m_limitTimer = new QTimer(this);
    m_limitTimer->setSingleShot(true);
    // The generation is read when the timer fires, not when it is set, so the timeout hits the job
    // running at that moment. finish() stops the timer between jobs.
    connect(m_limitTimer, &QTimer::timeout, this, [this] { fail(m_generation); });
    m_memoryTimer = new QTimer(this);
    // At this interval a job using the full default limit of 10 seconds is sampled about 40 times.
    // A peak that falls between two samples goes unnoticed.
    m_memoryTimer->setInterval(250);
    connect(m_memoryTimer, &QTimer::timeout, this, &WebSlideRenderer::checkMemory);
}

WebSlideRenderer::~WebSlideRenderer()
{
    // Callbacks of the page still in flight find a newer generation and do nothing.
    ++m_generation;
    retire(m_page);
    m_page = nullptr;
    // The engine ends the whole process when a page goes while its PDF is being made, so the
    // last ones get a moment to finish; what is still printing after it is left to the exit.
    if (!m_printing.isEmpty()) {
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        deadline.start(std::chrono::seconds(5));
        // Waiting for events keeps this from spinning, and the deadline's own timeout wakes the
        // loop at the latest after five seconds. User input is held back so that no click or key
        // reaches the application from inside a destructor.
        while (!m_printing.isEmpty() && deadline.isActive())
            loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    }
    // Pages go before their profile, which the engine requires.
    for (QWebEnginePage* page : findChildren<QWebEnginePage*>(Qt::FindDirectChildrenOnly)) {
        // Detaching keeps QObject's cleanup of children from deleting a page in the middle of its
        // PDF. If the PDF does arrive later, its callback finds the renderer gone and deletes the
        // page.
        if (m_printing.contains(page))
            page->setParent(nullptr);
        else
            delete page;
    }
    // The detached pages still use the profile, so it has to outlive the renderer with them.
    if (!m_printing.isEmpty() && m_profile)
        m_profile->setParent(nullptr);
}

const SlideRenderOutputs& WebSlideRenderer::outputs() const { return *m_outputsView; }

// The connection ends with the context object, so a watcher needs no call to stop watching.
void WebSlideRenderer::watch(QObject* context, std::function<void()> changed)
{
    connect(this, &WebSlideRenderer::outputsChanged, context, std::move(changed));
}

// The result is also 0 after a failure, until the next job makes a new page.
qint64 WebSlideRenderer::renderProcessPid() const { return m_page ? m_page->renderProcessPid() : 0; }

// Made with the first page, so that a start that draws no slide never starts the web engine.
void WebSlideRenderer::makeProfile()
{
    const SlideWebProfile made = makeSlideWebProfile(this);
    m_profile = made.profile;
    m_server = made.server;
}

// Called by start() when there is no page, which is so for the first job and after each failure.
// The profile is kept from one page to the next.
void WebSlideRenderer::makePage()
{
    if (!m_profile)
        makeProfile();
    retire(m_page);
    auto* page = new SlidePage(m_profile, this);
    page->setBackgroundColor(Qt::transparent);
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus, int) { fail(m_generation); });
    m_page = page;
}

// Answers from the cache at once or queues the key at the back and returns nothing. It does not
// wait; outputsChanged tells when asking again is worthwhile.
std::optional<SlideWebOutput> WebSlideRenderer::output(const SlideRenderKey& key)
{
    const auto found = m_outputs.constFind(key);
    if (found != m_outputs.constEnd())
        return *found;
    request(key, false);
    return std::nullopt;
}

namespace {

// Makes the key under which failures are counted. A slide that fails once at scale 1 and once at
// scale 2 thus has two failures, not one at each scale.
SlideRenderKey unscaled(SlideRenderKey key)
{
    key.scale = 0;
    return key;
}

// Whether the fragment's elements nest deeper than `limit`, read from its tags: the engine
// lays such a page out flat and draws it blank, after a long time and much memory.
bool nestsDeeperThan(const QString& html, int limit)
{
    // These elements have no end tag, so counting them would raise the depth for good: 1001 line
    // breaks in a row would pass for 1001 nested elements.
    static const QStringList empty{QStringLiteral("area"), QStringLiteral("base"), QStringLiteral("br"), QStringLiteral("col"),
                                   QStringLiteral("embed"), QStringLiteral("hr"), QStringLiteral("img"), QStringLiteral("input"),
                                   QStringLiteral("link"), QStringLiteral("meta"), QStringLiteral("source"),
                                   QStringLiteral("track"), QStringLiteral("wbr")};
    int depth = 0;
    const qsizetype n = html.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (html[i] != u'<')
            continue;
        if (html[i + 1] == u'/') {
            // Stray end tags must not push the depth below zero, or they would hide real nesting
            // that follows. After "</p><div>" the depth is 1.
            depth = std::max(0, depth - 1);
            continue;
        }
        // Passes over comments, doctypes and a bare "<" in text such as "a < b".
        if (!html[i + 1].isLetter())
            continue;
        qsizetype end = i + 1;
        while (end < n && (html[end].isLetterOrNumber() || html[end] == u'-'))
            ++end;
        const QString name = html.mid(i + 1, end - i - 1).toLower();
        const qsizetype close = html.indexOf(u'>', end);
        // A last tag that is cut off opens nothing, and no complete tag can follow it.
        if (close < 0)
            break;
        if (empty.contains(name) || html[close - 1] == u'/')
            continue;
        // The limit itself is still accepted: with 1000, the element that brings the depth to 1001
        // ends the scan.
        if (++depth > limit)
            return true;
        // Resuming at the closing bracket keeps a "<" inside this tag's attributes from being read
        // as another tag.
        i = close;
    }
    return false;
}

} // namespace

// A key without an entry counts as zero failures. The size is in UTF-16 units, so the largest
// fragment is 16777216 of them, and a longer one is refused without any attempt.
bool WebSlideRenderer::failed(const SlideRenderKey& key) const
{
    return key.html.size() > largestFragment || m_failures.value(unscaled(key)) >= triesPerSlide;
}

void WebSlideRenderer::countFailure(const SlideRenderKey& key)
{
    // Kept small: a forgotten failure costs one more try.
    if (m_failures.size() >= 256)
        m_failures.clear();
    ++m_failures[unscaled(key)];
}


// Only the scales 8, 4, 2 and 1 are looked up, so an output stored at another scale is not found
// here. Going down from the largest, the first hit stays: with 4 and 1 cached, the result is the
// one at 4. A miss queues nothing, unlike output().
std::optional<SlideWebOutput> WebSlideRenderer::anyOutput(const QString& html, int width, int height,
                                                          DeckTheme theme, DeckAccent accent) const
{
    std::optional<SlideWebOutput> best;
    int bestScale = 0;
    for (const int scale : {8, 4, 2, 1}) {
        const auto found = m_outputs.constFind(SlideRenderKey{html, width, height, theme, accent, scale});
        if (found != m_outputs.constEnd() && scale > bestScale) {
            best = *found;
            bestScale = scale;
        }
    }
    return best;
}

// A key waits in the queue at most once; asking again can move it to the front but never back. The
// key being drawn is not looked for, so it may be queued a second time, and pump() then skips it
// once its output is stored.
void WebSlideRenderer::request(const SlideRenderKey& key, bool urgent)
{
    if (m_outputs.contains(key) || failed(key))
        return;
    const qsizetype at = m_queue.indexOf(key);
    if (at >= 0) {
        if (urgent && at > 0)
            m_queue.move(at, 0);
        return;
    }
    if (urgent)
        m_queue.prepend(key);
    else
        m_queue.append(key);
    // Starting from the event loop keeps a request made while painting from loading a page inside
    // that paint. Several pending calls do no harm, as pump() returns while a job runs.
    QTimer::singleShot(0, this, &WebSlideRenderer::pump);
}

// The callback is not called from inside this function, even when the answer is already known, so
// a caller can finish its own setup first. Two calls for the same key make two jobs; if the first
// succeeds, the second is answered from the cache by pump().
void WebSlideRenderer::render(const SlideRenderKey& key, std::function<void(std::optional<SlideWebOutput>)> done)
{
    const auto found = m_outputs.constFind(key);
    if (found != m_outputs.constEnd()) {
        const SlideWebOutput output = *found;
        QTimer::singleShot(0, this, [done = std::move(done), output] { done(output); });
        return;
    }
    if (failed(key)) {
        QTimer::singleShot(0, this, [done = std::move(done)] { done(std::nullopt); });
        return;
    }
    m_direct.append(Job{key, false, std::move(done), {}, {}, {}});
    QTimer::singleShot(0, this, &WebSlideRenderer::pump);
}

// PDFs are not cached, so each call prints the slide again, even when its picture is stored.
void WebSlideRenderer::pdf(const SlideRenderKey& key, std::function<void(std::optional<QByteArray>)> done)
{
    if (failed(key)) {
        QTimer::singleShot(0, this, [done = std::move(done)] { done(std::nullopt); });
        return;
    }
    m_direct.append(Job{key, true, {}, std::move(done), {}, {}});
    QTimer::singleShot(0, this, &WebSlideRenderer::pump);
}

void WebSlideRenderer::changedHTML(const SlideRenderKey& key, const QString& script,
                                   std::function<void(std::optional<QString>)> done)
{
    if (failed(key)) {
        QTimer::singleShot(0, this, [done = std::move(done)] { done(std::nullopt); });
        return;
    }
    // The flag set here keeps pump() from answering the job from the picture cache, where no
    // script result exists and the picture callback would be empty.
    Job job{key, true, {}, {}, {}, {}};
    job.script = script;
    job.scripted = std::move(done);
    m_direct.append(std::move(job));
    QTimer::singleShot(0, this, &WebSlideRenderer::pump);
}

// Direct jobs go before the queue; queued keys drawn meanwhile are skipped.
void WebSlideRenderer::pump()
{
    // One job runs at a time, since they share the page, the timers and the measurements. finish()
    // schedules the next call.
    if (m_current)
        return;
    if (!m_direct.isEmpty()) {
        Job job = m_direct.takeFirst();
        // The key may have used up its tries since the job was added, for example through an
        // earlier job for the same slide.
        if (failed(job.key)) {
            if (job.picture)
                job.picture(std::nullopt);
            if (job.pdf)
                job.pdf(std::nullopt);
            if (job.scripted)
                job.scripted(std::nullopt);
            QTimer::singleShot(0, this, &WebSlideRenderer::pump);
            return;
        }
        // Only jobs from render() reach this branch, and those carry a picture callback, so it is
        // called without a check.
        if (!job.pdfOnly && m_outputs.contains(job.key)) {
            const SlideWebOutput output = m_outputs.value(job.key);
            job.picture(output);
            QTimer::singleShot(0, this, &WebSlideRenderer::pump);
            return;
        }
        start(std::move(job));
        return;
    }
    // Skipped keys are dropped in this same loop, so a run of already drawn slides costs no extra
    // turns of the event loop.
    while (!m_queue.isEmpty()) {
        const SlideRenderKey key = m_queue.takeFirst();
        if (m_outputs.contains(key) || failed(key))
            continue;
        start(Job{key, false, {}, {}, {}, {}});
        return;
    }
}

void WebSlideRenderer::start(Job job)
{
    if (nestsDeeperThan(job.key.html, deepestNesting)) {
        // The nesting would be the same on a second try, so the whole allowance of failures is
        // spent at once instead of drawing again.
        for (int i = 0; i < triesPerSlide; ++i)
            countFailure(job.key);
        if (job.picture)
            job.picture(std::nullopt);
        if (job.pdf)
            job.pdf(std::nullopt);
        if (job.scripted)
            job.scripted(std::nullopt);
        QTimer::singleShot(0, this, &WebSlideRenderer::pump);
        return;
    }
    if (!m_page)
        makePage();
    // Raised here and again in finish(), so a callback holding an older number belongs to a job
    // that is over and must not touch the current one.
    const quint64 generation = ++m_generation;
    m_current = std::move(job);
    m_measured.reset();
    const SlideRenderKey& key = m_current->key;
    // The running number gives each job its own URL, so the page's navigation check cannot take an
    // earlier slide's address for this one. The document must be served and the URL allowed before
    // load() asks for it.
    const QUrl url(QStringLiteral("%1://slides/%2").arg(QLatin1String(SlideDocumentServer::scheme)).arg(++m_documents));
    m_server->serve(url, SlidePageText::document(key.html, key.width, key.height, DeckStyle{key.theme, key.accent}));
    static_cast<SlidePage*>(m_page)->allowed = url;
    // One limit covers the whole job: loading, measuring, printing and turning the PDF into a
    // picture.
    m_limitTimer->start(m_jobLimit);
    m_memoryTimer->start();
    QWebEnginePage* page = m_page;
    connect(page, &QWebEnginePage::loadFinished, this, [this, generation, page](bool ok) {
        if (generation != m_generation || page != m_page)
            return;
        // The page is reused, so without this each job would leave one more handler behind on it.
        disconnect(page, &QWebEnginePage::loadFinished, this, nullptr);
        if (!ok) {
            fail(generation);
            return;
        }
        // Script jobs end with their script's result; they are neither measured nor printed.
        if (m_current && m_current->scripted) {
            page->runJavaScript(m_current->script, QWebEngineScript::ApplicationWorld,
                                [this, generation](const QVariant& result) { scriptDone(generation, result); });
            return;
        }
        page->runJavaScript(SlidePageText::measureScript(), QWebEngineScript::ApplicationWorld,
                            [this, generation](const QVariant& result) { measured(generation, result); });
    });
    page->load(url);
}

void WebSlideRenderer::scriptDone(quint64 generation, const QVariant& result)
{
    if (generation != m_generation || !m_current)
        return;
    // A script that evaluates to null or to a number counts as no text. The job itself still
    // finishes normally, so no failure is recorded and the page is kept.
    const bool text = result.typeId() == QMetaType::QString && result.toString().size() <= maxResultBytes;
    m_scriptResult = text ? std::optional<QString>(result.toString()) : std::nullopt;
    finish(generation, std::nullopt, std::nullopt);
}

// Second step of a picture or PDF job. A missing, oversized or unreadable report does not fail it:
// the slide is still printed, with no overflow, slots, texts or blocks.
void WebSlideRenderer::measured(quint64 generation, const QVariant& result)
{
    if (generation != m_generation || !m_current)
        return;
    auto measure = std::make_unique<Measured>();
    const QString text = result.typeId() == QMetaType::QString ? result.toString() : QString();
    if (!text.isEmpty() && text.size() <= maxResultBytes) {
        if (std::optional<SlideMeasure> decoded = decodeSlideMeasure(text.toUtf8())) {
            measure->bottom = decoded->bottom;
            measure->right = decoded->right;
            measure->slotRects = std::move(decoded->slotRects);
            measure->texts = std::move(decoded->texts);
            measure->blocks = std::move(decoded->blocks);
        }
    }
    m_measured = std::move(measure);
    const SlideRenderKey key = m_current->key;
    QWebEnginePage* page = m_page;
    // Chromium prints 0.75 pt per CSS pixel; the zoom makes the slide fill its page.
    page->runJavaScript(SlidePageText::printZoomScript(), QWebEngineScript::ApplicationWorld,
                        [this, generation, key, page](const QVariant&) {
                            // The job may have ended while the zoom script ran, and its page must
                            // then not be asked for a PDF.
                            if (generation != m_generation || !m_current || page != m_page)
                                return;
                            // The page measures as many points as the slide has design pixels,
                            // without margins. A slide 960 wide is zoomed to 1280 CSS pixels,
                            // which print as 1280 × 0.75 = 960 points.
                            const QPageLayout layout(QPageSize(QSizeF(key.width, key.height), QPageSize::Point),
                                                     QPageLayout::Portrait, QMarginsF());
                            // Entered before the request, so that retire() and the destructor
                            // leave the page alone from here until its PDF is delivered.
                            m_printing.insert(page);
                            // The page may outlive this renderer while it prints (see the destructor).
                            page->printToPdf(
                                [self = QPointer<WebSlideRenderer>(this), generation, page](const QByteArray& pdf) {
                                    if (!self) {
                                        page->deleteLater();
                                        return;
                                    }
                                    self->m_printing.remove(page);
                                    // A failed job's page, or one the renderer's end waits for.
                                    if (page != self->m_page) {
                                        page->deleteLater();
                                        return;
                                    }
                                    self->printed(generation, pdf);
                                },
                                layout);
                        });
}

// Third step. A PDF job ends here, while a picture job goes on to the worker thread and stays the
// current job meanwhile, so the time limit still applies to it.
void WebSlideRenderer::printed(quint64 generation, const QByteArray& pdf)
{
    if (generation != m_generation || !m_current)
        return;
    if (pdf.isEmpty()) {
        fail(generation);
        return;
    }
    if (m_current->pdfOnly) {
        finish(generation, std::nullopt, pdf);
        return;
    }
    const SlideRenderKey key = m_current->key;
    // A 960 × 540 slide at scale 2 becomes a picture of 1920 × 1080 pixels.
    const QSize pixels(key.width * key.scale, key.height * key.scale);
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, generation, key] {
        watcher->deleteLater();
        // The job can time out while the worker draws; its picture is then dropped.
        if (generation != m_generation || !m_current)
            return;
        const QImage image = watcher->result();
        if (image.isNull()) {
            fail(generation);
            return;
        }
        SlideWebOutput output;
        output.image = image;
        output.width = key.width;
        output.height = key.height;
        if (m_measured) {
            // A slide 540 high whose content ends at 600 overflows by 60; content that ends
            // earlier gives 0, not a negative value. The figures are in design pixels whatever the
            // scale.
            output.overflowY = std::max(0.0, m_measured->bottom - key.height);
            output.overflowX = std::max(0.0, m_measured->right - key.width);
            output.slotRects = m_measured->slotRects;
            output.texts = m_measured->texts;
            output.blocks = m_measured->blocks;
        }
        finish(generation, output, std::nullopt);
    });
    // The worker gets its own copies of the bytes and the size and uses nothing of the renderer,
    // which lives on another thread. A PDF that cannot be read comes back as a null image and
    // fails the job.
    watcher->setFuture(QtConcurrent::run([pdf, pixels] {
        QBuffer buffer;
        buffer.setData(pdf);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
            return QImage();
        QPdfDocumentRenderOptions options;
        options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
        QImage image = document.render(0, pixels, options);
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }));
}

// Common end of successful and failed jobs. The state is cleared and the generation raised before
// anything is called back, because a callback or a slot of outputsChanged may ask for more
// drawings at once.
void WebSlideRenderer::finish(quint64 generation, std::optional<SlideWebOutput> output, std::optional<QByteArray> pdf)
{
    if (generation != m_generation || !m_current)
        return;
    m_limitTimer->stop();
    m_memoryTimer->stop();
    Job job = std::move(*m_current);
    m_current.reset();
    m_measured.reset();
    ++m_generation;
    // Stored before the callback, so that a caller who asks for the same key from inside it finds
    // the output.
    if (output)
        store(job.key, *output);
    if (job.picture)
        job.picture(output);
    if (job.pdf)
        job.pdf(pdf);
    // Taking the result out leaves none behind for a later script job that fails.
    if (job.scripted)
        job.scripted(std::exchange(m_scriptResult, std::nullopt));
    QTimer::singleShot(0, this, &WebSlideRenderer::pump);
}

// A failed job leaves no output; the page is made anew for the next one, since a stalled or
// dead render process cannot be trusted with it.
void WebSlideRenderer::fail(quint64 generation)
{
    if (generation != m_generation || !m_current)
        return;
    QWebEnginePage* page = m_page;
    // Clearing the pointer makes start() create a new page and tells the PDF callback that the old
    // one is to be deleted.
    m_page = nullptr;
    retire(page);
    // Must come before finish(), which moves the job and its key away.
    countFailure(m_current->key);
    finish(generation, std::nullopt, std::nullopt);
}

// A page asked for a PDF stays until the PDF comes: the engine ends the whole process when a
// page goes in the middle of it.
void WebSlideRenderer::retire(QWebEnginePage* page)
{
    if (!page)
        return;
    // Without this a late load or the end of the render process on the old page would still reach
    // the renderer, where it could fail the job running on the new page.
    disconnect(page, nullptr, this, nullptr);
    // One still printing goes from its PDF's callback.
    if (!m_printing.contains(page))
        page->deleteLater();
}

// Where the status file cannot be read, as on systems without /proc, the check does nothing and
// only the time limit holds.
void WebSlideRenderer::checkMemory()
{
    const qint64 pid = renderProcessPid();
    if (!m_current || pid <= 0)
        return;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("VmRSS:"))
            continue;
        // The line looks like "VmRSS:   204800 kB". Six characters of label are cut off, the
        // number is read in KiB and compared in bytes, here 209715200. With the default limit of 1
        // GiB, 1048576 kB still passes.
        const qint64 kib = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        if (kib * 1024 > m_memoryLimit)
            fail(m_generation);
        return;
    }
}

void WebSlideRenderer::store(const SlideRenderKey& key, const SlideWebOutput& output)
{
    m_outputs.insert(key, output);
    // Removing the key first keeps it once in the order list, so a slide stored again counts as
    // the newest and evicting its old place cannot drop the new output.
    m_order.removeAll(key);
    m_order.append(key);
    // The output stored longest ago goes first; reading one does not keep it longer. Storing the
    // 161st key drops the first.
    while (m_order.size() > cacheSize)
        m_outputs.remove(m_order.takeFirst());
    // The slot cache is keyed without theme, accent or scale, so a slide's drawings in different
    // looks share one entry. An output without slots leaves that entry as it is.
    if (!output.slotRects.isEmpty() && SlideSlotCache::set(output.slotRects, key.html, key.width, key.height))
        emit slotsChanged(key.html);
    emit outputsChanged();
}

} // namespace wexly
