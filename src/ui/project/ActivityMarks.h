// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The marks that say an agent of the project is busy: a strip along the window's trailing
// edge and a dot in the location button. Working: a green streak runs down the strip and the
// dot breathes. Waiting only: a still orange bar and a steady orange dot. The animations run
// on the shared clock; one first shown waiting starts when an agent starts running.

#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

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

class AIWorkingEdge : public QWidget {
    Q_OBJECT
public:
    static constexpr double stripWidth = 3;
    static constexpr double inset = 40;
    static constexpr double period = 1.8;

    explicit AIWorkingEdge(bool waiting, QWidget* parent = nullptr);
    bool waiting() const { return m_waiting; }
    void setWaiting(bool waiting);
    // The streak's top as a share of the strip's height: from -0.4 to 1.05 every 1.8 s.
    double phase() const;
    // The strip's rectangle inside the widget, whose right edge is the window's trailing edge.
    QRectF strip() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_waiting;
    MarkAnimation m_animation;
};

class WorkingDot : public QWidget {
    Q_OBJECT
public:
    static constexpr double diameter = 6;
    static constexpr double halfBreath = 1.1;

    explicit WorkingDot(bool waiting, QWidget* parent = nullptr);
    bool waiting() const { return m_waiting; }
    void setWaiting(bool waiting);
    // Scale and opacity now.
    double scale() const;
    double opacity() const;
    QSize sizeHint() const override { return {6, 6}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // 0 small and dim, 1 full: ease-in-out, there and back.
    double breath() const;
    bool m_waiting;
    MarkAnimation m_animation;
};

} // namespace wexly
