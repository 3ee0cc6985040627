// SPDX-License-Identifier: GPL-3.0-or-later
// Board files with databases, tables and charts, offscreen: every database node's card laid
// out in both views with a filter and lanes taken from the input, hit-tested on a grid and
// painted into a small image; every chart node's readers, its computed result and its
// picture. Whatever a readable file holds, nothing crashes or hangs.
#include "domain/board/BoardFile.h"
#include "domain/board/BoardNode.h"
#include "domain/chart/ChartProps.h"
#include "ui/structured/ChartNodeView.h"
#include "ui/structured/DatabaseCardLayout.h"
#include "ui/structured/DatabaseCardPainter.h"

#include <QtCore/QByteArray>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

// The font database's own caches live as long as the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

using namespace wexly;

namespace {

constexpr qsizetype maximumNodes = 60;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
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
