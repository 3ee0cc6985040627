// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes from the clipboard under our own type, read as a clip and pasted on a small board:
// the paste applies whole or leaves the board exactly as it was, and the board always
// writes (and reads back whenever its checks pass).
#include "FuzzSupport.h"
#include "domain/board/BoardChecks.h"
#include "domain/board/BoardFile.h"
#include "domain/core/Expected.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelClipboard.h"

#include "../tests/domain/edit/EditTestSupport.h"

#include <cstdlib>

namespace clip_paste_fuzz {

using namespace wexly;

int initialize(int* argc, char*** argv)
{
    wexly::fuzz::startOffscreenWithFixedMetrics(argc, argv);
    return 0;
}

int testOneInput(const uint8_t* data, size_t size)
{
    const std::optional<Clip> clip = Clip::read(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    // Large clips make each input slow without reaching new code.
    if (!clip || clip->nodes.isEmpty() || clip->nodes.size() > 200 || clip->edges.size() > 400)
        return 0;

    using namespace edit_test;
    BoardModel model(board({frame(1, {}, {0, 0, 600, 400}), node(2, NodeKind::note, 1u, {20, 20, 120, 96}),
                            node(3, NodeKind::note, {}, {700, 0, 120, 96})},
                           {edge(10, 2, 3)}),
                     person, QStringLiteral("/nonexistent"), {});
    const Board before = model.board();
    const bool pasted = pasteClip(model, *clip, size % 2 ? std::optional(Point{300, 200}) : std::nullopt);
    const Board& after = model.board();
    if (!pasted) {
        if (!(after == before) || !model.activities().isEmpty())
            abort();
        return 0;
    }
    if (after.nodes.size() != before.nodes.size() + clip->nodes.size() || model.activities().size() != 1 ||
        after.databases.size() != before.databases.size() + clip->databases.value_or(QList<BoardDatabase>{}).size())
        abort();
    for (const BoardNode& n : before.nodes)
        if (!after.node(n.id))
            abort();
    const auto text = boardFileText(after);
    if (!text)
        abort(); // the edit path never stores a number a board file cannot hold
    if (checkFileReadable(after).hasValue() && !readBoard(QByteArrayView(*text)))
        abort();
    return 0;
}

} // namespace clip_paste_fuzz
