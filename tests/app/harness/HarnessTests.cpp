// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/harness/HarnessRun.h"
#include "models/project/ProjectModelSupport.h"

#include "app/harness/DebugSnapshot.h"
#include "app/harness/DebugTabFrames.h"
#include "app/harness/HarnessOptions.h"
#include "app/harness/VisualProbe.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/CanvasViewport.h"
#include "models/navigator/ProjectSearchModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "models/sessions/SessionsModel.h"
#include "services/ai/MockProvider.h"
#include "models/terminals/TerminalsModel.h"
#include "services/platform/FakeClock.h"
#include "ui/terminal/TerminalSurface.h"

#include <QtCore/QDirIterator>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include <sys/stat.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace harness_tests {

using namespace wexly;
using namespace wexly::project_test;
using wexly::harness_test::FakeHarnessHost;
using wexly::harness_test::HarnessRun;
using wexly::harness_test::logLines;
using wexly::harness_test::readAll;

// Checks the harness from the reading of options and scripts up to the steps that act on a loaded
// project. Plain tests call the parsers and the line formatters directly; those on HarnessRun run
// steps and then look at the model, at the fake host's lists or at the trace log. Steps that wait
// or sample do so on a clock, so their tests put a FakeClock in place before the script and
// advance it by hand. Other steps have acted by the time the script call returns.
TEST(HarnessScript, ReadsPiecesIntoNameAndArgument)
{
    struct Case {
        QString script;
        QList<QStringList> expected;
    };
    // Empty pieces and leading colons are dropped. The name ends at the next colon and the rest
    // stays whole, so "a::b" gives "a" with ":b", and "presentAfter:2:3" keeps "2:3" as one
    // argument. A colon with nothing behind it gives a name without an argument.
    const Case cases[] = {
        {",,editor,,,board,", {{"editor"}, {"board"}}},
        {"openFile:README.md,lspStatus", {{"openFile", "README.md"}, {"lspStatus"}}},
        {"presentAfter:2:3", {{"presentAfter", "2:3"}}},
        {"select:", {{"select"}}},
        {":text", {{"text"}}},
        {"::zoom:1.5", {{"zoom", "1.5"}}},
        {"a::b", {{"a", ":b"}}},
        {":::,,:", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readScript(c.script), c.expected) << c.script.toStdString();
}

TEST(HarnessOptions, WindowFrameHasItsOriginAtTheTopLeft)
{
    const QRect screen(0, 0, 1600, 1000);
    struct Case {
        QString value;
        QRect screen;
        std::optional<QRect> expected;
    };
    // Exactly four numbers must be left once pieces that are no numbers are dropped: "1,x,2,3,4"
    // passes, five numbers do not. The origin counts from the screen's top left, so 100,50 on a
    // screen at 1600,200 becomes 1700,250. A negative offset, a width or height that is not
    // positive, and values far too large give no frame.
    const Case cases[] = {
        {"100,50,1200,800", screen, QRect(100, 50, 1200, 800)},
        {"100,50,1200,800", QRect(1600, 200, 1920, 1080), QRect(1700, 250, 1200, 800)},
        {"1,x,2,3,4", screen, QRect(1, 2, 3, 4)},
        {"1,2,3", screen, std::nullopt},
        {"1,2,3,4,5", screen, std::nullopt},
        {"nan,0,10,10", screen, std::nullopt},
        {"0,inf,10,10", screen, std::nullopt},
        {"-1,0,10,10", screen, std::nullopt},
        {"0,0,-10,10", screen, std::nullopt},
        {"0,0,0,10", screen, std::nullopt},
        {"0,0,40000,10", screen, std::nullopt},
        {"1e308,0,10,10", screen, std::nullopt},
        {",,,", screen, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(windowFrame(c.value, c.screen), c.expected) << c.value.toStdString();
}

TEST(HarnessOptions, NumbersOfOptionsAndSteps)
{
    struct PerfCase {
        QStringList arguments;
        std::optional<qint64> expected;
    };
    // Whole numbers of either sign that fit 64 bits are read. 1.5 is not rounded and the
    // twenty-digit number is not held to the range: both count as no number, as does an option
    // with nothing after it.
    const PerfCase perfCases[] = {
        {{"wexly", "--perf", "0"}, 0},
        {{"wexly", "--perf", "-3"}, -3},
        {{"wexly", "--perf", "1.5"}, std::nullopt},
        {{"wexly", "--perf", "99999999999999999999"}, std::nullopt},
        {{"wexly", "--perf"}, std::nullopt},
    };
    for (const PerfCase& c : perfCases)
        EXPECT_EQ(HarnessOptions::read(c.arguments).perfCount(), c.expected) << c.arguments.join(' ').toStdString();

    // Fields that are not given take the defaults 4, 1, 0, 0 and 1.5, each by its place.
    EXPECT_EQ(presentAfterNumbers(QStringLiteral("2:3")), (PresentAfter{2, 3, 0, 0, 1.5}));
    EXPECT_EQ(presentAfterNumbers(std::nullopt), (PresentAfter{4, 1, 0, 0, 1.5}));
    // A piece that is no number drops out and the later ones move up. Here 1, -2.7, 1e300, 0.5 and
    // 3 remain: -2.7 is cut toward zero to -2, 1e300 is held at the largest 32-bit integer, 0.5
    // becomes 0, and the last field keeps its fraction if it has one.
    EXPECT_EQ(presentAfterNumbers(QStringLiteral("1:x:-2.7:1e300:0.5:3")), (PresentAfter{1, -2, 2147483647, 0, 3}));
    // The values that are not finite drop out too, so 7 becomes the first field.
    EXPECT_EQ(presentAfterNumbers(QStringLiteral("nan:inf:7")), (PresentAfter{7, 1, 0, 0, 1.5}));

    EXPECT_TRUE(HarnessOptions::read({"wexly", "--checks"}).recordsTabFrames);
    EXPECT_TRUE(HarnessOptions::read({"wexly", "--script"}).recordsTabFrames);
    // The script option stands last with no value behind it, so no script is read. The bare option
    // is still enough to record tab frames, as the line above shows.
    EXPECT_FALSE(HarnessOptions::read({"wexly", "--project", "--script"}).script);
    EXPECT_FALSE(HarnessOptions::read({"wexly", "--scripts"}).recordsTabFrames);
}

TEST(HarnessOptions, ARelaunchKeepsOnlyTheScriptedRunsOptions)
{
    struct Case {
        QStringList arguments;
        QStringList carried;
    };
    // Nothing is carried unless both the project and the script have a value. What is carried
    // comes in a fixed order, project, script, trace, agent script, whatever the order given. Each
    // value stays its own list entry, so the space in "/p q" and the "$(x)" need no quoting.
    const Case cases[] = {
        // A plain start, or one without a scripted run, relaunches plain.
        {{"wexly"}, {}},
        {{"wexly", "--project", "/p"}, {}},
        {{"wexly", "--script", "logMenus"}, {}},
        {{"wexly", "--project", "/p", "--script"}, {}},
        {{"wexly", "wexly://auth?code=secret", "--project", "/p", "--trace", "harness"}, {}},
        {{"wexly", "--project", "/p", "--script", "logMenus"}, {"--project", "/p", "--script", "logMenus"}},
        // Options that act once are never repeated; the values are kept as they were.
        {{"wexly", "wexly://auth?code=secret", "--agent-script", "/a b/$(x).json", "--ask", "do it", "--demo-seed",
          "--perf", "10", "--snapshot", "/s.png", "--script", "where:x,logMenus", "--trace", "harness", "--project",
          "/p q", "--window-frame", "0,0,10,10"},
         {"--project", "/p q", "--script", "where:x,logMenus", "--trace", "harness", "--agent-script", "/a b/$(x).json"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HarnessOptions::carried(c.arguments), c.carried) << c.arguments.join(' ').toStdString();
}

TEST(HarnessScript, StepNamesAreUniqueAndInTableOrder)
{
    const QStringList& names = DebugSnapshot::stepNames();
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
    // A step added to the table or taken out changes this count, and one put at either end changes
    // the names below.
    EXPECT_EQ(names.size(), 118);
    EXPECT_EQ(names.first(), "editor");
    EXPECT_EQ(names.last(), "catchShortcut");
    EXPECT_LT(names.indexOf("logMenus"), names.indexOf("clearBoard"));
    EXPECT_LT(names.indexOf("clearBoard"), names.indexOf("where"));
    EXPECT_LT(names.indexOf("updateProbe"), names.indexOf("select"));
}

TEST(DebugTabFrames, RecordsOnlyWhenSwitchedOn)
{
    EXPECT_TRUE(DebugTabFrames::enabledFor({"wexly", "--checks"}));
    EXPECT_TRUE(DebugTabFrames::enabledFor({"wexly", "--project", "/p", "--script", "board"}));
    // Options are compared whole: neither the form with an equals sign nor the shorter "--check"
    // switches the recording on.
    EXPECT_FALSE(DebugTabFrames::enabledFor({"wexly", "--script=board", "--check"}));

    // The switch and the frames are shared by the whole process, so the test sets the switch
    // itself and does not rely on the arguments of the test program.
    DebugTabFrames::setEnabledForTesting(false);
    DebugTabFrames::record("README.md", Rect(0, 0, 10, 10));
    EXPECT_TRUE(DebugTabFrames::frames().isEmpty());
    DebugTabFrames::setEnabledForTesting(true);
    DebugTabFrames::record("README.md", Rect(0, 0, 10, 10));
    DebugTabFrames::record("README.md", Rect(20, 0, 10, 10));
    DebugTabFrames::record("#tabStrip", Rect(0, 0, 300, 30));
    // Three records give two entries, because the second frame of README.md replaces the first.
    EXPECT_EQ(DebugTabFrames::frames().size(), 2);
    EXPECT_EQ(DebugTabFrames::frames().value("README.md"), Rect(20, 0, 10, 10));
    // Frames left behind would show up in whatever test reads them next.
    DebugTabFrames::clearForTesting();
}

TEST(HarnessWatch, MenuLines)
{
    const QList<HarnessMenu> menus{
        {"File",
         {{"New", false, QKeySequence(Qt::CTRL | Qt::Key_N)},
          {"", true, {}},
          {"Close", false, QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_W)}}},
        {"Keys",
         {{"Help", false, QKeySequence(Qt::Key_F1)},
          {"All", false, QKeySequence(Qt::ALT | Qt::SHIFT | Qt::CTRL | Qt::META | Qt::Key_A)},
          {"Send", false, QKeySequence(Qt::CTRL | Qt::Key_Return)},
          {"Up", false, QKeySequence(Qt::ALT | Qt::Key_Up)},
          {"Plain", false, {}},
          {"新しいボード", false, QKeySequence(Qt::CTRL | Qt::Key_Comma)}}},
        {"Empty", {}},
    };
    // Qt's CTRL is written as ⌘ and META as ⌃, and the signs come in the order ⌃⌘⇧⌥ however the
    // flags were combined. Letters are in lower case, since ⇧ already tells of the shift key.
    // Return is written as a raw carriage return, a separator as a dash, an entry without a
    // shortcut with empty parentheses, and a menu without entries still gets its line.
    EXPECT_EQ(DebugSnapshot::menuLines(menus),
              (QStringList{"[menu] File: New(⌘n) — Close(⌘⇧w)\n",
                           "[menu] Keys: Help(F1) All(⌃⌘⇧⌥a) Send(⌘\r) Up(⌥↑) Plain() 新しいボード(⌘,)\n",
                           "[menu] Empty: \n"}));
}

TEST(HarnessWatch, WindowsLineQuotesTitles)
{
    FakeHarnessHost host;
    EXPECT_EQ(DebugSnapshot::windowsLine(host), "[windows] []\n");
    host.add("Wexly", false);
    host.add("demo");
    host.add("say \"hi\"\\\n");
    // The visible flag stands inside the quotes, after the title and a colon. In the third title
    // the quotes, the backslash and the line break each turn into two characters, which keeps the
    // list on one line.
    EXPECT_EQ(DebugSnapshot::windowsLine(host),
              "[windows] [\"Wexly:false\", \"demo:true\", \"say \\\"hi\\\"\\\\\\n:true\"]\n");
}

TEST_F(HarnessRun, RunsOnceAndOnlyForTheFolderNamed)
{
    ProjectHandle& model = loadedWith({});
    const quintptr window = host.add(projectName());
    // Counts the nodes anew at each call, so it can be asked before and after a run.
    const auto notes = [&] { return model.boards().boardModel()->board().nodes.size(); };

    // Another folder, a project option without a value and no project option at all: none of them
    // starts the run or uses it up, so the matching call below can still act. The calls go to
    // DebugSnapshot directly because run() would add the right folder by itself.
    for (const QStringList& arguments : QList<QStringList>{
             {"wexly", "--project", root + "-other", "--demo-seed"},
             {"wexly", "--demo-seed", "--project"},
             {"wexly", "--demo-seed"},
         }) {
        DebugSnapshot::runScriptedActions(model, host, arguments);
        EXPECT_FALSE(DebugSnapshot::scriptedRan()) << arguments.join(' ').toStdString();
    }
    EXPECT_EQ(notes(), 0);

    // A trailing slash and dot components still name the folder.
    const QString spelled = root + "/sub/.././/";
    DebugSnapshot::runScriptedActions(model, host, {"wexly", "--project", spelled, "--demo-seed",
                                                    "--window-frame", "100,50,1200,800"});
    EXPECT_TRUE(DebugSnapshot::scriptedRan());
    EXPECT_EQ(notes(), 4);
    // The fake screen starts at 0,0, so the frame arrives as it was written, and it goes to the
    // project's window.
    EXPECT_EQ(host.frames, (QList<std::pair<quintptr, QRect>>{{window, QRect(100, 50, 1200, 800)}}));
    // The folder matches again, but the one run is spent: the count stays at 4 and does not become
    // 8.
    run(model, {"--demo-seed"});
    EXPECT_EQ(notes(), 4);
}

TEST_F(HarnessRun, AskOpensTheRightPanelAndSendsTheTextToTheAgent)
{
    ProjectHandle& model = loadedWith({});
    // One scripted turn: the provider streams a short text and then ends the turn.
    const auto provider = std::make_shared<MockProvider>(QList<QList<ModelEvent>>{
        {ModelEvent::textDelta(QStringLiteral("はい")),
         ModelEvent::turnCompleted({ContentBlock::text(QStringLiteral("はい"))}, QStringLiteral("end_turn"))}});
    // The override has to be in place before the run, because the run itself sends the text.
    model.root().sessions().setProviderOverride(provider);
    // Closed beforehand, so that finding the panel open proves the run opened it.
    model.layout().setRightOpen(false);
    run(model, {"--ask", "place two notes"});
    EXPECT_TRUE(model.layout().rightOpen());
    const std::optional<Session> session = model.root().sessions().current();
    ASSERT_TRUE(session);
    // The new session takes its name from the text that was asked.
    EXPECT_EQ(session->name, QStringLiteral("place two notes"));
    ASSERT_FALSE(session->messages.isEmpty());
    EXPECT_EQ(session->messages.first().text, QStringLiteral("place two notes"));
    // The session and its first message are there when run() returns; the call to the provider
    // comes later through the event loop and has to be waited for.
    EXPECT_TRUE(waitFor([&] { return provider->calls() == 1; }));
}

TEST_F(HarnessRun, AnEmptyAskOpensThePanelAndSendsNothing)
{
    ProjectHandle& model = loadedWith({});
    model.layout().setRightOpen(false);
    run(model, {"--ask", ""});
    EXPECT_TRUE(model.layout().rightOpen());
    // An empty text does not even create a session.
    EXPECT_TRUE(model.root().sessions().sessions().isEmpty());
}

TEST_F(HarnessRun, PruningKeepsTheFirstProjectWindowAndUntitledOnes)
{
    ProjectHandle& model = loadedWith({});
    const QString name = projectName();
    const quintptr hiddenProject = host.add(name, false);
    const quintptr first = host.add(name);
    const quintptr second = host.add(name);
    const quintptr home = host.add("Wexly");
    const quintptr panel = host.add("");
    const quintptr third = host.add(name);
    const quintptr hiddenHome = host.add("設定", false);
    // Three numbers are no window frame. The run prunes the windows all the same and asks for no
    // frame, as the last check shows.
    run(model, {"--window-frame", "1,2,3"});
    // Ids run from 1 to 7 in the order added. The visible windows with a title are 2, 3, 4 and 6;
    // the first of them that carries the project's name, 2, stays and the other three close. The
    // hidden window 1 has the same name but does not count as the first.
    EXPECT_EQ(host.closed, (QList<quintptr>{second, home, third}));
    for (quintptr kept : {hiddenProject, first, panel, hiddenHome})
        EXPECT_FALSE(host.closed.contains(kept));
    EXPECT_TRUE(host.frames.isEmpty());
}

TEST_F(HarnessRun, DemoSeedPlacesFourNotesSelectedAndNotEditing)
{
    // A node that is already there shows that the seed adds to the board: the notes follow it at
    // indexes 1 to 4.
    ProjectHandle& model = loadedWith({node(1)});
    run(model, {"--demo-seed"});
    BoardModel& board = *model.boards().boardModel();
    const QList<BoardNode>& nodes = board.board().nodes;
    ASSERT_EQ(nodes.size(), 5);
    // A grid of two by two. The steps of 220 and 140 leave gaps of 40 and 44 between notes of 180
    // by 96.
    const QList<Point> origins{{210, 152}, {430, 152}, {210, 292}, {430, 292}};
    const QStringList texts{"家族や恋人と、気になる場所を一つの地図に重ねたい", "旅行の前に候補を集める",
                            "当日どこで集合するか", "写真を後から一緒に見返したい"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(nodes[i + 1].frame, Rect(origins[i], Size{180, 96}));
        EXPECT_EQ(nodes[i + 1].props.find(u"text")->string(), texts[i]);
    }
    // The node from before is selected too, not only the four new notes.
    EXPECT_EQ(board.selection().size(), 5);
    EXPECT_FALSE(board.interaction()->editingID());
    // The notes reach the board file.
    const QUuid boardID = board.board().id;
    // Saving is not done when run() returns, so the file is read again after each settling until
    // it holds all five nodes.
    EXPECT_TRUE(waitFor([&] {
        settle(model);
        const std::optional<Board> saved = fileBoard(boardID);
        return saved && saved->nodes.size() == 5;
    }));
}

TEST_F(HarnessRun, SelectionAndZoomActBeforeAnyTask)
{
    ProjectHandle& model = loadedWith({node(1), node(2), node(3), node(4), node(5)});
    BoardModel& board = *model.boards().boardModel();
    const CanvasViewport before = board.viewport();
    const Point anchor{300, 200};
    // The board point under screen position 300,200 before the zoom. Zooming must leave it under
    // that same position, which the checks below allow a rounding error of 1e-9.
    const Point under = before.toBoard(anchor);
    run(model, {"--script", "board,select:2,zoom:1.5"});
    EXPECT_EQ(board.selection(), (QList<QUuid>{id(1), id(2)}));
    EXPECT_DOUBLE_EQ(board.viewport().scale, 1.5);
    EXPECT_NEAR(board.viewport().toScreen(under).x, anchor.x, 1e-9);
    EXPECT_NEAR(board.viewport().toScreen(under).y, anchor.y, 1e-9);

    struct Case {
        QString script;
        QList<QUuid> expected;
    };
    const QList<QUuid> all{id(1), id(2), id(3), id(4), id(5)};
    // A count takes that many nodes from the start of the board's order. One above the five there
    // are takes them all, and so does an argument that is missing or is no whole number. Zero and
    // negative counts clear the selection, down to the smallest 64-bit number.
    const Case cases[] = {
        {"select:10", all},
        {"select:x", all},
        {"select", all},
        {"select:1.5", all},
        {"select:-1", {}},
        {"select:3", {id(1), id(2), id(3)}},
        {"select:0", {}},
        {"select:-9223372036854775808", {}},
    };
    for (const Case& c : cases) {
        script(model, c.script);
        EXPECT_EQ(board.selection(), c.expected) << c.script.toStdString();
    }
    // Scales are clamped; numbers that are not finite change nothing.
    script(model, "zoom:100");
    EXPECT_DOUBLE_EQ(board.viewport().scale, CanvasViewport::maximumScale);
    // An argument that is no number and a missing one count the same as nan and inf. Starting from
    // the maximum scale, a fallback to some default would show.
    script(model, "zoom:nan,zoom:inf,zoom:x,zoom");
    EXPECT_DOUBLE_EQ(board.viewport().scale, CanvasViewport::maximumScale);
}

TEST_F(HarnessRun, BoardEditsAreOneUndoableStepEach)
{
    ProjectHandle& model = loadedWith({node(1), frame(2), node(3, NodeKind::fileCard)});
    BoardModel& board = *model.boards().boardModel();
    // The file card is picked by its kind, past the note and the frame that come before it.
    script(model, "selectCard");
    EXPECT_EQ(board.selection(), QList<QUuid>{id(3)});
    script(model, "selectFrame");
    EXPECT_EQ(board.selection(), QList<QUuid>{id(2)});
    script(model, "renameFrame");
    EXPECT_EQ(board.interaction()->editingID(), id(2));
    // The rename leaves the frame's title open for editing; it is closed here so that the next
    // step starts with no editing under way.
    board.interaction()->endEditing();

    script(model, "clearBoard");
    EXPECT_TRUE(board.board().nodes.isEmpty());
    EXPECT_EQ(board.activities().last().summary, QStringLiteral("確認用に空にする"));
    // One undo brings all three nodes back, so the clearing was a single change.
    board.undo();
    EXPECT_EQ(board.board().nodes.size(), 3);

    // The second clearing meets an empty board and must do no harm to the step after it.
    script(model, "clearBoard,clearBoard,placeFiles");
    QStringList paths;
    for (const BoardNode& n : board.board().nodes) {
        EXPECT_EQ(n.kind, NodeKind::fileCard);
        paths.append(n.props.find(u"path") ? n.props.find(u"path")->string() : QString());
    }
    EXPECT_EQ(paths, (QStringList{"Sources/Domain/MapSession", "README.md"}));
    EXPECT_FALSE(board.interaction()->editingID());
}

TEST_F(HarnessRun, PanelsSurfacesAndWindows)
{
    ProjectHandle& model = loadedWith({});
    // The project window gets id 1, the hidden home window 2 and the visible one 3.
    const quintptr project = host.add(projectName());
    const quintptr hiddenHome = host.add("Wexly", false);
    const quintptr home = host.add("Wexly");
    script(model, "editor,closePanels");
    EXPECT_EQ(model.layout().surface(), Surface::editor);
    EXPECT_FALSE(model.layout().leftOpen());
    EXPECT_FALSE(model.layout().rightOpen());
    script(model, "board,openPanels,closeRight");
    EXPECT_EQ(model.layout().surface(), Surface::board);
    EXPECT_TRUE(model.layout().leftOpen());
    EXPECT_FALSE(model.layout().rightOpen());
    // The step starts with the left panel open from the script before. Peeking counts as closed
    // and is noted separately, so both are checked.
    script(model, "peekLeft");
    EXPECT_FALSE(model.layout().leftOpen());
    EXPECT_EQ(model.layout().peeking(), PanelSide::left);
    // The search opens the left panel, which the peek had left closed, and switches it to the
    // search mode.
    script(model, "search:needle");
    EXPECT_EQ(model.layout().navigatorMode(), NavigatorMode::search);
    EXPECT_TRUE(model.layout().leftOpen());
    EXPECT_EQ(model.root().search().query(), "needle");
    // Without an argument the step searches for its own default word and drops the earlier query.
    script(model, "search");
    EXPECT_EQ(model.root().search().query(), "header");
    // Two terminals on the right, the second beside the first; a bare dock at the bottom.
    const qsizetype terminalsBefore = model.terminals().tabs().size();
    script(model, "terminalDock:rightsplit");
    // The argument names both the side and the split, so one step opens two tabs.
    EXPECT_EQ(model.terminals().dock(), TerminalsModel::Dock::right);
    EXPECT_TRUE(model.terminals().isOpen());
    EXPECT_EQ(model.terminals().tabs().size(), terminalsBefore + 2);
    script(model, "terminalDock");
    EXPECT_EQ(model.terminals().dock(), TerminalsModel::Dock::bottom);

    script(model, "fullscreen,home,closeHome");
    EXPECT_EQ(host.fullScreens, QList<quintptr>{project});
    // The home step takes the first window titled "Wexly" even though it is hidden, while
    // closeHome takes both windows of that title. The project window is touched by neither.
    EXPECT_EQ(host.contentSizes, (QList<std::pair<quintptr, QSize>>{{hiddenHome, QSize(880, 400)}}));
    EXPECT_EQ(host.closed, (QList<quintptr>{hiddenHome, home}));
}

TEST_F(HarnessRun, UpdateProbeWritesANewBoardFileEachTimeOnlyInTheBoardsFolder)
{
    ProjectHandle& model = loadedWith({});
    // Rows are counted from here on, so that any that are already there do not matter.
    const qsizetype rowsBefore = model.boards().unreadableBoards().size();
    script(model, "updateProbe,updateProbe");
    QStringList written;
    for (const QString& name : QDir(project.boardsURL()).entryList({"*.json"}, QDir::Files)) {
        // Both files hold exactly the same bytes, so finding two of them shows that the second run
        // chose a new name and did not write over the first.
        if (readAll(project.boardsURL() + '/' + name) == QStringLiteral(R"({"name":"新しい版のボード","formatVersion":9})").toUtf8())
            written.append(name);
    }
    EXPECT_EQ(written.size(), 2);
    ASSERT_EQ(model.boards().unreadableBoards().size(), rowsBefore + 2);
    for (const UnreadableBoard& row : model.boards().unreadableBoards().mid(rowsBefore)) {
        // The file's format number is above what the project reads, so the row is marked as newer;
        // the name can still be read from it.
        EXPECT_TRUE(row.newer);
        EXPECT_EQ(row.name, QStringLiteral("新しい版のボード"));
    }

    // A boards folder that leads out of the project takes nothing.
    QTemporaryDir outside;
    // The folder has to go first, because a link cannot be made where something already exists.
    ASSERT_TRUE(QDir(project.boardsURL()).removeRecursively());
    ASSERT_TRUE(QFile::link(outside.path(), project.boardsURL()));
    // The refusal is told by the result, and the folder the link leads to must stay empty.
    EXPECT_FALSE(DebugSnapshot::writeNewerBoardFile(model));
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
}

// Every step of the table acts: run one by one with the "harness" category traced, none says
// it cannot, and unknown steps pass without a word.
TEST_F(HarnessRun, NoStepIsLeftDoingNothing)
{
    // On an empty board many steps find nothing to act on, and that must pass in silence as well.
    ProjectHandle& model = loadedWith({});
    // With the category traced, a step that cannot act would leave a line in the log, which the
    // loop at the end looks for.
    TraceLog::setTracedForTesting({"harness"});
    for (const QString& name : DebugSnapshot::stepNames())
        script(model, name);
    script(model, "noSuchStep,noSuchStep:x,select:1,openFile");
    // Some steps leave timed tasks behind; they are stopped before the log is read.
    DebugSnapshot::stopTasksForTesting();
    for (const QString& line : logLines(logPath()))
        EXPECT_FALSE(line.startsWith(QStringLiteral("[trace:harness]"))) << line.toStdString();
}

TEST_F(HarnessRun, WatchStepsSampleOnTheirClock)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    ProjectHandle& model = loadedWith({});
    host.add(projectName());
    host.add("Wexly", false);
    host.menus = {{"File", {{"New", false, QKeySequence(Qt::CTRL | Qt::Key_N)}}}};
    // The areas go in as palette, then bottom, while the line below lists them sorted by name.
    model.layout().scrollExclusions.insert("palette", Rect(0, 0, 10, 10));
    model.layout().scrollExclusions.insert("bottom", Rect(0, 0, 10, 10));
    CanvasViewport viewport = model.boards().boardModel()->viewport();
    // The fractions show the rounding in the trace: -120.4 is written as -120 and 35.6 as 36.
    viewport.offset = Size{-120.4, 35.6};
    viewport.scale = 1.25;
    model.boards().boardModel()->setViewport(viewport);

    script(model, "watchWindows,logMenus,watchViewport:ignored");
    // Nothing runs within the pass itself.
    EXPECT_FALSE(QFile::exists(logPath()));
    // Advancing by nothing runs what is due at once: the first sample of the windows and of the
    // viewport. The menus come later.
    clock.advance(0);
    EXPECT_EQ(logLines(logPath()),
              (QStringList{"[windows] [\"" + projectName() + ":true\", \"Wexly:false\"]",
                           "[viewport] offset=(-120, 36) scale=1.25 exclusions=bottom,palette"}));
    clock.advance(3500);
    const QStringList lines = logLines(logPath());
    EXPECT_EQ(lines.filter("[windows] ").size(), 6);
    EXPECT_EQ(lines.filter("[menu] ").size(), 1);
    EXPECT_EQ(lines.filter("[menu] ").first(), "[menu] File: New(⌘n)");
    // One sample at the start and seven more within 3.5 s, as one every half second gives.
    EXPECT_EQ(lines.filter("[viewport] ").size(), 8);
    clock.advance(60000);
    // Each watch ends by itself: 80 samples of the viewport and six of the windows, the latter
    // already reached by 3.5 s. No task is left afterwards.
    EXPECT_EQ(logLines(logPath()).filter("[viewport] ").size(), 80);
    EXPECT_EQ(logLines(logPath()).filter("[windows] ").size(), 6);
    EXPECT_EQ(DebugSnapshot::runningTasks(), 0);
}

TEST_F(HarnessRun, WhereFindsControlsMenuEntriesAndLabelledFieldsWithWhatTheyShow)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    ProjectHandle& model = loadedWith({});
    QWidget window;
    window.setGeometry(100, 120, 300, 200);
    auto* button = new QPushButton(QStringLiteral("Go"), &window);
    button->setObjectName(QStringLiteral("probe"));
    button->setGeometry(10, 20, 80, 30);
    auto* label = new QLabel(QStringLiteral("HTML:"), &window);
    label->setGeometry(10, 60, 60, 20);
    auto* field = new QLineEdit(QStringLiteral("#112233"), &window);
    field->setGeometry(80, 60, 120, 24);
    // The buddy ties the label to its field. A search for "HTML" matches the label without its
    // colon, and the place and text written are those of the field.
    label->setBuddy(field);
    auto* hidden = new QLabel(QStringLiteral("Gone:"), &window);
    // This field is shown together with the window; only its label is hidden, and that is enough
    // for "Gone" not to be found.
    hidden->setBuddy(new QLineEdit(&window));
    hidden->hide();
    window.show();
    QMenu menu;
    // The plus signs and the space belong to the entry's name and must survive both the script and
    // the search.
    QAction* zoom = menu.addAction(QStringLiteral("拡大 Ctrl++"));
    // The entry is found as "Other", without the mnemonic sign and without the shortcut behind the
    // tab, while the shown text is written just as it was set.
    QAction* other = menu.addAction(QStringLiteral("&Other\tCtrl+O"));
    menu.popup(QPoint(400, 300));
    // Builds the place line the trace should hold: the name, then x, y, width and height.
    const auto placed = [](const QString& name, const QRect& r) {
        return QStringLiteral("[where] %1 %2 %3 %4 %5").arg(name).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    const auto onScreen = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    // An action is no widget. Its rectangle comes from the menu and is moved to screen
    // coordinates, as the controls' rectangles are.
    const auto entry = [&](QAction* action) {
        const QRect r = menu.actionGeometry(action);
        return QRect(menu.mapToGlobal(r.topLeft()), r.size());
    };

    script(model, "where:probe,where:HTML,where:拡大 Ctrl++,where:Other,where:Gone,where:nothing");
    clock.advance(0);
    // Four of the six names are found, with a place line and a text line each. The hidden label
    // and the unknown name write nothing.
    EXPECT_EQ(logLines(logPath()), (QStringList{placed("probe", onScreen(button)), "[shows] probe Go",
                                                placed("HTML", onScreen(field)), "[shows] HTML #112233",
                                                placed("拡大 Ctrl++", entry(zoom)), "[shows] 拡大 Ctrl++ 拡大 Ctrl++",
                                                placed("Other", entry(other)), "[shows] Other &Other\tCtrl+O"}));
    // Only what changes is written again.
    field->setText(QStringLiteral("#445566"));
    button->move(30, 20);
    clock.advance(250);
    // The first eight lines are those checked above. The button only moved, so it gets a place
    // line; the field only changed its text, so it gets a text line.
    EXPECT_EQ(logLines(logPath()).mid(8), (QStringList{placed("probe", onScreen(button)), "[shows] HTML #445566"}));
    // A control that goes away is noted once.
    button->hide();
    clock.advance(250);
    // A second pass over the missing button must not repeat the note.
    clock.advance(250);
    // Ten lines were there before: the eight at the start and the two changes.
    EXPECT_EQ(logLines(logPath()).mid(10), QStringList{QStringLiteral("[gone] probe")});
}

TEST_F(HarnessRun, PaintedWritesEachTextAControlWasDrawnWith)
{
    ProjectHandle& model = loadedWith({});
    QWidget window;
    window.setGeometry(100, 120, 300, 200);
    auto* label = new QLabel(QStringLiteral("起動中"), &window);
    label->setObjectName(QStringLiteral("chip"));
    label->setGeometry(10, 10, 120, 20);
    auto* other = new QLabel(QStringLiteral("other"), &window);
    other->setGeometry(10, 40, 120, 20);
    window.show();
    // A window that is not yet exposed may skip its drawing, and the repaints below would then
    // leave nothing to record.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    script(model, "painted:chip");
    // repaint() draws at once, without the event loop, so the order of the drawings is fixed.
    label->repaint();
    // Drawn as well, but its name was not asked for, so it must leave no line.
    other->repaint();
    // A text set and replaced before a drawing never reached the screen; drawn again as it was, nothing new.
    label->setText(QStringLiteral("never drawn"));
    // setText only schedules a drawing. With no event loop between the two calls, the first text
    // is gone before anything is drawn.
    label->setText(QStringLiteral("typescript 1.0"));
    label->repaint();
    label->repaint();
    // A new control of the name, as the chip makes at each change.
    delete label;
    auto* again = new QLabel(QStringLiteral("起動中"), &window);
    again->setObjectName(QStringLiteral("chip"));
    again->setGeometry(10, 10, 120, 20);
    again->show();
    again->repaint();
    // The last line repeats the first text: a text is written again when it comes back on a new
    // control, not just the first time it appears.
    EXPECT_EQ(logLines(logPath()).filter(QStringLiteral("[painted] ")),
              (QStringList{"[painted] chip 起動中", "[painted] chip typescript 1.0", "[painted] chip 起動中"}));
}

TEST_F(HarnessRun, WhereReadsTheFocusedTerminalsScreenRowByRow)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    ProjectHandle& model = loadedWith({});
    QWidget window;
    window.setGeometry(100, 120, 600, 400);
    auto* first = new TerminalSurface(&window);
    first->setGeometry(0, 0, 600, 190);
    // Two terminals in one window, so that the name can only be settled by the focus.
    auto* second = new TerminalSurface(&window);
    second->setGeometry(0, 200, 600, 190);
    window.show();
    first->feedScreen("first\r\n");
    // Blanks at a row's end and the empty rows below the last are cut; a control byte the
    // program prints never breaks the trace line.
    second->feedScreen("$ echo ok   \r\nok\r\n\r\n\x07$ ");
    second->setFocus();
    const QRect below(second->mapToGlobal(QPoint(0, 0)), second->size());

    script(model, "where:terminal.focused");
    clock.advance(0);
    // Rows are joined by tabs: "$ echo ok", "ok", an empty row and "$". The empty row lies between
    // others and is kept, which gives the two tabs in a row; the blank after the last "$" is cut.
    EXPECT_EQ(logLines(logPath()),
              (QStringList{QStringLiteral("[where] terminal.focused %1 %2 %3 %4")
                               .arg(below.x()).arg(below.y()).arg(below.width()).arg(below.height()),
                           "[shows] terminal.focused $ echo ok\tok\t\t$"}))
        << logLines(logPath()).join(u'|').toStdString();
    // The focus moving to the other terminal moves the place and the text with it.
    first->setFocus();
    clock.advance(250);
    // The last line is the text, since the place is written before it.
    EXPECT_EQ(logLines(logPath()).last(), "[shows] terminal.focused first");
}

TEST_F(HarnessRun, AgentProbePlacesThreeNotesAsOneOutsideAgentsChange)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    ProjectHandle& model = loadedWith({});
    BoardModel& board = *model.boards().boardModel();
    // Activities are counted from here, so that only those of the two steps are looked at.
    const qsizetype activities = board.activities().size();
    script(model, "agentProbe,agentProbe");
    // Both steps wait three seconds from the script's start, not one after the other: a
    // millisecond before that the board is still empty, and then both act together.
    clock.advance(2999);
    EXPECT_TRUE(board.board().nodes.isEmpty());
    clock.advance(1);
    ASSERT_EQ(board.board().nodes.size(), 6);
    ASSERT_EQ(board.activities().size(), activities + 2);
    QSet<QUuid> sessions;
    for (qsizetype i = 0; i < 6; ++i) {
        const BoardNode& note = board.board().nodes[i];
        EXPECT_EQ(note.kind, NodeKind::note);
        EXPECT_EQ(note.stringProp(u"text"), QStringList({"決済の流れ", "返金の条件", "問い合わせ"})[i % 3]);
        // The notes stand at x 400, 640 and 880. The second step uses the same places again, so
        // its notes lie on those of the first.
        EXPECT_EQ(note.frame.origin, (Point{400.0 + 240 * double(i % 3), 620})) << i;
        ASSERT_TRUE(note.author.isAgent());
        EXPECT_EQ(note.author.asAgent()->name, QStringLiteral("Claude Code"));
        sessions.insert(note.author.asAgent()->sessionID);
    }
    // Each step is one change of its own agent session.
    EXPECT_EQ(sessions.size(), 2);
    for (qsizetype i = activities; i < board.activities().size(); ++i)
        EXPECT_TRUE(sessions.contains(board.activities()[i].author.asAgent()->sessionID));
    EXPECT_EQ(DebugSnapshot::runningTasks(), 0);
}

TEST_F(HarnessRun, SlideFocusAndFrameSteps)
{
    // A slide is a frame with a slide property; without it a frame counts as plain.
    const auto slide = [](unsigned n, Rect rect) {
        BoardNode out = frame(n, {}, rect);
        out.props.insert("slide", JSONValue("16:9"));
        return out;
    };
    BoardNode preset = node(3, NodeKind::note, {}, Rect(0, 1000, 180, 96));
    preset.props.insert("preset", JSONValue("kanban"));
    BoardNode plain = frame(4, {}, Rect(0, 1200, 400, 300));
    // The note, the preset and the plain frame come before the slides, so a step that took the
    // first node or the first frame would be caught.
    ProjectHandle& model = loadedWith({node(9), preset, plain, slide(1, Rect(0, 0, 960, 540)), slide(2, Rect(2000, 0, 960, 540))});
    BoardModel& board = *model.boards().boardModel();
    // Centring needs the canvas size. For 1200 by 800 the middle is 600,400, which the check below
    // expects.
    board.setCanvasSize(Size{1200, 800});
    const auto centreOnCanvas = [&](const Rect& rect) {
        const Point centre = board.viewport().toScreen(rect.center());
        return std::abs(centre.x - 600) < 1e-6 && std::abs(centre.y - 400) < 1e-6;
    };

    script(model, "selectSlide");
    EXPECT_EQ(board.selection(), QList<QUuid>{id(1)});
    const CanvasViewport before = board.viewport();
    // Slides count from 1 and there are two, so 0 and 3 name none. An argument that is no number
    // does nothing either, while a missing one means the first slide, as shown further down.
    script(model, "focusSlide:0,focusSlide:3,focusSlide:x");
    EXPECT_EQ(board.viewport(), before);
    script(model, "focusSlide:2");
    EXPECT_TRUE(centreOnCanvas(Rect(2000, 0, 960, 540)));
    script(model, "focusSlide");
    EXPECT_TRUE(centreOnCanvas(Rect(0, 0, 960, 540)));
    EXPECT_LE(board.viewport().scale, CanvasViewport::maximumFitScale);

    // The first plain frame in board order takes the colour; selectPreset finds the node with a preset.
    const auto colour = [&](unsigned n) {
        for (const BoardNode& node : board.board().nodes) {
            if (node.id == id(n))
                return node.stringProp(u"color");
        }
        // A node that is not found gives the same answer as one without a colour.
        return std::optional<QString>();
    };
    // The frames' order is taken from the loaded board and not assumed from the list given above.
    QList<unsigned> frames;
    for (const BoardNode& node : board.board().nodes) {
        if (node.kind == NodeKind::frame)
            frames.append(node.id == id(4) ? 4 : node.id == id(1) ? 1 : 2);
    }
    // The second colouring lands on the same frame as the first: one frame ends with the given
    // colour and the others stay without any.
    script(model, "colorFrame,colorFrame:#ff0000,selectPreset");
    EXPECT_EQ(colour(frames.first()), QStringLiteral("#ff0000"));
    for (unsigned n : frames.mid(1))
        EXPECT_EQ(colour(n), std::nullopt);
    EXPECT_EQ(board.selection(), QList<QUuid>{id(3)});
}

} // namespace harness_tests

namespace harness_tests {

namespace {

// The first node in board order whose text or title matches, or null. The pointer leads into the
// board's own list, so it must not be used once the board changes.
const BoardNode* titled(const Board& board, const QString& text)
{
    for (const BoardNode& node : board.nodes) {
        if (node.text() == text || node.title() == text)
            return &node;
    }
    return nullptr;
}

} // namespace

TEST_F(HarnessRun, DemoFramesSeedOneEditEachTimeAndResetTheView)
{
    ProjectHandle& model = loadedWith({});
    BoardModel& board = *model.boards().boardModel();
    // Moved and scaled beforehand, so that the return to the default view can be seen.
    board.setViewport(CanvasViewport(Size{-40, 25}, 1.5));
    const qsizetype activities = board.activities().size();

    script(model, "demoFrames");
    // The six are the row with its three children, the loose note and the free frame.
    ASSERT_EQ(board.board().nodes.size(), 6);
    EXPECT_EQ(board.activities().size(), activities + 1);
    EXPECT_EQ(board.viewport(), CanvasViewport());
    const BoardNode* row = titled(board.board(), QStringLiteral("体験の流れ"));
    ASSERT_TRUE(row);
    EXPECT_EQ(board.board().children(row->id).size(), 3);
    EXPECT_EQ(VisualProbe::loose(board)->text(), QStringLiteral("写真を後から一緒に見返したい"));
    EXPECT_EQ(VisualProbe::rowFrame(board)->id, row->id);
    // The row arranges its children; the free frame is the other one.
    EXPECT_EQ(row->layout(), FrameLayout::row);
    EXPECT_EQ(VisualProbe::firstFreeFrame(board)->stringProp(u"title"), QStringLiteral("メモ"));

    // The same names are placed a second time beside the first, again as one change. The pointer
    // to the row is not used after this point.
    script(model, "demoFrames");
    EXPECT_EQ(board.board().nodes.size(), 12);
    EXPECT_EQ(board.activities().size(), activities + 2);
}

TEST_F(HarnessRun, LookupsReadTheBoardAsItIs)
{
    // Notes only inside frames: no loose note; one note and one frame: no two cards; equal
    // left edges keep board order; a title that is not a string names no row frame.
    BoardNode row = frame(1, {}, Rect(0, 0, 400, 200));
    // A number in place of the title: the lookup must pass over it and not fail.
    row.props.insert("title", JSONValue(3.0));
    BoardNode inside = node(2, NodeKind::note, 1, Rect(20, 20, 100, 80));
    ProjectHandle& model = loadedWith({row, inside});
    BoardModel& board = *model.boards().boardModel();
    EXPECT_EQ(VisualProbe::loose(board), std::nullopt);
    EXPECT_EQ(VisualProbe::rowFrame(board), std::nullopt);
    EXPECT_EQ(VisualProbe::twoCards(board), std::nullopt);
    EXPECT_EQ(VisualProbe::firstFreeFrame(board)->id, id(1));

    BoardNode right = node(3, NodeKind::note, {}, Rect(600, 0, 100, 80));
    BoardNode sameLeftA = node(4, NodeKind::shape, {}, Rect(500, 300, 100, 80));
    BoardNode sameLeftB = node(5, NodeKind::note, {}, Rect(500, 0, 100, 80));
    // The nodes are added to a copy that is then set as a whole; the board itself is not changed
    // in between.
    Board b = board.board();
    b.nodes.append(right);
    b.nodes.append(sameLeftA);
    b.nodes.append(sameLeftB);
    board.setBoard(b);
    // Leftmost is the note inside the frame (x 20); then the first of the two at x 500.
    const auto cards = VisualProbe::twoCards(board);
    ASSERT_TRUE(cards);
    EXPECT_EQ(cards->first.id, id(2));
    // The shape counts as a card here. It comes before the note with the same left edge, so it
    // wins, although that note lies higher.
    EXPECT_EQ(cards->second.id, id(4));
    // The loose note is the first in board order, not the leftmost: node 3 at x 600 comes before
    // node 5 at x 500.
    EXPECT_EQ(VisualProbe::loose(board)->id, id(3));
}

TEST_F(HarnessRun, RowProbesDragWithoutReleasingAndARowOfOneDoesNothing)
{
    ProjectHandle& model = loadedWith({});
    BoardModel& board = *model.boards().boardModel();
    board.setCanvasSize(Size{1200, 800});
    script(model, "demoFrames");
    // Ids are kept, not nodes, because they stay valid while the board changes below.
    const QUuid looseID = VisualProbe::loose(board)->id;
    const QUuid rowID = VisualProbe::rowFrame(board)->id;

    // Held over the row: the drop target is the row, nothing is committed yet.
    script(model, "dragIntoRow");
    CanvasInteraction& interaction = *board.interaction();
    EXPECT_FALSE(interaction.isIdle());
    EXPECT_EQ(interaction.dropTargetID(), rowID);
    // While the drag is held the board still shows the note without a parent; only the drop target
    // tells where it would go.
    EXPECT_EQ(board.board().node(looseID)->parent, std::nullopt);
    // The release the probe leaves to the next event makes the note the row's child.
    interaction.mouseUp(board.viewport().toScreen(Point{570, 238}), Point{570, 238}, false);
    EXPECT_EQ(board.board().node(looseID)->parent, rowID);
    EXPECT_TRUE(interaction.isIdle());

    // The selection probes and a row with fewer than two children.
    // The note is no longer loose and nothing else is: the selection stays.
    board.select(QList<QUuid>{rowID});
    script(model, "selectLoose,hoverLoose");
    EXPECT_EQ(board.selection(), QList<QUuid>{rowID});
    Board b = board.board();
    QList<BoardNode> kept;
    for (const BoardNode& node : b.nodes) {
        // Keeps what lies outside the row and, of its children, just the note dropped in above.
        if (node.parent != rowID || node.id == looseID)
            kept.append(node);
    }
    b.nodes = kept;
    board.setBoard(b);
    ASSERT_EQ(board.board().children(rowID).size(), 1);
    const Board before = board.board();
    script(model, "dragIntoRow,dragOutOfRow");
    // With a single child neither probe starts a drag: the interaction stays idle and the nodes
    // are as they were.
    EXPECT_TRUE(interaction.isIdle());
    EXPECT_EQ(board.board().nodes, before.nodes);
}

} // namespace harness_tests
