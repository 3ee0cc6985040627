// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/ai/MockProvider.h"
#include "services/ai/ScenarioProvider.h"

#include "services/ai/StreamCollector.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace scripted_provider_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// Drives the two scripted providers through collect and checks what each call says and which tool
// it uses. MockProvider plays fixed scripts in order; ScenarioProvider chooses by the tool result
// it is given and by how far it has come, so calls on one instance must keep their order.
// withResult puts the result under test between an older result and an image result, so a provider
// that read either neighbour would take the wrong branch. Without a result the chat holds only the
// first user turn.
ModelRequest withResult(const std::optional<QString>& result)
{
    ModelRequest request;
    request.turns.append(ChatTurn{ChatRole::user, {ContentBlock::text(QStringLiteral("頼み"))}});
    if (result) {
        request.turns.append(ChatTurn{ChatRole::assistant, {ContentBlock::text(QStringLiteral("x"))}});
        request.turns.append(ChatTurn{ChatRole::user,
                                      {ContentBlock::toolResult(QStringLiteral("old"), QStringLiteral("前の結果"), false),
                                       ContentBlock::toolResult(QStringLiteral("s"), *result, false),
                                       ContentBlock::toolResultImages(QStringLiteral("i"), QStringLiteral("絵"), {}, false)}});
    }
    return request;
}

struct Step {
    QString saying;
    QString tool; // empty for a finish
    JSONValue input;
    QString stopReason;
};

// Runs one call, which moves the provider on to its next step, and folds the events into a Step.
// Because it returns a value, a missing turn is guarded by an if, where ASSERT could not be used.
Step step(ModelProvider& provider, const std::optional<QString>& result)
{
    const CollectedStream out = collect(provider.stream(withResult(result)));
    EXPECT_EQ(out.end, StreamEnd::finished());
    Step s;
    for (const ModelEvent& e : out.events) {
        EXPECT_FALSE(e.as<ModelEvent::ToolUseStarted>());
        if (const auto* done = e.as<ModelEvent::ToolUseCompleted>()) {
            s.tool = done->name;
            s.input = done->input;
        }
    }
    s.saying = out.text();
    const ModelEvent::TurnCompleted* turn = out.turn();
    EXPECT_NE(turn, nullptr);
    if (turn) {
        s.stopReason = turn->stopReason.value_or(QString());
        EXPECT_EQ(turn->content.value(0), ContentBlock::text(s.saying));
        EXPECT_EQ(turn->content.size(), s.tool.isEmpty() ? 1 : 2);
    }
    return s;
}

TEST(MockProvider, playsOneScriptPerCallThenNothing)
{
    MockProvider provider({{ModelEvent::textDelta(QStringLiteral("一"))},
                           {ModelEvent::textDelta(QStringLiteral("二")), ModelEvent::turnCompleted({}, QStringLiteral("end_turn"))}});
    // The copy shares the script position with the original: it plays the second script after the
    // original has played the first, and its call counts in the total of 4 below, made of 1, 1 and
    // 2.
    MockProvider copy = provider;
    EXPECT_EQ(collect(provider.stream({})).text(), QStringLiteral("一"));
    const CollectedStream second = collect(copy.stream({}));
    EXPECT_EQ(second.events.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const CollectedStream later = collect(provider.stream({}));
        EXPECT_TRUE(later.events.isEmpty());
        EXPECT_EQ(later.end, StreamEnd::finished());
    }
    EXPECT_EQ(provider.calls(), 4);
}

TEST(ScenarioProvider, theDemonstrationFollowsTheToolResults)
{
    // Coordinates come as strings for one layer and as numbers for the other, and both must be
    // read. The bare 5 and the entry whose key is 7 must be passed over.
    const QString created = QStringLiteral(
        R"({"created":[{"key":"DemoApp","id":"A"},{"key":"CanvasInteraction","id":"B","x":0,"y":0,"w":1,"h":1},)"
        R"({"key":"MapSession","id":"C"},{"key":"NodeState","id":"D"},)"
        R"({"key":"キャンバス","id":"K","x":"20","y":"400","w":"952","h":"132"},{"key":"ドメイン","id":"M","x":20,"y":624,"w":952,"h":132},)"
        R"(5,{"key":7,"id":"E"}],"shape":"線が層を横切る"})");
    struct Case {
        std::optional<QString> result;
        const char16_t* saying;
        const char* tool;
    };
    // One provider takes these rows in order. Rows 4 and 5 feed the same result and get different
    // answers, so the step counts as well as the content.
    const QList<Case> improving{
        {std::nullopt, u"ボードを見ます。", "describe_board"},
        {u"{}"_qs, u"まず層ごとに並べる形を試します。", "create_nodes"},
        {u"{\"shape\":\"注意: 縦に長い\"}"_qs, u"縦に長く付箋が多いので、層を横並びの図形にして試し直します。", "create_nodes"},
        {u"{\"shape\":\"よい\"}"_qs, u"形がよいので置きます。", "create_nodes"},
        {created, u"層をまたぐ依存を線にします。", "connect_nodes"},
        {created, u"線が層を横切るので、ドメインを操作のすぐ下へ動かします。", "update_nodes"},
        {u"整いました"_qs, u"層ごとにカードで並べ、依存を線にし、つながる層を隣にしました。", nullptr},
        {u"注意: まだ"_qs, u"並べ替えましたが、注意が残っています。", nullptr},
    };
    ScenarioProvider provider;
    for (qsizetype i = 0; i < improving.size(); ++i) {
        const Step s = step(provider, improving[i].result);
        EXPECT_EQ(s.saying, QString::fromUtf16(improving[i].saying)) << i;
        // A null tool converts to a null QString, which equals the empty name of a finish.
        EXPECT_EQ(s.tool, QString::fromUtf8(improving[i].tool)) << i;
        EXPECT_EQ(s.stopReason, improving[i].tool ? u"tool_use"_qs : u"end_turn"_qs) << i;
        if (i == 0) {
            EXPECT_EQ(s.input, JSONValue(JSONObject()));
        }
        if (i == 1) {
            EXPECT_EQ(s.input.find(u"plan")->boolean(), true);
            EXPECT_EQ(s.input.find(u"items")->array(), ScenarioProvider::towerLayout());
        }
        if (i == 3) {
            EXPECT_EQ(s.input.find(u"summary")->string(), u"構成図"_qs);
            EXPECT_EQ(s.input.find(u"items")->array(), ScenarioProvider::layeredLayout());
        }
        // Edges are written with the ids from the result, not the keys: NodeState to MapSession
        // becomes D to C.
        if (i == 4) {
            const JSONArray edges = s.input.find(u"edges")->array();
            ASSERT_EQ(edges.size(), 3);
            EXPECT_EQ(edges[2], *JSONValue::parse(QByteArrayView(R"({"from":"D","to":"C","kind":"dependency","label":"observes"})")));
        }
        // The canvas spans 400 to 532 and the domain starts at 624, a gap of 92. With the domain
        // moved to 400 it ends at 532, and 532 plus 92 puts the canvas at 624.
        if (i == 5) {
            // The domain rises to the canvas's top; the canvas goes below it with the old gap.
            EXPECT_EQ(s.input.find(u"items")->array(),
                      JSONValue::parse(QByteArrayView(R"([{"id":"M","y":400},{"id":"K","y":624}])"))->array());
        }
    }

    ScenarioProvider clean;
    EXPECT_EQ(step(clean, std::nullopt).tool, u"describe_board"_qs);
    EXPECT_EQ(step(clean, u"{}"_qs).tool, u"create_nodes"_qs);
    // A first result without a warning is placed at once, without the second trial the run above
    // needed.
    const Step placed = step(clean, u"きれいに並んだ"_qs);
    EXPECT_EQ(placed.saying, u"このまま置きます。"_qs);
    EXPECT_FALSE(placed.input.find(u"plan"));
    EXPECT_EQ(step(clean, u"{}"_qs).saying, u"形を整えきれませんでした。"_qs);
    EXPECT_EQ(step(clean, u"置いた"_qs).saying, u"置けませんでした。"_qs);
    EXPECT_EQ(step(clean, u"注意: 線"_qs).saying, u"線を引きましたが、注意が残っています。"_qs);

    ScenarioProvider partial;
    for (int i = 0; i < 4; ++i)
        step(partial, u"{}"_qs);
    // Four calls have brought the provider to the step that draws lines. This result has no
    // NodeState, so the edge from it is left out and two of the three remain.
    const Step connected = step(partial, u"{\"created\":[{\"key\":\"DemoApp\",\"id\":\"A\"},{\"key\":\"CanvasInteraction\",\"id\":\"B\"},{\"key\":\"MapSession\",\"id\":\"C\"}]}"_qs);
    EXPECT_EQ(connected.input.find(u"edges")->array().size(), 2);
    // This result carries no positions for the two layers, so the run finishes instead of moving
    // them as above.
    EXPECT_EQ(step(partial, u"横切る"_qs).saying, u"層ごとにカードで並べ、依存を線にしました。"_qs);

    EXPECT_EQ(ScenarioProvider::towerLayout().size(), 19);
    EXPECT_EQ(ScenarioProvider::towerLayout()[1].find(u"y")->number(), 48);
    EXPECT_EQ(ScenarioProvider::towerLayout()[6].find(u"y")->number(), 596);
    EXPECT_EQ(ScenarioProvider::towerLayout()[18].find(u"y")->number(), 1800);
    EXPECT_EQ(ScenarioProvider::layeredLayout()[1].find(u"w")->number(), 952);
}

} // namespace

} // namespace scripted_provider_tests
