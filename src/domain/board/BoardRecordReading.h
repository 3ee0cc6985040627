// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Board records decoded straight from a parsed document (json/JSONDOM.h), without a value
// tree of the whole text. Each reader takes only the well-formed record and answers nothing
// for anything else, recording no error: the caller then decodes a value tree of the same
// element with the value-tree decoders (JSONCoding.h), which accept exactly the same records
// and give the error, its key path and its message.

#include "domain/board/Activity.h"
#include "domain/board/Board.h"
#include "domain/json/JSONCoding.h"
#include "domain/json/JSONDOM.h"

#include <optional>
#include <vector>

namespace wexly {

class BoardRecordReader {
public:
    // The size of the document sizes the cache of its short texts.
    BoardRecordReader(DateRule rule, qsizetype documentBytes) : m_rule(rule), m_texts(documentBytes) {}

    std::optional<Board> board(simdjson::dom::element json);
    std::optional<Activity> activity(simdjson::dom::element json);

    // Into a record just made: on failure it is left partly read, to be thrown away.
    bool read(simdjson::dom::element json, BoardNode& out);
    bool read(simdjson::dom::element json, BoardEdge& out);
    bool read(simdjson::dom::element json, Viewport& out);
    bool read(simdjson::dom::element json, Author& out);
    bool read(simdjson::dom::element json, Rect& out);
    bool read(simdjson::dom::element json, Date& out);
    bool read(simdjson::dom::element json, QUuid& out);
    bool read(simdjson::dom::element json, QString& out);
    bool read(simdjson::dom::element json, double& out);
    bool read(simdjson::dom::element json, qint64& out);
    bool read(simdjson::dom::element json, bool& out);
    bool read(simdjson::dom::element json, JSONObject& out);
    // Databases and comments are few: they go through a value tree of their own element.
    bool read(simdjson::dom::element json, BoardDatabase& out);
    bool read(simdjson::dom::element json, QList<BoardDatabase>& out);
    bool read(simdjson::dom::element json, QList<BoardComment>& out);

    // The value tree of an element, sharing this reader's texts.
    JSONValue valueOf(simdjson::dom::element json) { return jsonValue(json, m_texts); }

private:
    template <typename E>
    bool readEnum(simdjson::dom::element json, E& out);
    template <typename T>
    bool readList(simdjson::dom::element json, T& out);
    template <typename T>
    bool readMap(simdjson::dom::element json, IdMap<std::optional<T>>& out);
    template <typename T>
    bool readThroughValue(simdjson::dom::element json, T& out);

    // The last dates read in the writer's form, by a hash of their text.
    struct DateSlot {
        char text[20];
        Date date;
        bool filled = false;
    };

    DateRule m_rule;
    JSONTextCache m_texts;
    std::vector<DateSlot> m_dates;
};

} // namespace wexly
