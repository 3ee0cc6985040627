// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The strip along the window's trailing edge that says an agent of the project is busy.
// Working: a green streak runs down the strip. Waiting only: a still orange bar.

#include "ui/project/MarkAnimation.h"

#include <QtWidgets/QWidget>

namespace wexly {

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

} // namespace wexly
