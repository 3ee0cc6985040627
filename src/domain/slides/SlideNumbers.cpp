// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/slides/SlideNumbers.h"

#include "domain/core/NumberText.h"
#include "domain/json/JSONValue.h"

#include <cmath>

namespace wexly {

// Reads a finite double from slide text or from a JSON value. number() takes JSON numbers directly
// and hands strings to decimal(), so both forms end in the same finiteness rule. decimal() filters
// the characters before it parses.
std::optional<double> SlideNumbers::decimal(QStringView text)
{
    bool digit = false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // The filter rejects "0x10", "inf" and "nan" by their letters before the parser sees them.
        // Order is not checked here: "1-2" gets through and is left to doubleFromText.
        if (u >= u'0' && u <= u'9')
            digit = true;
        else if (u != u'+' && u != u'-' && u != u'.' && u != u'e' && u != u'E')
            return std::nullopt;
    }
    if (!digit)
        return std::nullopt;
    const std::optional<double> value = doubleFromText(text);
    // "1e999" consists of allowed characters only, so overflow has to be caught after parsing.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

std::optional<double> SlideNumbers::number(const JSONValue* value)
{
    if (!value)
        return std::nullopt;
    if (value->isNumber())
        return std::isfinite(value->number()) ? std::optional<double>(value->number()) : std::nullopt;
    if (value->isString())
        return decimal(value->string());
    return std::nullopt;
}

} // namespace wexly
