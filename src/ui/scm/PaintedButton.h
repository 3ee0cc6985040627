// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/content/ThemeColor.h"

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QPalette>

class QPainter;
class QWidget;

class QEvent;

namespace wexly::PaintedButton {

// The small action button of the diff and conflict views, painted in a row: 11 pt medium
// text with 9 pt each side, 21 pt high, filled when primary.
double width(const QString& title);
constexpr double height = 21;
void paint(QPainter& painter, const QRectF& rect, const QString& title, bool primary, bool enabled, const QWidget* widget);

// Gives a widget's palette role a theme colour (at an opacity) that follows the appearance
// in force for it: retint() puts every such colour under `root` right again, as the views do
// when their palette changes with the appearance.
void tint(QWidget* widget, QPalette::ColorRole role, const ThemeColor& color, double alpha = 1);
void retint(QWidget* root);
// For a view's changeEvent: a palette change retints everything under it, once, though the
// retint itself changes palettes.
void followPalette(QWidget* root, const QEvent* event);

// A line of git's or a file's text as it is drawn: tabs as four spaces, control characters
// as the replacement glyph, cut after `limit` characters with "…".
QString codeText(const QString& text, int limit = 20000);

} // namespace wexly::PaintedButton
