// SPDX-License-Identifier: GPL-3.0-or-later
// A document in any language with a grammar, then a stream of edits: after each edit the
// incremental captures equal those of a fresh parse of the same text when neither holds a syntax
// error (the runtime's error recovery may settle otherwise), within the budget.

#include "languages/Highlighter.h"

#include <QtCore/QFileInfo>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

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

extern "C" int LLVMFuzzerInitialize(int*, char***)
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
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
    Highlighter incremental(language, *model(), limits);
    if (!incremental.setText(QByteArray(bytes + 3, qsizetype(documentLength))))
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
        incremental.edit(start, start + removed, piece);
        if (!incremental.isCurrent())
            return 0;
        Highlighter fresh(language, *model(), limits);
        if (!fresh.setText(incremental.text()))
            return 0;
        const uint32_t end = uint32_t(fresh.text().size());
        if (!incremental.hasErrors() && !fresh.hasErrors())
            check(incremental.captures(0, end) == fresh.captures(0, end));
        for (const HighlightRun& run : incremental.runs(0, end))
            check(run.start < run.end && run.end <= end);
    }
    return 0;
}
