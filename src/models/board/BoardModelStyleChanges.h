// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The appearance panel's changes of the "style" object: container looks (fill, stroke,
// corners, shadow, opacity, image fit) of the stylable selection and text looks (line
// height, letter spacing, weight) of the selected text; and the table grid and colour scale
// of the selected tables. A change that alters no node records nothing. The style is written
// back in its typed form, so keys it does not know are dropped.

#include "domain/board/BoardNode.h"
#include "domain/content/NodeStyle.h"
#include "domain/table/TableColorScale.h"
#include "domain/table/TableMetrics.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>
#include <optional>

namespace wexly {

class BoardModel;

// The selected nodes that take container looks, in selection order.
QList<QUuid> selectedStylable(const BoardModel& model);
// The selected notes, texts and shapes, in selection order.
QList<QUuid> selectedStyledText(const BoardModel& model);
// Notes, shapes, tables and images that are no preset parts, and plain frames.
bool takesContainerStyle(const BoardNode& node);

// Changes the style of the given nodes (none: the stylable selection) as one step; with a
// merge key, quick repeats fold into that step.
void changeStyle(BoardModel& model, const std::optional<QList<QUuid>>& ids, const QString& summary,
                 const std::optional<QString>& mergeKey, const std::function<void(NodeStyle&)>& change);

enum class ShadowPreset { none, soft, strong };

// The shadows a preset stands for (none for `none`).
QList<NodeStyle::Shadow> presetShadows(ShadowPreset preset);
// The preset whose shadows are exactly these; `none` for no shadows, nothing for others.
std::optional<ShadowPreset> shadowPresetOf(const QList<NodeStyle::Shadow>& shadows);
// The preset a style shows; without any shadow setting, nothing when the kind draws a shadow
// of its own (`defaultShadow`) and `none` otherwise.
std::optional<ShadowPreset> shadowPresetOf(const NodeStyle& style, bool defaultShadow);

// `live`: streamed from the system colour panel while the person adjusts it.
void setStyleFill(BoardModel& model, const std::optional<NodeStyle::Paint>& paint, bool live);
void setStyleStroke(BoardModel& model, const std::optional<NodeStyle::Paint>& paint, bool live);
void setStrokeWidth(BoardModel& model, double width);
void setStrokeDash(BoardModel& model, NodeStyle::Stroke::Dash dash);
void setCornerRadius(BoardModel& model, double radius);
void setShadowPreset(BoardModel& model, ShadowPreset preset);
// In percent: 100 and more is fully opaque.
void setStyleOpacity(BoardModel& model, double percent);
void setImageFit(BoardModel& model, NodeStyle::ImageFit fit);
// Container looks back to the defaults; the text looks stay.
void resetAppearance(BoardModel& model);
void setLineHeight(BoardModel& model, std::optional<double> value);
void setLetterSpacing(BoardModel& model, std::optional<double> value);

// The weight of the selected text; a strong emphasis gives way to it.
void setTextWeight(BoardModel& model, std::optional<qint64> weight);
void setTableGrid(BoardModel& model, TableMetrics::Grid grid);
void setTableColorScale(BoardModel& model, const std::optional<TableColorScale>& scale);

} // namespace wexly
