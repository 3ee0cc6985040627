// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/stage/StageLayers.h"

#include "models/project/Presentation.h"
#include "models/project/ProjectModel.h"
#include "ui/asks/AskPinsLayer.h"
#include "ui/canvas/CanvasLayer.h"
#include "ui/chrome/ChromeLayers.h"
#include "ui/chrome/ContextBar.h"
#include "ui/chrome/NodeAffordances.h"
#include "ui/comments/CommentsLayer.h"
#include "ui/modes/ModeAffordances.h"
#include "ui/nodes/NodesLayer.h"
#include "ui/present/PresentationMask.h"
#include "ui/review/ReviewBar.h"
#include "ui/review/ReviewLayer.h"
#include "ui/slides/SlideAffordances.h"
#include "ui/slides/SlideElementLayer.h"
#include "ui/slides/SlideLiveEditorSlot.h"
#include "ui/slides/SlideNotesLayer.h"
#include "ui/slides/SlidePrint.h"
#include "ui/start/OriginLayer.h"
#include "ui/start/OriginView.h"
#include "ui/tours/CatchupCards.h"
#include "ui/tours/TourOverlay.h"

namespace wexly {

namespace {

// Maps canvas slots to newly made layers and hands the canvas that factory along with two answers
// about the stage. The canvas asks by slot: makeContributedLayer() builds the matching layer on
// the given context and passes ownership to the caller through the unique_ptr. stageLayers()
// bundles the factory, the test for the start panel and the slide picture function into one value.
// Nothing is stored here, so asking twice for a slot makes two separate layers.
std::unique_ptr<CanvasLayer> makeContributedLayer(BoardCanvasView::Slot slot, const CanvasContext& context)
{
    using Slot = BoardCanvasView::Slot;
    switch (slot) {
    case Slot::backdropNodes: return std::make_unique<NodesLayer>(context, NodesLayer::Kind::backdrop);
    case Slot::frontNodes: return std::make_unique<NodesLayer>(context, NodesLayer::Kind::front);
    case Slot::liveNodes: return std::make_unique<NodesLayer>(context, NodesLayer::Kind::live);
    case Slot::comments: return std::make_unique<CommentsLayer>(context);
    case Slot::askPins: return std::make_unique<AskPinsLayer>(context);
    case Slot::review: return std::make_unique<ReviewLayer>(context);
    case Slot::reviewBar: return std::make_unique<ReviewBarLayer>(context);
    case Slot::nodeAffordances: return std::make_unique<NodeAffordances>(context);
    case Slot::modeAffordances: return std::make_unique<ModeAffordances>(context);
    case Slot::contextBar: return std::make_unique<ContextBar>(context);
    case Slot::toolsBar: return std::make_unique<ToolsBarLayer>(context);
    case Slot::zoomChip: return std::make_unique<ZoomChipLayer>(context);
    case Slot::startPanel: return std::make_unique<OriginLayer>(context);
    case Slot::catchupCard: return std::make_unique<CatchupCardLayer>(context);
    case Slot::tourOverlay: return std::make_unique<TourOverlay>(context);
    case Slot::slideNotes: return std::make_unique<SlideNotesLayer>(context);
    case Slot::slideAffordances: return std::make_unique<SlideAffordances>(context);
    case Slot::slideElements: return std::make_unique<SlideElementLayer>(context);
    // This layer comes from a factory function, whose result has to convert to the returned
    // unique_ptr.
    case Slot::slideLiveEditor: return SlideLiveEditorSlot::make(context);
    case Slot::presentationMask:
        // The mask also needs the show itself, reached through the view's project model, so the
        // view must have its model by the time this slot is filled.
        return std::make_unique<PresentationMask>(context, context.view.model().presentation());
    // A slot not named above yields null, which the caller has to accept. Because of this default,
    // a newly added slot without a case compiles quietly and simply gets no layer.
    default: return nullptr;
    }
}

} // namespace

BoardCanvasView::Contributions stageLayers()
{
    // The order of these three follows the members of Contributions. The lambda asks
    // OriginView::isShown() afresh on each call, the same rule by which OriginLayer's destructor
    // decides whether its panel is handed to the next board's layer.
    return {makeContributedLayer, [](const ProjectModel& model) { return OriginView::isShown(model); },
            SlidePrint::thumbnail};
}

} // namespace wexly
