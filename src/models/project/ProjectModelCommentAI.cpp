// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in AI on comment threads: a short answer written into the thread, the work a
// thread asks for handed to an agent session, and the selection typed into a terminal.
#include "domain/board/Board.h"
#include "services/localization/UIText.h"
#include "domain/board/BoardComments.h"
#include "domain/board/BoardLink.h"
#include "domain/board/BoardLookup.h"
#include "models/board/BoardModel.h"
#include "models/board/CommentState.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "models/sessions/SessionsModel.h"
#include "models/settings/AppSettings.h"
#include "models/terminals/TerminalsModel.h"
#include "services/ai/ModelProvider.h"
#include "services/ai/ProviderErrorText.h"
#include "services/tools/CommentResponder.h"

#include <QtCore/QPointer>

#include <algorithm>

namespace wexly {

namespace {

// Answers comment threads with a language model or hands their work to an agent session.
// answerComment streams a reply from a provider and, once the stream ends, writes it into the
// thread on the board where it was asked. A thread marked as a task goes to handOffComment
// instead, which reuses or creates a session, links it to the thread and sends the request there.
// Both refuse a thread that is in the set of answering comments, so a thread is not taken up again
// while its reply is under way.
const QString commentAIName = QStringLiteral("Wexly AI");

// Asks for a short answer and, when work is needed, a last line that starts with a fixed marker.
// The reply goes through CommentResponder::parse, which gives an answer and a work part, so check
// that function before changing the marker.
QString commentSystemPrompt()
{
    return QStringList{
        QStringLiteral("あなたはボード型エディター「Wexly」の中の AI です。ボードのコメントで人に聞かれたことに、その場で短く答えます。"),
        QStringLiteral("- コメントと同じ言葉で、短く答える（多くて 6 文。箇条書きはよい）。前置きや挨拶は書かない。"),
        QStringLiteral("- ここではボードを変えられず、ファイルも直せない。渡された要素と、付けたファイルの抜粋だけを根拠にする。分からないことは分からないと書き、推測は推測と書く。"),
        QStringLiteral("- ボードに置く・ファイルを直す・広く調べるなど、作業が要ると判断したときは、最後の行に「［作業］」に続けて何をするかを一行で書く（例：［作業］決済のフレームに返金の流れを図で足す）。答えだけで済むなら書かない。"),
        QStringLiteral("- 人が「作って」「直して」「実行して」「進めて」「足して」「調べて」など、何かをしてほしいと頼んだときは、ここで足りない情報があっても必ず［作業］を書く（作業する側はボードとファイルを読める）。ここで材料が足りないことを理由に断らない。"),
    }
        .join(u'\n');
}

// The files a thread's items refer to: a frame's attached files, any other item's paths;
// each once, sorted, so the excerpts do not depend on the order of the targets.
QStringList commentPaths(const BoardComment& thread, const Board& board)
{
    QStringList paths;
    for (const QUuid& target : thread.targetIDs()) {
        const BoardNode* node = board.node(target);
        if (!node)
            continue;
        paths += node->kind == NodeKind::frame ? attachedFiles(*node) : node->referencedPaths();
    }
    // A frame with b.md and a.md attached plus a card that refers to a.md gives a.md, b.md.
    paths.removeDuplicates();
    std::sort(paths.begin(), paths.end());
    return paths;
}

// No text removes the thread's error. The map is copied, changed and set again as a whole, so the
// change goes through the setter.
void setError(BoardModel& board, const QUuid& id, const std::optional<QString>& text)
{
    IdMap<QString> errors = board.comments().commentAIErrors();
    if (text)
        errors.insert(id, *text);
    else
        errors.remove(id);
    board.comments().setCommentAIErrors(errors);
}

void setAnswering(BoardModel& board, const QUuid& id, bool answering)
{
    IdSet set = board.comments().answeringComments();
    if (answering)
        set.insert(id);
    else
        set.remove(id);
    board.comments().setAnsweringComments(set);
}

// The pointer leads into the board's own list and holds only until that list changes; null when
// the thread is gone.
BoardComment* findThread(Board& board, const QUuid& id)
{
    for (BoardComment& thread : board.comments)
        if (thread.id == id)
            return &thread;
    return nullptr;
}

} // namespace

QUuid ProjectModel::commentAgentID()
{
    // A fixed value, not a generated one, so replies saved in an earlier run carry the same author
    // id as new ones.
    static const QUuid id = QUuid::fromString(QStringLiteral("6F0C0E2A-5C6B-4B7E-9A55-1C0A1E5A0C01"));
    return id;
}

Author ProjectModel::commentAgent() { return Author::agent(commentAgentID(), commentAIName); }

// Used by answerComment ahead of the provider from the settings; null brings the settings back
// into use.
void ProjectModel::setCommentProviderOverride(std::shared_ptr<ModelProvider> provider)
{
    m_commentProviderOverride = std::move(provider);
}

void ProjectModel::answerComment(const QUuid& id)
{
    BoardModel* board = m_boards->boardModel();
    if (!board)
        return;
    const std::optional<BoardComment> thread = comment(board->board(), id);
    if (!thread || board->comments().answeringComments().contains(id))
        return;
    // handOffComment makes its own checks and sets its own errors, so nothing is marked as
    // answering on this path.
    if (thread->intent == CommentIntent::task) {
        handOffComment(id);
        return;
    }
    const std::shared_ptr<ModelProvider> provider =
        m_commentProviderOverride ? m_commentProviderOverride : m_settings.makeProvider();
    if (!provider) {
        setError(*board, id, m_settings.missingProviderNotice(commentAIName));
        return;
    }
    const QPointer<EditorTabs> tabs(m_tabs.get());
    // The lookup offers the text of files open in editor tabs. It gives none for a path that is
    // not open, or once the tabs are gone.
    const QList<CommentResponder::Excerpt> files = CommentResponder::excerpts(
        commentPaths(*thread, board->board()), m_project.rootURL, board->excludedPatterns(),
        [tabs](const QString& path) -> std::optional<QString> {
            if (!tabs)
                return std::nullopt;
            const auto it = tabs->buffers().constFind(path);
            return it == tabs->buffers().cend() ? std::nullopt : std::optional(*it);
        });
    const ModelRequest request{
        m_settings.model(),
        commentSystemPrompt(),
        {ChatTurn{ChatRole::user, {ContentBlock::text(CommentResponder::prompt(*thread, board->board(), files))}}},
        {},
        1500,
        QStringLiteral("comment"),
        std::nullopt,
        true};
    // An error from an earlier try goes away before the new one starts, so a thread does not show
    // both states.
    setError(*board, id, std::nullopt);
    setAnswering(*board, id, true);

    // The reply goes to the board the question was asked on, even after a switch: through
    // its model while that lives, else into the stored board.
    const QPointer<BoardModel> asked(board);
    const QUuid boardID = board->board().id;
    // The signals are connected only after this returns, so a provider must not emit during the
    // call: a missed end would leave the thread marked as answering.
    std::unique_ptr<ModelStream> owned = provider->stream(request);
    ModelStream* stream = owned.get();
    // The list owns the stream until it ends; the raw pointer serves for the connections and for
    // finding the entry again.
    m_commentStreams.push_back(std::move(owned));
    // Shared by both handlers: one appends the pieces as they arrive, the other reads the whole at
    // the end.
    auto text = std::make_shared<QString>();
    connect(stream, &ModelStream::arrived, this, [text](const ModelEvent& event) {
        if (const auto* delta = event.as<ModelEvent::TextDelta>())
            text->append(delta->text);
    });
    connect(stream, &ModelStream::ended, this, [this, stream, text, asked, boardID, id](const StreamEnd& end) {
        // Only a finished stream writes into the thread. After any other end the text collected so
        // far is dropped and the error is shown, provided the board's model still lives.
        if (end.kind == StreamEnd::Kind::finished) {
            const CommentResponder::Reply reply = CommentResponder::parse(*text);
            const Author author = commentAgent();
            const auto write = [&](Board& b) {
                // Qualified because the local variable reply hides the function of that name.
                // False means that no reply was added, and the work is then left alone too.
                if (!wexly::reply(b, id, reply.answer, author, false))
                    return false;
                if (BoardComment* written = findThread(b, id))
                    setCommentWork(b, id, reply.work, written->handedOff);
                return true;
            };
            if (asked)
                asked->changeComments(write);
            else
                m_boards->changeComments(boardID, write);
        } else if (asked) {
            setError(*asked, id, errorDescription(end));
        }
        if (asked)
            setAnswering(*asked, id, false);
        // Let go from the event loop, outside the stream's own signal.
        const auto at = std::find_if(m_commentStreams.begin(), m_commentStreams.end(),
                                     [stream](const std::unique_ptr<ModelStream>& s) { return s.get() == stream; });
        // Ownership is released before the entry is erased; otherwise the erase would delete the
        // stream while it is still emitting.
        if (at != m_commentStreams.end()) {
            at->release()->deleteLater();
            m_commentStreams.erase(at);
        }
    });
}

void ProjectModel::handOffComment(const QUuid& id)
{
    BoardModel* board = m_boards->boardModel();
    if (!board)
        return;
    const std::optional<BoardComment> thread = comment(board->board(), id);
    if (!thread || board->comments().answeringComments().contains(id))
        return;
    SessionsModel& sessionsModel = sessions();
    // Work already running is shown, not sent a second time.
    if (thread->sessionID && sessionsModel.isRunning(*thread->sessionID)) {
        openCommentSession(id);
        return;
    }
    // Checked before a session is created or the thread changed, so a missing provider leaves only
    // the error behind.
    if (!sessionsModel.providerOverride() && !m_settings.makeProvider()) {
        setError(*board, id, m_settings.missingProviderNotice(commentAIName));
        return;
    }
    const CommentResponder::Handoff handoff = CommentResponder::handoff(*thread, board->board());
    std::optional<Session> session = thread->sessionID ? sessionsModel.session(*thread->sessionID) : std::nullopt;
    // An earlier session of this thread is continued if it still exists; otherwise a new one is
    // made for this board.
    if (!session)
        session = sessionsModel.newSession(std::nullopt, board->board().id);
    const QUuid sessionID = session->id;
    sessionsModel.setCurrentSessionID(sessionID);
    setError(*board, id, std::nullopt);
    board->changeComments([&](Board& b) {
        BoardComment* found = findThread(b, id);
        if (!found)
            return false;
        // The stored id lets openCommentSession find the session later, and the task intent makes
        // a later answerComment come here instead of answering.
        found->sessionID = sessionID;
        found->intent = CommentIntent::task;
        setCommentWork(b, id, handoff.request, true);
        return true;
    });
    if (!m_layout->rightOpen())
        m_layout->togglePanel(PanelSide::right);

    // The selection and the attached starter are swapped for this one send and put back
    // afterwards, so the person's own choice neither gets into the request nor is lost.
    const QList<QUuid> keptSelection = board->selection();
    const std::optional<SessionsModel::AttachedStarter> keptAttached = sessionsModel.attached();
    sessionsModel.setAttached(std::nullopt);
    // Targets deleted from the board are dropped: of three with one gone, two are selected.
    QList<QUuid> targets;
    for (const QUuid& target : thread->targetIDs())
        if (board->board().node(target))
            targets.append(target);
    board->select(targets);
    QStringList context{handoff.context};
    if (const std::optional<QString> note = m_boards->gitChangesNote())
        context.append(*note);
    // The send may end with the board's model gone, so the selection is put back only through this
    // guard.
    const QPointer<BoardModel> guard(board);
    sessionsModel.send(handoff.request, {handoff.chip}, m_settings, board, m_project, m_boards->manifest(),
                       m_boards->scannedMap(), sessionID, context);
    if (guard)
        guard->select(keptSelection);
    sessionsModel.setAttached(keptAttached);
}

// The panel opens even when the thread has no session or its session is gone; the current session
// then stays as it was.
void ProjectModel::openCommentSession(const QUuid& id)
{
    if (BoardModel* board = m_boards->boardModel()) {
        const std::optional<BoardComment> thread = comment(board->board(), id);
        if (thread && thread->sessionID && sessions().session(*thread->sessionID))
            sessions().setCurrentSessionID(*thread->sessionID);
    }
    if (!m_layout->rightOpen())
        m_layout->togglePanel(PanelSide::right);
}

void ProjectModel::sendSelectionToTerminal()
{
    const std::optional<TerminalsModel::Tab> tab = m_terminals->current();
    BoardModel* board = m_boards->boardModel();
    if (!tab || !board || board->selection().isEmpty())
        return;
    // The space keeps what the person types next apart from the mentions. No line break is added
    // here, so sending is left to the person.
    m_terminals->type(BoardLink::mentions(board->board().id, board->selection()) + u' ', tab->id);
    board->showNotice(UIText::l(QStringLiteral("ターミナルの入力欄に入れました")));
}

} // namespace wexly
