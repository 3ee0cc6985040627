// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The command-line request "--home-size WIDTHxHEIGHT": the home window's content size.

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

class QWidget;

namespace wexly::HomeSize {

// The size a value asks for: split at every lowercase "x" (empty pieces dropped), each
// piece read as a number (pieces that do not read are dropped), exactly two numbers left.
// Numbers that are not finite, negative or beyond what a window can measure ask for nothing.
std::optional<QSize> parse(const QString& value);

// The size that "--home-size" of `arguments` asks for.
std::optional<QSize> requested(const QStringList& arguments);

// The first top-level widget, in the application's list order, whose title is `title`.
QWidget* windowTitled(const QString& title);

// After the current event-loop pass: resizes the window titled `title` to what `arguments`
// ask for. Nothing when they ask for nothing or no window has that title.
void applyLater(const QStringList& arguments, const QString& title);

} // namespace wexly::HomeSize
