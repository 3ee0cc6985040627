// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelStyleChanges.h"

#include "domain/board/BoardLookup.h"
#include "domain/board/BoardMode.h"
#include "models/board/BoardModel.h"
#include "models/board/NodeState.h"

#include <cmath>

namespace wexly {

namespace {

using Paint = NodeStyle::Paint;
using Stroke = NodeStyle::Stroke;

// An empty style becomes a null JSON value instead of an empty object, so a node whose last
// override was cleared is patched with null under its style key.
JSONValue styleValue(const NodeStyle& style) { return style.isEmpty() ? JSONValue() : style.json(); }

// Sends nothing for an empty list, so a selection that yields no commands never reaches act. The
// functions that build their own command lists, such as setTextWeight and setTableGrid, end here.
void actIfAny(BoardModel& model, const QList<BoardCommand>& commands, const QString& summary)
{
    if (!commands.isEmpty())
        (void)model.act(commands, summary, false);
}

NodeStyle::StyleColor ink3() { return *NodeStyle::StyleColor::token(QStringLiteral("ink3")); }

QList<QUuid> selectedTables(const BoardModel& model)
{
    QList<QUuid> ids;
    for (const QUuid& id : model.selection()) {
        const BoardNode* node = model.board().node(id);
        if (node && node->kind == NodeKind::table)
            ids.append(id);
    }
    return ids;
}

// Turns a live flag into the merge key for changeStyle: true with "fill" gives "fill", false gives
// no key, and changeStyle then takes its keyless call to act.
std::optional<QString> liveKey(bool live, const char* key)
{
    return live ? std::optional(QString::fromLatin1(key)) : std::nullopt;
}

} // namespace

// Decides which nodes receive fill, stroke, shadow and similar box styling. Text nodes fall to the
// default case and are refused, and parts of a preset are refused even when their kind is listed.
bool takesContainerStyle(const BoardNode& node)
{
    switch (node.kind) {
    case NodeKind::note:
    case NodeKind::shape:
    case NodeKind::table:
    case NodeKind::image:
        return !node.isPresetPart();
    // A frame qualifies only when it is plain: a preset, a role, a mode, or being a slide or deck
    // each rules it out.
    case NodeKind::frame:
        return !node.preset() && !node.role() && !mode(node) && !isSlide(node) && !isDeck(node);
    default:
        return false;
    }
}

QList<QUuid> selectedStylable(const BoardModel& model)
{
    QList<QUuid> ids;
    for (const QUuid& id : model.selection()) {
        // Through the states' index, so a selection of every node stays linear.
        const NodeState* state = model.state(id);
        const BoardNode* node = state ? &state->node() : model.board().node(id);
        if (node && takesContainerStyle(*node))
            ids.append(id);
    }
    return ids;
}

// Overlaps with selectedStylable without being a subset of it: text nodes appear only here, and
// notes and shapes are taken without the preset part test.
QList<QUuid> selectedStyledText(const BoardModel& model)
{
    QList<QUuid> ids;
    for (const QUuid& id : model.selection()) {
        const BoardNode* node = model.board().node(id);
        if (node && (node->kind == NodeKind::note || node->kind == NodeKind::text || node->kind == NodeKind::shape))
            ids.append(id);
    }
    return ids;
}

// Common path of the style setters. Each target's stored style is copied, edited by the callback
// and compared with the original, and the resulting updates go to the model in a single act call.
// Without ids the targets are the selected nodes that take container styling; a given but empty
// list means no targets, not that fallback. The callback runs once per node found, so it must work
// from the style it is handed.
void changeStyle(BoardModel& model, const std::optional<QList<QUuid>>& ids, const QString& summary,
                 const std::optional<QString>& mergeKey, const std::function<void(NodeStyle&)>& change)
{
    const QList<QUuid> targets = ids ? *ids : selectedStylable(model);
    QList<BoardCommand> commands;
    for (const QUuid& id : targets) {
        const BoardNode* node = model.board().node(id);
        if (!node)
            continue;
        const NodeStyle stored = nodeStyle(*node);
        NodeStyle changed = stored;
        change(changed);
        // Nodes the edit leaves equal produce no command, so choosing the value already in place
        // does nothing.
        if (changed == stored)
            continue;
        // The patch carries the whole resulting style, so the callback has to leave fields it does
        // not mean to change as they were.
        commands.append(BoardCommand::update(id, JSONObject{{QStringLiteral("style"), styleValue(changed)}}));
    }
    if (commands.isEmpty())
        return;
    if (mergeKey)
        model.act(commands, summary, *mergeKey);
    else
        (void)model.act(commands, summary, false);
}

void setStyleFill(BoardModel& model, const std::optional<Paint>& paint, bool live)
{
    changeStyle(model, std::nullopt, QStringLiteral("塗りを変える"), liveKey(live, "fill"),
                [&](NodeStyle& style) { style.fill = paint; });
}

void setStyleStroke(BoardModel& model, const std::optional<Paint>& paint, bool live)
{
    changeStyle(model, std::nullopt, QStringLiteral("線を変える"), liveKey(live, "stroke"), [&](NodeStyle& style) {
        // No paint removes the stroke override altogether, unlike Paint::None below, which stores
        // a stroke of width 0.
        if (!paint) {
            style.stroke.reset();
            return;
        }
        const double width = style.stroke ? style.stroke->width : 1;
        const Stroke::Dash dash = style.stroke ? style.stroke->dash : Stroke::Dash::solid;
        if (const auto* color = std::get_if<Paint::Color>(&paint->value)) {
            // Picking a colour brings back a stroke hidden by width 0. A dashed stroke of width 4
            // set to None keeps its colour and dash at width 0; a colour chosen next gives width 1
            // with the same dash, as the 4 was not kept.
            style.stroke = Stroke{color->color, width == 0 ? 1 : width, dash};
        } else if (std::holds_alternative<Paint::None>(paint->value)) {
            style.stroke = Stroke{style.stroke ? style.stroke->color : ink3(), 0, dash};
        }
        // A gradient is no stroke colour: the style stays.
    });
}

void setStrokeWidth(BoardModel& model, double width)
{
    // NaN and infinities are dropped before any node is touched.
    if (!std::isfinite(width))
        return;
    changeStyle(model, std::nullopt, QStringLiteral("線の太さを変える"), std::nullopt, [&](NodeStyle& style) {
        if (!style.stroke)
            style.stroke = Stroke{ink3(), width, Stroke::Dash::solid};
        else
            style.stroke->width = width;
    });
}

void setStrokeDash(BoardModel& model, Stroke::Dash dash)
{
    changeStyle(model, std::nullopt, QStringLiteral("線の種類を変える"), std::nullopt, [&](NodeStyle& style) {
        if (!style.stroke) {
            style.stroke = Stroke{ink3(), 1, dash};
            return;
        }
        style.stroke->dash = dash;
        // A dash on a zero-width stroke would not show, so the width is raised to 1.
        if (style.stroke->width == 0)
            style.stroke->width = 1;
    });
}

void setCornerRadius(BoardModel& model, double radius)
{
    if (!std::isfinite(radius))
        return;
    // The merge key is passed on every call here, with no live flag to choose it.
    changeStyle(model, std::nullopt, QStringLiteral("角の半径を変える"), QStringLiteral("radius"),
                [&](NodeStyle& style) { style.radius = NodeStyle::Radius(radius); });
}

QList<NodeStyle::Shadow> presetShadows(ShadowPreset preset)
{
    switch (preset) {
    case ShadowPreset::none: return {};
    case ShadowPreset::soft: return {{0, 2, 8, 0, NodeStyle::StyleColor::rgba(0, 0, 0, 0.12)}};
    case ShadowPreset::strong: return {{0, 10, 28, 0, NodeStyle::StyleColor::rgba(0, 0, 0, 0.2)}};
    }
    return {};
}

std::optional<ShadowPreset> shadowPresetOf(const QList<NodeStyle::Shadow>& shadows)
{
    // Every preset has at most one shadow: longer lists are none of them, however long.
    if (shadows.size() > 1)
        return std::nullopt;
    // Matching is by exact equality with the preset's list, so a soft shadow with any one value
    // altered matches nothing and yields nullopt.
    for (const ShadowPreset preset : {ShadowPreset::none, ShadowPreset::soft, ShadowPreset::strong}) {
        if (presetShadows(preset) == shadows)
            return preset;
    }
    return std::nullopt;
}

std::optional<ShadowPreset> shadowPresetOf(const NodeStyle& style, bool defaultShadow)
{
    // An empty list is ambiguous by itself: with shadowNone it is an explicit choice and maps to
    // the none preset, without it the style says nothing about shadows and defaultShadow decides.
    // A default shadow corresponds to no preset, hence nullopt.
    if (!style.shadows.isEmpty() || style.shadowNone)
        return shadowPresetOf(style.shadows);
    return defaultShadow ? std::nullopt : std::optional(ShadowPreset::none);
}

void setShadowPreset(BoardModel& model, ShadowPreset preset)
{
    const QList<NodeStyle::Shadow> shadows = presetShadows(preset);
    changeStyle(model, std::nullopt, QStringLiteral("影を変える"), std::nullopt, [&](NodeStyle& style) {
        style.shadows = shadows;
        // The flag records that the empty list was chosen. Without it, the none preset would read
        // back as an unset shadow.
        style.shadowNone = preset == ShadowPreset::none;
    });
}

void setStyleOpacity(BoardModel& model, double percent)
{
    // Only NaN is refused, since the clamping below copes with infinities.
    if (std::isnan(percent))
        return;
    changeStyle(model, std::nullopt, QStringLiteral("不透明度を変える"), QStringLiteral("opacity"),
                [&](NodeStyle& style) {
                    // Full opacity is stored as no override. 40 becomes 0.4, 100 or 130 clears the
                    // field, and -5 becomes 0.
                    if (percent >= 100)
                        style.opacity.reset();
                    else
                        style.opacity = std::max(percent, 0.0) / 100;
                });
}

void setImageFit(BoardModel& model, NodeStyle::ImageFit fit)
{
    QList<QUuid> images;
    for (const QUuid& id : selectedStylable(model))
        if (model.board().node(id)->kind == NodeKind::image)
            images.append(id);
    // The list is passed even when empty, so a selection without images changes nothing.
    changeStyle(model, images, QStringLiteral("画像の収め方を変える"), std::nullopt, [&](NodeStyle& style) {
        if (fit == NodeStyle::ImageFit::contain)
            style.fit.reset();
        else
            style.fit = fit;
    });
}

// Starts from a blank style and copies back the text fields, so everything else, such as fill,
// stroke, radius, shadows and opacity, is dropped. A text field added to NodeStyle must be copied
// here too, or a reset will erase it.
void resetAppearance(BoardModel& model)
{
    changeStyle(model, std::nullopt, QStringLiteral("既定の見た目に戻す"), std::nullopt, [](NodeStyle& style) {
        NodeStyle reset;
        reset.font = style.font;
        reset.size = style.size;
        reset.weight = style.weight;
        reset.color = style.color;
        reset.lineHeight = style.lineHeight;
        reset.letterSpacing = style.letterSpacing;
        reset.italic = style.italic;
        reset.underline = style.underline;
        style = reset;
    });
}

void setLineHeight(BoardModel& model, std::optional<double> value)
{
    // No value is valid and clears the override; only a non-finite number is rejected.
    if (value && !std::isfinite(*value))
        return;
    changeStyle(model, selectedStyledText(model), QStringLiteral("行間を変える"), std::nullopt,
                [&](NodeStyle& style) { style.lineHeight = value; });
}

void setLetterSpacing(BoardModel& model, std::optional<double> value)
{
    if (value && !std::isfinite(*value))
        return;
    changeStyle(model, selectedStyledText(model), QStringLiteral("文字間隔を変える"), std::nullopt,
                [&](NodeStyle& style) {
                    // Zero spacing is stored as no override, the same as passing no value.
                    if (value && *value != 0)
                        style.letterSpacing = value;
                    else
                        style.letterSpacing.reset();
                });
}

// Builds its commands itself because one patch may have to change both style and emphasis, while
// changeStyle writes style alone. Nodes that already have the weight still get a command.
void setTextWeight(BoardModel& model, std::optional<qint64> weight)
{
    QList<BoardCommand> commands;
    for (const QUuid& id : selectedStyledText(model)) {
        const BoardNode* node = model.board().node(id);
        NodeStyle style = nodeStyle(*node);
        style.weight = weight;
        JSONObject patch{{QStringLiteral("style"), styleValue(style)}};
        // Strong emphasis is nulled in the same update, leaving the weight in the style as the one
        // setting.
        if (node->emphasis() == TextEmphasis::strong)
            patch.insert(QStringLiteral("emphasis"), JSONValue());
        commands.append(BoardCommand::update(id, std::move(patch)));
    }
    actIfAny(model, commands, QStringLiteral("文字の太さを変える"));
}

void setTableGrid(BoardModel& model, TableMetrics::Grid grid)
{
    QList<BoardCommand> commands;
    for (const QUuid& id : selectedTables(model)) {
        if (TableMetrics::grid(model.board().node(id)->props) == grid)
            continue;
        // Grid::all is written as null, other grids by their string form.
        const JSONValue value = grid == TableMetrics::Grid::all ? JSONValue() : JSONValue(TableMetrics::toString(grid));
        commands.append(BoardCommand::update(id, JSONObject{{QStringLiteral("grid"), value}}));
    }
    actIfAny(model, commands, TableMetrics::label(grid));
}

void setTableColorScale(BoardModel& model, const std::optional<TableColorScale>& scale)
{
    QList<BoardCommand> commands;
    for (const QUuid& id : selectedTables(model)) {
        const std::optional<TableColorScale> current =
            TableColorScale::fromJSON(model.board().node(id)->props.find(u"colorScale"));
        // Tables already holding an equal scale are skipped, which includes removing a scale where
        // none is read.
        if (current == scale)
            continue;
        commands.append(BoardCommand::update(
            id, JSONObject{{QStringLiteral("colorScale"), scale ? scale->json() : JSONValue()}}));
    }
    actIfAny(model, commands, scale ? QStringLiteral("カラースケールを付ける") : QStringLiteral("カラースケールを外す"));
}

} // namespace wexly
