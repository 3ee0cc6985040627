// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectModelSupport.h"

#include "domain/core/Uuid.h"
#include "domain/json/JSONCoding.h"
#include "domain/project/LocalRecords.h"
#include "domain/tours/Tour.h"
#include "domain/tours/TourPlan.h"
#include "domain/tours/TourWriter.h"
#include "models/board/BoardModel.h"
#include "models/board/CommentState.h"
#include "models/board/TourPlayer.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelTours.h"
#include "models/project/ProjectSeams.h"
#include "models/project/WindowLayout.h"
#include "models/sessions/SessionsModel.h"
#include "models/settings/AppSettings.h"
#include "services/ai/ModelProvider.h"
#include "services/ai/ProviderErrorText.h"
#include "services/platform/FakeClock.h"
#include "services/speech/FakeSpeechSynth.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace project_model_tours_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

// A model's reply decided up front: its events, then how it ends.
struct Script {
    // Events are sent in list order. An empty list gives a reply that ends without having said
    // anything.
    QList<ModelEvent> events;
    // A normal end unless the test gives an error. It is separate from the stop reason, which
    // travels inside a turnCompleted event.
    StreamEnd end = StreamEnd::finished();
};

// Lets a test raise the stream's two signals by hand, in the order and at the moment it chooses.
class ReplyStream final : public ModelStream {
public:
    void send(const ModelEvent& event) { emit arrived(event); }
    void finish(const StreamEnd& end) { emit ended(end); }
};

// Records every request; plays the script of its call from the event loop, or holds the
// stream for the test to drive when the call has none.
class RecordedProvider final : public ModelProvider {
public:
    QString name() const override { return QStringLiteral("Recorded"); }
    std::unique_ptr<ModelStream> stream(const ModelRequest& request) override
    {
        // Taken before the request is appended, so the same number indexes the request, its stream
        // and its script.
        const qsizetype call = requests.size();
        requests.append(request);
        auto made = std::make_unique<ReplyStream>();
        // The caller owns the stream. The provider keeps a guarded pointer that turns null once
        // the stream is destroyed, which is how tests see that a request was let go.
        const QPointer<ReplyStream> stream(made.get());
        streams.append(stream);
        // A call beyond the end of the list, or one whose entry is empty, stays silent until the
        // test sends something.
        if (call < scripts.size() && scripts[call]) {
            // A copy, so that a test may replace the list of scripts while this reply is still
            // waiting to play.
            const Script script = *scripts[call];
            // The zero delay lets the caller receive the stream and connect to it before the first
            // event. With the stream as the timer's context, a stream destroyed earlier cancels
            // the playback.
            QTimer::singleShot(0, made.get(), [stream, script] {
                for (const ModelEvent& event : script.events) {
                    // Handling an event can end the write and destroy the stream, so the pointer
                    // is tested again before the next one is sent.
                    if (!stream)
                        return;
                    stream->send(event);
                }
                // The last event may have destroyed the stream too; the end is then not reported.
                if (stream)
                    stream->finish(script.end);
            });
        }
        return made;
    }
    // Needs a request with that number whose first turn opens with a text block, as the tour
    // requests do. There is no check for a missing one.
    QString userText(qsizetype call) const { return requests[call].turns[0].content[0].as<ContentBlock::Text>()->text; }

    // Indexed by call number. A test that clears the requests starts again at the first entry.
    QList<std::optional<Script>> scripts;
    QList<ModelRequest> requests;
    // An entry stays in the list after its stream is gone, as a null pointer, so the numbering
    // does not shift.
    QList<QPointer<ReplyStream>> streams;
};

// The text in pieces of `chunk` code units, then the end of the turn with its reason.
QList<ModelEvent> streamed(const QString& text, const std::optional<QString>& stopReason = QStringLiteral("end_turn"),
                           qsizetype chunk = 7)
{
    QList<ModelEvent> events;
    // Pieces of seven code units cut through keys, values and ids, which makes the reader join
    // them again: 15 units arrive as 7, 7 and 1. An empty text gives no piece at all.
    for (qsizetype at = 0; at < text.size(); at += chunk)
        events.append(ModelEvent::textDelta(text.mid(at, chunk)));
    // Without a reason the completion event is left out, as in a reply whose connection breaks off
    // in the middle.
    if (stopReason)
        events.append(ModelEvent::turnCompleted({ContentBlock::text(text)}, stopReason));
    return events;
}

QString stopObject(int n, const QUuid& target, const QString& extra = {})
{
    // Chained arg calls fill the lowest-numbered marker that is left, so the order is id, number,
    // extra, and the number lands in both title and body. Extra fields must begin with their own
    // comma, because they follow the body directly.
    return QStringLiteral(R"({"kind":"place","targets":["%1"],"title":"止まり所 %2","body":"%2 番目の説明です。"%3})")
        .arg(uuidString(target))
        .arg(n)
        .arg(extra);
}

QString replyOf(int count)
{
    QStringList objects;
    // The targets go round the three notes of the default board: objects 1, 2 and 3 name ids 1, 2
    // and 3, and object 4 names id 1 again. A reply can thus have more stops than the board has
    // nodes.
    for (int n = 1; n <= count; ++n)
        objects.append(stopObject(n, id(unsigned((n - 1) % 3 + 1))));
    return QStringLiteral("[") + objects.join(QStringLiteral(",\n")) + QStringLiteral("]");
}

// Compared letter for letter with the end of the second prompt, including the two line breaks at
// its start.
const QString retrySuffix = QStringLiteral(
    "\n\n（前の返事が途中で切れたか空でした。止まり所は 4〜6、説明は各 3 文までにして、最初の止まり所からすぐ書いてください。）");

BoardNode named(unsigned n, const QString& text, Rect frame = {0, 0, 120, 96})
{
    return node(n, NodeKind::note, {}, frame, JSONObject{{QStringLiteral("text"), text}});
}

// Describes a node coming into being: no state before, the given one after. The id is the key in
// both maps, which is how the scope and the updates find the node.
Activity made(const Author& author, double at, const BoardNode& after, const QString& summary)
{
    Activity activity;
    activity.author = author;
    activity.date = Date{at};
    activity.summary = summary;
    activity.nodesBefore.insert(after.id, std::nullopt);
    activity.nodesAfter.insert(after.id, after);
    return activity;
}

// Until the stream is gone; let-go streams go from the event loop.
bool gone(const QPointer<ReplyStream>& stream)
{
    // Objects released with deleteLater go when their DeferredDelete event is delivered, and a
    // plain processEvents pass can leave that event pending. Sending those events here makes the
    // wait end as soon as the stream is released.
    return waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !stream;
    });
}

// Uses local time and the default locale, so the expected lines follow the machine the tests run
// on.
QString shortDate(double at) { return QLocale().toString(Date{at}.toDateTime().toLocalTime(), QStringLiteral("M/d HH:mm")); }

// Runs catch-ups on a real project folder with a recorded provider, a fake clock and a fake voice.
// Replies, dates and playback are then under the test's control.
class ToursTest : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        preferences.setBool(QStringLiteral("tour.voice"), false);
        // The factory is shared by the whole process, so it is set for each test and taken back in
        // TearDown.
        SpeechSynth::setFactory([] { return std::make_unique<FakeSpeechSynth>(); });
    }
    void TearDown() override
    {
        ProjectFixture::TearDown();
        // Cleared after the base class has finished its own teardown, so the fake is still in
        // place while that runs.
        SpeechSynth::setFactory(nullptr);
    }

    // A project showing notes A, B and C (ids 1 to 3), or the given nodes.
    ProjectHandle& open(QList<BoardNode> nodes = {named(1, QStringLiteral("A")), named(2, QStringLiteral("B"), {200, 0, 120, 96}),
                                                   named(3, QStringLiteral("C"), {400, 0, 120, 96})},
                        bool withProvider = true)
    {
        // The board goes to disk first, because loading the project is what brings it into the
        // window.
        writeOutside(namedBoard(QStringLiteral("一"), 1, std::move(nodes)));
        ProjectHandle& handle = loaded();
        // Without the override the model is left with whatever provider it finds by itself, which
        // is how the tests reach the missing provider notice.
        if (withProvider)
            handle.root().setTourProviderOverride(provider);
        return handle;
    }
    // Looks the board up on each call, so after a switch it gives the new one. A reference kept
    // from before the switch would still mean the old board. A board has to be shown.
    static BoardModel& shown(ProjectHandle& h) { return *shownBoard(h); }
    // The player belongs to the board model, not to the window, so a catch-up started elsewhere on
    // the same board replaces this one.
    static TourPlayer& player(ProjectHandle& h) { return shownBoard(h)->tour(); }
    // Until the write has handed its reply to the player.
    static bool written(ProjectHandle& h)
    {
        return waitFor([&] {
            const TourPlayer& p = player(h);
            // Playing begins with the first stop, while later ones still stream in. The phase
            // alone would therefore end the wait too early.
            return p.phase() == TourPlayer::Phase::failed || (p.phase() == TourPlayer::Phase::playing && !p.stillWriting());
        });
    }
    // The saved tours of the board: the one kept for the key of each subject written, by default the subject "流れ" over
    // the whole board.
    QList<SavedTour> saved(ProjectHandle& h, const QString& subject = QStringLiteral("流れ")) const
    {
        // The key is built from the model, the system text and the prompt for the board as it is
        // now. After an edit to the board, an entry saved earlier may no longer be found here.
        const QString key = TourPlan::cacheKey(settings->model(), TourWriter::system(),
                                               TourWriter::prompt(subject, Tour::Kind::explain, shown(h).board(),
                                                                  TourPlan::Scope::board(), std::nullopt));
        // A key has at most one entry for a board, so the list holds one tour or none.
        const std::optional<SavedTour> found = h.root().localStore().savedTour(key, shown(h).board().id);
        return found ? QList<SavedTour>{*found} : QList<SavedTour>();
    }

    // Starts at 100000 seconds, which leaves room below it for activities and visits in the past.
    FakeClock clock{Date{100000}};
    // Declared after the clock it refers to: members are destroyed in reverse order, so the scope
    // ends before the clock does.
    SharedClockScope clockScope{clock};
    // Shared with the model, so the recorded requests can still be read whatever the model does
    // with its own reference.
    std::shared_ptr<RecordedProvider> provider = std::make_shared<RecordedProvider>();
};

} // namespace

// ---- writing a catch-up

TEST_F(ToursTest, TitlesComeFromTheSubjectTheScopeOrTheGivenTitle)
{
    ProjectHandle& h = open();
    struct Case {
        QString subject;
        TourPlan::Scope scope;
        std::optional<QString> title;
        QString shown;
        QStringList recent;
    };
    // A blank subject falls back to the scope: the whole board, or the first two node names, with
    // a suffix when there are more. A blank subject is not remembered, nor is one that comes with
    // a title, so the last case leaves the recent list as it was.
    const QList<Case> cases{
        {QStringLiteral(" \n\t "), TourPlan::Scope::board(), std::nullopt, QStringLiteral("ボード全体の要点"), {}},
        {QString(), TourPlan::Scope::nodes({id(1), id(2), id(3)}), std::nullopt, QStringLiteral("A・B ほか"), {}},
        {QString(), TourPlan::Scope::nodes({id(1), id(2)}), std::nullopt, QStringLiteral("A・B"), {}},
        {QStringLiteral("  料金の流れ\n"), TourPlan::Scope::board(), std::nullopt, QStringLiteral("料金の流れ"),
         {QStringLiteral("料金の流れ")}},
        {QStringLiteral("別の話"), TourPlan::Scope::board(), QStringLiteral("最近の対応"), QStringLiteral("最近の対応"),
         {QStringLiteral("料金の流れ")}},
    };
    // None of these calls has a script, so the writes stay open and the title can be read in the
    // writing phase. The next start replaces the write before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        h.root().startTour(c.subject, c.scope, std::nullopt, c.title);
        EXPECT_EQ(player(h).phase(), TourPlayer::Phase::writing);
        EXPECT_EQ(player(h).phaseText(), c.shown);
        EXPECT_EQ(h.root().recentTourSubjects(), c.recent);
    }
    // The prompt is the tour writer's over the trimmed subject; the title is not part of it.
    EXPECT_EQ(provider->userText(3), TourWriter::prompt(QStringLiteral("料金の流れ"), Tour::Kind::explain, shown(h).board(),
                                                        TourPlan::Scope::board(), std::nullopt));
}

TEST_F(ToursTest, RecentSubjectsKeepTheLastFourNewestFirst)
{
    ProjectHandle& h = open();
    // Five subjects for four places: the first one drops out.
    for (const char* subject : {"一", "二", "三", "四", "五"})
        h.root().startTour(QString::fromUtf8(subject), TourPlan::Scope::board());
    EXPECT_EQ(h.root().recentTourSubjects(),
              (QStringList{QStringLiteral("五"), QStringLiteral("四"), QStringLiteral("三"), QStringLiteral("二")}));
    // A subject already in the list moves to the front instead of being added twice, so the other
    // three keep their order and none is lost.
    h.root().startTour(QStringLiteral("四"), TourPlan::Scope::board());
    EXPECT_EQ(h.root().recentTourSubjects(),
              (QStringList{QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("三"), QStringLiteral("二")}));
    EXPECT_EQ(h.layout().recentTourSubjects(), h.root().recentTourSubjects());
}

TEST_F(ToursTest, AReplyStreamsIntoTheTourIsSavedAndPlaysFromTheStoreNextTime)
{
    ProjectHandle& h = open();
    // The first script has more objects than a tour may hold, the second is short, so the two
    // tours can be told apart by their number of stops.
    provider->scripts = {Script{streamed(replyOf(15))}, Script{streamed(replyOf(2))}};
    h.root().startTour(QStringLiteral("流れ"), TourPlan::Scope::board());
    // The request is made within startTour itself; no event loop has run yet.
    ASSERT_EQ(provider->requests.size(), 1);
    const ModelRequest& request = provider->requests[0];
    EXPECT_EQ(request.model, settings->model());
    EXPECT_EQ(request.system, TourWriter::system());
    EXPECT_TRUE(request.tools.isEmpty());
    EXPECT_EQ(request.maxTokens, 12000);
    EXPECT_EQ(request.purpose, QStringLiteral("tour"));
    EXPECT_EQ(request.effort, QStringLiteral("medium"));
    EXPECT_FALSE(request.cacheable);
    ASSERT_EQ(request.turns.size(), 1);
    EXPECT_EQ(request.turns[0].role, ChatRole::user);

    ASSERT_TRUE(written(h));
    ASSERT_TRUE(player(h).tour());
    const Tour first = *player(h).tour();
    EXPECT_EQ(first.stops.size(), 12) << "objects from the thirteenth on are never used";
    EXPECT_EQ(first.kind, Tour::Kind::explain);
    EXPECT_EQ(first.subject, QStringLiteral("流れ"));
    EXPECT_EQ(first.stops[11].title, QStringLiteral("止まり所 12"));
    // A tour fresh from the model has no saved date, although it has just been stored. The date
    // marks a tour that was played from the store.
    EXPECT_FALSE(player(h).savedAt());
    // Built from the prompt that was really sent. Its match with the entry's key shows that the
    // saved() helper rebuilds the same prompt.
    const QString key = TourPlan::cacheKey(settings->model(), TourWriter::system(), provider->userText(0));
    ASSERT_EQ(saved(h).size(), 1);
    EXPECT_EQ(saved(h)[0].key, key);
    EXPECT_EQ(saved(h)[0].date, clock.now());

    // The same request again: the saved tour, at once, with its date; under another title it
    // keeps its stops and shows that title.
    player(h).end(false);
    // Moves the time on, so that the date of the old entry and that of a rewritten one differ.
    clock.advance(60000);
    // The spaces are trimmed before the key is made, so this is the same request. There is a
    // script for a second call, and the count below shows that it was not used.
    h.root().startTour(QStringLiteral(" 流れ "), TourPlan::Scope::board());
    EXPECT_EQ(provider->requests.size(), 1) << "no model call for a saved tour";
    EXPECT_EQ(player(h).phase(), TourPlayer::Phase::playing);
    EXPECT_EQ(player(h).savedAt(), saved(h)[0].date);
    EXPECT_EQ(player(h).tour()->stops, first.stops);
    // A callable: the test here only asks whether one is offered, and the call further down runs
    // it.
    ASSERT_TRUE(player(h).regenerate());
    h.root().startTour(QStringLiteral("流れ"), TourPlan::Scope::board(), std::nullopt, QStringLiteral("別の題"));
    // The title is not part of the key, so another title still finds the saved tour.
    EXPECT_EQ(provider->requests.size(), 1);
    EXPECT_EQ(player(h).tour()->subject, QStringLiteral("別の題"));

    // The rail's regenerate writes it afresh and the new tour takes the entry's place.
    player(h).regenerate()();
    // The first pair of parentheses fetched the action, the second ran it. It goes past the store
    // and sends the same prompt again, which takes the second script.
    ASSERT_EQ(provider->requests.size(), 2);
    EXPECT_EQ(provider->userText(1), provider->userText(0));
    ASSERT_TRUE(written(h));
    EXPECT_EQ(player(h).tour()->stops.size(), 2);
    EXPECT_EQ(player(h).tour()->subject, QStringLiteral("別の題"));
    ASSERT_EQ(saved(h).size(), 1);
    // The clock has moved since the first write, so this date can only come from the new one.
    EXPECT_EQ(saved(h)[0].date, clock.now());
    Tour stored;
    JSONDecoder decoder;
    // Decoded from the stored JSON rather than taken from the player: two stops show that the
    // entry itself was replaced, not just the tour on screen.
    ASSERT_TRUE(decode(decoder, JSONValue(saved(h)[0].tour), stored));
    EXPECT_EQ(stored.stops.size(), 2);
}

TEST_F(ToursTest, TheFirstStopPlaysWhileTheRestStreamAndClosingStopsTheWrite)
{
    ProjectHandle& h = open();
    h.root().startTour(QStringLiteral("流れ"), TourPlan::Scope::board());
    ASSERT_EQ(provider->streams.size(), 1);
    const QPointer<ReplyStream> stream = provider->streams[0];
    // One whole object and the first eight characters of the next. The first has to be usable
    // although the array is still open.
    stream->send(ModelEvent::textDelta(QStringLiteral("[") + stopObject(1, id(1)) + QStringLiteral(",{\"kind\":")));
    ASSERT_TRUE(waitFor([&] { return player(h).count() == 1; }));
    EXPECT_EQ(player(h).phase(), TourPlayer::Phase::playing);
    EXPECT_TRUE(player(h).stillWriting());
    // mid(8) skips the part {"kind":, eight characters that were sent before, so the two pieces
    // join into one complete object.
    stream->send(ModelEvent::textDelta(stopObject(2, id(2)).mid(8) + QStringLiteral(",")));
    ASSERT_TRUE(waitFor([&] { return player(h).count() == 2; }));

    // Closed while written: no more stops, no message, nothing saved.
    player(h).end(false);
    EXPECT_TRUE(gone(stream)) << "the request is let go";
    EXPECT_EQ(player(h).phase(), TourPlayer::Phase::idle);
    // Closing drops the stops that had arrived as well; the test finds neither a tour nor a saved
    // entry.
    EXPECT_FALSE(player(h).tour());
    EXPECT_TRUE(saved(h).isEmpty());
    EXPECT_EQ(provider->requests.size(), 1);

    // The window's project goes while a reply streams in: the request goes with it.
    h.root().startTour(QStringLiteral("流れ"), TourPlan::Scope::board());
    const QPointer<ReplyStream> last = provider->streams.last();
    // A complete stop followed by a long run of white space leaves the reply open, so the write is
    // still under way when the project goes.
    last->send(ModelEvent::textDelta(QStringLiteral("[") + stopObject(1, id(1)) + QStringLiteral(",") + QString(4000, u' ')));
    // Takes the project's models away. The handle is not used after this; the guarded stream
    // pointer is what remains to be checked.
    models.clear();
    EXPECT_TRUE(gone(last));
}

TEST_F(ToursTest, ALateWriteNeverReachesWhatThePlayerShowsNext)
{
    // Two windows on one board share its player: the second start replaces the first write.
    ProjectHandle& h = open();
    h.root().startTour(QStringLiteral("一つ目"), TourPlan::Scope::board());
    h.root().startTour(QStringLiteral("二つ目"), TourPlan::Scope::board());
    ASSERT_EQ(provider->streams.size(), 2);
    // Starting again must release the running request, or two replies would feed one player.
    EXPECT_TRUE(gone(provider->streams[0])) << "the first request is let go";
    // The whole reply in one piece. The completion event after it has no content, so the stops
    // must come from the streamed text.
    provider->streams[1]->send(ModelEvent::textDelta(replyOf(2)));
    provider->streams[1]->send(ModelEvent::turnCompleted({}, QStringLiteral("end_turn")));
    provider->streams[1]->finish(StreamEnd::finished());
    ASSERT_TRUE(written(h));
    EXPECT_EQ(player(h).tour()->subject, QStringLiteral("二つ目"));
    EXPECT_EQ(player(h).count(), 2);

    // A received catch-up played while a write runs keeps its own stops.
    h.root().startTour(QStringLiteral("三つ目"), TourPlan::Scope::board());
    const QPointer<ReplyStream> third = provider->streams.last();
    Tour handed{newUuid(), Tour::Kind::tour, QStringLiteral("渡された"), {}, 0};
    // Parsed from the same JSON as a streamed stop, but numbered 9, and therefore different from
    // the stops the running write would add.
    handed.stops.append(*TourPlan::stop(stopObject(9, id(3)), shown(h).board()));
    player(h).receive(handed, QStringLiteral("Codex"));
    // Receiving merely hands the tour over; this call puts it on the player in place of the write.
    player(h).playReceived();
    ASSERT_EQ(player(h).tour()->subject, QStringLiteral("渡された"));
    // The stream may be gone already, or go after any of these sends, so the pointer is tested
    // before each use. Both outcomes are fine as long as the player keeps its tour.
    if (third) {
        third->send(ModelEvent::textDelta(replyOf(3)));
        if (third) {
            third->send(ModelEvent::turnCompleted({}, QStringLiteral("end_turn")));
            if (third)
                third->finish(StreamEnd::finished());
        }
    }
    // The condition never holds, so this simply runs the event loop for 100 ms and gives a late
    // write the time to do damage.
    waitFor([] { return false; }, 100);
    EXPECT_EQ(player(h).tour()->subject, QStringLiteral("渡された"));
    // One stop, the one handed over. The streamed reply would have made it three or four.
    EXPECT_EQ(player(h).count(), 1);
    EXPECT_EQ(saved(h, QStringLiteral("二つ目")).size(), 1) << "the second write was saved";
    EXPECT_TRUE(saved(h, QStringLiteral("一つ目")).isEmpty());
    EXPECT_TRUE(saved(h, QStringLiteral("三つ目")).isEmpty());
}

TEST_F(ToursTest, RepliesWithoutStopsAreTriedOnceMoreThenFailWithTheirReason)
{
    // Valid JSON without a usable stop: an object whose title and body are blank, a number and a
    // string.
    const QString unusable = QStringLiteral(R"([{"title":" ","body":""}, 3, "x"])");
    const Script nothing{{}, StreamEnd::finished()};
    const Script blank{streamed(QStringLiteral("  \n\t  "))};
    const Script cut{streamed(unusable, QStringLiteral("max_tokens"))};
    const Script refused{streamed(unusable, QStringLiteral("refusal"))};
    // Breaks off inside the first object and then ends with an error instead of a normal end.
    const Script broken{{ModelEvent::textDelta(QStringLiteral("[{\"ti"))},
                        StreamEnd::provider(ProviderError::stream(QStringLiteral("overloaded_error"), QStringLiteral("Overloaded")))};
    const Script fine{streamed(replyOf(1))};
    struct Case {
        const char* name;
        Script first;
        Script second;
        // True where the first reply ended normally but gave no stop. After an error the second
        // attempt is made without showing a note.
        bool retryNoted;
        QString failure; // empty: it plays
    };
    // The message follows the second attempt. A reply cut off for length and then refused reports
    // an unreadable answer, not one that was too long.
    const QList<Case> cases{
        {"nothing at all", nothing, nothing, true, QStringLiteral("通信が中断されました。もう一度お試しください")},
        {"white space only", blank, blank, true, QStringLiteral("応答を読み取れませんでした。もう一度お試しください")},
        {"cut off", cut, cut, true,
         QStringLiteral("応答が長すぎたため中断されました。テーマや範囲を絞って、もう一度お試しください")},
        {"another reason", cut, refused, true, QStringLiteral("応答を読み取れませんでした。もう一度お試しください")},
        {"thrown twice", broken, broken, false, errorDescription(broken.end)},
        {"thrown, then stops", broken, fine, false, {}},
    };
    ProjectHandle& h = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the list sets the call number back to 0, so each case begins with its own first
        // script.
        provider->requests.clear();
        provider->streams.clear();
        provider->scripts = {c.first, c.second};
        // The case name serves as the subject, which gives every case a prompt and a store key of
        // its own.
        h.root().startTour(QString::fromUtf8(c.name), TourPlan::Scope::board());
        ASSERT_TRUE(written(h));
        ASSERT_EQ(provider->requests.size(), 2);
        EXPECT_FALSE(provider->userText(0).endsWith(retrySuffix));
        // The second prompt is the first one with the hint added, also when the first attempt
        // ended in an error.
        EXPECT_EQ(provider->userText(1), provider->userText(0) + retrySuffix);
        EXPECT_EQ(player(h).retrying(), c.retryNoted);
        if (c.failure.isEmpty()) {
            EXPECT_EQ(player(h).count(), 1);
        } else {
            EXPECT_EQ(player(h).phase(), TourPlayer::Phase::failed);
            EXPECT_EQ(player(h).phaseText(), c.failure);
        }
        // The entry is looked up under the plain prompt. A tour that came from the second attempt
        // is thus stored without the hint in its key, and the next normal start finds it.
        EXPECT_EQ(saved(h, QString::fromUtf8(c.name)).size(), c.failure.isEmpty() ? 1 : 0) << "only a tour that ended normally is kept";
        player(h).end(false);
    }
}

TEST_F(ToursTest, StopsShownBeforeAnErrorOrACutStayPlayableButUnsaved)
{
    ProjectHandle& h = open();
    // Two full stops and no completion event; the stream then ends with an error.
    QList<ModelEvent> thrown = streamed(replyOf(2), std::nullopt);
    provider->scripts = {Script{thrown, StreamEnd::failedWith(QStringLiteral("接続が切れました"))},
                         Script{streamed(replyOf(3), QStringLiteral("max_tokens"))}};
    // Same subject both times. The second start can reach the model only because the first tour
    // was not saved.
    for (qsizetype expected : {2, 3}) {
        SCOPED_TRACE(expected);
        h.root().startTour(QStringLiteral("流れ"), TourPlan::Scope::board());
        ASSERT_TRUE(written(h));
        EXPECT_EQ(player(h).phase(), TourPlayer::Phase::playing);
        EXPECT_EQ(player(h).count(), expected);
        EXPECT_FALSE(player(h).stillWriting());
        EXPECT_TRUE(saved(h).isEmpty());
    }
    // Two starts, two requests. A second attempt would have added a third.
    EXPECT_EQ(provider->requests.size(), 2) << "no retry once stops were shown";
}

TEST_F(ToursTest, WithoutAProviderOrOnAnEmptyBoardTheWriteFailsAtOnce)
{
    // No provider, a board with nodes: the notice; a saved tour still plays.
    ProjectHandle& h = open({named(1, QStringLiteral("A"))}, false);
    // Nothing has to be awaited here: without a provider the failure is set before startTour
    // returns.
    h.root().startTour(QStringLiteral("流れ"), TourPlan::Scope::board());
    EXPECT_EQ(player(h).phase(), TourPlayer::Phase::failed);
    EXPECT_EQ(player(h).phaseText(), settings->missingProviderNotice(QStringLiteral("Wexly AI")));
    const QString key = TourPlan::cacheKey(
        settings->model(), TourWriter::system(),
        TourWriter::prompt(QStringLiteral("流れ"), Tour::Kind::explain, shown(h).board(), TourPlan::Scope::board(), std::nullopt));
    // Stored by hand under the key this start will compute, with another subject, so the test can
    // see which subject is shown.
    Tour kept{newUuid(), Tour::Kind::explain, QStringLiteral("古い題"), {}, 0};
    kept.stops.append(*TourPlan::stop(stopObject(1, id(1)), shown(h).board()));
    h.root().localStore().saveTour(encode(JSONEncoder(), kept).object(), key, shown(h).board().id, Date{5000});
    h.root().startTour(QStringLiteral("流れ"), TourPlan::Scope::board());
    // The store is asked before the provider is needed, so a saved tour plays without one.
    EXPECT_EQ(player(h).phase(), TourPlayer::Phase::playing);
    // The subject shown is the one just asked for, not the one kept in the entry.
    EXPECT_EQ(player(h).tour()->subject, QStringLiteral("流れ"));
    EXPECT_EQ(player(h).savedAt(), Date{5000});
    player(h).end(false);

    // An empty board without a provider tells of the provider; with one, of the board.
    ASSERT_TRUE(shown(h).apply({C::delete_({id(1)})}, person));
    h.root().startTour(QStringLiteral("流れ"), TourPlan::Scope::board());
    // The tour saved for the full board is not played for the emptied one. Of the two things that
    // are wrong, the missing provider is reported first.
    EXPECT_EQ(player(h).phaseText(), settings->missingProviderNotice(QStringLiteral("Wexly AI")));
    h.root().setTourProviderOverride(provider);
    h.root().startTour(QStringLiteral("流れ"), TourPlan::Scope::board());
    EXPECT_EQ(player(h).phase(), TourPlayer::Phase::failed);
    EXPECT_EQ(player(h).phaseText(), QStringLiteral("ボードが空です。内容を追加するとキャッチアップできます"));
    // The empty board is noticed before a request is made.
    EXPECT_TRUE(provider->requests.isEmpty());

    // The sessions' provider, as the harness installs it, writes tours as well.
    h.root().setTourProviderOverride(nullptr);
    h.root().sessions().setProviderOverride(provider);
    // The board was emptied above, and without a node the start would fail again before any
    // request.
    ASSERT_TRUE(shown(h).apply({C::create(named(2, QStringLiteral("B")))}, person));
    h.root().startTour(QStringLiteral("流れ"), TourPlan::Scope::board());
    EXPECT_EQ(player(h).phase(), TourPlayer::Phase::writing);
    EXPECT_EQ(provider->requests.size(), 1);
}

TEST_F(ToursTest, BadRepliesStayBoundedAndFilesStayInsideTheProject)
{
    ProjectHandle& h = open();
    // Sets up one real file inside the project and a link that leads out of it, so that both a
    // path's text and the place it resolves to matter.
    QDir(root).mkpath(QStringLiteral("src"));
    QFile(root + QStringLiteral("/src/a.txt")).open(QIODevice::WriteOnly);
    QFile::link(QStringLiteral("/etc"), root + QStringLiteral("/out"));
    // One path stays inside the project. The others climb out with "..", are absolute, start at
    // the home folder, pass through the link, or climb out after a harmless start.
    const QString files = QStringLiteral(
        R"(,"files":["src/a.txt","../x","/etc/passwd","~/x","out/passwd","src/../../x"])");
    // One object of a megabyte, in 4 KB pieces, then the files of a second.
    const QString huge = QStringLiteral(R"([{"title":"大きい","body":")") + QString(1 << 20, u'あ') +
                         QStringLiteral("。\"}, ") + stopObject(2, id(1), files) + QStringLiteral("]");
    provider->scripts = {Script{streamed(huge, QStringLiteral("end_turn"), 4096)}};
    h.root().startTour(QStringLiteral("流れ"), TourPlan::Scope::board());
    ASSERT_TRUE(written(h));
    ASSERT_EQ(player(h).count(), 2);
    // 1,048,576 characters and the closing full stop make 1,048,577: the long body arrives whole,
    // joined from hundreds of pieces.
    EXPECT_EQ(player(h).tour()->stops[0].body.size(), (1 << 20) + 1);
    EXPECT_EQ(player(h).tour()->stops[1].files, QStringList{QStringLiteral("src/a.txt")});

    // A reply that never ends keeps the writing state until the person closes it.
    h.root().startTour(QStringLiteral("終わらない"), TourPlan::Scope::board());
    const QPointer<ReplyStream> endless = provider->streams.last();
    // Stops inside a string, so no object is ever complete and neither a stop nor an end reaches
    // the player.
    endless->send(ModelEvent::textDelta(QStringLiteral("[{\"title\":\"")));
    waitFor([] { return false; }, 50);
    EXPECT_EQ(player(h).phase(), TourPlayer::Phase::writing);
    player(h).end(true);
    EXPECT_TRUE(gone(endless));
    EXPECT_EQ(player(h).phase(), TourPlayer::Phase::idle);
}

TEST_F(ToursTest, TheMoreMenuExplainsTheSelection)
{
    ProjectHandle& h = open();
    // Takes the path of the board's menu: the seam is given node ids alone, and subject and scope
    // are made from them.
    h.seams().startTour({id(2), id(3)});
    EXPECT_EQ(player(h).phase(), TourPlayer::Phase::writing);
    EXPECT_EQ(player(h).phaseText(), QStringLiteral("選んだ物について解説して"));
    ASSERT_EQ(provider->requests.size(), 1);
    EXPECT_EQ(provider->userText(0), TourWriter::prompt(QStringLiteral("選んだ物について解説して"), Tour::Kind::explain,
                                                        shown(h).board(), TourPlan::Scope::nodes({id(2), id(3)}),
                                                        std::nullopt));
}

// ---- recent work and the updates since the last visit

TEST_F(ToursTest, TheWorkScopeHoldsWhatIsStillOnTheBoardOnceAndAtMostForty)
{
    QList<BoardNode> nodes;
    for (unsigned n = 1; n <= 45; ++n)
        nodes.append(named(n, QString::number(n)));
    const Board b = board(nodes);
    // Its id is not among the 45 nodes of the board.
    BoardNode gone = named(99, QStringLiteral("消えた"));
    Activity removed;
    removed.nodesBefore.insert(id(1), nodes[0]);
    // An empty state after the change marks a removal. Node 1 is still on the board used here, so
    // it is this mark, not a lookup on the board, that has to keep it out of the scope.
    removed.nodesAfter.insert(id(1), std::nullopt);
    struct Case {
        const char* name;
        QList<Activity> activities;
        TourPlan::Scope scope;
    };
    QList<Activity> many;
    // One activity per node, oldest first. With 45 of them the expected scope is ids 1 to 40 in
    // that order; the last five are left out.
    for (unsigned n = 1; n <= 45; ++n)
        many.append(made(agent, n, nodes[n - 1], QStringLiteral("作った")));
    QList<QUuid> forty;
    for (unsigned n = 1; n <= 40; ++n)
        forty.append(id(n));
    // Repeated edits give one id. When no node is left, the scope becomes the whole board rather
    // than an empty selection.
    const QList<Case> cases{
        {"edited three times", {made(agent, 1, nodes[1], {}), made(agent, 2, nodes[1], {}), made(agent, 3, nodes[1], {})},
         TourPlan::Scope::nodes({id(2)})},
        {"a removal is no part of it", {removed, made(agent, 2, nodes[2], {})}, TourPlan::Scope::nodes({id(3)})},
        {"nothing left on the board", {made(agent, 1, gone, {})}, TourPlan::Scope::board()},
        {"more than forty", many, TourPlan::Scope::nodes(forty)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TourWork::scope(c.activities, b), c.scope);
    }
}

TEST_F(ToursTest, TheContextListsTheChangesAndTheLastEightRequestsEachOnOneLine)
{
    // The summary in the first activity has a line break that must become a space, because one
    // line of the context stands for one change.
    const BoardNode a = named(1, QStringLiteral("A"));
    const QList<Activity> activities{made(agent, 1000, a, QStringLiteral("図を足した\n二行目")),
                                     made(person, 2000, a, QStringLiteral("直した"))};
    EXPECT_EQ(TourWork::context(activities, {}),
              QStringLiteral("最近の変更の記録（古い順）：\n- ") + shortDate(1000) + QStringLiteral(" 助手：図を足した 二行目\n- ") +
                  shortDate(2000) + QStringLiteral(" 佐藤：直した"));

    // Ten requests since the first change over two sessions (one of another board), one older.
    Session here(Session::Kind::agent, QStringLiteral("一"), QUuid());
    Session there(Session::Kind::agent, QStringLiteral("二"), newUuid());
    // Appends a message to the given session, by default as the person. The date decides whether
    // and where it appears in the context.
    const auto ask = [](Session& s, double at, const QString& text, ChatMessage::Role role = ChatMessage::Role::user) {
        ChatMessage m;
        m.id = newUuid();
        m.role = role;
        m.text = text;
        m.date = Date{at};
        s.messages.append(m);
    };
    // One second before the first change at 1000, so it is left out.
    ask(here, 999, QStringLiteral("古い依頼"));
    // Requests 0 to 9 fall a minute apart from 1000 to 1540, even ones in one session and odd ones
    // in the other. The expected order thus needs the sessions merged by date.
    for (int i = 0; i < 10; ++i)
        ask(i % 2 ? there : here, 1000 + 60 * i, QStringLiteral("依頼 %1").arg(i));
    // Lies within the period but is an answer, not a request, so it takes up no line.
    ask(here, 1100, QStringLiteral("返事"), ChatMessage::Role::assistant);
    // Holds both kinds of line break; "\r\n" must become one space, not two.
    ask(there, 1700, QStringLiteral("一行目\n二行目\r\n三行目"));
    ask(here, 1800, QString(300, u'字'));
    const QString context = TourWork::context(activities, {here, there});
    const QStringList parts = context.split(QStringLiteral("\n\nその間に人が AI に頼んだこと：\n"));
    ASSERT_EQ(parts.size(), 2);
    const QStringList lines = parts[1].split(u'\n');
    ASSERT_EQ(lines.size(), 8);
    // Ten numbered requests and the two added ones make twelve. The last eight begin with number
    // 4, asked at 1000 + 4 × 60 = 1240.
    EXPECT_EQ(lines[0], QStringLiteral("- ") + shortDate(1240) + QStringLiteral(" 依頼 4"));
    EXPECT_EQ(lines[5], QStringLiteral("- ") + shortDate(1540) + QStringLiteral(" 依頼 9"));
    EXPECT_EQ(lines[6], QStringLiteral("- ") + shortDate(1700) + QStringLiteral(" 一行目 二行目 三行目"));
    // 300 characters are cut to 160, with no mark added at the end.
    EXPECT_EQ(lines[7], QStringLiteral("- ") + shortDate(1800) + u' ' + QString(160, u'字'));
}

TEST_F(ToursTest, RecentWorkExplainsTheLastTwentyFourActivities)
{
    ProjectHandle& h = open();
    QList<Activity> activities;
    // Thirty activities shortly before the clock's 100000, so they count as recent.
    for (int i = 0; i < 30; ++i)
        activities.append(made(person, 99000 + i, named(1, QStringLiteral("A")), QStringLiteral("変更 %1").arg(i)));
    shown(h).setActivities(activities);
    h.root().startRecentWork();
    EXPECT_EQ(player(h).phaseText(), QStringLiteral("最近の対応"));
    // The fixed subject of this command is not remembered among the person's own.
    EXPECT_TRUE(h.root().recentTourSubjects().isEmpty());
    ASSERT_EQ(provider->requests.size(), 1);
    // 30 − 24 = 6, so the changes numbered 6 to 29 are expected in the prompt.
    const QList<Activity> last = activities.sliced(6);
    EXPECT_EQ(provider->userText(0),
              TourWriter::prompt(QStringLiteral("最近の対応を解説して（何を頼まれ、何をして、何が決まり、何が残っているか。変更の一覧ではなく、作業の筋道として）"),
                                 Tour::Kind::explain, shown(h).board(), TourPlan::Scope::nodes({id(1)}),
                                 TourWork::context(last, {})));

    // With no activities the player says so.
    shown(h).setActivities({});
    h.root().startRecentWork();
    EXPECT_EQ(player(h).phase(), TourPlayer::Phase::failed);
    EXPECT_EQ(player(h).phaseText(), QStringLiteral("直近 7 日間の変更はありません"));
}

TEST_F(ToursTest, SinceTheLastVisitRecordsTheVisitAndExplainsOrToursTheUpdates)
{
    ProjectHandle& h = open();
    // The visit is kept in the preferences under a key made from the board's id.
    const QString key = h.boards().visitKey(shown(h).board().id);
    // No updates: the visit is recorded all the same.
    shown(h).setSinceLastVisitShown(true);
    h.root().startSinceLastVisit();
    // Starting also clears the hint on the board, even when there turns out to be nothing to
    // explain.
    EXPECT_FALSE(shown(h).sinceLastVisitShown());
    EXPECT_EQ(shown(h).lastVisit(), clock.now());
    EXPECT_EQ(preferences.object(key), JSONValue(clock.now().secondsSince2001));
    EXPECT_EQ(player(h).phaseText(), QStringLiteral("直近 7 日間の変更はありません"));

    // Fifteen updates by an agent between the last visit and the opening.
    QList<Activity> updates;
    // The times 90000 to 90014 lie between the last visit at 80000 and the present, and the
    // changes go round nodes 1 to 3.
    for (unsigned i = 0; i < 15; ++i)
        updates.append(made(agent, 90000 + i, named(1 + i % 3, QStringLiteral("X")), QStringLiteral("更新 %1").arg(i)));
    shown(h).setActivities(updates);
    shown(h).setLastVisit(Date{80000});
    // Without this step the new visit would have the same time as the one recorded above, and the
    // check after it would prove less.
    clock.advance(1000);
    h.root().startSinceLastVisit();
    EXPECT_EQ(shown(h).lastVisit(), clock.now());
    EXPECT_EQ(player(h).phaseText(), QStringLiteral("前回からの更新"));
    ASSERT_EQ(provider->requests.size(), 1);
    EXPECT_TRUE(provider->userText(0).contains(TourWork::context(updates, {})));
    EXPECT_TRUE(provider->userText(0).startsWith(
        QStringLiteral("テーマ：前回からの更新を解説して（誰が何をし、何が決まり、何が残っていて、次に何から始めるとよいか）")));

    // The quick tour: the last eleven, without the AI.
    shown(h).setLastVisit(Date{80000});
    shown(h).setSinceLastVisitShown(true);
    clock.advance(1000);
    h.root().startSinceLastVisitTour();
    // Still the one request from before: this tour is built from the activities without the model.
    EXPECT_EQ(provider->requests.size(), 1);
    EXPECT_FALSE(shown(h).sinceLastVisitShown());
    EXPECT_EQ(shown(h).lastVisit(), clock.now());
    EXPECT_EQ(preferences.object(key), JSONValue(clock.now().secondsSince2001));
    ASSERT_EQ(player(h).phase(), TourPlayer::Phase::playing);
    EXPECT_EQ(player(h).tour()->kind, Tour::Kind::tour);
    EXPECT_EQ(player(h).tour()->subject, QStringLiteral("前回からの更新"));
    // Fifteen updates without the first four leave the last eleven. Several of them touch the same
    // node, so the number of stops is taken from the planner, not assumed to be eleven.
    const QList<TourStop> expected = TourPlan::changes(updates.sliced(4), shown(h).board());
    ASSERT_EQ(player(h).count(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(player(h).tour()->stops[i].title, expected[i].title);
    EXPECT_TRUE(shown(h).updatesSinceLastVisit().isEmpty()) << "the next list starts from this visit";
}

TEST_F(ToursTest, ReturningToABoardInTheSameRunShowsWhatAnAgentChangedMeanwhile)
{
    const Board first = namedBoard(QStringLiteral("一"), 1, {named(1, QStringLiteral("A"))});
    const Board second = namedBoard(QStringLiteral("二"), 2);
    writeOutside(first);
    writeOutside(second);
    ProjectHandle& h = loaded();
    h.root().setTourProviderOverride(provider);
    // Fixes which board is on screen, whatever loading chose, since the visits below depend on the
    // order of the switches.
    h.boards().switchBoard(first.id);
    ASSERT_EQ(shown(h).board().id, first.id);
    const QString key = h.boards().visitKey(first.id);

    // Edits are stamped with the wall time, so the visits are set a minute either side of them.
    clock.setNow(Date{Date::now().secondsSince2001 - 60});
    h.boards().switchBoard(second.id);
    // Leaving the board is what records its visit.
    EXPECT_EQ(preferences.object(key), JSONValue(clock.now().secondsSince2001));
    // The first board keeps its model while the second is shown, so it can still be changed.
    BoardModel* away = h.boards().liveModel(first.id);
    ASSERT_NE(away, nullptr);
    ASSERT_TRUE(away->apply({C::create(named(2, QStringLiteral("エージェント")))}, agent));
    ASSERT_TRUE(away->apply({C::create(named(3, QStringLiteral("本人")))}, away->humanAuthor()));

    clock.setNow(Date{Date::now().secondsSince2001 + 60});
    h.boards().switchBoard(first.id);
    ASSERT_EQ(shown(h).board().id, first.id);
    EXPECT_TRUE(shown(h).sinceLastVisitShown());
    const QList<Activity> updates = shown(h).updatesSinceLastVisit();
    // Two changes were made while the board was away. The person's own is not news to them, so one
    // is listed.
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates[0].author, agent);
    EXPECT_TRUE(updates[0].nodesAfter.contains(id(2)));
    EXPECT_FALSE(updates[0].nodesAfter.contains(id(3)));

    // Caught up: the next return has nothing new to show.
    h.root().startSinceLastVisitTour();
    // The tour records a visit at the clock's time, a minute ahead of the edits, so the agent's
    // change counts as seen.
    EXPECT_FALSE(shown(h).sinceLastVisitShown());
    // Moves the clock so that leaving and returning have times of their own, both later than the
    // visit just recorded.
    clock.advance(1000);
    h.boards().switchBoard(second.id);
    clock.advance(1000);
    h.boards().switchBoard(first.id);
    EXPECT_FALSE(shown(h).sinceLastVisitShown());
    EXPECT_TRUE(shown(h).updatesSinceLastVisit().isEmpty());
}

// ---- what a stop hands over

TEST_F(ToursTest, AskingTheAIMentionsTheStopsNodesAndPrefillsTheComposer)
{
    ProjectHandle& h = open({named(1, QStringLiteral("A")), named(2, QStringLiteral("B")), named(3, QStringLiteral("C")),
                             named(4, QStringLiteral("D")), named(5, QStringLiteral("E"))});
    TourStop stop = *TourPlan::stop(stopObject(1, id(1)), shown(h).board());
    // Together with the beats below, the stop names nodes 1 and 2, then 2 and 3, then 4 and 5.
    // Counted once and in order that is five, and the first four become mentions; E is left out.
    stop.targets = {id(1), id(2)};
    stop.beats = {TourBeat{0, {}, TourBeat::Gesture::point, {id(2), id(3)}, {}, 0},
                  TourBeat{0, {}, TourBeat::Gesture::point, {id(4), id(5)}, {}, 0}};
    stop.title = QStringLiteral("T");
    player(h).play(Tour{newUuid(), Tour::Kind::explain, QStringLiteral("流れ"), {stop}, 0});
    // Closed first, so that finding the panel open afterwards shows that the call opened it.
    if (h.layout().rightOpen())
        h.layout().togglePanel(PanelSide::right);
    h.root().askAIFromTour(stop);
    QStringList names;
    for (const ProjectModel::Mention& m : h.root().mentions()) {
        names.append(m.name);
        EXPECT_EQ(m.symbol, QStringLiteral("rectangle.dashed"));
        EXPECT_FALSE(m.path);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));
    EXPECT_EQ(h.root().sessions().prefill(), QStringLiteral("「T」について、"));
    EXPECT_TRUE(h.layout().rightOpen());
    EXPECT_EQ(player(h).phase(), TourPlayer::Phase::idle);
    EXPECT_TRUE(player(h).canResume()) << "the tour is left where it was";
    EXPECT_TRUE(h.root().sessions().sessions().isEmpty() ||
                h.root().sessions().sessions().first().messages.isEmpty()) << "nothing is sent";

    // Again, with node C removed: no second chip, the prefill set again.
    h.root().sessions().setPrefill(std::nullopt);
    ASSERT_TRUE(shown(h).apply({C::delete_({id(3)})}, person));
    h.root().askAIFromTour(stop);
    // The mentions of the first call are still in the composer. Adding them without comparing
    // would have raised the count.
    EXPECT_EQ(h.root().mentions().size(), 4);
    EXPECT_EQ(h.root().sessions().prefill(), QStringLiteral("「T」について、"));
}

TEST_F(ToursTest, CommentingOpensTheComposerOnTheFirstNodeStillThere)
{
    ProjectHandle& h = open();
    TourStop stop = *TourPlan::stop(stopObject(1, id(2)), shown(h).board());
    // The node the stop points at is deleted before the call, so the choice falls to the first
    // target, node 2, for both the selection and the draft.
    stop.point = id(1);
    stop.targets = {id(2), id(3)};
    ASSERT_TRUE(shown(h).apply({C::delete_({id(1)})}, person));
    player(h).play(Tour{newUuid(), Tour::Kind::explain, QStringLiteral("流れ"), {stop}, 0});
    h.root().commentFromTour(stop);
    EXPECT_EQ(shown(h).selection(), QList<QUuid>{id(2)});
    ASSERT_TRUE(shown(h).comments().commentDraft());
    EXPECT_EQ(shown(h).comments().commentDraft()->target, id(2));
    EXPECT_EQ(player(h).phase(), TourPlayer::Phase::idle);

    // None of its nodes left: nothing happens and the tour plays on.
    ASSERT_TRUE(shown(h).apply({C::delete_({id(2), id(3)})}, person));
    // Removes the draft left by the first half; otherwise the last check could not tell an old
    // draft from a new one.
    shown(h).comments().setCommentDraft(std::nullopt);
    TourStop orphan = stop;
    orphan.id = newUuid();
    player(h).play(Tour{newUuid(), Tour::Kind::explain, QStringLiteral("流れ"), {orphan}, 0});
    h.root().commentFromTour(orphan);
    // With no node to attach a comment to, the call returns before it closes the player.
    EXPECT_EQ(player(h).phase(), TourPlayer::Phase::playing);
    EXPECT_FALSE(shown(h).comments().commentDraft());
}

TEST_F(ToursTest, NextStepsBecomeNotesInAFrameOnTheStopsBoard)
{
    ProjectHandle& h = open();
    shown(h).setCanvasSize({1200, 800});
    struct Case {
        qsizetype points;
        QString subject;
        double width;
        qsizetype notes;
        QString title;
    };
    // Eight points give six notes. The width is two margins of 32, six notes of 220 and five gaps
    // of 24: 64 + 1320 + 120 = 1504. One note needs no gap: 64 + 220 = 284. An empty subject
    // leaves the title with its fixed part.
    for (const Case& c : {Case{8, QStringLiteral("料金"), 1504, 6, QStringLiteral("次にやること：料金")},
                          Case{1, QString(), 284, 1, QStringLiteral("次にやること：")}}) {
        SCOPED_TRACE(c.points);
        TourStop stop;
        stop.id = newUuid();
        stop.kind = TourStop::Kind::summary;
        stop.title = QStringLiteral("まとめ");
        for (qsizetype i = 0; i < c.points; ++i)
            stop.points.append(QStringLiteral("手順 %1").arg(i + 1));
        player(h).play(Tour{newUuid(), Tour::Kind::explain, c.subject, {stop}, 0});
        // The result is the id of the new frame, or nothing when no notes were placed.
        const std::optional<QUuid> frame = h.root().keepNextStepsFromTour(stop, c.subject);
        ASSERT_TRUE(frame);
        const BoardNode* placed = shown(h).board().node(*frame);
        ASSERT_TRUE(placed);
        EXPECT_EQ(placed->kind, NodeKind::frame);
        EXPECT_EQ(placed->frame.size.width, c.width);
        // 56 above the notes, 150 for a note and 32 below make 238. The notes sit in a single row,
        // so the height does not depend on their number.
        EXPECT_EQ(placed->frame.size.height, 238);
        EXPECT_EQ(placed->stringProp(u"title"), c.title);
        EXPECT_EQ(placed->author, shown(h).humanAuthor()) << "the person placed them";
        EXPECT_FALSE(placed->author.isAgent());
        QList<const BoardNode*> notes;
        // The notes are ordinary nodes of the board, tied to the frame by their parent id.
        for (const BoardNode& n : shown(h).board().nodes)
            if (n.parent == *frame)
                notes.append(&n);
        ASSERT_EQ(notes.size(), c.notes);
        // Positions are board coordinates, also for nodes inside a frame, so the frame's origin
        // has to be subtracted.
        EXPECT_EQ(notes[0]->frame.origin.x - placed->frame.origin.x, 32);
        EXPECT_EQ(notes[0]->frame.origin.y - placed->frame.origin.y, 56);
        EXPECT_EQ(notes[0]->frame.size, (Size{220, 150}));
        // The last note carries the sixth point in the first case, which shows that the first
        // points are kept and the later ones dropped.
        EXPECT_EQ(notes.last()->stringProp(u"text"), QStringLiteral("手順 %1").arg(c.notes));
        EXPECT_EQ(player(h).phase(), TourPlayer::Phase::idle);
    }

    // No points, or a stop no board shows any more: nothing is placed.
    const qsizetype before = shown(h).board().nodes.size();
    TourStop empty;
    empty.id = newUuid();
    player(h).play(Tour{newUuid(), Tour::Kind::explain, QStringLiteral("流れ"), {empty}, 0});
    EXPECT_FALSE(h.root().keepNextStepsFromTour(empty, QStringLiteral("流れ")));
    // A stop without points leaves the tour playing, whereas a successful call ended it above.
    EXPECT_EQ(player(h).phase(), TourPlayer::Phase::playing);
    TourStop elsewhere = empty;
    // A new id that belongs to no tour being played. The stop has a point, so the refusal must
    // come from the missing board.
    elsewhere.id = newUuid();
    elsewhere.points = {QStringLiteral("手順")};
    EXPECT_FALSE(h.root().keepNextStepsFromTour(elsewhere, QStringLiteral("流れ")));
    EXPECT_EQ(shown(h).board().nodes.size(), before);
}

} // namespace project_model_tours_tests
