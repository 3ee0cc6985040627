// SPDX-License-Identifier: GPL-3.0-or-later
// The end-to-end rows of keyboard walks, focus and input methods.
#include "../EndToEndSupport.h"

namespace e2e {

namespace {

// A note a person wrote, and the agent's script.
void boardWithAgent(const Work& w)
{
    board({{1, {300, 300, 180, 96}, QJsonObject{{"text", "人が書いた文"}}}})(w);
    writeAgentScript(w);
}

QStringList withAgentArguments(const QString& places)
{
    return {"--project", "{project}", "--agent-script", "{work}/agent.json", "--script", "openPanels," + places};
}

// The start panel over the empty first board, with `place` on it.
std::function<QString(const Work&)> startPanelShows(const QString& place)
{
    return [place](const Work& w) {
        return unless(emptyBoardOnDisk(w) && whereIs(w, place) && !focusMoves(w).isEmpty(),
                      "no start panel over the empty first board");
    };
}

// A tour read as text, the focus followed, and `places`.
QStringList tourTextArguments(const QString& places)
{
    return {"--project", "{project}", "--script", "tourProbe:narration,followFocus," + places};
}

// The tour's rail shows `place`, and the focus is followed.
std::function<QString(const Work&)> railShows(const QString& place)
{
    return [place](const Work& w) {
        return unless(whereIs(w, place).has_value() && !focusMoves(w).isEmpty(), "the tour's rail never showed");
    };
}

QString editorHasTheWindow(const Work& w)
{
    return unless(commandFields(w).value("surface") == QStringLiteral("editor") && !focusMoves(w).isEmpty(),
                  "the window did not open on the editor");
}

QString commandsAndFocusLogged(const Work& w)
{
    return unless(!commandFields(w).isEmpty() && !focusMoves(w).isEmpty(), "no [commands] or [focus] line");
}

// The project with a.txt open in the editor, the focus and the commands followed, and `more`.
QStringList aTxtArguments(const QStringList& more = {})
{
    return treeArguments(QStringList{"editor", "openFile:a.txt", "followFocus", "watchCommands"} + more);
}

QString firstFocusOnTheCanvas(const Work& w)
{
    return unless(becomes([&] { return focusNow(w) == QStringLiteral("canvas"); }),
                  "the window's first focus is not the canvas but " + focusNow(w));
}

// Tab to `name` (`what` names it in the message), then `key` there.
QString tabToAndPress(const Work& w, const QString& name, const QString& what, const QString& key)
{
    if (!tabTo(w, name))
        return "Tab never reached " + what + ": " + focusMoves(w).join(u", ");
    return pressKeys(w, {key});
}

// Ctrl+, opens the settings; Tab from the window's first stop comes to `name`.
QString settingsWithTheKeysOn(const Work& w, const QString& name)
{
    if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+comma")}); !failed.isEmpty())
        return failed;
    if (const QString failed = pressKeysIn(QStringLiteral("設定"), {}); !failed.isEmpty())
        return failed;
    return focusOnto(w, QStringLiteral("Tab"), name, false, 12);
}

// The swatch rows' board: a pink note, and a thread pinned far from it.
std::function<void(const Work&)> swatchRowBoard()
{
    return boardWithFarThread({{1, {300, 200, 180, 96}, {{"text", "一"}, {"color", "pink"}}}}, QPointF(700, 500),
                              QStringLiteral("ここを見て"));
}

const QStringList swatchRowArguments{
    "--project", "{project}", "--script",
    "closePanels,where:canvas,watchViewport,where:swatches,where:commentPin,where:commentThread,followFocus"};

QString swatchRowReady(const Work& w)
{
    return unless(whereIs(w, "commentPin").has_value() && viewport(w).has_value(), "the thread's pin never showed");
}

// Focuses the window once the start panel shows `shown`, then Tabs on to the panel's 付箋 (at
// most 40 presses); the steps then take the names of the stops passed.
std::function<QString(const Work&)> afterTheStartPanelsWalk(const QString& shown,
                                                            const std::function<QString(const Work&, const QStringList&)>& steps)
{
    return [shown, steps](const Work& w) {
        if (!focusProject(w) || !waitForPlace(w, shown))
            return QStringLiteral("no start panel to walk");
        QStringList passed;
        for (int press = 0; press < 40 && focusNow(w) != QStringLiteral("origin.manual.note"); ++press) {
            const QString move = focusAfterKey(w, QStringLiteral("Tab"));
            if (move.isEmpty())
                break;
            passed << focusName(move);
        }
        return steps(w, passed);
    };
}

// With the pink note 1 chosen, Tabs to its swatches and picks gray (the next after pink) with
// Right and Return; empty when the note on disk turned gray.
QString pickGrayOnTheSwatches(const Work& w)
{
    if (!waitForPlace(w, QStringLiteral("swatches")))
        return QStringLiteral("the chosen note showed no colour swatches");
    if (!tabTo(w, QStringLiteral("swatches")))
        return "Tab never reached the colour swatches: " + focusMoves(w).join(u", ");
    if (const QString failed = pressKeys(w, {QStringLiteral("Right"), QStringLiteral("Return")}); !failed.isEmpty())
        return failed;
    if (!becomes([&] { return propOnDisk(w, 1, "color") == QJsonValue("gray"); }))
        return "Right and Return on the swatches left the note's colour at " + propText(w, 1, "color");
    return {};
}

// Clicks the note, then picks gray from its swatches.
QString pickGrayFromTheSwatches(const Work& w)
{
    const View v = *viewport(w);
    if (!focusProject(w))
        return QStringLiteral("xdotool could not focus the window");
    clickWith(v.at(firstNote.x(), firstNote.y()));
    return pickGrayOnTheSwatches(w);
}

// With note 1 chosen: a colour picked from the keyboard leaves the keys on the swatches, and
// the thread opened from its pin and closed by Escape gives them back to the pin.
QString theKeysComeBackAfterAColourAndAThread(const Work& w)
{
    if (const QString failed = pickGrayOnTheSwatches(w); !failed.isEmpty())
        return failed;
    if (!becomes([&] { return focusNow(w) == QStringLiteral("swatches"); }))
        return "after the pick the keys are on " + focusNow(w) + ", not on the swatches";
    if (const QString failed = tabToAndPress(w, QStringLiteral("commentPin"), QStringLiteral("the comment pin"),
                                             QStringLiteral("Return"));
        !failed.isEmpty())
        return failed;
    if (!becomes([&] { return whereIs(w, QStringLiteral("commentThread")).has_value(); }))
        return QStringLiteral("Return on the comment pin opened no thread");
    if (!becomes([&] { return focusNow(w).startsWith(QStringLiteral("comment")) && focusNow(w) != QStringLiteral("commentPin"); }))
        return "the opened thread did not take the keys: they are on " + focusNow(w);
    if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
        return failed;
    return unless(becomes([&] { return focusNow(w) == QStringLiteral("commentPin"); }),
                  "after Escape closed the thread the keys are on " + focusNow(w) + ", not on its pin");
}

// Tab to `from`, `start` begins a tour (its rail shows), Space pauses it so that only the keys
// move it on; `end` ends it from wherever the start left the keys (`how` says how), and they
// come to `back`. The row's script places tour.rail.next.
QString aTourEndsWithTheKeysOn(const Work& w, const QString& from, const std::function<QString()>& start, const QString& how,
                               const std::function<QString()>& end, const QString& back)
{
    if (!tabTo(w, from))
        return "Tab never reached " + from + ": " + focusMoves(w).join(u", ");
    const qsizetype rails = logCount(w, "[where] tour.rail.next");
    if (const QString failed = start(); !failed.isEmpty())
        return failed;
    if (!becomes([&] { return logCount(w, "[where] tour.rail.next") > rails; }))
        return "the keys on " + from + " started no tour: " + focusMoves(w).join(u", ");
    if (const QString failed = pressKeys(w, {QStringLiteral("space")}); !failed.isEmpty())
        return failed;
    if (const QString failed = end(); !failed.isEmpty())
        return failed;
    if (!becomes([&] { return lastLogLine(w, QStringLiteral("tour.rail.next")).contains(QStringLiteral("[gone]")); }))
        return QStringLiteral("%1 did not end the tour").arg(how);
    return unless(becomes([&] { return focusNow(w) == back; }),
                  QStringLiteral("after a tour started from %1 ended by %2 the keys are on %3, not on %4")
                      .arg(from, how, focusNow(w), back));
}

// Ctrl+, opens the settings; Tab from the window's first stop comes to the selected page's row
// (general on a first start), and the arrows move along the list and show the page they reach.
QString theSettingsPagesMoveWithTheArrows(const Work& w)
{
    if (const QString failed = settingsWithTheKeysOn(w, QStringLiteral("settings.page.general")); !failed.isEmpty())
        return failed;
    const auto page = [&] { return preferencesOnDisk(w).value(QStringLiteral("settings.page")).toString(); };
    struct Step {
        const char* key;
        const char* page;
    };
    for (const Step& step : {Step{"Down", "ai"}, Step{"Down", "integrations"}, Step{"End", "keys"}, Step{"Up", "editor"},
                             Step{"Home", "general"}}) {
        const QString row = QStringLiteral("settings.page.") + QString::fromLatin1(step.page);
        const QString move = focusAfterKey(w, QString::fromLatin1(step.key));
        if (focusName(move) != row)
            return QStringLiteral("%1 on the page list moved the focus to %2, not to %3")
                .arg(QString::fromLatin1(step.key), focusNow(w), row);
        if (!becomes([&] { return page() == QString::fromLatin1(step.page); }))
            return QStringLiteral("%1 came to %2 but the page shown is %3").arg(QString::fromLatin1(step.key), row, page());
    }
    return {};
}

// From the editor's text: Tab and Shift+Tab are the text's (they indent and outdent),
// Ctrl+Shift+Tab leaves it for the next stop and Tab from there comes back to it.
QString ctrlShiftTabLeavesTheEditorAndTabComesBack(const Work& w)
{
    if (!becomes([&] { return focusNow(w).startsWith(QStringLiteral("editor")); }))
        return "the editor does not have the keys but " + focusNow(w);
    const QString text = focusNow(w);
    const qsizetype before = focusMoves(w).size();
    if (const QString failed = pressKeys(w, {QStringLiteral("shift+Tab"), QStringLiteral("shift+Tab"), QStringLiteral("Tab")});
        !failed.isEmpty())
        return failed;
    (void)inputHandled(lastAppWindow);
    if (focusMoves(w).size() != before)
        return "Tab and Shift+Tab moved the focus out of the text: " + focusMoves(w).mid(before).join(u", ");
    const QString out = focusAfterKey(w, QStringLiteral("ctrl+shift+Tab"));
    if (out.isEmpty() || focusName(out).startsWith(QStringLiteral("editor.text")))
        return "Ctrl+Shift+Tab left the focus on " + focusNow(w);
    return unless(focusName(focusAfterKey(w, QStringLiteral("Tab"))) == text,
                  "Tab from " + focusName(out) + " went to " + focusNow(w) + ", not back to " + text);
}

// From the editor's text, the export and version history sheets open over the board, and
// Escape leaves the board shown with the keys on its canvas. The row watches the commands.
QString theEditorsSheetsLeaveTheBoard(const Work& w)
{
    if (!becomes([&] { return focusNow(w).startsWith(QStringLiteral("editor.text")); }))
        return "the editor does not have the keys but " + focusNow(w);
    struct Opener {
        const char* what;
        QStringList keys;
        const char* field;
        const char* closed;
    };
    const QList<Opener> openers{
        {"Ctrl+Alt+E", {QStringLiteral("ctrl+alt+e")}, "export", "none"},
        {"バージョン履歴…", menuItemKeys(w, boardMenu, QStringLiteral("ボード"), QStringLiteral("バージョン履歴…")), "history", "0"},
    };
    for (const Opener& opener : openers) {
        if (opener.keys.isEmpty())
            return QStringLiteral("the board menu offers no %1").arg(QString::fromUtf8(opener.what));
        // The second opens from the board the first left shown: back to the editor's text first.
        if (commandFields(w).value("surface") != QStringLiteral("editor")) {
            if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+2")}); !failed.isEmpty())
                return failed;
            if (!becomes([&] { return focusNow(w).startsWith(QStringLiteral("editor.text")); }))
                return "Ctrl+2 gave the keys to " + focusNow(w) + ", not to the editor's text";
        }
        if (const QString failed = pressKeys(w, opener.keys); !failed.isEmpty())
            return failed;
        if (!becomes([&] { return commandFields(w).value(opener.field) != QString::fromLatin1(opener.closed) &&
                                  commandFields(w).value("surface") == QStringLiteral("board"); }))
            return QStringLiteral("%1 did not open its sheet over the board: %2").arg(QString::fromUtf8(opener.what), printed(commandFields(w)));
        if (!becomes([&] { return !focusNow(w).startsWith(QStringLiteral("editor")); }))
            return QStringLiteral("%1 left the keys in the editor").arg(QString::fromUtf8(opener.what));
        if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
            return failed;
        if (!becomes([&] { return commandFields(w).value(opener.field) == QString::fromLatin1(opener.closed) &&
                                  focusNow(w) == QStringLiteral("canvas"); }))
            return QStringLiteral("after %1 and Escape the keys are on %2, not on the board's canvas")
                .arg(QString::fromUtf8(opener.what), focusNow(w));
        if (commandFields(w).value("surface") != QStringLiteral("board"))
            return QStringLiteral("%1 and Escape went back to the %2").arg(QString::fromUtf8(opener.what), commandFields(w).value("surface"));
    }
    return {};
}

// The arguments with the light appearance asked for (the one a person has is the dark).
QStringList inTheLight(const QStringList& arguments)
{
    return arguments + QStringList{QStringLiteral("--appearance"), QStringLiteral("aqua")};
}

// After `what`, the keys come to the control whose focus line starts with `name`, and its ring
// shows round its box (where the focus line put it, or, for a control that moves, where the
// row's script last placed `place`).
QString ringedAfter(const Work& w, const QString& what, const QString& name, const QString& place = {})
{
    if (!becomes([&] { return focusNow(w).startsWith(name); }))
        return what + " left the keys on " + focusNow(w) + ", not on " + name;
    const auto box = [&] {
        return place.isEmpty() ? focusPlace(focusMoves(w).last()) : whereIs(w, place).value_or(QRect());
    };
    QString missing = QStringLiteral("no place");
    if (!becomes([&] { return (missing = ringMissing(box())).isEmpty(); })) {
        grabScreen(box().adjusted(-40, -40, 40, 40)).save(w.root + QStringLiteral("/ring.png"));
        return what + ", the keys on " + focusNow(w) + ": " + missing;
    }
    return {};
}

// Tab rings the band's ヘルプ; F10 opens the first menu and Escape closes it, leaving the keys
// on the menu bar; Escape again gives them back to ヘルプ, ringed.
QString theRingComesBackFromTheMenuBar(const Work& w)
{
    if (const QString failed = firstFocusOnTheCanvas(w); !failed.isEmpty())
        return failed;
    if (!tabTo(w, QStringLiteral("help.menu")))
        return "Tab never reached the band's ヘルプ: " + focusMoves(w).join(u", ");
    if (const QString failed = ringedAfter(w, QStringLiteral("Tab"), QStringLiteral("help.menu")); !failed.isEmpty())
        return failed;
    if (const QString failed = pressKeys(w, {QStringLiteral("F10"), QStringLiteral("Escape")}); !failed.isEmpty())
        return failed;
    if (!becomes([&] { return focusNow(w) == QStringLiteral("appMenuBar"); }))
        return "after F10 and Escape the keys are on " + focusNow(w) + ", not on the menu bar";
    if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
        return failed;
    return ringedAfter(w, QStringLiteral("F10, Escape, Escape"), QStringLiteral("help.menu"));
}

// `open` shows a sheet with the keys on its first control, ringed at once; Escape closes it.
// The row watches the commands, whose `field` leaves `closed` while the sheet shows, and places
// focus.widget.
QString theSheetsFirstStopIsRinged(const Work& w, const QString& how, const std::function<QStringList()>& open,
                                   const QString& field, const QString& closed)
{
    if (!becomes([&] { return focusNow(w) == QStringLiteral("canvas") && !commandFields(w).isEmpty(); }))
        return "the board's canvas does not have the keys but " + focusNow(w);
    const QStringList keys = open();
    if (keys.isEmpty())
        return "no keys for " + how;
    if (const QString failed = pressKeysBriskly(w, keys); !failed.isEmpty())
        return failed;
    if (!becomes([&] { return commandFields(w).value(field) != closed; }))
        return how + " opened no sheet: " + printed(commandFields(w));
    if (!becomes([&] { return focusNow(w) != QStringLiteral("canvas") && !focusNow(w).startsWith(QStringLiteral("?")); }))
        return how + " left the keys on " + focusNow(w);
    // The sheet slides in and settles with the keys: their control's place is followed.
    if (const QString failed = ringedAfter(w, how, focusNow(w), QStringLiteral("focus.widget")); !failed.isEmpty())
        return failed;
    if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
        return failed;
    return unless(becomes([&] { return commandFields(w).value(field) == closed; }), "Escape did not close the sheet of " + how);
}

// The fixture board's first thread, changed by `edit` and written back.
template <typename Edit>
void editFirstThread(const Work& w, Edit edit)
{
    QFile file(fixturePath(w));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QJsonArray threads = object.value("comments").toArray();
    QJsonObject thread = threads.at(0).toObject();
    edit(thread);
    threads.replace(0, thread);
    object.insert("comments", threads);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(object).toJson());
}

// A note and a thread attached to it, its pin beside the note.
void threadOnANote(const Work& w)
{
    boardWithFarThread({{1, {300, 200, 180, 96}, {{"text", "一"}}}}, QPointF(480, 200), QStringLiteral("ここを見て"))(w);
    editFirstThread(w, [](QJsonObject& thread) { thread.insert("target", nodeID(1)); });
}

// The keys on the canvas first, Tab to the thread's pin and Return: its card opens with the keys
// in the reply field.
QString threadsCardOpenedByTheKeys(const Work& w)
{
    if (const QString failed = firstFocusOnTheCanvas(w); !failed.isEmpty())
        return failed;
    if (const QString failed = tabToAndPress(w, QStringLiteral("commentPin"), QStringLiteral("the thread's pin"), QStringLiteral("Return"));
        !failed.isEmpty())
        return failed;
    return unless(becomes([&] { return focusNow(w) == QStringLiteral("commentInput"); }),
                  "Return on the pin left the keys on " + focusNow(w) + ", not in the reply field");
}

// Return on the thread's pin opens its card with the keys in the reply field; Tab from there
// comes to 送信方法, and once round the window to every button of the card's header, the
// message list no stop of its own; Space on the resolve toggle resolves the thread.
QString aThreadsCardIsWorkedByTheKeys(const Work& w)
{
    if (const QString failed = threadsCardOpenedByTheKeys(w); !failed.isEmpty())
        return failed;
    QStringList passed;
    for (int press = 0; press < 80; ++press) {
        const QString move = focusAfterKey(w, QStringLiteral("Tab"));
        if (move.isEmpty())
            return "Tab left the keys on " + focusNow(w) + " after " + passed.join(u", ");
        passed << focusName(move);
        if (passed.last() == QStringLiteral("commentInput"))
            break;
    }
    if (passed.value(0) != QStringLiteral("commentIntent"))
        return "Tab from the reply field went to " + passed.value(0) + ", not to 送信方法";
    const QStringList card{QStringLiteral("commentTargetChip"), QStringLiteral("commentResolve"), QStringLiteral("commentMore"),
                           QStringLiteral("commentClose"), QStringLiteral("commentInput")};
    const qsizetype chip = passed.indexOf(card.first());
    if (chip < 0 || passed.mid(chip) != card)
        return "once round the window Tab passed " + passed.join(u", ") + ", not the card's " + card.join(u", ") + " in turn";
    if (passed.contains(QStringLiteral("commentMessages")))
        return "the message list is a stop of its own: " + passed.join(u", ");
    if (const QString failed = focusOnto(w, QStringLiteral("Tab"), QStringLiteral("commentResolve"), false, 80); !failed.isEmpty())
        return failed;
    if (const QString failed = pressKeys(w, {QStringLiteral("space")}); !failed.isEmpty())
        return failed;
    if (!becomes([&] { return boardOnDisk(w).value("comments").toArray().at(0).toObject().contains("resolved"); }))
        return QStringLiteral("Space on the resolve toggle left the thread unresolved on disk");
    // The card goes with its resolved thread and leaves the keys on the board.
    return unless(becomes([&] { return focusNow(w) == QStringLiteral("canvas"); }),
                  "after the thread was resolved the keys are on " + focusNow(w) + ", not on the board's canvas");
}

// The note's thread asked the AI, which answered: the card's AI strip offers 右パネルで依頼.
void threadTheAIAnswered(const Work& w)
{
    threadOnANote(w);
    editFirstThread(w, [](QJsonObject& thread) {
        QJsonArray messages = thread.value("messages").toArray();
        messages.append(QJsonObject{{"id", "C0000002-0000-4000-8000-000000000000"},
                                    {"author", QJsonObject{{"agent", QJsonObject{{"name", "Wexly AI"},
                                                                                 {"sessionID", "D0000000-0000-4000-8000-000000000000"}}}}},
                                    {"text", "付箋の一です。"},
                                    {"at", "2026-03-14T09:31:00Z"}});
        thread.insert("messages", messages);
        thread.insert("asksAI", true);
        thread.insert("intent", "comment");
    });
}

// The card of a thread the AI answered, opened by Return on its pin: Tab reaches the strip's
// 右パネルで依頼, ringed; the pointer passing over the pin (the card shown again) leaves the keys
// and the ring there; Space hands the thread off, which fails for want of a provider, and the
// keys go to the strip's new もう一度聞く, ringed, where Space asks again and they stay.
QString theThreadsAIButtonsKeepTheKeys(const Work& w)
{
    if (const QString failed = threadsCardOpenedByTheKeys(w); !failed.isEmpty())
        return failed;
    if (const QString failed = focusOnto(w, QStringLiteral("Tab"), QStringLiteral("commentAIHandOff"), false, 80); !failed.isEmpty())
        return failed;
    if (const QString failed = ringedAfter(w, QStringLiteral("Tab"), QStringLiteral("commentAIHandOff")); !failed.isEmpty())
        return failed;
    const qsizetype moves = focusMoves(w).size();
    const std::optional<QRect> pin = whereIs(w, QStringLiteral("commentPin"));
    if (!pin)
        return QStringLiteral("the pin is gone with its card open");
    // Onto the pin and off again, as a hand moves: its hover shows the card again each time.
    const QPoint from = pin->center() + QPoint(-120, 90);
    for (int step = 0; step <= 6; ++step)
        if (!moveTo(from + (pin->center() - from) * step / 6))
            return QStringLiteral("could not move the pointer");
    for (int step = 1; step <= 6; ++step)
        if (!moveTo(pin->center() + (from - pin->center()) * step / 6))
            return QStringLiteral("could not move the pointer");
    if (!canvasQuiet(w))
        return QStringLiteral("the canvas never settled after the pointer's pass");
    if (focusMoves(w).size() != moves || focusNow(w) != QStringLiteral("commentAIHandOff"))
        return "the pointer's pass over the pin took the keys from 右パネルで依頼 to " + focusMoves(w).mid(moves).join(u", ");
    if (const QString failed = ringedAfter(w, QStringLiteral("the pointer's pass"), QStringLiteral("commentAIHandOff")); !failed.isEmpty())
        return failed;
    if (const QString failed = pressKeys(w, {QStringLiteral("space")}); !failed.isEmpty())
        return failed;
    // The strip grows round the failure's text: the button is read where it settles.
    if (const QString failed = ringedAfter(w, QStringLiteral("Space on 右パネルで依頼"), QStringLiteral("commentAIRetry"),
                                           QStringLiteral("commentAIRetry"));
        !failed.isEmpty())
        return failed;
    const qsizetype retried = focusMoves(w).size();
    if (const QString failed = pressKeys(w, {QStringLiteral("space")}); !failed.isEmpty())
        return failed;
    if (!canvasQuiet(w))
        return QStringLiteral("the canvas never settled after もう一度聞く");
    return unless(focusNow(w) == QStringLiteral("commentAIRetry"),
                  "Space on もう一度聞く took the keys on to " + focusMoves(w).mid(retried).join(u", "));
}

// Space on the band's コメント opens its list with the keys on the list's first stop, ringed at
// once; Escape gives them back to コメント, ringed. Ctrl+Alt+G then opens the tour's launcher the
// same way, and Escape comes back to コメント.
QString aPopoverAKeyOpenedRingsItsFirstStop(const Work& w)
{
    if (const QString failed = firstFocusOnTheCanvas(w); !failed.isEmpty())
        return failed;
    if (const QString failed = tabToAndPress(w, QStringLiteral("commentsTrayButton"), QStringLiteral("the band's コメント"),
                                             QStringLiteral("space"));
        !failed.isEmpty())
        return failed;
    if (const QString failed = ringedAfter(w, QStringLiteral("Space on コメント"), QStringLiteral("commentsTrayShowResolved"));
        !failed.isEmpty())
        return failed;
    if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
        return failed;
    if (const QString failed = ringedAfter(w, QStringLiteral("Escape from the list of コメント"), QStringLiteral("commentsTrayButton"));
        !failed.isEmpty())
        return failed;
    // The tour's launcher gives the keys to its theme field itself: that stop is ringed at once.
    if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+alt+g")}); !failed.isEmpty())
        return failed;
    if (const QString failed = ringedAfter(w, QStringLiteral("Ctrl+Alt+G"), QStringLiteral("tour.theme")); !failed.isEmpty())
        return failed;
    if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
        return failed;
    return ringedAfter(w, QStringLiteral("Escape from the tour's launcher"), QStringLiteral("commentsTrayButton"));
}

// A thread at `at` on a board whose view rests 400 points right and 300 down of its origin,
// so that the tour over the agent's notes (at 400 to 1 120, 620) flies the pin up and left.
std::function<void(const Work&)> threadMovedByTheTour(QPointF at)
{
    return [at](const Work& w) {
        boardWithFarThread({{1, {700, 400, 180, 96}, {{"text", "一"}}}}, at, QStringLiteral("ここを見て"))(w);
        QFile file(fixturePath(w));
        if (!file.open(QIODevice::ReadOnly))
            return;
        QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        object.insert("viewport", QJsonObject{{"offsetX", -400}, {"offsetY", -300}, {"scale", 1}});
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QJsonDocument(object).toJson());
    };
}

const QStringList pinUnderCoverArguments{
    "--project", "{project}", "--script",
    "openPanels,agentProbe,where:canvas,watchViewport,where:commentPin,where:board.reviewTour,where:tour.pick.changes,"
    "where:tour.rail.next,where:tour.card,where:tour.minimap,where:rightPanel,followFocus"};

// The thread's pin, and the review bar of the agent's notes.
QString pinAndReviewShown(const Work& w)
{
    const QString missing = swatchRowReady(w);
    return missing.isEmpty() ? catchUpShown(w) : missing;
}

// Tab rings the comment pin (its place at rest into `atRest`), and the launcher opened by
// Ctrl+Alt+G has its 最近の変更 row reached by Down.
QString pinRingedAndTheToursPickReached(const Work& w, std::optional<QRect>& atRest)
{
    if (!waitForPlace(w, QStringLiteral("commentPin")) || !tabTo(w, QStringLiteral("commentPin")))
        return "Tab never reached the comment pin: " + focusMoves(w).join(u", ");
    atRest = whereIs(w, QStringLiteral("commentPin"));
    if (const QString failed = ringedAfter(w, QStringLiteral("Tab"), QStringLiteral("commentPin")); !failed.isEmpty())
        return failed;
    if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+alt+g")}); !failed.isEmpty())
        return failed;
    return focusOnto(w, QStringLiteral("Down"), QStringLiteral("tour.pick.changes"), false, 12);
}

// Escape ends the tour, the camera flies the pin back to `atRest`, and the pin is ringed again.
QString escapeEndsTheTourRingingThePin(const Work& w, const std::optional<QRect>& atRest)
{
    if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
        return failed;
    if (!becomes([&] { return lastLogLine(w, QStringLiteral("tour.rail.next")).contains(QStringLiteral("[gone]")) &&
                              whereIs(w, QStringLiteral("commentPin")) == atRest; }))
        return QStringLiteral("Escape did not end the tour and fly the camera back");
    return ringedAfter(w, QStringLiteral("the tour's end by Escape"), QStringLiteral("commentPin"), QStringLiteral("commentPin"));
}

// A tour started from the launcher over the comment pin that Tab ringed, stepped and ended by
// its keys: the pin keeps the keys, ringed, through the tour and after it.
QString aTourLeavesThePinRinged(const Work& w)
{
    std::optional<QRect> atRest;
    if (const QString failed = pinRingedAndTheToursPickReached(w, atRest); !failed.isEmpty())
        return failed;
    const qsizetype rails = logCount(w, "[where] tour.rail.next");
    if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
        return failed;
    if (!becomes([&] { return logCount(w, "[where] tour.rail.next") > rails; }))
        return QStringLiteral("the launcher's 最近の変更 started no tour");
    if (const QString failed = pressKeys(w, {QStringLiteral("Right"), QStringLiteral("Left")}); !failed.isEmpty())
        return failed;
    if (const QString failed = ringedAfter(w, QStringLiteral("the tour's Right and Left"), QStringLiteral("commentPin"),
                                           QStringLiteral("commentPin"));
        !failed.isEmpty())
        return failed;
    return escapeEndsTheTourRingingThePin(w, atRest);
}

// The tour over the agent's notes started from the launcher while the pin has the keys, then
// `keys`: the tour's camera puts the pin under `cover` (the tour's card, its minimap, the right
// panel). No ring shows round it there, and once the tour ends and the pin is out again its
// whole ring does. The pin lies under the cover with `room` round it (as far out as
// ringMissing reads, unless told less).
QString noRingWhileThePinLiesUnder(const Work& w, const QString& cover, const QStringList& keys, int room = 9)
{
    std::optional<QRect> atRest;
    if (const QString failed = pinRingedAndTheToursPickReached(w, atRest); !failed.isEmpty())
        return failed;
    const qsizetype rails = logCount(w, "[where] tour.rail.next");
    if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
        return failed;
    if (!becomes([&] { return logCount(w, "[where] tour.rail.next") > rails && focusNow(w) == QStringLiteral("commentPin"); }))
        return "the launcher's 最近の変更 started no tour with the keys back on the pin: they are on " + focusNow(w);
    if (const QString failed = pressKeys(w, keys); !failed.isEmpty())
        return failed;
    // The pin and the room round it lie under the cover, the camera at rest.
    const auto under = [&] {
        const std::optional<QRect> pin = whereIs(w, QStringLiteral("commentPin"));
        const std::optional<QRect> over = whereIs(w, cover);
        const QStringList views = logLinesFrom(w, 0).filter(QStringLiteral("[viewport] "));
        return pin && over && over->contains(pin->adjusted(-room, -room, room, room)) && views.size() >= 2 &&
               views.last().section(u']', 1) == views[views.size() - 2].section(u']', 1);
    };
    if (!becomes(under))
        return QStringLiteral("the tour never put the pin under %1: the pin at %2, %1 at %3")
            .arg(cover, text(QRectF(whereIs(w, QStringLiteral("commentPin")).value_or(QRect()))),
                 text(QRectF(whereIs(w, cover).value_or(QRect()))));
    const QRect pin = *whereIs(w, QStringLiteral("commentPin"));
    const QString missing = ringMissing(pin);
    if (!missing.contains(QStringLiteral("top, bottom, left, right"))) {
        grabScreen(pin.adjusted(-40, -40, 40, 40)).save(w.root + QStringLiteral("/ring.png"));
        return QStringLiteral("a ring shows round the pin under %1 (%2)").arg(cover, missing.isEmpty() ? QStringLiteral("on every side") : missing);
    }
    return escapeEndsTheTourRingingThePin(w, atRest);
}

// The pin with the keys that `away` takes more than 40 points out of the view leaves them on
// the board's canvas, never on the next control of the window, and takes them back with its
// whole ring when `back` places it again.
QString theKeysWaitOnTheCanvasForThePin(const Work& w, const QString& how, const std::function<QString()>& away,
                                        const QString& backHow, const std::function<QString()>& back)
{
    const qsizetype gone = logCount(w, QStringLiteral("[gone] commentPin"));
    if (const QString failed = away(); !failed.isEmpty())
        return failed;
    if (!becomes([&] { return logCount(w, QStringLiteral("[gone] commentPin")) > gone; }))
        return QStringLiteral("%1 never took the pin out of the view: it is at %2 (%3)")
            .arg(how, text(QRectF(whereIs(w, QStringLiteral("commentPin")).value_or(QRect()))), viewportText(w));
    if (!becomes([&] { return focusNow(w) == QStringLiteral("canvas"); }))
        return QStringLiteral("with the pin gone after %1 the keys are on %2, not on the board's canvas").arg(how, focusNow(w));
    if (const QString failed = back(); !failed.isEmpty())
        return failed;
    return ringedAfter(w, backHow, QStringLiteral("commentPin"), QStringLiteral("commentPin"));
}

// The tour over the agent's notes started from the launcher while the pin has the keys: its
// camera takes the pin off the canvas under the right panel, the keys waiting on the canvas
// (where the tour's Escape still reaches the tour), and its end flies the pin back with them,
// ringed.
QString aTourTakesThePinAwayAndBack(const Work& w)
{
    std::optional<QRect> atRest;
    if (const QString failed = pinRingedAndTheToursPickReached(w, atRest); !failed.isEmpty())
        return failed;
    const qsizetype rails = logCount(w, "[where] tour.rail.next");
    return theKeysWaitOnTheCanvasForThePin(
        w, QStringLiteral("the tour's first stop"),
        [&] {
            if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                return failed;
            return unless(becomes([&] { return logCount(w, "[where] tour.rail.next") > rails; }),
                          "the launcher's 最近の変更 started no tour");
        },
        QStringLiteral("the tour's end by Escape"),
        [&] {
            if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                return failed;
            return unless(becomes([&] { return lastLogLine(w, QStringLiteral("tour.rail.next")).contains(QStringLiteral("[gone]")) &&
                                               whereIs(w, QStringLiteral("commentPin")) == atRest; }),
                          "Escape did not end the tour and fly the camera back");
        });
}

// Tab to the comment pin rings it.
QString tabRingsThePin(const Work& w)
{
    if (!waitForPlace(w, QStringLiteral("commentPin")) || !tabTo(w, QStringLiteral("commentPin")))
        return "Tab never reached the comment pin: " + focusMoves(w).join(u", ");
    return ringedAfter(w, QStringLiteral("Tab"), QStringLiteral("commentPin"));
}

// Ctrl+= twice zooms the pin with the keys out under the left panel, where they wait on the
// canvas; Ctrl+- twice brings it back with them, ringed.
QString aZoomTakesThePinAwayAndBack(const Work& w)
{
    if (const QString failed = tabRingsThePin(w); !failed.isEmpty())
        return failed;
    const std::optional<QRect> atRest = whereIs(w, QStringLiteral("commentPin"));
    return theKeysWaitOnTheCanvasForThePin(
        w, QStringLiteral("Ctrl+= twice"), [&] { return pressKeys(w, {QStringLiteral("ctrl+equal"), QStringLiteral("ctrl+equal")}); },
        QStringLiteral("Ctrl+- twice"),
        [&] {
            if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+minus"), QStringLiteral("ctrl+minus")}); !failed.isEmpty())
                return failed;
            return unless(becomes([&] { return whereIs(w, QStringLiteral("commentPin")) == atRest; }),
                          "Ctrl+- twice did not bring the pin back to " + text(QRectF(atRest.value_or(QRect()))));
        });
}

// The right panel opened by its keys slides over the pin with the keys, which wait on the
// canvas until the same keys close it and the pin takes them back, ringed.
QString thePanelTakesThePinAwayAndBack(const Work& w)
{
    if (const QString failed = tabRingsThePin(w); !failed.isEmpty())
        return failed;
    const QStringList toggle{QStringLiteral("ctrl+shift+alt+r")};
    return theKeysWaitOnTheCanvasForThePin(
        w, QStringLiteral("the right panel opened by Ctrl+Shift+Alt+R"), [&] { return pressKeys(w, toggle); },
        QStringLiteral("the right panel closed by Ctrl+Shift+Alt+R"),
        [&] {
            const qsizetype shown = logCount(w, QStringLiteral("[where] commentPin "));
            if (const QString failed = pressKeys(w, toggle); !failed.isEmpty())
                return failed;
            return unless(becomes([&] { return lastLogLine(w, QStringLiteral("rightPanel")).contains(QStringLiteral("[gone]")) &&
                                               logCount(w, QStringLiteral("[where] commentPin ")) > shown; }),
                          "Ctrl+Shift+Alt+R did not close the right panel and bring the pin back");
        });
}

// Each way the keys go into the editor's text rings the text's whole box: after the palette
// opened the file, Tab back from the stop before it, and Return on its tab. (A sheet opened
// from the editor closes onto the board.)
QString theEditorsTextIsRingedRoundItsBox(const Work& w)
{
    if (const QString failed = paletteRun(w, QStringLiteral("a.txt")); !failed.isEmpty())
        return failed;
    if (const QString failed = ringedAfter(w, QStringLiteral("the palette's a.txt"), QStringLiteral("editor.text")); !failed.isEmpty())
        return failed;
    struct Way {
        const char* what;
        std::function<QString()> keys;
    };
    const QList<Way> ways{
        {"Ctrl+Shift+Tab and Tab", [&] { return pressKeys(w, {QStringLiteral("ctrl+shift+Tab"), QStringLiteral("Tab")}); }},
        {"Return on the file's tab",
         [&] {
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+shift+Tab")}); !failed.isEmpty())
                 return failed;
             if (const QString failed = focusOnto(w, QStringLiteral("shift+Tab"), QStringLiteral("editor.tab."), true, 12);
                 !failed.isEmpty())
                 return failed;
             return pressKeys(w, {QStringLiteral("Return")});
         }},
    };
    for (const Way& way : ways) {
        const qsizetype moves = focusMoves(w).size();
        if (const QString failed = way.keys(); !failed.isEmpty())
            return failed;
        if (!becomes([&] { return focusMoves(w).size() > moves && focusNow(w).startsWith(QStringLiteral("editor.text")); }))
            return QStringLiteral("%1 did not put the keys back into the text: they are on %2").arg(QString::fromUtf8(way.what), focusNow(w));
        if (const QString failed = ringedAfter(w, QString::fromUtf8(way.what), QStringLiteral("editor.text")); !failed.isEmpty())
            return failed;
    }
    return {};
}

// With no file open, the editor surface shown by Ctrl+2 from the board, or by Return on the
// band's エディタ, gives the keys to the editor's own エディタ, ringed.
QString theEmptyEditorKeepsTheKeysOnItsSegment(const Work& w)
{
    if (const QString failed = firstFocusOnTheCanvas(w); !failed.isEmpty())
        return failed;
    const auto onTheEditor = [&] { return commandFields(w).value("surface") == QStringLiteral("editor"); };
    if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+2")}); !failed.isEmpty())
        return failed;
    if (!becomes(onTheEditor))
        return "Ctrl+2 did not show the editor: " + printed(commandFields(w));
    if (const QString failed = ringedAfter(w, QStringLiteral("Ctrl+2 from the board"), QStringLiteral("editorSegment"));
        !failed.isEmpty())
        return failed;
    if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+1")}); !failed.isEmpty())
        return failed;
    if (!becomes([&] { return commandFields(w).value("surface") == QStringLiteral("board") && focusNow(w) == QStringLiteral("canvas"); }))
        return "Ctrl+1 did not give the keys back to the board: they are on " + focusNow(w);
    if (!tabTo(w, QStringLiteral("editorSegment")))
        return "Tab never reached the band's エディタ: " + focusMoves(w).join(u", ");
    // The band goes with the keys, and the editor's own エディタ, in the same place, takes them.
    const qsizetype moves = focusMoves(w).size();
    if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
        return failed;
    if (!becomes(onTheEditor))
        return "Return on the band's エディタ did not show the editor: " + printed(commandFields(w));
    if (!becomes([&] { return focusMoves(w).size() >= moves + 2 && focusNow(w) != QStringLiteral("none"); }))
        return "after Return on the band's エディタ the keys went " + focusMoves(w).mid(moves).join(u", ");
    return ringedAfter(w, QStringLiteral("Return on the band's エディタ"), QStringLiteral("editorSegment"));
}

// A rectangle of `fill` under the whole view, so that the floating top band lies over it.
std::function<void(const Work&)> underTheBand(const QString& fill)
{
    return board({{1, {-2000, -2000, 6000, 5000}, {{"shape", "rect"}, {"text", ""}, {"style", QJsonObject{{"fill", fill}}}}, "shape"},
                  {2, {300, 300, 180, 96}, {{"text", "一"}}}});
}

// Tab rings 発表する, ヘルプ and the tour button in the top band, whatever lies behind it.
QString theTopBandsRingsShow(const Work& w)
{
    if (const QString failed = firstFocusOnTheCanvas(w); !failed.isEmpty())
        return failed;
    for (const char* name : {"board.present", "help.menu", "board.tour"}) {
        if (!tabTo(w, QString::fromLatin1(name)))
            return QStringLiteral("Tab never reached %1: ").arg(QString::fromLatin1(name)) + focusMoves(w).join(u", ");
        if (const QString failed = ringedAfter(w, QStringLiteral("Tab"), QString::fromLatin1(name)); !failed.isEmpty())
            return failed;
    }
    return {};
}

} // namespace

QList<Case> keyboardRows()
{
    return {
        {"input-method-composes-in-a-note", {},
         emptyBoardArguments, emptyBoardShown, 300,
         [](const Work& w) {
             if (const QString failed = placeWithTool(w, QStringLiteral("n")); !failed.isEmpty())
                 return failed;
             QThread::msleep(300);
             // Anthy: romaji, Space converts, Return commits; the edit stays open.
             if (const QString failed = composeNihongo(w); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return boardFileHolds(w, {QStringLiteral("\"日本語\"")}); }))
                 return "the converted text did not reach the note: " + boardText(w);
             if (!inputMethodOff())
                 return QStringLiteral("the input method did not turn off");
             if (const QString failed = pressKeys(w, {QStringLiteral("x"), QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return boardFileHolds(w, {QStringLiteral("\"日本語x\"")}); }),
                           "Return ended the edit: a key after it did not join the note");
         },
         {}, {}, true},
        {"input-method-preedit-in-a-note-is-underlined-with-the-caret-after-it",
         board({{1, {300, 300, 240, 120}, {{"text", "abc"}}}}),
         canvasArguments, canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (const QString failed = doubleClickOnTheBoard(w, {420, 360}); !failed.isEmpty())
                 return failed;
             QThread::msleep(600);
             // The text's line and the room below it; its right end is the note's fill.
             const QRect line = v.rect(306, 306, 220, 40);
             const PreeditLine before = preeditLine(line);
             if (before.inkRight < 0 || before.caretRight < 0)
                 return QStringLiteral("the double-click opened no edit with a blinking caret after abc");
             if (const QString failed = composeThrough(w, typing(QStringLiteral("nihongo"))); !failed.isEmpty())
                 return failed;
             QThread::msleep(800);
             const PreeditLine composing = preeditLine(line, before.inkRight + 3);
             (void)pressKeys(w, {QStringLiteral("Return")});
             if (!inputMethodOff())
                 return QStringLiteral("the input method did not turn off");
             (void)pressKeys(w, {QStringLiteral("Escape")});
             if (composing.inkRight < before.inkRight + 20)
                 return QStringLiteral("no preedit showed after abc");
             if (composing.caretRight < composing.inkRight - 3)
                 return QStringLiteral("the caret sits at %1, inside or before the preedit ending at %2")
                     .arg(composing.caretRight)
                     .arg(composing.inkRight);
             if (!composing.underlined)
                 return QStringLiteral("the preedit shows no underline");
             return unless(becomes([&] { return boardFileHolds(w, {QStringLiteral("\"abcにほんご\"")}); }),
                           "the committed reading did not reach the note: " + boardText(w));
         },
         {}, {}, true},
        {"input-method-composes-in-a-cell", {},
         emptyBoardArguments, emptyBoardShown, 300,
         [](const Work& w) {
             if (const QString failed = placeWithTool(w, QStringLiteral("e")); !failed.isEmpty())
                 return failed;
             (void)inputHandledIn(w);
             // Return opens the selected cell; the input method's Return commits and stays in
             // the cell, the next Return moves down.
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             QThread::msleep(300);
             if (const QString failed = composeNihongo(w); !failed.isEmpty())
                 return failed;
             if (!inputMethodOff())
                 return QStringLiteral("the input method did not turn off");
             if (const QString failed = pressKeys(w, {QStringLiteral("Return"), QStringLiteral("x"), QStringLiteral("Escape")});
                 !failed.isEmpty())
                 return failed;
             return unless(becomes([&] {
                               return boardFileHolds(w, {QStringLiteral("\"日本語\""), QStringLiteral("\"x\"")},
                                                     {QStringLiteral("日本語x")});
                           }),
                           "the cell did not keep its composed text with the next Return moving down: " + boardText(w));
         },
         {}, {}, true},
        {"keyboard-walks-the-project-window-and-leaves-the-terminal",
         boardWithAgent, withAgentArguments("where:composer.input,followFocus"),
         [](const Work& w) {
             return unless(whereIs(w, "composer.input").has_value() && !focusMoves(w).isEmpty(), "no composer on screen");
         },
         600,
         focusedFirst([](const Work& w) {
             const auto now = [&] { return focusName(focusMoves(w).value(focusMoves(w).size() - 1)); };
             if (!becomes([&] { return now() == QStringLiteral("canvas"); }))
                 return "the window's first focus is not the canvas but " + now();
             // Tab from the board goes round every area and back to the board.
             QStringList forward;
             for (int press = 0; press < 150 && (forward.isEmpty() || focusName(forward.last()) != QStringLiteral("canvas")); ++press) {
                 const QString move = focusAfterKey(w, QStringLiteral("Tab"));
                 if (move.isEmpty())
                     return "Tab left the focus on " + now() + " after " + forward.join(u", ");
                 forward << move;
             }
             QStringList names;
             for (const QString& stop : forward)
                 names << focusName(stop);
             if (names.isEmpty() || names.last() != QStringLiteral("canvas"))
                 return "150 presses of Tab never came back to the board: " + names.join(u", ");
             for (const char* area : {"boardSegment", "tool.", "zoomChipFace", "navigator.switch.", "navigator.list",
                                      "composer.input", "composer.model"}) {
                 if (!std::any_of(names.cbegin(), names.cend(), [&](const QString& n) { return n.startsWith(QString::fromLatin1(area)); }))
                     return QStringLiteral("Tab never reached %1: ").arg(QString::fromLatin1(area)) + names.join(u", ");
             }
             // Shift+Tab visits the same stops backwards; on the way the tool bar's first stop
             // takes a ring the screen shows.
             QString ringed;
             for (const QString& stop : forward)
                 if (ringed.isEmpty() && focusName(stop).startsWith(u"tool."))
                     ringed = stop;
             const QRect around = focusPlace(ringed).adjusted(-5, -5, 5, 5);
             if (around.width() <= 10)
                 return "no place for the tool bar's stop " + ringed;
             QStringList backward;
             for (qsizetype i = names.size() - 2; i >= -1; --i) {
                 const QString expected = i >= 0 ? names[i] : QStringLiteral("canvas");
                 const bool ringNext = expected == focusName(ringed);
                 const QImage unfocused = ringNext ? grabScreen(around) : QImage();
                 const QString move = focusAfterKey(w, QStringLiteral("shift+Tab"));
                 backward << focusName(move);
                 if (focusName(move) != expected)
                     return "Tab went " + names.join(u", ") + "; Shift+Tab went back " + backward.join(u", ");
                 if (ringNext) {
                     const int least = around.width() + around.height();
                     QImage focused;
                     if (!becomes([&] { return changedPixels(unfocused, focused = grabScreen(around)) >= least; })) {
                         unfocused.save(w.root + QStringLiteral("/unfocused.png"));
                         focused.save(w.root + QStringLiteral("/focused.png"));
                         return QStringLiteral("the focused %1 looks as it did without the focus: %2 pixels changed, not %3")
                             .arg(expected).arg(changedPixels(unfocused, focused)).arg(least);
                     }
                 }
             }
             // Ctrl+J opens a terminal with the focus; it keeps Tab and Shift+Tab for the shell,
             // and Ctrl+Shift+Tab leaves it for the stop before it, from which Tab comes back.
             if (focusAfterKey(w, QStringLiteral("ctrl+j")).isEmpty() || now() != QStringLiteral("terminalSurface"))
                 return "Ctrl+J did not put the focus in a terminal: " + now();
             const qsizetype entered = focusMoves(w).size();
             if (const QString failed = pressKeys(w, {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("shift+Tab"),
                                                      QStringLiteral("ctrl+shift+Tab")});
                 !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return focusMoves(w).size() > entered; }))
                 return QStringLiteral("Ctrl+Shift+Tab did not move the focus out of the terminal");
             const QStringList afterwards = focusMoves(w).mid(entered);
             if (afterwards.size() != 1 || focusName(afterwards.first()) == QStringLiteral("terminalSurface"))
                 return "in the terminal, Tab, Tab, Shift+Tab and Ctrl+Shift+Tab moved the focus " + afterwards.join(u", ");
             if (focusName(focusAfterKey(w, QStringLiteral("Tab"))) != QStringLiteral("terminalSurface"))
                 return "Tab from " + focusName(afterwards.first()) + " did not come back to the terminal but went to " + now();
             // In the terminal Ctrl+Shift with the app's key is the app's: Ctrl+Shift+K is the
             // palette's Ctrl+K. F10 is the shell's there; elsewhere it opens the menu bar.
             const QString palette = focusAfterKey(w, QStringLiteral("ctrl+shift+k"));
             if (!focusName(palette).startsWith(u"palette"))
                 return "Ctrl+Shift+K in the terminal did not open the palette: the focus is on " + now();
             (void)focusAfterKey(w, QStringLiteral("Escape"));
             if (now() == QStringLiteral("terminalSurface"))
                 (void)focusAfterKey(w, QStringLiteral("ctrl+shift+Tab"));
             // The first menu opens under the menu bar, at the window's top left.
             const QRect underMenuBar(4, 34, 250, 90);
             const QImage closed = grabScreen(underMenuBar);
             if (const QString failed = pressKeys(w, {QStringLiteral("F10")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return changedPixels(closed, grabScreen(underMenuBar)) > 200; }),
                           "F10 opened no menu under the menu bar");
         })},
        {"keyboard-tab-reads-the-window-left-top-board-right-then-the-terminal",
         boardWithAgent,
         withAgentArguments("where:composer.input,where:navigator.list,where:terminal.tabBar,followFocus"),
         [](const Work& w) {
             return unless(whereIs(w, "composer.input") && whereIs(w, "navigator.list") && !focusMoves(w).isEmpty(),
                           "no composer or no file list on screen");
         },
         600,
         focusedFirst([](const Work& w) {
             if (const QString failed = firstFocusOnTheCanvas(w); !failed.isEmpty())
                 return failed;
             // Once round from the board: its own stops, the right panel, then from the top
             // left the left panel and the top band, back to the board.
             QStringList stops;
             QStringList areas;
             for (int press = 0; press < 150 && (stops.isEmpty() || focusName(stops.last()) != QStringLiteral("canvas")); ++press) {
                 const QString move = focusAfterKey(w, QStringLiteral("Tab"));
                 if (move.isEmpty())
                     return "Tab left the focus on " + focusNow(w);
                 stops << move;
                 const QString area = areaOf(w, move);
                 if (areas.isEmpty() || areas.last() != area)
                     areas << area;
             }
             QStringList named;
             for (const QString& stop : std::as_const(stops))
                 named << focusName(stop) + u'(' + areaOf(w, stop) + u')';
             if (areas != QStringList{"board", "right", "left", "top", "board"})
                 return "Tab went through the areas " + areas.join(u", ") + ": " + named.join(u", ");
             // The top band is one row, read from the left.
             int x = -1;
             for (const QString& stop : std::as_const(stops)) {
                 if (areaOf(w, stop) != QStringLiteral("top"))
                     continue;
                 if (focusPlace(stop).left() <= x)
                     return "Tab went back leftwards in the top band: " + named.join(u", ");
                 x = focusPlace(stop).left();
             }
             // Shift+Tab from the board goes up to the top band first.
             if (areaOf(w, focusAfterKey(w, QStringLiteral("shift+Tab"))) != QStringLiteral("top"))
                 return "Shift+Tab from the board went to " + focusNow(w) + ", not to the top band";
             (void)focusAfterKey(w, QStringLiteral("Tab"));
             // With a terminal open, the terminal comes last: the stop before its own stops is
             // the right panel's last.
             if (focusAfterKey(w, QStringLiteral("ctrl+j")).isEmpty() || focusNow(w) != QStringLiteral("terminalSurface"))
                 return "Ctrl+J did not put the focus in a terminal: " + focusNow(w);
             if (!waitForPlace(w, QStringLiteral("terminal.tabBar")))
                 return QStringLiteral("the terminal's tab bar has no place");
             QString move = focusAfterKey(w, QStringLiteral("ctrl+shift+Tab"));
             QStringList back{focusName(move) + u'(' + areaOf(w, move) + u')'};
             for (int press = 0; press < 20 && !move.isEmpty() && areaOf(w, move) == QStringLiteral("terminal"); ++press) {
                 move = focusAfterKey(w, QStringLiteral("shift+Tab"));
                 back << focusName(move) + u'(' + areaOf(w, move) + u')';
             }
             return unless(!move.isEmpty() && areaOf(w, move) == QStringLiteral("right") && focusName(move) == focusName(stops.value(
                               int(std::find_if(stops.cbegin(), stops.cend(), [&](const QString& s) { return areaOf(w, s) == QStringLiteral("left"); }) -
                                   stops.cbegin()) - 1)),
                           "Shift+Tab out of the terminal went " + back.join(u", ") + " after Tab went " + named.join(u", "));
         })},
        {"keyboard-sheets-and-the-palette-give-the-keys-back",
         [](const Work& w) {
             board({{1, {300, 300, 180, 96}, QJsonObject{{"text", "一"}}}})(w);
             writeTreeFile(w.project + "/a.txt");
         },
         treeArguments({"followFocus", "watchCommands"}),
         commandsAndFocusLogged, 300,
         focusedFirst([](const Work& w) {
             if (const QString failed = focusOnto(w, QStringLiteral("Tab"), QStringLiteral("navigator.list")); !failed.isEmpty())
                 return failed;
             struct Opener {
                 const char* what;
                 QStringList keys;
                 const char* inside;
             };
             const QList<Opener> openers{
                 {"Ctrl+Alt+E", {QStringLiteral("ctrl+alt+e")}, "export"},
                 {"Ctrl+K", {QStringLiteral("ctrl+k")}, "palette"},
                 {"バージョン履歴…", menuItemKeys(w, boardMenu, QStringLiteral("ボード"), QStringLiteral("バージョン履歴…")), "history"},
             };
             for (const Opener& opener : openers) {
                 if (opener.keys.isEmpty())
                     return QStringLiteral("the board menu offers no %1").arg(QString::fromUtf8(opener.what));
                 if (const QString failed = pressKeys(w, opener.keys); !failed.isEmpty())
                     return failed;
                 if (!becomes([&] { return focusNow(w).startsWith(QString::fromUtf8(opener.inside)); }))
                     return QStringLiteral("%1 did not give the keys to what it opened: they are on %2").arg(QString::fromUtf8(opener.what), focusNow(w));
                 if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                     return failed;
                 if (!becomes([&] { return focusNow(w) == QStringLiteral("navigator.list"); }))
                     return QStringLiteral("after %1 and Escape the keys went to %2, not back to the file list")
                         .arg(QString::fromUtf8(opener.what), focusNow(w));
             }
             // And the list still takes them.
             return unless(focusAfterKey(w, QStringLiteral("Tab")).startsWith(QStringLiteral("navigator.settings")),
                           "Tab from the list after the sheets went to " + focusNow(w));
         })},
        {"keyboard-export-from-the-editor-over-the-start-panel-takes-the-keys", projectFiles({{"a.txt", "a\n"}}),
         aTxtArguments({"watchOrigin"}),
         editorHasTheWindow, 300,
         focusedFirst([](const Work& w) {
             if (!becomes([&] { return focusNow(w).startsWith(QStringLiteral("editor")); }))
                 return "the editor does not have the keys but " + focusNow(w);
             // The board comes forward with its start panel, and the sheet over it has the keys.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+alt+e")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return commandFields(w).value("export") == QStringLiteral("board") && commandFields(w).value("surface") == QStringLiteral("board"); }))
                 return "Ctrl+Alt+E did not open the export sheet on the board: " + printed(commandFields(w));
             if (!becomes([&] { return focusNow(w).startsWith(QStringLiteral("export")); }))
                 return "the export sheet did not take the keys: they are on " + focusNow(w);
             // They stay there while the start panel comes up behind it.
             const qsizetype moves = focusMoves(w).size();
             if (!becomes([&] { return originState(w).startsWith(QStringLiteral("shown=true")); }))
                 return "the start panel never came up behind the sheet: " + originState(w);
             (void)inputHandledIn(w);
             const QStringList since = focusMoves(w).mid(moves);
             for (const QString& move : since)
                 if (!focusName(move).startsWith(QStringLiteral("export")))
                     return "the keys left the export sheet for " + focusName(move);
             // The first Escape closes the sheet, not the start panel.
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return commandFields(w).value("export") == QStringLiteral("none"); }))
                 return QStringLiteral("Escape did not close the export sheet");
             QThread::msleep(500);
             return unless(lastLogLine(w, QStringLiteral("[origin] ")).contains(QStringLiteral("shown=true")),
                           "the Escape that closed the sheet closed the start panel too: " + lastLogLine(w, QStringLiteral("[origin] ")));
         })},
        {"keyboard-tree-rows-move-open-close-and-act",
         [](const Work& w) {
             board({{1, {300, 300, 180, 96}, QJsonObject{{"text", "一"}}}})(w);
             writeTreeFile(w.project + "/docs/a.md");
             writeTreeFile(w.project + "/docs/b.md");
             writeTreeFile(w.project + "/z.txt");
         },
         treeArguments({"followFocus", "watchCommands", "where:navigator.current", "where:" + treeRow("docs"),
                        "where:" + treeRow("docs/a.md"), "where:相対パスをコピー"}),
         [](const Work& w) { return unless(whereIs(w, treeRow("docs")).has_value(), "the tree shows no docs row"); }, 300,
         focusedFirst([](const Work& w) {
             if (const QString failed = focusOnto(w, QStringLiteral("Tab"), QStringLiteral("navigator.list")); !failed.isEmpty())
                 return failed;
             const auto current = [&] { return shownBy(w, QStringLiteral("navigator.current")).value_or(QString()); };
             const auto docsOpen = [&] { return rowShows(w, QStringLiteral("docs"), QStringLiteral("open")); };
             // Each key, the row the keys are on after it, and whether the folder is open then.
             struct Move {
                 const char* key;
                 const char* row;
                 bool open;
             };
             const Move moves[] = {
                 {"End", "z.txt", false},    {"Up", "docs", false},   {"Right", "docs", true},    {"Right", "a.md", true},
                 {"Down", "b.md", true},     {"Left", "docs", true},  {"Left", "docs", false},    {"Home", "ボード", false},
                 {"Down", "確認", false},    {"Down", "ファイル", false}, {"Right", "docs", false}, {"Right", "docs", true},
                 {"Next", "z.txt", true},    {"Prior", "ボード", true}, {"End", "z.txt", true},     {"Up", "b.md", true},
                 {"Up", "a.md", true},
             };
             QStringList done;
             for (const Move& move : moves) {
                 if (const QString failed = pressKeys(w, {QString::fromLatin1(move.key)}); !failed.isEmpty())
                     return failed;
                 done << QString::fromLatin1(move.key);
                 if (!becomes([&] { return current() == QString::fromUtf8(move.row) && docsOpen() == move.open; }))
                     return QStringLiteral("after %1 the keys are on \"%2\" with docs %3, not on %4")
                         .arg(done.join(u' '), current(), docsOpen() ? "open" : "closed", QString::fromUtf8(move.row));
             }
             // A file row the keys are on is the selected one (drawn so a paint after the keys
             // reached it: on a busy machine later than the line that names the keys' row).
             if (!becomes([&] { return rowShows(w, QStringLiteral("docs/a.md"), QStringLiteral("selected")); }))
                 return "the keys' row a.md is not drawn selected: " + shownBy(w, treeRow("docs/a.md")).value_or(QString());
             // Shift+F10 and the menu key open the row's menu; Escape gives the keys back.
             for (const char* key : {"shift+F10", "Menu"}) {
                 const int gone = logCount(w, QStringLiteral("[gone] 相対パスをコピー"));
                 if (const QString failed = pressKeys(w, {QString::fromLatin1(key)}); !failed.isEmpty())
                     return failed;
                 if (!becomes([&] { return whereIs(w, QStringLiteral("相対パスをコピー")).has_value() &&
                                           logCount(w, QStringLiteral("[where] 相対パスをコピー")) > gone; }))
                     return QStringLiteral("%1 opened no menu for the row").arg(QString::fromLatin1(key));
                 if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                     return failed;
                 if (!becomes([&] { return logCount(w, QStringLiteral("[gone] 相対パスをコピー")) > gone; }))
                     return QStringLiteral("Escape did not close the menu %1 opened").arg(QString::fromLatin1(key));
                 if (!becomes([&] { return focusNow(w) == QStringLiteral("navigator.list"); }))
                     return "after the menu the keys are on " + focusNow(w);
             }
             // Return opens the file.
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return rowShows(w, QStringLiteral("docs/a.md"), QStringLiteral("tab")) &&
                                                commandFields(w).value("surface") == QStringLiteral("editor"); }),
                           "Return on a.md did not open it in the editor: " + printed(commandFields(w)));
         })},
        // One walk by the keys alone, each place giving the keys back where they came from.
        {"keyboard-walk-from-the-start-tours-exports-shows-a-board-and-opens-a-file",
         [](const Work& w) {
             tourWithoutVoice(w);
             // A pink note, a thread far from it and a deck of one slide below them.
             boardWithFarThread({{1, {300, 300, 180, 96}, {{"text", "一"}, {"color", "pink"}}},
                                 {5, {0, 1800, 1100, 700}, {{"deck", true}, {"title", "資料"}}, "frame"},
                                 {6, {50, 1880, 960, 540}, {{"slide", "16:9"}, {"title", "表紙"}}, "frame", 5}},
                                QPointF(700, 500), QStringLiteral("ここを見て"))(w);
             // A second board beside the fixture's.
             const QJsonObject other{{"createdAt", "2026-03-15T09:26:53Z"}, {"edges", QJsonArray{}},
                                     {"id", "B0A4D000-1111-4222-8333-944445555777"}, {"kind", "free"}, {"name", "計画"},
                                     {"nodes", QJsonArray{QJsonObject{{"author", QJsonObject{{"human", QJsonObject{{"name", "佐藤"}}}}},
                                                                      {"createdAt", "2026-03-15T09:26:53Z"},
                                                                      {"updatedAt", "2026-03-15T09:26:53Z"},
                                                                      {"frame", QJsonArray{QJsonArray{200, 200}, QJsonArray{180, 96}}},
                                                                      {"id", nodeID(2)},
                                                                      {"kind", "note"},
                                                                      {"props", QJsonObject{{"text", "二"}}}}}},
                                     {"version", 1},
                                     {"viewport", QJsonObject{{"offsetX", 0}, {"offsetY", 0}, {"scale", 1}}}};
             QFile out(w.project + QStringLiteral("/.tessary/boards/B0A4D000-1111-4222-8333-944445555777.json"));
             if (out.open(QIODevice::WriteOnly))
                 out.write(QJsonDocument(other).toJson());
             writeTreeFile(w.project + "/docs/readme.md", "readme\n");
         },
         treeArguments({"agentProbe", "followFocus", "watchCommands", "watchViewport", "where:canvas", "where:board.reviewTour",
                        "where:tour.rail.next", "where:swatches", "where:commentPin", "where:commentThread", "where:projectWindowView",
                        "where:board.present",
                        "where:presenter.counter", "where:navigator.current", "where:navigator.board.確認",
                        "where:navigator.board.計画", "where:" + treeRow("docs/readme.md")}),
         [](const Work& w) { return catchUpShown(w); }, 300,
         focusedFirst([](const Work& w) {
             if (const QString failed = firstFocusOnTheCanvas(w); !failed.isEmpty())
                 return failed;
             // A tour: Tab to the review bar's キャッチアップ, Space presses it; Space pauses the
             // tour, Right goes to its second stop and past its last, and the keys go to the top
             // band's キャッチアップ (the review bar's went with the review).
             QString before;
             if (const QString failed = aTourEndsWithTheKeysOn(
                     w, QStringLiteral("board.reviewTour"),
                     [&] {
                         if (!viewportAtRest(w))
                             return "the camera never came to rest before the tour: " + viewportText(w);
                         before = viewportText(w);
                         if (const QString failed = pressKeys(w, {QStringLiteral("space")}); !failed.isEmpty())
                             return failed;
                         return unless(viewportAtRest(w, [&] { return viewportText(w) != before && probeNotesInView(w); }),
                                       "Space on キャッチアップ did not fly the camera to the agent's notes: " + viewportText(w));
                     },
                     QStringLiteral("Right past its last stop"),
                     [&] {
                         if (const QString failed = pressKeys(w, {QStringLiteral("Right")}); !failed.isEmpty())
                             return failed;
                         if (!cameraStaysAtTheNotes(w, before))
                             return "Right did not go to the tour's second stop: " + viewportText(w) + ", the keys on " + focusNow(w);
                         if (const QString failed = pressKeys(w, {QStringLiteral("Right")}); !failed.isEmpty())
                             return failed;
                         return unless(becomes([&] { return viewportText(w) == before; }),
                                       "Right on the last stop did not end the tour: " + viewportText(w));
                     },
                     QStringLiteral("board.tour"));
                 !failed.isEmpty())
                 return failed;
             // The export sheet takes the keys and gives them back where they were.
             const QString had = focusNow(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+alt+e")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return focusNow(w).startsWith(QStringLiteral("export")) && commandFields(w).value("export") == QStringLiteral("board"); }))
                 return "Ctrl+Alt+E did not give the keys to the export sheet: they are on " + focusNow(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return commandFields(w).value("export") == QStringLiteral("none") && focusNow(w) == had; }))
                 return "after the export sheet the keys are on " + focusNow(w) + ", not back on " + had;
             // On the board, Alt and an arrow choose a note (the one nearest the view's middle,
             // then the next above: the pink note is the highest), then its colour and the thread.
             if (const QString failed = focusOnto(w, QStringLiteral("Tab"), QStringLiteral("canvas")); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("alt+Up"), QStringLiteral("alt+Up"), QStringLiteral("alt+Up"),
                                                      QStringLiteral("alt+Up")});
                 !failed.isEmpty())
                 return failed;
             if (const QString failed = theKeysComeBackAfterAColourAndAThread(w); !failed.isEmpty())
                 return failed;
             // The settings: their page list by the arrows, then Ctrl+W gives the keys back
             // (before the show: its end raises the project window a moment later).
             if (const QString failed = theSettingsPagesMoveWithTheArrows(w); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeysIn(QStringLiteral("設定"), {QStringLiteral("ctrl+w")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return visibleWindows(QStringLiteral("設定")).isEmpty(); }))
                 return QStringLiteral("Ctrl+W did not close the settings window");
             if (const QString failed = pressKeys(w, {}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return focusNow(w) == QStringLiteral("commentPin"); }))
                 return "after the settings the keys are on " + focusNow(w) + ", not back on the comment pin";
             // A show from 発表する by Return, ended by Escape: the keys go to the board's canvas,
             // and the window to its place.
             const std::optional<QRect> place = whereIs(w, QStringLiteral("projectWindowView"));
             if (const QString failed = focusOnto(w, QStringLiteral("shift+Tab"), QStringLiteral("board.present")); !failed.isEmpty())
                 return failed;
             if (const QString failed = keysShow(w, {QStringLiteral("Return")}, QStringLiteral("presenter.counter"), QStringLiteral("1 / 1"),
                                                 QStringLiteral("Return on the present button started no show counting 1 / 1"));
                 !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return whereIs(w, QStringLiteral("canvas")) == QRect(0, 0, 1600, 1000); }))
                 return QStringLiteral("the show never took the whole screen");
             if (const QString failed = escapeEndsTheShowWithTheKeysOnTheCanvas(w); !failed.isEmpty())
                 return failed;
             if (!place || !becomes([&] { return whereIs(w, QStringLiteral("projectWindowView")) == place; }))
                 return QStringLiteral("the show's end did not give the project window back its place");
             // The other board from the boards section, then a file from the tree.
             if (const QString failed = focusOnto(w, QStringLiteral("shift+Tab"), QStringLiteral("navigator.list")); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("Home")}); !failed.isEmpty())
                 return failed;
             // Each Down below counts from the row the last key moved to: Home's first.
             if (!becomes([&] { return shownBy(w, QStringLiteral("navigator.current")) == u"ボード"; }))
                 return "Home did not take the keys' row to the boards' heading but to " +
                        shownBy(w, QStringLiteral("navigator.current")).value_or(QString());
             for (int press = 0; press < 4 && shownBy(w, QStringLiteral("navigator.current")) != u"計画"; ++press) {
                 const std::optional<QString> was = shownBy(w, QStringLiteral("navigator.current"));
                 if (const QString failed = pressKeys(w, {QStringLiteral("Down")}); !failed.isEmpty())
                     return failed;
                 // The next look reads the row this press moved to.
                 if (!becomes([&] { return shownBy(w, QStringLiteral("navigator.current")) != was; }))
                     return "Down did not move the keys' row from " + was.value_or(QString());
             }
             if (!becomes([&] { return shownBy(w, QStringLiteral("navigator.current")) == u"計画"; }))
                 return "Down never reached the board 計画: the keys' row is " + shownBy(w, QStringLiteral("navigator.current")).value_or(QString());
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return shownBy(w, QStringLiteral("navigator.board.計画")) == u"selected"; }))
                 return QStringLiteral("Return on 計画 did not show that board");
             if (const QString failed = pressKeys(w, {QStringLiteral("End"), QStringLiteral("Right"), QStringLiteral("Right")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return shownBy(w, QStringLiteral("navigator.current")) == u"readme.md"; }))
                 return "End, Right, Right did not reach readme.md: the keys' row is " + shownBy(w, QStringLiteral("navigator.current")).value_or(QString());
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return rowShows(w, QStringLiteral("docs/readme.md"), QStringLiteral("tab")) &&
                                       commandFields(w).value("surface") == QStringLiteral("editor"); }))
                 return "Return on readme.md did not open it in the editor: " + printed(commandFields(w));
             // Into the file's text, out of it by Ctrl+Shift+Tab and back by Tab; the sheets
             // opened from there leave the board shown, the keys on its canvas.
             if (const QString failed = focusOnto(w, QStringLiteral("Tab"), QStringLiteral("editor.text"), true, 40); !failed.isEmpty())
                 return failed;
             if (const QString failed = ctrlShiftTabLeavesTheEditorAndTabComesBack(w); !failed.isEmpty())
                 return failed;
             return theEditorsSheetsLeaveTheBoard(w);
         })},
        // Read as text: a voice would start a speech service that outlives the row.
        {"keyboard-reaches-the-tour-and-top-band-buttons", tourWithoutVoice,
         tourTextArguments("where:tour.rail.next,where:tour.compactCard,where:tourLauncherPopover"),
         railShows(QStringLiteral("tour.rail.next")), 300,
         focusedFirst([](const Work& w) {
             // Paused (Space on the board), the tour stays where it is however long the walk
             // takes: read as text it moves on by itself, and on busy cores it had passed its
             // last stop, rail and all, before Return came to the next button.
             if (const QString failed = pressKeys(w, {QStringLiteral("space")}); !failed.isEmpty())
                 return failed;
             // Tab goes round the window once: the top band's キャッチアップ and コメント, the
             // tour's rail and card are among its stops.
             QStringList names;
             QRect tourButton;
             for (int press = 0; press < 150; ++press) {
                 const QString move = focusAfterKey(w, QStringLiteral("Tab"));
                 if (move.isEmpty())
                     return "Tab left the focus where it was after " + names.join(u", ");
                 if (!names.isEmpty() && focusName(move) == names.first())
                     break;
                 if (focusName(move) == QStringLiteral("board.tour"))
                     tourButton = focusPlace(move).adjusted(-5, -5, 5, 5);
                 names << focusName(move);
             }
             for (const char* wanted : {"board.tour", "commentsTrayButton", "tour.rail.close", "tour.rail.previous",
                                        "tour.rail.next", "tour.rail.voice", "tour.rail.auto", "tour.card.fold"}) {
                 if (!names.contains(QString::fromLatin1(wanted)))
                     return QStringLiteral("Tab never reached %1: ").arg(QString::fromLatin1(wanted)) + names.join(u", ");
             }
             // The catch-up button takes a ring when Tab comes to it.
             const qsizetype at = names.indexOf(QStringLiteral("board.tour"));
             if (!tabTo(w, names.value(at > 0 ? at - 1 : names.size() - 1)))
                 return QStringLiteral("Tab did not come back to the stop before the catch-up button");
             const QImage unfocused = grabScreen(tourButton);
             const QString reached = focusAfterKey(w, QStringLiteral("Tab"));
             if (focusName(reached) != QStringLiteral("board.tour"))
                 return "Tab went to " + reached + ", not to the catch-up button";
             const int least = tourButton.width() + tourButton.height();
             if (!becomes([&] { return changedPixels(unfocused, grabScreen(tourButton)) >= least; }))
                 return QStringLiteral("the focused catch-up button looks as it did without the focus");
             // The card's fold button folds the card on Return, and the keyboard stays on the
             // folded card; Return there opens the card again, the keyboard in it.
             if (!tabTo(w, QStringLiteral("tour.card.fold")))
                 return QStringLiteral("Tab did not come back to the card's fold button");
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return focusName(focusMoves(w).last()) == QStringLiteral("tour.compactCard"); }))
                 return "Return on the fold button left the focus on " + focusMoves(w).last();
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return focusName(focusMoves(w).last()).startsWith(QStringLiteral("tour.card")); }))
                 return "Return on the folded card left the focus on " + focusMoves(w).last();
             // The rail is made anew at each step: the next button keeps the keyboard.
             if (!tabTo(w, QStringLiteral("tour.rail.next")))
                 return QStringLiteral("Tab did not come back to the rail's next button");
             const qsizetype nexts = focusCount(w, QStringLiteral("tour.rail.next"));
             const qsizetype movesBefore = focusMoves(w).size();
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             const auto movesSince = [&] { return focusMoves(w).mid(movesBefore).join(u", "); };
             // The step may rebuild the rail more than once, and each rebuild moves the focus
             // off the old button before it hands it to the new one: the last move is read once
             // it is on the next button again.
             if (!becomes([&] { return focusCount(w, QStringLiteral("tour.rail.next")) > nexts; }))
                 return "Return on the rail's next button did not step the tour with the keyboard kept: the focus went to " +
                        movesSince();
             if (!becomes([&] { return focusName(focusMoves(w).last()) == QStringLiteral("tour.rail.next"); }))
                 return "after the step the focus went to " + movesSince();
             // キャッチアップ opens its launcher on Return.
             if (!tabTo(w, QStringLiteral("board.tour")))
                 return QStringLiteral("Tab did not come back to the catch-up button");
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return whereIs(w, QStringLiteral("tourLauncherPopover")).has_value(); }),
                           "Return on the catch-up button opened no launcher");
         })},
        {"keyboard-picks-a-swatch-and-opens-a-comment-pin",
         swatchRowBoard(), swatchRowArguments, swatchRowReady, 300,
         [](const Work& w) {
             // The swatches are one stop: the arrows move along them (pink, then gray) and
             // Return picks the one the keyboard is on.
             if (const QString failed = pickGrayFromTheSwatches(w); !failed.isEmpty())
                 return failed;
             // The thread's pin is a stop too, and Return opens its thread.
             if (const QString failed = tabToAndPress(w, QStringLiteral("commentPin"), QStringLiteral("the comment pin"),
                                                      QStringLiteral("Return"));
                 !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return whereIs(w, QStringLiteral("commentThread")).has_value(); }),
                           "Return on the comment pin opened no thread");
         }},
        {"keyboard-settings-page-list-moves-with-the-arrows-and-shows-each-page", {},
         {"--project", "{project}", "--script", "followFocus"},
         [](const Work& w) { return unless(!focusMoves(w).isEmpty(), "no [focus] line"); },
         300,
         [](const Work& w) {
             if (const QString failed = theSettingsPagesMoveWithTheArrows(w); !failed.isEmpty())
                 return failed;
             const auto page = [&] { return preferencesOnDisk(w).value(QStringLiteral("settings.page")).toString(); };
             // The about row is the next stop, and Return shows its page.
             if (focusName(focusAfterKey(w, QStringLiteral("Tab"))) != QStringLiteral("settings.page.about"))
                 return "Tab from the page list went to " + focusNow(w) + ", not to the about row";
             if (const QString failed = pressKeysIn(QStringLiteral("設定"), {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return page() == QStringLiteral("about"); }), "Return on the about row showed " + page());
         }},
        {"keyboard-return-and-keypad-enter-press-the-top-band-buttons",
         [](const Work& w) { board({{1, {300, 300, 180, 96}, QJsonObject{{"text", "一"}}}})(w); },
         {"--project", "{project}", "--script", "closePanels,followFocus,watchCommands,where:helpMenu,where:terminal.tabBar"},
         commandsAndFocusLogged, 300,
         focusedFirst([](const Work& w) {
             // ヘルプ opens its menu on Return.
             if (const QString failed = tabToAndPress(w, QStringLiteral("help.menu"), QStringLiteral("the help button"),
                                                      QStringLiteral("Return"));
                 !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return whereIs(w, QStringLiteral("helpMenu")).has_value(); }))
                 return QStringLiteral("Return on the help button opened no menu");
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             // The terminal's button opens it on the keypad's Enter.
             if (const QString failed = tabToAndPress(w, QStringLiteral("terminal.toggle"), QStringLiteral("the terminal's button"),
                                                      QStringLiteral("KP_Enter"));
                 !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return whereIs(w, QStringLiteral("terminal.tabBar")).has_value(); }))
                 return QStringLiteral("the keypad's Enter on the terminal's button opened no terminal");
             // The editor's segment shows the editor on Return: back to it from the terminal,
             // which keeps Tab for the shell.
             if (focusNow(w) == QStringLiteral("terminalSurface"))
                 (void)focusAfterKey(w, QStringLiteral("ctrl+shift+Tab"));
             if (const QString failed = focusOnto(w, QStringLiteral("shift+Tab"), QStringLiteral("editorSegment")); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return commandFields(w).value("surface") == QStringLiteral("editor"); }),
                           "Return on the editor's segment left the surface at " + commandFields(w).value("surface"));
         })},
        {"keyboard-ctrl-shift-tab-leaves-the-editor-and-tab-comes-back", projectFiles({{"a.txt", "a\n"}}),
         aTxtArguments(),
         editorHasTheWindow, 300,
         focusedFirst(ctrlShiftTabLeavesTheEditorAndTabComesBack)},
        {"keyboard-tab-into-the-export-scale-lands-on-the-chosen-one-and-the-arrows-choose",
         [](const Work& w) {
             board({{1, {300, 300, 180, 96}, QJsonObject{{"text", "一"}}}})(w);
             writePreferences(w, {{"export.scale", 2.0}, {"export.format", "png"}});
         },
         {"--project", "{project}", "--script", "closePanels,followFocus,watchCommands,where:export.scale"},
         commandsAndFocusLogged, 300,
         focusedFirst([](const Work& w) {
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+alt+e")}); !failed.isEmpty())
                 return failed;
             if (!waitForPlace(w, QStringLiteral("export.scale")))
                 return "the export sheet shows no scale: " + printed(commandFields(w));
             // The first stop in the scale is its chosen 2×, the middle one of three.
             if (const QString failed = focusOnto(w, QStringLiteral("Tab"), QStringLiteral("export.scale"), true, 30); !failed.isEmpty())
                 return failed;
             const std::optional<QRect> picker = whereIs(w, QStringLiteral("export.scale"));
             const QRect landed = focusPlace(focusMoves(w).last());
             if (landed.left() < picker->left() + picker->width() / 4 || landed.right() > picker->right() - picker->width() / 4)
                 return QStringLiteral("Tab landed at %1..%2 in the scale at %3..%4, not on its chosen middle segment")
                     .arg(landed.left()).arg(landed.right()).arg(picker->left()).arg(picker->right());
             // Right chooses 3×, and Tab leaves the group at once.
             if (focusPlace(focusAfterKey(w, QStringLiteral("Right"))).left() <= landed.left())
                 return "Right in the scale moved the focus to " + focusMoves(w).last();
             if (!becomes([&] { return preferencesOnDisk(w).value(QStringLiteral("export.scale")).toDouble() == 3.0; }))
                 return "Right in the scale stored " + QString::number(preferencesOnDisk(w).value(QStringLiteral("export.scale")).toDouble());
             return unless(!focusName(focusAfterKey(w, QStringLiteral("Tab"))).startsWith(QStringLiteral("export.scale")),
                           "Tab from the scale's chosen segment went on inside it");
         })},
        {"keyboard-focus-comes-back-after-a-colour-and-a-thread",
         swatchRowBoard(), swatchRowArguments, swatchRowReady, 300,
         // A colour picked from the keyboard leaves it on the swatches, ringed; a thread closed by
         // Escape gives the keys back to its pin.
         onTheBoard([](const Work& w, const View& v) {
             clickWith(v.at(firstNote.x(), firstNote.y()));
             return theKeysComeBackAfterAColourAndAThread(w);
         })},
        // Read as text: a voice would start a speech service that outlives the row.
        {"keyboard-a-tour-closed-from-its-rail-gives-the-keys-to-the-catch-up-button", tourWithoutVoice,
         tourTextArguments("where:tour.rail.close"), railShows(QStringLiteral("tour.rail.close")), 300,
         focusedFirst([](const Work& w) {
             if (const QString failed = pressKeys(w, {QStringLiteral("space")}); !failed.isEmpty())
                 return failed;
             if (const QString failed = tabToAndPress(w, QStringLiteral("tour.rail.close"), QStringLiteral("the rail's close button"),
                                                      QStringLiteral("Return"));
                 !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return focusNow(w) == QStringLiteral("board.tour"); }),
                           "after the tour ended the keys are on " + focusNow(w) + ", not on the catch-up button");
         })},
        {"keyboard-sheets-opened-from-the-editor-leave-the-board-with-the-keys-on-its-canvas", projectFiles({{"a.txt", "a\n"}}),
         aTxtArguments(),
         editorHasTheWindow, 300,
         focusedFirst(theEditorsSheetsLeaveTheBoard)},
        {"keyboard-the-start-panel-goals-and-buttons-take-tab-and-return", {},
         {"--project", "{project}", "--script", "where:canvas,where:origin.manual.note,followFocus"},
         startPanelShows(QStringLiteral("origin.manual.note")), 300,
         afterTheStartPanelsWalk(QStringLiteral("origin.manual.note"), [](const Work& w, const QStringList& passed) {
             // The goals are one stop, on the chosen one (おすすめ, the first); then the tool
             // buttons, of which Return on 付箋 takes the note tool.
             if (passed.count(QStringLiteral("origin.goal.0")) != 1 ||
                 std::any_of(passed.cbegin(), passed.cend(), [](const QString& n) { return n.startsWith(u"origin.goal.") && n != u"origin.goal.0"; }))
                 return "Tab through the start panel went " + passed.join(u", ") + ": not once to its chosen goal alone";
             if (focusNow(w) != QStringLiteral("origin.manual.note"))
                 return "Tab never reached the panel's 付箋: " + passed.join(u", ");
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             const std::optional<QRect> canvas = whereIs(w, QStringLiteral("canvas"));
             (void)inputHandledIn(w);
             if (!canvas || !clickAt(canvas->center()))
                 return QStringLiteral("xdotool could not click the canvas");
             return unless(becomes([&] { return noteOnDisk(w); }), "Return on 付箋 did not take the note tool");
         })},
        {"keyboard-the-start-panel-cards-take-tab-in-order-and-return", {},
         {"--project", "{project}", "--script", "where:canvas,where:origin.manual.note,where:origin.blueprint,followFocus,where:origin.frameOnly"},
         startPanelShows(QStringLiteral("origin.blueprint")), 300,
         afterTheStartPanelsWalk(QStringLiteral("origin.blueprint"), [](const Work& w, const QStringList& passed) {
             // From the goals, Tab takes the cards one by one in the grid's order, before the
             // tools below them; a card of the second row scrolls into view as it is reached.
             const qsizetype goal = passed.indexOf(QStringLiteral("origin.goal.0"));
             const qsizetype tool = passed.indexOf(QStringLiteral("origin.manual.note"));
             QStringList cards;
             for (qsizetype i = goal + 1; goal >= 0 && i < tool; ++i)
                 cards << passed[i];
             const bool allCards = std::all_of(cards.cbegin(), cards.cend(), [](const QString& n) {
                 return n.startsWith(u"origin.") && !n.startsWith(u"origin.goal") && !n.startsWith(u"origin.manual") &&
                        n != u"origin.grid" && n != u"origin.area";
             });
             if (goal < 0 || tool < 0 || cards.size() < 4 || !allCards || cards.removeDuplicates() > 0)
                 return "Tab through the start panel went " + passed.join(u", ") + ": not from the goal through the cards to 付箋";
             // Back onto the blueprint's card from the stop after it: the card takes a ring the
             // screen shows (compared with its look just before, which no ring can be in yet),
             // and Return chooses it.
             const qsizetype blueprint = passed.indexOf(QStringLiteral("origin.blueprint"));
             if (blueprint < 0 || blueprint + 1 >= passed.size())
                 return "Tab through the start panel never passed the blueprint's card: " + passed.join(u", ");
             if (const QString failed = focusOnto(w, QStringLiteral("shift+Tab"), passed[blueprint + 1], false, 40);
                 !failed.isEmpty())
                 return failed;
             const std::optional<QRect> card = whereIs(w, QStringLiteral("origin.blueprint"));
             if (!card || card->width() <= 0)
                 return QStringLiteral("no place for the blueprint's card");
             const QRect around = card->adjusted(-5, -5, 5, 5);
             const QImage unfocused = grabScreen(around);
             if (focusAfterKey(w, QStringLiteral("shift+Tab")).isEmpty() || focusNow(w) != QStringLiteral("origin.blueprint"))
                 return "Shift+Tab did not come back to the blueprint's card but went to " + focusNow(w);
             const int least = around.width() + around.height();
             QImage focused;
             if (!becomes([&] { return changedPixels(unfocused, focused = grabScreen(around)) >= least; }))
                 return QStringLiteral("the focused card looked as it does without the focus: %1 pixels changed")
                     .arg(changedPixels(unfocused, focused));
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return whereIs(w, QStringLiteral("origin.frameOnly")).has_value(); }),
                           "Return on the blueprint's card did not open its brief");
         })},
        // Read as text: a voice would start a speech service that outlives the row.
        {"keyboard-a-tour-that-ends-gives-the-keys-back-to-what-started-it", tourWithoutVoice,
         {"--project", "{project}", "--script",
          "closePanels,agentProbe,where:canvas,watchViewport,where:board.reviewTour,where:tour.pick.changes,"
          "where:tour.rail.next,followFocus"},
         [](const Work& w) { return unless(catchUpShown(w).isEmpty() && !focusMoves(w).isEmpty(), "no review bar"); }, 300,
         focusedFirst([](const Work& w) {
             // Each tour is of the agent's changes (two stops).
             const auto press = [&](const QStringList& keys) { return [&w, keys] { return pressKeys(w, keys); }; };
             const auto launcherChanges = [&](const QStringList& opening) {
                 return [&w, opening] {
                     if (const QString failed = pressKeys(w, opening); !failed.isEmpty())
                         return failed;
                     if (const QString failed = focusOnto(w, QStringLiteral("Down"), QStringLiteral("tour.pick.changes"), false, 12);
                         !failed.isEmpty())
                         return failed;
                     return pressKeys(w, {QStringLiteral("Return")});
                 };
             };
             // The review bar's キャッチアップ, which goes with the review the tour shows: the keys
             // fall to the board, and after next past the last stop (by the arrow there) they
             // go to the top band's キャッチアップ.
             if (const QString failed = aTourEndsWithTheKeysOn(w, QStringLiteral("board.reviewTour"), press({QStringLiteral("Return")}),
                                                    QStringLiteral("Right Right"), press({QStringLiteral("Right"), QStringLiteral("Right")}),
                                                    QStringLiteral("board.tour"));
                 !failed.isEmpty())
                 return failed;
             // The top band's キャッチアップ through its launcher, ended by Escape.
             if (const QString failed = aTourEndsWithTheKeysOn(w, QStringLiteral("board.tour"), launcherChanges({QStringLiteral("Return")}),
                                                    QStringLiteral("Escape"), press({QStringLiteral("Escape")}), QStringLiteral("board.tour"));
                 !failed.isEmpty())
                 return failed;
             // The launcher's shortcut pressed on コメント, the tour ended by the rail's next
             // button that Tab took the keys to: back to コメント.
             return aTourEndsWithTheKeysOn(w, QStringLiteral("commentsTrayButton"), launcherChanges({QStringLiteral("ctrl+alt+g")}),
                                QStringLiteral("the rail's next button"),
                                [&] {
                                    if (!tabTo(w, QStringLiteral("tour.rail.next")))
                                        return "Tab never reached the rail's next button: " + focusMoves(w).join(u", ");
                                    // The step builds the rail anew, and the keys come back to its next button.
                                    const qsizetype nexts = focusCount(w, QStringLiteral("tour.rail.next"));
                                    if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                                        return failed;
                                    if (!becomes([&] { return focusCount(w, QStringLiteral("tour.rail.next")) > nexts &&
                                                              focusNow(w) == QStringLiteral("tour.rail.next"); }))
                                        return "the step left the keys on " + focusNow(w);
                                    return pressKeys(w, {QStringLiteral("Return")});
                                },
                                QStringLiteral("commentsTrayButton"));
         })},
        {"keyboard-the-settings-search-clears-from-its-clear-button", {},
         {"--project", "{project}", "--script", "followFocus,where:settings.search"},
         [](const Work& w) { return unless(!focusMoves(w).isEmpty(), "no [focus] line"); },
         300,
         [](const Work& w) {
             if (const QString failed = settingsWithTheKeysOn(w, QStringLiteral("settings.search")); !failed.isEmpty())
                 return failed;
             const auto query = [&] { return shownBy(w, QStringLiteral("settings.search")).value_or(QStringLiteral("(none)")); };
             // A query shows the clear button, the next stop after the field; Return or Space
             // there clears the query and leaves the keys in the field.
             for (const char* key : {"Return", "space"}) {
                 if (const QString failed = typeIntoFocus(QStringLiteral("font")); !failed.isEmpty())
                     return failed;
                 if (!becomes([&] { return query() == QStringLiteral("font"); }))
                     return "the search field shows " + query() + " after font was typed";
                 if (const QString move = focusAfterKey(w, QStringLiteral("Tab")); focusName(move) != QStringLiteral("settings.search.clear"))
                     return "Tab from the search field went to " + focusNow(w) + ", not to its clear button";
                 if (const QString failed = pressKeysIn(QStringLiteral("設定"), {QString::fromLatin1(key)}); !failed.isEmpty())
                     return failed;
                 if (!becomes([&] { return query().isEmpty(); }))
                     return QStringLiteral("%1 on the clear button left the query %2").arg(QString::fromLatin1(key), query());
                 if (!becomes([&] { return focusNow(w) == QStringLiteral("settings.search"); }))
                     return QStringLiteral("after %1 cleared the search the keys are on %2, not in its field").arg(QString::fromLatin1(key), focusNow(w));
             }
             return QString();
         }},
        // The tour's camera puts the pin with the keys under the tour's card (its second stop,
        // paused), under its minimap (while it plays) and under the right panel (paused).
        {"keyboard-no-ring-while-the-pin-lies-under-the-tours-card", [](const Work& w) {
             tourWithoutVoice(w);
             threadMovedByTheTour({718, 659})(w);
         },
         pinUnderCoverArguments, pinAndReviewShown, 300,
         focusedFirst([](const Work& w) {
             return noRingWhileThePinLiesUnder(w, QStringLiteral("tour.card"), {QStringLiteral("Right"), QStringLiteral("space")});
         })},
        {"keyboard-no-ring-while-the-pin-lies-under-the-tours-minimap", [](const Work& w) {
             tourWithoutVoice(w);
             threadMovedByTheTour({1020, 960})(w);
         },
         pinUnderCoverArguments, pinAndReviewShown, 300,
         focusedFirst([](const Work& w) { return noRingWhileThePinLiesUnder(w, QStringLiteral("tour.minimap"), {}); })},
        {"keyboard-no-ring-while-the-pin-lies-under-the-right-panel", [](const Work& w) {
             tourWithoutVoice(w);
             threadMovedByTheTour({1174, 690})(w);
         },
         pinUnderCoverArguments, pinAndReviewShown, 300,
         focusedFirst([](const Work& w) { return noRingWhileThePinLiesUnder(w, QStringLiteral("rightPanel"), {QStringLiteral("space")}); })},
        // The pin's bubble under the right panel's body and the ring's left side in the panel's
        // clear margin: no side of the ring stands there alone.
        {"keyboard-no-ring-side-in-the-right-panels-margin-round-a-pin-under-it", [](const Work& w) {
             tourWithoutVoice(w);
             threadMovedByTheTour({1153, 690})(w);
         },
         pinUnderCoverArguments, pinAndReviewShown, 300,
         focusedFirst([](const Work& w) {
             return noRingWhileThePinLiesUnder(w, QStringLiteral("rightPanel"), {QStringLiteral("space")}, 0);
         })},
        // The pin with the keys taken out of the view by a tour's camera, a zoom and a panel
        // sliding over it: the keys wait on the canvas and come back to the pin with its ring.
        {"keyboard-a-pin-the-tour-takes-away-takes-its-keys-back", [](const Work& w) {
             tourWithoutVoice(w);
             threadMovedByTheTour({1380, 500})(w);
         },
         pinUnderCoverArguments, pinAndReviewShown, 300, focusedFirst(aTourTakesThePinAwayAndBack)},
        {"keyboard-a-pin-zoomed-under-the-left-panel-takes-its-keys-back", threadMovedByTheTour({700, 500}),
         {"--project", "{project}", "--script", "openPanels,where:canvas,watchViewport,where:commentPin,where:leftPanel,followFocus"},
         swatchRowReady, 300, focusedFirst(aZoomTakesThePinAwayAndBack)},
        {"keyboard-a-pin-the-right-panel-slides-over-takes-its-keys-back", threadMovedByTheTour({1600, 500}),
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,where:commentPin,where:rightPanel,followFocus"},
         swatchRowReady, 300, focusedFirst(thePanelTakesThePinAwayAndBack)},
        // Ctrl+, opens the settings with the keys on its first control, ringed at once.
        {"keyboard-the-settings-opened-by-ctrl-comma-ring-their-first-stop", board({{1, {300, 300, 180, 96}, {{"text", "一"}}}}),
         {"--project", "{project}", "--script", "followFocus"},
         [](const Work& w) { return unless(!focusMoves(w).isEmpty(), "no [focus] line"); },
         300,
         focusedFirst([](const Work& w) {
             if (const QString failed = firstFocusOnTheCanvas(w); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+comma")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return focusNow(w).startsWith(QStringLiteral("settings.")); }))
                 return "Ctrl+, gave the keys to " + focusNow(w) + ", not to a control of the settings";
             return ringedAfter(w, QStringLiteral("Ctrl+,"), focusNow(w));
         })},
        // The menu bar gives the keys back to the control it took them from, ringed as it was.
        {"keyboard-the-ring-comes-back-after-f10-escape-escape", board({{1, {300, 300, 180, 96}, {{"text", "一"}}}}),
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,followFocus"}, canvasShown, 300,
         focusedFirst(theRingComesBackFromTheMenuBar)},
        // A sheet a key opened rings its first stop at once, as a window does.
        {"keyboard-the-export-sheet-opened-by-keys-rings-its-first-stop", board({{1, {300, 300, 180, 96}, {{"text", "一"}}}}),
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,followFocus,watchCommands,where:focus.widget"},
         commandsAndFocusLogged, 300,
         focusedFirst([](const Work& w) {
             return theSheetsFirstStopIsRinged(w, QStringLiteral("Ctrl+Alt+E"), [] { return QStringList{QStringLiteral("ctrl+alt+e")}; },
                                               QStringLiteral("export"), QStringLiteral("none"));
         })},
        {"keyboard-the-history-sheet-opened-from-the-board-menu-rings-its-first-stop",
         board({{1, {300, 300, 180, 96}, {{"text", "一"}}}}),
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,followFocus,watchCommands,where:focus.widget"},
         commandsAndFocusLogged, 300,
         focusedFirst([](const Work& w) {
             return theSheetsFirstStopIsRinged(
                 w, QStringLiteral("バージョン履歴… from the board menu"),
                 [&w] { return menuItemKeys(w, boardMenu, QStringLiteral("ボード"), QStringLiteral("バージョン履歴…")); },
                 QStringLiteral("history"), QStringLiteral("0"));
         })},
        // Every button of a thread's card is a stop of Tab, and the keys resolve the thread.
        {"keyboard-a-threads-card-is-worked-by-the-keys", threadOnANote,
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,where:commentPin,followFocus"},
         swatchRowReady, 300, focusedFirst(aThreadsCardIsWorkedByTheKeys)},
        // The thread's AI buttons are stops that keep the keys while the card is shown again.
        {"keyboard-the-threads-ai-buttons-keep-the-keys", threadTheAIAnswered,
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,where:commentPin,where:commentAIRetry,followFocus"},
         swatchRowReady, 300, focusedFirst(theThreadsAIButtonsKeepTheKeys)},
        // A popover a key opened rings its first stop at once, as a window does.
        {"keyboard-a-popover-opened-by-a-key-rings-its-first-stop", threadOnANote,
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,where:commentPin,followFocus"},
         swatchRowReady, 300, focusedFirst(aPopoverAKeyOpenedRingsItsFirstStop)},
        // Back from the tour launcher (a popup) the pin keeps its ring, through the tour and after.
        {"keyboard-a-tour-ended-by-its-keys-leaves-the-pin-ringed-on-dark", swatchRowBoard(),
         {"--project", "{project}", "--script",
          "closePanels,agentProbe,where:canvas,watchViewport,where:commentPin,where:board.reviewTour,where:tour.pick.changes,"
          "where:tour.rail.next,followFocus"},
         pinAndReviewShown, 300, focusedFirst(aTourLeavesThePinRinged)},
        {"keyboard-a-tour-ended-by-its-keys-leaves-the-pin-ringed-on-light", swatchRowBoard(),
         inTheLight({"--project", "{project}", "--script",
                     "closePanels,agentProbe,where:canvas,watchViewport,where:commentPin,where:board.reviewTour,"
                     "where:tour.pick.changes,where:tour.rail.next,followFocus"}),
         pinAndReviewShown, 300, focusedFirst(aTourLeavesThePinRinged)},
        {"keyboard-the-editors-ring-goes-round-its-text-on-dark", projectFiles({{"a.txt", "a\n"}}),
         treeArguments({"followFocus", "watchCommands"}), commandsAndFocusLogged, 300,
         focusedFirst(theEditorsTextIsRingedRoundItsBox)},
        {"keyboard-the-editors-ring-goes-round-its-text-on-light", projectFiles({{"a.txt", "a\n"}}),
         inTheLight(treeArguments({"followFocus", "watchCommands"})), commandsAndFocusLogged, 300,
         focusedFirst(theEditorsTextIsRingedRoundItsBox)},
        {"keyboard-an-empty-editor-keeps-the-keys-ringed-on-its-segment-on-dark", board({{1, {300, 300, 180, 96}, {{"text", "一"}}}}),
         {"--project", "{project}", "--script", "followFocus,watchCommands"}, commandsAndFocusLogged, 300,
         focusedFirst(theEmptyEditorKeepsTheKeysOnItsSegment)},
        {"keyboard-an-empty-editor-keeps-the-keys-ringed-on-its-segment-on-light",
         board({{1, {300, 300, 180, 96}, {{"text", "一"}}}}),
         inTheLight({"--project", "{project}", "--script", "followFocus,watchCommands"}), commandsAndFocusLogged, 300,
         focusedFirst(theEmptyEditorKeepsTheKeysOnItsSegment)},
        // The dark appearance's rings over white, the light one's over black.
        {"keyboard-the-top-bands-rings-show-over-white-on-dark", underTheBand(QStringLiteral("#ffffff")),
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,followFocus"}, canvasShown, 300,
         focusedFirst(theTopBandsRingsShow)},
        {"keyboard-the-top-bands-rings-show-over-black-on-light", underTheBand(QStringLiteral("#000000")),
         inTheLight({"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,followFocus"}), canvasShown, 300,
         focusedFirst(theTopBandsRingsShow)},
        // The tab strip is one Tab stop, on the active tab; Right shows the next file with the
        // keys kept on its tab, and Return puts them into that file's text.
        {"keyboard-the-editor-tab-strip-is-one-stop-moved-by-the-arrows", projectFiles({{"a.txt", "a\n"}, {"b.txt", "b\n"}}),
         treeArguments({"editor", "openFile:a.txt", "openFile:b.txt", "openFile:a.txt", "followFocus", "watchCommands"}),
         [](const Work& w) {
             return unless(commandFields(w).value("surface") == QStringLiteral("editor") &&
                               commandFields(w).value("active") == QStringLiteral("a.txt") && !focusMoves(w).isEmpty(),
                           "the window did not open on the editor showing a.txt");
         },
         300,
         focusedFirst([](const Work& w) {
             if (!becomes([&] { return focusNow(w).startsWith(QStringLiteral("editor.text")); }))
                 return "the editor's text does not have the keys but " + focusNow(w);
             // Out of the text to the stop after it (the breadcrumb), and Shift+Tab back past the
             // top row's buttons to the strip: one stop, on the active tab, the first.
             if (focusAfterKey(w, QStringLiteral("ctrl+shift+Tab")).isEmpty())
                 return "Ctrl+Shift+Tab left the keys on " + focusNow(w);
             const QString after = focusNow(w);
             if (const QString failed = focusOnto(w, QStringLiteral("shift+Tab"), QStringLiteral("editor.tab."), true, 12); !failed.isEmpty())
                 return failed;
             if (focusNow(w) != QStringLiteral("editor.tab.a.txt"))
                 return "Shift+Tab from " + after + " came to the strip on " + focusNow(w) + ", not on the active tab a.txt";
             if (const QString move = focusAfterKey(w, QStringLiteral("Right")); focusName(move) != QStringLiteral("editor.tab.b.txt"))
                 return "Right on the tab a.txt moved the keys to " + focusNow(w) + ", not to the tab b.txt";
             if (!becomes([&] { return commandFields(w).value("active") == QStringLiteral("b.txt"); }))
                 return "Right came to the tab b.txt but the editor shows " + commandFields(w).value("active");
             // Tab goes on past the strip's other tabs (to the active one's close button), and
             // Shift+Tab comes back on the tab now active.
             if (const QString move = focusAfterKey(w, QStringLiteral("Tab")); move.isEmpty() || focusName(move).startsWith(QStringLiteral("editor.tab.")))
                 return "Tab from the tab b.txt went to " + focusNow(w);
             if (const QString failed = focusOnto(w, QStringLiteral("shift+Tab"), QStringLiteral("editor.tab."), true, 12); !failed.isEmpty())
                 return failed;
             if (focusNow(w) != QStringLiteral("editor.tab.b.txt"))
                 return "Shift+Tab from " + after + " came to the strip on " + focusNow(w) + ", not on the active tab b.txt";
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return focusNow(w).startsWith(QStringLiteral("editor.text")) &&
                                                commandFields(w).value("active") == QStringLiteral("b.txt"); }),
                           "Return on the tab b.txt put the keys on " + focusNow(w) + " with " +
                               commandFields(w).value("active") + " shown, not into b.txt's text");
         })},
        {"keyboard-tab-stops-only-on-deck-buttons-in-view",
         // A deck whose top lies far above the view, its slide showing, and a deck whose header shows.
         board({{1, {240, -700, 800, 1000}, {{"deck", true}, {"title", "上の資料"}}, "frame"},
                {2, {280, 20, 480, 270}, {{"slide", "16:9"}, {"title", "上の一枚"}}, "frame", 1},
                {3, {240, 420, 800, 400}, {{"deck", true}, {"title", "下の資料"}}, "frame"},
                {4, {280, 480, 480, 270}, {{"slide", "16:9"}, {"title", "下の一枚"}}, "frame", 3}}),
         {"--project", "{project}", "--window-frame", "40,30,1200,800", "--script", "closePanels,where:canvas,watchViewport,followFocus"},
         [](const Work& w) { return unless(viewport(w) && whereIs(w, "canvas") && !focusMoves(w).isEmpty(), "no canvas or focus line"); },
         300,
         onTheBoard([](const Work& w, const View& v) {
             const QRect canvas = *whereIs(w, QStringLiteral("canvas"));
             // The upper deck's header lies above the canvas, the lower one's inside it.
             if (v.at(240, -700).y() - 23 >= canvas.top() || !canvas.contains(v.at(240, 420 - 23)))
                 return QStringLiteral("the decks' headers are not where the row needs them: the board's (0, 0) shows at %1,%2")
                     .arg(v.at(0, 0).x()).arg(v.at(0, 0).y());
             // Once round the window by Tab: every stop shows on the canvas, the lower deck's two among them.
             QStringList passed;
             int deckButtons = 0;
             for (int press = 0; press < 80; ++press) {
                 const QString move = focusAfterKey(w, QStringLiteral("Tab"));
                 if (move.isEmpty())
                     return "Tab left the keys where they were after " + passed.join(u", ");
                 if (!canvas.contains(focusPlace(move)))
                     return "Tab stopped on " + move + ", outside the canvas at " + text(canvas) + ", after " + passed.join(u", ");
                 if (passed.contains(move))
                     break;
                 passed << move;
                 const QString name = focusName(move);
                 deckButtons += name == QStringLiteral("framePlayButton") || name == QStringLiteral("frameNotesButton");
             }
             return unless(deckButtons == 2, "Tab stopped on the shown deck's buttons " + QString::number(deckButtons) +
                                                 " times: " + passed.join(u", "));
         })},
    };
}

} // namespace e2e
