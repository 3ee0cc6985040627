// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/BoardContentSeen.h"

namespace wexly {

bool BoardContentSeen::changed(const Board& board)
{
    const Key now{board.id, board.version, board.nodes.size(), board.edges.size(), board.viewport};
    // Edits raise the version; the few that move nodes without a new version leave the
    // stored viewport as it was, and so count as changes.
    const bool viewportOnly = m_seen && !(m_seen->viewport == now.viewport) && m_seen->id == now.id &&
                              m_seen->version == now.version && m_seen->nodes == now.nodes &&
                              m_seen->edges == now.edges;
    m_seen = now;
    return !viewportOnly;
}

} // namespace wexly
