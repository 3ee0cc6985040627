// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/FakeClock.h"

#include <algorithm>

namespace wexly {

// Simulates timers over a millisecond counter that is moved by hand, so callbacks run in the
// caller's own stack. A timer keeps a raw pointer to its clock and stays listed there from
// construction to destruction; starting it gives it a due time and a sequence number. advance()
// repeatedly picks the earliest active timer due by its target, moves the clock to it, settles the
// timer's next state and then runs the callback. If the clock dies first it cuts the pointer, and
// the timer then leaves it alone.
class FakeTimer final : public Timer {
public:
    FakeTimer(FakeClock* clock, int intervalMs, Clock::TimerKind kind, std::function<void()> callback)
        : m_clock(clock), m_callback(std::move(callback)), m_intervalMs(std::max(0, intervalMs)),
          m_repeating(kind == Clock::TimerKind::repeating)
    {
        m_clock->m_timers.append(this);
    }

    ~FakeTimer() override
    {
        if (m_clock)
            m_clock->m_timers.removeOne(this);
    }

    void start() override
    {
        if (!m_clock)
            return;
        m_active = true;
        schedule(m_clock->m_monotonicMs);
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    int intervalMs() const override { return m_intervalMs; }
    void setIntervalMs(int intervalMs) override { m_intervalMs = std::max(0, intervalMs); }

    void schedule(qint64 from)
    {
        // A repeating timer of no interval would fire for ever within one advance().
        m_dueMs = from + (m_repeating ? std::max(1, m_intervalMs) : m_intervalMs);
        m_sequence = m_clock->m_nextSequence++;
    }

    FakeClock* m_clock;
    std::function<void()> m_callback;
    int m_intervalMs;
    bool m_repeating;
    bool m_active = false;
    qint64 m_dueMs = 0;
    quint64 m_sequence = 0;
};

FakeClock::FakeClock(Date wall) : m_wallAtZero(wall.secondsSince2001) {}

FakeClock::~FakeClock()
{
    // Timers belong to whoever called makeTimer() and may outlive the clock. With the pointer
    // null, start() does nothing and the timer's destructor skips the list.
    for (FakeTimer* timer : std::as_const(m_timers)) {
        timer->m_clock = nullptr;
        timer->m_active = false;
    }
}

std::unique_ptr<Timer> FakeClock::makeTimer(int intervalMs, TimerKind kind, std::function<void()> callback)
{
    return std::make_unique<FakeTimer>(this, intervalMs, kind, std::move(callback));
}

int FakeClock::activeTimerCount() const
{
    return int(std::count_if(m_timers.begin(), m_timers.end(), [](const FakeTimer* t) { return t->m_active; }));
}

void FakeClock::moveTo(qint64 monotonicMs)
{
    m_monotonicMs = monotonicMs;
}

void FakeClock::advance(qint64 ms)
{
    const qint64 target = m_monotonicMs + std::max<qint64>(0, ms);
    for (;;) {
        // Searched afresh on each pass, because a callback may have started, stopped or destroyed
        // timers.
        FakeTimer* next = nullptr;
        for (FakeTimer* timer : std::as_const(m_timers)) {
            if (!timer->m_active || timer->m_dueMs > target)
                continue;
            if (!next || timer->m_dueMs < next->m_dueMs
                || (timer->m_dueMs == next->m_dueMs && timer->m_sequence < next->m_sequence))
                next = timer;
        }
        if (!next)
            break;
        moveTo(std::max(m_monotonicMs, next->m_dueMs));
        // Settled before the callback, so that a stop() or start() made inside it has the last
        // word. The next due time counts from the last one: with an interval of 100 started at 0,
        // advance(250) fires at 100 and 200 and leaves 300 due.
        if (next->m_repeating)
            next->schedule(next->m_dueMs);
        else
            next->m_active = false;
        // The callback may destroy its timer: nothing of it is touched afterwards.
        const auto callback = next->m_callback;
        callback();
    }
    moveTo(target);
}

} // namespace wexly
