// SPDX-License-Identifier: GPL-3.0-or-later
// A board file read, every diagram question asked of every node and every diagram edit
// built from points of the board and applied: each applies whole and undoes in one step,
// or is refused and leaves the board as it was; nothing loops on cycles or missing ends.
#include "FuzzSupport.h"
#include "domain/board/Board.h"
#include "domain/board/BoardFile.h"

#include "../tests/domain/diagrams/DiagramExercise.h"

#include <cstdlib>

namespace diagram_ops_fuzz {

using namespace wexly;

int initialize(int* argc, char*** argv)
{
    wexly::fuzz::startOffscreenWithFixedMetrics(argc, argv);
    return 0;
}

int testOneInput(const uint8_t* data, size_t size)
{
    const auto board = readBoard(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    // Every node is asked everything against every other node: keep inputs small.
    if (!board || board->nodes.size() > 40 || board->edges.size() > 80)
        return 0;
    if (!diagram_exercise::exercise(*board).isEmpty())
        abort();
    return 0;
}

} // namespace diagram_ops_fuzz
