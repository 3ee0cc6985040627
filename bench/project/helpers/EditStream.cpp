// SPDX-License-Identifier: GPL-3.0-or-later
// A project model under a stream of agent edits, as an agent at work through the board's
// server gives it: every 50 ms the first note's text becomes the wall-clock time of the edit,
// in milliseconds, until the process is killed. A board without a note gets one first. Prints
// "ready" once the project is loaded.
#include "domain/board/BoardCommand.h"
#include "domain/core/Uuid.h"
#include "models/board/BoardModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace wexly;
    if (argc != 3)
        return 2;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // text measuring needs fonts
    Project project;
    project.rootURL = QString::fromLocal8Bit(argv[1]);
    ProjectLocalStore::setRootOverride(QString::fromLocal8Bit(argv[2]));
    MemoryPreferences preferences;
    Preferences::setStandard(&preferences);
    AppSettings settings(preferences);
    ProjectModel model(project, settings);
    model.boards().load();
    while (model.boards().loadState() == ProjectBoards::LoadState::loading) {
        model.store().waitForPosted();
        QCoreApplication::processEvents();
    }
    BoardModel* board = model.boards().boardModel();
    if (model.boards().loadState() != ProjectBoards::LoadState::loaded)
        return 3;
    if (board->board().nodes.isEmpty()) {
        BoardNode note;
        note.id = newUuid();
        note.kind = NodeKind::note;
        note.frame = Rect(0, 0, 240, 120);
        note.props.insert(QStringLiteral("text"), JSONValue(QStringLiteral("0")));
        if (!board->apply({BoardCommand::create(note)}, Author::human(QStringLiteral("佐藤"))))
            return 4;
    }
    const QUuid note = board->board().nodes.first().id;
    const Author agent = Author::agent(newUuid(), QStringLiteral("claude"));
    QTimer edits;
    QObject::connect(&edits, &QTimer::timeout, [&] {
        JSONObject props;
        props.insert(QStringLiteral("text"), JSONValue(QString::number(QDateTime::currentMSecsSinceEpoch())));
        (void)board->apply({BoardCommand::update(note, props)}, agent);
    });
    edits.start(50);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    return app.exec();
}
