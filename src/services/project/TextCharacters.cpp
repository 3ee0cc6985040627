// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/project/TextCharacters.h"

#include <QtCore/QTextBoundaryFinder>

namespace wexly::TextCharacters {

namespace {
bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}
} // namespace

qsizetype count(QStringView text)
{
    // In ASCII only CR LF joins two code units into one character.
    if (isAscii(text)) {
        // A pair is counted at its CR, so "a\r\nb" has four code units, one pair and three
        // characters. A lone CR or LF stays a character of its own.
        qsizetype pairs = 0;
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text[i] == u'\r' && text[i + 1] == u'\n')
                ++pairs;
        }
        return text.size() - pairs;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype characters = 0;
    // The finder starts at position 0 and steps to the end of each cluster, so every successful
    // step is one character; -1 comes after the last.
    while (finder.toNextBoundary() >= 0)
        ++characters;
    return characters;
}

std::optional<QString> cut(QStringView text, qsizetype limit)
{
    // A character holds at least one code unit.
    if (text.size() <= limit)
        return std::nullopt;
    if (limit <= 0)
        return QString();
    if (isAscii(text)) {
        qsizetype characters = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // Tested before the next character is taken, so text must remain beyond the limit.
            // "a\r\nb" cut to 2 gives "a\r\n"; cut to 3 the loop runs out and nothing is returned.
            if (characters == limit)
                return text.left(i).toString();
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            ++characters;
        }
        return std::nullopt;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype characters = 0;
    qsizetype end = 0;
    while (finder.toNextBoundary() >= 0) {
        ++characters;
        // The end at the limit is only remembered: a further boundary must prove that the text is
        // longer.
        if (characters == limit)
            end = finder.position();
        else if (characters > limit)
            return text.left(end).toString();
    }
    return std::nullopt;
}

} // namespace wexly::TextCharacters
