// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The look setters of the context bar and the menus: each turns one control action into at
// most one activity of the person. Setting a look by a plain prop also removes the competing
// member of the node's "style" object, so the look set last wins.

#include "domain/board/EdgeStyle.h"
#include "domain/board/ShapeStyle.h"
#include "domain/board/TextSettings.h"
#include "domain/content/BoardFont.h"
#include "domain/content/NodeStyle.h"
#include "domain/content/TextList.h"
#include "domain/json/JSONValue.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class BoardModel;

// The props patch that removes these keys from the node's style object: "style" without
// them, or null when nothing remains; empty when the node, its style or the keys are absent.
JSONObject clearingStyle(const BoardModel& model, const QUuid& id, const QStringList& keys);

// ---- nodes
void setColor(BoardModel& model, const QString& color);
void setFrameColor(BoardModel& model, const QUuid& id, const std::optional<QString>& color);
void setFontFamily(BoardModel& model, BoardFont family);
void toggleTextEmphasis(BoardModel& model, TextEmphasis emphasis);
void toggleTextDecoration(BoardModel& model, const QString& name);
void setTextAlign(BoardModel& model, TextAlign align);
void setTextVerticalAlign(BoardModel& model, const QString& position);
void setTextSizing(BoardModel& model, TextSizing sizing);
void setTextColor(BoardModel& model, const QString& color);
void setTextList(BoardModel& model, const std::optional<TextListStyle>& style,
                 const std::optional<QList<QUuid>>& ids = std::nullopt);
void setShapeStyle(BoardModel& model, ShapeStyle style);
void setShapeColor(BoardModel& model, const QString& color);
void setShapeIcon(BoardModel& model, const std::optional<QString>& name);
void stepFontSize(BoardModel& model, bool up);
void setTextSize(BoardModel& model, const QString& step, const std::optional<QList<QUuid>>& ids = std::nullopt);
void setFontSize(BoardModel& model, double size, const std::optional<QList<QUuid>>& ids = std::nullopt);
// The one effective font size the selected text-bearing nodes share, or none.
std::optional<double> selectedFontSize(const BoardModel& model);

// ---- the selected edge
void setEdgeColor(BoardModel& model, const std::optional<NodeStyle::StyleColor>& color, bool continuous);
void setEdgeWidth(BoardModel& model, std::optional<double> width);
void setEdgeDash(BoardModel& model, EdgeDash dash);
void setEdgeArrow(BoardModel& model, EdgeArrow arrow);
void setEdgeRoute(BoardModel& model, EdgeRouteStyle route);
void setEdgeKind(BoardModel& model, EdgeKind kind);

} // namespace wexly
