// SPDX-License-Identifier: GPL-3.0-or-later
// The structured edits' key monitors in a shown window: the window's key filter reads the
// focus from the real in-place editor or a field over the node, so the monitor takes the
// structured keys and leaves the editor the rest.
#include "ui/canvas/InputTestSupport.h"

#include "domain/content/EntityMetrics.h"
#include "domain/entity/EntityColumn.h"
#include "domain/table/TableStyles.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/EditorFocus.h"
#include "models/board/NodeState.h"
#include "models/project/WindowLayout.h"
#include "ui/nodes/BoardTextEditor.h"
#include "ui/nodes/EntityRowEditor.h"
#include "ui/nodes/InPlaceEditorHost.h"
#include "ui/nodes/NodesLayer.h"
#include "ui/nodes/RichCellEditor.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace canvas_key_monitor_tests {

using namespace wexly;
using namespace wexly::input_test;
using Holder = EditorFocus::Holder;

namespace {

void settle()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

class KeyMonitorTest : public CanvasFixture {
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        if (HasFatalFailure())
            return;
        model->layout().window = view->windowHandle();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        setViewport({0, 0}, 1);

        const QList<EntityColumn> columns{*EntityColumn::fromLine(QStringLiteral("id int")),
                                          *EntityColumn::fromLine(QStringLiteral("name text"))};
        ASSERT_TRUE(board().apply(
            {C::create(node(1, NodeKind::table, {}, {0, 0, 300, 120},
                            JSONObject{{"cells", JSONArray{JSONValue(JSONArray{"a", "b"}), JSONArray{"c", "d"}}}})),
             C::create(node(2, NodeKind::entity, {}, {0, 200, 200, 120},
                            JSONObject{{"columns", EntityMetrics::encode(columns)}})),
             C::create(node(3, NodeKind::frame, {}, {400, 0, 300, 300}, JSONObject{{"preset", "list"}})),
             C::create(node(4, NodeKind::text, 3, {420, 20, 200, 30}, JSONObject{{"role", "item"}, {"text", "一"}})),
             C::create(node(5, NodeKind::frame, {}, {0, 400, 900, 400},
                            JSONObject{{"mode", "swimlane"},
                                       {"layout", "lanes"},
                                       {"lanes", "担当 A|担当 B"},
                                       {"steps", "工程 1|工程 2|工程 3"},
                                       {"stepSizes", JSONArray{220, 220, 220}},
                                       {"laneSizes", JSONArray{160, 160}}})),
             C::create(node(6, NodeKind::note, 5, {180, 460, 180, 96},
                            JSONObject{{"lane", "担当 A"}, {"step", "工程 1"}, {"text", "受付"}}))},
            person));
    }
    InPlaceEditorHost& host() const
    {
        auto* live = dynamic_cast<NodesLayer*>(view->layer(BoardCanvasView::Slot::liveNodes));
        EXPECT_TRUE(live && live->editors());
        return *live->editors();
    }
    EditorFocus::Focus focus() const { return host().focus(view->windowHandle()); }
    // Opens the node's editor (a table cell's own for a cell) and waits for it to take the keyboard.
    BoardEditorTextView& edit(unsigned n, std::optional<TableMetrics::Cell> cell = std::nullopt)
    {
        interaction().beginEditing(id(n), cell);
        settle();
        BoardEditorTextView* editor = host().editor();
        if (!editor)
            editor = host().cellEditor();
        EXPECT_TRUE(editor && editor->hasFocus());
        return *editor;
    }
    // A key as the window system delivers it: to the window, then its focused widget.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(view->windowHandle(), k, modifiers);
        settle();
    }
    qsizetype children(unsigned frame) const { return board().board().children(id(frame)).size(); }
};

} // namespace

TEST_F(KeyMonitorTest, TheEditorAnswersWhoHoldsTheKeyboard)
{
    EXPECT_EQ(focus().holder, Holder::other) << "the canvas itself takes no text";
    BoardEditorTextView& editor = edit(4);
    EXPECT_EQ(focus(), (EditorFocus::Focus{Holder::boardEditor, id(4), std::nullopt, false}));
    QInputMethodEvent preedit(QStringLiteral("に"), {});
    QCoreApplication::sendEvent(&editor, &preedit);
    EXPECT_TRUE(focus().composing);
    EXPECT_TRUE(interaction().editorOwns(view->windowHandle(), id(4)));
    EXPECT_FALSE(interaction().editorOwns(view->windowHandle(), id(6))) << "another node's edit";

    QLineEdit field(view.get());
    field.setGeometry(10, 250, 100, 20);
    field.show();
    field.setFocus();
    EXPECT_EQ(focus(), (EditorFocus::Focus{Holder::fieldEditor, std::nullopt, Point{59, 259}, false}));

    QLineEdit elsewhere;
    elsewhere.show();
    EXPECT_EQ(host().focus(elsewhere.windowHandle()).holder, Holder::none) << "a window the canvas does not show";
    EXPECT_EQ(host().focus(nullptr).holder, Holder::none);
}

TEST_F(KeyMonitorTest, StructuredKeysGoToTheMonitorAndTheRestToTheEditor)
{
    // A list item: a letter is typed, Return adds the next item and moves the edit there,
    // and during a composition Return is the input method's.
    BoardEditorTextView& item = edit(4);
    item.moveCursor(QTextCursor::End);
    key(Qt::Key_A);
    EXPECT_EQ(board().state(id(4))->draft(), QStringLiteral("一a"));
    key(Qt::Key_Return);
    ASSERT_EQ(children(3), 2);
    EXPECT_EQ(board().board().node(id(4))->text(), QStringLiteral("一a"));
    ASSERT_TRUE(interaction().editingID());
    EXPECT_NE(*interaction().editingID(), id(4));
    BoardTextEditor* next = host().editor();
    ASSERT_TRUE(next && next->hasFocus());
    QInputMethodEvent preedit(QStringLiteral("に"), {});
    QCoreApplication::sendEvent(next, &preedit);
    key(Qt::Key_Return);
    EXPECT_EQ(children(3), 2) << "Return during a composition adds nothing";

    // A table cell: Tab steps to the next cell without typing a tab.
    edit(1, TableMetrics::Cell{0, 0});
    ASSERT_EQ(interaction().slotKeyMonitor(), (KeyMonitor{KeyMonitor::Kind::table, id(1)}));
    key(Qt::Key_Tab);
    EXPECT_EQ(board().state(id(1))->editingCell(), (TableMetrics::Cell{0, 1}));
    EXPECT_EQ(interaction().editingID(), id(1));

    // A diagram's step: Tab adds the next step's node.
    const qsizetype before = children(5);
    edit(6);
    ASSERT_EQ(interaction().slotKeyMonitor(), (KeyMonitor{KeyMonitor::Kind::mode, id(6)}));
    key(Qt::Key_Tab);
    EXPECT_EQ(children(5), before + 1);
}

TEST_F(KeyMonitorTest, AFieldOverTheEntityOwnsItsKeysAndOneElsewhereDoesNot)
{
    interaction().beginEditing(id(2));
    ASSERT_EQ(interaction().slotKeyMonitor(), (KeyMonitor{KeyMonitor::Kind::entity, id(2)}));
    settle();
    // The entity's own field over its title holds the keyboard.
    ASSERT_TRUE(host().entityEditor());
    EXPECT_EQ(focus().holder, Holder::fieldEditor);
    EXPECT_TRUE(interaction().editorOwns(view->windowHandle(), id(2)));
    key(Qt::Key_Down);
    EXPECT_EQ(board().state(id(2))->editingRow(), 0);
    key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(EntityMetrics::columns(board().board().node(id(2))->props).first().name, QStringLiteral("name"))
        << "Alt+Down moves the column";

    // A field elsewhere on the canvas owns no entity keys (and taking the focus there ends
    // the edit).
    QLineEdit away(view.get());
    away.setGeometry(500, 500, 100, 20);
    away.show();
    away.setFocus();
    EXPECT_EQ(focus().holder, Holder::fieldEditor);
    EXPECT_FALSE(interaction().editorOwns(view->windowHandle(), id(2)));
    const std::optional<qint64> row = board().state(id(2))->editingRow();
    key(Qt::Key_Down);
    EXPECT_EQ(board().state(id(2))->editingRow(), interaction().editingID() ? row : std::nullopt);
}

TEST_F(KeyMonitorTest, EscapeInACellKeepsItSelectedAndAKeyThereReplacesItsText)
{
    edit(1, TableMetrics::Cell{0, 0});
    key(Qt::Key_Tab);
    key(Qt::Key_Return);
    EXPECT_EQ(board().state(id(1))->editingCell(), (TableMetrics::Cell{1, 1}));
    key(Qt::Key_Escape);
    EXPECT_EQ(interaction().editingID(), std::nullopt);
    EXPECT_EQ(board().state(id(1))->editingCell(), (TableMetrics::Cell{1, 1}));
    EXPECT_TRUE(board().canvasHasFocus()) << "the keyboard went back to the canvas";
    key(Qt::Key_Z);
    ASSERT_TRUE(host().cellEditor());
    EXPECT_EQ(host().cellEditor()->toPlainText(), QStringLiteral("z"));
    key(Qt::Key_B, Qt::ControlModifier);
    key(Qt::Key_Escape);
    const JSONObject& props = board().board().node(id(1))->props;
    EXPECT_EQ(TableMetrics::cells(props).at(1).at(1), QStringLiteral("z"));
    EXPECT_EQ(TableMetrics::cellStyle(1, 1, props).face.bold, true);
}

} // namespace canvas_key_monitor_tests
