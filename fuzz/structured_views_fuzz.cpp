// SPDX-License-Identifier: GPL-3.0-or-later
// Board files with databases, tables and charts, offscreen: every database node's card laid
// out in both views with a filter and lanes taken from the input, hit-tested on a grid and
// painted into a small image; every chart node's readers, its computed result and its
// picture; every table node's grips laid out and painted at a scale, a visible area, a range,
// a hover and a line drag taken from the input. Whatever a readable file holds, nothing
// crashes or hangs.
#include "domain/board/BoardFile.h"
#include "domain/board/BoardNode.h"
#include "domain/chart/ChartProps.h"
#include "domain/table/TableSizing.h"
#include "ui/chrome/TableLineHandles.h"
#include "ui/structured/ChartNodeView.h"
#include "ui/structured/DatabaseCardLayout.h"
#include "ui/structured/DatabaseCardPainter.h"

#include <QtCore/QByteArray>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

namespace structured_views_fuzz {

using namespace wexly;

namespace {

constexpr qsizetype maximumNodes = 60;

// A number from the input's bytes at an offset, wrapped into [lower, upper).
qint64 pick(const uint8_t* data, size_t size, size_t at, qint64 lower, qint64 upper)
{
    if (size == 0 || upper <= lower)
        return lower;
    const quint32 raw = quint32(data[at % size]) | quint32(data[(at + 1) % size]) << 8;
    return lower + qint64(raw % quint64(upper - lower));
}

void grips(QImage& image, const BoardNode& node, const uint8_t* data, size_t size)
{
    using namespace TableLines;
    const double scale = 0.05 + double(pick(data, size, 3, 0, 400)) / 100.0;
    const double width = std::clamp(node.frame.width(), 0.0, 1e6);
    const QList<double> widths = TableMetrics::columnWidths(node.props, width);
    const QList<double> heights = TableMetrics::rowHeights(node.props, widths);
    Inputs in;
    in.rect = Rect(double(pick(data, size, 5, -400, 400)), double(pick(data, size, 7, -400, 400)), width * scale,
                   std::clamp(node.frame.height(), 0.0, 1e6) * scale);
    in.visible = Rect(0, 0, 160, 120);
    for (const double w : widths)
        in.widths.append(w * scale);
    for (const double h : heights)
        in.heights.append(h * scale);
    const qint64 rows = heights.size(), columns = widths.size();
    in.range = TableMetrics::CellRange(TableMetrics::Cell{pick(data, size, 9, -1, rows + 2), pick(data, size, 11, -1, columns + 2)},
                                       TableMetrics::Cell{pick(data, size, 13, -1, rows + 2), pick(data, size, 15, -1, columns + 2)});
    in.hoverRow = pick(data, size, 17, -1, rows + 1);
    in.hoverColumn = pick(data, size, 19, -1, columns + 1);
    const Layout l = layout(in);
    const bool alongRows = pick(data, size, 21, 0, 2) == 1;
    const Span from = block(pick(data, size, 23, -1, (alongRows ? rows : columns) + 3), alongRows ? l.selectedRows : l.selectedColumns);
    const double offset = double(pick(data, size, 25, -2000, 2000));
    const std::optional<qint64> target = landing(alongRows ? in.heights : in.widths, alongRows ? in.rect.minY() : in.rect.minX(), from, offset);
    image.fill(Qt::white);
    QPainter painter(&image);
    TableLineHandles::paint(painter, l, TableLineHandles::Dragging{alongRows, from, offset}, target, size % 2 == 0);
}

} // namespace

int initialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    return 0;
}

int testOneInput(const uint8_t* data, size_t size)
{
    auto read = readBoard(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!read)
        return 0;
    const Board& board = read.value();
    // A filter from the input's tail, so that mutations reach it.
    const QString filter = QString::fromUtf8(reinterpret_cast<const char*>(data) + size - std::min<size_t>(size, 3),
                                             qsizetype(std::min<size_t>(size, 3)));
    QImage image(160, 120, QImage::Format_ARGB32);
    qsizetype seen = 0;
    for (const BoardNode& node : board.nodes) {
        if (++seen > maximumNodes)
            break;
        if (node.kind == NodeKind::database) {
            for (const QString& view : {QStringLiteral("table"), QStringLiteral("lanes")}) {
                BoardNode shown = node;
                shown.props.insert(QStringLiteral("view"), view);
                DatabaseCardState state;
                state.filter = filter;
                state.scroll = Point{double(size % 400), double(size % 9000)};
                state.error = filter;
                const Size card{std::clamp(node.frame.width(), 0.0, 4000.0), std::clamp(node.frame.height(), 0.0, 4000.0)};
                const DatabaseCardLayout l = DatabaseCardLayout::make(board, shown, state, card);
                const std::optional<QUuid> id = databaseID(shown.props);
                const BoardDatabase* db = id ? board.database(*id) : nullptr;
                for (double y = 0; y < card.height; y += std::max(8.0, card.height / 12))
                    for (double x = 0; x < card.width; x += std::max(8.0, card.width / 12))
                        (void)l.hit(Point{x, y}, db);
                image.fill(Qt::white);
                QPainter painter(&image);
                painter.scale(0.2, 0.2);
                DatabaseCardPainter::paint(painter, l, db, state, false);
            }
        } else if (node.kind == NodeKind::table) {
            grips(image, node, data, size);
        } else if (node.kind == NodeKind::chart) {
            const std::optional<QUuid> tableID = chartTable(node, board);
            if (const BoardNode* table = tableID ? board.node(*tableID) : nullptr) {
                (void)chartLabel(node, table->props);
                (void)chartValues(node, table->props);
            }
            image.fill(Qt::white);
            QPainter painter(&image);
            ChartNodeView::paint(painter, QRectF(0, 0, 160, 120), board, node, true);
        }
    }
    ChartNodeView::clearMemo();
    return 0;
}

} // namespace structured_views_fuzz
