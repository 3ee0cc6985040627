// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chips beside the composer's text: the attached starter with its detach button, context
// chips in the AI or the plain colours, and the chips of attached mentions.
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>

class QWidget;

namespace wexly {

class SessionsModel;
struct Starter;

namespace SessionChips {

// The starter's symbol and badge and a cross that detaches it (and changes nothing else).
QWidget* starterChip(const Starter& starter, SessionsModel& sessions, QWidget* parent);
// A symbol and a looked-up text, shortened in the middle when it does not fit.
QWidget* chip(const QString& text, const QString& symbol, bool ai, QWidget* parent);
// "@" and the name, with a cross that calls `remove`.
QWidget* mentionChip(const QString& name, const QString& symbol, std::function<void()> remove, QWidget* parent);

// Whether a chip of the row shortens when the row is short of room (a context chip does).
bool givesWay(const QWidget* chip);
// The widths of chips that shorten, sharing `available`: each its wanted width up to a common
// level and never under its least width, so short chips stay whole while long ones are cut.
QList<int> sharedWidths(const QList<int>& wanted, const QList<int>& least, int available);

} // namespace SessionChips

} // namespace wexly
