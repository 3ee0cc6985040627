// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardModelTestSupport.h"

#include "domain/edit/EditLookups.h"
#include "domain/table/TableMetrics.h"
#include "models/board/BoardModelCaches.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "support/EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_placement_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

const BoardNode& only(const BoardModel& model, const QUuid& id)
{
    const BoardNode* node = model.board().node(id);
    EXPECT_NE(node, nullptr);
    return *node;
}

BoardNode textNode(unsigned n, const QString& text, std::optional<QString> role = {}, std::optional<unsigned> parent = {})
{
    // Box sizing keeps the frame as given; other texts take their measured height.
    JSONObject props{{QStringLiteral("text"), text}, {QStringLiteral("sizing"), QStringLiteral("box")}};
    if (role)
        props.insert(QStringLiteral("role"), *role);
    return node(n, NodeKind::text, parent, {0, 0, 200, 40}, props);
}

} // namespace

TEST(BoardModelPlacementTests, PlacingFillsMissingPropsAndNamesTheComponent)
{
    struct Case {
        NodeKind kind;
        JSONObject given;
        JSONObject expected;
        const char* summary;
    };
    const Case cases[] = {
        {NodeKind::frame, {}, {{"layout", "free"}, {"title", "フレーム 2"}}, "フレームを置く"},
        {NodeKind::frame, {{"title", "計画"}, {"layout", "grid"}}, {{"layout", "grid"}, {"title", "計画"}}, "フレームを置く"},
        {NodeKind::shape, {}, {{"shape", "rect"}, {"text", ""}}, "図形を置く"},
        {NodeKind::shape, {{"shape", "ellipse"}, {"text", "丸"}}, {{"shape", "ellipse"}, {"text", "丸"}}, "図形を置く"},
        {NodeKind::note, {}, {{"text", ""}}, "付箋を置く"},
        {NodeKind::text, {}, {{"text", ""}}, "テキストを置く"},
        {NodeKind::question, {}, {}, "問いを置く"},
        {NodeKind::box, {}, {}, "フレームを置く"},
        {NodeKind::entity, {}, {}, "テーブル（ER）を置く"},
        {NodeKind::chart, {}, {}, "グラフを置く"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.summary);
        // Frame 1 and a frame titled "フレーム x" are in use, so the next number is 2.
        BoardNode other = frame(1, {}, {5000, 5000, 100, 100});
        other.props.insert(QStringLiteral("title"), QStringLiteral("フレーム 1"));
        BoardNode odd = frame(2, {}, {6000, 5000, 100, 100});
        odd.props.insert(QStringLiteral("title"), QStringLiteral("フレーム x"));
        auto model = makeModel(board({other, odd}));
        const auto id = addNode(*model, c.kind, c.given, Rect(0, 0, 100, 80), false);
        ASSERT_TRUE(id);
        EXPECT_EQ(only(*model, *id).props, c.expected);
        EXPECT_EQ(model->activities().last().summary, QString::fromUtf8(c.summary));
        EXPECT_EQ(model->selection(), QList<QUuid>{*id});
    }
}

TEST(BoardModelPlacementTests, PlacedNodesLandInTheSmallestFrameHoldingTheirCentre)
{
    struct Case {
        const char* name;
        Rect rect;
        std::optional<unsigned> parent;
    };
    const Case cases[] = {
        {"inside both frames", {40, 40, 20, 20}, 2},
        {"inside the outer frame only", {300, 200, 20, 20}, 1},
        {"outside every frame", {900, 900, 20, 20}, {}},
        {"centre inside, edges outside", {100, 0, 400, 400}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = makeModel(board({frame(1, {}, {0, 0, 400, 300}), frame(2, 1, {0, 0, 100, 100})}));
        const auto id = addNode(*model, NodeKind::note, {}, c.rect, false);
        ASSERT_TRUE(id);
        EXPECT_EQ(only(*model, *id).parent, c.parent ? std::optional(wexly::edit_test::id(*c.parent)) : std::nullopt);
    }
}

TEST(BoardModelPlacementTests, PlacementOpensTheEditorExceptForFileCardsAndRefusesBadInput)
{
    auto model = makeModel(board());
    const auto note = addNode(*model, NodeKind::note, {}, Point{100, 100});
    ASSERT_TRUE(note);
    EXPECT_EQ(model->interaction()->editingID(), note);

    addFileCard(*model, QStringLiteral("src/main.cpp"), Point{500, 400});
    const BoardNode card = model->board().nodes.last();
    EXPECT_EQ(card.kind, NodeKind::fileCard);
    EXPECT_EQ(card.frame, Rect(350, 310, 300, 180));
    EXPECT_EQ(card.props, (JSONObject{{"path", "src/main.cpp"}}));
    EXPECT_EQ(model->activities().last().summary, QStringLiteral("ファイルカードを置く"));
    EXPECT_EQ(model->selection(), QList<QUuid>{card.id});
    // Placing a card opens no editor: the note's stays open.
    EXPECT_EQ(model->interaction()->editingID(), note);

    const qsizetype count = model->activities().size();
    EXPECT_FALSE(addNode(*model, NodeKind::note, {}, Rect(qInf(), 0, 10, 10), false));
    EXPECT_FALSE(addNode(*model, NodeKind::note, {}, Point{std::nan(""), 0}));
    EXPECT_EQ(model->activities().size(), count);
}

TEST(BoardModelPlacementTests, ABlankTextWithdrawsItsPlacementWithoutATrace)
{
    auto model = makeModel(board({textNode(1, QStringLiteral("前からある"))}));
    model->act({recolor(1, "blue")}, QStringLiteral("色"));
    const auto placed = addNode(*model, NodeKind::text, {}, Point{300, 300});
    ASSERT_TRUE(placed);
    ASSERT_EQ(model->activities().size(), 2);
    QStringList changes;
    model->setOnChange([&](const Board&) { changes.append(QStringLiteral("change")); });
    setDraft(*model, *placed, QStringLiteral("  \n "));
    model->interaction()->endEditing(); // commits the blank draft

    EXPECT_EQ(model->board().node(*placed), nullptr);
    EXPECT_EQ(model->state(*placed), nullptr);
    EXPECT_TRUE(model->selection().isEmpty());
    EXPECT_EQ(summaries(model->activities()), QStringList{QStringLiteral("色")});
    EXPECT_EQ(changes.size(), 1);
    model->undo(); // the colour, not the placement
    EXPECT_EQ(only(*model, id(1)).props.value(u"color"), std::nullopt);

    // A blank text whose placement is older is deleted as an edit.
    auto other = makeModel(board({textNode(2, QStringLiteral(" "))}));
    other->act({recolor(2, "blue")}, QStringLiteral("色"));
    discardIfEmptyText(*other, id(2));
    EXPECT_EQ(other->board().node(id(2)), nullptr);
    EXPECT_EQ(other->activities().last().summary, QStringLiteral("空の文字を消す"));
    // Not a text, or not blank: nothing.
    auto kept = makeModel(board({textNode(3, QStringLiteral("中身")), node(4)}));
    discardIfEmptyText(*kept, id(3));
    discardIfEmptyText(*kept, id(4));
    EXPECT_EQ(kept->board().nodes.size(), 2);
    EXPECT_TRUE(kept->activities().isEmpty());
}

TEST(BoardModelPlacementTests, FinalCommitsByKindAndRole)
{
    BoardNode titled = textNode(1, QStringLiteral("見出し"), QStringLiteral("title"));
    BoardNode body = textNode(2, QStringLiteral("説明"), QStringLiteral("body"));
    BoardNode plainFrame = frame(3, {}, {1000, 0, 300, 300});
    BoardNode shape = node(4, NodeKind::shape, {}, {0, 500, 100, 100}, {{"text", "前"}});
    BoardNode text = textNode(5, QStringLiteral("前"));
    struct Case {
        const char* name;
        unsigned id;
        QString draft;
        std::optional<Rect> preview;
        bool exists;
        std::optional<QString> text; // when it exists
        std::optional<QString> summary;
    };
    const Case cases[] = {
        {"an emptied title stays, emptied", 1, QStringLiteral(" "), {}, true, QString(), QStringLiteral("文字を書く")},
        {"an emptied slot goes", 2, QString(), {}, false, {}, QStringLiteral("空の置き場を消す")},
        {"a shape takes its text", 4, QStringLiteral("後"), {}, true, QStringLiteral("後"), QStringLiteral("内容を変える")},
        {"an unchanged shape records nothing", 4, QStringLiteral("前"), {}, true, QStringLiteral("前"), {}},
        {"a text takes its preview size", 5, QStringLiteral("後"), Rect(0, 0, 260, 60), true, QStringLiteral("後"),
         QStringLiteral("文字を書く")},
        {"a size within 0.5 points is no change", 5, QStringLiteral("前"), Rect(7, 7, 200.4, 40.5), true,
         QStringLiteral("前"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = makeModel(board({titled, body, plainFrame, shape, text}));
        NodeState* state = model->state(id(c.id));
        ASSERT_NE(state, nullptr);
        setDraft(*model, id(c.id), c.draft);
        state->setPreviewFrame(c.preview);
        commitDraft(*model, id(c.id), true);
        const BoardNode* after = model->board().node(id(c.id));
        EXPECT_EQ(after != nullptr, c.exists);
        if (after && c.text) {
            EXPECT_EQ(after->text(), *c.text);
        }
        if (after && c.preview && c.summary) {
            EXPECT_EQ(after->frame, Rect(0, 0, c.preview->size.width, c.preview->size.height));
        }
        EXPECT_EQ(model->activities().isEmpty() ? std::nullopt : std::optional(model->activities().last().summary),
                  c.summary);
        if (NodeState* s = model->state(id(c.id))) {
            EXPECT_EQ(s->draft(), std::nullopt);
            EXPECT_EQ(s->previewFrame(), std::nullopt);
        }
    }

    // A frame's draft stays and nothing is written; an intermediate commit keeps the draft.
    auto model = makeModel(board({plainFrame, text}));
    setDraft(*model, id(3), QStringLiteral("題"));
    commitDraft(*model, id(3), true);
    EXPECT_EQ(model->state(id(3))->draft(), QStringLiteral("題"));
    setDraft(*model, id(5), QStringLiteral("途中"));
    commitDraft(*model, id(5), false);
    EXPECT_EQ(only(*model, id(5)).text(), QStringLiteral("途中"));
    EXPECT_EQ(model->state(id(5))->draft(), QStringLiteral("途中"));
    EXPECT_TRUE(model->state(id(5))->isEditing() == false);
}

TEST(BoardModelPlacementTests, TableCellCommitsCompareTextAndRuns)
{
    JSONObject props{{"cells", JSONArray{JSONValue(JSONArray{"a", "b"}), JSONArray{"c", "d"}}}};
    struct Case {
        const char* name;
        TableMetrics::Cell cell;
        QString draft;
        std::optional<QList<TextRun>> rich;
        std::optional<QString> cellAfter;
        bool written;
    };
    TextFace bold;
    bold.bold = true;
    const Case cases[] = {
        {"a new text", {1, 0}, QStringLiteral("新"), {}, QStringLiteral("新"), true},
        {"the same text", {1, 0}, QStringLiteral("c"), {}, QStringLiteral("c"), false},
        {"one plain run equal to the cell", {0, 1}, QStringLiteral("b"), QList<TextRun>{{QStringLiteral("b"), {}}},
         QStringLiteral("b"), false},
        {"a bold run", {0, 1}, QStringLiteral("b"), QList<TextRun>{{QStringLiteral("b"), bold}}, {}, true},
        {"a cell past the table", {5, 0}, QStringLiteral("x"), {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = makeModel(board({node(1, NodeKind::table, {}, {0, 0, 200, 80}, props)}));
        NodeState* state = model->state(id(1));
        state->setEditingCell(c.cell);
        state->setRichDraft(c.rich);
        setDraft(*model, id(1), c.draft);
        commitDraft(*model, id(1), true);
        EXPECT_EQ(!model->activities().isEmpty(), c.written);
        if (c.written) {
            EXPECT_EQ(model->activities().last().summary, QStringLiteral("表を書く"));
        }
        if (c.cellAfter) {
            EXPECT_EQ(TableMetrics::cells(only(*model, id(1)).props).at(c.cell.row).at(c.cell.column), *c.cellAfter);
        }
        EXPECT_EQ(state->richDraft(), std::nullopt);
    }
}

TEST(BoardModelPlacementTests, SizeFitsFlushOncePerTurnOutsideTheHistory)
{
    auto model = makeModel(board({textNode(1, QStringLiteral("a")), textNode(2, QStringLiteral("b"))}));
    int changes = 0;
    model->setOnChange([&](const Board&) { ++changes; });
    fitSize(*model, id(1), Size{300, 40});
    fitSize(*model, id(1), Size{320, 40}); // replaces the first
    fitSize(*model, id(2), Size{200.4, 40}); // noise
    fitSize(*model, id(2), Size{qInf(), 40}); // ignored
    EXPECT_EQ(model->caches().pendingFits.size(), 2);
    EXPECT_EQ(only(*model, id(1)).frame.width(), 200);
    QCoreApplication::processEvents();
    EXPECT_TRUE(model->caches().pendingFits.isEmpty());
    EXPECT_EQ(only(*model, id(1)).frame, Rect(0, 0, 320, 40));
    EXPECT_EQ(only(*model, id(2)).frame.width(), 200);
    EXPECT_EQ(model->state(id(1))->node().frame.width(), 320);
    EXPECT_TRUE(model->activities().isEmpty());
    EXPECT_EQ(changes, 1);
    model->undo();
    EXPECT_EQ(only(*model, id(1)).frame.width(), 320);
}

// The fits write the model's board in place, as an edit does: the board handed on for keeping
// shares the edge list and carries none of the lookups the edit path keeps, which stay the
// model's own; shared, the next edit would index the whole board again beside them.
TEST(BoardModelPlacementTests, SizeFitsWriteTheBoardInPlaceAndHandOnNoKeptLookups)
{
    QList<BoardNode> nodes;
    for (unsigned n = 1; n <= 3 * NodeList::chunkSize; ++n) {
        BoardNode text = textNode(n, QStringLiteral("文字 %1").arg(n));
        text.frame = Rect(300.0 * n, 0, 200, 40);
        nodes.append(text);
    }
    auto model = makeModel(board(nodes, {edge(9000, 1, 2)}));
    Board kept;
    model->setOnChange([&](const Board& changed) { kept = changed; });
    model->act({BoardCommand::update(id(1), std::nullopt, Rect(0, 100, 200, 40))}, QStringLiteral("動かす"));
    ASSERT_NE(edit::keptNodeIndex(model->board()), nullptr);
    const qint64 version = model->board().version;

    fitSize(*model, id(2 * NodeList::chunkSize), Size{260, 40});
    QCoreApplication::processEvents();
    EXPECT_EQ(only(*model, id(2 * NodeList::chunkSize)).frame, Rect(600.0 * NodeList::chunkSize, 0, 260, 40));
    EXPECT_EQ(model->board().version, version + 1);
    EXPECT_EQ(kept, model->board());
    EXPECT_EQ(kept.editMemo.cache, nullptr);
    EXPECT_NE(edit::keptNodeIndex(model->board()), nullptr);
    EXPECT_TRUE(kept.edges.isSharedWith(model->board().edges));
}

// Fits on a board with no lookups kept find their nodes through lookups of the frames they
// reach and keep none: the opened view's leave none, as a board opened and fitted holds none;
// after a later one the whole board's lookups are made in a turn of their own. Once kept,
// every edit and fit patches them: after each step they equal a fresh index of the board as
// it stands, edge ends included, so that no flush indexes the whole board again.
TEST(BoardModelPlacementTests, SizeFitsMakeTheLookupsInATurnOfTheirOwnAndEditsPatchThem)
{
    QList<BoardNode> nodes{frame(1, {}, {0, 0, 900, 300})};
    for (unsigned n = 2; n <= 6; ++n) {
        BoardNode text = textNode(n, QStringLiteral("文字 %1").arg(n));
        text.frame = Rect(250.0 * (n - 2) + 10, 10, 200, 40);
        if (n <= 4)
            text.parent = id(1);
        nodes.append(text);
    }
    auto model = makeModel(board(nodes, {edge(9000, 2, 3), edge(9001, 5, 6)}));
    ASSERT_EQ(model->board().editMemo.cache, nullptr);
    BoardNode added = textNode(20, QStringLiteral("足した"));
    added.frame = Rect(2000, 0, 200, 40);
    BoardEdge joined;
    joined.id = id(9002);
    joined.from = id(5);
    joined.to = id(20);
    struct Step {
        const char* name;
        IdMap<Size> fits; // none: `commands` as an edit
        QList<BoardCommand> commands;
        bool kept = true; // lookups kept before the step
    };
    fitSize(*model, id(2), Size{200, 60});
    QCoreApplication::processEvents();
    EXPECT_EQ(only(*model, id(2)).frame.size, (Size{200, 60}));
    EXPECT_EQ(model->board().editMemo.cache, nullptr);
    EXPECT_FALSE(model->caches().lookupsAwaited);
    const Step steps[] = {
        {"a fit in a frame", {{id(2), Size{200, 70}}}, {}, false},
        {"fits inside and outside the frame", {{id(3), Size{200, 80}}, {id(5), Size{240, 40}}}, {}},
        {"a node added", {}, {BoardCommand::create(added)}},
        {"a fit of the added node", {{id(20), Size{260, 60}}}, {}},
        {"an edge added", {}, {BoardCommand::connect(joined)}},
        {"a node moved into the frame", {}, {BoardCommand::update(id(6), std::nullopt, std::nullopt, id(1))}},
        {"a fit of the moved node", {{id(6), Size{220, 50}}}, {}},
        {"a node with its edges deleted", {}, {BoardCommand::delete_({id(5)})}},
        {"a fit after the deletion", {{id(20), Size{280, 60}}, {id(4), Size{200, 90}}}, {}},
    };
    for (const Step& step : steps) {
        if (step.fits.isEmpty()) {
            EXPECT_EQ(model->act(step.commands, QStringLiteral("Edit"), false), std::nullopt) << step.name;
        } else {
            for (auto it = step.fits.cbegin(); it != step.fits.cend(); ++it)
                fitSize(*model, it.key(), it.value());
            flushFits(*model);
            for (auto it = step.fits.cbegin(); it != step.fits.cend(); ++it)
                EXPECT_EQ(only(*model, it.key()).frame.size, it.value()) << step.name;
            EXPECT_EQ(model->board().editMemo.cache != nullptr, step.kept) << step.name;
            EXPECT_EQ(model->caches().lookupsAwaited, !step.kept) << step.name;
            QDeadlineTimer deadline(20000);
            while (model->caches().lookupsAwaited && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
            ASSERT_FALSE(model->caches().lookupsAwaited) << step.name;
        }
        const Board::Index* kept = edit::keptNodeIndex(model->board());
        ASSERT_NE(kept, nullptr) << step.name;
        const Board::Index fresh = model->board().makeIndex();
        EXPECT_EQ(kept->position, fresh.position) << step.name;
        EXPECT_EQ(kept->childIDs, fresh.childIDs) << step.name;
        const BoardEditCache& cache = *model->board().editMemo.cache;
        if (cache.edgesIndexed && cache.edges.constData() == model->board().edges.constData()) {
            EXPECT_EQ(cache.edgesAt, fresh.edgesAt) << step.name;
        }
        if (HasFailure())
            return;
    }
}

// The opened view's fits keep no lookups, but once the board has been left alone a while the
// whole board's are made on a worker: the fits of the view's first move find them kept and
// make none in a turn of their own.
TEST(BoardModelPlacementTests, TheLookupsAreMadeAheadOnceTheOpenedViewSettles)
{
    QList<BoardNode> nodes{frame(1, {}, {0, 0, 900, 300})};
    for (unsigned n = 2; n <= 4; ++n) {
        BoardNode text = textNode(n, QStringLiteral("文字 %1").arg(n));
        text.frame = Rect(250.0 * (n - 2) + 10, 10, 200, 40);
        text.parent = id(1);
        nodes.append(text);
    }
    auto model = makeModel(board(nodes, {edge(9000, 2, 3)}));
    fitSize(*model, id(2), Size{200, 60});
    QCoreApplication::processEvents();
    ASSERT_EQ(only(*model, id(2)).frame.size, (Size{200, 60}));
    EXPECT_EQ(model->board().editMemo.cache, nullptr) << "the opened view's fits keep none";
    QDeadlineTimer deadline(30000);
    while (!edit::keptNodeIndex(model->board()) && !deadline.hasExpired())
        test::awaitEvents(100);
    const Board::Index* kept = edit::keptNodeIndex(model->board());
    ASSERT_NE(kept, nullptr) << "the lookups are made after a while";
    EXPECT_EQ(kept->position, model->board().makeIndex().position);
    EXPECT_EQ(kept->childIDs, model->board().makeIndex().childIDs);

    fitSize(*model, id(3), Size{200, 70});
    flushFits(*model);
    EXPECT_EQ(only(*model, id(3)).frame.size, (Size{200, 70}));
    EXPECT_FALSE(model->caches().lookupsAwaited) << "the first move's fits make none";
    EXPECT_NE(edit::keptNodeIndex(model->board()), nullptr);
}

TEST(BoardModelPlacementTests, PropsResizeAndRenameSkipWhatChangesNothing)
{
    auto model = makeModel(board({node(1, NodeKind::note, {}, {0, 0, 120, 96}, {{"color", "blue"}, {"text", "x"}})}));
    int changes = 0;
    model->setOnChange([&](const Board&) { ++changes; });
    updateProps(*model, id(1), {{"color", "blue"}});
    updateProps(*model, id(9), {{"color", "red"}});
    EXPECT_TRUE(model->activities().isEmpty());
    updateProps(*model, id(1), {{"color", JSONValue()}});
    EXPECT_FALSE(only(*model, id(1)).props.contains(u"color"));
    EXPECT_EQ(model->activities().last().summary, QStringLiteral("内容を変える"));

    setFrame(*model, id(1), Rect(10, 10, 200, 100));
    EXPECT_EQ(only(*model, id(1)).frame, Rect(10, 10, 200, 100));
    EXPECT_EQ(model->activities().last().summary, QStringLiteral("大きさを変える"));
    const qsizetype count = model->activities().size();
    setFrame(*model, id(1), Rect(10, 10, std::nan(""), 100));
    EXPECT_EQ(model->activities().size(), count);

    changes = 0;
    rename(*model, QString());
    rename(*model, model->board().name);
    EXPECT_EQ(changes, 0);
    rename(*model, QStringLiteral(" 新しい名前 "));
    EXPECT_EQ(model->board().name, QStringLiteral(" 新しい名前 "));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(model->activities().size(), count);
}

} // namespace board_model_placement_tests
