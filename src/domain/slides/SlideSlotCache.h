// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The placeholder rectangles of HTML slides as the web renderer measured them, in the
// renderer's reference space, shared by the whole process. The renderer writes after each
// render; the board reads, and falls back on the native layout while a slide is unmeasured.
// Callable from any thread.

#include "domain/core/Geometry.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <optional>

namespace wexly::SlideSlotCache {

using Slots = QHash<QString, Rect>;

// "960x540|" followed by the fragment, unchanged.
QString key(const QString& html, qint64 width, qint64 height);
// The stored slots (an empty map when an empty one was stored), or nothing.
std::optional<Slots> slotsOf(const QString& html, qint64 width, qint64 height);
// Whether the store changed: false when equal slots are already stored under the key.
bool set(const Slots& measured, const QString& html, qint64 width, qint64 height);

// The store starts over when an insertion finds more than this many entries.
inline constexpr qsizetype limit = 400;

} // namespace wexly::SlideSlotCache
