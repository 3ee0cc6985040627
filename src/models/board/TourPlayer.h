// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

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

signals:
    void phaseChanged();
    void receivedBannerShownChanged();

private:
    QPointer<BoardModel> m_board;
    Phase m_phase = Phase::idle;
    bool m_receivedBannerShown = false;
};

} // namespace wexly
