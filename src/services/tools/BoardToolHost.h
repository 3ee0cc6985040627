// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/board/Activity.h"
#include "domain/board/BoardCommand.h"
#include "domain/board/BoardError.h"
#include "domain/core/Expected.h"
#include "domain/core/Geometry.h"
#include "domain/session/FileChange.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <functional>
#include <optional>

namespace wexly {

struct Board;
struct SlideRenderKey;
class SlideRenderOutputs;

// What placing a PDF put on the board, and the activity that did it.
struct PlacedPDF {
    QUuid id;
    std::optional<QUuid> activityID;
    friend bool operator==(const PlacedPDF&, const PlacedPDF&) = default;
};

// How the agents' board tools see the open board. The board editing model implements it;
// the tools below the models reach the board only through it.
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

    // Writes an agent's change of a project file; the error's text when it fails.
    virtual Expected<void, QString> writeProjectFile(const FileChange& change) = 0;
    // Changes the board's comment threads in place (outside commands and undo) and reports
    // the board through the change callback when `edit` says it changed something.
    virtual bool changeComments(const std::function<bool(Board&)>& edit) = 0;
    // Places a project PDF (`as`: "auto", "deck" or "pages") centred on the point; the placed
    // frame or picture and the activity that placed it.
    virtual std::optional<PlacedPDF> placePDF(const QString& path, const QString& as, Point at,
                                              const Author& author) = 0;
    // The finished pictures of the shared slide renderer; none while no renderer runs.
    virtual const SlideRenderOutputs* slideRenderOutputs() const = 0;
    // Asks, without urgency, for the picture of a slide that has none yet.
    virtual void queueSlideRender(const SlideRenderKey& key) = 0;
};

} // namespace wexly
