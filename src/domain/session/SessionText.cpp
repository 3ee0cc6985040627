// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/session/SessionText.h"

#include "domain/core/EnumNames.h"

#include <QtCore/QTextBoundaryFinder>

namespace wexly::SessionText {

// Fills the placeholders of looked-up interface texts and cuts texts by user-perceived characters;
// the length test runs the same cut, so the two agree on what a character is.
QString localized(const char* key, const QList<QString>& arguments)
{
    const QString pattern = localizedText(key);
    if (arguments.isEmpty())
        return pattern;
    QString out;
    out.reserve(pattern.size() + 8 * arguments.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QStringView rest = QStringView(pattern).mid(i);
        const bool text = rest.startsWith(u"%@");
        // Placeholders left once the arguments run out stay as written, and surplus arguments are
        // dropped.
        if (next < arguments.size() && (text || rest.startsWith(u"%lld"))) {
            out += arguments[next++];
            // The loop's own ++i takes the last unit: 1 + 1 for "%@", 3 + 1 for "%lld".
            i += text ? 1 : 3;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

QStringView firstCharacters(QStringView text, qsizetype count)
{
    if (text.size() <= count)
        return text; // no more characters than code units
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype at = 0;
    for (qsizetype i = 0; i < count && at >= 0 && at < text.size(); ++i)
        at = finder.toNextBoundary();
    return at < 0 ? text : text.first(at);
}

bool hasMoreCharactersThan(QStringView text, qsizetype count)
{
    return firstCharacters(text, count).size() < text.size();
}

} // namespace wexly::SessionText
