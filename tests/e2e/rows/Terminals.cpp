// SPDX-License-Identifier: GPL-3.0-or-later
// The end-to-end rows of terminals.
#include "../EndToEndSupport.h"

namespace e2e {

namespace {

// The wait of a row on a new project: its first board written.
QString firstBoardWritten(const Work& w)
{
    return unless(boardFileHolds(w, {QStringLiteral("はじめてのボード")}), "no board file");
}

// A line typed into the focused terminal with Return, and the file of the project it writes
// holding `text`.
bool lineWrites(const Work& w, const QString& line, const QString& file, const QString& text)
{
    return typeLine(line) && becomes([&] { return fileText(w.project + u'/' + file) == text; });
}

} // namespace

QList<Case> terminalRows()
{
    return {
        {"terminal-keys-type-paste-and-closed-tab-token", {},
         {"--project", "{project}", "--script",
          "where:canvas,where:terminal.area,where:terminal.focused,where:terminal.tab.close,where:terminal.layoutMenu,where:terminal.divider"},
         firstBoardWritten, 300,
         [](const Work& w) {
             if (const QString failed = openTerminal(w); !failed.isEmpty())
                 return failed;
             if (!lineWrites(w, QStringLiteral("echo hi > out.txt"), QStringLiteral("out.txt"), QStringLiteral("hi")))
                 return "typing echo hi > out.txt and Return wrote no out.txt: " + fileText(w.project + QStringLiteral("/out.txt"));
             // Ctrl+Shift+V pastes the clipboard, which this runner holds; no Return is added.
             QGuiApplication::clipboard()->setText(QStringLiteral("echo pasted > pasted.txt"));
             spinEvents(300);
             runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+shift+v")});
             // The runner answers for its clipboard only while its event loop runs: it runs
             // until the pasted line is on the terminal's screen.
             QElapsedTimer pasting;
             pasting.start();
             const auto pastedShown = [&] {
                 return shownBy(w, QStringLiteral("terminal.focused")).value_or(QString()).contains(u"echo pasted > pasted.txt");
             };
             while (!pastedShown() && pasting.elapsed() < widgetWaitMs)
                 spinEvents(100);
             if (!pastedShown())
                 return QStringLiteral("Ctrl+Shift+V showed no pasted line in the terminal");
             // A line pasted with its Return would have run by now: nothing marks that it did not.
             spinEvents(1000);
             if (QFileInfo::exists(w.project + QStringLiteral("/pasted.txt")))
                 return QStringLiteral("the paste ran without a Return");
             runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
             if (!becomes([&] { return fileText(w.project + QStringLiteral("/pasted.txt")) == QStringLiteral("pasted"); }))
                 return QStringLiteral("Ctrl+Shift+V pasted nothing the shell ran");
             // The tab's token reaches the board until the tab is closed.
             if (!typeLine(QStringLiteral("printenv TSRY_BOARD_TOKEN > tok; printenv TSRY_BOARD_URL > url")) ||
                 !becomes([&] { return !fileText(w.project + QStringLiteral("/url")).isEmpty(); }))
                 return QStringLiteral("the tab has no board token or address");
             const QJsonObject session{{QStringLiteral("url"), fileText(w.project + QStringLiteral("/url"))},
                                       {QStringLiteral("token"), fileText(w.project + QStringLiteral("/tok"))},
                                       {QStringLiteral("steps"), QStringLiteral("connect")}};
             if (const QJsonObject open = mcpClient(session); open.contains(QStringLiteral("error")))
                 return "the tab's token was refused while the tab is open: " +
                        QString::fromUtf8(QJsonDocument(open).toJson(QJsonDocument::Compact));
             const std::optional<QRect> close = waitForPlace(w, QStringLiteral("terminal.tab.close"));
             // Where the panel's layout menu is when the panel is open.
             const std::optional<QRect> shownLayout = whereIs(w, QStringLiteral("terminal.layoutMenu"));
             if (!close || !clickAt(close->center()))
                 return QStringLiteral("no close button on the tab");
             (void)inputHandledIn(w);
             const QJsonObject closed = mcpClient(session);
             if (closed.value(QStringLiteral("code")).toInt() != 401)
                 return "the closed tab's token was not refused with 401: " +
                        QString::fromUtf8(QJsonDocument(closed).toJson(QJsonDocument::Compact));
             // The last tab's close hid the panel; Ctrl+J opens it on a new tab. The layout
             // menu: its last item splits, its first docks the panel on the left, which is
             // stored for the project.
             if (!becomes([&] { return lastLogLine(w, QStringLiteral(" terminal.area")).contains(u"[gone]"); }))
                 return QStringLiteral("the last tab's close did not hide the panel");
             const qsizetype hidden = logLineCount(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+j")}); !failed.isEmpty())
                 return failed;
             // The panel slides in: its menu button counts once it is back where it was.
             const QString shownAt = shownLayout ? QStringLiteral("[where] terminal.layoutMenu %1 %2 %3 %4")
                                                       .arg(shownLayout->x()).arg(shownLayout->y())
                                                       .arg(shownLayout->width()).arg(shownLayout->height())
                                                 : QString();
             if (!shownLayout || !becomes([&] { return lastLineFrom(w, hidden, QStringLiteral("[where] terminal.layoutMenu ")) == shownAt; }))
                 return QStringLiteral("no layout menu button");
             const std::optional<QRect> layout = shownLayout;
             const auto choose = [&](const QString& key) {
                 clickAt(layout->center());
                 (void)inputHandledIn(w);
                 runs(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
                 QThread::msleep(200);
                 runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
                 (void)inputHandledIn(w);
             };
             choose(QStringLiteral("Up"));
             if (!waitForPlace(w, QStringLiteral("terminal.divider")))
                 return QStringLiteral("the layout menu's split shows no second pane");
             choose(QStringLiteral("Down"));
             const QString preferences = w.root + QStringLiteral("/config/Wexly/Wexly/io.wexly.Wexly.json");
             return unless(becomes([&] {
                               const QJsonObject stored = QJsonDocument::fromJson(readAll(preferences)).object();
                               return stored.value(QStringLiteral("terminal.") + w.project + QStringLiteral(".dock")).toString() ==
                                      QStringLiteral("left");
                           }),
                           "the layout menu did not dock the panel on the left: " + QString::fromUtf8(readAll(preferences)));
         },
         {}, {}, false, false, {}, {},
         [](const Work& w) {
             // The shell takes Ctrl+Q: a click on the board takes the keys back first.
             const std::optional<QRect> canvas = whereIs(w, QStringLiteral("canvas"));
             if (!canvas || !clickAt(canvas->center()))
                 return QStringLiteral("no click on the board");
             return quitByKeys(w);
         }},
        {"terminal-osc-notification-posts-in-the-background", {},
         {"--project", "{project}", "--script", "where:terminal.area,where:terminal.focused"},
         firstBoardWritten, 300,
         [](const Work& w) {
             // The case's bus is its own (dbus-run-session): the runner serves notifications on it.
             NotificationServer server;
             QDBusConnection bus = QDBusConnection::sessionBus();
             if (!bus.isConnected())
                 return QStringLiteral("no session bus for the case (dbus-run-session)");
             if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &server) ||
                 !bus.registerService(QLatin1String(NotificationServer::interfaceName)))
                 return QStringLiteral("the runner could not serve org.freedesktop.Notifications on the case's bus");
             const auto done = [&](const QString& failed) {
                 bus.unregisterService(QLatin1String(NotificationServer::interfaceName));
                 bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
                 return failed;
             };
             if (const QString failed = openTerminal(w); !failed.isEmpty())
                 return done(failed);
             // In front, the application keeps a program's notification to itself.
             if (!typeLine(QStringLiteral("printf '\\e]777;notify;Front;seen\\a'")))
                 return done(QStringLiteral("xdotool could not type into the terminal"));
             if (notified(server, {QStringLiteral("Front"), QStringLiteral("seen")}, 1500))
                 return done(QStringLiteral("a notification was posted while the application was in front"));
             // The program notifies once a window of the runner's own has taken the focus.
             if (!typeLine(QStringLiteral("sleep 3; printf '\\e]777;notify;Build;done\\a'")))
                 return done(QStringLiteral("xdotool could not type into the terminal"));
             QWindow front;
             front.setTitle(QStringLiteral("e2e-runner-in-front"));
             front.resize(200, 120);
             front.show();
             spinEvents(300);
             const QStringList windows = visibleWindows(front.title());
             if (windows.isEmpty() ||
                 !runs(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), windows.first()}))
                 return done(QStringLiteral("the runner's window did not take the focus"));
             if (!notified(server, {QStringLiteral("Build"), QStringLiteral("done")}, 10000)) {
                 QStringList seen;
                 for (const QStringList& call : server.calls())
                     seen << call.join(QLatin1Char('/'));
                 return done("no Notify call \"Build\" / \"done\" reached the case's notification server; calls: " +
                             seen.join(QStringLiteral(", ")));
             }
             return done({});
         }},
        {"terminal-ctrl-keys-reach-the-program", [](const Work& w) { bashWithProfile(w, {}); },
         {"--project", "{project}", "--script", "where:terminal.area,where:terminal.focused"},
         firstBoardWritten, 300,
         [](const Work& w) {
             if (const QString failed = openTerminal(w); !failed.isEmpty())
                 return failed;
             const auto key = [](const char* chord) {
                 return runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QLatin1String(chord)});
             };
             const auto type = [](const QString& text) {
                 return typeText(text, 30);
             };
             // Ctrl+C interrupts a running program, which ends with SIGINT's status.
             if (!typeLine(QStringLiteral("sleep 100")))
                 return QStringLiteral("xdotool could not type into the terminal");
             if (!becomes([&] { return programRunsIn(w.project, QByteArray("sleep\0" "100\0", 10)); }))
                 return QStringLiteral("the shell never ran sleep 100");
             key("ctrl+c");
             if (!becomes([&] { return !programRunsIn(w.project, QByteArray("sleep\0" "100\0", 10)); }))
                 return QStringLiteral("Ctrl+C did not end sleep 100");
             if (!lineWrites(w, QStringLiteral("echo $? > rc.txt"), QStringLiteral("rc.txt"), QStringLiteral("130")))
                 return "Ctrl+C did not end sleep 100 (rc.txt: " + fileText(w.project + QStringLiteral("/rc.txt")) + ")";
             // The line editor's own chords: Ctrl+W erases a word, Ctrl+T swaps two characters.
             type(QStringLiteral("echo one two"));
             key("ctrl+w");
             type(QStringLiteral("three ab"));
             key("ctrl+t");
             if (!lineWrites(w, QStringLiteral(" > keys.txt"), QStringLiteral("keys.txt"), QStringLiteral("one three ba")))
                 return "Ctrl+W and Ctrl+T did not edit the line (keys.txt: " + fileText(w.project + QStringLiteral("/keys.txt")) + ")";
             // Ctrl+Q reaches the shell too: it neither quits the app nor closes the window.
             key("ctrl+q");
             type(QStringLiteral("x")); // taken literally after Ctrl+Q where that quotes the next key
             key("ctrl+u");
             (void)inputHandled();
             if (visibleWindows(QFileInfo(w.project).fileName()).isEmpty())
                 return QStringLiteral("a Ctrl chord typed into the terminal closed the project window");
             if (!lineWrites(w, QStringLiteral("echo still > still.txt"), QStringLiteral("still.txt"), QStringLiteral("still")))
                 return QStringLiteral("the shell took no line after Ctrl+Q");
             // Every Ctrl chord of a letter, digit or punctuation key, read raw by od, gives the
             // bytes that xterm gives for the same keys on the same X server.
             QStringList chords;
             for (char c = 'a'; c <= 'z'; ++c)
                 chords.append(QString(QLatin1Char(c)));
             for (char c = '0'; c <= '9'; ++c)
                 chords.append(QString(QLatin1Char(c)));
             chords << QStringList{"grave", "asciitilde", "exclam", "at", "numbersign", "dollar", "percent",
                                   "asciicircum", "ampersand", "asterisk", "parenleft", "parenright", "minus",
                                   "underscore", "equal", "plus", "bracketleft", "braceleft", "bracketright",
                                   "braceright", "backslash", "bar", "semicolon", "colon", "apostrophe", "quotedbl",
                                   "comma", "less", "period", "greater", "slash", "question", "space"};
             for (QString& chord : chords)
                 chord.prepend(QStringLiteral("ctrl+"));
             // The editing keys with every mix of Ctrl, Shift and Alt, but Ctrl+Shift+Tab, the
             // window's own walk of the focus.
             for (const char* editing : {"Return", "Tab", "BackSpace", "Escape"})
                 for (const char* mix : {"", "ctrl+", "shift+", "alt+", "ctrl+shift+", "ctrl+alt+", "shift+alt+", "ctrl+shift+alt+"})
                     if (qstrcmp(mix, "ctrl+shift+") != 0 || qstrcmp(editing, "Tab") != 0)
                         chords.append(QLatin1String(mix) + QLatin1String(editing));
             // Read raw a byte at a time until "q", each chord followed by "x" to tell the chords
             // apart (a chord may send several bytes).
             const QString capture =
                 QStringLiteral("stty raw -echo; : > %1.ready; while b=$(dd bs=1 count=1 2>/dev/null | od -An -tx1 | tr -d ' '); "
                                "[ \"$b\" != 71 ]; do printf '%s ' \"$b\"; done > %1; stty sane; echo end >> %1");
             const auto pressAll = [&] {
                 for (const QString& chord : chords) {
                     key(qPrintable(chord));
                     key("x");
                     QThread::msleep(20);
                 }
                 key("q");
             };
             // The bytes of each chord, once the reader has seen "q".
             const auto bytesIn = [&](const QString& path) {
                 QStringList bytes = fileText(path).simplified().split(u' ', Qt::SkipEmptyParts);
                 if (bytes.isEmpty() || bytes.takeLast() != QStringLiteral("end"))
                     return QStringList();
                 QStringList each{QString()};
                 for (const QString& byte : bytes) {
                     if (byte == QStringLiteral("78"))
                         each.append(QString());
                     else
                         each.last() += (each.last().isEmpty() ? QString() : QStringLiteral(" ")) + byte;
                 }
                 each.removeLast(); // what came after the last "x"
                 return each;
             };
             // Once the capture into `path` has started, every chord pressed and all of them read.
             const auto captured = [&](const QString& path, const QString& notStarted, const QString& notRead) {
                 if (!becomes([&] { return QFileInfo::exists(path + QStringLiteral(".ready")); }))
                     return notStarted;
                 pressAll();
                 if (!becomesWithin(60, [&] { return bytesIn(path).size() == chords.size(); }))
                     return notRead + fileText(path);
                 return QString();
             };
             const QString ours = w.project + QStringLiteral("/ctrl-ours.od");
             if (!typeLine(capture.arg(QStringLiteral("ctrl-ours.od"))))
                 return QStringLiteral("xdotool could not type the raw capture");
             if (const QString failed = captured(ours, QStringLiteral("the raw capture did not start in the terminal"),
                                                 "the reader took no " + QString::number(chords.size()) + " chords in the terminal: ");
                 !failed.isEmpty())
                 return failed;
             const QString theirs = w.root + QStringLiteral("/ctrl-xterm.od");
             QProcess xterm;
             xterm.setProcessChannelMode(QProcess::ForwardedChannels);
             // Alt sends ESC first, as in the terminal, and Alt+Return is no full-screen switch.
             xterm.start(QStringLiteral("xterm"), {QStringLiteral("-xrm"), QStringLiteral("XTerm*metaSendsEscape: true"),
                                                   QStringLiteral("-xrm"), QStringLiteral("XTerm*omitTranslation: fullscreen"),
                                                   QStringLiteral("-title"), QStringLiteral("ctrl-keys-xterm"), QStringLiteral("-e"),
                                                   QStringLiteral("sh"), QStringLiteral("-c"), capture.arg(theirs)});
             const auto endXterm = qScopeGuard([&] {
                 xterm.kill();
                 xterm.waitForFinished(2000);
             });
             QStringList xterms;
             if (!xterm.waitForStarted(10000) ||
                 !becomes([&] { return !(xterms = visibleWindows(QStringLiteral("ctrl-keys-xterm"))).isEmpty(); }))
                 return QStringLiteral("xterm did not start (scripts/setup installs it)");
             if (!runs(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), xterms.first().trimmed()}))
                 return QStringLiteral("xdotool could not focus xterm");
             if (const QString failed = captured(theirs, QStringLiteral("the raw capture did not start in xterm"),
                                                 "xterm's reader took no " + QString::number(chords.size()) + " chords: ");
                 !failed.isEmpty())
                 return failed;
             const QStringList expected = bytesIn(theirs), got = bytesIn(ours);
             QStringList differ;
             for (qsizetype i = 0; i < chords.size(); ++i)
                 if (got[i] != expected[i])
                     differ.append(QStringLiteral("%1 %2 (xterm %3)").arg(chords[i], got[i], expected[i]));
             return unless(differ.isEmpty(), "the terminal sent other bytes than xterm: " + differ.join(QStringLiteral(", ")));
         }},
        {"terminal-repeat-as-first-output-keeps-the-app-going", [](const Work& w) { bashWithProfile(w, "\\033[b\\033[5b"); },
         {"--project", "{project}", "--script", "where:terminal.area,where:terminal.focused"},
         firstBoardWritten, 300,
         [](const Work& w) {
             if (const QString failed = openTerminal(w); !failed.isEmpty())
                 return failed;
             if (!lineWrites(w, QStringLiteral("echo shown > shown.txt"), QStringLiteral("shown.txt"), QStringLiteral("shown")))
                 return QStringLiteral("after a repeat as the shell's first output the typed line never ran");
             return unless(!visibleWindows(QFileInfo(w.project).fileName()).isEmpty(), "the project window is gone");
         }},
        {"terminal-dock-right-split-then-a-typed-line-shows-on-its-screen", {},
         {"--project", "{project}", "--script",
          "terminalDock:rightsplit,where:projectWindowView,where:terminalPanel,where:terminal.divider,where:terminal.focused"},
         [](const Work& w) {
             // Up once the focused terminal's shell has printed its prompt.
             return unless(whereIs(w, QStringLiteral("terminal.divider")).has_value()
                               && !shownBy(w, QStringLiteral("terminal.focused")).value_or(QString()).isEmpty(),
                           "no split terminal panel with a prompt in its focused terminal");
         },
         300,
         [](const Work& w) {
             const std::optional<QRect> window = whereIs(w, QStringLiteral("projectWindowView"));
             const std::optional<QRect> panel = whereIs(w, QStringLiteral("terminalPanel"));
             if (!window || !panel || panel->center().x() <= window->center().x())
                 return QStringLiteral("the terminals are not docked on the right");
             const std::optional<QRect> typedInto = whereIs(w, QStringLiteral("terminal.focused"));
             // No click: the keys go where the step left the focus.
             if (const QString failed = pressKeys(w, typing(QStringLiteral("echo ok")) << QStringLiteral("Return"));
                 !failed.isEmpty())
                 return failed;
             const auto rows = [&] { return shownBy(w, QStringLiteral("terminal.focused")).value_or(QString()).split(u'\t'); };
             if (!becomes([&] { return rows().contains(QStringLiteral("ok")); }))
                 return "the focused terminal's screen shows no line \"ok\": " + rows().join(QStringLiteral(" | "));
             return unless(whereIs(w, QStringLiteral("terminal.focused")) == typedInto,
                           "the keys moved the focus to another terminal");
         },
         {}, {}, false, false, {},
         [](const Work&, QProcessEnvironment& environment) {
             // A plain shell without a profile: the case's HOME holds none.
             environment.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/sh"));
         }},
        {"terminal-tab-strip-is-a-stop-and-takes-the-arrows-and-return", {},
         {"--project", "{project}", "--script", "where:terminal.area,where:terminal.focused,where:terminal.newMenu,where:新しいターミナル,followFocus"},
         firstBoardWritten, 300,
         [](const Work& w) {
             if (const QString failed = openTerminal(w); !failed.isEmpty())
                 return failed;
             // The first tab's screen shows a line of its own.
             if (!typeText(QStringLiteral("echo first")) ||
                 !becomes([&] { return shownBy(w, QStringLiteral("terminal.focused")).value_or(QString()).contains(u"echo first"); }))
                 return QStringLiteral("the first terminal shows no typed line");
             // A second tab from the panel's + menu, shown at once.
             if (const QString failed = clickPlaces(w, {{QStringLiteral("terminal.newMenu"), QStringLiteral("no + menu on the panel")},
                                                        {QStringLiteral("新しいターミナル"), QStringLiteral("the + menu offers no 新しいターミナル")}});
                 !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return focusNow(w) == QStringLiteral("terminalSurface") &&
                                       !shownBy(w, QStringLiteral("terminal.focused")).value_or(QString()).contains(u"echo first"); }))
                 return "the new tab's terminal does not have the keys but " + focusNow(w);
             // Out of the terminal, which keeps Tab, and back onto the strip: one stop, the shown tab's.
             if (focusAfterKey(w, QStringLiteral("ctrl+shift+Tab")).isEmpty())
                 return "Ctrl+Shift+Tab left the keys on " + focusNow(w);
             if (const QString failed = focusOnto(w, QStringLiteral("shift+Tab"), QStringLiteral("terminal.tab"), false, 20); !failed.isEmpty())
                 return failed;
             const QRect shown = focusPlace(focusMoves(w).last());
             // Left shows the first tab, the keys going with it; Return gives its terminal the keys.
             const QString left = focusAfterKey(w, QStringLiteral("Left"));
             if (focusName(left) != QStringLiteral("terminal.tab") || focusPlace(left).x() >= shown.x())
                 return "Left on the shown tab moved the keys to " + left + " from the tab at " + text(shown);
             if (focusName(focusAfterKey(w, QStringLiteral("Return"))) != QStringLiteral("terminalSurface"))
                 return "Return on the first tab put the keys on " + focusNow(w);
             return unless(becomes([&] { return shownBy(w, QStringLiteral("terminal.focused")).value_or(QString()).contains(u"echo first"); }),
                           QStringLiteral("Return on the first tab gave the keys to another tab's terminal"));
         }},
    };
}

} // namespace e2e
