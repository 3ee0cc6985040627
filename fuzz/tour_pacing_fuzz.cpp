// SPDX-License-Identifier: GPL-3.0-or-later
// Random stops played in text mode on a fake clock, with the person's keys and presses in
// between: progress stays within 0 … 1, a beat starts at most once each time its stop is
// shown, and the tour always comes to rest or to its end.
#include "models/board/BoardModel.h"
#include "models/board/TourPlayer.h"
#include "services/platform/FakeClock.h"
#include "services/platform/Preferences.h"
#include "services/speech/FakeSpeechSynth.h"

#include <QtCore/QSet>
#include <QtGui/QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace tour_pacing_fuzz {

using namespace wexly;

namespace {

// Unlike assert, this check also works in builds that define NDEBUG.
void requireAt(bool condition, int line)
{
    if (!condition) {
        fprintf(stderr, "requirement failed at line %d\n", line);
        abort();
    }
}
// A macro, so that __LINE__ is the line of the failed check and not one inside requireAt.
#define require(condition) requireAt((condition), __LINE__)

// Reads past the end give 0, while more() lets the step loop stop there; without it the missing
// bytes would play on as presses of the right key.
struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t next() { return at < size ? data[at++] : 0; }
    bool more() const { return at < size; }
};

// The number becomes the first eight hex digits, so uid(5) starts with 00000005. Equal numbers
// give equal ids, which is how stops refer to nodes of the board.
QUuid uid(unsigned n) { return QUuid::fromString(QStringLiteral("%1-0000-4000-8000-000000000000").arg(n, 8, 16, QLatin1Char('0'))); }

Board board()
{
    Board b;
    b.id = uid(0xB0A4D);
    for (unsigned i = 1; i <= 4; ++i) {
        BoardNode node;
        node.id = uid(i);
        node.kind = NodeKind::note;
        // The fourth note has NaN as its y, so a stop or beat that points at it brings a value
        // that isn't finite into the player's geometry.
        node.frame = Rect(200.0 * i, i == 4 ? std::nan("") : 0.0, 120, 96);
        b.nodes.append(node);
    }
    return b;
}

// Besides sentence ends, the pieces hold an emoji joined from several code points, a right-to-left
// override and a letter with a combining accent, so characters and UTF-16 units don't line up.
const char16_t* const pieces[] = {u"あ", u"。", u"！", u"\n", u"👨‍👩‍👧", u"\u202E", u" ", u"e\u0301", u"?", u"概要"};

TourStop stop(Bytes& in)
{
    TourStop s;
    s.id = QUuid::createUuid();
    s.kind = TourStop::Kind(in.next() % 3);
    // Numbers 0 to 6 are drawn but the board only has 1 to 4, so targets may be missing from it,
    // and may repeat.
    for (int t = in.next() % 4; t > 0; --t)
        s.targets.append(uid(in.next() % 7));
    for (int c = in.next() % 40; c > 0; --c)
        s.body += QString::fromUtf16(pieces[in.next() % std::size(pieces)]);
    for (int b = in.next() % 6; b > 0; --b) {
        TourBeat beat;
        // Gives -1 to 6, so a beat may name a sentence before the first or after the last one in
        // the body.
        beat.sentence = qint64(in.next() % 8) - 1;
        beat.gesture = TourBeat::Gesture(in.next() % 4);
        for (int t = in.next() % 4; t > 0; --t)
            beat.targets.append(uid(in.next() % 7));
        // Gives 0 to 1.275: byte 200 is exactly 1, and higher bytes lie past the end of the 0 … 1
        // range.
        beat.at = double(in.next()) / 200.0;
        s.beats.append(beat);
    }
    return s;
}

} // namespace

int testOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "tour_pacing_fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        // Has to come before the application is constructed, because Qt picks its platform plugin
        // there.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    static MemoryPreferences preferences;
    Preferences::setStandard(&preferences);
    preferences.setBool(QStringLiteral("tour.voice"), false);
    // Set again for each input, because the end of each run clears it.
    SpeechSynth::setFactory([] { return std::make_unique<FakeSpeechSynth>(); });

    FakeClock clock;
    // The clock and its scope are declared before the model, so they outlive it.
    const SharedClockScope scope(clock);
    Bytes in{data, size};
    auto model = std::make_unique<BoardModel>(board(), Author::human(QStringLiteral("人")), QStringLiteral("/tmp/none"),
                                              QStringList{});
    model->setCanvasSize({1000, 700});
    TourPlayer& player = model->tour();
    player.setReduceMotion(in.next() & 1);
    Tour tour;
    tour.id = QUuid::createUuid();
    for (int n = in.next() % 5; n > 0; --n)
        tour.stops.append(stop(in));

    QSet<qsizetype> started;
    bool twice = false;
    // Beats are remembered until the index becomes empty. The sequence 0, 1, none, 0 is fine,
    // while 0, 1, 0 counts as a repeat, so moving to another stop has to pass through an empty
    // index. The result is kept in a flag and checked after each step.
    QObject::connect(&player, &TourPlayer::beatIndexChanged, &player, [&] {
        if (!player.beatIndex()) {
            started.clear();
            return;
        }
        twice = twice || started.contains(*player.beatIndex());
        started.insert(*player.beatIndex());
    });
    player.play(tour);
    for (int step = 0; step < 64 && in.more(); ++step) {
        // Values 5 to 7 all move the clock, by up to 10200, so time passes in three of eight
        // choices. Card height and clock steps each take one more byte.
        switch (in.next() % 8) {
        case 0: player.handleKey(TourPlayer::Key::right); break;
        case 1: player.handleKey(TourPlayer::Key::left); break;
        case 2: player.handleKey(TourPlayer::Key::space); break;
        case 3: player.touched(); break;
        case 4: player.setCardHeight(double(in.next()) * 4); break;
        default: clock.advance(qint64(in.next()) * 40); break;
        }
        // Written as two comparisons that must both hold, so a NaN progress fails too.
        require(player.progress() >= 0 && player.progress() <= 1);
        require(!twice);
    }
    // Left alone, the tour rests on a stop or has ended within its waits.
    clock.advance(120000);
    require(player.progress() >= 0 && player.progress() <= 1);
    require(!twice);
    // Coming to rest means that the tour no longer moves on by itself: either it is idle or
    // automatic play is off.
    require(player.phase() == TourPlayer::Phase::idle || !player.autoPlay());
    player.end(false);
    // Destroyed here and not at the end of the scope: the set and flag that the slot captures by
    // reference were declared later and would otherwise be gone before the model.
    model.reset();
    SpeechSynth::setFactory(nullptr);
    return 0;
}

} // namespace tour_pacing_fuzz
// The targets share compiles: the next file may use the name.
#undef require
