// SPDX-License-Identifier: GPL-3.0-or-later
// The end-to-end rows of the code editor: typing, tabs, completion, tags and project search.
#include "../EndToEndSupport.h"

namespace e2e {

namespace {

// Opens `path` in the editor and places its text view, then the further steps.
QStringList editorArguments(const QString& path, const QStringList& steps = {})
{
    // The further steps are joined with commas into the single value of --script, so
    // editorArguments("a.txt", {"gitProbe"}) passes
    // "editor,openFile:a.txt,where:editor.text,gitProbe". A path or step that holds a comma itself
    // would therefore read as two steps.
    return {"--project", "{project}", "--script", (QStringList{"editor", "openFile:" + path, "where:editor.text"} + steps).join(u',')};
}

// Waits for the language server to be ready for the open file, then clicks into its text.
QString readyToType(const Work& w, const QString& server)
{
    // Helpers here report by string: empty means success, and a text is the failure to hand on.
    // The if with an initialiser passes the first failure up unchanged, so the click is tried only
    // once the server is ready.
    if (const QString failed = serverReady(w, server); !failed.isEmpty())
        return failed;
    return clickIntoEditor(w);
}

// A band of the editor on the screen, and what it showed before the keys typed there.
struct Band {
    // The same rectangle has to be grabbed again for a later comparison, so it travels with its
    // picture.
    QRect area;
    // Taken once, before the keys. Both "something opened" and "it closed again" are judged
    // against this one picture and not against the previous step.
    QImage before;
};

// Takes the rectangle and its picture in one go, so the two cannot drift apart. Call it only when
// the editor is in the state that later counts as "nothing shown", after the click and before the
// first key.
Band bandNow(const QRect& area)
{
    // The braces fill Band by position, area first and picture second. Reordering the members of
    // Band means changing this line too.
    return {area, grabScreen(area)};
}

// Presses `keys`, then waits for the band to show something over what it showed before.
QString keysChangeBand(const Work& w, const QStringList& keys, const Band& band, const QString& message)
{
    // A failure to send the keys is returned as it is. `message` is kept for the other case, where
    // the keys went out and the screen did not answer.
    if (const QString failed = pressKeys(w, keys); !failed.isEmpty())
        return failed;
    // unless() gives back the message when its condition is false and an empty string when it
    // holds, which makes its result directly usable as the result of a step.
    return unless(bandChanges(band.area, band.before), message);
}

// Presses `keys`, then waits for the band to show what it showed before again.
QString keysSettleBand(const Work& w, const QStringList& keys, const Band& band, const QString& message)
{
    // As in keysChangeBand, trouble with sending keys comes before any judgement of the screen.
    if (const QString failed = pressKeys(w, keys); !failed.isEmpty())
        return failed;
    // Settling means the same picture as before. Keys that also move the lines inside the band,
    // such as a Return that starts a new line above them, cannot be checked this way.
    return unless(bandSettlesBack(band.area, band.before), message);
}

// Keys typed on the editor's empty first line, and whether the completion list below it opens or
// closes after them (or `message`).
struct ListStep {
    // Key names as pressKeys takes them, one entry per key or chord, for example "Return",
    // "period" or "ctrl+s", not running text.
    QStringList keys;
    // Picks the check: true waits for the band to differ from the picture taken before the first
    // step, false waits for it to equal that picture again.
    bool opens;
    QString message;
};

// Clicks into the editor (once `server`, when named, is ready for the file), takes the band below
// the empty first line (into `band`, when given) and types each step's keys on that line.
QString typedOnFirstLine(const Work& w, const QString& server, const QList<ListStep>& steps, Band* band = nullptr)
{
    // An empty server name skips the wait for a language server. The snippet row uses this for
    // notes.txt, where the list is expected without one.
    if (const QString failed = server.isEmpty() ? clickIntoEditor(w) : readyToType(w, server); !failed.isEmpty())
        return failed;
    // The picture is taken after the click and before the first key, and all the steps share it.
    // Two opening steps in a row need a closing one between them: a list still open from the first
    // would already differ from this picture and meet the second step without any new list.
    const Band below = bandNow(editorBand(w, 34, 200));
    // Handed out before the steps run, so a caller can go on comparing with the untouched picture
    // after more keys of its own, as the composing row does.
    if (band)
        *band = below;
    // The steps run in order and stop at the first failure. The keys of later steps assume the
    // list state that the earlier ones left, so going on would only give misleading messages.
    for (const ListStep& step : steps)
        if (const QString failed = step.opens ? keysChangeBand(w, step.keys, below, step.message)
                                              : keysSettleBand(w, step.keys, below, step.message);
            !failed.isEmpty())
            return failed;
    // An empty QString, the sign of success.
    return {};
}

// Clicks into the HTML file's text once its server is ready and rests the caret after "<div":
// the linked ranges of the tag names come a moment after it rests there.
QString caretInOpeningTag(const Work& w)
{
    // The server has to be ready before the caret comes to rest, since it is the server that
    // answers with the linked ranges.
    if (const QString failed = readyToType(w, QStringLiteral("html-language-server")); !failed.isEmpty())
        return failed;
    // From the start of "<div></div>" four steps right pass "<", "d", "i" and "v", which leaves
    // the caret between "v" and ">". Letters typed there lengthen the tag's name.
    if (const QString failed = pressKeys(w, {"Right", "Right", "Right", "Right"}); !failed.isEmpty())
        return failed;
    // The arrival of the ranges shows nothing on the screen to wait for, hence a fixed pause.
    // Letters typed before they are there would change the opening name alone.
    QThread::msleep(800);
    return {};
}

// Presses `keys` (the last of them saving), then waits for the file to read `expected`; the
// message is followed by what it reads.
QString savedAs(const Work& w, const QStringList& keys, const QString& path, const QByteArray& expected, const QString& message)
{
    // The keys go out once and are not repeated while waiting. The last key has to save, because
    // the check looks at the file on disk and not at the editor's text.
    if (const QString failed = pressKeys(w, keys); !failed.isEmpty())
        return failed;
    // The whole file is compared byte for byte, so a stray character, a lost newline or a change
    // elsewhere in the file fails as well. The file is read anew on each try, as the save takes
    // effect some time after its key.
    return unless(becomes([&] { return projectFile(w, path) == expected; }), message + ": " + QString::fromUtf8(projectFile(w, path)));
}

// A completion row's steps: the typed steps on the first line, then `save`'s keys, and the file at
// `path` reads `expected` (or `message` and what it reads).
std::function<QString(const Work&)> completionSaves(const QString& server, const QList<ListStep>& steps, const QStringList& save,
                                                    const QString& path, const QByteArray& expected, const QString& message)
{
    // Everything is captured by copy: the function returned here runs long after this call has
    // ended, when the lists passed to it are gone.
    return [=](const Work& w) {
        // The band is not asked for, since the steps already compare with it and the rest is
        // judged by the file.
        if (const QString failed = typedOnFirstLine(w, server, steps); !failed.isEmpty())
            return failed;
        // `save` may do more than save. In the words.ts row it is Tab, which accepts the listed
        // name, followed by Ctrl+S, so the acceptance itself is checked through the file.
        return savedAs(w, save, path, expected, message);
    };
}

// Steps that begin with a click into the editor's text, its caret at the start.
std::function<QString(const Work&)> inEditor(const std::function<QString(const Work&)>& steps)
{
    // The steps are copied into the new function, which outlives the argument it was made from.
    return [steps](const Work& w) {
        // A click that fails ends the row here. Without the caret at the start, the texts that the
        // rows expect, such as "qx = 1", would not come out.
        if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
            return failed;
        // The result of the steps is the result of the row, with no text of its own added.
        return steps(w);
    };
}

// Focuses the window, opens the search page by Ctrl+Shift+F (its field focused) and types `query`.
QString searchFor(const Work& w, const QString& query)
{
    // The shortcut goes to whichever window has the keys, so the project's window has to be in
    // front before it is pressed.
    if (!focusProject(w))
        return QStringLiteral("xdotool could not focus the window");
    // Sent as one chord. Whether it worked shows only in the next check, when the field has a
    // place on the screen.
    if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+shift+f")}); !failed.isEmpty())
        return failed;
    // Waiting for the field before typing matters: letters sent too early would land in whatever
    // had the focus until then.
    if (!waitForPlace(w, QStringLiteral("navigator.search.field")))
        return QStringLiteral("Ctrl+Shift+F showed no search field");
    // Types without clicking, which relies on the shortcut having put the focus into the field.
    return typeIntoFocus(query);
}

// Down three rows into the search's list of matches and Return there: an editor opens on the match.
QString openSecondMatch(const Work& w)
{
    // The count fits a result of two files with one match each. The first Down reaches the match
    // in lib/util.py, the second the file row of src/calc.py and the third its match. Another set
    // of files or matches needs another number of steps.
    if (const QString failed = pressKeys(w, {QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                                             QStringLiteral("Return")});
        !failed.isEmpty())
        return failed;
    // Neither of the calling rows asks for a file to be opened in its script steps, so a place for
    // the text view is the sign that Return opened one.
    return unless(becomes([&] { return whereIs(w, QStringLiteral("editor.text")).has_value(); }),
                  QStringLiteral("Return on the match opened no editor"));
}

// The editor's context menu in the interface's language, in three parts of a row: a.txt in a
// project whose interface is in `language`; the script that opens it and finds each of `items`
// (the where: step finds a menu entry by its title); and the menu key in its text, after which
// every one of the items shows in the menu.
std::function<void(const Work&)> inLanguageWithATxt(const QString& language)
{
    // The language is captured by copy, since the row runs this function after inLanguageWithATxt
    // has returned.
    return [language](const Work& w) {
        // projectFiles() only builds a function. The second pair of parentheses runs it at once,
        // so that the file and the preferences are prepared in one function.
        projectFiles({{"a.txt", "a\n"}})(w);
        // The value is an array of languages in order of preference. With a single entry there is
        // no second language to fall back on in the list.
        writePreferences(w, {{"AppleLanguages", QJsonArray{language}}});
    };
}

// Adds a where: step for each title, so that whereIs() can later be asked for an entry by the same
// text that the user reads. The titles passed here and to contextMenuShows() must be the same
// list, or the check asks for entries that no step looks for.
QStringList contextMenuArguments(const QStringList& items)
{
    // The fixed steps come first: the file has to be open before its text view can be placed or
    // focused.
    QStringList steps{"editor", "openFile:a.txt", "where:editor.text", "followFocus"};
    // One step per title, for example "where:Undo". A title with a comma would be cut in two by
    // the join below.
    for (const QString& item : items)
        steps << "where:" + item;
    // The steps become one argument, as in editorArguments().
    return {"--project", "{project}", "--script", steps.join(u',')};
}

// Opens the menu by key instead of by pointer, so the row also depends on the text having the
// focus. The message names the entries that are missing and not just that some are.
std::function<QString(const Work&)> contextMenuShows(const QStringList& items)
{
    // The list is copied into the function, which runs after this call has returned.
    return focusedFirst([items](const Work& w) {
        // The Menu key acts on the focused widget. Pressed too early it would open another
        // widget's menu or none, and the row would then blame the entries.
        if (!becomes([&] { return focusNow(w).startsWith(QStringLiteral("editor.text")); }))
            return "the editor's text does not have the keys but " + focusNow(w);
        // Pressed once. A second press while the entries are being looked for could close the menu
        // again.
        if (const QString failed = pressKeys(w, {QStringLiteral("Menu")}); !failed.isEmpty())
            return failed;
        // Declared outside the polling function so that the result of the last try is still there
        // for the message.
        QStringList missing;
        (void)becomes([&] {
            // Cleared at the start of each try. Otherwise an entry that was absent on the first
            // try would stay in the list and the wait could not succeed.
            missing.clear();
            // Collects all the missing titles and does not stop at the first, so a failure tells a
            // menu in the wrong language from one that lacks a single entry.
            for (const QString& item : items)
                if (!whereIs(w, item))
                    missing << item;
            // Ends the wait as soon as one try finds all the entries.
            return missing.isEmpty();
        });
        // The verdict comes from the list and not from the wait's own result, which is dropped
        // above. With two entries absent the message ends in, say, "Copy, Paste".
        return unless(missing.isEmpty(), "the editor's context menu shows no " + missing.join(u", "));
    });
}

// The same entries in the same order as englishMenu. Both the script steps and the check use these
// texts, so they have to match the menu's titles letter by letter. The list is built during static
// initialisation, so editorRows() must not be called from a static initialiser in another source
// file.
const QStringList japaneseMenu{QStringLiteral("取り消す"), QStringLiteral("やり直す"), QStringLiteral("カット"),
                               QStringLiteral("コピー"), QStringLiteral("ペースト"), QStringLiteral("削除"),
                               QStringLiteral("すべて選択"), QStringLiteral("エディタから出る")};
// Keep this in step with japaneseMenu: an entry added to one belongs in the other, or one language
// goes unchecked for it.
const QStringList englishMenu{QStringLiteral("Undo"), QStringLiteral("Redo"), QStringLiteral("Cut"),
                              QStringLiteral("Copy"), QStringLiteral("Paste"), QStringLiteral("Delete"),
                              QStringLiteral("Select All"), QStringLiteral("Leave the Editor")};

} // namespace

// Gives the rows to run. Each one pairs a name with the files it prepares, the command line, a
// check that the window is ready and the steps to take. The checks and steps are functions that
// return an empty string when all is well and otherwise the text of the failure. Most rows judge
// the outcome by the file on disk, since that is where a key that went to the wrong place shows.
QList<Case> editorRows()
{
    // The rows are filled in by position. A field left out in the middle needs an empty {} to hold
    // its place, as the "{}, {}, true" at the end of the input method rows shows.
    return {
        {"search-typed-query-lists-files-and-return-opens-the-match",
         projectFiles({{"src/calc.py", "def total(xs):\n    return compute(xs)\n"},
                       {"lib/util.py", "x = 1\nresult = compute(2)\n"},
                       {"notes.txt", "nothing here\n"}}),
         treeArguments({"where:" + treeRow("src"), "where:navigator.search.field", "where:navigator.search.status",
                        "where:editor.text"}),
         [](const Work& w) { return unless(whereIs(w, treeRow("src")).has_value(), "the tree shows no src row"); }, 300,
         [](const Work& w) {
             // Ctrl+Shift+F shows the search page with its field focused: the typed query goes there.
             if (const QString failed = searchFor(w, QStringLiteral("compute")); !failed.isEmpty())
                 return failed;
             // shownBy() gives no value while the widget is not shown. An empty optional compares
             // unequal to the text, so the wait goes on without a special case for it.
             if (!becomes([&] { return shownBy(w, QStringLiteral("navigator.search.field")) == u"compute"; }))
                 return "the search field shows " + shownBy(w, QStringLiteral("navigator.search.field")).value_or("nothing");
             // "compute" stands once in src/calc.py, once in lib/util.py and not in notes.txt,
             // which makes two matches in two files. Waiting for the final count also means the
             // list is complete before the Down keys walk through it.
             if (!becomes([&] { return shownBy(w, QStringLiteral("navigator.search.status")) == u"2 件 / 2 ファイル"; }))
                 return "the status reads " + shownBy(w, QStringLiteral("navigator.search.status")).value_or("nothing") +
                        ", not 2 件 / 2 ファイル";
             // Down into the list (lib/util.py's match), past src/calc.py's file row to its match.
             if (const QString failed = openSecondMatch(w); !failed.isEmpty())
                 return failed;
             // The editor holds the matched span selected: typing replaces it on its line.
             (void)inputHandledIn(w);
             // The three letters tell a selected match from a mere caret. With the span selected
             // "compute" gives way to "sum"; with only a caret there the line would hold both
             // words.
             if (const QString failed = pressKeys(w, {QStringLiteral("s"), QStringLiteral("u"), QStringLiteral("m"),
                                                      QStringLiteral("ctrl+s")});
                 !failed.isEmpty())
                 return failed;
             // Comparing the whole file shows that the right line was hit and that the rest of it,
             // the "(xs)" behind the match included, stayed.
             if (!becomes([&] { return projectFile(w, "src/calc.py") == "def total(xs):\n    return sum(xs)\n"; }))
                 return "the editor did not take the match's span: src/calc.py is " +
                        QString::fromUtf8(projectFile(w, "src/calc.py"));
             // Looked at after src/calc.py has reached the disk, so a save that also wrote the
             // other file has had its chance to show.
             return unless(projectFile(w, "lib/util.py") == "x = 1\nresult = compute(2)\n", "lib/util.py changed");
         }},
        {"editor-typing-shows-the-keyword-colour-and-saves", projectFiles({{"src/app.py", "x = 1\n"}}),
         editorArguments("src/app.py"),
         editorShows("src/app.py"),
         300,
         inEditor([](const Work& w) {
             // The optional is dereferenced without a test. That holds because the click of
             // inEditor() has succeeded, which needs the text view to be on the screen.
             const QRect text = *whereIs(w, QStringLiteral("editor.text"));
             // The first line, from the margin to a few characters in.
             const QRect typedPlace(text.x(), text.y(), 160, 26);
             // The strip must hold none of the colour beforehand. Otherwise the wait further down
             // would be met by what was there already and prove nothing about the typed word.
             if (pixelsNear(typedPlace, keywordColours()) > 0)
                 return QStringLiteral("the first line shows the keyword colour before anything was typed");
             // Typed at the start of "x = 1", so the line becomes "def f(): x = 1". The blank at
             // the end keeps the colon apart from the old text.
             if (const QString failed = pressKeys(w, keysOf(QStringLiteral("def f(): "))); !failed.isEmpty())
                 return failed;
             // From no such pixels to at least five. The colouring may come after the letters,
             // hence a wait and not a single look.
             if (!becomes([&] { return pixelsNear(typedPlace, keywordColours()) >= 5; }))
                 return QStringLiteral("the typed def shows no keyword colour");
             // The colour alone would not show that the text is right, so the saved line is
             // compared too.
             return savedAs(w, {QStringLiteral("ctrl+s")}, "src/app.py", "def f(): x = 1\n",
                            "Ctrl+S did not write the typed text");
         }),
         {}, {}, false, false, {}, {}, quitByKeys},
        {"editor-takes-its-keys-before-the-menus", projectFiles({{"src/app.py", "x = 1\n"}}),
         editorArguments("src/app.py", {"where:editor.empty", "where:qt_msgbox_label"}),
         editorShows("src/app.py"),
         300,
         inEditor([](const Work& w) {
             // Ctrl+Z undoes the typing in the editor, not on the board; Ctrl+A selects the text.
             QStringList keys = keysOf(QStringLiteral("abc"));
             // One Ctrl+Z has to take back all of "abc", then "q" marks the spot: "qx = 1" is the
             // result. Had the undo gone elsewhere, the file would read "abcqx = 1"; had it taken
             // one letter only, "abqx = 1".
             keys << QStringLiteral("ctrl+z") << QStringLiteral("q") << QStringLiteral("ctrl+s");
             // The save is part of the keys, so the tab is clean again before the next part
             // starts.
             if (const QString failed = savedAs(w, keys, "src/app.py", "qx = 1\n",
                                                "Ctrl+Z did not undo the typing in the editor");
                 !failed.isEmpty())
                 return failed;
             // With the whole text selected "z" replaces it, the final newline included, so the
             // file is the single byte "z". Without the selection it would be typed behind the
             // "q", giving "qzx = 1".
             if (const QString failed = savedAs(w, {QStringLiteral("ctrl+a"), QStringLiteral("z"), QStringLiteral("ctrl+s")}, "src/app.py", "z",
                                                "Ctrl+A did not select the editor's text");
                 !failed.isEmpty())
                 return failed;
             // Ctrl+W closes the tab and leaves the window with the empty editor.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+w")}); !failed.isEmpty())
                 return failed;
             // The last step saved, so closing has nothing to ask. If a question did come up, its
             // text goes into the message, as that explains why the tab stayed.
             return unless(becomesWithin(30, [&] { return whereIs(w, "editor.empty").has_value(); }),
                           "Ctrl+W did not close the tab into the empty editor; asked: " +
                               shownBy(w, "qt_msgbox_label").value_or("nothing"));
         })},
        {"editor-tabs-keep-caret-and-scroll",
         [](const Work& w) {
             // Three hundred numbered lines are far more than a window shows, so the end of the
             // file and its top look different, and the saved file tells which line took a key.
             QByteArray lines;
             for (int i = 1; i <= 300; ++i)
                 lines += "line " + QByteArray::number(i) + '\n';
             // The content is put together at run time, so the preparing function is made and run
             // here and not named directly in the row.
             projectFiles({{"a.py", lines}, {"b.py", "b\n"}})(w);
         },
         {"--project", "{project}", "--script",
          "editor,openFile:a.py,openFile:b.py,where:editor.text,where:editor.tab.a.py,where:editor.tab.b.py"},
         [](const Work& w) {
             // Places are optionals, and && asks only whether each has a value. Both tabs are
             // needed because the steps click on them in turn.
             return unless(whereIs(w, "editor.text") && whereIs(w, "editor.tab.a.py") && whereIs(w, "editor.tab.b.py"),
                           "the two tabs never showed");
         },
         300,
         [](const Work& w) {
             // b.py was opened last and is the one in front, so a.py has to be brought up first.
             if (const QString failed = clickTab(w, QStringLiteral("a.py")); !failed.isEmpty())
                 return failed;
             // Brings the caret to a known place in a.py. This is the only click into the text in
             // this row, because another one would move the caret whose position is being checked.
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+End"), QStringLiteral("Z")}); !failed.isEmpty())
                 return failed;
             // The view's rectangle serves for both pictures, the one before the switch and the
             // one after it.
             const QRect text = *whereIs(w, QStringLiteral("editor.text"));
             // The scroll to the end drawn: the text holds still.
             const QImage before = bandAtRest(text);
             // Leaves a.py with its scroll at the end. The click on the tab also has to give the
             // editor the keys, since the next ones are sent without clicking into the text.
             if (const QString failed = clickTab(w, QStringLiteral("b.py")); !failed.isEmpty())
                 return failed;
             // The caret of b.py is still at its start, so "Y" makes "Yb". This also shows that
             // the keys follow the tab in front.
             if (const QString failed = pressKeys(w, {QStringLiteral("Y"), QStringLiteral("ctrl+s")}); !failed.isEmpty())
                 return failed;
             // Only the tab is clicked, not the text, so the caret and the scroll are those that
             // a.py kept.
             if (const QString failed = clickTab(w, QStringLiteral("a.py")); !failed.isEmpty())
                 return failed;
             // a.py shown again and drawn: the text holds still. The caret blinks; a scroll back
             // to the top changes most of the text.
             const int changed = differingPixels(before, bandAtRest(text));
             // Up to a fiftieth of the pixels may differ, which leaves room for the caret. In a
             // view of 1000 by 600 that is 12000 of 600000.
             if (changed > before.width() * before.height() / 50)
                 return QStringLiteral("a.py came back scrolled elsewhere: %1 pixels differ").arg(changed);
             if (const QString failed = pressKeys(w, {QStringLiteral("W"), QStringLiteral("ctrl+s")}); !failed.isEmpty())
                 return failed;
             // The first save of a.py writes both letters, so "ZW" at the very end shows that the
             // earlier, unsaved "Z" also survived the switch. The message quotes just the last 30
             // bytes of the long file.
             if (!becomes([&] { return projectFile(w, "a.py").endsWith("line 300\nZW"); }))
                 return "a.py lost its caret across the switch: " + QString::fromUtf8(projectFile(w, "a.py").right(30));
             // b.py is looked at last, so a "W" that had gone there and been saved would show as
             // well.
             return unless(projectFile(w, "b.py") == "Yb\n", "b.py did not take its key: " + QString::fromUtf8(projectFile(w, "b.py")));
         }},
        {"editor-tab-dropped-on-another-lands-before-it", projectFiles({{"a.py", "a\n"}, {"b.py", "b\n"}, {"c.py", "c\n"}}),
         {"--project", "{project}", "--script",
          "editor,openFile:a.py,openFile:b.py,openFile:c.py,where:editor.tab.a.py,where:editor.tab.c.py"},
         [](const Work& w) {
             // The two outer tabs are enough for the steps: c.py is dragged and a.py is the
             // target.
             return unless(whereIs(w, "editor.tab.a.py") && whereIs(w, "editor.tab.c.py"), "the tabs never showed");
         },
         300,
         [](const Work& w) {
             // The ready check has already seen both tabs, which is why the results of the wait
             // are dereferenced at once.
             const QRect a = *waitForPlace(w, QStringLiteral("editor.tab.a.py"));
             const QRect c = *waitForPlace(w, QStringLiteral("editor.tab.c.py"));
             // The tab is dropped four pixels right of the middle of a.py's tab. The || lets the
             // button go only after the carrying worked, and either failure is reported as one of
             // the pointer tool and not of the editor.
             if (!pressAndCarry(c.center(), a.center() + QPoint(4, 0)) || !releaseButton())
                 return QStringLiteral("xdotool could not drag the tab");
             // The tabs move after the button is released, so their order is polled for.
             return unless(becomes([&] {
                               // Both places are read again on each try, since the drop moves a.py
                               // as well as c.py.
                               const std::optional<QRect> na = whereIs(w, "editor.tab.a.py"), nc = whereIs(w, "editor.tab.c.py");
                               // A tab that has no place for a moment counts as "not yet". The
                               // order is read from the left edges: c.py must lie further left
                               // than a.py.
                               return na && nc && nc->x() < na->x();
                           }),
                           "the dragged tab did not land before the one it was dropped on");
         }},
        {"editor-input-method-composes-japanese", projectFiles({{"src/app.py", "x = 1\n"}}),
         {"--project", "{project}", "--script", "editor,openFile:src/app.py,where:editor.text,watchCommands", "--trace", "editor"},
         editorShows("src/app.py"),
         300,
         [](const Work& w) {
             // The count starts after the click's keys: their Ctrl+Home can reach the editor after
             // the ping that followed it, since the input method hands keys on over its bus.
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             // 1000010 is Qt's key code for Home, in hexadecimal. The blank behind it in the
             // searched text keeps a longer number from matching.
             if (!becomes([&] { return logCount(w, "[trace:editor] key 1000010 ") >= 1; }))
                 return QStringLiteral("the click's Ctrl+Home never reached the editor");
             // Counted without a key code, so all the traced keys are in it. Only the difference
             // from this number matters later.
             const int routedBefore = logCount(w, "[trace:editor] key");
             // Switched on only after the baseline is taken and the text has the focus, since the
             // input method serves the focused widget.
             if (!inputMethodOn())
                 return QStringLiteral("the input method never came on for the focused text");
             // "nihongo" is the reading, Space converts it and Return commits the conversion. That
             // makes nine keys, none of which the editor is to treat as its own.
             QStringList keys = typing(QStringLiteral("nihongo"));
             keys << QStringLiteral("space") << QStringLiteral("Return");
             // The keys are sent in one go. The wait below looks at the editor's reported text, as
             // nothing has been saved yet.
             if (const QString failed = pressKeys(w, keys); !failed.isEmpty())
                 return failed;
             // The composition ends with Return's commit: the editor's text begins with it.
             if (!becomes([&] { return commandFields(w).value("text").startsWith(QStringLiteral("日本語")); }))
                 return "the editor never showed the converted text: " + commandFields(w).value("text");
             (void)inputHandledIn(w);
             // Counted before the input method is switched off and before Ctrl+S, because that
             // shortcut is meant for the editor and would add to the number.
             const int routedDuring = logCount(w, "[trace:editor] key") - routedBefore;
             // Off again before the save, so that Ctrl+S goes to the editor and not through a
             // composition.
             if (!inputMethodOff())
                 return QStringLiteral("the input method did not turn off");
             // The converted text stands in front of the untouched "x = 1", so no letter of the
             // reading and no line break from Return got into the file.
             if (const QString failed = savedAs(w, {QStringLiteral("ctrl+s")}, "src/app.py", QByteArray("日本語x = 1\n"),
                                                "the converted text did not reach the file");
                 !failed.isEmpty())
                 return failed;
             // Judged after the file, so a text that failed to arrive is reported first. Any
             // number above zero means keys were handled twice, by the input method and by the
             // editor.
             return unless(routedDuring == 0, QStringLiteral("%1 keys reached the routing while composing").arg(routedDuring));
         },
         {}, {}, true},
        {"editor-unreadable-file-stays-unchanged", projectFiles({{"blob.txt", QByteArray("\xff\xfe\x00\x41 bytes\x80\n", 11)}}),
         editorArguments("blob.txt", {"where:editor.notice"}),
         [](const Work& w) {
             // The notice is what makes the row ready, as a file that is no text has no content to
             // wait for.
             return unless(shownBy(w, "editor.notice") == QStringLiteral("テキストのファイルではないため、表示も編集もできません"),
                           "the editor never showed the notice of a file that is no text");
         },
         300,
         inEditor([](const Work& w) {
             // Letters that would end up in the file if the editor took them.
             QStringList keys = keysOf(QStringLiteral("abc"));
             // Ctrl+S is pressed on purpose: the row is about the save leaving the file alone, not
             // only about the typing.
             keys << QStringLiteral("ctrl+s");
             if (const QString failed = pressKeys(w, keys); !failed.isEmpty())
                 return failed;
             // Nothing on the screen tells that no write will come, so the row can only give one
             // time to happen and then look.
             QThread::msleep(1000);
             // The length is given because the content holds a zero byte, at which a plain C
             // string would end. It has to be the same length as in the row's preparation.
             return unless(projectFile(w, "blob.txt") == QByteArray("\xff\xfe\x00\x41 bytes\x80\n", 11),
                           "the file that is no text was written");
         })},
        {"editor-reason-a-file-is-not-shown-stays-with-its-tab",
         [](const Work& w) {
             // The bytes of legacy.txt begin with 0x93, which cannot start a character in UTF-8,
             // so reading it as such fails at once.
             projectFiles({{"a.txt", "a\n"},
                           {"legacy.txt", QByteArray("\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67\n")},
                           {"huge.log", "a line\n"}})(w);
             // 64 << 20 is 67108864, so the file becomes 67108865 bytes long, a single byte over
             // the limit that the notice names. Resizing avoids writing that much content, and the
             // file has to exist already, as the call above made it.
             QFile(w.project + "/huge.log").resize((qint64(64) << 20) + 1);
         },
         {"--project", "{project}", "--script",
          "editor,openFile:a.txt,openFile:huge.log,openFile:legacy.txt,where:editor.notice,where:editor.tab.a.txt,"
          "where:editor.tab.huge.log,where:editor.tab.legacy.txt"},
         [](const Work& w) {
             // All three tabs have to exist, including those of the two files whose content is not
             // shown, because each is clicked later.
             return unless(whereIs(w, "editor.tab.a.txt") && whereIs(w, "editor.tab.huge.log") && whereIs(w, "editor.tab.legacy.txt"),
                           "the three tabs never showed");
         },
         300,
         [](const Work& w) {
             // The two reasons are compared as whole texts, so mixing them up between the tabs
             // fails the row.
             const QString tooLarge = QStringLiteral("64 MB より大きいファイルのため、開いていません");
             const QString notUtf8 = QStringLiteral("UTF-8 のテキストとして読めないため、編集できません");
             // Captures by reference, which is fine as it is used only inside this function. While
             // no notice is shown the comparison is simply false.
             const auto says = [&](const QString& text) { return shownBy(w, "editor.notice") == text; };
             // legacy.txt was opened last and is in front, so its reason is expected before any
             // click.
             if (!becomes([&] { return says(notUtf8); }))
                 return "the file of no UTF-8 said " + shownBy(w, "editor.notice").value_or("nothing");
             // The clicks that follow need the window in front.
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // Each tab, shown again by a click, says its own reason; a text file says none.
             for (int round = 0; round < 2; ++round) {
                 // Two rounds, because a reason could be shown correctly once and be lost or
                 // replaced when the tab is shown a second time.
                 if (const QString failed = clickPlace(w, "editor.tab.huge.log"); !failed.isEmpty())
                     return failed;
                 // Coming from legacy.txt, the notice has to change its text and not merely stay
                 // visible.
                 if (!becomes([&] { return says(tooLarge); }))
                     return QStringLiteral("round %1: the big file's tab said %2").arg(round).arg(shownBy(w, "editor.notice").value_or("nothing"));
                 // A plain text file between the two others shows whether the notice is cleared
                 // and not just overwritten by the next reason.
                 if (const QString failed = clickPlace(w, "editor.tab.a.txt"); !failed.isEmpty())
                     return failed;
                 // That the notice went is read from the log: its last line about the notice must
                 // be the one that marks it as gone.
                 if (!becomes([&] { return lastLogLine(w, "editor.notice").endsWith("[gone] editor.notice"); }))
                     return "the text file's tab still says " + shownBy(w, "editor.notice").value_or("nothing");
                 // Back from a tab without a notice, so the reason has to be shown anew.
                 if (const QString failed = clickPlace(w, "editor.tab.legacy.txt"); !failed.isEmpty())
                     return failed;
                 // The round number in the message tells a reason that was wrong from the start
                 // from one that was lost on the way.
                 if (!becomes([&] { return says(notUtf8); }))
                     return QStringLiteral("round %1: the file of no UTF-8 said %2").arg(round).arg(shownBy(w, "editor.notice").value_or("nothing"));
             }
             // The function names no return type, so it is deduced from its return statements.
             // Success has to be spelled QString() here, as a bare {} would not compile.
             return QString();
         }},
        {"editor-steps-type-save-click-and-close", projectFiles({{"src/app.py", "first\n"}, {"b.py", "b\n"}}),
         {"--project", "{project}", "--script",
          "editor,openFile:b.py,openFile:src/app.py,typeCode,pressReturnAt:0,clickTabs,saveLater:4,closeActiveLater:7,"
          "saveLater:8"},
         [](const Work& w) {
             // The script does the work by itself in this row, with delayed steps. It is finished
             // when the focus line and both save lines are in the log, so the check further down
             // reads a complete log.
             return unless(logCount(w, "[typeCode] 3 秒後のフォーカス=") == 1 && logCount(w, "[save] ") == 2,
                           "the editor steps did not write all their lines");
         },
         0, {},
         [](const Work& w) {
             // Expected parts of log lines. The tab lines stop at "x=" because the position
             // depends on the layout. The two save lines follow from the delays: the save at 4 is
             // in src/app.py, the close at 7 takes that tab away and the save at 8 is in b.py.
             const QStringList wanted{
                 "[typeCode] 入れた。未保存=[\"src/app.py\"]",
                 "[typeCode] 1.5 秒後のディスクの先頭行=first 未保存=[\"src/app.py\"]",
                 "[return] 本文=\"\\n// typed\\nfirst\\n\" カーソル=1",
                 "[tabs] b.py x=",
                 "[tabs] app.py x=",
                 "[save] ⌘S 後のディスクの先頭行=// typed 未保存=[]",
                 "[save] ⌘S 後のディスクの先頭行=b 未保存=[]",
             };
             // Exactly once each: a line that is missing and a step that ran twice both fail.
             for (const QString& line : wanted)
                 if (logCount(w, line) != 1)
                     return "no trace line " + line;
             // One hit for each of the two tabs clicked. Counted separately, because the positions
             // in those lines are not fixed.
             if (logCount(w, " OK hit=") != 2)
                 return QStringLiteral("a click on a tab did not activate it");
             // The log tells what the editor believes; the file shows that the text, the line
             // break from Return included, is really on disk.
             return unless(projectFile(w, "src/app.py") == "\n// typed\nfirst\n", "the typed text was not saved");
         }},
        {"editor-closes-a-typed-opening-tag", projectFiles({{"index.html", "\n"}}),
         editorArguments("index.html"),
         editorShows("index.html"),
         300,
         inEditor([](const Work& w) {
             // The closing tag is waited for before the next key, as a person sees it come (saving
             // until the file has it): a key typed before the server's answer leaves the tag open
             // by design.
             const QStringList keys = {"less", "d", "i", "v", "space", "c", "l", "a", "s", "s", "equal", "quotedbl", "a",
                                       "quotedbl", "greater"};
             // The keys spell <div class="a"> and end with the ">" that makes the server answer
             // with the closing tag.
             if (const QString failed = pressKeys(w, keys); !failed.isEmpty())
                 return failed;
             // Ctrl+S is pressed again on each try, as the closing tag may arrive after an earlier
             // save and only a further one brings it into the file.
             if (!becomes([&] {
                     // An empty result means the key was sent. If not, && skips the reading and
                     // the try counts as failed.
                     return pressKeys(w, {"ctrl+s"}).isEmpty() &&
                            projectFile(w, "index.html") == "<div class=\"a\"></div>\n";
                 }))
                 return "typing the opening tag did not close it: " + QString::fromUtf8(projectFile(w, "index.html"));
             // The "x" shows where the caret is left: it must stand between the two tags, not
             // behind the closing one.
             return savedAs(w, {"x", "ctrl+s"}, "index.html", "<div class=\"a\">x</div>\n",
                            "the text typed after the closed tag is not inside it");
         })},
        {"editor-expands-emmet-and-tabs-through-its-fields", projectFiles({{"list.html", "\n"}}),
         editorArguments("list.html"),
         editorShows("list.html"),
         300,
         inEditor([](const Work& w) {
             // After the expansion "x" fills the first item, Tab goes to the second and "y" fills
             // that. The third item stays empty on purpose.
             const QStringList keys = {"u", "l", "greater", "l", "i", "asterisk", "3", "Tab", "x", "Tab", "y", "ctrl+s"};
             if (const QString failed = pressKeys(w, keys); !failed.isEmpty())
                 return failed;
             // Checks features of the text and not the whole of it, so the indentation of the
             // items is left open.
             const auto expanded = [&] {
                 // Read once per try, so that all the conditions judge the same state of the file.
                 const QByteArray text = projectFile(w, "list.html");
                 // "<li>x</li>" and "<li>y</li>" show that Tab moved between the fields. The count
                 // of three includes the item left empty.
                 return text.startsWith("<ul>\n") && text.contains("<li>x</li>\n") && text.contains("<li>y</li>\n") &&
                        text.count("<li>") == 3 && text.endsWith("</ul>\n");
             };
             // The save was sent once with the other keys, so the wait is only for the file to
             // show its result.
             return unless(becomes(expanded), "ul>li*3 and Tab did not expand into three items filled field by field: " +
                                                  QString::fromUtf8(projectFile(w, "list.html")));
         })},
        {"editor-stays-responsive-after-a-huge-emmet-repeat", projectFiles({{"huge.html", "\n"}}),
         editorArguments("huge.html"),
         editorShows("huge.html"),
         300,
         inEditor([](const Work& w) {
             // Spells li*100000, typed before the clock starts, as only the answer to Tab and the
             // keys after it is measured.
             if (const QString failed = pressKeys(w, {"l", "i", "asterisk", "1", "0", "0", "0", "0", "0"}); !failed.isEmpty())
                 return failed;
             // The expansion runs out of its time and answers nothing: Tab is typed as usual,
             // and the keys after it land at once.
             QElapsedTimer clock;
             // The limit at the end is 600 + 3 * 500 = 2100 ms. The 600 cover the sending of three
             // keys 0.2 s apart, the rest is 500 ms for each of them.
             clock.start();
             // "z" is a letter that the abbreviation does not hold, so finding it in the file
             // shows that a key typed after Tab got through.
             if (const QString failed = pressKeys(w, {"Tab", "z", "ctrl+s"}); !failed.isEmpty())
                 return failed;
             // Waits first for the key to arrive at all, so a window that hangs and one that is
             // merely slow give different messages. The file must also still begin with the
             // abbreviation itself, unexpanded.
             if (!becomes([&] { return projectFile(w, "huge.html").contains("z"); }))
                 return "the keys after Tab never landed: " + QString::fromUtf8(projectFile(w, "huge.html"));
             // Three keys are sent 0.2 s apart; the save follows the last.
             return unless(clock.elapsed() < 600 + 3 * 500 && projectFile(w, "huge.html").startsWith("li*100000"),
                           QStringLiteral("the window answered the keys after Tab only after %1 ms: ").arg(clock.elapsed()) +
                               QString::fromUtf8(projectFile(w, "huge.html")));
         })},
        {"search-replace-all-edits-the-tabs-and-saves-only-on-ctrl-s",
         projectFiles({{"src/calc.py", "def total(xs):\n    return compute(xs)\n"},
                       {"lib/util.py", "x = 1\nresult = compute(2)\n"},
                       {"notes.txt", "nothing here\n"}}),
         treeArguments({"watchFocus", "where:" + treeRow("src"), "where:navigator.search.field",
                        "where:navigator.search.status", "where:navigator.search.replaceField",
                        "where:navigator.search.replaceAll", "where:editor.text", "where:editor.notice",
                        "where:editor.tab.lib/util.py"}),
         [](const Work& w) { return unless(whereIs(w, treeRow("src")).has_value(), "the tree shows no src row"); }, 300,
         [](const Work& w) {
             // The original texts are kept because the files are compared with them several times:
             // after the replace, after the first save and after the undo.
             const QByteArray calc = "def total(xs):\n    return compute(xs)\n";
             // This file is not open when the replace happens, which makes it the one to watch for
             // a write behind the user's back.
             const QByteArray util = "x = 1\nresult = compute(2)\n";
             // The search has to be made in the page itself, since the replace works on its
             // matches.
             if (const QString failed = searchFor(w, QStringLiteral("compute")); !failed.isEmpty())
                 return failed;
             // The full result has to be there before the list is walked and before everything in
             // it is replaced.
             if (!becomes([&] { return shownBy(w, QStringLiteral("navigator.search.status")) == u"2 件 / 2 ファイル"; }))
                 return "the status reads " + shownBy(w, QStringLiteral("navigator.search.status")).value_or("nothing");
             // src/calc.py open in an editor before the replace: its edit is one undo step there.
             if (const QString failed = openSecondMatch(w); !failed.isEmpty())
                 return failed;
             // Ctrl+Shift+H shows the replace row.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+shift+h")}); !failed.isEmpty())
                 return failed;
             // The click needs the field to have a place, so its failure is taken as the replace
             // row not being there.
             if (const QString failed = clickPlace(w, QStringLiteral("navigator.search.replaceField")); !failed.isEmpty())
                 return "Ctrl+Shift+H showed no replace row: " + failed;
             // Goes to the field that was just clicked, not to the editor that openSecondMatch()
             // left in front.
             if (const QString failed = typeIntoFocus(QStringLiteral("sum")); !failed.isEmpty())
                 return failed;
             // The whole word has to be in the field before the button is pressed, otherwise a
             // part of it such as "su" could be put into the files.
             if (!becomes([&] { return shownBy(w, QStringLiteral("navigator.search.replaceField")) == u"sum"; }))
                 return "the replace field shows " + shownBy(w, QStringLiteral("navigator.search.replaceField")).value_or("nothing");
             // One click acts on both files, the open one and the one that has no tab yet.
             if (const QString failed = clickPlace(w, QStringLiteral("navigator.search.replaceAll")); !failed.isEmpty())
                 return failed;
             // Two places in two files agrees with the search's count. The text also says that
             // nothing is saved yet, which the comparison with the disk below confirms.
             const QString notice = QStringLiteral(
                 "2 か所を置き換えました（2 ファイル、未保存。Ctrl+Alt+S ですべて保存、開いている本文は Ctrl+Z で戻せます）");
             // The notice is the sign that the replace has finished, so the checks after it look
             // at a settled state.
             if (!becomes([&] { return shownBy(w, QStringLiteral("editor.notice")) == notice; }))
                 return "the notice reads " + shownBy(w, QStringLiteral("editor.notice")).value_or("nothing");
             // The file that was not open got a tab of its own; nothing is on disk yet.
             if (!becomes([&] { return whereIs(w, QStringLiteral("editor.tab.lib/util.py")).has_value(); }))
                 return QStringLiteral("the replace opened no tab for lib/util.py");
             // A write that should not come cannot be waited for, so it gets half a second to show
             // up.
             QThread::msleep(500);
             // Both files have to read as at the start, and the message quotes both, since either
             // could be the one that was written.
             if (projectFile(w, "src/calc.py") != calc || projectFile(w, "lib/util.py") != util)
                 return "the replace saved: src/calc.py is " + QString::fromUtf8(projectFile(w, "src/calc.py")) +
                        ", lib/util.py is " + QString::fromUtf8(projectFile(w, "lib/util.py"));
             // Ctrl+S writes the open tab's replaced text and only it.
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             // The click before this took the keys out of the search page and into src/calc.py's
             // text, so the save concerns that tab.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+s")}); !failed.isEmpty())
                 return failed;
             // The replaced text comes from the tab's unsaved state, which shows that the replace
             // edited the open document.
             if (!becomes([&] { return projectFile(w, "src/calc.py") == "def total(xs):\n    return sum(xs)\n"; }))
                 return "Ctrl+S did not write the replaced text: src/calc.py is " + QString::fromUtf8(projectFile(w, "src/calc.py"));
             // Read once the other file is known to be written. The tab of lib/util.py still holds
             // its change unsaved, and the last save of the row depends on that.
             if (projectFile(w, "lib/util.py") != util)
                 return "Ctrl+S in src/calc.py saved lib/util.py: " + QString::fromUtf8(projectFile(w, "lib/util.py"));
             // Ctrl+Z takes the replace back in one step.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+z"), QStringLiteral("ctrl+s")}); !failed.isEmpty())
                 return failed;
             // A single Ctrl+Z followed by a save has to give the original text back completely.
             if (!becomes([&] { return projectFile(w, "src/calc.py") == calc; }))
                 return "Ctrl+Z did not undo the replace: src/calc.py is " + QString::fromUtf8(projectFile(w, "src/calc.py"));
             // "すべて保存" writes the tab the replace opened.
             if (const QString failed = savedAs(w, {QStringLiteral("ctrl+alt+s")}, "lib/util.py", "x = 1\nresult = sum(2)\n",
                                                "Ctrl+Alt+S did not write lib/util.py");
                 !failed.isEmpty())
                 return failed;
             // The file without a match has to come through the replace and the saving of all tabs
             // untouched.
             if (projectFile(w, "notes.txt") != "nothing here\n")
                 return QStringLiteral("notes.txt changed");
             // Escape in the search field returns to the tree.
             if (const QString failed = clickPlace(w, QStringLiteral("navigator.search.field")); !failed.isEmpty())
                 return failed;
             // Escape acts on the focused widget, so the focus has to be confirmed in the field
             // first. The last focus line in the log is the current one.
             if (!becomes([&] { return lastLogLine(w, "[focus] ").endsWith(u"[focus] navigator.search.field"); }))
                 return "a click did not focus the search field: " + lastLogLine(w, "[focus] ");
             // Pressed once, with the field known to have the focus.
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             // Compares with the beginning of the names and not with the field alone, so a focus
             // that merely moved to another part of the search page does not count as leaving it.
             return unless(becomes([&] { return !lastLogLine(w, "[focus] ").contains(u"navigator.search"); }),
                           "Escape left the search page focused: " + lastLogLine(w, "[focus] "));
         }},
        {"editor-palette-goes-to-a-line-a-symbol-and-a-project-symbol",
         cProject("int helper(int x)\n{\n    return x;\n}\n\nint main(void)\n{\n    return helper(1);\n}\n"),
         {"--project", "{project}", "--script", "editor,openFile:src/main.c,where:editor.text,where:languageStatusText",
          "--trace", "palette"},
         editorShows("src/main.c"),
         300,
         [](const Work& w) {
             // The symbols come from clangd.
             if (const QString failed = chipShows(w, QStringLiteral("clangd")); !failed.isEmpty())
                 return failed;
             // The shortcuts are pressed with the editor focused, and the caret starts at the top,
             // away from the first target.
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             // Alt+G: line 8's start.
             if (const QString failed = paletteChoice(w, QStringLiteral("alt+g"), QStringLiteral("8")); !failed.isEmpty())
                 return failed;
             // Two letters mark the place where the caret landed. They add no line, so the line
             // numbers of the later targets stay right.
             if (const QString failed = pressKeys(w, keysOf(QStringLiteral("zz"))); !failed.isEmpty())
                 return failed;
             // Ctrl+Shift+O: the document's symbols; main is on line 6.
             if (const QString failed = paletteChoice(w, QStringLiteral("ctrl+shift+o"), QStringLiteral("main")); !failed.isEmpty())
                 return failed;
             // Another pair of letters for the second jump, so that each landing can be told apart
             // in the saved file.
             if (const QString failed = pressKeys(w, keysOf(QStringLiteral("yy"))); !failed.isEmpty())
                 return failed;
             // Ctrl+T: the project's symbols; helper is on line 1.
             if (const QString failed = paletteChoice(w, QStringLiteral("ctrl+t"), QStringLiteral("helper")); !failed.isEmpty())
                 return failed;
             // The third mark is followed by the only save of the row, which writes all three
             // marks together.
             if (const QString failed = pressKeys(w, keysOf(QStringLiteral("qq")) + QStringList{QStringLiteral("ctrl+s")});
                 !failed.isEmpty())
                 return failed;
             // "qq" was typed last, so once it is in the file the other two have to be there if
             // they were typed into this tab at all.
             if (!becomes([&] { return projectFile(w, "src/main.c").contains("qq"); }))
                 return "Ctrl+S did not write the typed text: " + QString::fromUtf8(projectFile(w, "src/main.c"));
             const struct {
                 int line;
                 const char* typed;
                 const char* command;
             } landed[] = {{8, "zz", "行へ移動"}, {6, "yy", "記号へ移動"}, {1, "qq", "プロジェクトの記号へ移動"}};
             // Each mark is looked for anywhere on its line. The column is left open, since a
             // symbol's place may be the start of its name or of its declaration.
             for (const auto& row : landed)
                 if (!projectLine(w, "src/main.c", row.line).contains(QLatin1String(row.typed)))
                     return QString::fromUtf8(row.command) + " did not land on line " + QString::number(row.line) + ": " +
                            QString::fromUtf8(projectFile(w, "src/main.c"));
             // An empty QString for success, spelled out because the function's return type is
             // deduced.
             return QString();
         }},
        {"editor-ctrl-click-opens-the-definition-in-the-other-file-and-back-returns", twoFileC(),
         {"--project", "{project}", "--script", "editor,openFile:src/main.c,lspStatus,where:editor.text,where:editor.tab.src/util.c",
          "--trace", "lsp"},
         editorShows("src/main.c"),
         300,
         [](const Work& w) {
             // Both sources and the header are named, as the jump goes from a file that is open to
             // one that is not.
             if (const QString failed = clangdIndexed(w, {"main.c", "util.c", "util.h"}); !failed.isEmpty())
                 return failed;
             // The definition is in util.c, which only clangd's background index knows: it runs
             // at a low priority and, under load, long after clangd is ready.
             const auto indexed = [&] {
                 // Taken before the ends are counted. With two begun and one ended the work still
                 // goes on; with two and two it is done.
                 const int begun = logCount(w, QStringLiteral(" progress begin"));
                 // The test for more than zero matters: before the indexing starts both counts are
                 // 0 and would otherwise pass as finished.
                 return begun > 0 && logCount(w, QStringLiteral(" progress end")) >= begun;
             };
             // Given a far longer limit than the other waits here, to suit work that runs at a low
             // priority.
             if (!becomesWithin(120, indexed))
                 return QStringLiteral("clangd's index never finished");
             // A point on the screen over the call. It is worked out once and used for each
             // Ctrl+click below.
             const std::optional<QPoint> call = onCallLine(w);
             if (!call)
                 return QStringLiteral("the editor's text view was never placed");
             // The index may still be filling: Ctrl+click until the definition's file opens.
             if (!becomesWithin(40, [&] {
                     // Looked at before clicking, so that no further click is made once the file
                     // is open. The point would then lie on text of util.c.
                     if (whereIs(w, "editor.tab.src/util.c"))
                         return true;
                     // The result of the click is not used: whether it worked is told by the tab,
                     // and a click without effect is simply tried again.
                     clickWith(*call, {QStringLiteral("ctrl")});
                     // Gives the server time to answer before the next try.
                     QThread::msleep(700);
                     // Looks again in the same try, so a jump that worked ends the wait at once.
                     return whereIs(w, "editor.tab.src/util.c").has_value();
                 }))
                 return QStringLiteral("Ctrl+click on the call never opened src/util.c");
             // The caret is at the definition: what is typed lands there.
             (void)inputHandledIn(w);
             // Home makes the result independent of the column in which the jump ends: the "Q"
             // lands in front of the definition's line.
             if (const QString failed = pressIntoFocus({"Home", "Q", "ctrl+s"}); !failed.isEmpty())
                 return failed;
             // The newline in front of "Qint" requires the mark at the start of that very line,
             // and not just somewhere in the file.
             if (!becomes([&] { return projectFile(w, "src/util.c").contains("\nQint " + QByteArray(longHelper)); }))
                 return "typing after the jump did not land on the definition: " + QString::fromUtf8(projectFile(w, "src/util.c"));
             // Back returns to the call in main.c.
             if (const QString failed = pressKeys(w, {"ctrl+alt+b"}); !failed.isEmpty())
                 return failed;
             (void)inputHandledIn(w);
             // Another letter than before, so a key that went to util.c once more would not be
             // mistaken for the first mark.
             if (const QString failed = pressIntoFocus({"Home", "R", "ctrl+s"}); !failed.isEmpty())
                 return failed;
             // Holds util.c with the "Q" already in it. It is the text that must not change any
             // more.
             const QByteArray util = projectFile(w, "src/util.c");
             // The save of main.c takes a moment, so its content is read again on each try.
             if (!becomes([&] {
                     const QByteArray main = projectFile(w, "src/main.c");
                     // Two places are accepted for the mark, the first line of main.c and the line
                     // of answer(). Either shows that the keys reach main.c again.
                     return main.startsWith("R#include") || main.contains("\nRint answer(void)");
                 }))
                 return "back did not return to main.c: " + QString::fromUtf8(projectFile(w, "src/main.c"));
             // Compares with the text read above, so a change of util.c after the return fails the
             // row even if main.c took its mark.
             return unless(projectFile(w, "src/util.c") == util, "typing after back changed src/util.c");
         }},
        {"editor-rename-field-takes-a-new-name-and-both-tabs-read-dirty", twoFileC(),
         {"--project", "{project}", "--script",
          "editor,openFile:src/util.c,openFile:src/main.c,lspStatus,where:editor.text,where:editor.renameField,where:editor.notice"},
         editorShows("src/main.c"),
         300,
         [](const Work& w) {
             // A rename needs the server to know the three files that use the name.
             if (const QString failed = clangdIndexed(w, {"main.c", "util.c", "util.h"}); !failed.isEmpty())
                 return failed;
             // The caret has to stand on the name for F2 to act on it, so the point of the call is
             // clicked, this time without Ctrl.
             const std::optional<QPoint> call = onCallLine(w);
             if (!call || !clickWith(*call))
                 return QStringLiteral("could not click on the call");
             // The texts before the rename are kept to show later that nothing was written until
             // the save.
             const QByteArray main = projectFile(w, "src/main.c");
             const QByteArray util = projectFile(w, "src/util.c");
             // clangd renames across files once it has indexed them: F2 until the notice counts two files.
             const QString notice = QStringLiteral("「renamed」に変更：3 ファイル 3 か所（未保存。Ctrl+Alt+S ですべて保存）");
             // The notice awaited names three files and three places: the call in main.c, the
             // definition in util.c and the declaration in util.h. Each try does the whole rename
             // again, since the server's knowledge of the other files may still be growing.
             if (!becomesWithin(40, [&] {
                     // Asked first, so that a rename that is already complete is not started a
                     // second time.
                     if (shownBy(w, "editor.notice") == notice)
                         return true;
                     // If the key could not be sent or the field did not open, the try ends here
                     // and nothing is typed. Otherwise the new name would be written into the
                     // source text.
                     if (!pressKeys(w, {"F2"}).isEmpty() || !waitForPlace(w, "editor.renameField"))
                         return false;
                     // Selects the name that stands in the field, so the typed one takes its place
                     // and is not added to it.
                     pressIntoFocus({"ctrl+a"});
                     typeIntoFocus(QStringLiteral("renamed"));
                     pressIntoFocus({"Return"});
                     // The notice comes with the server's answer, so the try waits before it
                     // decides between success and taking the rename back.
                     QThread::msleep(1500);
                     if (shownBy(w, "editor.notice") != notice) // a rename of one file only: take it back
                         pressIntoFocus({"ctrl+z"});
                     // A try succeeds only with the full count. After a smaller one the text is
                     // back as it was and the next try starts from the old name.
                     return shownBy(w, "editor.notice") == notice;
                 }))
                 return "the rename field's name never renamed across the files: the notice reads " +
                        shownBy(w, "editor.notice").value_or("nothing");
             // Nothing saved yet; all of the tabs hold the new name unsaved.
             if (projectFile(w, "src/main.c") != main || projectFile(w, "src/util.c") != util)
                 return QStringLiteral("the rename wrote to disk");
             // One shortcut has to write all three files, of which the script opened only two.
             if (const QString failed = pressKeys(w, {"ctrl+alt+s"}); !failed.isEmpty())
                 return failed;
             // Each file is checked for its own use of the name: the call, the definition and the
             // declaration. util.h shows that the rename also reached a file that had not been
             // opened by the script.
             if (!becomes([&] {
                     return projectFile(w, "src/main.c").contains("return renamed();") &&
                            projectFile(w, "src/util.c").contains("int renamed(void)\n") &&
                            projectFile(w, "src/util.h").contains("int renamed(void);");
                 }))
                 return "saving all did not write the renamed tabs: " + QString::fromUtf8(projectFile(w, "src/main.c")) +
                        " / " + QString::fromUtf8(projectFile(w, "src/util.c"));
             // An empty QString for success, as in the other functions whose return type is
             // deduced.
             return QString();
         }},
        {"editor-fix-menu-opens-and-down-then-return-applies-a-fix",
         projectFiles({{"src/main.c", "struct s { int v; };\nint get(struct s *p) { return p.v; }\n"},
                       {"compile_flags.txt", "-std=c11\n"}}),
         {"--project", "{project}", "--script", "editor,openFile:src/main.c,lspStatus,where:editor.text"},
         editorShows("src/main.c"),
         300,
         [](const Work& w) {
             // The fix comes from clangd, so it has to be ready for the file before anything is
             // asked of it.
             if (const QString failed = clangdIndexed(w); !failed.isEmpty())
                 return failed;
             if (!becomesWithin(30, [&] { return logCount(w, "main.c: 1件 L2") > 0; }))
                 return QStringLiteral("clangd never reported the member access on line 2");
             // The caret before the "." of "p.v", after the second line's 31st character.
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             // Down and Home lead to the start of the second line, from where the steps to the
             // right are counted.
             QStringList keys{"Down", "Home"};
             // "int get(struct s *p) { return p" is 31 characters long, so 31 steps end between
             // "p" and ".". A change to the row's source line needs a new count.
             for (int i = 0; i < 31; ++i)
                 keys.append("Right");
             // All the keys go out in one call, ending with the shortcut, so nothing comes between
             // placing the caret and asking for the fixes.
             if (const QString failed = pressIntoFocus(keys + QStringList{"ctrl+period"}); !failed.isEmpty())
                 return failed;
             // The row has no place to wait for that would tell that the menu is open, hence a
             // fixed pause. A Return sent too early would break the line instead.
             QThread::msleep(1500);
             // The menu lists the fixes, the first highlighted; Down moves (clangd offers one here), Return applies.
             if (const QString failed = pressIntoFocus({"Down", "Return"}); !failed.isEmpty())
                 return failed;
             // The edit has to be in the text before the save, or the file would be written
             // without it.
             QThread::msleep(500);
             if (const QString failed = pressIntoFocus({"ctrl+s"}); !failed.isEmpty())
                 return failed;
             // Looks for the corrected expression only. "p->v" in place of "p.v" is what the
             // applied fix amounts to.
             return unless(becomes([&] { return projectFile(w, "src/main.c").contains("return p->v;"); }),
                           "the fix did not turn . into ->: " + QString::fromUtf8(projectFile(w, "src/main.c")));
         }},
        {"editor-typed-line-shows-the-added-bar-in-the-gutter-within-a-second",
         committedFiles({{"src/app.py", "x = 1\ny = 2\n"}}),
         editorArguments("src/app.py", {"gitProbe"}),
         editorShows("src/app.py"),
         1000,
         inEditor([](const Work& w) {
             // Line indexes start at 0 here. A bar that was there from the beginning would make
             // the wait below succeed without the typed line having any part in it.
             if (const int before = addedBarPixels(w, 0); before > 0)
                 return QStringLiteral("the unchanged first line has %1 pixels of the added bar").arg(before);
             // A comment line above the first (no completion opens for it).
             if (const QString failed = pressIntoFocus({"Return", "Up", "numbersign"}); !failed.isEmpty())
                 return failed;
             // Started after the keys were sent, so the second allowed covers the editor's work
             // and not the typing.
             QElapsedTimer elapsed;
             elapsed.start();
             // Kept outside the loop because the last reading is needed for the test and the
             // message after it.
             int drawn = 0;
             // Ends when the second is over or at least 20 pixels of the bar are there. Once the
             // time is up the && leaves out another reading, so `drawn` keeps the last one made.
             while (elapsed.elapsed() < 1000 && (drawn = addedBarPixels(w, 0)) < 20)
                 QThread::msleep(50);
             // Tests the pixels and not the time, so a bar found on the last reading still counts.
             if (drawn < 20)
                 return QStringLiteral("the typed line showed no added bar within 1 s (%1 pixels)").arg(drawn);
             // The Return at the start moved "x = 1" from index 0 to index 1. It is unchanged
             // against the commit, so its bar has to stay away even though its line number is new.
             return unless(addedBarPixels(w, 1) == 0, QStringLiteral("the unchanged second line shows the added bar"));
         })},
        {"editor-diff-toggle-shows-the-counts-and-a-click-returns-to-the-added-line",
         committedFiles({{"notes.txt", "one\ntwo\nthree\nfour\nfive\n"}}),
         {"--project", "{project}", "--script",
          "editor,openFile:notes.txt,where:editor.text,where:diff.added,where:diff.removed,where:diff.line.unstaged.0.1,gitProbe"},
         editorShows("notes.txt"),
         1000,
         inEditor([](const Work& w) {
             // The second line changed and saved: in a repository the toggle shows the file against HEAD.
             if (const QString failed = pressIntoFocus({"Down", "End", "X", "Escape", "ctrl+s"}); !failed.isEmpty())
                 return failed;
             // The diff is asked for only after the change is on disk. "X" behind "two" alters one
             // line and adds none, which gives the counts +1 and −1 below.
             if (!becomes([&] { return projectFile(w, "notes.txt") == "one\ntwoX\nthree\nfour\nfive\n"; }))
                 return "Ctrl+S did not write the change: " + QString::fromUtf8(projectFile(w, "notes.txt"));
             // A fixed pause between the save and the toggle, as nothing on the screen is waited
             // for here.
             QThread::msleep(1000);
             // Switches from the text to the diff of the same file.
             if (const QString failed = pressIntoFocus({"ctrl+alt+d"}); !failed.isEmpty())
                 return failed;
             // The minus in "−1" is the typographic sign U+2212 and not the hyphen of the
             // keyboard. The comparison is exact, so an ordinary hyphen here would fail.
             if (!becomes([&] { return shownBy(w, "diff.added") == u"+1" && shownBy(w, "diff.removed") == u"−1"; }))
                 return "the diff header reads " + shownBy(w, "diff.added").value_or("nothing") + " " +
                        shownBy(w, "diff.removed").value_or("nothing") + ", not +1 −1";
             // Side by side, the hunk's second row pairs −two with +twoX: the added line is its right half.
             const std::optional<QRect> added = waitForPlace(w, "diff.line.unstaged.0.1");
             // The row must have a place and also the right content: the added line, with its new
             // number 2. An absent text is taken as empty, which does not hold the wanted part.
             if (!added || !shownBy(w, "diff.line.unstaged.0.1").value_or(QString()).contains(u"+ 2 twoX"))
                 return "the diff's second row reads " + shownBy(w, "diff.line.unstaged.0.1").value_or("nothing");
             // Three quarters of the width is the middle of the right half. For a row that begins
             // at 100 and is 800 wide this gives 700, between 500 and 900.
             if (!clickAt(QPoint(added->x() + added->width() * 3 / 4, added->center().y())))
                 return QStringLiteral("the diff shows no added row to click");
             (void)inputHandledIn(w);
             // The "Y" marks the place of the caret after the click has led back to the text.
             if (const QString failed = pressIntoFocus({"Y", "Escape", "ctrl+s"}); !failed.isEmpty())
                 return failed;
             // "YtwoX" shows both the line and the column: the caret came to the start of the
             // added line and not to the top of the file.
             return unless(becomes([&] { return projectFile(w, "notes.txt") == "one\nYtwoX\nthree\nfour\nfive\n"; }),
                           "the click did not return to the added line: " + QString::fromUtf8(projectFile(w, "notes.txt")));
         })},
        {"editor-closing-a-dirty-tab-asks-and-ctrl-d-discards", projectFiles({{"a.py", "a = 1\n"}, {"b.py", "b = 2\n"}}),
         {"--project", "{project}", "--script", "editor,openFile:b.py,openFile:a.py,where:editor.text,where:editor.tab.a.py,where:qt_msgbox_label"},
         editorShows("a.py"),
         300,
         inEditor([](const Work& w) {
             // Two letters make the tab dirty without saving, which is the condition for a
             // question on closing.
             if (const QString failed = pressIntoFocus({"z", "z", "ctrl+w"}); !failed.isEmpty())
                 return failed;
             // The question has to name the right file, as b.py is open too.
             if (!becomes([&] { return shownBy(w, "qt_msgbox_label") == QStringLiteral("「a.py」への変更を保存しますか？"); }))
                 return "closing the dirty tab asked nothing: " + shownBy(w, "qt_msgbox_label").value_or("no question");
             // Answers the question by key, while the dialog has the focus.
             if (const QString failed = pressIntoFocus({"ctrl+d"}); !failed.isEmpty())
                 return failed;
             // A write that must not happen cannot be waited for, so it gets some time before the
             // file is read.
             QThread::msleep(800);
             // The file still has to hold its old text, although the tab held "zza = 1".
             if (projectFile(w, "a.py") != "a = 1\n")
                 return "Ctrl+D wrote the typed text: " + QString::fromUtf8(projectFile(w, "a.py"));
             // The tab went: the editor shows b.py, where typing now lands.
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             // Not only that a.py's tab is gone but which file took its place is checked, by
             // typing into it.
             if (const QString failed = pressIntoFocus({"w", "ctrl+s"}); !failed.isEmpty())
                 return failed;
             // "wb = 2" shows that the letter went to the start of b.py and that this tab can be
             // saved as usual.
             if (!becomes([&] { return projectFile(w, "b.py") == "wb = 2\n"; }))
                 return "after Ctrl+D the editor does not show b.py: b.py is " + QString::fromUtf8(projectFile(w, "b.py"));
             // Looked at once more after the save in b.py, in case that save also wrote the
             // discarded text.
             return unless(projectFile(w, "a.py") == "a = 1\n", "a.py changed after Ctrl+D");
         })},
        {"editor-kill-9-then-relaunch-restores-the-typed-text-dirty-with-the-notice", projectFiles({{"a.py", "a = 1\n"}}),
         editorArguments("a.py", {"where:restoredBand"}),
         editorShows("a.py"),
         300,
         inEditor([](const Work& w) {
             // Typed at the start, so the unsaved text is "typed a = 1". The blank at the end
             // keeps the two parts from running together.
             if (const QString failed = typeIntoFocus(QStringLiteral("typed ")); !failed.isEmpty())
                 return failed;
             // The backup is written a second after the last key: it is on disk before the kill.
             const auto backedUp = [&] {
                 // Goes through all the JSON files below the row's root, so the check does not
                 // depend on where the backup lies or what it is called.
                 QDirIterator files(w.root, {QStringLiteral("*.json")}, QDir::Files, QDirIterator::Subdirectories);
                 // Files of the project are left out, and the slash keeps a folder whose name
                 // merely starts like the project's from being left out too. The text searched for
                 // includes the old line, so a backup made halfway through the typing does not
                 // count.
                 while (files.hasNext())
                     if (const QString path = files.next(); !path.startsWith(w.project + u'/') &&
                                                            readAll(path).contains("typed a = 1"))
                         return true;
                 // No file has the text yet: false lets the wait go on, and the next try lists the
                 // files anew, as the backup may be a new file.
                 return false;
             };
             // Killing the application before this point would lose the text for a reason that the
             // row is not about.
             if (!becomesWithin(10, backedUp))
                 return QStringLiteral("no backup of the typed text was written");
             // The first run has nothing to restore. A notice shown now would make its appearance
             // after the relaunch meaningless.
             if (whereIs(w, "restoredBand"))
                 return QStringLiteral("the first run showed the restored notice");
             // SIGKILL cannot be caught, so no closing code of the application runs. What the
             // second run shows can come only from what was already on disk.
             w.app->signal(SIGKILL);
             // The first process has to be gone before the second is started on the same data.
             if (!w.app->waitFor(5000))
                 return QStringLiteral("kill -9 did not end the application");
             // Makes sure that the text found after the relaunch comes from the backup and not
             // from the file itself.
             if (projectFile(w, "a.py") != "a = 1\n")
                 return QStringLiteral("the typed text reached the file before the kill");
             // Started without an openFile step, unlike the first run. The tab therefore has to
             // come back by itself.
             if (const QString failed = w.app->start({"--project", "{project}", "--script", "editor,where:editor.text,where:restoredBand"});
                 !failed.isEmpty())
                 return failed;
             // The notice tells that the restoring has been done, so the file is examined only
             // after it.
             if (!becomesWithin(20, [&] { return whereIs(w, "restoredBand").has_value(); }))
                 return QStringLiteral("the relaunch showed no restored notice");
             // The restored tab holds the typed text unsaved: saving writes it.
             if (projectFile(w, "a.py") != "a = 1\n")
                 return QStringLiteral("the relaunch wrote the restored text by itself");
             // A short pause between the relaunch and the click, so that the click meets a window
             // that has settled.
             QThread::msleep(500);
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             // Saves without typing anything, so the file shows exactly what the restored tab
             // held.
             if (const QString failed = pressIntoFocus({"ctrl+s"}); !failed.isEmpty())
                 return failed;
             // The text is the one typed before the kill, now written by the user's own save.
             return unless(becomes([&] { return projectFile(w, "a.py") == "typed a = 1\n"; }),
                           "the restored tab did not hold the typed text: " + QString::fromUtf8(projectFile(w, "a.py")));
         })},
        {"editor-resting-on-a-typescript-symbol-shows-its-hover-and-moving-off-hides-it",
         // One long name, so the middle of the first line lies on it whatever the font's width.
         projectFiles({{"hover.ts", "const " + QByteArray(160, 'q') + " = 42;\n"}}), featureArguments("hover.ts"),
         editorShows("hover.ts"), 300,
         [](const Work& w) {
             // The hover text comes from the server, so resting on the name before it is ready
             // would show nothing.
             if (const QString failed = serverReady(w, QStringLiteral("typescript")); !failed.isEmpty())
                 return failed;
             // Gives the two points of the row. The ready check has already seen the text view,
             // hence the direct dereference.
             const QRect text = *whereIs(w, QStringLiteral("editor.text"));
             // Halfway across and 12 pixels down lies within the first line, on the long name.
             const QPoint symbol(text.x() + text.width() / 2, text.y() + 12);
             // The file has a single line, so a point 40 pixels above the lower edge has no text
             // under it.
             const QPoint blank(text.x() + text.width() / 2, text.bottom() - 40);
             // The bubble opens below the first line.
             const QRect band = editorBand(w, 30, 160);
             // The pointer leaves the text first, wherever it was, so that the picture taken next
             // holds no hover.
             if (!moveTo(blank))
                 return QStringLiteral("xdotool could not move the pointer");
             // Lets a hover that was still open close before the picture is taken.
             QThread::msleep(1500);
             // The state without a hover. Both the appearing and the vanishing are measured
             // against it.
             const QImage before = grabScreen(band);
             // A server still loading its project can answer the first rest with nothing, as a
             // person then sees; they rest on the name again.
             bool shown = false;
             // Up to three rests, ending with the first that shows something.
             for (int rest = 0; rest < 3 && !shown; ++rest) {
                 // From the second try on the pointer leaves the name and the band has to be as
                 // before, since staying on the same point would be no new rest. On the first try
                 // it already is on the blank point.
                 if (rest > 0 && (!moveTo(blank) || !bandSettlesBack(band, before)))
                     return QStringLiteral("xdotool could not move the pointer off the name");
                 if (!moveTo(symbol))
                     return QStringLiteral("xdotool could not move the pointer");
                 // Any change of the band counts. What the hover says is not read.
                 shown = bandChanges(band, before);
             }
             // Reached after three rests without a change, so it is not just one unlucky answer.
             if (!shown)
                 return QStringLiteral("resting on the constant's name showed no hover below its line");
             // Back to the point from which the comparison picture was taken.
             if (!moveTo(blank))
                 return QStringLiteral("xdotool could not move the pointer");
             // The hover has to go by itself once the pointer is away, with no key or click.
             return unless(bandSettlesBack(band, before), "the hover stayed after the pointer moved off the name");
         }},
        {"editor-typed-call-shows-its-signature-and-a-comma-moves-the-bold",
         projectFiles({{"call.ts", "function f(first: number, second: string): void {}\n\n\n\n\n"}}), featureArguments("call.ts"),
         editorShows("call.ts"), 300,
         [](const Work& w) {
             // The signature comes from the server, so typing starts only once it is ready.
             if (const QString failed = readyToType(w, QStringLiteral("typescript")); !failed.isEmpty())
                 return failed;
             // The file ends in five line breaks, so its end is the empty sixth line, with four
             // empty lines above it for the bubble to cover.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+End")}); !failed.isEmpty())
                 return failed;
             // The call is typed on the sixth line: the bubble sits above it, over the empty lines
             // (lines of 25 pixels; the band leaves out the first and the sixth).
             const Band band = bandNow(editorBand(w, 30, 90));
             // The opening bracket is what asks for the signature. The band lies above the typed
             // line, so the letters themselves do not change it.
             if (const QString failed = keysChangeBand(w, {QStringLiteral("f"), QStringLiteral("parenleft")}, band,
                                                       QStringLiteral("typing f( showed no signature above the line"));
                 !failed.isEmpty())
                 return failed;
             // Taken when the bubble holds still. A picture from the middle of its drawing would
             // later differ without any move of the bold.
             const QImage first = bandAtRest(band.area);
             // The comma ends the first argument, so the second parameter becomes the current one.
             if (const QString failed = pressKeys(w, {QStringLiteral("1"), QStringLiteral("comma")}); !failed.isEmpty())
                 return failed;
             // The bold moves to the second parameter: the bubble's letters change, the bubble stays.
             if (!becomes([&] {
                     // One picture serves both comparisons, so they speak of the same moment.
                     const QImage now = grabScreen(band.area);
                     // Two conditions together: at least 10 pixels differ from the first bubble,
                     // so something in it moved, and at least 400 differ from the empty band, so
                     // it is still there. A bubble that closed would meet the first but not the
                     // second.
                     return changedPixels(first, now) >= 10 && changedPixels(band.before, now) >= 400;
                 }))
                 return QStringLiteral("the comma did not move the bold to the second parameter");
             // Escape comes first, so that the bubble is dismissed before the save.
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape"), QStringLiteral("ctrl+s")}); !failed.isEmpty())
                 return failed;
             // Five line breaks in front place the call on the sixth line. The text behind the
             // comma is left open.
             return unless(becomes([&] { return projectFile(w, "call.ts").contains("\n\n\n\n\nf(1,"); }),
                           "the typed call is not in the file: " + QString::fromUtf8(projectFile(w, "call.ts")));
         }},
        {"editor-typing-in-an-opening-tag-name-renames-the-closing-one", projectFiles({{"tags.html", "<div></div>\n"}}),
         featureArguments("tags.html"),
         editorShows("tags.html"), 300,
         [](const Work& w) {
             // Leaves the caret behind "div" with the linked ranges in place, on which the next
             // keys depend.
             if (const QString failed = caretInOpeningTag(w); !failed.isEmpty())
                 return failed;
             // Only the opening name is typed in, so "xy" in the closing one can come only from
             // the link between the two.
             return savedAs(w, {"x", "y", "ctrl+s"}, "tags.html", "<divxy></divxy>\n",
                            "the closing tag did not follow the typed name");
         }},
        {"editor-ctrl-period-opens-the-fixes-and-return-applies-the-first",
         cProject("int value = 1;\nint main(void)\n{\n    return valeu;\n}\n"), featureArguments("src/main.c"),
         editorShows("src/main.c"), 300,
         [](const Work& w) {
             // Both the error and its fix come from clangd.
             if (const QString failed = serverReady(w, QStringLiteral("clangd")); !failed.isEmpty())
                 return failed;
             // Exactly one error is expected, for "valeu". The fix is attached to it, so the menu
             // is asked for only after it was reported.
             if (!becomesWithin(30, [&] { return shownBy(w, "languageStatusErrors") == QStringLiteral("1"); }))
                 return QStringLiteral("clangd never reported the misspelt name");
             // Starts at the top, from where the lines are counted down.
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             // Into "valeu" on the fourth line.
             if (const QString failed = pressKeys(w, {"Down", "Down", "Down", "End", "Left", "Left"}); !failed.isEmpty())
                 return failed;
             // Asks for the fixes at the caret, which is why it has to stand within the name.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+period")}); !failed.isEmpty())
                 return failed;
             // The menu takes the server's answer to open and the row has no place to wait for.
             // Return without a menu would split the name over two lines.
             QThread::msleep(2000);
             // No Down is pressed, so it is the first entry that Return takes.
             return savedAs(w, {QStringLiteral("Return"), QStringLiteral("ctrl+s")},
                            "src/main.c", "int value = 1;\nint main(void)\n{\n    return value;\n}\n",
                            "Return in the fix menu did not apply clangd's fix");
         }},
        {"completion-typed-prefix-shows-the-list-and-return-or-tab-accepts",
         projectFiles({{"words.ts", "\nconst alphaBetaGamma = 1;\nconst alphaDelta = 2;\n"}}), featureArguments("words.ts"),
         editorShows("words.ts"), 300,
         // Typed on the empty first line: the list opens below it, over the lines that do not
         // change. A space, then a second prefix taken with Tab.
         completionSaves(QStringLiteral("typescript"),
                         {{typing(QStringLiteral("alphaB")), true, QStringLiteral("typing alphaB showed no completion list below the line")},
                          {{QStringLiteral("Return")}, false, QStringLiteral("the list stayed open after Return accepted its row")},
                          {QStringList{QStringLiteral("space")} + typing(QStringLiteral("alphaD")), true,
                           QStringLiteral("typing alphaD showed no completion list")}},
                         {QStringLiteral("Tab"), QStringLiteral("ctrl+s")}, "words.ts",
                         "alphaBetaGamma alphaDelta\nconst alphaBetaGamma = 1;\nconst alphaDelta = 2;\n",
                         "Return and Tab did not insert the listed names")},
        {"completion-escape-closes-the-list-and-the-next-return-is-the-editors",
         projectFiles({{"escape.ts", "\nconst alphaBetaGamma = 1;\n"}}), featureArguments("escape.ts"),
         editorShows("escape.ts"), 300,
         // The list is gone after Escape but the lines below moved down by none: the band is as before.
         completionSaves(QStringLiteral("typescript"),
                         {{typing(QStringLiteral("alph")), true, QStringLiteral("typing alph showed no completion list below the line")},
                          {{QStringLiteral("Escape")}, false, QStringLiteral("Escape did not close the completion list")}},
                         {QStringLiteral("Return"), QStringLiteral("z"), QStringLiteral("ctrl+s")}, "escape.ts",
                         "alph\nz\nconst alphaBetaGamma = 1;\n", "Return after Escape did not start a new line")},
        {"completion-project-snippet-expands-and-tab-walks-its-fields",
         projectFiles({{".vscode/pairs.code-snippets",
                        "{\n  // A call of two arguments.\n"
                        "  \"Pair\": { \"prefix\": \"zqpair\", \"body\": \"pair(${1:first}, ${2:second})$0\" },\n}\n"},
                       {"notes.txt", "\n"}}),
         editorArguments("notes.txt"),
         editorShows("notes.txt"), 300,
         // Return expands it with its first field selected; digits match no row, so Tab walks the
         // fields, the last Tab to the end.
         completionSaves({},
                         {{typing(QStringLiteral("zqp")), true,
                           QStringLiteral("typing zqp showed no completion list with the project's snippet")}},
                         {"Return", "7", "Tab", "8", "Tab", "exclam", "ctrl+s"}, "notes.txt", "pair(7, 8)!\n",
                         "the snippet did not expand into its fields")},
        {"completion-emmet-abbreviation-is-offered-as-a-row-and-return-expands-it",
         projectFiles({{"page.html", "\n"}}), featureArguments("page.html"),
         editorShows("page.html"), 300,
         [](const Work& w) {
             // The characters of the abbreviation are typed singly, and the list has to be open by
             // the end of them. The server is ready by then, as typedOnFirstLine() waits for it.
             if (const QString failed = typedOnFirstLine(w, QStringLiteral("html-language-server"),
                                                         {{{"u", "l", "greater", "l", "i", "asterisk", "3"}, true,
                                                           QStringLiteral("typing ul>li*3 showed no completion list")}});
                 !failed.isEmpty())
                 return failed;
             // Return has to act on the list's row. Had it gone to the text, the abbreviation
             // would stay with a line break behind it.
             if (const QString failed = pressKeys(w, {"Return", "ctrl+s"}); !failed.isEmpty())
                 return failed;
             const auto expanded = [&] {
                 // Read once per try, so that the four conditions judge the same text.
                 const QByteArray file = projectFile(w, "page.html");
                 // Three empty items and no "li*3" left over: the abbreviation has to be replaced,
                 // not merely followed by its expansion.
                 return file.startsWith("<ul>\n") && file.count("<li></li>") == 3 && file.contains("</ul>") && !file.contains("li*3");
             };
             // The save was already sent, so only the file is waited for.
             return unless(becomes(expanded), "Return did not expand the Emmet row: " + QString::fromUtf8(projectFile(w, "page.html")));
         }},
        {"completion-period-after-an-object-lists-its-members",
         projectFiles({{"members.ts", "\nvar point = { alpha: 1, beta: 2 };\n"}}), featureArguments("members.ts"),
         editorShows("members.ts"), 300,
         // The name's own list closed first, so what opens after "." is the members': alpha, then beta.
         // Escape is pressed once that list shows, as a person sees it: before, it closes nothing,
         // and the server's answer still opens the list.
         completionSaves(QStringLiteral("typescript"),
                         {{typing(QStringLiteral("point")), true, QStringLiteral("typing point showed no completion list")},
                          {{QStringLiteral("Escape")}, false, QStringLiteral("the list of the typed name did not close")},
                          {{QStringLiteral("period")}, true, QStringLiteral("typing . after the object showed no list of its members")}},
                         {"Down", "Return", "ctrl+s"}, "members.ts", "point.beta\nvar point = { alpha: 1, beta: 2 };\n",
                         "Down and Return did not insert the second member")},
        {"editor-composing-in-an-opening-tag-name-renames-the-closing-one-once", projectFiles({{"tags.html", "<div></div>\n"}}),
         featureArguments("tags.html"),
         editorShows("tags.html"), 300,
         [](const Work& w) {
             // The composition has to begin inside the opening name, with the linked ranges known.
             if (const QString failed = caretInOpeningTag(w); !failed.isEmpty())
                 return failed;
             // The reading and its conversion stay in the opening name until Return commits them.
             if (const QString failed = composeNihongo(w); !failed.isEmpty())
                 return failed;
             // Time for the commit to reach the text and for the closing name to follow it.
             QThread::msleep(500);
             // Switched off before Ctrl+S, so that the save is not taken for a part of a
             // composition.
             if (!inputMethodOff())
                 return QStringLiteral("the input method did not turn off");
             // Each name holds the converted text a single time. Parts of the reading, or the text
             // twice, would show that steps of the composition had been copied as well.
             return savedAs(w, {QStringLiteral("ctrl+s")}, "tags.html", QByteArray("<div日本語></div日本語>\n"),
                            "the closing tag did not take the committed name once");
         },
         {}, {}, true},
        {"completion-composing-closes-the-list-and-return-commits-only-the-composition",
         // A name that the reading itself matches, so only the composition closes the list.
         projectFiles({{"compose.ts", "\nconst alphにほんごX = 1;\nconst alphaBetaGamma = 2;\n"}}), featureArguments("compose.ts"),
         editorShows("compose.ts"), 300,
         [](const Work& w) {
             // Filled by typedOnFirstLine() through the pointer. It is of use only after that call
             // has succeeded.
             Band band;
             // Leaves the list open on purpose: it is what the composition has to close.
             if (const QString failed = typedOnFirstLine(w, QStringLiteral("typescript"),
                                                         {{typing(QStringLiteral("alph")), true,
                                                           QStringLiteral("typing alph showed no completion list below the line")}},
                                                         &band);
                 !failed.isEmpty())
                 return failed;
             // The reading stays on the first line; the list below it must go.
             if (const QString failed = composeThrough(w, typing(QStringLiteral("nihongo"))); !failed.isEmpty())
                 return failed;
             // Compared with the picture from before "alph" was typed, so the band has to be free
             // of the list altogether.
             if (!bandSettlesBack(band.area, band.before))
                 return QStringLiteral("composing did not close the completion list");
             // Space converts the reading and Return commits it. With the list gone Return has no
             // row to accept.
             if (const QString failed = pressKeys(w, {QStringLiteral("space"), QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             // Lets the commit reach the editor's text before the input method is switched off.
             QThread::msleep(500);
             // Needed before the save for the same reason as in the other input method rows.
             if (!inputMethodOff())
                 return QStringLiteral("the input method did not turn off");
             // "alph" followed by the converted text on one line: a Return that had also reached
             // the editor would leave a line break, and one taken by the list would leave a listed
             // name.
             return savedAs(w, {QStringLiteral("ctrl+s")},
                            "compose.ts", "alph日本語\nconst alphにほんごX = 1;\nconst alphaBetaGamma = 2;\n",
                            "Return did not commit the composition alone");
         },
         {}, {}, true},
        // The toolkit's own texts of the menu follow the interface's language too.
        {"editor-context-menu-is-in-japanese", inLanguageWithATxt(QStringLiteral("ja")), contextMenuArguments(japaneseMenu),
         editorShowed(QStringLiteral("a.txt")), 300, contextMenuShows(japaneseMenu)},
        {"editor-context-menu-is-in-english", inLanguageWithATxt(QStringLiteral("en")), contextMenuArguments(englishMenu),
         editorShowed(QStringLiteral("a.txt")), 300, contextMenuShows(englishMenu)},
    };
}

} // namespace e2e
