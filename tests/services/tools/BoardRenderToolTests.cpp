// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardTestSupport.h"
#include "domain/core/Uuid.h"
#include "services/tools/BoardRenderTool.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <cmath>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_render_tool_tests {

using namespace wexly;
using wexly::test::makeBoard;
using wexly::test::makeFrame;
using wexly::test::makeNode;
using wexly::test::uid;

namespace {

// Turns a case's text into the tool's input. Text that does not parse gives a default JSONValue
// instead of stopping the test.
JSONValue json(const QString& text)
{
    // Kept in a named array because QByteArrayView owns nothing and needs the bytes alive while
    // they are parsed.
    const QByteArray bytes = text.toUtf8();
    return JSONValue::parse(QByteArrayView(bytes)).value_or(JSONValue());
}

// Answers as the application's render function does: the area grown by 32 points on every
// side, rounded out, times the scale, in pixels.
struct FakeRender {
    // Each request is noted before the failure check, so a render that fails is counted too.
    QList<std::pair<Rect, double>> calls;
    // When set, each render is answered with this text instead of an image.
    std::optional<QString> failure;
    // The returned function holds a pointer to this object, which must therefore outlive it. It
    // reads failure at call time and replies before it returns, which run() depends on.
    RenderFunction function()
    {
        return [this](const Rect& area, double scale, RenderReply reply) {
            calls.append({area, scale});
            if (failure)
                return reply(unexpected(*failure));
            // Rounding comes before scaling: for x -12.7 and width 100 the edges are floor(-44.7)
            // = -45 and ceil(119.3) = 120, so 165 pixels at scale 1.
            const double w = std::ceil(area.maxX() + 32) - std::floor(area.minX() - 32);
            const double h = std::ceil(area.maxY() + 32) - std::floor(area.minY() - 32);
            QImage image(int(std::ceil(w * scale)), int(std::ceil(h * scale)), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::red);
            // A text entry that a PNG writer would store in the file, so that the picture test has
            // something to find missing.
            image.setText(QStringLiteral("Comment"), QStringLiteral("not for the agent"));
            reply(image);
        };
    }
};

// Runs the tool and hands back its blocks. The callback refers to locals, so the answer has to
// arrive before content() returns: the flag fails the test on a second answer, and on none by the
// time the call is over.
QList<JSONValue> run(const QString& input, const Board& board, FakeRender& render)
{
    QList<JSONValue> out;
    bool answered = false;
    BoardRenderTool::content(json(input), board, render.function(), [&](QList<JSONValue> blocks) {
        EXPECT_FALSE(answered);
        answered = true;
        out = std::move(blocks);
    });
    EXPECT_TRUE(answered);
    return out;
}

// No block, or a first block without text, gives a null string, so a wrong answer fails a
// comparison instead of dereferencing nothing.
QString firstText(const QList<JSONValue>& blocks)
{
    return blocks.isEmpty() || !blocks[0].find(u"text") ? QString() : blocks[0].find(u"text")->string();
}

// Takes the node by value and returns the changed copy, so it can wrap makeFrame inside a board's
// list.
BoardNode prop(BoardNode node, const char* key, const JSONValue& value)
{
    node.props.insert(QString::fromLatin1(key), value);
    return node;
}

// Each node sets up an area case: the note in frame 1 ends at x 950, past the frame's edge at 900;
// frames 3 and 4 differ in width to bring different scales; 5 and 6 lack the room for a label; 8
// starts at a fractional, negative x.
Board fixture()
{
    return makeBoard({makeFrame(uid(1), {}, {100, 200, 800, 600}),
                      makeNode(uid(2), NodeKind::note, uid(1), {850, 250, 100, 80}),   // sticks out right
                      makeFrame(uid(3), {}, {0, 0, 1600, 400}),
                      makeFrame(uid(4), {}, {0, 0, 3200, 400}),
                      prop(makeFrame(uid(5), {}, {0, 0, 400, 300}), "role", JSONValue(QStringLiteral("group"))),
                      prop(makeFrame(uid(6), {}, {0, 0, 400, 300}), "label", JSONValue(false)),
                      makeFrame(uid(7), uid(5), {10, 10, 100, 100}),
                      makeNode(uid(8), NodeKind::note, {}, {-12.7, 5, 100, 50})});
}

TEST(BoardRenderToolAreas, areasScalesAndAllowances)
{
    const Board board = fixture();
    const QString missing = uuidString(uid(99));
    // For frame 1 the top rises from 200 to 144 while the bottom stays at 800, giving height 656,
    // and the note stretches the width to 950 - 100 = 850. The label room is 56 points at 100 %
    // but 112 at 50 %, so it fills the same 56 pixels in the picture.
    const struct {
        // Coordinates may come as numeric strings, ids as a single string in lower case. When ids
        // holds nothing that reads as an id, the coordinates are used.
        QString input;
        Rect area; // handed to the render function
        // A width of 1600 is still drawn at 1, one of 3200 at 0.5.
        double scale;
        QString head;
    } cases[] = {
        // The Part's example: a labelled frame at 100 %, 56 points of room above it; its child
        // sticking out widens the area.
        {QStringLiteral(R"({"ids":["%1"]})").arg(uuidString(uid(1))), {100, 144, 850, 656}, 1,
         QStringLiteral("範囲 x 100 y 144 幅 850 高さ 656（周りに余白 32）を 100% で描いた（914×720 px）")},
        {QStringLiteral(R"({"x":0,"y":0,"w":3200,"h":100})"), {0, 0, 3200, 100}, 0.5,
         QStringLiteral("範囲 x 0 y 0 幅 3200 高さ 100（周りに余白 32）を 50% で描いた（1632×82 px）")},
        {QStringLiteral(R"({"x":"120","y":0,"w":400,"h":300})"), {120, 0, 400, 300}, 1,
         QStringLiteral("範囲 x 120 y 0 幅 400 高さ 300（周りに余白 32）を 100% で描いた（464×364 px）")},
        {QStringLiteral(R"({"ids":["nope", 3],"x":1,"y":2,"w":3,"h":4})"), {1, 2, 3, 4}, 1,
         QStringLiteral("範囲 x 1 y 2 幅 3 高さ 4（周りに余白 32）を 100% で描いた（67×68 px）")},
        {QStringLiteral(R"({"ids":"%1"})").arg(uuidString(uid(3)).toLower()), {0, -56, 1600, 456}, 1,
         QStringLiteral("範囲 x 0 y -56 幅 1600 高さ 456（周りに余白 32）を 100% で描いた（1664×520 px）")},
        {QStringLiteral(R"({"ids":["%1"]})").arg(uuidString(uid(4))), {0, -112, 3200, 512}, 0.5,
         QStringLiteral("範囲 x 0 y -112 幅 3200 高さ 512（周りに余白 32）を 50% で描いた（1632×288 px）")},
        // A group, a frame without its label and a labelled frame nested in a named one get none.
        {QStringLiteral(R"({"ids":["%1"]})").arg(uuidString(uid(5))), {0, 0, 400, 300}, 1,
         QStringLiteral("範囲 x 0 y 0 幅 400 高さ 300（周りに余白 32）を 100% で描いた（464×364 px）")},
        {QStringLiteral(R"({"ids":["%1"]})").arg(uuidString(uid(6))), {0, 0, 400, 300}, 1,
         QStringLiteral("範囲 x 0 y 0 幅 400 高さ 300（周りに余白 32）を 100% で描いた（464×364 px）")},
        // Left edges are cut towards zero.
        {QStringLiteral(R"({"ids":["%1"]})").arg(uuidString(uid(8))), {-12.7, 5, 100, 50}, 1,
         QStringLiteral("範囲 x -12 y 5 幅 100 高さ 50（周りに余白 32）を 100% で描いた（165×114 px）")},
    };
    for (const auto& c : cases) {
        // A new fake for each case, so the count of calls starts from zero.
        FakeRender render;
        const QList<JSONValue> blocks = run(c.input, board, render);
        // Must stop the test here, since calls[0] is read next.
        ASSERT_EQ(render.calls.size(), 1) << c.input.toStdString() << firstText(blocks).toStdString();
        // The area goes to the renderer unrounded: -12.7 is passed on although the text says -12.
        EXPECT_EQ(render.calls[0].first, c.area) << c.input.toStdString();
        EXPECT_EQ(render.calls[0].second, c.scale) << c.input.toStdString();
        ASSERT_EQ(blocks.size(), 2);
        EXPECT_TRUE(firstText(blocks).startsWith(c.head)) << firstText(blocks).toStdString();
        EXPECT_TRUE(firstText(blocks).endsWith(QStringLiteral(" px）。人が見るのと同じ描き方")));
    }
}

// Each refusal has to leave the render function uncalled and answer with one text block, without
// an image.
TEST(BoardRenderToolAreas, refusalsDrawNothing)
{
    const Board board = fixture();
    // The shared answer for input from which no area can be read.
    const QString none = QStringLiteral("ids（物の id。フレームは中身ごと）か、x・y・w・h（ボードの座標）で描く範囲を渡してください");
    // 3201 is one past the longest side accepted. A well-formed id that is not on the board is
    // refused even with coordinates beside it, unlike the malformed "nope" in the areas test. Zero
    // width, a missing w, "nan", "inf" and a non-object input give no area either.
    const struct {
        QString input;
        QString text;
    } cases[] = {
        {QStringLiteral(R"({"x":0,"y":0,"w":3201,"h":100})"),
         QStringLiteral("範囲が大きすぎます（3201×100）。文字が読める大きさで描けるよう、長い辺 3200 以下の範囲（中の物の ids や x・y・w・h）に分けて見てください")},
        {QStringLiteral(R"({"ids":["%1"],"x":0,"y":0,"w":10,"h":10})").arg(uuidString(uid(99))), none},
        {QStringLiteral(R"({"x":0,"y":0,"w":0,"h":10})"), none},
        {QStringLiteral(R"({"x":0,"y":0,"h":10})"), none},
        {QStringLiteral(R"({"x":"nan","y":0,"w":10,"h":10})"), none},
        {QStringLiteral(R"({"x":0,"y":0,"w":"inf","h":10})"), none},
        {QStringLiteral("[]"), none},
    };
    for (const auto& c : cases) {
        FakeRender render;
        const QList<JSONValue> blocks = run(c.input, board, render);
        EXPECT_TRUE(render.calls.isEmpty()) << c.input.toStdString();
        ASSERT_EQ(blocks.size(), 1);
        EXPECT_TRUE(firstText(blocks).startsWith(c.text)) << firstText(blocks).left(80).toStdString();
    }
    // Sizes far past any integer type are written out in full.
    FakeRender render;
    const QString text = firstText(run(QStringLiteral(R"({"x":0,"y":0,"w":1e300,"h":1e299})"), board, render));
    // Cuts out what stands between the first pair of full-width brackets, "width×height", which is
    // then split at the ×.
    const QString sizes = text.section(u'（', 1, 1).section(u'）', 0, 0);
    // 1e300 is a 1 with 300 zeros, 301 digits; 1e299 has one fewer.
    EXPECT_EQ(sizes.section(u'×', 0, 0).size(), 301) << text.left(60).toStdString();
    EXPECT_EQ(sizes.section(u'×', 1, 1).size(), 300);
    EXPECT_TRUE(render.calls.isEmpty());
}

TEST(BoardRenderToolPictures, thePNGHasTheRenderedSizeAndNoTextAndFailuresAreTold)
{
    // The Part's example: one labelled frame at (100, 200) sized 800 × 600.
    const Board board = makeBoard({makeFrame(uid(1), {}, {100, 200, 800, 600})});
    FakeRender render;
    const QList<JSONValue> blocks = run(QStringLiteral(R"({"ids":["%1"]})").arg(uuidString(uid(1))), board, render);
    ASSERT_EQ(blocks.size(), 2);
    // Compared whole here. The pixels are the area plus 32 on both sides: 800 + 64 = 864 and 656 +
    // 64 = 720.
    EXPECT_EQ(firstText(blocks), QStringLiteral("範囲 x 100 y 144 幅 800 高さ 656（周りに余白 32）を 100% で描いた（864×720 px）。人が見るのと同じ描き方"));
    EXPECT_EQ(blocks[1].find(u"type")->string(), QStringLiteral("image"));
    EXPECT_EQ(blocks[1].find(u"mimeType")->string(), QStringLiteral("image/png"));
    const QString data = blocks[1].find(u"data")->string();
    // The base64 must be one unbroken line, padded to a multiple of four characters.
    EXPECT_FALSE(data.contains(u'\n'));
    EXPECT_EQ(data.size() % 4, 0);
    const QByteArray png = QByteArray::fromBase64(data.toLatin1());
    const QImage decoded = QImage::fromData(png, "PNG");
    EXPECT_EQ(decoded.size(), QSize(864, 720));
    // These are the PNG chunk types that carry text. The fake puts a Comment on its image, so one
    // of them would turn up if the entry were written out.
    EXPECT_FALSE(png.contains("tEXt"));
    EXPECT_FALSE(png.contains("iTXt"));
    EXPECT_FALSE(png.contains("zTXt"));

    // The same fake serves again: the failure set now applies to the next run, which must answer
    // with text alone.
    render.failure = message(BoardRenderError::busy);
    const QList<JSONValue> failed = run(QStringLiteral(R"({"ids":["%1"]})").arg(uuidString(uid(1))), board, render);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(firstText(failed),
              QStringLiteral("描けませんでした：人がボードを操作しているか、ボードを開いていません。少し後でもう一度"));
}

} // namespace
} // namespace board_render_tool_tests
