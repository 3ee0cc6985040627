// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/KeptText.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPaintDevice>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace wexly {

namespace {

// Laid out as the painter lays out text in a box: returns as line breaks (or spaces on a
// single line), lines on whole points with the font's leading between them, none past the
// one that reaches the box's bottom; in board points, so the painter's scale does not matter.
struct Laid {
    QTextLayout layout;
    double width = 0, height = 0;
    bool leadingSpaces = false;
};

struct Key {
    QString text;
    QFont font;
    double width = 0, height = 0;
    int dpi = 0;
    bool wrap = false;
    // A new field that affects the layout must be compared here too, or texts laid out differently
    // would share one entry.
    bool operator==(const Key& other) const
    {
        return width == other.width && height == other.height && dpi == other.dpi && wrap == other.wrap &&
               text == other.text && font == other.font && font.letterSpacing() == other.font.letterSpacing() &&
               font.letterSpacingType() == other.font.letterSpacingType();
    }
};

struct KeyHash {
    size_t operator()(const Key& k) const noexcept { return qHashMulti(0, k.text, k.font, k.width, k.height, k.dpi, k.wrap); }
};

// Breaks the text into positioned lines and records the widest line and total height, which draw()
// uses to align them. The box's height only limits how many lines are made.
std::unique_ptr<Laid> laidOut(const QString& text, const QFont& font, QSizeF box, bool wrap)
{
    auto laid = std::make_unique<Laid>();
    // Characters are swapped one for one, so line.textStart() below is a valid index into this
    // string.
    QString shown = text;
    for (QChar& c : shown) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\t') || (!wrap && c == QLatin1Char('\n')))
            c = QLatin1Char(' ');
        else if (c == QLatin1Char('\n'))
            c = QChar::LineSeparator;
    }
    laid->layout.setText(shown);
    laid->layout.setFont(font);
    // Without this the layout drops most of its shaping data at endLayout(), and repeated draws
    // would have to rebuild it.
    laid->layout.setCacheEnabled(true);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    laid->layout.setTextOption(option);
    const double leading = QFontMetricsF(font).leading();
    const double lineWidth = wrap ? std::max(0.0, box.width()) : double(0x01000000);
    double height = -leading, width = 0;
    laid->layout.beginLayout();
    while (true) {
        QTextLine line = laid->layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        width = std::max(width, line.naturalTextWidth());
        if (line.textLength() > 0 && shown.at(line.textStart()).isSpace())
            laid->leadingSpaces = true;
        // Tested after the line is placed, so the line crossing the bottom is kept, and even a box
        // of no height gets one line.
        if (height >= box.height())
            break;
    }
    laid->layout.endLayout();
    laid->width = width;
    laid->height = height;
    return laid;
}

// Two bounded caches, each emptied whole when full. A returned reference lasts only until a later
// call to the same method clears its map.
class Kept {
public:
    const Laid& laid(const Key& key)
    {
        auto found = m_laid.find(key);
        if (found == m_laid.end()) {
            if (m_laid.size() >= KeptText::keptLayouts)
                m_laid.clear();
            found = m_laid.emplace(key, laidOut(key.text, key.font, QSizeF(key.width, key.height), key.wrap)).first;
        }
        return *found->second;
    }
    const QString& elided(const QString& text, const QFont& metrics, double width)
    {
        const Key key{text, metrics, width, 0, -1, false};
        auto found = m_elided.find(key);
        if (found == m_elided.end()) {
            if (m_elided.size() >= KeptText::keptLayouts)
                m_elided.clear();
            found = m_elided.emplace(key, QFontMetricsF(metrics).elidedText(text, Qt::ElideRight, width)).first;
        }
        return found->second;
    }

private:
    // Held by pointer because a QTextLayout can be neither copied nor moved.
    std::unordered_map<Key, std::unique_ptr<Laid>, KeyHash> m_laid;
    std::unordered_map<Key, QString, KeyHash> m_elided;
};

Kept& kept()
{
    // One cache for each thread, so no lock is needed and no layout is shared between threads.
    thread_local Kept k;
    return k;
}

} // namespace

// Draws from a kept layout when the flags and text are ones it handles, and otherwise hands the
// same arguments to the painter. Exactly one of word wrap and single line must be set.
void KeptText::draw(QPainter& painter, const QRectF& box, int flags, const QString& text)
{
    const int horizontal = flags & Qt::AlignHorizontal_Mask;
    const bool wrap = flags & Qt::TextWordWrap;
    const bool single = flags & Qt::TextSingleLine;
    const bool plain = (wrap != single) && (horizontal == 0 || horizontal == Qt::AlignLeft ||
                                            horizontal == Qt::AlignHCenter || horizontal == Qt::AlignRight);
    // The negated comparisons also turn away NaN sizes, whose keys would never equal themselves
    // and would add an entry on each draw.
    if (!plain || (flags & ~(Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask | Qt::TextWordWrap | Qt::TextSingleLine)) ||
        text.isEmpty() || text.contains(QChar(ushort(0x9c))) || painter.layoutDirection() == Qt::RightToLeft ||
        !(box.width() < 1e9) || !(box.height() < 1e9)) {
        painter.drawText(box, flags, text);
        return;
    }
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 0;
    const Laid& laid = kept().laid(Key{text, painter.font(), box.width(), box.height(), dpi, wrap});
    // A right-aligned line that begins with spaces is placed by their width, which the
    // layout does not tell.
    if (horizontal == Qt::AlignRight && laid.leadingSpaces) {
        painter.drawText(box, flags, text);
        return;
    }
    // Stays 0 for top alignment and goes negative when the text is taller than the box: 31.5
    // centred in 20 starts at -5.75.
    double y = 0;
    if (flags & Qt::AlignBottom)
        y = box.height() - laid.height;
    else if (flags & Qt::AlignVCenter)
        y = (box.height() - laid.height) / 2;
    const auto offset = [&](double width) {
        return horizontal == Qt::AlignRight ? box.width() - width : horizontal == Qt::AlignHCenter ? (box.width() - width) / 2 : 0.0;
    };
    const QRectF bounds(box.x() + offset(laid.width), box.y() + y, laid.width, laid.height);
    const bool clip = !box.contains(bounds);
    if (clip) {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
    }
    for (int i = 0; i < laid.layout.lineCount(); ++i) {
        const QTextLine line = laid.layout.lineAt(i);
        // Each line is aligned by its own width: in a box of 100, a line of 60 starts at 20
        // centred or 40 at the right.
        const double x = horizontal == Qt::AlignLeft || horizontal == 0 ? 0 : offset(line.horizontalAdvance());
        // The line adds the position set during layout, so only the box's origin and the alignment
        // are passed.
        line.draw(&painter, QPointF(box.x() + x, box.y() + y));
    }
    if (clip)
        painter.restore();
}

void KeptText::drawElided(QPainter& painter, const QRectF& box, int flags, const QString& text, const QFont& metrics)
{
    // The elided text is passed by reference; draw() touches only the layout map, so the string
    // stays alive throughout.
    draw(painter, box, flags, kept().elided(text, metrics, box.width()));
}

} // namespace wexly
