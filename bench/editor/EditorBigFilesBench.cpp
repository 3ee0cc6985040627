// SPDX-License-Identifier: GPL-3.0-or-later
// Big files opened from a tab as a person opens them, through the live panes:
// - a 40 MB and a 200 MB file that are no UTF-8 text (Shift-JIS bytes), until the read-only
//   editor and the notice that says why are there (not UTF-8; larger than 64 MB), beside
//   `head -c 65536` of the same file, the bytes the decision reads, with the longest stretch
//   the main thread was held meanwhile ("main_thread_ms"; the file is read on a thread of its own);
// - a 40 MB JavaScript file on one line: End on that line, then Home, each until repainted,
//   with the longest of the caret moves ("longest_ms").
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "ui/editor/EditorLanguageSupport.h"
#include "ui/editor/EditorPanesHost.h"
#include "ui/editor/SourceEditorView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QKeyEvent>

#include <benchmark/benchmark.h>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace editor_big_files_bench {

using namespace wexly;

namespace {

// A project with one big file, its model and the live panes, shown.
struct BigFileProject {
    QTemporaryDir folder;
    QTemporaryDir storeFolder;
    MemoryPreferences preferences;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<ProjectModel> model;
    std::unique_ptr<EditorPanesHost> host;
    QString root;

    explicit BigFileProject(const QString& name, const QByteArray& piece, qint64 size)
    {
        Preferences::setStandard(&preferences);
        ProjectLocalStore::setRootOverride(storeFolder.path());
        settings = std::make_unique<AppSettings>(preferences);
        root = QDir(folder.path()).canonicalPath();
        QFile file(root + u'/' + name);
        if (file.open(QIODevice::WriteOnly)) {
            const QByteArray block = piece.repeated(int((1 << 20) / piece.size()) + 1).left(1 << 20);
            for (qint64 written = 0; written < size; written += block.size())
                file.write(block.left(int(std::min<qint64>(block.size(), size - written))));
        }
        Project project;
        project.rootURL = root;
        model = std::make_unique<ProjectModel>(project, *settings);
        host = std::make_unique<EditorPanesHost>(model->tabs(), *settings, model->editors(), model->project());
        host->resize(1000, 700);
        host->show();
    }
    ~BigFileProject()
    {
        host.reset();
        model.reset();
        ProjectLocalStore::setRootOverride(std::nullopt);
        Preferences::setStandard(nullptr);
    }
    // Opens the file and waits until its editor is there; answers the longest stretch the
    // main thread was held meanwhile, in milliseconds.
    double open(const QString& name)
    {
        EditorTabs& tabs = model->tabs();
        QElapsedTimer turn;
        turn.start();
        tabs.openFile(name);
        host->apply(tabs.livePanes(), tabs.activeTabPath(), true, std::nullopt, settings->indentVersion());
        double longest = turn.nsecsElapsed() / 1e6;
        while (host->opening()) {
            turn.restart();
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
            longest = std::max(longest, turn.nsecsElapsed() / 1e6);
        }
        return longest;
    }
    void close(const QString& name)
    {
        model->tabs().closeTab(name);
        EditorTabs& tabs = model->tabs();
        host->apply(tabs.livePanes(), tabs.activeTabPath(), true, std::nullopt, settings->indentVersion());
        QCoreApplication::processEvents();
    }
};

std::optional<double> timedRun(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QElapsedTimer elapsed;
    elapsed.start();
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    (void)process.readAllStandardOutput();
    return elapsed.nsecsElapsed() / 1e9;
}

} // namespace

void BM_OpenABigFileThatIsNoUTF8(benchmark::State& state)
{
    const qint64 size = state.range(0) << 20;
    BigFileProject project(QStringLiteral("legacy.txt"), QByteArray("\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\xb6\x8f\xcd\n"),
                           size);
    const char* why = size > EditorPanesHost::largestFile ? EditorPanesHost::tooLargeNotice : EditorPanesHost::unreadableNotice;
    double held = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        held = std::max(held, project.open(QStringLiteral("legacy.txt")));
        const double seconds = clock.nsecsElapsed() / 1e9;
        EditorLanguageSupport* support = project.host->activeSupport();
        if (!support || !support->readOnly ||
            project.model->tabs().editorNotice() != QString::fromUtf8(why)) {
            state.SkipWithError("the file did not open read-only with its notice");
            break;
        }
        state.SetIterationTime(seconds);
        project.close(QStringLiteral("legacy.txt"));
    }
    if (const std::optional<double> head = timedRun(QStringLiteral("head"), {QStringLiteral("-c"), QStringLiteral("65536"),
                                                                              project.root + QStringLiteral("/legacy.txt")}))
        state.counters["head_ms"] = *head * 1000;
    state.counters["main_thread_ms"] = held;
}
BENCHMARK(BM_OpenABigFileThatIsNoUTF8)->Arg(40)->Arg(200)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CaretMovesOnA40MBOneLineScript(benchmark::State& state)
{
    BigFileProject project(QStringLiteral("bundle.min.js"),
                           QByteArray("var a=function(b,c){return b+c*2};"), qint64(40) << 20);
    project.open(QStringLiteral("bundle.min.js"));
    QCoreApplication::processEvents();
    EditorLanguageSupport* support = project.host->activeSupport();
    SourceEditorView* view = support ? support->controller() : nullptr;
    if (!view) {
        state.SkipWithError("no editor for the script");
        return;
    }
    double longest = 0;
    for (auto _ : state) {
        double total = 0;
        for (const Qt::Key key : {Qt::Key_End, Qt::Key_Home}) {
            QElapsedTimer clock;
            clock.start();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(view, &press);
            view->viewport()->repaint();
            const double seconds = clock.nsecsElapsed() / 1e9;
            longest = std::max(longest, seconds * 1000);
            total += seconds;
        }
        state.SetIterationTime(total);
    }
    state.counters["longest_ms"] = longest;
}
BENCHMARK(BM_CaretMovesOnA40MBOneLineScript)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace editor_big_files_bench
