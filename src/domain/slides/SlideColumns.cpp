// SPDX-License-Identifier: GPL-3.0-or-later
// Columns, grids and splits: children side by side, each laid out as text or as a block.
#include "domain/slides/SlideLayoutEngine.h"

#include <algorithm>

namespace wexly::SlideLayout {

namespace {

// Panels and placeholders fill the height of their row.
bool isStretched(const SlideHTMLNode& child) { return child.has(u"panel") || child.tag == u"wexly-frame"; }

} // namespace

// Lays out one child and returns its height. Boxes are appended only while emitting is on, so
// callers run it once to measure and again to place. The forced height reaches only panels and
// wexly-frame children; an inline child without text takes no height and leaves no box.
double Engine::cell(const SlideHTMLNode& child, const Path& path, double x, double y, double w, Forced forced,
                    const Style& inherited)
{
    if (isInline(child)) {
        const QList<SlideRun> text = runs(child, inherited);
        const double h = text.isEmpty() ? 0 : measure(text, w, inherited.spacing);
        if (emitting && !text.isEmpty())
            boxes.append(SlideBoxes::Text{{{x, y, w, h}, text, inherited.spacing, inherited.align, path,
                                           child.isText()}});
        return h;
    }
    return block(child, path, x, y, w, isStretched(child) ? forced : std::nullopt, inherited);
}

// Fills rows from left to right and returns their total height, or the forced height if that is
// larger; the rows themselves are not stretched to it.
double Engine::columns(const SlideHTMLNode& element, const Path& path, double x, double y, double w, Forced forced,
                       const Style& inherited)
{
    const QList<Item> list = items(element);
    if (list.isEmpty())
        return 0;
    const qsizetype n = list.size();
    qsizetype count = n;
    // Four items make two rows of two, five make rows of three and two, and a single item still
    // gets only half the width. Without the grid class the items share one row.
    if (element.has(u"grid"))
        count = (n > 4 || n == 3) ? 3 : 2;
    const double width = (w - columnGap() * double(count - 1)) / double(count);

    double total = 0;
    for (qsizetype start = 0; start < n; start += count) {
        const qsizetype end = std::min(start + count, n);
        const double rowY = y + total;
        // The row is measured silently first, since a panel can be stretched only once the tallest
        // cell is known. Restoring the saved value rather than true keeps a nested layout silent
        // while its parent is still measuring.
        const bool saved = emitting;
        emitting = false;
        double rowHeight = 0;
        for (qsizetype i = start; i < end; ++i) {
            const double cellX = x + double(i - start) * (width + columnGap());
            rowHeight = std::max(rowHeight,
                                 cell(*list[i].node, appended(path, list[i].offset), cellX, rowY, width, std::nullopt,
                                      inherited));
        }
        emitting = saved;
        if (emitting)
            for (qsizetype i = start; i < end; ++i) {
                const double cellX = x + double(i - start) * (width + columnGap());
                cell(*list[i].node, appended(path, list[i].offset), cellX, rowY, width, rowHeight, inherited);
            }
        total += rowHeight + (end < n ? 24 * u : 0);
    }
    return std::max(forced.value_or(0), total);
}

double Engine::split(const SlideHTMLNode& element, const Path& path, double x, double y, double w, Forced forced,
                     const Style& inherited)
{
    QList<Item> list = items(element);
    if (list.isEmpty())
        return 0;
    // Children after the second are left out of the layout.
    if (list.size() > 2)
        list.resize(2);
    double widths[2] = {w, 0};
    double lefts[2] = {x, 0};
    if (list.size() == 2) {
        const bool reversed = element.has(u"split-rev");
        // The shares add up to 2.25: with 900 left after the gap, share is 400 and the widths are
        // 500 and 400, swapped for split-rev. A lone child keeps the full width.
        const double share = (w - columnGap()) / 2.25;
        widths[0] = (reversed ? 1.0 : 1.25) * share;
        widths[1] = (reversed ? 1.25 : 1.0) * share;
        lefts[1] = x + widths[0] + columnGap();
    }
    double heights[2] = {0, 0};
    const bool saved = emitting;
    emitting = false;
    for (qsizetype i = 0; i < list.size(); ++i)
        heights[i] = cell(*list[i].node, appended(path, list[i].offset), lefts[i], y, widths[i], std::nullopt,
                          inherited);
    emitting = saved;
    const double height = std::max({heights[0], heights[1], forced.value_or(0)});
    if (emitting)
        for (qsizetype i = 0; i < list.size(); ++i) {
            const SlideHTMLNode& child = *list[i].node;
            // Stretched children start at the top because they receive the full height; a text 100
            // high in a split 300 high moves down by 100.
            const double top = isStretched(child) ? y : y + (height - heights[i]) / 2;
            cell(child, appended(path, list[i].offset), lefts[i], top, widths[i], height, inherited);
        }
    return height;
}

} // namespace wexly::SlideLayout
