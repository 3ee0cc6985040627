// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/NodeState.h"

#include <gtest/gtest.h>

#include <QtCore/QMetaMethod>
#include <QtGui/QKeyEvent>

#include <functional>
#include <memory>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace node_state_tests {

using namespace wexly;

namespace {

// Records the name of every change signal a state emits.
class SignalLog : public QObject {
    Q_OBJECT
public:
    explicit SignalLog(NodeState& state)
    {
        const QMetaObject& meta = NodeState::staticMetaObject;
        // The name-based lookup needs the exact signature "fired()" and this class's own
        // meta-object, which is why the class carries Q_OBJECT and the file ends by including its
        // .moc. Qt lets a slot without parameters take a signal that has some.
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("fired()"));
        // Starting at methodOffset() leaves out what QObject itself declares, such as destroyed,
        // so the log holds NodeState's own signals. A signal added to NodeState later is picked up
        // without a change here.
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            if (meta.method(i).methodType() == QMetaMethod::Signal)
                connect(&state, meta.method(i), this, slot);
        }
    }
    QStringList names;

public slots:
    // sender() and senderSignalIndex() are valid only while the slot runs for a directly delivered
    // signal. State and log live on the same thread, so each name is in the list before the setter
    // that emitted it returns.
    void fired() { names.append(QString::fromLatin1(sender()->metaObject()->method(senderSignalIndex()).name())); }
};

// Id, frame, props and dates are fixed, so two calls give equal nodes. The tests rely on this when
// they set sampleNode() again and expect silence.
BoardNode sampleNode()
{
    BoardNode node;
    node.id = QUuid::fromString(QStringLiteral("6F1C0D2E-3A4B-4C5D-8E9F-0A1B2C3D4E5F"));
    node.kind = NodeKind::table;
    node.frame = Rect(100, 200, 300, 120);
    node.props.insert(QStringLiteral("cells"), JSONValue(JSONArray{JSONValue(JSONArray{JSONValue(QStringLiteral("a"))})}));
    node.createdAt = Date{1000};
    node.updatedAt = Date{1000};
    return node;
}

class Formatter : public QObject, public TextSelectionFormatting {
public:
    explicit Formatter(bool answer) : m_answer(answer) {}
    // The face is recorded before the answer is given, so a formatter that declines still shows
    // that it was asked.
    bool formatSelection(const TextFace& face) override
    {
        asked.append(face);
        return m_answer;
    }
    QList<TextFace> asked;

private:
    bool m_answer;
};

// The signal text must match the signal's name exactly, without parentheses, because it is
// compared with what SignalLog records.
struct ObservedCase {
    const char* signal;
    std::function<void(NodeState&)> change; // sets a value other than the initial one
    std::function<void(NodeState&)> again;  // sets the initial value
};

} // namespace

// With no drag and no preview set, displayFrame() is the node's own frame.
TEST(NodeStateTests, NewStateStartsFromItsNode)
{
    const BoardNode node = sampleNode();
    NodeState state(node);
    EXPECT_EQ(state.id(), node.id);
    EXPECT_EQ(state.node(), node);
    EXPECT_EQ(state.displayFrame(), node.frame);
    EXPECT_FALSE(state.isSelected());
    EXPECT_FALSE(state.draft().has_value());
    EXPECT_TRUE(state.litColumns().isEmpty());
    EXPECT_EQ(state.dragOffset(), Size());
    EXPECT_EQ(state.thumbnailStamp(), 0);
    EXPECT_EQ(state.pendingKey(), nullptr);
    EXPECT_TRUE(state.textFormatters().isEmpty());
}

TEST(NodeStateTests, EachPropertyNotifiesOnlyItsOwnObserversAndOnlyOnChange)
{
    using Cell = TableMetrics::Cell;
    TextFace bold;
    bold.bold = true;
    // Several values sit right next to the initial one: an empty draft, an empty width list, a
    // default Rect and row 0 must all count as different from no value. A setter that treated
    // empty as unset would emit nothing and fail here.
    const QList<ObservedCase> cases = {
        {"isSelectedChanged", [](NodeState& s) { s.setIsSelected(true); }, [](NodeState& s) { s.setIsSelected(false); }},
        {"isHoveredChanged", [](NodeState& s) { s.setIsHovered(true); }, [](NodeState& s) { s.setIsHovered(false); }},
        {"isEditingChanged", [](NodeState& s) { s.setIsEditing(true); }, [](NodeState& s) { s.setIsEditing(false); }},
        {"draftChanged", [](NodeState& s) { s.setDraft(QString()); }, [](NodeState& s) { s.setDraft(std::nullopt); }},
        {"editingCellChanged", [](NodeState& s) { s.setEditingCell(Cell{0, 0}); },
         [](NodeState& s) { s.setEditingCell(std::nullopt); }},
        {"editingRowChanged", [](NodeState& s) { s.setEditingRow(0); }, [](NodeState& s) { s.setEditingRow(std::nullopt); }},
        {"insertingRowChanged", [](NodeState& s) { s.setInsertingRow(true); },
         [](NodeState& s) { s.setInsertingRow(false); }},
        {"hoverRowChanged", [](NodeState& s) { s.setHoverRow(2); }, [](NodeState& s) { s.setHoverRow(std::nullopt); }},
        {"hoverKeyChanged", [](NodeState& s) { s.setHoverKey(true); }, [](NodeState& s) { s.setHoverKey(false); }},
        {"editingTypeChanged", [](NodeState& s) { s.setEditingType(true); }, [](NodeState& s) { s.setEditingType(false); }},
        {"litColumnsChanged", [](NodeState& s) { s.setLitColumns({QStringLiteral("id")}); },
         [](NodeState& s) { s.setLitColumns({}); }},
        {"previewWidthsChanged", [](NodeState& s) { s.setPreviewWidths(QList<double>{}); },
         [](NodeState& s) { s.setPreviewWidths(std::nullopt); }},
        {"previewHeightsChanged", [](NodeState& s) { s.setPreviewHeights(QList<double>{40, 40}); },
         [](NodeState& s) { s.setPreviewHeights(std::nullopt); }},
        {"cellRangeChanged", [](NodeState& s) { s.setCellRange(TableMetrics::CellRange(Cell{0, 0})); },
         [](NodeState& s) { s.setCellRange(std::nullopt); }},
        {"richDraftChanged", [](NodeState& s) { s.setRichDraft(QList<TextRun>{}); },
         [](NodeState& s) { s.setRichDraft(std::nullopt); }},
        {"selectionFaceChanged", [bold](NodeState& s) { s.setSelectionFace(bold); },
         [](NodeState& s) { s.setSelectionFace(std::nullopt); }},
        {"isLiveChanged", [](NodeState& s) { s.setIsLive(true); }, [](NodeState& s) { s.setIsLive(false); }},
        {"thumbnailStampChanged", [](NodeState& s) { s.setThumbnailStamp(1); },
         [](NodeState& s) { s.setThumbnailStamp(0); }},
        {"dragOffsetChanged", [](NodeState& s) { s.setDragOffset({0, -1}); }, [](NodeState& s) { s.setDragOffset({}); }},
        {"previewFrameChanged", [](NodeState& s) { s.setPreviewFrame(Rect()); },
         [](NodeState& s) { s.setPreviewFrame(std::nullopt); }},
        {"isDropTargetChanged", [](NodeState& s) { s.setIsDropTarget(true); },
         [](NodeState& s) { s.setIsDropTarget(false); }},
        {"isLiftedChanged", [](NodeState& s) { s.setIsLifted(true); }, [](NodeState& s) { s.setIsLifted(false); }},
        {"paperChanged", [](NodeState& s) { s.setPaper(DeckStyle{}); }, [](NodeState& s) { s.setPaper(std::nullopt); }},
    };
    for (const ObservedCase& c : cases) {
        SCOPED_TRACE(c.signal);
        NodeState state(sampleNode());
        NodeState other(sampleNode());
        SignalLog log(state);
        // The second state is never touched; its log shows that a change to one node's state does
        // not reach observers of another.
        SignalLog otherLog(other);
        c.again(state); // the initial value again
        EXPECT_TRUE(log.names.isEmpty());
        c.change(state);
        // Comparing the whole list checks two things at once: the right signal came, and no other
        // signal came with it.
        EXPECT_EQ(log.names, QStringList{QString::fromLatin1(c.signal)});
        c.change(state); // the same value twice
        EXPECT_EQ(log.names.size(), 1);
        // Going back to the initial value is a real change, so the count rises to 2, unlike the
        // first call of the same function above.
        c.again(state);
        EXPECT_EQ(log.names.size(), 2);
        EXPECT_TRUE(otherLog.names.isEmpty());
    }
}

TEST(NodeStateTests, NodeNotifiesOnlyWhenSomeFieldDiffers)
{
    NodeState state(sampleNode());
    SignalLog log(state);
    state.setNode(sampleNode());
    EXPECT_TRUE(log.names.isEmpty());

    BoardNode later = sampleNode();
    // Only the date moves, by one; frame and props stay equal. This shows that the comparison
    // covers the whole node and not just what is drawn.
    later.updatedAt = Date{1001};
    state.setNode(later);
    EXPECT_EQ(log.names, QStringList{QStringLiteral("nodeChanged")});
    EXPECT_EQ(state.node().updatedAt, Date{1001});

    // Built from the node set last, so the added prop is the only difference and the second signal
    // can come from nothing else.
    BoardNode reprop = later;
    reprop.props.insert(QStringLiteral("header"), JSONValue(QStringLiteral("none")));
    state.setNode(reprop);
    EXPECT_EQ(log.names.size(), 2);
}

TEST(NodeStateTests, PaperComparesThemeAndAccent)
{
    NodeState state(sampleNode());
    SignalLog log(state);
    state.setPaper(DeckStyle{DeckTheme::dark, DeckAccent::teal});
    state.setPaper(DeckStyle{DeckTheme::dark, DeckAccent::teal});
    state.setPaper(DeckStyle{DeckTheme::dark, DeckAccent::ink});
    state.setPaper(DeckStyle{DeckTheme::light, DeckAccent::ink});
    // Four assignments, three signals: none to dark teal, then the repeat is silent, then the
    // accent alone changes, then the theme alone.
    EXPECT_EQ(log.names.size(), 3);
}

TEST(NodeStateTests, DisplayFrameFollowsDragUnlessPreviewed)
{
    NodeState state(sampleNode());
    state.setDragOffset({10, -5});
    // The offset moves the origin and leaves the size: 100 + 10 = 110 and 200 - 5 = 195.
    EXPECT_EQ(state.displayFrame(), Rect(110, 195, 300, 120));
    state.setPreviewFrame(Rect(0, 0, 50, 60));
    // The preview replaces the dragged frame outright; the offset, still set, is not added to it.
    EXPECT_EQ(state.displayFrame(), Rect(0, 0, 50, 60));
    state.setPreviewFrame(std::nullopt);
    BoardNode moved = sampleNode();
    moved.frame = Rect(-20, 0, 10, 10);
    state.setNode(moved);
    // Clearing the preview brings the offset of (10, -5) back into effect, now on the new node's
    // frame: -20 + 10 = -10 and 0 - 5 = -5.
    EXPECT_EQ(state.displayFrame(), Rect(-10, -5, 10, 10));
}

TEST(NodeStateTests, PlainFieldsNeverNotify)
{
    NodeState state(sampleNode());
    SignalLog log(state);
    state.setCaretPoint(Point{3, 4});
    const QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    state.setPendingKey(&press);
    Formatter formatter(true);
    state.addTextFormatter(&formatter);
    EXPECT_TRUE(log.names.isEmpty());

    // An ASSERT, since the next line dereferences the pointer and must not run on null.
    ASSERT_NE(state.pendingKey(), nullptr);
    EXPECT_EQ(state.pendingKey()->text(), QStringLiteral("a"));
    // Taking hands over ownership and empties the field, so a key can be consumed once. The
    // unique_ptr deletes its event, which therefore has to be a different object from the one on
    // this stack.
    const std::unique_ptr<QKeyEvent> taken = state.takePendingKey();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->key(), Qt::Key_A);
    EXPECT_EQ(state.pendingKey(), nullptr);
    EXPECT_EQ(state.caretPoint(), (Point{3, 4}));
}

TEST(NodeStateTests, FormatSelectionAsksLiveEditorsUntilOneApplies)
{
    NodeState state(sampleNode());
    TextFace italic;
    italic.italic = true;
    // With no editor registered there is nobody to apply the face, and the answer is false.
    EXPECT_FALSE(state.formatSelection(italic));

    QObject plain; // not an editor: skipped
    Formatter first(true);
    Formatter second(true);
    state.addTextFormatter(&plain);
    state.addTextFormatter(&first);
    state.addTextFormatter(&second);
    state.addTextFormatter(&first); // members are a set
    // The plain object counts as a member although it cannot format; the second add of the first
    // formatter does not. That leaves three.
    EXPECT_EQ(state.textFormatters().size(), 3);
    EXPECT_TRUE(state.formatSelection(italic));
    EXPECT_EQ(first.asked, QList<TextFace>{italic});
    // Both formatters would accept, so an empty list here proves that the walk stops at the first
    // success.
    EXPECT_TRUE(second.asked.isEmpty());

    // Held by pointer so that it can be destroyed in the middle of the test while the state still
    // lists it.
    auto declining = std::make_unique<Formatter>(false);
    NodeState other(sampleNode());
    other.addTextFormatter(declining.get());
    EXPECT_FALSE(other.formatSelection(italic));
    EXPECT_EQ(declining->asked.size(), 1);
    declining.reset(); // a destroyed editor leaves the set by itself
    EXPECT_TRUE(other.textFormatters().isEmpty());
    EXPECT_FALSE(other.formatSelection(italic));

    state.removeTextFormatter(&first);
    // With the first formatter gone, the same request reaches the second, which had not been asked
    // until now.
    EXPECT_TRUE(state.formatSelection(italic));
    EXPECT_EQ(second.asked.size(), 1);
}

TEST(NodeStateTests, AStateSharesTheChunkItShowsUntilToldOtherwise)
{
    NodeList nodes;
    // Enough nodes to fill more than one chunk. Item 5 of chunk 1 is node 133, so chunk 0 holds
    // 128. The index, padded to twelve digits, ends each id and keeps them distinct.
    for (int i = 0; i < 200; ++i) {
        BoardNode node = sampleNode();
        node.id = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')));
        nodes.append(node);
    }
    NodeState state(nodes.chunk(1), 5);
    SignalLog log(state);
    EXPECT_EQ(state.id(), nodes.at(133).id);
    EXPECT_EQ(&state.node(), &nodes.at(133)) << "the node is the list's, not a copy";

    // A write to the list parts its chunk from the state's: the state still shows what it was given.
    const NodeList before = nodes;
    // Nodes 133 and 140 both lie in chunk 1, the one the state holds; the copy taken just before
    // keeps the old values to compare with.
    nodes[133].frame = Rect(1, 2, 3, 4);
    nodes[140].frame = Rect(5, 6, 7, 8);
    EXPECT_EQ(state.node(), before.at(133));
    EXPECT_NE(&state.node(), &nodes.at(133));

    // Pointed at an equal node elsewhere: shared, nothing signalled; at another node: signalled.
    const NodeList::Chunk equal(before.chunk(1).cbegin(), before.chunk(1).cend());
    state.setNode(before.chunk(1), 5);
    state.setNode(equal, 5);
    // No signal does not mean nothing happened: the state now points into the equal chunk, which
    // has storage of its own.
    EXPECT_EQ(&state.node(), &equal.at(5));
    EXPECT_EQ(log.names, QStringList());
    state.setNode(nodes.chunk(1), 5);
    EXPECT_EQ(log.names, QStringList{QStringLiteral("nodeChanged")});
    EXPECT_EQ(&state.node(), &nodes.at(133));
    EXPECT_EQ(state.displayFrame(), Rect(1, 2, 3, 4));

    // A node given by value is the state's own, and the list may go.
    const BoardNode own = nodes.at(7);
    state.setNode(own);
    nodes.clear();
    EXPECT_EQ(state.node(), own);
    EXPECT_EQ(log.names.size(), 2);
}

} // namespace node_state_tests

#include "NodeStateTests.moc"
