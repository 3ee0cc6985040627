// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/slides/SlideThumb.h"

#include "domain/board/Board.h"
#include "domain/content/FrameLabel.h"
#include "domain/slides/BoardSlides.h"
#include "domain/slides/SlideRenderOutputs.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelSlideElements.h"
#include "models/board/NodeState.h"
#include "models/project/Presentation.h"
#include "services/images/BoardImageCache.h"
#include "services/project/ProjectPaths.h"
#include "services/tools/SlideWebRenderer.h"
#include "ui/design/Theme.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace wexly {

// Shows one slide as a rounded picture, or as its title on paper when there is no picture.
// setSlide() keeps only the id; sizing and painting look the node up afresh, so a slide that has
// left the board falls back to default proportions and an empty title. picture() tries the
// rendered output, then the presentation's snapshot, then the cached page. Board changes and new
// snapshots trigger a repaint.
SlideThumb::SlideThumb(Presentation& presentation, BoardModel& board, QWidget* parent)
    : QWidget(parent), m_presentation(presentation), m_board(&board)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(&presentation, &Presentation::snapshotsChanged, this, qOverload<>(&QWidget::update));
    connect(&board, &BoardModel::boardChanged, this, qOverload<>(&QWidget::update));
}

void SlideThumb::setSlide(const std::optional<QUuid>& slide, int number, bool compact)
{
    if (m_slide == slide && m_number == number && m_compact == compact)
        return;
    // Compared before m_compact is overwritten. A change of form moves the preferred width between
    // 150 and 320, so the layout has to be told; otherwise a repaint is enough.
    const bool form = m_compact != compact;
    m_slide = slide;
    m_number = number;
    m_compact = compact;
    const BoardNode* node = m_board && slide ? m_board->board().node(*slide) : nullptr;
    setAccessibleName(label(number, node));
    if (form)
        updateGeometry();
    update();
}

// A missing page picture, or a path outside the project, gives a null image, and paintEvent() then
// writes the title instead.
QImage SlideThumb::cachedPageImage(const BoardNode& node, const BoardModel& board)
{
    const std::optional<SlideImage> picture = slideImage(node);
    if (!picture)
        return {};
    const std::optional<QString> path = ProjectPaths::contained(picture->path, board.projectRoot());
    if (!path)
        return {};
    return BoardImageCache::cachedNearest(*path, picture->page, BoardImageCache::modificationDate(*path), std::nullopt);
}

QImage SlideThumb::picture(const Presentation& presentation, const BoardModel& board, const BoardNode* node,
                           Source* source)
{
    // A null image is reported as none whichever step was reached, so the caller never sees a
    // source without a picture. The source pointer may be null.
    const auto from = [source](Source which, const QImage& image) {
        if (source)
            *source = image.isNull() ? Source::none : which;
        return image;
    };
    if (!node)
        return from(Source::none, {});
    // The renderer's finished output of the slide's current content, at any scale: asking for
    // it renders nothing.
    if (const std::optional<SlideWebOutput> rendered = slideOutput(board, *node); rendered && !rendered->image.isNull())
        return from(Source::rendered, rendered->image);
    const QImage snapshot = presentation.snapshot(node->id);
    if (!snapshot.isNull())
        return from(Source::snapshot, snapshot);
    return from(Source::page, cachedPageImage(*node, board));
}

// The height counts as at least 1, which avoids dividing by zero. A frame of width 0 gives 0 and
// falls back to 16:9, as does a missing node.
double SlideThumb::aspect(const BoardNode* node)
{
    if (!node)
        return 16.0 / 9.0;
    const Rect f = node->frame.standardized();
    const double a = f.width() / std::max(f.height(), 1.0);
    return a > 0 && std::isfinite(a) ? a : 16.0 / 9.0;
}

QString SlideThumb::label(int number, const BoardNode* node)
{
    return QString::number(number) + QStringLiteral("：") + (node ? FrameLabel::title(*node) : QString());
}

QSize SlideThumb::sizeHint() const { return QSize(m_compact ? 150 : 320, heightForWidth(m_compact ? 150 : 320)); }

int SlideThumb::heightForWidth(int width) const
{
    const BoardNode* node = m_board && m_slide ? m_board->board().node(*m_slide) : nullptr;
    // The clamp bounds extreme frames: at 320 wide the height stays between 16 and 6400, and a
    // ratio of 2 gives 160. paintEvent() uses the same limits.
    return int(std::ceil(width / std::clamp(aspect(node), 0.05, 20.0)));
}

void SlideThumb::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const BoardNode* node = m_board && m_slide ? m_board->board().node(*m_slide) : nullptr;
    const double a = std::clamp(aspect(node), 0.05, 20.0);
    // Tries the full width first and goes by the height if that is too tall. In a widget of 400 ×
    // 100 a ratio of 2 asks for 400 × 200, so the box becomes 200 × 100 with 100 free on either
    // side.
    QSizeF size(width(), width() / a);
    if (size.height() > height())
        size = QSizeF(height() * a, height());
    const QRectF box(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    const double radius = m_compact ? 4 : 6;
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.save();
    painter.setClipPath(shape);
    const QImage image = m_board ? picture(m_presentation, *m_board, node) : QImage();
    if (!image.isNull()) {
        painter.drawImage(box, image);
    } else {
        painter.fillRect(box, Theme::paper());
        QFont font = Theme::font(m_compact ? 9 : 15, QFont::DemiBold);
        painter.setFont(font);
        // Fixed black at about 70%, independent of the appearance, to go with the paper fill,
        // which is not resolved for it either.
        painter.setPen(QColor(0, 0, 0, int(0.7 * 255)));
        const double inset = m_compact ? 6 : 16;
        painter.drawText(box.adjusted(inset, inset, -inset, -inset), Qt::AlignCenter | Qt::TextWordWrap,
                         node ? FrameLabel::title(*node).left(500) : QString());
    }
    // Drops the clip before the outline is drawn, or the outer half of the line would be cut away.
    painter.restore();
    painter.setPen(QPen(Theme::resolve(Theme::line(), this), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

} // namespace wexly
