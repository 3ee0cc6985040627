// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/editor/IndentStyle.h"

#include <array>

namespace wexly {

// Picks the indentation of a text and spells a style out, both as characters to insert and as a
// Japanese description. resolve() is the entry point: it asks detected() first when the settings
// allow it, and takes the settings' own style when nothing is found. A width below 1 still yields
// one space per level, because unit() goes through tabSize().
QString IndentStyle::unit() const
{
    return usesTabs ? QStringLiteral("\t") : QString(tabSize(), u' ');
}

QString IndentStyle::descriptionKey() const
{
    return usesTabs ? QStringLiteral("タブ（幅 %lld）") : QStringLiteral("%lld スペース");
}

QString IndentStyle::description() const
{
    QString text = descriptionKey();
    return text.replace(QStringLiteral("%lld"), QString::number(width));
}

IndentStyle IndentStyle::resolve(QStringView text, const IndentSettings& settings)
{
    if (settings.detectIndentation) {
        if (const std::optional<IndentStyle> found = detected(text, detectionLimit))
            return *found;
    }
    return {settings.usesTabs, settings.tabWidth};
}

std::optional<IndentStyle> IndentStyle::detected(QStringView text, int limit)
{
    // The index is the step size, 1 to 8; slot 0 stays zero, so best == 0 below means no step was
    // found yet.
    std::array<int, 9> steps{};
    int tabLines = 0;
    int previous = 0;
    const char16_t* data = text.utf16();
    const qsizetype length = text.size();
    qsizetype start = 0;
    // Lines end at LF, CR or CRLF; the piece after the last break is a line too.
    for (int line = 0; line < limit && start <= length; ++line) {
        qsizetype end = start;
        while (end < length && data[end] != u'\n' && data[end] != u'\r')
            ++end;
        // An empty line is skipped without touching previous, so a blank line inside a block does
        // not break the run of steps.
        if (end > start) {
            const char16_t first = data[start];
            if (first == u'\t') {
                ++tabLines;
                previous = 0;
            } else if (first == u' ') {
                int spaces = 0;
                while (start + spaces < end && data[start + spaces] == u' ')
                    ++spaces;
                // Shrinking counts like growing: leading spaces of 0, 2, 4, 2 give three steps of
                // 2. Equal depth, or a jump above 8 such as an aligned continuation, counts
                // nothing.
                const int step = spaces > previous ? spaces - previous : previous - spaces;
                if (step >= 1 && step <= 8)
                    ++steps[step];
                previous = spaces;
            } else {
                previous = 0;
            }
        }
        if (end >= length)
            break;
        start = end + ((data[end] == u'\r' && end + 1 < length && data[end + 1] == u'\n') ? 2 : 1);
        if (start == length)
            break;
    }
    int total = 0;
    int best = 0;
    for (int step = 1; step <= 8; ++step) {
        total += steps[step];
        // The strict comparison lets the smaller step win a tie.
        if (steps[step] > steps[best] || (best == 0 && steps[step] > 0))
            best = step;
    }
    // Tabs need a strict majority: 3 tab lines against 3 space steps give spaces. Tab characters
    // show no width, so 4 is fixed here.
    if (tabLines >= 1 && total < tabLines)
        return IndentStyle{true, 4};
    if (total >= 1)
        return IndentStyle{false, best};
    return std::nullopt;
}

} // namespace wexly
