// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One-shot arrangement of a selection: align, space evenly, line up in a row, a column or
// a grid, or lay out as a flowchart or a tree along the edges among the selected items.
// Plans are computed on a board value and carried out by the caller as board commands.

#include "domain/board/BoardCommand.h"
#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

struct Author;
struct Board;
struct BoardNode;

struct BoardArrangement {
    // Cases in the order the arrangement controls list them; raw values are the names.
    enum Case {
        left,
        centerX,
        right,
        top,
        centerY,
        bottom,
        horizontalSpacing,
        verticalSpacing,
        row,
        column,
        grid,
        flow,
        tree,
    };
    Case value = left;

    constexpr BoardArrangement(Case c = left) : value(c) {}

    struct Plan {
        IdMap<Rect> frames;           // target frame of every root, changed or not
        QList<BoardCommand> commands; // empty when nothing moves

        // The plan's commands followed by those that grow the roots' parent frame around
        // its contents after the change.
        QList<BoardCommand> growingParents(const Board& board, const Author& author) const;

        friend bool operator==(const Plan&, const Plan&) = default;
    };

    static QList<BoardArrangement> allCases();
    static std::optional<BoardArrangement> fromRawValue(QStringView text);
    QString rawValue() const;
    QString label() const;  // looked up in the current locale
    QString symbol() const; // system symbol name of the button

    // The selected nodes without a selected ancestor, in board order.
    static QList<BoardNode> roots(const Board& board, const QList<QUuid>& selection);
    // Why the selection cannot be arranged at all; nothing when it can.
    static std::optional<QString> unavailableReason(const Board& board, const QList<QUuid>& selection);
    // Nothing when the selection cannot be arranged or this arrangement does not apply.
    std::optional<Plan> plan(const Board& board, const QList<QUuid>& selection, double gap) const;

    friend bool operator==(BoardArrangement, BoardArrangement) = default;
};

inline size_t qHash(BoardArrangement a, size_t seed = 0) noexcept { return ::qHash(int(a.value), seed); }

} // namespace wexly
