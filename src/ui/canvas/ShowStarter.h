// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window holding a canvas starts its slide shows; the canvas's controls reach it through
// this, as the nearest of their ancestors that is one, without knowing the window.

#include <QtCore/QUuid>

class QWidget;

namespace wexly {

class ShowStarter {
public:
    // A full-screen show from a slide or deck.
    virtual void startFullScreenShow(const QUuid& from) = 0;

    // The nearest of `widget` and its ancestors that starts shows; none outside such a window.
    static ShowStarter* around(QWidget* widget);

protected:
    ~ShowStarter() = default;
};

} // namespace wexly
