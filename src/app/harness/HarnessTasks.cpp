// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/harness/HarnessTasks.h"

#include "services/platform/Clock.h"

#include <QtCore/QList>

#include <memory>

namespace wexly::HarnessTasks {

namespace {

// Keeps delayed work alive in one process-wide list of tasks, each owning a single-shot timer that
// its callback restarts until the count is reached. Starting a task first drops the finished ones,
// and stopAll drops the rest along with their timers.
struct Task {
    std::unique_ptr<Timer> timer;
    int next = 0;
    bool done = false;
};

// Finished tasks stay here until the next start: a timer is never destroyed from inside its
// own callback.
QList<std::shared_ptr<Task>>& tasks()
{
    static QList<std::shared_ptr<Task>> list;
    return list;
}

void purge()
{
    tasks().removeIf([](const std::shared_ptr<Task>& task) { return task->done; });
}

} // namespace

void repeat(int count, int firstDelayMs, int intervalMs, std::function<void(int)> sample)
{
    purge();
    if (count <= 0)
        return;
    auto task = std::make_shared<Task>();
    // The timer belongs to the task and holds this callback, so a strong pointer here would form a
    // cycle and the task would never be freed.
    std::weak_ptr<Task> weak = task;
    task->timer = Clock::shared().makeTimer(
        std::max(0, firstDelayMs), Clock::TimerKind::singleShot, [weak, count, intervalMs, sample = std::move(sample)] {
            const std::shared_ptr<Task> self = weak.lock();
            if (!self || self->done)
                return;
            // The index is taken and the next shot armed before `sample` runs, so the interval
            // counts from the start of a sample, not from its end. With a count of 3 the calls get
            // 0, 1 and 2.
            const int index = self->next++;
            if (self->next >= count)
                self->done = true;
            else {
                self->timer->setIntervalMs(std::max(0, intervalMs));
                self->timer->start();
            }
            sample(index);
        });
    task->timer->start();
    tasks().append(std::move(task));
}

void after(int delayMs, std::function<void()> action)
{
    repeat(1, delayMs, 0, [action = std::move(action)](int) { action(); });
}

int running()
{
    int count = 0;
    for (const auto& task : tasks())
        count += task->done ? 0 : 1;
    return count;
}

void stopAll()
{
    tasks().clear();
}

} // namespace wexly::HarnessTasks
