// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/FrameLabelsLayer.h"

#include "domain/board/BoardLookup.h"
#include "domain/content/FrameLabel.h"
#include "domain/layout/LayoutEngine.h"
#include "domain/slides/BoardSlides.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelSlides.h"
#include "models/board/NodeState.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/StageLayout.h"
#include "ui/canvas/TurnShare.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QMetaObject>
#include <QtCore/QTimer>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace wexly {

FrameLabelsLayer::FrameLabelsLayer(const CanvasContext& context)
    : CanvasLayer(context),
      m_watch(*this,
              {&NodeState::nodeChanged, &NodeState::isSelectedChanged, &NodeState::isHoveredChanged,
               &NodeState::isDropTargetChanged, &NodeState::dragOffsetChanged, &NodeState::previewFrameChanged},
              [this](const QUuid& id) {
                  forgetPlaces();
                  m_away.remove(id);
                  if (FrameLabelView* shown = tab(id))
                      shown->forget();
                  schedule();
              }),
      m_editWatch(*this, {&NodeState::isEditingChanged}, [this](const QUuid& id) { editingChanged(id); }),
      m_content(context.board.board())
{
    BoardModel& board = m_context.board;
    const auto watchFrames = [this] {
        m_watchedKinds = m_context.board.kindsGeneration();
        const QList<QUuid> frames = m_context.board.frameIDs();
        m_watch.watch(m_context.board, frames);
        m_editWatch.watch(m_context.board, frames);
    };
    const auto rewatch = [this, watchFrames] {
        m_readAhead = true;
        forgetPlaces();
        m_away.clear();
        watchFrames();
        schedule();
    };
    // The view a zoom settled at, stored with the board, moves no frame; an edit that touched no
    // frame keeps the places, what is known of each and the watch.
    // An edit that kept the kinds added, removed and retyped no frame, and a frame it changed
    // tells through the watch: the tabs and their picture stay (a large board's text fits
    // redrew thousands of tabs that had not changed).
    connect(&board, &BoardModel::boardChanged, this, [this, watchFrames] {
        if (!m_content.changed(m_context.board.board()))
            return;
        m_places.boardChanged();
        if (m_context.board.kindsGeneration() == m_watchedKinds)
            return;
        m_readAhead = true;
        watchFrames();
        schedule();
    });
    connect(&board, &BoardModel::statesChanged, this, rewatch);
    connect(&board, &BoardModel::orderedIDsChanged, this, rewatch);
    connect(&board, &BoardModel::viewportChanged, this, [this] {
        sync();
        readLater();
    });
    connect(&board, &BoardModel::canvasSizeChanged, this, [this] {
        sync();
        readLater();
    });
    connect(&m_context.view, &BoardCanvasView::settled, this, [this] {
        if (m_kept) {
            // Drawn of these tabs at this very view (a fit's frame): the rest starts from it,
            // and a large board's tabs are not drawn twice.
            if (m_kept->generation == m_generation && m_kept->viewport == m_context.board.viewport())
                m_rest = std::move(m_kept);
            m_kept.reset();
            changed();
        }
    });
    m_tabsVersion = board.board().version;
    watchFrames();
    sync();
}

FrameLabelsLayer::~FrameLabelsLayer() = default;

double FrameLabelsLayer::fade(double scale)
{
    const double opacity = 1 - std::min(std::max((0.36 - scale) / 0.1, 0.0), 1.0);
    // 0.36 - 0.26 is a hair under 0.1 in binary: what rounds to nothing is nothing.
    return opacity < 1e-9 ? 0 : opacity;
}

FrameLabelView* FrameLabelsLayer::tab(const QUuid& id) const
{
    const auto it = m_tabs.constFind(id);
    return it == m_tabs.constEnd() ? nullptr : it->get();
}

void FrameLabelsLayer::forgetPlaces()
{
    m_places.reset();
    m_known.clear();
    m_read = 0;
    m_holding.clear();
    m_firstPlaces.clear();
}

void FrameLabelsLayer::schedule()
{
    ++m_generation;
    m_tabsVersion = m_context.board.board().version;
    changed();
    syncLater();
}

// Editing ends in many ways (Return, a click elsewhere, Escape, a tool change); the draft
// is stored in every case, also when the tab went off screen while the person typed.
void FrameLabelsLayer::editingChanged(const QUuid& id)
{
    NodeState* state = m_context.board.state(id);
    const bool editing = state && state->isEditing();
    if (FrameLabelView* shown = tab(id)) {
        if (editing)
            shown->begin();
        else
            shown->commit();
        // A renaming's tab is drawn as it is, also in the middle of a zoom.
        if (!shown->still() && !m_restless.contains(shown))
            m_restless.append(shown);
    } else if (!editing) {
        const auto kept = m_keptDrafts.find(id);
        if (kept != m_keptDrafts.end()) {
            const QString draft = kept.value();
            m_keptDrafts.erase(kept);
            FrameLabelView::commitTitle(m_context.board, id, draft);
        }
    } else {
        m_keptDrafts.remove(id);
    }
    schedule();
}

const FrameLabelsLayer::SlideCache& FrameLabelsLayer::slideCache()
{
    const Board& board = m_context.board.board();
    // Slides are frames: an edit that touched none keeps the model's slide index, and this.
    if (m_slides && m_slides->board == board.id && (m_slides->version != board.version ||
                                                    m_slides->count != board.nodes.size()) &&
        m_slides->index == slideIndexGeneration(m_context.board)) {
        m_slides->version = board.version;
        m_slides->count = board.nodes.size();
    }
    if (!m_slides || m_slides->board != board.id || m_slides->version != board.version ||
        m_slides->count != board.nodes.size()) {
        SlideCache cache{board.id, board.version, board.nodes.size(), ++m_slideSerial, {}, {},
                         slideIndexGeneration(m_context.board)};
        const auto number = [&](const QList<BoardNode>& list) {
            for (qsizetype i = 0; i < list.size(); ++i)
                cache.numbers.insert(list[i].id, int(i + 1));
        };
        for (const BoardNode& deck : decks(board)) {
            const QList<BoardNode> list = wexly::slides(board, deck.id);
            cache.counts.insert(deck.id, int(list.size()));
            number(list);
        }
        number(looseSlides(board));
        m_slides = std::move(cache);
    }
    return *m_slides;
}

void FrameLabelsLayer::read(qsizetype position)
{
    Known& known = m_known[position];
    if (known.read)
        return;
    // Read once per places: only then is the id hashed.
    known.read = true;
    ++m_read;
    const QUuid& id = m_places.frames()[position];
    const auto first = m_firstPlaces.find(id);
    if (first != m_firstPlaces.end() && *first < position) {
        known.repeat = true;
        return;
    }
    if (first != m_firstPlaces.end()) {
        m_known[*first].repeat = true;
        *first = position;
    } else {
        m_firstPlaces.insert(id, position);
    }
    BoardModel& board = m_context.board;
    known.state = board.state(id);
    if (known.state) {
        const BoardNode& node = known.state->node();
        known.labelled = node.kind == NodeKind::frame && LayoutEngine::hasLabel(node);
        known.fades = !node.parent && !node.isGroup() && !node.title().isEmpty();
        known.nested = node.parent.has_value();
        known.slide = isSlide(node);
        known.display = known.state->displayFrame();
    }
    if ((known.tab = tab(id)))
        m_holding.append(position);
}

// A zoom out or a fit brings thousands of frames into view at once: once the view moved, what
// each frame reads of its state is read beforehand, a few thousand a turn, for the frames it
// does not show yet. A drag of a frame, which moves no view, reads only what it shows.
void FrameLabelsLayer::readLater()
{
    if (m_readOwed || m_read >= m_known.size())
        return;
    m_readOwed = true;
    QTimer::singleShot(0, this, [this] {
        m_readOwed = false;
        if (m_knownBuild != m_places.builds() || m_known.size() != m_places.frames().size())
            return; // the places went meanwhile: the view's next move asks again
        constexpr qsizetype perTurn = 4096;
        qsizetype done = 0;
        for (qsizetype position = 0; position < m_known.size() && m_read < m_known.size() && done < perTurn; ++position) {
            if (!m_known[position].read) {
                read(position);
                ++done;
            }
        }
        readLater();
    });
}

void FrameLabelsLayer::sync()
{
    syncDone();
    BoardModel& board = m_context.board;
    const CanvasViewport viewport = board.viewport();
    const double s = viewport.scale;
    const Rect visible = board.canvasBoardRect().insetBy(-40, -40);
    const bool usable = std::isfinite(s) && s > 0 && visible.isFinite() && std::isfinite(viewport.offset.width) &&
                        std::isfinite(viewport.offset.height);

    // This sync's round marks the places whose tab it shows.
    if (++m_round == 0) {
        for (Known& known : m_known)
            known.round = 0;
        m_round = 1;
    }
    QList<qsizetype> order;
    QList<FrameLabelView*> shown, restless;
    if (const QFont font = FrameLabelView::titleFont(); !(font == m_font))
        m_font = font;
    if (usable) {
        const QList<qsizetype> positions = m_places.positions(board, visible);
        const QList<QUuid>& frames = m_places.frames();
        if (m_known.size() != frames.size() || m_knownBuild != m_places.builds()) {
            m_knownBuild = m_places.builds();
            m_known = QList<Known>(frames.size());
            m_read = 0;
            m_holding.clear();
            m_firstPlaces.clear();
        }
        order.reserve(positions.size());
        shown.reserve(positions.size());
        const SlideCache* slideCache = nullptr;
        for (const qsizetype position : positions) {
            Known& known = m_known[position];
            const QUuid& id = frames[position];
            read(position);
            if (known.repeat || !known.state || !known.labelled)
                continue;
            NodeState* state = known.state;
            const Rect& display = known.display;
            if (!display.isFinite() || !display.intersects(visible))
                continue;
            const bool editing = state->isEditing();
            if (!(FrameLabel::scale(known.nested, known.slide, s) > 0) && !editing)
                continue;
            const double opacity = known.fades ? fade(s) : 1;
            // A tab that shows nothing and is not being renamed is left out.
            if (opacity <= 0 && !editing)
                continue;
            const Rect screen(display.minX() * s + viewport.offset.width, display.minY() * s + viewport.offset.height,
                              display.width() * s, display.height() * s);
            if (!known.tab) {
                std::shared_ptr<FrameLabelView>& view = m_tabs[id];
                if (!view && !editing) {
                    const auto away = m_away.find(id);
                    if (away != m_away.end()) {
                        if ((*away)->shows(state)) {
                            view = std::move(*away);
                            view->returned();
                        }
                        m_away.erase(away);
                    }
                }
                if (!view) {
                    view = std::make_shared<FrameLabelView>(*state, board, m_context.view);
                    if (editing) {
                        const auto kept = m_keptDrafts.find(id);
                        if (kept != m_keptDrafts.end()) {
                            view->restore(kept.value());
                            m_keptDrafts.erase(kept);
                        } else {
                            view->begin();
                        }
                    }
                }
                known.tab = view.get();
                m_holding.append(position);
            }
            if (!slideCache)
                slideCache = &this->slideCache();
            if (known.slidesRead != slideCache->serial) {
                known.slides = {};
                const auto number = slideCache->numbers.constFind(id);
                if (number != slideCache->numbers.constEnd())
                    known.slides.number = *number;
                known.slides.count = slideCache->counts.value(id, 0);
                known.slidesRead = slideCache->serial;
            }
            known.tab->place(screen, s, opacity, known.slides, m_font);
            known.round = m_round;
            order.append(position);
            shown.append(known.tab);
            if (!known.tab->still())
                restless.append(known.tab);
        }
    }
    // The tabs that left: a renaming keeps its draft. A pan or a zoom that keeps the same tabs
    // keeps the table as it is.
    if (order.size() != m_tabs.size()) {
        IdMap<std::shared_ptr<FrameLabelView>> next;
        next.reserve(order.size());
        for (FrameLabelView* view : std::as_const(shown))
            next.insert(view->id(), m_tabs.value(view->id()));
        for (auto it = m_tabs.cbegin(); it != m_tabs.cend(); ++it) {
            if (next.contains(it.key()))
                continue;
            const NodeState* state = board.state(it.key());
            if (state && state->isEditing())
                m_keptDrafts.insert(it.key(), it.value()->draft());
            else if (state && it.value() && it.value()->still() && it.value()->shows(state))
                m_away.insert(it.key(), it.value());
        }
        m_tabs = std::move(next);
        // What the known places held of the tabs that went.
        for (const qsizetype position : std::as_const(m_holding)) {
            if (m_known[position].round != m_round)
                m_known[position].tab = nullptr;
        }
        m_holding = order;
    }
    m_shown = std::move(shown);
    m_restless = std::move(restless);
    // Drafts of frames that are gone, or no longer renamed, have nothing left to wait for.
    for (auto it = m_keptDrafts.begin(); it != m_keptDrafts.end();) {
        const NodeState* state = board.state(it.key());
        if (!state)
            it = m_keptDrafts.erase(it);
        else
            ++it;
    }
    // Places read anew for the board (not for a frame dragged): what the frames show is read
    // in the turns after, so that a fit or a zoom out over all of them does not read them.
    if (m_readAhead && usable) {
        m_readAhead = false;
        readLater();
    }
    changed();
}

namespace {

// How far a kept picture of the tabs is stretched before it is drawn again, and how much of
// the canvas's edge it may leave bare.
constexpr double keptStretch = 1.1;
constexpr double bareEdge = 0.05;

} // namespace

QRectF FrameLabelsLayer::reach(const FrameLabelView& view)
{
    const double margin = 8 * std::max(view.tabScale(), 1.0);
    return view.inkRect().adjusted(-margin, -margin, margin, margin);
}

void FrameLabelsLayer::paintTabs(QPainter& painter, const std::optional<QRectF>& area, const FrameLabelView::Look& look,
                                 qint64 version) const
{
    painter.save();
    for (const FrameLabelView* view : std::as_const(m_shown)) {
        if (area && !reach(*view).intersects(*area))
            continue;
        view->paintTab(painter, look, version);
    }
    painter.restore();
}

void FrameLabelsLayer::paintTabs(QPainter& painter, const QRegion& area, const FrameLabelView::Look& look,
                                 qint64 version) const
{
    const QRect bounds = area.boundingRect();
    painter.save();
    for (const FrameLabelView* view : std::as_const(m_shown)) {
        const QRect reached = reach(*view).toAlignedRect();
        if (!reached.intersects(bounds) || !area.intersects(reached))
            continue;
        view->paintTab(painter, look, version);
    }
    painter.restore();
}

QList<FrameLabelsLayer::Drawn> FrameLabelsLayer::shownTabs() const
{
    QList<Drawn> out;
    out.reserve(m_shown.size());
    for (const FrameLabelView* view : std::as_const(m_shown))
        out.append(Drawn{view, view->id(), reach(*view), view->textSides(Qt::Horizontal), view->textSides(Qt::Vertical)});
    return out;
}

bool FrameLabelsLayer::keptFits(const CanvasViewport& viewport, const FrameLabelView::Look& look, qint64 version,
                                QSize pixels) const
{
    if (!m_kept || m_kept->generation != m_generation || m_kept->version != version || !(m_kept->look == look) ||
        m_kept->image.size() != pixels)
        return false;
    const double s0 = m_kept->viewport.scale, s = viewport.scale;
    const double k = s / s0;
    if (!(k >= 1 / keptStretch && k <= keptStretch))
        return false;
    // No fade moved and no nested tab came or went between the two zooms.
    if (fade(s0) != fade(s) || (FrameLabel::scale(true, false, s0) > 0) != (FrameLabel::scale(true, false, s) > 0))
        return false;
    const Size size = m_context.board.canvasSize();
    const auto covers = [&](double offset, double offset0, double length) {
        const double from = offset - k * offset0, to = offset + k * (length - offset0);
        return from <= bareEdge * length && to >= (1 - bareEdge) * length;
    };
    return covers(viewport.offset.width, m_kept->viewport.offset.width, size.width) &&
           covers(viewport.offset.height, m_kept->viewport.offset.height, size.height);
}

FrameLabelsLayer::Kept FrameLabelsLayer::wholePicture(const FrameLabelView::Look& look, qint64 version, double ratio,
                                                      QSize pixels) const
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter picture(&image);
        paintTabs(picture, std::nullopt, look, version);
    }
    return Kept{std::move(image), m_context.board.viewport(), look, version, m_generation, shownTabs()};
}

void FrameLabelsLayer::paintAtRest(QPainter& painter, const FrameLabelView::Look& look, qint64 version, double ratio,
                                   QSize pixels)
{
    const CanvasViewport viewport = m_context.board.viewport();
    const bool same = m_rest && m_rest->drawnFor(m_generation, look, version, pixels, ratio) &&
                      m_rest->viewport.scale == viewport.scale;
    // The move in whole points, which are whole pixels at a whole pixel ratio; a sum of
    // offsets may miss a whole number by its last bits.
    const double dx = same ? viewport.offset.width - m_rest->viewport.offset.width : 0;
    const double dy = same ? viewport.offset.height - m_rest->viewport.offset.height : 0;
    const double sx = std::round(dx), sy = std::round(dy);
    const QSize points(int(std::lround(pixels.width() / ratio)), int(std::lround(pixels.height() / ratio)));
    const bool shifted = same && std::abs(dx - sx) < 1e-6 && std::abs(dy - sy) < 1e-6 && ratio == std::round(ratio) &&
                         points * ratio == pixels && std::abs(sx) < points.width() && std::abs(sy) < points.height();
    if (!shifted && fillsNow(look, version, ratio, pixels)) {
        // Settled while the zoom's picture of these very tabs is drawn: it is the rest's.
        m_rest.reset();
        fillLater(look, version, ratio, pixels);
        return;
    }
    if (!shifted) {
        m_rest = wholePicture(look, version, ratio, pixels);
        ++m_restDraws;
    } else if (sx != 0 || sy != 0) {
        // The kept pixels move with the board; what came into view is cleared and its tabs drawn.
        QImage& image = m_rest->image;
        const int px = int(sx * ratio), py = int(sy * ratio);
        const int w = image.width(), h = image.height();
        const qsizetype line = image.bytesPerLine();
        const int rowBytes = (w - std::abs(px)) * 4;
        uchar* bits = image.bits();
        const auto moveRow = [&](int y) {
            const int from = y - py;
            uchar* to = bits + qsizetype(y) * line;
            if (from < 0 || from >= h) {
                std::memset(to, 0, size_t(w) * 4);
                return;
            }
            const uchar* source = bits + qsizetype(from) * line;
            std::memmove(to + std::max(px, 0) * 4, source + std::max(-px, 0) * 4, size_t(rowBytes));
            if (px > 0)
                std::memset(to, 0, size_t(px) * 4);
            else if (px < 0)
                std::memset(to + (w + px) * 4, 0, size_t(-px) * 4);
        };
        if (py > 0) {
            for (int y = h - 1; y >= 0; --y)
                moveRow(y);
        } else {
            for (int y = 0; y < h; ++y)
                moveRow(y);
        }
        const int pw = points.width(), ph = points.height(), ix = int(sx), iy = int(sy);
        QRegion owed;
        if (ix > 0)
            owed += QRect(0, 0, ix, ph);
        else if (ix < 0)
            owed += QRect(pw + ix, 0, -ix, ph);
        if (iy > 0)
            owed += QRect(0, 0, pw, iy);
        else if (iy < 0)
            owed += QRect(0, ph + iy, pw, -iy);
        // A tab is shown while its frame is near the canvas, but may reach far past the frame
        // (an untitled tab's title is wider than its frame zoomed out): one that came or went
        // with this pan, or moved otherwise than the board did, is drawn anew where it was and
        // is. So is one whose texts moved across the canvas's left or top edge: they land a
        // little apart from where the same texts drawn there anew would.
        const auto sidesKept = [](int was, int now, double moved) { return moved == 0 || (was >= 0 && was == now); };
        const QPointF move(sx, sy);
        QList<Drawn> now = shownTabs();
        QHash<const FrameLabelView*, qsizetype> before;
        before.reserve(m_rest->tabs.size());
        for (qsizetype i = 0; i < m_rest->tabs.size(); ++i)
            before.insert(m_rest->tabs[i].view, i);
        std::vector<bool> stayed(size_t(m_rest->tabs.size()), false);
        const auto alike = [](const QRectF& a, const QRectF& b) {
            constexpr double near = 1e-6;
            return std::abs(a.left() - b.left()) < near && std::abs(a.top() - b.top()) < near &&
                   std::abs(a.right() - b.right()) < near && std::abs(a.bottom() - b.bottom()) < near;
        };
        for (const Drawn& tab : std::as_const(now)) {
            const auto was = before.constFind(tab.view);
            if (was != before.constEnd() && !stayed[size_t(*was)]) {
                stayed[size_t(*was)] = true;
                const Drawn& kept = m_rest->tabs[*was];
                const QRectF there = kept.reach.translated(move);
                if (kept.id == tab.id && alike(there, tab.reach) && sidesKept(kept.across, tab.across, sx) &&
                    sidesKept(kept.down, tab.down, sy))
                    continue;
                owed += there.toAlignedRect();
            }
            owed += tab.reach.toAlignedRect();
        }
        for (qsizetype i = 0; i < m_rest->tabs.size(); ++i) {
            if (!stayed[size_t(i)])
                owed += m_rest->tabs[i].reach.translated(move).toAlignedRect();
        }
        owed &= QRect(0, 0, pw, ph);
        const int r = int(ratio);
        for (const QRect& part : owed) {
            for (int y = part.top() * r; y < (part.bottom() + 1) * r && y < h; ++y)
                std::memset(bits + qsizetype(y) * line + qsizetype(part.left()) * r * 4, 0,
                            size_t(std::min(part.width() * r, w - part.left() * r)) * 4);
        }
        if (!owed.isEmpty()) {
            QPainter picture(&image);
            picture.setClipRegion(owed);
            paintTabs(picture, owed, look, version);
        }
        m_rest->viewport = viewport;
        m_rest->tabs = std::move(now);
    }
    painter.drawImage(QPointF(0, 0), m_rest->image);
}

bool FrameLabelsLayer::fillsNow(const FrameLabelView::Look& look, qint64 version, double ratio, QSize pixels) const
{
    return m_filling && m_filling->kept.drawnFor(m_generation, look, version, pixels, ratio) &&
           m_filling->kept.viewport == m_context.board.viewport() && m_filling->kept.tabs.size() == m_shown.size();
}

void FrameLabelsLayer::fillLater(const FrameLabelView::Look& look, qint64 version, double ratio, QSize pixels)
{
    if (!fillsNow(look, version, ratio, pixels)) {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        m_filling = Filling{Kept{std::move(image), m_context.board.viewport(), look, version, m_generation, shownTabs()}, 0};
    }
    if (m_fillOwed)
        return;
    m_fillOwed = true;
    QTimer::singleShot(0, this, [this] {
        m_fillOwed = false;
        fillSlice();
    });
}

void FrameLabelsLayer::fillSlice()
{
    if (!m_filling)
        return;
    Kept& kept = m_filling->kept;
    // The tabs moved on meanwhile (another zoom step, a change): the next frame draws them.
    if (!fillsNow(FrameLabelView::Look::of(&m_context.view), m_tabsVersion, kept.image.devicePixelRatio(),
                  kept.image.size())) {
        changed();
        return;
    }
    // The turn's share with the other layers' owed parts; each tab in the order a whole pass
    // draws them.
    const qint64 sliceNs = TurnShare::leftNs();
    QElapsedTimer slice;
    slice.start();
    {
        QPainter picture(&kept.image);
        qsizetype& next = m_filling->next;
        while (next < m_shown.size()) {
            m_shown[next]->paintTab(picture, kept.look, kept.version);
            ++next;
            if (next % 64 == 0 && slice.nsecsElapsed() >= sliceNs)
                break;
        }
    }
    if (m_filling->next < m_shown.size()) {
        fillLater(kept.look, kept.version, kept.image.devicePixelRatio(), kept.image.size());
        return;
    }
    // Whole: the zoom's picture, or the rest's when the view settled meanwhile.
    const bool settled = m_context.view.renderScale() == m_context.board.viewport().scale;
    if (settled)
        m_rest = std::move(kept);
    else
        m_kept = std::move(kept);
    m_filling.reset();
    ++m_pictureDraws;
    changed();
}

void FrameLabelsLayer::redrawLater()
{
    if (m_redrawOwed)
        return;
    m_redrawOwed = true;
    QTimer::singleShot(0, this, [this] {
        m_redrawOwed = false;
        // Settled meanwhile: the rest draws the tabs as they are.
        if (!m_kept || m_shown.isEmpty())
            return;
        const double ratio = m_kept->image.devicePixelRatio();
        const QSize pixels = m_kept->image.size();
        m_kept = wholePicture(FrameLabelView::Look::of(&m_context.view), m_tabsVersion, ratio, pixels);
        ++m_pictureDraws;
        changed();
    });
}

void FrameLabelsLayer::paint(QPainter& painter)
{
    if (m_shown.isEmpty()) {
        m_kept.reset();
        m_rest.reset();
        m_filling.reset();
        return;
    }
    // A steady frame resolves the look once and reads no title; tabs outside the painted area are passed over.
    const FrameLabelView::Look look = FrameLabelView::Look::of(&m_context.view);
    const qint64 version = m_tabsVersion;
    const CanvasViewport viewport = m_context.board.viewport();
    const double s = viewport.scale;
    const double settled = m_context.view.renderScale();
    const Size size = m_context.board.canvasSize();
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QSize pixels(int(std::ceil(size.width * ratio)), int(std::ceil(size.height * ratio)));
    // The tabs can come from a picture of the canvas: nothing is easing in and the picture
    // stands where the painter draws.
    const bool pictured = std::isfinite(viewport.offset.width) && std::isfinite(viewport.offset.height) &&
                          painter.worldTransform().isIdentity() && pixels.width() > 0 && pixels.height() > 0 &&
                          pixels.width() <= 16384 && pixels.height() <= 16384 &&
                          std::all_of(m_restless.cbegin(), m_restless.cend(),
                                      [](const FrameLabelView* view) { return view->still(); });
    // A zoom that comes back to where it began is still moving until the view says it settled.
    // Few tabs zoomed out past the node pictures' margin are drawn as they are; many come from
    // the kept picture, whatever the zoom.
    const bool zooming = pictured && (s != settled || m_kept) && settled > 0 && std::isfinite(settled) &&
                         (s >= settled / keptZoomOut || m_shown.size() >= restPictureTabs) && std::isfinite(s);
    if (!zooming) {
        m_kept.reset();
        if (m_filling && !fillsNow(look, version, ratio, pixels))
            m_filling.reset();
        // Many tabs at rest come from a kept picture: a pan draws only those coming into view.
        if (pictured && m_shown.size() >= restPictureTabs) {
            paintAtRest(painter, look, version, ratio, pixels);
            return;
        }
        m_rest.reset();
        paintTabs(painter, painter.hasClipping() ? std::optional<QRectF>(painter.clipBoundingRect()) : std::nullopt, look,
                  version);
        return;
    }
    // The picture of the tabs at rest is where the zoom begins.
    if (!m_kept && m_rest && m_rest->drawnFor(m_generation, look, version, pixels, ratio)) {
        m_kept = std::move(m_rest);
        m_rest.reset();
    }
    if (!keptFits(viewport, look, version, pixels)) {
        // Many tabs that only moved with the zoom are stretched as they were in this frame and
        // drawn anew after it: drawn in the frame, they were most of every step's frame.
        const bool later = m_shown.size() >= restPictureTabs && m_kept &&
                           m_kept->drawnFor(m_generation, look, version, pixels, ratio);
        if (later) {
            redrawLater();
        } else if (m_shown.size() >= restPictureTabs && (!m_filling || fillsNow(look, version, ratio, pixels))) {
            // Nothing kept to stretch: the tabs show once their picture is whole.
            m_kept.reset();
            fillLater(look, version, ratio, pixels);
            return;
        } else {
            // A fill the view moved on from (a wheel's next notch): drawn in this frame, so
            // that a gesture shows its tabs and stretches them from here.
            m_filling.reset();
            m_kept = wholePicture(look, version, ratio, pixels);
            ++m_pictureDraws;
        }
    }
    const double k = s / m_kept->viewport.scale;
    painter.save();
    painter.translate(viewport.offset.width, viewport.offset.height);
    painter.scale(k, k);
    painter.translate(-m_kept->viewport.offset.width, -m_kept->viewport.offset.height);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QPointF(0, 0), m_kept->image);
    painter.restore();
}

} // namespace wexly
