// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardModelTestSupport.h"

#include "domain/board/BoardFile.h"
#include "domain/core/Uuid.h"
#include "models/board/BoardModelClipboard.h"
#include "models/board/BoardModelRestructure.h"
#include "services/localization/UIText.h"
#include "support/AddressSpace.h"
#include "support/BuildPaths.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <cmath>
#include <cstdlib>
#include <memory>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_clipboard_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// Keeps the order given and any repeats, because the selection checks compare whole lists.
QList<QUuid> ids(std::initializer_list<unsigned> numbers)
{
    QList<QUuid> out;
    for (unsigned n : numbers)
        out.append(id(n));
    return out;
}

// Replaces the whole props object and doesn't merge, so whatever the node had before is gone. It
// is used for frames, whose helper takes no props here.
BoardNode withProps(BoardNode n, JSONObject props)
{
    n.props = std::move(props);
    return n;
}

// 1 is a frame holding 2 and the frame 3, which holds 4; 5 is loose. Edges: 2→4 (inside),
// 4→5 (leaving the frame).
Board nestedBoard()
{
    return board({withProps(frame(1, {}, {0, 0, 800, 600}), {{"title", "計画"}}),
                  node(2, NodeKind::note, 1u, {20, 40, 120, 96}, {{"text", "買う"}}),
                  withProps(frame(3, 1u, {200, 40, 400, 300}), {{"title", "内側"}}),
                  node(4, NodeKind::note, 3u, {220, 80, 120, 96}, {{"text", "売る"}}),
                  node(5, NodeKind::note, {}, {1000, 0, 120, 96}, {{"text", "外"}})},
                 {edge(10, 2, 4), edge(11, 4, 5)});
}

// The node's content without the fields a paste gives anew (the edit path stamps updatedAt).
BoardNode comparable(BoardNode n)
{
    n.id = QUuid();
    n.parent.reset();
    n.createdAt = Date{};
    n.updatedAt = Date{};
    return n;
}

// The caller gets ownership. The tests either hand the object to the clipboard, which takes it
// over, or hold it in a unique_ptr.
QMimeData* textData(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

} // namespace

TEST(BoardModelClipboard, CopyWritesOurTypeAndTheTextAndPastingBackGivesNewIds)
{
    auto model = makeModel(nestedBoard());
    // Selecting the outer frame alone is enough: the copy brings its contents at any depth, so the
    // clip below has four nodes.
    model->select(ids({1}));
    copySelection(*model);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat(pasteboardType()));
    // The lines don't follow the order of nodes on the board: the inner frame's title comes before
    // the text of note 2.
    EXPECT_EQ(data->text(), QStringLiteral("計画\n内側\n買う\n売る"));
    const QByteArray bytes = data->data(pasteboardType());
    // An empty list of databases is still written out as a key, and the JSON is compact, without
    // line breaks.
    EXPECT_TRUE(bytes.contains("\"databases\":[]")) << bytes.constData();
    EXPECT_FALSE(bytes.contains('\n'));
    // A whole number of seconds is written without a fraction.
    EXPECT_TRUE(bytes.contains("\"updatedAt\":800000060")) << bytes.constData();
    const std::optional<Clip> clip = Clip::read(bytes);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->nodes.size(), 4);
    // Edge 11 runs from node 4 to node 5, which isn't in the clip, so it is left out. Edge 10 has
    // both ends inside and is kept.
    ASSERT_EQ(clip->edges.size(), 1);
    EXPECT_EQ(clip->edges.first().id, id(10));

    // Pasted beside the originals: everything moves by (24, 24), nesting kept, new ids.
    const Board before = model->board();
    paste(*model);
    ASSERT_EQ(model->board().nodes.size(), 9);
    EXPECT_EQ(model->activities().last().summary, QStringLiteral("貼り付け"));
    // A paste gives new ids, so the copies can't be found by id. They are matched by content
    // instead, which works because the four nodes differ in frame and in text or title.
    IdMap<QUuid> copyOf; // old id by new id
    for (const BoardNode& n : model->board().nodes) {
        if (before.node(n.id))
            continue;
        for (const BoardNode& old : clip->nodes) {
            BoardNode moved = old;
            moved.frame.origin = {old.frame.origin.x + 24, old.frame.origin.y + 24};
            // The pasted node belongs to whoever pastes, whatever author the clip names.
            moved.author = person;
            if (comparable(moved) == comparable(n))
                copyOf.insert(n.id, old.id);
        }
    }
    // The map is keyed by new id, so four entries mean that each of the four pasted nodes matched
    // an original. The checks below rely on that, as a lookup of an unknown key would just give a
    // null id.
    ASSERT_EQ(copyOf.size(), 4);
    for (const BoardNode& n : model->board().nodes) {
        // Skips the originals and the pasted outer frame, which has no parent to compare.
        if (!copyOf.contains(n.id) || !n.parent)
            continue;
        const BoardNode* old = before.node(copyOf.value(n.id));
        // The parent of a copy must be the copy of the old parent, not the old parent itself;
        // otherwise the pasted nodes would sit in the original frames.
        EXPECT_EQ(copyOf.value(*n.parent), *old->parent);
    }
    // Pasted edges are appended, so the last one is the copy of edge 10, and its ends must have
    // been moved to the new ids.
    const BoardEdge& pastedEdge = model->board().edges.last();
    EXPECT_EQ(copyOf.value(pastedEdge.from), id(2));
    EXPECT_EQ(copyOf.value(pastedEdge.to), id(4));
    EXPECT_EQ(model->selection().size(), 4);
    for (const QUuid& selected : model->selection())
        EXPECT_TRUE(copyOf.contains(selected));
}

// Summaries and notices are whole table texts, so an English interface reads them in English.
TEST(BoardModelClipboard, SummariesAndNoticesReadInTheLanguageInForce)
{
    // The language is shared by the whole process, and other tests here expect Japanese texts. A
    // destructor puts it back on any way out of the test, including an early return from a failed
    // assertion.
    struct JapaneseAfter {
        ~JapaneseAfter() { UIText::setLanguage(QStringLiteral("ja")); }
    } restore;
    UIText::setLanguage(QStringLiteral("en"));
    auto model = makeModel(nestedBoard());
    // Frame 3 holds node 4, so this selection is two items with one inside. The link notice counts
    // the selected items alone, while the summary of the cut counts the contents too.
    model->select(ids({3, 5}));
    copySelectionLink(*model);
    EXPECT_EQ(model->notice(), QStringLiteral("Copied 2 links"));
    cutSelection(*model);
    EXPECT_EQ(model->activities().last().summary, QStringLiteral("Delete 2 Items and 1 Inside"));
    // After the cut, frame 1 holds just note 2, which gives the count of 1 in the last summary.
    model->select(ids({1}));
    copySelectionLink(*model);
    EXPECT_EQ(model->notice(), QStringLiteral("Copied the link to “計画”"));
    deleteSelection(*model);
    EXPECT_EQ(model->activities().last().summary, QStringLiteral("Delete “計画” and 1 Items Inside"));
}

TEST(BoardModelClipboard, CutThenPasteRestoresThePlacesAndAPointCentres)
{
    auto model = makeModel(nestedBoard());
    model->select(ids({3, 5}));
    // The frames are noted before the cut, in board order 3, 4, 5, which is the order in which the
    // paste adds them again.
    const QList<Rect> frames{model->board().node(id(3))->frame, model->board().node(id(4))->frame,
                             model->board().node(id(5))->frame};
    cutSelection(*model);
    // Nodes 3 and 5 were selected and 4 goes with its frame, which leaves 1 and 2. The calls to
    // mid(2) below step over these two to reach the pasted nodes.
    ASSERT_EQ(model->board().nodes.size(), 2);
    EXPECT_EQ(model->activities().last().summary, QStringLiteral("2 件と中身 1 件を消す"));
    paste(*model);
    ASSERT_EQ(model->board().nodes.size(), 5);
    QList<Rect> pasted;
    for (const BoardNode& n : model->board().nodes.mid(2))
        pasted.append(n.frame);
    // After a cut the originals are gone, so nothing is shifted by 24 points as it would be after
    // a copy.
    EXPECT_EQ(pasted, frames);
    // The pasted inner frame left its old frame behind: top level now.
    for (const BoardNode& n : model->board().nodes.mid(2))
        if (n.kind == NodeKind::frame) {
            EXPECT_EQ(n.parent, std::nullopt);
        }
    EXPECT_EQ(model->board().edges.size(), 1); // 4→5 comes back; 2→4 went with the cut

    // With a point, the pasted bounds are centred on it.
    const Board before = model->board();
    // The same clip can be pasted a second time; the snapshot taken before tells these new nodes
    // from the first three.
    paste(*model, Point{5000, 5000});
    std::optional<Rect> bounds;
    for (const BoardNode& n : model->board().nodes)
        if (!before.node(n.id))
            bounds = bounds ? bounds->united(n.frame) : n.frame;
    ASSERT_TRUE(bounds);
    EXPECT_EQ(bounds->center(), (Point{5000, 5000}));
}

TEST(BoardModelClipboard, AClipWrittenByHandReadsAndCarriesItsDatabase)
{
    const QString dbID = QStringLiteral("DB000000-0000-4000-8000-000000000000");
    // Both %1 places get the same id, which ties the node to its database. The frame is a nested
    // pair of pairs and the author an object keyed by kind, unlike the flat form used in the next
    // test, and an unknown key stands at the top; the reader has to take all of these.
    const QString json = QStringLiteral(R"({"extra":1,"edges":[],"databases":[{"id":"%1","name":"在庫",
        "author":{"human":{"name":"鈴木"}},"fields":[],"records":[]}],
        "nodes":[{"id":"AB000001-0000-4000-8000-000000000000","kind":"database","frame":[[10,20],[300,200]],
        "props":{"database_id":"%1"},"author":{"human":{"name":"鈴木"}},
        "createdAt":800000000.5,"updatedAt":800000060}]})")
                             .arg(dbID);
    const std::optional<Clip> clip = Clip::read(json.toUtf8());
    ASSERT_TRUE(clip) << "the hand-written clip does not read";
    ASSERT_EQ(clip->nodes.size(), 1);
    // The half second must survive reading, so times aren't rounded to whole seconds.
    EXPECT_EQ(clip->nodes.first().createdAt.secondsSince2001, 800000000.5);
    ASSERT_TRUE(clip->databases && clip->databases->size() == 1);

    auto model = makeModel(board());
    QMimeData data;
    data.setData(pasteboardType(), json.toUtf8());
    paste(*model, data);
    ASSERT_EQ(model->board().nodes.size(), 1);
    ASSERT_EQ(model->board().databases.size(), 1);
    // A pasted database is a new one, with its own id and the paster as author. The node's
    // database id has to change along with it, or the pasted node would point at a database this
    // board doesn't have.
    EXPECT_NE(model->board().databases.first().id, *uuidFromString(dbID));
    EXPECT_EQ(model->board().databases.first().author, person);
    EXPECT_EQ(model->board().nodes.first().databaseID(), model->board().databases.first().id);
    EXPECT_EQ(model->board().nodes.first().frame.origin, (Point{10, 20})); // another board: where it was

    // Without "databases", or with null, a clip reads with none.
    for (const char* tail : {"", ",\"databases\":null"}) {
        // The three ways to have no databases aren't alike: a missing key and null both read as
        // nullopt, while an empty list, as written by a copy, is a value.
        const QByteArray bytes = QByteArray("{\"nodes\":[],\"edges\":[]") + tail + "}";
        const std::optional<Clip> empty = Clip::read(bytes);
        ASSERT_TRUE(empty) << bytes.constData();
        EXPECT_EQ(empty->databases, std::nullopt);
    }
}

TEST(BoardModelClipboard, WhatIsNoClipFallsThroughToTheText)
{
    // This node is valid by itself, so a case built around it fails for the one thing that the
    // case changes.
    const QByteArray goodNode =
        R"({"id":"AB000001-0000-4000-8000-000000000000","kind":"note","x":0,"y":0,"width":120,"height":96,"props":{},)"
        R"("author":{"kind":"human","name":"a"},"pinned":false,"createdAt":0,"updatedAt":0})";
    // The reader must turn down 100000 nested arrays without running out of stack. A single bad
    // node spoils the whole clip, so nothing is pasted in part. The last case is different: such a
    // clip does read, as the test above shows, but with no nodes in it the paste goes on to the
    // text.
    const QList<std::pair<const char*, QByteArray>> cases{
        {"not JSON", "{nodes: ["},
        {"not an object", "[1,2]"},
        {"deep nesting", QByteArray(100000, '[') + QByteArray(100000, ']')},
        {"no edges", "{\"nodes\":[" + goodNode + "]}"},
        {"a bad node beside a good one", "{\"nodes\":[" + goodNode + ",{\"id\":3}],\"edges\":[]}"},
        {"databases of the wrong type", "{\"nodes\":[" + goodNode + "],\"edges\":[],\"databases\":7}"},
        {"no nodes", "{\"nodes\":[],\"edges\":[]}"},
    };
    for (const auto& [name, bytes] : cases) {
        auto model = makeModel(board());
        QMimeData data;
        data.setData(pasteboardType(), bytes);
        // The white space around the text shows that what is placed has been trimmed.
        data.setText(QStringLiteral("  こんにちは\n"));
        paste(*model, data, Point{0, 0});
        ASSERT_EQ(model->board().nodes.size(), 1) << name;
        EXPECT_EQ(model->board().nodes.first().kind, NodeKind::text) << name;
        EXPECT_EQ(model->board().nodes.first().text(), QStringLiteral("こんにちは")) << name;
    }
}

TEST(BoardModelClipboard, ARefusedClipPastesNothingAndTriesNoOtherSource)
{
    // The child's parent in the clip is a note: the edit path refuses the whole clip.
    auto model = makeModel(board({node(1)}));
    Clip clip;
    // Node 3 names note 2 as its parent, and a note can't hold other nodes. Node 2 would be fine
    // alone but is refused with it.
    clip.nodes = {node(2), node(3, NodeKind::note, 2u, {0, 0, 50, 50})};
    QMimeData data;
    data.setData(pasteboardType(), *clip.data());
    data.setText(QStringLiteral("文字"));
    // A selection is set so that the test can see it left as it was; a paste that succeeds would
    // replace it with the new nodes.
    model->select(ids({1}));
    paste(*model, data);
    // The data also carries text, which would have made a second node had the paste gone on to it.
    // A clip that reads but is refused ends the paste, unlike one that doesn't read.
    EXPECT_EQ(model->board().nodes.size(), 1);
    EXPECT_TRUE(model->activities().isEmpty());
    EXPECT_EQ(model->selection(), ids({1}));

    // A point no board file can hold places nothing, from a clip or from text.
    Clip good;
    good.nodes = {node(2)};
    QMimeData fine;
    fine.setData(pasteboardType(), *good.data());
    paste(*model, fine, Point{std::nan(""), 0});
    // The temporary unique_ptr lives until the end of the full expression, so the data outlasts
    // the call and is then freed.
    paste(*model, *std::unique_ptr<QMimeData>(textData(QStringLiteral("文字"))), Point{0, INFINITY});
    EXPECT_TRUE(model->activities().isEmpty());
}

TEST(BoardModelClipboard, TextBecomesATableOrATextNode)
{
    // Width is looked at for text nodes alone, and the notice just where one is given, so a case
    // without a notice doesn't claim that none was shown.
    struct Case {
        const char* name;
        QString text;
        std::optional<NodeKind> kind; // none: nothing placed
        double width = 0;             // for text nodes
        std::optional<QString> notice;
    };
    // The first table has three lines but the notice says 2, because the first line is the
    // heading. A tab wins over commas as the separator, so "a,b" stays one cell. The two text
    // cases show the limits of the width: five characters give 120 and a hundred give 360, with
    // the rest wrapping.
    const QList<Case> cases{
        {"comma-separated", QStringLiteral("名前,数\nりんご,3\nみかん,5"), NodeKind::table, 0,
         QStringLiteral("2 行の表にしました")},
        {"tab-separated, also with commas", QStringLiteral("a,b\tc\nd,e\tf"), NodeKind::table, 0, std::nullopt},
        {"five characters", QStringLiteral("あいうえお"), NodeKind::text, 120, std::nullopt},
        {"a hundred characters", QString(100, u'字'), NodeKind::text, 360, std::nullopt},
        {"only white space", QStringLiteral(" \n\t "), std::nullopt, 0, std::nullopt},
        {"table definitions become entity tables", QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY);"),
         NodeKind::entity, 0, QStringLiteral("SQL からテーブル 1・関係 0 を置きました")},
    };
    for (const Case& c : cases) {
        auto model = makeModel(board());
        // The clipboard takes ownership of the data, so nothing is freed here, and the next case
        // replaces it.
        QGuiApplication::clipboard()->setMimeData(textData(c.text));
        paste(*model, Point{500, 500});
        if (!c.kind) {
            EXPECT_TRUE(model->board().nodes.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(model->board().nodes.size(), 1) << c.name;
        const BoardNode& placed = model->board().nodes.first();
        EXPECT_EQ(placed.kind, *c.kind) << c.name;
        // A point given to the paste is the middle of what is placed, not its corner.
        EXPECT_EQ(placed.frame.midX(), 500) << c.name; // the height follows the text
        EXPECT_EQ(model->selection(), QList<QUuid>{placed.id}) << c.name;
        if (*c.kind == NodeKind::text) {
            EXPECT_EQ(placed.frame.width(), c.width) << c.name;
            EXPECT_EQ(placed.stringProp(u"sizing"), QStringLiteral("fixed")) << c.name;
        }
        if (c.notice) {
            EXPECT_EQ(model->notice(), c.notice) << c.name;
        }
    }

    // Local file URLs end the paste, even when their placing fails; web links do not.
    auto model = makeModel(board());
    auto* files = textData(QStringLiteral("文字"));
    // Text is present beside the file URL, so an empty board shows that the paste stopped at the
    // file and didn't go on to the text.
    files->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))});
    QGuiApplication::clipboard()->setMimeData(files);
    paste(*model);
    EXPECT_TRUE(model->board().nodes.isEmpty());
    auto* web = textData(QStringLiteral("文字"));
    web->setUrls({QUrl(QStringLiteral("https://example.com/"))});
    QGuiApplication::clipboard()->setMimeData(web);
    paste(*model);
    EXPECT_EQ(model->board().nodes.size(), 1);
}

// Pastes tens of megabytes of text under a memory ceiling; 0 when it became one text node of
// the widest paste width, as tall as its lines need, holding the whole text.
int pasteHugeText(bool lines)
{
    static const QString words = QStringLiteral("ふつうの 文章 と words です。 ");
    QString text;
    // 24 << 20 is 25165824 UTF-16 units, about 48 MiB. The loop stops at the first piece that
    // reaches this size, so the text may run over by less than one piece.
    text.reserve(24 << 20);
    // With lines set, every third piece (i = 2, 5, 8 and so on) ends a line, which gives a text of
    // many short lines. Without it the text is a single line that has to wrap.
    for (int i = 0; text.size() < (24 << 20); ++i)
        text += lines && i % 3 == 2 ? QStringLiteral("行の終わり\n") : words;
    const std::unique_ptr<QMimeData> data(textData(text));
    auto model = makeModel(board());
    // The ceiling is set after the text is built, so the 768 MiB of growth are for the paste
    // itself. The codes 2, 3 and 4 tell apart a ceiling that couldn't be set, a wrong number of
    // nodes and a wrong node.
    if (!test::capAddressSpaceGrowth(qint64(768) << 20))
        return 2;
    paste(*model, *data, Point{0, 0});
    if (model->board().nodes.size() != 1)
        return 3;
    const BoardNode& placed = model->board().nodes.first();
    // The pieces end in a space or a line break, so the length is compared with that of the
    // trimmed text. Comparing sizes avoids going through the characters again.
    const bool whole = placed.kind == NodeKind::text && placed.text().size() == text.trimmed().size();
    return whole && placed.frame.width() == 360 && placed.frame.height() > 100000 ? 0 : 4;
}

// A paste of tens of megabytes of text becomes its text node without laying the whole text
// out, which took tens of bytes a character and a minute on the main thread.
TEST(BoardModelClipboard, AHugePastedTextIsPlacedInBoundedMemory)
{
    // In this style the child process runs the test binary anew and doesn't just continue from a
    // fork, which matters when the parent may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The address-space ceiling can't be allowed to stay on the test process, so each run has a
    // child of its own. The return value becomes the exit code, and anything but 0, a crash
    // included, fails the test.
    EXPECT_EXIT(std::exit(pasteHugeText(false)), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::exit(pasteHugeText(true)), ::testing::ExitedWithCode(0), "");
}

TEST(BoardModelClipboard, PlainTextByKindAndLinksWithTheirNotice)
{
    struct Case {
        const char* name;
        BoardNode node;
        std::optional<QString> text; // none: no plain-text flavour
    };
    // The three columns cover what the text form does with optional parts: a key is put last, a
    // column that allows null gets "?" after its type, and a missing type leaves no gap, as in
    // "team fk".
    JSONObject entity{{"title", "users"},
                      {"columns", JSONArray{JSONObject{{"name", "id"}, {"type", "int"}, {"key", "pk"}},
                                            JSONObject{{"name", "mail"}, {"type", "text"}, {"null", true}},
                                            JSONObject{{"name", "team"}, {"key", "fk"}}}}};
    const QList<Case> cases{
        {"an empty note", node(1), std::nullopt},
        {"an empty action takes its line", node(1, NodeKind::action), std::nullopt},
        {"a table", node(1, NodeKind::table, {}, {0, 0, 200, 100}, {{"cells", JSONArray{JSONValue(JSONArray{"a", "b"}), JSONArray{"c", "d"}}}}),
         QStringLiteral("a\tb\nc\td")},
        {"a chart without a title", node(1, NodeKind::chart), QStringLiteral("グラフ")},
        {"an image with alt text", node(1, NodeKind::image, {}, {0, 0, 100, 100}, {{"alt", "猫"}, {"path", "a.png"}}),
         QStringLiteral("猫")},
        {"an entity", node(1, NodeKind::entity, {}, {0, 0, 200, 100}, entity),
         QStringLiteral("users\n  id int pk\n  mail text?\n  team fk")},
    };
    for (const Case& c : cases) {
        auto model = makeModel(board({c.node}));
        model->select(ids({1}));
        // The caller owns the returned data. This route leaves the system clipboard alone, so the
        // cases don't affect one another.
        std::unique_ptr<QMimeData> data(copiedMimeData(*model));
        ASSERT_TRUE(data) << c.name;
        EXPECT_TRUE(data->hasFormat(pasteboardType())) << c.name;
        // Turning "has no text" into nullopt keeps it distinct from an empty text, which would
        // otherwise compare the same.
        EXPECT_EQ(data->hasText() ? std::optional(data->text()) : std::nullopt, c.text) << c.name;
    }

    auto model = makeModel(board({withProps(frame(1), {{"title", "計画"}}), node(2), node(3)}));
    model->select(ids({1}));
    copySelectionLink(*model);
    // A single node is named by its title; three are just counted, as below.
    EXPECT_EQ(model->notice(), QStringLiteral("「計画」のリンクをコピーしました"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("@wexly:wexly://board/%1/node/%2").arg(uuidString(model->board().id), uuidString(id(1))));
    // Copying a link puts text on the clipboard but no clip, so it can't be pasted back as nodes.
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat(pasteboardType()));
    model->select(ids({1, 2, 3}));
    copySelectionLink(*model);
    EXPECT_EQ(model->notice(), QStringLiteral("3 件のリンクをコピーしました"));
    EXPECT_EQ(QGuiApplication::clipboard()->text().count(QStringLiteral("@wexly:")), 3);

    // Nothing selected: the clipboard keeps what it had.
    model->clearSelection();
    // The three links from the copy before are still there, so an empty selection doesn't clear
    // the clipboard.
    copySelection(*model);
    EXPECT_EQ(QGuiApplication::clipboard()->text().count(QStringLiteral("@wexly:")), 3);
}

TEST(BoardModelClipboard, APastedChartFollowsItsTableOnlyWhenTheTableCameToo)
{
    struct Case {
        const char* name;
        QList<QUuid> copied;
        // True when the chart should point to the pasted table, false when it should go on naming
        // the original one.
        bool followsCopy;
    };
    const QList<Case> cases{
        {"chart and table", ids({1, 2}), true},
        {"chart alone", ids({2}), false},
    };
    for (const Case& c : cases) {
        auto model = makeModel(board({node(1, NodeKind::table, {}, {0, 0, 200, 100}),
                                      node(2, NodeKind::chart, {}, {300, 0, 200, 150}, {{"table", uuidString(id(1))}})}));
        model->select(c.copied);
        std::unique_ptr<QMimeData> data(copiedMimeData(*model));
        ASSERT_TRUE(data) << c.name;
        const Board before = model->board();
        paste(*model, *data);
        std::optional<QUuid> pastedTable;
        // The pointer leads into the model's own board. It stays good because nothing edits the
        // board between the loop and the checks.
        const BoardNode* pastedChart = nullptr;
        for (const BoardNode& n : model->board().nodes) {
            if (before.node(n.id))
                continue;
            // Just a table and a chart can be new here, so whatever isn't the table is the chart.
            if (n.kind == NodeKind::table)
                pastedTable = n.id;
            else
                pastedChart = model->board().node(n.id);
        }
        ASSERT_TRUE(pastedChart) << c.name;
        const std::optional<QString> table = pastedChart->stringProp(u"table");
        // When the chart is copied alone, its table id must stay as it was, since that table is
        // still on this board. The pasted id is dereferenced only in the case where the table was
        // copied too.
        EXPECT_EQ(table, uuidString(c.followsCopy ? *pastedTable : id(1))) << c.name;
    }
}

// A paste in this process takes the copied clip without writing and reading it, so the two
// must agree: every board of the corpus, copied whole, reads back as the same clip.
TEST(BoardModelClipboard, TheClipReadsBackAsWrittenForEveryBoardOfTheCorpus)
{
    const QDir folder(wexly::build::testData("/fixtures/boards/valid"));
    const QStringList names = folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // A wrong path would give an empty list, and the loop would then pass without checking
    // anything.
    ASSERT_GE(names.size(), 15);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto read = readBoard(file.readAll());
        ASSERT_TRUE(read);
        // The clip takes the whole content of the board, so no edge is dropped for an end outside
        // the selection.
        Clip clip{read->nodes, read->edges, read->databases};
        const std::optional<QByteArray> bytes = clip.data();
        ASSERT_TRUE(bytes);
        const std::optional<Clip> again = Clip::read(*bytes);
        ASSERT_TRUE(again);
        EXPECT_TRUE(*again == clip);
    }
}

TEST(BoardModelClipboard, OurOwnCopyPastesWithoutItsBytesAndOthersGetThem)
{
    auto model = makeModel(nestedBoard());
    // Frame 3 brings node 4 with it, so each paste adds two nodes: 5, then 7, then 9.
    model->select(ids({3}));
    std::unique_ptr<QMimeData> data(copiedMimeData(*model));
    ASSERT_TRUE(data);
    // The type is offered in the list of formats even though this process can paste the clip
    // without its bytes.
    EXPECT_TRUE(data->formats().contains(pasteboardType()));
    paste(*model, *data);
    EXPECT_EQ(model->board().nodes.size(), 7);
    // Another program reading the same content gets the clip's JSON, which pastes the same.
    QMimeData copy;
    // Asking for the bytes makes the JSON, and the plain QMimeData holds nothing else, so this
    // paste has to read the clip from its text form.
    copy.setData(pasteboardType(), data->data(pasteboardType()));
    paste(*model, copy);
    EXPECT_EQ(model->board().nodes.size(), 9);
}

} // namespace board_model_clipboard_tests
