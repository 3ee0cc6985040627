// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tours/TourOverlay.h"

#include "domain/tours/TourPlacement.h"
#include "models/board/BoardModel.h"
#include "models/board/NodeState.h"
#include "models/board/TourPlayer.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/comments/CommentsLayer.h"
#include "ui/design/Appearance.h"
#include "ui/design/FocusRing.h"
#include "ui/design/Shadow.h"
#include "ui/design/Theme.h"
#include "ui/tours/TourGestureLayer.h"
#include "ui/tours/TourMinimap.h"
#include "ui/tours/TourRail.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

QRectF overlayRect(const Rect& r) { return {r.minX(), r.minY(), r.width(), r.height()}; }

// Pan and zoom move the corner, but only zoom changes the size.
Rect overlayScreen(const CanvasViewport& v, const Rect& r)
{
    const Point o = v.toScreen({r.minX(), r.minY()});
    return {o.x, o.y, r.width() * v.scale, r.height() * v.scale};
}

// Dividing by 2.0 keeps the half of an odd size until the rounding: width 45 centred at 100 starts
// at 77.5, which rounds to 78.
QRect overlayCentred(Point center, QSize size)
{
    return {int(std::lround(center.x - size.width() / 2.0)), int(std::lround(center.y - size.height() / 2.0)),
            size.width(), size.height()};
}

} // namespace

void TourOverlay::spotlight(QPainter& painter, const QRectF& canvas, const std::optional<QRectF>& hole, bool playing,
                            bool dark)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor black(0, 0, 0);
    black.setAlphaF(float(dimming(hole.has_value(), playing)));
    if (!hole) {
        painter.fillRect(canvas, black);
        painter.restore();
        return;
    }
    // With the odd-even rule the area inside both the canvas and the rounded hole counts twice and
    // stays unfilled, so the dimming goes around the target.
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(canvas);
    QPainterPath lit;
    lit.addRoundedRect(*hole, holeRadius, holeRadius);
    path.addPath(lit);
    painter.setBrush(black);
    painter.drawPath(path);
    // The ring is stroked along the hole's edge after the dimming, so half of its 2 points lies on
    // the lit side and half over the dimmed side.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::resolve(Theme::aiFill(), dark), 2));
    painter.drawPath(lit);
    painter.restore();
}

// Tells whether the full card at this centre would hide too much of the target. The share is taken
// of the part in view, not of the whole hole: if 200 by 200 of a 400 by 200 hole is visible and
// the card overlaps 100 by 200 of that, half is hidden, not a quarter.
bool TourOverlay::covers(const std::optional<Rect>& hole, Point cardCenter, const Rect& visible, double cardHeight)
{
    if (!hole)
        return false;
    const std::optional<Rect> shown = hole->intersection(visible);
    // A target out of view, or one with no area, can't be covered, so it never folds the card.
    if (!shown || !(shown->width() * shown->height() > 0))
        return false;
    const Rect card{cardCenter.x - TourPlacement::cardHalfWidth, cardCenter.y - cardHeight / 2,
                    TourPlacement::cardWidth, cardHeight};
    const std::optional<Rect> hidden = card.intersection(*shown);
    if (!hidden)
        return false;
    return hidden->width() * hidden->height() > coverShare * shown->width() * shown->height();
}

// Works out the whole layout from the player and the board without changing either. Both sync,
// which places the widgets, and paint, which draws on the canvas, call it, so the two follow the
// same rules; a position computed elsewhere could drift apart from the other half.
TourOverlay::Placement TourOverlay::place(const TourPlayer& player, const BoardModel& board)
{
    Placement out;
    const CanvasViewport& v = board.viewport();
    out.visible = board.visibleScreenRect();
    out.playing = player.phase() == TourPlayer::Phase::playing;
    out.stop = player.current();
    if (out.stop) {
        if (const std::optional<Rect> target = player.targetRect(*out.stop)) {
            const Rect screen = overlayScreen(v, *target);
            // A frame that isn't finite on screen leaves the hole empty, and the tour then goes on
            // as if the stop had no target. The negative inset grows the hole outwards.
            if (screen.isFinite())
                out.hole = screen.insetBy(-TourPlacement::holeGrowth, -TourPlacement::holeGrowth);
        }
    }
    if (const std::optional<QUuid>& scanID = player.scanID()) {
        if (const NodeState* state = board.state(*scanID)) {
            const Rect screen = overlayScreen(v, state->displayFrame());
            if (screen.isFinite())
                out.scan = screen.insetBy(-scanGrowth, -scanGrowth);
        }
    }
    // The pointer sits at the middle of a narrow scan frame but at most 160 in from its left: a
    // width of 200 gives 100, a width of 500 gives 160.
    if (out.scan)
        out.scanPointer = Point{out.scan->minX() + std::min(out.scan->width() / 2, 160.0), out.scan->minY() + 18};
    const Rect& vis = out.visible;
    // A target that only peeks in by less than awayInset still counts as away. Without a hole,
    // away is false.
    out.away = out.hole && !out.hole->intersects(vis.insetBy(awayInset, awayInset));
    Point spot = player.cardSpot().value_or(
        TourPlacement::cardSpot(out.hole, vis, player.cardDock(), player.cardHeight()));
    // A fold state set on the player wins in both directions; only without one do the cramped
    // canvas and the covered target decide. The test uses the spot before the drag is added, so
    // dragging the card over its target doesn't fold it.
    if (player.cardFolded())
        out.folded = *player.cardFolded();
    else
        out.folded = player.cramped(vis) || covers(out.hole, spot, vis, player.cardHeight());
    out.spot = {spot.x + player.cardDrag().width, spot.y + player.cardDrag().height};
    const bool leading = player.cardSide() == TourPlayer::CardSide::leading;
    const double half = TourCompactCard::cardWidth / 2;
    out.compactCenter = {leading ? vis.minX() + edge + half : vis.maxX() - edge - half, vis.minY() + edge + 46};
    out.railCenter = {vis.midX(), vis.maxY() - edge - 22};
    // The extra 52 lifts the minimap's lower edge above the bottom margin that the rail is placed
    // from.
    out.minimapCenter = {vis.maxX() - edge - TourMinimap::frameWidth / 2,
                         vis.maxY() - edge - TourMinimap::frameHeight / 2 - 52};
    // While a gesture is set the resting pointer stays empty, so paint draws no second cursor next
    // to the gesture layer.
    if (out.stop && !player.gesture())
        if (const std::optional<Point> p = player.pointer(*out.stop))
            out.restingPointer = v.toScreen(*p);
    return out;
}

TourOverlay::TourOverlay(const CanvasContext& context)
    : CanvasLayer(context), m_gestures(std::make_unique<TourGestureLayer>(context))
{
    ProjectModel& model = context.view.model();
    // The actions are copied into the cards, so they hold a guarded pointer: one that runs after
    // the project model is gone does nothing.
    const QPointer<ProjectModel> project(&model);
    m_actions.openFile = [project](const QString& path) {
        if (project)
            project->tabs().openFile(path);
    };
    m_actions.keepNextSteps = [project](const TourStop& stop, const QString& subject) {
        if (project)
            project->keepNextStepsFromTour(stop, subject);
    };
    m_actions.askAI = [project](const TourStop& stop) {
        if (project)
            project->askAIFromTour(stop);
    };
    m_actions.comment = [project](const TourStop& stop) {
        if (project)
            project->commentFromTour(stop);
    };
    TourPlayer& player = context.board.tour();
    // These are the player values the layout is built from. When place starts to read another one,
    // its signal belongs here, or the overlay stays as it was until something else changes.
    for (auto signal : {&TourPlayer::phaseChanged, &TourPlayer::tourChanged, &TourPlayer::indexChanged,
                        &TourPlayer::cardFoldedChanged, &TourPlayer::cardDockChanged, &TourPlayer::cardSpotChanged,
                        &TourPlayer::cardDragChanged, &TourPlayer::shownSentencesChanged, &TourPlayer::stillWritingChanged,
                        &TourPlayer::scanIDChanged, &TourPlayer::gestureChanged})
        QObject::connect(&player, signal, this, [this] { update(); });
    for (auto signal : {&BoardModel::viewportChanged, &BoardModel::canvasSizeChanged, &BoardModel::contentInsetsChanged,
                        &BoardModel::boardChanged, &BoardModel::statesChanged})
        QObject::connect(&context.board, signal, this, [this] { update(); });
    m_rail = new TourRail(context.board, context.layout, &context.view);
    // The rail is placed by its centre, so a new width needs a new position.
    QObject::connect(m_rail, &ChromeBar::widthChanged, this, [this](int) { syncLater(); });
    m_rail->show();
    m_minimap = new TourMinimap(context.board, &context.view);
    // Remembers where the keyboard was when the tour began, for the destructor. Whether it was on
    // a control is kept as a separate flag because the starter may be deleted during the tour, and
    // the pointer alone could not tell that later.
    m_starter = context.view.window()->focusWidget();
    m_startTookKeys = !m_starter;
    m_starterWasControl = m_starter && m_starter != &context.view;
    sync();
}

namespace {

// The tour ended with the keyboard on its rail or card, or on the board where its start had
// dropped it: it goes back to the control that started the tour, else to the catch-up button
// that starts tours, once the top band shows it. A control that took the keys meanwhile (the
// panel a card's action opened) keeps them.
void keysBackAfterTheTour(QWidget* window, QWidget* canvas, const QPointer<QWidget>& starter, int turnsLeft)
{
    // Gives up when the window is gone or another control in it has the keyboard. Focus on the
    // canvas, in another window or nowhere lets the search go on.
    const QWidget* now = QApplication::focusWidget();
    if (!window || (now && now != canvas && now->window() == window))
        return;
    const auto takes = [window](QWidget* w) { return w && w->isVisible() && w->isEnabled() && w->window() == window; };
    // The fallback button is found by its object name, so renaming that object would leave the
    // keyboard without this way back.
    QWidget* to = takes(starter) ? starter.data() : window->findChild<QWidget*>(QStringLiteral("board.tour"));
    if (takes(to) && window->isActiveWindow()) {
        to->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Looks again every 50 milliseconds, about a second in all for 20 turns, as the button may not
    // be visible or the window not active yet. Each turn repeats the checks above, so a control
    // that takes the keyboard in between ends the search. The window is the timer's context and
    // the widgets are guarded, since any of them may go before the next turn.
    if (turnsLeft > 0)
        QTimer::singleShot(50, window, [w = QPointer<QWidget>(window), c = QPointer<QWidget>(canvas), starter, turnsLeft] {
            keysBackAfterTheTour(w, c, starter, turnsLeft - 1);
        });
}

} // namespace

TourOverlay::~TourOverlay()
{
    // Has to be read before the parts are deleted, because a deleted widget no longer has the
    // focus. The first part found with the keyboard counts.
    std::optional<FocusRing::Held> held;
    for (QWidget* part : {static_cast<QWidget*>(m_card.data()), static_cast<QWidget*>(m_compact.data()), static_cast<QWidget*>(m_rail.data())})
        if (part && !held)
            held = FocusRing::heldIn(part);
    QWidget* window = m_context.view.window();
    QWidget* canvas = &m_context.view;
    // The start dropped the keys when they were nowhere as it began (a banner's button went
    // before it), or when the control that had them went since (the review bar's button), but
    // for a pin the camera took away, whose keys wait on the canvas for it.
    const bool dropped = m_startTookKeys || (m_starterWasControl && (!m_starter || !m_starter->isVisible()) &&
                                             !CommentsLayer::keepsKeysFor(&m_context.view));
    const QWidget* focus = window->focusWidget();
    // The keyboard goes back only if a part of the tour had it, or if the start dropped it and
    // nothing but the canvas has picked it up since.
    const bool back = window->isVisible() && (held || (dropped && (!focus || focus == canvas)));
    // The parts are children of the canvas view, not of this layer, so they would outlive the tour
    // if they weren't deleted here. A part that is already gone leaves a null pointer, which
    // delete accepts.
    delete m_card.data();
    delete m_compact.data();
    delete m_rail.data();
    delete m_minimap.data();
    // Runs after the parts are gone, so that none of them still counts as the control with the
    // keyboard. A starter that was the canvas itself isn't passed on; the catch-up button is used
    // then.
    if (back)
        keysBackAfterTheTour(window, canvas, m_starterWasControl ? m_starter : QPointer<QWidget>(), 20);
}

TourCard* TourOverlay::card() const { return m_card; }

TourCompactCard* TourOverlay::compactCard() const { return m_compact; }

TourRail* TourOverlay::rail() const { return m_rail; }

TourMinimap* TourOverlay::minimap() const { return m_minimap; }

void TourOverlay::setActions(TourCardActions actions)
{
    m_actions = std::move(actions);
    // A card gets its actions when it is built, so the present one is dropped and sync builds
    // another with the new ones. The compact card takes no actions and stays.
    delete m_card.data();
    sync();
}

// The same state drives both the painting and the child widgets, so a change has to ask for both.
void TourOverlay::update()
{
    changed();
    syncLater();
}

// Brings the widgets in line with a fresh placement. Afterwards there is a card or a compact card
// for the current stop, never both, and neither without a stop.
void TourOverlay::sync()
{
    syncDone();
    BoardModel& board = m_context.board;
    TourPlayer& player = board.tour();
    const Placement at = place(player, board);
    const bool wantCard = at.stop && !at.folded;
    const bool wantCompact = at.stop && at.folded;
    // A card replaced by the next stop's (or by its folded form) keeps the keyboard.
    std::optional<FocusRing::Held> held;
    // Compares the stop's content as well as its id, so a stop whose text changed gets a new card
    // too. The test of wantCard comes first because at.stop may be empty when it is false.
    if (m_card && (!wantCard || m_card->stop().id != at.stop->id || m_card->stop() != *at.stop)) {
        held = FocusRing::heldIn(m_card);
        delete m_card.data();
    }
    if (m_compact && (!wantCompact || m_compact->stop() != *at.stop)) {
        // Keeps what the full card held, if anything, before asking the compact one, so the
        // keyboard passes over in either direction of folding.
        held = held ? held : FocusRing::heldIn(m_compact);
        delete m_compact.data();
    }
    const QString root = m_context.view.model().project().rootURL;
    if (wantCard) {
        if (!m_card) {
            m_card = new TourCard(board, *at.stop, at.away, at.spot, m_actions, root, &m_context.view);
            m_card->show();
        }
        m_card->setAway(at.away);
        const int width = int(TourCard::widthFor(*at.stop));
        // The card may fill the visible height less the edge at both ends, but the limit never
        // drops below 120, so in a very low canvas it can reach past those edges.
        const int limit = std::max(120, int(at.visible.height()) - 2 * int(edge));
        m_card->setHeightLimit(limit);
        const int height = m_card->naturalHeight(width);
        // The card's centre without the drag: the base of a drop.
        m_card->setCenter({at.spot.x - player.cardDrag().width, at.spot.y - player.cardDrag().height});
        m_card->setGeometry(overlayCentred(at.spot, QSize(width, height)));
        m_card->raise();
        // Comes after the new card is shown and placed, so the keyboard goes to a widget that is
        // ready for it.
        FocusRing::handBack(held, m_card);
        // The next placement reads this height for the card's spot and for the covering test. The
        // placement above was still made with the height reported before.
        player.setCardHeight(height);
    }
    if (wantCompact) {
        if (!m_compact) {
            m_compact = new TourCompactCard(board, *at.stop, &m_context.view);
            m_compact->show();
        }
        m_compact->setGeometry(overlayCentred(at.compactCenter, m_compact->sizeHint()));
        m_compact->raise();
        FocusRing::handBack(held, m_compact);
    }
    if (m_rail) {
        const QSize size = m_rail->sizeHint();
        m_rail->setGeometry(overlayCentred(at.railCenter, size));
        // Raised after the cards, so the rail stays on top where they overlap.
        m_rail->raise();
    }
    if (m_minimap) {
        // The minimap exists for the whole tour and is only hidden outside the playing phase.
        m_minimap->setVisible(at.playing);
        m_minimap->setGeometry(
            overlayCentred(at.minimapCenter, QSize(int(TourMinimap::frameWidth), int(TourMinimap::frameHeight))));
    }
}

// Paints from the back to the front: the dimming, the scan frame, the gestures, the resting
// pointer, then the shadows. The cards, rail and minimap are child widgets and appear above all of
// it.
void TourOverlay::paint(QPainter& painter)
{
    BoardModel& board = m_context.board;
    const TourPlayer& player = board.tour();
    const bool dark = Appearance::isDark(&m_context.view);
    const Placement at = place(player, board);
    spotlight(painter, QRectF(m_context.view.rect()), at.hole ? std::optional(overlayRect(*at.hole)) : std::nullopt,
              at.playing, dark);
    // The placement has a scan frame whenever the scanned node is found, so the phase is checked
    // here. Its pointer is set together with the frame, which is why it is read without a test.
    if (player.phase() == TourPlayer::Phase::writing && at.scan) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ai = Theme::resolve(Theme::aiFill(), dark);
        QColor fill = ai;
        fill.setAlphaF(fill.alphaF() * 0.06f);
        QColor line = ai;
        line.setAlphaF(line.alphaF() * 0.7f);
        painter.setBrush(fill);
        painter.setPen(QPen(line, 1.5));
        // The inset is half the line's 1.5 width, which keeps the line within the scan frame.
        painter.drawRoundedRect(overlayRect(*at.scan).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
        painter.restore();
        TourCursor::paint(painter, QPointF(at.scanPointer->x, at.scanPointer->y), dark);
    }
    if (at.playing)
        m_gestures->paint(painter);
    if (at.restingPointer)
        TourCursor::paint(painter, QPointF(at.restingPointer->x, at.restingPointer->y), dark);
    // The shadows of the floating views, which draw inside their own boxes.
    const auto shadow = [&](QWidget* w, double radius, const ThemeColor& color, double blur, double dy) {
        // Uses the widget's present geometry, not the placement, so a shadow stays with its widget
        // until a queued sync has moved it. A missing or hidden widget casts none, as the minimap
        // outside the playing phase.
        if (w && w->isVisible())
            Shadow::paintRoundedRectRim(painter, QRectF(w->geometry()), radius, Theme::resolve(color, dark), blur,
                                        QPointF(0, dy));
    };
    shadow(m_card, 20, Theme::shadowLifted(), 30, 14);
    shadow(m_compact, 14, Theme::shadowLifted(), 18, 8);
    shadow(m_minimap, 10, Theme::shadow(), 8, 3);
}

} // namespace wexly
