// SPDX-License-Identifier: GPL-3.0-or-later
// Board files of the older kind are repaired as they are read, and a board written back
// after its repairs reads again without any change.
#include "domain/board/BoardFile.h"
#include "domain/board/BoardMode.h"
#include "domain/content/TextMeasurer.h"
#include "domain/edit/BoardMigrations.h"
#include "domain/edit/FreeCanvas.h"
#include "support/BuildPaths.h"


#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace migration_fixture_tests {

using namespace wexly;

namespace {

const QString folder = wexly::build::testData("/fixtures/migrations");

std::optional<Board> read(const QByteArray& text)
{
    auto board = readBoard(QByteArrayView(text));
    EXPECT_TRUE(board.hasValue());
    return board ? std::optional<Board>(*board) : std::nullopt;
}

QByteArray fixture(const QString& name)
{
    QFile file(folder + u'/' + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// What no board in the current kind holds.
void expectCurrentKind(const Board& board)
{
    const QList<QUuid> all = [&] {
        QList<QUuid> ids;
        for (const BoardNode& node : board.nodes)
            ids.append(node.id);
        return ids;
    }();
    for (const BoardNode& node : board.nodes) {
        SCOPED_TRACE(node.id.toString().toStdString());
        EXPECT_NE(node.kind, NodeKind::box);
        // Retired presets leave no part behind.
        EXPECT_FALSE(node.preset().has_value());
        EXPECT_TRUE(!node.role() || *node.role() == QStringLiteral("group")) << node.role()->toStdString();
        const std::optional<BoardMode> m = mode(node);
        EXPECT_FALSE(node.kind == NodeKind::frame && (m == BoardMode::flowchart || m == BoardMode::tree));
    }
    EXPECT_TRUE(unwrapCommands(board, all).isEmpty());
    EXPECT_TRUE(freezeCommands(board, all).isEmpty());
    EXPECT_TRUE(refitCommands(board).isEmpty());
}

// The repairs as the app runs them: with the preset catalogue, retiring included.
class MigrationFixtures : public ::testing::Test {
protected:
    ScopedTextMeasurer measurer{std::make_shared<FixedTextMeasurer>()};
};

} // namespace

TEST_F(MigrationFixtures, OldBoardsAreRepairedOnceAndThenReadUnchanged)
{
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    ASSERT_GE(names.size(), 5);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        std::optional<Board> board = read(fixture(name));
        ASSERT_TRUE(board);
        const Board stored = *board;
        const LoadRepairs first = repairAfterReading(*board);
        EXPECT_TRUE(first.changed);
        expectCurrentKind(*board);
        if (first.beforeFreeCanvas) {
            // The kept version is the board as the earlier repairs left it.
            EXPECT_NE(*first.beforeFreeCanvas, *board);
            EXPECT_FALSE(first.beforeFreeCanvas->nodes.isEmpty());
        }
        // Nothing a file held is lost: every edge still joins two nodes.
        for (const BoardEdge& edge : board->edges)
            EXPECT_TRUE(board->node(edge.from) && board->node(edge.to));
        EXPECT_GE(board->version, stored.version);

        const std::optional<QByteArray> written = boardFileText(*board);
        ASSERT_TRUE(written);
        std::optional<Board> again = read(*written);
        ASSERT_TRUE(again);
        const Board reread = *again;
        const LoadRepairs second = repairAfterReading(*again);
        EXPECT_FALSE(second.changed);
        EXPECT_FALSE(second.beforeFreeCanvas.has_value());
        EXPECT_EQ(*again, reread);
        EXPECT_EQ(boardFileText(*again), written);
    }
}

TEST_F(MigrationFixtures, LegacyBoxesKeepTheirIdsAndTheirEdges)
{
    std::optional<Board> board = read(fixture(QStringLiteral("legacy-boxes.json")));
    ASSERT_TRUE(board);
    const LoadRepairs repairs = repairAfterReading(*board);
    ASSERT_TRUE(repairs.changed);
    // The boxes became card frames, which retiring then made plain frames holding texts.
    const QUuid titleOnly = QUuid::fromString(QLatin1StringView("00000001-0000-4000-8000-000000000000"));
    const QUuid everything = QUuid::fromString(QLatin1StringView("00000004-0000-4000-8000-000000000000"));
    for (const QUuid& id : {titleOnly, everything}) {
        const BoardNode* frame = board->node(id);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->kind, NodeKind::frame);
        EXPECT_FALSE(frame->preset().has_value());
        EXPECT_EQ(frame->stringProp(u"layout"), QStringLiteral("free"));
    }
    EXPECT_EQ(board->node(titleOnly)->title(), QStringLiteral("見出しだけ"));
    EXPECT_TRUE(board->node(titleOnly)->pinned);
    EXPECT_EQ(board->node(everything)->parent,
              QUuid::fromString(QLatin1StringView("00000003-0000-4000-8000-000000000000")));
    // The content of the full box lives on as texts in its frame and as attached files.
    QStringList texts;
    for (const BoardNode& node : board->children(everything))
        texts.append(node.text());
    const QString joined = texts.join(u'\n');
    for (const char* part : {"全部入り", "説明の一行", "一つ目", "二つ目"})
        EXPECT_TRUE(joined.contains(QString::fromUtf8(part))) << part << " in " << joined.toStdString();
    const JSONValue* files = board->node(everything)->props.find(u"files");
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->stringList(), (QStringList{QStringLiteral("src/main.cpp"), QStringLiteral("README.md")}));
    EXPECT_EQ(board->edges.size(), 2);
}

TEST_F(MigrationFixtures, TheConvertedBoardKeepsItsEarlierStateAsAVersion)
{
    std::optional<Board> board = read(fixture(QStringLiteral("diagram-frames.json")));
    ASSERT_TRUE(board);
    const Board stored = *board;
    const LoadRepairs repairs = repairAfterReading(*board);
    ASSERT_TRUE(repairs.beforeFreeCanvas);
    // Nothing before the conversion had work here, so the kept version is the file's board.
    EXPECT_EQ(*repairs.beforeFreeCanvas, stored);
    EXPECT_EQ(freeCanvasVersionName(), QStringLiteral("自由な面にする前"));
}

TEST_F(MigrationFixtures, RetiredPresetsKeepEveryPathAndTextInTheirFrame)
{
    std::optional<Board> board = read(fixture(QStringLiteral("placed-presets.json")));
    ASSERT_TRUE(board);
    ASSERT_TRUE(repairAfterReading(*board).changed);
    const auto uid = [](int n) {
        return QUuid::fromString(QStringLiteral("%1-0000-4000-8000-000000000000").arg(n, 8, 16, QLatin1Char('0')));
    };
    // Frame 5 held two presets without a surface, each with a path part: it keeps both.
    const BoardNode* holder = board->node(uid(5));
    ASSERT_NE(holder, nullptr);
    const JSONValue* files = holder->props.find(u"files");
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->stringList(), (QStringList{QStringLiteral("README.md"), QStringLiteral("src/main.cpp"),
                                                QStringLiteral("docs/guide.md"), QStringLiteral("src/app.cpp")}));
    EXPECT_EQ(board->node(uid(9))->parent, uid(5));
    // The item in the step's group is a plain text in the step's frame.
    const BoardNode* item = board->node(uid(15));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->parent, uid(11));
    EXPECT_EQ(item->text(), QStringLiteral("道具をそろえる"));
}

} // namespace migration_fixture_tests
