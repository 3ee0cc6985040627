// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/completion/Snippet.h"

#include "domain/completion/Graphemes.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace wexly::Snippet {

namespace {

// A decimal number of ASCII digits that fits in 64 bits.
std::optional<qint64> decimal(QStringView digits)
{
    // No digits means no number rather than 0; otherwise a plain "$" would be read as the final
    // stop.
    if (digits.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : digits) {
        // The callers collect digits with isNumber, which also accepts numbers outside ASCII;
        // those are refused here and the stop is then copied as text.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - '0';
        // Tested before multiplying, because overflow of a signed integer is undefined; a number
        // that is too large answers none.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// Applied to the text after ":" only; choices between bars are taken as they are written.
QString unescaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    const QList<qsizetype> starts = CompletionText::characterStarts(text);
    for (qsizetype i = 0; i + 1 < starts.size(); ++i) {
        if (text.mid(starts[i], starts[i + 1] - starts[i]) == u"\\")
            ++i; // the next character is taken as it is; a final backslash is dropped
        if (i + 1 < starts.size())
            out += text.mid(starts[i], starts[i + 1] - starts[i]);
    }
    return out;
}

} // namespace

// Pairs the braces first, then copies text and collects stops from left to right, and last sorts
// the stops into visiting order. "f(${2:b}, ${1:a})$0" gives the text "f(b, a)", the fields 5, 2
// and 7 with lengths 1, 1 and 0, and the cursor at 5.
Parsed parse(QStringView body)
{
    const QList<qsizetype> starts = CompletionText::characterStarts(body);
    const qsizetype count = starts.size() - 1;
    const auto at = [&](qsizetype i) { return body.mid(starts[i], starts[i + 1] - starts[i]); };

    struct Stop {
        qint64 order;
        CompletionRange range;
    };
    QList<Stop> stops;
    Parsed parsed;
    QString& text = parsed.text;
    text.reserve(body.size());
    const auto addStop = [&](qint64 number, QStringView placeholder) {
        const qsizetype location = text.size();
        text += placeholder;
        // Stop 0 gets the largest order, so that the sort puts it behind the numbered stops.
        stops.append({number == 0 ? std::numeric_limits<qint64>::max() : number,
                      CompletionRange{location, placeholder.size()}});
    };

    // Each unescaped "{" and the "}" that brings the depth back to zero from it, found in one
    // pass so that bodies of many unclosed placeholders stay linear.
    QList<qsizetype> closing(count, -1);
    {
        QList<qsizetype> open;
        for (qsizetype j = 0; j < count; ++j) {
            const QStringView c = at(j);
            // Skips the escaped character too, so that an escaped brace neither opens nor closes
            // anything.
            if (c == u"\\") {
                ++j;
            } else if (c == u"{") {
                open.append(j);
            } else if (c == u"}" && !open.isEmpty()) {
                // A "}" closes the latest open brace. In "${1:{x}}" the brace at 4 is paired with
                // 6 and the one at 1 with 7, so the placeholder is "{x}".
                closing[open.takeLast()] = j;
            }
        }
    }

    qsizetype i = 0;
    while (i < count) {
        const QStringView ch = at(i);
        if (ch == u"\\") {
            if (i + 1 < count) {
                text += at(i + 1);
                i += 2;
            } else {
                // A backslash at the very end of the body is kept, unlike one at the end of a
                // placeholder.
                text += ch;
                ++i;
            }
            continue;
        }
        if (ch != u"$" || i + 1 >= count) {
            text += ch;
            ++i;
            continue;
        }
        if (at(i + 1) != u"{") {
            // Takes the whole run of digits, so "$12" is stop 12 and not stop 1 followed by "2".
            qsizetype end = i + 1;
            while (end < count && CompletionText::isNumber(at(end)))
                ++end;
            const std::optional<qint64> number = decimal(body.mid(starts[i + 1], starts[end] - starts[i + 1]));
            // Only the "$" is copied, and the walk goes on right after it, so "$name" comes out
            // unchanged.
            if (!number) {
                text += ch;
                ++i;
                continue;
            }
            addStop(*number, {});
            i = end;
            continue;
        }
        const qsizetype close = closing[i + 1];
        // The brace is never closed, so "$" is plain text and the walk resumes at the brace; stops
        // further on are still found.
        if (close < 0) {
            text += ch;
            ++i;
            continue;
        }
        const qsizetype innerStart = i + 2;
        qsizetype digitsEnd = innerStart;
        while (digitsEnd < close && CompletionText::isNumber(at(digitsEnd)))
            ++digitsEnd;
        const std::optional<qint64> number = decimal(body.mid(starts[innerStart], starts[digitsEnd] - starts[innerStart]));
        if (!number) {
            text += ch;
            ++i;
            continue;
        }
        const QStringView rest = body.mid(starts[digitsEnd], starts[close] - starts[digitsEnd]);
        QString placeholder;
        if (rest.startsWith(u':')) {
            placeholder = unescaped(rest.mid(1));
        } else if (rest.startsWith(u'|')) {
            const QStringView choices = rest.mid(1);
            for (const QStringView piece : choices.tokenize(u',')) {
                if (piece.isEmpty())
                    continue;
                // The first choice that is not empty becomes the placeholder. When it is also the
                // last one it still carries the closing bar, which is cut off: "${1|a|}" gives
                // "a".
                placeholder = piece.endsWith(u'|') ? piece.chopped(1).toString() : piece.toString();
                break;
            }
        }
        addStop(*number, placeholder);
        i = close + 1;
    }

    // The sort has to be stable so that stops sharing a number stay in text order.
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return a.order < b.order; });
    parsed.fields.reserve(stops.size());
    for (const Stop& stop : stops)
        parsed.fields.append(stop.range);
    parsed.cursorOffset = parsed.fields.isEmpty() ? text.size() : parsed.fields.first().location;
    return parsed;
}

} // namespace wexly::Snippet
