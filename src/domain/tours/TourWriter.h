// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/board/Board.h"
#include "domain/tours/Tour.h"
#include "domain/tours/TourPlan.h"

#include <QtCore/QString>

#include <optional>

namespace wexly::TourWriter {

// The fixed system text of tour writing: what a tour's stops are and the JSON reply format.
const QString& system();

// The user message of one tour request: the theme, any extra context, the scope's first six
// items by name, then the board digest; parts apart by a blank line. The kind of tour does not
// change it, and the same arguments always give the same text (the cache key depends on it).
QString prompt(const QString& subject, Tour::Kind kind, const Board& board, const TourPlan::Scope& scope,
               const std::optional<QString>& context);

} // namespace wexly::TourWriter
