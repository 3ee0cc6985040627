// SPDX-License-Identifier: GPL-3.0-or-later
// Edits on boards whose frames nest thousands deep or loop through their parents: each node is
// recorded for rollback once per batch, so an edit costs what it touches, not depth times nodes.
#include "domain/edit/EditLayoutPasses.h"
#include "domain/edit/EditTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace nested_frame_edit_tests {

using namespace wexly;

namespace {

using namespace edit_test;
using C = BoardCommand;

// Free frames 1..count, each inside the next; the last is inside frame 1 when looped, else at the
// top. A note (id 0) sits in frame 1.
Board nestedFrames(unsigned count, bool looped)
{
    QList<BoardNode> nodes;
    nodes.reserve(qsizetype(count) + 1);
    for (unsigned k = 1; k <= count; ++k) {
        std::optional<unsigned> parent;
        if (k < count)
            parent = k + 1;
        else if (looped)
            parent = 1;
        nodes.append(node(k, NodeKind::frame, parent, {0, 0, 400, 300}));
    }
    nodes.append(node(0, NodeKind::note, 1u, {20, 20, 120, 96}));
    return board(std::move(nodes));
}

TEST(EditNestedFrames, EditsDeepInLongChainsAndLoopsApplyAndRollBack)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        unsigned count;
        bool looped;
    };
    // Before recording each node once, these took minutes and gigabytes (the loop ran out of memory).
    const Case cases[] = {
        {"a short chain", 3, false},
        {"five thousand nested frames", 5000, false},
        {"a loop of ten thousand frames", 10000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board b = nestedFrames(c.count, c.looped);
        const Board before = b;

        // A refusal after the layout takes every laid-out frame back.
        const QList<BoardCommand> refused{C::update(id(0), {}, Rect(20, 20, 300, 500)),
                                          C::update(id(2), {}, Rect(inf, 0, 10, 10))};
        EXPECT_EQ(refusal(b.apply(refused, person)), QStringLiteral("位置または大きさが有限の数ではありません"));
        EXPECT_TRUE(b == before);

        const auto applied = b.apply({C::update(id(0), {}, Rect(20, 20, 300, 500))}, person);
        ASSERT_TRUE(applied);
        const BoardNode* note = b.node(id(0));
        ASSERT_TRUE(note);
        EXPECT_EQ(note->frame.size, (Size{300, 500}));
        // Free frames keep their place and size: the note is all the record holds.
        EXPECT_EQ(applied->nodesBefore.keys(), QList<IdKey>{id(0)});
        EXPECT_EQ(applied->nodesAfter.keys(), QList<IdKey>{id(0)});
        EXPECT_EQ(*applied->nodesBefore.value(id(0)), before.nodes.last());
        const BoardNode* inner = b.node(id(1));
        ASSERT_TRUE(inner);
        EXPECT_EQ(inner->frame, Rect(0, 0, 400, 300));
    }
}

// Boards grown and edited through the edit path, with frames of every layout nested a few
// deep, texts and edges; with `stretching`, also frames that stretch or fill their children.
class NestedBatches {
public:
    NestedBatches(unsigned seed, bool stretching) : m_random(seed), m_stretching(stretching) {}

    QList<BoardCommand> makeBatch(const Board& b)
    {
        QList<QUuid> frames, nodes;
        for (const BoardNode& n : b.nodes) {
            nodes.append(n.id);
            if (n.kind == NodeKind::frame)
                frames.append(n.id);
        }
        const auto someOf = [&](const QList<QUuid>& ids) { return ids.isEmpty() ? id(1) : ids[pick(0, int(ids.size()) - 1)]; };
        QList<BoardCommand> batch;
        const int length = pick(1, 3);
        for (int i = 0; i < length; ++i) {
            const int kind = b.nodes.size() < 12 ? pick(0, 1) : pick(0, 10);
            switch (b.nodes.size() > 60 && kind <= 1 ? 6 : kind) {
            case 0: {
                BoardNode f = frame(m_next++, std::nullopt, randomRect());
                if (!frames.isEmpty() && chance(75))
                    f.parent = someOf(frames);
                f.props = frameProps();
                batch.append(C::create(f));
                break;
            }
            case 1: {
                const NodeKind kinds[] = {NodeKind::note, NodeKind::text, NodeKind::shape};
                BoardNode n = node(m_next++, kinds[pick(0, 2)], std::nullopt, randomRect(),
                                   JSONObject{{"text", someText()}});
                if (!frames.isEmpty() && chance(85))
                    n.parent = someOf(frames);
                batch.append(C::create(n));
                break;
            }
            case 2:
            case 3:
                batch.append(C::update(someOf(nodes), {}, randomRect()));
                break;
            case 4:
                batch.append(C::update(someOf(nodes), JSONObject{{"text", someText()}}));
                break;
            case 5:
                batch.append(C::update(someOf(frames), frameProps()));
                break;
            case 6:
                batch.append(C::delete_({someOf(nodes)}));
                break;
            case 7:
                batch.append(C::update(someOf(nodes), {}, {},
                                       chance(20) ? std::optional<QUuid>() : std::optional<QUuid>(someOf(frames))));
                break;
            case 8: {
                BoardEdge e = edge(0x4000 + m_next++, 1, 2, chance(50) ? EdgeKind::hierarchy : EdgeKind::relation);
                e.from = someOf(nodes);
                e.to = someOf(nodes);
                batch.append(C::connect(e));
                break;
            }
            case 9:
                if (!b.edges.isEmpty())
                    batch.append(C::disconnect({b.edges[pick(0, int(b.edges.size()) - 1)].id}));
                break;
            default:
                batch.append(C::arrange(someOf(frames), someLayout()));
                break;
            }
        }
        return batch;
    }

private:
    JSONObject frameProps()
    {
        static const char* const aligns[] = {"start", "center", "stretch"};
        static const char* const sizings[] = {"fit", "hug", "fixed", "fill"};
        const int last = m_stretching ? 2 : 1;
        JSONObject props{{"layout", toString(someLayout())}, {"align", aligns[pick(0, last)]}};
        if (chance(60))
            props.insert(QStringLiteral("sizing"), JSONValue(sizings[pick(0, last + 1)]));
        if (chance(30))
            props.insert(QStringLiteral("gap"), JSONValue(pick(0, 40)));
        return props;
    }
    FrameLayout someLayout()
    {
        // Mostly the layouts that place and stretch children.
        static const FrameLayout common[] = {FrameLayout::column, FrameLayout::row, FrameLayout::grid,
                                             FrameLayout::flow, FrameLayout::free};
        const QList<FrameLayout> all = allCases<FrameLayout>();
        return chance(70) ? common[pick(0, 4)] : all[pick(0, int(all.size()) - 1)];
    }
    QString someText()
    {
        static const char* const texts[] = {"", "短い", "two words", "a longer text that wraps inside narrow frames"};
        return QString::fromUtf8(texts[pick(0, 3)]);
    }
    Rect randomRect() { return Rect(pick(-300, 300), pick(-300, 300), pick(20, 400), pick(20, 300)); }
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool chance(int percent) { return pick(1, 100) <= percent; }

    std::mt19937 m_random;
    bool m_stretching;
    unsigned m_next = 1;
};

Board withoutStamps(Board b)
{
    for (BoardNode& n : b.nodes)
        n.updatedAt = Date{0};
    return b;
}

// What each batch changed, by id (a layout that moves a node and puts it back changes nothing).
IdMap<std::optional<BoardNode>> changes(const Activity& activity)
{
    IdMap<std::optional<BoardNode>> out;
    for (auto it = activity.nodesAfter.cbegin(); it != activity.nodesAfter.cend(); ++it) {
        std::optional<BoardNode> before = activity.nodesBefore.value(it.key()), after = it.value();
        if (before)
            before->updatedAt = Date{0};
        if (after)
            after->updatedAt = Date{0};
        if (before != after)
            out.insert(it.key(), after);
    }
    return out;
}

// Each batch starts from a board laid out throughout (every frame laid out again changes
// nothing), grown and edited through the edit path.
template <typename Check>
void fromLaidOutBoards(bool stretching, Check&& check)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        NestedBatches random(seed, stretching);
        Board b = board();
        for (int round = 0; round < 80 && !::testing::Test::HasFatalFailure(); ++round) {
            SCOPED_TRACE(round);
            QList<BoardCommand> everyFrame;
            for (const BoardNode& n : b.nodes) {
                if (n.kind == NodeKind::frame)
                    everyFrame.append(C::update(n.id));
            }
            if (!everyFrame.isEmpty())
                (void)b.apply(everyFrame, person);
            const bool laidOut = changedByLayingOutAgain(b).isEmpty();

            const QList<BoardCommand> batch = random.makeBatch(b);
            Board everywhere = b;
            Expected<Activity, BoardError> reference = [&] {
                const edit::ScopedEveryAncestorLayout reach;
                return everywhere.apply(batch, person);
            }();
            const auto result = b.apply(batch, person);
            if (laidOut)
                check(b, result, everywhere, reference);
        }
    }
}

} // namespace

// Laying out only the frames whose contents or size changed, against laying out every
// ancestor of every touched node as the edit path did before: the same board and the same
// record of what changed wherever the wider reach leaves the board laid out throughout;
// elsewhere (a centred row re-sorted once placed) the change-driven passes, which lay out a
// frame again when its children moved, leave it laid out throughout instead.
TEST(EditLayoutReach, ChangeDrivenLayoutsGiveWhatEveryAncestorGives)
{
    int compared = 0, same = 0;
    fromLaidOutBoards(false, [&](const Board& b, const Expected<Activity, BoardError>& result, const Board& everywhere,
                                 const Expected<Activity, BoardError>& reference) {
        ++compared;
        ASSERT_EQ(refusal(result), refusal(reference));
        if (!result)
            return;
        if (changedByLayingOutAgain(everywhere).isEmpty()) {
            ++same;
            ASSERT_TRUE(withoutStamps(b) == withoutStamps(everywhere));
            ASSERT_TRUE(changes(*result) == changes(*reference));
        } else {
            ASSERT_LE(changedByLayingOutAgain(b).size(), changedByLayingOutAgain(everywhere).size());
        }
    });
    EXPECT_GT(compared, 2000);
    EXPECT_GT(same, compared * 4 / 5);
}

// Where frames stretch or fill their children, a stretched size feeds back into the parent's,
// so the two reaches may settle differently; the change-driven passes still never leave
// undone what the wider reach does.
TEST(EditLayoutReach, StretchedChildrenLeaveNothingUndone)
{
    int compared = 0, same = 0;
    fromLaidOutBoards(true, [&](const Board& b, const Expected<Activity, BoardError>& result, const Board& everywhere,
                                const Expected<Activity, BoardError>& reference) {
        ++compared;
        ASSERT_EQ(refusal(result), refusal(reference));
        same += withoutStamps(b) == withoutStamps(everywhere);
        if (result && changedByLayingOutAgain(everywhere).isEmpty()) {
            ASSERT_EQ(changedByLayingOutAgain(b), QList<QUuid>());
        }
    });
    EXPECT_GT(compared, 2000);
    EXPECT_GT(same, compared * 4 / 5);
}

} // namespace nested_frame_edit_tests
