// SPDX-License-Identifier: GPL-3.0-or-later
// The end-to-end rows of the AI panel, the agents, their sessions and the board's server.
#include "../EndToEndSupport.h"

namespace e2e {

namespace {

// The wait of a row with the AI panel open: its composer placed (on a new project's empty board).
QString composerPlaced(const Work& w)
{
    // A wait answers with an empty string once its condition holds and with the failure text until
    // then. The rows' bodies keep the same convention, which is why callers test the result with
    // isEmpty().
    return unless(whereIs(w, "composer.input").has_value(), "no composer on screen");
}

// Stricter than composerPlaced: the board file must also exist as an empty board. Rows that later
// compare the board with emptyBoardOnDisk after an undo or a revert start from that same state. A
// row that prepares a note of its own, such as the permission card's, cannot use this wait.
QString composerShown(const Work& w)
{
    return unless(emptyBoardOnDisk(w) && whereIs(w, "composer.input"), "no composer on screen");
}

// The request for two notes sent from the composer, the scripted agent's two notes in the board
// file, then the place that shows for them on screen (`missing` when it never does).
QString twoNotesRequested(const Work& w, const QString& place, const QString& missing)
{
    // The result of sendRequest is an argument here, so the request has gone out before the board
    // file is looked at. Naming both notes keeps a half-finished reply, with just the first note
    // written, from passing.
    if (const QString failed = thenBoardHolds(w, sendRequest(w, QStringLiteral("place two notes")),
                                              {QStringLiteral("ひとつめの付箋"), QStringLiteral("ふたつめの付箋")},
                                              "the scripted reply put no notes into the board file");
        !failed.isEmpty())
        return failed;
    // The place is looked for after both notes are on disk, so a failure with `missing` points at
    // the panel or the bar and not at the agent's run.
    return unless(waitForPlace(w, place).has_value(), missing);
}

// The wait of a row whose request was asked at the start: the AI panel's tabs read `tabs` and the
// place is on screen; `message` followed by the panel's state when not.
std::function<QString(const Work&)> sessionShowing(const QString& tabs, const QString& place, const QString& message)
{
    // Captured by copy because the returned function outlives this call, while the parameters are
    // references to strings that may be temporaries of the caller.
    return [=](const Work& w) {
        // This is a plain substring test, so callers end `tabs` with "] ". A further tab would
        // follow as "][", as in "[first][second] ", and so the closing bracket with its space also
        // proves that the named tab is the last one.
        return unless(sessionsState(w).contains(tabs) && whereIs(w, place).has_value(), message + sessionsState(w));
    };
}

} // namespace

// Each row's functions report through strings: the first text that is not empty says what failed,
// and a row passes by returning empty strings to its end. The steps of a body run in order and
// return at once on failure, since the later ones build on the state the earlier ones left.
QList<Case> agentRows()
{
    // The values of a row are positional: its name, the preparation of its project, the
    // application's arguments, the wait, a number, the body, and then the rarer checks, flags and
    // late preparation. Empty braces hold the place of a field the row does not use, so leaving
    // one out would shift what follows it.
    return {
        {"palette-request-word-and-ask-about-the-selection-reach-the-ai", [](const Work& w) {
             // board(...) gives back a preparation function. It is called on the spot because this
             // row has two things to prepare, the note and the agent's script, and the field takes
             // one function.
             board({{1, {300, 300, 180, 96}, {{"text", "一"}}}})(w);
             writeAgentScript(w);
         },
         scriptedAgentArguments("closePanels,where:canvas,watchViewport,where:commentInput,where:composer.input"),
         canvasShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             // The centre of the prepared note in board units: 300 + 180 / 2 = 390 and 300 + 96 /
             // 2 = 348. v.at turns it into the point to click, so the row does not depend on where
             // the canvas sits or how it is scaled.
             clickWith(v.at(390, 348));
             (void)inputHandledIn(w);
             // "AI に頼む：要約して": the word goes to the agent and the right panel opens.
             if (const QString failed = paletteRun(w, QStringLiteral("要約して")); !failed.isEmpty())
                 return failed;
             // Counted as "at least one", because one run may call the agent again after a tool
             // call, and such a further call must not fail the row.
             if (!becomes([&] { return logCount(w, QStringLiteral("[agent-call] ")) >= 1; }))
                 return QStringLiteral("the request word reached no agent");
             // The application was started with closePanels, so a composer on screen now shows
             // that the request opened the panel.
             if (!waitForPlace(w, QStringLiteral("composer.input")))
                 return QStringLiteral("the request word did not open the right panel");
             // This wait also orders the two halves of the row: the agent's first note is on disk
             // before the person's note is clicked again and the second palette request begins.
             if (!becomes([&] { return boardFileHolds(w, {QStringLiteral("ひとつめの付箋")}); }))
                 return "the agent's notes are not in the board file: " + boardText(w);
             // "選択 1 件について AI に頼む…": a request on the selection to write.
             clickWith(v.at(390, 348));
             (void)inputHandledIn(w);
             if (const QString failed = paletteRun(w, QStringLiteral("件について")); !failed.isEmpty())
                 return failed;
             return unless(waitForPlace(w, QStringLiteral("commentInput")).has_value(),
                           "the ask row opened no request on the selected note");
         })},
        {"mcp-outside-token-writes-a-note",
         [](const Work& w) { allowOutsideTerminals(w, casePort() = freeServerPort()); },
         {"--project", "{project}"},
         [](const Work& w) {
             // The port was chosen and stored in casePort() by the preparation, in the same
             // expression that handed it to allowOutsideTerminals. Zero means that none was found,
             // and without this test the row would go on to blame the server.
             if (!casePort())
                 return QStringLiteral("no free port for the board's server");
             // The checks of this row stand in the place of its wait and its body is left empty.
             // The first board must be on disk and the port open before the token is looked up,
             // since the steps below need a project that has finished opening.
             if (!boardFileHolds(w, {QStringLiteral("はじめてのボード")}) || !listensOn(casePort()))
                 return QStringLiteral("the board's server does not listen on the stored port %1").arg(casePort());
             // The outside token is in the keyring under the project's account, and only there.
             const auto token = outputOf(QStringLiteral("secret-tool"),
                                         {QStringLiteral("lookup"), QStringLiteral("server"), QStringLiteral("com.wexly.WexlyBoards"),
                                          QStringLiteral("user"), QStringLiteral("mcp-external-") + w.project});
             // An empty token has to stop here as well as a missing one: an empty byte string is
             // contained in every file, so the search below would accuse the first file it opened.
             if (!token || token->trimmed().isEmpty())
                 return QStringLiteral("secret-tool finds no outside token for the project");
             // Hidden is needed for the search to mean anything, since the application keeps files
             // under dot folders such as .tessary, which the iterator would otherwise pass over
             // without a word.
             QDirIterator files(w.root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
             while (files.hasNext()) {
                 const QString path = files.next();
                 // The token is trimmed before the comparison because white space around the
                 // tool's output is not part of it and would keep a real occurrence from matching.
                 if (readAll(path).contains(token->trimmed().toUtf8()))
                     return "the outside token is written in the clear in " + path;
             }
             // The client gets the same token that the keyring gave, so this step proves that the
             // stored token is the one the server accepts, and that it is enough to write a note.
             const QJsonObject report = mcpClient(
                 {{QStringLiteral("url"), QStringLiteral("http://127.0.0.1:%1/mcp").arg(casePort())},
                  {QStringLiteral("token"), token->trimmed()},
                  {QStringLiteral("steps"), QStringLiteral("note")},
                  {QStringLiteral("note"), QStringLiteral("外から来たメモ")}});
             // Two kinds of failure are told apart from success: an error of the client's whole
             // run, and a tool result marked isError inside "created". If "created" is absent, the
             // lookups yield false and the row goes on, and the board file below then decides.
             if (report.contains(QStringLiteral("error")) || report.value(QStringLiteral("created")).toObject().value(QStringLiteral("isError")).toBool())
                 return "the client could not write: " + QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Compact));
             // A good answer to the client is not the end of the row: the note must also reach the
             // board file, which may be written somewhat later, hence the wait.
             return unless(becomes([&] { return boardFileHolds(w, {QStringLiteral("外から来たメモ")}); }),
                           "the client's note is not in the board file: " + boardText(w));
         },
         0, {}, {}, {}, false, true},
        {"agent-panel-long-streamed-reply-finishes", {}, messagesArguments,
         composerPlaced, 300,
         [](const Work& w) {
             if (const QString failed = sendRequest(w, QStringLiteral("a long reply")); !failed.isEmpty())
                 return failed;
             // 2,400 short sections: the reply ends and shows its last one, and the app still answers.
             bool done = false;
             // becomes gives up after its own time limit, so up to nine waits are chained for this
             // very long reply. The loop ends with the first one that succeeds, and a quick run
             // pays for none of the others.
             for (int round = 0; round < 9 && !done; ++round)
                 done = becomes([&] { return sessionsState(w).contains(QStringLiteral("終わりました")); });
             // The state holds the transcript, which can run to thousands of sections here, so the
             // message keeps its first 300 characters.
             if (!done)
                 return "the long reply never finished: " + sessionsState(w).left(300);
             // The last pieces are shown in the turn after the state reads finished.
             bool shown = false;
             for (int round = 0; round < 3 && !shown; ++round)
                 shown = becomes([&] { return sessionsState(w).contains(QStringLiteral("節 2399 の本文")); });
             // The sections are numbered from 0, so the last of the 2,400 is 2399. Finding its
             // body text shows that the end of the stream was drawn and not merely counted as
             // received.
             return unless(shown, "the reply does not show its last section");
         },
         {}, {}, false, true,
         [](const Work& w) {
             // Each section adds three pieces, a heading, the start of its text and a part with
             // bold and code marks, so the loop yields 7,200 pieces. The Markdown is thus spread
             // over several pieces and the panel has to draw it while it is still growing.
             QStringList pieces;
             for (int i = 0; i < 2400; ++i) {
                 pieces << QStringLiteral("## 節 %1\n").arg(i) << QStringLiteral("節 %1 の本文、").arg(i)
                        << QStringLiteral("**強く** と `符号`。\n\n");
             }
             wexly::test::PreparedReply reply;
             reply.body = messageStart() + textBlock(0, pieces) + messageEnd("end_turn");
             // Slices of 700 bytes take no heed of where an event ends, and the Japanese
             // characters take three bytes each in UTF-8. The application therefore has to join
             // events, and even single characters, from neighbouring slices.
             reply.framing = wexly::test::PreparedReply::Framing::chunked;
             reply.sliceBytes = 700;
             // The fake service is owned by fakeMessages() and not by this lambda, because it must
             // still answer while the body runs. Assigning a new one destroys whatever an earlier
             // row left there.
             fakeMessages() = std::make_unique<FakeMessagesAPI>(QList<wexly::test::PreparedReply>{reply});
             // The outcome of storing the key is the outcome of the preparation, so a key that
             // could not be stored is reported as such and not as a reply that never came.
             return storeFakeKey(w);
         }},
        {"agent-panel-reply-cut-in-a-tool-call-then-continue", {}, messagesArguments,
         composerPlaced, 300,
         [](const Work& w) {
             if (const QString failed = sendRequest(w, QStringLiteral("look at the board")); !failed.isEmpty())
                 return failed;
             // The stopped state is waited for before "continue" is sent. A request typed while
             // the first run was still open would test something else, and the count of requests
             // below would no longer tell the two apart.
             if (!becomes([&] { return sessionsState(w).contains(QStringLiteral("止まりました")); }))
                 return "a reply cut inside a tool call did not end as stopped: " + sessionsState(w).left(400);
             // The transcript may draw the error a little after the tab says the run stopped.
             if (!becomes([&] { return sessionsState(w).contains(QStringLiteral("通信が途中で切れたので")); }))
                 return "the cut reply shows no error: " + sessionsState(w).left(400);
             (void)inputHandledIn(w);
             if (const QString failed = sendRequest(w, QStringLiteral("continue")); !failed.isEmpty())
                 return failed;
             // The awaited text belongs to the second prepared reply alone, so it cannot be
             // mistaken for what the cut reply had already shown.
             if (!becomes([&] { return sessionsState(w).contains(QStringLiteral("続きを書きます。")); }))
                 return "「続けて」 brought no reply: " + sessionsState(w).left(400);
             const QList<QByteArray> bodies = fakeMessages()->bodies();
             // The size is tested before bodies[1] is read. Exactly two are wanted, the first
             // request and its continuation, so a silent retry of the cut reply would fail here
             // too.
             if (bodies.size() != 2)
                 return QStringLiteral("the service got %1 requests, not 2").arg(bodies.size());
             // The Messages API refuses a conversation in which a tool call has no matching
             // result. The cut call never ran and has no result, so sending it back as it stood
             // would break the session for good.
             if (const QString unpaired = unpairedCall(bodies[1]); !unpaired.isEmpty())
                 return "「続けて」 sent a conversation the service refuses: " + unpaired;
             // Pairing alone is not enough for this row: the half-received call must be gone from
             // the history altogether, and its id is the simplest trace of it.
             return unless(!bodies[1].contains("toolu_cut"), "the cut call was sent again");
         },
         {}, {}, false, true,
         [](const Work& w) {
             wexly::test::PreparedReply cut;
             // One whole text block is followed by a tool block that opens and then breaks off:
             // its input ends at {"fo, which is no complete JSON. Neither the end of the block nor
             // the end of the message follows.
             cut.body = messageStart() + textBlock(0, {QStringLiteral("見てみます。")}) +
                        sseEvent("content_block_start", R"({"type":"content_block_start","index":1,"content_block":{"type":"tool_use","id":"toolu_cut","name":"describe_board","input":{}}})") +
                        sseEvent("content_block_delta", R"({"type":"content_block_delta","index":1,"delta":{"type":"input_json_delta","partial_json":"{\"fo"}})");
             // With this framing the end of the connection is the end of the body, so it is the
             // missing end of the message that tells the application the reply was cut.
             cut.framing = wexly::test::PreparedReply::Framing::close;
             wexly::test::PreparedReply next;
             next.body = messageStart() + textBlock(0, {QStringLiteral("続きを書きます。")}) + messageEnd("end_turn");
             // The replies are listed in the order in which they are needed: the cut one for "look
             // at the board", the whole one for "continue".
             fakeMessages() = std::make_unique<FakeMessagesAPI>(QList<wexly::test::PreparedReply>{cut, next});
             return storeFakeKey(w);
         }},
        {"composer-tab-from-the-board",
         personsNoteAndAgentScript,
         scriptedAgentArguments("openPanels,where:composer.input,watchFocus"),
         [](const Work& w) {
             // A line of the focus log is required as well as the composer, because the body
             // starts by reading the last such line.
             return unless(whereIs(w, "composer.input").has_value() && logCount(w, "[focus] ") > 0, "no composer on screen");
         },
         600,
         [](const Work& w) {
             // section(…, 1) keeps what follows the marker, so a line that ends in "[focus]
             // canvas" gives "canvas". Each call reads the log anew, which lets the loops below
             // poll it.
             const auto focused = [&] { return lastLogLine(w, "[focus] ").section(QStringLiteral("[focus] "), 1); };
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // The window's first focus is the board's: its select-all and duplicate copy the note.
             if (!becomes([&] { return focused() == QStringLiteral("canvas"); }))
                 return "the window's first focus is not the canvas but " + focused();
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+a"), QStringLiteral("ctrl+d")}); !failed.isEmpty())
                 return failed;
             // The text must stand in the file exactly twice. Had the keys gone to a text field,
             // Ctrl+A would have selected text there and the count would have stayed at one.
             if (!becomes([&] { return boardText(w).count(QStringLiteral("人が書いた文")) == 2; }))
                 return "Ctrl+A and Ctrl+D typed at the start did not copy the note; the focus is on " + focused();
             // Tab moves on through the window's controls to the composer, which takes a request
             // typed at once.
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             // Gathers the name of the control reached by each press, so that a failure shows the
             // whole path Tab took.
             QStringList passed;
             // The top band, the navigator and the AI panel come before it.
             for (int press = 0; press < 40 && !focused().startsWith(QStringLiteral("composer")); ++press) {
                 // The name is taken before the press because the loop below recognises the move
                 // by its change.
                 const QString before = focused();
                 if (const QString failed = pressKeys(w, {QStringLiteral("Tab")}); !failed.isEmpty())
                     return failed;
                 // Gives the focus up to 40 × 50 ms, two seconds, to move. Pressing again before
                 // the log has caught up could carry the focus past the composer. If the name does
                 // not change, the loop still goes on and the same name is noted again.
                 for (int wait = 0; wait < 40 && focused() == before; ++wait)
                     QThread::msleep(50);
                 passed << focused();
             }
             if (!focused().startsWith(QStringLiteral("composer")))
                 return "Tab from the board never reached the composer: " + passed.join(QStringLiteral(", "));
             // No click comes before the typing, so the request can reach the composer only
             // through the focus that Tab gave it.
             if (const QString failed = pressKeys(w, typing(QStringLiteral("place two notes")) << QStringLiteral("Return"));
                 !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return boardFileHolds(w, {QStringLiteral("ひとつめの付箋"), QStringLiteral("ふたつめの付箋")}); }),
                           "the request typed after Tab put no notes into the board file");
         }},
        {"sessions-list-of-500-scrolls-and-is-searched", [](const Work& w) { sessionsFixture(w, 500); },
         {"--project", "{project}", "--script", "openPanels,where:sessions.list,where:sessions.listRows,where:sessions.listSearch"},
         [](const Work& w) { return unless(whereIs(w, "sessions.list").has_value(), "no list button in the AI panel"); },
         300,
         [](const Work& w) {
             const std::optional<QRect> button = waitForPlace(w, QStringLiteral("sessions.list"));
             // The order matters: the window is focused first, and the button is tested before its
             // centre is taken, since || stops at the first failure.
             if (!focusProject(w) || !button || !clickAt(button->center()))
                 return QStringLiteral("could not click the list button");
             const std::optional<QRect> rows = waitForPlace(w, QStringLiteral("sessions.listRows"));
             if (!rows || !waitForPlace(w, QStringLiteral("sessions.listSearch")))
                 return QStringLiteral("the list button opened no searchable list");
             const QRect screen = QGuiApplication::primaryScreen()->geometry();
             // A list that grew with its 500 entries would be far taller than 400 pixels or reach
             // past the screen's edge. Both are tested, as a short list may still open partly
             // outside the screen.
             if (rows->height() > 400 || !screen.contains(*rows))
                 return QStringLiteral("the list of 500 sessions is %1 high at (%2, %3), not a dozen rows on the screen")
                     .arg(rows->height()).arg(rows->x()).arg(rows->y());
             // Typed at once into the search field; Return chooses the one row left.
             if (!runs(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
                                                   QStringLiteral("meeting 437")}))
                 return QStringLiteral("xdotool could not type");
             (void)inputHandledIn(w);
             // Return is sent after the typed text has been handled. Sooner, the list might not be
             // narrowed yet and another session could be chosen.
             if (!runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}))
                 return QStringLiteral("xdotool could not press Return");
             QThread::msleep(300);
             // While the application runs, the row just checks that the choice did not close the
             // window. Which session was chosen is read from the store after the end, in the next
             // function.
             return unless(!visibleWindows(QFileInfo(w.project).fileName()).isEmpty(), "the project window is gone");
         },
         // The current session is written when the application ends.
         [](const Work& w) {
             // A missing file or key reads as an empty string, which matches no session and so
             // fails below. The stored id is put into lower case because the comparison is exact.
             const QString current = QJsonDocument::fromJson(readAll(storeFolder(w) + QStringLiteral("/sessions.json")))
                                         .object().value(QStringLiteral("currentSessionID")).toString().toLower();
             return unless(current == listedSessionID(437),
                           "typing meeting 437 and Return did not make it the current session: " + current);
         }},
        {"agent-panel-request-reply-and-undo", writeAgentScript, agentArguments,
         composerShown, 300,
         [](const Work& w) {
             if (const QString failed = twoNotesRequested(w, QStringLiteral("sessions.tab"), "no session tab for the request");
                 !failed.isEmpty())
                 return failed;
             const std::optional<QRect> undo = waitForPlace(w, QStringLiteral("sessions.revert"));
             if (!undo || !clickAt(undo->center()))
                 return QStringLiteral("no undo button under the finished reply");
             // The board must be as empty as composerShown found it, so an undo that took back
             // just one of the two notes fails.
             return unless(becomes([&] { return emptyBoardOnDisk(w); }), "the reply's undo left its notes in the board file");
         }},
        {"agent-panel-permission-card-allows-a-change",
         [](const Work& w) {
             // The note is written as the person's own, not by the agent, which is what makes the
             // change ask for permission.
             board({{1, {300, 300, 180, 96}, QJsonObject{{"text", "人が書いた文"}}}})(w);
             writeChangingScript(w);
         },
         agentArguments,
         composerPlaced, 300,
         [](const Work& w) {
             if (const QString failed = sendRequest(w, QStringLiteral("change the note")); !failed.isEmpty())
                 return failed;
             const std::optional<QRect> allow = waitForPlace(w, QStringLiteral("permission.allow"));
             if (!allow)
                 return QStringLiteral("no permission card asked before changing the person's note");
             // Read while the card is up and before the click, because afterwards the changed text
             // is the wanted result and its presence would prove nothing.
             if (boardFileHolds(w, {QStringLiteral("エージェントが変えた文")}))
                 return QStringLiteral("the note changed before the person allowed it");
             if (!clickAt(allow->center()))
                 return QStringLiteral("could not click the allow choice");
             return unless(becomes([&] { return boardFileHolds(w, {QStringLiteral("エージェントが変えた文")}); }),
                           "allowing did not let the run change the note");
         }},
        {"agent-panel-restart-brings-the-session-back", writeAgentScript, askedArguments(QStringLiteral("place two notes")),
         [](const Work& w) {
             // The request comes from the arguments, so nothing is typed in this row. Both signs
             // are needed before the restart: the finished tab and the second note in the board
             // file.
             return unless(sessionsState(w).contains(QStringLiteral("tabs=[place two notes · 終わりました] ")) &&
                               boardFileHolds(w, {QStringLiteral("ふたつめの付箋")}),
                           "no finished session: " + sessionsState(w));
         },
         0, {}, {},
         [](const Work& w, const QString&, const QProcessEnvironment&) {
             // The tab and every text of its transcript come back as they were. The transcript
             // can show the reply a little after the tab says the run ended.
             QString before;
             if (!becomes([&] {
                     // `before` is set inside the polled test, so the text compared after the
                     // restart is the very state that passed and not a later reading.
                     before = sessionsState(w);
                     return before.contains(QStringLiteral("[place two notes]")) &&
                            before.contains(QStringLiteral("[置きました。]"));
                 }))
                 return "the transcript does not show the request and the reply: " + before;
             return restartShows(w, {before});
         }},
        {"agent-panel-restart-during-a-run-comes-back-waiting", writeWaitingScript, askedArguments(QStringLiteral("wait a while")),
         sessionShowing(QStringLiteral("tabs=[wait a while · 許可を待っています] "), QStringLiteral("permission.allow"),
                        "the command's permission card is not shown: "),
         300,
         [](const Work& w) {
             // A single look is enough, since the row's wait has already required this place to be
             // on screen.
             const std::optional<QRect> allow = whereIs(w, QStringLiteral("permission.allow"));
             if (!allow || !clickAt(allow->center()))
                 return QStringLiteral("could not click the allow choice");
             if (!becomes([&] {
                     // The state is read once per try and kept, so that the tab and the command's
                     // mark are seen in the same state. The command sleeps for 40 seconds to be
                     // still running when the application is closed.
                     const QString state = sessionsState(w);
                     return state.contains(QStringLiteral("tabs=[wait a while · 考えています] ")) &&
                            state.contains(QStringLiteral("[コマンド：sleep 40][spinner]"));
                 }))
                 return "allowing did not start the command: " + sessionsState(w);
             // Stopped mid-run, the session comes back idle with the stopped row at the end and
             // its command marked stopped.
             if (const QString failed = restartShows(w, {QStringLiteral("tabs=[wait a while · 待機] "),
                                                         QStringLiteral("[コマンド：sleep 40][止めた][アプリを閉じたので止まりました]")});
                 !failed.isEmpty())
                 return failed;
             return unless(!sessionsState(w).contains(QStringLiteral("[spinner]")), "a mark still spins: " + sessionsState(w));
         }},
        {"agent-panel-new-session-buttons-number-the-default-name", writeAgentScript, askedArguments(QStringLiteral("place two notes")),
         sessionShowing(QStringLiteral("tabs=[place two notes · 終わりました] "), QStringLiteral("sessions.new"),
                        "no finished session: "),
         300,
         [](const Work& w) {
             // Each entry is the whole row of tabs after one click: the first new session gets the
             // plain default name, the second the same name with 2. The closing "] " makes sure
             // that one click added one tab.
             const QStringList tabs{"tabs=[place two notes · 終わりました][新しいセッション] ",
                                    "tabs=[place two notes · 終わりました][新しいセッション][新しいセッション 2] "};
             for (const QString& wanted : tabs) {
                 // The button is located anew in each round, as an added tab may have moved it,
                 // and the wait below keeps the second click from coming before the first has
                 // taken effect.
                 const std::optional<QRect> add = whereIs(w, QStringLiteral("sessions.new"));
                 if (!add || !clickAt(add->center()))
                     return QStringLiteral("could not click sessions.new");
                 if (!becomes([&] { return sessionsState(w).contains(wanted); }))
                     return "sessions.new did not add the tab: " + sessionsState(w);
             }
             return QString();
         }},
        {"agent-panel-mock-provider-draws-the-layered-diagram",
         [](const Work& w) { writePreferences(w, {{QStringLiteral("provider"), QStringLiteral("mock")}}); },
         {"--project", "{project}", "--ask", "構成を図にして", "--script", "watchSessions"},
         [](const Work& w) {
             const QString finished = QStringLiteral("[層ごとにカードで並べ、依存を線にし、つながる層を隣にしました。]");
             // The closing sentence is required first, since a diagram judged while the agent was
             // still placing cards would be reported as incomplete.
             if (!sessionsState(w).contains(finished))
                 return "the demonstration agent did not finish: " + sessionsState(w);
             if (const QString missing = layeredDiagramMissing(w); !missing.isEmpty())
                 return missing + ": " + boardText(w);
             return QString();
         }},
        {"agents-question-and-action-answered-from-the-canvas-after-the-pin-brings-them-near",
         agentTurns(R"([
  [{"text": "聞きます。"},
   {"tool": "create_nodes", "id": "t1",
    "input": {"items": [{"kind": "question", "x": 40, "y": 40, "props": {"text": "進めますか", "form": "yesno", "display": "inline"}},
                        {"kind": "action", "x": 40, "y": 200, "props": {"text": "テストを足す", "prompt": "テストを書いて"}},
                        {"kind": "question", "x": 400, "y": 40, "props": {"text": "どちらの色", "options": "赤|青"}}]}}],
  [{"text": "置きました。"}]
])"),
         scriptedAgentArguments("openPanels,where:canvas,watchViewport,where:composer.input,where:askGroupPin,where:askCommentPin,where:askView"),
         composerShown, 300,
         [](const Work& w) {
             if (const QString failed = thenBoardHolds(w, sendRequest(w, QStringLiteral("ask me")),
                                                       {QStringLiteral("進めますか"), QStringLiteral("テストを足す")},
                                                       "the scripted reply put no question and action into the board file");
                 !failed.isEmpty())
                 return failed;
             // Finds a node by its exact text across the project's board files and gives its frame
             // in board units, or nothing when no file holds it. The files are read again on each
             // call, so the answer is as fresh as the disk.
             const auto frameOf = [&](const QString& text) -> std::optional<QRectF> {
                 QDirIterator files(w.project + QStringLiteral("/.tessary/boards"), {QStringLiteral("*.json")}, QDir::Files);
                 while (files.hasNext()) {
                     for (const QJsonValue& value : QJsonDocument::fromJson(readAll(files.next())).object().value("nodes").toArray()) {
                         const QJsonObject node = value.toObject();
                         if (node.value("props").toObject().value("text").toString() != text)
                             continue;
                         return nodeFrame(node);
                     }
                 }
                 return std::nullopt;
             };
             const std::optional<QRectF> question = frameOf(QStringLiteral("進めますか"));
             const std::optional<QRectF> action = frameOf(QStringLiteral("テストを足す"));
             // The canvas pans to bring the asks near after they land: read the view once it holds still.
             std::optional<View> v;
             // The result is not used: the view counts as still when two readings half a second
             // apart agree in offset and scale. If that never happens, the last reading is kept
             // and the test below just asks that there is one.
             becomes([&] {
                 const std::optional<View> before = viewport(w);
                 QThread::msleep(500);
                 v = viewport(w);
                 return v && before && v->offset == before->offset && v->scale == before->scale;
             });
             if (!question || !action || !v || !focusProject(w))
                 return QStringLiteral("no frames of the asks or no canvas place");
             // Ctrl+wheel out over the asks until they share one pin with their count.
             moveTo(v->at(question->center().x(), question->center().y()));
             QThread::msleep(200);
             const auto counted = [&] {
                 // The space before the 2 is part of the match, so a pin that counts 12 does not
                 // pass. The two are the inline question and the action; the question without an
                 // inline display stands as a comment pin.
                 return lastLogLine(w, QStringLiteral("[shows] askGroupPin")).trimmed().endsWith(QStringLiteral("askGroupPin 2"));
             };
             // Down to the smallest zoom if need be, however slowly the wheel steps arrive.
             for (int i = 0; i < 240 && !counted() && (!viewport(w) || viewport(w)->scale > 0.051); ++i) {
                 // Button 5 is the wheel turned down. Ctrl is pressed and released in the same
                 // xdotool call, so it is not left held if the loop ends after this step.
                 xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("click"), QStringLiteral("5"),
                          QStringLiteral("keyup"), QStringLiteral("ctrl")});
                 // Gives the step time to reach the log before the count is read again; without it
                 // the loop would keep turning the wheel past the zoom at which the pin appears.
                 QThread::msleep(150);
             }
             if (!becomes(counted))
                 return "zooming out showed no pin counting both asks: " + lastLogLine(w, QStringLiteral("[shows] askGroupPin"));
             const std::optional<QRect> pin = waitForPlace(w, QStringLiteral("askGroupPin"));
             if (!pin)
                 return QStringLiteral("the counting pin has no place");
             // The zoom must settle before a press counts.
             QThread::msleep(600);
             if (!clickAt(pin->center()))
                 return QStringLiteral("could not click the pin");
             if (!becomes([&] { return viewport(w) && viewport(w)->scale > 0.9; }))
                 return QStringLiteral("the pin did not bring the asks near");
             QThread::msleep(800);
             // The earlier view belongs to another zoom, so the points to click need a new one.
             // For a question whose frame starts at (40, 40), はい is pressed at 40 + 34 + 20 = 94
             // and 40 + 36 + 18 + 8 + 14 = 116 in board units.
             v = viewport(w);
             // "はい", the first of the yes-or-no question's two buttons under its one line.
             if (!clickAt(v->at(question->x() + 34 + 20, question->y() + 36 + 18 + 8 + 14)))
                 return QStringLiteral("could not click はい");
             if (!becomes([&] { return boardFileHolds(w, {QStringLiteral("\"answer\": \"はい\"")}); }))
                 return "はい on the canvas recorded no answer: " + boardText(w);
             // The action's button along its top.
             if (!clickAt(v->at(action->x() + 100, action->y() + 26)))
                 return QStringLiteral("could not click the action");
             // The recorded answer is the action's prompt, not the label on its button. The prompt
             // is in the file from the start under its own key, so the "answer" key has to be part
             // of the match.
             if (!becomes([&] { return boardFileHolds(w, {QStringLiteral("\"answer\": \"テストを書いて\"")}); }))
                 return "pressing the action recorded no request: " + boardText(w);
             // The agent's other question stands as a comment pin: its popover holds the question.
             (void)inputHandledIn(w);
             if (const QString failed = clickPlaces(w, {{"askCommentPin", "the agent's comment-style question shows no pin to open"}}, clickAt);
                 !failed.isEmpty())
                 return failed;
             const std::optional<QRect> asked = waitForPlace(w, QStringLiteral("askView"));
             // The popover's place is already in screen pixels, so the offsets of its first option
             // are added to its corner directly and do not pass through the view.
             if (!asked)
                 return QStringLiteral("the question's pin opened no popover");
             // "赤", the first option's row under the question's one line.
             if (!clickAt(asked->topLeft() + QPoint(34 + 40, 36 + 18 + 8 + 14)))
                 return QStringLiteral("could not click 赤");
             return unless(becomes([&] { return boardFileHolds(w, {QStringLiteral("\"answer\": \"赤\"")}); }),
                           "赤 in the popover recorded no answer: " + boardText(w));
         }},
        {"review-bar-reverts-the-agents-notes-unless-one-was-dragged", writeAgentScript,
         scriptedAgentArguments("openPanels,where:canvas,watchViewport,where:composer.input,where:board.reviewRevert,"
                                "where:board.reviewAcknowledge"),
         composerShown, 300,
         [](const Work& w) {
             if (const QString failed = twoNotesRequested(w, QStringLiteral("board.reviewRevert"),
                                                          "the review bar offers no revert for the agent's notes");
                 !failed.isEmpty())
                 return failed;
             // This rectangle is kept as the mark of the full bar. The row reads later whether the
             // revert button is there from the place of the button beside it.
             const std::optional<QRect> acknowledge = waitForPlace(w, QStringLiteral("board.reviewAcknowledge"));
             const std::optional<View> v = viewport(w);
             if (!acknowledge || !v)
                 return QStringLiteral("no acknowledge button or no canvas place");
             // The empty project's board is its first, whatever its file is named.
             const auto firstFrame = [&]() -> std::optional<QRectF> {
                 QDirIterator files(w.project + QStringLiteral("/.tessary/boards"), {QStringLiteral("*.json")}, QDir::Files);
                 QJsonArray nodes;
                 // Goes on to the next file until one has nodes, so an empty board beside the one
                 // in use does not hide the notes.
                 while (files.hasNext() && nodes.isEmpty())
                     nodes = QJsonDocument::fromJson(readAll(files.next())).object().value("nodes").toArray();
                 for (const QJsonValue& value : std::as_const(nodes)) {
                     const QJsonObject node = value.toObject();
                     if (node.value("props").toObject().value("text").toString() != QStringLiteral("ひとつめの付箋"))
                         continue;
                     return nodeFrame(node);
                 }
                 return std::nullopt;
             };
             const std::optional<QRectF> placed = firstFrame();
             if (!placed)
                 return QStringLiteral("the first note is not in the board file");
             // The person drags one note: the bar loses its revert button and grows narrower.
             const QPoint from = v->at(placed->center().x(), placed->center().y());
             if (!focusProject(w) || !pressAndCarry(from, from + QPoint(0, 120)) || !releaseButton())
                 return QStringLiteral("xdotool could not drag the note");
             // Only the direction is compared, as the 120 pixels of the drag are board units only
             // at a scale of one. The new frame must be on disk before the bar is judged.
             if (!becomes([&] { return firstFrame() && firstFrame()->y() > placed->y(); }))
                 return QStringLiteral("the drag did not move the note in the board file");
             if (!becomes([&] { return whereIs(w, QStringLiteral("board.reviewAcknowledge")) != acknowledge; }))
                 return QStringLiteral("the review bar kept its revert button after the person's drag");
             // Undoing the drag makes the agent's work untouched again: revert comes back.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+z")}); !failed.isEmpty())
                 return failed;
             // The whole frame must equal the one before the drag. A missing note gives no frame,
             // which is unequal too, so an undo that removed the note would not pass.
             if (!becomes([&] { return firstFrame() == placed; }))
                 return QStringLiteral("Ctrl+Z did not take the drag back");
             if (!becomes([&] { return whereIs(w, QStringLiteral("board.reviewAcknowledge")) == acknowledge; }))
                 return QStringLiteral("the revert button did not come back after the undo");
             const std::optional<QRect> revert = waitForPlace(w, QStringLiteral("board.reviewRevert"));
             // The button's place is asked for again after the undo, because the bar has been laid
             // out twice since it was first seen.
             if (!revert || !clickAt(revert->center()))
                 return QStringLiteral("could not click the revert button");
             return unless(becomes([&] { return emptyBoardOnDisk(w); }), "the revert left the agent's notes in the board file");
         }},
        {"agents-question-answered-by-keys-in-its-pins-popover-reaches-the-agents-session",
         agentTurns(R"([
  [{"text": "聞きます。"},
   {"tool": "create_nodes", "id": "t1",
    "input": {"items": [{"kind": "question", "x": 400, "y": 40, "props": {"text": "どちらの色", "options": "赤|青"}}]}}],
  [{"text": "置きました。"}],
  [{"text": "青で進めます。"}]
])"),
         scriptedAgentArguments("openPanels,where:canvas,watchViewport,where:composer.input,where:askCommentPin,where:askView,watchSessions"),
         composerShown, 300,
         [](const Work& w) {
             if (const QString failed = thenBoardHolds(w, sendRequest(w, QStringLiteral("ask me")), {QStringLiteral("どちらの色")},
                                                       "the scripted reply put no question into the board file");
                 !failed.isEmpty())
                 return failed;
             // The turn that placed the question must have ended before it is answered: the
             // script's third turn, 青で進めます。, is meant for the run that the answer starts.
             if (!becomes([&] { return lastLogLine(w, QStringLiteral("[sessions] ")).contains(QStringLiteral("置きました。")); }))
                 return "the agent's turn did not end: " + lastLogLine(w, QStringLiteral("[sessions] "));
             // The agent's question stands as a pin; a click opens its popover with the keyboard in it.
             const std::optional<QRect> pin = waitForPlace(w, QStringLiteral("askCommentPin"));
             if (!pin || !focusProject(w))
                 return QStringLiteral("the agent's question shows no pin");
             QThread::msleep(600);
             if (!clickAt(pin->center()))
                 return QStringLiteral("could not click the pin");
             if (!waitForPlace(w, QStringLiteral("askView")))
                 return QStringLiteral("the pin opened no popover");
             (void)inputHandledIn(w);
             // Down twice to the second option, Return answers with it.
             if (const QString failed = keysSavedElseShow(w, {QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")},
                                                          {QStringLiteral("\"answer\": \"青\"")},
                                                          "Down, Down and Return in the popover recorded no answer 青");
                 !failed.isEmpty())
                 return failed;
             // The asking session got it as the person's message, and its agent answered.
             const bool delivered = becomes([&] {
                 const QString line = lastLogLine(w, QStringLiteral("[sessions] "));
                 // Both texts are sought in the same line of the session log: the question with
                 // its answer as the person's message, and the agent's scripted reply to it. The
                 // first alone would show delivery without a new run.
                 return line.contains(QStringLiteral("問い「どちらの色」への答え：青")) && line.contains(QStringLiteral("青で進めます。"));
             });
             return unless(delivered, "the agent's session did not get the answer: " + lastLogLine(w, QStringLiteral("[sessions] ")));
         }},
    };
}

} // namespace e2e
