// SPDX-License-Identifier: GPL-3.0-or-later
// The end-to-end rows of board editing: notes, texts, tables, databases, diagrams, lanes and styles.
#include "../EndToEndSupport.h"

namespace e2e {

namespace {

// A table of two columns, a header row and the rows 一, 二 and 三, at 300, 300.
std::function<void(const Work&)> headedTableOfThreeRows()
{
    // The frame and the cell sizes agree: four rows of 40 make the height of 160, and two columns
    // of 150 the width of 300. The rows below aim by these numbers. The cell holding 一 spans x 300
    // to 450 and y 340 to 380, so its centre is at 375, 360. Changing the position, rowHeight or
    // widths means changing those clicks as well. The node's id is 1, by which the checks look it
    // up.
    return board({{1,
                   {300, 300, 300, 160},
                   {{"cells", QJsonArray{QJsonArray{"見出し", "値"}, QJsonArray{"一", "1"}, QJsonArray{"二", "2"},
                                         QJsonArray{"三", "3"}}},
                    {"rowHeight", 40},
                    {"widths", QJsonArray{150, 150}}},
                   QStringLiteral("table")}});
}

} // namespace

// A body answers with an empty string when its row passes and with the reason when it fails, so
// each step that can fail returns its text at once and the later steps do not run. Where the
// application needs time to save, the bodies poll the board file with becomes instead of reading
// it once.
QList<Case> boardEditingRows()
{
    // Where a row spells out its own script, the places its body looks up by clickPlace,
    // waitForPlace or whereIs are named there as "where:" entries. A body that looks up one more
    // place needs that name added to the script of the same row.
    return {
        {"keys-place-note-then-undo", {},
         {"--project", "{project}"},
         emptyBoardWritten, 300,
         [](const Work& w) {
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+shift+n")}); !failed.isEmpty())
                 return failed;
             // The note has to be on disk before the undo is pressed. The row starts from an empty
             // board, so without this wait the last check could be met by the file as it was
             // before the note, with nothing undone.
             if (!becomes([&] { return noteOnDisk(w); }))
                 return QStringLiteral("Ctrl+Shift+N put no note into the board file");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+z")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return emptyBoardOnDisk(w); }), "Ctrl+Z did not take the note out of the board file");
         }},
        {"keys-note-typing-saved-while-editing", {},
         {"--project", "{project}", "--script", "where:canvas"},
         emptyBoardShown, 300,
         [](const Work& w) {
             // The keys hold no Escape, so the editor is still open when the file is looked at.
             // The quotes in the searched text make it match a whole JSON string: "hello" is
             // found, while a text that had already grown to "hello world" would not match.
             if (const QString failed = typeWithTool(w, QStringLiteral("n"), typing(QStringLiteral("hello")));
                 !failed.isEmpty())
                 return failed;
             // Saved by the pause in typing, while the edit goes on: the next letters join it.
             if (!becomes([&] { return boardFileHolds(w, {QStringLiteral("\"hello\"")}); }))
                 return QStringLiteral("the typed note text did not reach the board file while editing");
             // Both halves must stand in one string. Had the save closed the editor or moved the
             // caret, the second half would be lost or land elsewhere, and "hello world" would not
             // be in the file.
             return thenBoardHolds(w, pressKeys(w, typing(QStringLiteral(" world")) << QStringLiteral("Escape")),
                                   {QStringLiteral("\"hello world\"")}, "the edit did not go on after the save");
         }},
        {"keys-typed-text-kept-by-closing-the-window-and-quitting-at-once", {},
         {"--project", "{project}", "--script", "where:canvas"},
         emptyBoardShown, 300,
         [](const Work& w) {
             // Needed for the second way only: after Ctrl+Q the process has ended and is started
             // again with these arguments, which repeat the ones the row itself was started with.
             const QStringList arguments{"--project", "{project}", "--script", "where:canvas"};
             // Typed, then the window closes or the application quits a moment later, well
             // before the pause in typing would have saved it.
             struct Way {
                 const char* tool;
                 const char* word;
                 const char* chord;
                 QPoint offset;
             };
             // The order matters. Both ways work on the same board, and the check after Ctrl+Q
             // also asks for "closedtext", which the first way has written. The second way has an
             // offset of 220 upwards, as the board already holds the first text by then.
             const Way ways[] = {{"t", "closedtext", "ctrl+w", {}}, {"n", "quitnote", "ctrl+q", {0, -220}}};
             for (const Way& way : ways) {
                 // Counted before the keys are sent, so that the wait at the end of the pass needs
                 // a further line in the log and is not met by the one from the earlier opening.
                 const int shown = logCount(w, QStringLiteral("[where] canvas "));
                 // The chord travels in the same key list as the word. A check or a wait between
                 // the two would give the pause in typing time to save the text, and the row would
                 // no longer test the closing.
                 if (const QString failed = typeWithTool(w, QLatin1String(way.tool),
                                                         typing(QLatin1String(way.word)) << QLatin1String(way.chord), way.offset);
                     !failed.isEmpty())
                     return failed;
                 const QString saved = QStringLiteral("\"%1\"").arg(QLatin1String(way.word));
                 // Quitting is judged by the end of the process, which must come within 15 seconds
                 // and with exit code 0. Closing the window is judged by the window's
                 // disappearance and then by the file.
                 if (QLatin1String(way.chord) == QLatin1String("ctrl+q")) {
                     if (!w.app->waitFor(15000) || !w.app->endedWithZero())
                         return "Ctrl+Q did not end the application with 0: " + w.app->ending();
                     // Read once, without polling: the process has ended, so it can write nothing
                     // more, and whatever is missing now is lost.
                     if (!boardFileHolds(w, {saved, QStringLiteral("\"closedtext\"")}))
                         return QLatin1String(way.word) + " was lost by quitting: " + boardText(w);
                     // Started again, the board read back from the file.
                     if (const QString failed = w.app->start(arguments); !failed.isEmpty())
                         return failed;
                 } else {
                     if (!becomes([&] { return visibleWindows(QFileInfo(w.project).fileName()).isEmpty(); }))
                         return QStringLiteral("Ctrl+W did not close the project window");
                     if (!becomes([&] { return boardFileHolds(w, {saved}); }))
                         return QLatin1String(way.word) + " was lost by closing the window: " + boardText(w);
                     if (const QString failed = w.app->restart(); !failed.isEmpty())
                         return failed;
                 }
                 // Waits for the reopened canvas before the next pass, which types into it at
                 // once.
                 if (!becomesWithin(30, [&] { return logCount(w, QStringLiteral("[where] canvas ")) > shown; }))
                     return QStringLiteral("the project did not open again");
             }
             return QString();
         }},
        {"keys-new-note-select-all-and-delete", {},
         {"--project", "{project}"},
         emptyBoardWritten, 300,
         [](const Work& w) {
             // The whole sequence goes out in one go, and its end shows where the keys landed.
             // With Ctrl+A ignored, the text would still hold letters of "abc"; with Delete acting
             // on the canvas instead, the note itself would go. Only an emptied editor that then
             // takes "z" leaves "z" as a whole string and no "abc" in the file.
             QStringList keys{QStringLiteral("ctrl+shift+n")};
             keys << typing(QStringLiteral("abc")) << QStringLiteral("ctrl+a") << QStringLiteral("Delete")
                  << QStringLiteral("z") << QStringLiteral("Escape");
             return thenBoardHolds(w, pressKeys(w, keys), {QStringLiteral("\"z\"")},
                                   "Ctrl+A and Delete did not act in the new note's editor", {QStringLiteral("abc")});
         }},
        {"keys-typed-list-start-and-tab", {},
         {"--project", "{project}", "--script", "where:canvas"},
         emptyBoardShown, 300,
         [](const Work& w) {
             QStringList keys = typing(QStringLiteral("- a"));
             keys << QStringLiteral("Tab") << QStringLiteral("Escape");
             // A bullet list whose item went one level in ("◦").
             return thenBoardHolds(w, typeWithTool(w, QStringLiteral("t"), keys),
                                   {QStringLiteral("\"list\": \"bullet\""), QStringLiteral("\\ta")},
                                   "\"- \" and Tab made no indented bullet item");
         }},
        {"keys-table-cells-and-bold", {},
         {"--project", "{project}", "--script", "where:canvas"},
         emptyBoardShown, 300,
         [](const Work& w) {
             // A key on the selected cell opens it; Tab and Return move; Escape leaves; a key
             // replaces the selected cell's text; Ctrl+B makes it bold.
             QStringList keys = typing(QStringLiteral("xy"));
             // Traced: "xy" goes into the first cell, Tab and Return move the selection on, Escape
             // leaves the editor, and "a" opens the cell now selected and replaces its text.
             // Ctrl+B follows while that cell is being edited.
             keys << QStringLiteral("Tab") << QStringLiteral("Return") << QStringLiteral("Escape") << QStringLiteral("a")
                  << QStringLiteral("ctrl+b") << QStringLiteral("Escape");
             if (const QString failed = typeWithTool(w, QStringLiteral("e"), keys); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] {
                               // Both texts are asked for as whole strings. If "a" had gone into
                               // the first cell, "xy" would have been replaced or have become
                               // "xya", and one of the two would be missing.
                               return boardFileHolds(w, {QStringLiteral("\"xy\""), QStringLiteral("\"a\""),
                                                         QStringLiteral("\"bold\": true")});
                           }),
                           "the table's cells and the bold face are not in the board file: " + boardText(w));
         }},
        {"table-bar-bolds-and-a-row-grip-moves-the-row",
         headedTableOfThreeRows(),
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,where:bold,where:tableRowGrips"},
         canvasShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             // A cell clicked: the table's format bar shows above the table.
             clickWith(v.at(375, 360));
             std::optional<QRect> bold;
             // The lambda stores each answer in bold as it polls, so the rectangle that ended the
             // wait is the one used afterwards. If the bar does not come, the cell is clicked once
             // more before the row gives up.
             if (!becomes([&] { return bool(bold = whereIs(w, QStringLiteral("bold"))); })) {
                 clickWith(v.at(375, 360));
                 bold = waitForPlace(w, QStringLiteral("bold"));
             }
             if (!bold)
                 return QStringLiteral("no format bar after a click on a cell");
             // The table's top edge is at y 300 on the board. v.at turns it into a screen
             // position, because the rectangle of the bar's button is in screen coordinates too.
             if (bold->bottom() >= v.at(0, 300).y())
                 return "the format bar is not above the table: " + QString::number(bold->bottom());
             clickWith(bold->center());
             if (!becomes([&] { return boardFileHolds(w, {QStringLiteral("\"bold\": true")}); }))
                 return "\"太字\" did not bold the cell: " + boardText(w);
             // Row 1's grip, 11 points left of the table, carried two rows down.
             if (!waitForPlace(w, QStringLiteral("tableRowGrips")))
                 return QStringLiteral("no row grips beside the selected table");
             // The grip column is at 300 - 11 = 289. Row 1 has its centre at y 360, and two rows
             // of 40 further down is 440, so 442 ends just past the centre of row 3. The order
             // goes from 一, 二, 三 to 二, 三, 一 under the header.
             pressAndCarry(v.at(289, 360), v.at(289, 442));
             releaseButton();
             // Read anew from the file at each call. While the node cannot be found the array is
             // empty, and reading an index past the end of a QJsonArray gives an undefined value,
             // whose string is empty. The poll then simply goes on.
             const auto cells = [&] {
                 const std::optional<QJsonObject> node = nodeOnDisk(w, 1);
                 return node ? node->value("props").toObject().value("cells").toArray() : QJsonArray();
             };
             // The header is row 0, so 一 starts at index 1 and must arrive at index 3.
             return unless(becomes([&] { return cells().at(3).toArray().at(0).toString() == QStringLiteral("一"); }),
                           "the row did not move two rows down: " + QString::fromUtf8(QJsonDocument(cells()).toJson()));
         })},
        {"table-cell-size-from-the-bar-while-typing-is-stored-step-by-step",
         headedTableOfThreeRows(),
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,where:sizeMenu,where:larger,where:20"},
         canvasShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             // Typing in a cell, the size is chosen from the bar's list, then raised twice by "+":
             // each choice lands in the cell, and the bar stays for the next.
             const QPoint cell = v.at(375, 360);
             // The move and both clicks go out in one xdotool command, so no other step of the row
             // comes between the two clicks and they can count as a double click.
             if (!xdotool({QStringLiteral("mousemove"), QString::number(cell.x()), QString::number(cell.y()),
                           QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")}))
                 return QStringLiteral("xdotool could not double-click the cell");
             (void)inputHandledIn(w);
             xdotool({QStringLiteral("key"), QStringLiteral("x")});
             // "一x" shows two things: the double click opened the cell with its text kept, and the
             // caret stood behind that text. A cell that was only selected would have had its text
             // replaced by "x".
             if (!becomes([&] { return boardFileHolds(w, {QStringLiteral("\"一x\"")}); }))
                 return "the typed letter did not reach the cell: " + boardText(w);
             // The compact form is needed for the search: it writes no space after the colon, as
             // in "size":20, while the indented form would put one there. Only the properties of
             // node 1 are searched, so sizes of other parts of the file do not count.
             const auto sized = [&](int size) {
                 const std::optional<QJsonObject> node = nodeOnDisk(w, 1);
                 const QByteArray props = node ? QJsonDocument(node->value("props").toObject()).toJson(QJsonDocument::Compact)
                                               : QByteArray();
                 return props.contains("\"size\":" + QByteArray::number(size));
             };
             // The order is fixed: the entry "20" belongs to the list that the click on sizeMenu
             // opens.
             for (const char* place : {"sizeMenu", "20"})
                 if (const QString failed = clickPlace(w, QLatin1String(place)); !failed.isEmpty())
                     return failed;
             if (!becomes([&] { return sized(20); }))
                 return "20 chosen in the bar's list left the cell's size alone: " + boardText(w);
             // From 20, one step up gives 24 and the next 28. Each size must be on disk before the
             // next click, so a step that was skipped, or two steps stored as one, makes the row
             // fail at the size concerned.
             for (const int size : {24, 28}) {
                 if (const QString failed = clickPlace(w, QStringLiteral("larger")); !failed.isEmpty())
                     return failed;
                 if (!becomes([&] { return sized(size); }))
                     return QStringLiteral("\"+\" did not raise the cell's size to %1: ").arg(size) + boardText(w);
             }
             return QString();
         })},
        {"er-pasted-schema-shows-every-table-name", board({}), canvasArguments, canvasShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             QFile schema(wexly::build::sourceTree("/third_party/debian-schemas/roundcube/mysql.sql"));
             if (!schema.open(QIODevice::ReadOnly))
                 return QStringLiteral("no third_party/debian-schemas/roundcube/mysql.sql");
             QGuiApplication::clipboard()->setText(QString::fromUtf8(schema.readAll()));
             // This process owns the clipboard's text, and under X11 the owner hands it over from
             // its event loop when another program pastes. For that reason the row spins events
             // here and in the wait after Ctrl+V. A plain sleep there could leave the application
             // waiting for the text.
             spinEvents(300);
             // The canvas takes the keys; Ctrl+V pastes the schema as tables.
             if (const QString failed = dismissStartPanel(w); !failed.isEmpty())
                 return failed;
             xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
             QElapsedTimer waited;
             waited.start();
             // Ends as soon as 17 entities are on disk, or after 15 seconds. The count is taken
             // again afterwards, so a timeout shows up as the number of tables reached.
             while (nodesOnDisk(w, QStringLiteral("entity")).size() < 17 && waited.elapsed() < 15000)
                 spinEvents(100);
             const QList<std::pair<QString, QRectF>> tables = nodesOnDisk(w, QStringLiteral("entity"));
             if (tables.size() != 17)
                 return QStringLiteral("%1 tables on disk after pasting the schema, not 17").arg(tables.size());
             xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
             // Every header on screen shows its name: ink between the paddings of the header row.
             // The hand tool brings the tables above and below into view, a few at a time.
             QStringList checked;
             // Positive values carry the canvas down and show what lies above. Summed up, the
             // passes look at the offsets 0, 600, 1200, -600 and -1200: two steps up, one long way
             // back past the start, and one further down. The closing 0 moves nothing and only
             // lets the last position be checked.
             const QList<int> pans{600, 600, -1800, -600, 0};
             for (const int pan : pans) {
                 parkPointer(v);
                 QThread::msleep(600);
                 // Read again on each pass, since the carry before it has moved the board. The
                 // view handed to the body would still map the tables to where they were before
                 // the first pan.
                 const std::optional<View> now = viewport(w);
                 const std::optional<QRect> canvas = whereIs(w, QStringLiteral("canvas"));
                 if (!now || !canvas)
                     return QStringLiteral("no viewport after the paste");
                 for (const auto& [title, frame] : tables) {
                     if (title.isEmpty())
                         return QStringLiteral("a pasted table has no title on disk");
                     // The strip where the name is drawn: 12 in from the left, 8 down and 20 high.
                     // Its width is capped at 80 but shrinks with a narrow table, so that a frame
                     // 90 wide is searched over 66 and not beyond its right padding.
                     const QRect header =
                         now->rect(frame.x() + 12, frame.y() + 8, std::min(frame.width() - 24, 80.0), 20);
                     // A header counts only when it lies wholly in the canvas, less a strip of 60
                     // at the top and 100 at the bottom. One that is cut off is no failure, as a
                     // later pan can bring it in. A title already checked is passed over, which
                     // keeps the final count one per title.
                     if (checked.contains(title) || !canvas->adjusted(0, 60, 0, -100).contains(header))
                         continue;
                     checked.append(title);
                     // A point in the header's left padding, 5 in from the edge, while the
                     // searched strip starts at 12. It gives the colour of the bare header, from
                     // which the pixels of the name are told apart.
                     const QPoint ground = now->at(frame.x() + 5, frame.y() + 18);
                     if (const int ink = inkPixels(header, ground); ink < 12)
                         return QStringLiteral("the header of %1 shows no name (%2 pixels of ink)").arg(title).arg(ink);
                 }
                 if (pan == 0)
                     break;
                 if (const QString failed = pressKeys(w, {QStringLiteral("h")}); !failed.isEmpty())
                     return failed;
                 const QPoint middle = canvas->center();
                 // Half the distance lies on each side of the canvas's middle: for 600 the pointer
                 // goes from 300 above it to 300 below, and for -1800 from 900 below to 900 above.
                 pressAndCarry(middle - QPoint(0, pan / 2), middle + QPoint(0, pan / 2));
                 releaseButton();
             }
             // Headers that stay off screen are passed over silently above. This lower bound of 12
             // out of 17 keeps the row from passing with few or no names looked at.
             return unless(checked.size() >= 12,
                           QStringLiteral("only %1 pasted tables came on screen: %2").arg(checked.size()).arg(checked.join(u' ')));
         })},
        {"er-column-edit-keeps-the-column", cacheMessagesBoard(), canvasArguments, canvasShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             // The name of the column "uid integer", row 1 under the 36-point header.
             xdotool(QStringList{QStringLiteral("mousemove")} + point(v.at(360, 300 + 36 + 26 + 13)) +
                     QStringList{QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
             (void)inputHandledIn(w);
             // End puts the caret behind the old name, so the two characters turn "uid" into
             // "uid_y" instead of replacing it, and Return commits the edit.
             if (const QString failed = pressKeys(w, {QStringLiteral("End"), QStringLiteral("underscore"), QStringLiteral("y"),
                                                      QStringLiteral("Return")});
                 !failed.isEmpty())
                 return failed;
             const auto columns = [&] { return propOnDisk(w, 1, "columns").toArray(); };
             // The type is compared together with the name. An edit that stored the typed text as
             // the whole column and dropped "integer" would otherwise pass.
             const auto holds = [&] {
                 const QJsonObject second = columns().at(1).toObject();
                 return second.value("name").toString() == "uid_y" && second.value("type").toString() == "integer";
             };
             if (!becomes(holds))
                 return "the column is not uid_y integer on disk: " + propText(w, 1, "columns");
             // Read once, as the edit has reached the file by now. The first column and the
             // table's own title must have come through the edit.
             return unless(propOnDisk(w, 1, "title").toString() == "cache_messages" && columns().size() == 2,
                           "the table's name or columns changed: " + boardText(w));
         })},
        {"style-icon-picker-stores-star",
         board({{1, {400, 300, 160, 120}, {{"shape", "rect"}, {"text", "形"}}, QStringLiteral("shape")}}),
         {"--project", "{project}", "--script",
          "closePanels,where:canvas,watchViewport,where:iconPicker,where:iconPicker.query,where:iconPicker.grid"},
         canvasShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             // The middle of the shape: 400 + 160 / 2 and 300 + 120 / 2. Selecting it brings up
             // the bar that holds the icon button.
             clickWith(v.at(480, 360));
             if (const QString failed = clickPlaces(w, {{"iconPicker", "no icon button in the shape's bar"}}, clickAt);
                 !failed.isEmpty())
                 return failed;
             // The picker opens with the keys in its search field: the word is typed at once.
             if (!waitForPlace(w, QStringLiteral("iconPicker.query")))
                 return QStringLiteral("the icon picker did not open");
             if (const QString failed = pressKeys(w, typing(QStringLiteral("star"))); !failed.isEmpty())
                 return failed;
             (void)inputHandledIn(w);
             // The grid is looked up only after the whole word has been sent and inputHandledIn
             // has returned. Clicked too early, the first cell could still show the match for a
             // part of the word, or the list as it was before the search.
             const std::optional<QRect> grid = waitForPlace(w, QStringLiteral("iconPicker.grid"));
             // The first cell holds the best match.
             if (!grid || !clickAt(grid->topLeft() + QPoint(16, 16)))
                 return QStringLiteral("no icon grid");
             const auto icon = [&] {
                 const std::optional<QJsonObject> node = nodeOnDisk(w, 1);
                 return node ? node->value("props").toObject().value("icon").toString() : QString();
             };
             return unless(becomes([&] { return icon() == u"star"; }), "the shape's icon on disk is \"" + icon() + '"');
         })},
        {"style-arrange-row-previews-then-arranges",
         board({{1, {100, 300, 160, 96}, {{"text", "一"}}}, {2, {600, 500, 160, 96}, {{"text", "二"}}},
                {3, {1100, 380, 160, 96}, {{"text", "三"}}}}),
         {"--project", "{project}", "--script",
          "closePanels,where:canvas,watchViewport,where:arrangement,where:arrangement.row,where:arrangement.panel"},
         canvasShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             // The press starts on empty canvas, left of and above the first note, and the carry
             // ends past the last one. The notes cover x 100 to 1260 and y 300 to 596, so the band
             // from 60, 250 to 1300, 640 encloses all three.
             pressAndCarry(v.at(60, 250), v.at(1300, 640));
             releaseButton();
             if (const QString failed = clickPlaces(w, {{"arrangement", "no 整列 button for three notes"}}, clickAt);
                 !failed.isEmpty())
                 return failed;
             const std::optional<QRect> row = waitForPlace(w, QStringLiteral("arrangement.row"));
             const std::optional<QRect> panel = waitForPlace(w, QStringLiteral("arrangement.panel"));
             if (!row || !panel)
                 return QStringLiteral("the arrangement popover did not open");
             // The row puts the second and third notes at x 284 and 468 on the first one's top:
             // empty canvas now; the preview is looked for where the popover does not cover it.
             QList<QRect> places;
             // The notes are 160 wide and the row sets them 24 apart: 100 + 160 + 24 = 284, and
             // 284 + 160 + 24 = 468. A change of that gap has to be made here and in the frames
             // compared at the end.
             for (const QRect& r : {v.rect(284, 300, 160, 96), v.rect(468, 300, 160, 96)}) {
                 // The popover is widened by 12 on each side, so that a change at its rim is not
                 // counted as the preview.
                 if (!r.intersects(panel->adjusted(-12, -12, 12, 12)))
                     places.append(r);
             }
             if (places.isEmpty())
                 return QStringLiteral("the popover covers every place of the preview");
             // Taken before the pointer moves onto the row entry, because the hover is what draws
             // the preview. The images stay in step with places by index.
             QList<QImage> before;
             for (const QRect& r : places)
                 before.append(grabScreen(r));
             moveTo(row->center());
             QThread::msleep(400);
             int drawn = 0;
             // The largest change over the places is kept, so a preview seen in one of them is
             // enough when the popover hides the other.
             for (qsizetype i = 0; i < places.size(); ++i)
                 drawn = std::max(drawn, changedPixels(before[i], grabScreen(places[i])));
             if (drawn < 20)
                 return QStringLiteral("hovering 横に並べる drew no preview (%1 pixels)").arg(drawn);
             if (!clickAt(row->center()))
                 return QStringLiteral("xdotool could not click 横に並べる");
             // The first note must not have moved, as the row is lined up on it. A frame that
             // cannot be read is an empty optional, which equals no rectangle, so the poll goes
             // on.
             const auto arranged = [&] {
                 return frameOnDisk(w, 1) == QRectF(100, 300, 160, 96) && frameOnDisk(w, 2) == QRectF(284, 300, 160, 96) &&
                        frameOnDisk(w, 3) == QRectF(468, 300, 160, 96);
             };
             return unless(becomes(arranged), "the notes were not put in a row: " + text(frameOnDisk(w, 2).value_or(QRectF())) +
                                                  ' ' + text(frameOnDisk(w, 3).value_or(QRectF())));
         })},

        {"mode-swimlane-drag-then-add-card", board({{1, {1000, 700, 120, 60}, {{"text", "離れた付箋"}}}}),
         {"--project", "{project}", "--script",
          "closePanels,where:canvas,watchViewport,where:mode.swimlane,where:modeAdd.担当*"},
         canvasShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             parkPointer(v);
             if (const QString failed = pressKeys(w, {QStringLiteral("m")}); !failed.isEmpty())
                 return failed;
             std::optional<QRect> row = waitForPlace(w, QStringLiteral("mode.swimlane"));
             if (!row) {
                 // Seen once on a loaded two-core machine: the key found no keyboard focus on the
                 // canvas. A click on empty canvas gives it the keyboard, as a person would.
                 clickWith(v.at(100, 700));
                 parkPointer(v);
                 if (const QString failed = pressKeys(w, {QStringLiteral("m")}); !failed.isEmpty())
                     return failed;
                 row = waitForPlace(w, QStringLiteral("mode.swimlane"));
             }
             if (!row)
                 return QStringLiteral("M showed no swimlane row");
             clickWith(row->center());
             parkPointer(v);
             // Exactly the rectangle the drag spans, grabbed with the pointer parked and before
             // the button goes down, so that what differs afterwards comes from the drag.
             const QRect area = v.rect(200, 150, 600, 400);
             const QImage before = grabScreen(area);
             if (!pressAndCarry(v.at(200, 150), v.at(800, 550)))
                 return QStringLiteral("xdotool could not drag");
             // The button is still down here: pressAndCarry leaves it pressed, and the sketch
             // exists only during the drag. Grabbed after the release, the picture would show the
             // finished swimlane instead.
             const int sketch = changedPixels(before, grabScreen(area));
             releaseButton();
             if (sketch < 400)
                 return QStringLiteral("the drag drew no sketch (%1 pixels changed)").arg(sketch);
             // 600 × 400: two steps along, three lanes across.
             if (!becomes([&] {
                     return boardFileHolds(w, {QStringLiteral("\"swimlane\""), QStringLiteral("\"担当 A|担当 B|担当 C\""),
                                               QStringLiteral("\"工程 1|工程 2\"")});
                 }))
                 return "no swimlane of three lanes and two steps on disk: " + boardText(w);
             // Inside the first cell, past the lane and step headers.
             moveTo(v.at(380, 240));
             // Both moves stay within the same cell, whose plus is shown only while the pointer
             // hovers over it. The place is therefore asked for afterwards, under the same name as
             // in the row's script, star included.
             moveTo(v.at(390, 250));
             if (const QString failed = clickPlaces(w, {{"modeAdd.担当*", "the hovered cell showed no plus"}});
                 !failed.isEmpty())
                 return failed;
             return unless(becomes([&] {
                               // The strings are left open at the end, without a closing quote, so
                               // a card in any of the lanes and steps is accepted. What counts is
                               // that it carries both.
                               return boardFileHolds(w, {QStringLiteral("\"lane\": \"担当 "), QStringLiteral("\"step\": \"工程 ")});
                           }),
                           "the plus added no card with a lane and a step: " + boardText(w));
         })},
        {"mode-lane-header-rename-then-undo",
         board({{1, {200, 150, 560, 390},
                 {{"mode", "swimlane"}, {"layout", "lanes"}, {"direction", "right"}, {"lanes", "担当 A|担当 B"},
                  {"steps", "工程 1|工程 2"}, {"laneSizes", QJsonArray{160, 160}}, {"stepSizes", QJsonArray{200, 200}}},
                 QStringLiteral("frame")}}),
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,where:mode.headerEditor"},
         canvasShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             // The left header of the first lane.
             xdotool(QStringList{QStringLiteral("mousemove")} + point(v.at(260, 280)) +
                     QStringList{QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
             // Typing waits for the editor: on a loaded machine it can open well after the click.
             if (!waitForPlace(w, QStringLiteral("mode.headerEditor")))
                 return QStringLiteral("a double click on the lane header opened no editor");
             QThread::msleep(200);
             // Selects the old name so that the typed one replaces it. Without this, the new
             // letters would join 担当 A and the search for the bare new name would fail.
             if (!xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}))
                 return QStringLiteral("xdotool could not select the name");
             if (!typeText(QStringLiteral("設計"), 60))
                 return QStringLiteral("xdotool could not type the name");
             if (!xdotool({QStringLiteral("key"), QStringLiteral("Return")}))
                 return QStringLiteral("xdotool could not type the name");
             // The lanes are kept as one string with bars between the names. The expected text
             // therefore also shows that the second lane kept its name and its place.
             if (!becomes([&] { return boardFileHolds(w, {QStringLiteral("\"設計|担当 B\"")}); }))
                 return "the lane was not renamed on disk: " + boardText(w);
             // The new name must be gone as well as the old one back, and one undo has to do it.
             // If each typed letter were a step of its own, a single Ctrl+Z would leave part of 設計
             // behind.
             return keysSavedElseShow(w, {QStringLiteral("ctrl+z")}, {QStringLiteral("\"担当 A|担当 B\"")},
                                      "one Ctrl+Z did not bring the old name back", {QStringLiteral("設計")});
         })},
        {"appearance-shadow-opacity-fill-steps",
         board({{1, {300, 300, 180, 96}, {{"text", "一"}}}, {2, {560, 300, 180, 96}, {{"text", "二"}}}}),
         {"--project", "{project}", "--script",
          "closePanels,where:canvas,watchViewport,where:board.appearanceShelf,where:appearance.shadow.strong,"
          "where:appearance.opacity,where:appearance.fill,where:style.colorCode"},
         canvasShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             // The centres of the two notes: 300 + 90 and 560 + 90 across, 300 + 48 down. The
             // second click holds Shift, which adds its note to the selection instead of replacing
             // the first.
             clickWith(v.at(390, 348));
             clickWith(v.at(650, 348), {QStringLiteral("shift")});
             if (const QString failed = clickPlaces(w, {{"board.appearanceShelf", "two notes showed no appearance shelf"},
                                                        {"appearance.shadow.strong", "the shelf opened no panel with 強い"}});
                 !failed.isEmpty())
                 return failed;
             // The notes start without shadow, opacity or fill, so a count of 2 means that both
             // have the property and 0 that neither has. A count of 1 would mean the change
             // reached only one of the selected notes.
             const auto count = [&](const char* text) { return occurrencesOnDisk(w, QString::fromUtf8(text)); };
             if (!becomes([&] { return count("\"shadow\"") == 2; }))
                 return "強い did not shadow both notes: " + boardText(w);
             const std::optional<QRect> slider = waitForPlace(w, QStringLiteral("appearance.opacity"));
             if (!slider)
                 return QStringLiteral("no opacity slider");
             const int y = slider->center().y();
             // Starts 5 pixels inside the right end and stops at two fifths of the width. On a
             // slider 200 wide whose left edge is at 100, that is from near the right end to 100 +
             // 80 = 180.
             pressAndCarry(QPoint(slider->right() - 5, y), QPoint(slider->left() + slider->width() * 2 / 5, y));
             releaseButton();
             if (!becomes([&] { return count("\"opacity\"") == 2; }))
                 return "the slider did not set both notes' opacity: " + boardText(w);
             if (const QString failed = clickPlaces(w, {{"appearance.fill", "no fill well"},
                                                        {"style.colorCode", "the fill well opened no code field"}});
                 !failed.isEmpty())
                 return failed;
             // The field already holds a code, so it is selected first and the typed one replaces
             // it. The file is expected to hold the code in capitals with a number sign, whatever
             // way it was typed.
             xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
             if (!typeLine(QStringLiteral("e5484d")))
                 return QStringLiteral("xdotool could not type the code");
             if (!becomes([&] { return count("\"fill\": \"#E5484D\"") == 2; }))
                 return "the code did not fill both notes with #E5484D: " + boardText(w);
             // Two presses of Escape, each with time to take effect, back out of the code field
             // and the panel before the undo begins. A text field that still had the keys could
             // take Ctrl+Z as an undo of its own typing.
             xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
             QThread::msleep(300);
             xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
             QThread::msleep(300);
             // Three steps: the fill, the whole drag, then the shadow of both.
             const auto undo = [&] { return pressKeys(w, {QStringLiteral("ctrl+z")}); };
             if (const QString failed = undo(); !failed.isEmpty())
                 return failed;
             // The opacity must still be there. An undo that took back the fill and the drag
             // together would pass a check of the fill alone.
             if (!becomes([&] { return count("#E5484D") == 0 && count("\"opacity\"") == 2; }))
                 return "the first Ctrl+Z did not take back the fill alone: " + boardText(w);
             if (const QString failed = undo(); !failed.isEmpty())
                 return failed;
             // The carry sends the slider through many positions, yet one undo must remove the
             // opacity from both notes. If each position were a step, an older opacity would still
             // be in the file.
             if (!becomes([&] { return count("\"opacity\"") == 0 && count("\"shadow\"") == 2; }))
                 return "the second Ctrl+Z did not take back the whole drag: " + boardText(w);
             if (const QString failed = undo(); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return count("\"shadow\"") == 0; }),
                           "the third Ctrl+Z did not take back both shadows: " + boardText(w));
         })},
        {"database-button-places-another-view-and-a-new-database", structuredBoard,
         {"--project", "{project}", "--script",
          "closePanels,where:canvas,watchViewport,where:database.add,where:tool.11,where:課題,where:新しいデータベース"},
         structuredShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             // A view is a node of the kind "database", while the databases themselves stand in a
             // list of their own. Counting both tells the cases apart: another view of the same
             // database raises only the first number, a new database raises both.
             const auto views = [&] {
                 int count = 0;
                 for (const QJsonValue& node : boardOnDisk(w).value("nodes").toArray())
                     count += node.toObject().value("kind") == QStringLiteral("database") ? 1 : 0;
                 return count;
             };
             // The button lists the board's database: choosing it places a second view of it.
             for (const char* place : {"tool.11", "課題"}) {
                 // The tool's button comes first, as it opens the list that holds the second
                 // place.
                 if (const QString failed = clickPlace(w, QString::fromUtf8(place)); !failed.isEmpty())
                     return failed;
             }
             // Starting from one view of one database, this step must give two views of one. It is
             // waited for before the button is used again.
             if (!becomes([&] { return views() == 2 && countOnDisk(w, "databases") == 1; }))
                 return QStringLiteral("課題 from the database button left %1 views of %2 databases").arg(views()).arg(countOnDisk(w, "databases"));
             // "新しいデータベース" arms the tool; a press on the board places one there.
             for (const char* place : {"tool.11", "新しいデータベース"}) {
                 if (const QString failed = clickPlace(w, QString::fromUtf8(place)); !failed.isEmpty())
                     return failed;
             }
             clickWith(v.at(1250, 700));
             // Now three views of two databases, and the new one is recognised by the title it is
             // given when made.
             return unless(becomes([&] { return views() == 3 && countOnDisk(w, "databases") == 2 &&
                                                boardFileHolds(w, {QStringLiteral("無題のデータベース")}); }),
                           QStringLiteral("新しいデータベース and a press left %1 views of %2 databases").arg(views()).arg(countOnDisk(w, "databases")));
         })},
        {"board-with-a-stray-select-value-opens-and-stays-the-last-board",
         [](const Work& w) {
             // The card's database holds a record whose select value names no option.
             QJsonObject file = structuredFile(QStringLiteral("設計"), 1);
             // Qt's JSON types behave as values, so each level taken out here is a copy. The
             // records go into the database, the database back into the array and the array back
             // into the file; leaving out one of these steps would write the board without the
             // stray value.
             QJsonArray databases = file.value("databases").toArray();
             QJsonObject database = databases.first().toObject();
             database.insert("records", QJsonArray{QJsonObject{{"id", "r1"}, {"title", "設計"},
                                                               {"values", QJsonObject{{"status", "廃止された状態"}}}}});
             databases[0] = database;
             file.insert("databases", databases);
             // The folder must exist first, because opening a QFile for writing creates the file
             // but not the folders above it.
             QDir().mkpath(w.project + QStringLiteral("/.tessary/boards"));
             QFile board(fixturePath(w));
             if (board.open(QIODevice::WriteOnly))
                 board.write(QJsonDocument(file).toJson());
             QFile manifest(w.project + QStringLiteral("/.tessary/project.json"));
             // The manifest names the same board in its order and as the last one. The check
             // afterwards compares lastBoardID with this starting value.
             if (manifest.open(QIODevice::WriteOnly))
                 manifest.write(QJsonDocument(QJsonObject{{"boardOrder", QJsonArray{fixtureBoard}}, {"excludedPatterns", QJsonArray{}},
                                                          {"instructions", ""}, {"lastBoardID", fixtureBoard}})
                                    .toJson());
         },
         structuredArguments, structuredShown, 1500, {},
         [](const Work& w) {
             // The board opened (its card was on screen); the project keeps it as the last board
             // and no other board was made in its place.
             const QJsonObject manifest =
                 QJsonDocument::fromJson(readAll(w.project + QStringLiteral("/.tessary/project.json"))).object();
             if (manifest.value("lastBoardID").toString() != fixtureBoard)
                 return "project.json moved lastBoardID to " + manifest.value("lastBoardID").toString();
             // One board file means no replacement was made next to it. The stray value must still
             // be found in the file, so a load that tidied it away and saved the result would fail
             // here.
             return unless(boardFileCount(w) == 1 && occurrencesOnDisk(w, QStringLiteral("廃止された状態")) >= 1,
                           QStringLiteral("%1 board files, the stray value kept %2 times").arg(boardFileCount(w))
                               .arg(occurrencesOnDisk(w, QStringLiteral("廃止された状態"))));
         }},
        {"database-add-title-then-undo", structuredBoard, structuredArguments, structuredShown, 300,
         [](const Work& w) {
             // This body takes only the Work, unlike those wrapped in onFocusedCanvas, so it reads
             // the view and focuses the window itself. In cardCell, records and value columns
             // count from 0 and -1 stands for the title: (1, -1) is the second record's title, (0,
             // 1) the first record's second value.
             const View v = *viewport(w);
             const std::optional<QRect> add = whereIs(w, QStringLiteral("database.add"));
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             if (!clickWith(add->center()))
                 return QStringLiteral("xdotool could not click database.add");
             if (!becomes([&] { return recordsOnDisk(w).size() == 2; }))
                 return "database.add added no record: " + boardText(w);
             // The new record's title, the second row; Return commits it.
             clickWith(cardCell(v, 1, -1));
             (void)inputHandledIn(w);
             if (const QString failed = pressKeys(w, typing(QStringLiteral("Launch")) << QStringLiteral("Return"));
                 !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return recordsOnDisk(w).at(1).toObject().value("title").toString() == "Launch"; }))
                 return "the typed title is not in the board file: " + boardText(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+z")}); !failed.isEmpty())
                 return failed;
             // The record must still be there with an empty title. Adding it and naming it are two
             // steps, and the first undo may take back only the name; the second then removes the
             // record.
             if (!becomes([&] {
                     return recordsOnDisk(w).size() == 2 && recordsOnDisk(w).at(1).toObject().value("title").toString().isEmpty();
                 }))
                 return "Ctrl+Z did not undo the title: " + boardText(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+z")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return recordsOnDisk(w).size() == 1; }), "Ctrl+Z did not undo the added record");
         }},
        {"database-impossible-date-shows-the-date-message", structuredBoard, structuredArguments, structuredShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             parkPointer(v);
             // A starting point for the later check: the 20 pixels asked for after the edit prove
             // something only if none were there before.
             if (waitingPixels(v) > 0)
                 return QStringLiteral("a banner shows before any edit");
             // The date cell of the first record: the second value column.
             clickWith(cardCell(v, 0, 1));
             (void)inputHandledIn(w);
             // Selects the date already in the cell, so the typed one replaces it. February has no
             // 30th day, so the text has the form of a date but names none.
             QStringList keys{QStringLiteral("ctrl+a")};
             keys << typing(QStringLiteral("2025-02-30")) << QStringLiteral("Return");
             if (const QString failed = pressKeys(w, keys); !failed.isEmpty())
                 return failed;
             parkPointer(v);
             if (!becomes([&] { return waitingPixels(v) >= 20; }))
                 return QStringLiteral("no banner in the colour of waiting after an impossible date");
             // Looked at after the banner has appeared, when the refusal has been decided. The old
             // date must be kept as well, since an edit that cleared the cell would also leave the
             // impossible one out.
             return unless(boardFileHolds(w, {QStringLiteral("\"2026-04-01\"")}, {QStringLiteral("2025-02-30")}),
                           "the impossible date reached the board file: " + boardText(w));
         })},
        {"database-refused-date-leaves-no-ghost", structuredBoard, structuredArguments, structuredShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             parkPointer(v);
             // The date column right of where its text ends, over the header and the rows
             // below it; the banner moves the rows down under it.
             const QRect clear = v.rect(40 + 14 + 240 + 180 + 90, 40 + 28 + 49 + 40 + 4, 80, 32 + 40 * 2);
             // Adds up to 650, 195, while the searched area spans x 564 to 644 and y 161 to 273.
             // The sample is thus taken 6 to the right of that area, level with its upper part,
             // and gives the bare background to compare with.
             const QPoint ground = v.at(40 + 14 + 240 + 180 + 176, 40 + 28 + 49 + 40 + 32 + 6);
             clickWith(cardCell(v, 0, 1));
             (void)inputHandledIn(w);
             QStringList keys{QStringLiteral("ctrl+a")};
             // Return is left out on purpose: the first look is taken while the editor is still
             // open, and the refusal comes only with the Return sent afterwards.
             keys << typing(QStringLiteral("2025-02-30"));
             if (const QString failed = pressKeys(w, keys); !failed.isEmpty())
                 return failed;
             // A fixed wait, because the check is for something absent. Polling would succeed on
             // the first look, before a wrong drawing had time to appear.
             QThread::msleep(400);
             if (const int ink = inkPixels(clear, ground); ink > 0)
                 return QStringLiteral("%1 pixels of other cells show beside the typed date").arg(ink);
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             parkPointer(v);
             if (!becomes([&] { return waitingPixels(v) >= 20; }))
                 return QStringLiteral("no banner in the colour of waiting after an impossible date");
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape"), QStringLiteral("a"), QStringLiteral("b")});
                 !failed.isEmpty())
                 return failed;
             QThread::msleep(600);
             // The same area and background as before, now after Escape has given up the refused
             // edit and two more letters have been pressed. No pixel may remain of what the editor
             // had drawn there.
             if (const int ink = inkPixels(clear, ground); ink > 0)
                 return QStringLiteral("%1 pixels of an editor's patch stay after the refusal").arg(ink);
             return unless(boardFileHolds(w, {QStringLiteral("\"2026-04-01\"")}, {QStringLiteral("2025-02-30")}),
                           "the impossible date reached the board file: " + boardText(w));
         })},
        {"chart-bar-follows-an-edited-value", structuredBoard, structuredArguments, structuredShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             parkPointer(v);
             // The chart's plot, where the bars stand.
             const QRect plot = v.rect(880, 250, 260, 150);
             const QImage before = grabScreen(plot);
             // The table's cell "3": select the table, then the cell; a key replaces its text.
             clickWith(v.at(1085, 100));
             clickWith(v.at(1085, 100));
             (void)inputHandledIn(w);
             // The cell is stored as text, so the new value is searched for with its quotes. It
             // has to be saved before the chart is compared, which separates an edit that failed
             // from a chart that did not follow it.
             if (const QString failed = keysSavedElseShow(w, {QStringLiteral("9"), QStringLiteral("Return"), QStringLiteral("Escape")},
                                                          {QStringLiteral("\"9\"")}, "the edited value is not in the board file");
                 !failed.isEmpty())
                 return failed;
             // The pointer goes back to where it was when the first picture was taken, so that
             // neither it nor a hover adds to the difference.
             parkPointer(v);
             return unless(becomes([&] { return changedPixels(before, grabScreen(plot)) >= 30; }),
                           "the chart's bars did not change with the value");
         })},
        {"database-title-refused-after-an-outside-rewrite", structuredBoard, structuredArguments, structuredShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             parkPointer(v);
             clickWith(cardCell(v, 0, -1));
             (void)inputHandledIn(w);
             // The list ends without Return: the title is still being edited when the file changes
             // underneath it, and that is the state this row needs.
             if (const QString failed = pressKeys(w, QStringList{QStringLiteral("End")} + typing(QStringLiteral("Draft")));
                 !failed.isEmpty())
                 return failed;
             // Another program replaces the file while the title is being typed.
             if (!rewriteOutside(w, structuredFile(QStringLiteral("外部"), 2)))
                 return QStringLiteral("could not rewrite the board file");
             // Time for the watcher to report the file and the board to be read again.
             QThread::msleep(2500);
             // Commits a title that was begun on the board as it was before the outside change.
             // The banner must refuse it instead of writing it over the new content.
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             parkPointer(v);
             if (!becomes([&] { return waitingPixels(v) >= 20; }))
                 return QStringLiteral("Return showed no refusal in the banner");
             // Leaves time for a late save. The file is then read once, and a "Draft" that arrived
             // just after the banner would otherwise go unnoticed.
             QThread::msleep(500);
             return unless(boardFileHolds(w, {QStringLiteral("\"外部\"")}, {QStringLiteral("Draft")}),
                           "the outside title did not stay: " + boardText(w));
         })},
        {"relation-end-picker-sets-zero-or-many", structuredBoard, relationArguments, structuredShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             // The relation's line between the two entities, level with their title rows.
             clickWith(v.at(360, 536));
             if (const QString failed = clickPlace(w, QStringLiteral("cardinality.end")); !failed.isEmpty())
                 return "the relation showed no end picker: " + failed;
             if (const QString failed = clickPlace(w, QStringLiteral("cardinality.zero_or_many")); !failed.isEmpty())
                 return "the end picker opened no list: " + failed;
             // Must be on disk before the undo is pressed, since "many" is also the value the
             // relation starts with and the check after Ctrl+Z could be met by the unchanged file.
             if (!becomes([&] { return boardFileHolds(w, {QStringLiteral("\"toEnd\": \"zero_or_many\"")}); }))
                 return "0..N did not reach the board file: " + boardText(w);
             return keysSavedElseShow(w, {QStringLiteral("ctrl+z")}, {QStringLiteral("\"toEnd\": \"many\"")},
                                      "Ctrl+Z did not bring the end back");
         })},
        {"database-lane-drag-moves-a-record-then-undo", structuredBoard, structuredArguments, structuredShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             // The view picker's trailing half, "スイムレーン", beside the view menu.
             clickWith(v.at(40 + 670, 40 + 46));
             if (!becomes([&] { return propOnDisk(w, 1, "view").toString() == "lanes"; }))
                 return "スイムレーン did not switch the view: " + boardText(w);
             parkPointer(v);
             // Rows by 状態: 未分類, then 未着手 holding the record. Its handle, carried into 未分類.
             pressAndCarry(v.at(40 + 154, 40 + 291), v.at(40 + 236, 40 + 200));
             releaseButton();
             const auto status = [&] {
                 const QJsonArray records = recordsOnDisk(w);
                 return records.isEmpty() ? QStringLiteral("?")
                                          : records.first().toObject().value("values").toObject().value("status").toString();
             };
             if (!becomes([&] { return status().isEmpty(); }))
                 return "the drag did not move the record to 未分類: " + boardText(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+z")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return status() == "todo"; }))
                 return "Ctrl+Z did not move the record back: " + boardText(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+z")}); !failed.isEmpty())
                 return failed;
             // Switching the view is an undo step of its own, below the move. The second Ctrl+Z
             // therefore brings back the table and not an earlier state of the record.
             return unless(becomes([&] { return propOnDisk(w, 1, "view").toString() == "table"; }),
                           "Ctrl+Z did not switch the view back: " + boardText(w));
         })},
        {"version-history-names-a-version-and-restores-it-undoably",
         board({{1, {500, 300, 160, 120}, {{"text", "最初の付箋"}}, "note"}}),
         {"--project", "{project}", "--script",
          "closePanels,where:canvas,watchViewport,where:history.name,where:history.row,where:history.restore,"
          "where:history.confirmRestore,where:history.close,followFocus"},
         canvasShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             // "バージョン履歴…" is third from the end of the board menu's enabled items, with
             // nothing selected.
             const QStringList fromTheEnd(3, QStringLiteral("Up"));
             if (const QString failed = pressKeys(w, menuKeys(boardMenu, fromTheEnd)); !failed.isEmpty())
                 return failed;
             // The sheet is laid out as it comes; under load its field can hold still long enough to
             // look placed and then move, and the click lands beside it: it is clicked again until
             // it has the keys.
             const auto nameHasKeys = [&] { return focusNow(w) == QLatin1String("history.name"); };
             // The loop has no condition of its own. It ends when the field has the keys, or with
             // a failure after the third click, when attempt is 2.
             for (int attempt = 0;; ++attempt) {
                 if (const QString failed = clickPlace(w, QStringLiteral("history.name")); !failed.isEmpty())
                     return failed;
                 if (becomesWithin(10, nameHasKeys))
                     break;
                 if (attempt == 2)
                     return "the version name field never took the keys: " + focusNow(w);
             }
             // Goes to whatever has the focus, so it relies on the loop above having seen the name
             // field hold it.
             if (const QString failed = typeIntoFocus(QStringLiteral("first")); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return whereIs(w, QStringLiteral("history.row")).has_value(); }))
                 return QStringLiteral("the named version is not listed");
             // The sheet has to go before the note can be clicked on the canvas.
             if (const QString failed = clickPlace(w, QStringLiteral("history.close")); !failed.isEmpty())
                 return failed;
             // The note goes; the stored version brings it back, and Ctrl+Z takes it away again.
             if (!clickWith(v.at(580, 360)) || !pressKeys(w, {QStringLiteral("Delete")}).isEmpty())
                 return QStringLiteral("xdotool could not delete the note");
             // The deletion must be on disk before the restore. Otherwise the later wait for the
             // note's text would be met by the old file, whether or not anything was restored.
             if (!becomes([&] { return !readAll(fixturePath(w)).contains("最初の付箋"); }))
                 return QStringLiteral("the deleted note stayed in the board file");
             // The same three steps from the end lead to the entry again, as the deleted note
             // leaves nothing selected, the condition under which they were counted.
             if (const QString failed = pressKeys(w, menuKeys(boardMenu, fromTheEnd)); !failed.isEmpty())
                 return failed;
             (void)inputHandledIn(w);
             // The version is picked first, then restored, then confirmed; the last two clicks act
             // on the row chosen here.
             if (const QString failed = clickPlace(w, QStringLiteral("history.row")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("history.restore")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("history.confirmRestore")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return readAll(fixturePath(w)).contains("最初の付箋"); }))
                 return QStringLiteral("the restored version's note is not in the board file");
             // A click on empty canvas, well away from the note at 500 to 660 across and 300 to
             // 420 down, hands the keys back to the board before Ctrl+Z.
             if (!clickWith(v.at(1200, 800)) || !pressKeys(w, {QStringLiteral("ctrl+z")}).isEmpty())
                 return QStringLiteral("xdotool could not press Ctrl+Z on the board");
             // The state before the restore is the board without the note, so success shows as the
             // text going away again. If it stays, the restore was not recorded as a step that can
             // be undone.
             return unless(becomes([&] { return !readAll(fixturePath(w)).contains("最初の付箋"); }),
                           "Ctrl+Z did not bring back the state before the restore");
         })},
    };
}

} // namespace e2e
