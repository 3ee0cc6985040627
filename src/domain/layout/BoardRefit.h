// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The size refit of a node after an update merged new props into it and possibly gave it
// a new frame: text, notes, shapes, ask cards, tables and entity boxes get the size their
// content needs, by rules of their own. The origin never moves; frames and the other kinds
// are left alone.

#include "domain/board/BoardNode.h"

#include <optional>

namespace wexly {

// What the update knew of the node before it ran.
struct RefitBefore {
    QString text;    // the node's text
    JSONObject props;
    Size size;       // the size of its frame
};

// `commandProps`: the props map the update carried (only the keys it names matter);
// `givenFrame`: the frame the update carried, as given.
void refitAfterUpdate(BoardNode& node, const std::optional<JSONObject>& commandProps,
                      const std::optional<Rect>& givenFrame, const RefitBefore& before);

} // namespace wexly
