// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/PreviewsLayer.h"

#include "domain/slides/SlideSize.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "services/localization/UIText.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/MarksSupport.h"
#include "ui/canvas/ModeSkeletonPreview.h"
#include "ui/design/Appearance.h"
#include "ui/design/Theme.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Turns the board's live preview state into marks painted over the canvas. outlines() and
// creation() are static and convert board rectangles to canvas points, leaving out what cannot be
// shown; paint() reads the model, calls them and draws the result limited to the visible stage.
// The layer holds no state of its own: the constructor only ties model signals to changed(), and
// every paint reads the model afresh. Because conversion happens before any pen is set, line
// widths, dashes and labels keep their size at every zoom.
constexpr double labelHeight = 22;
constexpr double labelPadding = 8;
// A label longer than this is cut: it names a size or a skeleton, never a screenful.
constexpr double labelMaxWidth = 480;

QFont labelFont()
{
    return Theme::font(11, QFont::Medium);
}

QPen dashedPen(const QColor& color)
{
    QPen pen(color, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    // Dashes are counted in pen widths; at width 1 this is 4 points on and 3 off.
    pen.setDashPattern({4, 3});
    pen.setDashOffset(0);
    return pen;
}

QPen solidPen(const QColor& color)
{
    QPen pen(color, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

// Multiplies the alpha the colour already has, so a translucent theme colour stays proportionally
// lighter: alpha 0.5 with 0.5 gives 0.25.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

// Takes its box width from labelWidth(), so the font, the padding and the maximum width must stay
// the same in both functions or the text will no longer fit its capsule.
void paintLabel(QPainter& painter, const QString& text, QPointF at, bool dark)
{
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(Marks::capped(text), Qt::ElideRight, labelMaxWidth);
    const QRectF box(at, QSizeF(PreviewsLayer::labelWidth(text), labelHeight));
    QPainterPath capsule;
    // The half-point inset keeps the 1-point stroke inside the box. It leaves a height of 21, so
    // the radius of 10.5 makes the ends full semicircles.
    capsule.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), labelHeight / 2 - 0.5, labelHeight / 2 - 0.5);
    painter.setBrush(Theme::resolve(Theme::card(), dark));
    painter.setPen(solidPen(withAlpha(Theme::resolve(Theme::ink(), dark), 0.35)));
    painter.drawPath(capsule);
    painter.setFont(font);
    painter.setPen(Theme::resolve(Theme::text(), dark));
    painter.drawText(box.adjusted(labelPadding, 0, -labelPadding, 0), Qt::AlignCenter, shown);
}

} // namespace

PreviewsLayer::PreviewsLayer(const CanvasContext& context) : CanvasLayer(context)
{
    BoardModel& board = m_context.board;
    const auto repaint = [this] { changed(); };
    connect(&board, &BoardModel::viewportChanged, this, repaint);
    connect(&board, &BoardModel::arrangementPreviewChanged, this, repaint);
    // A board may have no interaction; the arrangement outlines still work then, and paint() makes
    // the same check.
    if (CanvasInteraction* interaction = board.interaction()) {
        connect(interaction, &CanvasInteraction::brushRectChanged, this, repaint);
        connect(interaction, &CanvasInteraction::drawingChanged, this, repaint);
        connect(interaction, &CanvasInteraction::drawingSkeletonChanged, this, repaint);
        connect(interaction, &CanvasInteraction::drawingSlideChanged, this, repaint);
        connect(interaction, &CanvasInteraction::placingSlideChanged, this, repaint);
    }
}

PreviewsLayer::~PreviewsLayer() = default;

QList<PreviewsLayer::Outline> PreviewsLayer::outlines(const IdMap<Rect>& preview, const CanvasViewport& viewport)
{
    QList<std::pair<QString, QUuid>> keys;
    keys.reserve(preview.size());
    for (auto it = preview.cbegin(); it != preview.cend(); ++it)
        keys.append({QUuid(it.key()).toString(QUuid::WithoutBraces).toUpper(), it.key()});
    // Sorting by id text fixes the paint order of overlapping outlines, whatever order the map
    // yields its entries in.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<Outline> out;
    out.reserve(keys.size());
    for (const auto& [text, id] : std::as_const(keys)) {
        // The result can be shorter than the preview, so match entries by id and not by position.
        if (const std::optional<QRectF> rect = Marks::screenRect(viewport, preview.value(id)))
            out.append({id, *rect});
    }
    return out;
}

std::optional<PreviewsLayer::Creation> PreviewsLayer::creation(const CanvasInteraction& interaction,
                                                                const CanvasViewport& viewport)
{
    const std::optional<CanvasInteraction::Drawing>& drawing = interaction.drawing();
    // A file card has its own preview in PlacementGhost; an outline here would be a second one.
    if (!drawing || drawing->kind == NodeKind::fileCard)
        return std::nullopt;
    // While a slide is being drawn its rectangle replaces the dragged one, so the outline shows
    // the slide and not the raw pointer path.
    const Rect r = interaction.drawingSlide() ? *interaction.drawingSlide() : drawing->rect;
    const std::optional<QRectF> shown = Marks::screenRect(viewport, r);
    if (!shown)
        return std::nullopt;
    Creation out;
    // A drag that has barely begun still gets a visible box: 0.4 × 30 becomes 1 × 30.
    out.box = QRectF(shown->topLeft(), QSizeF(std::max(shown->width(), 1.0), std::max(shown->height(), 1.0)));
    out.filled = drawing->kind != NodeKind::text;
    out.tableGrid = drawing->kind == NodeKind::table;
    if (interaction.drawingSkeleton())
        out.skeleton = interaction.drawingSkeleton()->skeleton;
    if (interaction.drawingSlide() && interaction.placingSlide())
        out.labels.append(UIText::l(QStringLiteral("スライド（%@）"), {label(*interaction.placingSlide())}));
    if (out.skeleton)
        out.labels.append(out.skeleton->summary());
    // The label hangs below the box near its right edge: with right 300 and bottom 200 it starts
    // at (260, 208).
    out.labelAt = QPointF(shown->right() - 40, shown->bottom() + 8);
    return out;
}

double PreviewsLayer::labelWidth(const QString& text)
{
    const QFontMetricsF metrics(labelFont());
    const double textWidth = std::min(metrics.horizontalAdvance(Marks::capped(text, 512)), labelMaxWidth);
    return std::ceil(textWidth) + 2 * labelPadding;
}

// Pen and brush carry over from one part to the next, so each part sets both before drawing. The
// arrangement outlines come before the interaction check because they need only the board.
void PreviewsLayer::paint(QPainter& painter)
{
    const BoardModel& board = m_context.board;
    const bool dark = Appearance::isDark(&m_context.view);
    const QRectF stage = QRectF(m_context.view.rect());
    const QColor selection = Theme::resolve(Theme::selection(), dark);
    painter.setRenderHint(QPainter::Antialiasing);

    // Arrangement outlines, culled to the stage.
    const IdMap<Rect>& preview = board.arrangementPreview();
    if (!preview.isEmpty()) {
        painter.setBrush(withAlpha(selection, 0.05));
        painter.setPen(dashedPen(withAlpha(selection, 0.75)));
        for (const Outline& outline : outlines(preview, board.viewport())) {
            // The extra point on each side keeps an outline whose edge lies just outside the stage
            // but whose stroke reaches into it.
            if (!outline.rect.adjusted(-1, -1, 1, 1).intersects(stage))
                continue;
            painter.drawRoundedRect(Marks::bounded(outline.rect, stage), 4, 4);
        }
    }

    const CanvasInteraction* interaction = board.interaction();
    if (!interaction)
        return;

    // The marquee stays where the pointer went, whatever the zoom.
    if (const std::optional<Rect>& brush = interaction->brushRect(); brush && brush->isFinite()) {
        painter.setBrush(withAlpha(selection, 0.06));
        painter.setPen(solidPen(withAlpha(selection, 0.5)));
        // The brush rectangle is already in canvas points, so it skips the viewport conversion and
        // needs its own finite check above.
        painter.drawRect(Marks::bounded(Marks::toQt(*brush), stage));
    }

    const std::optional<Creation> drawn = creation(*interaction, board.viewport());
    if (!drawn)
        return;
    const QRectF box = Marks::bounded(drawn->box, stage);
    painter.setBrush(drawn->filled ? withAlpha(Theme::resolve(Theme::ink(), dark), 0.04) : QColor(Qt::transparent));
    painter.setPen(dashedPen(withAlpha(selection, 0.7)));
    painter.drawRect(box);
    if (drawn->skeleton)
        ModeSkeletonPreview::paint(painter, box, *drawn->skeleton, selection);
    if (drawn->tableGrid) {
        painter.setPen(solidPen(withAlpha(selection, 0.35)));
        // The thirds come from the full rectangle, not the bounded box, so the grid does not shift
        // when part of the table is off the stage. With left -300 and width 900 the lines fall at
        // 0 and 300; those outside the box are skipped.
        const QRectF& full = drawn->box;
        for (int k = 1; k <= 2; ++k) {
            const double x = full.left() + full.width() * k / 3;
            const double y = full.top() + full.height() * k / 3;
            if (x >= box.left() && x <= box.right())
                painter.drawLine(QPointF(x, box.top()), QPointF(x, box.bottom()));
            if (y >= box.top() && y <= box.bottom())
                painter.drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
        }
    }
    for (const QString& text : drawn->labels) {
        // Tests with the widest possible label, 496 points, so no visible label is dropped and
        // none has to be measured just to be culled.
        if (stage.intersects(QRectF(drawn->labelAt, QSizeF(labelMaxWidth + 2 * labelPadding, labelHeight))))
            paintLabel(painter, text, drawn->labelAt, dark);
    }
}

} // namespace wexly
