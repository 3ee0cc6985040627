// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/edit/FreeCanvas.h"

#include "domain/board/BoardLookup.h"
#include "domain/board/BoardMode.h"
#include "domain/content/BoardText.h"
#include "domain/core/EnumNames.h"
#include "domain/core/IdHash.h"
#include "domain/core/TextTrimming.h"
#include "domain/edit/BoardMigrations.h"
#include "domain/edit/PresetRetirement.h"
#include "domain/layout/BoardBand.h"
#include "domain/layout/LayoutEngine.h"

#include <QtCore/QSet>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

constexpr double tolerance = 0.5;

JSONObject change(std::initializer_list<std::pair<const char*, JSONValue>> members)
{
    JSONObject props;
    for (const auto& [key, value] : members)
        props.insert(QString::fromLatin1(key), value);
    return props;
}

// A flowchart or tree frame, which the conversion unwraps.
bool isDiagramFrame(const BoardNode& node)
{
    if (node.kind != NodeKind::frame || node.hasPreset())
        return false;
    const std::optional<BoardMode> m = mode(node);
    return m == BoardMode::flowchart || m == BoardMode::tree;
}

// A diagram frame whose title names nothing of its own gives up its children.
bool dissolves(const BoardNode& frame)
{
    const QString title = trimmedBlanks(frame.title());
    if (title.isEmpty() || title == localizedText("フレーム"))
        return true;
    const std::optional<BoardMode> m = mode(frame);
    return m && title == label(*m);
}

// The diagram frames the unwrap dissolves.
IdSet dissolvedFrames(const BoardLookup& lookup, const QList<QUuid>& ids)
{
    IdSet result;
    for (const QUuid& id : ids) {
        const BoardNode* node = lookup.node(id);
        if (node && isDiagramFrame(*node) && dissolves(*node))
            result.insert(id);
    }
    return result;
}

// Where the children of a dissolved frame go: its parent, or past every frame dissolved
// in the same batch (the parent may be one of them). Parent links may loop.
std::optional<QUuid> targetOf(const BoardLookup& lookup, const BoardNode& frame, const IdSet& dissolved)
{
    IdSet seen{frame.id};
    std::optional<QUuid> parent = frame.parent;
    while (parent && dissolved.contains(*parent)) {
        if (seen.contains(*parent))
            return std::nullopt;
        seen.insert(*parent);
        const BoardNode* node = lookup.node(*parent);
        parent = node ? node->parent : std::nullopt;
    }
    return parent;
}

std::optional<BoardMode> bandMode(const BoardNode& node)
{
    if (node.kind != NodeKind::frame || node.hasPreset() || node.role())
        return std::nullopt;
    std::optional<BoardMode> m;
    if (const std::optional<QString> stored = node.stringProp(u"mode")) {
        BoardMode named;
        if (fromString(*stored, named))
            m = named;
    } else {
        // The stored word: the layout a frame reports for a band is free.
        const std::optional<QString> layout = node.stringProp(u"layout");
        if (layout == toString(FrameLayout::lanes))
            m = BoardMode::swimlane;
        else if (layout == toString(FrameLayout::timeline))
            m = BoardMode::timeline;
    }
    if (m != BoardMode::swimlane && m != BoardMode::timeline)
        return std::nullopt;
    return m;
}

bool isArranged(FrameLayout layout)
{
    switch (layout) {
    case FrameLayout::grid:
    case FrameLayout::column:
    case FrameLayout::row:
    case FrameLayout::flow:
    case FrameLayout::columns:
        return true;
    default:
        return false;
    }
}

// Whether one of the builders below can make a command for the node: each acts on frames
// only, so a board without such a frame needs none of their lookups.
bool mayConvert(const BoardNode& node)
{
    if (node.kind != NodeKind::frame)
        return false;
    // Without a mode, a frame laid out freely is neither a diagram, nor arranged, nor a
    // band: two lookups settle the common frame.
    if (!node.props.contains(u"mode")) {
        const JSONValue* layout = node.props.find(u"layout");
        if (!layout || (layout->isString() && layout->string() == u"free"))
            return false;
    }
    return isDiagramFrame(node) || (isArranged(node.layout()) && !keepsArrangement(node)) ||
           (!hasBandSizes(node) && bandMode(node));
}

} // namespace

bool keepsArrangement(const BoardNode& node)
{
    if (node.hasPreset() || node.isPresetPart() || isDeck(node))
        return true;
    const std::optional<BoardMode> m = mode(node);
    return m == BoardMode::swimlane || m == BoardMode::timeline;
}

bool freezeArrangedFrames(Board& board)
{
    const bool retired = retirePresets(board);
    if (std::none_of(board.nodes.cbegin(), board.nodes.cend(), mayConvert))
        return retired;

    QList<QUuid> ids;
    ids.reserve(board.nodes.size());
    for (const BoardNode& node : std::as_const(board.nodes))
        ids.append(node.id);
    QList<BoardCommand> batch = unwrapCommands(board, ids);
    batch.append(freezeCommands(board, ids));
    batch.append(bandCommands(board, ids));
    if (batch.isEmpty())
        return retired;
    return applyRepairBatch(board, batch, QStringLiteral("自由な面に固める"));
}

QList<BoardCommand> unwrapCommands(const Board& board, const QList<QUuid>& ids)
{
    // One lookup for the pass: a scan of the board per id grows with the square of its size.
    const BoardLookup lookup(board);
    const IdSet dissolved = dissolvedFrames(lookup, ids);
    IdSet deleted;
    QList<BoardCommand> commands;
    for (const QUuid& id : ids) {
        const BoardNode* frame = lookup.node(id);
        if (!frame || !isDiagramFrame(*frame) || deleted.contains(id))
            continue;
        if (!dissolved.contains(id)) {
            commands.append(BoardCommand::update(
                id, change({{"mode", JSONValue()}, {"direction", JSONValue()}, {"layout", toString(FrameLayout::free)}})));
            continue;
        }
        const std::optional<QUuid> target = targetOf(lookup, *frame, dissolved);
        for (const BoardNode* child : lookup.children(id)) {
            // A nested diagram frame already dissolved has no node left to move.
            if (!deleted.contains(child->id))
                commands.append(BoardCommand::update(child->id, std::nullopt, std::nullopt, target));
        }
        commands.append(BoardCommand::delete_({id}));
        deleted.insert(id);
    }
    return commands;
}

QList<BoardCommand> freezeCommands(const Board& board, const QList<QUuid>& ids)
{
    const BoardLookup lookup(board);
    QList<BoardCommand> commands;
    IdSet done;
    for (const QUuid& id : ids) {
        const BoardNode* frame = lookup.node(id);
        if (!frame || frame->kind != NodeKind::frame || !isArranged(frame->layout()) || keepsArrangement(*frame) ||
            done.contains(id))
            continue;
        done.insert(id);
        for (const BoardNode* kid : lookup.children(id)) {
            const BoardNode& child = *kid;
            if (!LayoutEngine::widthSetByParent(child, *frame))
                continue;
            const double width = child.frame.width();
            commands.append(BoardCommand::update(
                child.id, child.preset() ? change({{"minWidth", width}, {"maxWidth", width}})
                                         : change({{"sizing", toString(FrameSizing::fixed)}})));
        }
        commands.append(BoardCommand::update(id, change({{"layout", toString(FrameLayout::free)}})));
    }
    return commands;
}

QList<BoardCommand> bandCommands(const Board& board, const QList<QUuid>& ids)
{
    const BoardLookup lookup(board);
    QList<BoardCommand> commands;
    IdSet done;
    for (const QUuid& id : ids) {
        const BoardNode* frame = lookup.node(id);
        // Sizes are stored under the key the band layout writes: a band test on another key
        // would send the frame to the layout again on every read.
        if (!frame || hasBandSizes(*frame) || done.contains(id))
            continue;
        if (const std::optional<BoardMode> m = bandMode(*frame)) {
            done.insert(id);
            commands.append(BoardCommand::update(id, change({{"mode", toString(*m)}})));
        }
    }
    return commands;
}

std::optional<BoardCommand> resizeCommand(const Board& board, const QUuid& id, const Rect& to, bool keepingSizing)
{
    const BoardNode* node = board.node(id);
    if (!node)
        return std::nullopt;
    const Rect& from = node->frame;
    const bool widthChanged = std::abs(to.width() - from.width()) > tolerance;
    const bool heightChanged = std::abs(to.height() - from.height()) > tolerance;
    JSONObject props;
    if (node->kind == NodeKind::text) {
        if (!node->role() && !keepingSizing && heightChanged) {
            const double fitted = BoardText::fittedHeight(node->text(), node->props, to.width());
            const TextSizing wanted = to.height() > fitted + 1 ? TextSizing::box : TextSizing::fixed;
            if (node->textSizing() != wanted)
                props.insert(QStringLiteral("sizing"), toString(wanted));
        } else if (widthChanged && node->textSizing() == TextSizing::auto_) {
            props.insert(QStringLiteral("sizing"), toString(TextSizing::fixed));
        }
    }
    if (widthChanged) {
        if (node->preset()) {
            props.insert(QStringLiteral("minWidth"), to.width());
            props.insert(QStringLiteral("maxWidth"), to.width());
        } else if (node->kind == NodeKind::frame && node->layout() != FrameLayout::free && !keepingSizing &&
                   node->frameSizing() != FrameSizing::fixed) {
            props.insert(QStringLiteral("sizing"), toString(FrameSizing::fixed));
        }
    }
    if (to == from && props.isEmpty())
        return std::nullopt;
    return BoardCommand::update(id, props.isEmpty() ? std::nullopt : std::optional<JSONObject>(props), to);
}

QList<BoardCommand> shiftingContents(const Board& board, const QUuid& of, double dx, double dy)
{
    QList<BoardCommand> commands;
    if (dx == 0 && dy == 0)
        return commands;
    for (const BoardNode& node : board.descendants(of)) {
        Rect moved = node.frame;
        moved.origin.x += dx;
        moved.origin.y += dy;
        commands.append(BoardCommand::update(node.id, std::nullopt, moved));
    }
    return commands;
}

} // namespace wexly
