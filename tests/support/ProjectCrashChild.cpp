// SPDX-License-Identifier: GPL-3.0-or-later
// Saves a board, its undo file and its versions in a loop until it is killed; the crash
// test kills it in the middle of a save and checks what it left.

#include "services/project/BoardHistoryStore.h"
#include "services/project/ProjectLocalStore.h"
#include "services/project/ProjectStore.h"

#include <QtCore/QCoreApplication>

#include <cstdio>

using namespace wexly;

// Builds one board of 200 nodes for the project folder in the first argument, then rewrites it
// round after round from the number in the third; the second is the root for the local store. The
// round goes into the board's version, one node's properties and the undo summary, so files left
// by a kill can be matched to each other. Within a round the board is saved first, then its undo
// file, then a history version.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const Project project{QString::fromLocal8Bit(argv[1])};
    ProjectLocalStore::setRootOverride(QString::fromLocal8Bit(argv[2]));
    const qint64 start = QByteArray(argv[3]).toLongLong();
    ProjectStore store(project);
    const ProjectLocalStore local(project.rootURL);
    const BoardHistoryStore history(project.rootURL);
    Board board;
    board.id = QUuid::fromString(QStringLiteral("0000000c-0000-4000-8000-000000000000"));
    board.name = QStringLiteral("crash");
    for (int i = 0; i < 200; ++i) {
        BoardNode node;
        node.id = QUuid::createUuid();
        node.frame = Rect{Point{double(i), 0}, Size{100, 80}};
        node.props.insert(QStringLiteral("text"), JSONValue(QStringLiteral("node %1 with some text to write").arg(i)));
        node.author = Author::human(QStringLiteral("佐藤"));
        board.nodes.append(node);
    }
    for (qint64 round = start;; ++round) {
        board.version = round;
        // Round 405 marks node 5 (405 % 200); the starting round must not be negative, as the
        // remainder could then be a negative index.
        board.nodes[int(round % board.nodes.size())].props.insert(QStringLiteral("round"), JSONValue(round));
        UndoFile undo;
        // Taken after the version and the node have changed, so it describes the board saved
        // below.
        undo.fingerprint = BoardFingerprint(board);
        Activity activity;
        activity.summary = QStringLiteral("round %1").arg(round);
        activity.author = Author::human(QStringLiteral("佐藤"));
        undo.activities = {activity};
        if (!store.save(board).hasValue())
            return 3;
        local.saveUndo(undo, board.id);
        history.save(board, BoardVersion::Kind::beforeAgent, std::nullopt, Date{double(round)});
        // Printed once all three saves have run, and flushed because stdout to a pipe is buffered.
        if (round == start) {
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
        }
    }
}
