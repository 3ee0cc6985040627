// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>

#include <cstddef>

namespace wexly {

// Canonical (NFC) equivalence of texts, the way names and string values compare.
bool canonicallyEqual(const QString& a, const QString& b);
size_t canonicalHash(const QString& text, size_t seed) noexcept;

} // namespace wexly
