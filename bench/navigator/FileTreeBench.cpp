// SPDX-License-Identifier: GPL-3.0-or-later
// The file tree beside its peers in one run: every folder of a tree of 1,000 folders of 1,000
// files listed through the tree's cache beside `find . | sort`; the quick-open list of 8,000
// files from a project whose node_modules holds half a million beside
// `fdfind -j1 --type f --max-results 8000`; and a page of 100,000 open rows scrolled in the
// tree's list beside a QTreeView over a QStandardItemModel of the same rows.
#include "models/navigator/FileTreeModel.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/project/ProjectLocalStore.h"
#include "services/platform/Preferences.h"
#include "services/platform/Trash.h"
#include "ui/navigator/FileListView.h"
#include "ui/navigator/NavigatorContext.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTreeView>

#include <fcntl.h>
#include <unistd.h>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace file_tree_bench {

using namespace wexly;

namespace {

void touch(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        ::close(fd);
}

// `folders` folders of `files` files each under the root.
struct Tree {
    QTemporaryDir place;
    QString root = place.path() + QStringLiteral("/proj");
    QStringList folders;
    Tree(int folderCount, int files, const QString& under = QString())
    {
        for (int f = 0; f < folderCount; ++f) {
            const QString folder = root + under + QStringLiteral("/f%1").arg(f, 4, 10, QLatin1Char('0'));
            QDir().mkpath(folder);
            folders.append(folder);
            for (int i = 0; i < files; ++i)
                touch(folder + QStringLiteral("/file%1.txt").arg(i));
        }
    }
};

bool runsIn(const QString& folder, const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(600000) && process.exitCode() == 0;
}

Tree& million()
{
    static Tree tree(1000, 1000);
    return tree;
}

void BM_FileTreeListsEveryFolder(benchmark::State& state)
{
    Tree& tree = million();
    MemoryPreferences defaults;
    FakeTrash bin(tree.place.path() + QStringLiteral("/trash"));
    for (auto _ : state) {
        FileTreeModel model(tree.root, defaults, bin);
        qsizetype listed = model.children(tree.root).size();
        for (const QString& folder : std::as_const(tree.folders))
            listed += model.children(folder).size();
        benchmark::DoNotOptimize(listed);
    }
}
BENCHMARK(BM_FileTreeListsEveryFolder)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FindSortListsEveryFolder(benchmark::State& state)
{
    Tree& tree = million();
    for (auto _ : state) {
        if (!runsIn(tree.root, QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("find . | sort")}))
            state.SkipWithError("find . | sort failed");
    }
}
BENCHMARK(BM_FindSortListsEveryFolder)->Unit(benchmark::kMillisecond)->Iterations(3);

// Half a million files in node_modules and 8,000 beside it.
Tree& withModules()
{
    static Tree tree = [] {
        Tree made(500, 1000, QStringLiteral("/node_modules"));
        for (int f = 0; f < 80; ++f) {
            const QString folder = made.root + QStringLiteral("/src/m%1").arg(f);
            QDir().mkpath(folder);
            for (int i = 0; i < 100; ++i)
                touch(folder + QStringLiteral("/s%1.ts").arg(i));
        }
        return made;
    }();
    return tree;
}

void BM_FileTreeAllFiles8000(benchmark::State& state)
{
    Tree& tree = withModules();
    MemoryPreferences defaults;
    FakeTrash bin(tree.place.path() + QStringLiteral("/trash"));
    for (auto _ : state) {
        FileTreeModel model(tree.root, defaults, bin);
        benchmark::DoNotOptimize(model.allFiles(8000));
    }
}
BENCHMARK(BM_FileTreeAllFiles8000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FdFindFiles8000(benchmark::State& state)
{
    Tree& tree = withModules();
    for (auto _ : state) {
        if (!runsIn(tree.root, QStringLiteral("fdfind"),
                    {QStringLiteral("-j1"), QStringLiteral("--type"), QStringLiteral("f"), QStringLiteral("--max-results"),
                     QStringLiteral("8000")}))
            state.SkipWithError("fdfind (fd-find) did not run");
    }
}
BENCHMARK(BM_FdFindFiles8000)->Unit(benchmark::kMillisecond)->Iterations(5);

// 100 folders of 1,000 files, all open.
Tree& hundredThousand()
{
    static Tree tree(100, 1000);
    return tree;
}

void scrollThrough(QAbstractScrollArea& area, benchmark::State& state)
{
    area.resize(260, 800);
    area.show();
    QApplication::processEvents();
    QScrollBar* bar = area.verticalScrollBar();
    int at = 0;
    for (auto _ : state) {
        at = (at + bar->pageStep()) % std::max(1, bar->maximum());
        bar->setValue(at);
        area.viewport()->repaint();
    }
}

void BM_FileListScrollsAPage(benchmark::State& state)
{
    Tree& tree = hundredThousand();
    QTemporaryDir storeFolder;
    MemoryPreferences preferences;
    Preferences::setStandard(&preferences);
    ProjectLocalStore::setRootOverride(storeFolder.path());
    AppSettings settings(preferences);
    {
        Project project;
        project.rootURL = tree.root;
        ProjectModel handle(project, settings);
        for (const QString& folder : std::as_const(tree.folders))
            handle.fileTree().expand(folder);
        FileListView list(NavigatorContext{handle.fileTree(), handle.tabs(), handle.layout(), handle.boards(),
                                           handle.references(), {}, {}, {}});
        QApplication::processEvents();
        scrollThrough(list, state);
    }
    ProjectLocalStore::setRootOverride(std::nullopt);
    Preferences::setStandard(nullptr);
}
BENCHMARK(BM_FileListScrollsAPage)->Unit(benchmark::kMicrosecond);

void BM_QTreeViewScrollsAPage(benchmark::State& state)
{
    Tree& tree = hundredThousand();
    QStandardItemModel model;
    for (const QString& folder : std::as_const(tree.folders)) {
        auto* item = new QStandardItem(QFileInfo(folder).fileName());
        for (int i = 0; i < 1000; ++i)
            item->appendRow(new QStandardItem(QStringLiteral("file%1.txt").arg(i)));
        model.appendRow(item);
    }
    QTreeView view;
    view.setModel(&model);
    view.setUniformRowHeights(true);
    view.expandAll();
    scrollThrough(view, state);
}
BENCHMARK(BM_QTreeViewScrollsAPage)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace file_tree_bench
