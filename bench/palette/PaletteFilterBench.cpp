// SPDX-License-Identifier: GPL-3.0-or-later
// The palette's ranking of a million file entries beside fzf's filter mode over the same paths,
// query by query, in the same run; one keystroke over a million files as the palette's view
// makes it (the entries kept from the last one), the same keystroke right after one file came
// or went (the kept entries follow the change), the first keystroke of a palette just opened
// (every entry built); and one keystroke in a project of 8,000 files.
#include "domain/board/Board.h"
#include "ui/palette/CommandPalette.h"
#include "ui/palette/PaletteHost.h"

#include <benchmark/benchmark.h>

#include <utility>

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace palette_filter_bench {

using namespace wexly;

namespace {

// Paths as projects have them: a few folder levels of common names, a tenth of them with
// Japanese or accented names (a few of those decomposed, as some file systems store them).
QStringList generatedPaths(int count)
{
    const QStringList folders{"src", "lib", "app", "ui", "core", "tests", "docs", "include", "models", "services",
                              "palette", "project", "design", "platform", "assets", "scripts", "vendor", "build",
                              "internal", "api", "components", "utils", "config", "examples"};
    const QStringList names{"main", "index", "parser", "widget", "controller", "helper", "model", "view", "store",
                            "router", "client", "server", "cache", "schema", "layout", "theme", "command",
                            "palette", "filter", "score", "session", "terminal", "editor", "window"};
    const QStringList extensions{".cpp", ".h", ".ts", ".tsx", ".py", ".rs", ".go", ".md", ".json", ".swift"};
    const QStringList wide{"資料", "設計メモ", "議事録", "仕様", "画像", "ゲーム", "テスト", "プロジェクト"};
    const QStringList accented{"café", "résumé", "naïve", "señal", "Überblick", "façade"};
    QRandomGenerator random(1000003);
    QStringList paths;
    paths.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString path;
        const int depth = 1 + random.bounded(4);
        const bool nonASCII = i % 10 == 0;
        for (int d = 0; d < depth; ++d) {
            if (nonASCII && d == depth - 1)
                path += (i % 20 == 0 ? wide : accented)[random.bounded(6)] + u'/';
            else
                path += folders[random.bounded(folders.size())] + u'/';
        }
        QString name = names[random.bounded(names.size())];
        if (nonASCII)
            name = (i % 20 == 0 ? wide[random.bounded(wide.size())] : accented[random.bounded(accented.size())]) + u'_' + name;
        path += name + QString::number(random.bounded(1000)) + extensions[random.bounded(extensions.size())];
        if (i % 100 == 10)
            path = path.normalized(QString::NormalizationForm_D);
        paths.append(path);
    }
    return paths;
}

QList<CommandPalette::Item> fileItems(const QStringList& paths)
{
    QList<CommandPalette::Item> items;
    items.reserve(paths.size());
    for (const QString& path : paths) {
        const qsizetype slash = path.lastIndexOf(u'/');
        items.append({QStringLiteral("file:") + path, CommandPalette::Section::files, path.sliced(slash + 1),
                      slash < 0 ? QString() : path.first(slash), QStringLiteral("doc"), std::nullopt, [] {}});
    }
    return items;
}

struct Million {
    QStringList paths = generatedPaths(1'000'000);
    QList<CommandPalette::Item> items = fileItems(paths);
    QTemporaryDir folder;
    QString lines = folder.filePath("paths.txt");

    Million()
    {
        QFile file(lines);
        if (file.open(QIODevice::WriteOnly))
            file.write(paths.join(u'\n').toUtf8() + '\n');
    }
};

Million& million()
{
    static Million data;
    return data;
}

// Queries without spaces, which fzf would read as several terms.
const char* const queries[] = {"m", "main", "srcui", "palettescore", "ctrl.h", "qzxj", "設計", "cafe", "résumé", "cmakelists", "boardmodel"};

void BM_FilteredAll(benchmark::State& state)
{
    const QString query = QString::fromUtf8(queries[state.range(0)]);
    const auto& items = million().items;
    qsizetype shown = 0;
    for (auto _ : state) {
        const auto result = CommandPalette::filteredAll(items, query);
        shown = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(queries[state.range(0)]);
    state.counters["shown"] = double(shown);
    state.SetItemsProcessed(state.iterations() * items.size());
}

void BM_Fzf(benchmark::State& state)
{
    const QString fzf = QStandardPaths::findExecutable(QStringLiteral("fzf"));
    if (fzf.isEmpty()) {
        state.SkipWithError("fzf is not installed (scripts/setup installs it)");
        return;
    }
    const QString query = QString::fromUtf8(queries[state.range(0)]);
    const QString lines = million().lines;
    for (auto _ : state) {
        QProcess process;
        process.setStandardInputFile(lines);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(fzf, {QStringLiteral("--filter=") + query});
        process.waitForFinished(-1);
        // 1 means nothing matched, which is a result too.
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() > 1) {
            state.SkipWithError("fzf failed");
            return;
        }
    }
    state.SetLabel(queries[state.range(0)]);
    state.SetItemsProcessed(state.iterations() * million().paths.size());
}

// A project window's host: 8,000 files, a few boards and starters.
class ProjectHost : public PaletteHost {
public:
    QStringList files = generatedPaths(8000);
    QList<Board> boardList;
    QList<PaletteStarter> starterList;

    ProjectHost()
    {
        for (int i = 0; i < 12; ++i) {
            Board board;
            board.id = QUuid::createUuid();
            board.name = QStringLiteral("ボード %1").arg(i);
            boardList.append(board);
        }
        for (int i = 0; i < 20; ++i)
            starterList.append({QStringLiteral("starter%1").arg(i), QStringLiteral("クイックスタート %1").arg(i),
                                QStringLiteral("開発"), QStringLiteral("sparkles")});
    }
    QList<Board> boards() const override { return boardList; }
    std::optional<QUuid> currentBoardID() const override { return boardList.first().id; }
    qsizetype selectionCount() const override { return 2; }
    QStringList allFiles(qsizetype limit) const override { return files.first(std::min(limit, files.size())); }
    QList<PaletteStarter> starters() const override { return starterList; }
};

// A host over the million paths and nothing else.
class MillionHost : public PaletteHost {
public:
    QStringList allFiles(qsizetype limit) const override
    {
        const QStringList& paths = million().paths;
        return paths.first(std::min(limit, paths.size()));
    }
};

// A keystroke: the query changes and the list is made again, with the entries the palette kept.
void BM_Keystroke1MFiles(benchmark::State& state)
{
    MillionHost host;
    CommandPalette palette(host, million().paths.size());
    palette.query = QString::fromUtf8(queries[state.range(0)]);
    benchmark::DoNotOptimize(palette.filteredAll());
    for (auto _ : state)
        benchmark::DoNotOptimize(palette.filteredAll());
    state.SetLabel(queries[state.range(0)]);
    state.SetItemsProcessed(state.iterations() * million().paths.size());
}

// A host over the million paths of which one, in the middle, comes and goes.
class ChangingHost : public PaletteHost {
public:
    QStringList paths = million().paths;
    QString taken;

    void change()
    {
        const qsizetype middle = paths.size() / 2;
        if (taken.isEmpty())
            taken = paths.takeAt(middle);
        else
            paths.insert(middle, std::exchange(taken, QString()));
    }
    QStringList allFiles(qsizetype limit) const override { return paths.first(std::min(limit, paths.size())); }
};

// The same keystroke right after the file list changed by one file: the kept entries follow
// the change, then are ranked.
void BM_Keystroke1MFilesRebuilt(benchmark::State& state)
{
    ChangingHost host;
    CommandPalette palette(host, million().paths.size());
    palette.query = QString::fromUtf8(queries[state.range(0)]);
    benchmark::DoNotOptimize(palette.filteredAll());
    for (auto _ : state) {
        host.change();
        palette.entriesChanged();
        benchmark::DoNotOptimize(palette.filteredAll());
    }
    state.SetLabel(queries[state.range(0)]);
    state.SetItemsProcessed(state.iterations() * million().paths.size());
}

// The first keystroke of a palette just opened: every entry is built, then ranked.
void BM_Keystroke1MFilesFresh(benchmark::State& state)
{
    MillionHost host;
    const QString query = QString::fromUtf8(queries[state.range(0)]);
    for (auto _ : state) {
        CommandPalette palette(host, million().paths.size());
        palette.query = query;
        benchmark::DoNotOptimize(palette.filteredAll());
    }
    state.SetLabel(queries[state.range(0)]);
    state.SetItemsProcessed(state.iterations() * million().paths.size());
}

// Typing "palette" one letter at a time: each keystroke ranks the entries kept from the first.
void BM_Keystroke8000Files(benchmark::State& state)
{
    ProjectHost host;
    CommandPalette palette(host);
    const QString typed = QStringLiteral("palette");
    palette.query = typed.first(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(palette.filteredAll());
    state.SetLabel(palette.query.toStdString());
}

} // namespace

BENCHMARK(BM_FilteredAll)->DenseRange(0, std::size(queries) - 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fzf)->DenseRange(0, std::size(queries) - 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Keystroke1MFiles)->DenseRange(0, std::size(queries) - 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Keystroke1MFilesRebuilt)->DenseRange(0, std::size(queries) - 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Keystroke1MFilesFresh)->DenseRange(0, std::size(queries) - 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Keystroke8000Files)->DenseRange(1, 7)->Unit(benchmark::kMillisecond);

} // namespace palette_filter_bench
