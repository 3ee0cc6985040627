// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/tours/TourPlan.h"

#include "domain/json/JSONValue.h"
#include "domain/tours/TourTestSupport.h"
#include "support/BuildPaths.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryFile>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace tour_plan_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

QString reply(const char* name)
{
    QFile file(wexly::build::testData("/fixtures/tours/replies/") + QString::fromUtf8(name));
    // A function that returns a value cannot use ASSERT_TRUE. If the fixture does not open, the
    // failure is recorded and the test goes on with empty text.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

// The parse result is dereferenced at once, so the text must be valid JSON.
JSONValue json(const char* text) { return *JSONValue::parse(QByteArrayView(text)); }

TourBeat beat(qint64 sentence, const char* phrase, TourBeat::Gesture gesture, QList<QUuid> targets, double at,
              std::optional<QUuid> edge = {})
{
    return {sentence, QString::fromUtf8(phrase), gesture, std::move(targets), edge, at};
}

// The stop without its fresh id, for comparing with expected values.
TourStop withoutID(TourStop stop)
{
    stop.id = QUuid();
    return stop;
}

// The two lists come from different paths over the same reply. Only the counted one knows how many
// stops and beats were dropped.
struct ReplyResult {
    QList<TourStop> stops;
    TourPlan::Stops counted;
};

// What the two callers do with a reply: stop by stop as it streams, and the whole list.
ReplyResult read(const QString& text, const Board& board)
{
    ReplyResult result;
    QList<JSONValue> values;
    for (const QString& object : TourPlan::completeObjects(text)) {
        // An object that makes no stop is skipped here without a count, but it still goes into
        // values, so that stops() can count it as dropped.
        if (std::optional<TourStop> stop = TourPlan::stop(object, board))
            result.stops.append(withoutID(*stop));
        // The objects found in the fixtures must parse, because the result is dereferenced without
        // a check.
        values.append(*JSONValue::parse(object));
    }
    result.counted = TourPlan::stops(values, board);
    for (TourStop& stop : result.counted.stops)
        stop = withoutID(stop);
    return result;
}

} // namespace

// Only outermost objects are returned, in order, and an unfinished one at the end is left out.
// Braces inside strings do not count, and an escaped quote does not end a string, while a quote
// after an escaped backslash does. Closing braces with nothing open are ignored, so they cannot
// hide a later object. A combining accent right after the last brace must not keep that brace from
// closing the object.
TEST(TourPlanTest, CompleteObjects)
{
    const struct {
        const char* text;
        QStringList objects;
    } cases[] = {
        {"", {}},
        {R"({"a":1} {"b":)", {R"({"a":1})"}},
        {R"(pre {"a":{"b":"}"}} mid [{"c":"\"{"}] post)", {R"({"a":{"b":"}"}})", R"({"c":"\"{"})"}},
        {R"(}} {"a":1})", {R"({"a":1})"}},
        // A stray quote in prose makes the following text a string up to the next quote.
        {R"(it's "quoted {"a":1} and" {"b":2})", {R"({"b":2})"}},
        {R"({"a":"\\"} {"b":"\\\""})", {R"({"a":"\\"})", R"({"b":"\\\""})"}},
        {"{\"a\":\"e\u0301🇯🇵\"}\u0301 {\"b\":1}", {"{\"a\":\"e\u0301🇯🇵\"}", "{\"b\":1}"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TourPlan::completeObjects(QString::fromUtf8(c.text)), c.objects) << c.text;
}

// feed() takes the whole text so far, not just the new piece, and returns all the objects found up
// to now. It has to match a fresh scan at any cut, even inside an escape or, with pieces of 1,
// between the two halves of a flag's surrogate pairs.
TEST(TourPlanTest, ScannerGivesTheSameObjectsPieceByPiece)
{
    const QString text = reply("prose-and-fence.txt") + reply("array-and-escapes.txt") + reply("hostile.txt") +
                         QStringLiteral("{\"x\":\"🇯🇵\"}\u0301{\"y\":\"e\u0301\"}");
    for (const qsizetype piece : {1, 2, 3, 7, 20}) {
        TourPlan::ObjectScanner scanner;
        for (qsizetype end = 0;; end += piece) {
            // Clamping makes the last round use the full text exactly, which is also what ends the
            // loop when the length is no multiple of the piece.
            end = std::min(end, text.size());
            EXPECT_EQ(scanner.feed(text.left(end)), TourPlan::completeObjects(text.left(end))) << piece << " " << end;
            if (end == text.size())
                break;
        }
    }
    TourPlan::ObjectScanner scanner;
    scanner.feed(text);
    EXPECT_EQ(scanner.feed(QStringLiteral("{\"z\":1}")), QStringList{QStringLiteral("{\"z\":1}")}); // shorter: anew
}

// A reference may be a full id or the start of one, in upper or lower case. Six characters are
// enough and five are not. Since a short start can fit several nodes, board order decides: 1A2B3C
// fits both tourA and tourD, and a seventh character singles out tourD.
TEST(TourPlanTest, Resolve)
{
    const Board board = tourBoard();
    const struct {
        const char* reference;
        std::optional<QUuid> id;
    } cases[] = {
        {"1a2b3c4d", tourA},
        {" \t1A2B3C4D-0000-4000-8000-000000000000\t", tourA},
        {"1a2b3c4d-0000-4000-8000-000000000000", tourA},
        {"1A2B3C", tourA}, // the first in board order, not in id order
        {"1A2B3C0", tourD},
        {"1A2B3", std::nullopt},
        {"\n1A2B3C4D", std::nullopt}, // line breaks are not trimmed
        {"EE000001-0000-4000-8000-000000000000", tourEdge},
        {"ee000001-0000-4000-8000-000000000000", tourEdge},
        {"EE000001", tourEdge}, // edges by the same 8 characters the digest lists them with
        {" ee000001 ", tourEdge},
        {"FFFFFFFF-FFFF-4FFF-8FFF-FFFFFFFFFFFF", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TourPlan::resolve(QString::fromUtf8(c.reference), board), c.id) << c.reference;
}

TEST(TourPlanTest, RecordedReplies)
{
    const Board board = tourBoard();
    using G = TourBeat::Gesture;
    using K = TourStop::Kind;

    // Going through read() checks both paths against one expected list, so a stop read while
    // streaming must equal the one read from the whole reply.
    const ReplyResult fence = read(reply("prose-and-fence.txt"), board);
    // The first beat has position 0 because its phrase opens the second sentence, although 注文 is
    // not at the start of the body. The trace of the second stop gets both ends of its edge as
    // targets.
    const QList<TourStop> fenceStops{
        {{}, K::place, {tourA}, tourA, {}, QStringLiteral("入口"), QStringLiteral("ここが入口です。注文はここから始まります。"),
         {QStringLiteral("a.ts"), QStringLiteral("b.ts"), QStringLiteral("c.ts")},
         {QStringLiteral("入口は一つ"), QStringLiteral("認証あり")}, {beat(1, "注文", G::point, {tourA}, 0)}},
        {{}, K::place, {tourB, tourEdge}, {}, {}, QStringLiteral("流れ"), QStringLiteral("注文から出荷へ進みます。"), {}, {},
         {beat(0, "注文から", G::trace, {tourA, tourB}, 0, tourEdge)}},
    };
    EXPECT_EQ(fence.stops, fenceStops);
    EXPECT_EQ(fence.counted, (TourPlan::Stops{fenceStops, 0, 0}));

    const ReplyResult escapes = read(reply("array-and-escapes.txt"), board);
    ASSERT_EQ(escapes.stops.size(), 2);
    EXPECT_EQ(escapes.stops[0].title, QStringLiteral("括弧 } と \"引用\" {"));
    EXPECT_EQ(escapes.stops[0].body, QStringLiteral("中括弧 { を含む本文 }。"));
    // The column name keeps its surrounding spaces.
    EXPECT_EQ(escapes.stops[0].column, QStringLiteral(" id "));
    EXPECT_EQ(escapes.stops[1].title, QStringLiteral("逃げ \\"));
    EXPECT_EQ(escapes.stops[1].body, QStringLiteral("終わり\\\"です"));
    EXPECT_EQ(escapes.stops[1].kind, K::summary);
    EXPECT_TRUE(escapes.stops[1].beats.isEmpty());
    EXPECT_EQ(escapes.counted.droppedStops, 0);
    EXPECT_EQ(escapes.counted.droppedBeats, 1); // beats of a summary are not read

    const ReplyResult cut = read(reply("cut-mid-object.txt"), board);
    // The reply breaks off inside its second object, so the stop completed before it is all that
    // remains.
    EXPECT_EQ(cut.stops, (QList<TourStop>{{{}, K::narration, {}, {}, {}, QStringLiteral("一"), QStringLiteral("完了"), {}, {}, {}}}));

    const ReplyResult hostile = read(reply("hostile.txt"), board);
    // The first sentence has six characters, which gives the beats' positions: を見る starts after
    // two, so 2 / 6, and 見る after three, so 0.5. The beats come out ordered by sentence and then
    // by position.
    const QString body = QStringLiteral("ここを見る。そこも見る。");
    const QList<TourStop> hostileStops{
        // An array holding a number counts as no targets at all.
        {{}, K::narration, {}, {}, {}, QStringLiteral("狙い"), body, {}, {}, {}},
        {{}, K::place, {tourA}, {}, {}, QStringLiteral("身振り"), body, {}, {},
         {beat(0, "ここ", G::sweep, {tourA}, 0), beat(0, "を見る", G::count, {tourA, tourB}, 2.0 / 6),
          beat(0, "見る", G::point, {tourA}, 0.5), beat(1, "そこ", G::point, {tourA}, 0)}},
    };
    EXPECT_EQ(hostile.stops, hostileStops);
    EXPECT_EQ(hostile.counted, (TourPlan::Stops{hostileStops, 2, 5}));
}

TEST(TourPlanTest, StopLimits)
{
    const Board board = tourBoard();
    QList<JSONValue> objects;
    for (int i = 0; i < 13; ++i)
        objects.append(JSONObject{{QStringLiteral("title"), QString::number(i)}, {QStringLiteral("targets"), JSONArray{"2b3c4d5e"}}});
    // The limit of 12 applies to the entries as they come, before they are read. This string uses
    // up one of the first 12, so titles 0 to 10 make 11 stops. The string and titles 11 and 12 are
    // the three dropped.
    objects.insert(3, JSONValue(QStringLiteral("not an object")));
    const TourPlan::Stops result = TourPlan::stops(objects, board);
    EXPECT_EQ(result.stops.size(), 11);
    EXPECT_EQ(result.droppedStops, 3);
    EXPECT_EQ(result.stops.last().title, QStringLiteral("10"));

    const std::optional<TourStop> stop = TourPlan::stop(
        R"({"title":"t","kind":"narration","targets":["1a2b3c4d"],"points":["1","2"," ","3","4","5","6"],"files":"a.ts",)"
        R"("beats":[{"phrase":"t","targets":["1a2b3c4d"]},{"phrase":"QStringLiteral("},{")phrase":"v"}]})",
        board);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->kind, TourStop::Kind::narration);
    EXPECT_EQ(stop->targets, QList<QUuid>{tourA});
    // Here blanks go before the limit of five is applied: the " " takes no place, so "5" is still
    // in and "6" is out.
    EXPECT_EQ(stop->points, (QStringList{"1", "2", "3", "4", "5"}));
    // A string where a list of files is expected counts as no files. The beats are absent because
    // a narration does not read them.
    EXPECT_TRUE(stop->files.isEmpty() && stop->beats.isEmpty());
    const TourPlan::Stops narration = TourPlan::stops({*JSONValue::parse(QByteArrayView(
        R"({"title":"t","kind":"narration","beats":[{"phrase":"t"},{"phrase":"QStringLiteral("},{")phrase":"v"}]})"))}, board);
    // Beats that a narration does not read still count as dropped, all three of them.
    EXPECT_EQ(narration.droppedBeats, 3);
    // A stop naming only an edge by its short id is a place stop on that edge.
    const std::optional<TourStop> onEdge =
        TourPlan::stop(QStringLiteral(R"({"title":"流れ","body":"進みます。","targets":["ee000001"]})"), board);
    ASSERT_TRUE(onEdge);
    // The reply names no kind, so the target that was found makes it a place stop.
    EXPECT_EQ(onEdge->kind, TourStop::Kind::place);
    EXPECT_EQ(onEdge->targets, QList<QUuid>{tourEdge});
    EXPECT_FALSE(TourPlan::stop(QStringLiteral("[1]"), board));
    EXPECT_FALSE(TourPlan::stop(QStringLiteral("{\"title\":"), board));
    // The title is blank once trimmed and there is nothing else to show, so no stop results.
    EXPECT_FALSE(TourPlan::stop(QStringLiteral("{\"title\":\" \\n\"}"), board));
}

TEST(TourPlanTest, BeatRules)
{
    const Board board = tourBoard();
    using G = TourBeat::Gesture;
    // Positions count characters as a reader sees them. The accented e and the thumb with its skin
    // tone are one each, so 見る starts after two characters in both: 2 / 5 in the second sentence
    // and 2 / 4 in the third. Counting UTF-16 units would move both.
    const QStringList sentences{QStringLiteral("入口と出荷を結ぶ。"), QStringLiteral("e\u0301を見る。"),
                                QStringLiteral("👍🏽を見る")};
    // A trace over a known edge takes the edge's two ends in place of the listed targets; a via
    // that is no string gives way to edge. Gesture names are matched by case, so TRACE becomes a
    // point. A count needs two nodes: the edge among its targets falls away, one is left, and it
    // becomes a point too. A sentence that is missing or negative means the first one containing
    // the phrase. Repeated targets are taken once, even when written in another case.
    const struct {
        const char* raw;
        QList<TourBeat> beats;
    } cases[] = {
        {R"([{"phrase":"結ぶ","gesture":"trace","via":"EE000001","targets":["3C4D5E6F"]}])",
         {beat(0, "結ぶ", G::trace, {tourA, tourB}, 6.0 / 9, tourEdge)}},
        {R"([{"phrase":"結ぶ","gesture":"trace","via":7,"edge":"ee000001-0000-4000-8000-000000000000","targets":["3C4D5E6F"]}])",
         {beat(0, "結ぶ", G::trace, {tourA, tourB}, 6.0 / 9, tourEdge)}},
        {R"([{"phrase":"結ぶ","gesture":"trace","via":"nowhere","targets":["3C4D5E6F","1A2B3C4D"]}])",
         {beat(0, "結ぶ", G::trace, {tourC, tourA}, 6.0 / 9)}},
        {R"([{"phrase":"結ぶ","gesture":"TRACE","targets":["3C4D5E6F","1A2B3C4D"]}])",
         {beat(0, "結ぶ", G::point, {tourC}, 6.0 / 9)}},
        {R"([{"phrase":"結ぶ","gesture":"count","targets":["3C4D5E6F","EE000001-0000-4000-8000-000000000000"]}])",
         {beat(0, "結ぶ", G::point, {tourC}, 6.0 / 9)}},
        {R"([{"phrase":"見る","sentence":2,"target":"1a2b3c4d"}])", {beat(2, "見る", G::point, {tourA}, 2.0 / 4)}},
        {R"([{"phrase":"見る","sentence":1.0,"target":"1a2b3c4d"}])", {beat(1, "見る", G::point, {tourA}, 2.0 / 5)}},
        {R"([{"phrase":" 見る\n","sentence":-1,"target":"1a2b3c4d"}])", {beat(1, "見る", G::point, {tourA}, 2.0 / 5)}},
        {R"([{"phrase":"見る","targets":["1a2b3c4d","2b3c4d5e","3c4d5e6f","1a2b3c00","1A2B3C4D"],"gesture":"count"}])",
         {beat(1, "見る", G::count, {tourA, tourB, tourC, tourD}, 2.0 / 5)}},
        {R"([{"phrase":"見る","targets":[],"gesture":"count"}])", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TourPlan::beats(json(c.raw).array(), sentences, board), c.beats) << c.raw;

    // Six good beats keep the four that come first by sentence and place.
    const JSONValue six = json(R"([{"phrase":"を見る","target":"1a2b3c4d"},{"phrase":"👍🏽","target":"1a2b3c4d"},
        {"phrase":"結ぶ","target":"1a2b3c4d"},{"phrase":"入口","target":"1a2b3c4d"},{"phrase":"る。","target":"1a2b3c4d"},
        {"phrase":"出荷","target":"1a2b3c4d"}])");
    // Sorting has to come before the cut to four. In reply order 👍🏽 would be among the first four
    // and 出荷 would be lost. Sorted, sentence 0 gives 入口, 出荷 and 結ぶ at 0, 3 / 9 and 6 / 9, and を見る
    // at 1 / 5 of sentence 1 is the fourth.
    QStringList phrases;
    for (const TourBeat& b : TourPlan::beats(six.array(), sentences, board))
        phrases.append(b.phrase);
    EXPECT_EQ(phrases, (QStringList{"入口", "出荷", "結ぶ", "を見る"}));
}

// An outside program computes the expected hash, so the test needs sha256sum on the path and stops
// at an assertion without it.
TEST(TourPlanTest, CacheKeyAgreesWithSha256sum)
{
    const struct {
        QString model, system, prompt;
    } cases[] = {
        {{}, {}, {}},
        {QStringLiteral("model-x"), QStringLiteral("あなたは案内役です。\n"), QStringLiteral("ボード「設計」 😀")},
    };
    for (const auto& c : cases) {
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        // The key covers the three texts as UTF-8 with U+0001 between them. Without that
        // separator, "ab" with "c" and "a" with "bc" would give the same key.
        file.write((c.model + QChar(1) + c.system + QChar(1) + c.prompt).toUtf8());
        // Closing writes out what is still buffered, so sha256sum sees the full content. The file
        // itself stays until the QTemporaryFile is destroyed at the end of the round.
        file.close();
        QProcess sha;
        sha.start(QStringLiteral("sha256sum"), {file.fileName()});
        ASSERT_TRUE(sha.waitForFinished(30000));
        ASSERT_EQ(sha.exitCode(), 0);
        // The tool prints the 64 hex digits first and the file name after them, so only the start
        // is compared.
        EXPECT_EQ(TourPlan::cacheKey(c.model, c.system, c.prompt), QString::fromLatin1(sha.readAllStandardOutput().left(64)));
    }
    // Empty texts still hash the two separators and give a key of full length.
    EXPECT_EQ(TourPlan::cacheKey({}, {}, {}).size(), 64);
}

} // namespace tour_plan_tests
