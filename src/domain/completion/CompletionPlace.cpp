// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/completion/CompletionPlace.h"

#include "domain/completion/Graphemes.h"

#include <algorithm>

namespace wexly {

namespace {

using CompletionText::isLetter;
using CompletionText::isLetterOrNumber;
using CompletionText::isWhitespace;

// Takes one whole character as a view, not a QChar, because the CompletionText helpers hand
// characters over that way.
bool isTagCharacter(QStringView c)
{
    return isLetterOrNumber(c) || c == u"-";
}

// Works on single UTF-16 units and ASCII letters only. Digits, the hyphen and the dot may continue
// a name but not start one.
bool isNameStart(QChar c, bool allowAt)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u':' || (allowAt && c == u'@');
}

bool isNameRest(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_'
           || c == u':' || c == u'.';
}

// What the pattern's \s takes.
bool isPatternSpace(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c.isSpace();
}

// Cuts the text out of the typed range itself, so the two always describe the same characters.
CompletionPlace make(CompletionPlace::Kind kind, CompletionRange typed, QStringView text)
{
    CompletionPlace place;
    place.kind = kind;
    place.typed = typed;
    place.text = text.mid(typed.location, typed.length).toString();
    return place;
}

// For places whose typed part is just the word before the cursor.
CompletionPlace place(CompletionPlace::Kind kind, qsizetype location, QStringView text)
{
    return make(kind, CompletionPlace::wordRange(location, text), text);
}

// Decides from the text before the cursor alone. A nullopt means the cursor is inside a tag but at
// no known place, and the caller then falls back to a plain word.
std::optional<CompletionPlace> markup(qsizetype location, QStringView text)
{
    const QStringView before = text.left(location);
    const qsizetype lt = before.lastIndexOf(u'<');
    const qsizetype gt = before.lastIndexOf(u'>');
    // Outside a tag when no '<' came before or a later '>' closed it: in "a <b>c" the last '<' is
    // at 2 and the last '>' at 4, so the c is ordinary text.
    if (lt < 0 || gt > lt)
        return place(CompletionPlace::Kind::markupText, location, text);
    const QStringView inside = before.mid(lt + 1);
    const qsizetype start = lt + 1;
    if (inside.startsWith(u'/')) {
        const QStringView name = inside.mid(1);
        if (!CompletionText::all(name, isTagCharacter))
            return std::nullopt;
        // The range starts after the slash: "</di" has its '<' at 0, so start is 1 and the typed
        // range is location 2, length 2.
        return make(CompletionPlace::Kind::closingTagName, {start + 1, name.size()}, text);
    }
    // The '!' lets declarations such as "<!doc" count as a tag name being typed.
    if (CompletionText::all(inside, [](QStringView c) { return isTagCharacter(c) || c == u"!"; }))
        return make(CompletionPlace::Kind::tagName, {start, inside.size()}, text);
    const QStringView tagRun = inside.left(CompletionText::leadingRun(inside, isTagCharacter));
    // Has to come before the attribute name test: in class="btn pri" with the closing quote not
    // yet typed, "pri" also follows a space and would be taken for an attribute name.
    if (const auto value = CompletionSyntax::attributeValue(inside, true)) {
        // The value runs up to the cursor, so its start is found by counting back its length from
        // location.
        CompletionPlace result = make(CompletionPlace::Kind::attributeValue,
                                      {location - value->value.size(), value->value.size()}, text);
        result.attribute = value->attribute;
        if (!tagRun.isEmpty())
            result.tag = tagRun.toString().toLower();
        return result;
    }
    const qsizetype partial = CompletionText::trailingRun(
        inside, [](QStringView c) { return isLetterOrNumber(c) || c == u"-" || c == u":" || c == u"@"; });
    const QStringView rest = inside.chopped(partial);
    if (rest.isEmpty())
        return std::nullopt;
    const QList<qsizetype> starts = CompletionText::characterStarts(rest);
    // An attribute name must follow whitespace: "div cla" leaves "div " and passes. The entry
    // before the last in starts is where the final character of rest begins, and the empty case
    // has already returned above.
    if (!isWhitespace(rest.mid(starts[starts.size() - 2])))
        return std::nullopt;
    return make(CompletionPlace::Kind::attributeName, {location - partial, partial}, text);
}

std::optional<CompletionPlace> css(qsizetype location, QStringView text)
{
    const QStringView before = text.left(location);
    const qsizetype open = before.lastIndexOf(u'{');
    const qsizetype close = before.lastIndexOf(u'}');
    // Outside a block when there is no '{' yet or the last '}' comes after it, so a selector is
    // being typed.
    if (open < 0 || close >= open) {
        const QStringView token = CompletionSyntax::selectorToken(before);
        const qsizetype at = token.lastIndexOf(u'@');
        if (at >= 0 && CompletionText::all(token.mid(at + 1), [](QStringView c) { return isLetter(c) || c == u"-"; })) {
            // The '@' belongs to the typed range: "@med" is replaced as a whole, not just "med".
            // The same holds for the colon below, where "a:ho" gives ":ho".
            const qsizetype length = token.size() - at;
            return make(CompletionPlace::Kind::cssSelector, {location - length, length}, text);
        }
        const qsizetype colon = token.lastIndexOf(u':');
        if (colon >= 0) {
            const qsizetype length = token.size() - colon;
            return make(CompletionPlace::Kind::cssSelector, {location - length, length}, text);
        }
        return place(CompletionPlace::Kind::cssSelector, location, text);
    }
    const QStringView decl = CompletionSyntax::declaration(before);
    const qsizetype colon = decl.indexOf(u':');
    // Without a colon the declaration is still at its property name.
    if (colon < 0) {
        const QStringView name = decl.trimmed();
        if (!CompletionText::all(name, [](QStringView c) { return isLetter(c) || c == u"-"; }))
            return std::nullopt;
        return make(CompletionPlace::Kind::cssProperty, {location - name.size(), name.size()}, text);
    }
    const QStringView rest = decl.mid(colon + 1);
    // Only the last word of the value is typed text: "margin: 0 au" gives "au", with "margin" as
    // the property.
    const qsizetype word = CompletionText::trailingRun(rest, [](QStringView c) { return isLetterOrNumber(c) || c == u"-"; });
    CompletionPlace result = make(CompletionPlace::Kind::cssValue, {location - word, word}, text);
    result.property = decl.left(colon).trimmed().toString().toLower();
    return result;
}

} // namespace

// Walks back from the cursor and never past it, so text after the cursor is not part of the range.
// For "foo.bar-ba" with the cursor at 10, the dot stops the walk and the result is location 4,
// length 6.
CompletionRange CompletionPlace::wordRange(qsizetype location, QStringView text)
{
    const qsizetype end = std::clamp<qsizetype>(location, 0, text.size());
    qsizetype start = end;
    while (start > 0) {
        const QChar c = text[start - 1];
        // A QChar is one UTF-16 unit, and half of a pair cannot be classified by itself, so a
        // character beyond U+FFFF ends the word.
        if (c.isSurrogate())
            break;
        if (c.isLetterOrNumber() || c.isMark() || c == u'_' || c == u'$' || c == u'-') {
            --start;
            continue;
        }
        break;
    }
    return {start, end - start};
}

CompletionPlace CompletionPlace::at(qsizetype location, QStringView text, Rules rules)
{
    // Clamped before the rules run, because they compute their ranges by subtracting from
    // location.
    location = std::clamp<qsizetype>(location, 0, text.size());
    std::optional<CompletionPlace> found;
    if (rules == Rules::markup)
        found = markup(location, text);
    else if (rules == Rules::css)
        found = css(location, text);
    // Every call gives a place: rules other than markup and css, or a position those two do not
    // recognise, end as a plain word.
    return found ? *found : place(Kind::word, location, text);
}

namespace CompletionSyntax {

// Reads backwards from the end: the last quote, then optional space, '=', optional space and the
// name. A closed value fails by itself, since in class="a" the last quote follows the a and not an
// equals sign.
std::optional<AttributeValue> attributeValue(QStringView inside, bool allowAt)
{
    qsizetype quote = -1;
    for (qsizetype i = inside.size() - 1; i >= 0; --i) {
        if (inside[i] == u'"' || inside[i] == u'\'') {
            quote = i;
            break;
        }
    }
    if (quote < 0)
        return std::nullopt;
    qsizetype j = quote - 1;
    while (j >= 0 && isPatternSpace(inside[j]))
        --j;
    if (j < 0 || inside[j] != u'=')
        return std::nullopt;
    --j;
    while (j >= 0 && isPatternSpace(inside[j]))
        --j;
    const qsizetype nameEnd = j + 1;
    qsizetype runStart = nameEnd;
    while (runStart > 0 && isNameRest(inside[runStart - 1]))
        --runStart;
    // The leftmost start the pattern could take.
    qsizetype start = -1;
    if (allowAt && runStart > 0 && inside[runStart - 1] == u'@')
        start = runStart - 1;
    // Skips leading characters that cannot start a name: in "1-abc=" the run is "1-abc" and the
    // name becomes "abc". An '@' found above has already set start, so the loop does not run.
    for (qsizetype s = runStart; start < 0 && s < nameEnd; ++s)
        if (isNameStart(inside[s], false))
            start = s;
    if (start < 0 || start >= nameEnd)
        return std::nullopt;
    return AttributeValue{inside.mid(start, nameEnd - start).toString(), inside.mid(quote + 1).toString()};
}

// The piece after the last space, comma or brace: "ul, a:ho" gives "a:ho". It is empty when the
// text ends in one of these.
QStringView selectorToken(QStringView before)
{
    qsizetype start = before.size();
    while (start > 0) {
        const QChar c = before[start - 1];
        if (c.isSpace() || c == u',' || c == u'{' || c == u'}')
            break;
        --start;
    }
    return before.mid(start);
}

QStringView declaration(QStringView before)
{
    // When neither mark is found both searches give -1, so from is 0 and the whole text is taken.
    const qsizetype from = std::max(before.lastIndexOf(u';'), before.lastIndexOf(u'{')) + 1;
    return before.mid(from);
}

} // namespace CompletionSyntax

} // namespace wexly
