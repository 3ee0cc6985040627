// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/intro/PlanWelcomeArtView.h"

#include "services/platform/Clock.h"
#include "ui/design/AccessibleHidden.h"
#include "ui/design/Appearance.h"
#include "ui/platform/ReduceMotion.h"

#include <QtGui/QPainter>

namespace wexly {

// Plays one intro scene in a widget of fixed size. Scene time is counted from construction, not
// from the first show, so hiding the view does not pause the scene and showing it again does not
// restart it. The timer only asks for repaints; each paint works out its own time from the clock,
// so late ticks drop frames without slowing the scene.
PlanWelcomeArtView::PlanWelcomeArtView(PlanWelcomeArt art, bool still, QWidget* parent)
    : QWidget(parent), m_art(art), m_still(still), m_startMs(Clock::shared().monotonicMs())
{
    setFixedSize(600, int(m_art.height()));
    setAttribute(Qt::WA_TranslucentBackground);
    // The slide's words carry the meaning.
    setAccessibleHidden(this);
    m_timer = Clock::shared().makeTimer(16, Clock::TimerKind::repeating, [this] { tick(); });
}

PlanWelcomeArtView::~PlanWelcomeArtView() = default;

// Asked afresh each time, so if reduced motion is switched on during play, the next tick repaints
// at the scene's duration and stops the timer.
bool PlanWelcomeArtView::isStill() const { return m_still || ReduceMotion::enabled(); }

double PlanWelcomeArtView::sceneTime() const
{
    if (isStill())
        return m_art.duration();
    return double(Clock::shared().monotonicMs() - m_startMs) / 1000.0;
}

bool PlanWelcomeArtView::isTicking() const { return m_timer->isActive(); }

QSize PlanWelcomeArtView::sizeHint() const { return {600, int(m_art.height())}; }

void PlanWelcomeArtView::paintScene(QPainter& painter, const PlanWelcomeArt& art, double t, double width, bool dark)
{
    // Written as negations so that NaN is refused too, since comparisons with NaN are false.
    if (!(width > 0) || !(width < 1e6))
        return;
    painter.save();
    // One factor for both axes keeps the proportions: at width 300 it is 0.5, and a scene 450 high
    // comes out 225 high.
    painter.scale(width / 600, width / 600);
    art.draw(painter, t, dark);
    painter.restore();
}

void PlanWelcomeArtView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintScene(painter, m_art, sceneTime(), width(), Appearance::isDark(this));
}

void PlanWelcomeArtView::showEvent(QShowEvent*)
{
    // A scene that has already run out needs no ticks when shown again; the paint alone draws its
    // end.
    if (!isStill() && (m_art.movesForever() || sceneTime() <= m_art.duration()))
        m_timer->start();
}

void PlanWelcomeArtView::hideEvent(QHideEvent*) { m_timer->stop(); }

void PlanWelcomeArtView::tick()
{
    // Comes before the stop check so that the last tick still brings a repaint. With a duration of
    // 4.3 s, a tick at 4.304 s asks for the final frame and then ends the timer.
    update();
    // A scene at rest draws the same frame for ever: the ticks end, except where the voice bar
    // keeps moving.
    if (isStill() || (!m_art.movesForever() && sceneTime() > m_art.duration()))
        m_timer->stop();
}

} // namespace wexly
