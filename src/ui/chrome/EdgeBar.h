// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The bar beside the selected line: its route shape and kind (or, for an entity relation, its
// end multiplicities and their swap), colour, width, dash and arrowheads, label and deletion.
// It reads the selected edge anew whenever it is built; every change goes through the board.

#include "domain/board/EdgeStyle.h"
#include "ui/chrome/ChromeBar.h"

#include <QtCore/QList>
#include <QtGui/QImage>

#include <optional>

namespace wexly {

class BoardModel;
struct BoardEdge;
struct PopUpItem;

// The small picture of a dash with its arrowheads: 26 × 12 points, black on clear, cached.
namespace EdgeStylePreview {
const QImage& image(EdgeDash dash, EdgeArrow arrows);
qsizetype cacheSize();
} // namespace EdgeStylePreview

class EdgeBar final : public ChromeBar {
    Q_OBJECT
public:
    explicit EdgeBar(BoardModel& board, QWidget* parent = nullptr);

    // The selected edge, if the board still has it.
    static std::optional<BoardEdge> selectedEdge(const BoardModel& board);
    // The menus' entries for the edge shown (none: no selected edge).
    static QList<PopUpItem> widthItems(BoardModel& board);
    static QList<PopUpItem> styleItems(BoardModel& board);
    static QList<PopUpItem> kindItems(BoardModel& board);
    // The label button's title.
    static QString labelTitle(const std::optional<BoardEdge>& edge);
    // The route style whose button is highlighted.
    static std::optional<EdgeRouteStyle> highlightedRoute(const std::optional<BoardEdge>& edge);

private:
    BoardModel& m_board;
};

} // namespace wexly
