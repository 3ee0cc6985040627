// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/slides/SlideLayoutEngine.h"

#include "domain/slides/SlideNumbers.h"

#include <QtCore/QHashFunctions>

#include <algorithm>
#include <vector>

namespace wexly::SlideLayout {

namespace {

// Turns a parsed slide tree into positioned boxes by running the same recursion twice: a measuring
// pass finds the natural height, then a placing pass appends boxes knowing the height available.
// Siblings are stacked vertically, each block is dispatched to a layout by its tag and classes,
// and plain containers lead back to the stacking code. Inline content becomes styled runs that are
// tidied and then measured by the text metrics. The shared `emitting` flag decides whether a call
// paints, so code that measures in the middle of placing must switch it off and restore it. Fixed
// lengths are multiples of `u`.
bool isSpace(QChar c) { return c == u' '; }

} // namespace

Engine::Engine(double unit, SlideTextMetrics& metrics) : u(unit), m_metrics(metrics) {}

Style Engine::body() const { return {25 * u, false, false, SlideColor::ink, 9 * u, SlideTextAlign::leading}; }

Style Engine::style(const SlideHTMLNode& e, const Style& inherited) const
{
    Style s = inherited;
    // Replaces the whole style, so these tags drop inherited italics and alignment; other tags
    // start from the inherited style unchanged.
    auto set = [&](double size, double spacing, bool bold, SlideColor color) {
        s = {size * u, bold, false, color, spacing * u, SlideTextAlign::leading};
    };
    const QString& tag = e.tag;
    if (tag == u"h1")
        e.has(u"display") ? set(58, 5, true, SlideColor::ink) : set(40, 6, true, SlideColor::ink);
    else if (tag == u"h2")
        set(26, 4, true, inherited.color == SlideColor::accent ? SlideColor::accent : SlideColor::ink);
    else if (tag == u"h3")
        set(21, 4, true, SlideColor::ink2);
    else if (tag == u"blockquote")
        set(40, 10, true, SlideColor::ink);
    else if (tag == u"figcaption")
        set(18, 4, false, SlideColor::ink2);
    else if (tag == u"th")
        set(17, 3, true, SlideColor::ink2);
    else if (tag == u"td")
        set(22, 5, false, SlideColor::ink);

    // The class rules run after the tag rules and in this order, so a later class wins: an h1 with
    // `small` goes from 40 to 18 units but stays bold, and `lead source` ends at 14 units in ink3.
    if (e.has(u"lead")) {
        s.size = 28 * u;
        s.spacing = 9 * u;
        s.color = SlideColor::ink2;
    }
    if (e.has(u"big")) {
        s.size = 46 * u;
        s.spacing = 10 * u;
        s.bold = true;
    }
    if (e.has(u"kicker")) {
        s.size = 17 * u;
        s.spacing = 3 * u;
        s.bold = true;
        s.color = SlideColor::ink2;
    }
    if (e.has(u"chapter")) {
        s.size = 22 * u;
        s.spacing = 3 * u;
        s.bold = true;
        s.color = SlideColor::accent;
    }
    if (e.has(u"small")) {
        s.size = 18 * u;
        s.spacing = 4 * u;
    }
    if (e.has(u"source")) {
        s.size = 14 * u;
        s.spacing = 3 * u;
        s.bold = false;
        s.color = SlideColor::ink3;
    }
    if (e.has(u"muted"))
        s.color = SlideColor::ink2;
    if (e.has(u"ask"))
        s.bold = true;
    if (e.has(u"hi")) {
        s.bold = true;
        // A highlighted table row turns bold but keeps its colour.
        if (tag != u"tr")
            s.color = SlideColor::accent;
    }
    if (e.has(u"num"))
        s.align = SlideTextAlign::trailing;
    // On a section or div this class leaves text alignment alone; textOrStack() reads it there for
    // the wide gap and vertical centring.
    if (e.has(u"center") && tag != u"section" && tag != u"div")
        s.align = SlideTextAlign::center;
    return s;
}

SlideLayoutResult Engine::run(const SlideHTMLNode& root, Size slide)
{
    // Margins are 60 units left and right, 52 above and 44 below: at u = 1 a 1280 by 720 slide
    // leaves 1160 by 624 for content.
    const double x = 60 * u, y = 52 * u, w = slide.width - 120 * u;
    const double available = slide.height - 52 * u - 44 * u;
    // The caches are keyed by node address, so they hold only while this tree stays alive and
    // unchanged; they are emptied before and after the run.
    m_memoizing = true;
    m_heights.clear();
    m_inline.clear();
    emitting = false;
    // With no available height nothing is stretched, pushed or centred, so this is the content's
    // own height, which the overflow needs.
    const double natural = stack(root.children, {}, x, y, w, gap(), std::nullopt, false, body());
    emitting = true;
    stack(root.children, {}, x, y, w, gap(), available, root.has(u"center"), body());
    emitting = false;
    m_memoizing = false;
    m_heights.clear();
    m_inline.clear();
    // A natural height of 700 against 624 available reports 76, and shorter content reports 0. The
    // boxes and slot rectangles are not reset by a run, so each slide needs a fresh engine.
    return {boxes, slotRects, std::max(natural - available, 0.0), warnings};
}

bool Engine::isBlank(const QString& text)
{
    // True for empty text too, and counts any Unicode white space, unlike isSpace(), which knows
    // only the plain space.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

// Groups the nodes into entries, measures each, shares out spare height, then places them. Callers
// that are only measuring get the sum of heights and gaps and stop before placing.
double Engine::stack(const QList<SlideHTMLNode>& nodes, const Path& parent, double x, double y, double w,
                     double gapBetween, std::optional<double> available, bool centre, const Style& inherited)
{
    struct Entry {
        // Child index of the entry's first node; it becomes the last step of the path, so it must
        // count dropped blank texts as well.
        int index = 0;
        QList<const SlideHTMLNode*> nodes; // consecutive inline nodes, or one block
        bool isBlock = false;
        double height = 0;
        double extra = 0;
        double before = 0;
    };
    std::vector<Entry> entries;
    bool open = false;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const SlideHTMLNode& node = nodes[i];
        if (isInline(node)) {
            // While `open` is set, inline nodes join the last entry, so they flow as one text; a
            // block closes the group.
            if (!open)
                entries.push_back({int(i), {}, false});
            entries.back().nodes.append(&node);
            open = true;
        } else {
            entries.push_back({int(i), {&node}, true});
            open = false;
        }
    }
    // White space between blocks would otherwise count as an entry and add a gap. A group holding
    // any element, even a lone br, is kept.
    std::erase_if(entries, [](const Entry& e) {
        if (e.isBlock)
            return false;
        QString joined;
        for (const SlideHTMLNode* n : e.nodes) {
            if (!n->isText())
                return false;
            joined += n->text;
        }
        return isBlank(joined);
    });
    if (entries.empty())
        return 0;

    // Measuring must not paint even during the placing pass, so the flag is off here and restored
    // before the second loop.
    const bool saved = emitting;
    emitting = false;
    double total = gapBetween * double(entries.size() - 1);
    for (Entry& e : entries) {
        const Path path = appended(parent, e.index);
        e.height = e.isBlock ? block(*e.nodes.first(), path, x, y, w, std::nullopt, inherited)
                             : textBlock(runs(e.nodes, inherited), path, x, y, w, inherited, true);
        total += e.height;
    }
    emitting = saved;
    if (!emitting)
        return total;

    double offset = 0;
    // Spare height goes to the first of three takers: flexible entries share it equally (90 spare
    // over three gives 30 each), else the first pushed-down entry takes it all as space above and
    // carries later entries down with it, else centring puts half above. Content that does not fit
    // starts at the top.
    if (available && total < *available) {
        const double free = *available - total;
        // A lone inline node qualifies as well, but its text box is not stretched; its extra
        // height is just space below it.
        auto single = [](const Entry& e) { return e.nodes.size() == 1; };
        const auto flexible = std::count_if(entries.begin(), entries.end(), [&](const Entry& e) {
            return single(e) && (e.nodes.first()->has(u"fill") || isFlexible(*e.nodes.first()));
        });
        if (flexible > 0) {
            for (Entry& e : entries)
                if (single(e) && (e.nodes.first()->has(u"fill") || isFlexible(*e.nodes.first())))
                    e.extra = free / double(flexible);
        } else if (auto pushed = std::find_if(entries.begin(), entries.end(),
                                              [&](const Entry& e) { return single(e) && pushesDown(*e.nodes.first()); });
                   pushed != entries.end()) {
            pushed->before = free;
        } else if (centre) {
            offset = free / 2;
        }
    }
    double cursor = y + offset;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        cursor += e.before;
        const Path path = appended(parent, e.index);
        // The block gets its measured height plus its share as a forced height; without a share it
        // keeps its natural one.
        if (e.isBlock)
            block(*e.nodes.first(), path, x, cursor, w, e.extra > 0 ? Forced(e.height + e.extra) : std::nullopt,
                  inherited);
        else
            textBlock(runs(e.nodes, inherited), path, x, cursor, w, inherited, true);
        // Advances by the planned height, not by what the placing call returned, so entries land
        // where the measuring predicted.
        cursor += e.height + e.extra + (i + 1 < entries.size() ? gapBetween : 0);
    }
    // With room to spare the full available height is reported, so a stretched container fills its
    // slot.
    return available && *available > total ? *available : total;
}

double Engine::block(const SlideHTMLNode& element, const Path& path, double x, double y, double w, Forced forced,
                     const Style& inherited)
{
    // Too deep a block takes no height and paints nothing, which bounds the recursion through
    // dispatch() and stack().
    if (m_depth >= maxDepth)
        return 0;
    // A placing call cannot be answered from the cache, because its boxes would never be appended.
    const bool memo = m_memoizing && !emitting;
    // Position is left out of the key, so a block's height must not depend on x or y. Depth is in
    // it because the depth limit can cut off content, and hasForced tells a forced height of 0
    // from none.
    const MeasureKey key{&element, w, forced.has_value(), forced.value_or(0), inherited, m_depth};
    if (memo) {
        if (const auto found = m_heights.constFind(key); found != m_heights.cend())
            return *found;
    }
    ++m_depth;
    const double height = dispatch(element, path, x, y, w, forced, style(element, inherited));
    --m_depth;
    if (memo)
        m_heights.insert(key, height);
    return height;
}

// The first match wins, so the order is part of the behaviour: a ul with `bars` becomes a chart
// rather than a list, and `panel` beats `ask`. Tables, charts, flows and stats are not handed the
// style computed for the element.
double Engine::dispatch(const SlideHTMLNode& e, const Path& path, double x, double y, double w, Forced forced,
                        const Style& s)
{
    const QString& tag = e.tag;
    if (tag == u"wexly-frame")
        return placeholder(e, x, y, w, forced);
    if (tag == u"hr")
        return rule(x, y, w);
    if (tag == u"table")
        return table(e, path, x, y, w);
    if (e.has(u"bars"))
        return bars(e, path, x, y, w, forced);
    if (e.has(u"hbars"))
        return hbars(e, path, x, y, w);
    if (e.has(u"flow"))
        return flow(e, path, x, y, w);
    if (tag == u"ul" || tag == u"ol")
        return list(e, path, x, y, w, s);
    if (e.has(u"stat"))
        return stat(e, path, x, y, w);
    if (e.has(u"cols") || e.has(u"grid"))
        return columns(e, path, x, y, w, forced, s);
    if (e.has(u"split") || e.has(u"split-rev"))
        return split(e, path, x, y, w, forced, s);
    if (e.has(u"panel"))
        return panel(e, path, x, y, w, forced, s);
    if (e.has(u"ask"))
        return ask(e, path, x, y, w, s);
    return textOrStack(e, path, x, y, w, s, forced);
}

double Engine::placeholder(const SlideHTMLNode& e, double x, double y, double w, Forced forced)
{
    // A forced height beats data-h, and data-h beats the default of 160 units, which also stays
    // when the attribute does not parse.
    double height = 160 * u;
    if (forced) {
        height = *forced;
    } else if (const auto it = e.attrs.constFind(QStringLiteral("data-h")); it != e.attrs.cend()) {
        // Absurd heights are held to a hundred-odd slides, so sums of them stay finite.
        if (const auto h = SlideNumbers::decimal(*it))
            height = u * std::clamp(*h, 0.0, 10000.0);
    }
    if (emitting) {
        const QString ref = e.attrs.value(QStringLiteral("ref"));
        const Rect rect(x, y, w, height);
        boxes.append(SlideBoxes::Slot{rect, ref});
        // A placeholder without a ref still gets a box. If a ref repeats, every box is kept but
        // the map holds the last rectangle placed.
        if (!ref.isEmpty())
            slotRects.insert(ref, rect);
    }
    return height;
}

double Engine::rule(double x, double y, double w)
{
    // Never thinner than one point, however small the slide: u = 0.5 gives 1, u = 2 gives 2.
    const double thickness = std::max(u, 1.0);
    append(SlideBoxes::Fill{{x, y, w, thickness}, SlideColor::rule, 0});
    return thickness;
}

double Engine::ask(const SlideHTMLNode& e, const Path& path, double x, double y, double w, const Style& s)
{
    // The text comes first because the bar beside it takes its height. The bar is 4 units wide and
    // the text starts at 18, leaving 14 between them.
    const double h = textOrStack(e, path, x + 18 * u, y, w - 18 * u, s, std::nullopt);
    append(SlideBoxes::Fill{{x, y, 4 * u, h}, SlideColor::accent, 0});
    return h;
}

double Engine::textOrStack(const SlideHTMLNode& e, const Path& path, double x, double y, double w, const Style& s,
                           Forced forced)
{
    // Purely inline content becomes one text box and ignores both the forced height and the
    // `plain` padding. An element without children also ends here, with height 0.
    if (std::all_of(e.children.cbegin(), e.children.cend(), [&](const SlideHTMLNode& c) { return isInline(c); }))
        return textBlock(runs(e.children, s), path, x, y, w, s, false);
    const bool plain = e.has(u"plain");
    const bool wide = (e.tag == u"section" || (e.tag == u"div" && e.has(u"center"))) && !plain;
    const double padding = plain ? 22 * u : 0;
    // Padding comes off before stacking and is added back below: at u = 1 a `plain` block forced
    // to 200 offers its children 156, and 156 + 44 is 200 again.
    const std::optional<double> available = forced ? std::optional<double>(*forced - 2 * padding) : std::nullopt;
    return 2 * padding + stack(e.children, path, x, y + padding, w, wide ? gap() : innerGap(), available,
                               e.has(u"center"), s);
}

double Engine::textBlock(const QList<SlideRun>& runs, const Path& path, double x, double y, double w,
                         const Style& s, bool group)
{
    // No runs means no box and no height, though a stack still counts the gap around such an
    // entry.
    if (runs.isEmpty())
        return 0;
    const double h = measure(runs, w, s.spacing);
    if (emitting)
        boxes.append(SlideBoxes::Text{{{x, y, w, h}, runs, s.spacing, s.align, path, group}});
    return h;
}

// An element is inline only if its tag and all its descendants' tags are, so one block deep inside
// an inline tag makes the whole element a block. Results are cached during a run because each
// measuring and placing visit asks again.
bool Engine::isInline(const SlideHTMLNode& node)
{
    if (node.isText())
        return true;
    if (m_memoizing) {
        if (const auto found = m_inline.constFind(&node); found != m_inline.cend())
            return *found;
    }
    // Iterative, so any depth of nesting is safe.
    bool result = true;
    std::vector<const SlideHTMLNode*> pending{&node};
    while (result && !pending.empty()) {
        const SlideHTMLNode* n = pending.back();
        pending.pop_back();
        if (n->isText())
            continue;
        if (!SlideHTML::inlineTags().contains(n->tag))
            result = false;
        for (const SlideHTMLNode& child : n->children)
            pending.push_back(&child);
    }
    if (m_memoizing)
        m_inline.insert(&node, result);
    return result;
}

// These take up spare height by themselves; other blocks need the `fill` class to get a share.
bool Engine::isFlexible(const SlideHTMLNode& node)
{
    return node.has(u"split") || node.has(u"split-rev") || node.has(u"bars") || node.tag == u"wexly-frame";
}

bool Engine::pushesDown(const SlideHTMLNode& node) { return node.has(u"bottom") || node.has(u"source"); }

void Engine::walk(const SlideHTMLNode& node, const Style& s, int depth, QList<SlideRun>& out) const
{
    if (node.isText()) {
        out.append({node.text, s.size, s.bold, s.italic, s.color});
        return;
    }
    if (node.tag == u"br") {
        // The private mark keeps a real break distinct from newlines in the source text until
        // tidy() has finished with white space.
        out.append({QString(QChar(lineBreak)), s.size, s.bold, false, s.color});
        return;
    }
    if (depth >= maxDepth)
        return;
    // Changes go to a copy passed down to the children, so styling ends with the element and
    // siblings are unaffected.
    Style d = s;
    const QString& tag = node.tag;
    if (tag == u"strong" || tag == u"b") {
        d.bold = true;
        // Only the two main ink colours turn to accent; strong text inside a `source` keeps its
        // paler ink3.
        if (d.color == SlideColor::ink || d.color == SlideColor::ink2)
            d.color = SlideColor::accent;
    } else if (tag == u"mark") {
        d.bold = true;
        d.color = SlideColor::accent;
    } else if (tag == u"em" || tag == u"i") {
        d.italic = true;
    } else if (tag == u"small") {
        // The tag shrinks relative to its surroundings, so nesting compounds: 25 becomes 18, then
        // 12.96.
        d.size *= 0.72;
    }
    if (node.has(u"muted"))
        d.color = SlideColor::ink2;
    if (node.has(u"source")) {
        d.color = SlideColor::ink3;
        // A cap, not a fixed size: text already smaller than 14 units stays as it is.
        d.size = std::min(d.size, 14 * u);
    }
    // Computed from the inherited size, so a small tag that also has this class shrinks once, not
    // twice. It also replaces the cap set for `source`.
    if (node.has(u"small"))
        d.size = 0.72 * s.size;
    for (const SlideHTMLNode& child : node.children)
        walk(child, d, depth + 1, out);
}

QList<SlideRun> Engine::runs(const QList<SlideHTMLNode>& nodes, const Style& s) const
{
    QList<SlideRun> out;
    for (const SlideHTMLNode& node : nodes)
        walk(node, s, 0, out);
    return tidy(std::move(out));
}

QList<SlideRun> Engine::runs(const QList<const SlideHTMLNode*>& nodes, const Style& s) const
{
    QList<SlideRun> out;
    for (const SlideHTMLNode* node : nodes)
        walk(*node, s, 0, out);
    return tidy(std::move(out));
}

// Walks the node itself, so its own tag and classes style the text; passing its children to the
// list overload leaves them out.
QList<SlideRun> Engine::runs(const SlideHTMLNode& node, const Style& s) const
{
    QList<SlideRun> out;
    walk(node, s, 0, out);
    return tidy(std::move(out));
}

QString Engine::collapse(const QString& text)
{
    QString collapsed = SlideHTML::collapse(text);
    const QChar mark(lineBreak);
    // Spaces touching a break would show as an indent or a trailing blank on the lines around it,
    // so "a", space, break, space, "b" keeps only the break.
    collapsed.replace(QString(u' ') + mark, QString(mark));
    collapsed.replace(QString(mark) + u' ', QString(mark));
    return collapsed;
}

// The order matters: equal neighbours merge first so that white space split between them collapses
// as one text, then run borders and outer ends are trimmed, and empty runs are dropped last.
QList<SlideRun> Engine::tidy(QList<SlideRun> input)
{
    QList<SlideRun> runs;
    for (SlideRun& run : input) {
        if (!runs.isEmpty()) {
            SlideRun& last = runs.last();
            if (last.size == run.size && last.bold == run.bold && last.italic == run.italic &&
                last.color == run.color) {
                last.text += run.text;
                continue;
            }
        }
        runs.append(std::move(run));
    }
    for (SlideRun& run : runs)
        run.text = collapse(run.text);
    // Collapsing works within one run, so a border can still hold two spaces: "one " followed by "
    // two" loses the second.
    for (qsizetype i = 1; i < runs.size(); ++i)
        if (runs[i - 1].text.endsWith(u' ') && runs[i].text.startsWith(u' '))
            runs[i].text.remove(0, 1);
    auto firstNonEmpty = std::find_if(runs.begin(), runs.end(), [](const SlideRun& r) { return !r.text.isEmpty(); });
    if (firstNonEmpty != runs.end()) {
        qsizetype n = 0;
        while (n < firstNonEmpty->text.size() && isSpace(firstNonEmpty->text[n]))
            ++n;
        firstNonEmpty->text.remove(0, n);
    }
    auto lastNonEmpty = std::find_if(runs.rbegin(), runs.rend(), [](const SlideRun& r) { return !r.text.isEmpty(); });
    if (lastNonEmpty != runs.rend()) {
        QString& text = lastNonEmpty->text;
        qsizetype end = text.size();
        while (end > 0 && isSpace(text[end - 1]))
            --end;
        text.truncate(end);
    }
    runs.removeIf([](const SlideRun& r) { return r.text.isEmpty(); });
    // Breaks become newlines only now, after collapsing and trimming can no longer take them for
    // white space.
    for (SlideRun& run : runs)
        run.text.replace(QChar(lineBreak), u'\n');
    return runs;
}

double Engine::measure(const QList<SlideRun>& runs, double width, double lineSpacing)
{
    return m_metrics.measure(runs, width, lineSpacing);
}

double Engine::singleLineWidth(const QList<SlideRun>& runs) { return m_metrics.singleLineWidth(runs); }

// Appends without checking `emitting`, unlike append(), so callers must check it first. The fill
// precedes the outline because boxes are in painting order.
void Engine::emitBox(const Rect& rect, bool highlight, double radius)
{
    boxes.append(SlideBoxes::Fill{rect, highlight ? SlideColor::accentSoft : SlideColor::card, radius});
    boxes.append(
        SlideBoxes::Stroke{rect, highlight ? SlideColor::accent : SlideColor::cardLine, 1.5 * u, radius});
}

QList<Engine::Value> Engine::values(const SlideHTMLNode& e)
{
    QList<Value> result;
    for (qsizetype i = 0; i < e.children.size(); ++i) {
        const SlideHTMLNode& child = e.children[i];
        if (child.tag != u"li" && child.tag != u"div" && child.tag != u"span")
            continue;
        // data-value wins over value, and commas are removed as digit separators, so "1,250" reads
        // as 1250. Missing or unreadable numbers count as 0 and keep their item.
        QString text;
        if (const auto v = child.attrs.constFind(QStringLiteral("data-value")); v != child.attrs.cend())
            text = *v;
        else if (const auto plain = child.attrs.constFind(QStringLiteral("value")); plain != child.attrs.cend())
            text = *plain;
        text.remove(u',');
        // The index counts skipped children too, so it can be used in a path; the node pointer is
        // valid only as long as the element's tree.
        result.append({&child, int(i), SlideNumbers::decimal(text).value_or(0),
                       child.attrs.value(QStringLiteral("data-label"))});
    }
    return result;
}

QList<SlideRun> Engine::Item::runs(const Engine& engine, const Style& style) const
{
    // An element's own tag and classes are not applied here, so the given style must already
    // include them.
    return node->isText() ? engine.runs(*node, style) : engine.runs(node->children, style);
}

QList<Engine::Item> Engine::items(const SlideHTMLNode& e)
{
    QList<Item> result;
    for (qsizetype i = 0; i < e.children.size(); ++i) {
        const SlideHTMLNode& child = e.children[i];
        // Blank texts are skipped but still counted: a blank followed by an li yields one item
        // with offset 1.
        if (!child.isText() || !isBlank(child.text))
            result.append({&child, int(i)});
    }
    return result;
}

} // namespace wexly::SlideLayout
