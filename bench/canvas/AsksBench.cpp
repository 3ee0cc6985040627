// SPDX-License-Identifier: GPL-3.0-or-later
// A pan over 5,000 asks on screen, zoomed out until they are pins, beside the same pan over
// notes in their place: the asks' pins group and their views draw no more than the notes'
// bodies, so the two should stay within 1.5× of each other.
#include "domain/board/Board.h"
#include "domain/board/BoardCommand.h"
#include "domain/core/Uuid.h"
#include "models/board/BoardModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/stage/StageLayers.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace asks_bench {

using namespace wexly;

namespace {

constexpr int columns = 70;
constexpr int rows = 72;

// A canvas on a fresh project whose board holds 5,040 asks (questions and actions by turns)
// or notes in the same frames, all on screen at the smallest zoom.
class AskCanvas {
public:
    explicit AskCanvas(bool asks)
    {
        Preferences::setStandard(&m_preferences);
        ProjectLocalStore::useFreshRootOverride();
        m_settings = std::make_unique<AppSettings>(m_preferences);
        Project project;
        project.rootURL = QDir(m_folder.path()).canonicalPath();
        m_model = std::make_unique<ProjectModel>(project, *m_settings);
        BoardModel& b = board();
        QList<BoardCommand> commands;
        for (int i = 0; i < columns * rows; ++i) {
            BoardNode node;
            node.id = newUuid();
            node.kind = !asks ? NodeKind::note : i % 2 ? NodeKind::action : NodeKind::question;
            node.frame = {double(i % columns) * 320, double(i / columns) * 140, 300, 120};
            node.props.insert(QStringLiteral("text"), QStringLiteral("どうする %1").arg(i));
            if (asks && i % 4 == 0)
                node.props.insert(QStringLiteral("options"), QStringLiteral("はい|いいえ|あとで"));
            node.author = b.humanAuthor();
            commands.append(BoardCommand::create(node));
        }
        (void)b.apply(commands, b.humanAuthor(), QStringLiteral("計測用"));
        m_view = std::make_unique<BoardCanvasView>(*m_model, stageLayers());
        m_view->resize(1280, 800);
        b.setCanvasSize(Size{1280, 800});
        b.setViewport(CanvasViewport(Size{40, 40}, CanvasViewport::minimumScale));
        m_image = QImage(1280, 800, QImage::Format_ARGB32_Premultiplied);
        frame();
    }
    ~AskCanvas()
    {
        m_view.reset();
        m_model.reset();
        Preferences::setStandard(nullptr);
        ProjectLocalStore::setRootOverride(std::nullopt);
    }
    BoardModel& board() const { return *m_model->boards().boardModel(); }
    // The layers' pending syncs, then a picture of the canvas.
    void frame()
    {
        QCoreApplication::processEvents();
        m_view->render(&m_image);
    }
    void pan(double dx)
    {
        CanvasViewport v = board().viewport();
        v.offset.width += dx;
        board().setViewport(v);
    }

private:
    QTemporaryDir m_folder;
    MemoryPreferences m_preferences;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<ProjectModel> m_model;
    std::unique_ptr<BoardCanvasView> m_view;
    QImage m_image;
};

void BM_AsksPan(benchmark::State& state)
{
    AskCanvas canvas(state.range(0) != 0);
    double step = 30;
    for (auto _ : state) {
        canvas.pan(step);
        step = -step;
        canvas.frame();
    }
}
BENCHMARK(BM_AsksPan)->ArgName("asks")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace asks_bench
