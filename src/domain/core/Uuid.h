// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

// The canonical stored form: 36 upper-case hexadecimal characters in 8-4-4-4-12 groups.
QString uuidString(const QUuid& id);
// The same 36 characters written to `out`, for writers that build text in place.
void writeUuidText(const QUuid& id, char* out);

// A new random (version 4) id. Ids need to be unique, not secret: this draws from a
// securely seeded generator instead of the system source, which costs microseconds per call.
QUuid newUuid();

// Only the canonical form, in either letter case; no braces, no other lengths.
std::optional<QUuid> uuidFromString(QStringView text);
// The same from UTF-8 text.
std::optional<QUuid> uuidFromUtf8(QByteArrayView text);

} // namespace wexly
