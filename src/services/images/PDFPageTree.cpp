// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/images/PDFPageTree.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace wexly::PDFPageTree {
namespace {

// Object streams hold dictionaries only: a file that unpacks to more is not a document.
constexpr qint64 unpackBudget = qint64(256) * 1024 * 1024;

bool white(char c)
{
    return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool delimiter(char c)
{
    switch (c) {
    case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '/': case '%':
        return true;
    default:
        return false;
    }
}

// Names, numbers and keywords are runs of these bytes, so a token ends at the first white or
// delimiter byte even where no space separates it from the next: "/Kids[3" reads as a name, an
// opening bracket and an integer.
bool regular(char c)
{
    return !white(c) && !delimiter(c);
}

bool digit(char c)
{
    return c >= '0' && c <= '9';
}

// Returns -1 for anything that is not a hex digit, which name() uses to tell a real "#xx" escape
// from a plain "#".
int hexValue(char c)
{
    if (digit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// `end` means the bytes ran out or the budget did, so a loop over tokens must stop on it. `other`
// marks what was stepped over, such as strings and stray delimiters.
enum class Kind { end, name, integer, keyword, open, close, openDict, closeDict, other };

// `value` is set for integers only and `text` for names and keywords only. A default token is an
// `end` token.
struct Token {
    Kind kind = Kind::end;
    QByteArray text; // names decoded, keywords as written
    qint64 value = 0;
};

// Just enough of the file syntax to find dictionary keys, references and arrays; strings,
// hex strings and comments are stepped over so their contents cannot pass for either.
// Every lexer of one pass draws on one budget of bytes: an object may begin inside another,
// and objects that never end would otherwise make the pass quadratic.
class Lexer {
public:
    Lexer(const char* begin, const char* end, qint64& budget) : m_p(begin), m_end(end), m_budget(budget) {}

    const char* position() const { return m_p; }
    void seek(const char* p) { m_p = p; }

    // Charges the budget for every byte passed, white space and comments included. Once it is
    // spent, each call returns `end` without moving, which makes every loop built on this lexer
    // finish. One long token may push the budget below zero, so callers test for <= 0. Bytes read
    // again after seek() are charged again.
    Token next()
    {
        const char* start = m_p;
        Token token = m_budget > 0 ? read() : Token{};
        m_budget -= m_p - start;
        return token;
    }

    // After a value's first token: the rest of an array or dictionary.
    void skipRest(const Token& first)
    {
        if (first.kind != Kind::open && first.kind != Kind::openDict)
            return;
        // Counting instead of recursing keeps deep nesting off the call stack. Brackets and
        // dictionaries share one count, so mismatched closers still bring it down. The caller must
        // already have consumed `first`, which is why the depth starts at 1.
        qint64 depth = 1;
        while (depth > 0) {
            const Token t = next();
            if (t.kind == Kind::end)
                return;
            if (t.kind == Kind::open || t.kind == Kind::openDict)
                ++depth;
            else if (t.kind == Kind::close || t.kind == Kind::closeDict)
                --depth;
        }
    }

private:
    Token read()
    {
        skipSpace();
        if (m_p >= m_end)
            return {};
        const char c = *m_p;
        switch (c) {
        case '/':
            ++m_p;
            return {Kind::name, name(), 0};
        case '[':
            ++m_p;
            return {Kind::open, {}, 0};
        case ']':
            ++m_p;
            return {Kind::close, {}, 0};
        case '<':
            if (m_p + 1 < m_end && m_p[1] == '<') {
                m_p += 2;
                return {Kind::openDict, {}, 0};
            }
            while (m_p < m_end && *m_p != '>')
                ++m_p;
            m_p = std::min(m_p + 1, m_end);
            return {Kind::other, {}, 0};
        case '>':
            if (m_p + 1 < m_end && m_p[1] == '>') {
                m_p += 2;
                return {Kind::closeDict, {}, 0};
            }
            ++m_p;
            return {Kind::other, {}, 0};
        case '(':
            skipString();
            return {Kind::other, {}, 0};
        case ')': case '{': case '}':
            ++m_p;
            return {Kind::other, {}, 0};
        default:
            break;
        }
        // The byte here is neither white nor a delimiter, so the run has at least one byte and the
        // lexer moves forward. Signed and decimal numbers, and runs of more than ten digits, fail
        // the test below and come back as keywords. Ten digits cannot overflow a qint64.
        const char* start = m_p;
        while (m_p < m_end && regular(*m_p))
            ++m_p;
        if (std::all_of(start, m_p, digit) && m_p - start <= 10) {
            qint64 value = 0;
            for (const char* d = start; d < m_p; ++d)
                value = value * 10 + (*d - '0');
            return {Kind::integer, {}, value};
        }
        // The cut at 16 bytes bounds the copy. The words compared later ("R", "null", "stream")
        // are shorter, so a cut keyword cannot be mistaken for one of them.
        return {Kind::keyword, QByteArray(start, std::min<qsizetype>(m_p - start, 16)), 0};
    }

    void skipSpace()
    {
        while (m_p < m_end) {
            if (white(*m_p)) {
                ++m_p;
            } else if (*m_p == '%') {
                while (m_p < m_end && *m_p != '\n' && *m_p != '\r')
                    ++m_p;
            } else {
                return;
            }
        }
    }

    QByteArray name()
    {
        // Longer names matter only as not being one of the few keys looked for.
        QByteArray text;
        while (m_p < m_end && regular(*m_p)) {
            char c = *m_p++;
            // Undoes the escape so that a key matches however it is spelled: "K#69ds" gives 6 * 16
            // + 9 = 105, the letter i, and so "Kids". An incomplete escape keeps its "#" as an
            // ordinary byte.
            if (c == '#' && m_p + 1 < m_end && hexValue(m_p[0]) >= 0 && hexValue(m_p[1]) >= 0) {
                c = char(hexValue(m_p[0]) * 16 + hexValue(m_p[1]));
                m_p += 2;
            }
            // Bytes past the 24th are dropped but still consumed, so the lexer ends up after the
            // whole name.
            if (text.size() < 24)
                text.append(c);
        }
        return text;
    }

    // Starts on the opening parenthesis, which takes the depth to 1. Balanced inner pairs are part
    // of the string: "(a(b)c)" goes 1, 2, 1, 0. The byte after a backslash is skipped, so an
    // escaped parenthesis does not count. An unclosed string runs to the end of the data.
    void skipString()
    {
        qint64 depth = 0;
        while (m_p < m_end) {
            const char c = *m_p++;
            if (c == '\\') {
                if (m_p < m_end)
                    ++m_p;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                return;
            }
        }
    }

    const char* m_p;
    const char* m_end;
    qint64& m_budget;
};

// `value` is the object number when `isReference` is set, otherwise the integer itself.
struct Reference {
    bool isReference = false;
    qint64 value = 0;
};

// An integer, or the object number of a reference "n g R".
Reference integerOrReference(Lexer& lexer, const Token& first)
{
    // Telling "12 0 R" from a plain 12 takes two more tokens. If they don't complete a reference,
    // the lexer goes back to just after the first integer, so the caller sees those tokens again
    // as the next key or value.
    const char* after = lexer.position();
    const Token generation = lexer.next();
    if (generation.kind == Kind::integer) {
        const Token r = lexer.next();
        if (r.kind == Kind::keyword && r.text == "R")
            return {true, first.value};
    }
    lexer.seek(after);
    return {false, first.value};
}

// The object numbers an array refers to directly; nested values are skipped.
QList<quint32> arrayReferences(Lexer& lexer)
{
    QList<quint32> references;
    // The last two integers seen in a row. In "[3 0 R 7 0 R]" they are 3 and 0 at the first R, so
    // 3 is recorded and the pair is cleared before 7 0 R. Any other token clears them too, so
    // integers on either side of it never pair up. The opening bracket must already be consumed.
    qint64 previous[2] = {-1, -1};
    for (;;) {
        const Token t = lexer.next();
        if (t.kind == Kind::end || t.kind == Kind::close)
            return references;
        if (t.kind == Kind::integer) {
            previous[0] = previous[1];
            previous[1] = t.value;
            continue;
        }
        if (t.kind == Kind::keyword && t.text == "R" && previous[0] >= 0)
            references.append(quint32(previous[0]));
        previous[0] = previous[1] = -1;
        lexer.skipRest(t);
    }
}

// What one version of an object says that matters to the check, whether it was read from the file
// itself or from an object stream. `data` points into the scanned bytes and owns nothing, so those
// bytes must outlive it.
struct Object {
    QList<quint32> kids;
    std::optional<quint32> kidsArray; // kids given as a reference to an array
    QList<quint32> arrayItems;        // the object itself is an array
    std::optional<qint64> integer;    // the object itself is an integer
    bool objectStream = false;
    bool plainData = true; // no filter, or Flate without parameters
    bool flate = false;
    std::optional<Reference> length;
    std::optional<qint64> count;
    std::optional<qint64> first;
    const char* data = nullptr; // stream data
};

// Decides whether streamData's bytes can be used as they are, unpacked with zlib, or not at all. A
// missing, null or empty filter leaves the data as it is, and a single Flate name sets `flate`. A
// chain of filters, another filter or a reference clears `plainData`, and nothing sets it again,
// so walkable refuses an object stream marked that way.
void readFilter(Lexer& lexer, const Token& value, Object& object)
{
    QList<QByteArray> names;
    if (value.kind == Kind::name) {
        names.append(value.text);
    } else if (value.kind == Kind::open) {
        for (Token t = lexer.next(); t.kind != Kind::end && t.kind != Kind::close; t = lexer.next()) {
            if (t.kind != Kind::name)
                object.plainData = false;
            lexer.skipRest(t);
            names.append(t.text);
        }
    } else {
        object.plainData = object.plainData && value.kind == Kind::keyword && value.text == "null";
        lexer.skipRest(value);
        return;
    }
    if (names.size() > 1 || (names.size() == 1 && names.first() != "FlateDecode" && names.first() != "Fl"))
        object.plainData = false;
    object.flate = names.size() == 1;
}

void readDictionary(Lexer& lexer, Object& object)
{
    for (;;) {
        const Token key = lexer.next();
        if (key.kind == Kind::end || key.kind == Kind::closeDict)
            return;
        // Also takes up the tail of references under keys that are not looked for: in "/Parent 3 0
        // R" the 3 is the value, and then 0 and R arrive here and are dropped.
        if (key.kind != Kind::name) {
            lexer.skipRest(key);
            continue;
        }
        const Token value = lexer.next();
        if (value.kind == Kind::end || value.kind == Kind::closeDict)
            return;
        if (key.text == "Kids") {
            if (value.kind == Kind::open) {
                // Appends, so a dictionary that repeats the key contributes the children of each
                // occurrence.
                object.kids += arrayReferences(lexer);
            } else if (value.kind == Kind::integer) {
                const Reference reference = integerOrReference(lexer, value);
                if (reference.isReference)
                    object.kidsArray = quint32(reference.value);
            }
        } else if (key.text == "Type") {
            // Stays set once seen, so a repeated Type key cannot turn an object stream back into
            // an ordinary object.
            object.objectStream = object.objectStream || (value.kind == Kind::name && value.text == "ObjStm");
            lexer.skipRest(value);
        } else if (key.text == "Filter") {
            readFilter(lexer, value, object);
        } else if (key.text == "DecodeParms") {
            if (!(value.kind == Kind::keyword && value.text == "null"))
                object.plainData = false;
            lexer.skipRest(value);
        } else if ((key.text == "Length" || key.text == "N" || key.text == "First") && value.kind == Kind::integer) {
            // Length may point to an integer object elsewhere in the file, so the reference is
            // kept and looked up in streamData, after the whole file has been scanned.
            const Reference number = integerOrReference(lexer, value);
            if (key.text == "Length")
                object.length = number;
            else if (!number.isReference)
                (key.text == "N" ? object.count : object.first) = number.value;
        } else {
            lexer.skipRest(value);
        }
    }
}

// The object's value from just after "obj" (or from its place in an object stream).
Object readObject(Lexer& lexer, bool mayHaveStream)
{
    Object object;
    const Token first = lexer.next();
    if (first.kind == Kind::open) {
        object.arrayItems = arrayReferences(lexer);
    } else if (first.kind == Kind::integer) {
        const Reference value = integerOrReference(lexer, first);
        if (!value.isReference)
            object.integer = value.value;
    } else if (first.kind == Kind::openDict) {
        readDictionary(lexer, object);
        if (mayHaveStream) {
            // The position is left right after the word "stream"; streamData steps over the line
            // break that follows. Any other token is handed back.
            const char* after = lexer.position();
            const Token keyword = lexer.next();
            if (keyword.kind == Kind::keyword && keyword.text == "stream") {
                object.data = lexer.position();
            } else {
                lexer.seek(after);
            }
        }
    }
    return object;
}

// The links between objects, gathered by add() from every object found and then searched by
// hasLoop(). Versions of the same object number are merged: if 3 lists 4 in one version and 5 in
// another, both are its children. Integers are the exception, as the last one read replaces
// earlier ones.
struct Graph {
    QHash<quint32, QList<quint32>> kids;
    QList<std::pair<quint32, quint32>> kidsArrays;
    QHash<quint32, QList<quint32>> arrays;
    QHash<quint32, qint64> integers;

    void add(quint32 number, const Object& object)
    {
        if (!object.kids.isEmpty())
            kids[number] += object.kids;
        if (object.kidsArray)
            kidsArrays.append({number, *object.kidsArray});
        if (!object.arrayItems.isEmpty())
            arrays[number] += object.arrayItems;
        if (object.integer)
            integers.insert(number, *object.integer);
    }

    bool hasLoop()
    {
        // An array may be read after the node that refers to it, so these links are joined only
        // once everything has been added. It must also come before the search, which holds
        // iterators into `kids` that an insertion would invalidate.
        for (const auto& [node, array] : std::as_const(kidsArrays)) {
            const auto items = arrays.constFind(array);
            if (items != arrays.constEnd())
                kids[node] += *items;
        }
        // Depth first without recursion: a tree can be as deep as the file is long.
        QHash<quint32, char> state; // 1 on the current path, 2 done
        struct Frame {
            quint32 node;
            qsizetype next;
        };
        QList<Frame> path;
        // Every node with children serves as a starting point, since a loop need not be reachable
        // from any particular one. Nodes already done are passed over, so each is walked once.
        for (auto root = kids.cbegin(); root != kids.cend(); ++root) {
            if (state.value(root.key()))
                continue;
            state.insert(root.key(), 1);
            path.append({root.key(), 0});
            while (!path.isEmpty()) {
                Frame& top = path.last();
                const auto children = kids.constFind(top.node);
                if (children == kids.cend() || top.next >= children->size()) {
                    state.insert(top.node, 2);
                    path.removeLast();
                    continue;
                }
                // The index advances before the append below, which may move the list's storage
                // and leave `top` dangling; `top` is not used after it.
                const quint32 child = (*children)[top.next++];
                const char seen = state.value(child);
                // A child still on the path is its own ancestor: with 3 listing 4 and 4 listing 3,
                // the walk from 3 meets 3 again while its state is 1. A child in state 2 is merely
                // shared by two parents, which is no loop, and is not walked again.
                if (seen == 1)
                    return true;
                if (seen == 0) {
                    state.insert(child, 1);
                    path.append({child, 0});
                }
            }
        }
        return false;
    }
};

// Where an "obj" keyword at `at` starts a header "n g obj": the object number.
std::optional<quint32> headerNumber(const char* begin, const char* end, const char* at)
{
    // Rejects longer words such as "object", while "obj<<" passes because a delimiter may follow
    // directly. The check on the preceding byte below rejects "endobj".
    if (at + 3 < end && regular(at[3]))
        return std::nullopt;
    // Reads backwards from the keyword: white space, generation digits, white space, number
    // digits. For "12 0 obj" it passes over the 0 and returns 12. Each step tests against `begin`
    // before looking at the byte in front, so a match near the start of the file stays in bounds.
    const char* p = at;
    if (p == begin || !white(p[-1]))
        return std::nullopt;
    while (p > begin && white(p[-1]))
        --p;
    const char* generationEnd = p;
    while (p > begin && digit(p[-1]))
        --p;
    if (p == generationEnd || p == begin || !white(p[-1]))
        return std::nullopt;
    while (p > begin && white(p[-1]))
        --p;
    const char* numberEnd = p;
    while (p > begin && digit(p[-1]) && numberEnd - p <= 10)
        --p;
    // The loop above stops at an eleventh digit, which is refused here, so the sum below fits a
    // qint64. The number must also start a token of its own, so "x12 0 obj" is no header.
    if (p == numberEnd || numberEnd - p > 10 || (p > begin && regular(p[-1])))
        return std::nullopt;
    qint64 number = 0;
    for (const char* d = p; d < numberEnd; ++d)
        number = number * 10 + (*d - '0');
    // Ten digits reach 9999999999, beyond the 4294967295 a quint32 holds; without this check a
    // large number would wrap onto another object's.
    if (number > 0xffffffffLL)
        return std::nullopt;
    return quint32(number);
}

// A stream's data as the engine takes it: its length when "endstream" follows it, else up to
// the next "endstream".
QByteArrayView streamData(const Object& object, const Graph& graph, const char* end)
{
    // Steps over one line break after "stream", be it CR, LF or both.
    const char* start = object.data;
    if (start < end && *start == '\r')
        ++start;
    if (start < end && *start == '\n')
        ++start;
    std::optional<qint64> length;
    // A reference to an object that was not read as an integer yields -1, which fails the range
    // check below and leads to the search for "endstream".
    if (object.length)
        length = object.length->isReference ? std::optional(graph.integers.value(quint32(object.length->value), -1))
                                            : std::optional(object.length->value);
    if (length && *length >= 0 && *length <= end - start) {
        const char* after = start + *length;
        while (after < end && white(*after))
            ++after;
        if (QByteArrayView(after, end).startsWith("endstream"))
            return QByteArrayView(start, *length);
    }
    const QByteArrayView rest(start, end);
    const qsizetype stop = rest.indexOf("endstream");
    return stop < 0 ? rest : rest.first(stop);
}

// Flate data unpacked as far as it goes: the engine uses what a damaged stream gives too.
bool inflateInto(QByteArrayView packed, QByteArray& out, qint64& budget)
{
    z_stream stream{};
    // False means only that the budget ran out. When zlib cannot start, the output stays empty and
    // the result is still true.
    if (inflateInit(&stream) != Z_OK)
        return true;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = uInt(std::min<qsizetype>(packed.size(), 0x7fffffff));
    char buffer[64 * 1024];
    bool withinBudget = true;
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        const int status = inflate(&stream, Z_NO_FLUSH);
        const qsizetype produced = qsizetype(sizeof buffer - stream.avail_out);
        // `budget` belongs to the caller and is shared by all object streams of the file, so many
        // small ones add up like a single large one. It is charged before the append, so `out`
        // never grows past it.
        budget -= produced;
        if (budget < 0) {
            withinBudget = false;
            break;
        }
        out.append(buffer, produced);
        // The output is kept before the status is looked at, so bytes produced ahead of an error
        // or the end of the stream are not lost. A round without output ends the loop, as
        // truncated data would.
        if (status != Z_OK || produced == 0)
            break;
    }
    inflateEnd(&stream);
    return withinBudget;
}

} // namespace

// Works in two passes. The first reads whatever follows each object header in the file into the
// graph and sets object streams aside; the second unpacks those and adds their objects. The loop
// search comes last, when all links are known. Input without any objects gives true.
bool walkable(QByteArrayView bytes)
{
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();
    Graph graph;
    QList<Object> objectStreams;
    // Objects follow one another, so a document is read about once.
    qint64 lexing = 4 * qint64(bytes.size()) + 65536;
    for (qsizetype from = 0;;) {
        const qsizetype at = bytes.indexOf("obj", from);
        if (at < 0)
            break;
        // Moves on by the keyword alone rather than past the object just read, so headers inside
        // that object or its stream are found as well.
        from = at + 3;
        const std::optional<quint32> number = headerNumber(begin, end, begin + at);
        if (!number)
            continue;
        // Stream data is scanned like the rest: the table may point into it.
        Lexer lexer(begin + from, end, lexing);
        const Object object = readObject(lexer, true);
        graph.add(*number, object);
        if (object.objectStream && object.data)
            objectStreams.append(object);
    }
    // With the budget gone, later objects read as empty and their links would be missing from the
    // graph, so the answer has to be no.
    if (lexing <= 0)
        return false;
    qint64 budget = unpackBudget;
    for (const Object& packed : std::as_const(objectStreams)) {
        // The contents can't be read through such a filter, so a loop in them would go unnoticed.
        if (!packed.plainData)
            return false;
        const QByteArrayView data = streamData(packed, graph, end);
        QByteArray unpacked;
        if (packed.flate && !inflateInto(data, unpacked, budget))
            return false;
        const QByteArrayView objects = packed.flate ? QByteArrayView(unpacked) : data;
        qint64 packedLexing = 4 * qint64(objects.size()) + 65536;
        Lexer header(objects.data(), objects.data() + objects.size(), packedLexing);
        const qint64 first = packed.first.value_or(0);
        for (qint64 i = 0; i < packed.count.value_or(0); ++i) {
            // An object stream starts with pairs of object number and offset, and offsets count
            // from First. With First 10, the pairs "7 0 8 25" put object 7 at byte 10 and object 8
            // at byte 35. A huge count does no harm to the loop, because the first pair that isn't
            // two integers ends it.
            const Token number = header.next();
            const Token offset = header.next();
            if (number.kind != Kind::integer || offset.kind != Kind::integer || number.value > 0xffffffffLL)
                break;
            // Tested before the pointer is formed. An entry outside the data is skipped, and the
            // ones after it are still read.
            if (first < 0 || first + offset.value >= objects.size())
                continue;
            Lexer lexer(objects.data() + first + offset.value, objects.data() + objects.size(), packedLexing);
            graph.add(quint32(number.value), readObject(lexer, false));
        }
        if (packedLexing <= 0)
            return false;
    }
    return !graph.hasLoop();
}

} // namespace wexly::PDFPageTree
