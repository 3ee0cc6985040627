// SPDX-License-Identifier: GPL-3.0-or-later
// The end-to-end rows of the file tree, the file pickers and files made from the board.
#include "../EndToEndSupport.h"

namespace e2e {

namespace {

// A click on the control of that name, then a name typed into the field it focused and given
// with Return.
QString nameEnteredAt(const Work& w, const QString& place, const QString& name)
{
    // An empty string means success here and in the acts of the table below; other text says what
    // failed. Return is sent only once the name is typed without failure, since otherwise it would
    // go to whatever has the focus. An empty result says the name was typed, not that a file was
    // made, so both callers go on to look on disk.
    if (const QString failed = typeIntoPlace(w, place, name); !failed.isEmpty())
        return failed;
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    return QString();
}

} // namespace

// Returns the table of rows. Each entry is filled by position: a name, a step that fills the
// project folder, the program's arguments, a check that the wanted state is on screen, a number,
// and the act itself. Checks and acts return an empty string when they pass and the failure text
// when they do not. The places an act looks up by name are announced to the program as where:
// steps in its arguments, so an act that looks for a new place needs a matching step there too.
QList<Case> fileRows()
{
    return {
        {"tree-and-git-come-back-with-a-project-folder-made-again",
         committedFiles({{"a.txt", "a\n"}}),
         treeArguments({"where:" + treeRow("a.txt"), "where:" + treeRow("new.txt"), "where:scm.init", "where:scm.include.new.txt"}),
         treeShows("a.txt"), 300,
         onFocusedWindow([](const Work& w) {
             // The folder goes, with its repository, and comes back as a copy of itself.
             const QString kept = w.root + QStringLiteral("/kept");
             // The order matters: the second command runs only if the copy succeeded, so a failed
             // cp never leads to the delete. The -a option takes the hidden git folder along,
             // which the commit check at the end of this act depends on.
             if (!runs(QStringLiteral("cp"), {QStringLiteral("-a"), w.project, kept}) ||
                 !runs(QStringLiteral("rm"), {QStringLiteral("-rf"), w.project}))
                 return QStringLiteral("the project folder could not be copied aside and deleted");
             // The loss must be seen before the folder returns. Without this wait the later checks
             // could pass on rows that had never left the tree.
             if (!becomes([&] { return lastLogLine(w, treeRow("a.txt")).contains("[gone] " + treeRow("a.txt")); }))
                 return QStringLiteral("the tree kept a.txt after its folder went");
             // Counted after the row is gone and before the folder is back, so a higher count
             // later can only come from the folder made again. The space at the end keeps a longer
             // name that merely begins with a.txt out of the count.
             const int placedBefore = logCount(w, "[where] " + treeRow("a.txt") + ' ');
             // The target must not exist at this point. With the folder gone, cp makes the copy
             // under the project's own name; with it still there, cp would put the copy inside it
             // as project/kept.
             if (!runs(QStringLiteral("cp"), {QStringLiteral("-a"), kept, w.project}))
                 return QStringLiteral("the project folder could not be made again");
             // This file is in no commit, so the restored repository has a change to list. Its row
             // on the source control page shows that the page has read the repository again.
             writeTreeFile(w.project + "/new.txt", "new\n");
             // Both halves are needed: new.txt shows that the folder was listed afresh, and the
             // higher count shows that a.txt was placed again after it had gone.
             if (!becomes([&] { return whereIs(w, treeRow("new.txt")).has_value() && logCount(w, "[where] " + treeRow("a.txt") + ' ') > placedBefore; }))
                 return QStringLiteral("the tree did not come back with the folder");
             // The page shows the repository's changes, and never offers to start one.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+shift+b")}); !failed.isEmpty())
                 return failed;
             if (!becomesWithin(20, [&] { return whereIs(w, QStringLiteral("scm.include.new.txt")).has_value(); }))
                 return "the source control page did not come back; the button to start git is " +
                        lastLogLine(w, QStringLiteral("scm.init"));
             // Passes when the button was never placed, or when its latest log line says it is
             // gone. A button that showed for a while with the folder away is allowed; one that is
             // still there is not.
             if (logCount(w, QStringLiteral("[where] scm.init ")) > 0 && !lastLogLine(w, QStringLiteral("scm.init")).contains("[gone]"))
                 return QStringLiteral("the page still offers to start git over the repository");
             // The format prints just the subject of the latest commit and a newline, hence the
             // comparison with "first\n". A repository started anew over the folder would have no
             // such commit.
             return unless(gitIn(w.project, {"log", "-1", "--format=%s"}) == QStringLiteral("first\n"), "the repository lost its commit");
         })},
        {"tree-outside-files-dropped-over-xdnd-are-copied-in",
         [](const Work& w) {
             writeTreeFile(w.project + "/docs/keep.md");
             // The files to drop lie beside the project folder, not in it, so the tree has no rows
             // for them and they can only arrive by the drag.
             writeTreeFile(w.root + "/drop/a.txt", "a\n");
             writeTreeFile(w.root + "/drop/b.txt", "b\n");
         },
         treeArguments({"where:" + treeRow("docs"), "where:" + treeRow("docs/a.txt"), "where:navigator.conflict.keepBoth"}),
         [](const Work& w) { return unless(whereIs(w, treeRow("docs")).has_value(), "no docs row"); }, 300,
         [](const Work& w) {
             QProcess source;
             // The source is a process of its own, so the drop passes between two programs as it
             // would from a file manager. Both paths go to the one source, and a single drag is
             // expected to deliver both files.
             source.start(wexly::build::program("e2e_drag_source"), {w.root + "/drop/a.txt", w.root + "/drop/b.txt"});
             if (!source.waitForStarted(5000))
                 return QStringLiteral("the drag source did not start");
             // Runs on each return below, early failures included. It is declared after the
             // process object, so it is destroyed first: the program is killed and waited for
             // before QProcess itself goes away.
             const auto stop = qScopeGuard([&] {
                 source.kill();
                 source.waitForFinished(2000);
             });
             // A started process need not have a window yet, and the drag has to begin on one.
             if (!becomes([] { return !visibleWindows(QStringLiteral("drag-source")).isEmpty(); }))
                 return QStringLiteral("the drag source shows no window");
             if (const QString failed = dragFromOutside(w, source, QStringLiteral("docs")); !failed.isEmpty())
                 return failed;
             // The contents are compared, not just the names, because a file exists on disk before
             // its bytes are written. The wait goes on until both copies are complete.
             if (!becomes([&] { return readAll(w.project + "/docs/a.txt") == "a\n" && readAll(w.project + "/docs/b.txt") == "b\n"; }))
                 return QStringLiteral("the dropped files were not copied into docs");
             // The drop must copy and not move, so the original still has to be there with its
             // text.
             if (readAll(w.root + "/drop/a.txt") != "a\n")
                 return QStringLiteral("the outside file was touched");
             // After the drop the folder's row should show as open and the first dropped file as
             // selected. The second drag below counts on this state, as it lands on the row of an
             // open folder.
             if (!becomes([&] { return rowShows(w, "docs", "open") && rowShows(w, "docs/a.txt", "selected"); }))
                 return "docs shows " + shownBy(w, treeRow("docs")).value_or("nothing") + " and a.txt " +
                        shownBy(w, treeRow("docs/a.txt")).value_or("nothing");
             // Again onto the open folder's row: the names clash.
             if (const QString failed = dragFromOutside(w, source, QStringLiteral("docs")); !failed.isEmpty())
                 return failed;
             // One click has to settle both clashes: the check below expects a second copy of
             // a.txt and of b.txt, and no further question is answered.
             if (const QString failed = clickPlace(w, QStringLiteral("navigator.conflict.keepBoth")); !failed.isEmpty())
                 return failed;
             // The number goes before the extension, so a.txt gives "a 2.txt" and b.txt gives "b
             // 2.txt".
             return unless(becomes([&] { return readAll(w.project + "/docs/a 2.txt") == "a\n" && readAll(w.project + "/docs/b 2.txt") == "b\n"; }),
                           QStringLiteral("keeping both did not copy a 2.txt and b 2.txt"));
         }},
        {"tree-keys-typed-while-a-file-opens-reach-it",
         [](const Work& w) {
             // Big enough that its open takes a while.
             writeTreeFile(w.project + "/a-first.txt", "x\n" + QByteArray("int padding = 0; // a line of a big file\n").repeated(300000));
             // The script opens this file first, so an editor is already there that could wrongly
             // take the keys while the big file is still being read.
             writeTreeFile(w.project + "/b.txt", "b\n");
             // The names are padded to four digits, from f0000.txt to f2999.txt. The text typed
             // later, f0999, is therefore also the stem of one of these files.
             for (int i = 0; i < 3000; ++i)
                 writeTreeFile(w.project + QStringLiteral("/many/f%1.txt").arg(i, 4, 10, QLatin1Char('0')));
         },
         // In the editor already, where one click on a file row opens it.
         treeArguments({"editor", "openFile:b.txt", "where:" + treeRow("a-first.txt")}) + QStringList{"--trace", "editor"},
         treeShows("a-first.txt"), 300,
         [](const Work& w) {
             if (const QString failed = pressKeys(w, {}); !failed.isEmpty())
                 return failed;
             // The row is awaited first because the click and the typing go out in a single
             // xdotool command, with no step between them at which a failure could be noticed.
             const std::optional<QRect> row = waitForPlace(w, treeRow("a-first.txt"));
             if (!row)
                 return QStringLiteral("no a-first.txt row on the screen");
             // The log may already hold key lines, so only the growth from here on is counted.
             const int keysBefore = logCount(w, "[trace:editor] key");
             // The keys follow the click at once, as a quick hand's do, while the file still opens.
             if (!xdotool(QStringList{QStringLiteral("mousemove")} + point(row->center()) +
                          QStringList{QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("type"), QStringLiteral("--delay"),
                                      QStringLiteral("10"), QStringLiteral("f0999")}))
                 return QStringLiteral("xdotool could not click the row and type");
             // Saved once the five typed keys reached an editor: the file's, once it is read.
             if (!becomes([&] { return logCount(w, "[trace:editor] key") - keysBefore >= 5; }))
                 return QStringLiteral("%1 of the 5 typed keys reached an editor").arg(logCount(w, "[trace:editor] key") - keysBefore);
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+s")}); !failed.isEmpty())
                 return failed;
             // The file starts with "x" on a line of its own, so five keys typed at its very
             // beginning give "f0999x" and then the first padding line. A lost key, a changed
             // order or keys that went to b.txt would all break this prefix. The failure text
             // quotes just the first 20 bytes of a file of some 12 million.
             return unless(becomes([&] { return projectFile(w, "a-first.txt").startsWith("f0999x\nint padding"); }),
                           "the file begins " + QString::fromUtf8(projectFile(w, "a-first.txt").left(20)).toHtmlEscaped());
         }},
        {"tree-row-of-a-name-that-is-no-utf8-opens-and-switches-by-click",
         [](const Work& w) {
             // These two have ordinary names, so their rows can be looked up. They mark the place
             // of the odd file between them, whose row is never asked for by name.
             writeTreeFile(w.project + "/a.txt", "a\n");
             writeTreeFile(w.project + "/c.txt", "c\n");
             // Between them in the tree: a name whose bytes are no UTF-8.
             if (FILE* file = std::fopen((QFile::encodeName(w.project) + "/b\xff.txt").constData(), "wb")) {
                 // The C functions take the path as raw bytes: the project's path is encoded first
                 // and the odd byte joined on after, so it never passes through a QString. The
                 // escape ends at the dot, which is no hex digit.
                 std::fputs("odd\n", file);
                 std::fclose(file);
             }
         },
         treeArguments({"editor", "where:" + treeRow("a.txt"), "where:" + treeRow("c.txt")}),
         treeShows("c.txt"), 300,
         [](const Work& w) {
             // The run's folder is removed by names Qt reads as UTF-8: the odd one goes here.
             const auto removeOdd = qScopeGuard([&] { ::unlink((QFile::encodeName(w.project) + "/b\xff.txt").constData()); });
             // Reads the odd file by its raw name. A file that cannot be opened gives an empty
             // array, which matches none of the expected contents, so a wait around this simply
             // goes on. At most 64 bytes are read, and the longest text expected here is the six
             // bytes of "ZYodd\n".
             const auto oddBytes = [&] {
                 QByteArray bytes;
                 if (FILE* file = std::fopen((QFile::encodeName(w.project) + "/b\xff.txt").constData(), "rb")) {
                     char buffer[64];
                     // The length comes from fread's count, since the buffer has no terminating
                     // zero.
                     bytes = QByteArray(buffer, qsizetype(std::fread(buffer, 1, sizeof buffer, file)));
                     std::fclose(file);
                 }
                 return bytes;
             };
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             const std::optional<QRect> a = waitForPlace(w, treeRow("a.txt")), c = waitForPlace(w, treeRow("c.txt"));
             if (!a || !c)
                 return QStringLiteral("the a.txt and c.txt rows never held still");
             // The middle between the two neighbours' centres is the centre of the row between
             // them: with a.txt at y 100 and c.txt at y 148, it is y 124. This holds only while
             // exactly one row lies between them, so another file sorting there would break the
             // click.
             const QPoint odd = (a->center() + c->center()) / 2;
             // One click opens it and the keys land in it; a click on a.txt, then a double
             // click on it, come back to its tab.
             if (!clickWith(odd))
                 return QStringLiteral("xdotool could not click the odd row");
             // The letter is saved at once, so the disk can tell where it went: "odd" becomes
             // "Zodd" only if the click opened the odd file and gave its editor the keys.
             if (const QString failed = pressKeys(w, {QStringLiteral("Z"), QStringLiteral("ctrl+s")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return oddBytes() == "Zodd\n"; }))
                 return "a click on the odd row did not open it: it holds " + QString::fromUtf8(oddBytes()).toHtmlEscaped();
             // Nothing is typed into a.txt. The click just makes it the current file, so that the
             // double click has something to switch away from.
             if (!clickWith(a->center()))
                 return QStringLiteral("xdotool could not click a.txt");
             // Both clicks come from one xdotool command, so they follow each other closely enough
             // to count as a double click.
             if (!xdotool(QStringList{QStringLiteral("mousemove")} + point(odd) +
                          QStringList{QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")}))
                 return QStringLiteral("xdotool could not double-click the odd row");
             (void)inputHandledIn(w);
             // The caret should still stand behind the Z in the tab that was left open, which
             // makes the text "ZYodd". With the caret back at the start it would read "YZodd" and
             // the check would fail.
             if (const QString failed = pressKeys(w, {QStringLiteral("Y"), QStringLiteral("ctrl+s")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return oddBytes() == "ZYodd\n"; }))
                 return "a double click on the odd row did not switch back to it: it holds " +
                        QString::fromUtf8(oddBytes()).toHtmlEscaped() + ", a.txt " + QString::fromUtf8(readAll(w.project + "/a.txt"));
             // a.txt was the current file just before the double click, so it is where the Y would
             // have landed had the switch not happened.
             return unless(readAll(w.project + "/a.txt") == "a\n", "a.txt took keys meant for the odd file");
         }},
        {"tree-create-file-from-the-row-menu",
         [](const Work& w) { QDir().mkpath(w.project + "/docs"); },
         treeArguments({"where:" + treeRow("docs"), "where:新しいファイル", "where:" + treeRow("docs/report.md")}),
         treeShows("docs"), 300,
         onFocusedWindow([](const Work& w) {
             // Button 3 opens the row's menu. The new file is expected inside the folder whose row
             // was clicked, which is why the checks look for docs/report.md.
             if (const QString failed = clickRow(w, "docs", 3); !failed.isEmpty())
                 return failed;
             // The menu entry is found by the label it shows, so a changed label needs the same
             // change here and in the where: step above.
             if (const QString failed = nameEnteredAt(w, QStringLiteral("新しいファイル"), QStringLiteral("report.md")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return QFileInfo(w.project + "/docs/report.md").isFile(); }))
                 return QStringLiteral("no docs/report.md on disk");
             // The file must be selected in the tree and have a tab as well. Both are asked in one
             // wait, since the two may show up at different moments after the file is on disk.
             return unless(becomes([&] { return rowShows(w, "docs/report.md", "selected") && rowShows(w, "docs/report.md", "tab"); }),
                           "the new row shows " + shownBy(w, treeRow("docs/report.md")).value_or("nothing") +
                               ", not selected with its tab");
         })},
        {"tree-rename-inline-then-press-another-row",
         [](const Work& w) {
             // The names are chosen for their order. Before the rename other.md stands above
             // report.md; as notes.md the renamed file sorts above other.md and pushes it down one
             // row, under the very press that ends the rename.
             writeTreeFile(w.project + "/docs/other.md");
             writeTreeFile(w.project + "/docs/report.md", "kept\n");
         },
         treeArguments({"expand:docs", "where:" + treeRow("docs/report.md"), "where:" + treeRow("docs/other.md"),
                        "where:名前を変更"}),
         [](const Work& w) { return unless(whereIs(w, treeRow("docs/report.md")).has_value(), "no report.md row"); }, 300,
         onFocusedWindow([](const Work& w) {
             if (const QString failed = clickRow(w, "docs/report.md", 3); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("名前を変更")); !failed.isEmpty())
                 return failed;
             // Selects the whole old name, extension included, so that the typed notes.md replaces
             // it and is not added to it.
             xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
             if (const QString failed = typeIntoFocus("notes.md"); !failed.isEmpty())
                 return failed;
             // The other row, where it was before the rename moved it.
             if (const QString failed = clickRow(w, "docs/other.md"); !failed.isEmpty())
                 return failed;
             // No Return was sent: the press on the other row alone has to complete the rename.
             // The old text under the new name shows that the file was renamed and not made empty.
             if (!becomes([&] { return readAll(w.project + "/docs/notes.md") == "kept\n"; }))
                 return QStringLiteral("docs/report.md was not renamed to notes.md");
             if (QFileInfo::exists(w.project + "/docs/report.md"))
                 return QStringLiteral("docs/report.md is still there");
             // The press did two things at once. Although the rows shifted as the rename took
             // effect, the selection must end on the row that was pressed and not on the one that
             // slid into its place.
             return unless(becomes([&] { return rowShows(w, "docs/other.md", "selected"); }),
                           "the pressed row shows " + shownBy(w, treeRow("docs/other.md")).value_or("nothing"));
         })},
        {"tree-drag-springs-a-folder-open-and-moves-the-file",
         [](const Work& w) {
             // a.md is opened by the script, so its tab can be followed through the move. The file
             // in docs/sub is there so that both nested folders exist.
             writeTreeFile(w.project + "/a.md", "moved\n");
             writeTreeFile(w.project + "/docs/sub/keep.txt");
         },
         treeArguments({"openFile:a.md", "where:" + treeRow("a.md"), "where:" + treeRow("docs"),
                        "where:" + treeRow("docs/sub"), "where:" + treeRow("docs/sub/a.md")}),
         [](const Work& w) { return unless(whereIs(w, treeRow("a.md")).has_value(), "no a.md row"); }, 300,
         onFocusedWindow([](const Work& w) {
             // The rows can still move down together as the window settles (a row shown above
             // them); a press at a place they left would drag the folder instead.
             std::optional<QRect> file;
             std::optional<QRect> docs;
             // Each try takes both places, waits 700 ms and takes them again, and ends only when
             // neither has changed. An empty second reading fails as well, so both places hold a
             // value after this.
             if (!becomes([&] {
                     const std::optional<QRect> fileBefore = waitForPlace(w, treeRow("a.md"));
                     const std::optional<QRect> docsBefore = waitForPlace(w, treeRow("docs"));
                     QThread::msleep(700);
                     file = whereIs(w, treeRow("a.md"));
                     docs = whereIs(w, treeRow("docs"));
                     return file && docs && fileBefore == file && docsBefore == docs;
                 }))
                 return QStringLiteral("the rows are not on the screen or never hold still");
             // From the mousedown to the mouseup further down the button stays pressed, even
             // though each xdotool process ends. Nothing between them may return early, or the
             // button would still be down for whatever runs next.
             xdotool({QStringLiteral("mousemove"), QString::number(file->center().x()), QString::number(file->center().y())});
             xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
             glideTo(file->center(), docs->center());
             // Held over the closed folder: it opens after 0.7 s. A fixed wait: what is checked is
             // that nothing opens sooner, and no event marks a moment before the spring's.
             QThread::msleep(300);
             // Looked at after 300 ms, well short of the 700 ms the folder should take. The answer
             // is kept and judged only after the button is released.
             const bool openEarly = rowShows(w, "docs", "open");
             const bool opened = becomes([&] { return rowShows(w, "docs", "open"); });
             // The inner row can be on screen only once docs is open, so it is not waited for when
             // the folder stayed shut. If it is missing, the glide is skipped and the button is
             // still released.
             const std::optional<QRect> sub = opened ? waitForPlace(w, treeRow("docs/sub")) : std::nullopt;
             if (sub)
                 glideTo(docs->center(), sub->center());
             // A short rest on the inner folder before letting go, so that the last movement can
             // take effect before the drop.
             QThread::msleep(200);
             xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
             if (openEarly)
                 return QStringLiteral("docs opened before 0.7 s");
             if (!opened || !sub)
                 return QStringLiteral("docs did not spring open under the held drag");
             if (!becomes([&] { return readAll(w.project + "/docs/sub/a.md") == "moved\n"; }))
                 return QStringLiteral("a.md was not moved into docs/sub");
             // The file now being in docs/sub is not enough: a copy would have left this one
             // behind.
             if (QFileInfo::exists(w.project + "/a.md"))
                 return QStringLiteral("a.md is still at the root");
             // The file was open before the drag. Its tab has to belong to the new path, which
             // shows as the tab mark on the moved row.
             return unless(becomes([&] { return rowShows(w, "docs/sub/a.md", "tab"); }),
                           "the open tab did not follow the move: the row shows " +
                               shownBy(w, treeRow("docs/sub/a.md")).value_or("nothing"));
         })},
        {"tree-trash-from-the-row-menu",
         [](const Work& w) { writeTreeFile(w.project + "/docs/gone.md", "bye\n"); },
         treeArguments({"expand:docs", "where:" + treeRow("docs/gone.md"), "where:ゴミ箱に入れる",
                        "where:navigator.trash.confirm"}),
         [](const Work& w) { return unless(whereIs(w, treeRow("docs/gone.md")).has_value(), "no gone.md row"); }, 300,
         onFocusedWindow([](const Work& w) {
             // A plain click first makes the file the selected row, so the removal is tried on a
             // selected file. The right click after it opens the menu.
             if (const QString failed = clickRow(w, "docs/gone.md"); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickRow(w, "docs/gone.md", 3); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("ゴミ箱に入れる")); !failed.isEmpty())
                 return failed;
             // One look and no wait: choosing the menu entry should only raise the question, so
             // the file must still be there at this moment.
             if (QFileInfo::exists(w.project + "/docs/gone.md") == false)
                 return QStringLiteral("the file went before the question was answered");
             if (const QString failed = clickPlace(w, QStringLiteral("navigator.trash.confirm")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return !QFileInfo::exists(w.project + "/docs/gone.md"); }))
                 return QStringLiteral("docs/gone.md is still in the project");
             // This listing serves the failure text alone. Whether the row passes is decided by
             // the file in the trash folder under the run's own data folder.
             const std::optional<QString> listed = outputOf(QStringLiteral("gio"), {QStringLiteral("list"), QStringLiteral("trash://")});
             // The trash keeps a removed file under Trash/files by its name. Comparing the text
             // shows that gone.md was moved there whole.
             const bool inTrash = readAll(w.root + "/data/Trash/files/gone.md") == "bye\n";
             if (!inTrash)
                 return "gone.md is not in the test home's trash; gio lists " + listed.value_or("nothing");
             return unless(!rowShows(w, "docs", "selected"), "the folder took the selection");
         })},
        {"tree-copy-and-paste-files-through-the-clipboard",
         [](const Work& w) {
             // Three places for two directions: a file in the project to copy out, an empty folder
             // to paste into, and a file outside the project to bring in.
             writeTreeFile(w.project + "/docs/a.md", "a\n");
             QDir().mkpath(w.project + "/in");
             writeTreeFile(w.root + "/outside.txt", "outside\n");
         },
         treeArguments({"expand:docs", "where:" + treeRow("docs/a.md"), "where:" + treeRow("in")}),
         [](const Work& w) { return unless(whereIs(w, treeRow("docs/a.md")).has_value(), "no a.md row"); }, 300,
         onFocusedWindow([](const Work& w) {
             if (const QString failed = clickRow(w, "docs/a.md"); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+c")}); !failed.isEmpty())
                 return failed;
             const QString url = QUrl::fromLocalFile(w.project + "/docs/a.md").toString();
             // The clipboard is read from outside the program, so this is what another program
             // would receive. Entries of this format end in a line break, which trimming removes
             // before the comparison with the file's URL.
             if (!becomes([&] { return clipboardOf(QStringLiteral("text/uri-list")).value_or(QString()).trimmed() == url; }))
                 return "the clipboard holds " + clipboardOf(QStringLiteral("text/uri-list")).value_or("nothing") + ", not " + url;
             QProcess put;
             // xclip takes over the clipboard and replaces the copied a.md. The paste below can
             // therefore bring in only outside.txt.
             put.start(QStringLiteral("xclip"), {QStringLiteral("-i"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                 QStringLiteral("-t"), QStringLiteral("text/uri-list")});
             put.write(QUrl::fromLocalFile(w.root + "/outside.txt").toString().toUtf8() + "\r\n");
             // xclip reads its input to the end before it offers it. Without closing the channel
             // it would go on reading and the wait below would run out.
             put.closeWriteChannel();
             // Once it has its input, xclip leaves a copy of itself in the background to serve the
             // clipboard and the started process ends, so its end means the file is ready to
             // paste.
             if (!put.waitForFinished(10000))
                 return QStringLiteral("xclip did not take the outside file");
             // The click selects the folder and moves the focus to the tree, which makes it the
             // target of the paste.
             if (const QString failed = clickRow(w, "in"); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+v")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return readAll(w.project + "/in/outside.txt") == "outside\n"; }),
                           "the outside file was not pasted into the folder");
         })},
        {"navigator-pills-toggle-pages-and-board-rows-switch-and-rename",
         projectFiles({{"notes.txt", "x\n"}}),
         treeArguments({"watchFocus", "where:" + treeRow("notes.txt"), "where:navigator.switch.search",
                        "where:navigator.newBoard", "where:navigator.board.はじめてのボード", "where:navigator.board.ボード 2",
                        "where:navigator.board.計画", "where:navigator.nameEntry.field"}),
         treeShows("notes.txt"), 300,
         onFocusedWindow([](const Work& w) {
             // The search pill shows the search page with its field focused; a second click returns to the tree.
             if (const QString failed = clickPlace(w, QStringLiteral("navigator.switch.search")); !failed.isEmpty())
                 return failed;
             // The latest focus line must end with the field's full name, so focus resting on the
             // pill itself does not pass.
             if (!becomes([&] { return lastLogLine(w, "[focus] ").endsWith(u"[focus] navigator.search.field"); }))
                 return "the search pill did not focus the search field: " + lastLogLine(w, "[focus] ");
             if (const QString failed = clickPlace(w, QStringLiteral("navigator.switch.search")); !failed.isEmpty())
                 return failed;
             // Looks for no focus on the search page. The pill's own name,
             // navigator.switch.search, does not contain navigator.search, so focus left on the
             // pill is accepted.
             if (!becomes([&] { return !lastLogLine(w, "[focus] ").contains(u"navigator.search"); }))
                 return "a second click on the search pill left the search page: " + lastLogLine(w, "[focus] ");
             // A second board, then a click on the first row opens the first board again.
             if (!waitForPlace(w, QStringLiteral("navigator.board.はじめてのボード")))
                 return QStringLiteral("the boards section lists no はじめてのボード");
             if (const QString failed = clickPlace(w, QStringLiteral("navigator.newBoard")); !failed.isEmpty())
                 return failed;
             // A new board is expected to be open at once under the next free name: with はじめてのボード
             // as the first, it is ボード 2.
             if (!becomes([&] { return shownBy(w, QStringLiteral("navigator.board.ボード 2")) == u"selected"; }))
                 return QStringLiteral("the new board ボード 2 was not listed open");
             // The new board is the open one now, so this click has a real switch to make, and the
             // double click below then starts from a row that is not open.
             if (const QString failed = clickPlace(w, QStringLiteral("navigator.board.はじめてのボード")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return shownBy(w, QStringLiteral("navigator.board.はじめてのボード")) == u"selected"; }))
                 return QStringLiteral("a click on はじめてのボード did not open it");
             // A double click on the other row opens it and its name entry.
             const std::optional<QRect> second = waitForPlace(w, QStringLiteral("navigator.board.ボード 2"));
             if (!second)
                 return QStringLiteral("ボード 2 is no longer listed");
             xdotool(QStringList{QStringLiteral("mousemove"), QString::number(second->center().x()), QString::number(second->center().y()),
                                 QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
             if (!becomes([&] { return lastLogLine(w, "[focus] ").endsWith(u"[focus] navigator.nameEntry.field"); }))
                 return "a double click opened no name entry: " + lastLogLine(w, "[focus] ");
             // Selects the old name, so that 計画 replaces ボード 2 and is not added to it.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+a")}); !failed.isEmpty())
                 return failed;
             if (const QString failed = typeIntoFocus(QStringLiteral("計画")); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return shownBy(w, QStringLiteral("navigator.board.計画")) == u"selected"; }))
                 return QStringLiteral("the renamed board 計画 is not listed open");
             // The list shows the new name first; this goes on until the name has reached a board
             // file on disk too.
             return unless(becomes([&] { return boardFileHolds(w, {QStringLiteral("計画")}); }), "no board file is named 計画");
         })},
        {"tree-headers-and-menus-create-in-the-root-copy-its-path-and-make-a-board",
         [](const Work& w) { writeTreeFile(w.project + "/docs/a.md"); },
         treeArguments({"expand:docs", "where:" + treeRow("docs/a.md"), "where:navigator.newFile", "where:navigator.files",
                        "where:navigator.list", "where:新しいフォルダ", "where:パスをコピー", "where:新しいボード",
                        "where:navigator.board.ボード 2", "where:" + treeRow("root.md"), "where:" + treeRow("made")}),
         treeShows("docs/a.md"), 300,
         onFocusedWindow([](const Work& w) {
             // Right-clicks a point on the screen and returns an empty string or a failure. The
             // name is used for the failure text only. The header and the empty area are not file
             // rows, so clickRow cannot be used for them.
             const auto rightClick = [&](const QString& name, QPoint at) {
                 return unless(xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                        QStringLiteral("click"), QStringLiteral("3")}),
                               "xdotool could not right-click " + name);
             };
             // The header's button creates in the root although a file in docs is selected.
             if (const QString failed = clickRow(w, "docs/a.md"); !failed.isEmpty())
                 return failed;
             if (const QString failed = nameEnteredAt(w, QStringLiteral("navigator.newFile"), QStringLiteral("root.md")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return QFileInfo(w.project + "/root.md").isFile(); }))
                 return QStringLiteral("the header's new-file button made no root.md in the root");
             // Asked only after root.md has appeared in the root, so one look is enough to see
             // that no second file went into docs.
             if (QFileInfo::exists(w.project + "/docs/root.md"))
                 return QStringLiteral("the header's new-file button created in the selected folder");
             // The header's menu: a folder in the root, then its path on the clipboard.
             const std::optional<QRect> header = waitForPlace(w, QStringLiteral("navigator.files"));
             if (!header)
                 return QStringLiteral("no files header on the screen");
             if (const QString failed = rightClick(QStringLiteral("the files header"), header->center()); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("新しいフォルダ")); !failed.isEmpty())
                 return "the files header's menu: " + failed;
             // The menu entry has already put the focus into the name field, so the text goes to
             // the focus and no place is clicked first.
             if (const QString failed = typeIntoFocus("made"); !failed.isEmpty())
                 return failed;
             xdotool({QStringLiteral("key"), QStringLiteral("Return")});
             if (!becomes([&] { return QFileInfo(w.project + "/made").isDir(); }))
                 return QStringLiteral("the files header's menu made no folder in the root");
             if (const QString failed = rightClick(QStringLiteral("the files header"), header->center()); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("パスをコピー")); !failed.isEmpty())
                 return "the files header's menu: " + failed;
             // The temporary folder may be reached through a symbolic link, so the path can be
             // spelled in two right ways. The copied text passes if it equals either the resolved
             // path or the one the run was given.
             const QString root = QFileInfo(w.project).canonicalFilePath();
             if (!becomes([&] {
                     const QString copied = clipboardOf(QStringLiteral("text/plain")).value_or(QString()).trimmed();
                     return copied == root || copied == w.project;
                 }))
                 return "the clipboard holds " + clipboardOf(QStringLiteral("text/plain")).value_or("nothing") + ", not " + root;
             // The path is to be copied as text. With a file URL beside it, a later paste could be
             // taken for a copied file.
             if (clipboardOf(QStringLiteral("text/uri-list")).value_or(QString()).contains(u"file:"))
                 return QStringLiteral("パスをコピー left a file URL on the clipboard");
             // The empty area below the rows: a new board, opened at once.
             const std::optional<QRect> list = waitForPlace(w, QStringLiteral("navigator.list"));
             if (!list)
                 return QStringLiteral("no file list on the screen");
             // A point 12 pixels above the list's lower edge, half way across. With the few rows
             // of this project it lies below the last one, so the click meets the empty area and
             // not a file.
             if (const QString failed = rightClick(QStringLiteral("the empty list"), QPoint(list->center().x(), list->bottom() - 12));
                 !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("新しいボード")); !failed.isEmpty())
                 return "the empty area's menu: " + failed;
             return unless(becomes([&] { return shownBy(w, QStringLiteral("navigator.board.ボード 2")) == u"selected"; }),
                           "the empty area's new board is not listed open: " +
                               shownBy(w, QStringLiteral("navigator.board.ボード 2")).value_or("not listed"));
         })},
        {"board-files-a-copied-deck-pasted-into-a-tree-folder-becomes-its-pdf",
         [](const Work& w) {
             // Each item has its number, then its left, top, width and height, and at the end the
             // number of the item it lies in: the slide is in deck 1 and the note in slide 2. The
             // deck reaches to (800, 500) and the slide to (620, 430), so the click at (720, 460)
             // below meets the deck alone.
             board({{1, {100, 100, 700, 400}, {{"deck", true}}, "frame"},
                    {2, {140, 160, 480, 270}, {{"slide", "16:9"}}, "frame", 1},
                    {21, {180, 200, 200, 100}, {{"text", "売上の見通し"}}, "note", 2}})(w);
             QDir().mkpath(w.project + "/docs");
         },
         treeArguments({"where:canvas", "watchViewport", "where:" + treeRow("docs")}),
         [](const Work& w) {
             // The act needs both: the viewport to turn board positions into screen points, and
             // the folder's row to paste onto.
             return unless(viewport(w).has_value() && whereIs(w, treeRow("docs")).has_value(), "no canvas or docs row");
         },
         300,
         onFocusedCanvas([](const Work& w, const View& v) {
             // The deck's own area beside its slide selects the deck; Ctrl+C copies it.
             if (!clickWith(v.at(720, 460)))
                 return QStringLiteral("xdotool could not click the deck");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+c")}); !failed.isEmpty())
                 return failed;
             // Waiting for the program's own clipboard format makes sure that the copy is done
             // before the click on the tree takes the focus from the board.
             if (!becomes([] { return clipboardOf(QStringLiteral("io.wexly.Wexly.nodes")).has_value(); }))
                 return QStringLiteral("the clipboard holds no board items");
             // The same Ctrl+V must now go to the tree. This click gives it the focus and names
             // the folder that should receive the file.
             if (const QString failed = clickRow(w, "docs"); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+v")}); !failed.isEmpty())
                 return failed;
             const QString path = w.project + QStringLiteral("/docs/資料.pdf");
             // pdfinfo prints a page count only for a file it can read as a PDF, so a missing or
             // half-written file keeps the wait going.
             if (!becomesWithin(30, [&] { return outputOf(QStringLiteral("pdfinfo"), {path}).value_or(QString()).contains(QStringLiteral("Pages:")); }))
                 return "docs holds no 資料.pdf: " + QDir(w.project + "/docs").entryList(QDir::Files).join(u',');
             return onePageSlidePdfHolds(path, QStringLiteral("売上の見通し"), "the PDF is not the deck's one slide: ");
         })},
        {"board-files-a-table-and-a-note-dragged-onto-a-tree-folder-become-csv-and-markdown",
         [](const Work& w) {
             // Right of the open navigator, which floats over the canvas's left side.
             board({{1, {500, 100, 240, 120}, {{"title", "表"}, {"cells", QJsonArray{QJsonArray{"月", "売上"}, QJsonArray{"1月", "10"}}}}, "table"},
                    {2, {500, 300, 160, 120}, {{"text", "次回の議題"}}, "note"}})(w);
             QDir().mkpath(w.project + "/docs");
         },
         treeArguments({"where:canvas", "watchViewport", "where:" + treeRow("docs"), "where:" + treeRow("docs/次回の議題.md")}),
         [](const Work& w) {
             return unless(viewport(w).has_value() && whereIs(w, treeRow("docs")).has_value(), "no canvas or docs row");
         },
         300,
         onFocusedCanvas([](const Work& w, const View& v) {
             // A marquee from the bare board around both, then the note carried onto docs.
             if (!pressAndCarry(v.at(460, 60), v.at(760, 460)) || !releaseButton())
                 return QStringLiteral("xdotool could not draw the marquee");
             // The marquee before this ran from (460, 60) to (760, 460). The table spans 500 to
             // 740 across and 100 to 220 down, the note 500 to 660 and 300 to 420, so both lie
             // wholly inside. The drag below then starts at (580, 360), the middle of the note,
             // and carries the pair.
             const std::optional<QRect> docs = waitForPlace(w, treeRow("docs"));
             if (!docs)
                 return QStringLiteral("no docs row on the screen");
             // Ctrl, taken once the drag is under way, arms the drop onto the folder.
             if (!pressAndCarry(v.at(580, 360), v.at(420, 360)) || !xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl")}))
                 return QStringLiteral("xdotool could not drag the items");
             // Twelve equal steps from where the first carry ended to the middle of the folder's
             // row. If the row lies 360 pixels to the left, each step is 30. Counting starts at 1
             // because the pointer is already at the start, and the twelfth step lands exactly on
             // the row.
             for (int i = 1; i <= 12; ++i)
                 moveTo(v.at(420, 360) + (docs->center() - v.at(420, 360)) * i / 12);
             QThread::msleep(300);
             // Ctrl has been down since the keydown above, so it is named here along with the
             // release of the button.
             if (!releaseButton({QStringLiteral("ctrl")}))
                 return QStringLiteral("xdotool could not drop the items");
             const QString csv = w.project + QStringLiteral("/docs/表.csv");
             // The table's file takes its name from the title and the note's from its text. One
             // drop has to make both.
             if (!becomes([&] { return QFile::exists(csv) && QFile::exists(w.project + "/docs/次回の議題.md"); }))
                 return "docs holds " + QDir(w.project + "/docs").entryList(QDir::Files).join(u',');
             // The whole file is compared byte by byte: three bytes that mark it as UTF-8, then
             // the rows with commas between the cells and a carriage return and line feed after
             // each row, the last one included.
             if (readAll(csv) != QByteArray("\xEF\xBB\xBF月,売上\r\n1月,10\r\n"))
                 return "the CSV holds " + QString::fromUtf8(readAll(csv));
             return unless(becomes([&] { return rowShows(w, "docs/次回の議題.md", "selected"); }),
                           "the first written file is not selected: " + shownBy(w, treeRow("docs/次回の議題.md")).value_or("nothing"));
         })},
        {"file-picker-over-the-start-panel-and-the-palette-find-a-file-past-the-first-thousands",
         [](const Work& w) {
             // More files than a bounded walk reaches before the one looked for, last in the tree.
             for (int i = 0; i < 8100; ++i)
                 writeTreeFile(w.project + QStringLiteral("/a/f%1.txt").arg(i, 4, 10, QLatin1Char('0')));
             writeTreeFile(w.project + "/zz/needle-report.md", "needle\n");
         },
         {"--project", "{project}", "--script",
          "closePanels,where:canvas,watchViewport,watchOrigin,where:filePicker.search,where:filePicker.row.zz/needle-report.md,"
          "where:editor.tab.zz/needle-report.md"},
         [](const Work& w) { return unless(lastLogLine(w, "[origin] ").contains("shown=true"), "the start panel never showed"); },
         300,
         onFocusedWindow([](const Work& w) {
             // The picker opened over the start panel takes the keys typed next and the click on its row.
             if (const QString failed = paletteRun(w, QStringLiteral("道具：ファイル")); !failed.isEmpty())
                 return failed;
             if (const QString failed = typeIntoField(w, QStringLiteral("filePicker.search"), QStringLiteral("needle"), "「道具：ファイル」 opened no file picker");
                 !failed.isEmpty())
                 return failed;
             // The row's place carries the path inside the project, so a file of the same name in
             // another folder would not do.
             const std::optional<QRect> row = waitForPlace(w, QStringLiteral("filePicker.row.zz/needle-report.md"));
             if (!row)
                 return "the picker found no zz/needle-report.md; the start panel says " + lastLogLine(w, "[origin] ");
             if (!clickWith(row->center()))
                 return QStringLiteral("xdotool could not click the row");
             // The picker closes when a row is taken, so its search field must be logged as gone.
             // If the start panel had caught the click instead, the field would still be there.
             if (!becomes([&] { return lastLogLine(w, "filePicker.search").contains("[gone] filePicker.search"); }))
                 return "a click on the picker's row did not take it: the start panel says " + lastLogLine(w, "[origin] ");
             // Picking a file in the picker leaves it held for placing on the board. Escape lets
             // go of it before the palette is opened.
             if (!xdotool({QStringLiteral("key"), QStringLiteral("Escape")}))
                 return QStringLiteral("xdotool could not press Escape");
             // The palette finds it too, and opens it.
             if (const QString failed = paletteRun(w, QStringLiteral("needle-report")); !failed.isEmpty())
                 return failed;
             // The pick above was let go without being placed, so an editor tab for this file can
             // only come from the palette.
             return unless(becomes([&] { return whereIs(w, QStringLiteral("editor.tab.zz/needle-report.md")).has_value(); }),
                           QStringLiteral("the palette did not open zz/needle-report.md"));
         })},
        {"file-palette-picks-two-files-and-places-them-as-two-cards",
         [](const Work& w) {
             // The note takes up 900 to 1060 across and 600 to 720 down, away from the points
             // clicked below, which are all on the bare board.
             board({{1, {900, 600, 160, 120}, {{"text", "ここ"}}, "note"}})(w);
             // The first two names share the letters "alp" that are typed into the search, and the
             // third does not contain them.
             writeTreeFile(w.project + "/docs/alpha.md");
             writeTreeFile(w.project + "/docs/alpine.md");
             writeTreeFile(w.project + "/src/other.txt");
         },
         {"--project", "{project}", "--script",
          "closePanels,where:canvas,watchViewport,where:filePicker.search,where:filePicker.row.docs/alpha.md,"
          "where:filePicker.row.docs/alpine.md,where:filePicker.footer,where:filePicker.list,where:placementGhost"},
         canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             // A click on the bare board gives the canvas the focus, so the plain letter d that
             // follows is taken as a shortcut.
             if (!focusProject(w) || !clickWith(v.at(300, 300)))
                 return QStringLiteral("xdotool could not click the canvas");
             if (const QString failed = pressKeys(w, {QStringLiteral("d")}); !failed.isEmpty())
                 return failed;
             if (const QString failed = typeIntoField(w, QStringLiteral("filePicker.search"), QStringLiteral("alp"), "d opened no file palette");
                 !failed.isEmpty())
                 return failed;
             const std::optional<QRect> alpha = waitForPlace(w, QStringLiteral("filePicker.row.docs/alpha.md"));
             const std::optional<QRect> alpine = waitForPlace(w, QStringLiteral("filePicker.row.docs/alpine.md"));
             if (!alpha || !alpine)
                 return QStringLiteral("the search lists no alpha.md and alpine.md rows");
             // Ctrl keeps the picker open and adds each row to the choice. A plain click would
             // take the one file and close the picker.
             if (!clickWith(alpha->center(), {QStringLiteral("ctrl")}) || !clickWith(alpine->center(), {QStringLiteral("ctrl")}))
                 return QStringLiteral("xdotool could not Ctrl-click the rows");
             if (!becomes([&] { return shownBy(w, QStringLiteral("filePicker.footer")) == QStringLiteral("2 件を選択中"); }))
                 return "the footer reads " + shownBy(w, QStringLiteral("filePicker.footer")).value_or("nothing");
             // The wheel over the palette leaves the board where it was.
             const std::optional<QRect> list = whereIs(w, QStringLiteral("filePicker.list"));
             // The position is noted right before the wheel is turned, with the choice already
             // made, so any difference found afterwards comes from the wheel.
             const View before = *viewport(w);
             if (!list || !xdotool({QStringLiteral("mousemove"), QString::number(list->center().x()), QString::number(list->center().y()),
                                    QStringLiteral("click"), QStringLiteral("5"), QStringLiteral("click"), QStringLiteral("5")}))
                 return QStringLiteral("xdotool could not turn the wheel over the palette");
             // A fixed wait, because the thing checked is that nothing moves, and there is no
             // event to wait for. It gives a wrongly passed-on scroll time to show.
             QThread::msleep(600);
             if (viewport(w)->offset != before.offset || viewport(w)->scale != before.scale)
                 return "the wheel over the palette moved the board: " + lastLogLine(w, QStringLiteral("[viewport] "));
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             // The ghost follows the pointer with the one more file held.
             if (!moveTo(v.at(500, 250)))
                 return QStringLiteral("xdotool could not move the pointer");
             // Two files were chosen and one is at the pointer, which leaves the one that +1
             // stands for. The ghost must also lie under the pointer: the right text elsewhere on
             // the screen does not pass.
             if (!becomes([&] {
                     const std::optional<QRect> ghost = whereIs(w, QStringLiteral("placementGhost"));
                     return ghost && ghost->contains(v.at(500, 250)) && shownBy(w, QStringLiteral("placementGhost")) == u"+1";
                 }))
                 return "no ghost with +1 under the pointer: " + shownBy(w, QStringLiteral("placementGhost")).value_or("nothing");
             // Each click puts down one held file, so the second is needed for the second card.
             // The points are 300 apart on the board, which keeps the second click off the place
             // of the first.
             if (!clickWith(v.at(500, 250)) || !clickWith(v.at(500, 550)))
                 return QStringLiteral("xdotool could not click the board");
             // The count and the two paths go together: two cards of the same file would pass the
             // count but lack one path. The search text has one space after the colon, so it
             // depends on how the board file is laid out.
             return unless(becomes([&] {
                               const QByteArray file = readAll(fixturePath(w));
                               return file.count("\"kind\": \"fileCard\"") == 2 && file.contains("docs/alpha.md") &&
                                      file.contains("docs/alpine.md");
                           }),
                           "the board file holds no two cards of the picked files: " + QString::fromUtf8(readAll(fixturePath(w))));
         }},
        {"new-file-step-then-a-typed-name", projectFiles({{"Sources/main.txt", "x\n"}}),
         {"--project", "{project}", "--script", "newFile,where:navigator.nameEntry.field"},
         [](const Work& w) { return unless(whereIs(w, QStringLiteral("navigator.nameEntry.field")).has_value(), "no name entry row"); },
         300,
         [](const Work& w) {
             // The script has already opened the name field, so the keys go straight to it. The
             // dot is sent by its key name, period, since these are key presses and not text.
             if (const QString failed = pressKeys(w, typing(QStringLiteral("x")) << QStringLiteral("period") << QStringLiteral("m")
                                                                               << QStringLiteral("d") << QStringLiteral("Return"));
                 !failed.isEmpty())
                 return failed;
             // The file is expected in Sources although no row was clicked: the newFile step
             // itself has to choose that folder.
             return unless(becomes([&] { return QFileInfo::exists(w.project + QStringLiteral("/Sources/x.md")); }),
                           "no Sources/x.md after typing its name");
         }},
        {"rename-readme-step-then-a-typed-name", projectFiles({{"README.md", "# r\n"}}),
         {"--project", "{project}", "--script", "renameReadme,where:navigator.nameEntry.field"},
         [](const Work& w) { return unless(whereIs(w, QStringLiteral("navigator.nameEntry.field")).has_value(), "no name entry row"); },
         300,
         [](const Work& w) {
             QStringList keys{QStringLiteral("ctrl+a")};
             // After the old name is selected, the keys spell READ.md, which differs from
             // README.md by two letters, so both names can be told apart on disk.
             keys << typing(QStringLiteral("READ")) << QStringLiteral("period") << QStringLiteral("m") << QStringLiteral("d")
                  << QStringLiteral("Return");
             if (const QString failed = pressKeys(w, keys); !failed.isEmpty())
                 return failed;
             // The new name must be there and the old one gone at the same moment; a copy under
             // the new name would fail the second half.
             return unless(becomes([&] {
                               return QFileInfo::exists(w.project + QStringLiteral("/READ.md"))
                                      && !QFileInfo::exists(w.project + QStringLiteral("/README.md"));
                           }),
                           "README.md was not renamed READ.md");
         }},
        {"file-picker-step-then-a-name-and-a-click", projectFiles({{"README.md", "# r\n"}}),
         {"--project", "{project}", "--demo-seed", "--script", "closePanels,where:canvas,filePicker,where:filePicker.search,where:filePicker.row.README.md"},
         [](const Work& w) { return unless(whereIs(w, QStringLiteral("filePicker.search")).has_value(), "no file picker"); },
         300,
         [](const Work& w) {
             // A click into the picker's field as a person's would be, then its keys.
             const std::optional<QRect> field = whereIs(w, QStringLiteral("filePicker.search"));
             // The conditions run from left to right: the window gets the focus first, then the
             // place is checked, and only a known place is clicked.
             if (!focusProject(w) || !field || !clickAt(field->center()))
                 return QStringLiteral("no click into the picker's field");
             if (const QString failed = pressKeys(w, typing(QStringLiteral("README")) << QStringLiteral("Return"));
                 !failed.isEmpty())
                 return failed;
             (void)inputHandledIn(w);
             // The held card follows the pointer over the board first, then a click puts it down.
             const std::optional<QRect> canvas = whereIs(w, QStringLiteral("canvas"));
             // The point lies 200 pixels left of the canvas's middle and 150 above it: for a
             // middle at (640, 400) it is (440, 250). The pointer first goes to (420, 230), so the
             // click after it involves a real movement over the board. The empty point used when
             // there is no canvas is never clicked, as the next test returns.
             const QPoint at = canvas ? canvas->center() - QPoint(200, 150) : QPoint();
             if (!canvas || !runs(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x() - 20),
                                                              QString::number(at.y() - 20)}))
                 return QStringLiteral("no pointer over the board");
             (void)inputHandledIn(w);
             if (!clickAt(at))
                 return QStringLiteral("no click on the board");
             // The quotes are part of the searched text, so "README.md" must be a whole value in
             // the board file; a longer path that ends in that name would not match.
             return unless(becomes([&] {
                               return boardFileHolds(w, {QStringLiteral("\"fileCard\""), QStringLiteral("\"README.md\"")});
                           }),
                           "no file card for README.md in the board file");
         }},
    };
}

} // namespace e2e
