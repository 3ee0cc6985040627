// SPDX-License-Identifier: GPL-3.0-or-later
// A project model that edits, creates, switches and deletes boards in a loop until it is
// killed; the crash test kills it at random moments and opens what it left.

#include "models/board/BoardModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/platform/Clock.h"
#include "services/platform/FakeClock.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRandomGenerator>

#include <cstdio>

using namespace wexly;

// Drives a real project model with random board operations, taking the project folder, the local
// store's root and the random seed as arguments. It waits for the boards to load, says it is
// ready, then on each step picks one operation by a roll, moves the fake clock forward and runs
// the event loop. Nothing ends that loop from inside.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    Project project;
    project.rootURL = QString::fromLocal8Bit(argv[1]);
    ProjectLocalStore::setRootOverride(QString::fromLocal8Bit(argv[2]));
    QRandomGenerator random(QByteArray(argv[3]).toUInt());
    // Time runs fast: saves fall due within a few turns of the loop.
    FakeClock clock;
    SharedClockScope scope(clock);
    MemoryPreferences preferences;
    Preferences::setStandard(&preferences);
    AppSettings settings(preferences);
    ProjectModel model(project, settings);
    model.boards().load();
    // Loading needs both halves: posted store work has to finish, and its results may arrive
    // through the event loop, so the state is read again after each pass.
    while (model.boards().loadState() == ProjectBoards::LoadState::loading) {
        model.store().waitForPosted();
        QCoreApplication::processEvents();
    }
    if (model.boards().loadState() != ProjectBoards::LoadState::loaded)
        return 3;
    // Comes after a successful load, so a reader that waits for this line does not kill the
    // process while it is still loading.
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    const Author person = Author::human(QStringLiteral("佐藤"));
    for (quint64 step = 0;; ++step) {
        const quint32 roll = random.bounded(100);
        const QList<Board>& boards = model.boards().list();
        // Rolls 0 to 69 add a node. The size limits make some rolls fall through: 74 with six
        // boards switches instead of creating, and 92 with a single board renames instead of
        // deleting, so the last board is kept. Rolls 98 and 99 only let time pass.
        if (roll < 70) {
            BoardNode node;
            node.id = QUuid::createUuid();
            node.frame = Rect{Point{double(step % 2000), double(roll)}, Size{120, 96}};
            node.props.insert(QStringLiteral("text"), JSONValue(QStringLiteral("step %1").arg(step)));
            node.author = person;
            // Only its writes matter here.
            (void)model.boards().boardModel()->apply({BoardCommand::create(node)}, person);
        } else if (roll < 78 && boards.size() < 6) {
            // Odd rolls (71, 73, 75, 77) make a free board, even ones a structure board.
            model.boards().createBoard(roll % 2 ? BoardKind::free : BoardKind::structure);
        } else if (roll < 90) {
            model.boards().switchBoard(boards[random.bounded(int(boards.size()))].id);
        } else if (roll < 96 && boards.size() > 1) {
            model.boards().deleteBoard(boards[random.bounded(int(boards.size()))].id);
        } else if (roll < 98) {
            model.boards().renameBoard(boards[random.bounded(int(boards.size()))].id,
                                       QStringLiteral("名前 %1").arg(step));
        }
        // Moves by 0 to 499, so the operations land at varying distances from a due save; the
        // event loop then gets its turn.
        clock.advance(random.bounded(500));
        QCoreApplication::processEvents();
    }
}
