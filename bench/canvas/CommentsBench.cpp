// SPDX-License-Identifier: GPL-3.0-or-later
// Comment threads on a large board. A pan of the canvas over 10,000 notes each holding a
// thread beside the same pan over the notes alone: only the pins near the visible area get
// views, so the two should stay within 1.2× of each other. 10,000 threads on one note in
// view, the board opened as the app opens it, beside the same board without them: 60 wheel
// steps of processor time (goal: within 1.2×). And the tray's list over 10,000 threads beside
// sorting 10,000 dates (within 3×).
#include "app/harness/PerfProbe.h"
#include "domain/board/Board.h"
#include "domain/board/BoardComments.h"
#include "domain/board/BoardFile.h"
#include "domain/core/Date.h"
#include "models/board/BoardModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "services/project/ProjectStore.h"
#include "support/BoardJSONGenerator.h"
#include "support/ShownCanvas.h"
#include "support/ThreadTime.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/comments/CommentPlacement.h"
#include "ui/comments/CommentsLayer.h"
#include "ui/stage/StageLayers.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QWheelEvent>

#include <algorithm>
#include <memory>
#include <random>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace comments_bench {

using namespace wexly;

namespace {

// 10,000 notes, with a thread on each of the first `threads` of them.
void fillThreads(BoardModel& b, int threads)
{
    (void)b.apply(PerfProbe::seedCommands(10000, b.humanAuthor()), b.humanAuthor(), QStringLiteral("計測用"));
    b.changeComments([&](Board& board) {
        const QList<BoardNode> nodes = board.nodes;
        for (int i = 0; i < threads && i < nodes.size(); ++i)
            (void)addComment(board, QStringLiteral("確認 %1").arg(i), b.humanAuthor(),
                             {nodes[i].frame.maxX(), nodes[i].frame.minY()}, nodes[i].id, false, Date{double(i)});
        return threads > 0;
    });
}

void BM_CommentsPan(benchmark::State& state)
{
    const int threads = int(state.range(0));
    bench_support::ShownCanvas canvas([&](BoardModel& b) { fillThreads(b, threads); }, CanvasViewport(Size{0, 0}, 1));
    double step = 300;
    for (auto _ : state) {
        canvas.pan(step);
        step = -step;
        canvas.frame();
    }
}
BENCHMARK(BM_CommentsPan)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

// The generated board of 1,000 nodes with no threads, or with `threads` of them spread over
// one note, which the board opens centred on; some threads have replies, some by an agent.
Board boardWithThreadsOnOneNote(int threads)
{
    static const QByteArray file = bench::generateBoardFile(1000);
    Board board = *readBoard(QByteArrayView(file));
    board.comments.clear();
    const auto note = std::find_if(board.nodes.cbegin(), board.nodes.cend(),
                                   [](const BoardNode& n) { return n.kind == NodeKind::note && !n.parent; });
    const Rect frame = note->frame;
    const QUuid target = note->id;
    board.viewport = {720 - frame.midX(), 450 - frame.midY(), 1};
    const Author person = Author::human(QStringLiteral("佐藤"));
    const Author agent = Author::agent(QUuid::createUuid(), QStringLiteral("Claude Code"));
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < threads; ++i) {
        const Point at{frame.minX() + frame.width() * unit(random), frame.minY() + frame.height() * unit(random)};
        (void)addComment(board, QStringLiteral("確認 %1").arg(i), i % 5 == 0 ? agent : person, at, target, false,
                         Date{double(i)});
        for (int r = 0; r < i % 4; ++r)
            board.comments.last().messages.append(BoardComment::Message{
                QUuid::createUuid(), r % 2 ? agent : person, QStringLiteral("返信 %1").arg(r), Date{double(i + r)}});
    }
    return board;
}

// A project folder holding the board, opened through the project model, its canvas shown at
// 1440 × 900 as the window shows it.
class OpenedProject {
public:
    explicit OpenedProject(const Board& board)
    {
        Preferences::setStandard(&m_preferences);
        ProjectLocalStore::useFreshRootOverride();
        m_settings = std::make_unique<AppSettings>(m_preferences);
        m_project.rootURL = QDir(m_folder.path()).canonicalPath();
        (void)ProjectStore::saveNow(board, m_project);
        m_model = std::make_unique<ProjectModel>(m_project, *m_settings);
        m_model->boards().load();
        while (m_model->boards().loadState() == ProjectBoards::LoadState::loading) {
            m_model->store().waitForPosted();
            QCoreApplication::processEvents();
        }
        m_view = std::make_unique<BoardCanvasView>(*m_model, stageLayers());
        m_view->resize(1440, 900);
        m_view->show();
        frame();
    }
    ~OpenedProject()
    {
        m_view.reset();
        m_model.reset();
        Preferences::setStandard(nullptr);
        ProjectLocalStore::setRootOverride(std::nullopt);
    }
    BoardModel& board() const { return *m_model->boards().boardModel(); }
    qsizetype pinViews() const
    {
        return static_cast<CommentsLayer*>(m_view->layer(BoardCanvasView::Slot::comments))->pins().size();
    }
    // One step of a mouse wheel, then the frame it brings.
    void wheel(int notches)
    {
        const QPointF at(300, 700);
        QWheelEvent event(at, m_view->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_view.get(), &event);
        frame();
    }
    void frame()
    {
        QCoreApplication::processEvents();
        m_view->repaint();
    }
    // 30 steps down and 30 back up: the note stays in view throughout.
    double sixtySteps()
    {
        const double start = bench::threadSeconds();
        for (int i = 0; i < 60; ++i)
            wheel(i < 30 ? -1 : 1);
        return bench::threadSeconds() - start;
    }

private:
    QTemporaryDir m_folder;
    MemoryPreferences m_preferences;
    std::unique_ptr<AppSettings> m_settings;
    Project m_project;
    std::unique_ptr<ProjectModel> m_model;
    std::unique_ptr<BoardCanvasView> m_view;
};

// Each iteration times 60 wheel steps over the board with the threads and over the one
// without, in turn; the iteration's time is the first, "none_ms" the second's best and
// "ratio" the best of the one over the best of the other.
void BM_CommentsOnOneNotePan(benchmark::State& state)
{
    const int threads = int(state.range(0));
    OpenedProject with(boardWithThreadsOnOneNote(threads));
    OpenedProject without(boardWithThreadsOnOneNote(0));
    // The first steps warm the pictures of both.
    (void)with.sixtySteps();
    (void)without.sixtySteps();
    double best = 1e9, bestNone = 1e9;
    for (auto _ : state) {
        const double ours = with.sixtySteps();
        const double none = without.sixtySteps();
        state.SetIterationTime(ours);
        best = std::min(best, ours);
        bestNone = std::min(bestNone, none);
    }
    state.counters["threads"] = double(with.board().board().comments.size());
    state.counters["pin_views"] = double(with.pinViews());
    state.counters["ours_ms"] = best * 1e3;
    state.counters["none_ms"] = bestNone * 1e3;
    state.counters["ratio"] = bestNone > 0 ? best / bestNone : 0;
}
BENCHMARK(BM_CommentsOnOneNotePan)->Arg(10000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CommentsTrayList(benchmark::State& state)
{
    Board board;
    const Author person = Author::human(QStringLiteral("佐藤"));
    std::mt19937 random(7);
    for (int i = 0; i < 10000; ++i)
        (void)addComment(board, QStringLiteral("確認"), person, {double(i), 0}, std::nullopt, false,
                         Date{double(random() % 100000)});
    BoardModel model(board, person, QStringLiteral("/tmp/project"), {});
    for (auto _ : state)
        benchmark::DoNotOptimize(CommentPlacement::trayThreads(model));
}
BENCHMARK(BM_CommentsTrayList)->Unit(benchmark::kMillisecond);

void BM_CommentsSortDates(benchmark::State& state)
{
    std::mt19937 random(7);
    QList<Date> dates;
    for (int i = 0; i < 10000; ++i)
        dates.append(Date{double(random() % 100000)});
    for (auto _ : state) {
        QList<Date> sorted = dates;
        std::stable_sort(sorted.begin(), sorted.end(), [](Date a, Date b) { return a > b; });
        benchmark::DoNotOptimize(sorted);
    }
}
BENCHMARK(BM_CommentsSortDates)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace comments_bench
