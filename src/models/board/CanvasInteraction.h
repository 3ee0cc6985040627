// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QObject>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class BoardModel;

// The pointer and keyboard state of one board's canvas. Owned by its board model, which
// outlives it.
class CanvasInteraction final : public QObject {
    Q_OBJECT
public:
    explicit CanvasInteraction(BoardModel& board);
    ~CanvasInteraction() override;

    BoardModel& board() const { return m_board; }

    // The node edited in place.
    const std::optional<QUuid>& editingID() const { return m_editingID; }
    void setEditingID(const std::optional<QUuid>& value);

signals:
    void editingIDChanged();

private:
    BoardModel& m_board;
    std::optional<QUuid> m_editingID;
};

} // namespace wexly
