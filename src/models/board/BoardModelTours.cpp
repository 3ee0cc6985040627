// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelTours.h"

#include "domain/core/IdHash.h"
#include "domain/tours/TourPlan.h"
#include "domain/tours/TourTexts.h"
#include "models/board/BoardModel.h"
#include "models/board/TourPlayer.h"
#include "services/platform/Clock.h"

namespace wexly {

namespace {

// Turns the board's activity history into tours. Both entry points pick activities in the order
// the model lists them and hand them to one helper, which builds the stops against the present
// board. Only when there are stops does it play the tour, then acknowledge the review and refresh
// it.
constexpr double recentSeconds = 604800; // 7 days

// One entry in any of the three lists is enough; an activity with all three empty does not count
// as recent.
bool touchedSomething(const Activity& a)
{
    return !a.nodesBefore.isEmpty() || !a.edgesBefore.isEmpty() || !a.databasesBefore.isEmpty();
}

void playChanges(BoardModel& model, const QList<Activity>& activities, const char* subject)
{
    const QList<TourStop> stops = TourPlan::changes(activities, model.board());
    if (stops.isEmpty())
        return;
    Tour tour;
    tour.id = QUuid::createUuid();
    tour.kind = Tour::Kind::tour;
    tour.subject = TourTexts::localized(subject);
    tour.stops = stops;
    tour.boardVersion = model.board().version;
    model.tour().play(tour, false, std::nullopt);
    model.acknowledgeReview();
    model.refreshReview();
}

} // namespace

QList<Activity> recentActivities(const BoardModel& model)
{
    const double now = Clock::shared().now().secondsSince2001;
    QList<Activity> out;
    for (const Activity& activity : model.activities()) {
        // The limit is strict: an activity exactly 604800 seconds old is left out, while one dated
        // ahead of the clock gives a negative age and passes.
        if (now - activity.date.secondsSince2001 < recentSeconds && touchedSomething(activity))
            out.append(activity);
    }
    return out;
}

void startChangesTour(BoardModel& model)
{
    IdSet listed;
    for (const QUuid& id : model.review().activityIDs)
        listed.insert(id);
    QList<Activity> selected;
    for (const Activity& activity : model.activities()) {
        // Walking the history rather than the review's ids keeps history order, and an id with no
        // activity there simply drops out.
        if (listed.contains(activity.id))
            selected.append(activity);
    }
    playChanges(model, selected, "AI の変更");
}

void startRecentChangesTour(BoardModel& model)
{
    const QList<Activity> recent = recentActivities(model);
    // With 15 recent activities and a limit of 11 the start is 4; with 6 the difference of -5 is
    // raised to 0 and all are taken.
    playChanges(model, recent.mid(std::max<qsizetype>(recent.size() - TourPlayer::recentChanges, 0)), "最近の変更");
}

} // namespace wexly
