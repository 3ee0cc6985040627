// SPDX-License-Identifier: GPL-3.0-or-later
#include "languages/Highlighter.h"

#include <QtCore/QRegularExpression>

#include <tree_sitter/api.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

namespace wexly {

namespace {

// Enough for any real document's fenced blocks and script tags; bounds what a hostile one costs.
constexpr std::size_t maxInjectionLayers = 4096;

// The moment a parse or a query has to stop. Tree-sitter hands it back through the untyped payload
// pointer of its progress callbacks, so the object must outlive the call or the cursor loop that
// uses it. The steady clock keeps a budget unaffected by changes of the system time.
struct Deadline {
    std::chrono::steady_clock::time_point end;
};

// Returning true cancels the parse: ts_parser_parse_with_options then gives no tree, and the
// parser holds its progress until it is resumed or reset.
bool pastDeadline(TSParseState* state)
{
    return std::chrono::steady_clock::now() > static_cast<Deadline*>(state->payload)->end;
}

// Returning true ends the search, so the loops over the cursor see no further match. What they
// took before that stays.
bool queryPastDeadline(TSQueryCursorState* state)
{
    return std::chrono::steady_clock::now() > static_cast<Deadline*>(state->payload)->end;
}

// Hands the parser the whole rest of the text in one piece: with 10 bytes and byte 4 it reports 6.
// Zero bytes read is how tree-sitter learns of the end. The pointer goes straight into the byte
// array, so the text must not change while a parse runs.
const char* readText(void* payload, uint32_t byte, TSPoint, uint32_t* bytesRead)
{
    const auto* text = static_cast<const QByteArray*>(payload);
    if (byte >= static_cast<uint32_t>(text->size())) {
        *bytesRead = 0;
        return "";
    }
    *bytesRead = static_cast<uint32_t>(text->size()) - byte;
    return text->constData() + byte;
}

void appendLineStarts(std::vector<uint32_t>& starts, const char* data, uint32_t size, uint32_t base)
{
    // An empty view may carry a null pointer, which memchr must not get.
    if (size == 0)
        return;
    for (const char* at = data; (at = static_cast<const char*>(std::memchr(at, '\n', data + size - at))); ++at)
        starts.push_back(base + uint32_t(at - data) + 1);
}

// A view into text without a copy, valid while text stays unchanged. Offsets past the end of the
// text are cut to it.
QByteArrayView nodeText(const QByteArray& text, TSNode node)
{
    const uint32_t start = std::min<uint32_t>(ts_node_start_byte(node), static_cast<uint32_t>(text.size()));
    // start is limited to the size first, because std::clamp needs its lower bound to be no
    // greater than the upper one.
    const uint32_t end = std::clamp<uint32_t>(ts_node_end_byte(node), start, static_cast<uint32_t>(text.size()));
    return QByteArrayView(text.constData() + start, end - start);
}

// Collects a range and drops a reversed one. An empty range stays, since a deletion leaves a point
// that still counts as a change. Overlaps are joined later, by normalized().
void mergeInto(QList<ByteRange>& ranges, ByteRange range)
{
    if (range.end < range.start)
        return;
    ranges.append(range);
}

// Sorts by start and joins ranges that overlap or touch: {5,8}, {0,3}, {3,4} become {0,4}, {5,8}.
// The result is ordered and disjoint.
QList<ByteRange> normalized(QList<ByteRange> ranges)
{
    std::sort(ranges.begin(), ranges.end(), [](ByteRange a, ByteRange b) { return a.start < b.start; });
    QList<ByteRange> merged;
    for (const ByteRange& range : ranges) {
        if (!merged.isEmpty() && range.start <= merged.back().end)
            merged.back().end = std::max(merged.back().end, range.end);
        else
            merged.append(range);
    }
    return merged;
}

} // namespace

// A predicate of a pattern, read once from the query.
struct Predicate {
    enum class Kind { eq, match, anyOf, hasAncestor };
    Kind kind = Kind::eq;
    // Set by a "not-" prefix. It flips the answer for a single node, before the answers of several
    // nodes are put together.
    bool negate = false;
    // Set by an "any-" prefix: one node of the capture that holds is enough, where otherwise all
    // its nodes must.
    bool any = false;
    uint32_t capture = 0;
    // Set when "eq?" compares with another capture; without it the comparison is with literal.
    std::optional<uint32_t> otherCapture;
    QByteArray literal;
    QRegularExpression regex;
    // The accepted texts for anyOf, the node type names for hasAncestor.
    QList<QByteArray> values;
};

// What the predicates and "set!" directives of one pattern say, stored at the pattern's index in
// the query.
struct PatternInfo {
    std::vector<Predicate> predicates;
    // The language a "set!" names. A language captured in the match itself takes its place.
    std::optional<QByteArray> injectionLanguage;
    // All matches of the pattern with the same language form one layer, parsed as one text with
    // gaps.
    bool combined = false;
    // Keeps the content node whole; otherwise the ranges of its named children are cut out of it.
    bool includeChildren = false;
};

// What is read from a language's query, held once per language in queries_. Layers keep plain
// pointers to it, which stay good while queries_ grows because its entries are allocated one by
// one. An entry whose query is null records that the language cannot be highlighted.
struct Highlighter::LayerQuery {
    TreeSitterLanguage language = TreeSitterLanguage::plainText;
    const TSLanguage* grammar = nullptr;
    const TSQuery* query = nullptr;
    std::vector<PatternInfo> patterns;
    std::vector<QString> captureNames;
    // Runs parallel to captureNames, both indexed by capture id. An empty group means the capture
    // paints nothing.
    std::vector<std::optional<HighlightGroup>> groups;
    std::optional<uint32_t> contentCapture;
    std::optional<uint32_t> languageCapture;
    // The query with only its injection patterns, null when the language injects nothing.
    const TSQuery* injections = nullptr;
    // The node types the injection patterns start at, when each starts at a node of one type:
    // only such nodes can begin an injection, so a search need not run the query over the rest.
    std::optional<std::vector<TSSymbol>> injectionRoots;
    // Whether an injection pattern joins its matches into one layer.
    bool combines = false;

    bool passes(const QByteArray& text, const TSQueryMatch& match) const;
};

// A syntax tree with the part of the text it covers. The document, its reparsed sections and the
// injected languages are all held as layers. A layer owns its tree, so code that takes the tree
// out must null the pointer, or it would be deleted twice.
struct Highlighter::Layer {
    TreeSitterLanguage language = TreeSitterLanguage::plainText;
    // Null in an injection that an edit reached; the layer then remains as a sign that something
    // was there.
    TSTree* tree = nullptr;
    // Empty for the document's own layer, which spans the whole text.
    std::vector<TSRange> ranges;
    // 0 for the document and its sections, one more than the host for an injection.
    int depth = 0;
    LayerQuery* query = nullptr;
    // The layer whose tree the injection was found in; null for the document's own.
    const Layer* host = nullptr;
    // What the injection's matches captured (the language's name with the content): a change
    // that meets none of it leaves the injection as it was.
    ByteRange matchExtent;

    ~Layer()
    {
        if (tree)
            ts_tree_delete(tree);
    }
    // Relies on ranges being ordered. From start() to end() a layer may have gaps that belong to
    // its host.
    uint32_t start() const { return ranges.empty() ? 0 : ranges.front().start_byte; }
    uint32_t end() const { return ranges.empty() ? UINT32_MAX : ranges.back().end_byte; }
};

namespace {

// The Lua patterns some queries use, as regular expressions: the classes after "%" and the lazy
// "-"; the rest of their syntax reads the same.
QString regexFromLuaPattern(const QByteArray& pattern)
{
    // Gives the class for the letter after "%". Inside brackets it comes without its own pair, so
    // "%d" becomes "[0-9]" while "[%d_]" becomes "[0-9_]". Punctuation falls to the default and
    // stands for itself, escaped: "%." gives "\.".
    auto classOf = [](char c, bool inSet) -> QString {
        QString inner;
        switch (c) {
        case 'a': inner = QStringLiteral("A-Za-z"); break;
        case 'd': inner = QStringLiteral("0-9"); break;
        case 'l': inner = QStringLiteral("a-z"); break;
        case 'u': inner = QStringLiteral("A-Z"); break;
        case 'w': inner = QStringLiteral("A-Za-z0-9"); break;
        case 'x': inner = QStringLiteral("A-Fa-f0-9"); break;
        case 's': inner = QStringLiteral("\\s"); break;
        case 'p': inner = QStringLiteral("\\p{P}\\p{S}"); break;
        case 'c': inner = QStringLiteral("\\x00-\\x1f"); break;
        default: return QRegularExpression::escape(QString(QChar::fromLatin1(c)));
        }
        return inSet ? inner : u'[' + inner + u']';
    };
    QString regex;
    bool inSet = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // A "%" at the very end has nothing to combine with and passes through as an ordinary
        // character.
        if (c == '%' && i + 1 < pattern.size()) {
            regex += classOf(pattern[++i], inSet);
        } else if (c == '[' && !inSet) {
            inSet = true;
            regex += u'[';
            if (i + 1 < pattern.size() && pattern[i + 1] == '^')
                regex += QChar::fromLatin1(pattern[++i]);
        } else if (c == ']' && inSet) {
            inSet = false;
            regex += u']';
        } else if (c == '-' && !inSet) {
            // Outside brackets "-" is the lazy repeat, so ".-" becomes ".*?". Inside brackets it
            // marks a span such as "A-Z" and is copied as it is.
            regex += QStringLiteral("*?");
        } else if (!inSet && (c == '{' || c == '}' || c == '|' || c == '\\')) {
            // These are plain characters in a Lua pattern but syntax in a regular expression.
            regex += u'\\';
            regex += QChar::fromLatin1(c);
        } else if (inSet && c == '\\') {
            regex += QStringLiteral("\\\\");
        } else {
            regex += QString::fromUtf8(&c, 1);
        }
    }
    return regex;
}

// Turns the query's tables into vectors indexed by capture id and pattern index, so that a match
// can be judged without asking the query again. The grammar and the query are borrowed, not owned.
std::unique_ptr<Highlighter::LayerQuery> readQuery(TreeSitterLanguage language, const TSLanguage* grammar,
                                                   const TSQuery* query)
{
    auto info = std::make_unique<Highlighter::LayerQuery>();
    info->language = language;
    info->grammar = grammar;
    info->query = query;
    const uint32_t captureCount = ts_query_capture_count(query);
    for (uint32_t i = 0; i < captureCount; ++i) {
        uint32_t length = 0;
        const char* name = ts_query_capture_name_for_id(query, i, &length);
        const QString text = QString::fromUtf8(name, length);
        info->captureNames.push_back(text);
        if (text == u"injection.content")
            info->contentCapture = i;
        if (text == u"injection.language")
            info->languageCapture = i;
        // Captures of our own conventions ("_name", "injection.*") and names no theme knows
        // style nothing.
        if (text.startsWith(u'_') || text.startsWith(u"injection.") || text.startsWith(u"local."))
            info->groups.push_back(std::nullopt);
        else
            info->groups.push_back(HighlightGroups::forCapture(text));
    }
    const uint32_t patternCount = ts_query_pattern_count(query);
    info->patterns.resize(patternCount);
    for (uint32_t pattern = 0; pattern < patternCount; ++pattern) {
        PatternInfo& patternInfo = info->patterns[pattern];
        uint32_t stepCount = 0;
        const TSQueryPredicateStep* steps = ts_query_predicates_for_pattern(query, pattern, &stepCount);
        auto stringOf = [&](const TSQueryPredicateStep& step) {
            uint32_t length = 0;
            const char* value = ts_query_string_value_for_id(query, step.value_id, &length);
            return QByteArray(value, length);
        };
        // The steps of a pattern's predicates lie in one flat array, with a Done step after each
        // predicate. begin marks the first step of the current one.
        uint32_t begin = 0;
        // Runs one past the last step so that a predicate without a closing Done is read too. For
        // (#eq? @a "x") the steps are string, capture, string, Done: i = 3 yields three arguments,
        // and i = 4 yields none and is skipped.
        for (uint32_t i = 0; i <= stepCount; ++i) {
            if (i < stepCount && steps[i].type != TSQueryPredicateStepTypeDone)
                continue;
            const TSQueryPredicateStep* args = steps + begin;
            const uint32_t count = i - begin;
            begin = i + 1;
            if (count == 0 || args[0].type != TSQueryPredicateStepTypeString)
                continue;
            QByteArray op = stringOf(args[0]);
            // A "set!" configures the pattern and does not filter matches, so it makes no
            // Predicate.
            if (op == "set!") {
                if (count >= 2 && args[1].type == TSQueryPredicateStepTypeString) {
                    const QByteArray key = stringOf(args[1]);
                    if (key == "injection.language" && count >= 3 && args[2].type == TSQueryPredicateStepTypeString)
                        patternInfo.injectionLanguage = stringOf(args[2]);
                    else if (key == "injection.combined")
                        patternInfo.combined = true;
                    else if (key == "injection.include-children")
                        patternInfo.includeChildren = true;
                }
                continue;
            }
            Predicate predicate;
            // "any-of?" begins like the prefix but is an operator of its own. The prefixes come
            // off in this order: "any-not-eq?" sets any, then negate, and leaves "eq?", while
            // "not-any-of?" loses its "not-" and leaves "any-of?".
            if (op.startsWith("any-") && op != "any-of?") {
                predicate.any = true;
                op = op.mid(4);
            }
            if (op.startsWith("not-")) {
                predicate.negate = true;
                op = op.mid(4);
            }
            // Each supported predicate needs a capture to test and at least one operand. One in
            // another form is dropped and filters nothing.
            if (count < 3 || args[1].type != TSQueryPredicateStepTypeCapture)
                continue;
            predicate.capture = args[1].value_id;
            if (op == "eq?") {
                predicate.kind = Predicate::Kind::eq;
                if (args[2].type == TSQueryPredicateStepTypeCapture)
                    predicate.otherCapture = args[2].value_id;
                else
                    predicate.literal = stringOf(args[2]);
            } else if (op == "match?" || op == "vim-match?" || op == "lua-match?") {
                if (args[2].type != TSQueryPredicateStepTypeString)
                    continue;
                predicate.kind = Predicate::Kind::match;
                const QByteArray pattern = stringOf(args[2]);
                // Compiled once here, because the expression runs for many nodes. "lua-match?"
                // alone needs translating.
                predicate.regex = QRegularExpression(op == "lua-match?" ? regexFromLuaPattern(pattern)
                                                                       : QString::fromUtf8(pattern));
            } else if (op == "has-ancestor?") {
                predicate.kind = Predicate::Kind::hasAncestor;
                for (uint32_t a = 2; a < count; ++a) {
                    if (args[a].type == TSQueryPredicateStepTypeString)
                        predicate.values.append(stringOf(args[a]));
                }
            } else if (op == "any-of?") {
                predicate.kind = Predicate::Kind::anyOf;
                for (uint32_t a = 2; a < count; ++a) {
                    if (args[a].type == TSQueryPredicateStepTypeString)
                        predicate.values.append(stringOf(args[a]));
                }
            } else {
                // Predicates of other editors' conventions do not filter.
                continue;
            }
            patternInfo.predicates.push_back(std::move(predicate));
        }
    }
    return info;
}

// Read from the query's own text, since the runtime does not tell a pattern's first node: none
// when an injection pattern starts with anything but one named, non-supertype node.
std::optional<std::vector<TSSymbol>> injectionRootsOf(const TSQuery* query, const TSLanguage* grammar,
                                                      const std::optional<QString>& source)
{
    // Pattern positions are byte offsets into the source the query was compiled from, so the text
    // given here must be that same source, in UTF-8.
    if (!source)
        return std::nullopt;
    const QByteArray text = source->toUtf8();
    const std::optional<uint32_t> content = TreeSitterModel::captureNamed(query, "injection.content");
    if (!content)
        return std::nullopt;
    std::vector<TSSymbol> roots;
    const auto size = uint32_t(text.size());
    for (uint32_t pattern = 0, count = ts_query_pattern_count(query); pattern < count; ++pattern) {
        // A pattern that cannot capture any content starts no injection, and its first node does
        // not matter.
        if (ts_query_capture_quantifier_for_id(query, pattern, *content) == TSQuantifierZero)
            continue;
        // An unrooted pattern matches a run of siblings and has no single node to start from.
        if (!ts_query_is_pattern_rooted(query, pattern))
            return std::nullopt;
        uint32_t at = ts_query_start_byte_for_pattern(query, pattern);
        // Steps over the opening parentheses to the first node's name: from "((script_element" it
        // reads script_element.
        while (at < size && (text[at] == '(' || std::isspace(static_cast<unsigned char>(text[at]))))
            ++at;
        uint32_t end = at;
        while (end < size && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
            ++end;
        // No name here means something like an alternation or a string, and a leading underscore
        // means a wildcard or a hidden node. Either could begin at several node types, so the
        // caller falls back to running the query over the whole tree.
        if (end == at || at >= size || text[at] == '_')
            return std::nullopt;
        const TSSymbol symbol = ts_language_symbol_for_name(grammar, text.constData() + at, end - at, true);
        // The name must be a visible named node of the grammar. Symbol 0 means that the grammar
        // does not know it, and a supertype stands for several node types that carry other
        // symbols.
        if (symbol == 0 || ts_language_symbol_type(grammar, symbol) != TSSymbolTypeRegular)
            return std::nullopt;
        roots.push_back(symbol);
    }
    return roots;
}

// Calls visit(node) for the nodes under root that meet [from, to], in document order.
template <typename Visit>
void eachNodeMeeting(TSNode root, uint32_t from, uint32_t to, Visit visit)
{
    // The cursor owns memory, which is why the loop below leaves by break and reaches the delete
    // at the end.
    TSTreeCursor cursor = ts_tree_cursor_new(root);
    for (;;) {
        const TSNode node = ts_tree_cursor_current_node(&cursor);
        // In this order no later node starts before this one.
        if (ts_node_start_byte(node) > to)
            break;
        // The bounds are inclusive, so a node that ends exactly at from is visited. The subtree of
        // a node that ends earlier is passed over whole.
        if (ts_node_end_byte(node) >= from) {
            visit(node);
            if (ts_tree_cursor_goto_first_child_for_byte(&cursor, from) >= 0)
                continue;
        }
        bool moved = false;
        // Climbs until some ancestor has a next sibling. The cursor cannot leave the node it was
        // made with, so climbing fails at root and the walk is over.
        while (!(moved = ts_tree_cursor_goto_next_sibling(&cursor)))
            if (!ts_tree_cursor_goto_parent(&cursor))
                break;
        if (!moved)
            break;
    }
    ts_tree_cursor_delete(&cursor);
}

// Answers for one node of the capture; LayerQuery::passes() combines the answers of several. match
// is needed just for "eq?" between two captures.
bool holds(const Predicate& predicate, const QByteArray& text, TSNode node, const TSQueryMatch& match)
{
    const QByteArrayView value = nodeText(text, node);
    bool result = false;
    switch (predicate.kind) {
    case Predicate::Kind::eq:
        if (predicate.otherCapture) {
            result = false;
            // Compares with the first node of the other capture. If that capture has no node in
            // this match the texts count as different, so "eq?" fails and "not-eq?" holds.
            for (uint16_t i = 0; i < match.capture_count; ++i) {
                if (match.captures[i].index == *predicate.otherCapture) {
                    result = value == nodeText(text, match.captures[i].node);
                    break;
                }
            }
        } else {
            result = value == QByteArrayView(predicate.literal);
        }
        break;
    case Predicate::Kind::match:
        // The expression may match anywhere in the node's text unless the pattern anchors itself.
        // An invalid expression matches nothing, so its negated form holds for any node.
        result = predicate.regex.isValid() && predicate.regex.match(QString::fromUtf8(value)).hasMatch();
        break;
    case Predicate::Kind::anyOf:
        result = std::any_of(predicate.values.begin(), predicate.values.end(),
                             [&](const QByteArray& candidate) { return value == QByteArrayView(candidate); });
        break;
    case Predicate::Kind::hasAncestor:
        // The node itself is not one of its ancestors. In an injected layer the climb ends at that
        // layer's root and does not go on into the host.
        for (TSNode parent = ts_node_parent(node); !ts_node_is_null(parent) && !result; parent = ts_node_parent(parent))
            result = predicate.values.contains(QByteArray(ts_node_type(parent)));
        break;
    }
    // Flips the result when the predicate is negated.
    return result != predicate.negate;
}

} // namespace

// A match passes when all the predicates of its pattern do. With captures a, b and c under one
// name, "eq?" needs all three to be equal to the operand and "any-eq?" needs one. The pattern
// index must belong to the query this LayerQuery was read from.
bool Highlighter::LayerQuery::passes(const QByteArray& text, const TSQueryMatch& match) const
{
    for (const Predicate& predicate : patterns[match.pattern_index].predicates) {
        bool sawNode = false;
        bool anyHeld = false;
        bool allHeld = true;
        for (uint16_t i = 0; i < match.capture_count; ++i) {
            if (match.captures[i].index != predicate.capture)
                continue;
            sawNode = true;
            if (holds(predicate, text, match.captures[i].node, match))
                anyHeld = true;
            else
                allHeld = false;
        }
        // A capture without nodes (an optional one left out) holds every predicate.
        if (sawNode && (predicate.any ? !anyHeld : !allHeld))
            return false;
    }
    return true;
}

Highlighter::Highlighter(const CodeLanguage& language, TreeSitterModel& model, HighlightLimits limits)
    : language_(language)
    , model_(model)
    , limits_(limits)
    , parser_(ts_parser_new())
{
}

// The parser is a C handle and has to be deleted by hand, while the layers delete their own trees.
Highlighter::~Highlighter()
{
    injections_.clear();
    sections_.clear();
    root_.reset();
    ts_parser_delete(parser_);
}

// Finds or makes the entry of a language. A failure is stored as an entry without a query, so the
// model is asked once per language and later calls return null at once. The pointer stays good as
// long as queries_ keeps the entry.
Highlighter::LayerQuery* Highlighter::queryFor(TreeSitterLanguage language)
{
    for (const auto& query : queries_) {
        if (query->language == language)
            return query->query ? query.get() : nullptr;
    }
    const CodeLanguage& entry = CodeLanguage::of(language);
    // An entry of another language does not count as a grammar for this one.
    const TSLanguage* grammar = entry.id == language ? entry.language() : nullptr;
    const TSQuery* query = grammar ? model_.query(language) : nullptr;
    if (!query) {
        auto none = std::make_unique<LayerQuery>();
        none->language = language;
        queries_.push_back(std::move(none));
        return nullptr;
    }
    auto info = readQuery(language, grammar, query);
    // Matches of this query are judged with the patterns and capture ids read from the full query,
    // so both must number their patterns and captures alike.
    info->injections = model_.injectionQuery(language);
    if (info->injections)
        info->injectionRoots = injectionRootsOf(info->injections, grammar, model_.source(entry));
    info->combines = std::any_of(info->patterns.begin(), info->patterns.end(),
                                 [](const PatternInfo& pattern) { return pattern.combined; });
    queries_.push_back(std::move(info));
    return queries_.back().get();
}

// The last line start not past offset gives the row, and the distance from it the column in bytes.
// With line starts 0, 5 and 9, offset 6 is row 1, column 1. lineStarts_ begins with 0, so stepping
// back from upper_bound stays inside the vector.
TSPoint Highlighter::pointOf(uint32_t offset) const
{
    const auto line = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset) - 1;
    return {uint32_t(line - lineStarts_.begin()), offset - *line};
}

// The whole document's tree, or null before a first parse succeeds. Inside a section it is out of
// date; treeAt() gives the tree that counts there.
const TSTree* Highlighter::tree() const
{
    return root_ ? root_->tree : nullptr;
}

QList<ByteRange> Highlighter::sections() const
{
    QList<ByteRange> ranges;
    for (const auto& section : sections_)
        ranges.append({section->start(), section->end()});
    return ranges;
}

// Ranges are half open, so the offset at a section's end already belongs to the document's tree or
// to the next section.
const TSTree* Highlighter::treeAt(uint32_t offset) const
{
    for (const auto& section : sections_) {
        if (section->start() <= offset && offset < section->end())
            return section->tree;
    }
    return root_ ? root_->tree : nullptr;
}

namespace {

// Whether [start, end) meets one of the sections (ordered, disjoint).
bool meetsSection(const std::vector<std::unique_ptr<Highlighter::Layer>>& sections, uint32_t start, uint32_t end)
{
    // Skips the sections that end at or before start; the first one left is the only candidate,
    // since later ones start further on. With sections [10,20) and [30,40), the range [20,30)
    // meets neither.
    const auto after = std::partition_point(sections.begin(), sections.end(),
                                            [&](const auto& section) { return section->end() <= start; });
    return after != sections.end() && (*after)->start() < end;
}

// Appends the line spans of tree's named nodes, outer before inner, but of none that skip(node)
// refuses nor of anything inside those.
template <typename Skip>
void appendFoldSpans(QList<LineSpan>& spans, const TSTree* tree, Skip skip)
{
    TSTreeCursor cursor = ts_tree_cursor_new(ts_tree_root_node(tree));
    // Depth first, into nodes that span lines only: one-line nodes hold nothing to fold.
    bool descend = ts_tree_cursor_goto_first_child(&cursor);
    // Goes to the child if the last step found one, else to the next sibling, else up to the
    // nearest ancestor that has one. The order matters: after a successful descent the cursor
    // already stands on the next node and must not move again.
    while (descend || ts_tree_cursor_goto_next_sibling(&cursor) || [&] {
        while (ts_tree_cursor_goto_parent(&cursor))
            if (ts_tree_cursor_goto_next_sibling(&cursor))
                return true;
        return false;
    }()) {
        const TSNode node = ts_tree_cursor_current_node(&cursor);
        // Leaving descend false is what keeps the walk out of a refused node's children.
        if (skip(node)) {
            descend = false;
            continue;
        }
        const uint32_t first = ts_node_start_point(node).row, last = ts_node_end_point(node).row;
        const bool spansLines = last > first;
        // Nested nodes over the same lines would offer the same fold twice, so a span equal to the
        // last one is dropped: a wrapper and its body, both from row 3 to row 7, give one entry.
        if (spansLines && ts_node_is_named(node) && (spans.isEmpty() || spans.back() != LineSpan{first, last}))
            spans.append({first, last});
        // The cursor moves into the children as a side effect of this test, and only for a node of
        // several lines.
        descend = spansLines && ts_tree_cursor_goto_first_child(&cursor);
    }
    ts_tree_cursor_delete(&cursor);
}

} // namespace

// Gives nothing while a parse is unfinished, since the rows would not fit the text.
QList<LineSpan> Highlighter::foldSpans() const
{
    QList<LineSpan> spans;
    if (!current_ || !root_ || !root_->tree)
        return spans;
    // The document's tree outside the sections and each section's own inside it, in document order.
    std::size_t next = 0;
    // Adds the spans of the sections that start at or before offset. next moves forward only, so
    // each section is added once however many nodes ask.
    auto sectionsBefore = [&](uint32_t offset) {
        for (; next < sections_.size() && sections_[next]->start() <= offset; ++next)
            appendFoldSpans(spans, sections_[next]->tree, [](TSNode) { return false; });
    };
    // The refusal test also drives the merge: it sees the nodes in document order, and before
    // judging one it adds the sections that come first. Nodes that meet a section are refused,
    // because the section's own tree describes that text.
    appendFoldSpans(spans, root_->tree, [&](TSNode node) {
        if (sections_.empty())
            return false;
        const uint32_t start = ts_node_start_byte(node);
        sectionsBefore(start);
        return meetsSection(sections_, start, ts_node_end_byte(node));
    });
    // Adds the sections that come after the last node visited.
    sectionsBefore(UINT32_MAX);
    return spans;
}

// Parses nothing. The cast is there because looking up a query fills the cache, which does not
// change the answer.
bool Highlighter::canHighlight() const
{
    return const_cast<Highlighter*>(this)->queryFor(language_.id) != nullptr;
}

// Parses the whole text into root_. oldTree is null or a tree already moved along with the edits,
// from which tree-sitter takes over what did not change. When the budget runs out, root_ keeps its
// old tree and the parser its progress, so a further call with the same tree goes on from there.
bool Highlighter::parseRoot(TSTree* oldTree)
{
    LayerQuery* query = queryFor(language_.id);
    if (!query) {
        root_.reset();
        rootCurrent_ = false;
        return false;
    }
    Deadline deadline{std::chrono::steady_clock::now() + limits_.parseBudget};
    // Setting the language resets the parser: a parse that ran out of its budget goes on where
    // it stopped only while the parser keeps the root's language (a new text or an edit resets
    // it first). Started over in every slice, a large text would never be parsed.
    if (ts_parser_language(parser_) != query->grammar)
        ts_parser_set_language(parser_, query->grammar);
    // No ranges means the whole text. A parse of an injection or a section may have narrowed the
    // parser before.
    ts_parser_set_included_ranges(parser_, nullptr, 0);
    TSInput input{&text_, readText, TSInputEncodingUTF8, nullptr};
    TSParseOptions options{&deadline, pastDeadline};
    TSTree* tree = ts_parser_parse_with_options(parser_, oldTree, input, options);
    if (!tree) {
        rootCurrent_ = false;
        return false;
    }
    // The Layer object is made once and later parses replace just its tree. Injections remember
    // their host by its address, and buildInjections() compares that address with this object
    // after an edit.
    if (!root_) {
        root_ = std::make_unique<Layer>();
        root_->language = language_.id;
        root_->query = query;
    }
    // The old tree can go only now, because the parse above was still reading it.
    if (root_->tree && root_->tree != tree)
        ts_tree_delete(root_->tree);
    root_->tree = tree;
    // The whole tree is of the current text everywhere again.
    sections_.clear();
    rootCurrent_ = true;
    return true;
}

// Finds the injected languages of the document and then of each layer found, and parses them into
// injections_. A host is searched first and its finds are parsed afterwards; new layers go onto
// pending to be searched in turn. With onlyChanged, and when the conditions for restricted hold,
// injections of the document away from changed_ are taken over. Returns false when the parse
// budget runs out; the layers made by then are stored, but injectionsCurrent_ stays false.
bool Highlighter::buildInjections(bool onlyChanged)
{
    injections_.clear();
    injectionsCurrent_ = false;
    if (!root_ || !root_->tree)
        return false;
    // One parse budget for all injections together, not for each of them.
    Deadline deadline{std::chrono::steady_clock::now() + limits_.parseBudget};
    TSQueryCursor* cursor = ts_query_cursor_new();
    ts_query_cursor_set_match_limit(cursor, limits_.matchLimit);
    // Layers still to be searched, by plain pointer. made owns them, and its growth moves the
    // owning pointers but not the layers.
    std::vector<Layer*> pending{root_.get()};
    std::vector<std::unique_ptr<Layer>> made;
    parsedExtents_.clear();
    // Both ends are inclusive, so touching counts: a deletion at 5, the point {5,5}, meets the
    // range {5,9}. Text joined to the edge of an injection can change how it parses.
    auto meetsChange = [&](ByteRange range) {
        return std::any_of(changed_.begin(), changed_.end(),
                           [&](ByteRange change) { return change.start <= range.end && range.start <= change.end; });
    };
    // A tree of the old text serves when its language, depth and ranges are the same and no
    // byte of it changed.
    auto takeReusable = [&](TreeSitterLanguage language, int depth, const std::vector<TSRange>& ranges) -> TSTree* {
        for (auto& old : reusable_) {
            if (!old || !old->tree || old->language != language || old->depth != depth || old->ranges.size() != ranges.size())
                continue;
            bool same = true;
            for (std::size_t i = 0; i < ranges.size() && same; ++i)
                same = old->ranges[i].start_byte == ranges[i].start_byte && old->ranges[i].end_byte == ranges[i].end_byte;
            for (std::size_t i = 0; i < ranges.size() && same; ++i)
                same = !meetsChange({ranges[i].start_byte, ranges[i].end_byte});
            if (!same)
                continue;
            TSTree* tree = old->tree;
            // The layer gives up ownership. Its empty tree also tells reparse() that this
            // injection lives on and is not one that vanished.
            old->tree = nullptr;
            return tree;
        }
        return nullptr;
    };
    // The document's injections that no change met stay as they were, with everything found
    // inside them, and its query runs only where the text or the tree changed and over the
    // injections those changes met. Joined injections gather matches from the whole document,
    // so a language with them is searched whole.
    const bool restricted = onlyChanged && reusableComplete_ && root_->query && root_->query->injections &&
                            !root_->query->combines;
    // Indices into reusable_, which is not resized below, so they stay good while entries are
    // moved out.
    std::vector<std::size_t> kept;
    QList<ByteRange> scope = changed_;
    if (restricted) {
        // Layers whose tree an edit destroyed. An outer injection that has one of them inside
        // cannot stay as it was, even if the change missed its own matchExtent.
        std::vector<const Layer*> broken;
        for (const auto& old : reusable_) {
            if (old && !old->tree)
                broken.push_back(old.get());
        }
        auto holdsBroken = [&](const Layer* top) {
            return std::any_of(broken.begin(), broken.end(), [&](const Layer* layer) {
                // Climbs from the broken layer through its hosts until it meets top or runs out.
                while (layer && layer != top)
                    layer = layer->host;
                return layer == top;
            });
        };
        for (std::size_t i = 0; i < reusable_.size(); ++i) {
            const Layer* old = reusable_[i].get();
            // Only direct injections of the document are decided on here; deeper ones follow the
            // layer they were found in.
            if (!old || old->host != root_.get())
                continue;
            if (!meetsChange(old->matchExtent) && !holdsBroken(old))
                kept.push_back(i);
            else
                scope.append(old->matchExtent);
        }
        scope = normalized(scope);
    }
    // Moves an old layer and the layers found inside it into made, their trees as they are.
    auto keep = [&](std::size_t index) {
        // Works through the layers by host address. Moving the owning pointers leaves those
        // addresses as they were, and moved entries are null and so not met twice. The layers do
        // not go onto pending, because what was found inside them comes along.
        std::vector<const Layer*> hosts{reusable_[index].get()};
        made.push_back(std::move(reusable_[index]));
        while (!hosts.empty()) {
            const Layer* host = hosts.back();
            hosts.pop_back();
            for (auto& old : reusable_) {
                if (old && old->host == host) {
                    hosts.push_back(old.get());
                    made.push_back(std::move(old));
                }
            }
        }
    };
    bool complete = true;
    while (!pending.empty()) {
        Layer* host = pending.back();
        pending.pop_back();
        // The limit is the depth of the deepest layers: with 2, the document and the layers at
        // depth 1 are searched, and those at depth 2 are parsed but not searched.
        if (host->depth >= limits_.injectionDepth || !host->query || !host->query->injections)
            continue;
        LayerQuery& hostQuery = *host->query;
        struct Found {
            TreeSitterLanguage language;
            std::vector<TSRange> ranges;
            bool combined;
            uint32_t pattern;
            ByteRange extent;
        };
        std::vector<Found> found;
        // The matches found so far, when the query runs over more than one range.
        std::optional<std::set<std::tuple<uint32_t, uint32_t, uint32_t>>> seen;
        // The query budget starts anew for each host.
        Deadline queryDeadline{std::chrono::steady_clock::now() + limits_.queryBudget};
        const TSQueryCursorOptions queryOptions{&queryDeadline, queryPastDeadline};
        // Runs the injection query from one node and adds what it finds to found. It may run
        // several times for one host, which is why joined matches and repeated ones are looked up
        // in what was gathered before.
        auto search = [&](TSNode from) {
            ts_query_cursor_exec_with_options(cursor, hostQuery.injections, from, &queryOptions);
            TSQueryMatch match;
            while (ts_query_cursor_next_match(cursor, &match)) {
                const PatternInfo& pattern = hostQuery.patterns[match.pattern_index];
                if (!hostQuery.passes(text_, match))
                    continue;
                std::optional<QByteArray> name = pattern.injectionLanguage;
                std::vector<TSRange> ranges;
                // Starts reversed, so that the first capture sets both ends.
                ByteRange extent{UINT32_MAX, 0};
                for (uint16_t i = 0; i < match.capture_count; ++i) {
                    const TSQueryCapture& capture = match.captures[i];
                    extent.start = std::min(extent.start, ts_node_start_byte(capture.node));
                    extent.end = std::max(extent.end, ts_node_end_byte(capture.node));
                    // A language written in the text, such as the word after a Markdown fence,
                    // replaces the one fixed by the pattern.
                    if (hostQuery.languageCapture && capture.index == *hostQuery.languageCapture)
                        name = nodeText(text_, capture.node).toByteArray().trimmed();
                    if (!hostQuery.contentCapture || capture.index != *hostQuery.contentCapture)
                        continue;
                    const TSNode node = capture.node;
                    TSRange range{ts_node_start_point(node), ts_node_end_point(node), ts_node_start_byte(node),
                                  ts_node_end_byte(node)};
                    // Named children are the host's own structure (a template's substitutions) and
                    // stay out; anonymous ones are tokens the host saw inside the content (the
                    // backticks of a Markdown paragraph) and stay in.
                    if (!pattern.includeChildren) {
                        // Cuts the named children out of the content. Content [10,50) with a child
                        // [20,30) leaves [10,20) and [30,50); a child at the very start or end
                        // leaves no empty piece.
                        const uint32_t children = ts_node_named_child_count(node);
                        for (uint32_t c = 0; c < children; ++c) {
                            const TSNode child = ts_node_named_child(node, c);
                            if (ts_node_start_byte(child) > range.start_byte)
                                ranges.push_back({range.start_point, ts_node_start_point(child), range.start_byte,
                                                  ts_node_start_byte(child)});
                            range.start_byte = std::max(range.start_byte, ts_node_end_byte(child));
                            range.start_point = ts_node_end_point(child);
                        }
                    }
                    if (range.end_byte > range.start_byte)
                        ranges.push_back(range);
                }
                if (!name || ranges.empty())
                    continue;
                const std::optional<TreeSitterLanguage> language =
                    TreeSitterLanguages::fromRawValue(name->constData(), static_cast<std::size_t>(name->size()));
                // An unknown name, or a language without a usable query, makes no layer and the
                // text keeps the host's styling.
                if (!language || !queryFor(*language))
                    continue;
                if (pattern.combined) {
                    auto same = std::find_if(found.begin(), found.end(), [&](const Found& f) {
                        return f.combined && f.pattern == match.pattern_index && f.language == *language;
                    });
                    if (same != found.end()) {
                        same->ranges.insert(same->ranges.end(), ranges.begin(), ranges.end());
                        same->extent = {std::min(same->extent.start, extent.start), std::max(same->extent.end, extent.end)};
                        continue;
                    }
                } else if (seen && !seen->insert({match.pattern_index, ranges.front().start_byte, ranges.back().end_byte}).second) {
                    // Met again from a second changed range.
                    continue;
                }
                found.push_back({*language, std::move(ranges), pattern.combined, match.pattern_index, extent});
            }
        };
        // Only the document's own layer is searched in parts. The layers found in it are new or
        // were parsed from changed text, and are searched whole.
        if (restricted && host == root_.get()) {
            seen.emplace();
            const uint32_t size = static_cast<uint32_t>(text_.size());
            for (const ByteRange& range : std::as_const(scope)) {
                // A point (a deletion) still meets the nodes around it.
                const uint32_t from = range.start > 0 ? range.start - 1 : 0;
                // One byte is added on both sides, within the text. A deletion at 40 searches from
                // 39 to 41.
                const uint32_t to = std::min(size, std::max(range.end, range.start) + 1);
                if (!hostQuery.injectionRoots) {
                    ts_query_cursor_set_byte_range(cursor, from, to);
                    search(ts_tree_root_node(host->tree));
                    continue;
                }
                // A change that nests half the document anew meets every node of that half:
                // the query runs only from the nodes an injection can start at.
                const std::vector<TSSymbol>& roots = *hostQuery.injectionRoots;
                // The start node already limits the search. With the byte range open, a match that
                // begins at a changed node is found complete, even where its captures lie far from
                // the change.
                ts_query_cursor_set_byte_range(cursor, 0, UINT32_MAX);
                eachNodeMeeting(ts_tree_root_node(host->tree), from, to, [&](TSNode node) {
                    if (std::find(roots.begin(), roots.end(), ts_node_symbol(node)) != roots.end())
                        search(node);
                });
            }
            // The same cursor goes on to search the other hosts, which need the whole range.
            ts_query_cursor_set_byte_range(cursor, 0, UINT32_MAX);
            // An injection met again serves as a found one.
            for (std::size_t index : kept) {
                const Layer& old = *reusable_[index];
                // The same language over the same bytes is the same injection. Keeping it as well
                // would style that text twice; the found one gets the old tree back through
                // takeReusable().
                const bool again = std::any_of(found.begin(), found.end(), [&](const Found& f) {
                    return f.language == old.language && f.ranges.size() == old.ranges.size() &&
                           std::equal(f.ranges.begin(), f.ranges.end(), old.ranges.begin(),
                                      [](const TSRange& a, const TSRange& b) {
                                          return a.start_byte == b.start_byte && a.end_byte == b.end_byte;
                                      });
                });
                if (!again)
                    keep(index);
            }
        } else {
            search(ts_tree_root_node(host->tree));
        }
        for (Found& injection : found) {
            // Reaching the limit does not make the result incomplete. The remaining injections are
            // left out, and resume() does not try again for them.
            if (made.size() >= maxInjectionLayers)
                break;
            // Joined matches arrive in the order the query gave them, but the parser wants its
            // ranges ascending.
            std::sort(injection.ranges.begin(), injection.ranges.end(),
                      [](const TSRange& a, const TSRange& b) { return a.start_byte < b.start_byte; });
            // Included ranges must not overlap.
            std::vector<TSRange> disjoint;
            for (const TSRange& range : injection.ranges) {
                // Of two overlapping ranges the one that starts first stays: [10,40), [20,30),
                // [40,50) becomes [10,40), [40,50). Touching ranges are allowed.
                if (!disjoint.empty() && range.start_byte < disjoint.back().end_byte)
                    continue;
                disjoint.push_back(range);
            }
            // Not null here, because the search dropped languages without a query.
            LayerQuery* query = queryFor(injection.language);
            TSTree* tree = takeReusable(injection.language, host->depth + 1, disjoint);
            if (!tree) {
                ts_parser_set_language(parser_, query->grammar);
                // If the parser refuses the ranges this injection is left out and the others go
                // on.
                if (!ts_parser_set_included_ranges(parser_, disjoint.data(), static_cast<uint32_t>(disjoint.size())))
                    continue;
                TSInput input{&text_, readText, TSInputEncodingUTF8, nullptr};
                TSParseOptions options{&deadline, pastDeadline};
                tree = ts_parser_parse_with_options(parser_, nullptr, input, options);
                if (!tree) {
                    // Without the reset the parser would take the next parse for a continuation of
                    // this one, though it may be in another language and over other ranges.
                    ts_parser_reset(parser_);
                    complete = false;
                    break;
                }
                // Taken note of only for trees parsed anew, since a reused tree styles its text as
                // before. reparse() adds these extents to what changed.
                mergeInto(parsedExtents_, {disjoint.front().start_byte, disjoint.back().end_byte});
            }
            auto layer = std::make_unique<Layer>();
            layer->language = injection.language;
            layer->tree = tree;
            layer->ranges = std::move(disjoint);
            layer->depth = host->depth + 1;
            layer->query = query;
            layer->host = host;
            layer->matchExtent = injection.extent;
            // The pointer is taken before the layer moves into made, which owns it from then on.
            pending.push_back(layer.get());
            made.push_back(std::move(layer));
        }
        if (!complete)
            break;
    }
    // Leaves the parser free for the document, whose parse covers the whole text.
    ts_parser_set_included_ranges(parser_, nullptr, 0);
    ts_query_cursor_delete(cursor);
    // Outer layers come before inner ones and, at one depth, earlier before later. eachCapture()
    // visits them in this order.
    std::stable_sort(made.begin(), made.end(), [](const auto& a, const auto& b) {
        return a->depth != b->depth ? a->depth < b->depth : a->start() < b->start();
    });
    injections_ = std::move(made);
    injectionsCurrent_ = complete;
    return complete;
}

// Starts afresh with a new text: trees, line starts, sections and pending edits of the old one all
// go. Returns false when the language has no query or a budget ran out; in the second case
// resume() goes on with the work.
bool Highlighter::setText(QByteArray utf8)
{
    text_ = std::move(utf8);
    lineStarts_.assign(1, 0);
    edited_.clear();
    reusable_.clear();
    reusableComplete_ = false;
    appendLineStarts(lineStarts_, text_.constData(), uint32_t(text_.size()), 0);
    // A parse cut short by its budget was reading the old text and must not be continued on the
    // new one.
    ts_parser_reset(parser_);
    injections_.clear();
    sections_.clear();
    // The old tree goes, since nothing links it to the new text by edits. The root layer itself
    // stays.
    if (root_ && root_->tree) {
        ts_tree_delete(root_->tree);
        root_->tree = nullptr;
    }
    current_ = parseRoot(nullptr) && buildInjections();
    return current_;
}

QList<ByteRange> Highlighter::edit(uint32_t start, uint32_t oldEnd, QByteArrayView replacement)
{
    applyEdit(start, oldEnd, replacement);
    return reparse();
}

// Changes the text and moves all that was derived from it to the new offsets, without parsing.
// Several edits may follow one another before a reparse(), each given in offsets of the text as
// the previous one left it. Until that reparse nothing is current.
void Highlighter::applyEdit(uint32_t start, uint32_t oldEnd, QByteArrayView replacement)
{
    const uint32_t size = static_cast<uint32_t>(text_.size());
    // Offsets beyond the text are cut to its end, and an oldEnd before start makes a pure
    // insertion.
    start = std::min(start, size);
    oldEnd = std::clamp(oldEnd, start, size);
    TSInputEdit change{};
    change.start_byte = start;
    change.old_end_byte = oldEnd;
    change.new_end_byte = start + static_cast<uint32_t>(replacement.size());
    // Both old points must be read while lineStarts_ still describes the old text; the new end
    // point follows once it has been updated.
    change.start_point = pointOf(start);
    change.old_end_point = pointOf(oldEnd);
    text_.replace(start, oldEnd - start, replacement.toByteArray());
    // Signed, as the text may shrink: replacing [10,14) by 6 bytes gives 2, by nothing gives -4.
    const int64_t delta = int64_t(change.new_end_byte) - int64_t(oldEnd);
    {
        // The lines that began inside the replaced bytes go, those after them move, and the
        // replacement's own follow its start.
        const auto first = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), start);
        // Line starts after start and up to oldEnd go. In "ab\ncd\nef" with starts 0, 3 and 6,
        // replacing [1,4) by a newline drops 3, moves 6 to 4 and adds 2, which leaves 0, 2 and 4
        // for "a\nd\nef".
        const auto last = std::upper_bound(first, lineStarts_.end(), oldEnd);
        for (auto at = last; at != lineStarts_.end(); ++at)
            *at = uint32_t(int64_t(*at) + delta);
        std::vector<uint32_t> added;
        appendLineStarts(added, replacement.data(), uint32_t(replacement.size()), start);
        const auto from = lineStarts_.erase(first, last);
        lineStarts_.insert(from, added.begin(), added.end());
    }
    change.new_end_point = pointOf(change.new_end_byte);

    // An unfinished parse was of the old text; the next starts over from the edited tree.
    ts_parser_reset(parser_);
    if (root_ && root_->tree)
        ts_tree_edit(root_->tree, &change);
    // A section holds an edit inside it and moves past one before it. One that reaches its edge
    // widens it over the edit: the whole tree was never parsed again inside it, so the next
    // parse must take all of it into a new section or reparse the whole tree.
    for (const auto& section : sections_) {
        // A section covers one unbroken range.
        TSRange& range = section->ranges.front();
        if (range.end_byte < start)
            continue;
        if (range.start_byte > oldEnd)
            range.start_byte = uint32_t(int64_t(range.start_byte) + delta);
        else
            range.start_byte = std::min(range.start_byte, start);
        // For a section [100,200), replacing [150,160) by 5 bytes gives [100,195). Replacing
        // [190,210) by 5 bytes crosses the edge and also ends at 195, where the replacement ends.
        range.end_byte = range.end_byte > oldEnd ? uint32_t(int64_t(range.end_byte) + delta) : change.new_end_byte;
        // Points come from the updated line starts, so this has to follow both offset changes.
        range.start_point = pointOf(range.start_byte);
        range.end_point = pointOf(range.end_byte);
        ts_tree_edit(section->tree, &change);
    }
    // One whose bytes all went holds nothing to stand for.
    std::erase_if(sections_, [](const auto& section) { return section->start() >= section->end(); });
    // The edits not parsed yet move with this one.
    for (ByteRange& range : edited_) {
        // An end that fell inside the replaced bytes is spread over the replacement. With [10,20)
        // pending, replacing [15,30) by 2 bytes gives [10,17).
        range.start = range.start <= start ? range.start : range.start >= oldEnd ? uint32_t(range.start + delta) : start;
        range.end = range.end < start ? range.end : range.end >= oldEnd ? uint32_t(range.end + delta) : change.new_end_byte;
    }
    edited_.append({start, change.new_end_byte});
    // Injected trees the edit does not reach move with it and may serve again.
    if (current_)
        reusableComplete_ = true;
    for (auto& layer : injections_)
        reusable_.push_back(std::move(layer));
    injections_.clear();
    // The layers of earlier edits not yet parsed are in this list too, so their offsets keep up
    // with each new edit.
    for (auto& layer : reusable_) {
        ByteRange& extent = layer->matchExtent;
        extent.start = extent.start <= start ? extent.start : extent.start >= oldEnd ? uint32_t(extent.start + delta) : start;
        extent.end = extent.end < start ? extent.end : extent.end >= oldEnd ? uint32_t(extent.end + delta) : change.new_end_byte;
        if (!layer->tree)
            continue;
        bool reached = false;
        // An edit in a gap between two ranges does not reach the layer: the ranges before it stay
        // and those after it move. Touching a range counts as reaching it.
        for (TSRange& range : layer->ranges) {
            if (range.end_byte < start)
                continue;
            if (range.start_byte > oldEnd) {
                range.start_byte = uint32_t(int64_t(range.start_byte) + delta);
                range.end_byte = uint32_t(int64_t(range.end_byte) + delta);
            } else {
                reached = true;
            }
        }
        if (reached) {
            ts_tree_delete(layer->tree);
            // The layer stays in the list without a tree, which lets buildInjections() see which
            // outer injections lost something inside them.
            layer->tree = nullptr;
        } else {
            ts_tree_edit(layer->tree, &change);
        }
    }
    injectionsCurrent_ = false;
    current_ = false;
}

// Adds ranges, in offsets of the current text, to those the next reparse() reports as changed.
// They count as edits there, so resume() also parses again when they are all there is.
void Highlighter::carryChanged(const QList<ByteRange>& ranges)
{
    const uint32_t size = static_cast<uint32_t>(text_.size());
    for (const ByteRange& range : ranges)
        edited_.append({std::min(range.start, size), std::min(range.end, size)});
}

// Brings the trees up to date after applyEdit() and returns the ranges whose styling may differ.
// It tries a section first and then the whole text. An empty list is also returned when a budget
// ran out, so whether the highlighter is current has to be asked separately; resume() finishes the
// work.
QList<ByteRange> Highlighter::reparse()
{
    if (std::optional<QList<ByteRange>> changed = reparseSection())
        return *changed;
    TSTree* oldTree = root_ ? root_->tree : nullptr;
    // parseRoot() deletes the old tree once the new one is there, but the comparison below needs
    // both. A tree copy shares its nodes and costs little.
    TSTree* kept = oldTree ? ts_tree_copy(oldTree) : nullptr;
    const bool incremental = kept != nullptr;
    // The edits are used up here even if the parse fails, so that a following resume() continues
    // the parse and does not begin a new one.
    QList<ByteRange> changed = std::exchange(edited_, {});
    // The sections' trees are what was shown there, not the whole tree's.
    for (const auto& section : sections_)
        mergeInto(changed, {section->start(), section->end()});
    if (!parseRoot(oldTree)) {
        if (kept)
            ts_tree_delete(kept);
        // With the changes no longer known, old injections cannot be judged; the next build finds
        // them all afresh.
        reusable_.clear();
        reusableComplete_ = false;
        current_ = false;
        return {};
    }
    if (kept) {
        uint32_t count = 0;
        TSRange* ranges = ts_tree_get_changed_ranges(kept, root_->tree, &count);
        for (uint32_t i = 0; i < count; ++i)
            mergeInto(changed, {ranges[i].start_byte, ranges[i].end_byte});
        // Tree-sitter allocates this array with malloc and leaves it to the caller.
        std::free(ranges);
        ts_tree_delete(kept);
        // A node the edit falls inside keeps its place in the tree, so the changed ranges leave
        // it out; yet its styling may change all over it (a predicate reads its new text, or it
        // is now narrower than a capture around it).
        widenToCaptures(changed);
    } else {
        // With no earlier tree to compare with, all of the text counts as changed.
        mergeInto(changed, {0, static_cast<uint32_t>(text_.size())});
    }
    // What buildInjections() tests old injections against, so it has to be complete before that
    // call.
    changed_ = normalized(changed);
    current_ = buildInjections(incremental);
    // What was injected and is no more, and what was parsed anew.
    for (const auto& old : reusable_) {
        // A tree still here was taken by no injection: the text it covered falls back to its
        // host's styling.
        if (old && old->tree && !old->ranges.empty())
            mergeInto(changed, {old->start(), old->end()});
    }
    for (const ByteRange& extent : parsedExtents_)
        mergeInto(changed, extent);
    reusable_.clear();
    reusableComplete_ = false;
    changed_.clear();
    if (!current_)
        return {};
    return normalized(changed);
}

namespace {

// The start of a top-level item of top that ends at least margin bytes before offset and holds
// no syntax error, or 0 when there is none.
uint32_t itemStartBefore(TSNode top, uint32_t offset, uint32_t margin)
{
    if (offset <= margin)
        return 0;
    TSNode node = ts_node_first_child_for_byte(top, offset - margin);
    // With offset 1000 and margin 100 the search starts at the item around byte 900 and goes
    // backwards past items that reach byte 1000 or hold errors. Running out of items gives 0, the
    // start of the text.
    while (!ts_node_is_null(node) && (ts_node_end_byte(node) >= offset || ts_node_has_error(node)))
        node = ts_node_prev_sibling(node);
    return ts_node_is_null(node) ? 0 : ts_node_start_byte(node);
}

// The end of a top-level item of top that starts at least margin bytes after offset and holds
// no syntax error, or size when there is none.
uint32_t itemEndAfter(TSNode top, uint32_t offset, uint32_t margin, uint32_t size)
{
    // Compares by subtraction, so that offset + margin is formed only when it lies within the
    // text.
    if (offset >= size || size - offset <= margin)
        return size;
    TSNode node = ts_node_first_child_for_byte(top, offset + margin);
    while (!ts_node_is_null(node) && (ts_node_start_byte(node) <= offset || ts_node_has_error(node)))
        node = ts_node_next_sibling(node);
    return ts_node_is_null(node) ? size : ts_node_end_byte(node);
}

// Whether node is the item was, parsed the same way and without errors.
bool sameItem(TSNode node, TSNode was)
{
    // Offsets can be compared across the two trees because the older one was moved along with the
    // edits.
    return !ts_node_is_null(node) && !ts_node_is_null(was) && ts_node_symbol(node) == ts_node_symbol(was) &&
           ts_node_start_byte(node) == ts_node_start_byte(was) && ts_node_end_byte(node) == ts_node_end_byte(was) &&
           !ts_node_has_error(node) && !ts_node_has_error(was);
}

} // namespace

// Parses just a stretch of a large text around the edits and stores it as a section, which stands
// in for the whole tree there. No value means that the whole text has to be parsed; in that case
// edited_, root_ and the sections are as they were, so reparse() can go on as if this had not been
// tried.
std::optional<QList<ByteRange>> Highlighter::reparseSection()
{
    const auto size = static_cast<uint32_t>(text_.size());
    // Past so many, a whole reparse takes their place with one tree again.
    constexpr std::size_t maxSections = 256;
    // Needs a large text with a finished tree and a language that injects nothing, since
    // injections are searched in the document's tree and would miss what only a section knows. A
    // root that is itself an error has no items to set the edges by.
    if (edited_.isEmpty() || size <= limits_.sectionThreshold || sections_.size() >= maxSections || !root_ ||
        !root_->tree || !rootCurrent_ ||
        !root_->query || root_->query->injections || !reusable_.empty() ||
        ts_node_is_error(ts_tree_root_node(root_->tree)))
        return std::nullopt;
    // One range around all pending edits, even when they lie far apart.
    ByteRange edits{UINT32_MAX, 0};
    for (const ByteRange& range : std::as_const(edited_)) {
        edits.start = std::min(edits.start, range.start);
        edits.end = std::max(edits.end, range.end);
    }
    auto holding = std::find_if(sections_.begin(), sections_.end(), [&](const auto& section) {
        // Strictly inside, so that unchanged text remains at both edges to compare.
        return section->start() < edits.start && edits.end < section->end();
    });
    const TSNode top = ts_tree_root_node(root_->tree);
    // At least 1, because multiplying a margin of 0 would not widen the next attempt.
    uint32_t margin = std::max<uint32_t>(limits_.sectionMargin, 1);
    // The section that holds the edits first, then wider ones from the whole tree's items.
    for (int attempt = 0; attempt < 3; ++attempt) {
        uint32_t start = 0, end = 0;
        TSTree* old = nullptr;
        if (attempt == 0 && holding != sections_.end()) {
            start = (*holding)->start();
            end = (*holding)->end();
            old = (*holding)->tree;
        } else {
            start = itemStartBefore(top, edits.start, margin);
            end = itemEndAfter(top, edits.end, margin, size);
            margin *= 4;
            // Sections it meets join it.
            for (bool grew = true; grew;) {
                // Widening over one section can bring another into reach, so this repeats until
                // nothing grows. A stretch [150,260) with sections [100,180) and [250,300) becomes
                // [100,300).
                grew = false;
                for (const auto& section : sections_) {
                    if (section->start() < end && start < section->end() &&
                        (section->start() < start || section->end() > end)) {
                        start = std::min(start, section->start());
                        end = std::max(end, section->end());
                        grew = true;
                    }
                }
            }
            old = root_->tree;
        }
        // Not worth it past half the text; a whole reparse serves.
        if (end - start > size / 2)
            return std::nullopt;
        TSRange range{pointOf(start), pointOf(end), start, end};
        // Setting a language resets the parser, so it is done only when the language differs.
        if (ts_parser_language(parser_) != root_->query->grammar)
            ts_parser_set_language(parser_, root_->query->grammar);
        if (!ts_parser_set_included_ranges(parser_, &range, 1))
            return std::nullopt;
        Deadline deadline{std::chrono::steady_clock::now() + limits_.parseBudget};
        TSInput input{&text_, readText, TSInputEncodingUTF8, nullptr};
        TSParseOptions options{&deadline, pastDeadline};
        TSTree* tree = ts_parser_parse_with_options(parser_, old, input, options);
        ts_parser_set_included_ranges(parser_, nullptr, 0);
        if (!tree) {
            // The whole parse that follows must start from the beginning and not resume this
            // partial one.
            ts_parser_reset(parser_);
            return std::nullopt;
        }
        // Its first and last items as the trees that stood there had them: the edits did not
        // reach past its edges, so the whole text parses the same there. Else wider.
        const TSNode root = ts_tree_root_node(tree);
        const uint32_t count = ts_node_child_count(root);
        bool holds = !ts_node_is_error(root) && count > 0;
        // The edge at 0 needs no check, nor does the one at the end of the text, as there is
        // nothing beyond them that could parse differently.
        if (holds && start > 0) {
            const TSNode first = ts_node_child(root, 0);
            holds = ts_node_start_byte(first) == start &&
                    sameItem(first, ts_node_first_child_for_byte(ts_tree_root_node(treeAt(start)), start));
        }
        if (holds && end < size) {
            // end is exclusive, so the last item is looked up by the byte before it.
            const TSNode last = ts_node_child(root, count - 1);
            holds = ts_node_end_byte(last) == end &&
                    sameItem(last, ts_node_first_child_for_byte(ts_tree_root_node(treeAt(end - 1)), end - 1));
        }
        if (!holds) {
            // Nothing has been changed yet, so the next attempt can start from the same edits with
            // a wider stretch.
            ts_tree_delete(tree);
            continue;
        }
        QList<ByteRange> changed = std::exchange(edited_, {});
        uint32_t rangeCount = 0;
        TSRange* ranges = ts_tree_get_changed_ranges(old, tree, &rangeCount);
        for (uint32_t i = 0; i < rangeCount; ++i) {
            // The new tree holds nothing outside its stretch, so differences there say nothing
            // about the text and are cut off.
            const uint32_t from = std::max(start, ranges[i].start_byte), to = std::min(end, ranges[i].end_byte);
            if (from < to)
                mergeInto(changed, {from, to});
        }
        std::free(ranges);
        // The sections it takes the place of: what they showed may differ from the whole tree's.
        auto section = std::make_unique<Layer>();
        section->language = root_->language;
        section->query = root_->query;
        section->tree = tree;
        section->ranges = {range};
        // Sections that met the stretch were joined to it and so lie fully inside. Erasing them
        // deletes their trees, old among them on the first attempt, which is why the comparison
        // comes before.
        for (auto at = sections_.begin(); at != sections_.end();) {
            if ((*at)->start() < start || (*at)->end() > end) {
                ++at;
                continue;
            }
            if (old == root_->tree)
                mergeInto(changed, {(*at)->start(), (*at)->end()});
            at = sections_.erase(at);
        }
        // Keeps sections_ ordered and disjoint, as the searches by partition_point need.
        const auto place = std::partition_point(sections_.begin(), sections_.end(),
                                                [&](const auto& other) { return other->end() <= start; });
        sections_.insert(place, std::move(section));
        // Comes after the insertion, because it asks treeAt() for the tree and must get the new
        // section's.
        widenToCaptures(changed);
        changed_.clear();
        // Finds nothing, as the language injects nothing, but sets injectionsCurrent_ again.
        current_ = buildInjections();
        return normalized(changed);
    }
    return std::nullopt;
}

// Adds the full extent of each node captured around a change. Renaming Foo to foo leaves an
// identifier in its place, yet a predicate on its first letter now answers differently, so the
// whole node has to be styled again.
void Highlighter::widenToCaptures(QList<ByteRange>& changed) const
{
    if (!root_ || !root_->tree || !root_->query)
        return;
    const uint32_t size = static_cast<uint32_t>(text_.size());
    // A copy, because changed grows inside the loop and the added extents are not to be widened in
    // turn.
    const QList<ByteRange> edits = normalized(changed);
    TSQueryCursor* cursor = ts_query_cursor_new();
    ts_query_cursor_set_match_limit(cursor, limits_.matchLimit);
    Deadline queryDeadline{std::chrono::steady_clock::now() + limits_.queryBudget};
    const TSQueryCursorOptions queryOptions{&queryDeadline, queryPastDeadline};
    for (const ByteRange& edit : edits) {
        // With the nodes that end or start where the edit does: their extent changed too.
        const uint32_t from = edit.start > 0 ? edit.start - 1 : 0;
        const uint32_t to = std::min(edit.end + 1, size);
        if (from >= to)
            continue;
        ts_query_cursor_set_byte_range(cursor, from, to);
        ts_query_cursor_exec_with_options(cursor, root_->query->query, ts_tree_root_node(treeAt(edit.start)), &queryOptions);
        TSQueryMatch match;
        uint32_t index = 0;
        // Every capture, whatever its predicates say of the text before or after the edit.
        while (ts_query_cursor_next_capture(cursor, &match, &index)) {
            const TSNode node = match.captures[index].node;
            mergeInto(changed, {ts_node_start_byte(node), std::min(ts_node_end_byte(node), size)});
        }
    }
    ts_query_cursor_delete(cursor);
}

// Goes on after a budget ran out: pending edits first, then the document's parse, then the
// injections. Steps already finished are not repeated. Returns whether all is current, so it can
// be called until it gives true.
bool Highlighter::resume()
{
    if (!edited_.isEmpty()) {
        reparse();
        return current_;
    }
    // Passes the same old tree as the interrupted parse, which the parser needs in order to
    // continue.
    if (!rootCurrent_ && !parseRoot(root_ ? root_->tree : nullptr))
        return false;
    if (!injectionsCurrent_)
        buildInjections();
    current_ = rootCurrent_ && injectionsCurrent_;
    return current_;
}

bool Highlighter::hasErrors() const
{
    if (root_ && root_->tree && !sections_.empty()) {
        // The whole tree's items outside the sections, then the sections' trees.
        const TSNode top = ts_tree_root_node(root_->tree);
        if (ts_node_is_error(top))
            return true;
        bool found = false;
        TSTreeCursor cursor = ts_tree_cursor_new(top);
        for (bool more = ts_tree_cursor_goto_first_child(&cursor); more && !found;
             more = ts_tree_cursor_goto_next_sibling(&cursor)) {
            const TSNode node = ts_tree_cursor_current_node(&cursor);
            // An item that meets a section is passed over, because its errors may have been mended
            // in the section's newer tree.
            found = ts_node_has_error(node) && !meetsSection(sections_, ts_node_start_byte(node), ts_node_end_byte(node));
        }
        ts_tree_cursor_delete(&cursor);
        if (found || std::any_of(sections_.begin(), sections_.end(), [](const auto& section) {
                return ts_node_has_error(ts_tree_root_node(section->tree));
            }))
            return true;
    } else if (root_ && root_->tree && ts_node_has_error(ts_tree_root_node(root_->tree))) {
        return true;
    }
    return std::any_of(injections_.begin(), injections_.end(),
                       [](const auto& layer) { return ts_node_has_error(ts_tree_root_node(layer->tree)); });
}

// Plain copies, ordered by depth and then by start.
QList<InjectedLayer> Highlighter::injections() const
{
    QList<InjectedLayer> layers;
    for (const auto& layer : injections_) {
        InjectedLayer out{layer->language, layer->depth, {}};
        for (const TSRange& range : layer->ranges)
            out.ranges.append({range.start_byte, range.end_byte});
        layers.append(std::move(out));
    }
    return layers;
}

// Calls found for the captures with a group that meet [start, end): first the document's with its
// sections, then the injections from outer to inner. It gives nothing unless the trees are
// current. Extents are passed on whole and may reach beyond the asked range.
template <typename Found>
void Highlighter::eachCapture(uint32_t start, uint32_t end, Found found) const
{
    if (!current_ || !root_ || start >= end)
        return;
    TSQueryCursor* cursor = ts_query_cursor_new();
    ts_query_cursor_set_match_limit(cursor, limits_.matchLimit);
    Deadline queryDeadline{std::chrono::steady_clock::now() + limits_.queryBudget};
    const TSQueryCursorOptions queryOptions{&queryDeadline, queryPastDeadline};
    // Limits the search to what the asked range, the layer and the given bounds have in common.
    auto collect = [&](const Layer& layer, uint32_t lower = 0, uint32_t upper = UINT32_MAX) {
        const uint32_t from = std::max({start, layer.start(), lower});
        const uint32_t to = std::min({end, layer.end(), upper});
        if (from >= to || !layer.query)
            return;
        const LayerQuery& query = *layer.query;
        ts_query_cursor_set_byte_range(cursor, from, to);
        ts_query_cursor_exec_with_options(cursor, query.query, ts_tree_root_node(layer.tree), &queryOptions);
        TSQueryMatch match;
        uint32_t index = 0;
        while (ts_query_cursor_next_capture(cursor, &match, &index)) {
            const TSQueryCapture& capture = match.captures[index];
            // The group is checked first because it is cheap, while the predicates may run regular
            // expressions.
            if (!query.groups[capture.index] || !query.passes(text_, match))
                continue;
            const uint32_t captureStart = ts_node_start_byte(capture.node);
            const uint32_t captureEnd = ts_node_end_byte(capture.node);
            // A match that meets the range can also bring captures that lie outside it.
            if (captureEnd <= from || captureStart >= to)
                continue;
            found(layer, query, capture.index, captureStart, captureEnd, match.pattern_index);
        }
    };
    // The document's tree between its sections, and each section's over its range.
    uint32_t after = 0;
    for (const auto& section : sections_) {
        if (section->end() <= start || section->start() >= end)
            continue;
        // The document's tree is asked up to the section's start and takes over again at its end,
        // so the outdated part under the section is not read.
        collect(*root_, after, section->start());
        collect(*section);
        after = section->end();
    }
    collect(*root_, after);
    for (const auto& layer : injections_)
        collect(*layer);
    ts_query_cursor_delete(cursor);
}

QList<HighlightCapture> Highlighter::captures(uint32_t start, uint32_t end) const
{
    QList<HighlightCapture> result;
    eachCapture(start, end, [&](const Layer& layer, const LayerQuery& query, uint32_t capture, uint32_t from, uint32_t to, uint32_t pattern) {
        result.append({from, to, query.captureNames[capture], layer.language, layer.depth, pattern});
    });
    return result;
}

// Paints the captures over one another into one group per byte and reads off the runs. They are
// ordered, cover the asked range up to the end of the text without gaps, and neighbours differ in
// group.
QList<HighlightRun> Highlighter::runs(uint32_t start, uint32_t end) const
{
    QList<HighlightRun> result;
    end = std::min<uint32_t>(end, static_cast<uint32_t>(text_.size()));
    if (start >= end)
        return result;
    // What captures() gives, with the group read once per capture name rather than per capture.
    struct Painted {
        uint32_t start;
        uint32_t end;
        int depth;
        uint32_t pattern;
        HighlightGroup group;
    };
    std::vector<Painted> found;
    eachCapture(start, end, [&](const Layer& layer, const LayerQuery& query, uint32_t capture, uint32_t from, uint32_t to, uint32_t pattern) {
        // The group can be read without a check, since eachCapture() leaves out captures that have
        // none.
        found.push_back({from, to, layer.depth, pattern, *query.groups[capture]});
    });
    // What is painted last wins, so the stronger comes later: inner layers over outer, short
    // captures over long ones, and of equal lengths the earlier pattern. An escape [5,7) shows on
    // top of its string [0,20); if patterns 3 and 8 capture the same node, 8 is painted first and
    // 3 covers it.
    std::stable_sort(found.begin(), found.end(), [](const Painted& a, const Painted& b) {
        if (a.depth != b.depth)
            return a.depth < b.depth;
        const uint32_t lengthA = a.end - a.start;
        const uint32_t lengthB = b.end - b.start;
        if (lengthA != lengthB)
            return lengthA > lengthB;
        return a.pattern > b.pattern;
    });
    std::vector<HighlightGroup> painted(end - start, HighlightGroup::text);
    for (const Painted& capture : found) {
        // Captures may reach past the asked range, while painted holds that range alone, with
        // start at index 0.
        const uint32_t from = std::max(capture.start, start);
        const uint32_t to = std::min(capture.end, end);
        std::fill(painted.begin() + (from - start), painted.begin() + (to - start), capture.group);
    }
    for (uint32_t at = start; at < end;) {
        const HighlightGroup group = painted[at - start];
        uint32_t next = at + 1;
        // Joins equal neighbours: keywords on bytes 10 to 12 and text on 13 and 14 give {10,13}
        // and {13,15}.
        while (next < end && painted[next - start] == group)
            ++next;
        result.append({at, next, group});
        at = next;
    }
    return result;
}

} // namespace wexly
