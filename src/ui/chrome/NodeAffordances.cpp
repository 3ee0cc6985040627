// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/NodeAffordances.h"

#include "domain/presets/Preset.h"
#include "domain/table/TableSizing.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelSlots.h"
#include "models/board/BoardModelTables.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "services/localization/UIText.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/chrome/ChromeParts.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"

#include <cmath>
#include <memory>

namespace wexly {

namespace {

// These distances are added after the viewport's scale, in screen points, so they look the same at
// every zoom.
constexpr double chipGap = 6;
constexpr double below = 8;
// Measured from the node's edge to the button's centre: with a 20-point button, 16 − 10 leaves 6
// points clear.
constexpr double plusOffset = 16;
constexpr double plusSide = 20;

// The shared test for whether anything shows: null without an interaction, during a gesture, or
// unless exactly one node is selected. sync(), place() and plusCentres() all ask it, so they
// agree.
const NodeState* selectedState(const BoardModel& board)
{
    const CanvasInteraction* interaction = board.interaction();
    if (!interaction || !interaction->isIdle() || board.selection().size() != 1)
        return nullptr;
    return board.state(board.selection().first());
}

// A missing or non-string property gives none.
std::optional<Preset> presetOf(const BoardNode& node)
{
    const JSONValue* name = node.props.find(u"preset");
    return name && name->isString() ? Preset::named(name->string()) : std::nullopt;
}

// Scales board coordinates and then shifts them by the viewport's offset; sizes are only scaled.
// With offset (100, 50) and scale 2, a 30 × 40 rect at (10, 20) becomes 60 × 80 at (120, 90).
Rect screenRect(const BoardModel& board, const Rect& r)
{
    const CanvasViewport& v = board.viewport();
    return {v.offset.width + v.scale * r.origin.x, v.offset.height + v.scale * r.origin.y, v.scale * r.size.width,
            v.scale * r.size.height};
}

} // namespace

// Selection, state, board and gesture changes can alter which buttons exist, so they ask for a
// rebuild. The interaction's signal is connected only here, so it must already be on the board.
NodeAffordances::NodeAffordances(const CanvasContext& context) : CanvasLayer(context)
{
    BoardModel& board = context.board;
    for (auto signal : {&BoardModel::selectionChanged, &BoardModel::statesChanged, &BoardModel::boardChanged})
        QObject::connect(&board, signal, this, [this] { syncLater(); });
    // Panning and zooming change only positions, so the existing buttons are moved at once instead
    // of being rebuilt.
    QObject::connect(&board, &BoardModel::viewportChanged, this, [this] { place(); });
    if (CanvasInteraction* interaction = board.interaction())
        QObject::connect(interaction, &CanvasInteraction::phaseChanged, this, [this] { syncLater(); });
    sync();
}

// The buttons are children of the canvas view, not of this layer, so they would outlive it if not
// deleted here. When the view has already destroyed them the QPointers are null, and deleting null
// does nothing.
NodeAffordances::~NodeAffordances()
{
    clear();
    delete m_handles.data();
}

QList<Button*> NodeAffordances::buttons() const
{
    QList<Button*> out;
    for (const QPointer<Button>& button : m_buttons) {
        if (button)
            out.append(button);
    }
    return out;
}

// Leaves the table grips alone; sync() decides whether they stay.
void NodeAffordances::clear()
{
    for (const QPointer<Button>& button : m_buttons)
        delete button.data();
    m_buttons.clear();
    m_roles.clear();
    m_table = false;
}

void NodeAffordances::sync()
{
    syncDone();
    clear();
    BoardModel& board = m_context.board;
    const NodeState* state = selectedState(board);
    const bool gripped = state && state->node().kind == NodeKind::table && ChromeParts::shared().tableLineHandles;
    // Deleting the widget nulls `m_handles`, so the next test can make new grips in the same pass.
    // Going from one table to another replaces them, while a rebuild for the same table keeps the
    // widget.
    if (m_handles && (!gripped || m_handlesTable != state->node().id))
        delete m_handles.data();
    if (gripped && !m_handles) {
        m_handlesTable = state->node().id;
        m_handles = ChromeParts::shared().tableLineHandles(board, m_handlesTable, &m_context.view);
        if (m_handles) {
            m_handles->show();
            m_handles->raise();
        }
    }
    // Returns only after the steps above, so that losing the selection still removes the old
    // buttons and grips.
    if (!state)
        return;
    const BoardNode& node = state->node();
    const QPointer<BoardModel> model(&board);
    const QUuid id = node.id;
    QWidget* canvas = &m_context.view;
    // The preset is tested before the kind, so a table with a known preset gets chips and no plus
    // buttons, though its grips depend on the kind alone.
    if (const std::optional<Preset> preset = presetOf(node)) {
        for (const Preset::Slot& slot : missingSlots(board, id, *preset)) {
            auto* chip = new Button(canvas);
            chip->setButtonStyle(HoverButtonStyle::shared());
            chip->setText(UIText::l(QStringLiteral("＋ %@"), {UIText::l(slot.placeholder)}));
            chip->setLabelFont(Theme::font(11));
            chip->setLabelColor(Theme::text2());
            chip->setHorizontalPadding(8);
            chip->setShapeHeight(22);
            chip->setLabelFill(Theme::card(), 6);
            chip->setLabelOutline(Theme::line(), 6);
            // Keeps a click from taking the keyboard focus away from where it is.
            chip->setFocusPolicy(Qt::NoFocus);
            chip->setObjectName(QStringLiteral("slot.") + slot.role);
            HoverName::install(chip, UIText::l(QStringLiteral("%@を足す"), {UIText::l(slot.placeholder)}));
            const QString role = slot.role;
            QObject::connect(chip, &QAbstractButton::clicked, chip, [model, role, id] {
                if (model)
                    addSlot(*model, role, id);
            });
            // Both lists grow together, so a role has the same index as its chip.
            m_buttons.append(chip);
            m_roles.append(slot.role);
        }
    } else if (node.kind == NodeKind::table) {
        m_table = true;
        // The column button must come first: plusCentres() gives its points in this order and
        // place() pairs them by index.
        for (const auto& [name, column] : {std::pair{"列を足す", true}, std::pair{"行を足す", false}}) {
            auto* plus = new Button(canvas);
            plus->setButtonStyle(HoverButtonStyle::shared());
            plus->setSymbol(QStringLiteral("plus"));
            plus->setLabelFont(Theme::font(10, QFont::DemiBold));
            plus->setLabelColor(Theme::text());
            plus->setShapeSize({plusSide, plusSide});
            // A radius of half the side turns the square into a circle.
            plus->setLabelFill(Theme::card(), plusSide / 2);
            plus->setLabelOutline(Theme::ink().withOpacity(0.35), plusSide / 2);
            plus->setFocusPolicy(Qt::NoFocus);
            plus->setObjectName(column ? QStringLiteral("addColumn") : QStringLiteral("addRow"));
            HoverName::install(plus, QString::fromUtf8(name));
            const bool addsColumn = column;
            QObject::connect(plus, &QAbstractButton::clicked, plus, [model, id, addsColumn] {
                if (!model)
                    return;
                if (addsColumn)
                    addTableColumn(*model, id, std::nullopt);
                else
                    addTableRow(*model, id, std::nullopt);
            });
            m_buttons.append(plus);
        }
    }
    // Widgets added to a parent that is already visible stay hidden until shown, and raising puts
    // them above their siblings.
    for (Button* button : buttons()) {
        button->adjustSize();
        button->show();
        button->raise();
    }
    place();
}

// The column button is level with the middle of the first row, and the row button with the middle
// of the first column. With the table's right edge at 300 and top at 100 on screen, scale 2 and a
// first row 30 high, the column button is centred at (316, 130).
QList<QPointF> NodeAffordances::plusCentres() const
{
    BoardModel& board = m_context.board;
    const NodeState* state = selectedState(board);
    if (!m_table || !state)
        return {};
    const Rect frame = state->displayFrame();
    const Rect r = screenRect(board, frame);
    const Rect first = TableMetrics::rect(0, 0, state->node().props, frame.width());
    const double scale = board.viewport().scale;
    return {QPointF(r.maxX() + plusOffset, r.minY() + scale * first.height() / 2),
            QPointF(r.minX() + scale * first.width() / 2, r.maxY() + plusOffset)};
}

// Moves the buttons that exist and never creates or removes any; with no eligible node they stay
// where they are.
void NodeAffordances::place()
{
    BoardModel& board = m_context.board;
    const NodeState* state = selectedState(board);
    const QList<Button*> shown = buttons();
    if (!state || shown.isEmpty())
        return;
    if (m_table) {
        const QList<QPointF> centres = plusCentres();
        for (qsizetype i = 0; i < shown.size() && i < centres.size(); ++i) {
            const QSize size = shown[i]->sizeHint();
            shown[i]->setGeometry(QRect(QPoint(int(std::lround(centres[i].x() - size.width() / 2.0)),
                                               int(std::lround(centres[i].y() - size.height() / 2.0))),
                                        size));
        }
        return;
    }
    // Chips run rightwards from the node's left edge. With that edge at 40 and a first chip 70
    // wide, the second starts at 40 + 70 + 6 = 116.
    const Rect r = screenRect(board, state->displayFrame());
    double x = r.minX();
    const double y = r.maxY() + below;
    for (Button* chip : shown) {
        const QSize size = chip->sizeHint();
        // Rounding a NaN or infinity gives no usable integer, so placing stops. `x` is tested for
        // each chip because it grows along the row.
        if (!std::isfinite(x) || !std::isfinite(y))
            return;
        chip->setGeometry(QRect(QPoint(int(std::lround(x)), int(std::lround(y))), size));
        x += size.width() + chipGap;
    }
}

} // namespace wexly
