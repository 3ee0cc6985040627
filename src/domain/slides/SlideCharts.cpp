// SPDX-License-Identifier: GPL-3.0-or-later
// Bar charts from value items: vertical columns over a baseline, or horizontal bars in rows.
#include "domain/slides/SlideLayoutEngine.h"

#include "domain/slides/SlideNumbers.h"

#include <algorithm>

namespace wexly::SlideLayout {

namespace {

// The value that fills the plot: "data-max" when positive, else the largest value.
double scaleMaximum(const SlideHTMLNode& element, const QList<Engine::Value>& items)
{
    if (const auto it = element.attrs.constFind(QStringLiteral("data-max")); it != element.attrs.cend())
        if (const auto max = SlideNumbers::decimal(*it); max && *max > 0)
            return *max;
    // Both callers have already returned on an empty list, so first() is valid here.
    double largest = items.first().value;
    for (const Engine::Value& item : items)
        largest = std::max(largest, item.value);
    // The floor keeps the later division meaningful when no value is positive: all-zero items get
    // ratio 0.
    return std::max(largest, 0.0001);
}

} // namespace

// Stacks three zones downwards: 28 u for the value above a full bar, the plot, and the band for
// labels. With u = 1, a height of 220 and labels, the plot is 220 - 28 - 32 = 160 and the baseline
// sits at y + 188.
double Engine::bars(const SlideHTMLNode& element, const Path& path, double x, double y, double w, Forced forced)
{
    const QList<Value> items = values(element);
    if (items.isEmpty())
        return 0;
    // Measuring reports the nominal height and adds no boxes; a forced height counts only when
    // emitting.
    if (!emitting)
        return 220 * u;
    const double height = forced.value_or(220 * u);
    const double maximum = scaleMaximum(element, items);
    const bool labelled =
        std::any_of(items.cbegin(), items.cend(), [](const Value& item) { return !item.label.isEmpty(); });
    const double band = labelled ? 32 * u : 6 * u;
    const double plot = std::max(10 * u, height - 28 * u - band);
    const double baseline = y + 28 * u + plot;
    const double n = double(items.size());
    // With u = 1, w = 466 and four items, a slot is (466 - 66) / 4 = 100 wide, its bar 66 and the
    // inset 17; slots start 122 apart.
    const double slot = (w - 22 * u * (n - 1)) / n;
    const double inset = (slot - 0.66 * slot) / 2;

    for (qsizetype i = 0; i < items.size(); ++i) {
        const Value& item = items[i];
        const bool hi = item.node->has(u"hi");
        const double slotX = x + double(i) * (slot + 22 * u);
        const double ratio = item.value / maximum;
        // Values at or above the maximum fill the plot and no more; zero and negative ones still
        // show a bar 1 high.
        const double bar = ratio < 1 ? std::max(plot * ratio, 1.0) : std::max(plot, 1.0);
        boxes.append(SlideBoxes::Fill{{slotX + inset, baseline - bar, 0.66 * slot, bar},
                                      hi ? SlideColor::accent : SlideColor::accentMid, 3 * u});
        const Style valueStyle{19 * u, true, false, hi ? SlideColor::accent : SlideColor::ink, 0,
                               SlideTextAlign::center};
        const QList<SlideRun> valueRuns = runs(item.node->children, valueStyle);
        // The box reaches 11 u, half a gap, past its slot on both sides, so neighbouring texts
        // meet without overlapping.
        if (!valueRuns.isEmpty())
            boxes.append(SlideBoxes::Text{{{slotX - 11 * u, baseline - bar - 28 * u, slot + 22 * u, 28 * u},
                                           valueRuns,
                                           0,
                                           SlideTextAlign::center,
                                           appended(path, item.offset),
                                           false}});
        // A label here means the band is 32 u, so the height below is 24 u; with the unlabelled 6
        // u it would be negative.
        if (!item.label.isEmpty())
            boxes.append(SlideBoxes::Text{{{slotX - 11 * u, baseline + 8 * u, slot + 22 * u, band - 8 * u},
                                           {SlideRun{item.label, 17 * u, false, false, SlideColor::ink2}},
                                           0,
                                           SlideTextAlign::center,
                                           {},
                                           false}});
    }
    boxes.append(SlideBoxes::Fill{{x, baseline, w, 1.5 * u}, SlideColor::ink, 0});
    return height;
}

double Engine::hbars(const SlideHTMLNode& element, const Path& path, double x, double y, double w)
{
    const QList<Value> items = values(element);
    if (items.isEmpty())
        return 0;
    const double n = double(items.size());
    // Depends only on the number of rows, so measuring and emitting return the same height: three
    // rows take 120 + 28 = 148 u.
    const double height = 40 * u * n + 14 * u * (n - 1);
    if (!emitting)
        return height;
    const double maximum = scaleMaximum(element, items);
    const double labelWidth = 0.3 * w;
    const double valueWidth = 0.16 * w;
    // Label, track and value share the width with 12 u between them: for w = 1000 and u = 1 the
    // label ends at 300, the track runs from 312 to 828 and the value starts at 840.
    const double track = x + labelWidth + 12 * u;
    const double trackWidth = w - labelWidth - valueWidth - 24 * u;

    for (qsizetype i = 0; i < items.size(); ++i) {
        const Value& item = items[i];
        const bool hi = item.node->has(u"hi");
        // 54 u is the 40 u row plus the 14 u gap counted in the height above.
        const double rowY = y + double(i) * 54 * u;

        const QList<SlideRun> label{SlideRun{item.label, 20 * u, hi, false, SlideColor::ink}};
        // Needed to centre the label in its row; one taller than 40 u spreads evenly above and
        // below.
        const double labelHeight = measure(label, labelWidth, 2 * u);
        boxes.append(SlideBoxes::Text{{{x, rowY + (40 * u - labelHeight) / 2, labelWidth, labelHeight},
                                       label,
                                       2 * u,
                                       SlideTextAlign::leading,
                                       {},
                                       false}});

        boxes.append(SlideBoxes::Fill{{track, rowY + 4 * u, trackWidth, 32 * u}, SlideColor::rule, 3 * u});
        const double ratio = item.value / maximum;
        // Clamped to the track, since a value beyond a given data-max would otherwise run into the
        // value column; 2 u is the least length.
        const double length = ratio < 1 ? std::max(trackWidth * ratio, 2 * u) : std::max(trackWidth, 2 * u);
        boxes.append(SlideBoxes::Fill{{track, rowY + 4 * u, length, 32 * u},
                                      hi ? SlideColor::accent : SlideColor::accentMid, 3 * u});

        const Style valueStyle{20 * u, true, false, hi ? SlideColor::accent : SlideColor::ink, 0,
                               SlideTextAlign::trailing};
        const QList<SlideRun> valueRuns = runs(item.node->children, valueStyle);
        const double valueHeight = measure(valueRuns, valueWidth, 0);
        boxes.append(SlideBoxes::Text{{{x + w - valueWidth, rowY + (40 * u - valueHeight) / 2, valueWidth, valueHeight},
                                       valueRuns,
                                       0,
                                       SlideTextAlign::trailing,
                                       appended(path, item.offset),
                                       false}});
    }
    return height;
}

} // namespace wexly::SlideLayout
