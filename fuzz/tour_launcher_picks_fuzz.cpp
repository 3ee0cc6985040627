// SPDX-License-Identifier: GPL-3.0-or-later
// Boards built from the input's bytes (frames nested or not, titled or not, presets, slides,
// any sizes, a selection) through the launcher's choices: a frame gets a choice only when it is
// a titled top-level plain frame, at most three of them (two with a selection), largest first
// with ties in board order, and no larger qualifying frame is left out.
#include "domain/board/Board.h"
#include "domain/board/BoardLookup.h"
#include "models/board/BoardModel.h"
#include "ui/tours/TourLauncher.h"

#include <QtCore/QCoreApplication>

#include <cmath>
#include <cstdlib>

namespace tour_launcher_picks_fuzz {

using namespace wexly;

namespace {

constexpr qsizetype maximumNodes = 200;

// Reads past the end give 0, so a short input still builds a defined board. In the selection step
// a missing byte therefore means no selection.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    unsigned next()
    {
        if (at >= size)
            return 0;
        return data[at++];
    }
};

// A product that isn't finite or above zero counts as 0. Such frames tie with each other, and the
// order checks below then fall back to board order for them.
double area(const BoardNode& node)
{
    const double a = node.frame.width() * node.frame.height();
    return std::isfinite(a) && a > 0 ? a : 0;
}

// The rule the launcher is held to, restated here apart from its own code. Area plays no part, so
// a titled top-level frame of zero size still qualifies and still counts in the final total.
bool qualifies(const BoardNode& node)
{
    return node.kind == NodeKind::frame && !node.parent && !node.hasPreset() && !node.title().isEmpty() &&
           !isSlide(node);
}

} // namespace

int initialize(int* argc, char*** argv)
{
    // Created once and never deleted, because QCoreApplication holds a reference to argc and has
    // to outlive the static model made in testOneInput.
    static QCoreApplication* app = new QCoreApplication(*argc, *argv);
    (void)app;
    return 0;
}

int testOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    Board board;
    board.id = QUuid::createUuid();
    // Each node takes exactly three bytes: flags, width and height. Ten bytes give three nodes and
    // leave one byte for the selection, while nine leave none, so nothing gets selected.
    const qsizetype count = std::min<qsizetype>(maximumNodes, qsizetype(size / 3));
    QList<QUuid> ids;
    for (qsizetype i = 0; i < count; ++i) {
        BoardNode node;
        node.id = QUuid::createUuid();
        const unsigned flags = in.next();
        // The low three bits choose the kind: 0 to 5 a frame, 6 and 7 a note. The higher bits
        // overlap on purpose of the masks below: 0x50 is a titled top-level frame with the wide
        // scale, and 0x60 makes a slide that is always wide, since it contains bit 64.
        node.kind = (flags & 7) < 6 ? NodeKind::frame : NodeKind::note;
        // Sizes with ties, zeros and negatives.
        const double w = double(int(in.next()) - 16) * ((flags & 64) ? 100 : 1);
        // Only eight heights, 0 to 70 in tens, so equal areas come up often and the tie rule gets
        // exercised.
        const double h = double(int(in.next() % 8)) * 10;
        node.frame = Rect{0, 0, w, h};
        // Parents come from the nodes made so far, before this node's own id is added, so nesting
        // can't form a cycle and the first node is always top-level. With flags 25 and three
        // earlier nodes the parent is the one at index 1, whatever its kind.
        if ((flags & 8) && !ids.isEmpty())
            node.parent = ids.at(qsizetype(flags) % ids.size());
        if (flags & 16)
            node.props.insert(QStringLiteral("title"), JSONValue(QStringLiteral("枠 %1").arg(i)));
        if ((flags & 0xA0) == 0xA0)
            node.props.insert(QStringLiteral("preset"), JSONValue(QStringLiteral("kanban")));
        if ((flags & 0x60) == 0x60)
            node.props.insert(QStringLiteral("slide"), JSONValue(QStringLiteral("16:9")));
        ids.append(node.id);
        board.nodes.append(node);
    }
    // One model serves all inputs, so both the board and the selection are set each time, even
    // when the selection is empty.
    static BoardModel* model = new BoardModel(Board{}, Author::human(QStringLiteral("人")), QString(), {});
    model->setBoard(board);
    QList<QUuid> selection;
    if (!ids.isEmpty() && (in.next() & 1))
        selection.append(ids.at(qsizetype(in.next()) % ids.size()));
    model->setSelection(selection);

    TourLauncher::Targets targets;
    QList<QUuid> chosen;
    // Running a pick ends up here instead of starting a tour. Only a scope of exactly one node is
    // recorded, in the order the picks are run.
    targets.go = [&chosen](const QString&, const TourPlan::Scope& scope) {
        if (const auto* nodes = std::get_if<TourPlan::Scope::Nodes>(&scope.value); nodes && nodes->ids.size() == 1)
            chosen.append(nodes->ids.first());
    };
    for (const TourLauncher::Pick& pick : TourLauncher::picks(*model, {}, targets))
        if (pick.symbol == QStringLiteral("rectangle.dashed"))
            pick.run();

    // A selection lowers the limit for frame picks from three to two.
    const qsizetype limit = selection.isEmpty() ? 3 : 2;
    if (chosen.size() > limit)
        std::abort();
    // Ids are mapped back to board indices, because the tie rule and the check for left-out frames
    // compare positions. An id that isn't on the board stays at -1 and aborts.
    QList<qsizetype> positions;
    for (const QUuid& id : chosen) {
        qsizetype at = -1;
        for (qsizetype i = 0; i < board.nodes.size(); ++i)
            if (board.nodes.at(i).id == id)
                at = i;
        if (at < 0 || !qualifies(board.nodes.at(at)))
            std::abort();
        positions.append(at);
    }
    // Compares neighbours only, which is enough to prove the whole order. Areas 100, 50, 50 at
    // positions 4, 1, 3 pass; the same areas at 4, 3, 1 abort, because the tie is out of board
    // order.
    for (qsizetype k = 1; k < positions.size(); ++k) {
        const double before = area(board.nodes.at(positions.at(k - 1)));
        const double after = area(board.nodes.at(positions.at(k)));
        if (after > before || (after == before && positions.at(k) < positions.at(k - 1)))
            std::abort();
    }
    // Nothing left out outranks what was chosen.
    qsizetype qualifying = 0;
    for (qsizetype i = 0; i < board.nodes.size(); ++i) {
        const BoardNode& node = board.nodes.at(i);
        if (!qualifies(node))
            continue;
        ++qualifying;
        // With nothing chosen there is no last pick to compare with; the count check after the
        // loop covers that case.
        if (positions.contains(i) || positions.isEmpty())
            continue;
        // The order was checked above, so the last pick is the lowest ranked one, and a frame that
        // doesn't beat it beats none of the others.
        const qsizetype last = positions.last();
        const double a = area(node);
        const double lastArea = area(board.nodes.at(last));
        if (a > lastArea || (a == lastArea && i < last))
            std::abort();
    }
    // Catches too few picks as well as too many: five qualifying frames with a selection must give
    // two, one must give one, and none must give none.
    if (chosen.size() != std::min(limit, qualifying))
        std::abort();
    return 0;
}

} // namespace tour_launcher_picks_fuzz
