// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where a slide show finds and prepares the pictures of its slides: the web renderer's
// outputs of slide HTML and the image cache's decoded files and PDF pages. The live one reads
// the process's renderer and cache; tests use a fake.

#include "domain/core/Date.h"
#include "domain/slides/SlideRenderOutputs.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace wexly {

class ShowPictures {
public:
    virtual ~ShowPictures();

    virtual bool rendered(const SlideRenderKey& key) const = 0;
    virtual void request(const SlideRenderKey& key, bool urgent) = 0;
    // Draws the key urgently unless it is there; `done` runs once it is stored or failed.
    virtual void whenRendered(const SlideRenderKey& key, std::function<void()> done) = 0;

    virtual std::optional<Date> modificationDate(const QString& path) const = 0;
    // Whether the decoded picture of this file version is cached at the pixels' tier (a hit
    // counts as a use).
    virtual bool cached(const QString& path, std::optional<qint64> page, Date date, double pixels) const = 0;
    // Decodes in the background; `done` runs on the main thread when finished or failed.
    virtual void load(const QString& path, std::optional<qint64> page, double pixels, bool urgent,
                      std::function<void()> done) = 0;

    // The process's renderer (when it draws slides) and image cache.
    static std::unique_ptr<ShowPictures> live();
};

} // namespace wexly
