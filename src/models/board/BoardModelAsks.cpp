// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelAsks.h"

#include "domain/board/AskContext.h"
#include "domain/core/Uuid.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelCaches.h"
#include "models/board/BoardModelHost.h"
#include "models/board/BoardModelMoves.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/KindIndex.h"

#include "domain/content/AskSizes.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"

#include <cmath>

namespace wexly {

namespace {

// Takes questions and action buttons through their life on the board: a node is placed, waits,
// gets an answer or a press, and can then be taken back, or be dismissed while it waits. Answering
// and pressing both end in deliver, which hands text to the host and then records it; retract
// reads that record back to learn where the text went. Edits go through the model's act with a
// summary. The waiting questions are read through a list of ids kept in the model's caches.
bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Null for an id that is not on the board and for a node of another kind, so callers need one
// check. The pointer leads into the board's own nodes; copy the node before anything that may edit
// the board.
const BoardNode* ask(const BoardModel& model, const QUuid& id)
{
    const BoardNode* node = model.board().node(id);
    return node && (node->kind == NodeKind::question || node->kind == NodeKind::action) ? node : nullptr;
}

// Hands the text over, then records it; the delivery whatever the record's fate.
Asks::Delivery deliver(BoardModel& model, const BoardNode& node, const QString& answer, const QString& summary)
{
    // One clock reading serves both the text and the record, so the two carry the same time.
    const Date now = Clock::shared().now();
    const QString text = Asks::deliveredText(node, answer, model.board(), now);
    const std::optional<Asks::Delivery> delivery = model.host().onDeliver(node, text);
    // A host that names no destination leaves the text on the board, and that is what gets
    // recorded.
    const Asks::Delivery used = delivery.value_or(Asks::Delivery::board());
    // The exact text and its destination are stored for retract to use later. The result of act is
    // not looked at, since the text has already gone out.
    model.act({BoardCommand::update(node.id, Asks::answered(answer, model.humanAuthor().displayName(), used, text, now))},
              summary);
    return used;
}

} // namespace

bool acceptsPress(const BoardModel& model)
{
    // The comparison is strict: 0.35 seconds exactly is still too soon, 0.36 passes.
    return Clock::shared().now().secondsSince2001 - model.viewportMovedAt.secondsSince2001 > 0.35;
}

std::optional<QUuid> addQuestion(BoardModel& model, Point at, Asks::Form form)
{
    if (!finite(at))
        return std::nullopt;
    // A form is stored only when it is not write, so a question without the prop is a write one.
    JSONObject props{{QStringLiteral("text"), QString()}};
    if (form != Asks::Form::write)
        props.insert(QStringLiteral("form"), toString(form));
    // The height is worked out from the props at the final width of 300, so the props must be
    // complete first. A height of 120 at (500, 400) gives a frame from (350, 340) to (650, 460),
    // centred on the point.
    const double height = Asks::questionHeight(props, 300);
    return addNode(model, NodeKind::question, props, Rect(at.x - 150, at.y - height * 0.5, 300, height), true);
}

std::optional<QUuid> addAction(BoardModel& model, const QString& label, const QString& prompt, Point at,
                               const std::optional<Author>& author)
{
    if (!finite(at))
        return std::nullopt;
    const JSONObject props{{QStringLiteral("text"), label}, {QStringLiteral("prompt"), prompt}};
    const double height = Asks::actionHeight(props, 240);
    BoardNode node;
    node.id = newUuid();
    node.kind = NodeKind::action;
    node.frame = Rect(at.x - 120, at.y - height * 0.5, 240, height);
    // The parent is found from the frame, so the frame has to be set before this.
    node.parent = containingFreeFrame(model, node.frame, {});
    node.props = props;
    node.author = author.value_or(model.humanAuthor());
    node.createdAt = node.updatedAt = Clock::shared().now();
    // A value from act means the edit was refused; then nothing is selected and no id is given
    // out.
    if (model.act({BoardCommand::create(node)}, QStringLiteral("ボタンを置く")))
        return std::nullopt;
    model.select(QList<QUuid>{node.id});
    return node.id;
}

std::optional<Asks::Delivery> answerQuestion(BoardModel& model, const QUuid& id, const QString& answer)
{
    const BoardNode* node = model.board().node(id);
    // The trimmed text is what gets delivered and stored, and an answer of nothing but spaces is
    // refused.
    const QString trimmed = answer.trimmed();
    if (!acceptsPress(model) || !node || node->kind != NodeKind::question || trimmed.isEmpty())
        return std::nullopt;
    // A copy, because deliver calls the host and then edits the board, and the pointer may not
    // outlive either.
    const BoardNode question = *node;
    return deliver(model, question, trimmed, QStringLiteral("問いに答える"));
}

std::optional<Asks::Delivery> pressAction(BoardModel& model, const QUuid& id)
{
    const BoardNode* node = model.board().node(id);
    if (!acceptsPress(model) || !node || node->kind != NodeKind::action)
        return std::nullopt;
    const BoardNode action = *node;
    const std::optional<QString> prompt = action.stringProp(u"prompt");
    // A missing or empty prompt falls back to the label: a button labelled "Build" with no prompt
    // sends "Build".
    const QString request = prompt && !prompt->isEmpty() ? *prompt : action.text();
    return deliver(model, action, request, UIText::l(QStringLiteral("「%@」を頼む"), {action.text()}));
}

std::optional<Asks::Retraction> retract(BoardModel& model, const QUuid& id)
{
    const BoardNode* found = ask(model, id);
    if (!found || Asks::status(found->props) != Asks::Status::answered)
        return std::nullopt;
    const BoardNode node = *found;
    // A missing or unreadable destination counts as the board, so the host is not asked in that
    // case.
    const Asks::Delivery delivery = Asks::Delivery::from(node.stringProp(u"deliveredTo")).value_or(Asks::Delivery::board());
    // Without the delivered text the bare answer is used, and failing that an empty string.
    const QString text = node.stringProp(u"delivered").value_or(node.stringProp(u"answer").value_or(QString()));
    // Text that stayed on the board has no receiver to take it back from, so it counts as
    // withdrawn.
    bool withdrawn = true;
    if (delivery.kind != Asks::Delivery::Kind::board)
        withdrawn = model.host().onRetract(node, delivery, text);
    // The board's record is taken back even when the host could not withdraw the text; only the
    // returned value tells the two apart.
    model.act({BoardCommand::update(id, Asks::retracted())}, node.kind == NodeKind::question
                                                                 ? QStringLiteral("答えを取り消す")
                                                                 : QStringLiteral("頼みを取り消す"));
    return withdrawn ? Asks::Retraction::withdrawn() : Asks::Retraction::alreadyDelivered(delivery);
}

void dismissAsk(BoardModel& model, const QUuid& id)
{
    const BoardNode* node = ask(model, id);
    // An ask that is no longer waiting stays on the board with its record.
    if (!node || Asks::status(node->props) != Asks::Status::waiting)
        return;
    model.act({BoardCommand::delete_({id})}, node->kind == NodeKind::question ? QStringLiteral("問いを片づける")
                                                                            : QStringLiteral("提案を片づける"));
}

void setQuestionDisplay(BoardModel& model, const QUuid& id, bool comment)
{
    const BoardNode* node = model.board().node(id);
    if (!node || node->kind != NodeKind::question || model.board().isPinned(id))
        return;
    // The top left corner stays put either way. Expanding sets the width back to 300 and keeps the
    // current height.
    const Rect frame = comment ? Rect(node->frame.origin, Size{32, 32})
                               : Rect(node->frame.origin, Size{300, node->frame.height()});
    model.setOpenAskID(std::nullopt);
    // The display and the frame go in one update, so neither is changed without the other.
    model.act({BoardCommand::update(id, JSONObject{{QStringLiteral("display"), comment ? "comment" : "inline"}}, frame)},
              comment ? QStringLiteral("問いをコメント表示にする") : QStringLiteral("問いを展開する"));
}

namespace {

// Looked up once for each kind index: the tray counts them after every board change, and a
// lookup after a change may index the whole node list again.
const QList<QUuid>& waitingQuestionIDs(BoardModel& model)
{
    const quint64 kinds = model.kindsGeneration();
    std::optional<BoardModelCaches::WaitingQuestionsCache>& cache = model.caches().waitingQuestionsCache;
    // The list is rebuilt only when the generation differs from the one it was read at.
    if (!cache || cache->kinds != kinds) {
        BoardModelCaches::WaitingQuestionsCache fresh{kinds, {}};
        for (const QUuid& id : model.kindIndex().waiting) {
            // The index holds waiting action buttons too, so the kind is checked here; ids no
            // longer on the board are dropped.
            if (const BoardNode* node = model.board().node(id); node && node->kind == NodeKind::question)
                fresh.ids.append(id);
        }
        cache = std::move(fresh);
    }
    // The reference leads into the model's cache and holds only until the list is next rebuilt.
    return cache->ids;
}

} // namespace

QList<BoardNode> waitingQuestions(BoardModel& model)
{
    QList<BoardNode> out;
    for (const QUuid& id : waitingQuestionIDs(model)) {
        // Only ids are cached, so each node is read from the board now and shows its present
        // content.
        if (const BoardNode* node = model.board().node(id))
            out.append(*node);
    }
    return out;
}

qsizetype waitingQuestionCount(BoardModel& model) { return waitingQuestionIDs(model).size(); }

} // namespace wexly
