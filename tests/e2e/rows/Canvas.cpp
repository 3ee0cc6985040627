// SPDX-License-Identifier: GPL-3.0-or-later
// The end-to-end rows of the board canvas: pointer and keys on the board, zoom and pan, the chrome around it.
#include "../EndToEndSupport.h"

namespace e2e {

namespace {

// Ctrl+wheel steps at the pointer, after a pause for it to rest, until the view is at about twice
// the size: the failure when twelve steps did not get there.
QString wheelToTwiceTheSize(const Work& w)
{
    QThread::msleep(200);
    for (int i = 0; i < 12 && viewport(w)->scale < 1.9; ++i) {
        xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("click"), QStringLiteral("4"),
                 QStringLiteral("keyup"), QStringLiteral("ctrl")});
        QThread::msleep(250);
    }
    if (viewport(w)->scale < 1.9)
        return QStringLiteral("Ctrl+wheel did not zoom to twice the size");
    QThread::msleep(600);
    return QString();
}

// The box, in the picture, of its pixels that stand further than `threshold` (the sum of the
// three channels' differences) from the colour `base`.
QRect inkBox(const QImage& picture, const QColor& base, int threshold)
{
    QRect ink;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (std::abs(c.red() - base.red()) + std::abs(c.green() - base.green()) + std::abs(c.blue() - base.blue()) > threshold)
                ink |= QRect(x, y, 1, 1);
        }
    return ink;
}

// The wait of a row on the demonstration's frames: the canvas shown and its six nodes on disk.
QString seededFramesShown(const Work& w)
{
    if (const QString missing = canvasShown(w); !missing.isEmpty())
        return missing;
    return unless(becomes([&] { return countOnDisk(w, "nodes") == 6; }), "the seeded frames are not on disk");
}

// Two notes side by side, 元 and 先, for a connection from one to the other.
std::function<void(const Work&)> sourceAndTarget()
{
    return board({{1, {300, 300, 180, 96}, {{"text", "元"}}}, {2, {640, 300, 180, 96}, {{"text", "先"}}}});
}

// The pointer over sourceAndTarget's first note and on to its right edge, where its ports show.
void showPortsOfTheSource(const View& v)
{
    moveTo(v.at(390, 348));
    moveTo(v.at(470, 348));
    QThread::msleep(300);
}

} // namespace

QList<Case> canvasRows()
{
    return {
        {"keys-surface-round-trips-keep-the-view", {},
         {"--project", "{project}", "--script", "where:canvas,watchViewport"},
         [](const Work& w) { return unless(logCount(w, "[viewport] ") >= 1 && whereIs(w, "canvas"), "no [viewport] line"); },
         300,
         [](const Work& w) {
             const auto offset = [&] {
                 const QString line = lastLogLine(w, "[viewport] ");
                 return line.section(QStringLiteral("[viewport] "), 1).section(QStringLiteral(" scale="), 0, 0);
             };
             const QString before = offset();
             // The middle of the canvas, which the editor surface takes over.
             const QRect canvas = *whereIs(w, QStringLiteral("canvas"));
             const QRect middle(canvas.center() - QPoint(200, 150), QSize(400, 300));
             // The pointer beside the window: a card under it is drawn lifted on the panel it
             // entered, but not on the panel the board brings back, which no pointer entered.
             if (!xdotool({QStringLiteral("mousemove"), QString::number(canvas.right() + 100), QString::number(canvas.bottom() + 50)}))
                 return QStringLiteral("xdotool could not move the pointer beside the window");
             // Past the start panel's entrance, so that only the switches change the picture: the
             // same picture for 1.5 s. Under load the work after the first frame can hold the
             // entrance still for longer than one look apart, half faded in.
             QImage board = grabScreen(middle);
             int still = 0;
             const bool settled = becomesWithin(60, [&] {
                 QThread::msleep(300);
                 const QImage now = grabScreen(middle);
                 still = changedPixels(board, now) == 0 ? still + 1 : 0;
                 board = now;
                 return still >= 5;
             });
             if (!settled)
                 return QStringLiteral("the board's picture never came to rest");
             // Ctrl+2 shows the editor, Ctrl+1 the board again (its start panel rising in again); twice.
             const QStringList keys{"ctrl+2", "ctrl+1", "ctrl+2", "ctrl+1"};
             for (const QString& key : keys) {
                 if (const QString failed = pressKeys(w, {key}); !failed.isEmpty())
                     return failed;
                 int changed = 0;
                 const bool editor = key == QStringLiteral("ctrl+2");
                 const bool shown = becomesWithin(20, [&] {
                     changed = changedPixels(board, grabScreen(middle));
                     return editor ? changed >= 2000 : changed <= 200;
                 });
                 if (!shown && editor)
                     return QStringLiteral("Ctrl+2 did not show the editor surface (%1 pixels changed)").arg(changed);
                 if (!shown)
                     return QStringLiteral("Ctrl+1 did not bring the board back (%1 pixels differ)").arg(changed);
             }
             // Two more lines, so that the last one comes after the last switch.
             const int lines = logCount(w, "[viewport] ");
             if (!becomes([&] { return logCount(w, "[viewport] ") >= lines + 2; }))
                 return QStringLiteral("no [viewport] line after the switches");
             return unless(offset() == before, "the board's view moved from " + before + " to " + offset());
         }},
        {"canvas-click-and-shift-click",
         board({{1, {300, 300, 180, 96}, {{"text", "一"}}}, {2, {640, 300, 180, 96}, {{"text", "二"}}}}),
         canvasArguments, canvasShown, 300,
         onFocusedCanvas([](const Work&, const View& v) {
             parkPointer(v);
             // Just left of the first note, where its outline runs.
             const QRect edge = v.rect(295, 320, 4, 50);
             const QImage unselected = grabScreen(edge);
             clickWith(v.at(390, 348));
             parkPointer(v);
             if (changedPixels(unselected, grabScreen(edge)) < 20)
                 return QStringLiteral("a click drew no selection outline");
             // Above the gap between the notes, where the dashed bounds of both run.
             const QRect gap = v.rect(500, 290, 120, 8);
             const QImage single = grabScreen(gap);
             clickWith(v.at(730, 348), {QStringLiteral("shift")});
             parkPointer(v);
             return unless(changedPixels(single, grabScreen(gap)) >= 15, "a Shift-click drew no bounds around both notes");
         })},
        {"canvas-snap-move-then-undo",
         board({{1, {300, 300, 180, 96}, {{"text", "基準"}}},
                {2, {640, 420, 180, 96}, {{"text", "動かす"}, {"color", "blue"}}},
                {3, {300, 520, 180, 120}, {{"text", "左端の基準"}, {"color", "green"}}}}),
         canvasArguments, canvasShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             parkPointer(v);
             // Between the two notes along the first one's top edge.
             const QRect guide = v.rect(500, 298, 120, 5);
             const QImage before = grabScreen(guide);
             pressAndCarry(v.at(730, 468), v.at(730, 353));
             const int shown = changedPixels(before, grabScreen(guide));
             releaseButton();
             if (shown < 20)
                 return QStringLiteral("no guide while the button was held");
             if (!becomes([&] { return frameOnDisk(w, 2) && frameOnDisk(w, 2)->y() == 300; }))
                 return "the moved note's top is not 300 on disk: " + text(frameOnDisk(w, 2).value_or(QRectF()));
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+z")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return frameOnDisk(w, 2) == QRectF(640, 420, 180, 96); }),
                           "Ctrl+Z did not undo the move");
         })},
        // Ctrl+wheel zooms a 10 000-note board with edges out and in by quick steps: the frames
        // of the zoom, as the debug counters time them, stay within three times the benchmark's
        // 1.5 of a pan of the same view (a zoom step stretches the kept pictures; they are drawn
        // anew only at rest).
        {"canvas-zoom-frames-of-a-large-board-with-edges",
         boardWithEdges(10000, 0.3),
         {"--project", "{project}", "--count", "--script", "closePanels,where:canvas,watchViewport"},
         [](const Work& w) {
             return unless(viewport(w).has_value() && !canvasFrames(w).isEmpty(), "no [where] canvas, [viewport] or [frame] lines");
         },
         300,
         [](const Work& w) {
             const std::optional<View> v = viewport(w);
             if (!v || !focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             const std::optional<QRect> canvas = whereIs(w, QStringLiteral("canvas"));
             if (!canvas || !moveTo(canvas->center()))
                 return QStringLiteral("no canvas to point at");
             QThread::msleep(1500);
             const double before = viewport(w) ? viewport(w)->scale : v->scale;
             // Steps 30 ms apart, quicker than the render scale settles (0.14 s), as a person's
             // wheel turns; the frames of each burst once it has been drawn.
             const auto burst = [&](const QStringList& keys, const QStringList& buttons, bool zooming) {
                 const qsizetype from = canvasFrames(w).size();
                 QStringList arguments;
                 for (const QString& key : keys)
                     arguments << QStringLiteral("keydown") << key;
                 for (int i = 0; i < 24; ++i)
                     arguments << QStringLiteral("click") << buttons[i % buttons.size()] << QStringLiteral("sleep")
                               << QStringLiteral("0.03");
                 for (const QString& key : keys)
                     arguments << QStringLiteral("keyup") << key;
                 xdotool(arguments);
                 (void)canvasQuiet(w);
                 QList<double> out;
                 for (const CanvasFrame& frame : canvasFrames(w).mid(from))
                     if (frame.zooming == zooming)
                         out.append(frame.ms);
                 return out;
             };
             // Out and in by turns, as the benchmark's steps: the zoom stays within what the
             // kept pictures cover.
             // A slow machine coalesces them too: out and in again until enough are timed.
             QList<double> zoomed;
             for (int round = 0; round < 4 && zoomed.size() < 5; ++round)
                 zoomed += burst({QStringLiteral("ctrl")}, {QStringLiteral("5"), QStringLiteral("4")}, true);
             if (!becomes([&] { return viewport(w) && std::abs(viewport(w)->scale - before) < before * 0.01; }))
                 return QStringLiteral("Ctrl+wheel out and in did not come back to %1").arg(before);
             // A pan of the same view, at rest.
             // A slow machine coalesces wheel steps into few frames: pan again until enough are timed.
             QList<double> panned;
             for (int round = 0; round < 4 && panned.size() < 5; ++round)
                 panned += burst({}, {QStringLiteral("5")}, false);
             if (zoomed.size() < 5 || panned.size() < 5)
                 return QStringLiteral("too few frames timed: %1 zooming, %2 panning").arg(zoomed.size()).arg(panned.size());
             const double zoom = medianOf(zoomed), pan = medianOf(panned);
             return unless(zoom <= 3 * 1.5 * pan, QStringLiteral("a zoom frame takes %1 ms, a pan frame %2 ms (over %3 zooming frames)")
                                                      .arg(zoom).arg(pan).arg(zoomed.size()));
         }},
        // A board with edges in use, with the real Ctrl+wheel and mouse: zoomed in by steps,
        // a pause, zoomed out, a pause, a drag with Space held, a pause; first on a board of
        // 1 000 notes, then on one of 10 000 opened from the navigator. No frame of the large
        // board, the frames at rest included, takes more than three times the small board's
        // longest (the large board's pictures are drawn on a worker while the kept ones show).
        {"canvas-frames-of-a-large-board-in-use-stay-near-a-small-ones",
         smallAndLargeBoards(0.3), smallAndLargeArguments, smallAndLargeShown,
         300,
         onFocusedWindow([](const Work& w) {
             // Once no frame has come for a second: the pictures drawn later are in.
             const auto quiet = [&] { return canvasQuiet(w); };
             // The person's use of the board shown; the frames it took.
             const auto use = [&]() -> std::optional<QList<double>> {
                 const std::optional<QRect> canvas = whereIs(w, QStringLiteral("canvas"));
                 if (!canvas || !moveTo(canvas->center()) || !quiet())
                     return std::nullopt;
                 const qsizetype from = canvasFrames(w).size();
                 QStringList arguments{QStringLiteral("keydown"), QStringLiteral("ctrl")};
                 for (const QString& button : {QStringLiteral("4"), QStringLiteral("5")}) {
                     for (int i = 0; i < 5; ++i)
                         arguments << QStringLiteral("click") << button << QStringLiteral("sleep") << QStringLiteral("0.04");
                     arguments << QStringLiteral("sleep") << QStringLiteral("1");
                 }
                 arguments << QStringLiteral("keyup") << QStringLiteral("ctrl") << QStringLiteral("keydown")
                           << QStringLiteral("space") << QStringLiteral("mousedown") << QStringLiteral("1");
                 for (int i = 0; i < 15; ++i)
                     arguments << QStringLiteral("mousemove_relative") << QStringLiteral("--") << QStringLiteral("-20")
                               << QStringLiteral("0") << QStringLiteral("sleep") << QStringLiteral("0.03");
                 arguments << QStringLiteral("mouseup") << QStringLiteral("1") << QStringLiteral("keyup") << QStringLiteral("space");
                 if (!xdotool(arguments) || !quiet())
                     return std::nullopt;
                 QList<double> out;
                 for (const CanvasFrame& frame : canvasFrames(w).mid(from))
                     out.append(frame.ms);
                 return out;
             };
             const std::optional<View> before = viewport(w);
             // Under load the wheel's steps and the drag's moves come together in fewer frames.
             const std::optional<QList<double>> small = use();
             if (!small)
                 return QStringLiteral("the small board's use could not be driven or did not settle");
             if (small->size() < 3)
                 return QStringLiteral("too few frames timed on the small board: %1").arg(small->size());
             // The viewport lines come on a timer of their own, after the frames may have stopped.
             const auto panned = [&] {
                 const std::optional<View> after = viewport(w);
                 return before && after && after->offset.x() < before->offset.x() - 200;
             };
             if (!becomes(panned))
                 return QStringLiteral("the drag with Space held did not pan the small board");
             if (const QString failed = clickPlace(w, QStringLiteral("navigator.board.大")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return shownBy(w, QStringLiteral("navigator.board.大")) == u"selected"; }))
                 return QStringLiteral("a click on 大 did not open the large board");
             const std::optional<QList<double>> large = use();
             if (!large)
                 return QStringLiteral("the large board's use could not be driven or did not settle");
             if (large->size() < 3)
                 return QStringLiteral("too few frames timed on the large board: %1").arg(large->size());
             const double smallest = *std::max_element(small->cbegin(), small->cend());
             const double longest = *std::max_element(large->cbegin(), large->cend());
             return unless(longest <= 3 * smallest,
                           QStringLiteral("the large board's longest frame took %1 ms, the small board's %2 ms (%3 frames)")
                               .arg(longest).arg(smallest).arg(large->size()));
         })},
        // The board of 10 000 notes as above, shown far out over its middle, in use with the real
        // Ctrl+wheel and mouse: one notch in, ten in, ten out and a drag with Space held. Each
        // zooms or pans the view, and after each the window answers quickly again (how long it
        // froze is the benchmark's to measure: BM_BoardInUseByHand).
        {"canvas-large-board-far-out-zooms-pans-and-answers-again",
         smallAndLargeBoards(0.07),
         {"--project", "{project}", "--count", "--script", "where:canvas,watchViewport,where:navigator.board.大,watchCommands"},
         smallAndLargeShown,
         300,
         [](const Work& w) {
             if (!focusProject(w) || lastAppWindow.isEmpty())
                 return QStringLiteral("xdotool could not focus the window");
             const QString window = lastAppWindow;
             const auto notches = [](const QString& button, int count) {
                 QStringList arguments{QStringLiteral("keydown"), QStringLiteral("ctrl")};
                 for (int i = 0; i < count; ++i) {
                     if (i > 0)
                         arguments << QStringLiteral("sleep") << QStringLiteral("0.03");
                     arguments << QStringLiteral("click") << button;
                 }
                 return arguments << QStringLiteral("keyup") << QStringLiteral("ctrl");
             };
             QStringList drag{QStringLiteral("keydown"), QStringLiteral("space"), QStringLiteral("sleep"),
                              QStringLiteral("0.2"), QStringLiteral("mousedown"), QStringLiteral("1")};
             for (int i = 0; i < 20; ++i)
                 drag << QStringLiteral("mousemove_relative") << QStringLiteral("--") << QStringLiteral("-20")
                      << QStringLiteral("0") << QStringLiteral("sleep") << QStringLiteral("0.02");
             drag << QStringLiteral("mouseup") << QStringLiteral("1") << QStringLiteral("keyup")
                  << QStringLiteral("space");
             if (const QString clicked = clickPlace(w, QStringLiteral("navigator.board.大")); !clicked.isEmpty())
                 return clicked;
             if (!becomes([&] { return shownBy(w, QStringLiteral("navigator.board.大")) == u"selected"; }))
                 return QStringLiteral("a click on 大 did not open the large board");
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // A click on the bare canvas below the board's notes (and above the tools at its foot)
             // gives it the keys (Space) the navigator's click took.
             const std::optional<QRect> canvas = whereIs(w, QStringLiteral("canvas"));
             if (!canvas || !moveTo({canvas->center().x(), canvas->center().y() + canvas->height() * 3 / 10}) ||
                 !xdotool({QStringLiteral("click"), QStringLiteral("1")}) || !moveTo(canvas->center()))
                 return QStringLiteral("xdotool could not click the large board's canvas");
             if (!becomes([&] { return commandFields(w).value("focus") == u"canvas"; }))
                 return "a click on the bare canvas left the keys on " + commandFields(w).value("focus");
             if (!canvasQuiet(w) || !freezeOf(window, 100, 3000, 60000).calmed)
                 return QStringLiteral("the large board did not settle before its use");
             // The view as the "[commands]" lines give it (they come for minutes, the viewport lines
             // for the first 40 s only): its scale and horizontal offset.
             const auto view = [&]() -> std::optional<std::pair<double, double>> {
                 const CommandFields fields = commandFields(w);
                 if (!fields.contains(QStringLiteral("scale")) || !fields.contains(QStringLiteral("offset")))
                     return std::nullopt;
                 return std::pair{fields.value("scale").toDouble(), fields.value("offset").section(u',', 0, 0).toDouble()};
             };
             // What an input must change, against the view before the step `since` (the scale is
             // written to two places: one notch in from far out may not show, eleven do).
             using Moved = std::function<bool(std::pair<double, double> since, std::pair<double, double> now)>;
             const Moved zoomedIn = [](auto since, auto now) { return now.first > since.first; };
             const Moved zoomedOut = [](auto since, auto now) { return now.first < since.first; };
             const Moved panned = [](auto since, auto now) { return now.second < since.second - 200; };
             const Moved any = [](auto, auto) { return true; };
             const std::tuple<QString, QStringList, int, Moved> steps[] = {
                 {QStringLiteral("one notch in"), notches(QStringLiteral("4"), 1), 0, any},
                 {QStringLiteral("ten notches in"), notches(QStringLiteral("4"), 10), 0, zoomedIn},
                 {QStringLiteral("ten notches out"), notches(QStringLiteral("5"), 10), 2, zoomedOut},
                 {QStringLiteral("the drag"), drag, 3, panned}};
             QList<std::pair<double, double>> before;
             for (const auto& [name, arguments, sinceStep, movedStep] : steps) {
                 const int since = sinceStep;
                 const Moved& moved = movedStep;
                 const std::optional<std::pair<double, double>> now = view();
                 if (!now)
                     return "no [commands] line before " + name;
                 before.append(*now);
                 if (!xdotool(arguments))
                     return "xdotool could not drive " + name;
                 const Freeze freeze = freezeOf(window, 100, 2000);
                 if (!freeze.calmed)
                     return QStringLiteral("the window still froze 30 s after %1 on the large board (%2 answers, the "
                                           "longest wait %3 ms)")
                         .arg(name)
                         .arg(freeze.answers)
                         .arg(freeze.longestMs);
                 // The lines come on a timer of their own, after the window may have calmed.
                 if (!becomes([&] { return view() && moved(before[since], *view()); }))
                     return QStringLiteral("%1 did not move the large board's view: scale %2, offset %3 before, scale %4, offset %5 after")
                         .arg(name)
                         .arg(before[since].first)
                         .arg(before[since].second)
                         .arg(view().value_or(std::pair{0.0, 0.0}).first)
                         .arg(view().value_or(std::pair{0.0, 0.0}).second);
             }
             return QString();
         }},
        {"canvas-marquee-then-delete",
         board({{1, {300, 300, 160, 96}, {}}, {2, {520, 300, 160, 96}, {}}, {3, {300, 460, 160, 96}, {}}}),
         canvasArguments, canvasShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             pressAndCarry(v.at(250, 250), v.at(720, 600));
             releaseButton();
             if (const QString failed = pressKeys(w, {QStringLiteral("Delete")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return countOnDisk(w, "nodes") == 0; }),
                           QStringLiteral("%1 notes left after the marquee and Delete").arg(countOnDisk(w, "nodes")));
         })},
        {"canvas-corner-resize", board({{1, {400, 400, 200, 120}, {{"text", "広げる"}}}}),
         canvasArguments, canvasShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             clickWith(v.at(500, 460));
             pressAndCarry(v.at(601, 521), v.at(701, 601));
             releaseButton();
             if (!becomes([&] { return frameOnDisk(w, 1) == QRectF(400, 400, 300, 200); }))
                 return "the corner drag did not resize to 300 × 200: " + text(frameOnDisk(w, 1).value_or(QRectF()));
             // Past the opposite corner the note stops at its smallest size.
             pressAndCarry(v.at(701, 601), v.at(300, 300));
             releaseButton();
             return unless(becomes([&] { return frameOnDisk(w, 1) == QRectF(400, 400, 40, 32); }),
                           "the note did not stop at 40 × 32: " + text(frameOnDisk(w, 1).value_or(QRectF())));
         })},
        {"canvas-html-slide-shows-its-picture",
         board({{1,
                 {240, 200, 480, 270},
                 {{"slide", "16:9"},
                  {"html", "<div style=\"width:960px;height:540px;background:rgb(0,160,0)\">"
                           "<img src=\"http://127.0.0.1:9/x.png\"></div>"}},
                 QStringLiteral("frame")}}),
         canvasArguments, canvasShown, 300,
         onFocusedCanvas([](const Work&, const View& v) {
             parkPointer(v);
             // Well inside the slide, clear of its title tab and outline.
             const QRect inside = v.rect(240 + 60, 200 + 60, 360, 150);
             const auto green = [&] {
                 const QImage shot = grabScreen(inside);
                 int count = 0;
                 for (int y = 0; y < shot.height(); y += 3)
                     for (int x = 0; x < shot.width(); x += 3) {
                         const QColor c = shot.pixelColor(x, y);
                         count += std::abs(c.red()) < 30 && std::abs(c.green() - 160) < 30 && c.blue() < 30 ? 1 : 0;
                     }
                 return shot.isNull() ? 0 : count * 9 * 100 / std::max(1, shot.width() * shot.height());
             };
             return unless(becomes([&] { return green() >= 90; }),
                           QStringLiteral("the slide shows no picture of its HTML (%1% green)").arg(green()));
         })},
        {"canvas-port-drag-connects",
         sourceAndTarget(),
         canvasArguments, canvasShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             parkPointer(v);
             // Just left of the second note, where its outline as a target runs.
             const QRect edge = v.rect(634, 320, 5, 50);
             const QImage before = grabScreen(edge);
             showPortsOfTheSource(v);
             pressAndCarry(v.at(481, 348), v.at(730, 348));
             const int outlined = changedPixels(before, grabScreen(edge));
             releaseButton();
             if (outlined < 15)
                 return QStringLiteral("the note under the connection was not outlined");
             return unless(becomes([&] { return countOnDisk(w, "edges") == 1; }),
                           QStringLiteral("%1 edges on disk after the port drag").arg(countOnDisk(w, "edges")));
         })},
        {"canvas-escape-mid-drag",
         board({{1, {300, 300, 180, 96}, {{"text", "一"}}}, {2, {640, 300, 180, 96}, {{"text", "二"}}}}),
         canvasArguments, canvasShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             const QByteArray before = readAll(fixturePath(w));
             parkPointer(v);
             // Where the carried note shows while the button is held.
             const QRect carried = v.rect(420, 490, 120, 60);
             const QImage empty = grabScreen(carried);
             pressAndCarry(v.at(390, 348), v.at(490, 520));
             if (changedPixels(empty, grabScreen(carried)) < 200)
                 return QStringLiteral("the note did not follow the drag");
             xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
             QThread::msleep(300);
             releaseButton();
             QThread::msleep(2000);
             if (readAll(fixturePath(w)) != before)
                 return QStringLiteral("Escape during a drag changed the board file");
             // With Alt: the copies go again.
             pressAndCarry(v.at(390, 348), v.at(490, 520), {QStringLiteral("alt")});
             if (changedPixels(empty, grabScreen(carried)) < 200)
                 return QStringLiteral("the copy did not follow the Alt-drag");
             xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
             QThread::msleep(300);
             releaseButton({QStringLiteral("alt")});
             QThread::msleep(2000);
             return unless(countOnDisk(w, "nodes") == 2 && frameOnDisk(w, 1) == QRectF(300, 300, 180, 96),
                           QStringLiteral("%1 notes on disk after Escape during an Alt-drag").arg(countOnDisk(w, "nodes")));
         })},
        {"canvas-drag-into-row", board({}),
         {"--project", "{project}", "--script", "closePanels,demoFrames,where:canvas,watchViewport"},
         seededFramesShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             parkPointer(v);
             // The row's title and its right edge, away from where the carried note shows.
             const QRect title = v.rect(320, 112, 200, 26), edge = v.rect(925, 150, 45, 160);
             const QImage titleBefore = grabScreen(title), edgeBefore = grabScreen(edge);
             pressAndCarry(v.at(510, 468), v.at(570, 238));
             const int lit = changedPixels(titleBefore, grabScreen(title)) + changedPixels(edgeBefore, grabScreen(edge));
             releaseButton();
             if (lit < 20)
                 return QStringLiteral("the row did not show itself as the drop target while the note was held");
             const auto parentOf = [&](const QString& text) {
                 QString row, parent;
                 for (const QJsonValue& value : boardOnDisk(w).value("nodes").toArray()) {
                     const QJsonObject node = value.toObject();
                     const QJsonObject props = node.value("props").toObject();
                     if (props.value("title").toString() == QStringLiteral("体験の流れ"))
                         row = node.value("id").toString();
                     if (props.value("text").toString() == text)
                         parent = node.value("parent").toString();
                 }
                 return !row.isEmpty() && parent == row;
             };
             if (!becomes([&] { return parentOf(QStringLiteral("写真を後から一緒に見返したい")); }))
                 return "the dropped note is not the row's child on disk: " + boardText(w);
             // It takes its place in the row where it was dropped, after the first card, and the
             // row moves the others aside: left to right, none over another.
             QList<std::pair<double, QString>> cards;
             QList<QRectF> frames;
             for (const QJsonValue& value : boardOnDisk(w).value("nodes").toArray()) {
                 const QJsonObject node = value.toObject();
                 if (node.value("kind").toString() != "note" || node.value("parent").toString().isEmpty())
                     continue;
                 const QJsonArray frame = node.value("frame").toArray();
                 const QRectF r(frame.at(0).toArray().at(0).toDouble(), frame.at(0).toArray().at(1).toDouble(),
                                frame.at(1).toArray().at(0).toDouble(), frame.at(1).toArray().at(1).toDouble());
                 cards.append({r.x(), node.value("props").toObject().value("text").toString()});
                 frames.append(r);
             }
             std::sort(cards.begin(), cards.end());
             QStringList order;
             for (const auto& card : cards)
                 order.append(card.second);
             const QStringList wanted{QStringLiteral("計画：候補を集める"), QStringLiteral("写真を後から一緒に見返したい"),
                                      QStringLiteral("当日：集合と共有"), QStringLiteral("あと：見返す")};
             if (order != wanted)
                 return "the row holds its cards in the order " + order.join(QStringLiteral(", "));
             for (qsizetype i = 0; i < frames.size(); ++i)
                 for (qsizetype j = i + 1; j < frames.size(); ++j)
                     if (frames[i].intersects(frames[j]))
                         return "two cards of the row lie over each other: " + text(frames[i]) + " and " + text(frames[j]);
             return QString();
         })},
        {"canvas-note-held-over-a-row-frame-makes-room-before-it-lands", board({}),
         {"--project", "{project}", "--script", "closePanels,demoFrames,where:canvas,watchViewport"},
         seededFramesShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             // Held between the row's first two cards, the note has the cards after it move
             // aside: the last one moves into the empty strip beyond it, away from the note.
             double lastRight = 0, top = 0, bottom = 0;
             for (const QJsonValue& value : boardOnDisk(w).value("nodes").toArray()) {
                 const QJsonObject node = value.toObject();
                 if (node.value("props").toObject().value("text").toString() != QStringLiteral("あと：見返す"))
                     continue;
                 const QJsonArray frame = node.value("frame").toArray();
                 lastRight = frame.at(0).toArray().at(0).toDouble() + frame.at(1).toArray().at(0).toDouble();
                 top = frame.at(0).toArray().at(1).toDouble();
                 bottom = top + frame.at(1).toArray().at(1).toDouble();
             }
             if (lastRight == 0)
                 return "no last card of the row on disk: " + boardText(w);
             parkPointer(v);
             const QRect room = v.rect(lastRight + 30, top + 20, 120, bottom - top - 40);
             const QImage before = grabScreen(room);
             if (!pressAndCarry(v.at(510, 468), v.at(570, 238)))
                 return QStringLiteral("xdotool could not carry the note");
             int changed = 0;
             const bool made = becomes([&] { return (changed = changedPixels(before, grabScreen(room))) > 600; });
             if (!releaseButton())
                 return QStringLiteral("xdotool could not let the note go");
             return unless(made, QStringLiteral("the row made no room while the note was held (%1 pixels changed beyond its last card)")
                                     .arg(changed));
         })},
        {"canvas-port-drag-draws-the-line",
         sourceAndTarget(),
         canvasArguments, canvasShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             parkPointer(v);
             // The gap between the notes, where only the connection's line can show.
             const QRect gap = v.rect(500, 336, 120, 24);
             const QRect below = v.rect(500, 420, 60, 90);
             const QImage gapBefore = grabScreen(gap), belowBefore = grabScreen(below);
             showPortsOfTheSource(v);
             // From the right port down into the empty canvas: the line follows the pointer.
             pressAndCarry(v.at(481, 348), v.at(530, 500));
             const int loose = changedPixels(belowBefore, grabScreen(below));
             // On to the second note: the line runs between the two.
             for (int i = 1; i <= 8; ++i)
                 moveTo(v.at(530 + (730 - 530) * i / 8, 500 + (348 - 500) * i / 8));
             QThread::msleep(300);
             const int joined = changedPixels(gapBefore, grabScreen(gap));
             releaseButton();
             if (loose < 20)
                 return QStringLiteral("no line followed the pointer into the empty canvas (%1 pixels)").arg(loose);
             if (joined < 40)
                 return QStringLiteral("no line ran to the note under the pointer (%1 pixels)").arg(joined);
             return unless(becomes([&] { return countOnDisk(w, "edges") == 1; }),
                           QStringLiteral("%1 edges on disk after the port drag").arg(countOnDisk(w, "edges")));
         })},
        {"canvas-frame-tool-frame-shows-its-tab", board({}), canvasArguments, canvasShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             if (const QString failed = dismissStartPanel(w); !failed.isEmpty())
                 return failed;
             parkPointer(v);
             // Above the frame to be drawn, where its title tab goes.
             const QRect tab = v.rect(320 + 12, 300 - 20, 80, 14);
             const QImage before = grabScreen(tab);
             if (const QString failed = pressKeys(w, {QStringLiteral("f")}); !failed.isEmpty())
                 return failed;
             pressAndCarry(v.at(320, 300), v.at(640, 520));
             releaseButton();
             if (!becomes([&] { return nodesOnDisk(w, QStringLiteral("frame")).size() == 1; }))
                 return "the frame tool drew no frame: " + boardText(w);
             const QRectF frame = nodesOnDisk(w, QStringLiteral("frame")).first().second;
             if (std::abs(frame.x() - 320) > 2 || std::abs(frame.y() - 300) > 2)
                 return "the frame is not where it was drawn: " + text(frame);
             xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
             parkPointer(v);
             QThread::msleep(600);
             return unless(changedPixels(before, grabScreen(tab)) >= 30, QStringLiteral("the new frame shows no title tab"));
         })},
        {"canvas-auto-text-shows-all-of-itself-at-every-zoom", board({}), canvasArguments, canvasShown, 300,
         onFocusedWindow([](const Work& w) {
             if (const QString failed = dismissStartPanel(w); !failed.isEmpty())
                 return failed;
             // The text tool, a click, the words and Escape: a text sized to what was typed.
             if (const QString failed = pressKeys(w, {QStringLiteral("t")}); !failed.isEmpty())
                 return failed;
             const View start = *viewport(w);
             clickWith(start.at(300, 300));
             (void)inputHandledIn(w);
             if (const QString failed = pressKeys(w, typing(QStringLiteral("Label gjpqy A")) << QStringLiteral("Escape"));
                 !failed.isEmpty())
                 return failed;
             const auto texts = [&] { return nodesOnDisk(w, QStringLiteral("text")); };
             if (!becomes([&] { return texts().size() == 1 && boardFileHolds(w, {QStringLiteral("\"Label gjpqy A\"")}); }))
                 return "the typed text is not on disk: " + boardText(w);
             // A click on the empty canvas takes the selection's outline away.
             clickWith(start.at(700, 640));
             (void)inputHandledIn(w);
             const QRectF frame = texts().first().second;
             QList<QRect> inks;
             for (int step = 0; step < 2; ++step) {
                 const View v = *viewport(w);
                 // Nothing selected or hovered: the text alone shows.
                 clickWith(v.at(frame.x() + frame.width() / 2, frame.y() + 160));
                 parkPointer(v);
                 QThread::msleep(400);
                 const QRect shown = v.rect(frame.x(), frame.y(), frame.width(), frame.height());
                 const QPoint ground = v.at(frame.x() - 20, frame.y() + frame.height() / 2);
                 const QString zoom = QString::number(v.scale, 'f', 2);
                 // The last letter stands at the end of its measured line, not wrapped away.
                 const QRect end(shown.right() - shown.width() / 8, shown.top(), shown.width() / 8, shown.height());
                 if (inkPixels(end, ground) < 4)
                     return "nothing drawn at the end of the text's frame at " + zoom;
                 // All of the text lies in its measured frame, give or take the rounding of the view.
                 const QRect around = shown.adjusted(-12, -12, 12, 12);
                 QRect ink = inkBox(grabScreen(around), screenPixel(ground), 96);
                 if (!ink.isNull())
                     ink.translate(around.topLeft());
                 if (!shown.adjusted(-2, -2, 2, 2).contains(ink))
                     return QStringLiteral("the text's ink (%1, %2, %3 × %4) leaves its frame (%5, %6, %7 × %8) at %9")
                         .arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())
                         .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height()).arg(zoom);
                 inks.append(ink);
                 if (step == 1)
                     break;
                 // Ctrl+wheel at the text zooms in towards twice the size.
                 moveTo(v.at(frame.x() + frame.width() / 2, frame.y() + frame.height() / 2));
                 if (const QString failed = wheelToTwiceTheSize(w); !failed.isEmpty())
                     return failed;
             }
             // Zoomed, the same letters twice as large: none cut off at the bottom or the end.
             const double ratio = viewport(w)->scale;
             return unless(std::abs(inks[1].height() - inks[0].height() * ratio) <= 3 + ratio &&
                               std::abs(inks[1].width() - inks[0].width() * ratio) <= 3 + 2 * ratio,
                           QStringLiteral("the text's ink is %1 × %2 at 1 and %3 × %4 at %5")
                               .arg(inks[0].width()).arg(inks[0].height()).arg(inks[1].width()).arg(inks[1].height()).arg(ratio));
         })},
        {"canvas-note-and-shape-text-at-the-measured-size-at-every-zoom",
         board({{1, {200, 200, 140, 50}, {{"text", "HHgg"}, {"fontSize", 32}, {"sizing", "auto"}}, QStringLiteral("text")},
                {2, {200, 320, 220, 120}, {{"text", "HHgg"}, {"fontSize", 32}, {"color", "white"}}},
                {3, {480, 320, 220, 120}, {{"text", "HHgg"}, {"fontSize", 32}, {"shape", "rect"}}, QStringLiteral("shape")}}),
         canvasArguments, canvasShown, 300,
         onFocusedWindow([](const Work& w) {
             if (const QString failed = dismissStartPanel(w); !failed.isEmpty())
                 return failed;
             // The box of the ink of the board rectangle `area`, against the colour at `ground`.
             const auto inkOf = [&](const QRectF& area, QPointF ground) {
                 const View v = *viewport(w);
                 const QRect shown = v.rect(area.x(), area.y(), area.width(), area.height());
                 return inkBox(grabScreen(shown), screenPixel(v.at(ground.x(), ground.y())), 200);
             };
             const auto size = [](const QRect& r) { return QStringLiteral("%1 × %2").arg(r.width()).arg(r.height()); };
             QList<int> noteWidths;
             for (int step = 0; step < 2; ++step) {
                 // The pointer left of them all, where nothing is hovered.
                 moveTo(viewport(w)->at(140, 280));
                 QThread::msleep(400);
                 const double scale = viewport(w)->scale;
                 const QString zoom = QString::number(scale, 'f', 2);
                 // The same words at the same size: the text's, the note's and the shape's ink alike.
                 const QRect text = inkOf({190, 190, 260, 80}, {195, 195});
                 const QRect note = inkOf({206, 326, 208, 108}, {210, 430});
                 const QRect shape = inkOf({486, 326, 208, 108}, {490, 430});
                 if (text.isEmpty() || note.isEmpty() || shape.isEmpty())
                     return "a text, note or shape shows no words at " + zoom;
                 if (std::abs(note.width() - text.width()) > 2 + scale || std::abs(note.height() - text.height()) > 2 + scale)
                     return "the note's words are " + size(note) + " where the text's are " + size(text) + " at " + zoom;
                 if (std::abs(shape.height() - text.height()) > 2 + scale ||
                     std::abs(shape.width() - text.width()) > 4 + 2 * scale)
                     return "the shape's words are " + size(shape) + " where the text's are " + size(text) + " at " + zoom;
                 noteWidths.append(note.width());
                 // A click on the note and Return: its editor shows the words at the same size.
                 const View v = *viewport(w);
                 clickWith(v.at(380, 420));
                 if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                     return failed;
                 moveTo(v.at(140, 280));
                 QThread::msleep(500);
                 const QRect edited = inkOf({206, 326, 208, 108}, {210, 430});
                 // The caret may stand just after the last letter.
                 if (edited.isEmpty() || std::abs(edited.width() - note.width()) > 4 + 2 * scale)
                     return "the note's editor shows its words at " + size(edited) + " where the note drew " + size(note) +
                            " at " + zoom;
                 if (const QString failed = pressKeys(w, {QStringLiteral("Escape"), QStringLiteral("Escape")}); !failed.isEmpty())
                     return failed;
                 if (step == 1)
                     break;
                 // Ctrl+wheel on the empty board beside them zooms in towards twice the size.
                 moveTo(v.at(140, 280));
                 if (const QString failed = wheelToTwiceTheSize(w); !failed.isEmpty())
                     return failed;
             }
             const double ratio = viewport(w)->scale;
             return unless(std::abs(noteWidths[1] - noteWidths[0] * ratio) <= 3 + 2 * ratio,
                           QStringLiteral("the note's words are %1 wide at 1 and %2 at %3").arg(noteWidths[0]).arg(noteWidths[1]).arg(ratio));
         })},
        {"canvas-frame-title-only-in-its-tab",
         // 512 points apart, so the grid's dots fall alike in both.
         board({{1, {96, 160, 320, 224}, {{"title", "見出しの確認"}}, QStringLiteral("frame")},
                {2, {608, 160, 320, 224}, {}, QStringLiteral("frame")}}),
         canvasArguments, canvasShown, 300,
         onFocusedCanvas([](const Work&, const View& v) {
             parkPointer(v);
             // Inside the bodies the titled frame looks like the untitled one; above them it does not.
             const int inside = changedPixels(grabScreen(v.rect(104, 168, 304, 208)), grabScreen(v.rect(616, 168, 304, 208)));
             if (inside > 8)
                 return QStringLiteral("the titled frame's body differs from the untitled one's in %1 pixels").arg(inside);
             const int tabs = changedPixels(grabScreen(v.rect(96, 132, 200, 28)), grabScreen(v.rect(608, 132, 200, 28)));
             return unless(tabs >= 30, QStringLiteral("the title's tab differs from the untitled frame's in %1 pixels").arg(tabs));
         })},
        {"chrome-tool-pill-lock-and-key-caps", chromeBoard(),
         chromeArguments({QStringLiteral("tool.0"), QStringLiteral("tool.2"), QStringLiteral("toolsBar")}), canvasShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             const std::optional<QRect> select = waitForPlace(w, QStringLiteral("tool.0"));
             const std::optional<QRect> note = waitForPlace(w, QStringLiteral("tool.2"));
             if (!select || !note)
                 return QStringLiteral("no select and note buttons in the tool bar");
             parkPointer(v);
             const QImage selectBefore = grabScreen(*select), noteBefore = grabScreen(*note);
             clickAt(note->center());
             parkPointer(v);
             const QImage noteChosen = grabScreen(*note);
             if (changedPixels(noteBefore, noteChosen) < 30 || changedPixels(selectBefore, grabScreen(*select)) < 30)
                 return QStringLiteral("a click on the note tool did not move the pill to it");
             xdotool({QStringLiteral("mousemove"), QString::number(note->center().x()), QString::number(note->center().y()),
                      QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                      QStringLiteral("80"), QStringLiteral("1")});
             parkPointer(v);
             if (changedPixels(noteChosen, grabScreen(*note)) < 8)
                 return QStringLiteral("a double click on the note tool showed no lock");
             // Ctrl alone, held: a cap over each of the ten buttons; let go: none. The caps sit
             // in the 24 points above the bar; their letters cut the rows through their middles,
             // so they are counted along the row that crosses most of them.
             const std::optional<QRect> bar = waitForPlace(w, QStringLiteral("toolsBar"));
             if (!bar)
                 return QStringLiteral("no tool bar");
             const QRect above(bar->x(), bar->y() - 24, bar->width(), 24);
             const QImage plain = grabScreen(above);
             xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl")});
             QThread::msleep(600);
             const QImage held = grabScreen(above);
             xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")});
             QThread::msleep(400);
             if (const int shown = changedRuns(plain, held, 10); shown != 10)
                 return QStringLiteral("Ctrl held showed %1 key caps, not ten").arg(shown);
             if (const int left = changedRuns(plain, grabScreen(above), 10); left != 0)
                 return QStringLiteral("%1 key caps stayed after Ctrl was let go").arg(left);
             return QString();
         })},
        {"chrome-tool-bar-keeps-every-button-mid-strip-in-the-smallest-window", chromeBoard(),
         {"--project", "{project}", "--window-frame", "0,0,960,600", "--script",
          "openPanels,where:canvas,watchViewport,where:toolsBar,where:leftPanel,where:rightPanel,where:tool.0,"
          "where:tool.9,where:tool.12"},
         canvasShown, 300,
         onFocusedWindow([](const Work& w) {
             // Too narrow for the bar and the zoom chip's room: the whole bar, first tool to last,
             // centred on the strip between the open panels.
             QString where;
             const bool centred = becomes([&] {
                 const std::optional<QRect> bar = whereIs(w, QStringLiteral("toolsBar"));
                 const std::optional<QRect> left = whereIs(w, QStringLiteral("leftPanel"));
                 const std::optional<QRect> right = whereIs(w, QStringLiteral("rightPanel"));
                 const std::optional<QRect> first = whereIs(w, QStringLiteral("tool.0"));
                 const std::optional<QRect> last = whereIs(w, QStringLiteral("tool.12"));
                 if (!bar || !left || !right || !first || !last)
                     return false;
                 const double strip = (left->right() + 1 + right->left()) / 2.0;
                 const double centre = bar->left() + bar->width() / 2.0;
                 where = QStringLiteral("bar %1-%2 centred at %3, panels end at %4 and start at %5, tools %6-%7")
                             .arg(bar->left()).arg(bar->right()).arg(centre).arg(left->right()).arg(right->left())
                             .arg(first->left()).arg(last->right());
                 return std::abs(centre - strip) <= 1 && bar->contains(*first) && bar->contains(*last);
             });
             if (!centred)
                 return "the tool bar is not whole and mid-strip: " + where;
             // The strip is 16 points wider than the room between the content insets.
             const std::optional<QRect> left = whereIs(w, QStringLiteral("leftPanel"));
             const std::optional<QRect> right = whereIs(w, QStringLiteral("rightPanel"));
             const std::optional<QRect> whole = whereIs(w, QStringLiteral("toolsBar"));
             if (!left || !right || !whole || right->left() - left->right() - 1 - 16 - 12 - 12 - 80 >= whole->width())
                 return "the window leaves room for the bar and the zoom chip's reserve: " + where;
             // The table button between the panels places its node as it does in a wide window.
             const std::optional<QRect> bar = whereIs(w, QStringLiteral("toolsBar"));
             const std::optional<QRect> table = whereIs(w, QStringLiteral("tool.9"));
             if (!table || !clickAt(table->center()))
                 return QStringLiteral("could not click 表（E）");
             const auto tables = [&] {
                 int count = 0;
                 for (const QJsonValue& node : boardOnDisk(w).value("nodes").toArray())
                     count += node.toObject().value("kind") == QStringLiteral("table") ? 1 : 0;
                 return count;
             };
             const int before = tables();
             clickAt(QPoint(bar->center().x(), bar->top() - 200));
             return unless(becomes([&] { return tables() == before + 1; }),
                           "表（E） on the bar placed no table: " + QString::number(tables()));
         })},
        {"chrome-key-caps-go-when-ctrl-is-let-go-in-another-window", chromeBoard(),
         chromeArguments({QStringLiteral("toolsBar")}), canvasShown, 300,
         onFocusedWindow([](const Work& w) {
             const std::optional<QRect> bar = waitForPlace(w, QStringLiteral("toolsBar"));
             if (!bar)
                 return QStringLiteral("no tool bar");
             const QRect above(bar->x(), bar->y() - 24, bar->width(), 24);
             const QImage plain = grabScreen(above);
             // The settings window open beside the board's, the keys back in the board's.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+comma")}); !failed.isEmpty())
                 return failed;
             if (const QString moved = moveSettingsWindowRightOf(bar->right() + 200); !moved.isEmpty())
                 return moved;
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window again");
             xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl")});
             if (!becomes([&] { return changedRuns(plain, grabScreen(above), 10) == 10; })) {
                 xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")});
                 return QStringLiteral("Ctrl held showed no key caps");
             }
             // The keys go to the settings window, as a switch of windows gives them; Ctrl is let
             // go there, and the board's window never hears of it.
             const QString switched = pressKeysIn(QStringLiteral("設定"), {});
             xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")});
             if (!switched.isEmpty())
                 return switched;
             return unless(becomes([&] { return changedRuns(plain, grabScreen(above), 10) == 0; }),
                           QStringLiteral("%1 key caps stayed after Ctrl was let go in the settings window")
                               .arg(changedRuns(plain, grabScreen(above), 10)));
         })},
        {"chrome-zoom-chip-zooms-in", chromeBoard(),
         chromeArguments({QStringLiteral("zoomChipFace"), QStringLiteral("拡大 Ctrl++")}), canvasShown, 300,
         onFocusedWindow([](const Work& w) {
             if (shownBy(w, QStringLiteral("zoomChipFace")) != QStringLiteral("100%"))
                 return "the chip reads " + shownBy(w, QStringLiteral("zoomChipFace")).value_or("nothing") + ", not 100%";
             if (const QString failed = clickPlace(w, QStringLiteral("zoomChipFace")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("拡大 Ctrl++")); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return shownBy(w, QStringLiteral("zoomChipFace")) == QStringLiteral("125%"); }),
                           "after 拡大 Ctrl++ the chip reads " + shownBy(w, QStringLiteral("zoomChipFace")).value_or("nothing"));
         })},
        {"chrome-note-green-swatch-then-undo", chromeBoard(), chromeArguments({QStringLiteral("swatches")}), canvasShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             clickWith(v.at(firstNote.x(), firstNote.y()));
             const std::optional<QRect> swatches = waitForPlace(w, QStringLiteral("swatches"));
             if (!swatches)
                 return QStringLiteral("a clicked note showed no colour swatches");
             // Yellow, green, blue, pink, gray: 23-point swatches 5 apart after 6 of padding.
             clickAt(QPoint(swatches->x() + 6 + 28 + 11, swatches->center().y()));
             if (!becomes([&] { return propOnDisk(w, 1, "color") == QJsonValue("green"); }))
                 return "the green swatch left the note's colour at " + propText(w, 1, "color");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+z")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return propOnDisk(w, 1, "color") == QJsonValue("pink"); }),
                           "Ctrl+Z left the note's colour at " + propText(w, 1, "color"));
         })},
        {"chrome-font-size-and-dashed-edge", chromeBoard(),
         chromeArguments({QStringLiteral("board.fontSizeMenu"), QStringLiteral("board.fontSize"), QStringLiteral("edgeStyle"),
                          QStringLiteral("線"), QStringLiteral("破線")}),
         canvasShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             clickWith(v.at(heading.x(), heading.y()));
             if (const QString failed = clickPlace(w, QStringLiteral("board.fontSizeMenu")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("board.fontSize")); !failed.isEmpty())
                 return failed;
             replaceTyped(QStringLiteral("１８"));
             xdotool({QStringLiteral("key"), QStringLiteral("Return")});
             if (!becomes([&] { return propOnDisk(w, 3, "fontSize") == QJsonValue(18); }))
                 return "１８ and Return left the text's size at " + propText(w, 3, "fontSize");
             xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
             clickWith(v.at(edgeMiddle.x(), edgeMiddle.y()));
             for (const char* place : {"edgeStyle", "線", "破線"}) {
                 if (const QString failed = clickPlace(w, QString::fromUtf8(place)); !failed.isEmpty())
                     return failed;
             }
             return unless(becomes([&] { return boardFileHolds(w, {QStringLiteral("\"dash\": \"dashed\"")}); }),
                           "破線 did not make the edge dashed: " + QString::fromUtf8(QJsonDocument(boardOnDisk(w).value("edges").toArray()).toJson(QJsonDocument::Compact)));
         })},
        {"chrome-note-font-size-in-the-shelf-leaves-no-stray-window", chromeBoard(),
         chromeArguments({QStringLiteral("textShelf"), QStringLiteral("board.fontSizeMenu"), QStringLiteral("board.fontSize")}),
         canvasShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             // A note's text controls sit on the "Aa" shelf; its size field commits with Return.
             clickWith(v.at(firstNote.x(), firstNote.y()));
             for (const char* place : {"textShelf", "board.fontSizeMenu", "board.fontSize"}) {
                 if (const QString failed = clickPlace(w, QString::fromUtf8(place)); !failed.isEmpty())
                     return failed;
             }
             replaceTyped(QStringLiteral("22"));
             xdotool({QStringLiteral("key"), QStringLiteral("Return")});
             if (!becomes([&] { return propOnDisk(w, 1, "fontSize") == QJsonValue(22); }))
                 return "22 and Return left the note's size at " + propText(w, 1, "fontSize");
             // The shelf, still open, keeps the size of its row: no small window is left over the canvas.
             QThread::msleep(800);
             const QStringList tiny = tinyWindows(QSize(40, 20));
             return unless(tiny.isEmpty(), "small windows stayed after the size was set: " + tiny.join(u' '));
         })},
        {"chrome-entities-copy-as-sql", chromeBoard(), chromeArguments({QStringLiteral("moreMenu"), QStringLiteral("SQL としてコピー")}),
         canvasShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             clickWith(v.at(users.x(), users.y()));
             clickWith(v.at(orders.x(), orders.y()), {QStringLiteral("shift")});
             for (const char* place : {"moreMenu", "SQL としてコピー"}) {
                 if (const QString failed = clickPlace(w, QString::fromUtf8(place)); !failed.isEmpty())
                     return failed;
             }
             // Debian's xclip reads the clipboard the application holds; PostgreSQL's own parser reads the text.
             QProcess xclip;
             xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
             if (!xclip.waitForFinished(10000) || xclip.exitStatus() != QProcess::NormalExit || xclip.exitCode() != 0)
                 return QStringLiteral("xclip could not read the clipboard (scripts/setup installs xclip)");
             const QByteArray sql = xclip.readAllStandardOutput();
             QFile file(w.root + QStringLiteral("/copied.sql"));
             if (!file.open(QIODevice::WriteOnly) || file.write(sql) != sql.size())
                 return QStringLiteral("could not keep the copied text");
             file.close();
             QProcess node;
             node.start(QStringLiteral("node"), {wexly::build::sourceTree("/tests/domain/er/peers/pg_tables.mjs"),
                                                 wexly::build::sourceTree("/third_party/schema-peers/node_modules"), file.fileName()});
             if (!node.waitForFinished(30000) || node.exitStatus() != QProcess::NormalExit || node.exitCode() != 0)
                 return "libpg-query did not read the copied text (scripts/setup installs it): " +
                        QString::fromUtf8(node.readAllStandardError()) + "\n" + QString::fromUtf8(sql);
             const QJsonArray tables = QJsonDocument::fromJson(node.readAllStandardOutput()).object().value(file.fileName()).toObject().value("tables").toArray();
             QStringList names;
             for (const QJsonValue& table : tables)
                 names.append(table.toObject().value("name").toString());
             names.sort();
             return unless(names == QStringList{QStringLiteral("orders"), QStringLiteral("users")},
                           "the copied SQL defines " + names.join(", ") + " in place of orders and users:\n" + QString::fromUtf8(sql));
         })},
        {"chrome-other-colour-typed-in-the-panel", chromeBoard(),
         chromeArguments({QStringLiteral("textColorMenu"), QStringLiteral("ほかの色…"), QStringLiteral("HTML")}), canvasShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             clickWith(v.at(heading.x(), heading.y()));
             const int windows = visibleWindowCount();
             for (const char* place : {"textColorMenu", "ほかの色…", "HTML"}) {
                 if (const QString failed = clickPlace(w, QString::fromUtf8(place)); !failed.isEmpty())
                     return failed;
             }
             replaceTyped(QStringLiteral("#1A334D"));
             if (!becomes([&] { return propOnDisk(w, 3, "color") == QJsonValue("#1A334D"); }))
                 return "#1A334D typed in the colour panel left the text's colour at " + propText(w, 3, "color");
             QThread::msleep(500);
             return unless(visibleWindowCount() == windows + 1, QStringLiteral("the colour panel did not stay open"));
         })},
        {"canvas-ctrl-wheel-zooms-about-the-pointer", board({{1, {300, 300, 180, 96}, {}}}),
         canvasArguments, canvasShown, 300,
         [](const Work& w) {
             const View before = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             const QPoint pointer = before.at(700, 400);
             moveTo(pointer);
             QThread::msleep(200);
             xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("click"), QStringLiteral("4"),
                      QStringLiteral("keyup"), QStringLiteral("ctrl")});
             if (!becomes([&] { return viewport(w) && viewport(w)->scale > before.scale; }))
                 return QStringLiteral("Ctrl+wheel up did not zoom in");
             const View after = *viewport(w);
             // The board point under the pointer stays under it (offsets are logged to whole points).
             const auto boardPoint = [&](const View& v) {
                 return QPointF((pointer.x() - v.origin.x() - v.offset.x()) / v.scale,
                                (pointer.y() - v.origin.y() - v.offset.y()) / v.scale);
             };
             const QPointF a = boardPoint(before), b = boardPoint(after);
             // The logged scale has two decimals, which moves the point by up to 0.5 %.
             const double slack = 1 + 0.006 * std::max(std::abs(a.x()), std::abs(a.y())) / after.scale;
             return unless(std::abs(a.x() - b.x()) < slack && std::abs(a.y() - b.y()) < slack,
                           QStringLiteral("the zoom moved the point under the pointer from (%1, %2) to (%3, %4)")
                               .arg(a.x()).arg(a.y()).arg(b.x()).arg(b.y()));
         }},
    };
}

} // namespace e2e
