// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary text as palette queries and as the names, ranges and addresses of language-server
// symbols. The matcher's code-unit shortcuts answer what its character definition answers;
// every list keeps its limits; every entry runs.
#include "domain/project/Project.h"
#include "ui/palette/CommandPalette.h"
#include "ui/palette/PaletteHost.h"
#include "ui/palette/PaletteMatch.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace palette_fuzz {

using namespace wexly;

namespace {

// Takes the line as an argument because __LINE__ written in here would name this function and not
// the check that failed.
void requireAt(bool condition, int line)
{
    if (!condition) {
        fprintf(stderr, "requirement failed at line %d\n", line);
        abort();
    }
}
#define require(condition) requireAt((condition), __LINE__)

// Numbers read from the input, cycling; some bit patterns stand for the extremes.
class Numbers {
public:
    Numbers(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    // Reads eight bytes, highest first, and wraps round at the end of the data, so a short input
    // repeats its bytes and the numbers never run out. Empty data returns early because the modulo
    // below would divide by zero.
    qint64 next()
    {
        if (m_size == 0)
            return 0;
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = bits << 8 | m_data[m_at++ % m_size];
        // The low four bits, from the last byte read, pick the case. A last byte of 0x13 gives 3,
        // so the other seven bytes become a number from 0 to 99: the shift clears the sign bit
        // first. The default case keeps all 64 bits and may be negative.
        switch (bits % 16) {
        case 0:
            return std::numeric_limits<qint64>::max();
        case 1:
            return std::numeric_limits<qint64>::min();
        case 2:
            return -1;
        case 3:
        case 4:
        case 5:
            return qint64(bits >> 8) % 100;
        default:
            return qint64(bits);
        }
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Both server answers come from one flag, so the palette sees servers either started and present
// for the active language, or neither.
class Host : public PaletteHost {
public:
    std::optional<PaletteEditor> editor;
    bool servers = false;

    Project project() const override { return Project{QStringLiteral("/tmp/palette-fuzz-project")}; }
    std::optional<QString> activeTabPath() const override { return QStringLiteral("a.txt"); }
    std::optional<PaletteEditor> activeEditor() const override { return editor; }
    bool activeLanguageHasServer() const override { return servers; }
    bool languageServersStarted() const override { return servers; }
};

QString text(const uint8_t* data, size_t size, bool utf16)
{
    // An odd last byte is dropped: 5 bytes give 2 code units. Text read this way can hold unpaired
    // surrogates, which decoding as UTF-8 would have replaced.
    if (utf16)
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Takes scoreByCharacters as the reference and holds the three other ways of scoring to it,
// including when there is no match at all. Texts are used in pairs, so of five texts the pairs 0-1
// and 2-3 are scored and the last is left out.
void checkScores(const QString& query, const QStringList& texts)
{
    const QString normalized = CommandPalette::normalizedQuery(query);
    const PaletteMatch::Query matcher(normalized);
    for (qsizetype i = 0; i + 1 < texts.size(); i += 2) {
        // scoreEntry gets the two texts apart and in their own case, yet must score as if they
        // were joined by one space and lowered.
        const QString lowered = (texts[i] + u' ' + texts[i + 1]).toLower();
        const std::optional<int> expected = PaletteMatch::scoreByCharacters(normalized, lowered);
        require(matcher.scoreEntry(texts[i], texts[i + 1]) == expected);
        require(matcher.scoreText(lowered) == expected);
        require(CommandPalette::score(normalized, lowered) == expected);
    }
}

void checkFilter(const QString& query, const QStringList& texts)
{
    QList<CommandPalette::Item> items;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // Lengths choose the section, so the input controls the mix: a text of 5 code units lands
        // in section 1.
        const auto section = CommandPalette::Section(texts[i].size() % 4);
        std::optional<QString> subtitle;
        // The next text doubles as subtitle only when its length is odd; the last text has none.
        if (i + 1 < texts.size() && texts[i + 1].size() % 2)
            subtitle = texts[i + 1];
        items.append({QString::number(i), section, texts[i], subtitle, QString(), std::nullopt, [] {}});
    }
    const QList<CommandPalette::Item> shown = CommandPalette::filteredAll(items, query);
    // Asks about the normalized query, so one that is not empty but normalizes to nothing belongs
    // here too. Nothing is filtered by text then, only files are cut to six: 10 items with 8 files
    // must show 10 - 8 + 6 = 8.
    if (CommandPalette::normalizedQuery(query).isEmpty()) {
        qsizetype files = 0;
        for (const auto& item : items)
            files += item.section == CommandPalette::Section::files;
        require(shown.size() == items.size() - files + std::min<qsizetype>(files, 6));
        return;
    }
    require(shown.size() <= 60);
    // Comparing neighbours is enough to prove that the sections come in ascending order, each as
    // one unbroken group.
    for (qsizetype i = 1; i < shown.size(); ++i)
        require(int(shown[i - 1].section) <= int(shown[i].section));
}

} // namespace

int testOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte holds flags: bit 0 picks UTF-16, bit 1 the servers, bit 2 a cursor. So 0x06
    // means UTF-8 with servers and a cursor. Numbers still reads this byte as data.
    const bool utf16 = data[0] & 1;
    const QString input = text(data + 1, size - 1, utf16);
    // Splitting yields at least one part even for empty input, so first() has something to return.
    // Without a separator the whole input is the query and there are no texts.
    const QStringList parts = input.split(QChar(0x1F));
    const QString query = parts.first();
    const QStringList texts = parts.mid(1);

    checkScores(query, texts);
    checkFilter(query, texts);

    Numbers numbers(data, size);
    Host host;
    host.servers = data[0] & 2;
    CommandPalette palette(host);
    palette.query = query;

    host.editor = PaletteEditor{numbers.next(), std::nullopt};
    if (data[0] & 4)
        host.editor->cursor = PaletteEditor::Cursor{numbers.next(), numbers.next(), numbers.next()};
    const QList<CommandPalette::Item> lines = palette.lineItems();
    require(lines.size() == 1 && lines[0].id.startsWith(u"line:"));
    lines[0].run();

    for (const QString& name : texts) {
        // Braced lists evaluate from left to right, so the same input fills the range with the
        // same numbers on every run. Nothing orders start before end.
        const LSPRange range{{numbers.next(), numbers.next()}, {numbers.next(), numbers.next()}};
        const auto kind = SymbolKind(int(numbers.next()));
        std::optional<QString> extra;
        // A name of 4 code units gets its first 2 as the extra text. A name of 1 gets an extra
        // that is present but empty, which differs from having none.
        if (name.size() % 3 == 1)
            extra = name.left(name.size() / 2);
        // The remainder keeps the sign, so the last field runs from -9 to 9.
        palette.symbols.append({name, extra, kind, extra, range, int(numbers.next() % 10)});
        palette.projectSymbols.append({name.right(8), kind, extra, name, range, QStringLiteral("s")});
    }
    palette.projectSymbolsQuery = CommandPalette::trimmedQuery(query);
    for (const bool loaded : {false, true}) {
        palette.symbolsLoaded = loaded;
        palette.projectSymbolsLoaded = loaded;
        const QList<CommandPalette::Item> symbols = palette.symbolItems();
        require(symbols.size() <= 200);
        // An empty list is allowed only when symbols are loaded and exist, which leaves a query
        // that matches none. While loading, or with no symbols, at least one row must show. The
        // project list below must have a row in either state.
        require(!symbols.isEmpty() || (loaded && !palette.symbols.isEmpty()));
        const QList<CommandPalette::Item> project = palette.projectSymbolItems();
        require(!project.isEmpty() && project.size() <= 200);
        for (const auto& item : symbols)
            item.run();
        for (const auto& item : project)
            item.run();
    }
    return 0;
}

} // namespace palette_fuzz
// The targets share compiles: the next file may use the name.
#undef require
