// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the canvas reads a slide's measured element boxes and sends the changes of its
// elements. The board's own source forwards to the board model's slide element operations;
// tests put a fake in its place.

#include "models/board/BoardModelSlideElements.h"

#include <memory>

namespace wexly {

class SlideElementSource {
public:
    SlideElementSource() = default;
    virtual ~SlideElementSource();
    SlideElementSource(const SlideElementSource&) = delete;
    SlideElementSource& operator=(const SlideElementSource&) = delete;

    virtual std::optional<SlideBlock> block(Point at, const QUuid& slide) const = 0;
    virtual std::optional<SlideBlock> block(const QList<int>& path, const QUuid& slide) const = 0;
    virtual QList<SlideBlock> siblings(const SlideBlock& of, const QUuid& slide) const = 0;
    virtual void change(const QUuid& slide, const QString& script, const QString& summary,
                        const SlidePathResult& done) = 0;
    virtual void move(const QUuid& slide, const QList<int>& path, const std::optional<QList<int>>& before,
                      const SlidePathResult& done) = 0;
    virtual void resize(const QUuid& slide, const QList<int>& path, double width, const SlidePathResult& done) = 0;
    virtual void remove(const QUuid& slide, const QList<int>& path) = 0;

    // The board model's own operations.
    static std::unique_ptr<SlideElementSource> of(BoardModel& model);
};

} // namespace wexly
