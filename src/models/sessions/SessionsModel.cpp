// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/sessions/SessionsModel.h"

#include "domain/board/BoardComments.h"
#include "domain/project/Project.h"
#include "domain/core/TextTrimming.h"
#include "models/board/BoardModel.h"
#include "models/settings/AppSettings.h"
#include "services/tools/SlideWebRenderer.h"
#include "services/agent/AgentRunner.h"
#include "services/ai/ModelProvider.h"
#include "services/localization/UIText.h"
#include "services/platform/AppNotifier.h"
#include "services/project/ProjectInstructionFiles.h"

#include <QtCore/QPointer>
#include <QtCore/QTextBoundaryFinder>

namespace wexly {

namespace {

// Sender of the notifications, signer of replies in board comments, and the name put into the
// missing-provider notice.
const QString aiName = QStringLiteral("Wexly AI");

// The first `count` user-perceived characters.
QString leadingCharacters(const QString& text, qsizetype count)
{
    // Steps by grapheme, so an accent made of two code points or a joined emoji counts as one
    // character and is not cut in half.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    while (seen < count) {
        // The finder answers -1 past the last boundary. With a count of 12 and a text of 5
        // characters the sixth step fails and the whole text comes back.
        if (finder.toNextBoundary() < 0)
            return text;
        ++seen;
    }
    // The position is an offset in UTF-16 units, which is what left() takes; `seen` would cut too
    // early after an emoji.
    return text.left(finder.position());
}

qsizetype characterCount(const QString& text)
{
    // Each boundary reached closes one character: "abc" gives 1, 2, 3, then -1, so the count is 3.
    // An empty text counts 0.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

} // namespace

SessionsModel::SessionsModel(QObject* parent) : QObject(parent) {}

SessionsModel::~SessionsModel()
{
    // Runners are children; their callbacks hold this model through QPointer and fall silent.
    for (AgentRunner* runner : std::as_const(m_runners)) {
        // The QObject base deletes the runners after the members of this class are gone, so a
        // runner that reports while it is destroyed must find no callback.
        runner->onMessageUpdate = nullptr;
        runner->onStateChange = nullptr;
    }
}

// ---- observed state

void SessionsModel::setCurrentSessionID(const std::optional<QUuid>& id)
{
    if (m_currentSessionID == id)
        return;
    // The value is stored before the signal, so a slot that reads the property back sees the new
    // one. The setters below keep the same order.
    m_currentSessionID = id;
    emit currentSessionIDChanged();
}

void SessionsModel::setNotice(const std::optional<QString>& text)
{
    if (m_notice == text)
        return;
    m_notice = text;
    emit noticeChanged();
}

void SessionsModel::setAttached(const std::optional<AttachedStarter>& starter)
{
    if (m_attached == starter)
        return;
    m_attached = starter;
    emit attachedChanged();
}

void SessionsModel::setFocusRequest(const std::optional<QUuid>& token)
{
    // Writing the token already held is silent, so a second request for focus needs a new token or
    // a reset to null in between.
    if (m_focusRequest == token)
        return;
    m_focusRequest = token;
    emit focusRequestChanged();
}

void SessionsModel::setPrefill(const std::optional<QString>& text)
{
    if (m_prefill == text)
        return;
    m_prefill = text;
    emit prefillChanged();
}

void SessionsModel::setBasePolicy(std::function<PermissionPolicy()> policy)
{
    // Functions cannot be compared, so there is no equality check here and each write signals.
    m_basePolicy = std::move(policy);
    emit hooksChanged();
}

void SessionsModel::setOnAlwaysAllow(std::function<void(PermissionCategory)> hook)
{
    m_onAlwaysAllow = std::move(hook);
    emit hooksChanged();
}

void SessionsModel::setOnChange(std::function<void()> hook)
{
    m_onChange = std::move(hook);
    emit hooksChanged();
}

void SessionsModel::setProviderOverride(std::shared_ptr<ModelProvider> provider)
{
    m_providerOverride = std::move(provider);
    emit hooksChanged();
}

void SessionsModel::changed()
{
    // The hook runs foreign code that may call back into this model. An index or reference into
    // m_sessions taken before this call must not be used after it.
    if (m_onChange)
        m_onChange();
}

qsizetype SessionsModel::indexOf(const QUuid& id) const
{
    // Linear search. The index holds only until the list next changes; callers must handle -1 for
    // a session that was closed.
    for (qsizetype i = 0; i < m_sessions.size(); ++i)
        if (m_sessions[i].id == id)
            return i;
    return -1;
}

// ---- sessions

std::optional<Session> SessionsModel::current() const
{
    if (!m_currentSessionID)
        return std::nullopt;
    // Hands out a copy, so editing the result leaves the model as it was. A selected id with no
    // session gives null as well.
    return session(*m_currentSessionID);
}

std::optional<Session> SessionsModel::session(const QUuid& id) const
{
    const qsizetype i = indexOf(id);
    return i < 0 ? std::nullopt : std::optional<Session>(m_sessions[i]);
}

Session SessionsModel::newSession(const std::optional<QString>& name, const std::optional<QUuid>& boardID)
{
    // Only a missing name gets the default; an empty or already used name is taken as given.
    Session made(Session::Kind::agent, name ? *name : defaultName(), boardID);
    m_sessions.append(made);
    emit sessionsChanged();
    // Selecting comes after the append, so a slot on currentSessionIDChanged already finds the
    // session through current().
    setCurrentSessionID(made.id);
    changed();
    return made;
}

QString SessionsModel::defaultName() const
{
    const QString base = UIText::l(QStringLiteral("新しいセッション"));
    const auto taken = [this](const QString& name) {
        return std::any_of(m_sessions.begin(), m_sessions.end(), [&](const Session& s) { return s.name == name; });
    };
    if (!taken(base))
        return base;
    // Numbering starts at 2 and takes the first gap: with the base name and "base 2" in use the
    // result is "base 3". If "base 2" was closed, that number is used again.
    for (int n = 2;; ++n) {
        const QString candidate = base + QLatin1Char(' ') + QString::number(n);
        if (!taken(candidate))
            return candidate;
    }
}

QString SessionsModel::shortName(const QString& text)
{
    const QString trimmed = trimmedWhitespace(text);
    // Surrogates lie above 0x3000 too, so every scalar past the plane counts as wide.
    const bool wide = std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.unicode() >= 0x3000; });
    // Words are kept whole only for text with spaces and no wide character. "fix 画面" has a space,
    // but 画 is 0x753B, so it takes the 12-character cut below.
    if (trimmed.contains(QLatin1Char(' ')) && !wide) {
        QString result;
        for (const QString& word : trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // The joining space counts too: three words of 10 characters give 10, then 21, then
            // 32, which is over 24, so the name keeps two words.
            const QString next = result.isEmpty() ? word : result + QLatin1Char(' ') + word;
            if (characterCount(next) > 24)
                break;
            result = next;
        }
        // The result is empty when the first word alone is longer than 24 characters; it is then
        // cut inside the word.
        return result.isEmpty() ? leadingCharacters(trimmed, 24) : result;
    }
    return leadingCharacters(trimmed, 12);
}

void SessionsModel::rename(const QUuid& id, const QString& name)
{
    const qsizetype i = indexOf(id);
    if (i < 0)
        return;
    if (m_sessions[i].name != name) {
        m_sessions[i].name = name;
        emit sessionsChanged();
    }
    // Runs for an equal name too, where sessionsChanged stays silent.
    changed();
}

void SessionsModel::dropRunner(const QUuid& id)
{
    // Taken out of the map first, so from here on lookups no longer find this runner.
    AgentRunner* runner = m_runners.take(id);
    if (!runner)
        return;
    runner->onMessageUpdate = nullptr;
    runner->onStateChange = nullptr;
    // Deleted later, not at once, because a runner's own report can lead here through the change
    // hook, and its code is then still on the stack. The callbacks are cleared above since the
    // object lives on until the event loop runs.
    runner->deleteLater();
    emit runnersChanged();
}

void SessionsModel::close(const QUuid& id)
{
    if (AgentRunner* runner = m_runners.value(id))
        runner->stop(); // the session still exists, so its idle report reaches it
    dropRunner(id);
    // Covers a session restored from the file and never sent to, whose turns still wait here.
    m_restoredTurns.remove(id);
    const qsizetype before = m_sessions.size();
    m_sessions.removeIf([&](const Session& s) { return s.id == id; });
    if (m_sessions.size() != before)
        emit sessionsChanged();
    // Closing the selected session selects the last one left: of A, B, C with C selected, closing
    // C selects B. Closing another session leaves the selection alone.
    if (m_currentSessionID == id)
        setCurrentSessionID(m_sessions.isEmpty() ? std::nullopt : std::optional<QUuid>(m_sessions.last().id));
    changed();
}

void SessionsModel::removeAll()
{
    // A copy of the keys, because stopping a runner can reach the change hook, which may alter the
    // map. For the same reason each runner is looked up again before it is stopped.
    const QList<IdKey> ids = m_runners.keys();
    for (const IdKey& id : ids)
        if (AgentRunner* runner = m_runners.value(id))
            runner->stop();
    // A second pass, so every runner has been stopped, with its session still in the list, before
    // the first one is dropped.
    for (const IdKey& id : ids)
        dropRunner(id.id);
    m_restoredTurns.clear();
    if (!m_sessions.isEmpty()) {
        m_sessions.clear();
        emit sessionsChanged();
    }
    setCurrentSessionID(std::nullopt);
    changed();
}

bool SessionsModel::isRunning(const QUuid& id) const
{
    // A session that was not sent to since it was made or restored has no runner and counts as not
    // running.
    const AgentRunner* runner = m_runners.value(id);
    return runner && runner->isRunning();
}

void SessionsModel::stop(const QUuid& id)
{
    if (AgentRunner* runner = m_runners.value(id))
        runner->stop();
}

QString SessionsModel::stateText(const Session& session)
{
    // An open card or question in the last message outranks the stored state, so the text says
    // what the user has to do.
    if (!session.messages.isEmpty() && session.messages.last().isAwaitingAnswer()) {
        // One undecided permission card is enough to ask for permission; otherwise the open item
        // is reported as a question.
        for (const MessagePart& part : session.messages.last().parts)
            if (const PermissionAsk* card = part.as<PermissionAsk>(); card && !card->decision)
                return UIText::l(QStringLiteral("許可を待っています"));
        return UIText::l(QStringLiteral("答えを待っています"));
    }
    switch (session.state) {
    case SessionState::idle:
        // A new session without messages shows no state text.
        return session.messages.isEmpty() ? QString() : UIText::l(QStringLiteral("待機"));
    case SessionState::running:
        return UIText::l(QStringLiteral("考えています"));
    case SessionState::waiting:
        return UIText::l(QStringLiteral("答えを待っています"));
    case SessionState::done:
        return UIText::l(QStringLiteral("終わりました"));
    case SessionState::error:
        return UIText::l(QStringLiteral("止まりました"));
    }
    return {};
}

bool SessionsModel::canSend(const QUuid& id, const AppSettings& settings)
{
    // More than a query: a missing provider also leaves a notice for the panel. A busy runner just
    // answers false.
    if (!m_providerOverride && !settings.makeProvider()) {
        setNotice(settings.missingProviderNotice(aiName));
        return false;
    }
    if (const AgentRunner* runner = m_runners.value(id))
        return !runner->isRunning();
    return true;
}

// ---- sending

void SessionsModel::send(const QString& prompt, const QStringList& contextChips, const AppSettings& settings,
                         BoardModel* host, const Project& project, const ProjectManifest& manifest,
                         const QString& projectMap, const std::optional<QUuid>& to, const QStringList& aiContext)
{
    setNotice(std::nullopt);
    // Copied, because the attachment is cleared further down while the starter is still needed for
    // the message and the request.
    const std::optional<AttachedStarter> starter = m_attached;
    // An empty prompt is enough when a starter is attached.
    if (prompt.isEmpty() && !starter)
        return;
    if (!host)
        return;

    // The target session.
    std::optional<QUuid> target;
    // A given session wins if it still exists, even with a starter. Otherwise the selected one is
    // used, unless a starter is attached and that session already has messages; then a new session
    // is made for the starter.
    if (to && indexOf(*to) >= 0) {
        target = *to;
        setCurrentSessionID(*to);
    } else if (const std::optional<Session> now = current(); now && !(starter && !now->messages.isEmpty())) {
        target = now->id;
    }
    if (!target)
        target = newSession(std::nullopt, host->board().id).id;
    const QUuid id = *target;
    const QString nameAtStart = session(id) ? session(id)->name : QString();

    std::shared_ptr<ModelProvider> provider = m_providerOverride ? m_providerOverride : settings.makeProvider();
    if (!provider) {
        setNotice(settings.missingProviderNotice(aiName));
        return;
    }

    AgentRunner* runner = m_runners.value(id);
    if (!runner) {
        runner = new AgentRunner(id, provider, settings.model(), this);
        // take() moves the restored turns into the runner, so a session's turns live in one place.
        // From here on snapshot() reads them from the runner.
        runner->turns = AgentRunner::resumableTurns(m_restoredTurns.take(id));
        m_runners.insert(id, runner);
        emit runnersChanged();
    }
    // Set again on each send, since renderBoard is a plain public field that may have been
    // replaced since the last one.
    runner->renderBoard = renderBoard;
    runner->slideRenderer = sharedSlideRenderer();
    // Must stay before the steps below: a busy session keeps its messages, its open question and
    // the attached starter untouched.
    if (runner->isRunning())
        return;

    if (!starter) {
        if (!prompt.isEmpty())
            markAnswered(id, prompt);
    } else {
        // Kept after this send: later sends to the session find the entry again for the playbook,
        // and the permission policy reads its skeleton.
        m_activeStarters.insert(id, ActiveStarter{*starter, prompt});
        setAttached(std::nullopt);
    }
    installPermissionHooks(*runner, id);

    // Looked up afresh, because markAnswered may have run the change hook.
    if (const qsizetype i = indexOf(id); i >= 0) {
        Session& s = m_sessions[i];
        // True for an empty list as well. So the first user message names the session, in place of
        // whatever name it had, and later ones leave the name alone.
        const bool unnamed = std::all_of(s.messages.begin(), s.messages.end(),
                                         [](const ChatMessage& m) { return m.role == ChatMessage::Role::system; });
        if (unnamed)
            s.name = starter ? starter->starter.displayBadge() : shortName(prompt);
        ChatMessage message(ChatMessage::Role::user, prompt, contextChips,
                            starter ? std::optional<QString>(starter->starter.badge) : std::nullopt,
                            starter ? std::optional<QString>(starter->starter.symbol) : std::nullopt, false);
        s.messages.append(message);
        emit sessionsChanged();
        emit messageChanged(id, message.id);
        changed();
    }

    const QPointer<SessionsModel> self(this);
    // The board model may be deleted while the run goes on. The pointer then turns null and
    // stateChanged posts no replies to comments.
    const QPointer<BoardModel> board(host);
    runner->onMessageUpdate = [self, id](const ChatMessage& message) {
        if (self)
            self->messageUpdated(id, message);
    };
    runner->onStateChange = [self, id, board](SessionState state) {
        if (self)
            self->stateChanged(id, state, board.data());
    };

    // Read again, since the first message may just have renamed the session and the author should
    // carry the new name. The name from the start serves if the session is gone.
    const std::optional<Session> now = session(id);
    const Author author = Author::agent(id, now ? now->name : nameAtStart);
    std::optional<QString> playbook;
    if (const auto it = m_activeStarters.constFind(id); it != m_activeStarters.cend())
        playbook = it->attached.starter.playbook(it->note, it->attached.skeletonID);
    // One copy for both the system prompt and the state note, so they describe the same board.
    const Board boardCopy = host->board();
    const QString system = AgentRunner::systemPrompt(project, manifest, boardCopy, host->selection(),
                                                     settings.humanName(), projectMap, playbook,
                                                     settings.globalInstructions(),
                                                     ProjectInstructionFiles::text(project.rootURL));
    // The agent gets more than the chat shows: the state note, then the context lines, an empty
    // line, and last the prompt. The message stored above holds just the prompt.
    QStringList head{AgentRunner::stateNote(boardCopy, host->selection())};
    head += aiContext;
    QString request = head.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
    if (starter) {
        request += QStringLiteral("［クイックスタート：") + starter->starter.badge + QStringLiteral("］");
        if (!prompt.isEmpty())
            request += QLatin1Char('\n') + prompt;
    } else {
        request += prompt;
    }
    runner->send(request, contextChips, host, author, system);
}

void SessionsModel::installPermissionHooks(AgentRunner& runner, const QUuid& target)
{
    const QPointer<SessionsModel> self(this);
    // A function rather than a value: whenever it is called it reads the current base policy.
    // Without the model it falls back to never().
    runner.policy = [self, target] {
        if (!self)
            return PermissionPolicy::never();
        PermissionPolicy policy = self->basePolicy();
        // The starter's skeleton is entrusted in this copy of the policy alone, so other sessions
        // and the base policy do not gain it.
        if (const auto it = self->m_activeStarters.constFind(target);
            it != self->m_activeStarters.cend() && it->attached.skeletonID)
            policy.entrusted.insert(*it->attached.skeletonID);
        return policy;
    };
    runner.onAlwaysAllow = [self](PermissionCategory category) {
        if (self && self->m_onAlwaysAllow)
            self->m_onAlwaysAllow(category);
    };
}

void SessionsModel::messageUpdated(const QUuid& target, const ChatMessage& message)
{
    // A late report for a closed session is dropped.
    const qsizetype i = indexOf(target);
    if (i < 0)
        return;
    QList<ChatMessage>& messages = m_sessions[i].messages;
    // Streamed replies report the newest message again and again: look there first.
    qsizetype at = -1;
    for (qsizetype m = messages.size() - 1; m >= 0; --m)
        if (messages[m].id == message.id) {
            at = m;
            break;
        }
    // An id not in the list is the first report of a new message and is appended; a known one is
    // replaced in place.
    if (at < 0) {
        messages.append(message);
    } else if (!(messages[at] == message)) {
        messages[at] = message;
    } else {
        // A report that changed nothing sends no signals, so views do not redraw, but the hook
        // still runs.
        changed();
        return;
    }
    emit sessionsChanged();
    emit messageChanged(target, message.id);
    changed();
}

void SessionsModel::stateChanged(const QUuid& target, SessionState state, BoardModel* host)
{
    qsizetype i = indexOf(target);
    if (i < 0)
        return;
    if (m_sessions[i].state != state) {
        m_sessions[i].state = state;
        emit sessionsChanged();
    }
    changed();
    i = indexOf(target); // the change hook may have closed it
    if (i < 0)
        return;
    if (state == SessionState::done && host) {
        QString reply;
        // Walks back to the newest assistant message. Its trimmed text becomes the reply, and an
        // empty one posts nothing.
        for (qsizetype m = m_sessions[i].messages.size() - 1; m >= 0; --m)
            if (m_sessions[i].messages[m].role == ChatMessage::Role::assistant) {
                reply = trimmedWhitespace(m_sessions[i].messages[m].replyText());
                break;
            }
        if (!reply.isEmpty()) {
            // Collects open task threads of this session whose last word is not an agent's. Once
            // answered, a thread ends with an agent message, so the next finished run passes it
            // over until someone writes there again.
            QList<QUuid> waiting;
            for (const BoardComment& comment : host->board().comments)
                if (comment.sessionID == target && comment.intent == CommentIntent::task && !comment.isResolved()
                    && !comment.messages.isEmpty() && !comment.messages.last().author.isAgent())
                    waiting.append(comment.id);
            if (!waiting.isEmpty()) {
                const Author signer = Author::agent(target, aiName);
                host->changeComments([&](Board& board) {
                    // The reply call stands left of the "or", so it runs for each thread. The
                    // other way round, the first success would skip the rest. The result tells
                    // changeComments whether anything was altered.
                    bool any = false;
                    for (const QUuid& thread : waiting)
                        any = wexly::reply(board, thread, reply, signer, false) || any;
                    return any;
                });
            }
        }
    }
    // Changing the board may have run other code as well, so the index is taken anew.
    i = indexOf(target);
    if (i < 0)
        return;
    // Only waiting and done post a notification; idle, running and error pass silently.
    const QString name = m_sessions[i].name;
    if (state == SessionState::waiting)
        AppNotifier::post(aiName, UIText::l(QStringLiteral("「%@」で確認を待っています"), {name}));
    else if (state == SessionState::done)
        AppNotifier::post(aiName, UIText::l(QStringLiteral("「%@」の作業が完了しました"), {name}));
}

// ---- answers

void SessionsModel::markAnswered(const QUuid& id, const QString& answer)
{
    const qsizetype i = indexOf(id);
    if (i < 0)
        return;
    QList<ChatMessage>& messages = m_sessions[i].messages;
    // Searches from the newest part of the newest message and fills one question only. If the last
    // question already has an answer, an older open one gets this text.
    for (qsizetype m = messages.size() - 1; m >= 0; --m) {
        for (qsizetype p = messages[m].parts.size() - 1; p >= 0; --p) {
            const AgentQuestion* question = messages[m].parts[p].as<AgentQuestion>();
            if (!question || question->answer)
                continue;
            messages[m].parts[p].as<AgentQuestion>()->answer = answer;
            emit sessionsChanged();
            emit messageChanged(id, messages[m].id);
            changed();
            // Leaves at once: after changed() the reference to the messages may no longer be
            // valid.
            return;
        }
    }
}

void SessionsModel::resolvePermission(const QUuid& session, const QUuid& part, PermissionAsk::Decision decision)
{
    // Without a runner nobody waits for the decision, and the call does nothing.
    if (AgentRunner* runner = m_runners.value(session))
        runner->resolvePermission(decision, part);
}

bool SessionsModel::isAwaitingPermission(const QUuid& session, const QUuid& part) const
{
    const AgentRunner* runner = m_runners.value(session);
    return runner && runner->awaitingPermission() == part;
}

// ---- saving

SessionsFile SessionsModel::snapshot() const
{
    SessionsFile file;
    file.format = 1;
    // May name a session that is skipped below for having no messages. restore() then finds no
    // match and selects the last session.
    file.currentSessionID = m_currentSessionID;
    for (const Session& s : m_sessions) {
        if (s.kind != Session::Kind::agent || s.messages.isEmpty())
            continue;
        QList<ChatTurn> turns;
        // A runner holds the live turns. Without one, the session was not sent to since the
        // restore, and its turns are passed on from the file so that saving again does not lose
        // them.
        if (const AgentRunner* runner = m_runners.value(s.id))
            turns = runner->turns;
        else
            turns = m_restoredTurns.value(s.id);
        file.sessions.append(SavedSession{s, AgentRunner::storableTurns(turns)});
    }
    return file;
}

namespace {

// A reply still streaming, a card still asking or a command still running when the app quit.
bool cutOffByQuit(const ChatMessage& message)
{
    if (message.isStreaming)
        return true;
    return std::any_of(message.parts.cbegin(), message.parts.cend(), [](const MessagePart& part) {
        if (const PermissionAsk* card = part.as<PermissionAsk>(); card && !card->decision)
            return true;
        // A row without a status, or with a finished one, does not count as cut off.
        const ActionRow* row = part.as<ActionRow>();
        return row && row->status && row->status->kind == CommandStatus::Kind::running;
    });
}

} // namespace

void SessionsModel::restore(const SessionsFile& file)
{
    // Never overwrites a conversation: one session with a message blocks the restore. Sessions
    // that are all empty are replaced.
    if (std::any_of(m_sessions.begin(), m_sessions.end(), [](const Session& s) { return !s.messages.isEmpty(); }))
        return;
    QList<Session> restored;
    IdMap<QList<ChatTurn>> turns;
    restored.reserve(file.sessions.size());
    for (const SavedSession& saved : file.sessions) {
        Session s = saved.session;
        // No runner exists for a restored session, so it must not come back as running.
        if (s.state == SessionState::running)
            s.state = SessionState::idle;
        // Only a message cut off by the quit is written to: the others stay shared with the
        // file's, neither copied here nor freed with it.
        for (qsizetype i = 0; i < s.messages.size(); ++i) {
            if (!cutOffByQuit(std::as_const(s.messages)[i]))
                continue;
            ChatMessage& message = s.messages[i];
            if (message.isStreaming) {
                // Ends the stream and adds an error row, so the half-written reply shows why it
                // stops.
                message.isStreaming = false;
                message.append(ActionRow::make(ActionRow::Kind::error,
                                               UIText::l(QStringLiteral("アプリを閉じたので止まりました"))));
            }
            for (MessagePart& part : message.parts) {
                // The run that asked is gone and nobody could act on an answer, so an open card is
                // closed as denied.
                if (PermissionAsk* card = part.as<PermissionAsk>(); card && !card->decision)
                    card->decision = PermissionAsk::Decision::deny;
                // The quit ended every command of the run; none runs on in a restored session.
                if (ActionRow* row = part.as<ActionRow>(); row && row->status && row->status->kind == CommandStatus::Kind::running)
                    row->status = CommandStatus::stopped();
            }
        }
        // If an id appears twice, the turns of its first record are kept.
        if (!turns.contains(s.id))
            turns.insert(s.id, AgentRunner::resumableTurns(saved.turns));
        restored.append(std::move(s));
    }
    // Compared before the move, which leaves `restored` without its content.
    const bool differs = !(restored == m_sessions);
    m_sessions = std::move(restored);
    // Sessions and turns are both in place before the signal, so a slot that calls snapshot() gets
    // a matching pair.
    m_restoredTurns = std::move(turns);
    if (differs)
        emit sessionsChanged();
    // The saved selection counts only if its session came back; otherwise the last session is
    // selected, or none if the list is empty.
    std::optional<QUuid> selected;
    if (file.currentSessionID && indexOf(*file.currentSessionID) >= 0)
        selected = file.currentSessionID;
    else if (!m_sessions.isEmpty())
        selected = m_sessions.last().id;
    setCurrentSessionID(selected);
}

} // namespace wexly
