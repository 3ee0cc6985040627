// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/intro/Stage.h"

#include "services/localization/UIText.h"
#include "ui/design/Shadow.h"
#include "ui/design/Theme.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Saves the painter's state for one primitive and gives it back after.
class Saved {
public:
    // Draws the building blocks of an illustration with one shared painter, in the coordinates of
    // a 600 wide canvas, for the scene time m_t and the light or dark appearance in m_dark. p, pop
    // and track turn the time into eased progress or a position, which a scene hands to the
    // shapes; those that take a progress draw nothing at 0, and the cards and chips fade and grow
    // in through appear. Painter state is saved and restored around the drawing, so calls do not
    // affect one another and their order decides just what lies on top.
    explicit Saved(QPainter& painter) : m_painter(painter) { m_painter.save(); }
    ~Saved() { m_painter.restore(); }
    // Not copyable: a second object would restore the painter twice for one save.
    Saved(const Saved&) = delete;
    Saved& operator=(const Saved&) = delete;

private:
    QPainter& m_painter;
};

QPainterPath roundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QFont labelFont(double size, QFont::Weight weight, Theme::FontDesign design = Theme::FontDesign::standard)
{
    return Theme::font(size, weight, design);
}

} // namespace

QColor Stage::color(const ThemeColor& c) const { return Theme::resolve(c, m_dark); }

QColor Stage::color(const ThemeColor& c, double opacity) const
{
    // The opacity multiplies the alpha the theme colour already has: 0.5 at opacity 0.6 becomes
    // 0.3.
    QColor resolved = Theme::resolve(c, m_dark);
    resolved.setAlphaF(float(resolved.alphaF() * opacity));
    return resolved;
}

QString Stage::actorName(Actor actor) const
{
    // The wexly case leaves the switch for the return below it, which also gives a value for an
    // actor without a case. actorFill and actorInk are built the same way.
    switch (actor) {
    case Actor::you:
        return UIText::l(QStringLiteral("あなた"));
    case Actor::claude:
        return QStringLiteral("Claude Code");
    case Actor::codex:
        return QStringLiteral("Codex");
    case Actor::wexly:
        break;
    }
    return QStringLiteral("Wexly AI");
}

QColor Stage::actorFill(Actor actor) const
{
    switch (actor) {
    case Actor::you:
        return color(Theme::text());
    case Actor::claude:
        return QColor::fromRgbF(0.91f, 0.53f, 0.40f);
    case Actor::codex:
        return QColor::fromRgbF(0.45f, 0.67f, 0.98f);
    case Actor::wexly:
        break;
    }
    return color(Theme::aiFill());
}

// Must stay readable on actorFill: for `you` the panel colour on the text colour swaps along with
// the appearance, while the two fixed fills take white in both.
QColor Stage::actorInk(Actor actor) const
{
    switch (actor) {
    case Actor::you:
        return color(Theme::panel());
    case Actor::claude:
    case Actor::codex:
        return Qt::white;
    case Actor::wexly:
        break;
    }
    return color(Theme::onAI());
}

QColor Stage::introTint() { return QColor::fromRgbF(0.80f, 0.94f, 0.30f); }

// Written as !(x >= 0) so that NaN gives 0 too. With a duration of 0, p and pop divide 0 by 0 at
// the start itself and get 0, then infinity right after it and get 1: a plain step.
double Stage::clamp(double x)
{
    if (!(x >= 0))
        return 0;
    return x > 1 ? 1 : x;
}

// Cubic ease in and out, 0 before the start and 1 after the end. With start 2 and duration 1, time
// 2.25 gives 4 × 0.25³ = 0.0625 and time 2.75 gives 0.9375; the halves meet at 0.5.
double Stage::p(double start, double duration) const
{
    const double x = clamp((m_t - start) / duration);
    return x < 0.5 ? 4 * x * x * x : 1 - std::pow(2 - 2 * x, 3) / 2;
}

// Rises past 1 and settles back: the peak is 1.08 at 60 % of the duration, where y = -0.4.
// Whatever takes this as progress must cope with values above 1, as appear does by capping its
// opacity.
double Stage::pop(double start, double duration) const
{
    const double x = clamp((m_t - start) / duration);
    if (x <= 0)
        return 0;
    const double y = x - 1;
    return 1 + 2.5 * y * y * y + 1.5 * y * y;
}

// Position along keys of time and point, which must be in rising time order. It holds the first
// point before the first key and the last point after the last; no keys give the origin. In
// between, p eases each leg, so the motion comes to rest at each key. From (0, 0) at 1 to (100, 0)
// at 3, time 1.5 gives x = 6.25.
QPointF Stage::track(const QList<Key>& keys) const
{
    if (keys.isEmpty())
        return {};
    if (!(m_t > keys.first().first))
        return keys.first().second;
    for (qsizetype k = 1; k < keys.size(); ++k) {
        // The earlier keys are at or before m_t here, so the leg has a length above 0; two keys at
        // the same time make a jump.
        if (m_t < keys[k].first) {
            const auto& [t0, a] = keys[k - 1];
            const QPointF b = keys[k].second;
            const double e = p(t0, keys[k].first - t0);
            return a + (b - a) * e;
        }
    }
    return keys.last().second;
}

void Stage::ground(double height, const QColor& tint)
{
    {
        Saved saved(m_painter);
        m_painter.fillRect(QRectF(0, 0, 600, height), color(Theme::canvas()));
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(color(Theme::dot()));
        // Dots 2 across, centred on a grid of 18 that starts at 12, so the columns run from 12 to
        // 588 with equal margins left and right.
        for (double x = 12; x < 600; x += 18)
            for (double y = 12; y < height; y += 18)
                m_painter.drawEllipse(QRectF(x - 1, y - 1, 2, 2));
    }
    glow(QPointF(516, 0), 300, tint, 0.16);
}

void Stage::glow(QPointF center, double radius, const QColor& c, double opacity)
{
    // A clear glow leaves nothing to see.
    if (!(radius > 0) || !(opacity > 0))
        return;
    Saved saved(m_painter);
    QRadialGradient gradient(center, radius);
    QColor inner = c;
    inner.setAlphaF(float(c.alphaF() * clamp(opacity)));
    // The same hue with no alpha, so the glow thins out without shifting towards another colour.
    QColor outer = c;
    outer.setAlphaF(0);
    gradient.setColorAt(0, inner);
    gradient.setColorAt(1, outer);
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(gradient);
    m_painter.drawEllipse(QRectF(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius));
}

// Runs `draw` faded and scaled about the centre of `rect`, so the callback can use final
// coordinates. Progress 0.25 gives opacity 0.45 and scale 0.895; opacity is full from about 0.56,
// while the scale goes on to 1, or to 1.011 at the 1.08 peak of pop. The painter's own opacity is
// multiplied, which lets a scene fade a whole group.
void Stage::appear(const QRectF& rect, double progress, const std::function<void(QPainter&)>& draw)
{
    if (!(progress > 0))
        return;
    Saved saved(m_painter);
    m_painter.setOpacity(m_painter.opacity() * std::min(1.0, 1.8 * progress));
    const double s = 0.86 + 0.14 * progress;
    m_painter.translate(rect.center());
    m_painter.scale(s, s);
    m_painter.translate(-rect.center());
    draw(m_painter);
}

void Stage::note(const QRectF& rect, const QString& colorName, double progress)
{
    appear(rect, progress, [&](QPainter& painter) {
        Shadow::paintRoundedRect(painter, rect, 5, color(Theme::shadowSmall()), 4, QPointF(0, 2));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color(Theme::noteFill(colorName)));
        painter.drawPath(roundedRect(rect, 5));
        QColor lines = Theme::noteText();
        lines.setAlphaF(0.28f);
        // The bars stand for two lines of writing, 78 % and 50 % of the width left inside the
        // margins.
        bars(painter, rect.adjusted(11, 13, -11, -13), {0.78, 0.5}, lines, 4.5, 8);
    });
}

void Stage::node(const QRectF& rect, double progress, bool accent)
{
    appear(rect, progress, [&](QPainter& painter) {
        const QPainterPath shape = roundedRect(rect, 9);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color(Theme::raised()));
        painter.drawPath(shape);
        // A second pass over the same shape tints the raised colour with 5 % ink; `accent` changes
        // the outline alone.
        painter.setBrush(color(Theme::ink(), 0.05));
        painter.drawPath(shape);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(accent ? color(Theme::aiLine()) : color(Theme::text3(), 0.6), 1.2));
        painter.drawPath(shape);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color(Theme::text2(), 0.6));
        painter.drawPath(
            roundedRect(QRectF(rect.center().x() - rect.width() / 4, rect.center().y() - 2.5, rect.width() / 2, 5), 2.5));
    });
}

void Stage::table(const QRectF& rect, int rows, int cols, double progress)
{
    // Row height and column width are divided by these counts below.
    if (rows < 1 || cols < 1)
        return;
    // The card is fully in after a third of the progress, while its rows go on filling until the
    // end.
    appear(rect, clamp(3 * progress), [&](QPainter& painter) {
        const QPainterPath card = roundedRect(rect, 6);
        painter.setBrush(color(Theme::raised()));
        painter.setPen(QPen(color(Theme::text3(), 0.5), 1));
        painter.drawPath(card);
        painter.setPen(Qt::NoPen);
        const double h = rect.height() / rows;
        const double w = rect.width() / cols;
        painter.setBrush(color(Theme::ink(), 0.07));
        painter.drawPath(roundedRect(QRectF(rect.left(), rect.top(), rect.width(), h), 6));
        // Row i shows once progress × rows passes i: with 4 rows, progress 0.5 shows rows 0 and 1.
        // The heading row is there from the first moment, with darker bars.
        for (int i = 0; i < rows && i < progress * rows; ++i) {
            painter.setBrush(color(Theme::text2(), i == 0 ? 0.75 : 0.4));
            for (int j = 0; j < cols; ++j)
                painter.drawPath(roundedRect(
                    QRectF(rect.left() + 8 + w * j, rect.top() + h * i + h / 2 - 2, w * (j == 0 ? 0.55 : 0.4), 4), 2));
            if (i > 0)
                painter.fillRect(QRectF(rect.left(), rect.top() + h * i, rect.width(), 0.8), color(Theme::line()));
        }
    });
}

void Stage::cursor(QPointF tip, Actor actor, double opacity, bool small)
{
    if (!(opacity > 0))
        return;
    Saved saved(m_painter);
    m_painter.setOpacity(m_painter.opacity() * std::min(opacity, 1.0));
    // Makes the tip the origin, so the arrow and the name pill below it are given as fixed offsets
    // from the pointed spot.
    m_painter.translate(tip);
    QPainterPath arrow;
    arrow.moveTo(0, 0);
    for (const QPointF& point : {QPointF(0, 17), QPointF(4.4, 12.8), QPointF(7.3, 19), QPointF(10, 17.8),
                                 QPointF(7.2, 11.7), QPointF(12.6, 11.7)})
        arrow.lineTo(point);
    arrow.closeSubpath();
    Shadow::paintPath(m_painter, arrow, color(Theme::shadowSmall()), 3, QPointF(0, 1.5));
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(actorFill(actor));
    m_painter.drawPath(arrow);
    QPen outline(color(Theme::panel()), 1.4, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    outline.setMiterLimit(10);
    m_painter.setPen(outline);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawPath(arrow);

    const QString name = actorName(actor);
    const double size = small ? 9.5 : 11;
    const QFont font = labelFont(size, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const double width = metrics.boundingRect(QRectF(0, 0, 300, 40), 0, name).width();
    // The pill is as tall as the font's size, not as its line box: this platform's font adds
    // leading enough to push a pill resting low in the picture past its lower edge.
    const double height = std::min(metrics.height(), size);
    // Where the line box is taller than the font size, the pill is 11 + 6 = 17 high, or 9.5 + 4 =
    // 13.5 when small. The width adds 7, or 5, on both sides of the name.
    const QRectF pill(11, 19, width + (small ? 10 : 14), height + (small ? 4 : 6));
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(actorFill(actor));
    m_painter.drawPath(roundedRect(pill, pill.height() / 2));
    m_painter.setFont(font);
    m_painter.setPen(actorInk(actor));
    m_painter.drawText(pill, Qt::AlignCenter, name);
}

void Stage::ripple(QPointF center, double start, const QColor& c)
{
    // Half a second from start to end. After 0.25 s k is 0.5, the radius 12 and the ring at 27.5 %
    // of the colour's alpha; outside that span nothing is drawn.
    const double k = 2 * (m_t - start);
    if (!(k > 0 && k < 1))
        return;
    Saved saved(m_painter);
    const double r = 4 + 16 * k;
    QColor ring = c;
    ring.setAlphaF(float(c.alphaF() * 0.55 * (1 - k)));
    m_painter.setPen(QPen(ring, 1.5));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawEllipse(QRectF(center.x() - r, center.y() - r, 2 * r, 2 * r));
}

void Stage::sparkle(QPointF c, double size, const QColor& fill)
{
    Saved saved(m_painter);
    const double h = size / 2;
    // The curves' control points lie close to the centre, which draws the sides inwards into a
    // four-pointed star: for size 20 the points reach 10 out and the controls 2.8.
    const double e = 0.28 * h;
    QPainterPath star;
    star.moveTo(c.x(), c.y() - h);
    star.quadTo(c.x() + e, c.y() - e, c.x() + h, c.y());
    star.quadTo(c.x() + e, c.y() + e, c.x(), c.y() + h);
    star.quadTo(c.x() - e, c.y() + e, c.x() - h, c.y());
    star.quadTo(c.x() - e, c.y() - e, c.x(), c.y() - h);
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(fill);
    m_painter.drawPath(star);
}

void Stage::window(const QRectF& rect)
{
    Saved saved(m_painter);
    Shadow::paintRoundedRect(m_painter, rect, 12, color(Theme::shadowPanel()), 10, QPointF(0, 4));
    const QPainterPath shape = roundedRect(rect, 12);
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(color(Theme::panel()));
    m_painter.drawPath(shape);
    m_painter.setPen(QPen(color(Theme::line()), 1));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawPath(shape);
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(color(Theme::text3(), 0.7));
    for (int i = 0; i < 3; ++i)
        m_painter.drawEllipse(QRectF(rect.left() + 12 + 12 * i, rect.top() + 9, 7, 7));
}

void Stage::slide(const QRectF& rect, double progress, bool content)
{
    appear(rect, progress, [&](QPainter& painter) {
        Shadow::paintRoundedRect(painter, rect, 4, color(Theme::shadowSmall()), 5, QPointF(0, 2));
        painter.setPen(Qt::NoPen);
        // White with dark bars in both appearances: the slide keeps its paper look and does not
        // follow the theme.
        painter.setBrush(Qt::white);
        painter.drawPath(roundedRect(rect, 4));
        if (content)
            bars(painter, QRectF(rect.left() + 10, rect.top() + 11, rect.width() * 0.7, 20), {0.7, 0.42},
                 QColor::fromRgbF(0, 0, 0, 0.55f), 4.5, 9);
    });
}

// Returns the chip's full, final rectangle even while it is still growing, so that a scene can
// place things against it; with no progress it is empty. A label measuring 40 by 14 gives 58 by
// 23, or 70 by 23 with a dot.
QRectF Stage::chip(const QString& label, QPointF at, const QColor& fill, const QColor& ink, double progress, double size,
                   std::optional<QColor> dot, std::optional<QColor> stroke)
{
    if (!(progress > 0))
        return {};
    const QFont font = labelFont(size, QFont::DemiBold);
    const QSizeF measured = QFontMetricsF(font).boundingRect(QRectF(0, 0, 400, 40), 0, label).size();
    const QRectF r(at, QSizeF(measured.width() + 18 + (dot ? 12 : 0), measured.height() + 9));
    appear(r, progress, [&](QPainter& painter) {
        const QPainterPath pill = roundedRect(r, r.height() / 2);
        painter.setPen(stroke ? QPen(*stroke, 1) : QPen(Qt::NoPen));
        painter.setBrush(fill);
        painter.drawPath(pill);
        painter.setPen(Qt::NoPen);
        if (dot) {
            painter.setBrush(*dot);
            painter.drawEllipse(QRectF(r.left() + 10, r.center().y() - 3, 6, 6));
        }
        // The text starts 9 in, or 21 with a dot; the dot covers 10 to 16, which leaves 5 between
        // them.
        const QPointF centre(r.left() + 9 + measured.width() / 2 + (dot ? 12 : 0), r.center().y());
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(QRectF(centre - QPointF(measured.width() / 2, measured.height() / 2), measured),
                         Qt::AlignCenter, label);
    });
    return r;
}

// Control points for a link that leaves and arrives along its main direction. The 0.6 favours
// horizontal: from (0, 0) to (100, 50), 30 <= 100, so the controls are (50, 0) and (50, 50). To
// (20, 100), 60 > 20, so they are (0, 50) and (20, 50). The least reach of 18 keeps a bend in
// short links.
std::pair<QPointF, QPointF> Stage::linkControls(QPointF from, QPointF to)
{
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    if (std::abs(dy) * 0.6 <= std::abs(dx)) {
        const double k = std::max(std::abs(dx) / 2, 18.0);
        const double s = dx < 0 ? -1 : 1;
        return {QPointF(from.x() + s * k, from.y()), QPointF(to.x() - s * k, to.y())};
    }
    const double k = std::max(std::abs(dy) / 2, 18.0);
    const double s = dy < 0 ? -1 : 1;
    return {QPointF(from.x(), from.y() + s * k), QPointF(to.x(), to.y() - s * k)};
}

QPainterPath Stage::trimmed(const QPainterPath& path, double fraction)
{
    fraction = clamp(fraction);
    // A whole path goes back as it is, with its true curves; flattening is just for partial ones.
    if (fraction >= 1)
        return path;
    QPainterPath result;
    if (fraction <= 0)
        return result;
    // Flattened finely (in a magnified space) so that the cut falls where the length says.
    const QTransform up = QTransform::fromScale(16, 16);
    const QList<QPolygonF> polygons = path.toSubpathPolygons(up);
    // Lengths stay in the magnified space, as they are compared with one another alone; points are
    // divided by 16 on their way into the result.
    double total = 0;
    for (const QPolygonF& polygon : polygons)
        for (qsizetype i = 1; i < polygon.size(); ++i)
            total += QLineF(polygon[i - 1], polygon[i]).length();
    double left = total * fraction;
    for (const QPolygonF& polygon : polygons) {
        if (polygon.isEmpty() || left <= 0)
            break;
        result.moveTo(polygon.first() / 16);
        for (qsizetype i = 1; i < polygon.size() && left > 0; ++i) {
            const QLineF segment(polygon[i - 1], polygon[i]);
            const double length = segment.length();
            // Takes whole segments while the length lasts, then cuts one. With 80 left and
            // segments of 60 and 100, the second ends at 20 / 100 of its way. The cut segment is
            // longer than `left`, so the division is never by 0.
            if (length <= left) {
                result.lineTo(polygon[i] / 16);
                left -= length;
            } else {
                result.lineTo(segment.pointAt(left / length) / 16);
                left = 0;
            }
        }
    }
    return result;
}

void Stage::link(QPointF from, QPointF to, double progress, const QColor& c, bool dashed, bool arrow)
{
    if (!(progress > 0))
        return;
    Saved saved(m_painter);
    const auto [c1, c2] = linkControls(from, to);
    QPainterPath curve(from);
    curve.cubicTo(c1, c2, to);
    QPen pen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    // Dash lengths count in pen widths: 2.5 × 2 makes dashes and gaps of 5.
    if (dashed)
        pen.setDashPattern({5.0 / 2, 5.0 / 2});
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawPath(trimmed(curve, progress));
    // The head waits until the line has all but arrived, as it is drawn at `to` and not at the
    // moving end.
    if (arrow && progress > 0.97) {
        // A curve ends in the direction from its second control point, so the head lines up with
        // it. Its arms are 8.5 long and 0.5 radians to either side: for a link arriving rightwards
        // they start about 7.5 back and 4.1 above and below. The new pen keeps them solid on a
        // dashed link.
        const double a = std::atan2(to.y() - c2.y(), to.x() - c2.x());
        QPainterPath head(QPointF(to.x() - 8.5 * std::cos(a - 0.5), to.y() - 8.5 * std::sin(a - 0.5)));
        head.lineTo(to);
        head.lineTo(QPointF(to.x() - 8.5 * std::cos(a + 0.5), to.y() - 8.5 * std::sin(a + 0.5)));
        m_painter.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        m_painter.drawPath(head);
    }
}

void Stage::text(const QString& string, QPointF at, double size, QFont::Weight weight, const QColor& c, QPointF anchor,
                 Theme::FontDesign design)
{
    Saved saved(m_painter);
    const QFont font = labelFont(size, weight, design);
    const QSizeF measured = QFontMetricsF(font).boundingRect(QRectF(0, 0, 4000, 400), 0, string).size();
    // The anchor is the part of the text's box that lands on `at`: (0, 0) its top left, (0.5, 0.5)
    // its middle. A text of 80 by 20 centred at (300, 100) starts at (260, 90).
    const QPointF topLeft(at.x() - anchor.x() * measured.width(), at.y() - anchor.y() * measured.height());
    m_painter.setFont(font);
    m_painter.setPen(c);
    m_painter.drawText(QRectF(topLeft, measured), Qt::AlignCenter, string);
}

void Stage::bars(QPainter& painter, const QRectF& rect, const QList<double>& widths, const QColor& c, double height,
                 double gap)
{
    // Draws with the painter passed in and gives its pen and brush back, as it is called in the
    // middle of other shapes. `widths` are fractions of the rectangle's width, and `gap` runs from
    // top to top: height 4.5 with gap 8 leaves 3.5 clear. The rectangle's height sets no limit.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(c);
    for (qsizetype i = 0; i < widths.size(); ++i)
        painter.drawPath(roundedRect(QRectF(rect.left(), rect.top() + double(i) * gap, rect.width() * widths[i], height),
                                     height / 2));
    painter.restore();
}

} // namespace wexly
