// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which illustration an intro slide shows, how tall it is and which scene time is its still
// picture. Scenes draw in a fixed space 600 wide and 300 (450 when full) high.

class QPainter;

namespace wexly {

struct PlanWelcomeArt {
    enum class Kind { workspace, cursors, commentAndCatchUp, ensemble };
    Kind kind = Kind::workspace;
    // Only for cursors: whether the in-app AI takes part.
    bool withWexly = false;

    static PlanWelcomeArt workspace() { return {Kind::workspace, false}; }
    static PlanWelcomeArt cursors(bool withWexly) { return {Kind::cursors, withWexly}; }
    static PlanWelcomeArt commentAndCatchUp() { return {Kind::commentAndCatchUp, false}; }
    static PlanWelcomeArt ensemble() { return {Kind::ensemble, false}; }

    bool isFull() const { return kind == Kind::ensemble; }
    double duration() const { return kind == Kind::ensemble ? 5.4 : 4.3; }
    // Scene space height.
    double height() const { return isFull() ? 450 : 300; }
    // Whether something keeps moving after `duration` (the voice bar's waveform).
    bool movesForever() const { return kind == Kind::commentAndCatchUp; }

    // Draws the scene at time `t` into a painter already scaled to scene space.
    void draw(QPainter& painter, double t, bool dark) const;

    friend bool operator==(const PlanWelcomeArt& a, const PlanWelcomeArt& b)
    {
        return a.kind == b.kind && (a.kind != Kind::cursors || a.withWexly == b.withWexly);
    }
};

} // namespace wexly
