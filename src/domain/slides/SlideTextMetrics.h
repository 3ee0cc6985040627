// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Measuring of styled slide text through the board's text measurer: runs of mixed sizes
// and weights are broken into lines at the text's line-break opportunities, each piece
// measured in the system font of its run, and lines stacked with their tallest font.

#include "domain/slides/SlideLayoutResult.h"

#include <QtCore/QHash>
#include <QtCore/QHashFunctions>
#include <QtGui/QFont>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace wexly {

class TextMeasurer;

class SlideTextMetrics {
public:
    explicit SlideTextMetrics(std::shared_ptr<const TextMeasurer> measurer);
    ~SlideTextMetrics();

    // Height of the runs set at a width (at least 1 point) with extra space between lines,
    // rounded up to a whole point; 0 for no runs or no text.
    double measure(const QList<SlideRun>& runs, double width, double lineSpacing);
    // The sum of the runs' one-line widths in regular or bold (never italic), each rounded up.
    double singleLineWidth(const QList<SlideRun>& runs);

    const std::shared_ptr<const TextMeasurer>& measurer() const { return m_measurer; }

private:
    // Fonts are interned: a run's font is an index into m_fonts.
    struct Font {
        QFont font;
        std::optional<double> lineHeight;
    };
    struct FontKey {
        double size;
        bool bold;
        bool italic;
        friend bool operator==(const FontKey&, const FontKey&) = default;
        friend size_t qHash(const FontKey& k, size_t seed) noexcept { return qHashMulti(seed, k.size, k.bold, k.italic); }
    };
    struct HeightKey {
        QList<std::pair<int, QString>> runs;
        double width;
        double lineSpacing;
        friend bool operator==(const HeightKey&, const HeightKey&) = default;
        friend size_t qHash(const HeightKey& k, size_t seed) noexcept
        {
            return qHashMulti(seed, qHashRange(k.runs.cbegin(), k.runs.cend()), k.width, k.lineSpacing);
        }
    };

    int font(double size, bool bold, bool italic);
    double width(QStringView text, int font);
    double lineHeight(int font);
    double layoutHeight(const QList<SlideRun>& runs, double width, double lineSpacing);

    std::shared_ptr<const TextMeasurer> m_measurer;
    QHash<FontKey, int> m_fontIndex;
    std::vector<Font> m_fonts;
    QHash<std::pair<int, QString>, double> m_widths;
    QHash<HeightKey, double> m_heights;
};

} // namespace wexly
