// SPDX-License-Identifier: GPL-3.0-or-later
// The end-to-end rows of comments and their threads.
#include "../EndToEndSupport.h"

namespace e2e {

namespace {

// The text of each thread's first message in the board file, in the file's order.
QStringList firstMessages(const Work& w)
{
    // A thread without messages still adds an entry, an empty string, because reading past the end
    // of a QJsonArray gives an undefined value and not an error. The list is therefore as long as
    // the board's thread array, which lets callers find lost and doubled threads by comparing
    // whole lists. A board with no "comments" gives an empty list.
    QStringList out;
    for (const QJsonValue& thread : boardOnDisk(w).value("comments").toArray())
        out << thread.toObject().value("messages").toArray().at(0).toObject().value("text").toString();
    return out;
}

// Two notes to comment on, 一 and 二.
std::function<void(const Work&)> twoNotes()
{
    // Each frame is x, y, width and height, so the first note spans x 300 to 480 and the second x
    // 700 to 880, both y 300 to 396. The rows rely on these numbers: (390, 348) is the centre of
    // the first note and (790, 348) that of the second.
    return board({{1, {300, 300, 180, 96}, {{"text", "一"}}}, {2, {700, 300, 180, 96}, {{"text", "二"}}}});
}

} // namespace

// Each row pairs a board fixture and launch arguments with a body that drives the real window
// through typed keys and pointer moves, then judges the result mostly from the saved board file. A
// body stops at its first failed step and returns the reason as text; an empty string means the
// step or row passed. The names given to chromeArguments are the ones the body later looks up on
// screen, so a newly clicked or awaited control has to be added there too.
QList<Case> commentRows()
{
    return {
        {"comment-tool-posts-replies-moves-and-resolves",
         twoNotes(),
         [] {
             // A stand-in window shortcut on the keys the composer posts with.
             QStringList arguments = chromeArguments({QStringLiteral("commentInput"), QStringLiteral("commentResolve")});
             // The request is joined with a comma to the last argument, so this depends on
             // chromeArguments putting its list of names last.
             arguments.last() += QStringLiteral(",catchShortcut:Ctrl+Return");
             return arguments;
         }(),
         canvasShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             // Both lambdas read the board file again on every call, so a becomes() around them
             // sees each new save. Before anything is posted they give an empty object and an
             // empty array, which simply fail the conditions.
             const auto thread = [&] { return boardOnDisk(w).value("comments").toArray().at(0).toObject(); };
             const auto messages = [&] { return thread().value("messages").toArray(); };
             if (const QString failed = commentAt(w, v.at(390, 348), QStringLiteral("確認して")); !failed.isEmpty())
                 return failed;
             // The field takes the keys it handles before the menus: Ctrl+A selects its text, not the
             // board, and BackSpace deletes a character, not the note.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
                 !failed.isEmpty())
                 return failed;
             // The same words are typed again so that the exact comparison below also tests
             // Ctrl+A. Had it selected nothing, BackSpace would have removed one character and the
             // posted text would read 確認し確認して.
             if (!typeText(QStringLiteral("確認して")))
                 return QStringLiteral("xdotool could not type the comment again");
             // Ctrl+Return posts; a plain comment goes to the AI as a question with it.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+Return")}); !failed.isEmpty())
                 return failed;
             // Posting and saving happen in the application, not in this process, so the file is
             // polled until the text appears. The whole text is compared, which rules out
             // leftovers of the first typing.
             if (!becomes([&] { return messages().at(0).toObject().value("text").toString() == QStringLiteral("確認して"); }))
                 return "no posted thread on disk: " + QString::fromUtf8(QJsonDocument(thread()).toJson(QJsonDocument::Compact));
             // A window shortcut of Ctrl+Return stands by: the composer took the keys first.
             if (lastLogLine(w, QStringLiteral("[shortcut] ")).contains(QStringLiteral("taken")))
                 return QStringLiteral("a window shortcut took Ctrl+Return from the composer");
             // Without this check the one above could pass for the wrong reason: if the shortcut
             // had never been set up, no line could say it was taken.
             if (lastLogLine(w, QStringLiteral("[shortcut] Ctrl+Return ready")).isEmpty())
                 return QStringLiteral("no stand-in shortcut stood by to take Ctrl+Return");
             // Had Ctrl+A and BackSpace reached the board, they would have selected and deleted
             // notes, leaving fewer than the fixture's two.
             if (countOnDisk(w, "nodes") != 2)
                 return QStringLiteral("a key typed into the composer deleted a note");
             if (thread().value("target").toString() != nodeID(1) || thread().value("intent").toString() != u"question")
                 return "the thread is not a question on the first note: " +
                        QString::fromUtf8(QJsonDocument(thread()).toJson(QJsonDocument::Compact));
             // The card opens with its reply field focused.
             (void)inputHandledIn(w);
             // Nothing is clicked before typing, so this also tests the focus: if the reply field
             // did not have it, the words would go elsewhere and the second message would never
             // appear.
             if (!typeText(QStringLiteral("返事です")))
                 return QStringLiteral("xdotool could not type the reply");
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             // Only the number of messages is awaited. The text is compared afterwards, so a wrong
             // reply is reported with what it says and not as a reply that never came.
             if (!becomes([&] { return messages().size() == 2; }))
                 return QStringLiteral("the reply did not reach the board file");
             if (messages().at(1).toObject().value("text").toString() != QStringLiteral("返事です"))
                 return "the reply reads " + messages().at(1).toObject().value("text").toString();
             // The pin carried onto the second note re-attaches the thread there.
             pressAndCarry(v.at(400, 336), v.at(800, 336));
             // The carry leaves the button down, and the drop happens here. The notes lie 400
             // apart, as do the two ends of the drag, so a pin set at (390, 348) comes to (790,
             // 348), the centre of the second note.
             releaseButton();
             if (!becomes([&] { return thread().value("target").toString() == nodeID(2); }))
                 return "the dragged pin did not move the thread to the second note: " +
                        QString::fromUtf8(QJsonDocument(thread()).toJson(QJsonDocument::Compact));
             // The new target in the file says nothing about what the screen shows yet, so the
             // card gets a moment before its button is looked up and clicked.
             QThread::msleep(500);
             if (const QString failed = clickPlaces(w, {{"commentResolve", "the thread card shows no resolve button"}}, clickAt);
                 !failed.isEmpty())
                 return failed;
             // A thread counts as resolved when the "resolved" key is present, whatever its value.
             if (!becomes([&] { return thread().contains("resolved"); }))
                 return QStringLiteral("the resolve button did not resolve the thread on disk");
             return unless(messages().size() == 2 && countOnDisk(w, "comments") == 1,
                           "resolving changed the thread's messages");
         })},
        {"comment-sent-with-return-and-the-arrow-or-the-arrow-alone-is-stored-once",
         twoNotes(),
         chromeArguments({QStringLiteral("commentInput"), QStringLiteral("commentIntent"), QStringLiteral("commentSend"),
                          QStringLiteral("AI に依頼")}),
         canvasShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             const auto texts = [&] { return firstMessages(w); };
             // A comment for the AI on a note: the tool, a click, the words and "AI に依頼".
             const auto compose = [&](QPointF at, const QString& text) -> QString {
                 // The words go in before the intent is chosen, and compose stops short of
                 // posting. The caller decides whether Return or the arrow sends the comment,
                 // which is what this row compares.
                 if (const QString failed = commentAt(w, v.at(at.x(), at.y()), text); !failed.isEmpty())
                     return failed;
                 if (const QString failed = clickPlace(w, QStringLiteral("commentIntent")); !failed.isEmpty())
                     return failed;
                 // The menu entry is found by its visible label, which is why that label stands
                 // among the names in this row's arguments. It can only be clicked once the step
                 // before has opened the menu.
                 if (const QString failed = clickPlace(w, QStringLiteral("AI に依頼")); !failed.isEmpty())
                     return "the intent menu: " + failed;
                 return {};
             };
             if (const QString failed = compose({390, 348}, QStringLiteral("please summarise")); !failed.isEmpty())
                 return failed;
             // Return, then at once the arrow where it was.
             const std::optional<QRect> arrow = waitForPlace(w, QStringLiteral("commentSend"));
             // The arrow's rectangle has to be taken before Return, because posting closes the
             // composer and the arrow goes with it.
             if (!arrow)
                 return QStringLiteral("the composer shows no send arrow");
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             // Nothing waits between Return and this click, so it may arrive while the post is
             // still being handled. That is the case under test: if both were to post, the text
             // would be stored twice.
             clickAt(arrow->center());
             // This wait only asks that the text is there at all, so a doubled thread passes here
             // and is caught by the exact comparison at the end.
             if (!becomes([&] { return texts().contains(QStringLiteral("please summarise")); }))
                 return "Return and the arrow stored no thread: " + texts().join(u'|');
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape"), QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             // The arrow alone.
             if (const QString failed = compose({790, 348}, QStringLiteral("and the second")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("commentSend")); !failed.isEmpty())
                 return failed;
             // The wait accepts two or more threads. With a doubled first comment it ends early,
             // and the comparison below then reports the full list instead of a timeout.
             if (!becomes([&] { return texts().size() >= 2; }))
                 return "the arrow stored no thread: " + texts().join(u'|');
             // A duplicate could be saved a little after the first copy. Without this pause the
             // comparison might run before it reached the file and pass.
             QThread::msleep(1000);
             // The whole list is compared, order included: a comment sent twice gives three
             // entries and fails.
             return unless(texts() == QStringList({QStringLiteral("please summarise"), QStringLiteral("and the second")}),
                           "the board file holds the threads " + texts().join(u'|'));
         })},
        // Hundreds of pins over one another, the pointer resting on them: the window
        // does no work at rest, and a Ctrl+wheel step zooms at once.
        {"comments-hundreds-of-pins-under-a-resting-pointer-leave-the-window-idle",
         boardWithThreadsOnNotes(480), chromeArguments({}), canvasShown, 300,
         onFocusedWindow([](const Work& w) {
             // This view is kept as the state before the wheel step, and the last check of the row
             // compares against it.
             const std::optional<View> v = viewport(w);
             if (!v)
                 return QStringLiteral("no viewport line");
             // Over the pins in small steps, then at rest on them.
             const QPoint canvas = v->origin.toPoint();
             // The pointer covers (300, -270) in twelve steps, about 25 pixels right and 22 up
             // each time. Multiplying by i before dividing keeps rounding from adding up, so the
             // last step lands exactly on the end point.
             const QPoint from = canvas + QPoint(300, 700), to = canvas + QPoint(600, 430);
             for (int i = 1; i <= 12; ++i)
                 if (!moveTo(from + (to - from) * i / 12))
                     return QStringLiteral("xdotool could not move the pointer");
             // The moves have to be handled before the measurement starts, or their cost would
             // count as work done at rest.
             if (!inputHandled())
                 return QStringLiteral("the application did not answer");
             // On Linux the main thread's id equals the process id, so the path below, with the
             // pid in both places, covers that one thread and leaves out the others.
             const qint64 pid = w.app->pid();
             // The main thread's processor time, in clock ticks.
             const auto ticks = [pid]() -> std::optional<qint64> {
                 const QByteArray stat = readAll(QStringLiteral("/proc/%1/task/%1/stat").arg(pid));
                 // The process name stands in parentheses and may itself hold spaces or brackets,
                 // so the split starts after the last closing one. Index 0 is then the third field
                 // of the stat line, which puts user time (field 14) at index 11 and system time
                 // (field 15) at index 12. An empty read splits into a single entry and is turned
                 // away by the size check.
                 const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
                 if (fields.size() < 13)
                     return std::nullopt;
                 return fields[11].toLongLong() + fields[12].toLongLong();
             };
             const std::optional<qint64> before = ticks();
             QElapsedTimer clock;
             clock.start();
             // What is measured is the application's own time at rest.
             QThread::sleep(10);
             const std::optional<qint64> after = ticks();
             if (!before || !after)
                 return QStringLiteral("no /proc stat of the application's main thread");
             // Ticks divided by ticks per second give processor seconds, and those divided by the
             // elapsed seconds give the share of one core. At 100 ticks a second, 50 ticks over 10
             // seconds are 0.5 / 10 = 0.05, which already fails. The measured time is used because
             // a sleep can last longer than asked.
             const double share = double(*after - *before) / double(::sysconf(_SC_CLK_TCK)) / (clock.elapsed() / 1000.0);
             if (share >= 0.05)
                 return QStringLiteral("at rest the main thread took %1 % of a core").arg(share * 100, 0, 'f', 1);
             // A Ctrl+wheel step over the pins changes the view.
             if (!xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("click"), QStringLiteral("4"),
                           QStringLiteral("keyup"), QStringLiteral("ctrl")}))
                 return QStringLiteral("xdotool could not turn the wheel");
             // A change of either scale or offset is enough, as the row asks only that the step
             // takes effect, not by how much it zooms.
             return unless(becomes([&] {
                               const std::optional<View> now = viewport(w);
                               return now && (now->scale != v->scale || now->offset != v->offset);
                           }),
                           "a Ctrl+wheel step left the view at " + lastLogLine(w, QStringLiteral("[viewport] ")));
         })},
        // A hand that goes on to the send arrow after Return, or clicks the arrow and moves on:
        // the thread's card opens where the composer was, its first row's delete button where
        // the arrow was. Ten threads each way, the pointer gliding from the field, from the
        // pin's spot and from the arrow itself; every thread stays, once.
        {"comment-return-then-a-gliding-click-on-the-arrow-keeps-every-thread",
         twoNotes(),
         chromeArguments({QStringLiteral("commentInput"), QStringLiteral("commentSend")}),
         canvasShown, 300,
         onFocusedCanvas([](const Work& w, const View& v) {
             const auto texts = [&] { return firstMessages(w); };
             // In small steps, each one handled before the next.
             const auto glide = [](QPoint from, QPoint to, int steps) {
                 // The start point itself is not visited, as the pointer is expected to be there
                 // already, and the last step is exactly the end point. From 40 pixels below a
                 // spot in four steps, the pointer stops at 30, 20, 10 and 0 below it.
                 for (int i = 1; i <= steps; ++i)
                     if (!moveTo(from + (to - from) * i / steps))
                         return false;
                 return true;
             };
             QStringList expected;
             for (int i = 0; i < 20; ++i) {
                 const bool withReturn = i < 10;
                 // The texts run from "r 0" to "r 9" and from "a 10" to "a 19". Each is unique, so
                 // the final list shows which round and which way of sending lost or doubled a
                 // thread.
                 const QString text = QStringLiteral("%1 %2").arg(withReturn ? u"r" : u"a").arg(i);
                 // Spots in a row, each reached from below, clear of the earlier pins.
                 const QPoint spot = v.at(200 + 60 * (i % 10), 200 + 300 * (i / 10));
                 // Round 13, for example, has its spot in the fourth column of the second row, at
                 // board point (380, 500). The rows at y 200 and y 500 pass above and below the
                 // notes, which span y 300 to 396. The key is pressed anew in each round to take
                 // up the comment tool.
                 if (const QString failed = pressKeys(w, {QStringLiteral("c")}); !failed.isEmpty())
                     return failed;
                 if (!glide(spot + QPoint(0, 40), spot, 4) || !clickWith(spot))
                     return QStringLiteral("xdotool could not click the board");
                 // The composer's field beside the spot (a thread card's reply field lies lower).
                 std::optional<QRect> field, arrow;
                 // Finding the two names is not enough, because a thread card has a reply field
                 // under the same name. The arrow must lie right of the spot and start less than
                 // 45 pixels below it. Both rectangles are looked up again on each try and kept
                 // outside the lambda, since the steps below still need them once the composer is
                 // gone.
                 if (!becomes([&] {
                         field = waitForPlace(w, QStringLiteral("commentInput"));
                         arrow = waitForPlace(w, QStringLiteral("commentSend"));
                         return field && arrow && arrow->left() > spot.x() && arrow->top() < spot.y() + 45;
                     }))
                     return QStringLiteral("the comment tool's click opened no composer at ") + QString::number(i);
                 if (!typeText(text))
                     return QStringLiteral("xdotool could not type the comment");
                 // The start changes with i: round 0 starts at the spot, round 1 in the field, 20
                 // pixels from its left edge, and round 2 on the arrow. In the last case the
                 // glides towards the arrow stay in place, which covers a pointer resting there
                 // when the card opens.
                 const QPoint from = i % 3 == 0 ? spot : i % 3 == 1 ? QPoint(field->left() + 20, field->center().y())
                                                                      : arrow->center();
                 if (!glide(spot, from, 4))
                     return QStringLiteral("xdotool could not move the pointer");
                 if (withReturn) {
                     // Return half way, the rest of the way after it, and the click.
                     const QPoint half = from + (arrow->center() - from) / 2;
                     if (!glide(from, half, 4))
                         return QStringLiteral("xdotool could not move the pointer");
                     // Return comes between the two glides, so the card opens under a moving
                     // pointer. The second half still aims at the arrow's old place, taken before
                     // the post.
                     if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                         return failed;
                     if (!glide(half, arrow->center(), 4) || !clickWith(arrow->center()))
                         return QStringLiteral("xdotool could not click where the arrow was");
                 } else {
                     // The arrow, and the hand moving on over the new card.
                     if (!glide(from, arrow->center(), 4) || !clickWith(arrow->center()))
                         return QStringLiteral("xdotool could not click the arrow");
                     // The first click has already sent the comment, so this one, 6 pixels left
                     // and 3 down, meets whatever has opened there. If it hit a delete button, the
                     // thread would be missing from the final list.
                     if (!glide(arrow->center(), arrow->center() + QPoint(-6, 3), 3) || !clickWith(arrow->center() + QPoint(-6, 3)))
                         return QStringLiteral("xdotool could not click on the card");
                 }
                 expected << text;
                 // The clicks must be fully handled before Escape is sent, so that closing the
                 // card cannot hide what they did.
                 if (!inputHandled())
                     return QStringLiteral("the application did not answer");
                 if (const QString failed = pressKeys(w, {QStringLiteral("Escape"), QStringLiteral("Escape")}); !failed.isEmpty())
                     return failed;
             }
             // The last thread on disk says every earlier step's change is there too.
             if (!becomes([&] { return texts().contains(expected.last()); }))
                 return "the last thread never reached the file: " + texts().join(u'|');
             // Twenty texts in posting order are required: a deleted thread makes the list
             // shorter, and one posted twice makes it longer.
             return unless(texts() == expected, "the board file holds the threads " + texts().join(u'|'));
         })},
        {"comments-tray-reveals-a-far-thread-and-undo-keeps-the-reply",
         boardWithFarThread({{1, {300, 300, 180, 96}, {{"text", "一"}}}}, {3000, 2400}, QStringLiteral("遠くの確認")),
         chromeArguments({QStringLiteral("commentsTrayButton"), QStringLiteral("commentsTrayRow"),
                          QStringLiteral("commentInput")}),
         canvasShown, 300,
         onFocusedWindow([](const Work& w) {
             // This view serves only the drag, before anything scrolls. The reveal is judged by a
             // freshly read viewport.
             const View v = *viewport(w);
             const auto messages = [&] {
                 return boardOnDisk(w).value("comments").toArray().at(0).toObject().value("messages").toArray();
             };
             // An undoable edit first: the note moved by a drag.
             pressAndCarry(v.at(390, 348), v.at(390, 548));
             releaseButton();
             // The drag goes from y 348 to y 548, so the note's top moves by 200, from 300 to 500.
             // Waiting for the save makes sure the move is a finished edit before the thread is
             // touched.
             if (!becomes([&] { return frameOnDisk(w, 1) && frameOnDisk(w, 1)->y() == 500; }))
                 return QStringLiteral("the note did not move");
             if (const QString failed = clickPlaces(w, {{"commentsTrayButton", "no comments tray in the band"},
                                                        {"commentsTrayRow", "the tray lists no thread"}}, clickAt);
                 !failed.isEmpty())
                 return failed;
             // The canvas scrolls the far thread into the middle and opens its card.
             if (!becomes([&] {
                     // The offset turns strongly negative as the canvas travels towards (3000,
                     // 2400). Loose limits are used because the exact value depends on the size of
                     // the window.
                     const std::optional<View> now = viewport(w);
                     return now && now->offset.x() < -2000 && now->offset.y() < -1500;
                 }))
                 return QStringLiteral("revealing the thread did not scroll the canvas to it");
             if (!waitForPlace(w, QStringLiteral("commentInput")))
                 return QStringLiteral("the revealed thread shows no card");
             (void)inputHandledIn(w);
             if (!typeText(QStringLiteral("見ました")))
                 return QStringLiteral("xdotool could not type the reply");
             // Escape follows the post because a focused field takes its keys before the menus do,
             // and the Ctrl+Z below is meant for the board.
             if (const QString failed = pressKeys(w, {QStringLiteral("Return"), QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             // The reply has to be stored before the undo. It is then the newest change, so an
             // undo that covered replies would take it back first.
             if (!becomes([&] { return messages().size() == 2; }))
                 return QStringLiteral("the reply did not reach the board file");
             // Undo takes back the move, never the reply.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+z")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return frameOnDisk(w, 1) && frameOnDisk(w, 1)->y() == 300; }))
                 return QStringLiteral("Ctrl+Z did not undo the move");
             // No wait is needed here: the restored frame was just read from the file, so the undo
             // has been saved, and a reply lost with it would show.
             if (messages().size() != 2 || messages().at(1).toObject().value("text").toString() != u"見ました")
                 return QStringLiteral("undo changed the thread");
             // Saved and opened again, the thread is still there and counted.
             const qsizetype from = logLineCount(w);
             // The log position was noted before the restart, so a tray line from the earlier run
             // cannot satisfy the check.
             if (const QString failed = w.app->restart(); !failed.isEmpty())
                 return failed;
             QString shown;
             const bool counted = becomes([&] {
                 shown = lastLineFrom(w, from, QStringLiteral("[shows] commentsTrayButton "));
                 return shown.contains(QStringLiteral("コメント 1"));
             });
             return unless(counted && messages().size() == 2, "after reopening the tray shows " + shown);
         })},
        {"comment-pin-opened-keeps-its-whole-count-badge",
         [](const Work& w) {
             // The helper returns a function, which is called at once to write a board with one
             // thread. The rest of the lambda reads that file back and adds a second message to
             // the thread.
             boardWithFarThread({{1, {300, 300, 180, 96}, {{"text", "一"}}}}, {560, 320}, QStringLiteral("見直して"))(w);
             QFile file(fixturePath(w));
             if (!file.open(QIODevice::ReadOnly))
                 return;
             QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
             // The same QFile is opened again for writing below, and that fails while it is still
             // open for reading.
             file.close();
             QJsonArray threads = object.value("comments").toArray();
             QJsonObject thread = threads.at(0).toObject();
             QJsonArray messages = thread.value("messages").toArray();
             messages.append(QJsonObject{{"id", "C0000002-0000-4000-8000-000000000000"},
                                         {"author", QJsonObject{{"human", QJsonObject{{"name", "佐藤"}}}}},
                                         {"text", "直しました"},
                                         {"at", "2026-03-14T09:31:00Z"}});
             // Qt's JSON containers are values, so the array and objects taken out above are
             // copies. Each has to be put back into its parent, from the messages outwards, or the
             // new message would never reach the file.
             thread.insert("messages", messages);
             threads.replace(0, thread);
             object.insert("comments", threads);
             if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                 file.write(QJsonDocument(object).toJson());
         },
         chromeArguments({QStringLiteral("commentPin"), QStringLiteral("commentResolve")}), canvasShown, 300,
         onFocusedWindow([](const Work& w) {
             const std::optional<QRect> pin = waitForPlace(w, QStringLiteral("commentPin"));
             if (!pin || !clickAt(pin->center()))
                 return QStringLiteral("the thread shows no pin to open");
             if (!waitForPlace(w, QStringLiteral("commentResolve")))
                 return QStringLiteral("the pin opened no card");
             parkPointer(*viewport(w));
             // The pin's growth needs time to finish, and its place is looked up again afterwards
             // because the first rectangle was that of the closed pin.
             QThread::msleep(600);
             // Opened, the pin grows about its tip; its badge's light face stays inside the ring
             // drawn round it, never cut by the pin's own edge (the dark canvas lies beyond).
             const QRect shown = *whereIs(w, QStringLiteral("commentPin"));
             // The grab covers exactly the pin's rectangle, so the image's top row and last column
             // are the pin's own edges.
             const QImage image = grabScreen(shown);
             int face = 0, cut = 0;
             for (int y = 0; y < image.height(); ++y)
                 for (int x = image.width() / 2; x < image.width(); ++x) {
                     if (qGray(image.pixel(x, y)) < 180)
                         continue;
                     // Only the right half is scanned, and a pixel with a grey value of 180 or
                     // more counts as the badge's face. In an image 40 pixels wide, x runs from 20
                     // to 39: a light pixel at (38, 5) adds to the face alone, while one at (39,
                     // 5) also counts as cut.
                     ++face;
                     cut += y == 0 || x == image.width() - 1;
                 }
             // A badge that was not drawn at all would leave no light pixel on the edge and pass
             // the check below, so a minimum of face pixels is asked for first.
             if (face < 20)
                 return QStringLiteral("the opened pin shows no count badge");
             return unless(cut == 0, QStringLiteral("the pin's edge cuts its count badge (%1 light pixels on it)").arg(cut));
         })},
        {"comment-thread-resolved-and-reopened-from-its-card",
         boardWithFarThread({{1, {300, 300, 180, 96}, {{"text", "一"}}}}, {560, 320}, QStringLiteral("見直して")),
         chromeArguments({QStringLiteral("commentPin"), QStringLiteral("commentResolve"), QStringLiteral("commentsTrayButton"),
                          QStringLiteral("commentsTrayShowResolved")}),
         canvasShown, 300,
         onFocusedWindow([](const Work& w) {
             const auto thread = [&] { return boardOnDisk(w).value("comments").toArray().at(0).toObject(); };
             if (const QString failed = clickPlaces(w, {{"commentPin", "the thread shows no pin to open"}}, clickAt);
                 !failed.isEmpty())
                 return failed;
             const std::optional<QRect> resolve = waitForPlace(w, QStringLiteral("commentResolve"));
             if (!resolve)
                 return QStringLiteral("the pin opened no card with a resolve button");
             QThread::msleep(300);
             clickAt(resolve->center());
             if (!becomes([&] { return thread().contains("resolved"); }))
                 return QStringLiteral("the card's resolve button did not resolve the thread on disk");
             // Resolved, it hides with its card; the tray shows resolved threads again.
             (void)inputHandledIn(w);
             // The switch for resolved threads is reached through the tray, so the tray is opened
             // first. Escape then leaves it before the pin is looked up.
             if (const QString failed = clickPlace(w, QStringLiteral("commentsTrayButton")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("commentsTrayShowResolved")); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             // Its pin back, its card's button reopens it.
             const std::optional<QRect> shownAgain = waitForPlace(w, QStringLiteral("commentPin"));
             QThread::msleep(300);
             if (!shownAgain || !clickAt(shownAgain->center()))
                 return QStringLiteral("showing resolved threads brought back no pin");
             // The card uses one place name for both jobs, so the button that resolved the thread
             // is found again under "commentResolve" to reopen it.
             const std::optional<QRect> reopen = waitForPlace(w, QStringLiteral("commentResolve"));
             if (!reopen)
                 return QStringLiteral("the resolved thread's card offers no button to reopen it");
             QThread::msleep(300);
             clickAt(reopen->center());
             // Reopening must remove the key, not merely change its value. A thread missing from
             // the file would meet this condition too, so the message count that follows also
             // proves the thread is still there.
             if (!becomes([&] { return !thread().contains("resolved"); }))
                 return "the card's button did not reopen the thread on disk: " +
                        QString::fromUtf8(QJsonDocument(thread()).toJson(QJsonDocument::Compact));
             if (thread().value("messages").toArray().size() != 1)
                 return QStringLiteral("resolving and reopening changed the thread's messages");
             // Opened again, the thread is still open and its pin shows.
             const qsizetype from = logLineCount(w);
             if (const QString failed = w.app->restart(); !failed.isEmpty())
                 return failed;
             // The pin was logged in the earlier run as well, so only lines written after the
             // restart count.
             if (!becomes([&] { return !lastLineFrom(w, from, QStringLiteral("[where] commentPin ")).isEmpty(); }))
                 return QStringLiteral("after a restart the reopened thread shows no pin");
             // A visible pin does not prove an open thread while resolved ones may be shown, so
             // the file is checked as well for the absent key and the single message.
             return unless(!thread().contains("resolved") && thread().value("messages").toArray().size() == 1,
                           "after a restart the thread reads " +
                               QString::fromUtf8(QJsonDocument(thread()).toJson(QJsonDocument::Compact)));
         })},
    };
}

} // namespace e2e
