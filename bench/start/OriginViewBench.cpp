// SPDX-License-Identifier: GPL-3.0-or-later
// The start panel, each pair in one run:
// - a keystroke in the prompt (the cards rebuilt, laid out and painted) beside StarterRegistry::search
//   of the same text (goal ≤ 3×);
// - the panel's first frame on an empty board beside a plain widget holding as many child
//   widgets (goal ≤ 1.5×).
#include "domain/project/Starter.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/platform/BlockingWork.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "ui/start/OriginView.h"

#include "support/ShellScope.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtGui/QImage>
#include <QtGui/QInputMethodEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace origin_view_bench {

using namespace wexly;

namespace {

class EmptyProject {
public:
    EmptyProject()
    {
        Preferences::setStandard(&m_preferences);
        ProjectLocalStore::useFreshRootOverride();
        m_settings = std::make_unique<AppSettings>(m_preferences);
        Project project;
        project.rootURL = QDir(m_folder.path()).canonicalPath();
        const test::ShellScope shell("/bin/sh");
        m_model = std::make_unique<ProjectModel>(project, *m_settings);
        // The model's start-up work off the main thread (a login shell looks for agents) ends
        // before anything is timed, and reads no start-up file of the account: what those
        // leave running would take the benchmark's core.
        BlockingWork::pool().waitForDone();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    ~EmptyProject()
    {
        m_model.reset();
        Preferences::setStandard(nullptr);
        ProjectLocalStore::setRootOverride(std::nullopt);
    }
    ProjectModel& model() const { return *m_model; }

private:
    QTemporaryDir m_folder;
    MemoryPreferences m_preferences;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<ProjectModel> m_model;
};

// Two texts with different cards, typed in turn.
const QStringList typed{QStringLiteral("ふりかえり"), QStringLiteral("設計")};

void render(QWidget& widget)
{
    QImage frame(widget.size(), QImage::Format_ARGB32_Premultiplied);
    widget.render(&frame);
    benchmark::DoNotOptimize(frame.constBits());
}

// One keystroke as a person has it: the input method commits the text over the whole prompt,
// the cards are rebuilt, and the event loop's next turn runs what that posted (layout
// requests, deferred deletions) and paints the window.
void BM_OriginKeystroke(benchmark::State& state)
{
    EmptyProject project;
    OriginView view(project.model(), 1000);
    view.resize(1000, 800);
    view.show();
    // Typed after the entrance has come to rest.
    QElapsedTimer entrance;
    entrance.start();
    while (entrance.elapsed() < 1500)
        QCoreApplication::processEvents();
    QLineEdit* field = view.promptField();
    qsizetype i = 0;
    for (auto _ : state) {
        field->selectAll();
        QInputMethodEvent commit;
        commit.setCommitString(typed[i++ % typed.size()]);
        QCoreApplication::sendEvent(field, &commit);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        benchmark::DoNotOptimize(view.tiles().size());
    }
}
BENCHMARK(BM_OriginKeystroke)->Unit(benchmark::kMicrosecond);

void BM_StarterSearchOfTheKeystroke(benchmark::State& state)
{
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(StarterRegistry::search(typed[i++ % typed.size()]));
}
BENCHMARK(BM_StarterSearchOfTheKeystroke)->Unit(benchmark::kMicrosecond);

int panelWidgetCount()
{
    EmptyProject project;
    OriginView view(project.model(), 1000);
    return int(view.findChildren<QWidget*>().size());
}

void BM_OriginFirstFrame(benchmark::State& state)
{
    EmptyProject project;
    for (auto _ : state) {
        OriginView view(project.model(), 1000);
        view.resize(1000, 800);
        view.show();
        QCoreApplication::processEvents();
        render(view);
    }
    state.counters["widgets"] = panelWidgetCount();
}
BENCHMARK(BM_OriginFirstFrame)->Unit(benchmark::kMillisecond);

// The anchor: a plain widget with as many labelled children in one column.
void BM_PlainPanelFirstFrame(benchmark::State& state)
{
    const int count = panelWidgetCount();
    for (auto _ : state) {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        for (int i = 1; i < count; ++i)
            column->addWidget(new QLabel(QStringLiteral("札 %1").arg(i)));
        window.resize(1000, 800);
        window.show();
        QCoreApplication::processEvents();
        render(window);
    }
    state.counters["widgets"] = count;
}
BENCHMARK(BM_PlainPanelFirstFrame)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace origin_view_bench
