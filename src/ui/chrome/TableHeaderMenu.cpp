// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/TableHeaderMenu.h"

#include "domain/table/TableMetrics.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelTables.h"
#include "ui/chrome/BarControls.h"
#include "ui/design/Appearance.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtCore/QPointer>

namespace wexly {

// Lists the header choices of a table with its present one ticked, and opens that list from a
// button on the bar. Choosing an entry goes through setTableHeader(), which gets the board and the
// choice but no table id, so the given node decides only the tick. The button keeps the table's id
// instead of the node and looks it up at each click; if the table or the board is gone by then, no
// menu opens.
QList<PopUpItem> TableHeaderMenu::items(BoardModel& model, const BoardNode& table)
{
    const QPointer<BoardModel> board(&model);
    const TableMetrics::Header current = TableMetrics::header(table.props);
    QList<PopUpItem> out;
    for (const TableMetrics::Header choice : allCases<TableMetrics::Header>()) {
        PopUpItem item = PopUpItem::action(TableMetrics::label(choice), choice == current, false, [board, choice] {
            if (board)
                setTableHeader(*board, choice);
        });
        if (item.checked)
            item.icon = SymbolIcon::icon(QStringLiteral("checkmark"), Theme::resolve(Theme::text(), Appearance::applicationIsDark()), 12);
        out.append(item);
    }
    return out;
}

Button* TableHeaderMenu::make(BoardModel& model, const BoardNode& table)
{
    // No action is passed here; the click is connected below, where the handler can use the
    // finished face to place the menu under it.
    Button* face = BarControls::barButton(QStringLiteral("tablecells"), QStringLiteral("見出し"), {});
    face->setObjectName(QStringLiteral("tableHeaderMenu"));
    face->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    HoverName::install(face, TableMetrics::label(TableMetrics::header(table.props)), HoverName::Edge::top);
    const QPointer<BoardModel> board(&model);
    const QUuid id = table.id;
    QObject::connect(face, &QAbstractButton::clicked, face, [face, board, id] {
        // The table as it is when the menu opens.
        const BoardNode* now = board ? board->board().node(id) : nullptr;
        if (now)
            PopUpMenu::show(items(*board, *now), face->mapToGlobal(QPoint(0, face->height())));
    });
    return face;
}

} // namespace wexly
