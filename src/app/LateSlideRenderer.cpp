// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LateSlideRenderer.h"

#include "services/platform/StartupWork.h"

#include <QtCore/QTimer>

#include <memory>
#include <utility>

namespace wexly {

// The finished outputs as the domain reads them: none until the renderer is attached.
class LateSlideRenderer::OutputsView final : public SlideRenderOutputs {
public:
    explicit OutputsView(const LateSlideRenderer& owner) : m_owner(owner) {}
    std::optional<SlideRenderOutput> output(const SlideRenderKey& key) const override
    {
        // Looked up afresh on each call, so a pointer to this view taken before the attach starts
        // giving pictures afterwards without being fetched again.
        const SlideRenderOutputs* outputs = attached();
        return outputs ? outputs->output(key) : std::nullopt;
    }
    std::optional<SlideRenderOutput> anyOutput(const QString& html, int width, int height, DeckTheme theme,
                                               DeckAccent accent) const override
    {
        const SlideRenderOutputs* outputs = attached();
        return outputs ? outputs->anyOutput(html, width, height, theme, accent) : std::nullopt;
    }

private:
    const SlideRenderOutputs* attached() const
    {
        return m_owner.m_renderer ? m_owner.m_renderer->renderOutputs() : nullptr;
    }
    const LateSlideRenderer& m_owner;
};

LateSlideRenderer::LateSlideRenderer(std::function<void(LateSlideRenderer&)> load, QObject* parent)
    : QObject(parent), m_load(std::move(load)), m_view(std::make_unique<OutputsView>(*this))
{
}

LateSlideRenderer::~LateSlideRenderer()
{
    // The renderer goes first: its callbacks may still reach what this object keeps.
    m_renderer = nullptr;
    // Reset by hand while the queues and the view still exist: members die in reverse order of
    // declaration, so left to itself the owner would outlive them. With m_renderer already null, a
    // call coming back in here isn't passed to a renderer that is half destroyed.
    m_owner.reset();
}

void LateSlideRenderer::loadNow()
{
    if (m_renderer || m_tried || !m_load)
        return;
    // Set before the call, so a request made from inside m_load cannot start a second load. There
    // is no retry: until attach() or fail() comes, requests stay queued.
    m_tried = true;
    m_load(*this);
}

void LateSlideRenderer::loadSoon()
{
    // m_loadQueued is never cleared. If loadNow() runs first, the queued call finds m_tried set
    // and does nothing.
    if (m_renderer || m_tried || m_loadQueued)
        return;
    m_loadQueued = true;
    // A picture can wait for the start's first frame, and never loads inside the paint that
    // asked for it.
    StartupWork::later([self = QPointer<LateSlideRenderer>(this)] {
        // `self` is tested because this object may be gone by the first frame; as the timer's
        // context it also cancels the shot if it dies in between.
        if (self)
            QTimer::singleShot(0, self, [self] { self->loadNow(); });
    });
}

void LateSlideRenderer::attach(std::unique_ptr<QObject> owner, SlideWebRenderer& renderer)
{
    if (m_renderer || m_failed)
        return;
    m_owner = std::move(owner);
    // Set before the replay, so a callback that asks for more reaches the renderer directly
    // instead of a list already emptied.
    m_renderer = &renderer;
    // Watchers go first, so that changes set off by the replayed requests reach them.
    for (const Watcher& watcher : std::exchange(m_watchers, {}))
        if (watcher.context)
            renderer.watch(watcher.context, watcher.changed);
    m_drawn.clear();
    for (const Asked& asked : std::exchange(m_asked, {}))
        asked.call(renderer);
    emit rendererAttached();
}

void LateSlideRenderer::fail()
{
    if (m_renderer || m_failed)
        return;
    // Set before the refusals: a callback that asks again is answered with nothing at once, not
    // queued where no replay will come.
    m_failed = true;
    m_watchers.clear();
    m_drawn.clear();
    // Entries from output() have no `refuse`, as their caller already got nothing.
    for (const Asked& asked : std::exchange(m_asked, {}))
        if (asked.refuse)
            asked.refuse();
}

std::optional<SlideWebOutput> LateSlideRenderer::output(const SlideRenderKey& key)
{
    if (m_renderer)
        return m_renderer->output(key);
    // Asked on every paint: each key is kept once.
    if (!m_failed && !m_drawn.contains(key)) {
        m_drawn.insert(key);
        // The replay drops the result and only sets the drawing off. Asking for A, B, then A again
        // queues two entries, A and B.
        m_asked.append({[key](SlideWebRenderer& renderer) { renderer.output(key); }, {}});
        loadSoon();
    }
    return std::nullopt;
}

void LateSlideRenderer::render(const SlideRenderKey& key, std::function<void(std::optional<SlideWebOutput>)> done)
{
    if (m_renderer)
        return m_renderer->render(key, std::move(done));
    if (m_failed)
        return done(std::nullopt);
    auto answer = std::make_shared<std::function<void(std::optional<SlideWebOutput>)>>(std::move(done));
    // Queued before loadNow(), since the load may attach or fail on the spot; `done` can therefore
    // run before this returns. Both closures share `done`, and only one of them runs, because
    // attach() and fail() shut each other out.
    m_asked.append({[key, answer](SlideWebRenderer& renderer) { renderer.render(key, std::move(*answer)); },
                    [answer] { (*answer)(std::nullopt); }});
    // Someone waits for this answer.
    loadNow();
}

std::optional<SlideWebOutput> LateSlideRenderer::anyOutput(const QString& html, int width, int height,
                                                           DeckTheme theme, DeckAccent accent) const
{
    // Neither queues nor loads anything, unlike output().
    return m_renderer ? m_renderer->anyOutput(html, width, height, theme, accent) : std::nullopt;
}

// Stays false after fail(); the overload without a key tells that.
bool LateSlideRenderer::failed(const SlideRenderKey& key) const { return m_renderer && m_renderer->failed(key); }

const SlideRenderOutputs* LateSlideRenderer::renderOutputs() const { return m_view.get(); }

void LateSlideRenderer::watch(QObject* context, std::function<void()> changed)
{
    if (m_renderer)
        return m_renderer->watch(context, std::move(changed));
    if (m_failed)
        return;
    // Watching alone starts no load.
    m_watchers.append({context, std::move(changed)});
}

void LateSlideRenderer::changedHTML(const SlideRenderKey& key, const QString& script,
                                    std::function<void(std::optional<QString>)> done)
{
    if (m_renderer)
        return m_renderer->changedHTML(key, script, std::move(done));
    if (m_failed)
        return done(std::nullopt);
    auto answer = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(done));
    m_asked.append({[key, script, answer](SlideWebRenderer& renderer) {
                        renderer.changedHTML(key, script, std::move(*answer));
                    },
                    [answer] { (*answer)(std::nullopt); }});
    loadNow();
}

void LateSlideRenderer::pdf(const SlideRenderKey& key, std::function<void(std::optional<QByteArray>)> done)
{
    if (m_renderer)
        return m_renderer->pdf(key, std::move(done));
    if (m_failed)
        return done(std::nullopt);
    auto answer = std::make_shared<std::function<void(std::optional<QByteArray>)>>(std::move(done));
    m_asked.append({[key, answer](SlideWebRenderer& renderer) { renderer.pdf(key, std::move(*answer)); },
                    [answer] { (*answer)(std::nullopt); }});
    // Loads at once, as in render(), because `done` is owed an answer.
    loadNow();
}

} // namespace wexly
