// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The answer of the last find-references command: the symbol and its places grouped by file,
// as the project search reports matches.
#include "services/search/ProjectSearch.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace wexly {

struct ReferenceResults {
    QString symbol;
    QList<ProjectSearch::FileMatches> files;

    int total() const
    {
        int count = 0;
        for (const ProjectSearch::FileMatches& file : files)
            count += int(file.matches.size());
        return count;
    }
    friend bool operator==(const ReferenceResults&, const ReferenceResults&) = default;
};

} // namespace wexly
