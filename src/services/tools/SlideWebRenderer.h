// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The shared offscreen renderer of slide HTML as the agent tools use it: a finished picture
// by key, and a render that answers later. The web renderer of slides implements it.

#include "domain/core/Geometry.h"
#include "domain/slides/SlideRenderOutputs.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <functional>
#include <optional>

namespace wexly {

struct SlideWebOutput {
    QImage image;
    int width = 960; // the key's design size
    int height = 540;
    double overflowY = 0; // how far the content runs past the bottom edge, never below 0
    double overflowX = 0; // the same past the right edge
    QHash<QString, Rect> slotRects; // slot name to rectangle in design coordinates, origin top left
    QList<SlideTextBlock> texts;    // in document order
    QList<SlideBlock> blocks;       // the selectable elements in document order, at most 400
};

class SlideWebRenderer {
public:
    virtual ~SlideWebRenderer() = default;
    // The finished output of the key; when there is none, a render of it is queued without
    // urgency.
    virtual std::optional<SlideWebOutput> output(const SlideRenderKey& key) = 0;
    // The finished output, or the key drawn now; `done` runs once on the main thread, with
    // nothing when drawing fails.
    virtual void render(const SlideRenderKey& key, std::function<void(std::optional<SlideWebOutput>)> done) = 0;
    // Whether the slide cannot be drawn (too large, or its drawing failed again and again): it
    // is not tried any more, and views show why instead of its picture.
    virtual bool failed(const SlideRenderKey&) const { return false; }
    // Among finished outputs of these fields, the one of the largest scale; queues nothing.
    virtual std::optional<SlideWebOutput> anyOutput(const QString&, int, int, DeckTheme, DeckAccent) const
    {
        return std::nullopt;
    }
    // The finished outputs as the domain reads them, when the renderer keeps any.
    virtual const SlideRenderOutputs* renderOutputs() const { return nullptr; }
    // Runs `changed` in the context's thread whenever an output is stored, while the context lives.
    virtual void watch(QObject*, std::function<void()>) {}
    // A one-page PDF of the slide at its design size with its text as text, or nothing; `done`
    // runs once on the main thread.
    virtual void pdf(const SlideRenderKey&, std::function<void(std::optional<QByteArray>)> done)
    {
        done(std::nullopt);
    }
    // The text a script evaluates to on the key's loaded page, or nothing; `done` runs once on
    // the main thread.
    virtual void changedHTML(const SlideRenderKey&, const QString&, std::function<void(std::optional<QString>)> done)
    {
        done(std::nullopt);
    }
};

// The one renderer of the process, once the application has made it; none in bare tests.
SlideWebRenderer* sharedSlideRenderer();
void setSharedSlideRenderer(SlideWebRenderer* renderer);

} // namespace wexly
