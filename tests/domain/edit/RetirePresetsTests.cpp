// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/edit/EditTestSupport.h"

#include "domain/board/BoardFile.h"
#include "domain/content/TextMeasurer.h"
#include "domain/edit/BoardMigrations.h"
#include "domain/edit/EditLookups.h"
#include "domain/edit/PresetRetirement.h"
#include "domain/presets/Preset.h"
#include "support/BuildPaths.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace retire_presets_tests {

using namespace wexly;

namespace {

using namespace edit_test;

// gtest builds a new fixture for each test, so the fixed measurer is in place before the test body
// starts and is gone after it. A helper that retires presets belongs in a TEST_F of this class,
// since retiring also fits texts and frames.
class RetirePresets : public ::testing::Test {
protected:
    ScopedTextMeasurer measurer{std::make_shared<FixedTextMeasurer>()};
};

// Builds a text node that plays a part in a preset: role, text and order are written over whatever
// extra holds, so extra can add props such as color but cannot replace these three. The author is
// set to agent so that tests can see who owns the texts made from these parts.
BoardNode part(unsigned n, unsigned parent, const char* role, const char* text, Rect rect, JSONObject extra = {})
{
    JSONObject props = extra;
    props.insert(QStringLiteral("role"), role);
    props.insert(QStringLiteral("text"), text);
    // Each part gets the same order, so the sequence of list items cannot come from this prop. In
    // placedCard both the y positions 80, 105, 130 and the ids 5, 6, 7 give it.
    props.insert(QStringLiteral("order"), 0);
    BoardNode n_ = node(n, NodeKind::text, parent, rect, props);
    n_.author = agent;
    return n_;
}

// A card frame 1 holding title 2, body 3, list 4 with items 5 to 7 (stored out of order)
// and path text 8, as an older editor placed it.
Board placedCard(bool surface)
{
    BoardNode card = frame(1, {}, {0, 0, 240, 400});
    card.props = JSONObject{{"preset", "card"}, {"layout", "column"}, {"gap", 6}, {"padding", 14},
                            {"align", "stretch"}, {"sizing", "hug"}, {"minWidth", 160}, {"maxWidth", 320}};
    // The prop is written only when it is false. A card without it counts as having a surface,
    // which is why the kept card is expected to end with surface true.
    if (!surface)
        card.props.insert(QStringLiteral("surface"), false);
    BoardNode list = frame(4, 1, {14, 80, 212, 70});
    list.props = Preset::listFrameProps(QStringLiteral("items"), 2);
    // The path text mixes a CRLF, spaces around a path and a blank line. Reading it must trim each
    // line and drop the empty ones, leaving src/a.cpp and docs/b.md.
    return board({card, part(2, 1, "title", "名前", {14, 14, 212, 20}),
                  part(3, 1, "body", "説明", {14, 40, 212, 20}, {{"color", "blue"}}), list,
                  part(7, 4, "item", "三", {14, 130, 212, 18}), part(5, 4, "item", "一", {14, 80, 212, 18}),
                  part(6, 4, "item", "二", {14, 105, 212, 18}),
                  part(8, 1, "path", "src/a.cpp\r\n  docs/b.md  \n\n", {14, 160, 212, 40})});
}

// The text that replaces a list frame gets a fresh id, so it can't be looked up by number and is
// found by its list prop instead. Returns the first match or null; the pointer goes into the
// board's own nodes and must not be kept across a change to them.
const BoardNode* listText(const Board& b)
{
    for (const BoardNode& n : b.nodes) {
        if (n.stringProp(u"list") == QStringLiteral("bullet"))
            return &n;
    }
    return nullptr;
}

TEST_F(RetirePresets, ABoardWithoutPresetsIsLeftAlone)
{
    Board b = board({frame(1), node(2, NodeKind::note, 1)});
    const Board before = b;
    // The three checks belong together: no commands are planned, the call reports no change, and
    // the board still equals its copy.
    EXPECT_TRUE(retirePresetCommands(b).isEmpty());
    EXPECT_FALSE(retirePresets(b));
    EXPECT_EQ(b, before);
}

TEST_F(RetirePresets, AKeptCardBecomesAFreeFrameOfPlainTexts)
{
    Board b = placedCard(true);
    // The mark is set before retiring so that the check below can show the frame keeps its last
    // editor.
    b.nodes[0].editedBy = agent;
    ASSERT_TRUE(retirePresets(b));
    EXPECT_EQ(b.version, 7); // the retire batch and the fitting batch

    const BoardNode& card = *b.node(id(1));
    EXPECT_EQ(card.frame.origin, (Point{0, 0}));
    EXPECT_EQ(card.editedBy, agent);
    // The props are compared as a whole, so a leftover preset, gap, align, sizing, minWidth or
    // maxWidth fails here. The title comes from the text of part 2, which also stays as a node,
    // and files comes from the lines of part 8.
    EXPECT_EQ(card.props, (JSONObject{{"layout", "free"},
                                      {"padding", 14},
                                      {"surface", true},
                                      {"label", false},
                                      {"title", "名前"},
                                      {"files", JSONArray{"src/a.cpp", "docs/b.md"}}}));
    // The list frame, its three items and the path text are gone, because their content now lives
    // in the bullet text and in the card's files.
    for (const unsigned gone : {4u, 5u, 6u, 7u, 8u})
        EXPECT_FALSE(b.node(id(gone)));

    const BoardNode& title = *b.node(id(2));
    EXPECT_EQ(title.parent, id(1));
    EXPECT_EQ(title.props.value(u"sizing"), JSONValue("fixed"));
    EXPECT_EQ(title.props.value(u"emphasis"), JSONValue("strong"));
    // A title without a colour of its own gets none, unlike a body or a list, whose default is
    // gray.
    EXPECT_FALSE(title.props.contains(u"role") || title.props.contains(u"order") || title.props.contains(u"color"));
    // The body had its own colour, which wins over the default gray.
    EXPECT_EQ(b.node(id(3))->props.value(u"color"), JSONValue("blue"));

    const BoardNode* list = listText(b);
    ASSERT_TRUE(list);
    // The items are stored as 7, 5, 6 but must be joined as 5, 6, 7, one line each.
    EXPECT_EQ(list->text(), QStringLiteral("一\n二\n三"));
    // The new text stands where the list frame stood, at 14, 80, and not where the first stored
    // item was, at 14, 130.
    EXPECT_EQ(list->frame.origin, (Point{14, 80}));
    EXPECT_EQ(list->parent, id(1));
    EXPECT_EQ(list->props.value(u"color"), JSONValue("gray"));
    EXPECT_EQ(list->author, agent);

    // The card starts at y 0, so the maxY of a child is also its distance from the card's top. The
    // height must be the lowest of these plus the padding of 14, which shows that the frame was
    // fitted after the texts got their final heights.
    double bottom = 0;
    for (const BoardNode& child : b.children(id(1)))
        bottom = std::max(bottom, child.frame.maxY());
    EXPECT_EQ(card.frame.height(), 14 + bottom);
}

TEST_F(RetirePresets, ADissolvedCardKeepsEverythingItHeld)
{
    Board b = placedCard(false);
    b.nodes.append(node(9, NodeKind::note, 1, {20, 300, 100, 80})); // no part role
    ASSERT_TRUE(retirePresets(b));
    // With surface false the frame itself goes, and what it held moves to the frame's parent. This
    // card had none, so its children end up at the top of the board with their ids unchanged.
    EXPECT_FALSE(b.node(id(1)));
    for (const unsigned kept : {2u, 3u, 9u})
        EXPECT_FALSE(b.node(id(kept))->parent.has_value());
    ASSERT_TRUE(listText(b));
    EXPECT_FALSE(listText(b)->parent.has_value());
    // There is no frame to hold the paths, so their text stays, as plain text.
    const BoardNode* paths = b.node(id(8));
    ASSERT_TRUE(paths);
    EXPECT_FALSE(paths->parent.has_value());
    EXPECT_FALSE(paths->role().has_value());

    // Inside a plain frame the paths join that frame's files.
    Board nested = placedCard(false);
    // The outer frame already lists docs/b.md. The card brings src/a.cpp and docs/b.md, so only
    // src/a.cpp may be added, after the frame's own two entries.
    BoardNode outer = frame(20, {}, {-50, -50, 600, 600});
    outer.props.insert(QStringLiteral("files"), JSONArray{"docs/b.md", "README.md"});
    nested.nodes.prepend(outer);
    // The prepended frame has pushed the card from index 0 to index 1.
    nested.nodes[1].parent = id(20);
    ASSERT_TRUE(retirePresets(nested));
    EXPECT_FALSE(nested.node(id(8)));
    EXPECT_EQ(nested.node(id(20))->props.value(u"files"), JSONValue(JSONArray{"docs/b.md", "README.md", "src/a.cpp"}));
    EXPECT_EQ(nested.node(id(2))->parent, id(20));

    // A parent that is not on the board cannot take the parts; they go to the top.
    Board orphan = placedCard(false);
    orphan.nodes[0].parent = id(0x99);
    ASSERT_TRUE(retirePresets(orphan));
    EXPECT_FALSE(orphan.node(id(2))->parent.has_value());
}

// The card has a surface and stays, while the list and group frames inside it go. A child that the
// list text can't absorb must move up to the card and not vanish with its frame.
TEST_F(RetirePresets, ChildrenThatPlayNoPartInTheirListOrGroupAreKept)
{
    Board b = placedCard(true);
    b.nodes.append(node(10, NodeKind::note, 4, {14, 150, 50, 20})); // in the list, not an item
    BoardNode group = frame(11, 1, {14, 200, 212, 60});
    group.props = Preset::groupFrameProps(QStringLiteral("content"), FrameLayout::column, 3, LayoutAlign::start, 1);
    b.nodes.append(group);
    // An item in a content group, with no list around it, so there is no bullet text for it to
    // join.
    b.nodes.append(part(12, 11, "item", "迷子", {14, 200, 212, 18}));
    b.nodes.append(node(13, NodeKind::shape, 11, {14, 220, 40, 40}));
    ASSERT_TRUE(retirePresets(b));
    for (const unsigned kept : {10u, 12u, 13u}) {
        ASSERT_TRUE(b.node(id(kept))) << kept;
        EXPECT_EQ(b.node(id(kept))->parent, id(1));
    }
    EXPECT_FALSE(b.node(id(11)));
    // The item that left its group is a plain text now, no longer taken for a part.
    const BoardNode* stray = b.node(id(12));
    EXPECT_EQ(stray->text(), QStringLiteral("迷子"));
    EXPECT_FALSE(stray->role().has_value());
    EXPECT_FALSE(stray->props.contains(u"order"));
    // The role is gone, so the size has to stand in the props.
    EXPECT_EQ(stray->props.value(u"fontSize"), JSONValue(11.5));
}

// The index the previous repair batch kept finds nodes and children as a lookup of the whole
// board does: the retire batch is the same (new texts aside, which get fresh ids and dates).
TEST_F(RetirePresets, TheKeptIndexGivesTheSameRetireBatch)
{
    // The board brings the different paths together: a kept card with a list, a note inside that
    // list, a group with a stray item, and a dissolved card whose path goes to the plain frame
    // around it.
    Board b = placedCard(true);
    b.nodes.append(node(10, NodeKind::note, 4, {14, 150, 50, 20}));
    BoardNode group = frame(11, 1, {14, 200, 212, 60});
    group.props = Preset::groupFrameProps(QStringLiteral("content"), FrameLayout::column, 3, LayoutAlign::start, 1);
    b.nodes.append(group);
    b.nodes.append(part(12, 11, "item", "迷子", {14, 200, 212, 18}));
    BoardNode holder = frame(30, {}, {600, 0, 800, 600});
    holder.props = JSONObject{{"files", JSONArray{"README.md"}}};
    BoardNode dissolved = frame(31, 30, {620, 20, 240, 120});
    dissolved.props = JSONObject{{"preset", "card"}, {"surface", false}, {"layout", "column"}};
    b.nodes += {holder, dissolved, part(32, 31, "title", "一", {620, 20, 200, 20}),
                part(33, 31, "path", "src/a.cpp", {620, 50, 200, 40})};
    // Takes the commands by value, so the caller's batch stays as it was. Created nodes carry a
    // new id and new dates on each run; clearing them leaves only what must be equal.
    const auto withoutNewIDs = [](QList<BoardCommand> commands) {
        for (BoardCommand& command : commands) {
            if (auto* create = std::get_if<BoardCommand::Create>(&command.value))
                create->node.id = QUuid(), create->node.createdAt = create->node.updatedAt = Date();
        }
        return commands;
    };
    const QList<BoardCommand> looked = withoutNewIDs(retirePresetCommands(b));
    // Guards against two nearly empty batches passing as equal.
    ASSERT_GT(looked.size(), 8);
    edit::keepNodeIndex(b, b.makeIndex());
    Board::Index unused;
    // The lookup hands back either the kept index or the one passed in, so comparing addresses
    // shows that the kept one is in use. Without this check the second run could fall back to a
    // plain lookup and the comparison would prove nothing.
    ASSERT_NE(&edit::currentNodeIndex(b, unused), &unused);
    EXPECT_EQ(withoutNewIDs(retirePresetCommands(b)), looked);
}

// Two presets without a surface in one plain frame: the frame keeps the paths of both, after
// its own files, each once.
TEST_F(RetirePresets, DissolvedPresetsInOneFrameAllKeepTheirPaths)
{
    BoardNode holder = frame(30, {}, {0, 0, 800, 600});
    holder.props = JSONObject{{"files", JSONArray{"README.md", "src/a.cpp"}}};
    // The y position follows from the number: 31 gives 20 and 35 gives 820. The number must be 31
    // or more, as n - 31 is unsigned and would wrap.
    const auto dissolved = [](unsigned n, const char* preset) {
        BoardNode f = frame(n, 30, {20, 20 + 200.0 * (n - 31), 240, 120});
        f.props = JSONObject{{"preset", preset}, {"surface", false}, {"layout", "column"}};
        return f;
    };
    Board b = board({holder, dissolved(31, "card"), part(32, 31, "title", "一", {20, 20, 200, 20}),
                     part(33, 31, "path", "src/a.cpp\ndocs/b.md", {20, 50, 200, 40}), dissolved(35, "list"),
                     part(36, 35, "path", "src/c.cpp\nREADME.md", {20, 250, 200, 40})});
    ASSERT_TRUE(retirePresets(b));
    EXPECT_FALSE(b.node(id(31)) || b.node(id(35)) || b.node(id(33)) || b.node(id(36)));
    const JSONValue* files = b.node(id(30))->props.find(u"files");
    ASSERT_TRUE(files);
    EXPECT_EQ(files->stringList(), (QStringList{"README.md", "src/a.cpp", "docs/b.md", "src/c.cpp"}));
    EXPECT_EQ(b.node(id(32))->parent, id(30));
}

// The first argument is the role and the second the props the part already had. Role defaults fill
// in only what those props leave open: a body is gray unless it names a colour, and a body of size
// heading turns strong as a title does.
TEST_F(RetirePresets, RetiredTextPropsCarrySizeWeightAndColour)
{
    EXPECT_EQ(retiredTextProps(QStringLiteral("title"), {}).value(u"emphasis"), JSONValue("strong"));
    EXPECT_FALSE(retiredTextProps(QStringLiteral("title"), {}).contains(u"color"));
    EXPECT_FALSE(retiredTextProps(QStringLiteral("value"), {}).contains(u"color"));
    EXPECT_EQ(retiredTextProps(QStringLiteral("body"), {}).value(u"color"), JSONValue("gray"));
    EXPECT_EQ(retiredTextProps(QStringLiteral("body"), {{"color", "red"}}).value(u"color"), JSONValue("red"));
    EXPECT_EQ(retiredTextProps(QStringLiteral("body"), {{"size", "heading"}}).value(u"emphasis"), JSONValue("strong"));
    EXPECT_EQ(retiredTextProps(QStringLiteral("path"), {}).value(u"fontSize"), JSONValue(11));
    EXPECT_EQ(retiredTextProps(QStringLiteral("body"), {}).value(u"sizing"), JSONValue("fixed"));
}

TEST_F(RetirePresets, AFrameWithItsOwnTitleKeepsIt)
{
    Board b = placedCard(true);
    // The card's own title differs from the text of its title part, so the check shows which of
    // the two wins.
    b.nodes[0].props.insert(QStringLiteral("title"), "元の題");
    ASSERT_TRUE(retirePresets(b));
    EXPECT_EQ(b.node(id(1))->title(), QStringLiteral("元の題"));
}

// Older boards are repaired with the real catalogue when read, and a second read finds
// nothing left to do.
TEST_F(RetirePresets, OldBoardsAreRepairedWithTheCatalogueOnceAndReadUnchangedAfter)
{
    const QDir folder(wexly::build::testData("/fixtures/migrations"));
    const QStringList names = folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // An empty or misplaced folder would let the loop below pass without testing anything.
    ASSERT_GE(names.size(), 5);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        auto read = readBoard(file.readAll());
        ASSERT_TRUE(read);
        Board b = *read;
        // Each fixture must need a repair; one that is already up to date fails here.
        EXPECT_TRUE(repairAfterReading(b).changed);
        for (const BoardNode& n : b.nodes) {
            EXPECT_NE(n.kind, NodeKind::box);
            EXPECT_FALSE(n.preset().has_value()) << qPrintable(n.id.toString());
        }
        // Repairing removes and replaces nodes, so both ends of each edge must still be on the
        // board.
        for (const BoardEdge& e : b.edges)
            EXPECT_TRUE(b.node(e.from) && b.node(e.to));

        // The repaired board goes through its file text and back, so the second repair sees what a
        // later start of reading would see, not the board in memory.
        const std::optional<QByteArray> written = boardFileText(b);
        ASSERT_TRUE(written);
        auto again = readBoard(*written);
        ASSERT_TRUE(again);
        Board second = *again;
        // The copy is taken before the second repair. The flag says that nothing changed, and
        // comparing with the copy confirms it for the board itself.
        const Board reread = second;
        EXPECT_FALSE(repairAfterReading(second).changed);
        EXPECT_EQ(second, reread);
    }
}

} // namespace

} // namespace retire_presets_tests
