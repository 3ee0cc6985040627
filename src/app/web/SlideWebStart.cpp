// SPDX-License-Identifier: GPL-3.0-or-later
// The entry of the module that holds the web renderer of slides and the live slide editor; the
// program loads it once its first frame is out (app/SlideWebModule).
#include "models/board/SlideSlotsSignal.h"
#include "services/slides/SlideDocumentServer.h"
#include "services/slides/WebSlideRenderer.h"
#include "ui/slides/SlideLiveEditor.h"

using namespace wexly;

extern "C" Q_DECL_EXPORT QObject* wexlyStartSlideWeb(SlideWebRenderer** renderer)
{
    // Before any object of the web engine exists.
    SlideDocumentServer::registerScheme();
    auto* web = new WebSlideRenderer;
    QObject::connect(web, &WebSlideRenderer::slotsChanged, &SlideSlotsSignal::shared(),
                     [](const QString& html) { SlideSlotsSignal::shared().post(html); });
    SlideLiveEditorLayer::install();
    *renderer = web;
    return web;
}
