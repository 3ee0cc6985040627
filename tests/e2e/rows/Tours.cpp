// SPDX-License-Identifier: GPL-3.0-or-later
// The end-to-end rows of tours, catch-ups and the voice.
#include "../EndToEndSupport.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>

namespace e2e {

namespace {

// The wait of a row on a board with its tour button.
QString tourButtonShown(const Work& w)
{
    // Every check in these rows speaks through its returned string: empty means the step held,
    // anything else is the text the row fails with. unless() gives that text when its condition is
    // false, so a board whose button has not come up yet hands back a message.
    return unless(whereIs(w, QStringLiteral("board.tour")).has_value(), "no tour button on the board");
}

// A row's check once the tour of the board's theme was asked for from the launcher.
std::function<QString(const Work&)> afterAskingForTour(std::function<QString(const Work&)> check)
{
    // The check is moved into the returned function, which then owns it. It has to: the row is run
    // long after this helper has returned, so a reference to the parameter would dangle.
    return [check = std::move(check)](const Work& w) {
        // A failed request ends the row here with its own message. Otherwise the row's check would
        // wait for a rail that cannot come, and report the wrong cause.
        if (const QString failed = askForTour(w, tourTheme); !failed.isEmpty())
            return failed;
        return check(w);
    };
}

// A row's check once the catch-up was started and the camera has flown to the agent's notes,
// given the viewport line from before it.
std::function<QString(const Work&)> afterCatchUp(std::function<QString(const Work&, const QString& before)> check)
{
    // Same shape as afterAskingForTour, but the inner check takes a second argument: the viewport
    // text that tells it where the camera stood before the flight.
    return [check = std::move(check)](const Work& w) {
        // startCatchUp fills this through its reference parameter. The rows compare
        // viewportText(w) with it later: equal again means the camera has flown back and the tour
        // is over, which is how they see the end of a tour.
        QString before;
        if (const QString failed = startCatchUp(w, before); !failed.isEmpty())
            return failed;
        return check(w, before);
    };
}

} // namespace

// Builds the rows by value. The values of a row are matched by position: name, what is set up
// before the start, arguments, the wait for the first screen, a limit, then the check itself. A
// row may stop after its last value of interest, but one in the middle has to be held by {} or
// false, or what follows shifts into the wrong place.
QList<Case> tourRows()
{
    return {
        {"tour-catch-up-flies-to-the-agents-notes", tourWithoutVoice, tourArguments(false), catchUpShown, 300,
         [](const Work& w) {
             // Needed because startCatchUp writes into it. This row compares nothing afterwards:
             // the flight to the notes is the whole check, so the result of startCatchUp is passed
             // on as it is.
             QString before;
             return startCatchUp(w, before);
         }},
        {"tour-space-pauses-and-right-goes-to-the-next-stop", tourWithoutVoice, tourArguments(false), catchUpShown, 300,
         afterCatchUp([](const Work& w, const QString& before) {
             // Space has to come before the long wait. The tour moves on by itself when it runs,
             // and the two presses of Right below count on starting from the first stop.
             if (const QString failed = pressKeys(w, {QStringLiteral("space")}); !failed.isEmpty())
                 return failed;
             // Paused, the tour stays on its first stop however long the text-mode wait is.
             QThread::msleep(7000);
             // From stop 1 this press leads to stop 2. Had the tour moved on by itself during the
             // seven seconds, the same press would already pass the last stop, the camera would
             // fly home and the next check would fail.
             if (const QString failed = pressKeys(w, {QStringLiteral("Right")}); !failed.isEmpty())
                 return failed;
             // The second stop (the summary) keeps the camera; a third press passes the last stop.
             if (!cameraStaysAtTheNotes(w, before))
                 return "Right after Space did not go to the tour's second stop: " + viewportText(w);
             // The first press left the tour on its last stop, so this one has nowhere to go but
             // out of the tour.
             if (const QString failed = pressKeys(w, {QStringLiteral("Right")}); !failed.isEmpty())
                 return failed;
             // The flight back takes time, so the text is polled until it equals the one from
             // before the tour. The comparison is of whole strings: a camera that lands merely
             // near its old place does not pass.
             return unless(becomes([&] { return viewportText(w) == before; }),
                           "Right on the last stop did not end the tour: " + viewportText(w));
         })},
        {"tour-canvas-click-pauses-and-the-composer-keeps-its-keys", tourWithoutVoice, tourArguments(true),
         [](const Work& w) {
             // catchUpShown returns an empty string once the button is there, hence isEmpty(). The
             // composer is waited for as well, because the row clicks into it later and needs it
             // on screen beside the canvas.
             return unless(catchUpShown(w).isEmpty() && whereIs(w, QStringLiteral("composer.input")).has_value(),
                           "no キャッチアップ button or no composer on screen");
         },
         300,
         afterCatchUp([](const Work& w, const QString& before) {
             // The canvas place is not used for the click itself. It makes the row fail with a
             // clear message when the canvas is missing; the point to click comes from the
             // viewport.
             const std::optional<QRect> canvas = whereIs(w, QStringLiteral("canvas"));
             // The viewport turns a position on the board into a point on the screen, so the click
             // lands on the same spot of the board wherever the camera has flown. The spot used is
             // (400, 420), 200 units above 620.
             const std::optional<View> v = viewport(w);
             // An empty spot of the board above the notes.
             if (!canvas || !v || !clickAt(v->at(400, 620 - 200)))
                 return QStringLiteral("could not click the canvas");
             QThread::msleep(7000);
             if (!probeNotesInView(w))
                 return QStringLiteral("the click did not pause the tour on its stop");
             // The click into the composer must come before the keys, as it takes the keyboard
             // focus away from the canvas. Without it, Space and the arrows would go to the tour
             // and the row would test nothing.
             const std::optional<QRect> composer = waitForPlace(w, QStringLiteral("composer.input"));
             if (!composer || !clickAt(composer->center()))
                 return QStringLiteral("could not click the composer");
             // Typed into the composer, Space and the arrows leave the tour where it is.
             if (const QString failed = pressKeys(w, {QStringLiteral("space"), QStringLiteral("Right"), QStringLiteral("Right"),
                                                      QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Right")});
                 !failed.isEmpty())
                 return failed;
             // The keys are chosen so that a leak shows. If the tour took them, the first Right
             // would lead from stop 1 to stop 2 and the next would end it, flying the camera away
             // from the notes.
             return unless(cameraStaysAtTheNotes(w, before),
                           "keys typed into the composer moved the tour: " + viewportText(w));
         })},
        {"tour-rail-next-past-the-last-stop-ends-the-tour", tourWithoutVoice,
         QStringList{"--project", "{project}", "--script",
                     "closePanels,agentProbe,where:canvas,watchViewport,where:board.reviewTour,where:tour.rail.next"},
         catchUpShown, 300,
         afterCatchUp([](const Work& w, const QString& before) {
             // Paused, so that only the clicks move the tour on.
             if (const QString failed = pressKeys(w, {QStringLiteral("space")}); !failed.isEmpty())
                 return failed;
             // Returns a message or an empty string like the other steps, so both clicks below can
             // be checked the same way. The first click expects the tour to stay, the second
             // expects it to end.
             const auto clickNext = [&]() -> QString {
                 // The place is asked for anew on each click, not kept from the first one, because
                 // the rail can be laid out again when the tour changes its stop.
                 const std::optional<QRect> next = waitForPlace(w, QStringLiteral("tour.rail.next"));
                 if (!next)
                     return QStringLiteral("the rail shows no next button");
                 return unless(clickAt(next->center()), "could not click the rail's next button");
             };
             // The first click reaches the last stop (the summary), which keeps the camera.
             if (const QString failed = clickNext(); !failed.isEmpty())
                 return failed;
             // Checked between the two clicks, so that a rail which ends the tour one stop too
             // early is told apart from one that ends it on the right click.
             if (!cameraStaysAtTheNotes(w, before))
                 return "the rail's next button ended the tour before its last stop: " + viewportText(w);
             // The same button again, now on the last stop, where there is no next stop to go to:
             // the click has to end the tour.
             if (const QString failed = clickNext(); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return viewportText(w) == before; }),
                           "next on the last stop did not end the tour and fly back: " + viewportText(w));
         })},
        {"tour-escape-flies-the-camera-back", tourWithoutVoice, tourArguments(false), catchUpShown, 300,
         afterCatchUp([](const Work& w, const QString& before) {
             // Pressed on the first stop of a running tour, without a pause before it: a single
             // Escape has to be enough, whatever stop comes next.
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return viewportText(w) == before; }),
                           "Escape did not fly the camera back: " + viewportText(w) +
                               " after " + before);
         })},
        {"tour-voice-reads-the-stop-through-the-speech-service", {}, tourArguments(false), catchUpShown, 300,
         afterCatchUp([](const Work& w, const QString&) {
             // The system voice reads the stop to its end, through the null sink.
             if (!becomesWithin(40, [&] { return logCount(w, "[tour] 読み上げ終わり") >= 1; }))
                 return "the speech service never finished reading the stop: " + QString::number(logCount(w, "[tour] ")) +
                        " tour lines";
             // A busy machine starts the voice late: its service took the stop, so it is still
             // starting, never taken for silent and asked again.
             return unless(logCount(w, "[tour] 声が鳴り出さない") == 0,
                           "the voice was taken for silent: " + lastLogLine(w, QStringLiteral("[tour] 声が鳴り出さない")));
         }),
         {}, {}, false, false, {}, {}, {}, true},
        {"tour-voice-without-a-speech-service-goes-on-in-text", {}, tourArguments(false), catchUpShown, 300,
         afterCatchUp([](const Work& w, const QString&) {
             // The system voice says nothing: asked once more, then the stop goes on as text.
             return unless(becomesWithin(40, [&] { return logCount(w, "[tour] 声が鳴り出さない（文字で進める）") == 1; }),
                           "no text-mode line in the trace log: " + QString::number(logCount(w, "[tour] ")) + " tour lines");
         }),
         {}, {}, false, false, {},
         [](const Work& w, QProcessEnvironment& environment) {
             // No sound server, and a speech service address where none listens: the engine
             // starts no service of its own that would outlive the case.
             environment.remove(QStringLiteral("PULSE_SERVER"));
             // unix_socket: is the prefix by which the Speech Dispatcher client library knows that
             // a socket path follows. The path lies in the case's own directory, so no service of
             // the desktop can answer there by chance.
             environment.insert(QStringLiteral("SPEECHD_ADDRESS"), QStringLiteral("unix_socket:") + w.root + QStringLiteral("/none.sock"));
         }},
        {"tour-voice-failure-notice-sits-over-the-counter", {},
         {"--project", "{project}", "--script",
          "closePanels,agentProbe,where:canvas,watchViewport,where:board.reviewTour,where:tour.rail,where:tour.rail.counter,"
          "where:tour.rail.voiceNotice"},
         catchUpShown, 300,
         afterCatchUp([](const Work& w, const QString&) {
             // The words in brackets matter. The first silence logs the same opening with （頼み直す）
             // and is followed by a second try, so counting the bare opening would match before
             // the voice has given up and before there is a notice to measure.
             if (!becomesWithin(40, [&] { return logCount(w, "[tour] 声が鳴り出さない（文字で進める）") == 1; }))
                 return QStringLiteral("the voice never gave up on the stop");
             // The notice floats above the rail, centred over the counter.
             QString where;
             // The three places are read together in each round of the poll and judged as one set.
             // Waiting for them one after another could mix a notice of one layout with a counter
             // of another.
             return unless(becomes([&] {
                               // The rail gives the upper edge the notice has to stay above; the
                               // counter, which lies within it, gives the middle the notice has to
                               // be centred on.
                               const std::optional<QRect> rail = whereIs(w, QStringLiteral("tour.rail"));
                               const std::optional<QRect> counter = whereIs(w, QStringLiteral("tour.rail.counter"));
                               const std::optional<QRect> notice = whereIs(w, QStringLiteral("tour.rail.voiceNotice"));
                               // Until all three are on screen the poll goes on, and the measured
                               // text keeps its last value, which is empty if they were never seen
                               // together.
                               if (!rail || !counter || !notice)
                                   return false;
                               where = QStringLiteral("notice %1-%2 bottom %3, counter %4-%5, rail top %6")
                                           .arg(notice->left()).arg(notice->right()).arg(notice->bottom())
                                           .arg(counter->left()).arg(counter->right()).arg(rail->top());
                               // QRect::center() works in whole pixels, so two boxes with the same
                               // middle can differ by one: 100 to 199 gives 149, 119 to 181 gives
                               // 150. Two pixels of play allow for that. bottom() is the last row
                               // inside the box, so a notice ending at 529 over a rail starting at
                               // 530 passes.
                               return std::abs(notice->center().x() - counter->center().x()) <= 2 &&
                                      notice->bottom() < rail->top();
                           }),
                           "the voice notice is not over the counter: " + where);
         }),
         {}, {}, false, false, {},
         [](const Work& w, QProcessEnvironment& environment) {
             // Both changes are needed to keep the voice silent: no sound server named for it, and
             // below, a speech service address that nobody answers. Only a voice that gives up
             // brings the notice this row measures.
             environment.remove(QStringLiteral("PULSE_SERVER"));
             environment.insert(QStringLiteral("SPEECHD_ADDRESS"), QStringLiteral("unix_socket:") + w.root + QStringLiteral("/none.sock"));
         }},
        {"tour-voice-with-a-speech-service-and-no-sound-server-goes-on-in-text-within-seconds", {}, tourArguments(false),
         catchUpShown, 300,
         [](const Work& w) {
             // The case's speech service stays; its sound server goes.
             QProcess quit;
             // pactl runs as a child of the test, not of the application, so it needs an
             // environment of its own that leads to the case's sound server.
             QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
             // PulseAudio clients look for their server's socket below this directory. Left at the
             // test's own value, the command would reach the sound server of whoever runs the
             // tests and end that one.
             environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), w.runtime);
             // A server named in PULSE_SERVER wins over the socket in the runtime directory, so
             // the variable has to go for the line above to count.
             environment.remove(QStringLiteral("PULSE_SERVER"));
             quit.setProcessEnvironment(environment);
             quit.start(QStringLiteral("pactl"), {QStringLiteral("exit")});
             // Two things are checked in order: the command ran and was accepted, then the socket
             // is gone. The exit code alone says that the server was asked to end, not that it
             // has, and a tour started too soon could still be heard.
             if (!quit.waitForFinished(10000) || quit.exitCode() != 0 ||
                 !becomes([&] { return !QFileInfo::exists(w.runtime + QStringLiteral("/pulse/native")); }))
                 return QStringLiteral("pactl did not end the sound server");
             // The catch-up is started here and not through afterCatchUp, because that would start
             // it before the sound server is gone.
             QString before;
             if (const QString failed = startCatchUp(w, before); !failed.isEmpty())
                 return failed;
             // Asked once more after its deadline; the service that took the stop and never
             // sounded it is silent, not slow: text within the start watch's seconds.
             if (!becomesWithin(90, [&] { return logCount(w, "[tour] 声が鳴り出さない（頼み直す）") >= 1; }))
                 return "the silent voice was never asked again: " + lastLogLine(w, QStringLiteral("[tour] "));
             // This wait begins when the retry is already in the log, so its 15 s measure the
             // second try alone. The first try's longer deadline is covered by the 90 s above and
             // does not eat into it.
             if (!becomesWithin(15, [&] { return logCount(w, "[tour] 声が鳴り出さない（文字で進める）") >= 1; }))
                 return "the retry waited more than 15 s before the text: " + lastLogLine(w, QStringLiteral("[tour] "));
             // The next stop, after the text's own wait, does not wait a start allowance either:
             // asked twice within the start watch's seconds.
             const int texts = logCount(w, "[tour] 声が鳴り出さない（文字で進める）");
             // The count is compared with the one just taken, not with a fixed number, so the line
             // has to be a new one: with texts at 1, the wait ends when a second stop has gone on
             // as text.
             return unless(becomesWithin(25, [&] { return logCount(w, "[tour] 声が鳴り出さない（文字で進める）") > texts; }),
                           "the second stop waited more than 25 s for the silent voice: " + lastLogLine(w, QStringLiteral("[tour] ")));
         },
         {}, {}, false, false, {}, {}, {}, true},
        {"tour-system-voice-reads-a-slow-kanji-title-to-its-end", [](const Work& w) { board(tourBoardNodes)(w); },
         writtenTourArguments,
         tourButtonShown, 300,
         afterAskingForTour([](const Work& w) {
             // espeak-ng takes about half a second a character over kanji, four times the
             // estimate: the voice reads the first stop, title and body, to its end. On a busy
             // machine its first reading begins late, its service having taken it: it is still
             // starting, never asked again, and a voice that began is never cut off.
             const auto cutOff = [&] {
                 const qsizetype began = firstLineWith(w, 0, QStringLiteral("[tour] 読み上げ始め"));
                 // No reading has begun, so none can have been cut off. The caller goes on
                 // waiting.
                 if (began < 0)
                     return false;
                 // The search starts at the beginning of the reading, so a silence logged before
                 // it does not count as a cut. The row still fails on that one, through the count
                 // of zero at its end.
                 const qsizetype silent = firstLineWith(w, began, QStringLiteral("[tour] 声が鳴り出さない"));
                 const qsizetype ended = firstLineWith(w, began, QStringLiteral("[tour] 読み上げ終わり"));
                 // A silence with no end line yet counts as a cut too. Waiting for the end would
                 // be of no use, since a reading that was cut off may never log one.
                 return silent >= 0 && (ended < 0 || silent < ended);
             };
             // The wait ends on the good outcome and on both bad ones, so a failure is seen at
             // once and not after the full 90 s. Which of them it was is sorted out below.
             if (!becomesWithin(90, [&] {
                     return logCount(w, "[tour] 読み上げ終わり") >= 1 || cutOff() || logCount(w, "[tour] 声が鳴り出さない（文字で進める）") > 0;
                 }))
                 return QStringLiteral("the first stop was never read to its end");
             // The wait may have ended through a failure, so the outcome is checked again in full.
             // The count without the words in brackets covers the second try as well as the step
             // to text: neither may have happened.
             return unless(!cutOff() && logCount(w, "[tour] 声が鳴り出さない") == 0 && logCount(w, "[tour] 読み上げ終わり") >= 1,
                           "the voice was taken for silent and asked again: " + lastLogLine(w, QStringLiteral("[tour] 声が鳴り出さない")));
         }),
         {}, {}, false, true, serveWrittenTour, {}, {}, true},
        {"tour-goes-on-in-text-when-its-speech-service-goes-and-the-next-stop-reads-again", [](const Work& w) { board(tourBoardNodes)(w); },
         writtenTourArguments,
         tourButtonShown, 300,
         [](const Work& w) {
             // Checked first, since the row kills and starts this process further down and would
             // otherwise use a service that is not there.
             if (!w.speech)
                 return QStringLiteral("the case has no speech service");
             // Called here and not through afterAskingForTour, so that a missing service is
             // reported before the tour is asked for.
             if (const QString failed = askForTour(w, tourTheme); !failed.isEmpty())
                 return failed;
             // The text stops after the slash because the total still grows while the tour is
             // being written: the first stop can read 1 / 1 or 1 / 2 long before it reads 1 / 4.
             if (!becomes([&] { return lastLogLine(w, QStringLiteral("[shows] tour.rail.counter ")).contains(QStringLiteral("1 /")); }))
                 return QStringLiteral("the tour never started");
             // The service is killed while the first stop is read; a new one comes up at once.
             QThread::msleep(1500);
             // A kill gives the service no chance to say goodbye to its clients or to tidy up its
             // socket, which is the sudden loss the row is about.
             w.speech->kill();
             // The process has to be over before start() below: a QProcess that is still running
             // does not start again.
             w.speech->waitForFinished(3000);
             // A killed service leaves its socket file behind. It is removed so that the file's
             // existence, waited for below, can only mean that the new service has opened its own.
             QFile::remove(w.runtime + QStringLiteral("/speech-dispatcher/speechd.sock"));
             // Without arguments, start() runs the same program with the same arguments as before,
             // so the new service comes up as the old one did.
             w.speech->start();
             if (!w.speech->waitForStarted(5000) ||
                 !becomes([&] { return QFileInfo::exists(w.runtime + QStringLiteral("/speech-dispatcher/speechd.sock")); }))
                 return QStringLiteral("the speech service did not start again");
             // The wait also ends when the application dies, so that a crash does not cost the
             // whole 20 s. The next check tells the two apart.
             if (!becomesWithin(20, [&] { return logCount(w, "[tour] 声が鳴り出さない（文字で進める）") >= 1 || !w.app->running(); }))
                 return QStringLiteral("the tour did not go on in text when its speech service went away");
             // Losing the service must not take the application with it. This is checked before
             // the later stops are waited for, so that the message names the moment at which it
             // ended.
             if (!w.app->running())
                 return "the application died with its speech service: " + w.app->ending();
             // The next stop is read by a new engine on the new service.
             if (!becomesWithin(90, [&] { return logCount(w, "[tour] 読み上げ終わり") >= 1 || !w.app->running(); }))
                 return QStringLiteral("no later stop was read aloud by the new service");
             // The wait above ends on a dead application too, so reaching this line does not yet
             // prove that a stop was read: the application has to be alive as well.
             return unless(w.app->running(), "the application died after its speech service came back: " + w.app->ending());
         },
         {}, {}, false, true, serveWrittenTour,
         [](const Work& w, QProcessEnvironment& environment) {
             // The engine spawns no service of its own that would outlive the case.
             environment.insert(QStringLiteral("SPEECHD_CMD"), w.root + QStringLiteral("/no-speech-service"));
         },
         {}, true},
        {"tour-paused-while-it-reads-stays-quiet", {}, tourArguments(false), catchUpShown, 300,
         afterCatchUp([](const Work& w, const QString& before) {
             // Pressed as soon as the camera has arrived, so the pause falls while the voice is
             // starting or reading, when its own waits are still running.
             if (const QString failed = pressKeys(w, {QStringLiteral("space")}); !failed.isEmpty())
                 return failed;
             // Counts all lines of the tour's trace, whatever they say, so a retry, a new reading
             // or a step to text during the pause is noticed alike. It is taken after the key
             // press, as what came before the pause does not matter.
             const int spoken = logCount(w, "[tour] ");
             // Nothing reads or moves on by itself while paused, however long the voice's waits.
             QThread::msleep(20000);
             if (logCount(w, "[tour] ") != spoken)
                 return "the paused tour went on by itself: " + lastLogLine(w, QStringLiteral("[tour] "));
             // The trace may be quiet while the camera still moves, so the view is checked on its
             // own.
             return unless(cameraStaysAtTheNotes(w, before), "the paused tour moved on: " + viewportText(w));
         }),
         {}, {}, false, false, {}, {}, {}, true},
        {"tour-voice-paused-and-resumed-reads-on-and-a-second-tour-reads-too", {},
         {"--project", "{project}", "--script",
          "closePanels,agentProbe,where:canvas,watchViewport,where:board.reviewTour,where:board.tour,where:tour.theme,"
          "where:tour.pick.changes"},
         catchUpShown, 300,
         [](const Work& w) {
             // The listener is set up before the tour starts, so that the first sound falls into
             // its recording, and it lives until the row returns.
             SinkListener sink(w);
             if (!sink.recording())
                 return QStringLiteral("parec did not record the null sink's monitor");
             QString before;
             QElapsedTimer firstReading;
             firstReading.start();
             // A position in the recording, taken before the button is pressed. What was recorded
             // earlier is left out when the row asks whether something was heard.
             const qint64 start = sink.mark();
             if (const QString failed = startCatchUp(w, before); !failed.isEmpty())
                 return failed;
             // Sixty seconds leave room for a service that reads for the first time. Without sound
             // here the pause below would prove nothing, as it would find a quiet that was there
             // all along.
             if (!becomesWithin(60, [&] { return sink.heard(start); }))
                 return QStringLiteral("the first stop never sounded");
             // What a fresh service's first reading takes, for the start allowance.
             std::fprintf(stderr, "the first stop sounded %lld ms after キャッチアップ was pressed\n",
                          qint64(firstReading.elapsed()));
             // Paused mid-reading: the voice goes quiet, and stays so through the pause.
             if (const QString failed = pressKeys(w, {QStringLiteral("space")}); !failed.isEmpty())
                 return failed;
             // Sound since start has been heard already, so this can turn false only because the
             // second argument narrows the listening to the latest stretch. The voice gets a few
             // seconds to fall silent.
             if (!becomesWithin(10, [&] { return !sink.heard(start, 1); }))
                 return QStringLiteral("the voice went on sounding after the pause");
             QThread::msleep(5000); // the person's pause
             // Quiet has been seen before the five seconds began. In the other order, the tail of
             // the broken-off reading could be taken for sound made during the pause.
             if (sink.heard(start, 4))
                 return QStringLiteral("the paused voice sounded");
             // A new mark is needed: measured from start, the sound from before the pause would
             // answer for the resumed voice. It is taken before the key press, so that a voice
             // that starts at once is not missed.
             const qint64 resumed = sink.mark();
             if (const QString failed = pressKeys(w, {QStringLiteral("space")}); !failed.isEmpty())
                 return failed;
             if (!becomesWithin(60, [&] { return sink.heard(resumed); }))
                 return "the resumed tour never sounded again: " + lastLogLine(w, QStringLiteral("[tour] "));
             // A second tour in the same application is heard too.
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             // The first tour has to be over before the launcher is opened. Otherwise what is
             // heard later could still be the first tour reading on.
             if (!becomes([&] { return viewportText(w) == before; }))
                 return "Escape did not end the tour: " + viewportText(w);
             if (const QString failed = openTourLauncher(w); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlaces(w, {{"tour.pick.changes", "could not pick the launcher's recent changes"}}, clickAt);
                 !failed.isEmpty())
                 return failed;
             // The first tour has ended, so sound after this mark belongs to the second. Marking
             // just after the click is early enough, as a reading lasts longer than the moment
             // between them.
             const qint64 second = sink.mark();
             if (!becomesWithin(60, [&] { return sink.heard(second); }))
                 return "the second tour never sounded: " + lastLogLine(w, QStringLiteral("[tour] "));
             return unless(w.app->running(), "the application ended with " + w.app->ending());
         },
         {}, {}, false, false, {}, {}, {}, true},
        {"tour-speed-menu-held-open-across-a-rail-rebuild-still-applies", {},
         {"--project", "{project}", "--script",
          "closePanels,agentProbe,where:canvas,watchViewport,where:board.reviewTour,where:tour.rail.speed,"
          "where:tour.rail.counter,where:1.5×"},
         catchUpShown, 300,
         afterCatchUp([](const Work& w, const QString&) {
             // Asked for again at every use and not carried over, because a later stop lays out
             // the rail anew.
             const std::optional<QRect> speed = waitForPlace(w, QStringLiteral("tour.rail.speed"));
             if (!speed || !clickAt(speed->center()))
                 return QStringLiteral("could not click the rail's speed button");
             // The menu's entries are found by the text they show, so the place is named like the
             // speed itself. Seeing it proves that the menu is open before the row waits for the
             // next stop.
             if (!waitForPlace(w, QStringLiteral("1.5×")))
                 return QStringLiteral("the speed button opened no menu");
             // Held open while the tour, read as text, moves on and the rail is built anew.
             if (!becomesWithin(30, [&] { return lastLogLine(w, QStringLiteral("[shows] tour.rail.counter ")).contains(" 2 / "); }))
                 return "the tour did not move on while the menu was open: " + lastLogLine(w, QStringLiteral("[shows] tour.rail.counter "));
             // Checked before the menu is looked at. A dead application has no menu either, and
             // would be reported as one that had merely closed.
             if (!w.app->running())
                 return "the rail's rebuild under the open menu ended the application with " + w.app->ending();
             const std::optional<QRect> entry = whereIs(w, QStringLiteral("1.5×"));
             // A place alone does not prove that the menu stayed: one that closed and opened again
             // has a place too. The log must therefore hold no line saying that the entry went
             // away.
             if (!entry || logCount(w, QStringLiteral("[gone] 1.5×")) > 0 || !clickAt(entry->center()))
                 return QStringLiteral("the menu did not stay open across the rail's rebuild");
             const QString path = w.root + QStringLiteral("/config/Wexly/Wexly/io.wexly.Wexly.json");
             // A missing file, broken JSON or an absent key all come out as 0, so the poll goes on
             // until the preference is written. Comparing with == is exact here, as 1.5 has an
             // exact binary form.
             const auto chosen = [&] { return QJsonDocument::fromJson(readAll(path)).object().value("tour.voiceSpeed").toDouble(); };
             if (!becomes([&] { return chosen() == 1.5; }))
                 return "the speed chosen after the rebuild was not kept: " + QString::number(chosen());
             return unless(w.app->running(), "choosing the speed ended the application with " + w.app->ending());
         }),
         {}, {}, false, false, {},
         [](const Work& w, QProcessEnvironment& environment) {
             // Read as text: no speech service, none started by the engine either.
             environment.remove(QStringLiteral("PULSE_SERVER"));
             environment.insert(QStringLiteral("SPEECHD_ADDRESS"), QStringLiteral("unix_socket:") + w.root + QStringLiteral("/none.sock"));
         }},
        {"tour-launcher-theme-writes-a-tour-that-plays-while-it-streams", tourBoardWithoutVoice, writtenTourArguments,
         tourButtonShown, 300,
         afterAskingForTour([](const Work& w) {
             // Without a rail the text is empty and the poll goes on. The total grows with the
             // tour as it is written, so a line ending in / 4 means that all four stops have
             // arrived.
             if (!becomes([&] { return shownBy(w, QStringLiteral("tour.rail.counter")).value_or(QString()).endsWith(" / 4"); }))
                 return "the rail never counted the four stops: " + shownBy(w, QStringLiteral("tour.rail.counter")).value_or("no counter");
             // The order of events is read from the log: these are positions of lines, and a
             // smaller one came earlier. A negative position means that the line was never
             // written.
             const qsizetype writing = firstLineWith(w, 0, QStringLiteral("[where] tour.rail.writing "));
             const qsizetype card = firstLineWith(w, 0, QStringLiteral("[where] tour.card "));
             const qsizetype all = firstLineWith(w, 0, QStringLiteral("[shows] tour.rail.counter "), QStringLiteral(" / 4"));
             // The writing line has to be there before the first card, since it tells the person
             // that the tour is still on its way.
             if (writing < 0 || card < 0 || writing > card)
                 return QStringLiteral("the rail showed no writing line before the first stop's card");
             const qsizetype firstCount = firstLineWith(w, 0, QStringLiteral("[shows] tour.rail.counter "));
             // Two signs of a tour that was held back until it was whole: the card came after the
             // total of four, or the very first counter line already showed four. A first line of
             // 1 / 1 at 40, a card at 41 and 1 / 4 at 52 pass.
             if (card > all || firstCount == all)
                 return QStringLiteral("the first stop's card waited for the whole tour");
             // The track grew a segment for each stop as it came.
             QList<int> widths;
             // Split at spaces, a line has [where] at index 0 and the name at 1, so index 4 is the
             // third number after the name: the width. mid() drops whatever stands before [where],
             // which would shift the count.
             for (const QString& line : logLinesFrom(w, 0))
                 if (const qsizetype at = line.indexOf(QStringLiteral("[where] tour.rail.track ")); at >= 0)
                     widths.append(line.mid(at).split(u' ').value(4).toInt());
             // Two lines are the least that can show growth. The first and the last are compared,
             // so several lines of the same width in between do no harm.
             if (widths.size() < 2 || widths.last() <= widths.first())
                 return QStringLiteral("the rail's segments did not grow with the stops");
             // One request has to bring the whole tour: a service asked once per stop would show
             // four bodies. The theme is turned into UTF-8 because the bodies are raw bytes.
             return unless(fakeMessages()->bodies().size() == 1 && fakeMessages()->bodies().first().contains(tourTheme.toUtf8()),
                           "the tour was not asked of the service once with its theme");
         }),
         {}, {}, false, true,
         serveWrittenTour},
        {"tour-relaunch-with-the-same-theme-plays-the-saved-tour", tourBoardWithoutVoice, writtenTourArguments,
         tourButtonShown, 300,
         afterAskingForTour([](const Work& w) {
             // Either sign will do, since which of them is logged first depends on how quickly the
             // tour is written.
             if (!becomesWithin(20, [&] { return logCount(w, "[where] tour.rail.regenerate ") > 0 || logCount(w, "[shows] tour.rail.counter ") > 0; }))
                 return QStringLiteral("the first tour never played");
             // The tour is whole (and saved) once the rail stops writing.
             if (!becomesWithin(20, [&] { return shownBy(w, QStringLiteral("tour.rail.counter")).value_or(QString()).endsWith(" / 4"); }))
                 return QStringLiteral("the first tour never had its four stops");
             // It is saved once the service's stream has ended: a file among the project's tours.
             const auto saved = [&] {
                 // A new iterator is made for each round of the poll, as one that has run to its
                 // end finds nothing more. The search goes by the tours directory, so the row need
                 // not know the file's name.
                 QDirIterator files(w.root + QStringLiteral("/data"), {QStringLiteral("*.json")}, QDir::Files,
                                    QDirIterator::Subdirectories);
                 while (files.hasNext())
                     if (files.next().contains(QStringLiteral("/tours/")))
                         return true;
                 return false;
             };
             // The fourth stop can be on the rail before the stream has ended, and the file is
             // written after that end. Restarting without this wait could close the application
             // before there is a tour to find again.
             if (!becomesWithin(20, saved))
                 return QStringLiteral("the first tour was not saved");
             // The log goes on across the restart, so lines of the first run would answer for the
             // second. The position is taken before the restart, so that the earliest lines of the
             // new run are not missed.
             const qsizetype from = logLineCount(w);
             if (const QString failed = w.app->restart(); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return firstLineWith(w, from, QStringLiteral("[where] board.tour ")) >= 0; }))
                 return QStringLiteral("the relaunched board shows no tour button");
             QThread::msleep(800);
             if (const QString failed = askForTour(w, tourTheme); !failed.isEmpty())
                 return failed;
             // The regenerate button belongs to a tour that is complete, so it is waited for
             // first. The checks below look for lines that must or must not be there, and would
             // prove nothing if made too early.
             if (!becomes([&] { return firstLineWith(w, from, QStringLiteral("[where] tour.rail.regenerate ")) >= 0; }))
                 return QStringLiteral("the relaunched tour's rail shows no regenerate button");
             // A tour played from its file has nothing to write, so the writing line must not turn
             // up anywhere in the second run.
             if (firstLineWith(w, from, QStringLiteral("[where] tour.rail.writing ")) >= 0)
                 return QStringLiteral("the relaunched tour was written again rather than played at once");
             if (firstLineWith(w, from, QStringLiteral("[shows] tour.rail.counter "), QStringLiteral(" / 4")) < 0)
                 return QStringLiteral("the saved tour does not play its four stops");
             // The fake service has kept its requests across the restart: the one from the first
             // run has to remain the only one.
             return unless(fakeMessages()->bodies().size() == 1, "the relaunch asked the service again");
         }),
         {}, {}, false, true,
         serveWrittenTour},
        {"tour-card-ask-ai-opens-the-panel-with-the-stop-and-leaves-the-tour", tourBoardWithoutVoice, writtenTourArguments,
         tourButtonShown, 300,
         afterAskingForTour([](const Work& w) {
             // Empty while no counter is shown, so the comparisons below simply fail and go on
             // polling. It reads the screen's state anew at each call.
             const auto counter = [&] { return shownBy(w, QStringLiteral("tour.rail.counter")).value_or(QString()); };
             if (!becomesWithin(20, [&] { return counter().endsWith(" / 4"); }))
                 return "the tour never had its four stops: " + counter();
             // Paused, so that the tour stays on the stop it is asked from.
             if (const QString failed = clickPlaces(w, {{"tour.rail.auto", "could not click the rail's play button"}}, clickAt);
                 !failed.isEmpty())
                 return failed;
             // On a stop with a note behind it (the second or the third).
             if (counter() == QStringLiteral("1 / 4")) {
                 // By the time the four stops exist, the tour may have gone on by itself. The
                 // button is therefore pressed only from the first stop, which is about no single
                 // note; a tour already on the second or third is left there.
                 if (const QString failed = clickPlaces(w, {{"tour.rail.next", "could not click the rail's next button"}}, clickAt);
                     !failed.isEmpty())
                     return failed;
             }
             if (!becomes([&] { return counter() == QStringLiteral("2 / 4") || counter() == QStringLiteral("3 / 4"); }))
                 return "the tour did not reach a stop on a note: " + counter();
             // Kept once, because the rest of the row hangs on it: the title expected in the
             // composer, the stop offered by the launcher and the stop the tour comes back to.
             const QString stop = counter();
             const QString title = stop == QStringLiteral("2 / 4") ? QStringLiteral("合言葉には期限が無い") : QStringLiteral("作り直しは手作業");
             // The camera's flight to the stop has ended; a card folded to its title opens by a click.
             QThread::msleep(1500);
             // Taken after the flight has settled, so that a card button logged while the camera
             // was still moving, at a place it has left since, does not count.
             const qsizetype from = logLineCount(w);
             if (const std::optional<QRect> folded = whereIs(w, QStringLiteral("tour.compactCard"));
                 folded && firstLineWith(w, from, QStringLiteral("[where] tour.card.ask ")) < 0) {
                 if (!clickAt(folded->center()))
                     return QStringLiteral("could not click the folded card");
             }
             // Either sign will do. A card that was just opened logs its button anew, while one
             // that was open all along logs nothing new but has the button on screen.
             if (!becomes([&] { return firstLineWith(w, from, QStringLiteral("[where] tour.card.ask ")) >= 0 || whereIs(w, QStringLiteral("tour.card.ask")); }))
                 return QStringLiteral("the stop's card shows no AI に頼む");
             if (const QString failed = clickPlaces(w, {{"tour.card.ask", "could not click the card's AI に頼む"}}, clickAt);
                 !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return whereIs(w, QStringLiteral("composer.input")).has_value(); }))
                 return QStringLiteral("AI に頼む opened no AI panel");
             // The request reads 「T」について、: copied out of the composer by hand.
             if (const QString failed = clickPlaces(w, {{"composer.input", "could not click the composer"}}, clickAt);
                 !failed.isEmpty())
                 return failed;
             // The clipboard is how the row gets at the composer's text. The click before it gave
             // the composer the focus, so that Ctrl+A selects its text and not the notes on the
             // board.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")}); !failed.isEmpty())
                 return failed;
             // On stop 2 / 4 this gives 「合言葉には期限が無い」について、 and on 3 / 4 the same phrase around the
             // other title, so a request about the wrong stop does not pass.
             const QString wanted = QStringLiteral("「") + title + QStringLiteral("」について、");
             if (!becomes([&] { return clipboardOf(QStringLiteral("UTF8_STRING")).value_or(QString()).contains(wanted); }))
                 return "the composer does not read " + wanted + ": " + clipboardOf(QStringLiteral("UTF8_STRING")).value_or("nothing");
             if (!becomes([&] { return firstLineWith(w, from, QStringLiteral("[where] composer.mentionChip ")) >= 0; }))
                 return QStringLiteral("the composer holds no chip of the stop's note");
             // Left, not ended: the launcher offers to go on from that stop.
             if (const QString failed = openTourLauncher(w); !failed.isEmpty())
                 return failed;
             // The row has to end in the theme and the stop, such as 2 / 4. A tour that had been
             // ended rather than left would have no stop to go back to.
             if (!becomes([&] { return shownBy(w, QStringLiteral("tour.pick.resume")).value_or(QString()).endsWith(tourTheme + " · " + stop); }))
                 return "the launcher offers no resume from " + stop + ": " + shownBy(w, QStringLiteral("tour.pick.resume")).value_or("no row");
             // Its resume row plays the tour again from that stop.
             const qsizetype left = logLineCount(w);
             const std::optional<QRect> resume = waitForPlace(w, QStringLiteral("tour.pick.resume"));
             if (!resume || !clickAt(resume->center()))
                 return QStringLiteral("could not click the launcher's resume row");
             // Searched from just before the click, as older counter lines end in the same stop.
             // The space in front keeps a longer number with the same ending from matching.
             return unless(becomes([&] { return lastLineFrom(w, left, QStringLiteral("[shows] tour.rail.counter ")).endsWith(" " + stop); }),
                           "the resume row did not play the tour from " + stop + ": " +
                               lastLineFrom(w, left, QStringLiteral("[shows] tour.rail.counter ")));
         }),
         {}, {}, false, true,
         serveWrittenTour},
        {"tour-launcher-voice-switch-dims-the-lists-and-the-row-reads-off", board({{1, {300, 300, 180, 96}, QJsonObject{{"text", "認証の合言葉"}}}}),
         QStringList{"--project", "{project}", "--script",
                     "closePanels,where:board.tour,where:tour.theme,where:tour.voice,where:tour.voicePageSwitch,where:tour.voices,"
                     "where:tour.speed,where:tour.voiceBack"},
         tourButtonShown, 300,
         [](const Work& w) {
             if (const QString failed = openTourLauncher(w); !failed.isEmpty())
                 return failed;
             const std::optional<QRect> row = waitForPlace(w, QStringLiteral("tour.voice"));
             if (!row || !clickAt(row->center()))
                 return QStringLiteral("could not click the launcher's 音声 row");
             // The three parts of the page are waited for before anything is measured. Their
             // places are then used for both measurements, so the same areas of the screen are
             // compared before and after the switch.
             const std::optional<QRect> toggle = waitForPlace(w, QStringLiteral("tour.voicePageSwitch"));
             const std::optional<QRect> voices = waitForPlace(w, QStringLiteral("tour.voices"));
             const std::optional<QRect> speed = waitForPlace(w, QStringLiteral("tour.speed"));
             if (!toggle || !voices || !speed)
                 return QStringLiteral("音声 opened no page with a switch, voices and speeds");
             // Away from the page, so that no row shows its hover and no bubble covers the lists.
             moveTo(QPoint(voices->left() - 300, voices->bottom()));
             QThread::msleep(400);
             // The measurement with the voice on is the baseline, so it has to be taken before the
             // switch is clicked.
             const int voicesOn = inkContrast(grabScreen(*voices)), speedOn = inkContrast(grabScreen(*speed));
             if (!clickAt(toggle->center()))
                 return QStringLiteral("could not click the voice switch");
             // Away from the page, so that no row shows its hover and no bubble covers the lists.
             moveTo(QPoint(voices->left() - 300, voices->bottom()));
             // Time for the page to settle in its new look before it is measured; grabbed too
             // early, the lists could be caught halfway.
             QThread::msleep(800);
             const int voicesOff = inkContrast(grabScreen(*voices)), speedOff = inkContrast(grabScreen(*speed));
             // Both lists at 45 %: their ink stands from the ground at about that share of before.
             const auto dimmed = [](int on, int off) { return on > 60 && off > on * 0.3 && off < on * 0.6; };
             if (!dimmed(voicesOn, voicesOff) || !dimmed(speedOn, speedOff))
                 return QStringLiteral("the switch did not dim the lists to 45 %: voices %1 → %2, speeds %3 → %4")
                     .arg(voicesOn).arg(voicesOff).arg(speedOn).arg(speedOff);
             const QString path = w.root + QStringLiteral("/config/Wexly/Wexly/io.wexly.Wexly.json");
             // Compared as a JSON value and not through toBool(), which also gives false when the
             // key is absent. This way the preference must really have been written as off.
             if (!becomes([&] { return QJsonDocument::fromJson(readAll(path)).object().value("tour.voice") == QJsonValue(false); }))
                 return QStringLiteral("the switch wrote no tour.voice off to the preferences");
             if (const QString failed = clickPlaces(w, {{"tour.voiceBack", "could not click the voice page's back button"}}, clickAt);
                 !failed.isEmpty())
                 return failed;
             // The row's detail (after its hover name) reads オフ.
             return unless(becomes([&] { return shownBy(w, QStringLiteral("tour.voice")).value_or(QString()).endsWith(QStringLiteral(" オフ")); }),
                           "the launcher's voice row reads " + shownBy(w, QStringLiteral("tour.voice")).value_or("nothing"));
         }},
        {"tour-since-last-visit-banner-names-the-agent-shows-the-changes-and-is-gone-next-time", tourBoardWithoutVoice,
         QStringList{"--project", "{project}", "--script", "closePanels,where:canvas"},
         [](const Work& w) { return unless(whereIs(w, QStringLiteral("canvas")).has_value(), "no canvas on screen"); },
         300,
         [](const Work& w) {
             // The person's visit: the board is left as the application quits.
             if (const QString failed = w.app->restart(QStringList{"--project", "{project}", "--script",
                                                                   "closePanels,agentProbe,where:canvas"});
                 !failed.isEmpty())
                 return failed;
             // The agent's notes arrive; the application then ends without a word (no visit is
             // recorded), once they are on disk with their history.
             if (!becomesWithin(30, [&] { return boardFileHolds(w, {QStringLiteral("決済の流れ")}); }))
                 return "the agent probe put no notes into the board file: " + boardText(w);
             // The notes and their history are waited for separately, as one can reach the disk
             // before the other. After the kill nothing more is written, so both have to be there
             // by now.
             if (!becomesWithin(20, [&] { return undoStoreHolds(w, QStringLiteral("決済の流れ")); }))
                 return QStringLiteral("the agent's change never reached the undo store");
             QThread::msleep(1000);
             // SIGKILL cannot be caught, so none of the application's quitting code runs. An
             // ordinary quit would record a visit, the agent's notes would count as seen and no
             // banner would come.
             w.app->signal(SIGKILL);
             // The old process has to be gone before the next start, so that two of them never
             // work on the same board files.
             if (!w.app->waitFor(5000))
                 return QStringLiteral("kill -9 did not end the application");
             // Lines before this position belong to earlier runs and are left out below. It is not
             // const because the third opening moves it on.
             qsizetype from = logLineCount(w);
             if (const QString failed = w.app->start(QStringList{"--project", "{project}", "--script", sinceLastVisitScript});
                 !failed.isEmpty())
                 return failed;
             if (!becomesWithin(20, [&] { return firstLineWith(w, from, QStringLiteral("[where] catchup.sinceLastVisit ")) >= 0; }))
                 return QStringLiteral("the reopened board shows no since-last-visit banner");
             if (!becomes([&] { return lastLineFrom(w, from, QStringLiteral("[shows] catchup.detail ")).endsWith(QStringLiteral(" Claude Code の変更")); }))
                 return "the banner does not name the agent: " + lastLineFrom(w, from, QStringLiteral("[shows] catchup.detail "));
             if (const QString failed = clickPlaces(w, {{"catchup.showChanges", "could not click 変更を表示"}}, clickAt);
                 !failed.isEmpty())
                 return failed;
             // The quick tour of the three notes plays at once, written by no model.
             if (!becomes([&] { return lastLineFrom(w, from, QStringLiteral("[shows] tour.rail.counter ")).contains(QStringLiteral(" / ")); }))
                 return QStringLiteral("変更を表示 played no tour");
             // Asked once the counter is on screen: by then a tour that had to be written would
             // have shown its writing line.
             if (firstLineWith(w, from, QStringLiteral("[where] tour.rail.writing ")) >= 0)
                 return QStringLiteral("変更を表示 had a tour written rather than played at once");
             // The visit is on record at once: another end without a word keeps it.
             QThread::msleep(1500);
             w.app->signal(SIGKILL);
             if (!w.app->waitFor(5000))
                 return QStringLiteral("kill -9 did not end the application");
             // Moved on to the third run. From the old position, the banner line of the second
             // opening would be found again and the row would fail for nothing.
             from = logLineCount(w);
             if (const QString failed = w.app->start(QStringList{"--project", "{project}", "--script", sinceLastVisitScript});
                 !failed.isEmpty())
                 return failed;
             // The canvas has to be up before the wait for the banner begins. On a slow start the
             // absence of the banner would otherwise prove nothing.
             if (!becomesWithin(20, [&] { return firstLineWith(w, from, QStringLiteral("[where] canvas ")) >= 0; }))
                 return QStringLiteral("the third opening shows no canvas");
             // Long enough for the banner's delayed entrance.
             QThread::msleep(3000);
             return unless(firstLineWith(w, from, QStringLiteral("[where] catchup.sinceLastVisit ")) < 0,
                           QStringLiteral("the banner came back at the next opening"));
         }},
        {"tour-outside-agents-catch-up-through-mcp-brings-the-banner-that-plays-it",
         [](const Work& w) {
             tourBoardWithoutVoice(w);
             // casePort() gives a reference, so the free port is stored and handed on in one step.
             // The row's later functions capture nothing and read the port from there, and so talk
             // to the server that was set up here.
             allowOutsideTerminals(w, casePort() = freeServerPort());
         },
         QStringList{"--project", "{project}", "--script",
                     "closePanels,where:canvas,where:catchup.received,where:catchup.title,where:catchup.detail,"
                     "where:catchup.play,where:tour.rail.counter"},
         [](const Work& w) {
             // A port of zero means that none was stored, so it is not tried at all. A listening
             // server is part of the wait, since the first request goes out as soon as the check
             // starts.
             if (!casePort() || !listensOn(casePort()))
                 return QStringLiteral("the board's server does not listen on the stored port");
             return unless(whereIs(w, QStringLiteral("canvas")).has_value(), "no canvas on screen");
         },
         300,
         [](const Work& w) {
             // The token is looked up where an outside terminal would find it, and both requests
             // below carry it.
             const std::optional<QString> token = outsideToken(w);
             if (!token)
                 return QStringLiteral("secret-tool finds no outside token for the project");
             // An MCP session opens with initialize, so this has to come before the tool call. The
             // client's name matters later: the banner is expected to say Codex.
             const std::optional<QJsonObject> opened = curlMCP(
                 casePort(), *token,
                 {{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"},
                  {"params", QJsonObject{{"protocolVersion", "2025-06-18"}, {"capabilities", QJsonObject{}},
                                         {"clientInfo", QJsonObject{{"name", "codex"}, {"version", "1.0"}}}}}});
             // A JSON-RPC answer carries either a result or an error, so a refusal has no result.
             // No answer at all ends here as well and prints an empty object.
             if (!opened || !opened->contains(QStringLiteral("result")))
                 return "curl could not initialize: " + QString::fromUtf8(QJsonDocument(opened.value_or(QJsonObject())).toJson(QJsonDocument::Compact));
             // Two stops point at notes of the board by their ids; the summary has no targets but
             // brings its points. Together they make the three that the banner and the rail have
             // to show.
             const QJsonArray stops{
                 QJsonObject{{"kind", "place"}, {"targets", QJsonArray{nodeID(1)}}, {"title", "合言葉に期限が無い"},
                             {"body", "「認証の合言葉」には期限が書かれていません。"}},
                 QJsonObject{{"kind", "place"}, {"targets", QJsonArray{nodeID(2)}}, {"title", "作り直しは手作業"},
                             {"body", "「作り直しの手順」は手作業です。"}},
                 QJsonObject{{"kind", "summary"}, {"targets", QJsonArray{}}, {"title", "期限を決める"},
                             {"body", "期限を決めることが次の一歩です。"}, {"points", QJsonArray{"期限を決める"}}}};
             const std::optional<QJsonObject> called = curlMCP(
                 casePort(), *token,
                 {{"jsonrpc", "2.0"}, {"id", 2}, {"method", "tools/call"},
                  {"params", QJsonObject{{"name", "play_catchup"},
                                         {"arguments", QJsonObject{{"title", "認証のいま"}, {"stops", stops}}}}}});
             // A call can fail in two ways. A protocol error or a lost answer leaves result empty,
             // while a tool that refuses answers with a result whose isError is true. Both are
             // caught here.
             const QJsonObject result = called.value_or(QJsonObject()).value(QStringLiteral("result")).toObject();
             if (result.isEmpty() || result.value(QStringLiteral("isError")).toBool())
                 return "play_catchup was refused: " + QString::fromUtf8(QJsonDocument(called.value_or(QJsonObject())).toJson(QJsonDocument::Compact));
             if (!becomes([&] { return whereIs(w, QStringLiteral("catchup.received")).has_value(); }))
                 return QStringLiteral("the sent catch-up brought no banner");
             if (!becomes([&] { return shownBy(w, QStringLiteral("catchup.title")) == QStringLiteral("認証のいま"); }))
                 return "the banner's title reads " + shownBy(w, QStringLiteral("catchup.title")).value_or("nothing");
             // Only the beginning is compared, so the line may go on after the number of stops.
             // The name comes from the client's introduction and the 3 from the stops sent.
             if (!becomes([&] { return shownBy(w, QStringLiteral("catchup.detail")).value_or(QString()).startsWith(QStringLiteral("Codex がキャッチアップを用意しました · 3 か所")); }))
                 return "the banner's line reads " + shownBy(w, QStringLiteral("catchup.detail")).value_or("nothing");
             const std::optional<QRect> play = waitForPlace(w, QStringLiteral("catchup.play"));
             if (!play || !clickAt(play->center()))
                 return QStringLiteral("could not click the banner's 再生");
             // The total has to be the three stops that were sent, which shows that the banner
             // plays this very tour. The current stop is left open, as the tour may already be
             // moving.
             if (!becomes([&] { return shownBy(w, QStringLiteral("tour.rail.counter")).value_or(QString()).endsWith(QStringLiteral(" / 3")); }))
                 return "再生 did not play the sent tour: " + shownBy(w, QStringLiteral("tour.rail.counter")).value_or("no rail");
             // Reached when no step has returned a message, so the empty string reports success.
             return QString();
         },
         {}, {}, false, true},
    };
}

} // namespace e2e
