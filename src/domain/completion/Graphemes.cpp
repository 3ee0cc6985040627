// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/completion/Graphemes.h"

#include <QtCore/QTextBoundaryFinder>

namespace wexly::CompletionText {

// Cuts a text into characters and classifies single ones. Neighbouring offsets from
// characterStarts bound one character, and the tests take such a slice and judge it by
// firstCodePoint, so combining marks after the base letter do not change the answer.
QList<qsizetype> characterStarts(QStringView text)
{
    QList<qsizetype> starts;
    starts.reserve(text.size() + 1);
    bool simple = true;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) {
            simple = false;
            break;
        }
    }
    // Each unit is a character here, and the loop includes the size itself: "ab" gives 0, 1, 2.
    if (simple) {
        for (qsizetype i = 0; i <= text.size(); ++i)
            starts.append(i);
        return starts;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    // The finder reports only the boundaries after its start, so 0 is added by hand; its -1 at the
    // end stops the loop.
    starts.append(0);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        starts.append(at);
    // Added only when it is not there yet, since a repeated length would read as an empty last
    // character.
    if (starts.last() != text.size())
        starts.append(text.size());
    return starts;
}

namespace {

char32_t firstCodePoint(QStringView character)
{
    if (character.isEmpty())
        return 0;
    const QChar first = character.front();
    if (first.isHighSurrogate() && character.size() > 1 && character[1].isLowSurrogate())
        return QChar::surrogateToUcs4(first, character[1]);
    return first.unicode();
}

} // namespace

bool isLetter(QStringView character)
{
    return QChar::isLetter(firstCodePoint(character));
}

bool isNumber(QStringView character)
{
    return QChar::isNumber(firstCodePoint(character));
}

bool isLetterOrNumber(QStringView character)
{
    return QChar::isLetterOrNumber(firstCodePoint(character));
}

bool isWhitespace(QStringView character)
{
    return !character.isEmpty() && QChar::isSpace(firstCodePoint(character));
}

bool isLower(QStringView character)
{
    return QChar::isLower(firstCodePoint(character));
}

bool isUpper(QStringView character)
{
    return QChar::isUpper(firstCodePoint(character));
}

} // namespace wexly::CompletionText
