// SPDX-License-Identifier: GPL-3.0-or-later
// The version history sheet's reload of 40 stored versions of a 2,000-node board, until every
// difference is in, beside decoding the same 40 stored boards alone; the longest turn the main
// thread spent during the reload is reported beside it.
#include "domain/board/BoardFile.h"
#include "models/board/BoardModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/platform/Preferences.h"
#include "services/project/BoardHistoryStore.h"
#include "services/project/ProjectLocalStore.h"
#include "services/project/ProjectStore.h"
#include "support/BoardJSONGenerator.h"
#include "ui/project/HistorySheet.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace history_sheet_bench {

using namespace wexly;

namespace {

// Builds a throwaway project with stored board versions, then times two ways of reading them back.
// HistoryBed writes the versions and the current board, swaps in temporary preferences and a fresh
// local root, and loads a project model. One benchmark reloads the sheet and pumps the event loop
// until its signal arrives; the other loads the versions straight from the history store. The bed
// changes process-wide settings and its destructor clears them, so two beds must not overlap.
constexpr int versionCount = 40;
constexpr int nodeCount = 2000;

// A project whose one board has 40 stored versions, each a node moved further.
struct HistoryBed {
    QTemporaryDir folder;
    Project project;
    MemoryPreferences preferences;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<ProjectModel> model;
    QUuid boardID;
    QList<QUuid> versions;

    HistoryBed()
    {
        project.rootURL = QDir(folder.path()).canonicalPath();
        Preferences::setStandard(&preferences);
        ProjectLocalStore::useFreshRootOverride();
        settings = std::make_unique<AppSettings>(preferences);
        Board board = *readBoard(QByteArrayView(bench::generateBoardFile(nodeCount, 7)));
        board.id = QUuid::createUuid();
        board.name = QStringLiteral("履歴");
        boardID = board.id;
        const BoardHistoryStore history(project.rootURL);
        for (int i = 0; i < versionCount; ++i) {
            board.version = i + 1;
            // The moves add up: version 1 shifts node 0 by 10, version 2 shifts node 1 as well, so
            // neighbouring versions differ in one frame.
            board.nodes[i % board.nodes.size()].frame.origin.x += 10;
            const std::optional<BoardVersion> saved = history.save(
                board, BoardVersion::Kind::named, QStringLiteral("版 %1").arg(i),
                Date::fromUnixSeconds(1.7e9 + i * 3600.0));
            if (saved)
                versions.append(saved->id);
        }
        board.version = versionCount + 1;
        ProjectStore::saveNow(board, project);
        model = std::make_unique<ProjectModel>(project, *settings);
        model->boards().load();
        // Two steps per round: let the store's posted work run out, then process events, since
        // results come back to the model through this thread's event loop.
        while (model->boards().loadState() == ProjectBoards::LoadState::loading) {
            model->store().waitForPosted();
            QCoreApplication::processEvents();
        }
    }
    ~HistoryBed()
    {
        // The model goes first, while the preferences and the local root it ran with are still in
        // place. The standard preferences are cleared before the member they point to is
        // destroyed.
        model.reset();
        Preferences::setStandard(nullptr);
        ProjectLocalStore::setRootOverride(std::nullopt);
    }
};

void BM_HistorySheetReload(benchmark::State& state)
{
    HistoryBed bed;
    HistorySheet sheet(*bed.model);
    qint64 longestTurn = 0;
    for (auto _ : state) {
        bool done = false;
        // Connected before the reload starts, so the signal cannot be missed. The lambda refers to
        // a local of this round, which is why the connection is cut before the round ends.
        const QMetaObject::Connection c = QObject::connect(&sheet, &HistorySheet::reloaded, [&done] { done = true; });
        QElapsedTimer turn;
        turn.start();
        sheet.reload();
        longestTurn = std::max(longestTurn, turn.nsecsElapsed());
        while (!done) {
            // Waiting for the comparing thread is not a turn: only the delivery is timed.
            QThread::usleep(100);
            turn.restart();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            longestTurn = std::max(longestTurn, turn.nsecsElapsed());
        }
        QObject::disconnect(c);
    }
    // Guards the timing: a reload that ends with fewer than 40 versions or differences is reported
    // as an error instead of a fast result.
    if (sheet.versions().size() < versionCount || sheet.diffs().size() < versionCount) {
        const std::string counts = std::to_string(sheet.versions().size()) + " versions, " +
                                   std::to_string(sheet.diffs().size()) + " compared";
        state.SkipWithError(("the sheet did not compare every version: " + counts).c_str());
    }
    state.counters["longest_turn_ms"] = double(longestTurn) / 1e6;
}

void BM_DecodeFortyStoredBoards(benchmark::State& state)
{
    HistoryBed bed;
    const BoardHistoryStore history(bed.project.rootURL);
    for (auto _ : state)
        for (const QUuid& version : bed.versions)
            benchmark::DoNotOptimize(history.load(bed.boardID, version));
}

} // namespace

// Real time is needed because this thread sleeps while another one compares; its own CPU time
// would leave that work out.
BENCHMARK(BM_HistorySheetReload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeFortyStoredBoards)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace history_sheet_bench
