// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Project files and the board: files attached to plain frames, and the agents' writes of
// project files, which never leave the project.

#include "domain/core/Expected.h"
#include "domain/session/FileChange.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

namespace wexly {

class BoardModel;

// The error for a path that leads outside the project.
struct OutsideProject {
    QString path;
    QString message() const;
    friend bool operator==(const OutsideProject&, const OutsideProject&) = default;
};

// Plain frames only: no preset, no preset part or group, no deck, no slide.
bool acceptsFiles(const BoardModel& model, const QUuid& id);
QStringList files(const BoardModel& model, const QUuid& id);
void attachFiles(BoardModel& model, const QStringList& paths, const QUuid& id);
void detachFile(BoardModel& model, const QString& path, const QUuid& id);

// Writes an agent's change through the installed writer, or itself: inside the project
// only, through the resolved folder (made one level at a time), never through a link.
// The error message when it fails.
Expected<void, QString> writeProjectFile(BoardModel& model, const FileChange& change);

} // namespace wexly
