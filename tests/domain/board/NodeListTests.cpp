// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/NodeList.h"

#include <gtest/gtest.h>

#include <QtCore/QHash>
#include <QtCore/QRandomGenerator>

#include <algorithm>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace node_list_tests {

using namespace wexly;

namespace {

constexpr qsizetype chunk = NodeList::chunkSize;
constexpr qsizetype span = NodeList::chunkSize * NodeList::groupSize; // the nodes of one group

BoardNode numbered(int n)
{
    BoardNode node;
    node.id = QUuid(uint(n), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    node.frame = Rect(n, 0, 10, 10);
    return node;
}

QList<BoardNode> numberedList(int count, int from = 0)
{
    QList<BoardNode> out;
    for (int i = 0; i < count; ++i)
        out.append(numbered(from + i));
    return out;
}

// Every chunk but the last is full, every group but the last holds its full count of chunks,
// and none is empty: positions find their group and chunk by shifts.
::testing::AssertionResult wellFormed(const NodeList& list)
{
    const QList<NodeList::Group>& groups = list.groups();
    qsizetype total = 0;
    qsizetype chunks = 0;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        if (groups[g].isEmpty() || (g + 1 < groups.size() && groups[g].size() != NodeList::groupSize))
            return ::testing::AssertionFailure() << "group " << g << " holds " << groups[g].size() << " chunks";
        chunks += groups[g].size();
    }
    if (chunks != list.chunkCount())
        return ::testing::AssertionFailure() << "groups hold " << chunks << " chunks, the count says " << list.chunkCount();
    for (qsizetype c = 0; c < chunks; ++c) {
        const qsizetype size = list.chunk(c).size();
        if (size == 0 || (c + 1 < chunks && size != chunk))
            return ::testing::AssertionFailure() << "chunk " << c << " holds " << size;
        total += size;
    }
    if (total != list.size())
        return ::testing::AssertionFailure() << "chunks hold " << total << ", size says " << list.size();
    return ::testing::AssertionSuccess();
}

qsizetype firstPosition(const QList<BoardNode>& nodes, const QUuid& id)
{
    for (qsizetype i = 0; i < nodes.size(); ++i)
        if (nodes[i].id == id)
            return i;
    return -1;
}

qsizetype sharedChunks(const NodeList& a, const NodeList& b)
{
    qsizetype shared = 0;
    for (qsizetype c = 0; c < std::min(a.chunkCount(), b.chunkCount()); ++c)
        shared += a.chunk(c).isSharedWith(b.chunk(c));
    return shared;
}

} // namespace

// Random edits on the list and on a plain list side by side, with copies taken along the way:
// the list reads as the plain one after every step, and no copy sees a later write. The last
// seeds start just short of a group's end, so the edits cross from group to group.
TEST(NodeList, EveryEditReadsAsOnAPlainListAndLeavesCopiesAlone)
{
    for (quint32 seed = 1; seed <= 8; ++seed) {
        QRandomGenerator random(seed);
        const int start = seed > 6 ? int(span - 150) : 0;
        NodeList list(numberedList(start));
        QList<BoardNode> plain = numberedList(start);
        QList<std::pair<NodeList, QList<BoardNode>>> copies;
        int next = start;
        for (int step = 0; step < 1500; ++step) {
            const qsizetype size = plain.size();
            const auto at = [&] { return qsizetype(random.bounded(int(size))); };
            switch (random.bounded(12)) {
            case 0:
            case 1:
            case 2: {
                const int count = random.bounded(3) == 0 ? int(random.bounded(300)) : 1;
                for (int i = 0; i < count; ++i) {
                    list.append(numbered(next));
                    plain.append(numbered(next++));
                }
                break;
            }
            case 3: {
                const qsizetype i = qsizetype(random.bounded(int(size) + 1));
                list.insert(i, numbered(next));
                plain.insert(i, numbered(next++));
                break;
            }
            case 4:
                if (size > 0) {
                    const qsizetype i = at();
                    list.removeAt(i);
                    plain.removeAt(i);
                }
                break;
            case 5:
                if (size > 0) {
                    const qsizetype i = at();
                    // Near a group's end the cuts stay short, so the list stays there.
                    const qsizetype most = start > 0 ? std::min<qsizetype>(size - i, 2 * chunk) : size - i;
                    const qsizetype n = qsizetype(random.bounded(int(most) + 1));
                    list.remove(i, n);
                    plain.remove(i, n);
                }
                break;
            case 6:
                if (size > 0) {
                    list.removeLast();
                    plain.removeLast();
                }
                break;
            case 7:
                if (size > 0) {
                    const qsizetype i = at();
                    EXPECT_EQ(list.takeAt(i), plain.takeAt(i));
                }
                break;
            case 8: {
                const qsizetype n = start > 0 ? std::max<qsizetype>(0, size - 40 + random.bounded(80))
                                              : qsizetype(random.bounded(int(size) + 40));
                list.resize(n);
                plain.resize(n);
                break;
            }
            case 9: {
                const uint parity = random.bounded(7u);
                const auto odd = [&](const BoardNode& n) { return uint(n.frame.origin.x) % 7 == parity; };
                EXPECT_EQ(list.removeIf(odd), plain.removeIf(odd));
                break;
            }
            case 10:
                if (size > 0) {
                    const qsizetype i = at();
                    list[i].pinned = !list[i].pinned;
                    plain[i].pinned = !plain[i].pinned;
                    // An id written in place, sometimes one that is there already.
                    if (random.bounded(3) == 0) {
                        const QUuid id = plain[at()].id;
                        list[i].id = id;
                        plain[i].id = id;
                    }
                }
                break;
            case 11: {
                const QList<BoardNode> more = numberedList(int(random.bounded(2 * int(chunk))), next);
                next += int(more.size());
                if (random.bounded(2))
                    list.append(more);
                else
                    list.append(NodeList(more));
                plain.append(more);
                break;
            }
            }
            if (random.bounded(10) == 0)
                copies.append({list, plain});
            if (random.bounded(40) == 0) {
                NodeList moved = std::move(list);
                list = std::move(moved);
            }
            ASSERT_TRUE(wellFormed(list)) << "seed " << seed << " step " << step;
            ASSERT_EQ(list, plain) << "seed " << seed << " step " << step;
            // Lookups, sometimes enough in a row that a table of positions is made.
            const int lookups = random.bounded(4) == 0 ? 40 : 2;
            for (int k = 0; k < lookups; ++k) {
                const QUuid id = plain.isEmpty() || k % 5 == 4 ? numbered(next + 7).id
                                                                   : plain[random.bounded(int(plain.size()))].id;
                ASSERT_EQ(list.position(id), firstPosition(plain, id)) << "seed " << seed << " step " << step;
            }
        }
        for (const auto& [copy, expected] : std::as_const(copies)) {
            EXPECT_TRUE(wellFormed(copy));
            EXPECT_EQ(copy, expected) << "seed " << seed;
            EXPECT_EQ(copy.toList(), expected);
            // Every id's first position, in one pass over the list rather than one a node.
            QHash<QUuid, qsizetype> first;
            for (qsizetype i = 0; i < expected.size(); ++i) {
                if (!first.contains(expected[i].id))
                    first.insert(expected[i].id, i);
            }
            for (const BoardNode& node : expected)
                ASSERT_EQ(copy.position(node.id), first.value(node.id)) << "seed " << seed;
        }
    }
}

// A write while a copy is held parts the chunk written and nothing else; the copy keeps the
// old value; writing the same chunk again copies nothing more.
// Removals at many positions in one pass, at and across chunk and group edges, leave the list
// as removals one by one leave a plain one, well formed, its chunks before the first removal
// still shared with a copy taken before, and the copy as it was.
TEST(NodeList, RemovingPositionsReadsAsOnAPlainList)
{
    struct Case {
        const char* name;
        qsizetype size;
        QList<qsizetype> positions;
    };
    const Case cases[] = {
        {"the first", 3 * chunk, {0}},
        {"the last of a chunk", 3 * chunk, {chunk - 1}},
        {"the first of a chunk", 3 * chunk, {chunk}},
        {"the last of the list", 3 * chunk + 5, {3 * chunk + 4}},
        {"a whole chunk", 3 * chunk, [] {
             QList<qsizetype> all;
             for (qsizetype i = chunk; i < 2 * chunk; ++i)
                 all.append(i);
             return all;
         }()},
        {"across chunks", 3 * chunk + 7, {5, chunk - 1, chunk, 2 * chunk + 1, 3 * chunk + 6}},
        {"across a group", span + 2 * chunk, {span - 1, span, span + chunk + 3}},
        {"in the second group", 2 * span + 9, {span + 3 * chunk + 2, 2 * span + 8}},
    };
    for (const Case& c : cases) {
        NodeList list(numberedList(int(c.size)));
        QList<BoardNode> plain = numberedList(int(c.size));
        const NodeList copy = list;
        list.removePositions(c.positions);
        for (qsizetype k = c.positions.size() - 1; k >= 0; --k)
            plain.removeAt(c.positions[k]);
        EXPECT_TRUE(list == plain) << c.name;
        EXPECT_TRUE(wellFormed(list)) << c.name;
        EXPECT_TRUE(copy == numberedList(int(c.size))) << c.name;
        EXPECT_GE(sharedChunks(list, copy), c.positions.first() / chunk) << c.name;
    }
}

TEST(NodeList, AWriteUnderACopyPartsOneChunk)
{
    const NodeList original(numberedList(int(10 * chunk + 3)));
    NodeList edited = original;
    EXPECT_TRUE(edited.isSharedWith(original));
    const qsizetype chunks = original.chunkCount();
    ASSERT_EQ(chunks, 11);

    edited[4 * chunk + 5].frame = Rect(1, 2, 3, 4);
    EXPECT_FALSE(edited.isSharedWith(original));
    EXPECT_EQ(sharedChunks(edited, original), chunks - 1);
    EXPECT_FALSE(edited.chunk(4).isSharedWith(original.chunk(4)));
    EXPECT_EQ(original[4 * chunk + 5].frame, Rect(4 * chunk + 5, 0, 10, 10));
    EXPECT_EQ(edited[4 * chunk + 5].frame, Rect(1, 2, 3, 4));

    edited[4 * chunk].pinned = true;
    EXPECT_EQ(sharedChunks(edited, original), chunks - 1);

    // Appending writes only the last chunk; reading through a const list writes none.
    edited.append(numbered(-1));
    EXPECT_EQ(sharedChunks(edited, original), chunks - 2);
    const NodeList& reading = edited;
    qsizetype pinned = 0;
    for (const BoardNode& n : reading)
        pinned += n.pinned;
    EXPECT_EQ(pinned, 1);
    EXPECT_EQ(sharedChunks(edited, original), chunks - 2);
    EXPECT_EQ(original.size(), 10 * chunk + 3);
}

// On a list of several groups a write parts its own group and chunk only: every other group
// stays shared whole, so the copy made costs the same at any size.
TEST(NodeList, AWriteUnderACopyPartsOneGroup)
{
    const NodeList original(numberedList(int(3 * span + 5)));
    NodeList edited = original;
    ASSERT_EQ(original.groups().size(), 4);
    const qsizetype at = span + 3 * chunk + 7;
    edited[at].pinned = true;
    for (qsizetype g = 0; g < 4; ++g)
        EXPECT_EQ(edited.groups()[g].isSharedWith(original.groups()[g]), g != 1) << g;
    EXPECT_EQ(sharedChunks(edited, original), original.chunkCount() - 1);
    EXPECT_FALSE(edited.chunk(at / chunk).isSharedWith(original.chunk(at / chunk)));
    EXPECT_FALSE(original[at].pinned);

    // Inserting before a group's end carries one node into the next group and leaves the
    // groups before alone.
    NodeList inserted = original;
    inserted.insert(2 * span - 1, numbered(-1));
    EXPECT_TRUE(inserted.groups()[0].isSharedWith(original.groups()[0]));
    EXPECT_TRUE(wellFormed(inserted));
    EXPECT_EQ(inserted[2 * span - 1], numbered(-1));
    EXPECT_EQ(inserted[2 * span], original[2 * span - 1]);
    EXPECT_EQ(inserted.last(), original.last());
}

// The rest of the QList surface the board's callers use, at chunk edges.
TEST(NodeList, ReadsLikeAPlainListAtChunkEdges)
{
    for (const qsizetype size : {qsizetype(0), qsizetype(1), chunk - 1, chunk, chunk + 1, 3 * chunk, span - 1, span,
                                 span + 1, 2 * span + chunk}) {
        const QList<BoardNode> plain = numberedList(int(size));
        const NodeList list(plain);
        EXPECT_TRUE(wellFormed(list)) << size;
        EXPECT_EQ(list.size(), size);
        EXPECT_EQ(list.isEmpty(), size == 0);
        EXPECT_EQ(QList<BoardNode>(list.cbegin(), list.cend()), plain);
        EXPECT_EQ(QList<BoardNode>(list.crbegin(), list.crend()), QList<BoardNode>(plain.crbegin(), plain.crend()));
        EXPECT_EQ(list.mid(size / 2), plain.mid(size / 2));
        EXPECT_EQ(list.mid(1, chunk), plain.mid(1, chunk));
        EXPECT_EQ(qHash(list, 7), qHashRange(plain.cbegin(), plain.cend(), 7));
        EXPECT_EQ(list == NodeList(plain), true);
        if (size > 0) {
            EXPECT_EQ(list.first(), plain.first());
            EXPECT_EQ(list.last(), plain.last());
            EXPECT_EQ(list.indexOf(plain.last()), size - 1);
            EXPECT_TRUE(list.contains(plain[size / 2]));
            EXPECT_EQ(list.value(size), BoardNode{});
            EXPECT_EQ(std::find_if(list.cbegin(), list.cend(),
                                   [&](const BoardNode& n) { return n.id == plain.last().id; }) -
                          list.cbegin(),
                      size - 1);
        }
        NodeList sorted = list;
        std::sort(sorted.begin(), sorted.end(), [](const BoardNode& a, const BoardNode& b) { return a.frame.origin.x > b.frame.origin.x; });
        QList<BoardNode> plainSorted = plain;
        std::reverse(plainSorted.begin(), plainSorted.end());
        EXPECT_EQ(sorted, plainSorted);
        EXPECT_EQ(list, plain); // the copy sorted alone
        NodeList appended = list;
        appended.append(appended);
        EXPECT_EQ(appended, plain + plain);
        EXPECT_TRUE(wellFormed(appended));
    }
}

} // namespace node_list_tests
