// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/lsp/TextPositions.h"

namespace wexly {

QList<QStringView> TextPositions::lineContents(QStringView text)
{
    QList<QStringView> lines;
    const char16_t* data = text.utf16();
    const qsizetype length = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = data[i];
        if (c != u'\n' && c != u'\r')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < length && data[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines.append(text.mid(start));
    return lines;
}

} // namespace wexly
