// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The bar above the selected nodes: one row of the groups that fit the selection (colours,
// appearance, text, per-kind controls, arrangement, connecting, wrapping, comments, more and
// the request to the AI), each shown by a condition on the selection.

#include "ui/chrome/ChromeBar.h"
#include "ui/design/Popover.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace wexly {

class BoardModel;
class ProjectSeams;
class TerminalsModel;

class SelectionBar final : public ChromeBar {
    Q_OBJECT
public:
    // The groups of the row, in their order.
    enum class Group {
        noteColors,
        shapeStyle,
        appearance,
        text,
        diagramItem,
        entityHint,
        arrangement,
        questionDisplay,
        frame,
        table,
        chart,
        slide,
        connect,
        deck,
        wrap,
        comments,
        more,
        divider,
        ask,
    };

    SelectionBar(BoardModel& board, ProjectSeams& seams, Popover::Edge popoverEdge = Popover::Edge::bottom,
                 const TerminalsModel* terminals = nullptr, QWidget* parent = nullptr);

    // The groups present for the board's selection now.
    static QList<Group> groups(const BoardModel& board);
    // The colour the note swatches ring: the one colour of the selected notes, if they share one.
    static std::optional<QString> noteColor(const BoardModel& board);
    // The open threads on a node.
    static qsizetype openThreads(const BoardModel& board, const QUuid& id);

    const QList<Group>& shownGroups() const { return m_groups; }

private:
    void build();

    BoardModel& m_board;
    ProjectSeams& m_seams;
    Popover::Edge m_popoverEdge;
    const TerminalsModel* m_terminals;
    QList<Group> m_groups;
};

} // namespace wexly
