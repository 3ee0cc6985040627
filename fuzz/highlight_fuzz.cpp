// SPDX-License-Identifier: GPL-3.0-or-later
// A document in any language with a grammar, then a stream of edits, reparsed whole or in
// sections around them: after each edit the styling outside the ranges the edit answers is the
// styling those bytes had before it, syntax errors or not (the editor repaints only those
// ranges), and when neither the incremental nor a fresh parse of the same text holds an error
// their captures are equal (error recovery may settle differently).

#include "languages/Highlighter.h"

#include <QtCore/QFileInfo>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace highlight_fuzz {

using namespace wexly;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

std::unique_ptr<TreeSitterModel>& model()
{
    static std::unique_ptr<TreeSitterModel> queries;
    return queries;
}

std::vector<const CodeLanguage*>& languages()
{
    static std::vector<const CodeLanguage*> list;
    return list;
}

} // namespace

int initialize(int*, char***)
{
    // The queries beside the program, as the application finds them beside itself.
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    check(length > 0);
    path[length] = 0;
    model() = std::make_unique<TreeSitterModel>(QFileInfo(QString::fromUtf8(path)).absolutePath()
                                                + QStringLiteral("/Queries"));
    for (const CodeLanguage& language : CodeLanguage::allLanguages()) {
        if (language.language())
            languages().push_back(&language);
    }
    return 0;
}

int testOneInput(const uint8_t* data, size_t size)
{
    // The first byte picks the language, the next two the document's length; the rest after the
    // document is edits of four bytes and a piece: start, removed length, piece length.
    if (size < 3)
        return 0;
    const CodeLanguage& language = *languages()[data[0] % languages().size()];
    const size_t documentLength = std::min<size_t>((size_t(data[1]) << 8 | data[2]), size - 3);
    const char* bytes = reinterpret_cast<const char*>(data);
    HighlightLimits limits;
    limits.parseBudget = std::chrono::milliseconds(2000);
    // Every other input reparses its edits in sections of a few top-level items.
    if ((data[0] / languages().size()) % 2) {
        limits.sectionThreshold = 0;
        limits.sectionMargin = 16;
    }
    // Two highlighters given the same edits: the second still holds the text before each one.
    Highlighter incremental(language, *model(), limits);
    Highlighter before(language, *model(), limits);
    const QByteArray document(bytes + 3, qsizetype(documentLength));
    if (!incremental.setText(document) || !before.setText(document))
        return 0;
    size_t at = 3 + documentLength;
    int edits = 0;
    while (at + 4 <= size && edits++ < 16) {
        const uint32_t textSize = uint32_t(incremental.text().size());
        const uint32_t start = textSize ? (uint32_t(data[at]) << 8 | data[at + 1]) % (textSize + 1) : 0;
        const uint32_t removed = std::min<uint32_t>(data[at + 2] % 16, textSize - start);
        const size_t pieceLength = std::min<size_t>(data[at + 3] % 16, size - at - 4);
        const QByteArrayView piece(bytes + at + 4, qsizetype(pieceLength));
        at += 4 + pieceLength;
        const QList<ByteRange> changed = incremental.edit(start, start + removed, piece);
        if (!incremental.isCurrent())
            return 0;
        const uint32_t end = uint32_t(incremental.text().size());
        const uint32_t inserted = start + uint32_t(pieceLength);
        // The bytes between the answered ranges, each side of the edit on its own, against the
        // same bytes before it.
        uint32_t from = 0;
        auto compareUpTo = [&](uint32_t to) {
            for (uint32_t a = from, b; a < to; a = b) {
                b = a < start ? std::min(to, start) : to;
                check(b <= start || a >= inserted);
                const uint32_t shift = a < start ? 0 : removed - uint32_t(pieceLength);
                QList<HighlightRun> old = before.runs(a + shift, b + shift);
                for (HighlightRun& run : old) {
                    run.start -= shift;
                    run.end -= shift;
                }
                check(incremental.runs(a, b) == old);
            }
        };
        for (const ByteRange& range : changed) {
            check(range.start <= range.end && range.end <= end && range.start >= from);
            compareUpTo(range.start);
            from = range.end;
        }
        compareUpTo(end);
        before.edit(start, start + removed, piece);
        if (!before.isCurrent())
            return 0;
        Highlighter fresh(language, *model(), limits);
        if (!fresh.setText(incremental.text()))
            return 0;
        if (!incremental.hasErrors() && !fresh.hasErrors())
            check(incremental.captures(0, end) == fresh.captures(0, end));
        for (const HighlightRun& run : incremental.runs(0, end))
            check(run.start < run.end && run.end <= end);
    }
    return 0;
}

} // namespace highlight_fuzz
