// SPDX-License-Identifier: GPL-3.0-or-later
// The controller operations the canvas relies on before the gestures fill them: the pointer
// chosen without a hit, tool switching, and the file tree hover of a drag.
#include "InputTestSupport.h"

#include "models/board/CanvasInteraction.h"
#include "models/board/CommentState.h"
#include "support/TestBoardHost.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace input_controller_tests {

using namespace wexly;
using namespace wexly::input_test;

namespace {

using InputControllerTest = CanvasFixture;
using Kind = CanvasInteraction::Pointer::Kind;
using Phase = CanvasInteraction::Phase;

// Checks the order in which the pointer is decided: a gesture phase comes before the held space
// bar, and space before the tool. Each later part keeps the weaker sources set to something else,
// so a wrong order shows up as a wrong kind.
TEST_F(InputControllerTest, PointerFollowsPhaseThenSpaceThenTool)
{
    const std::pair<CanvasTool, Kind> tools[] = {
        {CanvasTool::select, Kind::arrow},     {CanvasTool::hand, Kind::openHand},
        {CanvasTool::note, Kind::crosshair},   {CanvasTool::shape, Kind::crosshair},
        {CanvasTool::text, Kind::text},        {CanvasTool::frame, Kind::crosshair},
        {CanvasTool::connect, Kind::crosshair}, {CanvasTool::file, Kind::crosshair},
        {CanvasTool::part, Kind::crosshair},   {CanvasTool::table, Kind::crosshair},
        {CanvasTool::mode, Kind::arrow},       {CanvasTool::database, Kind::arrow},
        {CanvasTool::comment, Kind::comment},
    };
    for (const auto& [tool, kind] : tools) {
        interaction().setTool(tool);
        // The cursor is refreshed explicitly after each change, so the check doesn't depend on
        // which setters refresh it themselves.
        interaction().refreshCursor();
        EXPECT_EQ(interaction().pointer().kind, kind) << int(tool);
        interaction().setSpaceDown(true);
        interaction().refreshCursor();
        EXPECT_EQ(interaction().pointer().kind, Kind::openHand) << int(tool);
        // Space is let go before the next row; left down, it would turn the next tool's pointer
        // into the open hand.
        interaction().setSpaceDown(false);
    }
    // A comment being written keeps the arrow.
    board().comments().setCommentDraft(CommentState::CommentDraft{});
    // The tool is still the comment tool from the last row, whose own pointer is the comment one.
    // The arrow can therefore come only from the draft.
    interaction().refreshCursor();
    EXPECT_EQ(interaction().pointer().kind, Kind::arrow);
    // The draft is taken away again so that it plays no part in the phase checks.
    board().comments().setCommentDraft(std::nullopt);

    // The gesture under way decides first.
    interaction().setTool(CanvasTool::note);
    // With the note tool and space held, the pointer without a gesture would be the open hand. The
    // closed hand and the crosshair expected below must then come from the phase.
    interaction().setSpaceDown(true);
    const std::pair<Phase, Kind> phases[] = {
        {{Phase::Translating{}}, Kind::closedHand},
        {{Phase::Panning{}}, Kind::closedHand},
        {{Phase::Connecting{}}, Kind::crosshair},
        {{Phase::Drawing{NodeKind::note, {}, {}}}, Kind::crosshair},
    };
    for (const auto& [phase, kind] : phases) {
        interaction().setPhase(phase);
        interaction().refreshCursor();
        // The number printed on failure is the index of the phase's alternative in its variant.
        EXPECT_EQ(interaction().pointer().kind, kind) << phase.value.index();
    }
    // Drawing looks at the kind of node being drawn: text gives the text pointer, although the
    // current tool is note and the row above with a note gave the crosshair.
    interaction().setPhase({Phase::Drawing{NodeKind::text, {}, {}}});
    interaction().refreshCursor();
    EXPECT_EQ(interaction().pointer().kind, Kind::text);
    interaction().setPhase({Phase::ResizingColumn{}});
    interaction().refreshCursor();
    EXPECT_EQ(interaction().pointer().kind, Kind::resize);
    // A column is resized at its right edge and a row at its bottom edge. The side matters because
    // it later picks the horizontal or vertical resize cursor.
    EXPECT_EQ(interaction().pointer().side, EdgeRoute::Side::right);
    interaction().setPhase({Phase::ResizingRow{}});
    interaction().refreshCursor();
    EXPECT_EQ(interaction().pointer().side, EdgeRoute::Side::bottom);
    // No corner may be set here, since a corner would call for a diagonal cursor.
    EXPECT_FALSE(interaction().pointer().corner);
}

// Opens several things at once and then switches tools, to show that a single setTool call ends
// the editing, the selection and the mode chooser together.
TEST_F(InputControllerTest, SetToolClosesWhatBelongsToOtherTools)
{
    ASSERT_TRUE(board().apply({C::create(node(1))}, person));
    board().select(QList<QUuid>{id(1)});
    interaction().beginEditing(id(1));
    interaction().setModeChooserOpen(true);
    // The second argument locks the tool; it is read back through toolLocked.
    interaction().setTool(CanvasTool::table, true);
    EXPECT_TRUE(interaction().toolLocked());
    EXPECT_FALSE(interaction().editingID());
    EXPECT_TRUE(board().selection().isEmpty());
    EXPECT_FALSE(interaction().modeChooserOpen());
    EXPECT_EQ(interaction().pointer().kind, Kind::crosshair);

    // Opening the picker also changes the tool to file and drops the lock left by the table tool.
    interaction().openFilePicker();
    EXPECT_EQ(interaction().tool(), CanvasTool::file);
    EXPECT_FALSE(interaction().toolLocked());
    EXPECT_TRUE(interaction().filePickerOpen());
    // Leaving the file tool closes its picker, so an open picker can't outlive the tool it belongs
    // to.
    interaction().setTool(CanvasTool::select, false);
    EXPECT_FALSE(interaction().filePickerOpen());
    // Escape with a comment open closes the comment first.
    board().comments().setOpenCommentID(id(5));
    // The open comment survives this switch, which leaves Escape two things it could step back
    // from: the comment and the note tool.
    interaction().setTool(CanvasTool::note, false);
    EXPECT_TRUE(interaction().escape());
    EXPECT_FALSE(board().comments().openCommentID());
    // One Escape takes one step: the comment is closed and the tool stays.
    EXPECT_EQ(interaction().tool(), CanvasTool::note);
}

TEST_F(InputControllerTest, TreeHoverNamesTheFolderUnderTheDragAndArmsWithCommand)
{
    // Declared before the host, because the host's callback keeps a reference to this list and
    // writes to it.
    QList<std::optional<QString>> highlights;
    test::TestBoardHost tree;
    // Points left of x = 100 are over the folder and the rest are over none, so 40 hits and 400
    // misses.
    tree.treeFolder = [](Point window) -> std::optional<QString> {
        if (window.x < 100)
            return QStringLiteral("docs");
        return std::nullopt;
    };
    // The added slash tells the shown name from the raw folder: the hover carries "docs/", while
    // the highlight gets "docs".
    tree.treeName = [](const QString& folder) { return folder + QStringLiteral("/"); };
    tree.treeHighlight = [&highlights](const std::optional<QString>& folder) { highlights.append(folder); };
    board().setHost(&tree);

    // The return value says whether a folder lies under the point.
    EXPECT_TRUE(interaction().updateTreeHover({40, 30}));
    ASSERT_TRUE(board().fileDropHover());
    EXPECT_EQ(board().fileDropHover()->folder, QStringLiteral("docs/"));
    EXPECT_EQ(board().fileDropHover()->windowPoint, (Point{40, 30}));
    EXPECT_FALSE(board().fileDropHover()->armed);

    // Command (Control) as the canvas last saw it arms the hover.
    QKeyEvent control(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    // sendEvent delivers before it returns, so commandHeld is already set on the next line.
    QApplication::sendEvent(view.get(), &control);
    EXPECT_TRUE(interaction().commandHeld);
    // The hover is armed by updating it again at the same point, as the key alone is not what the
    // test relies on.
    EXPECT_TRUE(interaction().updateTreeHover({40, 30}));
    EXPECT_TRUE(board().fileDropHover()->armed);

    // Off the folder, the hover is cleared and not just disarmed.
    EXPECT_FALSE(interaction().updateTreeHover({400, 30}));
    EXPECT_FALSE(board().fileDropHover());
    // The folder row lights only while the hover is armed.
    EXPECT_EQ(highlights, (QList<std::optional<QString>>{std::nullopt, QStringLiteral("docs"), std::nullopt}));

    // The board holds a pointer to the local host, so it is taken back before the host goes out of
    // scope. Without a host, the point that hit before finds no folder.
    board().setHost(nullptr);
    EXPECT_FALSE(interaction().updateTreeHover({40, 30}));
}

} // namespace

} // namespace input_controller_tests
