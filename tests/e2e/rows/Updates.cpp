// SPDX-License-Identifier: GPL-3.0-or-later
// The end-to-end rows of updates and crash reports.
#include "../EndToEndSupport.h"

namespace e2e {

// Builds the table of end-to-end rows that drive a running application through a crash report, an
// update with a restart, and an update the copy cannot install itself. Each row joins a fixture,
// start arguments and an environment with steps in a lambda over Work. The steps run in sequence,
// so a later one relies on the window, log or file an earlier one left behind. A failing step ends
// the row by returning a text, and an empty string means that it passed. The crash row takes its
// result from the requests the test service recorded, the update rows from window places, log
// lines and files under w.root.
QList<Case> updateRows()
{
    // The places that the steps look up or click are the ones a row names with "where:" in its
    // --script argument, such as crash.send. A step that needs another place needs its name added
    // there too.
    return {
        {"crash-of-the-last-run-is-offered-and-sent", cloudFixture,
         {"--project", "{project}", "--script", "where:crash.send,where:crash.details"},
         emptyBoardWritten, 300,
         [](const Work& w) {
             // The signal comes from outside, and the first run has to be gone before the second
             // one starts. A run that outlives SIGSEGV fails the row here.
             w.app->signal(SIGSEGV);
             if (!w.app->waitFor(20000))
                 return QStringLiteral("SIGSEGV did not end the application");
             // The prompt is expected from this second run, which therefore gets the same project
             // and the same "where:" names as the first.
             if (const QString failed = w.app->start({"--project", "{project}", "--script", "where:crash.send,where:crash.details"});
                 !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("crash.send")); !failed.isEmpty())
                 return failed + " (the crash prompt did not show)";
             // The report arrives some time after the click, so the recorded requests are polled.
             // The last() below also depends on this check, as it needs a list that is not empty.
             if (!becomes([] { return !cloud().requestsTo(QStringLiteral("/functions/report")).isEmpty(); }))
                 return QStringLiteral("the service got no crash report");
             const QJsonObject fields =
                 QJsonDocument::fromJson(cloud().requestsTo(QStringLiteral("/functions/report")).last().body).object();
             // A body that is no JSON object yields an empty object, whose kind is an empty
             // string, so it fails here as well. The message then quotes the fields that were
             // read.
             if (fields.value(QStringLiteral("kind")).toString() != u"crash")
                 return "the report is " + QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact));
             const QString summary = fields.value(QStringLiteral("summary")).toString();
             // Two rules in one: the summary begins with the number and name of the signal sent
             // above, and the report text does not contain the path of the home directory under
             // w.root.
             return unless(summary.startsWith(QStringLiteral("signal 11 SIGSEGV")) &&
                               !fields.value(QStringLiteral("report")).toString().contains(w.root + QStringLiteral("/home")),
                           "the crash report's summary is " + summary);
         },
         {}, {}, false, false, {}, cloudEnvironment},
        {"update-band-from-the-feed-restart-asks-about-the-terminal-and-runs-the-new-copy", installedCopy,
         {"--project", "{project}"},
         [](const Work& w) { return unless(!visibleWindows(QFileInfo(w.project).fileName()).isEmpty(), "no project window"); }, 300,
         [](const Work& w) {
             const QString prefix = w.root + QStringLiteral("/prefix");
             // The run that the harness started is ended first, because the steps need one started
             // through prefix/current, the link whose target is checked after the restart.
             if (const QString failed = w.app->stop(); !failed.isEmpty())
                 return "the first start " + failed;
             const QStringList arguments{QStringLiteral("--project"), QStringLiteral("{project}"), QStringLiteral("--script"),
                                         QStringLiteral("where:update.action,where:terminal.area,where:qt_msgbox_informativelabel,"
                                                        "where:update.restart,where:update.cancel,where:justUpdatedBand,"
                                                        "where:Wexly,where:再起動して 0.3.0 に更新")};
             if (const QString failed = w.app->startThrough(prefix + QStringLiteral("/current/bin/wexly"), arguments);
                 !failed.isEmpty())
                 return failed;
             // "アップデートを確認…", the application menu's first item, is enabled: it finds 0.3.0,
             // which is fetched, verified and unpacked beside the running copy, and the project
             // window's band offers the restart.
             const auto action = [&] { return shownBy(w, QStringLiteral("update.action")).value_or(QString()); };
             if (const QString failed = pressKeys(w, menuKeys(0, {})); !failed.isEmpty())
                 return failed;
             // action() is an empty string while the place is not shown, so the poll simply goes
             // on until the band appears with this text.
             if (!becomesWithin(60, [&] { return action() == QStringLiteral("再起動してアップデート"); }))
                 return "\"アップデートを確認…\" brought no band offering the restart: its action reads \"" + action() + "\"";
             // The band alone says nothing about the disk. The program must be there and still
             // have its executable bit after unpacking.
             if (!QFileInfo(prefix + QStringLiteral("/versions/0.3.0/bin/wexly")).isExecutable())
                 return QStringLiteral("the ready update is not unpacked into versions/0.3.0");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+j")}); !failed.isEmpty())
                 return failed;
             if (!waitForPlace(w, QStringLiteral("terminal.area")))
                 return QStringLiteral("Ctrl+J showed no terminal panel");
             // The restart asks about the terminal's running shell.
             if (!becomes([&] { return childProgramIn(w.project); }))
                 return QStringLiteral("the terminal started no shell in the project");
             // Clicked once the shell is known to run, since the question under test is about an
             // open terminal.
             const std::optional<QRect> restart = waitForPlace(w, QStringLiteral("update.action"));
             if (!restart || !clickAt(restart->center()))
                 return QStringLiteral("could not click \"再起動してアップデート\"");
             // Kept outside the lambda so that a failure can quote the label as last read. Each
             // poll overwrites it, with an empty string when no label is shown.
             QString warning;
             const auto warned = [&] {
                 return becomes([&] {
                     return (warning = shownBy(w, QStringLiteral("qt_msgbox_informativelabel")).value_or(QString())) ==
                            QStringLiteral("開いているターミナルは終了します。");
                 });
             };
             if (!warned())
                 return "the restart with a terminal open did not warn of it: \"" + warning + "\"";
             // Cancelled, the update stays ready: the application menu's first item now restarts
             // into it, asking the same.
             if (const QString failed = clickShown(w, QStringLiteral("update.cancel"),
                                                   QStringLiteral("the restart alert has no \"キャンセル\""));
                 !failed.isEmpty())
                 return failed;
             // The alert's closing is read from the log: the label's last line must be a "[gone]"
             // one. Without this wait the next alert could be confused with the one being closed.
             if (!becomes([&] { return lastLogLine(w, QStringLiteral(" qt_msgbox_informativelabel")).contains(QStringLiteral("[gone] ")); }))
                 return QStringLiteral("\"キャンセル\" left the restart alert up");
             // Counted before the menu is used. The log still holds the first alert's lines, so
             // only a higher count proves that a second alert came up.
             const int alerts = logCount(w, QStringLiteral("[where] qt_msgbox_informativelabel "));
             // Clicked: the terminal has the keys, Alt included.
             if (const QString failed = clickingMenu(QStringLiteral("Wexly"), QStringLiteral("再起動して 0.3.0 に更新"))(w);
                 !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return logCount(w, QStringLiteral("[where] qt_msgbox_informativelabel ")) > alerts; }) || !warned())
                 return "the menu's \"再起動して 0.3.0 に更新\" did not ask about the open terminal: \"" + warning + "\"";
             if (const QString failed = clickShown(w, QStringLiteral("update.restart"),
                                                   QStringLiteral("the restart alert has no \"再起動\""));
                 !failed.isEmpty())
                 return failed;
             // The restart replaces the process, so the harness has to take up the new one before
             // the later steps can look at its window.
             if (const QString failed = w.app->followRelaunch(); !failed.isEmpty())
                 return failed;
             const QFileInfo current(prefix + QStringLiteral("/current"));
             // Both sides are made canonical, so a relative and an absolute link target pass
             // alike. The link must lead to versions/0.3.0, not merely exist.
             if (!current.isSymLink() || current.canonicalFilePath() != QFileInfo(prefix + QStringLiteral("/versions/0.3.0")).canonicalFilePath())
                 return "after the restart \"current\" names " + current.symLinkTarget();
             // Shows which path was run: the program has to be started through "current", not
             // straight from the versions folder.
             if (!becomes([&] { return fileText(w.root + QStringLiteral("/relaunched.log")).endsWith(QStringLiteral("/current/bin/wexly")); }))
                 return QStringLiteral("the restart did not run the program of the new copy");
             return unless(becomesWithin(30, [&] { return whereIs(w, QStringLiteral("justUpdatedBand")).has_value(); }),
                           QStringLiteral("the new copy's window shows no just-updated band"));
         },
         {}, {}, false, false, {}, updateEnvironment},
        // Run from its build tree the copy cannot update itself: the band's "アップデート" says why
        // and offers the download page, which the browser opens, instead of checking again.
        {"update-band-on-a-copy-that-cannot-install-offers-the-download-page",
         [](const Work& w) {
             installedCopy(w);
             // Stands in for the browser: the script appends its first argument to pages.log in
             // its own folder, which is w.root, where the last step reads it.
             const QString browser = w.root + QStringLiteral("/page.sh");
             writeProgram(browser, "#!/bin/sh\necho \"$1\" >> \"$(dirname \"$0\")/pages.log\"\n");
         },
         {"--project", "{project}", "--script", "where:update.action,where:qt_msgbox_informativelabel,where:update.download"},
         [](const Work& w) { return unless(!visibleWindows(QFileInfo(w.project).fileName()).isEmpty(), "no project window"); }, 300,
         [](const Work& w) {
             const auto action = [&] { return shownBy(w, QStringLiteral("update.action")).value_or(QString()); };
             if (const QString failed = pressKeys(w, menuKeys(0, {})); !failed.isEmpty())
                 return failed;
             // The action's text differs from the row above: here it offers the update, while
             // there it offered the restart into a copy already unpacked.
             if (!becomesWithin(60, [&] { return action() == QStringLiteral("アップデート"); }))
                 return "\"アップデートを確認…\" brought no band offering the update: its action reads \"" + action() + "\"";
             const std::optional<QRect> update = waitForPlace(w, QStringLiteral("update.action"));
             if (!update || !clickAt(update->center()))
                 return QStringLiteral("could not click \"アップデート\"");
             QString why;
             // The whole sentence is compared, so a change of its wording in the application has
             // to be made here too.
             if (!becomes([&] {
                     return (why = shownBy(w, QStringLiteral("qt_msgbox_informativelabel")).value_or(QString())) ==
                            QStringLiteral("この Wexly はインストールしたものではなく、ビルドしたフォルダなどから動いているため、自分では更新できません。");
                 }))
                 return "\"アップデート\" did not say why the copy cannot update itself: \"" + why + "\"";
             const std::optional<QRect> page = waitForPlace(w, QStringLiteral("update.download"));
             if (!page || !clickAt(page->center()))
                 return QStringLiteral("the alert has no \"ダウンロードページを開く\"");
             QString opened;
             // The text must equal the address exactly. The script appends, so a second page
             // opened before the match would make the comparison fail.
             return unless(becomes([&] { return (opened = fileText(w.root + QStringLiteral("/pages.log"))) == QStringLiteral("https://wexly.io/download/"); }),
                           "the browser was not handed the download page: \"" + opened + "\"");
         },
         {}, {}, false, false, {},
         [](const Work& w, QProcessEnvironment& environment) {
             // The shared environment is set first and BROWSER after it, because insert() replaces
             // a value that is already there.
             updateEnvironment(w, environment);
             environment.insert(QStringLiteral("BROWSER"), w.root + QStringLiteral("/page.sh"));
         }},
    };
}

} // namespace e2e
