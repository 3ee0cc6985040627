// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/start/OriginTile.h"

#include "services/localization/UIText.h"
#include "ui/design/Appearance.h"
#include "ui/design/Button.h"
#include "ui/design/Shadow.h"
#include "ui/design/Theme.h"
#include "ui/nodes/NodeStyleRendering.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/start/PressSinkStyle.h"
#include "ui/start/StarterGlyph.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <QtGui/QPixmapCache>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Draws one starter card and turns hover, highlight and press into transitions that repaint it. A
// change that lifts or lowers the card goes through liftChanged(), which springs the card and
// fades the second line from m_previousLine to secondLine(), so the old line must be stored before
// the flag changes. While something moves, paintEvent() draws through paintCard(); at rest it
// copies a picture from the shared pixmap cache. The shadow is painted by the tile itself or, once
// setShadowDrawnBehind(true) was called, by the tile's container through paintShadow(), with
// shadowMoved telling it when.
constexpr Spring hoverSpring{0.32, 0.8, 0};

// Blends channel by channel, alpha included: an alpha of 0.2 towards 1 at t = 0.5 gives 0.6. t is
// clamped because a spring may pass 1, which would push channels out of the range QColor accepts.
QColor mix(const QColor& a, const QColor& b, double t)
{
    const double u = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * u), float(a.greenF() + (b.greenF() - a.greenF()) * u),
                            float(a.blueF() + (b.blueF() - a.blueF()) * u),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * u));
}

} // namespace

namespace {

// The lines a name wraps to in `width`, at most `limit`; the last one shown is cut off at
// the end when the name runs on.
QStringList nameLines(const QString& name, const QFont& font, double width, int limit)
{
    QTextLayout layout(name, font);
    QTextOption option;
    // Breaks at word boundaries where possible and inside a word otherwise, so a long name without
    // spaces still wraps.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList rows;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The last row allowed takes the whole rest of the name instead of what this line holds,
        // so that elidedText() sees the overflow and can add the ellipsis. With a limit of 2 the
        // first row is added as broken; then 1 + 1 == 2 and the rest goes in as one row. A rest
        // that fits comes back uncut.
        if (rows.size() + 1 == limit) {
            rows.append(QFontMetricsF(font).elidedText(name.mid(line.textStart()).simplified(), Qt::ElideRight, width));
            break;
        }
        rows.append(name.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return rows;
}

} // namespace

// Keeps its own copy of the starter, and the key mark stays fixed for the tile's life: when the
// key state changes, OriginView makes new tiles. Lift and press also report shadowMoved because
// both shift the shadow; the line fade changes nothing but the text, so it just repaints. The
// start values are those of a card at rest.
OriginTile::OriginTile(const Starter& starter, bool needsKey, QWidget* parent)
    : QAbstractButton(parent), m_starter(starter), m_needsKey(needsKey), m_lift(0, [this] {
          update();
          emit shadowMoved();
      }),
      m_lineFade(1, [this] { update(); }), m_press(0, [this] {
          update();
          emit shadowMoved();
      })
{
    // Qt sends hover events to a widget with this attribute set; event() relies on them.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches each card, and Return or Space acts as a click; a click leaves the keys in
    // the prompt.
    setFocusPolicy(Qt::TabFocus);
    setObjectName(QStringLiteral("origin.") + starter.id);
    setAccessibleName(UIText::l(starter.name));
    setAccessibleDescription(UIText::l(starter.summary));
    m_previousLine = secondLine();
    connect(this, &QAbstractButton::pressed, this, [this] { m_press.animateTo(1, Curve::easeOut(0.12)); });
    // Qt also emits released when the pointer is dragged off the card with the button down, so the
    // card comes back up even when no click follows.
    connect(this, &QAbstractButton::released, this, [this] { m_press.animateTo(0, Curve::easeOut(0.12)); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A card that lacks its key does not emit chosen: the click leads to the settings instead.
        if (m_needsKey)
            emit settingsRequested();
        else
            emit chosen(m_starter);
    });
}

OriginTile::~OriginTile() = default;

// A widget of 208 by 142 holds a card of 200 by 132: 4 are left free at either side and 5 above
// and below.
QRectF OriginTile::cardRect() const
{
    return QRectF(rect()).adjusted(horizontalMargin, verticalMargin, -horizontalMargin, -verticalMargin);
}

namespace {

// castShadow() draws with these values and shadowReach() derives the repaint margin from them, so
// the two stay in step when a value changes here.
constexpr double shadowRadius = 10;
constexpr QPointF shadowOffset(0, 4);

// The shadow's strength follows `settled`: half lifted gives half the theme colour's alpha, and at
// 0 the blur is skipped altogether.
void castShadow(QPainter& painter, const QPainterPath& shape, double settled, bool dark)
{
    if (settled <= 0)
        return;
    QColor shadow = Theme::resolve(Theme::shadow(), dark);
    shadow.setAlphaF(float(shadow.alphaF() * settled));
    wexly::Shadow::paintPath(painter, shape, shadow, shadowRadius, shadowOffset);
}

} // namespace

void OriginTile::setShadowDrawnBehind(bool behind)
{
    if (m_shadowBehind == behind)
        return;
    // The shadow changes hands here, so both sides repaint: the tile through update(), the
    // container through the signal.
    m_shadowBehind = behind;
    update();
    emit shadowMoved();
}

// Paints in the tile's own coordinates, so the caller first moves the painter to the tile. The
// raised rectangle and the press transform must match those in paintCard(), or the shadow would
// part from its card.
void OriginTile::paintShadow(QPainter& painter, bool dark) const
{
    const double lift = m_lift.value();
    const QRectF card = cardRect().translated(0, -2 * lift);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    PressSinkStyle::apply(painter, card, m_press.value());
    castShadow(painter, StarterGlyph::rounded(card, 12), std::clamp(lift, 0.0, 1.0), dark);
    painter.restore();
}

QMargins OriginTile::shadowReach()
{
    // The blur reaches 1.5 radii past the shape, which the lift raises and the offset lowers.
    const int blur = int(std::ceil(1.5 * shadowRadius));
    // With a radius of 10 the blur is 15, which gives 15 left and right, 15 - 4 + 2 = 13 above and
    // 15 + 4 = 19 below. The 2 is the height of the full lift.
    return QMargins(blur, blur - int(shadowOffset.y()) + 2, blur, blur + int(shadowOffset.y()));
}

QString OriginTile::secondLine() const
{
    return isLifted() ? UIText::l(m_starter.summary) : m_starter.readsLabel();
}

// Reports the look of the settled state, with the highlight winning over hover; paintCard() blends
// towards it while the lift runs.
OriginTile::Border OriginTile::border() const
{
    if (m_highlighted)
        return {QStringLiteral("selection"), 1.5};
    if (m_hovered)
        return {QStringLiteral("aiLine"), 1.5};
    return {QStringLiteral("line"), 1};
}

void OriginTile::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    // Both values depend on isLifted(), so they are read before the flag changes. A hovered card
    // that gets highlighted was lifted already: its border changes but it does not rise again.
    const bool wasLifted = isLifted();
    m_previousLine = secondLine();
    m_highlighted = highlighted;
    // The arrow keys move the highlight at once.
    if (wasLifted != isLifted())
        liftChanged(false);
    update();
}

void OriginTile::liftChanged(bool animated)
{
    const Curve curve = animated ? Curve::spring(hoverSpring) : Curve::immediate();
    m_lift.animateTo(isLifted() ? 1 : 0, curve);
    // The fade starts over from 0 for the new line, while the lift goes on from wherever it is, so
    // a card left halfway up turns back without a jump.
    m_lineFade.jumpTo(0);
    m_lineFade.animateTo(1, curve);
}

bool OriginTile::event(QEvent* event)
{
    // An event without an answer, or one that repeats the known state, leaves the transitions
    // alone. The base class gets the event in either case.
    if (const std::optional<bool> hovering = hoverChange(*event); hovering && *hovering != m_hovered) {
        const bool wasLifted = isLifted();
        m_previousLine = secondLine();
        m_hovered = *hovering;
        if (wasLifted != isLifted())
            liftChanged(true);
        update();
    }
    return QAbstractButton::event(event);
}

// The margin and the area outside the rounded corners do not count as the button. The test uses
// the card at rest, so the target does not shift under the pointer as the card rises.
bool OriginTile::hitButton(const QPoint& pos) const { return StarterGlyph::rounded(cardRect(), 12).contains(pos); }

void OriginTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool dark = Appearance::isDark(this);
    // A button held down has stopped running but still has a press value of 1. Without the last
    // test that sunken look would be stored as the picture of a card at rest.
    if (m_lift.isRunning() || m_lineFade.isRunning() || m_press.isRunning() || m_press.value() != 0) {
        paintCard(painter, dark);
        return;
    }
    // At rest a card looks the same every time: its picture is kept, so the cards a keystroke
    // brings back cost a copy instead of their drawing and text layout.
    const qreal ratio = devicePixelRatioF();
    // The key names what the resting picture varies with: starter, language, state flags, size,
    // pixel ratio and theme colours. Something new that changes the drawing has to be added here,
    // or a card would show a picture made in another state. Passing the id and the language in one
    // arg() call keeps a percent sign in the id from being taken for a later place marker.
    const QString key = QStringLiteral("originTile|%1|%2|%3%4%5%6%7|%8x%9@%10|%11|%12")
                            .arg(m_starter.id, UIText::language())
                            .arg(int(m_needsKey))
                            .arg(int(m_shadowBehind))
                            .arg(int(m_highlighted))
                            .arg(int(m_hovered))
                            .arg(int(dark))
                            .arg(width())
                            .arg(height())
                            .arg(ratio)
                            .arg(Theme::resolve(Theme::card(), dark).rgba())
                            .arg(Theme::resolve(Theme::text(), dark).rgba());
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        // Sized in device pixels: 208 by 142 at a ratio of 1.5 makes 312 by 213. The ratio set
        // next lets paintCard() keep working in widget units.
        picture = QPixmap((QSizeF(size()) * ratio).toSize());
        picture.setDevicePixelRatio(ratio);
        // A new pixmap's content is undefined; the clear fill also keeps the margins and corners
        // see-through.
        picture.fill(Qt::transparent);
        QPainter cached(&picture);
        paintCard(cached, dark);
        // The painter has to let go of the pixmap before it is stored and drawn.
        cached.end();
        QPixmapCache::insert(key, picture);
    }
    painter.drawPixmap(0, 0, picture);
}

// Position and drawing size use the raw lift, so the spring's overshoot is seen; colours, opacity
// and border use the clamped one. At a lift of 1.1 the card stands 2.2 higher and the drawing is
// 70.8 by 49.6, while the colours are those at 1.
void OriginTile::paintCard(QPainter& painter, bool dark)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const double lift = m_lift.value();
    const double settled = std::clamp(lift, 0.0, 1.0);
    const QRectF card = cardRect().translated(0, -2 * lift);
    PressSinkStyle::apply(painter, card, m_press.value());
    const QPainterPath shape = StarterGlyph::rounded(card, 12);

    if (!m_shadowBehind)
        castShadow(painter, shape, settled, dark);
    painter.fillPath(shape, Theme::resolve(Theme::card(), dark));
    QColor borderColor;
    double borderWidth = 1;
    if (m_highlighted) {
        borderColor = Theme::resolve(Theme::selection().withOpacity(0.6), dark);
        borderWidth = 1.5;
    } else {
        borderColor = mix(Theme::resolve(Theme::line(), dark), Theme::resolve(Theme::aiLine(), dark), settled);
        borderWidth = 1 + 0.5 * settled;
    }
    painter.setPen(QPen(borderColor, borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);

    const QRectF inner = card.adjusted(8, 8, -8, -8);
    const QRectF area(inner.left(), inner.top(), inner.width(), 64);
    const QColor restFill = Theme::resolve(Theme::ink().withOpacity(0.035), dark);
    painter.fillPath(StarterGlyph::rounded(area, 8), mix(restFill, Theme::resolve(Theme::aiBackground(), dark), settled));
    const QSizeF glyphSize(62 + 8 * lift, 43 + 6 * lift);
    painter.save();
    painter.setOpacity(0.7 + 0.3 * settled);
    StarterGlyph::paint(painter,
                        QRectF(area.center().x() - glyphSize.width() / 2, area.center().y() - glyphSize.height() / 2,
                               glyphSize.width(), glyphSize.height()),
                        m_starter.form(), dark);
    painter.restore();
    if (m_needsKey) {
        const QRectF key(area.right() - 6 - 10, area.top() + 6, 10, 10);
        SymbolIcon::paint(painter, key, QStringLiteral("key"), Theme::resolve(Theme::waiting(), dark), 9,
                          QFont::DemiBold);
    }

    const QFont nameFont = Theme::font(12.5, QFont::DemiBold);
    const QFontMetricsF nameMetrics(nameFont);
    const QFont lineFont = Theme::font(10.5);
    const QFontMetricsF lineMetrics(lineFont);
    const double nameTop = area.bottom() + 9;
    // The second line stays inside the content inset: the name takes the lines (at most two)
    // that leave room for it, the last one cut off at the end when the name runs on.
    const double room = inner.bottom() - 3 - lineMetrics.height() - nameTop;
    // On a 132 high card the name starts at 81 and the inset ends at 124, which leaves 40 minus
    // the height of the second line. With a line height of 12 and a name spacing of 14 that is 28,
    // exactly two rows; the tiny addend keeps rounding from turning such a fit into one. The name
    // gets one row even where the room is less.
    const int nameLimit = std::clamp(int(std::floor(room / nameMetrics.lineSpacing() + 1e-6)), 1, 2);
    const QStringList nameRows = nameLines(UIText::l(m_starter.name), nameFont, inner.width(), nameLimit);
    const double nameHeight = nameRows.size() * nameMetrics.lineSpacing();
    painter.setFont(nameFont);
    painter.setPen(Theme::resolve(Theme::text(), dark));
    for (qsizetype i = 0; i < nameRows.size(); ++i)
        painter.drawText(QRectF(inner.left(), nameTop + i * nameMetrics.lineSpacing(), inner.width(), nameMetrics.lineSpacing()),
                         Qt::AlignLeft | Qt::AlignTop, nameRows[i]);

    // Placed below the rows in use, so a name of one row pulls the second line up.
    const QRectF lineBox(inner.left(), nameTop + nameHeight + 3, inner.width(), lineMetrics.height());
    painter.setFont(lineFont);
    const auto drawLine = [&](const QString& text, bool lifted, double opacity) {
        if (opacity <= 0)
            return;
        painter.save();
        painter.setOpacity(opacity);
        painter.setPen(Theme::resolve(lifted ? Theme::text2() : Theme::text3(), dark));
        painter.drawText(lineBox, Qt::AlignLeft | Qt::AlignVCenter,
                         lineMetrics.elidedText(text, Qt::ElideRight, lineBox.width()));
        painter.restore();
    };
    const double fade = std::clamp(m_lineFade.value(), 0.0, 1.0);
    // The old line keeps the colour of the state it came from while it fades out. At rest the fade
    // is 1, and drawLine() skips the old line for its opacity of 0.
    drawLine(m_previousLine, !isLifted(), 1 - fade);
    drawLine(secondLine(), isLifted(), fade);
}

} // namespace wexly
