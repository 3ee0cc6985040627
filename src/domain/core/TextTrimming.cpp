// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/core/TextTrimming.h"

namespace wexly {

namespace {

template <typename Predicate>
QString trimmedWith(QStringView text, Predicate isTrimmed)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && isTrimmed(text[begin]))
        ++begin;
    // Stopping at `begin` keeps the length from going negative: text made up wholly of trimmed
    // characters gives an empty string. For "  a " the scans end at 2 and 3, leaving "a".
    while (end > begin && isTrimmed(text[end - 1]))
        --end;
    return text.mid(begin, end - begin).toString();
}

} // namespace

bool isBlank(QChar c)
{
    // Unicode classes the tab as a control character, not a space separator, so it needs its own
    // test.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

bool isWhitespaceOrNewline(QChar c)
{
    return c.isSpace();
}

QString trimmedBlanks(QStringView text)
{
    return trimmedWith(text, isBlank);
}

QString trimmedSpacesAndTabs(QStringView text)
{
    return trimmedWith(text, [](QChar c) { return c == u' ' || c == u'\t'; });
}

QString trimmedWhitespace(QStringView text)
{
    return trimmedWith(text, isWhitespaceOrNewline);
}

} // namespace wexly
