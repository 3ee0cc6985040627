// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/CanvasInput.h"

#include "models/board/BoardModel.h"
#include "models/board/BoardModelDrops.h"
#include "models/board/BoardModelRestructure.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/EditorFocus.h"
#include "models/board/NodeState.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectSeams.h"
#include "ui/design/FocusRing.h"
#include "models/project/WindowLayout.h"
#include "models/terminals/TerminalsModel.h"
#include "services/platform/Clock.h"
#include "services/project/DroppedItem.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/CanvasKeyFilter.h"
#include "ui/platform/Haptics.h"
#include "ui/structured/DatabaseCards.h"

#include <QtCore/QBuffer>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QGuiApplication>
#include <QtGui/QHelpEvent>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QNativeGestureEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <QtWidgets/QToolTip>
#include <QtGui/QStyleHints>
#include <QtGui/QWheelEvent>
#include <QtGui/QWindow>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Translates the canvas widget's Qt events into actions on the shown board. BoardCanvasView's
// handlers, at the end, forward to CanvasInput; its event() first lets notice() record the
// modifier keys, which the later handlers read. A left press is given to one owner, an in-place
// editor, a database card, a registered taker or the input target, and the moves and release that
// follow go by that choice. Wheel, pinch and resize change the board's viewport directly, with
// timers delaying the sharper redraw and the storing of a scrolled view. attachBoard() ties all of
// this to a new board whenever the shown one changes.
Point pointOf(const QPointF& p) { return {p.x(), p.y()}; }

bool isTrackedKey(int key)
{
    return key == Qt::Key_Space;
}

} // namespace

// Sets up the widget, the gesture and modifier callbacks and both timers before attaching the
// board, since attachBoard() already uses the settle timer and the modifiers.
CanvasInput::CanvasInput(BoardCanvasView& view)
    : m_view(view), m_defaultTarget(view), m_target(&m_defaultTarget)
{
    m_view.setMouseTracking(true);
    m_view.setFocusPolicy(Qt::StrongFocus);
    // The canvas fills the window: its ring is drawn inside it.
    FocusRing::drawInside(&m_view);
    m_view.setAcceptDrops(true);
    m_view.setAttribute(Qt::WA_AcceptTouchEvents, false);
    // Tool letters stay letters under an input method; the in-place editors take it.
    m_view.setAttribute(Qt::WA_InputMethodEnabled, false);
    m_keys = std::make_unique<CanvasKeyFilter>(m_view);

    m_pinch.onChange = [this](double magnification, Point start) { magnifyChanged(magnification, start); };
    m_pinch.onEnd = [this] { magnifyEnded(); };
    // The interaction is looked up when the modifiers change rather than captured, so the call
    // reaches the board shown at that moment.
    m_modifiers.onChange = [this] {
        if (CanvasInteraction* interaction = m_view.interaction())
            interaction->modifiersChanged(m_modifiers.command());
    };
    // Started by settleRenderScale(); until it fires, the canvas keeps the render scale it had
    // before the zoom.
    m_settle = Clock::shared().makeTimer(renderScaleSettleMs, Clock::TimerKind::singleShot, [this] {
        if (BoardModel* board = m_view.board())
            m_view.setRenderScale(board->viewport().scale);
    });

    m_scrollStore = Clock::shared().makeTimer(scrollStoreMs, Clock::TimerKind::singleShot, [this] { storeScrolled(); });

    connect(&m_view.model().boards(), &ProjectBoards::boardModelChanged, this, &CanvasInput::attachBoard);
    // The signal tells of later changes; the board that is already shown is attached by hand.
    attachBoard();
}

CanvasInput::~CanvasInput() = default;

// Null brings back the default target. The target is not owned here, so it has to outlive its use
// or be replaced first.
void CanvasInput::setTarget(CanvasInputTarget* target) { m_target = target ? target : &m_defaultTarget; }

// ---- the shown board

void CanvasInput::attachBoard()
{
    // A gesture on the board shown before ends without committing anything.
    if (m_attached && m_attached->board().interaction() == m_attached.data() && !m_attached->isIdle())
        m_attached->cancel();
    // The same board read again: an open database cell keeps its draft on the new model.
    if (m_attached && m_view.board())
        DatabaseCards::carry(m_attached->board(), *m_view.board());
    m_attached = m_view.interaction();
    // A press begun on the former board must not send its moves and release to the new one.
    m_pressed = false;
    // Replacing the context object destroys the old one and with it the connections made for the
    // former board. This comes before the null check, so a canvas without a board no longer reacts
    // to the last one.
    m_boardContext = std::make_unique<QObject>();
    BoardModel* board = m_view.board();
    if (!board)
        return;
    QObject* context = m_boardContext.get();
    connect(board, &BoardModel::viewportChanged, context, [this] { settleRenderScale(); });
    // Clearing the request changes it as well, hence the test for empty.
    connect(board, &BoardModel::focusRequestChanged, context, [board] {
        if (!board->focusRequest().isEmpty())
            board->selectShown(board->focusRequest());
    });
    if (CanvasInteraction* interaction = board->interaction()) {
        connect(interaction, &CanvasInteraction::pointerChanged, context, [this] { applyCursor(); });
        connect(interaction, &CanvasInteraction::hoveredIDChanged, context, [this] { echoHovered(); });
        // Keyboard focus comes back when an in-place edit ends or the file picker closes, but
        // for an edit the person left by moving the keys on.
        connect(interaction, &CanvasInteraction::isEditingChanged, context, [this, interaction] {
            if (!interaction->isEditing() && !interaction->keysMovedOn())
                takeFocus();
        });
        connect(interaction, &CanvasInteraction::editingIDChanged, context, [this, interaction] {
            if (!interaction->editingID())
                takeFocus();
        });
        connect(interaction, &CanvasInteraction::filePickerOpenChanged, context, [this, interaction] {
            if (!interaction->filePickerOpen())
                takeFocus();
        });
        // The new interaction has seen no modifier change yet, so it is told the present state of
        // the key.
        interaction->commandHeld = m_modifiers.command();
        interaction->snapFeedback = [] { Haptics::snap(); };
    }
    // A newly attached board is drawn at its own scale at once. Stopping the timer drops a wait
    // that a zoom on the former board had started.
    m_seenScale = board->viewport().scale;
    m_settle->stop();
    m_view.setRenderScale(m_seenScale);
    board->setCanvasAnchor(&m_view);
    board->setCanvasHasFocus(m_view.hasFocus());
    // A hidden canvas reports its size and frame from shown() instead.
    if (m_view.isVisible()) {
        board->setCanvasSize({double(m_view.width()), double(m_view.height())});
        reportFrame();
    }
    applyCursor();
}

void CanvasInput::reportFrame()
{
    BoardModel* board = m_view.board();
    if (!board)
        return;
    const QWidget* window = m_view.window();
    // A canvas that is itself the window sits at the origin; otherwise its corner is mapped into
    // the window. handleScroll() adds this origin to wheel positions, so it has to follow moves
    // and resizes.
    const QPoint origin = window && window != &m_view ? m_view.mapTo(window, QPoint(0, 0)) : QPoint(0, 0);
    // The shell space is the window's content, so both reports share the origin.
    board->setCanvasFrameInWindow({double(origin.x()), double(origin.y()), double(m_view.width()),
                                   double(m_view.height())});
    board->setCanvasOriginInShell({double(origin.x()), double(origin.y())});
}

void CanvasInput::settleRenderScale()
{
    BoardModel* board = m_view.board();
    // viewportChanged also comes for pans, which leave the scale as it was and need no new render
    // scale.
    if (!board || board->viewport().scale == m_seenScale)
        return;
    m_seenScale = board->viewport().scale;
    m_settle->start();
}

Point CanvasInput::boardPoint(Point screen) const
{
    BoardModel* board = m_view.board();
    // Without a board there is no viewport to convert by, and the point comes back unchanged.
    return board ? board->viewport().toBoard(screen) : screen;
}

void CanvasInput::takeFocus()
{
    // The calls come from signals of the interaction, which can arrive while the canvas is hidden.
    if (m_view.isVisible())
        m_view.setFocus(Qt::OtherFocusReason);
}

bool CanvasInput::textHasFocus() const
{
    // The canvas itself takes no text; a field inside it or elsewhere in the window does.
    return QGuiApplication::focusObject() != &m_view && CanvasInteraction::textHasFocus();
}

// ---- cursor and hover

std::optional<Qt::CursorShape> CanvasInput::cursorShape(const CanvasInteraction::Pointer& pointer)
{
    using Kind = CanvasInteraction::Pointer::Kind;
    using Corner = CanvasInteraction::Pointer::Corner;
    // Gives the system cursor for a pointer kind. An empty result stands for the comment bubble,
    // which applyCursor() takes from commentCursor().
    switch (pointer.kind) {
    case Kind::arrow: return Qt::ArrowCursor;
    case Kind::openHand: return Qt::OpenHandCursor;
    case Kind::closedHand: return Qt::ClosedHandCursor;
    case Kind::crosshair: return Qt::CrossCursor;
    case Kind::text: return Qt::IBeamCursor;
    case Kind::link: return Qt::PointingHandCursor;
    case Kind::comment: return std::nullopt;
    case Kind::resize:
        if (pointer.corner) {
            // Top left and bottom right lie on the falling diagonal, the other two corners on the
            // rising one, so each pair shares a cursor.
            const bool falling = *pointer.corner == Corner::topLeft || *pointer.corner == Corner::bottomRight;
            return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
        }
        // Without a corner the side decides: top and bottom resize vertically, anything else
        // horizontally.
        return pointer.side == EdgeRoute::Side::top || pointer.side == EdgeRoute::Side::bottom ? Qt::SizeVerCursor
                                                                                               : Qt::SizeHorCursor;
    }
    return Qt::ArrowCursor;
}

QCursor CanvasInput::commentCursor()
{
    // A speech bubble with its tail at the hot spot (bottom left).
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(5.5, 1.5, 17, 14), 6, 6);
    QPainterPath tail;
    tail.moveTo(1.5, 22.5);
    tail.lineTo(8, 12);
    tail.lineTo(13, 15);
    tail.closeSubpath();
    bubble = bubble.united(tail);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(QColor(30, 30, 30));
    painter.drawPath(bubble);
    painter.end();
    // The hot spot (1, 22) is the pixel that holds the tip of the tail, drawn at (1.5, 22.5).
    return QCursor(pixmap, 1, 22);
}

void CanvasInput::applyCursor()
{
    CanvasInteraction* interaction = m_view.interaction();
    if (!interaction)
        return;
    if (const std::optional<Qt::CursorShape> shape = cursorShape(interaction->pointer()))
        m_view.setCursor(*shape);
    else
        m_view.setCursor(commentCursor());
}

void CanvasInput::echoHovered()
{
    BoardModel* board = m_view.board();
    CanvasInteraction* interaction = m_view.interaction();
    if (!board || !interaction)
        return;
    // Stays empty when nothing is hovered or the hovered node has no state, which clears the paths
    // of the node hovered before.
    QSet<QString> paths;
    if (const std::optional<QUuid>& id = interaction->hoveredID()) {
        if (const NodeState* state = board->state(*id)) {
            const QStringList referenced = state->node().referencedPaths();
            paths = QSet<QString>(referenced.cbegin(), referenced.cend());
        }
    }
    // Hovering between nodes that refer to the same files writes nothing to the layout.
    if (paths != m_view.model().layout().boardEchoPaths())
        m_view.model().layout().setBoardEchoPaths(paths);
}

void CanvasInput::entered(Point at)
{
    // While a button is held the pointer belongs to the drag, which mouseMove() carries on.
    if (!m_pressed && m_view.board())
        m_target->hover(boardPoint(at));
}

void CanvasInput::left()
{
    if (m_view.board())
        m_target->hoverEnded();
}

// ---- press, drag and release

void CanvasInput::notice(QEvent& event)
{
    // Runs ahead of the specific handlers, so m_modifiers is up to date when they read it.
    if (event.isInputEvent())
        m_modifiers.note(static_cast<QInputEvent&>(event).modifiers());
    // The accepted flag set here is what BoardCanvasView::event() looks at to decide whether the
    // gesture goes on to QWidget.
    if (event.type() == QEvent::NativeGesture)
        event.setAccepted(m_pinch.handle(static_cast<QNativeGestureEvent&>(event)));
}

void CanvasInput::mousePress(QMouseEvent& event, bool doubleClick)
{
    if (event.button() != Qt::LeftButton) {
        event.ignore();
        return;
    }
    event.accept();
    const Point at = pointOf(event.position());
    // Some platforms send a double click in place of the second press, others after it.
    if (m_pressed && doubleClick)
        return;
    // A press whose release went elsewhere (a menu took it) ends before the new one starts.
    if (m_pressed)
        endPress(at);
    const QStyleHints* hints = QGuiApplication::styleHints();
    const qint64 time = qint64(event.timestamp());
    // A distance of at least 1 is allowed, so a platform setting of 0 still lets two presses count
    // as one place.
    const bool near = std::hypot(at.x - m_lastPressPoint.x, at.y - m_lastPressPoint.y) <=
                      std::max(hints->mouseDoubleClickDistance(), 1);
    const qint64 since = time - m_lastPressAt;
    // Counts go on beyond two: with an interval of 400 ms, presses at 1000, 1200 and 1400 in one
    // place count 1, 2 and 3, and one at 2000 starts again at 1. A negative m_lastPressAt means no
    // press came before, and a clock that ran backwards also starts anew.
    const bool soon = m_lastPressAt >= 0 && since >= 0 && since <= hints->mouseDoubleClickInterval();
    int clickCount = near && soon ? m_lastClickCount + 1 : 1;
    // The platform's own verdict wins over the measurement above: a reported double click counts
    // as two at least.
    if (doubleClick)
        clickCount = std::max(clickCount, 2);
    m_lastPressAt = time;
    m_lastPressPoint = at;
    m_lastClickCount = clickCount;

    BoardModel* board = m_view.board();
    if (!board)
        return;
    m_pressed = true;
    const Point start = board->viewport().toBoard(at);
    // The editor is asked first. Its press keeps m_pressed set, so the moves that follow neither
    // hover nor drag, and endPress() drops the release.
    m_editorPointer = m_target->pressStaysInEditor(start);
    if (m_editorPointer)
        return;
    // Card content takes the press under the select tool alone; with another tool the press goes
    // on to the target.
    m_databasePointer = m_target->tool() == CanvasTool::select && board->databaseContentContains(start);
    if (m_databasePointer) {
        DatabaseCards::of(*board).press(&m_view, start);
        m_view.update();
        return;
    }
    // Space holds the hand: its press pans wherever it lands, a pin's or a checkbox's place too.
    if (m_target->tool() == CanvasTool::select && !doubleClick && !m_modifiers.shift() && !m_spaceDown) {
        // A taker may add or drop takers.
        const auto takers = m_pressTakers;
        // Takers are asked in the order they were added, and the first to return true ends the
        // search. One whose owner was destroyed is skipped.
        for (const auto& [owner, taker] : takers)
            if (owner && taker(start)) {
                // The taker has dealt with the press entirely: later moves count as hovering and
                // the release is ignored.
                m_pressed = false;
                m_view.update();
                return;
            }
    }
    // Reached just by presses meant for the target. Those in an editor, on card content or with a
    // taker have returned, leaving the focus and the inline question alone.
    m_view.setFocus(Qt::MouseFocusReason);
    m_view.model().layout().setAskingInline(false);
    m_target->mouseDown(at, start, clickCount, m_modifiers.shift(), m_modifiers.option());
    // A drag of no length follows the press at once, so the target's drag handling runs even if
    // the pointer never moves.
    m_target->mouseDragged(at, start, m_modifiers.shift());
}

void CanvasInput::addPressTaker(QObject* owner, PressTaker taker)
{
    // Entries of destroyed owners are swept out when the next taker is added; until then the null
    // owner keeps them from being called. The help and key takers below work the same way.
    m_pressTakers.removeIf([](const auto& entry) { return !entry.first; });
    m_pressTakers.append({QPointer<QObject>(owner), std::move(taker)});
}

void CanvasInput::addHelpTaker(QObject* owner, HelpTaker taker)
{
    m_helpTakers.removeIf([](const auto& entry) { return !entry.first; });
    m_helpTakers.append({QPointer<QObject>(owner), std::move(taker)});
}

std::optional<QString> CanvasInput::helpAt(Point board) const
{
    // The first taker with a text wins, in the order they were added. The point is in board
    // coordinates, not the widget's.
    for (const auto& [owner, taker] : m_helpTakers)
        if (owner)
            if (std::optional<QString> text = taker(board))
                return text;
    return std::nullopt;
}

void CanvasInput::addKeyTaker(QObject* owner, KeyTaker taker)
{
    m_keyTakers.removeIf([](const auto& entry) { return !entry.first; });
    m_keyTakers.append({QPointer<QObject>(owner), std::move(taker)});
}

void CanvasInput::mouseMove(QMouseEvent& event)
{
    const Point at = pointOf(event.position());
    // Without a press the move is a hover. Otherwise it goes to whoever took the press, as
    // mousePress() decided.
    if (!m_pressed) {
        if (m_view.board())
            m_target->hover(boardPoint(at));
        return;
    }
    if (m_databasePointer) {
        if (BoardModel* board = m_view.board())
            DatabaseCards::of(*board).drag(boardPoint(at));
        return;
    }
    if (m_editorPointer)
        return;
    m_target->mouseDragged(at, boardPoint(at), m_modifiers.shift());
}

void CanvasInput::mouseRelease(QMouseEvent& event)
{
    // Also covers the release after a press that a taker handled, since that one cleared
    // m_pressed.
    if (event.button() != Qt::LeftButton || !m_pressed) {
        event.ignore();
        return;
    }
    endPress(pointOf(event.position()));
}

void CanvasInput::endPress(Point at)
{
    // Ends the press for its owner and clears that owner's flag, so the next press is decided
    // afresh. Besides mouseRelease(), mousePress() calls this for a press whose release never
    // arrived.
    m_pressed = false;
    if (m_editorPointer) {
        m_editorPointer = false;
        return;
    }
    if (m_databasePointer) {
        m_databasePointer = false;
        if (BoardModel* board = m_view.board())
            DatabaseCards::of(*board).release(boardPoint(at));
        m_view.update();
        return;
    }
    m_target->mouseUp(at, boardPoint(at), m_modifiers.shift());
}

// ---- wheel and pinch

void CanvasInput::wheel(QWheelEvent& event)
{
    event.setAccepted(handleScroll(ScrollWheelEvent::from(event, m_modifiers.command())));
}

bool CanvasInput::handleScroll(const ScrollWheelEvent& event)
{
    // Returns whether the wheel event was used; wheel() leaves an unused one to go on to the
    // parent.
    BoardModel* board = m_view.board();
    if (!board)
        return false;
    ProjectModel& model = m_view.model();
    // During a presentation the wheel is swallowed: nothing moves, and the event goes no further.
    if (model.seams().presentationActive())
        return true;
    // The event's location is relative to the canvas while the layout judges in window
    // coordinates, so the canvas's origin is added.
    const Point origin = board->canvasFrameInWindow().origin;
    if (!model.layout().canvasReceivesScroll({origin.x + event.location.x, origin.y + event.location.y}))
        return false;
    CanvasViewport viewport = board->viewport();
    // Zooming is exponential in the delta, so equal steps there and back cancel out: 10 multiplies
    // the scale by about 1.105 and -10 by about 0.905. The pointer's location is the anchor.
    if (event.isZoom) {
        // Wheel up (a positive delta here) zooms in.
        viewport.zoomBy(std::pow(1.01, event.delta.height), event.location);
    } else {
        // Over a card's content the wheel scrolls the card, Shift+wheel sideways.
        if (board->databaseContentContains(viewport.toBoard(event.location))) {
            const bool taken = DatabaseCards::of(*board).wheel(viewport.toBoard(event.location),
                                                               Point{event.delta.width, event.delta.height},
                                                               m_modifiers.shift());
            if (taken)
                m_view.update();
            // A card that does not take the wheel does not hand it to the canvas either: the board
            // is not panned, and the event is left unaccepted.
            return taken;
        }
        viewport.pan(event.delta);
    }
    board->setViewport(viewport);
    board->noteViewportMoved();
    // Like a pan's end, the place reached is stored, once the wheel has rested.
    if (m_scrolled && m_scrolled != board)
        storeScrolled();
    // Remembers which board was scrolled, so its place is stored even if another board is shown
    // when the timer fires. Scrolling a second board first stores the one still waiting.
    m_scrolled = board;
    m_scrollStore->start();
    return true;
}

void CanvasInput::storeScrolled()
{
    // The call may come from handleScroll() rather than the timer, whose pending shot would then
    // be left over.
    m_scrollStore->stop();
    if (BoardModel* board = m_scrolled.data())
        board->persistViewport();
    m_scrolled = nullptr;
}

void CanvasInput::magnifyChanged(double magnification, Point start)
{
    BoardModel* board = m_view.board();
    if (!board || m_view.model().seams().presentationActive())
        return;
    // The magnification counts from the start of the gesture, so the scale at its first step is
    // kept as the base. From 0.8, steps of 1.2 and 1.5 give 0.96 and 1.2; multiplying the current
    // scale each time would compound them.
    if (!m_magnifyStart)
        m_magnifyStart = board->viewport().scale;
    CanvasViewport viewport = board->viewport();
    viewport.zoomTo(*m_magnifyStart * magnification, start);
    board->setViewport(viewport);
    board->noteViewportMoved();
}

void CanvasInput::magnifyEnded()
{
    // Reset ahead of the board check, so the next pinch takes a fresh base even when this one
    // ended without a board.
    m_magnifyStart.reset();
    BoardModel* board = m_view.board();
    if (!board)
        return;
    // Unlike the wheel, a pinch has a definite end, so its view is stored at once instead of after
    // a rest.
    board->noteViewportMoved();
    board->persistViewport();
}

// ---- keys

void CanvasInput::keyPress(QKeyEvent& event)
{
    // The event starts out ignored and is accepted where a branch acts on it. BoardCanvasView
    // passes an ignored one to QWidget.
    event.ignore();
    BoardModel* board = m_view.board();
    if (!board)
        return;
    ProjectModel& model = m_view.model();
    // Arrows and digits on the keypad carry a modifier of their own, which would keep them from
    // counting as bare keys.
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    const int key = event.key();
    const bool editing = m_target->isEditing();

    const auto take = [&event](bool handled) { event.setAccepted(handled); };

    // Takers come before the canvas's own keys, so one can claim Space, Return or a tool letter.
    // They are not asked while text is being entered anywhere in the window or a modifier is held.
    if (mods == Qt::NoModifier && !editing && !textHasFocus() && !model.layout().askingInline()) {
        // A taker may add or drop takers.
        const auto takers = m_keyTakers;
        for (const auto& [owner, taker] : takers)
            if (owner && taker(key)) {
                take(true);
                return;
            }
    }

    if (key == Qt::Key_Space) {
        // A held key repeats its press; the first one has already switched to the hand. With text
        // in focus Space remains a character.
        if (event.isAutoRepeat() || editing || model.layout().askingInline() || textHasFocus())
            return;
        // Kept here as well as in the target, because mousePress() reads it to pass over the press
        // takers.
        m_spaceDown = true;
        m_target->setSpaceDown(true);
        m_target->refreshCursor();
        take(true);
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The target says whether it had a use for the key, and that answer becomes the accepted
        // flag. Tab below works the same way.
        if (!textHasFocus())
            take(m_target->enter());
        return;
    }
    if (key == Qt::Key_Tab) {
        if (!textHasFocus())
            take(m_target->tab());
        return;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
        if (textHasFocus())
            return;
        const Point direction = key == Qt::Key_Left    ? Point{-1, 0}
                                : key == Qt::Key_Right ? Point{1, 0}
                                : key == Qt::Key_Up    ? Point{0, -1}
                                                       : Point{0, 1};
        // Alt with an arrow moves the selection to a neighbouring node, while the arrow alone
        // moves the selected nodes themselves.
        if (mods.testFlag(Qt::AltModifier)) {
            if (!editing)
                take(board->selectNeighbor(direction));
            return;
        }
        if (editing || board->selection().isEmpty())
            return;
        // Shift with the left arrow nudges by (-10, 0), the bare arrow by (-1, 0). With nothing
        // selected the event stays ignored.
        const double step = mods.testFlag(Qt::ShiftModifier) ? 10 : 1;
        board->nudge(direction.x * step, direction.y * step);
        take(true);
        return;
    }
    // matches() adds the platform's own key bindings for deleting to the two plain keys.
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete || event.matches(QKeySequence::Delete)) {
        if (editing || textHasFocus())
            return;
        // Accepted before anything is looked up, so the key goes no further even if there turns
        // out to be nothing to delete.
        take(true);
        // The order decides what goes: an element of a slide first, then a selected edge, and the
        // selected nodes last.
        if (m_target->deleteSlideElement())
            return;
        if (board->selectedEdgeID())
            deleteSelectedEdge(*board);
        else
            deleteSelection(*board);
        return;
    }
    if (key == Qt::Key_Escape) {
        // Escape closes one thing at a time, and the inline question comes first.
        if (model.layout().askingInline()) {
            model.layout().setAskingInline(false);
            take(true);
            return;
        }
        // A text field that is not an in-place edit of the board keeps its Escape; an edit is
        // ended by the target.
        if (textHasFocus() && !editing)
            return;
        m_target->escape();
        take(true);
        return;
    }

    // Tool letters: bare, or "C" with exactly Shift.
    static const QString letters = QStringLiteral("vhnstfcxdem");
    const QString text = event.text();
    // The length test is needed because contains() is also true for an empty text and for runs
    // such as "vh". The comparison respects case, so a capital typed under Caps Lock picks no
    // tool.
    const bool bare = mods == Qt::NoModifier && text.size() == 1 && letters.contains(text);
    // Ignoring case lets Shift with C work under Caps Lock too, where the text arrives as a small
    // "c". The target receives "C" either way.
    const bool shiftC = mods == Qt::ShiftModifier && text.compare(QLatin1String("c"), Qt::CaseInsensitive) == 0;
    if (!bare && !shiftC)
        return;
    if (editing || model.layout().askingInline())
        return;
    take(m_target->keyDown(shiftC ? QStringLiteral("C") : text));
}

void CanvasInput::keyRelease(QKeyEvent& event)
{
    event.ignore();
    // Platforms that send a release with each repeat of a held key would otherwise switch the hand
    // off and on while Space is down.
    if (!isTrackedKey(event.key()) || event.isAutoRepeat() || !m_view.board())
        return;
    if (m_target->isEditing() || m_view.model().layout().askingInline() || textHasFocus())
        return;
    m_spaceDown = false;
    m_target->setSpaceDown(false);
    m_target->refreshCursor();
    event.accept();
}

void CanvasInput::focusChanged(bool focused)
{
    if (BoardModel* board = m_view.board())
        board->setCanvasHasFocus(focused);
}

// ---- drops

bool CanvasInput::acceptsDrop(Point at, const QMimeData* data) const
{
    BoardModel* board = m_view.board();
    if (!board || !data || !(data->hasUrls() || data->hasText() || data->hasImage()))
        return false;
    // Drops over the panels at the sides belong to them.
    const Rect visible = board->visibleScreenRect();
    // Just the horizontal position is compared; the height of the point plays no part.
    return at.x >= visible.minX() && at.x <= visible.maxX();
}

QList<DroppedItem> CanvasInput::droppedItems(const QMimeData& data)
{
    QList<DroppedItem> items;
    // Files and web links win over an image, and an image over text; the next form is tried when
    // the one before gave no item. Data whose links have other schemes, such as mailto, falls
    // through to its image or text.
    if (data.hasUrls()) {
        for (const QUrl& url : data.urls()) {
            if (url.isLocalFile())
                items.append(DroppedItem::fromFile(url.toLocalFile()));
            else if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
                items.append(DroppedItem::fromWeb(url));
        }
        if (!items.isEmpty())
            return items;
    }
    if (data.hasImage()) {
        const QImage image = qvariant_cast<QImage>(data.imageData());
        QByteArray bytes;
        QBuffer buffer(&bytes);
        // A dropped image is pixels without a file, so it is encoded as PNG and kept as one. A
        // failure at any of these steps leaves the list empty, and the text is tried next.
        if (!image.isNull() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG")) {
            if (auto kept = DroppedItem::keep(bytes, QStringLiteral("image.png")))
                items.append(*kept);
        }
        if (!items.isEmpty())
            return items;
    }
    if (data.hasText() && !data.text().isEmpty())
        items.append(DroppedItem::fromText(data.text()));
    return items;
}

void CanvasInput::drop(QDropEvent& event)
{
    // A drop is not an input event to Qt, so notice() did not record its modifiers; the Option
    // state passed on below depends on this line.
    m_modifiers.note(event.modifiers());
    BoardModel* board = m_view.board();
    const Point at = pointOf(event.position());
    // The position is judged again, since the drop itself decides and not the last drag move.
    if (!board || !acceptsDrop(at, event.mimeData())) {
        event.ignore();
        return;
    }
    const QList<DroppedItem> items = droppedItems(*event.mimeData());
    const bool placed =
        !items.isEmpty() && placeDropped(*board, items, board->viewport().toBoard(at), m_modifiers.option());
    if (placed)
        event.acceptProposedAction();
    else
        event.ignore();
}

// ---- geometry and lifecycle

void CanvasInput::resized(QSize oldSize, QSize newSize)
{
    BoardModel* board = m_view.board();
    if (!board)
        return;
    // Keep the board point at the centre where it is; a first layout from nothing and an
    // export, which lays the canvas out at its own size, move nothing.
    if (oldSize.width() > 0 && oldSize.height() > 0 && !board->exporting()) {
        // Half the growth goes to each side: from 1000x800 to 1200x800 the view pans by (100, 0),
        // so the former centre at x 500 lands on the new centre at 600. Before its first layout a
        // widget's old size is invalid, which the test above leaves out.
        CanvasViewport viewport = board->viewport();
        viewport.pan({(newSize.width() - oldSize.width()) * 0.5, (newSize.height() - oldSize.height()) * 0.5});
        board->setViewport(viewport);
    }
    board->setCanvasSize({double(newSize.width()), double(newSize.height())});
    reportFrame();
}

void CanvasInput::moved() { reportFrame(); }

void CanvasInput::shown()
{
    BoardModel* board = m_view.board();
    if (!board)
        return;
    // attachBoard() skipped these reports if the board was attached while the canvas was hidden.
    board->setCanvasSize({double(m_view.width()), double(m_view.height())});
    reportFrame();
    takeFocus();
    // The native window behind the widget is there by the time it is shown, so this is where the
    // key filter starts watching it.
    if (QWidget* window = m_view.window())
        m_keys->watch(window->windowHandle());
    // A canvas that comes into view is drawn sharp at once, without the wait a zoom has.
    m_settle->stop();
    m_seenScale = board->viewport().scale;
    m_view.setRenderScale(m_seenScale);
}

void CanvasInput::hidden()
{
    // Set by hand so that the board does not count a hidden canvas as the one with the keyboard.
    if (BoardModel* board = m_view.board())
        board->setCanvasHasFocus(false);
}

// ---- placement of the tool bar and the start panel

namespace {
// Clear of the panels on either side, and of the zoom chip at the trailing side.
constexpr double toolsBarMargin = 12;
constexpr double zoomChipRoom = 80;
} // namespace

double CanvasInput::toolsBarCenterX(double width, double barWidth, double leading, double trailing,
                                    bool centerInVisible)
{
    // smallest and largest bound the bar's centre. With width 1000, a bar of 300, 200 leading and
    // 0 trailing they are 362 and 758: the window's centre 500 fits and is used, or the visible
    // centre 600 if asked for. With 400 leading, smallest is 562 and the bar moves there.
    const double smallest = barWidth / 2 + leading + toolsBarMargin;
    const double largest = width - trailing - toolsBarMargin - zoomChipRoom - barWidth / 2;
    const double visibleCentre = (width + leading - trailing) / 2;
    // No place is clear of everything, and std::clamp is undefined with its bounds reversed, so
    // the bar is centred between the panels.
    if (smallest > largest)
        return visibleCentre;
    return std::clamp(centerInVisible ? visibleCentre : width / 2, smallest, largest);
}

// A visible height of 800 gives 728; below 192 the result stays at 120.
double CanvasInput::originScrollHeight(double visibleHeight) { return std::max(visibleHeight - 44 - 28, 120.0); }

// A scroll height of 728 gives about 67; up to 620 the padding stays at 24.
double CanvasInput::originTopPadding(double scrollHeight) { return std::max((scrollHeight - 560) * 0.4, 24.0); }

// ---- the view's handlers

double BoardCanvasView::toolbarX(double width) const
{
    const BoardModel* shown = board();
    const EdgeInsets insets = shown ? shown->contentInsets() : EdgeInsets{};
    // A terminal docked at a side makes the visible part lopsided, so the bar is centred in that
    // part; one at the bottom takes no width.
    const bool centerInVisible =
        m_model.layout().terminalShown() && m_model.terminals().placement() != TerminalsModel::Dock::bottom;
    return CanvasInput::toolsBarCenterX(width, m_toolbarWidth, insets.leading, insets.trailing, centerInVisible);
}

bool BoardCanvasView::event(QEvent* event)
{
    // The input is made while the view is built, and setting it up sends events.
    if (!m_input)
        return QWidget::event(event);
    m_input->notice(*event);
    // A gesture notice() did not accept still gets QWidget's handling.
    if (event->type() == QEvent::NativeGesture)
        return event->isAccepted() || QWidget::event(event);
    // A key the board's key monitor takes (Ctrl+I on selected cells) is the canvas's before
    // any menu's shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        CanvasInteraction* keys = interaction();
        QWindow* shown = window()->windowHandle();
        if (keys && keys->slotKeyMonitor() && shown) {
            const EditorFocus* focus = keys->editorFocus();
            const bool composing = focus && focus->focus(shown).composing;
            // Accepting a ShortcutOverride tells Qt to deliver the key as an ordinary press
            // instead of triggering a shortcut. The composing state goes along, so the decision
            // can take account of a character being put together by an input method.
            if (keys->decideKey(shown, CanvasKeyFilter::press(*static_cast<QKeyEvent*>(event), composing)).consume) {
                event->accept();
                return true;
            }
        }
    }
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const BoardModel* shown = board();
        // The tooltip's position is in widget coordinates and is converted to the board's, which
        // helpAt() expects.
        const std::optional<QString> text =
            shown ? m_input->helpAt(shown->viewport().toBoard(Point{double(help->pos().x()), double(help->pos().y())}))
                  : std::nullopt;
        if (text)
            QToolTip::showText(help->globalPos(), *text, this);
        else
            QToolTip::hideText();
        return true;
    }
    // Tab is the canvas's before it moves the focus.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // QWidget::event() uses Tab to move the focus before keyPressEvent() could see it, so the
        // canvas has to be asked here. Tab with a modifier is left to Qt.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
            m_input->keyPress(*key);
            if (key->isAccepted())
                return true;
            // Left to the focus walk below, which takes it: ignored, it would go on to a parent
            // and move the focus a second time.
            key->accept();
        }
    }
    return QWidget::event(event);
}

void BoardCanvasView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_input->resized(event->oldSize(), event->size());
}

void BoardCanvasView::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    m_input->moved();
}

void BoardCanvasView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as a minimised window being restored;
    // they do not take the focus or reset the render scale. hideEvent() makes the same
    // distinction.
    if (!event->spontaneous())
        m_input->shown();
}

void BoardCanvasView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_input->hidden();
}

void BoardCanvasView::mousePressEvent(QMouseEvent* event) { m_input->mousePress(*event, false); }
void BoardCanvasView::mouseMoveEvent(QMouseEvent* event) { m_input->mouseMove(*event); }
void BoardCanvasView::mouseReleaseEvent(QMouseEvent* event) { m_input->mouseRelease(*event); }
// Qt sends this in place of the second press, so it is handled as a press, with the flag raising
// the click count.
void BoardCanvasView::mouseDoubleClickEvent(QMouseEvent* event) { m_input->mousePress(*event, true); }
void BoardCanvasView::wheelEvent(QWheelEvent* event) { m_input->wheel(*event); }
void BoardCanvasView::keyPressEvent(QKeyEvent* event)
{
    m_input->keyPress(*event);
    // QWidget's handler leaves the key ignored in turn, so that it reaches the parent widget.
    if (!event->isAccepted())
        QWidget::keyPressEvent(event);
}
void BoardCanvasView::keyReleaseEvent(QKeyEvent* event)
{
    m_input->keyRelease(*event);
    if (!event->isAccepted())
        QWidget::keyReleaseEvent(event);
}
void BoardCanvasView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_input->entered(pointOf(event->position()));
}
void BoardCanvasView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_input->left();
}
void BoardCanvasView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    m_input->focusChanged(true);
}
void BoardCanvasView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    m_input->focusChanged(false);
}
void BoardCanvasView::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_input->acceptsDrop(pointOf(event->position()), event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}
void BoardCanvasView::dragMoveEvent(QDragMoveEvent* event)
{
    // Asked again on each move, because the pointer can pass from the board to a side panel and
    // back during one drag.
    if (m_input->acceptsDrop(pointOf(event->position()), event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}
void BoardCanvasView::dragLeaveEvent(QDragLeaveEvent* event) { event->accept(); }
void BoardCanvasView::dropEvent(QDropEvent* event) { m_input->drop(*event); }

} // namespace wexly
