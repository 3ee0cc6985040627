// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardModelTestSupport.h"

#include "models/board/BoardModelPlacement.h"
#include "models/board/BoardModelSlots.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_slots_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// The node being edited, as "role:text" (text from the board), or "-" when none.
QString editing(const BoardModel& model)
{
    const auto id = model.interaction()->editingID();
    if (!id)
        return QStringLiteral("-");
    const BoardNode* node = model.board().node(*id);
    return node ? node->role().value_or(QStringLiteral("?")) : QStringLiteral("gone");
}

// Runs keys against the node in the editor. Steps: "type X" (the draft becomes X), "tab",
// "shift-tab", "return", "delete" (only in an empty item, as the key handling does). Each
// step logs "key→result→role edited".
QStringList script(BoardModel& model, const QStringList& steps)
{
    QStringList log;
    for (const QString& step : steps) {
        const auto id = model.interaction()->editingID();
        if (!id) {
            log.append(step + QStringLiteral("→no editor"));
            continue;
        }
        if (step.startsWith(u"type ")) {
            setDraft(model, *id, step.mid(5));
            continue;
        }
        bool used = false;
        if (step == u"tab")
            used = slotTab(model, *id, false);
        else if (step == u"shift-tab")
            used = slotTab(model, *id, true);
        else if (step == u"return")
            used = slotReturn(model, *id);
        else if (step == u"delete")
            used = slotDeleteEmpty(model, *id);
        log.append(step + (used ? QStringLiteral("→used→") : QStringLiteral("→passed→")) + editing(model));
    }
    return log;
}

QStringList texts(const BoardModel& model, const QUuid& frameID, const QString& role)
{
    QStringList out;
    for (const BoardNode& n : model.board().descendants(frameID)) {
        if (n.role() == role && n.kind == NodeKind::text)
            out.append(n.text());
    }
    return out;
}

} // namespace

TEST(BoardModelSlotsTests, PlacingACardCentresItSelectsItAndEditsTheTitle)
{
    auto model = makeModel(board({frame(1, {}, {0, 0, 2000, 2000})}));
    const auto card = addPreset(*model, Preset::card(), Point{500, 300});
    ASSERT_TRUE(card);
    const BoardNode* frameNode = model->board().node(*card);
    EXPECT_EQ(frameNode->frame.center(), (Point{500, 300}));
    EXPECT_EQ(frameNode->parent, id(1));
    EXPECT_EQ(model->selection(), QList<QUuid>{*card});
    EXPECT_EQ(editing(*model), QStringLiteral("title"));
    EXPECT_EQ(model->activities().last().summary, QStringLiteral("カードを置く"));
    EXPECT_FALSE(addPreset(*model, Preset::card(), Point{qQNaN(), 0}));
}

TEST(BoardModelSlotsTests, KeysWalkACardAndGrowItsList)
{
    auto model = makeModel(board());
    const auto card = addPreset(*model, Preset::card(), Point{500, 300});
    ASSERT_TRUE(card);
    const QStringList log = script(*model, {
        "type 名前",
        "shift-tab",        // the first stop keeps the key and the editor
        "return",           // a title moves on like Tab
        "type 説明文",
        "tab",              // into the list
        "type 一",
        "return",           // a new item after it
        "type 二",
        "return",
        "return",           // an empty item: ends editing, the item goes
    });
    EXPECT_EQ(log, (QStringList{"shift-tab→used→title", "return→used→body", "tab→used→item", "return→used→item",
                                "return→used→item", "return→used→-"}));
    EXPECT_EQ(texts(*model, *card, QStringLiteral("item")), (QStringList{"一", "二"}));
    EXPECT_EQ(texts(*model, *card, QStringLiteral("title")), QStringList{"名前"});
    EXPECT_EQ(texts(*model, *card, QStringLiteral("body")), QStringList{"説明文"});
}

TEST(BoardModelSlotsTests, TabAddsAMissingSlotAndEmptySlotsGoWhenLeft)
{
    auto model = makeModel(board());
    const auto card = addPreset(*model, Preset::card(), Point{500, 300});
    ASSERT_TRUE(card);
    // Leave the body empty: committing it removes it, and the card offers it again.
    QStringList log = script(*model, {"type 名前", "tab", "tab"});
    EXPECT_EQ(log, (QStringList{"tab→used→body", "tab→used→item"}));
    EXPECT_TRUE(texts(*model, *card, QStringLiteral("body")).isEmpty());
    QStringList missing;
    for (const Preset::Slot& slot : missingSlots(*model, *card, Preset::card()))
        missing.append(slot.role);
    EXPECT_EQ(missing, QStringList{"body"});
    // Shift-Tab from the first item comes back to the title... then Tab adds the body again.
    log = script(*model, {"shift-tab", "shift-tab", "tab"});
    // Shift-Tab from the item adds the body back; left empty it goes again.
    EXPECT_EQ(log, (QStringList{"shift-tab→used→body", "shift-tab→used→title", "tab→used→body"}));
    EXPECT_EQ(model->activities().last().summary, QStringLiteral("説明を足す"));
}

TEST(BoardModelSlotsTests, DeleteInAnEmptyItemStepsBackAndTheLastItemTakesItsList)
{
    auto model = makeModel(board());
    const auto card = addPreset(*model, Preset::card(), Point{0, 0});
    ASSERT_TRUE(card);
    QStringList log = script(*model, {"type 名前", "tab", "type 説明", "tab", "type 一", "return", "delete", "type ",
                                      "delete", "delete"});
    EXPECT_EQ(log, (QStringList{"tab→used→body", "tab→used→item", "return→used→item", "delete→used→item",
                                "delete→used→title", "delete→passed→title"}));
    EXPECT_EQ(texts(*model, *card, QStringLiteral("title")), QStringList{"名前"});
    // Deleting the only item took the list frame with it.
    bool listFrame = false;
    for (const BoardNode& n : model->board().descendants(*card))
        listFrame = listFrame || n.role() == u"items";
    EXPECT_FALSE(listFrame);
    EXPECT_EQ(model->activities().last().summary, QStringLiteral("空の置き場を消す"));
}

TEST(BoardModelSlotsTests, ReturnOrdersNewItemsBetweenTheirNeighbours)
{
    BoardNode preset = frame(1, {}, {0, 0, 300, 300});
    preset.props = {{"preset", "list"}, {"layout", "column"}};
    BoardNode items = frame(2, 1, {0, 40, 300, 200});
    items.props = {{"role", "items"}, {"layout", "column"}};
    const auto item = [](unsigned n, double order, double y) {
        return node(n, NodeKind::text, 2, {0, y, 300, 20}, {{"role", "item"}, {"order", order}, {"text", "x"}});
    };
    struct Case {
        unsigned from;
        double order;
    };
    // After the last item the next order is half a step on: (a + (a + 1)) / 2.
    for (const Case& c : {Case{3, 2.5}, Case{5, 4.5}}) {
        auto model = makeModel(board({preset, items, item(3, 2, 40), item(4, 3, 60), item(5, 4, 80)}));
        model->interaction()->beginEditing(id(c.from));
        EXPECT_TRUE(slotReturn(*model, id(c.from)));
        const BoardNode added = model->board().nodes.last();
        EXPECT_EQ(added.numberProp(u"order"), c.order);
        EXPECT_EQ(added.parent, id(2));
        EXPECT_EQ(model->activities().last().summary, QStringLiteral("項目を足す"));
        EXPECT_EQ(model->interaction()->editingID(), added.id);
    }
}

TEST(BoardModelSlotsTests, PlaceholdersAndKeysOutsidePresets)
{
    auto model = makeModel(board({node(9, NodeKind::text, {}, {0, 0, 100, 20}, {{"role", "body"}})}));
    const auto card = addPreset(*model, Preset::card(), Point{500, 300});
    const auto step = addPreset(*model, Preset::step(), Point{1500, 300});
    ASSERT_TRUE(card && step);
    const auto placeholderOf = [&](const QUuid& frameID, const char* role) {
        const auto n = slotNode(*model, QString::fromUtf8(role), frameID);
        return n ? placeholder(*model, *model->board().node(*n)) : QStringLiteral("none");
    };
    EXPECT_EQ(placeholderOf(*card, "title"), QStringLiteral("名前"));
    // A placed card has no list yet: adding the slot makes the list and its first item.
    EXPECT_EQ(placeholderOf(*card, "items"), QStringLiteral("none"));
    const auto item = addSlot(*model, QStringLiteral("items"), *card);
    ASSERT_TRUE(item);
    EXPECT_EQ(model->activities().last().summary, QStringLiteral("項目を足す"));
    EXPECT_EQ(placeholder(*model, *model->board().node(*item)), QStringLiteral("項目"));
    EXPECT_EQ(placeholderOf(*card, "items"), QStringLiteral("項目"));
    EXPECT_FALSE(addSlot(*model, QStringLiteral("nothing"), *card));
    EXPECT_EQ(placeholderOf(*step, "number"), QStringLiteral("1"));
    EXPECT_EQ(placeholder(*model, *model->board().node(id(9))), QStringLiteral("テキスト"));
    // A text with a role but in no preset lets every key through.
    EXPECT_FALSE(slotTab(*model, id(9), false));
    EXPECT_FALSE(slotReturn(*model, id(9)));
    EXPECT_FALSE(slotDeleteEmpty(*model, id(9)));
    EXPECT_FALSE(slotReturn(*model, id(77)));
    // A committed empty title stays.
    const auto title = slotNode(*model, QStringLiteral("title"), *card);
    removeEmptySlot(*model, *title);
    EXPECT_NE(model->board().node(*title), nullptr);
    // The new item is being edited: inside the card, not the step.
    EXPECT_TRUE(isEditingInside(*model, *card));
    EXPECT_FALSE(isEditingInside(*model, *step));
}

} // namespace board_model_slots_tests
