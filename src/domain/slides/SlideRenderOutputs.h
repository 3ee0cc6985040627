// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The finished outputs of the web renderer of slides, as the domain reads them: the key an
// output is cached under and the overflow it measured. The renderer implements the reading
// interface; tests use a fake.

#include "domain/core/Geometry.h"
#include "domain/slides/DeckStyle.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace wexly {

// SlideWebRenderer.Key: one picture of one fragment in one style at one bitmap scale.
struct SlideRenderKey {
    QString html; // the fragment exactly as stored
    int width = 960;
    int height = 540;
    DeckTheme theme = DeckTheme::light;
    DeckAccent accent = DeckAccent::indigo;
    int scale = 1; // 1, 2, 4 or 8

    friend bool operator==(const SlideRenderKey&, const SlideRenderKey&) = default;
};

size_t qHash(const SlideRenderKey& key, size_t seed = 0) noexcept;

// SlideWebRenderer.key(html:frame:style:pixelScale:): the reference size is 960 wide with
// the frame's aspect; the scale is the smallest bucket that gives the picture at least the
// pixels of the place it is shown in, up to 8.
SlideRenderKey slideRenderKey(const QString& html, Size frame, DeckStyle style, double pixelScale);

// A rendered element of a slide: its child-index path and its box in slide units, the
// direction its parent lays out its children in ("x" a row, "y" a column, "grid"), and
// whether it is placed freely rather than in that flow.
struct SlideBlock {
    QList<int> path;
    Rect rect;
    QString axis;
    bool free = false;
    friend bool operator==(const SlideBlock&, const SlideBlock&) = default;
};

// A measured run of text: the block element holding it, its rendered text and its look.
struct SlideTextBlock {
    Rect rect;
    QString text;
    QList<int> path;
    double size = 20;
    bool bold = false;
    QString align = QStringLiteral("left");
    friend bool operator==(const SlideTextBlock&, const SlideTextBlock&) = default;
};

// What the renderer measured in its reference size: how far the content runs past the
// bottom and the right edge (never negative).
struct SlideRenderOutput {
    double overflowY = 0;
    double overflowX = 0;

    friend bool operator==(const SlideRenderOutput&, const SlideRenderOutput&) = default;
};

class SlideRenderOutputs {
public:
    virtual ~SlideRenderOutputs() = default;
    // The finished output of exactly this key.
    virtual std::optional<SlideRenderOutput> output(const SlideRenderKey& key) const = 0;
    // Among finished outputs of these five fields, the one with the largest scale.
    virtual std::optional<SlideRenderOutput> anyOutput(const QString& html, int width, int height, DeckTheme theme,
                                                       DeckAccent accent) const = 0;
};

} // namespace wexly
