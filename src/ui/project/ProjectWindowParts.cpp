// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectWindowParts.h"

#include <QtWidgets/QWidget>

namespace wexly {

QWidget* ProjectWindowParts::make(Piece piece, QWidget* parent, bool)
{
    auto* placeholder = new QWidget(parent);
    placeholder->setObjectName(name(piece));
    return placeholder;
}

QString ProjectWindowParts::name(Piece piece)
{
    switch (piece) {
    case Piece::canvas: return QStringLiteral("canvas");
    case Piece::editor: return QStringLiteral("editor");
    case Piece::navigator: return QStringLiteral("navigator");
    case Piece::sessionsPanel: return QStringLiteral("sessionsPanel");
    case Piece::terminalPanel: return QStringLiteral("terminalPanel");
    case Piece::slideShow: return QStringLiteral("slideShow");
    case Piece::palette: return QStringLiteral("palette");
    case Piece::morphGhost: return QStringLiteral("morphGhost");
    case Piece::fileDropBadge: return QStringLiteral("fileDropBadge");
    case Piece::updateBand: return QStringLiteral("updateBand");
    case Piece::activityEdge: return QStringLiteral("activityEdge");
    case Piece::workingDot: return QStringLiteral("workingDot");
    case Piece::settingsSheet: return QStringLiteral("settingsSheet");
    case Piece::tourButton: return QStringLiteral("tourButton");
    case Piece::commentsTray: return QStringLiteral("commentsTray");
    case Piece::terminalToggle: return QStringLiteral("terminalToggle");
    }
    return {};
}

SessionActivity sessionActivity(const QList<SessionState>& states)
{
    const bool running = states.contains(SessionState::running);
    const bool busy = running || states.contains(SessionState::waiting);
    return {busy, busy && !running};
}

} // namespace wexly
