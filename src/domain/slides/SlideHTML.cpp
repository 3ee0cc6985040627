// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/slides/SlideHTML.h"

#include "domain/slides/Graphemes.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace wexly {

namespace {

QSet<QString> makeSet(std::initializer_list<const char*> names)
{
    QSet<QString> set;
    for (const char* name : names)
        set.insert(QString::fromLatin1(name));
    return set;
}

// These never go on the parser's stack of open elements, so they take no children and need no
// closing tag.
const QSet<QString>& voidTags()
{
    static const QSet<QString> set = makeSet({"br", "hr", "img", "meta", "link", "input"});
    return set;
}

// A new one of these ends the innermost open element of the same name, so two li in a row without
// closing tags become siblings. An li inside a ul inside an li still nests, as the innermost
// element is then the ul.
const QSet<QString>& selfClosingSiblings()
{
    static const QSet<QString> set = makeSet({"li", "p", "tr", "td", "th"});
    return set;
}

bool isWhiteSpaceCodePoint(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Spaces and tabs (not line breaks), the way closing tag names are trimmed.
QString trimSpacesAndTabs(QStringView text)
{
    qsizetype start = 0, end = text.size();
    auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start).toString();
}

// QString's own order compares UTF-16 units, which puts U+1F600 (stored as a pair starting with
// 0xD83D) before U+FF21; comparing code points puts it after.
bool lessByCodePoints(const QString& a, const QString& b)
{
    const auto ua = a.toUcs4(), ub = b.toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

QString warningList(const QSet<QString>& names)
{
    QStringList sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end(), lessByCodePoints);
    return sorted.join(QStringLiteral(", "));
}

struct Tag {
    QString name;
    QHash<QString, QString> attrs;
    // Honoured for every element, not just the void ones: text after a self-closed div lands
    // beside it, not inside.
    bool selfClosing = false;
};

// Name, attributes and the self-closing slash of an opening tag's body.
Tag parseTag(QStringView body)
{
    Tag tag;
    Graphemes g(body);
    qsizetype n = g.size();
    // The slash is dropped before anything else is read, so it becomes part of neither the name
    // ("br/") nor an unquoted value at the end.
    if (n > 0 && g.is(n - 1, u'/')) {
        --n;
        tag.selfClosing = true;
    }
    auto space = [&](qsizetype i) { return SlideHTML::isWhitespace(g.at(i)); };
    qsizetype i = 0;
    while (i < n && !space(i))
        ++i;
    tag.name = g.slice(0, i).toString();
    if (i >= n)
        return tag;
    while (i < n) {
        while (i < n && space(i))
            ++i;
        if (i >= n)
            break;
        const qsizetype nameStart = i;
        while (i < n && !space(i) && !g.is(i, u'='))
            ++i;
        // Stepping over it matters: no name was read, so the loop would otherwise stand still
        // forever.
        if (i == nameStart) { // a stray "="
            ++i;
            continue;
        }
        const QString name = g.slice(nameStart, i).toString().toLower();
        while (i < n && space(i))
            ++i;
        QString value;
        if (i < n && g.is(i, u'=')) {
            ++i;
            while (i < n && space(i))
                ++i;
            if (i < n && (g.is(i, u'"') || g.is(i, u'\''))) {
                const char16_t quote = g.at(i)[0].unicode();
                const qsizetype start = ++i;
                while (i < n && !g.is(i, quote))
                    ++i;
                value = g.slice(start, i).toString();
                if (i < n)
                    ++i;
            } else {
                const qsizetype start = i;
                while (i < n && !space(i))
                    ++i;
                value = g.slice(start, i).toString();
            }
        }
        // insert() replaces an earlier value, so the last of several attributes with the same name
        // wins. Names were lowered above, which makes ID and id the same one.
        tag.attrs.insert(name, SlideHTML::decodeEntities(value));
    }
    return tag;
}

SlideHTMLNode textNode(QString text)
{
    SlideHTMLNode node;
    node.tag = QStringLiteral("#text");
    node.text = std::move(text);
    return node;
}

// Builds the tree with a stack: m_open holds the chain of unclosed elements from the synthetic
// root to the innermost, and an element joins its parent's children only when it closes. Call
// run() once per object, as it may move the tree out of the stack.
class Parser {
public:
    explicit Parser(const QString& html) : m_g(html)
    {
        SlideHTMLNode root;
        root.tag = QStringLiteral("#root");
        m_open.append(std::move(root));
        m_failed.assign(size_t(m_g.size()) + 1, 0);
    }

    // textStart marks where text not yet stored begins. Each "<" flushes that text first, so it
    // lands in the element that was open before the tag takes effect.
    SlideHTML::Parsed run()
    {
        const qsizetype n = m_g.size();
        qsizetype i = 0, textStart = 0;
        while (i < n) {
            if (!m_g.is(i, u'<')) {
                ++i;
                continue;
            }
            appendText(textStart, i);
            if (i + 3 < n && m_g.is(i + 1, u'!') && m_g.is(i + 2, u'-') && m_g.is(i + 3, u'-')) {
                // The search starts after both opening dashes, so they can't serve as the closing
                // ones too.
                qsizetype j = i + 4;
                while (j + 2 < n && !(m_g.is(j, u'-') && m_g.is(j + 1, u'-') && m_g.is(j + 2, u'>')))
                    ++j;
                if (j + 2 < n) {
                    i = textStart = j + 3;
                } else {
                    i = textStart = n; // an unterminated comment drops the rest
                }
                continue;
            }
            const qsizetype end = tagEnd(i);
            if (end < 0) { // no ending ">": this "<" is text
                // Text before the "<" is already stored; the next flush begins with this "<" and
                // appendText() joins the two, so "a < b" stays one text node.
                textStart = i;
                ++i;
                continue;
            }
            const QString body = m_g.slice(i + 1, end).toString().trimmed();
            i = textStart = end + 1;
            handleTag(body);
        }
        appendText(textStart, n);
        // Elements still open reach the root only by closing, so this must come before finish().
        while (m_open.size() > 1)
            closeTop();
        return finish();
    }

private:
    // The ">" ending the tag opened at "<" position `open`, or -1. A quote hides ">" until it
    // closes. Scans from different "<" that reach one position in one quote state go on
    // alike, so a state that once ran to the end unmatched fails at once: linear overall.
    qsizetype tagEnd(qsizetype open)
    {
        const qsizetype n = m_g.size();
        char16_t quote = 0;
        m_visited.clear();
        for (qsizetype j = open + 1; j < n; ++j) {
            // One bit per quote state: 1 outside quotes, 2 in double and 4 in single ones. For
            // "<<<" the first scan fails and marks positions 1 and 2 with bit 1; the scan from
            // position 1 then stops at position 2 at once.
            const unsigned char state = quote == 0 ? 1 : quote == u'"' ? 2 : 4;
            if (m_failed[size_t(j)] & state)
                break;
            m_visited.push_back({j, state});
            if (quote != 0) {
                if (m_g.is(j, quote))
                    quote = 0;
            } else if (m_g.is(j, u'"') || m_g.is(j, u'\'')) {
                quote = m_g.at(j)[0].unicode();
            } else if (m_g.is(j, u'>')) {
                return j;
            }
        }
        for (const auto& [position, state] : m_visited)
            m_failed[size_t(position)] |= state;
        return -1;
    }

    // Applies one tag to the stack. An empty body and those starting with "!" or "?" (a doctype,
    // say) leave nothing in the tree, not even text.
    void handleTag(const QString& body)
    {
        if (body.isEmpty())
            return;
        const Graphemes bodyChars(body);
        if (bodyChars.is(0, u'!') || bodyChars.is(0, u'?'))
            return;
        if (bodyChars.is(0, u'/')) {
            const QString name = trimSpacesAndTabs(bodyChars.slice(1, bodyChars.size())).toLower();
            // The nearest open element of that name closes together with those inside it: closing
            // a div also closes a b left open in it. Stopping at k > 0 keeps the root, and a
            // closing tag without a match is ignored.
            for (qsizetype k = m_open.size() - 1; k > 0; --k)
                if (m_open[k].tag == name) {
                    while (m_open.size() > k)
                        closeTop();
                    return;
                }
            return;
        }
        Tag tag = parseTag(body);
        const QString name = tag.name.toLower();
        if (name.isEmpty())
            return;
        // Unknown elements are only reported; they enter the tree like the others, children and
        // all.
        if (!SlideHTML::blockTags().contains(name) && !SlideHTML::inlineTags().contains(name))
            m_unknownElements.insert(name);
        // A reference into the stack: closeTop() removes that entry, so it must not be read after
        // the call.
        const QString& innermost = m_open.last().tag;
        if (selfClosingSiblings().contains(name) && innermost == name)
            closeTop();
        else if ((name == u"td" || name == u"th") && (innermost == u"td" || innermost == u"th"))
            closeTop();

        SlideHTMLNode element;
        element.tag = name;
        if (const auto cls = tag.attrs.constFind(QStringLiteral("class")); cls != tag.attrs.cend()) {
            element.classes = splitClasses(*cls);
            tag.attrs.erase(cls);
        }
        for (const QString& c : std::as_const(element.classes))
            if (!SlideHTML::knownClasses().contains(c))
                m_unknownClasses.insert(c);
        element.attrs = std::move(tag.attrs);

        // m_open holds the synthetic root too, so its size is the new element's depth.
        if (tag.selfClosing || voidTags().contains(name) || m_open.size() > SlideHTML::maxDepth)
            m_open.last().children.append(std::move(element));
        else
            m_open.append(std::move(element));
    }

    static QStringList splitClasses(const QString& value)
    {
        QStringList classes;
        const Graphemes g(value);
        qsizetype start = 0;
        // The turn at i == size() acts as a final blank and stores the last class. Runs of blanks
        // add nothing, as i > start then fails: " a  b" gives a and b.
        for (qsizetype i = 0; i <= g.size(); ++i) {
            if (i < g.size() && !SlideHTML::isWhitespace(g.at(i)))
                continue;
            if (i > start)
                classes.append(g.slice(start, i).toString());
            start = i + 1;
        }
        return classes;
    }

    void appendText(qsizetype from, qsizetype to)
    {
        if (to <= from)
            return;
        // Decoding comes before joining, so pieces split by a comment can't form a reference
        // together: "&am", a comment and "p;" stay the literal text "&amp;".
        const QString decoded = SlideHTML::decodeEntities(m_g.slice(from, to).toString());
        auto& children = m_open.last().children;
        if (!children.isEmpty() && children.last().isText())
            children.last().text += decoded;
        else
            children.append(textNode(decoded));
    }

    // The entry is taken off first, so that last() is then the parent. Needs at least one element
    // above the root.
    void closeTop()
    {
        SlideHTMLNode top = m_open.takeLast();
        m_open.last().children.append(std::move(top));
    }

    // A single section, blank text around it aside, becomes the root itself; anything else, such
    // as two paragraphs or no content, is wrapped in a new one.
    SlideHTML::Parsed finish()
    {
        SlideHTML::Parsed parsed;
        QList<SlideHTMLNode>& top = m_open.first().children;
        const SlideHTMLNode* only = nullptr;
        int count = 0;
        for (const SlideHTMLNode& child : std::as_const(top)) {
            if (child.isText() && child.text.trimmed().isEmpty())
                continue;
            ++count;
            // Points into top, so top must stay untouched until the copy below.
            only = &child;
        }
        if (count == 1 && only->tag == u"section") {
            parsed.root = *only;
        } else {
            parsed.root.tag = QStringLiteral("section");
            parsed.root.children = std::move(top);
        }
        if (!m_unknownElements.isEmpty())
            parsed.warnings.append(QStringLiteral("知らない要素は中身だけ読みました：") + warningList(m_unknownElements));
        if (!m_unknownClasses.isEmpty())
            parsed.warnings.append(QStringLiteral("知らない class は無視しました：") + warningList(m_unknownClasses));
        return parsed;
    }

    Graphemes m_g;
    QList<SlideHTMLNode> m_open;
    std::vector<unsigned char> m_failed;
    std::vector<std::pair<qsizetype, unsigned char>> m_visited;
    QSet<QString> m_unknownElements;
    QSet<QString> m_unknownClasses;
};

struct NamedReference {
    const char16_t* name;
    char16_t character;
};

constexpr NamedReference namedReferences[] = {
    {u"amp", u'&'},      {u"lt", u'<'},       {u"gt", u'>'},       {u"quot", u'"'},    {u"apos", u'\''},
    {u"nbsp", 0x00A0},   {u"minus", 0x2212},  {u"times", 0x00D7},  {u"rarr", 0x2192},  {u"larr", 0x2190},
    {u"mdash", 0x2014},  {u"ndash", 0x2013},  {u"hellip", 0x2026}, {u"yen", 0x00A5},
};

// The character of a numeric reference's digits ("x26", "38"), or nothing.
std::optional<char32_t> numericReference(QStringView digits)
{
    int base = 10;
    if (!digits.isEmpty() && (digits[0] == u'x' || digits[0] == u'X')) {
        base = 16;
        digits = digits.mid(1);
    }
    // One plus sign is accepted, after the x if there is one: "x+26" reads as "x26".
    if (!digits.isEmpty() && digits[0] == u'+')
        digits = digits.mid(1);
    if (digits.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (QChar c : digits) {
        int d = -1;
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            d = u - u'0';
        else if (base == 16 && u >= u'a' && u <= u'f')
            d = u - u'a' + 10;
        else if (base == 16 && u >= u'A' && u <= u'F')
            d = u - u'A' + 10;
        if (d < 0)
            return std::nullopt;
        // "x26" gives 2, then 2 * 16 + 6 = 38, the "&". The limit is checked after each digit, so
        // value can't overflow 64 bits however long the input is.
        value = value * base + d;
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    // Surrogates and values past the end of Unicode are no characters; decodeEntities() then
    // leaves the reference as written.
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return char32_t(value);
}

} // namespace

QString SlideHTMLNode::plainText() const
{
    if (isText())
        return text;
    QString result;
    for (const SlideHTMLNode& child : children)
        result += child.plainText();
    return result;
}

bool operator==(const SlideHTMLNode& a, const SlideHTMLNode& b)
{
    return a.tag == b.tag && a.classes == b.classes && a.attrs == b.attrs && a.text == b.text &&
           a.children == b.children;
}

const QSet<QString>& SlideHTML::blockTags()
{
    static const QSet<QString> set =
        makeSet({"section", "div", "h1", "h2", "h3", "p", "ul", "ol", "li", "table", "thead", "tbody", "tr", "th",
                 "td", "figure", "figcaption", "blockquote", "wexly-frame", "hr"});
    return set;
}

const QSet<QString>& SlideHTML::inlineTags()
{
    static const QSet<QString> set = makeSet({"strong", "b", "em", "i", "span", "br", "small", "mark"});
    return set;
}

// A class the layout starts to use belongs here too, or the parser reports it as ignored.
const QSet<QString>& SlideHTML::knownClasses()
{
    static const QSet<QString> set =
        makeSet({"display", "kicker", "muted", "small", "source", "lead", "chapter", "bottom", "center", "fill",
                 "ask", "big", "cols", "split", "split-rev", "grid", "panel", "plain", "stat", "flow", "row",
                 "bars", "hbars", "hi", "num", "check", "cross", "note"});
    return set;
}

bool SlideHTML::isWhitespace(QStringView character)
{
    return !character.isEmpty() && isWhiteSpaceCodePoint(firstCodePoint(character));
}

// U+3000 to U+9FFF includes kana. Hangul syllables (from U+AC00) lie outside the ranges, so
// collapse() turns a line break between them into a space.
bool SlideHTML::isWide(QStringView character)
{
    const char32_t c = firstCodePoint(character);
    return (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

SlideHTML::Parsed SlideHTML::parse(const QString& html)
{
    return Parser(html).run();
}

// Decodes in a single pass and never rereads its output: "&amp;lt;" becomes "&lt;", not "<".
QString SlideHTML::decodeEntities(const QString& text)
{
    if (!text.contains(u'&'))
        return text;
    const Graphemes g(text);
    const qsizetype n = g.size();
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < n) {
        if (!g.is(i, u'&')) {
            result += g.at(i);
            ++i;
            continue;
        }
        qsizetype semicolon = -1;
        // Looking at most nine characters ahead allows names of up to eight and keeps text with
        // many "&" linear.
        for (qsizetype j = i + 1; j < n && j <= i + 9; ++j)
            if (g.is(j, u';')) {
                semicolon = j;
                break;
            }
        if (semicolon < 0) {
            result += u'&';
            ++i;
            continue;
        }
        const QStringView name = g.slice(i + 1, semicolon);
        bool decoded = false;
        for (const NamedReference& ref : namedReferences)
            if (name == QStringView(ref.name)) {
                result += QChar(ref.character);
                decoded = true;
                break;
            }
        if (!decoded && name.startsWith(u'#')) {
            if (const auto c = numericReference(name.mid(1))) {
                const char32_t chars[] = {*c};
                result += QString::fromUcs4(chars, 1);
                decoded = true;
            }
        }
        if (decoded) {
            i = semicolon + 1;
        } else {
            // Only the "&" is written, so a reference further on still counts: "&x&lt;" becomes
            // "&x<".
            result += u'&';
            ++i;
        }
    }
    return result;
}

// Each run of blanks becomes one space, at the start and end too, as nothing is trimmed; no-break
// spaces are kept. A run with a line break between two wide characters vanishes: 日本 and 語 on two
// lines give 日本語, while a and b give "a b".
QString SlideHTML::collapse(const QString& text)
{
    const Graphemes g(text);
    const qsizetype n = g.size();
    QString result;
    result.reserve(text.size());
    auto blank = [&](qsizetype i) {
        const QStringView c = g.at(i);
        return isWhitespace(c) && firstCodePoint(c) != 0x00A0;
    };
    QStringView lastWritten;
    qsizetype i = 0;
    while (i < n) {
        if (!blank(i)) {
            lastWritten = g.at(i);
            result += lastWritten;
            ++i;
            continue;
        }
        bool lineBreak = false;
        const qsizetype start = i;
        while (i < n && blank(i)) {
            const QStringView c = g.at(i);
            lineBreak = lineBreak || c.contains(u'\n') || c.contains(u'\r');
            ++i;
        }
        // start > 0 means a non-blank character came before the run, so lastWritten is set; i < n
        // does the same for the one after.
        const bool joins = lineBreak && start > 0 && i < n && isWide(lastWritten) && isWide(g.at(i));
        if (!joins)
            result += u' ';
    }
    return result;
}

} // namespace wexly
