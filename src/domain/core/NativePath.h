// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File names as the system holds them (bytes) and as Qt holds them (UTF-16). A name whose
// bytes are no UTF-8 keeps each stray byte as a lone low surrogate (U+DC80 to U+DCFF), so the
// text tells two such names apart and gives back the very bytes to open, rename or trash.
#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QStringView>

namespace wexly::NativePath {

// UTF-8, with every stray byte kept as its lone surrogate.
QString decode(QByteArrayView bytes);
// The bytes again: the kept bytes as they were, the rest UTF-8.
QByteArray encode(QStringView path);
// Whether the text keeps a stray byte.
bool holdsStrayBytes(QStringView path);
// The text to show: each kept byte as the replacement character.
QString shown(QStringView path);

} // namespace wexly::NativePath
