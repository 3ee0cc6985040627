// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/content/FrameLabel.h"

#include "domain/board/BoardLookup.h"
#include "domain/board/BoardMode.h"
#include "domain/board/BoardNode.h"
#include "domain/content/BoardFont.h"
#include "domain/content/TextMeasurer.h"

#include <QtCore/QHash>

#include <cmath>

namespace wexly::FrameLabel {

namespace {

// Works out the text, scale and screen rectangle of a frame's title tab. The natural width is the
// measured title plus padding and extra room for decks, modes and slides; the screen rectangle
// then scales that width and caps it by the frame's own width on screen. Measured widths are kept
// in one map shared by all callers, keyed by the title alone, which works because the label font
// is fixed.
QHash<QString, double>& widths()
{
    static QHash<QString, double> map;
    return map;
}

} // namespace

QFont font() { return systemFont(11.5, QFont::Medium); }

QString title(const BoardNode& node)
{
    const QString name = node.title();
    return name.isEmpty() ? QStringLiteral("フレーム") : name;
}

double textWidth(const QString& title)
{
    QHash<QString, double>& map = widths();
    const auto it = map.constFind(title);
    if (it != map.constEnd())
        return *it;
    const double width = std::ceil(textMeasurer()->lineWidth(title, font(), 0));
    // The map is emptied whole once it holds 501 titles, so it stays bounded without tracking
    // which titles are in use.
    if (map.size() > 500)
        map.clear();
    map.insert(title, width);
    return width;
}

double scale(const BoardNode& node, double zoom) { return scale(node.parent.has_value(), isSlide(node), zoom); }

// A nested frame at zoom 0.5 gets 0.5 * 28 / 25 = 0.56. At zoom 0.4 the result is 0.448, which
// hides a plain frame's tab, while a slide's tab is held at 0.8.
double scale(bool nested, bool slide, double zoom)
{
    if (!nested)
        return 1;
    const double s = std::min(zoom * 28 / 25, 1.0);
    if (slide)
        return std::max(s, 0.8);
    return s < 0.5 ? 0 : s;
}

double naturalWidth(const BoardNode& node)
{
    double w = textWidth(title(node)) + 10;
    if (isDeck(node))
        w += 96;
    else if (mode(node))
        w += 19;
    if (isSlide(node))
        w += 22;
    return w;
}

Rect screenRect(double naturalWidth, const Rect& frameScreen, double scale)
{
    // Written as a negation so that a NaN scale also gives the empty rectangle.
    if (!(scale > 0))
        return {};
    // The cap is the frame's screen width but at least 28, so a frame shrunk to 10 still leaves a
    // tab of up to 28.
    const double width = std::min(std::max(frameScreen.width(), 28.0), scale * naturalWidth);
    return {frameScreen.minX(), frameScreen.minY() - 23 * scale, width, 22 * scale};
}

Rect screenRect(const BoardNode& node, const Rect& frameScreen, double scale)
{
    // Checked here as well, so a hidden tab does not cost a title measurement.
    if (!(scale > 0))
        return {};
    return screenRect(naturalWidth(node), frameScreen, scale);
}

qsizetype widthCount() { return widths().size(); }

void clearWidths() { widths().clear(); }

} // namespace wexly::FrameLabel
