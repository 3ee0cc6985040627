// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// For fuzz targets that drive the canvas: a project model with its canvas on an offscreen
// application. Include from the target's one source file.

#include "domain/content/TextMeasurer.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/stage/StageLayers.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <cstdlib>
#include <memory>

namespace wexly::fuzz {

struct CanvasStage {
    QTemporaryDir folder;
    QString store; // the project's local store, a scratch folder of its own
    MemoryPreferences preferences;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<ProjectModel> model;
    std::unique_ptr<BoardCanvasView> view;
};

// The stage, made once, with fixed text metrics: the fuzzer looks for faults in our code,
// not in font rendering. Never destroyed: tearing the application down at exit, with the
// canvas and its accessibility factory still in place, crashes inside the toolkit's clean-up.
// Its scratch folders go at exit all the same, or each session would leave two behind.
inline CanvasStage& startCanvasStage(int* argc, char*** argv, int width, int height)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    setTextMeasurer(std::make_shared<FixedTextMeasurer>());
    static CanvasStage* stage = new CanvasStage;
    Preferences::setStandard(&stage->preferences);
    stage->store = ProjectLocalStore::useFreshRootOverride().value_or(QString());
    std::atexit([] {
        if (!stage->store.isEmpty())
            QDir(stage->store).removeRecursively();
        QDir(stage->folder.path()).removeRecursively();
    });
    stage->settings = std::make_unique<AppSettings>(stage->preferences);
    Project project;
    project.rootURL = stage->folder.path();
    // Never loaded: the model shows its placeholder board, which each input replaces.
    stage->model = std::make_unique<ProjectModel>(project, *stage->settings);
    stage->view = std::make_unique<BoardCanvasView>(*stage->model, stageLayers());
    stage->view->resize(width, height);
    return *stage;
}

} // namespace wexly::fuzz
