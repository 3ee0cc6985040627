// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/Refit.h"

#include "asks/Asks.h"
#include "content/BoardText.h"
#include "content/NoteMetrics.h"
#include "entity/EntityMetrics.h"
#include "table/TableSizing.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace wexly::Refit {

namespace {

// Widths and heights closer than this count as unchanged.
constexpr double sameSize = 0.5;
// A note or shape within this of its fitted height sits at it.
constexpr double atFitTolerance = 1.5;
constexpr double noteMinimum = 32;
constexpr double shapeFitFrom = 72;
constexpr double shapeLeastHeight = 2;

// Looks only at whether a key is present, whatever its value; an update without props names
// nothing.
bool names(const std::optional<JSONObject>& commandProps, std::initializer_list<const char16_t*> keys)
{
    if (!commandProps)
        return false;
    return std::any_of(keys.begin(), keys.end(), [&](const char16_t* key) { return commandProps->contains(key); });
}

// Strictly more than the tolerance: 100.5 against a remembered 100 still counts as unchanged.
bool differs(double given, double remembered) { return std::abs(given - remembered) > sameSize; }

void setHeight(BoardNode& node, double height) { node.frame.size.height = height; }

void refitText(BoardNode& node, const std::optional<JSONObject>& commandProps, const std::optional<Rect>& givenFrame,
               const Before& before)
{
    // Text with a role, like empty text below, keeps the size it has.
    if (node.role())
        return;
    const QString text = node.text();
    if (text.isEmpty())
        return;
    // An update that repeats the old text is not a change and does not cause a refit by itself.
    const bool newText = names(commandProps, {u"text"}) && text != before.text;
    const bool styleTouched = commandProps && touchesStyle(*commandProps);
    if (node.isFixedWidthText()) {
        const bool box = node.isBoxText();
        const bool widthGiven = givenFrame && differs(givenFrame->width(), before.size.width);
        // Box text is checked after any given frame, since a new height alone may be too small for
        // the text. Other fixed-width text reacts to a frame only when its width changed.
        if (!(newText || widthGiven || styleTouched || (box && givenFrame)))
            return;
        const double fitted = BoardText::fittedHeight(text, node.props, node.frame.width());
        // A box keeps any spare height, while other text takes exactly the height it needs.
        setHeight(node, box ? std::max(fitted, node.frame.height()) : fitted);
        return;
    }
    // Text without a fixed width takes both dimensions from its content, unless the update set a
    // frame itself.
    if (!givenFrame && (newText || styleTouched))
        node.frame.size = BoardText::autoSize(text, node.props);
}

// A frame in the update wins over fitting. Otherwise the note follows its text down as well as up
// only if it sat at its fitted height before.
void refitNote(BoardNode& node, const std::optional<JSONObject>& commandProps, bool frameGiven, const Before& before)
{
    if (frameGiven || !names(commandProps, {u"text", u"size", u"fontSize", u"emphasis", u"font", u"style"}))
        return;
    const Size current{node.frame.width(), node.frame.height()};
    // The old text and props are fitted at the current size, so the two results differ by content
    // alone and not by the size they started from.
    const Size previous = NoteMetrics::fitted(before.text, current, noteMinimum, before.props);
    const Size fitted = NoteMetrics::fitted(node.text(), current, noteMinimum, node.props);
    // A note 80 high whose old text fits at 81 is within 1.5 and takes the new height, even a
    // smaller one. At 120 it was made taller by hand or otherwise, so it can only grow.
    const bool wasFitted = std::abs(current.height - previous.height) < atFitTolerance;
    node.frame.size = {fitted.width, wasFitted ? fitted.height : std::max(fitted.height, current.height)};
}

void refitShape(BoardNode& node, const std::optional<JSONObject>& commandProps, bool frameGiven, const Before& before)
{
    const QString text = node.text();
    const double width = node.frame.width();
    // An icon shape is refitted for these keys even when a frame is given, and only if it has a
    // caption. An update naming none of them goes on to the general rule below.
    if (node.iconName() && names(commandProps, {u"text", u"subtitle", u"icon", u"tile", u"size", u"fontSize"})) {
        if (ShapeMetrics::hasCaption(text, node.props))
            setHeight(node, ShapeMetrics::fittedHeight(text, node.shapeStyle(), width, node.frame.height(), node.props));
        return;
    }
    if (frameGiven || !names(commandProps, {u"text", u"size", u"fontSize", u"emphasis", u"font", u"shape", u"style"}))
        return;
    ShapeStyle oldOutline = node.shapeStyle();
    // The old outline comes from the remembered props, because the node already carries the new
    // one. If the old props name no readable shape, the current outline is used.
    if (const JSONValue* shape = before.props.find(u"shape"); shape && shape->isString()) {
        ShapeStyle named;
        if (fromString(shape->string(), named))
            oldOutline = named;
    }
    const double previous = ShapeMetrics::fittedHeight(before.text, oldOutline, width, shapeFitFrom, before.props);
    const double height = node.frame.height();
    // A shape that had no text never counts as fitted, so adding the first text can only make it
    // taller.
    const bool wasFitted = !before.text.isEmpty() && std::abs(height - previous) < atFitTolerance;
    // A fitted shape is measured afresh from 72 so that it can shrink; any other starts from its
    // present height.
    const double fitted =
        ShapeMetrics::fittedHeight(text, node.shapeStyle(), width, wasFitted ? shapeFitFrom : height, node.props);
    // At height 90 with an old fit of 89, a new fit of 75 sets 75. At height 150 the same change
    // leaves 150, and only a fit above that would raise it.
    if (wasFitted)
        setHeight(node, std::max(fitted, shapeLeastHeight));
    else if (fitted > height)
        setHeight(node, fitted);
}

JSONValue numbers(const QList<double>& values)
{
    JSONArray array;
    array.reserve(values.size());
    for (double v : values)
        array.append(JSONValue(v));
    return JSONValue(std::move(array));
}

// Props take precedence over a frame: when an update carries both, the widths and row height come
// from the normalized props and the given size is not used.
void refitTable(BoardNode& node, const std::optional<JSONObject>& commandProps, const std::optional<Rect>& givenFrame,
                const Before& before)
{
    if (commandProps) {
        node.props = TableMetrics::normalized(node.props);
    } else if (givenFrame) {
        // Widths first: the row height is fitted with the new widths in place.
        if (differs(givenFrame->width(), before.size.width)) {
            node.props.insert(QStringLiteral("widths"), numbers(TableMetrics::widths(givenFrame->width(), node.props)));
        }
        // Each direction is compared with the remembered size on its own, so dragging only the
        // width leaves the stored row height alone.
        if (differs(givenFrame->height(), before.size.height)) {
            node.props.insert(QStringLiteral("rowHeight"),
                              JSONValue(TableMetrics::rowHeight(givenFrame->height(), node.props)));
        }
    } else {
        return;
    }
    // The stored frame is always what the table's metrics say, whatever size was given.
    node.frame.size = TableMetrics::size(node.props);
}

// Runs only when the update carried props or a frame, and the props are normalized first because
// the size is read from them.
void refitEntity(BoardNode& node, const std::optional<JSONObject>& commandProps, bool frameGiven)
{
    if (commandProps)
        node.props = EntityMetrics::normalized(node.props);
    else if (!frameGiven)
        return;
    // The width can only grow to what the content needs, while the height is set to it exactly.
    // Without a measured size the frame stays as it is.
    if (const auto size = entitySize(node.props))
        node.frame.size = {std::max(size->width, node.frame.width()), size->height};
}

} // namespace

Before before(const BoardNode& node) { return {node.text(), node.props, {node.frame.width(), node.frame.height()}}; }

bool touchesStyle(const JSONObject& commandProps)
{
    return names(commandProps, {u"size", u"fontSize", u"emphasis", u"font", u"list", u"style", u"sizing"});
}

// A comment pin has a fixed size, so the width passed in matters only for a full card.
Size questionSize(const JSONObject& props, double width, Size current)
{
    if (Asks::isComment(props))
        return {32, 32};
    // A width of 160 becomes 220 and one of 500 becomes 420.
    const double w = std::clamp(width, 220.0, 420.0);
    // The height is asked for at the limited width, not the one passed in, and falls back to the
    // current height when there is no measure.
    return {w, questionHeight(props, w).value_or(current.height)};
}

Size actionSize(const JSONObject& props, double width, Size current)
{
    const double w = std::clamp(width, 160.0, 420.0);
    return {w, actionHeight(props, w).value_or(current.height)};
}

// Sends the node to the rule for its kind, after its props and frame have been updated; the
// snapshot must date from before that, or nothing would appear changed.
void afterUpdate(BoardNode& node, const std::optional<JSONObject>& commandProps, const std::optional<Rect>& givenFrame,
                 const Before& before)
{
    switch (node.kind) {
    case NodeKind::text:
        refitText(node, commandProps, givenFrame, before);
        return;
    case NodeKind::note:
        refitNote(node, commandProps, givenFrame.has_value(), before);
        return;
    case NodeKind::shape:
        refitShape(node, commandProps, givenFrame.has_value(), before);
        return;
    case NodeKind::question:
    case NodeKind::action: {
        // The old size is copied before the frame is overwritten, because its height is the
        // fallback. These two kinds are resized after every update, whatever it named. A frame 100
        // wide gives a working width of 160, which an action keeps and a question card raises to
        // 220.
        const Size current{node.frame.width(), node.frame.height()};
        // Questions take their own narrower range inside the shared one.
        const double working = std::clamp(current.width, 160.0, 420.0);
        node.frame.size = node.kind == NodeKind::question ? questionSize(node.props, working, current)
                                                          : actionSize(node.props, working, current);
        return;
    }
    case NodeKind::table:
        refitTable(node, commandProps, givenFrame, before);
        return;
    case NodeKind::entity:
        refitEntity(node, commandProps, givenFrame.has_value());
        return;
    default:
        return;
    }
}

// Entity metrics and ask card heights are measured elsewhere; until those measures exist
// here, nodes of these kinds keep the sizes they have.
std::optional<Size> entitySize(const JSONObject&) { return std::nullopt; }
std::optional<double> questionHeight(const JSONObject&, double) { return std::nullopt; }
std::optional<double> actionHeight(const JSONObject&, double) { return std::nullopt; }

} // namespace wexly::Refit
