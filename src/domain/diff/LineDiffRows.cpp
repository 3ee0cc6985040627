// SPDX-License-Identifier: GPL-3.0-or-later
// Rows with context for the diff against the last commit, and the gutter's ranges.
#include "domain/diff/LineDiff.h"

namespace wexly::LineDiff {

// Turns the edit script of ops() into what a view can show: rows() keeps changes with their nearby
// context, and changes() reduces them to ranges of new lines. Both cut their texts with lines(),
// whose views point into the caller's text, so that text must outlive them; rows() copies what it
// returns. Past the edit bound both return nullopt, which is different from the empty list for
// equal texts.
QList<QStringView> lines(QStringView text)
{
    QList<QStringView> out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n' || c == u'\r') {
            out.append(text.mid(start, i - start));
            // CRLF is one terminator: without the skip, "a\r\nb" would gain an empty line between
            // "a" and "b".
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    out.append(text.mid(start));
    return out;
}

std::optional<QList<Row>> rows(const QString& old, const QString& new_, qsizetype context)
{
    const QList<QStringView> a = lines(old), b = lines(new_);
    const auto script = ops(a, b, editBound);
    if (!script)
        return std::nullopt;
    const qsizetype size = script->size();
    // Marked positions: every change and `context` entries either side of it.
    QList<bool> marked(size, false);
    bool any = false;
    for (qsizetype p = 0; p < size; ++p) {
        if ((*script)[p].kind == Op::Kind::equal)
            continue;
        any = true;
        // Clamped to the script: a change at position 1 with a context of 3 marks 0 to 4.
        for (qsizetype q = std::max<qsizetype>(0, p - context); q <= std::min(p + context, size - 1); ++q)
            marked[q] = true;
    }
    QList<Row> out;
    if (!any)
        return out;
    qsizetype last = -1;
    for (qsizetype p = 0; p < size; ++p) {
        if (!marked[p])
            continue;
        // A gap row appears only between shown rows; unchanged lines skipped at the start or end
        // get none.
        if (last >= 0 && p > last + 1)
            out.append({out.size(), Row::Kind::gap, std::nullopt, std::nullopt, {}});
        const Op& op = (*script)[p];
        switch (op.kind) {
        case Op::Kind::equal:
            // The id is the row's index in the result, gap rows included.
            out.append({out.size(), Row::Kind::context, op.old + 1, op.new_ + 1, b[op.new_].toString()});
            break;
        case Op::Kind::delete_:
            out.append({out.size(), Row::Kind::removed, op.old + 1, std::nullopt, a[op.old].toString()});
            break;
        case Op::Kind::insert:
            out.append({out.size(), Row::Kind::added, std::nullopt, op.new_ + 1, b[op.new_].toString()});
            break;
        }
        last = p;
    }
    return out;
}

std::optional<QList<Change>> changes(const QString& old, const QString& new_)
{
    const QList<QStringView> a = lines(old), b = lines(new_);
    const auto script = ops(a, b, editBound);
    if (!script)
        return std::nullopt;
    QList<Change> out;
    // The new-line index just after the last handled line, which is where a pure deletion is
    // reported.
    qsizetype next = 0;
    qsizetype p = 0;
    while (p < script->size()) {
        const Op& op = (*script)[p];
        if (op.kind == Op::Kind::equal) {
            next = op.new_ + 1;
            ++p;
            continue;
        }
        qsizetype inserted = 0, deleted = 0, first = -1;
        for (; p < script->size() && (*script)[p].kind != Op::Kind::equal; ++p) {
            if ((*script)[p].kind == Op::Kind::insert) {
                if (first < 0)
                    first = (*script)[p].new_;
                ++inserted;
            } else {
                ++deleted;
            }
        }
        if (inserted > 0) {
            const qsizetype paired = std::min(inserted, deleted);
            if (paired > 0)
                out.append({Change::Kind::modified, first, paired});
            if (deleted < inserted)
                out.append({Change::Kind::added, first + paired, inserted - paired});
            next = first + inserted;
        } else {
            // No new line is covered, hence count 0; when the last lines were removed, the index
            // is one past the last new line.
            out.append({Change::Kind::deleted, next, 0});
        }
    }
    return out;
}

} // namespace wexly::LineDiff
