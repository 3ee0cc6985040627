// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/TourPlayer.h"

#include "models/board/BoardModel.h"
#include "services/platform/Clock.h"

namespace wexly {

TourPlayer::TourPlayer() = default;

TourPlayer::~TourPlayer() = default;

BoardModel* TourPlayer::board() const { return m_board.data(); }

void TourPlayer::setBoard(BoardModel* board) { m_board = board; }

void TourPlayer::setPhase(Phase value)
{
    if (m_phase == value)
        return;
    if (m_phase == Phase::idle && m_board)
        m_startCamera = m_board->viewport();
    m_phase = value;
    emit phaseChanged();
}

void TourPlayer::setReceivedBannerShown(bool value)
{
    if (m_receivedBannerShown == value)
        return;
    m_receivedBannerShown = value;
    emit receivedBannerShownChanged();
}

void TourPlayer::receive(const Tour& tour, const QString& from)
{
    m_received = Received{tour, from, Clock::shared().now()};
    emit receivedChanged();
    setReceivedBannerShown(true);
}

void TourPlayer::end(bool restoreCamera)
{
    if (restoreCamera && m_startCamera && m_board && m_board->viewport() != *m_startCamera)
        m_board->setViewport(*m_startCamera);
    m_startCamera.reset();
    setPhase(Phase::idle);
}

} // namespace wexly
