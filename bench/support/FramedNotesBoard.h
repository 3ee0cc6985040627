// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The board the edit-path benchmarks work on: notes on a grid, one node in ten a frame holding
// the nine notes after it, and an edge from every `edgeEvery`-th node to the one after it. Ids
// are numbered, so a benchmark can name the nodes it makes and deletes.
#include "domain/board/Board.h"

#include <optional>

namespace wexly::bench_support {

QUuid numberedId(quint32 n);

// A yellow note (or a node of another kind) of the person "佐藤" with the text "付箋 n".
BoardNode numberedNode(quint32 n, NodeKind kind, Rect frame, std::optional<QUuid> parent = {});

Board framedNotesBoard(int count, int edgeEvery = 2);

} // namespace wexly::bench_support
