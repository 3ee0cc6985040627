// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The animation of the marks that say an agent of the project is busy (AIWorkingEdge,
// WorkingDot). It runs on the shared clock; a mark first shown waiting starts when an agent
// starts running.

#include <QtCore/QtGlobal>

#include <memory>
#include <optional>

class QWidget;

namespace wexly {

class Timer;

// Shared by both marks: the animation's start, taken the first time the look is working.
class MarkAnimation {
public:
    explicit MarkAnimation(QWidget* owner);
    ~MarkAnimation();
    void setWorking(bool working);
    // Seconds since the animation started; nothing before.
    std::optional<double> elapsed() const;

private:
    QWidget* m_owner;
    std::optional<qint64> m_startMs;
    std::unique_ptr<Timer> m_frames;
};

} // namespace wexly
