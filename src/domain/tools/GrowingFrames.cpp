// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/tools/GrowingFrames.h"

#include "domain/board/Board.h"
#include "domain/board/BoardLookup.h"
#include "domain/core/IdHash.h"
#include "domain/geometry/NodePlacement.h"
#include "domain/geometry/ReportNumbers.h"

#include <algorithm>
#include <utility>

namespace wexly::BoardTools {

// Resizes free frames to hold their children, writing each new rectangle into the board and
// returning matching update commands and notes. The work list starts with the requested free
// frames and gains a free parent when a child frame changes. Taking the deepest frame first means
// a parent is measured after the frames inside it.
bool isFreeFrame(const BoardNode& node)
{
    return node.kind == NodeKind::frame && node.layout() == FrameLayout::free && !isSlide(node) && !isBand(node);
}

GrownFrames growingFrames(const IdSet& ids, const IdSet& hugging, Board& board)
{
    GrownFrames result;
    // Kept in board order, so that frames of equal depth are taken in a repeatable order.
    QList<QUuid> pending;
    for (const BoardNode& n : board.nodes) {
        if (ids.contains(n.id) && !pending.contains(n.id) && isFreeFrame(n))
            pending.append(n.id);
    }
    // Each frame is fitted once: in a proper tree deepest-first visits never return to a
    // frame, and on looping parent links this is what ends the walk.
    IdSet done;
    while (!pending.isEmpty()) {
        // Rebuilt on each pass, because the previous pass may have written a new rectangle into
        // the board.
        const BoardLookup lookup(std::as_const(board));
        // Starting at -1 lets even a depth of 0 be picked; the strict comparison keeps the
        // earliest of equals, so depths 1, 3, 3 pick index 1.
        qsizetype pick = 0, deepest = -1;
        for (qsizetype i = 0; i < pending.size(); ++i) {
            const BoardNode* n = lookup.node(pending[i]);
            const qsizetype d = n ? lookup.ancestorIDs(*n).size() : 0;
            if (d > deepest) {
                deepest = d;
                pick = i;
            }
        }
        const QUuid id = pending.takeAt(pick);
        done.insert(id);
        const qsizetype at = lookup.position(id);
        if (at < 0)
            continue;
        const BoardNode& frame = std::as_const(board.nodes)[at];
        const bool hugs = hugging.contains(id);
        const std::optional<Rect> fit = NodePlacement::fittingRect(frame, lookup.children(id), !hugs);
        if (!fit)
            continue;

        const BoardNode* parent = lookup.parent(frame);
        const bool anchored = frame.props.contains(u"slot") ||
                              (parent && (parent->layout() != FrameLayout::free || isSlide(*parent)));
        // Read before the board is written: the write may detach the node list.
        const std::optional<QUuid> freeParent =
            parent && isFreeFrame(*parent) ? std::optional<QUuid>(parent->id) : std::nullopt;
        const Rect current = frame.frame.standardized();
        Rect next = *fit;
        // An anchored frame keeps its top-left corner and changes only in size. With a current
        // rectangle at 100,100 of 200x100 and a fit reaching 350,180, it becomes 250x100, or
        // 250x80 when hugging.
        if (anchored) {
            double w = fit->maxX() - current.minX(), h = fit->maxY() - current.minY();
            if (!hugs) {
                w = std::max(w, current.width());
                h = std::max(h, current.height());
            }
            next = Rect(current.minX(), current.minY(), w, h);
        }
        // An unchanged frame yields no command and does not queue its parent, which ends the
        // climb.
        if (next == current)
            continue;

        result.commands.append(BoardCommand::update(id, std::nullopt, next, std::nullopt));
        board.nodes[at].frame = next;
        // The parent is queued only after this frame's new rectangle is on the board.
        if (freeParent && !done.contains(*freeParent) && !pending.contains(*freeParent))
            pending.append(*freeParent);
        if (!hugs) {
            result.notes.append({id, QStringLiteral("「") + board.displayName(id) + QStringLiteral("」を中身に合わせて ") +
                                         ReportNumbers::whole(next.width()) + QStringLiteral("×") +
                                         ReportNumbers::whole(next.height()) + QStringLiteral(" に広げた")});
        }
    }
    return result;
}

} // namespace wexly::BoardTools
