// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Date.h"

#include <QtCore/QtGlobal>

#include <functional>
#include <memory>

namespace wexly {

// A timer made by a Clock. It calls its callback on the thread that made it (for the
// system clock, through that thread's event loop), after `intervalMs` once (single-shot)
// or every `intervalMs` (repeating). Destroying it stops it; a callback may destroy or
// restart its own timer.
class Timer {
public:
    virtual ~Timer();
    // Starts the timer, or starts it over from now when it is running (a debounce).
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual int intervalMs() const = 0;
    // Takes effect at the next start().
    virtual void setIntervalMs(int intervalMs) = 0;
};

// The one source of time: wall time, a monotonic reading and the timers of every delay.
// Code asks Clock::shared() instead of QDateTime, QElapsedTimer or QTimer, so that tests
// replace it with a FakeClock and never sleep.
class Clock {
public:
    enum class TimerKind { singleShot, repeating };

    virtual ~Clock();

    // Wall time, which may jump.
    virtual Date now() const = 0;
    // Milliseconds from an arbitrary origin; never goes back.
    virtual qint64 monotonicMs() const = 0;
    // A stopped timer; start() it.
    virtual std::unique_ptr<Timer> makeTimer(int intervalMs, TimerKind kind, std::function<void()> callback) = 0;

    // Shorthands: a single-shot timer, already started.
    std::unique_ptr<Timer> startSingleShot(int intervalMs, std::function<void()> callback);

    // The process-wide clock: the system clock unless a test replaced it.
    static Clock& shared();
    // Makes `clock` the shared clock (the caller keeps it alive); nullptr restores the system
    // clock. For tests and start-up only: call it before anything holds timers of the old one.
    static void setShared(Clock* clock);
    // The real clock, whatever is shared.
    static Clock& system();
};

// Makes a clock the shared one for a scope (a test), restoring the previous one after.
class SharedClockScope {
public:
    explicit SharedClockScope(Clock& clock);
    ~SharedClockScope();
    SharedClockScope(const SharedClockScope&) = delete;
    SharedClockScope& operator=(const SharedClockScope&) = delete;

private:
    Clock* m_previous;
};

} // namespace wexly
