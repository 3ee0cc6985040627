// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A person's hand on a shown widget and a probe of its window's event loop, for the
// benchmarks of a board in use. Both work from threads of their own against one clock and
// reach the main thread through pipes its loop watches, so that the hand's events wait
// behind a busy main thread as the window system's do (a step sent while a long pass runs is
// handled after it, never skipped), and the probe's asks are answered only when the loop
// comes back to read them.
#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QPointF>
#include <QtCore/QPointer>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QSocketNotifier;
class QWidget;

namespace wexly::bench {

// The time since the process's first look at it, in nanoseconds; the hand's, the probe's
// and the benchmarks' times are all on it.
qint64 nowNs();

class Hand {
public:
    // One event to send `atMs` after start(), in the widget's own coordinates.
    struct Input {
        double atMs = 0;
        QEvent::Type type = QEvent::Wheel;
        QPointF at;
        // A wheel's notches: up (in) for a positive count.
        int notches = 0;
        Qt::MouseButton button = Qt::NoButton;
        Qt::MouseButtons buttons = Qt::NoButton;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        // For a key press or release.
        int key = 0;
    };

    explicit Hand(QWidget& target);
    ~Hand();
    Hand(const Hand&) = delete;
    Hand& operator=(const Hand&) = delete;

    // Ctrl+wheel steps at `at`, `gapMs` apart, the first `fromMs` after start.
    void zoomSteps(double fromMs, QPointF at, int steps, bool in, double gapMs);
    // A press at `from`, moves of `stepPoints` points `gapMs` apart, the release where they end.
    void drag(double fromMs, QPointF from, QPointF stepPoints, int moves, double gapMs);
    // A key pressed (or released) `atMs` after start, with no modifier.
    void key(double atMs, int key, bool press);
    // Sends the inputs at their times from a thread; returns at once.
    void start();
    // True once every input has been sent.
    bool done() const { return m_done.load(); }
    // When the last input was sent (nowNs()), 0 before.
    qint64 lastPostedNs() const { return m_lastPosted.load(); }
    // When the target handled the last input (nowNs()), 0 before.
    qint64 lastHandledNs() const { return m_lastHandled.load(); }

private:
    class Relay;

    QPointer<QWidget> m_target;
    std::vector<Input> m_inputs;
    std::thread m_thread;
    std::atomic<bool> m_done{false};
    std::atomic<qint64> m_lastPosted{0};
    std::atomic<qint64> m_lastHandled{0};
    std::unique_ptr<Relay> m_relay;
};

// Asks the main thread over and over, the next ask once the last is answered, as another
// program asking the window for something over the window system would; a slow answer is a
// frozen window. The ask is a byte on a pipe the main thread's loop watches, so that it is
// read where the loop reads input, not among the posted events.
class LoopProbe {
public:
    struct Answer {
        qint64 sentNs = 0;
        qint64 answeredNs = 0;
    };

    LoopProbe();
    ~LoopProbe();
    LoopProbe(const LoopProbe&) = delete;
    LoopProbe& operator=(const LoopProbe&) = delete;

    // The answers so far.
    std::vector<Answer> answers() const;
    // The ask not yet answered, if any: when it was sent.
    qint64 pendingSinceNs() const { return m_pendingSince.load(); }

private:
    void run();

    // The pipe's ends (read, write) and the main thread's watch on it.
    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    mutable std::mutex m_mutex;
    std::condition_variable m_answered;
    std::vector<Answer> m_answers;
    bool m_waiting = false;
    bool m_stop = false;
    std::atomic<qint64> m_pendingSince{0};
    std::thread m_thread;
};

// The freeze a person meets after `fromNs` (the last input): the longest wait for an answer
// (an ask sent before `fromNs` counts from there), and how long after `fromNs` the last
// answer slower than `slowMs` came. Both in milliseconds.
struct Freeze {
    double longestMs = 0;
    double frozenUntilMs = 0;
};
Freeze freezeAfter(const std::vector<LoopProbe::Answer>& answers, qint64 fromNs, double slowMs);

} // namespace wexly::bench
