// SPDX-License-Identifier: GPL-3.0-or-later
// The person's requests to the agent from the project model, and the agents' file changes it
// writes, reverts and shows.
#include "models/project/ProjectModelSupport.h"

#include "domain/core/Uuid.h"
#include "domain/project/Starter.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelSkeleton.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/UnsavedBackups.h"
#include "models/project/WindowLayout.h"
#include "models/sessions/SessionsModel.h"
#include "services/ai/MockProvider.h"
#include "services/platform/FakeClock.h"

#include <QtCore/QDirIterator>
#include <QtCore/QStandardPaths>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace project_model_requests_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

// Drives a loaded project model on a temporary folder and checks what a request carries to the
// agent, what lands on the board, and how agent file changes are written, reverted and shown. Each
// test starts from loaded(), then sets up its state with the helpers here: place() creates nodes
// through board commands, while touch() and read() go straight to the disk, past the model.
// Replies are scripted for a MockProvider, one event list per turn, so a test that sends must
// script as many turns as it sends and wait for each to end.
QList<ModelEvent> reply(const QString& text)
{
    return {ModelEvent::textDelta(text), ModelEvent::turnCompleted({ContentBlock::text(text)}, QStringLiteral("end_turn"))};
}

// Points XDG_DATA_HOME at a temporary folder for the length of each test, so that files moved to
// the Trash land where the test can look for them and not in the home of whoever runs it.
class RequestsTest : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        ASSERT_TRUE(trash.isValid());
        qputenv("XDG_DATA_HOME", trash.path().toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("XDG_DATA_HOME");
        ProjectFixture::TearDown();
    }
    // Creates missing parent folders and replaces the whole file. The model is not told, so to it
    // the result is a change made by someone else. The bytes reach the disk when the QFile closes
    // on return.
    void touch(const QString& relative, const QByteArray& bytes = "x\n") const
    {
        const QString path = root + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QString inRoot(const QString& relative) const { return root + QLatin1Char('/') + relative; }
    QString read(const QString& relative) const
    {
        QFile file(root + QLatin1Char('/') + relative);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<none>");
    }
    // Creates all the nodes in a single apply, as the person. The function returns void because
    // gtest's ASSERT macros need that, and a failed ASSERT leaves only this function, not the test
    // that called it.
    static void place(ProjectModel& model, QList<BoardNode> nodes)
    {
        QList<BoardCommand> commands;
        for (BoardNode& n : nodes)
            commands.append(C::create(n));
        ASSERT_TRUE(shownBoard(model)->apply(commands, person));
    }
    QTemporaryDir trash;
};

// The title key is written even when the title is empty, while without a role the key is left out
// altogether.
BoardNode titledFrame(unsigned n, const QString& title, std::optional<QString> role = std::nullopt)
{
    BoardNode f = frame(n);
    f.props.insert(QStringLiteral("title"), title);
    if (role)
        f.props.insert(QStringLiteral("role"), *role);
    return f;
}

// The path is only a property of the card. The file need not exist, and MentionCandidates relies
// on that for src/main.cpp.
BoardNode fileCard(unsigned n, const QString& path)
{
    BoardNode card = node(n, NodeKind::fileCard);
    card.props.insert(QStringLiteral("path"), path);
    return card;
}

// Every call draws a new id, so two changes with equal texts are still different changes. An empty
// `before` stands for a file the agent creates, a set one for a rewrite of that text.
FileChange change(const QString& path, std::optional<QString> before, const QString& after)
{
    return FileChange{newUuid(), path, std::move(before), after, 1, 0};
}

} // namespace

TEST_F(RequestsTest, RequestChipsComeInTheirOrderAndMentionsAreConsumed)
{
    ProjectHandle& model = loaded();
    // Two turns, one for each sendToAgent below.
    model.root().sessions().setProviderOverride(std::make_shared<MockProvider>(QList<QList<ModelEvent>>{reply(QStringLiteral("はい")),
                                                                                      reply(QStringLiteral("はい"))}));
    touch(QStringLiteral("src/a.txt"));
    place(model, {node(1), node(2), titledFrame(3, QStringLiteral("設計"))});
    BoardModel& board = *shownBoard(model);
    board.select(QList<QUuid>{id(1), id(2)});
    // The first mention points at frame 3 and its chip carries that id. The second has neither
    // optional set, and still gets a chip, worded as a file with the bare name.
    model.root().setMentions({ProjectModel::Mention{newUuid(), QStringLiteral("設計"), QString(), id(3), std::nullopt},
                              ProjectModel::Mention{newUuid(), QStringLiteral("名前だけ"), QString(), std::nullopt,
                                                    std::nullopt}});
    model.tabs().openFile(QStringLiteral("src/a.txt"));
    // The open file gives a chip only while the editor is the surface. In the second request the
    // tab is still open but the board is shown, and the file chip is absent.
    model.layout().setSurface(Surface::editor);
    model.root().sendToAgent(QStringLiteral("見て"));
    EXPECT_TRUE(model.root().mentions().isEmpty());
    // This is a copy taken right after sending. It serves for the id and the first message; later
    // messages need a fresh call to current().
    const std::optional<Session> s = model.root().sessions().current();
    ASSERT_TRUE(s);
    ASSERT_FALSE(s->messages.isEmpty());
    // The order is fixed: selection, board, mentions in the order they were set, then the open
    // file. The selection chip counts the selected nodes, here 2.
    EXPECT_EQ(s->messages.first().contextChips,
              (QStringList{QStringLiteral("選択 2 件"), QStringLiteral("ボード：") + board.board().name,
                           QStringLiteral("言及：「設計」（id ") + uuidString(id(3)) + QStringLiteral("）"),
                           QStringLiteral("言及：ファイル 名前だけ"), QStringLiteral("ファイル：src/a.txt")}));

    // On the board, without a selection: the board chip alone.
    ASSERT_TRUE(waitFor([&] { return !model.root().sessions().isRunning(s->id); }));
    board.select(QList<QUuid>{});
    model.layout().setSurface(Surface::board);
    model.root().sendToAgent(QStringLiteral("次"));
    // Index 2 is the second request: 0 is the first request and 1 the reply to it. This holds only
    // because the first turn was waited for.
    EXPECT_EQ(model.root().sessions().current()->messages[2].contextChips,
              QStringList{QStringLiteral("ボード：") + board.board().name});
    // Lets the second turn end before the fixture destroys the model.
    ASSERT_TRUE(waitFor([&] { return !model.root().sessions().isRunning(s->id); }));
}

TEST_F(RequestsTest, MentionCandidates)
{
    ProjectHandle& model = loaded();
    touch(QStringLiteral("docs/Guide.md"));
    // Six nodes give three candidates. Frame 2 drops out for its group role and frame 3 for its
    // empty title, and the two cards for docs/Guide.md count once, even with that file also open
    // in a tab.
    place(model, {titledFrame(1, QStringLiteral("Login flow")), titledFrame(2, QStringLiteral("囲み"), QStringLiteral("group")),
                  titledFrame(3, QString()), fileCard(4, QStringLiteral("docs/Guide.md")),
                  fileCard(5, QStringLiteral("docs/Guide.md")), fileCard(6, QStringLiteral("src/main.cpp"))});
    model.tabs().openFile(QStringLiteral("docs/Guide.md"));
    // Joins name and symbol so that one comparison checks which candidates come, in what order and
    // with which icon.
    const auto names = [&](const QString& query) {
        QStringList out;
        for (const ProjectModel::Mention& m : model.root().mentionCandidates(query))
            out.append(m.name + QLatin1Char('|') + m.symbol);
        return out;
    };
    EXPECT_EQ(names(QString()), (QStringList{QStringLiteral("Login flow|rectangle.dashed"),
                                            QStringLiteral("Guide.md|doc.text"),
                                            QStringLiteral("main.cpp|doc")}));
    // The match ignores case: "login" finds "Login flow".
    EXPECT_EQ(names(QStringLiteral("login")), QStringList{QStringLiteral("Login flow|rectangle.dashed")});
    // The query is matched against the path too, since "docs" does not occur in the name Guide.md.
    EXPECT_EQ(names(QStringLiteral("docs")), QStringList{QStringLiteral("Guide.md|doc.text")});

    QList<BoardNode> many;
    // Ids start at 10 to stay clear of the nodes 1 to 6 placed above.
    for (unsigned n = 10; n < 20; ++n)
        many.append(titledFrame(n, QStringLiteral("枠%1").arg(n)));
    place(model, many);
    // The ten new frames and the three earlier candidates make 13, and the list is cut to 7.
    EXPECT_EQ(model.root().mentionCandidates(QString()).size(), 7);
}

TEST_F(RequestsTest, StartersPlaceTheirFrameAndAnOptionLeavesThemAttached)
{
    ProjectHandle& model = loaded();
    model.root().sessions().setProviderOverride(std::make_shared<MockProvider>(QList<QList<ModelEvent>>{reply(QStringLiteral("はい"))}));
    Starter starter;
    // Without a break, the last registered starter that has a skeleton is taken. The assertion
    // after the loop fails if there is none, rather than letting the test go on with an empty
    // starter.
    for (const Starter& s : StarterRegistry::all())
        if (s.skeleton)
            starter = s;
    ASSERT_TRUE(starter.skeleton);
    // Starts away from the board, so that the next check proves chooseStarter switched the
    // surface.
    model.layout().setSurface(Surface::editor);
    model.root().chooseStarter(starter);
    EXPECT_EQ(model.layout().surface(), Surface::board);
    const std::optional<SessionsModel::AttachedStarter> attached = model.root().sessions().attached();
    ASSERT_TRUE(attached && attached->skeletonID);
    EXPECT_TRUE(shownBoard(model)->board().node(*attached->skeletonID));
    // placeSkeleton on its own leaves its frame selected, as the skeleton tests below expect.
    // After chooseStarter nothing is selected, so the next request would not carry the frame as a
    // selection.
    EXPECT_TRUE(shownBoard(model)->selection().isEmpty());
    EXPECT_TRUE(model.root().sessions().focusRequest());

    // An answer to an option goes out as a message of its own. It neither uses up the attached
    // starter nor shows its badge, so the starter is still there for a later request.
    model.root().answerOption(QStringLiteral("A 案"));
    EXPECT_EQ(model.root().sessions().attached(), attached);
    const std::optional<Session> s = model.root().sessions().current();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->messages.first().text, QStringLiteral("A 案"));
    EXPECT_FALSE(s->messages.first().starterBadge);
    ASSERT_TRUE(waitFor([&] { return !model.root().sessions().isRunning(s->id); }));

    // A starter without a skeleton keeps the selection.
    Starter plain = starter;
    // The same starter without its skeleton: nothing is placed, and the attachment replaces the
    // earlier one, so the old skeleton id must be gone as well.
    plain.skeleton.reset();
    place(model, {node(1)});
    shownBoard(model)->select(QList<QUuid>{id(1)});
    model.root().chooseStarter(plain);
    EXPECT_EQ(shownBoard(model)->selection(), QList<QUuid>{id(1)});
    EXPECT_FALSE(model.root().sessions().attached()->skeletonID);
}

TEST_F(RequestsTest, AnInlineRequestBecomesAnActionAimedAtTheSelection)
{
    ProjectHandle& model = loaded();
    ProjectModel& root = model.root();
    BoardModel& board = *shownBoard(model);
    place(model, {node(1), node(2)});
    // Taken after the two nodes are placed, so any action that is created shows up as one more
    // node.
    const qsizetype before = board.board().nodes.size();

    // Nothing selected, or only white space: nothing changes.
    root.setInlinePrompt(QStringLiteral("やって"));
    // A prompt but no selection: no action is made.
    root.placeInlineAsAction();
    root.setInlinePrompt(QStringLiteral(" \n "));
    // Now there is a selection, but the prompt is only white space. The ids are selected in
    // reverse on purpose, so that the targets further down show selection order and not board
    // order.
    board.select(QList<QUuid>{id(2), id(1)});
    root.placeInlineAsAction();
    EXPECT_EQ(board.board().nodes.size(), before);

    const QString first = QString(50, u'あ');
    // White space at both ends must go while the blank line inside stays. The first line has 50
    // characters, more than the action's label takes.
    root.setInlinePrompt(QStringLiteral("\n") + first + QStringLiteral("\n\n二行目\n三行目  "));
    model.layout().setAskingInline(true);
    root.placeInlineAsAction();
    EXPECT_FALSE(model.layout().askingInline());
    EXPECT_TRUE(root.inlinePrompt().isEmpty());
    ASSERT_EQ(board.board().nodes.size(), before + 1);
    const BoardNode& action = board.board().nodes.last();
    // The label is the first line of the trimmed prompt cut to 40 of its 50 characters; the
    // `prompt` property keeps the full text.
    EXPECT_EQ(*action.props.findString(u"text"), first.left(40));
    EXPECT_EQ(*action.props.findString(u"prompt"), first + QStringLiteral("\n\n二行目\n三行目"));
    const JSONValue* targets = action.props.find(u"targets");
    ASSERT_TRUE(targets);
    // Targets are stored as id strings in the order of selection, 2 before 1.
    EXPECT_EQ(*targets, JSONValue(JSONArray{uuidString(id(2)), uuidString(id(1))}));
    EXPECT_EQ(action.frame.size.width, 240);
}

TEST_F(RequestsTest, SkeletonFramesCarryTheirModeAndNames)
{
    ProjectHandle& model = loaded();
    BoardModel& board = *shownBoard(model);
    // Each case pairs a layout with the mode its frame must carry. An empty mode means that the
    // property must be absent, not that it is an empty string.
    const struct {
        FrameLayout layout;
        QStringList lanes;
        QStringList steps;
        QString mode;
    } cases[] = {
        {FrameLayout::grid, {}, {}, QString()},
        {FrameLayout::lanes, {QStringLiteral("A"), QStringLiteral("B")},
         {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")}, QStringLiteral("swimlane")},
        {FrameLayout::graph, {}, {}, QStringLiteral("flowchart")},
        {FrameLayout::flow, {}, {}, QString()},
        {FrameLayout::columns, {}, {}, QString()},
    };
    // All cases share one board, so every round adds a frame beside the earlier ones and must
    // leave only the new one selected.
    for (const auto& c : cases) {
        const std::optional<QUuid> placedID =
            placeSkeleton(board, Starter::Skeleton{QStringLiteral("枠"), c.layout, c.lanes, c.steps});
        ASSERT_TRUE(placedID);
        const QUuid placed = *placedID;
        const BoardNode* frameNode = board.board().node(placed);
        ASSERT_TRUE(frameNode);
        // The pipeline adds what a mode frame needs; what was written is there as written.
        EXPECT_EQ(*frameNode->props.findString(u"title"), QStringLiteral("枠"));
        EXPECT_EQ(*frameNode->props.findString(u"layout"), toString(c.layout));
        // Compares presence with expectation, so a mode that turns up on a plain grid, flow or
        // columns frame fails as well as one that is missing.
        EXPECT_EQ(frameNode->props.find(u"mode") != nullptr, !c.mode.isEmpty());
        EXPECT_EQ(frameNode->props.find(u"lanes") != nullptr, !c.lanes.isEmpty());
        EXPECT_EQ(board.selection(), QList<QUuid>{placed});
        if (!c.mode.isEmpty()) {
            EXPECT_EQ(*frameNode->props.findString(u"mode"), c.mode);
        }
        if (!c.lanes.isEmpty()) {
            // The names are stored as one string joined with a bar, the lanes A and B as "A|B".
            EXPECT_EQ(*frameNode->props.findString(u"lanes"), QStringLiteral("A|B"));
            EXPECT_EQ(*frameNode->props.findString(u"steps"), QStringLiteral("X|Y|Z"));
        }
    }
}

TEST_F(RequestsTest, SkeletonFramesSitInTheMiddleOfTheViewAndUndoAsOneStep)
{
    ProjectHandle& model = loaded();
    BoardModel& board = *shownBoard(model);
    const BoardNode before = node(1);
    place(model, {before});
    board.select(QList<QUuid>{before.id});

    // Before the canvas has a size the frame is centred on (400, 300).
    const std::optional<QUuid> unsized = placeSkeleton(
        board, Starter::Skeleton{QString(), FrameLayout::grid, {QStringLiteral("A|B"), QStringLiteral(" C ")}, {}});
    ASSERT_TRUE(unsized);
    const BoardNode* first = board.board().node(*unsized);
    ASSERT_TRUE(first);
    // The frame is 360 by 240, so its origin is (400 - 180, 300 - 120) = (220, 180).
    EXPECT_EQ(first->frame, (Rect{220, 180, 360, 240}));
    EXPECT_EQ(*first->props.findString(u"title"), QString());
    // Lane names are joined exactly as given, with the spaces around C kept. With no steps the
    // property is left out, as the next check shows.
    EXPECT_EQ(*first->props.findString(u"lanes"), QStringLiteral("A|B| C "));
    EXPECT_EQ(first->props.find(u"steps"), nullptr);
    // The summary is the title followed by a fixed ending, so an empty title leaves the ending
    // alone.
    EXPECT_EQ(board.activities().last().summary, QStringLiteral("の枠を置く"));
    EXPECT_EQ(board.selection(), QList<QUuid>{*unsized});

    // The visible part of the board at (1000, 500), 600 × 400.
    board.setCanvasSize({600, 400});
    // At scale 1 an offset of (-1000, -500) puts board point (1000, 500) in the top left corner of
    // the canvas.
    board.setViewport(CanvasViewport{{-1000, -500}, 1});
    ASSERT_EQ(board.visibleBoardRect(), (Rect{1000, 500, 600, 400}));
    // Counted with the first skeleton already placed, so the undo below must take away the second
    // one only.
    const qsizetype count = board.board().nodes.size();
    const std::optional<QUuid> centred =
        placeSkeleton(board, Starter::Skeleton{QStringLiteral("ふりかえり"), FrameLayout::tree, {}, {}});
    ASSERT_TRUE(centred);
    // A mode frame is fitted to its mode by the pipeline; where it was put stays.
    EXPECT_EQ(board.board().node(*centred)->frame.origin, (Point{1120, 580}));
    EXPECT_EQ(*board.board().node(*centred)->props.findString(u"mode"), QStringLiteral("tree"));
    EXPECT_EQ(board.activities().last().summary, QStringLiteral("ふりかえりの枠を置く"));
    EXPECT_EQ(board.selection(), QList<QUuid>{*centred});

    // One undo must remove the frame together with anything the pipeline added for its mode, which
    // is why the node count is compared as well as the frame looked up.
    board.undo();
    EXPECT_EQ(board.board().nodes.size(), count);
    EXPECT_FALSE(board.board().node(*centred));
}

TEST_F(RequestsTest, AgentWritesStayInsideAndRevert)
{
    ProjectHandle& model = loaded();
    ProjectModel& root = model.root();
    touch(QStringLiteral("a.txt"), "old\n");
    touch(QStringLiteral(".env"), "KEY=1\n");
    QTemporaryDir outside;
    // The link makes "out/x.txt" look like a path inside the project while it leads to another
    // folder, so checking the text of the path alone would not refuse it.
    ASSERT_TRUE(QFile::link(outside.path(), inRoot(QStringLiteral("out"))));

    // Covers a step upwards, an absolute path, two folders kept for git and the project's own
    // data, the link, and a file that exists already. Each refusal must also give a reason that
    // can be shown.
    for (const QString& hostile :
         {QStringLiteral("../x.txt"), QStringLiteral("/etc/x.txt"), QStringLiteral(".git/config"),
          QStringLiteral(".tessary/boards/x.json"), QStringLiteral("out/x.txt"), QStringLiteral(".env")}) {
        const auto written = root.writeFileFromAI(change(hostile, std::nullopt, QStringLiteral("bad")));
        EXPECT_FALSE(written) << hostile.toStdString();
        if (!written) {
            EXPECT_FALSE(written.error().isEmpty());
        }
    }
    EXPECT_TRUE(QDir(outside.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
    EXPECT_EQ(read(QStringLiteral(".env")), QStringLiteral("KEY=1\n"));

    // Into a folder that does not exist yet, then reverted into the Trash.
    const FileChange created = change(QStringLiteral("new/deep/b.txt"), std::nullopt, QStringLiteral("b\n"));
    ASSERT_TRUE(root.writeFileFromAI(created));
    EXPECT_EQ(read(created.path), QStringLiteral("b\n"));
    // Opened so that the revert has a tab to close: once the file is gone, the tab list must be
    // empty.
    model.tabs().openFile(created.path);
    EXPECT_TRUE(root.canRevert(created));
    EXPECT_TRUE(root.revertAIChange(created));
    EXPECT_FALSE(QFile::exists(inRoot(created.path)));
    EXPECT_TRUE(model.tabs().list().isEmpty());
    bool trashed = false;
    // it.next() has to stand on the left of the ||. It moves the iterator on, and if an earlier
    // hit skipped it the loop would never end.
    for (QDirIterator it(trash.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        trashed = it.next().endsWith(QStringLiteral("b.txt")) || trashed;
    EXPECT_TRUE(trashed);

    // A rewrite reverts while untouched, and not after the person changed the file.
    const FileChange rewrite = change(QStringLiteral("a.txt"), QStringLiteral("old\n"), QStringLiteral("new\n"));
    ASSERT_TRUE(root.writeFileFromAI(rewrite));
    EXPECT_TRUE(root.revertAIChange(rewrite));
    EXPECT_EQ(read(QStringLiteral("a.txt")), QStringLiteral("old\n"));
    // The same change can be written again after its revert, since the file holds its `before`
    // text once more.
    ASSERT_TRUE(root.writeFileFromAI(rewrite));
    // The disk now holds "mine\n" and not the "new\n" the change wrote. A revert would lose the
    // person's text, so it must be refused and the file left alone.
    touch(QStringLiteral("a.txt"), "mine\n");
    EXPECT_FALSE(root.canRevert(rewrite));
    EXPECT_FALSE(root.revertAIChange(rewrite));
    EXPECT_EQ(read(QStringLiteral("a.txt")), QStringLiteral("mine\n"));
}

TEST_F(RequestsTest, AFailedWritePutsBackTheKnownText)
{
    ProjectHandle& model = loaded();
    touch(QStringLiteral("dir/keep.txt"));
    const QString url = inRoot(QStringLiteral("dir"));
    // The target is a folder, so the write has to fail. The text recorded for that path beforehand
    // must still be there afterwards, not the "x" that never reached the disk.
    model.tabs().recordEditorContent(url, QStringLiteral("known"));
    const auto written = model.root().writeFileFromAI(change(QStringLiteral("dir"), std::nullopt, QStringLiteral("x")));
    ASSERT_FALSE(written);
    EXPECT_EQ(model.tabs().editorContents().value(url), QStringLiteral("known"));
    // A file stands where a parent folder would be needed. Nothing was recorded for this path, so
    // after the failure there must be no entry at all, not even an empty one.
    EXPECT_FALSE(model.root().writeFileFromAI(change(QStringLiteral("dir/keep.txt/x"), std::nullopt, QStringLiteral("x"))));
    EXPECT_FALSE(model.tabs().editorContents().contains(inRoot(QStringLiteral("dir/keep.txt/x"))));
}

// An agent's write over a tab with unsaved text: the tab takes the written text, clean and
// without its backup, and the watcher's later report of that write reloads nothing more. Typing
// afterwards, even unsaved, makes the change one that can no longer be reverted.
TEST_F(RequestsTest, AWriteOverADirtyTabCleansItAndTypingLaterBlocksTheRevert)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    ProjectHandle& model = loaded();
    ProjectModel& root = model.root();
    EditorTabs& tabs = model.tabs();
    touch(QStringLiteral("a.txt"), "old\n");
    const QString url = inRoot(QStringLiteral("a.txt"));
    tabs.openFile(QStringLiteral("a.txt"));
    tabs.recordEditorContent(url, QStringLiteral("old\n"));
    tabs.editorTextChanged(QStringLiteral("a.txt"), url, QStringLiteral("typed\n"));
    // The backup of typed text is written only after a delay. Moving the fake clock on by that
    // delay brings it about without real waiting.
    clock.advance(EditorTabs::backupDelayMs);
    ASSERT_TRUE(tabs.isTabDirty(QStringLiteral("a.txt")));
    ASSERT_EQ(model.backups().load().size(), 1);
    // The revision counts reloads of the tab's text. The -1 for a missing tab lies below the later
    // values, and both returns must have the same type for the lambda to compile.
    const auto revision = [&] {
        for (const EditorTab& tab : tabs.list())
            if (tab.path == QStringLiteral("a.txt"))
                return tab.revision;
        return -1;
    };
    const auto before = revision();

    const FileChange rewrite = change(QStringLiteral("a.txt"), QStringLiteral("old\n"), QStringLiteral("ai\n"));
    ASSERT_TRUE(root.writeFileFromAI(rewrite));
    EXPECT_EQ(read(QStringLiteral("a.txt")), QStringLiteral("ai\n"));
    EXPECT_FALSE(tabs.isTabDirty(QStringLiteral("a.txt")));
    EXPECT_EQ(tabs.currentText(QStringLiteral("a.txt")), QStringLiteral("ai\n"));
    EXPECT_EQ(tabs.editorContents().value(url), QStringLiteral("ai\n"));
    EXPECT_TRUE(model.backups().load().isEmpty());
    const auto reloaded = revision();
    EXPECT_GT(reloaded, before);
    // Stands in for the watcher's report. The tab already holds the text on disk, so its revision
    // must stay, or the editor would reload once more for the same write.
    tabs.filesChangedExternally({url});
    EXPECT_EQ(revision(), reloaded);

    // This text exists only in the editor and the disk still holds "ai\n". The revert must
    // therefore look at the tab as well as the file, and refusing it leaves both as they are.
    tabs.editorTextChanged(QStringLiteral("a.txt"), url, QStringLiteral("mine\n"));
    EXPECT_FALSE(root.canRevert(rewrite));
    EXPECT_FALSE(root.revertAIChange(rewrite));
    EXPECT_EQ(read(QStringLiteral("a.txt")), QStringLiteral("ai\n"));
    EXPECT_TRUE(tabs.isTabDirty(QStringLiteral("a.txt")));
    EXPECT_EQ(tabs.currentText(QStringLiteral("a.txt")), QStringLiteral("mine\n"));

    // The editor notice tells only of a change of its text.
    int notices = 0;
    QObject::connect(&tabs, &EditorTabs::editorNoticeChanged, [&] { ++notices; });
    tabs.showEditorNotice(QStringLiteral("書けませんでした"));
    tabs.showEditorNotice(QStringLiteral("書けませんでした"));
    // Showing the same text twice signals once; a different text then makes it two.
    EXPECT_EQ(notices, 1);
    tabs.showEditorNotice(QStringLiteral("別"));
    EXPECT_EQ(notices, 2);
}

TEST_F(RequestsTest, ChangesAreFoundAndShown)
{
    ProjectHandle& model = loaded();
    ProjectModel& root = model.root();
    touch(QStringLiteral("a.txt"));
    const FileChange listed = change(QStringLiteral("a.txt"), QStringLiteral("x\n"), QStringLiteral("y\n"));
    FileChange proposed = change(QStringLiteral("b.txt"), std::nullopt, QStringLiteral("b"));
    // Shares its id with the proposed change but has another path, so the path of a result tells
    // which of the two was found.
    FileChange sameID = proposed;
    sameID.path = QStringLiteral("first.txt");
    ChatMessage message(ChatMessage::Role::assistant, QString(), {}, std::nullopt, std::nullopt, false);
    PermissionAsk ask;
    ask.change = proposed;
    message.parts.append(MessagePart::make(ask));
    // The message holds the id twice, once in its list of changes and once in the permission ask.
    message.fileChanges = {listed, sameID};
    Session s(Session::Kind::agent, QStringLiteral("s"), std::nullopt);
    s.messages = {message};
    root.sessions().restore(SessionsFile{1, s.id, {SavedSession{s, {}}}});
    EXPECT_EQ(root.fileChange(listed.id), listed);
    // The message's own changes win over an ask with the same id. An id found in neither gives no
    // change, as the next check shows.
    EXPECT_EQ(root.fileChange(proposed.id)->path, QStringLiteral("first.txt"));
    EXPECT_FALSE(root.fileChange(newUuid()));

    root.showChange(listed);
    EXPECT_EQ(model.layout().surface(), Surface::editor);
    EXPECT_EQ(model.tabs().activeTabPath(), QStringLiteral("a.txt"));
    EXPECT_EQ(root.diffTarget(), QStringLiteral("a.txt"));
    EXPECT_EQ(root.shownChange(), listed);
    // Setting the target it already has keeps the shown change; moving to another path drops it,
    // since the change belongs to a.txt.
    root.setDiffTarget(QStringLiteral("a.txt"));
    EXPECT_EQ(root.shownChange(), listed);
    root.setDiffTarget(QStringLiteral("b.txt"));
    EXPECT_FALSE(root.shownChange());
    // A change whose file is gone is still shown.
    root.showChange(proposed);
    EXPECT_EQ(root.diffTarget(), QStringLiteral("b.txt"));
    // The target was already b.txt before this call, so it is the shown change that proves
    // showChange took effect.
    EXPECT_EQ(root.shownChange(), proposed);
}

} // namespace project_model_requests_tests
