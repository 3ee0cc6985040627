// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The offscreen web renderer of slide HTML: one hidden page in a private profile, its own
// scripts off and every network scheme refused, drawing one job at a time. A picture is the
// page printed to PDF and rasterised on a worker thread. A job that stalls, or whose render
// process dies or grows too large, fails within its time limit; the page is then made anew.

#include "services/tools/SlideWebRenderer.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;
class QWebEnginePage;
class QWebEngineProfile;

namespace wexly {

class SlideDocumentServer;

class WebSlideRenderer final : public QObject, public SlideWebRenderer {
    Q_OBJECT
public:
    // Before the application object exists: the shared GL contexts the engine needs, the
    // app's scheme, and the Chromium sandbox off when running as root (it cannot start there).
    static void prepareProcess();

    explicit WebSlideRenderer(QObject* parent = nullptr);
    ~WebSlideRenderer() override;

    std::optional<SlideWebOutput> output(const SlideRenderKey& key) override;
    void render(const SlideRenderKey& key, std::function<void(std::optional<SlideWebOutput>)> done) override;

    // Queues a key for drawing; an urgent one goes to the front.
    void request(const SlideRenderKey& key, bool urgent);
    bool has(const SlideRenderKey& key) const { return m_outputs.contains(key); }
    // Among finished outputs of these fields, the one of the largest scale.
    std::optional<SlideWebOutput> anyOutput(const QString& html, int width, int height, DeckTheme theme,
                                            DeckAccent accent) const override;
    const SlideRenderOutputs* renderOutputs() const override { return &outputs(); }
    void watch(QObject* context, std::function<void()> changed) override;
    // A one-page PDF of the slide at its design size; nothing when drawing fails.
    void pdf(const SlideRenderKey& key, std::function<void(std::optional<QByteArray>)> done) override;
    // The text a script evaluates to on the slide's page once loaded: nothing for a result
    // that is no text (null), a huge one, or a job that fails.
    void changedHTML(const SlideRenderKey& key, const QString& script,
                     std::function<void(std::optional<QString>)> done) override;

    // A fragment longer than this, or one whose drawing failed this many times, is not drawn.
    static constexpr qsizetype largestFragment = qsizetype(16) << 20;
    static constexpr int triesPerSlide = 2;
    // Elements nested deeper than this are not drawn either.
    static constexpr int deepestNesting = 1000;
    bool failed(const SlideRenderKey& key) const override;

    // The reading side as the domain and the board see it.
    const SlideRenderOutputs& outputs() const;

    // How long one job may take before it fails; tests shorten it.
    void setJobLimit(std::chrono::milliseconds limit) { m_jobLimit = limit; }
    // The resident size of the render process past which a job fails.
    void setMemoryLimit(qint64 bytes) { m_memoryLimit = bytes; }
    // The process id of the page's render process, 0 before the first job.
    qint64 renderProcessPid() const;
    // Whether a page, current or failed, still waits for its PDF.
    bool printing() const { return !m_printing.isEmpty(); }

    static constexpr int cacheSize = 160;

signals:
    // An output was stored: views showing slides redraw.
    void outputsChanged();
    // The measured slots of this fragment changed.
    void slotsChanged(const QString& html);

private:
    struct Job {
        SlideRenderKey key;
        bool pdfOnly = false;
        std::function<void(std::optional<SlideWebOutput>)> picture;
        std::function<void(std::optional<QByteArray>)> pdf;
        QString script;
        std::function<void(std::optional<QString>)> scripted;
    };
    struct Measured;

    void makeProfile();
    void makePage();
    void pump();
    void start(Job job);
    void measured(quint64 generation, const QVariant& result);
    void scriptDone(quint64 generation, const QVariant& result);
    void printed(quint64 generation, const QByteArray& pdf);
    void finish(quint64 generation, std::optional<SlideWebOutput> output, std::optional<QByteArray> pdf);
    void fail(quint64 generation);
    void retire(QWebEnginePage* page);
    void checkMemory();
    void store(const SlideRenderKey& key, const SlideWebOutput& output);

    class OutputsView;
    std::unique_ptr<OutputsView> m_outputsView;
    QWebEngineProfile* m_profile = nullptr;
    SlideDocumentServer* m_server = nullptr;
    QWebEnginePage* m_page = nullptr;
    // Pages whose PDF has been asked for and not delivered.
    QSet<QWebEnginePage*> m_printing;
    QTimer* m_limitTimer = nullptr;
    QTimer* m_memoryTimer = nullptr;
    std::chrono::milliseconds m_jobLimit{10000};
    qint64 m_memoryLimit = qint64(1) << 30;

    // Failed drawings by key without its scale: a slide that kills or outgrows its render
    // process would otherwise be queued again by every redraw that asks for it.
    QHash<SlideRenderKey, int> m_failures;
    void countFailure(const SlideRenderKey& key);

    QHash<SlideRenderKey, SlideWebOutput> m_outputs;
    QList<SlideRenderKey> m_order;
    QList<SlideRenderKey> m_queue;
    QList<Job> m_direct;
    std::optional<Job> m_current;
    std::unique_ptr<Measured> m_measured;
    std::optional<QString> m_scriptResult;
    quint64 m_generation = 0;
    quint64 m_documents = 0;
};

} // namespace wexly
