// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"

#include <QtCore/QUuid>

#include <optional>

namespace wexly {

// Everything the static node layer of one board area depends on while the canvas is idle;
// the board model keeps the last answer under it.
struct LayerKey {
    Rect area;                    // compared exactly, not as a standardised rectangle
    qint64 version = 0;           // the board's version
    qsizetype count = 0;          // ids in drawing order
    std::optional<QUuid> editing; // the node open in an in-place editor
    IdSet live;                   // the nodes drawn live
    bool moving = false;          // a gesture is under way

    friend bool operator==(const LayerKey& a, const LayerKey& b)
    {
        return a.area.origin == b.area.origin && a.area.size == b.area.size && a.version == b.version &&
               a.count == b.count && a.editing == b.editing && a.live == b.live && a.moving == b.moving;
    }
};

} // namespace wexly
