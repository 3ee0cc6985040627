// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Text in a box laid out once and drawn again from the kept layout: the same texts show in
// tile after tile and at every zoom, and their shaping was most of what a node body cost.
// Each call draws every pixel QPainter::drawText(box, flags, text) draws with the painter's
// font and pen. Layouts are kept per thread, a bounded number of them.

#include <QtCore/QRectF>
#include <QtCore/QString>

class QFont;
class QPainter;

namespace wexly::KeptText {

// As painter.drawText(box, flags, text); flags other than alignment and one of
// Qt::TextWordWrap or Qt::TextSingleLine go to the painter as they are.
void draw(QPainter& painter, const QRectF& box, int flags, const QString& text);
// The same of the text elided at its right to the box's width as `metrics` measures it.
void drawElided(QPainter& painter, const QRectF& box, int flags, const QString& text, const QFont& metrics);

// How many layouts one thread keeps at most.
inline constexpr size_t keptLayouts = 2048;

} // namespace wexly::KeptText
