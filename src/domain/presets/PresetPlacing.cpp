// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/core/Uuid.h"
#include "domain/presets/Preset.h"
#include "domain/presets/PresetChildren.h"

#include "domain/board/Board.h"
#include "domain/content/BoardText.h"
#include "domain/core/Date.h"
#include "domain/core/TextTrimming.h"

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

using PresetChildren::newPart;

using Part = Preset::Part;

// Turns flat props into estimated sizes and nodes, and reads a placed frame back into flat props.
// Placing first estimates the frame's size, then walks the part tree with a cursor that each
// placed part moves on. The estimate walks the same tree and likewise leaves out optional empty
// texts and empty lists. Reading back matches children to parts by role. Values that are not
// strings count as empty here, so arrays have to go through normalized() first.
QString stringValue(const JSONObject& props, const QString& key)
{
    const JSONValue* value = props.find(key);
    return value && value->isString() ? value->string() : QString();
}

// Without a width nothing wraps and the answer is 1, even for text with line feeds. With one, each
// piece between line feeds wraps on its own and takes at least one line: an estimated 250 in a
// width of 100 gives ceil(2.5) = 3.
double lineCount(const QString& value, const QString& role, const JSONObject& style, std::optional<double> width)
{
    if (!width)
        return 1;
    double lines = 0;
    // The floor of 1 on the width keeps the division valid when padding has used up all the room
    // and the width is zero or negative.
    for (const QString& piece : value.split(u'\n'))
        lines += std::max(1.0, std::ceil(PresetProps::estimatedWidth(piece, role, style) / std::max(*width, 1.0)));
    return lines;
}

// Sums along the stacking direction and takes the maximum across it. Spaces count between parts
// only, 2 when stacked and 8 side by side: heights 20 and 30 stacked make 52.
Size combined(const QList<Size>& sizes, bool vertical)
{
    // Returning early also keeps the number of spaces from becoming -1. The group case in
    // estimatedContent() relies on this empty size to drop a group that shows nothing.
    if (sizes.isEmpty())
        return {};
    Size out;
    for (const Size& s : sizes) {
        if (vertical) {
            out.width = std::max(out.width, s.width);
            out.height += s.height;
        } else {
            out.width += s.width;
            out.height = std::max(out.height, s.height);
        }
    }
    const double between = double(sizes.size() - 1);
    if (vertical)
        out.height += between * 2;
    else
        out.width += between * 8;
    return out;
}

// The part of the first slot, depth first (what slots_() lists first), without listing them all.
const Part* firstFillablePart(const QList<Part>& parts)
{
    for (const Part& part : parts) {
        if (!part.isGroup())
            return &part;
        // A group without any text or list inside yields null, and the search goes on with the
        // next sibling. The pointer returned refers into `parts`.
        if (const Part* inner = firstFillablePart(part.parts))
            return inner;
    }
    return nullptr;
}

} // namespace

JSONObject Preset::textProps(const QString& text, const QString& role, const JSONObject& style, bool fixedWidth,
                             std::optional<int> order)
{
    const QString sizing = fixedWidth ? QStringLiteral("fixed") : QStringLiteral("auto");
    // Both branches write the same members. This one depends on the order below, "order", "role",
    // "sizing", "text", so a new member must go in at its alphabetical place.
    if (style.isEmpty()) {
        // Members in ascending key order make the object without sorting.
        QList<JSONObject::Member> members;
        members.reserve(4);
        if (order)
            members.append({QStringLiteral("order"), *order});
        members.append({QStringLiteral("role"), role});
        members.append({QStringLiteral("sizing"), sizing});
        members.append({QStringLiteral("text"), text});
        return JSONObject::fromMembers(std::move(members));
    }
    JSONObject props{{QStringLiteral("text"), text}, {QStringLiteral("role"), role}, {QStringLiteral("sizing"), sizing}};
    // The style goes in after the basic members, so a style that names "text", "role" or "sizing"
    // replaces them.
    for (const auto& [key, value] : style)
        props.insert(key, value);
    // Written last, so that a style cannot change the position of the part.
    if (order)
        props.insert(QStringLiteral("order"), *order);
    return props;
}

// Also the reference for visitStyles(), which reads "gap" and "marginTop" from this result. Both
// keys must stay in the object.
JSONObject Preset::listFrameProps(const QString& role, std::optional<int> order)
{
    JSONObject props{{QStringLiteral("role"), role},       {QStringLiteral("layout"), "column"},
                     {QStringLiteral("gap"), 4},           {QStringLiteral("padding"), 0},
                     {QStringLiteral("align"), "stretch"}, {QStringLiteral("sizing"), "hug"},
                     {QStringLiteral("marginTop"), 12}};
    if (order)
        props.insert(QStringLiteral("order"), *order);
    return props;
}

JSONObject Preset::groupFrameProps(const QString& role, FrameLayout layout, double gap, LayoutAlign align,
                                   std::optional<int> order)
{
    JSONObject props{{QStringLiteral("role"), role},
                     {QStringLiteral("layout"), toString(layout)},
                     {QStringLiteral("gap"), gap},
                     {QStringLiteral("padding"), 0},
                     {QStringLiteral("align"), layout == FrameLayout::row ? toString(align) : QStringLiteral("stretch")},
                     {QStringLiteral("sizing"), "hug"}};
    if (order)
        props.insert(QStringLiteral("order"), *order);
    return props;
}

// For example "- milk|• tea", a blank line and "* jam" give the pieces "- milk", "• tea", "" and
// "* jam", and the entries milk, tea and jam. An empty value gives an empty list, which callers
// take as no list at all.
QStringList Preset::splitItems(const QString& value)
{
    // A carriage return and line feed pair is one character and does not split.
    QStringList pieces;
    QString piece;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        const bool lineFeed = c == u'\n' && !(i > 0 && value[i - 1] == u'\r');
        if (lineFeed || c == u'|') {
            pieces.append(piece);
            piece.clear();
        } else {
            piece.append(c);
        }
    }
    // The last piece has no separator after it, so it is added once the loop ends.
    pieces.append(piece);

    QStringList entries;
    for (const QString& raw : std::as_const(pieces)) {
        QString entry = trimmedSpacesAndTabs(raw);
        // Each bullet is tried once, in this order, on what the one before left. "- * x" therefore
        // becomes "x", while "* - x" keeps its dash and becomes "- x".
        for (const QString& bullet : {QStringLiteral("- "), QStringLiteral("・"), QStringLiteral("• "), QStringLiteral("* ")}) {
            if (entry.startsWith(bullet))
                entry.remove(0, bullet.size());
        }
        // Removing a bullet can uncover more blanks, as in "-   x", so the entry is trimmed a
        // second time before the test for emptiness.
        entry = trimmedSpacesAndTabs(entry);
        if (!entry.isEmpty())
            entries.append(entry);
    }
    return entries;
}

JSONObject Preset::normalized(const JSONObject& props)
{
    JSONObject out = props;
    // The loop reads `props` while the changes go into the copy, so inserting does not disturb the
    // iteration.
    for (const auto& [key, value] : props) {
        if (!value.isArray())
            continue;
        QStringList lines;
        for (const JSONValue& element : value.array()) {
            if (element.isString())
                lines.append(element.string());
        }
        // ["a", 3, "b"] becomes "a" and "b" on two lines, which splitItems() takes apart again. An
        // array without strings becomes an empty text but keeps its key, so an update still sees
        // the key and clears the part.
        out.insert(key, lines.join(u'\n'));
    }
    return out;
}

QList<BoardNode> Preset::expand(const JSONObject& props, Point origin, const Author& author, const QUuid& frameID,
                                std::optional<double> width) const
{
    JSONObject frameProps{{QStringLiteral("preset"), name},
                          {QStringLiteral("layout"), toString(frame.layout)},
                          {QStringLiteral("gap"), frame.gap},
                          {QStringLiteral("padding"), frame.padding},
                          {QStringLiteral("align"), toString(frame.align)},
                          {QStringLiteral("sizing"), "hug"},
                          {QStringLiteral("minWidth"), width.value_or(frame.minWidth)},
                          {QStringLiteral("maxWidth"), width.value_or(frame.maxWidth)}};
    // Written only when false, because a node that names a preset counts as drawing a surface when
    // the prop is absent.
    if (!frame.surface)
        frameProps.insert(QStringLiteral("surface"), false);
    const Size size = estimatedSize(*this, props, width);
    const Date now = Date::now();

    QList<BoardNode> nodes;
    BoardNode frameNode = newPart(frameID, NodeKind::frame, Rect(origin, size), {}, std::move(frameProps), author, now);
    // newPart() takes a plain id and has stored an empty one as the parent. The reset turns that
    // into no parent, which makes the frame a top-level node.
    frameNode.parent.reset();
    nodes.append(frameNode);
    // The first part starts inside the padding, and the width handed down is the frame's width
    // less the padding on both sides.
    Point cursor{origin.x + frame.padding, origin.y + frame.padding};
    nodes += expandParts(parts, props, cursor,
                         {frameID, size.width - 2 * frame.padding, frame.layout != FrameLayout::row, author});
    return nodes;
}

// Every parent is put in the list before its children. "order" is the index in the catalogue's
// part list, so a skipped part leaves a gap in the numbers, and update() can later fill it with
// the same index.
QList<BoardNode> Preset::expandParts(const QList<Part>& parts, const JSONObject& props, Point& cursor,
                                     const PartPlacement& placement)
{
    const QUuid& parent = placement.parent;
    const double width = placement.width;
    const bool vertical = placement.vertical;
    const Author& author = placement.author;
    const Date now = Date::now();
    QList<BoardNode> nodes;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const Part& part = parts[i];
        switch (part.kind) {
        case Part::Kind::text: {
            const QString value = stringValue(props, part.key);
            // Only optional texts are left out when empty; any other gets an empty node that can
            // be filled in later.
            if (value.isEmpty() && part.optional)
                break;
            const double height = part.role == u"path" ? BoardText::pathBlockSize(value).height
                                                      : BoardText::lineHeight(part.role, part.style);
            // In a column a text fills the width. In a row it gets its estimated width rounded up
            // plus 4, and at least 24: an estimate of 31.2 gives 36, an estimate of 5 gives 24.
            const double w = vertical ? width
                                      : std::max(std::ceil(PresetProps::estimatedWidth(value, part.role, part.style)) + 4, 24.0);
            nodes.append(newPart(newUuid(), NodeKind::text, Rect(cursor, {w, height}), parent,
                                 textProps(value, part.role, part.style, vertical, int(i)), author, now));
            if (vertical)
                cursor.y += height + 2;
            else
                cursor.x += w + 2;
            break;
        }
        case Part::Kind::group: {
            // The id is made before the group's node, because the nested parts already need it as
            // their parent.
            const QUuid groupID = newUuid();
            // The nested parts move a copy of the cursor. The outer cursor must still mark the
            // group's top left corner when its frame is made.
            Point inner = cursor;
            const QList<BoardNode> nested =
                expandParts(part.parts, props, inner, {groupID, width, part.layout != FrameLayout::row, author});
            // A group in which nothing was placed makes no frame and does not move the cursor.
            if (nested.isEmpty())
                break;
            // Texts side by side leave inner.y where it was, so a row of them gets the floor of
            // 16. In a column the height is the distance the inner cursor moved down.
            const double height = std::max(inner.y - cursor.y, 16.0);
            nodes.append(newPart(groupID, NodeKind::frame, Rect(cursor, {width, height}), parent,
                                 groupFrameProps(part.role, part.layout, part.gap, part.align, int(i)), author, now));
            nodes += nested;
            if (vertical)
                cursor.y += height + 2;
            else
                cursor.x += width + 2;
            break;
        }
        case Part::Kind::list: {
            const QStringList entries = splitItems(stringValue(props, part.key));
            if (entries.isEmpty())
                break;
            const QUuid listID = newUuid();
            const double itemHeight = BoardText::lineHeight(QStringLiteral("item"), part.style);
            QList<BoardNode> items;
            double y = cursor.y;
            for (qsizetype j = 0; j < entries.size(); ++j) {
                items.append(newPart(newUuid(), NodeKind::text, Rect(cursor.x, y, width, itemHeight), listID,
                                     textProps(entries[j], QStringLiteral("item"), part.style, true, int(j)), author, now));
                y += itemHeight + 2;
            }
            // The loop leaves 2 after the last item, which the frame must not include: three items
            // of height 18 move y by 60 and the frame is 58 high. A vertical cursor takes y itself
            // and so keeps that space before the next part.
            nodes.append(newPart(listID, NodeKind::frame, Rect(cursor.x, cursor.y, width, std::max(y - cursor.y - 2, 0.0)),
                                 parent, listFrameProps(part.role, int(i)), author, now));
            nodes += items;
            if (vertical)
                cursor.y = y;
            else
                cursor.x += width + 2;
            break;
        }
        }
    }
    return nodes;
}

// Measures without making nodes. A missing width means that nothing is capped or wrapped;
// otherwise no text or list reports more than the width.
Size Preset::estimatedContent(const QList<Part>& parts, const JSONObject& props, bool vertical,
                              std::optional<double> width)
{
    QList<Size> sizes;
    for (const Part& part : parts) {
        switch (part.kind) {
        case Part::Kind::text: {
            const QString value = stringValue(props, part.key);
            if (value.isEmpty() && part.optional)
                break;
            if (part.role == u"path") {
                Size block = BoardText::pathBlockSize(value);
                if (width)
                    block.width = std::min(block.width, *width);
                sizes.append(block);
                break;
            }
            double w = PresetProps::estimatedWidth(value, part.role, part.style);
            if (width)
                w = std::min(w, *width);
            sizes.append({w, lineCount(value, part.role, part.style, width) * BoardText::lineHeight(part.role, part.style)});
            break;
        }
        case Part::Kind::group: {
            Size inner = estimatedContent(part.parts, props, part.layout != FrameLayout::row, width);
            // A group with nothing to show must not be added, since even an empty size would bring
            // a space of its own in combined().
            if (inner.width == 0 && inner.height == 0)
                break;
            if (part.layout != FrameLayout::row)
                inner.height += part.gap - 2;
            sizes.append(inner);
            break;
        }
        case Part::Kind::list: {
            const QStringList entries = splitItems(stringValue(props, part.key));
            if (entries.isEmpty())
                break;
            const QString item = QStringLiteral("item");
            const double itemHeight = BoardText::lineHeight(item, part.style);
            double widest = 0, height = 0;
            // 12 of the width is kept free beside the item texts. With a width of 112 the items
            // wrap at 100, so an entry estimated at 130 takes two lines.
            const std::optional<double> inside = width ? std::optional<double>(*width - 12) : std::nullopt;
            for (const QString& entry : entries) {
                widest = std::max(widest, PresetProps::estimatedWidth(entry, item, part.style));
                height += itemHeight * lineCount(entry, item, part.style, inside);
            }
            double w = widest + 12;
            if (width)
                w = std::min(w, *width);
            // The 2 between items is added here as in expandParts(). Two entries of two lines and
            // one line at a height of 18 make 54 + 2 = 56.
            sizes.append({w, height + double(entries.size() - 1) * 2});
            break;
        }
        }
    }
    return combined(sizes, vertical);
}

// A given width is used as it is. Otherwise the content decides within the limits: with limits of
// 160 and 320 and a padding of 14, content 100 wide gives 160, 200 gives 232 and 400 gives 320.
Size Preset::estimatedSize(const Preset& preset, const JSONObject& props, std::optional<double> width)
{
    const double p = preset.frame.padding;
    const bool vertical = preset.frame.layout != FrameLayout::row;
    Size content;
    double frameWidth = 0;
    if (width) {
        content = estimatedContent(preset.parts, props, vertical, *width - 2 * p);
        frameWidth = *width;
    } else {
        content = estimatedContent(preset.parts, props, vertical, std::nullopt);
        // The upper limit is applied last, so it wins if the two limits ever contradict each
        // other.
        frameWidth = std::min(std::max(preset.frame.minWidth, content.width + 2 * p + 4), preset.frame.maxWidth);
    }
    const Part* first = firstFillablePart(preset.parts);
    const double minimumLine = first ? BoardText::lineHeight(first->role, first->style) : 18;
    // Even without content the frame has room for one line of its first slot: a padding of 14 and
    // a line of 18 give a height of at least 46.
    return {std::ceil(frameWidth), std::ceil(std::max(2 * p + content.height, 2 * p + minimumLine))};
}

using PresetChildren::childFor;
using PresetChildren::inReadingOrder;

// Reads by this preset's parts and does not compare the frame's "preset" value, so the caller has
// to pick the preset that belongs to the frame.
JSONObject Preset::fold(const BoardNode& frameNode, const Board& board) const
{
    JSONObject props;
    fold(parts, frameNode.id, board, props);
    return props;
}

void Preset::fold(const QList<Part>& parts, const QUuid& under, const Board& board, JSONObject& into)
{
    // With two children of the same role, the first in reading order is the one that gets read.
    const QList<BoardNode> kids = inReadingOrder(board.children(under));
    for (const Part& part : parts) {
        const BoardNode* child = childFor(kids, part.role);
        if (!child)
            continue;
        switch (part.kind) {
        case Part::Kind::text: {
            const QString text = child->stringProp(u"text").value_or(QString());
            // An empty text that is not optional still reports its key, so a reader sees the slot;
            // an empty optional one looks the same as a missing one.
            if (!(text.isEmpty() && part.optional))
                into.insert(part.key, text);
            break;
        }
        case Part::Kind::group:
            // Nested parts write into the same object, which makes the result flat. Keys therefore
            // have to be unique across the whole preset, or a later part overwrites an earlier
            // one.
            fold(part.parts, child->id, board, into);
            break;
        case Part::Kind::list: {
            QStringList texts;
            // Every child of the list frame counts as an item, whatever its role.
            for (const BoardNode& item : inReadingOrder(board.children(child->id))) {
                const QString text = item.stringProp(u"text").value_or(QString());
                if (!text.isEmpty())
                    texts.append(text);
            }
            // Joined with line feeds, the form splitItems() takes apart again. A list with only
            // empty items reports no key, just as placing an empty value makes no list.
            if (!texts.isEmpty())
                into.insert(part.key, texts.join(u'\n'));
            break;
        }
        }
    }
}

} // namespace wexly
