// SPDX-License-Identifier: GPL-3.0-or-later
#include "languages/HighlightGroup.h"

#include <QtCore/QHash>
#include <QtCore/QString>

namespace wexly {

namespace {

using G = HighlightGroup;

// Built on the first call and kept for the life of the program. A dotted name has a row of its own
// where its group differs from that of its shorter prefix: "constant.numeric" is numbers while
// "constant" is values, and "tag.attribute" is attributes while "tag" is keywords.
const QHash<QString, HighlightGroup>& table()
{
    static const QHash<QString, HighlightGroup> groups = {
        {"keyword", G::keywords}, {"conditional", G::keywords}, {"repeat", G::keywords},
        {"include", G::keywords}, {"exception", G::keywords}, {"storageclass", G::keywords},
        {"preproc", G::keywords}, {"define", G::keywords}, {"tag", G::keywords},
        {"variable.builtin", G::keywords}, {"markup.heading", G::keywords}, {"text.title", G::keywords},
        {"function", G::commands}, {"method", G::commands}, {"function.method", G::commands},
        {"type", G::types}, {"constructor", G::types}, {"namespace", G::types}, {"module", G::types},
        {"label", G::types}, {"class", G::types}, {"interface", G::types},
        {"attribute", G::attributes}, {"tag.attribute", G::attributes}, {"decorator", G::attributes},
        {"annotation", G::attributes},
        {"variable", G::variables}, {"parameter", G::variables}, {"property", G::variables},
        {"field", G::variables},
        {"constant", G::values}, {"boolean", G::values}, {"symbol", G::values},
        {"number", G::numbers}, {"float", G::numbers}, {"constant.numeric", G::numbers},
        {"string", G::strings}, {"text.literal", G::strings}, {"markup.raw", G::strings},
        {"markup.link", G::strings}, {"text.uri", G::strings},
        {"character", G::characters}, {"string.escape", G::characters}, {"escape", G::characters},
        {"string.special.symbol", G::values},
        {"comment", G::comments},
        {"operator", G::text}, {"punctuation", G::text}, {"embedded", G::text}, {"none", G::text},
    };
    return groups;
}

} // namespace

// Tries the whole name, then drops one dotted part at a time from the right. "string.special.path"
// finds nothing, nor does "string.special", and "string" gives strings. "markup.italic" ends with
// no group, since "markup" has no row. No group differs from text: the highlighter skips the first
// and paints plain colour for the second.
std::optional<HighlightGroup> HighlightGroups::forCapture(QStringView name)
{
    const QHash<QString, HighlightGroup>& groups = table();
    while (!name.isEmpty()) {
        if (const auto found = groups.constFind(name.toString()); found != groups.constEnd())
            return *found;
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot < 0)
            break;
        // A name that begins with a dot becomes empty here, which ends the loop.
        name = name.left(dot);
    }
    return std::nullopt;
}

} // namespace wexly
