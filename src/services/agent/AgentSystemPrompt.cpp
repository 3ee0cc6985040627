// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/Board.h"
#include "domain/board/BoardKind.h"
#include "domain/project/Project.h"
#include "services/agent/AgentRunner.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace wexly {

namespace {

// The fixed sections live in text resources so that their wording reads as written; they are
// read once and joined without trimming, since their line feeds are part of the text.
QString promptSection(const QString& name)
{
    QFile file(QStringLiteral(":/agent-prompt/") + name);
    // A section that cannot be opened becomes empty text, and the prompt is then built without it
    // and without an error.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

struct PromptSections {
    QString principles = promptSection(QStringLiteral("principles.txt"));
    QString board = promptSection(QStringLiteral("board.txt"));
    QString project = promptSection(QStringLiteral("project.txt"));
    QString boardNote = promptSection(QStringLiteral("board-note.txt"));
};

const PromptSections& sections()
{
    // Initialised on the first call rather than at program start, so the resources are opened when
    // a prompt is first needed. The reference returned stays valid until the program exits.
    static const PromptSections fixed;
    return fixed;
}

} // namespace

QString AgentRunner::systemPrompt(const Project& project, const ProjectManifest& manifest, const Board& board,
                                  const QList<QUuid>&, const QString& humanName, const QString& projectMap,
                                  const std::optional<QString>& playbook, const QString& globalInstructions,
                                  const QString& projectFiles)
{
    const PromptSections& fixed = sections();
    // Cleaning drops a trailing slash, without which fileName() below would be empty:
    // "/work/demo/" becomes "/work/demo" and yields "demo".
    const QString root = QDir::cleanPath(project.rootURL);
    const QString nl = QStringLiteral("\n");
    QString text;
    // The bracket opened before humanName is not closed here; principles.txt follows the name
    // directly, so its first characters continue this sentence.
    text += QStringLiteral("あなたはボード型エディター「") + QStringLiteral("Wexly") + QStringLiteral("」の中で働くアシスタント「")
        + QStringLiteral("Wexly AI") + QStringLiteral("」です。人（") + humanName;
    text += fixed.principles;
    text += fixed.board;
    text += fixed.project;
    text += QFileInfo(root).fileName() + QStringLiteral("（") + root + QStringLiteral("）") + nl;
    // Each optional part brings its own heading, so an empty text leaves out both.
    if (!globalInstructions.isEmpty())
        text += QStringLiteral("人の好み（すべてのプロジェクトへの指示）:") + nl + globalInstructions + nl;
    if (!manifest.instructions.isEmpty())
        text += QStringLiteral("プロジェクトへの指示:") + nl + manifest.instructions + nl;
    if (!projectFiles.isEmpty())
        text += QStringLiteral("プロジェクトの指示のファイル（AGENTS.md・CLAUDE.md。Claude Code・Codex と同じ物）:") + nl
            + projectFiles + nl;
    // As with the name above, the bracket stays open after the board's kind and the text of
    // board-note.txt runs on from it.
    text += nl + QStringLiteral("今のボード: ") + board.name + QStringLiteral("（") + label(board.kind) + fixed.boardNote;
    if (!projectMap.isEmpty())
        text += nl + QStringLiteral("プロジェクトの地図:") + nl + projectMap + nl;
    // Tested for presence, not for content: a playbook that is set but empty still writes its
    // heading. It comes last, after all standing instructions.
    if (playbook)
        text += nl + QStringLiteral("今回の依頼:") + nl + *playbook;
    return text;
}

} // namespace wexly
