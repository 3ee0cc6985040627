// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/ProjectModelSupport.h"

#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelReplace.h"

namespace wexly::project_test {

// Makes, loads and drains project models for the tests. The fixture owns each handle; loaded()
// makes one, then load() starts the board load and alternates the store's queue with the event
// loop until loading ends or 200 rounds pass. settle() repeats that alternation eight times,
// because work on either side can queue more on the other.
void settle(ProjectModel& model)
{
    for (int i = 0; i < 8; ++i) {
        model.store().waitForPosted();
        QCoreApplication::processEvents();
        // processEvents alone does not deliver deferred deletes, so objects passed to deleteLater
        // are destroyed here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

BoardModel* shownBoard(const ProjectModel& model) { return model.boards().boardModel(); }

// The references are read from the new model, so m_model must stay the first member declared.
ProjectHandle::ProjectHandle(const Project& project, AppSettings& settings)
    : m_model(new ProjectModel(project, settings)),
      m_project(m_model->project()),
      m_settings(m_model->settings()),
      m_store(m_model->store()),
      m_terminals(m_model->terminals()),
      m_fileTree(m_model->fileTree()),
      m_references(m_model->references()),
      m_backups(m_model->backups()),
      m_boards(m_model->boards()),
      m_tabs(m_model->tabs()),
      m_layout(m_model->layout()),
      m_sessionRecords(m_model->sessionRecords()),
      m_seams(m_model->seams())
{
}

ProjectHandle::~ProjectHandle() { delete m_model; }

ProjectHandle& ProjectFixture::make()
{
    // Held by pointer, so earlier references stay valid when the list grows.
    models.push_back(std::make_unique<ProjectHandle>(project, *settings));
    return *models.back();
}

ProjectHandle& ProjectFixture::loaded()
{
    ProjectHandle& model = make();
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

bool replaceAndWait(ProjectModel& model, const QList<ProjectSearch::Match>& matches)
{
    bool ended = false;
    replaceMatches(model, matches, [&ended] { ended = true; });
    return waitFor([&ended] { return ended; }, 60000);
}

} // namespace wexly::project_test
