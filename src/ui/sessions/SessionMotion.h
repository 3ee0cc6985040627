// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Entrances and exits of the panel's pieces on the shared clock: a widget fades in while it
// grows from a smaller scale about its centre, rises from a few points lower or turns into its
// direction, and a leaving widget is replaced by a picture of itself that does the reverse and
// then goes. With reduced motion nothing moves: pieces come and go at once.
#include "ui/design/Motion.h"

class QWidget;

namespace wexly::SessionMotion {

// How a piece comes and goes.
struct Move {
    // The scale it starts from (and shrinks to), about its centre; 1 for none.
    double scale = 1;
    // Points below its place it starts from (and sinks to).
    double drop = 0;
    Curve curve;
    // Degrees it starts turned by (clockwise), about its centre.
    double turn = 0;
    // Whether it fades in as it comes.
    bool fades = true;
};

// A chip of the composer: a fade with a scale from 0.7, on the shared lift.
Move chip();
// The mention list: a fade with a rise from 4 points lower, on the card's ease-out.
Move list();

// A symbol that shows a new direction turning into it from `degrees` away, on the card's
// ease-out, without a fade.
Move turn(double degrees);

// Whether pieces move at all (the desktop may ask for reduced motion).
bool animates();

// Plays the entrance on a widget just added, from the share `from` of the way (a widget built
// again while it came in goes on from where it was); nothing with reduced motion.
void enter(QWidget* widget, const Move& move, double from = 0);
// A picture of a shown widget, child of `parent`, that plays the exit from where the widget's
// entrance is now and then deletes itself: the caller puts it in the widget's place. None with
// reduced motion, for a hidden widget or for one none of which showed yet. It is named
// "<widget's name>.leaving".
QWidget* leave(QWidget* widget, QWidget* parent, const Move& move);
bool isLeaving(const QWidget* widget);

// The share of its entrance a widget (or of its exit a picture) shows now: 1 at rest.
double shown(const QWidget* widget);

} // namespace wexly::SessionMotion
