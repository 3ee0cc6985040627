// SPDX-License-Identifier: GPL-3.0-or-later
// The end-to-end rows of source control.
#include "../EndToEndSupport.h"

namespace e2e {

namespace {

// Clicks the places in turn (clickPlace): the first failure, or empty.
QString clickEach(const Work& w, const QStringList& names)
{
    // Order matters: a later place may exist only once an earlier click has opened it, so the loop
    // stops at the first failure. With no names it clicks nothing and returns the empty string,
    // which is success.
    for (const QString& name : names)
        if (const QString failed = clickPlace(w, name); !failed.isEmpty())
            return failed;
    // Throughout these rows an empty string means the step passed; other text is the failure to
    // report.
    return QString();
}

// The source control page opened with Ctrl+Shift+B in the focused project window, then the
// places clicked in turn.
QString openSourceControl(const Work& w, const QStringList& clicks = {})
{
    // The focus comes before the shortcut, and the page opens before the clicks, since the places
    // in `clicks` belong to the page or to what it opens.
    if (!focusProject(w))
        return QStringLiteral("xdotool could not focus the window");
    if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+shift+b")}); !failed.isEmpty())
        return failed;
    return clickEach(w, clicks);
}

// Waits for the control to show `text`; `what` and what it showed instead when it never did.
QString showsText(const Work& w, const QString& name, const QString& text, const QString& what)
{
    // shownBy gives an optional, and an empty one never equals a text. A control that is not shown
    // yet therefore counts as "not yet", even when `text` is empty.
    if (becomes([&] { return shownBy(w, name) == text; }))
        return QString();
    // The control is read afresh here, so the message tells what it shows after the wait ran out,
    // or "nothing" if it shows no text at all.
    return what + " " + shownBy(w, name).value_or("nothing");
}

// The project's only board, kept in git: the board the application wrote at the start.
void boardInGit(const Work& w)
{
    // committedFiles returns a preparation that is run at once on `w`. Only README.md is committed
    // here; the board file enters git later, through the row's own `git add -A`.
    committedFiles({{"README.md", "readme\n"}})(w);
}

// A note typed with the note tool at an offset from the canvas's middle, then the wait for the
// board file to hold it with `also` and without `absent`.
QString noteSaved(const Work& w, const QString& text, QPoint offset, const QStringList& also = {},
                  const QStringList& absent = {})
{
    // `text` itself is put in front of `also`, so callers list only the older notes that must have
    // survived. Escape follows the typed text as part of the same key sequence.
    return thenBoardHolds(w, typeWithTool(w, QStringLiteral("n"), typing(text) << QStringLiteral("Escape"), offset),
                          QStringList{text} + also, "the note " + text + " was not saved as expected: " + boardText(w),
                          absent);
}

// Git in the project with an identity of its own; the command's failure, or empty.
QString gitDoes(const Work& w, const QStringList& arguments)
{
    // The -c options set the identity for this one command, so commits and stashes don't depend on
    // a git configuration on the machine. They stand before the subcommand, as git requires:
    // {"branch", "other"} runs as `git -c ... -c ... branch other`. The failure message leaves
    // them out.
    const QStringList identity{"-c", "user.name=Tester", "-c", "user.email=tester@example.com"};
    return unless(gitIn(w.project, identity + arguments).has_value(), "git " + arguments.join(u' ') + " failed");
}

// The board file was read again and taken in (the store's trace) since `before` such lines.
QString takenInAfter(const Work& w, int before, const QString& what)
{
    // `before` must be counted before the git command that changes the file. Counted after it, the
    // awaited line could already be included and the wait would never end well. With 2 lines
    // before, only a third one satisfies it.
    return unless(becomes([&] { return logCount(w, QStringLiteral("taken in from outside")) > before; }),
                  "the board did not take in " + what);
}

} // namespace

// A row gives its name, the preparation of the project, the application's arguments, the check
// that the application is ready, and then the steps as a function that returns the first failure
// or an empty string. The places that the steps click or read are named in the row's `where:`
// arguments, so a step that uses another place needs it added there too.
QList<Case> sourceControlRows()
{
    return {
        {"scm-tick-two-of-three-type-a-message-and-commit-with-ctrl-return",
         changedRepository,
         treeArguments({"where:" + treeRow("a.txt"), "where:scm.include.a.txt", "where:scm.include.c.txt",
                        "where:scm.message", "where:scm.commit"}),
         treeShows("a.txt"), 300,
         [](const Work& w) {
             if (const QString failed = openSourceControl(w); !failed.isEmpty())
                 return failed;
             // Only two of the three changed files are ticked. b.txt is left alone on purpose: the
             // end of the row checks that it stayed out of the commit.
             for (const QString& path : {QStringLiteral("a.txt"), QStringLiteral("c.txt")}) {
                 if (const QString failed = clickPlace(w, "scm.include." + path); !failed.isEmpty())
                     return failed;
                 // Each box must report "included" before the next one is clicked, so a lost click
                 // is reported with the path it belongs to.
                 if (!becomes([&] { return shownBy(w, "scm.include." + path) == QStringLiteral("included"); }))
                     return "the box of " + path + " shows " + shownBy(w, "scm.include." + path).value_or("nothing");
             }
             // The label means "commit 2 items". Waiting for it shows that the page has counted
             // both ticks before the commit is made.
             if (const QString failed = showsText(w, "scm.commit", "2 件をコミット", "the commit button reads"); !failed.isEmpty())
                 return failed;
             if (const QString failed = typeIntoPlace(w, QStringLiteral("scm.message"), QStringLiteral("Two of three")); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+Return")}); !failed.isEmpty())
                 return failed;
             // `%s` prints the subject followed by a line end, hence the "\n" in the comparison.
             // The commit runs in the application, so its result has to be waited for.
             if (!becomes([&] { return gitIn(w.project, {"log", "-1", "--format=%s"}) == QStringLiteral("Two of three\n"); }))
                 return "the last commit is " + gitIn(w.project, {"log", "-1", "--format=%s"}).value_or("unreadable");
             // The empty `--format=` drops the commit's header and leaves just the file names, one
             // a line in path order. The exact comparison thus fails on a missing file as well as
             // on an extra b.txt.
             const std::optional<QString> files = gitIn(w.project, {"show", "--name-only", "--format=", "HEAD"});
             if (files != u"a.txt\nc.txt\n")
                 return "the commit holds " + files.value_or("nothing");
             // The project's own files come in untracked beside it.
             return unless(gitIn(w.project, {"status", "--porcelain"}).value_or(QString()).contains(QStringLiteral(" M b.txt\n")),
                           "b.txt did not stay changed outside the commit");
         }},
        {"scm-page-names-a-project-folder-that-is-gone-and-offers-no-git-start",
         projectFiles({{"a.txt", "a\n"}}),
         treeArguments({"where:scm.init", "where:scm.rootMissing.title"}),
         [](const Work& w) { return unless(boardFileCount(w) > 0, "no board file"); }, 300,
         [](const Work& w) {
             if (const QString failed = openSourceControl(w); !failed.isEmpty())
                 return failed;
             // The rectangle is kept because the button is clicked again after it has disappeared,
             // when its place can no longer be looked up by name.
             const std::optional<QRect> start = waitForPlace(w, QStringLiteral("scm.init"));
             if (!start)
                 return QStringLiteral("the source control page offers no button to start git");
             // The folder goes: the page says so, and the start button goes with it.
             const QString kept = w.root + QStringLiteral("/kept");
             // The copy comes first, and `||` keeps `rm` from running if it failed, so the folder
             // is never deleted without a copy to bring back.
             if (!runs(QStringLiteral("cp"), {QStringLiteral("-a"), w.project, kept}) ||
                 !runs(QStringLiteral("rm"), {QStringLiteral("-rf"), w.project}))
                 return QStringLiteral("the project folder could not be copied aside and deleted");
             const QString name = QFileInfo(w.project).fileName();
             // All three must hold in the same look: the title has a place, it names the folder,
             // and the start button's last log line is "[gone]". The click that follows only
             // proves something once the button has really left.
             if (!becomesWithin(20, [&] {
                     return whereIs(w, QStringLiteral("scm.rootMissing.title")).has_value() &&
                            shownBy(w, QStringLiteral("scm.rootMissing.title")).value_or(QString()).contains(name) &&
                            lastLogLine(w, QStringLiteral("scm.init")).contains("[gone]");
                 }))
                 return "the page does not say the folder is gone: " + lastLogLine(w, QStringLiteral("scm.rootMissing.title")) +
                        " / " + lastLogLine(w, QStringLiteral("scm.init"));
             // A click where the button was writes nothing: no folder, no repository once the
             // folder is back (the app has handled the click before the folder's reports).
             if (!clickAt(start->center()))
                 return QStringLiteral("could not click where the button was");
             // The folder back, the page offers to start git in it again.
             if (!runs(QStringLiteral("cp"), {QStringLiteral("-a"), kept, w.project}))
                 return QStringLiteral("the project folder could not be made again");
             // The reverse of the earlier wait: the title's last line is now "[gone]", the
             // button's is not, and the button has a place again.
             if (!becomesWithin(20, [&] {
                     return lastLogLine(w, QStringLiteral("scm.rootMissing.title")).contains("[gone]") &&
                            !lastLogLine(w, QStringLiteral("scm.init")).contains("[gone]") && whereIs(w, QStringLiteral("scm.init"));
                 }))
                 return "the page did not come back with the folder: " + lastLogLine(w, QStringLiteral("scm.init"));
             // The two paths tell apart what a stray click could have done. A started repository
             // leaves .git. A folder made again shows as /kept, because `cp -a` puts its source
             // inside a target directory that already exists, and makes the target itself only
             // when it doesn't.
             return unless(!QFileInfo::exists(w.project + QStringLiteral("/.git")) && !QFileInfo::exists(w.project + QStringLiteral("/kept")),
                           "the click while the folder was gone made a repository or the folder");
         }},
        {"scm-diff-stages-the-second-hunk-discards-the-first-and-escape-returns-to-the-text",
         twoHunkRepository,
         treeArguments({"where:" + treeRow("f.txt"), "where:scm.item.f.txt", "where:diff.hunk.unstaged.1.toggle",
                        "where:diff.hunk.staged.0.toggle", "where:diff.hunk.unstaged.0.discard", "where:diff.discard.confirm",
                        "where:editor.text"}),
         treeShows("f.txt"), 300,
         [](const Work& w) {
             if (const QString failed = openSourceControl(w, {QStringLiteral("scm.item.f.txt")}); !failed.isEmpty())
                 return failed;
             // Hunks are numbered from 0, so 1 is the second. Its button reading "入れる" ("include")
             // tells that the diff is loaded and that the hunk is not staged yet.
             if (!becomes([&] { return shownBy(w, QStringLiteral("diff.hunk.unstaged.1.toggle")) == QStringLiteral("入れる"); }))
                 return "the diff shows no second hunk to include: " + shownBy(w, "diff.hunk.unstaged.1.toggle").value_or("nothing");
             if (const QString failed = clickPlace(w, QStringLiteral("diff.hunk.unstaged.1.toggle")); !failed.isEmpty())
                 return failed;
             // Runs git anew on each call and compares the index with HEAD. A failed call gives an
             // empty text, which the checks for "+second change" don't accept.
             const auto cached = [&] { return gitIn(w.project, {"diff", "--cached"}).value_or(QString()); };
             // The plus sign asks for the second change as an added line. The first is looked for
             // without it, so it may not appear in the staged diff in any form.
             if (!becomes([&] { return cached().contains("+second change") && !cached().contains("first change"); }))
                 return "the index holds " + cached();
             // Once the view has moved the hunk to its staged section, the first one's place is new.
             if (!becomes([&] { return shownOnce(w, QStringLiteral("diff.hunk.staged.0.toggle")); }))
                 return QStringLiteral("the staged hunk never showed in its section");
             // The wait above tells only that the staged hunk has a place. The pause leaves time
             // for the remaining unstaged hunk to settle at its new one before it is clicked.
             QThread::msleep(600);
             if (const QString failed = clickPlace(w, QStringLiteral("diff.hunk.unstaged.0.discard")); !failed.isEmpty())
                 return failed;
             // Discarding takes two clicks: the hunk's own button, then this confirmation. The
             // prefix tells a missing confirmation from a failure of the first click.
             if (const QString failed = clickPlace(w, QStringLiteral("diff.discard.confirm")); !failed.isEmpty())
                 return "no confirmation: " + failed;
             if (!becomes([&] {
                     const QByteArray bytes = fileOf(w.project + "/f.txt");
                     return !bytes.contains("first change") && bytes.contains("second change") && bytes.contains("line 2\n");
                 }))
                 return "the file holds " + QString::fromUtf8(fileOf(w.project + "/f.txt"));
             // Discarding the first hunk concerns the working file; the index must still hold the
             // second.
             if (!cached().contains("+second change"))
                 return "the staged hunk left the index: " + cached();
             // Without this check the wait after Escape could be met by a text view that had been
             // there all along.
             if (shownOnce(w, QStringLiteral("editor.text")))
                 return QStringLiteral("the text showed while the diff was open");
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return shownOnce(w, QStringLiteral("editor.text")); }), "Escape did not return to the text");
         }},
        {"scm-conflict-ours-then-both-resolves-keeping-crlf-and-the-executable-bit",
         conflictedRepository,
         treeArguments({"where:" + treeRow("f.sh"), "where:scm.change.unstaged.f.sh", "where:conflict.block.0.ours",
                        "where:conflict.block.1.both", "where:conflict.apply", "where:conflict.counter"}),
         treeShows("f.sh"), 300,
         [](const Work& w) {
             if (const QString failed = openSourceControl(w, {QStringLiteral("scm.change.unstaged.f.sh")}); !failed.isEmpty())
                 return failed;
             // The counter reads "2 conflicts, 0 chosen". Waiting for it makes sure that both
             // blocks are loaded before their buttons are clicked.
             if (const QString failed = showsText(w, "conflict.counter", "ぶつかり 2 か所・選んだ 0", "the counter reads");
                 !failed.isEmpty())
                 return failed;
             if (const QString failed = clickEach(w, {QStringLiteral("conflict.block.0.ours"), QStringLiteral("conflict.block.1.both")}); !failed.isEmpty())
                 return failed;
             // The counter counts blocks, not sides: "both" on block 1 adds one, so two blocks
             // give 2 and not 3.
             if (const QString failed = showsText(w, "conflict.counter", "ぶつかり 2 か所・選んだ 2", "after two choices the counter reads");
                 !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("conflict.apply")); !failed.isEmpty())
                 return failed;
             // `--diff-filter=U` lists the unmerged paths, so empty output means resolved. The
             // optional is compared as it is: a git call that failed has no value and is not
             // mistaken for an empty list.
             if (!becomes([&] { return gitIn(w.project, {"diff", "--name-only", "--diff-filter=U"}) == QString(); }))
                 return "still conflicted: " + gitIn(w.project, {"diff", "--name-only", "--diff-filter=U"}).value_or("?");
             // Block 0 took ours and leaves X2 alone. Block 1 took both and leaves Y2 and then Y1,
             // our side first. The lines around them are unchanged, and every line ends in CRLF,
             // those from the chosen sides too.
             const QByteArray expected = "a\r\nX2\r\nb\r\nm1\r\nm2\r\nm3\r\nm4\r\nm5\r\nm6\r\nn\r\nY2\r\nY1\r\nc\r\n";
             // Percent encoding makes the line ends readable in the message: a CRLF shows as
             // %0D%0A.
             if (fileOf(w.project + "/f.sh") != expected)
                 return "the file holds " + QString::fromUtf8(fileOf(w.project + "/f.sh").toPercentEncoding());
             // `ls-files -s` begins its line with the mode recorded in the index; 100755 is an
             // executable file. This checks what would be committed, not the permission on disk.
             return unless(gitIn(w.project, {"ls-files", "-s", "f.sh"}).value_or(QString()).startsWith(QStringLiteral("100755")),
                           "the script lost its mode: " + gitIn(w.project, {"ls-files", "-s", "f.sh"}).value_or("?"));
         }},
        {"scm-branch-picker-creates-and-switches-to-the-typed-branch",
         changedRepository,
         treeArguments({"where:" + treeRow("a.txt"), "where:scm.branch", "where:scm.branchQuery", "where:scm.bannerText"}),
         treeShows("a.txt"), 300,
         [](const Work& w) {
             if (const QString failed = openSourceControl(w, {QStringLiteral("scm.branch")}); !failed.isEmpty())
                 return failed;
             // The typing below names no place and goes to whatever has the focus, so the picker
             // must be open first or the branch name would land elsewhere.
             if (!becomes([&] { return shownOnce(w, QStringLiteral("scm.branchQuery")); }))
                 return QStringLiteral("the branch picker did not open");
             if (const QString failed = typeIntoFocus("feature/x"); !failed.isEmpty())
                 return failed;
             if (!runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}))
                 return QStringLiteral("xdotool could not press Return");
             // `--show-current` prints the name with a line end, and nothing at all on a detached
             // HEAD. Git is asked before the banner, so the row doesn't rest on what the
             // application says about itself.
             if (!becomes([&] { return gitIn(w.project, {"branch", "--show-current"}) == QStringLiteral("feature/x\n"); }))
                 return "the branch is " + gitIn(w.project, {"branch", "--show-current"}).value_or("?");
             // The banner means "created feature/x and switched to it", so it must report the
             // creation as well as the switch.
             return unless(becomes([&] { return shownBy(w, QStringLiteral("scm.bannerText")) == QStringLiteral("feature/x を作って切り替えました"); }),
                           "the banner reads " + shownBy(w, QStringLiteral("scm.bannerText")).value_or("nothing"));
         }},
        {"scm-sync-shows-behind-and-ahead-asks-then-pulls-and-pushes",
         divergedRepository,
         treeArguments({"where:" + treeRow("a.txt"), "where:scm.sync", "where:scm.push.confirm"}),
         treeShows("a.txt"), 300,
         [](const Work& w) {
             if (const QString failed = openSourceControl(w); !failed.isEmpty())
                 return failed;
             // Three commits to pull, two to push. The label must show both counts before the sync
             // is clicked.
             if (const QString failed = showsText(w, "scm.sync", "↓3 ↑2", "the sync label reads"); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("scm.sync")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("scm.push.confirm")); !failed.isEmpty())
                 return "no push confirmation: " + failed;
             const QString bare = w.root + "/remote.git";
             // Reads `main` in the bare repository rather than in the project, so that only
             // commits that were really pushed are seen.
             const auto remoteLog = [&] { return gitIn(bare, {"log", "main", "--format=%s"}).value_or(QString()); };
             // "ours 2" shows that the local commits arrived. "theirs 3" must still be there,
             // which a push that overwrote the remote's history would not leave.
             if (!becomes([&] { return remoteLog().contains("ours 2") && remoteLog().contains("theirs 3"); }))
                 return "the bare repository holds " + remoteLog();
             // No wait is needed: the bare repository takes our commits on top of theirs only
             // after the pull has brought theirs into the project.
             return unless(QFile::exists(w.project + "/theirs3.txt"), "the pull did not bring the other commits in");
         }},
        // Bytes the application once wrote, brought back by git after a later write of its own
        // (a branch switched back, a stash popped), are the board git left: the board shows them
        // and the next note goes in beside what they hold.
        {"scm-a-branch-switched-and-a-stash-popped-show-the-board-git-left",
         boardInGit,
         {"--project", "{project}", "--script", "where:canvas", "--trace", "store"},
         emptyBoardShown, 300,
         [](const Work& w) {
             // The notes of this row get five different offsets, so a new one isn't typed on top
             // of an older one.
             if (const QString failed = noteSaved(w, "notezero", {-450, -200}); !failed.isEmpty())
                 return failed;
             // `add -A` brings the board file into git for the first time, which the later `commit
             // -am` relies on, as -a takes tracked files only. `other` is created after the commit
             // and so stays at a board that holds notezero alone.
             for (const QStringList& step : {QStringList{"add", "-A"}, QStringList{"commit", "-q", "-m", "zero"},
                                             QStringList{"branch", "other"}})
                 if (const QString failed = gitDoes(w, step); !failed.isEmpty())
                     return failed;
             if (const QString failed = noteSaved(w, "noteone", {-150, -200}, {"notezero"}); !failed.isEmpty())
                 return failed;
             if (const QString failed = gitDoes(w, {"commit", "-q", "-am", "one"}); !failed.isEmpty())
                 return failed;
             // The branch's file holds what the application wrote before its note one.
             int taken = logCount(w, QStringLiteral("taken in from outside"));
             if (const QString failed = gitDoes(w, {"checkout", "-q", "other"}); !failed.isEmpty())
                 return failed;
             // The next note must wait for this, or it would be typed on the old board, which
             // still has noteone.
             if (const QString failed = takenInAfter(w, taken, "the branch switched to"); !failed.isEmpty())
                 return failed;
             // notezero present and noteone absent show that the note was added to the branch's
             // board and not to the one the application held before the switch.
             if (const QString failed = noteSaved(w, "notethree", {150, -200}, {"notezero"}, {"noteone"}); !failed.isEmpty())
                 return "on the other branch: " + failed;
             if (const QString failed = gitDoes(w, {"commit", "-q", "-am", "three"}); !failed.isEmpty())
                 return failed;
             // Started again, so that the stash's base is no write of the running process.
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+q")}); !failed.isEmpty())
                 return failed;
             // The first process must have ended, and with 0, before the same project is opened
             // again below.
             if (!w.app->waitFor(30000) || !w.app->endedWithZero())
                 return "Ctrl+Q did not end the application with 0: " + w.app->ending();
             if (const QString failed =
                     w.app->start({"--project", "{project}", "--script", "where:canvas", "--trace", "store"});
                 !failed.isEmpty())
                 return failed;
             // The log runs on across both starts. The first run left a canvas line of its own, so
             // a second one is asked for.
             if (!becomes([&] { return logCount(w, QStringLiteral("[where] canvas ")) >= 2; }))
                 return QStringLiteral("the canvas was not placed after the start again");
             // This note stays uncommitted on top of the committed notethree. It is what the stash
             // takes away and the pop brings back.
             if (const QString failed = noteSaved(w, "notefour", {-150, 100}, {"notethree"}); !failed.isEmpty())
                 return failed;
             taken = logCount(w, QStringLiteral("taken in from outside"));
             if (const QString failed = gitDoes(w, {"stash"}); !failed.isEmpty())
                 return failed;
             if (const QString failed = takenInAfter(w, taken, "the stash's base"); !failed.isEmpty())
                 return failed;
             // Counted anew, because the line for the stash's base has raised the number; the old
             // value would let the next wait pass at once.
             taken = logCount(w, QStringLiteral("taken in from outside"));
             if (const QString failed = gitDoes(w, {"stash", "pop", "-q"}); !failed.isEmpty())
                 return failed;
             // The popped bytes equal what this process wrote for notefour. They must still be
             // read as a change from outside, since the stash's base was on the board in between.
             if (const QString failed = takenInAfter(w, taken, "the popped file, which it wrote itself"); !failed.isEmpty())
                 return failed;
             // notefour can only come from the pop and notethree from the commit below it, so both
             // together show that the board on screen is the popped one.
             if (const QString failed = noteSaved(w, "notefive", {150, 100}, {"notefour", "notethree"}); !failed.isEmpty())
                 return "after the pop: " + failed;
             return QString();
         }},
        {"scm-stash-the-changes-then-apply-the-stash-back-from-its-row",
         [](const Work& w) {
             // The application's own folder is left untracked, as a new project has it: the stash
             // must leave it where the application keeps writing.
             changedRepository(w);
         },
         treeArguments({"where:" + treeRow("a.txt"), "where:scm.more", "where:変更をスタッシュ", "where:scm.stashPop.0",
                        "where:scm.bannerText"}),
         treeShows("a.txt"), 300,
         [](const Work& w) {
             // The menu entry is found by its visible label, "stash the changes", so a changed
             // wording has to be changed here and in the row's arguments.
             if (const QString failed = openSourceControl(w, {QStringLiteral("scm.more"), QStringLiteral("変更をスタッシュ")}); !failed.isEmpty())
                 return failed;
             // `stash list` prints one line per stash, so one line end means exactly one: neither
             // none nor a second from a repeated action.
             if (!becomes([&] { return gitIn(w.project, {"stash", "list"}).value_or(QString()).count(u'\n') == 1; }))
                 return "the stash list holds " + gitIn(w.project, {"stash", "list"}).value_or("?");
             // The row's buttons wait for the stash's own refresh to end.
             if (const QString failed = showsText(w, "scm.bannerText", "変更をスタッシュしました", "the banner reads");
                 !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("scm.stashPop.0")); !failed.isEmpty())
                 return failed;
             // Git drops a popped stash only when it applied without conflict, so an empty list
             // also tells that the pop succeeded.
             if (!becomes([&] { return gitIn(w.project, {"stash", "list"}) == QString(); }))
                 return "the stash stayed: " + gitIn(w.project, {"stash", "list"}).value_or("?");
             // Git restores the files before it drops the stash, so the file can be read at once.
             // The whole content is compared, not just a part.
             return unless(fileOf(w.project + "/a.txt") == "a.txt changed\n", "the changes did not come back");
         }},
    };
}

} // namespace e2e
