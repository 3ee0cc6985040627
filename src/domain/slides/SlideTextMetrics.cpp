// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/slides/SlideTextMetrics.h"

#include "domain/content/BoardFont.h"
#include "domain/content/TextMeasurer.h"
#include "domain/slides/Graphemes.h"

#include <QtCore/QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <vector>

namespace wexly {

namespace {

// Lays out styled runs itself and asks the text measurer just for piece widths and line heights.
// measure() tries its height cache and hands a miss to layoutHeight(), which reads widths and line
// heights through caches of their own. Cached keys hold the indices font() gives out, so an index
// must keep its meaning for the object's life. Measuring writes to these caches, so calls on one
// object must not overlap.
bool hangs(QChar c) { return c == u' ' || c == u'\t'; }

// Heights that are whole up to rounding noise stay whole.
double roundedUp(double height) { return std::ceil(height - 1e-9); }

} // namespace

SlideTextMetrics::SlideTextMetrics(std::shared_ptr<const TextMeasurer> measurer) : m_measurer(std::move(measurer))
{
}

SlideTextMetrics::~SlideTextMetrics() = default;

int SlideTextMetrics::font(double size, bool bold, bool italic)
{
    const FontKey key{size, bold, italic};
    if (const auto found = m_fontIndex.constFind(key); found != m_fontIndex.cend())
        return *found;
    // Fonts are appended, not removed or reordered, so indices inside cached keys keep naming the
    // same font.
    m_fonts.push_back({nsFont(BoardFont::sans, size, bold ? QFont::Bold : QFont::Normal, italic), std::nullopt});
    const int index = int(m_fonts.size() - 1);
    m_fontIndex.insert(key, index);
    return index;
}

double SlideTextMetrics::width(QStringView text, int f)
{
    if (text.isEmpty())
        return 0;
    // The key owns a copy, as the view may point into text that is gone by the next lookup.
    std::pair<int, QString> key{f, text.toString()};
    if (const auto found = m_widths.constFind(key); found != m_widths.cend())
        return *found;
    const double measured = m_measurer->lineWidth(key.second, m_fonts[size_t(f)].font, 0);
    m_widths.insert(std::move(key), measured);
    return measured;
}

double SlideTextMetrics::lineHeight(int f)
{
    Font& entry = m_fonts[size_t(f)];
    if (!entry.lineHeight)
        entry.lineHeight = m_measurer->defaultLineHeight(entry.font);
    return *entry.lineHeight;
}

double SlideTextMetrics::singleLineWidth(const QList<SlideRun>& runs)
{
    double total = 0;
    // Rounding each run, not the sum: widths 10.2 and 5.1 give 11 + 6 = 17, not 16.
    for (const SlideRun& run : runs)
        total += std::ceil(width(run.text, font(run.size, run.bold, false)));
    return total;
}

double SlideTextMetrics::measure(const QList<SlideRun>& runs, double w, double lineSpacing)
{
    if (runs.isEmpty())
        return 0;
    // The width is keyed as passed in, before it is raised to 1: 0 and 0.5 get separate entries of
    // equal height.
    HeightKey key{{}, w, lineSpacing};
    key.runs.reserve(runs.size());
    for (const SlideRun& run : runs)
        key.runs.append({font(run.size, run.bold, run.italic), run.text});
    if (const auto found = m_heights.constFind(key); found != m_heights.cend())
        return *found;
    const double height = layoutHeight(runs, std::max(w, 1.0), lineSpacing);
    m_heights.insert(std::move(key), height);
    return height;
}

double SlideTextMetrics::layoutHeight(const QList<SlideRun>& runs, double w, double lineSpacing)
{
    QString text;
    std::vector<int> fonts; // per code unit
    for (const SlideRun& run : runs) {
        text += run.text;
        fonts.insert(fonts.end(), size_t(run.text.size()), font(run.size, run.bold, run.italic));
    }
    if (text.isEmpty())
        return 0;
    const qsizetype total = text.size();
    // An empty last paragraph starts one past the last font; the clamp gives it the font of the
    // newline before it.
    auto fontAt = [&](qsizetype i) { return fonts[size_t(std::min(i, total - 1))]; };

    // The width of [from, to), measured run piece by run piece.
    auto span = [&](qsizetype from, qsizetype to) {
        double sum = 0;
        qsizetype start = from;
        // The extra step at i == to closes the last piece; testing it first keeps fonts from being
        // read past its end.
        for (qsizetype i = from; i <= to && from < to; ++i)
            if (i == to || fonts[size_t(i)] != fonts[size_t(start)]) {
                sum += width(QStringView(text).mid(start, i - start), fonts[size_t(start)]);
                start = i;
            }
        return sum;
    };
    auto tallest = [&](qsizetype from, qsizetype to) {
        double h = 0;
        for (qsizetype i = from; i < to; ++i)
            if (i == from || fonts[size_t(i)] != fonts[size_t(i - 1)])
                h = std::max(h, lineHeight(fonts[size_t(i)]));
        return h;
    };

    double height = 0;
    int lines = 0;
    auto addLine = [&](double h) {
        height += h;
        ++lines;
    };

    qsizetype paragraphStart = 0;
    // Includes the end of the text, so a trailing newline adds an empty line.
    while (paragraphStart <= total) {
        qsizetype paragraphEnd = text.indexOf(u'\n', paragraphStart);
        if (paragraphEnd < 0)
            paragraphEnd = total;
        const qsizetype from = paragraphStart, to = paragraphEnd;
        paragraphStart = paragraphEnd + 1;
        if (from == to) {
            addLine(lineHeight(fontAt(from)));
            if (to == total)
                break;
            continue;
        }
        // Trailing blanks hang past the edge: the fit test leaves them out, while their fonts
        // still count for the line's height.
        qsizetype contentEnd = to;
        while (contentEnd > from && hangs(text[contentEnd - 1]))
            --contentEnd;
        if (span(from, contentEnd) <= w) {
            addLine(tallest(from, to));
        } else {
            const QString paragraph = text.mid(from, to - from);
            QTextBoundaryFinder finder(QTextBoundaryFinder::Line, paragraph);
            std::vector<qsizetype> breaks;
            for (qsizetype b = finder.toNextBoundary(); b > 0; b = finder.toNextBoundary())
                breaks.push_back(from + b);
            double x = 0;
            qsizetype lineStart = from;
            qsizetype segmentStart = from;
            for (qsizetype segmentEnd : breaks) {
                qsizetype end = segmentEnd;
                while (end > segmentStart && hangs(text[end - 1]))
                    --end;
                // Blanks are left out of the fit but added to x. With w = 100 and x = 45, a
                // segment of 50 plus a blank of 6 still fits (95), x becomes 101 and the next
                // segment wraps.
                const double content = span(segmentStart, end);
                if (x > 0 && x + content > w) {
                    addLine(tallest(lineStart, segmentStart));
                    lineStart = segmentStart;
                    x = 0;
                }
                if (x == 0 && content > w) {
                    // Cut between characters.
                    const Graphemes characters(QStringView(text).mid(segmentStart, end - segmentStart));
                    for (qsizetype c = 0; c < characters.size(); ++c) {
                        const qsizetype at = segmentStart + characters.offset(c);
                        const double advance = width(characters.at(c), fonts[size_t(at)]);
                        // At x = 0 a character is placed even if wider than w, so each cut line
                        // holds at least one.
                        if (x > 0 && x + advance > w) {
                            addLine(tallest(lineStart, at));
                            lineStart = at;
                            x = 0;
                        }
                        x += advance;
                    }
                    x += span(end, segmentEnd);
                } else {
                    x += content + span(end, segmentEnd);
                }
                segmentStart = segmentEnd;
            }
            addLine(tallest(lineStart, to));
        }
        if (to == total)
            break;
    }
    // Spacing goes between lines: three of 20 with spacing 4 make 60 + 8 = 68. Empty text has
    // returned already, so lines is at least 1.
    return roundedUp(height + lineSpacing * double(lines - 1));
}

} // namespace wexly
