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

    BoardModel* board() const;
    void setBoard(BoardModel* board);

private:
    QPointer<BoardModel> m_board;
};

} // namespace wexly
