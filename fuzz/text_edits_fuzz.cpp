// SPDX-License-Identifier: GPL-3.0-or-later
// Texts, positions and edit lists picked by the input, against a naive reference: the line
// table agrees with a walk over the text, positions read back stable, and
// non-overlapping edits applied by TextEdits equal a rebuild from the sorted pieces.
#include "services/lsp/TextPositions.h"

#include <algorithm>
#include <cstdlib>

namespace text_edits_fuzz {

using namespace wexly;

namespace {

// The reference: offset of a position by walking the text.
qsizetype naiveOffset(const QString& text, const LSPPosition& position)
{
    if (position.line < 0)
        return 0;
    qint64 line = 0;
    qsizetype i = 0;
    while (line < position.line) {
        if (i >= text.size())
            return text.size();
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            i += 2, ++line;
        else if (text[i] == u'\r' || text[i] == u'\n')
            ++i, ++line;
        else
            ++i;
    }
    qsizetype end = i;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
        ++end;
    return i + qsizetype(std::clamp<qint64>(position.character, 0, end - i));
}

} // namespace

int testOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const qsizetype textLength = std::min<qsizetype>(data[0], qsizetype(size) - 1);
    QString text;
    for (qsizetype i = 1; i <= textLength; ++i) {
        const char c = "ab\r\n\n x"[data[i] % 7];
        text.append(QChar(c));
    }
    const TextPositions positions(text);
    if (positions.starts.size() != positions.ends.size() || positions.starts.first() != 0 || positions.ends.last() != text.size())
        abort();
    QList<TextEdit> edits;
    for (qsizetype i = textLength + 1; i + 4 < qsizetype(size); i += 5) {
        const LSPPosition a{qint64(data[i] % 6) - 1, qint64(data[i + 1] % 9) - 1};
        const LSPPosition b{qint64(data[i + 2] % 6) - 1, qint64(data[i + 3] % 9) - 1};
        if (positions.offset(a) != naiveOffset(text, a))
            abort();
        const qsizetype offset = positions.offset(a);
        // An offset inside a line break reads as the end of its line; from there it is stable.
        const LSPPosition back = positions.position(offset);
        if (positions.position(positions.offset(back)) != back)
            abort();
        edits.append({{a, b}, QString(QChar(u'A' + data[i + 4] % 26))});
    }
    const std::optional<QList<TextEdits::Replacement>> ordered = TextEdits::ordered(edits, positions);
    const std::optional<QString> applied = TextEdits::apply(edits, text);
    if (ordered.has_value() != applied.has_value())
        abort();
    if (!ordered)
        return 0;
    // Rebuild front to back from the replacements in text order.
    QList<TextEdits::Replacement> forward = *ordered;
    std::reverse(forward.begin(), forward.end());
    QString rebuilt;
    qsizetype at = 0;
    for (const TextEdits::Replacement& r : forward) {
        if (r.range.location < at)
            abort();
        rebuilt += text.mid(at, r.range.location - at) + r.text;
        at = r.range.end();
    }
    rebuilt += text.mid(at);
    if (rebuilt != *applied)
        abort();
    return 0;
}

} // namespace text_edits_fuzz
