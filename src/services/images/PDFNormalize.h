// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Imported PDFs rewritten with a classic cross-reference table and no object streams, the
// form the page reader takes: files written since PDF 1.5 often pack their objects in
// streams. The qpdf program does it in a private folder of its own; encrypted files are not
// decrypted, and its warnings are kept to itself.

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <functional>
#include <optional>

class QObject;

namespace wexly::PDFNormalize {

inline constexpr qint64 largestInput = qint64(256) << 20;
inline constexpr int timeLimitMs = 10000;

// The rewritten document, on the caller's thread (it waits for the program); nothing for a
// file too large, unreadable, encrypted, or whose page tree leads back into itself, nor when
// the program takes longer than the time limit.
std::optional<QByteArray> rewritten(QByteArrayView pdf);

// The same on a thread of its own; `done` runs once on the context's thread while the context
// lives, with nothing when the rewrite takes longer than the time limit.
void rewrite(QByteArray pdf, QObject* context, std::function<void(std::optional<QByteArray>)> done);

} // namespace wexly::PDFNormalize
