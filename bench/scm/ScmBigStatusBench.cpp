// SPDX-License-Identifier: GPL-3.0-or-later
// The source-control page of a repository with 1 000, 10 000 and 110 000 changes (a tenth
// modified, the rest untracked): its refresh until its rows are built, beside `git status
// --porcelain=v2 -z` alone on the same repository ("git_ms"), with the longest turn of the
// event loop meanwhile ("longest_turn_ms").
#include "models/git/GitStatus.h"
#include "models/git/SourceControlModel.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/git/GitRepository.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "ui/scm/SourceControlView.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <benchmark/benchmark.h>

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
    std::unique_ptr<SourceControlView> page;
};

Stage& stage(int changes)
{
    static std::map<int, Stage*> made;
    if (const auto found = made.find(changes); found != made.end())
        return *found->second;
    auto* s = new Stage;
    const QString root = s->dir.path();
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
    s->page = std::make_unique<SourceControlView>(*s->model);
    s->page->resize(300, 800);
    s->page->show();
    made.emplace(changes, s);
    return *s;
}

} // namespace

static void BM_ScmPageWithManyChanges(benchmark::State& state)
{
    Stage& s = stage(int(state.range(0)));
    double longest = 0;
    for (auto _ : state) {
        QElapsedTimer turn;
        QTimer ticks;
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            longest = std::max(longest, turn.nsecsElapsed() / 1e6);
            turn.restart();
        });
        ticks.start(0);
        turn.start();
        // The page follows the model's signals as they come: its rows are rebuilt within.
        settle([&s](std::function<void()> done) { s.model->sourceControl().refresh(false, std::move(done)); });
        ticks.stop();
    }
    const QString root = s.dir.path();
    QElapsedTimer alone;
    alone.start();
    benchmark::DoNotOptimize(gitIn(root, {"status", "--porcelain=v2", "--branch", "-z", "--untracked-files=all"}));
    state.counters["git_ms"] = alone.nsecsElapsed() / 1e6;
    state.counters["longest_turn_ms"] = longest;
    state.counters["changes"] = double(state.range(0));
}
BENCHMARK(BM_ScmPageWithManyChanges)->Arg(1000)->Arg(10000)->Arg(110000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace scm_big_status_bench
