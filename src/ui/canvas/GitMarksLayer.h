// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Git badges on file cards: one letter for the kind of pending change of the card's file, on
// a small square at the card's top left corner.

#include "models/git/GitFileState.h"
#include "ui/canvas/CanvasLayer.h"
#include "ui/canvas/MarksSupport.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class BoardModel;

class GitMarksLayer final : public CanvasLayer {
public:
    // The project's git state as the badges need it.
    struct Status {
        bool isRepository = false;
        QHash<QString, GitFileState> files; // project-relative path → state
        std::optional<GitFileState> state(const QString& path) const;
    };
    struct Badge {
        QUuid id;
        QPointF centre; // canvas points
        GitFileState state = GitFileState::modified;
        friend bool operator==(const Badge&, const Badge&) = default;
    };

    explicit GitMarksLayer(const CanvasContext& context);
    ~GitMarksLayer() override;

    void paint(QPainter& painter) override;

    // The status the project holds now.
    static Status status(const ProjectSeams& seams);
    // The badges of the board's file cards, in board order.
    static QList<Badge> badges(const Status& status, const BoardModel& board);
    static QString letter(GitFileState state);
    static constexpr double badgeSize = 15;
    // A card this wide on screen or narrower carries no badge.
    static constexpr double minimumCardWidth = 60;
    // Paints one badge; shared with the picture tests.
    static void paintBadge(QPainter& painter, const Badge& badge, bool dark);

private:
    void rewatch();

    StateWatch m_watch;
};

} // namespace wexly
