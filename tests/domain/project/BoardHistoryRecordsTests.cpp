// SPDX-License-Identifier: GPL-3.0-or-later
#include "../board/BoardTestSupport.h"

#include "domain/board/BoardFile.h"
#include "domain/project/BoardDiff.h"
#include "domain/project/BoardFingerprint.h"
#include "domain/project/BoardVersion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_history_records_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// Checks the values that describe a board's past: the difference between two boards, the
// fingerprint of one, the undo file and the index of versions. The tests start from one small
// board, a frame holding a note plus an edge, and change copies of it or write records to text and
// read them back. The fingerprint of that board also goes into the undo file, so its version and
// counts show up in the expected JSON there. Changing the sample board therefore changes expected
// numbers in several tests.
Board sampleBoard()
{
    Board board = makeBoard({makeFrame(uid(1)), makeNode(uid(2), NodeKind::note, uid(1))});
    // The slash matters: the fingerprint test looks for it in its escaped form in the canonical
    // text.
    board.nodes[1].props.insert(QStringLiteral("text"), JSONValue("src/a.txt"));
    board.edges.append(makeEdge(uid(10), uid(1), uid(2)));
    board.version = 7;
    return board;
}

TEST(BoardDiff, countsNodesByContentAndEdgesByIdOnly)
{
    const Board base = sampleBoard();
    // One edit applied to a copy of the base board, with the difference expected when going from
    // the base to the edited copy.
    struct Change {
        const char* what;
        std::function<void(Board&)> apply;
        BoardDiff expected;
    };
    // Fills the fields by name from the order added, removed, changed, so the table below can give
    // each result as three numbers.
    auto diff = [](int a, int r, int c) {
        BoardDiff d;
        d.added = a;
        d.removed = r;
        d.changed = c;
        return d;
    };
    // Nodes are paired by id: giving the note a new id counts as one removed and one added, even
    // though its content is the same. Edges count only when they appear or vanish, so a new label
    // yields nothing. A node's dates and editor, and the board's own name, viewport and version,
    // are left out as well.
    const QList<Change> changes{
        {"nothing", [](Board&) {}, diff(0, 0, 0)},
        {"moved a tenth", [](Board& b) { b.nodes[1].frame.origin.x += 0.1; }, diff(0, 0, 1)},
        {"later date, other editor",
         [](Board& b) {
             b.nodes[1].updatedAt = day(999);
             b.nodes[1].editedBy = Author::human(QStringLiteral("別人"));
         },
         diff(0, 0, 0)},
        {"replaced by a look-alike", [](Board& b) { b.nodes[1].id = uid(3); }, diff(1, 1, 0)},
        {"edge added", [](Board& b) { b.edges.append(makeEdge(uid(11), uid(2), uid(1))); }, diff(1, 0, 0)},
        {"edge relabelled", [](Board& b) { b.edges[0].label = QStringLiteral("x"); }, diff(0, 0, 0)},
        {"parent only", [](Board& b) { b.nodes[1].parent.reset(); }, diff(0, 0, 1)},
        {"kind only", [](Board& b) { b.nodes[1].kind = NodeKind::text; }, diff(0, 0, 1)},
        {"nested prop", [](Board& b) { b.nodes[1].props.insert(QStringLiteral("text"), JSONValue("other")); }, diff(0, 0, 1)},
        {"pinned", [](Board& b) { b.nodes[0].pinned = true; }, diff(0, 0, 1)},
        {"name and viewport", [](Board& b) { b.name = QStringLiteral("x"); b.viewport.scale = 2; b.version = 99; }, diff(0, 0, 0)},
    };
    for (const Change& change : changes) {
        // A fresh copy for each row keeps one edit from leaking into the next.
        Board after = base;
        change.apply(after);
        const BoardDiff forward(base, after);
        EXPECT_EQ(forward, change.expected) << change.what;
        // Swapping the two boards must turn additions into removals and leave the changed count
        // alone. The look-alike row gives 1, 1, 0 in both directions.
        const BoardDiff backward(after, base);
        EXPECT_EQ(backward.added, forward.removed) << change.what;
        EXPECT_EQ(backward.changed, forward.changed) << change.what;
    }
    EXPECT_TRUE(BoardDiff(base, base).isEmpty());
}

TEST(BoardFingerprint, ignoresViewportAndSeesAnyContentChange)
{
    const Board board = sampleBoard();
    const BoardFingerprint print(board);
    EXPECT_EQ(print.version, 7);
    EXPECT_EQ(print.nodes, 2);
    EXPECT_EQ(print.edges, 1);
    ASSERT_TRUE(print.digest.has_value());
    EXPECT_EQ(print.digest->size(), 44);

    Board scrolled = board;
    // Scrolling and zooming aren't content, so a board that was only looked at keeps its
    // fingerprint.
    scrolled.viewport = {120, -4, 0.5};
    EXPECT_EQ(BoardFingerprint(scrolled), print);

    Board moved = board;
    moved.nodes[1].frame.origin.x += 1;
    EXPECT_NE(BoardFingerprint(moved), print);

    Board unwritable = board;
    // JSON has no form for NaN, so this board can't be written as text. The fingerprint is still
    // built, but its digest stays empty.
    unwritable.nodes[1].props.insert(QStringLiteral("n"), JSONValue(std::nan("")));
    EXPECT_FALSE(BoardFingerprint(unwritable).digest.has_value());
    // The C++ literal stands for src\/a.txt: the canonical text escapes slashes. Anything that
    // compares or digests this text depends on that spelling.
    EXPECT_TRUE(canonicalBoardText(board)->contains("src\\/a.txt"));
}

TEST(BoardFingerprint, aBoardWrittenToItsFileAndReadBackFingerprintsEqualEvenWithFractionalDates)
{
    Board board = sampleBoard();
    // Both fractions, 5/8 and 1/2, are exact in binary, so a mismatch after reading back can't be
    // blamed on how the test's own numbers are stored.
    board.nodes[1].updatedAt = Date{800000123.625};
    board.createdAt = Date{799999999.5};
    const QByteArray file = *boardFileText(board);
    const auto back = readBoard(QByteArrayView(file));
    ASSERT_TRUE(back.hasValue());
    // Compares the fingerprints and not the boards: what counts is that a board loaded from disk
    // is recognised as the one that was saved.
    EXPECT_EQ(BoardFingerprint(*back), BoardFingerprint(board));
}

TEST(UndoFile, readsBackWhatItWritesAndTrimsFromTheOldEnd)
{
    UndoFile file;
    file.fingerprint = BoardFingerprint(sampleBoard());
    // 150 entries go in against a limit of 100. Steps 0 to 49 are dropped from the front, so the
    // first one left is "step 50".
    for (int i = 0; i < 150; ++i) {
        Activity activity;
        activity.id = uid(0x1000 + unsigned(i));
        activity.summary = QStringLiteral("step %1").arg(i);
        activity.author = Author::human(QStringLiteral("佐藤"));
        activity.date = Date{double(i) + 0.5};
        file.activities.append(activity);
    }
    const TrimmedUndo trimmed = trimmedUndoFile(file);
    // Must be an ASSERT, because first() on the next line needs a list that isn't empty.
    ASSERT_EQ(trimmed.file.activities.size(), 100);
    EXPECT_EQ(trimmed.file.activities.first().summary, QStringLiteral("step 50"));
    ASSERT_TRUE(trimmed.text.has_value());
    // Fixes the order of the leading fields. The 7, 2 and 1 are the version, node count and edge
    // count of the sample board.
    EXPECT_TRUE(trimmed.text->startsWith(R"({"format":1,"fingerprint":{"version":7,"nodes":2,"edges":1,"digest":")"));
    // The text must match the trimmed file returned beside it, not the longer one passed in.
    EXPECT_EQ(readUndoFile(*trimmed.text).value(), trimmed.file);

    // Too big: halves of the history go first; the redo list only once the history is empty.
    const QList<Activity> four = file.activities.mid(0, 4);
    // The history holds steps 0 to 3 and the redo list steps 4 to 6, so what is left after a cut
    // shows which end it was taken from.
    const QList<Activity> three = file.activities.mid(4, 3);
    const UndoFile small{1, file.fingerprint, four, three};
    // Limits are measured from real output instead of being written as numbers. This one is
    // exactly the size of a file with the full redo list and no history, and a text of exactly the
    // limit still fits.
    const qsizetype redoOnly = undoFileText(UndoFile{1, file.fingerprint, {}, three})->size();
    const TrimmedUndo historyGone = trimmedUndoFile(small, redoOnly);
    EXPECT_TRUE(historyGone.file.activities.isEmpty());
    EXPECT_EQ(historyGone.file.redo, three);
    // One byte less and the redo list no longer fits either. It loses step 4 and keeps steps 5 and
    // 6.
    const TrimmedUndo redoCut = trimmedUndoFile(small, redoOnly - 1);
    EXPECT_TRUE(redoCut.file.activities.isEmpty());
    EXPECT_EQ(redoCut.file.redo, three.mid(1)) << "the oldest redo entry went first";
    // The limit leaves room for two history entries, so four are halved to two in one step and the
    // redo list isn't touched.
    const TrimmedUndo halfGone = trimmedUndoFile(small, undoFileText(UndoFile{1, file.fingerprint, four.mid(2), three})->size());
    EXPECT_EQ(halfGone.file.activities, four.mid(2)) << "half of four in one step";

    // Ten bytes can't hold even the opening of the format, so no text comes back, although the
    // trimmed file value still does.
    const TrimmedUndo gone = trimmedUndoFile(UndoFile{1, file.fingerprint, {file.activities[0]}, {}}, 10);
    EXPECT_TRUE(gone.file.activities.isEmpty());
    EXPECT_FALSE(gone.text.has_value());

    // A higher format number, an unknown key and a fingerprint without a digest are all accepted.
    // The next line shows the limit of that: a fingerprint without its edge count is refused.
    EXPECT_TRUE(readUndoFile(R"({"format":2,"fingerprint":{"version":1,"nodes":0,"edges":0},"activities":[],"redo":[],"x":0})").hasValue());
    EXPECT_FALSE(readUndoFile(R"({"format":1,"fingerprint":{"version":1,"nodes":0},"activities":[],"redo":[]})").hasValue());
}

TEST(BoardVersion, indexKeepsFieldOrderWholeSecondsAndRefusesUnknownKinds)
{
    // 86400.75 seconds is one day and a fraction after the start of 2001, so the index should show
    // 2001-01-02T00:00:00Z with the fraction gone.
    BoardVersion named{uid(5), Date{86400.75}, BoardVersion::Kind::named, QStringLiteral("自由な面にする前"), {QStringLiteral("佐藤")}, 2, 1, 7};
    BoardVersion automatic{uid(6), Date{0}, BoardVersion::Kind::auto_, std::nullopt, {}, 0, 0, 1};
    const QByteArray text = *versionIndexText({named, automatic});
    EXPECT_TRUE(text.startsWith(R"([{"id":"00000005-0000-4000-8000-000000000000","date":"2001-01-02T00:00:00Z","kind":"named","name":")"));
    // With no name set, the key is left out altogether and "authors" follows "kind" directly. An
    // empty author list is still written.
    EXPECT_TRUE(text.contains(R"({"id":"00000006-0000-4000-8000-000000000000","date":"2001-01-01T00:00:00Z","kind":"auto","authors":[],"nodeCount":0)"));
    const auto back = readVersionIndex(text);
    ASSERT_TRUE(back.hasValue());
    // The index stores whole seconds, so the expected value has to lose its .75 before the
    // comparison.
    named.date = Date{86400};
    EXPECT_EQ(*back, (QList<BoardVersion>{named, automatic}));
    EXPECT_TRUE(named.isKept());
    EXPECT_FALSE(automatic.isKept());

    QByteArray odd = text;
    // A single entry of unknown kind makes the whole index unreadable; the good entry beside it
    // isn't returned.
    odd.replace("\"auto\"", "\"hourly\"");
    EXPECT_FALSE(readVersionIndex(odd).hasValue());
}

TEST(BoardVersion, authorsAreLastEditorsAfterTheDateDistinctInNodeOrder)
{
    Board board = sampleBoard();
    board.nodes.append(makeNode(uid(4)));
    // The agent is put on the first node, so it must come first in the result if names follow node
    // order.
    board.nodes[0].editedBy = Author::agent(uid(77), QStringLiteral("Agent"));
    board.nodes[2].updatedAt = day(10);
    // The bound lies more than 30,000 years before 2001, so every node counts. Three nodes give
    // two names, which shows that repeats are merged.
    EXPECT_EQ(boardAuthors(board, Date{-1e12}), (QStringList{QStringLiteral("Agent"), QStringLiteral("佐藤")}));
    EXPECT_EQ(boardAuthors(board, day(10)), (QStringList{QStringLiteral("Agent"), QStringLiteral("佐藤")}));
    // No node was edited after day 60, and the result is an empty list.
    EXPECT_EQ(boardAuthors(board, day(60)), QStringList{});
}

} // namespace

} // namespace board_history_records_tests
