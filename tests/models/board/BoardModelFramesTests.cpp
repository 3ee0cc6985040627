// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardModelTestSupport.h"

#include "models/board/BoardModelFrames.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_frames_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// Runs the frame edits (mode, direction, surface, label, fitting) and the frame lookups on small
// in-memory boards. A test builds its nodes, calls the function on the model, then reads the
// node's props or rectangle back from the board along with the newest activity summary. An edit
// that changes nothing must leave no activity, so many expectations rest on an absent summary or
// an unchanged activity count.
BoardNode titledFrame(unsigned n, const char* title, std::optional<unsigned> parent = {}, Rect rect = {0, 0, 400, 300})
{
    BoardNode out = frame(n, parent, rect);
    out.props.insert(QStringLiteral("title"), QString::fromUtf8(title));
    return out;
}

// The empty case has to be handled first, as last() on an empty list is invalid; nullopt then
// stands for "no step recorded".
std::optional<QString> lastSummary(const BoardModel& model)
{
    return model.activities().isEmpty() ? std::nullopt : std::optional(model.activities().last().summary);
}

} // namespace

// A title is replaced only if it is empty or equals a default name after trimming, so " \tツリー "
// becomes the swimlane name. "フレーム 3" carries a number and "計画" is the user's own, so both stay.
// The step is recorded even when the title is kept.
TEST(BoardModelFramesTests, ModesRetitleOnlyDefaultTitles)
{
    struct Case {
        const char* title;
        bool clear; // clear the mode of a swimlane instead of setting it
        const char* titleAfter;
        const char* summary;
    };
    const Case cases[] = {
        {"フレーム", false, "スイムレーン", "スイムレーンにする"},
        {"", false, "スイムレーン", "スイムレーンにする"},
        {" \tツリー ", false, "スイムレーン", "スイムレーンにする"},
        {"フレーム 3", false, "フレーム 3", "スイムレーンにする"},
        {"計画", false, "計画", "スイムレーンにする"},
        {"スイムレーン", false, "スイムレーン", "スイムレーンにする"},
        {"スイムレーン", true, "フレーム", "通常のフレームに戻す"},
        {"計画", true, "計画", "通常のフレームに戻す"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        BoardNode f = titledFrame(1, c.title);
        // The clearing cases start with the layout alone and no mode key, and clearing still
        // resets the layout and a default title.
        if (c.clear)
            f.props.insert(QStringLiteral("layout"), QStringLiteral("lanes"));
        auto model = makeModel(board({f}));
        if (c.clear)
            clearMode(*model, id(1));
        else
            setMode(*model, BoardMode::swimlane, id(1));
        const BoardNode* after = model->board().node(id(1));
        EXPECT_EQ(after->title(), QString::fromUtf8(c.titleAfter));
        EXPECT_EQ(after->stringProp(u"layout"), c.clear ? QStringLiteral("free") : QStringLiteral("lanes"));
        // Clearing removes the mode key, whereas the layout is written out as "free" and stays
        // present.
        EXPECT_EQ(after->stringProp(u"mode"), c.clear ? std::nullopt : std::optional(QStringLiteral("swimlane")));
        EXPECT_EQ(lastSummary(*model), QString::fromUtf8(c.summary));
    }
    // Not a frame: the whole edit is refused, title included.
    auto model = makeModel(board({node(2, NodeKind::note, {}, {0, 0, 100, 100}, {{"title", "フレーム"}})}));
    setMode(*model, BoardMode::tree, id(2));
    EXPECT_TRUE(model->activities().isEmpty());
}

// Default values are stored as a missing key: direction right, surface off and label shown. Going
// back to a default therefore removes the key, and choosing the default when the key is already
// missing records nothing.
TEST(BoardModelFramesTests, DirectionSurfaceAndLabelWriteOnlyRealChanges)
{
    BoardNode lanes = titledFrame(1, "工程");
    lanes.props.insert(QStringLiteral("layout"), QStringLiteral("lanes"));
    lanes.props.insert(QStringLiteral("mode"), QStringLiteral("swimlane"));
    // Frame 2 starts with both flags away from their defaults, while frame 1 has neither key, so
    // the two directions of each switch can be tested.
    BoardNode drawn = titledFrame(2, "面", {}, {600, 0, 200, 200});
    drawn.props.insert(QStringLiteral("surface"), true);
    drawn.props.insert(QStringLiteral("label"), false);
    struct Case {
        const char* name;
        std::function<void(BoardModel&)> act;
        // The node whose prop is read afterwards, which is the one that act addressed.
        unsigned probe;
        const char* key;
        std::optional<JSONValue> value; // none: the key is absent
        std::optional<QString> summary;
    };
    const Case cases[] = {
        {"the default direction", [](BoardModel& m) { setModeDirection(m, ModeDirection::right, id(1)); }, 1,
         "direction", {}, {}},
        {"the other direction", [](BoardModel& m) { setModeDirection(m, ModeDirection::down, id(1)); }, 1,
         "direction", JSONValue("down"), QStringLiteral("向きを縦に")},
        {"surface off", [](BoardModel& m) { setFrameSurface(m, id(2), false); }, 2, "surface", {},
         QStringLiteral("面を描かない")},
        {"surface on", [](BoardModel& m) { setFrameSurface(m, id(1), true); }, 1, "surface", JSONValue(true),
         QStringLiteral("面を描く")},
        {"label shown", [](BoardModel& m) { setFrameLabel(m, id(2), true); }, 2, "label", {},
         QStringLiteral("名前を出す")},
        {"label hidden", [](BoardModel& m) { setFrameLabel(m, id(1), false); }, 1, "label", JSONValue(false),
         QStringLiteral("名前を出さない")},
        {"surface of a note", [](BoardModel& m) { setFrameSurface(m, id(3), true); }, 3, "surface", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = makeModel(board({lanes, drawn, node(3, NodeKind::note, {}, {900, 0, 100, 100})}));
        c.act(*model);
        // An absent key and a stored false are different results here: hiding the label must store
        // false, showing it must leave no key.
        EXPECT_EQ(model->board().node(id(c.probe))->props.value(QString::fromUtf8(c.key)), c.value);
        EXPECT_EQ(lastSummary(*model), c.summary);
    }
}

TEST(BoardModelFramesTests, FittingAFreeFrameAroundItsChildren)
{
    auto model = makeModel(board({frame(1, {}, {0, 0, 1000, 1000}), node(2, NodeKind::note, 1, {100, 100, 100, 50}),
                                  node(3, NodeKind::note, 1, {300, 200, 50, 50}), frame(4, {}, {2000, 0, 100, 100})}));
    fitFrameToContents(*model, id(1));
    // The children span x 100 to 350 and y 100 to 250, a box of 250 by 150. With 20 on each side
    // that is 290 by 190, starting at 80, 80.
    EXPECT_EQ(model->board().node(id(1))->frame, Rect(80, 80, 290, 190)); // 20 of padding around the children
    EXPECT_EQ(lastSummary(*model), QStringLiteral("フレームを中身に合わせる"));
    fitFrameToContents(*model, id(1)); // already fitting
    fitFrameToContents(*model, id(4)); // empty
    // Still the single step from the first call: neither a frame that already fits nor one without
    // children records anything.
    EXPECT_EQ(model->activities().size(), 1);

    auto other = makeModel(board({frame(1, {}, {0, 0, 1000, 1000}), node(2, NodeKind::note, 1, {100, 100, 100, 50})}));
    // A frame arranged as a column is not free, so fitting must leave it alone.
    other->act({BoardCommand::arrange(id(1), FrameLayout::column)}, QStringLiteral("並べる"));
    // Copied after arranging, so any resizing done by that step is not mistaken for an effect of
    // fitting.
    const Rect before = other->board().node(id(1))->frame;
    fitFrameToContents(*other, id(1));
    EXPECT_EQ(other->board().node(id(1))->frame, before);
    EXPECT_EQ(other->activities().size(), 1);
}

TEST(BoardModelFramesTests, PresetAncestorsAndFrameNumbers)
{
    BoardNode outer = titledFrame(1, "フレーム 1");
    outer.props.insert(QStringLiteral("preset"), QStringLiteral("list"));
    BoardNode inner = titledFrame(2, "フレーム 2", 1, {10, 10, 100, 100});
    inner.props.insert(QStringLiteral("preset"), QStringLiteral("card"));
    BoardNode text = node(3, NodeKind::text, 2, {20, 20, 50, 20});
    auto model = makeModel(board({outer, inner, text, titledFrame(4, "フレーム x", {}, {900, 0, 10, 10}),
                                  titledFrame(5, "フレーム", {}, {900, 0, 10, 10}),
                                  titledFrame(6, "フレーム 5", {}, {900, 0, 10, 10})}));
    // The nearest preset ancestor wins: text 3 sits in card 2, which sits in list 1, and the
    // answer is 2.
    EXPECT_EQ(presetFrame(*model, id(3)), id(2));
    EXPECT_EQ(presetFrame(*model, id(2)), id(1)); // not the preset frame itself
    EXPECT_EQ(presetFrame(*model, id(1)), std::nullopt);
    EXPECT_EQ(presetFrame(*model, id(99)), std::nullopt);
    // The smallest unused number is taken, not one above the highest. With 1, 2 and 5 in use the
    // answer is 3 instead of 6. Frame 2 counts although it is nested, while "フレーム x" and the bare
    // "フレーム" take no number.
    EXPECT_EQ(nextFrameTitle(*model), QStringLiteral("フレーム 3"));
    EXPECT_EQ(nextFrameTitle(*makeModel(board())), QStringLiteral("フレーム 1"));
}

} // namespace board_model_frames_tests
