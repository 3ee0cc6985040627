// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/palette/CommandPalette.h"

#include "domain/project/Project.h"
#include "services/localization/UIText.h"
#include "services/project/FileTree.h"
#include "ui/palette/PaletteHost.h"
#include "ui/palette/PaletteMatch.h"

#include <QtCore/QChar>
#include <QtCore/QUrl>

#include <algorithm>
#include <limits>

namespace wexly {

namespace {

using Item = CommandPalette::Item;
using Section = CommandPalette::Section;

// Turns the typed query and the state read from the host into palette rows, each carrying a
// closure that runs it. The line, symbol and project symbol builders first check whether they have
// anything to list and answer a single inert row explaining the state if not. Otherwise they score
// and order candidates through the matcher and the ranking helper, then build rows for the kept
// ones only. The helpers in the unnamed namespace parse and trim typed text and saturate
// arithmetic, because positions and numbers come from outside. Positions from the host and from
// language servers count from zero, while rows and jumps count from one, so a saturating 1 is
// added on the way out.
const QString noEditorTitle = UIText::l(QStringLiteral("エディタで本文を選んでから使えます"));
const QString noticeSymbol = QStringLiteral("exclamationmark.circle");
const QString loadingSymbol = QStringLiteral("hourglass");
const QString lineSymbol = QStringLiteral("arrow.down.to.line");

// Numbers from language servers and typed queries may be anything: arithmetic saturates.
qint64 plus(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // An addition overflows only when both operands have the same sign, so the sign of b alone
    // tells which end to saturate to: the largest value plus 1 stays the largest value.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

qint64 minus(qint64 a, qint64 b)
{
    qint64 difference = 0;
    // A subtraction overflows only when the signs differ, so a negative b means the true result is
    // too large and a positive b that it is too small.
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return difference;
}

// An entry that explains a state and does nothing.
Item notice(const char* id, const QString& title, const QString& symbol, Section section)
{
    // The action is an empty lambda rather than an empty std::function, since calling the latter
    // would throw when the row is run.
    return {QString::fromLatin1(id), section, title, std::nullopt, symbol, std::nullopt, [] {}};
}

// Tab and the Unicode space separators, which include the no-break space and the full-width space
// U+3000. Line breaks are control or line separator characters and do not count.
bool isWhiteSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedBy(const QString& text, bool (*trims)(QChar))
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && trims(text[begin]))
        ++begin;
    // The end stops at begin, so a text made up of trimmed characters alone gives an empty slice
    // and not a negative length.
    while (end > begin && trims(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// A decimal integer as typed: an optional sign and ASCII digits only, within 64 bits.
std::optional<qint64> decimal(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Catches both an empty text and a lone sign, which would otherwise be read as 0.
    if (i == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // For "42" the value runs 0, -4, -42 and is negated at the end.
        const int digit = c - u'0';
        // Accumulated negatively, so that the smallest value fits too.
        if (__builtin_mul_overflow(value, 10, &value) || __builtin_sub_overflow(value, digit, &value))
            return std::nullopt;
    }
    if (negative)
        return value;
    // The smallest value has no positive counterpart in 64 bits, so 9223372036854775808 without a
    // minus sign is refused here, while with one it was returned above.
    if (value == std::numeric_limits<qint64>::min())
        return std::nullopt;
    return -value;
}

// The pieces of a line query between colons (whole characters only: a colon carrying a
// combining mark is no separator), empty pieces dropped.
QList<QStringView> linePieces(QStringView text)
{
    // The pieces are views into the given text, so the caller must keep that text alive while it
    // uses them. "12::5" gives "12" and "5".
    const QList<qsizetype> bounds = PaletteMatch::characterBoundaries(text);
    QList<QStringView> pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i + 1 < bounds.size(); ++i) {
        // A separator is a character exactly one code unit long; a colon with a combining mark
        // spans more units and stays inside its piece.
        if (bounds[i + 1] - bounds[i] == 1 && text[bounds[i]] == u':') {
            if (bounds[i] > start)
                pieces.append(text.sliced(start, bounds[i] - start));
            start = bounds[i + 1];
        }
    }
    if (text.size() > start)
        pieces.append(text.sliced(start));
    return pieces;
}

QStringView trimmedPiece(QStringView piece)
{
    while (!piece.isEmpty() && isWhiteSpace(piece.front()))
        piece = piece.sliced(1);
    while (!piece.isEmpty() && isWhiteSpace(piece.back()))
        piece.chop(1);
    return piece;
}

// The last component of a path, trailing slashes ignored; "/" for the root.
QString lastPathComponent(const QString& path)
{
    qsizetype end = path.size();
    while (end > 0 && path[end - 1] == u'/')
        --end;
    if (end == 0)
        return path.isEmpty() ? QString() : QStringLiteral("/");
    // The search starts at the last character kept, so for "/a/b//" end is 4, the slash found is
    // at 2 and the result is "b". Without any slash the index is -1 and the slice below takes the
    // text from its start.
    const qsizetype slash = path.lastIndexOf(u'/', end - 1);
    return path.sliced(slash + 1, end - slash - 1);
}

// Stable ranking by a key, higher first, of at most `limit` of the first `count` positions.
template <typename Key>
QList<qsizetype> ranked(qsizetype count, qsizetype limit, const Key& key)
{
    QList<qsizetype> order;
    order.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        order.append(i);
    // Equal keys fall back to the position, which makes the order total; std::partial_sort is not
    // stable by itself. The key is called for every comparison, so callers pass a lookup into
    // scores computed beforehand.
    const auto before = [&](qsizetype a, qsizetype b) {
        const auto ka = key(a), kb = key(b);
        return ka != kb ? ka > kb : a < b;
    };
    const qsizetype kept = std::min(limit, count);
    std::partial_sort(order.begin(), order.begin() + kept, order.end(), before);
    order.resize(kept);
    return order;
}

// The declaration order of the enumerators is the order in which sections appear in query results,
// so reordering them reorders the list.
int sectionRank(Section section)
{
    return int(section);
}

} // namespace

QString CommandPalette::rawValue(Section section)
{
    switch (section) {
    case Section::ai:
        return QStringLiteral("AI");
    case Section::boards:
        return QStringLiteral("ボード");
    case Section::files:
        return QStringLiteral("ファイル");
    case Section::commands:
        return QStringLiteral("コマンド");
    case Section::lines:
        return QStringLiteral("行");
    case Section::symbols:
        return QStringLiteral("記号");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

// The inverse of rawValue, found by trying each section. A new section must be added to this list
// by hand, or its raw value gives nothing.
std::optional<CommandPalette::Section> CommandPalette::section(QStringView rawValue)
{
    for (const Section s : {Section::ai, Section::boards, Section::files, Section::commands, Section::lines,
                            Section::symbols}) {
        if (rawValue == CommandPalette::rawValue(s))
            return s;
    }
    return std::nullopt;
}

QString CommandPalette::label(Section section)
{
    if (section != Section::lines)
        return UIText::l(rawValue(section));
    const QString key = QStringLiteral("palette.section.lines");
    const QString text = UIText::l(key);
    // A lookup that hands back the key itself is taken as having no text for it, and the raw value
    // is shown instead of the key.
    return text == key ? rawValue(section) : text;
}

QString CommandPalette::trimmedQuery(const QString& query)
{
    return trimmedBy(query, isWhiteSpace);
}

QString CommandPalette::normalizedQuery(const QString& query)
{
    return trimmedQuery(query).toLower();
}

// Builds a matcher for one comparison; the list builders make one matcher and reuse it for all
// their entries.
std::optional<int> CommandPalette::score(QStringView query, QStringView text)
{
    return PaletteMatch::Query(query.toString()).scoreText(text);
}

QList<CommandPalette::Item> CommandPalette::filteredAll(const QList<Item>& items, const QString& query)
{
    const QString normalized = normalizedQuery(query);
    QList<Item> result;
    // A query of spaces alone lands here too. Files are collected apart so that they end up after
    // every other entry, wherever they stood in the given list.
    if (normalized.isEmpty()) {
        QList<Item> files;
        for (const Item& item : items) {
            if (item.section != Section::files)
                result.append(item);
            else if (files.size() < emptyQueryFiles)
                files.append(item);
        }
        result.append(files);
        return result;
    }
    const PaletteMatch::Query matcher(normalized);
    struct Hit {
        qsizetype index;
        int rank;
        int score;
    };
    // Hits hold an index instead of a copy of the entry, so sorting moves small values and only
    // the kept entries are copied.
    std::vector<Hit> hits;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        const auto score = matcher.scoreEntry(item.title, item.subtitle ? QStringView(*item.subtitle) : QStringView());
        if (score)
            hits.push_back({i, sectionRank(item.section), *score});
    }
    // Section first, then score, then the list order: a total order, so a partial sort keeps
    // exactly what a stable sort would put first.
    const auto kept = std::min<qsizetype>(queryLimit, qsizetype(hits.size()));
    // The section outweighs the score: a board scoring 10 stands before a file scoring 90, and 60
    // hits among the sections before files leave no room for a file.
    std::partial_sort(hits.begin(), hits.begin() + kept, hits.end(), [](const Hit& a, const Hit& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.score != b.score)
            return a.score > b.score;
        return a.index < b.index;
    });
    result.reserve(kept);
    for (qsizetype i = 0; i < kept; ++i)
        result.append(items[hits[size_t(i)].index]);
    return result;
}

QList<CommandPalette::Item> CommandPalette::lineItems() const
{
    const auto path = m_host->activeTabPath();
    const auto editor = path ? m_host->activeEditor() : std::nullopt;
    if (!editor)
        return {notice("line:none", noEditorTitle, noticeSymbol, Section::lines)};

    const qint64 lineCount = editor->lineCount;
    const QString cursorText = editor->cursor ? UIText::l(QStringLiteral("今 %lld:%lld"),
                                                          {plus(editor->cursor->line, 1), plus(editor->cursor->character, 1)})
                                              : QString();

    // Leading and trailing colons go as well as spaces, so ":42" and "42:" both read as 42. The
    // pieces below point into this string.
    const QString text = trimmedBy(query, [](QChar c) { return c == u' ' || c == u':'; });
    const QList<QStringView> pieces = linePieces(text);
    const auto first = pieces.isEmpty() ? std::nullopt : decimal(trimmedPiece(pieces[0]));
    // Covers an empty query and a first piece that is no number or does not fit 64 bits; the hint
    // row names the valid range and the cursor's place.
    if (!first) {
        return {{QStringLiteral("line:hint"), Section::lines, UIText::l(QStringLiteral("行番号を入力（1〜%lld）"), {lineCount}),
                 cursorText, lineSymbol, std::nullopt, [] {}}};
    }
    // In a file of 100 lines, 250 becomes 100 and -3 becomes 1. The lower bound on lineCount keeps
    // the result at 1 even when the count is 0.
    const qint64 line = std::min(std::max(*first, qint64(1)), std::max(lineCount, qint64(1)));
    const qint64 column = pieces.size() < 2 ? 1 : decimal(trimmedPiece(pieces[1])).value_or(1);

    QString title = UIText::l(QStringLiteral("%lld 行目"), {line});
    if (column >= 2)
        title += UIText::l(QStringLiteral("、%lld 文字目"), {column});
    title += UIText::l(QStringLiteral("へ移動"));
    // The closure captures the host pointer and not this, so the row does not depend on the
    // palette object, but the host must outlive it.
    PaletteHost* host = m_host;
    return {{QStringLiteral("line:") + QString::number(line) + u':' + QString::number(column), Section::lines, title,
             UIText::l(QStringLiteral("全 %lld 行　%@"), {lineCount, cursorText}), lineSymbol, QStringLiteral("↩"),
             [host, line, column] { host->goTo(line, column, 0); }}};
}

QList<CommandPalette::Item> CommandPalette::symbolItems() const
{
    if (!m_host->activeTabPath() || !m_host->activeEditor())
        return {notice("sym:none", noEditorTitle, noticeSymbol, Section::symbols)};
    // Tested before emptiness, because an unfilled list would otherwise be reported as a file
    // without symbols.
    if (!symbolsLoaded)
        return {notice("sym:loading", UIText::l(QStringLiteral("記号を読み込んでいます…")), loadingSymbol, Section::symbols)};
    if (symbols.isEmpty()) {
        return {notice("sym:empty",
                       m_host->activeLanguageHasServer()
                           ? UIText::l(QStringLiteral("記号がありません"))
                           : UIText::l(QStringLiteral("この言語では記号を出せません（言語サーバーがありません）")),
                       noticeSymbol, Section::symbols)};
    }

    const QString normalized = normalizedQuery(query);
    const PaletteMatch::Query matcher(normalized);
    QList<qsizetype> matching;
    QList<qsizetype> scores;
    for (qsizetype i = 0; i < symbols.size(); ++i) {
        // With nothing typed the scores are 0, -1, -2 and so on, and since higher ranks first, the
        // symbols keep their given order.
        std::optional<qsizetype> score = -i;
        if (!normalized.isEmpty())
            score = matcher.scoreText(symbols[i].name.toLower());
        if (!score)
            continue;
        // matching and scores grow together: a position in the ranking indexes both, and matching
        // turns it back into an index into symbols.
        matching.append(i);
        scores.append(*score);
    }
    const QList<qsizetype> order = ranked(matching.size(), symbolLimit, [&](qsizetype i) { return scores[i]; });

    QList<Item> items;
    items.reserve(order.size());
    PaletteHost* host = m_host;
    for (const qsizetype position : order) {
        const FlatSymbol& symbol = symbols[matching[position]];
        const LSPRange range = symbol.range;
        QString title = symbol.name;
        // Indentation shows nesting only while the given order is kept, since ranking separates
        // children from their parents. Two spaces per level up to four levels: a depth of 6 gets 8
        // spaces.
        if (normalized.isEmpty())
            title.prepend(QString(2 * std::clamp(symbol.depth, 0, 4), u' '));
        QStringList parts;
        if (symbol.detail)
            parts.append(*symbol.detail);
        if (symbol.container)
            parts.append(*symbol.container);
        // A range running backwards selects nothing.
        const qint64 length =
            range.start.line == range.end.line ? std::max(minus(range.end.character, range.start.character), qint64(0)) : 0;
        items.append({QStringLiteral("sym:") + QString::number(range.start.line) + u':' + QString::number(range.start.character) + u':' + symbol.name,
                      Section::symbols, title, parts.join(QStringLiteral(" · ")), icon(symbol.kind),
                      QString::number(plus(range.start.line, 1)), [host, range, length] {
                          host->goTo(plus(range.start.line, 1), plus(range.start.character, 1), length);
                      }});
    }
    return items;
}

QList<CommandPalette::Item> CommandPalette::projectSymbolItems() const
{
    if (!projectSymbolsLoaded)
        return {notice("psym:loading", UIText::l(QStringLiteral("記号を探しています…")), loadingSymbol, Section::symbols)};
    // The title tells three cases apart in this order: no server running yet, a query that found
    // nothing, and no query yet.
    if (projectSymbols.isEmpty()) {
        QString title;
        if (!m_host->languageServersStarted())
            title = UIText::l(QStringLiteral("言語サーバーがまだ起動していません（ファイルを開くと起動します）"));
        else if (!projectSymbolsQuery.isEmpty())
            title = QStringLiteral("見つかりません");
        else
            title = UIText::l(QStringLiteral("語を打つと探します"));
        return {notice("psym:empty", title, noticeSymbol, Section::symbols)};
    }

    // Ranks by the query the symbols were fetched for, not by the one now typed, which may already
    // be ahead of the answer.
    const QString lowered = projectSymbolsQuery.toLower();
    const PaletteMatch::Query matcher(lowered);
    // Symbols the matcher rejects follow every one it accepts, however low their scores.
    constexpr qint64 rejected = std::numeric_limits<qint64>::min();
    QList<qint64> ranks;
    ranks.reserve(projectSymbols.size());
    for (const ProjectSymbol& symbol : projectSymbols) {
        // Equal ranks leave the symbols in the order they were received.
        if (lowered.isEmpty()) {
            ranks.append(0);
            continue;
        }
        const auto score = matcher.scoreText(symbol.name.toLower());
        ranks.append(score ? qint64(*score) : rejected);
    }
    const QList<qsizetype> order = ranked(projectSymbols.size(), symbolLimit, [&](qsizetype i) { return ranks[i]; });

    const Project project = m_host->project();
    QList<Item> items;
    items.reserve(order.size());
    PaletteHost* host = m_host;
    for (const qsizetype position : order) {
        const ProjectSymbol& symbol = projectSymbols[position];
        const QUrl url(symbol.uri, QUrl::StrictMode);
        // An address that does not parse is shown as it stands, and its row does nothing when run.
        const bool parses = !symbol.uri.isEmpty() && url.isValid();
        QString location = symbol.uri;
        std::optional<QString> opens;
        if (parses) {
            // Decoding turns escapes such as %20 back into the characters of the real path, which
            // the comparison with the project needs.
            const QString path = url.path(QUrl::FullyDecoded);
            const auto relative = FileTree::relativeIfInside(path, project);
            // Outside the project only the file name is shown, but the full path is what gets
            // opened.
            location = relative ? *relative : lastPathComponent(path);
            // Other schemes still show a location, but opens stays empty and running the row has
            // no effect.
            if (url.isLocalFile())
                opens = relative ? *relative : path;
        }
        const LSPPosition start = symbol.range.start;
        items.append({QStringLiteral("psym:") + symbol.uri + u':' + QString::number(start.line) + u':' + symbol.name, Section::symbols,
                      symbol.name,
                      symbol.container ? *symbol.container + QStringLiteral(" · ") + location : location,
                      icon(symbol.kind), QString::number(plus(start.line, 1)), [host, opens, start] {
                          if (opens)
                              host->openFile(*opens, plus(start.line, 1), plus(start.character, 1), std::nullopt);
                      }});
    }
    return items;
}

// Related kinds share an icon; kinds not named here, such as strings or files, get the default
// one.
QString CommandPalette::icon(SymbolKind kind)
{
    switch (kind) {
    case SymbolKind::Module:
    case SymbolKind::Namespace:
    case SymbolKind::Package:
        return QStringLiteral("shippingbox");
    case SymbolKind::Class:
    case SymbolKind::Enum:
    case SymbolKind::Interface:
    case SymbolKind::Struct:
        return QStringLiteral("cube");
    case SymbolKind::Method:
    case SymbolKind::Constructor:
    case SymbolKind::Function:
        return QStringLiteral("function");
    case SymbolKind::Property:
    case SymbolKind::Field:
    case SymbolKind::Variable:
    case SymbolKind::Constant:
    case SymbolKind::EnumMember:
        return QStringLiteral("circle.grid.2x1");
    case SymbolKind::TypeParameter:
        return QStringLiteral("t.square");
    default:
        return QStringLiteral("number");
    }
}

} // namespace wexly
