// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/comments/CommentPinShape.h"

#include "ui/design/AgentIdentity.h"
#include "ui/design/Appearance.h"
#include "ui/design/Shadow.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QFontMetricsF>
#include <QtCore/QHash>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>

namespace wexly {

namespace {

// Draws a comment pin in layers: shadow, bubble, the author's circle, rim, then the count badge
// and the status dot. CommentPinShape::paint chooses between stamping a kept picture and drawing
// live; both ways run through paintFresh, so they look alike. The pictures sit in one static table
// shared by the pins and keyed by look, so a value that changes what paintFresh draws must be in
// the key or rule out stamping. The badge and dot geometry is repeated as numbers in
// CommentPlacement::pinsSeen, and the two must change together.
constexpr double shapeSide = CommentPlacement::pinSide;

// The digits of the font are of one width already.
QFont badgeFont() { return Theme::font(9, QFont::Bold); }

} // namespace

QPainterPath CommentBubble::outline(const QRectF& rect)
{
    // A 28 × 28 box gives r = 14, so the straight runs along the top and right shrink to nothing.
    // A box with a side under 4 caps the tip at r, so neighbouring curves do not overlap.
    const double r = std::min(rect.width(), rect.height()) * 0.5;
    const double tip = std::min(2.0, r);
    QPainterPath path;
    const double l = rect.left(), t = rect.top(), rr = rect.right(), b = rect.bottom();
    path.moveTo(l, t + r);
    path.quadTo(l, t, l + r, t);
    path.lineTo(rr - r, t);
    path.quadTo(rr, t, rr, t + r);
    path.lineTo(rr, b - r);
    path.quadTo(rr, b, rr - r, b);
    path.lineTo(l + tip, b);
    path.quadTo(l, b, l, b - tip);
    path.closeSubpath();
    return path;
}

ThemeColor CommentAvatar::fill(const std::optional<Author>& author)
{
    if (author && author->isAgent())
        return AgentIdentity::color(*author);
    return Theme::text2();
}

void CommentAvatar::paint(QPainter& painter, const QRectF& box, const std::optional<Author>& author, const QWidget* theme)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::resolve(fill(author), theme));
    painter.drawEllipse(box);
    // The symbol and the initial both take half the circle's width: the pin's 20-point circle
    // gives a size of 10.
    const double size = box.width();
    if (author && author->isAgent()) {
        SymbolIcon::paint(painter, box, QStringLiteral("sparkles"), Theme::resolve(Theme::onAI(), theme), size * 0.5,
                          QFont::DemiBold);
    } else {
        // The pen was turned off for the circle, and text drawn without a pen does not show.
        painter.setPen(Theme::resolve(Theme::canvas(), theme));
        painter.setFont(Theme::font(size * 0.5, QFont::DemiBold));
        painter.drawText(box, Qt::AlignCenter, CommentPlacement::avatarInitial(author));
    }
    painter.restore();
}

QRectF CommentPinShape::badgeRect() const
{
    if (count < 1)
        return {};
    // The right edge stays at 34, 6 past the pin, and longer numbers grow leftwards. A text 6 wide
    // asks for 14 and gets the least width of 15, equal to the height and so round; a text 12 wide
    // gives 20 and starts at x = 14.
    const double text = QFontMetricsF(badgeFont()).horizontalAdvance(QString::number(count));
    const double w = std::max(text + 8, 15.0);
    return {shapeSide + 6 - w, -6, w, 15};
}

namespace {

// What a still pin's look depends on.
struct LookKey {
    QString initial;
    // Colours are kept as resolved, so two authors of one colour and initial share a look.
    // Emphasis and breathe are absent because pins that use them are not stamped.
    QRgb avatar;
    bool agent;
    bool dimmed;
    int count;
    int state;
    QRgb fresh;
    bool dark;
    double ratio;
    friend bool operator==(const LookKey&, const LookKey&) = default;
    friend size_t qHash(const LookKey& k, size_t seed = 0)
    {
        return qHashMulti(seed, k.initial, k.avatar, k.agent, k.dimmed, k.count, k.state, k.fresh, k.dark, k.ratio);
    }
};

// The room around the pin box that its shadow, badge and dot reach into.
constexpr int lookMargin = 8;

} // namespace

void CommentPinShape::paint(QPainter& painter, QPointF origin, const QWidget* theme) const
{
    // Many pins of one look are on screen at once: a still pin drawn without scaling is stamped
    // from its look drawn once; a growing or pulsing one is drawn each time.
    const QTransform& transform = painter.deviceTransform();
    const double ratio = transform.m11();
    // A turned, sheared or unevenly scaled painter would have to resample the stamp, and a painter
    // with its own opacity would fade it as one picture, where paintFresh fades layer by layer.
    const bool stamped = !emphasized && state != CommentPlacement::PinState::awaiting && transform.type() <= QTransform::TxScale
                         && ratio == transform.m22() && ratio >= 0.5 && ratio <= 4 && painter.opacity() == 1;
    if (!stamped) {
        paintFresh(painter, origin, theme);
        return;
    }
    static QHash<LookKey, QImage> looks;
    const LookKey key{CommentPlacement::avatarInitial(author),
                      Theme::resolve(CommentAvatar::fill(author), theme).rgba(),
                      author && author->isAgent(),
                      dimmed,
                      count,
                      int(state),
                      freshColor ? Theme::resolve(*freshColor, theme).rgba() : 0,
                      Appearance::isDark(theme),
                      ratio};
    auto look = looks.constFind(key);
    if (look == looks.cend()) {
        // Each new count, colour or scale adds a look, so the table is emptied at 256 before the
        // next goes in. Clearing ends the validity of `look`, which the insert sets anew.
        if (looks.size() >= 256)
            looks.clear();
        const int side = int(shapeSide) + 2 * lookMargin;
        // The side is 28 + 2 × 8 = 44 points, so a ratio of 2 gives 88 pixels. The device pixel
        // ratio set next lets the drawing go on in points.
        QImage image(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter into(&image);
        paintFresh(into, QPointF(lookMargin, lookMargin), theme);
        // The painter lets go of the image before it is copied into the table.
        into.end();
        look = looks.insert(key, image);
    }
    painter.drawImage(origin - QPointF(lookMargin, lookMargin), *look);
}

void CommentPinShape::paintFresh(QPainter& painter, QPointF origin, const QWidget* theme) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(origin);
    // setOpacity replaces the current value, so the dimming is multiplied onto what the painter
    // already has.
    if (dimmed)
        painter.setOpacity(painter.opacity() * 0.55);
    const QRectF box(0, 0, shapeSide, shapeSide);
    const QPainterPath bubble = CommentBubble::outline(box);
    Shadow::paintPath(painter, bubble, Theme::resolve(Theme::shadowSmall(), theme), emphasized ? 5 : 3,
                      {0, emphasized ? 2.0 : 1.0});
    painter.fillPath(bubble, Theme::resolve(Theme::panelSolid(), theme));
    CommentAvatar::paint(painter, box.adjusted(4, 4, -4, -4), author, theme);
    QPen rim(Theme::resolve(!emphasized                        ? Theme::line()
                            : author && author->isAgent() ? Theme::ai()
                                                          : Theme::selection(),
                            theme),
             emphasized ? 1.5 : 1);
    rim.setJoinStyle(Qt::MiterJoin);
    painter.strokePath(bubble, rim);

    if (count >= 1) {
        const QRectF badge = badgeRect();
        const double radius = badge.height() / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::resolve(Theme::text(), theme));
        painter.drawRoundedRect(badge, radius, radius);
        painter.setBrush(Qt::NoBrush);
        // The ring is centred on the badge's edge and reaches 0.75 past it, to 6.75 above the pin,
        // which still fits in lookMargin.
        painter.setPen(QPen(Theme::resolve(Theme::panelSolid(), theme), 1.5));
        painter.drawRoundedRect(badge, radius, radius);
        painter.setPen(Theme::resolve(Theme::canvas(), theme));
        painter.setFont(badgeFont());
        painter.drawText(badge, Qt::AlignCenter, QString::number(count));
    }
    if (state != CommentPlacement::PinState::none) {
        const bool awaiting = state == CommentPlacement::PinState::awaiting;
        const QColor color = Theme::resolve(awaiting || !freshColor ? Theme::aiFill() : *freshColor, theme);
        // For an awaiting dot, breathe 0 gives 0.7 of the size at half opacity, 0.5 gives 0.85 and
        // 0.75, and 1 the full dot. A fresh dot ignores breathe and can therefore be stamped.
        const double scale = awaiting ? 0.7 + 0.3 * breathe : 1;
        const double opacity = awaiting ? 0.5 + 0.5 * breathe : 1;
        const QPointF centre(-2 + 4, -2 + 4);
        const QRectF dot(centre.x() - 4 * scale, centre.y() - 4 * scale, 8 * scale, 8 * scale);
        // This opacity lasts until restore, so the dot has to stay the last thing drawn. On a
        // dimmed pin at breathe 0.5 it comes to 0.55 × 0.75, about 0.41.
        painter.setOpacity(painter.opacity() * opacity);
        painter.setBrush(color);
        painter.setPen(QPen(Theme::resolve(Theme::panelSolid(), theme), 1.5));
        painter.drawEllipse(dot);
    }
    painter.restore();
}

} // namespace wexly
