// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The dot in the location button that says an agent of the project is busy. Working: it
// breathes. Waiting only: a steady orange dot.

#include "ui/project/MarkAnimation.h"

#include <QtWidgets/QWidget>

namespace wexly {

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
