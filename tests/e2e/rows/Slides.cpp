// SPDX-License-Identifier: GPL-3.0-or-later
// The end-to-end rows of slides, decks, their export and shows.
#include "../EndToEndSupport.h"

namespace e2e {

namespace {

// A slide with a heading, its text ready to edit in place.
std::function<void(const Work&)> headedSlide()
{
    // The slide covers board x 240 to 720 and y 200 to 470. It is node 1, the number the rows pass
    // to propOnDisk() and nodeID(). Two rows compare the file's html with exactly this heading to
    // prove that nothing was saved yet, and another to prove that an undo was complete, so a
    // change of the text here has to be carried into them.
    return board({{1, {240, 200, 480, 270}, {{"slide", "16:9"}, {"title", "スライド 1"}, {"html", "<h1>題</h1>"}}, "frame"}});
}

// The script's last item has the live editor's place logged, which doubleClickIntoSlide() waits
// for. The trace writes the "[trace:slides]" lines that the rows count; without it every wait on
// such a line would run out.
const QStringList liveEditorArguments{"--project", "{project}", "--script",
                                      "closePanels,where:canvas,watchViewport,where:slide.liveEditor", "--trace", "slides"};

// Focuses the window and double-clicks inside the slide of headedSlide(): empty once the live
// editor is placed over it (where, into `editor` when given).
QString doubleClickIntoSlide(const Work& w, std::optional<QRect>* editor = nullptr)
{
    // Board (600, 400) lies inside the slide, 120 points from its right edge and 70 from its lower
    // one. As in all the steps here, a returned text is the reason of failure and an empty one
    // means going on.
    if (const QString failed = doubleClickOnTheBoard(w, {600, 400}); !failed.isEmpty())
        return failed;
    const std::optional<QRect> placed = waitForPlace(w, QStringLiteral("slide.liveEditor"));
    // Written even when no place came, so a caller looks at the returned text first and reads the
    // rectangle only when that is empty.
    if (editor)
        *editor = placed;
    return unless(placed.has_value(), QStringLiteral("no live editor over the double-clicked slide"));
}

// Steps that begin with the double-click into the slide: a double-click inside the slide opens its
// text in place.
std::function<QString(const Work&)> inSlideEditor(const std::function<QString(const Work&)>& steps)
{
    // The steps are captured by value: the returned function runs long after the reference passed
    // in here has ended.
    return [steps](const Work& w) {
        if (const QString failed = doubleClickIntoSlide(w); !failed.isEmpty())
            return failed;
        // Reached only with the editor's place known, so the wrapped steps start with an open
        // editor and need no check of their own for it.
        return steps(w);
    };
}

QString caretPlaced(const Work& w)
{
    // One such line anywhere in the log is enough, which suits rows that open the editor once. A
    // row opening it a second time would have to compare with an earlier count, as the element row
    // does with its measures.
    return unless(becomes([&] { return logCount(w, QStringLiteral("[trace:slides] live editor: caret placed")) > 0; }),
                  QStringLiteral("the live editor never placed its caret"));
}

// Focuses the window and exports the deck whose own area is at board (720, 460) through the sheet
// to `path`.
QString exportTheDeck(const Work& w, const QString& path)
{
    // Read without a check, so a viewport must have been logged before this is called. The export
    // rows see to that by waiting for canvasShown before their steps.
    const View v = *viewport(w);
    if (!focusProject(w))
        return QStringLiteral("xdotool could not focus the window");
    // The point has to hit the deck and none of its slides. In the one-slide decks the slide ends
    // at x 620 and y 430, and in the deck with two slides both end at x 460, while each deck
    // reaches x 800 and at least y 500. A fixture with a slide under (720, 460) would aim the
    // export at the wrong frame.
    return exportDeckThroughSheet(w, v.at(720, 460), path);
}

QString presentShown(const Work& w)
{
    // The readiness check of rows that begin with a click on the present button: a canvas alone is
    // not enough for them, since the button's place is logged separately.
    return unless(viewport(w) && whereIs(w, "board.present"), "no canvas or present button");
}

QString counterNow(const Work& w)
{
    // Meant for messages: a counter that was never logged reads as empty text here. Checks go
    // through counterReads(), which waits.
    return shownBy(w, QStringLiteral("presenter.counter")).value_or(QString());
}

// The presenter's counter reads `counter`, or comes to.
bool counterReads(const Work& w, const QString& counter)
{
    // The comparison is with the optional itself, so a counter not yet shown equals no text and
    // the wait goes on instead of failing at once.
    return becomes([&] { return shownBy(w, QStringLiteral("presenter.counter")) == counter; });
}

// Presses `keys` in the show: the counter comes to read `counter`, or `message` and what it reads.
QString keysReach(const Work& w, const QStringList& keys, const QString& counter, const QString& message)
{
    // The keys go in one call and just the end is checked: for Right, Right the counter may pass 2
    // / 5 unseen as long as it comes to 3 / 5.
    return keysShow(w, keys, QStringLiteral("presenter.counter"), counter, message);
}

// The arguments of a row that exports the deck, with the export sheet's controls placed.
QStringList exportArguments(const QString& more = {})
{
    // `more` is glued to the last script item as it stands, so it must bring its own leading
    // comma, as in ",where:export.file". Left empty, the script ends with export.saved.
    return {"--project", "{project}", "--script",
            "closePanels,where:canvas,watchViewport,where:exportDeck,where:export.run,where:export.saved" + more};
}

// The arguments of a show's row: the window's frame, and what is placed after the canvas.
QStringList showArguments(const QString& frame, const QString& places)
{
    // Unlike the export's arguments, the comma is already here: `places` starts with its first
    // item and must not be empty, or the script would end in a bare comma.
    return {"--project", "{project}", "--window-frame", frame, "--script", "closePanels,where:canvas,watchViewport," + places};
}

// Clicks the board's present button; the project window's frame before it into `before`.
QString clickPresent(const Work& w, std::optional<QRect>& before)
{
    // Taken ahead of the click, because a full-screen show changes this frame and the rows later
    // compare with the old one.
    before = whereIs(w, QStringLiteral("projectWindowView"));
    const std::optional<QRect> present = waitForPlace(w, QStringLiteral("board.present"));
    // The order of the conditions keeps the click from reading a place that never came. An empty
    // result also promises that `before` holds a frame, which lets the windowed row dereference it
    // without asking again.
    return unless(before && present && clickAt(present->center()), QStringLiteral("no present button to click"));
}

} // namespace

// The steps of each row return an empty text on success and otherwise say what went wrong, with
// the value last seen where there is one. Most waits poll the log, the screen or the board file,
// since the application works in a process of its own.
QList<Case> slideRows()
{
    // The values of a row go by position: name, what prepares the project, arguments, readiness
    // check, a number, then the steps. A value further back is reached by filling the places
    // before it, which is why some rows end in runs of {} and false.
    return {
        // The presenter's window active, its keys step the show in either style: it opens
        // with no button focused, so Space and Return are the show's.
        {"show-keys-from-the-presenters-window-step-and-jump-in-both-styles", showDeck(1),
         showArguments("40,30,900,700", "where:projectWindowView,where:presenterView,where:presenter.counter,"
                       "followFocus"),
         canvasShown, 300,
         [](const Work& w) {
             // Filled by the start of the show with the project window's frame from before it. The
             // row uses it twice: the show must change the frame, and its end must bring the same
             // one back.
             std::optional<QRect> before;
             if (const QString failed = startShowByKeys(w, &before); !failed.isEmpty())
                 return failed;
             // The presenter's window is found by this title, both for sending keys to it and for
             // telling whether the show is still open.
             const QString presenter = QStringLiteral("発表者の画面");
             const auto counts = [&](const QString& counter) { return counterReads(w, counter); };
             // Run once for each style. It expects the show on slide 1 and leaves it there, so the
             // second run can begin like the first. The return type is written out because the
             // final {} gives the compiler nothing to deduce it from.
             const auto stepAndJump = [&](const QString& style) -> QString {
                 if (const QString failed = pressKeysIn(presenter, {QStringLiteral("space")}); !failed.isEmpty())
                     return failed;
                 // When the count is wrong, the message also tells whether the window is gone: a
                 // Space that pressed a button and ended the show is a different failure from one
                 // that did nothing.
                 if (!counts(QStringLiteral("2 / 5")))
                     return style + ": Space in the presenter's window did not step to 2 / 5: " + counterNow(w) +
                            (visibleWindows(presenter).isEmpty() ? QStringLiteral(" (the show ended)") : QString());
                 // A digit followed by Return jumps to that slide. From 2 / 5 the number 1 leads
                 // back to 1 / 5, a change the counter can show; a jump to the slide already on
                 // show would prove nothing.
                 if (const QString failed = pressKeysIn(presenter, {QStringLiteral("1"), QStringLiteral("Return")}); !failed.isEmpty())
                     return failed;
                 if (!counts(QStringLiteral("1 / 5")))
                     return style + ": 1 and Return in the presenter's window did not go back to 1 / 5: " + counterNow(w) +
                            (visibleWindows(presenter).isEmpty() ? QStringLiteral(" (the show ended)") : QString());
                 return {};
             };
             // The frame has to differ from the one before the show, which is how going full
             // screen is noticed here. Keys are sent to the presenter's window after that change.
             if (!becomes([&] { return whereIs(w, QStringLiteral("projectWindowView")) != before; }))
                 return QStringLiteral("the show left the project window as it was");
             if (const QString failed = stepAndJump(QStringLiteral("full screen")); !failed.isEmpty())
                 return failed;
             // Escape ends it, and the keys come back to the board's canvas.
             if (const QString failed = escapeEndsTheShowWithTheKeysOnTheCanvas(w); !failed.isEmpty())
                 return failed;
             // Polled, since the window manager may give the frame back a moment after the show
             // has ended.
             if (!becomes([&] { return whereIs(w, QStringLiteral("projectWindowView")) == before; }))
                 return QStringLiteral("the show's end did not give the project window back its place");
             (void)inputHandledIn(w);
             // "ウィンドウで発表する（画面共有用）" is the board menu's second item from the end.
             if (const QString failed = pressKeys(w, menuKeys(boardMenu, {QStringLiteral("Up"), QStringLiteral("Up")}));
                 !failed.isEmpty())
                 return failed;
             // The counter's last words were the first show's: the new window is what counts.
             if (!becomes([&] {
                     // The first show was left on 1 / 5 as well, so the reading alone would pass
                     // on its old log line. The open window and a last line that is not marked as
                     // gone tie the reading to the new show.
                     return !visibleWindows(presenter).isEmpty() &&
                            !lastLogLine(w, QStringLiteral("presenter.counter")).contains(u"[gone]") &&
                            shownBy(w, QStringLiteral("presenter.counter")) == QStringLiteral("1 / 5");
                 }))
                 return QStringLiteral("the board menu's windowed show opened no presenter's window counting 1 / 5");
             // The same keys again, now with the project window not filling the screen. The wait
             // above has made sure that this show stands on 1 / 5.
             if (const QString failed = stepAndJump(QStringLiteral("windowed")); !failed.isEmpty())
                 return failed;
             // The key press is evaluated first and the wait for the window's end follows only
             // when the press succeeded.
             return unless(pressKeysIn(presenter, {QStringLiteral("Escape")}).isEmpty() &&
                               becomes([&] { return visibleWindows(presenter).isEmpty(); }),
                           QStringLiteral("Escape did not end the windowed show"));
         }},
        // Every key is the show's in both of its windows, Tab and Shift+Tab among them: no
        // control takes the focus, so Return moves nothing. After Escape the keys are on the
        // canvas, where Space starts no show again.
        {"show-takes-tab-in-both-windows-and-leaves-the-keys-on-the-canvas", showDeck(1),
         showArguments("40,30,900,700", "where:projectWindowView,where:presenter.counter,followFocus,watchCommands"),
         canvasShown, 300,
         [](const Work& w) {
             if (const QString failed = startShowByKeys(w); !failed.isEmpty())
                 return failed;
             const QString presenter = QStringLiteral("発表者の画面");
             // The project window fills the screen before the presenter's window takes the keys.
             if (!becomes([&] { return whereIs(w, QStringLiteral("projectWindowView")).value_or(QRect()).width() == 1600; }))
                 return QStringLiteral("the show did not fill the screen");
             // Expects the show on slide 1 when called, as it checks for 1 / 5 at the end. Between
             // its two uses the row therefore steps forward and back again, so the second call
             // finds the same state.
             const auto tabsMoveNothing = [&](const QString& window, const QString& where) -> QString {
                 // Focus moves from before this point, such as those of the show's opening, do not
                 // matter: the number is kept and only what is added by the four keys counts.
                 const qsizetype moves = focusMoves(w).size();
                 if (const QString failed = pressKeysIn(window, {QStringLiteral("Tab"), QStringLiteral("Tab"),
                                                                 QStringLiteral("shift+Tab"), QStringLiteral("Return")});
                     !failed.isEmpty())
                     return failed;
                 // The list is cut at the earlier length, so the message names just the controls
                 // that took the focus during these keys.
                 if (focusMoves(w).size() != moves)
                     return "Tab in " + where + " moved the focus: " + focusMoves(w).mid(moves).join(u", ");
                 // Read once instead of awaited: a wait for 1 / 5 would succeed at once on the
                 // value already there and could not show that the keys left it alone.
                 return unless(counterNow(w) == QStringLiteral("1 / 5"), "Tab and Return in " + where + " moved the show to " + counterNow(w));
             };
             // Made active (the full screen may have taken the activation), the presenter's
             // window has its view focused.
             if (const QString failed = pressKeysIn(presenter, {}); !failed.isEmpty())
                 return failed;
             // Waited for, as activation and focus arrive after the call that asks for them. Tab
             // pressed earlier would be judged against a focus that was still settling, and the
             // setting itself would be counted as a move.
             if (!becomes([&] { return focusNow(w) == QStringLiteral("presenterView"); }))
                 return "the presenter's window has its focus on " + focusNow(w);
             if (const QString failed = tabsMoveNothing(presenter, QStringLiteral("the presenter's window")); !failed.isEmpty())
                 return failed;
             // Space after the Tabs shows that the window still takes keys. Without this step, a
             // window that ignored its keyboard entirely would pass the check above.
             if (const QString failed = keysReach(w, {QStringLiteral("space")}, QStringLiteral("2 / 5"),
                                                  QStringLiteral("Space in the presenter's window did not step the show"));
                 !failed.isEmpty())
                 return failed;
             // Sent to the project window this time, while Space went to the presenter's: both
             // windows drive one show, and the counter follows either.
             if (const QString failed = pressKeys(w, {QStringLiteral("Left")}); !failed.isEmpty())
                 return failed;
             if (!counterReads(w, QStringLiteral("1 / 5")))
                 return "Left in the project window did not step back to 1 / 5: " + counterNow(w);
             // The project window is addressed by the file name of the project, which its title
             // contains. The show is back on 1 / 5 here, as the check needs.
             if (const QString failed = tabsMoveNothing(QFileInfo(w.project).fileName(), QStringLiteral("the project window")); !failed.isEmpty())
                 return failed;
             if (const QString failed = escapeEndsTheShowWithTheKeysOnTheCanvas(w); !failed.isEmpty())
                 return failed;
             // Space on the canvas, then Ctrl+2: the line that shows the editor shows no show.
             if (const QString failed = pressKeys(w, {QStringLiteral("space"), QStringLiteral("ctrl+2")}); !failed.isEmpty())
                 return failed;
             // Ctrl+2 serves as a marker. It was pressed after Space, so once its effect is in the
             // log Space has been dealt with too, and the absence of a show can be judged without
             // a fixed pause.
             if (!becomes([&] { return commandFields(w).value("surface") == QStringLiteral("editor"); }))
                 return "Ctrl+2 after the show did not show the editor: " + printed(commandFields(w));
             // The field must read "0" outright: a line without it yields an empty value and
             // fails. The open windows are asked as well, so a show that the command line did not
             // report would still be noticed.
             return unless(commandFields(w).value("present") == QStringLiteral("0") && visibleWindows(presenter).isEmpty(),
                           "Space after the show started it again: " + printed(commandFields(w)));
         }},
        {"html-slides-in-view-at-open-show-their-pictures-without-a-zoom",
         [](const Work& w) {
             // Two HTML slides filled green (a blank slide is white or, in the dark look, dark),
             // the deck opened zoomed out, where the canvas draws slides from their pictures.
             const auto green = [](int n) {
                 // The div is as large as the 960 × 540 node, so a drawn slide is green from edge
                 // to edge. The number in the id gives the two slides different markup.
                 return QJsonObject{{"slide", "16:9"},
                                    {"html", QStringLiteral("<div id=\"s%1\" style=\"width:960px;height:540px;"
                                                            "background:rgb(0,160,0)\"></div>").arg(n)}};
             };
             // board() returns a function, which is called on the spot: the file has to exist
             // before the lines below can reopen it and add the stored zoom.
             board({{1, {0, 0, 960, 540}, green(1), "frame"}, {2, {1000, 0, 960, 540}, green(2), "frame"}})(w);
             QFile file(fixturePath(w));
             // Everything board() wrote is read back first, so the nodes stay as they are and the
             // viewport alone is replaced. The file is closed before it is opened again for
             // writing, which empties it.
             QJsonObject json = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
             file.close();
             // At scale 0.5 the two slides, 1960 board points across with their gap, take 980
             // points, so both can be in view at once when the deck opens.
             json.insert("viewport", QJsonObject{{"offsetX", 40}, {"offsetY", 80}, {"scale", 0.5}});
             if (file.open(QIODevice::WriteOnly))
                 file.write(QJsonDocument(json).toJson());
         },
         canvasArguments + QStringList{"--trace", "slides"}, canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             // Zoom must be the stored one before any colour is judged: at another scale the
             // canvas might draw the slides in another way and the row would test something else.
             // One half has an exact binary form, so the plain comparison holds.
             if (v.scale != 0.5)
                 return QStringLiteral("the deck did not open at its stored zoom: %1").arg(v.scale);
             // Gives the share of green in percent for the slide whose left edge is at board x.
             // Being a function, it takes a new screenshot on each call, which is what the wait
             // below relies on.
             const auto green = [&](double x) {
                 // The area is 40 points in from each edge of the slide, so borders, shadows and
                 // whatever is drawn at the rim stay out of the count.
                 const QImage shot = grabScreen(v.rect(x + 40, 40, 880, 460));
                 int count = 0;
                 for (int y = 0; y < shot.height(); y += 3)
                     for (int i = 0; i < shot.width(); i += 3) {
                         const QColor c = shot.pixelColor(i, y);
                         // Each channel may differ by less than 30 from rgb(0, 160, 0), which
                         // leaves room for scaling and colour conversion while white and dark
                         // slides both fall far outside.
                         count += c.red() < 30 && std::abs(c.green() - 160) < 30 && c.blue() < 30 ? 1 : 0;
                     }
                 // One sample stands for 3 × 3 pixels, hence the 9. A shot of 440 × 230 has 147 ×
                 // 77 samples; all green they give 11319 × 900 / 101200, which is 100 in whole
                 // numbers. A shot that could not be taken counts as 0, so the wait goes on.
                 return shot.isNull() ? 0 : count * 9 * 100 / std::max(1, shot.width() * shot.height());
             };
             // Both pictures come after the canvas was first drawn (the web engine loads once the
             // window shows); what shows them then is their coming alone, with no zoom or pan.
             if (!becomesWithin(60, [&] { return logCount(w, QStringLiteral("[trace:slides] slide picture and measure stored")) >= 2; }))
                 return QStringLiteral("the web renderer drew no pictures of the slides");
             // Both slides must be green in the same poll. The limit of 90 leaves a tenth for
             // anything the canvas lays over them.
             return unless(becomes([&] { return green(0) >= 90 && green(1000) >= 90; }),
                           QStringLiteral("the slides in view stayed blank: %1% and %2% green").arg(green(0)).arg(green(1000)));
         }},
        {"slide-plus-button-adds-slide-2-beside-the-selected-slide",
         board({{1, {240, 200, 480, 270}, {{"slide", "16:9"}, {"title", "スライド 1"}, {"surface", true}}, "frame"}}),
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,where:slide.addNext"},
         canvasShown, 300,
         onTheBoard([](const Work& w, const View& v) {
             // The button is offered beside a selected slide, so the slide is selected first, with
             // a click at a point 60 right of and 100 below its corner.
             if (!clickWith(v.at(300, 300)))
                 return QStringLiteral("xdotool could not click the slide");
             const std::optional<QRect> plus = waitForPlace(w, QStringLiteral("slide.addNext"));
             if (!plus)
                 return QStringLiteral("no next-slide button beside the selected slide");
             // 26 points right of the slide, level with its middle.
             if (std::abs(plus->center().x() - v.at(720 + 26, 0).x()) > 3 ||
                 std::abs(plus->center().y() - v.at(0, 335).y()) > 3)
                 return QStringLiteral("the next-slide button is not 26 points right of the slide's middle");
             // Clicked where it was found, after the place has been checked, so a wrong position
             // is reported as such and not as a slide that failed to appear.
             if (!clickAt(plus->center()))
                 return QStringLiteral("could not click the next-slide button");
             // Reads the board file anew on every call. The title and the format have to be found
             // on the same node, so a 16:9 first slide and some other node with the new title
             // would not pass together.
             const auto titled = [&] {
                 for (const QJsonValue& node : boardOnDisk(w).value("nodes").toArray()) {
                     const QJsonObject props = node.toObject().value("props").toObject();
                     if (props.value("title").toString() == QStringLiteral("スライド 2") &&
                         props.value("slide").toString() == QStringLiteral("16:9"))
                         return true;
                 }
                 return false;
             };
             return unless(becomes(titled), "the board file holds no slide titled スライド 2");
         }),
         {}, {}, false, false, {}, {}, quitByKeys},
        {"slide-text-typed-in-place-is-saved-in-one-step-and-undone",
         headedSlide(),
         liveEditorArguments,
         canvasShown, 300,
         inSlideEditor([](const Work& w) {
             // This also ends the edit with Escape, as the checks after it expect: the text is
             // saved and the editor closes.
             if (const QString failed = typeInLiveEditor(w); !failed.isEmpty())
                 return failed;
             // A function and not a value, so that each poll and each message reads the file as it
             // is at that moment.
             const auto html = [&] { return propOnDisk(w, 1, "html").toString(); };
             // Both texts are asked for: the typed one must have arrived and the heading must have
             // survived, which rules out typing that replaced what was there.
             if (!becomes([&] { return html().contains(QStringLiteral("追記")) && html().contains(QStringLiteral("題")); }))
                 return QStringLiteral("the board file does not hold the typed text: ") + html();
             // Ctrl+Z belongs to the canvas once the editor has closed.
             if (!becomes([&] { return logCount(w, QStringLiteral("[trace:slides] live editor: closed")) > 0; }))
                 return QStringLiteral("the live editor did not close after Escape");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+z")}); !failed.isEmpty())
                 return failed;
             // Compared whole with the starting text after a single Ctrl+Z. Had the edit been
             // saved in several steps, part of the typed text would still be there.
             return unless(becomes([&] { return html() == QStringLiteral("<h1>題</h1>"); }),
                           QStringLiteral("Ctrl+Z did not bring the slide's text back: ") + html());
         })},
        {"slide-text-typed-in-place-survives-ctrl-q",
         headedSlide(),
         liveEditorArguments,
         canvasShown, 300,
         inSlideEditor([](const Work& w) {
             // The row types by itself, so it has to wait for the caret; keys sent before the page
             // has one could land nowhere.
             if (const QString failed = caretPlaced(w); !failed.isEmpty())
                 return failed;
             if (!typeText(QStringLiteral("追記"), 150))
                 return QStringLiteral("xdotool could not type");
             // This is the second and last of the typed characters, so its line in the log implies
             // that the first was typed before it.
             if (!becomes([&] { return logCount(w, QStringLiteral("[trace:slides] live editor: key 記")) > 0; }))
                 return QStringLiteral("the live editor never took the typed keys");
             // The page has shown what was typed; nothing ends the edit before Ctrl+Q.
             return unless(becomes([&] { return logCount(w, QStringLiteral("[trace:slides] live editor: text read")) > 0; }),
                           QStringLiteral("the live editor never read its text back"));
         }),
         // Ctrl+Q with the editor still open: the typed text is in the board file.
         [](const Work& w) {
             const QString html = propOnDisk(w, 1, "html").toString();
             // Looked at once, without waiting: this runs after the quit, when no later save can
             // come to complete the file.
             return unless(html.contains(QStringLiteral("追記")) && html.contains(QStringLiteral("題")),
                           "the board file lost the text typed before Ctrl+Q: " + html);
         },
         {}, false, false, {}, {}, quitByKeys},
        {"slide-live-editor-shows-the-typed-text-and-the-selection",
         headedSlide(),
         liveEditorArguments,
         canvasShown, 300,
         [](const Work& w) {
             // The view is kept for parking the pointer, which would otherwise lie over the editor
             // after the double-click and could change the pictures compared below.
             const View v = *viewport(w);
             std::optional<QRect> editor;
             if (const QString failed = doubleClickIntoSlide(w, &editor); !failed.isEmpty())
                 return failed;
             if (const QString failed = caretPlaced(w); !failed.isEmpty())
                 return failed;
             // What the person sees of the page while typing, on this software-drawn screen: the
             // typed letters, then the selection of Ctrl+A, each a plain change of the picture.
             parkPointer(v);
             // A short rest lets the pointer's leaving and the opening of the editor be drawn, so
             // that the reference picture holds neither.
             QThread::msleep(500);
             // Reading the rectangle needs no check, since an empty result of the double-click
             // means that a place was found and stored.
             const QImage before = grabScreen(*editor);
             if (!typeText(QStringLiteral("WWWWWW"), 80))
                 return QStringLiteral("xdotool could not type");
             // All six letters must have been taken before the picture is judged. This separates
             // two failures: keys that never reached the page, and letters that arrived but are
             // not drawn.
             if (!becomes([&] { return logCount(w, QStringLiteral("[trace:slides] live editor: key W")) >= 6; }))
                 return QStringLiteral("the live editor never took the typed keys");
             int typed = 0;
             // The count is stored while polling, so the message can give the last one. More than
             // 600 changed pixels are wanted, which a blinking caret alone should not reach.
             if (!becomes([&] { return (typed = changedPixels(before, grabScreen(*editor))) > 600; }))
                 return QStringLiteral("the typed text does not show in the live editor (%1 pixels changed)").arg(typed);
             // A second reference, taken with the letters already visible, so the next count holds
             // what the selection changes and not the typed text again.
             const QImage written = grabScreen(*editor);
             xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
             int selected = 0;
             if (!becomes([&] { return (selected = changedPixels(written, grabScreen(*editor))) > 600; }))
                 return QStringLiteral("Ctrl+A shows no selection in the live editor (%1 pixels changed)").arg(selected);
             // The window closed while the editor is open: the edit ends with it, and the
             // application goes on with its home window.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+w")}); !failed.isEmpty())
                 return failed;
             // The result is kept and not reported yet. If the application died, its home window
             // is missing too, and the cause should be named before that consequence.
             const bool closed = becomes([&] {
                 return visibleWindows(QFileInfo(w.project).fileName()).isEmpty() &&
                        visibleWindows(QStringLiteral("Wexly")).size() == 1;
             });
             // Running at this moment is not enough: the extra wait gives a crash during the
             // window's teardown time to show, and succeeds only if the process ends.
             if (!w.app->running() || w.app->waitFor(500))
                 return "closing the window during the edit ended the application with " + w.app->ending();
             return unless(closed, QStringLiteral("Ctrl+W during the edit did not leave just the home window"));
         }},
        {"slide-editor-opened-under-a-held-button-lets-the-window-close",
         headedSlide(),
         liveEditorArguments,
         canvasShown, 300,
         onTheBoard([](const Work& w, const View& v) {
             // The double-click's second press stays down while the editor would open, and the
             // button comes up outside the window: a release the window never sees.
             xdotool(QStringList{QStringLiteral("mousemove")} + point(v.at(600, 400)) +
                     QStringList{QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("mousedown"), QStringLiteral("1")});
             // The button is still down during this pause, which leaves the editor time to try to
             // open between the second press and the release.
             QThread::msleep(1500);
             // The screen is 1600 × 1000, so (1595, 995) is its far corner, away from the project
             // window. Releasing matters for the rest too: a button left down would turn every
             // later pointer move into a drag.
             if (!xdotool({QStringLiteral("mousemove"), QStringLiteral("1595"), QStringLiteral("995"), QStringLiteral("mouseup"),
                           QStringLiteral("1")}))
                 return QStringLiteral("xdotool could not release the button");
             if (!waitForPlace(w, QStringLiteral("slide.liveEditor")))
                 return QStringLiteral("no live editor over the double-clicked slide");
             // Typing shows that the editor is usable after the lost release and not merely
             // placed. Closing the window then follows at the end of the row.
             if (const QString failed = typeInLiveEditor(w); !failed.isEmpty())
                 return failed;
             const auto html = [&] { return propOnDisk(w, 1, "html").toString(); };
             return unless(becomes([&] { return html().contains(QStringLiteral("追記")); }),
                           QStringLiteral("the board file does not hold the typed text: ") + html());
         }),
         {}, {}, false, false, {},
         // Freed memory zeroed: the platform layer reading a native window that is gone, as the
         // window closes at the end, then crashes every time instead of reading what was left.
         [](const Work&, QProcessEnvironment& environment) {
             // Options already set for the run are kept, and the new ones are joined with a colon:
             // "a=1" becomes "a=1:max_free_fill_size=65536:free_fill_byte=0". The variable has an
             // effect in builds with AddressSanitizer; other builds ignore it.
             const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
             environment.insert(QStringLiteral("ASAN_OPTIONS"), options + (options.isEmpty() ? "" : ":") +
                                                                  QStringLiteral("max_free_fill_size=65536:free_fill_byte=0"));
         }},
        {"slide-notes-typed-in-the-band-save-and-the-deck-label-hides-them",
         board({{1, {200, 120, 560, 520}, {{"deck", true}, {"title", "資料 1"}}, "frame"},
                {2, {240, 200, 480, 270}, {{"slide", "16:9"}, {"title", "スライド 1"}, {"surface", true}}, "frame", 1}}),
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,where:frameNotesButton"},
         canvasShown, 300,
         onTheBoard([](const Work& w, const View& v) {
             // The band starts 12 points under the slide.
             if (!clickWith(v.at(300, 200 + 270 + 30)))
                 return QStringLiteral("xdotool could not click the notes band");
             (void)inputHandledIn(w);
             // Typed without a further click: the one on the band must have put the caret there.
             if (!typeText(QStringLiteral("memo"), 80))
                 return QStringLiteral("xdotool could not type");
             const auto notes = [&] { return propOnDisk(w, 2, "notes").toString(); };
             // Waited for before any key that could end the edit, so the save is owed to the pause
             // in typing and not to Escape, which comes after it.
             if (!becomes([&] { return notes() == QStringLiteral("memo"); }))
                 return QStringLiteral("the notes were not saved after the pause: ") + notes();
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             const std::optional<QRect> toggle = waitForPlace(w, QStringLiteral("frameNotesButton"));
             if (!toggle || !clickAt(toggle->center()))
                 return QStringLiteral("could not click the deck's notes button");
             // The switch is kept on the deck, node 1, while the notes themselves belong to the
             // slide, node 2. Hiding them therefore leaves the text in place.
             if (!becomes([&] { return propOnDisk(w, 1, "hidesNotes").toBool(); }))
                 return QStringLiteral("the deck's notes button did not hide the notes in the board file");
             (void)inputHandledIn(w);
             // The earlier rectangle is used again, as the button toggles where it stands.
             if (!clickAt(toggle->center()))
                 return QStringLiteral("could not click the deck's notes button again");
             // Showing the notes again must remove the property from the file. A stored false
             // would fail here, though it would read the same to a caller asking for a bool.
             return unless(becomes([&] { return propOnDisk(w, 1, "hidesNotes").isUndefined(); }),
                           "the deck's notes button did not show the notes again");
         })},
        {"slide-element-resized-by-its-handle-then-deleted",
         board({{1,
                 {240, 200, 480, 270},
                 {{"slide", "16:9"},
                  {"title", "スライド 1"},
                  {"html", "<h1>題</h1><div style=\"position:absolute;left:100px;top:300px;width:400px;height:100px;"
                           "background:#0a0\">消す</div>"}},
                 "frame"}}),
         canvasArguments + QStringList{"--trace", "slides"}, canvasShown, 300,
         onTheBoard([](const Work& w, const View& v) {
             // The slide is drawn at half its design size: the box lies at board (290, 350) 200 × 50.
             if (!clickWith(v.at(600, 260)))
                 return QStringLiteral("xdotool could not select the slide");
             // Its elements are found from the web engine's measure, which comes with its picture.
             if (!becomesWithin(60, [&] { return logCount(w, QStringLiteral("[trace:slides] slide picture and measure stored")) > 0; }))
                 return QStringLiteral("the slide's picture and measure never came");
             (void)inputHandledIn(w);
             // The middle of the box: 290 + 100 across and 350 + 25 down. The first click selected
             // the slide at a point outside the box; this one reaches the element within it.
             if (!clickWith(v.at(390, 375)))
                 return QStringLiteral("xdotool could not click the element");
             // Counted before the drag. The new measure writes the same line as the first one, so
             // only a higher number can tell that it has come.
             const int measures = logCount(w, QStringLiteral("[trace:slides] slide picture and measure stored"));
             // Its right edge carried 50 points: 100 design units wider.
             if (!pressAndCarry(v.at(489, 375), v.at(539, 375)) || !releaseButton())
                 return QStringLiteral("xdotool could not drag the element's handle");
             const auto html = [&] { return propOnDisk(w, 1, "html").toString(); };
             // The old width of 400 plus 100 design units gives 500. The text is matched with a
             // space after the colon, as the changed style is written, while the fixture's own
             // "width:400px" has none.
             if (!becomes([&] { return html().contains(QStringLiteral("width: 500px")); }))
                 return QStringLiteral("the handle drag did not set a 500 px width: ") + html();
             // The element is found again in the wider slide's new measure.
             if (!becomesWithin(60, [&] { return logCount(w, QStringLiteral("[trace:slides] slide picture and measure stored")) > measures; }))
                 return QStringLiteral("the resized slide was never measured again");
             // The wider box now spans board x 290 to 540, and 340 lies well inside it, away from
             // the handles at its edges and middle.
             if (!clickWith(v.at(340, 375)))
                 return QStringLiteral("xdotool could not click the element again");
             if (const QString failed = pressKeys(w, {QStringLiteral("Delete")}); !failed.isEmpty())
                 return failed;
             // The element's word must be gone and the heading must remain. Had Delete removed the
             // whole slide, the html would read as empty and fail on the second condition.
             return unless(becomes([&] { return !html().contains(QStringLiteral("消す")) && html().contains(QStringLiteral("題")); }),
                           QStringLiteral("Delete did not remove the element: ") + html());
         })},
        {"slide-edited-in-place-refuses-an-outside-agents-update",
         [](const Work& w) {
             // The board is written first by calling the returned function; access for outside
             // terminals is then set up for that project.
             headedSlide()(w);
             // The free port is stored for the case and passed on in one expression, so the steps
             // later ask for the same port that the project was given.
             allowOutsideTerminals(w, casePort() = freeServerPort());
         },
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,where:slide.liveEditor"},
         canvasShown, 300,
         [](const Work& w) {
             // Port 0 means that none was chosen. A silent server is reported here, before it
             // could look like a refused update.
             if (!casePort() || !listensOn(casePort()))
                 return QStringLiteral("the board's server does not listen on the stored port");
             // The token is looked up in the desktop's secret store. The user attribute ends in
             // the project's path, so each project has an entry of its own.
             const auto token = outputOf(QStringLiteral("secret-tool"),
                                         {QStringLiteral("lookup"), QStringLiteral("server"), QStringLiteral("com.wexly.WexlyBoards"),
                                          QStringLiteral("user"), QStringLiteral("mcp-external-") + w.project});
             // Covers both a lookup that gave no result and one that printed nothing. The trimming
             // also takes off a line end, which must not become part of the token sent below.
             if (!token || token->trimmed().isEmpty())
                 return QStringLiteral("secret-tool finds no outside token for the project");
             // The editor has to be open before the update is sent, for it is the running edit
             // that makes the server refuse.
             if (const QString failed = doubleClickIntoSlide(w); !failed.isEmpty())
                 return failed;
             QThread::msleep(800);
             const QJsonObject report = mcpClient({{QStringLiteral("url"), QStringLiteral("http://127.0.0.1:%1/mcp").arg(casePort())},
                                                   {QStringLiteral("token"), token->trimmed()},
                                                   {QStringLiteral("steps"), QStringLiteral("update")},
                                                   {QStringLiteral("id"), nodeID(1)},
                                                   {QStringLiteral("confirm"), true},
                                                   {QStringLiteral("props"), QJsonObject{{"html", "<h1>外</h1>"}}}});
             // If the client failed before the update, this object is empty and isError reads as
             // false, so the row fails and prints the whole report.
             const QJsonObject updated = report.value(QStringLiteral("updated")).toObject();
             const QString said = updated.value(QStringLiteral("text")).toString();
             // The refusal names the slide by the first eight characters of its id, so the check
             // also proves that the lock found is the one on this slide.
             const QString expected = QStringLiteral("人がこのスライドを直している。直し終わってから変える: ") + nodeID(1).left(8);
             // The error flag alone would also be set by a bad token or an unknown id; the wording
             // is what shows that the edit was the reason.
             if (!updated.value(QStringLiteral("isError")).toBool() || !said.contains(expected))
                 return "the outside update was not refused with the lock's message: " +
                        QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Compact));
             // An error answer does not prove that nothing was written, so the file is compared
             // with the starting text as well, while the edit is still open.
             if (propOnDisk(w, 1, "html").toString() != QStringLiteral("<h1>題</h1>"))
                 return QStringLiteral("the refused update reached the board file");
             return pressKeys(w, {QStringLiteral("Escape")});
         },
         {}, {}, false, true},
        {"present-button-shows-the-deck-and-escape-ends-it",
         showDeck(1),
         showArguments("40,30,1200,800", "where:board.present,where:projectWindowView,where:presenter.counter,"
                       "where:presentationNotes.text"),
         presentShown, 300,
         [](const Work& w) {
             // The text after the log's prefix is kept, to be compared as a whole at the end. It
             // has to be read before the show, which changes the viewport to fit its slides.
             const QString viewportBefore = lastLogLine(w, QStringLiteral("[viewport] ")).section("] ", 1);
             std::optional<QRect> before;
             if (const QString failed = clickPresent(w, before); !failed.isEmpty())
                 return failed;
             // Full screen on the one screen, with the presenter's window open.
             // The whole screen under the window's menu bar.
             const auto fullScreen = [&] {
                 const QRect r = whereIs(w, QStringLiteral("projectWindowView")).value_or(QRect());
                 // The left edge, the width and the lower edge must meet the 1600 × 1000 screen
                 // exactly. The upper edge may lie up to 39 pixels down, which leaves room for the
                 // menu bar whatever its exact height.
                 return r.x() == 0 && r.width() == 1600 && r.y() < 40 && r.y() + r.height() == 1000;
             };
             if (!becomes(fullScreen))
                 return "the project window did not go full screen: " +
                        text(QRectF(whereIs(w, QStringLiteral("projectWindowView")).value_or(QRect())));
             if (!becomes([&] { return !visibleWindows(QStringLiteral("発表者の画面")).isEmpty(); }))
                 return QStringLiteral("no window titled 発表者の画面 opened");
             if (!counterReads(w, QStringLiteral("1 / 5")))
                 return "the presenter's counter does not read 1 / 5: " + counterNow(w);
             // Black around the fitted slide, the slide's own red inside: 16:9 on the wider
             // canvas leaves black bands above and below.
             const auto reddish = [](const QColor& c) { return c.red() > 150 && c.green() < 60 && c.blue() < 60; };
             // Asked for after the window has gone full screen, since the canvas had another place
             // and size before.
             const QRect canvas = whereIs(w, QStringLiteral("canvas")).value_or(QRect());
             // One point is 8 pixels below the canvas's upper edge, within the black band, the
             // other in the middle of the slide. Both lie on the centre line, so neither depends
             // on the slide's width.
             const QPoint above(canvas.center().x(), canvas.top() + 8), inside = canvas.center();
             if (!becomes([&] { return screenPixel(above) == Qt::black && reddish(screenPixel(inside)); }))
                 return QStringLiteral("the show is not black around a red first slide (%1 above, %2 inside)")
                     .arg(screenPixel(above).name(), screenPixel(inside).name());
             // Right, Right; then 4 and Return; then N.
             if (const QString failed = keysReach(w, {QStringLiteral("Right"), QStringLiteral("Right")}, QStringLiteral("3 / 5"),
                                                  QStringLiteral("Right, Right did not reach 3 / 5"));
                 !failed.isEmpty())
                 return failed;
             // The target differs from where the show stands, 3 / 5, and from what one more Return
             // or Right could be mistaken for only by the counter, so the exact number is awaited.
             if (const QString failed = keysReach(w, {QStringLiteral("4"), QStringLiteral("Return")}, QStringLiteral("4 / 5"),
                                                  QStringLiteral("4 and Return did not reach 4 / 5"));
                 !failed.isEmpty())
                 return failed;
             // The expected words belong to the fourth slide, so this depends on the jump before
             // it: notes of another slide would show that the overlay did not follow.
             if (const QString failed = keysShow(w, {QStringLiteral("n")}, QStringLiteral("presentationNotes.text"), QStringLiteral("4 枚目のカンペ"),
                                                 QStringLiteral("N showed no overlay with the fourth slide's notes"));
                 !failed.isEmpty())
                 return failed;
             // Escape: the window, its viewport and the presenter are as before.
             if (const QString failed = escapeEndsTheShow(w, before, QStringLiteral("the presenter's window stayed open after Escape"),
                                                          QStringLiteral("the project window did not get its frame back"));
                 !failed.isEmpty())
                 return failed;
             // Waited for, because the viewport is logged anew as the window takes its old size
             // back, and lines from in between may come first.
             return unless(becomes([&] {
                               return lastLogLine(w, QStringLiteral("[viewport] ")).section("] ", 1) == viewportBefore;
                           }),
                           "the board's viewport is not back: " + lastLogLine(w, QStringLiteral("[viewport] ")) +
                               " instead of " + viewportBefore);
         }},
        {"windowed-show-docks-the-presenter-and-closing-it-ends-the-show", showDeck(2),
         showArguments("40,30,900,700", "where:board.present,where:ウィンドウで発表（画面共有用）,where:資料,"
                       "where:projectWindowView,where:presenterView,where:presenter.counter"),
         presentShown, 300,
         [](const Work& w) {
             std::optional<QRect> before;
             if (const QString failed = clickPresent(w, before); !failed.isEmpty())
                 return failed;
             // In this row the present button opens a menu instead of starting a show. The
             // windowed item leads to a further menu that names the deck, hence the two clicks.
             const std::optional<QRect> windowed = waitForPlace(w, QStringLiteral("ウィンドウで発表（画面共有用）"));
             if (!windowed || !clickAt(windowed->center()))
                 return QStringLiteral("the present menu offers no windowed show");
             if (const QString failed = clickShown(w, QStringLiteral("資料"),
                                                   QStringLiteral("the windowed show's menu names no deck 資料"));
                 !failed.isEmpty())
                 return failed;
             if (!counterReads(w, QStringLiteral("1 / 5")))
                 return QStringLiteral("no presenter's window counting 1 / 5");
             // 520 wide, at the window's right edge; the window keeps its frame.
             if (const QString failed =
                     presenterDocked(w, *before, QStringLiteral("the presenter's window is not docked right of the window"));
                 !failed.isEmpty())
                 return failed;
             // The window itself is closed here, not the show by a key: the row is about the show
             // ending along with its presenter's window.
             if (const QString failed = closeThePresentersWindow(); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return visibleWindows(QStringLiteral("発表者の画面")).isEmpty(); }))
                 return QStringLiteral("the presenter's window did not close");
             // The show is over: the board's keys are the board's again (Right pans nothing, Escape
             // does nothing), and the mask is gone: the slide's outline area is no longer black.
             const QRect canvas = whereIs(w, QStringLiteral("canvas")).value_or(QRect());
             // A point 4 pixels in from the lower left corner. During the show it lies in the
             // black around the slide; afterwards the board is drawn there again.
             const QPoint corner(canvas.left() + 4, canvas.bottom() - 4);
             return unless(becomes([&] { return screenPixel(corner) != Qt::black; }),
                           "the canvas stayed black after the presenter's window closed");
         }},
        {"show-with-a-slide-or-the-deck-selected-ends-as-ctrl-w-closes-its-window", showDeck(1),
         showArguments("40,30,1200,800", "where:board.present,where:presenter.counter"),
         presentShown, 300,
         [](const Work& w) {
             // The show's end puts the selection back, which the window's views follow: closing the
             // window must end it before they go.
             struct Pick {
                 // Goes into the messages, so a failure tells which of the two rounds it belongs
                 // to.
                 const char* what;
                 QPointF at; // a board point of the first slide, or of the deck beside its slides
             };
             const Pick picks[] = {{"a slide", {500, 350}}, {"the deck", {500, 660}}};
             for (const Pick& pick : picks) {
                 // Read again in each round, because the second one works with an application that
                 // was started anew.
                 const std::optional<View> v = viewport(w);
                 if (!v || !clickAt(v->at(pick.at.x(), pick.at.y())))
                     return QStringLiteral("could not click %1").arg(QLatin1String(pick.what));
                 (void)inputHandledIn(w);
                 const std::optional<QRect> present = waitForPlace(w, QStringLiteral("board.present"));
                 // The selection was made by the click before this. The show must begin with it in
                 // place, since putting it back at the end is what the row exercises.
                 if (!present || !clickAt(present->center()))
                     return QStringLiteral("no present button to click");
                 if (!counterReads(w, QStringLiteral("1 / 5")))
                     return QStringLiteral("no show began with %1 selected").arg(QLatin1String(pick.what));
                 // A step forward proves that the show is running and takes keys before its window
                 // is closed under it.
                 if (const QString failed = pressKeys(w, {QStringLiteral("Right")}); !failed.isEmpty())
                     return failed;
                 if (!counterReads(w, QStringLiteral("2 / 5")))
                     return QStringLiteral("Right did not reach 2 / 5");
                 if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+w")}); !failed.isEmpty())
                     return failed;
                 // Three things must hold together: no project window, no presenter's window and
                 // exactly one home window. The outcome is held back so that a crash can be
                 // reported first.
                 const bool homeAlone = becomes([&] {
                     return visibleWindows(QFileInfo(w.project).fileName()).isEmpty() &&
                            visibleWindows(QStringLiteral("発表者の画面")).isEmpty() &&
                            visibleWindows(QStringLiteral("Wexly")).size() == 1;
                 });
                 if (!w.app->running() || w.app->waitFor(500))
                     return QStringLiteral("closing the window during a show with %1 selected ended the application with %2")
                         .arg(QLatin1String(pick.what), w.app->ending());
                 if (!homeAlone)
                     return QStringLiteral("Ctrl+W during the show did not leave just the home window");
                 // The log still holds the first run's lines after a restart, so the button's old
                 // line would pass for the new one. The number before the restart tells them
                 // apart.
                 const int shown = logCount(w, QStringLiteral("[where] board.present "));
                 if (const QString failed = w.app->restart(); !failed.isEmpty())
                     return failed;
                 // The viewport is asked for too, since the next round turns its board points into
                 // screen points with it.
                 if (!becomesWithin(30, [&] { return logCount(w, QStringLiteral("[where] board.present ")) > shown && viewport(w); }))
                     return QStringLiteral("the project did not open again");
             }
             // Written as QString() and not {}, because the lambda's return type is deduced and
             // must be the same in every return.
             return QString();
         }},
        {"deck-export-sheet-writes-the-slides-as-pdf-pages-with-their-text",
         board({{1, {100, 100, 700, 400}, {{"deck", true}, {"title", "四半期の資料"}}, "frame"},
                {2, {140, 160, 480, 270}, {{"slide", "16:9"}}, "frame", 1},
                {21, {180, 200, 200, 100}, {{"text", "売上の見通し"}}, "note", 2}}),
         exportArguments(",where:export.file"),
         canvasShown, 300,
         [](const Work& w) {
             // The file goes beside the project, under the case's own root, so the export adds
             // nothing to the project that is being exported.
             const QString path = w.root + QStringLiteral("/deck.pdf");
             if (const QString failed = exportTheDeck(w, path); !failed.isEmpty())
                 return failed;
             // The sheet names the file once its line is logged after the save.
             if (!becomes([&] { return shownBy(w, QStringLiteral("export.file")) == QStringLiteral("deck.pdf"); }))
                 return "the sheet names another file: " + shownBy(w, QStringLiteral("export.file")).value_or(QString());
             const QString info = outputOf(QStringLiteral("pdfinfo"), {path}).value_or(QString());
             // One board point of the slide becomes one PDF point: the 480 × 270 slide gives a
             // page of that size, and the deck around it, 700 × 400, must not. The spaces after
             // "Pages:" are pdfinfo's own column padding and have to match.
             if (!info.contains(QStringLiteral("Pages:           1")) || !info.contains(QStringLiteral("480 x 270 pts")))
                 return "the PDF is not one page of the slide's size: " + info;
             // Qt's writer names some kanji by their compatibility radicals; the compatible form reads them back.
             const QString text = pdfText(path);
             // The words come from the note on the slide, node 21, so finding them shows that the
             // note was written as text and not as a picture.
             return unless(text.contains(QStringLiteral("売上の見通し")), "the PDF's text lacks the note's words: " + text);
         }},
        {"deck-export-keeps-the-text-of-a-shown-page-from-a-pdf-with-object-streams",
         [](const Work& w) {
             // The slide names page 2 of a file that does not exist yet; it is made below, still
             // before the application starts.
             board({{1, {100, 100, 700, 400}, {{"deck", true}, {"title", "配布"}}, "frame"},
                    {2, {140, 160, 480, 270}, {{"slide", "16:9"}, {"image", "handout.pdf"}, {"page", 2}}, "frame", 1}})(w);
             // Saved as PDF 1.5 writers do: a cross-reference stream and objects packed in streams.
             QProcess qpdf;
             qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--object-streams=generate"),
                                                 wexly::build::sourceTree("/tests/fixtures/pdf/mixed-4.pdf"),
                                                 w.project + QStringLiteral("/handout.pdf")});
             // The result is not looked at here, since preparing a project has no way to report a
             // failure. The first check of the steps does it instead.
             qpdf.waitForFinished(20000);
         },
         exportArguments(),
         canvasShown, 300,
         [](const Work& w) {
             // The name of the stream type stands uncompressed in a PDF's object dictionaries, so
             // a plain search of the bytes finds it. Without this check, a handout written the
             // classic way would let the row pass without testing its subject.
             if (!readAll(w.project + QStringLiteral("/handout.pdf")).contains("/ObjStm"))
                 return QStringLiteral("qpdf wrote no handout with object streams");
             const QString path = w.root + QStringLiteral("/deck.pdf");
             if (const QString failed = exportTheDeck(w, path); !failed.isEmpty())
                 return failed;
             // The dash makes pdftotext write to its standard output, where it can be read without
             // another file.
             const QString text = outputOf(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).value_or(QString());
             if (!text.contains(QStringLiteral("Tall")))
                 return "the page lost the handout's text: " + text;
             const QStringList images = outputOf(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path})
                                            .value_or(QString())
                                            .split(u'\n', Qt::SkipEmptyParts);
             // pdfimages prints two heading lines and then one line per image, so exactly two mean
             // a page without pictures. An empty output has no lines and fails as well, so a tool
             // that did not run is not taken for success.
             return unless(images.size() == 2, "the page holds a picture: " + images.join(u'\n'));
         }},
        {"slide-text-composed-with-the-input-method-is-kept-in-the-edit",
         headedSlide(),
         liveEditorArguments,
         canvasShown, 300,
         inSlideEditor([](const Work& w) {
             // No click after the double-click: the input method meets the page's text on its own.
             const QString met = QStringLiteral("[trace:slides] live editor: the input method meets the text");
             // Composing has to wait for this line: before it, the keys could arrive as plain
             // letters or not at all.
             if (!becomes([&] { return logCount(w, met) > 0; }))
                 return QStringLiteral("the input method never met the page's text after the double-click");
             // Space converts and Return takes the conversion; neither ends the edit.
             if (const QString failed = composeNihongo(w); !failed.isEmpty())
                 return failed;
             QThread::msleep(800);
             // Turned off before the Escape below, which the input method could otherwise keep for
             // itself instead of leaving it to the editor.
             if (!inputMethodOff())
                 return QStringLiteral("the input method did not turn off");
             // A finished edit would have written the file, so the untouched heading shows that
             // the Return which took the conversion did not also close the editor.
             if (propOnDisk(w, 1, "html").toString() != QStringLiteral("<h1>題</h1>"))
                 return "the edit ended while composing: " + propOnDisk(w, 1, "html").toString();
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             const auto html = [&] { return propOnDisk(w, 1, "html").toString(); };
             // After Escape the composed word must be saved next to the heading, which shows that
             // it went into the page's own text and did not replace it.
             return unless(becomes([&] { return html().contains(QStringLiteral("日本語")) && html().contains(QStringLiteral("題")); }),
                           QStringLiteral("the board file does not hold the composed 日本語: ") + html());
         }),
         {}, {}, true},
        {"deck-export-keeps-the-text-of-an-html-slide-from-the-web-engine",
         board({{1, {100, 100, 700, 460}, {{"deck", true}, {"title", "四半期の資料"}}, "frame"},
                {2, {140, 140, 320, 180}, {{"slide", "16:9"}}, "frame", 1},
                {21, {160, 160, 200, 100}, {{"text", "売上の見通し"}}, "note", 2},
                {3, {140, 340, 320, 180}, {{"slide", "16:9"}, {"html", "<h1>四半期の売上</h1><p>前年より伸びた</p>"}}, "frame", 1}}),
         exportArguments(),
         canvasShown, 300,
         [](const Work& w) {
             const QString path = w.root + QStringLiteral("/deck.pdf");
             if (const QString failed = exportTheDeck(w, path); !failed.isEmpty())
                 return failed;
             const QString info = outputOf(QStringLiteral("pdfinfo"), {path}).value_or(QString());
             // Two slides give two pages; the deck frame and the note add none of their own.
             if (!info.contains(QStringLiteral("Pages:           2")))
                 return "the PDF is not a page per slide: " + info;
             // The HTML slide's page is the web engine's PDF of it, its words kept as text.
             const QString text = pdfText(path, 2, 2);
             // The text is taken from page 2, the HTML slide. The words of the note on page 1
             // therefore cannot stand in for it, and both the heading and the paragraph are asked
             // for.
             return unless(text.contains(QStringLiteral("四半期の売上")) && text.contains(QStringLiteral("前年より伸びた")),
                           "the HTML slide's page lacks its words as text: " + text);
         }},
        {"demo-slides-presented-then-right", {},
         {"--project", "{project}", "--script", "demoSlides,presentWindowed,where:presenter.counter"},
         [](const Work& w) {
             // The script has already started the show when the steps begin, so readiness is the
             // counter on the first of three slides and not a canvas.
             return unless(shownBy(w, QStringLiteral("presenter.counter")) == QStringLiteral("1 / 3"),
                           "the presenter does not show \"1 / 3\"");
         },
         300,
         [](const Work& w) {
             // The keys are meant for the project window, and the open presenter's window may hold
             // the activation, so the focus is moved first.
             if (!focusProject(w))
                 return QStringLiteral("no project window to focus");
             if (const QString failed = pressKeys(w, {QStringLiteral("Right")}); !failed.isEmpty())
                 return failed;
             // The step from 1 / 3 to 2 / 3 appears in the presenter's counter although the key
             // went to the other window, which shows that the two are connected in the demo as
             // well.
             return unless(counterReads(w, QStringLiteral("2 / 3")),
                           "Right did not bring the show to \"2 / 3\"");
         }},
    };
}

} // namespace e2e
