// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/ai/AgentScript.h"

#include "domain/json/JSONValue.h"

namespace wexly {

// Turns a JSON script into the events a streaming model would deliver, one list per model call.
// Each piece is added twice: as an event in its place, and as content of the whole turn, which the
// closing turnCompleted event carries. The first malformed piece ends the reading with an error
// that names its call, counted from one, and no partial script is returned.
Expected<QList<QList<ModelEvent>>, QString> AgentScript::read(QByteArrayView json)
{
    const std::optional<JSONValue> value = JSONValue::parse(json);
    const std::optional<JSONArray> calls = value ? value->arrayValue() : std::nullopt;
    if (!calls)
        return unexpected(QStringLiteral("The agent script is not a JSON array."));
    QList<QList<ModelEvent>> scripts;
    for (qsizetype n = 0; n < calls->size(); ++n) {
        const std::optional<JSONArray> pieces = (*calls)[n].arrayValue();
        if (!pieces)
            return unexpected(QStringLiteral("Call %1 of the agent script is not an array.").arg(n + 1));
        QList<ModelEvent> events;
        QList<ContentBlock> content;
        QString text;
        bool tools = false;
        for (const JSONValue& piece : *pieces) {
            const std::optional<JSONObject> object = piece.objectValue();
            // Text is tried first, so a piece holding both a text and a tool counts as text.
            if (object && object->findString(u"text")) {
                const QString& delta = *object->findString(u"text");
                events.append(ModelEvent::textDelta(delta));
                text += delta;
                continue;
            }
            const QString* tool = object ? object->findString(u"tool") : nullptr;
            const QString* id = object ? object->findString(u"id") : nullptr;
            const JSONValue* input = object ? object->find(u"input") : nullptr;
            if (!tool || !id || !input || !input->isObject())
                return unexpected(QStringLiteral("Call %1 of the agent script holds a piece that is neither text nor a tool call.")
                                      .arg(n + 1));
            // Neighbouring texts merge into one block, closed when a tool call follows: "a", "b"
            // and a call give two deltas but the blocks "ab" and the call.
            if (!text.isEmpty())
                content.append(ContentBlock::text(text));
            text.clear();
            events.append(ModelEvent::toolUseCompleted(*id, *tool, *input));
            content.append(ContentBlock::toolUse(*id, *tool, *input));
            tools = true;
        }
        if (!text.isEmpty())
            content.append(ContentBlock::text(text));
        // Added even for an empty call, which then consists of this one event with no content and
        // "end_turn".
        events.append(ModelEvent::turnCompleted(content, tools ? QStringLiteral("tool_use") : QStringLiteral("end_turn")));
        scripts.append(events);
    }
    return scripts;
}

} // namespace wexly
