// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A state shown as a small coloured dot and a word.

#include "domain/content/ThemeColor.h"

#include <QtWidgets/QWidget>

class QLabel;

namespace wexly {

class StatusDot : public QWidget {
    Q_OBJECT
public:
    // The text is an interface text.
    StatusDot(const ThemeColor& color, const QString& text, QWidget* parent = nullptr);
    QLabel* label() const { return m_label; }

private:
    QLabel* m_label;
};

} // namespace wexly
