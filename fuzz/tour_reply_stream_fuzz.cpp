// SPDX-License-Identifier: GPL-3.0-or-later
// Random replies, cut into random pieces, streamed into a project model's catch-up writing and
// its board's tour player: never more than 12 stops, the write always comes to an end (played,
// failed or closed), and nothing reaches the player once the person has closed the tour.
#include "domain/board/BoardCommand.h"
#include "domain/project/Project.h"
#include "models/board/BoardModel.h"
#include "models/board/TourPlayer.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/ai/ModelProvider.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "services/project/ProjectStore.h"
#include "services/speech/FakeSpeechSynth.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace tour_reply_stream_fuzz {

using namespace wexly;

namespace {

// Prints the line before aborting, so a failure can be told apart from a crash in the model.
void requireAt(bool condition, int line)
{
    if (!condition) {
        fprintf(stderr, "requirement failed at line %d\n", line);
        abort();
    }
}
#define require(condition) requireAt((condition), __LINE__)

QUuid uid(unsigned n) { return QUuid::fromString(QStringLiteral("%1-0000-4000-8000-000000000000").arg(n, 8, 16, QLatin1Char('0'))); }

// Passes events straight on as signals without storing them, so a listener has to be connected
// before send is called.
class PieceStream final : public ModelStream {
public:
    void send(const ModelEvent& event) { emit arrived(event); }
    void finish(const StreamEnd& end) { emit ended(end); }
};

// Each call streams the reply in pieces of the chosen lengths, then ends as chosen.
class PieceProvider final : public ModelProvider {
public:
    QString name() const override { return QStringLiteral("Pieces"); }
    // The events and the end are fixed at the time of the call, so later changes to the provider
    // don't reach a stream already made. Sending waits for the event loop, which gives the caller
    // time to take the stream and connect to it.
    std::unique_ptr<ModelStream> stream(const ModelRequest&) override
    {
        auto made = std::make_unique<PieceStream>();
        // A listener may destroy the stream while it handles an event. The pointer then turns
        // null, and it is checked before each send and before the end.
        const QPointer<PieceStream> stream(made.get());
        QList<ModelEvent> events;
        // Lengths repeat in turn: with 3 and 2, a reply of seven units is cut into 3, 2 and 2.
        // Each length must be above zero or the loop would never advance. Cuts count UTF-16 units,
        // so they may split a surrogate pair.
        for (qsizetype at = 0, i = 0; at < reply.size(); ++i) {
            const qsizetype length = pieces.isEmpty() ? reply.size() : pieces[i % pieces.size()];
            events.append(ModelEvent::textDelta(reply.mid(at, length)));
            at += length;
        }
        // Without a stop reason the stream ends with no turn-completed event at all.
        if (stopReason)
            events.append(ModelEvent::turnCompleted({}, stopReason));
        // A failure comes after the whole reply has been sent, so the model may already hold
        // usable stops by then.
        const StreamEnd end = failing ? StreamEnd::failedWith(QStringLiteral("切れました")) : StreamEnd::finished();
        // With the stream as its context, the timer's callback is dropped if the stream is
        // destroyed before it fires.
        QTimer::singleShot(0, made.get(), [stream, events, end] {
            for (const ModelEvent& event : events) {
                if (!stream)
                    return;
                stream->send(event);
            }
            if (stream)
                stream->finish(end);
        });
        ++calls;
        return made;
    }

    QString reply;
    QList<qsizetype> pieces;
    std::optional<QString> stopReason;
    bool failing = false;
    int calls = 0;
};

// The settings and the model are pointers because they can only be built once the preferences, the
// speech factory and the store's root are in place.
struct Setup {
    QTemporaryDir folder;
    QTemporaryDir store;
    MemoryPreferences preferences;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<ProjectModel> model;
    std::shared_ptr<PieceProvider> provider = std::make_shared<PieceProvider>();
};

// One round of everything pending. Deferred deletes are sent by hand, because processEvents
// doesn't run them outside a running loop. The pool then gets up to 5 ms, and the second pass
// delivers what its workers posted.
void turn()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QThreadPool::globalInstance()->waitForDone(5);
    QCoreApplication::processEvents();
}

// Made on the first input and shared by all later ones, so project loading is paid for once. It
// needs the application to exist already.
Setup& setup()
{
    static Setup* made = [] {
        auto* s = new Setup;
        // The scratch folders go with the process; the setup itself is never destroyed.
        std::atexit([] {
            // The temporary folders' own destructors never run, so their removal is done here; by
            // this time setup() just returns the existing object.
            QDir(setup().folder.path()).removeRecursively();
            QDir(setup().store.path()).removeRecursively();
        });
        Preferences::setStandard(&s->preferences);
        s->preferences.setBool(QStringLiteral("tour.voice"), false);
        SpeechSynth::setFactory([] { return std::make_unique<FakeSpeechSynth>(); });
        // Set before the project model is built, so that its local files go into the scratch
        // folder.
        ProjectLocalStore::setRootOverride(s->store.path());
        s->settings = std::make_unique<AppSettings>(s->preferences);
        Project project;
        // Resolves symbolic links, since the system's temporary folder may itself be one.
        project.rootURL = QDir(s->folder.path()).canonicalPath();
        s->model = std::make_unique<ProjectModel>(project, *s->settings);
        s->model->boards().load();
        // Loading goes on in the background, so each round waits for the store and then delivers
        // its results. The count keeps a stuck load from hanging the run.
        for (int i = 0; i < 400 && s->model->boards().loadState() == ProjectBoards::LoadState::loading; ++i) {
            s->model->store().waitForPosted();
            turn();
        }
        BoardModel* board = s->model->boards().boardModel();
        require(board != nullptr);
        QList<BoardCommand> commands;
        for (unsigned n = 1; n <= 3; ++n) {
            BoardNode node;
            node.id = uid(n);
            node.kind = NodeKind::note;
            node.frame = Rect(200.0 * n, 0, 120, 96);
            node.props.insert(QStringLiteral("text"), QStringLiteral("付箋 %1").arg(n));
            commands.append(BoardCommand::create(node));
        }
        // If the notes couldn't be added, each later input would stream against an empty board
        // without anyone noticing, so this stops at once.
        require(bool(board->apply(commands, board->humanAuthor())));
        // The provider is shared with the model, so testOneInput can change the reply through its
        // own pointer without setting the override again.
        s->model->setTourProviderOverride(s->provider);
        return s;
    }();
    return *made;
}

} // namespace

int testOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "tour_reply_stream_fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    // All four control bytes must be there; with exactly four the reply is empty.
    if (size < 4)
        return 0;
    Setup& s = setup();
    BoardModel* board = s.model->boards().boardModel();
    require(board != nullptr);
    TourPlayer& player = board->tour();

    // Four bytes choose the pieces, the end and when the person closes; the rest is the reply.
    const uint8_t flags = data[0];
    // Gives lengths of 1 to 64 and 1 to 7, never zero, which the cutting loop depends on. Bytes 9
    // and 2 give pieces of 10, 3, 10, 3 and so on.
    s.provider->pieces = {qsizetype(data[1] % 64) + 1, qsizetype(data[2] % 7) + 1};
    static const char* const reasons[] = {"end_turn", "max_tokens", "refusal"};
    // Zero in the low two bits means no reason; 1 to 3 pick from the list, so flags of 2 end with
    // max_tokens.
    s.provider->stopReason = flags & 3 ? std::optional<QString>(QString::fromLatin1(reasons[(flags & 3) - 1])) : std::nullopt;
    s.provider->failing = flags & 4;
    // Steps count from 0, so -1 never matches and the person never closes the tour.
    const int closeAfter = flags & 8 ? data[3] % 16 : -1;
    s.provider->reply = QString::fromUtf8(reinterpret_cast<const char*>(data + 4), qsizetype(size - 4));
    // The provider outlives the input, so its count has to start again for the limit of two calls
    // below.
    s.provider->calls = 0;

    s.model->startTour(QStringLiteral("流れ"), TourPlan::Scope::board(), std::nullopt, std::nullopt, true);
    bool closed = false;
    for (int step = 0; step < 2000; ++step) {
        turn();
        require(player.count() <= 12);
        require(s.provider->calls <= 2);
        if (closed) {
            // After closing, the loop goes on to give late pieces a chance to arrive. Closed at
            // step 3, the player must stay idle and without a tour through step 24.
            require(player.phase() == TourPlayer::Phase::idle && !player.tour());
            if (step > closeAfter + 20)
                break;
            continue;
        }
        // Tested before the end of the write, so closing wins when both fall on the same step. A
        // write that ended earlier has already left the loop and is never closed here.
        if (step == closeAfter) {
            player.end(false);
            closed = true;
            continue;
        }
        // Playing alone isn't the end, because a tour can start while later stops are still being
        // written.
        if (player.phase() == TourPlayer::Phase::failed ||
            (player.phase() == TourPlayer::Phase::playing && !player.stillWriting()))
            break;
        require(step < 1999); // the write always ends
    }
    // Leaves the shared player idle for the next input, and the last turn clears events and
    // deletes still pending from this one.
    player.end(false);
    turn();
    return 0;
}

} // namespace tour_reply_stream_fuzz
// The targets share compiles: the next file may use the name.
#undef require
