// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/search/LiteralFilter.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wexly::ProjectSearch {

namespace {

bool isAsciiLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiAlnum(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// `needle` is in lower case; letters match either case, everything else exactly.
bool equalsFolded(const char* text, const char* needle, qsizetype length)
{
    for (qsizetype i = 0; i < length; ++i) {
        const auto n = static_cast<unsigned char>(needle[i]);
        auto t = static_cast<unsigned char>(text[i]);
        // Setting 0x20 turns 'K' (0x4B) into 'k' (0x6B). It is limited to letters in the needle,
        // because it would also turn '@' into '`' and so match a different character.
        if (isAsciiLetter(n))
            t |= 0x20;
        if (t != n)
            return false;
    }
    return true;
}

// Past the lazy or possessive mark that may follow a quantifier.
qsizetype pastQuantifierMark(QStringView p, qsizetype at)
{
    return at < p.size() && (p[at] == u'?' || p[at] == u'+') ? at + 1 : at;
}

// Past the rest of an escape whose letter sits at `at` (\x{..}, \p{..}, \k<..>, \12, ...).
qsizetype pastEscapeTail(QStringView p, qsizetype at)
{
    const char16_t letter = p[at].unicode();
    qsizetype i = at + 1;
    auto skipTo = [&](char16_t close) {
        const qsizetype end = p.indexOf(QChar(close), i);
        // A tail that never closes takes the rest of the pattern, which then adds nothing to the
        // literal.
        return end < 0 ? p.size() : end + 1;
    };
    // Tested before the letter is looked at, so a counted quantifier after an escape is passed
    // here too: in \d{2}x the scan goes on at x.
    if (i < p.size() && p[i] == u'{')
        return skipTo(u'}');
    if ((letter == u'k' || letter == u'g') && i < p.size() && (p[i] == u'<' || p[i] == u'\'')) {
        const char16_t close = p[i] == u'<' ? u'>' : u'\'';
        ++i;
        return skipTo(close);
    }
    // These take one more character, as in \pL; the min covers a pattern that ends right after the
    // letter.
    if (letter == u'c' || letter == u'p' || letter == u'P')
        return std::min(i + 1, p.size());
    if (letter == u'g') {
        if (i < p.size() && (p[i] == u'+' || p[i] == u'-'))
            ++i;
        while (i < p.size() && p[i].unicode() >= u'0' && p[i].unicode() <= u'9')
            ++i;
        return i;
    }
    // Two digits at most, so in \x41b the b is text again.
    if (letter == u'x') {
        for (int n = 0; n < 2 && i < p.size() && isAsciiAlnum(p[i].unicode()); ++n)
            ++i;
        return i;
    }
    // Whether \12 is a back reference or a character code, its digits are not text to search for.
    if (letter >= u'0' && letter <= u'9') {
        while (i < p.size() && p[i].unicode() >= u'0' && p[i].unicode() <= u'9')
            ++i;
    }
    return i;
}

// Past a bracket expression opening at `at`, or -1 when it does not close.
qsizetype pastClass(QStringView p, qsizetype at)
{
    qsizetype i = at + 1;
    if (i < p.size() && p[i] == u'^')
        ++i;
    // A "]" in first place is a member, not the end: "[]a]" is one class of four characters.
    if (i < p.size() && p[i] == u']')
        ++i;
    while (i < p.size()) {
        const QChar c = p[i];
        // The escaped character is passed unseen, so "\]" does not close the class. A backslash at
        // the very end moves past the size and leads to -1.
        if (c == u'\\') {
            i += 2;
        } else if (c == u'[' && i + 1 < p.size() && (p[i + 1] == u':' || p[i + 1] == u'.' || p[i + 1] == u'=')) {
            const qsizetype end = p.indexOf(QString(p[i + 1]) + u']', i + 2);
            if (end < 0)
                return -1;
            i = end + 2;
        } else if (c == u']') {
            return i + 1;
        } else {
            ++i;
        }
    }
    return -1;
}

// Whether "(" at `at` opens a plain group: capturing, non-capturing, named, atomic, a
// look-around or a branch reset. Flags, comments, callouts and verbs are not followed.
bool opensPlainGroup(QStringView p, qsizetype at)
{
    const QStringView rest = p.mid(at + 1);
    // Verbs and flags such as "(?i)" can change how the rest of the pattern matches, so the caller
    // gives up on the whole pattern instead of skipping them.
    if (rest.startsWith(u'*'))
        return false;
    if (!rest.startsWith(u'?'))
        return true;
    for (const char16_t* start : {u"?:", u"?=", u"?!", u"?<=", u"?<!", u"?>", u"?|", u"?P<", u"?'"}) {
        if (rest.startsWith(QStringView(start)))
            return true;
    }
    // A named group "(?<name>": the character after "<" must be a letter or digit. Other names are
    // refused, which costs only the filter.
    return rest.size() > 2 && rest[1] == u'<' && isAsciiAlnum(rest[2].unicode());
}

} // namespace

// Reads the pattern once and gathers runs of characters that stand side by side in every match,
// keeping the longest, or the earlier of two equal ones. Anything uncertain ends the run or gives
// up, since a literal that some match lacks would make the filter hide that match. For "colou?r"
// the run "colou" loses its u at the "?", "colo" is kept, and the later "r" is too short to
// replace it.
std::optional<QString> requiredLiteral(QStringView p)
{
    QString best;
    QString run;
    bool lastInRun = false; // whether the atom just read is the last character of `run`
    int depth = 0;
    auto endRun = [&] {
        if (run.size() > best.size())
            best = run;
        run.clear();
        lastInRun = false;
    };
    auto dropLast = [&] {
        if (!lastInRun)
            return;
        // A character outside the basic plane takes two code units, and both must go, or half a
        // pair would stay in the literal.
        run.chop(run.size() >= 2 && run.back().isLowSurrogate() ? 2 : 1);
        lastInRun = false;
    };
    auto literal = [&](QStringView c) {
        // Text inside a group is not used: the group may be optional, negated or one of several
        // alternatives.
        if (depth == 0) {
            run += c;
            lastInRun = true;
        } else {
            lastInRun = false;
        }
    };
    qsizetype i = 0;
    while (i < p.size()) {
        const char16_t c = p[i].unicode();
        switch (c) {
        case u'\\': {
            if (i + 1 >= p.size())
                return std::nullopt;
            const char16_t d = p[i + 1].unicode();
            if (d == u'Q' || d == u'E')
                return std::nullopt;
            // An escaped ASCII punctuation mark stands for itself, so "a\.b" yields the run "a.b".
            if (d < 0x80 && !isAsciiAlnum(d)) {
                literal(p.mid(i + 1, 1));
                i += 2;
            } else {
                endRun();
                i = d < 0x80 ? pastEscapeTail(p, i + 1) : i + 2;
            }
            break;
        }
        case u'[': {
            endRun();
            i = pastClass(p, i);
            if (i < 0)
                return std::nullopt;
            break;
        }
        case u'(':
            if (!opensPlainGroup(p, i))
                return std::nullopt;
            endRun();
            ++depth;
            ++i;
            break;
        case u')':
            endRun();
            --depth;
            ++i;
            break;
        case u'|':
            // With a top-level alternative no single text is required: "foo|bar" matches without
            // "foo". Inside a group it can be passed over, as the group adds no text.
            if (depth <= 0)
                return std::nullopt;
            ++i;
            break;
        case u'.':
        case u'^':
        case u'$':
            endRun();
            ++i;
            break;
        case u'+':
            // The atom is still required once; what follows it need not touch it.
            endRun();
            i = pastQuantifierMark(p, i + 1);
            break;
        case u'*':
        case u'?':
            // The atom may occur zero times, so it leaves the run before the run is stored; the
            // other order would keep it as required.
            dropLast();
            endRun();
            i = pastQuantifierMark(p, i + 1);
            break;
        case u'{': {
            // Whatever the engine's version takes for a counted quantifier ("{2}", "{,3}",
            // "{ 1 , 2 }"), the atom before may be optional and the braces hold no text.
            // Braces that are not a quantifier are text, so skipping to the next "}" could
            // pass over a group's end or an alternative: no filter then.
            const qsizetype close = p.indexOf(u'}', i);
            if (close < 0)
                return std::nullopt;
            for (qsizetype j = i + 1; j < close; ++j) {
                const char16_t b = p[j].unicode();
                if (b == u'(' || b == u')' || b == u'|' || b == u'[' || b == u'\\')
                    return std::nullopt;
            }
            // "ab{2}c" stores "a" here, and "c" starts a new run.
            dropLast();
            endRun();
            i = pastQuantifierMark(p, close + 1);
            break;
        }
        default:
            if (QChar::isHighSurrogate(c) && i + 1 < p.size()) {
                literal(p.mid(i, 2));
                i += 2;
            } else {
                literal(p.mid(i, 1));
                ++i;
            }
            break;
        }
    }
    endRun();
    if (best.isEmpty())
        return std::nullopt;
    return best;
}

// No filter means that nothing can be ruled out and the full search has to run; it does not mean
// that there are no matches.
std::optional<LiteralFilter> LiteralFilter::make(const QString& query, const Options& options)
{
    QString literal = query;
    if (options.regex) {
        const std::optional<QString> required = requiredLiteral(query);
        if (!required)
            return std::nullopt;
        literal = *required;
    }
    if (literal.isEmpty())
        return std::nullopt;
    LiteralFilter filter;
    filter.m_caseless = !options.caseSensitive;
    if (filter.m_caseless) {
        for (const QChar c : literal) {
            // Caseless matching folds single bytes with 0x20, which does not work for characters
            // of several bytes in UTF-8.
            if (c.unicode() >= 0x80)
                return std::nullopt;
        }
        // The loop above leaves only ASCII, so Latin-1 loses nothing, and equalsFolded needs the
        // needle in lower case.
        filter.m_text = literal.toLatin1().toLower();
        // Caseless Unicode matching also pairs k with the Kelvin sign and s with the long s, whose
        // UTF-8 bytes the folding cannot reach. find then looks for these signs as well.
        filter.m_kelvin = filter.m_text.contains('k');
        filter.m_longS = filter.m_text.contains('s');
    } else {
        filter.m_text = literal.toUtf8();
    }
    return filter;
}

// Answers the lowest place from `from` on where the text fits or a needed sign starts, or -1. A
// sign counts wherever it stands, without a look at its neighbours, so a hit is only a candidate
// and may lie inside a match instead of at its start.
qsizetype LiteralFilter::find(QByteArrayView bytes, qsizetype from) const
{
    const qsizetype n = bytes.size();
    const qsizetype k = m_text.size();
    from = std::max<qsizetype>(from, 0);
    const bool signs = m_kelvin || m_longS;
    // The length test is left out with signs, because a sign is a hit even when fewer than k bytes
    // remain.
    if (k == 0 || from >= n || (!signs && k > n - from))
        return -1;
    const char* h = bytes.data();
    const char* needle = m_text.constData();
    auto matchesAt = [&](qsizetype at) {
        if (at + k <= n && (m_caseless ? equalsFolded(h + at, needle, k) : std::memcmp(h + at, needle, size_t(k)) == 0))
            return true;
        // U+212A KELVIN SIGN, U+017F LATIN SMALL LETTER LONG S.
        return signs
            && ((m_kelvin && at + 3 <= n && std::memcmp(h + at, "\xE2\x84\xAA", 3) == 0)
                || (m_longS && at + 2 <= n && std::memcmp(h + at, "\xC5\xBF", 2) == 0));
    };
    const auto first = static_cast<unsigned char>(needle[0]);
    const auto last = static_cast<unsigned char>(needle[k - 1]);
    const unsigned char foldFirst = m_caseless && isAsciiLetter(first) ? 0x20 : 0;
    const unsigned char foldLast = m_caseless && isAsciiLetter(last) ? 0x20 : 0;
    qsizetype i = from;
#if defined(__SSE2__)
    // Blocks of 16 starting places at a time: the first and the last byte must both fit, or
    // the first two bytes of a sign start there.
    const qsizetype reach = std::max<qsizetype>(k - 1, 1);
    const __m128i wantFirst = _mm_set1_epi8(char(first));
    const __m128i wantLast = _mm_set1_epi8(char(last));
    const __m128i orFirst = _mm_set1_epi8(char(foldFirst));
    const __m128i orLast = _mm_set1_epi8(char(foldLast));
    // A byte that is never the lead of a sign the text does not need.
    const __m128i kelvinLead = _mm_set1_epi8(char(m_kelvin ? 0xE2 : 0xFF));
    const __m128i kelvinNext = _mm_set1_epi8(char(0x84));
    const __m128i longSLead = _mm_set1_epi8(char(m_longS ? 0xC5 : 0xFF));
    const __m128i longSNext = _mm_set1_epi8(char(0xBF));
    // The bound keeps all loads inside the bytes: the one at i + k - 1 and, for signs, the one at
    // i + 1, which reaches further when k is 1. With k = 5 and n = 20 one block runs, and the loop
    // below takes over at 16.
    for (; i + reach + 16 <= n; i += 16) {
        const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
        const __m128i a = _mm_or_si128(raw, orFirst);
        const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + k - 1)), orLast);
        __m128i hits = _mm_and_si128(_mm_cmpeq_epi8(a, wantFirst), _mm_cmpeq_epi8(b, wantLast));
        if (signs) {
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + 1));
            const __m128i kelvin = _mm_and_si128(_mm_cmpeq_epi8(raw, kelvinLead), _mm_cmpeq_epi8(next, kelvinNext));
            const __m128i longS = _mm_and_si128(_mm_cmpeq_epi8(raw, longSLead), _mm_cmpeq_epi8(next, longSNext));
            hits = _mm_or_si128(hits, _mm_or_si128(kelvin, longS));
        }
        unsigned mask = unsigned(_mm_movemask_epi8(hits));
        // Bit 0 is the lowest address, so taking the lowest set bit first keeps the answer the
        // leftmost one. Two fitting end bytes do not prove the middle, hence the full check.
        while (mask != 0) {
            const qsizetype at = i + __builtin_ctz(mask);
            if (matchesAt(at))
                return at;
            mask &= mask - 1;
        }
    }
#endif
    // Takes the places left after the last block, or all of them without SSE2. Either lead byte
    // passes this quick test; matchesAt decides whether that sign is needed and complete.
    for (; i < n; ++i) {
        const auto c = static_cast<unsigned char>(h[i]);
        if (((c | foldFirst) == first || (signs && (c == 0xE2 || c == 0xC5))) && matchesAt(i))
            return i;
    }
    return -1;
}

} // namespace wexly::ProjectSearch
