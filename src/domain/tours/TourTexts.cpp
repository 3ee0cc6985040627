// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/tours/TourTexts.h"

#include "domain/core/EnumNames.h"
#include "domain/slides/Graphemes.h"

namespace wexly::TourTexts {

// Shortens texts by user-perceived character rather than by code unit, and fills looked-up
// interface texts from a list of arguments.
QString cut(const QString& text, qsizetype count)
{
    const Graphemes characters(text);
    if (characters.size() <= count)
        return text;
    return characters.slice(0, count).toString() + QStringLiteral("…");
}

QString localized(const char* key, const QList<QString>& arguments)
{
    const QString pattern = localizedText(key);
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QStringView rest = QStringView(pattern).mid(i);
        // Once the arguments run out, later placeholders stay as written. Filled-in text is not
        // scanned again.
        if (next < arguments.size() && (rest.startsWith(QStringLiteral("%@")) || rest.startsWith(QStringLiteral("%lld")))) {
            out += arguments[next++];
            // Skips the rest of the placeholder; the loop's ++i accounts for one more character.
            i += rest.startsWith(QStringLiteral("%@")) ? 1 : 3;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

} // namespace wexly::TourTexts
