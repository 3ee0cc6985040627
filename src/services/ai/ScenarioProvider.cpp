// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/ai/ScenarioProvider.h"

#include <QtCore/QMutexLocker>

#include <algorithm>

namespace wexly {

namespace {

// Plays a fixed dialogue as model events. Each stream() call takes the last tool result out of the
// request, and step() advances a shared turn counter and answers with a tool call or a closing
// text. Both layout builders turn the same static table of layers into item lists, where children
// name their frame by key. Ids and frames read from the placement result at turn 5 are used again
// at turn 6, so results have to come back in order, one for each call.
struct ScenarioEntry {
    const char16_t* key;
    const char16_t* description;
};

// The name serves as both key and title of the layer's frame, and entries name it as their parent,
// so it must differ from every other key.
struct ScenarioLayer {
    const char16_t* name;
    QList<ScenarioEntry> entries;
};

const QList<ScenarioLayer>& scenarioLayers()
{
    // The order here is the order from top to bottom in both layouts. The dependency table refers
    // to entry keys, and turn 6 of step() looks up two layer names, so a renamed key or layer has
    // to be changed there too.
    static const QList<ScenarioLayer> table{
        {u"アプリ本体", {{u"DemoApp", u"アプリの入口"}, {u"Long", u"本文の確認用"}, {u"Brace", u"括弧の対応"}, {u"Broken", u"診断の確認用"}}},
        {u"操作", {{u"CanvasInteraction", u"道具と操作の状態機械"}}},
        {u"キャンバス", {{u"EdgeRoute", u"線の経路"}, {u"NodeState", u"要素ごとの観測"}}},
        {u"ドメイン", {{u"MapSession", u"セッション"}, {u"Probe", u"データの観測"}}},
        {u"ウェブ", {{u"app.tsx", u"React の入口"}, {u"Emmet", u"HTML の補完"}}},
        {u"再利用", {{u"Greeter", u"共有の部品"}}},
    };
    return table;
}

// Both ends are entry keys from the layer table; step() swaps them for node ids once the nodes
// exist.
struct ScenarioDependency {
    const char16_t* from;
    const char16_t* to;
    const char16_t* label;
};

const ScenarioDependency scenarioDependencies[] = {
    {u"DemoApp", u"CanvasInteraction", u"uses"},
    {u"CanvasInteraction", u"MapSession", u"mutates"},
    {u"NodeState", u"MapSession", u"observes"},
};

QString tableText(const char16_t* utf16)
{
    return QString::fromUtf16(utf16);
}

JSONValue scenarioObject(std::initializer_list<JSONObject::Member> members)
{
    return JSONValue(JSONObject(members));
}

// Gives no width or height, unlike the layer frames of layeredLayout().
JSONValue outerFrame()
{
    return scenarioObject({{u"kind"_qs, JSONValue("frame")},
                   {u"key"_qs, JSONValue("outer")},
                   {u"x"_qs, JSONValue(0)},
                   {u"y"_qs, JSONValue(0)},
                   {u"props"_qs, scenarioObject({{u"title"_qs, JSONValue(u"構成図"_qs)}})}});
}

// The saying goes out twice, as a text delta and inside the closing turn, and the tool call
// likewise, under one id so the two can be matched. The id comes from the turn, so turn 2 gives
// "s2", and no two turns of one state share an id.
QList<ModelEvent> toolCall(int turn, const QString& name, const JSONValue& input, const QString& saying)
{
    const QString id = QStringLiteral("s%1").arg(turn);
    return {ModelEvent::textDelta(saying), ModelEvent::toolUseCompleted(id, name, input),
            ModelEvent::turnCompleted({ContentBlock::text(saying), ContentBlock::toolUse(id, name, input)},
                                      QStringLiteral("tool_use"))};
}

QList<ModelEvent> finish(const QString& saying)
{
    return {ModelEvent::textDelta(saying),
            ModelEvent::turnCompleted({ContentBlock::text(saying)}, QStringLiteral("end_turn"))};
}

// A dry run carries the plan flag; a real placement carries a summary in its place.
JSONValue placing(const JSONArray& items, bool plan)
{
    JSONObject input{{u"items"_qs, JSONValue(items)}};
    if (plan)
        input.insert(u"plan"_qs, JSONValue(true));
    else
        input.insert(u"summary"_qs, JSONValue(u"構成図"_qs));
    return JSONValue(input);
}

// The last tool result of a request whose last turn is the person's.
std::optional<QString> lastToolResult(const ModelRequest& request)
{
    if (request.turns.isEmpty() || request.turns.last().role != ChatRole::user)
        return std::nullopt;
    const QList<ContentBlock>& blocks = request.turns.last().content;
    // Searched from the back, so the last of several results wins and other blocks after it are
    // passed over.
    for (auto it = blocks.crbegin(); it != blocks.crend(); ++it) {
        if (const auto* result = it->as<ContentBlock::ToolResult>())
            return result->content;
    }
    return std::nullopt;
}

} // namespace

ScenarioProvider::ScenarioProvider(QString name) : m_name(std::move(name)) {}

std::unique_ptr<ModelStream> ScenarioProvider::stream(const ModelRequest& request)
{
    return scriptedStream(step(lastToolResult(request)));
}

JSONArray ScenarioProvider::towerLayout()
{
    // The outer frame comes first, ahead of the items that name it as parent.
    JSONArray items{outerFrame()};
    // Running top of the next layer, on the same axis as the notes: a note's y is built on its
    // layer's y and not counted from the parent's corner.
    double y = 48;
    for (const ScenarioLayer& layer : scenarioLayers()) {
        items.append(scenarioObject({{u"kind"_qs, JSONValue("frame")},
                             {u"key"_qs, JSONValue(tableText(layer.name))},
                             {u"parent"_qs, JSONValue("outer")},
                             {u"x"_qs, JSONValue(20)},
                             {u"y"_qs, JSONValue(y)},
                             {u"props"_qs, scenarioObject({{u"title"_qs, JSONValue(tableText(layer.name))}})}}));
        for (qsizetype j = 0; j < layer.entries.size(); ++j) {
            const ScenarioEntry& entry = layer.entries[j];
            items.append(scenarioObject({{u"kind"_qs, JSONValue("note")},
                                 {u"key"_qs, JSONValue(tableText(entry.key))},
                                 {u"parent"_qs, JSONValue(tableText(layer.name))},
                                 {u"x"_qs, JSONValue(40)},
                                 {u"y"_qs, JSONValue(y + 20 + 112 * double(j))},
                                 {u"props"_qs, scenarioObject({{u"text"_qs, JSONValue(tableText(entry.key) + u'\n' + tableText(entry.description))}})}}));
        }
        // Each note takes 112 and each layer 100 more. The first layer has four notes, at 68, 180,
        // 292 and 404, so the second layer starts at 48 + 448 + 100 = 596.
        y += 112 * double(layer.entries.size()) + 100;
    }
    return items;
}

JSONArray ScenarioProvider::layeredLayout()
{
    // All layer frames get the width of the fullest layer, so their right edges line up.
    qsizetype widest = 0;
    for (const ScenarioLayer& layer : scenarioLayers())
        widest = std::max(widest, layer.entries.size());
    // Keeps the width at one column if no layer has entries.
    if (widest == 0)
        widest = 1;
    JSONArray items{outerFrame()};
    for (qsizetype i = 0; i < scenarioLayers().size(); ++i) {
        const ScenarioLayer& layer = scenarioLayers()[i];
        // Layers start 192 apart and are 132 high, which leaves 60 between them: the first spans
        // 48 to 180 and the second starts at 240.
        const double top = 48 + 192 * double(i);
        items.append(scenarioObject({{u"kind"_qs, JSONValue("frame")},
                             {u"key"_qs, JSONValue(tableText(layer.name))},
                             {u"parent"_qs, JSONValue("outer")},
                             {u"x"_qs, JSONValue(20)},
                             {u"y"_qs, JSONValue(top)},
                             {u"w"_qs, JSONValue(232 * double(widest) + 24)},
                             {u"h"_qs, JSONValue(132)},
                             {u"props"_qs, scenarioObject({{u"title"_qs, JSONValue(tableText(layer.name))}})}}));
        // Shapes are 220 wide and start 232 apart, so 12 lies between them. With four entries the
        // last spans 728 to 948, inside a frame that runs from 20 to 972.
        for (qsizetype j = 0; j < layer.entries.size(); ++j) {
            const ScenarioEntry& entry = layer.entries[j];
            items.append(scenarioObject(
                {{u"kind"_qs, JSONValue("shape")},
                 {u"key"_qs, JSONValue(tableText(entry.key))},
                 {u"parent"_qs, JSONValue(tableText(layer.name))},
                 {u"x"_qs, JSONValue(32 + 232 * double(j))},
                 {u"y"_qs, JSONValue(top + 12)},
                 {u"w"_qs, JSONValue(220)},
                 {u"h"_qs, JSONValue(72)},
                 {u"props"_qs, scenarioObject({{u"shape"_qs, JSONValue("rounded")},
                                       {u"text"_qs, JSONValue(tableText(entry.key) + u'\n' + tableText(entry.description))}})}}));
        }
    }
    return items;
}

// The turn number picks the step, and the result only chooses between branches within it.
QList<ModelEvent> ScenarioProvider::step(const std::optional<QString>& result)
{
    State& s = *m_state;
    // Taken before the counter moves, so two copies calling at once get different turns and never
    // see half-filled maps.
    const QMutexLocker locker(&s.lock);
    const int turn = ++s.turn;

    // Stays empty when there is no result or it is not JSON; the raw text is then searched for the
    // marks below.
    const std::optional<JSONValue> parsed = result ? JSONValue::parse(*result) : std::nullopt;
    QString examined = result.value_or(QString());
    if (parsed) {
        // When the result has a "shape" string, only that string is searched, so a mark elsewhere
        // in the JSON does not count.
        if (const JSONValue* shape = parsed->find(u"shape"); shape && shape->isString())
            examined = shape->string();
    }
    const bool warned = examined.contains(u"注意:");

    switch (turn) {
    case 1:
        return toolCall(turn, u"describe_board"_qs, JSONValue(JSONObject()), u"ボードを見ます。"_qs);
    case 2:
        return toolCall(turn, u"create_nodes"_qs, placing(towerLayout(), true), u"まず層ごとに並べる形を試します。"_qs);
    case 3:
        // A warning about the column layout leads to a second dry run with the rows. The flag
        // carries that choice to turn 4, which sees only the newer result.
        if (warned) {
            s.improved = true;
            return toolCall(turn, u"create_nodes"_qs, placing(layeredLayout(), true),
                            u"縦に長く付箋が多いので、層を横並びの図形にして試し直します。"_qs);
        }
        return toolCall(turn, u"create_nodes"_qs, JSONValue(JSONObject{{u"items"_qs, JSONValue(towerLayout())}}),
                        u"このまま置きます。"_qs);
    case 4:
        // Places the rows only if turn 3 switched to them and their dry run came back without a
        // warning.
        if (s.improved && !warned)
            return toolCall(turn, u"create_nodes"_qs, placing(layeredLayout(), false), u"形がよいので置きます。"_qs);
        return finish(u"形を整えきれませんでした。"_qs);
    case 5: {
        // Connecting needs the ids of the placed nodes, so a result without a "created" array ends
        // the dialogue here.
        const JSONValue* created = parsed ? parsed->find(u"created") : nullptr;
        if (!created || !created->isArray())
            return finish(u"置けませんでした。"_qs);
        s.ids.clear();
        s.rects.clear();
        for (const JSONValue& element : created->array()) {
            const JSONValue* key = element.find(u"key");
            // Without a key an element cannot be matched to the tables. The id and the frame are
            // then taken separately, so a node may have one without the other.
            if (!key || !key->isString())
                continue;
            if (const JSONValue* id = element.find(u"id"); id && id->isString())
                s.ids.insert(key->string(), id->string());
            double frame[4];
            bool whole = true;
            const char16_t* names[] = {u"x", u"y", u"w", u"h"};
            // Stops at the first side that is missing or not a number. The rest of the array is
            // then unset, which is why it is read only when all four were found.
            for (int i = 0; i < 4 && whole; ++i) {
                const JSONValue* value = element.find(QStringView(names[i]));
                const std::optional<double> number = value ? value->doubleValue() : std::nullopt;
                whole = number.has_value();
                frame[i] = number.value_or(0);
            }
            if (whole)
                s.rects.insert(key->string(), Rect(frame[0], frame[1], frame[2], frame[3]));
        }
        JSONArray edges;
        for (const ScenarioDependency& dependency : scenarioDependencies) {
            const QString from = tableText(dependency.from), to = tableText(dependency.to);
            // A line with an unknown end is left out; the call is made even if no line remains.
            if (!s.ids.contains(from) || !s.ids.contains(to))
                continue;
            edges.append(scenarioObject({{u"from"_qs, JSONValue(s.ids.value(from))},
                                 {u"to"_qs, JSONValue(s.ids.value(to))},
                                 {u"kind"_qs, JSONValue("dependency")},
                                 {u"label"_qs, JSONValue(tableText(dependency.label))}}));
        }
        return toolCall(turn, u"connect_nodes"_qs, JSONValue(JSONObject{{u"edges"_qs, JSONValue(edges)}}),
                        u"層をまたぐ依存を線にします。"_qs);
    }
    case 6: {
        const QString domain = u"ドメイン"_qs, canvas = u"キャンバス"_qs;
        // The move needs the mark for a crossing line and both id and frame of the two layers;
        // lacking any of these, the turn ends with a text.
        if (examined.contains(u"横切る") && s.ids.contains(domain) && s.ids.contains(canvas) && s.rects.contains(domain) &&
            s.rects.contains(canvas)) {
            const Rect d = s.rects.value(domain), c = s.rects.value(canvas);
            // Swaps the two layers and keeps the space between them. With the frames of
            // layeredLayout(), the canvas layer spans 432 to 564 and the domain layer starts at
            // 624, so the gap is 60; domain moves to 432 and canvas to 432 + 132 + 60 = 624.
            const double gap = d.origin.y - (c.origin.y + c.size.height);
            const JSONArray moves{
                scenarioObject({{u"id"_qs, JSONValue(s.ids.value(domain))}, {u"y"_qs, JSONValue(c.origin.y)}}),
                scenarioObject({{u"id"_qs, JSONValue(s.ids.value(canvas))}, {u"y"_qs, JSONValue(c.origin.y + d.size.height + gap)}}),
            };
            return toolCall(turn, u"update_nodes"_qs, JSONValue(JSONObject{{u"items"_qs, JSONValue(moves)}}),
                            u"線が層を横切るので、ドメインを操作のすぐ下へ動かします。"_qs);
        }
        return finish(warned ? u"線を引きましたが、注意が残っています。"_qs : u"層ごとにカードで並べ、依存を線にしました。"_qs);
    }
    default:
        // The wording depends only on whether the newest result still holds the warning mark.
        return finish(warned ? u"並べ替えましたが、注意が残っています。"_qs
                             : u"層ごとにカードで並べ、依存を線にし、つながる層を隣にしました。"_qs);
    }
}

} // namespace wexly
