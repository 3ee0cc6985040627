// SPDX-License-Identifier: GPL-3.0-or-later
// Entering the source-control page of a repository with 1 000, 10 000 and 110 000 changes (a
// tenth modified, the rest untracked), as the navigator does: the page is made over the
// model's status and reads git again. Timed until that read is over (its other git commands
// too), beside `git status --porcelain=v2 -z` alone on the same repository ("git_ms", the
// ratio "x_git"), with the longest turn of the event loop meanwhile ("longest_turn_ms").
// "Reentered": nothing changed since the last read. "Changed": one untracked file more or
// less each time, so git's answer is read, sorted and shown again, and the file tree's marks
// are read again as the file watcher does.
#include "models/git/GitStatus.h"
#include "models/git/SourceControlModel.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/git/GitRepository.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "ui/scm/SourceControlView.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <benchmark/benchmark.h>

#include "support/MainThreadTurns.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace scm_big_status_bench {

using namespace wexly;

namespace {

QByteArray gitIn(const QString& dir, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.setProcessEnvironment(GitRepository::environment(true, false));
    process.start(QStandardPaths::findExecutable(QStringLiteral("git")), arguments);
    process.waitForFinished(-1);
    return process.readAllStandardOutput();
}

void settle(const std::function<void(std::function<void()>)>& start)
{
    bool done = false;
    QEventLoop loop;
    start([&] {
        done = true;
        loop.quit();
    });
    if (!done)
        loop.exec();
}

struct Stage {
    QTemporaryDir dir;
    MemoryPreferences preferences;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<ProjectModel> model;
};

// The stages are never freed (their models would outlive the application at exit); their
// repositories, 480 MB at 110k changes, are removed when the program ends.
struct Leftovers {
    QStringList folders;
    ~Leftovers()
    {
        for (const QString& folder : folders)
            QDir(folder).removeRecursively();
    }
};

Stage& stage(int changes)
{
    static std::map<int, Stage*> made;
    static Leftovers leftovers;
    if (const auto found = made.find(changes); found != made.end())
        return *found->second;
    auto* s = new Stage;
    const QString root = s->dir.path();
    leftovers.folders.append(root);
    gitIn(root, {"init", "-q", "-b", "main"});
    const int modified = changes / 10;
    for (int i = 0; i < modified; ++i) {
        QFile file(QStringLiteral("%1/tracked/d%2/f%3.txt").arg(root).arg(i % 100).arg(i));
        QDir().mkpath(QFileInfo(file).path());
        if (file.open(QIODevice::WriteOnly))
            file.write("first\n");
    }
    gitIn(root, {"add", "-A"});
    gitIn(root, {"-c", "user.name=B", "-c", "user.email=b@example.com", "commit", "-q", "-m", "first"});
    for (int i = 0; i < modified; ++i) {
        QFile file(QStringLiteral("%1/tracked/d%2/f%3.txt").arg(root).arg(i % 100).arg(i));
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write("changed\n");
    }
    for (int i = 0; i < changes - modified; ++i) {
        QFile file(QStringLiteral("%1/new/d%2/n%3.txt").arg(root).arg(i % 500).arg(i));
        if (i < 500)
            QDir().mkpath(QFileInfo(file).path());
        if (file.open(QIODevice::WriteOnly))
            file.write("n\n");
    }
    Preferences::setStandard(&s->preferences);
    ProjectLocalStore::useFreshRootOverride();
    s->settings = std::make_unique<AppSettings>(s->preferences);
    Project project;
    project.rootURL = root;
    s->model = std::make_unique<ProjectModel>(project, *s->settings);
    settle([s](std::function<void()> done) { s->model->gitStatus().refresh(std::move(done)); });
    settle([s](std::function<void()> done) { s->model->sourceControl().refresh(true, std::move(done)); });
    made.emplace(changes, s);
    return *s;
}

QByteArray gitStatusAlone(const QString& root)
{
    return gitIn(root, {"status", "--porcelain=v2", "--branch", "-z", "--untracked-files=all"});
}

void enterPage(benchmark::State& state, bool change)
{
    Stage& s = stage(int(state.range(0)));
    const QString root = s.dir.path();
    QWidget navigator;
    navigator.resize(300, 800);
    navigator.show();
    double longest = 0;
    double gitMs = 0;
    double ourMs = 0;
    for (auto _ : state) {
        if (change) {
            const QString extra = root + QStringLiteral("/new/toggled.txt");
            if (!QFile::remove(extra)) {
                QFile file(extra);
                if (file.open(QIODevice::WriteOnly))
                    file.write("t\n");
            }
        }
        QElapsedTimer entering;
        double turn = 0;
        {
            bench::MainThreadTurns turns;
            entering.start();
            auto* page = new SourceControlView(*s.model, &navigator);
            page->resize(300, 800);
            page->show();
            // A change on disk also makes the file watcher read git's quick status for the tree's marks.
            bool marked = !change;
            if (change)
                s.model->gitStatus().refresh([&marked] { marked = true; });
            settle([&s](std::function<void()> done) { s.model->sourceControl().settleRefresh(std::move(done)); });
            while (!marked)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            turn = turns.longestWithTheCurrent();
            const double ms = entering.nsecsElapsed() / 1e6;
            state.SetIterationTime(ms / 1e3);
            ourMs += ms;
            delete page;
        }
        longest = std::max(longest, turn);
        QElapsedTimer alone;
        alone.start();
        benchmark::DoNotOptimize(gitStatusAlone(root));
        gitMs += alone.nsecsElapsed() / 1e6;
    }
    const double n = double(state.iterations());
    state.counters["git_ms"] = gitMs / n;
    state.counters["x_git"] = gitMs > 0 ? ourMs / gitMs : 0;
    state.counters["longest_turn_ms"] = longest;
    state.counters["changes"] = double(state.range(0));
}

} // namespace

static void BM_ScmPageReentered(benchmark::State& state) { enterPage(state, false); }
BENCHMARK(BM_ScmPageReentered)->Arg(1000)->Arg(10000)->Arg(110000)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_ScmPageChanged(benchmark::State& state) { enterPage(state, true); }
BENCHMARK(BM_ScmPageChanged)->Arg(1000)->Arg(10000)->Arg(110000)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace scm_big_status_bench
