// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/Clock.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace wexly {

// Supplies the real clock, its timers and the switch that lets another clock take its place.
// Clock::shared() returns the clock set last, or the system clock when the shared pointer is null;
// SharedClockScope saves and restores that pointer. SystemTimer wraps a QTimer, so its callbacks
// need a running event loop on the thread that made it.
Timer::~Timer() = default;
Clock::~Clock() = default;

// The caller must keep the returned timer, since destroying it cancels the callback.
std::unique_ptr<Timer> Clock::startSingleShot(int intervalMs, std::function<void()> callback)
{
    auto timer = makeTimer(intervalMs, TimerKind::singleShot, std::move(callback));
    timer->start();
    return timer;
}

namespace {

class SystemTimer final : public Timer {
public:
    SystemTimer(int intervalMs, Clock::TimerKind kind, std::function<void()> callback)
        : m_timer(new QTimer), m_callback(std::move(callback)), m_intervalMs(std::max(0, intervalMs))
    {
        // Qt's default coarse timers may be off by about 5 percent.
        m_timer->setTimerType(Qt::PreciseTimer);
        m_timer->setSingleShot(kind == Clock::TimerKind::singleShot);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] {
            // The callback may destroy this timer; the QTimer then goes later, once its own
            // signal has returned.
            m_firing = true;
            // This flag lives on the stack because no member may be read once the callback has
            // destroyed the timer; the destructor sets it through m_destroyed.
            bool destroyed = false;
            m_destroyed = &destroyed;
            // A copy is called, as destroying the timer also destroys m_callback, which would
            // otherwise still be running.
            const auto callback = m_callback;
            callback();
            if (!destroyed) {
                m_firing = false;
                m_destroyed = nullptr;
            }
        });
    }

    ~SystemTimer() override
    {
        m_timer->stop();
        QObject::disconnect(m_timer, nullptr, nullptr, nullptr);
        if (m_firing) {
            *m_destroyed = true;
            // Deleting the QTimer here would pull it away while it is still emitting timeout.
            m_timer->deleteLater();
        } else {
            delete m_timer;
        }
    }

    void start() override
    {
        // The interval is handed over only here, so setIntervalMs() does not disturb a running
        // timer.
        m_timer->setInterval(m_intervalMs);
        m_timer->start();
    }
    void stop() override { m_timer->stop(); }
    bool isActive() const override { return m_timer->isActive(); }
    int intervalMs() const override { return m_intervalMs; }
    void setIntervalMs(int intervalMs) override { m_intervalMs = std::max(0, intervalMs); }

private:
    QTimer* m_timer;
    std::function<void()> m_callback;
    bool m_firing = false;
    bool* m_destroyed = nullptr;
    int m_intervalMs;
};

class SystemClock final : public Clock {
public:
    Date now() const override { return Date::now(); }
    qint64 monotonicMs() const override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    std::unique_ptr<Timer> makeTimer(int intervalMs, TimerKind kind, std::function<void()> callback) override
    {
        return std::make_unique<SystemTimer>(intervalMs, kind, std::move(callback));
    }
};

// Null stands for the system clock.
std::atomic<Clock*> sharedClock{nullptr};

} // namespace

Clock& Clock::system()
{
    // Never destroyed: stores made before its first use read it as the process exits.
    static SystemClock* clock = new SystemClock;
    return *clock;
}

Clock& Clock::shared()
{
    Clock* clock = sharedClock.load(std::memory_order_acquire);
    return clock ? *clock : system();
}

void Clock::setShared(Clock* clock)
{
    sharedClock.store(clock, std::memory_order_release);
}

// The saved pointer may be null, and restoring it then brings the system clock back. Nested scopes
// must end in reverse order.
SharedClockScope::SharedClockScope(Clock& clock) : m_previous(sharedClock.load())
{
    Clock::setShared(&clock);
}

SharedClockScope::~SharedClockScope()
{
    Clock::setShared(m_previous);
}

} // namespace wexly
