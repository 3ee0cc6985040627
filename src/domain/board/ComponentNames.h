// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Japanese display name of each node kind. Command summaries and display names need
// it below the catalogue, which takes its names from here.

#include "domain/board/NodeKind.h"

#include <QtCore/QString>

namespace wexly::ComponentRegistry {

// The catalogue's name of the kind; a kind without an entry (box) has the frame's name.
QString name(NodeKind kind);

} // namespace wexly::ComponentRegistry
