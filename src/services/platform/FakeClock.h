// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/platform/Clock.h"

#include <QtCore/QList>

namespace wexly {

class FakeTimer;

// A clock for tests: time stands still until advance(). Its timers fire only inside
// advance(), in the order they fall due (ties in the order they were started), each with
// the clock set to its due time; timers started by a callback fire in the same advance()
// when they fall due within it. Single-threaded.
class FakeClock final : public Clock {
public:
    // Starts at `wall` (a fixed date by default) with the monotonic reading at 0.
    explicit FakeClock(Date wall = Date{700000000.0});
    ~FakeClock() override;

    Date now() const override { return Date{m_wallAtZero + double(m_monotonicMs) / 1000.0}; }
    qint64 monotonicMs() const override { return m_monotonicMs; }
    std::unique_ptr<Timer> makeTimer(int intervalMs, TimerKind kind, std::function<void()> callback) override;

    // Moves both readings forward by `ms`, firing every timer that falls due on the way.
    void advance(qint64 ms);
    // Sets the wall time only (the monotonic reading never jumps).
    void setNow(Date wall) { m_wallAtZero = wall.secondsSince2001 - double(m_monotonicMs) / 1000.0; }
    // How many timers are running.
    int activeTimerCount() const;

private:
    friend class FakeTimer;
    void moveTo(qint64 monotonicMs);

    double m_wallAtZero;
    qint64 m_monotonicMs = 0;
    quint64 m_nextSequence = 0;
    QList<FakeTimer*> m_timers;
};

} // namespace wexly
