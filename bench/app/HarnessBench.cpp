// SPDX-License-Identifier: GPL-3.0-or-later
// The harness's board probes: a script of the thirty probes that act on the shown board, run on
// a loaded project with its tasks played to their end on a fake clock, beside placing the nodes
// and edges they leave in one edit of the commands the board tools' create_nodes applies, on the
// same starting board ("x_tools"). The scroll routing probe's lines for a 1200 × 800 window beside the four
// routing questions they answer ("x_calls"). Times are the thread's processor time, best of 3.
#include "app/harness/DebugSnapshot.h"
#include "app/harness/FakeHarnessHost.h"
#include "app/harness/ScrollProbe.h"
#include "domain/core/Uuid.h"
#include "domain/project/Project.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "models/settings/AppSettings.h"
#include "services/platform/FakeClock.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "services/project/ProjectStore.h"
#include "services/speech/FakeSpeechSynth.h"
#include "domain/board/BoardCommand.h"
#include "support/ThreadTime.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <memory>

#include <time.h>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace harness_bench {

using namespace wexly;

namespace {

using bench::bestSeconds;
using bench::threadSeconds;

const QString boardProbes = QStringLiteral(
    "demoSlides,demoHTMLDeck,demoFrames,dragIntoRow,dragOutOfRow,hoverLoose,selectLoose,optionDrag,grabFrame,"
    "selectEdge,tableProbe,listProbe,edgeProbe,erProbe,cardProbe,bandProbe,commentProbe,connectDrag,connectDone,"
    "connectEmpty,hoverPort,connectFrame,portClick,textClick,textTyping,textEmpty,snapMove,snapGap,sideResize,"
    "nestFrames");

// The fixture: a project "tdemo" with a file, loaded, its first board shown at 1200 × 800.
struct Fixture {
    QTemporaryDir folder;
    QTemporaryDir store;
    MemoryPreferences preferences;
    std::unique_ptr<AppSettings> settings;
    FakeClock clock;
    std::unique_ptr<SharedClockScope> scope;
    std::unique_ptr<ProjectModel> model;
    harness_test::FakeHarnessHost host;
    Board start;

    Fixture()
    {
        host.add(QStringLiteral("tdemo"), true, QRect(0, 0, 1200, 800));
        Preferences::setStandard(&preferences);
        preferences.setBool(QStringLiteral("tour.voice"), false);
        SpeechSynth::setFactory([] { return std::make_unique<FakeSpeechSynth>(); });
        ProjectLocalStore::setRootOverride(store.path());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(store.path()));
        settings = std::make_unique<AppSettings>(preferences);
        scope = std::make_unique<SharedClockScope>(clock);
        const QString root = QDir(folder.path()).canonicalPath() + QStringLiteral("/tdemo");
        QDir().mkpath(root);
        QFile readme(root + QStringLiteral("/README.md"));
        if (readme.open(QIODevice::WriteOnly))
            readme.write("# r\n");
        readme.close();
        Project project;
        project.rootURL = root;
        model = std::make_unique<ProjectModel>(project, *settings);
        model->boards().load();
        for (int i = 0; i < 400 && model->boards().loadState() == ProjectBoards::LoadState::loading; ++i) {
            model->store().waitForPosted();
            QCoreApplication::processEvents();
        }
        board().setCanvasSize(Size{1200, 800});
        start = board().board();
    }
    BoardModel& board() { return *model->boards().boardModel(); }
    void reset()
    {
        DebugSnapshot::stopTasksForTesting();
        if (CanvasInteraction* interaction = board().interaction())
            interaction->endEditing();
        board().setBoard(start);
    }
    // The script, then its tasks to their end.
    void runProbes()
    {
        DebugSnapshot::runScript(*model, host, boardProbes);
        for (int ms = 0; ms < 90000 && DebugSnapshot::runningTasks() > 0; ms += 250)
            clock.advance(250);
    }
};

// The nodes the probes left (parents first) and their edges, as the commands that create them:
// what the board tools' create_nodes applies for an agent's call. The tool's own input takes no
// stored table cells or frame arrangement, so the commands stand for it.
QList<BoardCommand> creatingAll(const Board& board)
{
    QList<BoardCommand> commands;
    QSet<QUuid> placed;
    QList<const BoardNode*> left;
    for (const BoardNode& node : board.nodes)
        left.append(&node);
    while (!left.isEmpty()) {
        const qsizetype before = left.size();
        for (auto it = left.begin(); it != left.end();) {
            const BoardNode& node = **it;
            if (node.parent && !placed.contains(*node.parent) && board.node(*node.parent)) {
                ++it;
                continue;
            }
            commands.append(BoardCommand::create(node));
            placed.insert(node.id);
            it = left.erase(it);
        }
        if (left.size() == before)
            break;
    }
    for (const BoardEdge& edge : board.edges)
        commands.append(BoardCommand::connect(edge));
    return commands;
}

void BM_BoardProbeScriptBesideTools(benchmark::State& state)
{
    Fixture fixture;
    fixture.reset();
    fixture.runProbes();
    const Board probed = fixture.board().board();
    const QList<BoardCommand> commands = creatingAll(probed);
    const Author agent = Author::agent(QUuid::createUuid(), QStringLiteral("計測"));
    double probes = 0, tools = 0;
    qsizetype placedNodes = 0;
    for (auto _ : state) {
        probes = bestSeconds(3, [&] { fixture.reset(); }, [&] { fixture.runProbes(); });
        tools = bestSeconds(3, [&] { fixture.reset(); },
                            [&] {
                                auto applied = fixture.board().apply(commands, agent, QStringLiteral("計測"));
                                benchmark::DoNotOptimize(applied);
                            });
        placedNodes = fixture.board().board().nodes.size();
    }
    fixture.reset();
    state.counters["probes_ms"] = probes * 1000;
    state.counters["tools_ms"] = tools * 1000;
    state.counters["x_tools"] = probes / tools;
    state.counters["nodes"] = double(probed.nodes.size());
    state.counters["tool_nodes"] = double(placedNodes);
}
BENCHMARK(BM_BoardProbeScriptBesideTools)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ScrollProbeBesideRoutingCalls(benchmark::State& state)
{
    Fixture fixture;
    WindowLayout& layout = fixture.model->layout();
    layout.scrollExclusions.insert(QStringLiteral("palette"), Rect(300, 0, 600, 400));
    layout.scrollExclusions.insert(QStringLiteral("bottom"), Rect(0, 700, 1200, 100));
    const int repetitions = 10000;
    double probe = 0, calls = 0;
    for (auto _ : state) {
        probe = bestSeconds(3, [] {}, [&] {
            for (int i = 0; i < repetitions; ++i)
                benchmark::DoNotOptimize(ScrollProbe::lines(layout, QSize(1200, 800)));
        });
        calls = bestSeconds(3, [] {}, [&] {
            const PanelLayout panels = layout.current();
            for (int i = 0; i < repetitions; ++i)
                for (const double x : {1200 - 8 - panels.rightWidth / 2, panels.leftWidth / 2 + 8, 600.0, panels.leftWidth + 12})
                    benchmark::DoNotOptimize(layout.canvasReceivesScroll(Point{x, 400}));
        });
    }
    state.counters["probe_us"] = probe / repetitions * 1e6;
    state.counters["calls_us"] = calls / repetitions * 1e6;
    state.counters["x_calls"] = probe / calls;
}
BENCHMARK(BM_ScrollProbeBesideRoutingCalls)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

} // namespace harness_bench
