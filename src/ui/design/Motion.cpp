// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/Motion.h"

#include <QtCore/QPointF>
#include <QtCore/QEasingCurve>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wexly {

namespace {

constexpr double restTolerance = 0.001;

// The platform's ease-out: the cubic Bézier timing curve (0, 0, 0.58, 1).
const QEasingCurve& easeOutCurve()
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    return curve;
}

} // namespace

// A unit mass on a spring of stiffness (2π / response)², damped by the fraction of critical
// damping, released at 0 towards 1 with no speed.
double Spring::value(double seconds) const
{
    if (seconds <= 0)
        return 0;
    if (response <= 0)
        return 1;
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = std::max(0.0, dampingFraction);
    if (zeta < 1) {
        const double damped = omega * std::sqrt(1 - zeta * zeta);
        const double decay = std::exp(-zeta * omega * seconds);
        return 1 - decay * (std::cos(damped * seconds) + zeta * omega / damped * std::sin(damped * seconds));
    }
    if (zeta == 1)
        return 1 - std::exp(-omega * seconds) * (1 + omega * seconds);
    const double root = omega * std::sqrt(zeta * zeta - 1);
    const double r1 = -zeta * omega + root, r2 = -zeta * omega - root;
    return 1 - (r1 * std::exp(r2 * seconds) - r2 * std::exp(r1 * seconds)) / (r1 - r2);
}

double Spring::settlingTime() const
{
    const double zeta = dampingFraction;
    if (response <= 0 || zeta <= 0)
        return 0; // no spring, or one that never rests: treated as a jump
    const double omega = 2 * std::numbers::pi / response;
    if (zeta < 1) {
        // The motion stays inside the envelope 1 ± A·e^(−ζωt).
        const double amplitude = 1 + zeta / std::sqrt(1 - zeta * zeta);
        return std::log(amplitude / restTolerance) / (zeta * omega);
    }
    // Without overshoot the approach is monotonic: step until it is close enough.
    double t = 0;
    while (1 - value(t) > restTolerance && t < 60)
        t += 0.001;
    return t;
}

Curve Curve::immediate() { return Curve(); }

Curve Curve::easeOut(double seconds)
{
    Curve curve;
    if (seconds > 0) {
        curve.m_kind = Kind::easeOut;
        curve.m_seconds = seconds;
    }
    return curve;
}

Curve Curve::spring(const Spring& spring)
{
    Curve curve;
    curve.m_kind = Kind::spring;
    curve.m_spring = spring;
    curve.m_seconds = spring.settlingTime();
    if (curve.m_seconds <= 0)
        curve.m_kind = Kind::immediate;
    return curve;
}

double Curve::duration() const { return m_seconds; }

double Curve::progress(double seconds) const
{
    if (m_kind == Kind::immediate || seconds >= m_seconds)
        return 1;
    if (seconds <= 0)
        return 0;
    if (m_kind == Kind::easeOut)
        return easeOutCurve().valueForProgress(seconds / m_seconds);
    return m_spring.value(seconds);
}

Curve Motion::lift() { return Curve::spring(liftSpring); }
Curve Motion::panel() { return Curve::spring(panelSpring); }
Curve Motion::hover() { return Curve::easeOut(0.12); }

} // namespace wexly
