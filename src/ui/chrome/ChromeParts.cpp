// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/ChromeParts.h"

#include "domain/board/Board.h"
#include "domain/board/BoardEdge.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelStyleChanges.h"
#include "models/board/BoardModelStyles.h"
#include "ui/chrome/TableFormatBar.h"
#include "ui/chrome/TableLineHandles.h"
#include "ui/modes/ModeChooser.h"
#include "ui/structured/Cardinality.h"
#include "ui/style/AppearanceShelf.h"
#include "ui/style/ArrangementControl.h"
#include "ui/style/IconPicker.h"
#include "ui/style/StyleColorWell.h"
#include "ui/style/TextSpacingMenu.h"

#include <QtCore/QPointer>

namespace wexly {

namespace {

using Paint = NodeStyle::Paint;

// The colour of the selected edge as a paint; none while it has no colour of its own.
std::optional<Paint> edgePaint(const BoardModel& model)
{
    if (!model.selectedEdgeID())
        return std::nullopt;
    for (const BoardEdge& edge : model.board().edges) {
        // The id is safe to dereference because of the check above. A colour text that doesn't
        // parse counts as no colour.
        if (edge.id == *model.selectedEdgeID() && edge.color) {
            if (const auto parsed = NodeStyle::StyleColor::fromText(*edge.color))
                return Paint{Paint::Color{*parsed}};
        }
    }
    return std::nullopt;
}

// The fill (or the stroke's colour) the stylable selection agrees on; none when it differs.
std::optional<Paint> selectionPaint(const BoardModel& model, bool fill)
{
    // The outer optional tells whether a node has been seen, the inner one whether it has a paint.
    // With a single level, an unfilled node followed by a red one would look like agreement on
    // red; here the first stores "none" and the second differs from it.
    std::optional<std::optional<Paint>> agreed;
    for (const QUuid& id : selectedStylable(model)) {
        const BoardNode* node = model.board().node(id);
        if (!node)
            continue;
        const NodeStyle style = nodeStyle(*node);
        // For a stroke only its colour is compared, wrapped as a paint so that both cases have one
        // type.
        std::optional<Paint> paint = fill ? style.fill
                                          : (style.stroke ? std::optional(Paint{Paint::Color{style.stroke->color}})
                                                          : std::nullopt);
        if (agreed && *agreed != paint)
            return std::nullopt;
        agreed = paint;
    }
    // With no node seen the outer optional is still empty, which also gives none.
    return agreed.value_or(std::nullopt);
}

// A well over the board: the selected edge's colour for "線の色", the selection's stroke
// for "線", its fill otherwise.
QWidget* boardWell(BoardModel& model, const QString& name)
{
    // The name is both the well's name and the switch between its three jobs. It has to match
    // these strings exactly, as any other name makes a fill well.
    const bool edge = name == u"線の色";
    const bool stroke = name == u"線";
    const QPointer<BoardModel> board(&model);
    // Used for the first value and for each refresh, so both read the same property. It takes the
    // model as an argument and so keeps no reference to it.
    const auto value = [edge, stroke](const BoardModel& m) {
        return edge ? edgePaint(m) : selectionPaint(m, !stroke);
    };
    auto* well = new StyleColorWell(name, value(model), !edge, [board, edge, stroke](const std::optional<Paint>& paint, bool live) {
        if (!board)
            return;
        if (edge) {
            // An edge takes a plain colour only: no paint, or a paint of another sort, clears the
            // edge's own colour.
            const auto* colour = paint ? std::get_if<Paint::Color>(&paint->value) : nullptr;
            setEdgeColor(*board, colour ? std::optional(colour->color) : std::nullopt, live);
        } else if (stroke) {
            setStyleStroke(*board, paint, live);
        } else {
            setStyleFill(*board, paint, live);
        }
    });
    // The well is the context object of the three connections below, so its raw pointer is never
    // used after the well is gone.
    const auto refresh = [well, board, value] {
        if (board)
            well->setValue(value(*board));
    };
    QObject::connect(&model, &BoardModel::boardChanged, well, refresh);
    QObject::connect(&model, &BoardModel::selectionChanged, well, refresh);
    QObject::connect(&model, &BoardModel::selectedEdgeIDChanged, well, refresh);
    return well;
}

// The icon the selected shapes share; none when they differ or carry none.
std::optional<QString> sharedIcon(const BoardModel& model)
{
    // Two levels as in selectionPaint: a shape without an icon followed by one with an icon is a
    // difference. Nodes that aren't shapes are passed over, so a note selected with two shapes of
    // one icon doesn't hide that icon.
    std::optional<std::optional<QString>> agreed;
    for (const QUuid& id : model.selection()) {
        const BoardNode* node = model.board().node(id);
        if (!node || node->kind != NodeKind::shape)
            continue;
        const std::optional<QString> icon = node->iconName();
        if (agreed && *agreed != icon)
            return std::nullopt;
        agreed = icon;
    }
    return agreed.value_or(std::nullopt);
}

// Unlike boardWell it follows no signals: the shared icon is read once, when the button is made.
QWidget* iconPicker(BoardModel& model, Popover::Edge edge)
{
    const QPointer<BoardModel> board(&model);
    return new IconPickerButton(sharedIcon(model), [board](const std::optional<QString>& name) {
        if (board)
            setShapeIcon(*board, name);
    }, edge);
}

} // namespace

// The file palette scores with the command palette, above this folder: the project window
// puts its factory in place.
ChromeParts& ChromeParts::shared()
{
    // Made on the first call and kept for the rest of the run. The reference isn't const, so a
    // factory replaced through it is what later callers get.
    static ChromeParts parts = [] {
        ChromeParts made;
        made.modeChooser = [](CanvasInteraction& interaction) -> QWidget* { return new ModeChooser(interaction); };
        made.iconPickerButton = iconPicker;
        made.arrangementControl = [](BoardModel& board) -> QWidget* { return new ArrangementControl(board); };
        made.appearanceShelf = [](BoardModel& model) -> QWidget* { return new AppearanceShelf(model); };
        made.textSpacingMenu = [](BoardModel& model) -> QWidget* { return new TextSpacingMenu(model); };
        made.styleColorWell = [](BoardModel& model, const QString& name) { return boardWell(model, name); };
        made.cardinalityPicker = [](BoardModel& board, const QUuid& edge, bool atStart) -> QWidget* {
            // The edge is looked up when the picker is asked for, and null comes back when the
            // board no longer has it, so the caller has to check the result.
            for (const BoardEdge& e : board.board().edges)
                if (e.id == edge)
                    return new CardinalityPicker(board, e, atStart);
            return nullptr;
        };
        made.tableFormatBar = [](BoardModel& board, const QUuid& table) -> QWidget* {
            return new TableFormatBar(board, table);
        };
        made.tableLineHandles = [](BoardModel& board, const QUuid& table, QWidget* canvas) -> QWidget* {
            return new TableLineHandles(board, table, canvas);
        };
        return made;
    }();
    return parts;
}

} // namespace wexly
