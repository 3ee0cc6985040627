// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The indeterminate progress mark of every wait: an open ring that turns, a step each 80 ms
// on the shared clock, while it is shown; hidden (itself, a page, a window) it stops, so a
// wait out of sight costs nothing.

#include <QtWidgets/QWidget>

#include <memory>

namespace wexly {

class Timer;

class Spinner final : public QWidget {
    Q_OBJECT
public:
    // The side of the two control sizes waits use.
    static constexpr int mini = 12;
    static constexpr int small = 16;

    explicit Spinner(int side = mini, QWidget* parent = nullptr);
    ~Spinner() override;

    bool isTurning() const;
    int step() const { return m_step; }

    static constexpr int stepMs = 80;
    static constexpr int steps = 12;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::unique_ptr<Timer> m_timer;
    int m_step = 0;
};

} // namespace wexly
