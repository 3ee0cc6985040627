// SPDX-License-Identifier: GPL-3.0-or-later
// A second thread keeps swapping a folder (or the file itself) for a link that leads out of
// the project or the store while the writers and readers run: nothing may land or be read
// outside, in any of the tries.
#include "services/project/ProjectTestSupport.h"
#include "support/LinkSwap.h"

#include "domain/content/TextMeasurer.h"
#include "domain/core/Uuid.h"
#include "services/platform/TraceLog.h"
#include "services/project/AgentsFile.h"
#include "services/project/BoardHistoryStore.h"
#include "services/project/ProjectLocalStore.h"
#include "services/project/ProjectStore.h"

#include <QtCore/QDirIterator>

#include <fcntl.h>
#include <functional>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace swap_race_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// Races the project's writers and readers against a path that keeps turning into a link, and
// checks that no data crosses it. A test fills temporary trees, then hands race() one attempt to
// repeat while LinkSwap trades the path. Writer tests then look for stray files in the outside
// tree, and reader tests count tries that returned planted outside data. Results of the attempts
// themselves are dropped, since a save or load may fail in mid-swap; only a crossing fails the
// test.
constexpr int tries = 1000;

// Every file below the folder (folders made beforehand do not count).
QStringList filesBelow(const QString& folder)
{
    QStringList found;
    // Hidden is needed to see dot-named entries such as .tessary, and System adds broken links and
    // special files. Links to folders are not entered, as FollowSymlinks is not set.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

Board plainBoard(unsigned n)
{
    Board board;
    // The number fills the first group as eight padded hex digits, so 9 gives
    // 00000009-0000-4000-8000-0000000000aa. Equal numbers give equal ids, which lets a later save
    // meet the file of an earlier one.
    board.id = QUuid::fromString(QStringLiteral("%1-0000-4000-8000-0000000000aa").arg(n, 8, 16, QLatin1Char('0')));
    board.name = QStringLiteral("ボード %1").arg(n);
    board.createdAt = Date{1000};
    return board;
}

// Holds three separate trees: localBase for the local store, tree for the project and outside as
// the place links lead to. Tests must write into outside only on purpose, because filesBelow()
// reports whatever file it finds there.
class SwapRaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProjectLocalStore::setRootOverride(localBase.root());
        // With .tessary swapped, .tessary/boards resolves to this folder. Without it a save that
        // followed the link could fail just for want of a folder, and the test would pass for the
        // wrong reason.
        outside.mkdir(QStringLiteral("boards"));
    }
    // The override is static and would outlast the fixture, so later tests would still be sent to
    // this test's tree.
    void TearDown() override { ProjectLocalStore::setRootOverride(std::nullopt); }

    // Runs `attempt` while `swapped` is exchanged with a link to `target` (the outside folder).
    void race(const QString& swapped, const std::function<void(int)>& attempt, const QString& target = {}) const
    {
        // The swap lives only as long as this call, so callers look at the trees after it has been
        // destroyed.
        LinkSwap swap(swapped, target.isEmpty() ? outside.root() : target);
        // A failed ASSERT leaves race() only, not the calling test; the failure is still recorded.
        ASSERT_TRUE(swap.ready());
        for (int i = 0; i < tries; ++i)
            attempt(i);
        // Without a single swap the tries would have met an ordinary folder and proved nothing.
        EXPECT_GT(swap.swaps(), 0);
    }

    ScopedTextMeasurer measurer{std::make_shared<FixedTextMeasurer>()};
    TempTree localBase;
    TempTree tree;
    TempTree outside;
    // Must stay declared after tree, whose root it reads while being initialised.
    Project project{tree.root()};
};

TEST_F(SwapRaceTest, boardSavesNeverLandOutside)
{
    // The two depths lead to different places: through .tessary a board would land in
    // outside/boards, through .tessary/boards right in the root of outside.
    for (const char* swapped : {".tessary", ".tessary/boards"}) {
        SCOPED_TRACE(swapped);
        ProjectStore store(project);
        ASSERT_TRUE(store.ensureDirectories().hasValue());
        // Seven ids take turns, so try 7 saves board 0 again: both new files and replacements are
        // raced.
        race(tree.path(QString::fromLatin1(swapped)), [&](int i) { (void)store.save(plainBoard(unsigned(i % 7))); });
        // Comparing with an empty list, not a count, makes a failure print the stray paths.
        EXPECT_EQ(filesBelow(outside.root()), QStringList());
    }
}

TEST_F(SwapRaceTest, lastSavesAtQuitAndManifestSavesNeverLandOutside)
{
    for (const char* swapped : {".tessary", ".tessary/boards"}) {
        SCOPED_TRACE(swapped);
        ASSERT_TRUE(ProjectStore(project).ensureDirectories().hasValue());
        race(tree.path(QString::fromLatin1(swapped)),
             [&](int i) { (void)ProjectStore::saveNow(plainBoard(unsigned(i % 7)), project); });
        EXPECT_EQ(filesBelow(outside.root()), QStringList());
    }
    ProjectStore store(project);
    ProjectManifest manifest;
    race(tree.path(QStringLiteral(".tessary")), [&](int i) {
        // A new text in each try, so that no save repeats the manifest before it.
        manifest.instructions = QString::number(i);
        (void)store.saveManifest(manifest);
    });
    EXPECT_EQ(filesBelow(outside.root()), QStringList());
}

TEST_F(SwapRaceTest, sessionsAndUndoFilesNeverLandOutside)
{
    const ProjectLocalStore store(project.rootURL);
    store.saveSessions(SessionsFile());
    UndoFile undo;
    Activity activity;
    activity.author = Author::human(QStringLiteral("佐藤"));
    activity.date = Date{12.5};
    // One activity keeps the undo file from being empty.
    undo.redo = {activity};
    // Both writers are raced against the same store folder, one after the other, so the trace
    // tells which one leaked.
    const QList<std::pair<const char*, std::function<void(int)>>> writers{
        {"sessions", [&](int) { store.saveSessions(SessionsFile()); }},
        {"undo", [&](int) { store.saveUndo(undo, plainBoard(1).id); }},
    };
    for (const auto& [what, write] : writers) {
        SCOPED_TRACE(what);
        race(store.directory(), write);
        EXPECT_EQ(filesBelow(outside.root()), QStringList());
    }
}

TEST_F(SwapRaceTest, versionsNeverLandOutside)
{
    const ProjectLocalStore store(project.rootURL);
    store.saveSessions(SessionsFile());
    const BoardHistoryStore history(project.rootURL);
    Board board = plainBoard(1);
    race(store.directory(), [&](int i) {
        // The version and the date both move with the try, so no two saves describe the same
        // version.
        board.version = i;
        (void)history.save(board, BoardVersion::Kind::named, QStringLiteral("v"), Date{double(i)});
    });
    EXPECT_EQ(filesBelow(outside.root()), QStringList());
}

TEST_F(SwapRaceTest, traceEntriesNeverLandOutside)
{
    const QString folder = tree.path(QStringLiteral("runtime"));
    tree.mkdir(QStringLiteral("runtime"));
    // The log sits directly in the swapped folder; followed through the link, its path would be
    // outside/tsry-dev.log.
    race(folder, [&](int) { (void)TraceLog::appendEntry(folder + QStringLiteral("/tsry-dev.log"), QStringLiteral("x\n")); });
    EXPECT_EQ(filesBelow(outside.root()), QStringList());
}

TEST_F(SwapRaceTest, readsNeverTakeWhatLiesOutside)
{
    ProjectStore store(project);
    ProjectManifest inside;
    inside.instructions = QStringLiteral("inside");
    ASSERT_TRUE(store.saveManifest(inside).hasValue());
    ASSERT_TRUE(store.save(plainBoard(1)).hasValue());
    // The outside folder looks like a data folder and a boards folder at once.
    outside.write(QStringLiteral("project.json"), R"({"boardOrder":[],"instructions":"outside"})");
    // Its id differs from that of board 1 in the project, so finding it in a load proves that the
    // link was followed.
    const Board stranger = plainBoard(9);
    ASSERT_TRUE(ProjectStore::saveNow(stranger, Project{outside.root()}).has_value());
    // saveNow() yields a real board file, but under outside/.tessary/boards, where no swapped link
    // leads. This copy is the bait for a swapped .tessary, the next one for a swapped
    // .tessary/boards.
    QFile::copy(outside.path(QStringLiteral(".tessary/boards/") + uuidString(stranger.id) + QStringLiteral(".json")),
                outside.path(QStringLiteral("boards/") + uuidString(stranger.id) + QStringLiteral(".json")));
    QFile::copy(outside.path(QStringLiteral(".tessary/boards/") + uuidString(stranger.id) + QStringLiteral(".json")),
                outside.path(uuidString(stranger.id) + QStringLiteral(".json")));

    int outsideManifests = 0;
    race(tree.path(QStringLiteral(".tessary")), [&](int) {
        const auto manifest = store.loadManifest();
        // A load that fails in mid-swap adds nothing; only the outside text counts.
        outsideManifests += manifest && manifest->instructions == u"outside";
    });
    EXPECT_EQ(outsideManifests, 0);

    int outsideBoards = 0;
    for (const char* swapped : {".tessary", ".tessary/boards"}) {
        race(tree.path(QString::fromLatin1(swapped)), [&](int) {
            const auto loaded = store.loadBoards();
            if (loaded) {
                for (const Board& board : loaded->boards)
                    outsideBoards += board.id == stranger.id;
            }
        });
    }
    EXPECT_EQ(outsideBoards, 0);
}

TEST_F(SwapRaceTest, theAgentsFileNeverTakesInAnOutsideFilesText)
{
    outside.write(QStringLiteral("secret.md"), "SECRET\n");
    tree.write(QStringLiteral("AGENTS.md"), "# mine\n");
    // Either name may hold the project's file at any moment: both are looked at after each try.
    const auto copied = [&] {
        int found = 0;
        for (const QString& name : {QStringLiteral("AGENTS.md"), QStringLiteral("AGENTS.md.swap-link")}) {
            // O_NOFOLLOW makes the open fail while the name is the link. Otherwise the check would
            // itself read secret.md through it and count a copy that was never made.
            const int fd = ::open(QFile::encodeName(tree.path(name)).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                continue;
            QFile file;
            // On success the QFile closes the descriptor; when open fails it has not taken it
            // over, so it is closed by hand.
            if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
                found += file.readAll().contains("SECRET");
            else
                ::close(fd);
        }
        return found;
    };
    int copies = 0;
    race(tree.path(QStringLiteral("AGENTS.md")), [&](int) {
        // Resolving and extending are two steps, so a swap can also fall between them and leave
        // the target out of date.
        if (const std::optional<AgentsFile::Target> target = AgentsFile::resolve(tree.root()))
            (void)AgentsFile::extend(*target, QStringLiteral("demo"), QStringLiteral("rule"));
        copies += copied();
    }, outside.path(QStringLiteral("secret.md")));
    EXPECT_EQ(copies, 0);
    // Catches the other direction too: a rule written through the link into the outside file.
    EXPECT_EQ(outside.read(QStringLiteral("secret.md")), QByteArray("SECRET\n"));
}

} // namespace

} // namespace swap_race_tests
