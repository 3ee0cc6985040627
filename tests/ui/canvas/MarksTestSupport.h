// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Boards and a canvas for the mark layers' tests: a board model on a small board with a
// known canvas, and a project canvas whose layers paint onto an image of a known colour.

#include "models/project/ProjectModelSupport.h"
#include "ui/UiTestSupport.h"

#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/CanvasLayer.h"
#include "ui/design/Appearance.h"
#include "ui/design/Theme.h"
#include "ui/stage/StageLayers.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <memory>
#include <optional>

namespace wexly::marks_test {

using namespace edit_test;

inline BoardNode withProps(BoardNode n, JSONObject props)
{
    for (const JSONObject::Member& member : props)
        n.props.insert(member.first, member.second);
    return n;
}

inline BoardNode fileCard(unsigned n, const QString& path, Rect frame = {0, 0, 240, 80})
{
    return withProps(node(n, NodeKind::fileCard, {}, frame), JSONObject{{"path", path}});
}

inline BoardNode titled(unsigned n, const QString& title, Rect frame, std::optional<unsigned> parent = {})
{
    return withProps(node(n, NodeKind::frame, parent, frame), JSONObject{{"title", title}});
}

// A board model with an 800 × 600 canvas, no panels, at scale 1 and offset 0.
inline std::unique_ptr<BoardModel> makeBoard(QList<BoardNode> nodes, Size canvas = {800, 600})
{
    auto model = std::make_unique<BoardModel>(board(std::move(nodes)), person, QStringLiteral("/tmp/project"),
                                              QStringList{});
    model->setCanvasSize(canvas);
    model->setViewport(CanvasViewport({0, 0}, 1));
    return model;
}

// The project's own board model under a canvas view, with a fake clock in force from
// before the layers are made.
class CanvasFixture : public project_test::ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        clock.emplace();
        wasDark = Appearance::applicationIsDark();
        Appearance::setApplicationDark(false);
        model = &make();
        view = std::make_unique<BoardCanvasView>(*model, stageLayers());
        view->resize(400, 300);
        board().setCanvasSize({400, 300});
        board().setViewport(CanvasViewport({0, 0}, 1));
    }
    void TearDown() override
    {
        view.reset();
        models.clear();
        clock.reset();
        Appearance::setApplicationDark(wasDark);
        ProjectFixture::TearDown();
    }
    BoardModel& board() const { return *project_test::shownBoard(*model); }
    CanvasLayer* layer(BoardCanvasView::Slot slot) const { return view->layer(slot); }
    void advance(qint64 ms) { clock->clock.advance(ms); }
    void add(const QList<BoardNode>& nodes, const Author& author = person)
    {
        QList<BoardCommand> commands;
        for (const BoardNode& n : nodes)
            commands.append(BoardCommand::create(n));
        ASSERT_TRUE(bool(board().apply(commands, author)));
    }
    // One layer painted alone on a plain background.
    QImage paint(BoardCanvasView::Slot slot, const QColor& background = Qt::white) const
    {
        QImage image(view->size(), QImage::Format_ARGB32);
        image.fill(background);
        QPainter painter(&image);
        if (CanvasLayer* shown = view->layer(slot))
            shown->paint(painter);
        return image;
    }

    project_test::ProjectHandle* model = nullptr;
    bool wasDark = true;
    std::optional<test::ClockScope> clock;
    std::unique_ptr<BoardCanvasView> view;
};

} // namespace wexly::marks_test
