// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chips beside the composer's text: the attached starter with its detach button, context
// chips in the AI or the plain colours, and the chips of attached mentions.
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

} // namespace SessionChips

} // namespace wexly
