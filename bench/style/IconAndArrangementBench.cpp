// SPDX-License-Identifier: GPL-3.0-or-later
// Two controls of the selection bar, each beside the work it cannot avoid, in one run:
// - opening the arrangement popover on 1,000 selected notes (its thirteen plans, its widgets and
//   their layout) beside planning the thirteen arrangements once (goal ≤ 1.2×);
// - a keystroke in the icon picker's search field (search, grid model, layout and repaint) beside
//   IconLibrary::search of the same text (goal ≤ 2×).
#include "domain/board/Board.h"
#include "domain/icons/IconLibrary.h"
#include "domain/tools/BoardArrangement.h"
#include "models/board/BoardModel.h"
#include "ui/style/ArrangementControl.h"
#include "ui/style/IconPicker.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace icon_and_arrangement_bench {

using namespace wexly;

namespace {

QUuid numbered(quint32 n) { return QUuid(n, 0x1000, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0); }

const Author person = Author::human(QStringLiteral("佐藤"));

// 1,000 loose notes in a loose grid, no two overlapping, all selected.
std::unique_ptr<BoardModel> thousandNotes()
{
    Board board;
    board.id = numbered(0xA11);
    board.name = QStringLiteral("ベンチ");
    QList<QUuid> all;
    for (quint32 i = 0; i < 1000; ++i) {
        BoardNode node;
        node.id = numbered(i + 1);
        node.kind = NodeKind::note;
        node.frame = Rect((i % 40) * 150.0 + (i % 7) * 3, (i / 40) * 120.0 + (i % 5) * 4, 100, 80);
        node.props = JSONObject{{"text", QStringLiteral("付箋 %1").arg(i)}, {"color", "yellow"}};
        node.author = person;
        node.createdAt = node.updatedAt = Date{800000000};
        board.nodes.append(node);
        all.append(node.id);
    }
    auto model = std::make_unique<BoardModel>(board, person, QStringLiteral("/tmp/bench"), QStringList{});
    model->select(all);
    return model;
}

void BM_ArrangementPopoverOpen(benchmark::State& state)
{
    const std::unique_ptr<BoardModel> model = thousandNotes();
    for (auto _ : state) {
        ArrangementPanel panel(*model);
        panel.layout()->activate();
        benchmark::DoNotOptimize(panel.sizeHint());
    }
}
BENCHMARK(BM_ArrangementPopoverOpen)->Unit(benchmark::kMillisecond);

void BM_ArrangementPlansOnce(benchmark::State& state)
{
    const std::unique_ptr<BoardModel> model = thousandNotes();
    for (auto _ : state) {
        benchmark::DoNotOptimize(BoardArrangement::unavailableReason(model->board(), model->selection()));
        for (const BoardArrangement a : BoardArrangement::allCases())
            benchmark::DoNotOptimize(a.plan(model->board(), model->selection(), ArrangementPanel::gap));
    }
}
BENCHMARK(BM_ArrangementPlansOnce)->Unit(benchmark::kMillisecond);

// Queries typed in turn, each giving another set of results.
const QStringList queries{QStringLiteral("arrow"), QStringLiteral("star"), QStringLiteral("chart"), QStringLiteral("file")};

void BM_IconSearchKeystroke(benchmark::State& state)
{
    IconPickerPanel panel(std::nullopt, QString(),
                          [](const QString& query) { return IconLibrary::search(query, IconPickerPanel::limit); }, {}, {});
    panel.resize(panel.sizeHint());
    panel.show();
    QCoreApplication::processEvents();
    QImage frame(panel.size(), QImage::Format_ARGB32_Premultiplied);
    qsizetype i = 0;
    for (auto _ : state) {
        panel.field()->setText(queries[i++ % queries.size()]);
        panel.grid()->doItemsLayout();
        // The repaint the keystroke asks for: the grid's visible rows.
        panel.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_IconSearchKeystroke)->Unit(benchmark::kMicrosecond);

void BM_IconLibrarySearch(benchmark::State& state)
{
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(IconLibrary::search(queries[i++ % queries.size()], IconPickerPanel::limit));
}
BENCHMARK(BM_IconLibrarySearch)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace icon_and_arrangement_bench
