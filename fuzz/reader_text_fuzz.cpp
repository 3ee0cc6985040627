// SPDX-License-Identifier: GPL-3.0-or-later
// The text functions that agents and project files reach: numbered reading, outlines,
// line splitting, the search matcher and preview excerpts. The first byte picks the outline
// family and the search options, the next 24 bytes give the reading bounds, and the rest is
// split at its first NUL into a query and a text. Each function's promise is checked.

#include "models/project/FileReferences.h"
#include "services/lsp/TextPositions.h"
#include "services/project/ProjectReader.h"
#include "services/search/LiteralFilter.h"
#include "services/search/ProjectSearch.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace reader_text_fuzz {

namespace {

// Aborts by itself instead of using assert, so the check also runs in builds that define NDEBUG,
// and stderr names the promise that failed.
void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// Copies eight bytes in the machine's own byte order and moves data and size past them; memcpy
// because the bytes may be unaligned. With fewer than eight left it returns 0 and takes nothing:
// if 10 bytes follow the flags, from gets 8, to and maxLines are 0, and the last 2 bytes stay for
// the query and text.
qint64 takeNumber(const uint8_t*& data, size_t& size)
{
    qint64 value = 0;
    if (size >= sizeof value) {
        std::memcpy(&value, data, sizeof value);
        data += sizeof value;
        size -= sizeof value;
    }
    return value;
}

} // namespace

int testOneInput(const uint8_t* data, size_t size)
{
    using namespace wexly;
    if (size < 1 || size > 4096)
        return 0;
    const uint8_t flags = data[0];
    ++data;
    --size;
    // All three numbers are taken whatever the flags say, so the split below starts at the same
    // offset. They go to read unclamped: negative, huge or with from beyond to.
    const qint64 from = takeNumber(data, size);
    const qint64 to = takeNumber(data, size);
    const qint64 maxLines = takeNumber(data, size);
    const QByteArray rest(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = rest.indexOf('\0');
    // Without a NUL the query is empty and everything is text. Only the first NUL splits, so later
    // ones stay in the text.
    const QString query = QString::fromUtf8(split < 0 ? QByteArray() : rest.left(split));
    const QString text = QString::fromUtf8(split < 0 ? rest : rest.mid(split + 1));

    // A final line feed opens one more, empty line: "a\nb\n" has 2 feeds and 3 lines, and an empty
    // text has 1.
    const qint64 lineFeeds = text.count(u'\n');
    const ProjectReader::Excerpt excerpt = ProjectReader::read(text, (flags & 1) ? std::optional(from) : std::nullopt,
                                                               (flags & 2) ? std::optional(to) : std::nullopt, maxLines);
    require(excerpt.total == lineFeeds + 1, "read counts every line");
    require(excerpt.shownFirst >= 1 && excerpt.shownFirst <= excerpt.shownLast && excerpt.shownLast <= excerpt.total,
            "read shows lines that exist");
    require(!excerpt.body.isEmpty(), "read never answers nothing");

    static const char* exts[] = {"swift", "ts", "py", "go", "rs", "kt", "rb", "php", "sql", "proto", "md", "txt"};
    // Shares bits 5 to 7 with the search options below, so family and options vary together: flags
    // 0x40 gives 16 % 12 = 4, "rs".
    const QString ext = QString::fromLatin1(exts[(flags >> 2) % (sizeof exts / sizeof *exts)]);
    const QList<ProjectReader::Symbol> symbols = ProjectReader::outline(text, ext);
    for (qsizetype i = 0; i < symbols.size(); ++i) {
        require(symbols[i].line >= 1 && symbols[i].line <= lineFeeds + 1, "symbols lie on lines of the text");
        require(i == 0 || symbols[i - 1].line <= symbols[i].line, "symbols come in line order");
    }

    const QList<QStringView> lines = TextPositions::lineContents(text);
    qsizetype joined = 0;
    for (QStringView line : lines) {
        require(!line.contains(u'\n') && !line.contains(u'\r'), "lines hold no breaks");
        joined += line.size();
    }
    require(joined <= text.size() && !lines.isEmpty(), "lines are pieces of the text");

    const ProjectSearch::Options options{bool(flags & 0x40), bool(flags & 0x80), bool(flags & 0x20)};
    if (const std::optional<ProjectSearch::Matcher> matcher = ProjectSearch::makeMatcher(query, options)) {
        const std::optional<ProjectSearch::LiteralFilter> filter = ProjectSearch::LiteralFilter::make(query, options);
        for (QStringView line : lines.mid(0, 8)) {
            qsizetype end = 0;
            const QList<ProjectSearch::TextRange> ranges = (*matcher)(line);
            for (const ProjectSearch::TextRange& range : ranges) {
                // Ranges may touch but not overlap: after location 3, length 2, the next may start
                // at 5 but not at 4.
                require(range.length > 0 && range.location >= end && range.location + range.length <= line.size(),
                        "matches are non-empty, in order and inside the line");
                end = range.location + range.length;
            }
            // The search passes over lines without the filter's text: a line with a match
            // must hold it.
            if (filter && !ranges.isEmpty()) {
                // The filter looks through UTF-8 bytes, while the matcher's ranges count UTF-16
                // units.
                const QByteArray bytes = line.toUtf8();
                require(filter->find(bytes, 0) >= 0, "every matching line holds the filter's text");
            }
        }
    }

    const FileReferences::Preview::Cut cut = FileReferences::Preview::excerptOf(text);
    require(cut.lineCount == lineFeeds + 1, "the excerpt counts every line");
    // 200 lines have 199 line feeds between them.
    require(cut.excerpt.count(u'\n') <= 199, "the excerpt keeps at most 200 lines");
    return 0;
}

} // namespace reader_text_fuzz
