// SPDX-License-Identifier: GPL-3.0-or-later
// The file tree beside its peers in one run: every folder of a tree of 1,000 folders of 1,000
// files listed through the tree's cache beside `find . | sort`; the quick-open list of 8,000
// files from a project whose node_modules holds half a million beside
// `fdfind -j1 --type f --max-results 8000`; and a page of 100,000 open rows scrolled in the
// tree's list beside a QTreeView over a QStandardItemModel of the same rows. The tree's first
// paint of a project of 1,000 files with the process on one processor and the global thread pool
// at one thread, with a login shell looking for agents beside the same with that start-up work
// held (goal ≤ 2×); and the first paint of a folder of 100,000 files beside
// `find -maxdepth 1 | sort -V` (goal ≤ 3×).
#include "models/navigator/FileTreeModel.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/platform/BlockingWork.h"
#include "services/platform/StartupWork.h"
#include "services/project/ProjectLocalStore.h"
#include "services/platform/Preferences.h"
#include "services/platform/Trash.h"
#include "ui/navigator/FileListView.h"
#include "ui/navigator/NavigatorContext.h"

#include "support/ShellScope.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtGui/QImage>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTreeView>

#include <fcntl.h>
#include <sched.h>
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

// Every thread of the process on the processor the main thread runs on (threads made later
// inherit it), and the global pool at the one thread such a machine gets; undone at the end.
class OneProcessor {
public:
    OneProcessor()
    {
        CPU_ZERO(&m_before);
        sched_getaffinity(0, sizeof m_before, &m_before);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        setForEveryThread(one);
        m_threads = QThreadPool::globalInstance()->maxThreadCount();
        QThreadPool::globalInstance()->setMaxThreadCount(1);
    }
    ~OneProcessor()
    {
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
        setForEveryThread(m_before);
    }
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;

private:
    static void setForEveryThread(const cpu_set_t& set)
    {
        QDirIterator tasks(QStringLiteral("/proc/self/task"), QDir::Dirs | QDir::NoDotAndDotDot);
        while (tasks.hasNext())
            sched_setaffinity(tasks.next().section(u'/', -1).toInt(), sizeof set, &set);
    }
    cpu_set_t m_before;
    int m_threads = 0;
};

// From opening the project to the file list's first frame, painted as the window's backing
// store paints it (large fills go through the global pool).
double openToFirstPaint(const QString& root, AppSettings& settings)
{
    QElapsedTimer timer;
    timer.start();
    Project project;
    project.rootURL = root;
    ProjectModel handle(project, settings);
    FileListView list(NavigatorContext{handle.fileTree(), handle.tabs(), handle.layout(), handle.boards(),
                                       handle.references(), {}, {}, {}});
    list.resize(260, 800);
    QImage frame(list.size(), QImage::Format_ARGB32_Premultiplied);
    list.render(&frame);
    benchmark::DoNotOptimize(frame.constBits());
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // The probe's shells end before the next open; what they leave is not timed.
    BlockingWork::pool().waitForDone();
    QCoreApplication::processEvents();
    return seconds;
}

struct StoreScope {
    QTemporaryDir storeFolder;
    MemoryPreferences preferences;
    StoreScope()
    {
        Preferences::setStandard(&preferences);
        ProjectLocalStore::setRootOverride(storeFolder.path());
    }
    ~StoreScope()
    {
        ProjectLocalStore::setRootOverride(std::nullopt);
        Preferences::setStandard(nullptr);
    }
    StoreScope(const StoreScope&) = delete;
    StoreScope& operator=(const StoreScope&) = delete;
};

Tree& thousand()
{
    static Tree tree(1, 1000);
    return tree;
}

// Argument 1: the agent probe's login shell runs while the tree paints; 0: start-up work is held
// until after the paint, as the application holds it until its first window has painted.
void BM_FileTreeFirstPaint1kOneProcessor(benchmark::State& state)
{
    Tree& tree = thousand();
    StoreScope store;
    AppSettings settings(store.preferences);
    const test::ShellScope shell("/bin/bash");
    const OneProcessor pinned;
    const bool probe = state.range(0) != 0;
    for (auto _ : state) {
        if (!probe)
            StartupWork::hold(60'000);
        state.SetIterationTime(openToFirstPaint(tree.folders.first(), settings));
        StartupWork::release();
        BlockingWork::pool().waitForDone();
        QCoreApplication::processEvents();
    }
    state.SetLabel(probe ? "probe" : "probe held");
}
BENCHMARK(BM_FileTreeFirstPaint1kOneProcessor)->Arg(0)->Arg(1)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// One folder of 100,000 files.
Tree& wideFolder()
{
    static Tree tree(1, 100'000);
    return tree;
}

void BM_FileTreeFirstPaint100kFolder(benchmark::State& state)
{
    Tree& tree = wideFolder();
    StoreScope store;
    AppSettings settings(store.preferences);
    const test::ShellScope shell("/bin/false");
    for (auto _ : state)
        state.SetIterationTime(openToFirstPaint(tree.folders.first(), settings));
}
BENCHMARK(BM_FileTreeFirstPaint100kFolder)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FindSortVersionOneFolder100k(benchmark::State& state)
{
    Tree& tree = wideFolder();
    for (auto _ : state) {
        if (!runsIn(tree.folders.first(), QStringLiteral("sh"),
                    {QStringLiteral("-c"), QStringLiteral("find . -maxdepth 1 | sort -V")}))
            state.SkipWithError("find -maxdepth 1 | sort -V failed");
    }
}
BENCHMARK(BM_FindSortVersionOneFolder100k)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

} // namespace file_tree_bench
