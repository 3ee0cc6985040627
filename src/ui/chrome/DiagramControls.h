// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small controls of the selection bar for shapes and diagram frames: the outline, fill and icon
// of the selected shapes, the menu that switches a frame's structured mode, the two direction
// buttons of a diagram, and a menu that picks one band name (a card's lane or step).

#include "domain/board/BoardMode.h"
#include "domain/board/BoardNode.h"
#include "domain/board/ShapeStyle.h"
#include "ui/design/PopUpMenu.h"
#include "ui/design/Popover.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace wexly {

class BoardModel;
class Button;

namespace DiagramControls {

// The selected shapes' common values: none when they differ (or no shape is selected).
std::optional<ShapeStyle> sharedShapeStyle(const BoardModel& board);
std::optional<QString> sharedShapeColor(const BoardModel& board);
// The common icon, when it is a name; none when mixed or when the shapes have none.
std::optional<QString> sharedShapeIcon(const BoardModel& board);
// An icon prop as compared: trimmed, lower case, without a leading "lucide:".
QString normalizedIcon(const QString& name);
QString shapeSymbol(ShapeStyle style);

// Style toggles, the fill picker and the icon picker of the selected shapes.
QWidget* shapeControls(BoardModel& board, Popover::Edge edge);

// The mode menu of a frame: the offered modes, a divider and the way back to a plain frame.
Button* modePicker(BoardModel& board, const BoardNode& frame);
QList<PopUpItem> modeItems(BoardModel& board, const BoardNode& frame);

// The right and down buttons of a diagram frame, the current one marked.
QWidget* directionPicker(BoardModel& board, const BoardNode& frame, ModeDirection current);
QString directionName(std::optional<BoardMode> mode, ModeDirection direction);

// A menu picking one of `options`; the empty option reads "未分類".
Button* fieldMenu(const QString& title, const QString& value, const QStringList& options,
                  std::function<void(const QString&)> pick);
QList<PopUpItem> fieldItems(const QString& value, const QStringList& options, std::function<void(const QString&)> pick);
// The face's two runs: the looked-up title with two spaces, and the value.
std::pair<QString, QString> fieldLabel(const QString& title, const QString& value);

} // namespace DiagramControls

} // namespace wexly
