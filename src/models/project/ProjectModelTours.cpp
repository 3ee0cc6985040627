// SPDX-License-Identifier: GPL-3.0-or-later
// Catch-ups written by the AI (on a subject, on recent work, on the updates since the last
// visit), the quick tour of those updates, and what a stop's card hands over.
//
// A write streams the model's reply; the reply text is scanned for complete stop objects on a
// pool thread, which also reads each object into a stop against a copy of the board, so a long
// reply never holds up the window. Stops come back to the main thread in order and reach the
// player only while the write is still the player's current one: each start and each end of
// the player moves its generation on, and a later stop of an older generation is dropped.
#include "domain/board/Activity.h"
#include "domain/board/Board.h"
#include "domain/core/IdHash.h"
#include "domain/core/TextTrimming.h"
#include "domain/core/Uuid.h"
#include "domain/json/JSONCoding.h"
#include "domain/layout/LayoutEngine.h"
#include "domain/session/Session.h"
#include "domain/tours/Tour.h"
#include "domain/tours/TourPlan.h"
#include "domain/tours/TourWriter.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelComments.h"
#include "models/board/BoardModelTours.h"
#include "models/board/TourPlayer.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelTours.h"
#include "models/project/WindowLayout.h"
#include "models/sessions/SessionsModel.h"
#include "models/settings/AppSettings.h"
#include "services/ai/ModelProvider.h"
#include "services/ai/ProviderErrorText.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "services/project/ProjectPaths.h"
#include "services/tools/BoardTools.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QPointer>
#include <QtCore/QTextBoundaryFinder>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>

namespace wexly {

namespace {

// Plays catch-ups and quick tours of a board and turns their stops back into requests, comments
// and notes. Before anything new is played, stopTourWrites cancels what is still being written for
// that player. startTour replays a saved tour when it finds one and otherwise starts a
// TourWriteTask, which owns the model stream and shares a TourReplyParse with a pool job. The task
// plays the first usable stop as a new tour, appends the later ones, and saves a properly ended
// tour under the key startTour computed. The card functions at the end leave the tour once they
// have taken what they need from the stop.
const char* const tourGenerationProperty = "wexlyTourWriteGeneration";
const QString tourAIName = QStringLiteral("Wexly AI");
// The writes of a project model are its children under this name.
const QString tourWriteName = QStringLiteral("tourWrite");

constexpr qsizetype tourExplainedActivities = 24;
constexpr qsizetype tourScopeLimit = 40;
constexpr qsizetype tourRequestLines = 8;
constexpr qsizetype tourLineCharacters = 160;
constexpr qsizetype tourAskChips = 4;
constexpr qsizetype tourKeptSteps = 6;

// A player without the property reads as 0, so its first write gets generation 1. The number lives
// on the player itself and so carries over from one write to the next.
quint64 tourGeneration(const TourPlayer& player) { return player.property(tourGenerationProperty).toULongLong(); }

quint64 advanceTourGeneration(TourPlayer& player)
{
    const quint64 next = tourGeneration(player) + 1;
    player.setProperty(tourGenerationProperty, QVariant::fromValue(next));
    return next;
}

// The first `count` user-perceived characters, without a mark where it was cut.
QString tourFirstCharacters(const QString& text, qsizetype count)
{
    // `count` must be at least 1: `seen` is already 1 at the first comparison, so 0 would never
    // match and the whole text would come back.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    while (finder.toNextBoundary() >= 0) {
        if (++seen == count)
            return text.left(finder.position());
    }
    return text;
}

// One line: every kind of line break becomes a space.
QString tourOneLine(QString text)
{
    // The pair goes first, so that a Windows line break becomes one space and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const QChar c : {QChar(u'\n'), QChar(u'\r'), QChar(0x2028), QChar(0x2029), QChar(0x0085), QChar(0x000B),
                          QChar(0x000C)})
        text.replace(c, u' ');
    return text;
}

// Keeps each activity or request to a single line of the prompt's lists, at most 160 characters,
// whatever its text contains.
QString tourContextLine(const QString& text)
{
    return tourFirstCharacters(tourOneLine(text), tourLineCharacters);
}

QString tourShortDate(const Date& date)
{
    return QLocale().toString(date.toDateTime().toLocalTime(), QStringLiteral("M/d HH:mm"));
}

bool tourHasStop(const std::optional<Tour>& tour, const QUuid& stop)
{
    return tour && std::any_of(tour->stops.cbegin(), tour->stops.cend(), [&](const TourStop& s) { return s.id == stop; });
}

// What the reading thread and the write share. The write puts chunks in; one pool job at a
// time takes them out, scans them and posts the stops back to the receiver, which the write
// clears (under the lock) before it goes.
struct TourReplyParse {
    // Guards the fields from `receiver` to `running`. `cancelled` is atomic instead, because drain
    // also reads it between objects, where it doesn't hold the lock.
    QMutex lock;
    QObject* receiver = nullptr;
    QString pending;
    // How many chunks are joined in `pending`. The job may take several at once, and the write
    // needs their number to tell when everything it sent has been read.
    qsizetype pendingChunks = 0;
    // A changed board waits here until the job moves it into `board` between two scans, so no stop
    // is read while its board is being replaced.
    std::optional<Board> newBoard;
    // True from the moment a job is queued until drain finds nothing waiting. It changes only
    // under the lock, which keeps two jobs from scanning the same reply.
    bool running = false;
    std::atomic<bool> cancelled{false};
    // The reading thread's own.
    TourPlan::ObjectScanner scanner;
    QString text;
    // The number of objects already handled, and so the index of the next one in the scanner's
    // list.
    qsizetype taken = 0;
    Board board;
    QString root;
};

using TourParsed = QList<std::optional<TourStop>>;

// A stop's files stay only while they lead to a place inside the project.
void keepContainedFiles(TourStop& stop, const QString& root)
{
    stop.files.removeIf([&](const QString& path) { return !ProjectPaths::contained(path, root); });
}

// One write, from its first request to its last stop, with at most two attempts. It belongs to the
// project model and is destroyed with it, or ends earlier through finish or cancel; both set
// m_done, which turns away calls that come later, and delete it from the event loop, since they
// can run inside a signal of its own stream. Apart from drain, its methods belong to the main
// thread.
class TourWriteTask final : public QObject {
public:
    TourWriteTask(ProjectModel& owner, TourPlayer& player, BoardModel& board, Board copy,
                  std::shared_ptr<ModelProvider> provider, QString prompt, QString model, QString key, QString title,
                  quint64 generation)
        : QObject(&owner), m_owner(&owner), m_player(&player), m_board(&board), m_copy(std::move(copy)),
          m_provider(std::move(provider)), m_prompt(std::move(prompt)), m_model(std::move(model)),
          m_key(std::move(key)), m_title(std::move(title)), m_generation(generation)
    {
        // stopTourWrites finds the writes by this name; without it a new start couldn't cancel
        // this one.
        setObjectName(tourWriteName);
    }
    ~TourWriteTask() override
    {
        // The job posts to this object through a plain pointer, so the pointer has to be cleared
        // before the object is gone.
        letGoOfParse();
        dropStream();
    }

    TourPlayer* player() const { return m_player; }

    void start() { open(); }

    // Stops at once: no message, nothing saved, the player is not touched again.
    void cancel()
    {
        // Also covers a write that has already finished but still waits for its deletion, so
        // cancelling twice does nothing.
        if (m_done)
            return;
        m_done = true;
        letGoOfParse();
        dropStream();
        deleteLater();
    }

private:
    ModelRequest request() const
    {
        QString text = m_prompt;
        // The retry sends the same prompt with this added at the end. m_key was computed from the
        // prompt without it, so a tour from either attempt is saved under the same key.
        if (m_attempt == 1)
            text += QStringLiteral("\n\n（前の返事が途中で切れたか空でした。止まり所は 4〜6、説明は各 3 文までにして、最初の止まり所からすぐ書いてください。）");
        return ModelRequest{m_model,
                            TourWriter::system(),
                            {ChatTurn{ChatRole::user, {ContentBlock::text(text)}}},
                            {},
                            12000,
                            QStringLiteral("tour"),
                            QStringLiteral("medium"),
                            false};
    }

    // Whether the player still plays or writes what this write began.
    bool live() const
    {
        // The generation tells this write from a newer one, which would also have the player in
        // its writing phase. Once a stop has been played, the phase no longer matters: the player
        // must still hold the tour with this write's ID.
        if (m_done || !m_player || !m_board || tourGeneration(*m_player) != m_generation)
            return false;
        if (m_tourID)
            return m_player->tour() && m_player->tour()->id == *m_tourID;
        return m_player->phase() == TourPlayer::Phase::writing;
    }
    bool hasTour() const { return m_tourID && m_player && m_player->tour() && m_player->tour()->id == *m_tourID; }

    void open()
    {
        // Everything that belongs to one attempt starts over, while m_attempt and m_tourID stay.
        m_stopReason.reset();
        m_completed = false;
        m_ending.reset();
        m_sent = 0;
        m_processed = 0;
        letGoOfParse();
        // A new object rather than a cleared one: the job of the attempt before may still be
        // running on the old one, and `parsed` tells its late results by the different pointer.
        m_parse = std::make_shared<TourReplyParse>();
        m_parse->receiver = this;
        // The board as it is now, so that a retry reads its stops against the current nodes. The
        // copy serves only when the board model is gone.
        m_parse->board = m_board ? m_board->board() : m_copy;
        m_parse->root = m_owner ? m_owner->project().rootURL : QString();
        m_boardVersion = m_parse->board.version;
        dropStream();
        m_stream = m_provider->stream(request());
        ModelStream* stream = m_stream.get();
        connect(stream, &ModelStream::arrived, this, [this](const ModelEvent& event) { arrived(event); });
        connect(stream, &ModelStream::ended, this, [this](const StreamEnd& end) {
            // The end is only noted here, because chunks that arrived before it may still be with
            // the reading thread.
            m_ending = end;
            finishWhenRead();
        });
    }

    void arrived(const ModelEvent& event)
    {
        if (m_done)
            return;
        if (!live()) {
            cancel();
            return;
        }
        if (const auto* delta = event.as<ModelEvent::TextDelta>()) {
            if (!delta->text.isEmpty())
                read(delta->text);
        } else if (const auto* turn = event.as<ModelEvent::TurnCompleted>()) {
            // Kept apart from the stream's own end: a stream that finishes without this event was
            // interrupted, and finishWhenRead chooses its message by it.
            m_completed = true;
            m_stopReason = turn->stopReason;
        }
    }

    // Hands a chunk to the reading thread, with the board when it changed meanwhile.
    void read(const QString& chunk)
    {
        ++m_sent;
        std::shared_ptr<TourReplyParse> parse = m_parse;
        bool startJob = false;
        {
            const QMutexLocker locker(&parse->lock);
            parse->pending += chunk;
            ++parse->pendingChunks;
            // The board is copied over only when its version has moved on, not with each chunk.
            if (m_board && m_board->board().version != m_boardVersion) {
                m_boardVersion = m_board->board().version;
                parse->newBoard = m_board->board();
            }
            // A running job needs no second one: it clears `running` only under this lock and with
            // nothing pending, so it will still find this chunk.
            if (!parse->running) {
                parse->running = true;
                startJob = true;
            }
        }
        if (startJob)
            QThreadPool::globalInstance()->start([parse] { drain(parse); });
    }

    // On the pool thread: every chunk waiting, scanned once, up to the twelfth object.
    static void drain(const std::shared_ptr<TourReplyParse>& parse)
    {
        for (;;) {
            QString chunk;
            qsizetype chunks = 0;
            {
                const QMutexLocker locker(&parse->lock);
                // Finding nothing and clearing `running` happen under one lock. Otherwise a chunk
                // put in between the two would see a running job, start none, and stay unread.
                if (parse->pendingChunks == 0 || parse->cancelled) {
                    parse->running = false;
                    return;
                }
                // Text and count leave together: chunks "ab" and "cd" that waited here come out as
                // "abcd" with a count of 2.
                chunk = std::exchange(parse->pending, QString());
                chunks = std::exchange(parse->pendingChunks, 0);
                if (parse->newBoard)
                    parse->board = *std::exchange(parse->newBoard, std::nullopt);
            }
            // Stays empty when no object was completed or the limit is reached. It is posted even
            // so, because its chunk count is what lets the write handle the end of the stream.
            TourParsed parsed;
            if (parse->taken < TourPlan::maximumStops) {
                parse->text += chunk;
                // The scanner gets the whole reply so far, and its list is indexed from the first
                // object: with `taken` at 2 and three objects found, only objects[2] is read.
                const QStringList objects = parse->scanner.feed(parse->text);
                while (parse->taken < objects.size() && parse->taken < TourPlan::maximumStops && !parse->cancelled) {
                    std::optional<TourStop> stop = TourPlan::stop(objects[parse->taken], parse->board);
                    if (stop)
                        keepContainedFiles(*stop, parse->root);
                    // An object that yields no stop is passed on as an empty entry and still
                    // counts, so the limit is on objects read and not on stops shown.
                    parsed.append(std::move(stop));
                    ++parse->taken;
                }
                if (parse->taken >= TourPlan::maximumStops)
                    parse->text.clear(); // nothing after the twelfth object is read
            }
            // Held until the call is posted. letGoOfParse takes the same lock to clear the
            // receiver, so the task can't be destroyed between the check and invokeMethod.
            const QMutexLocker locker(&parse->lock);
            if (!parse->receiver)
                continue;
            auto* task = static_cast<TourWriteTask*>(parse->receiver);
            QMetaObject::invokeMethod(
                task, [task, parse, parsed = std::move(parsed), chunks] { task->parsed(parse, parsed, chunks); },
                Qt::QueuedConnection);
        }
    }

    // Back on the main thread, in the order the chunks came.
    void parsed(const std::shared_ptr<TourReplyParse>& parse, const TourParsed& stops, qsizetype chunks)
    {
        // Results of an earlier attempt must not be added to this attempt's count, or the end
        // could be handled before its own chunks were read.
        if (m_done || parse != m_parse)
            return;
        m_processed += chunks;
        for (const std::optional<TourStop>& stop : stops) {
            // Asked before each stop and not once for the list, so a tour that is left halfway
            // through gets none of the rest.
            if (!live()) {
                cancel();
                return;
            }
            if (stop)
                take(*stop);
        }
        finishWhenRead();
    }

    void take(const TourStop& stop)
    {
        if (!m_tourID) {
            const Tour tour{newUuid(), Tour::Kind::explain, m_title, {stop}, m_copy.version};
            m_player->play(tour, true, std::nullopt);
            // The ID is kept only when the player really took the tour up. Until then hasTour
            // stays false and the next stop is played as the start of a tour again.
            if (m_player->tour() && m_player->tour()->id == tour.id)
                m_tourID = tour.id;
        } else {
            m_player->append(stop);
        }
    }

    // The end of the stream is handled once the reading thread has caught up with it.
    void finishWhenRead()
    {
        // Called both when the stream ends and after each batch of results; whichever comes last
        // goes on. With 5 chunks sent and 3 processed it returns, and the batch that brings the
        // other 2 calls it again.
        if (m_done || !m_ending || m_processed < m_sent)
            return;
        const StreamEnd end = *m_ending;
        // Taken out, so that one end is handled once.
        m_ending.reset();
        if (!live()) {
            cancel();
            return;
        }
        if (end.kind == StreamEnd::Kind::finished) {
            if (hasTour()) {
                m_player->finishWriting();
                // Only a reply the model ended itself is saved. One cut off at the token limit
                // still plays, but the next request for the same key writes it anew.
                if (m_stopReason == QStringLiteral("end_turn") && m_owner)
                    m_owner->localStore().saveTour(encode(JSONEncoder(), *m_player->tour()).object(), m_key, m_copy.id,
                                                   Clock::shared().now());
                finish();
            } else if (m_attempt == 0) {
                // The stream finished but gave no usable stop: the first time this leads to the
                // second attempt, after that to one of the messages below.
                m_player->noteRetry();
                m_attempt = 1;
                open();
            } else {
                if (!m_completed)
                    fail(UIText::l(QStringLiteral("通信が中断されました。もう一度お試しください")));
                else if (m_stopReason == QStringLiteral("max_tokens"))
                    fail(UIText::l(QStringLiteral("応答が長すぎたため中断されました。テーマや範囲を絞って、もう一度お試しください")));
                else
                    fail(UIText::l(QStringLiteral("応答を読み取れませんでした。もう一度お試しください")));
            }
            return;
        }
        // The stream failed. Stops that already play are kept as the tour, but not saved; with
        // none, the request is made once more before the error is shown.
        if (hasTour()) {
            m_player->finishWriting();
            finish();
        } else if (m_attempt == 0) {
            m_attempt = 1;
            open();
        } else {
            const QString description = errorDescription(end);
            fail(description.isEmpty() ? UIText::l(QStringLiteral("通信が中断されました。もう一度お試しください")) : description);
        }
    }

    void fail(const QString& message)
    {
        m_player->fail(message);
        finish();
    }

    void finish()
    {
        m_done = true;
        letGoOfParse();
        dropStream();
        deleteLater();
    }

    void letGoOfParse()
    {
        if (!m_parse)
            return;
        // Set before the lock is taken, so a job busy with a long list stops at the next object.
        // Waiting for the lock then lets a post already under way finish.
        m_parse->cancelled = true;
        const QMutexLocker locker(&m_parse->lock);
        m_parse->receiver = nullptr;
    }

    // A stream may be let go from inside its own signal: it goes from the event loop.
    void dropStream()
    {
        if (!m_stream)
            return;
        ModelStream* stream = m_stream.release();
        // The stream lives on until the event loop deletes it, and nothing it emits in that time
        // may reach this task.
        stream->disconnect(this);
        stream->deleteLater();
    }

    QPointer<ProjectModel> m_owner;
    // The model, the player and the board can each go while a reply is still arriving. These
    // pointers then turn null, which live() checks for the player and the board.
    QPointer<TourPlayer> m_player;
    QPointer<BoardModel> m_board;
    // The board as it was when the write began. Its ID and version go into the saved tour, because
    // the prompt and the key were made from this state.
    const Board m_copy;
    const std::shared_ptr<ModelProvider> m_provider;
    const QString m_prompt;
    const QString m_model;
    const QString m_key;
    const QString m_title;
    const quint64 m_generation;

    int m_attempt = 0;
    std::optional<QString> m_stopReason;
    bool m_completed = false;
    std::optional<StreamEnd> m_ending;
    qsizetype m_sent = 0;
    qsizetype m_processed = 0;
    qint64 m_boardVersion = 0;
    std::optional<QUuid> m_tourID;
    bool m_done = false;
    std::unique_ptr<ModelStream> m_stream;
    std::shared_ptr<TourReplyParse> m_parse;
};

// Ends the project model's writes into this player and moves its generation on, so that
// nothing they still bring reaches whatever the player shows next.
quint64 stopTourWrites(ProjectModel& owner, TourPlayer& player)
{
    // May include writes that have ended but are not deleted yet; cancel passes over those.
    const QList<TourWriteTask*> writes =
        owner.findChildren<TourWriteTask*>(tourWriteName, Qt::FindDirectChildrenOnly);
    for (TourWriteTask* write : writes) {
        // Writes for the players of other boards go on.
        if (write->player() == &player)
            write->cancel();
    }
    return advanceTourGeneration(player);
}

} // namespace

// ---- what a catch-up of recent work tells the AI

TourPlan::Scope TourWork::scope(const QList<Activity>& activities, const Board& board)
{
    QList<QUuid> ids;
    IdSet seen;
    for (const Activity& activity : activities) {
        for (auto it = activity.nodesAfter.cbegin(); it != activity.nodesAfter.cend() && ids.size() < tourScopeLimit; ++it) {
            // An entry without a value left no node behind after that activity. It isn't marked as
            // seen, so another activity in which the node exists can still add it.
            if (!it.value() || seen.contains(it.key()))
                continue;
            seen.insert(it.key());
            // Nodes no longer on the board are dropped, and don't count towards the limit of 40.
            if (board.node(it.key()))
                ids.append(it.key());
        }
    }
    // With no node left to name, the catch-up covers the whole board.
    return ids.isEmpty() ? TourPlan::Scope::board() : TourPlan::Scope::nodes(ids);
}

QString TourWork::context(const QList<Activity>& activities, const QList<Session>& sessions)
{
    QStringList record;
    for (const Activity& activity : activities)
        record.append(QStringLiteral("- ") + tourShortDate(activity.date) + u' ' +
                      tourContextLine(activity.author.displayName() + QStringLiteral("：") + activity.summary));

    struct Asked {
        Date date;
        QString text;
    };
    QList<Asked> asked;
    if (!activities.isEmpty()) {
        // Relies on the activities being oldest first: the first one's date begins the period, and
        // a request made at exactly that time is included.
        const Date since = activities.first().date;
        for (const Session& session : sessions) {
            for (const ChatMessage& message : session.messages) {
                if (message.role == ChatMessage::Role::user && !(message.date < since))
                    asked.append({message.date, message.text});
            }
        }
    }
    // The messages were gathered session by session and have to be put in order of time before the
    // last eight are kept: of eleven requests, the three oldest go.
    std::stable_sort(asked.begin(), asked.end(), [](const Asked& a, const Asked& b) { return a.date < b.date; });
    if (asked.size() > tourRequestLines)
        asked = asked.sliced(asked.size() - tourRequestLines);
    QStringList requests;
    for (const Asked& a : asked)
        requests.append(QStringLiteral("- ") + tourShortDate(a.date) + u' ' + tourContextLine(a.text));

    QString context = QStringLiteral("最近の変更の記録（古い順）：\n") + record.join(u'\n');
    if (!requests.isEmpty())
        context += QStringLiteral("\n\nその間に人が AI に頼んだこと：\n") + requests.join(u'\n');
    return context;
}

// ---- writing a catch-up

void ProjectModel::setTourProviderOverride(std::shared_ptr<ModelProvider> provider)
{
    m_tourProviderOverride = std::move(provider);
}

const QStringList& ProjectModel::recentTourSubjects() const { return m_layout->recentTourSubjects(); }

void ProjectModel::rememberTourSubject(const QString& subject)
{
    if (subject.isEmpty())
        return;
    QStringList list = m_layout->recentTourSubjects();
    // Removing before prepending moves a repeated subject to the front: A, B, C, D with C asked
    // again becomes C, A, B, D. A new E then pushes D out.
    list.removeAll(subject);
    list.prepend(subject);
    while (list.size() > 4)
        list.removeLast();
    m_layout->setRecentTourSubjects(list);
}

QString ProjectModel::scopeName(const TourPlan::Scope& scope) const
{
    const auto* nodes = std::get_if<TourPlan::Scope::Nodes>(&scope.value);
    BoardModel* board = m_boards->boardModel();
    if (!nodes || nodes->ids.isEmpty() || !board)
        return {};
    QStringList names;
    // At most two names are shown, and the suffix stands for the rest: three nodes give "A・B ほか".
    // A scope of the whole board has returned an empty name above.
    for (const QUuid& id : nodes->ids.mid(0, 2))
        names.append(board->board().displayName(id));
    QString name = names.join(QStringLiteral("・"));
    if (nodes->ids.size() >= 3)
        name += QStringLiteral(" ほか");
    return name;
}

void ProjectModel::startTour(const QString& subject, const TourPlan::Scope& scope, const std::optional<QString>& context,
                             const std::optional<QString>& title, bool fresh)
{
    BoardModel* board = m_boards->boardModel();
    if (!board)
        return;
    TourPlayer& player = board->tour();
    // Has to come before anything is played or written below. The number it returns is the one the
    // new write must find on the player for its stops to be taken.
    const quint64 generation = stopTourWrites(*this, player);

    const QString trimmed = trimmedWhitespace(subject);
    QString shown;
    if (title)
        shown = *title;
    else if (!trimmed.isEmpty())
        shown = trimmed;
    else if (std::holds_alternative<TourPlan::Scope::Nodes>(scope.value))
        shown = scopeName(scope);
    else
        shown = UIText::l(QStringLiteral("ボード全体の要点"));
    // A given title means the subject is a prepared instruction and not something the person
    // typed, so it stays out of the recent subjects.
    if (!title)
        rememberTourSubject(trimmed);

    const Board copy = board->board();
    const QString prompt = TourWriter::prompt(trimmed, Tour::Kind::explain, copy, scope, context);
    const QString model = m_settings.model();
    // The prompt is built from the board copy, the subject, the scope and the context, so a change
    // to any of these that alters its text leads to another key and a new write.
    const QString key = TourPlan::cacheKey(model, TourWriter::system(), prompt);

    const QPointer<ProjectModel> self(this);
    player.setRegenerate([self, subject, scope, context, title] {
        // The start replaces this action, so it gets copies, not the captures.
        const QString again = subject;
        const TourPlan::Scope sameScope = scope;
        const std::optional<QString> sameContext = context;
        const std::optional<QString> sameTitle = title;
        // The last argument skips the saved tour; without it the same key would simply bring the
        // old one back.
        if (self)
            self->startTour(again, sameScope, sameContext, sameTitle, true);
    });

    if (!fresh && !copy.nodes.isEmpty()) {
        if (const std::optional<SavedTour> saved = m_localStore->savedTour(key, copy.id)) {
            JSONDecoder decoder;
            Tour tour;
            if (decode(decoder, JSONValue(saved->tour), tour)) {
                // The key doesn't cover the shown title, so the saved tour takes the present one.
                // A tour that can't be decoded falls through to a new write.
                tour.subject = shown;
                player.play(tour, false, saved->date);
                return;
            }
        }
    }

    // The harness's recorded provider for the sessions serves tours too.
    std::shared_ptr<ModelProvider> provider = m_tourProviderOverride ? m_tourProviderOverride : sessions().providerOverride();
    if (!provider)
        provider = m_settings.makeProvider();
    if (!provider) {
        player.beginWriting(shown, scope);
        player.fail(m_settings.missingProviderNotice(tourAIName));
        return;
    }
    if (copy.nodes.isEmpty()) {
        player.beginWriting(shown, scope);
        player.fail(UIText::l(QStringLiteral("ボードが空です。内容を追加するとキャッチアップできます")));
        return;
    }

    // The player must be in its writing phase before the task starts, since live() requires it
    // until the first stop is played.
    player.beginWriting(shown, scope);
    auto* write = new TourWriteTask(*this, player, *board, copy, provider, prompt, model, key, shown, generation);
    const QPointer<TourWriteTask> guard(write);
    const QPointer<TourPlayer> ended(&player);
    // The generation moves on even when the write is already gone. start() runs only after this is
    // set, so the player can stop the write from its first event on.
    player.setWritingTask([guard, ended] {
        if (ended)
            advanceTourGeneration(*ended);
        if (guard)
            guard->cancel();
    });
    write->start();
}

// ---- recent work and the updates since the last visit

namespace {

QList<Activity> tourLastActivities(const QList<Activity>& activities, qsizetype count)
{
    // The newest ones are at the end of the list: of 30 activities with a count of 24, the first
    // six are left out.
    return activities.size() > count ? activities.sliced(activities.size() - count) : activities;
}

// The visit is recorded before anything is asked, so a failure later does not bring the
// updates back.
void recordTourVisit(Preferences& defaults, const ProjectBoards& boards, BoardModel& board)
{
    // One reading of the clock serves both the stored visit and the open board, so the two agree.
    const Date now = Clock::shared().now();
    defaults.setDouble(boards.visitKey(board.board().id), now.secondsSince2001);
    board.setLastVisit(now);
}

} // namespace

void ProjectModel::startRecentWork()
{
    BoardModel* board = m_boards->boardModel();
    if (!board)
        return;
    startWorkExplanation(*board, tourLastActivities(recentActivities(*board), tourExplainedActivities),
                         UIText::l(QStringLiteral("最近の対応")),
                         UIText::l(QStringLiteral("最近の対応を解説して（何を頼まれ、何をして、何が決まり、何が残っているか。変更の一覧ではなく、作業の筋道として）")));
}

void ProjectModel::startSinceLastVisit()
{
    BoardModel* board = m_boards->boardModel();
    if (!board)
        return;
    // Read before the visit is recorded: recordTourVisit moves the board's last visit to now,
    // which is what these updates are measured from.
    const QList<Activity> updates = tourLastActivities(board->updatesSinceLastVisit(), tourExplainedActivities);
    board->setSinceLastVisitShown(false);
    recordTourVisit(m_defaults, *m_boards, *board);
    startWorkExplanation(*board, updates, UIText::l(QStringLiteral("前回からの更新")),
                         UIText::l(QStringLiteral("前回からの更新を解説して（誰が何をし、何が決まり、何が残っていて、次に何から始めるとよいか）")));
}

void ProjectModel::startSinceLastVisitTour()
{
    BoardModel* board = m_boards->boardModel();
    if (!board)
        return;
    const QList<Activity> updates = tourLastActivities(board->updatesSinceLastVisit(), TourPlayer::recentChanges);
    board->setSinceLastVisitShown(false);
    recordTourVisit(m_defaults, *m_boards, *board);
    const Board& shown = board->board();
    const QList<TourStop> stops = TourPlan::changes(updates, shown);
    // By now the visit is recorded and the notice hidden, but the player hasn't been touched, so a
    // tour in progress goes on.
    if (stops.isEmpty())
        return;
    stopTourWrites(*this, board->tour());
    board->tour().play(Tour{newUuid(), Tour::Kind::tour, UIText::l(QStringLiteral("前回からの更新")), stops, shown.version},
                       false, std::nullopt);
}

void ProjectModel::startWorkExplanation(BoardModel& board, const QList<Activity>& activities, const QString& title,
                                        const QString& subject)
{
    // Nothing to explain is shown as a failed write, without asking the model. The writes are
    // stopped first, as startTour would do, so none of them plays over the message.
    if (activities.isEmpty()) {
        stopTourWrites(*this, board.tour());
        board.tour().beginWriting(title, TourPlan::Scope::board());
        board.tour().fail(UIText::l(QStringLiteral("直近 7 日間の変更はありません")));
        return;
    }
    startTour(subject, TourWork::scope(activities, board.board()), TourWork::context(activities, sessions().sessions()), title, false);
}

// ---- what a stop's card hands over

void ProjectModel::askAIFromTour(const TourStop& shown)
{
    // Leaving the tour below removes the card that holds `shown`.
    const TourStop stop = shown;
    if (BoardModel* board = m_boards->boardModel()) {
        // The nodes of the stop itself come first, then those of its beats, so the stop's own
        // targets get the few places there are.
        QList<QUuid> all = stop.targets;
        for (const TourBeat& beat : stop.beats)
            all += beat.targets;
        QList<QUuid> ids;
        IdSet seen;
        for (const QUuid& id : all) {
            if (!seen.contains(id)) {
                seen.insert(id);
                ids.append(id);
            }
        }
        QList<Mention> chips = m_mentions;
        // The limit applies before the checks, so a node that is gone or already mentioned uses up
        // a place: four IDs of which one was deleted add three mentions.
        for (const QUuid& id : ids.mid(0, tourAskChips)) {
            if (!board->board().node(id))
                continue;
            if (std::any_of(chips.cbegin(), chips.cend(), [&](const Mention& m) { return m.nodeID == id; }))
                continue;
            chips.append(Mention{newUuid(), board->board().displayName(id), QStringLiteral("rectangle.dashed"), id,
                                 std::nullopt});
        }
        setMentions(chips);
        board->tour().leave();
    }
    // Done even without a board; only the mentions and leaving the tour depend on one.
    sessions().setPrefill(UIText::l(QStringLiteral("「%@」について、"), {stop.title}));
    if (!m_layout->rightOpen())
        m_layout->togglePanel(PanelSide::right);
}

void ProjectModel::commentFromTour(const TourStop& stop)
{
    BoardModel* board = m_boards->boardModel();
    if (!board)
        return;
    // The point the stop shows is preferred, then its targets in order; the first still on the
    // board gets the comment.
    QList<QUuid> candidates;
    if (stop.point)
        candidates.append(*stop.point);
    candidates += stop.targets;
    const auto found = std::find_if(candidates.cbegin(), candidates.cend(),
                                    [&](const QUuid& id) { return board->board().node(id) != nullptr; });
    if (found == candidates.cend())
        return;
    const QUuid id = *found;
    // `stop` isn't read from here on, as the card that holds it may go with the tour; the ID was
    // copied above.
    board->tour().leave();
    board->select({id});
    beginCommentOnSelection(*board);
}

std::optional<QUuid> ProjectModel::keepNextStepsFromTour(const TourStop& stop, const QString& subject)
{
    // The board whose player shows (or left) the stop; the shown one first.
    QList<BoardModel*> candidates{m_boards->boardModel()};
    for (const Board& listed : m_boards->list())
        candidates.append(m_boards->liveModel(listed.id));
    for (BoardModel* board : candidates) {
        // liveModel may have nothing to give for a listed board, and there may be no shown board
        // either.
        if (!board)
            continue;
        const TourPlayer& player = board->tour();
        if (tourHasStop(player.tour(), stop.id) ||
            (player.resumePoint() && tourHasStop(player.resumePoint()->tour, stop.id)))
            return keepNextSteps(stop, subject, *board);
    }
    return std::nullopt;
}

std::optional<QUuid> ProjectModel::keepNextSteps(const TourStop& stop, const QString& subject, BoardModel& board)
{
    const qsizetype n = std::min(stop.points.size(), tourKeptSteps);
    if (n == 0)
        return std::nullopt;
    const Point centre = board.visibleBoardRect().center();
    // Notes 220 wide with 24 between them and 32 at each side: three notes take 660 + 64 + 48 =
    // 772.
    const double w = 220.0 * double(n) + 64 + 24.0 * double(n - 1);
    QList<BoardNode> avoiding;
    for (const BoardNode& node : board.board().nodes) {
        if (!node.parent)
            avoiding.append(node);
    }
    // The search starts where the frame would sit centred in the visible part of the board; 119 is
    // half its height of 238.
    const Point at = LayoutEngine::freeSpot(Size{w, 238}, Point{centre.x - w / 2, centre.y - 119}, avoiding, true, 32);

    JSONArray items;
    // The key lets the notes below name the frame as their parent within the same call, before it
    // has a node ID.
    items.append(JSONObject{{QStringLiteral("key"), QStringLiteral("f")},
                            {QStringLiteral("kind"), QStringLiteral("frame")},
                            {QStringLiteral("x"), at.x},
                            {QStringLiteral("y"), at.y},
                            {QStringLiteral("w"), w},
                            {QStringLiteral("h"), 238.0},
                            {QStringLiteral("props"),
                             JSONObject{{QStringLiteral("title"), UIText::l(QStringLiteral("次にやること：")) + subject}}}});
    // Each note starts 244 after the one before, its width plus the gap. With three notes the last
    // runs from 520 to 740, which leaves 32 of the 772; in height, 56 + 150 also leaves 32 of the
    // 238.
    for (qsizetype i = 0; i < n; ++i)
        items.append(JSONObject{{QStringLiteral("kind"), QStringLiteral("note")},
                                {QStringLiteral("parent"), QStringLiteral("f")},
                                {QStringLiteral("x"), at.x + 32 + 244.0 * double(i)},
                                {QStringLiteral("y"), at.y + 56},
                                {QStringLiteral("w"), 220.0},
                                {QStringLiteral("h"), 150.0},
                                {QStringLiteral("props"), JSONObject{{QStringLiteral("text"), stop.points[i]}}}});
    // The nodes are made through the same tool call by name, but with the person as author, so
    // they count as the person's own change.
    const BoardTools::Outcome outcome = BoardTools::execute(
        QStringLiteral("create_nodes"), JSONValue(JSONObject{{QStringLiteral("items"), items}}), board, board.humanAuthor());
    if (outcome.isError)
        return std::nullopt;
    // The result lists node IDs without the keys used above, so the frame is recognised by its
    // kind. The tour is left only once it is found; after an error the tour stays as it is.
    for (const ActionRow& row : outcome.actions) {
        for (const QUuid& id : row.nodeIDs) {
            const BoardNode* node = board.board().node(id);
            if (node && node->kind == NodeKind::frame) {
                board.tour().leave();
                board.focus({id});
                return id;
            }
        }
    }
    return std::nullopt;
}

} // namespace wexly
