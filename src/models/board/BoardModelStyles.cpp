// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelStyles.h"

#include "domain/content/BoardText.h"
#include "domain/content/NoteMetrics.h"
#include "models/board/BoardModel.h"
#include "services/localization/UIText.h"

#include <QtCore/QSet>

#include <algorithm>
#include <cmath>
#include <functional>

namespace wexly {

namespace {

using C = BoardCommand;

// Turns each look control into commands against the board and hands them to the model in one call.
// The node setters pick their targets, let updates() build one patch per target and pass the list
// through actIfAny, so without a target nothing is recorded. The same patch carries the node's
// "style" object without the competing key, which keeps both changes in one step. The edge setters
// find the selected edge, change a copy of it and send that copy whole; apart from the route
// setter they return early when the value is already in place.
QList<QUuid> selectedOfKind(const BoardModel& model, NodeKind kind)
{
    QList<QUuid> ids;
    for (const QUuid& id : model.selection()) {
        const BoardNode* node = model.board().node(id);
        if (node && node->kind == kind)
            ids.append(id);
    }
    return ids;
}

// The given ids, else the selected text-bearing nodes; only nodes with a text material.
QList<QUuid> textTargets(const BoardModel& model, const std::optional<QList<QUuid>>& ids)
{
    // An absent list means the selection, whereas a list that is present but empty gives no
    // targets and so changes nothing.
    if (!ids)
        return model.selectedTextBearing();
    QList<QUuid> out;
    for (const QUuid& id : *ids) {
        const BoardNode* node = model.board().node(id);
        if (node && BoardText::material(node->kind))
            out.append(id);
    }
    return out;
}

// One update per target: `props(node)` merged with the removal of the style members.
template <typename Props>
QList<BoardCommand> updates(const BoardModel& model, const QList<QUuid>& ids, const QStringList& styleKeys,
                            Props props)
{
    QList<BoardCommand> commands;
    for (const QUuid& id : ids) {
        const BoardNode* node = model.board().node(id);
        if (!node)
            continue;
        // An empty optional from `props` skips the node altogether; this is how a setter leaves
        // out nodes it does not fit or that already show the value.
        std::optional<JSONObject> patch = props(*node);
        if (!patch)
            continue;
        // The style patch has at most the one key "style", so it sits beside the plain prop in the
        // same command instead of needing a second one.
        for (const auto& [key, value] : clearingStyle(model, id, styleKeys))
            patch->insert(key, value);
        commands.append(C::update(id, std::move(*patch)));
    }
    return commands;
}

// The setters call this even with nothing to do, so the emptiness test here is what keeps an
// activity without commands from being recorded.
void actIfAny(BoardModel& model, const QList<BoardCommand>& commands, const QString& summary, bool animated = false)
{
    if (!commands.isEmpty())
        (void)model.act(commands, summary, animated);
}

// The size a node is drawn from: the style's own size first, else the point size read from the
// props. Kinds without a text material have none.
std::optional<double> effectiveFontSize(const BoardNode& node)
{
    const std::optional<BoardText::Material> material = BoardText::material(node.kind);
    if (!material)
        return std::nullopt;
    // This precedence is why the size setters clear the style's "size": left in place, it would
    // hide the value they write.
    if (const std::optional<double> size = nodeStyle(node).size)
        return *size;
    return BoardText::pointSize(node.props, *material);
}

// The result points into the board's own edge list, so callers take a copy of the edge before they
// change or send anything. It is null without a selected edge, and also when the selected id is no
// longer on the board.
const BoardEdge* selectedEdge(const BoardModel& model)
{
    const std::optional<QUuid>& id = model.selectedEdgeID();
    if (!id)
        return nullptr;
    for (const BoardEdge& edge : model.board().edges)
        if (edge.id == *id)
            return &edge;
    return nullptr;
}

void actOnEdge(BoardModel& model, const BoardEdge& edge, const QString& summary)
{
    (void)model.act({C::updateEdge(edge)}, summary);
}

// An absent text becomes a JSON null, the same value the other setters write to go back to the
// default.
JSONValue optionalText(const std::optional<QString>& text) { return text ? JSONValue(*text) : JSONValue(); }

} // namespace

JSONObject clearingStyle(const BoardModel& model, const QUuid& id, const QStringList& keys)
{
    const BoardNode* node = model.board().node(id);
    if (!node)
        return {};
    const JSONValue* style = node->props.find(u"style");
    if (!style || !style->isObject())
        return {};
    // Works on a copy, because the node belongs to the board and changes only through commands.
    JSONObject remaining = style->object();
    bool removed = false;
    // The call to remove() stands before the `||` on purpose: the other way round, the first hit
    // would short-circuit and leave the later keys in place.
    for (const QString& key : keys)
        removed = remaining.remove(key) || removed;
    // With none of the keys present the patch stays empty, so the caller does not write back an
    // unchanged style.
    if (!removed)
        return {};
    // A style of fill and weight cleared of "fill" gives a "style" holding only the weight; a
    // style of fill alone gives "style" as null rather than an empty object.
    return JSONObject{{QStringLiteral("style"), remaining.isEmpty() ? JSONValue() : JSONValue(std::move(remaining))}};
}

// Reaches the notes of the selection only. The style's "fill" goes in the same patch, since it
// competes with the plain colour.
void setColor(BoardModel& model, const QString& color)
{
    actIfAny(model,
             updates(model, selectedOfKind(model, NodeKind::note), {QStringLiteral("fill")},
                     [&](const BoardNode&) { return std::optional(JSONObject{{QStringLiteral("color"), color}}); }),
             QStringLiteral("色を変える"));
}

void setFrameColor(BoardModel& model, const QUuid& id, const std::optional<QString>& color)
{
    const BoardNode* node = model.board().node(id);
    // Both sides of the comparison are optional, so removing the colour of a frame that has none
    // also returns here.
    if (!node || node->kind != NodeKind::frame || node->stringProp(u"color") == color)
        return;
    actIfAny(model,
             updates(model, {id}, {QStringLiteral("fill")},
                     [&](const BoardNode&) {
                         return std::optional(JSONObject{{QStringLiteral("color"), optionalText(color)}});
                     }),
             color ? QStringLiteral("フレームの色を変える") : QStringLiteral("フレームの色を外す"));
}

namespace {

// Whether every target exists and shows the look.
bool everyNode(const BoardModel& model, const QList<QUuid>& targets, const std::function<bool(const BoardNode&)>& shows)
{
    // all_of is true for an empty list, which is why both toggles return before this call when
    // nothing is targeted.
    return std::all_of(targets.begin(), targets.end(), [&](const QUuid& id) {
        const BoardNode* node = model.board().node(id);
        return node && shows(*node);
    });
}

} // namespace

void setFontFamily(BoardModel& model, BoardFont family)
{
    // Sans is the default face and is stored as null, so choosing it removes the setting instead
    // of writing its name.
    const JSONValue value = family == BoardFont::sans ? JSONValue() : JSONValue(toString(family));
    actIfAny(model,
             updates(model, model.selectedTextBearing(), {QStringLiteral("font")},
                     [&](const BoardNode&) { return std::optional(JSONObject{{QStringLiteral("font"), value}}); }),
             UIText::l(QStringLiteral("字体を%@にする"), {label(family)}));
}

void toggleTextEmphasis(BoardModel& model, TextEmphasis emphasis)
{
    const QList<QUuid> targets = model.selectedTextBearing();
    if (targets.isEmpty())
        return;
    // The toggle switches off only when every target already shows the emphasis. With two of three
    // nodes strong, the first press makes all three strong and the next one clears all three.
    const bool allShow =
        everyNode(model, targets, [&](const BoardNode& node) { return BoardModel::emphasisOn(emphasis, node); });
    const JSONValue value = allShow ? JSONValue() : JSONValue(toString(emphasis));
    // Only strong competes with the style's "weight"; the other emphases leave a chosen weight
    // alone.
    const QStringList styleKeys =
        emphasis == TextEmphasis::strong ? QStringList{QStringLiteral("weight")} : QStringList{};
    actIfAny(model,
             updates(model, targets, styleKeys,
                     [&](const BoardNode&) { return std::optional(JSONObject{{QStringLiteral("emphasis"), value}}); }),
             allShow ? QStringLiteral("強弱を戻す") : label(emphasis));
}

void toggleTextDecoration(BoardModel& model, const QString& name)
{
    // The name is used directly as a prop key and as a style key below, so anything but these
    // three would write a foreign member into the node.
    if (name != u"italic" && name != u"underline" && name != u"strike")
        return;
    const QList<QUuid> targets = model.selectedTextBearing();
    if (targets.isEmpty())
        return;
    // Same rule as for the emphasis: a mixed selection is first brought to "on" everywhere.
    const bool allShow =
        everyNode(model, targets, [&](const BoardNode& node) { return BoardModel::decorationOn(name, node); });
    const JSONValue value = allShow ? JSONValue() : JSONValue(true);
    actIfAny(model,
             updates(model, targets, {name}, [&](const BoardNode&) { return std::optional(JSONObject{{name, value}}); }),
             allShow ? QStringLiteral("飾りを戻す") : QStringLiteral("飾りを付ける"));
}

void setTextAlign(BoardModel& model, TextAlign align)
{
    actIfAny(model,
             updates(model, model.selectedTextBearing(), {},
                     [&](const BoardNode&) {
                         return std::optional(JSONObject{{QStringLiteral("align"), toString(align)}});
                     }),
             label(align));
}

void setTextVerticalAlign(BoardModel& model, const QString& position)
{
    actIfAny(model,
             updates(model, model.selection(), {},
                     [&](const BoardNode& node) -> std::optional<JSONObject> {
                         // Goes over the whole selection and filters here, because the standard
                         // position depends on the kind and must be known per node.
                         const bool shape = node.kind == NodeKind::shape;
                         if (!shape && !node.isBoxText())
                             return std::nullopt;
                         // The standard position is stored as null. "middle" therefore clears the
                         // prop on a shape but is written out on a box text, and "top" does the
                         // reverse.
                         const QString standard = shape ? QStringLiteral("middle") : QStringLiteral("top");
                         return JSONObject{
                             {QStringLiteral("valign"), position == standard ? JSONValue() : JSONValue(position)}};
                     }),
             QStringLiteral("文字の縦の位置を変える"));
}

void setTextSizing(BoardModel& model, TextSizing sizing)
{
    QList<QUuid> ids;
    for (const BoardNode& node : model.selectedPlainTexts())
        ids.append(node.id);
    actIfAny(model,
             updates(model, ids, {},
                     [&](const BoardNode& node) -> std::optional<JSONObject> {
                         // A missing or unreadable stored sizing counts as fixed; the reset after
                         // a failed parse keeps that true whatever the parser left in `current`.
                         TextSizing current = TextSizing::fixed;
                         if (const std::optional<QString> stored = node.stringProp(u"sizing"))
                             if (!fromString(*stored, current))
                                 current = TextSizing::fixed;
                         // Texts that already have this sizing are left out, so if all of them
                         // have it no activity is recorded.
                         if (current == sizing)
                             return std::nullopt;
                         return JSONObject{{QStringLiteral("sizing"), toString(sizing)}};
                     }),
             UIText::l(QStringLiteral("%@にする"), {label(sizing)}));
}

void setTextColor(BoardModel& model, const QString& color)
{
    const JSONValue value = color == u"default" ? JSONValue() : JSONValue(color);
    actIfAny(model,
             updates(model, model.selectedTextBearing(), {QStringLiteral("color")},
                     [&](const BoardNode& node) {
                         // On notes and shapes "color" is the colour of the face, as setColor and
                         // setShapeColor write it, so their text colour needs a key of its own. A
                         // plain text has no face and uses "color" directly.
                         const QString key =
                             node.kind == NodeKind::text ? QStringLiteral("color") : QStringLiteral("textColor");
                         return std::optional(JSONObject{{key, value}});
                     }),
             QStringLiteral("文字の色を変える"));
}

void setTextList(BoardModel& model, const std::optional<TextListStyle>& style, const std::optional<QList<QUuid>>& ids)
{
    QList<QUuid> targets;
    for (const QUuid& id : ids ? *ids : model.selection()) {
        const BoardNode* node = model.board().node(id);
        // Texts with a role are passed over, as are nodes of other kinds, even when the caller
        // named them in `ids`.
        if (node && node->kind == NodeKind::text && !node->stringProp(u"role"))
            targets.append(id);
    }
    // A pending in-place edit of a target is committed first, so that the list applies to
    // the text as typed; that commit arrives with the text editing operations.
    const JSONValue value = style ? JSONValue(toString(*style)) : JSONValue();
    actIfAny(model,
             updates(model, targets, {},
                     [&](const BoardNode&) { return std::optional(JSONObject{{QStringLiteral("list"), value}}); }),
             style ? UIText::l(QStringLiteral("%@にする"), {label(*style)}) : UIText::l(QStringLiteral("箇条書きをやめる")));
}

void setShapeStyle(BoardModel& model, ShapeStyle style)
{
    actIfAny(model,
             updates(model, selectedOfKind(model, NodeKind::shape), {},
                     [&](const BoardNode&) {
                         return std::optional(JSONObject{{QStringLiteral("shape"), toString(style)}});
                     }),
             UIText::l(QStringLiteral("図形を%@に"), {label(style)}));
}

void setShapeColor(BoardModel& model, const QString& color)
{
    actIfAny(model,
             updates(model, selectedOfKind(model, NodeKind::shape), {QStringLiteral("fill")},
                     [&](const BoardNode&) { return std::optional(JSONObject{{QStringLiteral("color"), color}}); }),
             QStringLiteral("面の色を変える"));
}

void setShapeIcon(BoardModel& model, const std::optional<QString>& name)
{
    // Builds its commands itself instead of through updates(), because the icon can change the
    // node's frame as well as its props.
    QList<BoardCommand> commands;
    for (const QUuid& id : selectedOfKind(model, NodeKind::shape)) {
        // Needs no null test: selectedOfKind has just found this id on the same board, and nothing
        // acts on the model until the loop is over.
        const BoardNode* node = model.board().node(id);
        JSONObject props{{QStringLiteral("icon"), optionalText(name)}};
        std::optional<Rect> frame;
        // A captioned shape getting its first icon grows to 120 around its centre line, so
        // that icon and caption fit.
        if (name && !node->iconName() && ShapeMetrics::hasCaption(node->text(), node->props) &&
            node->frame.width() < 120) {
            const Rect& r = node->frame;
            // A shape at x 10 that is 80 wide has its centre at 50, so it becomes 120 wide at x
            // -10. Top and height stay as they are.
            frame = Rect(r.midX() - 60, r.origin.y, 120, r.size.height);
        }
        commands.append(C::update(id, std::move(props), frame));
    }
    actIfAny(model, commands, name ? QStringLiteral("アイコンを付ける") : QStringLiteral("アイコンを外す"));
}

void stepFontSize(BoardModel& model, bool up)
{
    actIfAny(model,
             updates(model, model.selectedTextBearing(), {QStringLiteral("size")},
                     [&](const BoardNode& node) -> std::optional<JSONObject> {
                         // Each node steps from its own effective size, so a selection of mixed
                         // sizes stays mixed.
                         const std::optional<double> size = effectiveFontSize(node);
                         if (!size)
                             return std::nullopt;
                         return JSONObject{{QStringLiteral("fontSize"), BoardText::steppedFontSize(*size, up)}};
                     }),
             up ? QStringLiteral("文字を大きく") : QStringLiteral("文字を小さく"));
}

void setTextSize(BoardModel& model, const QString& step, const std::optional<QList<QUuid>>& ids)
{
    actIfAny(model,
             updates(model, textTargets(model, ids), {QStringLiteral("size")},
                     [&](const BoardNode& node) {
                         // The standard step is "small" for tables and "body" for the rest, and is
                         // stored as null. An exact "fontSize" is cleared in the same patch, so a
                         // named step and an exact size do not stand side by side.
                         const QString standard = node.kind == NodeKind::table ? QStringLiteral("small")
                                                                               : QStringLiteral("body");
                         return std::optional(JSONObject{
                             {QStringLiteral("size"), step == standard ? JSONValue() : JSONValue(step)},
                             {QStringLiteral("fontSize"), JSONValue()},
                         });
                     }),
             QStringLiteral("文字の大きさを変える"));
}

void setFontSize(BoardModel& model, double size, const std::optional<QList<QUuid>>& ids)
{
    // Must come before the clamp, which lets a NaN through because its comparisons are all false.
    if (!std::isfinite(size))
        return;
    // Rounds to half points, then limits to 6 to 400: 13.3 becomes 13.5 and 3 becomes 6. Both
    // limits are whole numbers, so the clamp cannot undo the rounding.
    const double value = std::clamp(std::round(size * 2) / 2, 6.0, 400.0);
    actIfAny(model,
             updates(model, textTargets(model, ids), {QStringLiteral("size")},
                     [&](const BoardNode&) { return std::optional(JSONObject{{QStringLiteral("fontSize"), value}}); }),
             UIText::l(QStringLiteral("文字の大きさを %@ にする"), {BoardText::fontSizeLabel(value)}));
}

std::optional<double> selectedFontSize(const BoardModel& model)
{
    std::optional<double> shared;
    for (const QUuid& id : model.selectedTextBearing()) {
        const std::optional<double> size = effectiveFontSize(*model.board().node(id));
        // Nodes without a font size do not spoil the match. Sizes 12 and 12 give 12, while 12 and
        // 14 give nothing, the same answer as for an empty selection.
        if (!size)
            continue;
        if (shared && *shared != *size)
            return std::nullopt;
        shared = size;
    }
    return shared;
}

void setEdgeColor(BoardModel& model, const std::optional<NodeStyle::StyleColor>& color, bool continuous)
{
    const BoardEdge* found = selectedEdge(model);
    if (!found)
        return;
    // The colour is compared and stored as its CSS text, so two colours count as equal when they
    // are written the same.
    const std::optional<QString> text = color ? std::optional(color->css()) : std::nullopt;
    if (text == found->color)
        return;
    BoardEdge edge = *found;
    // Past the comparison above, an absent text means the edge did have a colour, so the summary
    // speaks of going back to the default.
    const QString summary =
        !text && edge.color ? QStringLiteral("線の色を既定に戻す") : QStringLiteral("線の色を変える");
    edge.color = text;
    if (continuous)
        model.act({C::updateEdge(edge)}, summary, "edgeColor");
    else
        actOnEdge(model, edge, summary);
}

void setEdgeWidth(BoardModel& model, std::optional<double> width)
{
    // A number the board file cannot store never reaches a command.
    if (width && !std::isfinite(*width))
        return;
    const BoardEdge* found = selectedEdge(model);
    // An absent width stands for the default, and two absent widths are equal, so resetting an
    // edge that has none records nothing.
    if (!found || found->width == width)
        return;
    BoardEdge edge = *found;
    edge.width = width;
    actOnEdge(model, edge, QStringLiteral("線の太さを変える"));
}

void setEdgeDash(BoardModel& model, EdgeDash dash)
{
    const BoardEdge* found = selectedEdge(model);
    // Compares with what lineDash() reports rather than with the `dash` field that is written
    // below.
    if (!found || found->lineDash() == dash)
        return;
    BoardEdge edge = *found;
    edge.dash = dash;
    actOnEdge(model, edge, UIText::l(QStringLiteral("線を%@に"), {label(dash)}));
}

void setEdgeArrow(BoardModel& model, EdgeArrow arrow)
{
    const BoardEdge* found = selectedEdge(model);
    // Relationship edges keep their arrows: the request is dropped before a copy is made.
    if (!found || found->arrows() == arrow || found->isRelationship())
        return;
    BoardEdge edge = *found;
    edge.arrow = arrow;
    actOnEdge(model, edge, QStringLiteral("線の矢印を変える"));
}

void setEdgeRoute(BoardModel& model, EdgeRouteStyle route)
{
    const BoardEdge* found = selectedEdge(model);
    if (!found)
        return;
    // Written and recorded even when unchanged.
    BoardEdge edge = *found;
    edge.route = route;
    actOnEdge(model, edge, UIText::l(QStringLiteral("線を%@に"), {label(route)}));
}

void setEdgeKind(BoardModel& model, EdgeKind kind)
{
    const BoardEdge* found = selectedEdge(model);
    if (!found || found->kind == kind)
        return;
    // Only the kind differs in the copy; width, colour, dash, arrow and route go back as they
    // were.
    BoardEdge edge = *found;
    edge.kind = kind;
    actOnEdge(model, edge, UIText::l(QStringLiteral("線を%@に"), {label(kind)}));
}

} // namespace wexly
