// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/ShowPictures.h"

#include "services/images/BoardImageCache.h"
#include "services/tools/SlideWebRenderer.h"

#include <QtCore/QObject>

#include <algorithm>

namespace wexly {

// Answers whether the pictures of a slide show are ready and starts drawing or decoding them, by
// passing each call on to the process's shared slide renderer or to the static image cache. The
// renderer is looked up anew on each call and may be absent: then nothing counts as rendered,
// requests are dropped and waiting callbacks run at once.
ShowPictures::~ShowPictures() = default;

namespace {

class LivePictures final : public ShowPictures {
public:
    bool rendered(const SlideRenderKey& key) const override
    {
        const SlideWebRenderer* shared = sharedSlideRenderer();
        const SlideRenderOutputs* outputs = shared ? shared->renderOutputs() : nullptr;
        return outputs && outputs->output(key).has_value();
    }
    // An urgent key is drawn next; the others queue behind what is waiting.
    void request(const SlideRenderKey& key, bool urgent) override
    {
        SlideWebRenderer* shared = sharedSlideRenderer();
        if (!shared || rendered(key))
            return;
        // render() takes a callback, and the empty one is enough here because the outcome is read
        // later through rendered().
        if (urgent)
            shared->render(key, [](const std::optional<SlideWebOutput>&) {});
        else
            shared->output(key);
    }
    void whenRendered(const SlideRenderKey& key, std::function<void()> done) override
    {
        SlideWebRenderer* shared = sharedSlideRenderer();
        // With no renderer nothing will ever be drawn, so done runs before this call returns and
        // the caller does not wait forever.
        if (!shared) {
            done();
            return;
        }
        shared->render(key, [done = std::move(done)](const std::optional<SlideWebOutput>&) { done(); });
    }
    std::optional<Date> modificationDate(const QString& path) const override
    {
        return BoardImageCache::modificationDate(path);
    }
    // The exact tier, or a sharper PDF tier already cached.
    bool cached(const QString& path, std::optional<qint64> page, Date date, double pixels) const override
    {
        const QImage image = BoardImageCache::cachedNearest(path, page, date, pixels);
        if (image.isNull())
            return false;
        const int tier = BoardImageCache::tier(path, pixels);
        // The nearest cached picture may be smaller than asked, so its longer side is measured:
        // for a tier of 2048, 2048 x 1152 passes and 1024 x 576 does not. At tier 0 whatever
        // picture was found will do.
        return tier == 0 || std::max(image.width(), image.height()) >= tier;
    }
    void load(const QString& path, std::optional<qint64> page, double pixels, bool urgent,
              std::function<void()> done) override
    {
        BoardImageCache::load(path, page, pixels, urgent, &m_context,
                              [done = std::move(done)](const QImage&) { done(); });
    }

private:
    QObject m_context;
};

} // namespace

std::unique_ptr<ShowPictures> ShowPictures::live() { return std::make_unique<LivePictures>(); }

} // namespace wexly
