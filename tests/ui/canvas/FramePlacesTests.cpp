// SPDX-License-Identifier: GPL-3.0-or-later
// The kept places of frames find what a pass over every frame's shown frame finds, after
// drags, previews, moves, new frames and board-wide frames, once reset as their owners do.
#include "models/board/BoardViewTestSupport.h"

#include "ui/canvas/FramePlaces.h"

#include <gtest/gtest.h>

#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace frame_places_tests {

using namespace wexly;
using namespace wexly::view_test;

namespace {

QList<QUuid> byPass(BoardModel& model, const Rect& area)
{
    QList<QUuid> out;
    for (const QUuid& id : model.frameIDs()) {
        const NodeState* state = model.state(id);
        if (state && state->displayFrame().isFinite() && state->displayFrame().intersects(area))
            out.append(id);
    }
    return out;
}

} // namespace

TEST(FramePlacesTests, FindWhatAPassOverEveryFrameFinds)
{
    QList<BoardNode> nodes;
    for (unsigned i = 0; i < 60; ++i)
        nodes.append(makeFrame(uid(i + 1), std::nullopt, Rect((i % 10) * 500.0 - 2000, (i / 10) * 400.0, 300, 200)));
    nodes.append(makeFrame(uid(100), std::nullopt, Rect(-30000, 100, 60000, 150))); // board-wide
    nodes.append(makeFrame(uid(101), uid(1), Rect(-1990, 10, 100, 80)));          // nested
    nodes.append(makeFrame(uid(102), std::nullopt, Rect(std::numeric_limits<double>::infinity(), 0, 10, 10)));
    nodes.append(makeNode(uid(200), NodeKind::note, std::nullopt, Rect(0, 0, 100, 80)));
    const auto model = openModel(makeBoard(nodes));
    const QList<Rect> areas{Rect(0, 0, 1000, 700),   Rect(-2100, -50, 400, 300), Rect(2600, 2100, 10, 10),
                            Rect(-1e6, -1e6, 2e6, 2e6), Rect(399.5, 199.5, 1, 1), Rect(9000, 9000, 5, 5),
                            Rect(0, 0, 0, 0)};
    FramePlaces places;
    const auto check = [&](const char* step) {
        for (const Rect& area : areas)
            EXPECT_EQ(places.meeting(*model, area), byPass(*model, area)) << step << " at " << area.minX();
    };
    check("first");

    model->state(uid(5))->setDragOffset(Size{-2600, 40});
    places.reset();
    check("a dragged frame");
    model->state(uid(7))->setPreviewFrame(Rect(-5000, -5000, 9000, 9000));
    places.reset();
    check("a resize preview wider than the scan");
    Board b = model->board();
    b.nodes.append(makeFrame(uid(103), std::nullopt, Rect(10, 10, 50, 50)));
    b.nodes[0].frame.origin = Point{700, 300};
    b.version += 1;
    replaceBoard(*model, b, IdSet{uid(1), uid(103)});
    places.reset();
    check("a moved and a new frame");

    // A board change, as the layers pass it on: an edit of a note keeps the places, one of a
    // frame, however small, reads them again.
    const quint64 read = places.builds();
    ASSERT_EQ(model->act({BoardCommand::update(uid(200), std::nullopt, Rect(50, 50, 100, 80))}, QStringLiteral("Edit"), false),
              std::nullopt);
    places.boardChanged();
    check("a note moved");
    EXPECT_EQ(places.builds(), read);
    ASSERT_EQ(model->act({BoardCommand::update(uid(3), std::nullopt, Rect(-1000, 1, 300, 200))}, QStringLiteral("Edit"), false),
              std::nullopt);
    places.boardChanged();
    check("a frame moved by an edit");
    ASSERT_EQ(model->act({BoardCommand::update(uid(101), JSONObject{{QStringLiteral("title"), JSONValue(QStringLiteral("名"))}},
                                                Rect(-1980, 20, 100, 80))},
                         QStringLiteral("Edit"), false),
              std::nullopt);
    places.boardChanged();
    check("a nested frame moved by an edit");
}

} // namespace frame_places_tests
