// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/slides/SlideLayoutResult.h"

#include "domain/core/EnumNames.h"

#include <QtCore/QHashFunctions>

namespace wexly {

namespace {

// Converts palette colours and text alignments to and from names, using one table per enum. Each
// table follows its enum's declaration order, so a change to either must be matched in the other.
const char* const colorNames[] = {"ink", "ink2", "ink3", "accent", "accentSoft", "accentMid", "rule", "card",
                                  "cardLine"};
const char* const alignNames[] = {"leading", "center", "trailing"};

} // namespace

QString toString(SlideColor color) { return enumName(color, colorNames); }

std::optional<SlideColor> slideColorFromString(QStringView text)
{
    // Read only after a successful lookup; an unknown name gives nullopt.
    SlideColor color;
    if (enumFromName(text, color, colorNames))
        return color;
    return std::nullopt;
}

// Hashes the name, so each call builds a string.
size_t qHash(SlideColor color, size_t seed) noexcept { return qHash(toString(color), seed); }

QString toString(SlideTextAlign align) { return enumName(align, alignNames); }

std::optional<SlideTextAlign> slideTextAlignFromString(QStringView text)
{
    SlideTextAlign align;
    if (enumFromName(text, align, alignNames))
        return align;
    return std::nullopt;
}

size_t qHash(SlideTextAlign align, size_t seed) noexcept { return qHash(toString(align), seed); }

} // namespace wexly
