// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/board/Activity.h"
#include "domain/board/BoardCommand.h"
#include "domain/board/BoardError.h"
#include "domain/core/Expected.h"
#include "domain/core/Geometry.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

struct Board;

// How the agents' board tools see the open board.
class BoardToolHost {
public:
    virtual ~BoardToolHost() = default;

    virtual const Board& board() const = 0;
    virtual const QList<QUuid>& selection() const = 0;
    virtual const QString& projectRoot() const = 0;
    virtual const Author& humanAuthor() const = 0;
    virtual const QStringList& excludedPatterns() const = 0;

    virtual Expected<Activity, BoardError> apply(const QList<BoardCommand>& commands, const Author& author,
                                                 const std::optional<QString>& summary,
                                                 std::optional<qint64> expectedVersion, bool animated) = 0;
    // Glides the view to show these nodes.
    virtual void focus(const QList<QUuid>& ids) = 0;
    // What the person sees: the canvas not covered by panels, in board and screen
    // coordinates, and its centre on the board.
    virtual Rect visibleBoardRect() const = 0;
    virtual Rect visibleScreenRect() const = 0;
    virtual Point visibleCenter() const = 0;
    // The editor's unsaved text of a project file, when it has one.
    virtual std::optional<QString> unsavedText(const QString& path) const = 0;
    // Every unsaved editor text, by file path.
    virtual QHash<QString, QString> allUnsavedTexts() const = 0;
};

} // namespace wexly
