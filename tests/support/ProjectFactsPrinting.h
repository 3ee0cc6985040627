// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Readable failure messages for project facts.

#include "domain/project/ProjectFacts.h"

#include <ostream>

namespace wexly {

// Writes project facts as one braced line; GoogleTest finds this overload by argument-dependent
// lookup, so it has to stay in the namespace of ProjectFacts.
inline void PrintTo(const ProjectFacts& facts, std::ostream* out)
{
    *out << "{languages [" << facts.languages.join(u',').toStdString() << "]";
    const std::pair<const char*, bool> flags[] = {
        {"docs", facts.hasDocs},       {"ui", facts.hasUI},         {"database", facts.hasDatabase},
        {"research", facts.hasResearch}, {"git", facts.hasGit},       {"dirty", facts.isDirty},
        {"notes", facts.hasHumanNotes}, {"selection", facts.hasSelection}, {"key", facts.hasKey}};
    // Flags that are off print nothing: {languages [a,b] git code 3 documents 1} has just git set.
    for (const auto& [name, on] : flags) {
        if (on)
            *out << ' ' << name;
    }
    *out << " code " << facts.codeFiles << " documents " << facts.documentFiles << '}';
}

} // namespace wexly
