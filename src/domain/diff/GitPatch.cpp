// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/diff/GitPatch.h"

namespace wexly {

namespace {

// Turns git's diff text into a header and hunks, and hunks into numbered rows, side-by-side rows
// and one-hunk patches. parse() cuts the bytes at line feeds and gives each piece to the header or
// the latest hunk, storing decoded text and raw bytes in step. starts() supplies the first line
// numbers, rows() counts on from them, and splitRows() pairs what rows() yields. patch() goes back
// to the raw bytes, so the two lists must stay the same length.
int countPrefix(const QStringList& lines, QChar prefix)
{
    int count = 0;
    for (const QString& line : lines)
        count += line.startsWith(prefix);
    return count;
}

// For "-12,7" the sign is cut, the comma splits off the length and 12 is returned. "-0,0" gives 0,
// while a piece without a usable number gives 1.
int startNumber(QStringView piece)
{
    const QList<QStringView> parts = piece.mid(1).split(u',', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return 1;
    bool ok = false;
    const int value = parts.first().toInt(&ok);
    // A decimal number only: no sign of its own.
    if (!ok || parts.first().startsWith(u'+') || parts.first().startsWith(u'-'))
        return 1;
    return value;
}

} // namespace

int GitPatch::Hunk::added() const { return countPrefix(lines, u'+'); }
int GitPatch::Hunk::removed() const { return countPrefix(lines, u'-'); }

QString GitPatch::Hunk::context() const
{
    const qsizetype at = header.lastIndexOf(QStringLiteral("@@"));
    if (at < 0)
        return {};
    QStringView rest = QStringView(header).mid(at + 2);
    while (!rest.isEmpty() && (rest.front() == u' ' || rest.front() == u'\t'))
        rest = rest.mid(1);
    while (!rest.isEmpty() && (rest.back() == u' ' || rest.back() == u'\t'))
        rest.chop(1);
    return rest.toString();
}

QList<GitPatch::Row> GitPatch::Hunk::rows() const
{
    QList<Row> out;
    int old = oldStart, new_ = newStart;
    for (const QString& line : lines) {
        // A line without even its leading space still stands for an empty line on both sides, so
        // both counters move.
        if (line.isEmpty()) {
            out.append({Row::Kind::context, old++, new_++, {}});
            continue;
        }
        // The prefix decides which counter moves: from 5 and 5, the lines "-a", "+b", " c" give
        // old 5, new 5, then 6 and 6. A "\" line is git's remark about a missing final newline, so
        // it yields no row and moves neither counter.
        const QChar first = line.front();
        if (first == u'+')
            out.append({Row::Kind::added, std::nullopt, new_++, line.mid(1)});
        else if (first == u'-')
            out.append({Row::Kind::removed, old++, std::nullopt, line.mid(1)});
        else if (first != u'\\')
            out.append({Row::Kind::context, old++, new_++, line.mid(1)});
    }
    return out;
}

QList<GitPatch::SplitRow> GitPatch::Hunk::splitRows() const
{
    QList<SplitRow> out;
    QList<Row> removedRows, addedRows;
    const auto flush = [&] {
        // Pairs by position, not by likeness: two removed and one added line give two rows, the
        // second without a right side.
        const qsizetype count = std::max(removedRows.size(), addedRows.size());
        for (qsizetype i = 0; i < count; ++i) {
            out.append({i < removedRows.size() ? std::optional<Row>(removedRows[i]) : std::nullopt,
                        i < addedRows.size() ? std::optional<Row>(addedRows[i]) : std::nullopt});
        }
        removedRows.clear();
        addedRows.clear();
    };
    for (const Row& row : rows()) {
        switch (row.kind) {
        case Row::Kind::added: addedRows.append(row); break;
        // A removal after additions begins a new change block; without the flush it would be
        // paired with the earlier additions.
        case Row::Kind::removed:
            if (!addedRows.isEmpty())
                flush();
            removedRows.append(row);
            break;
        case Row::Kind::context:
            // Pending changes must go out before the context row to keep the order of the hunk.
            flush();
            out.append({row, row});
            break;
        }
    }
    // A hunk may end on changed lines, with no context row after them to flush the pair lists.
    flush();
    return out;
}

int GitPatch::added() const
{
    int sum = 0;
    for (const Hunk& hunk : hunks)
        sum += hunk.added();
    return sum;
}

int GitPatch::removed() const
{
    int sum = 0;
    for (const Hunk& hunk : hunks)
        sum += hunk.removed();
    return sum;
}

std::optional<GitPatch> GitPatch::parse(const QByteArray& text)
{
    GitPatch patch;
    const auto take = [&patch](const QByteArray& raw) {
        const QString line = QString::fromUtf8(raw);
        // Lines inside a hunk carry a prefix, so one that starts with "@@" opens the next hunk and
        // is not file text.
        if (raw.startsWith("@@")) {
            const auto [old, new_] = starts(line);
            patch.hunks.append({line, {}, old, new_, raw, {}});
        } else if (!patch.hunks.isEmpty()) {
            patch.hunks.last().lines.append(line);
            patch.hunks.last().rawLines.append(raw);
        } else {
            // Binary marks are looked for only before the first hunk, so file content cannot set
            // the flag.
            patch.header.append(line);
            patch.rawHeader.append(raw);
            if (raw.startsWith("Binary files") || raw.startsWith("GIT binary patch"))
                patch.isBinary = true;
        }
    };
    // Every piece between line feeds, empty ones kept; the empty piece after a final line feed
    // is no line.
    qsizetype from = 0;
    for (;;) {
        const qsizetype end = text.indexOf('\n', from);
        if (end < 0) {
            if (from < text.size())
                take(text.mid(from));
            break;
        }
        // Only the line feed is dropped; a carriage return before it stays in the line and patch()
        // writes it back.
        take(text.mid(from, end - from));
        from = end + 1;
    }
    if (patch.header.isEmpty() && patch.hunks.isEmpty())
        return std::nullopt;
    return patch;
}

std::pair<int, int> GitPatch::starts(QStringView header)
{
    const QList<QStringView> pieces = header.split(u' ', Qt::SkipEmptyParts);
    std::optional<int> old, new_;
    for (const QStringView piece : pieces) {
        // The first piece of each sign wins, so in "@@ -3,2 +4,5 @@ -x" the trailing "-x" is
        // ignored and the result is 3 and 4.
        if (!old && piece.startsWith(u'-'))
            old = startNumber(piece);
        else if (!new_ && piece.startsWith(u'+'))
            new_ = startNumber(piece);
    }
    return {old.value_or(1), new_.value_or(1)};
}

QByteArray GitPatch::patch(const Hunk& hunk) const
{
    // A patch or hunk made by hand rather than parsed has no bytes of its own: its text stands in.
    QByteArray out;
    // Equal sizes are the test that bytes and text run in parallel; otherwise index i could pass
    // the end of the raw list.
    const bool rawHead = rawHeader.size() == header.size();
    for (qsizetype i = 0; i < header.size(); ++i)
        out += (rawHead ? rawHeader[i] : header[i].toUtf8()) + '\n';
    out += (hunk.rawHeader.isEmpty() ? hunk.header.toUtf8() : hunk.rawHeader) + '\n';
    const bool rawBody = hunk.rawLines.size() == hunk.lines.size();
    for (qsizetype i = 0; i < hunk.lines.size(); ++i)
        out += (rawBody ? hunk.rawLines[i] : hunk.lines[i].toUtf8()) + '\n';
    return out;
}

} // namespace wexly
