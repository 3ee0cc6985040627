// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The floating bar of a table's cells: family, size, emphasis, colours, alignment, fill,
// merging, the row and column menus and the header and clearing commands, in one row. It
// keeps no state: every current value is read from the board each time the row is built,
// and every control hands its change to the board's table operations.

#include "domain/board/BoardNode.h"
#include "domain/content/TextFace.h"
#include "domain/table/TableMetrics.h"
#include "domain/table/TableStyles.h"
#include "ui/chrome/ChromeBar.h"
#include "ui/chrome/SwatchPicker.h"
#include "ui/design/PopUpMenu.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class BoardModel;
class NodeState;

class TableFormatBar final : public ChromeBar {
    Q_OBJECT
public:
    // The values the row is built from, read from the board.
    struct Current {
        TextFace face;
        double size = 12;
        std::optional<BoardNode> node;
        std::optional<TableMetrics::CellRange> range;
        std::optional<QString> topLeftFill;
        std::optional<TableMetrics::CellStyle> topLeftStyle;
        bool editing = false;
    };

    TableFormatBar(BoardModel& board, const QUuid& id, QWidget* parent = nullptr);

    const QUuid& id() const { return m_id; }
    static Current current(BoardModel& board, const QUuid& id);
    // How often the row was built.
    int builds() const { return m_builds; }

    // The menus' entries, as they show when opened.
    static QList<PopUpItem> sizeItems(BoardModel& board, const QUuid& id, double size);
    static QList<PopUpItem> highlightItems(BoardModel& board, const QUuid& id, const std::optional<QString>& current);
    static QList<PopUpItem> alignItems(BoardModel& board, const QUuid& id,
                                       const std::optional<TableMetrics::CellStyle>& style);
    static QList<PopUpItem> axisItems(BoardModel& board, const QUuid& id, bool rows);
    static QList<PopUpItem> moreItems(BoardModel& board, const QUuid& id, const Current& current);
    // The alignment menu's face symbol.
    static QString alignSymbol(const std::optional<TableMetrics::CellStyle>& style);
    // The fill picker's choices: none, then the note colours.
    static QList<SwatchPicker::Option> fillOptions();
    // A text colour picked from the menu is one step; each one the colour panel reports
    // joins the previous within the merge window.
    static void pickTextColor(BoardModel& board, const QUuid& id, const QString& color);

    // Builds the row again from the board.
    void rebuild();

private:
    void rebuildLater();
    void follow(NodeState* state);

    QPointer<BoardModel> m_board;
    QUuid m_id;
    QPointer<NodeState> m_state;
    bool m_pending = false;
    int m_builds = 0;
};

} // namespace wexly
