// SPDX-License-Identifier: GPL-3.0-or-later
// The catch-up launcher and banner beside what they stand on:
// - the launcher's choices for a board of 10,000 titled frames, with their rows made, beside a
//   stable sort of 10,000 areas (goal: at most 3×);
// - the since-last-visit banner's lines for 10,000 updates by 1,000 authors beside listing
//   those updates alone (goal: at most 1.5×).
#include "domain/board/Board.h"
#include "domain/core/Uuid.h"
#include "models/board/BoardModel.h"
#include "ui/tours/CatchupCards.h"
#include "ui/tours/TourChoiceRow.h"
#include "ui/tours/TourLauncher.h"

#include <benchmark/benchmark.h>

#include <QtWidgets/QWidget>

#include <algorithm>
#include <memory>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace tour_launcher_bench {

using namespace wexly;

namespace {

constexpr int frames = 10000;
constexpr int updates = 10000;

// Gives every caller frames of the same geometry and titles, so the launcher and the plain sort
// work over the same areas. Only the ids differ, being made anew on each call.
Board framesBoard()
{
    Board board;
    board.id = newUuid();
    for (int i = 0; i < frames; ++i) {
        BoardNode node;
        node.id = newUuid();
        node.kind = NodeKind::frame;
        // Areas in no order, with ties.
        const double side = 100 + double((i * 7919) % 977);
        // A grid of 100 columns at a pitch of 1200; the side is at most 100 + 976, so no two
        // frames overlap. Sides repeat every 977 frames, which gives the ties. For i = 1, 7919 %
        // 977 is 103, so the frame is 203 wide and 101.5 high.
        node.frame = {double(i % 100) * 1200, double(i / 100) * 1200, side, side / 2};
        node.props.insert(QStringLiteral("title"), QStringLiteral("枠 %1").arg(i));
        board.nodes.append(node);
    }
    return board;
}

std::unique_ptr<BoardModel> modelOf(Board board)
{
    return std::make_unique<BoardModel>(std::move(board), Author::human(QStringLiteral("人")), QString(), QStringList{});
}

void BM_LauncherChoicesOnTenThousandFrames(benchmark::State& state)
{
    const std::unique_ptr<BoardModel> model = modelOf(framesBoard());
    TourLauncher::Targets targets;
    // Parent of every row made below. A QWidget needs a live QApplication, so one must exist
    // before this benchmark runs.
    QWidget host;
    for (auto _ : state) {
        const QList<TourLauncher::Pick> picks = TourLauncher::picks(*model, {}, targets);
        QList<TourChoiceRow*> rows;
        for (const TourLauncher::Pick& pick : picks)
            rows.append(new TourChoiceRow(pick.symbol, pick.title, pick.detail, &host));
        benchmark::DoNotOptimize(rows.size());
        // Deleting the rows takes them out of the host, so each iteration starts with a host
        // without children. Without this the rows would pile up until the host itself went. The
        // deletion is part of the measured time.
        qDeleteAll(rows);
    }
}
BENCHMARK(BM_LauncherChoicesOnTenThousandFrames)->Unit(benchmark::kMicrosecond);

void BM_SortTenThousandAreas(benchmark::State& state)
{
    const Board board = framesBoard();
    for (auto _ : state) {
        // Filled anew in each iteration, because a second sort of the same list would find it
        // already in order.
        QList<std::pair<double, qsizetype>> areas;
        areas.reserve(board.nodes.size());
        for (qsizetype i = 0; i < board.nodes.size(); ++i)
            areas.append({board.nodes.at(i).frame.width() * board.nodes.at(i).frame.height(), i});
        // Largest area first. The index is not compared; equal areas stay in board order only
        // because the sort is stable.
        std::stable_sort(areas.begin(), areas.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        benchmark::DoNotOptimize(areas.data());
    }
}
BENCHMARK(BM_SortTenThousandAreas)->Unit(benchmark::kMicrosecond);

std::unique_ptr<BoardModel> visitedModel()
{
    std::unique_ptr<BoardModel> model = modelOf(Board{});
    QList<Author> authors;
    for (int i = 0; i < 1000; ++i)
        authors.append(Author::agent(newUuid(), QStringLiteral("エージェント %1").arg(i)));
    QList<Activity> history;
    for (int i = 0; i < updates; ++i) {
        Activity activity;
        // 37 shares no factor with 1000, so any 1000 updates in a row name each author once, and
        // each author ends with ten updates. Neighbouring updates have different authors: i = 27
        // gives 999, i = 28 gives 36.
        activity.author = authors.at((i * 37) % authors.size());
        activity.summary = QStringLiteral("付箋を置いた");
        activity.date = Date{850000000.0 + i};
        // A new id for each update, so no two updates touch the same node.
        activity.nodesBefore.insert(newUuid(), std::nullopt);
        history.append(activity);
    }
    model->setActivities(history);
    // The updates' dates run from 850000000 to 850009999, between the last visit and this opening.
    // Moving either bound into that range would change how much the two benchmarks below list.
    model->setOpenedAt(Date{900000000});
    model->setLastVisit(Date{800000000});
    return model;
}

void BM_SinceLastVisitBannerLines(benchmark::State& state)
{
    const std::unique_ptr<BoardModel> model = visitedModel();
    for (auto _ : state) {
        // Listed again in each iteration, as the benchmark below does, so the difference between
        // the two times is the cost of the two lines.
        const QList<Activity> listed = model->updatesSinceLastVisit();
        QString count = SinceLastVisitCard::countLine(listed.size());
        QString names = SinceLastVisitCard::namesLine(listed);
        benchmark::DoNotOptimize(count.data());
        benchmark::DoNotOptimize(names.data());
    }
}
BENCHMARK(BM_SinceLastVisitBannerLines)->Unit(benchmark::kMicrosecond);

void BM_UpdatesSinceLastVisitAlone(benchmark::State& state)
{
    const std::unique_ptr<BoardModel> model = visitedModel();
    for (auto _ : state) {
        const QList<Activity> listed = model->updatesSinceLastVisit();
        benchmark::DoNotOptimize(listed.size());
    }
}
BENCHMARK(BM_UpdatesSinceLastVisitAlone)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace tour_launcher_bench
