// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The catalogue of node components: for now the kinds and their Japanese display names.
// Guidance, prop definitions, default sizes and the catalogue text join the entries here.

#include "board/NodeKind.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace wexly {

struct ComponentDefinition {
    NodeKind kind = NodeKind::frame;
    QString name;

    friend bool operator==(const ComponentDefinition&, const ComponentDefinition&) = default;
};

namespace ComponentRegistry {

// Every entry in catalogue order; `box` has none.
const QList<ComponentDefinition>& all();
// The first entry of the kind, or the frame's entry for a kind without one.
ComponentDefinition definition(NodeKind kind);

} // namespace ComponentRegistry

} // namespace wexly
