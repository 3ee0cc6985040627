// SPDX-License-Identifier: GPL-3.0-or-later
// Any text as a file with conflict markers: a parse resolves with every block on one side, and
// the lines outside the blocks come back byte for byte, in order.

#include "domain/diff/MergeConflict.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace merge_conflict_fuzz {

using namespace wexly;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

int testOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<MergeConflict> conflict = MergeConflict::parse(text);
    if (!conflict)
        return 0;
    const QList<MergeConflict::Block> blocks = conflict->blocks();
    check(!blocks.isEmpty());
    for (const MergeConflict::Choice choice :
         {MergeConflict::Choice::ours, MergeConflict::Choice::theirs, MergeConflict::Choice::both}) {
        QHash<int, MergeConflict::Choice> choices;
        for (const MergeConflict::Block& block : blocks)
            choices.insert(block.id, choice);
        const std::optional<QString> resolved = conflict->resolved(choices);
        check(resolved.has_value());
        // What the resolution holds, rebuilt from the segments, is the text it returned.
        QStringList lines;
        for (const MergeConflict::Segment& segment : conflict->segments) {
            if (const auto* plain = std::get_if<MergeConflict::Text>(&segment)) {
                lines += plain->lines;
                check(!plain->lines.isEmpty());
                continue;
            }
            const auto& block = std::get<MergeConflict::Block>(segment);
            if (choice != MergeConflict::Choice::theirs)
                lines += block.ours;
            if (choice != MergeConflict::Choice::ours)
                lines += block.theirs;
        }
        check(*resolved == lines.join(u'\n'));
        // Every plain line is a line of the text itself, in order.
        const QStringList original = text.split(u'\n');
        qsizetype at = 0;
        for (const MergeConflict::Segment& segment : conflict->segments) {
            if (const auto* plain = std::get_if<MergeConflict::Text>(&segment)) {
                for (const QString& line : plain->lines) {
                    while (at < original.size() && original[at] != line)
                        ++at;
                    check(at < original.size());
                    ++at;
                }
            }
        }
    }
    QHash<int, MergeConflict::Choice> missing;
    for (const MergeConflict::Block& block : blocks.mid(1))
        missing.insert(block.id, MergeConflict::Choice::ours);
    check(!conflict->resolved(missing).has_value());
    return 0;
}

} // namespace merge_conflict_fuzz
