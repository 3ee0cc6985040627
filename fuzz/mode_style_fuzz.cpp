// SPDX-License-Identifier: GPL-3.0-or-later
// The mode overlay and the colour controls over outside input, offscreen: the bytes as a
// board file whose diagram frames are hovered cell by cell and point by point, with drops
// aimed at each, the overlay's buttons, hints and drop labels derived and painted; as a
// style object whose paints the colour well describes and whose numbers the appearance
// panel labels, and as the styles of a whole selection that the panel and the spacing menu
// read; and as text typed into the colour code field and an entity row's type part. Nothing
// crashes or hangs.
#include "CanvasFuzzStage.h"

#include "domain/board/BoardFile.h"
#include "domain/content/NodeStyle.h"
#include "domain/diagrams/DiagramQueries.h"
#include "domain/icons/IconLibrary.h"
#include "domain/json/JSONValue.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelStyleChanges.h"
#include "models/board/CanvasInteraction.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/modes/EntityTypeChips.h"
#include "ui/modes/ModeAffordances.h"
#include "ui/design/PopUpMenu.h"
#include "ui/style/AppearancePanel.h"
#include "ui/style/ArrangementControl.h"
#include "ui/style/IconPicker.h"
#include "ui/style/StyleColorWell.h"
#include "ui/style/TextSpacingMenu.h"

#include <QtCore/QByteArray>
#include <QtWidgets/QLineEdit>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <memory>

namespace mode_style_fuzz {

using namespace wexly;

namespace {

fuzz::CanvasStage* stage = nullptr;

// Enough to reach every case; more only slows each input down.
constexpr qsizetype maximumFrames = 8;
constexpr qsizetype maximumTargets = 24;

void derive(BoardModel& board)
{
    (void)ModeAffordances::quickAdds(board);
    (void)ModeAffordances::quickAddLabel(board);
    (void)ModeAffordances::keyboardHint(board);
    if (const CanvasInteraction* interaction = board.interaction(); interaction && interaction->modeDrop())
        (void)ModeAffordances::dropHint(board, *interaction->modeDrop());
    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    if (auto* layer = stage->view->layer(BoardCanvasView::Slot::modeAffordances))
        layer->paint(painter);
}

} // namespace

int initialize(int* argc, char*** argv)
{
    stage = &fuzz::startCanvasStage(argc, argv, 900, 600);
    return 0;
}

int testOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    (void)StyleColorGrid::parseCode(text);
    (void)EntityTypeChips::choose(text);
    (void)EntityTypeChips::typeFor(QStringLiteral("int"), text);
    {
        IconPickerPanel icons(text.left(64), QString(), [](const QString& query) { return IconLibrary::search(query, IconPickerPanel::limit); },
                              {}, {});
        icons.field()->setText(text);
        (void)icons.shown();
    }

    if (const auto json = JSONValue::parse(bytes)) {
        const NodeStyle style(&*json);
        (void)StyleColorWell::describe(style.fill);
        if (style.stroke)
            (void)StyleColorWell::describe(NodeStyle::Paint{NodeStyle::Paint::Color{style.stroke->color}});
        (void)StyleColorGrid::current(style.fill);
        (void)shadowPresetOf(style, true);
        (void)shadowPresetOf(style, false);
        (void)AppearancePanel::opacityLabel(style.opacity.value_or(1) * 100);
        if (style.radius)
            (void)AppearancePanel::radiusLabel(style.radius->topLeft);
        if (style.stroke)
            (void)AppearancePanel::number(style.stroke->width);
    }

    auto read = readBoard(bytes);
    if (!read || read.value().nodes.size() > 400 || read.value().edges.size() > 800)
        return 0;
    BoardModel& board = *stage->model->boards().boardModel();
    CanvasInteraction& interaction = *board.interaction();
    board.select(QList<QUuid>{});
    interaction.setLaneHover(std::nullopt);
    interaction.setTimeHover(std::nullopt);
    interaction.setModeDrop(std::nullopt);
    board.setBoard(read.value());
    board.rebuildStates();
    board.setCanvasSize(Size{900, 600});
    board.fitAll();
    QCoreApplication::processEvents();
    // The appearance panel's values and the spacing menu's marks over every item's style.
    board.select(board.orderedIDs());
    (void)AppearancePanel::values(board);
    (void)TextSpacingMenu::items(board);
    const QList<QUuid> frames = board.modeFrameIDs();
    for (qsizetype f = 0; f < frames.size() && f < maximumFrames; ++f) {
        const BoardNode* frame = board.board().node(frames[f]);
        if (!frame)
            continue;
        board.select(QList<QUuid>{frame->id});
        qsizetype targets = 0;
        for (const LaneCellRect& cell : laneCellRects(board.board(), *frame)) {
            if (++targets > maximumTargets)
                break;
            interaction.setLaneHover(CanvasInteraction::LaneHover{frame->id, cell.cell});
            interaction.setModeDrop(ModeDrop::lane(frame->id, cell.cell));
            derive(board);
        }
        for (const TimePointColumn& column : timelineColumns(board.board(), *frame)) {
            if (++targets > 2 * maximumTargets)
                break;
            interaction.setTimeHover(CanvasInteraction::TimeHover{frame->id, column.label});
            interaction.setModeDrop(ModeDrop::point(frame->id, column.label));
            derive(board);
        }
        QCoreApplication::processEvents();
    }
    for (qsizetype i = 0; i < board.board().edges.size() && i < maximumTargets; ++i) {
        interaction.setModeDrop(ModeDrop::flowInsert(board.board().edges[i].id));
        derive(board);
    }
    interaction.setModeDrop(std::nullopt);
    interaction.setLaneHover(std::nullopt);
    interaction.setTimeHover(std::nullopt);

    // The arrangement popover over the first nodes: every choice hovered, its preview dropped.
    QList<QUuid> some;
    for (qsizetype i = 0; i < board.board().nodes.size() && some.size() < 40; ++i)
        some.append(board.board().nodes[i].id);
    board.select(some);
    {
        ArrangementPanel arrangement(board);
        for (const BoardArrangement a : BoardArrangement::allCases())
            arrangement.hover(a);
        arrangement.hover(std::nullopt);
    }
    board.setArrangementPreview({});
    QCoreApplication::processEvents();
    return 0;
}

} // namespace mode_style_fuzz
