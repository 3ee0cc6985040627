// SPDX-License-Identifier: GPL-3.0-or-later
// The end-to-end rows of the harness's own steps, probes, watches and snapshots.
#include "../EndToEndSupport.h"

namespace e2e {

// Builds the list of cases that start the application with the harness's own options and judge the
// run by what it leaves behind: log lines, board files and PNG snapshots. A row pairs a name and
// an argument list with checks that take the run's Work and return a QString, empty when the check
// holds and a reason otherwise. Where a row has further lambdas, they press keys, ask the X server
// or look again at the end, and they build on the state the first check has established. The
// arguments name folders by placeholder, {work} and {project}, while the checks reach them through
// w.root and w.project.
QList<Case> harnessRows()
{
    // The rows are filled by position, so a later field is reached by writing the ones before it:
    // the SIGTERM row puts {} after its 200 just to get to its last check.
    return {
        {"snapshot-whole-png", {},
         {"--project", "{project}", "--snapshot", "{work}/shot.png", "--snapshot-delay", "0"},
         [](const Work& w) { return unless(wholePNG(w.root + "/shot.png"), "no whole PNG at shot.png"); }},
        {"demo-seed-reaches-board-file", {},
         {"--project", "{project}", "--demo-seed"},
         [](const Work& w) {
             // Looks on disk rather than in the log, so the notes must have been saved, not merely
             // placed.
             return unless(boardFileHolds(w, {QStringLiteral("家族や恋人と、気になる場所を一つの地図に重ねたい"),
                                              QStringLiteral("写真を後から一緒に見返したい")}),
                           "the demo notes are not in a board file");
         }},
        // Only the first --project counts: a later empty one neither refuses the start nor
        // takes the harness elsewhere.
        {"harness-a-repeated-project-opens-the-first", {},
         {"--project", "{project}", "--demo-seed", "--project", ""},
         [](const Work& w) {
             // Had the later, empty --project won, the notes would not be in this folder, so one
             // phrase is enough to tell the outcomes apart.
             return unless(boardFileHolds(w, {QStringLiteral("家族や恋人と、気になる場所を一つの地図に重ねたい")}),
                           "the first --project's board holds no demo notes");
         }},
        {"demo-seed-then-clear-board", {},
         {"--project", "{project}", "--demo-seed", "--script", "clearBoard,watchWindows", "--trace", "harness"},
         [](const Work& w) {
             // The windows lines show that the script ran after the seed.
             return unless(logCount(w, "[windows] ") >= 1
                               && boardFileHolds(w, {QStringLiteral("はじめてのボード"), QStringLiteral("\"nodes\": []")}),
                           "the cleared board is not on disk");
         },
         300},
        {"watch-windows-lines", {},
         {"--project", "{project}", "--script", "watchWindows"},
         [](const Work& w) {
             // For a project folder /a/demo the second pattern is "demo:true" with its quotes.
             // Both counts must be six, so an extra line fails the row just as a window not listed
             // as visible does.
             const QString name = QFileInfo(w.project).fileName();
             return unless(logCount(w, "[windows] [") == 6 && logCount(w, '"' + name + ":true\"") == 6,
                           "six [windows] lines with the visible project window");
         }},
        {"watch-windows-match-x-windows", {},
         {"--project", "{project}", "--script", "watchWindows"},
         [](const Work& w) { return unless(logCount(w, "[windows] [") >= 1, "no [windows] line"); },
         0,
         [](const Work& w) {
             // Every visible window the application lists is a mapped window of the X server.
             QProcess tree;
             tree.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
             // waitForFinished is also false when the program could not be started, so a machine
             // without xwininfo ends here too.
             if (!tree.waitForFinished(10000) || tree.exitCode() != 0)
                 return QStringLiteral("xwininfo failed");
             const QString windows = QString::fromUtf8(tree.readAllStandardOutput());
             // Section -1 is the text after the last "[windows] ", so an earlier report, made
             // before the window was up, is not judged.
             const QString line = QString::fromUtf8(readAll(w.logPath())).section(QStringLiteral("[windows] "), -1);
             const QString name = QFileInfo(w.project).fileName();
             if (!line.contains('"' + name + ":true\""))
                 return QStringLiteral("the project window is not listed visible");
             // xwininfo prints titles in double quotes. Searching with them keeps "demo" from
             // matching a window titled "demo 2".
             return unless(windows.contains('"' + name + '"'), "xwininfo shows no window titled " + name);
         }},
        // No step says it cannot act; `dirty` puts the dirty dot in place of the active tab's
        // close button, which is never shown through the run.
        {"no-step-does-nothing", [](const Work& w) { writeTreeFile(w.project + "/README.md", "# readme\n"); },
         {"--project", "{project}", "--script",
          "openFile:README.md,dirty,noSuchStep,board,dirty:x,editor,where:editor.tab.README.md,where:editor.tabClose",
          "--trace", "harness"},
         [](const Work& w) {
             // The two zero counts would hold for an empty log as well; the tab's [where] line is
             // what proves that the script got past openFile.
             return unless(logCount(w, "[where] editor.tab.README.md ") >= 1 && logCount(w, "[trace:harness]") == 0
                               && logCount(w, "noSuchStep") == 0,
                           "the tab never showed, or a step said it cannot act");
         },
         1000, {},
         [](const Work& w) {
             // An absence proves little while the script is still running, so this is left to the
             // row's last check instead of joining the one above.
             return unless(logCount(w, "[where] editor.tabClose ") == 0, "the dirty tab showed its close button");
         }},
        {"tour-probe-opens-launcher", {},
         {"--project", "{project}", "--script", "tourProbe:launcher,where:tour.pick.board,where:board.tour"},
         [](const Work& w) {
             // The launcher opens a second after the step, below the board's tour button.
             const std::optional<QRect> pick = waitForPlace(w, QStringLiteral("tour.pick.board"));
             const std::optional<QRect> button = whereIs(w, QStringLiteral("board.tour"));
             // A place can be reported with an empty rectangle, which does not count as shown.
             return unless(pick && !pick->isEmpty() && button && !button->isEmpty(),
                           "the tour launcher's board choice never showed");
         }},
        {"agent-probe-places-three-notes", {},
         {"--project", "{project}", "--script", "agentProbe"},
         agentNotesMissing},
        {"text-typing-probe-then-keys", {},
         {"--project", "{project}", "--script", "closePanels,textTyping:hello"},
         // The probe typed into the editor it left open.
         [](const Work& w) {
             // The pattern stops at "preview=", so it accepts whatever text the editor holds; the
             // count of one rejects a probe that reports editing twice.
             return unless(logCount(w, "[text] 編集中 preview=") == 1 && logCount(w, "入力欄が見つからない") == 0,
                           "the text probe typed into no editor");
         },
         300,
         [](const Work& w) {
             // The probe's "hello" and the typed " world" must end up as one value. The quotes in
             // the pattern make a lost or an extra character at either end fail.
             return thenBoardHolds(w, pressKeys(w, typing(QStringLiteral(" world")) << QStringLiteral("Escape")),
                                   {QStringLiteral("\"hello world\"")}, "the board file does not hold \"hello world\"");
         }},
        {"update-probe-board-file", {},
         {"--project", "{project}", "--script", "updateProbe"},
         [](const Work& w) {
             // This is compact JSON, without the space that follows the colon in the saved boards
             // ("nodes": []), so a file rewritten in that layout would not match.
             return unless(boardFileHolds(w, {QStringLiteral(R"({"name":"新しい版のボード","formatVersion":9})")}),
                           "no board file of the newer format");
         }},
        {"window-frame-and-snapshot", {},
         {"--project", "{project}", "--window-frame", "10,20,1000,700", "--snapshot", "{work}/shot.png",
          "--snapshot-delay", "0.2"},
         [](const Work& w) {
             // The frame holds the window manager's border (offscreen: 2 points a side), the picture the content.
             const QSize size = pngSize(w.root + "/shot.png");
             // A border of 2 a side turns 1000×700 into 996×696, well inside the accepted 981 to
             // 1000 by 681 to 700. A picture with no border taken off still passes at the upper
             // bounds.
             return unless(wholePNG(w.root + "/shot.png") && size.width() > 980 && size.width() <= 1000
                               && size.height() > 680 && size.height() <= 700,
                           "no whole PNG of the 1000×700 frame's content at shot.png");
         }},
        {"log-menus-lines", {},
         {"--project", "{project}", "--script", "logMenus"},
         [](const Work& w) {
             const QString log = QString::fromUtf8(readAll(w.logPath()));
             // The patterns pin the order of the items and their shortcuts, with () for an item
             // that has none. Those ending in a newline also pin the end of the menu; the others
             // leave the items that follow open.
             return unless(logCount(w, "[menu] ") == 7
                               && log.contains(QStringLiteral("[menu] Wexly: アップデートを確認…() 設定…(⌘,) — Wexly を終了(⌘q)\n"))
                               && log.contains(QStringLiteral("[menu] 編集: 取り消す(⌘z) やり直す(⌘⇧z) — カット(⌘x) コピー(⌘c) ペースト(⌘v) すべて選択(⌘a) — "))
                               && log.contains(QStringLiteral("[menu] ボード: 付箋を置く(⌘⇧n) テキストを置く() フレームを置く() データベースを置く() — つなぐ(⌘l) "))
                               && log.contains(QStringLiteral(" 新しいボード(⌘⌥n)\n")),
                           "seven [menu] lines with the application, edit and board items");
         }},
        {"sigterm-soon-after-demo-seed", {},
         {"--project", "{project}", "--demo-seed"},
         // The project has loaded (its first board is on disk); the seeded notes may not be yet.
         [](const Work& w) { return unless(boardFileHolds(w, {QStringLiteral("はじめてのボード")}), "no board file"); },
         200, {},
         [](const Work& w) {
             // The notes may have been saved before the signal or by the shutdown it starts; both
             // are accepted, as long as they are in the file now.
             return unless(boardFileHolds(w, {QStringLiteral("家族や恋人と、気になる場所を一つの地図に重ねたい")}),
                           "the seeded notes were lost at SIGTERM");
         }},
        {"window-chrome-in-snapshot", {},
         {"--project", "{project}", "--window-frame", "0,0,1440,900", "--snapshot", "{work}/shot.png",
          "--snapshot-delay", "0.5"},
         [](const Work& w) {
             // Tested first, so that a missing or cut-off picture is not reported as missing
             // window chrome.
             if (!wholePNG(w.root + "/shot.png"))
                 return QStringLiteral("no whole PNG at shot.png");
             return chromeMissing(w.root + "/shot.png");
         }},
        {"perf-probe-lines", {},
         {"--project", "{project}", "--perf", "100"},
         [](const Work& w) { return perfLinesMissing(w); }},
        {"comment-probe-compose-then-keys-post-a-thread", {},
         {"--project", "{project}", "--script", "closePanels,commentProbe:compose,where:commentInput"},
         [](const Work& w) {
             // The input must have a place because the keys that follow are meant for it, and the
             // probe's scene must be saved because the thread is looked for in the same board
             // file.
             return unless(whereIs(w, QStringLiteral("commentInput")).has_value()
                               && boardFileHolds(w, {QStringLiteral("この枠の名前、もっと具体的に")}),
                           "no comment composer over the probe's scene");
         },
         300,
         [](const Work& w) {
             // The word is in none of the script's arguments, so it can reach the board file only
             // through these keys. Ctrl+Return comes last, as it posts what was typed.
             return thenBoardHolds(w, pressKeys(w, typing(QStringLiteral("zzcheck")) << QStringLiteral("ctrl+Return")),
                                   {QStringLiteral("\"zzcheck\"")}, "the typed comment is not a thread in the board file");
         }},
    };
}

} // namespace e2e
