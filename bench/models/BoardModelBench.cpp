// SPDX-License-Identifier: GPL-3.0-or-later
// The board model on boards of 1 000, 5 000 and 20 000 nodes: one person's update of one
// node through act (a move and a props change), which should cost about the same whatever
// the board's size; the same with an onChange that keeps the board, as the project model
// does, and that edit's undo and redo; and the undo file's snapshot beside writing the
// board file and hashing its bytes, which the snapshot's fingerprint should cost about as
// much as. Then one edit with the board kept, on generated boards with edges of 1k, 10k and
// 100k nodes, whose cost should follow what it changes rather than the board's size; and
// the memory of a process holding such a board (read, in its model, edited once and kept as
// the project model keeps it) beside the file's size.
#include "domain/board/Board.h"
#include "domain/board/BoardCommand.h"
#include "domain/board/BoardFile.h"
#include "domain/core/Sha256.h"
#include "domain/edit/BoardMigrations.h"
#include "models/board/BoardModel.h"
#include "support/AppEnvironment.h"
#include "support/BoardJSONGenerator.h"
#include "support/BuildPaths.h"
#include "support/FramedNotesBoard.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <benchmark/benchmark.h>

#include <cstring>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace board_model_bench {

using namespace wexly;

namespace {

const Author person = Author::human(QStringLiteral("佐藤"));

// A free note in the middle of the board.
const BoardNode& middleNote(const Board& board)
{
    qsizetype at = board.nodes.size() / 2;
    while (board.nodes[at].kind != NodeKind::note || board.nodes[at].parent)
        ++at;
    return board.nodes[at];
}

// The person's edit of the middle note, alternating between two values.
BoardCommand edit(const BoardNode& target, bool props, int round)
{
    if (props)
        return BoardCommand::update(target.id, JSONObject{{"color", round % 2 ? "blue" : "red"}});
    return BoardCommand::update(target.id, std::nullopt, target.frame.offsetBy(round % 2 ? 8 : 0, 0));
}

void actOnOne(benchmark::State& state, bool props, bool keepBoard)
{
    BoardModel model(bench_support::framedNotesBoard(int(state.range(0)), 4), person, QStringLiteral("/tmp/bench"), {});
    Board kept;
    if (keepBoard)
        model.setOnChange([&kept](const Board& board) { kept = board; });
    const BoardNode target = middleNote(model.board());
    int round = 0;
    for (auto _ : state) {
        if (model.act({edit(target, props, ++round)}, QStringLiteral("動かす"))) {
            state.SkipWithError("refused");
            break;
        }
    }
}

void BM_ModelActMove(benchmark::State& state) { actOnOne(state, false, false); }
void BM_ModelActProps(benchmark::State& state) { actOnOne(state, true, false); }
void BM_ModelActMoveKeepingBoard(benchmark::State& state) { actOnOne(state, false, true); }

// Undo and redo of one move while the project model keeps every board it is given.
void BM_ModelUndoRedoKeepingBoard(benchmark::State& state)
{
    BoardModel model(bench_support::framedNotesBoard(int(state.range(0)), 4), person, QStringLiteral("/tmp/bench"), {});
    Board kept;
    model.setOnChange([&kept](const Board& board) { kept = board; });
    const BoardNode target = middleNote(model.board());
    if (model.act({edit(target, false, 1)}, QStringLiteral("動かす"))) {
        state.SkipWithError("refused");
        return;
    }
    for (auto _ : state) {
        model.undo();
        model.redo();
    }
}

void BM_ModelUndoSnapshot(benchmark::State& state)
{
    BoardModel model(bench_support::framedNotesBoard(int(state.range(0)), 4), person, QStringLiteral("/tmp/bench"), {});
    const BoardNode target = middleNote(model.board());
    for (int round = 1; round <= 50; ++round)
        model.act({edit(target, round % 2, round)}, QStringLiteral("動かす"));
    for (auto _ : state) {
        const UndoFile file = model.undoSnapshot();
        benchmark::DoNotOptimize(file);
    }
}

// One generated board per size, read once for the whole run.
const Board& generatedBoard(int nodes)
{
    static QHash<int, Board> boards;
    auto it = boards.find(nodes);
    if (it == boards.end())
        it = boards.insert(nodes, *readBoard(QByteArrayView(bench::generateBoardFile(nodes))));
    return *it;
}

// A person's move of a note on the canvas of a generated board, while the project model
// keeps every board it is given.
void BM_ModelActGeneratedKeepingBoard(benchmark::State& state)
{
    BoardModel model(generatedBoard(int(state.range(0))), person, QStringLiteral("/tmp/bench"), {});
    Board kept;
    model.setOnChange([&kept](const Board& board) { kept = board; });
    qsizetype at = model.board().nodes.size() / 2;
    while (at + 1 < model.board().nodes.size()
           && (model.board().nodes[at].kind != NodeKind::note || model.board().nodes[at].parent))
        ++at;
    const BoardNode target = model.board().nodes[at];
    int round = 0;
    for (auto _ : state) {
        if (model.act({edit(target, false, ++round)}, QStringLiteral("動かす"))) {
            state.SkipWithError("refused");
            break;
        }
    }
}

// A figure of a running process's /proc status in kB ("VmHWM"); negative when unknown.
double statusKB(qint64 pid, const char* field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field)) + 1).trimmed().split(' ').value(0).toDouble();
    }
    return -1;
}

// The application's peak memory in MB a few seconds after it has written its first frame of a
// project whose one board is the file (the work the first frame sets off, such as the echo of
// its own writes, is part of holding the board); negative when no frame came within two minutes.
double appPeakMB(const QString& root, const QString& boardFile)
{
    const QString project = root + QStringLiteral("/project");
    QFile source(boardFile);
    if (!source.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = source.readAll();
    const auto read = readBoard(QByteArrayView(bytes));
    if (!read)
        return -1;
    QDir().mkpath(project + QStringLiteral("/.tessary/boards"));
    if (!QFile::copy(boardFile, project + QStringLiteral("/.tessary/boards/")
                                    + read->id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json")))
        return -1;
    const QProcessEnvironment environment = wexly::bench::appEnvironment(root);
    const QString png = root + QStringLiteral("/frame.png");
    QProcess app;
    app.setProcessEnvironment(environment);
    app.setStandardOutputFile(QProcess::nullDevice());
    app.setStandardErrorFile(QProcess::nullDevice());
    app.start(build::program("wexly"), {QStringLiteral("--project"), project, QStringLiteral("--snapshot"), png,
                                        QStringLiteral("--snapshot-delay"), QStringLiteral("0")});
    double peak = -1;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 120000 && app.state() != QProcess::NotRunning) {
        if (QFileInfo(png).size() > 0 && QFile(png).open(QIODevice::ReadOnly)) {
            QThread::msleep(3000);
            peak = statusKB(app.processId(), "VmHWM:") / 1024.0;
            break;
        }
        QThread::msleep(20);
    }
    app.terminate();
    if (!app.waitForFinished(10000)) {
        app.kill();
        app.waitForFinished(5000);
    }
    return peak;
}

// Resident memory in MB at each step of holding a generated board, measured in a process of
// its own so that this one's heap does not hide it, and the application's peak with the board
// shown; each peak beside the file's size.
void BM_BoardMemory(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("board.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bench::generateBoardFile(int(state.range(0)))) < 0) {
        state.SkipWithError("the board file could not be written");
        return;
    }
    file.close();
    QHash<QByteArray, double> figures;
    double app = -1;
    double savedApp = -1;
    double savedFileMB = -1;
    double savedRewritten = -1;
    for (auto _ : state) {
        QProcess holder;
        holder.start(build::program("bench_board_memory"), {path});
        holder.waitForFinished(-1);
        if (holder.exitStatus() != QProcess::NormalExit || holder.exitCode() != 0) {
            state.SkipWithError("the holding process failed");
            return;
        }
        for (const QByteArray& line : holder.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2)
                figures[parts[0]] = parts[1].toDouble() / 1024.0;
        }
        app = appPeakMB(folder.path(), path);
        // The same board as the application wrote it back after its first opening (the load's
        // repairs and the text fitted on screen), which a later opening finds done: opened
        // again, it must not be written at all.
        const QDir first(folder.filePath(QStringLiteral("project/.tessary/boards")));
        const QStringList written = first.entryList({QStringLiteral("*.json")}, QDir::Files);
        QDir().mkpath(folder.filePath(QStringLiteral("saved")));
        const QString saved = folder.filePath(QStringLiteral("saved/board.json"));
        QFile::remove(saved);
        if (written.size() == 1 && QFile::copy(first.filePath(written.first()), saved)) {
            savedFileMB = double(QFileInfo(saved).size()) / (1024.0 * 1024.0);
            const QString again = folder.filePath(QStringLiteral("saved/project/.tessary/boards/")) + written.first();
            QDir(folder.filePath(QStringLiteral("saved/project"))).removeRecursively();
            savedApp = appPeakMB(folder.filePath(QStringLiteral("saved")), saved);
            QFile source(saved);
            QFile reopened(again);
            if (source.open(QIODevice::ReadOnly) && reopened.open(QIODevice::ReadOnly))
                savedRewritten = source.readAll() == reopened.readAll() ? 0 : 1;
        }
        QDir(folder.filePath(QStringLiteral("project"))).removeRecursively();
    }
    const double fileMB = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    state.counters["fileMB"] = fileMB;
    state.counters["startMB"] = figures.value("start");
    state.counters["boardMB"] = figures.value("board");
    state.counters["modelMB"] = figures.value("model");
    state.counters["editedMB"] = figures.value("edited");
    state.counters["peakMB"] = figures.value("peak");
    state.counters["peakPerFile"] = figures.value("peak") / fileMB;
    state.counters["appPeakMB"] = app;
    state.counters["appPeakPerFile"] = app / fileMB;
    state.counters["savedFileMB"] = savedFileMB;
    state.counters["savedAppPeakMB"] = savedApp;
    state.counters["savedAppPeakPerFile"] = savedApp / savedFileMB;
    // 1 when the second opening changed the board it was given (and so wrote it).
    state.counters["savedRewritten"] = savedRewritten;
}

void BM_BoardFileWriteAndDigest(benchmark::State& state)
{
    const Board board = bench_support::framedNotesBoard(int(state.range(0)), 4);
    for (auto _ : state) {
        const std::optional<QByteArray> text = boardFileText(board);
        benchmark::DoNotOptimize(sha256(*text));
    }
}

} // namespace

BENCHMARK(BM_ModelActMove)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModelActProps)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModelActMoveKeepingBoard)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModelUndoRedoKeepingBoard)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModelActGeneratedKeepingBoard)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoardMemory)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelUndoSnapshot)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardFileWriteAndDigest)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace board_model_bench
