// SPDX-License-Identifier: GPL-3.0-or-later
// What the board canvas reports and keeps: its size and frame, the centre across resizes,
// the settled render scale, focus, drops and the tool bar's place.
#include "InputTestSupport.h"

#include "models/board/CanvasInteraction.h"
#include "models/project/WindowLayout.h"
#include "models/terminals/TerminalsModel.h"
#include "ui/stage/StageLayers.h"

#include <QtCore/QMimeData>
#include <QtGui/QDropEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace input_geometry_tests {

using namespace wexly;
using namespace wexly::input_test;

namespace {

using InputGeometryTest = CanvasFixture;

TEST_F(InputGeometryTest, ResizeKeepsTheCentreStillExceptFromNothingOrWhileExporting)
{
    EXPECT_EQ(board().canvasSize(), (Size{800, 600}));
    EXPECT_EQ(board().canvasAnchor(), view.get());

    setViewport({10, 20}, 2);
    const Point centre = board().viewport().toBoard({400, 300});
    view->resize(1000, 500);
    EXPECT_EQ(board().viewport(), CanvasViewport({110, -30}, 2));
    EXPECT_EQ(board().viewport().toBoard({500, 250}), centre);
    EXPECT_EQ(board().canvasSize(), (Size{1000, 500}));
    EXPECT_EQ(board().canvasFrameInWindow(), (Rect{0, 0, 1000, 500}));

    board().setExporting(true);
    view->resize(640, 480);
    EXPECT_EQ(board().viewport(), CanvasViewport({110, -30}, 2));
    EXPECT_EQ(board().canvasSize(), (Size{640, 480}));
    board().setExporting(false);

    // A canvas laid out for the first time moves nothing.
    BoardCanvasView fresh(*model, stageLayers());
    fresh.input().setTarget(&recorder);
    fresh.resize(300, 200);
    fresh.show();
    EXPECT_EQ(board().viewport(), CanvasViewport({110, -30}, 2));
    EXPECT_EQ(board().canvasSize(), (Size{300, 200}));
}

TEST_F(InputGeometryTest, FrameAndFocusReportsFollowTheWindow)
{
    QWidget window;
    window.resize(900, 700);
    view->setParent(&window);
    view->setGeometry(50, 40, 600, 400);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(board().canvasFrameInWindow(), (Rect{50, 40, 600, 400}));
    EXPECT_EQ(board().canvasOriginInShell(), (Point{50, 40}));
    EXPECT_TRUE(view->hasFocus()) << "the canvas takes the focus when shown";
    EXPECT_TRUE(board().canvasHasFocus());
    view->move(70, 40);
    EXPECT_EQ(board().canvasFrameInWindow().origin, (Point{70, 40}));
    view->hide();
    EXPECT_FALSE(board().canvasHasFocus());
    view->setParent(nullptr);
}

TEST_F(InputGeometryTest, RenderScaleSettlesOnceTheScaleHoldsStill)
{
    setViewport({0, 0}, 1);
    view->setRenderScale(1);
    setViewport({0, 0}, 1.5);
    clock->clock.advance(100);
    setViewport({0, 0}, 2);
    clock->clock.advance(100);
    EXPECT_EQ(view->renderScale(), 1) << "each step starts the wait again";
    // A pan does not start the wait again.
    setViewport({30, 0}, 2);
    clock->clock.advance(40);
    EXPECT_EQ(view->renderScale(), 2);
    // Showing sets it at once.
    setViewport({0, 0}, 0.5);
    view->hide();
    view->show();
    EXPECT_EQ(view->renderScale(), 0.5);
}

TEST_F(InputGeometryTest, FocusRequestSelectsAndHoverEchoesPaths)
{
    JSONObject props;
    props.insert(QStringLiteral("path"), QStringLiteral("src/main.cpp"));
    ASSERT_TRUE(board().apply({C::create(node(1, NodeKind::fileCard, {}, {0, 0, 200, 80}, props)),
                               C::create(node(2))},
                              person));
    board().setFocusRequest({id(1), id(2)});
    EXPECT_EQ(board().selection(), (QList<QUuid>{id(1), id(2)}));

    interaction().setHoveredID(id(1));
    EXPECT_EQ(model->layout().boardEchoPaths(), QSet<QString>{QStringLiteral("src/main.cpp")});
    interaction().setHoveredID(std::nullopt);
    EXPECT_TRUE(model->layout().boardEchoPaths().isEmpty());
}

TEST_F(InputGeometryTest, DropsPlaceAtTheBoardPointExceptOverTheSideInsets)
{
    setViewport({100, 0}, 2);
    board().setContentInsets({0, 200, 0, 100});
    const auto drop = [this](QPointF at, const QString& text) {
        QMimeData data;
        data.setText(text);
        // The application hands drops only to a drag it runs itself, so the drop goes to the
        // canvas's handler straight.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &enter);
        QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        input().drop(event);
        if (!text.isEmpty()) {
            EXPECT_EQ(enter.isAccepted(), event.isAccepted());
        }
        return event.isAccepted();
    };
    EXPECT_FALSE(drop({150, 300}, QStringLiteral("左のパネルの上")));
    EXPECT_FALSE(drop({750, 300}, QStringLiteral("右のパネルの上")));
    EXPECT_EQ(board().board().nodes.size(), 0);
    EXPECT_TRUE(drop({500, 300}, QStringLiteral("メモ")));
    ASSERT_EQ(board().board().nodes.size(), 1);
    const Rect placed = board().board().nodes.first().frame;
    // Placed about the board point of the drop.
    EXPECT_LE(placed.minX(), 200);
    EXPECT_GE(placed.maxX(), 200);
    EXPECT_FALSE(drop({500, 300}, QString())) << "nothing to place";
}

TEST(InputToolsBarTests, CentreStaysClearOfPanelsAndTheTrailingReserve)
{
    struct Case {
        double width, bar, leading, trailing;
        bool inVisible;
        double centre;
    };
    const Case cases[] = {
        {1200, 330, 0, 0, false, 600},
        // A side terminal centres the bar between the insets.
        {1200, 330, 300, 0, true, 750},
        {1200, 330, 300, 0, false, 600},
        // Pushed right of a wide leading panel, and left of the trailing reserve.
        {1200, 330, 700, 0, false, 877},
        {1200, 330, 0, 500, false, 1200 - 500 - 12 - 80 - 165},
        // Too narrow for the bar and the reserve: the middle of the visible part.
        {400, 330, 40, 20, false, 210},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CanvasInput::toolsBarCenterX(c.width, c.bar, c.leading, c.trailing, c.inVisible), c.centre)
            << c.width << " " << c.leading << " " << c.trailing;

    EXPECT_DOUBLE_EQ(CanvasInput::originScrollHeight(900), 828);
    EXPECT_DOUBLE_EQ(CanvasInput::originScrollHeight(100), 120);
    EXPECT_DOUBLE_EQ(CanvasInput::originTopPadding(828), (828 - 560) * 0.4);
    EXPECT_DOUBLE_EQ(CanvasInput::originTopPadding(600), 24);
}

TEST_F(InputGeometryTest, ToolbarReadsTheBoardInsets)
{
    board().setContentInsets({0, 700, 0, 0});
    view->setToolbarWidth(330);
    EXPECT_DOUBLE_EQ(view->toolbarX(1200), 877);
}

} // namespace

} // namespace input_geometry_tests
