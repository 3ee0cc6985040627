// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/core/TextControls.h"

#include <QtCore/QList>

namespace wexly {

QString escapedControls(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (isControlCharacter(c) || isDirectionalFormatting(c))
            out += QStringLiteral("\\u") + QStringLiteral("%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

} // namespace wexly
