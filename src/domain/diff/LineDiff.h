// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

namespace wexly {

// Line-by-line comparison of two texts with a bounded shortest edit script. Pure; any thread.
namespace LineDiff {

// One step of an edit script; indexes are 0-based positions in the two line lists.
struct Op {
    enum class Kind : unsigned char { equal, delete_, insert };
    Kind kind = Kind::equal;
    qsizetype old = -1;  // for equal and delete_
    qsizetype new_ = -1; // for equal and insert

    static Op equal(qsizetype old, qsizetype new_) { return {Kind::equal, old, new_}; }
    static Op delete_(qsizetype old) { return {Kind::delete_, old, -1}; }
    static Op insert(qsizetype new_) { return {Kind::insert, -1, new_}; }

    friend bool operator==(const Op&, const Op&) = default;
};

// The script from `old` to `new_`, start to end: every old index once (equal or delete_),
// every new index once (equal or insert), both ascending, with the fewest deletions plus
// insertions. Nothing when that takes more than `maxEdits`. On a tie the search steps right
// (a deletion), so a replaced line reads as its deletion before its insertion.
std::optional<QList<Op>> ops(const QList<QStringView>& old, const QList<QStringView>& new_, qsizetype maxEdits);

// One row of a diff shown with context; numbers are 1-based, absent where the side has none.
struct Row {
    enum class Kind : unsigned char { context, added, removed, gap };
    qsizetype id = 0;
    Kind kind = Kind::context;
    std::optional<qsizetype> oldNumber;
    std::optional<qsizetype> newNumber;
    QString text;
    friend bool operator==(const Row&, const Row&) = default;
};

// A range of new lines for the gutter; `line` is 0-based, and for a deletion the index of the
// new line after the removed ones.
struct Change {
    enum class Kind : unsigned char { added, modified, deleted };
    Kind kind = Kind::added;
    qsizetype line = 0;
    qsizetype count = 0;
    friend bool operator==(const Change&, const Change&) = default;
};

// Every edit caller's bound.
inline constexpr qsizetype editBound = 4000;

// The lines of a text, split at LF, CRLF or a lone CR; the text after the last terminator is
// always the last line, so the empty text is one empty line.
QList<QStringView> lines(QStringView text);
// The changes with `context` unchanged lines around each, a gap row between distant ones;
// empty for identical texts; nothing beyond the edit bound.
std::optional<QList<Row>> rows(const QString& old, const QString& new_, qsizetype context);
// The gutter's ranges in text order; nothing beyond the edit bound.
std::optional<QList<Change>> changes(const QString& old, const QString& new_);

} // namespace LineDiff

} // namespace wexly
