// SPDX-License-Identifier: GPL-3.0-or-later
// The instructions a run of the built-in agent starts with.
#include "domain/board/Board.h"
#include "domain/project/Project.h"
#include "services/agent/AgentRunner.h"
#include "support/BuildPaths.h"
#include "support/Goldens.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <functional>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace agent_system_prompt_tests {

using namespace wexly;

namespace {

const QString tail = QStringLiteral("コンポーネントの一覧と語彙は describe_board が返す（ここには重ねて書かない。S449）\n");

struct Inputs {
    Project project{QStringLiteral("/home/a/b")};
    ProjectManifest manifest;
    Board board;
    QString humanName = QStringLiteral("佐藤");
    QString projectMap;
    std::optional<QString> playbook;
    QString global;
    QString files;

    Inputs() { board.name = QStringLiteral("設計"); }
    QString prompt() const
    {
        return AgentRunner::systemPrompt(project, manifest, board, {}, humanName, projectMap, playbook, global, files);
    }
};

} // namespace

TEST(AgentSystemPrompt, EveryPieceInPlaceMatchesTheGolden)
{
    Inputs in;
    in.global = QStringLiteral("丁寧に");
    in.manifest.instructions = QStringLiteral("テストを先に");
    in.files = QStringLiteral("## AGENTS.md\n中身");
    in.projectMap = QStringLiteral("src/ …");
    in.playbook = QStringLiteral("進め方");
    const QString text = in.prompt();
    const QString path = build::testData("/fixtures/agent/system-prompt.txt");
    if (test::updatingGoldens()) {
        ASSERT_TRUE(test::writeGolden(path, text.toUtf8()));
    }
    QFile golden(path);
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(text, QString::fromUtf8(golden.readAll()));
}

TEST(AgentSystemPrompt, OptionalPiecesAndTheirPlaces)
{
    Inputs plain;
    const QString bare = plain.prompt();
    EXPECT_TRUE(bare.startsWith(QStringLiteral("あなたはボード型エディター「Wexly」の中で働くアシスタント「Wexly AI」です。人（佐藤）と同じボードを見て")));
    EXPECT_TRUE(bare.endsWith(tail));
    EXPECT_TRUE(bare.contains(QStringLiteral("\n\nプロジェクトの確かめ方:\n")));
    // The project is named after its root folder, with the full path beside it.
    EXPECT_TRUE(bare.contains(QStringLiteral("\nプロジェクト: b（/home/a/b）\n\n今のボード: 設計（ボード）。")));
    EXPECT_FALSE(bare.contains(QStringLiteral("人の好み")));
    EXPECT_FALSE(bare.contains(QStringLiteral("今回の依頼")));

    Inputs spaced;
    spaced.global = QStringLiteral(" ");
    EXPECT_TRUE(spaced.prompt().contains(QStringLiteral("）\n人の好み（すべてのプロジェクトへの指示）:\n \n\n今のボード")));

    Inputs structure;
    structure.board.kind = BoardKind::structure;
    EXPECT_TRUE(structure.prompt().contains(QStringLiteral("今のボード: 設計（コード構造）。")));

    Inputs played;
    played.playbook = QStringLiteral("最後の行");
    played.projectMap = QStringLiteral("地図");
    EXPECT_TRUE(played.prompt().endsWith(tail + QStringLiteral("\nプロジェクトの地図:\n地図\n\n今回の依頼:\n最後の行")));

    // Each optional piece is tested as it arrives: spaces or line feeds alone count as present,
    // and nothing is trimmed or shortened. Each adds its lines in its place and nothing else.
    const QString longFiles = QStringLiteral("指示の行\n").repeated(5000);
    const QString board = QStringLiteral("\n今のボード");
    const struct {
        const char* name;
        std::function<void(Inputs&)> set;
        QString added;
        QString before; // what the added lines follow
        QString after;  // and what follows them
    } pieces[] = {
        {"global", [](Inputs& in) { in.global = QStringLiteral("\n"); },
         QStringLiteral("人の好み（すべてのプロジェクトへの指示）:\n\n\n"), QStringLiteral("）\n"), board},
        {"manifest", [](Inputs& in) { in.manifest.instructions = QStringLiteral("  "); },
         QStringLiteral("プロジェクトへの指示:\n  \n"), QStringLiteral("）\n"), board},
        {"files", [&](Inputs& in) { in.files = longFiles; },
         QStringLiteral("プロジェクトの指示のファイル（AGENTS.md・CLAUDE.md。Claude Code・Codex と同じ物）:\n") + longFiles
             + QStringLiteral("\n"),
         QStringLiteral("）\n"), board},
        {"map", [](Inputs& in) { in.projectMap = QStringLiteral(" "); }, QStringLiteral("\nプロジェクトの地図:\n \n"), tail, {}},
        {"playbook", [](Inputs& in) { in.playbook = QString(); }, QStringLiteral("\n今回の依頼:\n"), tail, {}},
    };
    for (const auto& piece : pieces) {
        Inputs in;
        piece.set(in);
        const QString text = in.prompt();
        const qsizetype at = text.indexOf(piece.before + piece.added + piece.after);
        ASSERT_GE(at, 0) << piece.name;
        const qsizetype from = at + piece.before.size();
        EXPECT_EQ(text.left(from) + text.mid(from + piece.added.size()), bare) << piece.name;
    }

    // The fixed board section carries the shared wording and the slide section after it.
    EXPECT_TRUE(bare.contains(QStringLiteral("\n\n資料（スライド）の作り方:\n- 人に見せる・発表する資料を頼まれたら")));
    EXPECT_TRUE(bare.contains(QStringLiteral("\n\nボードの組み立て方:\n- 流れ・分岐は図形と flow の線")));
}

} // namespace agent_system_prompt_tests
