// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// After an update has merged props into a node and perhaps given it a new frame, the node's
// size is brought back in line with its content, by rules of its own for each kind: text,
// notes, shapes, questions and actions, tables and entities. The origin never moves and
// nothing fails; frames and the other kinds are left alone (frames are laid out later).

#include "board/BoardNode.h"
#include "core/Geometry.h"
#include "json/JSONValue.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace wexly::Refit {

// What the update remembered of the node before it merged anything.
struct Before {
    QString text;     // BoardNode::text()
    JSONObject props; // the whole props map
    Size size;        // the frame's size

    friend bool operator==(const Before&, const Before&) = default;
};

// The snapshot an update takes before it changes the node.
Before before(const BoardNode& node);

// Refits `node` in place. `commandProps`: the props map the update carried (only which keys
// it names matters; a key given null counts); `givenFrame`: the rectangle the update carried,
// as given (its size taken by magnitude, before the minimum size was applied).
void afterUpdate(BoardNode& node, const std::optional<JSONObject>& commandProps,
                 const std::optional<Rect>& givenFrame, const Before& before);

// Whether the keys of an update affect how text is set: "size", "fontSize", "emphasis",
// "font", "list", "style" or "sizing".
bool touchesStyle(const JSONObject& commandProps);

// ---- content sizes
// The sizes that entities and ask cards need, from their own metrics. Nothing means the
// metrics are not there to ask, and the caller keeps the node's size.

// An entity box: its title and one row per column.
std::optional<Size> entitySize(const JSONObject& props);
// A question card at a width (32 for one shown as a comment pin).
std::optional<double> questionHeight(const JSONObject& props, double width);
// An action card at a width.
std::optional<double> actionHeight(const JSONObject& props, double width);

// A question card: 32 x 32 as a comment pin, else its width kept within 220...420 and the
// height it needs there (the current height while that cannot be measured).
Size questionSize(const JSONObject& props, double width, Size current);
// An action card: its width kept within 160...420 and the height it needs there.
Size actionSize(const JSONObject& props, double width, Size current);

} // namespace wexly::Refit
