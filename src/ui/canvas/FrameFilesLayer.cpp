// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/FrameFilesLayer.h"

#include "domain/board/BoardLookup.h"
#include "domain/content/FrameLabel.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelFiles.h"
#include "models/board/BoardModelHost.h"
#include "models/board/NodeState.h"
#include "services/localization/UIText.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/FileChip.h"
#include "ui/canvas/FrameLabelView.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"

#include <QtCore/QHash>
#include <QtCore/QMetaObject>
#include <QtGui/QFontMetricsF>

#include <cmath>

namespace wexly {

namespace {

// Keeps a row of chip widgets above the top right corner of each frame in view that has attached
// files and room for them. sync() asks m_places for the frames near the visible area, fits as many
// file chips as the width beside the title tab allows, and gathers the rest in an overflow chip. A
// row whose paths and fitting count are unchanged is carried over from m_rows, and the others are
// dropped. Viewport and canvas size changes sync at once, while board edits and frame moves go
// through syncLater().
FileChip::Look chipLook(const QString& symbol, double padding)
{
    FileChip::Look look;
    look.symbol = symbol;
    look.symbolSize = 9.5;
    look.textFont = Theme::font(10.5, QFont::Medium);
    look.color = Theme::text2();
    look.spacing = 3;
    look.padding = padding;
    look.height = 18;
    look.fill = Theme::ink();
    look.fillOpacity = 0.08;
    return look;
}

// Shared by all layers. The key is the cut name alone, so the widths hold only for the one font
// chipWidth measures with.
QHash<QString, double>& measuredNames()
{
    static QHash<QString, double> widths;
    return widths;
}

} // namespace

FrameFilesLayer::FrameFilesLayer(const CanvasContext& context)
    : CanvasLayer(context),
      m_watch(*this, {&NodeState::nodeChanged, &NodeState::dragOffsetChanged, &NodeState::previewFrameChanged},
              [this](const QUuid&) {
                  m_places.reset();
                  syncLater();
              }),
      m_content(context.board.board())
{
    BoardModel& board = m_context.board;
    const auto watchFrames = [this] {
        // Noted together with the watch, so that a board change sets up the watch again only when
        // the generation has moved on.
        m_watchedKinds = m_context.board.kindsGeneration();
        m_watch.watch(m_context.board, m_context.board.frameIDs());
    };
    const auto rewatch = [this, watchFrames] {
        m_places.reset();
        watchFrames();
        syncLater();
    };
    // The view a zoom settled at, stored with the board, moves no frame; an edit that touched no
    // frame keeps the places and the watch.
    connect(&board, &BoardModel::boardChanged, this, [this, watchFrames] {
        if (!m_content.changed(m_context.board.board()))
            return;
        m_places.boardChanged();
        if (m_context.board.kindsGeneration() != m_watchedKinds)
            watchFrames();
        syncLater();
    });
    connect(&board, &BoardModel::statesChanged, this, rewatch);
    connect(&board, &BoardModel::orderedIDsChanged, this, rewatch);
    // Synced at once, not later, so that the chips do not trail behind the canvas during a pan or
    // zoom.
    connect(&board, &BoardModel::viewportChanged, this, [this] { sync(); });
    connect(&board, &BoardModel::canvasSizeChanged, this, [this] { sync(); });
    watchFrames();
    sync();
}

FrameFilesLayer::~FrameFilesLayer()
{
    // The chips are children of the view, not of this layer, and their slots and menus capture the
    // layer, so they must go with it.
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it)
        dropRow(it.value());
}

QString FrameFilesLayer::fileName(const QString& path)
{
    // A path without a slash is its own name, and one that ends in a slash gives an empty name.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

double FrameFilesLayer::chipWidth(const QString& path)
{
    const QString name = fileName(path).left(nameLimit);
    QHash<QString, double>& widths = measuredNames();
    auto it = widths.constFind(name);
    if (it == widths.constEnd()) {
        const double width = std::ceil(QFontMetricsF(Theme::font(10.5, QFont::Medium)).horizontalAdvance(name));
        // Emptied before the insert, so the iterator used below stays valid. The table never holds
        // more than 501 names.
        if (widths.size() > 500)
            widths.clear();
        it = widths.insert(name, width);
    }
    // The 30 covers what chip() puts around the text: 14 of padding, 9.5 of symbol and 3 of
    // spacing, 26.5 in all. It must not fall below that sum if the look changes.
    return *it + 30;
}

int FrameFilesLayer::fittingCount(const QStringList& paths, double available)
{
    const qsizetype count = paths.size();
    double sum = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const double width = chipWidth(paths[i]);
        // Each file but the last must leave 34 for an overflow chip. Three files of width 80 in
        // 200: the first needs 114, the second 84 + 80 + 34 = 198, the third 168 + 80 = 248, so 2
        // fit.
        const double reserve = i < count - 1 ? 34 : 0;
        // Also stops for an available width that is not a number.
        if (!(available >= sum + width + reserve))
            return int(i);
        sum += width + 4;
    }
    return int(count);
}

void FrameFilesLayer::open(const QString& path) const
{
    m_context.board.host().onOpenFile(path);
}

QList<PopUpItem> FrameFilesLayer::chipMenu(const QString& path, const QUuid& frame) const
{
    // The actions capture the board and not the layer or the chip, so they still work when a sync
    // has dropped the chip meanwhile.
    BoardModel* board = &m_context.board;
    return {PopUpItem::action(UIText::l(QStringLiteral("開く")),
                              [board, path] { board->host().onOpenFile(path); }),
            PopUpItem::action(UIText::l(QStringLiteral("外す")), false, true,
                              [board, path, frame] { detachFile(*board, path, frame); })};
}

QList<PopUpItem> FrameFilesLayer::overflowMenu(const QStringList& paths) const
{
    BoardModel* board = &m_context.board;
    QList<PopUpItem> items;
    items.reserve(paths.size());
    for (const QString& path : paths)
        items.append(
            PopUpItem::action(fileName(path).left(nameLimit), [board, path] { board->host().onOpenFile(path); }));
    return items;
}

FileChip* FrameFilesLayer::chip(const QString& path, const QUuid& frame)
{
    auto* chip = new FileChip(&m_context.view);
    chip->setObjectName(QStringLiteral("frameFileChip"));
    FileChip::Look look = chipLook(QStringLiteral("doc.text"), 7);
    look.hoverHighlight = true;
    chip->setLook(look);
    chip->setLabel(fileName(path));
    HoverName::install(chip, path.left(nameLimit));
    // Comes after setLabel, which sets the file name alone as the accessible name.
    chip->setAccessibleName(path.left(nameLimit));
    connect(chip, &QAbstractButton::clicked, this, [this, path] { open(path); });
    chip->setMenu([this, path, frame] { return chipMenu(path, frame); }, false);
    return chip;
}

FileChip* FrameFilesLayer::overflow(const QStringList& paths, const QString& title, bool symbol)
{
    auto* chip = new FileChip(&m_context.view);
    chip->setObjectName(QStringLiteral("frameFilesOverflow"));
    chip->setLook(chipLook(symbol ? QStringLiteral("paperclip") : QString(), 6));
    chip->setLabel(title);
    // The menu holds its own copy of the paths, so a chip is right only for the list it was made
    // with; sync() remakes the row when the paths differ.
    chip->setMenu([this, paths] { return overflowMenu(paths); }, true);
    return chip;
}

QList<FileChip*> FrameFilesLayer::row(const QUuid& frame) const
{
    QList<FileChip*> out;
    const auto it = m_rows.constFind(frame);
    if (it == m_rows.constEnd())
        return out;
    // An entry is null when its chip has been deleted elsewhere.
    for (const QPointer<FileChip>& chip : it->chips)
        out.append(chip.data());
    return out;
}

void FrameFilesLayer::dropRow(Row& row)
{
    // A chip may go while handling its own click (opening a file can move the view).
    for (const QPointer<FileChip>& chip : std::as_const(row.chips)) {
        if (chip) {
            // Deletion waits for the event loop; until then the chip is hidden and its signals
            // reach nobody, its own click menu included.
            chip->disconnect();
            chip->hide();
            chip->deleteLater();
        }
    }
    row.chips.clear();
}

void FrameFilesLayer::sync()
{
    syncDone();
    BoardModel& board = m_context.board;
    const CanvasViewport viewport = board.viewport();
    const double s = viewport.scale;
    IdMap<Row> next;
    QList<QUuid> order;
    const Rect visible = board.canvasBoardRect().insetBy(-40, -40);
    // Below 0.36 the group titles take over, and nothing but the viewport is read.
    const bool shown = std::isfinite(s) && s >= 0.36 && visible.isFinite() && std::isfinite(viewport.offset.width) &&
                       std::isfinite(viewport.offset.height);
    if (shown) {
        for (const QUuid& id : m_places.meeting(board, visible)) {
            const NodeState* state = board.state(id);
            // A second row for the same id would replace the first in `next` and leave that row's
            // chips on the view with no owner to drop them.
            if (!state || next.contains(id))
                continue;
            const BoardNode& node = state->node();
            if (node.kind != NodeKind::frame)
                continue;
            // Tested again with the display frame, because the row is placed by that one.
            const Rect display = state->displayFrame();
            if (!display.isFinite() || !display.intersects(visible))
                continue;
            const QStringList paths = attachedFiles(node);
            if (paths.isEmpty())
                continue;
            const Rect screen(display.minX() * s + viewport.offset.width, display.minY() * s + viewport.offset.height,
                              display.width() * s, display.height() * s);
            const double k = FrameLabel::scale(node, s);
            const BoardNode sized = FrameLabelView::measured(node);
            // The label gets a box 100000 wide in place of the frame's width, so a narrow frame
            // does not limit the measured tab.
            const double tab =
                k > 0 ? FrameLabel::screenRect(sized, Rect(screen.minX(), screen.minY(), 100000, screen.height()), k).width()
                      : 0;
            const double available = screen.width() - tab - 12;
            const int fitting = fittingCount(paths, available);
            // With no file chip fitting, a single chip with the count is still shown from 44
            // points on; below that the frame gets no row.
            if (fitting == 0 && available < 44)
                continue;

            Row row;
            auto old = m_rows.find(id);
            if (old != m_rows.end() && old->paths == paths && old->fitting == fitting) {
                row = std::move(old.value());
                // Taken out of m_rows, or the loop at the end would drop the chips just carried
                // over. Keeping the widgets also keeps their hover and press state while the view
                // moves.
                m_rows.erase(old);
            } else {
                row.paths = paths;
                row.fitting = fitting;
                for (int i = 0; i < fitting; ++i)
                    row.chips.append(chip(paths[i], id));
                // Five files of which two fit give two chips and "+3", whose menu lists the last
                // three. If none fits, one chip shows "5" and lists them all.
                const int rest = int(paths.size()) - fitting;
                if (fitting > 0 && rest > 0) {
                    FileChip* more = overflow(paths.mid(fitting), QStringLiteral("+") + QString::number(rest), false);
                    HoverName::install(more, UIText::l(QStringLiteral("ほか %lld 件"), {qint64(rest)}));
                    row.chips.append(more);
                } else if (fitting == 0) {
                    FileChip* all = overflow(paths, QString::number(paths.size()), true);
                    HoverName::install(all, UIText::l(QStringLiteral("付けたファイル %lld 件"), {qint64(paths.size())}));
                    row.chips.append(all);
                }
            }
            // The row keeps its natural size, right edge on the frame's right edge, centred 13
            // points above its top edge.
            double width = -4;
            // The start at -4 cancels the gap after the last chip: widths 80, 80 and 30 give -4 +
            // 84 + 84 + 34 = 198.
            for (const QPointer<FileChip>& each : std::as_const(row.chips))
                width += std::ceil(each->naturalWidth()) + 4;
            const double box = std::max(screen.width(), 10.0);
            // For a frame at least 10 wide, midX plus half the box is its right edge: with the
            // edge at 400 and a row of 198, the first chip starts at 202.
            double x = screen.midX() + box / 2 - width;
            // 13 up to the row's centre, then 9 more for half the chip height of 18.
            const double top = screen.minY() - 13 - 9;
            for (const QPointer<FileChip>& each : std::as_const(row.chips)) {
                const int w = int(std::ceil(each->naturalWidth()));
                each->setGeometry(int(std::lround(x)), int(std::lround(top)), w, 18);
                each->show();
                each->raise();
                x += w + 4;
            }
            order.append(id);
            next.insert(id, std::move(row));
        }
    }
    // What is left belongs to frames that are gone, out of view, without files or without room, or
    // whose row was remade. Below the zoom limit `next` is empty, so every row goes.
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it)
        dropRow(it.value());
    m_rows = std::move(next);
    m_order = std::move(order);
}

// The chips are child widgets that paint themselves, so the layer's own pass has nothing to draw.
void FrameFilesLayer::paint(QPainter&) {}

} // namespace wexly
