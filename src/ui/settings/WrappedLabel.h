// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGui/QFont>
#include "ui/settings/TextLabel.h"

#include <array>

namespace wexly {

// A plain-text label that wraps at word boundaries and remembers the heights it
// measured: a layout pass asks the same few widths many times, and QLabel
// shapes the text anew each time.
class WrappedLabel : public TextLabel {
public:
  explicit WrappedLabel(QWidget *parent = nullptr);
  WrappedLabel(const QString &text, QWidget *parent = nullptr);

  int heightForWidth(int width) const override;

private:
  struct Measured {
    int width = -1;
    int height = 0;
  };
  mutable std::array<Measured, 4> m_measured;
  mutable qsizetype m_next = 0;
  mutable QString m_text;
  mutable QFont m_font;
  mutable QMargins m_margins;
};

} // namespace wexly
