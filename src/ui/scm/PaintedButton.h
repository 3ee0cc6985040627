// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QRectF>
#include <QtCore/QString>

class QPainter;
class QWidget;

namespace wexly::PaintedButton {

// The small action button of the diff and conflict views, painted in a row: 11 pt medium
// text with 9 pt each side, 21 pt high, filled when primary.
double width(const QString& title);
constexpr double height = 21;
void paint(QPainter& painter, const QRectF& rect, const QString& title, bool primary, bool enabled, const QWidget* widget);

// A line of git's or a file's text as it is drawn: tabs as four spaces, control characters
// as the replacement glyph, cut after `limit` characters with "…".
QString codeText(const QString& text, int limit = 20000);

} // namespace wexly::PaintedButton
