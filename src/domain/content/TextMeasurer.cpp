// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/content/TextMeasurer.h"

#include "domain/content/BoardText.h"
#include "domain/content/FrameLabel.h"

#include <QtCore/QList>
#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QTextLayout>
#include <QtGui/QTextOption>
#include <QtCore/QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace wexly {

namespace {

// Board points are 72 to the inch. Qt drops absolute letter spacing on devices below its
// default resolution, so text is laid out on a device of twice that resolution and every
// length is halved.
constexpr double deviceScale = 2;

const QImage& boardDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMeter = qRound(72 * deviceScale / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

bool isBreak(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029; }

// The text's paragraphs: "\r\n" counts as one break, and n breaks give n + 1 pieces.
QList<QStringView> paragraphs(const QString& text)
{
    QList<QStringView> result;
    const QStringView view(text);
    qsizetype start = 0;
    for (qsizetype i = 0; i < view.size(); ++i) {
        const char16_t c = view[i].unicode();
        if (!isBreak(c))
            continue;
        result.append(view.mid(start, i - start));
        if (c == u'\r' && i + 1 < view.size() && view[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    result.append(view.mid(start));
    return result;
}

// Letter spacing is in device pixels.
QFont spaced(const QFont& font, double kern)
{
    if (kern == 0)
        return font;
    QFont result(font);
    result.setLetterSpacing(QFont::AbsoluteSpacing, kern * deviceScale);
    return result;
}

bool isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) || (c >= 0x20000 && c <= 0x3FFFD);
}

bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

std::mutex measurerMutex;
std::shared_ptr<const TextMeasurer>& installedMeasurer()
{
    static std::shared_ptr<const TextMeasurer> measurer = std::make_shared<QtTextMeasurer>();
    return measurer;
}

} // namespace

// ---- Qt

double QtTextMeasurer::lineWidth(const QString& text, const QFont& font, double kern) const
{
    const QFontMetricsF metrics(spaced(font, kern), &boardDevice());
    double width = 0;
    for (QStringView paragraph : paragraphs(text))
        width = std::max(width, metrics.horizontalAdvance(paragraph.toString()));
    return width / deviceScale;
}

namespace {

// Qt's line layout scans a run without a break opportunity again from each line's start, so
// its cost grows with the square of the run. Longer runs are measured in pieces whose widths
// add up, and wrap into as many full lines as that width needs.
constexpr qsizetype longestLaidOutRun = 4096;
constexpr qsizetype measuredPiece = 1024;

// Device pixels.
double laidOutHeight(const QString& text, const QFont& font, double limit)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(text, font, &boardDevice());
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(limit);
        height += line.height();
    }
    layout.endLayout();
    return height;
}

// The advance of a long run, in pieces cut between grapheme clusters. Device pixels.
double pieceWiseAdvance(const QString& run, const QFontMetricsF& metrics)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, run);
    double width = 0;
    qsizetype start = 0;
    while (start < run.size()) {
        qsizetype end = std::min(start + measuredPiece, run.size());
        if (end < run.size()) {
            graphemes.setPosition(end);
            if (!graphemes.isAtBoundary()) {
                const qsizetype before = graphemes.toPreviousBoundary();
                end = before > start ? before : std::max(graphemes.toNextBoundary(), end);
            }
        }
        width += metrics.horizontalAdvance(run.mid(start, end - start));
        start = end;
    }
    return width;
}

// Device pixels: whole lines of the run's line height. A line broken anywhere leaves on
// average half a character of its width unused.
double runHeight(const QString& run, const QFont& font, double limit)
{
    const QFontMetricsF metrics(font, &boardDevice());
    const double lineHeight = laidOutHeight(run.first(std::min<qsizetype>(run.size(), 16)), font, 1e9);
    const double advance = pieceWiseAdvance(run, metrics);
    const double used = std::max(limit - advance / double(run.size()) / 2, 1.0);
    return std::max(1.0, std::ceil(advance / used)) * lineHeight;
}

} // namespace

double QtTextMeasurer::wrappedHeight(const QString& text, const QFont& font, double kern, double width) const
{
    const QFont used = spaced(font, kern);
    const double limit = width * deviceScale;
    double height = 0;
    for (QStringView view : paragraphs(text)) {
        const QString paragraph = view.toString();
        if (paragraph.size() <= longestLaidOutRun) {
            height += laidOutHeight(paragraph, used, limit);
            continue;
        }
        // Each long run starts a line of its own; the text between long runs is laid out.
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, paragraph);
        qsizetype pending = 0, previous = 0;
        for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
            if (at - previous > longestLaidOutRun) {
                if (previous > pending)
                    height += laidOutHeight(paragraph.sliced(pending, previous - pending), used, limit);
                height += runHeight(paragraph.sliced(previous, at - previous), used, limit);
                pending = at;
            }
            previous = at;
        }
        if (pending == 0 || pending < paragraph.size())
            height += laidOutHeight(paragraph.sliced(pending), used, limit);
    }
    return height / deviceScale;
}

double QtTextMeasurer::defaultLineHeight(const QFont& font) const
{
    return QFontMetricsF(font, &boardDevice()).lineSpacing() / deviceScale;
}

// ---- fixed

double FixedTextMeasurer::advance(char32_t c, double pointSize, double kern) const
{
    return (isWide(c) ? wideAdvance : narrowAdvance) * pointSize + kern;
}

double FixedTextMeasurer::lineWidth(const QString& text, const QFont& font, double kern) const
{
    const double size = font.pointSizeF();
    double widest = 0;
    for (QStringView paragraph : paragraphs(text)) {
        double width = 0;
        for (char32_t c : paragraph.toUcs4())
            width += advance(c, size, kern);
        widest = std::max(widest, width);
    }
    return widest;
}

double FixedTextMeasurer::wrappedHeight(const QString& text, const QFont& font, double kern, double width) const
{
    const double size = font.pointSizeF();
    qsizetype lines = 0;
    for (QStringView paragraph : paragraphs(text)) {
        const QList<uint> chars = paragraph.toUcs4();
        ++lines;
        double x = 0;
        qsizetype i = 0;
        while (i < chars.size()) {
            // A word: one wide character, or a run of narrow ones; then the spaces after it,
            // which may hang past the line's end.
            qsizetype end = i;
            double word = 0;
            if (isWide(chars[i]) && !isSpace(chars[i])) {
                word = advance(chars[end++], size, kern);
            } else {
                while (end < chars.size() && !isSpace(chars[end]) && !isWide(chars[end]))
                    word += advance(chars[end++], size, kern);
            }
            double spaces = 0;
            while (end < chars.size() && isSpace(chars[end]))
                spaces += advance(chars[end++], size, kern);
            if (x > 0 && x + word > width) {
                ++lines;
                x = 0;
            }
            if (x == 0 && word > width) {
                for (qsizetype k = i; k < end; ++k) {
                    if (isSpace(chars[k]))
                        break;
                    const double a = advance(chars[k], size, kern);
                    if (x > 0 && x + a > width) {
                        ++lines;
                        x = 0;
                    }
                    x += a;
                }
                x += spaces;
            } else {
                x += word + spaces;
            }
            i = end;
        }
    }
    return double(lines) * defaultLineHeight(font);
}

double FixedTextMeasurer::defaultLineHeight(const QFont& font) const { return font.pointSizeF() * lineHeightRatio; }

// ---- installing

std::shared_ptr<const TextMeasurer> textMeasurer()
{
    const std::lock_guard lock(measurerMutex);
    return installedMeasurer();
}

void setTextMeasurer(std::shared_ptr<const TextMeasurer> measurer)
{
    if (!measurer)
        measurer = std::make_shared<QtTextMeasurer>();
    {
        const std::lock_guard lock(measurerMutex);
        installedMeasurer() = std::move(measurer);
    }
    BoardText::clearCaches();
    FrameLabel::clearWidths();
}

ScopedTextMeasurer::ScopedTextMeasurer(std::shared_ptr<const TextMeasurer> measurer) : m_previous(textMeasurer())
{
    setTextMeasurer(std::move(measurer));
}

ScopedTextMeasurer::~ScopedTextMeasurer() { setTextMeasurer(std::move(m_previous)); }

} // namespace wexly
