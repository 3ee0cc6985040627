// SPDX-License-Identifier: GPL-3.0-or-later
// Board files painted by the canvas at several viewports into a small picture, offscreen:
// whatever a readable file holds (frames of any size, loops of parents, odd props), every
// layer paints without crashing or hanging.
#include "domain/board/BoardFile.h"
#include "domain/content/TextMeasurer.h"
#include "models/board/BoardModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "ui/canvas/BoardCanvasView.h"

#include <QtCore/QByteArray>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>

#include <memory>

// The font database's own caches live as long as the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

using namespace wexly;

namespace {

struct Stage {
    QTemporaryDir folder;
    MemoryPreferences preferences;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<ProjectModel> model;
    std::unique_ptr<BoardCanvasView> view;
};

Stage* stage = nullptr;

constexpr int width = 160;
constexpr int height = 120;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: tearing the application down at exit, with the canvas and its
    // accessibility factory still in place, crashes inside the toolkit's clean-up.
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    // The fuzzer looks for faults in our code, not in font rendering.
    setTextMeasurer(std::make_shared<FixedTextMeasurer>());
    stage = new Stage;
    Preferences::setStandard(&stage->preferences);
    ProjectLocalStore::useFreshRootOverride();
    stage->settings = std::make_unique<AppSettings>(stage->preferences);
    Project project;
    project.rootURL = stage->folder.path();
    // Never loaded: the model shows its placeholder board, which each input replaces.
    stage->model = std::make_unique<ProjectModel>(project, *stage->settings);
    stage->view = std::make_unique<BoardCanvasView>(*stage->model);
    stage->view->resize(width, height);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto read = readBoard(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    // Large boards make each input slow without reaching new code.
    if (!read || read.value().nodes.size() > 400 || read.value().edges.size() > 800)
        return 0;
    BoardModel& board = *stage->model->boards().boardModel();
    board.select(QList<QUuid>{});
    board.setBoard(read.value());
    board.rebuildStates();
    board.setCanvasSize(Size{width, height});

    QList<CanvasViewport> viewports{
        CanvasViewport(Size{0, 0}, 1),
        CanvasViewport(Size{-5000, 3000}, 0.05), // simple tier
        CanvasViewport(Size{40, -20}, 0.5),      // picture tier
        CanvasViewport(Size{-400, -300}, 4),
    };
    board.fitAll();
    viewports.append(board.viewport());
    // The input's first node selected, so its handles paint too.
    if (!board.board().nodes.isEmpty())
        board.select(QList<QUuid>{board.board().nodes.first().id});
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (const CanvasViewport& viewport : viewports) {
        board.setViewport(viewport);
        image.fill(Qt::transparent);
        stage->view->render(&image);
    }
    return 0;
}
