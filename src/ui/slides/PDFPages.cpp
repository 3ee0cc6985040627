// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/slides/PDFPages.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace wexly::PDFPages {

namespace {

// Bounds that keep a hostile or broken document from costing more than a page may.
constexpr int deepest = 64;
// Caps object numbers in a cross-reference table, the objects taken for one page and the page
// count a tree node may claim.
constexpr int mostObjects = 200000;
// Sections are chained by /Prev, so this also ends a chain that leads back into itself. Older
// sections past the limit are left unread and open() still succeeds.
constexpr int mostSections = 32;

// Declared ahead because arrays and dictionaries hold values, while a value reaches its own array
// or dictionary only through a pointer.
struct Value;
using Array = std::vector<Value>;
using Dictionary = std::vector<std::pair<QByteArray, Value>>;

// One parsed PDF value. Copying it is cheap, but the copies share `items` and `entries`: a change
// made through one shows in the others, so whoever alters a dictionary must give the value a new
// one, as mendTextMaps does.
struct Value {
    enum class Kind { plain, name, array, dictionary, reference } kind = Kind::plain;
    QByteArray text; // a number, keyword or string as written; a name with its slash
    int number = 0;  // of a reference
    std::shared_ptr<Array> items;
    std::shared_ptr<Dictionary> entries;

    // The entry as written, with a reference not followed; pass it through Document::resolve for
    // what it stands for. Anything but a dictionary answers null, so a lookup needs no check of
    // the kind first. Of duplicate keys the first wins. The pointer lives as long as the shared
    // dictionary does.
    const Value* get(const char* key) const
    {
        if (kind != Kind::dictionary)
            return nullptr;
        const QByteArray wanted = QByteArray("/") + key;
        for (const auto& [k, v] : *entries)
            if (k == wanted)
                return &v;
        return nullptr;
    }
};

// An indirect object. An absent `stream` means it is not a stream object, an empty one is a stream
// of length zero. The bytes stay encoded as the dictionary's /Filter says, so they can be written
// out again unchanged.
struct Object {
    Value value;
    std::optional<QByteArray> stream; // the raw bytes between stream and endstream
};

// PDF counts the null byte as white space too, which the C library's isspace does not.
bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDelimiter(char c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
           c == '%';
}

// A cursor over the bytes, which it refers to and does not copy: they must outlive it. A read that
// fails leaves `at` wherever it stopped, so a caller that wants to try something else has to note
// the position and put it back.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}

    qsizetype at = 0;

    // A comment counts as white space. Its line end is left for the next turn of the loop, which
    // skips it as a space.
    void skipSpace()
    {
        while (at < m_bytes.size()) {
            if (isSpace(m_bytes[at])) {
                ++at;
            } else if (m_bytes[at] == '%') {
                while (at < m_bytes.size() && m_bytes[at] != '\n' && m_bytes[at] != '\r')
                    ++at;
            } else {
                break;
            }
        }
    }
    // Stops before a delimiter without consuming it, so "obj<<" gives "obj" and leaves "<<" for
    // value(). The result is empty at the end of the bytes or when a delimiter comes next.
    QByteArray word()
    {
        skipSpace();
        const qsizetype from = at;
        while (at < m_bytes.size() && !isSpace(m_bytes[at]) && !isDelimiter(m_bytes[at]))
            ++at;
        return m_bytes.mid(from, at - from);
    }
    // The word is consumed even when it is not a number.
    std::optional<qint64> integer()
    {
        const QByteArray w = word();
        bool ok = false;
        const qint64 n = w.toLongLong(&ok);
        return ok ? std::optional(n) : std::nullopt;
    }
    bool startsWith(const char* text) const
    {
        const qsizetype n = qsizetype(qstrlen(text));
        return at + n <= m_bytes.size() && m_bytes.mid(at, n) == text;
    }

    // Parses one value by its first character and calls itself for what arrays and dictionaries
    // hold. `depth` bounds that recursion so deep nesting cannot exhaust the stack. Nothing comes
    // back for malformed or unfinished input, and a failure inside a container fails the whole
    // container.
    std::optional<Value> value(int depth = 0)
    {
        if (depth > deepest)
            return std::nullopt;
        skipSpace();
        if (at >= m_bytes.size())
            return std::nullopt;
        const char c = m_bytes[at];
        Value v;
        if (c == '/') {
            // The slash stays in the text, and escapes such as #20 stay as written, so names are
            // compared and written back in their source spelling.
            const qsizetype from = at++;
            while (at < m_bytes.size() && !isSpace(m_bytes[at]) && !isDelimiter(m_bytes[at]))
                ++at;
            v.kind = Value::Kind::name;
            v.text = m_bytes.mid(from, at - from);
            return v;
        }
        // Parentheses nest inside a string and a backslash takes the next character out of the
        // count. In "(a\)b(c))" the escaped one is skipped, "(" raises `open` to 2, and the last
        // two bring it to 0.
        if (c == '(') {
            const qsizetype from = at++;
            int open = 1;
            while (at < m_bytes.size() && open > 0) {
                const char d = m_bytes[at++];
                if (d == '\\')
                    ++at;
                else if (d == '(')
                    ++open;
                else if (d == ')')
                    --open;
            }
            // A backslash as the last byte moves `at` one past the end, hence the second test.
            if (open > 0 || at > m_bytes.size())
                return std::nullopt;
            v.text = m_bytes.mid(from, at - from);
            return v;
        }
        // Has to be tested before the single '<', which would take a dictionary for a hex string.
        if (startsWith("<<")) {
            at += 2;
            v.kind = Value::Kind::dictionary;
            v.entries = std::make_shared<Dictionary>();
            for (;;) {
                skipSpace();
                if (startsWith(">>")) {
                    at += 2;
                    return v;
                }
                std::optional<Value> key = value(depth + 1);
                if (!key || key->kind != Value::Kind::name)
                    return std::nullopt;
                std::optional<Value> entry = value(depth + 1);
                if (!entry)
                    return std::nullopt;
                v.entries->emplace_back(key->text, std::move(*entry));
            }
        }
        // A hex string, kept with its brackets and not decoded, so write() can put it out as it
        // came.
        if (c == '<') {
            const qsizetype end = m_bytes.indexOf('>', at);
            if (end < 0)
                return std::nullopt;
            v.text = m_bytes.mid(at, end + 1 - at);
            at = end + 1;
            return v;
        }
        if (c == '[') {
            ++at;
            v.kind = Value::Kind::array;
            v.items = std::make_shared<Array>();
            for (;;) {
                skipSpace();
                if (at < m_bytes.size() && m_bytes[at] == ']') {
                    ++at;
                    return v;
                }
                std::optional<Value> item = value(depth + 1);
                if (!item)
                    return std::nullopt;
                v.items->push_back(std::move(*item));
            }
        }
        // A stray closing bracket or brace ends here. Without this word() would return nothing and
        // not advance, and the array loop above would append empty values without end.
        if (isDelimiter(c))
            return std::nullopt;
        v.text = word();
        // "n g R" is a reference; anything else a number or keyword on its own.
        bool whole = false;
        // For "12 0 R" the next words are "0" and "R", which makes a reference to object 12; the
        // generation is checked to be a number but not kept. In "[0 0 612 792]" the first 0 is
        // followed by "0" and "612", so the cursor goes back and the 0 stands alone.
        const int n = v.text.toInt(&whole);
        if (whole) {
            const qsizetype back = at;
            bool generation = false;
            word().toInt(&generation);
            if (generation && word() == "R") {
                v.kind = Value::Kind::reference;
                v.number = n;
                return v;
            }
            at = back;
        }
        return v;
    }

private:
    const QByteArray& m_bytes;
};

// Qt reads "nan" and "inf" as numbers; no count, length or offset may be one.
double numberOf(const Value* v, bool* ok)
{
    *ok = v && v->kind == Value::Kind::plain;
    const double n = *ok ? v->text.toDouble(ok) : 0;
    *ok = *ok && std::isfinite(n);
    return *ok ? n : 0;
}

// A rectangle in PDF coordinates, y upwards. Those made by boxOf have x0 < x1 and y0 < y1.
struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
};

// Any two opposite corners will do: [612 792 0 0] gives the box from 0,0 to 612,792. The four
// numbers must stand in the array itself, and the caller resolves a reference to the array first.
// A box without area is no box.
std::optional<Box> boxOf(const Value* v)
{
    if (!v || v->kind != Value::Kind::array || v->items->size() != 4)
        return std::nullopt;
    double n[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        n[i] = numberOf(&(*v->items)[size_t(i)], &ok);
        if (!ok)
            return std::nullopt;
    }
    Box b{std::min(n[0], n[2]), std::min(n[1], n[3]), std::max(n[0], n[2]), std::max(n[1], n[3])};
    // Corners far apart enough give a size past any number.
    return std::isfinite(b.width()) && std::isfinite(b.height()) && b.width() > 0 && b.height() > 0 ? std::optional(b)
                                                                                                  : std::nullopt;
}

// A document read through its cross-reference table, objects parsed as they are asked for.
class Document {
public:
    // The bytes are referred to, not copied, and have to outlive the document.
    explicit Document(const QByteArray& bytes) : m_bytes(bytes) {}

    // Must succeed before objects are asked for, since it fills the table of offsets they are
    // found by. It starts at the last section and follows /Prev back to older ones. Only the plain
    // "xref" table is read, and a malformed section fails the whole document.
    bool open()
    {
        // Updates are appended to a PDF, so the last mark belongs to the newest section. The 9
        // added below is the length of the word.
        const qsizetype mark = m_bytes.lastIndexOf("startxref");
        if (mark < 0)
            return false;
        Reader r(m_bytes);
        r.at = mark + 9;
        std::optional<qint64> offset = r.integer();
        for (int section = 0; offset && section < mostSections; ++section) {
            if (*offset < 0 || *offset >= m_bytes.size())
                return false;
            r.at = *offset;
            if (r.word() != "xref")
                return false; // a cross-reference stream
            for (;;) {
                // A subsection starts with a number where the trailer would start with its
                // keyword. The word is read to tell them apart, then the cursor goes back so the
                // number can be read as one. At the end of the bytes integer() finds nothing and
                // the document is refused.
                const qsizetype before = r.at;
                if (r.word() == "trailer")
                    break;
                r.at = before;
                const std::optional<qint64> first = r.integer();
                const std::optional<qint64> count = r.integer();
                // Both numbers are bounded before they are added, so the sum cannot overflow and
                // the keys built from it fit an int.
                if (!first || !count || *first < 0 || *count < 0 || *first > mostObjects || *count > mostObjects ||
                    *first + *count > mostObjects)
                    return false;
                for (qint64 i = 0; i < *count; ++i) {
                    const std::optional<qint64> where = r.integer();
                    const std::optional<qint64> generation = r.integer();
                    const QByteArray use = r.word();
                    if (!where || !generation || (use != "n" && use != "f"))
                        return false;
                    // The newest section is read first and wins.
                    if (use == "n" && !m_offsets.contains(int(*first + i)))
                        m_offsets.insert(int(*first + i), *where);
                }
            }
            const std::optional<Value> trailer = r.value();
            if (!trailer || trailer->kind != Value::Kind::dictionary)
                return false;
            // The first section read is the newest, so its trailer is the one that names the
            // catalog. Older trailers only serve for their /Prev.
            if (section == 0)
                m_trailer = *trailer;
            bool ok = false;
            const double previous = numberOf(trailer->get("Prev"), &ok);
            // The range is checked on the double, before the conversion that a huge value would
            // not survive. A /Prev that is missing or out of range ends the chain without failing
            // the document.
            offset = ok && previous >= 0 && previous < double(m_bytes.size()) ? std::optional(qint64(previous)) : std::nullopt;
        }
        return m_trailer.kind == Value::Kind::dictionary;
    }

    const Value& trailer() const { return m_trailer; }

    // Past reading more than the whole file, which only objects laid over each other make.
    bool overread() const { return m_read > m_bytes.size(); }

    // The object by its number, parsed on the first call and remembered, as is a failure. Null
    // means absent or unreadable. The pointer stays good while the document lives, because an
    // entry is not rewritten once its parse has ended.
    const Object* object(int number)
    {
        if (const auto found = m_objects.find(number); found != m_objects.end())
            return found->second ? &*found->second : nullptr;
        // A length that refers to its own stream, or a chain of them, stops here.
        if (m_depth > deepest || overread())
            return nullptr;
        // Marks the number as being parsed: asking for it again from inside parse() finds this
        // empty entry and gets null, not a second parse of the same object.
        m_objects[number] = std::nullopt;
        ++m_depth;
        std::optional<Object> parsed = parse(number);
        --m_depth;
        m_objects[number] = std::move(parsed);
        return m_objects[number] ? &*m_objects[number] : nullptr;
    }

    // What a value stands for once a reference is followed.
    const Value* resolve(const Value* v)
    {
        // Two objects that are only references to each other would go round for ever; after the
        // last hop the value is still a reference and reads as null. Null in gives null out, so
        // the result of get() can be passed straight in.
        for (int hops = 0; v && v->kind == Value::Kind::reference && hops < deepest; ++hops) {
            const Object* o = object(v->number);
            v = o ? &o->value : nullptr;
        }
        return v && v->kind != Value::Kind::reference ? v : nullptr;
    }

private:
    // Uses a Reader of its own because finding a stream's length may parse another object midway.
    // Once the total passes the file's size this object is dropped, and object() parses no further
    // ones.
    std::optional<Object> parse(int number)
    {
        const auto where = m_offsets.constFind(number);
        if (where == m_offsets.constEnd() || *where < 0 || *where >= m_bytes.size())
            return std::nullopt;
        Reader r(m_bytes);
        r.at = *where;
        std::optional<Object> parsed = read(r, number);
        // Each object holds a copy of what it spans: objects laid over each other would copy
        // the file once for each.
        m_read += r.at - *where;
        return overread() ? std::nullopt : std::move(parsed);
    }

    std::optional<Object> read(Reader& r, int number)
    {
        const std::optional<qint64> n = r.integer();
        const std::optional<qint64> generation = r.integer();
        // The number at the offset must be the one asked for, so a table pointing at the wrong
        // object does not pass another one off in its place.
        if (!n || *n != number || !generation || r.word() != "obj")
            return std::nullopt;
        std::optional<Value> value = r.value();
        if (!value)
            return std::nullopt;
        Object out{std::move(*value), std::nullopt};
        // A dictionary without a stream is followed by some other word. Going back to here keeps
        // that word out of the span parse() adds to its total.
        const qsizetype after = r.at;
        if (out.value.kind == Value::Kind::dictionary && r.word() == "stream") {
            // Only one line end belongs to the keyword. Further ones are data, and skipping them
            // would shift the bytes that the length counts.
            if (r.at < m_bytes.size() && m_bytes[r.at] == '\r')
                ++r.at;
            if (r.at < m_bytes.size() && m_bytes[r.at] == '\n')
                ++r.at;
            bool ok = false;
            // The length is often an object of its own, written after the stream, so it goes
            // through resolve().
            const double length = numberOf(resolve(out.value.get("Length")), &ok);
            // Compared as doubles so a length beyond any offset is refused before it is converted,
            // and mid() below gets exactly the bytes it asks for.
            if (!ok || length < 0 || length > double(m_bytes.size() - r.at))
                return std::nullopt;
            out.stream = m_bytes.mid(r.at, qsizetype(length));
            r.at += qsizetype(length);
        } else {
            r.at = after;
        }
        return out;
    }

    const QByteArray& m_bytes;
    // Object number to its position in the file, for the entries in use.
    QHash<int, qint64> m_offsets;
    Value m_trailer;
    // A std::unordered_map leaves its elements where they are as it grows, which the pointers
    // handed out by object() and resolve() depend on. An empty optional is an object in the middle
    // of its parse or one that failed.
    std::unordered_map<int, std::optional<Object>> m_objects;
    // How many object() calls are under way inside each other.
    int m_depth = 0;
    // Bytes spanned by all objects parsed so far, for overread().
    qint64 m_read = 0;
};

} // namespace

// A page lifted out of its document, with nothing pointing back into it, so the source bytes may
// go once it is made. References in its values still carry the source's numbers; join() gives them
// new ones.
struct Taken {
    Box media;
    // The crop box, or the media box where there is no usable one.
    Box shown;
    Value resources;
    // A reference, an array of them, or the plain word "null" for a page without contents.
    Value contents;
    std::optional<Value> group;
    // Every object the page draws with, by its number in the source.
    std::vector<std::pair<int, Object>> objects;
};

namespace {

// Gathers every object reachable from `v`, depth first. `seen` and `out` carry over between calls,
// so an object shared by two starting values is taken once. False means a limit was hit and what
// was gathered is incomplete; a missing object is no failure.
bool collect(Document& document, const Value& v, QSet<int>& seen, std::vector<std::pair<int, Object>>& out, int depth)
{
    if (depth > deepest || int(out.size()) > mostObjects)
        return false;
    switch (v.kind) {
    case Value::Kind::reference: {
        if (seen.contains(v.number))
            return true;
        // Marked before going deeper, so objects that refer to each other in a ring end at the
        // second visit.
        seen.insert(v.number);
        const Object* o = document.object(v.number);
        if (!o)
            return true; // a missing object reads as null
        out.emplace_back(v.number, *o);
        return collect(document, o->value, seen, out, depth + 1);
    }
    case Value::Kind::array:
        for (const Value& item : *v.items)
            if (!collect(document, item, seen, out, depth + 1))
                return false;
        return true;
    case Value::Kind::dictionary:
        // A /Parent may lead up into the page tree and from there to all the other pages. It is
        // not followed, and unless its target was reached another way write() puts null for it.
        for (const auto& [key, entry] : *v.entries)
            if (key != "/Parent" && !collect(document, entry, seen, out, depth + 1))
                return false;
        return true;
    default: return true;
    }
}

// Writes a value back as PDF text. `numbers` maps the source's object numbers to the new ones:
// with 12 mapped to 3, "12 0 R" becomes "3 0 R". The new file knows only generation 0. Plain
// values and names go out exactly as they were read.
void write(QByteArray& out, const Value& v, const QHash<int, int>& numbers)
{
    switch (v.kind) {
    case Value::Kind::plain:
    case Value::Kind::name: out += v.text; return;
    case Value::Kind::reference:
        // A reference to what was not taken reads as null, as a missing object does.
        if (const auto n = numbers.constFind(v.number); n != numbers.constEnd())
            out += QByteArray::number(*n) + " 0 R";
        else
            out += "null";
        return;
    case Value::Kind::array:
        out += '[';
        for (const Value& item : *v.items) {
            write(out, item, numbers);
            out += ' ';
        }
        out += ']';
        return;
    case Value::Kind::dictionary:
        out += "<<";
        for (const auto& [key, entry] : *v.entries) {
            out += key + ' ';
            write(out, entry, numbers);
            out += ' ';
        }
        out += ">>";
        return;
    }
}

// Text maps name what each glyph of a font stands for. Qt's writer names, for a glyph reached
// from several characters, the lowest of them, and the CJK faces draw a Kangxi radical (U+2F06
// "⼆") with the glyph of its ideograph (U+4E8C "二"): what is typed as the ideograph would
// extract, and be searched for, as the radical. Mapped targets name the ideograph instead.
QByteArray unifiedTarget(const QByteArray& hex)
{
    // Targets are UTF-16 in hex, four digits to a unit. Any other length, or a digit that is not
    // hex, leaves the target as it is.
    if (hex.size() % 4 != 0)
        return hex;
    QString text;
    for (qsizetype i = 0; i < hex.size(); i += 4) {
        bool ok = false;
        const uint unit = hex.mid(i, 4).toUInt(&ok, 16);
        if (!ok)
            return hex;
        text.append(QChar(char16_t(unit)));
    }
    QString out;
    bool changed = false;
    // Going by whole code points keeps the two halves of a surrogate pair together.
    for (const char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        // The CJK Radicals Supplement and the Kangxi Radicals. Compatibility normalization turns
        // U+2F06 into U+4E8C, so "2F06" comes back as "4E8C"; a radical without such a mapping
        // comes back equal and stays.
        if (c >= 0x2E80 && c <= 0x2FDF) {
            const QString unified = one.normalized(QString::NormalizationForm_KC);
            if (unified.toUcs4().size() == 1 && unified != one) {
                out += unified;
                changed = true;
                continue;
            }
        }
        out += one;
    }
    // Returns the source's own spelling, so a target in lower-case digits does not look changed to
    // the callers, which compare the texts.
    if (!changed)
        return hex;
    QByteArray written;
    for (const QChar unit : std::as_const(out))
        written += QByteArray::number(unit.unicode(), 16).rightJustified(4, '0').toUpper();
    return written;
}

// The hex strings and brackets of a map's section, in order.
QList<QByteArray> mapTokens(const QByteArray& section)
{
    QList<QByteArray> tokens;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const char c = section[i];
        if (c == '[' || c == ']') {
            tokens.append(QByteArray(1, c));
        } else if (c == '<') {
            // An unclosed string empties the whole list. mendedSection then finds nothing to
            // change and the section stays as it was.
            const qsizetype end = section.indexOf('>', i);
            if (end < 0)
                return {};
            tokens.append(section.mid(i + 1, end - i - 1).trimmed());
            i = end;
        }
    }
    return tokens;
}

// Rewrites the part between a begin and an end keyword: pairs of code and target, or with `ranges`
// triples of low code, high code and target. Returns nothing when no target changes or the tokens
// do not come out even, and the caller then keeps the section as it is.
std::optional<QByteArray> mendedSection(const QByteArray& section, bool ranges)
{
    if (section.contains('/'))
        return std::nullopt; // targets given by glyph names: left as they are
    const QList<QByteArray> tokens = mapTokens(section);
    QByteArray out("\n");
    bool changed = false;
    // Notes a change on the way, so the caller can tell a rewritten section from one only laid out
    // differently.
    const auto target = [&changed](const QByteArray& hex) {
        const QByteArray mended = unifiedTarget(hex);
        changed = changed || mended != hex;
        return '<' + mended + '>';
    };
    for (qsizetype i = 0; i < tokens.size();) {
        if (!ranges) {
            if (i + 1 >= tokens.size())
                return std::nullopt;
            out += '<' + tokens[i] + "> " + target(tokens[i + 1]) + '\n';
            i += 2;
            continue;
        }
        if (i + 2 >= tokens.size())
            return std::nullopt;
        const QByteArray& low = tokens[i];
        const QByteArray& high = tokens[i + 1];
        out += '<' + low + "> <" + high + "> ";
        i += 2;
        // A range may list its targets one by one in brackets instead of naming the first of a
        // run.
        if (tokens[i] == "[") {
            out += '[';
            for (++i; i < tokens.size() && tokens[i] != "]"; ++i)
                out += target(tokens[i]) + ' ';
            if (i >= tokens.size())
                return std::nullopt;
            ++i;
            out += "]\n";
            continue;
        }
        // A run of consecutive targets: spelt out one by one when one of them changes.
        bool okLow = false, okHigh = false, okFirst = false;
        const uint from = low.toUInt(&okLow, 16);
        const uint to = high.toUInt(&okHigh, 16);
        const uint first = tokens[i].toUInt(&okFirst, 16);
        const QByteArray single = tokens[i++];
        // Runs of more than 256 codes, and targets that are not a single UTF-16 unit, are copied
        // without being spelt out.
        if (!okLow || !okHigh || !okFirst || to < from || to - from > 255 || single.size() != 4) {
            out += '<' + single + ">\n";
            continue;
        }
        QList<QByteArray> each;
        bool differs = false;
        // The range <10> <12> <2F05> stands for 2F05, 2F06 and 2F07, whose ideographs are 4E85,
        // 4E8C and 4EA0. These are no longer consecutive, so the run has to become the list
        // [<4E85> <4E8C> <4EA0>].
        for (uint n = 0; n <= to - from; ++n) {
            const QByteArray hex = QByteArray::number(first + n, 16).rightJustified(4, '0').toUpper();
            each.append(unifiedTarget(hex));
            differs = differs || each.last() != hex;
        }
        if (!differs) {
            out += '<' + single + ">\n";
            continue;
        }
        // The list remains one entry of the section, so the count written ahead of the begin
        // keyword still holds.
        changed = true;
        out += '[';
        for (const QByteArray& hex : std::as_const(each))
            out += '<' + hex + "> ";
        out += "]\n";
    }
    return changed ? std::optional(out) : std::nullopt;
}

// The map with every target that names a radical naming its ideograph; nothing when none does.
std::optional<QByteArray> mendedTextMap(const QByteArray& map)
{
    QByteArray out;
    bool changed = false;
    qsizetype at = 0;
    for (;;) {
        const qsizetype chars = map.indexOf("beginbfchar", at);
        const qsizetype rangesAt = map.indexOf("beginbfrange", at);
        if (chars < 0 && rangesAt < 0)
            break;
        // Both kinds of section may occur, in any order; the one that begins first from here is
        // taken next.
        const bool ranges = chars < 0 || (rangesAt >= 0 && rangesAt < chars);
        const qsizetype begin = (ranges ? rangesAt : chars) + qsizetype(qstrlen(ranges ? "beginbfrange" : "beginbfchar"));
        const qsizetype end = map.indexOf(ranges ? "endbfrange" : "endbfchar", begin);
        if (end < 0)
            return std::nullopt;
        out += map.mid(at, begin - at);
        const QByteArray section = map.mid(begin, end - begin);
        const std::optional<QByteArray> mended = mendedSection(section, ranges);
        out += mended ? *mended : section;
        changed = changed || mended.has_value();
        // Left on the end keyword, which is copied with the text before the next section or with
        // the remainder at the end.
        at = end;
    }
    if (!changed)
        return std::nullopt;
    return out + map.mid(at);
}

// Mends the text maps of the fonts among `objects` in place.
void mendTextMaps(std::vector<std::pair<int, Object>>& objects)
{
    // Fonts and their maps come in no set order among the objects, so the numbers of the maps are
    // gathered before any is touched.
    QSet<int> maps;
    for (const auto& [number, object] : objects) {
        if (const Value* map = object.value.get("ToUnicode"); map && map->kind == Value::Kind::reference)
            maps.insert(map->number);
    }
    for (auto& [number, object] : objects) {
        // Only maps stored without a filter can be read as text here; a compressed one is left
        // alone.
        if (!maps.contains(number) || !object.stream || object.value.kind != Value::Kind::dictionary ||
            object.value.get("Filter"))
            continue;
        const std::optional<QByteArray> mended = mendedTextMap(*object.stream);
        if (!mended)
            continue;
        // A new dictionary, because the present one is shared with other copies of the value.
        // /Length is replaced by a number in place: it may have been a reference to an object that
        // holds the old size.
        auto entries = std::make_shared<Dictionary>();
        for (const auto& [key, entry] : *object.value.entries) {
            if (key != "/Length")
                entries->emplace_back(key, entry);
        }
        Value length;
        length.text = QByteArray::number(mended->size());
        entries->emplace_back(QByteArray("/Length"), length);
        object.value.entries = std::move(entries);
        object.stream = *mended;
    }
}

// Fixed notation, since PDF numbers have no exponent. Tiny values become plain zero, which also
// turns the -0.0 from negating a box's zero corner into "0.000000".
QByteArray decimal(double v)
{
    return QByteArray::number(std::abs(v) < 1e-9 ? 0.0 : v, 'f', 6);
}

} // namespace

// The size of the crop box where there is one, in the source's units; a page that holds nothing
// gives an invalid size.
QSizeF Page::size() const
{
    return m_taken ? QSizeF(m_taken->shown.width(), m_taken->shown.height()) : QSizeF();
}

// Lifts page `number`, counted from 1, out of the document. Nothing comes back when the document
// cannot be read, has no such page, gives it no usable media box, or when the page's objects go
// past the limits.
std::optional<Page> take(const QByteArray& pdf, int number)
{
    if (number < 1)
        return std::nullopt;
    Document document(pdf);
    if (!document.open())
        return std::nullopt;
    const Value* catalog = document.resolve(document.trailer().get("Root"));
    const Value* tree = catalog ? document.resolve(catalog->get("Pages")) : nullptr;
    if (!tree)
        return std::nullopt;

    // Walk the page tree to the page, keeping what its ancestors hand down.
    const Value* resources = nullptr;
    // A page inherits these from the nodes above it. Each level on the way down overwrites what
    // was found before, so the nearest one wins.
    const Value* media = nullptr;
    const Value* crop = nullptr;
    // Nodes are told apart by address, which works because the document keeps parsed objects in
    // place. A tree that leads back to a node already passed is refused.
    QSet<const Value*> visited;
    // The page's position among those under the current node. For page 5 with kids holding 3 and 4
    // pages, the first is passed over, leaving 2, and the second is entered to find its page 2.
    int left = number;
    const Value* node = tree;
    for (int depth = 0; depth < deepest && node; ++depth) {
        if (visited.contains(node))
            return std::nullopt;
        visited.insert(node);
        if (const Value* r = node->get("Resources"))
            resources = r;
        if (const Value* m = node->get("MediaBox"))
            media = m;
        if (const Value* c = node->get("CropBox"))
            crop = c;
        const Value* kids = document.resolve(node->get("Kids"));
        if (!kids) {
            // A node without kids is a single page, so any other position lies past the end. This
            // is also how a root that is itself a page is handled.
            if (left != 1)
                return std::nullopt;
            break;
        }
        if (kids->kind != Value::Kind::array)
            return std::nullopt;
        const Value* next = nullptr;
        for (const Value& kid : *kids->items) {
            const Value* k = document.resolve(&kid);
            if (!k || k->kind != Value::Kind::dictionary)
                continue;
            bool ok = false;
            const double count = numberOf(document.resolve(k->get("Count")), &ok);
            const bool branch = k->get("Kids") != nullptr;
            // A branch is judged by its /Count alone, without walking it; one without a readable
            // count holds nothing and is passed over. The clamp comes before the conversion so the
            // result fits an int.
            const int holds = branch ? (ok ? int(std::clamp(count, 0.0, double(mostObjects))) : 0) : 1;
            if (left <= holds) {
                next = k;
                break;
            }
            left -= holds;
        }
        node = next;
    }
    // Either the number lies past the last page, or the tree is deeper than the walk goes and the
    // node is still a branch.
    if (!node || node->get("Kids"))
        return std::nullopt;

    auto taken = std::make_shared<Taken>();
    const std::optional<Box> mediaBox = boxOf(document.resolve(media));
    if (!mediaBox)
        return std::nullopt;
    taken->media = *mediaBox;
    taken->shown = boxOf(document.resolve(crop)).value_or(*mediaBox);
    // Kept unresolved: the references are what join() writes, while collect() fetches the objects
    // behind them.
    const Value* contents = node->get("Contents");
    const Value* group = node->get("Group");
    if (resources)
        taken->resources = *resources;
    else
        taken->resources.text = "<<>>";
    if (contents)
        taken->contents = *contents;
    else
        taken->contents.text = "null";
    if (group)
        taken->group = *group;

    // One set for all three calls, so an object used by both resources and contents is written
    // once. Past the read limit objects look missing and the page would lose parts unnoticed, so
    // it is refused whole.
    QSet<int> seen;
    if (!collect(document, taken->resources, seen, taken->objects, 0) ||
        !collect(document, taken->contents, seen, taken->objects, 0) ||
        (group && !collect(document, *group, seen, taken->objects, 0)) || document.overread())
        return std::nullopt;
    mendTextMaps(taken->objects);
    Page page;
    page.m_taken = std::move(taken);
    return page;
}

// Builds a new document with the pages in the given order. Each page's objects are written first,
// then its two wrapping streams, then the page itself; the catalog, the tree and the table come
// last. Every page brings its own objects, also when two come from one source. No pages, or an
// empty one among them, gives nothing.
std::optional<QByteArray> join(const QList<Placed>& pages)
{
    if (pages.isEmpty())
        return std::nullopt;
    // The bytes above 127 in the second line mark the file as binary to programs that would
    // otherwise treat it as text.
    QByteArray out("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
    std::vector<qsizetype> offsets{0, 0, 0}; // numbers 1 and 2: the catalog and the page tree
    // Records where an object starts, so it has to be called right before that object's bytes are
    // appended. Each number handed out needs one call, or its entry in the table would keep offset
    // 0.
    const auto begin = [&out, &offsets](int number) {
        if (size_t(number) >= offsets.size())
            offsets.resize(size_t(number) + 1, 0);
        offsets[size_t(number)] = out.size();
        out += QByteArray::number(number) + " 0 obj\n";
    };
    int next = 3;
    QList<int> kids;
    for (const Placed& placed : pages) {
        if (!placed.page.m_taken)
            return std::nullopt;
        const Taken& t = *placed.page.m_taken;
        QHash<int, int> numbers;
        // All numbers are given out before the first object is written, because an object may
        // refer to one that comes later, which write() would otherwise turn into null.
        for (const auto& [old, object] : t.objects)
            numbers.insert(old, next++);
        for (const auto& [old, object] : t.objects) {
            begin(numbers.value(old));
            write(out, object.value, numbers);
            if (object.stream) {
                out += "\nstream\n";
                out += *object.stream;
                out += "\nendstream";
            }
            out += "\nendobj\n";
        }

        // The page's drawing is wrapped in a transformation onto the new box.
        const double w = std::max(1.0, placed.box.width());
        const double h = std::max(1.0, placed.box.height());
        const Box& from = placed.fit == Fit::centre ? t.shown : t.media;
        double sx = w / std::max(1.0, from.width());
        double sy = h / std::max(1.0, from.height());
        double tx = 0, ty = 0;
        QByteArray before = "q\n";
        if (placed.fit == Fit::centre) {
            // One scale for both directions keeps the proportions. A 200 by 100 page in a 400 by
            // 400 box could grow by 2 or 4; it takes 2, becomes 400 by 200, and `ty` is 100.
            sx = sy = std::min(sx, sy);
            tx = (w - sx * from.width()) / 2;
            ty = (h - sy * from.height()) / 2;
            // White over the whole box fills the bands beside the page, and the clip keeps
            // whatever the source draws outside its shown box from appearing in them. Both use the
            // new page's coordinates, so they must come before the transformations.
            before += "1 g 0 0 " + decimal(w) + ' ' + decimal(h) + " re f\n";
            before += decimal(tx) + ' ' + decimal(ty) + ' ' + decimal(sx * from.width()) + ' ' +
                      decimal(sy * from.height()) + " re W n\n";
        }
        // The transformation written last applies to a point first: the corner of the source box
        // moves to the origin, then the page is scaled and shifted. With x0 = 10, scale 2 and `tx`
        // = 5, an x of 12 becomes 2, then 4, then 9.
        before += decimal(sx) + " 0 0 " + decimal(sy) + ' ' + decimal(tx) + ' ' + decimal(ty) + " cm\n";
        before += "1 0 0 1 " + decimal(-from.x0) + ' ' + decimal(-from.y0) + " cm\n";
        // Restores the state saved by the opening "q". The streams of a page are read as one, so
        // the transformation holds for the source's streams between these two.
        const QByteArray after = "\nQ\n";
        const int opening = next++;
        const int closing = next++;
        for (const auto& [number, text] : {std::pair<int, QByteArray>(opening, before), std::pair<int, QByteArray>(closing, after)}) {
            begin(number);
            // The length counts only `text`; the line break before "endstream" is not part of the
            // data.
            out += "<</Length " + QByteArray::number(text.size()) + ">>\nstream\n" + text + "\nendstream\nendobj\n";
        }
        const int pageNumber = next++;
        begin(pageNumber);
        out += "<</Type /Page /Parent 2 0 R /MediaBox [0 0 " + decimal(w) + ' ' + decimal(h) + "] /Resources ";
        write(out, t.resources, numbers);
        out += " /Contents [" + QByteArray::number(opening) + " 0 R ";
        // An array's items are laid straight into the new one, between the opening and closing
        // streams.
        if (t.contents.kind == Value::Kind::array) {
            for (const Value& item : *t.contents.items) {
                write(out, item, numbers);
                out += ' ';
            }
        } else {
            write(out, t.contents, numbers);
            out += ' ';
        }
        out += QByteArray::number(closing) + " 0 R]";
        if (t.group) {
            out += " /Group ";
            write(out, *t.group, numbers);
        }
        out += ">>\nendobj\n";
        kids.append(pageNumber);
    }
    // Numbers 1 and 2 were set aside from the start, so the pages could name their parent before
    // the tree, which needs every page's number, was written.
    begin(1);
    out += "<</Type /Catalog /Pages 2 0 R>>\nendobj\n";
    begin(2);
    out += "<</Type /Pages /Kids [";
    for (const int kid : kids)
        out += QByteArray::number(kid) + " 0 R ";
    out += "] /Count " + QByteArray::number(kids.size()) + ">>\nendobj\n";

    const qsizetype table = out.size();
    // Readers find an entry by its position, so each is exactly 20 bytes: ten digits, a space,
    // five digits, a space, a letter, a space and a line feed. Entry 0 heads the list of free
    // numbers and is counted in /Size.
    out += "xref\n0 " + QByteArray::number(qsizetype(offsets.size())) + "\n0000000000 65535 f \n";
    for (size_t i = 1; i < offsets.size(); ++i)
        out += QByteArray::number(offsets[i]).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<</Size " + QByteArray::number(qsizetype(offsets.size())) + " /Root 1 0 R>>\nstartxref\n" +
           QByteArray::number(table) + "\n%%EOF\n";
    return out;
}

} // namespace wexly::PDFPages
