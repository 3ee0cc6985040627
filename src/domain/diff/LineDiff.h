// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QList>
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

} // namespace LineDiff

} // namespace wexly
