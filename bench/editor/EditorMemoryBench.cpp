// SPDX-License-Identifier: GPL-3.0-or-later
// An 80 MB log open in the editor area of a project, beside its size on disk: the resident
// memory the opening, twenty keystrokes in its middle and the quiet after them (the language
// servers' report, the backup) each add at their peak, as multiples of the file ("x_file"),
// and the time of one keystroke: spaces (0), which open no completion list, and letters (1),
// whose list reads the whole text on every key. The peaks come from the kernel's high-water mark, reset
// before each step.
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/platform/FakeClock.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "ui/editor/EditorLanguageSupport.h"
#include "ui/editor/EditorOffsets.h"
#include "ui/editor/EditorPanesHost.h"
#include "ui/editor/SourceEditorView.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace editor_memory_bench {

using namespace wexly;

namespace {

constexpr qsizetype logBytes = qsizetype(80) << 20;

double statusMB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// The high-water mark starts again from what is resident now.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void waitReal(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void BM_EditorLongLogMemory(benchmark::State& state)
{
    const bool letters = state.range(0) == 1;
    QTemporaryDir folder;
    Project project;
    project.rootURL = QDir(folder.path()).canonicalPath();
    {
        QFile file(project.rootURL + QStringLiteral("/big.log"));
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("the log could not be written");
            return;
        }
        QByteArray chunk;
        for (int i = 0; chunk.size() < (1 << 20); ++i)
            chunk += "2026-12-28 05:44:47.123 INFO request " + QByteArray::number(100000 + i) +
                     " served in 12 ms from host-042\n";
        for (qsizetype written = 0; written < logBytes; written += chunk.size())
            file.write(chunk);
    }
    const double fileMB = double(QFileInfo(project.rootURL + QStringLiteral("/big.log")).size()) / (1024.0 * 1024.0);
    FakeClock clock;
    SharedClockScope scope(clock);
    MemoryPreferences preferences;
    Preferences::setStandard(&preferences);
    ProjectLocalStore::useFreshRootOverride();
    double openMB = 0, typingMB = 0, quietMB = 0, fastest = 1e9;
    {
        AppSettings settings(preferences);
        ProjectModel model(project, settings);
        EditorTabs& tabs = model.tabs();
        EditorPanesHost host(tabs, settings, model.editors(), project);
        host.resize(1000, 800);
        host.show();
        QCoreApplication::processEvents();

        const double before = statusMB("VmRSS:");
        resetPeak();
        tabs.openFile(QStringLiteral("big.log"));
        host.apply(tabs.livePanes(), tabs.activeTabPath(), true, std::nullopt, settings.indentVersion());
        QCoreApplication::processEvents();
        openMB = statusMB("VmHWM:") - before;
        EditorLanguageSupport* support = host.activeSupport();
        SourceEditorView* view = support ? support->controller() : nullptr;
        if (!view) {
            state.SkipWithError("the log did not open in an editor");
            Preferences::setStandard(nullptr);
            ProjectLocalStore::setRootOverride(std::nullopt);
            return;
        }
        QApplication::setActiveWindow(&host);
        view->setFocus();
        const int middle = EditorOffsets::utf16Length(*view) / 2;
        view->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(EditorOffsets::toBytes(*view, middle)));
        QCoreApplication::processEvents();

        const double opened = statusMB("VmRSS:");
        resetPeak();
        double total = 0;
        int keys = 0;
        for (auto _ : state) {
            for (int i = 0; i < 20; ++i) {
                QElapsedTimer timer;
                timer.start();
                const int key = letters ? Qt::Key_X : Qt::Key_Space;
                const QString text = letters ? QStringLiteral("x") : QStringLiteral(" ");
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
                QApplication::sendEvent(view, &press);
                QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
                QApplication::sendEvent(view, &release);
                QCoreApplication::processEvents();
                const double t = double(timer.nsecsElapsed()) / 1e9;
                fastest = std::min(fastest, t);
                total += t;
                ++keys;
            }
            state.SetIterationTime(total / keys);
        }
        typingMB = statusMB("VmHWM:") - opened;
        if (!tabs.isTabDirty(QStringLiteral("big.log"))) {
            state.SkipWithError("the keys did not reach the tab");
            Preferences::setStandard(nullptr);
            ProjectLocalStore::setRootOverride(std::nullopt);
            return;
        }
        // The language servers' report, then the backup and the live preview.
        resetPeak();
        waitReal(EditorLanguageSupport::reportDelayMs + 100);
        clock.advance(EditorTabs::backupDelayMs + 1);
        QCoreApplication::processEvents();
        quietMB = statusMB("VmHWM:") - opened;
        tabs.discardAllBackups();
    }
    Preferences::setStandard(nullptr);
    ProjectLocalStore::setRootOverride(std::nullopt);
    state.counters["fileMB"] = fileMB;
    state.counters["openMB"] = openMB;
    state.counters["open_x_file"] = openMB / fileMB;
    state.counters["typingMB"] = typingMB;
    state.counters["typing_x_file"] = typingMB / fileMB;
    state.counters["quietMB"] = quietMB;
    state.counters["quiet_x_file"] = quietMB / fileMB;
    state.counters["fastest_us"] = fastest * 1e6;
}
BENCHMARK(BM_EditorLongLogMemory)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace editor_memory_bench
