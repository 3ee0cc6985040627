// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Measuring of styled slide text through the board's text measurer: runs of mixed sizes
// and weights are broken into lines at the text's line-break opportunities, each piece
// measured in the system font of its run, and lines stacked with their tallest font.

#include "slides/SlideLayoutResult.h"

#include <QtCore/QHash>
#include <QtGui/QFont>

#include <memory>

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
    struct Piece;
    const QFont& font(double size, bool bold, bool italic);
    double width(QStringView text, const QFont& font);
    double lineHeight(const QFont& font);
    double layoutHeight(const QList<SlideRun>& runs, double width, double lineSpacing);

    std::shared_ptr<const TextMeasurer> m_measurer;
    QHash<QString, QFont> m_fonts;
    QHash<QString, double> m_widths;
    QHash<QString, double> m_lineHeights;
    QHash<QString, double> m_heights;
};

} // namespace wexly
