// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The label beside the pointer while board items are dragged over the file tree: a hint to
// hold ⌘, or, with ⌘ held, the folder that will receive them.

#include "models/board/BoardModel.h"

#include <QtWidgets/QWidget>

class QLabel;

namespace wexly {

class FileDropBadge : public QWidget {
    Q_OBJECT
public:
    // Where the badge stands from the pointer.
    static constexpr double offsetX = 14;
    static constexpr double offsetY = 16;

    explicit FileDropBadge(const BoardModel::FileDropHover& hover, QWidget* parent = nullptr);
    void setHover(const BoardModel::FileDropHover& hover);
    const BoardModel::FileDropHover& hover() const { return m_hover; }

    QString text() const;
    bool showsPlus() const;

private:
    BoardModel::FileDropHover m_hover;
    QLabel* m_plus;
    QLabel* m_text;
};

} // namespace wexly
