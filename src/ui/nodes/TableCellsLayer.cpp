// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/nodes/TableCellsLayer.h"

#include "domain/content/BoardText.h"
#include "domain/table/TableColorScale.h"
#include "domain/table/TableSizing.h"
#include "domain/table/TableStyles.h"
#include "ui/design/Theme.h"
#include "ui/nodes/NodeStyleRendering.h"
#include "ui/nodes/RichCellEditor.h"

#include <QtCore/QHash>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// What a laid-out text costs beyond its characters: glyphs, advances, positions.
constexpr qsizetype bytesPerCharacter = 64;
constexpr qsizetype bytesPerCell = 512;
// A cell shows its text up to this many characters, then an ellipsis: a pasted megabyte costs
// what a page does. Qt's line breaking scans an unbroken run again from each line's start, so
// beyond the cut such a cell would grow with the square of its text.
constexpr qsizetype shownCharacters = 4096;

// Where a text may be cut at or before `at` without splitting a surrogate pair.
qsizetype cutBefore(QStringView text, qsizetype at)
{
    at = std::clamp<qsizetype>(at, 0, text.size());
    if (at > 0 && at < text.size() && text[at].isLowSurrogate() && text[at - 1].isHighSurrogate())
        --at;
    return at;
}

// Whether the text holds a stretch without a place to break a line: no blank, no wide
// character, longer than any word a person writes.
bool hasLongRun(QStringView text)
{
    constexpr qsizetype longestWord = 256;
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() || c.unicode() >= 0x2E80 ? 0 : run + 1;
        if (run > longestWord)
            return true;
    }
    return false;
}

QList<double> prefix(const QList<double>& sizes)
{
    QList<double> sums;
    sums.reserve(sizes.size() + 1);
    double total = 0;
    sums.append(0);
    for (const double size : sizes) {
        total += std::isfinite(size) ? std::max(0.0, size) : 0.0;
        sums.append(total);
    }
    return sums;
}

// The first index whose band ends after `at`.
qsizetype firstAfter(const QList<double>& sums, double at)
{
    const auto it = std::upper_bound(sums.cbegin() + 1, sums.cend(), at);
    return qsizetype(it - sums.cbegin()) - 1;
}

QFont runFont(const TextFace& face, double size)
{
    QFont font = face.nsFont(size, QFont::Normal);
    // Board points, as the table's other text is drawn.
    font.setPointSizeF(std::max(0.5, face.size.value_or(size) * 0.75));
    font.setUnderline(face.underline.value_or(false));
    font.setStrikeOut(face.strike.value_or(false));
    return font;
}

} // namespace

struct TableCellsLayer::Entry {
    Key key;
    // Read from the props once per key.
    TableMetrics::Rows cells;
    QList<TableMetrics::Merge> merges;
    TableMetrics::Rows fills;
    std::optional<TableColorScale> scale;
    std::optional<TableColorScale::Amounts> amounts;
    QList<double> xs, ys;
    double fontSize = 13;

    struct Prepared {
        std::shared_ptr<QTextLayout> layout; // none for a cell that shows nothing
        QPointF at;
        qsizetype bytes = 0;
        quint64 drawn = 0;
    };
    QHash<qint64, Prepared> prepared;
    qsizetype bytes = 0;
    quint64 drawn = 0;

    explicit Entry(const Key& k)
        : key(k), cells(TableMetrics::cells(k.props)), merges(TableMetrics::merges(k.props)),
          fills(TableMetrics::fills(k.props)), scale(TableColorScale::fromJSON(k.props.find(u"colorScale"))),
          amounts(TableColorScale::amounts(k.props)), xs(prefix(k.widths)), ys(prefix(k.heights)),
          fontSize(TableMetrics::fontSize(k.props))
    {
    }

    QColor ink(qint64 row, qint64 column) const
    {
        const QString fill = fills.value(row).value(column);
        const std::optional<double> amount = TableColorScale::amount(amounts, row, column);
        if (!fill.isEmpty() || !scale || !amount)
            return fill.isEmpty() ? Theme::resolve(Theme::text(), key.dark) : Theme::noteText();
        // White on a dark scale colour, near-black on a light one.
        return NodeStyleRendering::ink(NodeStyleRendering::scaleColor(*scale, *amount, key.paper, key.dark));
    }

    Prepared build(qint64 row, qint64 column) const
    {
        Prepared out;
        const QString& text = cells[row][column];
        const QRectF r = cellRect(row, column, key.widths, key.heights, merges);
        const bool header = TableMetrics::isHeader(row, column, key.props);
        // An empty body cell shows a space: nothing to lay out.
        if (text.isEmpty() && !header)
            return out;
        const TableMetrics::CellStyle style = TableMetrics::cellStyle(row, column, key.props);
        JSONObject aligned;
        if (style.align)
            aligned.insert(QStringLiteral("align"), *style.align);
        const Qt::Alignment horizontal = BoardText::alignment(style.align ? aligned : key.props, TextAlign::left).text;

        QString shown;
        QList<QTextLayout::FormatRange> formats;
        if (text.isEmpty()) {
            shown = QStringLiteral("見出し");
            QTextCharFormat format;
            format.setFont(runFont(TextFace(), fontSize));
            format.setForeground(Theme::resolve(Theme::text3(), key.dark));
            formats.append({0, int(shown.size()), format});
        } else {
            const QColor colour = ink(row, column);
            for (const TextRun& run : TableMetrics::segments(row, column, key.props)) {
                QTextCharFormat format;
                format.setFont(runFont(run.face, fontSize));
                std::optional<QColor> named;
                if (run.face.color && *run.face.color != u"default")
                    named = RichCellEditor::color(*run.face.color, key.dark);
                format.setForeground(named.value_or(colour));
                if (run.face.highlight) {
                    QColor mark = RichCellEditor::color(*run.face.highlight, key.dark).value_or(QColor(255, 204, 0));
                    mark.setAlphaF(0.35f);
                    format.setBackground(mark);
                }
                const qsizetype room = shownCharacters - shown.size();
                const bool cut = run.text.size() > room;
                QString piece = cut ? run.text.left(cutBefore(run.text, room)) : run.text;
                piece.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                piece.replace(QLatin1Char('\r'), QLatin1Char('\n'));
                if (cut)
                    piece += QChar(0x2026);
                formats.append({int(shown.size()), int(piece.size()), format});
                shown += piece;
                if (cut)
                    break;
            }
        }
        shown.replace(QLatin1Char('\n'), QChar::LineSeparator);

        auto layout = std::make_shared<QTextLayout>(shown, runFont(TextFace(), fontSize));
        QTextOption option(horizontal);
        // Breaking at words would scan a long unbroken run to its end again for every line.
        option.setWrapMode(hasLongRun(shown) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout->setTextOption(option);
        layout->setFormats(formats);
        layout->setCacheEnabled(true);
        // The text's width is the cell's less 12 on each side, never below nothing.
        const double width = std::max(r.width() - 24, 0.0);
        double height = 0;
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout->endLayout();
        // Padded by 8 above and below and placed by the vertical alignment; a taller text
        // stands out of its cell rather than being cut.
        double top = r.top();
        const double padded = height + 16;
        if (style.valign == u"middle")
            top = r.top() + (r.height() - padded) / 2;
        else if (style.valign == u"bottom")
            top = r.bottom() - padded;
        out.at = QPointF(r.left() + 12, top + 8);
        out.bytes = bytesPerCell + shown.size() * bytesPerCharacter;
        out.layout = std::move(layout);
        return out;
    }
};

TableCellsLayer::TableCellsLayer() = default;
TableCellsLayer::~TableCellsLayer() = default;

TableCellsLayer& TableCellsLayer::shared()
{
    static TableCellsLayer layer;
    return layer;
}

QRectF TableCellsLayer::cellRect(qint64 row, qint64 column, const QList<double>& widths, const QList<double>& heights,
                                 const QList<TableMetrics::Merge>& merges)
{
    double x = 0, y = 0;
    for (qint64 c = 0; c < std::min<qint64>(column, widths.size()); ++c)
        x += widths[c];
    for (qint64 r = 0; r < std::min<qint64>(row, heights.size()); ++r)
        y += heights[r];
    double w = column < widths.size() ? widths[column] : 0;
    double h = row < heights.size() ? heights[row] : 0;
    for (const TableMetrics::Merge& merge : merges) {
        if (merge.row != row || merge.column != column)
            continue;
        w = 0;
        h = 0;
        for (qint64 c = column; c < std::min<qint64>(merge.columnEnd(), widths.size()); ++c)
            w += widths[c];
        for (qint64 r = row; r < std::min<qint64>(merge.rowEnd(), heights.size()); ++r)
            h += heights[r];
        break;
    }
    return QRectF(x, y, w, h);
}

void TableCellsLayer::paint(QPainter& painter, const QUuid& table, const Key& key, const QRectF& area)
{
    std::shared_ptr<Entry>& slot = m_tables[table];
    if (!slot || !(slot->key == key)) {
        if (slot)
            m_bytes -= slot->bytes;
        slot = std::make_shared<Entry>(key);
    }
    const std::shared_ptr<Entry> entry = slot;
    entry->drawn = ++m_frame;
    if (entry->xs.size() < 2 || entry->ys.size() < 2 || !area.isValid())
        return;
    // The rows and columns that meet the area; a merge's anchor above or left of it still
    // draws its block.
    qsizetype firstRow = firstAfter(entry->ys, area.top());
    qsizetype firstColumn = firstAfter(entry->xs, area.left());
    for (const TableMetrics::Merge& merge : entry->merges) {
        if (merge.rowEnd() > firstRow && merge.row < firstRow && merge.columnEnd() > firstColumn)
            firstRow = std::max<qsizetype>(0, merge.row);
        if (merge.columnEnd() > firstColumn && merge.column < firstColumn && merge.rowEnd() > firstRow)
            firstColumn = std::max<qsizetype>(0, merge.column);
    }
    const qsizetype rows = std::min<qsizetype>(key.heights.size(), entry->cells.size());
    const qsizetype columns = key.widths.size();
    for (qsizetype row = std::max<qsizetype>(0, firstRow); row < rows && entry->ys[row] <= area.bottom(); ++row) {
        const QStringList& line = entry->cells[row];
        for (qsizetype column = std::max<qsizetype>(0, firstColumn);
             column < std::min<qsizetype>(columns, line.size()) && entry->xs[column] <= area.right(); ++column) {
            if (key.skip && key.skip->row == row && key.skip->column == column)
                continue;
            if (TableMetrics::isHidden(row, column, entry->merges))
                continue;
            const qint64 index = qint64(row) * qint64(std::max<qsizetype>(columns, 1)) + column;
            auto it = entry->prepared.find(index);
            if (it == entry->prepared.end()) {
                it = entry->prepared.insert(index, entry->build(row, column));
                entry->bytes += it->bytes;
                m_bytes += it->bytes;
                if (it->layout)
                    ++m_layouts;
            }
            it->drawn = m_frame;
            if (it->layout)
                it->layout->draw(&painter, it->at);
        }
    }
    if (m_bytes > m_budget)
        trim(table);
}

void TableCellsLayer::trim(const QUuid& keep)
{
    // Other tables first, the least recently drawn before the rest, down to three quarters
    // of the budget: a board of many tables drawn over it would otherwise sort them all again
    // for every table it draws.
    const qsizetype low = m_budget - m_budget / 4;
    QList<std::pair<quint64, QUuid>> order;
    for (auto it = m_tables.cbegin(); it != m_tables.cend(); ++it) {
        if (it.key() != keep)
            order.append({it.value()->drawn, it.key()});
    }
    std::sort(order.begin(), order.end());
    for (const auto& [drawn, id] : order) {
        if (m_bytes <= low)
            return;
        m_bytes -= m_tables.value(id)->bytes;
        m_tables.remove(id);
    }
    // Then this table's cells that were not drawn this time.
    const auto found = m_tables.constFind(keep);
    if (found == m_tables.cend())
        return;
    Entry& entry = **found;
    for (auto it = entry.prepared.begin(); it != entry.prepared.end() && m_bytes > m_budget;) {
        if (it->drawn != m_frame) {
            m_bytes -= it->bytes;
            entry.bytes -= it->bytes;
            it = entry.prepared.erase(it);
        } else {
            ++it;
        }
    }
}

void TableCellsLayer::clear()
{
    m_tables.clear();
    m_bytes = 0;
}

} // namespace wexly
