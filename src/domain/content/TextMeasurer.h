// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The text layout engine behind board text sizes. Board text is measured in points, one point
// being one board unit at zoom 1, at 72 points to the inch. Everything that sizes a node by
// its text asks the installed measurer (through BoardText); tests install a deterministic one.

#include <QtCore/QString>

#include <memory>

class QFont;

namespace wexly {

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;

    // The width of the text set without a width limit: a text holding line breaks gives the
    // width of its widest line. Unrounded.
    virtual double lineWidth(const QString& text, const QFont& font, double kern) const = 0;
    // The height of the text wrapped at a width (already at least 1), each line counted with
    // the font's leading, line breaks kept. Unrounded.
    virtual double wrappedHeight(const QString& text, const QFont& font, double kern, double width) const = 0;
    // The font's default line height (ascent, descent and leading). Unrounded.
    virtual double defaultLineHeight(const QFont& font) const = 0;
};

// Measures with Qt's own text layout at 72 points to the inch; needs a QGuiApplication.
// Safe on any thread.
class QtTextMeasurer final : public TextMeasurer {
public:
    double lineWidth(const QString& text, const QFont& font, double kern) const override;
    double wrappedHeight(const QString& text, const QFont& font, double kern, double width) const override;
    double defaultLineHeight(const QFont& font) const override;
};

// Exact numbers independent of installed fonts, for tests: a character advances by
// `narrowAdvance` times the point size, or `wideAdvance` times it for East Asian wide and
// full-width characters, plus the kern; a line is `lineHeightRatio` times the point size
// high; lines wrap greedily after the last space that fits, or inside a word that is wider
// than the line. Weight, slant and family play no part.
class FixedTextMeasurer final : public TextMeasurer {
public:
    double narrowAdvance = 0.5;
    double wideAdvance = 1.0;
    double lineHeightRatio = 1.2;

    double lineWidth(const QString& text, const QFont& font, double kern) const override;
    double wrappedHeight(const QString& text, const QFont& font, double kern, double width) const override;
    double defaultLineHeight(const QFont& font) const override;

    // The advance of one character (a UTF-16 unit or a surrogate pair's code point).
    double advance(char32_t c, double pointSize, double kern) const;
};

// The measurer in use (the Qt one unless another was installed). The reference stays valid
// while it is in use even when another is installed meanwhile.
std::shared_ptr<const TextMeasurer> textMeasurer();
// Installs a measurer (null puts the Qt one back) and empties the measured-text caches,
// whose values came from the one before. The frame-label widths are emptied too, so call
// it on the main thread.
void setTextMeasurer(std::shared_ptr<const TextMeasurer> measurer);

// Installs a measurer for a scope and puts the previous one back at its end.
class ScopedTextMeasurer {
public:
    explicit ScopedTextMeasurer(std::shared_ptr<const TextMeasurer> measurer);
    ~ScopedTextMeasurer();
    ScopedTextMeasurer(const ScopedTextMeasurer&) = delete;
    ScopedTextMeasurer& operator=(const ScopedTextMeasurer&) = delete;

private:
    std::shared_ptr<const TextMeasurer> m_previous;
};

} // namespace wexly
