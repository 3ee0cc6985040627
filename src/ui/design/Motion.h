// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Timing curves of the interface's animations: ease-out over a duration, or a spring.

namespace wexly {

// A damped spring pulling from 0 to 1: `response` is the period of the undamped motion in
// seconds, `dampingFraction` 1 for no overshoot, less to bounce.
struct Spring {
    double response = 0.5;
    double dampingFraction = 0.825;
    double blendDuration = 0;

    // Where the spring is after `seconds` (it may pass 1 on the way).
    double value(double seconds) const;
    // When it has come to rest within a thousandth of 1.
    double settlingTime() const;

    friend bool operator==(const Spring&, const Spring&) = default;
};

// How an animated value travels from its old to its new value.
class Curve {
public:
    // No animation: the new value at once.
    static Curve immediate();
    // The platform's ease-out timing over `seconds`.
    static Curve easeOut(double seconds);
    static Curve spring(const Spring& spring);

    // Seconds until the value is at rest.
    double duration() const;
    // The share of the way covered after `seconds`: 0 at the start, 1 from duration() on.
    double progress(double seconds) const;

    bool isSpring() const { return m_kind == Kind::spring; }
    const Spring& springParameters() const { return m_spring; }

    friend bool operator==(const Curve&, const Curve&) = default;

private:
    enum class Kind { immediate, easeOut, spring };
    Kind m_kind = Kind::immediate;
    double m_seconds = 0;
    Spring m_spring;
};

namespace Motion {

// The shared lift of the canvas tool bar, comment pins, sticky notes and the chat composer.
inline constexpr Spring liftSpring{0.28, 0.82, 0};
// Opening and closing side panels.
inline constexpr Spring panelSpring{0.2, 0.85, 0};

Curve lift();
Curve panel();
// Hover feedback of small controls.
Curve hover();

} // namespace Motion

} // namespace wexly
