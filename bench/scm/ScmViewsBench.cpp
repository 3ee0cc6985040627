// SPDX-License-Identifier: GPL-3.0-or-later
// The source-control views beside plain Qt views of the same text, in the same run:
// - a 10 000-line change read through git and first painted in the diff view, beside the same
//   "git diff" shown in a QPlainTextEdit;
// - one page of scrolling through a 100 000-line diff, beside the same plain view;
// - the page's list of 10 000 changed files built, painted and scrolled a page, beside a
//   QListView over the same paths.
#include "domain/diff/GitPatch.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/git/GitRepository.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "ui/scm/ChangeListView.h"
#include "ui/scm/GitDiffView.h"

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringListModel>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QListView>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace scm_views_bench {

using namespace wexly;

namespace {

// Blocks until git ends, without a time limit, and returns only what it wrote to standard output.
QByteArray gitIn(const QString& dir, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.setProcessEnvironment(GitRepository::environment(true, false));
    process.start(QStandardPaths::findExecutable(QStringLiteral("git")), arguments);
    process.closeWriteChannel();
    process.waitForFinished(-1);
    return process.readAllStandardOutput();
}

// Each line carries the word and its own number, so the "old " and "new " texts have no line in
// common: a diff of 10 000 lines each removes 10 000 and adds 10 000.
QByteArray numbered(int lines, const char* word)
{
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += word + QByteArray::number(i) + " of a line that reads like code();\n";
    return text;
}

// A project folder that is a repository whose big.txt changed on all of its 10 000 lines.
struct Stage {
    QTemporaryDir dir;
    MemoryPreferences preferences;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<ProjectModel> model;
    GitRepository repo;
    // Patch text made in memory rather than read from the repository, with 100 000 changed lines.
    // Both scrolling benchmarks show it.
    QByteArray patch100k;
};

// Made once, on the first call, and shared by the benchmarks that need a repository or the long
// patch. They call it ahead of their loops, so the setup is not timed.
Stage& stage()
{
    static Stage* made = [] {
        auto* s = new Stage;
        const QString root = s->dir.path();
        gitIn(root, {"init", "-q", "-b", "main"});
        QFile file(root + "/big.txt");
        if (file.open(QIODevice::WriteOnly))
            file.write(numbered(10000, "old "));
        // QFile buffers what it writes; closing it puts the whole text on disk before git add
        // reads it, and lets the same object be opened again for the new text.
        file.close();
        gitIn(root, {"add", "-A"});
        gitIn(root, {"-c", "user.name=B", "-c", "user.email=b@example.com", "commit", "-q", "-m", "first"});
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(numbered(10000, "new "));
        file.close();
        s->repo = GitRepository{QStandardPaths::findExecutable(QStringLiteral("git")), root};
        Preferences::setStandard(&s->preferences);
        ProjectLocalStore::useFreshRootOverride();
        s->settings = std::make_unique<AppSettings>(s->preferences);
        s->settings->setDiffSideBySide(false);
        Project project;
        project.rootURL = root;
        s->model = std::make_unique<ProjectModel>(project, *s->settings);
        // The counts in the hunk header must agree with the two loops below: 50 000 removed lines,
        // 50 000 added and no context. Change them together. The file f exists only in this text.
        QByteArray big = "diff --git a/f b/f\n--- a/f\n+++ b/f\n@@ -1,50000 +1,50000 @@\n";
        for (int i = 0; i < 50000; ++i)
            big += "-old " + QByteArray::number(i) + " of a line\n";
        for (int i = 0; i < 50000; ++i)
            big += "+new " + QByteArray::number(i) + " of a line\n";
        s->patch100k = big;
        return s;
    }();
    return *made;
}

// Waits for the repository's asynchronous answer in a local event loop. An empty result is passed
// on as it came.
std::optional<GitPatch> filePatch(const GitRepository& repo)
{
    std::optional<GitPatch> out;
    bool done = false;
    QEventLoop loop;
    repo.filePatch("big.txt", false, false, nullptr, [&](std::optional<GitPatch> patch) {
        out = std::move(patch);
        done = true;
        loop.quit();
    });
    // If the answer came during the call, quit() had no loop to stop, and entering it now would
    // never end.
    if (!done)
        loop.exec();
    return out;
}

// Renders into an image, so the widget need not be shown on a screen. A new image is made per
// call, about 2.5 MB for 900 by 700 pixels at 4 bytes each, and that cost falls on both sides of a
// comparison.
void paint(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    widget.render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

} // namespace

// Each pass makes a new view and runs git again, so process start, parsing, layout, painting and
// the view's destruction are all in the time.
static void BM_ScmDiffViewLoadAndFirstPaint10kLines(benchmark::State& state)
{
    Stage& s = stage();
    for (auto _ : state) {
        GitDiffView view(*s.model, QStringLiteral("big.txt"));
        view.resize(900, 700);
        view.setPatches(std::nullopt, filePatch(s.repo), false);
        paint(view);
    }
}
BENCHMARK(BM_ScmDiffViewLoadAndFirstPaint10kLines)->Unit(benchmark::kMillisecond);

// The counterpart also starts git in each pass, so the difference between the two lies in reading
// the patch and showing it, not in git's own start.
static void BM_ScmGitDiffInPlainTextEdit10kLines(benchmark::State& state)
{
    Stage& s = stage();
    for (auto _ : state) {
        QPlainTextEdit view;
        view.resize(900, 700);
        view.setPlainText(QString::fromUtf8(gitIn(s.dir.path(), {"diff", "--", "big.txt"})));
        paint(view);
    }
}
BENCHMARK(BM_ScmGitDiffInPlainTextEdit10kLines)->Unit(benchmark::kMillisecond);

static void BM_ScmDiffViewScrollAPageOf100kLines(benchmark::State& state)
{
    Stage& s = stage();
    GitDiffView view(*s.model, QStringLiteral("big.txt"));
    view.resize(900, 700);
    view.setPatches(std::nullopt, GitPatch::parse(s.patch100k), false);
    // The first paint happens before the loop, so that its cost stays out of the time per page.
    paint(view);
    QScrollBar* bar = view.list()->verticalScrollBar();
    for (auto _ : state) {
        // Goes back to the top when a whole page no longer fits: with a maximum of 1000 and a page
        // of 300 the values run 300, 600, 900, 0. Without the wrap the bar would stay at its end
        // and the same page would be painted over and over.
        bar->setValue(bar->value() + bar->pageStep() > bar->maximum() ? 0 : bar->value() + bar->pageStep());
        // Only the viewport is painted, so the frame and scroll bars are left out, as in the plain
        // editor's loop.
        paint(*view.list()->viewport());
    }
}
BENCHMARK(BM_ScmDiffViewScrollAPageOf100kLines)->Unit(benchmark::kMicrosecond);

static void BM_ScmPlainTextEditScrollAPageOf100kLines(benchmark::State& state)
{
    Stage& s = stage();
    QPlainTextEdit view;
    view.resize(900, 700);
    // The editor holds the raw text, so the patch's four header lines are among its lines.
    view.setPlainText(QString::fromUtf8(s.patch100k));
    paint(view);
    QScrollBar* bar = view.verticalScrollBar();
    for (auto _ : state) {
        // This bar counts in lines of text; stepping by its own pageStep still makes each move one
        // visible page.
        bar->setValue(bar->value() + bar->pageStep() > bar->maximum() ? 0 : bar->value() + bar->pageStep());
        paint(*view.viewport());
    }
}
BENCHMARK(BM_ScmPlainTextEditScrollAPageOf100kLines)->Unit(benchmark::kMicrosecond);

namespace {

// Gives 100 folders of 100 files, with neighbours in different folders: index 1234 is
// src/folder34/file1234.cpp. The file number keeps every path unique.
QStringList tenThousandPaths()
{
    QStringList paths;
    for (int i = 0; i < 10000; ++i)
        paths << QStringLiteral("src/folder%1/file%2.cpp").arg(i % 100).arg(i);
    return paths;
}

} // namespace

static void BM_ScmChangeList10kFilesBuildPaintScroll(benchmark::State& state)
{
    // Made outside the loop and declared before the list, because the row maker below holds it by
    // reference and must not outlive it.
    const QStringList paths = tenThousandPaths();
    for (auto _ : state) {
        ChangeListView list;
        list.resize(300, 700);
        // As the page gives them: a run whose rows are made as they come into view.
        ChangeListView::Rows rows;
        rows.append(paths.size(), [&paths](qsizetype index) {
            const QString& path = paths[index];
            ChangeListView::Row row;
            row.change = GitRepository::Change{path, std::nullopt, GitRepository::Change::Kind::modified, path.toUtf8()};
            row.inclusion = ChangeListView::Inclusion::excluded;
            row.buttons = {ChangeListView::Button::discard};
            row.name = QStringLiteral("scm.item.") + path;
            return row;
        });
        list.setRows(std::move(rows));
        paint(list);
        // One page down from the top, so the second paint has to show rows the first did not.
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->pageStep());
        paint(list);
    }
}
BENCHMARK(BM_ScmChangeList10kFilesBuildPaintScroll)->Unit(benchmark::kMillisecond);

static void BM_ScmQListView10kPathsBuildPaintScroll(benchmark::State& state)
{
    const QStringList paths = tenThousandPaths();
    for (auto _ : state) {
        QListView list;
        QStringListModel model(paths);
        // Lets the view measure one item and take its size for all; otherwise laying out would ask
        // for the size of each of the 10 000.
        list.setUniformItemSizes(true);
        list.setModel(&model);
        list.resize(300, 700);
        paint(list);
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->pageStep());
        paint(list);
    }
}
BENCHMARK(BM_ScmQListView10kPathsBuildPaintScroll)->Unit(benchmark::kMillisecond);

} // namespace scm_views_bench
