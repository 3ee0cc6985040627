// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tours/TourViewText.h"

#include "domain/core/TextControls.h"

#include <QtCore/QChar>

namespace wexly::TourViewText {

// Builds a copy fit for one line, character by character, with a surrogate pair counting as one.
// The ellipsis comes only when something is left over: with limit 3, "abc" stays as it is and
// "abcd" gives "abc…".
QString line(QStringView text, qsizetype limit)
{
    QString out;
    out.reserve(std::min(text.size(), limit + 1));
    qsizetype i = 0;
    qsizetype kept = 0;
    while (i < text.size()) {
        if (kept >= limit) {
            out.append(QChar(0x2026));
            break;
        }
        char32_t c = text.at(i).unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            width = 2;
        } else if (QChar::isSurrogate(c)) {
            c = QChar::ReplacementCharacter;
        }
        const bool breaks = c == 0x2028 || c == 0x2029 || c == 0x85;
        if (isControlCharacter(c) || isDirectionalFormatting(c) || breaks)
            c = QChar::ReplacementCharacter;
        // A kept pair is copied as its two units, since one char16_t can't hold it; a replaced
        // pair takes the other branch and leaves one U+FFFD.
        if (width == 2 && c != QChar::ReplacementCharacter)
            out.append(text.mid(i, 2));
        else
            out.append(QChar(char16_t(c)));
        i += width;
        ++kept;
    }
    return out;
}

} // namespace wexly::TourViewText
