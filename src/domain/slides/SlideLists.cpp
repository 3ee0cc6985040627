// SPDX-License-Identifier: GPL-3.0-or-later
// Lists: a marker column (bullet, number, check mark or cross) beside each item's text, with
// an item's block content below its text in a smaller size.
#include "domain/slides/SlideLayoutEngine.h"

namespace wexly::SlideLayout {

// Lays a list out top to bottom and returns its total height. The li children are gathered first,
// then each one becomes a marker box, one text box made of its inline children, and its remaining
// children stacked below through block(). Heights are worked out the same way whether or not
// emitting is set; the flag only decides whether this method adds boxes, so a measuring pass and a
// drawing pass agree.
double Engine::list(const SlideHTMLNode& element, const Path& path, double x, double y, double w, const Style& s)
{
    QList<std::pair<const SlideHTMLNode*, int>> entries;
    // The stored index counts all children, not just the li ones, because it becomes part of the
    // path. If an li is child 1, after a text node at 0, its path ends in 1.
    for (qsizetype i = 0; i < element.children.size(); ++i)
        if (element.children[i].tag == u"li")
            entries.append({&element.children[i], int(i)});
    if (entries.isEmpty())
        return 0;

    const double marker = 1.25 * s.size;
    // Blocks inside an item start over from this style: never bold, always ink2, whatever hi or
    // muted did to the item's own text. At s.size 20 they get 17.2.
    const Style nested{0.86 * s.size, false, s.italic, SlideColor::ink2, s.spacing, s.align};
    const bool ordered = element.tag == u"ol";
    double total = 0;
    for (qsizetype k = 0; k < entries.size(); ++k) {
        const SlideHTMLNode& item = *entries[k].first;
        const int offset = entries[k].second;
        const Path itemPath = appended(path, offset);
        const double cursor = y + total;
        const Style itemStyle{s.size, item.has(u"hi") || s.bold, s.italic,
                              item.has(u"muted") ? SlideColor::ink2 : s.color, s.spacing, s.align};

        QList<const SlideHTMLNode*> inlines;
        QList<std::pair<const SlideHTMLNode*, int>> blocks;
        for (qsizetype j = 0; j < item.children.size(); ++j) {
            const SlideHTMLNode& child = item.children[j];
            if (isInline(child))
                inlines.append(&child);
            else
                blocks.append({&child, int(j)});
        }
        const QList<SlideRun> text = runs(inlines, itemStyle);
        // An item with no inline text has height 0 here, so its first block starts 6 * u below the
        // top of the marker.
        const double h = text.isEmpty() ? 0 : measure(text, w - marker, s.spacing);
        if (emitting && !text.isEmpty())
            boxes.append(SlideBoxes::Text{{{x + marker, cursor, w - marker, h}, text, s.spacing, s.align, itemPath,
                                           false}});
        if (emitting) {
            QString mark = QStringLiteral("•");
            SlideColor color = SlideColor::accent;
            // A check on the list or the item wins over any cross, and both replace the number. A
            // crossed item in a check list therefore still shows the check mark.
            if (element.has(u"check") || item.has(u"check")) {
                mark = QStringLiteral("✓");
            } else if (element.has(u"cross") || item.has(u"cross")) {
                mark = QStringLiteral("✕");
                color = SlideColor::ink3;
            } else if (ordered) {
                // Marked items still use up their number: if the second of three is checked, the
                // markers read 1., ✓ and 3.
                mark = QString::number(k + 1) + u'.';
            }
            const QList<SlideRun> markerRuns{SlideRun{mark, s.size, true, false, color}};
            const double markerHeight = measure(markerRuns, marker, 0);
            boxes.append(SlideBoxes::Text{{{x, cursor, marker, markerHeight}, markerRuns, 0,
                                           SlideTextAlign::leading, {}, false}});
        }
        double itemHeight = h;
        for (const auto& [child, childOffset] : blocks) {
            const double b = block(*child, appended(itemPath, childOffset), x + marker, cursor + itemHeight + 6 * u,
                                   w - marker, std::nullopt, nested);
            itemHeight += 6 * u + b;
        }
        // The gap goes between items only, so the returned height has no trailing space.
        total += itemHeight + (k + 1 < entries.size() ? 14 * u : 0);
    }
    return total;
}

} // namespace wexly::SlideLayout
