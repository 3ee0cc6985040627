// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/WrappingRow.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace wexly {

namespace {

// Lays out leading items, one wrapping text and a set of controls, with the controls beside the
// text if everything fits on one line and in lines below it otherwise. arrange() does both the
// measuring and the placing: heightForWidth() and the size hints run it without applying,
// setGeometry() runs it for real, so the height promised and the layout drawn agree. Hidden items
// count as empty and take neither room nor gaps.
QSize hintOf(const QLayoutItem* item)
{
    if (item->isEmpty())
        return {0, 0};
    return item->sizeHint().expandedTo(item->minimumSize());
}

// The width matters only to items that wrap; others report their hinted height.
int heightAt(const QLayoutItem* item, int width)
{
    if (item->isEmpty())
        return 0;
    return item->hasHeightForWidth() ? item->heightForWidth(width) : hintOf(item).height();
}

} // namespace

WrappingRow::WrappingRow(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(6);
}

// takeAt() returns null once the list is empty, which ends the loop. Only the layout items are
// deleted here, not their widgets.
WrappingRow::~WrappingRow()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void WrappingRow::addLead(QWidget* widget)
{
    addChildWidget(widget);
    m_entries.append({new QWidgetItem(widget), Role::lead});
    invalidate();
}

// Top alignment keeps the first lines in view when textHeight() cuts the label to maxLines. A
// maxLines of 0 or less sets no limit.
void WrappingRow::setText(QLabel* label, int maxLines)
{
    addChildWidget(label);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text = label;
    m_maxLines = maxLines;
    m_entries.append({new QWidgetItem(label), Role::text});
    invalidate();
}

void WrappingRow::addControl(QWidget* widget)
{
    addChildWidget(widget);
    m_entries.append({new QWidgetItem(widget), Role::control});
    invalidate();
}

// Qt's own addWidget() ends up here, so widgets added that way become controls.
void WrappingRow::addItem(QLayoutItem* item) { m_entries.append({item, Role::control}); }

int WrappingRow::count() const { return int(m_entries.size()); }

QLayoutItem* WrappingRow::itemAt(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries[index].item : nullptr;
}

// The caller owns the returned item. Taking the text also clears m_text, so that later measuring
// leaves the label out.
QLayoutItem* WrappingRow::takeAt(int index)
{
    if (index < 0 || index >= m_entries.size())
        return nullptr;
    const Entry entry = m_entries.takeAt(index);
    if (entry.role == Role::text)
        m_text = nullptr;
    invalidate();
    return entry.item;
}

// The pointers lead into m_entries and hold only until that list changes.
QList<const WrappingRow::Entry*> WrappingRow::entries(Role role) const
{
    QList<const Entry*> out;
    for (const Entry& entry : m_entries)
        if (entry.role == role && !entry.item->isEmpty())
            out.append(&entry);
    return out;
}

// The width the text needs without wrapping, with the label's margins and one pixel to spare.
int WrappingRow::naturalTextWidth() const
{
    if (!m_text || m_text->isHidden())
        return 0;
    const QMargins margins = m_text->contentsMargins();
    const int frame = margins.left() + margins.right() + 2 * m_text->margin();
    return m_text->fontMetrics().size(0, m_text->text()).width() + frame + 1;
}

int WrappingRow::textHeight(int width) const
{
    if (!m_text || m_text->isHidden())
        return 0;
    // A label that cannot give a height for a width answers -1, and its hint is used instead.
    int height = m_text->heightForWidth(std::max(1, width));
    if (height < 0)
        height = m_text->sizeHint().height();
    if (m_maxLines > 0) {
        const QMargins margins = m_text->contentsMargins();
        const int frame = margins.top() + margins.bottom() + 2 * m_text->margin();
        height = std::min(height, m_maxLines * m_text->fontMetrics().lineSpacing() + frame);
    }
    return height;
}

// The const_cast holds because arrange() writes to members and items only when apply is true.
int WrappingRow::arrangeHeight(int width) const { return const_cast<WrappingRow*>(this)->arrange(QRect(0, 0, width, 0), false); }

int WrappingRow::arrange(const QRect& area, bool apply)
{
    const QMargins margins = contentsMargins();
    const QRect rect = area.marginsRemoved(margins);
    const int gap = spacing();
    const int width = std::max(0, rect.width());

    // Each lead brings the gap after it: two of 16 with a gap of 6 take 44.
    int leadWidth = 0;
    int leadHeight = 0;
    for (const Entry* lead : entries(Role::lead)) {
        const QSize size = hintOf(lead->item);
        leadWidth += size.width() + gap;
        leadHeight = std::max(leadHeight, size.height());
    }
    const QList<const Entry*> controls = entries(Role::control);
    int controlsWidth = 0;
    for (const Entry* control : controls)
        controlsWidth += hintOf(control->item).width();
    controlsWidth += gap * std::max<qsizetype>(0, controls.size() - 1);

    // With a width of 300 and leads taking 22, the room is 278. Text of 150, a gap of 6 and
    // controls of 120 need 276 and share the line; controls of 130 need 286 and go below.
    const int textLeft = rect.left() + leadWidth;
    const int textRoom = std::max(0, width - leadWidth);
    const bool hasText = m_text && !m_text->isHidden();
    const int natural = naturalTextWidth();
    // Beside the text only while it then needs no second line.
    const bool beside = controls.isEmpty() || natural + (hasText ? gap : 0) + controlsWidth <= textRoom;
    if (apply)
        m_beside = beside;

    if (beside) {
        const int spare = std::max(0, textRoom - (controls.isEmpty() ? 0 : controlsWidth + (hasText ? gap : 0)));
        // Controls at the start follow the text; at the end the text takes what they leave.
        const bool follow = !(m_controlsAlignment & Qt::AlignRight) && !controls.isEmpty();
        // Text followed by controls gets no more than its natural width, or the controls would be
        // pushed away from it.
        const int textWidth = follow ? std::min(spare, natural) : spare;
        int line = std::max({leadHeight, hasText ? textHeight(textWidth) : 0});
        for (const Entry* control : controls)
            line = std::max(line, heightAt(control->item, hintOf(control->item).width()));
        if (apply) {
            int x = rect.left();
            for (const Entry* lead : entries(Role::lead)) {
                const QSize size = hintOf(lead->item);
                lead->item->setGeometry(QRect(x, rect.top() + (line - size.height()) / 2, size.width(), size.height()));
                x += size.width() + gap;
            }
            if (hasText) {
                const int h = textHeight(textWidth);
                m_text->setGeometry(QRect(textLeft, rect.top() + (line - h) / 2, textWidth, h));
            }
            // Controls at the end are placed back from the right edge: 120 of controls in a width
            // of 300 start at 180.
            x = follow ? textLeft + textWidth + (hasText ? gap : 0) : rect.left() + width - controlsWidth;
            for (const Entry* control : controls) {
                const QSize size = hintOf(control->item);
                const int h = heightAt(control->item, size.width());
                control->item->setGeometry(QRect(x, rect.top() + (line - h) / 2, size.width(), h));
                x += size.width() + gap;
            }
        }
        return line + margins.top() + margins.bottom();
    }

    // The text keeps the row's width; the controls go below it.
    const int textH = hasText ? textHeight(textRoom) : 0;
    const int first = std::max(leadHeight, textH);
    if (apply) {
        int x = rect.left();
        // Leads are centred on the first line of text, not on the whole block. With a line of 15,
        // a lead of 11 moves down by 2; one of 20 stays at the top.
        const int firstLine = hasText ? std::min(textH, m_text->fontMetrics().lineSpacing()) : leadHeight;
        for (const Entry* lead : entries(Role::lead)) {
            const QSize size = hintOf(lead->item);
            lead->item->setGeometry(QRect(x, rect.top() + std::max(0, (firstLine - size.height()) / 2), size.width(), size.height()));
            x += size.width() + gap;
        }
        if (hasText)
            m_text->setGeometry(QRect(textLeft, rect.top(), textRoom, textH));
    }
    int y = rect.top() + first + m_lineSpacing;
    // Lines of controls, each as wide as fits, a control wider than the room taking it whole.
    qsizetype at = 0;
    // The first control of a line is taken whatever its width, so each round moves on and the loop
    // ends even with no room.
    while (at < controls.size()) {
        QList<std::pair<const Entry*, int>> line;
        int used = 0;
        for (; at < controls.size(); ++at) {
            const int w = std::min(hintOf(controls[at]->item).width(), textRoom);
            // With room for 200 and a gap of 6, controls of 90 and 80 use 176; a third of 60 would
            // need 242 and starts a new line.
            const int needed = line.isEmpty() ? w : used + gap + w;
            if (!line.isEmpty() && needed > textRoom)
                break;
            line.append({controls[at], w});
            used = needed;
        }
        int lineHeight = 0;
        for (const auto& [control, w] : line)
            lineHeight = std::max(lineHeight, heightAt(control->item, w));
        if (apply) {
            // Each line is aligned by its own used width, so a short last line also ends at the
            // right edge.
            int x = m_controlsAlignment & Qt::AlignRight ? textLeft + textRoom - used : textLeft;
            for (const auto& [control, w] : line) {
                const int h = heightAt(control->item, w);
                control->item->setGeometry(QRect(x, y + (lineHeight - h) / 2, w, h));
                x += w + gap;
            }
        }
        // Spacing goes between lines only, not after the last.
        y += lineHeight + (at < controls.size() ? m_lineSpacing : 0);
    }
    return y - rect.top() + margins.top() + margins.bottom();
}

int WrappingRow::heightForWidth(int width) const { return arrangeHeight(width); }

// The width at which everything just fits on one line. A lead of 16, text of 81 and two controls
// of 30 with gaps of 6 give 22 + 81 + 72 = 175; arrange() then has 153 beside the lead and needs
// exactly that.
QSize WrappingRow::sizeHint() const
{
    const QMargins margins = contentsMargins();
    int width = naturalTextWidth();
    for (const Entry& entry : m_entries)
        if (entry.role != Role::text && !entry.item->isEmpty())
            width += hintOf(entry.item).width() + spacing();
    width += margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize WrappingRow::minimumSize() const
{
    // As narrow as its widest control or a few characters of text: the rest wraps.
    const QMargins margins = contentsMargins();
    int lead = 0;
    int widest = m_text ? 4 * m_text->fontMetrics().averageCharWidth() : 0;
    for (const Entry& entry : m_entries) {
        if (entry.item->isEmpty() || entry.role == Role::text)
            continue;
        // Leads count at their full hint because arrange() never narrows them, while controls can
        // shrink to the room and so count at their minimum.
        if (entry.role == Role::lead)
            lead += hintOf(entry.item).width() + spacing();
        else
            widest = std::max(widest, entry.item->minimumSize().width());
    }
    const int width = lead + widest + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

void WrappingRow::setGeometry(const QRect& rect)
{
    // The base class stores the rectangle; arrange() takes off the margins itself, so it gets the
    // full one.
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

} // namespace wexly
