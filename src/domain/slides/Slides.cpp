// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/slides/Slides.h"

#include "domain/board/BoardNode.h"
#include "domain/content/BoardText.h"
#include "domain/geometry/LayoutCore.h"
#include "domain/slides/BoardSlides.h"

#include <algorithm>
#include <cmath>

namespace wexly {

// Geometry, properties and ordering of slides on a board. integral() widens a rectangle outwards
// to whole edges, so the result covers the input: x from 1.2 to 3.5 becomes 1 to 4. fitted() and
// keepingAspect() hold proportions when a rectangle is filled or its edges are moved, and
// orderedLoose() sorts slides by index and falls back to readsBefore().
Rect Slides::integral(const Rect& r)
{
    const double x0 = std::floor(r.minX()), y0 = std::floor(r.minY());
    return {x0, y0, std::ceil(r.maxX()) - x0, std::ceil(r.maxY()) - y0};
}

double Slides::notesBand(const BoardNode& node)
{
    if (!isSlide(node))
        return 0;
    const QString text = notes(node).isEmpty() ? QStringLiteral(" ") : notes(node);
    const double line = BoardText::lineHeight(16, QFont::Normal, BoardFont::sans);
    const double measured =
        BoardText::measuredHeight(text, 16, QFont::Normal, std::max(node.frame.size.width - 24, 40.0), BoardFont::sans);
    // At least three lines high, so short and empty notes get the same band. With a line of 20,
    // short notes give 60 + 36 = 96 and notes measuring 100 give 136.
    return std::max(3 * line, measured) + 12 + 24;
}

JSONObject Slides::deckProps(const QString& title)
{
    return JSONObject{{QStringLiteral("title"), title},
                      {QStringLiteral("deck"), true},
                      {QStringLiteral("layout"), "flow"},
                      {QStringLiteral("gap"), 64},
                      {QStringLiteral("padding"), 32}};
}

JSONObject Slides::props(SlideSize size, const QString& title, FrameLayout layout)
{
    return JSONObject{{QStringLiteral("title"), title},
                      {QStringLiteral("slide"), toString(size)},
                      {QStringLiteral("layout"), toString(layout)},
                      {QStringLiteral("sizing"), "fixed"},
                      {QStringLiteral("surface"), true},
                      {QStringLiteral("padding"), 40}};
}

Rect Slides::fitted(SlideSize size, const Rect& rect)
{
    const Size points = pointSize(size);
    // The smaller ratio fits both sides: 1600 by 900 points in an 800 by 800 rectangle scale by
    // 0.5 to 800 by 450, centred with 175 above and below.
    const double scale = std::min(rect.size.width / points.width, rect.size.height / points.height);
    const double w = scale * points.width, h = scale * points.height;
    return {rect.midX() - w / 2, rect.midY() - h / 2, w, h};
}

Rect Slides::keepingAspect(const Rect& proposed, const Rect& start, double aspect, bool movesLeft, bool movesRight,
                           bool movesTop, bool movesBottom)
{
    const bool horizontal = movesLeft || movesRight;
    const bool vertical = movesTop || movesBottom;
    Rect r;
    auto widthLeads = [&] {
        r.size.width = proposed.size.width;
        r.size.height = proposed.size.width / aspect;
    };
    auto heightLeads = [&] {
        r.size.height = proposed.size.height;
        r.size.width = aspect * proposed.size.height;
    };
    // Needs the width to be set already; the edge opposite the moving one stays put.
    auto anchorX = [&] { r.origin.x = movesLeft ? start.maxX() - r.size.width : start.minX(); };
    if (horizontal && vertical) {
        // On a corner the side with the larger relative change leads, width on a tie. From 160 by
        // 90 to a proposed 200 by 100, 0.25 beats 0.11, so the result is 200 by 112.5. The start
        // size must not be zero.
        const double dh = std::abs(proposed.size.height / start.size.height - 1);
        const double dw = std::abs(proposed.size.width / start.size.width - 1);
        if (dh <= dw)
            widthLeads();
        else
            heightLeads();
        anchorX();
        r.origin.y = movesTop ? start.maxY() - r.size.height : start.minY();
    } else if (horizontal) {
        widthLeads();
        anchorX();
        r.origin.y = start.midY() - r.size.height / 2;
    } else {
        // Also reached with no edge moving; the rectangle is then centred on the start both ways.
        heightLeads();
        r.origin.x = start.midX() - r.size.width / 2;
        if (movesTop)
            r.origin.y = start.maxY() - r.size.height;
        else if (movesBottom)
            r.origin.y = start.minY();
        else
            r.origin.y = start.midY() - r.size.height / 2;
    }
    return r;
}

bool Slides::readsBefore(const BoardNode& a, const BoardNode& b)
{
    return LayoutCore::readingOrder({a.frame.minX(), a.frame.minY(), readingOrderNumber(a)},
                                    {b.frame.minX(), b.frame.minY(), readingOrderNumber(b)});
}

QList<BoardNode> Slides::orderedLoose(QList<BoardNode> slides)
{
    std::stable_sort(slides.begin(), slides.end(), [](const BoardNode& a, const BoardNode& b) {
        const std::optional<double> ia = slideIndex(a), ib = slideIndex(b);
        if (ia && ib && *ia != *ib)
            return *ia < *ib;
        // Slides with an index come before those without: indices 2, none, 1 sort to 1, 2, none.
        // Equal indices fall through to reading order.
        if (ia.has_value() != ib.has_value())
            return ia.has_value();
        return readsBefore(a, b);
    });
    return slides;
}

} // namespace wexly
