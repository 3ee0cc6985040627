// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show run on a timer, with nobody at the keyboard: started after a wait, a jump,
// then steps forward and back; or a brief full-screen show that ends by itself.
#include "app/harness/DebugSnapshot.h"

#include "app/harness/HarnessOptions.h"
#include "app/harness/HarnessTasks.h"

#include "models/project/Presentation.h"
#include "models/project/ProjectModel.h"

#include <QtCore/QPointer>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>

namespace wexly::DebugSnapshot {

namespace {

// Seconds as timer milliseconds: not finite or negative waits none; huge ones the longest.
int showDelayMs(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    return int(std::min(seconds * 1000.0, double(INT_MAX)));
}

// The calls one after the other, each after its wait; the show read once, at the first call.
struct ShowRun {
    QPointer<ProjectModel> model;
    QPointer<Presentation> show;
    bool read = false;
    Presentation* presentation()
    {
        if (!read) {
            read = true;
            show = model ? &model->presentation() : nullptr;
        }
        return show;
    }
};

using ShowCall = std::function<void(Presentation&)>;
// The call at a position with its wait before it; none past the last. Made one at a time, so
// a count of billions holds no list.
using ShowCalls = std::function<std::optional<std::pair<int, ShowCall>>(qint64)>;

void runShowCalls(std::shared_ptr<ShowRun> run, std::shared_ptr<ShowCalls> calls, qint64 at)
{
    std::optional<std::pair<int, ShowCall>> call = (*calls)(at);
    if (!call)
        return;
    HarnessTasks::after(call->first, [run, calls, at, action = std::move(call->second)] {
        if (Presentation* show = run->presentation())
            action(*show);
        runShowCalls(run, calls, at + 1);
    });
}

} // namespace

void presentAfter(ProjectModel& model, const std::optional<QString>& argument)
{
    const PresentAfter numbers = presentAfterNumbers(argument);
    const int start = showDelayMs(numbers.seconds);
    // A step waits at least a millisecond: steps of no wait would follow each other within
    // one pass of the clock, and a count of billions would never let it return.
    const int step = std::max(1, showDelayMs(numbers.e));
    const int target = int(std::clamp<qint64>(numbers.b - 1, INT_MIN, INT_MAX));
    // Negative counts step nothing.
    const qint64 forward = std::max<qint64>(0, numbers.c);
    const qint64 back = std::max<qint64>(0, numbers.d);
    auto calls = std::make_shared<ShowCalls>([=](qint64 at) -> std::optional<std::pair<int, ShowCall>> {
        if (at == 0)
            return std::pair<int, ShowCall>{start, [](Presentation& show) {
                                                show.start(std::nullopt, Presentation::Style::fullScreen);
                                            }};
        if (at == 1)
            return std::pair<int, ShowCall>{2000, [target](Presentation& show) { show.go(target); }};
        if (at < 2 + forward)
            return std::pair<int, ShowCall>{step, [](Presentation& show) { show.next(); }};
        if (at < 2 + forward + back)
            return std::pair<int, ShowCall>{step, [](Presentation& show) { show.previous(); }};
        return std::nullopt;
    });
    runShowCalls(std::make_shared<ShowRun>(ShowRun{&model, nullptr, false}), calls, 0);
}

void presentBrieflyLater(ProjectModel& model)
{
    auto calls = std::make_shared<ShowCalls>([](qint64 at) -> std::optional<std::pair<int, ShowCall>> {
        switch (at) {
        case 0: return std::pair<int, ShowCall>{3000, [](Presentation& show) { show.next(); }};
        case 1: return std::pair<int, ShowCall>{1500, [](Presentation& show) { show.next(); }};
        case 2: return std::pair<int, ShowCall>{1500, [](Presentation& show) { show.end(); }};
        default: return std::nullopt;
        }
    });
    runShowCalls(std::make_shared<ShowRun>(ShowRun{&model, nullptr, false}), calls, 0);
}

} // namespace wexly::DebugSnapshot
