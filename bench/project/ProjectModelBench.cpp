// SPDX-License-Identifier: GPL-3.0-or-later
// The project model's board saving beside the plain file work it rests on: recording one
// change on the main thread beside writing the changed board's file; the whole save of a
// change beside the board file writer and a QSaveFile of its bytes; the flush at quit
// beside the same writes; the load beside reading the files with the board reader.
#include "domain/board/BoardCommand.h"
#include "domain/board/BoardFile.h"
#include "domain/project/BoardFingerprint.h"
#include "models/board/BoardModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/platform/FakeClock.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "services/project/ProjectStore.h"
#include "support/BoardJSONGenerator.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace project_model_bench {

using namespace wexly;

namespace {

Board makeBoard(int nodes, unsigned seed)
{
    Board board = *readBoard(QByteArrayView(bench::generateBoardFile(nodes, seed)));
    board.id = QUuid::createUuid();
    board.name = QStringLiteral("ボード %1").arg(seed);
    return board;
}

// A loaded project of `count` boards of `nodes` nodes each, on a fake clock.
struct Bed {
    QTemporaryDir folder;
    Project project;
    FakeClock clock;
    std::unique_ptr<SharedClockScope> scope;
    MemoryPreferences preferences;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<ProjectModel> model;
    QList<Board> boards;

    Bed(int count, int nodes)
    {
        project.rootURL = QDir(folder.path()).canonicalPath();
        scope = std::make_unique<SharedClockScope>(clock);
        Preferences::setStandard(&preferences);
        ProjectLocalStore::useFreshRootOverride();
        settings = std::make_unique<AppSettings>(preferences);
        for (int i = 0; i < count; ++i) {
            boards.append(makeBoard(nodes, unsigned(i + 1)));
            ProjectStore::saveNow(boards.last(), project);
        }
    }
    ~Bed()
    {
        model.reset();
        Preferences::setStandard(nullptr);
        ProjectLocalStore::setRootOverride(std::nullopt);
    }
    void settle() const
    {
        for (int i = 0; i < 4; ++i) {
            model->store().waitForPosted();
            QCoreApplication::processEvents();
        }
    }
    void open()
    {
        model = std::make_unique<ProjectModel>(project, *settings);
        model->boards().load();
        while (model->boards().loadState() == ProjectBoards::LoadState::loading) {
            model->store().waitForPosted();
            QCoreApplication::processEvents();
        }
        settle();
    }
};

// A changed copy of the shown board, as the board model reports it.
Board changed(const Board& board, qint64 round)
{
    Board next = board;
    next.version = board.version + 1;
    next.nodes[int(round % next.nodes.size())].frame.origin.x += 1;
    return next;
}

void recordChange(benchmark::State& state, int count, int nodes)
{
    Bed bed(count, nodes);
    bed.open();
    BoardModel* shown = bed.model->boards().boardModel();
    Board board = shown->board();
    qint64 round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        board = changed(board, ++round);
        state.ResumeTiming();
        shown->onChange()(board);
    }
}

void writeChangedBoard(benchmark::State& state, int nodes)
{
    Bed bed(1, nodes);
    Board board = bed.boards.first();
    qint64 round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        board = changed(board, ++round);
        state.ResumeTiming();
        benchmark::DoNotOptimize(ProjectStore::saveNow(board, bed.project));
    }
}

void BM_RecordChange(benchmark::State& state) { recordChange(state, 1, int(state.range(0))); }
void BM_RecordChangeOf20Boards(benchmark::State& state) { recordChange(state, 20, 2000); }
void BM_WriteChangedBoard(benchmark::State& state) { writeChangedBoard(state, int(state.range(0))); }

void BM_WholeSaveOfOneChange(benchmark::State& state)
{
    Bed bed(1, int(state.range(0)));
    bed.open();
    BoardModel* shown = bed.model->boards().boardModel();
    Board board = shown->board();
    qint64 round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        board = changed(board, ++round);
        state.ResumeTiming();
        shown->onChange()(board);
        bed.clock.advance(ProjectBoards::saveDelayMs);
        bed.settle();
    }
}

// The same through the board model's edit path, so that the undo file is written too.
void BM_WholeSaveOfOneEdit(benchmark::State& state)
{
    Bed bed(1, int(state.range(0)));
    bed.open();
    BoardModel* shown = bed.model->boards().boardModel();
    qint64 round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const BoardNode& node = shown->board().nodes[int(++round % shown->board().nodes.size())];
        Rect frame = node.frame;
        frame.origin.x += 1;
        // Moving an existing node is never refused.
        (void)shown->apply({BoardCommand::update(node.id, std::nullopt, frame)}, Author::human(QStringLiteral("人")));
        state.ResumeTiming();
        bed.clock.advance(ProjectBoards::saveDelayMs);
        bed.settle();
    }
}

// The undo file's fingerprint, made by encoding the board again.
void BM_FingerprintByEncoding(benchmark::State& state)
{
    const Board board = makeBoard(int(state.range(0)), 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(BoardFingerprint(board));
}

void BM_WriterAndSaveFile(benchmark::State& state)
{
    Bed bed(1, int(state.range(0)));
    Board board = bed.boards.first();
    const QString path = bed.project.boardFileURL(board.id);
    qint64 round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        board = changed(board, ++round);
        state.ResumeTiming();
        const std::optional<QByteArray> text = boardFileText(board);
        QSaveFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(*text);
        file.commit();
    }
}

void BM_FlushTenPendingBoards(benchmark::State& state)
{
    Bed bed(10, 2000);
    bed.open();
    qint64 round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        for (const Board& b : bed.model->boards().list()) {
            bed.model->boards().switchBoard(b.id);
            bed.model->boards().boardModel()->onChange()(changed(bed.model->boards().boardModel()->board(), round));
        }
        state.ResumeTiming();
        bed.model->boards().flushLocalState();
    }
}

void BM_TenBoardWrites(benchmark::State& state)
{
    Bed bed(10, 2000);
    qint64 round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        QList<Board> next;
        for (const Board& b : bed.boards)
            next.append(changed(b, round));
        state.ResumeTiming();
        for (const Board& b : next)
            benchmark::DoNotOptimize(ProjectStore::saveNow(b, bed.project));
    }
}

void BM_LoadTwentyBoards(benchmark::State& state)
{
    Bed bed(20, 2000);
    bed.open(); // the first opening brings generated boards to the current form once
    bed.model.reset();
    for (auto _ : state) {
        bed.open();
        state.PauseTiming();
        bed.model.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_ReadTwentyBoardFiles(benchmark::State& state)
{
    Bed bed(20, 2000);
    for (auto _ : state) {
        for (const Board& b : bed.boards) {
            QFile file(bed.project.boardFileURL(b.id));
            file.open(QIODevice::ReadOnly);
            benchmark::DoNotOptimize(readBoard(QByteArrayView(file.readAll())));
        }
    }
}

// The store's listing alone, to tell its share of the load from the model's.
void BM_StoreLoadTwentyBoards(benchmark::State& state)
{
    Bed bed(20, 2000);
    ProjectStore store(bed.project);
    (void)store.loadBoards(); // generated boards are brought to the current form once
    store.waitForPosted();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.loadBoards());
}

} // namespace

BENCHMARK(BM_RecordChange)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordChangeOf20Boards)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteChangedBoard)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeSaveOfOneChange)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeSaveOfOneEdit)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriterAndSaveFile)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FingerprintByEncoding)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlushTenPendingBoards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenBoardWrites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTwentyBoards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTwentyBoardFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreLoadTwentyBoards)->Unit(benchmark::kMillisecond);

} // namespace project_model_bench
