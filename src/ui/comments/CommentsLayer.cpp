// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/comments/CommentsLayer.h"

#include "domain/board/Board.h"
#include "domain/board/BoardComments.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelComments.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/CommentState.h"
#include "models/board/NodeState.h"
#include "models/project/ProjectSeams.h"
#include "models/project/WindowLayout.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/comments/CommentComposer.h"
#include "ui/comments/CommentField.h"
#include "ui/comments/CommentPin.h"
#include "ui/comments/CommentPinShape.h"
#include "ui/comments/CommentPressGuard.h"
#include "ui/comments/CommentThread.h"
#include "ui/design/Button.h"
#include "ui/design/FocusRing.h"
#include "ui/design/Theme.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cmath>
#include <functional>

namespace wexly {

namespace {

constexpr int cardShadow = CommentCard::shadowRoom;
constexpr const char* keysKeptProperty = "wexlyKeysKeptForAPin";
const QString shieldKey = QStringLiteral("comment");

} // namespace

CommentsLayer::CommentsLayer(const CanvasContext& context) : CanvasLayer(context)
{
    // The layers above this one make their widgets after it: the start panel, the bars, the
    // cards over the board stay over the pins and cards, which stack under this mark.
    m_ceiling = new QWidget(&context.view);
    m_ceiling->setObjectName(QStringLiteral("commentsCeiling"));
    m_ceiling->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_ceiling->hide();
    BoardModel& board = m_context.board;
    const auto again = [this] {
        changed();
        syncLater();
    };
    // What the pins show, not where they stand.
    const auto looks = [this] {
        m_looksStale = true;
        changed();
        syncLater();
    };
    const auto moved = [this] {
        m_placesStale = true;
        changed();
        syncLater();
    };
    for (auto signal : {&BoardModel::viewportChanged, &BoardModel::canvasSizeChanged, &BoardModel::contentInsetsChanged})
        connect(&board, signal, this, again);
    connect(&board, &BoardModel::selectionChanged, this, looks);
    // Storing the viewport also says the board changed: the places stand unless something did.
    connect(&board, &BoardModel::boardChanged, this, [this, &board, again] {
        if (board.board().version != m_version || !board.board().comments.isSharedWith(m_threads))
            m_placesStale = true;
        again();
    });
    connect(&board, &BoardModel::statesChanged, this, [this, moved] {
        watchStates();
        moved();
    });
    CommentState& state = board.comments();
    connect(&state, &CommentState::showResolvedCommentsChanged, this, moved);
    for (auto signal : {&CommentState::openCommentIDChanged, &CommentState::commentDraftChanged,
                        &CommentState::hoveredCommentIDChanged, &CommentState::commentAIErrorsChanged,
                        &CommentState::commentCardOffsetChanged})
        connect(&state, signal, this, looks);
    // These bring or take a pin's dot, which may peek out from under later pins.
    for (auto signal : {&CommentState::answeringCommentsChanged, &CommentState::seenCommentsChanged})
        connect(&state, signal, this, [this, looks] {
            m_coverStale = true;
            looks();
        });
    if (CanvasInteraction* interaction = board.interaction()) {
        connect(interaction, &CanvasInteraction::toolChanged, this, again);
        connect(interaction, &CanvasInteraction::commentHoverTargetChanged, this, again);
    }
    watchStates();
    syncLater();
}

CommentsLayer::~CommentsLayer()
{
    for (const Pile& pile : m_piles)
        delete pile.plane.data();
    for (const QPointer<CommentPin>& pin : std::as_const(m_pins))
        delete pin.data();
    delete m_composer.data();
    delete m_card.data();
    delete m_ceiling.data();
    m_context.view.setProperty(keysKeptProperty, false);
    m_context.layout.scrollExclusions.remove(shieldKey);
}

// Pins follow their elements while they are dragged or resized.
void CommentsLayer::watchStates()
{
    m_stateWatch = std::make_unique<QObject>();
    BoardModel& board = m_context.board;
    IdSet targets;
    for (const BoardComment& thread : board.board().comments)
        for (const QUuid& id : thread.targetIDs())
            targets.insert(id);
    const auto again = [this] {
        m_placesStale = true;
        changed();
        syncLater();
    };
    for (const IdKey& id : targets) {
        if (NodeState* state = board.state(id)) {
            connect(state, &NodeState::dragOffsetChanged, m_stateWatch.get(), again);
            connect(state, &NodeState::previewFrameChanged, m_stateWatch.get(), again);
        }
    }
}

void CommentsLayer::stack(QWidget* widget) const
{
    if (m_ceiling && widget->parentWidget() == m_ceiling->parentWidget())
        widget->stackUnder(m_ceiling);
    else
        widget->raise();
}

Point CommentsLayer::screen(Point p) const { return m_context.board.viewport().toScreen(p); }

QList<CommentPin*> CommentsLayer::pins() const
{
    QList<CommentPin*> out;
    for (const QPointer<CommentPin>& pin : m_pins)
        if (pin)
            out.append(pin.data());
    return out;
}

CommentComposer* CommentsLayer::composer() const { return m_composer.data(); }
CommentThread* CommentsLayer::card() const { return m_card.data(); }

void CommentsLayer::paint(QPainter& painter)
{
    BoardModel& board = m_context.board;
    const CanvasInteraction* interaction = board.interaction();
    const std::optional<QUuid> hoverTarget =
        interaction && interaction->tool() == CanvasTool::comment ? interaction->commentHoverTarget() : std::nullopt;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline = Theme::resolve(Theme::selection(), &m_context.view);
    outline.setAlphaF(outline.alphaF() * 0.55f);
    QPen pen(outline, 1.5);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const CanvasViewport& v = board.viewport();
    for (const QUuid& id : CommentPlacement::highlightedTargets(board, hoverTarget)) {
        const NodeState* state = board.state(id);
        if (!state)
            continue;
        const Rect f = state->displayFrame();
        const QRectF r(v.offset.width + f.minX() * v.scale - 5, v.offset.height + f.minY() * v.scale - 5,
                       f.width() * v.scale + 10, f.height() * v.scale + 10);
        painter.drawRoundedRect(r, 7, 7);
    }
    painter.restore();
    if (const auto& draft = board.comments().commentDraft()) {
        const Point s = screen(draft->point);
        CommentPinShape pin;
        pin.author = board.humanAuthor();
        pin.emphasized = true;
        pin.paint(painter, {s.x, s.y - CommentPlacement::pinSide}, &m_context.view);
    }
}

void CommentsLayer::placeCard(CommentCard* card, Point pin)
{
    BoardModel& board = m_context.board;
    // A thread read from a damaged file may stand at no finite place: its card opens mid-canvas.
    if (!std::isfinite(pin.x) || !std::isfinite(pin.y))
        pin = board.visibleScreenRect().center();
    const CommentPlacement::CardPlace place = CommentPlacement::cardNextToPin(pin, board.visibleScreenRect());
    card->setLimit(place.limit);
    const int width = int(CommentPlacement::cardWidth) + 2 * cardShadow;
    card->setFixedWidth(width);
    const int height = card->idealHeight(width);
    const Size offset = board.comments().commentCardOffset();
    card->setGeometry(int(std::round(place.origin.x + offset.width)) - cardShadow,
                      int(std::round(place.origin.y + offset.height)) - cardShadow, width, height);
    // The computed place, not the dragged one, keeps the canvas from scrolling under it.
    const Point shell = board.canvasOriginInShell();
    m_context.layout.scrollExclusions.insert(
        shieldKey, Rect{shell.x + place.origin.x, shell.y + place.origin.y, CommentPlacement::cardWidth,
                        double(height - 2 * cardShadow)});
    card->show();
    stack(card);
}

void CommentsLayer::placePins()
{
    BoardModel& board = m_context.board;
    const QList<BoardComment>& threads = board.board().comments;
    const bool threadsChanged = m_placesStale;
    if (m_placesStale) {
        m_placesStale = false;
        m_coverStale = true;
        m_threads = threads;
        m_version = board.board().version;
        m_places.clear();
        const bool resolvedToo = board.comments().showResolvedComments();
        IdMap<qsizetype> first;
        for (qsizetype i = 0; i < threads.size(); ++i) {
            const BoardComment& thread = threads[i];
            if (thread.isResolved() && !resolvedToo)
                continue;
            Place place{i, commentLocation(board, thread), thread.isResolved(), false};
            if (const auto found = first.constFind(thread.id); found != first.cend()) {
                place.repeated = true;
                m_places[size_t(*found)].repeated = true;
            } else {
                first.insert(thread.id, qsizetype(m_places.size()));
            }
            m_places.push_back(place);
        }
    }

    // Every thread's place is known; only those near the visible area get a pin.
    const CanvasViewport& v = board.viewport();
    const Rect visible = board.visibleScreenRect();
    const auto screenOf = [&v](const Place& place) {
        return Point{v.offset.width + place.at.x * v.scale, v.offset.height + place.at.y * v.scale};
    };
    std::vector<qsizetype> near;
    IdSet repeatedTaken;
    for (qsizetype i = 0; i < qsizetype(m_places.size()); ++i) {
        const Place& place = m_places[size_t(i)];
        const Point s = screenOf(place);
        if (!std::isfinite(s.x) || !std::isfinite(s.y) || !CommentPlacement::pinShown(s, visible))
            continue;
        // One pin an id: the first near thread of it.
        if (place.repeated) {
            const QUuid& id = threads[place.index].id;
            if (repeatedTaken.contains(id))
                continue;
            repeatedTaken.insert(id);
        }
        near.push_back(i);
    }

    // Which near pins are seen depends only on which they are, the scale and where between two
    // pixels the view stands, so a pan by whole points keeps it.
    const auto fraction = [](double value) { return value - std::floor(value); };
    const Point between{fraction(v.offset.width), fraction(v.offset.height)};
    const bool sameNear = near == m_near && v.scale == m_nearScale && std::abs(between.x - m_nearFraction.x) < 1e-9
                          && std::abs(between.y - m_nearFraction.y) < 1e-9 && !m_coverStale;
    if (!sameNear) {
        std::vector<CommentPlacement::SeenPin> pins;
        pins.reserve(near.size());
        QHash<int, double> badges;
        for (const qsizetype i : near) {
            const Place& place = m_places[size_t(i)];
            const BoardComment& thread = threads[place.index];
            const Point s = screenOf(place);
            const int count = int(std::max<qsizetype>(0, thread.messages.size() - 1));
            auto badge = badges.constFind(count);
            if (badge == badges.cend()) {
                CommentPinShape shape;
                shape.count = count;
                badge = badges.insert(count, shape.badgeRect().width());
            }
            const QPointer<CommentPin> pin = m_pins.value(thread.id);
            const bool dot = CommentPlacement::pinState(board, thread) != CommentPlacement::PinState::none;
            pins.push_back({{std::round(s.x), std::round(s.y)}, *badge, dot, !place.dimmed && !(pin && pin->dragging())});
        }
        m_seen = CommentPlacement::pinsSeen(pins);
        m_near = std::move(near);
        m_nearScale = v.scale;
        m_nearFraction = between;
        m_coverStale = false;
    }

    // A pile that holds moves as one, before its pins are placed in it.
    const bool pilesHold = !m_pilesStale && sameNear;
    if (pilesHold)
        for (const Pile& pile : m_piles)
            if (pile.plane && pile.first) {
                const Point s = screenOf(m_places[size_t(pile.place)]);
                const QPoint tip(int(std::round(s.x)) - CommentPin::margin,
                                 int(std::round(s.y)) - pile.first->height() + CommentPin::margin);
                pile.plane->move(tip + pile.offset);
            }
    // Nothing but the view moved: the same pins stand, each only placed again.
    if (pilesHold && !threadsChanged && !m_looksStale
        && std::all_of(m_shown.cbegin(), m_shown.cend(), [](const auto& pin) { return !pin.isNull(); })) {
        for (size_t k = 0; k < m_shown.size(); ++k) {
            CommentPin* pin = m_shown[k].data();
            const Point s = screenOf(m_places[size_t(m_shownPlaces[k])]);
            if (pin->drawnBy())
                pin->movedTo({s.x, s.y});
            else
                pin->anchorAt({s.x, s.y});
        }
        return;
    }

    QWidget* canvas = &m_context.view;
    SessionsModel* sessions = m_context.seams.sessions();
    IdMap<QPointer<CommentPin>> kept;
    kept.reserve(m_pins.size());
    QList<CommentPin*> order;
    std::vector<qsizetype> places; // each pin's in m_places
    bool misordered = false, made = false;
    std::vector<CommentPin*> freshPins;
    for (size_t k = 0; k < m_near.size(); ++k) {
        if (!m_seen[k])
            continue;
        const Place& place = m_places[size_t(m_near[k])];
        const BoardComment& thread = threads[place.index];
        QPointer<CommentPin> pin = m_pins.take(thread.id);
        const bool fresh = !pin;
        if (fresh) {
            // Shown once its pile is known: one bound for a plane would be stacked and shown twice.
            pin = new CommentPin(board, sessions, canvas);
            connect(pin, &CommentPin::draggingChanged, this, [this] {
                m_coverStale = true;
                syncLater();
            });
            connect(pin, &CommentPin::lookChanged, this, [this] {
                m_pilesStale = true;
                syncLater();
            });
            made = true;
        } else if (made) {
            // Made pins go on top: one made before a kept one would sit over a later thread's.
            misordered = true;
        }
        if (fresh || threadsChanged)
            pin->show(thread);
        else if (m_looksStale)
            pin->refreshIfChanged();
        // In a pile that holds, the pin moved with its plane.
        const Point s = screenOf(place);
        if (pilesHold && pin->drawnBy())
            pin->movedTo({s.x, s.y});
        else
            pin->anchorAt({s.x, s.y});
        if (fresh)
            freshPins.push_back(pin.data());
        kept.insert(thread.id, pin);
        order.append(pin.data());
        places.push_back(m_near[k]);
    }
    m_looksStale = false;
    bool gone = false;
    for (const QPointer<CommentPin>& left : std::as_const(m_pins))
        if (left) {
            keepKeysOf(left);
            left->hide();
            left->deleteLater();
            gone = true;
        }
    m_pins = std::move(kept);
    // Later threads' pins are drawn over earlier ones'.
    if (misordered)
        for (CommentPin* pin : std::as_const(order))
            stack(pin);
    if (!pilesHold || made || gone || misordered) {
        m_pilesStale = false;
        gatherPiles(order, places);
    }
    // Made pins follow the kept ones in board order unless misordered, where all were stacked.
    for (CommentPin* pin : freshPins)
        if (!pin->drawnBy()) {
            if (!misordered)
                stack(pin);
            pin->QWidget::show();
        }
    m_shown.assign(order.cbegin(), order.cend());
    m_shownPlaces = std::move(places);
    giveKeysBack();
}

namespace {

// Tells when the person moves the keys off the canvas: another control takes them, or a press
// on the canvas puts them there anew.
class KeysWatch final : public QObject {
public:
    KeysWatch(QWidget* canvas, std::function<void()> moved) : m_canvas(canvas), m_moved(std::move(moved))
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now && now != m_canvas)
                m_moved();
        });
        canvas->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_canvas && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
            m_moved();
        return false;
    }

private:
    QWidget* m_canvas;
    std::function<void()> m_moved;
};

// The control of the canvas's window that takes the keys, while that window is active or not.
QWidget* keysIn(const QWidget* canvas)
{
    QWidget* window = canvas->window();
    return window->isActiveWindow() ? QApplication::focusWidget() : window->focusWidget();
}

} // namespace

bool CommentsLayer::keepsKeysFor(const QWidget* canvas)
{
    return canvas && canvas->property(keysKeptProperty).toBool();
}

void CommentsLayer::keepKeysOf(CommentPin* pin)
{
    QWidget* canvas = &m_context.view;
    QWidget* keys = keysIn(canvas);
    if (!keys || (keys != pin && !pin->isAncestorOf(keys)))
        return;
    const std::optional<FocusRing::Held> held = FocusRing::heldIn(pin);
    // With a reason that rings nothing: the view moved the pin, the person did not move the
    // keys. (Without a reason no focus events are sent, and the canvas would not know.)
    canvas->setFocus(Qt::MouseFocusReason);
    m_keysAway = KeysAway{pin->thread().id, held && held->ringed};
    canvas->setProperty(keysKeptProperty, true);
    m_keysWatch = std::make_unique<KeysWatch>(canvas, [this] {
        m_keysAway.reset();
        m_context.view.setProperty(keysKeptProperty, false);
        // Not from inside its own signal.
        QMetaObject::invokeMethod(this, [this] {
            if (!m_keysAway)
                m_keysWatch.reset();
        }, Qt::QueuedConnection);
    });
}

void CommentsLayer::giveKeysBack()
{
    if (!m_keysAway)
        return;
    const QPointer<CommentPin> pin = m_pins.value(m_keysAway->thread);
    if (!pin || !pin->isVisible())
        return;
    const bool ringed = m_keysAway->ringed;
    m_keysAway.reset();
    m_keysWatch.reset();
    m_context.view.setProperty(keysKeptProperty, false);
    if (keysIn(&m_context.view) == &m_context.view)
        pin->setFocus(ringed ? Qt::TabFocusReason : Qt::MouseFocusReason);
}

void CommentsLayer::gatherPiles(const QList<CommentPin*>& order, const std::vector<qsizetype>& places)
{
    // So many pins overlap on one spot before they are held and drawn as one.
    constexpr qsizetype pileSize = 16;
    const qsizetype count = order.size();
    std::vector<QRect> rects(static_cast<size_t>(count));
    std::vector<qsizetype> root(static_cast<size_t>(count)), byLeft(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        rects[size_t(i)] = QRect(order[i]->canvasPos(), order[i]->size());
        root[size_t(i)] = i;
        byLeft[size_t(i)] = i;
    }
    const auto find = [&root](qsizetype i) {
        while (root[size_t(i)] != i)
            i = root[size_t(i)] = root[size_t(root[size_t(i)])];
        return i;
    };
    std::sort(byLeft.begin(), byLeft.end(),
              [&](qsizetype a, qsizetype b) { return rects[size_t(a)].left() < rects[size_t(b)].left(); });
    for (size_t a = 0; a < byLeft.size(); ++a) {
        const QRect& r = rects[size_t(byLeft[a])];
        for (size_t b = a + 1; b < byLeft.size() && rects[size_t(byLeft[b])].left() <= r.right(); ++b)
            if (r.intersects(rects[size_t(byLeft[b])]))
                root[size_t(find(byLeft[a]))] = find(byLeft[b]);
    }
    // Each group's pins in board order.
    QHash<qsizetype, QList<qsizetype>> groups;
    for (qsizetype i = 0; i < count; ++i)
        groups[find(i)].append(i);

    // A pile keeps the plane most of its pins are drawn by, so that a pile that holds is not
    // touched: taking pins out of a plane and back shows each again, and a widget shown under
    // the pointer asks the X server where the pointer is.
    QWidget* canvas = &m_context.view;
    std::vector<CommentPinPlane*> target(static_cast<size_t>(count), nullptr);
    QSet<CommentPinPlane*> taken;
    std::vector<Pile> made;
    std::vector<qsizetype> madeGroups;
    std::vector<CommentPinPlane*> hiddenPlanes;
    for (qsizetype i = 0; i < count; ++i) {
        const auto found = groups.constFind(i);
        if (found == groups.cend() || found->size() < pileSize)
            continue;
        QHash<CommentPinPlane*, int> votes;
        QRect bounds;
        for (const qsizetype k : *found) {
            bounds |= rects[size_t(k)];
            if (CommentPinPlane* plane = order[k]->drawnBy())
                ++votes[plane];
        }
        CommentPinPlane* plane = nullptr;
        int most = 0;
        for (auto vote = votes.cbegin(); vote != votes.cend(); ++vote)
            if (!taken.contains(vote.key()) && vote.value() > most) {
                plane = vote.key();
                most = vote.value();
            }
        if (!plane) {
            // Shown once its pins are in it: a pin shown in a visible plane asks the X server
            // where the pointer is, one round trip each for hundreds of pins.
            plane = new CommentPinPlane(canvas);
            plane->setGeometry(bounds);
            stack(plane);
            hiddenPlanes.push_back(plane);
        } else if (plane->geometry() != bounds) {
            // The pins it holds stay where they are on the canvas.
            const QPoint by = plane->pos() - bounds.topLeft();
            plane->setGeometry(bounds);
            for (CommentPin* pin : plane->findChildren<CommentPin*>(Qt::FindDirectChildrenOnly))
                pin->move(pin->pos() + by);
        }
        taken.insert(plane);
        for (const qsizetype k : *found)
            target[size_t(k)] = plane;
        made.push_back({plane, order[found->first()], places[size_t(found->first())],
                        bounds.topLeft() - rects[size_t(found->first())].topLeft()});
        madeGroups.push_back(i);
    }
    // Only pins whose pile changed move between the canvas and a plane.
    QSet<qsizetype> outOfPlanes;      // the groups whose pins came back to the canvas
    QSet<CommentPinPlane*> joined;    // the planes a pin joined, on top of those it held
    for (qsizetype i = 0; i < count; ++i) {
        CommentPin* pin = order[i];
        if (pin->drawnBy() == target[size_t(i)])
            continue;
        pin->setDrawnBy(target[size_t(i)]);
        if (target[size_t(i)])
            joined.insert(target[size_t(i)]);
        else
            outOfPlanes.insert(find(i));
    }
    // A pin back on the canvas went on top: its group's pins again in board order.
    for (const qsizetype group : std::as_const(outOfPlanes))
        for (const qsizetype k : groups.value(group))
            stack(order[k]);
    for (size_t p = 0; p < made.size(); ++p) {
        QList<CommentPin*> pins;
        for (const qsizetype k : groups.value(madeGroups[p]))
            pins.append(order[k]);
        // A press goes to the plane's top pin under the pointer, the one drawn last: a pin
        // that joined went on top of the plane's, so its pins go back into board order.
        if (joined.contains(made[p].plane))
            for (CommentPin* pin : std::as_const(pins))
                pin->raise();
        made[p].plane->setPins(pins);
    }
    for (CommentPinPlane* plane : hiddenPlanes)
        plane->show();
    for (const Pile& pile : m_piles)
        if (pile.plane && !taken.contains(pile.plane.data()))
            pile.plane->deleteLater();
    m_piles = std::move(made);
}

void CommentsLayer::sync()
{
    syncDone();
    BoardModel& board = m_context.board;
    QWidget* canvas = &m_context.view;
    placePins();

    const CommentState& state = board.comments();
    const auto& draft = state.commentDraft();
    // Where the composer's send controls were, in the canvas, for the card that takes its place.
    QList<QRect> sendControls;
    if (m_composer && (!draft || m_composerPoint != draft->point)) {
        if (m_composer->isVisible())
            for (const QWidget* button : {m_composer->field()->intentButton(), m_composer->field()->sendButton()})
                if (button->isVisible())
                    sendControls.append(QRect(button->mapTo(canvas, QPoint()), button->size()));
        m_composer->deleteLater();
        m_composer = nullptr;
    }
    if (draft) {
        if (!m_composer) {
            m_composer = new CommentComposer(board, m_context.seams, *draft, canvas);
            m_composerPoint = draft->point;
            // A card that grew or shrank by itself takes its shield along.
            connect(m_composer, &CommentCard::refitted, this, [this] { syncLater(); });
        }
        placeCard(m_composer, screen(draft->point));
    }

    const std::optional<BoardComment> open =
        state.openCommentID() ? comment(board.board(), *state.openCommentID()) : std::nullopt;
    if (m_card && (!open || m_card->threadID() != open->id)) {
        // A thread closed with the keyboard in it gives the keyboard back to its pin.
        const std::optional<FocusRing::Held> held = FocusRing::heldIn(m_card);
        const QPointer<CommentPin> pin = m_pins.value(m_card->threadID());
        m_card->hide();
        m_card->deleteLater();
        m_card = nullptr;
        if (held && pin && pin->isVisible())
            pin->setFocus(held->ringed ? Qt::TabFocusReason : Qt::OtherFocusReason);
    }
    if (open) {
        const bool made = !m_card;
        if (made) {
            m_card = new CommentThread(board, m_context.seams, *open, canvas);
            connect(m_card, &CommentCard::refitted, this, [this] { syncLater(); });
        } else
            m_card->show(*open);
        placeCard(m_card, screen(commentLocation(board, *open)));
        // The posted thread's card opens where its composer was: a press meant for the send
        // arrow (a click after Return) must not land on the delete button now there.
        if (made && !sendControls.isEmpty()) {
            for (QRect& place : sendControls)
                place.translate(-m_card->pos());
            CommentPressGuard::cover(m_card, sendControls);
        }
    }
    if (!m_composer && !m_card)
        m_context.layout.scrollExclusions.remove(shieldKey);
}

} // namespace wexly
