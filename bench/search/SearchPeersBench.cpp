// SPDX-License-Identifier: GPL-3.0-or-later
// The search beside its peers in one run, on the same inputs:
// - a keystroke's search of 200 files holding "compute" ten times each (2,000 matches, the
//   total limit), alone and published with the first screen of its result rows painted,
//   beside `rg -j1 -F` over
//   the same tree and a QListView painting the same 2,000 lines;
// - replace-all of those 2,000 matches in the 200 files, then every tab saved, beside
//   `sed -i` over the same files;
// - replace-all of TOKEN_ (two matches a file) in 250, 500 and 1,000 files with the tab strip
//   shown, until the first changed file is shown, with the longest turn of the event loop,
//   beside `sed -i` over the same files;
// - the board section's hits on a generated 10,000-node board, beside `rg -F` over that
//   board's file, and on the same board with 1,000 comment threads of 100 messages each.
#include "domain/board/BoardFile.h"
#include "domain/comments/BoardComment.h"
#include "models/navigator/ProjectSearchModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelReplace.h"
#include "models/project/ProjectBoards.h"
#include "models/project/WindowLayout.h"
#include "models/settings/AppSettings.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "services/platform/FakeClock.h"
#include "services/search/ProjectSearch.h"
#include "support/BoardJSONGenerator.h"
#include "ui/editor/EditorTabStrip.h"
#include "ui/navigator/SearchResultsView.h"
#include "ui/navigator/SearchView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStringListModel>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QListView>

#include <benchmark/benchmark.h>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace search_peers_bench {

using namespace wexly;

namespace {

// The folder is built by the first caller and shared from then on, so a benchmark that uses it
// must leave the files as they are. The replace benchmarks change files and therefore write trees
// of their own.
const QTemporaryDir& treeOf2000()
{
    static QTemporaryDir* dir = [] {
        auto* made = new QTemporaryDir;
        // Ten files go to a folder: files 0, 20, 40 up to 180 land in src/m0. The file name
        // carries f itself, so names stay distinct.
        for (int f = 0; f < 200; ++f) {
            QDir().mkpath(made->filePath(QStringLiteral("src/m%1").arg(f % 20)));
            QFile file(made->filePath(QStringLiteral("src/m%1/file%2.py").arg(f % 20).arg(f)));
            if (!file.open(QIODevice::WriteOnly))
                continue;
            for (int line = 0; line < 40; ++line)
                file.write(line % 4 == 0 ? "    result = compute(values, index) + offset\n" : "    other = values[index] * 2\n");
        }
        return made;
    }();
    return *dir;
}

// Seconds of one run of the program, or none when it failed.
std::optional<double> timedRun(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QElapsedTimer elapsed;
    // The clock starts before the process does, so a peer's time includes its launch as well as
    // its work.
    elapsed.start();
    process.start(program, arguments);
    // Exit code 1 counts as success because rg returns it when nothing matched, as with the words
    // that are on no node; 2 and above are errors. waitForFinished is false both after 60 seconds
    // and when the program could not start, so a machine without the peer yields none.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() > 1)
        return std::nullopt;
    (void)process.readAllStandardOutput();
    // Nanoseconds become seconds, the unit SetIterationTime takes: 25,000,000 ns is 0.025.
    return elapsed.nsecsElapsed() / 1e9;
}

// Calls the search directly on the benchmark's thread, with no model, event loop or painting, so
// the gap to the keystroke benchmark is what publishing and drawing add.
void BM_SearchOf2000Matches(benchmark::State& state)
{
    const QString root = treeOf2000().path();
    int total = 0;
    for (auto _ : state) {
        const ProjectSearch::Result result = ProjectSearch::search(QStringLiteral("compute"), {}, root, {});
        total = result.total;
        benchmark::DoNotOptimize(result);
    }
    // Reported so that a run over a tree that was not fully written shows up as a count other than
    // 2,000.
    state.counters["matches"] = total;
}
BENCHMARK(BM_SearchOf2000Matches)->Unit(benchmark::kMillisecond);

// After the pause: the run on the pool, its publish and the result list's first screen painted.
void BM_KeystrokeSearchPublishedAndPainted(benchmark::State& state)
{
    // The fake clock is in place before the model exists and, being declared first, outlives the
    // model and the view built on it.
    FakeClock clock;
    SharedClockScope scope(clock);
    ProjectSearchModel search(treeOf2000().path());
    SearchResultsView results(search);
    results.resize(280, 800);
    // The image is as large as the one the QListView peer paints, 280 by 800, so both draw the
    // same area.
    QImage image(results.size(), QImage::Format_ARGB32_Premultiplied);
    int total = 0;
    for (auto _ : state) {
        search.setQuery(state.iterations() % 2 ? QStringLiteral("compute") : QStringLiteral("Compute"));
        search.schedule();
        // Moving the fake clock on by the pause lets the scheduled search begin without a real
        // wait, which would otherwise be part of the measured time.
        clock.advance(ProjectSearchModel::pauseMs);
        // The result arrives through the event loop, so the loop has to turn until the model stops
        // searching. The deadline ends the wait after 30 seconds instead of hanging the whole run.
        const QDeadlineTimer deadline(30000);
        while (search.isSearching() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        // render paints into the image before it returns, so the drawing falls inside the
        // iteration although the view is never shown in a window.
        results.render(&image);
        total = search.total();
    }
    state.counters["matches"] = total;
}
BENCHMARK(BM_KeystrokeSearchPublishedAndPainted)->Unit(benchmark::kMillisecond);

void BM_PeerRipgrepOneThreadOf2000Matches(benchmark::State& state)
{
    const QString root = treeOf2000().path();
    for (auto _ : state) {
        // -j1 holds rg to one thread, -F takes the word literally and -i ignores case as our
        // search does. --no-config keeps a user's own rg settings out of the result, and the line
        // and column flags make it work out positions for its matches too.
        const std::optional<double> seconds =
            timedRun(QStringLiteral("rg"), {"-j1", "-F", "-i", "--no-config", "--line-number", "--column", "compute", root});
        // SkipWithError does not leave a range-for loop by itself, so the return is what stops
        // further iterations.
        if (!seconds) {
            state.SkipWithError("rg did not run");
            return;
        }
        state.SetIterationTime(*seconds);
    }
}
// With manual time the figure reported is the one handed to SetIterationTime, taken around the
// child process alone.
BENCHMARK(BM_PeerRipgrepOneThreadOf2000Matches)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PeerListViewPaintsTheSame2000Lines(benchmark::State& state)
{
    // The search runs once, ahead of the loop; only its lines are needed here, and its cost is no
    // part of the view's time.
    const ProjectSearch::Result result = ProjectSearch::search(QStringLiteral("compute"), {}, treeOf2000().path(), {});
    QStringList lines;
    for (const ProjectSearch::FileMatches& file : result.files)
        for (const ProjectSearch::Match& match : file.matches)
            lines.append(QString::number(match.line) + u' ' + match.text);
    QImage image(280, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Model and view are made anew in each iteration, so the time covers setting up the list
        // as well as painting it. The model is declared first and so outlives the view that points
        // to it.
        QStringListModel model(lines);
        QListView view;
        // With uniform sizes the view measures one row and uses that for the rest, instead of
        // measuring 2,000 rows to lay out one screen.
        view.setUniformItemSizes(true);
        view.setModel(&model);
        view.resize(image.size());
        view.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["lines"] = double(lines.size());
}
BENCHMARK(BM_PeerListViewPaintsTheSame2000Lines)->Unit(benchmark::kMillisecond);

// The 200 files as the tree first holds them.
QStringList writeTreeOf2000(const QString& root)
{
    QStringList paths;
    for (int f = 0; f < 200; ++f) {
        const QString path = QStringLiteral("%1/src/m%2/file%3.py").arg(root).arg(f % 20).arg(f);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // Truncating lets the same call put the first text back over files that a replace has
        // already changed.
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            for (int line = 0; line < 40; ++line)
                file.write(line % 4 == 0 ? "    result = compute(values, index) + offset\n" : "    other = values[index] * 2\n");
        paths.append(path);
    }
    return paths;
}

// Times the replace through the project model together with the save of its tabs, since `sed -i`
// also ends with the files written. Writing the tree, finding the matches and closing the tabs
// happen while the timer is paused.
void BM_ReplaceAll2000MatchesIn200FilesSaved(benchmark::State& state)
{
    QTemporaryDir folder;
    QTemporaryDir storeFolder;
    MemoryPreferences preferences;
    // Preferences and the local store point at temporary places while the model lives, so a run
    // neither reads nor changes the user's own settings.
    Preferences::setStandard(&preferences);
    ProjectLocalStore::setRootOverride(storeFolder.path());
    AppSettings settings(preferences);
    {
        // The inner block ends the model before the overrides are taken back below. The canonical
        // path has symbolic links resolved, which matters where the system's temporary folder is
        // itself a link.
        const QString root = QDir(folder.path()).canonicalPath();
        const QStringList paths = writeTreeOf2000(root);
        Project project;
        project.rootURL = root;
        ProjectModel model(project, settings);
        // replaceMatches is handed the model and the matches but neither the query nor the new
        // text, so both are set on the model's search beforehand.
        model.search().setQuery(QStringLiteral("compute"));
        model.search().setReplacement(QStringLiteral("sum"));
        for (auto _ : state) {
            state.PauseTiming();
            // The previous iteration saved "sum" over every "compute"; without fresh files the
            // search below would find nothing to replace.
            writeTreeOf2000(root);
            QList<ProjectSearch::Match> all;
            for (const ProjectSearch::FileMatches& file : ProjectSearch::search(QStringLiteral("compute"), {}, root, {}).files)
                all += file.matches;
            state.ResumeTiming();
            bool ended = false;
            // The call may return before the work is done; its end is told by the callback, and
            // the loop below turns the event loop until then.
            replaceMatches(model, all, [&ended] { ended = true; });
            while (!ended)
                QCoreApplication::processEvents();
            if (!model.tabs().saveAll())
                state.SkipWithError("save failed");
            state.PauseTiming();
            // Tabs go by their path within the project: "/tmp/x/src/m0/file0.py" with root
            // "/tmp/x" becomes "src/m0/file0.py", the 1 dropping the slash. Closing them makes the
            // next iteration open its tabs anew.
            for (const QString& path : paths)
                model.tabs().closeTab(path.mid(root.size() + 1));
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    ProjectLocalStore::setRootOverride(std::nullopt);
    // The standard preferences point at a local object, so they must be reset before this function
    // returns.
    Preferences::setStandard(nullptr);
}
BENCHMARK(BM_ReplaceAll2000MatchesIn200FilesSaved)->Unit(benchmark::kMillisecond);

// Files of 40 lines, two of them holding TOKEN_.
QStringList writeTokenFiles(const QString& root, int count)
{
    QStringList paths;
    for (int f = 0; f < count; ++f) {
        const QString path = QStringLiteral("%1/src/d%2/part%3.c").arg(root).arg(f % 25).arg(f);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            for (int line = 0; line < 40; ++line)
                file.write(line % 20 == 3 ? "    int value = TOKEN_first + offset;\n" : "    other = values[index] * 2;\n");
        paths.append(path);
    }
    return paths;
}

// Measures two things at once: the whole replace as the iteration's time, and the longest stretch
// in which the event loop could not turn, which is how long the window would stand still. Nothing
// is saved here, so the changed files stay as edited tabs until the clean-up.
void BM_ReplaceAllInFilesWithTheTabStrip(benchmark::State& state)
{
    const int count = int(state.range(0));
    QTemporaryDir folder;
    QTemporaryDir storeFolder;
    MemoryPreferences preferences;
    Preferences::setStandard(&preferences);
    ProjectLocalStore::setRootOverride(storeFolder.path());
    AppSettings settings(preferences);
    // In milliseconds, and kept across iterations, so the counter reports the worst turn of the
    // whole run and not an average.
    double longestTurn = 0;
    {
        const QString root = QDir(folder.path()).canonicalPath();
        const QStringList paths = writeTokenFiles(root, count);
        Project project;
        project.rootURL = root;
        ProjectModel model(project, settings);
        // The strip is built on the model's own parts, so tabs opened by the replace reach it as
        // they would in a window. The function given for git states has none for any file, which
        // keeps git out of the measurement.
        EditorTabStrip strip(EditorTabContext{model.tabs(), model.layout(), model.references(), model.boards(),
                                              [](const QString&) { return std::optional<GitFileState>(); }});
        strip.resize(900, 40);
        strip.show();
        model.search().setQuery(QStringLiteral("TOKEN_"));
        model.search().setOptions(ProjectSearch::Options{true, false, false});
        model.search().setReplacement(QStringLiteral("T_"));
        for (auto _ : state) {
            state.PauseTiming();
            writeTokenFiles(root, count);
            QList<ProjectSearch::Match> all;
            // Uses the same query and options as set on the model's search above; the two must
            // stay alike for these matches to fit the replace.
            for (const ProjectSearch::FileMatches& file :
                 ProjectSearch::search(QStringLiteral("TOKEN_"), ProjectSearch::Options{true, false, false}, root, {}).files)
                all += file.matches;
            if (all.size() != 2 * count) {
                state.SkipWithError("the search did not find every match");
                // Leaves by break, not return, so that the overrides are still reset after the
                // block.
                break;
            }
            // Events left over from the set-up are handled now, before the timer resumes, so they
            // do not count as turns of the replace.
            QCoreApplication::processEvents();
            state.ResumeTiming();
            bool ended = false;
            QElapsedTimer turn;
            turn.start();
            // A timer of 0 ms fires once the pending events are handled, so the time between two
            // firings is about the length of one turn of the event loop.
            QTimer ticks;
            QObject::connect(&ticks, &QTimer::timeout, [&] {
                longestTurn = std::max(longestTurn, turn.nsecsElapsed() / 1e6);
                turn.restart();
            });
            ticks.start(0);
            turn.restart();
            replaceMatches(model, all, [&ended] { ended = true; });
            // The part of replaceMatches that runs before it returns blocks the loop, and the
            // timer cannot fire during it, so it is measured by hand. If the call takes 12 ms and
            // the longest later turn 8 ms, the result is 12.
            longestTurn = std::max(longestTurn, turn.nsecsElapsed() / 1e6);
            turn.restart();
            while (!ended)
                QCoreApplication::processEvents();
            // The strip lays out the new tabs before the window shows them.
            QCoreApplication::processEvents();
            ticks.stop();
            // Checks the end state the benchmark claims to time: one tab for each file and the
            // first file's tab active.
            if (model.tabs().list().size() != count || model.tabs().activeTabPath() != paths.first().mid(root.size() + 1))
                state.SkipWithError("the replace did not end on the first changed file");
            state.PauseTiming();
            // The tabs hold unsaved edits, so they are reverted before being closed. The loop
            // walks a copy of the list because revertFile works on the model that owns the
            // original.
            for (const EditorTab& tab : QList<EditorTab>(model.tabs().list()))
                model.tabs().revertFile(tab.path);
            for (const QString& path : paths)
                model.tabs().closeTab(path.mid(root.size() + 1));
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    state.counters["files"] = count;
    state.counters["longest_turn_ms"] = longestTurn;
    ProjectLocalStore::setRootOverride(std::nullopt);
    Preferences::setStandard(nullptr);
}
BENCHMARK(BM_ReplaceAllInFilesWithTheTabStrip)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_PeerSedInPlaceOverTokenFiles(benchmark::State& state)
{
    QTemporaryDir folder;
    const QStringList paths = writeTokenFiles(folder.path(), int(state.range(0)));
    for (auto _ : state) {
        // sed has rewritten the files in the previous iteration, so TOKEN_ is put back each time;
        // this happens outside timedRun and is not counted.
        writeTokenFiles(folder.path(), int(state.range(0)));
        const std::optional<double> seconds = timedRun(QStringLiteral("sed"), QStringList{"-i", "s/TOKEN_/T_/g"} + paths);
        if (!seconds) {
            state.SkipWithError("sed did not run");
            return;
        }
        state.SetIterationTime(*seconds);
    }
}
BENCHMARK(BM_PeerSedInPlaceOverTokenFiles)->Arg(250)->Arg(500)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PeerSedInPlaceOverThe200Files(benchmark::State& state)
{
    QTemporaryDir folder;
    const QStringList paths = writeTreeOf2000(folder.path());
    for (auto _ : state) {
        writeTreeOf2000(folder.path());
        // One sed process takes all 200 paths, so its launch is paid once and not for every file.
        const std::optional<double> seconds = timedRun(QStringLiteral("sed"), QStringList{"-i", "s/compute/sum/g"} + paths);
        if (!seconds) {
            state.SkipWithError("sed did not run");
            return;
        }
        state.SetIterationTime(*seconds);
    }
}
BENCHMARK(BM_PeerSedInPlaceOverThe200Files)->UseManualTime()->Unit(benchmark::kMillisecond);

// One board in two forms: parsed for our search, and as a file for rg. The temporary folder is a
// member, so the file stays for as long as this object does.
struct BoardOnDisk {
    QTemporaryDir dir;
    QString path;
    Board board;
};

const BoardOnDisk& boardOf10000()
{
    static BoardOnDisk* made = [] {
        auto* on = new BoardOnDisk;
        const QByteArray bytes = bench::generateBoardFile(10000);
        on->path = on->dir.filePath(QStringLiteral("board.json"));
        QFile file(on->path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        // Parsed from the very bytes written to the file, so both sides search the same content.
        // If parsing fails the board stays empty, which the "nodes" counter then shows.
        if (auto board = readBoard(QByteArrayView(bytes)))
            on->board = std::move(*board);
        return on;
    }();
    return *made;
}

// "設計" fills the 30 rows early; a word on no node walks every node and thread.
void boardHitsOf10000Nodes(benchmark::State& state, const QString& query)
{
    // Fetched ahead of the loop, so generating and parsing the board on first use is not timed.
    const Board& board = boardOf10000().board;
    qsizetype hits = 0;
    for (auto _ : state) {
        const QList<SearchView::BoardHit> found = SearchView::boardHits(board, query, {});
        hits = found.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["nodes"] = double(board.nodes.size());
    state.counters["hits"] = double(hits);
}
void BM_BoardHitsOf10000Nodes(benchmark::State& state) { boardHitsOf10000Nodes(state, QStringLiteral("設計")); }
void BM_BoardHitsOf10000NodesNoneFound(benchmark::State& state) { boardHitsOf10000Nodes(state, QStringLiteral("存在しない語")); }
BENCHMARK(BM_BoardHitsOf10000Nodes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardHitsOf10000NodesNoneFound)->Unit(benchmark::kMillisecond);

void BM_PeerRipgrepOverTheBoardsFile(benchmark::State& state)
{
    const QString path = boardOf10000().path;
    for (auto _ : state) {
        // rg reads the board's JSON as plain text, with no notion of nodes, and goes through the
        // whole file, while our search stops once its rows are full.
        const std::optional<double> seconds = timedRun(QStringLiteral("rg"), {"-F", "-i", "--no-config", "設計", path});
        if (!seconds) {
            state.SkipWithError("rg did not run");
            return;
        }
        state.SetIterationTime(*seconds);
    }
}
BENCHMARK(BM_PeerRipgrepOverTheBoardsFile)->UseManualTime()->Unit(benchmark::kMillisecond);

// The 10,000-node board with 1,000 threads of 100 replies each, written as a board file.
const BoardOnDisk& boardWithThreads()
{
    static BoardOnDisk* made = [] {
        auto* on = new BoardOnDisk;
        // A copy, so the threads added below do not reach the shared board, which other benchmarks
        // measure without comments.
        on->board = boardOf10000().board;
        const Author author = Author::human(QStringLiteral("評者"));
        for (int t = 0; t < 1000; ++t) {
            QList<BoardComment::Message> messages;
            messages.reserve(100);
            // Each text mixes Japanese and Latin and carries its own numbers: message 2 of thread
            // 3 ends in "review 6". Neither "存在しない語" nor "Nowhere" occurs in it, so both searches
            // have to read on to the end.
            for (int m = 0; m < 100; ++m)
                messages.append(BoardComment::Message{
                    QUuid::createUuid(), author,
                    QStringLiteral("返信 %1 の %2：この節の手順を確認しました。Next step is review %3.").arg(m).arg(t).arg(m * t),
                    Date{}});
            BoardComment thread = BoardComment::create(Point{double(t), double(t)}, messages);
            on->board.comments.append(std::move(thread));
        }
        on->path = on->dir.filePath(QStringLiteral("board.json"));
        QFile file(on->path);
        // The text is made first and the file opened only if that succeeded, so a board that
        // cannot be written out leaves no empty file behind.
        if (const std::optional<QByteArray> text = boardFileText(on->board); text && file.open(QIODevice::WriteOnly))
            file.write(*text);
        return on;
    }();
    return *made;
}

// A word on no node nor message walks every node and all 100,000 messages: a Japanese word
// (no case to fold) and a Latin one (folded, as the search ignores case).
void boardHitsWithThreads(benchmark::State& state, const QString& query)
{
    const Board& board = boardWithThreads().board;
    qsizetype hits = 0;
    for (auto _ : state) {
        const QList<SearchView::BoardHit> found = SearchView::boardHits(board, query, {});
        hits = found.size();
        benchmark::DoNotOptimize(found);
    }
    // Counted from the board itself once the loop is over: 1,000 threads of 100 messages should
    // give 100,000.
    qsizetype messages = 0;
    for (const BoardComment& thread : board.comments)
        messages += thread.messages.size();
    state.counters["messages"] = double(messages);
    state.counters["hits"] = double(hits);
}
void BM_BoardHitsWith1000ThreadsOf100MessagesNoneFound(benchmark::State& state)
{
    boardHitsWithThreads(state, QStringLiteral("存在しない語"));
}
void BM_BoardHitsWith1000ThreadsOf100MessagesLatinNoneFound(benchmark::State& state)
{
    boardHitsWithThreads(state, QStringLiteral("Nowhere"));
}
BENCHMARK(BM_BoardHitsWith1000ThreadsOf100MessagesNoneFound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardHitsWith1000ThreadsOf100MessagesLatinNoneFound)->Unit(benchmark::kMillisecond);

void ripgrepOverTheBoardWithThreads(benchmark::State& state, const QString& query)
{
    const QString path = boardWithThreads().path;
    // The file's size gives the scale for rg's time, as the message count does for our search.
    state.counters["bytes"] = double(QFileInfo(path).size());
    for (auto _ : state) {
        const std::optional<double> seconds = timedRun(QStringLiteral("rg"), {"-F", "-i", "--no-config", query, path});
        if (!seconds) {
            state.SkipWithError("rg did not run");
            return;
        }
        state.SetIterationTime(*seconds);
    }
}
void BM_PeerRipgrepOverTheBoardWithThreads(benchmark::State& state)
{
    ripgrepOverTheBoardWithThreads(state, QStringLiteral("存在しない語"));
}
void BM_PeerRipgrepOverTheBoardWithThreadsLatin(benchmark::State& state)
{
    ripgrepOverTheBoardWithThreads(state, QStringLiteral("Nowhere"));
}
BENCHMARK(BM_PeerRipgrepOverTheBoardWithThreads)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerRipgrepOverTheBoardWithThreadsLatin)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

} // namespace search_peers_bench
