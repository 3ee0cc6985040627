// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The JSON texts a slide's page answers with, read back: what the measuring script found on a
// rendered slide, and what an element-editing script left. Both come from a web page, so
// anything malformed gives nothing rather than a half-read value.

#include "domain/core/Geometry.h"
#include "domain/slides/SlideRenderOutputs.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace wexly {

struct SlideMeasure {
    double bottom = 0;
    double right = 0;
    QList<SlideTextBlock> texts;
    QHash<QString, Rect> slotRects;
    QList<SlideBlock> blocks;
};

inline constexpr int maxSlideBlocks = 400;

// Nothing for a text that is no JSON object; entries of the wrong shape are left out and
// numbers that are not finite read as 0.
std::optional<SlideMeasure> decodeSlideMeasure(const QByteArray& json);

// An element-editing script's answer: the slide's fragment after the change and the
// element's new path (empty when the element is gone).
struct SlideEditResult {
    QString html;
    QList<int> path;
    friend bool operator==(const SlideEditResult&, const SlideEditResult&) = default;
};

// Both members are required, "html" a string and "path" an array of whole numbers.
std::optional<SlideEditResult> decodeSlideEditResult(const QByteArray& json);

} // namespace wexly
