// SPDX-License-Identifier: GPL-3.0-or-later
// The end-to-end rows of the menus, the palette and the help button.
#include "../EndToEndSupport.h"

namespace e2e {

namespace {

// "選んだ物を書き出す…", second from the end of the board menu's enabled items with a selection,
// opens the export sheet.
QString exportSheetFromTheMenu(const Work& w)
{
    // With no extra keys a menu walk lands on the first item, so the first Up wraps to the last
    // one and the second Up reaches the one before it. The count holds with something selected:
    // without a selection the board menu has other enabled items at its end, and the row of the
    // windowed presenter uses the same two keys for another item. Select before calling this.
    if (const QString failed = pressKeys(w, menuKeys(boardMenu, {QStringLiteral("Up"), QStringLiteral("Up")})); !failed.isEmpty())
        return failed;
    // The sheet is recognised by the place of its scope control, so the script of a row that calls
    // this has to list where:export.scope.
    return unless(waitForPlace(w, QStringLiteral("export.scope")).has_value(), QStringLiteral("the menu item opened no export sheet"));
}

// b.py, then a.py opened in the editor, its text placed, and `places`.
QStringList abArguments(const QStringList& places = {})
{
    // The script is one argument with its steps joined by commas:
    // abArguments({"where:qt_msgbox_label"}) ends in
    // "openFile:b.py,openFile:a.py,where:editor.text,where:qt_msgbox_label". The order matters:
    // a.py is opened last and so is the active tab, with b.py left behind it to become active when
    // a.py is closed.
    return {"--project", "{project}", "--script",
            (QStringList{"editor", "openFile:b.py", "openFile:a.py", "where:editor.text"} + places).join(u',')};
}

// Clicks into the editor and types w there, saving: the reopened a.py takes it (or `message`,
// what a.py holds and, with `sayB`, what b.py holds), and b.py stays as it was.
QString theReopenedAPyTakesTheKeys(const Work& w, const QString& message, bool sayB)
{
    // The keys below go to whatever has the focus, so the click comes first; without it the w
    // could land outside the editor.
    if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
        return failed;
    if (const QString failed = pressIntoFocus({"w", "ctrl+s"}); !failed.isEmpty())
        return failed;
    // The file starts as "a = 1\n", so "wa = 1\n" needs the w before the first character and
    // nothing else changed. The save comes some time after the keys, so the file is polled; the
    // message reads the files again to tell what they held in the end.
    if (!becomes([&] { return projectFile(w, "a.py") == "wa = 1\n"; }))
        return message + ": a.py is " + QString::fromUtf8(projectFile(w, "a.py")) +
               (sayB ? ", b.py is " + QString::fromUtf8(projectFile(w, "b.py")) : QString());
    // Read once, after a.py has its w on disk: both keys have been handled by then, so a w that
    // went to the other tab would show here as "wb = 2\n".
    return unless(projectFile(w, "b.py") == "b = 2\n", "b.py changed: " + QString::fromUtf8(projectFile(w, "b.py")));
}

} // namespace

// Each row gives a name, what writes its project, the program's arguments, a check of the started
// window, a number, and the steps that send input; a step's empty string means success and any
// other text is the failure. Most menu items are reached by counting Up and Down, so adding,
// removing or disabling an item in one of these menus shifts the counts written here.
QList<Case> menuRows()
{
    // The fields of a row go by position. A row that sets just the environment function at the end
    // still has to write {}, {}, false, false, {} before it, and dropping one of these would hand
    // the function to another field.
    return {
        {"menu-place-text-edits-it-and-escape-leaves-none", {},
         {"--project", "{project}"},
         emptyBoardWritten,
         300,
         [](const Work& w) {
             // "テキストを置く" is the board menu's second item.
             if (const QString failed = pressKeys(w, menuKeys(boardMenu, {QStringLiteral("Down")})); !failed.isEmpty())
                 return failed;
             // Waiting for the node on disk before typing keeps two failures apart: a menu item
             // that placed nothing, and a placed text that did not take the keys.
             if (!becomes([&] { return boardFileHolds(w, {QStringLiteral("\"kind\": \"text\"")}); }))
                 return "テキストを置く put no text node into the board file: " + boardText(w);
             // Its editor has the keys: what is typed becomes its text.
             if (const QString failed = pressKeys(w, typing(QStringLiteral("memo"))); !failed.isEmpty())
                 return failed;
             // The quotes are part of what is searched, so a half-typed "mem or a longer word
             // around memo does not match; the file has to hold exactly that string.
             if (!becomes([&] { return boardFileHolds(w, {QStringLiteral("\"kind\": \"text\""), QStringLiteral("\"memo\"")}); }))
                 return "the placed text was not being edited: " + boardText(w);
             // Ends the editing of the first text, so that the second walk through the menu starts
             // from the board and its keys are not added to memo.
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             // A second text left empty goes with Escape; the typed one stays.
             if (const QString failed = pressKeys(w, menuKeys(boardMenu, {QStringLiteral("Down")})); !failed.isEmpty())
                 return failed;
             // A fixed pause, to let the second text open its editor before Escape is sent. An
             // Escape that came earlier could reach the menu or the board instead of the empty
             // text.
             QThread::msleep(500);
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             // What is checked next is that something is absent, which cannot be polled: one text
             // in the file is already true before the second is written, so polling would pass at
             // once. The pause gives a wrongly kept text time to reach the disk.
             QThread::msleep(1500);
             // Read once into a variable, so that the count, the search for memo and the failure
             // message speak of the same contents.
             const QString saved = boardText(w);
             // The count tells the outcomes apart: 2 means the empty text stayed, 0 means Escape
             // took the typed one as well, and 1 without "memo" means the wrong one was kept.
             return unless(saved.count(QStringLiteral("\"kind\": \"text\"")) == 1 && saved.contains(QStringLiteral("\"memo\"")),
                           "Escape did not leave just the typed text: " + saved);
         }},
        {"menu-place-database-puts-a-selected-database", {},
         {"--project", "{project}"},
         emptyBoardWritten,
         300,
         [](const Work& w) {
             // "データベースを置く" is the board menu's fourth item.
             if (const QString failed = pressKeys(w, menuKeys(boardMenu, {QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down")}));
                 !failed.isEmpty())
                 return failed;
             // Both strings are needed: the node of that kind is the view on the board, and
             // "databases" is the key that holds the data behind it. A view without its data would
             // match the first alone.
             if (!becomes([&] { return boardFileHolds(w, {QStringLiteral("\"kind\": \"database\""), QStringLiteral("\"databases\"")}); }))
                 return "データベースを置く put no database into the board file: " + boardText(w);
             // The new view is the selection: Delete takes it off the board.
             if (const QString failed = pressKeys(w, {QStringLiteral("Delete")}); !failed.isEmpty())
                 return failed;
             // The second list names what the file must not hold. The view's node has to be gone;
             // whether the data under "databases" stays is not checked here.
             return unless(becomes([&] { return boardFileHolds(w, {}, {QStringLiteral("\"kind\": \"database\"")}); }),
                           "Delete did not take the placed database off the board: " + boardText(w));
         }},
        {"menu-place-note-then-undo", {},
         {"--project", "{project}"},
         emptyBoardWritten,
         300,
         [](const Work& w) {
             // "付箋を置く" is the board menu's first item, "取り消す" the edit menu's.
             if (const QString failed = pressKeys(w, menuKeys(boardMenu, {})); !failed.isEmpty())
                 return failed;
             // The note has to be on disk before the undo. The check after the undo asks for an
             // empty board, which is also what the file holds before the note is written, so
             // without this wait the row could pass with nothing undone.
             if (!becomes([&] { return noteOnDisk(w); }))
                 return QStringLiteral("付箋を置く from the menu put no note into the board file");
             // An empty list of keys runs the menu's first item, here the undo.
             if (const QString failed = pressKeys(w, menuKeys(editMenu, {})); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return emptyBoardOnDisk(w); }),
                           "取り消す from the menu did not take the note out of the board file");
         }},
        {"menu-new-board", {},
         {"--project", "{project}"},
         [](const Work& w) { return unless(emptyBoardOnDisk(w) && boardFileCount(w) == 1, "not one empty first board on disk"); },
         300,
         [](const Work& w) {
             // "新しいボード" is the board menu's last item.
             if (const QString failed = pressKeys(w, menuKeys(boardMenu, {QStringLiteral("Up")})); !failed.isEmpty())
                 return failed;
             // The check of the started window asked for exactly one board file, so a count of 2
             // comes from this item.
             return unless(becomes([&] { return boardFileCount(w) == 2; }), "新しいボード from the menu wrote no second board file");
         }},
        {"menu-discard-changes-then-reopen-the-closed-tab", projectFiles({{"a.py", "a = 1\n"}, {"b.py", "b = 2\n"}}),
         abArguments({"where:qt_msgbox_label"}),
         editorShows("a.py"),
         300,
         [](const Work& w) {
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             // The z is typed and not saved: the tab now has a change to discard while a.py on
             // disk still holds "a = 1\n". Without it the close below would ask nothing in any
             // case and prove nothing.
             if (const QString failed = pressIntoFocus({"z"}); !failed.isEmpty())
                 return failed;
             // "変更を破棄" is the file menu's last item: the tab is clean again, so Ctrl+W asks nothing.
             if (const QString failed = pressKeys(w, menuKeys(fileMenu, {QStringLiteral("Up")})); !failed.isEmpty())
                 return failed;
             (void)inputHandledIn(w);
             // Sent after the discard has been handled. If the tab still had its change when the
             // close arrived, the question would come up and the row would fail for its timing.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+w")}); !failed.isEmpty())
                 return failed;
             // A question needs time to appear. Looking for it at once would find none even when
             // it was about to open.
             QThread::msleep(800);
             // qt_msgbox_label is the object name Qt gives the text label of a QMessageBox, so
             // finding that place means a message box is open, and its text goes into the failure.
             if (whereIs(w, QStringLiteral("qt_msgbox_label")))
                 return "closing the tab after 変更を破棄 asked: " + shownBy(w, "qt_msgbox_label").value_or(QString());
             // Ctrl+Shift+T brings a.py back, where typing lands and saves.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+shift+t")}); !failed.isEmpty())
                 return failed;
             (void)inputHandledIn(w);
             // This also shows that the discarded z did not come back with the tab: a.py would
             // then hold more than "wa = 1\n" after the save.
             return theReopenedAPyTakesTheKeys(w, QStringLiteral("Ctrl+Shift+T did not bring back a.py as it was"), false);
         }},
        {"menu-agent-terminals-start-claude-and-codex-on-the-boards-server",
         [](const Work& w) {
             // board() gives a function that writes the project; it is called here on the spot so
             // that one setup can write the board and the agents' programs too.
             board({{1, {1300, 900, 120, 60}, {{"text", "遠い"}}}})(w);
             fakeAgentPrograms(w);
         },
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,where:terminal.area"}, canvasShown, 300,
         [](const Work& w) {
             // The view menu's seventh and eighth items, after "ターミナル".
             const struct {
                 // Steps down from the view menu's first item, so 6 reaches the seventh item and 7
                 // the eighth.
                 int downs;
                 // The name of a file in the case's folder whose text shows what the agent was
                 // started with.
                 const char* ran;
                 // A text that file has to contain. The two agents are told of a server in
                 // different ways, one by a flag and the other by a setting's name, so each has
                 // its own.
                 const char* argument;
             } agents[] = {{6, "claude-ran", "--mcp-config"}, {7, "codex-ran", "mcp_servers."}};
             for (const auto& agent : agents) {
                 // The canvas takes the keys back from the terminal an agent runs in, which keeps Alt.
                 const QRect canvas = whereIs(w, QStringLiteral("canvas")).value_or(QRect());
                 if (!clickAt(canvas.topLeft() + QPoint(60, 120)))
                     return QStringLiteral("could not click the canvas");
                 // QStringList(n, text) makes a list of n copies, so 6 gives six Down keys.
                 if (const QString failed = pressKeys(w, menuKeys(viewMenu, QStringList(agent.downs, QStringLiteral("Down"))));
                     !failed.isEmpty())
                     return failed;
                 const QString ran = w.root + QStringLiteral("/") + QString::fromLatin1(agent.ran);
                 // The item opens a terminal and the program starts inside it, so the file may
                 // come late; it is read again on each try, and the wait has a limit of its own.
                 if (!becomesWithin(20, [&] { return readAll(ran).contains(agent.argument); }))
                     return QStringLiteral("no %1 started with %2: %3")
                         .arg(QString::fromLatin1(agent.ran), QString::fromLatin1(agent.argument), QString::fromUtf8(readAll(ran)));
                 // The argument found above says that a server is named but not which one. The
                 // loopback address shows that it runs on this machine. One read is enough, since
                 // the file already holds the arguments by now.
                 if (!readAll(ran).contains("127.0.0.1"))
                     return "the agent was not pointed at the board's server: " + QString::fromUtf8(readAll(ran));
             }
             return unless(whereIs(w, QStringLiteral("terminal.area")).has_value(), "no terminal panel showed the agents");
         }},
        {"menu-ask-ai-on-the-selection-opens-a-request-to-write", board({{1, {300, 300, 180, 96}, {{"text", "一"}}}}),
         chromeArguments({QStringLiteral("commentInput")}), canvasShown, 300,
         onTheBoard([](const Work& w, const View& v) {
             // The middle of the note in board coordinates: 300 + 180 / 2 = 390 across and 300 +
             // 96 / 2 = 348 down. v.at turns it into a place on the screen.
             clickWith(v.at(390, 348));
             (void)inputHandledIn(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+i")}); !failed.isEmpty())
                 return failed;
             // The typing waits for the input to be placed. Characters sent earlier would go to
             // the board, where the note is still selected.
             if (!waitForPlace(w, QStringLiteral("commentInput")))
                 return QStringLiteral("Ctrl+I opened no request on the selected note");
             (void)inputHandledIn(w);
             if (!typeText(QStringLiteral("整えて")))
                 return QStringLiteral("xdotool could not type the request");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+Return")}); !failed.isEmpty())
                 return failed;
             // Reads the board from disk at each call and takes its first comment. Before the
             // request is written the array is empty, and Qt's at(0) then gives an undefined value
             // that turns into an empty object, so the comparison below is false rather than an
             // error.
             const auto thread = [&] { return boardOnDisk(w).value("comments").toArray().at(0).toObject(); };
             if (!becomes([&] {
                     return thread().value("messages").toArray().at(0).toObject().value("text").toString() == QStringLiteral("整えて");
                 }))
                 return "no request on disk: " + QString::fromUtf8(QJsonDocument(thread()).toJson(QJsonDocument::Compact));
             // The note is looked for by its ID anywhere in the thread's JSON, so this does not
             // depend on the key that ties the request to it. The intent is what tells a task from
             // a plain comment.
             return unless(thread().value("intent").toString() == QStringLiteral("task") &&
                               QJsonDocument(thread()).toJson().contains(nodeID(1).toUtf8()),
                           "the request is not a task on the note: " +
                               QString::fromUtf8(QJsonDocument(thread()).toJson(QJsonDocument::Compact)));
         })},
        {"menu-present-keys-show-the-deck-and-the-windowed-item-docks-the-presenter", showDeck(1),
         {"--project", "{project}", "--window-frame", "40,30,900,700", "--script",
          "closePanels,where:canvas,watchViewport,where:projectWindowView,where:presenterView,where:presenter.counter"},
         canvasShown, 300,
         [](const Work& w) {
             // Filled by startShowByKeys with the project window's place before the show. The
             // later steps compare with it: the show has to change that place, its end has to
             // bring it back, and the docked presenter is measured against it.
             std::optional<QRect> before;
             if (const QString failed = startShowByKeys(w, &before); !failed.isEmpty())
                 return failed;
             // The show folds the menu bar away and fills the screen.
             if (!becomes([&] { return whereIs(w, QStringLiteral("projectWindowView")) != before; }))
                 return QStringLiteral("the show left the project window as it was");
             // The window leaves full screen after the presenter's window goes, on a busy machine
             // a second later: menu keys sent before then reach a window changing its size.
             if (const QString failed =
                     escapeEndsTheShow(w, before, QStringLiteral("Escape did not end the show"),
                                       QStringLiteral("the show's end did not give the project window back its place"));
                 !failed.isEmpty())
                 return failed;
             (void)inputHandledIn(w);
             // "ウィンドウで発表する（画面共有用）" is the board menu's second item from the end.
             if (const QString failed = pressKeys(w, menuKeys(boardMenu, {QStringLiteral("Up"), QStringLiteral("Up")}));
                 !failed.isEmpty())
                 return failed;
             // The presenter's window is compared with the place from before the first show, which
             // the window has back by now; that is why the end of that show was waited for.
             if (const QString failed = presenterDocked(
                     w, *before, QStringLiteral("the windowed item docked no presenter's window beside the window"));
                 !failed.isEmpty())
                 return failed;
             // The row's result is that of closing the window, so a presenter that cannot be
             // closed fails it too.
             return closeThePresentersWindow();
         }},
        {"menu-file-reopen-closed-tab-walked-with-the-keys", projectFiles({{"a.py", "a = 1\n"}, {"b.py", "b = 2\n"}}),
         abArguments(),
         editorShows("a.py"),
         300,
         [](const Work& w) {
             // The click puts the keys in the editor and types nothing, so a.py stays clean for
             // the close below.
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             // a.py is clean: Ctrl+W closes its tab without asking, and b.py is the active tab.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+w")}); !failed.isEmpty())
                 return failed;
             (void)inputHandledIn(w);
             // "閉じたタブを開く" is the file menu's second item, walked to from Alt.
             if (const QString failed = pressKeys(w, menuKeys(fileMenu, {QStringLiteral("Down")})); !failed.isEmpty())
                 return failed;
             (void)inputHandledIn(w);
             // Here b.py is the active tab while a.py is closed. If the menu's item did nothing,
             // the w would be saved into b.py as "wb = 2\n", so the failure message tells what
             // b.py holds as well.
             return theReopenedAPyTakesTheKeys(w, QStringLiteral("the menu's item did not bring back a.py"), true);
         }},
        {"menu-board-present-walked-with-the-keys-starts-the-show", showDeck(1),
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,where:presenter.counter"},
         canvasShown, 300,
         [](const Work& w) {
             // No earlier step of this row clicks into the window, so it is given the focus before
             // the menu keys are sent.
             if (!focusProject(w))
                 return QStringLiteral("no project window to focus");
             // "発表する" is the board menu's third item from the end (Up from the first wraps).
             if (const QString failed =
                     pressKeys(w, menuKeys(boardMenu, {QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up")}));
                 !failed.isEmpty())
                 return failed;
             // The counter proves more than an open window: the show has begun at the first slide
             // and counts all five of the deck.
             if (!becomes([&] { return shownBy(w, QStringLiteral("presenter.counter")) == QStringLiteral("1 / 5"); }))
                 return QStringLiteral("the board menu's \"発表する\" started no show counting 1 / 5");
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             // The end of the show is read from the presenter's window, found by its title, being
             // gone.
             return unless(becomes([&] { return visibleWindows(QStringLiteral("発表者の画面")).isEmpty(); }),
                           QStringLiteral("Escape did not end the show"));
         }},
        {"keys-open-and-close-palette", {},
         {"--project", "{project}", "--script", "watchViewport"},
         [](const Work& w) { return unless(logCount(w, "[viewport] ") >= 1, "no [viewport] line"); },
         300,
         [](const Work& w) {
             // The open palette keeps scrolling from the canvas under its name "palette".
             const auto paletteOpen = [&] { return lastLogLine(w, "[viewport] ").contains(QStringLiteral("palette")); };
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+k")}); !failed.isEmpty())
                 return failed;
             if (!becomes(paletteOpen))
                 return QStringLiteral("Ctrl+K did not open the palette");
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             // The log keeps the line that named the palette, so a search through all of it would
             // still find the name. Closing shows as a newer [viewport] line without it, which is
             // why the last line is asked.
             return unless(becomes([&] { return !paletteOpen(); }), "Escape did not close the palette");
         }},
        {"palette-tool-new-session-and-starter-rows-act", board({{1, {1300, 900, 120, 60}, {{"text", "遠い"}}}}),
         {"--project", "{project}", "--agent-script", "{work}/agent.json", "--script",
          "closePanels,where:canvas,watchViewport,where:composer.input,watchSessions"},
         canvasShown, 300,
         onTheBoard([](const Work& w, const View& v) {
             // "道具：付箋" from the editor surface: the board comes back with the note tool, so a
             // click places a note.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+2")}); !failed.isEmpty())
                 return failed;
             (void)inputHandledIn(w);
             // Run while the editor surface is up, so the row has to do two things: bring the
             // board back and choose the tool. The click that follows needs both.
             if (const QString failed = paletteRun(w, QStringLiteral("道具：付箋")); !failed.isEmpty())
                 return failed;
             (void)inputHandledIn(w);
             // An empty spot: the board's one note starts at 1300, 900, far from 500, 400, so the
             // click cannot select it instead of placing a new one.
             if (!clickWith(v.at(500, 400)))
                 return QStringLiteral("no canvas to click after the tool row");
             // The board began with one node, so 2 means that one was added, and two occurrences
             // of "note" mean that the added one is a note and not some other kind.
             if (!becomes([&] { return countOnDisk(w, "nodes") == 2 && occurrencesOnDisk(w, QStringLiteral("\"note\"")) == 2; }))
                 return "the click after the tool row placed no note: " + boardText(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             // "新しいセッション": a session tab, in the right panel it opens.
             if (const QString failed = paletteRun(w, QStringLiteral("新しいセッション")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return sessionsState(w).contains(QStringLiteral("[新しいセッション]")); }))
                 return "the row made no new session: " + sessionsState(w);
             // The session can be in the list while its panel is closed. The script closed the
             // panels at the start, so a placed input shows that the row opened one.
             if (!waitForPlace(w, QStringLiteral("composer.input")))
                 return QStringLiteral("the new session's panel did not open");
             // A starter's row places its frame.
             if (const QString failed = paletteRun(w, QStringLiteral("サービスブループリントを設計する")); !failed.isEmpty())
                 return failed;
             // One of the headings inside the frame is looked for, so an empty frame of the right
             // size would not pass.
             return unless(becomes([&] { return boardFileHolds(w, {QStringLiteral("顧客の行動")}); }),
                           "the starter's row placed no blueprint: " + boardText(w));
         })},
        {"menu-walk-on-the-board-every-item-changes-what-it-names", walkBoard,
         {"--project", "{project}", "--script", "closePanels,watchCommands"},
         [](const Work& w) { return unless(!commandFields(w).isEmpty(), "no [commands] line"); },
         300,
         [](const Work& w) { return walkCommands(w, boardWalk()); }},
        {"menu-walk-on-the-board-view-help-and-application-items-change-what-they-name", walkBoard,
         {"--project", "{project}", "--script", "closePanels,watchCommands,where:canvas"},
         [](const Work& w) { return unless(!commandFields(w).isEmpty() && whereIs(w, QStringLiteral("canvas")), "no [commands] line"); },
         300,
         [](const Work& w) { return walkCommands(w, boardViewWalk()); },
         {}, {}, false, false, {}, logBrowser},
        {"menu-walk-in-the-editor-every-item-changes-what-it-names", walkEditor,
         {"--project", "{project}", "--script",
          "editor,openFile:a.py,openFile:b.py,closePanels,watchCommands,where:composer.input,where:navigator.search.field,"
          "where:terminal.focused,where:editor.text,where:編集,where:ペースト,where:すべて選択,where:コピー,"
          "where:表示,where:ターミナル"},
         [](const Work& w) { return unless(commandFields(w).value("active") == u"b.py", "b.py is not the active tab"); },
         300,
         [](const Work& w) { return walkCommands(w, editorWalk()); },
         {}, {}, false, false, {},
         [](const Work&, QProcessEnvironment& environment) {
             // A plain shell without a profile: the case's HOME holds none.
             environment.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/sh"));
         }},
        {"palette-walk-every-command-changes-what-it-names", walkEditor,
         {"--project", "{project}", "--script", "editor,openFile:a.py,closePanels,watchCommands"},
         [](const Work& w) { return unless(commandFields(w).value("active") == u"a.py", "a.py is not the active tab"); },
         300,
         [](const Work& w) { return walkCommands(w, paletteWalk()); }},
        // From the editor, バージョン履歴… shows the board with its sheet; a version named there and
        // opened as a new board by the keys is what the window shows, the keys on its canvas.
        {"menu-version-history-from-the-editor-opens-a-version-as-a-board-and-shows-it",
         [](const Work& w) {
             // A board with one note gives the history something to hold, and a.txt gives the
             // script a file to open, so that the row can start from the editor.
             board({{1, {300, 300, 180, 96}, QJsonObject{{"text", "一"}}}})(w);
             writeTreeFile(w.project + "/a.txt");
         },
         {"--project", "{project}", "--script", "editor,openFile:a.txt,followFocus,watchCommands,where:history.row,where:history.open"},
         [](const Work& w) {
             // Later steps read where the keys are from the logged focus moves, so at least one
             // has to be there before they begin, besides the editor being the surface shown.
             return unless(commandFields(w).value("surface") == QStringLiteral("editor") && !focusMoves(w).isEmpty(),
                           "the window did not open on the editor");
         },
         300,
         focusedFirst([](const Work& w) {
             // Compares the start of the name, so a longer name beginning with editor.text counts
             // too. The row has to begin with the keys in the editor; otherwise their arrival in
             // the sheet and on the canvas would show less.
             if (!becomes([&] { return focusNow(w).startsWith(QStringLiteral("editor.text")); }))
                 return "the editor does not have the keys but " + focusNow(w);
             // The item is found by its title instead of by a count, so this row keeps working
             // when the menu gets other items.
             const QStringList history = menuItemKeys(w, boardMenu, QStringLiteral("ボード"), QStringLiteral("バージョン履歴…"));
             // An empty list means that the menu has no such item. Pressing it would send nothing,
             // and the failure would then blame the sheet.
             if (history.isEmpty())
                 return QStringLiteral("the board menu offers no バージョン履歴…");
             if (const QString failed = pressKeys(w, history); !failed.isEmpty())
                 return failed;
             // Both have to hold in the same try: the sheet open, and the board as the surface
             // under it instead of the editor the row came from.
             if (!becomes([&] { return commandFields(w).value("history") == QStringLiteral("1") &&
                                       commandFields(w).value("surface") == QStringLiteral("board"); }))
                 return "バージョン履歴… did not open its sheet over the board: " + printed(commandFields(w));
             // The version's name is typed without a click, so the sheet itself has to have put
             // the keys in its field.
             if (!becomes([&] { return focusNow(w) == QStringLiteral("history.name"); }))
                 return "the sheet's name field does not have the keys but " + focusNow(w);
             if (const QString failed = typeIntoFocus(QStringLiteral("v1")); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return whereIs(w, QStringLiteral("history.row")).has_value(); }))
                 return QStringLiteral("the named version is not listed");
             // The list is reached with Tab and no click, so the order in which the sheet passes
             // the focus on is part of what this row checks.
             if (const QString failed = focusOnto(w, QStringLiteral("Tab"), QStringLiteral("history.list"), false, 10); !failed.isEmpty())
                 return failed;
             // The list's first version is its current row once it has the keys: Space chooses
             // it, and its buttons show.
             if (const QString failed = pressKeys(w, {QStringLiteral("space")}); !failed.isEmpty())
                 return failed;
             // The button comes up after a version is chosen. Tab is pressed again once it is
             // placed; before that there would be no such button to stop at.
             if (!becomes([&] { return whereIs(w, QStringLiteral("history.open")).has_value(); }))
                 return QStringLiteral("Space in the list chose no version");
             if (const QString failed = focusOnto(w, QStringLiteral("Tab"), QStringLiteral("history.open"), false, 10); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             // Two boards show that the version was opened as a new one, beside the board it came
             // from, and history back at 0 shows that the sheet closed.
             if (!becomes([&] { return commandFields(w).value("boards") == QStringLiteral("2") &&
                                       commandFields(w).value("history") == QStringLiteral("0"); }))
                 return "新しいボードとして開く made no second board: " + printed(commandFields(w));
             if (!becomes([&] { return focusNow(w) == QStringLiteral("canvas"); }))
                 return "after 新しいボードとして開く the keys are on " + focusNow(w) + ", not on the board's canvas";
             // Checked apart from the focus: the row began in the editor, and a board made while
             // the editor stayed in front would be of no use to the person.
             return unless(commandFields(w).value("surface") == QStringLiteral("board"),
                           "the new board is hidden behind the " + commandFields(w).value("surface"));
         })},
        {"menu-items-not-built-do-nothing", {},
         {"--project", "{project}"},
         emptyBoardWritten,
         300,
         [](const Work& w) {
             // "バージョン履歴…" is the board menu's third enabled item from the end on an empty
             // board (after "新しいボード" and "書き出す…"); Ctrl+, is "設定…", which is built.
             const QStringList up{QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up")};
             // Up wraps from the first item to the last, then goes to the one before it, then to
             // the third from the end. The count is for an empty board: with a selection the menu
             // has more enabled items there, and these keys would run another one.
             if (const QString failed = pressKeys(w, menuKeys(boardMenu, up)); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+comma")}); !failed.isEmpty())
                 return failed;
             // One pause for two checks that do not wait themselves: the boards must be unchanged,
             // which is true from the start and cannot be polled, and the settings window must
             // have had time to open.
             QThread::msleep(1500);
             if (!emptyBoardOnDisk(w) || boardFileCount(w) != 1)
                 return QStringLiteral("バージョン履歴… changed the boards on disk");
             return unless(!visibleWindows(QStringLiteral("設定")).isEmpty(), "Ctrl+, opened no settings window");
         }},
        {"menu-export-selection-writes-only-the-selected-items",
         board({{1, {500, 200, 160, 120}, {{"text", "一"}}, "note"},
                {2, {700, 200, 160, 120}, {{"text", "二"}}, "note"},
                {3, {1200, 700, 160, 120}, {{"text", "選ばない"}}, "note"}}),
         {"--project", "{project}", "--script",
          "closePanels,where:canvas,watchViewport,where:export.scope,where:export.run,where:export.saved"},
         canvasShown, 300,
         onTheBoard([](const Work& w, const View& v) {
             // The marquee from 460, 160 to 900, 360 holds both upper notes whole: they span 500
             // to 660 and 700 to 860 across, and 200 to 320 down. The third starts at 1200, 700
             // and stays out. The button is released before the menu keys are sent, as the
             // selection is made by then.
             if (!pressAndCarry(v.at(460, 160), v.at(900, 360)) || !releaseButton())
                 return QStringLiteral("xdotool could not draw the marquee");
             // "選んだ物を書き出す…" is second from the end of the board menu's enabled items.
             if (const QString failed = exportSheetFromTheMenu(w); !failed.isEmpty())
                 return failed;
             const QString path = w.root + QStringLiteral("/selection.png");
             if (const QString failed = saveThroughSheet(w, path); !failed.isEmpty())
                 return failed;
             // The two notes with the sheet's 32 points around them, at 2 pixels a point.
             const QSize size = QImage(path).size();
             // The two notes reach from 500 to 860, so 360 wide and 120 high, and the picture is
             // (360 + 64) × 2 = 848 by (120 + 64) × 2 = 368. With the third note in it, it would
             // be far larger. A file that is missing or is no picture gives an empty QImage, whose
             // size fails this too.
             return unless(size == QSize((360 + 64) * 2, (120 + 64) * 2),
                           QStringLiteral("the picture is %1 × %2, not the selection's").arg(size.width()).arg(size.height()));
         })},
        {"palette-opened-over-the-export-sheet-comes-in-front-and-takes-the-keys",
         board({{1, {500, 200, 160, 120}, {{"text", "一"}}, "note"}}),
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,where:export.scope,where:export.run"},
         canvasShown, 300,
         [](const Work& w) {
             // This row is not wrapped in onTheBoard, which hands the view to other rows, so it
             // takes the view itself from what the started window logged.
             const View v = *viewport(w);
             // The middle of the note: 500 + 160 / 2 = 580 and 200 + 120 / 2 = 260. The export
             // item needs this selection.
             if (!focusProject(w) || !clickWith(v.at(580, 260)))
                 return QStringLiteral("xdotool could not select the note");
             if (const QString failed = exportSheetFromTheMenu(w); !failed.isEmpty())
                 return failed;
             // The palette's shade and panel cover the sheet's buttons once it is in front.
             const std::optional<QRect> run = waitForPlace(w, QStringLiteral("export.run"));
             if (!run)
                 return QStringLiteral("the sheet shows no 書き出す… button");
             // Taken while the sheet is in front, as the picture to compare with once the palette
             // is open. It has to come before Ctrl+K.
             const QImage sheetOnly = grabScreen(*run);
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+k")}); !failed.isEmpty())
                 return failed;
             // That the palette is open does not tell whether it is in front, so the pixels are
             // asked. More than half of them have to change: for a button of 100 by 30 that is
             // over 1500, more than a changed outline or a blinking caret would give.
             if (!becomes([&] { return changedPixels(sheetOnly, grabScreen(*run)) > run->width() * run->height() / 2; }))
                 return QStringLiteral("the palette opened behind the export sheet");
             // The query typed at once runs its command: a second board.
             if (!typeText(QStringLiteral("新しいボード")))
                 return QStringLiteral("xdotool could not type");
             (void)inputHandledIn(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             // A second board file can come from the palette's command and not from the sheet, so
             // it shows that the typed query and Return went to the palette.
             return unless(becomes([&] { return boardFileCount(w) == 2; }),
                           "the palette over the sheet did not take the keys: " + lastLogLine(w, QStringLiteral("[viewport] ")));
         }},
        {"palette-step-then-japanese-typed-shows-the-board", projectFiles({{"README.md", "# r\n"}}),
         {"--project", "{project}", "--script", "editor,palette,watchViewport,where:centerBand"},
         [](const Work& w) {
             return unless(lastLogLine(w, "[viewport] ").contains(QStringLiteral("palette")),
                           "the palette did not open over the editor");
         },
         300,
         [](const Work& w) {
             // The centre band lives on the board surface only: it is written again each time
             // the board comes back.
             const auto boardShown = [&] { return logCount(w, QStringLiteral("[where] centerBand ")); };
             // The log keeps its earlier lines, so the board's return shows as a higher count than
             // this one, not as the mere presence of a line. It is taken before the first key.
             const int before = boardShown();
             if (!focusProject(w))
                 return QStringLiteral("no project window to focus");
             // Anthy composes the romaji as hiragana, F7 turns it to katakana, Return commits.
             if (const QString failed = composeThrough(w,
                                                       {QStringLiteral("b"), QStringLiteral("o"), QStringLiteral("minus"),
                                                        QStringLiteral("d"), QStringLiteral("o"), QStringLiteral("F7"),
                                                        QStringLiteral("Return")},
                                                       QStringLiteral("the palette's field"));
                 !failed.isEmpty())
                 return failed;
             QThread::msleep(300);
             // The last Return has to reach the palette as a plain key. With the input method
             // still on, it could be taken by that instead.
             if (!inputMethodOff())
                 return QStringLiteral("the input method did not turn off");
             // Time for a row run by mistake to show itself. The next check is that nothing
             // happened, which would be true at once if it were not given this pause.
             QThread::msleep(400);
             // The Return that commits a composition belongs to the input method. If the palette
             // took it as its own, the board would have come back or the palette would have closed
             // by now.
             if (boardShown() != before || !lastLogLine(w, "[viewport] ").contains(QStringLiteral("palette")))
                 return QStringLiteral("committing the composition ran a row before Return");
             // The query lists the board rows first; Return runs the first, which shows the board.
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return boardShown() > before; }))
                 return QStringLiteral("\"ボード\" and Return did not bring the board surface");
             return unless(becomes([&] { return !lastLogLine(w, "[viewport] ").contains(QStringLiteral("palette")); }),
                           "the palette stayed open after its row ran");
         },
         {}, {}, true},
        {"help-button-docs-run-the-browser", {},
         {"--project", "{project}", "--script", "where:help.menu,where:Wexly のドキュメント"},
         [](const Work& w) { return unless(whereIs(w, QStringLiteral("help.menu")).has_value(), "no Help button"); },
         300,
         [](const Work& w) {
             const std::optional<QRect> button = whereIs(w, QStringLiteral("help.menu"));
             // The order of the tests matters: the button is known to have a place before its
             // middle is asked for, and the window has the focus before the click.
             if (!focusProject(w) || !button || !clickAt(button->center()))
                 return QStringLiteral("no click on the Help button");
             if (const QString failed = clickShown(w, QStringLiteral("Wexly のドキュメント"),
                                                   QStringLiteral("the Help button's menu shows no \"Wexly のドキュメント\""));
                 !failed.isEmpty())
                 return failed;
             // Declared outside the lambda so that the text of the last try is still there for the
             // failure message.
             QString opened;
             // The assignment inside the condition keeps what was read and searches it in one
             // step. The log is read again on each try, since the browser's command runs some time
             // after the click.
             if (!becomes([&] { return (opened = fileText(w.root + QStringLiteral("/browser.log"))).contains(QStringLiteral("/docs/")); }))
                 return "the test's BROWSER was not run with the /docs/ address: " + opened;
             return QString();
         },
         {}, {}, false, false, {},
         // The address the application hands the desktop's browser, and nothing opened.
         logBrowser},
    };
}

} // namespace e2e
