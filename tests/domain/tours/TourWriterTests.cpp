// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/tours/TourWriter.h"

#include "domain/tours/TourTestSupport.h"
#include "support/BuildPaths.h"
#include "support/Goldens.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace tour_writer_tests {

using namespace wexly;
using namespace wexly::test;

TEST(TourWriterTest, SystemTextIsTheGoldenByteForByte)
{
    const QString path = wexly::build::testData("/fixtures/tours/system-text.txt");
    const QByteArray written = TourWriter::system().toUtf8();
    if (updatingGoldens()) {
        ASSERT_TRUE(writeGolden(path, written));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray golden = file.readAll();
    EXPECT_EQ(written, golden);
    const QList<QByteArray> lines = written.split('\n');
    ASSERT_EQ(lines.size(), 16);
    EXPECT_TRUE(lines[5].isEmpty());
    EXPECT_FALSE(written.endsWith('\n'));
}

TEST(TourWriterTest, PromptParts)
{
    const Board board = tourBoard();
    const QString digestWhole = TourPlan::digest(board, TourPlan::Scope::board(), 260);
    const QString instruction = QStringLiteral("このテーマについて、ボードに書かれていることを材料に解説してください。");

    // The whole board without context: the theme and the digest, nothing more.
    EXPECT_EQ(TourWriter::prompt(QStringLiteral("在庫の流れ"), Tour::Kind::tour, board, TourPlan::Scope::board(), std::nullopt),
              QStringLiteral("テーマ：在庫の流れ\n") + instruction + QStringLiteral("\n\n") + digestWhole);
    // An empty subject reads as the default theme; an empty context adds no part.
    EXPECT_EQ(TourWriter::prompt(QString(), Tour::Kind::explain, board, TourPlan::Scope::board(), QString()),
              QStringLiteral("テーマ：このボードが扱っているテーマの要点（何が分かっていて、何が決まっていないか）\n") +
                  instruction + QStringLiteral("\n\n") + digestWhole);
    // Context goes between theme and digest; the subject is not trimmed here.
    EXPECT_EQ(TourWriter::prompt(QStringLiteral(" 出荷 "), Tour::Kind::tour, board, TourPlan::Scope::board(),
                                 QStringLiteral("前回から")),
              QStringLiteral("テーマ： 出荷 \n") + instruction + QStringLiteral("\n\n前回から\n\n") + digestWhole);
}

TEST(TourWriterTest, ScopeNamesTheFirstSixAndTheDigestCoversTheScope)
{
    Board board = tourBoard();
    QList<QUuid> ids{tourA, tourB};
    for (unsigned i = 0; i < 8; ++i) {
        board.nodes.append(note(0x50000000 + i, QStringLiteral("メモ%1").arg(i), {0, 600 + 100.0 * i, 100, 80}));
        ids.append(uid(0x50000000 + i));
    }
    const TourPlan::Scope scope = TourPlan::Scope::nodes(ids);
    const QString prompt = TourWriter::prompt(QStringLiteral("テーマ"), Tour::Kind::tour, board, scope, std::nullopt);
    const QStringList parts = prompt.split(QStringLiteral("\n\n"));
    ASSERT_GE(parts.size(), 3);
    EXPECT_EQ(parts[1], QStringLiteral("範囲：「入口」（1A2B3C4D）、「出荷」（2B3C4D5E）、「メモ0」（50000000）、「メモ1」（50000001）、"
                                       "「メモ2」（50000002）、「メモ3」（50000003）。この中を中心に巡る（外は関係するときだけ）。"));
    EXPECT_TRUE(prompt.endsWith(TourPlan::digest(board, scope, 260)));
    EXPECT_TRUE(prompt.contains(QStringLiteral("50000007")));
    // The same request twice is the same text, so a cached tour is found again.
    EXPECT_EQ(prompt, TourWriter::prompt(QStringLiteral("テーマ"), Tour::Kind::explain, board, scope, std::nullopt));
}

} // namespace tour_writer_tests
