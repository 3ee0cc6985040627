// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The font size button of the text row: it shows the selected text's named size or its point
// size and opens a popover with the five named sizes and a field for a number of points. The
// nodes it changes are fixed when it is pressed, so the menu keeps acting on them while open.

#include "ui/design/Button.h"
#include "ui/design/Popover.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QUuid>

#include <optional>

class QLineEdit;

namespace wexly {

class BoardModel;
struct BoardNode;

class FontSizeControl final : public Button {
    Q_OBJECT
public:
    FontSizeControl(BoardModel& board, const QList<BoardNode>& nodes, Popover::Edge edge, QWidget* parent = nullptr);
    ~FontSizeControl() override;

    // The named size every node shares, if they share one and none has its own point size.
    static std::optional<QString> currentKey(const QList<BoardNode>& nodes);
    // The button's text.
    static QString label(BoardModel& board, const QList<BoardNode>& nodes);
    // A typed size: full-width forms folded, spaces and tabs trimmed, a positive finite
    // decimal number; none otherwise.
    static std::optional<double> parse(const QString& draft);

    const QList<QUuid>& targets() const { return m_targets; }
    Popover* popover() const { return m_popover; }
    QLineEdit* field() const;
    // Applies the field: a size sets it and closes the menu; anything else keeps it open.
    bool commit();
    // Chooses a named size for the targets and closes the menu.
    void choose(const QString& key);

private:
    void toggle();
    void close();

    QPointer<BoardModel> m_board;
    QList<BoardNode> m_nodes;
    Popover::Edge m_edge;
    QList<QUuid> m_targets;
    QPointer<Popover> m_popover;
    QPointer<QLineEdit> m_field;
};

} // namespace wexly
