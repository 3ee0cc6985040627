// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Board records written straight into JSON text, in the form of the value-tree encoders
// (JSONCoding.h): keys sorted, optional keys left out, the container's date rule. Nothing is
// built in between, except for the few databases and comments, which go through their own
// value trees.

#include "domain/board/Activity.h"
#include "domain/board/Board.h"
#include "domain/json/JSONCoding.h"
#include "domain/json/JSONTextWriter.h"

namespace wexly {

class BoardRecordWriter {
public:
    BoardRecordWriter(JSONTextWriter& out, DateRule rule) : m_out(out), m_rule(rule) {}

    // Each returns false when a number that is not finite leaves the text unusable.
    // The board's own viewport, or the given one in its place.
    bool write(const Board& board, const Viewport* viewport = nullptr);
    bool write(const BoardNode& node);
    bool write(const BoardEdge& edge);
    bool write(const Activity& activity);
    bool write(const Viewport& viewport);
    void write(const Author& author);
    bool write(const Rect& rect);
    bool write(const Date& date);

private:
    template <typename T>
    bool writeMap(const IdMap<std::optional<T>>& map);

    JSONTextWriter& m_out;
    DateRule m_rule;
};

} // namespace wexly
