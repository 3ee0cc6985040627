// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// User-perceived characters of a text as UTF-16 offsets, with a fast path for printable ASCII,
// which is most of what completion lists hold.
#include <QtCore/QList>
#include <QtCore/QString>

namespace wexly::CompletionText {

// The start of every character and, last, the text's length.
QList<qsizetype> characterStarts(QStringView text);

// Judged by the character's first code point.
bool isLetter(QStringView character);
bool isNumber(QStringView character);
bool isLetterOrNumber(QStringView character);
bool isWhitespace(QStringView character);
bool isLower(QStringView character);
bool isUpper(QStringView character);

// Whether every character of the text passes, and the length of the run of passing
// characters at its start or end, in UTF-16 units.
template <class Test>
bool all(QStringView text, Test test)
{
    const QList<qsizetype> starts = characterStarts(text);
    for (qsizetype i = 0; i + 1 < starts.size(); ++i)
        if (!test(text.mid(starts[i], starts[i + 1] - starts[i])))
            return false;
    return true;
}
template <class Test>
qsizetype leadingRun(QStringView text, Test test)
{
    const QList<qsizetype> starts = characterStarts(text);
    for (qsizetype i = 0; i + 1 < starts.size(); ++i)
        if (!test(text.mid(starts[i], starts[i + 1] - starts[i])))
            return starts[i];
    return text.size();
}
template <class Test>
qsizetype trailingRun(QStringView text, Test test)
{
    const QList<qsizetype> starts = characterStarts(text);
    for (qsizetype i = starts.size() - 1; i > 0; --i)
        if (!test(text.mid(starts[i - 1], starts[i] - starts[i - 1])))
            return text.size() - starts[i];
    return text.size();
}

} // namespace wexly::CompletionText
