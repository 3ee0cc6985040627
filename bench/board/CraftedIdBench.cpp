// SPDX-License-Identifier: GPL-3.0-or-later
// A board of 20k nodes whose ids are made to collide under a hash that folds the id's fields
// with exclusive-or, beside the same board with random ids: reading it and its first edit
// (which builds every lookup table of the edit path). The crafted runs report their fastest
// time (processor time of the thread) as a multiple of the random one's ("x_random").
#include "domain/board/Activity.h"
#include "domain/board/Board.h"
#include "domain/board/BoardCommand.h"
#include "domain/board/BoardError.h"
#include "domain/board/BoardFile.h"
#include "domain/core/Expected.h"

#include <QtCore/QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace crafted_id_bench {

using namespace wexly;

namespace {

constexpr int frameCount = 100;
constexpr int notesPerFrame = 199;

// Every id's first field equals its last four bytes, so a fold of the fields gives the same
// value for all of them.
QUuid craftedID(quint32 n)
{
    const quint32 word = n * 2654435761u;
    return QUuid(word, 0x1234, 0x4567, uchar(word >> 24), uchar(word >> 16), uchar(word >> 8), uchar(word), 0x89,
                 0xab, 0xcd, 0xef);
}

QUuid randomID(QRandomGenerator& random)
{
    return QUuid(random.generate(), quint16(random.generate()), quint16(0x4000 | (random.generate() & 0x0fff)),
                 uchar(0x80 | (random.generate() & 0x3f)), uchar(random.generate()), uchar(random.generate()),
                 uchar(random.generate()), uchar(random.generate()), uchar(random.generate()),
                 uchar(random.generate()), uchar(random.generate()));
}

// Frames side by side, each holding a column of notes chained by edges.
QByteArray boardText(bool crafted)
{
    QRandomGenerator random(7);
    quint32 next = 1;
    const auto makeID = [&] { return crafted ? craftedID(next++) : randomID(random); };
    const Author person = Author::human(QStringLiteral("佐藤"));
    Board board;
    board.id = makeID();
    board.name = QStringLiteral("ids");
    for (int f = 0; f < frameCount; ++f) {
        BoardNode frame;
        frame.id = makeID();
        frame.kind = NodeKind::frame;
        frame.frame = Rect(f * 400.0, 0, 360, notesPerFrame * 40.0 + 40);
        frame.author = person;
        board.nodes.append(frame);
        QUuid previous;
        for (int n = 0; n < notesPerFrame; ++n) {
            BoardNode note;
            note.id = makeID();
            note.kind = NodeKind::note;
            note.frame = Rect(f * 400.0 + 20, 20 + n * 40.0, 120, 32);
            note.parent = frame.id;
            note.props = JSONObject{{"text", QStringLiteral("付箋 %1").arg(n)}};
            note.author = person;
            board.nodes.append(note);
            if (!previous.isNull() && n % 2 == 0) {
                BoardEdge edge;
                edge.id = makeID();
                edge.from = previous;
                edge.to = note.id;
                edge.author = person;
                board.edges.append(edge);
            }
            previous = note.id;
        }
    }
    return *boardFileText(board);
}

const QByteArray& text(bool crafted)
{
    static const QByteArray randomText = boardText(false);
    static const QByteArray craftedText = boardText(true);
    return crafted ? craftedText : randomText;
}

// Moves the middle note of the middle frame.
Expected<Activity, BoardError> firstEdit(Board& board)
{
    const BoardNode& note = board.nodes[(frameCount / 2) * (notesPerFrame + 1) + notesPerFrame / 2];
    return board.apply({BoardCommand::update(note.id, {}, note.frame.offsetBy(8, 0))}, Author::human("佐藤"));
}

// The calling thread's processor time, which leaves out what other work on the machine takes.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

template <typename Body>
double bestSeconds(int runs, Body body)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const double start = threadSeconds();
        body();
        best = std::min(best, threadSeconds() - start);
    }
    return best;
}

double randomReadSeconds()
{
    static const double seconds = bestSeconds(5, [] { benchmark::DoNotOptimize(readBoard(QByteArrayView(text(false)))); });
    return seconds;
}

double randomEditSeconds()
{
    static const double seconds = [] {
        const Board read = *readBoard(QByteArrayView(text(false)));
        double best = 1e9;
        for (int i = 0; i < 5; ++i) {
            Board board = read;
            best = std::min(best, bestSeconds(1, [&] { benchmark::DoNotOptimize(firstEdit(board)); }));
        }
        return best;
    }();
    return seconds;
}

void BM_IdBoardRead(benchmark::State& state)
{
    const bool crafted = state.range(0) != 0;
    if (!readBoard(QByteArrayView(text(crafted)))) {
        state.SkipWithError("the board did not read");
        return;
    }
    double best = 1e9;
    for (auto _ : state) {
        const double start = threadSeconds();
        auto board = readBoard(QByteArrayView(text(crafted)));
        benchmark::DoNotOptimize(board);
        best = std::min(best, threadSeconds() - start);
    }
    if (crafted)
        state.counters["x_random"] = best / randomReadSeconds();
}
BENCHMARK(BM_IdBoardRead)->ArgName("crafted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_IdBoardFirstEdit(benchmark::State& state)
{
    const bool crafted = state.range(0) != 0;
    const Board read = *readBoard(QByteArrayView(text(crafted)));
    double best = 1e9;
    for (auto _ : state) {
        state.PauseTiming();
        Board board = read;
        state.ResumeTiming();
        const double start = threadSeconds();
        auto result = firstEdit(board);
        best = std::min(best, threadSeconds() - start);
        if (!result)
            state.SkipWithError("the edit was refused");
        benchmark::DoNotOptimize(result);
    }
    if (crafted)
        state.counters["x_random"] = best / randomEditSeconds();
}
BENCHMARK(BM_IdBoardFirstEdit)->ArgName("crafted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace crafted_id_bench
