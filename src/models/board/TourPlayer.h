// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Date.h"
#include "domain/tours/Tour.h"
#include "models/board/CanvasViewport.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <optional>

namespace wexly {

class BoardModel;

// The tour player of one board. Owned by the board model; its board reference is weak.
class TourPlayer final : public QObject {
    Q_OBJECT
public:
    TourPlayer();
    ~TourPlayer() override;

    enum class Phase { idle, writing, failed, playing };

    BoardModel* board() const;
    void setBoard(BoardModel* board);

    // Observed: the player's phase, and whether the banner of a received tour is shown.
    Phase phase() const { return m_phase; }
    void setPhase(Phase value);
    bool receivedBannerShown() const { return m_receivedBannerShown; }
    void setReceivedBannerShown(bool value);

    // A tour an agent handed over, waiting for the person to press play.
    struct Received {
        Tour tour;
        QString from;
        Date at;
        friend bool operator==(const Received&, const Received&) = default;
    };
    const std::optional<Received>& received() const { return m_received; }
    // Keeps the tour as received from `from` now and shows its banner; nothing plays. A later
    // tour replaces it.
    void receive(const Tour& tour, const QString& from);

    // Ends the current tour: back to idle; with `restoreCamera` the board's view returns to
    // where it was when the tour began.
    void end(bool restoreCamera);

signals:
    void phaseChanged();
    void receivedBannerShownChanged();
    void receivedChanged();

private:
    QPointer<BoardModel> m_board;
    Phase m_phase = Phase::idle;
    bool m_receivedBannerShown = false;
    std::optional<Received> m_received;
    // The board's view when the player last left idle.
    std::optional<CanvasViewport> m_startCamera;
};

} // namespace wexly
