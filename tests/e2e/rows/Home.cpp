// SPDX-License-Identifier: GPL-3.0-or-later
// The end-to-end rows of the home window, the first start, the introduction and second starts.
#include "../EndToEndSupport.h"

namespace e2e {

namespace {

// Builds the cases that drive the home and project windows as a user would, with key presses and
// clicks, and judge the outcome by the windows on screen, pixels, log lines and files on disk. A
// step returns an empty QString when it went well and a sentence otherwise, so the lambdas run
// their steps in order and leave at the first failure. Positions come from the places the
// application logs, which is why a row names them with "where:" in its script before a lambda
// looks them up. The application reacts some time after the input was sent, so outcomes are mostly
// polled with becomes instead of being read once. The helpers in the unnamed namespace hold the
// steps of the start panel's rows.
QString starterTileShown(const Work& w)
{
    return unless(emptyBoardOnDisk(w) && whereIs(w, "origin.blueprint"), "no starter tile on the start panel");
}

// Clicks the start panel's starter tile, then the `what` button of the brief it opens, once the
// brief has come to rest.
QString pressInTheStartersBrief(const Work& w, const QString& button, const QString& what)
{
    if (const QString failed = clickShown(w, QStringLiteral("origin.blueprint"), QStringLiteral("could not click the starter tile"));
        !failed.isEmpty())
        return failed;
    // Used only to learn that the brief has opened. The rectangle is dropped, since the button may
    // still be moving with the brief.
    if (!waitForPlace(w, button))
        return "the starter's brief shows no " + what + " button";
    QThread::msleep(800);
    // Read anew after the pause: the centre of the earlier rectangle could lie beside the button
    // by now.
    const std::optional<QRect> settled = whereIs(w, button);
    return unless(settled && clickAt(settled->center()), "could not click the " + what + " button");
}

// Presses `keys` on the start panel: its state comes to read `state`, or `message` and what it reads.
QString keysMakeTheOrigin(const Work& w, const QStringList& keys, const QString& state, const QString& message)
{
    // A key press that fails is reported in its own words, so `message` is kept for keys that were
    // sent but did not have their effect.
    if (const QString failed = pressKeys(w, keys); !failed.isEmpty())
        return failed;
    return unless(originBecomes(w, state), message + ": " + originState(w));
}

} // namespace

// Most rows open {project}. The two intro rows and the relaunch row pass no arguments, start from
// the home window and make a project there, which is the window later addressed as "made". Rows
// that have nothing to wait for give a first check that returns an empty string at once.
QList<Case> homeRows()
{
    return {
        {"empty-folder-first-board", {},
         {"--project", "{project}"},
         [](const Work& w) {
             // The row prepares nothing, so a board file with this name can only come from the
             // start itself.
             return unless(boardFileHolds(w, {QStringLiteral("はじめてのボード")}), "no board file named はじめてのボード");
         }},
        // Only the whole argument asks for fresh stores: one that merely contains it opens the
        // project and leaves both stores in place.
        {"an-argument-that-merely-contains-fresh-layout-removes-nothing",
         [](const Work& w) {
             // A file of known content goes into each store, because a folder that was removed and
             // made again would look untouched from outside.
             for (const char* store : {"tsry-dev-backups", "tsry-dev-local"}) {
                 // QFile creates the file but not the folders above it, so the path has to exist
                 // before the open below.
                 QDir().mkpath(w.runtime + '/' + QLatin1String(store));
                 QFile keep(w.runtime + '/' + QLatin1String(store) + QStringLiteral("/keep"));
                 if (keep.open(QIODevice::WriteOnly))
                     keep.write("kept\n");
             }
         },
         {"--project", "{project}", "-fresh-layout"},
         [](const Work& w) {
             // That the stores survived means something only once the start has got as far as
             // opening the project, so the board is checked first.
             if (!boardFileHolds(w, {QStringLiteral("はじめてのボード")}))
                 return QStringLiteral("the project opened no first board");
             for (const char* store : {"tsry-dev-backups", "tsry-dev-local"})
                 if (readAll(w.runtime + '/' + QLatin1String(store) + QStringLiteral("/keep")) != "kept\n")
                     return "-fresh-layout removed " + QLatin1String(store);
             return QString();
         }},
        {"start-panel-manual-note", {},
         {"--project", "{project}", "--script", "where:canvas,where:origin.manual.note"},
         [](const Work& w) {
             // The canvas needs a place as well as the button, because the second click below goes
             // to its centre.
             return unless(emptyBoardOnDisk(w) && whereIs(w, "canvas") && whereIs(w, "origin.manual.note"),
                           "no start panel over the empty first board");
         },
         300,
         [](const Work& w) {
             // Past the panel's entrance, where the button has come to rest.
             const std::optional<QRect> button = waitForPlace(w, QStringLiteral("origin.manual.note"));
             const std::optional<QRect> canvas = whereIs(w, QStringLiteral("canvas"));
             // Both places are settled before the first click, so a missing one fails the row with
             // nothing pressed.
             if (!button || !canvas)
                 return QStringLiteral("no place of the note button or the canvas");
             if (!clickAt(button->center()))
                 return QStringLiteral("xdotool could not click the note button");
             (void)inputHandledIn(w);
             // The panel is gone and the note tool places a note where the canvas is clicked.
             if (!clickAt(canvas->center()))
                 return QStringLiteral("xdotool could not click the canvas");
             // Polled, because the click returns before the application has placed the note and
             // written the board.
             return unless(becomes([&] { return noteOnDisk(w); }), "the note tool did not place a note");
         }},
        {"start-panel-frame-only-then-undo", {},
         {"--project", "{project}", "--script", "where:canvas,watchViewport,where:origin.blueprint,where:origin.frameOnly"},
         starterTileShown, 300,
         [](const Work& w) {
             if (const QString failed = pressInTheStartersBrief(w, QStringLiteral("origin.frameOnly"), QStringLiteral("frame-only"));
                 !failed.isEmpty())
                 return failed;
             // The frame has to be on disk before going on: its place on the screen is worked out
             // below from the saved coordinates.
             if (!becomes([&] {
                     return boardFileHolds(w, {QStringLiteral("\"kind\": \"frame\""), QStringLiteral("サービスブループリント")});
                 }))
                 return QStringLiteral("the board file holds no frame of the starter");
             // The frame's title tab shows at once: it is gone with the frame after Ctrl+Z.
             QThread::msleep(800);
             // Stays empty until a node with the starter's title is found. The outer loop stops
             // after the file that held one; within a file the last match wins.
             std::optional<QRect> tab;
             QDirIterator files(w.project + QStringLiteral("/.tessary/boards"), {QStringLiteral("*.json")}, QDir::Files);
             // Without a viewport the loop does not run and the tab stays empty, so the check
             // after the loop also covers the later use of *v.
             const std::optional<View> v = viewport(w);
             while (files.hasNext() && v && !tab) {
                 // A file that does not parse, or has no "nodes", yields an empty array and is
                 // passed over without an error.
                 for (const QJsonValue& value : QJsonDocument::fromJson(readAll(files.next())).object().value("nodes").toArray()) {
                     const QJsonObject node = value.toObject();
                     if (node.value("props").toObject().value("title").toString() != QStringLiteral("サービスブループリント"))
                         continue;
                     // "frame" is a nested array whose first element is the origin. For an origin
                     // of 100, 200 the rectangle starts at 112, 180 and is 100 by 14, so it ends
                     // at 194, just above the frame's top edge, where the title tab sits.
                     const QJsonArray origin = node.value("frame").toArray().at(0).toArray();
                     // Clear of the selection's corner handle.
                     tab = v->rect(origin.at(0).toDouble() + 12, origin.at(1).toDouble() - 20, 100, 14);
                 }
             }
             if (!tab)
                 return QStringLiteral("no place of the starter's frame");
             // Done before the pixels are read, so that the pointer's presence does not affect the
             // count. The colour compared against is taken 12 pixels to the left of the tab, on
             // the same line as its top.
             parkPointer(*v);
             // The tab's title in ink, against the canvas beside it.
             if (const int ink = inkPixels(*tab, tab->topLeft() - QPoint(12, 0)); ink < 30)
                 return QStringLiteral("the placed frame shows no title tab (%1 pixels of ink)").arg(ink);
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+z")}); !failed.isEmpty())
                 return failed;
             // One Ctrl+Z has to bring the empty board back, so placing the starter's frame must
             // count as a single undo step.
             return unless(becomes([&] { return emptyBoardOnDisk(w); }), "Ctrl+Z did not take the frame away");
         }},
        {"start-panel-typed-then-arrows-and-escape", {},
         {"--project", "{project}", "--script", "where:canvas,where:origin.keyLink,where:origin.prompt,watchOrigin"},
         [](const Work& w) {
             // The later steps compare the panel's logged state, so the row begins only when that
             // state is being reported and says the panel is shown.
             return unless(emptyBoardOnDisk(w) && whereIs(w, "origin.keyLink") && originState(w).startsWith("shown=true"),
                           "no start panel with the key hint over the empty first board");
         },
         300,
         [](const Work& w) {
             const std::optional<QRect> prompt = waitForPlace(w, QStringLiteral("origin.prompt"));
             if (!prompt || !clickAt(prompt->center()))
                 return QStringLiteral("could not click the prompt");
             // Leaves the prompt time to take the keyboard; letters sent too early would not be
             // composed in it.
             QThread::msleep(300);
             // Anthy composes the romaji as hiragana; Return commits it unconverted.
             if (const QString failed = composeThrough(w, typing(QStringLiteral("furikaeri")) << QStringLiteral("Return"));
                 !failed.isEmpty())
                 return failed;
             // The whole state is compared: the hiragana committed from "furikaeri", the lit card
             // and the chip. Cards count from 0, so lit=0 is the first one.
             if (!originBecomes(w, QStringLiteral("shown=true text=ふりかえり lit=0 chip=↩ 札を使う")))
                 return "the typed word did not light the first card: " + originState(w);
             // Must come before the plain keys below, since an active input method may take arrows
             // and Escape for itself.
             if (!inputMethodOff())
                 return QStringLiteral("the input method did not turn off");
             // Down and Up move the lit card; Escape clears the prompt, a second one dismisses the panel.
             struct Step {
                 // A key name as pressKeys takes it, one press per step.
                 const char* key;
                 // The complete state wanted after the key, so that an arrow which moves the light
                 // but also changes the text fails too.
                 QString state;
                 const char* message;
             };
             // The order matters, as a step starts from the state the one before it left: lit goes
             // 0, 1, 0, then the text is cleared, and only with an empty prompt does Escape
             // dismiss the panel.
             for (const Step& step :
                  {Step{"Down", QStringLiteral("shown=true text=ふりかえり lit=1 chip=↩ 札を使う"), "Down did not light the second card"},
                   Step{"Up", QStringLiteral("shown=true text=ふりかえり lit=0 chip=↩ 札を使う"), "Up did not light the first card again"},
                   Step{"Escape", QStringLiteral("shown=true text= lit=none chip="), "the first Escape did not clear the prompt"},
                   Step{"Escape", QStringLiteral("shown=false"), "the second Escape did not dismiss the panel"}})
                 if (const QString failed = keysMakeTheOrigin(w, {QString::fromLatin1(step.key)}, step.state, QString::fromUtf8(step.message));
                     !failed.isEmpty())
                     return failed;
             // "クイックスタートを表示" follows the enabled items of the board menu on an empty board.
             if (const QString failed = pressKeys(w, menuKeys(boardMenu, QStringList(7, QStringLiteral("Down"))));
                 !failed.isEmpty())
                 return failed;
             // Only the beginning is compared, because the row asks that the panel is back, not
             // which card it lights.
             return unless(becomes([&] { return originState(w).startsWith(QStringLiteral("shown=true")); }),
                           "クイックスタートを表示 did not bring the panel back: " + originState(w));
         },
         {}, {}, true},
        {"keys-typed-as-the-window-first-shows-reach-the-start-panel-and-the-palette",
         [](const Work& w) {
             // The board shown is empty; a large second board keeps the first load busy after the
             // window is on screen, so the keys below reach the board shown until the load.
             board({})(w);
             // The second board has its own id, which the manifest below lists next to the first
             // board's.
             writeBoardWithEdges(w, nodeID(0xB16), QStringLiteral("大きい"), QStringLiteral("2026-03-15T09:26:53Z"), 6000, 0.5);
             // The manifest puts both boards in the project's order and names the small one as the
             // last open, so that is the board shown while the large one is still there to be
             // read.
             QFile manifest(w.project + QStringLiteral("/.tessary/project.json"));
             if (manifest.open(QIODevice::WriteOnly))
                 manifest.write(QJsonDocument(QJsonObject{{"boardOrder", QJsonArray{fixtureBoard, nodeID(0xB16)}},
                                                          {"excludedPatterns", QJsonArray{}},
                                                          {"instructions", ""},
                                                          {"lastBoardID", fixtureBoard}})
                                    .toJson());
         },
         {"--project", "{project}", "--script", "watchOrigin,watchCommands"},
         // Nothing to wait for: the keys go as soon as the window shows.
         [](const Work&) { return QString(); },
         0,
         [](const Work& w) {
             if (projectWindowAtOnce(w).isEmpty())
                 return QStringLiteral("the project window did not come on screen with the keyboard");
             // Nothing is checked between the window's appearance and these keys: a wait here
             // would let the load finish, and the row would no longer cover the moment it is
             // about.
             if (!typeText(QStringLiteral("abc"), 0))
                 return QStringLiteral("xdotool could not type abc");
             // Once the load has shown the board, the start panel's prompt still holds the keys.
             if (!becomesWithin(30, [&] { return originState(w).startsWith(QStringLiteral("shown=true text=abc ")); }))
                 return "the keys typed as the window showed are not in the start panel's prompt: " + originState(w);
             // Text and keyboard are checked apart, since the prompt could keep "abc" and still
             // lose the focus when the load shows the board.
             if (!becomes([&] { return commandFields(w).value("focus") == u"origin.prompt"; }))
                 return "the start panel's prompt lost the keyboard: " + lastLogLine(w, QStringLiteral("[commands] "));
             // Ctrl+K as soon as the window shows opens the palette, whose field takes what follows.
             if (const QString failed = w.app->restart(); !failed.isEmpty())
                 return failed;
             // The restart brings back the same busy first load, this time for the palette, so
             // again the keys follow the window directly.
             if (projectWindowAtOnce(w).isEmpty())
                 return QStringLiteral("the project window did not come on screen again");
             // The || stops at a failed Ctrl+K, so xyz is not typed into whatever has the keyboard
             // without the palette.
             if (!runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+k")}) || !typeText(QStringLiteral("xyz"), 0))
                 return QStringLiteral("xdotool could not press Ctrl+K and type xyz");
             return unless(becomesWithin(30, [&] {
                               // Taken once per poll, so that the three values compared come from
                               // the same report.
                               const CommandFields fields = commandFields(w);
                               return fields.value("palette") == u"0" && fields.value("focus") == u"QLineEdit" && fields.value("text") == u"xyz";
                           }),
                           "Ctrl+K as the window showed did not open the palette with xyz in its field: " +
                               lastLogLine(w, QStringLiteral("[commands] ")));
         }},
        {"start-panel-starter-starts-the-agent", writeAgentScript,
         {"--project", "{project}", "--agent-script", "{work}/agent.json", "--script",
          "where:origin.blueprint,where:origin.start,where:composer.input"},
         starterTileShown, 300,
         [](const Work& w) {
             // From here on the row differs from the frame-only one just in the button pressed in
             // the brief.
             if (const QString failed = pressInTheStartersBrief(w, QStringLiteral("origin.start"), QStringLiteral("start"));
                 !failed.isEmpty())
                 return failed;
             // The AI panel opens, the agent's request begins from the starter, and its notes arrive.
             if (!waitForPlace(w, QStringLiteral("composer.input")))
                 return QStringLiteral("the start opened no AI panel");
             // The log line names the starter, which tells a request begun from it apart from one
             // with an empty beginning.
             if (!becomes([&] { return logCount(w, QStringLiteral("[agent-call] starter=サービスブループリント")) >= 1; }))
                 return "the agent's request does not carry the starter's playbook: " + lastLogLine(w, "[agent-call] ");
             // The last link of the chain: the agent's answer has to arrive as notes and be saved,
             // not just be requested. The whole board text goes into the message, as it shows how
             // far the answer got.
             return unless(becomes([&] { return boardFileHolds(w, {QStringLiteral("ひとつめの付箋")}); }),
                           "the agent's notes are not in the board file: " + boardText(w));
         },
         {}, {}, false, true, storeFakeKey},
        {"second-start-hands-over", {},
         {"--project", "{project}"},
         emptyBoardWritten,
         0, {}, {},
         [](const Work&, const QString& executable, const QProcessEnvironment& environment) {
             QProcess second;
             // Without this QProcess would pass on the test's own environment instead of the one
             // handed to this check.
             second.setProcessEnvironment(environment);
             // The second start's output goes straight to the test's own, so there is nothing to
             // read here and its messages stay visible.
             second.setProcessChannelMode(QProcess::ForwardedChannels);
             second.start(executable, {QStringLiteral("wexly://auth?code=e2e")});
             // A second start that opened windows of its own instead of handing over would keep
             // running; the ten seconds turn that into a failure.
             if (!second.waitForFinished(10000))
                 return QStringLiteral("the second start did not end");
             // An exit code has a meaning only after a normal exit, so a crash must be ruled out
             // along with a nonzero code.
             return unless(second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0,
                           "the second start did not end with 0");
         }},
        {"keys-close-last-window-shows-home", {},
         {"--project", "{project}"},
         emptyBoardWritten,
         300,
         [](const Work& w) {
             // The project window is the only one shown; the home window comes back after it,
             // and Ctrl+W on the home window brings it back again.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+w")}); !failed.isEmpty())
                 return failed;
             // Waited for first, because the home window comes back only after the project window
             // has closed.
             if (!becomes([&] { return visibleWindows(QFileInfo(w.project).fileName()).isEmpty(); }))
                 return QStringLiteral("Ctrl+W did not close the project window");
             // Asks for exactly one window, so two home windows fail the row as well.
             const auto homeShown = [] { return visibleWindows(QStringLiteral("Wexly")).size() == 1; };
             if (!becomes(homeShown))
                 return QStringLiteral("no home window after the last window closed");
             // Remembered because the next home window has the same title; what tells the two
             // apart is this entry.
             const QString first = visibleWindows(QStringLiteral("Wexly")).first();
             if (const QString failed = pressKeysIn(QStringLiteral("Wexly"), {QStringLiteral("ctrl+w")}); !failed.isEmpty())
                 return failed;
             // The old window still on screen would satisfy the title and the count, so the entry
             // has to be a different one as well.
             return unless(becomes([&] { return homeShown() && visibleWindows(QStringLiteral("Wexly")).first() != first; }),
                           "no new home window after the home window closed");
         }},
        {"crowded-band-keeps-its-controls", {},
         {"--project", "{project}", "--window-frame", "0,0,1040,720", "--script",
          "openPanels,where:centerBand,where:boardSegment,where:editorSegment,where:terminalCapsule,where:board.present,"
          "where:presentMenu"},
         [](const Work& w) { return unless(bool(whereIs(w, QStringLiteral("terminalCapsule"))), "no terminal capsule placed"); },
         300,
         [](const Work& w) {
             // Both side panels open in a narrow window: the toggle's segments and the terminal
             // capsule stand whole inside the band, and the present menu opens as a window above.
             QThread::msleep(500); // the panels' spring
             // The places are read after the pause, as the band and what stands in it move while
             // the panels open.
             const std::optional<QRect> band = whereIs(w, QStringLiteral("centerBand"));
             if (!band)
                 return QStringLiteral("no centre band");
             for (const char* name : {"boardSegment", "editorSegment", "terminalCapsule"}) {
                 const std::optional<QRect> at = whereIs(w, QString::fromLatin1(name));
                 // QRect::contains with a rectangle is true only if all of it lies inside, so a
                 // segment cut by the band's edge fails. A name that was never placed fails with
                 // the same message.
                 if (!at || !band->contains(*at))
                     return QStringLiteral("%1 is not whole inside the band").arg(QString::fromLatin1(name));
             }
             const std::optional<QRect> present = whereIs(w, QStringLiteral("board.present"));
             // For this button the centre is enough, since that is the point clicked.
             if (!present || !band->contains(present->center()) || !clickAt(present->center()))
                 return QStringLiteral("no present button to click inside the band");
             const std::optional<QRect> menu = waitForPlace(w, QStringLiteral("presentMenu"));
             if (!menu || menu->isEmpty())
                 return QStringLiteral("the present button opened no menu");
             // The pixel just inside the menu's edge is the menu's, not a panel's card drawn over it.
             const QColor inside = screenPixel(QPoint(menu->right() - 3, menu->center().y()));
             // The result is not looked at: if Escape was not sent, the menu stays and the next
             // check fails.
             runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
             // Reads the same point again. If something had covered the menu there, closing it
             // would change nothing. The point lies 3 pixels in from the right edge: a menu at x
             // 100 and 200 wide has right() 299, so x 296 is read.
             if (!becomes([&] { return screenPixel(QPoint(menu->right() - 3, menu->center().y())) != inside; }))
                 return QStringLiteral("the menu's pixels stayed after it closed, so it was not drawn on top");
             return QString();
         }},
        {"second-start-opens-its-project",
         [](const Work& w) { QDir().mkpath(w.root + QStringLiteral("/other")); },
         {"--project", "{project}"},
         emptyBoardWritten,
         0, {}, {},
         [](const Work& w, const QString& executable, const QProcessEnvironment& environment) {
             // Relative to the second start's own folder.
             QProcess second;
             second.setProcessEnvironment(environment);
             second.setProcessChannelMode(QProcess::ForwardedChannels);
             // The folder "other" was made under w.root before the start, so the relative argument
             // is right only when resolved from here, by the second start.
             second.setWorkingDirectory(w.root);
             second.start(executable, {QStringLiteral("--project"), QStringLiteral("other")});
             if (!second.waitForFinished(10000))
                 return QStringLiteral("the second start did not end");
             // Checked before the project is looked for, so a failed hand-over is not reported as
             // a project that did not open.
             if (second.exitStatus() != QProcess::NormalExit || second.exitCode() != 0)
                 return QStringLiteral("the second start did not end with 0");
             const QString boards = w.root + QStringLiteral("/other/.tessary/boards");
             // The second start has already ended, so the board file must come from the running
             // application, which may still be opening the project; hence the polling.
             return unless(becomes([&] { return !QDir(boards).entryList({QStringLiteral("*.json")}, QDir::Files).isEmpty(); }),
                           "the running application did not open the second start's project");
         }},
        {"intro-shows-in-the-first-new-project", {}, {}, [](const Work&) { return QString(); }, 0,
         [](const Work& w) { return firstIntroAppears(w); }},
        {"intro-pages-to-done-and-help-shows-it-again", {}, {}, [](const Work&) { return QString(); }, 0,
         [](const Work& w) {
             if (const QString failed = firstIntroAppears(w); !failed.isEmpty())
                 return failed;
             // Three clicks lead from the first slide to the fourth, which is the last; the button
             // there reads 完了 and takes the fourth click.
             for (int i = 0; i < 3; ++i)
                 if (const QString failed = clickIntroMain(); !failed.isEmpty())
                     return failed;
             // Tells a sheet that closed too early from one that closed on the click that follows.
             if (!introShown())
                 return QStringLiteral("three clicks on \"次へ\" closed the sheet before its last slide");
             if (const QString failed = clickIntroMain(); !failed.isEmpty())
                 return failed;
             if (!becomes([] { return !introShown(); }))
                 return QStringLiteral("\"完了\" on the last slide did not close the sheet");
             // The flag on disk is what outlasts this run. It is set by now, so the sheet expected
             // next can come only from the menu.
             if (!preferencesOnDisk(w).value(QStringLiteral("intro.seen")).toBool())
                 return QStringLiteral("\"intro.seen\" is not set after \"完了\"");
             // Help (the last menu), its first item.
             if (const QString failed = pressKeysIn(QStringLiteral("made"), menuKeys(6, {})); !failed.isEmpty())
                 return failed;
             // Filled inside the polled condition, so the window focused below is the one that
             // satisfied it.
             QStringList sheets;
             if (!becomes([&] { return !(sheets = visibleWindows(introTitle)).isEmpty(); }))
                 return QStringLiteral("Help → \"Wexly の紹介\" showed no sheet");
             // xdotool sends the key below to the window that has the keyboard, so the sheet must
             // have it first; --sync waits until the focus has arrived.
             runs(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), sheets.first().trimmed()});
             (void)caughtUp(sheets.first());
             runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
             return unless(becomes([] { return !introShown(); }), QStringLiteral("Escape did not close the sheet"));
         },
         {}, {}, false, false, {}, {},
         // The window the sheet leaves has the keyboard: Ctrl+Q, sent to whichever window holds
         // it, quits.
         [](const Work&) {
             return unless(runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+q")}),
                           QStringLiteral("xdotool could not press Ctrl+Q"));
         }},
        {"home-relaunch-shows-the-recent-row-and-a-missing-folder-leaves-the-list",
         [](const Work& w) {
             // A first run: not introduced yet.
             QFile::remove(w.root + QStringLiteral("/config/Wexly/Wexly/io.wexly.Wexly.json"));
             // The parent folder has to be there before the home window is asked to create "made"
             // in it.
             QDir().mkpath(w.root + QStringLiteral("/home/Projects"));
         },
         {},
         [](const Work&) { return QString(); }, 0,
         [](const Work& w) {
             const QString folder = w.root + QStringLiteral("/home/Projects/made");
             QElapsedTimer shown;
             if (const QString failed = createProjectFromHome(w, shown, QStringLiteral("/home/Projects/made")); !failed.isEmpty())
                 return failed;
             // The intro must show here, or its absence after the relaunch would prove nothing.
             if (!becomes(introShown))
                 return QStringLiteral("the first project's window showed no intro");
             // Relaunched on that project: it has been introduced, so its window comes alone.
             if (const QString failed = w.app->restart(QStringList{QStringLiteral("--project"), folder}); !failed.isEmpty())
                 return failed;
             // Waited for before the quiet time starts, so that a slow start does not use up the
             // span in which the intro could appear.
             if (!becomesWithin(30, [&] { return !visibleWindows(QStringLiteral("made")).isEmpty(); }))
                 return QStringLiteral("the relaunch opened no window for the project");
             QElapsedTimer quiet;
             quiet.start();
             // An absence can only be watched for a while: about 35 looks, 100 ms apart, and a
             // single sight of the sheet ends the row.
             while (quiet.elapsed() < 3500) {
                 if (introShown())
                     return QStringLiteral("the relaunch showed the intro again");
                 QThread::msleep(100);
             }
             // The home window, back once the only project window closes, reads its rows.
             const QStringList watching{QStringLiteral("--project"), QStringLiteral("{project}"), QStringLiteral("--script"),
                                        QStringLiteral("where:recent.made,where:missing.remove")};
             // Closes the project window and waits for the home window; both restarts below need
             // it before the row can be read.
             const auto homeRow = [&]() -> QString {
                 if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+w")}); !failed.isEmpty())
                     return failed;
                 return unless(becomesWithin(20, [] { return visibleWindows(QStringLiteral("Wexly")).size() == 1; }),
                               QStringLiteral("no home window after the project window closed"));
             };
             // This start opens {project}, not the made folder, so no window holds that folder
             // when it is deleted, and the list keeps a second project to compare with.
             if (const QString failed = w.app->restart(watching); !failed.isEmpty())
                 return failed;
             if (const QString failed = homeRow(); !failed.isEmpty())
                 return failed;
             // "made", the folder holding it under the home folder, how long ago.
             const QRegularExpression present(QStringLiteral("^made ~/Projects \\d+ (秒|分)前$"));
             // Declared outside the polled condition so that the message can quote the text last
             // read.
             QString row;
             // A row not yet reported becomes an empty string, which does not match, so the
             // polling goes on. "made ~/Projects 12 秒前" matches; the anchors reject text before or
             // after it.
             if (!becomes([&] { return present.match(row = shownBy(w, QStringLiteral("recent.made")).value_or(QString())).hasMatch(); }))
                 return "the home window's row reads \"" + row + "\"";
             // The folder goes; the next home window marks its row.
             if (!QDir(folder).removeRecursively())
                 return QStringLiteral("could not delete the project folder");
             // Started again after the deletion, so the rows are built with the folder already
             // gone.
             if (const QString failed = w.app->restart(watching); !failed.isEmpty())
                 return failed;
             if (const QString failed = homeRow(); !failed.isEmpty())
                 return failed;
             const QRegularExpression missing(QStringLiteral("^made 見つかりません \\d+ (秒|分)前$"));
             // The marker takes the place of the path while name and age remain, as in "made
             // 見つかりません 1 分前".
             if (!becomes([&] { return missing.match(row = shownBy(w, QStringLiteral("recent.made")).value_or(QString())).hasMatch(); }))
                 return "the row of the deleted folder reads \"" + row + "\"";
             if (const QString failed = clickShown(w, QStringLiteral("recent.made"),
                                                   QStringLiteral("could not click the row"));
                 !failed.isEmpty())
                 return failed;
             // The button exists only in the alert, so its place shows that the alert is open and
             // where to click.
             const std::optional<QRect> remove = waitForPlace(w, QStringLiteral("missing.remove"));
             if (!remove)
                 return QStringLiteral("a click on the missing folder's row brought no alert with \"一覧から取り除く\"");
             if (visibleWindows(QStringLiteral("フォルダが見つかりません")).isEmpty())
                 return QStringLiteral("the alert is not titled \"フォルダが見つかりません\"");
             if (!clickAt(remove->center()))
                 return QStringLiteral("could not click \"一覧から取り除く\"");
             // The [gone] line gives a positive sign to wait for; a missing place alone could also
             // mean that it was not reported yet.
             if (!becomes([&] { return logCount(w, QStringLiteral("[gone] recent.made")) >= 1; }))
                 return QStringLiteral("\"一覧から取り除く\" left the row on the home window");
             // The stored list (JSON text) keeps the other project and loses this one.
             const auto storedPaths = [&] {
                 QStringList paths;
                 // The preference is a string that itself holds JSON, so it is taken out as text
                 // and parsed a second time. Anything unreadable gives an empty array and so no
                 // paths.
                 const QByteArray text = preferencesOnDisk(w).value(QStringLiteral("recentProjects")).toString().toUtf8();
                 for (const QJsonValue entry : QJsonDocument::fromJson(text).array())
                     paths.append(entry.toObject().value(QStringLiteral("path")).toString());
                 return paths;
             };
             // An empty or unreadable list would lack the folder too, so the list must also still
             // hold a path for the removal to count.
             return unless(becomes([&] { return !storedPaths().isEmpty() && !storedPaths().contains(folder); }),
                           "the stored list after the removal: " + storedPaths().join(u' '));
         }},
    };
}

} // namespace e2e
