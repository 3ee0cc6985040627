// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/MoreMenu.h"

#include "domain/board/BoardLookup.h"
#include "domain/board/BoardMode.h"
#include "domain/slides/BoardSlides.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelClipboard.h"
#include "models/board/BoardModelER.h"
#include "models/board/BoardModelFrames.h"
#include "models/board/BoardModelRestructure.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "models/project/ProjectSeams.h"
#include "models/terminals/TerminalsModel.h"
#include "services/localization/UIText.h"
#include "ui/chrome/BarControls.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/PopUpMenu.h"
#include "ui/design/Theme.h"

#include <QtCore/QPointer>

namespace wexly {

namespace {

// Takes the text as UTF-8 bytes, so the calls below can pass plain narrow literals; the Japanese
// text itself is the lookup key.
QString l(const char* key) { return UIText::l(QString::fromUtf8(key)); }

} // namespace

// Which entries appear, and their on or off values, are settled from the board at the time of the
// call. The actions run later and work on the board as it is then. `terminals` may be null and is
// read only during the call.
QList<PopUpItem> MoreMenu::items(BoardModel& board, ProjectSeams& seams, const TerminalsModel* terminals)
{
    // The QPointer turns null when the board is destroyed, so each action tests it first.
    // `handOff` is a plain pointer with no such test, so the seams must outlive the actions.
    const QPointer<BoardModel> model(&board);
    ProjectSeams* handOff = &seams;
    const QList<QUuid> selection = board.selection();
    // Null unless exactly one id is selected and the board finds its node. The actions capture the
    // id and never this pointer, which is good only while the list is built.
    const BoardNode* single = selection.size() == 1 ? board.board().node(selection.first()) : nullptr;
    // Merely having a "preset" or "role" property rules a frame out, whatever its value; so does
    // being a slide or a deck.
    const bool plainFrame = single && single->kind == NodeKind::frame && !single->props.find(u"preset") &&
                            !single->props.find(u"role") && !slideSize(*single) && !isDeck(*single);
    QList<PopUpItem> items;
    if (plainFrame) {
        const QUuid id = single->id;
        items.append(PopUpItem::action(l("名前を変える"), [model, id] {
            if (model && model->interaction())
                model->interaction()->beginEditing(id);
        }));
        // Fitting is offered only with a free layout, no mode and at least one child, as an empty
        // frame has nothing to fit to.
        if (!mode(*single) && single->layout() == FrameLayout::free && !board.board().children(id).isEmpty())
            items.append(PopUpItem::action(l("中身に合わせる"), [model, id] {
                if (model)
                    fitFrameToContents(*model, id);
            }));
        // A frame without the property counts as having its surface drawn, so the first click
        // writes false. The action sets the opposite of the value captured here.
        const bool surface = single->boolProp(u"surface").value_or(true);
        items.append(PopUpItem::action(l("面を描く"), surface, false, [model, id, surface] {
            if (model)
                setFrameSurface(*model, id, !surface);
        }));
        const bool label = single->showsLabel();
        items.append(PopUpItem::action(l("名前を出す"), label, false, [model, id, label] {
            if (model)
                setFrameLabel(*model, id, !label);
        }));
    }
    // Ids the board has no state for are passed over, so the count can be lower than the
    // selection's size.
    qsizetype entities = 0;
    for (const QUuid& id : selection) {
        const NodeState* state = board.state(id);
        entities += state && state->node().kind == NodeKind::entity ? 1 : 0;
    }
    // One entity is enough to copy a schema, but lining up along relations needs two. Two entities
    // and a note count as 2 and give all three entries; one entity gives just the two copy
    // entries.
    if (entities > 0) {
        items.append(PopUpItem::divider());
        if (entities >= 2)
            items.append(PopUpItem::action(l("関係に沿って並べる"), [model] {
                if (model)
                    arrangeEntities(*model, model->selection());
            }));
        items.append(PopUpItem::action(l("SQL としてコピー"), [model] {
            if (model)
                copySchema(*model, false);
        }));
        items.append(PopUpItem::action(l("Mermaid としてコピー"), [model] {
            if (model)
                copySchema(*model, true);
        }));
    }
    items.append(PopUpItem::divider());
    items.append(PopUpItem::action(l("ここをキャッチアップ"), [model, handOff] {
        if (model)
            handOff->startTour(model->selection());
    }));
    items.append(PopUpItem::action(l("リンクをコピー"), [model] {
        if (model)
            copySelectionLink(*model);
    }));
    // Left out when there is no terminal model or it has no current terminal.
    if (terminals && terminals->current())
        items.append(PopUpItem::action(l("下のターミナルの AI に渡す"), [model, handOff] {
            if (model)
                handOff->sendSelectionToTerminal(model->selection());
        }));
    items.append(PopUpItem::divider());
    // The title warns that the contents go too when a structural frame is selected. It is chosen
    // now, while the action deletes what is selected when it runs.
    items.append(PopUpItem::action(board.selectionHasStructuralFrame() ? l("削除（中身ごと）") : l("削除"), false, true, [model] {
        if (model)
            deleteSelection(*model);
    }));
    return items;
}

// The list is built inside the click handler, so each opening shows the board's present state and
// the button never needs a refresh.
Button* MoreMenu::button(BoardModel& board, ProjectSeams& seams, const TerminalsModel* terminals)
{
    Button* face = BarControls::symbolFace(QStringLiteral("ellipsis"), QStringLiteral("その他"));
    face->setObjectName(QStringLiteral("moreMenu"));
    face->setLabelColor(Theme::text2());
    face->setAccessibleName(UIText::l(QStringLiteral("その他の操作")));
    const QPointer<BoardModel> model(&board);
    // If the terminal model goes away while the button stays, this turns null and items() just
    // omits the terminal entry.
    const QPointer<const TerminalsModel> tabs(terminals);
    ProjectSeams* handOff = &seams;
    QObject::connect(face, &QAbstractButton::clicked, face, [face, model, handOff, tabs] {
        if (model)
            PopUpMenu::show(items(*model, *handOff, tabs), face->mapToGlobal(QPoint(0, face->height())));
    });
    return face;
}

} // namespace wexly
