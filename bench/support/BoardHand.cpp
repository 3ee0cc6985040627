// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/BoardHand.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QSocketNotifier>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>

namespace wexly::bench {

// Lives on the main thread: reads each input's place in the list off the pipe, as the loop
// reads the window system's events between its passes, and sends the widget its event.
class Hand::Relay {
public:
    explicit Relay(Hand& hand) : m_hand(hand)
    {
        // Both ends are non-blocking: the main thread's drain loop ends on an empty pipe instead
        // of stalling, and the sender does not block on a full one. If the call fails, m_notifier
        // stays null and post() returns false.
        if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { read(); });
    }
    ~Relay()
    {
        // The notifier goes before the descriptors, so that it never watches a closed one.
        m_notifier.reset();
        for (const int end : m_pipe)
            if (end >= 0)
                ::close(end);
    }
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    // Runs on the hand's thread. Four bytes, far below PIPE_BUF, go into the pipe whole or not at
    // all, so read() cannot meet half an index.
    bool post(quint32 index) const
    {
        return m_notifier && ::write(m_pipe[1], &index, sizeof index) == sizeof index;
    }

private:
    void read()
    {
        quint32 index = 0;
        while (::read(m_pipe[0], &index, sizeof index) == sizeof index)
            send(index);
    }
    void send(size_t index)
    {
        // Null once the widget is destroyed; inputs still in the pipe are then dropped.
        QWidget* target = m_hand.m_target.data();
        if (index >= m_hand.m_inputs.size() || !target)
            return;
        const Input& input = m_hand.m_inputs[index];
        const QPointF global = target->mapToGlobal(input.at);
        if (input.type == QEvent::Wheel) {
            // Qt counts 120 per wheel notch, so one notch in gives +120 and one out gives -120.
            QWheelEvent wheel(input.at, global, QPoint(), QPoint(0, 120 * input.notches), Qt::NoButton, input.modifiers,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(target, &wheel);
        } else if (input.type == QEvent::KeyPress || input.type == QEvent::KeyRelease) {
            QKeyEvent key(input.type, input.key, input.modifiers);
            QCoreApplication::sendEvent(target, &key);
        } else {
            QMouseEvent mouse(input.type, input.at, global, input.button, input.buttons, input.modifiers);
            QCoreApplication::sendEvent(target, &mouse);
        }
        // sendEvent() returns after the widget's handler has run, so this time includes the
        // handler, but not a repaint it only scheduled.
        if (index + 1 == m_hand.m_inputs.size())
            m_hand.m_lastHandled.store(nowNs());
    }

    Hand& m_hand;
    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
};

qint64 nowNs()
{
    // Started once, by whichever thread asks first; the language makes that initialisation
    // thread-safe.
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.nsecsElapsed();
}

Hand::Hand(QWidget& target) : m_target(&target), m_relay(std::make_unique<Relay>(*this)) {}

Hand::~Hand()
{
    // The thread uses m_relay and m_inputs, so it must end before they are destroyed. With inputs
    // still ahead, this waits for their times to come.
    if (m_thread.joinable())
        m_thread.join();
}

void Hand::zoomSteps(double fromMs, QPointF at, int steps, bool in, double gapMs)
{
    for (int i = 0; i < steps; ++i) {
        Input input;
        input.atMs = fromMs + i * gapMs;
        input.type = QEvent::Wheel;
        input.at = at;
        input.notches = in ? 1 : -1;
        input.modifiers = Qt::ControlModifier;
        m_inputs.push_back(input);
    }
}

// With fromMs 0, gapMs 10 and moves 3, the press is at 0 ms, the moves at 10, 20 and 30, and the
// release at 40, on the last move's point.
void Hand::drag(double fromMs, QPointF from, QPointF stepPoints, int moves, double gapMs)
{
    Input press;
    press.atMs = fromMs;
    press.type = QEvent::MouseButtonPress;
    press.at = from;
    press.button = Qt::LeftButton;
    press.buttons = Qt::LeftButton;
    m_inputs.push_back(press);
    for (int i = 1; i <= moves; ++i) {
        Input move;
        move.atMs = fromMs + i * gapMs;
        move.type = QEvent::MouseMove;
        move.at = from + stepPoints * i;
        move.buttons = Qt::LeftButton;
        m_inputs.push_back(move);
    }
    Input release;
    release.atMs = fromMs + (moves + 1) * gapMs;
    release.type = QEvent::MouseButtonRelease;
    release.at = from + stepPoints * moves;
    release.button = Qt::LeftButton;
    m_inputs.push_back(release);
}

void Hand::key(double atMs, int key, bool press)
{
    Input input;
    input.atMs = atMs;
    input.type = press ? QEvent::KeyPress : QEvent::KeyRelease;
    input.key = key;
    m_inputs.push_back(input);
}

void Hand::start()
{
    // Stable, so that inputs with equal times keep the order they were added in. The pipe carries
    // places in this sorted list, and both threads read it without a lock, so inputs must be added
    // before this call.
    std::stable_sort(m_inputs.begin(), m_inputs.end(), [](const Input& a, const Input& b) { return a.atMs < b.atMs; });
    const qint64 startNs = nowNs();
    m_thread = std::thread([this, startNs] {
        for (size_t i = 0; i < m_inputs.size(); ++i) {
            // Each deadline is counted from startNs, not from the previous send, so delays do not
            // add up. An input already late gives a time in the past and goes out at once.
            std::this_thread::sleep_until(std::chrono::steady_clock::now() +
                                          std::chrono::nanoseconds(startNs + qint64(m_inputs[i].atMs * 1e6) - nowNs()));
            if (!m_relay->post(quint32(i)))
                break;
            m_lastPosted.store(nowNs());
        }
        m_done.store(true);
    });
}

LoopProbe::LoopProbe()
{
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
            char bytes[16];
            while (::read(m_pipe[0], bytes, sizeof bytes) > 0) {
            }
            const qint64 answered = nowNs();
            {
                const std::lock_guard lock(m_mutex);
                if (!m_waiting)
                    return;
                // m_pendingSince still holds this ask's time: run() clears it only after m_waiting
                // turns false.
                m_answers.push_back({m_pendingSince.load(), answered});
                m_waiting = false;
            }
            m_answered.notify_all();
        });
    }
    // Started last, because run() uses the pipe and the notifier.
    m_thread = std::thread([this] { run(); });
}

LoopProbe::~LoopProbe()
{
    {
        // Set under the lock, so that run() cannot miss it between testing its condition and going
        // to sleep.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_answered.notify_all();
    // The main thread may be the one waiting here and so cannot answer an ask; m_stop ends the
    // wait in run() without an answer.
    m_thread.join();
    m_notifier.reset();
    for (const int end : m_pipe)
        if (end >= 0)
            ::close(end);
}

void LoopProbe::run()
{
    if (!m_notifier)
        return;
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        // The flag and the time are set before the byte is written, and the lock is held until
        // wait() releases it, so an answer finds both in place.
        m_waiting = true;
        m_pendingSince.store(nowNs());
        const char ask = 1;
        if (::write(m_pipe[1], &ask, 1) != 1)
            break;
        m_answered.wait(lock, [this] { return !m_waiting || m_stop; });
        if (m_stop)
            break;
        m_pendingSince.store(0);
        // A pause between asks, so that the probe keeps no core busy of its own.
        lock.unlock();
        // The lock is free during the pause, so answers() and the destructor need not wait for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        lock.lock();
    }
}

std::vector<LoopProbe::Answer> LoopProbe::answers() const
{
    const std::lock_guard lock(m_mutex);
    return m_answers;
}

// With fromNs at 100 ms and slowMs 50, an ask sent at 80 and answered at 190 waited 90, not 110:
// longestMs and frozenUntilMs are both 90. A later one from 300 to 360 waited 60, which moves
// frozenUntilMs to 260 and leaves longestMs. An ask still unanswered is not in the list and does
// not count.
Freeze freezeAfter(const std::vector<LoopProbe::Answer>& answers, qint64 fromNs, double slowMs)
{
    Freeze freeze;
    for (const LoopProbe::Answer& answer : answers) {
        if (answer.answeredNs <= fromNs)
            continue;
        const double waited = double(answer.answeredNs - std::max(answer.sentNs, fromNs)) / 1e6;
        freeze.longestMs = std::max(freeze.longestMs, waited);
        if (waited > slowMs)
            freeze.frozenUntilMs = std::max(freeze.frozenUntilMs, double(answer.answeredNs - fromNs) / 1e6);
    }
    return freeze;
}

} // namespace wexly::bench
