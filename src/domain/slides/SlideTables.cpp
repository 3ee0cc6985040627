// SPDX-License-Identifier: GPL-3.0-or-later
// Tables: rows of text cells with a rule under each row.
#include "domain/slides/SlideLayoutEngine.h"

#include <algorithm>
#include <vector>

namespace wexly::SlideLayout {

namespace {

// Lays a table out in three steps: collect() flattens the element tree into rows of cells, table()
// fits the column widths to the full width, then each row is measured and placed. A Cell only
// points into the element tree, which must outlive the layout call, and keeps the path its text
// box will carry. The widths are settled before any row is measured, because text height depends
// on them.
struct Cell {
    const SlideHTMLNode* node;
    Path path;
};

// header selects the small heading look and the heavier line below; hi makes the row's td cells
// bold.
struct Row {
    QList<Cell> cells;
    bool header = false;
    bool hi = false;
};

// Appends rows in document order, going down through thead and tbody. The header flag comes from
// the nearest section, so a tbody always turns it off. Other tags are skipped.
void collect(const SlideHTMLNode& element, const Path& path, bool header, int depth, std::vector<Row>& rows)
{
    // Bounds the recursion on deeply nested sections; rows below that depth are left out.
    if (depth >= maxDepth)
        return;
    for (qsizetype i = 0; i < element.children.size(); ++i) {
        const SlideHTMLNode& child = element.children[i];
        const Path childPath = Engine::appended(path, int(i));
        if (child.tag == u"thead") {
            collect(child, childPath, true, depth + 1, rows);
        } else if (child.tag == u"tbody") {
            collect(child, childPath, false, depth + 1, rows);
        } else if (child.tag == u"tr") {
            Row row;
            for (qsizetype j = 0; j < child.children.size(); ++j) {
                const SlideHTMLNode& cell = child.children[j];
                if (cell.tag == u"td" || cell.tag == u"th")
                    row.cells.append({&cell, Engine::appended(childPath, int(j))});
            }
            // all_of is true for an empty range, which is why the next line also requires the row
            // to have cells.
            const bool allHeads = std::all_of(row.cells.cbegin(), row.cells.cend(),
                                              [](const Cell& c) { return c.node->tag == u"th"; });
            // Without a thead, a row made up of th cells is a heading only if it is the table's
            // first. A later one keeps the normal row look with th cells.
            row.header = header || (rows.empty() && !row.cells.isEmpty() && allHeads);
            row.hi = child.has(u"hi");
            rows.push_back(std::move(row));
        }
    }
}

} // namespace

double Engine::table(const SlideHTMLNode& element, const Path& path, double x, double y, double w)
{
    std::vector<Row> rows;
    collect(element, path, false, 0, rows);
    qsizetype columnCount = 0;
    for (const Row& row : rows)
        columnCount = std::max(columnCount, row.cells.size());
    // Rows may exist without any cells. Returning here keeps the width sum below from being 0 when
    // it is divided by.
    if (rows.empty() || columnCount == 0)
        return 0;

    // Cells sit in the table's own base style, whatever surrounds it.
    const Style base{25 * u, false, false, SlideColor::ink, 9 * u, SlideTextAlign::leading};
    // The starting value is also each column's minimum before scaling.
    std::vector<double> widths(size_t(columnCount), 40 * u);
    for (const Row& row : rows)
        for (qsizetype j = 0; j < row.cells.size(); ++j) {
            const SlideHTMLNode& cell = *row.cells[j].node;
            // Measured in the cell's base style, not the heading or bold look chosen later, so
            // text may still wrap in its column.
            const double natural = singleLineWidth(runs(cell.children, style(cell, base)));
            // With u = 1 and w = 1000, texts 700 and 76 wide ask for 600 (capped) and 100.
            widths[size_t(j)] = std::max(widths[size_t(j)], std::min(0.6 * w, natural + 24 * u));
        }
    double sum = 0;
    for (double width : widths)
        sum += width;
    // Scales the columns to fill w exactly. The 600 and 100 above become about 857 and 143, so the
    // 60% cap limits a column's share, not its final width.
    for (double& width : widths)
        width = width * w / sum;

    // Keeps the line at least 1 thick when u is small.
    const double rule = std::max(u, 1.0);
    double total = 0;
    for (const Row& row : rows) {
        const double rowY = y + total;
        std::vector<QList<SlideRun>> cellRuns;
        std::vector<Style> styles;
        std::vector<double> heights;
        double tallest = 0;
        for (qsizetype j = 0; j < row.cells.size(); ++j) {
            const SlideHTMLNode& cell = *row.cells[j].node;
            const Style s = style(cell, base);
            Style shown = s;
            // The first match wins: a heading row ignores th and hi, and a th cell looks the same
            // in a hi row. Alignment always comes from the cell's own style.
            if (row.header) {
                shown = {17 * u, true, false, SlideColor::ink2, 3 * u, s.align};
            } else if (cell.tag == u"th") {
                shown.size = 22 * u;
                shown.bold = true;
                shown.color = SlideColor::ink;
            } else if (row.hi) {
                shown.bold = true;
            }
            QList<SlideRun> r = runs(cell.children, shown);
            // The 24 * u is the padding of 12 * u on either side, and must match the width of the
            // text box below or the text would wrap differently than measured.
            const double h = r.isEmpty() ? 0 : measure(r, widths[size_t(j)] - 24 * u, shown.spacing);
            tallest = std::max(tallest, h);
            cellRuns.push_back(std::move(r));
            styles.push_back(shown);
            heights.push_back(h);
        }
        // 10 * u above and below the tallest cell. The line is drawn inside the lower padding, so
        // it adds no height.
        const double rowHeight = 20 * u + tallest;
        if (emitting) {
            double cellX = x;
            // A short row leaves its last columns blank while its line still spans the table.
            // Empty cells get a text box too, with height 0.
            for (qsizetype j = 0; j < row.cells.size(); ++j) {
                const double columnWidth = widths[size_t(j)];
                const Style& s = styles[size_t(j)];
                boxes.append(SlideBoxes::Text{{{cellX + 12 * u, rowY + 10 * u, columnWidth - 24 * u, heights[size_t(j)]},
                                               cellRuns[size_t(j)],
                                               s.spacing,
                                               s.align,
                                               row.cells[j].path,
                                               false}});
                cellX += columnWidth;
            }
            const double bottom = rowY + rowHeight;
            if (row.header)
                boxes.append(SlideBoxes::Fill{{x, bottom - 2 * u, w, 2 * u}, SlideColor::ink, 0});
            else
                boxes.append(SlideBoxes::Fill{{x, bottom - rule, w, rule}, SlideColor::rule, 0});
        }
        total += rowHeight;
    }
    return total;
}

} // namespace wexly::SlideLayout
