// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

namespace wexly {

// The 32-byte SHA-256 of the bytes.
QByteArray sha256(QByteArrayView bytes);
// The same as 64 lower-case hexadecimal digits.
QString sha256Hex(QByteArrayView bytes);

} // namespace wexly
