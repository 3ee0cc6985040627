// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/WrappedLabel.h"

namespace wexly {

WrappedLabel::WrappedLabel(QWidget *parent) : WrappedLabel(QString(), parent) {}

WrappedLabel::WrappedLabel(const QString &text, QWidget *parent)
    : TextLabel(text, parent) {
  setWordWrap(true);
}

int WrappedLabel::heightForWidth(int width) const {
  // Whatever the height depends on; anything else changed through QLabel's own
  // setters (indent, margin, alignment) is not used by these labels.
  if (m_text != text() || m_font != font() || m_margins != contentsMargins()) {
    m_measured.fill({});
    m_text = text();
    m_font = font();
    m_margins = contentsMargins();
  }
  for (const Measured &measured : m_measured)
    if (measured.width == width)
      return measured.height;
  const int height = QLabel::heightForWidth(width);
  m_measured[size_t(m_next)] = {width, height};
  m_next = (m_next + 1) % qsizetype(m_measured.size());
  return height;
}

} // namespace wexly
