// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/slides/SlideSurfaces.h"

#include "domain/board/BoardLookup.h"
#include "domain/content/NodeStyle.h"
#include "domain/presets/Preset.h"
#include "models/board/BoardModel.h"
#include "models/board/NodeState.h"
#include "ui/design/Theme.h"
#include "ui/nodes/NodeStyleRendering.h"

#include <optional>

namespace wexly {

namespace {

// Finds the colour each frame contributes to the board and which of these lie under a point.
// surfaceColor() lets the first match decide: the frame's own fill, the deck's paper for a slide,
// a tint of its note colour, then the plain preset surface. labelSurfaces() collects the frames
// that have one, and surfaces() filters that list without reordering it, so the result can be
// painted from the bottom up.
std::optional<QColor> surfaceColor(const NodeState& state, bool dark)
{
    const BoardNode& node = state.node();
    const NodeStyle style = nodeStyle(node);
    if (style.fill) {
        const auto& value = style.fill->value;
        if (const auto* color = std::get_if<NodeStyle::Paint::Color>(&value))
            return NodeStyleRendering::color(color->color, state.paper(), dark);
        if (const auto* linear = std::get_if<NodeStyle::Paint::Linear>(&value)) {
            // The first stop stands for the whole gradient; without stops the frame counts as
            // having no surface.
            if (linear->stops.isEmpty())
                return std::nullopt;
            return NodeStyleRendering::color(linear->stops.first().color, state.paper(), dark);
        }
        return std::nullopt; // no fill at all
    }
    if (isSlide(node))
        return NodeStyleRendering::color(*NodeStyle::StyleColor::token(QStringLiteral("paper")), state.paper(), dark);
    if (const std::optional<QString> name = node.stringProp(u"color")) {
        QColor tint = Theme::resolve(Theme::noteFill(*name), dark);
        // Keeps 22% of the colour's opacity, so the tint gives the right look only when painted
        // over the colours below it.
        tint.setAlphaF(tint.alphaF() * 0.22f);
        return tint;
    }
    if (PresetProps::drawsSurface(node))
        return Theme::resolve(Theme::surface(), dark);
    return std::nullopt;
}

} // namespace

QList<LabelSurface> labelSurfaces(BoardModel& board, bool dark)
{
    QList<LabelSurface> out;
    for (const QUuid& id : board.frameIDs()) {
        const NodeState* state = board.state(id);
        if (!state)
            continue;
        if (const std::optional<QColor> color = surfaceColor(*state, dark))
            out.append({state->displayFrame(), *color});
    }
    return out;
}

QList<QColor> surfaces(const QList<LabelSurface>& list, Point at, const QColor& base)
{
    QList<QColor> out{base};
    for (const LabelSurface& surface : list) {
        if (surface.rect.contains(at))
            out.append(surface.color);
    }
    return out;
}

} // namespace wexly
