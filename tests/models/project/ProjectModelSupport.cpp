// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/ProjectModelSupport.h"

#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"

namespace wexly::project_test {

void settle(ProjectModel& model)
{
    for (int i = 0; i < 8; ++i) {
        model.store().waitForPosted();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

BoardModel* shownBoard(const ProjectModel& model) { return model.boards().boardModel(); }

ProjectModel& ProjectFixture::make()
{
    models.emplace_back(new ProjectModel(project, *settings));
    return *models.back();
}

ProjectModel& ProjectFixture::loaded()
{
    ProjectModel& model = make();
    load(model);
    return model;
}

void ProjectFixture::load(ProjectModel& model)
{
    model.boards().load();
    for (int i = 0; i < 200 && model.boards().loadState() == ProjectBoards::LoadState::loading; ++i) {
        model.store().waitForPosted();
        QCoreApplication::processEvents();
    }
    settle(model);
}

void ProjectFixture::ModelDeleter::operator()(ProjectModel* model) const { delete model; }

} // namespace wexly::project_test
