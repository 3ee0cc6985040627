// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/palette/PaletteList.h"

#include "domain/core/TextControls.h"
#include "services/localization/UIText.h"
#include "ui/design/FileIconView.h"
#include "ui/design/Theme.h"
#include "ui/palette/CommandPaletteView.h"
#include "ui/platform/KeyChord.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLineEdit>

#include <algorithm>

namespace wexly {

// Paints the command palette's items as section headers and rows, and turns pointer, wheel and
// accessibility requests into row indexes. Items and the highlight belong to the view; this widget
// keeps the geometry derived from them. relayout() must run after the items change, since
// painting, hit testing and scrolling all read the row tops it computes. Those tops are content
// coordinates: subtracting m_offset gives widget coordinates, adding it goes back.
QString PaletteList::shownShortcut(const QString& shortcut)
{
    // Text that doesn't parse as a single chord is still shown, by way of shownKeys.
    const std::optional<KeyChord> chord = KeyChord::fromGlyphs(shortcut);
    return chord ? chord->shownText() : UIText::shownKeys(shortcut);
}

namespace {

// File names and lines are others' text: a line's tabs are spaces, every other control and
// direction character an escape.
QString inert(QString text) { return escapedControls(text.replace(u'\t', u' ')); }

constexpr int sidePadding = 6;
constexpr int bottomPadding = 8;
constexpr int spacing = 1;
// 50 in all: the 18 high text that paintEvent draws at 16 for an empty list, with 16 above and
// below. Change both together.
constexpr int emptyHeight = 16 + 18 + 16;

// relayout reserves this height and paintEvent draws with it, so both must keep using the same
// font. The letter spacing added when painting affects widths only.
int headerTextHeight() { return QFontMetrics(Theme::sectionLabel()).height(); }

} // namespace

PaletteList::PaletteList(CommandPaletteView& view, QWidget* parent) : QWidget(parent), m_view(view)
{
    AccessibleRows::install();
    // Without tracking, Qt sends move events only while a button is held, and hovering would
    // highlight nothing.
    setMouseTracking(true);
    setAccessibleName(UIText::l(QStringLiteral("候補")));
}

int PaletteList::accessibleRowCount() const { return int(m_view.m_items.size()); }

QString PaletteList::accessibleRowText(int index) const
{
    // The title gets the same lookup and escaping as in paintEvent, so what is read aloud matches
    // what is drawn.
    return index >= 0 && index < m_view.m_items.size() ? inert(UIText::l(m_view.m_items.at(index).title)) : QString();
}

QString PaletteList::accessibleRowDescription(int index) const
{
    if (index < 0 || index >= m_view.m_items.size())
        return {};
    const CommandPalette::Item& item = m_view.m_items.at(index);
    QStringList parts;
    if (item.subtitle)
        parts.append(inert(UIText::l(*item.subtitle)));
    if (item.shortcut)
        parts.append(shownShortcut(*item.shortcut));
    return parts.join(u"、");
}

QRect PaletteList::accessibleRowRect(int index) const { return rowRect(index).translated(0, -m_offset); }

AccessibleRows::Traits PaletteList::accessibleRowTraits(int index) const
{
    Traits traits;
    traits.selectable = true;
    traits.selected = index == m_view.m_highlighted;
    traits.pressable = true;
    return traits;
}

int PaletteList::accessibleCurrentRow() const
{
    // The highlight may be 0 while the list is empty; 0 < 0 fails, so no row is reported as
    // current.
    return m_view.m_highlighted < m_view.m_items.size() ? m_view.m_highlighted : -1;
}

QWidget* PaletteList::accessibleFocusOwner() const { return m_view.m_field; }

void PaletteList::accessiblePressRow(int index)
{
    if (index >= 0 && index < m_view.m_items.size())
        m_view.runRow(index);
}

void PaletteList::relayout()
{
    const QList<CommandPalette::Item>& items = m_view.m_items;
    m_rowTops.clear();
    m_headers.clear();
    m_rowTops.reserve(items.size());
    int y = 0;
    const int headerHeight = headerTextHeight() + 4;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // A header starts wherever the section differs from the previous item's, so items of one
        // section must be adjacent or its header repeats. With header text 14 high, the first
        // header takes 8 + 18 + 1 and the first row's top is 27.
        if (i == 0 || items.at(i).section != items.at(i - 1).section) {
            const int padding = i == 0 ? 8 : 12;
            m_headers.append({y, padding});
            y += padding + headerHeight + spacing;
        }
        m_rowTops.append(y);
        y += rowHeight + spacing;
    }
    // The last row's trailing spacing is replaced by the bottom padding.
    m_contentHeight = items.isEmpty() ? emptyHeight : y - spacing + bottomPadding;
    // Rows may have moved under a still pointer, so the next move counts as entering a row again.
    m_hovered = -1;
}

void PaletteList::setScrollOffset(int offset)
{
    // The inner max keeps the upper bound from going negative, which std::clamp doesn't allow.
    // Content of 500 in a height of 300 scrolls from 0 to 200; content shorter than the view stays
    // at 0.
    m_offset = std::clamp(offset, 0, std::max(0, m_contentHeight - height()));
    update();
}

QRect PaletteList::rowRect(int index) const
{
    // value() yields 0 for an index out of range, where at() would assert.
    return QRect(sidePadding, m_rowTops.value(index), width() - 2 * sidePadding, rowHeight);
}

QList<std::pair<int, int>> PaletteList::headers() const { return m_headers; }

int PaletteList::indexAt(QPoint point) const
{
    const int y = point.y() + m_offset;
    if (point.x() < sidePadding || point.x() >= width() - sidePadding)
        return -1;
    // Finds the first row starting below y; the one before it is the candidate. The last check
    // rejects the gaps and headers between rows: with tops 27 and 60 and a row height of 32, y =
    // 59 picks row 0, but 59 is not below 27 + 32, so the result is -1.
    const auto it = std::upper_bound(m_rowTops.cbegin(), m_rowTops.cend(), y);
    if (it == m_rowTops.cbegin())
        return -1;
    const int index = int(it - m_rowTops.cbegin()) - 1;
    return y < m_rowTops.at(index) + rowHeight ? index : -1;
}

void PaletteList::scrollTo(int index)
{
    // Scrolls by the least amount that shows the row, and not at all if it is fully visible.
    // QRect::bottom() is top + height - 1, hence the + 1.
    const QRect row = rowRect(index);
    if (row.top() < m_offset)
        setScrollOffset(row.top());
    else if (row.bottom() + 1 > m_offset + height())
        setScrollOffset(row.bottom() + 1 - height());
}

void PaletteList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QList<CommandPalette::Item>& items = m_view.m_items;
    if (items.isEmpty()) {
        painter.setFont(Theme::font(12.5));
        painter.setPen(Theme::resolve(Theme::text3(), this));
        painter.drawText(QRect(16, 16, width() - 32, 18), Qt::AlignLeft | Qt::AlignVCenter,
                         UIText::l(QStringLiteral("見つかりません")));
        return;
    }
    // From here to the scroll indicator everything is drawn in content coordinates.
    painter.translate(0, -m_offset);
    const int top = m_offset;
    const int bottom = m_offset + height();
    // Headers in view.
    painter.setFont(Theme::sectionLabel());
    QFont headerFont = Theme::sectionLabel();
    headerFont.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    painter.setFont(headerFont);
    painter.setPen(Theme::resolve(Theme::text3(), this));
    qsizetype row = 0;
    for (const auto& [y, padding] : m_headers) {
        // Headers and row tops both ascend, so one forward walk suffices. The first row at or
        // below a header's y is the first of its section and supplies the label.
        while (row < m_rowTops.size() && m_rowTops.at(row) < y)
            ++row;
        if (y > bottom || y + padding + headerTextHeight() < top)
            continue;
        painter.drawText(QRect(sidePadding + 14, y + padding, width() - 2 * sidePadding - 28, headerTextHeight()),
                         Qt::AlignLeft | Qt::AlignVCenter, CommandPalette::label(items.at(row).section));
    }
    // Rows in view only.
    const auto first = std::upper_bound(m_rowTops.cbegin(), m_rowTops.cend(), top - rowHeight) - m_rowTops.cbegin();
    // The search for top - rowHeight skips rows that end at or above the view: at offset 60 with a
    // row height of 32, a row at 28 is skipped and one at 29 is drawn.
    for (qsizetype i = first; i < items.size() && m_rowTops.at(i) < bottom; ++i) {
        const CommandPalette::Item& item = items.at(i);
        const QRect rect = rowRect(int(i));
        if (i == m_view.m_highlighted) {
            QColor ink = Theme::resolve(Theme::ink(), this);
            ink.setAlphaF(0.09f);
            QPainterPath path;
            path.addRoundedRect(rect, 7, 7);
            painter.fillPath(path, ink);
        }
        const bool ai = item.section == CommandPalette::Section::ai;
        const QRectF icon(rect.left() + 10, rect.top(), 18, rect.height());
        if (item.section == CommandPalette::Section::symbols)
            SymbolIcon::paint(painter, icon, item.symbol, Theme::resolve(CommandPalette::symbolColor(item.symbol), this), 11,
                              QFont::Medium);
        else if (item.section == CommandPalette::Section::files)
            FileIconView::paint(painter, icon, item.title, 14, Theme::resolve(Theme::text2(), this));
        else
            SymbolIcon::paint(painter, icon, item.symbol, Theme::resolve(ai ? Theme::ai() : Theme::text2(), this), 12);
        // x and right close in on the free space: the shortcut takes its width from the right
        // first, then the title, and the subtitle gets what is left.
        int x = int(icon.right()) + 10;
        int right = rect.right() - 10;
        if (item.shortcut) {
            painter.setFont(Theme::mono());
            painter.setPen(Theme::resolve(Theme::text3(), this));
            const QString keys = shownShortcut(*item.shortcut);
            const int w = painter.fontMetrics().horizontalAdvance(keys);
            painter.drawText(QRect(right - w, rect.top(), w, rect.height()), Qt::AlignVCenter, keys);
            right -= w + 8;
        }
        painter.setFont(Theme::font(13));
        painter.setPen(Theme::resolve(ai ? Theme::ai() : Theme::text(), this));
        // Escaping comes before eliding, so the longer escaped text is what gets measured.
        const QString title =
            painter.fontMetrics().elidedText(inert(UIText::l(item.title)), Qt::ElideRight, std::max(0, right - x));
        painter.drawText(QRect(x, rect.top(), std::max(0, right - x), rect.height()), Qt::AlignVCenter, title);
        x += painter.fontMetrics().horizontalAdvance(title) + 10;
        // A title that fills the row pushes x past right, and the subtitle is then left out.
        if (item.subtitle && x < right) {
            painter.setFont(Theme::font(11.5));
            painter.setPen(Theme::resolve(Theme::text3(), this));
            // Cut at the head so the end of a long path stays visible.
            const QString sub = painter.fontMetrics().elidedText(inert(UIText::l(*item.subtitle)), Qt::ElideLeft, right - x);
            painter.drawText(QRect(x, rect.top(), right - x, rect.height()), Qt::AlignVCenter, sub);
        }
    }
    // The scroll indicator, shown whenever the list is longer than its view.
    if (m_contentHeight > height()) {
        // The indicator stays fixed to the widget, so the scroll translation has to go first.
        painter.resetTransform();
        const double share = double(height()) / m_contentHeight;
        const double knob = std::max(24.0, height() * share);
        // Maps the offset range onto the knob's travel. Height 300 and content 1200 give a knob of
        // 75; at the largest offset, 900, y is 225 and the knob ends at the bottom edge.
        const double y = (height() - knob) * double(m_offset) / std::max(1, m_contentHeight - height());
        QColor ink = Theme::resolve(Theme::ink(), this);
        ink.setAlphaF(0.25f);
        QPainterPath path;
        path.addRoundedRect(QRectF(width() - 5, y + 2, 3, knob - 4), 1.5, 1.5);
        painter.fillPath(path, ink);
    }
}

void PaletteList::mouseMoveEvent(QMouseEvent* event)
{
    const int index = indexAt(event->position().toPoint());
    // Entering a row highlights it; leaving changes nothing.
    if (index >= 0 && index != m_hovered)
        m_view.setHighlighted(index);
    // Moves within one row don't highlight it again, so a highlight set by other means stays until
    // the pointer enters a row. Crossing a gap stores -1, so coming back to the same row counts as
    // entering.
    m_hovered = index;
}

void PaletteList::mousePressEvent(QMouseEvent* event)
{
    const int index = indexAt(event->position().toPoint());
    if (index >= 0 && event->button() == Qt::LeftButton)
        m_view.runRow(index);
    // Presses on headers and gaps are accepted too, which keeps them from reaching the parent
    // widget.
    event->accept();
}

void PaletteList::wheelEvent(QWheelEvent* event)
{
    // Devices without pixel deltas report angles in eighths of a degree, so a usual notch of 120
    // scrolls 30 pixels. Positive deltas mean scrolling up, hence the subtraction; setScrollOffset
    // clamps the result.
    const int dy = event->pixelDelta().isNull() ? event->angleDelta().y() / 4 : event->pixelDelta().y();
    setScrollOffset(m_offset - dy);
    event->accept();
}

} // namespace wexly
