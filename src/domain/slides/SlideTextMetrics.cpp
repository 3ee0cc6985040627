// SPDX-License-Identifier: GPL-3.0-or-later
#include "slides/SlideTextMetrics.h"

#include "content/BoardFont.h"
#include "content/TextMeasurer.h"
#include "slides/Graphemes.h"

#include <QtCore/QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <vector>

namespace wexly {

namespace {

QString fontKey(double size, bool bold, bool italic)
{
    return QString::number(size, 'g', 17) + (bold ? u'b' : u'r') + (italic ? u'i' : u'n');
}

bool hangs(QChar c) { return c == u' ' || c == u'\t'; }

// Heights that are whole up to rounding noise stay whole.
double roundedUp(double height) { return std::ceil(height - 1e-9); }

} // namespace

SlideTextMetrics::SlideTextMetrics(std::shared_ptr<const TextMeasurer> measurer) : m_measurer(std::move(measurer))
{
}

SlideTextMetrics::~SlideTextMetrics() = default;

const QFont& SlideTextMetrics::font(double size, bool bold, bool italic)
{
    const QString key = fontKey(size, bold, italic);
    auto found = m_fonts.find(key);
    if (found == m_fonts.end())
        found = m_fonts.insert(key, nsFont(BoardFont::sans, size, bold ? QFont::Bold : QFont::Normal, italic));
    return *found;
}

double SlideTextMetrics::width(QStringView text, const QFont& f)
{
    if (text.isEmpty())
        return 0;
    QString key = f.key() + u'|';
    key += text;
    if (const auto found = m_widths.constFind(key); found != m_widths.cend())
        return *found;
    const double measured = m_measurer->lineWidth(text.toString(), f, 0);
    m_widths.insert(key, measured);
    return measured;
}

double SlideTextMetrics::lineHeight(const QFont& f)
{
    const QString key = f.key();
    if (const auto found = m_lineHeights.constFind(key); found != m_lineHeights.cend())
        return *found;
    const double measured = m_measurer->defaultLineHeight(f);
    m_lineHeights.insert(key, measured);
    return measured;
}

double SlideTextMetrics::singleLineWidth(const QList<SlideRun>& runs)
{
    double total = 0;
    for (const SlideRun& run : runs)
        total += std::ceil(width(run.text, font(run.size, run.bold, false)));
    return total;
}

double SlideTextMetrics::measure(const QList<SlideRun>& runs, double w, double lineSpacing)
{
    if (runs.isEmpty())
        return 0;
    QString key = QString::number(w, 'g', 17) + u'|' + QString::number(lineSpacing, 'g', 17);
    for (const SlideRun& run : runs)
        key += u'|' + fontKey(run.size, run.bold, run.italic) + u':' + QString::number(run.text.size()) + u':' +
               run.text;
    if (const auto found = m_heights.constFind(key); found != m_heights.cend())
        return *found;
    const double height = layoutHeight(runs, std::max(w, 1.0), lineSpacing);
    m_heights.insert(key, height);
    return height;
}

// Lines are filled greedily with the pieces between line-break opportunities; spaces at the
// end of a line hang past it. A piece wider than a whole line is cut between characters.
double SlideTextMetrics::layoutHeight(const QList<SlideRun>& runs, double w, double lineSpacing)
{
    QString text;
    std::vector<const QFont*> fonts; // per code unit
    for (const SlideRun& run : runs) {
        text += run.text;
        const QFont* f = &font(run.size, run.bold, run.italic);
        fonts.insert(fonts.end(), size_t(run.text.size()), f);
    }
    if (text.isEmpty())
        return 0;
    const qsizetype total = text.size();
    auto fontAt = [&](qsizetype i) -> const QFont& { return *fonts[size_t(std::min(i, total - 1))]; };

    // The width of [from, to), measured run piece by run piece.
    auto span = [&](qsizetype from, qsizetype to) {
        double sum = 0;
        qsizetype start = from;
        for (qsizetype i = from; i <= to && from < to; ++i)
            if (i == to || fonts[size_t(i)] != fonts[size_t(start)]) {
                sum += width(QStringView(text).mid(start, i - start), *fonts[size_t(start)]);
                start = i;
            }
        return sum;
    };
    auto tallest = [&](qsizetype from, qsizetype to) {
        double h = 0;
        for (qsizetype i = from; i < to; ++i)
            if (i == from || fonts[size_t(i)] != fonts[size_t(i - 1)])
                h = std::max(h, lineHeight(*fonts[size_t(i)]));
        return h;
    };

    double height = 0;
    int lines = 0;
    auto addLine = [&](double h) {
        height += h;
        ++lines;
    };

    qsizetype paragraphStart = 0;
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
                        const double advance = width(characters.at(c), *fonts[size_t(at)]);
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
    return roundedUp(height + lineSpacing * double(lines - 1));
}

} // namespace wexly
