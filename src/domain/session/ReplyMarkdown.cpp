// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/session/ReplyMarkdown.h"

#include "domain/session/NamedEntities.h"

#include <QtCore/QHash>
#include <QtCore/QStringTokenizer>

#include <array>
#include <cstring>
#include <vector>

namespace wexly::ReplyMarkdown {

namespace {

// Splits Markdown text into blocks line by line, and turns the inline marks of a text into styled
// runs. Block parsing notes the last line start at which nothing was open, so that a longer text
// can be parsed on from there. Inline parsing passes once over the characters and builds a linked
// list of nodes, with a list of delimiters and a stack of brackets beside it. Link ends and the
// end of the text settle the emphasis marks, and a last walk over the nodes yields the runs.
bool isLineSpace(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

// Strips tabs and Unicode space separators (the no-break space among them) from both ends, a
// narrower set than QString::trimmed() takes.
QString trimmedLine(const QString& line)
{
    qsizetype from = 0;
    qsizetype to = line.size();
    while (from < to && isLineSpace(line[from]))
        ++from;
    while (to > from && isLineSpace(line[to - 1]))
        --to;
    return line.mid(from, to - from);
}

// The length of white space (one at least) from `at`, as "\\s+" matches it; 0 without.
qsizetype spaceRun(const QString& line, qsizetype at)
{
    qsizetype end = at;
    while (end < line.size() && line[end].isSpace())
        ++end;
    return end - at;
}

// The markers "^#{1,6}\\s+", "^[-*•]\\s+" and "^\\d+[.)]\\s+", matched by hand: the length of
// the match, 0 without one.
qsizetype headingMarker(const QString& line, int& level)
{
    qsizetype hashes = 0;
    // Counting stops at seven, enough to tell that the run is too long for a heading. "## Plan"
    // gives two hashes and one space, so the result is 3 and the level 2; "##Plan" gives 0 and
    // stays a paragraph.
    while (hashes < line.size() && hashes < 7 && line[hashes] == u'#')
        ++hashes;
    if (hashes == 0 || hashes > 6)
        return 0;
    const qsizetype space = spaceRun(line, hashes);
    level = int(hashes);
    return space ? hashes + space : 0;
}

// The white space after the mark is what tells a bullet from emphasis: "**bold** words" has a
// second star there, gives 0 and becomes a paragraph.
qsizetype bulletMarker(const QString& line)
{
    if (line.isEmpty() || !(line[0] == u'-' || line[0] == u'*' || line[0] == u'\u2022'))
        return 0;
    const qsizetype space = spaceRun(line, 1);
    return space ? 1 + space : 0;
}

// "12) tea" gives two digits, the mark and one space, so 4. The caller cuts off that much, and the
// number itself is not kept.
qsizetype numberMarker(const QString& line)
{
    qsizetype digits = 0;
    while (digits < line.size() && line[digits].isDigit())
        ++digits;
    if (digits == 0 || digits >= line.size() || (line[digits] != u'.' && line[digits] != u')'))
        return 0;
    const qsizetype space = spaceRun(line, digits + 1);
    return space ? digits + 1 + space : 0;
}

} // namespace

QList<Block> blocks(const QString& text)
{
    Resume resume;
    return blocks(QStringView(text), resume);
}

// Works on a copy of the list, so `before` stays as it was. parseOn() does the same in place.
QList<Block> blocksAfter(const QList<Block>& before, const Resume& from, const QString& text, Resume& resume)
{
    QList<Block> result = before;
    parseOn(result, from, text, resume);
    return result;
}

// Expects `text` to begin with the same characters, up to from.offset, as the text that `result`
// was parsed from. Only the sizes are checked.
void parseOn(QList<Block>& result, const Resume& from, QStringView text, Resume& resume)
{
    // A text shorter than the offset, or a list with fewer blocks than counted, cannot be a
    // continuation, so everything is parsed anew.
    if (from.offset > text.size() || from.blocks > result.size()) {
        resume = {};
        result = blocks(text, resume);
        return;
    }
    // A separate object keeps `from` readable until the end, even if the caller passes the same
    // one as `from` and `resume`.
    Resume tail;
    // Blocks past the resume point may have been unfinished, such as a paragraph that now has more
    // words, so they are dropped and parsed again.
    result.resize(from.blocks);
    result += blocks(text.sliced(from.offset), tail);
    // The tail counts from the start of the slice. With `from` at offset 10 after 2 blocks and a
    // tail of offset 5 and 1 block, the new point is offset 15 after 3 blocks.
    resume = {from.offset + tail.offset, from.blocks + tail.blocks};
}

// At most one of the three lists is filled at a time, since each kind of line flushes the others
// before it adds to its own. A fence flushes them all before code begins.
QList<Block> blocks(QStringView text, Resume& resume)
{
    QList<Block> result;
    QStringList paragraph;
    QStringList bullets;
    QStringList numbers;
    // Set means that a fence is open; a set but empty list is a fence without lines so far.
    std::optional<QStringList> code;
    const auto flush = [&] {
        if (!paragraph.isEmpty())
            result.append(Block::paragraph(paragraph.join(u'\n')));
        if (!bullets.isEmpty())
            result.append(Block::bullet(bullets));
        if (!numbers.isEmpty())
            result.append(Block::numbered(numbers));
        paragraph.clear();
        bullets.clear();
        numbers.clear();
    };
    resume = {};
    qsizetype lineStart = 0;
    for (const QStringView view : text.tokenize(u'\n')) {
        // Noted before the line is read, so the block that this line begins is parsed again next
        // time. In "Hi\n\nYo" the last point is offset 4 after one block: "Hi" is kept and "Yo" is
        // read again.
        if (!code && paragraph.isEmpty() && bullets.isEmpty() && numbers.isEmpty())
            resume = {lineStart, result.size()};
        // The one added is the line feed, which the tokenizer leaves out of the view.
        lineStart += view.size() + 1;
        const QString line = view.toString();
        const QString trimmed = trimmedLine(line);
        // Whatever follows the backticks, such as a language name, is dropped. Inside an open
        // block the same test closes it, so a code line that begins with three backticks ends the
        // code.
        const bool fence = trimmed.startsWith(QStringLiteral("```"));
        if (code) {
            if (fence) {
                result.append(Block::code(code->join(u'\n')));
                code.reset();
            } else {
                // The untrimmed line goes in, or code would lose its indentation.
                code->append(line);
            }
            continue;
        }
        if (fence) {
            flush();
            code.emplace();
            continue;
        }
        // A blank line ends a list as well, so two bullets with a blank line between them become
        // two blocks.
        if (trimmed.isEmpty()) {
            flush();
            continue;
        }
        int level = 0;
        if (const qsizetype h = headingMarker(trimmed, level)) {
            flush();
            result.append(Block::heading(level, trimmed.mid(h)));
        } else if (const qsizetype b = bulletMarker(trimmed)) {
            // A list may follow a paragraph without a blank line. Bullets already gathered are not
            // flushed, so consecutive items share one block.
            if (!paragraph.isEmpty() || !numbers.isEmpty())
                flush();
            bullets.append(trimmed.mid(b));
        } else if (const qsizetype n = numberMarker(trimmed)) {
            if (!paragraph.isEmpty() || !bullets.isEmpty())
                flush();
            numbers.append(trimmed.mid(n));
        } else {
            // A plain line after an item starts a paragraph and does not continue the item: "-
            // a\nb" gives a bullet block and then the paragraph "b".
            if (!bullets.isEmpty() || !numbers.isEmpty())
                flush();
            paragraph.append(trimmed);
        }
    }
    // A text that stops inside a fence still shows its code. The resume point then lies at or
    // before the opening fence, so parsing on reads the whole block again.
    if (code)
        result.append(Block::code(code->join(u'\n')));
    flush();
    return result;
}

// ---- inline syntax

namespace {

// Links are looked for this far after their closing bracket, so that a text of many
// unclosed link openings stays linear.
constexpr qsizetype linkLookahead = 4096;
constexpr int maxParenthesisDepth = 32;

bool isASCIIPunct(QChar c)
{
    const char16_t u = c.unicode();
    // The four ranges are the printable ASCII characters other than space, digits and letters.
    return (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) || (u >= 0x7B && u <= 0x7E);
}

bool isPunct(char32_t c)
{
    // ASCII needs its own test because QChar::isPunct() says no to symbols such as "$" and "+",
    // which count as punctuation here.
    if (c < 0x80)
        return isASCIIPunct(QChar(char16_t(c)));
    return QChar::isPunct(c);
}

bool isSpace(char32_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v'
        || QChar::category(c) == QChar::Separator_Space;
}

char32_t codePointBefore(const QString& s, qsizetype i)
{
    // The start of the text counts as a line feed, hence as white space, so a mark at the very
    // beginning can open but not close. codePointAt() does the same for the end.
    if (i <= 0)
        return u'\n';
    // A surrogate pair is joined first, since half of one would tell nothing about the character's
    // category.
    if (i >= 2 && s[i - 1].isLowSurrogate() && s[i - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(s[i - 2], s[i - 1]);
    return s[i - 1].unicode();
}

char32_t codePointAt(const QString& s, qsizetype i)
{
    if (i >= s.size())
        return u'\n';
    if (i + 1 < s.size() && s[i].isHighSurrogate() && s[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(s[i], s[i + 1]);
    return s[i].unicode();
}

// The text of an entity at `i` ("&...;") and its length, or none.
std::optional<std::pair<QString, qsizetype>> entityAt(const QString& s, qsizetype i)
{
    qsizetype j = i + 1;
    if (j < s.size() && s[j] == u'#') {
        ++j;
        const bool hex = j < s.size() && (s[j] == u'x' || s[j] == u'X');
        if (hex)
            ++j;
        const qsizetype start = j;
        char32_t value = 0;
        // The cap of six hexadecimal or seven decimal digits keeps `value` far from overflowing. A
        // longer number leaves a digit where the semicolon must stand and so is no entity.
        while (j < s.size() && j - start < (hex ? 6 : 7)) {
            const char16_t u = s[j].unicode();
            int digit = -1;
            if (u >= u'0' && u <= u'9')
                digit = u - u'0';
            else if (hex && u >= u'a' && u <= u'f')
                digit = u - u'a' + 10;
            else if (hex && u >= u'A' && u <= u'F')
                digit = u - u'A' + 10;
            if (digit < 0)
                break;
            value = value * (hex ? 16 : 10) + char32_t(digit);
            ++j;
        }
        if (j == start || j >= s.size() || s[j] != u';')
            return std::nullopt;
        // Zero, surrogates and values past the end of Unicode become the replacement character,
        // and the entity is still consumed whole.
        if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            value = 0xFFFD;
        // The length runs from the "&" to the semicolon, both included: "&#65;" yields "A" and 5.
        return std::pair{QString::fromUcs4(&value, 1), j + 1 - i};
    }
    const qsizetype start = j;
    while (j < s.size() && j - start < 32 && s[j].unicode() < 0x80 && s[j].isLetterOrNumber())
        ++j;
    if (j == start || j >= s.size() || s[j] != u';')
        return std::nullopt;
    // The loop above let only ASCII through, so Latin-1 loses nothing. The array must stay alive
    // while the view passed below is in use.
    const QByteArray name = s.mid(start, j - start).toLatin1();
    std::optional<QString> text = namedEntity(QLatin1StringView(name));
    if (!text)
        return std::nullopt;
    return std::pair{std::move(*text), j + 1 - i};
}

// An opening or closing node carries exactly one of these, and runs() compares the whole value;
// combined styles come from nested pairs of nodes.
enum Style { emphasis = 1, strong = 2, strike = 4, linked = 8 };

// The links are indexes into the vector and not pointers, because adding a node can move them all.
// The order of the text is that of the links, not of the vector; -1 ends the list.
struct Node {
    enum class Kind { text, code, open, close };
    Kind kind = Kind::text;
    QString text;
    int style = 0;
    QString link;
    int prev = -1;
    int next = -1;

    static Node make(Kind kind, QString text = {}, int style = 0, QString link = {})
    {
        Node n;
        n.kind = kind;
        n.text = std::move(text);
        n.style = style;
        n.link = std::move(link);
        return n;
    }
};

// A run of "*", "_" or "~" that may still open or close something. Its node holds the marks as
// text, so those that find no partner show up as written.
struct Delimiter {
    int node = -1;
    QChar ch;
    int length = 0;
    // The length as read. The rule of three in processEmphasis() needs it after `length` has
    // shrunk.
    int original = 0;
    bool canOpen = false;
    bool canClose = false;
    int prev = -1;
    int next = -1;
};

struct Bracket {
    int node = -1;
    // The last delimiter before the bracket; a link settles only the delimiters that came after
    // it.
    int delimiterBottom = -1;
    // Cleared once a link closes inside this bracket, as it can then no longer become a link
    // itself.
    bool active = true;
    bool image = false;
};

// One object serves one parse() call, since its nodes, lists and cursors are not reset. It holds
// the text by reference, so the text must outlive it.
class InlineParser {
public:
    explicit InlineParser(const QString& text) : s(text) {}

    QList<Run> parse()
    {
        // Must come first, as codeSpan() finds its closing runs in this index.
        indexBacktickRuns();
        qsizetype i = 0;
        while (i < s.size()) {
            const QChar c = s[i];
            // Only ASCII punctuation and a line feed can be escaped; before anything else the
            // backslash is kept as text. An escaped mark goes straight to `pending` and so never
            // becomes a delimiter.
            if (c == u'\\' && i + 1 < s.size() && (isASCIIPunct(s[i + 1]) || s[i + 1] == u'\n')) {
                pending += s[i + 1];
                i += 2;
            } else if (c == u'`') {
                i = codeSpan(i);
            } else if (c == u'&') {
                if (const auto entity = entityAt(s, i)) {
                    pending += entity->first;
                    i += entity->second;
                } else {
                    pending += c;
                    ++i;
                }
            } else if (c == u'<') {
                i = autolink(i);
            } else if (c == u'*' || c == u'_' || c == u'~') {
                i = delimiterRun(i);
            } else if (c == u'!' && i + 1 < s.size() && s[i + 1] == u'[') {
                // An image stays text, but its bracket still takes the "]" that closes it.
                flushText();
                const int node = append(Node::make(Node::Kind::text, QStringLiteral("![")));
                brackets.push_back(Bracket{node, lastDelimiter, true, true});
                i += 2;
            } else if (c == u'[') {
                flushText();
                // The bracket gets a node of its own, which closeBracket() turns into the start of
                // the link if one follows.
                const int node = append(Node::make(Node::Kind::text, QStringLiteral("[")));
                brackets.push_back(Bracket{node, lastDelimiter, true, false});
                ++i;
            } else if (c == u']') {
                i = closeBracket(i);
            } else {
                pending += c;
                ++i;
            }
        }
        flushText();
        // Settles the delimiters that no link has claimed; -1 stands for the whole list.
        processEmphasis(-1);
        return runs();
    }

private:
    int append(Node node)
    {
        node.prev = tail;
        nodes.push_back(std::move(node));
        const int at = int(nodes.size()) - 1;
        if (tail >= 0)
            nodes[size_t(tail)].next = at;
        else
            head = at;
        tail = at;
        return at;
    }
    void insertAfter(int at, Node node)
    {
        node.prev = at;
        node.next = nodes[size_t(at)].next;
        nodes.push_back(std::move(node));
        const int made = int(nodes.size()) - 1;
        // When the new node comes last, `tail` must move to it, because append() links on from
        // there.
        if (nodes[size_t(made)].next >= 0)
            nodes[size_t(nodes[size_t(made)].next)].prev = made;
        else
            tail = made;
        nodes[size_t(at)].next = made;
    }
    void insertBefore(int at, Node node)
    {
        const int before = nodes[size_t(at)].prev;
        if (before >= 0) {
            insertAfter(before, std::move(node));
            return;
        }
        node.next = at;
        nodes.push_back(std::move(node));
        const int made = int(nodes.size()) - 1;
        nodes[size_t(at)].prev = made;
        head = made;
    }
    // Must run before a node is appended, or the plain text gathered so far would land behind it.
    void flushText()
    {
        if (pending.isEmpty())
            return;
        append(Node::make(Node::Kind::text, pending));
        pending.clear();
    }

    // Notes the start of each backtick run under its length, in rising order. Escapes are ignored,
    // as a backslash means nothing inside code: in "`a\`" the last backtick closes the span.
    void indexBacktickRuns()
    {
        for (qsizetype i = 0; i < s.size();) {
            if (s[i] != u'`') {
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < s.size() && s[j] == u'`')
                ++j;
            runsByLength[j - i].append(i);
            i = j;
        }
    }

    qsizetype codeSpan(qsizetype i)
    {
        qsizetype j = i;
        while (j < s.size() && s[j] == u'`')
            ++j;
        const qsizetype length = j - i;
        // An escape can cut a run to a length that the index does not hold; operator[] then yields
        // an empty list and the marks stay text.
        QList<qsizetype>& closers = runsByLength[length];
        qsizetype& cursor = cursors[length];
        // The cursor only moves forward. Spans are asked for from left to right, so a run already
        // passed cannot close a later one, and the work over the whole text stays linear.
        while (cursor < closers.size() && closers[cursor] < j)
            ++cursor;
        // Without a closing run of the same length the whole run is text. Skipping all of it keeps
        // a shorter part from opening a span.
        if (cursor >= closers.size()) {
            pending += s.mid(i, length);
            return j;
        }
        const qsizetype close = closers[cursor];
        QString content = s.mid(j, close - j);
        content.replace(u'\n', u' ');
        const bool allSpaces = std::all_of(content.begin(), content.end(), [](QChar c) { return c == u' '; });
        // One space goes from each end, so that code can begin or end with a backtick: "`` `a` ``"
        // gives "`a`". Content of nothing but spaces is left alone.
        if (content.size() >= 2 && content.front() == u' ' && content.back() == u' ' && !allSpaces)
            content = content.mid(1, content.size() - 2);
        flushText();
        append(Node::make(Node::Kind::code, content));
        return close + length;
    }

    // "<scheme:...>" or "<address@host>": a link whose text is what the brackets hold. Scanned
    // by hand and only up to the next "<" or ">", so that many openings stay linear.
    qsizetype autolink(qsizetype i)
    {
        const auto ascii = [](QChar c, const char* set) {
            return c.unicode() < 0x80 && (c.isLetterOrNumber() || std::strchr(set, char(c.unicode())));
        };
        qsizetype j = i + 1;
        qsizetype end = -1;
        bool mail = false;
        // A scheme of 2 to 32 characters, a colon, then anything but controls, spaces and brackets.
        if (j < s.size() && s[j].unicode() < 0x80 && s[j].isLetter()) {
            qsizetype k = j + 1;
            while (k < s.size() && k - j < 32 && ascii(s[k], "+.-"))
                ++k;
            // One letter is too short for a scheme: "<a:b>" fails here, fails as a mail address at
            // the colon, and stays text.
            if (k - j >= 2 && k < s.size() && s[k] == u':') {
                ++k;
                while (k < s.size() && s[k].unicode() > 0x20 && s[k] != u'<' && s[k] != u'>')
                    ++k;
                if (k < s.size() && s[k] == u'>')
                    end = k;
            }
        }
        if (end < 0) {
            qsizetype k = j;
            while (k < s.size() && ascii(s[k], ".!#$%&'*+/=?^_`{|}~-"))
                ++k;
            if (k > j && k < s.size() && s[k] == u'@') {
                ++k;
                bool ok = true;
                qsizetype labels = 0;
                while (ok) {
                    const qsizetype start = k;
                    // A label longer than 63 characters stops the loop at a character that is
                    // neither a dot nor ">", so the address fails below.
                    while (k < s.size() && k - start < 63 && ascii(s[k], "-"))
                        ++k;
                    // A label must hold something and neither begin nor end with a hyphen.
                    ok = k > start && s[start] != u'-' && s[k - 1] != u'-';
                    ++labels;
                    if (!ok || k >= s.size() || s[k] != u'.')
                        break;
                    ++k;
                }
                if (ok && labels > 0 && k < s.size() && s[k] == u'>') {
                    end = k;
                    mail = true;
                }
            }
        }
        // Only the "<" itself becomes text; what follows it is read again as ordinary inline
        // syntax.
        if (end < 0) {
            pending += u'<';
            return i + 1;
        }
        flushText();
        const QString target = s.mid(j, end - j);
        // The target is taken as written, without decoding entities or escapes. For mail the
        // prefix goes into the link alone and not into the text shown.
        append(Node::make(Node::Kind::open, QString(), linked, mail ? QStringLiteral("mailto:") + target : target));
        append(Node::make(Node::Kind::text, target));
        append(Node::make(Node::Kind::close, QString(), linked));
        return end + 1;
    }

    qsizetype delimiterRun(qsizetype i)
    {
        const QChar c = s[i];
        qsizetype j = i;
        while (j < s.size() && s[j] == c)
            ++j;
        const int length = int(j - i);
        // Three or more tildes never strike, so they stay text and do not enter the delimiter
        // list.
        if (c == u'~' && length > 2) {
            pending += s.mid(i, length);
            return j;
        }
        // Emphasis marks look past a run of tildes beside them to the character beyond, as
        // GitHub's reader does with strikethrough, so that replies written for it read the same.
        // An escaped tilde is a character like any other.
        qsizetype from = i;
        qsizetype to = j;
        // In "x**~~a~~**" the first stars thus see "x" and "a" and can open. Judged by the tilde,
        // which is punctuation after a letter, they could not.
        if (c != u'~') {
            while (from > 0 && s[from - 1] == u'~')
                --from;
            if (from < i && from > 0 && s[from - 1] == u'\\')
                ++from;
            while (to < s.size() && s[to] == u'~')
                ++to;
        }
        const char32_t before = codePointBefore(s, from);
        const char32_t after = codePointAt(s, to);
        // A run can open when text follows it, and can close when text precedes it. In "2 * 3" the
        // star has spaces on both sides, does neither and stays text.
        const bool left = !isSpace(after) && (!isPunct(after) || isSpace(before) || isPunct(before));
        const bool right = !isSpace(before) && (!isPunct(before) || isSpace(after) || isPunct(after));
        bool canOpen = left;
        bool canClose = right;
        // Underscores inside a word are no marks: in "snake_case" the run could both open and
        // close, has letters on both sides, and so does neither. A star in that place may do both.
        if (c == u'_') {
            canOpen = left && (!right || isPunct(before));
            canClose = right && (!left || isPunct(after));
        }
        flushText();
        const int node = append(Node::make(Node::Kind::text, s.mid(i, length)));
        if (canOpen || canClose) {
            delimiters.push_back(Delimiter{node, c, length, length, canOpen, canClose, lastDelimiter, -1});
            const int at = int(delimiters.size()) - 1;
            if (lastDelimiter >= 0)
                delimiters[size_t(lastDelimiter)].next = at;
            lastDelimiter = at;
        }
        return j;
    }

    // Takes the entry out of the chain only. The vector keeps it, so indexes held elsewhere stay
    // valid, and its node keeps the marks not yet used.
    void removeDelimiter(int at)
    {
        Delimiter& d = delimiters[size_t(at)];
        if (d.prev >= 0)
            delimiters[size_t(d.prev)].next = d.next;
        if (d.next >= 0)
            delimiters[size_t(d.next)].prev = d.prev;
        else
            lastDelimiter = d.prev;
        // Callers that go on from a removed entry must read its `next` beforehand.
        d.prev = d.next = -1;
    }

    // An inline link's destination and title after the closing bracket: the end, or none.
    std::optional<std::pair<QString, qsizetype>> linkTail(qsizetype i) const
    {
        const qsizetype limit = std::min(s.size(), i + linkLookahead);
        // The parenthesis must follow the closing bracket directly.
        if (i >= limit || s[i] != u'(')
            return std::nullopt;
        qsizetype j = i + 1;
        const auto skipSpace = [&] {
            while (j < limit && (s[j] == u' ' || s[j] == u'\t' || s[j] == u'\n'))
                ++j;
        };
        // Entities first, then escapes, as GitHub's reader cleans a destination.
        const auto unescaped = [&](qsizetype from, qsizetype to) {
            // With this order "&#92;*" first becomes "\*" and then "*"; the other way round the
            // backslash would remain.
            const QString raw = s.mid(from, to - from);
            QString decoded;
            for (qsizetype k = 0; k < raw.size(); ++k) {
                const auto entity = raw[k] == u'&' ? entityAt(raw, k) : std::nullopt;
                if (entity) {
                    decoded += entity->first;
                    // One less than the entity's length, since the loop itself adds one.
                    k += entity->second - 1;
                } else {
                    decoded += raw[k];
                }
            }
            QString out;
            for (qsizetype k = 0; k < decoded.size(); ++k) {
                if (decoded[k] == u'\\' && k + 1 < decoded.size() && isASCIIPunct(decoded[k + 1]))
                    ++k;
                out += decoded[k];
            }
            return out;
        };
        skipSpace();
        QString destination;
        // The form in angle brackets may hold spaces, but no line feed and no further unescaped
        // "<".
        if (j < limit && s[j] == u'<') {
            const qsizetype start = ++j;
            while (j < limit && s[j] != u'>' && s[j] != u'<' && s[j] != u'\n') {
                if (s[j] == u'\\' && j + 1 < limit)
                    ++j;
                ++j;
            }
            if (j >= limit || s[j] != u'>')
                return std::nullopt;
            destination = unescaped(start, j);
            ++j;
        } else {
            const qsizetype start = j;
            // Balanced parentheses belong to the destination: "(a(b)c)" gives "a(b)c". An empty
            // destination, as in "()", is accepted too.
            int depth = 0;
            while (j < limit) {
                const QChar c = s[j];
                if (c == u'\\' && j + 1 < limit && isASCIIPunct(s[j + 1])) {
                    j += 2;
                    continue;
                }
                // A destination that ends at white space may keep an open parenthesis (GitHub's
                // reading).
                if (c.unicode() <= 0x20 || c.unicode() == 0x7F) {
                    depth = 0;
                    break;
                }
                // Parentheses nest 32 deep at most, as GitHub's reader has it: a run of
                // openings then fails at once instead of scanning on to the lookahead's end.
                if (c == u'(' && ++depth > maxParenthesisDepth)
                    return std::nullopt;
                if (c == u')') {
                    if (depth == 0)
                        break;
                    --depth;
                }
                ++j;
            }
            if (depth != 0)
                return std::nullopt;
            destination = unescaped(start, j);
        }
        const qsizetype afterDestination = j;
        skipSpace();
        // A title needs white space before it. It is read past and not returned; one without its
        // closing mark makes the whole tail fail.
        if (j < limit && j > afterDestination && (s[j] == u'"' || s[j] == u'\'' || s[j] == u'(')) {
            const QChar close = s[j] == u'(' ? QChar(u')') : s[j];
            ++j;
            while (j < limit && s[j] != close) {
                if (s[j] == u'\\' && j + 1 < limit)
                    ++j;
                ++j;
            }
            if (j >= limit)
                return std::nullopt;
            ++j;
            skipSpace();
        }
        if (j >= limit || s[j] != u')')
            return std::nullopt;
        return std::pair{destination, j + 1};
    }

    qsizetype closeBracket(qsizetype i)
    {
        if (brackets.empty()) {
            pending += u']';
            return i + 1;
        }
        // Copied, because the entry is popped at once. It is popped even if no link results, so
        // that the next "]" meets the bracket further out.
        const Bracket bracket = brackets.back();
        brackets.pop_back();
        if (!bracket.active || bracket.image) {
            pending += u']';
            return i + 1;
        }
        const auto tail = linkTail(i + 1);
        if (!tail) {
            pending += u']';
            return i + 1;
        }
        flushText();
        // Emphasis inside the link is settled on its own, so no pair can cross the link's edge: in
        // "*[a*](b)" both stars stay text.
        processEmphasis(bracket.delimiterBottom);
        // Taken only after the emphasis pass, which adds nodes and can move them. The append()
        // below can move them again, so the reference must not be used after it.
        Node& open = nodes[size_t(bracket.node)];
        open.kind = Node::Kind::open;
        open.text.clear();
        open.style = linked;
        open.link = tail->first;
        append(Node::make(Node::Kind::close, QString(), linked));
        // Links hold no links. Those below an inactive opening are inactive already, so each
        // opening is passed over once in all.
        for (auto earlier = brackets.rbegin(); earlier != brackets.rend() && earlier->active; ++earlier)
            earlier->active = false;
        return tail->second;
    }

    // Goes from left to right over the delimiters after `bottom`, and pairs each one that can
    // close with the nearest earlier one that fits.
    void processEmphasis(int bottom)
    {
        // Where the search for an opener stopped before, per character, closer-can-open and
        // length modulo 3, so that each delimiter is passed over at most once.
        std::array<int, 18> openersBottom;
        openersBottom.fill(bottom);
        // Three characters, two values of canOpen and three remainders make the 18 places. A "*"
        // run of four that can also open gets 0 + 3 + 1 = 4; a "_" run of two that cannot gets 6 +
        // 0 + 2 = 8.
        const auto key = [](const Delimiter& d) {
            const int ch = d.ch == u'*' ? 0 : d.ch == u'_' ? 1 : 2;
            return ch * 6 + (d.canOpen ? 3 : 0) + d.original % 3;
        };
        int current = bottom >= 0 ? delimiters[size_t(bottom)].next : firstDelimiterAfter(bottom);
        while (current >= 0) {
            Delimiter& closer = delimiters[size_t(current)];
            if (!closer.canClose) {
                current = closer.next;
                continue;
            }
            int opener = closer.prev;
            bool found = false;
            bool mismatched = false;
            const int k = key(closer);
            while (opener >= 0 && opener != bottom && opener != openersBottom[size_t(k)]) {
                const Delimiter& o = delimiters[size_t(opener)];
                // A run that can both open and close does not pair if the original lengths add up
                // to a multiple of three, unless both are such multiples. In "*a**b*" the double
                // star therefore skips the first star, and the outer two pair around "a**b".
                const bool odd = (closer.canOpen || o.canClose) && (o.original + closer.original) % 3 == 0
                    && !(o.original % 3 == 0 && closer.original % 3 == 0);
                if (o.ch == closer.ch && o.canOpen && !odd) {
                    // Tildes pair with the nearest opening run or none: of another length, the
                    // closing run is plain text and strikes nothing (GitHub's reading).
                    found = closer.ch != u'~' || o.length == closer.length;
                    mismatched = !found;
                    break;
                }
                opener = o.prev;
            }
            if (!found) {
                const int next = closer.next;
                if (!mismatched)
                    openersBottom[size_t(k)] = closer.prev;
                // A run that cannot open is of no more use once it found no partner. One that can
                // stays in the chain as an opener for later runs.
                if (mismatched || !closer.canOpen)
                    removeDelimiter(current);
                current = next;
                continue;
            }
            // References into `delimiters` hold through this part: pairing adds nodes and unlinks
            // delimiters, but does not resize that vector.
            Delimiter& o = delimiters[size_t(opener)];
            int style = strike;
            int used = closer.length;
            if (closer.ch != u'~') {
                // Two marks are used if both runs still have two, otherwise one. For "***a***" the
                // first round takes two for strong, and the next takes the last one for emphasis
                // around it.
                used = closer.length >= 2 && o.length >= 2 ? 2 : 1;
                style = used == 2 ? strong : emphasis;
            }
            o.length -= used;
            closer.length -= used;
            // Marks are taken from the sides that face each other and the new nodes go in there,
            // so each later pair of the same runs encloses the earlier one. In "**a*" the unused
            // star stays outside as text.
            nodes[size_t(o.node)].text.chop(used);
            nodes[size_t(closer.node)].text.remove(0, used);
            insertAfter(o.node, Node::make(Node::Kind::open, QString(), style));
            insertBefore(closer.node, Node::make(Node::Kind::close, QString(), style));
            // Delimiters between the two are text now.
            for (int between = o.next; between >= 0 && between != current;) {
                const int next = delimiters[size_t(between)].next;
                removeDelimiter(between);
                between = next;
            }
            if (o.length == 0)
                removeDelimiter(opener);
            // A closer with marks left stays current and looks for another opener in the next
            // round.
            if (closer.length == 0) {
                const int next = closer.next;
                removeDelimiter(current);
                current = next;
            }
        }
        // What is left above `bottom` becomes plain text, so that delimiters inside a link cannot
        // pair with later ones outside it.
        while (lastDelimiter >= 0 && lastDelimiter != bottom)
            removeDelimiter(lastDelimiter);
    }

    int firstDelimiterAfter(int bottom) const
    {
        int at = lastDelimiter;
        int first = -1;
        while (at >= 0 && at != bottom) {
            first = at;
            at = delimiters[size_t(at)].prev;
        }
        return first;
    }

    QList<Run> runs() const
    {
        QList<Run> out;
        // Open pairs of emphasis, strong and strike, in that order. They are counts and not flags
        // because a style can nest in itself, and the inner end must not switch off the outer one.
        int counts[4] = {0, 0, 0, 0};
        // A stack, because an autolink can stand inside a bracket link; the innermost target
        // applies until it closes.
        QStringList links;
        const auto add = [&](const QString& text, bool code) {
            // Delimiters whose marks were all used leave empty nodes, which must not become runs.
            if (text.isEmpty())
                return;
            Run run{text, counts[0] > 0, counts[1] > 0, counts[2] > 0, code,
                    links.isEmpty() ? std::nullopt : std::optional<QString>(links.last())};
            if (!out.isEmpty()) {
                Run& last = out.last();
                // Text split by brackets or leftover marks is joined again here, so neighbouring
                // runs differ in style, code or link.
                if (last.emphasis == run.emphasis && last.strong == run.strong && last.strikethrough == run.strikethrough
                    && last.code == run.code && last.link == run.link) {
                    last.text += text;
                    return;
                }
            }
            out.append(std::move(run));
        };
        for (int at = head; at >= 0; at = nodes[size_t(at)].next) {
            const Node& n = nodes[size_t(at)];
            switch (n.kind) {
            case Node::Kind::text:
                add(n.text, false);
                break;
            case Node::Kind::code:
                add(n.text, true);
                break;
            case Node::Kind::open:
            case Node::Kind::close: {
                const int step = n.kind == Node::Kind::open ? 1 : -1;
                if (n.style == emphasis)
                    counts[0] += step;
                else if (n.style == strong)
                    counts[1] += step;
                else if (n.style == strike)
                    counts[2] += step;
                else if (step > 0)
                    links.append(n.link);
                else if (!links.isEmpty())
                    links.removeLast();
                break;
            }
            }
        }
        return out;
    }

    const QString& s;
    QString pending;
    std::vector<Node> nodes;
    int head = -1;
    int tail = -1;
    std::vector<Delimiter> delimiters;
    // The end of the chain, which is not always the last element of the vector, as removed entries
    // stay there.
    int lastDelimiter = -1;
    std::vector<Bracket> brackets;
    QHash<qsizetype, QList<qsizetype>> runsByLength;
    QHash<qsizetype, qsizetype> cursors;
};

} // namespace

// A text without marks comes back as a single run, and an empty text as an empty list.
QList<Run> inlineRuns(const QString& text) { return InlineParser(text).parse(); }

} // namespace wexly::ReplyMarkdown
