// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The "整列" button of a selection's bar and its popover of thirteen one-shot arrangements:
// the alignments as icons, a divider, the spacings and layouts as labelled rows, and a caption.
// Hovering a choice previews its plan on the canvas; a press arranges once and closes.

#include "domain/tools/BoardArrangement.h"
#include "ui/design/Button.h"
#include "ui/design/Popover.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>

#include <optional>

class QLabel;

namespace wexly {

class BoardModel;

// The popover's content: planned when made and after a board or selection change, never per repaint.
class ArrangementPanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr double gap = 24;
    static constexpr int width = 280;

    explicit ArrangementPanel(BoardModel& board, QWidget* parent = nullptr);

    // The sentence shown in place of the choices; none while they are shown.
    std::optional<QString> reason() const { return m_reason; }
    // A choice's button; none while a reason is shown.
    QAbstractButton* choice(BoardArrangement arrangement) const;
    QString caption() const;
    std::optional<BoardArrangement> hovered() const { return m_hovered; }
    // The pointer entering (a choice) or leaving (none) a choice.
    void hover(std::optional<BoardArrangement> arrangement);
    // Plans again against the board as it is now.
    void replan();
    // The help text of a choice in its current state.
    QString help(BoardArrangement arrangement) const;

signals:
    void chosen(BoardArrangement arrangement);

private:
    void build();
    void showCaption();

    QPointer<BoardModel> m_board;
    std::optional<QString> m_reason;
    QHash<BoardArrangement, BoardArrangement::Plan> m_plans;
    QHash<BoardArrangement, QAbstractButton*> m_choices;
    std::optional<BoardArrangement> m_hovered;
    QLabel* m_caption = nullptr;
};

class ArrangementControl final : public Button {
    Q_OBJECT
public:
    explicit ArrangementControl(BoardModel& board, QWidget* parent = nullptr);
    ~ArrangementControl() override;

    bool isOpen() const { return m_popover; }
    void setOpen(bool open);
    ArrangementPanel* panel() const;
    // Whether presses animate: not while the desktop asks for reduced motion.
    static bool animates();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void clearPreview();

    QPointer<BoardModel> m_board;
    QPointer<Popover> m_popover;
    PopoverReopenGuard m_reopen;
};

} // namespace wexly
