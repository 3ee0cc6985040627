// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/RandomBoards.h"

#include "domain/board/BoardFile.h"
#include "domain/project/BoardFingerprint.h"
#include "services/project/WrittenFingerprint.h"
#include "support/BuildPaths.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace written_fingerprint_tests {

using namespace wexly;

namespace {

// Checks that the canonical text and fingerprint derived from a board's file text equal those made
// from the board itself. Random, hand-made and fixture boards all go through
// expectSameAsEncoding(), while the last test feeds in text that must be refused. This helper
// turns a missing text into a visible marker for the comparison.
QString text(const std::optional<QByteArray>& bytes)
{
    return bytes ? QString::fromUtf8(*bytes) : QStringLiteral("<nothing>");
}

// The text made from the written file must be the canonical text itself, so that a
// reopened board finds its undo history.
void expectSameAsEncoding(const Board& board)
{
    // A board that yields no file text has nothing to compare and passes silently.
    const std::optional<QByteArray> file = boardFileText(board);
    if (!file)
        return;
    const std::optional<QByteArray> fromFile = canonicalTextFromFileText(*file);
    // Must come before the comparison: two missing texts would both read as the marker and count
    // as equal.
    ASSERT_TRUE(fromFile.has_value()) << "the one-pass form was not taken";
    EXPECT_EQ(text(fromFile), text(canonicalBoardText(board)));
    EXPECT_EQ(fingerprintFromFileText(board, *file), BoardFingerprint(board));
}

} // namespace

TEST(WrittenFingerprint, RandomBoardsGiveTheCanonicalText)
{
    for (quint32 seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        test::RandomBoards random(seed);
        Board board = random.board();
        // Seeds 3, 6, 9 and so on, 100 of the 300, also cover the default viewport.
        if (seed % 3 == 0)
            board.viewport = Viewport();
        expectSameAsEncoding(board);
    }
}

TEST(WrittenFingerprint, LookalikesOfTheViewportStay)
{
    Board board;
    board.id = QUuid::fromString(QStringLiteral("00000001-0000-4000-8000-000000000000"));
    // In the file these quotes and the backslash are escaped, so a scan that ignores string bounds
    // would take the name for the viewport.
    board.name = QStringLiteral("\"viewport\": {\"scale\": 9} / a\\b");
    board.viewport = {12.5, -3, 0.25};
    BoardNode node;
    node.id = QUuid::fromString(QStringLiteral("00000002-0000-4000-8000-000000000000"));
    node.kind = NodeKind::note;
    // Here viewport is a real key, but inside a node's props and not at the top level of the
    // board.
    node.props.insert(QStringLiteral("viewport"), JSONObject{{QStringLiteral("scale"), JSONValue(7)}});
    // The text ends in a backslash and a quote, written in JSON as two backslashes, then a
    // backslash and a quote. Escapes must be read in pairs to find the true end of the string.
    node.props.insert(QStringLiteral("text"), QStringLiteral("\"viewport\":{} http://x/y \\\""));
    board.nodes.append(node);
    expectSameAsEncoding(board);
}

TEST(WrittenFingerprint, FixtureBoardsGiveTheCanonicalText)
{
    int boards = 0;
    QDirIterator files(wexly::build::testData("/fixtures/boards/valid"), {QStringLiteral("*.json")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Fixtures that cannot be read as a board are passed over and not counted.
        if (const auto board = readBoard(QByteArrayView(file.readAll()))) {
            expectSameAsEncoding(*board);
            ++boards;
        }
    }
    // Guards against a wrong or empty folder, where the loop would compare nothing and still pass.
    EXPECT_GE(boards, 5);
}

TEST(WrittenFingerprint, TextOfAnotherShapeIsRefused)
{
    // Broken text is not the only kind refused: the array and the object with just a name are
    // valid JSON, yet must give no value either.
    for (const char* bad : {"", "{", "{\"viewport\": {\"scale\": 1}", "[1, 2]", "{\"name\": \"x\"}",
                            "{\"viewport\": \"unterminated}"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(canonicalTextFromFileText(QByteArrayView(bad)).has_value());
    }
}

} // namespace written_fingerprint_tests
