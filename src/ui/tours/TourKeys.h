// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The keys of a running tour: Space, Escape and the arrows go to the tour player while it is
// active. Only key events of the board's own window are looked at, and keys typed into a text
// input, an editor or a terminal reach it as usual.

#include "models/board/TourPlayer.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <optional>

class QKeyEvent;
class QWidget;

namespace wexly {

class TourKeys final : public QObject {
public:
    // Watches the application's key events while it lives.
    TourKeys(TourPlayer& player, QWidget& window);
    ~TourKeys() override;

    // The tour key of an event; none for other keys and for chords with Ctrl, Alt or Super.
    static std::optional<TourPlayer::Key> key(const QKeyEvent& event);
    // Whether keys typed into the widget are its own (text inputs, editors, terminals).
    static bool takesText(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<TourPlayer> m_player;
    QPointer<QWidget> m_window;
};

} // namespace wexly
