// SPDX-License-Identifier: GPL-3.0-or-later
// Probes that drive the canvas the way a pointer would: ports and connections, snapping and
// resizing held open, the text tool with typing, and the comment interface's states.
#include "app/harness/VisualProbe.h"

#include "app/harness/DebugSnapshot.h"
#include "app/harness/HarnessTasks.h"

#include "domain/board/Board.h"
#include "domain/board/BoardComments.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelComments.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/CommentState.h"
#include "models/board/NodeState.h"

#include <QtCore/QPointer>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

#include <memory>

namespace wexly::VisualProbe {

namespace {


// Does nothing when the model has no interaction, so the probes need not check for one first.
void hover(BoardModel& model, Point at)
{
    if (CanvasInteraction* interaction = model.interaction())
        interaction->hover(at);
}

// The ports sit at the middle of an edge. For a card at (400, 400) sized 180 by 96, the right one
// is (580, 448) and the bottom one (490, 496).
Point rightPort(const Rect& frame) { return {frame.maxX(), frame.midY()}; }
Point bottomPort(const Rect& frame) { return {frame.midX(), frame.maxY()}; }

// A number as a floating-point value prints: always with a fraction ("420.0").
QString decimal(double value)
{
    // The shortest digits that read back as the same double, so 0.1 prints as 0.1. A whole number
    // comes out without a point, 420 for instance, and gets ".0" below. An "e", "n" or "i" marks
    // an exponent, nan or inf, which stay as they are.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

QString rectText(const Rect& r)
{
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(decimal(r.minX()), decimal(r.minY()), decimal(r.width()), decimal(r.height()));
}

// "[windows] […]": each window's title, visibility and frame size, in window-list order.
QString windowSizesLine()
{
    QStringList entries;
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        const QRect frame = window->frameGeometry();
        entries.append(QStringLiteral("%1:%2:%3×%4")
                           .arg(window->title(), window->isVisible() ? QStringLiteral("true") : QStringLiteral("false"))
                           .arg(frame.width())
                           .arg(frame.height()));
    }
    return QStringLiteral("[windows] ") + DebugSnapshot::printedEntries(entries) + u'\n';
}

// Knows only the two multi-line Qt editors and counts neither when it is read-only. A single-line
// field gives false.
bool isEditableText(const QWidget* widget)
{
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget))
        return !edit->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    return false;
}

// The window's focused text view, else its first editable one under 400 points high.
QWidget* textViewOf(QWidget* window)
{
    if (QWidget* focus = window->focusWidget(); focus && isEditableText(focus))
        return focus;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (isEditableText(widget) && widget->isVisible() && widget->height() < 400)
            return widget;
    }
    return nullptr;
}

// The text tool's click at (420, 480), which places a text box and opens its editor.
bool placeText(BoardModel& model)
{
    // Returning false tells the caller that nothing was placed. A press and release at one and the
    // same point make the drag a click, and the tool has to be set before it, because the click
    // acts through the current tool.
    CanvasInteraction* interaction = model.interaction();
    if (!interaction)
        return false;
    interaction->setTool(CanvasTool::text, false);
    drive(model, Point{420, 480}, Point{420, 480}, true, false);
    return true;
}

// Checks every 50 ms, 40 times at most, whether the node's live preview is wider than 20.
void awaitPreview(QPointer<BoardModel> guard, QUuid id, std::function<void(bool)> then)
{
    auto check = std::make_shared<std::function<void(int)>>();
    *check = [guard, id, then = std::move(then), check](int done) {
        // The state is looked up afresh on each check, because the model or the node can go while
        // the timer waits. Either then counts as not arrived.
        const NodeState* state = guard ? guard->state(id) : nullptr;
        const bool arrived = state && state->previewFrame() && state->previewFrame()->width() > 20;
        // done counts from 0, so the 40th check has done at 39. With 50 ms before each one, the
        // wait gives up after about two seconds and reports false.
        if (arrived || done + 1 >= 40) {
            then(arrived);
            // Lets go of itself once the last check has run.
            *check = nullptr;
            return;
        }
        HarnessTasks::after(50, [check, done] {
            if (*check)
                (*check)(done + 1);
        });
    };
    HarnessTasks::after(50, [check] { (*check)(0); });
}

} // namespace

// The pointer goes over the first card, then onto its port, and only then presses, in the order a
// hand would do it. The drag ends 40 right of the second card's left edge and 20 below its middle,
// which is within a card of ordinary size. With release false the connection stays in progress.
void connectDrag(BoardModel& model, bool release)
{
    const auto cards = twoCards(model);
    if (!cards)
        return;
    const Rect a = cards->first.frame, b = cards->second.frame;
    hover(model, a.center());
    hover(model, rightPort(a));
    drive(model, rightPort(a), Point{b.minX() + 40, b.midY() + 20}, release, false);
}

void connectToEmpty(BoardModel& model)
{
    const auto cards = twoCards(model);
    if (!cards)
        return;
    const Rect a = cards->first.frame;
    // The drag is left held 120 to the right of the port and 160 below it: from a bottom port at
    // (490, 496) it ends at (610, 656). The point is not checked for being empty, so the cards'
    // layout has to leave room there.
    const Point port = bottomPort(a);
    hover(model, a.center());
    hover(model, port);
    drive(model, port, Point{port.x + 120, port.y + 160}, false, false);
}

void hoverPort(BoardModel& model)
{
    const auto cards = twoCards(model);
    if (!cards)
        return;
    const Rect a = cards->first.frame;
    hover(model, a.center());
    // Two units in from the edge is still over the card, yet almost on its right port.
    hover(model, Point{a.maxX() - 2, a.midY()});
}

void connectToFrame(BoardModel& model)
{
    const std::optional<BoardNode> note = loose(model);
    // The frame is looked for only once there is a note to start from; lacking either, the board
    // is left untouched.
    const std::optional<BoardNode> frame = note ? firstFreeFrame(model) : std::nullopt;
    if (!note || !frame)
        return;
    hover(model, note->frame.center());
    hover(model, rightPort(note->frame));
    // Ends at the frame's centre without a release, so the held connection over the frame can be
    // captured.
    drive(model, rightPort(note->frame), frame->frame.center(), false, false);
}

void portClick(BoardModel& model)
{
    seedBoard(model,
              {probeNode(NodeKind::note, Rect(400, 400, 180, 96), std::nullopt,
                         textProps({{"text", "最初の考え"}, {"color", "blue"}}), model.humanAuthor())},
              QStringLiteral("確認用"));
    // These points follow from the note seeded above: its centre is (400 + 90, 400 + 48) = (490,
    // 448) and its right port (580, 448). Moving the note means changing them too. The drive
    // starts and ends on the port with a release, which makes it a click.
    hover(model, Point{490, 448});
    hover(model, Point{580, 448});
    drive(model, Point{580, 448}, Point{580, 448}, true, false);
}

void snapMove(BoardModel& model)
{
    const Author& author = model.humanAuthor();
    seedBoard(model,
              {probeNode(NodeKind::note, Rect(300, 300, 180, 96), std::nullopt, textProps({{"text", "基準"}}), author),
               probeNode(NodeKind::note, Rect(640, 420, 180, 96), std::nullopt,
                         textProps({{"text", "動かす"}, {"color", "blue"}}), author),
               probeNode(NodeKind::note, Rect(300, 520, 180, 120), std::nullopt,
                         textProps({{"text", "左端の基準"}, {"color", "green"}}), author)},
              QStringLiteral("確認用"));
    // Takes the second note by its centre and moves it 115 up, from a top of 420 to 305. That is 5
    // short of the first note's top at 300, a near miss for snapping to act on, and the drag stays
    // held.
    drive(model, Point{730, 468}, Point{730, 353}, false, false);
}

void snapGap(BoardModel& model)
{
    const Author& author = model.humanAuthor();
    seedBoard(model,
              {probeNode(NodeKind::note, Rect(240, 300, 160, 96), std::nullopt, textProps({{"text", "左"}}), author),
               probeNode(NodeKind::note, Rect(800, 300, 160, 96), std::nullopt, textProps({{"text", "右"}}), author),
               probeNode(NodeKind::note, Rect(500, 520, 160, 96), std::nullopt,
                         textProps({{"text", "間へ"}, {"color", "pink"}}), author)},
              QStringLiteral("確認用"));
    // The outer notes leave a gap from 400 to 800. A note 160 wide is centred there at x 520, with
    // 120 on both sides. The drag moves the third note by (14, -216), to (514, 304): 6 off the
    // even spacing and 4 off the shared top at 300. It stays held.
    drive(model, Point{580, 568}, Point{594, 352}, false, false);
}

void sideResize(BoardModel& model)
{
    const BoardNode note =
        probeNode(NodeKind::note, Rect(400, 400, 200, 120), std::nullopt, textProps({{"text", "辺で広げる"}}), model.humanAuthor());
    seedBoard(model, {note}, QStringLiteral("確認用"));
    // The note is kept in a variable because its id is needed here, after seeding. It is selected
    // before the pointer moves, so the drag starts on a selected element.
    model.select(QList<QUuid>{note.id});
    hover(model, Point{600, 420});
    // x 600 is the right edge, and y 420 lies 40 above its middle at 460, where rightPort would
    // be, so the side is grabbed and not the port. Pulling 120 to the right would take a width of
    // 200 to 320; the 50 downward add a movement across that direction.
    drive(model, Point{600, 420}, Point{720, 470}, false, false);
}

void nestFrames(BoardModel& model)
{
    const Author& author = model.humanAuthor();
    const BoardNode outer = probeNode(NodeKind::frame, Rect(240, 200, 640, 420), std::nullopt,
                                      textProps({{"title", "段階"}, {"layout", "free"}}), author);
    const BoardNode inner =
        probeNode(NodeKind::frame, Rect(280, 250, 360, 200), outer.id, textProps({{"title", "観点"}, {"layout", "row"}}), author);
    // The ids of the two frames tie the levels together: the inner frame and one note name the
    // outer frame as parent, the other two notes name the inner one. Parents are listed ahead of
    // their children.
    seedBoard(model,
              {outer, inner,
               probeNode(NodeKind::note, Rect(300, 280, 140, 90), inner.id, textProps({{"text", "速さ"}}), author),
               probeNode(NodeKind::note, Rect(460, 280, 140, 90), inner.id,
                         textProps({{"text", "正しさ"}, {"color", "green"}}), author),
               probeNode(NodeKind::note, Rect(300, 500, 160, 90), outer.id,
                         textProps({{"text", "外側の付箋"}, {"color", "blue"}}), author)},
              QStringLiteral("確認用"));
    model.select(QList<QUuid>{outer.id});
    // (800, 560) is within the outer frame, which reaches to (880, 620), and clear of its
    // contents: the inner frame ends at (640, 450) and the outer note at (460, 590). The press
    // thus lands on the frame itself, which is then dragged by (60, 40) and held.
    drive(model, Point{800, 560}, Point{860, 600}, false, false);
}

// Runs as a chain of timers: place the box, type after 400 ms, wait for the preview, and with
// finish set, end the editing and log what is left on the board. Empty typing stops after the
// placing and leaves the editor open. The node is followed by its id, as pointers into the model
// may not last from one stage to the next.
void textClick(BoardModel& model, const QString& typing, bool finish, const std::optional<QString>& windowTitle)
{
    if (!placeText(model) || typing.isEmpty())
        return;
    const std::optional<QUuid> editing = model.interaction()->editingID();
    if (!editing)
        return;
    QPointer<BoardModel> guard = &model;
    const QUuid id = *editing;
    HarnessTasks::after(400, [guard, id, typing, finish, windowTitle] {
        DebugSnapshot::log(windowSizesLine());
        QWidget* window = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            // Without a title no window can match, so the missing field is logged. The chain goes
            // on regardless and still reports the preview.
            if (windowTitle && top->isVisible() && top->windowTitle() == *windowTitle) {
                window = top;
                break;
            }
        }
        QWidget* view = window ? textViewOf(window) : nullptr;
        if (!view) {
            DebugSnapshot::log(QStringLiteral("[text] 入力欄が見つからない\n"));
        } else {
            view->setFocus(Qt::OtherFocusReason);
            // Typed input, at the start of the empty editor.
            if (auto* edit = qobject_cast<QTextEdit*>(view))
                edit->moveCursor(QTextCursor::Start);
            // A commit string is how an input method delivers finished text, so this also works
            // for characters that have no key of their own.
            QInputMethodEvent typed;
            typed.setCommitString(typing);
            QApplication::sendEvent(view, &typed);
        }
        awaitPreview(guard, id, [guard, id, finish](bool arrived) {
            // Looked up again, since the wait can end with the model or node gone. The preview
            // then prints as "-".
            const NodeState* state = guard ? guard->state(id) : nullptr;
            const std::optional<Rect> preview = state ? state->previewFrame() : std::nullopt;
            DebugSnapshot::log(QStringLiteral("[text] 編集中 preview=%1 届いた=%2\n")
                                   .arg(preview ? rectText(*preview) : QStringLiteral("-"),
                                        arrived ? QStringLiteral("true") : QStringLiteral("false")));
            if (!finish)
                return;
            // The editing ends only after the preview has been logged, so the trace holds the size
            // during editing as well as the final one.
            HarnessTasks::after(200, [guard, id] {
                if (!guard)
                    return;
                if (CanvasInteraction* interaction = guard->interaction())
                    interaction->endEditing();
                HarnessTasks::after(300, [guard, id] {
                    const BoardNode* node = guard ? guard->board().node(id) : nullptr;
                    // Stays as the result when the node is no longer on the board or the model
                    // itself has gone.
                    QString result = QStringLiteral("消えた");
                    if (node) {
                        // find gives a null pointer for a missing property. A sizing that is
                        // missing or not a string prints as "-".
                        const JSONValue* sizing = node->props.find(u"sizing");
                        result = QStringLiteral("text=%1 frame=%2 sizing=%3")
                                     .arg(node->text(), rectText(node->frame),
                                          sizing && sizing->isString() ? sizing->string() : QStringLiteral("-"));
                    }
                    DebugSnapshot::log(QStringLiteral("[text] ") + result + u'\n');
                });
            });
        });
    });
}

// Compares the board's node count before the click, right after it and after the editing has
// ended, plus the history's length at both ends. A log of 3 → 4 → 3 with 5 → 5 means that the
// empty box went away and left no history entry.
void textEmpty(BoardModel& model)
{
    const qsizetype before = model.board().nodes.size();
    const qsizetype history = model.activities().size();
    if (!placeText(model))
        return;
    const qsizetype placed = model.board().nodes.size();
    QPointer<BoardModel> guard = &model;
    HarnessTasks::after(300, [guard, before, history, placed] {
        if (!guard)
            return;
        if (CanvasInteraction* interaction = guard->interaction())
            interaction->endEditing();
        // The final counts are taken 300 ms after the editing ends, which leaves time for work
        // that it queues.
        HarnessTasks::after(300, [guard, before, history, placed] {
            if (!guard)
                return;
            DebugSnapshot::log(QStringLiteral("[text-empty] 要素 %1 → 置いた直後 %2 → 離れた後 %3、履歴 %4 → %5\n")
                                   .arg(before)
                                   .arg(placed)
                                   .arg(guard->board().nodes.size())
                                   .arg(history)
                                   .arg(guard->activities().size()));
        });
    });
}

// Seeds two elements and three threads that are the same for every variant, then brings up one
// state of the comment interface on top. An unknown variant is no error: it opens the first
// thread, as the last branch does.
void commentProbe(BoardModel& model, const QString& variant)
{
    const Author person = Author::human(QStringLiteral("Vey"));
    const Author ai = Author::agent(QUuid::createUuid(), QStringLiteral("Wexly AI"));
    const BoardNode plan =
        probeNode(NodeKind::note, Rect(320, 260, 180, 120), std::nullopt, textProps({{"text", "月額プラン"}}), person);
    const BoardNode payment =
        probeNode(NodeKind::frame, Rect(600, 220, 360, 240), std::nullopt, textProps({{"title", "決済"}}), person);
    seedBoard(model, {plan, payment}, QStringLiteral("置く"));

    (void)model.changeComments([&](Board& board) {
        // The point is the note's top-right corner: 320 + 180 = 500, at its top of 260. The
        // replies below need this thread's id, so the change is given up with false if the thread
        // was not made.
        const std::optional<BoardComment> first = addComment(board, QStringLiteral("ここは税込み？ 年額も並べたい"), person,
                                                             Point{500, 260}, plan.id, false);
        if (!first)
            return false;
        (void)reply(board, first->id, QStringLiteral("税込みです。年額の付箋を右に足しました"), ai, false);
        (void)reply(board, first->id, QStringLiteral("ありがとう。割引率も"), person, false);
        (void)addComment(board, QStringLiteral("この枠の名前、もっと具体的に"), person, Point{720, 280},
                         payment.id, false);
        (void)addComment(board, QStringLiteral("ここに凡例を置く？"), ai, Point{340, 520}, std::nullopt, false);
        return true;
    });
    // Clears whatever seeding may have selected, so a selection seen in a capture comes from the
    // variant.
    model.select(QList<QUuid>{});

    CommentState& comments = model.comments();
    // Adds the question at the frame's top-right corner, (600 + 360, 220). It takes the board as a
    // parameter because it has to run inside changeComments; two variants share it.
    const auto asking = [&](Board& board) {
        return addComment(board, QStringLiteral("返金はどこで扱う？"), person, Point{960, 220},
                          payment.id, true);
    };
    // Takes the last entry of the list, so it finds the question just asked only as long as new
    // threads are appended. An empty list gives no id.
    const auto lastThread = [&]() -> std::optional<QUuid> {
        const QList<BoardComment>& all = model.board().comments;
        return all.isEmpty() ? std::nullopt : std::optional(all.last().id);
    };
    if (variant == u"tool") {
        if (CanvasInteraction* interaction = model.interaction()) {
            interaction->setTool(CanvasTool::comment, false);
            // The point lies within the frame, which spans 600 to 960 across and 220 to 460 down,
            // so the comment tool is shown hovering over an element.
            interaction->hover(Point{840, 420});
        }
    } else if (variant == u"compose") {
        model.select(QList<QUuid>{payment.id});
        beginCommentOnSelection(model);
        // The frame holds the open thread seeded above, so the selection's rule opened that
        // one; the composer is what this state shows: a new draft at the frame's top-right.
        const BoardNode* seeded = nullptr;
        // Searched on the board so that the draft is made only if the frame is really there. The
        // pointer leads into the board's own list and is used at once, before anything can change
        // the nodes.
        for (const BoardNode& node : model.board().nodes)
            if (node.id == payment.id)
                seeded = &node;
        if (!comments.commentDraft() && seeded) {
            const NodeState* state = model.state(payment.id);
            // The displayed frame is preferred, because the canvas may be showing the element
            // somewhere other than where it is stored. The stored frame, standardized, stands in
            // when there is no state.
            const Rect frame = state ? state->displayFrame() : seeded->frame.standardized();
            comments.setOpenCommentID(std::nullopt);
            comments.setCommentDraft(
                CommentState::CommentDraft{{frame.maxX(), frame.minY()}, payment.id, {}, CommentIntent::comment});
        }
        // Covers the case where no draft came about: the thread opened by the selection is closed
        // all the same, so this variant never shows one in place of the composer.
        if (!comments.commentDraft())
            comments.setOpenCommentID(std::nullopt);
    } else if (variant == u"work") {
        (void)model.changeComments([&](Board& board) {
            // Question, reply and work are added within one change, so the thread's id can be used
            // straight away. Without a thread the change returns false and nothing more is added.
            const std::optional<BoardComment> thread = asking(board);
            if (!thread)
                return false;
            (void)reply(board, thread->id, QStringLiteral("この枠には返金の流れがありません。決済の付箋は購入までです。"), ai,
                        false);
            (void)setCommentWork(board, thread->id, QStringLiteral("決済の枠に返金の流れを図で足す"), std::nullopt);
            return true;
        });
        // Opened only after the change is complete, because lastThread reads the model's board and
        // not the one being edited.
        comments.setOpenCommentID(lastThread());
    } else if (variant == u"answering") {
        (void)model.changeComments([&](Board& board) { return asking(board).has_value(); });
        if (const std::optional<QUuid> last = lastThread()) {
            // The set is copied, extended and put back, so ids that are already being answered are
            // kept.
            IdSet answering = comments.answeringComments();
            answering.insert(*last);
            comments.setAnsweringComments(answering);
            comments.setOpenCommentID(last);
        }
    } else {
        const QList<BoardComment>& all = model.board().comments;
        // Passing no id when the list is empty leaves no thread open.
        comments.setOpenCommentID(all.isEmpty() ? std::nullopt : std::optional(all.first().id));
    }
}

} // namespace wexly::VisualProbe
