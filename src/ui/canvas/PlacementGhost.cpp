// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/PlacementGhost.h"

#include "domain/presets/ComponentRegistry.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "services/localization/UIText.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/design/Appearance.h"
#include "ui/design/FileIconView.h"
#include "ui/design/Theme.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace wexly {

namespace {

// A press that moved less than this on screen in both directions still shows the card at
// the pointer.
constexpr double dragThreshold = 6;
constexpr double smallestWidth = 160;
constexpr double smallestHeight = 90;
constexpr double headerInset = 10;
constexpr double headerSpacing = 6;
constexpr double iconSize = 14;
constexpr double badgeHeight = 15;
constexpr double badgeInset = 5;

// Multiplies the colour's own alpha, so a theme colour that is already translucent gets fainter
// still.
QColor faded(QColor color, double alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

QString lastComponent(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole path.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

PlacementGhost::PlacementGhost(const CanvasContext& context) : CanvasLayer(context)
{
    // The card depends on the viewport as well as on the tool, paths, pointer and drawing, so a
    // change in any of them repaints it.
    const auto repaint = [this] { changed(); };
    connect(&m_context.board, &BoardModel::viewportChanged, this, repaint);
    if (CanvasInteraction* interaction = m_context.board.interaction()) {
        connect(interaction, &CanvasInteraction::toolChanged, this, repaint);
        connect(interaction, &CanvasInteraction::placingPathsChanged, this, repaint);
        connect(interaction, &CanvasInteraction::placingPointerChanged, this, repaint);
        connect(interaction, &CanvasInteraction::drawingChanged, this, repaint);
    }
}

PlacementGhost::~PlacementGhost() = default;

// Picks the card's place in board coordinates: a real drag of a file card wins, then the pointer
// with a card of default size centred on it, else nothing.
std::optional<Rect> PlacementGhost::ghostRect(const CanvasInteraction& interaction, const CanvasViewport& viewport)
{
    const Size size = ComponentRegistry::definition(NodeKind::fileCard).defaultSize;
    if (const std::optional<CanvasInteraction::Drawing> drawing = interaction.drawing()) {
        // Dragging up or left gives a rectangle with negative sides; standardizing makes the size
        // tests and the corner below hold for every direction.
        const Rect r = drawing->rect.standardized();
        // The rectangle is in board units, so it is scaled before being compared with the screen
        // threshold. At scale 0.5 a drag of 10 by 10 is only 5 on screen and still counts as a
        // press, while 12 in one direction is enough. A small card grows right and down from its
        // top left corner to the smallest size.
        if (drawing->kind == NodeKind::fileCard &&
            (r.width() * viewport.scale >= dragThreshold || r.height() * viewport.scale >= dragThreshold))
            return Rect{r.minX(), r.minY(), std::max(r.width(), smallestWidth), std::max(r.height(), smallestHeight)};
    }
    if (const std::optional<Point>& pointer = interaction.placingPointer())
        return Rect{pointer->x - size.width / 2, pointer->y - size.height / 2, size.width, size.height};
    return std::nullopt;
}

std::optional<PlacementGhost::Shown> PlacementGhost::shown(const CanvasInteraction& interaction,
                                                           const CanvasViewport& viewport)
{
    // Having a card to show takes both the file tool and at least one path, which also makes
    // first() below valid.
    if (interaction.tool() != CanvasTool::file || interaction.placingPaths().isEmpty())
        return std::nullopt;
    const std::optional<Rect> card = ghostRect(interaction, viewport);
    if (!card)
        return std::nullopt;
    Shown out;
    // Board to screen: scale, then add the offset. With scale 0.5 and an offset of 100, a card at
    // x = 40 with width 160 starts at 120 and is 80 wide.
    out.box = QRectF(viewport.offset.width + card->minX() * viewport.scale, viewport.offset.height + card->minY() * viewport.scale,
                     card->width() * viewport.scale, card->height() * viewport.scale);
    out.header = QRectF(out.box.topLeft(), QSizeF(out.box.width(), headerHeight));
    out.path = interaction.placingPaths().first();
    // The card names the first file and the badge counts the rest, so three paths show +2 and a
    // single one shows no badge.
    if (interaction.placingPaths().size() > 1)
        out.badge = UIText::l(QStringLiteral("+%lld"), {qint64(interaction.placingPaths().size() - 1)});
    return out;
}

void PlacementGhost::paint(QPainter& painter)
{
    const CanvasInteraction* interaction = m_context.board.interaction();
    // A board without an interaction gives no ghost, and the painter is then left untouched.
    const std::optional<Shown> ghost = interaction ? shown(*interaction, m_context.board.viewport()) : std::nullopt;
    if (!ghost)
        return;
    const bool dark = Appearance::isDark(&m_context.view);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(ghost->box, 4, 4);
    painter.fillPath(outline, faded(Theme::resolve(Theme::card(), dark), 0.55));
    QPen dashed(faded(Theme::resolve(Theme::ink(), dark), 0.55), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    dashed.setMiterLimit(10);
    dashed.setDashPattern({4, 3});
    painter.strokePath(outline, dashed);

    // The header keeps its screen size at every zoom and is not clipped to the box.
    const QRectF row = ghost->header.adjusted(headerInset, 0, -headerInset, 0);
    // left and right close in on the space for the name: the icon moves left forward, the badge
    // moves right back, and the name gets what remains.
    double left = row.left();
    FileIconView::paint(painter, QRectF(left, row.center().y() - iconSize / 2, iconSize, iconSize), ghost->path, iconSize,
                        Theme::resolve(Theme::text2(), dark));
    left += iconSize + headerSpacing;
    double right = row.right();
    if (!ghost->badge.isEmpty()) {
        const QFont font = Theme::font(10, QFont::DemiBold);
        // The pill is as wide as its text plus the inset on both sides, and it grows leftwards
        // from the row's right edge.
        const double width = QFontMetricsF(font).horizontalAdvance(ghost->badge) + 2 * badgeInset;
        const QRectF capsule(right - width, row.center().y() - badgeHeight / 2, width, badgeHeight);
        QPainterPath pill;
        pill.addRoundedRect(capsule, badgeHeight / 2, badgeHeight / 2);
        painter.fillPath(pill, faded(Theme::resolve(Theme::ink(), dark), 0.85));
        painter.setFont(font);
        painter.setPen(Theme::resolve(Theme::canvas(), dark));
        painter.drawText(capsule, Qt::AlignCenter, ghost->badge);
        right = capsule.left() - headerSpacing;
    }
    const QFont nameFont = Theme::font(nameSize, QFont::Medium);
    painter.setFont(nameFont);
    painter.setPen(Theme::resolve(Theme::text(), dark));
    // On a narrow card the icon and badge can use up the whole row, so the width is held at 0
    // instead of going negative.
    const QRectF nameBox(left, row.top(), std::max(0.0, right - left), row.height());
    painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(nameFont).elidedText(lastComponent(ghost->path), Qt::ElideRight, nameBox.width()));
    painter.restore();
}

} // namespace wexly
