// SPDX-License-Identifier: GPL-3.0-or-later
// The git runner and its readers beside git itself, in the same run, over one repository made
// with git fast-import: WEXLY_GIT_BENCH_FILES files (100 000) and WEXLY_GIT_BENCH_COMMITS commits
// (100 000), then 1 000 files modified and 1 000 new ones. Each pair:
// - GitRepository::status() with its parse, beside the same "git status" run alone;
// - a GitStatus refresh, beside its three git commands run back to back;
// - log(limit: 50), beside "git log -n 50";
// - filePatch of a 10 000-line change, beside "git diff" of that file;
// - MergeConflict::parse of a 1 MB file with 1 000 blocks, beside reading the file.
#include "domain/diff/GitPatch.h"
#include "domain/diff/MergeConflict.h"
#include "models/git/GitStatus.h"
#include "services/git/GitRepository.h"

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace git_bench {

using namespace wexly;

namespace {

// An unset, non-integer, zero or negative variable gives the fallback. The result is therefore at
// least 1, which repository() relies on when it computes c % files.
int setting(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// The lookup runs again on each call. runGit therefore pays for it inside the timed loops, while
// the GitRepository benchmarks resolve the program once before theirs.
QString gitProgram() { return QStandardPaths::findExecutable(QStringLiteral("git")); }

// Blocks until the process ends and returns its standard output only; the exit code and standard
// error are not passed on.
QByteArray runGit(const QString& dir, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.setProcessEnvironment(GitRepository::environment(true, false));
    process.start(gitProgram(), arguments);
    process.write(input);
    // fast-import reads until end of input. Without closing the channel it would keep waiting for
    // more, and the wait below would not return.
    process.closeWriteChannel();
    // -1 lifts the default limit of 30 seconds, which an import of 100 000 commits can exceed.
    process.waitForFinished(-1);
    return process.readAllStandardOutput();
}

struct Repository {
    QTemporaryDir dir;
    // A subfolder of the temporary directory. It does not exist until repository() creates it.
    QString path() const { return dir.path() + QStringLiteral("/repo"); }
};

// Made once per process: fast-import writes every file in the first commit and one changed
// file per later commit; then the work tree is checked out and changed.
const Repository& repository()
{
    // The lambda runs on the first call only. Each benchmark calls repository() before its timing
    // loop, so whichever runs first builds the repository without counting the work.
    static Repository* made = [] {
        auto* repo = new Repository;
        const QString path = repo->path();
        QDir().mkpath(path);
        // The branch name must match the refs/heads/main that the stream writes and the checkout
        // below asks for.
        runGit(path, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
        const int files = setting("WEXLY_GIT_BENCH_FILES", 100000);
        const int commits = setting("WEXLY_GIT_BENCH_COMMITS", 100000);
        QByteArray stream;
        // The data count is in bytes and must be exact: "first" plus its newline is 6. All files
        // of the first commit point at mark :1, so they share one blob.
        stream += "blob\nmark :1\ndata 6\nfirst\n";
        stream += "commit refs/heads/main\nmark :2\ncommitter B <b@example.com> 1700000000 +0000\ndata 5\nfirst\n";
        // Files are spread over up to 100 folders by number, for example file 250 becomes
        // d50/f250.txt. The later loops rebuild paths with the same rule.
        for (int i = 0; i < files; ++i)
            stream += "M 100644 :1 d" + QByteArray::number(i % 100) + "/f" + QByteArray::number(i) + ".txt\n";
        stream += '\n';
        // Starts at 1 because the commit above is the first of the total. No parent is named:
        // fast-import then continues from the branch's current tip, which gives a linear history.
        for (int c = 1; c < commits; ++c) {
            const QByteArray body = "change " + QByteArray::number(c) + '\n';
            // Each commit is one second later than the one before. The length is taken from the
            // body, for example "change 7" with its newline is 9 bytes.
            stream += "commit refs/heads/main\ncommitter B <b@example.com> " + QByteArray::number(1700000000 + c) +
                      " +0000\ndata " + QByteArray::number(body.size()) + '\n' + body;
            // Wraps round when there are more commits than files. With the defaults c ends at 99
            // 999, so f1 to f99999 change once each and f0 keeps its first content.
            const int i = c % files;
            stream += "M 100644 inline d" + QByteArray::number(i % 100) + "/f" + QByteArray::number(i) + ".txt\ndata " +
                      QByteArray::number(body.size()) + '\n' + body + '\n';
        }
        runGit(path, {QStringLiteral("fast-import"), QStringLiteral("--quiet")}, stream);
        // fast-import fills only the object store and the refs; this step writes the index and the
        // files that are modified below.
        runGit(path, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-f"), QStringLiteral("main")});
        // The bound on files matters for small settings: opening for append creates a file that is
        // not there, which would add untracked files instead of modifying tracked ones.
        for (int i = 0; i < 1000 && i < files; ++i) {
            QFile file(path + QStringLiteral("/d%1/f%2.txt").arg(i % 100).arg(i));
            if (file.open(QIODevice::Append))
                file.write("modified\n");
        }
        // All of these lie in one untracked folder, which git status folds into a single entry
        // unless it is run with --untracked-files=all.
        for (int i = 0; i < 1000; ++i) {
            QFile file(path + QStringLiteral("/new/n%1.txt").arg(i));
            QDir().mkpath(path + QStringLiteral("/new"));
            if (file.open(QIODevice::WriteOnly))
                file.write("new\n");
        }
        // One file with a 10 000-line change.
        QByteArray big;
        for (int i = 0; i < 10000; ++i)
            big += "line " + QByteArray::number(i) + '\n';
        // Truncating drops the line appended to f0 above. The file was already among the modified
        // ones, so their number stays the same, and its diff becomes 10 000 added lines in place
        // of the committed one.
        QFile file(path + QStringLiteral("/d0/f0.txt"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(big);
        return repo;
    }();
    return *made;
}

// Turns a call that reports through a callback into a blocking one. The callback refers to locals
// of this function, so start must not keep it for use after the first reply.
template <typename T, typename Start>
T awaitReply(Start start)
{
    std::optional<T> out;
    QEventLoop loop;
    start([&](T value) {
        out = std::move(value);
        loop.quit();
    });
    // A reply may come before start returns. quit() has then already run without effect, and
    // entering the loop would wait forever.
    if (!out)
        loop.exec();
    return std::move(*out);
}

const QStringList statusArguments{QStringLiteral("status"), QStringLiteral("--porcelain=v2"), QStringLiteral("--branch"),
                                  QStringLiteral("-z"), QStringLiteral("--untracked-files=all")};

} // namespace

void BM_GitRepositoryStatus(benchmark::State& state)
{
    const GitRepository repo{gitProgram(), repository().path()};
    qsizetype changes = 0;
    for (auto _ : state) {
        const auto status = awaitReply<Expected<GitRepository::Status, GitError>>(
            [&](auto done) { repo.status(nullptr, done); });
        // -1 marks a failed status, so it can't be mistaken for a work tree without changes. The
        // counter shows the last iteration's value.
        changes = status ? status->unstaged.size() : -1;
    }
    state.counters["changes"] = double(changes);
}
BENCHMARK(BM_GitRepositoryStatus)->Unit(benchmark::kMillisecond);

void BM_GitStatusAlone(benchmark::State& state)
{
    // The output is left unparsed, so the gap to BM_GitRepositoryStatus shows what the runner and
    // its parse add.
    const QString path = repository().path();
    for (auto _ : state)
        benchmark::DoNotOptimize(runGit(path, statusArguments));
}
BENCHMARK(BM_GitStatusAlone)->Unit(benchmark::kMillisecond);

void BM_GitStatusRefresh(benchmark::State& state)
{
    // One object serves all iterations, so every refresh after the first starts from an already
    // filled state.
    GitStatus status(Project{repository().path()});
    // refresh reports completion without a value; the wrapper passes true just to give awaitReply
    // something to store.
    for (auto _ : state)
        awaitReply<bool>([&](auto done) { status.refresh([done] { done(true); }); });
    state.counters["files"] = double(status.files().size());
}
BENCHMARK(BM_GitStatusRefresh)->Unit(benchmark::kMillisecond);

void BM_GitStatusRefreshCommandsAlone(benchmark::State& state)
{
    const QString path = repository().path();
    for (auto _ : state) {
        benchmark::DoNotOptimize(runGit(path, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}));
        benchmark::DoNotOptimize(runGit(path, {QStringLiteral("status"), QStringLiteral("--porcelain=v1"), QStringLiteral("-z"),
                                               QStringLiteral("--untracked-files=all")}));
    }
}
BENCHMARK(BM_GitStatusRefreshCommandsAlone)->Unit(benchmark::kMillisecond);

void BM_GitRepositoryLog50(benchmark::State& state)
{
    const GitRepository repo{gitProgram(), repository().path()};
    for (auto _ : state)
        benchmark::DoNotOptimize(awaitReply<QList<GitRepository::Commit>>([&](auto done) { repo.log(50, std::nullopt, nullptr, done); }));
}
BENCHMARK(BM_GitRepositoryLog50)->Unit(benchmark::kMillisecond);

void BM_GitLog50Alone(benchmark::State& state)
{
    const QString path = repository().path();
    // The format puts control bytes between fields and after each commit, which keeps them apart
    // from spaces and punctuation in names and subjects.
    for (auto _ : state)
        benchmark::DoNotOptimize(runGit(path, {QStringLiteral("log"), QStringLiteral("-n"), QStringLiteral("50"),
                                               QStringLiteral("--format=%H%x1f%h%x1f%an%x1f%at%x1f%s%x1e")}));
}
BENCHMARK(BM_GitLog50Alone)->Unit(benchmark::kMillisecond);

void BM_GitRepositoryFilePatch(benchmark::State& state)
{
    const GitRepository repo{gitProgram(), repository().path()};
    int hunks = 0;
    for (auto _ : state) {
        const auto patch = awaitReply<std::optional<GitPatch>>([&](auto done) { repo.filePatch("d0/f0.txt", false, false, nullptr, done); });
        // The change is one unbroken run of lines, which git diff shows as a single hunk; -1 means
        // that no patch came back.
        hunks = patch ? int(patch->hunks.size()) : -1;
    }
    state.counters["hunks"] = hunks;
}
BENCHMARK(BM_GitRepositoryFilePatch)->Unit(benchmark::kMillisecond);

void BM_GitDiffFileAlone(benchmark::State& state)
{
    const QString path = repository().path();
    // --no-ext-diff and --no-color keep a user's git configuration from changing what is measured,
    // and -- makes the last argument a path.
    for (auto _ : state)
        benchmark::DoNotOptimize(runGit(path, {QStringLiteral("diff"), QStringLiteral("--no-color"), QStringLiteral("--no-ext-diff"),
                                               QStringLiteral("-U3"), QStringLiteral("--"), QStringLiteral("d0/f0.txt")}));
}
BENCHMARK(BM_GitDiffFileAlone)->Unit(benchmark::kMillisecond);

namespace {

const QString& conflictFile()
{
    static const QString path = [] {
        // Static so that the folder outlives the lambda; a plain local would delete the file on
        // return.
        static QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("conflicted.txt"));
        QByteArray text;
        const QByteArray filler = QByteArray(60, 'x') + '\n';
        // A block is 13 filler lines of 61 bytes (793) plus 219 bytes of conflict, 1012 in all, so
        // 1000 blocks make 1 012 000 bytes.
        for (int block = 0; block < 1000; ++block) {
            for (int i = 0; i < 13; ++i)
                text += filler;
            text += "<<<<<<< HEAD\n" + filler + filler + "=======\n" + filler + ">>>>>>> theirs\n";
        }
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(text);
        return file;
    }();
    return path;
}

QString readConflictFile()
{
    // Decodes to QString as well as reading, since that is the form MergeConflict::parse takes. A
    // file that can't be opened gives an empty string.
    QFile file(conflictFile());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

void BM_MergeConflictParse1MB(benchmark::State& state)
{
    const QString text = readConflictFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(MergeConflict::parse(text));
    // size() counts UTF-16 units, which equals the bytes on disk because the generated text is
    // plain ASCII.
    state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_MergeConflictParse1MB)->Unit(benchmark::kMillisecond);

void BM_MergeConflictFileRead1MB(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(readConflictFile());
}
BENCHMARK(BM_MergeConflictFileRead1MB)->Unit(benchmark::kMillisecond);

} // namespace git_bench
