// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/slides/SlideElementLayer.h"

#include "domain/board/BoardLookup.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelSlideElements.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/SlideElementSource.h"
#include "services/tools/SlideWebRenderer.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/design/Appearance.h"
#include "ui/design/Shadow.h"
#include "ui/design/Theme.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

QRectF elementQRect(const Rect& r) { return {r.minX(), r.minY(), r.width(), r.height()}; }

QColor elementFaded(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// Drawing helpers for one paint pass. It holds a reference to the painter, so it must not outlive
// that pass, and frameRect() and outline() leave their pen and brush set on it.
struct ElementMarks {
    QPainter& painter;
    bool dark;

    QColor ai() const { return Theme::resolve(Theme::ai(), dark); }

    // Dashes are given in pixels and divided by the width below: {5, 4} at width 1.5 becomes about
    // 3.33 and 2.67 pen widths. An empty list draws a solid line.
    void frameRect(const QRectF& r, const QColor& color, double width, QList<qreal> dashes = {}) const
    {
        QPen pen(color, width);
        pen.setJoinStyle(Qt::MiterJoin);
        if (!dashes.isEmpty()) {
            // Qt's dash lengths are in pen widths.
            for (qreal& d : dashes)
                d /= width;
            pen.setDashPattern(dashes);
        }
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
    }

    // The selection outline with its grip centred on the right edge.
    void outline(const QRectF& q) const
    {
        frameRect(q, ai(), 1.5);
        // The grip is 7 by 16 with its middle on the edge: for a box from x 100 to 300 it spans
        // 296.5 to 303.5.
        const QRectF handle(q.x() + q.width() - 3.5, q.y() + q.height() * 0.5 - 8, 7, 16);
        painter.setPen(QPen(ai(), 1.5));
        painter.setBrush(Theme::resolve(Theme::panel(), dark));
        painter.drawRoundedRect(handle, 2, 2);
    }
};

} // namespace

// Nothing is stored here: each signal that can alter the marks only asks for a repaint, and
// paint() reads the state anew. The renderer is watched too, as a new picture can change the drag
// ghost.
SlideElementLayer::SlideElementLayer(const CanvasContext& context) : CanvasLayer(context)
{
    BoardModel& board = m_context.board;
    CanvasInteraction* interaction = board.interaction();
    for (auto signal : {&CanvasInteraction::slideElementChanged, &CanvasInteraction::slideElementHoverChanged,
                        &CanvasInteraction::slideElementDragChanged, &CanvasInteraction::editingSlideTextChanged})
        connect(interaction, signal, this, [this] { changed(); });
    connect(&board, &BoardModel::boardChanged, this, [this] { changed(); });
    connect(&board, &BoardModel::selectionChanged, this, [this] { changed(); });
    connect(&board, &BoardModel::viewportChanged, this, [this] { changed(); });
    if (SlideWebRenderer* renderer = board.slideRenderer())
        renderer->watch(this, [this] { changed(); });
}

SlideElementLayer::~SlideElementLayer() = default;

void SlideElementLayer::paint(QPainter& painter)
{
    BoardModel& board = m_context.board;
    const CanvasInteraction& interaction = *board.interaction();
    // While the slide's text is edited in place no element marks are drawn.
    if (interaction.editingSlideText())
        return;
    const SlideElementSource& source = interaction.slideElements();
    const ElementMarks marks{painter, Appearance::isDark(&m_context.view)};
    const double k = board.viewport().scale;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Takes a rectangle in the slide's design coordinates to the board and then to the screen.
    const auto screenOf = [&](const Rect& design, const BoardNode& slide) {
        return elementQRect(interaction.screenRect(boardRect(design, slide)));
    };

    const std::optional<CanvasInteraction::SlideElementSelection>& hover = interaction.slideElementHover();
    const std::optional<CanvasInteraction::SlideElementSelection>& selected = interaction.slideElement();
    const std::optional<CanvasInteraction::SlideElementDrag>& drag = interaction.slideElementDrag();
    // An element that is both hovered and selected gets only the selection's outline, and no hover
    // shows during a drag.
    if (hover && hover != selected && !drag) {
        // The slide is looked up by its ID on each paint, so one that has left the board simply
        // has no mark.
        const BoardNode* slide = board.board().node(hover->slideID);
        if (const std::optional<SlideBlock> box = slide ? source.block(hover->path, hover->slideID) : std::nullopt)
            marks.frameRect(screenOf(box->rect, *slide), elementFaded(marks.ai(), 0.55), 1);
    }

    const BoardNode* slide = selected ? board.board().node(selected->slideID) : nullptr;
    // The element counts only while its slide is the sole selection; a slide selected along with
    // others shows no element outline.
    const std::optional<SlideBlock> box =
        slide && board.selection() == QList<QUuid>{selected->slideID} ? source.block(selected->path, selected->slideID)
                                                                       : std::nullopt;
    if (!box) {
        painter.restore();
        return;
    }
    const QRectF r = screenOf(box->rect, *slide);
    if (drag && drag->resizing) {
        QRectF preview = r;
        // The drag is in board units, so k turns it into pixels. At k 0.5, a 200 pixel element
        // dragged 100 units right previews at 250. The floor is 24 of the slide's 960 design
        // units: 12 pixels for a slide 960 wide at that zoom.
        preview.setWidth(std::max(k * slide->frame.width() * 24 / 960, (drag->current.x - drag->start.x) * k + r.width()));
        // A drag that has no drop yet falls through to the plain outline at the end.
        marks.outline(preview);
    } else if (const std::optional<CanvasInteraction::SlideElementDrop> drop =
                   drag ? interaction.slideElementDrop() : std::nullopt) {
        marks.frameRect(r, elementFaded(marks.ai(), 0.5), 1, {4, 3});
        if (const auto* place = std::get_if<CanvasInteraction::SlideElementDrop::Place>(&drop->value)) {
            marks.frameRect(screenOf(place->rect, *slide), marks.ai(), 1.5, {5, 4});
        } else if (const auto* reorder = std::get_if<CanvasInteraction::SlideElementDrop::Reorder>(&drop->value)) {
            QRectF line = screenOf(reorder->line, *slide);
            // A reorder line can be thinner than a pixel when zoomed out. It is widened to at
            // least 3 pixels each way and put back on its old centre: 200 by 1 becomes 200 by 3 in
            // the same place.
            const QPointF centre = line.center();
            line.setWidth(std::max(3.0, line.width()));
            line.setHeight(std::max(3.0, line.height()));
            line.moveCenter(centre);
            painter.setPen(Qt::NoPen);
            painter.setBrush(marks.ai());
            painter.drawRoundedRect(line, 1.5, 1.5);
        }
        // The picture of the element follows the pointer by the whole drag.
        const QRectF ghost = r.translated((drag->current.x - drag->start.x) * k, (drag->current.y - drag->start.y) * k);
        // Only around the picture: it is translucent, and a shadow under it would darken it.
        Shadow::paintRoundedRectRim(painter, ghost, 0, Theme::resolve(Theme::shadowLifted(), marks.dark), 8, {0, 3});
        painter.setOpacity(0.85);
        QImage crop;
        if (const std::optional<SlideWebOutput> output = slideOutput(board, *slide);
            output && !output->image.isNull() && output->width > 0) {
            // Image pixels per design unit: an image 1920 wide for an output 960 wide gives 2, so
            // a block at x 100 and 50 wide is cut from pixels 200 to 300.
            const double factor = double(output->image.width()) / output->width;
            const QRect pixels = QRectF(box->rect.minX() * factor, box->rect.minY() * factor, box->rect.width() * factor,
                                        box->rect.height() * factor)
                                     .toAlignedRect()
                                     .intersected(output->image.rect());
            // toAlignedRect() rounds outwards, hence the clipping to the image above. An empty
            // result must not reach copy(), which takes a null rectangle to mean the whole image.
            if (!pixels.isEmpty())
                crop = output->image.copy(pixels);
        }
        if (!crop.isNull()) {
            painter.drawImage(ghost, crop);
        } else {
            // With no picture to cut from, a plain tinted box follows the pointer instead.
            painter.setPen(Qt::NoPen);
            painter.fillRect(ghost, Theme::resolve(Theme::aiBackground(), marks.dark));
        }
        painter.setOpacity(1);
    } else {
        marks.outline(r);
    }
    painter.restore();
}

} // namespace wexly
