// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/project/BoardFingerprint.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <optional>

namespace wexly {

struct Board;

// The canonical text of a board made from its board file text in one pass (white space
// dropped, "/" escaped, the viewport replaced by the default one), without encoding the
// board again. Nothing when the text does not have the expected shape.
std::optional<QByteArray> canonicalTextFromFileText(QByteArrayView fileText);

// The fingerprint of `board`, whose board file text is `fileText`; equal to
// BoardFingerprint(board).
BoardFingerprint fingerprintFromFileText(const Board& board, QByteArrayView fileText);

} // namespace wexly
