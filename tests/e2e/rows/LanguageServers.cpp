// SPDX-License-Identifier: GPL-3.0-or-later
// The end-to-end rows of language servers and the language add-ons.
#include "../EndToEndSupport.h"

namespace e2e {

namespace {

// The settings opened with Ctrl+, beside the editor's text (`text`), and their editor page
// searched for "npm": the search scrolls the page to the languages section.
QString languagesSearched(const Work& w, const QRect& text)
{
    if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+comma")}); !failed.isEmpty())
        return failed;
    if (const QString failed = moveSettingsWindowRightOf(text.x() + 240); !failed.isEmpty())
        return failed;
    if (const QString failed = clickPlace(w, QStringLiteral("settings.page.editor")); !failed.isEmpty())
        return failed;
    if (const QString failed = clickPlace(w, QStringLiteral("settings.search")); !failed.isEmpty())
        return failed;
    if (!runs(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("npm")})
        || !runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}))
        return QStringLiteral("xdotool could not type the query");
    QThread::msleep(900);
    return QString();
}

// The arguments of a row that reads the language add-ons from the local catalogue in {work}/catalog.
QStringList catalogArguments(const QString& script)
{
    return {"--project", "{project}", "--addon-catalog", "{work}/catalog", "--script", script};
}

// Every text the status chip showed, in order.
QStringList chipTexts(const Work& w)
{
    QStringList shown;
    for (const QString& line : logLinesFrom(w, 0))
        if (const qsizetype at = line.indexOf(QStringLiteral("[shows] languageStatusText ")); at >= 0)
            shown.append(line.mid(at + 27).trimmed());
    return shown;
}

// The texts the control of that name was drawn with, in order (the harness's painted: step).
QStringList paintedTexts(const Work& w, const QString& name)
{
    const QString mark = "[painted] " + name + ' ';
    QStringList drawn;
    for (const QString& line : logLinesFrom(w, 0))
        if (const qsizetype at = line.indexOf(mark); at >= 0)
            drawn.append(line.mid(at + mark.size()).trimmed());
    return drawn;
}

// Once the chip shows the server (chipShows), the texts it showed on the way hold `earlier`: the
// failure, or `missing` followed by those texts.
QString chipShowedOnTheWay(const Work& w, const QString& server, const QString& earlier, const QString& missing)
{
    if (const QString failed = chipShows(w, server); !failed.isEmpty())
        return failed;
    const QStringList shown = chipTexts(w);
    return unless(shown.contains(earlier), missing + shown.join(QStringLiteral(" → ")));
}

// The first server.js under the case's folder whose path ends so (an add-on's, once installed), or empty.
QString installedFile(const Work& w, const QString& ending)
{
    QDirIterator files(w.root, {QStringLiteral("server.js")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        if (const QString file = files.next(); file.endsWith(ending))
            return file;
    return QString();
}

// Waits for the project file to hold `content`: `message` followed by what it holds when it never does.
QString projectFileBecomes(const Work& w, const QString& path, const QByteArray& content, const QString& message)
{
    if (becomes([&] { return projectFile(w, path) == content; }))
        return QString();
    return message + QString::fromUtf8(projectFile(w, path));
}

} // namespace

QList<Case> languageServerRows()
{
    return {
        {"lsp-c-file-reaches-clangd-and-shows-its-error", cProject("int main(void)\n{\n    return missing;\n}\n"),
         {"--project", "{project}", "--script",
          "editor,openFile:src/main.c,lspStatus,lspProbe:1-5,where:languageStatusText,where:languageStatusErrors"},
         [](const Work& w) {
             if (logCount(w, "\"addon.clangd.clangd\": ready(\"clangd") == 0)
                 return QStringLiteral("the status lines never showed clangd ready");
             if (logCount(w, "main.c: 1件 L3 Use of undeclared identifier 'missing'") == 0)
                 return QStringLiteral("the status lines never showed the undeclared identifier on line 3");
             return unless(logCount(w, "[lsp-probe] 記号 1: [\"main(function)\"]") == 1,
                           "clangd never answered the symbols of main.c");
         },
         0,
         [](const Work& w) {
             if (const QString failed = chipShows(w, QStringLiteral("clangd")); !failed.isEmpty())
                 return failed;
             return unless(becomesWithin(20, [&] { return shownBy(w, "languageStatusErrors") == QStringLiteral("1"); }),
                           "the status chip never showed one error");
         }},
        {"lsp-typed-error-shows-in-the-chip-and-saves", cProject("int main(void)\n{\n    return 0;\n}\n"),
         {"--project", "{project}", "--script",
          "editor,openFile:src/main.c,where:editor.text,where:languageStatusText,where:languageStatusErrors"},
         editorShowed("src/main.c"), 300,
         [](const Work& w) {
             if (const QString failed = chipShows(w, QStringLiteral("clangd")); !failed.isEmpty())
                 return failed;
             if (shownBy(w, "languageStatusErrors"))
                 return QStringLiteral("the chip counted errors before anything was typed");
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, keysOf(QStringLiteral("zz "))); !failed.isEmpty())
                 return failed;
             if (!becomesWithin(30, [&] { return shownBy(w, "languageStatusErrors").value_or("0").toInt() >= 1; }))
                 return QStringLiteral("the typed error never reached the chip");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+s")}); !failed.isEmpty())
                 return failed;
             return projectFileBecomes(w, "src/main.c", "zz int main(void)\n{\n    return 0;\n}\n",
                                      "Ctrl+S did not write the typed text: ");
         }},
        {"languages-settings-download-and-remove-reopen-the-open-tab", writeFooAddon,
         catalogArguments("editor,openFile:notes.foo,where:editor.text,where:languageStatusText,where:settings.page.editor,"
                          "where:settings.search,where:settings.languages.expand,where:settings.languages.download.foo,"
                          "where:settings.languages.remove.foo"),
         editorShowed("notes.foo"), 300,
         onEditorText([](const Work& w, const QRect& text) {
             // The catalogue's language colours the file before its add-on is downloaded.
             if (!becomes([&] { return firstLineKeywordPixels(text) >= 5; }))
                 return QStringLiteral("notes.foo shows no keyword colour from the catalogue's language");
             if (shownBy(w, "languageStatusText"))
                 return "the chip shows " + *shownBy(w, "languageStatusText") + " before anything was downloaded";
             if (const QString failed = languagesSearched(w, text); !failed.isEmpty())
                 return failed;
             // The add-on is not installed, so its row is under "すべて表示".
             if (const QString failed = clickPlace(w, QStringLiteral("settings.languages.expand")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("settings.languages.download.foo")); !failed.isEmpty())
                 return failed;
             if (!becomesWithin(60, [&] { return whereIs(w, QStringLiteral("settings.languages.remove.foo")).has_value(); }))
                 return QStringLiteral("the download never finished: the row offers no 削除");
             // The open tab was made again for the add-on's language: it opened in the new server.
             if (const QString failed = chipShows(w, QStringLiteral("foo-server")); !failed.isEmpty())
                 return failed;
             // The add-on's folder under the application's own data, not the fixture's package.
             const QString installed = installedFile(w, QStringLiteral("/Languages/foo/node_modules/foo-server/server.js"));
             if (installed.isEmpty())
                 return QStringLiteral("the installed add-on has no server.js under Languages/foo");
             if (const QString failed = clickPlace(w, QStringLiteral("settings.languages.remove.foo")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return !QFileInfo::exists(installed); }))
                 return QStringLiteral("削除 left the add-on's files");
             // The row offers the download again, and the tab, made again, keeps its colours.
             if (!waitForPlace(w, QStringLiteral("settings.languages.download.foo")))
                 return QStringLiteral("the removed add-on's row offers no ダウンロード");
             return unless(becomes([&] { return firstLineKeywordPixels(text) >= 5; }),
                           "the open tab lost its colours with the add-on");
         })},
        {"lsp-typescript-file-shows-starting-then-its-server-in-the-chip",
         projectFiles({{"notes.txt", "notes\n"}, {"start.ts", "export const answer: number = 42;\n"}}),
         // A plain text file first, so that the window is up and watched before the server starts.
         {"--project", "{project}", "--script",
          "editor,openFile:notes.txt,where:editor.text,where:languageStatusText,painted:languageStatusText,watchViewport,"
          "where:editor.tab.start.ts"},
         editorShowed("notes.txt"), 300,
         onEditorText([](const Work& w, const QRect&) {
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+k")}); !failed.isEmpty())
                 return failed;
             // The palette takes the name once it is open; a name typed before would go to the editor.
             if (!becomes([&] { return lastLogLine(w, "[viewport] ").contains(QStringLiteral("palette")); }))
                 return QStringLiteral("Ctrl+K did not open the palette");
             if (!runs(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("start.ts")}))
                 return QStringLiteral("xdotool could not type the file's name");
             // Under load the palette may not have ranked the files yet when Return comes: Return
             // does nothing then and the palette stays open, so it is pressed again, as a
             // person would once the file shows.
             const auto opened = [&] { return whereIs(w, QStringLiteral("editor.tab.start.ts")).has_value(); };
             const auto paletteOpen = [&] { return lastLogLine(w, "[viewport] ").contains(QStringLiteral("palette")); };
             QThread::msleep(900);
             for (int attempt = 0; !opened(); ++attempt) {
                 if (attempt == 4 || (attempt > 0 && !paletteOpen()))
                     break;
                 if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                     return failed;
                 becomes([&] { return opened() || !paletteOpen(); });
             }
             if (!becomesWithin(30, opened))
                 return QStringLiteral("Return in the palette did not open start.ts");
             if (const QString failed = chipShows(w, QStringLiteral("typescript")); !failed.isEmpty())
                 return failed;
             // Every text the chip was drawn with, in order: "起動中" while the server started, then
             // its name. Drawings, not samples: a start quicker than the samples still shows.
             const QRegularExpression server(QStringLiteral("typescript.*"));
             const auto drawn = [&] { return paintedTexts(w, QStringLiteral("languageStatusText")); };
             if (!becomes([&] { return drawn().indexOf(server) >= 0; }))
                 return "the chip was never drawn with the server's name: " + drawn().join(QStringLiteral(" → "));
             const QStringList shown = drawn();
             const qsizetype starting = shown.indexOf(QStringLiteral("起動中"));
             if (starting < 0)
                 return "the chip never showed 起動中 while the server started: " + shown.join(QStringLiteral(" → "));
             return unless(shown.indexOf(server) > starting,
                           "the chip showed the server before 起動中: " + shown.join(QStringLiteral(" → ")));
         })},
        {"lsp-c-file-with-clangd-off-the-search-path-shows-no-server-and-the-hint",
         cProject("int main(void)\n{\n    return 0;\n}\n"),
         {"--project", "{project}", "--script",
          "editor,openFile:src/main.c,lspStatus,where:editor.text,where:languageStatusText"},
         [](const Work& w) {
             return unless(logCount(w, "\"addon.clangd.clangd\": unavailable(\"clangd が見つかりません：sudo apt install clangd\")") > 0,
                           "the status lines never showed clangd unavailable with its hint");
         },
         0,
         [](const Work& w) {
             if (!becomesWithin(40, [&] { return shownBy(w, "languageStatusText") == QStringLiteral("言語サーバーなし"); }))
                 return "the chip never showed 言語サーバーなし, only " + shownBy(w, "languageStatusText").value_or("nothing");
             // Resting on the chip shows the hint as its tooltip.
             const std::optional<QRect> chip = waitForPlace(w, QStringLiteral("languageStatusText"));
             if (!chip)
                 return QStringLiteral("the status chip's text was never placed");
             // Tooltips show over an active window only.
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             // Below the chip, so that the chip's own hover look does not count.
             const QRect band(chip->x() - 200, chip->bottom() + 4, chip->width() + 400, 60);
             const QImage before = grabScreen(band);
             if (!moveTo(chip->center()))
                 return QStringLiteral("xdotool could not move the pointer");
             return unless(bandChanges(band, before), "resting on the chip showed no tooltip");
         },
         {}, {}, false, false, {},
         // A search path of one empty folder: clangd is nowhere on it (Debian's /bin is /usr/bin).
         [](const Work& w, QProcessEnvironment& environment) {
             QDir().mkpath(w.root + "/emptybin");
             environment.insert("PATH", w.root + "/emptybin");
         }},
        {"lsp-shell-script-downloads-its-addon-by-itself-then-shows-the-server", writeBashAddon,
         catalogArguments("editor,openFile:run.sh,where:editor.text,where:languageStatusText"),
         editorShowed("run.sh"), 300,
         onEditorText([](const Work& w, const QRect&) {
             // No click on anything: the open itself starts the download, which the chip shows.
             if (const QString failed = chipShowedOnTheWay(w, QStringLiteral("bash-language-server"),
                                                           QStringLiteral("Bash の言語サポートをダウンロードしています…"),
                                                           "the chip never showed the download: ");
                 !failed.isEmpty())
                 return failed;
             const QString installed = installedFile(w, QStringLiteral("/Languages/bash/node_modules/bash-language-server/server.js"));
             return unless(!installed.isEmpty(), "the add-on's server is not under Languages/bash");
         })},
        {"lsp-server-edit-changes-the-open-tab-and-an-unopened-file-until-saved", writeEditingFooAddon,
         catalogArguments("editor,openFile:notes.foo,where:editor.text,where:languageStatusText,where:editor.notice,where:editor.tab.other.foo"),
         editorShowed("notes.foo"), 300,
         [](const Work& w) {
             // The open starts the server, whose first act is the edit.
             if (const QString failed = chipShows(w, QStringLiteral("foo-server")); !failed.isEmpty())
                 return failed;
             const QString notice = QStringLiteral("言語サーバーが 2 ファイル 3 か所を変えました（未保存。Ctrl+Z で戻せます）");
             if (!becomesWithin(20, [&] { return shownBy(w, QStringLiteral("editor.notice")) == notice; }))
                 return "the edit showed no notice, only " + shownBy(w, QStringLiteral("editor.notice")).value_or("nothing");
             // The unopened file got a tab of its own; nothing is on disk yet.
             if (!waitForPlace(w, QStringLiteral("editor.tab.other.foo")))
                 return QStringLiteral("other.foo got no tab");
             if (projectFile(w, "notes.foo") != "def f():\n    return 1\n" || projectFile(w, "other.foo") != "print(f())\n")
                 return "the edit was written before a save: " + QString::fromUtf8(projectFile(w, "notes.foo") + projectFile(w, "other.foo"));
             // Save all writes both as the server changed them.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+alt+s")}); !failed.isEmpty())
                 return failed;
             if (const QString failed =
                     projectFileBecomes(w, "notes.foo", "def renamed():\n    return 2\n", "the open file's buffer was not edited: ");
                 !failed.isEmpty())
                 return failed;
             return projectFileBecomes(w, "other.foo", "print(renamed())\n", "the unopened file was not edited: ");
         }},
        {"languages-settings-php-download-asks-for-the-licence-then-downloads", writePHPAddon,
         catalogArguments("editor,openFile:index.php,where:editor.text,where:settings.page.editor,where:settings.search,"
                          "where:settings.languages.expand,where:settings.languages.download.php,where:settings.languages.consent,"
                          "where:settings.languages.agree,where:settings.languages.downloading.php,where:settings.languages.remove.php"),
         editorShowed("index.php"), 300,
         onEditorText([](const Work& w, const QRect& text) {
             if (const QString failed = languagesSearched(w, text); !failed.isEmpty())
                 return failed;
             // A row the search names is shown; any other is under "すべて表示".
             if (!whereIs(w, QStringLiteral("settings.languages.download.php")))
                 if (const QString failed = clickPlace(w, QStringLiteral("settings.languages.expand")); !failed.isEmpty())
                     return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("settings.languages.download.php")); !failed.isEmpty())
                 return failed;
             // Not open source: the download waits for the person's consent.
             if (!waitForPlace(w, QStringLiteral("settings.languages.consent")))
                 return QStringLiteral("ダウンロード on the PHP row opened no licence alert");
             if (whereIs(w, QStringLiteral("settings.languages.downloading.php")))
                 return QStringLiteral("the download started before the licence was agreed to");
             if (const QString failed = clickPlace(w, QStringLiteral("settings.languages.agree")); !failed.isEmpty())
                 return failed;
             if (!becomesWithin(30, [&] {
                     return shownBy(w, "settings.languages.downloading.php") == QStringLiteral("ダウンロード中…");
                 }))
                 return QStringLiteral("同意してダウンロード showed no ダウンロード中… on the row");
             return unless(becomesWithin(60, [&] { return whereIs(w, QStringLiteral("settings.languages.remove.php")).has_value(); }),
                           "the agreed download never finished: the row offers no 削除");
         })},
    };
}

} // namespace e2e
