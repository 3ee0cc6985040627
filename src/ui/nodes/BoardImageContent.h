// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The pictures that image nodes and picture slides show, over the board image cache: a
// project path resolved inside the project root (or refused), the sharpest cached picture
// for a size, and a background load when there is none, announced by `loaded()` so that the
// node layers draw again. Main thread only.

#include "domain/core/IdHash.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <optional>

namespace wexly {

class BoardImageContent final : public QObject {
    Q_OBJECT

public:
    static BoardImageContent& shared();

    // The absolute path of a project path, or nothing when it leads outside the root;
    // remembered per root and path.
    std::optional<QString> resolve(const QString& path, const QString& root);

    enum class Status { shown, loading, missing };
    struct Picture {
        Status status = Status::missing;
        QImage image;
    };
    // The picture of a node now: a cached one, else a load is started (for the node id, so
    // that a result for an older key than the node's newest is dropped).
    Picture picture(const QUuid& id, const std::optional<QString>& file, std::optional<qint64> page, double pixels);

    // Forgets the remembered paths and failures (files changed on disk).
    void reset();

signals:
    void loaded();

private:
    BoardImageContent() = default;
    QHash<QString, std::optional<QString>> m_resolved;
    QHash<QString, bool> m_failed;       // key → the load found nothing
    IdMap<QString> m_newest;             // node → the key it asked for last
    QHash<QString, bool> m_pending;
};

} // namespace wexly
