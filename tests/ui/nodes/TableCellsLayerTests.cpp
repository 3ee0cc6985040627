// SPDX-License-Identifier: GPL-3.0-or-later
// The table's cell texts: the rectangles of cells and merged blocks, which cells draw, the
// texts kept while nothing they depend on changes, only what meets the drawn area laid out,
// the shared byte budget, the vertical alignment and the ink on fills and scale colours.
#include "domain/json/JSONValue.h"
#include "ui/design/Theme.h"
#include "ui/nodes/TableCellsLayer.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace table_cells_layer_tests {

using namespace wexly;

JSONObject props(const char* json)
{
    return JSONValue::parse(QByteArrayView(json))->objectValue().value();
}

TableCellsLayer::Key key(const char* json, qsizetype columns, qsizetype rows, double width = 100, double height = 40)
{
    TableCellsLayer::Key k;
    k.props = props(json);
    k.widths = QList<double>(columns, width);
    k.heights = QList<double>(rows, height);
    return k;
}

// The layer alone on a transparent picture: what is not transparent is text.
QImage paint(TableCellsLayer& layer, const QUuid& id, const TableCellsLayer::Key& k, QSize size = QSize(300, 160))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    layer.paint(painter, id, k, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

struct Span {
    int first = -1;
    int last = -1;
};

// The rows holding drawn pixels inside a rectangle: the first and the last, or -1.
Span inkRows(const QImage& image, const QRect& within)
{
    int first = -1, last = -1;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 60) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

TEST(TableCellsLayerRects, MergedBlocksSpanTheirCellsAndStopAtTheEdge)
{
    const QList<double> widths{50, 60, 70};
    const QList<double> heights{20, 30, 40};
    const QList<TableMetrics::Merge> merges{{1, 1, 2, 2}, {0, 1, 1, 5}, {1, 1, 1, 1}};
    EXPECT_EQ(TableCellsLayer::cellRect(1, 1, widths, heights, merges), QRectF(50, 20, 130, 70));
    // A block reaching past the last column ends at the table's edge.
    EXPECT_EQ(TableCellsLayer::cellRect(0, 1, widths, heights, merges), QRectF(50, 0, 130, 20));
    EXPECT_EQ(TableCellsLayer::cellRect(2, 0, widths, heights, merges), QRectF(0, 50, 50, 40));
}

TEST(TableCellsLayerCache, TextsAreLaidOutOnceUntilWhatTheyDependOnChanges)
{
    TableCellsLayer layer;
    const QUuid id = QUuid::createUuid();
    // Header "row": the empty heading shows its placeholder, an empty body cell nothing;
    // the 2 × 2 block at (1, 1) draws one text and its covered cells none.
    TableCellsLayer::Key k = key(R"({"cells":[["","b","c"],["d","e","hidden"],["","hidden","hidden"]],
                                     "merges":[{"row":1,"column":1,"rows":2,"columns":2}]})",
                                 3, 3);
    paint(layer, id, k);
    EXPECT_EQ(layer.layouts(), 5); // 見出し, b, c, d, e
    paint(layer, id, k);
    EXPECT_EQ(layer.layouts(), 5); // drawn again (a hover, a move): nothing laid out

    // The skipped cell goes, and comes back when the editor leaves it.
    k.skip = TableMetrics::Cell{0, 1};
    paint(layer, id, k);
    EXPECT_EQ(layer.layouts(), 9);
    k.skip.reset();
    const QImage all = paint(layer, id, k);
    EXPECT_EQ(layer.layouts(), 14);
    k.skip = TableMetrics::Cell{0, 1};
    const QImage skipped = paint(layer, id, k);
    EXPECT_GE(inkRows(all, QRect(100, 0, 100, 40)).first, 0);
    EXPECT_EQ(inkRows(skipped, QRect(100, 0, 100, 40)).first, -1);

    // A new deck style alone lays the texts out again; so does the appearance.
    const qint64 before = layer.layouts();
    k.paper = DeckStyle{DeckTheme::dark, DeckAccent::indigo};
    paint(layer, id, k);
    EXPECT_EQ(layer.layouts(), before + 4);
    k.dark = true;
    paint(layer, id, k);
    EXPECT_EQ(layer.layouts(), before + 8);
}

TEST(TableCellsLayerCache, OnlyWhatMeetsTheAreaIsLaidOutUnderOneBudget)
{
    TableCellsLayer layer;
    // A thousand by a thousand cells, a corner of them drawn.
    JSONArray rows;
    for (int r = 0; r < 1000; ++r) {
        JSONArray line;
        for (int c = 0; c < 1000; ++c)
            line.append(QString::number(c));
        rows.append(JSONValue(line));
    }
    TableCellsLayer::Key big;
    big.props.insert(QStringLiteral("cells"), rows);
    big.props.insert(QStringLiteral("header"), QStringLiteral("none"));
    big.widths = QList<double>(1000, 100);
    big.heights = QList<double>(1000, 40);
    const QUuid bigID = QUuid::createUuid();
    QImage image(300, 160, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.translate(-50000, -20000);
    layer.paint(painter, bigID, big, QRectF(50000, 20000, 300, 160));
    painter.end();
    EXPECT_EQ(layer.layouts(), 4 * 5); // columns 500…503, rows 500…504

    // Another table drawn over the budget: the least recently drawn one goes.
    const qsizetype oneTable = layer.bytes();
    layer.setBudget(oneTable + oneTable / 2);
    const QUuid other = QUuid::createUuid();
    paint(layer, other, key(R"({"cells":[["1","2","3"],["4","5","6"],["7","8","9"]]})", 3, 3));
    paint(layer, QUuid::createUuid(), key(R"({"cells":[["1","2","3"],["4","5","6"],["7","8","9"]]})", 3, 3));
    EXPECT_LE(layer.bytes(), oneTable + oneTable / 2);
    const qint64 before = layer.layouts();
    paint(layer, other, key(R"({"cells":[["1","2","3"],["4","5","6"],["7","8","9"]]})", 3, 3));
    EXPECT_EQ(layer.layouts(), before); // the newer table stayed
}

// A cell of one unbroken text (a pasted minified line) is laid out up to its cut, the same
// however long the text: its cost stops growing with it.
TEST(TableCellsLayerCache, ALongUnbrokenCellIsLaidOutUpToItsCut)
{
    QList<qsizetype> costs;
    for (const qsizetype length : {6000, 24000}) {
        TableCellsLayer layer;
        TableCellsLayer::Key k;
        k.props.insert(QStringLiteral("cells"), JSONArray{JSONValue(JSONArray{QString(length, u'x')})});
        k.props.insert(QStringLiteral("header"), QStringLiteral("none"));
        k.widths = {160};
        k.heights = {40};
        const QImage image = paint(layer, QUuid::createUuid(), k);
        EXPECT_EQ(layer.layouts(), 1);
        costs.append(layer.bytes());
        EXPECT_GT(inkRows(image, QRect(0, 0, 160, 160)).last, 100) << "the cut text still stands out of its cell";
    }
    EXPECT_EQ(costs[0], costs[1]);
    EXPECT_LE(costs[1], 512 + 4097 * 64);
}

TEST(TableCellsLayerLook, VerticalAlignmentAndInkOnFillsAndScales)
{
    TableCellsLayer layer;
    // One column per alignment, in cells 100 high.
    const QImage aligned = paint(layer, QUuid::createUuid(),
                                 key(R"({"header":"none","cells":[["x","x","x"]],
                                         "cellStyles":[[{},{"valign":"middle"},{"valign":"bottom"}]]})",
                                     3, 1, 100, 100),
                                 QSize(300, 100));
    const auto top = inkRows(aligned, QRect(0, 0, 100, 100));
    const auto middle = inkRows(aligned, QRect(100, 0, 100, 100));
    const auto bottom = inkRows(aligned, QRect(200, 0, 100, 100));
    ASSERT_GE(top.first, 0);
    EXPECT_LT(top.last, 40);
    EXPECT_NEAR((middle.first + middle.last) / 2.0, 50, 6);
    EXPECT_GT(bottom.first, 60);
    EXPECT_LT(bottom.last, 100 - 8);

    // A filled numeric cell keeps the note text colour over a scale; the same cell without
    // a fill takes white on the dark end of the scale.
    const QImage inked = paint(layer, QUuid::createUuid(),
                               key(R"({"header":"none","cells":[["1","9"]],"fills":[["yellow",""]],
                                       "colorScale":{"low":"#ffffff","high":"#000000"}})",
                                   2, 1, 100, 40));
    int filledDark = 0, scaledWhite = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 200; ++x) {
            const QRgb p = inked.pixel(x, y);
            if (qAlpha(p) < 200)
                continue;
            const QColor expected = x < 100 ? Theme::noteText() : QColor(Qt::white);
            if (std::abs(qRed(p) - expected.red()) < 40 && std::abs(qGreen(p) - expected.green()) < 40)
                ++(x < 100 ? filledDark : scaledWhite);
        }
    }
    EXPECT_GT(filledDark, 0);
    EXPECT_GT(scaledWhite, 0);
}

} // namespace table_cells_layer_tests
