// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/structured/Cardinality.h"

#include "models/board/BoardModelTestSupport.h"
#include "ui/UiTestSupport.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtTest/QTest>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace cardinality_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// Follows a relation's multiplicity from its table name and painted glyph to the picker that edits
// it. Most boards here hold two entities, 1 and 2, joined by one edge from 1 to 2, and a boolean
// says which end is meant: true for the from end, false for the to end. The picker tests read
// results back from the model's board and its activities, so they check both the stored value and
// the number of edits.
BoardNode entity(unsigned n, const QString& title)
{
    return node(n, NodeKind::entity, std::nullopt, {0, 0, 200, 120}, JSONObject{{"title", title}});
}

// Fills only the from end. Leaving out the multiplicity means none is stored, which the picker
// reads as one. A column left out and an empty column differ: the first gives "users", the second
// "users.".
BoardEdge relation(std::optional<Cardinality> from = std::nullopt, std::optional<QString> column = std::nullopt)
{
    BoardEdge e = edge(9, 1, 2);
    e.fromEnd = from;
    e.fromColumn = column;
    return e;
}

} // namespace

// Up to 18 characters stay whole; from 19 on, the first 17 and an ellipsis remain. The limit
// applies to table and column together: "users.organisation_id" has 21 characters and becomes
// "users.organisatio…".
TEST(Cardinality, TableNamesAreCutAt19Characters)
{
    const QString eighteen(18, u'あ');
    const QString nineteen(19, u'い');
    const struct {
        const char* name;
        BoardNode start;
        std::optional<QString> column;
        QString expected;
    } cases[] = {
        {"18 characters whole", entity(1, eighteen), std::nullopt, eighteen},
        {"19 characters cut", entity(1, nineteen), std::nullopt, QString(17, u'い') + QStringLiteral("…")},
        {"a column counts", entity(1, QStringLiteral("users")), QStringLiteral("organisation_id"),
         QStringLiteral("users.organisatio…")},
        {"a column", entity(1, QStringLiteral("users")), QStringLiteral("id"), QStringLiteral("users.id")},
        {"an empty column still adds its stop", entity(1, QStringLiteral("users")), QString(), QStringLiteral("users.")},
        {"an entity without a title", entity(1, QString()), std::nullopt, QString()},
        {"another node by its display name",
         node(1, NodeKind::note, std::nullopt, {0, 0, 100, 100}, JSONObject{{"text", "メモ"}}), std::nullopt,
         QStringLiteral("メモ")},
    };
    for (const auto& c : cases) {
        const Board b = board({c.start, entity(2, QStringLiteral("b"))}, {relation(std::nullopt, c.column)});
        EXPECT_EQ(cardinalityTableName(b, b.edges[0], true), c.expected) << c.name;
    }
    // The edge still starts at node 1, which this board lacks: the name is then empty.
    const Board gone = board({entity(2, QStringLiteral("b"))}, {relation()});
    EXPECT_EQ(cardinalityTableName(gone, gone.edges[0], true), QString());
}

TEST(Cardinality, GlyphsMirrorAndPlaceTheirCircles)
{
    // The circle of 0..N sits 14.4 points from the tip, that of 0..1 12 points.
    EXPECT_EQ(CardinalityGlyph::circleCentre(Cardinality::zeroOrMany, true), QPointF(1 + 14.4, 8));
    // Glyphs are 30 wide and 16 high, with the tip at x = 1 when leading and x = 29 when trailing.
    // A circle 12 from the tip is thus centred at 13 or 17, on the middle line y = 8.
    EXPECT_EQ(CardinalityGlyph::circleCentre(Cardinality::zeroOrOne, true), QPointF(1 + 12, 8));
    EXPECT_EQ(CardinalityGlyph::circleCentre(Cardinality::zeroOrOne, false), QPointF(29 - 12, 8));
    EXPECT_FALSE(CardinalityGlyph::circleCentre(Cardinality::many, true));
    for (Cardinality c : allCardinalities) {
        const QRectF leading = CardinalityGlyph::mark(c, true).boundingRect();
        const QRectF trailing = CardinalityGlyph::mark(c, false).boundingRect();
        // Mirroring maps x to 30 − x, so the leading mark's left edge must match the trailing
        // mark's right edge.
        EXPECT_NEAR(leading.left(), 30 - trailing.right(), 1e-9) << label(c).toStdString();
    }
    // The four glyphs differ, and the circle hides the base line under it.
    QList<QImage> pictures;
    // Pictures are kept in the order of allCardinalities, and the pixel checks below index them:
    // picture 3 must be the 0..N glyph with its circle around x = 15.4, and picture 0 one whose
    // line is bare at x = 22.
    for (Cardinality c : allCardinalities) {
        QImage image(30, 16, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        CardinalityGlyph::paint(painter, QPointF(0, 0), c, true, Qt::black, Qt::white);
        painter.end();
        pictures.append(image);
    }
    for (qsizetype i = 0; i < pictures.size(); ++i)
        for (qsizetype j = i + 1; j < pictures.size(); ++j)
            EXPECT_NE(pictures[i], pictures[j]) << i << " " << j;
    EXPECT_GT(test::pixel(pictures[3], 15, 8).lightness(), 200); // the circle's inside at 14.4 + 1
    EXPECT_LT(test::pixel(pictures[0], 22, 8).lightness(), 100); // the base line beyond the bars
}

TEST(Cardinality, ThePickerChangesItsEndOnceAndNamesIt)
{
    auto model = makeModel(board({entity(1, QStringLiteral("users")), entity(2, QStringLiteral("posts"))}, {relation()}));
    CardinalityPicker start(*model, model->board().edges[0], true);
    EXPECT_EQ(start.value(), Cardinality::one);
    EXPECT_EQ(start.hoverText(), QStringLiteral("この端の多重度：1（ちょうど一つ）"));
    EXPECT_EQ(start.tableName(), QStringLiteral("users"));

    start.choose(Cardinality::one); // stored explicitly as one step
    // An assertion, because last() below needs an entry to read.
    ASSERT_EQ(model->activities().size(), 1);
    EXPECT_EQ(model->board().edges[0].fromEnd, Cardinality::one);
    EXPECT_EQ(model->activities().last().summary, QStringLiteral("多重度を1に"));
    // The picker was made when nothing was stored, yet a repeated choice adds no activity: it has
    // to compare with what the edge holds now, not with what it held at construction.
    start.choose(Cardinality::one);
    EXPECT_EQ(model->activities().size(), 1);

    start.choose(Cardinality::zeroOrMany);
    EXPECT_EQ(model->board().edges[0].fromEnd, Cardinality::zeroOrMany);
    EXPECT_EQ(model->activities().last().summary, QStringLiteral("多重度を0..Nに"));
    EXPECT_FALSE(start.isOpen());

    CardinalityPicker end(*model, model->board().edges[0], false);
    EXPECT_EQ(end.tableName(), QStringLiteral("posts"));
    // The from end holds 0..N by now, but the to end still reads as one: the ends are independent.
    EXPECT_EQ(end.value(), Cardinality::one);
}

TEST(Cardinality, TheListOpensUnderAClickAndItsLabelsFitTheirColumn)
{
    auto model = makeModel(board({entity(1, QStringLiteral("users")), entity(2, QStringLiteral("posts"))},
                                 {relation(Cardinality::many)}));
    QWidget bar;
    auto* end = new CardinalityPicker(*model, model->board().edges[0], false, &bar);
    // The bar has no layout to size its child, so the picker gets its own size before the click
    // aims at its centre.
    end->resize(end->sizeHint());
    bar.show();
    QTest::mouseClick(end, Qt::LeftButton, {}, end->rect().center());
    ASSERT_TRUE(end->isOpen());
    QWidget* list = end->list();
    ASSERT_TRUE(list);
    // Scripts find the rows by the stored names of the multiplicities.
    for (const char* name : {"cardinality.one", "cardinality.zero_or_one", "cardinality.many", "cardinality.zero_or_many"}) {
        QWidget* row = list->findChild<QWidget*>(QLatin1String(name));
        ASSERT_TRUE(row) << name;
        // The label column is 34 points from x = 48: the widest label ends inside it, so none
        // is cut (fonts follow the layout's points, not the platform's).
        const QImage picture = test::grabImage(row);
        // Image pixels per point, by which the positions below are multiplied: at 2, the label
        // column covers pixels 96 to 163.
        const int scale = picture.width() / row->width();
        // Sampled two points left of the label column at half height, so it gives the row's plain
        // background. A pixel more than 60 away from it counts as ink.
        const QColor ground = test::pixel(picture, 46 * scale, picture.height() / 2);
        // Ends as the rightmost column with ink. It stays at −1 for a row without a label, which
        // then fails the lower bound.
        int last = -1;
        for (int x = 48 * scale; x < 82 * scale; ++x)
            for (int y = 0; y < picture.height(); ++y)
                if (test::distance(test::pixel(picture, x, y), ground) > 60)
                    last = x;
        EXPECT_GT(last, 48 * scale) << name;
        // The column ends at 48 + 34 = 82, and its last point must stay free: ink there would mean
        // that the label runs up to the edge.
        EXPECT_LT(last, 81 * scale) << name << " reaches the end of its column";
        // The check marks the end's own multiplicity only: none stored reads as one, whatever
        // the other end holds.
        bool checked = false;
        // Looks for ink in the 14 points where the check sits, from 22 to 8 points before the
        // row's right edge.
        for (int x = (row->width() - 22) * scale; x < (row->width() - 8) * scale; ++x)
            for (int y = 0; y < picture.height(); ++y)
                checked = checked || test::distance(test::pixel(picture, x, y), ground) > 60;
        EXPECT_EQ(checked, QLatin1String(name) == QLatin1String("cardinality.one")) << name;
    }
    QWidget* zeroOrMany = list->findChild<QWidget*>(QStringLiteral("cardinality.zero_or_many"));
    QTest::mouseClick(zeroOrMany, Qt::LeftButton, {}, zeroOrMany->rect().center());
    // The picker was built for the to end, so the choice lands there.
    EXPECT_EQ(model->board().edges[0].toEnd, Cardinality::zeroOrMany);
    EXPECT_EQ(model->activities().last().summary, QStringLiteral("多重度を0..Nに"));
    EXPECT_FALSE(end->isOpen());

    // The multiplicity the end holds already: no edit, and the list closes.
    QTest::mouseClick(end, Qt::LeftButton, {}, end->rect().center());
    ASSERT_TRUE(end->isOpen());
    // Found anew through list() after the second opening, since the row from the first one may be
    // gone once its list has closed.
    QWidget* same = end->list()->findChild<QWidget*>(QStringLiteral("cardinality.zero_or_many"));
    QTest::mouseClick(same, Qt::LeftButton, {}, same->rect().center());
    // Still the single activity from the first choice.
    EXPECT_EQ(model->activities().size(), 1);
    EXPECT_FALSE(end->isOpen());
}

} // namespace cardinality_tests
