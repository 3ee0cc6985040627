// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/IslandsLayer.h"

#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "models/board/NodeState.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/design/Appearance.h"
#include "ui/design/Theme.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Lays a veil and a large title over big frames once the zoom falls below a threshold. rewatch()
// lists the candidate frames, watches their states and keeps the list for paint(). There islands()
// turns the list into boxes that are visible and large enough, and layoutTitle() fits each title
// with the help of wrapped() and linesAt(). strength() decides from the scale both whether
// anything shows and how opaque it is, and m_watching remembers which side of the threshold the
// last rewatch() saw.
constexpr double threshold = 0.36;
constexpr double margin = 8;
constexpr int maximumLines = 2;
constexpr double minimumShrink = 0.6;
// Wider than any screen: a title is laid out no wider than this, however large the island.
constexpr double layoutWidthLimit = 8192;

bool isCandidate(const BoardNode& node)
{
    return node.kind == NodeKind::frame && !node.parent && !node.isGroup() && !node.title().isEmpty();
}

// Where each line starts, up to one line beyond `limit` (to tell an overflow).
QList<qsizetype> wrapped(const QString& text, const QFont& font, double width, int limit)
{
    QList<qsizetype> starts;
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // With a limit of 2 the loop ends after a third line, so three starts mean "too long" without
    // laying out the rest of the text.
    while (starts.size() <= limit) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        starts.append(line.textStart());
    }
    layout.endLayout();
    return starts;
}

QStringList linesAt(const QString& text, const QList<qsizetype>& starts, qsizetype end)
{
    QStringList lines;
    for (qsizetype k = 0; k < starts.size(); ++k) {
        // A line runs to the next start and the last one to `end`. Starts 0 and 6 with end 11 cut
        // "Hello world" into "Hello" and "world"; trimming removes the space at the break.
        const qsizetype stop = k + 1 < starts.size() ? starts[k + 1] : end;
        lines.append(text.mid(starts[k], stop - starts[k]).trimmed());
    }
    return lines;
}

} // namespace

IslandsLayer::IslandsLayer(const CanvasContext& context) : CanvasLayer(context), m_watch(this, [this] { changed(); })
{
    BoardModel& board = m_context.board;
    connect(&board, &BoardModel::boardChanged, this, [this] { rewatch(); });
    connect(&board, &BoardModel::statesChanged, this, [this] { rewatch(); });
    const auto repaint = [this] { changed(); };
    // Frames are watched only while islands can show: crossing the threshold rewatches.
    connect(&board, &BoardModel::viewportChanged, this, [this] {
        // Going from scale 0.5 to 0.3 or back makes the list again; going from 0.3 to 0.2 only
        // repaints.
        if ((strength(m_context.board.viewport().scale) > 0) != m_watching)
            rewatch();
        else
            changed();
    });
    connect(&board, &BoardModel::canvasSizeChanged, this, repaint);
    connect(&board, &BoardModel::contentInsetsChanged, this, repaint);
    rewatch();
}

IslandsLayer::~IslandsLayer() = default;

void IslandsLayer::rewatch()
{
    QList<QUuid> frames;
    // Set even when no frame qualifies; otherwise every viewport change below the threshold would
    // rewatch.
    m_watching = strength(m_context.board.viewport().scale) > 0;
    for (const BoardNode& node : m_context.board.board().nodes) {
        if (m_watching && isCandidate(node))
            frames.append(node.id);
    }
    m_watch.watch(m_context.board, frames);
    m_candidates = frames;
    changed();
}

double IslandsLayer::strength(double scale)
{
    if (!std::isfinite(scale))
        return 0;
    // The fade spans 0.1 of scale: 0.36 and above give 0, 0.31 gives about 0.5, and 0.26 and below
    // give 1.
    return std::min(std::max((threshold - scale) / 0.1, 0.0), 1.0);
}

double IslandsLayer::titleSize(double width)
{
    // A width of 180 gives 20. Widths under 108 stay at 12 and those over 234 at 26.
    return std::min(std::max(width / 9, 12.0), 26.0);
}

QList<IslandsLayer::Island> IslandsLayer::islands(const BoardModel& board)
{
    if (strength(board.viewport().scale) <= 0)
        return {};
    QList<QUuid> candidates;
    for (const BoardNode& node : board.board().nodes) {
        if (isCandidate(node))
            candidates.append(node.id);
    }
    return islands(board, candidates);
}

QList<IslandsLayer::Island> IslandsLayer::islands(const BoardModel& board, const QList<QUuid>& candidates)
{
    QList<Island> out;
    const CanvasViewport& viewport = board.viewport();
    if (strength(viewport.scale) <= 0)
        return out;
    const Rect v = board.visibleScreenRect();
    const QRectF visible(v.origin.x, v.origin.y, v.size.width, v.size.height);
    for (const QUuid& id : candidates) {
        const NodeState* state = board.state(id);
        if (!state)
            continue;
        // Title and frame are read from the state at each call, so the kept list needs to hold
        // only ids.
        const BoardNode& node = state->node();
        const std::optional<QRectF> shown = Marks::screenRect(viewport, state->displayFrame());
        // Both sides count: at scale 0.1 a frame of 1000 by 250 is 100 by 25 on screen and is left
        // out for its height.
        if (!shown || !shown->intersects(visible) || !(shown->width() > 60) || !(shown->height() > 30))
            continue;
        out.append({node.id, *shown, node.title(), titleSize(shown->width())});
    }
    return out;
}

IslandsLayer::TitleLayout IslandsLayer::layoutTitle(const QString& title, double size, const QSizeF& box)
{
    const QString text = Marks::capped(title);
    // A box no wider than its two margins, 16 points together, would leave a zero or negative line
    // width, hence the floor of 1.
    const double width = std::min(std::max(box.width() - 2 * margin, 1.0), layoutWidthLimit);
    const double height = std::max(box.height() - 2 * margin, 1.0);
    TitleLayout out;
    QList<qsizetype> starts;
    // The largest size that fits wins: a size of 20 is tried at 20, 18, 16, 14 and 12.
    for (const double shrink : {1.0, 0.9, 0.8, 0.7, minimumShrink}) {
        out.font = Theme::font(size * shrink, QFont::Bold);
        starts = wrapped(text, out.font, width, maximumLines);
        const double lineHeight = QFontMetricsF(out.font).lineSpacing();
        if (starts.size() <= maximumLines && lineHeight * double(starts.size()) <= height + 0.5) {
            out.lines = linesAt(text, starts, text.size());
            return out;
        }
    }
    // Still too long at the smallest size: as many lines as fit, at most two, the last cut short.
    const QFontMetricsF metrics(out.font);
    // The font is still the smallest one tried. With a height of 30 and a line spacing of 20 the
    // room is one line; the lower bound keeps one line even in a box too low for it.
    const int room = std::clamp(int((height + 0.5) / metrics.lineSpacing()), 1, maximumLines);
    starts = starts.mid(0, room);
    if (starts.isEmpty())
        return out;
    // The last start serves as the end of the lines before it. With room for one line this list is
    // empty and only the shortened line remains.
    out.lines = linesAt(text, starts.mid(0, starts.size() - 1), starts.last());
    // The last line takes all the remaining text, not just its wrapped part, so that eliding has
    // something to cut. simplified() turns line breaks inside it into spaces.
    out.lines.append(metrics.elidedText(text.mid(starts.last()).simplified(), Qt::ElideRight, width));
    return out;
}

void IslandsLayer::paint(QPainter& painter)
{
    const double s = strength(m_context.board.viewport().scale);
    if (s <= 0)
        return;
    const bool dark = Appearance::isDark(&m_context.view);
    const QRectF stage = QRectF(m_context.view.rect());
    QColor veil = Theme::resolve(Theme::canvas(), dark);
    // An opaque canvas colour at strength 0.5 gets an alpha of 0.31, and never more than 0.62, so
    // the frame's contents still show through.
    veil.setAlphaF(float(veil.alphaF() * 0.62 * s));
    const QColor text = Theme::resolve(Theme::text(), dark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const Island& island : islands(m_context.board, m_candidates)) {
        if (!island.box.intersects(stage))
            continue;
        painter.setPen(Qt::NoPen);
        painter.setBrush(veil);
        painter.drawRoundedRect(Marks::bounded(island.box, stage), 10, 10);
        // The title is fitted to and centred in the uncut box, unlike the veil, so it keeps its
        // place in the frame when part of the frame is off the view.
        const TitleLayout title = layoutTitle(island.title, island.fontSize, island.box.size());
        if (title.lines.isEmpty())
            continue;
        const QFontMetricsF metrics(title.font);
        const double lineHeight = metrics.lineSpacing();
        double y = island.box.center().y() - lineHeight * double(title.lines.size()) / 2;
        // Without the save and restore the opacity would multiply from island to island: at
        // strength 0.5 the second title would be drawn at 0.25.
        painter.save();
        painter.setOpacity(painter.opacity() * s);
        painter.setFont(title.font);
        painter.setPen(text);
        for (const QString& line : title.lines) {
            const double w = std::min(metrics.horizontalAdvance(line), layoutWidthLimit);
            const QRectF row(island.box.center().x() - w / 2 - 1, y, w + 2, lineHeight);
            if (row.intersects(stage))
                painter.drawText(row, Qt::AlignCenter, line);
            // Rows off the stage are not drawn but still move y on, so the visible ones stay in
            // place.
            y += lineHeight;
        }
        painter.restore();
    }
}

} // namespace wexly
