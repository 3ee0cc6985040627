// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The process's slide renderer while the web renderer has not loaded yet: it keeps what was
// asked of it (watchers, keys to draw, renders and scripts with their answers) and hands all of
// it, in the order asked, to the web renderer once that is attached, then passes every call on.
// The web engine is the largest part of the start's library loading, so it loads only once a
// slide needs it: soon after a picture is asked for (never before the first frame), or at once
// when something cannot wait for it.

#include "services/tools/SlideWebRenderer.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <functional>
#include <memory>

namespace wexly {

class LateSlideRenderer final : public QObject, public SlideWebRenderer {
    Q_OBJECT
public:
    // `load` attaches the web renderer (or fails to); it is asked at most once per call of
    // loadNow().
    explicit LateSlideRenderer(std::function<void(LateSlideRenderer&)> load, QObject* parent = nullptr);
    ~LateSlideRenderer() override;

    // Hands everything kept to the renderer, which this object owns from now on.
    void attach(std::unique_ptr<QObject> owner, SlideWebRenderer& renderer);
    bool attached() const { return m_renderer != nullptr; }
    // No renderer will come: what waits is answered with nothing, and so is all that follows.
    void fail();
    bool failed() const { return m_failed; }
    // Loads the web renderer now unless it is attached or was tried.
    void loadNow();
    // Loads it from the event loop, once the start's first frame is out.
    void loadSoon();

    std::optional<SlideWebOutput> output(const SlideRenderKey& key) override;
    void render(const SlideRenderKey& key, std::function<void(std::optional<SlideWebOutput>)> done) override;
    std::optional<SlideWebOutput> anyOutput(const QString& html, int width, int height, DeckTheme theme,
                                            DeckAccent accent) const override;
    // What the renderer gave up on; nothing before it is attached.
    bool failed(const SlideRenderKey& key) const override;
    const SlideRenderOutputs* renderOutputs() const override;
    void watch(QObject* context, std::function<void()> changed) override;
    void changedHTML(const SlideRenderKey& key, const QString& script,
                     std::function<void(std::optional<QString>)> done) override;
    void pdf(const SlideRenderKey& key, std::function<void(std::optional<QByteArray>)> done) override;

signals:
    void rendererAttached();

private:
    class OutputsView;
    struct Watcher {
        QPointer<QObject> context;
        std::function<void()> changed;
    };
    // One asked call, replayed on the renderer in the order it came; `refuse` answers it
    // with nothing when no renderer comes.
    struct Asked {
        std::function<void(SlideWebRenderer&)> call;
        std::function<void()> refuse;
    };

    std::function<void(LateSlideRenderer&)> m_load;
    bool m_tried = false;
    bool m_loadQueued = false;
    bool m_failed = false;
    std::unique_ptr<QObject> m_owner;
    SlideWebRenderer* m_renderer = nullptr;
    std::unique_ptr<OutputsView> m_view;
    QList<Watcher> m_watchers;
    QList<Asked> m_asked;
    QSet<SlideRenderKey> m_drawn;
};

} // namespace wexly
