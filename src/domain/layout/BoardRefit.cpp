// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/layout/BoardRefit.h"

#include "domain/asks/Asks.h"
#include "domain/content/BoardText.h"
#include "domain/content/EntityMetrics.h"
#include "domain/content/NoteMetrics.h"
#include "domain/layout/ContentSizes.h"
#include "domain/table/TableMetrics.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace wexly {

namespace {

// Adjusts a node's frame after an update, and for tables and entities also its props, with rules
// chosen by node kind in refitAfterUpdate. The rules weigh the props named by the command, a frame
// given outright, and the text, size and props from before the change. Measuring is left to the
// metrics and size helpers, while the functions here decide when to measure and how much of the
// result to take. Kinds without a case are left as they are.
constexpr double sizeTolerance = 0.5;
constexpr double fitTolerance = 1.5;
constexpr double noteMinimum = 32;
constexpr double shapeFrom = 72;
constexpr double leastShapeHeight = 2;

// Tests for the key, not its value, so a command that repeats the present value still counts.
// Absent props name nothing.
bool namesAny(const std::optional<JSONObject>& props, std::initializer_list<const char16_t*> keys)
{
    return props && std::any_of(keys.begin(), keys.end(), [&](const char16_t* key) { return props->contains(key); });
}

bool touchesStyle(const std::optional<JSONObject>& props)
{
    return namesAny(props, {u"size", u"fontSize", u"emphasis", u"font", u"list", u"style", u"sizing"});
}

void refitText(BoardNode& node, const std::optional<JSONObject>& cmd, const std::optional<Rect>& given,
               const RefitBefore& before)
{
    const QString text = node.text();
    if (node.role() || text.isEmpty())
        return;
    const bool newText = namesAny(cmd, {u"text"}) && text != before.text;
    Rect& f = node.frame;
    if (node.isFixedWidthText()) {
        // Absolute width is compared because a given frame may have a negative one. A change of
        // height alone does not count as resizing.
        const bool resized = given && std::abs(std::abs(given->size.width) - before.size.width) > sizeTolerance;
        // Box text is measured for any given frame, so a height drawn too small for the text is
        // raised again.
        if (newText || resized || touchesStyle(cmd) || (node.isBoxText() && given)) {
            const double h = BoardText::fittedHeight(text, node.props, f.width());
            // A box grows but does not shrink: a fitted height of 80 leaves a box of 120 at 120,
            // while plain fixed-width text becomes 80.
            f.size.height = node.isBoxText() ? std::max(h, f.height()) : h;
        }
        return;
    }
    if (!given && (newText || touchesStyle(cmd)))
        f.size = BoardText::autoSize(text, node.props);
}

void refitNote(BoardNode& node, const std::optional<JSONObject>& cmd, const std::optional<Rect>& given,
               const RefitBefore& before)
{
    if (given || !namesAny(cmd, {u"text", u"size", u"fontSize", u"emphasis", u"font", u"style"}))
        return;
    Rect& f = node.frame;
    const Size size{f.width(), f.height()};
    const Size previous = NoteMetrics::fitted(before.text, size, noteMinimum, before.props);
    const Size fitted = NoteMetrics::fitted(node.text(), size, noteMinimum, node.props);
    // If the height was within 1.5 of what the old text needed, it follows the new text both ways;
    // otherwise it is kept as a minimum. When the need drops from 100 to 60, a note 100 high
    // becomes 60 and one 140 high stays.
    const double h = std::abs(f.height() - previous.height) >= fitTolerance ? std::max(fitted.height, f.height())
                                                                           : fitted.height;
    f.size = {fitted.width, h};
}

void refitShape(BoardNode& node, const std::optional<JSONObject>& cmd, const std::optional<Rect>& given,
                const RefitBefore& before)
{
    Rect& f = node.frame;
    const QString text = node.text();
    // Icon nodes are handled before the test for a given frame, so a caption is fitted even when
    // the update also sets the frame.
    if (node.iconName() && namesAny(cmd, {u"text", u"subtitle", u"icon", u"tile", u"size", u"fontSize"})) {
        if (ShapeMetrics::hasCaption(text, node.props))
            f.size.height = ShapeMetrics::fittedHeight(text, node.shapeStyle(), f.width(), f.height(), node.props);
        return;
    }
    if (given || !namesAny(cmd, {u"text", u"size", u"fontSize", u"emphasis", u"font", u"shape", u"style"}))
        return;
    // The present outline stands in when the earlier props hold no readable shape.
    ShapeStyle oldOutline = node.shapeStyle();
    if (const JSONValue* shape = before.props.find(u"shape"); shape && shape->isString()) {
        ShapeStyle read{};
        if (fromString(shape->string(), read))
            oldOutline = read;
    }
    const double previous = ShapeMetrics::fittedHeight(before.text, oldOutline, f.width(), shapeFrom, before.props);
    // Tells a height that came from the text from one that did not: with an old fit of 96, a
    // height of 97 counts as fitted and 120 does not. A shape that had no text never counts, so
    // its size is kept unless the new text needs more.
    const bool atFit = !before.text.isEmpty() && std::abs(f.height() - previous) < fitTolerance;
    const double fitted =
        ShapeMetrics::fittedHeight(text, node.shapeStyle(), f.width(), atFit ? shapeFrom : f.height(), node.props);
    // A fitted shape may shrink with its text; any other can only grow.
    if (atFit)
        f.size.height = std::max(fitted, leastShapeHeight);
    else if (fitted > f.height())
        f.size.height = fitted;
}

void refitAsk(BoardNode& node)
{
    Rect& f = node.frame;
    // Applied on each update, whatever changed. A width of 180 stays 180 for an action but becomes
    // 220 for a question.
    const double working = std::clamp(f.width(), 160.0, 420.0);
    if (node.kind == NodeKind::question) {
        if (Asks::isComment(node.props)) {
            f.size = {32, 32};
            return;
        }
        f.size.width = std::clamp(working, 220.0, 420.0);
        // Height is measured at the width just set, so the order matters. When no height comes
        // back, the old one remains.
        if (const std::optional<double> h = ContentSizes::questionHeight(node.props, f.size.width))
            f.size.height = *h;
        return;
    }
    f.size.width = working;
    if (const std::optional<double> h = ContentSizes::actionHeight(node.props, working))
        f.size.height = *h;
}

void refitTable(BoardNode& node, const std::optional<JSONObject>& cmd, const std::optional<Rect>& given,
                const RefitBefore& before)
{
    // Props take precedence: if a command brings props along with a frame, the frame is not turned
    // into column widths or a row height.
    if (cmd) {
        node.props = TableMetrics::normalized(node.props);
    } else if (given) {
        const double w = std::abs(given->size.width), h = std::abs(given->size.height);
        if (std::abs(w - before.size.width) > sizeTolerance) {
            if (const std::optional<QList<double>> widths = ContentSizes::tableWidths(w, node.props)) {
                JSONArray array;
                for (double v : *widths)
                    array.append(JSONValue(v));
                node.props.insert(QStringLiteral("widths"), JSONValue(std::move(array)));
            }
        }
        // Width and height are tested separately, so dragging one edge does not rewrite the prop
        // that belongs to the other.
        if (std::abs(h - before.size.height) > sizeTolerance) {
            if (const std::optional<double> row = ContentSizes::tableRowHeight(h, node.props))
                node.props.insert(QStringLiteral("rowHeight"), JSONValue(*row));
        }
    } else {
        return;
    }
    // The size is read back from the props, so a dragged frame ends at the size that the table's
    // props give.
    if (const std::optional<Size> s = ContentSizes::tableSize(node.props))
        node.frame.size = *s;
}

void refitEntity(BoardNode& node, const std::optional<JSONObject>& cmd, const std::optional<Rect>& given)
{
    if (cmd)
        node.props = EntityMetrics::normalized(node.props);
    else if (!given)
        return;
    // The height follows the content, while a frame wider than the content needs keeps its width.
    if (const std::optional<Size> s = ContentSizes::entitySize(node.props))
        node.frame.size = {std::max(s->width, node.frame.width()), s->height};
}

} // namespace

void refitAfterUpdate(BoardNode& node, const std::optional<JSONObject>& commandProps,
                      const std::optional<Rect>& givenFrame, const RefitBefore& before)
{
    switch (node.kind) {
    case NodeKind::text:
        refitText(node, commandProps, givenFrame, before);
        break;
    case NodeKind::note:
        refitNote(node, commandProps, givenFrame, before);
        break;
    case NodeKind::shape:
        refitShape(node, commandProps, givenFrame, before);
        break;
    case NodeKind::question:
    case NodeKind::action:
        refitAsk(node);
        break;
    case NodeKind::table:
        refitTable(node, commandProps, givenFrame, before);
        break;
    case NodeKind::entity:
        refitEntity(node, commandProps, givenFrame);
        break;
    default:
        break;
    }
}

} // namespace wexly
