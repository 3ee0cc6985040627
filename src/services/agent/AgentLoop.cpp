// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/agent/AgentRunner.h"

#include "domain/board/Board.h"
#include "domain/core/Uuid.h"
#include "domain/session/SessionText.h"
#include "domain/core/TextControls.h"
#include "services/ai/ModelProvider.h"
#include "services/ai/ProviderErrorText.h"
#include "services/ai/UsageLedger.h"
#include "services/platform/Clock.h"
#include "services/project/AIExclusion.h"
#include "services/tools/BoardToolHost.h"
#include "services/tools/BoardRenderTool.h"
#include "services/tools/BoardTools.h"
#include "services/tools/CommandRun.h"
#include "services/tools/CommandTool.h"
#include "services/tools/FileEditTools.h"
#include "services/tools/SlideRenderTool.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <algorithm>
#include <cmath>
#include <deque>

namespace wexly {

namespace {

// Rounds count from 0, so the last regular one is 149. A retry after an empty reply uses up a
// round too.
constexpr int roundLimit = 150;
// One of three limits on the estimated tokens of `turns`. Above 110,000 a round starts by
// compacting them, above 140,000 the model is told once to come to an end, and from 170,001 a
// reply that wants to go on leads to wrapUp().
constexpr qint64 compactAbove = 110000;
constexpr qsizetype keptTurns = 6;
constexpr qint64 sizeNoteAbove = 140000;
// Gives the same note by round count even in a small conversation, with four regular rounds left
// after it (146 to 149).
constexpr int sizeNoteRound = 145;
constexpr qint64 wrapUpFrom = 170001;
// In dollars and strictly above: a run that has cost exactly 1.00 goes on without a question.
constexpr double costQuestionAbove = 1.0;
// Counted over the whole run, not in a row: two empty replies are asked for again, and the third
// ends the run with an error row.
constexpr int emptyRetries = 2;
constexpr qint64 rowRefreshMs = 250;
// Cuts only the output shown in the command's row. The text for the model is built from the uncut
// result by CommandTool::resultText().
constexpr qsizetype rowOutputLimit = 60000;


// Text of the error result the model gets after a refusal: what was refused, what not to do, and
// that it should go on another way or ask. `thing` must be UTF-8.
QString denied(const QString& what, const char* thing)
{
    return QStringLiteral("人が許可しなかった（") + what + QStringLiteral("）。") + QString::fromUtf8(thing) +
           QStringLiteral("別の進め方で続けるか、どうしたいかを聞く");
}

} // namespace

namespace {
void dropStream(AgentRunner::Run& run);

// Whether one of the results answers the call.
bool answers(const QList<ContentBlock>& results, const QString& id)
{
    // A call is answered either by text or by pictures. Looking at one kind only would make a
    // rendered board's call seem open, and roundEnded() would drop it from the turn.
    return std::any_of(results.cbegin(), results.cend(), [&](const ContentBlock& block) {
        const auto* result = block.as<ContentBlock::ToolResult>();
        const auto* images = block.as<ContentBlock::ToolResultImages>();
        return (result && result->toolUseID == id) || (images && images->toolUseID == id);
    });
}
} // namespace

// State of one prompt, from send() to the end of the run. Tool callbacks share ownership, so a run
// can outlive its place as m_current: after stop() it still has to unwind while a new run may have
// begun. Whatever touches the runner's state therefore asks isCurrent() first, and `over` lets a
// run end only once.
struct AgentRunner::Run {
    // Holds either an event or the end of the stream. Both pass through one queue, so the end is
    // handled only after the events that came before it, even when a tool held them up.
    struct Item {
        std::optional<ModelEvent> event;
        std::optional<StreamEnd> end;
    };

    quint64 generation = 0;
    ChatMessage message;
    BoardToolHost* host = nullptr;
    QPointer<QObject> hostObject; // set when the host is a QObject
    // Tells a deleted QObject host from one that is no QObject, as hostObject is null for both. A
    // host of the second sort must outlive the run, because hostGone() cannot notice its end.
    bool hostIsObject = false;
    Author author;
    QString systemPrompt;
    QList<ToolDefinition> tools;
    // Only spending from this moment on counts towards the cost question.
    Date start;
    int round = 0;
    int retries = 0;
    bool sizeNoted = false;
    bool costAsked = false;
    // Nodes made by create_nodes during the whole run. finishRun() brings them into view.
    QList<QUuid> placed;
    // Set by a board tool or by the cost check. The round still runs to its end, then roundEnded()
    // shows the question and closes the run instead of sending another request.
    std::optional<BoardTools::Question> question;

    // The round under way.
    QString text;
    // Calls in the order they arrived, each added before its tool runs. `results` gets the
    // matching answer only when the tool has replied.
    QList<ContentBlock> toolUses;
    QList<ContentBlock> results;
    std::optional<ModelEvent::TurnCompleted> completed;
    std::unique_ptr<ModelStream> stream;
    std::deque<Item> queue;
    // True while a tool runs or waits for permission. pump() leaves later items in the queue
    // meanwhile, so tools run one after the other in the order of the calls.
    bool busy = false;
    // Marks the closing round asked for by wrapUp(): tool calls are refused instead of run, and
    // the end of the stream ends the run.
    bool wrappingUp = false;

    QPointer<CommandRun> command;
    // Only a request to end: the run is finished later by unwind(), once the tool, command or
    // stream under way has given control back.
    bool cancelled = false;
    bool over = false;
};

namespace {

// A stream may be let go from inside its own signal: it goes from the event loop, silenced.
void dropStream(AgentRunner::Run& run)
{
    if (!run.stream)
        return;
    ModelStream* stream = run.stream.release();
    stream->disconnect();
    stream->deleteLater();
}

} // namespace

AgentRunner::AgentRunner(QUuid sessionID, std::shared_ptr<ModelProvider> provider, QString model, QObject* parent)
    : QObject(parent), m_sessionID(sessionID), m_provider(std::move(provider)), m_model(std::move(model))
{
}

AgentRunner::~AgentRunner()
{
    // A runner dropped by its owner ends its run quietly.
    if (m_current) {
        m_current->cancelled = true;
        // Set before the command is stopped, so that a callback coming out of that stop finds
        // unwind() with nothing left to do.
        m_current->over = true;
        dropStream(*m_current);
        if (m_current->command)
            m_current->command->stop();
    }
}

QString AgentRunner::visibleCommand(const QString& command)
{
    QString out;
    out.reserve(command.size());
    for (QChar c : command) {
        const char16_t u = c.unicode();
        const bool hidden = isControlCharacter(u) || isDirectionalFormatting(u);
        if (hidden)
            out += QStringLiteral("\\u") + QString::number(u, 16).toUpper().rightJustified(4, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// False for a run that stop() has detached, even while it is still unwinding.
bool AgentRunner::isCurrent(const Run& run) const { return m_current.get() == &run; }

bool AgentRunner::hostGone(const Run& run) const { return run.hostIsObject && !run.hostObject; }

// Hands over the whole message each time, not the difference. Unlike setState() it also speaks for
// a detached run, whose message still needs its closing row.
void AgentRunner::report(Run& run)
{
    if (onMessageUpdate)
        onMessageUpdate(run.message);
}

// Silent for a detached run: its late "running" or "idle" would otherwise overwrite the state of
// the run that followed it.
void AgentRunner::setState(Run& run, SessionState state)
{
    if (isCurrent(run) && onStateChange)
        onStateChange(state);
}

void AgentRunner::send(const QString& prompt, const QStringList& contextChips, BoardToolHost* host,
                       const Author& author, const QString& systemPrompt)
{
    // A prompt sent while a run is under way is dropped without a word and leaves the conversation
    // untouched.
    if (m_current || !host)
        return;
    QString text = prompt;
    if (!contextChips.isEmpty())
        text += QStringLiteral("\n\n[文脈] ") + contextChips.join(QStringLiteral(" / "));
    // The prompt joins the conversation before the run exists, so it stays there even when the run
    // fails or is stopped.
    turns.append(ChatTurn{ChatRole::user, {ContentBlock::text(text)}});

    auto run = std::make_shared<Run>();
    run->generation = ++m_generation;
    run->message = ChatMessage(ChatMessage::Role::assistant, QString(), {}, std::nullopt, std::nullopt, true);
    run->message.model = m_model;
    run->host = host;
    if (QObject* object = dynamic_cast<QObject*>(host)) {
        run->hostObject = object;
        run->hostIsObject = true;
    }
    run->author = author;
    run->systemPrompt = systemPrompt;
    run->tools = BoardTools::definitions() + FileEditTools::definitions();
    run->tools.append(CommandTool::definition());
    run->start = Clock::shared().now();
    m_current = run;
    setState(*run, SessionState::running);
    report(*run);
    QPointer<AgentRunner> self(this);
    // The first round starts from the event loop, so send() returns before there is a stream. A
    // stop() in between only sets `cancelled`, and startRound() then unwinds.
    QTimer::singleShot(0, this, [self, run] {
        if (self)
            self->startRound(run);
    });
}

void AgentRunner::stop()
{
    const std::shared_ptr<Run> run = m_current;
    if (run) {
        run->cancelled = true;
        // Detached first, so that the steps below cannot report a state for this run and the idle
        // state comes from here alone. From this point send() accepts a new prompt.
        m_current.reset();
    }
    // Denying the open question reaches the tool that waits for it. Its callback sees `cancelled`
    // and unwinds instead of answering the model.
    resolvePermission(PermissionAsk::Decision::deny, std::nullopt);
    if (onStateChange)
        onStateChange(SessionState::idle);
    if (!run)
        return;
    if (run->command) {
        run->command->stop();
        return; // the run unwinds when the command has ended
    }
    // A busy run is left alone, because the callback of its tool will see `cancelled` and unwind.
    // Without a stream the first startRound() is still due and does the same.
    if (run->stream && !run->busy) {
        dropStream(*run);
        QPointer<AgentRunner> self(this);
        QTimer::singleShot(0, this, [self, run] {
            if (self)
                self->unwind(run);
        });
    }
}

void AgentRunner::resolvePermission(PermissionAsk::Decision decision, const std::optional<QUuid>& id)
{
    // With an id, only the card on show can be decided, so an answer to an older card is ignored.
    // Without one, whatever waits is decided.
    if (!m_pendingPermission || (id && *id != m_pendingPermission->partID))
        return;
    Waiting waiting = std::move(*m_pendingPermission);
    // Emptied before resuming: the resumed tool may finish at once and the next one ask in turn,
    // and clearing afterwards would erase that new question.
    m_pendingPermission.reset();
    if (waiting.run.lock())
        waiting.resume(decision);
}

void AgentRunner::startRound(const std::shared_ptr<Run>& run)
{
    if (run->over)
        return;
    if (run->cancelled || hostGone(*run))
        return unwind(run);
    // A conversation saved or cut with a call left open would be refused from here on.
    turns = pairedToolCalls(turns);
    // Replaces the stored conversation itself, not just the copy for this request, so later rounds
    // build on the shortened form.
    if (estimatedTokens(turns) > compactAbove)
        turns = compacted(turns, keptTurns);
    const ModelRequest request{m_model, run->systemPrompt, turns, run->tools, 16000, QStringLiteral("chat"),
                               std::nullopt, true};
    // Only the fields of the round are cleared. The counters, the one-time flags and `placed`
    // belong to the whole run.
    run->text.clear();
    run->toolUses.clear();
    run->results.clear();
    run->completed.reset();
    run->queue.clear();
    // pump() has already let go of the previous stream, so this assignment destroys none from
    // inside its own signal.
    run->stream = m_provider->stream(request);
    QPointer<AgentRunner> self(this);
    // The run owns the stream. A strong reference held by the stream's connections would keep both
    // alive through each other.
    std::weak_ptr<Run> weak = run;
    connect(run->stream.get(), &ModelStream::arrived, this, [self, weak](const ModelEvent& event) {
        if (const std::shared_ptr<Run> run = weak.lock(); run && self) {
            run->queue.push_back({event, std::nullopt});
            self->pump(run);
        }
    });
    connect(run->stream.get(), &ModelStream::ended, this, [self, weak](const StreamEnd& end) {
        if (const std::shared_ptr<Run> run = weak.lock(); run && self) {
            run->queue.push_back({std::nullopt, end});
            self->pump(run);
        }
    });
}

void AgentRunner::pump(const std::shared_ptr<Run>& run)
{
    // The conditions are checked anew for each item, since handling one can start a tool or end
    // the run. A tool that answers at once calls pump() from inside this loop; the inner call
    // works through the queue, and the outer one then finds it empty, busy or over.
    while (!run->busy && !run->over && !run->queue.empty()) {
        if (run->cancelled || hostGone(*run))
            return unwind(run);
        // Taken out of the queue before it is handled: nested calls pop further items and
        // startRound() clears the queue, which would leave a reference dangling.
        const Run::Item item = std::move(run->queue.front());
        run->queue.pop_front();
        if (item.end) {
            // The stream is done; it is let go from the event loop, outside its own signal.
            dropStream(*run);
            if (item.end->kind != StreamEnd::Kind::finished)
                return fail(run, errorDescription(*item.end));
            if (run->wrappingUp) {
                run->wrappingUp = false;
                QList<ContentBlock> content = run->completed ? run->completed->content : QList<ContentBlock>{};
                if (content.isEmpty() && !run->text.isEmpty())
                    content = {ContentBlock::text(run->text)};
                // The service refuses an empty text block: a turn without content is left out.
                if (!content.isEmpty())
                    turns.append(ChatTurn{ChatRole::assistant, content});
                // Calls made in the closing round were not run. Each gets an error result, so that
                // no call stays open in the conversation when the next prompt is sent.
                QList<ContentBlock> refused;
                for (const ContentBlock& block : content)
                    if (const auto* use = block.as<ContentBlock::ToolUse>())
                        refused.append(ContentBlock::toolResult(use->id, QStringLiteral("上限のため行わなかった"), true));
                if (!refused.isEmpty())
                    turns.append(ChatTurn{ChatRole::user, refused});
                // This note is for the person only: it goes into the shown message and not into
                // `turns`.
                run->message.appendText(
                    SessionText::localized("\n\n（会話が大きくなったので、ここで一区切りにしました。続けるなら「続けて」と送ってください）"));
                report(*run);
                return finishRun(run);
            }
            return roundEnded(run);
        }
        const ModelEvent& event = *item.event;
        if (const auto* delta = event.as<ModelEvent::TextDelta>()) {
            run->message.appendText(delta->text);
            // The message gathers the text of all rounds, `text` only that of this one. The latter
            // stands in for the reply when the stream ends without a completed turn.
            run->text += delta->text;
            report(*run);
        } else if (const auto* done = event.as<ModelEvent::TurnCompleted>()) {
            run->completed = *done;
        } else if (const auto* use = event.as<ModelEvent::ToolUseCompleted>()) {
            if (run->wrappingUp)
                continue;
            run->toolUses.append(ContentBlock::toolUse(use->id, use->name, use->input));
            // Set before the tool starts, because it may answer before runTool() returns. Set
            // afterwards, it would undo the callback's reset and the run would stand still.
            run->busy = true;
            QPointer<AgentRunner> self(this);
            runTool(run, use->id, use->name, use->input, [self, run](ContentBlock result) {
                if (!self)
                    return;
                run->results.append(std::move(result));
                run->busy = false;
                // Goes on with the items that arrived while the tool was at work, the end of the
                // stream among them.
                self->pump(run);
            });
        }
    }
}

void AgentRunner::roundEnded(const std::shared_ptr<Run>& run)
{
    QList<ContentBlock> content;
    std::optional<QString> stopReason;
    // A reply with a stop reason is taken as it came. One cut off after tool calls is rebuilt from
    // its text and calls. One cut off with text alone ends with an error row, and an empty one is
    // asked for again while retries are left.
    if (run->completed && run->completed->stopReason) {
        content = run->completed->content;
        stopReason = run->completed->stopReason;
    } else if (!run->toolUses.isEmpty()) {
        if (!run->text.isEmpty())
            content.append(ContentBlock::text(run->text));
        content += run->toolUses;
        // Treated as a normal tool round, so that the results of calls that have already run go
        // back to the model.
        stopReason = QStringLiteral("tool_use");
    } else if (!run->text.isEmpty() || run->retries >= emptyRetries) {
        run->message.append(ActionRow::make(
            ActionRow::Kind::error,
            SessionText::localized("通信が途中で切れたので、ここで止まりました。「続けて」と送ると続きから進めます")));
        report(*run);
        if (run->completed && !run->text.isEmpty())
            content = run->completed->content;
    } else {
        // A retry needs a round of its own. In round 149 none is left, so the run finishes here.
        if (run->round == roundLimit - 1)
            return finishRun(run);
        ++run->retries;
        ++run->round;
        return startRound(run);
    }
    // A call the reply never finished has no result: it is not kept as one.
    content.removeIf([&](const ContentBlock& block) {
        const auto* use = block.as<ContentBlock::ToolUse>();
        return use && !answers(run->results, use->id);
    });
    if (content.isEmpty() && !run->text.isEmpty())
        content = {ContentBlock::text(run->text)};
    // The service refuses an empty text block: a turn without content is left out.
    if (!content.isEmpty())
        turns.append(ChatTurn{ChatRole::assistant, content});

    if (!run->results.isEmpty()) {
        // The notes are added to a copy and travel in the same user turn as the tool results, so
        // no second user turn follows the first.
        QList<ContentBlock> results = run->results;
        if (!run->sizeNoted && (estimatedTokens(turns) > sizeNoteAbove || run->round == sizeNoteRound)) {
            results.append(ContentBlock::text(QStringLiteral(
                "（Wexly より）会話が大きくなってきました。調べるのはここまでにして、分かったことでボードに置くか、文で返してください。足りない所は、"
                "続けるなら何をするかを書いてください。")));
            run->sizeNoted = true;
        }
        // Skipped when a tool has already asked something, as the run shows one question at a
        // time. The next send() measures its spending from its own start, so an amount already
        // asked about does not count again.
        if (!run->costAsked && !run->question) {
            const double cost = spent(usageLedger ? *usageLedger : UsageLedger::shared(), run->start);
            if (cost > costQuestionAbove) {
                run->costAsked = true;
                run->question = BoardTools::Question{
                    SessionText::localized("この依頼で約 $%@ 使いました。続けますか？", {QString::asprintf("%.2f", cost)}),
                    {SessionText::localized("続ける"), SessionText::localized("ここまでで分かったことを返して")}};
            }
        }
        turns.append(ChatTurn{ChatRole::user, results});
    }

    if (run->question) {
        run->message.isStreaming = false;
        run->message.parts.append(
            MessagePart::make(AgentQuestion{run->question->text, run->question->options, std::nullopt}));
        // The run ends here although the state is "waiting": nothing resumes it. The conversation
        // is kept in `turns`, and the next send() goes on from there.
        run->over = true;
        report(*run);
        // Comes before m_current is cleared, since setState() says nothing for a run that is no
        // longer current.
        setState(*run, SessionState::waiting);
        if (isCurrent(*run))
            m_current.reset();
        return;
    }
    if (stopReason == u"tool_use" || stopReason == u"pause_turn") {
        // wrapUp() sends one more request without raising the counter, so a run that reaches round
        // 149 still closes with a written answer. By size, an estimate of 170,000 goes on and
        // 170,001 wraps up.
        if (run->round == roundLimit - 1 || estimatedTokens(turns) >= wrapUpFrom)
            return wrapUp(run);
        ++run->round;
        return startRound(run);
    }
    finishRun(run);
}

void AgentRunner::wrapUp(const std::shared_ptr<Run>& run)
{
    if (run->cancelled || hostGone(*run))
        return unwind(run);
    const ContentBlock text = ContentBlock::text(QStringLiteral(
        "（Wexly より）会話が大きくなったので、ここで一区切りにします。道具は使わずに、ここまでで分かったこと・置いたもの・続けるなら次に何をするかを、"
        "短く文で返してください。"));
    // After tool results the last turn is the user's, and the request is added to it. After a
    // pause without results it is the assistant's, and a new user turn is needed.
    if (turns.isEmpty() || turns.last().role == ChatRole::assistant)
        turns.append(ChatTurn{ChatRole::user, {text}});
    else
        turns.last().content.append(text);
    startRound(run);
    run->wrappingUp = true;
}

void AgentRunner::finishRun(const std::shared_ptr<Run>& run)
{
    if (run->over)
        return;
    // Set before the callbacks below, so an attempt to end the run again from inside one of them
    // returns at once.
    run->over = true;
    run->message.isStreaming = false;
    report(*run);
    if (!run->placed.isEmpty() && !hostGone(*run)) {
        const std::optional<Rect> bounds = run->host->board().bounds(run->placed);
        // The view moves only when some part of the new nodes lies outside it. If all are already
        // visible, the person's view stays as it is.
        if (bounds && !run->host->visibleBoardRect().contains(*bounds))
            run->host->focus(run->placed);
    }
    setState(*run, SessionState::done);
    if (isCurrent(*run))
        m_current.reset();
}

// Ends a run that was stopped or lost its host. Text and results of the unfinished round stay in
// the shown message but are not put into `turns`. After stop() the idle state was already
// reported, so setState() speaks here only when the host has gone.
void AgentRunner::unwind(const std::shared_ptr<Run>& run)
{
    if (run->over)
        return;
    run->over = true;
    dropStream(*run);
    run->message.isStreaming = false;
    run->message.append(ActionRow::make(ActionRow::Kind::error, SessionText::localized("止めました")));
    report(*run);
    setState(*run, SessionState::idle);
    if (isCurrent(*run))
        m_current.reset();
}

void AgentRunner::fail(const std::shared_ptr<Run>& run, const QString& text)
{
    if (run->over)
        return;
    run->over = true;
    dropStream(*run);
    run->message.isStreaming = false;
    run->message.append(ActionRow::make(ActionRow::Kind::error, text));
    // After a pause_turn without results the conversation ends with an assistant turn. If the
    // request that continues it fails, that turn is removed first. A detached run must not do
    // this, as `turns` may already serve a newer one.
    if (isCurrent(*run) && !turns.isEmpty() && turns.last().role == ChatRole::assistant)
        turns.removeLast();
    // Calls of the round that ran stay in the conversation with their results, so that the next
    // request does not do them again; a call without a result is never kept.
    if (isCurrent(*run) && !run->wrappingUp && !run->results.isEmpty()) {
        QList<ContentBlock> content;
        if (!run->text.isEmpty())
            content.append(ContentBlock::text(run->text));
        for (const ContentBlock& use : std::as_const(run->toolUses))
            if (answers(run->results, use.as<ContentBlock::ToolUse>()->id))
                content.append(use);
        turns.append(ChatTurn{ChatRole::assistant, content});
        turns.append(ChatTurn{ChatRole::user, run->results});
    }
    report(*run);
    setState(*run, SessionState::error);
    if (isCurrent(*run))
        m_current.reset();
}

void AgentRunner::runTool(const std::shared_ptr<Run>& run, const QString& id, const QString& name,
                          const JSONValue& input, Result done)
{
    QPointer<AgentRunner> self(this);
    // Turns the text and error flag of file writes and commands into the result of this call. For
    // a stopped run `done` is not called: unwind() ends the run instead, and no further item is
    // handled.
    const auto reply = [self, run, id, done](const QString& text, bool isError) {
        if (!self)
            return;
        if (run->cancelled || self->hostGone(*run))
            return self->unwind(run);
        done(ContentBlock::toolResult(id, text, isError));
    };
    if (FileEditTools::names().contains(name))
        return writeFile(run, name, input, reply);
    if (name == u"run_command")
        return runCommand(run, input, reply);
    if (name == u"render_board" || name == u"render_slide")
        return runRenderTool(run, id, name, input, std::move(done));
    // Names not matched above, unknown ones included, end up with the board tools.
    runBoardTool(run, id, name, input, std::move(done));
}

void AgentRunner::runBoardTool(const std::shared_ptr<Run>& run, const QString& id, const QString& name,
                               const JSONValue& input, Result done)
{
    QPointer<AgentRunner> self(this);
    const auto record = [self, run, id, name, input, done](const BoardTools::Outcome& outcome) {
        if (!self)
            return;
        if (run->cancelled || self->hostGone(*run))
            return self->unwind(run);
        for (const ActionRow& row : outcome.actions)
            run->message.append(row);
        if (outcome.activityID)
            run->message.activityIDs.append(*outcome.activityID);
        // Only a successful read counts, under its normalized path. writeFile() hands this set to
        // FileEditTools::propose().
        if (name == u"read_file" && !outcome.isError)
            if (const JSONValue* path = input.find(u"path"); path && path->isString())
                if (const std::optional<QString> normal = FileEditTools::normalized(path->string()))
                    self->readPaths.insert(*normal);
        if (name == u"create_nodes")
            for (const ActionRow& row : outcome.actions)
                run->placed += row.nodeIDs;
        if (outcome.question)
            run->question = outcome.question;
        self->report(*run);
        done(ContentBlock::toolResult(id, outcome.result, outcome.isError));
    };
    const auto execute = [self, run, name, input, record] {
        if (!self)
            return;
        // File tools deliver their outcome through `record`, the others return it at once. Both
        // take the same path from there.
        if (BoardTools::fileToolNames().contains(name))
            return BoardTools::executeFileTool(name, input, *run->host, self.data(), record);
        record(BoardTools::execute(name, input, *run->host, run->author));
    };
    // The policy is fetched anew for each call, so a changed setting applies from the next tool
    // on, even in the middle of a run.
    const std::optional<PermissionAsk> ask =
        BoardTools::permissionAsk(name, input, run->host->board(), m_sessionID, policy ? policy() : PermissionPolicy::never());
    if (!ask)
        return execute();
    const QString askText = ask->text;
    askPermission(run, *ask, [self, run, id, askText, done, execute](PermissionAsk::Decision decision) {
        if (!self)
            return;
        if (run->cancelled || self->hostGone(*run))
            return self->unwind(run);
        // A refusal does not end the run. The model gets an error result and can try something
        // else.
        if (decision == PermissionAsk::Decision::deny)
            return done(ContentBlock::toolResult(id, denied(askText, "この変更はしない。"), true));
        execute();
    });
}

void AgentRunner::runRenderTool(const std::shared_ptr<Run>& run, const QString& id, const QString& name,
                                const JSONValue& input, Result done)
{
    // The area and the captions come from the board as it is now; the pictures from the
    // canvas when they are drawn.
    const Board board = run->host->board();
    // Checked before anything is drawn, and for the board as a whole: one failed check refuses the
    // picture instead of leaving parts out.
    if (!AIExclusion::canRender(board, run->host->projectRoot(), run->host->excludedPatterns()))
        return done(ContentBlock::toolResult(id, QStringLiteral("Rendering includes excluded file content."), true));
    QPointer<AgentRunner> self(this);
    const auto finish = [self, run, id, name, done](const QList<JSONValue>& items) {
        if (!self)
            return;
        if (run->cancelled || self->hostGone(*run))
            return self->unwind(run);
        QStringList texts;
        QStringList images;
        // Items without a type, or of a type other than text and image, are passed over.
        for (const JSONValue& item : items) {
            const JSONValue* type = item.find(u"type");
            if (!type || !type->isString())
                continue;
            if (type->string() == u"text")
                if (const JSONValue* text = item.find(u"text"); text && text->isString())
                    texts.append(text->string());
            if (type->string() == u"image")
                if (const JSONValue* data = item.find(u"data"); data && data->isString())
                    images.append(data->string());
        }
        run->message.append(ActionRow::make(ActionRow::Kind::readBoard, name == u"render_slide"
                                                                             ? SessionText::localized("スライドを絵で見る")
                                                                             : SessionText::localized("ボードを絵で見る")));
        self->report(*run);
        // A reply without a picture is marked as an error even when it has text, as with the note
        // that no board is open.
        done(ContentBlock::toolResultImages(id, texts.join(QLatin1Char('\n')), images, images.isEmpty()));
    };
    // Stays empty when no canvas can draw. Otherwise it is tied to the id of the board read above,
    // so a tool cannot draw a different one.
    RenderFunction render;
    if (renderBoard)
        render = [draw = renderBoard, boardID = board.id](const Rect& area, double scale, RenderReply reply) {
            draw(boardID, area, scale, std::move(reply));
        };
    if (name == u"render_slide")
        return SlideRenderTool::content(input, board, run->host->projectRoot(), render, slideRenderer, finish);
    // Comes after the slide branch because slides also have `slideRenderer` and are passed on even
    // without a canvas.
    if (!render)
        return finish({BoardRenderTool::textBlock(QStringLiteral("いまはボードを描けません（ボードを開いていません）"))});
    BoardRenderTool::content(input, board, render, finish);
}

void AgentRunner::askPermission(const std::shared_ptr<Run>& run, PermissionAsk ask,
                                std::function<void(PermissionAsk::Decision)> done)
{
    const MessagePart part = MessagePart::make(ask);
    const QUuid partID = part.id;
    run->message.parts.append(part);
    report(*run);
    setState(*run, SessionState::waiting);
    // Runs once the person, or stop(), has decided: it marks the card, reports the change and only
    // then lets the tool continue.
    const auto decide = [this, run, partID, done](PermissionAsk::Decision decision) {
        // The card is looked up by its id, because the message holds a copy of it and its list of
        // parts may have changed since.
        for (MessagePart& shown : run->message.parts) {
            if (shown.id != partID)
                continue;
            if (PermissionAsk* card = shown.as<PermissionAsk>()) {
                card->decision = decision;
                // On a dangerous card "always" counts for this one time only. runCommand() marks
                // its cards so, which means that commands are asked about each time.
                if (decision == PermissionAsk::Decision::allowAlways && !card->dangerous && onAlwaysAllow)
                    onAlwaysAllow(card->category);
            }
            break;
        }
        report(*run);
        // Goes back to running before `done`, which may lead straight to the next question and set
        // the state to waiting again.
        setState(*run, SessionState::running);
        done(decision);
    };
    // A callback from report() or setState() above may have called stop() before anything was
    // registered as waiting. Nobody would resolve the question then, so it is denied here.
    if (run->cancelled)
        return decide(PermissionAsk::Decision::deny);
    // One slot is enough, because `busy` lets only one tool of the run be under way.
    m_pendingPermission = Waiting{partID, run, decide};
}

void AgentRunner::writeFile(const std::shared_ptr<Run>& run, const QString& name, const JSONValue& input, Reply done)
{
    // Works out the change without writing it. A proposal that cannot be made goes back to the
    // model as an error, and the person is not asked.
    const Expected<FileChange, FileEditTools::ProposalError> proposal =
        FileEditTools::propose(name, input, *run->host, readPaths);
    if (!proposal)
        return done(proposal.error().text, true);
    const FileChange change = *proposal;
    QPointer<AgentRunner> self(this);
    const auto write = [self, run, change, done] {
        if (!self)
            return;
        BoardToolHost& host = *run->host;
        // A link swapped in while the person decided must not carry the write outside.
        if (!AIExclusion::allowedURL(change.path, host.projectRoot(), host.excludedPatterns()))
            return done(change.path + QStringLiteral("  は AI から除外されているため書き込めません"), true);
        const Expected<void, QString> written = host.writeProjectFile(change);
        if (!written) {
            run->message.append(ActionRow::make(ActionRow::Kind::error, SessionText::localized("%@ を書けませんでした：%@",
                                                                                               {change.path, written.error()})));
            self->report(*run);
            return done(change.path + QStringLiteral(" を書けませんでした：") + written.error(), true);
        }
        // The model knows the text it has just written, so the file counts as read for its next
        // edit.
        self->readPaths.insert(change.path);
        run->message.fileChanges.append(change);
        ActionRow row = ActionRow::make(ActionRow::Kind::edit, change.summary());
        row.path = change.path;
        row.changeID = change.id;
        run->message.append(row);
        self->report(*run);
        done(FileEditTools::resultText(change), false);
    };
    const PermissionPolicy current = policy ? policy() : PermissionPolicy::never();
    if (!current.needsAsking(PermissionCategory::writeFile))
        return write();
    PermissionAsk card;
    card.id = newUuid();
    card.category = PermissionCategory::writeFile;
    card.text = change.summary();
    card.change = change;
    askPermission(run, card, [self, run, change, done, write](PermissionAsk::Decision decision) {
        if (!self)
            return;
        if (run->cancelled || self->hostGone(*run))
            return self->unwind(run);
        if (decision == PermissionAsk::Decision::deny)
            return done(denied(change.summary(), "このファイルは書かない。"), true);
        // Compares the file as it is now with the text the change was based on. If it was edited
        // while the card was open, writing would overwrite those edits, so the model is told to
        // read it again. Without a card the write follows the proposal directly and this check is
        // not needed.
        if (FileEditTools::currentText(change.path, *run->host) != change.before)
            return done(change.path +
                            QStringLiteral(" は確認の間に変わりました。read_file で読み直してから、もう一度直してください"),
                        true);
        write();
    });
}

void AgentRunner::runCommand(const std::shared_ptr<Run>& run, const JSONValue& input, Reply done)
{
    const JSONValue* commandValue = input.find(u"command");
    const QString command = commandValue && commandValue->isString() ? commandValue->string().trimmed() : QString();
    if (command.isEmpty())
        return done(QStringLiteral("command が空です"), true);
    // Only chooses the kind of row shown later. A command that merely reads is put to the person
    // like any other.
    const bool readOnly = ActionRow::commandIsReadOnly(command);
    const JSONValue* description = input.find(u"description");
    PermissionAsk card;
    card.id = newUuid();
    card.category = PermissionCategory::runCommand;
    // Command and description both go through visibleCommand(), so the card cannot show something
    // other than what will run.
    card.text = QStringLiteral("コマンドを実行する：") + visibleCommand(command) +
                (description && description->isString() ? QStringLiteral("（") + visibleCommand(description->string()) + QStringLiteral("）")
                                                         : QString()) +
                QStringLiteral("\nシェルはAIの除外ファイルやプロジェクト外にもアクセスできます。出力はAIへ送られます。");
    card.dangerous = true;
    card.risks = CommandTool::risks(command);
    // In seconds, and replaced when the input gives a number of its own.
    double limit = 120;
    if (const std::optional<double> given = BoardTools::number(input.find(u"timeout_seconds")))
        limit = *given;
    QPointer<AgentRunner> self(this);
    askPermission(run, card, [self, run, command, readOnly, limit, done](PermissionAsk::Decision decision) {
        if (!self)
            return;
        if (run->cancelled || self->hostGone(*run))
            return self->unwind(run);
        if (decision == PermissionAsk::Decision::deny)
            return done(denied(command, "このコマンドは走らせない。"), true);
        ActionRow row = ActionRow::make(readOnly ? ActionRow::Kind::inspect : ActionRow::Kind::run,
                                        SessionText::localized("コマンド：%@", {visibleCommand(command)}));
        row.output = QString();
        row.status = CommandStatus::running();
        // The message keeps its own copy of the row, so later output has to find that copy by its
        // id.
        const QUuid rowID = row.id;
        run->message.append(row);
        self->report(*run);
        const auto update = [run, rowID](const QString& output, CommandStatus status) {
            for (MessagePart& part : run->message.parts)
                if (ActionRow* shown = part.as<ActionRow>(); shown && shown->id == rowID) {
                    shown->output = output;
                    shown->status = status;
                    return;
                }
        };
        auto* commandRun = new CommandRun(command, run->host->projectRoot(), limit, self.data());
        // Lets stop() and the destructor reach the command while it runs.
        run->command = commandRun;
        // Shared, because copies of the callback must see the same time. It starts at the present,
        // so the first refresh comes after more than 250 ms.
        auto lastUpdate = std::make_shared<qint64>(Clock::shared().monotonicMs());
        commandRun->onOutput = [self, run, commandRun, update, lastUpdate] {
            if (!self || commandRun->isFinished())
                return;
            const qint64 now = Clock::shared().monotonicMs();
            // Output passed over here is not lost: each refresh takes everything so far, and
            // onFinished writes the final text.
            if (now - *lastUpdate <= rowRefreshMs)
                return;
            *lastUpdate = now;
            update(commandRun->output().clipped(rowOutputLimit), CommandStatus::running());
            self->report(*run);
        };
        commandRun->onFinished = [self, run, commandRun, command, update, done](const CommandTool::Result& result) {
            // The callback is called by the object itself, so it is deleted from the event loop,
            // and also when the runner is already gone.
            commandRun->deleteLater();
            if (!self)
                return;
            run->command.clear();
            CommandStatus status = CommandStatus::failedToStart();
            // Being stopped or timed out is checked before the exit code, so a code left by an
            // ended process does not hide the reason. With none of the three, the command is shown
            // as not started.
            if (result.stopped)
                status = CommandStatus::stopped();
            else if (result.timedOut)
                status = CommandStatus::timedOut();
            else if (result.exitCode)
                status = CommandStatus::finished(*result.exitCode);
            update(result.output.clipped(rowOutputLimit), status);
            self->report(*run);
            // Anything but exit code 0 is an error for the model, a missing code included.
            done(CommandTool::resultText(command, result), !result.exitCode || *result.exitCode != 0);
        };
        // Comes last, so that a command failing at once finds its callbacks and `run->command` in
        // place.
        commandRun->start();
    });
}

} // namespace wexly
