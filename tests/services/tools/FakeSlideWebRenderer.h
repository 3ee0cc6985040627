// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A slide web renderer that answers from outputs a test gives it, by HTML text.

#include "services/tools/SlideWebRenderer.h"

#include <QtCore/QList>

namespace wexly::test {

class FakeSlideWebRenderer final : public SlideWebRenderer {
public:
    QHash<QString, SlideWebOutput> byHTML;
    QList<SlideRenderKey> asked;
    QList<SlideRenderKey> queued;

    std::optional<SlideWebOutput> output(const SlideRenderKey& key) override
    {
        const auto it = byHTML.constFind(key.html);
        if (it == byHTML.cend()) {
            queued.append(key);
            return std::nullopt;
        }
        return *it;
    }
    void render(const SlideRenderKey& key, std::function<void(std::optional<SlideWebOutput>)> done) override
    {
        asked.append(key);
        const auto it = byHTML.constFind(key.html);
        done(it == byHTML.cend() ? std::nullopt : std::optional<SlideWebOutput>(*it));
    }
};

} // namespace wexly::test
