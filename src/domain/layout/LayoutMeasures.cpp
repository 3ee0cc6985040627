// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/layout/LayoutMeasures.h"

#include "domain/board/BoardNode.h"
#include "domain/content/BoardText.h"
#include "domain/slides/SlideLayout.h"
#include "domain/slides/SlideSlotCache.h"

#include <algorithm>

namespace wexly::LayoutMeasures {

namespace {

// Answers the layouts' questions about slide slots and text sizes by passing them on to the slide
// and text code, with a node's role and style read from its props on the way. No state is kept
// here, and a node without a role is measured under an empty role name.
constexpr double itemInset = 12;
constexpr double leastMeasuringWidth = 8;

} // namespace

std::optional<QHash<QString, Rect>> cachedSlots(const QString& html, qint64 width, qint64 height)
{
    return SlideSlotCache::slotsOf(html, width, height);
}

QHash<QString, Rect> nativeSlots(const QString& html, Size size)
{
    return SlideLayout::layout(html, size.width, size.height).slotRects;
}

double rolePointSize(const BoardNode& node)
{
    return BoardText::pointSize(node.role().value_or(QString()), BoardText::style(node.props));
}

Size pathBlockSize(const QString& text) { return BoardText::pathBlockSize(text); }

double fittedHeight(const BoardNode& node, double width)
{
    return BoardText::fittedHeight(node.text(), node.props, width);
}

double roleTextHeight(const BoardNode& node, double width)
{
    const QString role = node.role().value_or(QString());
    const JSONObject style = BoardText::style(node.props);
    // Strong emphasis overrides whatever weight the role and style would give.
    const QFont::Weight weight =
        node.emphasis() == TextEmphasis::strong ? QFont::DemiBold : BoardText::weight(role, style);
    // An item wraps in 12 less than its width, so 100 leaves 88. The floor keeps the measuring
    // width positive: an item 10 wide is measured at 8, not -2.
    const double w = std::max(role == QLatin1StringView("item") ? width - itemInset : width, leastMeasuringWidth);
    QString text = node.text();
    // A single space stands in for empty text, so the measurement is made on text that is not
    // empty.
    if (text.isEmpty())
        text = QStringLiteral(" ");
    return BoardText::measuredHeight(text, BoardText::pointSize(role, style), weight, w, BoardFont::sans);
}

} // namespace wexly::LayoutMeasures
