// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/modes/ModeChooser.h"

#include "domain/slides/SlideSize.h"
#include "domain/board/BoardMode.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelDiagrams.h"
#include "models/board/CanvasInteraction.h"
#include "services/localization/UIText.h"
#include "ui/chrome/ChromeParts.h"
#include "ui/design/Appearance.h"
#include "ui/design/GlassPanel.h"
#include "ui/design/Theme.h"

#include "ui/UiTestSupport.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace mode_chooser_tests {

using namespace wexly;

namespace {

// Records every press that reaches it.
class PressRecorder final : public test::Host {
public:
    PressRecorder() : test::Host(QColor(240, 240, 240), {400, 600}) {}
    int presses = 0;
    int moves = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseMoveEvent(QMouseEvent*) override { ++moves; }
};

class ModeChooserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UIText::setLanguage(QStringLiteral("ja"));
        model = std::make_unique<BoardModel>(Board{}, Author::human(QStringLiteral("わたし")), QStringLiteral("/tmp/project"),
                                             QStringList{});
        interaction().setModeChooserOpen(true);
        chooser = new ModeChooser(interaction(), &host);
        // Nested layouts place their rows once shown.
        host.show();
        chooser->adjustSize();
    }
    CanvasInteraction& interaction() { return *model->interaction(); }
    QAbstractButton* button(const QString& name) { return chooser->findChild<QAbstractButton*>(name); }

    std::unique_ptr<BoardModel> model;
    PressRecorder host;
    ModeChooser* chooser = nullptr;
};

} // namespace

// The five modes in order, the slide row and its six sizes, each under its automation name.
TEST_F(ModeChooserTest, RowsAndChipsInOrderUnderTheirNames)
{
    QStringList names;
    for (const QAbstractButton* b : chooser->findChildren<QAbstractButton*>())
        names.append(b->objectName());
    EXPECT_EQ(names, (QStringList{"mode.flowchart", "mode.swimlane", "mode.tree", "mode.timeline", "mode.er", "mode.slide",
                                  "mode.slide.16:9", "mode.slide.4:3", "mode.slide.a4-landscape", "mode.slide.a4-portrait",
                                  "mode.slide.a3-landscape", "mode.slide.square"}));
    EXPECT_EQ(button("mode.slide.16:9")->text(), "16:9");
    EXPECT_EQ(button("mode.slide.a4-portrait")->text(), QStringLiteral("A4 縦"));
    EXPECT_EQ(button("mode.tree")->accessibleName(), QStringLiteral("ツリー"));
    const auto* panel = chooser->findChild<GlassPanel*>();
    ASSERT_TRUE(panel);
    chooser->adjustSize();
    EXPECT_EQ(panel->shapeRect().width(), ModeChooser::width);
}

// A mode row arms its mode; the slide row's button arms 16:9, a chip its own size; each
// choice closes the palette.
TEST_F(ModeChooserTest, AChoiceArmsTheToolAndClosesThePalette)
{
    const struct {
        const char* name;
        std::optional<BoardMode> mode;
        std::optional<SlideSize> size;
    } cases[] = {
        {"mode.swimlane", BoardMode::swimlane, std::nullopt},
        {"mode.er", BoardMode::er, std::nullopt},
        {"mode.slide", std::nullopt, SlideSize::wide},
        {"mode.slide.a3-landscape", std::nullopt, SlideSize::a3Landscape},
        {"mode.slide.square", std::nullopt, SlideSize::square},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        interaction().setModeChooserOpen(true);
        ASSERT_TRUE(button(QString::fromLatin1(c.name)));
        button(QString::fromLatin1(c.name))->click();
        EXPECT_EQ(interaction().placingMode(), c.mode);
        EXPECT_EQ(interaction().placingSlide(), c.size);
        EXPECT_EQ(interaction().tool(), CanvasTool::mode);
        EXPECT_FALSE(interaction().modeChooserOpen());
    }
}

// After a mode row, a press that moves under 6 screen points both ways shows no sketch and
// places the mode's default frame at the press point; from 6 points either way the sketch
// shows and the release places the frame fitted to the drawn rectangle. At zoom 2, 6 screen
// points are 3 board points.
TEST_F(ModeChooserTest, ThePressOrDragRuleOfSixScreenPoints)
{
    const struct {
        const char* name;
        Point to;
        bool sketch;
    } cases[] = {
        {"a press", {100, 100}, false},
        {"5 × 5 screen points", {102.5, 102.5}, false},
        {"6 screen points wide", {103, 100.5}, true},
        {"6 screen points high", {100.5, 103}, true},
        {"a real drag", {400, 300}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto drawn = std::make_unique<BoardModel>(Board{}, Author::human(QStringLiteral("わたし")), QStringLiteral("/tmp/project"),
                                                  QStringList{});
        drawn->setViewport(CanvasViewport({0, 0}, 2));
        CanvasInteraction& gesture = *drawn->interaction();
        gesture.setModeChooserOpen(true);
        ModeChooser palette(gesture);
        palette.findChild<QAbstractButton*>(QStringLiteral("mode.swimlane"))->click();
        ASSERT_EQ(gesture.placingMode(), BoardMode::swimlane);
        const Point from{100, 100};
        gesture.mouseDown({from.x * 2, from.y * 2}, from, 1, false, false);
        gesture.mouseDragged({c.to.x * 2, c.to.y * 2}, c.to, false);
        const std::optional<CanvasInteraction::DrawingSkeleton> sketch = gesture.drawingSkeleton();
        EXPECT_EQ(sketch.has_value(), c.sketch);
        if (sketch) {
            EXPECT_EQ(sketch->skeleton, ModeSkeleton::fitting(BoardMode::swimlane, CanvasInteraction::rect(from, c.to).size));
        }
        gesture.mouseUp({c.to.x * 2, c.to.y * 2}, c.to, false);

        // The same frame as the model's own placing at the point or in the rectangle.
        auto expected = std::make_unique<BoardModel>(Board{}, Author::human(QStringLiteral("わたし")),
                                                     QStringLiteral("/tmp/project"), QStringList{});
        if (c.sketch)
            addMode(*expected, BoardMode::swimlane, CanvasInteraction::rect(from, c.to));
        else
            addMode(*expected, BoardMode::swimlane, from);
        const auto frames = [](const BoardModel& m) {
            QList<Rect> out;
            for (const BoardNode& n : m.board().nodes)
                if (n.kind == NodeKind::frame)
                    out.append(n.frame);
            return out;
        };
        ASSERT_EQ(frames(*drawn).size(), 1);
        EXPECT_EQ(frames(*drawn), frames(*expected));
        EXPECT_EQ(drawn->board().nodes.size(), expected->board().nodes.size());
    }
}

// Leaving a row clears the highlight only while that row holds it, whatever order the
// events of a move into the next row come in.
TEST_F(ModeChooserTest, TheHoverRuleKeepsTheNextRowHighlighted)
{
    const auto enter = [&](const char* name) {
        QEvent event(QEvent::Enter);
        QApplication::sendEvent(button(QString::fromLatin1(name)), &event);
    };
    const auto leave = [&](const char* name) {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(button(QString::fromLatin1(name)), &event);
    };
    EXPECT_EQ(chooser->hovered(), std::nullopt);
    enter("mode.flowchart");
    EXPECT_EQ(chooser->hovered(), BoardMode::flowchart);
    enter("mode.swimlane"); // the next row's enter first
    leave("mode.flowchart");
    EXPECT_EQ(chooser->hovered(), BoardMode::swimlane);
    leave("mode.swimlane"); // then in the usual order
    enter("mode.tree");
    EXPECT_EQ(chooser->hovered(), BoardMode::tree);
    leave("mode.tree");
    EXPECT_EQ(chooser->hovered(), std::nullopt);

    QWidget* slideRow = button("mode.slide")->parentWidget();
    QEvent in(QEvent::Enter);
    QApplication::sendEvent(slideRow, &in);
    EXPECT_TRUE(chooser->slideHovered());
    QEvent out(QEvent::Leave);
    QApplication::sendEvent(slideRow, &out);
    EXPECT_FALSE(chooser->slideHovered());
}

// A press or drag that starts anywhere on the palette, even between its buttons, never
// reaches the board below.
TEST_F(ModeChooserTest, DragsThatStartOnThePaletteStayOnIt)
{
    QWidget* help = chooser->findChild<QWidget*>(QStringLiteral("mode.help"));
    ASSERT_TRUE(help);
    for (QWidget* target : {help, static_cast<QWidget*>(chooser)}) {
        const QPointF at(4, 4);
        QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QMouseEvent move(QEvent::MouseMove, at + QPointF(80, 40), target->mapToGlobal(at + QPointF(80, 40)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }
    EXPECT_EQ(host.presses, 0);
    EXPECT_EQ(host.moves, 0);
}

// The palette drawn in both appearances: the hovered row carries the faint ink highlight,
// the others none.
TEST_F(ModeChooserTest, TheHoveredRowIsHighlightedInBothAppearances)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        Appearance::set(&host, dark);
        chooser->adjustSize();
        QAbstractButton* tree = button("mode.tree");
        QAbstractButton* timeline = button("mode.timeline");
        // Right of the texts, inside each row.
        const QPoint onTree = tree->mapTo(&host, QPoint(tree->width() - 4, tree->height() / 2));
        const QPoint onTimeline = timeline->mapTo(&host, QPoint(timeline->width() - 4, timeline->height() / 2));
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(tree, &enter);
        const QImage hovered = test::grabImage(&host);
        EXPECT_GE(test::distance(test::pixel(hovered, onTree.x(), onTree.y()),
                                 test::pixel(hovered, onTimeline.x(), onTimeline.y())),
                  3);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(tree, &leave);
        const QImage after = test::grabImage(&host);
        EXPECT_LE(test::distance(test::pixel(after, onTree.x(), onTree.y()),
                                 test::pixel(after, onTimeline.x(), onTimeline.y())),
                  1);
    }
}

// Every size chip lies whole inside the palette, going on below when a row is full.
TEST_F(ModeChooserTest, SizeChipsAreNeverCutAtThePalettesEdge)
{
    for (const char* size : {"16:9", "4:3", "a4-landscape", "a4-portrait", "a3-landscape", "square"}) {
        SCOPED_TRACE(size);
        QAbstractButton* chip = button(QStringLiteral("mode.slide.") + QString::fromLatin1(size));
        ASSERT_TRUE(chip);
        const QRect placed(chip->mapTo(chooser, QPoint(0, 0)), chip->size());
        EXPECT_LE(placed.right(), ModeChooser::width - 1);
        EXPECT_GE(chip->width(), chip->sizeHint().width());
    }
}

// The tool bar makes its palette through the chrome's factory.
TEST_F(ModeChooserTest, TheChromeMakesThisPalette)
{
    ASSERT_TRUE(ChromeParts::shared().modeChooser);
    std::unique_ptr<QWidget> made(ChromeParts::shared().modeChooser(interaction()));
    EXPECT_TRUE(qobject_cast<ModeChooser*>(made.get()));
}

} // namespace mode_chooser_tests
