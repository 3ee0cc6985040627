// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Text that the model, an agent or a board wrote, made fit for one line of a tour view: cut
// to a limit, control characters, line breaks and bidirectional formatting shown as the
// replacement glyph, so nothing it holds can break or reorder the line it stands in.

#include <QtCore/QString>
#include <QtCore/QStringView>

namespace wexly::TourViewText {

// Longer texts are cut here, with "…", before any measuring: a line never shows more.
inline constexpr qsizetype lineLimit = 300;

QString line(QStringView text, qsizetype limit = lineLimit);

} // namespace wexly::TourViewText
