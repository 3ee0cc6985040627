// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/core/CanonicalText.h"

#include <QtCore/QHashFunctions>

namespace wexly {

namespace {

// Every code point below U+0300 is already in composed form and composes with
// nothing before it, so such texts are their own canonical form.
bool isTriviallyCanonical(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x300)
            return false;
    }
    return true;
}

} // namespace

bool canonicallyEqual(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    if (isTriviallyCanonical(a) && isTriviallyCanonical(b))
        return false;
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

size_t canonicalHash(const QString& text, size_t seed) noexcept
{
    if (isTriviallyCanonical(text))
        return ::qHash(text, seed);
    return ::qHash(text.normalized(QString::NormalizationForm_C), seed);
}

} // namespace wexly
