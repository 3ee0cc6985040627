// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/CanvasInteraction.h"
#include "ui/modes/ModeAffordances.h"
#include "ui/modes/ModeEditors.h"
#include "ui/design/Theme.h"

#include "domain/board/BoardTestSupport.h"
#include "ui/canvas/CanvasTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QFocusEvent>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace mode_editors_tests {

using namespace wexly;
using namespace wexly::canvas_test;
using wexly::test::makeNode;
using wexly::test::uid;

namespace {

BoardNode lanesFrame()
{
    BoardNode frame = makeNode(uid(1), NodeKind::frame, {}, {0, 0, 900, 400});
    frame.props.insert(QStringLiteral("mode"), QStringLiteral("swimlane"));
    frame.props.insert(QStringLiteral("layout"), QStringLiteral("lanes"));
    frame.props.insert(QStringLiteral("lanes"), QStringLiteral("担当 A|担当 B"));
    frame.props.insert(QStringLiteral("steps"), QStringLiteral("工程 1|工程 2"));
    return frame;
}

const HeaderHit laneA{uid(1), QStringLiteral("lanes"), QStringLiteral("担当 A"), Rect(0, 30, 60, 16)};
const HeaderHit laneB{uid(1), QStringLiteral("lanes"), QStringLiteral("担当 B"), Rect(0, 200, 100, 24)};

void key(QWidget* field, Qt::Key k)
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(field, &press);
}

void loseFocus(QWidget* field, Qt::FocusReason reason = Qt::MouseFocusReason)
{
    QFocusEvent out(QEvent::FocusOut, reason);
    QApplication::sendEvent(field, &out);
}

void compose(QWidget* field, const QString& preedit)
{
    QInputMethodEvent event(preedit, {});
    QApplication::sendEvent(field, &event);
}

class ModeEditorsTest : public CanvasFixture {
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        BoardNode from = makeNode(uid(6), NodeKind::note, {}, {100, 600, 100, 60});
        BoardNode to = makeNode(uid(7), NodeKind::note, {}, {500, 600, 100, 60});
        setNodes({lanesFrame(), from, to});
        Board b = shown().board();
        BoardEdge edge;
        edge.id = uid(9);
        edge.from = uid(6);
        edge.to = uid(7);
        edge.label = QStringLiteral("前");
        b.edges = {edge};
        shown().setBoard(b);
        makeView({1200, 900});
        shown().setViewport(CanvasViewport({0, 0}, 1));
        turn();
    }
    static void turn() { QCoreApplication::processEvents(); }
    CanvasInteraction& interaction() { return *shown().interaction(); }
    ModeAffordances& layer() const
    {
        return *static_cast<ModeAffordances*>(view->layer(BoardCanvasView::Slot::modeAffordances));
    }
    HeaderEditor* openHeader(const HeaderHit& hit)
    {
        interaction().setEditingHeader(hit);
        turn();
        return layer().headerEditor();
    }
    QString lanes() const { return shown().board().node(uid(1))->stringProp(u"lanes").value_or(QString()); }
    std::optional<QString> label() const { return shown().board().edges.value(0).label; }
};

} // namespace

// Return saves once: the focus loss that follows makes no second edit; an unchanged name,
// one of spaces only, or one with "|" changes nothing; each closes the editor.
TEST_F(ModeEditorsTest, ReturnSavesOnceAndRefusedNamesCloseQuietly)
{
    HeaderEditor* field = openHeader(laneA);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), QStringLiteral("担当 A"));
    field->setText(QStringLiteral("設計"));
    key(field, Qt::Key_Return);
    loseFocus(field);
    EXPECT_EQ(lanes(), QStringLiteral("設計|担当 B"));
    EXPECT_EQ(shown().activities().size(), 1);
    EXPECT_EQ(shown().activities().last().summary, QStringLiteral("名前を変える"));
    EXPECT_FALSE(interaction().editingHeader());
    turn();
    EXPECT_FALSE(layer().headerEditor());

    for (const char* typed : {"担当 B", "   ", "設|計"}) {
        SCOPED_TRACE(typed);
        field = openHeader(laneB);
        ASSERT_TRUE(field);
        field->setText(QString::fromUtf8(typed));
        key(field, Qt::Key_Return);
        EXPECT_EQ(lanes(), QStringLiteral("設計|担当 B"));
        EXPECT_EQ(shown().activities().size(), 1);
        EXPECT_FALSE(interaction().editingHeader());
        turn();
    }
}

// Escape after typing saves nothing, nor does the focus loss after it; focus leaving while
// typing saves, except to the input method's window.
TEST_F(ModeEditorsTest, EscapeDiscardsAndFocusLossSaves)
{
    HeaderEditor* field = openHeader(laneA);
    ASSERT_TRUE(field);
    field->setText(QStringLiteral("捨てる"));
    key(field, Qt::Key_Escape);
    loseFocus(field);
    EXPECT_EQ(lanes(), QStringLiteral("担当 A|担当 B"));
    EXPECT_FALSE(interaction().editingHeader());
    turn();

    field = openHeader(laneA);
    ASSERT_TRUE(field);
    field->setText(QStringLiteral("設計"));
    loseFocus(field, Qt::PopupFocusReason);
    EXPECT_EQ(lanes(), QStringLiteral("担当 A|担当 B"));
    EXPECT_TRUE(interaction().editingHeader());
    loseFocus(field);
    EXPECT_EQ(lanes(), QStringLiteral("設計|担当 B"));
    EXPECT_FALSE(interaction().editingHeader());
}

// Return or Escape while an input method composes belong to the composition: Return
// confirms it into the field and saves nothing; the next Return saves.
TEST_F(ModeEditorsTest, ReturnDuringACompositionConfirmsIt)
{
    for (const bool edge : {false, true}) {
        SCOPED_TRACE(edge);
        InPlaceField* field = nullptr;
        if (edge) {
            interaction().setEditingEdgeLabel(uid(9));
            turn();
            field = layer().edgeLabelEditor();
        } else {
            field = openHeader(laneA);
        }
        ASSERT_TRUE(field);
        field->clear();
        compose(field, QStringLiteral("せっけい"));
        EXPECT_TRUE(field->isComposing());
        key(field, Qt::Key_Return);
        EXPECT_FALSE(field->isDone());
        EXPECT_EQ(field->text(), QStringLiteral("せっけい"));
        EXPECT_TRUE(shown().activities().isEmpty());
        key(field, Qt::Key_Return);
        EXPECT_TRUE(field->isDone());
        EXPECT_EQ(shown().activities().size(), 1);
        shown().undo();
        turn();
    }
}

// A second header opened while the first is edited gets a fresh editor with its own name;
// the first's late save does not close it.
TEST_F(ModeEditorsTest, ASecondHeaderGetsAFreshEditor)
{
    HeaderEditor* first = openHeader(laneA);
    ASSERT_TRUE(first);
    first->setText(QStringLiteral("設計"));
    HeaderEditor* second = openHeader(laneB);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->text(), QStringLiteral("担当 B"));
    EXPECT_EQ(interaction().editingHeader(), laneB);
    EXPECT_EQ(lanes(), QStringLiteral("設計|担当 B")); // the first's text was kept as focus moved on
    first->commit();
    EXPECT_EQ(interaction().editingHeader(), laneB);
    // Escape on the canvas closes the editor without saving.
    second->setText(QStringLiteral("捨てる"));
    interaction().setEditingHeader(std::nullopt);
    turn();
    EXPECT_FALSE(layer().headerEditor());
    EXPECT_EQ(lanes(), QStringLiteral("設計|担当 B"));
}

// The header field takes the header's place and the zoom's font size, at least 90 × 22 and 10
// points; it follows the viewport.
TEST_F(ModeEditorsTest, HeaderFieldsFollowTheZoom)
{
    const struct {
        HeaderHit hit;
        double scale;
        QPointF offset;
        QRectF rect;
        double font;
    } cases[] = {
        {laneA, 0.5, {0, 0}, {-5, 15, 90, 22}, 10},
        {laneB, 2, {10, 20}, {5, 420, 200, 48}, 22},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HeaderEditor::fieldRect(c.hit, c.scale, c.offset), c.rect);
        EXPECT_EQ(HeaderEditor::fontSize(c.scale), c.font);
        shown().setViewport(CanvasViewport({c.offset.x(), c.offset.y()}, c.scale));
        HeaderEditor* field = openHeader(c.hit);
        ASSERT_TRUE(field);
        EXPECT_EQ(field->geometry(), c.rect.toRect());
        EXPECT_EQ(field->font(), Theme::font(c.font, QFont::Medium));
        interaction().setEditingHeader(std::nullopt);
        turn();
    }
}

// The edge label field is 140 × 24 at every zoom, centred on the drawn edge's middle; the
// label is stored trimmed, spaces only remove it.
TEST_F(ModeEditorsTest, EdgeLabelsAreTrimmedAndTheFieldStaysOneSize)
{
    for (const double scale : {0.5, 2.0}) {
        shown().setViewport(CanvasViewport({0, 0}, scale));
        interaction().setEditingEdgeLabel(uid(9));
        turn();
        EdgeLabelEditor* field = layer().edgeLabelEditor();
        ASSERT_TRUE(field);
        EXPECT_EQ(field->size(), QSize(140, 24));
        const auto route = interaction().route(shown().board().edges.first());
        ASSERT_TRUE(route);
        const Point middle = route->point(0.5);
        EXPECT_NEAR(QRectF(field->geometry()).center().x(), middle.x, 1);
        EXPECT_NEAR(QRectF(field->geometry()).center().y(), middle.y, 1);
        EXPECT_EQ(field->text(), QStringLiteral("前"));
        key(field, Qt::Key_Escape);
        turn();
    }
    shown().setViewport(CanvasViewport({0, 0}, 1));
    interaction().setEditingEdgeLabel(uid(9));
    turn();
    layer().edgeLabelEditor()->setText(QStringLiteral("  承認  "));
    key(layer().edgeLabelEditor(), Qt::Key_Return);
    EXPECT_EQ(label(), QStringLiteral("承認"));
    EXPECT_EQ(shown().activities().last().summary, QStringLiteral("線のラベルを「承認」に"));
    turn();
    interaction().setEditingEdgeLabel(uid(9));
    turn();
    layer().edgeLabelEditor()->setText(QStringLiteral("   "));
    key(layer().edgeLabelEditor(), Qt::Key_Return);
    EXPECT_EQ(label(), std::nullopt);
    EXPECT_EQ(shown().activities().last().summary, QStringLiteral("線のラベルを外す"));
    turn();
    // An edge deleted meanwhile shows no field.
    interaction().setEditingEdgeLabel(uid(10));
    turn();
    EXPECT_FALSE(layer().edgeLabelEditor());
}

// An agent's edit while an editor is open: a lane renamed meanwhile leaves the editor nothing
// to rename, so it closes unsaved (a rename of a lane that is not there would add one); a frame
// or an edge deleted meanwhile closes its editor, and nothing is saved.
TEST_F(ModeEditorsTest, AnAgentsEditWhileAnEditorIsOpen)
{
    const Author agent = Author::agent(uid(0x5e5), QStringLiteral("査読"));
    QPointer<HeaderEditor> field = openHeader(laneA);
    ASSERT_TRUE(field);
    field->setText(QStringLiteral("設計"));
    JSONObject props = shown().board().node(uid(1))->props;
    props.insert(QStringLiteral("lanes"), QStringLiteral("営業|担当 B"));
    ASSERT_TRUE(shown().apply({BoardCommand::update(uid(1), props)}, agent));
    const qsizetype before = shown().activities().size();
    turn();
    EXPECT_FALSE(layer().headerEditor());
    EXPECT_FALSE(interaction().editingHeader());
    if (field)
        loseFocus(field);
    turn();
    EXPECT_EQ(lanes(), QStringLiteral("営業|担当 B"));
    EXPECT_EQ(shown().activities().size(), before);

    // The other lane is still there: its editor stays through an edit elsewhere.
    field = openHeader(laneB);
    ASSERT_TRUE(field);
    field->setText(QStringLiteral("設計"));
    ASSERT_TRUE(shown().apply({BoardCommand::update(uid(6), std::nullopt, Rect(120, 600, 100, 60))}, agent));
    turn();
    EXPECT_EQ(layer().headerEditor(), field.data());
    ASSERT_TRUE(shown().apply({BoardCommand::delete_({uid(1)})}, agent));
    turn();
    EXPECT_FALSE(layer().headerEditor());
    if (field)
        loseFocus(field);
    turn();
    EXPECT_FALSE(shown().board().node(uid(1)));
    EXPECT_EQ(shown().activities().size(), before + 2);

    interaction().setEditingEdgeLabel(uid(9));
    turn();
    QPointer<EdgeLabelEditor> label = layer().edgeLabelEditor();
    ASSERT_TRUE(label);
    label->setText(QStringLiteral("後"));
    ASSERT_TRUE(shown().apply({BoardCommand::disconnect({uid(9)})}, agent));
    turn();
    EXPECT_FALSE(layer().edgeLabelEditor());
    if (label)
        loseFocus(label);
    EXPECT_TRUE(shown().board().edges.isEmpty());
    EXPECT_EQ(shown().activities().size(), before + 3);
}

} // namespace mode_editors_tests
