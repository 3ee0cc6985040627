// SPDX-License-Identifier: GPL-3.0-or-later
// The board file corpus: every well-formed file reads and writes back as its canonical
// text (the file itself, or NAME.canonical.json beside it); every malformed file fails
// with the message (and key path) in NAME.error. WEXLY_UPDATE_GOLDENS=1 writes the canonical
// text of a file whose text is neither (never under CI).
#include "domain/board/BoardFile.h"
#include "domain/core/Overloaded.h"

#include "BoardTestSupport.h"
#include "support/BuildPaths.h"
#include "support/Goldens.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSet>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_fixture_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// Runs the board reader and writer over files on disk. The valid files go through readBoard and
// boardFileText and are compared with their canonical text, and the malformed ones go through
// readBoard and describe and are compared with their expected error. Two further tests check that
// the valid files between them use each node kind, format and edge word, and that queries on a
// board with looping parents come to an end. The tests share only this folder path and find their
// files by listing it, so a new fixture is picked up without a code change.
const QString corpus = wexly::build::testData("/fixtures/boards");

// A file that can't be opened is recorded as a failure and gives empty contents, so the caller
// goes on and fails on those as well.
QByteArray contents(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

QStringList fixtures(const QString& folder)
{
    QStringList names = QDir(corpus + u'/' + folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // The canonical files match *.json too and would otherwise be tested as inputs of their own.
    names.removeIf([](const QString& name) { return name.endsWith(QLatin1StringView(".canonical.json")); });
    return names;
}

// The message and the key path of a failed read; "newerFormat" for a newer format.
std::pair<QString, QString> describe(const BoardReadFailure& failure)
{
    // std::visit needs the same return type from each lambda, hence the explicit pairs with an
    // empty QString where there is no key path. A new kind of failure needs its own lambda here.
    return std::visit(Overloaded{
                          [](const DecodingError& e) { return std::pair{e.message(), e.codingPath.join(u'.')}; },
                          [](const BoardReadError&) { return std::pair{QStringLiteral("newerFormat"), QString()}; },
                          [](const BoardError& e) { return std::pair{e.message(), QString()}; },
                      },
                      failure);
}

} // namespace

TEST(BoardFixtures, WellFormedFilesWriteTheirCanonicalText)
{
    const QStringList names = fixtures(QStringLiteral("valid"));
    // A missing or misplaced folder lists as empty, and the loop would then pass without testing
    // anything. The lower bound prevents that.
    ASSERT_GE(names.size(), 15);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString path = corpus + QStringLiteral("/valid/") + name;
        // For a.json this gives a.canonical.json. replace() changes the string in place and at
        // each match, so it works on a copy, and no folder in the path may contain ".json".
        const QString canonicalPath = QString(path).replace(QLatin1StringView(".json"), QLatin1StringView(".canonical.json"));
        const bool hasCanonical = QFile::exists(canonicalPath);
        const QByteArray input = contents(path);
        const QByteArray canonical = hasCanonical ? contents(canonicalPath) : input;

        const auto board = readBoard(QByteArrayView(input));
        ASSERT_TRUE(board) << describe(board.error()).first.toStdString() << " at "
                           << describe(board.error()).second.toStdString();
        const auto text = boardFileText(*board);
        ASSERT_TRUE(text);
        // Writes only when the text matches neither file. The comparisons below are then skipped,
        // because canonical still holds what was read before the write.
        if (updatingGoldens() && *text != input && *text != canonical) {
            ASSERT_TRUE(writeGolden(canonicalPath, *text)) << canonicalPath.toStdString();
            continue;
        }
        EXPECT_EQ(text->toStdString(), canonical.toStdString());
        // Exactly one of the two must hold: the input is already canonical, or a canonical file
        // exists. An input that writes back unchanged with a canonical file beside it fails here,
        // as that file is redundant.
        EXPECT_NE(*text == input, hasCanonical) << "a canonical file is kept only for a non-canonical input";

        // The canonical text is a fixed point, and reads as the input did, up to dates' fractions.
        const auto again = readBoard(QByteArrayView(canonical));
        ASSERT_TRUE(again);
        EXPECT_EQ(boardFileText(*again).value_or(QByteArray()).toStdString(), canonical.toStdString());
        // The board read from the input may still hold fractions of a second that the canonical
        // text has lost, so they are dropped before comparing.
        EXPECT_EQ(*again, withWholeSecondDates(*board));
    }
}

TEST(BoardFixtures, MalformedFilesGiveTheirError)
{
    const QStringList names = fixtures(QStringLiteral("malformed"));
    ASSERT_GE(names.size(), 40);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString path = corpus + QStringLiteral("/malformed/") + name;
        // The first line of the .error file is the message and the second, if there is one, the
        // key path. Skipping empty parts keeps a final newline from counting as a line.
        const QStringList expected =
            QString::fromUtf8(contents(QString(path).replace(QLatin1StringView(".json"), QLatin1StringView(".error"))))
                .split(u'\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(expected.isEmpty());
        const auto board = readBoard(QByteArrayView(contents(path)));
        ASSERT_FALSE(board);
        const auto [message, codingPath] = describe(board.error());
        EXPECT_EQ(message.toStdString(), expected[0].toStdString());
        // value(1) gives an empty string when the file has one line, which matches the empty path
        // of errors that have none.
        EXPECT_EQ(codingPath.toStdString(), expected.value(1).toStdString());
    }
}

TEST(BoardFixtures, EveryKindAndVersionIsCovered)
{
    QSet<int> kinds;
    QSet<int> formats;
    QSet<QString> edgeValues;
    for (const QString& name : fixtures(QStringLiteral("valid"))) {
        const auto board = readBoard(QByteArrayView(contents(corpus + QStringLiteral("/valid/") + name)));
        ASSERT_TRUE(board) << name.toStdString();
        formats.insert(board->requiredFormat());
        for (const BoardNode& node : board->nodes)
            kinds.insert(int(node.kind));
        for (const BoardEdge& edge : board->edges) {
            edgeValues.insert(toString(edge.kind));
            // Generic because the optional fields have different enum types. An unset field adds
            // nothing, so a default doesn't count as covered.
            const auto add = [&](const auto& value) {
                if (value)
                    edgeValues.insert(toString(*value));
            };
            add(edge.route);
            add(edge.fromSide);
            add(edge.toSide);
            add(edge.fromEnd);
            add(edge.toEnd);
            add(edge.dash);
            add(edge.arrow);
        }
    }
    // Comparing sizes is enough, since the set can hold only node kinds. A newly added kind fails
    // here until a valid fixture uses it.
    EXPECT_EQ(kinds.size(), allCases<NodeKind>().size());
    EXPECT_EQ(formats, (QSet<int>{1, 2, 3, 4}));
    for (const char* word : {"relation", "flow", "dependency", "reference", "hierarchy", "curve", "orthogonal",
                             "straight", "top", "right", "bottom", "left", "one", "zero_or_one", "many",
                             "zero_or_many", "solid", "dashed", "dotted", "none", "end", "start", "both"})
        EXPECT_TRUE(edgeValues.contains(QString::fromLatin1(word))) << word;
}

TEST(BoardFixtures, LoopingParentsReadAsTheyAreAndEveryQueryEnds)
{
    const auto board = readBoard(QByteArrayView(contents(corpus + QStringLiteral("/valid/looping-parents.json"))));
    ASSERT_TRUE(board);
    ASSERT_EQ(board->nodes.size(), 6);
    EXPECT_EQ(board->nodes[0].parent, board->nodes[2].id);
    const Board::Index index = board->makeIndex();
    for (const BoardNode& node : board->nodes) {
        SCOPED_TRACE(node.id.toString().toStdString());
        // Following parents around a loop never reaches a root, so the walk has to stop at the
        // maximum depth. A query without such a limit would hang the test instead of failing it.
        EXPECT_LE(board->depth(node.id), Board::maximumDepth);
        EXPECT_EQ(board->depth(node.id), board->depth(node.id, index));
        const QList<BoardNode> below = board->descendants(node.id);
        const QList<QUuid> belowIDs = board->descendantIDs(node.id, index);
        EXPECT_LE(below.size(), board->nodes.size());
        EXPECT_LE(belowIDs.size(), board->nodes.size());
        // Walking down a loop comes back to the starting node, which still must not be listed as
        // its own descendant.
        EXPECT_FALSE(belowIDs.contains(node.id));
        (void)board->isPinned(node.id);
        (void)board->children(node.id, index);
        (void)board->displayName(node.id);
    }
    // The first node is in the loop, so its depth is the limit itself and not a real nesting
    // level.
    EXPECT_EQ(board->depth(board->nodes[0].id), Board::maximumDepth);
    EXPECT_TRUE(board->isPinned(board->nodes[4].id)); // under the pinned frame of the loop
    EXPECT_FALSE(board->isPinned(board->nodes[3].id));
    // Nodes in a loop hang under no root, so an order built only from the roots down would leave
    // them out. All six must be drawn.
    EXPECT_EQ(board->nodesInRenderOrder().size(), 6);
    EXPECT_TRUE(board->contentBounds());
}

} // namespace board_fixture_tests
