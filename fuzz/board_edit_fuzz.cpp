// SPDX-License-Identifier: GPL-3.0-or-later
// A board file's content rebuilt through the edit path, as an agent would send it: its
// databases, nodes and edges created, every frame arranged in each layout, nodes moved and
// given their props again, some deleted. Every batch either leaves the board exactly as it
// was or applies; after an applied batch every child of a laid-out frame lies inside it,
// laying the board out again changes nothing, the batch undoes and redoes to the same
// content, and the board always writes (and reads back whenever its checks pass).
// Whatever the file, its bytes also shape hostile boards built through the same path: props
// nested around the deepest the board file reads, frames whose parents loop, and swimlane
// frames with many lanes and steps. Copies of the board taken before a batch keep their nodes.
// Every batch also runs as the load-time repairs run it, without its activity, and must end
// alike (stamps aside); either way the lookups it keeps for the next batch are those of the
// board as it stands.
#include "FuzzSupport.h"
#include "domain/board/Activity.h"
#include "domain/board/Board.h"
#include "domain/board/BoardChecks.h"
#include "domain/board/BoardCommand.h"
#include "domain/board/BoardError.h"
#include "domain/board/BoardFile.h"
#include "domain/core/Expected.h"
#include "domain/edit/EditSession.h"

#include "../tests/domain/edit/EditTestSupport.h"

#include <QtCore/QHash>

#include <cstdlib>

namespace board_edit_fuzz {

using namespace wexly;

namespace {

void checkWritable(const Board& board)
{
    const auto text = boardFileText(board);
    if (!text)
        abort(); // the edit path never stores a number a board file cannot hold
    if (checkFileReadable(board).hasValue() && !readBoard(QByteArrayView(*text)))
        abort();
}

// Applies one batch and checks what it did; whether it applied. Frames whose parents loop
// cannot all hold their children, so the layout checks are for boards without loops.
// Whether two boards are equal but for the moments their nodes were stamped.
bool equalButStamps(Board a, const Board& b)
{
    if (a.nodes.size() != b.nodes.size())
        return false;
    for (qsizetype i = 0; i < a.nodes.size(); ++i)
        a.nodes[i].updatedAt = b.nodes[i].updatedAt;
    return a == b;
}

bool run(Board& board, const QList<BoardCommand>& batch, bool looped = false)
{
    const Board before = board;
    const Board beforeUnshared = edit_test::unsharedCopy(board);
    Board unrecorded = before;
    const bool appliedUnrecorded = edit::applyUnrecorded(unrecorded, batch, edit_test::person);
    const auto result = board.apply(batch, edit_test::person);
    if (appliedUnrecorded != result.hasValue() || !equalButStamps(unrecorded, board))
        abort();
    // The lookups kept for the next batch are those of a fresh pass over the board.
    if (!edit_test::keptIndexMismatch(board).isEmpty() || !edit_test::keptIndexMismatch(unrecorded).isEmpty())
        abort();
    // Copies taken before the batch keep their nodes; the edited lists keep their shape.
    if (!(before == beforeUnshared) || edit_test::nodeChunksOutOfShape(board) || edit_test::nodeChunksOutOfShape(unrecorded))
        abort();
    if (!result) {
        if (!(board == before))
            abort();
        return false;
    }
    if (board.version != before.version + 1)
        abort();
    if (!looped &&
        (!edit_test::childrenOutsideTheirFrames(board).isEmpty() || !edit_test::changedByLayingOutAgain(board).isEmpty()))
        abort();
    const Board after = board;
    board.restore(result->nodesBefore, result->edgesBefore, result->databasesBefore);
    if (!edit_test::sameContentByID(board, before))
        abort();
    board.restore(result->nodesAfter, result->edgesAfter, result->databasesAfter);
    if (!edit_test::sameContentByID(board, after))
        abort();
    checkWritable(board);
    return true;
}

// All at once; when refused, one by one, so that the rest still lands.
void runEach(Board& board, const QList<BoardCommand>& commands)
{
    if (commands.isEmpty() || run(board, commands))
        return;
    for (const BoardCommand& command : commands)
        run(board, {command});
}

// The input's bytes one at a time, over and over (zeros for an empty input).
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    unsigned next() { return m_size == 0 ? 0 : m_data[m_at++ % m_size]; }
    unsigned below(unsigned n) { return (next() << 8 | next()) % n; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

QUuid numbered(unsigned n) { return QUuid(n, 0x2700, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0); }

BoardNode made(unsigned n, NodeKind kind, std::optional<unsigned> parent, Rect frame, JSONObject props)
{
    BoardNode node = edit_test::node(0, kind, std::nullopt, frame, std::move(props));
    node.id = numbered(n);
    if (parent)
        node.parent = numbered(*parent);
    return node;
}

FrameLayout someLayout(Bytes& bytes)
{
    const QList<FrameLayout> layouts = allCases<FrameLayout>();
    return layouts[bytes.below(unsigned(layouts.size()))];
}

// Props nested around the deepest the board file reads back, arrays and objects mixed: the
// edit path must refuse what would make the board unreadable, and keep the rest.
void deepProps(Bytes& bytes)
{
    const unsigned depth = 1000 + bytes.below(48);
    JSONValue value(QStringLiteral("底"));
    for (unsigned level = 0; level < depth; ++level) {
        if (bytes.next() % 2)
            value = JSONValue(JSONArray{value});
        else
            value = JSONValue(JSONObject{{QStringLiteral("k"), value}});
    }
    Board board;
    board.id = numbered(0xB0A4D);
    run(board, {BoardCommand::create(made(1, NodeKind::frame, std::nullopt, {0, 0, 400, 300}, {}))});
    run(board, {BoardCommand::create(made(2, NodeKind::note, 1, {20, 20, 120, 96}, JSONObject{{"deep", value}}))});
    run(board, {BoardCommand::update(numbered(1), JSONObject{{"deep", JSONValue(JSONArray{value})}})});
}

// Frames whose parents run in a loop, as a board file may hold them, and edits inside.
void loopedFrames(Bytes& bytes)
{
    const unsigned count = 2 + bytes.below(62);
    Board board;
    board.id = numbered(0xB0A4D);
    for (unsigned k = 1; k <= count; ++k) {
        JSONObject props;
        if (bytes.next() % 2)
            props.insert(QStringLiteral("layout"), toString(someLayout(bytes)));
        board.nodes.append(made(k, NodeKind::frame, k < count ? k + 1 : 1, {0, 0, 400, 300}, props));
    }
    const unsigned holder = 1 + bytes.below(count);
    board.nodes.append(made(0, NodeKind::note, holder, {20, 20, 120, 96}, JSONObject{{"text", "付箋"}}));
    const double height = 40 + bytes.below(400);
    run(board, {BoardCommand::update(numbered(0), {}, Rect(20, 20, 120, height))}, true);
    run(board, {BoardCommand::create(made(count + 1, NodeKind::note, 1 + bytes.below(count), {0, 0, 120, 96}, {}))}, true);
    run(board, {BoardCommand::arrange(numbered(1 + bytes.below(count)), someLayout(bytes))}, true);
    run(board, {BoardCommand::update(numbered(0), {}, {}, std::optional<QUuid>(numbered(1 + bytes.below(count))))}, true);
    run(board, {BoardCommand::delete_({numbered(1 + bytes.below(count))})}, true);
}

// A swimlane or timeline frame with many lanes and steps, some names twice, sizes stored or
// derived, and cards naming known, unknown and no bands.
void largeBands(Bytes& bytes)
{
    const unsigned lanes = 1 + bytes.below(1500), steps = 1 + bytes.below(1500);
    const auto names = [&](const char* prefix, unsigned count) {
        QStringList out;
        for (unsigned i = 0; i < count; ++i)
            out.append(QStringLiteral("%1%2").arg(QLatin1StringView(prefix)).arg(bytes.next() % 8 == 0 ? i / 2 : i));
        return out;
    };
    const bool timeline = bytes.next() % 4 == 0;
    JSONObject props{{"mode", timeline ? "timeline" : "swimlane"}, {"lanes", names("L", lanes).join(u'|')},
                     {"steps", names("S", steps).join(u'|')}, {"points", names("P", steps).join(u'|')}};
    if (bytes.next() % 2)
        props.insert(QStringLiteral("direction"), JSONValue("down"));
    if (bytes.next() % 2) {
        JSONArray laneSizes, stepSizes;
        for (unsigned i = 0; i < lanes; ++i)
            laneSizes.append(double(60 + bytes.below(200)));
        for (unsigned i = 0; i < steps; ++i)
            stepSizes.append(double(100 + bytes.below(200)));
        props.insert(QStringLiteral("laneSizes"), JSONValue(laneSizes));
        props.insert(QStringLiteral("stepSizes"), JSONValue(stepSizes));
    }
    QList<BoardCommand> batch{BoardCommand::create(made(1, NodeKind::frame, std::nullopt, {0, 0, 4000, 3000}, props))};
    const unsigned cards = bytes.below(40);
    for (unsigned c = 0; c < cards; ++c) {
        JSONObject card;
        const unsigned which = bytes.next() % 4;
        if (which > 0)
            card.insert(QStringLiteral("lane"), QStringLiteral("L%1").arg(which == 1 ? lanes + 7 : bytes.below(lanes)));
        if (which > 1)
            card.insert(timeline ? QStringLiteral("when") : QStringLiteral("step"),
                        QStringLiteral("%1%2").arg(QLatin1StringView(timeline ? "P" : "S")).arg(bytes.below(steps)));
        batch.append(BoardCommand::create(made(10 + c, NodeKind::note, 1, {0, 0, 120, 96}, card)));
    }
    Board board;
    board.id = numbered(0xB0A4D);
    runEach(board, batch);
    if (cards > 0)
        run(board, {BoardCommand::update(numbered(10 + bytes.below(cards)), {}, Rect(bytes.below(3000), bytes.below(2000), 120, 96))});
    run(board, {BoardCommand::update(numbered(1), JSONObject{{"lanes", names("L", 1 + bytes.below(lanes)).join(u'|')}})});
}

} // namespace

int initialize(int* argc, char*** argv)
{
    wexly::fuzz::startOffscreenWithFixedMetrics(argc, argv);
    return 0;
}

int testOneInput(const uint8_t* data, size_t size)
{
    Bytes bytes(data, size);
    switch (size % 3) {
    case 0:
        deepProps(bytes);
        break;
    case 1:
        loopedFrames(bytes);
        break;
    default:
        largeBands(bytes);
        break;
    }

    const auto file = readBoard(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    // Large boards make each input slow without reaching new code.
    if (!file || file->nodes.size() > 200 || file->edges.size() > 400)
        return 0;

    Board board;
    board.id = file->id;
    board.name = file->name;
    board.kind = file->kind;

    QList<BoardCommand> batch;
    for (const BoardDatabase& database : file->databases)
        batch.append(BoardCommand::createDatabase(database));
    runEach(board, batch);

    batch.clear();
    for (const BoardNode& node : file->nodes)
        batch.append(BoardCommand::create(node));
    runEach(board, batch);

    batch.clear();
    for (const BoardEdge& edge : file->edges)
        batch.append(BoardCommand::connect(edge));
    runEach(board, batch);

    const QList<FrameLayout> layouts = allCases<FrameLayout>();
    int arranged = 0;
    for (const BoardNode& node : file->nodes) {
        if (node.kind != NodeKind::frame || arranged >= 8)
            continue;
        for (const FrameLayout layout : layouts)
            run(board, {BoardCommand::arrange(node.id, layout)});
        ++arranged;
    }

    batch.clear();
    for (qsizetype i = 0; i < file->nodes.size() && i < 32; ++i) {
        const BoardNode& node = file->nodes[i];
        batch.append(BoardCommand::update(node.id, node.props, node.frame.offsetBy(7, -3)));
    }
    runEach(board, batch);

    batch.clear();
    for (qsizetype i = 0; i < file->nodes.size() && i < 3; ++i)
        batch.append(BoardCommand::delete_({file->nodes[i].id}));
    runEach(board, batch);
    return 0;
}

} // namespace board_edit_fuzz
