// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/GitMarksLayer.h"

#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "models/board/NodeState.h"
#include "models/project/ProjectSeams.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/design/Appearance.h"
#include "ui/design/Theme.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace wexly {

// Turns the project's git file states into small badges on file cards. Board, state and git
// changes go through rewatch(), which picks the cards whose own state signals should repaint the
// layer; viewport, canvas size and inset changes repaint without picking again. paint() reads the
// status afresh and takes it through badges() to paintBadge(), so no badge list is kept between
// paints.
std::optional<GitFileState> GitMarksLayer::Status::state(const QString& path) const
{
    const auto it = files.constFind(path);
    return it == files.cend() ? std::nullopt : std::optional<GitFileState>(*it);
}

GitMarksLayer::GitMarksLayer(const CanvasContext& context) : CanvasLayer(context), m_watch(this, [this] { changed(); })
{
    BoardModel& board = m_context.board;
    connect(&board, &BoardModel::boardChanged, this, [this] { rewatch(); });
    connect(&board, &BoardModel::statesChanged, this, [this] { rewatch(); });
    const auto repaint = [this] { changed(); };
    connect(&board, &BoardModel::viewportChanged, this, repaint);
    connect(&board, &BoardModel::canvasSizeChanged, this, repaint);
    connect(&board, &BoardModel::contentInsetsChanged, this, repaint);
    connect(&m_context.seams, &ProjectSeams::gitChanged, this, [this] { rewatch(); });
    // Picks up a board and a status that were already there before the signals were connected.
    rewatch();
}

GitMarksLayer::~GitMarksLayer() = default;

void GitMarksLayer::rewatch()
{
    // Without changes to show, no card needs watching.
    const Status now = status(m_context.seams);
    QList<QUuid> cards;
    for (const BoardNode& node : m_context.board.board().nodes) {
        if (now.isRepository && !now.files.isEmpty() && node.kind == NodeKind::fileCard)
            cards.append(node.id);
    }
    // An empty list has to be passed on as well: it drops the connections made while there were
    // changes to show.
    m_watch.watch(m_context.board, cards);
    changed();
}

GitMarksLayer::Status GitMarksLayer::status(const ProjectSeams& seams)
{
    Status out;
    out.isRepository = seams.isGitRepository();
    // Outside a repository the files are not asked for and the map stays empty.
    if (out.isRepository)
        out.files = seams.gitFiles();
    return out;
}

QString GitMarksLayer::letter(GitFileState state)
{
    switch (state) {
    case GitFileState::modified: return QStringLiteral("M");
    case GitFileState::added: return QStringLiteral("A");
    case GitFileState::untracked: return QStringLiteral("U");
    case GitFileState::deleted: return QStringLiteral("D");
    case GitFileState::renamed: return QStringLiteral("R");
    case GitFileState::conflicted: return QStringLiteral("!");
    }
    // A value with no case above gives an empty string, and its badge is a square without a
    // letter.
    return {};
}

QList<GitMarksLayer::Badge> GitMarksLayer::badges(const Status& status, const BoardModel& board)
{
    QList<Badge> out;
    if (!status.isRepository || status.files.isEmpty())
        return out;
    const Rect v = board.visibleScreenRect();
    const QRectF visible(v.origin.x, v.origin.y, v.size.width, v.size.height);
    const CanvasViewport& viewport = board.viewport();
    for (const BoardNode& node : board.board().nodes) {
        if (node.kind != NodeKind::fileCard)
            continue;
        const QStringList paths = node.referencedPaths();
        if (paths.isEmpty())
            continue;
        // Only the first path decides: a card that refers to a.cpp and b.cpp gets no badge when
        // just b.cpp has changed.
        const std::optional<GitFileState> state = status.state(paths.first());
        if (!state)
            continue;
        const NodeState* nodeState = board.state(node.id);
        if (!nodeState)
            continue;
        const std::optional<QRectF> shown = Marks::screenRect(viewport, nodeState->displayFrame());
        // The width is measured on screen, so badges go away while zooming out. At scale 0.25 a
        // card 240 wide is exactly 60 and gets none, while one 241 wide comes to 60.25 and passes.
        if (!shown || !(shown->width() > minimumCardWidth) || !shown->intersects(visible))
            continue;
        // The card's corner becomes the centre of the badge, so three quarters of the square lie
        // outside the card.
        out.append({node.id, shown->topLeft(), *state});
    }
    return out;
}

void GitMarksLayer::paintBadge(QPainter& painter, const Badge& badge, bool dark)
{
    // A centre at (100, 50) gives a square from (92.5, 42.5) to (107.5, 57.5).
    const QRectF box(badge.centre.x() - badgeSize / 2, badge.centre.y() - badgeSize / 2, badgeSize, badgeSize);
    const QColor canvas = Theme::resolve(Theme::canvas(), dark);
    const std::optional<ThemeColor> fill = Theme::gitColor(badge.state);
    painter.setPen(QPen(canvas, 1.5));
    // A state for which the theme has no colour is filled with grey.
    painter.setBrush(fill ? fill->resolved(dark) : QColor(Qt::gray));
    painter.drawRoundedRect(box, 4, 4);
    painter.setFont(Theme::font(9, QFont::Bold, Theme::FontDesign::monospaced));
    painter.setPen(canvas);
    painter.drawText(box, Qt::AlignCenter, letter(badge.state));
}

void GitMarksLayer::paint(QPainter& painter)
{
    const Status now = status(m_context.seams);
    if (!now.isRepository || now.files.isEmpty())
        return;
    const bool dark = Appearance::isDark(&m_context.view);
    // A badge centred just off the view still reaches 7.5 points into it, plus 0.75 of outline.
    // Testing centres against the bare view would make badges vanish at the edge while partly
    // visible.
    const QRectF stage = QRectF(m_context.view.rect()).adjusted(-badgeSize, -badgeSize, badgeSize, badgeSize);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Badge& badge : badges(now, m_context.board)) {
        if (stage.contains(badge.centre))
            paintBadge(painter, badge, dark);
    }
}

} // namespace wexly
