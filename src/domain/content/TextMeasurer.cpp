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
#include <optional>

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

namespace {

// Qt's line layout scans a run without a break opportunity again from each line's start, so
// its cost grows with the square of the run. Longer runs are measured in pieces whose widths
// add up, and wrap into as many full lines as that width needs.
constexpr qsizetype longestLaidOutRun = 4096;
constexpr qsizetype measuredPiece = 1024;
// Qt shapes and lays out about a million characters a second, so one text is laid out and
// shaped for this many characters at most; the rest of a longer text (a pasted book, a huge
// table cell) is reckoned from the advance of its own first characters.
constexpr qsizetype measuredCharacters = 1 << 16;
constexpr qsizetype sampledCharacters = 1 << 14;

// Where a text may be cut near `at` without splitting a surrogate pair.
qsizetype cutNear(QStringView text, qsizetype at)
{
    at = std::clamp<qsizetype>(at, 0, text.size());
    if (at > 0 && at < text.size() && text[at].isLowSurrogate() && text[at - 1].isHighSurrogate())
        --at;
    return at;
}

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

// Measuring one text within the budget of characters shaped and laid out. Past the budget,
// advances are reckoned at the mean advance of the first characters of the part that went
// past it, the same for the same part wherever it stands.
class Measuring {
public:
    Measuring(const QFont& font, double limit) : m_font(font), m_metrics(font, &boardDevice()), m_limit(limit) {}

    // The advance of a run, device pixels: shaped while the budget lasts (whole, or in pieces
    // when it is long and `inPieces`), then reckoned.
    double advance(QStringView run, bool inPieces)
    {
        if (!m_perCharacter && run.size() <= m_budget) {
            m_budget -= run.size();
            return inPieces && run.size() > longestLaidOutRun ? pieceWiseAdvance(run.toString(), m_metrics)
                                                              : m_metrics.horizontalAdvance(run.toString());
        }
        if (!m_perCharacter) {
            const qsizetype sample = cutNear(run, std::min(run.size(), sampledCharacters));
            m_perCharacter = sample > 0 ? pieceWiseAdvance(run.first(sample).toString(), m_metrics) / double(sample) : 0;
            m_budget = 0;
        }
        return *m_perCharacter * double(run.size());
    }

    // Whether text of this length is shaped and laid out rather than reckoned.
    bool fits(qsizetype length) const { return !m_perCharacter && length <= m_budget; }

    // The height of text between long runs, device pixels: laid out while the budget lasts,
    // then whole lines of its reckoned advance, each leaving a few characters unused.
    double laidOut(QStringView text)
    {
        if (!m_perCharacter && text.size() <= m_budget) {
            m_budget -= text.size();
            return laidOutHeight(text.toString(), m_font, m_limit);
        }
        const double width = advance(text, true);
        const double used = std::max(m_limit - 3 * *m_perCharacter, 1.0);
        if (!m_lineHeight)
            m_lineHeight = laidOutHeight(QStringLiteral("A"), m_font, 1e9);
        return std::max(1.0, std::ceil(width / used)) * *m_lineHeight;
    }

    // Device pixels: whole lines of the run's line height. A line broken anywhere leaves on
    // average half a character of its width unused.
    double run(QStringView run)
    {
        const double width = advance(run, true);
        const double used = std::max(m_limit - width / double(run.size()) / 2, 1.0);
        const double lineHeight = laidOutHeight(run.first(std::min<qsizetype>(run.size(), 16)).toString(), m_font, 1e9);
        return std::max(1.0, std::ceil(width / used)) * lineHeight;
    }

private:
    const QFont& m_font;
    const QFontMetricsF m_metrics;
    double m_limit;
    qsizetype m_budget = measuredCharacters;
    std::optional<double> m_perCharacter; // device pixels, once the budget is spent
    std::optional<double> m_lineHeight;
};

} // namespace

double QtTextMeasurer::lineWidth(const QString& text, const QFont& font, double kern) const
{
    const QFont used = spaced(font, kern);
    Measuring measuring(used, 0);
    double width = 0;
    for (QStringView paragraph : paragraphs(text))
        width = std::max(width, measuring.advance(paragraph, false));
    return width / deviceScale;
}

double QtTextMeasurer::wrappedHeight(const QString& text, const QFont& font, double kern, double width) const
{
    const QFont used = spaced(font, kern);
    const double limit = width * deviceScale;
    Measuring measuring(used, limit);
    double height = 0;
    for (QStringView view : paragraphs(text)) {
        if (view.size() <= longestLaidOutRun) {
            height += measuring.laidOut(view);
            continue;
        }
        if (!measuring.fits(view.size())) {
            // Reckoned: long runs are told apart by a glance at the characters (a space or a
            // wide character may end a line), not by the full line-breaking rules.
            qsizetype pending = 0, start = 0;
            for (qsizetype i = 0; i <= view.size(); ++i) {
                const bool breaks = i == view.size() || isSpace(view[i].unicode()) || view[i].unicode() >= 0x2E80;
                if (!breaks)
                    continue;
                if (i - start > longestLaidOutRun) {
                    if (start > pending)
                        height += measuring.laidOut(view.sliced(pending, start - pending));
                    height += measuring.run(view.sliced(start, i - start));
                    pending = i;
                }
                start = i + 1;
            }
            if (pending == 0 || pending < view.size())
                height += measuring.laidOut(view.sliced(pending));
            continue;
        }
        // Each long run starts a line of its own; the text between long runs is laid out.
        const QString paragraph = view.toString();
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, paragraph);
        qsizetype pending = 0, previous = 0;
        for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
            if (at - previous > longestLaidOutRun) {
                if (previous > pending)
                    height += measuring.laidOut(QStringView(paragraph).sliced(pending, previous - pending));
                height += measuring.run(QStringView(paragraph).sliced(previous, at - previous));
                pending = at;
            }
            previous = at;
        }
        if (pending == 0 || pending < paragraph.size())
            height += measuring.laidOut(QStringView(paragraph).sliced(pending));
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
