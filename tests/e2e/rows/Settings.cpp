// SPDX-License-Identifier: GPL-3.0-or-later
// The end-to-end rows of settings, signing in and the account.
#include "../EndToEndSupport.h"

namespace e2e {

namespace {

// A request typed into the composer and sent: with no provider it brings the sign-in notice.
QString askInTheComposer(const Work& w)
{
    // Each helper here returns an empty string when it worked and the reason when it did not, so a
    // step's first non-empty answer ends the sequence and becomes the row's failure. The click has
    // to come before the typing, which goes to whatever holds the focus.
    if (const QString failed = clickPlace(w, QStringLiteral("composer.input")); !failed.isEmpty())
        return failed;
    if (const QString failed = typeIntoFocus("hello"); !failed.isEmpty())
        return failed;
    // The last step's answer is the function's own: empty means that the request was typed and
    // sent, not that the application has answered it. Callers wait for the notice themselves.
    return pressKeys(w, {QStringLiteral("Return")});
}

// A comment for the AI beside the note, sent by Ctrl+Return: with no provider it fails.
QString askTheAIInAComment(const Work& w)
{
    // The viewport is dereferenced without a test, so a row that calls this has to have it in its
    // log already. Both callers pass watchViewport in their script.
    const View v = *viewport(w);
    clickWith(v.at(700, 200));
    if (const QString failed = commentAt(w, v, QStringLiteral("please summarise")); !failed.isEmpty())
        return failed;
    return pressKeys(w, {QStringLiteral("ctrl+Return")});
}

// Ctrl+, and the settings window, titled `title` in the language shown, on screen.
QString openSettings(const Work& w, const QString& title)
{
    // xdotool takes X key names, hence "comma" for the character and "Return" for the Enter key.
    if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+comma")}); !failed.isEmpty())
        return failed;
    // The window comes up some time after the key press, so its title is polled for. The title
    // follows the interface language: 設定 in one caller, Settings in the other.
    return unless(becomes([&] { return !visibleWindows(title).isEmpty(); }), "Ctrl+, opened no settings window titled " + title);
}

// The general page's language picker clicked, and its last entry, English, chosen by keys.
QString chooseEnglish(const Work& w)
{
    // The picker is found by the place the application logs for it, so the calling row's script
    // has to contain where:settings.general.language.
    if (const QString failed = clickShown(w, QStringLiteral("settings.general.language"),
                                          QStringLiteral("no language picker to click"));
        !failed.isEmpty())
        return failed;
    (void)inputHandledIn(w);
    // End goes to the last entry from wherever the selection stands, so the current language does
    // not matter. Return is sent only if End could be sent, so a failed End cannot confirm the old
    // entry. An entry added after English would be chosen in its stead.
    return unless(runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("End")})
                      && runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}),
                  QStringLiteral("xdotool could not choose English"));
}

} // namespace

// Each Case is filled by position: name, fixture, the application's arguments, a check that it is
// ready, a number, then the steps. Steps return an empty string to pass or the reason for failing.
// Rows that change the environment have to spell out the defaults in between. A control that the
// steps look up by name needs its own where: entry in the script.
QList<Case> settingsRows()
{
    return {
        {"settings-window-by-hand", {},
         {"--project", "{project}", "--script",
          "where:settings.page.editor,where:settings.search,where:settings.editor.fontSize,where:settings.page.about,"
          "where:settings.licenses.アイコン,where:settings.licenses.ライブラリ"},
         emptyBoardWritten,
         300,
         [](const Work& w) {
             // Ctrl+, opens the settings window on the last page (general on a first start).
             if (const QString failed = openSettings(w, QStringLiteral("設定")); !failed.isEmpty())
                 return failed;
             // The font-size slider belongs to the editor page, so its appearing below is the
             // proof that this click changed the page.
             if (const QString failed = clickShown(w, QStringLiteral("settings.page.editor"),
                                                   QStringLiteral("no editor row to click"));
                 !failed.isEmpty())
                 return failed;
             // Only the presence of the slider counts here. Its position is read again after the
             // search, which scrolls the pane and would leave this rectangle out of date.
             const std::optional<QRect> slider = waitForPlace(w, QStringLiteral("settings.editor.fontSize"));
             if (!slider)
                 return QStringLiteral("the click showed no editor page");
             // "font" and Return: the font-size row lights up in the middle of the pane.
             const std::optional<QRect> search = whereIs(w, QStringLiteral("settings.search"));
             // The click gives the field the focus. The xdotool calls that follow name no window
             // and type into whatever has it.
             if (!search || !clickAt(search->center()))
                 return QStringLiteral("no search field to click");
             if (!runs(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("font")})
                 || !runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}))
                 return QStringLiteral("xdotool could not type the query");
             // The delays add up to 460 ms, so 700 ms leaves about 240 ms to spare and still falls
             // well within the 1.6 s for which the highlight is held. A much longer sleep would
             // sample the row after it has faded.
             QThread::msleep(700); // 30 ms, 80 ms and the 0.35 s scroll
             const std::optional<QRect> lit = whereIs(w, QStringLiteral("settings.editor.fontSize"));
             if (!lit)
                 return QStringLiteral("the font-size slider went away");
             // Between the row's labels and its slider: the row's own background.
             const QPoint inRow(lit->left() - 8, lit->center().y());
             // The first of two samples of the same point. They are only compared with each other,
             // so the row does not depend on the exact highlight colour or on the theme.
             const QColor glowing = screenPixel(inRow);
             // Holding and fading take 2.2 s together, and the highlight began before the first
             // sample, so after 2.6 s the row has its plain background again.
             QThread::msleep(2600); // held 1.6 s, faded over 0.6 s
             const QColor faded = screenPixel(inRow);
             if (glowing == faded)
                 return "the font-size row did not light up: " + glowing.name() + " then " + faded.name();
             // Arrow keys on the slider write the size at once.
             if (!clickAt(lit->center()))
                 return QStringLiteral("no slider to click");
             // The results of the key presses are not looked at here: what counts is whether the
             // setting arrives in the preferences file below.
             for (int i = 0; i < 2; ++i)
                 runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Right")});
             // The configuration lies under the row's own root, so what is found there was written
             // during this row.
             const QString preferences = w.root + QStringLiteral("/config/Wexly/Wexly/io.wexly.Wexly.json");
             // Polled, because the file is written by another process. The search is for the key's
             // name in the raw text, so it shows that the size was stored, not which size.
             if (!becomes([&] { return readAll(preferences).contains("editor.fontSize"); })) {
                 // On failure the message lists the files under the configuration folder, which
                 // tells a preferences file at another path from one that was never written.
                 QStringList found;
                 QDirIterator files(w.root + QStringLiteral("/config"), QDir::Files, QDirIterator::Subdirectories);
                 while (files.hasNext())
                     found << files.next();
                 return "no editor.fontSize in the preferences: " + found.join(u' ');
             }
             // The about page lists the libraries and the icon sets.
             const std::optional<QRect> about = whereIs(w, QStringLiteral("settings.page.about"));
             if (!about || !clickAt(about->center()))
                 return QStringLiteral("no about row to click");
             // Both groups have to be placed. The names end in the groups' Japanese titles, so
             // they have to match the script's where: entries to the letter.
             if (!waitForPlace(w, QStringLiteral("settings.licenses.ライブラリ"))
                 || !waitForPlace(w, QStringLiteral("settings.licenses.アイコン")))
                 return QStringLiteral("the about page shows no library or icon licences");
             return QString();
         }},
        {"settings-solid-look-changes-the-open-window", {},
         {"--project", "{project}", "--script", "where:projectWindowView,where:settingsWindow,where:settings.general.glass"},
         [](const Work& w) { return unless(emptyBoardOnDisk(w) && whereIs(w, "projectWindowView"), "no project window placed"); },
         300,
         [](const Work& w) {
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+comma")}); !failed.isEmpty())
                 return failed;
             // The general page and the window are waited for separately. The window's rectangle
             // is kept for the whole row and masks the settings window out of every picture, so
             // the window must not move afterwards.
             const std::optional<QRect> picker = waitForPlace(w, QStringLiteral("settings.general.glass"));
             const std::optional<QRect> settingsWindow = waitForPlace(w, QStringLiteral("settingsWindow"));
             if (!picker || !settingsWindow)
                 return QStringLiteral("Ctrl+, showed no general page with the glass picker");
             const std::optional<QRect> project = whereIs(w, QStringLiteral("projectWindowView"));
             if (!project)
                 return QStringLiteral("no place of the project window");
             // Lets the newly opened window come to rest before the reference picture is taken.
             QThread::msleep(800);
             // The project window's pixels that the settings window leaves uncovered.
             const auto uncovered = [&] {
                 // Window 0 stands for the whole screen, so the picture holds what is really
                 // visible, overlaps included. Without a screen the image is null, no point in it
                 // is valid and the list stays empty, which the caller reports.
                 QScreen* screen = QGuiApplication::primaryScreen();
                 QImage shot = screen ? screen->grabWindow(0).toImage() : QImage();
                 QList<QRgb> pixels;
                 // Every fourth pixel in both directions is enough and keeps the comparison quick:
                 // a window of 1200 by 800 gives 300 x 200 = 60,000 samples. QRect's bottom() and
                 // right() are the last pixels inside, hence <=.
                 for (int y = project->top(); y <= project->bottom(); y += 4)
                     for (int x = project->left(); x <= project->right(); x += 4)
                         if (!settingsWindow->adjusted(-4, -4, 4, 4).contains(QPoint(x, y)) && shot.valid(x, y))
                             pixels.append(shot.pixel(x, y));
                 return pixels;
             };
             const QList<QRgb> before = uncovered();
             // Two empty lists would compare equal, and the checks below would then say nothing
             // about the project window.
             if (before.isEmpty())
                 return QStringLiteral("the settings window covers the project window");
             // A still picture, so that a change after the click is the click's.
             QThread::msleep(300);
             // The comparison is exact, so a single sampled pixel still in motion is enough to
             // stop here. Otherwise that motion could pass for the effect of the click below.
             if (uncovered() != before)
                 return QStringLiteral("the project window still changes before the click");
             // "ベタ塗り" is the picker's first segment, where the window has settled.
             const std::optional<QRect> segments = whereIs(w, QStringLiteral("settings.general.glass"));
             // A quarter of the way along, not the centre: for a picker at 100 and 200 wide the
             // click lands at 150, the middle of the first of two equal segments and still inside
             // the first of three.
             if (!segments || !clickAt(QPoint(segments->left() + segments->width() / 4, segments->center().y())))
                 return QStringLiteral("could not click the picker");
             const QString preferences = w.root + QStringLiteral("/config/Wexly/Wexly/io.wexly.Wexly.json");
             // The stored choice is checked before the picture, so a failure tells whether the
             // click never took effect or the setting was saved without reaching the open window.
             if (!becomes([&] { return readAll(preferences).contains("solid"); }))
                 return "the solid look is not in the preferences: " + QString::fromUtf8(readAll(preferences));
             // One differing sample is enough. The repaint comes some time after the setting, so
             // new pictures are taken until one differs.
             return unless(becomes([&] { return uncovered() != before; }), QStringLiteral("ベタ塗り left the open project window as it was"));
         }},
        {"settings-language-relaunches-in-english", {},
         {"--project", "{project}", "--script", "logMenus,where:settings.general.language,where:settings.general.relaunch"},
         [](const Work& w) { return unless(emptyBoardOnDisk(w) && logCount(w, "[menu] ") == 7, "no board and menus of the first start"); },
         300,
         [](const Work& w) {
             // Ctrl+, opens the general page on a first start.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+comma")}); !failed.isEmpty())
                 return failed;
             if (const QString failed = chooseEnglish(w); !failed.isEmpty())
                 return failed;
             // The button's text is still Japanese: the running process keeps its language, and
             // only the next start is in English. A button without a logged text fails as well,
             // since an empty optional differs from any string.
             const std::optional<QRect> relaunch = waitForPlace(w, QStringLiteral("settings.general.relaunch"));
             if (!relaunch || shownBy(w, QStringLiteral("settings.general.relaunch")) != QStringLiteral("再起動"))
                 return "choosing English showed no 再起動 button: " + shownBy(w, QStringLiteral("settings.general.language")).value_or("");
             // Counted before the click, so that the Japanese menu lines of the first start stay
             // out of the checks below. Taken later, it could skip lines of the new process.
             const qsizetype from = logLineCount(w);
             if (!clickAt(relaunch->center()))
                 return QStringLiteral("could not click 再起動");
             if (const QString failed = w.app->followRelaunch(); !failed.isEmpty())
                 return failed;
             // The relaunched process runs the same script: its menus, in English.
             const QStringList wanted{"[menu] Wexly: Check for Updates…() Settings…(⌘,) — Quit Wexly(⌘q)",
                                      "[menu] Edit: Undo(⌘z) ", "[menu] Board: Place Note(⌘⇧n) "};
             // Reads the log again at each call, so the polling below sees lines as they arrive.
             const auto menus = [&] { return logLinesFrom(w, from).filter(QStringLiteral("[menu] ")); };
             const bool english = becomes([&] {
                 const QStringList lines = menus();
                 // Each wanted text has to occur in some line, in any order. They are the
                 // beginnings of menus, so further items may follow in the same line.
                 return std::all_of(wanted.begin(), wanted.end(), [&](const QString& text) {
                     return std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(text); });
                 });
             });
             // Seven is also what the readiness check asks of the first start, so a menu lost or
             // logged twice by the relaunched process fails here.
             if (!english || menus().size() != 7)
                 return "the relaunched menus are not in English: " + menus().join(u'\n');
             // Every item of every menu, none left in Japanese.
             static const QRegularExpression japanese(QStringLiteral("[\\x{3040}-\\x{30ff}\\x{3400}-\\x{9fff}]"));
             // The character ranges cover hiragana, katakana and the common ideographs. One match
             // in the joined text is enough, which catches an untranslated item that the three
             // wanted texts do not mention.
             return unless(!menus().join(u'\n').contains(japanese), "a relaunched menu shows Japanese: " + menus().join(u'\n'));
         }},
        {"settings-english-on-an-english-system-still-offers-the-restart", {},
         {"--project", "{project}", "--script",
          "where:projectWindowView,where:settings.general.language,where:settings.general.relaunch,"
          "where:settings.general.language.detail"},
         [](const Work& w) { return unless(whereIs(w, "projectWindowView").has_value(), "no project window placed"); },
         300,
         [](const Work& w) {
             // Launched following an English system, the page shows English; choosing English
             // is still another choice than the launch's.
             if (const QString failed = openSettings(w, QStringLiteral("Settings")); !failed.isEmpty())
                 return failed;
             if (!waitForPlace(w, QStringLiteral("settings.general.language")))
                 return QStringLiteral("the general page shows no language picker");
             // Looked up at once, without waiting, which is meaningful only because the picker has
             // already shown the page to be up. The same two places have to appear after the
             // choice, so this proves that the choice brought them.
             if (whereIs(w, QStringLiteral("settings.general.relaunch")) || whereIs(w, QStringLiteral("settings.general.language.detail")))
                 return QStringLiteral("a restart is offered before any choice");
             if (const QString failed = chooseEnglish(w); !failed.isEmpty())
                 return failed;
             const QString preferences = w.root + QStringLiteral("/config/Wexly/Wexly/io.wexly.Wexly.json");
             // The file is parsed and the list has to be exactly ["en"]. A file that is missing or
             // not yet complete parses to an empty document, whose list is empty, so the polling
             // simply goes on.
             if (!becomes([&] {
                     return QJsonDocument::fromJson(readAll(preferences)).object().value("AppleLanguages").toArray()
                         == QJsonArray{QStringLiteral("en")};
                 }))
                 return "English was not chosen: " + QString::fromUtf8(readAll(preferences));
             // Both texts have to be right in the same poll, since one may be logged before the
             // other. The message names each one separately to show which was missing.
             if (!becomes([&] {
                     return shownBy(w, QStringLiteral("settings.general.relaunch")) == QStringLiteral("Restart")
                         && shownBy(w, QStringLiteral("settings.general.language.detail"))
                                == QStringLiteral("Takes effect after a restart");
                 }))
                 return "choosing English offered no restart: "
                     + shownBy(w, QStringLiteral("settings.general.relaunch")).value_or(QStringLiteral("no button")) + ", "
                     + shownBy(w, QStringLiteral("settings.general.language.detail")).value_or(QStringLiteral("no detail"));
             return QString();
         },
         {}, {}, false, false, {},
         [](const Work&, QProcessEnvironment& environment) {
             // LANGUAGE is a list in order of preference, separated by colons: US English first,
             // then any English.
             environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en_US:en"));
             // These two would also name a language for messages. They could be inherited from the
             // machine that runs the tests, so they are taken out; removing one that is not set
             // does nothing.
             for (const char* name : {"LC_ALL", "LC_MESSAGES"})
                 environment.remove(QString::fromLatin1(name));
         }},
        {"settings-window-keys-are-the-shows-during-it-but-its-ctrl-chords", showDeck(1),
         {"--project", "{project}", "--window-frame", "40,30,1200,800", "--script",
          "closePanels,where:canvas,watchViewport,where:board.present,where:presenter.counter,where:settings.search"},
         [](const Work& w) { return unless(viewport(w) && whereIs(w, "board.present"), "no canvas or present button"); },
         300,
         [](const Work& w) {
             if (const QString failed = clickShown(w, QStringLiteral("board.present"),
                                                   QStringLiteral("no present button to click"));
                 !failed.isEmpty())
                 return failed;
             // The counter is both the sign that the show has started and the starting point for
             // the step to 2 / 5 below.
             if (!becomes([&] { return shownBy(w, QStringLiteral("presenter.counter")) == QStringLiteral("1 / 5"); }))
                 return QStringLiteral("no show counting 1 / 5");
             // The show's window has the whole screen before the settings window comes over it.
             const QRect screen = QGuiApplication::primaryScreen()->geometry();
             // Waits until the canvas's rectangle equals the screen's. Opened earlier, the
             // settings window could still be covered by the show's window as it grows.
             if (!becomes([&] { return whereIs(w, QStringLiteral("canvas")) == screen; }))
                 return QStringLiteral("the show never took the whole screen");
             (void)inputHandledIn(w);
             // Ctrl shortcuts reach the menus during a show.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+comma")}); !failed.isEmpty())
                 return failed;
             if (!becomes([] { return !visibleWindows(QStringLiteral("設定")).isEmpty(); }))
                 return QStringLiteral("Ctrl+, opened no settings window during the show");
             // The wait above guarantees a first entry. It is handed to xdotool as the window's
             // id, so white space round it is trimmed.
             const QString settings = visibleWindows(QStringLiteral("設定")).first().trimmed();
             // The show's window fills the screen, so the settings window has to lie above it for
             // the click on the search field to land there.
             runs(QStringLiteral("xdotool"), {QStringLiteral("windowraise"), settings});
             const std::optional<QRect> search = waitForPlace(w, QStringLiteral("settings.search"));
             if (!search || !clickAt(search->center()))
                 return QStringLiteral("no search field in the settings window");
             // Letters and Right typed there are the show's: the field gets none.
             if (!runs(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("font")}) ||
                 !runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Right")}))
                 return QStringLiteral("xdotool could not type into the settings window");
             // Right was sent after the letters, so once the counter has moved the letters have
             // been dealt with too, and the empty field below is no accident of timing. Exactly 2
             // / 5 also means that none of the letters stepped the show.
             if (!becomes([&] { return shownBy(w, QStringLiteral("presenter.counter")) == QStringLiteral("2 / 5"); }))
                 return "Right in the settings window did not step the show: " +
                        shownBy(w, QStringLiteral("presenter.counter")).value_or(QString());
             if (const QString typed = shownBy(w, QStringLiteral("settings.search")).value_or(QString()); !typed.isEmpty())
                 return "the settings search took keys of the show: " + typed;
             // Ctrl+W is a menu's: it closes the settings window, the show runs on.
             if (!runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+w")}))
                 return QStringLiteral("xdotool could not press Ctrl+W");
             // The counter is read only after the window has gone. Still at 2 / 5, it shows that
             // Ctrl+W neither ended nor stepped the show.
             return unless(becomes([] { return visibleWindows(QStringLiteral("設定")).isEmpty(); }) &&
                               shownBy(w, QStringLiteral("presenter.counter")) == QStringLiteral("2 / 5"),
                           QStringLiteral("Ctrl+W in the settings window did not close it during the show"));
         }},
        {"account-sign-in-in-the-browser-then-report-then-sign-out", cloudFixture,
         {"--project", "{project}", "--script",
          "where:settings.account,where:settings.signIn,where:account.signInWaiting,where:account.reopenSignIn,"
          "where:account.cancelSignIn,where:settings.signOut,where:report.text,where:report.send,where:report.sent"},
         emptyBoardWritten, 300,
         [](const Work& w) {
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+comma")}); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("settings.account")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("settings.signIn")); !failed.isEmpty())
                 return failed;
             // The browser follows the page to the link, which the desktop hands to a second start
             // of the application, which hands it to this one.
             if (!becomesWithin(40, [] { return !storedRefreshToken().value_or(QString()).trimmed().isEmpty(); }))
                 return "no refresh token in the keyring after the browser's sign-in; the browser saw: " +
                        QString::fromUtf8(readAll(w.root + QStringLiteral("/browser.log")));
             // The keyring and the page are checked separately: the token may be stored before the
             // page has changed over to its signed-in form.
             if (!waitForPlace(w, QStringLiteral("settings.signOut")))
                 return QStringLiteral("the account page shows no sign-out after the sign-in");
             // QDir::Hidden brings in the files whose names begin with a dot, which the iterator
             // would leave out otherwise.
             QDirIterator files(w.root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
             // The wait above has seen a token that is not empty. That matters, because every file
             // "contains" an empty byte array and the search would fail on the first one.
             const QByteArray token = storedRefreshToken()->trimmed().toUtf8();
             while (files.hasNext()) {
                 const QString path = files.next();
                 if (readAll(path).contains(token))
                     return "the refresh token is written in the clear in " + path;
             }
             // Help, its last item: "不具合を報告…".
             if (const QString failed = pressKeysIn(QStringLiteral("設定"), {QStringLiteral("alt"), QStringLiteral("Left"),
                                                                             QStringLiteral("Down"), QStringLiteral("Up"),
                                                                             QStringLiteral("Return")});
                 !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("report.text")); !failed.isEmpty())
                 return failed;
             if (const QString failed = typeIntoFocus("report from e2e"); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("report.send")); !failed.isEmpty())
                 return failed;
             if (!becomes([] { return !cloud().requestsTo(QStringLiteral("/functions/report")).isEmpty(); }))
                 return QStringLiteral("the service got no report");
             // The wait above guarantees at least one request, so last() has something to return.
             const auto report = cloud().requestsTo(QStringLiteral("/functions/report")).last();
             const QJsonObject fields = QJsonDocument::fromJson(report.body).object();
             // A body that is not JSON gives an empty object, whose fields match neither text, so
             // it fails here too and the message shows the raw bytes.
             if (fields.value(QStringLiteral("kind")).toString() != u"issue" ||
                 fields.value(QStringLiteral("description")).toString() != u"report from e2e")
                 return "the report holds " + QString::fromUtf8(report.body);
             // The emptiness is tested first, since a missing bearer would equal an identity token
             // that is itself empty.
             if (report.bearer().isEmpty() || report.bearer() != cloud().idToken())
                 return "the report went without the signed-in bearer: " + QString::fromUtf8(report.bearer());
             if (!waitForPlace(w, QStringLiteral("report.sent")))
                 return QStringLiteral("the report window shows no thanks");
             // No keys are given: the call concerns only the window titled 設定, whose sign-out
             // button is clicked next, after the work in the report window.
             if (const QString failed = pressKeysIn(QStringLiteral("設定"), {}); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("settings.signOut")); !failed.isEmpty())
                 return failed;
             // No entry in the keyring and an entry with nothing but white space both count as
             // signed out.
             return unless(becomes([] { return storedRefreshToken().value_or(QString()).trimmed().isEmpty(); }),
                           QStringLiteral("the keyring still holds the refresh token after signing out"));
         },
         {}, {}, false, true, registerLinkHandler, cloudEnvironment},
        {"sign-in-rows-keep-their-text-beside-or-above-their-links", signInWaitsInTheBrowser,
         {"--project", "{project}", "--script",
          "openPanels,where:canvas,watchViewport,where:composer.input,where:composer.noticeText,where:composer.noticeSignIn,"
          "where:account.signInWaitingText,where:account.reopenSignIn,where:account.cancelSignIn,where:commentInput,"
          "where:commentAIError,where:account.signIn,where:commentAIRetry"},
         canvasShown, 300,
         focusedFirst([](const Work& w) {
             // A request without a provider brings the composer's notice with its sign-in.
             if (const QString failed = askInTheComposer(w); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("composer.noticeSignIn")); !failed.isEmpty())
                 return failed;
             // The input's width is the measure for the waiting notice, which is checked against
             // it below.
             const std::optional<QRect> input = waitForPlace(w, QStringLiteral("composer.input"));
             if (!input)
                 return QStringLiteral("no composer input on the screen");
             if (const QString failed = signInRowReadable(w, QStringLiteral("composer.noticeText"), input->width()); !failed.isEmpty())
                 return "the composer's notice while the sign-in waits: " + failed;
             // The first sign-in has to be ended before the comment's strip is tried, so that the
             // strip starts with its sign-in link and not with a sign-in already waiting.
             if (const QString failed = clickPlace(w, QStringLiteral("account.cancelSignIn")); !failed.isEmpty())
                 return failed;
             // Gone has two forms: no place is known for the text, or its last line in the log is
             // marked [gone].
             if (!becomes([&] { return !whereIs(w, QStringLiteral("account.signInWaitingText")) ||
                                       lastLogLine(w, QStringLiteral("account.signInWaitingText")).contains(u"[gone]"); }))
                 return QStringLiteral("キャンセル left the waiting view in the composer");
             // A comment for the AI fails for want of a provider; its strip offers the sign-in.
             if (const QString failed = askTheAIInAComment(w); !failed.isEmpty())
                 return failed;
             const std::optional<QRect> error = waitForPlace(w, QStringLiteral("commentAIError"));
             const std::optional<QRect> link = waitForPlace(w, QStringLiteral("account.signIn"));
             const std::optional<QRect> retry = waitForPlace(w, QStringLiteral("commentAIRetry"));
             // All three are needed before their rectangles can be dereferenced in the comparison
             // below.
             if (!error || !link || !retry)
                 return QStringLiteral("the thread's strip shows no failure with its sign-in and retry");
             // The card serves only as a measure of width. If it is not found, the squeeze check
             // is skipped and the last check gets a width of 0.
             const std::optional<QRect> card = waitForPlace(w, QStringLiteral("commentInput"));
             if (const QString failed = apart({{QStringLiteral("the failure"), *error}, {QStringLiteral("サインイン"), *link},
                                               {QStringLiteral("the retry"), *retry}});
                 !failed.isEmpty())
                 return "the thread's strip: " + failed;
             // Half the card is the least the failure text may have. For a card 300 wide, 149
             // fails and 150 passes.
             if (card && error->width() < card->width() / 2)
                 return QStringLiteral("the thread's failure is squeezed to %1 of the card's %2 points").arg(error->width()).arg(card->width());
             if (const QString failed = clickPlace(w, QStringLiteral("account.signIn")); !failed.isEmpty())
                 return failed;
             // After the click the same strip is measured again, now with the sign-in waiting, as
             // was done for the composer above.
             return signInRowReadable(w, QStringLiteral("commentAIError"), card ? card->width() : 0);
         }),
         {}, {}, false, false, {}, cloudEnvironment},
        {"sign-in-that-cannot-store-its-token-leaves-the-notices-as-they-were", cloudWithANote,
         {"--project", "{project}", "--script",
          "openPanels,where:canvas,watchViewport,where:composer.input,where:composer.noticeText,where:composer.noticeSignIn,"
          "where:sessions.keyNoticeText,where:commentInput,where:commentAIError,where:account.signIn"},
         canvasShown, 300,
         focusedFirst([](const Work& w) {
             // Compared as a whole with what the panel shows, so any change to the wording has to
             // be made here as well.
             const QString keyNotice = QStringLiteral("API キーが入っていません（設定 Ctrl+,）");
             const QString stored = QStringLiteral("サインインの情報を保存できませんでした");
             const auto logLines = [&] { return readAll(w.logPath()).split('\n'); };
             // The control went away (the waiting view took its place) and came back after `from`.
             const auto goneAndBack = [&](const QString& name, qsizetype from) {
                 return becomesWithin(40, [&] {
                     const QList<QByteArray> lines = logLines();
                     // Starts afresh with each poll, as the scan does. The order counts: a place
                     // logged before the control went away is passed over, and only one logged
                     // after its [gone] line ends the wait.
                     bool gone = false;
                     for (qsizetype i = from; i < lines.size(); ++i) {
                         const QString line = QString::fromUtf8(lines[i]);
                         // Ending with the name here, and the space after it below, keep out
                         // longer names with the same beginning: account.signIn must not match
                         // account.signInWaitingText.
                         if (line.endsWith("[gone] " + name))
                             gone = true;
                         else if (gone && line.contains("[where] " + name + ' '))
                             return true;
                     }
                     return false;
                 });
             };
             // The cloud offered or not, the empty panel asks for a key.
             if (!becomes([&] { return shownBy(w, QStringLiteral("sessions.keyNoticeText")) == keyNotice; }))
                 return "the empty AI panel's notice says " + shownBy(w, QStringLiteral("sessions.keyNoticeText")).value_or("nothing");
             if (const QString failed = askInTheComposer(w); !failed.isEmpty())
                 return failed;
             if (!waitForPlace(w, QStringLiteral("composer.noticeSignIn")))
                 return QStringLiteral("the request without a provider brought no sign-in");
             // The notice's words are remembered before the sign-in is tried, because the check
             // afterwards is that the very same words are back.
             const QString notice = shownBy(w, QStringLiteral("composer.noticeText")).value_or(QString());
             if (notice.isEmpty())
                 return QStringLiteral("the composer's notice shows no text");
             // The fake service's count so far. It has to grow during the attempt, which shows
             // that the sign-in got as far as the token exchange and did not fail earlier for
             // another reason.
             const qsizetype exchanges = cloud().requestsTo(QStringLiteral("/identity/accounts.fake/v1/accounts:signInWithCustomToken")).size();
             qsizetype from = logLines().size();
             if (const QString failed = clickPlace(w, QStringLiteral("composer.noticeSignIn")); !failed.isEmpty())
                 return failed;
             // The browser comes back with the link; there is no keyring to keep the token in,
             // and the sign-in button comes back with the notice's own words.
             if (!goneAndBack(QStringLiteral("composer.noticeSignIn"), from))
                 return "the composer's sign-in button did not come back; the browser saw: " +
                        QString::fromUtf8(readAll(w.root + QStringLiteral("/browser.log")));
             if (cloud().requestsTo(QStringLiteral("/identity/accounts.fake/v1/accounts:signInWithCustomToken")).size() <= exchanges)
                 return QStringLiteral("the sign-in failed before the service was asked for the token");
             if (shownBy(w, QStringLiteral("composer.noticeText")) != notice)
                 return "the composer's failed sign-in says " + shownBy(w, QStringLiteral("composer.noticeText")).value_or("nothing");
             // The text alone is not enough: the last line about the notice must not be a [gone]
             // line either.
             if (shownBy(w, QStringLiteral("sessions.keyNoticeText")) != keyNotice ||
                 lastLogLine(w, QStringLiteral("sessions.keyNoticeText")).contains(u"[gone]"))
                 return QStringLiteral("the empty panel's key notice went with the sign-in");
             // Started again from a comment's strip: the link is idle again and adds nothing.
             if (const QString failed = askTheAIInAComment(w); !failed.isEmpty())
                 return failed;
             if (!waitForPlace(w, QStringLiteral("account.signIn")))
                 return QStringLiteral("the comment's failed answer offers no sign-in");
             // Taken before the link is clicked, for the comparison at the end of the row.
             const QString answer = shownBy(w, QStringLiteral("commentAIError")).value_or(QString());
             // A new count is needed, since the composer's attempt has already raised it: if that
             // left it at 1, the comment's attempt has to bring it to 2.
             const qsizetype again = cloud().requestsTo(QStringLiteral("/identity/accounts.fake/v1/accounts:signInWithCustomToken")).size();
             from = logLines().size();
             if (const QString failed = clickPlace(w, QStringLiteral("account.signIn")); !failed.isEmpty())
                 return failed;
             if (!goneAndBack(QStringLiteral("account.signIn"), from))
                 return QStringLiteral("the comment's sign-in link did not come back to its idle form");
             if (cloud().requestsTo(QStringLiteral("/identity/accounts.fake/v1/accounts:signInWithCustomToken")).size() <= again)
                 return QStringLiteral("the comment's sign-in failed before the service was asked for the token");
             // Goes through the whole log, so it covers both attempts. Only [shows] lines count,
             // the ones that record text on the screen; the same words in another line are no
             // failure.
             for (const QByteArray& line : logLines())
                 if (line.startsWith("[shows] ") && QString::fromUtf8(line).contains(stored))
                     return "a failed sign-in was reported on the screen: " + QString::fromUtf8(line);
             // A strip that shows no text fails even if it showed none before, since a missing
             // text is not equal to an empty one.
             return unless(shownBy(w, QStringLiteral("commentAIError")) == answer,
                           "the comment's failed sign-in says " + shownBy(w, QStringLiteral("commentAIError")).value_or("nothing"));
         }),
         {}, {}, false, false, {}, withoutSecretService},
    };
}

} // namespace e2e
