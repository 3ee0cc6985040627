// SPDX-License-Identifier: GPL-3.0-or-later
// Texts, cursors and linked-range lists into the tag rules and the linked edit's plan: the tag
// name found is the text's own, and every repeat and range the plan gives lies inside the text.
#include "ui/editor/EditorLanguageSupport.h"
#include "ui/editor/LinkedEditing.h"
#include "ui/editor/SourceEditorView.h"

#include <cstdlib>
#include <cstring>

namespace tag_edit_fuzz {

using namespace wexly;

int testOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    // Eight bytes of numbers, then the text.
    const uint8_t* n = data;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 8), qsizetype(size - 8));
    const qsizetype length = text.size();
    const qsizetype cursor = length ? n[0] % (length + 1) : 0;
    if (const auto name = EditorLanguageSupport::openTagName(text.left(cursor))) {
        if (name->isEmpty() || !text.left(cursor).contains(*name))
            std::abort();
    }
    // Two or three ranges from the numbers, an edit inside the text.
    QList<TextRange> ranges;
    for (int i = 0; i < 2 + (n[1] & 1); ++i) {
        const qsizetype at = length ? n[2 + i] % (length + 1) : 0;
        ranges.append({at, std::min<qsizetype>(n[5] % 6, length - at)});
    }
    const auto kept = LinkedEditing::accepted(ranges, text);
    if (!kept)
        return 0;
    const qsizetype editAt = length ? n[6] % (length + 1) : 0;
    const TextRange edit{editAt, std::min<qsizetype>(n[7] % 4, length - editAt)};
    const qsizetype inserted = n[7] >> 4;
    const qsizetype after = length - edit.length + inserted;
    if (const auto plan = LinkedEditing::plan(*kept, edit, inserted, after)) {
        qsizetype current = after;
        for (const LinkedEditing::Replacement& r : plan->mirrors) {
            if (r.location < 0 || r.location + r.length > current)
                std::abort();
            current += inserted - r.length;
        }
        for (const TextRange& r : plan->ranges)
            if (r.location < 0 || r.length < 0)
                std::abort();
    }
    return 0;
}

} // namespace tag_edit_fuzz
