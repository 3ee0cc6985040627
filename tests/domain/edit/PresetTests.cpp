// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/edit/EditTestSupport.h"

#include "domain/content/BoardText.h"
#include "domain/content/TextMeasurer.h"
#include "domain/presets/Preset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace preset_tests {

using namespace wexly;

namespace {

using namespace edit_test;

// A placed preset's outer frame carries no role, so it is listed under its preset name, as in
// "card, title, items". A node with neither prop shows as "?", which keeps the list as long as the
// nodes.
QStringList rolesOf(const QList<BoardNode>& nodes)
{
    QStringList roles;
    for (const BoardNode& n : nodes)
        roles.append(n.stringProp(u"role").value_or(n.stringProp(u"preset").value_or(QStringLiteral("?"))));
    return roles;
}

// The expanded nodes go straight into the board without an edit, so no layout pass runs and the
// tests see the very frames that expand gave. The outer frame has id(1) and its origin at 100,
// 200.
Board placed(const Preset& preset, const JSONObject& props, std::optional<double> width = std::nullopt)
{
    Board b = board();
    b.nodes = preset.expand(props, {100, 200}, person, id(1), width);
    return b;
}

// Searches the whole board in node order, nested parts included, and gives the first match or
// null. The pointer goes into the board's own list, so copy the node or its id before nodes are
// added or removed.
const BoardNode* withRole(const Board& b, const QString& role)
{
    for (const BoardNode& n : b.nodes) {
        if (n.stringProp(u"role") == role)
            return &n;
    }
    return nullptr;
}

// Applies commands and fails the test when the board refuses them.
void applied(Board& b, const QList<BoardCommand>& commands)
{
    // ASSERT_TRUE needs a function returning void and leaves only this helper: after a refusal the
    // calling test still runs on, with the board it has.
    const auto result = b.apply(commands, person);
    ASSERT_TRUE(result) << qPrintable(refusal(result));
}

TEST(PresetCatalogue, LookupsSlotsAndPropDefinitions)
{
    // Names are matched by case, so "Card" finds nothing where "card" does.
    EXPECT_FALSE(Preset::named(u"Card"));
    ASSERT_TRUE(Preset::named(u"card"));
    EXPECT_EQ(Preset::all().size(), 5);

    QStringList cardSlots, stepSlots;
    for (const Preset::Slot& s : Preset::card().slots_())
        cardSlots.append(s.role);
    for (const Preset::Slot& s : Preset::step().slots_())
        stepSlots.append(s.role);
    EXPECT_EQ(cardSlots, QStringList({"title", "body", "items", "path"}));
    EXPECT_EQ(stepSlots, QStringList({"number", "title", "body"}));

    const QList<PropDefinition> step = Preset::step().props();
    ASSERT_EQ(step.size(), 3);
    EXPECT_EQ(step[0].description, QStringLiteral("1。"));
    EXPECT_TRUE(step[0].required);
    EXPECT_EQ(step[1].description, QStringLiteral("何をするか。"));
    EXPECT_EQ(step[2].description, QStringLiteral("補足（任意）。"));
    EXPECT_FALSE(step[2].required);
    const QList<PropDefinition> card = Preset::card().props();
    ASSERT_EQ(card.size(), 4);
    // The key a caller writes and the role of the part it fills can differ: "subtitle" is the key
    // for the slot whose role is "body".
    EXPECT_EQ(card[1].key, QStringLiteral("subtitle"));
    EXPECT_EQ(card[2].description, QStringLiteral("項目の一覧（任意）。改行か「|」で区切る。"));
    EXPECT_FALSE(card[2].required);
    EXPECT_TRUE(card[3].description.startsWith(QStringLiteral("関係するファイルのプロジェクトからの相対パス（任意）。")));

    // The parts form a tree: number and content stand side by side, and title and body lie inside
    // content. Siblings are the whole list a role is found in, the role itself included. A path
    // exists for a text slot such as body, two steps down, but not for the group content.
    const QList<Preset::Part> parts = Preset::step().parts;
    const auto roles = [](const QList<Preset::Part>& list) {
        QStringList out;
        for (const Preset::Part& part : list)
            out.append(part.role);
        return out;
    };
    EXPECT_EQ(roles(Preset::siblingParts(QStringLiteral("title"), parts)), QStringList({"title", "body"}));
    EXPECT_EQ(roles(Preset::siblingParts(QStringLiteral("number"), parts)), QStringList({"number", "content"}));
    EXPECT_EQ(roles(Preset::siblingParts(QStringLiteral("content"), parts)), QStringList({"number", "content"}));
    const auto path = Preset::path(QStringLiteral("body"), parts);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->size(), 2);
    EXPECT_FALSE(Preset::path(QStringLiteral("content"), parts));
}

TEST(PresetCatalogue, NodePropsReadLeniently)
{
    // A plain frame draws no surface, a frame with a preset does, and an explicit surface of false
    // overrides the preset.
    BoardNode n = node(1, NodeKind::frame);
    EXPECT_FALSE(PresetProps::drawsSurface(n));
    n.props.insert(QStringLiteral("preset"), "card");
    EXPECT_TRUE(PresetProps::drawsSurface(n));
    n.props.insert(QStringLiteral("surface"), false);
    EXPECT_FALSE(PresetProps::drawsSurface(n));
    // Numbers written as strings are read, so "2.5" gives 2.5, but a boolean is not taken for 1:
    // it leaves the order unset. A missing top margin reads as 0.
    n.props.insert(QStringLiteral("order"), "2.5");
    EXPECT_EQ(PresetProps::order(n), 2.5);
    n.props.insert(QStringLiteral("order"), true);
    EXPECT_FALSE(PresetProps::order(n));
    EXPECT_EQ(PresetProps::marginTop(n), 0);
}

TEST(PresetPlacing, AnEmptyCardIsAFrameAndAnEmptyTitle)
{
    const Board b = placed(Preset::card(), {});
    // Without values the optional parts make no nodes at all; the title is required, so it is made
    // with empty text.
    ASSERT_EQ(b.nodes.size(), 2);
    EXPECT_EQ(b.nodes[0].props, (JSONObject{{"preset", "card"},
                                            {"layout", "column"},
                                            {"gap", 6},
                                            {"padding", 14},
                                            {"align", "stretch"},
                                            {"sizing", "hug"},
                                            {"minWidth", 160},
                                            {"maxWidth", 320}}));
    EXPECT_EQ(b.nodes[1].props, (JSONObject{{"text", ""}, {"role", "title"}, {"sizing", "fixed"}, {"order", 0}}));
    EXPECT_EQ(b.nodes[1].parent, id(1));
    // The title starts inside the padding: 100 + 14 and 200 + 14.
    EXPECT_EQ(b.nodes[1].frame.origin, (Point{114, 214}));
    const double line = BoardText::lineHeight(QStringLiteral("title"), {});
    // The width is the card's minimum of 160. The height is the padding above and below, 2 x 14 =
    // 28, plus one title line, rounded up to a whole number.
    EXPECT_EQ(b.nodes[0].frame, Rect(100, 200, 160, std::ceil(28 + line)));
    // A width given by the caller is rounded up, 100.4 to 101, but not raised to the minimum of
    // 160.
    EXPECT_EQ(Preset::estimatedSize(Preset::card(), {}, 100.4).width, 101);
}

// Worked by hand with fixed metrics (a wide character is as wide as the point size, line
// heights 1.2 x the point size, rounded up: title 13 pt → 16, body and item 11.5 pt → 14).
// Title: 20 wide characters, 260 wide. Body: 5 wide, 57.5. Items: three entries of at most
// 3 wide, 34.5 + 12 = 46.5 wide, 3 x 14 + 2 x 2 = 46 high. Padding 14.
TEST(PresetPlacing, TheCardFrameIsSizedForItsContent)
{
    // The sizes below hold only for these fixed metrics. The measurer is held in a named local so
    // that it stays in place to the end of the test.
    const ScopedTextMeasurer fixed(std::make_shared<FixedTextMeasurer>());
    const QString title = QStringLiteral("企画会議の議題と決定事項を全員で確認する");
    // The hand-worked sums rest on this count: 20 characters at 13 points make the 260.
    ASSERT_EQ(title.size(), 20);
    const JSONObject props{{"title", title}, {"subtitle", "説明文です"}, {"items", "一|二二|三三三"}};
    const struct {
        const char* name;
        JSONObject props;
        std::optional<double> width;
        Size size;
    } cases[] = {
        // No width: content 260 x (16 + 14 + 46 + 2 x 2) = 260 x 80; frame 260 + 28 + 4 = 292
        // wide (within 160...320) and 28 + 80 = 108 high.
        {"content width", props, std::nullopt, {292, 108}},
        // Width 200: the content is 172 wide, the title takes ceil(260 / 172) = 2 lines of 16:
        // 32 + 14 + 46 + 4 = 96, so the frame is 28 + 96 = 124 high.
        {"given width", props, 200.0, {200, 124}},
        // A title of 40 wide characters would need 520 + 32: the frame stops at 320.
        {"maximum width", {{"title", title + title}}, std::nullopt, {320, 44}},
        // Nothing but the empty title: 160 (the minimum) wide, 28 + one title line high.
        {"empty", {}, std::nullopt, {160, 44}},
    };
    // The estimate and the placed outer frame must agree, so each case checks both against one
    // size. In the maximum width case the height is still that of a single title line, 28 + 16 =
    // 44, although the width was cut to 320.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Preset::estimatedSize(Preset::card(), c.props, c.width), c.size);
        const QList<BoardNode> nodes = Preset::card().expand(c.props, {100, 200}, person, id(1), c.width);
        ASSERT_FALSE(nodes.isEmpty());
        EXPECT_EQ(nodes[0].frame, Rect({100, 200}, c.size));
    }
}

TEST(PresetPlacing, PartsFollowTheirValuesAndStyles)
{
    // A heading stores surface as false, which is what stops its preset name from giving it a
    // drawn surface.
    const Board heading = placed(Preset::heading(), {{"title", "題"}});
    EXPECT_EQ(heading.nodes[0].props.value(u"surface"), JSONValue(false));
    EXPECT_EQ(heading.nodes[1].props.value(u"size"), JSONValue("heading"));

    // Both "|" and line breaks separate entries, empty entries are dropped, and leading bullet
    // marks are stripped even when several follow each other: "- * 三" becomes "三". Three items
    // remain, under one list node.
    const Board card = placed(Preset::card(), {{"title", "A"}, {"items", "一|\n\n・二\n- * 三"}});
    EXPECT_EQ(rolesOf(card.nodes), QStringList({"card", "title", "items", "item", "item", "item"}));
    // The order is the part's place in the catalogue, not among the parts present: the list keeps
    // 2 though there is no body, which leaves 1 free for one added later. Items count from 0
    // within their list.
    EXPECT_EQ(card.nodes[2].props.value(u"order"), JSONValue(2));
    EXPECT_EQ(card.nodes[5].props.value(u"text"), JSONValue("三"));
    EXPECT_EQ(card.nodes[5].props.value(u"order"), JSONValue(2));
    EXPECT_EQ(card.nodes[3].parent, card.nodes[2].id);

    // Expanding does not read an array, so only the card and its title appear. Normalizing first
    // joins the strings with line breaks and drops the number 3, giving five nodes: card, title,
    // list and two items.
    const JSONObject asArray{{"title", "A"}, {"items", JSONArray{"x", 3, "y"}}};
    EXPECT_EQ(placed(Preset::card(), asArray).nodes.size(), 2);
    EXPECT_EQ(Preset::normalized(asArray).value(u"items"), JSONValue("x\ny"));
    EXPECT_EQ(placed(Preset::card(), Preset::normalized(asArray)).nodes.size(), 5);

    // A carriage return with its line feed does not separate entries; the text stays one entry.
    // Entries made up only of blanks and bullet marks vanish.
    EXPECT_EQ(Preset::splitItems(QStringLiteral("a\r\nb")), QStringList({"a\r\nb"}));
    EXPECT_TRUE(Preset::splitItems(QStringLiteral(" | ・ \n|\t・\t")).isEmpty());

    const Board field = placed(Preset::field(), {{"label", "状態"}, {"value", "完了"}});
    ASSERT_EQ(field.nodes.size(), 3);
    // No fixed measurer is set here, so the expected width is worked out from the same estimate
    // the preset uses: rounded up, plus 4, and never under 24.
    for (const BoardNode* part : {&field.nodes[1], &field.nodes[2]}) {
        EXPECT_EQ(part->props.value(u"sizing"), JSONValue("auto"));
        const double estimate = PresetProps::estimatedWidth(part->text(), *part->role(), BoardText::style(part->props));
        EXPECT_EQ(part->frame.width(), std::max(std::ceil(estimate) + 4, 24.0));
    }
    EXPECT_GT(field.nodes[2].frame.minX(), field.nodes[1].frame.maxX());

    // The content group appears although only the number was given, because the required title
    // inside it is always made.
    const Board step = placed(Preset::step(), {{"number", "1"}});
    EXPECT_EQ(rolesOf(step.nodes), QStringList({"step", "number", "content", "title"}));
    EXPECT_EQ(step.nodes[3].parent, step.nodes[2].id);
}

TEST(PresetPlacing, FlatPropsReadBackFromTheFirstChildPerRole)
{
    Board b = placed(Preset::card(), {{"title", "名前"}, {"subtitle", "説明"}, {"items", "a\nb"}});
    // Folding turns the nodes back into the flat props: the body returns under its key "subtitle",
    // and the items are joined with line breaks.
    EXPECT_EQ(Preset::card().fold(b.nodes[0], b), (JSONObject{{"title", "名前"}, {"subtitle", "説明"}, {"items", "a\nb"}}));

    // A second title, lower in the same card, sets up a duplicate role.
    BoardNode second = b.nodes[1];
    second.id = id(50);
    second.frame = second.frame.offsetBy(0, 400);
    second.props.insert(QStringLiteral("text"), "二つ目");
    b.nodes.append(second);
    applied(b, {BoardCommand::update(withRole(b, QStringLiteral("body"))->id, JSONObject{{"text", ""}}),
                BoardCommand::update(b.nodes[1].id, JSONObject{{"text", ""}})});
    // The first title counts even when its text is empty; the value does not fall through to the
    // second one. An emptied optional body loses its key, while the required title stays as an
    // empty string.
    EXPECT_EQ(Preset::card().fold(b.nodes[0], b), (JSONObject{{"title", ""}, {"items", "a\nb"}}));
}

TEST(PresetUpdating, TextPartsAreCreatedChangedAndDeletedByTheirKeys)
{
    const Preset& card = Preset::card();
    Board b = placed(card, {{"title", "名前"}, {"subtitle", "説明"}});
    const BoardNode title = *withRole(b, QStringLiteral("title"));

    // Clearing a required part empties its text, while clearing an optional one deletes its node.
    // The commands follow the catalogue, title before body, not the order in which the props are
    // written here.
    QList<BoardCommand> commands = card.updateCommands(b.nodes[0], {{"subtitle", ""}, {"title", ""}}, b, agent);
    ASSERT_EQ(commands.size(), 2);
    EXPECT_EQ(commands[0], BoardCommand::update(title.id, JSONObject{{"text", ""}}));
    EXPECT_EQ(commands[1], BoardCommand::delete_({withRole(b, QStringLiteral("body"))->id}));
    // A value equal to the present text yields no command.
    EXPECT_TRUE(card.updateCommands(b.nodes[0], {{"title", "名前"}}, b, agent).isEmpty());

    Board bare = placed(card, {{"title", "名前"}});
    commands = card.updateCommands(bare.nodes[0], {{"subtitle", "新しい説明"}}, bare, agent);
    ASSERT_EQ(commands.size(), 1);
    // This refers into the command list, so it must not be used once commands is assigned again
    // below.
    const BoardNode& created = std::get<BoardCommand::Create>(commands[0].value).node;
    // The new part starts one unit below the sibling that comes before it, at the same left edge.
    EXPECT_EQ(created.frame.origin, (Point{title.frame.minX(), title.frame.maxY() + 1}));
    EXPECT_EQ(created.parent, id(1));
    EXPECT_EQ(created.author, agent);
    EXPECT_EQ(created.props.value(u"order"), JSONValue(1));

    Board untitled = placed(card, {{"title", "名前"}});
    untitled.nodes.removeAt(1);
    commands = card.updateCommands(untitled.nodes[0], {{"subtitle", "説明"}}, untitled, agent);
    ASSERT_EQ(commands.size(), 1);
    // With no earlier sibling to follow, the body starts one unit short of the padded corner on
    // both axes: 100 + 14 - 1 and 200 + 14 - 1. The missing title is not made again, as only the
    // subtitle was passed.
    EXPECT_EQ(std::get<BoardCommand::Create>(commands[0].value).node.frame.origin, (Point{113, 213}));
}

TEST(PresetUpdating, ListsFollowTheirEntries)
{
    const Preset& card = Preset::card();
    Board b = placed(card, {{"title", "名前"}, {"items", "a\nb\nc"}});
    const BoardNode list = *withRole(b, QStringLiteral("items"));
    const QList<BoardNode> items = b.children(list.id);

    // Entries are matched to items by position: "a" is unchanged and needs no command, "B"
    // rewrites the second item in place and keeps its id, and the third has no entry left, so it
    // is deleted.
    QList<BoardCommand> commands = card.updateCommands(b.nodes[0], {{"items", "a|B"}}, b, agent);
    ASSERT_EQ(commands.size(), 2);
    EXPECT_EQ(commands[0], BoardCommand::update(items[1].id, JSONObject{{"text", "B"}}));
    EXPECT_EQ(commands[1], BoardCommand::delete_({items[2].id}));

    commands = card.updateCommands(b.nodes[0], {{"items", ""}}, b, agent);
    ASSERT_EQ(commands.size(), 1);
    // When no entry remains the list node goes too, in the same command and after its items.
    EXPECT_EQ(commands[0], BoardCommand::delete_({items[0].id, items[1].id, items[2].id, list.id}));
    // An array counts as no entries here, just as when expanding, so it clears the list; callers
    // holding an array have to normalize it first.
    EXPECT_EQ(card.updateCommands(b.nodes[0], {{"items", JSONArray{"a"}}}, b, agent), commands);

    // The earlier commands were never applied, so the board still holds a, b and c, and only d and
    // e are created, each lower than the one before.
    commands = card.updateCommands(b.nodes[0], {{"items", "a\nb\nc\nd\ne"}}, b, agent);
    ASSERT_EQ(commands.size(), 2);
    const BoardNode& d = std::get<BoardCommand::Create>(commands[0].value).node;
    const BoardNode& e = std::get<BoardCommand::Create>(commands[1].value).node;
    EXPECT_EQ(d.frame.minY(), items[2].frame.maxY() + 1);
    EXPECT_EQ(e.frame.minY() - d.frame.minY(), 18);
    EXPECT_EQ(d.parent, list.id);

    // Applying the commands proves that the board accepts them together: two texts rewritten, the
    // third item deleted and a body created, all of which folding then reads back.
    applied(b, card.updateCommands(b.nodes[0], {{"items", "x\ny"}, {"subtitle", "説明"}}, b, agent));
    EXPECT_EQ(card.fold(b.nodes[0], b), (JSONObject{{"title", "名前"}, {"subtitle", "説明"}, {"items", "x\ny"}}));
}

TEST(PresetUpdating, AGroupIsMadeForItsFirstValue)
{
    const Preset& step = Preset::step();
    Board b = placed(step, {{"number", "1"}});
    // The outer frame has no role, so the first test is what keeps it. Only the frame and its
    // number remain, without a content group to hold a body.
    b.nodes.removeIf([](const BoardNode& n) { return n.role() != std::nullopt && *n.role() != u"number"; });
    const QList<BoardCommand> commands = step.updateCommands(b.nodes[0], {{"body", "補足"}}, b, agent);
    // The group is created before the body, whose parent is the group's new id. The title is not
    // added along with them.
    ASSERT_EQ(commands.size(), 2);
    const BoardNode& group = std::get<BoardCommand::Create>(commands[0].value).node;
    EXPECT_EQ(group.props.value(u"role"), JSONValue("content"));
    EXPECT_EQ(group.props.value(u"order"), JSONValue(1));
    EXPECT_EQ(group.frame.height(), 16);
    const BoardNode& body = std::get<BoardCommand::Create>(commands[1].value).node;
    EXPECT_EQ(body.parent, group.id);
    EXPECT_EQ(body.props.value(u"role"), JSONValue("body"));
}

TEST(PresetUpdating, StylesComeBackToTheCatalogue)
{
    const Preset& card = Preset::card();
    Board b = placed(card, {{"title", "名前"}, {"items", "a"}});
    EXPECT_TRUE(card.styleCommands(b.nodes[0], b).isEmpty());

    BoardNode& frame = b.nodes[0];
    // The string "6" counts as the catalogue's 6. Equal minimum and maximum widths are accepted as
    // they are, so 240 and 240 bring no command.
    frame.props.insert(QStringLiteral("gap"), "6");
    frame.props.insert(QStringLiteral("minWidth"), 240);
    frame.props.insert(QStringLiteral("maxWidth"), 240);
    EXPECT_TRUE(card.styleCommands(frame, b).isEmpty());
    // Without its partner the minimum of 240 is no longer left alone, and both limits return to
    // 160 and 320.
    frame.props.remove(u"maxWidth");
    const QUuid listID = withRole(b, QStringLiteral("items"))->id;
    b.nodes[*b.index(listID)].props.insert(QStringLiteral("gap"), "4");
    const QList<BoardCommand> commands = card.styleCommands(b.nodes[0], b);
    ASSERT_EQ(commands.size(), 2);
    EXPECT_EQ(commands[0], BoardCommand::update(id(1), JSONObject{{"minWidth", 160}, {"maxWidth", 320}}));
    // The list is held to the number itself: its "4" is rewritten as 4, unlike the outer frame's
    // "6", and the command carries the top margin as well though only the gap was touched.
    EXPECT_EQ(commands[1], BoardCommand::update(listID, JSONObject{{"gap", 4}, {"marginTop", 12}}));
    // Through an index of the board (the repairs pass the one the box migration kept), the
    // list is found among the frame's children alike.
    EXPECT_EQ(card.styleCommands(b.nodes[0], b, b.makeIndex()), commands);
    const Preset& step = Preset::step();
    Board steps = placed(step, {{"number", "1"}, {"body", "補足"}});
    // The new gap goes on the outer frame and on the content group nested in it, so both need a
    // command, and the call with an index has to give the same ones.
    for (BoardNode& n : steps.nodes) {
        if (n.kind == NodeKind::frame)
            n.props.insert(QStringLiteral("gap"), 5);
    }
    const QList<BoardCommand> grouped = step.styleCommands(steps.nodes[0], steps);
    EXPECT_GE(grouped.size(), 2);
    EXPECT_EQ(step.styleCommands(steps.nodes[0], steps, steps.makeIndex()), grouped);
}

TEST(PresetUpdating, EmptySlotsAreAddedInTheirPlace)
{
    const Preset& step = Preset::step();
    Board s = placed(step, {{"number", "1"}});
    s.nodes.removeIf([](const BoardNode& n) { return n.role() != std::nullopt && *n.role() != u"number"; });
    // Only slots that hold a value can be added empty; a group such as content gives nothing.
    EXPECT_FALSE(step.emptySlotCommands(QStringLiteral("content"), s.nodes[0], s, person));
    const auto body = step.emptySlotCommands(QStringLiteral("body"), s.nodes[0], s, person);
    ASSERT_TRUE(body);
    ASSERT_EQ(body->commands.size(), 2);
    const BoardNode& text = std::get<BoardCommand::Create>(body->commands[1].value).node;
    // The returned text id names the new text node, not the group created ahead of it. Its order
    // is 1, after the title's 0, though that title is absent.
    EXPECT_EQ(text.id, body->textID);
    EXPECT_EQ(text.props.value(u"order"), JSONValue(1));

    const Preset& card = Preset::card();
    Board c = placed(card, {{"title", "名前"}, {"path", "src/a.cpp"}});
    const BoardNode title = *withRole(c, QStringLiteral("title"));
    const auto items = card.emptySlotCommands(QStringLiteral("items"), c.nodes[0], c, person);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->commands.size(), 2);
    const BoardNode& list = std::get<BoardCommand::Create>(items->commands[0].value).node;
    const BoardNode& item = std::get<BoardCommand::Create>(items->commands[1].value).node;
    // The list goes directly below the title, the part before it in the catalogue, and not below
    // the path that is already there.
    EXPECT_EQ(list.frame.origin, (Point{title.frame.minX(), title.frame.maxY() + 1}));
    EXPECT_EQ(item.parent, list.id);
    // For a list, the text id is that of its one empty item, not of the list.
    EXPECT_EQ(items->textID, item.id);
    applied(c, items->commands);
}

} // namespace

} // namespace preset_tests
