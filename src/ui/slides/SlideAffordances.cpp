// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/slides/SlideAffordances.h"

#include "domain/board/BoardLookup.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelDecks.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "services/localization/UIText.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/design/Button.h"
#include "ui/design/ButtonStyle.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"

#include <cmath>

namespace wexly {

namespace {

// The one selected slide, unless an edit in place other than its own frame's is open.
const NodeState* shownSlide(const BoardModel& board)
{
    // An empty selection and one of several items both end here, so first() below is only reached
    // with exactly one ID. The pointer returned belongs to the board and is used within the same
    // sync(), not kept.
    if (board.selection().size() != 1)
        return nullptr;
    const NodeState* state = board.state(board.selection().first());
    if (!state || !isSlide(state->node()))
        return nullptr;
    const CanvasInteraction* interaction = board.interaction();
    if (interaction && interaction->isEditing() && interaction->editingID() != state->node().id)
        return nullptr;
    return state;
}

} // namespace

SlideAffordances::SlideAffordances(const CanvasContext& context) : CanvasLayer(context)
{
    BoardModel& board = context.board;
    for (auto signal : {&BoardModel::selectionChanged, &BoardModel::statesChanged, &BoardModel::boardChanged,
                        &BoardModel::viewportChanged})
        connect(&board, signal, this, [this] { syncLater(); });
    if (CanvasInteraction* interaction = board.interaction()) {
        connect(interaction, &CanvasInteraction::isEditingChanged, this, [this] { syncLater(); });
        connect(interaction, &CanvasInteraction::editingIDChanged, this, [this] { syncLater(); });
    }
    // Run directly as well as from the signals, so a slide already selected when the layer is made
    // gets its button.
    sync();
}

// The button is a child of the view, not of this layer, so it has to be deleted here. If the view
// destroyed it first, the QPointer is null and the delete does nothing.
SlideAffordances::~SlideAffordances() { delete m_button.data(); }

Button* SlideAffordances::button() const { return m_button; }

// Brings the button in line with the board: removed when no slide qualifies, built on first need,
// and otherwise only moved.
void SlideAffordances::sync()
{
    syncDone();
    BoardModel& board = m_context.board;
    const NodeState* state = shownSlide(board);
    if (!state) {
        // Deleting clears the QPointer, so button() returns null and the next qualifying slide
        // builds a new one.
        delete m_button.data();
        return;
    }
    if (!m_button) {
        auto* plus = new Button(&m_context.view);
        plus->setButtonStyle(HoverButtonStyle::shared());
        plus->setSymbol(QStringLiteral("plus"));
        plus->setLabelFont(Theme::font(12, QFont::DemiBold));
        plus->setLabelColor(Theme::text());
        plus->setShapeSize({side, side});
        // A radius of half the side, 14 of 28, makes the square a circle.
        plus->setLabelFill(Theme::card(), side / 2);
        plus->setLabelOutline(Theme::pillLine(), side / 2);
        // A click leaves the keyboard focus where it was.
        plus->setFocusPolicy(Qt::NoFocus);
        plus->setObjectName(QStringLiteral("slide.addNext"));
        plus->setAccessibleName(UIText::l(QStringLiteral("次のスライドを足す")));
        HoverName::install(plus, UIText::l(QStringLiteral("次のスライドを足す")));
        // The click looks up the selection afresh instead of keeping a slide's ID, because this
        // one button serves whichever slide is selected later.
        const QPointer<BoardModel> model(&board);
        connect(plus, &QAbstractButton::clicked, plus, [model] {
            if (!model || model->selection().size() != 1)
                return;
            (void)addNextSlide(*model, model->selection().first());
        });
        m_button = plus;
    }
    const Rect r = board.interaction()->screenRect(state->displayFrame());
    // The size and gap are in screen pixels and are not scaled. A slide whose right edge is at 500
    // and middle at 300 gives the centre (526, 300) and a button from (512, 286).
    const QPoint centre(int(std::lround(r.maxX() + gap)), int(std::lround(r.midY())));
    const QSize size{int(side), int(side)};
    m_button->setGeometry(QRect(centre - QPoint(size.width() / 2, size.height() / 2), size));
    m_button->show();
    m_button->raise();
}

} // namespace wexly
