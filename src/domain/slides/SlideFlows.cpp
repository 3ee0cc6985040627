// SPDX-License-Identifier: GPL-3.0-or-later
// Flows: steps as cards joined by arrows, top to bottom or side by side.
#include "domain/slides/SlideLayoutEngine.h"

#include <algorithm>
#include <vector>

namespace wexly::SlideLayout {

// Returns the height the cards take whether or not emitting is on, so a measuring pass and the
// emitting pass agree.
double Engine::flow(const SlideHTMLNode& element, const Path& path, double x, double y, double w)
{
    const QList<Item> list = items(element);
    if (list.isEmpty())
        return 0;
    const bool row = element.has(u"row");
    // One entry per item, in list order, so that texts[i] and list[i] belong together below; an
    // item without text must still add its entry.
    std::vector<QList<SlideRun>> texts;
    for (const Item& item : list) {
        const bool hi = item.node->has(u"hi");
        const Style itemStyle{21 * u, hi, false, hi ? SlideColor::accent : SlideColor::ink, 4 * u,
                              row ? SlideTextAlign::center : SlideTextAlign::leading};
        texts.push_back(item.runs(*this, itemStyle));
    }

    if (row) {
        const double n = double(list.size());
        // Three steps at width 960 and u = 1: (960 - 72) / 3 = 296 per card, which leaves 260 for
        // the text after 18 on either side.
        const double card = (w - 36 * u * (n - 1)) / n;
        const double textWidth = card - 36 * u;
        std::vector<double> heights;
        double tallest = 0;
        for (const QList<SlideRun>& text : texts) {
            // The spacing must match the one given to the Text box below, or this height would not
            // be that of the text as placed.
            heights.push_back(measure(text, textWidth, 4 * u));
            tallest = std::max(tallest, heights.back());
        }
        // All cards of a row take the tallest text's height plus 13u above and below; shorter
        // texts are centred in theirs.
        const double cardHeight = 26 * u + tallest;
        if (emitting) {
            for (qsizetype i = 0; i < list.size(); ++i) {
                const double cardX = x + double(i) * (card + 36 * u);
                emitBox({cardX, y, card, cardHeight}, list[i].node->has(u"hi"), 6 * u);
                boxes.append(SlideBoxes::Text{
                    {{cardX + 18 * u, y + (cardHeight - heights[size_t(i)]) / 2, textWidth, heights[size_t(i)]},
                     texts[size_t(i)],
                     4 * u,
                     SlideTextAlign::center,
                     appended(path, list[i].offset),
                     false}});
                // The arrow spans 6u to 30u of the 36u gap, leaving 6u free at either end. The
                // last card has none.
                if (i + 1 < list.size())
                    boxes.append(SlideBoxes::Arrow{{cardX + card + 6 * u, y + cardHeight / 2},
                                                   {cardX + card + 30 * u, y + cardHeight / 2},
                                                   SlideColor::ink3,
                                                   1.5 * u});
            }
        }
        return cardHeight;
    }

    double total = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const double cursor = y + total;
        // Unlike in a row, each stacked card has the height of its own text.
        const double h = measure(texts[size_t(i)], w - 36 * u, 4 * u);
        const double cardHeight = 26 * u + h;
        const bool last = i + 1 == list.size();
        if (emitting) {
            emitBox({x, cursor, w, cardHeight}, list[i].node->has(u"hi"), 6 * u);
            boxes.append(SlideBoxes::Text{{{x + 18 * u, cursor + 13 * u, w - 36 * u, h},
                                           texts[size_t(i)],
                                           4 * u,
                                           SlideTextAlign::leading,
                                           appended(path, list[i].offset),
                                           false}});
            // The arrow runs from 1u to 17u within the 18u gap added below, so a change to one
            // needs a change to the other.
            if (!last)
                boxes.append(SlideBoxes::Arrow{{x + 24 * u, cursor + cardHeight + u},
                                               {x + 24 * u, cursor + cardHeight + 17 * u},
                                               SlideColor::ink3,
                                               1.5 * u});
        }
        total += cardHeight + (last ? 0 : 18 * u);
    }
    return total;
}

} // namespace wexly::SlideLayout
