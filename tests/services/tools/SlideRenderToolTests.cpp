// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardTestSupport.h"
#include "domain/core/Uuid.h"
#include "services/images/BoardImageCache.h"
#include "services/tools/FakeSlideWebRenderer.h"
#include "services/tools/SlideRenderTool.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace slide_render_tool_tests {

using namespace wexly;
using wexly::test::makeBoard;
using wexly::test::makeFrame;
using wexly::test::makeNode;
using wexly::test::uid;

namespace {

// The bytes sit in a named local because the view does not own them and they must live until parse
// returns. Text that is not valid JSON becomes a default JSONValue.
JSONValue json(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return JSONValue::parse(QByteArrayView(bytes)).value_or(JSONValue());
}

// The node comes in by value and goes out changed, so calls nest to set several props; a node
// already on a board changes only when the result is assigned back.
BoardNode prop(BoardNode node, const char* key, const JSONValue& value)
{
    node.props.insert(QString::fromLatin1(key), value);
    return node;
}

BoardNode slideAt(unsigned id, std::optional<QUuid> deck, double x)
{
    return prop(makeFrame(uid(id), deck, {x, 0, 960, 540}), "slide", JSONValue(QStringLiteral("16:9")));
}

// A deck of `count` empty slides side by side, slides uid(101)...
Board deckBoard(int count)
{
    // The deck frame is node 0, so slide n sits at index n with uid(100 + n); tests that patch
    // board.nodes[2] rely on this. Slides start 1100 apart and are 960 wide, so they stay inside
    // the deck: with three, the last ends at 3160 of 3300.
    Board board = makeBoard({prop(makeFrame(uid(100), {}, {0, 0, 1100.0 * count, 600}), "deck", JSONValue(true))});
    for (int i = 0; i < count; ++i)
        board.nodes.append(slideAt(101 + i, uid(100), 1100.0 * i));
    return board;
}

// One answer of the tool, as content blocks. Both readers keep the block order and skip the other
// type, so texts()[0] and images()[0] need not belong to the same slide.
struct Captured {
    QList<JSONValue> blocks;
    QStringList texts() const
    {
        QStringList out;
        for (const JSONValue& block : blocks)
            if (block.find(u"type")->string() == u"text")
                out.append(block.find(u"text")->string());
        return out;
    }
    // Bytes that do not decode as PNG still add a null image, so the list's size counts image
    // blocks; only the size and pixel checks prove a picture.
    QList<QImage> images() const
    {
        QList<QImage> out;
        for (const JSONValue& block : blocks)
            if (block.find(u"type")->string() == u"image")
                out.append(QImage::fromData(QByteArray::fromBase64(block.find(u"data")->string().toLatin1()), "PNG"));
        return out;
    }
};

// The callback writes to locals by reference, so it has to run before content returns; the count
// catches an answer that is missing, late or given twice. By default there is no project folder,
// render function or web renderer, which is how the fallback captions are reached.
Captured run(const QString& input, const Board& board, const QString& root = {}, const RenderFunction& render = {},
             SlideWebRenderer* web = nullptr)
{
    Captured out;
    int answers = 0;
    SlideRenderTool::content(json(input), board, root, render, web, [&](QList<JSONValue> blocks) {
        ++answers;
        out.blocks = std::move(blocks);
    });
    EXPECT_EQ(answers, 1);
    return out;
}

TEST(SlideRenderToolChoice, slidesTakenAndTheirNumbers)
{
    // Nine slides are more than one answer takes: from 4 gives 4 to 9 and from 1 gives 1 to 6, six
    // in both.
    const Board board = deckBoard(9);
    const QString deck = uuidString(uid(100));
    const auto numbers = [](int first, int last) {
        QStringList out;
        for (int n = first; n <= last; ++n)
            out.append(QString::number(n) + QStringLiteral(" 枚目「」：空のスライド"));
        return out;
    };
    // A string is accepted for from and a fraction is dropped, so "4.9" starts at slide 4. Values
    // below 1 start at 1, and values past slide 9 give no text, 1e300 included. Slide uid(103)
    // keeps its number 3 when asked for alone.
    const struct {
        QString input;
        QStringList texts;
    } cases[] = {
        {QStringLiteral(R"({"deck":"%1","from":4})").arg(deck), numbers(4, 9)},
        {QStringLiteral(R"({"deck":"%1","from":"4.9"})").arg(deck.toLower()), numbers(4, 9)},
        {QStringLiteral(R"({"deck":"%1","from":0})").arg(deck), numbers(1, 6)},
        {QStringLiteral(R"({"deck":"%1","from":1})").arg(deck), numbers(1, 6)},
        {QStringLiteral(R"({"deck":"%1"})").arg(deck), numbers(1, 6)},
        {QStringLiteral(R"({"deck":"%1","from":-1e300})").arg(deck), numbers(1, 6)},
        {QStringLiteral(R"({"deck":"%1","from":10})").arg(deck), {}},
        {QStringLiteral(R"({"deck":"%1","from":1e300})").arg(deck), {}},
        {QStringLiteral(R"({"id":"%1"})").arg(uuidString(uid(103))), numbers(3, 3)},
        // An id naming something other than a slide falls through to deck.
        {QStringLiteral(R"({"id":"%1","deck":"%1"})").arg(deck), numbers(1, 6)},
        {QStringLiteral(R"({"id":"%1"})").arg(deck), {QStringLiteral("id（スライド）か deck（資料）を渡してください")}},
        {QStringLiteral("{}"), {QStringLiteral("id（スライド）か deck（資料）を渡してください")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.input, board).texts(), c.texts) << c.input.toStdString();
}

QImage solid(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

TEST(SlideRenderToolPictures, htmlSlidesComposeTheirSlotsAndOutlines)
{
    QTemporaryDir project;
    ASSERT_TRUE(solid(40, 40, Qt::blue).save(project.path() + QStringLiteral("/blue.png")));
    // The picture cache only answers with what it holds: seed it.
    ASSERT_FALSE(BoardImageCache::image(project.path() + QStringLiteral("/blue.png"), std::nullopt, std::nullopt).isNull());

    // The HTML has a space at each end while the fake below is keyed by the trimmed text, so the
    // spaces have to go before the lookup. The slide has no deck and still counts as number 1.
    Board board = makeBoard({prop(prop(slideAt(1, {}, 0), "html", JSONValue(QStringLiteral(" <h1>見出し</h1> "))), "title",
                                  JSONValue(QStringLiteral("表紙")))});
    // The node's own 10 × 10 frame plays no part in the drawing: the picture goes where the
    // renderer reports the slot "pic". Its path is relative to the project folder.
    board.nodes.append(prop(prop(makeNode(uid(2), NodeKind::image, uid(1), {0, 0, 10, 10}), "slot",
                                 JSONValue(QStringLiteral("pic"))),
                            "path", JSONValue(QStringLiteral("blue.png"))));
    board.nodes.append(prop(makeFrame(uid(3), uid(1), {0, 0, 10, 10}), "slot", JSONValue(QStringLiteral("side"))));
    // The renderer reports no slot "nowhere", so this note must be missing from the caption's list
    // of parts.
    board.nodes.append(prop(prop(makeNode(uid(4), NodeKind::note, uid(1)), "slot", JSONValue(QStringLiteral("nowhere"))),
                            "title", JSONValue(QStringLiteral("外"))));
    test::FakeSlideWebRenderer web;
    SlideWebOutput output;
    output.image = solid(960, 540, Qt::white);
    // 30.4 is told as about 30 px, while 1.5 is too little to mention; further down 2.5 is told as
    // 3.
    output.overflowY = 30.4;
    output.overflowX = 1.5;
    output.slotRects = {{QStringLiteral("pic"), Rect(100, 100, 200, 100)}, {QStringLiteral("side"), Rect(500, 200, 300, 200)}};
    web.byHTML.insert(QStringLiteral("<h1>見出し</h1>"), output);

    const Captured got = run(QStringLiteral(R"({"id":"%1"})").arg(uuidString(uid(1))), board, project.path(), {}, &web);
    ASSERT_EQ(web.asked.size(), 1);
    EXPECT_EQ(web.asked[0].width, 960);
    EXPECT_EQ(web.asked[0].height, 540);
    EXPECT_EQ(web.asked[0].scale, 1);
    EXPECT_EQ(got.texts(), QStringList{QStringLiteral("1 枚目「表紙」（960×540 px）。下に約 30 px はみ出して切れている。点線の枠はボードの部品の置き場"
                                                      "（中身は render_board で見る）：フレーム（side）")});
    const QList<QImage> images = got.images();
    ASSERT_EQ(images.size(), 1);
    const QImage& picture = images[0];
    EXPECT_EQ(picture.size(), QSize(960, 540));
    // The slot picture, fitted into its slot: a 100-pixel square in the middle of 200 × 100.
    EXPECT_EQ(QColor(picture.pixel(200, 150)), QColor(Qt::blue));
    // The slot spans x 100 to 300 and the square only 150 to 250, so x 140 is in the slot but
    // beside the picture.
    EXPECT_EQ(QColor(picture.pixel(140, 150)), QColor(Qt::white));
    // The other slot's outline, one pixel in: dashes of orange along its top edge, with gaps.
    int orange = 0, plain = 0;
    // The slot spans x 500 to 800; the scan stays ten pixels clear of its corners and takes 280
    // samples. Blended pixels may count as neither colour, so the minimums of 120 and 30 leave
    // slack. Both are needed: a solid line would leave no plain pixels.
    for (int x = 510; x < 790; ++x) {
        const QColor c = picture.pixelColor(x, 201);
        const bool isOrange = c.red() > 230 && std::abs(c.green() - 0x95) < 40 && c.blue() < 80;
        orange += isOrange ? 1 : 0;
        plain += c == QColor(Qt::white) ? 1 : 0;
    }
    EXPECT_GT(orange, 120);
    EXPECT_GT(plain, 30);
    // Inside the slot, away from its name, the renderer's picture shows.
    EXPECT_EQ(QColor(picture.pixel(650, 350)), QColor(Qt::white));

    output.overflowY = 2.5;
    output.overflowX = 2.5;
    output.slotRects.clear();
    web.byHTML.insert(QStringLiteral("<h1>見出し</h1>"), output);
    EXPECT_EQ(run(QStringLiteral(R"({"id":"%1"})").arg(uuidString(uid(1))), board, project.path(), {}, &web).texts(),
              QStringList{QStringLiteral("1 枚目「表紙」（960×540 px）。下に約 3 px はみ出して切れている。右に約 3 px はみ出して切れている")});
    // No renderer, or one that cannot draw: the caption says so.
    EXPECT_EQ(run(QStringLiteral(R"({"id":"%1"})").arg(uuidString(uid(1))), board).texts(),
              QStringList{QStringLiteral("1 枚目「表紙」：描けませんでした")});
    web.byHTML.clear();
    EXPECT_EQ(run(QStringLiteral(R"({"id":"%1"})").arg(uuidString(uid(1))), board, {}, {}, &web).texts(),
              QStringList{QStringLiteral("1 枚目「表紙」：描けませんでした")});
}

TEST(SlideRenderToolPictures, partsThroughTheRenderFunctionAndPicturesFromTheCache)
{
    QTemporaryDir project;
    ASSERT_TRUE(solid(200, 100, Qt::green).save(project.path() + QStringLiteral("/wide.png")));
    ASSERT_FALSE(BoardImageCache::image(project.path() + QStringLiteral("/wide.png"), std::nullopt, std::nullopt).isNull());

    Board board = deckBoard(3);
    board.nodes.append(makeNode(uid(50), NodeKind::note, uid(101), {900, 10, 72, 40})); // 12 past the right edge
    board.nodes[2] = prop(board.nodes[2], "image", JSONValue(QStringLiteral("wide.png")));
    board.nodes[3] = prop(prop(board.nodes[3], "image", JSONValue(QStringLiteral("wide.png"))), "page", JSONValue(qint64(3)));
    ASSERT_FALSE(BoardImageCache::image(project.path() + QStringLiteral("/wide.png"), 3, std::nullopt).isNull());

    QList<std::pair<Rect, double>> calls;
    // Answers at once with a picture larger than the 960 × 540 asked for, so the size check
    // further down shows that it is passed on unscaled.
    const RenderFunction render = [&](const Rect& area, double scale, RenderReply reply) {
        calls.append({area, scale});
        reply(solid(1024, 604, Qt::red));
    };
    const QString deck = QStringLiteral(R"({"deck":"%1"})").arg(uuidString(uid(100)));
    const Captured got = run(deck, board, project.path(), render);
    // Only slide 1 holds parts to draw; the two image slides must not reach the render function.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0], (std::pair<Rect, double>{Rect(0, 0, 960, 540), 1}));
    EXPECT_EQ(got.texts(),
              (QStringList{QStringLiteral("1 枚目「」（960×540。部品の位置はスライドの左上から）。「") + board.displayName(uid(50)) +
                               QStringLiteral("」がスライドの外に出ている（右に 12 px）"),
                           QStringLiteral("2 枚目「」：スライドいっぱいの画像（wide.png）"),
                           QStringLiteral("3 枚目「」：スライドいっぱいの画像（wide.png の 3 ページ）")}));
    const QList<QImage> images = got.images();
    ASSERT_EQ(images.size(), 3);
    EXPECT_EQ(images[0].size(), QSize(1024, 604));
    // Letterboxed on white: 960 × 480 of green in the middle of 960 × 540.
    EXPECT_EQ(images[1].size(), QSize(960, 540));
    // 200 × 100 scaled by 4.8 is 960 × 480, which leaves white bars 30 high: rows 10 and 530 fall
    // in them, row 270 in the picture.
    EXPECT_EQ(QColor(images[1].pixel(480, 270)), QColor(Qt::green));
    EXPECT_EQ(QColor(images[1].pixel(480, 10)), QColor(Qt::white));
    EXPECT_EQ(QColor(images[1].pixel(480, 530)), QColor(Qt::white));

    // Without a render function the parts slide is only told; the pictures still come.
    const Captured alone = run(deck, board, project.path());
    EXPECT_EQ(alone.texts().value(0),
              QStringLiteral("1 枚目「」：いまは描けません（ボードを開いていません。read_board で位置を確かめる）"));
    EXPECT_EQ(alone.images().size(), 2);
    // A failing render function: the caption and why.
    const Captured failed = run(deck, board, project.path(), [](const Rect&, double, RenderReply reply) {
        reply(unexpected(QStringLiteral("だめ")));
    });
    // The warning about the part outside stays in the caption and the reason follows it. The
    // failure is limited to this slide: the other two pictures still come.
    EXPECT_TRUE(failed.texts().value(0).endsWith(QStringLiteral("（右に 12 px）。描けませんでした：だめ")));
    EXPECT_EQ(failed.images().size(), 2);
    // Without the project folder no picture file is found.
    EXPECT_EQ(run(deck, board).texts().value(1), QStringLiteral("2 枚目「」：空のスライド"));
}

} // namespace
} // namespace slide_render_tool_tests
