// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A loaded project shown in a board canvas on a fake clock, and a controller stand-in that
// records what the canvas asks of it.
#include "models/project/ProjectModelSupport.h"
#include "ui/UiTestSupport.h"

#include "domain/database/BoardDatabase.h"
#include "models/board/BoardModel.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/CanvasInput.h"
#include "ui/canvas/CanvasInputTarget.h"
#include "ui/stage/StageLayers.h"

#include <QtCore/QStringList>

#include <memory>
#include <optional>

namespace wexly::input_test {

using namespace wexly::project_test;

// Turns what a canvas asks of its input target into one ordered list of short strings, so a test
// can compare a whole gesture with plain text. Queries such as tool() answer from public fields
// the test may set beforehand and leave no entry. The fixture loads a project, starts the clock,
// then builds and shows an 800 × 600 view on the project's board. SetUp doesn't connect the
// recorder to the view's input; a test that wants the calls does that itself.
class Recorder final : public CanvasInputTarget {
public:
    QStringList calls;
    CanvasTool currentTool = CanvasTool::select;
    bool editing = false;
    bool staysInEditor = false;
    bool answer = true;

    static QString pt(Point p) { return QStringLiteral("%1,%2").arg(p.x).arg(p.y); }

    void mouseDown(Point screen, Point boardPoint, int clickCount, bool shift, bool option) override
    {
        // Modifiers add a word only when held: screen (10, 20), board (5, 6) and a double click
        // with shift give "down 10,20 5,6 n2 shift".
        calls.append(QStringLiteral("down %1 %2 n%3%4%5")
                         .arg(pt(screen), pt(boardPoint))
                         .arg(clickCount)
                         .arg(shift ? QStringLiteral(" shift") : QString(), option ? QStringLiteral(" option") : QString()));
    }
    void mouseDragged(Point screen, Point boardPoint, bool shift) override
    {
        calls.append(QStringLiteral("drag %1 %2%3").arg(pt(screen), pt(boardPoint), shift ? QStringLiteral(" shift") : QString()));
    }
    void mouseUp(Point screen, Point boardPoint, bool shift) override
    {
        calls.append(QStringLiteral("up %1 %2%3").arg(pt(screen), pt(boardPoint), shift ? QStringLiteral(" shift") : QString()));
    }
    void hover(Point boardPoint) override { calls.append(QStringLiteral("hover ") + pt(boardPoint)); }
    void hoverEnded() override { calls.append(QStringLiteral("hoverEnded")); }
    bool keyDown(const QString& characters) override
    {
        calls.append(QStringLiteral("key ") + characters);
        // The one answer serves keyDown, enter and tab; escape returns true and deleteSlideElement
        // false whatever it holds.
        return answer;
    }
    bool enter() override
    {
        calls.append(QStringLiteral("enter"));
        return answer;
    }
    bool tab() override
    {
        calls.append(QStringLiteral("tab"));
        return answer;
    }
    bool escape() override
    {
        calls.append(QStringLiteral("escape"));
        return true;
    }
    bool deleteSlideElement() override
    {
        calls.append(QStringLiteral("deleteSlideElement"));
        return false;
    }
    bool pressStaysInEditor(Point) override { return staysInEditor; }
    void setSpaceDown(bool down) override { calls.append(down ? QStringLiteral("space down") : QStringLiteral("space up")); }
    void refreshCursor() override { calls.append(QStringLiteral("refreshCursor")); }
    CanvasTool tool() const override { return currentTool; }
    bool isEditing() const override { return editing; }
};

class CanvasFixture : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        model = &loaded();
        // In force before the view is made and ended after it goes, so the view lives wholly on
        // the fake clock.
        clock.emplace();
        // On failure gtest skips the test body but still runs TearDown, where resetting an empty
        // view does nothing.
        ASSERT_TRUE(shownBoard(*model));
        // The canvas's own input is under test, not the empty board's start panel over it.
        shownBoard(*model)->dismissOrigin();
        view = std::make_unique<BoardCanvasView>(*model, stageLayers());
        view->resize(800, 600);
        view->show();
        // Delivers the pending show and resize events now, so they don't land in the middle of a
        // test.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        view.reset();
        clock.reset();
        ProjectFixture::TearDown();
    }
    // Relies on the shown board that SetUp asserts.
    BoardModel& board() const { return *shownBoard(*model); }
    CanvasInteraction& interaction() const { return *board().interaction(); }
    CanvasInput& input() const { return view->input(); }
    void setViewport(Size offset, double scale) const { board().setViewport(CanvasViewport(offset, scale)); }
    // A database node over board (0, 0, 300, 200).
    void addDatabase() const
    {
        BoardDatabase db;
        db.id = id(70);
        db.name = QStringLiteral("顧客");
        db.author = person;
        const BoardNode shown = node(1, NodeKind::database, {}, {0, 0, 300, 200},
                                     JSONObject{{"database_id", db.id.toString(QUuid::WithoutBraces).toUpper()}});
        // The database comes first in the batch, since the node's database_id names it. A failed
        // ASSERT returns from this helper only; the calling test runs on.
        ASSERT_TRUE(board().apply({C::createDatabase(db), C::create(shown)}, person));
    }

    ProjectHandle* model = nullptr;
    std::optional<test::ClockScope> clock;
    // Outlives the view, which may call it until it goes.
    Recorder recorder;
    std::unique_ptr<BoardCanvasView> view;
};

} // namespace wexly::input_test
