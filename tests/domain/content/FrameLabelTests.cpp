// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContentTestSupport.h"
#include "TextTestSupport.h"

#include "domain/board/BoardNode.h"
#include "domain/content/FrameLabel.h"

#include <QtCore/QUuid>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace frame_label_tests {

using namespace wexly;

namespace {

using test::propsOf;

// With nested set, the parent is a fresh random id that belongs to no other node here, so the
// tests depend on a parent being set and not on finding it.
BoardNode frame(const char* props, bool nested)
{
    BoardNode node;
    node.id = QUuid::createUuid();
    node.kind = NodeKind::frame;
    node.props = propsOf(props);
    if (nested)
        node.parent = QUuid::createUuid();
    return node;
}

class FrameLabelTest : public test::FixedTextTest {};

TEST_F(FrameLabelTest, Scales)
{
    struct Case {
        const char* props;
        bool nested;
        double zoom;
        double expected;
    };
    // A top-level frame keeps scale 1 at both extremes of zoom. A nested one fades out with the
    // zoom, down to 0 at 0.4, unless it is a slide, which still has 0.8 at zoom 0.1. "16:10" does
    // not count as a slide ratio, so that frame gets 0.
    const Case cases[] = {
        {"{}", false, 0.1, 1},
        {"{}", false, 3, 1},
        {"{}", true, 0.4, 0},
        {"{}", true, 0.5, 0.56},
        {"{}", true, 2, 1},
        {R"({"slide": "16:9"})", true, 0.1, 0.8},
        {R"({"slide": "16:10"})", true, 0.1, 0},
    };
    // The scale is computed in floating point, so values such as 0.56 are compared with a
    // tolerance.
    for (const Case& c : cases)
        EXPECT_NEAR(FrameLabel::scale(frame(c.props, c.nested), c.zoom), c.expected, 1e-9)
            << c.props << " " << c.zoom;
}

TEST_F(FrameLabelTest, TitlesAndRectangles)
{
    EXPECT_EQ(FrameLabel::title(frame("{}", false)), QStringLiteral("フレーム"));
    EXPECT_EQ(FrameLabel::title(frame(R"({"title": "Plan"})", false)), QStringLiteral("Plan"));
    EXPECT_EQ(FrameLabel::font().pointSizeF(), 11.5);

    // "Plan" at 11.5 points is 23 wide; the tab adds 10.
    const Rect screen(100, 200, 400, 300);
    // The label sits above the frame's top edge: 22 high with a gap of 1, so y is 200 - 23 = 177.
    // The last argument scales all of this but not the left edge. At 0.5 the top is 200 - 11.5 =
    // 188.5, and at 0 the rectangle is empty.
    EXPECT_EQ(FrameLabel::screenRect(frame(R"({"title": "Plan"})", false), screen, 1), Rect(100, 177, 33, 22));
    EXPECT_EQ(FrameLabel::screenRect(frame(R"({"title": "Plan"})", false), screen, 0), Rect());
    EXPECT_EQ(FrameLabel::screenRect(frame(R"({"title": "Plan", "deck": true, "mode": "tree"})", false), screen, 0.5),
              Rect(100, 188.5, 64.5, 11));
    EXPECT_EQ(FrameLabel::screenRect(frame(R"({"title": "Plan", "mode": "tree", "slide": "4:3"})", true), screen, 1)
                  .size.width,
              33 + 19 + 22);
    // A narrow frame keeps the label within 28 points.
    EXPECT_EQ(FrameLabel::screenRect(frame(R"({"title": "A long title"})", false), Rect(0, 0, 20, 20), 1).size.width,
              28);
}

// The limit is tested before a new width is stored, so the map may hold 501 entries and the next
// new text empties it first. The count of 501 also relies on the map being empty when the test
// starts.
TEST_F(FrameLabelTest, WidthMapIsEmptiedPastItsLimit)
{
    for (int i = 0; i < 501; ++i)
        FrameLabel::textWidth(QString::number(i));
    EXPECT_EQ(FrameLabel::widthCount(), 501);
    // Three characters at 5.75 are 17.25, taken up to 18. The width must be right even though this
    // call empties the map.
    EXPECT_EQ(FrameLabel::textWidth(QStringLiteral("new")), 18);
    EXPECT_EQ(FrameLabel::widthCount(), 1);
}

} // namespace

} // namespace frame_label_tests
