// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One intro illustration on a canvas 600 wide and 300 (450) high, scaled by its width. It
// plays from the moment it is made, at 60 frames a second while shown, and stops ticking once
// the scene has come to rest; still, or under reduced motion, it draws its still frame only.

#include "ui/intro/PlanWelcomeArt.h"

#include <QtCore/QtGlobal>
#include <QtWidgets/QWidget>

#include <memory>

namespace wexly {

class Timer;

class PlanWelcomeArtView : public QWidget {
public:
    explicit PlanWelcomeArtView(PlanWelcomeArt art, bool still = false, QWidget* parent = nullptr);
    ~PlanWelcomeArtView() override;

    const PlanWelcomeArt& art() const { return m_art; }
    bool isStill() const;
    // The scene time of the next frame.
    double sceneTime() const;
    bool isTicking() const;

    QSize sizeHint() const override;

    // Draws the scene at `t` over a canvas of `width` (the height follows the scene).
    static void paintScene(QPainter& painter, const PlanWelcomeArt& art, double t, double width, bool dark);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void tick();

    PlanWelcomeArt m_art;
    bool m_still;
    qint64 m_startMs;
    std::unique_ptr<Timer> m_timer;
};

} // namespace wexly
