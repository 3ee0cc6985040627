// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/asks/AskViewHost.h"

#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "domain/core/TextTrimming.h"
#include "models/board/BoardModelAsks.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/CanvasViewport.h"
#include "models/board/NodeState.h"
#include "models/board/NodeStateSignals.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"
#include "ui/comments/CommentField.h"
#include "ui/design/Theme.h"

#include <QtCore/QMetaMethod>
#include <QtGui/QKeyEvent>

#include <algorithm>
#include <cmath>

namespace wexly {

// ---- the field

AskTextField::AskTextField(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // Transparent and without a border, so the view drawn beneath serves as the field's
    // background.
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
}

bool AskTextField::event(QEvent* event)
{
    // The keys a text field handles reach it before any shortcut of the window.
    if (event->type() == QEvent::ShortcutOverride && CommentField::claims(*static_cast<QKeyEvent*>(event))) {
        // Accepting this event makes Qt deliver the key as an ordinary key press instead of
        // triggering a shortcut.
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

// Return without Shift goes to `onReturn` and does not reach `QLineEdit`. Both early returns leave
// the event accepted, so it does not travel on to the parent: Escape in the popover's field leaves
// the field but does not close the popover.
void AskTextField::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !(event->modifiers() & Qt::ShiftModifier)) {
        if (onReturn)
            onReturn();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Losing focus runs `onLeave`, which is where an empty answer field gets closed.
        clearFocus();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void AskTextField::focusOutEvent(QFocusEvent* event)
{
    // The base class finishes its own focus handling first, since `onLeave` may lead to this field
    // being closed.
    QLineEdit::focusOutEvent(event);
    if (onLeave)
        onLeave();
}

// ---- the host

AskViewHost& AskViewHost::of(BoardModel& board)
{
    if (AskViewHost* found = find(&board))
        return *found;
    // The constructor makes the board its parent, so the board deletes the host and later calls
    // find it again.
    return *new AskViewHost(board);
}

AskViewHost* AskViewHost::find(const BoardModel* board)
{
    return board ? board->findChild<AskViewHost*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

AskViewHost::AskViewHost(BoardModel& board) : QObject(&board), m_board(board)
{
    // `stateChanged` passes the index of the signal that fired, so both indexes are looked up once
    // here for comparison.
    static const int editing = QMetaMethod::fromSignal(&NodeState::isEditingChanged).methodIndex();
    static const int live = QMetaMethod::fromSignal(&NodeState::isLiveChanged).methodIndex();
    connect(&stateSignals(board), &NodeStateSignals::stateChanged, this, [this](NodeState* state, int signal) {
        const NodeKind kind = state->node().kind;
        if (kind != NodeKind::question && kind != NodeKind::action)
            return;
        if (signal == editing)
            editingChanged(state->id());
        // The last step of closing an answer field: `onLeave` or an answer ends the live state,
        // and that change arrives here. A question field is left to `editingChanged`, which
        // commits its text first.
        if (signal == live && !state->isLive() && m_fieldID == state->id() && !m_fieldQuestion)
            closeField();
    });
    connect(&board, &BoardModel::viewportChanged, this, &AskViewHost::placeField);
    connect(&board, &BoardModel::boardChanged, this, [this] {
        // Views of asks that went keep nothing.
        for (auto it = m_states.begin(); it != m_states.end();) {
            // `erase` already returns the next entry, so the iterator is advanced only for entries
            // that are kept.
            if (m_board.board().node(it.key()))
                ++it;
            else
                it = m_states.erase(it);
        }
        // A field must not outlive its node. Otherwise it is placed again, because the change may
        // have moved or resized the frame.
        if (!m_fieldID.isNull() && !m_board.board().node(m_fieldID))
            closeField();
        else
            placeField();
    });
}

AskViewHost::~AskViewHost()
{
    // The timers call back into this host: stop them first.
    m_timers.clear();
    // The field is a child of the canvas, not of this host, so it is deleted by hand. If the
    // canvas went first, the guarded pointer is null and nothing happens.
    delete m_field.data();
}

// An unknown id reads as a shared empty state without adding an entry, which keeps layout calls
// from filling the map. `editState` does add one.
const AskViewState& AskViewHost::state(const QUuid& id) const
{
    static const AskViewState none;
    const auto found = m_states.constFind(id);
    return found == m_states.constEnd() ? none : *found;
}

AskViewState& AskViewHost::editState(const QUuid& id) { return m_states[id]; }

void AskViewHost::stateChanged(const QUuid& id) { emit viewChanged(id); }

// Builds the view afresh from the node, its flags, the kept state and the present time. An id
// without a state gives an empty layout, in which callers find no part and so do nothing.
AskViewLayout AskViewHost::layout(const QUuid& id, bool inPopover, std::optional<Size> size) const
{
    const NodeState* s = m_board.state(id);
    if (!s)
        return {};
    const Size shown = size.value_or(s->displayFrame().standardized().size);
    // A copy, so showing it inline in the popover does not alter the board.
    BoardNode node = s->node();
    if (inPopover)
        node.props.insert(QStringLiteral("display"), QStringLiteral("inline"));
    AskViewLayout out = askLayout(node, AskViewFlags::of(*s, inPopover), state(id), shown, Clock::shared().now());
    // The canvas field covers its part, so the text beneath is left out. The popover is excluded
    // because `AskViewWidget` has a field of its own and blanks that text itself.
    if (m_fieldID == id && m_field && !inPopover) {
        for (AskPart& part : out.parts)
            if (part.role == AskPart::Role::writeOpen || part.role == AskPart::Role::questionField) {
                part.text.clear();
                // The send button follows what is typed.
                if (part.sendCircle)
                    part.picked = !trimmedSpacesAndTabs(state(id).draft).isEmpty();
            }
        // A separate send button follows the draft too; a draft of spaces and tabs alone leaves it
        // disabled.
        for (AskPart& part : out.parts)
            if (part.role == AskPart::Role::sendAnswer)
                part.enabled = !trimmedSpacesAndTabs(state(id).draft).isEmpty();
    }
    return out;
}

// Ties a press to this view's state and node and gives it two callbacks: one shows a notice, the
// other opens the answer field on the canvas. Both check that the host still exists. Without a
// canvas the second does nothing.
AskPress AskViewHost::press(const QUuid& id)
{
    const QPointer<AskViewHost> self(this);
    return AskPress{m_board, id, editState(id), m_board.state(id),
                    [self, id](const QString& text) {
                        if (self)
                            self->showNotice(id, text);
                    },
                    [self, id] {
                        if (self && self->m_canvas)
                            self->openField(id, false);
                    }};
}

std::optional<AskViewHost::PartAt> AskViewHost::partAt(Point board)
{
    // The topmost node under the point, when it is an ask whose view has a control there; a
    // pointer at rest over a large board asks on every pan and zoom, so the hover's buckets
    // find it.
    const NodeState* s = nullptr;
    if (const CanvasInteraction* interaction = m_board.interaction()) {
        s = interaction->topmostAt(board);
    } else {
        // Without an interaction to ask, the nodes are searched from the end of the order, where
        // the topmost one is, and the first hit stops the loop.
        const QList<QUuid>& ordered = m_board.orderedIDs();
        for (qsizetype i = ordered.size() - 1; i >= 0 && !s; --i) {
            const NodeState* each = m_board.state(ordered.at(i));
            if (each && each->displayFrame().contains(board))
                s = each;
        }
    }
    if (!s)
        return std::nullopt;
    const NodeKind kind = s->node().kind;
    // A topmost node of another kind ends the search, so an ask covered by it gets no press. Asks
    // in comment style have no controls on the canvas.
    if ((kind != NodeKind::question && kind != NodeKind::action) || Asks::isComment(s->node().props))
        return std::nullopt;
    const Rect frame = s->displayFrame().standardized();
    const QUuid id = s->id();
    const AskViewLayout shown = layout(id);
    // The layout counts from the frame's corner: with the frame at (100, 50), the board point
    // (130, 90) becomes (30, 40). The part found is moved back by the same offset below.
    const AskPart* part = shown.at(Point{board.x - frame.minX(), board.y - frame.minY()});
    if (!part)
        return std::nullopt;
    AskPart copy = *part;
    copy.rect = Rect{copy.rect.minX() + frame.minX(), copy.rect.minY() + frame.minY(), copy.rect.width(), copy.rect.height()};
    return PartAt{id, copy};
}

// Applies to waiting questions; for other nodes the key is declined at once and stays free for the
// caller.
bool AskViewHost::key(const QUuid& id, int key, bool inPopover, const std::function<void()>& openField)
{
    const BoardNode* node = m_board.board().node(id);
    if (!node || node->kind != NodeKind::question || Asks::status(node->props) != Asks::Status::waiting)
        return false;
    const AskViewLayout shown = layout(id, inPopover);
    const QList<const AskPart*> options = shown.all(AskPart::Role::option);
    AskViewState& view = editState(id);
    // The option the keyboard is on, -1 for none.
    const qsizetype at = view.keyOption && *view.keyOption >= 0 && *view.keyOption < options.size() ? *view.keyOption : -1;
    // An index left over from a longer list of options counts as none, so `at` can be used on
    // `options` without another check.
    AskPress pressing = press(id);
    if (openField)
        pressing.focusField = openField;
    // Shared by the keys that press something: runs the part, drops the keyboard's place if the
    // question no longer waits, then has the view redrawn.
    const auto run = [&](const AskPart& part) {
        const AskPart copy = part;
        pressing.run(copy);
        // An answered question has no options left to be on.
        const BoardNode* after = m_board.board().node(id);
        if (!after || Asks::status(after->props) != Asks::Status::waiting)
            editState(id).keyOption.reset();
        stateChanged(id);
    };
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (options.isEmpty())
            return false;
        const qsizetype last = options.size() - 1;
        // From no option, Down goes to the first and Up to the last. The ends do not wrap: with
        // three options, Down on index 2 stays at 2.
        view.keyOption = at < 0 ? (key == Qt::Key_Down ? 0 : last) : std::clamp<qsizetype>(at + (key == Qt::Key_Down ? 1 : -1), 0, last);
        stateChanged(id);
        return true;
    }
    case Qt::Key_Space:
        if (at < 0)
            return false;
        run(*options.at(at));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // When there is a button for ticked options, Return belongs to it alone. With nothing to
        // send the key is declined and does not fall through to the option the keyboard is on.
        if (const AskPart* send = shown.find(AskPart::Role::sendPicked)) {
            if (!send->enabled)
                return false;
            run(*send);
            return true;
        }
        if (at < 0)
            return false;
        run(*options.at(at));
        return true;
    case Qt::Key_Tab: {
        // The question's own closed answer field comes first; the entry for another answer stands
        // in when there is none.
        const AskPart* write = shown.find(AskPart::Role::writeIdle);
        if (!write)
            write = shown.find(AskPart::Role::otherAnswer);
        if (!write)
            return false;
        run(*write);
        return true;
    }
    case Qt::Key_Escape:
        if (view.keyOption) {
            view.keyOption.reset();
            stateChanged(id);
        }
        // In the popover the declined key travels on to `AskPopover::keyPressEvent`, which closes
        // it.
        return false;
    default:
        return false;
    }
}

bool AskViewHost::press(QWidget* canvas, Point board)
{
    // Stored before the press runs, because a control that opens a field needs the canvas as the
    // field's parent.
    m_canvas = canvas;
    const std::optional<PartAt> hit = partAt(board);
    if (!hit)
        return false;
    press(hit->id).run(hit->part);
    stateChanged(hit->id);
    return true;
}

void AskViewHost::showNotice(const QUuid& id, const QString& text)
{
    editState(id).notice = text;
    // Each notice has its own number: a timer clears only the notice it was started with,
    // also when a newer one says the same.
    const quint64 serial = ++m_noticeSerial;
    m_noticeSerials[id] = serial;
    stateChanged(id);
    const QPointer<AskViewHost> self(this);
    // The callback has to remove its own timer from the list, but the timer exists only once
    // `startSingleShot` returns, so the slot is filled in afterwards. It holds a weak pointer, as
    // a strong one would let timer and callback keep each other alive.
    auto slot = std::make_shared<std::weak_ptr<Timer>>();
    std::shared_ptr<Timer> timer(Clock::shared()
                                     .startSingleShot(noticeMs,
                                                      [self, id, serial, slot] {
                                                          if (!self)
                                                              return;
                                                          self->m_timers.removeOne(slot->lock());
                                                          // With notices at 0 and 3 seconds, the first timer
                                                          // fires at 5, finds the newer number and leaves the
                                                          // text; the second clears it at 8.
                                                          if (self->m_noticeSerials.value(id) != serial)
                                                              return;
                                                          self->m_noticeSerials.remove(id);
                                                          // Looked up with `find`, since `editState` would
                                                          // bring back the entry of an ask already removed.
                                                          const auto found = self->m_states.find(id);
                                                          if (found == self->m_states.end())
                                                              return;
                                                          found->notice.reset();
                                                          self->stateChanged(id);
                                                      })
                                     .release());
    *slot = timer;
    // The list keeps the timer running after this function returns; the destructor stops them by
    // clearing it.
    m_timers.append(timer);
}

// Editing opens the question field only while the question has no text yet. When editing ends from
// elsewhere, the text typed so far is committed and the field closed.
void AskViewHost::editingChanged(const QUuid& id)
{
    const NodeState* s = m_board.state(id);
    if (!s || s->node().kind != NodeKind::question)
        return;
    if (s->isEditing() && s->node().text().isEmpty()) {
        // Question and answer fields share one draft, so an earlier answer must not appear as the
        // question's text.
        editState(id).draft.clear();
        openField(id, true);
        stateChanged(id);
        return;
    }
    if (!s->isEditing() && m_fieldID == id && m_fieldQuestion) {
        press(id).commitQuestion();
        closeField();
        stateChanged(id);
    }
}

// The host has one field at a time. Opening it for another ask or another purpose closes the
// present one first; for the same ask and purpose it is reused.
void AskViewHost::openField(const QUuid& id, bool question)
{
    if (!m_canvas)
        return;
    if (m_fieldID != id || m_fieldQuestion != question)
        closeField();
    m_fieldID = id;
    m_fieldQuestion = question;
    if (!m_field) {
        m_field = new AskTextField(m_canvas);
        m_field->setObjectName(QStringLiteral("askField"));
        const QPointer<AskViewHost> self(this);
        connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
            editState(m_fieldID).draft = text;
            stateChanged(m_fieldID);
        });
        m_field->onReturn = [self] {
            if (!self)
                return;
            // Copied first, since `closeField` clears `m_fieldID` and the id is still needed for
            // the redraw at the end.
            const QUuid fieldID = self->m_fieldID;
            if (self->m_fieldQuestion) {
                self->press(fieldID).commitQuestion();
                // Closing comes before `endEditing`: with `m_fieldID` cleared, the resulting call
                // of `editingChanged` no longer matches and does not commit a second time.
                self->closeField();
                if (CanvasInteraction* interaction = self->m_board.interaction())
                    interaction->endEditing();
            } else {
                self->press(fieldID).answer(self->editState(fieldID).draft);
            }
            if (self)
                self->stateChanged(fieldID);
        };
        m_field->onLeave = [self] {
            // A question field ends with the node's editing, not with the loss of focus.
            if (!self || self->m_fieldQuestion)
                return;
            // Left empty, the answer field closes; with text it stays open.
            const QUuid fieldID = self->m_fieldID;
            if (self->state(fieldID).draft.isEmpty()) {
                if (NodeState* s = self->m_board.state(fieldID))
                    s->setIsLive(false);
            }
        };
    }
    m_field->setText(state(id).draft);
    const NodeState* s = m_board.state(id);
    const bool write = s && Asks::form(s->node().props) == Asks::Form::write;
    m_field->setPlaceholderText(UIText::l(question ? QStringLiteral("問いを書く")
                                          : write  ? QStringLiteral("答えを書く")
                                                   : QStringLiteral("ほかの答えを書く")));
    placeField();
    m_field->show();
    m_field->setFocus(Qt::OtherFocusReason);
    stateChanged(id);
}

// Both members are cleared and `onLeave` dropped before hiding, because hiding a focused field
// takes its focus and would otherwise call back into a half-closed state. Deletion is deferred, as
// this can run from the field's own `onReturn`. With no field open the call has no effect.
void AskViewHost::closeField()
{
    const QUuid id = m_fieldID;
    m_fieldID = {};
    if (m_field) {
        AskTextField* field = m_field;
        m_field = nullptr;
        field->onLeave = nullptr;
        field->hide();
        field->deleteLater();
    }
    // The view has to draw again the text it left out beneath the field.
    if (!id.isNull())
        stateChanged(id);
}

void AskViewHost::placeField()
{
    if (!m_field || m_fieldID.isNull())
        return;
    const NodeState* s = m_board.state(m_fieldID);
    if (!s) {
        closeField();
        return;
    }
    const AskViewLayout shown = layout(m_fieldID);
    const AskPart* part = shown.find(m_fieldQuestion ? AskPart::Role::questionField : AskPart::Role::writeOpen);
    // The field is only hidden, so it returns with its text once the layout has its part again.
    if (!part) {
        m_field->hide();
        return;
    }
    const Rect frame = s->displayFrame().standardized();
    const CanvasViewport viewport = m_board.viewport();
    Rect r = part->rect;
    // The answer field's inset, in board units and so applied before scaling. At scale 2 a part
    // 200 wide gives 160 units, or 320 on screen.
    if (!m_fieldQuestion)
        r = Rect(r.minX() + 8, r.minY(), std::max(r.width() - 8 - 20 - 12, 1.0), r.height());
    const Point topLeft = viewport.toScreen(Point{frame.minX() + r.minX(), frame.minY() + r.minY()});
    const double scale = viewport.scale;
    // The font grows with the zoom but is kept at 1 or more, as a size of zero or below is not
    // valid in Qt.
    m_field->setFont(Theme::font(std::max((m_fieldQuestion ? 13 : 12) * scale, 1.0)));
    m_field->setGeometry(int(std::lround(topLeft.x)), int(std::lround(topLeft.y)),
                         std::max(int(std::lround(r.width() * scale)), 8), std::max(int(std::lround(r.height() * scale)), 8));
    m_field->show();
}

} // namespace wexly
