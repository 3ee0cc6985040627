// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/lsp/TextPositions.h"

#include <algorithm>
#include <numeric>

namespace wexly {

// Converts between UTF-16 offsets and the protocol's line and character positions, and puts text
// edits into an order in which they can be applied. One scan fills starts and ends, which have one
// entry per line and at least one entry, and the look-ups read only that table and the length.
// Out-of-range input is pulled to the nearest valid place, not refused. positionsOf() and
// lineContents() scan the text themselves. TextEdits turns protocol ranges into offsets through
// the table, sorts them from the end of the text and refuses overlaps.
TextPositions::TextPositions(QStringView text) : length(text.size())
{
    starts.append(0);
    const char16_t* data = text.utf16();
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = data[i];
        if (c != u'\n' && c != u'\r')
            continue;
        // A line's end is the offset of its break, so the break is not part of its content.
        // "a\r\nb" gives starts 0 and 3, ends 1 and 4.
        ends.append(i);
        if (c == u'\r' && i + 1 < length && data[i + 1] == u'\n')
            ++i;
        starts.append(i + 1);
    }
    ends.append(length);
}

qsizetype TextPositions::line(qsizetype offset) const
{
    const qsizetype o = std::clamp<qsizetype>(offset, 0, length);
    if (starts.size() < 2)
        return 0;
    qsizetype low = 0;
    qsizetype high = starts.size() - 1;
    while (low < high) {
        // Rounded up: with low 0 and high 1, a middle of 0 would set low to 0 again and the loop
        // would not end.
        const qsizetype mid = (low + high + 1) / 2;
        if (o < starts[mid])
            high = mid - 1;
        else
            low = mid;
    }
    return low;
}

LSPPosition TextPositions::position(qsizetype offset) const
{
    const qsizetype o = std::clamp<qsizetype>(offset, 0, length);
    const qsizetype n = line(o);
    return {n, std::min(ends[n], o) - starts[n]};
}

qsizetype TextPositions::offset(const LSPPosition& position) const
{
    if (position.line < 0)
        return 0;
    // Compared while still 64 bits wide; the narrowing below is then sure to fit.
    if (position.line >= starts.size())
        return length;
    const qsizetype n = qsizetype(position.line);
    // The character is held within the line's content, so a too large one lands before the break
    // and does not spill into the next line.
    const qint64 room = ends[n] - starts[n];
    return starts[n] + qsizetype(std::clamp<qint64>(position.character, 0, room));
}

TextRange TextPositions::range(const LSPRange& range) const
{
    const qsizetype a = offset(range.start);
    const qsizetype b = offset(range.end);
    return {std::min(a, b), a > b ? a - b : b - a};
}

TextRange TextPositions::clamp(const TextRange& range) const
{
    // notFound is the largest value, so it is handled before any sum is made with it; it becomes
    // an empty range at the text's end.
    if (range.location == TextRange::notFound)
        return {length, 0};
    const qsizetype len = std::max<qsizetype>(range.length, 0);
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, length);
    // Saturating: a location near the largest value must not wrap.
    const qsizetype reach = range.location > length ? length
        : len > length - range.location        ? length
                                               : range.location + len;
    // A negative location loses the part before the text: location -2 with length 5 reaches 3,
    // which gives start 0 and length 3. If the whole range lies before the text, the inner maximum
    // keeps the end from falling below the start.
    const qsizetype end = std::min(length, std::max(reach, start));
    return {start, end - start};
}

LSPRange TextPositions::lspRange(const TextRange& range) const
{
    const TextRange clamped = clamp(range);
    return {position(clamped.location), position(clamped.end())};
}

TextRange TextPositions::contentRange(qsizetype line) const
{
    const qsizetype n = std::clamp<qsizetype>(line, 0, starts.size() - 1);
    return {starts[n], ends[n] - starts[n]};
}

QList<LSPPosition> TextPositions::positionsOf(QStringView text, const QList<qsizetype>& ascendingOffsets)
{
    QList<LSPPosition> out;
    const char16_t* data = text.utf16();
    const qsizetype length = text.size();
    qint64 line = 0;
    qsizetype start = 0;
    qsizetype contentEnd = -1; // the current line's first break, once passed
    qsizetype k = 0;
    qsizetype nextCR = -1;
    qsizetype nextLF = -1;
    // k, line, start and contentEnd carry over from one offset to the next and do not go back,
    // which is why the offsets must ascend. Equal offsets are fine: the scan is skipped and the
    // same position comes out.
    for (const qsizetype wanted : ascendingOffsets) {
        const qsizetype o = std::clamp<qsizetype>(wanted, 0, length);
        while (k < o) {
            // The next break, found with the library's vectorised search.
            // None left counts as the text's end, so a search is never repeated.
            if (nextCR < k) {
                nextCR = text.indexOf(u'\r', k);
                nextCR = nextCR < 0 ? length : nextCR;
            }
            if (nextLF < k) {
                nextLF = text.indexOf(u'\n', k);
                nextLF = nextLF < 0 ? length : nextLF;
            }
            const qsizetype found = std::min(nextCR, nextLF);
            if (found >= o) {
                k = o;
                break;
            }
            k = found;
            const char16_t c = data[k];
            // Kept when the scan stops inside a CRLF, so that this offset gets the position of the
            // CR. A later offset meets the same break again and then moves past it.
            if (contentEnd < 0)
                contentEnd = k;
            const qsizetype next = c == u'\r' && k + 1 < length && data[k + 1] == u'\n' ? k + 2 : k + 1;
            if (next > o)
                break; // o lies inside this break: it belongs to the line the break ends
            ++line;
            start = next;
            contentEnd = -1;
            k = next;
        }
        out.append({line, (contentEnd >= 0 ? std::min(contentEnd, o) : o) - start});
    }
    return out;
}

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

std::optional<QList<qsizetype>> TextEdits::order(const QList<TextRange>& ranges)
{
    QList<qsizetype> order(ranges.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    // Comparing the indices on equal starts leaves no ties, so the result does not depend on how
    // the sort treats equal elements.
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        if (ranges[a].location != ranges[b].location)
            return ranges[a].location > ranges[b].location;
        return a > b;
    });
    // Looking at neighbours is enough: a range that ends before the previous start also ends
    // before all the starts applied earlier, which are no smaller.
    for (qsizetype i = 1; i < order.size(); ++i) {
        // Sorted from the end: each range must end at or before the start of the one applied
        // just before it. An insert listed after a replacement at the same start would be
        // applied first and then replaced away, so that pair counts as overlapping too.
        if (ranges[order[i]].end() > ranges[order[i - 1]].location)
            return std::nullopt;
    }
    return order;
}

std::optional<QList<TextEdits::Replacement>> TextEdits::ordered(const QList<TextEdit>& edits,
                                                                 const TextPositions& positions)
{
    // The ranges are measured against the unedited text, so `positions` must be the table of the
    // very text the edits are meant for.
    QList<TextRange> ranges;
    ranges.reserve(edits.size());
    for (const TextEdit& edit : edits)
        ranges.append(positions.range(edit.range));
    const std::optional<QList<qsizetype>> sequence = order(ranges);
    if (!sequence)
        return std::nullopt;
    QList<Replacement> out;
    out.reserve(sequence->size());
    for (const qsizetype i : *sequence)
        out.append({ranges[i], edits[i].newText});
    return out;
}

std::optional<QString> TextEdits::apply(const QList<TextEdit>& edits, const QString& text)
{
    const std::optional<QList<Replacement>> replacements = ordered(edits, TextPositions(text));
    if (!replacements)
        return std::nullopt;
    // Going from the end, each replacement leaves the offsets before it as they were: in "abcdef",
    // replacing [4, 5) with a longer text does not move [1, 2).
    QString edited = text;
    for (const Replacement& replacement : *replacements)
        edited.replace(replacement.range.location, replacement.range.length, replacement.text);
    return edited;
}

} // namespace wexly
