// SPDX-License-Identifier: GPL-3.0-or-later
// Catch-ups written by the AI and the actions of a tour stop.
#include "domain/board/Activity.h"
#include "domain/tours/Tour.h"
#include "domain/tours/TourPlan.h"
#include "models/board/BoardModel.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "services/ai/ModelProvider.h"

namespace wexly {

void ProjectModel::setTourProviderOverride(std::shared_ptr<ModelProvider> provider)
{
    m_tourProviderOverride = std::move(provider);
}

const QStringList& ProjectModel::recentTourSubjects() const { return m_layout->recentTourSubjects(); }

void ProjectModel::rememberTourSubject(const QString& subject)
{
    if (subject.isEmpty())
        return;
    QStringList list = m_layout->recentTourSubjects();
    list.removeAll(subject);
    list.prepend(subject);
    while (list.size() > 4)
        list.removeLast();
    m_layout->setRecentTourSubjects(list);
}

void ProjectModel::startTour(const QString&, const TourPlan::Scope&, const std::optional<QString>&,
                             const std::optional<QString>&, bool)
{
}

QString ProjectModel::scopeName(const TourPlan::Scope&) const { return {}; }

void ProjectModel::startRecentWork() {}
void ProjectModel::startSinceLastVisit() {}
void ProjectModel::startSinceLastVisitTour() {}
void ProjectModel::startWorkExplanation(BoardModel&, const QList<Activity>&, const QString&, const QString&) {}
void ProjectModel::askAIFromTour(const TourStop&) {}
void ProjectModel::commentFromTour(const TourStop&) {}
std::optional<QUuid> ProjectModel::keepNextStepsFromTour(const TourStop&, const QString&) { return std::nullopt; }
std::optional<QUuid> ProjectModel::keepNextSteps(const TourStop&, const QString&, BoardModel&) { return std::nullopt; }

} // namespace wexly
