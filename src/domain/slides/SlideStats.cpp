// SPDX-License-Identifier: GPL-3.0-or-later
// Stats: an accent bar across the top, then a big figure and its caption lines.
#include "domain/slides/SlideLayoutEngine.h"

namespace wexly::SlideLayout {

// Stacks a stat's items under an accent bar and returns the height used. Each item is styled
// either as the big figure or as a caption, then measured and placed at a running cursor. Bar and
// gap are counted in the cursor's start, so a stat without items is still 18.4 * u tall.
double Engine::stat(const SlideHTMLNode& element, const Path& path, double x, double y, double w)
{
    const QList<Item> list = items(element);
    const SlideColor figureColor = element.has(u"hi") ? SlideColor::accent : SlideColor::ink;
    const Style figure{element.has(u"small") ? 52 * u : 76 * u, true, false, figureColor, 0, SlideTextAlign::leading};
    const Style caption{20 * u, false, false, SlideColor::ink2, 4 * u, SlideTextAlign::leading};
    double cursor = y + 2.4 * u + 16 * u;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const Item& item = list[i];
        // Bare text counts as the figure only when it comes first; b and strong count anywhere, so
        // a stat can have several figures.
        const bool isFigure = item.node->tag == u"b" || item.node->tag == u"strong" || (i == 0 && item.node->isText());
        const Style& s = isFigure ? figure : caption;
        QList<SlideRun> text = item.runs(*this, s);
        // Runs may carry a look of their own from inline markup. Inside a figure, weight and
        // colour are overridden so it stays uniform.
        if (isFigure)
            for (SlideRun& run : text) {
                run.bold = true;
                run.color = figureColor;
            }
        const double h = text.isEmpty() ? 0 : measure(text, w, s.spacing);
        if (emitting && !text.isEmpty())
            boxes.append(SlideBoxes::Text{{{x, cursor, w, h}, text, s.spacing, SlideTextAlign::leading,
                                           appended(path, item.offset), false}});
        // The 6 * u gap follows every item but the last, even one without text.
        cursor += h + (i + 1 < list.size() ? 6 * u : 0);
    }
    append(SlideBoxes::Fill{{x, y, w, 2.4 * u}, SlideColor::accent, 0});
    return cursor - y;
}

} // namespace wexly::SlideLayout
