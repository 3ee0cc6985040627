// SPDX-License-Identifier: GPL-3.0-or-later
// The source-control page's refresh with history on a repository of WEXLY_SCM_BENCH_COMMITS
// commits (100 000) with 1 000 changed files, beside the git commands it runs (status,
// remotes, branches, the last 50 commits, stashes) run back to back, in the same run.
#include "models/git/GitStatus.h"
#include "models/git/SourceControlModel.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/git/GitRepository.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "ui/scm/SourceControlView.h"

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace scm_refresh_bench {

using namespace wexly;

namespace {

// Blocks until git ends and gives back its standard output alone, so a command that fails is told
// only by what it printed there.
QByteArray runIn(const QString& dir, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.setProcessEnvironment(GitRepository::environment(true, false));
    process.start(QStandardPaths::findExecutable(QStringLiteral("git")), arguments);
    process.write(input);
    // fast-import reads its input to the end; with the channel left open it would wait for more,
    // and the wait below has no timeout.
    process.closeWriteChannel();
    process.waitForFinished(-1);
    return process.readAllStandardOutput();
}

struct Stage {
    QTemporaryDir dir;
    MemoryPreferences preferences;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<ProjectModel> model;
    std::unique_ptr<SourceControlView> page;
};

// Turns a call that reports through a callback into a blocking one. start must call what it is
// given, or the loop never ends.
void settle(const std::function<void(std::function<void()>)>& start)
{
    bool done = false;
    QEventLoop loop;
    start([&] {
        done = true;
        loop.quit();
    });
    // The callback may come before start returns. Its quit() then meets a loop that is not running
    // yet, so exec() would wait forever without this test.
    if (!done)
        loop.exec();
}

// Built on the first call and kept, so both benchmarks use one repository and call this before
// their timed loops.
Stage& stage()
{
    static Stage* made = [] {
        auto* s = new Stage;
        const QString root = s->dir.path();
        runIn(root, {"init", "-q", "-b", "main"});
        bool ok = false;
        const int wanted = qEnvironmentVariableIntValue("WEXLY_SCM_BENCH_COMMITS", &ok);
        // Unset, not a number, zero and negative all give 100 000.
        const int commits = ok && wanted > 0 ? wanted : 100000;
        constexpr int files = 1000;
        // Each "data" count is the exact number of bytes that follow: 6 for the blob "first" with
        // its newline, 5 for the message without it. Mark :1 lets all 1 000 files of the first
        // commit share that blob.
        QByteArray stream = "blob\nmark :1\ndata 6\nfirst\ncommit refs/heads/main\ncommitter B <b@example.com> 1700000000 +0000\ndata 5\nfirst\n";
        for (int i = 0; i < files; ++i)
            stream += "M 100644 :1 f" + QByteArray::number(i) + ".txt\n";
        stream += '\n';
        // Starts at 1 because the first commit is already in the stream: with 3 wanted, c is 1 and
        // 2. A commit without a "from" line continues the branch's tip.
        for (int c = 1; c < commits; ++c) {
            // Serves as both the message and the file's new content. For c = 1234 it is "change
            // 1234" and a newline, 12 bytes, written to f234.txt.
            const QByteArray body = "change " + QByteArray::number(c) + '\n';
            stream += "commit refs/heads/main\ncommitter B <b@example.com> " + QByteArray::number(1700000000 + c) + " +0000\ndata " +
                      QByteArray::number(body.size()) + '\n' + body + "M 100644 inline f" + QByteArray::number(c % files) +
                      ".txt\ndata " + QByteArray::number(body.size()) + '\n' + body + '\n';
        }
        runIn(root, {"fast-import", "--quiet"}, stream);
        // fast-import writes objects and the branch, not the index or the working tree, so the
        // files must be checked out before the loop below can modify them.
        runIn(root, {"checkout", "-q", "-f", "main"});
        for (int i = 0; i < files; ++i) {
            QFile file(root + "/f" + QString::number(i) + ".txt");
            if (file.open(QIODevice::WriteOnly | QIODevice::Append))
                file.write("changed\n");
        }
        Preferences::setStandard(&s->preferences);
        ProjectLocalStore::useFreshRootOverride();
        s->settings = std::make_unique<AppSettings>(s->preferences);
        Project project;
        project.rootURL = root;
        s->model = std::make_unique<ProjectModel>(project, *s->settings);
        settle([s](std::function<void()> done) { s->model->gitStatus().refresh(std::move(done)); });
        // Made before the full refresh, so the page has already followed one when timing starts.
        // It gets a size but is never shown.
        s->page = std::make_unique<SourceControlView>(*s->model);
        s->page->resize(300, 800);
        settle([s](std::function<void()> done) { s->model->sourceControl().refresh(true, std::move(done)); });
        return s;
    }();
    return *made;
}

} // namespace

static void BM_ScmPageRefreshWithHistory(benchmark::State& state)
{
    Stage& s = stage();
    for (auto _ : state) {
        // The page follows the model's signals as they come: its rows are rebuilt within.
        settle([&s](std::function<void()> done) { s.model->sourceControl().refresh(true, std::move(done)); });
    }
}
BENCHMARK(BM_ScmPageRefreshWithHistory)->Unit(benchmark::kMillisecond);

// The five processes run strictly one after another and their output is dropped unparsed. The
// repository has no remotes and no stashes, so those two commands print nothing and cost little
// more than a process start.
static void BM_ScmPageRefreshCommandsAlone(benchmark::State& state)
{
    Stage& s = stage();
    const QString root = s.dir.path();
    for (auto _ : state) {
        benchmark::DoNotOptimize(runIn(root, {"status", "--porcelain=v2", "--branch", "-z", "--untracked-files=all"}));
        benchmark::DoNotOptimize(runIn(root, {"remote"}));
        benchmark::DoNotOptimize(runIn(root, {"branch", "--all", "--format=%(HEAD)%00%(refname:short)%00%(refname)"}));
        // git stops after fifty commits from the tip, so a longer history adds little here.
        benchmark::DoNotOptimize(runIn(root, {"log", "-n", "50", "--format=%H%x1f%h%x1f%an%x1f%at%x1f%s%x1e"}));
        benchmark::DoNotOptimize(runIn(root, {"stash", "list", "--format=%H%x1f%gs"}));
    }
}
BENCHMARK(BM_ScmPageRefreshCommandsAlone)->Unit(benchmark::kMillisecond);

} // namespace scm_refresh_bench
